/*
 * Covers the path from an invoice to a JPK_FA (4) file: mapping invoices to rows, checking subject
 * and period, building the XML and validating it against the schema. The helpers at the top make
 * one valid subject, invoice and period, and most tests change a single detail of them. Problems
 * found while mapping are collected in a TJpkFaIssues list that the caller passes in, while the
 * builder throws when it has no invoices or no rows. FaFixture supplies five invoices whose
 * positions 0 to 4 are used by index in several tests, so new ones belong at its end.
 */
#include "vat/eu/uJpkFa.h"
#include "platform/testing/XmllintCheck.h"
#include "vat/eu/uJpkFaRows.h"
#include "vat/eu/uJpkFaSchemas.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Amounts are given as decimal text, so expected values such as 98.9 do not pass through a binary
// double.
Currency FaZl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A shared list for tests that do not look at issues. It keeps growing across tests, so a test
// that counts issues needs its own list.
TJpkFaIssues& FaIgnored()
{
    static TJpkFaIssues issues;
    return issues;
}

// A complete subject that ValidateJpkFaSubject accepts. The NIP is written with dashes on purpose;
// the file must contain 1234563218.
TJpkFaSubject FaSubject()
{
    TJpkFaSubject s;
    s.Nip = QStringLiteral("123-456-32-18");
    s.FullName = QStringLiteral("Firma Testowa Sp. z o.o.");
    s.TaxOfficeCode = QStringLiteral("1471");
    s.CountryCode = QStringLiteral("PL");
    s.Province = QStringLiteral("mazowieckie");
    s.District = QStringLiteral("Warszawa");
    s.Commune = QStringLiteral("Warszawa");
    s.Street = QStringLiteral("Długa");
    s.HouseNumber = QStringLiteral("5");
    s.FlatNumber = QStringLiteral("12");
    s.City = QStringLiteral("Warszawa");
    s.PostCode = QStringLiteral("00-950");
    return s;
}

// An empty ACountry leaves the tax id without a country but gives the address PL.
TInvoiceParty FaParty(const QString& AName, TTaxIdType AType, const QString& ACountry, const QString& ATaxId)
{
    TInvoiceParty p;
    p.Name = AName;
    p.TaxIdType = AType;
    p.TaxIdCountry = ACountry;
    p.TaxId = ATaxId;
    p.Address.CountryCode = ACountry.isEmpty() ? QStringLiteral("PL") : ACountry;
    p.Address.Line1 = QStringLiteral("ul. Polna 3");
    p.Address.Line2 = QStringLiteral("00-001 Miasto");
    return p;
}

// ABefore marks a line as the state before a correction; such a line is paired with its later
// state when rows are made.
TInvoiceLine FaLine(int ANo, const QString& AName, double AQty, double APrice, const char* ANet, const char* AVat,
                  const QString& ARate = QStringLiteral("23"), bool ABefore = false)
{
    TInvoiceLine l;
    l.LineNo = ANo;
    l.Before = ABefore;
    l.Name = AName;
    l.UnitName = QStringLiteral("szt.");
    l.Quantity = AQty;
    l.NetPrice = APrice;
    l.NetValue = FaZl(ANet);
    l.VatAmount = FaZl(AVat);
    l.VatRate = ARate;
    return l;
}

// The base invoice: one line of 100 net at 23%, so 23 VAT and 123 gross, issued and sold on 15
// January 2025. A test that changes the lines has to adjust the summary and totals as well if it
// relies on them.
TInvoice FaInvoice(int AId, const QString& ANumber, TInvoiceKind AKind = TInvoiceKind::ikVat)
{
    TInvoice i;
    i.Id = AId;
    i.Kind = AKind;
    i.State = TInvoiceState::isIssued;
    i.Number = ANumber;
    i.IssueDate = EncodeDate(2025, 1, 15);
    i.SaleDate = EncodeDate(2025, 1, 15);
    i.CurrencyCode = QStringLiteral("PLN");
    TInvoicePartyEntry seller;
    seller.Kind = TInvoicePartyKind::ipkSeller;
    seller.Party = FaParty(QStringLiteral("Firma Testowa Sp. z o.o."), TTaxIdType::tiNip, QString(), QStringLiteral("1234563218"));
    // Lower case on purpose: the mapping is expected to turn it into PL.
    seller.TaxpayerPrefix = QStringLiteral("pl");
    i.Parties.append(seller);
    i.SetParty(TInvoicePartyKind::ipkBuyer, FaParty(QStringLiteral("Nabywca S.A."), TTaxIdType::tiNip, QString(), QStringLiteral("5260250274")));
    i.Lines = {FaLine(1, QStringLiteral("Usługa"), 1, 100, "100", "23")};
    i.Summary = {{TVatSummaryCategory::vsc1, FaZl("100"), FaZl("23"), FaZl("23")}};
    i.TotalNet = FaZl("100");
    i.TotalVat = FaZl("23");
    i.TotalGross = FaZl("123");
    i.AmountDue = FaZl("123");
    return i;
}

// The period is January 2025, which contains the issue date of the base invoice, so the period
// check passes unless a test moves one of them.
TJpkFaData FaData(const TJpkFaInvoices& AInvoices)
{
    TJpkFaData d;
    d.CreatedAt = EncodeDateTime(2025, 2, 3, 14, 5, 9, 0);
    d.DateFrom = EncodeDate(2025, 1, 1);
    d.DateTo = EncodeDate(2025, 1, 31);
    d.Subject = FaSubject();
    d.Invoices = AInvoices;
    return d;
}

// Returns the text of the first element with that exact name. The result is an empty string when
// the element is missing or holds nested elements, because the pattern stops at the next "<".
QString FaElement(const QString& AXml, const QString& AName)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QRegularExpression::escape(AName)));
    return re.match(AXml).captured(1);
}

// The period of the acceptance fixture: PLN, EUR, gross-calculated, correction and advance with its order.
QList<TInvoice> FaFixture()
{
    QList<TInvoice> r;
    r << FaInvoice(1, QStringLiteral("FV/1/2025"));

    TInvoice eur = FaInvoice(2, QStringLiteral("FV/2/2025"));
    // The lower-case code checks that the file gets upper case. The summary below also has a zero
    // row for vsc1, so that a column without value still has to appear in the file.
    eur.CurrencyCode = QStringLiteral("eur");
    eur.ExchangeRate = 4.3;
    eur.SetParty(TInvoicePartyKind::ipkBuyer, FaParty(QStringLiteral("Kunde GmbH"), TTaxIdType::tiEuVat, QStringLiteral("DE"), QStringLiteral("123456789")));
    eur.Lines = {FaLine(1, QStringLiteral("Towar"), 10, 100, "1000", "0", QStringLiteral("0 WDT"))};
    eur.Summary = {{TVatSummaryCategory::vsc6_1, FaZl("1000"), FaZl("0"), FaZl("0")}, {TVatSummaryCategory::vsc1, FaZl("0"), FaZl("0"), FaZl("0")}};
    eur.TotalNet = FaZl("1000");
    eur.TotalVat = FaZl("0");
    eur.TotalGross = FaZl("1000");
    eur.AmountDue = FaZl("1000");
    r << eur;

    TInvoice gross = FaInvoice(3, QStringLiteral("FV/3/2025"));
    gross.Calculation = TInvoiceCalculation::icGross;
    // Priced from gross: 2 x 52.50 = 105. Net price and net value stay at 0, so the mapping has to
    // work out the net: 105 / 1.05 = 100.
    TInvoiceLine g = FaLine(1, QStringLiteral("Książka"), 2, 0, "0", "0", QStringLiteral("5"));
    g.GrossPrice = 52.5;
    g.GrossValue = FaZl("105");
    gross.Lines = {g};
    gross.Summary = {{TVatSummaryCategory::vsc3, FaZl("100"), FaZl("5"), FaZl("5")}};
    gross.AmountDue = FaZl("105");
    gross.SaleDate = EncodeDate(2025, 1, 10);
    r << gross;

    TInvoice corr = FaInvoice(4, QStringLiteral("KOR/1/2025"), TInvoiceKind::ikCorrection);
    corr.CorrectionReason = QStringLiteral("Rabat");
    corr.Corrected = {{1, QStringLiteral("FV/1/2025"), EncodeDate(2025, 1, 15), QString()}};
    // The line before and after a discount: 80 - 100 = -20 net and 18.4 - 23 = -4.6 VAT, which
    // together give the -24.6 due.
    corr.Lines = {FaLine(1, QStringLiteral("Usługa"), 1, 100, "100", "23", QStringLiteral("23"), true),
                  FaLine(1, QStringLiteral("Usługa"), 1, 80, "80", "18.4")};
    corr.Summary = {{TVatSummaryCategory::vsc1, FaZl("-20"), FaZl("-4.6"), FaZl("-4.6")}};
    corr.AmountDue = FaZl("-24.6");
    r << corr;

    TInvoice adv = FaInvoice(5, QStringLiteral("ZAL/1/2025"), TInvoiceKind::ikAdvance);
    // The order is worth 10000 + 2300 = 12300, while the advance itself bills 1000 + 230 = 1230.
    // The ordinary line inherited from FaInvoice stays in place, and the mapping must leave it out
    // for an advance.
    adv.OrderLines = {FaLine(1, QStringLiteral("Maszyna"), 1, 10000, "10000", "2300")};
    adv.OrderValue = FaZl("12300");
    adv.Summary = {{TVatSummaryCategory::vsc1, FaZl("1000"), FaZl("230"), FaZl("230")}};
    adv.AmountDue = FaZl("1230");
    r << adv;
    return r;
}

} // namespace

TEST(JpkFaTest, FileStartsWithTheDeclaredHeaderAndEveryLineEndsCrLf)
{
    const QString xml = BuildJpkFaXml(FaData({JpkFaInvoiceFromInvoice(FaInvoice(1, QStringLiteral("FV/1")), FaIgnored())}));
    const QStringList lines = xml.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(lines[1], QStringLiteral("<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2022/02/17/02171/\" "
                                       "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2018/08/24/eD/DefinicjeTypy/\">"));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</JPK>\r\n")));
    // Matches a line feed that has no carriage return before it, so a single bare LF would fail
    // the test.
    EXPECT_FALSE(xml.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_TRUE(xml.contains(QStringLiteral("    <KodFormularza kodSystemowy=\"JPK_FA (4)\" wersjaSchemy=\"1-0\">JPK_FA</KodFormularza>\r\n")));
    EXPECT_EQ(FaElement(xml, QStringLiteral("DataWytworzeniaJPK")), QStringLiteral("2025-02-03T14:05:09"));
    EXPECT_EQ(FaElement(xml, QStringLiteral("KodUrzedu")), QStringLiteral("1471"));
    EXPECT_EQ(FaElement(xml, QStringLiteral("NIP")), QStringLiteral("1234563218"));
    // The section for orders belongs to advance invoices and is left out when there are none.
    EXPECT_FALSE(xml.contains(QStringLiteral("Zamowienie")));
}

TEST(JpkFaTest, BuilderRefusesAFileWithoutInvoicesOrRows)
{
    try {
        BuildJpkFaXml(FaData({}));
        FAIL();
    } catch (const EJpkFaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Plik JPK_FA wymaga co najmniej jednej faktury."));
    }
    // This invoice has a number but neither lines nor order lines, so it passes the first test of
    // the builder and stops at the second.
    TJpkFaInvoice bare;
    bare.Number = QStringLiteral("ZAL/1");
    try {
        BuildJpkFaXml(FaData({bare}));
        FAIL();
    } catch (const EJpkFaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Plik JPK_FA wymaga co najmniej jednego wiersza faktury."));
    }
}

TEST(JpkFaTest, FileNameAndValueFormats)
{
    // The file name uses the NIP without dashes and the two period dates; no invoices are needed
    // to form it.
    TJpkFaData d = FaData({});
    d.Subject.Nip = QStringLiteral("123-456-78-90");
    EXPECT_EQ(JpkFaFileName(d), QStringLiteral("JPK_FA_1234567890_2025-01-01_2025-01-31.xml"));
    EXPECT_EQ(JpkFaAmount(FaZl("1234.5")), QStringLiteral("1234.50"));
    // Amounts have two decimals, and a half is rounded away from zero, so -0.005 becomes -0.01.
    EXPECT_EQ(JpkFaAmount(FaZl("-0.005")), QStringLiteral("-0.01"));
    EXPECT_EQ(JpkFaAmount(FaZl("0")), QStringLiteral("0.00"));
    EXPECT_EQ(JpkFaQuantity(2), QStringLiteral("2"));
    EXPECT_EQ(JpkFaQuantity(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(JpkFaQuantity(-1.25), QStringLiteral("-1.25"));
    // Quantities keep at most six decimals and drop trailing zeros, so 2 stays "2".
    EXPECT_EQ(JpkFaQuantity(0.1234567), QStringLiteral("0.123457"));
    EXPECT_EQ(JpkFaXmlEscape(QStringLiteral("A&B <\"x\"> 'y'")), QStringLiteral("A&amp;B &lt;&quot;x&quot;&gt; 'y'"));
    // Runs of spaces, tabs and line breaks shrink to one space and the ends are trimmed; text with
    // nothing left is replaced by the second argument.
    EXPECT_EQ(JpkFaText(QStringLiteral("  a\r\n\tb   c "), QStringLiteral("brak")), QStringLiteral("a b c"));
    EXPECT_EQ(JpkFaText(QStringLiteral(" \n "), QStringLiteral("brak")), QStringLiteral("brak"));
    // The cut counts characters: a pair of surrogates is one character and is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 255 letters and one emoji make 256 characters but 257 UTF-16 units. The first emoji must
    // survive whole and the second must go.
    const QString cut = JpkFaText(QString(255, QLatin1Char('x')) + emoji + emoji, QString(), 256);
    EXPECT_EQ(cut, QString(255, QLatin1Char('x')) + emoji);
    // Without a third argument the limit is 256 as well.
    EXPECT_EQ(JpkFaText(QString(300, QLatin1Char('y'))).size(), 256);
}

TEST(JpkFaTest, RateColumnsAndForeignCurrencyElements)
{
    TJpkFaIssues issues;
    // Amounts counts from zero while the elements count from one: index 0 is P_13_1 and index 4 is
    // P_13_5.
    TJpkFaInvoice pln = JpkFaInvoiceFromInvoice(FaInvoice(1, QStringLiteral("FV/1")), issues);
    pln.Amounts[1].Present = true;   // a column with zero sums is still written
    pln.Amounts[4].Present = true;   // column 5 without VAT writes no P_14_5
    pln.Amounts[4].Net = FaZl("10");
    // Copied after the columns were marked, so the EUR invoice repeats them and differs in
    // currency and PLN VAT.
    TJpkFaInvoice eur = pln;
    eur.Number = QStringLiteral("FV/2");
    eur.CurrencyCode = QStringLiteral("EUR");
    eur.Amounts[0].VatPln = FaZl("98.9");
    const QString xml = BuildJpkFaXml(FaData({pln, eur}));
    // The search starts behind the first closing tag, so it finds the second invoice and splits
    // the file between the two.
    const int second = xml.indexOf(QStringLiteral("<Faktura>"), xml.indexOf(QStringLiteral("</Faktura>")));
    const QString first = xml.left(second);
    const QString rest = xml.mid(second);
    EXPECT_TRUE(first.contains(QStringLiteral("<P_13_2>0.00</P_13_2>\r\n    <P_14_2>0.00</P_14_2>")));
    EXPECT_TRUE(first.contains(QStringLiteral("<P_13_5>10.00</P_13_5>\r\n    <P_15>")));
    // The elements with VAT in PLN end in W; an invoice in PLN must have none of them.
    EXPECT_FALSE(first.contains(QStringLiteral("W>")));
    EXPECT_FALSE(first.contains(QStringLiteral("<P_13_3>")));
    EXPECT_TRUE(rest.contains(QStringLiteral("<KodWaluty>EUR</KodWaluty>")));
    EXPECT_TRUE(rest.contains(QStringLiteral("<P_14_1>23.00</P_14_1>\r\n    <P_14_1W>98.90</P_14_1W>")));
    EXPECT_TRUE(rest.contains(QStringLiteral("<P_14_2W>0.00</P_14_2W>")));
    EXPECT_FALSE(rest.contains(QStringLiteral("P_14_5")));
}

TEST(JpkFaTest, ForeignSubjectWritesTheSecondAddressForm)
{
    TJpkFaData d = FaData({JpkFaInvoiceFromInvoice(FaInvoice(1, QStringLiteral("FV/1")), FaIgnored())});
    // The builder turns the lower-case code into DE and, for a country other than PL, uses the
    // address form without a province.
    d.Subject.CountryCode = QStringLiteral("de");
    d.Subject.City = QStringLiteral("Berlin");
    const QString xml = BuildJpkFaXml(d);
    EXPECT_TRUE(xml.contains(QStringLiteral("<AdresPodmiotu2>\r\n      <etd:KodKraju>DE</etd:KodKraju>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("etd:Wojewodztwo")));
}

TEST(JpkFaTest, FixturePeriodIsAcceptedByTheSchemaAndByXmllint)
{
    TJpkFaIssues issues;
    TJpkFaData d = FaData(JpkFaInvoices(FaFixture(), TJpkFaScope::jfsAll, issues));
    // The data check comes before building, so a wrong fixture shows up as a readable issue and
    // not as a schema error.
    EXPECT_TRUE(ValidateJpkFaData(d).isEmpty()) << JpkFaIssueTexts(ValidateJpkFaData(d)).join(QLatin1Char('\n')).toStdString();
    const QString xml = BuildJpkFaXml(d);
    const QStringList errors = ValidateJpkFaXml(xml);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jpk.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    f.close();
    // The same file also goes through xmllint as a second judge, independent of ValidateJpkFaXml.
    // An empty result means no errors.
    EXPECT_EQ(XmllintSchemaErrors(path, QStringLiteral("jpk-fa/Schemat_JPK_FA(4)_v1-0.xsd")), QString());

    QProcess p;
    // The rows are counted by an outside tool, so the total in the file is not compared with a
    // number from the same code. local-name() lets the path match despite the default namespace.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                        QStringLiteral("count(//*[local-name()=\"FakturaWiersz\"])"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(FaElement(xml, QStringLiteral("LiczbaWierszyFaktur")), QString::fromUtf8(p.readAllStandardOutput()).trimmed());
    EXPECT_EQ(FaElement(xml, QStringLiteral("LiczbaFaktur")), QStringLiteral("5"));
    EXPECT_EQ(FaElement(xml, QStringLiteral("LiczbaZamowien")), QStringLiteral("1"));

    // The EUR invoice carries the PLN VAT elements, the PLN invoice none.
    const QString pln = xml.mid(xml.indexOf(QStringLiteral("<P_2A>FV/1/2025")), 1200).section(QStringLiteral("</Faktura>"), 0, 0);
    // Takes up to 1200 characters from the invoice number and cuts them at the first closing tag,
    // so elements of the next invoice cannot satisfy the checks.
    const QString eur = xml.mid(xml.indexOf(QStringLiteral("<P_2A>FV/2/2025")), 1200).section(QStringLiteral("</Faktura>"), 0, 0);
    EXPECT_FALSE(pln.contains(QStringLiteral("P_14_1W")));
    EXPECT_TRUE(eur.contains(QStringLiteral("<P_14_1W>0.00</P_14_1W>")));
    EXPECT_TRUE(eur.contains(QStringLiteral("<P_13_6>1000.00</P_13_6>")));
    EXPECT_TRUE(eur.contains(QStringLiteral("<P_5A>DE</P_5A>")));
}

TEST(JpkFaTest, CorrectionRowsSumToTheDifference)
{
    TJpkFaIssues issues;
    const TJpkFaInvoice corr = JpkFaInvoiceFromInvoice(FaFixture()[3], issues);
    ASSERT_EQ(corr.Lines.size(), 2);
    EXPECT_TRUE(corr.Lines[0].Storno);
    // The reversing row has a negative quantity and a positive price: -1 x 100 = -100. With the
    // new row of 80 the file total is -20, the difference made by the correction.
    EXPECT_EQ(corr.Lines[0].Quantity, -1);
    EXPECT_EQ(corr.Lines[0].Price, FaZl("100"));
    EXPECT_EQ(corr.Lines[0].NetValue, FaZl("-100"));
    EXPECT_EQ(corr.Lines[1].NetValue, FaZl("80"));
    const QString xml = BuildJpkFaXml(FaData({corr}));
    EXPECT_EQ(FaElement(xml, QStringLiteral("WartoscWierszyFaktur")), QStringLiteral("-20.00"));
    EXPECT_EQ(FaElement(xml, QStringLiteral("RodzajFaktury")), QStringLiteral("KOREKTA"));
    EXPECT_EQ(FaElement(xml, QStringLiteral("NrFaKorygowanej")), QStringLiteral("FV/1/2025"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_8B>-1</P_8B>\r\n    <P_9A>100.00</P_9A>\r\n    <P_11>-100.00</P_11>")));
}

TEST(JpkFaTest, CorrectionPairsLinesAndReversesOnlyWhatChanged)
{
    // Three lines before and three after, and L2 alone differs: quantity 1 becomes 3. The pairs L1
    // and L3 are equal and give no rows, so two remain: L2 with -1 and L2 with 3.
    TInvoiceLines lines;
    for (int n = 1; n <= 3; ++n)
        lines << FaLine(n, QStringLiteral("L%1").arg(n), 1, 10, "10", "2.3", QStringLiteral("23"), true);
    lines << FaLine(1, QStringLiteral("L1"), 1, 10, "10", "2.3") << FaLine(2, QStringLiteral("L2"), 3, 10, "30", "6.9")
          << FaLine(3, QStringLiteral("L3"), 1, 10, "10", "2.3");
    TJpkFaLines rows = JpkFaLinesFromInvoiceLines(lines, true);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].Storno);
    EXPECT_EQ(rows[0].Name, QStringLiteral("L2"));
    EXPECT_EQ(rows[0].Quantity, -1);
    EXPECT_EQ(rows[1].Quantity, 3);

    lines.removeLast();   // line 3 removed: its reversing row comes last
    rows = JpkFaLinesFromInvoiceLines(lines, true);
    // The two rows of L2 stay first; L3 has lost its later state, so it adds a single reversing
    // row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].Name, QStringLiteral("L3"));
    EXPECT_TRUE(rows[2].Storno);

    // Lines tied by their corrected line id pair even when numbered differently.
    TInvoiceLine before = FaLine(1, QStringLiteral("X"), 1, 5, "5", "0", QStringLiteral("zw"), true);
    // Both lines carry the id 7 but the numbers 1 and 4. Paired by id they are equal and give no
    // rows; by number they would have given two.
    before.CorrectedLineId = 7;
    TInvoiceLine after = before;
    after.Before = false;
    after.LineNo = 4;
    EXPECT_TRUE(JpkFaLinesFromInvoiceLines({before, after}, true).isEmpty());
    // Outside a correction the before-lines are left out.
    EXPECT_EQ(JpkFaLinesFromInvoiceLines({before, after}, false).size(), 1);
}

TEST(JpkFaTest, GrossInvoiceAndAdvanceOrder)
{
    TJpkFaIssues issues;
    const QList<TInvoice> inv = FaFixture();
    // The gross price of 52.50 is kept and the net value is worked out from the gross one, 105 at
    // 5% giving 100. The sale date stays because it differs from the issue date.
    const TJpkFaInvoice gross = JpkFaInvoiceFromInvoice(inv[2], issues);
    ASSERT_EQ(gross.Lines.size(), 1);
    EXPECT_TRUE(gross.Lines[0].GrossMethod);
    EXPECT_EQ(gross.Lines[0].Price, FaZl("52.5"));
    EXPECT_EQ(gross.Lines[0].GrossValue, FaZl("105"));
    EXPECT_EQ(gross.Lines[0].NetValue, FaZl("100"));
    EXPECT_EQ(gross.SaleDate, EncodeDate(2025, 1, 10));
    const QString xml = BuildJpkFaXml(FaData({gross}));
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_9B>52.50</P_9B>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_11>100.00</P_11>\r\n    <P_11A>105.00</P_11A>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_6>2025-01-10</P_6>")));

    TInvoice adv = inv[4];
    // Even on an invoice calculated from gross, order rows are mapped by the net method: the unit
    // price is net value divided by quantity, and the gross value stays zero.
    adv.Calculation = TInvoiceCalculation::icGross;
    adv.OrderLines[0].Quantity = 4;
    adv.OrderLines[0].GrossValue = FaZl("12300");
    const TJpkFaInvoice a = JpkFaInvoiceFromInvoice(adv, issues);
    EXPECT_TRUE(a.Lines.isEmpty());
    ASSERT_EQ(a.OrderLines.size(), 1);
    EXPECT_FALSE(a.OrderLines[0].GrossMethod);
    EXPECT_EQ(a.OrderLines[0].GrossValue, Currency());
    EXPECT_EQ(a.OrderLines[0].Price, FaZl("2500"));   // |10000 / 4|
    EXPECT_EQ(a.FileKind, QStringLiteral("ZAL"));

    // A corrected advance keeps both kinds of rows: the reversing and the new invoice line, plus
    // the order line.
    TInvoice advCorr = inv[4];
    advCorr.Kind = TInvoiceKind::ikAdvanceCorrection;
    advCorr.Lines = inv[3].Lines;
    const TJpkFaInvoice ac = JpkFaInvoiceFromInvoice(advCorr, issues);
    EXPECT_EQ(ac.Lines.size(), 2);
    EXPECT_EQ(ac.OrderLines.size(), 1);
}

TEST(JpkFaTest, RowMappingOfPartiesDatesPricesAndPln)
{
    TJpkFaIssues issues;
    TInvoice i = FaInvoice(1, QStringLiteral("FV/9"));
    i.Lines[0].NetPrice = 10.125;
    // The second line is a copy, so it shares the price 10.125. Both prices are rounded to 10.13,
    // yet the invoice gets one warning and not one per line.
    i.Lines << i.Lines[0];
    i.Lines[1].Discount = 0.555;
    // Greece has the VAT prefix EL although its country code is GR, so prefix and address must
    // differ here.
    i.SetParty(TInvoicePartyKind::ipkBuyer, FaParty(QStringLiteral("Ελλάδα"), TTaxIdType::tiEuVat, QStringLiteral("gr"), QStringLiteral("094019245")));
    TJpkFaInvoice f = JpkFaInvoiceFromInvoice(i, issues);
    EXPECT_EQ(f.Lines[0].Price, FaZl("10.13"));
    EXPECT_EQ(f.Lines[1].Discount, FaZl("0.56"));
    ASSERT_EQ(issues.size(), 1);
    EXPECT_FALSE(issues[0].IsError);
    EXPECT_EQ(issues[0].Text, QStringLiteral("FV/9: ceny jednostkowe z więcej niż 2 miejscami po przecinku zaokrąglone do grosza "
                                             "(P_9A / P_9B - typ kwotowy struktury)."));
    EXPECT_EQ(f.BuyerPrefix, QStringLiteral("EL"));
    EXPECT_EQ(f.BuyerTaxId, QStringLiteral("094019245"));
    EXPECT_EQ(f.SellerPrefix, QStringLiteral("PL"));
    EXPECT_EQ(f.SaleDate, 0);   // equal to the issue date
    EXPECT_FALSE(BuildJpkFaXml(FaData({f})).contains(QStringLiteral("<P_6>")));
    EXPECT_TRUE(f.BuyerAddress.endsWith(QStringLiteral(", GR")));

    // XY is not an EU code, so the prefix stays empty and the country is joined to the trimmed
    // number to keep the information.
    i.SetParty(TInvoicePartyKind::ipkBuyer, FaParty(QStringLiteral("Far Away"), TTaxIdType::tiEuVat, QStringLiteral("XY"), QStringLiteral(" 123 ")));
    f = JpkFaInvoiceFromInvoice(i, issues);
    EXPECT_EQ(f.BuyerPrefix, QString());
    EXPECT_EQ(f.BuyerTaxId, QStringLiteral("XY123"));

    // Missing seller data becomes "brak" with warnings in their order.
    TInvoice noSeller = FaInvoice(0, QString());
    // Without a seller, name and address are both missing, which gives two warnings. The empty
    // invoice number also becomes "brak" but adds no warning; the messages name the invoice by its
    // id.
    noSeller.Parties.removeIf([](const TInvoicePartyEntry& e) { return e.Kind == TInvoicePartyKind::ipkSeller; });
    issues.clear();
    const QString xml = BuildJpkFaXml(FaData({JpkFaInvoiceFromInvoice(noSeller, issues)}));
    EXPECT_EQ(FaElement(xml, QStringLiteral("P_3C")), QStringLiteral("brak"));
    EXPECT_EQ(FaElement(xml, QStringLiteral("P_2A")), QStringLiteral("brak"));
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].Text, QStringLiteral("(id 0): brak nazwy sprzedawcy na fakturze - w pliku „brak” (P_3C)."));
    EXPECT_TRUE(issues[1].Text.endsWith(QStringLiteral("(P_3D).")));

    // Foreign-currency totals in PLN are multiplied exactly before rounding.
    TInvoice eur = FaInvoice(2, QStringLiteral("FV/E"));
    eur.CurrencyCode = QStringLiteral("EUR");
    eur.ExchangeRate = 4.3;
    eur.TotalNet = FaZl("1000");
    // 0.15 x 4.3 = 0.645, which rounds to 0.65, and 1000.15 x 4.3 = 4300.645, which rounds to
    // 4300.65.
    eur.TotalVat = FaZl("0.15");
    f = JpkFaInvoiceFromInvoice(eur, issues);
    EXPECT_EQ(f.NetPln, FaZl("4300"));
    EXPECT_EQ(f.VatPln, FaZl("0.65"));
    EXPECT_EQ(f.GrossPln, FaZl("4300.65"));
    // A PLN VAT total stored on the invoice takes precedence over the 0.65 worked out from the
    // rate.
    eur.TotalVatPln = FaZl("0.7");
    EXPECT_EQ(JpkFaInvoiceFromInvoice(eur, issues).VatPln, FaZl("0.7"));
}

TEST(JpkFaTest, ColumnsRateCodesAndKsefTexts)
{
    TInvoice i = FaInvoice(1, QStringLiteral("FV/1"));
    // Four summary categories end up in two columns. Both vsc6 parts add up at index 5 (10 + 5 =
    // 15), and index 3 is present without VAT, so the 1.61 of vsc10 does not appear there.
    i.Summary = {{TVatSummaryCategory::vsc6_1, FaZl("10"), {}, {}},
                 {TVatSummaryCategory::vsc6_2, FaZl("5"), {}, {}},
                 {TVatSummaryCategory::vsc10, FaZl("7"), FaZl("1.61"), FaZl("1.61")},
                 {TVatSummaryCategory::vsc11, FaZl("3"), {}, {}}};
    TJpkFaIssues issues;
    const TJpkFaInvoice f = JpkFaInvoiceFromInvoice(i, issues);
    EXPECT_EQ(f.Amounts[5].Net, FaZl("15"));
    EXPECT_TRUE(f.Amounts[3].Present);
    EXPECT_EQ(f.Amounts[3].Vat, Currency());
    int present = 0;
    for (const TJpkFaAmountEntry& e : f.Amounts)
        present += e.Present ? 1 : 0;
    EXPECT_EQ(present, 2);

    // Input is trimmed but compared with regard to case, so "ZW" has no code. The variants of the
    // 0 rate lose their suffix, and an unlisted rate such as 17 gives an empty string.
    const struct { const char* In; const char* Out; } rates[] = {
        {"23", "23"}, {" 8 ", "8"}, {"zw", "zw"}, {"oo", "oo"}, {"0 KR", "0"}, {"0 WDT", "0"}, {"np I", "np"}, {"ZW", ""}, {"17", ""}};
    for (const auto& r : rates)
        EXPECT_EQ(JpkFaRateCode(QString::fromLatin1(r.In)), QString::fromLatin1(r.Out)) << r.In;
    EXPECT_TRUE(IsJpkFaEuCode(QStringLiteral("XI")));
    // The EU list contains EL for Greece, which is why GR is refused.
    EXPECT_FALSE(IsJpkFaEuCode(QStringLiteral("GR")));

    // The same invoice is changed step by step, and each new state outranks the one before it: no
    // KSeF record, offline, outside KSeF, and finally an accepted number. The order of the steps
    // is part of the test.
    TInvoice k = FaInvoice(2, QStringLiteral("FV/2"));
    EXPECT_EQ(JpkFaKsefText(k), QStringLiteral("poza KSeF"));
    k.Ksef.Exists = true;
    k.Ksef.Offline = true;
    EXPECT_EQ(JpkFaKsefText(k), QStringLiteral("offline - nieprzyjęta w KSeF"));
    // An offline invoice has no KSeF number yet, so it still belongs in the narrower scope.
    EXPECT_TRUE(InvoiceInJpkFaScope(k, TJpkFaScope::jfsOutsideKsef));
    k.Ksef.OutsideKsef = true;
    EXPECT_EQ(JpkFaKsefText(k), QStringLiteral("poza KSeF (awaria całkowita)"));
    k.Ksef.State = TKsefInvoiceState::kisAccepted;
    k.Ksef.KsefNumber = QStringLiteral("1234563218-20250115-ABCDEF123456-01");
    EXPECT_EQ(JpkFaKsefText(k), k.Ksef.KsefNumber);
    TInvoice ext = FaInvoice(3, QStringLiteral("FV/3"));
    ext.External = true;
    // For an invoice registered from outside, its own KSeF number counts, even with spaces around
    // it, and excludes it from the narrower scope.
    ext.ExternalKsefNumber = QStringLiteral(" 1234563218-20250115-ABCDEF123456-02 ");
    EXPECT_FALSE(InvoiceInJpkFaScope(ext, TJpkFaScope::jfsOutsideKsef));
    EXPECT_TRUE(InvoiceInJpkFaScope(ext, TJpkFaScope::jfsAll));
}

TEST(JpkFaTest, ScopeLeavesOutKsefInvoicesWithOneWarning)
{
    QList<TInvoice> list;
    // 25 is more than the 20 numbers the warning lists, so the shortened form is tested together
    // with the full count.
    for (int n = 1; n <= 25; ++n) {
        TInvoice i = FaInvoice(n, QStringLiteral("K/%1").arg(n));
        i.Ksef.Exists = true;
        i.Ksef.State = TKsefInvoiceState::kisAccepted;
        i.Ksef.KsefNumber = QStringLiteral("KSEF-%1").arg(n);
        list << i;
    }
    TInvoice draft = FaInvoice(99, QStringLiteral("D/1"));
    draft.State = TInvoiceState::isDraft;
    list << draft;
    TInvoice ext = FaInvoice(100, QStringLiteral("E/1"));
    ext.External = true;
    list << ext;

    TJpkFaIssues issues;
    // Of 27 invoices one remains: the 25 with a KSeF number are reported in a single warning, and
    // the draft is dropped without a message.
    TJpkFaInvoices rows = JpkFaInvoices(list, TJpkFaScope::jfsOutsideKsef, issues);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Number, QStringLiteral("E/1"));
    ASSERT_EQ(issues.size(), 2);
    QStringList first20;
    for (int n = 1; n <= 20; ++n)
        first20 << QStringLiteral("K/%1").arg(n);
    EXPECT_EQ(issues[0].Text, QStringLiteral("Pominięto faktury z numerem KSeF (25: %1, ...) - organ nie żąda ich w JPK_FA "
                                             "(art. 193a § 1a Ordynacji podatkowej); zakres „Wszystkie faktury okresu” je dołącza.")
                                  .arg(first20.join(QStringLiteral(", "))));
    EXPECT_EQ(issues[1].Text, QStringLiteral("W pliku są faktury spoza programu (1) - dane z ich rejestracji w programie."));

    issues.clear();
    rows = JpkFaInvoices(list, TJpkFaScope::jfsAll, issues);
    // 25 accepted invoices and the external one; the draft is left out of this scope too.
    EXPECT_EQ(rows.size(), 26);
    EXPECT_EQ(issues.size(), 1);   // only the external one
}

TEST(JpkFaTest, SubjectFromCompanyAddressLines)
{
    // Each row gives two address lines and the expected parts. "ul." and "ulica" are removed but
    // "os." is kept, the flat follows "/" or "lok.", and a second line without a postal code is
    // taken as the city. A street without a number leaves the house empty.
    const struct { const char* Line1; const char* Line2; const char* Street; const char* House; const char* Flat; const char* Post; const char* City; } cases[] = {
        {"ul. Długa 5/12", "00-950 Warszawa", "Długa", "5", "12", "00-950", "Warszawa"},
        {"Długa 5", "00-950 Warszawa", "Długa", "5", "", "00-950", "Warszawa"},
        {"ulica Polna 3 lok. 4", "31-001 Kraków", "Polna", "3", "4", "31-001", "Kraków"},
        {"os. Zielone 12a", "Gdańsk", "os. Zielone", "12a", "", "", "Gdańsk"},
        {"Rynek", "", "Rynek", "", "", "", ""},
    };
    for (const auto& c : cases) {
        TCompany co;
        co.Nip = QStringLiteral("123-456-32-18");
        co.Name = QStringLiteral(" Firma ");
        co.AddressLine1 = QString::fromUtf8(c.Line1);
        co.AddressLine2 = QString::fromUtf8(c.Line2);
        const TJpkFaSubject s = JpkFaSubjectFromCompany(co);
        EXPECT_EQ(s.Street, QString::fromUtf8(c.Street)) << c.Line1;
        EXPECT_EQ(s.HouseNumber, QString::fromUtf8(c.House)) << c.Line1;
        EXPECT_EQ(s.FlatNumber, QString::fromUtf8(c.Flat)) << c.Line1;
        EXPECT_EQ(s.PostCode, QString::fromUtf8(c.Post)) << c.Line1;
        EXPECT_EQ(s.City, QString::fromUtf8(c.City)) << c.Line1;
        EXPECT_EQ(s.Nip, QStringLiteral("1234563218"));
        EXPECT_EQ(s.FullName, QStringLiteral("Firma"));
        // The company has no tax office, so the user still has to choose one before a file can be
        // made.
        EXPECT_TRUE(s.TaxOfficeCode.isEmpty());
    }
}

TEST(JpkFaTest, SubjectCheckGivesTheFirstFailingField)
{
    // Applies one change to a fresh valid subject and returns the message, so the cases do not
    // affect each other.
    const auto with = [](auto AChange) {
        TJpkFaSubject s = FaSubject();
        AChange(s);
        return ValidateJpkFaSubject(s);
    };
    EXPECT_EQ(ValidateJpkFaSubject(FaSubject()), QString());
    // Ten digits are not enough: the weighted sum of the first nine is 230, which leaves 10 modulo
    // 11, and no check digit can match that. For 1234563218 the sum is 118 and the remainder 8,
    // equal to its last digit.
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.Nip = QStringLiteral("1234567890"); }),
              QStringLiteral("NIP podmiotu jest pusty albo niepoprawny - JPK_FA wymaga NIP firmy (dane firmy)."));
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.FullName = QString(241, QLatin1Char('a')); }),
              QStringLiteral("Pole „pełną nazwę” podmiotu może mieć najwyżej 240 znaków."));
    const QString office = QStringLiteral("Wybierz urząd skarbowy z listy (kod - 4 cyfry; zakładka „Podmiot”).");
    // Three fields are wrong, but the tax office is checked before province and city, so its
    // message is the one returned.
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.TaxOfficeCode = QStringLiteral("147"); s.City.clear(); s.Province.clear(); }), office);
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.TaxOfficeCode.clear(); }), office);
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.HouseNumber.clear(); }), QStringLiteral("Podaj numer domu podmiotu (zakładka „Podmiot”)."));
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.Province.clear(); s.City.clear(); }),
              QStringLiteral("Podaj województwo podmiotu (zakładka „Podmiot”)."));
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.PostCode = QStringLiteral("00950"); }),
              QStringLiteral("Kod pocztowy podmiotu w postaci 00-000 (zakładka „Podmiot”)."));
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.FlatNumber = QString(11, QLatin1Char('1')); }),
              QStringLiteral("Pole „numer lokalu” podmiotu może mieć najwyżej 10 znaków."));
    // The check wants capital letters, although the builder would convert the code; the mistake is
    // reported before a file is built.
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.CountryCode = QStringLiteral("de"); }),
              QStringLiteral("Kod kraju podmiotu - dwie wielkie litery (np. DE)."));
    // For a foreign subject the province may be missing and the postal code need not have the form
    // 00-000. The city is still required, as the next case shows.
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.CountryCode = QStringLiteral("DE"); s.Province.clear(); s.PostCode = QStringLiteral("10115"); }),
              QString());
    EXPECT_EQ(with([](TJpkFaSubject& s) { s.CountryCode = QStringLiteral("DE"); s.City.clear(); }),
              QStringLiteral("Podaj miejscowość podmiotu (zakładka „Podmiot”)."));

    // Joins the splitting and the check: "Rynek" contains no house number, so after the tax office
    // is filled in, the missing number is the first failing field.
    TCompany co;
    co.Nip = QStringLiteral("1234563218");
    co.Name = QStringLiteral("Firma");
    co.AddressLine1 = QStringLiteral("Rynek");
    co.AddressLine2 = QStringLiteral("00-950 Warszawa");
    co.Voivodeship = co.County = co.Commune = QStringLiteral("x");
    TJpkFaSubject s = JpkFaSubjectFromCompany(co);
    s.TaxOfficeCode = QStringLiteral("1471");
    EXPECT_EQ(ValidateJpkFaSubject(s), QStringLiteral("Podaj numer domu podmiotu (zakładka „Podmiot”)."));
}

TEST(JpkFaTest, DataCheckOfPeriodAndInvoices)
{
    TJpkFaIssues issues;
    const TJpkFaInvoice one = JpkFaInvoiceFromInvoice(FaInvoice(1, QStringLiteral("FV/1")), issues);
    const auto texts = [](const TJpkFaData& d) { return JpkFaIssueTexts(ValidateJpkFaData(d)); };

    TJpkFaData d = FaData({one});
    EXPECT_TRUE(texts(d).isEmpty());
    // Zero stands for a date that was not given.
    d.DateFrom = 0;
    EXPECT_EQ(texts(d), QStringList{QStringLiteral("Podaj okres pliku (Od i Do) - JPK_FA obejmuje okres wskazany w żądaniu organu.")});
    d = FaData({one});
    // The invoice of 15 January lies outside this period as well, but with the dates reversed just
    // the period is reported.
    d.DateFrom = EncodeDate(2025, 3, 1);
    d.DateTo = EncodeDate(2025, 2, 28);
    EXPECT_EQ(texts(d), QStringList{QStringLiteral("Data „Od” okresu pliku jest późniejsza niż data „Do”.")});
    d = FaData({one});
    // Half a year before the earliest accepted date, 1 July 2016. The invoice itself is within the
    // period, so it adds no message.
    d.DateFrom = EncodeDate(2016, 1, 1);
    EXPECT_EQ(texts(d), QStringList{QStringLiteral("Okres pliku poza zakresem dat struktury JPK_FA (4) (od 01.07.2016 do 01.01.2030).")});
    d = FaData({one});
    // One day before the issue date of the invoice, which is therefore named in the message.
    d.DateTo = EncodeDate(2025, 1, 14);
    EXPECT_EQ(texts(d), QStringList{QStringLiteral("FV/1: data wystawienia 15.01.2025 poza okresem pliku.")});

    d = FaData({});
    const TJpkFaIssues none = ValidateJpkFaData(d);
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].IsError);
    EXPECT_TRUE(none[0].Text.startsWith(QStringLiteral("Brak faktur w okresie - ")));

    // An advance has order rows but no invoice rows. A period with nothing else is refused here,
    // matching the builder, which would throw.
    const TJpkFaInvoice adv = JpkFaInvoiceFromInvoice(FaFixture()[4], issues);
    d = FaData({adv});
    ASSERT_EQ(texts(d).size(), 1);
    EXPECT_TRUE(texts(d)[0].startsWith(QStringLiteral("Faktury okresu nie mają wierszy")));

    d = FaData({one});
    d.Subject.TaxOfficeCode.clear();
    EXPECT_EQ(JpkFaIssueKinds(ValidateJpkFaData(d)), QStringList{QStringLiteral("Błąd")});
}

TEST(JpkFaTest, SchemaCheckReportsErrorsAndTaxOfficesComeFromTheDictionary)
{
    TJpkFaIssues issues;
    QString xml = BuildJpkFaXml(FaData({JpkFaInvoiceFromInvoice(FaInvoice(1, QStringLiteral("FV/1")), issues)}));
    EXPECT_TRUE(ValidateJpkFaXml(xml).isEmpty());
    // Four digits, so the form is right, but the code is not one the schema lists; the length
    // check on the subject would not notice it.
    xml.replace(QStringLiteral("<KodUrzedu>1471</KodUrzedu>"), QStringLiteral("<KodUrzedu>9999</KodUrzedu>"));
    EXPECT_FALSE(ValidateJpkFaXml(xml).isEmpty());
    // Broken markup has to come back as an error in the list, not as an exception.
    EXPECT_FALSE(ValidateJpkFaXml(QStringLiteral("<nie")).isEmpty());

    // Every error is listed and, the file being checked as it is read, each names its line.
    QString two = xml;
    // Month 13 adds a second error to the office code 9999 already placed in xml, hence the two
    // expected entries.
    two.replace(QRegularExpression(QStringLiteral("<DataOd>[^<]*</DataOd>")), QStringLiteral("<DataOd>2025-13-01</DataOd>"));
    // Counts the line feeds before the text and adds 1, so text in the first line gives 1.
    const auto lineOf = [&two](const char* AText) { return two.left(two.indexOf(QLatin1String(AText))).count(QLatin1Char('\n')) + 1; };
    const QStringList errors = ValidateJpkFaXml(two);
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    // Errors come in file order: DataOd stands before KodUrzedu, even though the office code was
    // damaged first.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("DataOd")) && errors[0].endsWith(QStringLiteral("(wiersz %1)").arg(lineOf("<DataOd>"))))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("KodUrzedu")) && errors[1].endsWith(QStringLiteral("(wiersz %1)").arg(lineOf("<KodUrzedu>"))))
        << errors[1].toStdString();

    EXPECT_GT(JpkFaTaxOffices().size(), 350u);
    EXPECT_EQ(JpkFaTaxOfficeTexts().size(), static_cast<qsizetype>(JpkFaTaxOffices().size()));
    // An unknown code is returned unchanged, so a stored value does not disappear from view, while
    // a blank one gives an empty string.
    EXPECT_EQ(JpkFaTaxOfficeText(QStringLiteral("9999")), QStringLiteral("9999"));
    EXPECT_EQ(JpkFaTaxOfficeText(QStringLiteral(" ")), QString());
    const QString t = JpkFaTaxOfficeText(QStringLiteral("0202"));
    EXPECT_TRUE(t.startsWith(QStringLiteral("0202 - "))) << t.toStdString();
    // The text for an office starts with its code, and JpkFaTaxOfficeCode must get that code back
    // from it.
    EXPECT_EQ(JpkFaTaxOfficeCode(t), QStringLiteral("0202"));
    const TFormVersionCheck check = CheckJpkFaFormVersion(EncodeDate(2025, 2, 1));
    EXPECT_EQ(check.Structure, QStringLiteral("JPK_FA"));
    EXPECT_EQ(check.PeriodKind, TFormPeriodKind::fpkDay);
    EXPECT_TRUE(check.CanGenerate()) << check.Message().toStdString();
}
