/*
 * Checks the VAT exemption limit on two levels. The first tests call the rules directly with
 * documents made in memory: the proportional limit, what is excluded, the day of exceeding, and
 * the defaults of a new invoice. The later ones write invoices into a test database and let the
 * reader turn them into the same kind of summary, with company data and daily reports supplied by
 * stubs. The fixture installs the company data before each test and removes both stubs afterwards.
 * Most amounts are chosen to land exactly on a limit or a rounding boundary.
 */
#include "db/testing/TestDatabase.h"
#include "db/uDbParams.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatFiscalReportSource.h"
#include "vat/windows/uVatExemption.h"

#include "VatWindowsSupport.h"

#include <gtest/gtest.h>

namespace {

// Makes a document for the rules alone. The id is the same for each one and the reason is empty,
// so tests tell them apart by number, date and amount.
TVatExemptionDocument Sale(TDateTime ADate, const char* ANumber, const char* ACounted, const char* AExcluded = "0",
                           TVatExemptionSource ASource = TVatExemptionSource::vesInvoice)
{
    return TVatExemptionDocument::Make(ASource, 1, ADate, QString::fromLatin1(ANumber), QStringLiteral("Nabywca"), Zl(ACounted), Zl(AExcluded),
                                       QString());
}

TEST(VatExemptionRules, ProportionalLimitInWholeGrosze)
{
    const Currency limit = Zl("240000");
    // From 1 July to 31 December there are 184 days, the first one included: 240 000 × 184 / 365 =
    // 120 986,301..., rounded to 120 986,30.
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(limit, 2025, EncodeDate(2025, 7, 1)), Zl("120986.30"));
    // A start on 1 January covers all 365 days, so nothing is taken off. A start in another year,
    // earlier or later, or no start date at all also leaves the limit whole.
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(limit, 2025, EncodeDate(2025, 1, 1)), limit);
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(limit, 2025, EncodeDate(2024, 7, 1)), limit);
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(limit, 2025, EncodeDate(2026, 2, 1)), limit);
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(limit, 2025, 0), limit);
    // No limit stays no limit; the proportion must not turn it into some amount.
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(Currency(), 2025, EncodeDate(2025, 7, 1)), Currency());
    // A leap year divides by 366: 240 000 × 1 / 366 = 655,737...
    EXPECT_EQ(TVatExemptionRules::ProportionalLimit(limit, 2024, EncodeDate(2024, 12, 31)), Zl("655.74"));

    // Build applies the proportion by itself and has to manage without a single document: no days
    // and a zero total.
    const TVatExemptionSummary s = TVatExemptionRules::Build(2025, true, limit, EncodeDate(2025, 7, 1), {});
    EXPECT_EQ(s.StartDate, EncodeDate(2025, 7, 1));
    EXPECT_TRUE(s.LimitText().contains(QStringLiteral("(proporcjonalnie od rozpoczęcia działalności ")));
    EXPECT_TRUE(s.Days.isEmpty());
    EXPECT_EQ(s.Total, Currency());
}

TEST(VatExemptionRules, ExclusionsAndTheArticle43Basis)
{
    // Excluded tells whether a non-empty reason is expected; an empty reason means that the sale
    // counts towards the limit.
    struct Case {
        const char* Category;
        const char* Basis;
        bool Excluded;
    };
    // Category 7 depends on its legal basis: article 43 or 135 excludes it, in any letter case and
    // with or without the dot and space. The number must end there, so art. 430 does not match,
    // and neither does a word that merely ends in art, like part43. Categories 5, 6_2, 8 and 9 are
    // excluded without a basis, while category 1 counts even when article 43 is given.
    const Case cases[] = {
        {"7", "Art.43 ust. 1 pkt 37", true},  {"7", "ART. 43 ust. 1 pkt 37 ustawy", true}, {"7", "art 135 dyrektywy", true},
        {"7", "art. 430", false},             {"7", "art. 113 ust. 1", false},             {"7", "part43", false},
        {"5", "", true},                      {"6_2", "", true},                           {"8", "", true},
        {"9", "", true},                      {"1", "art. 43", false},                     {"6_1", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TVatExemptionRules::ExclusionReason(QString::fromLatin1(c.Category), QString::fromUtf8(c.Basis)).isEmpty(), c.Excluded)
            << c.Category << " " << c.Basis;
    // The space here is a non-breaking one, which a pattern that knows only the ordinary space
    // would miss.
    EXPECT_TRUE(TVatExemptionRules::IsArt43Basis(QStringLiteral("art.\u00A043 ust. 1")));
}

TEST(VatExemptionRules, LimitIsExceededOnlyAboveIt)
{
    const Currency limit = Zl("1000");
    // 600 + 400 is exactly the limit, which is not yet exceeding it. The documents are passed
    // latest first, so the first day showing 600 proves that Build sorts them by date.
    const TVatExemptionSummary equal = TVatExemptionRules::Build(
        2025, true, limit, 0, {Sale(EncodeDate(2025, 3, 2), "B", "400"), Sale(EncodeDate(2025, 3, 1), "A", "600")});
    // A date of 0 means that the limit was not exceeded.
    EXPECT_EQ(equal.ExceededOn, 0.0);
    EXPECT_EQ(equal.Remaining(), Currency());
    EXPECT_EQ(equal.Days.size(), 2);
    EXPECT_EQ(equal.Days[0].Cumulative, Zl("600"));
    // The reminder is already due when nothing remains, before the limit is exceeded.
    EXPECT_TRUE(equal.NeedsReminder());

    // The total reaches 1 000 on 2 March, and 5 March adds 0,01 and 5, which makes 1 005,01. The
    // sale of 31 December 2024 belongs to another year and must be dropped, from the document list
    // as well as from the total.
    const TVatExemptionSummary over = TVatExemptionRules::Build(
        2025, true, limit, 0,
        {Sale(EncodeDate(2025, 3, 1), "A", "600"), Sale(EncodeDate(2025, 3, 2), "B", "400"), Sale(EncodeDate(2025, 3, 5), "C", "0.01"),
         Sale(EncodeDate(2025, 3, 5), "R", "5", "0", TVatExemptionSource::vesFiscalReport), Sale(EncodeDate(2024, 12, 31), "Old", "999")});
    EXPECT_EQ(over.ExceededOn, EncodeDate(2025, 3, 5));
    EXPECT_EQ(over.Total, Zl("1005.01"));
    ASSERT_EQ(over.Days.size(), 3);
    EXPECT_EQ(over.Days[2].Invoices, Zl("0.01"));
    EXPECT_EQ(over.Days[2].Fiscal, Zl("5"));
    // The invoice and the daily report of 5 March share one day row, with their amounts in
    // separate columns.
    EXPECT_EQ(over.Days[2].Documents, 2);
    EXPECT_EQ(over.Documents.size(), 4);
    EXPECT_TRUE(over.StatusText().startsWith(QStringLiteral("przekroczono limit zwolnienia z VAT ")));
    // The reminder shows 0,00 as the remainder although the total is 5,01 over, and names the day
    // of exceeding in a separate paragraph.
    EXPECT_TRUE(over.ReminderText().contains(QStringLiteral("pozostało: 0,00 zł.\r\n\r\nLimit przekroczono ")));

    const TPrintDocument doc = over.ToPrintDocument(QStringLiteral("Alfa"));
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& sec = doc.Sections[0];
    EXPECT_EQ(doc.Title, QStringLiteral("Ewidencja sprzedaży 2025"));
    // Rows count from 0, so row 2 is 5 March, the day the limit was exceeded. The day before it is
    // not bold, although it used the limit up exactly.
    EXPECT_TRUE(sec.Rows.Bold(2));
    EXPECT_FALSE(sec.Rows.Bold(1));
    EXPECT_EQ(sec.Totals.Cell(0, 0), QStringLiteral("Razem"));

    // An empty limit means that none is known. It must not be taken as a limit of zero, which the
    // first sale would exceed.
    const TVatExemptionSummary none = TVatExemptionRules::Build(2025, true, Currency(), 0, {Sale(EncodeDate(2025, 3, 1), "A", "600")});
    EXPECT_FALSE(none.HasLimit());
    EXPECT_TRUE(none.StatusText().isEmpty());
    EXPECT_TRUE(none.LimitText().startsWith(QStringLiteral("Brak limitu zwolnienia z VAT na rok 2025")));
}

TEST(VatExemptionRules, InvoiceDefaultsAndVersions)
{
    const TDateTime day = EncodeDate(2025, 5, 10);
    // With no earlier basis to copy, an exempt seller gets article 113 with ust. 1, or with ust. 9
    // when the business started in the year of the invoice, as in the next check.
    const TInvoiceVatDefaults fresh = TVatExemptionRules::InvoiceDefaults(true, TExemptionBasis::ebNone, QString(), 0, day);
    EXPECT_EQ(fresh.Exemption, TExemptionBasis::ebAct);
    EXPECT_EQ(fresh.ExemptionText, QStringLiteral("art. 113 ust. 1 ustawy o VAT"));
    EXPECT_EQ(TVatExemptionRules::InvoiceDefaults(true, TExemptionBasis::ebNone, QString(), EncodeDate(2025, 3, 1), day).ExemptionText,
              QStringLiteral("art. 113 ust. 9 ustawy o VAT"));
    // A basis that is already in use wins over the standard text and is only trimmed.
    const TInvoiceVatDefaults kept =
        TVatExemptionRules::InvoiceDefaults(true, TExemptionBasis::ebAct, QStringLiteral(" art. 43 ust. 1 pkt 37 "), 0, day);
    EXPECT_EQ(kept.Exemption, TExemptionBasis::ebAct);
    EXPECT_EQ(kept.ExemptionText, QStringLiteral("art. 43 ust. 1 pkt 37"));
    // A seller who is not exempt gets no exemption, whatever the other arguments would allow.
    const TInvoiceVatDefaults active = TVatExemptionRules::InvoiceDefaults(false, TExemptionBasis::ebNone, QString(), 0, day);
    EXPECT_FALSE(active.SellerExempt);
    EXPECT_EQ(active.Exemption, TExemptionBasis::ebNone);

    TVatSettings exempt;
    exempt.ValidFrom = EncodeDate(2025, 1, 1);
    exempt.Status = TVatPayerStatus::vpsExemptSubjective;
    TVatSettings active2;
    active2.ValidFrom = EncodeDate(2025, 9, 1);
    active2.Status = TVatPayerStatus::vpsActive;
    // The versions are passed newest first. Each is in force from its own date until the next one
    // starts, so 31 August is still exempt and 1 September is not.
    const TVatSettingsList versions{active2, exempt};
    EXPECT_TRUE(TVatExemptionRules::IsExemptAt(versions, EncodeDate(2025, 8, 31)));
    EXPECT_FALSE(TVatExemptionRules::IsExemptAt(versions, EncodeDate(2025, 9, 1)));
    // One exempt day is enough for the year to count as exempt, and 2025 has eight such months. In
    // 2024 no version was in force yet, which is not treated as exempt.
    EXPECT_TRUE(TVatExemptionRules::IsExemptInYear(versions, 2025));
    EXPECT_FALSE(TVatExemptionRules::IsExemptInYear(versions, 2026));
    EXPECT_FALSE(TVatExemptionRules::IsExemptInYear(versions, 2024));
    const TVatStatusProfile p = TVatExemptionRules::Profile(versions);
    EXPECT_TRUE(p.EverActive && p.EverExempt && p.ShowsVatRegisters());
}

// Company data of a seller exempt since 2020, with a limit of 1 000 zł for 2025 and none for other
// years. The public fields are the answer about sales from before the move to the program, and a
// test may change them between two calls of the reader.
class TExemptCompanyData : public TNoVatCompanyData {
public:
    bool HasVatSettings() override { return true; }
    TVatSettingsList GetVatSettings(qint32) override
    {
        TVatSettings v;
        v.ValidFrom = EncodeDate(2020, 1, 1);
        v.Status = TVatPayerStatus::vpsExemptSubjective;
        return {v};
    }
    Currency VatExemptionLimit(qint32 AYear) override { return AYear == 2025 ? Currency::FromInt(1000) : Currency(); }
    // The result tells what is known of the earlier sales; the date and the amount go back through
    // the reference arguments.
    TVatOpeningSales SalesBeforeTransition(qint32, qint32, TDateTime& ATransition, Currency& ASalesGross) override
    {
        ATransition = Transition;
        ASalesGross = Opening;
        return Answer;
    }
    TVatOpeningSales Answer = TVatOpeningSales::vosNone;
    TDateTime Transition = 0;
    Currency Opening;
};

// Members are initialised in the order they are declared, and that matters here: the migrations
// are registered before the database is built, and the company is added to a database that already
// exists. Moving FRegistered below Db would change that order.
class VatExemptionReaderTest : public ::testing::Test {
protected:
    bool FRegistered = RegisterInvoiceMigrations();
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    std::shared_ptr<TExemptCompanyData> Data = std::make_shared<TExemptCompanyData>();

    void SetUp() override
    {
        EnsureInvoiceTables(&Db.Connection());
        // The factory hands out the same shared object each time, so changes made through Data
        // reach a reader that already exists.
        SetVatCompanyDataFactory([this](TDbConnection*) { return Data; });
    }
    // The factory holds the fixture's this pointer, and the report source may have been set by a
    // test. Both are kept outside the fixture, so they are cleared here and cannot affect the next
    // test.
    void TearDown() override
    {
        ClearVatCompanyDataFactory();
        ClearVatFiscalReportSource();
    }

    // The kind matters to Monitor, which answers only for a business; one test changes it to get a
    // refusal.
    TCompany Company()
    {
        TCompany c;
        c.Id = CompanyId;
        c.Kind = TCompanyKind::ckBusiness;
        c.ShortName = QStringLiteral("Alfa");
        return c;
    }

    // The defaults describe an ordinary invoice in złoty that counts. Tests fill the fields by
    // position, so a new one belongs at the end. A Sale of 0 means no separate sale date, and the
    // issue date is used then. Inside this struct the name Currency is the field and hides the
    // money type.
    struct TInvoiceSpec {
        const char* Number;
        TDateTime Issue;
        TDateTime Sale = 0;
        const char* Currency = "PLN";
        double Rate = 0;
        const char* Kind = "VAT";
        int CorrectionType = 0;
        bool Receipt = false;
        const char* Basis = nullptr;
        int State = 2;
    };

    // Writes the three parts of an invoice that the reader needs: the header, one summary row for
    // each category and net amount, and the buyer. Returns the id of the new header, which a
    // correction needs for its links.
    int AddInvoice(const TInvoiceSpec& A, std::initializer_list<std::pair<const char*, const char*>> ASummary, const char* ABuyer = "Kupiec")
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                                   "waluta, kurs_waluty, faktura_do_paragonu, typ_korekty, zwolnienie, podstawa_zwolnienia) "
                                                   "VALUES (:f, :k, :s, :n, :dw, :ds, :w, :kurs, :p, :t, :z, :pz)"));
        SetParamInt(q, QStringLiteral("f"), CompanyId);
        SetParamText(q, QStringLiteral("k"), QString::fromLatin1(A.Kind));
        SetParamInt(q, QStringLiteral("s"), A.State);
        SetParamText(q, QStringLiteral("n"), QString::fromLatin1(A.Number));
        SetParamDate(q, QStringLiteral("dw"), A.Issue);
        SetParamDate(q, QStringLiteral("ds"), A.Sale);
        SetParamText(q, QStringLiteral("w"), QString::fromLatin1(A.Currency));
        SetParamFloat(q, QStringLiteral("kurs"), A.Rate, true);
        SetParamBool(q, QStringLiteral("p"), A.Receipt);
        SetParamInt(q, QStringLiteral("t"), A.CorrectionType, true);
        // The exemption flag follows from Basis: a given text sets it to 1, and a null pointer
        // stores 0 with an empty text.
        SetParamInt(q, QStringLiteral("z"), A.Basis ? 1 : 0);
        SetParamText(q, QStringLiteral("pz"), A.Basis ? QString::fromUtf8(A.Basis) : QString());
        q.ExecSQL();
        // Takes the highest id as that of the row just inserted, which holds as long as ids grow
        // and nobody else writes to this test database.
        const int id = Scalar(QStringLiteral("SELECT MAX(id) FROM faktura")).toInt();
        int order = 0;
        for (const auto& [category, net] : ASummary) {
            TDbQuery s(Db.Connection(), QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) VALUES (:i, :k, :n)"));
            SetParamInt(s, QStringLiteral("i"), id);
            SetParamText(s, QStringLiteral("k"), QString::fromLatin1(category));
            SetParamCurrency(s, QStringLiteral("n"), Zl(net));
            s.ExecSQL();
            ++order;
        }
        TDbQuery b(Db.Connection(), QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa) VALUES (:i, 2, 1, :n)"));
        SetParamInt(b, QStringLiteral("i"), id);
        SetParamText(b, QStringLiteral("n"), QString::fromUtf8(ABuyer));
        b.ExecSQL();
        return id;
    }

    // Links a correction to an invoice it corrects. The place in the list is passed in, so a test
    // can insert the links in another order than the one they are numbered in.
    void AddCorrected(int ACorrection, TDateTime AOriginalIssue, int AOrder)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, numer, data_wystawienia) "
                                                   "VALUES (:i, :o, 'FV/ORG', :d)"));
        SetParamInt(q, QStringLiteral("i"), ACorrection);
        SetParamInt(q, QStringLiteral("o"), AOrder);
        SetParamDate(q, QStringLiteral("d"), AOriginalIssue);
        q.ExecSQL();
    }

    // Reads the first field of the first row. A query without rows gives an empty QVariant, which
    // toInt() turns into 0.
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }

    // The pointer leads into the summary's own list, so the summary must outlive it. A null result
    // means that the document was left out, which several tests expect.
    const TVatExemptionDocument* Find(const TVatExemptionSummary& S, const char* ANumber)
    {
        for (const TVatExemptionDocument& d : S.Documents)
            if (d.Number == QString::fromLatin1(ANumber))
                return &d;
        return nullptr;
    }
};

TEST_F(VatExemptionReaderTest, InvoicesCountInZlotyOnTheDayOfTheirSale)
{
    // 100 × 4,2567 = 425,67 zł.
    AddInvoice({"FV/EUR", EncodeDate(2025, 2, 3), 0, "EUR", 4.2567}, {{"1", "100.00"}});
    // 0,15 × 4,3 = 0,645, which lies halfway and must round up to 0,65. The currency code in small
    // letters has to be accepted too.
    AddInvoice({"FV/HALF", EncodeDate(2025, 2, 4), 0, "eur", 4.3}, {{"1", "0.15"}});
    // A foreign invoice without a rate cannot be converted. It is left out and named in a warning,
    // so the gap in the total is visible.
    AddInvoice({"FV/NORATE", EncodeDate(2025, 2, 5), 0, "USD", 0}, {{"1", "10.00"}});
    // The sale date decides the year: this invoice is issued in 2026 but counts in 2025, while
    // FV/JAN, issued in 2025, belongs to 2024.
    AddInvoice({"FV/DEC", EncodeDate(2026, 1, 5), EncodeDate(2025, 12, 31)}, {{"1", "50.00"}});
    AddInvoice({"FV/JAN", EncodeDate(2025, 1, 5), EncodeDate(2024, 12, 31)}, {{"1", "70.00"}});
    // One invoice with both kinds of sale: 300 is excluded by its article 43 basis and 20 counts,
    // as the basis affects only category 7.
    AddInvoice({"FV/ZW", EncodeDate(2025, 3, 1), 0, "PLN", 0, "VAT", 0, false, "Art.43 ust. 1 pkt 37"}, {{"7", "300.00"}, {"1", "20.00"}});
    // An invoice to a receipt stays on the list with nothing counted, because the daily report of
    // the cash register already holds that sale. Counting both would double it.
    AddInvoice({"FV/PAR", EncodeDate(2025, 3, 2), 0, "PLN", 0, "VAT", 0, true}, {{"1", "40.00"}});
    // The last value is the state; with 3 instead of the default 2 the invoice is skipped
    // altogether.
    AddInvoice({"FV/DRAFT", EncodeDate(2025, 3, 3), 0, "PLN", 0, "VAT", 0, false, nullptr, 3}, {{"1", "999.00"}});
    const int original = AddInvoice({"FV/ORG", EncodeDate(2025, 4, 1)}, {{"1", "200.00"}});
    const int correction = AddInvoice({"KOR/1", EncodeDate(2025, 6, 1), 0, "PLN", 0, "KOR", 1}, {{"1", "-20.00"}});
    // The links are inserted in reverse. A correction of type 1 goes back to the date of the first
    // original by its place in the list, 1 April, so taking the first inserted row would give 20
    // April instead.
    AddCorrected(correction, EncodeDate(2025, 4, 20), 2);
    AddCorrected(correction, EncodeDate(2025, 4, 1), 1);
    // A correction of type 2 stays on its own issue date and needs no link to an original.
    AddInvoice({"KOR/2", EncodeDate(2025, 6, 2), 0, "PLN", 0, "KOR", 2}, {{"1", "-10.00"}});
    Q_UNUSED(original);

    TVatExemptionReader reader(&Db.Connection(), Company());
    const TVatExemptionSummary s = reader.Summary(2025);
    EXPECT_TRUE(s.Exempt);
    EXPECT_EQ(s.Limit, Zl("1000"));
    ASSERT_NE(Find(s, "FV/EUR"), nullptr);
    EXPECT_EQ(Find(s, "FV/EUR")->Counted, Zl("425.67"));
    EXPECT_EQ(Find(s, "FV/EUR")->Counterparty, QStringLiteral("Kupiec"));
    EXPECT_EQ(Find(s, "FV/HALF")->Counted, Zl("0.65"));
    EXPECT_EQ(Find(s, "FV/NORATE"), nullptr);
    EXPECT_TRUE(s.Warnings.contains(QStringLiteral("Faktura FV/NORATE w walucie bez kursu - nie wliczona.")));
    ASSERT_NE(Find(s, "FV/DEC"), nullptr);
    EXPECT_EQ(Find(s, "FV/DEC")->Date, EncodeDate(2025, 12, 31));
    EXPECT_EQ(Find(s, "FV/JAN"), nullptr);
    EXPECT_EQ(Find(s, "FV/ZW")->Counted, Zl("20"));
    EXPECT_EQ(Find(s, "FV/ZW")->Excluded, Zl("300"));
    EXPECT_EQ(Find(s, "FV/ZW")->Reason, QStringLiteral("sprzedaż zwolniona z art. 43 (art. 113 ust. 2 pkt 2)"));
    EXPECT_EQ(Find(s, "FV/PAR")->Counted, Currency());
    EXPECT_EQ(Find(s, "FV/PAR")->Reason, QStringLiteral("faktura do paragonu - sprzedaż w raporcie dobowym kasy"));
    EXPECT_EQ(Find(s, "FV/DRAFT"), nullptr);
    EXPECT_EQ(Find(s, "KOR/1")->Date, EncodeDate(2025, 4, 1));
    EXPECT_EQ(Find(s, "KOR/1")->Counted, Zl("-20"));
    EXPECT_EQ(Find(s, "KOR/2")->Date, EncodeDate(2025, 6, 2));
    // 425,67 + 0,65 + 50 + 20 + 200 - 20 - 10
    EXPECT_EQ(s.Total, Zl("666.32"));

    // The temporary summary lives until the end of this statement, so the pointer may be compared
    // here but not kept.
    EXPECT_TRUE(Find(reader.Summary(2024), "FV/JAN") != nullptr);
}

TEST_F(VatExemptionReaderTest, OpeningSalesAndDailyReports)
{
    // The opening turnover of 900,01 is chosen so that the 100 of the daily report takes the total
    // to 1 000,01, one grosz over the limit.
    Data->Answer = TVatOpeningSales::vosTurnover;
    Data->Transition = EncodeDate(2025, 5, 1);
    Data->Opening = Zl("900.01");
    SetVatFiscalReportSource([](TDbConnection&, qint32, TDateTime, TDateTime) {
        TVatFiscalReport r;
        r.Id = 5;
        r.ReportNo = 7;
        r.SaleDate = EncodeDate(2025, 5, 2);
        r.DeviceNo = QStringLiteral("ABC1");
        TInvoiceSummaryItem a;
        a.Net = Zl("81.30");
        a.Vat = Zl("18.70");
        TInvoiceSummaryItem b;
        b.Category = TVatSummaryCategory::vsc3;
        b.Net = Zl("18.70");
        r.VatSummary = {a, b};
        return TVatFiscalReports{r};
    });
    AddInvoice({"FV/OUT", EncodeDate(2025, 4, 10)}, {{"1", "10.00"}});
    // Marks each invoice in the table as coming from outside the program, so it has to run after
    // AddInvoice. FV/OUT is then listed without counting, since the opening turnover already
    // covers it.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET spoza_programu = 1"));

    TVatExemptionReader reader(&Db.Connection(), Company());
    const TVatExemptionSummary s = reader.Summary(2025);
    ASSERT_EQ(s.Documents.size(), 3);
    EXPECT_EQ(s.Documents[0].Number, QStringLiteral("FV/OUT"));
    EXPECT_EQ(s.Documents[0].Reason, QStringLiteral("sprzed przejścia - w obrotach z Danych początkowych"));
    EXPECT_EQ(s.Documents[1].Source, TVatExemptionSource::vesOpening);
    // The opening turnover is dated the day before the transition, which puts it after the April
    // invoice and before the report of 2 May.
    EXPECT_EQ(s.Documents[1].Date, EncodeDate(2025, 4, 30));
    EXPECT_EQ(s.Documents[2].Number, QStringLiteral("Raport dobowy nr 7"));
    EXPECT_EQ(s.Documents[2].Counterparty, QStringLiteral("Kasa ABC1"));
    EXPECT_EQ(s.Documents[2].Counted, Zl("100"));
    EXPECT_EQ(s.ExceededOn, EncodeDate(2025, 5, 2));

    // The same reader is asked again, so it must fetch the company data at each Summary and not
    // keep the first answer. Missing turnover gives a warning and no error.
    Data->Answer = TVatOpeningSales::vosNoTurnover;
    const TVatExemptionSummary unknown = reader.Summary(2025);
    ASSERT_EQ(unknown.Warnings.size(), 1);
    EXPECT_TRUE(unknown.Warnings[0].startsWith(QStringLiteral("Brak obrotów roku 2025 sprzed przejścia do programu (Dane początkowe)")));
}

TEST_F(VatExemptionReaderTest, DefaultsOfANewInvoiceAndTheMonitor)
{
    TVatExemptionReader reader(&Db.Connection(), Company());
    // Asked before any invoice exists, so the standard text is the only one available.
    EXPECT_EQ(reader.InvoiceDefaults(EncodeDate(2025, 5, 1)).ExemptionText, QStringLiteral("art. 113 ust. 1 ustawy o VAT"));
    AddInvoice({"FV/A", EncodeDate(2025, 2, 1), 0, "PLN", 0, "VAT", 0, false, "art. 43 ust. 1 pkt 18"}, {});
    // This later invoice has state 3, so its basis must not displace the one from FV/A.
    AddInvoice({"FV/C", EncodeDate(2025, 3, 1), 0, "PLN", 0, "VAT", 0, false, "stary", 3}, {});
    const TInvoiceVatDefaults d = reader.InvoiceDefaults(EncodeDate(2025, 5, 1));
    EXPECT_TRUE(d.SellerExempt);
    EXPECT_EQ(d.Exemption, TExemptionBasis::ebAct);
    EXPECT_EQ(d.ExemptionText, QStringLiteral("art. 43 ust. 1 pkt 18"));

    TVatExemptionSummary s;
    // Monitor returns whether there is anything to watch and fills the summary for the year of the
    // given day.
    EXPECT_TRUE(reader.Monitor(EncodeDate(2025, 5, 1), s));
    EXPECT_EQ(s.Year, 2025);
    TCompany person = Company();
    person.Kind = TCompanyKind::ckRevenueRecords;
    TVatExemptionReader notBusiness(&Db.Connection(), person);
    EXPECT_FALSE(notBusiness.Monitor(EncodeDate(2025, 5, 1), s));
    // The summary still held 2025 from the call above, so a year of 0 shows that a refusal clears
    // it and leaves no old figures behind.
    EXPECT_EQ(s.Year, 0);
    EXPECT_THROW(TVatExemptionReader(nullptr, person), EArgumentNilException);
}

} // namespace
