#pragma once
// Money arithmetic of purchases. The calculation of a purchase itself lives on TPurchaseInvoice.

#include "purchases/model/uPurchaseInvoice.h"

// AAmount * APercent / 100 in whole grosz, half away from zero, on the exact four-decimal value.
Currency PercentOfAmount(Currency AAmount, int APercent);
// 0 for a rate without a percentage.
Currency VatOfNet(Currency ANet, const QString& ARate);
// The warning for a line whose VAT differs from its net at its rate by more than a line computed from
// the gross may differ (one grosz); empty when it agrees or the rate has no percentage.
QString PurchaseLineVatMismatch(const TPurchaseLine& ALine);
// AAmount in PLN at AExchangeRate (PLN per unit), to the grosz half away from zero. The rate is taken
// as a six-decimal fixed point and multiplied exactly, so 3.30 at 4.2500 gives 14.03.
Currency ConvertToPln(Currency AAmount, double AExchangeRate);
// Whole-grosz amounts adding up exactly to ATotal, by the largest remainder, ties to the first index.
// Weights adding up to 0 count as equal.
QList<Currency> SplitAmountByWeights(Currency ATotal, const QList<Currency>& AWeights);
