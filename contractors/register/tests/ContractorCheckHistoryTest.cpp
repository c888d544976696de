/*
 * Tests how contractor checks are stored, found and summarised, and how expired rows of the check
 * history and the change history are anonymised. The storage tests share a fixture that owns the
 * database and registers the contractor migrations. The tests of DocumentSummary and
 * FromContractor call static functions on values built in memory and need no database. Bare
 * numbers given as times are day counts, so 46000 is a thousand days later than 45000.
 */
#include "contractors/register/uContractorChangeHistory.h"
#include "db/testing/FixedSessionUser.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/TestDatabase.h"
#include "contractors/register/tests/RegisterTestSupport.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

namespace {

TContractorCheck AccountCheck(const QString& AAccount, TWhiteListStatus AStatus, TDateTime AAt)
{
    TContractorCheck c;
    c.TaxId = QStringLiteral("1234563218");
    c.Account = AAccount;
    c.AccountStatus = AStatus;
    c.CheckedAt = AAt;
    return c;
}

class ContractorCheckHistoryTest : public ::testing::Test {
protected:
    // Declared before Db, so it is built before the database and destroyed after it.
    TSignedInAdmin SignedIn;
    ContractorCheckHistoryTest() { RegisterContractorMigrations(); }
    int Count(const QString& ASql) { return CountOf(Db.Connection(), ASql); }
    TTestDatabase Db;
};

TEST_F(ContractorCheckHistoryTest, StoresTrimmedRecordsAndFindsThemByTaxIdAndDocument)
{
    TContractorCheckHistory h(&Db.Connection(), Db.AddCompany());
    // An empty list must be accepted and add nothing: the two rows found further down both come
    // from the next Add.
    h.Add({});
    TContractorCheck vat;
    // The untidy values show what Add normalises: the number is later found without its blanks,
    // the kind "fz " is stored as FZ, and the name of 600 characters is cut to 512.
    vat.TaxId = QStringLiteral(" 1234563218 ");
    vat.Name = QString(600, u'N');
    vat.VatStatus = TVatStatus::vsActive;
    vat.DocumentKind = QStringLiteral("fz ");
    vat.DocumentId = 7;
    TContractorCheck account = AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlListed, 46000);
    h.Add({vat, account});
    // What a check did not ask is stored as NULL, not as zero: the account check has no VAT
    // status, contractor or document.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE status_vat IS NULL AND "
                                   "status_rachunku = 1 AND kontrahent IS NULL AND id_dokumentu IS NULL")),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT LENGTH(nazwa) FROM kontrahent_sprawdzenie WHERE rodzaj_dokumentu = 'FZ'")), 512);
    const TContractorChecks nip = h.ForTaxId(QStringLiteral("1234563218"), QString());
    ASSERT_EQ(nip.size(), 2);
    EXPECT_EQ(nip.at(0).DocumentKind, QStringLiteral("FZ")); // checked now, newer than the account check
    // The kind is matched without regard to case at both steps: stored as FZ, queried as fz,
    // filtered as Fz.
    EXPECT_EQ(ChecksForDocument(h.ForDocuments(QStringLiteral("fz")), QStringLiteral("Fz"), 7).size(), 1);
    // An empty number must find nothing, rather than all rows.
    EXPECT_TRUE(h.ForTaxId(QString(), QString()).isEmpty());
}

TEST(ContractorCheckSummaryTest, WarnsOfPaymentsOverTheThresholdToUnlistedAccounts)
{
    // The same account was listed at 45000 and no longer at 46000. The entry that is both newer
    // and first in the list decides the summary.
    const TContractorChecks unlisted{AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlNotListed, 46000),
                                     AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlListed, 45000)};
    // Starts as true, so the call has to clear it and not merely leave it alone.
    bool warning = true;
    // The threshold itself is still allowed: exactly 15000 gives no warning, while 15000,01 below
    // does.
    QString text = TContractorCheckHistory::DocumentSummary(unlisted, Currency::FromString(QStringLiteral("15000")), QStringLiteral("PLN"),
                                                            warning, Currency());
    EXPECT_FALSE(warning);
    EXPECT_TRUE(text.startsWith(QStringLiteral("rachunek spoza wykazu ("))) << text.toStdString();
    // An empty currency code is held to the same threshold as PLN.
    text = TContractorCheckHistory::DocumentSummary(unlisted, Currency::FromString(QStringLiteral("15000,01")), QString(), warning,
                                                    Currency());
    EXPECT_TRUE(warning);
    EXPECT_TRUE(text.startsWith(QStringLiteral("UWAGA: płatność powyżej 15 000 zł na rachunek spoza wykazu - rachunek spoza wykazu")));
    // The last argument is the amount in PLN, and -1 means that no rate was found. 5000 is below
    // the threshold, yet it warns because the value in PLN is unknown.
    text = TContractorCheckHistory::DocumentSummary(unlisted, Currency::FromInt(5000), QStringLiteral("eur"), warning,
                                                    Currency::FromInt(-1));
    EXPECT_TRUE(warning);
    EXPECT_TRUE(text.startsWith(QStringLiteral("UWAGA: rachunek spoza wykazu, faktura w EUR bez kursu NBP - sprawdź próg 15 000 zł - ")));
    // With a rate the converted amount is compared: 5000 EUR alone would pass, 21500 PLN does not.
    text = TContractorCheckHistory::DocumentSummary(unlisted, Currency::FromInt(5000), QStringLiteral("EUR"), warning,
                                                    Currency::FromString(QStringLiteral("21500")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("UWAGA: płatność powyżej 15 000 zł (21")));

    TContractorCheck active;
    active.VatStatus = TVatStatus::vsActive;
    active.CheckedAt = 46000;
    // A VAT check and an account check of the same document are joined in one sentence, the VAT
    // status first.
    text = TContractorCheckHistory::DocumentSummary(
        {active, AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlListed, 46000)}, Currency::FromInt(100),
        QString(), warning, Currency());
    EXPECT_FALSE(warning);
    EXPECT_TRUE(text.startsWith(active.StatusText() + QStringLiteral(", rachunek na wykazie (")));
}

TEST(ContractorCheckFromContractorTest, RecordsOnlyNewResults)
{
    TContractor before;
    InitContractor(before);
    before.TaxId = QStringLiteral("1234563218");
    // Two equal states mean that nothing was checked, so there is nothing to record.
    EXPECT_TRUE(TContractorCheckHistory::FromContractor(before, before, QString(), 46000, QString(), 0, QString()).isEmpty());
    TContractor after = before;
    after.ViesDate = 46001;
    after.ViesActive = true;
    after.VatStatus = TVatStatus::vsActive;
    after.VatRequestId = QStringLiteral("Plik płaski 20260315");
    // An account in EUR marked as listed. It must add no record of its own, which is why two
    // records are expected and not three.
    TContractorBankAccount foreign;
    foreign.AccountNumber = QStringLiteral("DE89370400440532013000");
    foreign.Currency = QStringLiteral("EUR");
    foreign.WhiteListStatus = TWhiteListStatus::wlListed;
    after.BankAccounts = {foreign};
    const TContractorChecks r = TContractorCheckHistory::FromContractor(before, after, QString(), 46000, QString(), 0, QString());
    ASSERT_EQ(r.size(), 2);
    // The request id that begins with "Plik płaski" makes the flat file the source of the VAT
    // record; the new VIES date gives the second record.
    EXPECT_EQ(r.at(0).Source, TContractorCheckSource::ccsWhiteListFile);
    EXPECT_EQ(r.at(1).Source, TContractorCheckSource::ccsVies);
    EXPECT_EQ(r.at(1).VatStatus, TVatStatus::vsActive);
}

TEST_F(ContractorCheckHistoryTest, ExpiredRowsOfBothTrailsAreAnonymisedUnlessHeld)
{
    const int f = Db.AddCompany();
    TContractorChangeHistory changes(&Db.Connection(), f);
    TContractorCheckHistory checks(&Db.Connection(), f);
    // The two times are a minute apart across a year's end. Seen from March 2026 the first has
    // expired and the second has not, which pins the boundary exactly.
    const TDateTime lastOld = EncodeDateTime(2019, 12, 31, 23, 59, 0, 0);
    const TDateTime firstKept = EncodeDate(2020, 1, 1);
    TContractorChange change;
    change.Operation = TContractorChangeOperation::coAdded;
    change.Field = QStringLiteral("Nazwa");
    change.NewValue = QStringLiteral("Jan Kowalski");
    changes.Add(1, {change}, QString(), lastOld);
    changes.Add(1, {change}, QString(), firstKept);
    TContractorCheck vat;
    vat.TaxId = QStringLiteral("1234563218");
    vat.Name = QStringLiteral("Jan Kowalski");
    vat.CheckedAt = lastOld;
    TContractorCheck kept = vat;
    kept.CheckedAt = firstKept;
    checks.Add({vat, kept});
    const TDateTime today = EncodeDate(2026, 3, 15);

    // A suspension holds back both histories, although it is set through the change history alone.
    changes.SetSuspension(true, QStringLiteral("kontrola podatkowa"));
    EXPECT_EQ(changes.AnonymizeExpired(today), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana WHERE anonimizowano IS NOT NULL")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE anonimizowano IS NOT NULL")), 0);

    changes.SetSuspension(false, QString());
    // Two rows are one change and one check: the single call covers both tables.
    EXPECT_EQ(changes.AnonymizeExpired(today), 2);
    const TContractorChanges rows = changes.ForContractor(1);
    ASSERT_EQ(rows.size(), 2);
    // Newest first, so the kept row comes before the anonymised one.
    EXPECT_EQ(rows.at(0).NewValue, QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(rows.at(1).NewValue, QStringLiteral("dane usunięte (upływ okresu przechowywania)"));
    EXPECT_TRUE(rows.at(1).OldValue.isEmpty()); // an empty side stays empty
    // In the check history the tax number becomes a dash and the name the same notice; the row of
    // 2020 must not match.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE numer = '-' AND "
                                   "nazwa = 'dane usunięte (upływ okresu przechowywania)'")),
              1);
    EXPECT_EQ(changes.AnonymizeExpired(today), 0); // once only
}

// A memory keyed by the connection's address alone would take a new connection at a reused address
// for the old one and skip it. Three rounds make such a reuse likely.
TEST_F(ContractorCheckHistoryTest, AnonymizeOnceRunsOncePerConnectionAndCompanyEvenAtAReusedAddress)
{
    const int f = Db.AddCompany();
    // Writes a row dated 2001, long expired whatever the day of the test run.
    const auto addOld = [&](TDbConnection& C) {
        TContractorChange change;
        change.Field = QStringLiteral("Nazwa");
        change.NewValue = QStringLiteral("x");
        TContractorChangeHistory(&C, f).Add(1, {change}, QString(), EncodeDate(2001, 1, 1));
    };
    const auto anonymised = [&] {
        return Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana WHERE anonimizowano IS NOT NULL"));
    };
    for (int round = 1; round <= 3; ++round) {
        // Each round opens a new connection, often at the address of the one just closed.
        auto c = Db.OpenConnection();
        addOld(*c);
        TContractorChangeHistory::AnonymizeOnce(c.get(), f);
        // Anonymised rows are never deleted here, so the total grows by one each round.
        EXPECT_EQ(anonymised(), round);
        // A second expired row gives the repeated call something it could wrongly anonymise.
        addOld(*c);
        TContractorChangeHistory::AnonymizeOnce(c.get(), f); // the same connection: not again
        EXPECT_EQ(anonymised(), round);
        // Removes the row that the second call left alone. Otherwise round 2 would anonymise two
        // rows and the total would be 3 instead of 2.
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM kontrahent_zmiana WHERE anonimizowano IS NULL"));
    }
}

} // namespace
