/*
 * Checks how the VAT of a month or quarter becomes one source document for the books. The fixture
 * writes register entries and stored JPK files to a test database, while a replaceable company
 * data object says whether and how the company settles VAT. The source picks the periods ending in
 * the asked range, takes the exact VAT from the register and the declared whole amounts from a
 * usable file, or from the register when there is none. The difference between the two is booked
 * as rounding, which most of the expected figures come down to. The replaced company data factory
 * is global, so it has to be reset after each test.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "ledger/links/uKrBankSource.h"
#include "ledger/links/uKrVatSource.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"

namespace {

// VAT settings from 2026 as the test sets them; none before.
class TKrVatTestData : public TNoVatCompanyData {
public:
    // The tests change these two fields between calls. The source sees the change because the
    // factory hands out this same object.
    bool Complete = true;
    TVatPeriod Period = TVatPeriod::vpMonthly;
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        if (!Complete || ADate < EncodeDate(2026, 1, 1))
            return false;
        TVatSettings::Init(ASettings, ACompanyId, ADate);
        ASettings.Period = Period;
        // The blanks are deliberate: the office code still has to end up as the reference URZAD
        // with id 1471.
        ASettings.TaxOfficeCode = QStringLiteral(" 1471 ");
        return true;
    }
};

Currency KrVatMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

Currency KrVatValue(const TKrSourceDocument& ADocument, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(ADocument.Values, QString::fromLatin1(AName));
}

QString KrVatSource(const TKrSourceDocument& ADocument)
{
    return TKrNamedTextArrayHelper::TextOf(ADocument.Attributes, QStringLiteral("ZRODLO"));
}

// The elements carry a namespace prefix and P_48 has blanks around its number, so every file built
// here also tests that the reader copes with both.
QString KrVatFile(qint64 AP38, qint64 AP48, qint64 AP51)
{
    return QStringLiteral("<?xml version=\"1.0\"?><tns:JPK xmlns:tns=\"x\"><tns:Deklaracja><tns:PozycjeSzczegolowe>"
                          "<tns:P_38>%1</tns:P_38><tns:P_48> %2 </tns:P_48><tns:P_51>%3</tns:P_51>"
                          "</tns:PozycjeSzczegolowe></tns:Deklaracja></tns:JPK>")
        .arg(AP38)
        .arg(AP48)
        .arg(AP51);
}

class KrVatSourceTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    // Members are initialised in the order of declaration, so the migrations are registered before
    // Db is created. Moving this line below Db would reverse that.
    bool FRegistered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    int Company = Db.AddCompany();
    std::shared_ptr<TKrVatTestData> Data = std::make_shared<TKrVatTestData>();
    TVatRegisterRepository Register{&Db.Connection()};
    TJpkVatSubmissionRepository Files{&Db.Connection()};
    TKrVatSettlementSource Source{&Db.Connection()};

    KrVatSourceTest()
    {
        // The lambda holds its own shared pointer, so the data object stays alive as long as the
        // factory does, and changes made through Data reach the source.
        SetVatCompanyDataFactory([data = Data](TDbConnection*) { return data; });
    }
    // Clears the global factory, as later tests would otherwise get this fixture's company
    // settings.
    ~KrVatSourceTest() override { SetVatCompanyDataFactory(nullptr); }

    // The net amount is fixed at 1000.00 and just the VAT differs, because these tests look at the
    // VAT alone. The counter keeps the document numbers unique within a test.
    void Entry(TVatRegisterKind AKind, int AMonth, TJpkField ANet, TJpkField AVat, const char* AVatAmount)
    {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company, AKind, 2026, AMonth);
        e.DocumentNumber = QStringLiteral("F/%1/%2").arg(AMonth).arg(++FNumber);
        e.IssueDate = EncodeDate(2026, AMonth, 10);
        e.CounterpartyTaxId = QStringLiteral("7740001454");
        e.CounterpartyName = QStringLiteral("Kontrahent S.A.");
        e.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        e.Amounts.SetValue(ANet, KrVatMoney("1000.00"));
        e.Amounts.SetValue(AVat, KrVatMoney(AVatAmount));
        Register.Save(e);
    }
    void Sale(int AMonth, const char* AVat) { Entry(TVatRegisterKind::vrkSales, AMonth, TJpkField::jf19, TJpkField::jf20, AVat); }
    void Purchase(int AMonth, const char* AVat)
    {
        Entry(TVatRegisterKind::vrkPurchase, AMonth, TJpkField::jf42, TJpkField::jf43, AVat);
    }

    // A stored file of March; AStatus 200 is accepted in production.
    void StoreFile(const QString& AXml, int AStatus, const char* APayable, bool ADeclaration = true)
    {
        TJpkVatSubmission f;
        f.CompanyId = Company;
        f.Year = 2026;
        f.Month = 3;
        f.FileName = QStringLiteral("JPK_V7M_2026-03_%1.xml").arg(++FNumber);
        f.Xml = AXml;
        f.Sha256 = QString(64, QLatin1Char('0'));
        f.SchemaCode = QStringLiteral("JPK_V7M (3)");
        f.SchemaSha256 = QString(64, QLatin1Char('1'));
        f.HasDeclaration = ADeclaration;
        f.Payable = KrVatMoney(APayable);
        Files.Add(f);
        // The status and environment are written directly to the row after Add has given it an id,
        // which lets a test put a file in any state without sending it.
        TDbQuery(Db.Connection(), QStringLiteral("UPDATE rejestr_vat_jpk SET kod_statusu = %1, srodowisko = 'PROD' WHERE id = %2")
                                      .arg(AStatus)
                                      .arg(f.Id))
            .ExecSQL();
    }

    // The range has to reach 31 March, since a period belongs to the range in which its last day
    // falls.
    TKrSourceDocuments March() { return Source.GetDocuments(Company, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)); }

    int FNumber = 0;
};

} // namespace

TEST_F(KrVatSourceTest, DeclarationFiguresComeFromTheRegisterInWholeZloty)
{
    // The declared amounts are rounded one by one: 23456.49 to 23456 and 10000.51 to 10001, so
    // 13455 is due. The register's own difference is 13455.98, and the 0.98 not owed becomes
    // rounding income.
    Sale(3, "23456.49");
    Purchase(3, "10000.51");
    const TKrSourceDocuments docs = March();
    ASSERT_EQ(docs.size(), 1);
    const TKrSourceDocument& d = docs[0];
    EXPECT_EQ(d.Kind, kskVat);
    // The id is made of year and month, 2026 x 100 + 3, so the same period gives the same id on
    // each run and a posted settlement can be found again.
    EXPECT_EQ(d.Id, 202603);
    EXPECT_EQ(d.Number, QStringLiteral("VAT-7 03/2026"));
    EXPECT_EQ(d.DocumentKind, QStringLiteral("VAT"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2026, 3, 31));
    EXPECT_EQ(d.IssueDate, EncodeDate(2026, 3, 31));
    EXPECT_EQ(d.Description, QStringLiteral("Rozliczenie VAT za 03/2026 (VAT-7)"));
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(d.Refs, QStringLiteral("URZAD")), 1471);
    EXPECT_EQ(KrVatSource(d), QStringLiteral("EWIDENCJA"));
    EXPECT_FALSE(d.Hash.isEmpty());
    const struct {
        const char* Name;
        const char* Value;
    } expected[] = {
        {"VAT_NALEZNY", "23456.49"},  {"VAT_NALICZONY", "10000.51"},         {"VAT_NALEZNY_DEKLARACJA", "23456"},
        {"VAT_NALICZONY_DEKLARACJA", "10001"}, {"VAT_ZOBOWIAZANIE", "13455.00"}, {"VAT_NADWYZKA", "0"},
        {"ZAOKRAGLENIE_PRZYCHOD", "0.98"}, {"ZAOKRAGLENIE_KOSZT", "0"},         {"VAT_DO_ZAPLATY", "13455"},
        {"VAT_DO_PRZENIESIENIA", "0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(KrVatValue(d, e.Name), KrVatMoney(e.Value)) << e.Name;

    // A surplus carried from the previous period is declared input VAT of no period of its own.
    TJpkVatRequest request = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 4, TCompany(), QStringLiteral("1471"));
    TJpkVatDeclaration declaration;
    // P48 of 350 includes the 300 carried over in P39, so the input VAT of this period is 50 and
    // the liability is 100 - 50 = 50. No register entries stand behind the request, so the whole
    // 50 shows up as rounding cost. P62 gives the 250 carried forward.
    declaration.P38 = 100;
    declaration.P39 = 300;
    declaration.P48 = 350;
    declaration.P62 = 250;
    const TKrSourceDocument surplus = TKrVatSettlementSource::FromDeclaration(request, declaration, QStringLiteral("JPK"));
    EXPECT_EQ(KrVatValue(surplus, "VAT_NALICZONY_DEKLARACJA"), Currency::FromInt(50));
    EXPECT_TRUE(KrVatValue(surplus, "VAT_NADWYZKA").IsZero());
    EXPECT_EQ(KrVatValue(surplus, "VAT_ZOBOWIAZANIE"), Currency::FromInt(50));
    EXPECT_EQ(KrVatValue(surplus, "ZAOKRAGLENIE_PRZYCHOD"), Currency::FromInt(0));
    EXPECT_EQ(KrVatValue(surplus, "ZAOKRAGLENIE_KOSZT"), Currency::FromInt(50));
    EXPECT_EQ(KrVatValue(surplus, "VAT_DO_PRZENIESIENIA"), Currency::FromInt(250));
}

TEST_F(KrVatSourceTest, OnlyMonthsEndingInTheRangeAndDeclaringPeriodsGiveDocuments)
{
    Sale(1, "230.00");
    Sale(3, "23.00");
    // Of the month ends, just 31 January lies between 15 January and 14 February. January is given
    // although the range starts in its middle, and February is not.
    EXPECT_EQ(Source.GetDocuments(Company, EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 14)).size(), 1);
    EXPECT_EQ(Source.GetDocuments(Company, EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 14))[0].Id, 202601);
    EXPECT_TRUE(Source.GetDocuments(Company, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 30)).isEmpty());

    Data->Period = TVatPeriod::vpQuarterly;
    const TKrSourceDocuments quarter = Source.GetDocuments(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(quarter.size(), 1);
    EXPECT_EQ(quarter[0].Number, QStringLiteral("VAT-7K 1 kw. 2026"));
    EXPECT_EQ(quarter[0].PostingDate, EncodeDate(2026, 3, 31));
    // The quarter adds up its months: 230.00 of January and 23.00 of March.
    EXPECT_EQ(KrVatValue(quarter[0], "VAT_NALEZNY"), KrVatMoney("253.00"));
    // For a quarterly payer January ends no declared period, so the same month that gave a
    // document above now gives none.
    EXPECT_TRUE(Source.GetDocuments(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31)).isEmpty());

    // Settings missing for a month (2025) or incomplete: the month is left out without an error.
    EXPECT_TRUE(Source.GetDocuments(Company, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31)).isEmpty());
    Data->Complete = false;
    EXPECT_TRUE(Source.GetDocuments(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 3, 31)).isEmpty());
}

TEST_F(KrVatSourceTest, AnAcceptedOrNewestUsableFileReplacesTheRegistersFigures)
{
    Sale(3, "230.00");
    Purchase(3, "92.12");
    // Rejected, without a declaration, or without whole P_38 / P_48: never used.
    StoreFile(KrVatFile(999, 1, 998), 420, "998");
    StoreFile(KrVatFile(888, 1, 887), 0, "887", false);
    StoreFile(QStringLiteral("<P_38>777.50</P_38><P_48>1</P_48>"), 0, "776");
    EXPECT_EQ(KrVatSource(March()[0]), QStringLiteral("EWIDENCJA"));
    EXPECT_EQ(KrVatValue(March()[0], "VAT_NALEZNY_DEKLARACJA"), Currency::FromInt(230));

    StoreFile(KrVatFile(300, 90, 210), 0, "210");
    StoreFile(KrVatFile(301, 90, 211), 0, "211");
    TKrSourceDocument d = March()[0];
    EXPECT_EQ(KrVatSource(d), QStringLiteral("JPK"));
    EXPECT_EQ(KrVatValue(d, "VAT_NALEZNY_DEKLARACJA"), Currency::FromInt(301)) << "the newest usable file";

    // The accepted file wins over a newer one.
    StoreFile(KrVatFile(250, 92, 158), 200, "158.40");
    StoreFile(KrVatFile(400, 90, 310), 0, "310");
    d = March()[0];
    EXPECT_EQ(KrVatSource(d), QStringLiteral("JPK"));
    EXPECT_EQ(KrVatValue(d, "VAT_NALEZNY_DEKLARACJA"), Currency::FromInt(250));
    EXPECT_EQ(KrVatValue(d, "VAT_NALICZONY_DEKLARACJA"), Currency::FromInt(92));
    EXPECT_EQ(KrVatValue(d, "VAT_DO_ZAPLATY"), Currency::FromInt(158));
    EXPECT_EQ(KrVatValue(d, "VAT_ZOBOWIAZANIE"), Currency::FromInt(158));
    // The register gives 230.00 - 92.12 = 137.88, but the accepted file declares 250 - 92 = 158.
    // The 20.12 owed beyond the register is a cost, the opposite of the 0.98 income in the first
    // test.
    EXPECT_EQ(KrVatValue(d, "ZAOKRAGLENIE_KOSZT"), KrVatMoney("20.12"));
}

TEST(KrVatSource, XmlFieldTakesTheFirstWholeNumberOfTheElement)
{
    // The name has to match in full: P_381 is not taken for P_38, and the dot in "P_3." is a plain
    // character that does not match the 8 of P_38. The prefix may be anything or absent. Blanks,
    // line breaks and a minus sign are accepted, while a fraction or an empty element counts as
    // not found.
    const struct {
        const char* Xml;
        const char* Field;
        bool Found;
        qint64 Value;
    } cases[] = {
        {"<tns:P_38>23456</tns:P_38>", "P_38", true, 23456},
        {"<P_38>\n -12 \n</P_38>", "P_38", true, -12},
        {"<tns:P_38>12.50</tns:P_38>", "P_38", false, 0},
        {"<tns:P_381>5</tns:P_381><P_38>7</P_38>", "P_38", true, 7},
        {"<a:P_39>1</a:P_39><b:P_39>2</b:P_39>", "P_39", true, 1},
        {"<tns:P_48/>", "P_48", false, 0},
        {"<P_3.>9</P_3.>", "P_3.", true, 9},
        {"<P_38>9</P_38>", "P_3.", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that a failed search sets the value to 0 and does not leave the
        // caller's old number in place.
        qint64 value = -1;
        EXPECT_EQ(TKrVatSettlementSource::XmlField(QString::fromLatin1(c.Xml), QString::fromLatin1(c.Field), value), c.Found) << c.Xml;
        EXPECT_EQ(value, c.Value) << c.Xml;
    }
}

TEST_F(KrLinkTest, VatAndBankSourcesNeedAConnectionAndGiveNothingWithoutTheirTables)
{
    // A missing connection is a mistake in the calling code and raises an error, whereas missing
    // tables, checked below, are a normal state and give an empty list.
    EXPECT_EQ(MessageOf([] { TKrVatSettlementSource(nullptr); }),
              QString::fromUtf8("Źródło rozliczenia VAT wymaga połączenia z bazą danych."));
    TKrVatSettlementSource vat(&Db.Connection());
    EXPECT_EQ(vat.Caption(), QStringLiteral("Rozliczenie VAT (deklaracje JPK_V7)"));
    EXPECT_TRUE(vat.GetDocuments(Firm.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)).isEmpty());
    EXPECT_EQ(MessageOf([] { TKrBankStatementSource(nullptr, {}); }),
              QString::fromUtf8("Źródło wyciągów bankowych wymaga połączenia z bazą danych."));
    TKrBankStatementSource bank(&Db.Connection(), {});
    // The same rule holds for the bank source: a full year is asked for, and a database without
    // its tables yields no documents and no error.
    EXPECT_TRUE(bank.GetDocuments(Firm.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)).isEmpty());
}
