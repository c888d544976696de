#pragma once
// The rows of a JPK_FA file filled from the program's sales invoices: which invoices the scope takes, the
// parties, rate columns, flags, corrections as reversing and new rows, orders of advance invoices and PLN totals.

#include "contractors/uContractor.h"
#include "invoices/model/uInvoice.h"
#include "vat/eu/uJpkFa.h"

TJpkFaInvoices JpkFaInvoices(const QList<TInvoice>& AInvoices, TJpkFaScope AScope, TJpkFaIssues& AIssues);
bool InvoiceInJpkFaScope(const TInvoice& AInvoice, TJpkFaScope AScope);
bool InvoiceHasKsefNumber(const TInvoice& AInvoice);
TJpkFaInvoice JpkFaInvoiceFromInvoice(const TInvoice& AInvoice, TJpkFaIssues& AIssues);
// ARounded is set when a price or discount lost decimals.
TJpkFaLines JpkFaLinesFromInvoiceLines(const TInvoiceLines& ALines, bool ACorrection,
                                       TInvoiceCalculation ACalculation = TInvoiceCalculation::icNet,
                                       bool AMargin = false, bool* ARounded = nullptr);
TJpkFaLine JpkFaLineFromInvoiceLine(const TInvoiceLine& ALine, bool AReversing,
                                    TInvoiceCalculation ACalculation = TInvoiceCalculation::icNet,
                                    bool AMargin = false, bool* ARounded = nullptr);
QString JpkFaKsefText(const TInvoice& AInvoice);
QString JpkFaRateCode(const QString& ARateText);
bool IsJpkFaEuCode(const QString& ACode);
QString JpkFaAddressText(const TContractorAddress& AAddress);
Currency JpkFaRoundPrice(double APrice, bool& ARounded);
// 0 for a category outside the file, else the rate column 1..7.
int JpkFaAmountColumn(TVatSummaryCategory ACategory);
// AValue times the exchange rate, exactly, rounded to the grosz.
Currency JpkFaToPln(Currency AValue, double AExchangeRate);
