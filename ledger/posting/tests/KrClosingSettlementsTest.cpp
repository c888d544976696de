/*
 * Tests the open items offered to the closing and the look-up of NBP average rates, both against a
 * test database. The fixture prepares a company, its 2025 year and three accounts, and Sale posts
 * an approved document that opens a settlement. The first test then pays part of one item and
 * moves another to the parent account; the second stores a single rate and asks for it on
 * different days and in different currencies.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/uSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/posting/uKrClosingSettlements.h"
#include "platform/rtl/DateTime.h"
#include "refdata/rates/uExchangeRateRepository.h"

#include <gtest/gtest.h>

namespace {

Currency KrCSAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

class KrClosingSettlementsTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // A member rather than a line in SetUp, because members are built in order of declaration: the
    // module is thus registered before Db is created. The repositories below each take a pointer
    // to one declared above them, so their order matters too.
    bool FRegistered = RegisterKrSettlementModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Core{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Core};
    TKrSettlementRepository Settlements{&Journal};
    qint32 Company = 0;
    TKrYear Year;

    void SetUp() override
    {
        Settlements.CreateSchema();
        TCompany firm;
        InitCompany(firm, TCompanyKind::ckBusiness);
        firm.ShortName = QStringLiteral("Alfa");
        firm.Name = QStringLiteral("Alfa sp. z o.o.");
        firm.Nip = QStringLiteral("5260250274");
        {
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Companies.Save(firm);
        }
        Company = firm.Id;
        InitKrYear(Year, Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Core.CreateYear(Year, QStringLiteral("test"));
        Journal.EnsureDefaultJournals(Company, QStringLiteral("anna"));
        // The synthetic 201 is saved before its analytic 201-01. Both get the settlement flag, the
        // bank account 130 does not.
        for (const char* n : {"130", "201", "201-01"}) {
            TKrAccount a;
            InitKrAccount(a, 0, Year.Id);
            a.Number = QString::fromLatin1(n);
            a.Name = a.Number;
            a.Settlement = a.Number.startsWith(QStringLiteral("201"));
            Core.SaveAccount(a, QStringLiteral("test"));
        }
    }
    void TearDown() override
    {
        // The registrations are not tied to the fixture's lifetime, so they are undone here for
        // the next test.
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    }
    // Posts a debit on 201-01 against 130, approves it and returns the settlement that the debit
    // opened. The accounts are given by number with id 0, and the entry id is taken from the
    // document read back after approval.
    TKrSettlement Sale(const char* AAmount, const char* ANumber)
    {
        TKrDocument d;
        InitKrDocument(d, Company, Year.Id);
        d.PostingDate = EncodeDate(2025, 6, 1);
        d.DocumentNumber = QString::fromLatin1(ANumber);
        d.AddEntry(ksDebit, 0, KrCSAmount(AAmount), {});
        d.Entries[0].AccountNumber = QStringLiteral("201-01");
        d.AddEntry(ksCredit, 0, KrCSAmount(AAmount), {});
        d.Entries[1].AccountNumber = QStringLiteral("130");
        Journal.Save(d, QStringLiteral("anna"));
        Journal.Approve(d.Id, QStringLiteral("anna"));
        TKrSettlement s;
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(Settlements.FindByEntry(Journal.GetDocument(d.Id).Entries.at(0).Id, s));
        return s;
    }
};

} // namespace

// Items of 100 and 70 both start on 201-01. The second is moved to 201 and the first is paid in
// part, so each account should then show exactly one item.
TEST_F(KrClosingSettlementsTest, OpenItemsOfOneAccountWithWhatIsLeftOfThem)
{
    EXPECT_THROW(TKrClosingSettlements::OpenItems(nullptr), EArgumentNilException);
    const TKrOpenItemsFunc open = TKrClosingSettlements::OpenItems(&Settlements);
    const TKrSettlement half = Sale("100", "FV/1");
    const TKrSettlement onParent = Sale("70", "FV/2");
    TKrAccount parent, leaf;
    ASSERT_TRUE(Core.FindAccountByNumber(Year.Id, QStringLiteral("201"), parent));
    ASSERT_TRUE(Core.FindAccountByNumber(Year.Id, QStringLiteral("201-01"), leaf));
    // An item left on the synthetic account from before its analytics: the filter of 201 takes both.
    TDbQuery move(Db.Connection(), QStringLiteral("UPDATE kr_rozrachunek SET id_kr_konto = :konto WHERE id = :id"));
    // Written straight to the table, as Sale posts to the analytic account.
    SetParamInt(move, QStringLiteral("konto"), parent.Id);
    SetParamInt(move, QStringLiteral("id"), onParent.Id);
    move.ExecSQL();

    TKrDocument bank;
    InitKrDocument(bank, Company, Year.Id);
    bank.PostingDate = EncodeDate(2025, 6, 10);
    bank.AddEntry(ksCredit, leaf.Id, KrCSAmount("40"), {});
    // Ties the credit of 40 to the first sale, which leaves 100 - 40 = 60 open.
    bank.Entries[0].SettlementId = half.Id;
    bank.AddEntry(ksDebit, 0, KrCSAmount("40"), {});
    bank.Entries[1].AccountNumber = QStringLiteral("130");
    Journal.Save(bank, QStringLiteral("anna"));
    Journal.Approve(bank.Id, QStringLiteral("anna"));

    TKrOpenItems items = open(leaf.Id, EncodeDate(2025, 12, 31));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).SettlementId, half.Id);
    EXPECT_EQ(items.at(0).Amount, KrCSAmount("60"));
    EXPECT_EQ(items.at(0).DocumentNumber, QStringLiteral("FV/1"));
    EXPECT_EQ(items.at(0).Side, ksDebit);
    items = open(parent.Id, EncodeDate(2025, 12, 31));
    ASSERT_EQ(items.size(), 1); // not the item of 201-01
    EXPECT_EQ(items.at(0).SettlementId, onParent.Id);
    // Both sales are posted on 1 June, so nothing is open on 31 May.
    EXPECT_EQ(open(parent.Id, EncodeDate(2025, 5, 31)).size(), 0);
    // An unknown account gives an empty list, not an exception.
    EXPECT_TRUE(open(99999, EncodeDate(2025, 12, 31)).isEmpty());
}

TEST(KrNbpRateSource, LastTableOnOrBeforeTheDay)
{
    EXPECT_THROW(TKrNbpRateSource(nullptr, false), EArgumentNilException);
    EXPECT_THROW(TKrNbpRateSource::CreateFromRepository(nullptr), EArgumentNilException);
    // Registered before the database is created, so that the kurs_waluty table is there for the
    // insert.
    RegisterExchangeRateMigrations();
    TTestDatabase db;
    TDbQuery q(db.Connection(), QStringLiteral("INSERT INTO kurs_waluty (waluta, data_kursu, kurs, numer_tabeli, zrodlo, "
                                               "data_wprowadzenia) VALUES ('EUR', :data_kursu, 4.1937, '052/A/NBP/2025', 1, :data_kursu)"));
    // The statement names this parameter twice, for the rate's date and the entry date, and one
    // call fills both.
    SetParamDateTime(q, QStringLiteral("data_kursu"), EncodeDate(2025, 3, 14));
    q.ExecSQL();
    TExchangeRateRepository rates(&db.Connection());
    const auto source = TKrNbpRateSource::CreateFromRepository(&rates);

    // Starting values that no correct answer has, so a call that left them unset would fail the
    // checks.
    double rate = -1;
    TDateTime day = -1;
    QString table;
    for (TDateTime asked : {EncodeDate(2025, 3, 14), EncodeDate(2025, 3, 16)}) { // Friday, then Sunday
        ASSERT_TRUE(source->AverageRate(QStringLiteral("EUR"), asked, rate, day, table)) << source->LastError().toStdString();
        EXPECT_DOUBLE_EQ(rate, 4.1937);
        // For the Sunday too, the day returned is that of the table found, not the day asked for.
        EXPECT_EQ(day, EncodeDate(2025, 3, 14));
        EXPECT_EQ(table, QStringLiteral("052/A/NBP/2025"));
    }
    // The złoty has no stored row, yet succeeds with a rate of 1.
    ASSERT_TRUE(source->AverageRate(QStringLiteral("PLN"), EncodeDate(2025, 3, 16), rate, day, table));
    EXPECT_DOUBLE_EQ(rate, 1);
    // Asked in lower case, while the message below is expected to name USD. The failed look-up
    // must also clear the rate, which still holds 1 from the call before.
    EXPECT_FALSE(source->AverageRate(QStringLiteral("usd"), EncodeDate(2025, 3, 16), rate, day, table));
    EXPECT_EQ(rate, 0);
    // Just the beginning is compared; what follows the colon is left open.
    EXPECT_TRUE(source->LastError().startsWith(QStringLiteral("Brak kursu średniego NBP USD z dnia 2025-03-16 (ani z ostatniej tabeli przed nim): ")))
        << source->LastError().toStdString();
}
