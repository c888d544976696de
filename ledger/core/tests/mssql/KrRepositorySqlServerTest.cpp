// Runs against a real SQL Server only when QEV_TEST_MSSQL_DSN names an ODBC data source
// (user and password from QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD when the DSN lacks them).

#include "db/testing/FixedSessionUser.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrRepository.h"
#include "platform/testing/MsSqlTestConnection.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

TEST(KrRepositorySqlServer, SchemaInsertIdsAndJoinedTransactions)
{
    auto c = OpenTestMsSqlConnection();
    if (!c)
        GTEST_SKIP() << "QEV_TEST_MSSQL_DSN not set";
    TSignedInAdmin signedIn; // the ledger's writes ask the signed-in user's rights
    TCompanyRepository companies(c.get());
    TKrRepository repo(c.get(), &companies);
    ASSERT_TRUE(repo.IsSqlServer());
    repo.CreateSchema();
    repo.CreateSchema();
    EXPECT_TRUE(repo.SchemaExists());
    TDbQuery v(*c, QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilRachunkowe' AND wersja = 1"));
    v.Open();
    EXPECT_EQ(v.Fields(0).AsInteger(), 1);

    TCompany firm;
    if (!companies.FindByNip(QStringLiteral("5260250274"), firm)) {
        InitCompany(firm, TCompanyKind::ckBusiness);
        firm.ShortName = QStringLiteral("Test ksiąg");
        firm.Name = QStringLiteral("Test ksiąg sp. z o.o.");
        firm.Nip = QStringLiteral("5260250274");
        companies.Save(firm);
    }
    repo.RequireBooksCompany(firm.Id);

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

    // Everything below is rolled back, so the server keeps no rows of the test.
    c->StartTransaction();
    const auto rollback = qScopeGuard([&] {
        if (c->InTransaction())
            c->Rollback();
    });
    const qint32 first = insertPerson(QStringLiteral("Pierwsza"));
    EXPECT_THROW(repo.InTransaction([&] {
                     EXPECT_GT(insertPerson(QStringLiteral("Druga")), first);
                     throw EKrError(QStringLiteral("przerwano"));
                 }),
                 EKrError);
    EXPECT_TRUE(c->InTransaction());

    TDbQuery y(*c, QStringLiteral("INSERT INTO kr_rok (id_firma, data_od, data_do) OUTPUT INSERTED.stan, INSERTED.typ_jednostki "
                                  "VALUES (:f, :od, :do)"));
    SetParamInt(y, QStringLiteral("f"), firm.Id);
    SetParamDate(y, QStringLiteral("od"), EncodeDate(2091, 1, 1));
    SetParamDate(y, QStringLiteral("do"), EncodeDate(2091, 12, 31));
    y.Open();
    EXPECT_EQ(KrFieldAsInteger(y, QStringLiteral("stan")), 1);
    EXPECT_EQ(KrFieldAsInteger(y, QStringLiteral("typ_jednostki")), 2);
    y.Close();

    TDbQuery m(*c, QStringLiteral("SELECT CAST(1234.56 AS DECIMAL(18,2)) AS k, CAST('1234.56' AS NVARCHAR(20)) AS t"));
    m.Open();
    EXPECT_EQ(KrFieldAsCurrency(m, QStringLiteral("k")), Currency::FromString(QStringLiteral("1234.56")));
    EXPECT_EQ(KrFieldAsCurrency(m, QStringLiteral("t")), Currency::FromString(QStringLiteral("1234.56")));
}
