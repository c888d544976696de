/*
 * Builds and runs the insert and versioned-update statements of the repositories in the dialect of
 * the connection. An insert goes from DbInsertSql through the caller's bind procedure to
 * DbExecInsertReturningId, which must read the id in the way the statement was built for. An
 * update built by DbVersionedUpdateSql is run by DbExecVersionedUpdate, where the wersja column
 * shows whether the row changed since it was read. Table names, column names and expressions enter
 * the SQL text as given, while values travel as parameters.
 */
#include "db/uDbWrite.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

bool DbIsSupportedProvider(const QString& AProvider)
{
    const QString p = AProvider.trimmed();
    return p.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0
           || p.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

QString DbFirstRowsSql(const TDbConnection& AConnection, const QString& ASelect, int ACount)
{
    static const QLatin1String select("SELECT ");
    if (ACount < 1)
        throw EDatabaseError(Format(QStringLiteral("Liczba pierwszych wierszy musi być dodatnia (podano %d)."), ACount));
    // The prefix is required because the SQL Server branch cuts it off and writes its own: "SELECT
    // id FROM t" with 1 becomes "SELECT TOP 1 id FROM t".
    if (!ASelect.startsWith(select, Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Zapytanie o pierwsze wiersze musi zaczynać się od SELECT."));
    if (IsSqlServer(AConnection))
        return QStringLiteral("SELECT TOP ") + QString::number(ACount) + u' ' + ASelect.mid(select.size());
    return ASelect + QStringLiteral(" LIMIT ") + QString::number(ACount);
}

QString DbQuotedName(const TDbConnection& AConnection, const QString& AName)
{
    // A closing bracket inside the name is doubled so that it does not end the name early: a]b
    // becomes [a]]b].
    if (IsSqlServer(AConnection))
        return u'[' + QString(AName).replace(u']', QStringLiteral("]]")) + u']';
    return u'"' + QString(AName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QStringList DbColumnList(const QString& AColumns)
{
    QStringList list;
    for (const QString& c : AColumns.split(u',', Qt::SkipEmptyParts)) {
        const QString name = c.trimmed();
        // SkipEmptyParts drops "a,,b" gaps; this test drops parts that hold only blanks, as in "a,
        // ,b".
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

QString DbInsertSql(const TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, bool AReturnId,
                    const QStringList& AValues)
{
    // Values are matched to columns by position, so the counts must agree; an empty list means a
    // parameter for each column.
    if (!AValues.isEmpty() && AValues.size() != AColumns.size())
        throw EDatabaseError(Format(QStringLiteral("Wstawienie do tabeli %s: %d kolumn, a %d wartości."), ATable,
                                    static_cast<int>(AColumns.size()), static_cast<int>(AValues.size())));
    QString sql = QStringLiteral("INSERT INTO ") + ATable + QStringLiteral(" (") + AColumns.join(QStringLiteral(", ")) + u')';
    // SQL Server takes the OUTPUT clause between the column list and VALUES, so it has to be added
    // here.
    if (AReturnId && IsSqlServer(AConnection))
        sql += QStringLiteral(" OUTPUT INSERTED.id");
    sql += QStringLiteral(" VALUES (");
    for (qsizetype i = 0; i < AColumns.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        if (AValues.isEmpty())
            sql += u':' + AColumns.at(i);
        else
            sql += AValues.at(i);
    }
    return sql + u')';
}

qint32 DbExecInsertReturningId(TDbQuery& AQuery)
{
    TDbConnection& connection = AQuery.Connection();
    if (IsSqlServer(connection)) {
        // With OUTPUT the insert returns a row, so it is opened like a select and closed again on
        // both paths, leaving the query ready for its next run.
        AQuery.Open();
        if (AQuery.Eof()) {
            AQuery.Close();
            throw EDatabaseError(QStringLiteral("Baza danych nie podała identyfikatora wstawionego wiersza."));
        }
        const qint32 id = AQuery.Fields(0).AsInteger();
        AQuery.Close();
        return id;
    }
    // Checked before the statement runs, so an engine without a known way to give the id inserts
    // nothing.
    if (!IsSQLite(connection) && !IsSqlServerCompact(connection))
        throw EDatabaseError(Format(QStringLiteral("Nieobsługiwany typ bazy danych %s."), DbEngineName(connection)));
    AQuery.ExecSQL();
    // The id belongs to the connection's latest insert, so no other insert may run on it in
    // between.
    return static_cast<qint32>(connection.LastInsertId());
}

qint32 DbInsertReturningId(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns,
                           const TDbBindProc& ABind)
{
    return DbInsertReturningId(AConnection, ATable, AColumns, {}, ABind);
}

qint32 DbInsertReturningId(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns,
                           const QStringList& AValues, const TDbBindProc& ABind)
{
    TDbQuery q(AConnection, DbInsertSql(AConnection, ATable, AColumns, true, AValues));
    if (ABind)
        ABind(q);
    return DbExecInsertReturningId(q);
}

TDbAudit DbAuditNow()
{
    TDbAudit a;
    if (const auto user = SessionUser())
        a.User = user->Login();
    a.At = Now();
    return a;
}

void BindDbAudit(TDbQuery& AQuery, const TDbAudit& AAudit, bool ACreated)
{
    // With nobody signed in the login is empty, and SetParamText stores NULL.
    SetParamText(AQuery, QStringLiteral("zmienil"), AAudit.User);
    SetParamDateTime(AQuery, QStringLiteral("data_modyfikacji"), AAudit.At);
    if (ACreated) {
        SetParamText(AQuery, QStringLiteral("utworzyl"), AAudit.User);
        SetParamDateTime(AQuery, QStringLiteral("data_utworzenia"), AAudit.At);
    }
}

QString DbVersionedUpdateSql(const QString& ATable, const QStringList& ASetColumns, const QString& AAlsoWhere)
{
    QString sql = QStringLiteral("UPDATE ") + ATable + QStringLiteral(" SET ");
    // Each column ends with a comma because the wersja assignment always follows, so an empty
    // column list also gives a valid statement.
    for (const QString& c : ASetColumns)
        sql += c + QStringLiteral(" = :") + c + QStringLiteral(", ");
    // If the row was read at version 7, the update matches only while it is still 7 and leaves 8;
    // a second writer holding 7 then matches no row.
    sql += QStringLiteral("wersja = wersja + 1 WHERE id = :id AND wersja = :wersja");
    if (!AAlsoWhere.isEmpty())
        sql += QStringLiteral(" AND ") + AAlsoWhere;
    return sql;
}

void DbExecVersionedUpdate(TDbQuery& AQuery, const QString& ATable, qint32 AId, qint32 AVersion,
                           const TDbConflictProc& ARaiseConflict)
{
    SetParamInt(AQuery, QStringLiteral("id"), AId);
    SetParamInt(AQuery, QStringLiteral("wersja"), AVersion);
    AQuery.ExecSQL();
    if (AQuery.RowsAffected() != 0)
        return;
    QString changedBy;
    TDbConnection& connection = AQuery.Connection();
    {
        // All columns are selected because a table may have no zmienil; naming it would make the
        // statement fail, whereas FindField just gives null. The block ends this query before the
        // conflict is raised.
        TDbQuery who(connection, QStringLiteral("SELECT * FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
        SetParamInt(who, QStringLiteral("id"), AId);
        who.Open();
        if (!who.Eof())
            if (const TDbField* f = who.FindField(QStringLiteral("zmienil")))
                changedBy = f->AsString();
    }
    ARaiseConflict(changedBy);
    // Reached only when ARaiseConflict returns without throwing, so a lost update is still
    // reported.
    throw EDatabaseError(Format(QStringLiteral("Wiersz %d tabeli %s zmienił w międzyczasie inny użytkownik."), AId, ATable));
}
