/*
 * Runs the CIT adjustment sources against real ledger repositories on a test database, from booked
 * documents through the items the sources return to the tax base the calculator works out.
 * Constructing the books context links the adjustment providers into a global list and destroying
 * it removes them, so the calculator tests take their providers from that list. The fixture
 * prepares one company, the year 2025 and a small chart; its helpers save documents, approve them
 * and find the settlement an entry opened. Tests that go on into 2026 add that year and its
 * accounts themselves, since accounts belong to a year.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrLinkCit.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Currency LcAmount(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

QStringList LcProviderCodes()
{
    // Keeps the order of the provider list. The test compares the whole list, so a changed linking
    // order shows up as well as a missing or extra provider.
    QStringList codes;
    for (const auto& p : CitAdjustmentProviders())
        codes << p->Code();
    return codes;
}

// Filled by position in the braces of the tests, so the order of the fields matters. A
// SettlementId of 0 names no item, and the entry on a settlement account then opens its own;
// another value refers to an existing item. Rate counts only together with CurrencyAmount.
struct TLcLine {
    TKrSide Side;
    const char* Account;
    const char* Amount;
    qint32 SettlementId = 0;
    const char* CurrencyAmount = nullptr; // EUR when given
    double Rate = 0;
};

class TLcRates : public IKrRateSource {
public:
    // Gives 4.35 for whatever currency and day is asked, with the asked day as the date of the
    // rate. The FX test books 1000 EUR at 4.30, so the year-end valuation compares 4350 with 4300
    // and finds a gain of 50.
    bool AverageRate(const QString&, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) override
    {
        ARate = 4.35;
        ARateDate = ADate;
        ATable = QStringLiteral("252/A/NBP/2025");
        return true;
    }
};

// A company kept in books with the settlements, the accruals and the fixed-asset register, the books context
// over it and the year 2025 with its chart.
class KrLinkCitTest : public ::testing::Test {
protected:
    // The steps depend on each other: the company is saved first because its Id goes into the year
    // and the journals, the tables must exist before the year is created, and the accounts need
    // the Id of the year.
    KrLinkCitTest()
    {
        InitCompany(Firm, TCompanyKind::ckBusiness);
        Firm.ShortName = QStringLiteral("Alfa");
        Firm.Name = QStringLiteral("Alfa sp. z o.o.");
        Firm.Nip = QStringLiteral("5260250274");
        Companies.Save(Firm);
        Context.SetCompany(Firm);
        Context.CreateSchema();
        Year = AddYear(2025);
        Context.Journals().EnsureDefaultJournals(Firm.Id, QStringLiteral("anna"));
        for (const char* n : {"130", "700", "750", "751"})
            Account(Year.Id, n, false);
        // Parents are saved before their sub-accounts. 201 and 202 themselves keep no settlements;
        // in this chart only 201-01 and 202-01 do, so the tests open their items there.
        for (const char* n : {"750-02", "751-02", "201", "202"})
            Account(Year.Id, n, false);
        for (const char* n : {"201-01", "202-01"})
            Account(Year.Id, n, true);
        Account(Year.Id, "131", false, "EUR");
        Account(Year.Id, "221", false);
        Account(Year.Id, "402", false, "", ktcDeductibleCost);
    }
    ~KrLinkCitTest() override
    {
        // The destructor body runs before the members are destroyed, so the context and the
        // database still exist while these two modules are taken out of the global registrations.
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    }

    TKrYear AddYear(int AYear)
    {
        TKrYear y;
        // The year covers the whole calendar year, so 2025 ends on the day before 2026 starts; the
        // FX reversal is found through that. Callers go on with the Id of the returned year.
        InitKrYear(y, Firm.Id, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        Context.Books().CreateYear(y, QStringLiteral("test"));
        return y;
    }
    TKrAccount Account(qint32 AYearId, const char* ANumber, bool ASettlement, const char* ACurrency = "",
                       TKrTaxCategory ACategory = ktcNone)
    {
        TKrAccount a;
        InitKrAccount(a, 0, AYearId);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Settlement = ASettlement;
        a.CurrencyCode = QString::fromLatin1(ACurrency);
        a.TaxCategory = ACategory;
        Context.Books().SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    // A document date of 0 is the posting day.
    TKrDocument Doc(const TKrYear& AYear, TDateTime ADate, std::initializer_list<TLcLine> ALines, const char* ANumber,
                    TKrSourceKind ASource = kskManual, qint32 ASourceId = 0, TDateTime ADue = 0, TDateTime ADocumentDate = 0)
    {
        TKrDocument d;
        InitKrDocument(d, Firm.Id, AYear.Id);
        d.PostingDate = ADate;
        d.DocumentDate = ADocumentDate != 0 ? ADocumentDate : ADate;
        d.DueDate = ADue;
        d.Source = ASource;
        d.SourceId = ASourceId;
        // Opening balances go to the journal BO and every other source kind to PK, so a test
        // chooses the journal through ASource alone.
        d.JournalCode = ASource == kskOpeningBalance ? QStringLiteral("BO") : QStringLiteral("PK");
        d.DocumentNumber = QString::fromLatin1(ANumber);
        d.Description = QStringLiteral("Dokument ") + d.DocumentNumber;
        for (const TLcLine& l : ALines) {
            TKrEntry e;
            e.Side = l.Side;
            e.AccountNumber = QString::fromLatin1(l.Account);
            e.Amount = LcAmount(l.Amount);
            e.SettlementId = l.SettlementId;
            // Amount is not worked out from the rate: a currency line must give both, as in 4300
            // for 1000 EUR at 4.30. Without a currency amount the currency fields of the entry
            // keep their defaults.
            if (l.CurrencyAmount) {
                e.CurrencyCode = QStringLiteral("EUR");
                e.CurrencyAmount = LcAmount(l.CurrencyAmount);
                e.Rate = l.Rate;
            }
            d.Entries.append(e);
        }
        // Saving alone leaves the document in the buffer. The FX test relies on this for its
        // unapproved reversal.
        Context.Journals().Save(d, QStringLiteral("anna"));
        return d;
    }
    // Saved and approved.
    TKrDocument Post(const TKrYear& AYear, TDateTime ADate, std::initializer_list<TLcLine> ALines, const char* ANumber,
                     TKrSourceKind ASource = kskManual, qint32 ASourceId = 0, TDateTime ADue = 0, TDateTime ADocumentDate = 0)
    {
        TKrDocument d = Doc(AYear, ADate, ALines, ANumber, ASource, ASourceId, ADue, ADocumentDate);
        // Approve gets only the Id, so the document returned here still shows its state before
        // approval. Its Id is what the callers need; OpenedBy reads the document again.
        Context.Journals().Approve(d.Id, QStringLiteral("szef"));
        return d;
    }
    // The item opened by the document's first entry.
    TKrSettlement OpenedBy(const TKrDocument& ADocument)
    {
        // The settlement entry must stand first in the lines given to Post, as in 202-01 before
        // 402 and 221, because only entry 0 is looked up. A miss is recorded as a failure and an
        // empty settlement is returned, since the test goes on.
        TKrSettlement s;
        EXPECT_TRUE(Context.Settlements().FindByEntry(Context.Journals().GetDocument(ADocument.Id).Entries.at(0).Id, s));
        return s;
    }
    void Exec(const QString& ASql) { TDbQuery(Db.Connection(), ASql).ExecSQL(); }

    TSignedInAdmin SignedIn;
    // Declared before Db so that the migrations and modules are registered by the time the
    // database is created. The chain stops at the first registration that returns false, leaving
    // the later ones undone.
    bool FRegistered = RegisterKrMigrations() && RegisterKrJournalMigrations() && RegisterKrSettlementModule()
        && RegisterKrAccrualModule() && RegisterFixedAssetMigrations() && RegisterKrSchemeMigrations()
        && RegisterKrSourceSettingsMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    // Holds pointers to the connection and to Companies, so it must stay declared after both:
    // members are destroyed in reverse order, and the context has to go first.
    TKrBooksContext Context{TKrProgramData{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}}};
    TCompany Firm;
    TKrYear Year;
};

// "number received booked amount: day amount, …" of a note.
QString LcNoteText(const TKrCitInterestItem& ANote)
{
    QString text = QStringLiteral("%1 %2 %3 %4:").arg(ANote.Number, ANote.Received ? QStringLiteral("otrzymana") : QStringLiteral("wystawiona"),
                                                       TKrCitProvider::DateText(ANote.BookedDate), ANote.Amount.ToPlainString());
    // The payments keep the order of the note, so comparing the texts checks it too. A note
    // without payments ends at the colon.
    for (const TKrCitPayment& p : ANote.Payments)
        text += u' ' + TKrCitProvider::DateText(p.Date) + u'=' + p.Amount.ToPlainString();
    return text;
}

} // namespace

// The providers exist exactly as long as the context: six codes after it is built, none after the
// reset. Interest, fixed assets and the others need no session set-up, while payroll stays out
// because the session has no repository for it.
TEST(KrLinkCitSources, TheBooksContextLinksTheSourcesWhileItLives)
{
    TSignedInAdmin signedIn;
    TTestDatabase db;
    TCompanyRepository companies(&db.Connection());
    auto context = std::make_unique<TKrBooksContext>(TKrProgramData{&db.Connection(), &companies, QStringLiteral("Ardeno"), {}});
    // No payroll repository in the session: no payroll provider.
    EXPECT_EQ(LcProviderCodes(), (QStringList{"ART15B", "AMORTYZACJA", "RMK", "ROZNICE_KURSOWE", "SAMOCHODY", "ODSETKI"}));
    const TKrCitProviderSources sources = TKrLinkCit::Sources(context.get());
    EXPECT_FALSE(sources.Payroll);
    EXPECT_TRUE(sources.UnpaidInvoices && sources.Depreciation && sources.Accruals && sources.Fx && sources.Vehicles && sources.Interest);
    context.reset();
    EXPECT_TRUE(LcProviderCodes().isEmpty());

    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrLinkCit::Sources(nullptr); }),
              QString::fromUtf8("Źródła korekt CIT wymagają kontekstu ksiąg."));
    // Each function only constructs a source on a null repository, so the message has to come from
    // the constructor itself and not from a later read.
    const std::pair<std::function<void()>, const char*> nils[] = {
        {[] { TKrCitUnpaidLiabilitySource s(nullptr); }, "Zobowiązania z art. 15b wymagają repozytorium rozrachunków."},
        {[] { TKrCitFixedAssetDepreciationSource s(nullptr); }, "Korekty amortyzacji wymagają repozytorium amortyzacji bilansowej."},
        {[] { TKrCitAccrualRepositorySource s(nullptr); }, "Korekty RMK wymagają repozytorium rozliczeń międzyokresowych."},
        {[] { TKrCitFxReportSource s(nullptr); }, "Różnice kursowe dla CIT wymagają repozytorium wyceny walut."},
        {[] { TKrCitSettlementInterestSource s(nullptr); }, "Noty odsetkowe dla CIT wymagają repozytorium rozrachunków."},
    };
    for (const auto& [make, message] : nils)
        EXPECT_EQ(MessageOf<EArgumentNilException>(make), QString::fromUtf8(message));
}

// ItemOf is checked without a database. For the revenue it drops the time, 31 March 18:00 becoming
// 31 March, and reports BookTaxAmount as the book amount: 300 was booked but 0 of it is taxable,
// so the item sets 0 against the tax amount of 900.
TEST(KrLinkCitSources, AccrualMonthsTakeTheTaxPartOfTheBookingAndTheirSide)
{
    TKrAccrualTaxMonth revenue;
    revenue.Date = EncodeDateTime(2025, 3, 31, 18, 0, 0, 0);
    revenue.AccrualId = 4;
    revenue.Name = QStringLiteral("Abonament z góry");
    revenue.IsRevenue = true;
    revenue.BookAmount = LcAmount("300");
    revenue.BookTaxAmount = LcAmount("0"); // the counter account is no taxable revenue
    revenue.TaxAmount = LcAmount("900");
    revenue.IncomeSource = kisCapitalGains;
    const TKrCitAccrualItem r = TKrCitAccrualRepositorySource::ItemOf(revenue);
    EXPECT_EQ(r.Date, EncodeDate(2025, 3, 31));
    EXPECT_EQ(r.AccrualId, 4);
    EXPECT_EQ(r.Name, revenue.Name);
    EXPECT_EQ(r.Kind, kraRevenues);
    EXPECT_EQ(r.BookAmount, Currency());
    EXPECT_EQ(r.TaxAmount, LcAmount("900"));
    EXPECT_EQ(r.IncomeSource, kisCapitalGains);

    // IsRevenue keeps its default here, which has to come out as a cost. A month without an income
    // source counts as operating.
    TKrAccrualTaxMonth cost;
    cost.BookAmount = LcAmount("120");
    cost.BookTaxAmount = LcAmount("120");
    cost.IncomeSource = kisNone;
    const TKrCitAccrualItem c = TKrCitAccrualRepositorySource::ItemOf(cost);
    EXPECT_EQ(c.Kind, kraCosts);
    EXPECT_EQ(c.BookAmount, LcAmount("120"));
    EXPECT_EQ(c.IncomeSource, kisOperating);
}

TEST_F(KrLinkCitTest, DepreciationItemsOfCardsWithAnAmountInTheRange)
{
    // The tax plan gives 12000 * 20% / 12 = 200 a month and the balance plan 12000 / 120 = 100, so
    // swapped amounts would be noticed. A card without depreciation needs both methods switched
    // off, the tax one on the card and the balance one in the plan; otherwise one of the two
    // amounts would still appear.
    auto card = [&](const char* ANumber, TDateTime AEntry, bool ADepreciated = true) {
        TFixedAsset a = NewFixedAsset(Firm.Id, fakTangible, AEntry);
        a.InventoryNumber = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral(" Laptop ");
        a.KstSymbol = QStringLiteral("580");
        a.InitialValue = Currency::FromInt(12000);
        a.Rate = Currency::FromInt(20); // 200,00 a month from the month after the entry
        if (!ADepreciated)
            a.Method = dmNone;
        Context.FixedAssets().Save(a);
        TFixedAssetBalancePlan plan = NewBalancePlan(a.Id);
        plan.Method = ADepreciated ? bmLinear : bmNone;
        plan.UsefulLifeMonths = 120; // 100,00 a month
        Context.FixedAssetBalance().SavePlan(plan, QStringLiteral("jan"));
        return a;
    };
    const TFixedAsset working = card("ST/1", EncodeDate(2025, 1, 10));
    card("ST/2", EncodeDate(2025, 3, 5)); // nothing before April
    card("ST/3", EncodeDate(2025, 1, 10), false); // not depreciated at all
    const TFixedAsset impaired = card("ST/4", EncodeDate(2025, 1, 10), false);
    // An impairment alone brings a card into the result. ST/4 has no write-offs, but its 500 of 20
    // March lies in the range, so it is returned with both amounts at zero; ST/3, set up the same
    // way without the event, is left out.
    TFixedAssetBalanceEvent impairment;
    impairment.AssetId = impaired.Id;
    impairment.Date = EncodeDate(2025, 3, 20);
    impairment.Kind = bekImpairment;
    impairment.Amount = LcAmount("500");
    Context.FixedAssetBalance().AddEvent(impairment, QStringLiteral("jan"));
    Context.FixedAssetBalance().Enable(Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), QStringLiteral("jan"));

    TKrCitFixedAssetDepreciationSource source(&Context.FixedAssetBalance());
    // The range ends at 10:00 on 31 March, yet March counts in full and the item carries the plain
    // day.
    const TKrCitDepreciationItems items = source.GetDepreciation(Firm.Id, EncodeDate(2025, 3, 1), EncodeDateTime(2025, 3, 31, 10, 0, 0, 0));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].AssetId, working.Id);
    // The name joins the inventory number and the card's name, whose surrounding blanks are
    // trimmed.
    EXPECT_EQ(items[0].AssetName, QStringLiteral("ST/1 Laptop"));
    EXPECT_EQ(items[0].Date, EncodeDate(2025, 3, 31));
    EXPECT_EQ(items[0].BookAmount, LcAmount("100"));
    EXPECT_EQ(items[0].TaxAmount, LcAmount("200"));
    EXPECT_EQ(items[0].Impairment, Currency());
    EXPECT_EQ(items[1].AssetId, impaired.Id);
    EXPECT_EQ(items[1].BookAmount, Currency());
    EXPECT_EQ(items[1].TaxAmount, Currency());
    EXPECT_EQ(items[1].Impairment, LcAmount("500"));
}

TEST_F(KrLinkCitTest, FxDifferencesOfTheReportAndTheValuationsStillInTheBuffer)
{
    Post(Year, EncodeDate(2025, 11, 5), {{ksDebit, "131", "4300", 0, "1000", 4.3}, {ksCredit, "700", "4300", 0, "1000", 4.3}}, "WB/11");
    TLcRates rates;
    // Execute books the valuation but does not approve it, so its document is still in the buffer.
    // The first checks below depend on that and must stay ahead of the Approve call.
    const TKrFxValuation valuation = Context.Valuations().Execute(Year.Id, &rates, QStringLiteral("anna"));
    TKrCitFxReportSource source(&Context.Valuations());
    // Turns each item into one line of kind, date, gain/loss, description and income source, so a
    // single comparison covers all of these and the number of items.
    auto texts = [&](qint32 ACompany, qint32 AYear, TDateTime ATo, bool AApprovedOnly) {
        QStringList r;
        for (const TKrCitFxItem& i : source.GetFxDifferences(ACompany, AYear, ATo, AApprovedOnly))
            r << QStringLiteral("%1 %2 %3/%4 %5 %6").arg(int(i.Kind)).arg(TKrCitProvider::DateText(i.Date), i.Gain.ToPlainString(),
                                                            i.Loss.ToPlainString(), i.Description)
                     .arg(int(i.IncomeSource));
        return r;
    };
    const QString buffered = QStringLiteral("%1 2025-12-31 50.00/0.00 %2 (bufor) %3")
                                 .arg(int(kfiValuation))
                                 .arg(Context.Journals().GetDocument(valuation.DocumentId).Description)
                                 .arg(int(kisOperating));
    EXPECT_EQ(texts(Firm.Id, Year.Id, EncodeDate(2025, 12, 31), false), QStringList{buffered});
    // The one buffered item has to vanish under each filter in turn: approved only, an end day one
    // before the valuation, another company and another year.
    EXPECT_TRUE(texts(Firm.Id, Year.Id, EncodeDate(2025, 12, 31), true).isEmpty());
    EXPECT_TRUE(texts(Firm.Id, Year.Id, EncodeDate(2025, 12, 30), false).isEmpty());
    EXPECT_TRUE(texts(Firm.Id + 1, Year.Id, EncodeDate(2025, 12, 31), false).isEmpty());
    EXPECT_TRUE(texts(Firm.Id, Year.Id + 100, EncodeDate(2025, 12, 31), false).isEmpty());

    // Approved, the valuation comes from the report once, and a gain account of capital gains moves every item.
    Context.Journals().Approve(valuation.DocumentId, QStringLiteral("szef"));
    // The valuation is already booked and approved at this point, so the item can only change to
    // capital gains if the income source is read from the account when the report is made, not
    // stored with the valuation.
    Exec(QStringLiteral("UPDATE kr_konto SET zrodlo_przychodow = %1 WHERE numer = '750-02'").arg(KrIncomeSourceToDb(kisCapitalGains)));
    const QStringList approved = texts(Firm.Id, Year.Id, EncodeDate(2025, 12, 31), false);
    ASSERT_EQ(approved.size(), 1);
    EXPECT_TRUE(approved[0].startsWith(QStringLiteral("%1 2025-12-31 50.00/0.00 ").arg(int(kfiValuation)))) << approved[0].toStdString();
    EXPECT_FALSE(approved[0].contains(QStringLiteral("(bufor)")));
    EXPECT_TRUE(approved[0].endsWith(QStringLiteral(" %1").arg(int(kisCapitalGains))));

    // Last year's reversal in the buffer, found through the day before the year's start; the chart copied
    // into the year keeps the gain account's income source.
    const TKrYear next = AddYear(2026);
    // With the link to the previous year removed only the dates connect the two: 2026 starts on 1
    // January, so the year that ended on 31 December 2025 is taken as the one before.
    Exec(QStringLiteral("UPDATE kr_rok SET id_kr_rok_poprzedni = NULL WHERE id = %1").arg(next.Id));
    // Has to follow the update of 750-02 above, because the reversal is expected to carry the
    // capital gains source that the copied account brings into 2026.
    Context.Books().CopyAccounts(Year.Id, next.Id, QStringLiteral("test"));
    const TKrDocument reversal = Doc(next, EncodeDate(2026, 1, 1), {{ksDebit, "750-02", "50"}, {ksCredit, "700", "50"}}, "ODWR");
    // Doc makes a manual document, so this link is what marks it as the reversal of the valuation.
    // It is reported as a gain of -50.00 and not as a loss of 50.00, taking back the gain of the
    // year before.
    Exec(QStringLiteral("UPDATE kr_wycena SET id_kr_dokument_odwrocenia = %1 WHERE id = %2").arg(reversal.Id).arg(valuation.Id));
    EXPECT_EQ(texts(Firm.Id, next.Id, EncodeDate(2026, 1, 31), false),
              QStringList{QStringLiteral("%1 2026-01-01 -50.00/0.00 Dokument ODWR (bufor) %2").arg(int(kfiReversal)).arg(int(kisCapitalGains))});
}

TEST_F(KrLinkCitTest, InterestNotesOnceUnderTheirFirstItemWithThePaymentsOfTheCarriedOnes)
{
    // A debit on 201-01 makes the note an issued one, a credit on 202-01 a received one. This note
    // of 100 gets 40 in December, so 60 is left to carry into 2026.
    const TKrSettlement issued =
        OpenedBy(Post(Year, EncodeDate(2025, 11, 10), {{ksDebit, "201-01", "100"}, {ksCredit, "700", "100"}}, "NO/1", kskNote));
    Post(Year, EncodeDate(2025, 12, 5), {{ksCredit, "201-01", "40", issued.Id}, {ksDebit, "130", "40"}}, "WB/1");
    const TKrSettlement received =
        OpenedBy(Post(Year, EncodeDate(2025, 12, 15), {{ksCredit, "202-01", "30"}, {ksDebit, "700", "30"}}, "NO/2", kskNote));
    const TKrSettlement paid =
        OpenedBy(Post(Year, EncodeDate(2025, 10, 1), {{ksDebit, "201-01", "50"}, {ksCredit, "700", "50"}}, "NO/3", kskNote));
    Post(Year, EncodeDate(2025, 10, 20), {{ksCredit, "201-01", "50", paid.Id}, {ksDebit, "130", "50"}}, "WB/2");
    // Opens an item on the same account as the issued notes, but the document is not of the note
    // kind, so no list below may contain it.
    Post(Year, EncodeDate(2025, 10, 2), {{ksDebit, "201-01", "500"}, {ksCredit, "700", "500"}}, "FV/1");

    const TKrYear next = AddYear(2026);
    Context.Books().CopyAccounts(Year.Id, next.Id, QStringLiteral("test"));
    // Carries the open parts over, 60 of NO/1 and 30 of NO/2, with 700 taking the difference of 30
    // so that both sides come to 60. The entries name the old items, yet new items are opened for
    // the new year, and the last payment is booked against the new one.
    const TKrSettlement carried = OpenedBy(Post(next, EncodeDate(2026, 1, 1),
                                                {{ksDebit, "201-01", "60", issued.Id}, {ksCredit, "202-01", "30", received.Id},
                                                 {ksCredit, "700", "30"}},
                                                "BO", kskOpeningBalance));
    ASSERT_NE(carried.Id, issued.Id);
    Post(next, EncodeDate(2026, 2, 10), {{ksCredit, "201-01", "60", carried.Id}, {ksDebit, "130", "60"}}, "WB/3");
    Post(next, EncodeDate(2026, 3, 5), {{ksDebit, "201-01", "20"}, {ksCredit, "700", "20"}}, "NO/4", kskNote);

    TKrCitSettlementInterestSource source(&Context.Settlements());
    auto notes = [&](TDateTime AFrom, TDateTime ATo) {
        QStringList r;
        for (const TKrCitInterestItem& n : source.GetInterestNotes(Firm.Id, AFrom, ATo)) {
            EXPECT_EQ(n.IncomeSource, kisOperating);
            r << LcNoteText(n);
        }
        // Sorted because the order in which the source returns the notes is not part of what is
        // checked here.
        std::sort(r.begin(), r.end());
        return r;
    };
    // The note paid in full and booked before the period is left out, the one booked after it too.
    EXPECT_EQ(notes(EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 28)),
              (QStringList{"NO/1 wystawiona 2025-11-10 100.00: 2025-12-05=40.00 2026-02-10=60.00",
                           "NO/2 otrzymana 2025-12-15 30.00:"}));
    // Payments are cut off by the end of the range only. Here the 60 paid in February 2026 is
    // missing from NO/1, while the 2026 range above still lists the 40 paid in December 2025,
    // before it began.
    EXPECT_EQ(notes(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)),
              (QStringList{"NO/1 wystawiona 2025-11-10 100.00: 2025-12-05=40.00", "NO/2 otrzymana 2025-12-15 30.00:",
                           "NO/3 wystawiona 2025-10-01 50.00: 2025-10-20=50.00"}));
    // Up to December the range also takes in NO/4 of 5 March, next to NO/1 and NO/2. NO/1 must
    // appear under the Id of its 2025 item and not a second time under the carried one.
    const TKrCitInterestItems all = source.GetInterestNotes(Firm.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const TKrCitInterestItem& n) { return n.Id == issued.Id; }));
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const TKrCitInterestItem& n) { return n.Id == carried.Id; }));
}

TEST_F(KrLinkCitTest, ARepositoryErrorReachesTheCalculationWhole)
{
    TKrCitCalculator calculator(&Context.Books(), &Context.CitStore(), Context.Journals().TurnoverSource());
    EXPECT_TRUE(calculator.AutomaticAdjustments(Year, 12, false, {}).isEmpty()); // the linked providers, nothing to adjust

    // Each case pairs a table with the provider that reads it and a direct read through the same
    // source. The direct read supplies the repository's own message, which the calculator's error
    // must then contain in full.
    const struct {
        const char* Table;
        const char* Provider;
        std::function<void()> Read;
    } cases[] = {
        {"kr_rozliczenie", "ART15B",
         [&] { TKrCitUnpaidLiabilitySource(&Context.Settlements()).GetUnpaidInvoices(Firm.Id, Year.DateFrom, Year.DateTo); }},
        {"kr_rmk", "RMK",
         [&] { TKrCitAccrualRepositorySource(&Context.Accruals()).GetAccruals(Firm.Id, Year.DateFrom, Year.DateTo, false); }},
        {"kr_wycena", "ROZNICE_KURSOWE",
         [&] { TKrCitFxReportSource(&Context.Valuations()).GetFxDifferences(Firm.Id, Year.Id, Year.DateTo, false); }},
        {"kr_rozrachunek", "ODSETKI",
         [&] { TKrCitSettlementInterestSource(&Context.Settlements()).GetInterestNotes(Firm.Id, Year.DateFrom, Year.DateTo); }},
    };
    const TKrCitAdjustmentProviders linked = CitAdjustmentProviders();
    for (const auto& c : cases) {
        const auto provider = std::find_if(linked.begin(), linked.end(), [&](const auto& p) { return p->Code() == QString::fromLatin1(c.Provider); });
        ASSERT_NE(provider, linked.end()) << c.Provider;
        // Only the provider of this case is left in, so the error cannot come from another one
        // that happens to read the same table.
        calculator.SetProviders({*provider});
        // Renaming the table makes the next read fail in the database. The checks up to the rename
        // back are EXPECTs, which do not leave the loop, so the table gets its name again before
        // the next case.
        Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_x").arg(QString::fromLatin1(c.Table)));
        const QString error = MessageOf(c.Read);
        EXPECT_FALSE(error.isEmpty()) << c.Table;
        EXPECT_EQ(MessageOf<EKrCitError>([&] { calculator.AutomaticAdjustments(Year, 12, false, {}); }),
                  QStringLiteral("Korekty automatyczne „%1”: %2").arg((*provider)->Name(), error))
            << c.Table;
        Exec(QStringLiteral("ALTER TABLE %1_x RENAME TO %1").arg(QString::fromLatin1(c.Table)));
    }
}

TEST_F(KrLinkCitTest, UnpaidLiabilitiesNameThePurchaseOrTheirOwnItem)
{
    // 1 230,00 with 1 000,00 of deductible cost, issued 20.01, due 31.01, posted in February.
    auto liability = [&](const char* ANumber, TKrSourceKind ASource, qint32 ASourceId) {
        return OpenedBy(Post(Year, EncodeDate(2025, 2, 5), {{ksCredit, "202-01", "1230"}, {ksDebit, "402", "1000"}, {ksDebit, "221", "230"}},
                             ANumber, ASource, ASourceId, EncodeDate(2025, 1, 31), EncodeDate(2025, 1, 20)));
    };
    // The three differ only in their source. A purchase invoice with an Id, here 77, is reported
    // under that Id; a manual document and a purchase invoice with source Id 0 have none to give,
    // so they fall back to the Id of their settlement.
    const TKrSettlement purchase = liability("FZ/1", kskPurchaseInvoice, 77);
    const TKrSettlement manual = liability("FZ/2", kskManual, 0);
    const TKrSettlement unlinked = liability("FZ/3", kskPurchaseInvoice, 0);
    // Counted from the due date of 31 January the 90th day is 1 May, so 230 is paid in time and
    // 500 on 10 June is late. The source returns both and leaves the judgement to its caller.
    Post(Year, EncodeDate(2025, 4, 20), {{ksDebit, "202-01", "230", purchase.Id}, {ksCredit, "130", "230"}}, "WB/4");
    Post(Year, EncodeDate(2025, 6, 10), {{ksDebit, "202-01", "500", purchase.Id}, {ksCredit, "130", "500"}}, "WB/6");

    const TKrCitUnpaidInvoices invoices = TKrCitUnpaidLiabilitySource(&Context.Settlements())
                                              .GetUnpaidInvoices(Firm.Id, EncodeDate(2025, 1, 1), EncodeDateTime(2025, 6, 30, 12, 0, 0, 0));
    ASSERT_EQ(invoices.size(), 3);
    // Call it only with a number that is in the list, since the result of the search is
    // dereferenced at once.
    const auto byNumber = [&](const char* ANumber) {
        return *std::find_if(invoices.begin(), invoices.end(), [&](const TKrCitUnpaidInvoice& i) { return i.Number == QString::fromLatin1(ANumber); });
    };
    const TKrCitUnpaidInvoice fz1 = byNumber("FZ/1");
    EXPECT_EQ(fz1.InvoiceId, 77);
    EXPECT_EQ(fz1.ContractorName, QStringLiteral("202-01"));
    EXPECT_EQ(fz1.IssueDate, EncodeDate(2025, 1, 20));
    EXPECT_EQ(fz1.DueDate, EncodeDate(2025, 1, 31));
    // The cost belongs to the posting day, 5 February, not to the issue date of 20 January. Its
    // amount is the 1000 on 402 alone; the 230 on 221 is only part of the gross.
    EXPECT_EQ(fz1.CostDate, EncodeDate(2025, 2, 5));
    EXPECT_EQ(fz1.Gross, LcAmount("1230"));
    EXPECT_EQ(fz1.CostAmount, LcAmount("1000"));
    EXPECT_EQ(fz1.IncomeSource, kisOperating);
    ASSERT_EQ(fz1.Payments.size(), 2); // the one in time too
    EXPECT_EQ(fz1.Payments[0].Date, EncodeDate(2025, 4, 20));
    EXPECT_EQ(fz1.Payments[0].Amount, LcAmount("230"));
    EXPECT_EQ(fz1.Payments[1].Date, EncodeDate(2025, 6, 10));
    EXPECT_EQ(fz1.Payments[1].Amount, LcAmount("500"));
    EXPECT_EQ(byNumber("FZ/2").InvoiceId, manual.Id);
    EXPECT_EQ(byNumber("FZ/3").InvoiceId, unlinked.Id);
}

// The review's year: a laptop booked on 010 and an insurance booked on the accruals account, both unpaid all
// year, reach the costs through the write-offs and the accrual months; art. 15b takes back what they carried.
TEST_F(KrLinkCitTest, Art15bTakesBackTheWriteOffsAndAccrualMonthsOfAnUnpaidInvoice)
{
    // The fixture's chart belongs to 2025, so this year gets its own accounts. The tax categories
    // on 700 and on 400 to 402 are what brings their turnover into the tax base.
    const TKrYear y = AddYear(2026);
    for (const char* n : {"010", "070", "130", "221", "640", "202"})
        Account(y.Id, n, false);
    Account(y.Id, "202-01", true);
    Account(y.Id, "700", false, "", ktcTaxableRevenue);
    for (const char* n : {"400", "401", "402"})
        Account(y.Id, n, false, "", ktcDeductibleCost);

    Post(y, EncodeDate(2026, 6, 30), {{ksDebit, "130", "40000"}, {ksCredit, "700", "40000"}}, "PK/1");
    Post(y, EncodeDate(2026, 6, 30), {{ksDebit, "401", "6400"}, {ksCredit, "130", "6400"}}, "PK/2");
    // The laptop from a purchase, due 24.02 (the 90th day 25.05); its card written off from March, 180,00 a month.
    Post(y, EncodeDate(2026, 2, 10), {{ksCredit, "202-01", "8856"}, {ksDebit, "010", "7200"}, {ksDebit, "221", "1656"}}, "FZ/2/2026",
         kskPurchaseInvoice, 501, EncodeDate(2026, 2, 24));
    TFixedAsset laptop = NewFixedAsset(Firm.Id, fakTangible, EncodeDate(2026, 2, 10));
    laptop.InventoryNumber = QStringLiteral("ST/1");
    laptop.Name = QStringLiteral("Laptop");
    laptop.KstSymbol = QStringLiteral("487");
    laptop.InitialValue = Currency::FromInt(7200);
    laptop.Rate = Currency::FromInt(30);
    laptop.Document = QStringLiteral("Faktura FZ/2/2026");
    // Matches the source Id 501 of the purchase posted above and so ties the card to the unpaid
    // invoice.
    laptop.PurchaseInvoiceId = 501;
    Context.FixedAssets().Save(laptop);
    // The whole year's write-off, ten months of 180, is booked once in December. The adjustment
    // expected in May therefore has to take its months from the card's plan and not from the
    // ledger.
    Post(y, EncodeDate(2026, 12, 31), {{ksDebit, "400", "1800"}, {ksCredit, "070", "1800"}}, "AM/2026");
    // The insurance for the year, due 19.01 (the 90th day 19.04), settled 250,00 a month by "Zaksięguj miesiąc".
    const TKrSettlement insurance =
        OpenedBy(Post(y, EncodeDate(2026, 1, 5), {{ksCredit, "202-01", "3000"}, {ksDebit, "640", "3000"}}, "FZ/1/2026", kskManual, 0,
                      EncodeDate(2026, 1, 19)));
    TKrAccrual policy =
        KrLinkPrepaidCost(Firm.Id, QStringLiteral("Ubezpieczenie OC"), "402", 3000, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // The insurance was posted as a manual document without an invoice Id, so the number is the
    // link. It is written with a leading blank and in lower case and must still match FZ/1/2026.
    policy.SourceNumber = QStringLiteral(" fz/1/2026");
    Context.Accruals().Save(policy, QStringLiteral("anna"));
    // Periods that are not months are skipped. The twelve months book 250 each, which puts the
    // full 3000 on 402.
    for (const TKrPeriod& p : Context.Books().GetPeriods(y.Id))
        if (p.IsMonth())
            Context.Journals().Approve(Context.Accruals().PostPeriod(Firm.Id, p.Id, QStringLiteral("anna")).Id, QStringLiteral("szef"));

    TKrCitCalculator calculator(&Context.Books(), &Context.CitStore(), Context.Journals().TurnoverSource());
    const TKrCitAdjustmentProviders linked = CitAdjustmentProviders();
    const auto art15b = std::find_if(linked.begin(), linked.end(), [](const auto& p) { return p->Code() == QStringLiteral("ART15B"); });
    ASSERT_NE(art15b, linked.end());
    // Without providers the base comes from the ledger alone: 40000 - 6400 - 1800 - 3000 = 28800.
    // With art. 15b the 1800 and the 3000 are taken back, giving 33600.
    calculator.SetProviders({});
    EXPECT_EQ(calculator.Calculate(y.Id, 12, false).BaseOperating, LcAmount("28800"));
    calculator.SetProviders({*art15b});
    const TKrCitAdvance year = calculator.Calculate(y.Id, 12, false);
    EXPECT_EQ(year.BaseOperating, LcAmount("33600"));
    // Sums only the cost decreases; other kinds add nothing. The 4800 is 1800 for the laptop and
    // 3000 for the insurance.
    Currency decreases;
    for (const TKrCitAdjustment& a : year.AutoAdjustments)
        decreases += a.Kind == kcaCostDecrease ? a.Amount : Currency();
    EXPECT_EQ(decreases, LcAmount("4800"));
    // By the 90th day the insurance had carried January to March, the laptop March and April.
    const QString atDeadline = QStringLiteral("zmniejszenie kosztów %1 zł z odpisów amortyzacyjnych");
    // The insurance reaches its 90th day in April and has carried three months of 250 by then, so
    // 750 is taken back in period 4.
    EXPECT_TRUE(std::any_of(year.AutoAdjustments.begin(), year.AutoAdjustments.end(), [&](const TKrCitAdjustment& a) {
        return a.PeriodNumber == 4 && a.Description.contains(atDeadline.arg(QStringLiteral("750,00")));
    }));
    // For the laptop the day falls in May, after two write-offs of 180, so 360 is taken back in
    // period 5.
    EXPECT_TRUE(std::any_of(year.AutoAdjustments.begin(), year.AutoAdjustments.end(), [&](const TKrCitAdjustment& a) {
        return a.PeriodNumber == 5 && a.Description.contains(atDeadline.arg(QStringLiteral("360,00")));
    }));

    // The insurance paid on 15 October: what it took back returns and its last three months stay costs.
    Post(y, EncodeDate(2026, 10, 15), {{ksDebit, "202-01", "3000", insurance.Id}, {ksCredit, "130", "3000"}}, "WB/10");
    // The 3000 of the insurance is a cost again, while the laptop stays unpaid and its 1800 stays
    // taken back: 28800 + 1800 = 30600.
    EXPECT_EQ(calculator.Calculate(y.Id, 12, false).BaseOperating, LcAmount("30600"));
}
