/*
 * Checks the helpers that build and run inserts and updates: the SQL text for SQLite and SQL
 * Server, the ids of new rows, version-checked updates and the audit columns. The text tests
 * compare strings on connections that are never opened, so they need no server; the others run the
 * built statements on a test database. Column lists go into a text builder, a callback or the
 * caller binds the parameters, and an executing helper returns the id or reports a conflict.
 */
#include "db/testing/FixedSessionUser.h"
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
    // The list is split at commas and each name is trimmed, so the blanks around the names do not
    // reach the SQL.
    const QStringList columns = DbColumnList(QStringLiteral(" nazwa,kwota , wersja"));
    EXPECT_EQ(columns, QStringList({QStringLiteral("nazwa"), QStringLiteral("kwota"), QStringLiteral("wersja")}));
    // Asking for the id changes nothing in the SQLite text; on SQL Server it adds OUTPUT
    // INSERTED.id, which makes the insert return a row.
    EXPECT_EQ(DbInsertSql(sqlite, QStringLiteral("t"), columns, true), QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) VALUES (:nazwa, :kwota, :wersja)"));
    EXPECT_EQ(DbInsertSql(server, QStringLiteral("t"), columns, true),
              QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) OUTPUT INSERTED.id VALUES (:nazwa, :kwota, :wersja)"));
    // Without the id a SQL Server insert returns no rows.
    EXPECT_EQ(DbInsertSql(server, QStringLiteral("t"), columns, false), QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) VALUES (:nazwa, :kwota, :wersja)"));
    // A list of value expressions replaces the parameters named after the columns, one for each
    // column in the same order. A differing count, here 1 for 3 columns, raises an error naming
    // the table and both numbers.
    EXPECT_EQ(DbInsertSql(sqlite, QStringLiteral("t"), columns, true, {QStringLiteral(":n"), QStringLiteral("0"), QStringLiteral("1")}),
              QStringLiteral("INSERT INTO t (nazwa, kwota, wersja) VALUES (:n, 0, 1)"));
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { DbInsertSql(sqlite, QStringLiteral("t"), columns, true, {QStringLiteral(":n")}); }),
              QStringLiteral("Wstawienie do tabeli t: 3 kolumn, a 1 wartości."));
}

TEST(DbWrite, ProvidersOfTheRepositories)
{
    // Letter case and outer blanks are ignored, but the rest of the name must match in full:
    // "SQLite3" is refused although it begins with a supported name.
    for (const char* p : {"SQLite", "sqlite", "SQL Server", "sql server", " SQLite "})
        EXPECT_TRUE(DbIsSupportedProvider(QString::fromLatin1(p))) << p;
    for (const char* p : {"", "PostgreSQL", "SQL Server Compact", "SQLite3"})
        EXPECT_FALSE(DbIsSupportedProvider(QString::fromLatin1(p))) << p;
}

TEST(DbWrite, FirstRowsAndQuotedNamesFollowTheProvider)
{
    const TDbConnection sqlite(QStringLiteral("SQLite"));
    const TDbConnection server(QStringLiteral("SQL Server"));
    const QString select = QStringLiteral("SELECT a, b FROM t WHERE c = :c ORDER BY a DESC");
    // SQLite takes the limit at the end of the statement, after ORDER BY, while SQL Server takes
    // TOP right after SELECT. The keyword is therefore found in any letter case and written back
    // in capitals.
    EXPECT_EQ(DbFirstRowsSql(sqlite, select), select + QStringLiteral(" LIMIT 1"));
    EXPECT_EQ(DbFirstRowsSql(server, select), QStringLiteral("SELECT TOP 1 a, b FROM t WHERE c = :c ORDER BY a DESC"));
    EXPECT_EQ(DbFirstRowsSql(server, QStringLiteral("select a FROM t"), 5), QStringLiteral("SELECT TOP 5 a FROM t"));
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { DbFirstRowsSql(sqlite, select, 0); }),
              QStringLiteral("Liczba pierwszych wierszy musi być dodatnia (podano 0)."));
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { DbFirstRowsSql(server, QStringLiteral("DELETE FROM t")); }),
              QStringLiteral("Zapytanie o pierwsze wiersze musi zaczynać się od SELECT."));
    // The closing quote character is doubled inside the name. For SQLite that is the double quote
    // and the ] stays single; for SQL Server the ] is doubled and the double quote stays, so the
    // name ends in ]]], two for the character and one to close.
    EXPECT_EQ(DbQuotedName(sqlite, QStringLiteral("a\"b]")), QStringLiteral("\"a\"\"b]\""));
    EXPECT_EQ(DbQuotedName(server, QStringLiteral("a\"b]")), QStringLiteral("[a\"b]]]"));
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
    // Deletes the row with the highest id. A plain INTEGER PRIMARY KEY could give that id out
    // again, since SQLite then takes the highest one present plus one; AUTOINCREMENT in the table
    // is what makes the next id new.
    c.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = %1").arg(second));
    // This overload takes value expressions: stan is written as the literal 7, so the callback has
    // just nazwa to bind.
    const qint32 third = DbInsertReturningId(c, QStringLiteral("t"), {QStringLiteral("nazwa"), QStringLiteral("stan")},
                                             {QStringLiteral(":nazwa"), QStringLiteral("7")},
                                             [&](TDbQuery& q) { SetParamText(q, QStringLiteral("nazwa"), QStringLiteral("c")); });
    EXPECT_EQ(third, second + 1);

    // One statement object is executed twice with its parameter set again each time, and each run
    // must give the id of its own row: third + 1, then third + 2.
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

// Of two saves of one version the second touches nothing and learns who saved in between; a row deleted
// meanwhile has nobody to name.
TEST(DbWrite, VersionedUpdateNamesWhoChangedTheRowInBetween)
{
    TTestDatabase db;
    TDbConnection& c = db.Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(20), zmienil VARCHAR(50), "
                             "data_modyfikacji VARCHAR(23), wersja INTEGER NOT NULL)"));
    c.ExecSQL(QStringLiteral("INSERT INTO t (nazwa, wersja) VALUES ('a', 1)"));
    // The version is both tested in WHERE and raised in SET by the same statement, so no other
    // save can slip in between the test and the write. The caller does not list wersja among the
    // columns.
    const QString sql = DbVersionedUpdateSql(QStringLiteral("t"), DbColumnList(QStringLiteral("nazwa, zmienil, data_modyfikacji")));
    EXPECT_EQ(sql, QStringLiteral("UPDATE t SET nazwa = :nazwa, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                  "wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
    // An extra condition is joined with AND, narrowing the row further than its id and version.
    EXPECT_EQ(DbVersionedUpdateSql(QStringLiteral("t"), {QStringLiteral("nazwa")}, QStringLiteral("id_firma = :id_firma")),
              QStringLiteral("UPDATE t SET nazwa = :nazwa, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja AND id_firma = :id_firma"));
    const TDbAudit moment{QStringLiteral("anna"), EncodeDateTime(2026, 3, 1, 10, 0, 0, 0)};
    QStringList conflicts;
    // Binds the name and the audit pair, and leaves :id and :wersja to DbExecVersionedUpdate. When
    // no row matches, the conflict callback gets the user found in the row; here it notes the name
    // and throws, which ends the save.
    const auto save = [&](const QString& AName, const QString& AUser, qint32 AId, qint32 AVersion) {
        TDbQuery q(c, sql);
        SetParamText(q, QStringLiteral("nazwa"), AName);
        BindDbAudit(q, {AUser, moment.At});
        DbExecVersionedUpdate(q, QStringLiteral("t"), AId, AVersion, [&](const QString& AChangedBy) {
            conflicts << AChangedBy;
            throw EDatabaseError(QStringLiteral("konflikt"));
        });
    };
    save(QStringLiteral("b"), QStringLiteral("anna"), 1, 1);
    // The first save raised the version from 1 to 2, so this one, still holding 1, matches no row.
    // The callback gets "anna", and the checks below show her values untouched.
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { save(QStringLiteral("c"), QStringLiteral("jan"), 1, 1); }), QStringLiteral("konflikt"));
    TDbQuery row(c, QStringLiteral("SELECT nazwa, zmienil, data_modyfikacji, wersja FROM t WHERE id = 1"));
    row.Open();
    EXPECT_EQ(row.Fields(0).AsString(), QStringLiteral("b"));
    EXPECT_EQ(row.Fields(1).AsString(), QStringLiteral("anna"));
    EXPECT_EQ(row.Fields(2).AsDateTime(), moment.At);
    EXPECT_EQ(row.Fields(3).AsInteger(), 2);
    row.Close();
    c.ExecSQL(QStringLiteral("DELETE FROM t"));
    // Version 2 would have matched had the row still been there. With the row gone there is no
    // user to read, so the callback gets an empty name.
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { save(QStringLiteral("d"), QStringLiteral("jan"), 1, 2); }), QStringLiteral("konflikt"));
    EXPECT_EQ(conflicts, QStringList({QStringLiteral("anna"), QString()}));
    // A conflict procedure that raises nothing still leaves the save failed.
    c.ExecSQL(QStringLiteral("INSERT INTO t (nazwa, wersja) VALUES ('e', 1)"));
    TDbQuery q(c, sql);
    SetParamText(q, QStringLiteral("nazwa"), QStringLiteral("f"));
    BindDbAudit(q, moment);
    // The new row has id 2, because AUTOINCREMENT goes on counting after the DELETE. Its version
    // is 1, so 7 cannot match, and the callback returns without throwing; the helper must then
    // raise an error itself, or the caller would take the save as done.
    EXPECT_FALSE(MessageOf<EDatabaseError>([&] { DbExecVersionedUpdate(q, QStringLiteral("t"), 2, 7, [](const QString&) {}); }).isEmpty());
}

TEST(DbWrite, AuditOfANewRowFillsBothPairsWithOneMoment)
{
    TTestDatabase db;
    TDbConnection& c = db.Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, utworzyl VARCHAR(50), data_utworzenia VARCHAR(23), "
                             "zmienil VARCHAR(50), data_modyfikacji VARCHAR(23))"));
    TFixedSessionUser::Install(QStringLiteral("ewa"), false);
    const TDbAudit now = DbAuditNow();
    // The user is removed before the insert, so the names stored below can come just from the
    // audit value taken earlier. From here on DbAuditNow gives an empty user.
    SetSessionUser(nullptr);
    EXPECT_EQ(now.User, QStringLiteral("ewa"));
    EXPECT_GT(now.At, 0);
    EXPECT_EQ(DbAuditNow().User, QString());
    // The last argument, true, makes BindDbAudit fill the creation pair as well as the change
    // pair. Both get the same moment, which the query below confirms by comparing the two stored
    // dates for equality.
    DbInsertReturningId(c, QStringLiteral("t"), DbColumnList(QStringLiteral("utworzyl, data_utworzenia, zmienil, data_modyfikacji")),
                        [&](TDbQuery& q) { BindDbAudit(q, now, true); });
    TDbQuery q(c, QStringLiteral("SELECT COUNT(*) FROM t WHERE utworzyl = 'ewa' AND zmienil = 'ewa' AND data_utworzenia = data_modyfikacji"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}
