/*
 * Tests the written JPK_VAT file as text: against stored golden files, against the XSD schemas and
 * against the request it came from. Helpers make fixed requests, Build turns them into XML, and
 * the result is passed to Validate, Xmllint and CheckConsistency, which look for different kinds
 * of error. Time has to be pinned for this, because the creation time is part of the file: the
 * golden cases install a fake clock before the request is made, and the fixture sets the zone to
 * UTC. The last tests cover the XML writer and the code tables without a golden file.
 */
#include "JpkVatTestSupport.h"

#include <QRegularExpression>
#include <functional>

namespace {

using enum TJpkField;

// March 2026: a KSeF sale with GTU_01, an FP sale, a cash report marked DI, a cash-method purchase and a
// refund in 15 days.
TJpkVatRequest JpkGoldenMarch2026()
{
    // A monthly file for March 2026, so it follows version 3 and has both a declaration and
    // register rows.
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 3, JpkTestCompany(), QStringLiteral("1471"));
    TVatRegisterEntry sale = JpkTestSale(2026, 3, QStringLiteral("FV/1/03/2026"), 2);
    // A day before the issue date. If the two were equal the delivery date would not be written at
    // all.
    sale.DeliveryDate = EncodeDate(2026, 3, 1);
    sale.Gtu.Include(1);
    JpkTestSet(sale, jf19, "1000.00");
    JpkTestSet(sale, jf20, "230.00");
    TVatRegisterEntry fp = JpkTestSale(2026, 3, QStringLiteral("FP/1/03/2026"), 9);
    // This type keeps the row in the register but its tax of 23.00 out of the control total and
    // the declaration.
    fp.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice;
    fp.CounterpartyTaxId.clear();
    fp.CounterpartyName = QStringLiteral("Jan Nowak");
    JpkTestSet(fp, jf19, "100.00");
    JpkTestSet(fp, jf20, "23.00");
    TVatRegisterEntry ro = JpkTestSale(2026, 3, QStringLiteral("RO/03/2026"), 31);
    ro.SalesDocument = TJpkSalesDocument::jsdCashReport;
    // A cash report must carry the DI mark; CheckConsistency reports any other one on an RO row.
    ro.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    ro.CounterpartyTaxId.clear();
    ro.CounterpartyName = QString::fromUtf8("Sprzedaż detaliczna");
    JpkTestSet(ro, jf19, "500.00");
    JpkTestSet(ro, jf20, "115.00");
    TVatRegisterEntry mk = JpkTestPurchase(2026, 3, QStringLiteral("FZ/15/2026"), 4);
    // The receipt date differs from the day of the document, in contrast to the purchases that
    // leave it unset.
    mk.ReceiptDate = EncodeDate(2026, 3, 5);
    mk.PurchaseDocument = TJpkPurchaseDocument::jpdCashMethod;
    JpkTestSet(mk, jf42, "2000.00");
    JpkTestSet(mk, jf43, "460.00");
    // The order decides the row numbers: the FP sale becomes sales row 2 and the cash report row
    // 3, and the expected findings below quote those numbers.
    r.Entries = {sale, fp, ro, mk};
    r.DeclarationEntries = r.Entries;
    // Output tax is 230 + 115 = 345, input tax 460 plus these 50 makes 510, so the surplus is 165.
    // The refund of 100 fits into it and 65 is left to carry forward.
    r.CarryForward = 50;
    r.Refund = 100;
    r.RefundTerm = TJpkVatRefundTerm::jrt15Days;
    return r;
}

TJpkVatRequest JpkGoldenJanuary2026()
{
    // January 2026 is the last month of version 2, so this request covers the older form of the
    // file.
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 1, JpkTestCompany(), QStringLiteral("1471"));
    TVatRegisterEntry sale = JpkTestSale(2026, 1, QStringLiteral("FV/1/01/2026"), 15);
    JpkTestSet(sale, jf19, "1000.00");
    JpkTestSet(sale, jf20, "230.00");
    TVatRegisterEntry purchase = JpkTestPurchase(2026, 1, QStringLiteral("FZ/1/2026"), 12);
    // Version 2 has no place for KSeF marks. The marker is set here to show that the writer leaves
    // it out instead of failing.
    purchase.KsefMarker = TJpkKsefMarker::jkmOffline;
    JpkTestSet(purchase, jf42, "400.00");
    JpkTestSet(purchase, jf43, "92.00");
    r.Entries = {sale, purchase};
    r.DeclarationEntries = r.Entries;
    return r;
}

// Gives the entries of one month of the quarter. It is called once for the register and again when
// the quarter's declaration is put together, so the same month must give the same entries each
// time.
TVatRegisterEntries JpkQuarterEntries(int AMonth)
{
    TVatRegisterEntry sale = JpkTestSale(2026, AMonth, QStringLiteral("1/%1/2026").arg(AMonth), 20);
    // Made for every month but returned only for May, the one month of the quarter with a
    // purchase.
    TVatRegisterEntry purchase = JpkTestPurchase(2026, AMonth, QStringLiteral("FZ/%1/2026").arg(AMonth), 6);
    switch (AMonth) {
    case 4:
        // April is the only month that uses K_17 and K_18, so P_17 in the June file can only have
        // come from here.
        JpkTestSet(sale, jf17, "100.00");
        JpkTestSet(sale, jf18, "8.00");
        return {sale};
    case 5:
        sale.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        JpkTestSet(sale, jf19, "200.00");
        JpkTestSet(sale, jf20, "46.00");
        JpkTestSet(purchase, jf42, "100.00");
        JpkTestSet(purchase, jf43, "23.00");
        return {sale, purchase};
    default:
        // June is the month expected here. Its 300.00 and May's 200.00 together make the 500 of
        // P_19.
        JpkTestSet(sale, jf19, "300.00");
        JpkTestSet(sale, jf20, "69.00");
        return {sale};
    }
}

TJpkVatRequest JpkGoldenQuarter(int AMonth)
{
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvQuarterly, 2026, AMonth, JpkTestPerson(), QStringLiteral("0271"));
    r.Entries = JpkQuarterEntries(AMonth);
    // Only the closing month collects the quarter: for June the loop runs over April, May and
    // June. For May the declaration's entries stay empty while the register still gets its own
    // rows.
    if (r.HasDeclaration())
        for (int m = AMonth - 2; m <= AMonth; ++m)
            for (const TVatRegisterEntry& e : JpkQuarterEntries(m))
                r.DeclarationEntries.push_back(e);
    return r;
}

// One golden case: the stored file, the time at which it was made, the request behind it and the
// schema it must match.
struct TJpkGolden {
    const char* File;
    QDateTime Clock;
    // A function and not a ready request, because the creation time is read from the clock while
    // the request is being made. The clock has to be installed first.
    std::function<TJpkVatRequest()> Make;
    const char* SchemaCode;
    const char* SchemaFile;
};

// Other tests take these by index, 0 for March, 1 for January, 2 for May and 3 for June, so a new
// case belongs at the end.
const std::vector<TJpkGolden>& JpkGoldens()
{
    static const std::vector<TJpkGolden> list = {
        {"JPK_V7M_2026-03.xml", QDateTime(QDate(2026, 4, 10), QTime(9, 30, 15)), JpkGoldenMarch2026, "JPK_V7M (3)",
         "Schemat_JPK_V7M(3)_v1-0E.xsd"},
        {"JPK_V7M_2026-01.xml", QDateTime(QDate(2026, 2, 10), QTime(8, 0)), JpkGoldenJanuary2026, "JPK_V7M (2)",
         "Schemat_JPK_V7M(2)_v1-0E.xsd"},
        {"JPK_V7K_2026-05.xml", QDateTime(QDate(2026, 6, 5), QTime(12, 0)), [] { return JpkGoldenQuarter(5); }, "JPK_V7K (3)",
         "Schemat_JPK_V7K(3)_v1-0E.xsd"},
        {"JPK_V7K_2026-06.xml", QDateTime(QDate(2026, 7, 10), QTime(12, 0)), [] { return JpkGoldenQuarter(6); }, "JPK_V7K (3)",
         "Schemat_JPK_V7K(3)_v1-0E.xsd"},
    };
    return list;
}

QString JpkBuildGolden(const TJpkGolden& AGolden)
{
    // Stays in force until the function returns, which covers both making the request and writing
    // the file.
    TFakeClock clock(AGolden.Clock);
    return TJpkVatBuilder::Build(AGolden.Make());
}

// A request of June 2026 with no entries, for the writer's edge cases.
TJpkVatRequest JpkEmptyJune()
{
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 6, JpkTestCompany(), QStringLiteral("1471"));
    // Fixed by hand, since most users of this request install no fake clock and the file should
    // not depend on when the test runs.
    r.CreatedAt = EncodeDateTime(2026, 7, 2, 10, 0, 0, 0);
    return r;
}

// The lines of the file trimmed, so an order of elements reads as a list.
QStringList JpkLines(const QString& AXml)
{
    QStringList lines;
    // The file ends with a line break, so splitting leaves an empty last part, which is skipped.
    for (const QString& line : AXml.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines;
}

// Adds to the schema test a fixed time zone and one check shared by the tests that write a file.
class JpkVatFileTest : public JpkVatSchemaTest {
protected:
    // With local time equal to UTC the creation time in the golden files does not depend on the
    // zone of the machine.
    JpkTestZone Zone{"UTC0"};

    void ExpectValid(const TJpkVatRequest& ARequest, const QString& AXml, const char* ACode)
    {
        // The schema is picked from the variant and period, not from the XML. Comparing its code
        // as well catches a file that was checked against the wrong one.
        const TXmlSchemaValidationResult v = TJpkVatBuilder::Validate(AXml, ARequest.Variant, ARequest.Year, ARequest.Month, Validator.get());
        EXPECT_TRUE(v.IsValid()) << v.Error.toStdString();
        EXPECT_EQ(v.Schema.Code, ACode);
    }
};

} // namespace

TEST_F(JpkVatFileTest, GoldenFilesAreWrittenByteForByteAndPassBothValidators)
{
    for (const TJpkGolden& g : JpkGoldens()) {
        SCOPED_TRACE(g.File);
        const QString xml = JpkBuildGolden(g);
        const QString expected = JpkTestResource(QStringLiteral(":/testdata/") + QLatin1String(g.File));
        // The whole text is compared, so a change in indentation, line ends or the order of
        // elements fails just like a wrong amount.
        if (xml != expected) {
            // Left beside the test binary, so the difference can be read with diff.
            QFile out(QDir::current().filePath(QStringLiteral("actual-") + QLatin1String(g.File)));
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(xml.toUtf8());
            // Does not stop the test, so the validators still run on the new text and the other
            // golden files are compared too.
            ADD_FAILURE() << "differs from the golden file; written " << out.fileName().toStdString();
        }
        // The clock inside JpkBuildGolden is gone by now. The request is made a second time, so it
        // needs the same time again to match the file.
        TFakeClock clock(g.Clock);
        const TJpkVatRequest request = g.Make();
        ExpectValid(request, xml, g.SchemaCode);
        QString lint;
        // Zero is xmllint's exit code for a valid document; its output goes into lint to explain a
        // failure.
        EXPECT_EQ(Xmllint(xml, QLatin1String(g.SchemaFile), &lint), 0) << lint.toStdString();
        EXPECT_EQ(TJpkVatBuilder::CheckConsistency(request, xml), QStringList());
    }
}

TEST_F(JpkVatFileTest, GoldenFilesShowTheVersionsAndTheDeclarationMonths)
{
    const QString march = JpkBuildGolden(JpkGoldens()[0]);
    EXPECT_TRUE(march.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tns:JPK xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/"
        "DefinicjeTypy/\" xmlns:tns=\"http://crd.gov.pl/wzor/2025/12/19/14090/\">\r\n")));
    // The FP row is written with its type and its tax stays out of the control total: 230 + 115.
    const QStringList lines = JpkLines(march);
    const qsizetype fp = lines.indexOf(QStringLiteral("<tns:DowodSprzedazy>FP/1/03/2026</tns:DowodSprzedazy>"));
    // indexOf gives -1 when the line is missing, and the test must stop before taking lines from
    // that position.
    ASSERT_GE(fp, 0);
    // Six lines in a row show the order within the row as well as the content. The document's day,
    // March 9, appears both in the issue date and in the KSeF number.
    EXPECT_EQ(lines.mid(fp, 6), QStringList({"<tns:DowodSprzedazy>FP/1/03/2026</tns:DowodSprzedazy>",
                                             "<tns:DataWystawienia>2026-03-09</tns:DataWystawienia>",
                                             "<tns:NrKSeF>5260250274-20260309-0100A0B1C2D3-4E</tns:NrKSeF>",
                                             "<tns:TypDokumentu>FP</tns:TypDokumentu>", "<tns:K_19>100.00</tns:K_19>",
                                             "<tns:K_20>23.00</tns:K_20>"}));
    EXPECT_TRUE(lines.contains("<tns:PodatekNalezny>345.00</tns:PodatekNalezny>"));
    // The declaration leaves out the FP row too, so P_20 equals the control total of 345.
    EXPECT_TRUE(lines.contains("<tns:P_20>345</tns:P_20>"));
    EXPECT_TRUE(lines.contains("<tns:DI>1</tns:DI>"));
    // The position that stands for the refund in 15 days.
    EXPECT_TRUE(lines.contains("<tns:P_540>1</tns:P_540>"));
    // A monthly file must not name a quarter anywhere.
    EXPECT_FALSE(march.contains("Kwartal"));

    const QString january = JpkBuildGolden(JpkGoldens()[1]);
    EXPECT_TRUE(january.contains("xmlns:tns=\"http://crd.gov.pl/wzor/2021/12/27/11148/\""));
    EXPECT_TRUE(january.contains("kodSystemowy=\"JPK_V7M (2)\""));
    EXPECT_TRUE(january.contains("kodSystemowy=\"VAT-7 (22)\""));
    // The January purchase was marked as offline, so the absence of OFF shows that the marker was
    // really dropped.
    for (const char* marker : {"NrKSeF", "<tns:OFF>", "<tns:BFK>", "<tns:DI>"})
        EXPECT_FALSE(january.contains(QLatin1String(marker))) << marker;

    const QString may = JpkBuildGolden(JpkGoldens()[2]);
    // May is not the last month of its quarter, so the file has the register but no declaration.
    EXPECT_FALSE(may.contains("tns:Deklaracja"));
    EXPECT_TRUE(may.contains("<etd:ImiePierwsze>Jan</etd:ImiePierwsze>"));
    const QString june = JpkBuildGolden(JpkGoldens()[3]);
    // June closes the second quarter.
    EXPECT_TRUE(june.contains("<tns:Kwartal>2</tns:Kwartal>"));
    EXPECT_TRUE(june.contains("kodSystemowy=\"VAT-7K (17)\""));
    // April's K_17 and May's K_19 are in the quarter's declaration, not in June's rows.
    EXPECT_TRUE(june.contains("<tns:P_17>100</tns:P_17>"));
    // May's 200.00 plus June's 300.00.
    EXPECT_TRUE(june.contains("<tns:P_19>500</tns:P_19>"));
    // The sales of April and May count in the declaration only; the register lists the month of
    // the file.
    EXPECT_EQ(june.count("<tns:SprzedazWiersz>"), 1);
}

TEST_F(JpkVatFileTest, HandChangedGoldenFileGivesOneFindingPerChange)
{
    const TJpkGolden& g = JpkGoldens()[0];
    // The stored file is changed, not a freshly built one, so the texts to replace are matched
    // against a fixed source.
    const QString xml = JpkTestResource(QStringLiteral(":/testdata/") + QLatin1String(g.File));
    TFakeClock clock(g.Clock);
    const TJpkVatRequest request = g.Make();
    // From must occur exactly once in the file; Finding is the complete message expected.
    struct TChange {
        const char* Name;
        QString From, To;
        const char* Finding;
    };
    // Each change breaks one rule and leaves the others satisfied. Removing K_20 from the FP row,
    // for example, does not disturb the tax total of 345, because that row was not counted in it.
    // Its text spans two lines, so the line break and the six blanks must match the file exactly.
    const std::vector<TChange> changes = {
        {"P_19 plus 1", "<tns:P_19>1500</tns:P_19>", "<tns:P_19>1501</tns:P_19>",
         "Niezgodność w pliku JPK_VAT: pozycja P_19 deklaracji to 1501 zł, a z ewidencji wynika 1500 zł."},
        {"K_20 removed from the FP row", "<tns:K_19>100.00</tns:K_19>\r\n      <tns:K_20>23.00</tns:K_20>",
         "<tns:K_19>100.00</tns:K_19>",
         "Niezgodność w pliku JPK_VAT: wiersz sprzedaży 2 ma K_19 (100.00) bez K_20 (brak)."},
        {"BFK beside DI", "<tns:DI>1</tns:DI>", "<tns:BFK>1</tns:BFK>\r\n      <tns:DI>1</tns:DI>",
         "Niezgodność w pliku JPK_VAT: wiersz sprzedaży 3 ma oznaczenia KSeF: BFK, DI (2), a powinien mieć dokładnie jedno z NrKSeF, "
         "OFF, BFK, DI."},
        {"one sales row more counted", "<tns:LiczbaWierszySprzedazy>3<", "<tns:LiczbaWierszySprzedazy>4<",
         "Niezgodność w pliku JPK_VAT: LiczbaWierszySprzedazy to 4, a wierszy sprzedaży jest 3."},
        {"cash report marked BFK", "<tns:DI>1</tns:DI>", "<tns:BFK>1</tns:BFK>",
         "Niezgodność w pliku JPK_VAT: wiersz sprzedaży 3 (RO) ma oznaczenie BFK, a dokument RO wymaga DI."},
        {"purchase tax total", "<tns:PodatekNaliczony>460.00<", "<tns:PodatekNaliczony>460.01<",
         "Niezgodność w pliku JPK_VAT: PodatekNaliczony to 460.01, a podatek naliczony wierszy zakupu to 460.00."},
    };
    for (const TChange& c : changes) {
        // Replacing changes every occurrence, so a second match would break more than one place,
        // and with no match the test would examine an unchanged file.
        ASSERT_EQ(xml.count(c.From), 1) << c.Name;
        QString changed = xml;
        changed.replace(c.From, c.To);
        // The list must hold this one finding and nothing else, so a follow-on error reported for
        // the same change would fail the test.
        EXPECT_EQ(TJpkVatBuilder::CheckConsistency(request, changed), QStringList{QString::fromUtf8(c.Finding)}) << c.Name;
    }
    // Text that is not well-formed XML comes back as one finding, not as an exception.
    EXPECT_EQ(TJpkVatBuilder::CheckConsistency(request, QStringLiteral("<tns:JPK")).size(), 1);
}

TEST_F(JpkVatFileTest, EmailThatPassesTheCheckButNotTheSchemaIsRefusedByValidate)
{
    TFakeClock clock(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
    TJpkVatRequest r = JpkEmptyJune();
    // An address of 262 characters, 250 letters and 12 for the domain part. It has the usual form,
    // so only its length can be the objection.
    r.Taxpayer.Email = QString(250, u'a') + QStringLiteral("@przyklad.pl");
    // Build throws on a request that Check refuses, so the test has to stop here if the address
    // did not pass.
    ASSERT_EQ(TJpkVatBuilder::Check(r), QString());
    const QString xml = TJpkVatBuilder::Build(r);
    const TXmlSchemaValidationResult v = TJpkVatBuilder::Validate(xml, r.Variant, r.Year, r.Month, Validator.get());
    EXPECT_FALSE(v.IsValid());
    EXPECT_TRUE(v.Error.contains("Email")) << v.Error.toStdString();
    // xmllint must refuse the same file, which shows that the objection comes from the schema
    // itself.
    EXPECT_NE(Xmllint(xml, "Schemat_JPK_V7M(3)_v1-0E.xsd"), 0);

    try {
        // Leaving out the validator is an error of the caller. It must throw, so that an unchecked
        // file cannot be taken for a valid one.
        TJpkVatBuilder::Validate(xml, r.Variant, r.Year, r.Month, nullptr);
        ADD_FAILURE() << "validated without a validator";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Sprawdzanie pliku JPK_VAT wymaga walidatora schematów XSD."));
    }
}

TEST_F(JpkVatFileTest, EmptyMonthHasZeroPositionsAndBothControlBlocks)
{
    const TJpkVatRequest r = JpkEmptyJune();
    const QString xml = TJpkVatBuilder::Build(r);
    const QStringList lines = JpkLines(xml);
    const qsizetype first = lines.indexOf("<tns:PozycjeSzczegolowe>");
    ASSERT_GE(first, 0);
    // The opening and closing tags are part of the comparison, so these four zero positions must
    // be the only ones written.
    EXPECT_EQ(lines.mid(first, 6), QStringList({"<tns:PozycjeSzczegolowe>", "<tns:P_37>0</tns:P_37>", "<tns:P_38>0</tns:P_38>",
                                                "<tns:P_48>0</tns:P_48>", "<tns:P_51>0</tns:P_51>", "</tns:PozycjeSzczegolowe>"}));
    const qsizetype ewidencja = lines.indexOf("<tns:Ewidencja>");
    // Both control blocks are written even though there are no rows to count. Their tax has two
    // decimals, while the declaration above is in whole zlotys.
    EXPECT_EQ(lines.mid(ewidencja, 10),
              QStringList({"<tns:Ewidencja>", "<tns:SprzedazCtrl>", "<tns:LiczbaWierszySprzedazy>0</tns:LiczbaWierszySprzedazy>",
                           "<tns:PodatekNalezny>0.00</tns:PodatekNalezny>", "</tns:SprzedazCtrl>", "<tns:ZakupCtrl>",
                           "<tns:LiczbaWierszyZakupow>0</tns:LiczbaWierszyZakupow>", "<tns:PodatekNaliczony>0.00</tns:PodatekNaliczony>",
                           "</tns:ZakupCtrl>", "</tns:Ewidencja>"}));
    ExpectValid(r, xml, "JPK_V7M (3)");
    EXPECT_EQ(TJpkVatBuilder::CheckConsistency(r, xml), QStringList());
}

TEST_F(JpkVatFileTest, DeclarationPositionsFollowTheirRules)
{
    struct TCase {
        const char* Name;
        std::function<void(TJpkVatRequest&)> Change;
        // The first of these lines is looked up in the file and the rest must follow it directly,
        // so it should not occur earlier in the output.
        QStringList Expected; // consecutive lines
        QStringList Absent;
    };
    // Makes a June sale with just the listed amounts, so a case can leave half of a pair unset,
    // such as K_12 without K_11.
    auto sale = [](std::initializer_list<std::pair<TJpkField, const char*>> AAmounts) {
        TVatRegisterEntry e = JpkTestSale(2026, 6, QStringLiteral("FV/6"), 3);
        for (const auto& a : AAmounts)
            JpkTestSet(e, a.first, a.second);
        return e;
    };
    auto purchase = [](const char* ANet, const char* ATax) {
        TVatRegisterEntry e = JpkTestPurchase(2026, 6, QStringLiteral("FZ/6"), 3);
        JpkTestSet(e, jf42, ANet);
        JpkTestSet(e, jf43, ATax);
        return e;
    };
    // Some positions bring another one with them: K_12 of 150.00 alone also writes P_11 as 0,
    // while the neighbours P_10 and P_13 stay out. K_360 of 3.00 lowers the total tax from 23 to
    // 20 but leaves the net total P_37 at 100.
    const std::vector<TCase> cases = {
        {"P_11 0 with P_12 150", [&](TJpkVatRequest& r) { r.Entries = {sale({{jf12, "150.00"}})}; },
         {"<tns:P_11>0</tns:P_11>", "<tns:P_12>150</tns:P_12>", "<tns:P_37>0</tns:P_37>"}, {"<tns:P_10>", "<tns:P_13>"}},
        {"P_15 0 with P_16 1", [&](TJpkVatRequest& r) { r.Entries = {sale({{jf16, "1.00"}})}; },
         {"<tns:P_15>0</tns:P_15>", "<tns:P_16>1</tns:P_16>"}, {}},
        {"relief wholly carried writes P_49 0",
         [&](TJpkVatRequest& r) {
             r.Entries = {purchase("100.00", "23.00")};
             // There is no tax to use the relief on, so P_49 is written as 0 to go with P_52. The
             // surplus is 23 + 300 = 323, and without a refund all of it is carried forward.
             r.CashRegisterRelief = 300;
         },
         {"<tns:P_48>23</tns:P_48>", "<tns:P_49>0</tns:P_49>", "<tns:P_51>0</tns:P_51>", "<tns:P_52>300</tns:P_52>",
          "<tns:P_53>323</tns:P_53>", "<tns:P_62>323</tns:P_62>"},
         {}},
        {"refund without offset",
         [&](TJpkVatRequest& r) {
             r.Entries = {purchase("4000.00", "920.00")};
             // From the surplus of 920 this leaves 420 in P_62. With no offset, none of P_59 to
             // P_61 may appear.
             r.Refund = 500;
             r.RefundTerm = TJpkVatRefundTerm::jrt25DaysVatAccount;
         },
         {"<tns:P_53>920</tns:P_53>", "<tns:P_54>500</tns:P_54>", "<tns:P_55>1</tns:P_55>", "<tns:P_62>420</tns:P_62>"},
         {"P_59", "P_60", "P_61"}},
        {"refund with offset and flags",
         [&](TJpkVatRequest& r) {
             r.Entries = {purchase("4000.00", "920.00")};
             r.Refund = 500;
             r.RefundTerm = TJpkVatRefundTerm::jrt180Days;
             // The offset is taken out of the refund, so P_62 stays at 420 as in the case before.
             // P_59 marks that there is one, P_60 gives the amount and P_61 the trimmed
             // obligation.
             r.RefundOffset = 200;
             r.RefundOffsetObligation = " CIT-8 ";
             r.Flags.Include(TJpkVatDeclarationFlag::jdfArt108d);
             r.Flags.Include(TJpkVatDeclarationFlag::jdfArt119);
         },
         {"<tns:P_54>500</tns:P_54>", "<tns:P_58>1</tns:P_58>", "<tns:P_59>1</tns:P_59>", "<tns:P_60>200</tns:P_60>",
          "<tns:P_61>CIT-8</tns:P_61>", "<tns:P_62>420</tns:P_62>", "<tns:P_63>1</tns:P_63>", "<tns:P_67>1</tns:P_67>",
          "</tns:PozycjeSzczegolowe>"},
         {"P_ORDZU"}},
        {"correction",
         [&](TJpkVatRequest& r) {
             r.Entries = {sale({{jf19, "100.00"}, {jf20, "23.00"}})};
             r.Purpose = TJpkVatPurpose::jpCorrection;
             // The reason is written without its outer blanks, as the last element after the tax
             // due.
             r.CorrectionReason = QString::fromUtf8(" Błędna kwota ");
         },
         {"<tns:P_51>23</tns:P_51>", QString::fromUtf8("<tns:P_ORDZU>Błędna kwota</tns:P_ORDZU>"), "</tns:PozycjeSzczegolowe>"},
         {}},
        {"K_360 of version 3", [&](TJpkVatRequest& r) { r.Entries = {sale({{jf19, "100.00"}, {jf20, "23.00"}, {jf360, "3.00"}})}; },
         {"<tns:P_360>3</tns:P_360>", "<tns:P_37>100</tns:P_37>", "<tns:P_38>20</tns:P_38>"}, {}},
        {"art. 89a with a due date",
         [&](TJpkVatRequest& r) {
             TVatRegisterEntry e = sale({{jf19, "-100.00"}, {jf20, "-23.00"}});
             e.Correction89a = true;
             // With a due date the row shows TerminPlatnosci and no payment date. The second sale
             // keeps the month's totals above zero: 1000 - 100 net and 230 - 23 tax.
             e.Correction89aDueDate = EncodeDate(2025, 12, 1);
             r.Entries = {e, sale({{jf19, "1000.00"}, {jf20, "230.00"}})};
         },
         {"<tns:KorektaPodstawyOpodt>1</tns:KorektaPodstawyOpodt>", "<tns:TerminPlatnosci>2025-12-01</tns:TerminPlatnosci>",
          "<tns:K_19>-100.00</tns:K_19>"},
         {"DataZaplaty"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TJpkVatRequest r = JpkEmptyJune();
        c.Change(r);
        // Copied after the change, so a case only needs to fill Entries. Anything it put into
        // DeclarationEntries would be overwritten here.
        r.DeclarationEntries = r.Entries;
        const QString xml = TJpkVatBuilder::Build(r);
        const QStringList lines = JpkLines(xml);
        const qsizetype at = lines.indexOf(c.Expected.front());
        ASSERT_GE(at, 0) << xml.toStdString();
        // Comparing neighbouring lines also reveals an extra element between two expected ones,
        // which separate searches would miss.
        EXPECT_EQ(lines.mid(at, c.Expected.size()), c.Expected);
        for (const QString& absent : c.Absent)
            EXPECT_FALSE(xml.contains(absent)) << absent.toStdString();
        ExpectValid(r, xml, "JPK_V7M (3)");
        EXPECT_EQ(TJpkVatBuilder::CheckConsistency(r, xml), QStringList());
    }
}

TEST_F(JpkVatFileTest, RegisterRowsComeFromTheJpkFormOfEachEntry)
{
    TJpkVatRequest r = JpkEmptyJune();
    // The blanks around the number must not reach the file.
    TVatRegisterEntry greek = JpkTestSale(2026, 6, QStringLiteral(" FV/GR "), 3);
    // A blank and small letters, as a user might type them. Greece is written as EL in the file,
    // not as GR.
    greek.CounterpartyCountry = QStringLiteral(" gr");
    // The blanks inside the number are removed, but the prefix stays: EL094014201.
    greek.CounterpartyTaxId = QStringLiteral("EL 094 01 4201");
    greek.DeliveryDate = greek.IssueDate;
    greek.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    // Included in the opposite order to the one in the file, where WSTO_EE comes before TP. The
    // order is set by the writer.
    greek.Procedures.Include(TJpkProcedure::jprTp);
    greek.Procedures.Include(TJpkProcedure::jprWstoEe);
    JpkTestSet(greek, jf11, "50.00");
    TVatRegisterEntry purchase = JpkTestPurchase(2026, 6, QStringLiteral("FZ/6"), 4);
    purchase.Import = true;
    purchase.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    purchase.PurchaseDocument = TJpkPurchaseDocument::jpdInternal;
    JpkTestSet(purchase, jf40, "10.00");
    JpkTestSet(purchase, jf41, "2.30");
    JpkTestSet(purchase, jf19, "999.00"); // the other side's amount never reaches a purchase row
    TVatRegisterEntry domestic = JpkTestSale(2026, 6, QStringLiteral("FV/PL"), 5);
    // A sale without a tax number is written with the word "brak" in its place, and no country
    // code appears in the row.
    domestic.CounterpartyTaxId.clear();
    domestic.Correction89a = true;
    // A payment date alone gives DataZaplaty, the counterpart of the due date case in the test
    // above.
    domestic.Correction89aPaymentDate = EncodeDate(2026, 6, 1);
    // Only the net amount is set. The tax must still be written as 0.00, because K_19 may not
    // stand without K_20.
    JpkTestSet(domestic, jf19, "100.00");
    // The purchase is placed between the two sales on purpose: the file must put the sales
    // together and number them 1 and 2.
    r.Entries = {greek, purchase, domestic};
    r.DeclarationEntries = r.Entries;
    const QString xml = TJpkVatBuilder::Build(r);
    const QStringList lines = JpkLines(xml);

    const qsizetype first = lines.indexOf("<tns:SprzedazWiersz>");
    EXPECT_EQ(lines.mid(first, 11),
              QStringList({"<tns:SprzedazWiersz>", "<tns:LpSprzedazy>1</tns:LpSprzedazy>", "<tns:KodKrajuNadaniaTIN>EL</tns:KodKrajuNadaniaTIN>",
                           "<tns:NrKontrahenta>EL094014201</tns:NrKontrahenta>", "<tns:NazwaKontrahenta>Odbiorca Sp. z o.o.</tns:NazwaKontrahenta>",
                           "<tns:DowodSprzedazy>FV/GR</tns:DowodSprzedazy>", "<tns:DataWystawienia>2026-06-03</tns:DataWystawienia>",
                           "<tns:BFK>1</tns:BFK>", "<tns:WSTO_EE>1</tns:WSTO_EE>", "<tns:TP>1</tns:TP>", "<tns:K_11>50.00</tns:K_11>"}));
    const qsizetype second = lines.indexOf("<tns:LpSprzedazy>2</tns:LpSprzedazy>");
    ASSERT_GT(second, first);
    EXPECT_EQ(lines.mid(second, 9),
              QStringList({"<tns:LpSprzedazy>2</tns:LpSprzedazy>", "<tns:NrKontrahenta>brak</tns:NrKontrahenta>",
                           "<tns:NazwaKontrahenta>Odbiorca Sp. z o.o.</tns:NazwaKontrahenta>", "<tns:DowodSprzedazy>FV/PL</tns:DowodSprzedazy>",
                           "<tns:DataWystawienia>2026-06-05</tns:DataWystawienia>",
                           "<tns:NrKSeF>5260250274-20260605-0100A0B1C2D3-4E</tns:NrKSeF>",
                           "<tns:KorektaPodstawyOpodt>1</tns:KorektaPodstawyOpodt>", "<tns:DataZaplaty>2026-06-01</tns:DataZaplaty>",
                           "<tns:K_19>100.00</tns:K_19>"}));
    // The line right after the nine compared above, so K_20 directly follows its net amount.
    EXPECT_EQ(lines.value(second + 9), "<tns:K_20>0.00</tns:K_20>");
    const qsizetype bought = lines.indexOf("<tns:ZakupWiersz>");
    EXPECT_GT(bought, second) << "purchases follow every sale";
    // Purchases have their own numbering from 1. The closing tag straight after K_41 shows that
    // the sales amount of 999.00 was left out of this row.
    EXPECT_EQ(lines.mid(bought, 12),
              QStringList({"<tns:ZakupWiersz>", "<tns:LpZakupu>1</tns:LpZakupu>", "<tns:NrDostawcy>7740001454</tns:NrDostawcy>",
                           "<tns:NazwaDostawcy>Dostawca S.A.</tns:NazwaDostawcy>", "<tns:DowodZakupu>FZ/6</tns:DowodZakupu>",
                           "<tns:DataZakupu>2026-06-04</tns:DataZakupu>", "<tns:DI>1</tns:DI>",
                           "<tns:DokumentZakupu>WEW</tns:DokumentZakupu>", "<tns:IMP>1</tns:IMP>", "<tns:K_40>10.00</tns:K_40>",
                           "<tns:K_41>2.30</tns:K_41>", "</tns:ZakupWiersz>"}));
    EXPECT_FALSE(xml.contains("DataSprzedazy")) << "delivery on the day of issue";
    ExpectValid(r, xml, "JPK_V7M (3)");
    EXPECT_EQ(TJpkVatBuilder::CheckConsistency(r, xml), QStringList());
}

// The control total adds the amounts as the rows show them: two rows of 0.005 tax are written 0.01 each,
// so the total is 0.02, not the 0.01 of the unrounded sum.
TEST_F(JpkVatFileTest, ControlTotalsAddTheWrittenAmounts)
{
    TJpkVatRequest r = JpkEmptyJune();
    for (const char* number : {"FV/A", "FV/B"}) {
        TVatRegisterEntry e = JpkTestSale(2026, 6, QLatin1String(number), 3);
        JpkTestSet(e, jf19, "0.02");
        JpkTestSet(e, jf20, "0.005");
        r.Entries.push_back(e);
        TVatRegisterEntry p = JpkTestPurchase(2026, 6, QLatin1String(number), 3);
        // Rows round to the nearest grosz, so 0.0049 is written as 0.00 and 0.0051 as 0.01. Two
        // purchases therefore give a control total of 0.02.
        JpkTestSet(p, jf44, "0.0049");
        JpkTestSet(p, jf45, "0.0051");
        r.Entries.push_back(p);
    }
    r.DeclarationEntries = r.Entries;
    const QString xml = TJpkVatBuilder::Build(r);
    // Half a grosz is rounded up here, unlike in the declaration, where amounts are first cut to
    // whole grosze.
    EXPECT_EQ(xml.count("<tns:K_20>0.01</tns:K_20>"), 2);
    EXPECT_TRUE(xml.contains("<tns:PodatekNalezny>0.02</tns:PodatekNalezny>"));
    EXPECT_EQ(xml.count("<tns:K_44>0.00</tns:K_44>"), 2);
    EXPECT_TRUE(xml.contains("<tns:PodatekNaliczony>0.02</tns:PodatekNaliczony>"));
    EXPECT_EQ(TJpkVatBuilder::CheckConsistency(r, xml), QStringList());
}

TEST(JpkVatWriterTest, CreationTimeIsWrittenInUtc)
{
    JpkTestZone zone("JPK-2"); // two hours ahead of UTC
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 6, JpkTestCompany(), QStringLiteral("1471"));
    // Half past midnight on July 1 is 22:30 on June 30 in UTC, so the day and the month change
    // along with the hour.
    r.CreatedAt = EncodeDateTime(2026, 7, 1, 0, 30, 0, 0);
    EXPECT_TRUE(TJpkVatBuilder::Build(r).contains("<tns:DataWytworzeniaJPK>2026-06-30T22:30:00Z</tns:DataWytworzeniaJPK>\r\n"));
}

TEST(JpkVatWriterTest, TextsAreEscapedAndTheLinesAreIndented)
{
    const struct {
        QString In, Out;
    } cases[] = {{"A&B \"C\"", "A&amp;B &quot;C&quot;"}, {"a<b>'c'", "a&lt;b&gt;&apos;c&apos;"},
                 {"x\ty\nz\r!", "x y z !"},            {QStringLiteral("a") + QChar(1) + QChar(31) + "b", "ab"},
                 {QString::fromUtf8("Łódź"), QString::fromUtf8("Łódź")}};
    for (const auto& c : cases)
        EXPECT_EQ(JpkVat::XmlEscape(c.In), c.Out) << c.In.toStdString();

    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 6, JpkTestCompany(), QStringLiteral("1471"));
    // Puts the same rules through a whole file: the tab becomes a blank, the control character
    // vanishes so that D and E meet, and the outer blanks are trimmed.
    r.Taxpayer.Name = QStringLiteral(" A&B \"C\"\tD") + QChar(2) + QStringLiteral("E ");
    const QString xml = TJpkVatBuilder::Build(r);
    EXPECT_TRUE(xml.contains("\r\n      <tns:PelnaNazwa>A&amp;B &quot;C&quot; DE</tns:PelnaNazwa>\r\n")) << xml.toStdString();

    JpkVat::TXmlWriter w;
    // Attributes are handed over as finished text and written as given; only the content of an
    // element is escaped, as the "<" below shows.
    w.Open("a", "x=\"1\" y=\"2\"");
    // An empty element is written with an opening and a closing tag, not in the short form.
    w.Element("b", "");
    w.Element("c", "<", "k=\"v\"");
    w.Close("a");
    // Each level is indented by two blanks and each line, the last one included, ends with CR and
    // LF.
    EXPECT_EQ(w.Text(), "<a x=\"1\" y=\"2\">\r\n  <b></b>\r\n  <c k=\"v\">&lt;</c>\r\n</a>\r\n");
}

TEST(JpkVatWriterTest, CodesOfTheVariantsAndVersions)
{
    // The namespace depends on both the variant and the version, so each pair needs its own
    // address.
    EXPECT_EQ(JpkVatNamespace(TJpkVatVariant::jvQuarterly, 3), "http://crd.gov.pl/wzor/2025/12/19/14089/");
    EXPECT_EQ(JpkVatNamespace(TJpkVatVariant::jvQuarterly, 2), "http://crd.gov.pl/wzor/2021/12/27/11149/");
    EXPECT_EQ(JpkVatSystemCode(TJpkVatVariant::jvQuarterly, 2), "JPK_V7K (2)");
    // Half a grosz moves away from zero for negative amounts too. The smaller -0.0049 becomes 0.00
    // and must lose its minus sign.
    EXPECT_EQ(JpkAmountText(JpkTestAmount("-0.005")), "-0.01");
    EXPECT_EQ(JpkAmountText(JpkTestAmount("1234.5")), "1234.50");
    EXPECT_EQ(JpkAmountText(JpkTestAmount("-0.0049")), "0.00");
    EXPECT_EQ(JpkDateText(EncodeDate(2026, 2, 28)), "2026-02-28");
    EXPECT_EQ(RefundTermElement(TJpkVatRefundTerm::jrtNone), "");
    // The element name exists whatever the period; refusing the 60-day term in version 3 is left
    // to Check.
    EXPECT_EQ(RefundTermElement(TJpkVatRefundTerm::jrt60Days), "P_57");
    EXPECT_EQ(DeclarationFlagElement(TJpkVatDeclarationFlag::jdfArt109b), "P_660");
    // A period is represented by the first day of its month.
    EXPECT_EQ(TJpkVatBuilder::PeriodDate(2026, 6), EncodeDate(2026, 6, 1));
    // A value outside the enumeration must throw rather than give an empty caption that could pass
    // for "no refund".
    EXPECT_THROW(RefundTermCaption(static_cast<TJpkVatRefundTerm>(9)), EArgumentOutOfRange);
}
