#pragma once
// Internal decimal helpers shared by the rounding and currency code.

#include "platform/rtl/Rounding.h"

namespace ardeno::detail {
__int128 Pow10(int AExponent);
// AValue == AMantissa * 10^AExponent, taken from the shortest round-trip decimal text of AValue.
void ShortestDecimal(double AValue, __int128& AMantissa, int& AExponent);
// AValue rounded to a multiple of 10^AUnitExponent; returns the number of units.
__int128 RoundDoubleToUnit(double AValue, int AUnitExponent, TRoundingMode AMode);
}
