#pragma once
// The printouts of the de minimis register: the request for a certificate of an aid (an information sheet
// for any other kind), the company's register of aid, and the information form of an applicant. Built
// from what the window holds; nothing is read from the database.

#include "assets/register/uDeMinimisRepository.h"
#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"

// "20%", "6,73%": at most four decimals, a comma.
QString DeMinimisPercentText(Currency ARate);
// "4,2693"
QString DeMinimisEuroRateText(double ARate);
// The two address lines joined by ", ", without a stray comma when one is missing.
QString CompanyAddressText(const TCompany& ACompany);
// "[X] tak   [ ] nie", or both empty when the answer is open.
QString YesNoBoxes(bool AYes, bool AOpen = false);
QString CheckedItemText(bool AChecked, const QString& AText);
QString DottedIfEmpty(const QString& AText);

// The table of the aids given (in their order) with their totals.
void DeMinimisPriorAidTable(TPrintSection& ASection, const TDeMinimisAids& AAids);

TPrintDocument DeMinimisRequestDocument(const TCompany& ACompany, const TDeMinimisAid& AAid, const TDeMinimisAids& AAids,
                                        const QString& ATaxOffice);
TPrintDocument DeMinimisRegisterDocument(const TCompany& ACompany, const TDeMinimisAids& AAids, TDateTime AToday);
TPrintDocument DeMinimisInformationFormDocument(const TCompany& ACompany, const TDeMinimisApplicant& AApplicant,
                                                const TDeMinimisAid& AAid, const TDeMinimisAids& AAids, TDateTime AToday);
