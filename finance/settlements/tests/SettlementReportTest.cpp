/*
 * Checks the report of unpaid invoices from its input to its printout, and the mutual offset of
 * two purchase invoices. Invoice and Purchase make the documents, TSettlementReportBuilder turns
 * them into items sorted and assigned to buckets by days overdue, and the tests read totals,
 * balances and print sections from the resulting TSettlementReport. Items of such a report then go
 * to CheckMutualOffset and MutualOffsetPayments. The registered settlement source is shared by the
 * whole process, so a test that registers one has to remove it.
 */
#include "finance/settlements/uSettlementReport.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// A literal: EncodeDate may not be ready while statics of another unit are made.
constexpr TDateTime ReportDay = 46112; // 2026-03-31

// Makes an issued invoice with nothing paid yet, so Outstanding equals AmountDue. A due date of 0
// means none. The default buyer is the same for all, which puts such invoices into one
// counterparty's balance.
TInvoiceListItem Invoice(int AId, const QString& ANumber, TDateTime ADue, const char* AOutstanding, const QString& ACurrency = QStringLiteral("PLN"),
                         const QString& ABuyer = QStringLiteral("Alfa sp. z o.o."), const QString& ATaxId = QStringLiteral("5260250274"))
{
    TInvoiceListItem i;
    i.Id = AId;
    i.State = TInvoiceState::isIssued;
    i.Number = ANumber;
    i.IssueDate = EncodeDate(2026, 1, 10);
    i.DueDate = ADue;
    i.BuyerName = ABuyer;
    i.BuyerTaxId = ATaxId;
    i.AmountDue = Currency::FromString(QString::fromLatin1(AOutstanding));
    i.Outstanding = i.AmountDue;
    i.CurrencyCode = ACurrency;
    return i;
}

// Sets neither a due date nor a paid amount: the item lands among those without a due date, and a
// test that needs a payment fills in PaidAmount itself.
TPurchaseInvoice Purchase(int AId, const QString& ANumber, TDateTime AIssue, const char* AGross, const QString& ATaxId)
{
    TPurchaseInvoice p;
    p.Id = AId;
    p.Number = ANumber;
    p.SupplierName = QStringLiteral("Beta S.A.");
    p.SupplierTaxId = ATaxId;
    p.IssueDate = AIssue;
    p.TotalGross = Currency::FromString(QString::fromLatin1(AGross));
    p.CurrencyCode = QStringLiteral("PLN");
    return p;
}

// Only the answer of Handles varies, since it decides whether a registered source becomes active.
// The item list is empty because the test of FromSource passes its own items.
class TFakeSource : public ISettlementSource {
public:
    explicit TFakeSource(bool AHandles) : FHandles(AHandles) {}
    QString Caption() override { return QStringLiteral("księgi rachunkowe"); }
    bool Handles(int, TDateTime) override { return FHandles; }
    QList<TSettlementSourceItem> GetItems(int, TDateTime, bool) override { return {}; }

private:
    bool FHandles;
};

} // namespace

// A bucket is chosen by whole days after the due date, and its limits belong to the lower bucket:
// 30 is still 1-30 and 31 the next. The due day itself is not late.
TEST(SettlementBucket, DaysAfterTheDueDateGiveTheBucket)
{
    // DaysLate is the input and Days the reported number, which is 0 and not -5 for an invoice due
    // in five days.
    struct Case { int DaysLate; TSettlementBucket Bucket; int Days; const char* Name; };
    const Case cases[] = {
        {-5, TSettlementBucket::sbNotDue, 0, "przed terminem"}, {0, TSettlementBucket::sbNotDue, 0, "przed terminem"},
        {1, TSettlementBucket::sb1To30, 1, "1-30 dni"},          {30, TSettlementBucket::sb1To30, 30, "1-30 dni"},
        {31, TSettlementBucket::sb31To60, 31, "31-60 dni"},      {90, TSettlementBucket::sb61To90, 90, "61-90 dni"},
        {91, TSettlementBucket::sbOver90, 91, "ponad 90 dni"},
    };
    for (const Case& c : cases) {
        // Starts at -1, a value the function does not give, so an output left unset would be
        // noticed.
        int days = -1;
        // Times of day must not count. For one day late the due moment is 46111.7 and the report
        // 46112.3, only 0.6 of a day apart, yet the result has to be 1.
        const TSettlementBucket bucket = SettlementBucketOf(ReportDay - c.DaysLate + 0.7, ReportDay + 0.3, days);
        EXPECT_EQ(bucket, c.Bucket) << c.DaysLate;
        EXPECT_EQ(days, c.Days) << c.DaysLate;
        EXPECT_EQ(SettlementBucketName(bucket), QString::fromUtf8(c.Name));
    }
    int days = -1;
    // A due date of 0 gets its own bucket with 0 days. Read as a real date it would put the
    // invoice over 90 days late.
    EXPECT_EQ(SettlementBucketOf(0, ReportDay, days), TSettlementBucket::sbNoDueDate);
    EXPECT_EQ(days, 0);
    EXPECT_FALSE(IsOverdueBucket(TSettlementBucket::sbNoDueDate));
    EXPECT_TRUE(IsOverdueBucket(TSettlementBucket::sbOver90));
}

// Of eight documents four stay. An item needs an amount other than zero, of either sign, and a
// sales invoice must also be issued.
TEST(SettlementReport, BuildsItemsFromIssuedInvoicesAndOpenPurchases)
{
    // FV/2 has nothing outstanding and drops out. The currencies "eur" and empty test that codes
    // are put in capitals and that a missing one becomes PLN.
    TInvoiceListItems invoices{Invoice(1, QStringLiteral("FV/1"), ReportDay - 1, "100.00"), Invoice(2, QStringLiteral("FV/2"), 0, "0.00"),
                               Invoice(3, QStringLiteral("FV/3"), ReportDay, "10.00", QStringLiteral("eur")),
                               Invoice(4, QStringLiteral("KOR/1"), ReportDay, "-20.00", QString())};
    // The draft and the cancelled invoice have 30.00 outstanding, so only their state can keep
    // them out.
    TInvoiceListItem draft = Invoice(5, QStringLiteral("FV/5"), ReportDay, "30.00");
    draft.State = TInvoiceState::isDraft;
    TInvoiceListItem cancelled = Invoice(6, QStringLiteral("FV/6"), ReportDay, "30.00");
    cancelled.State = TInvoiceState::isCancelled;
    invoices << draft << cancelled;
    // 100 less 120 leaves -20, an overpayment that still has to be shown; Z/2, paid with exactly
    // 100, leaves zero and is skipped.
    TPurchaseInvoice overpaid = Purchase(7, QStringLiteral("Z/1"), ReportDay - 10, "100.00", QStringLiteral("123"));
    overpaid.PaidAmount = Currency::FromInt(120);
    TPurchaseInvoice settled = Purchase(8, QStringLiteral("Z/2"), ReportDay - 10, "100.00", QStringLiteral("123"));
    settled.PaidAmount = Currency::FromInt(100);

    const TSettlementReport r = TSettlementReportBuilder::FromDocuments(invoices, {overpaid, settled}, ReportDay + 0.5);
    // The half day passed in is cut off, so the report is dated at midnight.
    EXPECT_EQ(r.AsOf, EncodeDate(2026, 3, 31));
    // The order of the items is fixed too: overdue first, then the one with no due date, then
    // those not yet due.
    ASSERT_EQ(r.Items.size(), 4);
    EXPECT_EQ(r.Items[0].Number, QStringLiteral("FV/1")); // the overdue one first
    EXPECT_EQ(r.Items[0].DaysOverdue, 1);
    EXPECT_EQ(r.Items[1].Number, QStringLiteral("Z/1"));  // no due date
    EXPECT_EQ(r.Items[1].Outstanding, Currency::FromInt(-20));
    EXPECT_EQ(r.Items[1].Side, TSettlementSide::ssPayable);
    EXPECT_EQ(r.Items[2].Number, QStringLiteral("FV/3"));
    EXPECT_EQ(r.Items[2].CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(r.Items[3].Number, QStringLiteral("KOR/1"));
    EXPECT_EQ(r.Items[3].CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(r.Items[3].Outstanding, Currency::FromInt(-20));
    // The correction with -20 counts as a receivable: the side comes from the kind of document,
    // not from the sign.
    EXPECT_EQ(r.Count(TSettlementSide::ssReceivable), 3);
}

// The numbers differ only in case and the dates are equal, so sorting must treat all 21 items as
// equal and leave them as added. A short list may keep its order even under an unstable sort, so
// the length matters. The buyer does not decide either, since Alfa stays behind the K names.
TEST(SettlementReport, SortKeepsTheBuildersOrderOfEqualItems)
{
    TInvoiceListItems invoices;
    for (int i = 0; i < 20; ++i)
        invoices << Invoice(i + 1, QStringLiteral("fv/a"), ReportDay, "1.00", QStringLiteral("PLN"), QStringLiteral("K%1").arg(i));
    invoices << Invoice(99, QStringLiteral("FV/A"), ReportDay, "1.00");
    const TSettlementReport r = TSettlementReportBuilder::FromDocuments(invoices, {}, ReportDay);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(r.Items[i].DocumentId, i < 20 ? i + 1 : 99);
}

TEST(SettlementReport, CurrenciesTotalsAndSummary)
{
    // A report with no items has its own sentence as a summary and no currencies.
    const TSettlementReport empty;
    EXPECT_EQ(empty.Summary(), QStringLiteral("Brak niezapłaconych faktur."));
    EXPECT_TRUE(empty.Currencies().isEmpty());

    TSettlementReport r = TSettlementReportBuilder::FromDocuments(
        {Invoice(1, QStringLiteral("A"), ReportDay - 40, "100.00", QStringLiteral("EUR")), Invoice(2, QStringLiteral("B"), ReportDay - 1, "1234.50"),
         Invoice(3, QStringLiteral("C"), ReportDay + 3, "200.00"), Invoice(4, QStringLiteral("D"), ReportDay, "5.00", QStringLiteral("CHF"))},
        {}, ReportDay);
    // PLN goes first and the others follow by alphabet, although the input began with EUR.
    EXPECT_EQ(r.Currencies(), (QStringList{"PLN", "CHF", "EUR"}));
    // 1234.50 and 200.00 make 1434.50; the currency may be asked for in small letters. Of these
    // only the first is overdue, as the second falls due in three days.
    EXPECT_EQ(r.Total(TSettlementSide::ssReceivable, QStringLiteral("pln")), Currency::FromString(QStringLiteral("1434.50")));
    EXPECT_EQ(r.OverdueTotal(TSettlementSide::ssReceivable, QStringLiteral("PLN")), Currency::FromString(QStringLiteral("1234.50")));
    EXPECT_EQ(r.BucketTotal(TSettlementSide::ssReceivable, QStringLiteral("EUR"), TSettlementBucket::sb31To60), Currency::FromInt(100));

    // The currency is left unset and the surplus is counted as PLN, like an invoice without a
    // currency.
    TSettlementSurplus surplus;
    surplus.Receivable = true;
    surplus.SourceId = 7;
    surplus.Date = ReportDay - 2;
    surplus.Counterparty = QStringLiteral("Alfa sp. z o.o.");
    surplus.TaxId = QStringLiteral("526-025-02-74");
    surplus.Amount = Currency::FromInt(50);
    // One surplus dated after the report day and one with a zero amount: both must be left out, so
    // SurplusCount is 1.
    TSettlementSurplus later = surplus;
    later.Date = ReportDay + 1;
    TSettlementSurplus zero = surplus;
    zero.Amount = Currency();
    TSettlementReportBuilder::AddSurpluses(r, {surplus, later, zero});
    ASSERT_EQ(r.SurplusCount(), 1);
    // The surplus lowers the total, 1434.50 - 50 = 1384.50, while the overdue amount in the
    // summary stays at 1 234,50.
    EXPECT_EQ(r.Total(TSettlementSide::ssReceivable, QStringLiteral("PLN")), Currency::FromString(QStringLiteral("1384.50")));
    EXPECT_EQ(r.SurplusTotal(TSettlementSide::ssReceivable, QStringLiteral("PLN")), Currency::FromInt(-50));
    EXPECT_EQ(r.Summary(), QStringLiteral("PLN: należności 1 384,50 (po terminie 1 234,50, nadpłaty -50,00), zobowiązania 0,00 (po terminie 0,00); "
                                          "CHF: należności 5,00 (po terminie 0,00), zobowiązania 0,00 (po terminie 0,00); "
                                          "EUR: należności 100,00 (po terminie 100,00), zobowiązania 0,00 (po terminie 0,00)."));
    // The result is dereferenced without a check for the end of the list; the assertion on
    // SurplusCount above guarantees a match.
    const TSettlementItem& item = *std::find_if(r.Items.cbegin(), r.Items.cend(), [](const TSettlementItem& I) { return I.Surplus; });
    EXPECT_EQ(item.Number, QStringLiteral("Nadpłata"));
    EXPECT_EQ(item.KindName(), QStringLiteral("nadpłata klienta"));
    // With no due date a surplus can never be overdue.
    EXPECT_EQ(item.Bucket, TSettlementBucket::sbNoDueDate);

    // One counterparty with and without hyphens in its tax id; the surplus joins its balance.
    const QList<TSettlementBalance> balances = r.Balances();
    // Balances are kept per currency, so one counterparty has three. Here PLN comes last, unlike
    // in Currencies, where it leads.
    ASSERT_EQ(balances.size(), 3);
    EXPECT_EQ(balances[0].CurrencyCode, QStringLiteral("CHF"));
    EXPECT_EQ(balances[2].CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(balances[2].Net(), Currency::FromString(QStringLiteral("1384.50")));
}

TEST(SettlementReport, PrintoutOfAnEmptyAndAFilledReport)
{
    // An empty report still prints its three sections, for sales, purchases and balances, each
    // with a note in place of rows.
    const TPrintDocument empty = TSettlementReport().ToPrintDocument(QStringLiteral("Firma"));
    ASSERT_EQ(empty.Sections.size(), 3);
    EXPECT_EQ(empty.Footer, QStringLiteral("Solvik - QEV Software"));
    EXPECT_EQ(empty.Sections[0].Notes, QStringLiteral("Brak niezapłaconych faktur sprzedaży."));
    EXPECT_EQ(empty.Sections[1].Notes, QStringLiteral("Brak niezapłaconych faktur zakupu."));
    EXPECT_EQ(empty.Sections[2].Notes, QStringLiteral("Brak niezapłaconych faktur."));
    EXPECT_TRUE(empty.Sections[0].Totals.isEmpty());

    // FV/1 and KOR/1 cancel out in PLN, which tests the totals row, while their different buckets
    // keep PLN in the notes.
    TSettlementReport r = TSettlementReportBuilder::FromDocuments(
        {Invoice(1, QStringLiteral("FV/1"), ReportDay - 1, "100.00"), Invoice(2, QStringLiteral("KOR/1"), 0, "-100.00"),
         Invoice(3, QStringLiteral("FV/3"), ReportDay, "10.00", QStringLiteral("EUR"))},
        {}, ReportDay);
    // With no source caption the section title mentions sales invoices; a report from FromSource
    // with a caption has the plain title "Należności".
    r.SourceCaption.clear();
    const TPrintDocument doc = r.ToPrintDocument(QStringLiteral("Firma"));
    EXPECT_TRUE(doc.Landscape);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Firma - na dzień 2026.03.31"));
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Należności (faktury sprzedaży)"));
    ASSERT_EQ(s.Rows.size(), 3);
    // The overdue row is bold and shows its days in column 5. Other rows leave that cell empty
    // instead of printing 0.
    EXPECT_TRUE(s.Rows.Bold(0));
    EXPECT_EQ(s.Rows.Cell(0, 5), QStringLiteral("1"));
    EXPECT_FALSE(s.Rows.Bold(1));
    EXPECT_EQ(s.Rows.Cell(1, 5), QString());
    // PLN nets to zero: only the EUR totals row.
    ASSERT_EQ(s.Totals.size(), 1);
    EXPECT_EQ(s.Totals.Cell(0, 0), QStringLiteral("Razem EUR"));
    // Buckets with no amount are omitted, and the sum without a due date is printed before the
    // 1-30 one.
    EXPECT_EQ(s.Notes, QStringLiteral("Przedziały: PLN - bez terminu: -100,00, 1-30 dni: 100,00; EUR - przed terminem: 10,00."));
    EXPECT_EQ(doc.Sections[2].Notes, QStringLiteral("Saldo dodatnie - kontrahent jest winien firmie, ujemne - firma kontrahentowi."));
}

TEST(SettlementSurplus, PartyAndAmountTexts)
{
    // Takes whole currency units and leaves the date and source unset, as the functions tested
    // here need only party, amount and currency.
    auto surplus = [](const char* ATaxId, const char* AName, int AAmount, const char* ACurrency) {
        TSettlementSurplus s;
        s.TaxId = QString::fromUtf8(ATaxId);
        s.Counterparty = QString::fromUtf8(AName);
        s.Amount = Currency::FromInt(AAmount);
        s.CurrencyCode = QString::fromUtf8(ACurrency);
        return s;
    };
    const TSettlementSurpluses list{surplus("", " ąlfa ", 100, "PLN"), surplus("5260250274", "X", 50, "eur"), surplus("", "ĄLFA", 20, "")};
    // The empty currency counts as PLN, so 100 and 20 make 120,00; "eur" is printed in capitals.
    EXPECT_EQ(SurplusAmountsText(list), QStringLiteral("120,00 PLN, 50,00 EUR"));
    // Tax ids are compared without spaces and hyphens, so this form finds the surplus stored as
    // 5260250274.
    EXPECT_EQ(SurplusesOfParty(list, QStringLiteral(" 526-025 02-74"), QString()).size(), 1);
    // Only A-Z fold: "ą" and "Ą" differ.
    EXPECT_EQ(SurplusesOfParty(list, QString(), QStringLiteral("ąLFA")).size(), 1);
    // An empty currency asks for PLN, the same reading as for the surpluses themselves.
    EXPECT_EQ(SurplusTotalIn(list, QString()), Currency::FromInt(120));
    EXPECT_TRUE(SurplusAmountsText({}).isEmpty());
    // No source is registered at this point, so the answer is a null pointer.
    EXPECT_EQ(SurplusSourceFor(nullptr), nullptr);
}

// Finding a source and its being active are two steps: SettlementSourceFor returns whatever is
// registered, ActiveSettlementSource also needs Handles to agree for the company and the day.
TEST(SettlementSource, OnlyASourceThatHandlesTheCompanyIsActive)
{
    EXPECT_EQ(ActiveSettlementSource(nullptr, 1, ReportDay), nullptr);
    RegisterSettlementSource([](TDbConnection*) { return std::make_shared<TFakeSource>(false); });
    EXPECT_NE(SettlementSourceFor(nullptr), nullptr);
    EXPECT_EQ(ActiveSettlementSource(nullptr, 1, ReportDay), nullptr);
    // A second registration replaces the first without unregistering it.
    RegisterSettlementSource([](TDbConnection*) { return std::make_shared<TFakeSource>(true); });
    ASSERT_NE(ActiveSettlementSource(nullptr, 1, ReportDay), nullptr);
    // Must run before the test ends, as the fake would otherwise be found by later tests in the
    // same process.
    UnregisterSettlementSource();
    EXPECT_EQ(SettlementSourceFor(nullptr), nullptr);

    TSettlementSourceItem item;
    item.Receivable = true;
    item.SettlementId = 5;
    item.Number = QStringLiteral("FV/9");
    item.Gross = Currency::FromInt(10);
    item.CurrencyCode = QStringLiteral(" eur ");
    item.Account = QStringLiteral("200-1");
    // Paid equals Gross, 10 - 10 = 0, so this item is left out and the report has one.
    TSettlementSourceItem paid = item;
    paid.Paid = paid.Gross;
    const TSettlementReport r = TSettlementReportBuilder::FromSource({item, paid}, ReportDay, QStringLiteral("księgi"));
    ASSERT_EQ(r.Items.size(), 1);
    EXPECT_EQ(r.Items[0].CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(r.Items[0].BookSettlementId, 5);
    EXPECT_EQ(r.ToPrintDocument(QStringLiteral("F")).Sections[0].Title, QStringLiteral("Należności"));
}

// The two tax ids are written differently but mean one supplier, and 1230 with -1230 gives zero.
// The refusals further down each start from this correct pair and change one thing.
TEST(SettlementMutualOffset, PairOfOneSupplierThatSumsToZero)
{
    TSettlementReport r = TSettlementReportBuilder::FromDocuments(
        {}, {Purchase(1, QStringLiteral("Z/1"), EncodeDate(2026, 2, 1), "1230.00", QStringLiteral("PL1234567890")),
             Purchase(2, QStringLiteral("KZ/1"), EncodeDate(2026, 2, 5), "-1230.00", QStringLiteral("123-456-78-90"))},
        ReportDay);
    TSettlementItems pair = r.Items;
    ASSERT_EQ(pair.size(), 2);
    // Puts Z/1 first whatever order the report chose, since the checks below go by index.
    if (pair[0].DocumentId != 1)
        std::swap(pair[0], pair[1]);
    EXPECT_EQ(CheckMutualOffset(pair), QString());
    const QList<TPurchasePayment> payments = MutualOffsetPayments(pair);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[0].PurchaseId, 1);
    // Both payments get the later of the two issue dates, 5 February, so neither is dated before
    // its invoice.
    EXPECT_EQ(payments[0].PaymentDate, EncodeDate(2026, 2, 5));
    EXPECT_EQ(payments[1].PaymentDate, EncodeDate(2026, 2, 5));
    // Each payment equals the outstanding amount of its own invoice with its sign, so both
    // invoices end at zero. The notes refer to the other invoice of the pair.
    EXPECT_EQ(payments[0].Amount, Currency::FromInt(1230));
    EXPECT_EQ(payments[1].Amount, Currency::FromInt(-1230));
    EXPECT_EQ(payments[0].Notes, QStringLiteral("Rozliczenie wzajemne z fakturą KZ/1"));
    EXPECT_EQ(payments[1].Notes, QStringLiteral("Rozliczenie wzajemne z fakturą Z/1"));
    EXPECT_EQ(payments[0].PaymentForm, TPaymentForm::pfNone);

    TSettlementItems wrong = pair;
    // 1230 - 1000 leaves 230.
    wrong[1].Outstanding = Currency::FromInt(-1000);
    const QString amounts = QStringLiteral("Kwoty pozostałe faktur Z/1 (1 230,00) i KZ/1 (-1 000,00) nie zerują się - rozliczyć wzajemnie można "
                                           "tylko faktury, których suma wynosi 0,00.");
    EXPECT_EQ(CheckMutualOffset(wrong), amounts);
    // MutualOffsetPayments repeats the check and throws the same text, so a caller that skips
    // CheckMutualOffset gets no payments for a wrong pair.
    EXPECT_EQ(MessageOf<EArgumentException>([&] { MutualOffsetPayments(wrong); }), amounts);

    const QString pairs = QStringLiteral("Zaznacz na liście dwie faktury (Ctrl + kliknięcie) - rozlicza się je parami.");
    EXPECT_EQ(CheckMutualOffset({pair[0]}), pairs);
    // The number of items is checked before anything else: the list repeats an invoice, but the
    // message is about pairs.
    EXPECT_EQ(CheckMutualOffset({pair[0], pair[1], pair[0]}), pairs);
    TSettlementItems surplus = pair;
    // The amounts still cancel out, so only the Surplus flag can cause the refusal.
    surplus[1].Surplus = true;
    EXPECT_EQ(CheckMutualOffset(surplus),
              QStringLiteral("Nadpłaty nie rozlicza się wzajemnie z fakturą - nadpłatę rozlicza się w oknie wyciągów bankowych."));
    TSettlementItems sale = pair;
    sale[0].Side = TSettlementSide::ssReceivable;
    EXPECT_EQ(CheckMutualOffset(sale), QStringLiteral("Rozliczenie wzajemne dotyczy zobowiązań - zaznacz dwie faktury zakupu."));
    // The same invoice twice adds up to 2460, yet the message is about different invoices, so
    // identity is checked before the amounts.
    EXPECT_EQ(CheckMutualOffset({pair[0], pair[0]}), QStringLiteral("Zaznacz dwie różne faktury."));
    TSettlementItems other = pair;
    // The supplier name is still the same on both; the tax id alone separates them.
    other[1].TaxId = QStringLiteral("9999999999");
    EXPECT_EQ(CheckMutualOffset(other), QStringLiteral("Faktury Z/1 i KZ/1 mają różnych dostawców - rozliczyć wzajemnie można tylko faktury tego "
                                                       "samego dostawcy."));
    TSettlementItems euro = pair;
    // As bare numbers 1230 PLN and -1230 EUR give zero, so the currency needs a check of its own.
    euro[1].CurrencyCode = QStringLiteral("EUR");
    EXPECT_EQ(CheckMutualOffset(euro), QStringLiteral("Faktury Z/1 i KZ/1 są w różnych walutach."));
    // The key loses the country prefix even in small letters, along with spaces and hyphens.
    EXPECT_EQ(MutualOffsetTaxKey(QStringLiteral("pl 123-456-78-90")), QStringLiteral("1234567890"));
    // An empty list has no issue date to choose from and gives 0.
    EXPECT_EQ(MutualOffsetDate({}), 0);
}
