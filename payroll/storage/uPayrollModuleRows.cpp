/*
 * Saves, deletes and reads rows of tables named by the caller, so that different payroll stores
 * treat ids, versions and conflicts alike. A derived store hands its table, columns and bind
 * procedure to the base class, which adds the repository's connection and clock and passes them to
 * the free functions. Id 0 stands for a new row; for any other id the row's existence is checked
 * before the versioned write. Table names and conditions become part of the SQL text, while values
 * are set by the bind procedure.
 */
#include "payroll/storage/uPayrollModuleRows.h"

#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"

qint32 PayrollSaveModuleRow(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                            const QString& AUser, TDateTime AAt, const TDbBindProc& ABind)
{
    if (AId != 0) {
        // A row another user deleted is told apart from one he changed.
        TDbQuery exists(AConnection, QStringLiteral("SELECT COUNT(*) FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
        SetParamInt(exists, QStringLiteral("id"), AId);
        exists.Open();
        if (exists.Fields(0).AsInteger() == 0)
            throw EPayrollError(PayrollRowGoneMessage());
    }
    // mid(1) drops the leading id_firma: id_firma, rok, godziny becomes rok, godziny. A list that
    // starts with another column would lose that one instead.
    return PayrollWriteVersioned(AConnection, ATable, AColumns.mid(1), AId, AVersion, AUser.trimmed(), AAt, ABind, PayrollRowConflictMessage());
}

void PayrollDeleteModuleRow(TDbConnection& AConnection, const QString& ATable, qint32 AId)
{
    TDbQuery q(AConnection, QStringLiteral("DELETE FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

void PayrollSelectJoinedRows(TDbConnection& AConnection, const QString& ATable, const QString& AAlias, const QString& ACondition,
                             const TDbBindProc& ABind, const std::function<void(const TDbRow&)>& ARead)
{
    if (!TableExists(AConnection, ATable))
        return;
    // The condition is appended after arg has run, so a percent sign in it is not taken for a
    // placeholder. The inner join leaves out rows without a matching person.
    TDbQuery q(AConnection, QStringLiteral("SELECT %2.*, w.nazwisko AS osoba_nazwisko, w.imie AS osoba_imie FROM %1 %2 "
                                           "JOIN umowa_wykonawca w ON w.id = %2.id_umowa_wykonawca WHERE ")
                                    .arg(ATable, AAlias)
                                + ACondition);
    if (ABind)
        ABind(q);
    // The same reader is passed for each row and moves with the cursor, so ARead must copy what it
    // wants to keep.
    const TDbRow R(q);
    for (q.Open(); !q.Eof(); q.Next())
        ARead(R);
}

// The repository is not owned and has to outlive the store.
TPayrollModuleStore::TPayrollModuleStore(TPayrollRepository* APayroll, const QString& ANoPayroll) : FPayroll(APayroll)
{
    if (!APayroll)
        throw EArgumentNilException(ANoPayroll);
}

TDbConnection& TPayrollModuleStore::Connection() const
{
    return FPayroll->Connection();
}

qint32 TPayrollModuleStore::SaveRow(const QString& ATable, qint32 AId, qint32 AVersion, const QStringList& AColumns,
                                    const TDbBindProc& ABind, const QString& AUser)
{
    return PayrollSaveModuleRow(Connection(), ATable, AColumns, AId, AVersion, AUser, FPayroll->Now(), ABind);
}

void TPayrollModuleStore::DeleteRow(const QString& ATable, qint32 AId)
{
    PayrollDeleteModuleRow(Connection(), ATable, AId);
}

QString PayrollRowGoneMessage()
{
    return QString::fromUtf8("Nie znaleziono zapisu - mógł zostać usunięty przez innego użytkownika.");
}

QString PayrollRowConflictMessage()
{
    return QString::fromUtf8("Zapis został zmieniony w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj go ponownie.");
}

void RequireEmploymentRowSave(qint32 AId)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, AId == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
}

void RequireEmploymentRowDelete()
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, TUserPermission::upDelete);
}
