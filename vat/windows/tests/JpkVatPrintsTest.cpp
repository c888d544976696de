// The VAT printouts: the register of a month, the declaration from a request and from a stored file, the
// stored UPO, and the element reader they share.

#include "VatWindowsSupport.h"

#include "platform/testing/MessageOf.h"
#include "ui/print/uPrintReport.h"
#include "vat/windows/uJpkVatPrints.h"

#include <QDateTime>
#include <functional>

namespace {

// The document lays out on pages: the print model takes it.
void ExpectPrintable(const TPrintDocument& ADoc)
{
    // Validate reports a problem as text, so an empty string means the document passed. It runs
    // first so that a malformed document shows its message before the layout is tried.
    EXPECT_EQ(ADoc.Validate(), QString());
    TPrintReport report;
    report.Prepare(ADoc);
    EXPECT_GE(report.PageCount(), 1);
}

// Builds the stored submission shared by the file and UPO tests: a fixed March 2026 period and
// file name around the XML given. Purpose, Upo and the sending data keep their defaults, so a test
// that depends on them must set them itself on the returned copy.
TJpkVatSubmission StoredFile(const QString& AXml)
{
    TJpkVatSubmission s;
    s.Id = 5;
    s.Year = 2026;
    s.Month = 3;
    s.FileName = QStringLiteral("JPK_V7M_2026-03_1.xml");
    s.Xml = AXml;
    return s;
}

// Wraps declaration fields in a minimal JPK file that holds traps for a careless reader. KodUrzedu
// occurs in both headers with different values, and a P_19 of 5 follows outside the declaration.
// The argument is inserted verbatim, so the caller must escape entities such as the ampersand. Its
// elements may carry the tns prefix or none, since the reader drops prefixes.
QString JpkFile(const QString& ADeclaration)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tns:JPK xmlns:tns=\"urn:x\">\r\n"
                          "  <tns:Naglowek><tns:KodFormularza kodSystemowy=\"JPK_V7M (3)\">JPK_VAT</tns:KodFormularza>"
                          "<tns:KodUrzedu>1471</tns:KodUrzedu></tns:Naglowek>\r\n"
                          "  <tns:Deklaracja><tns:Naglowek><tns:KodUrzedu>9999</tns:KodUrzedu></tns:Naglowek>\r\n"
                          "    <tns:PozycjeSzczegolowe>") +
           ADeclaration +
           QStringLiteral("</tns:PozycjeSzczegolowe><tns:Pouczenia>1</tns:Pouczenia></tns:Deklaracja>\r\n"
                          "  <tns:Ewidencja><tns:SprzedazWiersz><tns:P_19>5</tns:P_19></tns:SprzedazWiersz></tns:Ewidencja>\r\n</tns:JPK>\r\n");
}

} // namespace

TEST(JpkVatPrints, MonthWithoutEntriesPrintsEmptyTablesWithZeroTotals)
{
    // No entries is valid input: the document still has its three sections, and the empty tables
    // are explained by notes instead of being dropped.
    const TPrintDocument doc = TJpkVatPrints::VatRegister(VatTestCompany(), 2026, 3, {});
    EXPECT_EQ(doc.Title, QStringLiteral("Ewidencja VAT"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa sp. z o.o., NIP 526-587-76-35 - marzec 2026"));
    EXPECT_TRUE(doc.Landscape);
    EXPECT_EQ(doc.Footer, QStringLiteral("Solvik - QEV Software"));
    // ASSERT rather than EXPECT, because the references below index the sections and a shorter
    // list would be read out of bounds.
    ASSERT_EQ(doc.Sections.size(), 3);
    const TPrintSection& sales = doc.Sections[0];
    const TPrintSection& purchases = doc.Sections[1];
    const TPrintSection& summary = doc.Sections[2];
    EXPECT_EQ(sales.Title, QStringLiteral("Ewidencja sprzedaży VAT - marzec 2026"));
    EXPECT_EQ(sales.Columns.size(), 13);
    EXPECT_EQ(purchases.Columns.size(), 11);
    EXPECT_TRUE(sales.Rows.isEmpty());
    ASSERT_EQ(sales.Totals.size(), 1);
    // The total row has as many cells as the table has columns, with its label in the fourth. Zero
    // prints as 0,00 here, unlike in an entry's row, where a zero amount leaves the cell empty.
    EXPECT_EQ(sales.Totals[0].Cells,
              (QStringList{"", "", "", "Razem", "", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    ASSERT_EQ(purchases.Totals.size(), 1);
    EXPECT_EQ(purchases.Totals[0].Cells, (QStringList{"", "", "", "Razem", "", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(sales.Notes, QStringLiteral("Brak wpisów sprzedaży w okresie."));
    EXPECT_EQ(purchases.Notes, QStringLiteral("Brak wpisów zakupów w okresie."));
    EXPECT_TRUE(summary.Rows.isEmpty());
    EXPECT_EQ(summary.Notes, QStringLiteral("Wszystkie pola ewidencji mają wartość zero."));
    EXPECT_EQ(PairValue(summary, QStringLiteral("Podatek naliczony (ZakupCtrl)")), QStringLiteral("0,00 zł"));
    ExpectPrintable(doc);

    // 13 is the first month above the range. The period is checked even though there are no
    // entries, and the message names the rejected value.
    EXPECT_EQ(MessageOf<EJpkVatPrintError>([] { TJpkVatPrints::VatRegister(VatTestCompany(), 2026, 13, {}); }),
              QStringLiteral("Nieprawidłowy miesiąc okresu: 13 (dozwolone 1 - 12)."));
    // Clearing the NIP on a copy must remove the whole NIP part of the line, including the comma
    // before it, and leave just the name.
    TCompany noNip = VatTestCompany();
    noNip.Nip.clear();
    EXPECT_EQ(TJpkVatPrints::CompanyLine(noNip), QStringLiteral("Alfa sp. z o.o."));
}

// An invoice to a receipt repeats a sale already held in the cash register report, so adding it to
// the sums would count that sale twice. The row shows 100,00 and 23,00 while the totals of the
// same columns stay at 0,00.
TEST(JpkVatPrints, InvoiceToReceiptIsListedAndCountedButLeftOutOfTheSums)
{
    TVatRegisterEntry fp = VatTestSale(QStringLiteral("FP/1"));
    fp.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice;
    fp.Amounts.SetValue(TJpkField::jf19, Currency::FromInt(100));
    fp.Amounts.SetValue(TJpkField::jf20, Currency::FromInt(23));
    const TPrintDocument doc = TJpkVatPrints::VatRegister(VatTestCompany(), 2026, 3, {fp});
    const TPrintSection& sales = doc.Sections[0];
    ASSERT_EQ(sales.Rows.size(), 1);
    EXPECT_EQ(sales.Rows.Cell(0, 5), QStringLiteral("100,00"));
    // The mark stands beside the tax amount as well as in the markings cell, so a reader adding up
    // the column can see which row was skipped.
    EXPECT_EQ(sales.Rows.Cell(0, 12), QStringLiteral("23,00 (FP)"));
    EXPECT_EQ(sales.Rows.Cell(0, 4), QStringLiteral("bez KSeF\nFP"));
    EXPECT_EQ(sales.Totals.Cell(0, 5), QStringLiteral("0,00"));
    EXPECT_EQ(sales.Totals.Cell(0, 12), QStringLiteral("0,00"));
    EXPECT_EQ(sales.Notes, QStringLiteral("FP - faktura do paragonu: wykazana w ewidencji, poza sumą (sprzedaż ujęta w raporcie z kasy)."));
    const TPrintSection& summary = doc.Sections[2];
    // The row count and the tax sum follow different rules: this entry counts as 1 row but gives
    // 0,00 of output tax.
    EXPECT_EQ(PairValue(summary, QStringLiteral("Wiersze sprzedaży")), QStringLiteral("1"));
    EXPECT_EQ(PairValue(summary, QStringLiteral("Podatek należny (SprzedazCtrl)")), QStringLiteral("0,00 zł"));
    // The field summary leaves the entry out too, so K_19 and K_20 stay at zero and the note is
    // the same as for a month without entries.
    EXPECT_EQ(summary.Notes, QStringLiteral("Wszystkie pola ewidencji mają wartość zero."));
}

TEST(JpkVatPrints, RegisterCellsDatesCounterpartiesMarkingsAndFieldSummary)
{
    // This entry fills as many markings as possible, so that the order and separators inside one
    // cell can be checked. Its delivery date equals the issue date on purpose, to test that the
    // date is not printed twice.
    TVatRegisterEntry foreign = VatTestSale(QStringLiteral("FV/1"));
    foreign.CounterpartyCountry = QStringLiteral("DE");
    foreign.CounterpartyTaxId = QStringLiteral("123");
    foreign.DeliveryDate = foreign.IssueDate;
    foreign.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    foreign.KsefNumber = QStringLiteral("5265877635-20260305-0100A0B1C2D3-4E");
    foreign.Gtu.Include(1);
    foreign.Gtu.Include(12);
    foreign.Procedures.Include(TJpkProcedure::jprTp);
    foreign.Correction89a = true;
    foreign.Amounts.SetValue(TJpkField::jf21, Currency::FromInt(500));
    foreign.Amounts.SetValue(TJpkField::jf12, Currency::FromInt(7)); // part of K_11: not added to the other net amounts

    // The counterpart of the first entry: a Polish counterparty, whose country code is not
    // printed, and a delivery date other than the issue date, which adds a second line to the date
    // cell.
    TVatRegisterEntry later = VatTestSale(QStringLiteral("FV/2"));
    later.CounterpartyCountry = QStringLiteral("PL");
    later.DeliveryDate = EncodeDate(2026, 3, 2);
    later.Amounts.SetValue(TJpkField::jf19, Currency::FromString(QStringLiteral("1234.5")));
    later.Amounts.SetValue(TJpkField::jf20, Currency::FromString(QStringLiteral("283.94")));

    // A purchase is a sale entry with its kind switched. K_43 of 46 and K_46 of -10 give a
    // deductible tax of 36, which checks that a negative correction lowers the sum. The 200 in
    // K_42 is a net amount and stays out of it.
    TVatRegisterEntry purchase = VatTestSale(QStringLiteral("Z/1"));
    purchase.Kind = TVatRegisterKind::vrkPurchase;
    purchase.ReceiptDate = purchase.IssueDate;
    purchase.PurchaseDocument = TJpkPurchaseDocument::jpdCashMethod;
    purchase.Import = true;
    purchase.KsefMarker = TJpkKsefMarker::jkmOffline;
    purchase.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(200));
    purchase.Amounts.SetValue(TJpkField::jf43, Currency::FromInt(46));
    purchase.Amounts.SetValue(TJpkField::jf46, Currency::FromInt(-10));

    const TPrintDocument doc = TJpkVatPrints::VatRegister(VatTestCompany(), 2026, 3, {foreign, later, purchase});
    const TPrintSection& sales = doc.Sections[0];
    const TPrintSection& purchases = doc.Sections[1];
    const TPrintSection& summary = doc.Sections[2];
    ASSERT_EQ(sales.Rows.size(), 2);
    EXPECT_EQ(sales.Rows.Cell(0, 1), QStringLiteral("2026.03.05")) << "delivery on the issue day: one date";
    EXPECT_EQ(sales.Rows.Cell(0, 3), QStringLiteral("DE 123\nNabywca"));
    // One line per group: the KSeF number, the GTU codes padded to two digits and joined by
    // commas, the procedures, then the correction mark.
    EXPECT_EQ(sales.Rows.Cell(0, 4), QStringLiteral("5265877635-20260305-0100A0B1C2D3-4E\nGTU_01,GTU_12\nTP\nkorekta 89a"));
    EXPECT_EQ(sales.Rows.Cell(0, 5), QString()) << "a zero amount prints empty";
    // Only K_21 is in this cell. Adding K_12 as well would give 507,00 and count the 7 twice,
    // because it is already part of K_11.
    EXPECT_EQ(sales.Rows.Cell(0, 11), QStringLiteral("500,00"));
    EXPECT_EQ(sales.Rows.Cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(sales.Rows.Cell(1, 1), QStringLiteral("2026.03.05\n2026.03.02"));
    EXPECT_EQ(sales.Rows.Cell(1, 3), QStringLiteral("5260001246\nNabywca"));
    EXPECT_EQ(sales.Rows.Cell(1, 5), QStringLiteral("1 234,50"));
    // The first sale has no tax, so the total equals the 283.94 of the second one alone.
    EXPECT_EQ(sales.Totals.Cell(0, 12), QStringLiteral("283,94"));
    EXPECT_EQ(sales.Notes, QString());
    ASSERT_EQ(purchases.Rows.size(), 1);
    EXPECT_EQ(purchases.Rows.Cell(0, 1), QStringLiteral("2026.03.05\n2026.03.05")) << "a receipt date always prints";
    // An offline document has no KSeF number yet, so text takes its place. The cash method and
    // import marks follow on lines of their own.
    EXPECT_EQ(purchases.Rows.Cell(0, 4), QStringLiteral("KSeF, bez numeru\nMK\nIMP"));
    EXPECT_EQ(purchases.Rows.Cell(0, 9), QStringLiteral("-10,00"));
    EXPECT_EQ(purchases.Rows.Cell(0, 10), QStringLiteral("36,00"));
    EXPECT_EQ(PairValue(summary, QStringLiteral("Wiersze zakupów")), QStringLiteral("1"));
    EXPECT_EQ(PairValue(summary, QStringLiteral("Podatek należny (SprzedazCtrl)")), QStringLiteral("283,94 zł"));
    EXPECT_EQ(PairValue(summary, QStringLiteral("Podatek naliczony (ZakupCtrl)")), QStringLiteral("36,00 zł"));
    // Collects the first column to check the set and the order of the field rows at once: non-zero
    // fields only, sales and purchases together, by ascending number. K_12 is listed here although
    // the register table leaves it out of the other net amounts.
    QStringList codes;
    for (qsizetype i = 0; i < summary.Rows.size(); ++i)
        codes << summary.Rows.Cell(i, 0);
    EXPECT_EQ(codes, (QStringList{"K_12", "K_19", "K_20", "K_21", "K_42", "K_43", "K_46"}));
    EXPECT_EQ(RowOf(summary, QStringLiteral("K_21")), (QStringList{"K_21", JpkFieldCaption(TJpkField::jf21), "500,00"}));
    ExpectPrintable(doc);
}

TEST(JpkVatPrints, ElementReaderTakesTheFirstBlockAndPlainTextElements)
{
    // One reader case. Expected holds each element as name=value without its prefix, so a single
    // list comparison covers names, values and order.
    struct Case {
        const char* Name;
        QString Xml;
        QString Element;
        QStringList Expected; // name=value in order
    };
    // Some cases need tracing. In the pattern case, treating D.X as a regular expression would
    // also match the earlier DX block and return v=1. In the nested case p is skipped because it
    // contains markup, but q inside it is plain text and is read. An unknown entity such as &foo;
    // stays as written, while &#65; and &#x42; become A and B.
    const Case cases[] = {
        {"prefix, attribute and entity", QStringLiteral("<D><tns:P_61 a=\"1\">A &amp; B</tns:P_61></D>"), QStringLiteral("D"),
         {QStringLiteral("P_61=A & B")}},
        {"numeric entities and unknown ones kept", QStringLiteral("<D><x>&#65;&#x42;&lt;&foo;</x></D>"), QStringLiteral("D"),
         {QStringLiteral("x=AB<&foo;")}},
        {"first block only", QStringLiteral("<a:D><v>1</v></a:D><a:D><v>2</v><w>3</w></a:D>"), QStringLiteral("D"), {QStringLiteral("v=1")}},
        {"later element replaces", QStringLiteral("<D><v>1</v><v>2</v></D>"), QStringLiteral("D"), {QStringLiteral("v=2")}},
        {"name is not a longer name", QStringLiteral("<DX><v>1</v></DX>"), QStringLiteral("D"), {}},
        {"name is not a pattern", QStringLiteral("<DX><v>1</v></DX><D.X><v>2</v></D.X>"), QStringLiteral("D.X"), {QStringLiteral("v=2")}},
        {"no such block", QStringLiteral("<E><v>1</v></E>"), QStringLiteral("D"), {}},
        {"children, empty tags and CDATA are not read",
         QStringLiteral("<D><p><q>1</q></p><e/><c><![CDATA[x]]></c></D>"), QStringLiteral("D"), {QStringLiteral("q=1")}},
        {"whole text", QStringLiteral("<a>1</a><b>2</b>"), QString(), {QStringLiteral("a=1"), QStringLiteral("b=2")}},
    };
    for (const Case& c : cases) {
        // An empty element name means the whole text is searched, not just one block; the last
        // case relies on this.
        const TJpkXmlValues values = TJpkVatPrints::ReadXmlValues(c.Xml, c.Element);
        QStringList got;
        for (const QString& name : values.Names())
            got << name + u'=' + values.Value(name);
        // The case name is streamed into the message, since all cases share this one assertion and
        // the line number alone would not tell them apart.
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST(JpkVatPrints, DeclarationFromAStoredFile)
{
    // A file without a Deklaracja block is refused with its file name in the message, rather than
    // printed as a form of empty fields.
    EXPECT_EQ(MessageOf<EJpkVatPrintError>([] { TJpkVatPrints::DeclarationFromFile(VatTestCompany(), StoredFile(QStringLiteral("<JPK><Naglowek/></JPK>"))); }),
              QStringLiteral("Plik JPK_V7M_2026-03_1.xml nie zawiera deklaracji."));

    // The fields are not in number order, and the form must not depend on that: each row looks up
    // its value by name. The values also cover a fraction, an explicit zero, an escaped ampersand
    // and a non-ASCII letter.
    TJpkVatSubmission file = StoredFile(
        JpkFile(QStringLiteral("<tns:P_19>1000</tns:P_19><tns:P_20>230</tns:P_20><tns:P_37>1000</tns:P_37><tns:P_38>230</tns:P_38>"
                               "<tns:P_48>0</tns:P_48><tns:P_51>230</tns:P_51><tns:P_33>12.5</tns:P_33><tns:P_64>1</tns:P_64>"
                               "<tns:P_66>1</tns:P_66><tns:P_59>1</tns:P_59><tns:P_60>1500</tns:P_60>"
                               "<tns:P_61>PIT &amp; CIT</tns:P_61><tns:P_ORDZU>Błąd</tns:P_ORDZU>")));
    // The purpose comes from the stored record; the test XML has no element for it.
    file.Purpose = TJpkVatPurpose::jpCorrection;
    const TPrintDocument doc = TJpkVatPrints::DeclarationFromFile(VatTestCompany(), file);
    EXPECT_EQ(doc.Title, QStringLiteral("Deklaracja VAT-7 (23)"));
    EXPECT_FALSE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 3);
    const TPrintSection& output = doc.Sections[0];
    EXPECT_EQ(output.Title, QStringLiteral("Deklaracja dla podatku od towarów i usług VAT-7 (23)"));
    // A later element replaces an earlier one of the same name, so reading the whole file at once
    // would give 9999. Getting 1471 shows that the values come from the first Naglowek block.
    EXPECT_EQ(PairValue(output, QStringLiteral("Kod urzędu skarbowego")), QStringLiteral("1471")) << "the file's header, not the declaration's";
    EXPECT_EQ(PairValue(output, QStringLiteral("Cel złożenia")), QStringLiteral("2 - korekta deklaracji"));
    EXPECT_EQ(PairValue(output, QStringLiteral("Źródło danych")), QStringLiteral("plik JPK_V7M_2026-03_1.xml (Niewysłany)"));
    // The form has a fixed set of rows, whatever the file contains, so fields that are missing
    // still get a row with empty amounts.
    EXPECT_EQ(output.Rows.size(), 22);
    // The first two cells are the code and the caption, so mid(2) leaves the net and tax amounts.
    // The 1 000 also shows that only the Deklaracja block was read: the register's P_19 of 5 comes
    // later in the file and would have replaced it.
    EXPECT_EQ(RowOf(output, QStringLiteral("P_19/20")).mid(2), (QStringList{"1 000", "230"}));
    EXPECT_EQ(RowOf(output, QStringLiteral("P_10")).mid(2), (QStringList{"", ""})) << "absent prints empty";
    EXPECT_EQ(RowOf(output, QStringLiteral("P_33")).mid(2), (QStringList{"", "12.5"})) << "not a whole number: as in the file";
    // P_37 and P_38 are separate rows, unlike paired fields such as P_19/20, so each fills one
    // amount column and leaves the other empty.
    EXPECT_EQ(RowOf(output, QStringLiteral("P_37")).mid(2), (QStringList{"1 000", ""}));
    const TPrintSection& input = doc.Sections[1];
    EXPECT_EQ(input.Rows.size(), 8);
    EXPECT_EQ(RowOf(input, QStringLiteral("P_48")).mid(2), (QStringList{"", "0"})) << "present with 0 prints 0";
    EXPECT_EQ(RowOf(input, QStringLiteral("P_40/41")).mid(2), (QStringList{"", ""}));
    // Checks every row, so that P_48 is bold and no other row of the section is.
    for (qsizetype i = 0; i < input.Rows.size(); ++i)
        EXPECT_EQ(input.Rows.Bold(i), input.Rows.Cell(i, 0) == QLatin1String("P_48")) << input.Rows.Cell(i, 0).toStdString();
    const TPrintSection& payment = doc.Sections[2];
    EXPECT_EQ(RowOf(payment, QStringLiteral("P_51")).at(2), QStringLiteral("230"));
    EXPECT_EQ(PairValue(payment, QStringLiteral("Termin zwrotu")), QStringLiteral("<none>"));
    // P_60 gives the amount and P_61 the obligation, with its entity decoded. Both are printed
    // under the label of P_59.
    EXPECT_EQ(PairValue(payment, QStringLiteral("Zaliczenie zwrotu (P_59)")), QStringLiteral("1 500 zł na poczet: PIT & CIT"));
    // Only the markings present in the file are listed, joined by a semicolon.
    EXPECT_EQ(PairValue(payment, QStringLiteral("Oznaczenia (P_63 - P_67)")),
              QStringLiteral("P_64 - Czynności, o których mowa w art. 120 ust. 4 lub 5 ustawy (dzieła sztuki, antyki); "
                             "P_66 - Czynności, o których mowa w art. 136 ustawy (transakcje trójstronne)"));
    EXPECT_EQ(PairValue(payment, QStringLiteral("Korekta art. 89a ust. 1 (P_68 / P_69)")), QStringLiteral("<none>"));
    EXPECT_EQ(payment.Notes, QStringLiteral("Uzasadnienie przyczyn złożenia korekty (P_ORDZU): Błąd"));
    ExpectPrintable(doc);
}

TEST(JpkVatPrints, RefundTermAndMarkingsOfADeclaration)
{
    // One refund case: the declaration fields to put into the file and the text expected as the
    // refund term.
    struct Case {
        const char* Name;
        QString Fields;
        QString Term;
    };
    // A term counts only when its field holds exactly 1, so P_56 with 2 gives none. If several are
    // set, the later one in the table wins: P_55 together with P_58 prints the 180 days.
    const Case cases[] = {
        {"no refund", QStringLiteral("<P_53>0</P_53>"), QStringLiteral("<none>")},
        {"60 days of an older period", QStringLiteral("<P_54>100</P_54><P_57>1</P_57>"),
         QStringLiteral("P_57 - Zwrot na rachunek rozliczeniowy w terminie 60 dni")},
        {"15 days", QStringLiteral("<P_54>100</P_54><P_540>1</P_540>"), QStringLiteral("P_540 - Zwrot na rachunek rozliczeniowy w terminie 15 dni")},
        {"last term in table order wins", QStringLiteral("<P_55>1</P_55><P_58>1</P_58>"),
         QStringLiteral("P_58 - Zwrot na rachunek rozliczeniowy w terminie 180 dni")},
        {"a term field not set to 1", QStringLiteral("<P_56>2</P_56>"), QStringLiteral("<none>")},
    };
    for (const Case& c : cases) {
        // The fields here have no prefix while the file around them uses tns, which also checks
        // that the reader treats both alike.
        const TPrintDocument doc = TJpkVatPrints::DeclarationFromFile(VatTestCompany(), StoredFile(JpkFile(c.Fields)));
        const TPrintSection& payment = doc.Sections[2];
        EXPECT_EQ(PairValue(payment, QStringLiteral("Termin zwrotu")), c.Term) << c.Name;
        EXPECT_EQ(PairValue(payment, QStringLiteral("Oznaczenia (P_63 - P_67)")), QStringLiteral("brak")) << c.Name;
        EXPECT_EQ(payment.Notes, QString()) << c.Name;
    }
}

TEST(JpkVatPrints, DeclarationFromARequest)
{
    // May is the second month of its quarter. A quarterly filer declares only in the last month,
    // so the request must be refused; the same object is reused with month 6 at the end of the
    // test.
    TJpkVatRequest quarter = TJpkVatRequest::Make(TJpkVatVariant::jvQuarterly, 2026, 5, VatTestCompany(), QStringLiteral("1471"));
    EXPECT_EQ(MessageOf<EJpkVatPrintError>([&] { TJpkVatPrints::DeclarationFromRequest(quarter); }),
              QStringLiteral("Plik JPK_V7K za 05.2026 nie zawiera deklaracji (deklaracja za kwartał - w ostatnim miesiącu kwartału)."));

    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 3, VatTestCompany(), QStringLiteral("1471"));
    TVatRegisterEntry sale = VatTestSale(QStringLiteral("FV/1"));
    // The amounts sit on both sides of the rounding to whole zloty: 1000.40 goes down to 1 000 and
    // 230.50 goes up to 231. The 231 is then the value used in the settlement further down.
    sale.Amounts.SetValue(TJpkField::jf19, Currency::FromString(QStringLiteral("1000.40")));
    sale.Amounts.SetValue(TJpkField::jf20, Currency::FromString(QStringLiteral("230.50")));
    // K_12 is set without K_11, of which it is a part. This makes P_11 print 0 instead of staying
    // empty.
    sale.Amounts.SetValue(TJpkField::jf12, Currency::FromInt(50));
    TVatRegisterEntry purchase = VatTestSale(QStringLiteral("Z/1"));
    purchase.Kind = TVatRegisterKind::vrkPurchase;
    purchase.Amounts.SetValue(TJpkField::jf43, Currency::FromInt(2000));
    // The declaration is computed from DeclarationEntries, so the entries must be put here for the
    // amounts to appear.
    r.DeclarationEntries = {sale, purchase};
    r.CarryForward = 0;
    r.Refund = 500;
    r.RefundTerm = TJpkVatRefundTerm::jrt25Days;
    r.RefundOffset = 100;
    // The surrounding spaces are there to check that the obligation is trimmed before it is
    // printed.
    r.RefundOffsetObligation = QStringLiteral(" PIT-36 ");
    r.Flags.Include(TJpkVatDeclarationFlag::jdfArt108d);
    const TPrintDocument doc = TJpkVatPrints::DeclarationFromRequest(r);
    const TPrintSection& output = doc.Sections[0];
    EXPECT_EQ(PairValue(output, QStringLiteral("Źródło danych")), QStringLiteral("dane przed utworzeniem pliku JPK_VAT (podgląd)"));
    EXPECT_EQ(PairValue(output, QStringLiteral("Okres")), QStringLiteral("marzec 2026"));
    EXPECT_EQ(RowOf(output, QStringLiteral("P_19/20")).mid(2), (QStringList{"1 000", "231"}));
    EXPECT_EQ(RowOf(output, QStringLiteral("P_11")).mid(2), (QStringList{"0", ""})) << "shown with its part P_12";
    EXPECT_EQ(RowOf(output, QStringLiteral("P_12")).mid(2), (QStringList{"50", ""}));
    EXPECT_EQ(RowOf(output, QStringLiteral("P_13")).mid(2), (QStringList{"", ""}));
    EXPECT_EQ(RowOf(output, QStringLiteral("P_15/16")).mid(2), (QStringList{"", ""}));
    EXPECT_EQ(RowOf(output, QStringLiteral("P_38")).mid(2), (QStringList{"", "231"}));
    const TPrintSection& input = doc.Sections[1];
    // Either field of a pair brings out both amounts: only the tax was given, yet the net prints
    // 0. A pair with neither, such as P_15/16, stays empty.
    EXPECT_EQ(RowOf(input, QStringLiteral("P_42/43")).mid(2), (QStringList{"0", "2 000"}));
    EXPECT_EQ(RowOf(input, QStringLiteral("P_39")).at(3), QString()) << "no carry-forward: absent";
    const TPrintSection& payment = doc.Sections[2];
    EXPECT_EQ(RowOf(payment, QStringLiteral("P_51")).at(2), QStringLiteral("0"));
    // The input tax of 2000 less the output tax of 231 leaves 1769 in excess, so nothing is due in
    // P_51. The refund takes 500 of it and 1769 - 500 = 1269 is carried forward in P_62. The
    // offset of 100 does not lower that figure.
    EXPECT_EQ(RowOf(payment, QStringLiteral("P_53")).at(2), QStringLiteral("1 769"));
    EXPECT_EQ(RowOf(payment, QStringLiteral("P_54")).at(2), QStringLiteral("500"));
    EXPECT_EQ(RowOf(payment, QStringLiteral("P_62")).at(2), QStringLiteral("1 269"));
    EXPECT_EQ(RowOf(payment, QStringLiteral("P_49")).at(2), QString()) << "no relief: absent";
    EXPECT_EQ(PairValue(payment, QStringLiteral("Termin zwrotu")),
              QStringLiteral("P_56 - Zwrot na rachunek rozliczeniowy w terminie 25 dni (art. 87 ust. 6 ustawy)"));
    EXPECT_EQ(PairValue(payment, QStringLiteral("Zaliczenie zwrotu (P_59)")), QStringLiteral("100 zł na poczet: PIT-36"));
    EXPECT_EQ(PairValue(payment, QStringLiteral("Oznaczenia (P_63 - P_67)")),
              QStringLiteral("P_67 - Obniżenie zobowiązania podatkowego, o którym mowa w art. 108d ustawy"));
    EXPECT_EQ(payment.Notes, QString()) << "a filing has no P_ORDZU";

    // June closes the second quarter, so the request refused above is now accepted, even without
    // entries. The subtitle names the quarter instead of the month.
    quarter.Month = 6;
    EXPECT_EQ(TJpkVatPrints::DeclarationFromRequest(quarter).Title, QStringLiteral("Deklaracja VAT-7K (17)"));
    EXPECT_EQ(TJpkVatPrints::DeclarationFromRequest(quarter).Subtitle, QStringLiteral("Alfa sp. z o.o., NIP 526-587-76-35 - 2 kwartał 2026"));
}

TEST(JpkVatPrints, UpoOfAStoredFile)
{
    // The UPO is still empty, which is reported differently from a UPO that is present but has no
    // content to read.
    TJpkVatSubmission file = StoredFile(QStringLiteral("<JPK/>"));
    EXPECT_EQ(MessageOf<EJpkVatPrintError>([&] { TJpkVatPrints::UpoFromFile(VatTestCompany(), file); }),
              QStringLiteral("Plik JPK_V7M_2026-03_1.xml nie ma UPO - sprawdź stan wysyłki."));
    file.Upo = QStringLiteral("<Potwierdzenie/>");
    EXPECT_EQ(MessageOf<EJpkVatPrintError>([&] { TJpkVatPrints::UpoFromFile(VatTestCompany(), file); }),
              QStringLiteral("UPO nie zawiera potwierdzenia (element Potwierdzenie)."));

    // The time stamp element carries Base64 of UTF-8 text. The dash is outside ASCII, so decoding
    // with the wrong character set would change it and fail the comparison.
    const QString stamp = QString::fromLatin1(QStringLiteral("Znacznik czasu – MF").toUtf8().toBase64());
    // NowyElement is a name the printout does not know, placed first on purpose. Known elements
    // print in the form's own order under Polish captions; unknown ones follow at the end under
    // their own name, so no data is lost.
    file.Upo = QStringLiteral("<?xml version=\"1.0\"?><ns:Potwierdzenie xmlns:ns=\"urn:upo\"><ns:NowyElement>X</ns:NowyElement>"
                              "<ns:Przyjeto>TRUE</ns:Przyjeto><ns:StempelCzasu>%1</ns:StempelCzasu><ns:CelZlozenia>2</ns:CelZlozenia>"
                              "<ns:DataWplyniecia>2026-04-15T12:30:05Z</ns:DataWplyniecia><ns:NumerReferencyjny>abc</ns:NumerReferencyjny>"
                              "</ns:Potwierdzenie>")
                   .arg(stamp);
    file.SentAt = EncodeDateTime(2026, 4, 15, 14, 30, 0, 0);
    file.SentBy = QStringLiteral("anna");
    file.ReferenceNumber = QStringLiteral("abc");
    const TPrintDocument doc = TJpkVatPrints::UpoFromFile(VatTestCompany(), file);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa sp. z o.o., NIP 526-587-76-35 - JPK_V7M_2026-03_1.xml"));
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(PairValue(s, QStringLiteral("Okres")), QStringLiteral("marzec 2026"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Wysłano")), QStringLiteral("2026.04.15 14:30 (anna)"));
    // The receipt time is given in UTC and printed in local time. The expected text is computed
    // the same way, because a fixed hour would pass only in one time zone.
    const QString localReceipt =
        QDateTime::fromString(QStringLiteral("2026-04-15T12:30:05Z"), Qt::ISODate).toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    QStringList rows;
    for (qsizetype i = 0; i < s.Rows.size(); ++i)
        rows << s.Rows.Cell(i, 0) + QStringLiteral(": ") + s.Rows.Cell(i, 1);
    // Comparing the complete list checks captions, converted values and order together, and fails
    // on any extra or missing row.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Numer referencyjny: abc"), QStringLiteral("Data wpłynięcia dokumentu: ") + localReceipt,
                                 QStringLiteral("Cel złożenia: 2 - korekta"), QStringLiteral("Stempel czasu: Znacznik czasu – MF"),
                                 QStringLiteral("Dokument przyjęty: tak"), QStringLiteral("NowyElement: X")}));
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral("Wydruk danych z UPO zapisanego w programie.")));
    ExpectPrintable(doc);

    // Values that are not what their element expects stay as read.
    file.Upo = QStringLiteral("<Potwierdzenie><StempelCzasu>//79</StempelCzasu><DataWplyniecia>wczoraj</DataWplyniecia>"
                              "<Przyjeto>1</Przyjeto></Potwierdzenie>");
    const TPrintSection odd = TJpkVatPrints::UpoFromFile(VatTestCompany(), file).Sections[0];
    // The text is valid Base64 but decodes to the bytes FF FE FD, which cannot occur in UTF-8, so
    // the original text is printed rather than replacement characters.
    EXPECT_EQ(RowOf(odd, QStringLiteral("Stempel czasu")).at(1), QStringLiteral("//79")) << "bytes that are no UTF-8";
    EXPECT_EQ(RowOf(odd, QStringLiteral("Data wpłynięcia dokumentu")).at(1), QStringLiteral("wczoraj"));
    // This element is the exception to keeping the text as read: TRUE gave tak above, while 1 is
    // printed as nie.
    EXPECT_EQ(RowOf(odd, QStringLiteral("Dokument przyjęty")).at(1), QStringLiteral("nie"));
}
