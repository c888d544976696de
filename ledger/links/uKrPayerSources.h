#pragma once
// The payer's side of payroll in the books: a month's ZUS settlement (the contributions the payer finances
// and the funds) and a month's withheld income-tax advances, each one source document a month.

#include "ledger/links/uKrHrSchemes.h"
#include "ledger/posting/uKrSourceSettings.h"

class TPayrollRepository;

class TKrZusSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a payroll store (not owned).
    explicit TKrZusSource(TPayrollRepository* APayroll);

    TKrSourceKind Kind() override { return kskZus; }
    QString Caption() override { return KrSourceKindCaption(kskZus); }
    // The months whose last day lies in the range, in calendar order.
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    // False, with an empty document, when the payer has neither contributions nor funds in the month.
    bool MonthDocument(qint32 ACompanyId, int AYear, int AMonth, TKrSourceDocument& ADocument);

private:
    TPayrollRepository* FPayroll;
};

class TKrPit4Source : public IKrDocumentSource {
public:
    // EArgumentNilException without a payroll store (not owned).
    explicit TKrPit4Source(TPayrollRepository* APayroll);

    TKrSourceKind Kind() override { return kskPit4; }
    QString Caption() override { return KrSourceKindCaption(kskPit4); }
    // The months of payment whose last day lies in the range and whose advances do not sum to 0.
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

private:
    TPayrollRepository* FPayroll;
};
