#pragma once
// Bad-debt relief of the VAT act: unpaid sales invoices past their due date, when their 90th day passes,
// the period of the decrease, the unpaid share and the decrease per VAT rate, the summary and the printout.

#include "invoices/model/uInvoice.h"
#include "ui/print/uPrintDocument.h"

#include <QList>
#include <cstdint>

enum class TBadDebtStatus : std::uint8_t { bdsEligible, bdsWaiting, bdsExpired };
QString BadDebtStatusName(TBadDebtStatus AStatus);

struct TBadDebtRate {
    TVatSummaryCategory Category = TVatSummaryCategory::vsc1;
    Currency Net;
    Currency Vat; // in złoty
};
using TBadDebtRates = QList<TBadDebtRate>;

struct TBadDebtInvoice {
    int InvoiceId = 0;
    QString Number;
    QString BuyerName;
    QString BuyerTaxId;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    Currency Gross;       // in the invoice's currency
    Currency Outstanding; // in the invoice's currency
    QString CurrencyCode;
    TBadDebtRates Rates;
};
using TBadDebtInvoices = QList<TBadDebtInvoice>;

struct TBadDebtCandidate {
    TBadDebtInvoice Invoice;
    TDateTime Day90 = 0;
    int PeriodYear = 0;
    int PeriodMonth = 0;
    TDateTime TimeLimit = 0;
    TBadDebtStatus Status = TBadDebtStatus::bdsWaiting;
    double Share = 0;
    TBadDebtRates Corrections; // positive; the register enters them with a minus sign
    Currency NetCorrection;
    Currency VatCorrection;
};
using TBadDebtCandidates = QList<TBadDebtCandidate>;

struct TBadDebtReport {
    TDateTime AsOf = 0;
    TBadDebtCandidates Candidates; // by the 90th day, then by number

    int CountOf(TBadDebtStatus AStatus) const;
    void PeriodTotals(int AYear, int AMonth, Currency& ANet, Currency& AVat) const;
    QString Summary() const;
    TPrintDocument ToPrintDocument(const QString& ACompanyName) const;
};

struct TBadDebtBuilder {
    static TBadDebtReport Build(const TBadDebtInvoices& AInvoices, TDateTime AAsOf);
};

// The rates of a foreign invoice in złoty: the VAT as converted, the net at the rate that VAT implies.
TBadDebtInvoice BadDebtInvoiceOf(const TInvoice& AInvoice, Currency AOutstanding, TDateTime ADueDate);

void AddBadDebtRate(TBadDebtRates& AList, const TBadDebtRate& AItem);
void AddBadDebtInvoice(TBadDebtInvoices& AList, const TBadDebtInvoice& AItem);
void AddBadDebtCandidate(TBadDebtCandidates& AList, const TBadDebtCandidate& AItem);
