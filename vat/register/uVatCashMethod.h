#pragma once
// Cash-method arithmetic of a sales invoice: its payments, the part of the gross on which VAT is due by a
// day, the share of its JPK amounts that falls into one period, and whether the method applies at all.
// Pure functions; shares are exact fixed-point quotients rounded once to the grosz.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "vat/model/uVatRegister.h"

#include <QStringList>
#include <vector>

using TVatInvoicePayments = std::vector<TVatInvoicePayment>;

struct TVatInvoicePaymentArrayHelper {
    static int Count(const TVatInvoicePayments& AList) { return static_cast<int>(AList.size()); }
    static void Add(TVatInvoicePayments& AList, const TVatInvoicePayment& APayment) { AList.push_back(APayment); }
    static Currency Total(const TVatInvoicePayments& AList);
    // Earliest first; payments of one day keep their order.
    static void SortByDate(TVatInvoicePayments& AList);
};

// The supply day plus 180 days.
TDateTime CashMethodDeadline(TDateTime ASupplyDate);
// The part of the gross on which VAT is due by the end of ADay: for a buyer who is no active VAT payer the
// whole gross from the 180th day after the supply, else what was paid by then, never above the gross.
Currency CashMethodDueGross(const TVatInvoicePayments& APayments, Currency AGross, TDateTime ASupplyDate, bool ABuyerActive,
                            TDateTime ADay);
// Each field's share of what became due between ADueBefore and ADueNow, in grosze; the shares of all
// periods of a fully paid invoice add up to its amounts.
TJpkAmounts CashMethodPeriodAmounts(const TJpkAmounts& AAmounts, Currency AGross, Currency ADueBefore, Currency ADueNow);
// ACategories are the suffixes of the invoice's "P_13_" fields.
bool CashMethodAppliesToRateCodes(const QStringList& ACategories);
// The sale date, else the end of the invoice's period, else the issue date; a whole day.
TDateTime CashMethodReferenceDay(TDateTime AIssueDate, TDateTime ASaleDate, TDateTime APeriodEnd);
