#pragma once
// Writes every repository does the same way, with the provider's dialect chosen here and nowhere else.

#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbQuery;

using TDbBindProc = std::function<void(TDbQuery&)>;

// The providers the program's repositories work on: "SQL Server" and "SQLite" (case ignored). Replaces
// the IsSupportedProvider copy each repository wrote.
bool DbIsSupportedProvider(const QString& AProvider);

// The first ACount rows of ASelect ("SELECT … ORDER BY …"): "SELECT TOP n …" on SQL Server, "… LIMIT n"
// elsewhere. Replaces the dialect enums the repositories kept for it.
QString DbFirstRowsSql(const TDbConnection& AConnection, const QString& ASelect, int ACount = 1);
// A table or column name quoted for the provider: [name] on SQL Server, "name" elsewhere.
QString DbQuotedName(const TDbConnection& AConnection, const QString& AName);

// "a, b,c" as {"a", "b", "c"}.
QStringList DbColumnList(const QString& AColumns);

// "INSERT INTO t (a, b) VALUES (:a, :b)"; with AReturnId on SQL Server also "OUTPUT INSERTED.id", so that
// DbExecInsertReturningId can read the id. AValues, when given, stand for the ":column" parameters
// (constants, expressions) one for one.
QString DbInsertSql(const TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns,
                    bool AReturnId, const QStringList& AValues = {});
// Runs an insert built by DbInsertSql(..., true) and gives the new row's id: SQL Server's OUTPUT INSERTED,
// elsewhere the connection's last inserted id. For a statement kept prepared for many rows.
qint32 DbExecInsertReturningId(TDbQuery& AQuery);
// Inserts one row into ATable, ABind setting the ":column" parameters, and gives its id (ids come from the
// table's identity and are never reused). Replaces the private InsertReturningId of the repositories.
qint32 DbInsertReturningId(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns,
                           const TDbBindProc& ABind);
qint32 DbInsertReturningId(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns,
                           const QStringList& AValues, const TDbBindProc& ABind);

// The audit columns of a write (utworzyl, data_utworzenia, zmienil, data_modyfikacji): who and one time stamp
// for the whole operation, so that every row it writes carries the same moment.
struct TDbAudit {
    QString User;
    TDateTime At = 0;
};
// The signed-in user (empty when nobody is) at this moment.
TDbAudit DbAuditNow();
// zmienil and data_modyfikacji; with ACreated also utworzyl and data_utworzenia. Replaces the pairs of
// SetParamText/SetParamDateTime each repository wrote for them.
void BindDbAudit(TDbQuery& AQuery, const TDbAudit& AAudit, bool ACreated = false);

// "UPDATE t SET a = :a, b = :b, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja", AAlsoWhere
// ("id_firma = :id_firma") joined to the condition with AND.
QString DbVersionedUpdateSql(const QString& ATable, const QStringList& ASetColumns, const QString& AAlsoWhere = {});
// Runs such an update with :id and :wersja set to AId and AVersion. When it touched no row (another
// workstation saved the row in between, or deleted it), ARaiseConflict gets who changed the row last
// (zmienil; empty when the row is gone or the table keeps no such column) and raises the caller's conflict
// error. Replaces the hand-written RowsAffected() == 0 checks of the versioned tables.
using TDbConflictProc = std::function<void(const QString& AChangedBy)>;
void DbExecVersionedUpdate(TDbQuery& AQuery, const QString& ATable, qint32 AId, qint32 AVersion,
                           const TDbConflictProc& ARaiseConflict);
