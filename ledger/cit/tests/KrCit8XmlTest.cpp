/*
 * Builds the XML of a sample CIT-8 return and looks at it in three ways: as exact bytes against a
 * golden file, as a tree read back through the parser, and as a file saved to disk and checked
 * against the schema. The tests share the return made by Filing(), which builds a new value at
 * each call, so the schedules and the foreign address added in one test don't reach the others.
 */
#include "ledger/cit/uKrCit8Xml.h"

#include "CitTestSupport.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small company's filing of 2025 with a Polish address.
TKrCit8Return Filing()
{
    TKrCit8Return r = InitKrCit8Return(1, 1, QStringLiteral("CIT-8 (34)"), D(2025, 1, 1), D(2025, 12, 31));
    // P_148 stands ahead of P_53 and P_26, the name has outer blanks, an ampersand and quotes, and
    // the country is in lower case. The tests below depend on this to see the ordering, trimming,
    // escaping and upper-casing done by the builder, so tidying these values would empty those
    // checks.
    const struct {
        const char* Key;
        const char* Value;
    } values[] = {
        {"Naglowek.KodUrzedu", "1471"},
        {"Podmiot.NIP", "5260250274"},
        {"Podmiot.PelnaNazwa", "  Alfa & Beta sp. z o.o. \"Handel\" "},
        {"Podmiot.KodKraju", "pl"},
        {"Podmiot.Wojewodztwo", "MAZOWIECKIE"},
        {"Podmiot.Powiat", "Warszawa"},
        {"Podmiot.Gmina", ""},
        {"Podmiot.Ulica", "  "},
        {"Podmiot.NrDomu", "12"},
        {"Podmiot.Miejscowosc", "Warszawa"},
        {"Podmiot.KodPocztowy", "00-950"},
        {"P_148", "38000"},
        {"P_53", "1000000.00"},
        {"P_26", "3"},
    };
    for (const auto& v : values)
        KrCit8SetValue(r.Values, QString::fromUtf8(v.Key), QString::fromUtf8(v.Value));
    return r;
}

// Returns the first line that contains the text, or a null string when there is none, which the
// caller reads as the element being absent.
QString LineWith(const QStringList& ALines, const QString& AText)
{
    for (const QString& l : ALines)
        if (l.contains(AText))
            return l;
    return QString();
}

TEST(KrCit8XmlTest, TheFilingIsWrittenByteForByteAsTheGoldenFile)
{
    const QString xml = BuildKrCit8Xml(Form34(), Filing());
    const QByteArray bytes = xml.toUtf8();
    QFile golden(QStringLiteral(":/cit/CIT-8_34.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    if (bytes != expected) {
        QFile out(QDir(TestArtifactsDir()).filePath(QStringLiteral("CIT-8_34.xml")));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    EXPECT_EQ(bytes, expected) << "the file written is in test-artifacts";
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</Deklaracja>\r\n"));
    // A lone line feed would raise the first count but not the second, so equal counts mean that
    // each line ends with CR LF.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    const QStringList lines = KrCit8XmlLines(xml);
    // The final line end opens no empty extra line, so the number of lines equals the number of
    // line ends.
    EXPECT_EQ(lines.size(), bytes.count("\r\n"));
    EXPECT_EQ(LineWith(lines, QStringLiteral("PelnaNazwa")),
              QStringLiteral("      <etd:PelnaNazwa>Alfa &amp; Beta sp. z o.o. &quot;Handel&quot;</etd:PelnaNazwa>"));
    EXPECT_EQ(LineWith(lines, QStringLiteral("<KodKraju>")), QStringLiteral("        <KodKraju>PL</KodKraju>"));
    // Filing() leaves both the commune and the street blank, yet they come out differently: the
    // commune is written as an empty element, the street is dropped.
    EXPECT_EQ(LineWith(lines, QStringLiteral("Gmina")), QStringLiteral("        <Gmina></Gmina>"));
    EXPECT_TRUE(LineWith(lines, QStringLiteral("Ulica")).isEmpty());
    // No schedule value is set, so neither the container of the schedules nor the namespace of
    // CIT-8/O may appear.
    EXPECT_FALSE(xml.contains(QStringLiteral("Zalaczniki")));
    EXPECT_FALSE(xml.contains(QStringLiteral("xmlns:cz8o")));
    EXPECT_TRUE(KrCit8XmlLines(QString()).isEmpty());
    // LF, CR and CR LF each end a line, and the closing CR LF adds no fourth, empty one.
    EXPECT_EQ(KrCit8XmlLines(QStringLiteral("a\nb\rc\r\n")), (QStringList{"a", "b", "c"}));
}

TEST(KrCit8XmlTest, SchedulesCorrectionsAndForeignAddresses)
{
    TKrCit8Return r = Filing();
    r.Purpose = c8pCorrection;
    // A value keyed with a schedule's code is enough to bring that schedule into the file. P_154
    // is set before P_153 and must still be written after it.
    KrCit8SetValue(r.Values, QStringLiteral("CIT-8/O.P_154"), QStringLiteral("1500.00"));
    KrCit8SetValue(r.Values, QStringLiteral("CIT-8/O.P_153"), QStringLiteral("Darowizna\x01 na cele pożytku"));
    KrCit8SetValue(r.Values, QStringLiteral("ORD-ZU.P_13"), QStringLiteral("Błąd w kosztach"));
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("DE"));
    // An emptied position leaves no element behind: P_7 is missing from the list of positions
    // compared below.
    KrCit8SetValue(r.Values, QStringLiteral("P_7"), QString());
    const QString xml = BuildKrCit8Xml(Form34(), r);
    EXPECT_FALSE(xml.contains(QChar(1))) << "a character XML forbids stays out";

    // Read back through the XML layer: what the schema would see.
    const TXmlDocument doc = TXmlDocument::Parse(xml.toUtf8());
    const TXmlNode root = doc.Root();
    EXPECT_EQ(root.Name(), QStringLiteral("Deklaracja"));
    const QString rootLine = KrCit8XmlLines(xml).at(1);
    EXPECT_TRUE(rootLine.contains(QStringLiteral("xmlns:cz8o=")));
    EXPECT_TRUE(rootLine.contains(QStringLiteral("xmlns:zzu=")));
    EXPECT_FALSE(rootLine.contains(QStringLiteral("xmlns:czm=")));
    EXPECT_LT(rootLine.indexOf(QStringLiteral("xmlns:cz8o")), rootLine.indexOf(QStringLiteral("xmlns:zzu")));

    QStringList top;
    for (const TXmlNode& n : root.Children())
        top << n.Name();
    EXPECT_EQ(top, (QStringList{"Naglowek", "Podmiot1", "PozycjeSzczegolowe", "Pouczenia", "Zalaczniki"}));
    QStringList header;
    for (const TXmlNode& n : root.Children().at(0).Children())
        header << n.Name() + u'=' + n.Text();
    // The correction set above reaches the header as CelZlozenia=2.
    EXPECT_EQ(header, (QStringList{"KodFormularza=CIT-8", "WariantFormularza=34", "CelZlozenia=2", "OkresOd=2025-01-01",
                                   "OkresDo=2025-12-31", "KodUrzedu=1471"}));
    QStringList positions;
    for (const TXmlNode& n : root.Children().at(2).Children())
        positions << n.Name();
    EXPECT_EQ(positions, (QStringList{"P_26", "P_53", "P_148"})) << "positions follow the form, not the values";

    // The country DE selects AdresZagr. The province and county that Filing() still carries must
    // then be left out, as the list of children shows.
    const TXmlNode address = root.Children().at(1).Children().at(1).Children().at(0);
    EXPECT_EQ(address.Name(), QStringLiteral("AdresZagr"));
    QStringList foreign;
    for (const TXmlNode& n : address.Children())
        foreign << n.Name();
    EXPECT_EQ(foreign, (QStringList{"KodKraju", "KodPocztowy", "Miejscowosc", "NrDomu"}));

    const std::vector<TXmlNode> schedules = root.Children().at(4).Children();
    // The checks below index both schedules, so a wrong count has to stop the test here.
    ASSERT_EQ(schedules.size(), 2);
    EXPECT_EQ(schedules[0].Name(), QStringLiteral("Zalacznik_CIT-8_O"));
    EXPECT_TRUE(schedules[0].NamespaceUri().endsWith(QStringLiteral("/eD/CIT8O/")));
    QStringList o;
    for (const TXmlNode& n : schedules[0].Children().at(0).Children())
        o << n.Name();
    EXPECT_EQ(o, (QStringList{"KodFormularza", "WariantFormularza", "OkresOd", "OkresDo"}));
    QStringList oPositions;
    for (const TXmlNode& n : schedules[0].Children().at(1).Children())
        oPositions << n.Name() + u'=' + n.Text();
    EXPECT_EQ(oPositions, (QStringList{"P_153=Darowizna na cele pożytku", "P_154=1500.00"}));
    EXPECT_EQ(schedules[1].Name(), QStringLiteral("Zalacznik_ORD-ZU"));
    EXPECT_TRUE(schedules[1].NamespaceUri().endsWith(QStringLiteral("/eD/ORDZU/")));
    QStringList z;
    for (const TXmlNode& n : schedules[1].Children().at(0).Children())
        z << n.Name();
    // Unlike the header of CIT-8/O, that of ORD-ZU carries no period.
    EXPECT_EQ(z, (QStringList{"KodFormularza", "WariantFormularza"}));

    EXPECT_EQ(KrCit8FileName(r), QStringLiteral("CIT-8_5260250274_2025_korekta.xml"));
    EXPECT_EQ(KrCit8FileName(Filing()), QStringLiteral("CIT-8_5260250274_2025.xml"));
    KrCit8ClearValue(r.Values, QStringLiteral("Podmiot.NIP"));
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.NIP"), QStringLiteral("../../etc/52 60"));
    // Slashes and blanks are dropped from the tax number while dots, letters and digits stay, so
    // "../../etc/52 60" becomes "....etc5260" and adds no directory to the file name.
    EXPECT_EQ(KrCit8FileName(r), QStringLiteral("CIT-8_....etc5260_2025_korekta.xml"));

    // A form without a definition is refused with an exception instead of giving an empty
    // document.
    EXPECT_THROW(BuildKrCit8Xml(TKrCit8Form{}, r), EKrCit8Error);
}

TEST(KrCit8XmlTest, SavedWithoutAMarkAndCheckedAgainstTheSchemasThereAre)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(KrCit8FileName(Filing()));
    const QString xml = BuildKrCit8Xml(Form34(), Filing());
    SaveKrCit8Xml(xml, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // toUtf8 puts no byte order mark in front, so equal bytes also show that saving added none.
    EXPECT_EQ(f.readAll(), xml.toUtf8());
    // The mask keeps the read bits of group and others; comparing with an empty set demands that
    // both are off.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The 2026 form's schema is not built in: the check says so and never answers valid.
    TKrCit8Form f35;
    ASSERT_TRUE(KrCit8FormByName(QStringLiteral("CIT-8 (35)"), f35));
    EXPECT_FALSE(KrCit8SchemaAvailable(f35));
    EXPECT_EQ(CheckKrCit8Xml(f35, xml), QStringLiteral("Brak schematu XSD wzoru CIT-8 (35) (CIT-8(35)_v1-0E.xsd) w "
                                                       "schematach programu - nie można sprawdzić zgodności zeznania."));
    // The 2025 form's schema is built in; its KodyKrajowUE import is the stand-in, and the check names it.
    EXPECT_TRUE(KrCit8SchemaAvailable(Form34()));
    // The schema set compiles and checks for real: the filing above leaves its commune empty and is refused (a
    // return the builder completes passes, see the window's sending test).
    const QString check34 = CheckKrCit8Xml(Form34(), xml);
    // Only the opening words and the element's name are matched, which leaves the wording of the
    // validation details free.
    EXPECT_TRUE(check34.startsWith(QStringLiteral("Dokument niezgodny ze schematem CIT-8 (34)"))) << check34.toStdString();
    EXPECT_TRUE(check34.contains(QStringLiteral("Gmina"))) << check34.toStdString();
    EXPECT_EQ(KrCit8SchemaNote(Form34()), QString::fromUtf8("sprawdzono ze schematem zastępczym KodyKrajowUE_v3-0E"));
    EXPECT_TRUE(KrCit8SchemaNote(f35).isEmpty());
    EXPECT_FALSE(KrCit8SchemaAvailable(TKrCit8Form{}));
}

} // namespace
