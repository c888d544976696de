/*
 * Checks how overdue liabilities reduce deductible cost 90 days after their due date and how late
 * payments restore it. Pure date and rounding rules are tested on static functions; everything
 * else runs on a real set of books, where a posted and approved document opens a settlement item
 * and later postings clear it. The fixture's helpers build those documents, and the tests then
 * read the same data through the item, unpaid-since and correction queries. Where a state can't be
 * reached by posting, rows go straight into the tables, after the items they refer to exist.
 */
#include "ledger/cit/uKrUnpaidLiabilities.h"

#include "CitTestSupport.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "db/uDbMigrations.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// One entry line for Post. Amounts stay as text until Zl converts them, so the decimal fractions
// in the tests are exact.
struct TUnpaidLine {
    TKrSide Side;
    const char* Account;
    const char* Amount;
    // Zero lets a line on a settlement account open its own item. A payment passes the item it
    // clears, and an opening balance passes the item it carries over.
    qint32 SettlementId = 0;
    const char* Euro = nullptr; // the amount in EUR when given
    // Read only when Euro is given; Post ignores it on złoty lines.
    double Rate = 0;
};

} // namespace

TEST(KrUnpaidLiabilitiesModel, DeadlineAndTheFourPlaceShare)
{
    // The deadline is the due date plus 90 days: 28 days reach 28 February, 59 reach 31 March, 89
    // reach 30 April, so day 90 is 1 May.
    EXPECT_EQ(TKrUnpaidLiabilities::DeadlineOf(D(2025, 1, 31)), D(2025, 5, 1));
    EXPECT_EQ(TKrUnpaidLiabilities::DeadlineOf(D(2024, 1, 31)), D(2024, 4, 30)); // leap year
    // The time of day must not leak into the deadline, or comparisons with whole days would shift
    // by one.
    EXPECT_EQ(TKrUnpaidLiabilities::DeadlineOf(EncodeDateTime(2025, 1, 31, 18, 30, 0, 0)), D(2025, 5, 1));

    // Amount times Part over Whole is first brought to four places, halves to even, then to the
    // grosz, halves away from zero. The fraction is never rounded alone: 1000/1230 as 0.8130 would
    // give 813.00 in the first row, not 813.01.
    const struct {
        const char* Amount;
        const char* Part;
        const char* Whole;
        const char* Share;
    } cases[] = {
        {"1000", "1000", "1230", "813.01"},
        {"813.01", "500", "1000", "406.51"},   // 406.505: the grosz away from zero
        {"4300", "400", "1000", "1720"},
        {"1", "0.0050", "1", "0.01"},          // product 0.0050 kept, then away from zero
        {"0.0001", "0.5", "1", "0"},           // product 0.00005 to even: 0.0000
        {"0.0003", "0.5", "1", "0"},           // product 0.00015 to even: 0.0002, then 0.00
        {"100", "1", "3", "33.33"},
        {"-1000", "1", "3", "-333.33"},
    };
    // The failure message names the amount and the part, because the loop gives every row the same
    // source line.
    for (const auto& c : cases)
        EXPECT_EQ(TKrUnpaidLiabilities::ShareOf(Zl(c.Amount), Zl(c.Part), Zl(c.Whole)), Zl(c.Share)) << c.Amount << " " << c.Part;

    // A null repository has to be refused by the constructor itself, before any query is made.
    EXPECT_EQ(MessageOf([] {
                  TKrUnpaidLiabilities l(nullptr);
                  (void)l;
              }),
              QStringLiteral("Zobowiązania z art. 15b wymagają repozytorium rozrachunków."));
}

// Books with one firm, one year and a chart of accounts, plus helpers that post purchases and
// payments. Every test gets a fresh fixture object, so items and ids don't carry over between
// tests.
class KrUnpaidLiabilitiesTest : public KrBooksTestBase {
protected:
    // The module is registered while the base's argument is evaluated, so this happens before the
    // base class is constructed.
    KrUnpaidLiabilitiesTest() : KrBooksTestBase(RegisterKrSettlementModule()) {}

    void SetUp() override
    {
        // The order matters: the year needs the firm, and the accounts need the year's id. The
        // default journals must exist before Post can save into PK or BO.
        Settlements.CreateSchema();
        AddFirm();
        Year = AddYear(Firm);
        Journals.EnsureDefaultJournals(Firm, QStringLiteral("anna"));
        Chart(Year.Id);
    }
    void TearDown() override
    {
        // Undoes the registrations so that they don't outlast the test that needed them.
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    }

    // Accounts belong to a year, so a test that opens a second year must call this again with the
    // new id before posting there.
    void Chart(qint32 AYearId)
    {
        SaveAccount(AYearId, QStringLiteral("130"), kakAsset);
        SaveAccount(AYearId, QStringLiteral("221"), kakAsset);
        // The Settlement flag is what makes a posting on 202 or 203 open an item that can be found
        // and cleared later.
        SaveAccount(AYearId, QStringLiteral("202"), kakLiability, [](TKrAccount& a) { a.Settlement = true; });
        // The counterpart of 202 for items kept in EUR.
        SaveAccount(AYearId, QStringLiteral("203"), kakLiability, [](TKrAccount& a) {
            a.Settlement = true;
            a.CurrencyCode = QStringLiteral("EUR");
        });
        // 402 and 760 are both deductible and differ only in income source, which lets a test mix
        // the two in one document.
        SaveAccount(AYearId, QStringLiteral("402"), kakCost, [](TKrAccount& a) {
            a.TaxCategory = ktcDeductibleCost;
            a.IncomeSource = kisOperating;
        });
        SaveAccount(AYearId, QStringLiteral("760"), kakCost, [](TKrAccount& a) {
            a.TaxCategory = ktcDeductibleCost;
            a.IncomeSource = kisCapitalGains;
        });
        // Cost on this account is not deductible, so a liability booked against it is reckoned
        // with a cost of zero.
        SaveAccount(AYearId, QStringLiteral("409"), kakCost, [](TKrAccount& a) { a.TaxCategory = ktcNonDeductibleCost; });
        SaveAccount(AYearId, QStringLiteral("750"), kakRevenue);
        SaveAccount(AYearId, QStringLiteral("751"), kakCost);
        SaveAccount(AYearId, QStringLiteral("750-02"), kakRevenue);
        SaveAccount(AYearId, QStringLiteral("751-02"), kakCost);
    }

    // Saved and approved; the document's id.
    qint32 Post(TDateTime APosting, std::initializer_list<TUnpaidLine> ALines, const char* ANumber = "", TDateTime ADue = 0,
                TDateTime ADocumentDate = 0, TKrSourceKind ASource = kskManual, qint32 AYearId = 0)
    {
        TKrDocument d;
        // A year id of zero stands for the fixture's own year; only the carry-over test passes
        // another.
        InitKrDocument(d, Firm, AYearId != 0 ? AYearId : Year.Id);
        d.PostingDate = APosting;
        d.DocumentDate = ADocumentDate;
        // An opening balance goes to its own journal, and every other source kind used here goes
        // to PK.
        d.JournalCode = ASource == kskOpeningBalance ? QStringLiteral("BO") : QStringLiteral("PK");
        d.DocumentNumber = QString::fromLatin1(ANumber);
        d.DueDate = ADue;
        // The same contractor everywhere, so that the corrections can be checked for carrying it
        // through.
        d.ContractorId = 7;
        d.Source = ASource;
        for (const TUnpaidLine& l : ALines) {
            TKrEntry e;
            e.Side = l.Side;
            e.AccountNumber = QString::fromLatin1(l.Account);
            // Always the złoty amount, also on a EUR line, where the currency amount and rate are
            // added beside it.
            e.Amount = Zl(l.Amount);
            e.SettlementId = l.SettlementId;
            if (l.Euro) {
                e.CurrencyCode = QStringLiteral("EUR");
                e.CurrencyAmount = Zl(l.Euro);
                e.Rate = l.Rate;
            }
            d.Entries.append(e);
        }
        // Saving comes first because approval needs the id that the save puts into the document.
        Journals.Save(d, QStringLiteral("anna"));
        Journals.Approve(d.Id, QStringLiteral("szef"));
        return d.Id;
    }
    // The liability opened by the document's posting on 202 or 203 (the first one of them).
    qint32 Item(qint32 ADocumentId, int AIndex = 0)
    {
        // Only entries that opened an item are counted, since the counter moves on after a
        // successful find. For a document with credits of 600 and 400 on 202, index 0 gives the
        // 600 item and index 1 the 400 item, whatever cost lines lie between.
        int seen = 0;
        for (const TKrEntry& e : Journals.GetDocument(ADocumentId).Entries) {
            TKrSettlement s;
            if (Settlements.FindByEntry(e.Id, s) && seen++ == AIndex)
                return s.Id;
        }
        // Records a failure without stopping the test, which goes on with id 0.
        ADD_FAILURE() << "no item";
        return 0;
    }
    // Pays a złoty item in the fixture's year. Payments in EUR or in another year are written out
    // with Post instead.
    qint32 Pay(qint32 AItem, TDateTime ADay, const char* AAmount)
    {
        return Post(ADay, {{ksDebit, "202", AAmount, AItem}, {ksCredit, "130", AAmount}});
    }
    // A clearing written straight into the table, for states the journal would refuse.
    void Clearing(qint32 AItem, TDateTime ADay, const char* AAmount)
    {
        // No document or entry stands behind this row, so the sum of clearings may exceed the
        // item, and the date may precede the item's posting.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kr_rozliczenie (id_kr_rozrachunek, kwota, kwota_waluta, data, wycena) "
                                               "VALUES (%1, %2, 0, '%3', 0)")
                                    .arg(AItem)
                                    .arg(QString::fromLatin1(AAmount), DateTimeToDbText(ADay)));
    }
    // The 1 230,00 purchase: 1 000,00 cost, 230,00 VAT, due 31.01.2025, posted in February.
    qint32 Purchase(const char* ANumber = "FZ/1")
    {
        // Every call gives the same figures, so its items share the deadline of 1 May 2025 and
        // differ only by number. The VAT makes the cost smaller than the liability, which is why
        // cost shares are taken over 1230.
        return Item(Post(D(2025, 2, 5), {{ksCredit, "202", "1230"}, {ksDebit, "402", "1000"}, {ksDebit, "221", "230"}}, ANumber,
                         D(2025, 1, 31), D(2025, 1, 20), kskPurchaseInvoice));
    }
    // The pointer leads into the given list, so keep that list alive while using it; on a
    // temporary list compare only with null. With a repeated number the first item wins.
    const TKrUnpaidLiability* Find(const TKrUnpaidLiabilityList& AList, const QString& ANumber)
    {
        for (const TKrUnpaidLiability& l : AList)
            if (l.DocumentNumber == ANumber)
                return &l;
        return nullptr;
    }

    // Declared before Unpaid, which is built from its address. Swapping the two would hand over a
    // repository that is not constructed yet.
    TKrSettlementRepository Settlements{&Journals};
    TKrUnpaidLiabilities Unpaid{&Settlements};
    TKrYear Year;
};

// Follows five invoices through the year, first as the dated list of corrections, then as the
// items those corrections come from.
TEST_F(KrUnpaidLiabilitiesTest, CorrectionsOfTheYearAsATable)
{
    // FZ/1: paid 230,00 in time and 500,00 late.
    const qint32 fz1 = Purchase();
    // Paid before 1 May, so 1000 of 1230 is unpaid at the deadline and the decrease is 1000 × 1000
    // / 1230 = 813.01. The later 500 brings back 813.01 × 500 / 1000 = 406.51.
    Pay(fz1, D(2025, 4, 20), "230");
    Pay(fz1, D(2025, 6, 10), "500");
    // FZ/2: 1 000,00 with 800,00 cost; two late clearings of 600,00 each (more than was unpaid).
    const qint32 fz2 = Item(Post(D(2025, 2, 3), {{ksCredit, "202", "1000"}, {ksDebit, "402", "800"}, {ksDebit, "221", "200"}},
                                 "FZ/2", D(2025, 2, 28)));
    // The first 600 of the 1000 unpaid restores 800 × 600 / 1000 = 480. The second would give 480
    // again but is held to the 320 still left, so cost never rises above what was taken away.
    Clearing(fz2, D(2025, 7, 1), "600");
    Clearing(fz2, D(2025, 8, 1), "600");
    // FZ/3 paid on its deadline day is in time; FZ/4 paid the day after is late.
    Pay(Item(Post(D(2025, 1, 10), {{ksCredit, "202", "100"}, {ksDebit, "402", "100"}}, "FZ/3", D(2025, 1, 31))), D(2025, 5, 1), "100");
    // One day decides: with the same due date as FZ/3, this invoice gets a decrease of 100 on 1
    // May and an increase of 100 on 2 May.
    Pay(Item(Post(D(2025, 1, 10), {{ksCredit, "202", "100"}, {ksDebit, "402", "100"}}, "FZ/4", D(2025, 1, 31))), D(2025, 5, 2), "100");
    // FZ/5 carries no deductible cost: reckoned, but no correction.
    Post(D(2025, 1, 10), {{ksCredit, "202", "300"}, {ksDebit, "409", "300"}}, "FZ/5", D(2025, 1, 15));

    // Rows are in date order, and the two of 1 May follow the order in which the invoices were
    // created. Amounts are positive both ways; the flag alone gives the direction.
    const struct {
        TDateTime Date;
        bool Increase;
        const char* Amount;
        const char* Number;
    } expected[] = {
        {D(2025, 5, 1), false, "813.01", "FZ/1"}, {D(2025, 5, 1), false, "100", "FZ/4"},
        {D(2025, 5, 2), true, "100", "FZ/4"},     {D(2025, 5, 29), false, "800", "FZ/2"},
        {D(2025, 6, 10), true, "406.51", "FZ/1"}, {D(2025, 7, 1), true, "480", "FZ/2"},
        {D(2025, 8, 1), true, "320", "FZ/2"},
    };
    // The end carries a time of noon, which must make no difference to the period.
    const TKrUnpaidCorrections got = Unpaid.GetCorrections(Firm, D(2025, 1, 1), EncodeDateTime(2025, 12, 31, 12, 0, 0, 0));
    // Stops here on a wrong count, since the loop below would otherwise read past the end of the
    // list.
    ASSERT_EQ(got.size(), static_cast<qsizetype>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const TKrUnpaidCorrection& c = got.at(static_cast<qsizetype>(i));
        EXPECT_EQ(c.Date, e.Date) << i;
        EXPECT_EQ(c.IsIncrease, e.Increase) << i;
        EXPECT_EQ(c.Amount, Zl(e.Amount)) << i;
        EXPECT_EQ(c.DocumentNumber, QString::fromLatin1(e.Number)) << i;
        EXPECT_EQ(c.ContractorId, 7) << i;
    }
    EXPECT_EQ(got.at(0).Description,
              QStringLiteral("Art. 15b: zobowiązanie FZ/1 (termin 2025-01-31) nieuregulowane w ciągu 90 dni - zmniejszenie kosztów"));
    EXPECT_EQ(got.at(4).Description, QStringLiteral("Art. 15b: zapłata zobowiązania FZ/1 z dnia 2025-06-10 po upływie 90 dni od "
                                                    "terminu - zwiększenie kosztów"));
    // Corrections point back to the item they come from, not just to its document number.
    EXPECT_EQ(got.at(0).SettlementId, fz1);

    // A period cuts by day: June alone has only the payment of FZ/1.
    const TKrUnpaidCorrections june = Unpaid.GetCorrections(Firm, D(2025, 6, 1), D(2025, 6, 30));
    ASSERT_EQ(june.size(), 1);
    EXPECT_EQ(june.at(0).Amount, Zl("406.51"));

    // The reckoning behind it.
    const TKrUnpaidLiabilityList items = Unpaid.GetItems(Firm, D(2025, 12, 31));
    // FZ/4 stays in the list although it was paid in full on 2 May: what counts is being unpaid on
    // the deadline day, not today.
    ASSERT_EQ(items.size(), 4); // FZ/3 was paid in time
    EXPECT_EQ(Find(items, QStringLiteral("FZ/3")), nullptr);
    const TKrUnpaidLiability* l1 = Find(items, QStringLiteral("FZ/1"));
    ASSERT_TRUE(l1);
    EXPECT_EQ(l1->DeadlineDate, D(2025, 5, 1));
    EXPECT_EQ(l1->CorrectionDate, D(2025, 5, 1));
    EXPECT_EQ(l1->UnpaidAtDeadline, Zl("1000"));
    EXPECT_EQ(l1->CostAmount, Zl("1000"));
    EXPECT_EQ(l1->CostDecrease, Zl("813.01"));
    EXPECT_EQ(l1->PaidAfterDeadline, Zl("500"));
    EXPECT_EQ(l1->CostIncreaseToDate, Zl("406.51"));
    EXPECT_EQ(l1->SourceKind, kskPurchaseInvoice);
    EXPECT_EQ(l1->DocumentDate, D(2025, 1, 20));
    EXPECT_EQ(l1->PostingDate, D(2025, 2, 5));
    // The term runs from 20 to 31 January, far below 90 days.
    EXPECT_FALSE(l1->LongPaymentTerm);
    EXPECT_EQ(l1->IncomeSource, kisOperating);
    EXPECT_EQ(l1->AccountNumber, QStringLiteral("202"));
    // Nothing was carried over, so the item is its own root.
    EXPECT_EQ(l1->RootSettlementId, l1->SettlementId);
    // AllPayments keeps the payment made in time, with no increase, while Payments holds only
    // those after the deadline.
    ASSERT_EQ(l1->AllPayments.size(), 2);
    EXPECT_EQ(l1->AllPayments.at(0).PaymentDate, D(2025, 4, 20));
    EXPECT_EQ(l1->AllPayments.at(0).CostIncrease, Currency());
    ASSERT_EQ(l1->Payments.size(), 1);
    EXPECT_EQ(l1->Payments.at(0).CostIncrease, Zl("406.51"));
    const TKrUnpaidLiability* l2 = Find(items, QStringLiteral("FZ/2"));
    ASSERT_TRUE(l2);
    // The increase stops at the 800 taken away, while the paid amount reports the full 1200.
    EXPECT_EQ(l2->CostIncreaseToDate, Zl("800"));
    EXPECT_EQ(l2->PaidAfterDeadline, Zl("1200"));
    const TKrUnpaidLiability* l5 = Find(items, QStringLiteral("FZ/5"));
    ASSERT_TRUE(l5);
    EXPECT_EQ(l5->CostAmount, Currency());
    // By deadline, then by item.
    EXPECT_EQ(items.at(0).DocumentNumber, QStringLiteral("FZ/5"));
    EXPECT_EQ(items.at(3).DocumentNumber, QStringLiteral("FZ/2"));

    // Before its deadline a liability is not there yet.
    EXPECT_EQ(Find(Unpaid.GetItems(Firm, D(2025, 4, 30)), QStringLiteral("FZ/1")), nullptr);
}

TEST_F(KrUnpaidLiabilitiesTest, ForeignCurrencyPaymentsAtTheBookingRate)
{
    // 1 000 EUR booked at 4,30; 400 EUR paid late at 4,50.
    const qint32 item = Item(Post(D(2025, 3, 10), {{ksCredit, "203", "4300", 0, "1000", 4.3}, {ksDebit, "402", "4300", 0, "1000", 4.3}},
                                  "FZ/EUR", D(2025, 3, 31)));
    // The bank pays 1800 zł, but the item is cleared by 400 of 1000 EUR at the booking rate: 4300
    // × 400 / 1000 = 1720. The 80 zł from the higher rate must not enter the cost increase.
    Post(D(2025, 8, 1), {{ksDebit, "203", "1800", item, "400", 4.5}, {ksCredit, "130", "1800", 0, "400", 4.5}});

    const TKrUnpaidLiabilityList items = Unpaid.GetItems(Firm, D(2025, 12, 31));
    ASSERT_EQ(items.size(), 1);
    const TKrUnpaidLiability& l = items.at(0);
    EXPECT_EQ(l.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(l.CurrencyAmount, Zl("1000"));
    EXPECT_EQ(l.UnpaidAtDeadline, Zl("4300"));
    EXPECT_EQ(l.CostDecrease, Zl("4300"));
    ASSERT_EQ(l.Payments.size(), 1);
    EXPECT_EQ(l.Payments.at(0).Amount, Zl("1720"));
    EXPECT_EQ(l.Payments.at(0).CostIncrease, Zl("1720"));
    EXPECT_EQ(l.PaidAfterDeadline, Zl("1720"));
}

TEST_F(KrUnpaidLiabilitiesTest, CostSharesIncomeSourcesAndLateBookings)
{
    // Two liabilities of one document share its cost by their amounts.
    const qint32 split = Post(D(2025, 1, 5), {{ksCredit, "202", "600"}, {ksCredit, "202", "400"}, {ksDebit, "402", "900"}, {ksDebit, "221", "100"}},
                              "FZ/S", D(2025, 1, 20));
    // Capital-gains cost above half, and exactly half.
    Post(D(2025, 1, 5), {{ksCredit, "202", "1000"}, {ksDebit, "760", "600"}, {ksDebit, "402", "400"}}, "FZ/K", D(2025, 1, 20));
    // An even split stays operating; only a capital-gains share above half, as in FZ/K, moves the
    // whole liability to the other source.
    Post(D(2025, 1, 5), {{ksCredit, "202", "1000"}, {ksDebit, "760", "500"}, {ksDebit, "402", "500"}}, "FZ/H", D(2025, 1, 20));
    // Booked after its deadline with a payment term over 90 days; part of it paid in time.
    const qint32 late = Item(Post(D(2025, 9, 1), {{ksCredit, "202", "1000"}, {ksDebit, "402", "1000"}}, "FZ/L", D(2025, 5, 1), D(2025, 1, 2)));
    Clearing(late, D(2025, 7, 1), "250");   // in time
    Clearing(late, D(2025, 8, 15), "250");  // late, but before the booking: no increase
    Clearing(late, D(2025, 9, 10), "250");

    const TKrUnpaidLiabilityList items = Unpaid.GetItems(Firm, D(2025, 12, 31));
    ASSERT_EQ(items.size(), 5);
    // The FZ/S, FZ/K and FZ/H items all have the deadline of 20 April, so ties go by item and the
    // two from the first document lead. Its cost of 900 splits 600 to 400 into 540 and 360.
    const TKrUnpaidLiability& a = items.at(0);
    const TKrUnpaidLiability& b = items.at(1);
    EXPECT_EQ(a.RootSettlementId, Item(split, 0));
    EXPECT_EQ(a.CostAmount, Zl("540"));
    EXPECT_EQ(b.CostAmount, Zl("360"));
    EXPECT_EQ(Find(items, QStringLiteral("FZ/K"))->IncomeSource, kisCapitalGains);
    EXPECT_EQ(Find(items, QStringLiteral("FZ/H"))->IncomeSource, kisOperating);

    const TKrUnpaidLiability* l = Find(items, QStringLiteral("FZ/L"));
    ASSERT_TRUE(l);
    // 1 May plus 90 days is 30 July, but the cost can't be corrected before it is booked, so the
    // correction date moves to the posting day, 1 September.
    EXPECT_EQ(l->DeadlineDate, D(2025, 7, 30));
    EXPECT_EQ(l->CorrectionDate, D(2025, 9, 1));
    // From 2 January to 1 May is 119 days.
    EXPECT_TRUE(l->LongPaymentTerm);
    EXPECT_EQ(l->UnpaidAtDeadline, Zl("750"));
    EXPECT_EQ(l->CostDecrease, Zl("750"));
    ASSERT_EQ(l->Payments.size(), 2);
    EXPECT_EQ(l->Payments.at(0).CostIncrease, Zl("250"));
    ASSERT_EQ(l->AllPayments.size(), 3);

    // The other invoices of this test have corrections too, so only those of FZ/L are kept.
    TKrUnpaidCorrections late2025;
    for (const TKrUnpaidCorrection& c : Unpaid.GetCorrections(Firm, D(2025, 1, 1), D(2025, 12, 31)))
        if (c.DocumentNumber == QStringLiteral("FZ/L"))
            late2025.append(c);
    ASSERT_EQ(late2025.size(), 2);
    EXPECT_EQ(late2025.at(0).Date, D(2025, 9, 1));
    EXPECT_EQ(late2025.at(0).Amount, Zl("750"));
    EXPECT_EQ(late2025.at(1).Date, D(2025, 9, 10));
    EXPECT_EQ(late2025.at(1).Amount, Zl("250"));

    // Booked later than the as-of day it is not reckoned yet.
    EXPECT_EQ(Find(Unpaid.GetItems(Firm, D(2025, 8, 31)), QStringLiteral("FZ/L")), nullptr);
}

TEST_F(KrUnpaidLiabilitiesTest, UnpaidSinceLeavesOutWhatWasPaidBeforeThePeriod)
{
    const qint32 before = Purchase("FZ/B");
    Pay(before, D(2025, 6, 1), "1230"); // late, but before July
    const qint32 inPeriod = Purchase("FZ/P");
    Pay(inPeriod, D(2025, 7, 15), "1230");
    Purchase("FZ/O"); // never paid

    QStringList numbers;
    // All three fell due together with a deadline of 1 May, so only the payment dates can set them
    // apart. FZ/P was still open when July began and stays, though it is paid by the end of the
    // period.
    for (const TKrUnpaidLiability& l : Unpaid.GetUnpaidSince(Firm, D(2025, 7, 1), D(2025, 9, 30)))
        numbers << l.DocumentNumber;
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("FZ/P"), QStringLiteral("FZ/O")}));
    // Before the deadline there is nothing; a company without liabilities has nothing.
    EXPECT_TRUE(Unpaid.GetUnpaidSince(Firm, D(2025, 1, 1), D(2025, 4, 30)).isEmpty());
    EXPECT_TRUE(Unpaid.GetUnpaidSince(Firm + 1, D(2025, 1, 1), D(2025, 12, 31)).isEmpty());
}

// An item moved to the next year by an opening balance must count as one liability, with payments
// from both years and the terms of the first document.
TEST_F(KrUnpaidLiabilitiesTest, ACarriedOverItemIsReportedOnceUnderItsRoot)
{
    const qint32 root = Item(Post(D(2025, 11, 5), {{ksCredit, "202", "1000"}, {ksDebit, "402", "1000"}}, "FZ/9", D(2025, 11, 30)));
    Pay(root, D(2025, 12, 15), "200");
    const TKrYear next = AddYear(Firm, 2026);
    Chart(next.Id);
    // The credit on 202 names the root, which opens a new item linked to it. The opening document
    // has no due date, so the deadline can only come from the root.
    const qint32 carried = Item(Post(D(2026, 1, 1), {{ksCredit, "202", "800", root}, {ksDebit, "130", "800"}}, "BO", 0, 0,
                                     kskOpeningBalance, next.Id));
    ASSERT_NE(carried, root);
    Post(D(2026, 3, 10), {{ksDebit, "202", "300", carried}, {ksCredit, "130", "300"}}, "", 0, 0, kskManual, next.Id);

    const TKrUnpaidLiabilityList items = Unpaid.GetUnpaidSince(Firm, D(2026, 1, 1), D(2026, 12, 31));
    ASSERT_EQ(items.size(), 1);
    const TKrUnpaidLiability& l = items.at(0);
    EXPECT_EQ(l.RootSettlementId, root);
    EXPECT_EQ(l.SettlementId, carried);
    EXPECT_EQ(l.DocumentNumber, QStringLiteral("FZ/9"));
    // 30 November plus 90 days falls in the new year, after the 200 was paid on the root and
    // before the 300 was paid on the carried item. Hence 800 is unpaid at the deadline and only
    // the 300 is late.
    EXPECT_EQ(l.DeadlineDate, D(2026, 2, 28));
    EXPECT_EQ(l.UnpaidAtDeadline, Zl("800"));
    EXPECT_EQ(l.CostDecrease, Zl("800"));
    ASSERT_EQ(l.AllPayments.size(), 2);
    EXPECT_EQ(l.AllPayments.at(0).PaymentDate, D(2025, 12, 15));
    ASSERT_EQ(l.Payments.size(), 1);
    EXPECT_EQ(l.Payments.at(0).PaymentDate, D(2026, 3, 10));
    EXPECT_EQ(l.Payments.at(0).CostIncrease, Zl("300"));
}

TEST_F(KrUnpaidLiabilitiesTest, WithoutTheSettlementTablesEveryOperationIsEmpty)
{
    // Gives the queries something to find, so the empty results below come from the missing
    // tables.
    Purchase();
    // Clearings refer to items, so their table is dropped first.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE kr_rozliczenie"));
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE kr_rozrachunek"));
    // Without this the cache could still hold the dropped tables as present.
    TDbTableCache::Forget(Db.Connection());
    EXPECT_TRUE(Unpaid.GetItems(Firm, D(2025, 12, 31)).isEmpty());
    EXPECT_TRUE(Unpaid.GetUnpaidSince(Firm, D(2025, 1, 1), D(2025, 12, 31)).isEmpty());
    EXPECT_TRUE(Unpaid.GetCorrections(Firm, D(2025, 1, 1), D(2025, 12, 31)).isEmpty());
}

TEST_F(KrUnpaidLiabilitiesTest, AChainIsFollowedThroughAtMostAHundredItems)
{
    const qint32 root = Purchase();
    // Carried-over copies of the item, each pointing at the one before, written straight into the tables.
    QList<qint32> chain{root};
    // With the root the chain gets six items more than the limit, so there are items on both sides
    // of the cut.
    for (int i = 0; i < KrArt15bChainLimit + 5; ++i) {
        // Each copied item needs an entry of its own, so the root's entry is cloned under a new
        // line number. This must run before the next statement, which picks that entry up as the
        // highest id.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                               "SELECT id_kr_dokument, %1, id_kr_konto, strona, kwota, 0 FROM kr_zapis WHERE id = "
                                               "(SELECT id_kr_zapis FROM kr_rozrachunek WHERE id = %2)")
                                    .arg(100 + i)
                                    .arg(root));
        // All values come from the root except the link to the previous item, which is the last
        // one in the chain.
        Db.Connection().ExecSQL(QStringLiteral(
            "INSERT INTO kr_rozrachunek (id_firma, id_kr_rok, id_kr_konto, id_kontrahent, id_kr_zapis, id_kr_dokument, numer_dokumentu, "
            "data_dokumentu, data_ksiegowania, termin, strona, kwota, kwota_waluta, utworzyl, data_utworzenia, wersja, "
            "id_kr_rozrachunek_poprzedni) SELECT id_firma, id_kr_rok, id_kr_konto, id_kontrahent, (SELECT MAX(id) FROM kr_zapis), "
            "id_kr_dokument, numer_dokumentu, data_dokumentu, data_ksiegowania, termin, strona, kwota, kwota_waluta, utworzyl, "
            "data_utworzenia, wersja, %1 FROM kr_rozrachunek WHERE id = %2")
                                    .arg(chain.last())
                                    .arg(root));
        chain.append(static_cast<qint32>(Scalar(QStringLiteral("SELECT MAX(id) FROM kr_rozrachunek")).toInt()));
    }
    // The root counts as the first item, so the last one followed has index limit minus one. Only
    // its 100 may appear; the 200 on the next item must not.
    Clearing(chain.at(KrArt15bChainLimit - 1), D(2025, 6, 1), "100"); // the last item followed
    Clearing(chain.at(KrArt15bChainLimit), D(2025, 6, 2), "200");     // one beyond the limit

    const TKrUnpaidLiabilityList items = Unpaid.GetItems(Firm, D(2025, 12, 31));
    // Items past the limit have a predecessor, so they must not turn up as liabilities of their
    // own.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).RootSettlementId, root);
    EXPECT_EQ(items.at(0).SettlementId, chain.at(KrArt15bChainLimit - 1));
    ASSERT_EQ(items.at(0).Payments.size(), 1);
    EXPECT_EQ(items.at(0).Payments.at(0).Amount, Zl("100"));
}
