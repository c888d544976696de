/*
 * Pins down the invoice XML from its smallest parts up to whole documents. It starts with the
 * indenting writer and the value formatters, goes on to the fragment for the parties, and ends
 * with documents from TInvoiceXml::Build. Checks compare exact text or look for elements in it,
 * and some documents are also validated by SchemaErrors and by xmllint. Build tests start from a
 * fresh sample invoice, so a change in one cannot reach another. The program title is shared by
 * the whole process, so the footer test clears it when done with it.
 */
#include "platform/xml/Xml.h"
#include "ksef/tests/InvoiceXmlTestSupport.h"
#include "ksef/uKsefContractorXml.h"
#include "db/uProgramTitle.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Splits at CRLF only, so a lone LF stays inside its line. Text that ends with CRLF gives a last,
// empty entry.
QStringList Fa3Lines(const QString& AText)
{
    return AText.split(QStringLiteral("\r\n"));
}

} // namespace

// Compares the whole output as one string, so indentation, escaping and line ends are checked
// together. An element is indented by two spaces for each one still open around it.
TEST(TXmlWriter, IndentsEscapesAndAppendsFragments)
{
    TXmlWriter w;
    w.Open("A");
    w.Open("B");
    w.Open("C");               // level 2: four spaces
    w.Element("D", "");        // six spaces, long form
    w.Optional("E", "   ");    // nothing
    w.Optional("F", "  x y  "); // trimmed
    // The input counts as plain text, so an entity already in it is escaped again: &amp; becomes
    // &amp;amp;.
    w.Element("G", "&<>\"' &amp;");
    w.Close("C");
    // A fragment is moved to the current level line by line and keeps its own indentation: at
    // level 2 the P lines get four spaces and Q gets 4 + 2. The line with just a space is dropped,
    // and the final CRLF adds no blank line.
    w.Raw("<P>\r\n  <Q>1</Q>\r\n \r\n</P>\r\n");
    w.Raw("<R/>\n<S/>");       // lone LF: one line
    w.Close("B");
    w.Close("A");
    w.Close("Z");              // unbalanced: written without indentation
    w.Line("end");
    EXPECT_EQ(w.Text(), "<A>\r\n"
                        "  <B>\r\n"
                        "    <C>\r\n"
                        "      <D></D>\r\n"
                        "      <F>x y</F>\r\n"
                        "      <G>&amp;&lt;&gt;&quot;&apos; &amp;amp;</G>\r\n"
                        "    </C>\r\n"
                        "    <P>\r\n"
                        "      <Q>1</Q>\r\n"
                        "    </P>\r\n"
                        "    <R/>\n<S/>\r\n"
                        "  </B>\r\n"
                        "</A>\r\n"
                        "</Z>\r\n"
                        "end\r\n");
    // Three Open calls against four Close calls: the level goes below zero and is not held at it.
    EXPECT_EQ(w.Level(), -1);
}

// Amounts have two fixed decimals, with 0.125 rounding up to 0.13. Prices keep up to eight
// decimals, quantities and shares up to six, without trailing zeros. A tiny negative quantity must
// give "0", not "-0". A zero date is formatted like any other, so leaving out an unset date is up
// to the caller. XmlEscape keeps tab, CR and LF but drops other control characters, a lone
// surrogate and U+FFFF.
TEST(InvoiceXmlFormat, ValuesAreWrittenInTheInvariantForm)
{
    struct Case {
        QString Actual;
        const char* Expected;
    };
    const Case cases[] = {
        {XmlAmount(Currency::FromString("1234.5")), "1234.50"},
        {XmlAmount(Currency::FromString("-0.01")), "-0.01"},
        {XmlAmount(Currency()), "0.00"},
        {XmlAmount(Currency::FromString("1234567.125")), "1234567.13"},
        {XmlPrice(3), "3"},
        {XmlPrice(12.5), "12.5"},
        {XmlPrice(0.123456789), "0.12345679"},
        {XmlPrice(-1500.25), "-1500.25"},
        {XmlQuantity(0.0000004), "0"},
        {XmlQuantity(-0.0000004), "0"},
        {XmlQuantity(1234567.1234567), "1234567.123457"},
        {XmlFlag(false), "2"},
        {XmlFlag(true), "1"},
        {XmlDate(0), "1899-12-30"},
        {XmlDate(EncodeDateTime(2026, 2, 1, 23, 59, 0, 0)), "2026-02-01"},
        {XmlShare(33.3333333), "33.333333"},
        {XmlShare(50), "50"},
        {XmlEscape("&<>\"'"), "&amp;&lt;&gt;&quot;&apos;"},
        {XmlEscape("a\r\nż\t&amp;"), "a\r\nż\t&amp;amp;"},
        {XmlEscape(QStringLiteral("a\u0001b\u0008c") + QChar(0xDC00) + QChar(0xFFFF) + u'd'), "abcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Actual, QString::fromUtf8(c.Expected));
}

// With nothing filled in, the buyer still gets an empty NIP, not BrakID, and both flags are
// written as 2, the form XmlFlag gives for false. The fragment ends without a line break.
TEST(PartiesXml, EmptyBuyerGivesEmptyNipAndNoMarkers)
{
    EXPECT_EQ(PartiesXml(TInvoiceParties()), "<Podmiot2>\r\n"
                                             "  <DaneIdentyfikacyjne>\r\n"
                                             "    <NIP></NIP>\r\n"
                                             "  </DaneIdentyfikacyjne>\r\n"
                                             "  <JST>2</JST>\r\n"
                                             "  <GV>2</GV>\r\n"
                                             "</Podmiot2>");
}

TEST(PartiesXml, BuyerAndThirdPartiesFollowTheSchema)
{
    TInvoiceParties parties;
    parties.Buyer.TaxIdType = TTaxIdType::tiInternal;
    parties.Buyer.TaxId = "7740001454-00001";
    parties.Buyer.Name = "A & B";
    parties.Buyer.Address.Line1 = "ul. Polna 1"; // no country code
    // The contact with i = 1 is empty and must not use up one of the three places: a0, a2 and a3
    // are written, and a4 is the one cut off.
    for (int i = 0; i < 5; ++i)
        parties.Buyer.Contacts.append({i == 1 ? QString() : QStringLiteral("a%1@b.pl").arg(i), QString()});
    TInvoiceParty jst;
    jst.TaxIdType = TTaxIdType::tiInternal;
    jst.TaxId = "7740001454-00002";
    // No flag is set on the buyer itself; this third party's role is what turns the buyer's JST
    // into 1 further down, while GV stays 2.
    jst.Role = TPartyRole::rlJstRecipient;
    TInvoiceParty other;
    other.TaxIdType = TTaxIdType::tiOther;
    other.TaxId = "X-1";
    other.Role = TPartyRole::rlOther;
    TInvoiceParty share;
    share.TaxId = "1111111111";
    share.Role = TPartyRole::rlAdditionalBuyer;
    share.HasShare = true;
    // Written with six decimals, as 33.333333, and just for a party with HasShare set.
    share.Share = 33.3333333;
    parties.ThirdParties = {jst, other, share};

    const QString xml = PartiesXml(parties);
    const QStringList lines = Fa3Lines(xml);
    // The buyer's identification has no internal identifier; a third party keeps it.
    EXPECT_EQ(Fa3LineOf(lines, "<IDWew>7740001454-00001"), -1);
    EXPECT_EQ(lines[2], "    <BrakID>1</BrakID>");
    EXPECT_EQ(lines[3], "    <Nazwa>A &amp; B</Nazwa>");
    EXPECT_NE(Fa3LineOf(lines, "<IDWew>7740001454-00002</IDWew>"), -1);
    // None of the third parties has an address, so this PL is the default for the buyer's address,
    // which was given no country.
    EXPECT_NE(Fa3LineOf(lines, "<KodKraju>PL</KodKraju>"), -1);
    EXPECT_EQ(xml.count("<DaneKontaktowe>"), 3); // empty contact skipped, the rest capped
    EXPECT_NE(Fa3LineOf(lines, "<Email>a3@b.pl</Email>"), -1);
    EXPECT_EQ(Fa3LineOf(lines, "a4@b.pl"), -1);
    EXPECT_NE(Fa3LineOf(lines, "<JST>1</JST>"), -1);
    EXPECT_NE(Fa3LineOf(lines, "<GV>2</GV>"), -1);
    EXPECT_NE(Fa3LineOf(lines, "<Rola>8</Rola>"), -1);
    // Other role without a description; a foreign id without a country code.
    const int nrId = Fa3LineOf(lines, "<NrID>X-1</NrID>");
    // Stops the test when the element is missing, since the next check indexes the line before it.
    ASSERT_GT(nrId, 0);
    // A country code would stand between these two lines; finding them next to each other shows
    // that it was left out.
    EXPECT_EQ(lines[nrId - 1], "  <DaneIdentyfikacyjne>");
    EXPECT_NE(Fa3LineOf(lines, "<RolaInna>1</RolaInna>"), -1);
    EXPECT_NE(Fa3LineOf(lines, "<OpisRoli></OpisRoli>"), -1);
    EXPECT_NE(Fa3LineOf(lines, "<Udzial>33.333333</Udzial>"), -1);
    EXPECT_TRUE(xml.endsWith("</Podmiot3>"));
    EXPECT_EQ(xml.count("<Podmiot3>"), 3);
}

// The preview has to match what the same contractor yields as an invoice party, so both must go
// through the same conversion. That conversion tidies typed text: runs of spaces in the name
// shrink to one, "PL 774-000-14-54" becomes 7740001454, and the country code "pl" turns into PL.
TEST(PartiesXml, ContractorPreviewIsTheFragmentOfItsInvoiceParties)
{
    TContractor c;
    InitContractor(c);
    c.Name = "  Hurtownia   Nowak  ";
    c.TaxId = "PL 774-000-14-54";
    c.Address = {"pl", "ul. Leśna 3", "", ""};
    c.Email = "biuro@nowak.pl";
    c.CustomerNo = "K/7";
    const QString xml = ContractorPartiesXml(c);
    EXPECT_EQ(xml, PartiesXml(InvoicePartiesFromContractor(c)));
    EXPECT_TRUE(xml.contains("<NIP>7740001454</NIP>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Nazwa>Hurtownia Nowak</Nazwa>"));
    EXPECT_TRUE(xml.contains("<KodKraju>PL</KodKraju>"));
    EXPECT_TRUE(xml.contains("<Email>biuro@nowak.pl</Email>"));
    EXPECT_TRUE(xml.contains("<NrKlienta>K/7</NrKlienta>"));
}

// Checks the unchanged sample against the schema in two independent ways, then damages one date to
// show that errors are really reported.
TEST(InvoiceXmlBuild, SampleEurInvoiceIsAValidFa3Document)
{
    TTempDir temp;
    const QString xml = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), "Solvik - QEV Software");
    const QStringList lines = Fa3Lines(xml);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines[1], "<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">");
    EXPECT_EQ(lines[3], "    <KodFormularza kodSystemowy=\"FA (3)\" wersjaSchemy=\"1-0E\">FA</KodFormularza>");
    // The creation time is written with a Z and its hours are not shifted: 10:00 stays 10:00.
    EXPECT_NE(Fa3LineOf(lines, "<DataWytworzeniaFa>2026-02-01T10:00:00Z</DataWytworzeniaFa>"), -1);
    EXPECT_NE(Fa3LineOf(lines, "<KodWaluty>EUR</KodWaluty>"), -1);
    const int p14 = Fa3LineOf(lines, "<P_14_1>230.00</P_14_1>");
    ASSERT_GT(p14, 0);
    // The tax in PLN has to follow directly after the tax in the invoice currency, since the
    // schema fixes the order of elements.
    EXPECT_EQ(lines[p14 + 1], "    <P_14_1W>969.52</P_14_1W>");
    // The document ends with CRLF, so the last entry is empty and the closing tag is the one
    // before it.
    EXPECT_EQ(lines.last(), "");
    EXPECT_EQ(lines[lines.size() - 2], "</Faktura>");

    EXPECT_EQ(TInvoiceXml::SchemaErrors(xml, temp.FilePath("cache")), QStringList());
    QString output;
    EXPECT_EQ(Fa3Xmllint(temp.Path(), xml, &output), 0) << output.toStdString();

    // The check names what the official schema refuses.
    QString broken = xml;
    // 31 February has the right pattern but is no calendar date, so xs:date refuses it. Nothing
    // else changes, hence exactly one error. If P_1 were written differently, the replacement
    // would do nothing and the size check would fail.
    broken.replace("<P_1>2026-02-01</P_1>", "<P_1>2026-02-31</P_1>");
    const QStringList errors = TInvoiceXml::SchemaErrors(broken, temp.FilePath("cache"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("P_1")) << errors.first().toStdString();
    EXPECT_NE(Fa3Xmllint(temp.Path(), broken), 0);
}

// A text typed or pasted with characters XML forbids still gives a well-formed invoice, without them.
TEST(InvoiceXmlBuild, CharactersXmlForbidsAreLeftOutOfTheFile)
{
    TTempDir temp;
    TInvoice invoice = Fa3SampleInvoice();
    TInvoiceParty buyer = invoice.Party(TInvoicePartyKind::ipkBuyer);
    // U+0001, U+FFFE, U+001F and the unpaired surrogate U+D800 must vanish without leaving a gap
    // or a substitute. The emoji is stored as a valid surrogate pair and must survive, so
    // surrogates cannot be filtered one by one.
    buyer.Name = QStringLiteral("Oddział") + QChar(0x0001) + QStringLiteral(" Pół") + QChar(0xD800) + QStringLiteral("noc")
        + QChar(0xFFFE) + QChar(0x001F) + QStringLiteral(" ") + QString::fromUcs4(U"\U0001F600");
    invoice.SetParty(TInvoicePartyKind::ipkBuyer, buyer);
    const QString xml = TInvoiceXml::Build(invoice, Fa3SampleCreated(), "Solvik - QEV Software");

    // Reading the text back through a parser checks the decoded value and, at the same time, that
    // the document is well-formed.
    const TXmlDocument doc = TXmlDocument::Parse(xml.toUtf8());
    TXmlXPath xpath(doc);
    // In XPath 1.0 a name without a prefix means no namespace, so the document's default namespace
    // needs a prefix of its own here.
    xpath.RegisterNamespace(QStringLiteral("f"), QStringLiteral("http://crd.gov.pl/wzor/2025/06/25/13775/"));
    EXPECT_EQ(xpath.SelectFirst(doc.Root(), QStringLiteral("f:Podmiot2/f:DaneIdentyfikacyjne/f:Nazwa")).Text(),
              QStringLiteral("Oddział Północ ") + QString::fromUcs4(U"\U0001F600"));
    QString output;
    EXPECT_EQ(Fa3Xmllint(temp.Path(), xml, &output), 0) << output.toStdString();
}

TEST(InvoiceXmlBuild, FooterCarriesTheProgramLineLast)
{
    // A title of spaces counts as none, so the default name is used.
    SetProgramTitle("  ");
    EXPECT_EQ(FooterProgramName(), "Solvik");
    SetProgramTitle("Ardeno");
    const QString line = GeneratedFooterLine();
    EXPECT_TRUE(line.contains("Ardeno"));
    EXPECT_TRUE(IsGeneratedFooterLine("  " + line + " "));
    // A footer line stored under one title must still be recognised after the title changes;
    // otherwise it would pass for text typed by the user.
    SetProgramTitle("Inny program");
    EXPECT_TRUE(IsGeneratedFooterLine(line)); // of any program name
    EXPECT_FALSE(IsGeneratedFooterLine("Kapitał zakładowy"));
    // One missing character is enough to fail, so the whole line has to match, apart from the
    // surrounding spaces allowed above.
    EXPECT_FALSE(IsGeneratedFooterLine(line.left(line.size() - 1)));
    // The title would outlive this test, so it is cleared.
    SetProgramTitle(QString());

    TInvoice inv = Fa3SampleInvoice();
    inv.Footer.clear();
    inv.Footer2 = "Druga linia\r\nciąg dalszy";
    // The last argument is the source of SystemInfo; an empty one leaves the element out.
    const QString xml = TInvoiceXml::Build(inv, Fa3SampleCreated(), QString());
    // One entry for Footer2 and one for the generated line; the cleared first footer must not
    // leave an empty entry.
    EXPECT_EQ(xml.count("<Informacje>"), 2);
    EXPECT_TRUE(xml.contains("<StopkaFaktury>Druga linia\r\nciąg dalszy</StopkaFaktury>"));
    EXPECT_TRUE(xml.contains("<StopkaFaktury>" + XmlEscape(GeneratedFooterLine()) + "</StopkaFaktury>"));
    EXPECT_FALSE(xml.contains("<SystemInfo>"));
}

// Each case changes the sample invoice and names lines that must and must not appear.
TEST(InvoiceXmlBuild, ElementsFollowTheirConditions)
{
    using F = std::function<void(TInvoice&)>;
    struct Case {
        const char* Name;
        F Change;
        // Both lists hold substrings searched for in the whole document. A name without brackets
        // rules out the opening and closing tag alike, while "<P_11>" with brackets does not match
        // longer names such as P_11A.
        QStringList Present;
        QStringList Absent;
    };
    const TInvoiceLine base = Fa3SampleInvoice().Lines.first();
    // The first rows cover currency and tax. PLN tax fields appear for a foreign currency even
    // when the amount is 0.00, but not on a PLN invoice. Category 5 leaves out a tax of zero and
    // has no PLN field even in EUR. The exchange rate appears as KursWalutyZ on an advance
    // invoice. When both a sale date and a period are set, the sale date wins and the period is
    // dropped.
    const Case cases[] = {
        {"PLN", [](TInvoice& I) { I.CurrencyCode = "PLN"; }, {"<P_14_1>230.00</P_14_1>"}, {"P_14_1W", "KursWalutyZ", "<P_11Vat>"}},
        {"line VAT amount", [](TInvoice& I) { I.Lines[0].VatAmount = Currency::FromString("230"); }, {"<P_11Vat>230.00</P_11Vat>"}, {}},
        {"EUR zero PLN tax", [](TInvoice& I) { I.Summary[0].VatPln = Currency(); }, {"<P_14_1W>0.00</P_14_1W>"}, {}},
        {"advance in EUR", [](TInvoice& I) { I.Kind = TInvoiceKind::ikAdvance; }, {"<KursWalutyZ>4.2153</KursWalutyZ>"}, {"<Zamowienie>"}},
        {"category 5 without tax",
         [](TInvoice& I) { I.Summary = {{TVatSummaryCategory::vsc5, Currency::FromString("10"), {}, {}}}; },
         {"<P_13_5>10.00</P_13_5>"}, {"P_14_5"}},
        {"category 5 with tax",
         [](TInvoice& I) { I.Summary = {{TVatSummaryCategory::vsc5, Currency::FromString("10"), Currency::FromString("1"), Currency::FromString("4")}}; },
         {"<P_14_5>1.00</P_14_5>"}, {"P_14_5W"}},
        {"sale date and period", [](TInvoice& I) { I.PeriodFrom = I.PeriodTo = EncodeDate(2026, 1, 1); }, {"<P_6>2026-01-30</P_6>"}, {"OkresFa"}},
        {"neither date", [](TInvoice& I) { I.SaleDate = 0; }, {}, {"<P_6>", "OkresFa"}},
        {"correction without KSeF number",
         [](TInvoice& I) {
             I.Kind = TInvoiceKind::ikCorrection;
             // An empty KSeF number gives the NrKSeFN mark; a filled one, as in the next row,
             // gives NrKSeF together with the number. The two exclude each other. P_15ZK is
             // written for an advance correction, even as 0.00, but not for a plain or a
             // settlement correction.
             I.Corrected = {{0, "FV/1", EncodeDate(2026, 1, 2), QString()}};
         },
         {"<NrKSeFN>1</NrKSeFN>", "<RodzajFaktury>KOR</RodzajFaktury>"}, {"<NrKSeF>", "P_15ZK"}},
        {"correction with KSeF number",
         [](TInvoice& I) {
             I.Kind = TInvoiceKind::ikCorrection;
             I.Corrected = {{0, "FV/1", EncodeDate(2026, 1, 2), "5265877635-20260102-0123456789AB-CD"}};
         },
         {"<NrKSeF>1</NrKSeF>", "<NrKSeFFaKorygowanej>5265877635-20260102-0123456789AB-CD</NrKSeFFaKorygowanej>"}, {"NrKSeFN"}},
        {"advance correction", [](TInvoice& I) { I.Kind = TInvoiceKind::ikAdvanceCorrection; }, {"<P_15ZK>0.00</P_15ZK>"}, {}},
        {"settlement correction", [](TInvoice& I) { I.Kind = TInvoiceKind::ikSettlementCorrection; }, {}, {"P_15ZK"}},
        {"no correction data on a VAT invoice",
         [](TInvoice& I) {
             // Correction data can remain on an invoice of another kind; the kind decides, so the
             // reason, the earlier buyer and the before mark are all ignored.
             I.CorrectionReason = "błąd";
             I.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyerBefore, TInvoiceParty()));
             I.Lines[0].Before = true;
         },
         {}, {"PrzyczynaKorekty", "Podmiot2K", "StanPrzed"}},
        {"vehicle identifier",
         [](TInvoice& I) {
             I.NewVehiclesFlag = true;
             TInvoiceNewVehicle v;
             v.LineNo = 1;
             v.ApprovalDate = EncodeDate(2026, 1, 1);
             // Just one identifier is written per vehicle: the body number takes precedence and
             // the chassis number is left out.
             v.BodyNo = "B2";
             v.ChassisNo = "C3";
             I.NewVehicles = {v};
         },
         {"<P_22B2>B2</P_22B2>", "<P_42_5>2</P_42_5>"}, {"P_22B1", "P_22B3", "P_22N"}},
        {"five seller contacts",
         [](TInvoice& I) {
             // The seller is the first entry because the sample sets it before the buyer; the
             // other seller rows rely on this too.
             TInvoicePartyEntry& s = I.Parties[0];
             // The empty contact is skipped before counting, so 1, 2 and 3 are written while 4 and
             // 5 are cut off.
             s.Party.Contacts = {{"1@a.pl", ""}, {"", ""}, {"2@a.pl", ""}, {"3@a.pl", ""}, {"4@a.pl", ""}, {"5@a.pl", ""}};
         },
         {"<Email>3@a.pl</Email>"}, {"4@a.pl"}},
        {"seller address of spaces", [](TInvoice& I) { I.Parties[0].Party.Address.Line1 = "   "; }, {}, {"<AdresL1>ul. Długa"}},
        {"seller address without country",
         [](TInvoice& I) { I.Parties[0].Party.Address.CountryCode.clear(); },
         {"<KodKraju>PL</KodKraju>"}, {"<KodKraju></KodKraju>"}},
        {"no seller", [](TInvoice& I) { I.Parties.removeFirst(); }, {"<Podmiot2>"}, {"<Podmiot1>"}},
        {"no buyer",
         [](TInvoice& I) { I.Parties.removeIf([](const TInvoicePartyEntry& E) { return E.Kind != TInvoicePartyKind::ipkSeller; }); },
         {"<Podmiot2>\r\n    <DaneIdentyfikacyjne>\r\n      <NIP></NIP>\r\n    </DaneIdentyfikacyjne>\r\n    <JST>2</JST>\r\n    <GV>2</GV>\r\n  </Podmiot2>"},
         {"<Podmiot3>"}},
        {"deductions only",
         [](TInvoice& I) {
             I.Settlements = {{TSettlementEntryKind::sekDeduction, Currency::FromString("5"), "nadpłata"}};
             // With both amounts set, the amount to pay wins and DoRozliczenia is left out. The
             // deduction total is summed from the entries.
             I.ToPay = Currency::FromString("1");
             I.ToSettle = Currency::FromString("2");
         },
         {"<Odliczenia>", "<SumaOdliczen>5.00</SumaOdliczen>", "<DoZaplaty>1.00</DoZaplaty>"},
         {"Obciazenia", "SumaObciazen", "DoRozliczenia"}},
        {"order lines of a VAT invoice", [base](TInvoice& I) { I.OrderLines = {base}; }, {}, {"<Zamowienie>"}},
        {"gross calculation with order lines",
         [base](TInvoice& I) {
             // Order lines need an advance kind here; the row above shows that a VAT invoice
             // ignores them. Gross calculation switches the invoice lines to the gross fields,
             // which are zero as the sample has no gross values, while the order lines keep their
             // net price of 80.
             I.Kind = TInvoiceKind::ikAdvance;
             I.Calculation = TInvoiceCalculation::icGross;
             I.OrderLines = {base};
         },
         {"<P_9B>0</P_9B>", "<P_11A>0.00</P_11A>", "<P_9AZ>80</P_9AZ>", "<P_11NettoZ>1000.00</P_11NettoZ>"},
         {"<P_9A>", "<P_11>", "P_11VatZ"}},
        {"OSS rate", [](TInvoice& I) { I.Lines[0].OssRate = 21.5; I.Lines[1].OssRate = 20; }, {"<P_12_XII>21.5</P_12_XII>", "<P_12_XII>20</P_12_XII>"}, {}},
        {"paid without payments",
         [](TInvoice& I) {
             // Without separate payments, a paid invoice gets the simple Zaplacono mark and a
             // date. With payments, as in the next row, they are listed and the mark
             // ZnacznikZaplatyCzesciowej becomes 2 instead.
             I.PaymentStatus = TPaymentStatus::psPaid;
             I.PaymentDate = EncodeDate(2026, 1, 31);
             I.Payments.clear();
         },
         {"<Zaplacono>1</Zaplacono>", "<DataZaplaty>2026-01-31</DataZaplaty>"}, {"ZnacznikZaplatyCzesciowej"}},
        {"paid with payments", [](TInvoice& I) { I.PaymentStatus = TPaymentStatus::psPaid; },
         {"<ZnacznikZaplatyCzesciowej>2</ZnacznikZaplatyCzesciowej>", "<OpisPlatnosci>kompensata</OpisPlatnosci>"}, {"Zaplacono"}},
        {"unpaid with a payment form only",
         [](TInvoice& I) {
             // The sample's payments stay in the list on purpose: the unpaid status alone has to
             // keep them out. The payment form is enough to open the Platnosc block.
             I.PaymentStatus = TPaymentStatus::psUnpaid;
             I.PaymentTerms.clear();
             I.BankAccounts.clear();
         },
         {"<Platnosc>", "<FormaPlatnosci>6</FormaPlatnosci>"}, {"ZaplataCzesciowa", "TerminPlatnosci"}},
        {"discount amount alone",
         [](TInvoice& I) {
             // Removes whatever else could open the Platnosc block, so that the discount amount
             // stands alone; by itself it must not open one.
             I.PaymentStatus = TPaymentStatus::psUnpaid;
             I.PaymentTerms.clear();
             I.BankAccounts.clear();
             I.PaymentForm = TPaymentForm::pfNone;
             I.DiscountAmount = "2%";
         },
         {}, {"<Platnosc>"}},
        {"factor's account first",
         [](TInvoice& I) {
             // Put first in the list, yet expected after the ordinary account: the output order
             // goes by account type, not by list position.
             I.BankAccounts.prepend({true, "PL27114020040000300201355387", QString(), 2, QString(), QString()});
         },
         {"</RachunekBankowy>\r\n      <RachunekBankowyFaktora>", "<RachunekWlasnyBanku>2</RachunekWlasnyBanku>"}, {}},
        {"delivery notes alone", [](TInvoice& I) { I.Documents = {{TInvoiceDocumentKind::idkDeliveryNote, " WZ/1 ", 0}}; },
         {"<WZ> WZ/1 </WZ>"}, {"WarunkiTransakcji"}},
        {"batch and empty contract",
         [](TInvoice& I) {
             // An empty contract still opens Umowy but writes neither number nor date. Delivery
             // notes, in the row above, stand outside WarunkiTransakcji and keep their spaces.
             I.Documents = {{TInvoiceDocumentKind::idkBatch, "P/1", 0}, {TInvoiceDocumentKind::idkContract, "", 0}};
         },
         {"<WarunkiTransakcji>", "<Umowy>", "</Umowy>", "<NrPartiiTowaru>P/1</NrPartiiTowaru>"}, {"NrUmowy", "DataUmowy"}},
    };
    for (const Case& c : cases) {
        // Each row changes its own new sample, so the order of rows does not matter. The row name
        // goes into the failure message, as all rows fail at the same source line.
        TInvoice inv = Fa3SampleInvoice();
        c.Change(inv);
        const QString xml = TInvoiceXml::Build(inv, Fa3SampleCreated(), QString());
        for (const QString& p : c.Present)
            EXPECT_TRUE(xml.contains(p)) << c.Name << ": " << p.toStdString();
        for (const QString& a : c.Absent)
            EXPECT_FALSE(xml.contains(a)) << c.Name << ": " << a.toStdString();
    }
}

// Adds the earlier states at the end of their lists, out of document order, so the builder has to
// sort them into the sequence that the schema demands.
TEST(InvoiceXmlBuild, CorrectionBeforeStateIsOrderedAndValid)
{
    TTempDir temp;
    TInvoice inv = Fa3SampleInvoice();
    inv.Kind = TInvoiceKind::ikCorrection;
    inv.CorrectionReason = "zmiana ceny";
    inv.CorrectionType = TCorrectionType::ctCorrectionDate;
    inv.Corrected = {{0, "FV/1/01/2026", EncodeDate(2026, 1, 10), QString()}};
    TInvoiceLine before = inv.Lines[0];
    before.Before = true;
    inv.Lines.append(before); // listed last, written first
    TInvoiceParty oldBuyer;
    oldBuyer.TaxIdType = TTaxIdType::tiInternal;
    oldBuyer.Name = "Dawny nabywca";
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyerBefore, oldBuyer));
    // Taken as a copy, not a reference, because appending to the same list may move its entries.
    TInvoicePartyEntry oldSeller = inv.Parties[0];
    oldSeller.Kind = TInvoicePartyKind::ipkSellerBefore;
    inv.Parties.append(oldSeller);
    const QString xml = TInvoiceXml::Build(inv, Fa3SampleCreated(), QString());
    const QStringList lines = Fa3Lines(xml);
    EXPECT_LT(Fa3LineOf(lines, "<StanPrzed>1</StanPrzed>"), Fa3LineOf(lines, "<NrWierszaFa>2</NrWierszaFa>"));
    // The old seller was appended after the old buyer but has to be written before it.
    EXPECT_LT(Fa3LineOf(lines, "<Podmiot1K>"), Fa3LineOf(lines, "<Podmiot2K>"));
    EXPECT_NE(Fa3LineOf(lines, "<BrakID>1</BrakID>"), -1);
    // Schema validation covers the order of all the other elements, which the two comparisons
    // above leave open.
    EXPECT_EQ(TInvoiceXml::SchemaErrors(xml, temp.FilePath("cache")), QStringList());
}
