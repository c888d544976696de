// The accrual store's SQL Server branch (OUTPUT INSERTED.id, the lock on the company's accruals before a
// posting, amounts at two decimals), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/core/tests/mssql/KrSqlServerBooks.h"

#include <gtest/gtest.h>

using KrAccrualSqlServer = TSqlServerTest;

TEST_F(KrAccrualSqlServer, AMonthIsPostedOnceAndAmountsAreStoredToTheGrosz)
{
    TKrRepository core(ConnectionPtr(), &Companies());
    TKrJournalRepository journals(&core);
    TKrAccrualRepository accruals(&journals);
    // Called twice on purpose: the second call finds the schema already there and must still
    // succeed.
    accruals.CreateSchema();
    accruals.CreateSchema();
    const TCompany firm = TestCompany(QStringLiteral("Test RMK"));

    StartRolledBack();
    const TKrYear year = KrSqlServerYear(core, firm.Id, 2092, false);
    journals.EnsureDefaultJournals(firm.Id, QStringLiteral("test"));
    // Posting needs both sides: 409 is the counter account set below, and 640 is the account
    // InitKrAccrual assigns to a prepaid cost.
    for (const auto& [number, kind] : {std::pair{"409", kakCost}, std::pair{"640", kakAsset}}) {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QString::fromLatin1(number);
        a.Name = a.Number;
        a.Kind = kind;
        core.SaveAccountUnchecked(a, QStringLiteral("test"));
    }
    TKrAccrual a;
    InitKrAccrual(a, firm.Id, kmkPrepaidCost);
    a.Name = QStringLiteral("Ubezpieczenie");
    a.CounterAccount = QStringLiteral("409");
    // Three decimals, so saving has to round: 100.005 becomes 100.01, the half going away from
    // zero.
    a.Amount = Currency::FromString(QStringLiteral("100.005"));
    a.DateFrom = EncodeDate(2092, 1, 1);
    a.DateTo = EncodeDate(2092, 3, 31);
    accruals.Save(a, QStringLiteral("test"));
    EXPECT_GT(a.Id, 0);
    EXPECT_EQ(a.Amount, Currency::FromString(QStringLiteral("100.01")));
    ASSERT_EQ(a.Lines.size(), 3);
    // A third of 100.01 rounds to 33.34. Two months take 66.68, which leaves 33.33 for the last
    // one.
    EXPECT_EQ(a.Lines.at(2).Amount, Currency::FromString(QStringLiteral("33.33")));

    TKrPeriod march;
    core.FindPeriodByNumber(year.Id, 3, march);
    const TKrDocument d = accruals.PostPeriod(firm.Id, march.Id, QStringLiteral("test"));
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("RMK 03/2092"));
    EXPECT_EQ(d.Entries.size(), 2);
    // With March already posted there is nothing left to post, which shows as a document with Id 0
    // rather than an exception.
    EXPECT_EQ(accruals.PostPeriod(firm.Id, march.Id, QStringLiteral("test")).Id, 0);
    // Index 2 is the March line, and it must point to the document that settled it.
    EXPECT_EQ(accruals.GetAccrual(a.Id).Lines.at(2).DocumentId, d.Id);
}
