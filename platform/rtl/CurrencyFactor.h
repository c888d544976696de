#pragma once
// An amount times a factor held as a double (an exchange rate, a share): the factor is taken as its
// shortest round-trip decimal, so the product is exact before its one rounding to four places.

#include "platform/rtl/Currency.h"

// Raises EConvertError for NaN or infinity and EOverflow outside the amount range.
Currency CurrencyTimesFactor(Currency AAmount, double AFactor, TRoundingMode AMode);
// The same product rounded once straight to ADecimals places (0..4), e.g. 2 for a złoty amount of a
// foreign one: no intermediate rounding to four places.
Currency CurrencyTimesFactor(Currency AAmount, double AFactor, int ADecimals, TRoundingMode AMode);
// AAmount * ANumerator / ADenominator with both factors taken as their shortest round-trip decimals (an amount
// in one currency into another through two PLN rates), rounded once to ADecimals places (0..4). Raises
// EZeroDivide for a zero denominator.
Currency CurrencyTimesRatio(Currency AAmount, double ANumerator, double ADenominator, int ADecimals, TRoundingMode AMode);
