#pragma once
// Readers the payroll store's units share over a TDbRow (or a row of its calls, TSQLiteNamedRow).

#include "db/uDbColumnMap.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/contracts/uPayrollRowReaders.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class TDbConnection;
class TDbQuery;

// EPayrollError unless the session user may add to or edit the payroll lists now; the message names the
// right a new record needs or the one an edit needs.
void RequirePayrollWrite(bool ANew);

#include "payroll/model/uPayroll.h"

#include <QHash>

class TPayrollRepository;

// A × ANumerator ÷ ADenominator exactly, rounded once to the grosz (halves away from zero); 0 for a
// denominator below 1.
Currency PayrollGroszRatio(Currency A, qint64 ANumerator, qint64 ADenominator);

// Minutes of working time as hours: to four places, then to the grosz.
Currency PayrollMinutesAsHours(std::int64_t AMinutes);

// Of contracts newest first, the last one active on the day, so the earliest-started of overlapping ones;
// null when none.
const TEmploymentContract* PayrollContractOfDay(const TEmploymentContracts& AContracts, TDateTime ADay);

// The terms of contracts on days, each contract's changes read once.
class TPayrollTermsCache {
public:
    explicit TPayrollTermsCache(TPayrollRepository& ARepo) : FRepo(ARepo) {}
    TEmploymentTerms On(const TEmploymentContract& AContract, TDateTime ADay);

private:
    TPayrollRepository& FRepo;
    QHash<qint32, TEmploymentChanges> FChanges;
};

// The monthly pay of the terms: the salary, or for an hourly contract the rate × the month's norm hours
// scaled to the daily norm × the work time, to the grosz.
Currency PayrollMonthlyPay(const TEmploymentContract& AContract, const TEmploymentTerms& ATerms, int AYear, int AMonth,
                           int ADailyNormMinutes);

// "Nowak Anna" of the person's columns nazwisko and imie.
template <class TRow>
QString PayrollRowPersonName(const TRow& ARow)
{
    return (ARow.Text("nazwisko").trimmed() + u' ' + ARow.Text("imie").trimmed()).trimmed();
}

// "Nowak Anna" of the person joined to a module's row as osoba_nazwisko and osoba_imie.
inline QString PayrollRowJoinedPersonName(const TDbRow& ARow)
{
    return (ARow.Text("osoba_nazwisko").trimmed() + u' ' + ARow.Text("osoba_imie").trimmed()).trimmed();
}

// The company's rows of a table aliased AAlias, of a year's column and of a person when those are not 0.
struct TPayrollRowFilter {
    QString Condition;
    QStringList Names;
    QList<qint32> Values;

    TPayrollRowFilter(const char* AAlias, qint32 ACompanyId, const char* AYearColumn, int AYear, qint32 APersonId)
    {
        const QString alias = QString::fromLatin1(AAlias);
        Add(alias + QStringLiteral(".id_firma = :id_firma"), QStringLiteral("id_firma"), ACompanyId);
        if (AYear != 0)
            Add(alias + u'.' + QString::fromLatin1(AYearColumn) + QStringLiteral(" = :rok"), QStringLiteral("rok"), AYear);
        if (APersonId != 0)
            Add(alias + QStringLiteral(".id_umowa_wykonawca = :id_osoby"), QStringLiteral("id_osoby"), APersonId);
    }
    // Without a year's column.
    TPayrollRowFilter(const char* AAlias, qint32 ACompanyId, qint32 APersonId) : TPayrollRowFilter(AAlias, ACompanyId, nullptr, 0, APersonId) {}
    void Add(const QString& ACondition, const QString& AName, qint32 AValue)
    {
        Condition += (Condition.isEmpty() ? QString() : QStringLiteral(" AND ")) + ACondition;
        Names << AName;
        Values << AValue;
    }
};

// A module's row with the person joined: its id, AColumns, the audit columns and the person's name.
template <class T>
T PayrollReadJoinedRow(const TDbRow& ARow, const TDbColumnMap<T>& AColumns)
{
    T record;
    record.Id = ARow.Int("id");
    AColumns.Read(ARow, record);
    PayrollRowAudit(ARow, record);
    record.PersonName = PayrollRowJoinedPersonName(ARow);
    return record;
}

// A company's row with the person joined as nazwisko and imie: PayrollRowCompanyRecord and the person's name.
template <class TRow, class T>
T PayrollRowPersonRecord(const TRow& ARow, const TDbColumnMap<T>& AColumns)
{
    T record;
    PayrollRowCompanyRecord(ARow, AColumns, record);
    record.PersonName = PayrollRowPersonName(ARow);
    return record;
}

// Each of AStatements run with :id set to AId, in that order and in one transaction (it joins an open one):
// the rows that hang on a record, then the record.
void PayrollDeleteById(TDbConnection& AConnection, std::initializer_list<const char*> AStatements, qint32 AId);

// utworzyl and zmienil AUser, data_utworzenia and data_modyfikacji AAt: the audit of a row written new.
void PayrollBindNewRowAudit(TDbQuery& Q, const QString& AUser, TDateTime AAt);

// A row of a table with wersja and the four audit columns: for id 0 inserted with id_firma, AColumns, the
// audit columns and version 0; otherwise AColumns updated under AVersion, EPayrollConflictError AConflict
// when no row moved. ABind sets id_firma and AColumns; the audit, id and version parameters are set here.
qint32 PayrollWriteVersioned(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                             const QString& AUser, TDateTime AAt, const std::function<void(TDbQuery&)>& ABind, const QString& AConflict);
