/*
 * Tests the history of sent payer declarations through its repository: what is trimmed or cut on
 * the way in, the order rows come back in, how a row's state reads as text and which writes need
 * the send right. PayerSend() builds the row these tests start from; Add() stores it and writes
 * the new id back into the same record, which later lookups and updates use. Most of this runs on
 * the fixture's test database, while one test repeats the insert on SQL Server between
 * StartRolledBack() and Rollback().
 */
#include "efiling/uPayerSends.h"

#include "db/testing/RightsProbe.h"
#include "db/testing/SqlServerTest.h"
#include "db/testing/TestDatabase.h"
#include "users/uUsers.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The schema code has a blank at both ends, so reading back PIT-11 (29) proves that storing trims
// it. SentAt and CheckedAt start equal, which makes a later status update visible as a difference
// between them.
TPayerSend PayerSend(int ACompany, int AYear, TDateTime ASentAt)
{
    TPayerSend s;
    s.CompanyId = ACompany;
    s.Document = QStringLiteral("PIT-11");
    s.Year = AYear;
    s.PersonId = 7;
    s.PersonName = QStringLiteral("Anna Nowak");
    s.Environment = QStringLiteral("TEST");
    s.ReferenceId = QStringLiteral("REF1");
    s.Status = 300;
    s.Description = QStringLiteral("Brak dokumentu");
    s.SentAt = ASentAt;
    s.CheckedAt = ASentAt;
    s.SentBy = QStringLiteral("jan");
    s.SchemaCode = QStringLiteral(" PIT-11 (29) ");
    return s;
}

// Members are built in declaration order: the migrations are registered and the company row exists
// before SetUp() creates the schema. FRegistered exists to run the registration during
// construction.
class PayerSendsTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    bool FRegistered = RegisterPayerSendMigrations();
    int Company = Db.AddCompany();
    TPayerSendRepository Sends{&Db.Connection()};
    void SetUp() override { Sends.CreateSchema(); }
};

} // namespace

TEST_F(PayerSendsTest, RowsAreCutToTheirColumnsAndReadBackNewestFirst)
{
    EXPECT_EQ(TDbMigrator::Global().CurrentVersion(Db.Connection(), PayerSendsModule), 2);
    const TDateTime at = EncodeDateTime(2026, 2, 10, 9, 0, 0, 0);
    TPayerSend first = PayerSend(Company, 2025, at);
    // Each letter here takes two bytes in UTF-8, so the expected 200 shows that the limit counts
    // characters, not bytes.
    first.PersonName = QString(250, u'ż');
    first.Description = QString(1200, u'o');
    Sends.Add(first);
    TPayerSend second = PayerSend(Company, 2025, at);
    // A code of blanks is trimmed to nothing and stored as NULL, which the count on kod_schematu
    // below confirms; reading turns it back into an empty string.
    second.SchemaCode = QStringLiteral("   ");
    second.Correction = true;
    Sends.Add(second);
    // TDateTime counts days, so this send falls in January 2025 while its Year is 2024. The year
    // filter goes by Year, which keeps the row out of the 2025 list.
    TPayerSend older = PayerSend(Company, 2024, at - 400);
    Sends.Add(older);
    EXPECT_GT(second.Id, first.Id);

    const TPayerSends year = Sends.GetSends(Company, 2025);
    ASSERT_EQ(year.size(), 2);
    EXPECT_EQ(year[0].Id, second.Id); // same time: the newer id first
    EXPECT_EQ(year[1].PersonName, QString(200, u'ż'));
    EXPECT_EQ(year[1].Description, QString(1000, u'o'));
    EXPECT_EQ(year[1].SchemaCode, QStringLiteral("PIT-11 (29)"));
    EXPECT_EQ(year[0].SchemaCode, QString());
    EXPECT_TRUE(year[0].Correction);
    EXPECT_EQ(year[1].SentAt, at);
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM platnik_wysylka WHERE kod_schematu IS NULL"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Close();
    // Year 0 switches the year filter off: two rows of 2025 and one of 2024 make 3.
    EXPECT_EQ(Sends.GetSends(Company, 0).size(), 3);
    EXPECT_EQ(Sends.GetSends(Company, 0).last().Id, older.Id);

    Sends.UpdateStatus(first.Id, 200, QString(1200, u'd'), QStringLiteral("<Potwierdzenie/>"), at + 1);
    TPayerSend read;
    ASSERT_TRUE(Sends.FindSend(first.Id, read));
    EXPECT_EQ(read.Status, 200);
    EXPECT_EQ(read.Description.size(), 1000);
    EXPECT_EQ(read.Upo, QStringLiteral("<Potwierdzenie/>"));
    EXPECT_EQ(read.CheckedAt, at + 1);
    EXPECT_FALSE(Sends.FindSend(99999, read));
    // A failed lookup also clears the record, so the row found just before does not linger in it.
    EXPECT_EQ(read.Id, 0);
}

TEST(PayerSendTest, StateTexts)
{
    TPayerSend s;
    s.Status = 200;
    // The environment is compared without regard to case, as the lower-case name still adds the
    // test gateway suffix.
    s.Environment = QStringLiteral("test");
    EXPECT_EQ(s.StateText(), QStringLiteral("przyjęty (UPO) - bramka testowa"));
    s.Environment = QStringLiteral("PROD");
    EXPECT_EQ(s.StateText(), QStringLiteral("przyjęty (UPO)"));
    s.Status = 301;
    s.Description = QStringLiteral("czeka");
    EXPECT_EQ(s.StateText(), QStringLiteral("w trakcie weryfikacji - pobierz stan i UPO (czeka)"));
    // Status 0 reads like 301, still being verified; the brackets vanish together with an empty
    // description.
    s.Status = 0;
    s.Description.clear();
    EXPECT_EQ(s.StateText(), QStringLiteral("w trakcie weryfikacji - pobierz stan i UPO"));
    s.Status = 411;
    s.Description = QStringLiteral("duplikat");
    EXPECT_EQ(s.StateText(), QStringLiteral("odrzucony: duplikat"));
    EXPECT_THROW(TPayerSendRepository(nullptr), EArgumentNilException);
}

using PayerSendsSqlServer = TSqlServerTest;

TEST_F(PayerSendsSqlServer, AddReadsTheIdentityBack)
{
    TDbConnection* c = ConnectionPtr();
    RegisterPayerSendMigrations();
    TPayerSendRepository sends(c);
    // Runs before StartRolledBack(), so the rollback at the end concerns the inserted row and not
    // the schema.
    sends.CreateSchema();
    TDbQuery f(*c, QStringLiteral("SELECT MIN(id) FROM firma"));
    f.Open();
    // MIN over an empty table still returns one row, holding NULL. Without a company the send
    // would have no owner, so the test is skipped.
    if (f.Fields(0).IsNull())
        GTEST_SKIP() << "no company on the server";
    const int company = f.Fields(0).AsInteger();
    f.Close();
    StartRolledBack();
    TPayerSend s = PayerSend(company, 1999, EncodeDateTime(2026, 2, 10, 9, 0, 0, 0));
    // A random reference belongs to no earlier row, so finding it under s.Id proves that Add()
    // read back the identity of this very insert.
    s.ReferenceId = QUuid::createUuid().toString(QUuid::Id128);
    sends.Add(s);
    TPayerSend read;
    EXPECT_TRUE(sends.FindSend(s.Id, read));
    EXPECT_EQ(read.ReferenceId, s.ReferenceId);
    c->Rollback();
}

TEST_F(PayerSendsTest, TheHistoryIsWrittenOnlyWithTheRightToSendThePayersDeclarations)
{
    TPayerSend stored = PayerSend(Company, 2025, EncodeDateTime(2026, 2, 10, 9, 0, 0, 0));
    Sends.Add(stored);
    // Row count, statuses and receipts in one string, so an insert and an update both change it.
    // The stored row gives 1/300: and after Add it becomes 2/300:,300:
    const auto state = [this] {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) || '/' || group_concat(stan || ':' || COALESCE(upo, ''), ',') FROM platnik_wysylka"));
        q.Open();
        return q.Fields(0).AsString();
    };
    const struct {
        const char* Write;
        std::function<void()> Call;
    } writes[] = {
        {"Add", [&] { TPayerSend s = PayerSend(Company, 2025, EncodeDateTime(2026, 2, 11, 9, 0, 0, 0)); Sends.Add(s); }},
        {"UpdateStatus", [&] { Sends.UpdateStatus(stored.Id, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>"), Now()); }},
    };
    for (const auto& w : writes) {
        ExpectRefusedWithNothingWritten(PayerDeclarationsFunction, w.Write, w.Call, state, NoPermissionMessage(TUserPermission::upSend));
        // The same write is repeated by a user who holds just the send right. It must now change
        // the state, which proves that the refusal above came from the missing right and not from
        // a write that does nothing.
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {PayerDeclarationsFunction + QStringLiteral(":wysylanie")});
        const QString before = state();
        w.Call();
        EXPECT_NE(state(), before) << w.Write << " as the holder of the send right";
    }
}
