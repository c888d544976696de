#pragma once
// The roundings of tax and payroll figures kept in Currency: whole złoty, halves away from zero
// (TaxWholeZloty of Currency.h gives the same as an integer), and a percentage of an amount.

#include "platform/rtl/Currency.h"

Currency RoundToZloty(Currency AAmount);

// APercent of AAmount (9.76 for 9.76 %): the exact product rounded once, to ADecimals places (0..4) by AMode.
Currency PercentOf(Currency AAmount, Currency APercent, int ADecimals, TRoundingMode AMode);
// The same to the grosz, halves away from zero: a contribution, a tax, a share (5 220,33 × 1,5 % = 78,30).
Currency PercentOf(Currency AAmount, Currency APercent);
