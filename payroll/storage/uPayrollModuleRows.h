#pragma once
// Rows of the payroll's module stores (medical duty, teachers) with wersja and the audit columns: one insert
// or versioned update that tells a row deleted meanwhile from one changed meanwhile, and a delete by id.

#include "db/uDbColumnMap.h"
#include "db/uDbWrite.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbRow;
class TPayrollRepository;

// For id 0 inserts the row, otherwise updates it under AVersion; AColumns lead with id_firma, which ABind sets
// with the others. A row gone raises EPayrollError "Nie znaleziono zapisu - mógł zostać usunięty przez innego
// użytkownika.", a row changed EPayrollConflictError. The row's id.
qint32 PayrollSaveModuleRow(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                            const QString& AUser, TDateTime AAt, const TDbBindProc& ABind);
// A missing row is no error.
void PayrollDeleteModuleRow(TDbConnection& AConnection, const QString& ATable, qint32 AId);

// The two refusals of such a write, for a store that checks a row of its own before it writes.
QString PayrollRowGoneMessage();
QString PayrollRowConflictMessage();

// The rows of ATable (alias AAlias) with the person joined as osoba_nazwisko and osoba_imie where ACondition
// holds, its parameters set by ABind; none while the table is not created yet.
void PayrollSelectJoinedRows(TDbConnection& AConnection, const QString& ATable, const QString& AAlias, const QString& ACondition,
                             const TDbBindProc& ABind, const std::function<void(const TDbRow&)>& ARead);

// The base of a module's store over the payroll repository: its rows written and deleted as above.
class TPayrollModuleStore {
public:
    TPayrollRepository* Payroll() const { return FPayroll; }
    TDbConnection& Connection() const;

protected:
    // EArgumentNilException ANoPayroll without a payroll repository.
    TPayrollModuleStore(TPayrollRepository* APayroll, const QString& ANoPayroll);

    // Inserts (id 0) or updates the row under its version at the payroll's clock; the id.
    qint32 SaveRow(const QString& ATable, qint32 AId, qint32 AVersion, const QStringList& AColumns, const TDbBindProc& ABind,
                   const QString& AUser);
    // The same for a record whose columns AColumns names (id_firma first); its Id and Version are the row's.
    template <class T>
    qint32 SaveRow(const QString& ATable, const T& ARecord, const TDbColumnMap<T>& AColumns, const QString& AUser)
    {
        return SaveRow(ATable, ARecord.Id, ARecord.Version, AColumns.Names(), [&](TDbQuery& Q) { AColumns.Bind(Q, ARecord); }, AUser);
    }
    void DeleteRow(const QString& ATable, qint32 AId);

    TPayrollRepository* FPayroll;
};

// EPayrollError unless the signed-in user may add (AId 0) or edit (a stored row) employment contracts' data,
// or delete them.
void RequireEmploymentRowSave(qint32 AId);
void RequireEmploymentRowDelete();
