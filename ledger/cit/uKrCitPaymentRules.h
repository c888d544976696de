#pragma once
// The providers whose rule is when an amount was paid: wages and payer contributions paid after their
// deadline (art. 15 ust. 4g, 4h), cost invoices unpaid 90 days after the due date (art. 15b) and accrued
// interest not yet received or paid. Each works cumulatively from the first day of the fiscal year.

#include "ledger/cit/uKrCitProviderBase.h"

class TKrCitPayrollProvider : public TKrCitSourceProvider<IKrCitPayrollSource> {
public:
    // Raises EArgumentNilException without a source.
    explicit TKrCitPayrollProvider(std::shared_ptr<IKrCitPayrollSource> ASource);
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;

    // BookedDate, else the last day of the accrual month.
    static TDateTime BookDate(const TKrCitPayrollItem& AItem);
    // The day the item becomes a tax cost; 0 while unpaid and overdue. A deadline not yet passed counts as kept.
    static TDateTime TaxDate(const TKrCitPayrollItem& AItem, TDateTime AToday);
};

class TKrCitBadDebtProvider : public TKrCitSourceProvider<IKrCitUnpaidInvoiceSource> {
public:
    explicit TKrCitBadDebtProvider(std::shared_ptr<IKrCitUnpaidInvoiceSource> ASource);
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;

    // The due day plus 90 days, or the cost day when that is later.
    static TDateTime ReductionDate(const TKrCitUnpaidInvoice& AInvoice);

private:
    static void AddLaterCostAdjustments(TKrCitAdjustments& AResult, const TKrCitProviderContext& AContext,
                                        const TKrCitUnpaidInvoice& AInvoice, TDateTime AReductionDay, Currency AUnpaid,
                                        const QString& ALabel);
};

class TKrCitInterestProvider : public TKrCitSourceProvider<IKrCitInterestSource> {
public:
    explicit TKrCitInterestProvider(std::shared_ptr<IKrCitInterestSource> ASource);
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;
};
