#pragma once
// Fills the PPK file records from the company's PPK data: the month's contributions of one institution, the
// registrations and the declarations of a month, one file per institution. Everything the institution would
// reject is collected first and raised as one EPpkFileError, one problem a line; what only leaves data out
// travels with the file as its warnings.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uPpkFile.h"

#include "db/uCompany.h"

#include <QList>

class TPpkFileBuilder {
public:
    static TPpkFile Contributions(const TPpkMonth& AMonth, int AGroupIndex, const TContractPersons& APersons,
                                  const TPpkSettingsList& ASettings, const TCompany& ACompany);
    static QList<TPpkRegistrationFile> Registrations(int AYear, int AMonth, const TPpkMembers& AMembers,
                                                     const TContractPersons& APersons, const TPpkSettingsList& ASettings,
                                                     const TEmploymentContracts& AContracts, const TCompany& ACompany);
    static QList<TPpkDeclarationFile> Declarations(int AYear, int AMonth, const TPpkMembers& AMembers,
                                                   const TContractPersons& APersons, const TPpkSettingsList& ASettings,
                                                   const TCompany& ACompany);
};

// The distinct persons of the memberships, in order of first appearance.
QList<qint32> PpkPersonIds(const TPpkMembers& AMembers);
bool FindPpkPerson(const TContractPersons& APersons, qint32 APersonId, TContractPerson& APerson);
// Only a date in the month counts. A second declaration of a kind sets AConflict when it differs and replaces
// the first when it is not older; an identical one changes nothing.
void AddPpkDeclaration(TPpkDeclarations& ADeclarations, int AYear, int AMonth, TDateTime ADate, const QString& AKind,
                       Currency APercent, bool& AConflict);
// True as well for a person without any employment contract.
bool HasEmploymentOn(const TEmploymentContracts& AContracts, qint32 APersonId, TDateTime ADate);
// By last and first name in the user's locale, without case; equal names by person id.
void SortDeclarants(QList<TPpkDeclarant>& ADeclarants);
void SortRegistrants(QList<TPpkRegistrant>& ARegistrants);
