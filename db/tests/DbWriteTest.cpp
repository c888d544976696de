#include "db/testing/TestDatabase.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

TEST(DbWrite, InsertTextFollowsTheProvider)
{
    const TDbConnection sqlite(QStringLiteral("SQLite"));
    const TDbConnection server(QStringLiteral("SQL Server"));
    const QStringList columns = DbColumnList(QStringLiteral(" nazwa,kwota , wersja"));
    EXPECT_EQ(columns, QStringList({QStringLiteral("nazwa"), QStringLiteral("kwota"), QStringLiteral("wersja")}));
    EXPECT_EQ(DbInsertSql(sqlite, QStringLiteral("t"), columns, true), QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) VALUES (:nazwa, :kwota, :wersja)"));
    EXPECT_EQ(DbInsertSql(server, QStringLiteral("t"), columns, true),
              QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) OUTPUT INSERTED.id VALUES (:nazwa, :kwota, :wersja)"));
    // Without the id a SQL Server insert returns no rows.
    EXPECT_EQ(DbInsertSql(server, QStringLiteral("t"), columns, false), QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) VALUES (:nazwa, :kwota, :wersja)"));
    EXPECT_EQ(DbInsertSql(sqlite, QStringLiteral("t"), columns, true, {QStringLiteral(":n"), QStringLiteral("0"), QStringLiteral("1")}),
              QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) VALUES (:n, 0, 1)"));
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { DbInsertSql(sqlite, QStringLiteral("t"), columns, true, {QStringLiteral(":n")}); }),
              QStringLiteral("Wstawienie do tabeli t: 3 kolumn, a 1 wartości."));
}

TEST(DbWrite, ProvidersOfTheRepositories)
{
    for (const char* p : {"SQLite", "sqlite", "SQL Server", "sql server", " SQLite "})
        EXPECT_TRUE(DbIsSupportedProvider(QString::fromLatin1(p))) << p;
    for (const char* p : {"", "PostgreSQL", "SQL Server Compact", "SQLite3"})
        EXPECT_FALSE(DbIsSupportedProvider(QString::fromLatin1(p))) << p;
}

// The id of each new row, also through a statement kept prepared, and never one of a deleted row.
TEST(DbWrite, InsertGivesTheNewRowsIdNeverReusingOne)
{
    TTestDatabase db;
    TDbConnection& c = db.Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(20), stan INTEGER)"));
    const auto add = [&](const QString& AName) {
        return DbInsertReturningId(c, QStringLiteral("t"), {QStringLiteral("nazwa")},
                                   [&](TDbQuery& q) { SetParamText(q, QStringLiteral("nazwa"), AName); });
    };
    const qint32 first = add(QStringLiteral("a"));
    const qint32 second = add(QStringLiteral("b"));
    EXPECT_EQ(second, first + 1);
    c.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = %1").arg(second));
    const qint32 third = DbInsertReturningId(c, QStringLiteral("t"), {QStringLiteral("nazwa"), QStringLiteral("stan")},
                                             {QStringLiteral(":nazwa"), QStringLiteral("7")},
                                             [&](TDbQuery& q) { SetParamText(q, QStringLiteral("nazwa"), QStringLiteral("c")); });
    EXPECT_EQ(third, second + 1);

    TDbQuery prepared(c, DbInsertSql(c, QStringLiteral("t"), {QStringLiteral("nazwa")}, true));
    for (int i = 1; i <= 2; ++i) {
        SetParamText(prepared, QStringLiteral("nazwa"), QStringLiteral("p"));
        EXPECT_EQ(DbExecInsertReturningId(prepared), third + i);
    }
    TDbQuery q(c, QStringLiteral("SELECT nazwa, stan FROM t WHERE id = %1").arg(third));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("c"));
    EXPECT_EQ(q.Fields(1).AsInteger(), 7);
}
