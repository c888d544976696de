#pragma once
// Whole złoty as an amount, halves away from zero: the one rounding of the tax and payroll figures kept in
// Currency (TaxWholeZloty of Currency.h gives the same as an integer).

#include "platform/rtl/Currency.h"

Currency RoundToZloty(Currency AAmount);
