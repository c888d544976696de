#pragma once
// Letters the payer sends to a bailiff about one seizure: the reply to the seizure, the notice that the
// employment or contract ended and the notice of changed circumstances, built as print documents from the
// stored payroll items, contracts and bills. Building a letter reads only.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollDeductions.h"
#include "ui/print/uPrintDocument.h"

#include <QString>

class TPayrollRepository;

enum class TDeductionLetterKind { dlkReply, dlkEnd, dlkChange };
using enum TDeductionLetterKind;

QString DeductionLetterKindText(TDeductionLetterKind AKind);

struct TDeductionLetterOptions {
    TDeductionLetterKind Kind = dlkReply;
    QString Place;
    TDateTime Date = 0;    // also the day for which seizures count as in force
    TDateTime EndDate = 0; // end notice: 0 proposes the day
    QString NewEmployer;   // end notice: empty when not known
    QString Change;        // change notice: empty gives the default sentence
    QString Signatory;

    // The kind and the day without its time, the rest empty.
    static TDeductionLetterOptions New(TDeductionLetterKind AKind, TDateTime ADate);
};

// "1 234,56 zł"; "-" for a day 0.
QString LetterAmount(Currency AAmount);
QString LetterDate(TDateTime ADate);

// EPayrollError for a title that is no seizure or whose person is gone; a stored title is read again so
// that its deducted totals are current.
TPrintDocument DeductionLetterDocument(TPayrollRepository& ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle,
                                       const TDeductionLetterOptions& AOptions);

// The town of the company's second address line, without its postal code.
QString CompanyCityText(const TCompany& ACompany);
// The day the debtor's employment or contracts within the title's scope end; 0 while one is open-ended.
TDateTime DeductionLetterEndDate(TPayrollRepository& ARepository, const TDeductionTitle& ATitle);

TPrintSection LetterDataSection(const TCompany& ACompany, const TContractPerson& APerson, const TDeductionTitle& ATitle,
                                const TDeductionLetterOptions& AOptions);
TPrintSection SeizuresSection(const QString& ACaption, const TDeductionTitles& ATitles);
QString LetterSignature(const TDeductionLetterOptions& AOptions);
// The person's seizures not ended before ADay, without the one of AExcludedId.
TDeductionTitles OtherEnforcementTitles(TPayrollRepository& ARepository, const TDeductionTitle& ATitle, TDateTime ADay,
                                        qint32 AExcludedId);
void AddEndNoticeSections(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                          const TDeductionLetterOptions& AOptions);
void AddChangeNoticeSections(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                             const TDeductionLetterOptions& AOptions);
void AddReplySections(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                      const TDeductionLetterOptions& AOptions);

// One payroll item's pay split for the reply: wages apart from social-insurance benefits and from what is
// no wage at all (fund benefits, the holiday benefit, trip money, PPK refunds).
Currency ItemNonWageTaxable(const TPayrollItem& AItem);
Currency ItemNonWageTotal(const TPayrollItem& AItem);
Currency ItemBenefitGross(const TPayrollItem& AItem);
Currency ItemBenefitNet(const TPayrollItem& AItem);
Currency ItemWageGross(const TPayrollItem& AItem);
Currency ItemWageNet(const TPayrollItem& AItem);
// The item's stored free amount, else the repository's for its payment day by the item's work time.
Currency ItemFreeAmount(TPayrollRepository& ARepository, const TPayrollItem& AItem);
// What the title would take from the item's wage net beside the other seizures, within the legal limits.
Currency TitleMonthlyDeduction(const TDeductionTitle& ATitle, const TDeductionTitles& AOthers, const TPayrollItem& AItem,
                               Currency AFreeAmount);
