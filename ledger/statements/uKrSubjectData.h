#pragma once
// The subject of the files that name the company (the CIT-8 return, JPK_KR_PD and JPK_ST_KR, the
// financial statement): its seat, tax office and legal form as the company card, the books' company data
// and the VAT settings hold them, and the filling of a file's empty subject data from them, so that the
// seat is typed once. What a file already holds is kept; each file's data stay editable.

#include "db/uCompanySeat.h"
#include "ledger/core/uKr.h"
#include "ledger/statements/uKrStatement.h"
#include "ledger/statements/uKrSubjectAddress.h"

class TKrRepository;

struct TKrSubjectData {
    TCompanySeat Seat;
    QString TaxOfficeCode;
    TKrLegalForm LegalForm = klfNone;
};

TKrSubjectData KrSubjectDataOf(const TCompany& ACompany, const TKrCompanyData& AData, const QString& ATaxOfficeCode);
// The company's card, its books' company data and the tax office of its VAT settings in force today;
// nothing for a company without an id.
TKrSubjectData KrReadSubjectData(TKrRepository& ABooks, const TCompany& ACompany);

// The keys "Naglowek.KodUrzedu" and "Podmiot.…" of CIT-8 and JPK: the office when it is empty; the
// seat's empty keys (and the country PL) when what the file holds of the seat is the card's, so a seat
// typed apart from the card never takes pieces of it.
void KrFillSubjectValues(const TKrSubjectData& ASubject, const TKrSubjectGetFunc& AGet, const TKrSubjectSetFunc& ASet);
// The statement's seat keys by the same rule, and FORMA_PRAWNA when it is empty.
void KrFillStatementTexts(const TKrSubjectData& ASubject, TKrStatementTexts& ATexts);
