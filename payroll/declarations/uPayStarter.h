#pragma once
// The pay components and bonus types a new company starts with, seeded once per company and scope; the
// marks in pelvan_start keep what the user deletes later from coming back. The dictionary and bonuses
// windows add missing starter entries by name on demand.

#include "payroll/additions/uPayrollBonus.h"
#include "payroll/model/uPayComponentTemplate.h"
#include "payroll/model/uPayrollValidation.h"

#include <QList>
#include <QString>

class TPayComponentCatalog;
class TPayrollBonusRepository;
class TPayrollRepository;

struct TPayStarterResult {
    int ComponentsAdded = 0;
    int BonusTypesAdded = 0;
    QString Error; // why the seeding stopped; empty when it did not
};

// Stored as the ordinal + 1 in pelvan_start.zakres.
enum class TPayStarterScope { pssComponents, pssBonusTypes };
int StarterScopeToDb(TPayStarterScope AScope);

TPayComponentTemplates StarterTemplates(qint32 ACompanyId);
TBonusTypes StarterBonusTypes(qint32 ACompanyId);
// The absences that forfeit the attendance bonus: no leave, parental rights or sickness in pregnancy.
TBonusAbsenceKinds StarterAttendanceAbsenceKinds();

// Adds the starter templates whose name (trimmed, case ignored in Polish) the dictionary lacks, active or
// not; gives the number added. A save's failure stops there and passes on; those saved before stay.
int SeedStarterTemplates(TPayComponentCatalog* ACatalog, qint32 ACompanyId, const QString& AUser);
// The same for bonus types, names compared as they are but for the case of ASCII letters.
int SeedStarterBonusTypes(TPayrollBonusRepository* ARepository, qint32 ACompanyId, const QString& AUser);

// True as well when the database has no pelvan_start, so that nothing is seeded automatically.
bool StarterSeeded(TPayrollRepository& APayroll, qint32 ACompanyId, TPayStarterScope AScope);
// A row another workstation wrote first counts as success.
void MarkStarterSeeded(TPayrollRepository& APayroll, qint32 ACompanyId, TPayStarterScope AScope, const QString& AUser);

// Once per company and scope, only into an empty dictionary or bonus-type list, and only for a session user
// who may add or edit payroll lists now. Never raises: a failure goes to Error, its scope stays unmarked.
TPayStarterResult SeedStarterCatalog(TPayrollRepository* APayroll, qint32 ACompanyId, const TPayrollAccess& AAccess);
