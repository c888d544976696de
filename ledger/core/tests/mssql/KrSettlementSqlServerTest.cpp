// The settlements' SQL Server branch: the re-check of both items under the update and range locks before a
// pairing writes, run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "KrSqlServerBooks.h"
#include "db/testing/SqlServerTest.h"
#include "ledger/core/uKrSettlementRepository.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using KrSettlementSqlServer = TSqlServerTest;

// Posts a receivable of 1000 and a payable of 600 to account 201, pairs them for 600 and expects
// 400 to stay open on the receivable. The payable is then used up, so pairing even 1 more must
// raise EKrError.
TEST_F(KrSettlementSqlServer, PairingReChecksBothItemsUnderItsLocks)
{
    TDbConnection* c = ConnectionPtr();
    TCompanyRepository& companies = Companies();
    TKrRepository core(c, &companies);
    TKrJournalRepository journal(&core);
    TKrSettlementRepository settlements(&journal);
    RegisterKrSettlementModule();
    // Declared after the repositories, so it runs before they are destroyed, and it also runs when
    // an exception leaves the test.
    const auto unregister = qScopeGuard([] {
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    });
    settlements.CreateSchema();

    TCompany firm = TestCompany(QStringLiteral("Test ksiąg"));

    StartRolledBack();
    const TKrYear year = KrSqlServerYear(core, firm.Id, 2093, true);
    // Entry 0 goes to 201, the settlement account, and entry 1 mirrors it on 130, so the document
    // balances. Both carry account id 0 and name their account by number instead.
    auto post = [&](TKrSide ASide, const char* AAmount) {
        TKrDocument d;
        InitKrDocument(d, firm.Id, year.Id);
        d.PostingDate = EncodeDate(2093, 3, 5);
        d.JournalCode = QStringLiteral("PK");
        const Currency amount = Currency::FromString(QString::fromLatin1(AAmount));
        d.AddEntry(ASide, 0, amount, QString());
        d.AddEntry(KrSideOpposite(ASide), 0, amount, QString());
        d.Entries[0].AccountNumber = QStringLiteral("201");
        d.Entries[1].AccountNumber = QStringLiteral("130");
        journal.Save(d, QStringLiteral("test"));
        journal.Approve(d.Id, QStringLiteral("test"));
        TKrSettlement s;
        // The approved document is read back for the id of entry 0, because the settlement is
        // looked up by entry, not by document.
        EXPECT_TRUE(settlements.FindByEntry(journal.GetDocument(d.Id).Entries.at(0).Id, s));
        return s;
    };
    const TKrSettlement receivable = post(ksDebit, "1000");
    const TKrSettlement payable = post(ksCredit, "600");
    EXPECT_EQ(settlements.Pair(receivable.Id, payable.Id, Currency::FromInt(600), EncodeDate(2093, 3, 10), QStringLiteral("test")), 0);
    EXPECT_EQ(settlements.GetSettlement(receivable.Id).Remaining(), Currency::FromInt(400));
    EXPECT_THROW(settlements.Pair(receivable.Id, payable.Id, Currency::FromInt(1), 0, QStringLiteral("test")), EKrError);
}
