/*
 * Tests how stock documents and counts become a JPK_MAG file in either structure, (1) or (2).
 * Documents go through FromDocuments, which sorts them into sections and collects issues; counts
 * go through PeriodCounts and then FileCounts. The results are put into a TStockJpkMagData, which
 * Validate checks for the user and Build turns into XML, and ValidateXml compares that XML with
 * the schema. The helpers below supply data that is valid to begin with, so that a test can spoil
 * one thing at a time. The schema store is shared by the whole process, so the fixture that sets
 * it must also clear it.
 */
#include "stock/jpk/uStockJpkMag.h"
#include "stock/jpk/uStockJpkMagSchemas.h"

#include "db/testing/TestDatabase.h"
#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/XmllintCheck.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using V = TStockJpkMagVersion;
using S = TStockJpkMagSection;

Currency MagC(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }
// Decodes UTF-8, which the Polish letters in names and messages need.
QString MagS(const char* AText) { return QString::fromUtf8(AText); }

// A Polish subject that passes the checks of both structures. Tests change one field of it and
// expect exactly the message for that field, so every value here has to stay valid.
TStockJpkMagSubject MagSubject()
{
    TStockJpkMagSubject s;
    s.Nip = QStringLiteral("5260250274");
    s.FullName = MagS("Hurtownia Przykładowa Sp. z o.o.");
    s.Regon = QStringLiteral("123456785");
    s.TaxOfficeCode = QStringLiteral("1471");
    s.CountryCode = QStringLiteral("PL");
    s.Province = QStringLiteral("mazowieckie");
    s.District = QStringLiteral("Warszawa");
    s.Commune = QStringLiteral("Warszawa");
    s.Street = MagS("Długa");
    s.HouseNumber = QStringLiteral("5");
    s.FlatNumber = QStringLiteral("12");
    s.City = QStringLiteral("Warszawa");
    s.PostCode = QStringLiteral("00-950");
    s.PostOffice = QStringLiteral("Warszawa");
    return s;
}

// The creation date and the period lie in the year in which the given structure is in force, 2026
// for (1) and 2027 for (2), so that Validate has no reason to warn about the version. There are no
// documents or counts, and the method is left at its default, which Build writes as 1.
TStockJpkMagData MagData(V AVersion)
{
    TStockJpkMagData d;
    d.Version = AVersion;
    d.CreatedAt = AVersion == V::jmv1 ? EncodeDateTime(2026, 4, 2, 9, 30, 15, 0) : EncodeDateTime(2027, 4, 2, 9, 30, 15, 0);
    const int year = AVersion == V::jmv1 ? 2026 : 2027;
    d.DateFrom = EncodeDate(year, 3, 1);
    d.DateTo = EncodeDate(year, 3, 31);
    d.Subject = MagSubject();
    // The ampersand makes Build escape text even in tests that are not about escaping.
    d.Warehouse = MagS("SKLEP - Sklep & hurtownia");
    d.WarehouseCode = QStringLiteral("SKLEP");
    return d;
}

// The quantity is signed and in base units, szt.; a test that wants another unit sets LineUnit and
// Factor on the result. The product id is 0, so code and name come from the arguments alone.
// AWarehouse 0 is the main warehouse.
TStockLine MagStockLine(const char* ACode, const char* AName, const char* AQuantity, const char* APrice, int AWarehouse = 0,
                        TStockLineRole ARole = TStockLineRole::slrItem)
{
    TStockLine l = MakeStockLine(0, MagC(AQuantity), MagC(APrice), ARole);
    l.Code = MagS(ACode);
    l.Name = MagS(AName);
    l.UnitName = QStringLiteral("szt.");
    l.WarehouseId = AWarehouse;
    return l;
}

// ASequence is both the number and the day of March 2026, so it must be from 1 to 31, and a higher
// number also means a later date.
TStockDocument MagStockDocument(TStockDocumentKind AKind, int ASequence, int AId, std::initializer_list<TStockLine> ALines)
{
    TStockDocument d = NewStockDocument(1, AKind, EncodeDate(2026, 3, ASequence));
    d.Id = AId;
    d.Sequence = ASequence;
    for (const TStockLine& l : ALines)
        d.Lines.append(l);
    return d;
}

// Returns the raw text of the first element with this exact name. Escapes are not undone, and
// later elements of the same name are not seen, so repeated elements need another check.
QString MagElement(const QString& AXml, const QString& AName)
{
    const QString open = u'<' + AName + u'>';
    const qsizetype a = AXml.indexOf(open);
    if (a < 0)
        return QStringLiteral("(none)");
    const qsizetype b = AXml.indexOf(QStringLiteral("</") + AName + u'>', a);
    return AXml.mid(a + open.size(), b - a - open.size());
}

// Makes a record in the builder's own form, skipping FromDocuments. Only in this way can a test
// put a document into a section that the chosen structure does not have.
TStockJpkMagDocument MagDoc(S ASection, const char* ANumber, int ADay, std::initializer_list<TStockJpkMagLine> ALines)
{
    TStockJpkMagDocument d;
    d.Section = ASection;
    d.Number = MagS(ANumber);
    d.Date = EncodeDate(2026, 3, ADay);
    for (const TStockJpkMagLine& l : ALines)
        d.Lines.append(l);
    return d;
}

// A closed count without lines. With ATimes false the start and end stay unset, the state in which
// a count cannot go into the file.
TStockJpkMagCount MagCount(const char* ANumber, int AId, bool ATimes)
{
    TStockJpkMagCount c;
    c.Id = AId;
    c.Number = MagS(ANumber);
    c.Date = EncodeDate(2027, 3, 31);
    c.Closed = true;
    if (ATimes) {
        c.CountStart = EncodeDateTime(2027, 3, 31, 16, 0, 0, 0);
        c.CountEnd = EncodeDateTime(2027, 3, 31, 19, 45, 30, 0);
    }
    return c;
}

} // namespace

TEST(StockJpkMagTest, VocabularyAsTabled)
{
    EXPECT_EQ(TStockJpkMagBuilder::SchemaFileName(V::jmv1), QStringLiteral("Schemat_JPK_MAG(1)_v1-0.xsd"));
    EXPECT_EQ(TStockJpkMagBuilder::SchemaFileName(V::jmv2), QStringLiteral("Schemat_JPK_MAG(2)_v1-0.xsd"));
    EXPECT_EQ(TStockJpkMagBuilder::VersionName(V::jmv2), QStringLiteral("JPK_MAG (2)"));
    // The dates go through DateToText, as in the application, so the test does not depend on one
    // written date format.
    EXPECT_EQ(TStockJpkMagBuilder::VersionCaption(V::jmv1), QStringLiteral("JPK_MAG (1) - do ") + DateToText(EncodeDate(2026, 12, 31)));
    EXPECT_EQ(TStockJpkMagBuilder::VersionCaption(V::jmv2), QStringLiteral("JPK_MAG (2) - od ") + DateToText(EncodeDate(2027, 1, 1)));
    EXPECT_EQ(TStockJpkMagBuilder::SectionCaption(S::jmsMMWE), MagS("MMWE - przesunięcie, wejście do magazynu"));
    EXPECT_EQ(TStockJpkMagBuilder::MethodCaption(TStockJpkMagMethod::jmmCostAtPurchase), MagS("4 - odpisywanie w koszty w dniu zakupu"));
    EXPECT_EQ(TStockJpkMagBuilder::MethodFromNumber(3), TStockJpkMagMethod::jmmValue);
    // The values just outside the valid range 1 to 4, and a negative one. An unknown number raises
    // an error rather than falling back to a default method.
    for (int n : {0, 5, -1})
        EXPECT_EQ(MessageOf<EStockJpkMagError>([n] { TStockJpkMagBuilder::MethodFromNumber(n); }),
                  QStringLiteral("Nieznana metoda ewidencji magazynu: %1.").arg(n))
            << n;
    // The namespaces are the schemas' own target namespaces.
    for (V v : {V::jmv1, V::jmv2}) {
        TXmlSchemaFile file;
        // Asserted, because the checks below read the content of the file found.
        ASSERT_TRUE(FindBuiltInSchema(TStockJpkMagBuilder::SchemaFileName(v), file));
        // Compares the builder's constants with the embedded schema itself, so replacing a schema
        // without updating the constants shows up here.
        EXPECT_TRUE(file.Content.contains(QStringLiteral("targetNamespace=\"%1\"").arg(TStockJpkMagBuilder::Namespace(v))));
        EXPECT_TRUE(file.Content.contains(QStringLiteral("xmlns:etd=\"%1\"").arg(TStockJpkMagBuilder::EtdNamespace(v))));
    }
}

// The one switch day decides the structure in force, the captions and the PW warning, as the form rows do.
TEST(StockJpkMagTest, SwitchDayMatchesTheFormRows)
{
    // A TDateTime counts days, with the time as a fraction: day - 1 is 31 December 2026 and day +
    // 0.75 is 18:00 on the switch day, which must already give (2).
    const TDateTime day = StockJpkMagSwitchDay();
    EXPECT_EQ(day, EncodeDate(2027, 1, 1));
    EXPECT_EQ(TStockJpkMagBuilder::VersionInForce(day - 1), V::jmv1);
    EXPECT_EQ(TStockJpkMagBuilder::VersionInForce(day + 0.75), V::jmv2);
    EXPECT_EQ(TStockJpkMagSchemas::FormCheck(day - 1).Code, QStringLiteral("JPK_MAG (1)"));
    EXPECT_EQ(TStockJpkMagSchemas::FormCheck(day).Code, QStringLiteral("JPK_MAG (2)"));
    // Files can be made on both sides of the switch, not only in the structure that is current.
    EXPECT_TRUE(TStockJpkMagSchemas::FormCheck(day).CanGenerate());
    EXPECT_TRUE(TStockJpkMagSchemas::FormCheck(day - 1).CanGenerate());
}

TEST(StockJpkMagTest, CleanTextAsTabled)
{
    // One character outside the basic plane takes two UTF-16 units in a QString, so size() counts
    // it twice.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    // In "cut then trimmed" the two spaces first shrink to one, giving 258 characters. The cut at
    // 256 leaves 255 letters and a space, and the space is then trimmed, so trimming has to be
    // repeated after the cut. In "pairs counted once" 256 emoji take 512 units and still fit a
    // limit of 256. The default is used when nothing is left after cleaning.
    struct TCase {
        const char* Name;
        QString Text;
        QString Default;
        int Max;
        QString Expected;
    } cases[] = {
        {"spaces and a tab", QStringLiteral("   \t  "), QStringLiteral("brak"), 256, QStringLiteral("brak")},
        {"controls and runs", QStringLiteral(" A\n\nB   C\x01"), QString(), 256, QStringLiteral("A B C")},
        {"300 characters", QString(300, u'x'), QString(), 256, QString(256, u'x')},
        {"cut then trimmed", QString(255, u'x') + QStringLiteral("  yy"), QString(), 256, QString(255, u'x')},
        {"full name 240", QString(250, u'n'), QString(), 240, QString(240, u'n')},
        // A pair at the cut stays whole: 255 letters and one emoji are 256 characters.
        {"pair at the cut", QString(255, u'x') + astral + QStringLiteral("z"), QString(), 256, QString(255, u'x') + astral},
        {"pairs counted once", astral.repeated(256), QString(), 256, astral.repeated(256)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TStockJpkMagBuilder::CleanText(c.Text, c.Default, c.Max), c.Expected) << c.Name;
}

TEST(StockJpkMagTest, NumbersEscapingAndFileName)
{
    TStockJpkMagData d = MagData(V::jmv2);
    // The price 10.125 lies exactly between two groszy and must round away from zero on both
    // sides, to 10.13 and -10.13. Quantities are not padded with zeros: 1.5 and -1.
    d.Documents = {MagDoc(S::jmsPZ, "PZ 1/2026", 2,
                          {{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("szt."), MagC("1.5"), MagC("10.125"), MagC("15.19")},
                           {QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("szt."), MagC("-1"), MagC("-10.125"), MagC("-10.13")}})};
    d.Documents[0].Party = MagS("Kowalski & <Syn> \"O'Brien\"");
    const QString xml = TStockJpkMagBuilder::Build(d);
    EXPECT_TRUE(xml.contains(QStringLiteral("<CenaJednPZ>10.13</CenaJednPZ>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<CenaJednPZ>-10.13</CenaJednPZ>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<IloscPrzyjetaPZ>1.5</IloscPrzyjetaPZ>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<IloscPrzyjetaPZ>-1</IloscPrzyjetaPZ>")));
    EXPECT_EQ(MagElement(xml, QStringLiteral("Dostawca")), QStringLiteral("Kowalski &amp; &lt;Syn&gt; &quot;O'Brien&quot;"));
    // The document's value is the sum of its line values, 15.19 - 10.13 = 5.06.
    EXPECT_EQ(MagElement(xml, QStringLiteral("WartoscPZ")), QStringLiteral("5.06"));

    // Characters not fit for a file name become underscores, and an empty code becomes GLOWNY. In
    // the last row the spaces are trimmed and Ł is replaced, which puts its underscore next to the
    // separator: hence the double one before -1_x.
    struct TName {
        const char* Code;
        const char* Expected;
    } names[] = {{"MAG 1/A", "JPK_MAG_5260250274_MAG_1_A_2027-03-01_2027-03-31.xml"},
                 {"", "JPK_MAG_5260250274_GLOWNY_2027-03-01_2027-03-31.xml"},
                 {" Ł-1_x ", "JPK_MAG_5260250274__-1_x_2027-03-01_2027-03-31.xml"}};
    for (const TName& n : names) {
        d.WarehouseCode = MagS(n.Code);
        EXPECT_EQ(TStockJpkMagBuilder::DefaultFileName(d), MagS(n.Expected)) << n.Code;
    }
}

// Build raises an error for data that the structure cannot hold instead of leaving it out quietly.
// Each message names the section or the count concerned.
TEST(StockJpkMagTest, BuildRefusesBeforeWriting)
{
    TStockJpkMagData one = MagData(V::jmv1);
    one.Documents = {MagDoc(S::jmsPW, "PW 1/2026", 2, {{QString(), QStringLiteral("x"), QStringLiteral("szt."), MagC("1"), MagC("1"), MagC("1")}})};
    EXPECT_EQ(MessageOf<EStockJpkMagError>([&] { TStockJpkMagBuilder::Build(one); }), MagS("Sekcji PW nie ma w strukturze JPK_MAG (1)."));
    TStockJpkMagData two = MagData(V::jmv2);
    two.Documents = {MagDoc(S::jmsMM, "MM 1/2026", 2, {})};
    EXPECT_EQ(MessageOf<EStockJpkMagError>([&] { TStockJpkMagBuilder::Build(two); }), MagS("Sekcji MM nie ma w strukturze JPK_MAG (2)."));
    // The document has to go first, or its PW section would raise the error again before the count
    // is reached.
    one.Documents.clear();
    one.Inventories = {MagCount("INW 1/2026", 1, true)};
    EXPECT_EQ(MessageOf<EStockJpkMagError>([&] { TStockJpkMagBuilder::Build(one); }), MagS("Sekcji INW nie ma w strukturze JPK_MAG (1)."));
    two.Documents.clear();
    TStockJpkMagCount backwards = MagCount("INW 2/2027", 2, true);
    // Both times are given but the start is after the end, which Build refuses as well.
    std::swap(backwards.CountStart, backwards.CountEnd);
    // The first count is correct, so the message must name the second one and not merely the first
    // in the list.
    two.Inventories = {MagCount("INW 1/2027", 1, true), backwards};
    EXPECT_EQ(MessageOf<EStockJpkMagError>([&] { TStockJpkMagBuilder::Build(two); }), MagS("INW 2/2027: sekcja INW wymaga początku i końca spisu."));
}

// Tells apart three ways of treating an empty field: a failed REGON and an empty street are left
// out, an empty province is written as an empty element, and an empty post office depends on the
// structure.
TEST(StockJpkMagTest, EmptyDataWriteHeaderSubjectWarehouseAndMethodOnly)
{
    for (V v : {V::jmv1, V::jmv2}) {
        TStockJpkMagData d = MagData(v);
        d.Subject.Regon = QStringLiteral("123");   // fails its check: left out
        d.Subject.Street.clear();
        d.Subject.Province.clear();
        d.Subject.PostOffice.clear();
        const QString xml = TStockJpkMagBuilder::Build(d);
        // With no documents or counts nothing follows the warehouse but the method, and that only
        // in (2).
        EXPECT_TRUE(xml.endsWith(QStringLiteral("</Magazyn>\r\n") + (v == V::jmv2 ? QStringLiteral("  <Metoda>1</Metoda>\r\n") : QString())
                                 + QStringLiteral("</JPK>\r\n")));
        EXPECT_FALSE(xml.contains(QStringLiteral("REGON")));
        EXPECT_FALSE(xml.contains(QStringLiteral("etd:Ulica")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<etd:Wojewodztwo></etd:Wojewodztwo>")));
        // The post office was cleared, yet (1) still writes the element, with the same name as the
        // subject's city; (2) does not.
        EXPECT_EQ(xml.contains(QStringLiteral("<etd:Poczta>Warszawa</etd:Poczta>")), v == V::jmv1);
        // Equal counts mean that each line feed is preceded by a carriage return, with no bare one
        // among them.
        EXPECT_EQ(xml.count(QStringLiteral("\r\n")), xml.count(u'\n'));
        // With the province filled again the file is valid.
        d.Subject.Province = QStringLiteral("mazowieckie");
        // The bad REGON and the empty street and post office are still in place, so the schema
        // accepts a file without them; the province was the only obstacle.
        const QStringList errors = TStockJpkMagSchemas::ValidateXml(TStockJpkMagBuilder::Build(d), v);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
}

// Figures worked by hand: 3 × 10.125 = 30.375 → 30.38 (not 3 × 10.13 = 30.39); 24 base units in boxes of 12
// at 2.50 a unit are 2 boxes at 30.00, 60.00; the control sum of two documents 30.38 + 60.00.
TEST(StockJpkMagTest, LinesPricesAndControlTotals)
{
    // The quantity stays in base units and the factor says how many of them make one karton.
    // FromDocuments does the conversion: 24 / 12 = 2 at 2.50 × 12 = 30.00.
    TStockLine boxes = MagStockLine("W1", "Woda", "24", "2.50");
    boxes.LineUnit = QStringLiteral("karton");
    boxes.Factor = MagC("12");
    TStockDocument pz1 = MagStockDocument(TStockDocumentKind::sdkPurchase, 3, 11, {MagStockLine("T1", "Towar", "3", "10.125")});
    TStockDocument pz2 = MagStockDocument(TStockDocumentKind::sdkPurchase, 4, 12, {boxes});
    pz1.Party = TStockParty::Make(1, QStringLiteral("Dostawca"), QStringLiteral("5260250274"));
    pz2.Party = pz1.Party;
    TStockJpkMagIssues issues;
    TStockJpkMagData d = MagData(V::jmv1);
    // The empty invoice function is allowed; neither document refers to an invoice, and no issue
    // is expected.
    d.Documents = TStockJpkMagBuilder::FromDocuments({pz1, pz2}, 0, V::jmv1, {}, issues);
    EXPECT_TRUE(issues.isEmpty());
    const QString xml = TStockJpkMagBuilder::Build(d);
    // MagElement takes the first match, so the price and the values are those of the first
    // receipt, while LiczbaPZ and SumaPZ cover both.
    struct TFigure {
        const char* Element;
        const char* Value;
    } figures[] = {{"CenaJednPZ", "10.13"}, {"WartoscPozycjiPZ", "30.38"}, {"WartoscPZ", "30.38"},
                   {"LiczbaPZ", "2"},       {"SumaPZ", "90.38"},         {"Dostawca", "Dostawca (NIP 5260250274)"}};
    for (const TFigure& f : figures)
        EXPECT_EQ(MagElement(xml, MagS(f.Element)), MagS(f.Value)) << f.Element;
    // The elements are matched together with their line breaks and indents, which also fixes their
    // order and shows that the four values belong to one line.
    EXPECT_TRUE(xml.contains(QStringLiteral("<IloscPrzyjetaPZ>2</IloscPrzyjetaPZ>\r\n      <JednostkaMiaryPZ>karton</JednostkaMiaryPZ>\r\n"
                                            "      <CenaJednPZ>30.00</CenaJednPZ>\r\n      <WartoscPozycjiPZ>60.00</WartoscPozycjiPZ>")));
    // Headers of both documents come before their lines.
    EXPECT_LT(xml.lastIndexOf(QStringLiteral("<PZWartosc>")), xml.indexOf(QStringLiteral("<PZWiersz>")));
    // As (1) lists lines apart from the headers, the document number repeated in a line is what
    // ties it to its document.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Numer2PZ>PZ 3/2026</Numer2PZ>")));
}

// In (2) every document is an element of its own, its lines numbered from 1; no control totals.
TEST(StockJpkMagTest, SecondStructureWritesOneElementPerDocument)
{
    const TStockJpkMagLine line{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("szt."), MagC("1"), MagC("2"), MagC("2")};
    TStockJpkMagData d = MagData(V::jmv2);
    d.Documents = {MagDoc(S::jmsWZ, "WZ 1/2027", 2, {line, line}), MagDoc(S::jmsWZ, "WZ 2/2027", 3, {line})};
    const QString xml = TStockJpkMagBuilder::Build(d);
    // Two documents give two WZ elements, each opening with its own header.
    EXPECT_EQ(xml.count(QStringLiteral("  <WZ>\r\n    <WZWartosc>\r\n")), 2);
    // Number 1 appears once in each document and 2 only in the first, so numbering starts again
    // with every document.
    EXPECT_EQ(xml.count(QStringLiteral("<NrWierszaWZ>1</NrWierszaWZ>")), 2);
    EXPECT_EQ(xml.count(QStringLiteral("<NrWierszaWZ>2</NrWierszaWZ>")), 1);
    EXPECT_FALSE(xml.contains(QStringLiteral("Ctrl")));
    // A section without documents is not written at all, not even as an empty element.
    EXPECT_FALSE(xml.contains(QStringLiteral("<PZ>")));
}

// The same six documents are read in both structures and then one of them from the other
// warehouse, to show how kind, sign, line role and warehouse together decide the section.
TEST(StockJpkMagTest, DocumentsIntoSections)
{
    using K = TStockDocumentKind;
    TStockDocument pw1 = MagStockDocument(K::sdkReceipt, 1, 1, {MagStockLine("A", "a", "1", "1")});
    TStockDocument pw2 = MagStockDocument(K::sdkReceipt, 2, 2, {MagStockLine("A", "a", "2", "1")});
    // Its only line belongs to warehouse 5, so it must vanish when warehouse 0 is read, without an
    // issue being reported.
    TStockDocument other = MagStockDocument(K::sdkReceipt, 3, 3, {MagStockLine("A", "a", "2", "1", 5)});
    // One document for two sections: the assembled set comes in as PW, and the components with
    // negative quantities go out as RW.
    TStockDocument kpl = MagStockDocument(K::sdkAssembly, 4, 4,
                                          {MagStockLine("Z", "zestaw", "1", "9", 0, TStockLineRole::slrItem),
                                           MagStockLine("C1", "c1", "-2", "3", 0, TStockLineRole::slrComponent),
                                           MagStockLine("C2", "c2", "-1", "3", 0, TStockLineRole::slrComponent)});
    // The outgoing half is in warehouse 0 and the incoming one in 7. Which half is used depends on
    // the warehouse being read.
    TStockDocument mm = MagStockDocument(K::sdkTransfer, 5, 5,
                                         {MagStockLine("A", "a", "-4", "1", 0, TStockLineRole::slrTransferOut),
                                          MagStockLine("A", "a", "4", "1", 7, TStockLineRole::slrItem)});
    mm.WarehouseName = QStringLiteral("A");
    mm.TargetWarehouseName = QStringLiteral("B");
    TStockDocument rw = MagStockDocument(K::sdkIssue, 6, 6, {MagStockLine("A", "a", "-1", "1")});
    rw.WarehouseName = MainWarehouseName;
    rw.Description = QStringLiteral("Biuro");
    const TStockDocuments docs = {pw1, pw2, other, kpl, mm, rw};

    TStockJpkMagIssues issues1;
    const TStockJpkMagDocuments one = TStockJpkMagBuilder::FromDocuments(docs, 0, V::jmv1, {}, issues1);
    // Skipped documents are grouped by reason, with their count and numbers in one warning: the
    // two receipts share the first, and the assembly has the second.
    ASSERT_EQ(issues1.size(), 2);
    EXPECT_EQ(issues1[0].Text, MagS("Pominięto przyjęcia wewnętrzne PW (2: PW 1/2026, PW 2/2026) - struktura JPK_MAG (1) nie ma sekcji PW "
                                    "(jest w JPK_MAG (2) od ")
                                   + DateToText(StockJpkMagSwitchDay()) + QStringLiteral(")."));
    EXPECT_EQ(issues1[1].Text, MagS("Pominięto przychody z kompletacji / dekompletacji (1: KPL 4/2026) - struktura JPK_MAG (1) nie ma "
                                    "sekcji PW; rozchody składników są w sekcji RW."));
    EXPECT_FALSE(issues1[0].IsError);
    ASSERT_EQ(one.size(), 3); // RW of KPL, RW, MM in the order RW, RW, MM
    EXPECT_EQ(one[0].Section, S::jmsRW);
    EXPECT_EQ(one[0].Number, QStringLiteral("KPL 4/2026"));
    // The line of the assembled set is gone and only the two components remain.
    EXPECT_EQ(one[0].Lines.size(), 2);
    // 2 + 1 = 3: the components are stored as -2 and -1, but an RW record shows what went out as a
    // positive quantity.
    EXPECT_EQ(one[0].Quantity(), MagC("3"));
    EXPECT_EQ(one[1].FromPlace, MainWarehouseName);
    // The description of an internal issue serves as the place the goods went to.
    EXPECT_EQ(one[1].ToPlace, QStringLiteral("Biuro"));
    EXPECT_EQ(one[2].Section, S::jmsMM);
    EXPECT_EQ(one[2].Lines.size(), 1);
    // Taken from the outgoing line, stored as -4. The incoming line of the same transfer is in
    // another warehouse and does not add to it.
    EXPECT_EQ(one[2].Lines[0].Quantity, MagC("4"));
    EXPECT_EQ(one[2].FromPlace, QStringLiteral("A"));
    EXPECT_EQ(one[2].ToPlace, QStringLiteral("B"));

    TStockJpkMagIssues issues2;
    const TStockJpkMagDocuments two = TStockJpkMagBuilder::FromDocuments(docs, 0, V::jmv2, {}, issues2);
    // (2) has a section for every document here, so there is nothing to warn about.
    EXPECT_TRUE(issues2.isEmpty());
    QStringList seen;
    for (const TStockJpkMagDocument& d : two)
        seen << TStockJpkMagBuilder::SectionSymbol(d.Section) + u' ' + d.Number;
    // Records are grouped by section and within a section keep the order of the input. The
    // assembly appears twice, once in PW and once in RW.
    EXPECT_EQ(seen, QStringList({"PW PW 1/2026", "PW PW 2/2026", "PW KPL 4/2026", "RW KPL 4/2026", "RW RW 6/2026", "MMWY MM 5/2026"}));
    EXPECT_TRUE(two[5].Lines[0].Quantity > Currency());
    // The record at index 4 is the same RW 6/2026 whose place of issue is filled in (1); in (2) it
    // is left empty.
    EXPECT_TRUE(two[4].FromPlace.isEmpty());
    // Seen from B, the transfer enters.
    TStockJpkMagIssues issuesB;
    const TStockJpkMagDocuments fromB = TStockJpkMagBuilder::FromDocuments({mm}, 7, V::jmv2, {}, issuesB);
    ASSERT_EQ(fromB.size(), 1);
    EXPECT_EQ(fromB[0].Section, S::jmsMMWE);
    // 4 × 1 = 4, from the incoming line that reading warehouse 0 ignored.
    EXPECT_EQ(fromB[0].Value(), MagC("4"));
}

// Covers the data that FromDocuments takes from invoices: which ones it asks for, what it prefers
// over the document's own fields and what it does with a malformed KSeF number.
TEST(StockJpkMagTest, InvoicesPartiesAndKsefNumbers)
{
    using K = TStockDocumentKind;
    TStockDocument pz = MagStockDocument(K::sdkPurchase, 1, 1, {MagStockLine("A", "a", "1", "1")});
    pz.Source = TStockSource::ssPurchaseInvoice;
    pz.SourceId = 70;
    // Must give way to the number the invoice function returns, FZ/7.
    pz.SourceNumber = QStringLiteral("FZ/old");
    pz.Party = TStockParty::Make(0, QStringLiteral("Hurt"), QString());
    // Linked by InvoiceId, unlike the purchase, which is linked by Source and SourceId. Both links
    // have to lead to the right kind of invoice.
    TStockDocument wz = MagStockDocument(K::sdkSale, 2, 2, {MagStockLine("A", "a", "-1", "1")});
    wz.InvoiceId = 80;
    wz.InvoiceNumber = QStringLiteral("FV/8");
    // Has neither an invoice nor a customer.
    TStockDocument bare = MagStockDocument(K::sdkSale, 3, 3, {MagStockLine("A", "a", "-1", "1")});
    const QString goodKsef = QStringLiteral("5260250274-20270315-0A1B2C-3D4E5F-A9");
    QList<std::pair<TStockSource, int>> asked;
    // The sales branch leaves Number unset, so the document's own FV/8 should remain. The spaces
    // around the values show that they are trimmed before use or checking.
    const TStockJpkMagInvoiceFunc invoices = [&](TStockSource AKind, int AId, TStockJpkMagInvoice& AInvoice) {
        asked.append({AKind, AId});
        // Noon, so that the expected bare day proves the time is cut off.
        AInvoice.Date = EncodeDateTime(2026, 3, 1, 12, 0, 0, 0);
        if (AId == 70) {
            AInvoice.Number = QStringLiteral("FZ/7");
            AInvoice.KsefNumber = QStringLiteral(" 12345 ");
        } else {
            AInvoice.KsefNumber = QStringLiteral(" ") + goodKsef;
            AInvoice.PartyName = QStringLiteral(" Nabywca ");
        }
        return true;
    };
    for (V v : {V::jmv1, V::jmv2}) {
        // The function keeps a reference to this list across both passes, so the first pass's
        // calls must be removed.
        asked.clear();
        TStockJpkMagIssues issues;
        const TStockJpkMagDocuments r = TStockJpkMagBuilder::FromDocuments({pz, wz, bare}, 0, v, invoices, issues);
        ASSERT_EQ(r.size(), 3);
        // One question for each linked invoice, in the order of the documents, and none for the
        // document without a link.
        EXPECT_EQ(asked, (QList<std::pair<TStockSource, int>>{{TStockSource::ssPurchaseInvoice, 70}, {TStockSource::ssSalesInvoice, 80}}));
        EXPECT_EQ(r[0].InvoiceNumber, QStringLiteral("FZ/7"));
        EXPECT_EQ(r[0].InvoiceDate, EncodeDate(2026, 3, 1));
        EXPECT_TRUE(r[0].KsefNumber.isEmpty());
        EXPECT_EQ(r[1].InvoiceNumber, QStringLiteral("FV/8"));
        EXPECT_EQ(r[1].Party, QStringLiteral("Nabywca"));
        // The number is passed on only in (2); in (1) it stays empty even when it is well formed.
        EXPECT_EQ(r[1].KsefNumber, v == V::jmv2 ? goodKsef : QString());
        EXPECT_TRUE(r[2].Party.isEmpty());
        QStringList expected;
        // As (1) does not take over the number, a malformed one matters, and is reported, only in
        // (2).
        if (v == V::jmv2)
            expected << MagS("PZ 1/2026: numer KSeF faktury „ 12345 ” niezgodny ze wzorem - pominięty w pliku.");
        expected << MagS("WZ 3/2026: brak odbiorcy w dokumencie - w pliku „brak”.");
        EXPECT_EQ(StockJpkMagIssueTexts(issues), expected);
        TStockJpkMagData d = MagData(v);
        d.Documents = r;
        // The replacement word is put in by Build. The record itself keeps an empty Party, as
        // checked above, so the gap stays visible until the file is written.
        EXPECT_TRUE(TStockJpkMagBuilder::Build(d).contains(QStringLiteral("<OdbiorcaWZ>brak</OdbiorcaWZ>")));
    }
}

// Joins the stock sheets and the program's own counts into one list, then narrows it to those that
// go into the file. The four counts show the four states: open, without lines, ready but lacking
// times, and doubled by a sheet of the same day.
TEST(StockJpkMagTest, CountsOfThePeriod)
{
    TStockInventory sheet;
    sheet.Id = 3;
    sheet.Sequence = 3;
    sheet.Year = 2026;
    sheet.Date = EncodeDate(2026, 3, 31);
    sheet.Closed = true;
    TStockInventoryLine line;
    line.Code = QStringLiteral("A");
    line.Name = QStringLiteral("a");
    line.UnitName = QStringLiteral("szt.");
    line.Counted = MagC("3");
    line.Price = MagC("10.125");
    sheet.Lines = {line};
    // A copy with an earlier date that is still open, passed second below so that the sorting has
    // work to do.
    TStockInventory open = sheet;
    open.Id = 1;
    open.Sequence = 1;
    open.Date = EncodeDate(2026, 3, 10);
    open.Closed = false;
    TStockJpkMagCount program;
    program.Id = 9;
    program.Number = QStringLiteral("SPIS 9");
    // The time has to be dropped, or the count would not be seen as falling on the same day as the
    // closed sheet.
    program.Date = EncodeDateTime(2026, 3, 31, 15, 0, 0, 0);
    // One default line is enough for the count not to be treated as empty.
    program.Lines = {{}};
    program.SkippedLines = 2;
    TStockJpkMagCount empty;
    empty.Id = 10;
    empty.Number = QStringLiteral("SPIS 10");
    empty.Date = EncodeDate(2026, 3, 20);

    const TStockJpkMagCounts counts = TStockJpkMagBuilder::PeriodCounts({sheet, open}, {program, empty});
    // Sorted by day: 10, 20 and twice 31 March. On the shared day the sheet comes before the
    // program's count.
    ASSERT_EQ(counts.size(), 4);
    // A key is the id for a sheet and the negated id for a program's count, so equal ids from the
    // two sources cannot collide in one list.
    struct TRow {
        const char* Number;
        int Key;
        const char* State;
    } rows[] = {{"INW 1/2026", 1, "nie - otwarta"},
                {"SPIS 10", -10, "nie - bez towarów magazynu"},
                {"INW 3/2026", 3, "tak - brak godzin spisu (plik nie powstanie)"},
                {"SPIS 9", -9, "nie - jest INW 3/2026"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(counts[i].Number, MagS(rows[i].Number)) << i;
        EXPECT_EQ(counts[i].Key(), rows[i].Key) << i;
        EXPECT_EQ(counts[i].StateText(), MagS(rows[i].State)) << i;
    }
    // 3 × 10.125 = 30.375, rounded to 30.38, as for documents.
    EXPECT_EQ(counts[2].Value(), MagC("30.38"));
    EXPECT_EQ(counts[3].Date, EncodeDate(2026, 3, 31));

    TStockJpkMagIssues none;
    // With false the counts are not wanted, so neither the counts nor any warnings about them
    // appear.
    EXPECT_TRUE(TStockJpkMagBuilder::FileCounts(counts, false, none).isEmpty());
    EXPECT_TRUE(none.isEmpty());
    TStockJpkMagIssues issues;
    const TStockJpkMagCounts file = TStockJpkMagBuilder::FileCounts(counts, true, issues);
    // A count lacking its times is still passed on, so that Validate can report it as an error.
    // The open and the doubled one are left out with a warning each, the one without lines without
    // any message.
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0].Number, QStringLiteral("INW 3/2026"));
    const QString day10 = DateToText(EncodeDate(2026, 3, 10)), day31 = DateToText(EncodeDate(2026, 3, 31));
    EXPECT_EQ(StockJpkMagIssueTexts(issues),
              QStringList({MagS("INW 1/2026 z dnia %1 jest otwarta - nie ma jej w pliku (sekcja INW). Zamknij inwentaryzację i uzupełnij "
                                "początek i koniec spisu.")
                               .arg(day10),
                           MagS("SPIS 9 z dnia %1 nie trafia do pliku - tego dnia jest inwentaryzacja INW 3/2026 tego magazynu (sekcja "
                                "INW bez dublowania spisu).")
                               .arg(day31)}));

    // The closed sheet without times reaches Validate's error, the count 1 in its parentheses.
    TStockJpkMagData d = MagData(V::jmv2);
    d.CreatedAt = EncodeDate(2027, 1, 5);
    d.Inventories = file;
    // The counts go in just as FileCounts returned them, which shows that the two steps fit
    // together.
    const TStockJpkMagIssues checks = TStockJpkMagBuilder::Validate(d);
    ASSERT_FALSE(checks.isEmpty());
    EXPECT_TRUE(checks[0].IsError);
    EXPECT_TRUE(checks[0].Text.startsWith(MagS("Spisy bez początku albo końca spisu (1): INW 3/2026 z dnia ")));
}

// Each case changes one valid set of data for (1) and lists all the messages expected, so an
// additional message fails the test as much as a missing one.
TEST(StockJpkMagTest, ValidateRunsEveryCheck)
{
    struct TCase {
        const char* Name;
        std::function<void(TStockJpkMagData&)> Change;
        QStringList Errors;
        QStringList Warnings;
    };
    // No case adds documents, so each of them carries this warning, the valid one included. A file
    // without documents is allowed.
    const QString noDocs = MagS("Brak dokumentów magazynu w okresie - plik bez dokumentów (tylko nagłówek i podmiot).");
    // A zero date counts as not given. The period may reach 31 December 2030 in (1), and the case
    // uses the very next day. Making a (1) file in 2027 is only a warning, because the authority
    // may have asked for that structure.
    const TCase cases[] = {
        {"valid", [](TStockJpkMagData&) {}, {}, {noDocs}},
        {"period reversed",
         [](TStockJpkMagData& d) {
             d.DateFrom = EncodeDate(2026, 6, 1);
             d.DateTo = EncodeDate(2026, 5, 31);
         },
         {MagS("Data „Od” okresu pliku jest późniejsza niż data „Do”.")},
         {noDocs}},
        {"no DateTo", [](TStockJpkMagData& d) { d.DateTo = 0; },
         {MagS("Podaj okres pliku (Od i Do) - JPK_MAG obejmuje okres wskazany w żądaniu organu.")}, {noDocs}},
        {"past the last day", [](TStockJpkMagData& d) { d.DateTo = EncodeDate(2031, 1, 1); },
         {MagS("Okres pliku poza zakresem dat struktury JPK_MAG (1) (do %1).").arg(DateToText(EncodeDate(2030, 12, 31)))}, {noDocs}},
        {"made in 2027", [](TStockJpkMagData& d) { d.CreatedAt = EncodeDate(2027, 1, 5); },
         {},
         {MagS("Plik w strukturze JPK_MAG (1), a w dniu wytworzenia (%1) obowiązuje JPK_MAG (2) - przekaż strukturę wskazaną w żądaniu "
               "organu.")
              .arg(DateToText(EncodeDate(2027, 1, 5))),
          noDocs}},
        {"no warehouse and no NIP",
         [](TStockJpkMagData& d) {
             // White space alone counts as no warehouse. With the NIP spoiled too, the case shows
             // that checking goes on after the first error, and in which order the messages come.
             d.Warehouse = QStringLiteral(" \t ");
             d.Subject.Nip = QStringLiteral("123");
         },
         {MagS("NIP podmiotu jest pusty albo niepoprawny - JPK_MAG wymaga NIP firmy (dane firmy)."),
          MagS("Wybierz magazyn - JPK_MAG dotyczy jednego magazynu.")},
         {noDocs}},
    };
    for (const TCase& c : cases) {
        // Fresh data for each case, so one change cannot leak into the next.
        TStockJpkMagData d = MagData(V::jmv1);
        c.Change(d);
        QStringList errors, warnings;
        for (const TStockJpkMagIssue& i : TStockJpkMagBuilder::Validate(d))
            (i.IsError ? errors : warnings) << i.Text;
        EXPECT_EQ(errors, c.Errors) << c.Name;
        EXPECT_EQ(warnings, c.Warnings) << c.Name;
    }
    TStockJpkMagIssues mixed;
    AddStockJpkMagWarning(mixed, QStringLiteral("w"));
    AddStockJpkMagError(mixed, QStringLiteral("e"));
    EXPECT_EQ(StockJpkMagErrorCount(mixed), 1);
    EXPECT_TRUE(HasStockJpkMagErrors(mixed));
    // The kinds follow the order of the issues; errors are not moved to the front.
    EXPECT_EQ(StockJpkMagIssueKinds(mixed), QStringList({MagS("Uwaga"), MagS("Błąd")}));
}

TEST(StockJpkMagTest, SubjectFromCompanyAndItsChecks)
{
    // A leading "ul." or "ULICA" is dropped. The house number ends at a slash, "m." or "lok.", and
    // the flat follows: "5/12" gives 5 and 12. Without a number the whole line is the street, and
    // a second line without a post code is taken as the city.
    struct TAddress {
        const char* Line1;
        const char* Line2;
        const char* Street;
        const char* House;
        const char* Flat;
        const char* PostCode;
        const char* City;
    } addresses[] = {
        {"ul. Długa 5/12", "00-950 Warszawa", "Długa", "5", "12", "00-950", "Warszawa"},
        {"Rynek 3a m. 4", "Kraków", "Rynek", "3a", "4", "", "Kraków"},
        {"ULICA Polna, 7 lok. B2", "31-000  Kraków ", "Polna", "7", "B2", "31-000", "Kraków"},
        {"Osiedle bez numeru", "", "Osiedle bez numeru", "", "", "", ""},
    };
    for (const TAddress& a : addresses) {
        TCompany company;
        // The dashes are removed, since the file holds digits alone.
        company.Nip = QStringLiteral("526-025-02-74");
        company.Name = QStringLiteral(" Firma ");
        company.AddressLine1 = MagS(a.Line1);
        company.AddressLine2 = MagS(a.Line2);
        const TStockJpkMagSubject s = TStockJpkMagBuilder::SubjectFromCompany(company);
        EXPECT_EQ(s.Nip, QStringLiteral("5260250274"));
        EXPECT_EQ(s.FullName, QStringLiteral("Firma"));
        EXPECT_EQ(s.CountryCode, QStringLiteral("PL"));
        EXPECT_EQ(s.Street, MagS(a.Street)) << a.Line1;
        EXPECT_EQ(s.HouseNumber, MagS(a.House)) << a.Line1;
        EXPECT_EQ(s.FlatNumber, MagS(a.Flat)) << a.Line1;
        EXPECT_EQ(s.PostCode, MagS(a.PostCode)) << a.Line2;
        EXPECT_EQ(s.City, MagS(a.City)) << a.Line2;
        // The company's address has no separate post office, so the city is used for it.
        EXPECT_EQ(s.PostOffice, s.City);
        // The tax office cannot be told from the company's data and is left for the user to
        // choose.
        EXPECT_TRUE(s.TaxOfficeCode.isEmpty());
    }

    // An empty text means the subject is accepted. The length cases go one character past the
    // limit: 66 for a street of 65, 57 for a post office of 56. The same long post office passes
    // in (2), where that limit does not apply.
    struct TCheck {
        const char* Name;
        V Version;
        std::function<void(TStockJpkMagSubject&)> Change;
        const char* Expected;
    } checks[] = {
        {"valid", V::jmv1, [](TStockJpkMagSubject&) {}, ""},
        {"no post code", V::jmv2, [](TStockJpkMagSubject& s) { s.PostCode.clear(); }, "Kod pocztowy podmiotu w postaci 00-000 (zakładka „Podmiot”)."},
        {"office", V::jmv2, [](TStockJpkMagSubject& s) { s.TaxOfficeCode = QStringLiteral("147"); },
         "Wybierz urząd skarbowy z listy (kod - 4 cyfry; zakładka „Podmiot”)."},
        {"no commune", V::jmv1, [](TStockJpkMagSubject& s) { s.Commune = QStringLiteral("  "); }, "Podaj gminę podmiotu (zakładka „Podmiot”)."},
        {"long street", V::jmv1, [](TStockJpkMagSubject& s) { s.Street = QString(66, u'u'); },
         "Pole „ulica” podmiotu może mieć najwyżej 65 znaków."},
        {"long post office in (1)", V::jmv1, [](TStockJpkMagSubject& s) { s.PostOffice = QString(57, u'p'); },
         "Pole „poczta” podmiotu może mieć najwyżej 56 znaków."},
        {"long post office in (2)", V::jmv2, [](TStockJpkMagSubject& s) { s.PostOffice = QString(57, u'p'); }, ""},
        {"small letters", V::jmv2, [](TStockJpkMagSubject& s) { s.CountryCode = QStringLiteral("de"); },
         "Kod kraju podmiotu - dwie wielkie litery (np. DE)."},
        {"capitals", V::jmv2, [](TStockJpkMagSubject& s) { s.CountryCode = QStringLiteral("DE"); }, ""},
        {"foreign in (1)", V::jmv1, [](TStockJpkMagSubject& s) { s.CountryCode = QStringLiteral("DE"); },
         "JPK_MAG (1) przyjmuje tylko adres polski podmiotu - wpisz kraj PL albo wybierz JPK_MAG (2)."},
        {"foreign without city", V::jmv2,
         [](TStockJpkMagSubject& s) {
             // A foreign address needs fewer fields, but the city is still required.
             s.CountryCode = QStringLiteral("DE");
             s.City.clear();
         },
         "Podaj miejscowość podmiotu (zakładka „Podmiot”)."},
    };
    for (const TCheck& c : checks) {
        // Starts from the valid subject each time, so the message can come only from the field
        // that was changed.
        TStockJpkMagSubject s = MagSubject();
        c.Change(s);
        EXPECT_EQ(TStockJpkMagBuilder::ValidateSubject(s, c.Version), MagS(c.Expected)) << c.Name;
    }
}

TEST(StockJpkMagTest, TaxOffices)
{
    for (V v : {V::jmv1, V::jmv2}) {
        const TStockJpkMagTaxOffices offices = TStockJpkMagSchemas::TaxOffices(v);
        ASSERT_EQ(offices.size(), 400);
        // Strictly ascending codes also mean that no code occurs twice.
        for (qsizetype i = 1; i < offices.size(); ++i)
            ASSERT_LT(offices[i - 1].Code, offices[i].Code);
        EXPECT_EQ(offices.first().Code, QStringLiteral("0202"));
        EXPECT_EQ(offices.last().Code, QStringLiteral("3271"));
        EXPECT_EQ(TStockJpkMagSchemas::TaxOfficeCaptions(offices).first(), MagS("0202 - Urząd Skarbowy w Bolesławcu"));
        // Spaces around the code are ignored, and an unknown code gives -1 rather than an error.
        EXPECT_EQ(TStockJpkMagSchemas::IndexOfTaxOffice(offices, QStringLiteral(" 0202 ")), 0);
        EXPECT_EQ(TStockJpkMagSchemas::IndexOfTaxOffice(offices, QStringLiteral("9999")), -1);
    }
    // An unknown code is returned trimmed and without a name, so a value no longer on the list can
    // still be shown; a blank one gives an empty caption.
    struct TCase {
        const char* Code;
        const char* Caption;
    } cases[] = {{"0202", "0202 - Urząd Skarbowy w Bolesławcu"}, {" 9999 ", "9999"}, {"", ""}, {"  ", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(TStockJpkMagSchemas::TaxOfficeCaption(MagS(c.Code)), MagS(c.Caption)) << c.Code;
    // The way back from a caption to the code. A bare code is accepted too, so the function works
    // for a chosen entry as well as a typed one.
    EXPECT_EQ(TStockJpkMagSchemas::TaxOfficeCode(MagS("0202 - Urząd Skarbowy w Bolesławcu")), QStringLiteral("0202"));
    EXPECT_EQ(TStockJpkMagSchemas::TaxOfficeCode(QStringLiteral(" 1471 ")), QStringLiteral("1471"));
}

// Every section of each structure, two counts in (2): the files equal the golden ones byte for byte and pass
// both the program's check and xmllint with the published schemas through the catalog.
TStockJpkMagData MagGoldenData(V AVersion)
{
    using K = TStockDocumentKind;
    const int y = AVersion == V::jmv1 ? 2026 : 2027;
    // ASeq is at once the id, the number and the day of March, so the values used below must be
    // distinct and valid as days.
    auto doc = [y](K AKind, int ASeq, std::initializer_list<TStockLine> ALines) {
        TStockDocument d = NewStockDocument(1, AKind, EncodeDate(y, 3, ASeq));
        d.Id = ASeq;
        d.Sequence = ASeq;
        d.Year = y;
        d.WarehouseName = QStringLiteral("SKLEP - Sklep");
        for (const TStockLine& l : ALines)
            d.Lines.append(l);
        return d;
    };
    // Mixed with a plain line in one receipt, so the golden file holds both a base unit and a
    // converted one.
    TStockLine boxes = MagStockLine("W1", "Woda mineralna 0,5 l", "24", "2.50");
    boxes.LineUnit = QStringLiteral("karton");
    boxes.Factor = MagC("12");
    TStockDocument pz = doc(K::sdkPurchase, 2, {MagStockLine("T1", "Śruba M6 & nakrętka", "3", "10.125"), boxes});
    pz.Source = TStockSource::ssPurchaseInvoice;
    pz.SourceId = 70;
    pz.SourceNumber = QStringLiteral("FZ/7/2026");
    pz.Party = TStockParty::Make(5, MagS("Hurtownia \"Śrubka\""), QStringLiteral("5213000008"));
    TStockDocument pw = doc(K::sdkReceipt, 3, {MagStockLine("P1", "Wyrób własny", "5", "4")});
    TStockDocument wz = doc(K::sdkSale, 4, {MagStockLine("T1", "Śruba M6 & nakrętka", "-1", "10.125")});
    // No party is set: the customer's name has to come from the invoice function.
    wz.InvoiceId = 80;
    wz.InvoiceNumber = QStringLiteral("FV/1/03/2026");
    TStockDocument rw = doc(K::sdkIssue, 5, {MagStockLine("W1", "Woda mineralna 0,5 l", "-2", "2.50")});
    rw.Description = MagS("Zużycie własne - biuro");
    // Leaves warehouse 0 for warehouse 2 and so lands in MMWY. The next transfer has the
    // warehouses the other way round and gives MMWE.
    TStockDocument mm = doc(K::sdkTransfer, 6,
                            {MagStockLine("T1", "Śruba M6 & nakrętka", "-1", "10.125", 0, TStockLineRole::slrTransferOut),
                             MagStockLine("T1", "Śruba M6 & nakrętka", "1", "10.125", 2)});
    mm.TargetWarehouseName = QStringLiteral("HURT - Hurtownia");
    TStockDocument mmIn = doc(K::sdkTransfer, 7,
                              {MagStockLine("W1", "Woda mineralna 0,5 l", "-6", "2.50", 2, TStockLineRole::slrTransferOut),
                               MagStockLine("W1", "Woda mineralna 0,5 l", "6", "2.50", 0)});
    mmIn.WarehouseName = QStringLiteral("HURT - Hurtownia");
    mmIn.TargetWarehouseName = QStringLiteral("SKLEP - Sklep");
    // Only invoice 70 has a KSeF number, so the file for (2) shows a document with one and a
    // document without.
    const TStockJpkMagInvoiceFunc invoices = [](TStockSource, int AId, TStockJpkMagInvoice& AInvoice) {
        AInvoice.Date = EncodeDate(2026, 3, AId == 70 ? 1 : 4);
        AInvoice.KsefNumber = AId == 70 ? QStringLiteral("5213000008-20260301-0A1B2C-3D4E5F-A9") : QString();
        AInvoice.PartyName = MagS("Klient Detaliczny");
        return true;
    };
    TStockJpkMagIssues issues;
    TStockJpkMagData d = MagData(AVersion);
    // (1) holds PZ and RW only, two receipts under one control total; (2) every section.
    TStockDocument pz2 = doc(K::sdkPurchase, 8, {MagStockLine("T2", "Podkładka <10 mm>", "100", "0.0449")});
    pz2.SourceNumber = QStringLiteral("WZ/55/dostawcy");
    pz2.Party = TStockParty::Make(0, MagS("Jan Kowalski 'Usługi'"), QString());
    const TStockDocuments docs = AVersion == V::jmv1 ? TStockDocuments{pz, pz2, rw} : TStockDocuments{pz, pw, wz, rw, mm, mmIn};
    d.Documents = TStockJpkMagBuilder::FromDocuments(docs, 0, AVersion, invoices, issues);
    // The golden data must not cause any warning, which is why the PW receipt is left out of the
    // set for (1).
    EXPECT_TRUE(issues.isEmpty()) << StockJpkMagIssueTexts(issues).join(u'\n').toStdString();
    if (AVersion == V::jmv2) {
        TStockJpkMagCount one = MagCount("INW 1/2027", 1, true);
        // The second line has no code, a case the written file still has to pass the schema with.
        one.Lines = {{1, QStringLiteral("T1"), MagS("Śruba M6 & nakrętka"), QStringLiteral("szt."), MagC("3"), MagC("10.125")},
                     {2, QString(), MagS("Towar bez indeksu"), QStringLiteral("kg"), MagC("1.25"), MagC("8")}};
        TStockJpkMagCount two = MagCount("SPIS 2", 2, true);
        two.Source = TStockJpkMagCountSource::jcsProgram;
        two.Date = EncodeDate(2027, 3, 15);
        two.CountStart = EncodeDateTime(2027, 3, 15, 7, 0, 0, 0);
        two.CountEnd = EncodeDateTime(2027, 3, 15, 8, 0, 0, 0);
        // In order of date, the earlier count first.
        d.Inventories = {two, one};
        // Written as method 2; the test with the broken file looks for exactly that element.
        d.Method = TStockJpkMagMethod::jmmQuantity;
    }
    return d;
}

// Any change in the output, be it an indent, a line ending or the rounding of a figure, fails the
// comparison. A wanted change in the format therefore needs new golden files, and the two schema
// checks show whether they would still be valid.
TEST(StockJpkMagTest, GoldenFilesHoldAndValidate)
{
    struct TGolden {
        V Version;
        const char* File;
        const char* Schema;
    } goldens[] = {{V::jmv1, "JPK_MAG1_PZ_RW.xml", "jpk-mag/Schemat_JPK_MAG(1)_v1-0.xsd"},
                   {V::jmv2, "JPK_MAG2_ALL.xml", "jpk-mag/Schemat_JPK_MAG(2)_v1-0.xsd"}};
    QTemporaryDir dir;
    for (const TGolden& g : goldens) {
        const TStockJpkMagData d = MagGoldenData(g.Version);
        EXPECT_FALSE(HasStockJpkMagErrors(TStockJpkMagBuilder::Validate(d)));
        const QByteArray bytes = TStockJpkMagBuilder::Build(d).toUtf8();
        const QString path = dir.filePath(QString::fromLatin1(g.File));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed before the external check, so that all the bytes are on disk when xmllint opens
        // the file.
        out.close();
        // The golden files are read from the Qt resources built into the test program, not from a
        // folder.
        QFile golden(QStringLiteral(":/stockjpk/") + QString::fromLatin1(g.File));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << g.File << " (written at " << path.toStdString() << ")";
        // Compared as bytes, so the encoding and the line endings count as well.
        EXPECT_EQ(bytes, golden.readAll()) << g.File;
        const QStringList errors = TStockJpkMagSchemas::ValidateXml(QString::fromUtf8(bytes), g.Version);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(XmllintSchemaErrors(path, QString::fromLatin1(g.Schema)), QString()) << g.File;
    }
}

TEST(StockJpkMagTest, ValidationStoreAndFailures)
{
    TStockJpkMagData d = MagGoldenData(V::jmv2);
    const QString xml = TStockJpkMagBuilder::Build(d);
    QString broken = xml;
    // Depends on the golden data using method 2. With another method nothing would be replaced,
    // the text would stay valid and the expectation below would fail.
    broken.replace(QStringLiteral("<Metoda>2</Metoda>"), QStringLiteral("<Metoda>9</Metoda>"));
    EXPECT_FALSE(TStockJpkMagSchemas::ValidateXml(broken, V::jmv2).isEmpty());
    // A (2) file checked as (1) fails on its namespace.
    EXPECT_FALSE(TStockJpkMagSchemas::ValidateXml(xml, V::jmv1).isEmpty());
    // With no store set, the checks above work from the built-in schemas. A test that sets one has
    // to clear it again, or this line would depend on the order of the tests.
    EXPECT_EQ(StockJpkMagSchemaStore(), nullptr);
}

namespace {

// Supplies a schema repository on a test database with its tables created but no schema files in
// it.
class StockJpkMagStoreTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        Store = std::make_unique<TXmlSchemaRepository>(&Db.Connection());
        Store->CreateSchema();
    }
    // The global setting holds a plain pointer to Store, which is destroyed with the fixture.
    // Clearing it here, before that happens, keeps later tests from using a dead object.
    void TearDown() override { SetStockJpkMagSchemaStore(nullptr); }
    std::unique_ptr<TXmlSchemaRepository> Store;
};

} // namespace

TEST_F(StockJpkMagStoreTest, AStoreWithoutTheMainFileLeavesTheBuiltInFiles)
{
    SetStockJpkMagSchemaStore(Store.get());
    // States the condition the test is about: the store is set, but the main schema is not in it.
    // If it were, the check below would no longer show the fallback to the built-in files.
    ASSERT_FALSE(TXmlSchemaValidator::IsFileAvailable(TStockJpkMagBuilder::SchemaFileName(V::jmv2), Store.get()));
    const QString xml = TStockJpkMagBuilder::Build(MagGoldenData(V::jmv2));
    const QStringList errors = TStockJpkMagSchemas::ValidateXml(xml, V::jmv2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // A cache folder that cannot be made: the set cannot be prepared, and the check says so instead of raising.
    QTemporaryDir dir;
    // An ordinary file stands where a folder is needed, so "plik/cache" cannot be created. That
    // works on any system and needs no change of access rights.
    QFile blocker(dir.filePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList broken = TStockJpkMagSchemas::ValidateXml(xml, V::jmv2, blocker.fileName() + QStringLiteral("/cache"));
    // A single message takes the place of the list of schema errors, so the caller can show it in
    // the same way as a failed check.
    ASSERT_EQ(broken.size(), 1);
    EXPECT_TRUE(broken[0].startsWith(MagS("Nie można przygotować schematu JPK_MAG (2): "))) << broken[0].toStdString();
}

TEST(StockJpkMagTest, ForeignSubjectWritesTheForeignAddressInTheSecondStructure)
{
    TStockJpkMagData d = MagData(V::jmv2);
    // Build trims the code and turns it to capitals before using it, whereas ValidateSubject
    // refuses small letters, so the test calls Build directly.
    d.Subject.CountryCode = QStringLiteral(" de ");
    d.Subject.City = QStringLiteral("Berlin");
    // Not in the Polish 00-000 form, which a foreign address does not have to follow.
    d.Subject.PostCode = QStringLiteral("10115");
    d.Subject.FlatNumber.clear();
    const QString xml = TStockJpkMagBuilder::Build(d);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Adres>\r\n      <AdresZagr>\r\n        <etd:KodKraju>DE</etd:KodKraju>\r\n"
                                            "        <etd:KodPocztowy>10115</etd:KodPocztowy>\r\n        <etd:Miejscowosc>Berlin</etd:Miejscowosc>\r\n")));
    // The subject still has its province filled in, so its absence comes from the foreign form of
    // the address and not from an empty field.
    EXPECT_FALSE(xml.contains(QStringLiteral("Wojewodztwo")));
    // The flat number was cleared, and an empty one is left out rather than written as an empty
    // element.
    EXPECT_FALSE(xml.contains(QStringLiteral("NrLokalu")));
    const QStringList errors = TStockJpkMagSchemas::ValidateXml(xml, V::jmv2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
