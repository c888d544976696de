#pragma once
// Approved civil-contract bills in the books: one source document a bill, posted on its payment day, with
// the contractor as person line; the month a bill belongs to serves the labour costs of the tax too.

#include "ledger/links/uKrHrSchemes.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "payroll/model/uCivilContract.h"

class TCivilContractRepository;

class TKrContractBillSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a civil-contract store (not owned).
    explicit TKrContractBillSource(TCivilContractRepository* AContracts);

    TKrSourceKind Kind() override { return kskContractBill; }
    QString Caption() override { return KrSourceKindCaption(kskContractBill); }
    // Approved bills paid in the range, oldest payment first.
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    // The last day of the bill's period, else its payment day, as a whole day; 0 when both are 0.
    static TDateTime DueMonthOf(const TContractBill& ABill);
    static TKrHrPersonAmounts PersonAmounts(const TContractBill& ABill);
    static TKrSourceDocument DocumentOf(const TContractBill& ABill);

private:
    TCivilContractRepository* FContracts;
};
