// The journal's SQL Server branch (OUTPUT INSERTED.id, the lock hints of the next journal position, the filtered
// unique index), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "KrSqlServerBooks.h"
#include "db/testing/SqlServerTest.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrJournalRepository.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using KrJournalSqlServer = TSqlServerTest;

TEST_F(KrJournalSqlServer, SaveApproveAndStornoInsideARolledBackTransaction)
{
    TDbConnection* c = ConnectionPtr();
    TCompanyRepository& companies = Companies();
    TKrRepository core(c, &companies);
    TKrJournalRepository journal(&core);
    const auto unregister = qScopeGuard([] { UnregisterKrJournalModule(); });
    journal.CreateSchema();
    journal.CreateSchema();
    ASSERT_TRUE(journal.SchemaExists());

    TCompany firm = TestCompany(QStringLiteral("Test ksiąg"));

    StartRolledBack();
    const TKrYear year = KrSqlServerYear(core, firm.Id, 2092, false);
    TKrDocument d;
    InitKrDocument(d, firm.Id, year.Id);
    d.PostingDate = EncodeDate(2092, 3, 5);
    d.JournalCode = QStringLiteral("PK");
    d.AddEntry(ksDebit, 0, Currency::FromString(QStringLiteral("100.10")), QString());
    d.AddEntry(ksCredit, 0, Currency::FromString(QStringLiteral("100.10")), QString());
    d.Entries[0].AccountNumber = QStringLiteral("201");
    d.Entries[1].AccountNumber = QStringLiteral("130");
    journal.Save(d, QStringLiteral("test"));
    EXPECT_GT(d.Id, 0);
    EXPECT_EQ(d.Number, QStringLiteral("PK/1/2092"));
    EXPECT_EQ(d.Entries.at(0).Amount, Currency::FromString(QStringLiteral("100.10")));
    EXPECT_EQ(journal.Approve(d.Id, QStringLiteral("test")), 1);
    EXPECT_EQ(journal.GetDocument(d.Id).JournalLp, 1);
    const TKrDocument s = journal.Storno(d.Id, krkRed, QStringLiteral("test"), 0);
    EXPECT_EQ(s.Entries.at(0).Amount, Currency::FromString(QStringLiteral("-100.10")));
    EXPECT_EQ(journal.ApprovePeriod(s.PeriodId, QStringLiteral("test")), 1);
    EXPECT_EQ(journal.GetDocument(s.Id).JournalLp, 2);
    // The red storno cancels every turnover: no account has a sum left.
    EXPECT_TRUE(journal.GetTurnovers(firm.Id, year.Id, 1, 12, true).isEmpty());
}
