#pragma once
// The books of a fiscal year turned into the values of its CIT-8 return, and the check of a return
// before its XML is made. Values typed by hand always win; every fill starts again from them and the
// taxpayer data, so a position no longer computed disappears.

#include "db/uCompany.h"
#include "ledger/cit/uKrCit8.h"
#include "ledger/core/uKr.h"
#include "ledger/statements/uKrSubjectData.h"

class TKrCitCalculator;
class TKrRepository;

struct TKrCit8Input {
    TCompany Company;
    // Fills the taxpayer's office and seat where the return has none.
    TKrSubjectData Subject;
    TKrYear Year;
    TKrCitInput Data;
    TKrCitAdvances Advances;
};

TKrCit8Input BuildKrCit8Input(TKrCitCalculator* ACalculator, TKrRepository* ABooks, const TCompany& ACompany, qint32 AYearId,
                              bool AApprovedOnly);
// A draft filing of the template covering the year's first day; EKrCit8Error when none does.
TKrCit8Return NewKrCit8Return(const TKrCit8Input& AInput);
// The taxpayer's address and header data of an earlier return, where the new one has none; NIP and full
// name always come from the company.
void CopyKrCit8Taxpayer(const TKrCit8Values& AEarlier, TKrCit8Return& AReturn);
// Fills the return in place and answers the warnings; on an exception the return is left as it was.
TKrCit8Issues FillKrCit8Return(const TKrCit8Form& AForm, const TKrCit8Input& AInput, TKrCit8Return& AReturn);
// Writes the CIT-8/O rows of up to five loss uses from position AFirst (99 capital gains, 120 other
// sources) and answers the total deducted; more than five raise EKrCit8Error.
Currency PutKrCit8Losses(TKrCit8Return& AReturn, const TKrCitLossUses& AUses, int AFirst, const QString& ALabel);
TKrCit8Issues CheckKrCit8Return(const TKrCit8Form& AForm, const TKrCit8Return& AReturn);
