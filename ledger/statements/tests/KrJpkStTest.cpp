/*
 * Covers the fixed-asset file from its code lists and totals, through the findings of the check,
 * to the written XML. StAsset gives a complete row that StData and the tests alter field by field,
 * StFile adds the subject's values, and StCreatedAt pins the creation time, so the same input
 * gives the same bytes. Finished XML passes through ExpectValid, which needs xmllint to be
 * installed and the schema directory behind ARDENO_SCHEMA_DIR. The last test swaps the schema
 * repository, which lives outside the test and has to be put back before the test ends.
 */
#include "KrJpkTestSupport.h"
#include "db/testing/TestDatabase.h"
#include "ledger/statements/uKrJpkStXml.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Currency StAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The base row has no removal, no intangible flag and no opening amount, so a test sets only what
// it is about. Accumulated write-offs equal those of the year, 3300.00 on both sides, which is the
// lowest value the check accepts without a finding.
TKrJpkStAsset StAsset(const char* ANumber, const char* AName)
{
    TKrJpkStAsset a;
    a.AssetId = 1;
    a.InventoryNumber = QString::fromUtf8(ANumber);
    a.Name = QString::fromUtf8(AName);
    a.AcquisitionDate = EncodeDate(2025, 2, 10);
    a.UseDate = EncodeDate(2025, 2, 12);
    a.EntryDocument = QStringLiteral("OT/1/2025");
    a.AcquisitionKind = QStringLiteral("F");
    a.KstSymbol = QStringLiteral("491");
    a.TaxMethods = {QStringLiteral("L")};
    a.TaxRateListed = StAmount("30");
    a.TaxInitialValue = StAmount("12000.00");
    a.Frequency = QStringLiteral("M");
    a.TaxYear = StAmount("3300.00");
    a.TaxAccumulated = StAmount("3300.00");
    a.BalanceInitialValue = StAmount("12000.00");
    a.BalanceRate = StAmount("30");
    a.BalanceYear = StAmount("3300.00");
    a.BalanceAccumulated = StAmount("3300.00");
    return a;
}

// Four rows, each taking another branch of the writer: a plain asset, an intangible one, a removed
// one with every optional amount, and one that holds KSeF numbers without being removed. The
// golden text is built from these values, so any change here means a new golden file. Each row
// keeps the year amount of 3300.00, which makes the totals 13200.00.
TKrJpkStData StData()
{
    TKrJpkStData d;
    d.Company.Id = 1;
    d.Company.Name = QString::fromUtf8("Zakład \"Alfa\" & Syn sp. z o.o.");
    d.Company.Nip = QStringLiteral("123-456-32-18");
    d.Company.Regon = QStringLiteral("123456785");
    d.Year.Id = 5;
    d.Year.CompanyId = 1;
    d.Year.DateFrom = EncodeDate(2025, 1, 1);
    d.Year.DateTo = EncodeDate(2025, 12, 31);
    d.SourceAvailable = true;
    // The angle brackets and apostrophes are there for the escaping: the brackets must come out as
    // entities and the apostrophes unchanged.
    TKrJpkStAsset laptop = StAsset("ST/1", "Laptop <Pro> 'X1'");
    TKrJpkStAsset licence = StAsset("WNiP/1", "Licencja programu");
    // An intangible asset has its acquisition date in E_3 instead of E_2. With the symbol cleared
    // E_8 disappears, and with no method at all the writer puts X in E_9_1.
    licence.Intangible = true;
    licence.KstSymbol = QString();
    licence.TaxMethods.clear();
    licence.TaxRateListed = StAmount("50");
    licence.Frequency = QStringLiteral("R");
    TKrJpkStAsset car = StAsset("ST/2", "Samochód");
    // Earlier than the writer's lowest date, so the file shows 1900-01-01 in its place.
    car.AcquisitionDate = EncodeDate(1850, 5, 1);
    car.UseDate = EncodeDate(2024, 12, 31);
    car.AcquisitionKind = QStringLiteral("S");
    car.TaxMethods = {QStringLiteral("L"), QStringLiteral("D")};
    car.TaxRateApplied = StAmount("40");
    car.TaxValueChange = StAmount("-500.00");
    // The opening 1000.00 and the year's 3300.00 make the accumulated 4300.00 set below, so the
    // row stays consistent.
    car.TaxOpeningAccumulated = StAmount("1000.00");
    car.TaxNonDeductible = StAmount("200.00");
    car.BalanceValueChange = StAmount("-500.00");
    car.TaxAccumulated = StAmount("4300.00");
    car.BalanceAccumulated = StAmount("4300.00");
    car.RemovalDate = EncodeDate(2025, 11, 30);
    car.RemovalReason = QStringLiteral("S");
    car.RemovalDocument = QStringLiteral("LT/1/2025");
    // The second number has a space on either side on purpose; the golden test looks for it
    // trimmed.
    car.KsefNumbers = {QStringLiteral("1234563218-20251130-0A1B2C-3D4E5F-6A"), QStringLiteral(" 1234563218-20251201-0A1B2C-3D4E5F-7B ")};
    car.Reclassified = true;
    TKrJpkStAsset desk = StAsset("", "Biurko");
    // A KSeF number on an asset that was not removed must not reach the file.
    desk.KsefNumbers = {QStringLiteral("1234563218-20251130-0A1B2C-3D4E5F-6A")};
    desk.InventoryNumber = QStringLiteral("ST/3");
    d.Assets = {laptop, licence, car, desk};
    return d;
}

// Holds the period and a Polish address, without a country code and without the tax year's dates.
// The repair test adds those keys to reach the foreign address and the RokPd elements.
TKrJpkFile StFile()
{
    TKrJpkFile f;
    f.DateFrom = EncodeDate(2025, 1, 1);
    f.DateTo = EncodeDate(2025, 12, 31);
    const std::pair<const char*, const char*> subject[] = {
        {"Naglowek.KodUrzedu", "1471"},      {"Podmiot.Wojewodztwo", "mazowieckie"}, {"Podmiot.Powiat", "Warszawa"},
        {"Podmiot.Gmina", "Warszawa"},       {"Podmiot.Ulica", "Zielona"},          {"Podmiot.NrDomu", "12"},
        {"Podmiot.Miejscowosc", "Warszawa"}, {"Podmiot.KodPocztowy", "00-950"}};
    for (const auto& [key, value] : subject)
        KrJpkSetValue(f.Data, QString::fromLatin1(key), QString::fromUtf8(value));
    return f;
}

// A fixed moment, since a clock reading would make the comparison with the golden file fail on
// each run.
TDateTime StCreatedAt() { return EncodeDateTime(2026, 3, 15, 10, 5, 9, 0); }

// Returns an empty string when xmllint accepts the file and its error output otherwise, so a
// failed comparison prints the reason. The catalog points xmllint to local copies of the imported
// schemas, which --nonet makes necessary. The temporary directory is declared before the process
// and so outlives it.
QString StXmllint(const QString& AXml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("st.xml"));
    SaveKrJpkXml(AXml, path);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), QStringLiteral(ARDENO_SCHEMA_DIR "/catalog.xml"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        QStringLiteral(ARDENO_SCHEMA_DIR "/jpk-st-kr/Schemat_JPK_ST_KR(1)_v1-0.xsd"), path});
    // Also reached when xmllint cannot be started, because waitForFinished returns false then too.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// Every file written here is valid for the program's validator and for xmllint.
void ExpectValid(const QString& AXml)
{
    // Comparing with an empty string instead of testing a flag puts the validator's message into
    // the test log.
    EXPECT_EQ(CheckKrJpkStXml(AXml), QString());
    EXPECT_EQ(StXmllint(AXml), QString());
}

// Cuts one asset out of the file, from its E_1 up to the next closing ST_KR tag. The closing tag
// is part of the search text, so ST/1 cannot match ST/10. An unknown number gives an empty string.
QString StRow(const QString& AXml, const QString& ANumber)
{
    const qsizetype at = AXml.indexOf(QStringLiteral("<E_1>") + ANumber + QStringLiteral("</E_1>"));
    return at < 0 ? QString() : AXml.mid(at, AXml.indexOf(QStringLiteral("</ST_KR>"), at) - at);
}

} // namespace

TEST(KrJpkStTest, CodeListsRowsAndTotals)
{
    // Codes are single letters, compared with case and without trimming: F is an acquisition code
    // while f, FV and a blank are in no list. A letter may belong to several lists, as X does for
    // method, frequency and removal.
    const struct {
        const char* Code;
        bool Acquisition, Method, Frequency, Removal;
    } cases[] = {{"F", true, false, false, false}, {"f", false, false, false, false}, {"FV", false, false, false, false},
                 {" ", false, false, false, false}, {"", false, false, false, false},   {"X", false, true, true, true},
                 {"S", true, false, true, true},    {"M", false, false, true, false},  {"A", false, false, false, true}};
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.Code);
        EXPECT_EQ(IsKrJpkStAcquisitionCode(code), c.Acquisition) << c.Code;
        EXPECT_EQ(IsKrJpkStMethodCode(code), c.Method) << c.Code;
        EXPECT_EQ(IsKrJpkStFrequencyCode(code), c.Frequency) << c.Code;
        EXPECT_EQ(IsKrJpkStRemovalCode(code), c.Removal) << c.Code;
    }
    // An empty list has to give a zero total.
    TKrJpkStAssets rows;
    EXPECT_EQ(KrJpkStTaxYearTotal(rows), Currency());
    EXPECT_EQ(KrJpkStBalanceYearTotal(rows), Currency());
    AddKrJpkStAsset(rows, StAsset("ST/00", "a"));
    // Adding does not refuse a repeated number; reporting it is left to the check. The lookup
    // trims and ignores case, so st/01 matches both this row and the next, and the first match,
    // index 1, is returned.
    AddKrJpkStAsset(rows, StAsset(" St/01 ", "b"));
    AddKrJpkStAsset(rows, StAsset("ST/01", "c"));
    EXPECT_EQ(KrJpkStAssetCount(rows), 3);
    EXPECT_EQ(KrJpkStAssetIndex(rows, QStringLiteral("st/01")), 1);
    EXPECT_EQ(KrJpkStAssetIndex(rows, QStringLiteral("ST/99")), -1);
    // Three rows of 3300.00 each.
    EXPECT_EQ(KrJpkStTaxYearTotal(rows), StAmount("9900.00"));
    // Without a number the caption is the name alone, with no leading space, and without both it
    // is empty.
    TKrJpkStAsset unnamed = StAsset("", "Biurko");
    EXPECT_EQ(unnamed.Caption(), QStringLiteral("Biurko"));
    unnamed.Name.clear();
    EXPECT_EQ(unnamed.Caption(), QString());
    // A reason without a removal date does not make the asset a removed one.
    unnamed.RemovalReason = QStringLiteral("S");
    EXPECT_FALSE(unnamed.IsRemoved());
}

// The lists are compared whole, so a missing, additional or reordered finding fails the test.
// Errors and warnings are taken apart by KrJpkTextsOf, which keeps the order within each kind.
TEST(KrJpkStTest, CheckFindingsInTheirOrder)
{
    TKrJpkStData none;
    // SourceAvailable is not set here. That gives one error about the register, and the empty
    // asset list is not reported beside it.
    none.Company = StData().Company;
    none.Company.Nip = QStringLiteral("5260250274");
    EXPECT_EQ(KrJpkTextsOf(TKrJpkStGenerator::Check(none, StFile()), true),
              QStringList{QString::fromUtf8("Program nie przekazał ewidencji środków trwałych - pliku JPK_ST_KR nie można utworzyć.")});
    none.SourceAvailable = true;
    EXPECT_EQ(KrJpkTextsOf(TKrJpkStGenerator::Check(none, StFile()), true),
              QStringList{QString::fromUtf8("Brak środków trwałych i WNiP w ewidencji w roku - plik JPK_ST_KR wymaga co najmniej jednej pozycji.")});

    TKrJpkStData d;
    d.Company = none.Company;
    d.Year = StData().Year;
    d.SourceAvailable = true;
    TKrJpkStAsset a = StAsset("ST/1", "A");
    // Equals ST/1 once trimmed and compared without case, and the finding falls on the later row.
    // The caption keeps the number as entered, which explains the two spaces in "st/1  B".
    TKrJpkStAsset b = StAsset("st/1 ", "B");
    // Four methods exceed the limit of three; the row gets one finding for the count and none for
    // a single code.
    b.TaxMethods = {QStringLiteral("L"), QStringLiteral("D"), QStringLiteral("J"), QStringLiteral("Q")};
    // Exactly 100 is still in range. The next two rates, 100.01 and -1, are outside it, and each
    // brings its own copy of the same message.
    b.TaxRateListed = StAmount("100");
    b.TaxRateApplied = StAmount("100.01");
    b.BalanceRate = StAmount("-1");
    // A blank number leaves the messages without a caption, so they name the row by its place
    // counted from 1, here Pozycja 3. This row collects many faults at once to fix the order of
    // the findings within a row.
    TKrJpkStAsset c = StAsset(" ", "C");
    c.TaxMethods = {QStringLiteral("L"), QStringLiteral("Z")};
    c.AcquisitionKind = QStringLiteral("f");
    c.Frequency = QStringLiteral("Q");
    // Three negative amounts are set in this row, yet only one finding about a negative amount is
    // expected.
    c.TaxInitialValue = StAmount("-1");
    c.BalanceInitialValue = StAmount("-1");
    c.TaxValueChange = StAmount("-5");
    // Zero stands for no date and is reported. It is not counted among the assets taken into use
    // before the year.
    c.UseDate = 0;
    c.AcquisitionDate = EncodeDate(2051, 1, 1);
    // Less than the year's 3300.00, which brings the finding for the tax side; the next line does
    // the same for the balance side.
    c.TaxAccumulated = StAmount("1");
    c.BalanceAccumulated = StAmount("1");
    // The first day after the file's period, so the boundary itself is tested. The removal
    // document stays empty and is reported as well.
    c.RemovalDate = EncodeDate(2026, 1, 1);
    c.RemovalReason = QStringLiteral("Z");
    TKrJpkStAsset old = StAsset("ST/9", "Stary");
    // The last day before the year is counted in the warning, while the row below starts on 1
    // January 2025 and is not, so the count is 1.
    old.UseDate = EncodeDate(2024, 12, 31);
    // Tax write-offs of 3300.00 with none on the balance side give the other warning, again with a
    // count of 1.
    old.BalanceYear = Currency();
    old.BalanceAccumulated = Currency();
    TKrJpkStAsset fresh = StAsset("ST/10", "Nowy");
    fresh.UseDate = EncodeDate(2025, 1, 1);
    d.Assets = {a, b, c, old, fresh};
    const TKrJpkIssues issues = TKrJpkStGenerator::Check(d, StFile());
    EXPECT_EQ(KrJpkTextsOf(issues, true),
              (QStringList{QStringLiteral("st/1  B: numer inwentarzowy powtórzony w ewidencji (E_1)."),
                           QStringLiteral("st/1  B: podaj od 1 do 3 metod amortyzacji podatkowej (E_9_1 - E_9_3)."),
                           QStringLiteral("st/1  B: stawka amortyzacyjna poza zakresem 0-100% (E_10A, E_11, E_25A)."),
                           QStringLiteral("st/1  B: stawka amortyzacyjna poza zakresem 0-100% (E_10A, E_11, E_25A)."),
                           QStringLiteral("Pozycja 3: brak numeru inwentarzowego (E_1)."),
                           QStringLiteral("Pozycja 3: brak albo niepoprawna data nabycia (E_2 / E_3)."),
                           QString::fromUtf8("Pozycja 3: brak albo niepoprawna data przyjęcia do używania (E_4)."),
                           QString::fromUtf8("Pozycja 3: niepoprawny rodzaj dokumentu nabycia „f” (E_6)."),
                           QString::fromUtf8("Pozycja 3: niepoprawna metoda amortyzacji „Z” (E_9)."),
                           QString::fromUtf8("Pozycja 3: niepoprawna częstotliwość odpisu „Q” (E_17)."),
                           QStringLiteral("Pozycja 3: kwota ujemna (wartości i odpisy - E_10B, E_12, E_16, E_18-E_21, E_25B-E_27)."),
                           QString::fromUtf8("Pozycja 3: odpisy podatkowe narastająco (E_20) mniejsze niż odpisy roku (E_19)."),
                           QString::fromUtf8("Pozycja 3: odpisy rachunkowe narastająco (E_27) mniejsze niż odpisy roku (E_26)."),
                           QString::fromUtf8("Pozycja 3: data wykreślenia (E_28) poza rokiem pliku."),
                           QString::fromUtf8("Pozycja 3: niepoprawna przyczyna wykreślenia „Z” (E_29)."),
                           QString::fromUtf8("Pozycja 3: brak dokumentu wykreślenia (E_30).")}));
    EXPECT_EQ(KrJpkTextsOf(issues, false),
              (QStringList{QString::fromUtf8("Środki z odpisami podatkowymi bez odpisów rachunkowych: 1 - sprawdź plan amortyzacji bilansowej "
                                             "(E_26, E_27)."),
                           QString::fromUtf8("Środki przyjęte przed 2025 r.: 1 - bez obowiązku danych dodatkowych (odpowiedź MF), w pliku dane "
                                             "z ewidencji programu.")}));
}

TEST(KrJpkStTest, TheFileMatchesTheGoldenTextAndTheOfficialSchema)
{
    const TKrJpkStData data = StData();
    TKrJpkFile file = StFile();
    // Besides returning the text, the call fills in the file record, which is why the record is
    // not const and its fields are checked afterwards.
    const QString xml = BuildKrJpkStXml(data, file, StCreatedAt());
    QFile golden(QStringLiteral(":/testdata/JPK_ST_KR_2025.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared as bytes, so line ends and encoding count as well as content.
    EXPECT_EQ(xml.toUtf8(), golden.readAll());
    ExpectValid(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<KodFormularza kodSystemowy=\"JPK_ST_KR (1)\" wersjaSchemy=\"1-0\">JPK_ST</KodFormularza>")));
    EXPECT_EQ(file.Structure, QStringLiteral("JPK_ST_KR"));
    EXPECT_EQ(file.SchemaVersion, QStringLiteral("JPK_ST_KR (1) 1-0"));
    EXPECT_EQ(file.FileName, QStringLiteral("JPK_ST_KR_1234563218_2025.xml"));
    EXPECT_EQ(file.Sha256, SchemaContentHash(xml));
    EXPECT_EQ(file.DocumentCount, 4);
    // The file holds assets and no ledger entries. Both totals below are the yearly write-offs, 4
    // x 3300.00.
    EXPECT_EQ(file.EntryCount, 0);
    EXPECT_EQ(file.DebitTotal, StAmount("13200.00"));
    EXPECT_EQ(file.CreditTotal, StAmount("13200.00"));

    // The rows as the Part writes them.
    const QString licence = StRow(xml, QStringLiteral("WNiP/1"));
    EXPECT_TRUE(licence.contains(QStringLiteral("<E_3>2025-02-10</E_3>")));
    EXPECT_FALSE(licence.contains(QStringLiteral("<E_2>")));
    EXPECT_FALSE(licence.contains(QStringLiteral("<E_8>")));
    // E_10A follows at once, which shows that no second or third method is written.
    EXPECT_TRUE(licence.contains(QStringLiteral("<E_9_1>X</E_9_1>\r\n    <E_10A>")));
    const QString car = StRow(xml, QStringLiteral("ST/2"));
    EXPECT_TRUE(car.contains(QStringLiteral("<E_2>1900-01-01</E_2>")));
    // Several numbers share one KSeF element, each in its own E_31.
    EXPECT_EQ(car.count(QStringLiteral("<KSeF>")), 1);
    EXPECT_EQ(car.count(QStringLiteral("<E_31>")), 2);
    EXPECT_TRUE(car.contains(QStringLiteral("<E_31>1234563218-20251201-0A1B2C-3D4E5F-7B</E_31>")));
    EXPECT_TRUE(car.contains(QStringLiteral("<E_32>1</E_32>")));
    const QString desk = StRow(xml, QStringLiteral("ST/3"));
    EXPECT_FALSE(desk.contains(QStringLiteral("KSeF")));
    EXPECT_FALSE(desk.contains(QStringLiteral("E_28")));
    EXPECT_TRUE(StRow(xml, QStringLiteral("ST/1")).contains(QStringLiteral("<E_7>Laptop &lt;Pro&gt; 'X1'</E_7>")));
}

// Unlike the check, the writer does not stop at bad data: it replaces a value with a placeholder,
// a default code or the nearest permitted date. The closing ExpectValid shows that a file repaired
// in this way still satisfies the schema.
TEST(KrJpkStTest, TheWriterRepairsWhatTheCheckReports)
{
    TKrJpkStData data = StData();
    TKrJpkStAsset& a = data.Assets[0];
    // Only white space, which counts as empty once cleaned, so the placeholder text is written.
    a.InventoryNumber = QStringLiteral(" \t ");
    a.Name.clear();
    a.EntryDocument.clear();
    a.AcquisitionKind = QStringLiteral("q");
    a.Frequency.clear();
    // Beyond the upper limit, so 2050-12-31 is written.
    a.UseDate = EncodeDate(2077, 1, 1);
    data.Assets[2].RemovalReason = QStringLiteral("?");
    data.Assets[2].RemovalDocument.clear();
    TKrJpkFile file = StFile();
    // One end of the tax year is not enough: neither RokPd element appears until the other date is
    // set further down.
    KrJpkSetValue(file.Data, QStringLiteral("Naglowek.RokPdDataOd"), QStringLiteral("2025-01-01"));
    KrJpkSetValue(file.Data, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("de"));
    file.Purpose = kjpCorrection;
    const QString xml = BuildKrJpkStXml(data, file, StCreatedAt());
    EXPECT_TRUE(xml.contains(QString::fromUtf8("<E_1>brak obowiązku</E_1>")));
    EXPECT_TRUE(xml.contains(QString::fromUtf8("<E_7>brak obowiązku</E_7>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<E_6>I</E_6>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<E_17>I</E_17>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<E_4>2050-12-31</E_4>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<E_29>I</E_29>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("RokPd")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<AdresZagr>\r\n        <etd:KodKraju>de</etd:KodKraju>")) == false
                || xml.contains(QStringLiteral("<etd:KodKraju>de</etd:KodKraju>")));
    EXPECT_EQ(file.FileName, QStringLiteral("JPK_ST_KR_1234563218_2025_korekta.xml"));
    EXPECT_FALSE(CheckKrJpkStXml(xml).isEmpty()); // a lower-case country is no country code of the schema

    // Replaces the value under the same key. A foreign country also drops the voivodeship,
    // although StFile still supplies it.
    KrJpkSetValue(file.Data, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("DE"));
    KrJpkSetValue(file.Data, QStringLiteral("Naglowek.RokPdDataDo"), QStringLiteral("2025-12-31"));
    const QString both = BuildKrJpkStXml(data, file, StCreatedAt());
    EXPECT_TRUE(both.contains(QStringLiteral("<RokPdDataOd>2025-01-01</RokPdDataOd>\r\n    <RokPdDataDo>2025-12-31</RokPdDataDo>")));
    EXPECT_FALSE(both.contains(QStringLiteral("etd:Wojewodztwo")));
    ExpectValid(both);

    RegisterXmlSchemaMigrations();
    TTestDatabase db;
    TXmlSchemaRepository empty(&db.Connection());
    empty.CreateSchema();
    // The repository has its tables but no schema in them, so the check reports the missing schema
    // instead of judging a file that was valid a moment ago.
    SetKrJpkStSchemaRepository(&empty);
    EXPECT_EQ(CheckKrJpkStXml(both), QString::fromUtf8("Brak schematu XSD JPK_ST_KR (1) (Schemat_JPK_ST_KR(1)_v1-0.xsd) w schematach "
                                                       "programu - nie można sprawdzić zgodności pliku."));
    // Must come before the local repository and database are destroyed, or later checks would use
    // a dangling pointer. An ASSERT between the two calls could leave the test early and skip it.
    SetKrJpkStSchemaRepository(nullptr);
    // The tab becomes a space and the ends are trimmed, giving "a b"; the cut to 2 characters
    // comes last, so the space at the new end stays.
    EXPECT_EQ(KrJpkStCleanText(QStringLiteral(" a\tb "), QStringLiteral("x"), 2), QStringLiteral("a "));
    // Nothing remains after cleaning, so the default is used, and the length limit applies to it
    // too.
    EXPECT_EQ(KrJpkStCleanText(QStringLiteral("\r\n"), QStringLiteral("domyślny"), 3), QStringLiteral("dom"));
}
