#pragma once
// The printouts of PPK documents over plain records: the resignation declaration filled with the participant's
// data, the employer's receipt of a participant's document with its legal effects, the re-enrolment letters
// and the letters on a transfer-payment request with the objection form below a cut line. Nothing is read.

#include "db/uCompany.h"
#include "payroll/additions/uPpkDocuments.h"
#include "payroll/model/uCivilContract.h"
#include "ui/print/uPrintDocument.h"

#include <QString>

// The small text pieces the builders share; in a namespace of their own because other modules have routines
// of the same names with other rules.
namespace ppkprint {

// "ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych".
QString ActText();
QString UpperTrimmed(const QString& AText);
QString WithFinalPeriod(const QString& AText);
// PrintDate, or ten dots for day 0.
QString DateOrDots(TDateTime ADay);
QString CompanyDisplayName(const TCompany& ACompany);
QString CompanyNameWithNip(const TCompany& ACompany);
QString CompanyAddressText(const TCompany& ACompany);
QString PersonFirstNames(const TContractPerson& APerson);
QString PersonFullName(const TContractPerson& APerson);
// The card's birth day, else the one the PESEL gives, else 0.
TDateTime PersonBirthDate(const TContractPerson& APerson);
QString PersonIdentityText(const TContractPerson& APerson);
bool IsForeignParticipant(const TContractPerson& APerson);
QString SalutationText(const TContractPerson& APerson);
QString PlaceAndDateText(const TCompany& ACompany, TDateTime ADay);
QString SignatureLineText(const QString& AValue, const QString& ACaption);
QString EmployerSignatureText();
QString ParticipantReceiptText();
QString CutLineText();
// A four-place percent as "2%", "1,5%", "0,5%" whatever the regional settings.
QString RatePercentText(Currency ARate);

} // namespace ppkprint

TPrintSection PpkLetterHeadSection(const QString& ATitle, const TCompany& ACompany, const QString& AName, const QString& AAddress,
                                   TDateTime ADay);
// What handing in the document sets in motion (the participant kinds; empty for the information kinds).
QString PpkDocumentEffectsText(const TPpkDocument& ADocument, const TContractPerson& APerson);
QString PpkTransferInfoText(const TPpkTransferStatus& ACase);
QString PpkObjectionFormText(const TPpkTransferStatus& ACase, const QString& AName, const QString& AIdentity, const TCompany& ACompany);

TPrintDocument PpkDeclarationPrint(const TPpkDocument& ADocument, const TContractPerson& APerson, const TCompany& ACompany);
TPrintDocument PpkReceiptPrint(const TPpkDocument& ADocument, const TContractPerson& APerson, const TCompany& ACompany,
                               const QString& AReceivedBy);
// Persons of 70 or more on the re-enrolment day get no letter, so the document may have no section.
TPrintDocument PpkReenrolLettersPrint(const TContractPersons& APersons, TDateTime AReenrolDay, const TCompany& ACompany,
                                      const QString& AInstitution, TDateTime ADeliveryDay);
// Cases without a source get no letter.
TPrintDocument PpkTransferLettersPrint(const TPpkTransferStatuses& ACases, const TContractPersons& APersons, const TCompany& ACompany,
                                       TDateTime ADeliveryDay);
