#pragma once
// Writes every repository does the same way, with the provider's dialect chosen here and nowhere else.

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbQuery;

using TDbBindProc = std::function<void(TDbQuery&)>;

// The providers the program's repositories work on: "SQL Server" and "SQLite" (case ignored). Replaces
// the IsSupportedProvider copy each repository wrote.
bool DbIsSupportedProvider(const QString& AProvider);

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
