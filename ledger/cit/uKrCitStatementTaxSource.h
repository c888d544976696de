#pragma once
// The reconciliation of the gross result with the CIT base for the financial statement's notes: the
// differences from the accounts' tax categories and the year's CIT adjustments, the losses and the base
// of the year's calculation, and the year's tax.

#include "ledger/cit/uKrCit.h"
#include "ledger/statements/uKrStatement.h"

#include <memory>

class TKrCitRepository;

class TKrCitStatementTaxSource : public IKrStatementTaxSource {
public:
    TKrCitStatementTaxSource(TKrCitRepository* ACit, std::shared_ptr<IKrTurnoverSource> ATurnovers);
    bool GetTaxData(qint32 ACompanyId, qint32 AYearId, TKrStatementTaxData& AData) override;
    // Accounts of the income tax itself (first marker RPJ…, RPK… or R6N) stay out of the gross result.
    static bool IsIncomeTaxAccount(const TKrTurnover& ATurnover);
    static TKrStatementTaxData FromTurnovers(const TKrTurnovers& ATurnovers);

private:
    TKrCitRepository* FCit;
    std::shared_ptr<IKrTurnoverSource> FTurnovers;
};
