#pragma once
// Invoice calculation: line values, the VAT summary by category, totals and the amount due. VAT is
// computed once per group of lines (category and percentage) on the sum of their values.

#include "invoices/model/uInvoice.h"

// Half away from zero to the grosz, on the decimal value (the double taken as its shortest round-trip text).
Currency RoundInvoiceAmount(double AValue);
Currency RoundInvoiceAmount(Currency AValue);

TInvoiceSummary BuildVatSummary(const TInvoiceLines& ALines, TInvoiceCalculation ACalculation, bool AMargin,
                                double AExchangeRate);
TInvoiceSummary SummaryDifference(const TInvoiceSummary& AAfter, const TInvoiceSummary& ABefore);
TInvoiceSummary DistributeOverSummary(Currency AAmount, const TInvoiceSummary& ASummary, double AExchangeRate);
// AAdvancesSummary: the summary of the advance invoices a final invoice settles; empty for other kinds.
void CalculateInvoice(TInvoice& AInvoice, const TInvoiceSummary& AAdvancesSummary);
