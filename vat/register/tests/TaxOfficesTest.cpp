/*
 * Checks how tax office codes are read from an XML schema, put into readable Polish, versioned by
 * file name and served from the database or the built-in copy. The first three tests pass text to
 * functions that need no database. The store tests go through LoadTaxOffices, which switches a
 * list shared by the whole process; TaxOfficeList, TaxOfficeSource and the display functions then
 * read it without being given a repository. That is why the fixture loads the built-in list before
 * a test and again after it.
 */
#include "vat/register/uTaxOffices.h"

#include "db/testing/TestDatabase.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given enumerations in the type TKodUS, behind a second type TInny that holds the code
// 0001. A reader that gathered enumerations from the whole document would pick up 0001 and upset
// the counts in the tests.
QString TaxOfficeXsd(const QString& AEnumerations)
{
    return QStringLiteral("<?xml version=\"1.0\"?><xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                          "<xsd:simpleType name=\"TInny\"><xsd:restriction base=\"xsd:string\">"
                          "<xsd:enumeration value=\"0001\"><xsd:annotation><xsd:documentation>INNY</xsd:documentation>"
                          "</xsd:annotation></xsd:enumeration></xsd:restriction></xsd:simpleType>\n"
                          "<xsd:simpleType name=\"TKodUS\">\n<xsd:restriction base=\"xsd:string\">")
        + AEnumerations + QStringLiteral("</xsd:restriction>\n</xsd:simpleType></xsd:schema>");
}

} // namespace

TEST(TaxOfficeNames, WrittenThePolishWay)
{
    // The cases fix the rules: words are capitalised after a space or a hyphen, short words such
    // as "w", "we", "nad", "i" and "pod" stay small unless they open the name, outer blanks go and
    // inner runs of blanks shrink to one. A double hyphen is kept.
    const struct {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"URZĄD SKARBOWY W BOLESŁAWCU", "Urząd Skarbowy w Bolesławcu"},
        {"URZĄD SKARBOWY WROCŁAW-PSIE POLE", "Urząd Skarbowy Wrocław-Psie Pole"},
        {"  PIERWSZY   URZĄD SKARBOWY  WE WŁOCŁAWKU ", "Pierwszy Urząd Skarbowy we Włocławku"},
        {"W NOWYM MIEŚCIE NAD PILICĄ I POD LASEM", "W Nowym Mieście nad Pilicą i pod Lasem"},
        {"ŁÓDŹ--ŚRÓDMIEŚCIE", "Łódź--Śródmieście"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTaxOfficeName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Expected)) << c.Name;
    // Unescaping is a single pass: "&amp;lt;" becomes "&lt;" and is not turned into "<" by a
    // second round. Numeric references such as "&#38;" stay as written, and outer blanks are
    // trimmed.
    EXPECT_EQ(XmlUnescapeText(QStringLiteral(" A &amp;lt; B &lt;&gt;&quot;&apos;&#38; ")), QStringLiteral("A &lt; B <>\"'&#38;"));
}

TEST(TaxOfficeSchema, ReadsTheDictionaryTypeOnly)
{
    // Five enumerations must give three offices, sorted by code although 0271 comes first in the
    // text. The second 0271 and the empty value drop out, 1471 stays without a name, and the
    // prefix xs: is read as well as xsd:.
    const TTaxOfficeList list = TTaxOffices::FromSchema(TaxOfficeXsd(QStringLiteral(
        "<xsd:enumeration value=\"0271\">\n<xsd:annotation><xsd:documentation>URZĄD SKARBOWY &amp; CO</xsd:documentation>"
        "</xsd:annotation></xsd:enumeration>"
        "<xs:enumeration value=\"0202\"><xs:annotation><xs:documentation xml:lang=\"pl\">URZĄD SKARBOWY W BOLESŁAWCU</xs:documentation>"
        "</xs:annotation></xs:enumeration>"
        "<xsd:enumeration value=\"0271\"><xsd:annotation><xsd:documentation>DRUGI</xsd:documentation></xsd:annotation></xsd:enumeration>"
        "<xsd:enumeration value=\"\"/>"
        "<xsd:enumeration value=\"1471\"/>")));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Code, "0202");
    EXPECT_EQ(list[0].DisplayText(), QStringLiteral("0202 - Urząd Skarbowy w Bolesławcu"));
    EXPECT_EQ(list[1].Code, "0271");
    EXPECT_EQ(list[1].Name, QStringLiteral("URZĄD SKARBOWY & CO")); // the first occurrence wins
    EXPECT_EQ(list[2].Code, "1471");
    // An office without a name is shown as its bare code, with no dash after it.
    EXPECT_EQ(list[2].DisplayText(), "1471");

    // A schema without the type and a type without usable codes are told apart by their messages.
    // A value of one blank counts as no code, so the second dictionary is empty.
    const struct {
        QString Xsd;
        QString Message;
    } errors[] = {
        {QStringLiteral("<xsd:schema><xsd:simpleType name=\"TInny\"></xsd:simpleType></xsd:schema>"),
         QStringLiteral("Schemat nie zawiera słownika kodów urzędów skarbowych (typ TKodUS).")},
        {TaxOfficeXsd(QStringLiteral("<xsd:enumeration value=\" \"/>")), QStringLiteral("Słownik kodów urzędów skarbowych (typ TKodUS) jest pusty.")},
    };
    for (const auto& e : errors) {
        try {
            TTaxOffices::FromSchema(e.Xsd);
            // Reached when FromSchema returns without throwing. Without this line a schema
            // accepted by mistake would pass the test unnoticed.
            ADD_FAILURE() << e.Message.toStdString();
        } catch (const EXmlSchemaError& x) {
            EXPECT_EQ(x.Message(), e.Message);
        }
    }
}

TEST(TaxOfficeSchema, DictionaryVersionFromTheFileName)
{
    // The version is the number after "_v" in either letter case, and the "-0E" behind it does not
    // count. Other names give -1, even the ExWUS dictionary whose name begins the same way.
    EXPECT_EQ(TaxOfficeDictionaryVersion(QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd")), 8);
    EXPECT_EQ(TaxOfficeDictionaryVersion(QStringLiteral("kodyurzedowskarbowych_V12.xsd")), 12);
    EXPECT_EQ(TaxOfficeDictionaryVersion(QStringLiteral("KodyUrzedowSkarbowychExWUS_v8-0E.xsd")), -1);
    EXPECT_EQ(TaxOfficeDictionaryVersion(QStringLiteral("JPK_V7M_3.xsd")), -1);
}

class TaxOfficeStoreTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        Repo = std::make_unique<TXmlSchemaRepository>(&Db.Connection());
        Repo->CreateSchema();
        LoadTaxOffices(Repo.get()); // nothing stored: back to the built-in list
    }
    // The loaded list outlives the test's database. Loading from a fresh database with nothing
    // stored brings the built-in list back, so the next test does not see this one's dictionary.
    void TearDown() override
    {
        TTestDatabase empty;
        TXmlSchemaRepository r(&empty.Connection());
        r.CreateSchema();
        LoadTaxOffices(&r);
    }
    void StoreBuiltIn(const QStringList& AFileNames)
    {
        TXmlSchemaFiles files;
        for (const TXmlSchemaFile& f : BuiltInSchemaFiles())
            if (AFileNames.contains(f.FileName))
                files.push_back(f);
        // A name missing from the built-in schemas would otherwise store fewer files than the test
        // asked for. A failed ASSERT leaves this helper only; the calling test runs on, already
        // marked as failed.
        ASSERT_EQ(files.size(), static_cast<size_t>(AFileNames.size()));
        Repo->AddMissing(files);
    }
    std::unique_ptr<TXmlSchemaRepository> Repo;
};

TEST_F(TaxOfficeStoreTest, BuiltInDictionaryServesANewDatabase)
{
    EXPECT_EQ(TaxOfficeList().size(), 400u);
    EXPECT_EQ(BuiltInTaxOffices().size(), 400u);
    EXPECT_EQ(TaxOfficeDisplayName(QStringLiteral("0202")), QStringLiteral("0202 - Urząd Skarbowy w Bolesławcu"));
    EXPECT_EQ(TaxOfficeCodeFromText(TaxOfficeDisplayName(QStringLiteral(" 0202 "))), "0202");
    EXPECT_EQ(TaxOfficeCodeFromText(QStringLiteral(" 0202 ")), "0202");
    // A code outside the dictionary is shown as itself with its blanks trimmed, and blank text
    // gives an empty string.
    EXPECT_EQ(TaxOfficeDisplayName(QStringLiteral(" 9999 ")), "9999");
    EXPECT_EQ(TaxOfficeDisplayName(QStringLiteral("  ")), "");
    EXPECT_TRUE(TaxOfficeSource().endsWith(QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd (schemat wbudowany w program)")));
    EXPECT_TRUE(TaxOfficeCodeWarning(QStringLiteral("9999"))
                    .startsWith(QStringLiteral("Kodu urzędu skarbowego 9999 nie ma w słowniku urzędów MF (") + TaxOfficeSource()));
    // 9999 draws a warning because it has the form of a code and is not in the dictionary. A known
    // code stays quiet, and so does text of another form: five digits, letters, two digits or
    // nothing.
    for (const char* quiet : {"0202", "12345", "ABCD", "12", ""})
        EXPECT_EQ(TaxOfficeCodeWarning(QString::fromLatin1(quiet)), "") << quiet;
    // The list starts with an old item, so a count of exactly 400 shows that filling replaces the
    // content; appending would give 401.
    QStringList items{QStringLiteral("stare")};
    FillTaxOfficeItems(items);
    ASSERT_EQ(items.size(), 400);
    EXPECT_TRUE(items.contains(QStringLiteral("0202 - Urząd Skarbowy w Bolesławcu")));
}

TEST_F(TaxOfficeStoreTest, NewestStoredDictionaryWinsAndAFailedLoadFallsBack)
{
    // Two versions are stored, and the one with the higher number in its file name must be served.
    StoreBuiltIn({QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd"), QStringLiteral("KodyUrzedowSkarbowych_v7-0E.xsd")});
    EXPECT_TRUE(LoadTaxOffices(Repo.get()));
    EXPECT_TRUE(TaxOfficeSource().startsWith(QStringLiteral("KodyUrzedowSkarbowych v8, KodyUrzedowSkarbowych_v8-0E.xsd (baza danych, źródło: ")))
        << TaxOfficeSource().toStdString();
    EXPECT_EQ(TaxOfficeList().size(), 400u);

    // A stored dictionary that cannot be parsed: the error goes through and the built-in list serves.
    TXmlSchemaFile broken;
    // Version 9 outranks the stored version 8, so the load picks this file. It is well-formed XML
    // without the type TKodUS. After the error the built-in list is served, not the older version
    // 8 from the database.
    broken.FileName = QStringLiteral("KodyUrzedowSkarbowych_v9-0E.xsd");
    broken.Content = QStringLiteral("<?xml version=\"1.0\"?><xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                    "targetNamespace=\"urn:t\"/>");
    Repo->Add(broken);
    EXPECT_THROW(LoadTaxOffices(Repo.get()), EXmlSchemaError);
    EXPECT_TRUE(TaxOfficeSource().endsWith(QStringLiteral(" (schemat wbudowany w program)")));
    // A null repository is an argument error and is not read as "nothing stored".
    EXPECT_THROW(LoadTaxOffices(nullptr), EArgumentException);
}
