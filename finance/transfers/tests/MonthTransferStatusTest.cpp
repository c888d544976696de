/*
 * Checks the monthly summary of ZUS and PPK transfers, which are found by a key kept in their
 * notes. The fixture migrates a test database and stores transfers that differ in notes, state,
 * day, amount and company. The tests then ask for the status of a month and compare the count, the
 * exported part, its sum and the latest day. The last test asks the same of a database that has no
 * transfer table.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uMonthTransferStatus.h"
#include "finance/transfers/uTransferRepository.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

class MonthTransferStatusTest : public TTestDatabaseTest {
protected:
    // The migrations must be registered before Migrate runs, and the account must be saved before
    // Add uses its Id.
    void SetUp() override
    {
        RegisterTransferMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        Company = Db.AddCompany();
        Other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
        NewCompanyAccount(Account, Company);
        Account.AccountNumber = QStringLiteral("61109010140000071219812874");
        Account.Name = QStringLiteral("Główny");
        Repo.SaveAccount(Account);
    }
    // ACompany 0 stands for the fixture's own company. The account belongs to that company, so a
    // transfer of another one is stored with account id 0.
    void Add(const QString& ANotes, TTransferStatus AStatus, TDateTime ADay, const char* AAmount = "100", int ACompany = 0)
    {
        TTransfer t;
        InitTransfer(t, ACompany ? ACompany : Company, ADay);
        t.Status = AStatus;
        t.CompanyAccountId = ACompany ? 0 : Account.Id;
        t.PayerAccount = Account.AccountNumber;
        t.RecipientName = QStringLiteral("ZUS");
        t.RecipientAccount = QStringLiteral("10105000997603123456789123");
        t.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        t.Title = QStringLiteral("Składki");
        t.Notes = ANotes;
        Repo.SaveTransfer(t);
    }
    TSignedInAdmin SignedIn;
    TTransferRepository Repo{&Db.Connection()};
    TCompanyBankAccount Account;
    int Company = 0;
    int Other = 0;
};

TEST_F(MonthTransferStatusTest, TransfersOfTheKeyAndTheirExport)
{
    const QString key = QStringLiteral("Pelvan/ZUS/2025-03");
    Add(key, TTransferStatus::tsExported, EncodeDate(2025, 4, 14), "812.40");
    // Blanks around the key and a /2 suffix still count for the month: 812.40 + 10 gives the
    // 822.40 below, and this later day becomes LastExecution.
    Add(QStringLiteral("  Pelvan/ZUS/2025-03/2 "), TTransferStatus::tsExported, EncodeDate(2025, 4, 15), "10");
    // The next five stay out of the count: two continue the key without a slash, one has % in
    // place of the 3, one is cancelled and one belongs to the other company.
    Add(QStringLiteral("Pelvan/ZUS/2025-031"), TTransferStatus::tsExported, EncodeDate(2025, 5, 1));
    Add(QStringLiteral("Pelvan/ZUS/2025-0%"), TTransferStatus::tsExported, EncodeDate(2025, 5, 1));
    Add(QStringLiteral("Pelvan/ZUS/2025-03x"), TTransferStatus::tsExported, EncodeDate(2025, 5, 1));
    Add(key, TTransferStatus::tsCancelled, EncodeDate(2025, 5, 2));
    Add(key, TTransferStatus::tsExported, EncodeDate(2025, 6, 1), "100", Other);

    TMonthTransferStatus s = ZusMonthTransferStatus(Db.Connection(), Company, 2025, 3);
    EXPECT_TRUE(s.TableFound);
    EXPECT_EQ(s.Count, 2);
    EXPECT_EQ(s.Exported, 2);
    EXPECT_EQ(s.ExportedAmount, Currency::FromString(QStringLiteral("822.40")));
    EXPECT_EQ(s.LastExecution, EncodeDate(2025, 4, 15));
    EXPECT_TRUE(s.AllExported());

    Add(key, TTransferStatus::tsApproved, EncodeDate(2025, 4, 20));
    s = ZusMonthTransferStatus(Db.Connection(), Company, 2025, 3);
    EXPECT_EQ(s.Count, 3);
    EXPECT_EQ(s.Exported, 2);
    EXPECT_FALSE(s.AllExported());

    // A key with a wildcard of its own matches only itself.
    EXPECT_EQ(TransferStatusOfKey(Db.Connection(), Company, QStringLiteral("Pelvan/ZUS/2025-0%")).Count, 1);
    // Read as an SQL pattern, _ would match the stored 2025-03 and 2025-0%. Taken literally it
    // matches nothing.
    EXPECT_EQ(TransferStatusOfKey(Db.Connection(), Company, QStringLiteral("Pelvan/ZUS/2025-0_")).Count, 0);

    const TMonthTransferStatus none = PpkMonthTransferStatus(Db.Connection(), Company, 2025, 3);
    EXPECT_TRUE(none.TableFound);
    EXPECT_EQ(none.Count, 0);
    // A month without transfers is not "all exported", even though both counts are 0.
    EXPECT_FALSE(none.AllExported());
    Add(QStringLiteral("Pelvan/PPK/2025-03/2"), TTransferStatus::tsDraft, EncodeDate(2025, 4, 15));
    EXPECT_EQ(PpkMonthTransferStatus(Db.Connection(), Company, 2025, 3).Count, 1);
}

TEST(MonthTransferStatusNoTableTest, ABookWithoutTransfersReportsNoTable)
{
    // Declared before the connection, so the directory is destroyed after it.
    TTempDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.FilePath(QStringLiteral("pusta.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    // No migration has run on this new database, so the missing table must come back as TableFound
    // false and not as an exception.
    const TMonthTransferStatus s = ZusMonthTransferStatus(c, 1, 2025, 3);
    EXPECT_FALSE(s.TableFound);
    EXPECT_EQ(s.Count, 0);
    EXPECT_EQ(s.LastExecution, 0);
}
