// Runs against a real SQL Server only when QEV_TEST_MSSQL_DSN names an ODBC data source
// (user and password from QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD when the DSN lacks them).

#include "db/testing/SqlServerTest.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrRepository.h"
#include "platform/data/DbRow.h"

#include <gtest/gtest.h>

using KrRepositorySqlServer = TSqlServerTest;

// Covers what differs on SQL Server: creating the schema, getting the new id back from an insert,
// and joining a transaction that is already open.
TEST_F(KrRepositorySqlServer, SchemaInsertIdsAndJoinedTransactions)
{
    TDbConnection* c = ConnectionPtr();
    TCompanyRepository& companies = Companies();
    TKrRepository repo(c, &companies);
    ASSERT_TRUE(repo.IsSqlServer());
    repo.CreateSchema();
    // The second call must change nothing; the count of exactly one version row below confirms it.
    repo.CreateSchema();
    EXPECT_TRUE(repo.SchemaExists());
    TDbQuery v(*c, QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilRachunkowe' AND wersja = 1"));
    v.Open();
    EXPECT_EQ(v.Fields(0).AsInteger(), 1);

    TCompany firm = TestCompany(QStringLiteral("Test ksiąg"));
    repo.RequireBooksCompany(firm.Id);

    // Checks only the statement's text: the OUTPUT clause has to stand between the column list and
    // VALUES for the insert to return its id.
    EXPECT_TRUE(repo.InsertStatement(QStringLiteral("kr_osoba"), QStringLiteral("imie, wersja"), QStringLiteral(":imie, 1"))
                    .contains(QStringLiteral(") OUTPUT INSERTED.id VALUES (")));
    auto insertPerson = [&](const QString& ALastName) {
        auto q = repo.NewQuery(repo.InsertStatement(QStringLiteral("kr_osoba"), QStringLiteral("id_firma, imie, nazwisko, funkcja, wersja"),
                                                    QStringLiteral(":f, :i, :n, 1, 1")));
        SetParamInt(*q, QStringLiteral("f"), firm.Id);
        SetParamText(*q, QStringLiteral("i"), QStringLiteral("Anna"));
        SetParamText(*q, QStringLiteral("n"), ALastName);
        return repo.ExecuteInsert(*q);
    };

    StartRolledBack();
    const qint32 first = insertPerson(QStringLiteral("Pierwsza"));
    // The inner call joins the open transaction, so its exception must pass through without ending
    // the outer one, which is checked right after.
    EXPECT_THROW(repo.InTransaction([&] {
                     EXPECT_GT(insertPerson(QStringLiteral("Druga")), first);
                     throw EKrError(QStringLiteral("przerwano"));
                 }),
                 EKrError);
    EXPECT_TRUE(c->InTransaction());

    // The insert leaves out stan and typ_jednostki, so OUTPUT returns the defaults the schema gave
    // those columns, 1 and 2.
    TDbQuery y(*c, QStringLiteral("INSERT INTO kr_rok (id_firma, data_od, data_do) OUTPUT INSERTED.stan, INSERTED.typ_jednostki "
                                  "VALUES (:f, :od, :do)"));
    SetParamInt(y, QStringLiteral("f"), firm.Id);
    SetParamDate(y, QStringLiteral("od"), EncodeDate(2091, 1, 1));
    SetParamDate(y, QStringLiteral("do"), EncodeDate(2091, 12, 31));
    y.Open();
    EXPECT_EQ(TDbRow(y).Int("stan"), 1);
    EXPECT_EQ(TDbRow(y).Int("typ_jednostki"), 2);
    y.Close();

    // The same amount arrives once as DECIMAL and once as text, and both must read as exactly
    // 1234.56.
    TDbQuery m(*c, QStringLiteral("SELECT CAST(1234.56 AS DECIMAL(18,2)) AS k, CAST('1234.56' AS NVARCHAR(20)) AS t"));
    m.Open();
    EXPECT_EQ(KrFieldAsCurrency(m, QStringLiteral("k")), Currency::FromString(QStringLiteral("1234.56")));
    EXPECT_EQ(KrFieldAsCurrency(m, QStringLiteral("t")), Currency::FromString(QStringLiteral("1234.56")));
}
