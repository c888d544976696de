#include "db/uDbWrite.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

bool DbIsSupportedProvider(const QString& AProvider)
{
    const QString p = AProvider.trimmed();
    return p.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0
           || p.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

QStringList DbColumnList(const QString& AColumns)
{
    QStringList list;
    for (const QString& c : AColumns.split(u',', Qt::SkipEmptyParts)) {
        const QString name = c.trimmed();
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

QString DbInsertSql(const TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, bool AReturnId,
                    const QStringList& AValues)
{
    if (!AValues.isEmpty() && AValues.size() != AColumns.size())
        throw EDatabaseError(Format(QStringLiteral("Wstawienie do tabeli %s: %d kolumn, a %d wartości."), ATable,
                                    static_cast<int>(AColumns.size()), static_cast<int>(AValues.size())));
    QString sql = QStringLiteral("INSERT INTO ") + ATable + QStringLiteral(" (") + AColumns.join(QStringLiteral(", ")) + u')';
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
        AQuery.Open();
        if (AQuery.Eof()) {
            AQuery.Close();
            throw EDatabaseError(QStringLiteral("Baza danych nie podała identyfikatora wstawionego wiersza."));
        }
        const qint32 id = AQuery.Fields(0).AsInteger();
        AQuery.Close();
        return id;
    }
    if (!IsSQLite(connection) && !IsSqlServerCompact(connection))
        throw EDatabaseError(Format(QStringLiteral("Nieobsługiwany typ bazy danych %s."), DbEngineName(connection)));
    AQuery.ExecSQL();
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
