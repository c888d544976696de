#pragma once
// The year's income tax for the year closing: the CIT-8 return of the year, else the year reckoned as
// the return would be, else by the advance rules where no form covers the year.

#include "ledger/cit/uKrCit8.h"
#include "ledger/closing/uKrYearClosing.h"

#include <memory>

class TKrCitRepository;

class TKrCitIncomeTaxSource : public IKrIncomeTaxSource {
public:
    TKrCitIncomeTaxSource(TKrCitRepository* ACit, std::shared_ptr<IKrTurnoverSource> ATurnovers);
    bool AnnualIncomeTax(qint32 ACompanyId, qint32 AYearId, Currency& AAmount, QString& AInfo) override;
    // The newest return (by id) that was not rejected.
    static bool CurrentReturn(const TKrCit8Returns& AReturns, TKrCit8Return& AReturn);

private:
    TKrCitRepository* FCit;
    std::shared_ptr<IKrTurnoverSource> FTurnovers;
};
