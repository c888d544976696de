/*
 * Checks how receivables and payables are opened, cleared, aged and valued, first on plain model
 * values and then through the repositories over a database. The database tests share one path: a
 * document is built from short posting lines, saved and approved in the journal, and the
 * settlement repository is then asked which items and clearings arose. Approval is the turning
 * point, because items, clearings and exchange-difference documents come from it, while the
 * refusals of bad postings come earlier, on saving. Pairing, compensation and year-end valuation
 * add documents of their own, which wait in the buffer and change remainders once they are
 * approved too.
 */
#include "KrTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "db/uDbMigrations.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"

namespace {

// Amounts are written as decimal text, so a value such as 1440.32 does not pass through a binary
// double before it is compared.
Currency Cur(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The order of the members matters: postings are written as brace lists such as {ksCredit,
// "201-03", "4250", item.Id, "1000", 4.25}, filled by position, and the last three values may be
// left out.
struct TKrSLine {
    TKrSide Side;
    const char* Account;
    const char* Amount;
    // With 0 the posting names no item, and on a settlement account its approval opens a new one.
    // Another value names the item that the posting settles or increases.
    qint32 SettlementId = 0;
    const char* CurrencyAmount = nullptr; // EUR when given
    // Doc copies the rate only together with CurrencyAmount; a rate given alone has no effect.
    double Rate = 0;
};

} // namespace

// ---- The model ----

TEST(KrSettlementModel, AgingBucketsAndDaysPastDue)
{
    // The cases sit on the edges of the buckets: day 30 still belongs to 1-30 and day 31 starts
    // the next one. A negative count means the due date is still ahead. With HasDue false the day
    // count is ignored, so even 500 days give kabNoDueDate.
    const struct {
        int Days;
        bool HasDue;
        TKrAgingBucket Bucket;
    } cases[] = {{0, true, kabNotDue},  {1, true, kab1To30},   {30, true, kab1To30},   {31, true, kab31To60},
                 {90, true, kab61To90}, {91, true, kabOver90}, {500, false, kabNoDueDate}, {-5, true, kabNotDue}};
    for (const auto& c : cases)
        EXPECT_EQ(KrAgingBucketOf(c.Days, c.HasDue), c.Bucket) << c.Days;
    EXPECT_EQ(KrAgingBucketCaption(kab1To30), QStringLiteral("1-30 dni"));
    EXPECT_EQ(KrAgingBucketCaption(kabOver90), QStringLiteral("Ponad 90 dni"));

    TKrSettlement s;
    s.DueDate = EncodeDate(2025, 3, 10);
    // Calendar days are counted, not periods of 24 hours: 23:59 on the due day is 0 days late, and
    // two minutes later, after midnight, it is already 1.
    EXPECT_EQ(s.DaysOverdue(EncodeDateTime(2025, 3, 10, 23, 59, 0, 0)), 0);
    EXPECT_EQ(s.DaysOverdue(EncodeDateTime(2025, 3, 11, 0, 1, 0, 0)), 1);
    EXPECT_EQ(s.AgingBucket(EncodeDate(2025, 3, 10)), kabNotDue);
    EXPECT_EQ(s.AgingBucket(EncodeDate(2025, 3, 11)), kab1To30);
    // A zero date means that no due date was set. Such an item is 0 days late even five years on,
    // just like one not yet due, so only the bucket tells the two apart.
    s.DueDate = 0;
    EXPECT_EQ(s.DaysOverdue(EncodeDate(2030, 1, 1)), 0);
    EXPECT_EQ(s.AgingBucket(EncodeDate(2030, 1, 1)), kabNoDueDate);
}

// The second and third arguments of BookShare are the currency and book amounts already settled.
// Parts worked out one after another must add up to the item's whole book amount, otherwise a
// fully paid currency item would keep a stray grosz open.
TEST(KrSettlementModel, BookShareLeavesNoRoundingResidue)
{
    TKrSettlement s;
    s.CurrencyCode = QStringLiteral("EUR");
    s.Amount = Cur("4321");
    s.CurrencyAmount = Cur("1000");
    // 4321 × 333.33 ÷ 1000 = 1440.31893, which rounds to 1440.32. The part that completes the 1000
    // EUR then gets 4321 − 1440.32 = 2880.68, so nothing is left over.
    EXPECT_EQ(s.BookShare(Cur("333.33"), {}, {}), Cur("1440.32"));
    EXPECT_EQ(s.BookShare(Cur("666.67"), Cur("333.33"), Cur("1440.32")), Cur("2880.68"));

    s.Amount = Cur("433.33");
    s.CurrencyAmount = Cur("100");
    // Three parts of an item of 433.33: 33.33 EUR gives 144.43 twice, and the closing 33.34 EUR
    // gives 433.33 − 288.86 = 144.47. Together they make 433.33 again.
    EXPECT_EQ(s.BookShare(Cur("33.33"), {}, {}), Cur("144.43"));
    EXPECT_EQ(s.BookShare(Cur("33.33"), Cur("33.33"), Cur("144.43")), Cur("144.43"));
    EXPECT_EQ(s.BookShare(Cur("33.34"), Cur("66.66"), Cur("288.86")), Cur("144.47"));
    // A half grosz is rounded once, away from zero: 0.005 × 1 ÷ 1 would be lost by rounding to four places first.
    EXPECT_EQ(KrProportionalAmount(Cur("1"), Cur("0.0050"), Cur("1")), Cur("0.01"));
    // 1 × 2 ÷ 3 = 0.666…, and the result comes back in whole grosze as 0.67, not with four decimal
    // places.
    EXPECT_EQ(KrProportionalAmount(Cur("1"), Cur("2"), Cur("3")), Cur("0.67"));

    // An item without a currency has no currency amount to divide by, so the settled amount is its
    // own book share.
    TKrSettlement pln;
    pln.Amount = Cur("100");
    EXPECT_EQ(pln.BookShare(Cur("12.34"), {}, {}), Cur("12.34"));
}

TEST(KrSettlementModel, RemaindersSidesAndSettings)
{
    TKrSettlement s;
    s.Amount = Cur("100");
    s.SettledAmount = Cur("100");
    EXPECT_FALSE(s.IsOpen());
    // All 25 EUR are settled here, yet 100 − 99.63 = 0.37 of book value remains. IsOpen has to
    // look at both remainders, or the item would count as closed before its exchange difference is
    // booked.
    s.CurrencyCode = QStringLiteral("EUR");
    s.CurrencyAmount = Cur("25");
    s.SettledCurrencyAmount = Cur("25");
    s.SettledAmount = Cur("99.63");
    EXPECT_EQ(s.RemainingCurrency(), Currency());
    EXPECT_TRUE(s.IsOpen()); // an FX difference not yet booked
    // PLN in either letter case and an empty code all mean a domestic item, so callers need not
    // normalise the code before asking.
    for (const char* code : {"pln", "PLN", ""}) {
        s.CurrencyCode = QString::fromLatin1(code);
        EXPECT_FALSE(s.IsCurrency()) << code;
    }

    // A clearing is positive when it reduces the item. A posting on the opposite side gives +100
    // and one on the item's own side gives −100. A negative amount on the own side, as in a red
    // storno, turns back into +100 and so settles the item.
    EXPECT_EQ(KrClearingAmount(ksDebit, ksCredit, Cur("100")), Cur("100"));
    EXPECT_EQ(KrClearingAmount(ksDebit, ksDebit, Cur("100")), Cur("-100"));
    EXPECT_EQ(KrClearingAmount(ksDebit, ksDebit, Cur("-100")), Cur("100"));
    // A positive difference is posted on the item's own side and a negative one on the other side
    // with its sign dropped, so the posted amount is positive. In these cases a debit on the
    // settlement account is a gain and a credit is a loss: a payable that grows by 200 costs 200,
    // and a receivable that shrinks by 50 costs 50.
    const struct {
        TKrSide Item;
        const char* Difference;
        TKrSide Side;
        const char* Amount;
        bool Gain;
    } fx[] = {{ksCredit, "200", ksCredit, "200", false}, {ksDebit, "-50", ksCredit, "50", false}, {ksDebit, "50", ksDebit, "50", true}};
    for (const auto& c : fx) {
        TKrSide side = ksDebit;
        Currency amount;
        bool gain = false;
        KrFxDifferenceSide(c.Item, Cur(c.Difference), side, amount, gain);
        EXPECT_EQ(side, c.Side);
        EXPECT_EQ(amount, Cur(c.Amount));
        EXPECT_EQ(gain, c.Gain);
    }

    // The defaults must pass validation as they stand, because a company that has saved no
    // settings works with them.
    TKrSettlementSettings settings = KrDefaultSettlementSettings(1);
    EXPECT_EQ(settings.Validate(), QString());
    settings.FxGainAccount = QStringLiteral("751-02");
    // Spaces do not make a different account: "751 - 02" counts as 751-02, so the clash with the
    // gain account is found.
    settings.FxLossAccount = QStringLiteral("751 - 02");
    EXPECT_EQ(settings.Validate(), QStringLiteral("Konta dodatnich i ujemnych różnic kursowych muszą być różne."));
    settings.FxGainAccount = QStringLiteral("75A");
    EXPECT_TRUE(settings.Validate().startsWith(QStringLiteral("Konto różnic kursowych: "))) << settings.Validate().toStdString();
    // The gain account is still the invalid 75A, yet the message is about the company: that check
    // comes before the checks of the accounts.
    settings.CompanyId = 0;
    EXPECT_EQ(settings.Validate(), QStringLiteral("Nie wskazano firmy."));

    // A compensation is written as a journal document, so the right to edit settlements is not
    // enough for it while the journal may only be viewed.
    TKrSettlementAccess access;
    access.Settlements = {upView, upEdit};
    access.Journal = {upView};
    EXPECT_TRUE(access.CanEdit());
    EXPECT_FALSE(access.CanCompensate());
}

// ---- The repository over a database ----

class KrSettlementTest : public KrDatabaseTest {
protected:
    // The module is registered before any schema is created, and a derived fixture has to set
    // WithTables before it calls this method. After that the order follows the ids: the year needs
    // the company, and the accounts need the year.
    void SetUp() override
    {
        RegisterKrSettlementModule();
        if (WithTables)
            Settlements.CreateSchema();
        else
            Journal.CreateSchema();
        Company = AddBooksCompany();
        Year = AddYear(Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Journal.EnsureDefaultJournals(Company, QStringLiteral("anna"));
        for (const char* n : {"130", "700", "750", "751"})
            AddAccount(Year.Id, QString::fromLatin1(n));
        // Under the default settings 750-02 takes exchange gains and 751-02 exchange losses. They
        // have to exist in the year's chart, since an approval that must book a difference fails
        // without its account.
        for (const char* n : {"750-02", "751-02"})
            Account(n, false);
        for (const char* n : {"201", "201-01", "201-02", "202"})
            Account(n, true);
        // The EUR account of the fixture. Account 700 may carry EUR amounts on its postings as
        // well, but that does not make it a currency account.
        Account("201-03", true, "EUR");
    }
    // Registrations outlast a single test, so both modules are withdrawn here, the settlements
    // before the journal they are built on.
    void TearDown() override
    {
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    }

    // The account is returned after it has been saved, so a caller can change it and save it
    // again, as the contractor test does with 260.
    TKrAccount Account(const char* ANumber, bool ASettlement, const char* ACurrency = "")
    {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Settlement = ASettlement;
        a.CurrencyCode = QString::fromLatin1(ACurrency);
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    // Builds the document without saving it, so that a test can change it further or expect the
    // save to be refused. It is tied to the fixture's year and the PK journal; documents of the
    // next year are therefore put together by hand in the tests below.
    TKrDocument Doc(TDateTime ADate, std::initializer_list<TKrSLine> ALines, const char* ANumber = "",
                    TDateTime ADueDate = 0, qint32 AContractor = 0)
    {
        TKrDocument d;
        InitKrDocument(d, Company, Year.Id);
        d.PostingDate = ADate;
        d.JournalCode = QStringLiteral("PK");
        d.DocumentNumber = QString::fromLatin1(ANumber);
        d.DueDate = ADueDate;
        d.ContractorId = AContractor;
        for (const TKrSLine& l : ALines) {
            TKrEntry e;
            e.Side = l.Side;
            e.AccountNumber = QString::fromLatin1(l.Account);
            e.Amount = Cur(l.Amount);
            e.SettlementId = l.SettlementId;
            // Domestic lines leave currency, currency amount and rate as a new entry has them;
            // only lines with a currency amount become EUR postings.
            if (l.CurrencyAmount) {
                e.CurrencyCode = QStringLiteral("EUR");
                e.CurrencyAmount = Cur(l.CurrencyAmount);
                e.Rate = l.Rate;
            }
            d.Entries.append(e);
        }
        return d;
    }
    // Saved and approved; the id of the document.
    qint32 Post(TDateTime ADate, std::initializer_list<TKrSLine> ALines, const char* ANumber = "", TDateTime ADueDate = 0,
                qint32 AContractor = 0)
    {
        TKrDocument d = Doc(ADate, ALines, ANumber, ADueDate, AContractor);
        // Save puts the new id into d, and Approve on the next line depends on it.
        Journal.Save(d, QStringLiteral("anna"));
        Journal.Approve(d.Id, QStringLiteral("szef"));
        return d.Id;
    }
    // The document goes no further than Save. A refused one leaves the item's remainder as it was,
    // so several bad documents can be tried against the same item in a row.
    QString SaveError(TDateTime ADate, std::initializer_list<TKrSLine> ALines)
    {
        TKrDocument d = Doc(ADate, ALines);
        return MessageOf([&] { Journal.Save(d, QStringLiteral("anna")); });
    }
    // The item opened by the document's first posting.
    TKrSettlement OpenedBy(qint32 ADocumentId)
    {
        TKrSettlement s;
        // The document is read back for the id of its first entry, so callers must list the
        // posting on the settlement account first. GoogleTest allows ASSERT macros only in
        // functions that return void, hence EXPECT here; after a failure the caller goes on with a
        // blank item.
        EXPECT_TRUE(Settlements.FindByEntry(Journal.GetDocument(ADocumentId).Entries.at(0).Id, s));
        return s;
    }
    TKrDocument FxDocument(qint32 ASettlementId)
    {
        // A difference document is found by its source, which is the kind kskFxDifference plus the
        // id of the item. Exactly one is expected, and value(0) gives an empty document rather
        // than reading past the end when there is none.
        const TKrDocuments docs = Journal.FindDocumentsBySource(Company, kskFxDifference, ASettlementId);
        EXPECT_EQ(docs.size(), 1);
        return docs.value(0);
    }

    // Read by SetUp. The fixture without tables switches it off before it runs the common set-up.
    bool WithTables = true;
    TKrJournalRepository Journal{&Repo};
    // Members are constructed in the order of their declaration, so Journal already exists when
    // its address is passed on here. Swapping the two lines would break that.
    TKrSettlementRepository Settlements{&Journal};
    qint32 Company = 0;
    TKrYear Year;
};

// Follows one item through its life. Its remainder goes from 1230 to 730 after a payment of 500,
// to 830 after a further charge of 100, to 1330 when the payment is reversed, and to 100 when the
// sale is reversed.
TEST_F(KrSettlementTest, ApprovedPostingsOpenAndSettleItemsAndTheCheckRefusesOverSettlement)
{
    const TDateTime due = EncodeDate(2025, 4, 15);
    const qint32 sale = Post(EncodeDate(2025, 3, 3), {{ksDebit, "201-01", "1230"}, {ksCredit, "700", "1230"}}, "FV/1", due, 7);
    TKrSettlements items = Settlements.GetSettlements(Company, InitKrSettlementFilter(Year.Id));
    ASSERT_EQ(items.size(), 1); // the credit on 700, no settlement account, opens nothing
    const TKrSettlement item = items.at(0);
    EXPECT_EQ(item.DocumentNumber, QStringLiteral("FV/1"));
    EXPECT_EQ(item.AccountNumber, QStringLiteral("201-01"));
    EXPECT_EQ(item.Amount, Cur("1230"));
    EXPECT_EQ(item.DueDate, due);
    EXPECT_EQ(item.ContractorId, 7);
    EXPECT_TRUE(item.IsReceivable());
    EXPECT_EQ(item.DocumentId, sale);

    // The credit names the item, so it clears that item instead of opening a payable of its own.
    // The debit on 130 touches no settlement account.
    const qint32 bank = Post(EncodeDate(2025, 3, 20), {{ksCredit, "201-01", "500", item.Id}, {ksDebit, "130", "500"}});
    EXPECT_EQ(Settlements.GetSettlement(item.Id).Remaining(), Cur("730"));
    const TKrClearings clearings = Settlements.GetClearings(item.Id);
    ASSERT_EQ(clearings.size(), 1);
    EXPECT_EQ(clearings.at(0).Amount, Cur("500"));
    EXPECT_EQ(clearings.at(0).DocumentId, bank);
    EXPECT_EQ(clearings.at(0).ClearingDate, EncodeDate(2025, 3, 20));
    // A clearing made by a posting has no partner row; that is how it differs from one made by
    // pairing, and it decides later whether it can be removed by hand.
    EXPECT_FALSE(clearings.at(0).IsPairing());

    const QString over = QStringLiteral("Kwota rozliczenia rozrachunku FV/1 (800,00) przekracza saldo do rozliczenia (730,00).");
    EXPECT_EQ(SaveError(EncodeDate(2025, 3, 21), {{ksCredit, "201-01", "800", item.Id}, {ksDebit, "130", "800"}}), over);
    // Either posting of 400 would fit into the remaining 730, but together they make 800. The
    // postings of one document that name the same item have to be added up before they are
    // compared with the remainder.
    EXPECT_EQ(SaveError(EncodeDate(2025, 3, 21), {{ksCredit, "201-01", "400", item.Id}, {ksCredit, "201-01", "400", item.Id},
                                                  {ksDebit, "130", "800"}}),
              over);
    // An item can be settled only on the account it was opened on, even though 201-01 and 201-02
    // share the parent 201. The message counts postings from 1.
    EXPECT_EQ(SaveError(EncodeDate(2025, 3, 21), {{ksCredit, "201-02", "100", item.Id}, {ksDebit, "130", "100"}}),
              QStringLiteral("Zapis 1: rozrachunek FV/1 jest na koncie 201-01 - zapis na koncie 201-02 nie może go rozliczyć."));
    EXPECT_EQ(SaveError(EncodeDate(2025, 3, 21), {{ksCredit, "201-01", "10", 999}, {ksDebit, "130", "10"}}),
              QStringLiteral("Zapis 1: nie znaleziono rozrachunku (id 999)."));

    // Settling exactly the remainder passes; a posting on the item's own side increases it.
    Post(EncodeDate(2025, 3, 22), {{ksDebit, "201-01", "100", item.Id}, {ksCredit, "700", "100"}});
    EXPECT_EQ(Settlements.GetSettlement(item.Id).Remaining(), Cur("830"));

    // A red storno of the bank document gives the payment back; a storno of the sale settles what is left.
    TKrDocument storno = Journal.Storno(bank, krkRed, QStringLiteral("szef"), EncodeDate(2025, 3, 25));
    // The storno is a document like any other, so it is approved before the remainder is read.
    Journal.Approve(storno.Id, QStringLiteral("szef"));
    // The red storno repeats the payment's credit as −500, which takes the clearing back: 830 +
    // 500 = 1330.
    EXPECT_EQ(Settlements.GetSettlement(item.Id).Remaining(), Cur("1330"));
    storno = Journal.Storno(sale, krkRed, QStringLiteral("szef"), EncodeDate(2025, 3, 26));
    Journal.Approve(storno.Id, QStringLiteral("szef"));
    // The reversed sale takes 1230 off 1330. The 100 charged by the separate posting of 22 March
    // is untouched and stays open.
    EXPECT_EQ(Settlements.GetSettlement(item.Id).Remaining(), Cur("100"));
    // Neither the payment, nor the charge, nor the two stornos opened an item of their own: there
    // is still the single row of the sale.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rozrachunek")), 1);
}

// The contractor of an item is taken from the document, and from the object of the analytic
// account when the document names none. VAT accounts and accounts kept by tax office get
// contractor 0 whoever the document names, so that tax debts do not enter a customer's balance.
TEST_F(KrSettlementTest, AnItemBelongsToTheDocumentsContractorButPublicLawItemsToNobody)
{
    TKrAccount customers;
    ASSERT_TRUE(Repo.FindAccountByNumber(Year.Id, QStringLiteral("201"), customers));
    // The dictionary is set on the parent 201, and it decides what the ObjectId of an account
    // below it refers to.
    customers.Dictionary = kdkContractor;
    Repo.SaveAccount(customers, QStringLiteral("test"));
    TKrAccount offices = Account("260", true);
    offices.Dictionary = kdkTaxOffice;
    Repo.SaveAccount(offices, QStringLiteral("test"));
    for (const char* n : {"221", "222", "224", "224-01", "240", "260-01", "201-00005"})
        Account(n, true);
    // The two object ids belong to different dictionaries: 5 under 201 is a contractor, while 3
    // under 260 is a tax office. Taking the 3 for a contractor would hang the item on an unrelated
    // customer.
    for (const auto& [number, object] : {std::pair{"201-00005", 5}, std::pair{"260-01", 3}}) {
        TKrAccount a;
        ASSERT_TRUE(Repo.FindAccountByNumber(Year.Id, QString::fromLatin1(number), a));
        a.ObjectId = object;
        Repo.SaveAccount(a, QStringLiteral("test"));
    }
    AddAccount(Year.Id, QStringLiteral("401"));

    const struct {
        const char* Title;
        qint32 Contractor;
        std::initializer_list<TKrSLine> Lines;
        const char* Items; // account:contractor of each item opened, in posting order
    } cases[] = {
        {"a sale: the buyer's receivable, the output VAT the office's", 7,
         {{ksDebit, "201-01", "123"}, {ksCredit, "700", "100"}, {ksCredit, "222", "23"}}, "201-01:7 222:0"},
        {"a purchase: the supplier's payable, the input VAT the office's", 8,
         {{ksDebit, "401", "100"}, {ksDebit, "221", "23"}, {ksCredit, "202", "123"}}, "221:0 202:8"},
        {"other settlements take the document's contractor", 9, {{ksDebit, "240", "50"}, {ksCredit, "130", "50"}}, "240:9"},
        {"the contractor of an analytic account when the document has none", 0,
         {{ksDebit, "130", "60"}, {ksCredit, "201-00005", "60"}}, "201-00005:5"},
        {"an analytic of the VAT to pay and a tax office's account, whoever the document names", 7,
         {{ksCredit, "224-01", "23"}, {ksCredit, "260-01", "10"}, {ksDebit, "130", "33"}}, "224-01:0 260-01:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // All cases use the number FV/1. They do not mix, because the items are looked up below by
        // the entry ids of the case's own document.
        TKrDocument d = Doc(EncodeDate(2025, 3, 3), c.Lines, "FV/1", 0, c.Contractor);
        Journal.Save(d, QStringLiteral("anna"));
        Journal.Approve(d.Id, QStringLiteral("szef"));
        QStringList items;
        for (const TKrEntry& e : Journal.GetDocument(d.Id).Entries) {
            TKrSettlement s;
            // Postings that opened nothing, such as those on 700, 401 and 130, are passed over, so
            // the joined text lists the opened items alone.
            if (Settlements.FindByEntry(e.Id, s))
                items << s.AccountNumber + u':' + QString::number(s.ContractorId);
        }
        EXPECT_EQ(items.join(u' '), QString::fromLatin1(c.Items));
    }
}

// A receivable of 1000 EUR is booked at 4300 and paid at 4250. The payment clears the whole
// currency amount but leaves 50 of book value, and that closes only when the exchange-difference
// document is approved as well.
TEST_F(KrSettlementTest, ForeignCurrencyPaymentMakesAnFxDocumentWhoseApprovalClosesTheItem)
{
    const qint32 sale = Post(EncodeDate(2025, 5, 5), {{ksDebit, "201-03", "4300", 0, "1000", 4.3}, {ksCredit, "700", "4300", 0, "1000", 4.3}}, "FV/EUR");
    const TKrSettlement item = OpenedBy(sale);
    EXPECT_EQ(item.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(item.CurrencyAmount, Cur("1000"));
    EXPECT_DOUBLE_EQ(item.Rate, 4.3);

    // Without the loss account the whole approval is undone.
    TKrSettlementSettings settings = Settlements.GetSettings(Company);
    // Id 0 shows that these settings come from the defaults and have not been stored for the
    // company yet.
    EXPECT_EQ(settings.Id, 0);
    // 751-09 is not in the chart, yet the settings can be saved. The account is looked up when a
    // difference has to be booked, in the chart of the year concerned.
    settings.FxLossAccount = QStringLiteral("751-09");
    Settlements.SaveSettings(settings, QStringLiteral("anna"));
    TKrDocument pay = Doc(EncodeDate(2025, 6, 2), {{ksCredit, "201-03", "4250", item.Id, "1000", 4.25}, {ksDebit, "130", "4250", 0, "1000", 4.25}});
    Journal.Save(pay, QStringLiteral("anna"));
    EXPECT_TRUE(MessageOf([&] { Journal.Approve(pay.Id, QStringLiteral("szef")); })
                    .contains(QStringLiteral("Brak konta 751-09 różnic kursowych (ujemnych) w planie kont roku")));
    // The failure comes while the difference is being booked, inside the approval. Neither the
    // approval nor the clearing may survive it: a payment left approved would have settled the
    // item with no document for the missing 50.
    EXPECT_FALSE(Journal.GetDocument(pay.Id).IsApproved());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rozliczenie")), 0);

    settings.FxLossAccount = QStringLiteral("751-02");
    Settlements.SaveSettings(settings, QStringLiteral("anna"));
    // The same document is approved again after the settings are corrected, which works only
    // because the failed attempt left it in the buffer.
    Journal.Approve(pay.Id, QStringLiteral("szef"));
    TKrSettlement after = Settlements.GetSettlement(item.Id);
    EXPECT_EQ(after.RemainingCurrency(), Currency());
    // 4300 − 4250 = 50 stays on the item although no euro is owed any more.
    EXPECT_EQ(after.Remaining(), Cur("50"));
    const TKrDocument fx = FxDocument(item.Id);
    EXPECT_FALSE(fx.IsApproved());
    ASSERT_EQ(fx.Entries.size(), 2);
    // The item is a debit, so the rest of its value is removed by a credit of 50 that names it,
    // and the loss goes to the debit of 751-02.
    EXPECT_EQ(fx.Entries.at(0).Side, ksCredit);
    EXPECT_EQ(fx.Entries.at(0).AccountNumber, QStringLiteral("201-03"));
    EXPECT_EQ(fx.Entries.at(0).Amount, Cur("50"));
    EXPECT_EQ(fx.Entries.at(0).SettlementId, item.Id);
    // The posting keeps the currency of the item but moves book value alone, since all 1000 EUR
    // have been cleared by the payment.
    EXPECT_EQ(fx.Entries.at(0).CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(fx.Entries.at(1).Side, ksDebit);
    EXPECT_EQ(fx.Entries.at(1).AccountNumber, QStringLiteral("751-02"));
    EXPECT_TRUE(fx.Description.startsWith(QStringLiteral("Różnica kursowa zrealizowana (ujemna) - rozrachunek 201-03 FV/EUR, dokument ")));
    // The clearing of the payment remembers the difference document it caused, so the two can be
    // traced to each other.
    EXPECT_EQ(Settlements.GetClearings(item.Id).at(0).FxDocumentId, fx.Id);

    Journal.Approve(fx.Id, QStringLiteral("szef"));
    after = Settlements.GetSettlement(item.Id);
    EXPECT_EQ(after.Remaining(), Currency());
    EXPECT_FALSE(after.IsOpen());
    EXPECT_EQ(Journal.FindDocumentsBySource(Company, kskFxDifference, item.Id).size(), 1); // no difference of the difference
}

// Pairing sets two items on one account against each other without a posting. The amount is
// limited by both remainders, and for currency items the book value of the first item decides, so
// the difference falls on the second.
TEST_F(KrSettlementTest, PairingChecksRemaindersAndBooksTheFxDifferenceOnTheSecondItem)
{
    const TKrSettlement receivable = OpenedBy(Post(EncodeDate(2025, 2, 3), {{ksDebit, "201-01", "1000"}, {ksCredit, "700", "1000"}}, "FV/2"));
    const TKrSettlement payable = OpenedBy(Post(EncodeDate(2025, 2, 4), {{ksCredit, "201-01", "600"}, {ksDebit, "130", "600"}}, "FZ/2"));
    // 700 would fit the receivable of 1000 but not the payable of 600, so the message quotes the
    // smaller remainder.
    EXPECT_EQ(MessageOf([&] { Settlements.Pair(receivable.Id, payable.Id, Cur("700"), 0, QStringLiteral("anna")); }),
              QStringLiteral("Kwota rozliczenia przekracza saldo do rozliczenia (600,00)."));
    EXPECT_EQ(MessageOf([&] { Settlements.Pair(receivable.Id, receivable.Id, Cur("1"), 0, QStringLiteral("anna")); }),
              QStringLiteral("Wskaż dwa różne rozrachunki."));
    // Domestic items have no rate difference, and the result 0 says that no document was made.
    EXPECT_EQ(Settlements.Pair(receivable.Id, payable.Id, Cur("600"), EncodeDate(2025, 2, 10), QStringLiteral("anna")), 0);
    TKrClearings a = Settlements.GetClearings(receivable.Id);
    TKrClearings b = Settlements.GetClearings(payable.Id);
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    // A pairing is stored as two clearings, one for each item, and each holds the id of the other.
    // Anything that changes or removes one row has to treat its partner as well.
    EXPECT_EQ(a.at(0).PairId, b.at(0).Id);
    EXPECT_EQ(b.at(0).PairId, a.at(0).Id);
    EXPECT_TRUE(a.at(0).IsPairing());
    EXPECT_EQ(Settlements.GetSettlement(payable.Id).Remaining(), Currency());
    // Nothing is left to pair, so a second pairing fails even for a grosz.
    EXPECT_EQ(MessageOf([&] { Settlements.Pair(receivable.Id, payable.Id, Cur("0.01"), 0, QStringLiteral("anna")); }),
              QStringLiteral("Kwota rozliczenia przekracza saldo do rozliczenia (0,00)."));
    // Naming either half is enough: both rows disappear, and both items are open again as before.
    Settlements.DeletePair(b.at(0).Id, QStringLiteral("anna"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rozliczenie")), 0);

    const TKrSettlement eurR = OpenedBy(
        Post(EncodeDate(2025, 2, 5), {{ksDebit, "201-03", "4200", 0, "1000", 4.2}, {ksCredit, "700", "4200", 0, "1000", 4.2}}, "FV/3"));
    const TKrSettlement eurP = OpenedBy(
        Post(EncodeDate(2025, 2, 6), {{ksCredit, "201-03", "4000", 0, "1000", 4.0}, {ksDebit, "130", "4000", 0, "1000", 4.0}}, "FZ/3"));
    EXPECT_EQ(MessageOf([&] { Settlements.Pair(eurR.Id, payable.Id, Cur("1"), 0, QStringLiteral("anna")); }),
              QStringLiteral("Parować można rozrachunki na tym samym koncie - rozrachunki na różnych kontach rozlicza kompensata."));
    // For EUR items the amount is in euro, not in book currency, and a non-zero result is the id
    // of the difference document.
    const qint32 fxId = Settlements.Pair(eurR.Id, eurP.Id, Cur("1000"), EncodeDate(2025, 2, 10), QStringLiteral("anna"));
    ASSERT_NE(fxId, 0);
    a = Settlements.GetClearings(eurR.Id);
    b = Settlements.GetClearings(eurP.Id);
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    for (const TKrClearing& c : {a.at(0), b.at(0)}) {
        // Both rows carry 4200, the book value of the first item. The payable was worth 4000 and
        // is therefore cleared by 200 too much, leaving −200 until the difference is booked.
        EXPECT_EQ(c.Amount, Cur("4200"));
        EXPECT_EQ(c.CurrencyAmount, Cur("1000"));
    }
    EXPECT_EQ(b.at(0).FxDocumentId, fxId);
    const TKrDocument fx = Journal.GetDocument(fxId);
    ASSERT_EQ(fx.Entries.size(), 2);
    // A credit of 200 on the payable's own side lifts its −200 back to 0. The debt of 1000 EUR
    // cost 200 more than it was booked at, so the other side is the loss account.
    EXPECT_EQ(fx.Entries.at(0).Side, ksCredit);
    EXPECT_EQ(fx.Entries.at(0).SettlementId, eurP.Id);
    EXPECT_EQ(fx.Entries.at(0).Amount, Cur("200"));
    EXPECT_EQ(fx.Entries.at(1).Side, ksDebit);
    EXPECT_EQ(fx.Entries.at(1).AccountNumber, QStringLiteral("751-02"));
    Journal.Approve(fxId, QStringLiteral("szef"));
    EXPECT_EQ(Settlements.GetSettlement(eurR.Id).Remaining(), Currency());
    EXPECT_EQ(Settlements.GetSettlement(eurP.Id).Remaining(), Currency());
    // Once the difference document is approved the pairing is locked, since removing it would
    // leave a booked difference with nothing behind it. A storno has to come first.
    EXPECT_EQ(MessageOf([&] { Settlements.DeletePair(a.at(0).Id, QStringLiteral("anna")); }),
              QStringLiteral("Różnica kursowa parowania jest zatwierdzona (dokument %1) - najpierw ją wystornuj.")
                  .arg(Journal.DocumentNumber(fxId)));
    // A clearing made by a posting stays.
    const TKrClearing byPosting = Settlements.GetClearings(eurP.Id).at(1);
    // The second clearing of the payable was made by the approved difference posting. Clearings of
    // that sort go back through a storno of their document, not through DeletePair.
    EXPECT_EQ(MessageOf([&] { Settlements.DeletePair(byPosting.Id, QStringLiteral("anna")); }),
              QStringLiteral("Rozliczenie zapisem zatwierdzonego dokumentu jest trwałe - cofnij je stornem dokumentu."));
}

// The items are handed to Pair with the payable first, the reverse of the test above, to show that
// their order and not their side decides which book value counts: 4200 − 4000 = 200 is left on the
// receivable.
TEST_F(KrSettlementTest, RemovingAPairingDeletesItsBufferFxDocument)
{
    const TKrSettlement r = OpenedBy(Post(EncodeDate(2025, 2, 5), {{ksDebit, "201-03", "4200", 0, "100", 42}, {ksCredit, "700", "4200", 0, "100", 42}}));
    const TKrSettlement p = OpenedBy(Post(EncodeDate(2025, 2, 6), {{ksCredit, "201-03", "4000", 0, "100", 40}, {ksDebit, "130", "4000", 0, "100", 40}}));
    const qint32 fxId = Settlements.Pair(p.Id, r.Id, Cur("100"), EncodeDate(2025, 2, 10), QStringLiteral("anna"));
    TKrDocument fx;
    ASSERT_TRUE(Journal.FindDocument(fxId, fx));
    // The receivable came second: both are settled at the payable's 4,000.00 and the receivable's FX posting is a credit.
    EXPECT_EQ(fx.Entries.at(0).Side, ksCredit);
    EXPECT_EQ(fx.Entries.at(0).SettlementId, r.Id);
    EXPECT_EQ(fx.Entries.at(1).AccountNumber, QStringLiteral("751-02"));
    // The difference document is still in the buffer, so it goes together with the pairing. If it
    // stayed, it could be approved later for a pairing that no longer exists.
    Settlements.DeletePair(Settlements.GetClearings(r.Id).at(0).Id, QStringLiteral("anna"));
    EXPECT_FALSE(Journal.FindDocument(fxId, fx));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rozliczenie")), 0);
}

// The FX-difference document belongs to the action that makes it: an approver without the right to add
// documents approves the payment, and a user who may only settle pairs and unpairs two EUR items.
TEST_F(KrSettlementTest, FxDocumentsAreSavedUnderTheRightOfTheApprovalOrPairing)
{
    const TKrSettlement sale =
        OpenedBy(Post(EncodeDate(2025, 5, 5), {{ksDebit, "201-03", "4300", 0, "1000", 4.3}, {ksCredit, "700", "4300", 0, "1000", 4.3}}, "FV/EUR"));
    TKrDocument pay = Doc(EncodeDate(2025, 6, 2), {{ksCredit, "201-03", "4250", sale.Id, "1000", 4.25}, {ksDebit, "130", "4250", 0, "1000", 4.25}});
    // The payment is saved now, while the session still has wide rights, and is left unapproved.
    // Everything else that needs those rights is also prepared before the restricted users are
    // installed below.
    Journal.Save(pay, QStringLiteral("anna"));
    const TKrSettlement r =
        OpenedBy(Post(EncodeDate(2025, 2, 5), {{ksDebit, "201-03", "4200", 0, "1000", 4.2}, {ksCredit, "700", "4200", 0, "1000", 4.2}}, "FV/3"));
    const TKrSettlement p =
        OpenedBy(Post(EncodeDate(2025, 2, 6), {{ksCredit, "201-03", "4000", 0, "1000", 4.0}, {ksDebit, "130", "4000", 0, "1000", 4.0}}, "FZ/3"));

    TFixedSessionUser::InstallGranted(QStringLiteral("szef"), {QStringLiteral("KR_APPROVE:podglad"), QStringLiteral("KR_APPROVE:edycja"),
                                                               QStringLiteral("KR_JOURNAL:podglad")});
    EXPECT_EQ(Journal.Approve(pay.Id, QStringLiteral("szef")), 1);
    const TKrDocument fx = FxDocument(sale.Id);
    EXPECT_EQ(fx.Entries.value(0).Amount, Cur("50"));
    // The document bears the name of the approver, although his rights do not include adding
    // documents.
    EXPECT_EQ(fx.CreatedBy, QStringLiteral("szef"));
    // Saving a document of his own is still refused.
    TKrDocument own = Doc(EncodeDate(2025, 6, 3), {{ksDebit, "130", "1"}, {ksCredit, "700", "1"}});
    EXPECT_EQ(MessageOf([&] { Journal.Save(own, QStringLiteral("szef")); }), NoPermissionMessage(upAdd));

    // This user has no journal right at all, only viewing and editing of settlements, and yet
    // pairing creates a document and unpairing deletes it.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("SETTLEMENTS:podglad"), QStringLiteral("SETTLEMENTS:edycja")});
    const qint32 fxId = Settlements.Pair(r.Id, p.Id, Cur("1000"), EncodeDate(2025, 2, 10), QStringLiteral("ewa"));
    ASSERT_NE(fxId, 0);
    EXPECT_EQ(Journal.GetDocument(fxId).Entries.value(0).Amount, Cur("200"));
    Settlements.DeletePair(Settlements.GetClearings(p.Id).at(0).Id, QStringLiteral("ewa"));
    TKrDocument gone;
    EXPECT_FALSE(Journal.FindDocument(fxId, gone));
    // The exemption covers the document that belongs to the pairing being removed. Deleting a
    // difference document directly still asks for the right to delete.
    EXPECT_EQ(MessageOf([&] { Journal.Delete(fx.Id, 0); }), NoPermissionMessage(upDelete));
}

// Compensation sets items on different accounts against each other by a real document. Each item
// is settled at its own book value, and the difference goes into the same document as a third
// posting.
TEST_F(KrSettlementTest, CompensationDocumentSettlesBothItemsAtTheirBookValues)
{
    const TKrSettlement r = OpenedBy(Post(EncodeDate(2025, 2, 5), {{ksDebit, "201-03", "2150", 0, "500", 4.3}, {ksCredit, "700", "2150", 0, "500", 4.3}}, "FV/9"));
    Account("202-01", true, "EUR");
    const TKrSettlement p = OpenedBy(Post(EncodeDate(2025, 2, 6), {{ksCredit, "202-01", "2050", 0, "500", 4.1}, {ksDebit, "130", "2050", 0, "500", 4.1}}, "FZ/9"));
    // Both items hold 500 EUR, so 501 is refused. The limit is checked, and quoted, in the
    // currency of the items.
    EXPECT_EQ(MessageOf([&] { Settlements.Compensate(r.Id, p.Id, Cur("501"), 0, QStringLiteral("anna")); }),
              QStringLiteral("Kwota kompensaty przekracza saldo do rozliczenia (500,00 EUR)."));
    // The payable is passed first, against the order of the refused call above. The description
    // and the postings still come out by side, so the caller need not know which item is the
    // receivable.
    const TKrDocument d = Settlements.Compensate(p.Id, r.Id, Cur("500"), EncodeDate(2025, 2, 20), QStringLiteral("anna"));
    EXPECT_EQ(d.DocumentKind, QStringLiteral("KOMP"));
    EXPECT_EQ(d.Description, QStringLiteral("Kompensata: należność FV/9 z zobowiązaniem FZ/9"));
    // The document balances with the loss included: debit 2050 + 100 = credit 2150. A receivable
    // of 2150 was given up for a debt of 2050.
    ASSERT_EQ(d.Entries.size(), 3);
    EXPECT_EQ(d.Entries.at(0).Side, ksDebit);
    EXPECT_EQ(d.Entries.at(0).AccountNumber, QStringLiteral("202-01"));
    EXPECT_EQ(d.Entries.at(0).Amount, Cur("2050"));
    EXPECT_EQ(d.Entries.at(1).Side, ksCredit);
    EXPECT_EQ(d.Entries.at(1).Amount, Cur("2150"));
    EXPECT_EQ(d.Entries.at(2).Side, ksDebit);
    EXPECT_EQ(d.Entries.at(2).AccountNumber, QStringLiteral("751-02"));
    EXPECT_EQ(d.Entries.at(2).Amount, Cur("100"));
    Journal.Approve(d.Id, QStringLiteral("szef"));
    EXPECT_FALSE(Settlements.GetSettlement(r.Id).IsOpen());
    EXPECT_FALSE(Settlements.GetSettlement(p.Id).IsOpen());
    // The difference is already inside the compensation, so its approval must not create a
    // separate document for it, or the 100 would be booked twice.
    EXPECT_TRUE(Journal.FindDocumentsBySource(Company, kskFxDifference, r.Id).isEmpty());
}

// Ageing is worked out as of a given day: postings after that day are left out and lateness is
// counted up to it. A is 1000 due on 31 March with payments of 100 and 400, B is a payable of 300
// due on 2 April, and C and D have no due date.
TEST_F(KrSettlementTest, AgingAndContractorBalanceAsOfADate)
{
    const TDateTime march31 = EncodeDate(2025, 3, 31);
    const TDateTime april1 = EncodeDate(2025, 4, 1);
    const TKrSettlement a = OpenedBy(Post(EncodeDate(2025, 3, 1), {{ksDebit, "201-01", "1000"}, {ksCredit, "700", "1000"}}, "A", march31, 7));
    OpenedBy(Post(EncodeDate(2025, 3, 1), {{ksCredit, "201-01", "300"}, {ksDebit, "130", "300"}}, "B", EncodeDate(2025, 4, 2), 7));
    Post(march31, {{ksCredit, "201-01", "100", a.Id}, {ksDebit, "130", "100"}});
    Post(april1, {{ksCredit, "201-01", "400", a.Id}, {ksDebit, "130", "400"}});
    Post(EncodeDate(2025, 4, 2), {{ksDebit, "201-01", "50"}, {ksCredit, "700", "50"}}, "C", 0, 7);
    Post(EncodeDate(2025, 3, 1), {{ksDebit, "202", "70"}, {ksCredit, "700", "70"}}, "D", 0, 8);

    const TKrAccount parent = [&] {
        TKrAccount x;
        Repo.FindAccountByNumber(Year.Id, QStringLiteral("201"), x);
        return x;
    }();
    // The parent account 201 brings in the items of the accounts below it, while D on 202 stays
    // out. A falls due on this very day, so it still counts as not due.
    TKrAgingRows rows = Settlements.GetAging(Company, Year.Id, march31, parent.Id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).Side, ksDebit);
    EXPECT_EQ(rows.at(0).Count, 1);
    EXPECT_EQ(rows.at(0).Amounts[size_t(kabNotDue)], Cur("900")); // the payment of 31 March counts, that of 1 April not
    EXPECT_EQ(rows.at(1).Side, ksCredit);
    EXPECT_EQ(rows.at(1).Amounts[size_t(kabNotDue)], Cur("300"));

    rows = Settlements.GetAging(Company, Year.Id, EncodeDate(2025, 4, 2), parent.Id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).Count, 2);
    // On 2 April both payments count, so A is down to 1000 − 500 = 500 and two days late. C,
    // posted on that day without a due date, adds 50 in its own bucket, which makes the total 550.
    EXPECT_EQ(rows.at(0).Amounts[size_t(kab1To30)], Cur("500"));
    EXPECT_EQ(rows.at(0).Amounts[size_t(kabNoDueDate)], Cur("50"));
    EXPECT_EQ(rows.at(0).Total(), Cur("550"));
    // Zero for the year and for the account means no restriction, and D on 202 adds the third row.
    EXPECT_EQ(Settlements.GetAging(Company, 0, EncodeDate(2025, 4, 2), 0).size(), 3); // 202 too

    // On 1 April A has 500 left and is one day late, B's 300 is due a day later, and C is not
    // posted yet. That leaves two open items and a balance of 500 − 300 = 200.
    TKrContractorBalance b = Settlements.GetContractorBalance(Company, 7, april1, Year.Id);
    EXPECT_EQ(b.Receivables, Cur("500"));
    EXPECT_EQ(b.OverdueReceivables, Cur("500"));
    EXPECT_EQ(b.Liabilities, Cur("300"));
    EXPECT_EQ(b.OverdueLiabilities, Currency());
    EXPECT_EQ(b.OpenCount, 2);
    EXPECT_EQ(b.Balance(), Cur("200"));

    TKrSettlementFilter f = InitKrSettlementFilter(Year.Id);
    f.AsOfDate = march31;
    f.Kind = kkfReceivables;
    EXPECT_EQ(Settlements.GetSettlements(Company, f).size(), 2); // A and D; C was posted on 2 April
}

TEST_F(KrSettlementTest, SettingsAndDueDateChangesAreGuardedByTheirVersions)
{
    TKrSettlementSettings s = Settlements.GetSettings(Company);
    EXPECT_EQ(s.FxGainAccount, QStringLiteral("750-02"));
    // The spaces are removed on saving, and the caller's object is brought up to date with both
    // the stored account number and the new version.
    s.FxGainAccount = QStringLiteral("750 - 02");
    Settlements.SaveSettings(s, QStringLiteral("anna"));
    EXPECT_EQ(s.FxGainAccount, QStringLiteral("750-02"));
    EXPECT_EQ(s.Version, 1);
    // The second copy is read at version 1 and saved as version 2. The first copy still holds 1,
    // so saving it again is refused instead of silently overwriting the other user's change.
    TKrSettlementSettings other = Settlements.GetSettings(Company);
    Settlements.SaveSettings(other, QStringLiteral("ewa"));
    EXPECT_EQ(other.Version, 2);
    EXPECT_EQ(MessageOf([&] { Settlements.SaveSettings(s, QStringLiteral("anna")); }),
              QStringLiteral("Ustawienia rozrachunków zmienił w międzyczasie inny użytkownik. Odśwież dane."));

    TKrDocument sale = Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201-01", "10"}, {ksCredit, "700", "10"}}, "FV/5");
    // The document date is set a day before the posting date to show which of them limits the due
    // date: 1 March is refused, while 2 March passes although it lies before the posting on 3
    // March.
    sale.DocumentDate = EncodeDate(2025, 3, 2);
    Journal.Save(sale, QStringLiteral("anna"));
    Journal.Approve(sale.Id, QStringLiteral("szef"));
    const TKrSettlement item = OpenedBy(sale.Id);
    EXPECT_EQ(MessageOf([&] { Settlements.SetDueDate(item.Id, EncodeDate(2025, 3, 1), {}, item.Version, QStringLiteral("anna")); }),
              QStringLiteral("Termin nie może być wcześniejszy niż data dokumentu."));
    EXPECT_EQ(MessageOf([&] { Settlements.SetDueDate(item.Id, 0, QString(501, u'x'), item.Version, QStringLiteral("anna")); }),
              QStringLiteral("Opis rozrachunku może mieć najwyżej 500 znaków."));
    // 500 letters and three blanks make 503 characters and are accepted, so trailing blanks are
    // dropped before the length is checked. The refused calls above did not change the version,
    // which is why item.Version is still valid here.
    Settlements.SetDueDate(item.Id, EncodeDate(2025, 3, 2), QString(500, u'x') + QStringLiteral("   "), item.Version, QStringLiteral("anna"));
    EXPECT_EQ(Settlements.GetSettlement(item.Id).DueDate, EncodeDate(2025, 3, 2));
    // The local item still has the version from before the successful change, so this call stands
    // for a second user working on stale data.
    EXPECT_EQ(MessageOf([&] { Settlements.SetDueDate(item.Id, 0, {}, item.Version, QStringLiteral("anna")); }),
              QStringLiteral("Rozrachunek FV/5 zmienił w międzyczasie inny użytkownik. Odśwież dane."));
}

class KrSettlementWithoutTablesTest : public KrSettlementTest {
protected:
    void SetUp() override
    {
        // This has to be set before the common set-up runs, because that is where it is read.
        WithTables = false;
        KrSettlementTest::SetUp();
        // The test database runs every registered module, this one included: take its tables away again.
        for (const char* t : {"kr_wycena_pozycja", "kr_wycena", "kr_rozliczenie", "kr_rozrachunek", "kr_rozrachunki_ustawienia"})
            Db.Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(t));
        // Which tables exist is remembered per connection. Without this call the dropped tables
        // could still be taken for present, and the postings below would run into them.
        TDbTableCache::Forget(Db.Connection());
    }
};

// The journal has to work on its own where the settlement tables were never created: documents are
// saved and approved, and nothing is written about items.
TEST_F(KrSettlementWithoutTablesTest, DocumentsSaveAndApproveWithoutSettlementRows)
{
    Post(EncodeDate(2025, 3, 3), {{ksDebit, "201-01", "1230"}, {ksCredit, "700", "1230"}}, "FV/1");
    // Item 42 does not exist and could not, but without the tables there is nothing to check it
    // against, so the posting goes through. With the tables the same posting would be refused.
    Post(EncodeDate(2025, 3, 4), {{ksCredit, "201-01", "5000", 42}, {ksDebit, "130", "5000"}});
    EXPECT_FALSE(Settlements.SchemaExists());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 2")), 2);
}

// ---- Balance-sheet FX valuation ----

namespace {

// Rates answered from memory, as the NBP source would from its tables.
class TKrFixedRates : public IKrRateSource {
public:
    QHash<QString, double> Rates;
    // Any date is answered with the same rate and returned as the date of that rate. A currency
    // that is not in the hash gives false, which is how the missing-rate case below is brought
    // about.
    bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) override
    {
        ARate = Rates.value(ACurrency);
        ARateDate = ADate;
        ATable = QStringLiteral("252/A/NBP/2025");
        return Rates.contains(ACurrency);
    }
};

} // namespace

// Checks the arithmetic of a valuation line and how the two tax methods read the same report rows,
// without a database.
TEST(KrFxValuationModel, LinesAndTheTaxReport)
{
    TKrFxValuationLine l;
    l.Side = ksCredit;
    l.CurrencyAmount = Cur("1000");
    l.BookValue = Cur("4300");
    // 1000 × 4.35 = 4350 against a book value of 4300 gives a difference of 50. On a credit item
    // that is 50 more to pay, so it is a loss and is posted on the credit side.
    l.ValuedAmount = KrFxValuedAmount(l.CurrencyAmount, 4.35);
    EXPECT_EQ(l.ValuedAmount, Cur("4350"));
    EXPECT_EQ(l.Difference(), Cur("50"));
    EXPECT_FALSE(l.IsGain()); // a liability valued up
    EXPECT_EQ(l.EntrySide(), ksCredit);
    EXPECT_EQ(KrFxValuedAmount(Cur("0.01"), 0.5), Cur("0.01")); // 0.005 rounded once more, away from zero
    // A kind read from the database is checked, and an unknown number raises an error instead of
    // becoming an invalid enum value.
    EXPECT_EQ(MessageOf([] { KrFxValuationKindFromDb(3); }), QStringLiteral("Nieznany rodzaj pozycji wyceny: 3."));

    TKrFxTaxReport r;
    // The last two values of a row are gain and loss. With the method a new report starts with,
    // unrealised valuation is taken out of the result, −(80 − 30) = −50, and the realised row
    // alone makes revenue 5 and cost 7.
    r.Rows = {{kfkValuation, 1, {}, 0, {}, Cur("80"), Cur("30")}, {kfkRealized, 2, {}, 0, {}, Cur("5"), Cur("7")}};
    EXPECT_EQ(r.ResultCorrection(), Cur("-50"));
    EXPECT_EQ(r.TaxRevenue(), Cur("5"));
    EXPECT_EQ(r.TaxCost(), Cur("7"));
    // Under the accounting method valuation counts for tax as well, so nothing is corrected:
    // revenue is 80 + 5 = 85 and cost 30 + 7 = 37.
    r.Method = kfmAccounting;
    EXPECT_EQ(r.ResultCorrection(), Currency());
    EXPECT_EQ(r.TaxRevenue(), Cur("85"));
    EXPECT_EQ(r.TaxCost(), Cur("37"));
}

// Follows a valuation through two years: it is run, run again, approved, carried forward by the
// opening balance and finally reversed. Each step depends on the one before, and the refusals in
// between show what happens when one is skipped.
TEST_F(KrSettlementTest, ValuationIsStoredBookedAndReversedInTheNextYear)
{
    TKrFxValuationRepository valuations(&Settlements);
    const TKrSettlement item = OpenedBy(
        Post(EncodeDate(2025, 11, 5), {{ksDebit, "201-03", "4300", 0, "1000", 4.3}, {ksCredit, "700", "4300", 0, "1000", 4.3}}, "FV/11"));
    TKrFixedRates rates;
    // With no rate the run stops before anything is stored. It asks for the rate of the last day
    // of the year and names the currencies that lack one.
    EXPECT_EQ(MessageOf([&] { valuations.Execute(Year.Id, &rates, QStringLiteral("anna")); }),
              QStringLiteral("Brak kursu średniego NBP na dzień 31.12.2025 dla walut: EUR."));
    rates.Rates.insert(QStringLiteral("EUR"), 4.35);

    const TKrFxValuation v = valuations.Execute(Year.Id, &rates, QStringLiteral("anna"));
    ASSERT_EQ(v.Lines.size(), 1); // 700 carries EUR too, but it is no currency account
    EXPECT_EQ(v.Lines.at(0).SettlementId, item.Id);
    EXPECT_EQ(v.Lines.at(0).ValuedAmount, Cur("4350"));
    EXPECT_EQ(v.Lines.at(0).RateTable, QStringLiteral("252/A/NBP/2025"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_wycena")), 1);
    const TKrDocument d = Journal.GetDocument(v.DocumentId);
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("WYCENA 2025"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2025, 12, 31));
    ASSERT_EQ(d.Entries.size(), 2);
    // 4350 − 4300 = 50 is added to the receivable on its debit side, and the gain goes to 750-02.
    EXPECT_EQ(d.Entries.at(0).Side, ksDebit);
    EXPECT_EQ(d.Entries.at(0).AccountNumber, QStringLiteral("201-03"));
    EXPECT_EQ(d.Entries.at(0).Amount, Cur("50"));
    EXPECT_EQ(d.Entries.at(1).Side, ksCredit);
    EXPECT_EQ(d.Entries.at(1).AccountNumber, QStringLiteral("750-02"));
    EXPECT_TRUE(Settlements.IsValuationDocument(d));

    // Run again while in the buffer: the old document gives way to a new one.
    const TKrFxValuation again = valuations.Execute(Year.Id, &rates, QStringLiteral("anna"));
    // The valuation keeps its id on a second run and only its document is replaced, so there are
    // never two valuation documents of one year waiting for approval.
    EXPECT_EQ(again.Id, v.Id);
    TKrDocument gone;
    EXPECT_FALSE(Journal.FindDocument(v.DocumentId, gone));
    const TKrDocument valued = Journal.GetDocument(again.DocumentId);
    // A reversal mirrors an approved valuation, so one still in the buffer cannot be reversed.
    EXPECT_EQ(MessageOf([&] { valuations.Reverse(Year.Id, QStringLiteral("anna")); }),
              QStringLiteral("Najpierw zatwierdź dokument wyceny %1.").arg(valued.Number));
    Journal.Approve(valued.Id, QStringLiteral("szef"));
    const TKrClearings clearings = Settlements.GetClearings(item.Id);
    ASSERT_EQ(clearings.size(), 1);
    EXPECT_TRUE(clearings.at(0).Valuation);
    // The posting is on the item's own side, so its clearing is negative and raises the remainder
    // from 4300 to 4350.
    EXPECT_EQ(clearings.at(0).Amount, Cur("-50"));
    EXPECT_EQ(Settlements.ValuationTotal(item.Id), Cur("-50"));
    EXPECT_EQ(clearings.at(0).FxDocumentId, 0); // a valuation is no realised difference
    EXPECT_EQ(MessageOf([&] { valuations.Execute(Year.Id, &rates, QStringLiteral("anna")); }),
              QStringLiteral("Dokument wyceny %1 jest zatwierdzony - aby powtórzyć wycenę, najpierw go wystornuj.").arg(valued.Number));

    const TKrFxTaxReport tax = valuations.GetTaxReport(Year.Id);
    ASSERT_EQ(tax.Rows.size(), 1);
    EXPECT_EQ(tax.Rows.at(0).Kind, kfkValuation);
    // The unrealised gain of 50 appears in the report and, under the method used here, comes out
    // of the taxable result as −50.
    EXPECT_EQ(tax.Rows.at(0).Gain, Cur("50"));
    EXPECT_EQ(tax.ResultCorrection(), Cur("-50"));

    // The next year, its chart and an opening balance that carries the item at its valued amount.
    const TKrYear next = AddYear(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // The next year exists, but the item has not been carried into it, so the reversal has nothing
    // to post against. The comparison covers the first 26 characters, which is as far as the
    // item's name and one letter more.
    EXPECT_EQ(MessageOf([&] { valuations.Reverse(Year.Id, QStringLiteral("anna")); }).left(26), QStringLiteral("Rozrachunek 201-03 FV/11 n"));
    Repo.CopyAccounts(Year.Id, next.Id, QStringLiteral("test"));
    TKrDocument opening;
    InitKrDocument(opening, Company, next.Id);
    // The source marks this as an opening balance, the one kind of document whose postings may
    // name an item of the previous year. The same posting from a manual document is refused, as
    // the next test shows.
    opening.Source = kskOpeningBalance;
    opening.PostingDate = EncodeDate(2026, 1, 1);
    opening.JournalCode = QStringLiteral("BO");
    for (const TKrSLine& l : {TKrSLine{ksDebit, "201-03", "4350", item.Id, "1000", 4.35}, TKrSLine{ksCredit, "700", "4350", 0, "1000", 4.35}}) {
        TKrEntry e;
        e.Side = l.Side;
        e.AccountNumber = QString::fromLatin1(l.Account);
        e.Amount = Cur(l.Amount);
        e.SettlementId = l.SettlementId;
        e.CurrencyCode = QStringLiteral("EUR");
        e.CurrencyAmount = Cur(l.CurrencyAmount);
        e.Rate = l.Rate;
        opening.Entries.append(e);
    }
    Journal.Save(opening, QStringLiteral("anna"));
    Journal.Approve(opening.Id, QStringLiteral("szef"));
    TKrSettlement carried;
    // The opening posting created a new item in the next year. FindCarried leads from the old item
    // to the new one, and that link is what the reversal needs.
    ASSERT_TRUE(Settlements.FindCarried(item.Id, carried));
    EXPECT_EQ(carried.Amount, Cur("4350"));
    EXPECT_EQ(carried.YearId, next.Id);

    const TKrDocument mirror = valuations.Reverse(Year.Id, QStringLiteral("anna"));
    EXPECT_EQ(mirror.PostingDate, EncodeDate(2026, 1, 1));
    EXPECT_EQ(mirror.YearId, next.Id);
    ASSERT_EQ(mirror.Entries.size(), 2);
    // The sides are swapped against the valuation, and the posting names the carried item, not the
    // one of the old year. It is dated on the first day of the new year.
    EXPECT_EQ(mirror.Entries.at(0).Side, ksCredit);
    EXPECT_EQ(mirror.Entries.at(0).SettlementId, carried.Id);
    EXPECT_EQ(mirror.Entries.at(0).Amount, Cur("50"));
    EXPECT_EQ(mirror.Entries.at(1).Side, ksDebit);
    EXPECT_EQ(mirror.Entries.at(1).AccountNumber, QStringLiteral("750-02"));
    Journal.Approve(mirror.Id, QStringLiteral("szef"));
    EXPECT_EQ(Settlements.GetSettlement(carried.Id).Remaining(), Cur("4300")); // back at the book rate
    // After the reversal the valuation is closed for good in this flow: running it again would
    // change an amount that the next year has already taken back.
    EXPECT_TRUE(MessageOf([&] { valuations.Execute(Year.Id, &rates, QStringLiteral("anna")); })
                    .startsWith(QStringLiteral("Wycena roku 2025 została odwrócona w następnym roku")));
    // The reversal is reported in the year it is posted in, as a kind of its own, so it can offset
    // the valuation of the year before.
    EXPECT_EQ(valuations.GetTaxReport(next.Id).Rows.value(0).Kind, kfkReversal);
}

// An item belongs to one year. It gets into the next one through an opening-balance posting on an
// account with the same number, and it can do so once.
TEST_F(KrSettlementTest, ItemsOfThePreviousYearAreCarriedOnlyByTheOpeningBalance)
{
    const TKrSettlement item = OpenedBy(Post(EncodeDate(2025, 12, 1), {{ksDebit, "201-01", "300"}, {ksCredit, "700", "300"}}, "FV/12"));
    const TKrYear next = AddYear(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    Repo.CopyAccounts(Year.Id, next.Id, QStringLiteral("test"));
    auto opening = [&](const char* AAccount, TKrSourceKind ASource) {
        TKrDocument d;
        InitKrDocument(d, Company, next.Id);
        d.Source = ASource;
        d.PostingDate = EncodeDate(2026, 1, 1);
        d.JournalCode = ASource == kskOpeningBalance ? QStringLiteral("BO") : QStringLiteral("PK");
        // The account id is passed as 0 and the number is filled in afterwards, so the account is
        // found by number in the chart of the new year.
        d.AddEntry(ksDebit, 0, Cur("300"), {});
        d.Entries[0].AccountNumber = QString::fromLatin1(AAccount);
        d.Entries[0].SettlementId = item.Id;
        d.AddEntry(ksCredit, 0, Cur("300"), {});
        d.Entries[1].AccountNumber = QStringLiteral("700");
        return d;
    };
    TKrDocument d = opening("201-01", kskManual);
    EXPECT_EQ(MessageOf([&] { Journal.Save(d, QStringLiteral("anna")); }),
              QStringLiteral("Zapis 1: rozrachunek FV/12 należy do innego roku obrotowego - rozrachunki roku poprzedniego przenosi bilans otwarcia."));
    d = opening("201-02", kskOpeningBalance);
    EXPECT_EQ(MessageOf([&] { Journal.Save(d, QStringLiteral("anna")); }),
              QStringLiteral("Zapis 1: rozrachunek FV/12 jest na koncie 201-01 - przenosi go zapis na koncie o tym samym numerze."));
    d = opening("201-01", kskOpeningBalance);
    Journal.Save(d, QStringLiteral("anna"));
    Journal.Approve(d.Id, QStringLiteral("szef"));
    TKrSettlement carried;
    ASSERT_TRUE(Settlements.FindCarried(item.Id, carried));
    // The opening document was given no number of its own here; the carried item keeps FV/12, so
    // it can still be recognised as the same invoice.
    EXPECT_EQ(carried.DocumentNumber, QStringLiteral("FV/12"));
    EXPECT_EQ(carried.YearId, next.Id);
    EXPECT_TRUE(Settlements.GetSettlement(item.Id).IsOpen()); // the item stays open in its own year
    // Carrying the item a second time would double the debt in the new year, so the save is
    // refused and the message names the document that already did it.
    TKrDocument again = opening("201-01", kskOpeningBalance);
    EXPECT_EQ(MessageOf([&] { Journal.Save(again, QStringLiteral("anna")); }),
              QStringLiteral("Zapis 1: rozrachunek FV/12 został już przeniesiony do roku (dokument %1).").arg(Journal.DocumentNumber(d.Id)));
    // The carried item has not been taken into a further year, so the search that starts from it
    // finds nothing.
    EXPECT_FALSE(Settlements.FindCarried(carried.Id, carried));
}

// A module can tell which items an approved document pays. These claims lead to pairings with the
// items the document itself opened, limited by what both sides have left; a claim that does not
// fit is passed over without making the approval fail.
TEST_F(KrSettlementTest, ClaimsOfAnApprovedDocumentPairItsItemsNeverBeyondEitherRemainder)
{
    const TKrSettlement first = OpenedBy(Post(EncodeDate(2025, 3, 3), {{ksDebit, "201-01", "1230"}, {ksCredit, "700", "1230"}}, "FV/1"));
    const TKrSettlement second = OpenedBy(Post(EncodeDate(2025, 3, 4), {{ksDebit, "201-01", "615"}, {ksCredit, "700", "615"}}, "FV/2"));
    const TKrSettlement elsewhere = OpenedBy(Post(EncodeDate(2025, 3, 4), {{ksDebit, "201-02", "100"}, {ksCredit, "700", "100"}}, "FV/3"));
    const TKrSettlement euro = OpenedBy(
        Post(EncodeDate(2025, 3, 5), {{ksDebit, "201-03", "4200", 0, "1000", 4.2}, {ksCredit, "700", "4200", 0, "1000", 4.2}}, "FV/4"));

    // What the test's module says each cash document paid, by its number.
    QHash<QString, TKrSettlementClaims> paid;
    // The handler refers to the local hash, so entries put into it later are seen at the next
    // approval. A document without an entry gives an empty list and therefore no claims.
    TKrSettlementRepository::RegisterClaims(QStringLiteral("Test"), [&](TKrSettlementRepository&, const TKrDocument& D) {
        return paid.value(D.DocumentNumber);
    });
    // Removes the handler even when an ASSERT leaves the test early. It is declared after the hash
    // and so destroyed before it, which keeps the handler from outliving the data it refers to.
    struct TReg {
        ~TReg() { TKrSettlementRepository::UnregisterClaims(QStringLiteral("Test")); }
    } unregister;
    const TDateTime day = EncodeDate(2025, 3, 12);
    // The values of a claim are the candidate items, the amount, the currency, the currency amount
    // and the date. They are set before the document is posted, because claims are read during its
    // approval.
    paid[QStringLiteral("KP/1")] = {
        {{first.Id}, Cur("2000"), {}, {}, day},      // more than the invoice holds: only its 1 230
        {{second.Id}, Cur("100"), {}, {}, day},      // part of the second invoice
        {{elsewhere.Id}, Cur("100"), {}, {}, day},   // another account: not this document's to pair
        {{euro.Id}, Cur("4200"), {}, {}, day},       // a currency item without the currency amount
    };
    const TKrSettlement kp = OpenedBy(Post(EncodeDate(2025, 3, 12), {{ksCredit, "201-01", "1500"}, {ksCredit, "201-03", "4200", 0, "1000", 4.2},
                                                                   {ksDebit, "130", "1500"},
                                                                   {ksDebit, "130", "4200", 0, "1000", 4.2}},
                                           "KP/1"));
    EXPECT_EQ(Settlements.GetSettlement(first.Id).Remaining(), Currency());
    EXPECT_EQ(Settlements.GetSettlement(second.Id).Remaining(), Cur("515"));
    EXPECT_EQ(Settlements.GetSettlement(elsewhere.Id).Remaining(), Cur("100"));
    // KP/1 does have a matching credit of 1000 EUR on 201-03. The item is still left alone,
    // because the claim gives book value without saying how many euro it settles.
    EXPECT_EQ(Settlements.GetSettlement(euro.Id).RemainingCurrency(), Cur("1000"));
    // 1500 − 1230 − 100 = 170 stays open on the cash item, ready for other invoices.
    EXPECT_EQ(Settlements.GetSettlement(kp.Id).Remaining(), Cur("170"));
    const TKrClearings clearings = Settlements.GetClearings(first.Id);
    ASSERT_EQ(clearings.size(), 1);
    EXPECT_TRUE(clearings.at(0).IsPairing());
    EXPECT_EQ(clearings.at(0).CounterSettlementId, kp.Id);
    EXPECT_EQ(clearings.at(0).ClearingDate, day);

    // Of two items of the document, the one of exactly the claimed amount pays; the other stays whole.
    paid[QStringLiteral("KP/2")] = {{{second.Id, kp.Id}, Cur("515"), {}, {}, 0}};
    const qint32 two = Post(EncodeDate(2025, 3, 14), {{ksCredit, "201-01", "300"}, {ksCredit, "201-01", "515"}, {ksDebit, "130", "815"}}, "KP/2");
    const TKrDocument twoDoc = Journal.GetDocument(two);
    TKrSettlement small, exact;
    ASSERT_TRUE(Settlements.FindByEntry(twoDoc.Entries.at(0).Id, small));
    ASSERT_TRUE(Settlements.FindByEntry(twoDoc.Entries.at(1).Id, exact));
    EXPECT_EQ(small.Remaining(), Cur("300"));
    // The claim of 515 fits the second posting exactly. Taking the first one instead would have
    // used up its 300 and left two items partly settled.
    EXPECT_EQ(exact.Remaining(), Currency());
    EXPECT_EQ(Settlements.GetSettlement(second.Id).Remaining(), Currency());
    EXPECT_EQ(Settlements.GetClearings(exact.Id).at(0).ClearingDate, EncodeDate(2025, 3, 14)) << "no date: the posting's";
    EXPECT_EQ(Settlements.GetSettlement(kp.Id).Remaining(), Cur("170")) << "a counter on the same side is never paired";

    // The currency amount pairs the currency item.
    paid[QStringLiteral("KP/3")] = {{{euro.Id}, Cur("4000"), QStringLiteral("EUR"), Cur("1000"), day}};
    const qint32 three = Post(EncodeDate(2025, 3, 15), {{ksCredit, "201-03", "4000", 0, "1000", 4.0}, {ksDebit, "130", "4000", 0, "1000", 4.0}}, "KP/3");
    EXPECT_EQ(Settlements.GetSettlement(euro.Id).RemainingCurrency(), Currency());
    // The invoice was booked at 4200 and the payment at 4000, so 200 has to be booked. The
    // document is found under the item opened by KP/3, not under the invoice.
    EXPECT_EQ(Journal.FindDocumentsBySource(Company, kskFxDifference, OpenedBy(three).Id).size(), 1) << "the rate difference is booked";
}
