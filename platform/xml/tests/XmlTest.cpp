/*
 * Exercises the XML layer from parsing to schema validation: trees that can be edited, trees for
 * reading, streamed parsing that keeps chosen children, escaping, XPath, catalogs, schemas and
 * exclusive canonical form. Most tests feed a small document in and compare names, texts, bytes,
 * or the Polish reason and the position of a refusal. Tests of external loading share the
 * process-wide list of denied loads, so they empty it with XmlTakeDeniedLoads before they count.
 * Tests that need files write them below a temporary folder, and the schema fixture keeps library
 * and main schema in separate folders because the folder decides what an import may read.
 */
#include "platform/xml/Xml.h"
#include "platform/xml/XmlPullReader.h"
#include "platform/rtl/LibraryText.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>
#include <tuple>
#include <cstring>

#include <libxml/parser.h>

namespace {

// The ASSERT leaves only this helper, so a caller goes on after a failed open with the failure
// recorded. The file is flushed and closed when f goes out of scope, before the caller uses it.
void WriteXmlTestFile(const QString& APath, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// A library schema with one restricted type, and a main schema that imports it by an http address.
const QByteArray XmlTestLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:test:lib"
            elementFormDefault="qualified">
  <xsd:simpleType name="TKwota">
    <xsd:restriction base="xsd:decimal"><xsd:fractionDigits value="2"/><xsd:minInclusive value="0"/></xsd:restriction>
  </xsd:simpleType>
</xsd:schema>
)";

// ALocation is put into the schemaLocation attribute as it stands, without escaping, so it must
// not contain a quote, "<" or a bare "&".
QByteArray XmlTestMain(const QByteArray& ALocation)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:lib="urn:test:lib" xmlns="urn:test:main"
            targetNamespace="urn:test:main" elementFormDefault="qualified">
  <xsd:import namespace="urn:test:lib" schemaLocation=")" + ALocation + R"("/>
  <xsd:element name="Dokument">
    <xsd:complexType><xsd:sequence>
      <xsd:element name="Kwota" type="lib:TKwota" maxOccurs="unbounded"/>
      <xsd:element name="Data" type="xsd:date" minOccurs="0"/>
    </xsd:sequence></xsd:complexType>
  </xsd:element>
</xsd:schema>
)";
}

// Both the import location and the key of the catalog entries. The top-level domain .invalid is
// reserved and never resolves, so a test cannot pass by fetching the file.
const char* XmlTestLibAddress = "http://crd.example.invalid/lib/TypyTestowe_v1.xsd";

// Lays out two folders: lib with the library schema and its catalog, set with the main schema. As
// the library is not below set, the import can succeed only through the catalog.
class XmlSchemaTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        WriteXmlTestFile(Temp.FilePath("lib/TypyTestowe_v1.xsd"), XmlTestLibrary);
        WriteXmlTestFile(Temp.FilePath("set/main.xsd"), XmlTestMain(XmlTestLibAddress));
        // Two entries for one address, a uri and a system one. "%54" is the escaped letter T, so
        // both point to TypyTestowe_v1.xsd, relative to the catalog's own folder.
        WriteXmlTestFile(Temp.FilePath("lib/catalog.xml"),
                         QByteArray(R"(<?xml version="1.0"?>
<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <uri name=")") + XmlTestLibAddress + R"(" uri="Typy%54estowe_v1.xsd"/>
  <system systemId=")" + XmlTestLibAddress + R"(" uri="TypyTestowe_v1.xsd"/>
</catalog>
)");
    }
};

} // namespace

TEST_F(TTempDirTest, XmlDomWritesAndReadsBackTextAttributesAndNamespace)
{
    TXmlDocument doc = TXmlDocument::Create("Faktura", "urn:test:main");
    TXmlNode root = doc.Root();
    // The ampersand and the quotes must be escaped on writing and restored on reading, or the
    // comparison after the round trip fails.
    root.SetAttribute("wersja", "1 & \"2\"");
    TXmlNode p = root.AddElement("Nabywca", QString::fromUtf8("Zakład Łódź <&> sp. z o.o."));
    root.AddElement("Puste");
    const QString path = Temp.FilePath("f.xml");
    doc.SaveToFile(path);

    TXmlDocument back = TXmlDocument::LoadFile(path);
    EXPECT_EQ(back.Root().Name(), "Faktura");
    EXPECT_EQ(back.Root().NamespaceUri(), "urn:test:main");
    EXPECT_EQ(back.Root().Attribute("wersja"), "1 & \"2\"");
    EXPECT_FALSE(back.Root().HasAttribute("brak"));
    EXPECT_EQ(back.Root().FirstChild("Nabywca").Text(), QString::fromUtf8("Zakład Łódź <&> sp. z o.o."));
    // AddElement was given no namespace, yet the child reads back in that of the root.
    EXPECT_EQ(back.Root().FirstChild("Nabywca").NamespaceUri(), "urn:test:main");
    // A child that does not exist comes back as a null node, not as an exception.
    EXPECT_TRUE(back.Root().FirstChild("Brak").IsNull());
    ASSERT_EQ(back.Root().Children().size(), 2u);
    // Elements in a namespace appear in a path as "*" with a position among all their element
    // siblings, here the second child of the root. Elements without a namespace appear by name.
    EXPECT_EQ(back.Root().Children()[1].Path(), "/*/*[2]");
    EXPECT_TRUE(back.ToBytes().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    (void)p;
}

TEST(XmlParse, ATreeForReadingReadsAsAnyAndRefusesChanges)
{
    // Texts of one to many bytes, an entity, an attribute and Polish letters, read the same from both trees.
    const QByteArray xml = QStringLiteral("<r xmlns=\"urn:t\" a=\"1\"><k>7</k><k>1234567</k><k>12345678</k><k>&amp;x</k><k></k>"
                                          "<k>Zażółć gęślą jaźń Zakład Łódź</k></r>")
                               .toUtf8();
    // The same bytes go into both kinds of tree; the editable one is the reference for texts,
    // attributes and written output.
    TXmlDocument editable = TXmlDocument::Parse(xml);
    const TXmlDocument reading = TXmlDocument::ParseForReading(xml);
    ASSERT_EQ(reading.Root().Children().size(), editable.Root().Children().size());
    for (size_t i = 0; i < editable.Root().Children().size(); ++i)
        EXPECT_EQ(reading.Root().Children()[i].Text(), editable.Root().Children()[i].Text()) << i;
    EXPECT_EQ(reading.Root().Children()[3].Text(), QStringLiteral("&x"));
    EXPECT_EQ(reading.Root().Attribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(reading.ToBytes(), editable.ToBytes());

    const QString refused = QStringLiteral("Dokument XML wczytano tylko do odczytu - nie można go zmieniać.");
    // The node is not const even though its document is, so the refusal cannot come from the
    // compiler; each changing method has to check at run time.
    TXmlNode first = reading.Root().Children().front();
    for (const auto& change : std::vector<std::function<void()>>{[&] { first.SetText(QStringLiteral("8")); },
                                                                  [&] { first.SetAttribute(QStringLiteral("b"), QStringLiteral("2")); },
                                                                  [&] { first.AddElement(QStringLiteral("n"), QStringLiteral("x")); }}) {
        try {
            change();
            ADD_FAILURE() << "a tree for reading was changed";
        } catch (const EXmlError& e) {
            EXPECT_EQ(e.Message(), refused);
        }
    }
    // The refused SetText must not have altered the node before it raised.
    EXPECT_EQ(reading.Root().Children().front().Text(), QStringLiteral("7"));
    editable.Root().Children().front().SetText(QStringLiteral("8"));
    EXPECT_EQ(editable.Root().Children().front().Text(), QStringLiteral("8"));
}

TEST(XmlParse, ElementWalkAndSingleTextAgreeWithChildrenAndText)
{
    // The text, the comment and the instruction between the elements are there to be stepped over
    // by the element walk. In b the "&lt;" stands inside CDATA and stays four literal characters,
    // while "&amp;ł" in e is resolved into one piece of text.
    const QByteArray xml = QStringLiteral("<r>t<!--c--><a>1</a> <b><![CDATA[x&lt;]]></b><?pi x?><c></c><d>p<!--c-->q</d>"
                                          "<e>&amp;ł</e><f><g/></f></r>")
                               .toUtf8();
    // A piece of text of its own or nothing: null for an empty element, mixed pieces and element content.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"a", "1"}, {"b", "x&lt;"}, {"c", nullptr}, {"d", nullptr}, {"e", "&ł"}, {"f", nullptr}};
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading);
        const TXmlDocument doc = reading ? TXmlDocument::ParseForReading(xml) : TXmlDocument::Parse(xml);
        // The root mixes text with elements, so it has no single text.
        EXPECT_EQ(doc.Root().SingleTextUtf8(), nullptr);
        size_t i = 0;
        // i moves together with the node, so each element is compared with Children() and with the
        // expected list at the same position.
        for (TXmlNode n = doc.Root().FirstElementChild(); !n.IsNull(); n = n.NextElementSibling(), ++i) {
            // Stops the test before expected[i] is read out of range, should the walk yield too
            // many elements.
            ASSERT_LT(i, expected.size());
            EXPECT_EQ(n.Handle(), doc.Root().Children()[i].Handle());
            EXPECT_STREQ(n.NameUtf8(), expected[i].first);
            const char* text = n.SingleTextUtf8();
            if (!expected[i].second) {
                EXPECT_EQ(text, nullptr) << expected[i].first;
                continue;
            }
            ASSERT_NE(text, nullptr) << expected[i].first;
            EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8(expected[i].second));
            EXPECT_EQ(QString::fromUtf8(text), n.Text());
        }
        // Catches a walk that ends too early, which the checks inside the loop would not notice.
        EXPECT_EQ(i, expected.size());
        // The first child a holds text only, so it has no element child.
        EXPECT_TRUE(doc.Root().FirstElementChild().FirstElementChild().IsNull());
        // A null node answers with null again, so chained calls need no check in between.
        EXPECT_TRUE(TXmlNode().FirstElementChild().IsNull());
        EXPECT_TRUE(TXmlNode().NextElementSibling().IsNull());
        EXPECT_EQ(TXmlNode().SingleTextUtf8(), nullptr);
    }
}

TEST(XmlParse, ATreeForReadingDropsTheLayoutOnlyWhenAsked)
{
    // Layout here is white space alone next to elements. A text with other characters keeps its
    // spaces, as "x " and " y" do. A space written as &#32; is dropped between elements like a
    // typed one, but kept as the sole content of a. The "\r\n" turns into "\n" because XML
    // normalises line ends.
    const struct {
        const char* Xml;
        const char* Dropped; // the same document as it reads without its layout
    } cases[] = {
        {"<r>\r\n  <a>1</a>\n  <b>\n    <c/>\n  </b>\n</r>", "<r><a>1</a><b><c/></b></r>"},
        // White space alone is a value: an element without children keeps it.
        {"<r><a> </a><a>\t\r\n</a><a>&#32;</a></r>", "<r><a> </a><a>\t\n</a><a> </a></r>"},
        // Before a comment, an instruction or a CDATA section it stays; so does what follows a text.
        {"<r>\n  <!--c-->\n  <?p x?>\n  <a/>\n</r>", "<r>\n  <!--c-->\n  <?p x?><a/></r>"},
        {"<r><a>  <![CDATA[ x ]]>  </a><b><![CDATA[y]]>  <c/></b></r>", "<r><a>  <![CDATA[ x ]]>  </a><b><![CDATA[y]]>  <c/></b></r>"},
        {"<r>x <a/> y<b/>  </r>", "<r>x <a/> y<b/></r>"},
        {"<r>&#32;<a/>&#32;<b>z</b>\n</r>", "<r><a/><b>z</b></r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        const QByteArray xml(c.Xml);
        // Both sides are written out again, so the comparison covers the whole tree and not just
        // its texts.
        EXPECT_EQ(TXmlDocument::ParseForReading(xml, 0, TXmlDocument::TLayout::Dropped).ToBytes(false),
                  TXmlDocument::Parse(c.Dropped).ToBytes(false));
        // Without the layout argument the tree for reading keeps all white space, just like the
        // editable one.
        EXPECT_EQ(TXmlDocument::ParseForReading(xml).ToBytes(false), TXmlDocument::Parse(xml).ToBytes(false));
    }
}

TEST(XmlParse, ByteOrderMarkIsAcceptedAndMalformedTextIsRefusedInPolishWithPosition)
{
    QStringList logged;
    // The hook refers to the local list, so it must be removed before the test returns. It keeps
    // the library's own wording, while the exceptions carry the Polish one.
    SetLibraryTextLogHook([&logged](const QString&, const QString& AOriginal) { logged << AOriginal; });
    TXmlDocument doc = TXmlDocument::Parse("\xEF\xBB\xBF<?xml version=\"1.0\"?><a>x</a>");
    EXPECT_EQ(doc.Root().Text(), "x");

    struct Case { const char* Xml; const char* Reason; };
    const Case cases[] = {
        {"<a><b></a>", "(wiersz 1, kolumna"},
        {"", "Dokument jest pusty"},
        {"<a>&nieznana;</a>", "Odwołanie do nieznanej encji &nieznana;."},
        {"<a/><b/>", "dalszą treść"},
        {"<a><b></c></a>", "Znacznik zamykający </c> nie pasuje do otwartego elementu <b>."},
        {"<a>x < y</a>", "Brak nazwy elementu lub atrybutu"},
        {"<a>R&D</a>", "Znak & nie rozpoczyna prawidłowego odwołania"},
        {"<a x=\"1\" x=\"2\"/>", "Atrybut x występuje w elemencie więcej niż raz."},
    };
    for (const Case& c : cases) {
        // Each case must raise; the ADD_FAILURE after the call reports a document that was
        // accepted.
        try {
            TXmlDocument::Parse(c.Xml);
            ADD_FAILURE() << c.Xml;
        } catch (const EXmlParseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Reason))) << c.Xml << " → " << e.what();
        }
    }
    try {
        TXmlDocument::Parse("<a>\n  <b></c>\n</a>");
        ADD_FAILURE();
    } catch (const EXmlParseError& e) {
        // The wrong end tag stands on the second line of the text.
        EXPECT_EQ(e.Line(), 2);
        EXPECT_GT(e.Column(), 0);
        // Reason() is the bare cause. The position is found in Message(), which the first case
        // above checks.
        EXPECT_FALSE(e.Reason().contains(QStringLiteral("wiersz"))) << e.what();
    }
    // The library's own words are kept for the log, one line per refused document.
    SetLibraryTextLogHook(nullptr);
    EXPECT_TRUE(logged.contains(QStringLiteral("Opening and ending tag mismatch: b line 2 and c"))) << logged.join(u'|').toStdString();
    // Eight documents in the table and the one with the position give nine entries; the valid
    // document with the byte-order mark gives none.
    EXPECT_EQ(logged.size(), 9);
}

namespace {

QByteArray XmlTestElementWithAttributes(int ACount)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!-- a=\"1\" --><r>\n<e";
    // Twelve bytes are enough per attribute up to six digits: a space, "a", "199999", "=" and a
    // quoted character make 1 + 1 + 6 + 1 + 3.
    xml.reserve(ACount * 12 + 64);
    // Even attributes have the value "=" and odd ones ">", so a1 is ">". A count that ignored
    // quoting would take these for further attributes or for the end of the tag.
    for (int i = 0; i < ACount; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray(i % 2 ? ">" : "=") + "\"";
    return xml + "/></r>";
}

} // namespace

TEST(XmlParse, AttributeFloodsAndOversizedDocumentsAreRefusedBeforeParsing)
{
    // At the limit, with '=' and '>' inside values and attributes in comments and CDATA that do not count.
    QByteArray atLimit = XmlTestElementWithAttributes(TXmlDocument::MaxAttributesPerElement);
    // The attribute-like texts in the CDATA section and the instruction come on top of a full
    // element; if they counted, the document would be refused.
    atLimit.replace("</r>", "<![CDATA[<x a=1 b=2>]]><?pi c=\"3\"?></r>");
    EXPECT_EQ(TXmlDocument::Parse(atLimit).Root().Children().front().Attribute(QStringLiteral("a1")), QStringLiteral(">"));

    // The place of the flood counts the line ends inside values and end tags before it.
    QByteArray later = XmlTestElementWithAttributes(TXmlDocument::MaxAttributesPerElement + 1);
    later.replace("<r>\n<e", "<r><d v='x\n=\"\n'>\n</d\n>  <e");
    for (const auto& [xml, line, column] : {std::tuple{XmlTestElementWithAttributes(TXmlDocument::MaxAttributesPerElement + 1), 3, 1},
                                            std::tuple{XmlTestElementWithAttributes(200000), 3, 1}, std::tuple{later, 6, 4}}) {
        try {
            TXmlDocument::Parse(xml);
            ADD_FAILURE() << xml.size() << " bytes with a flood were parsed";
        } catch (const EXmlParseError& e) {
            // The text spells out 100, so a change of MaxAttributesPerElement has to be followed
            // here.
            EXPECT_EQ(e.Reason(), QStringLiteral("Element ma więcej niż 100 atrybutów - dokument nie zostanie wczytany."));
            EXPECT_EQ(e.Line(), line);
            // The position is that of the "<" of the flooded element, not of the attribute that
            // went over the limit.
            EXPECT_EQ(e.Column(), column);
        }
    }

    const QByteArray small = "<a>12345</a>";
    // The cap is inclusive: the text has 12 bytes and passes with a cap of 12, while a cap of 11
    // refuses it below.
    EXPECT_NO_THROW(TXmlDocument::Parse(small, small.size()));
    try {
        TXmlDocument::Parse(small, small.size() - 1);
        ADD_FAILURE() << "a document over its cap was parsed";
    } catch (const EXmlParseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dokument XML jest za duży: ma więcej niż 11 bajtów."));
    }
}

namespace {

// Hands the bytes over in pieces of APiece, so that every kind of markup is cut somewhere.
TXmlDocument::TReadProc XmlTestPieces(const QByteArray& AData, qint64 APiece)
{
    // The position is part of the closure, which is why it is mutable; each call of XmlTestPieces
    // starts a fresh source at byte 0. The bytes are captured by value, so the source does not
    // depend on the caller's array.
    return [AData, APiece, at = qint64(0)](char* ABuffer, qint64 ASize) mutable -> qint64 {
        // The smallest of the piece size, the room in the buffer and the bytes left. Once all is
        // handed over this is 0, which tells the parser that the input has ended.
        const qint64 n = std::min({APiece, ASize, qint64(AData.size()) - at});
        std::memcpy(ABuffer, AData.constData() + at, static_cast<size_t>(n));
        at += n;
        return n;
    };
}

// Gives the reason of the refusal, or an empty string if the document was accepted. Line and
// column are written only on a refusal, and other exceptions pass through to the test.
QString XmlTestStreamError(const QByteArray& AData, qint64 APiece, int* ALine = nullptr, int* AColumn = nullptr)
{
    try {
        TXmlDocument::ParseStreamKeeping(XmlTestPieces(AData, APiece), [](const QString&) { return true; });
    } catch (const EXmlParseError& e) {
        if (ALine)
            *ALine = e.Line();
        if (AColumn)
            *AColumn = e.Column();
        return e.Reason();
    }
    return QString();
}

} // namespace

TEST(XmlParse, StreamKeepsTheRootAndTheChosenChildrenOnly)
{
    // Children with a prefix, with the default namespace and with a namespace declared on
    // themselves are mixed, and Journal occurs twice, once empty. The loose text between children
    // and the markup-like text in CDATA are further traps.
    const QByteArray xml = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<j:R xmlns:j=\"urn:r\" xmlns=\"urn:d\" wersja=\"2\">"
                           "<j:Head><Code kod=\"X\">KR</Code></j:Head><Journal><Entry n=\"1\"/><Entry n=\"2\"><!-- a=1 --></Entry>"
                           "</Journal><Sum>Łódź <![CDATA[<a b=1>]]></Sum> loose <Journal/><k:Note xmlns:k=\"urn:k\">a &amp; b</k:Note>"
                           "<Sum>2</Sum></j:R>";
    // Pieces of one byte cut each tag, entity and multi-byte letter; 4096 bytes take the whole
    // document at once.
    for (qint64 piece : {1, 7, 4096}) {
        // The callback gets the local name of each child of the root; false leaves out both
        // Journal elements with all they contain.
        const TXmlDocument doc = TXmlDocument::ParseStreamKeeping(
            XmlTestPieces(xml, piece), [](const QString& AName) { return AName != QLatin1String("Journal"); });
        const TXmlNode root = doc.Root();
        EXPECT_EQ(root.Name(), QStringLiteral("R"));
        EXPECT_EQ(root.NamespaceUri(), QStringLiteral("urn:r"));
        EXPECT_EQ(root.Attribute(QStringLiteral("wersja")), QStringLiteral("2"));
        QStringList kept;
        for (const TXmlNode& n : root.Children())
            kept << n.Name() + u'=' + n.NamespaceUri() + u'=' + n.Text();
        // Both Sum elements are kept and the document order holds, though a dropped child lies
        // between them.
        EXPECT_EQ(kept, (QStringList{"Head=urn:r=KR", QStringLiteral("Sum=urn:d=Łódź <a b=1>"), "Note=urn:k=a & b", "Sum=urn:d=2"}))
            << piece;
        // Text between the root's children is not kept either.
        EXPECT_EQ(root.Text(), QStringLiteral("KRŁódź <a b=1>a & b2")) << piece;
        // A kept child comes with its whole subtree, attributes of inner elements included.
        EXPECT_EQ(root.FirstChild(QStringLiteral("Head")).FirstChild(QStringLiteral("Code")).Attribute(QStringLiteral("kod")),
                  QStringLiteral("X"));
    }

    // What is not kept must still be well-formed; a DOCTYPE and an attribute flood are refused as Parse refuses
    // them, wherever the pieces are cut.
    QByteArray flood = XmlTestElementWithAttributes(TXmlDocument::MaxAttributesPerElement + 1);
    // With 1 and 5 bytes the limit has to be noticed across many pieces; 65536 bytes hold the
    // whole flood. The position must be the same each time, so it cannot be counted from the start
    // of a piece.
    for (qint64 piece : {1, 5, 1 << 16}) {
        int line = 0, column = 0;
        EXPECT_EQ(XmlTestStreamError(flood, piece, &line, &column),
                  QStringLiteral("Element ma więcej niż 100 atrybutów - dokument nie zostanie wczytany."))
            << piece;
        EXPECT_EQ(line, 3);
        EXPECT_EQ(column, 1);
        EXPECT_EQ(XmlTestStreamError("<r><Journal><e></Journal></r>", piece).isEmpty(), false) << piece;
        EXPECT_EQ(XmlTestStreamError("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>", piece),
                  QStringLiteral("Deklaracja DOCTYPE jest niedozwolona."));
    }
    QByteArray atLimit = XmlTestElementWithAttributes(TXmlDocument::MaxAttributesPerElement);
    atLimit.replace("</r>", "<![CDATA[<x a=1 b=2>]]><?pi c=\"3\"?></r>");
    // An empty reason means that the document exactly at the limit was accepted, even cut into
    // pieces of three bytes.
    EXPECT_EQ(XmlTestStreamError(atLimit, 3), QString());

    // A failure of the source comes out as it was raised.
    const TXmlDocument::TReadProc failing = [](char*, qint64) -> qint64 { throw EXmlError(QStringLiteral("dysk")); };
    // Parse errors have a handler of their own ahead of the general one, so a source error that
    // was turned into a parse error fails the test instead of passing as an EXmlError.
    try {
        TXmlDocument::ParseStreamKeeping(failing, [](const QString&) { return true; });
        ADD_FAILURE();
    } catch (const EXmlParseError&) {
        ADD_FAILURE() << "the source's error was replaced";
    } catch (const EXmlError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("dysk"));
    }
}

namespace {

// Kilobytes of the process's resident memory: now, and at its peak since XmlTestResetPeakMemory.
qint64 XmlTestMemoryKb(const char* AField)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   12345 kB" yields 12345: the field name is cut off, the rest trimmed
    // and split at the space. AField therefore has to include the colon. The result is -1 if the
    // field or the file is not there.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(static_cast<qsizetype>(std::strlen(AField))).trimmed().split(' ').front().toLongLong();
    return -1;
}

// On Linux, writing 5 to clear_refs sets the recorded peak back to the present usage. False means
// the peak could not be reset, and the caller then skips the memory check.
bool XmlTestResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // The write only fills the file's buffer; it is flush that shows whether the kernel accepted
    // the value.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

} // namespace

// An invoice of 10 MiB that is malformed all through (a stray "<" every few bytes) gives the library an error
// for each: only the first are kept and the parser stops there, so the refusal costs little memory.
TEST(XmlParse, AMalformedDocumentFloodOfErrorsIsRefusedWithLittleMemory)
{
    QByteArray invoice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">\n"
                         "<Naglowek><KodFormularza kodSystemowy=\"FA (3)\" wersjaSchemy=\"1-0E\">FA</KodFormularza></Naglowek>\n<Fa>\n";
    const QByteArray line = "<P_7>Towar << > & <<</P_7>\n";
    // The 64 spare bytes cover the last line, which can run 26 bytes past 10 MiB, and the 17 bytes
    // of closing tags.
    invoice.reserve(10 * 1024 * 1024 + 64);
    while (invoice.size() < 10 * 1024 * 1024)
        invoice += line;
    invoice += "</Fa>\n</Faktura>\n";

    // The sources are created inside the lambdas, so each streaming parser reads the invoice from
    // its first byte.
    const std::function<void()> parsers[] = {
        [&] { TXmlDocument::Parse(invoice); },
        [&] { TXmlDocument::ParseForReading(invoice); },
        [&] { TXmlDocument::ParseStreamKeeping(XmlTestPieces(invoice, 65536), [](const QString&) { return true; }); },
        [&] {
            TXmlPullReader reader(XmlTestPieces(invoice, 65536));
            while (reader.Read()) {
            }
        },
    };
    for (const auto& parse : parsers) {
        // The peak is reset for each parser, so that the memory one of them used does not count
        // against the next.
        const bool measured = XmlTestResetPeakMemory();
        const qint64 before = XmlTestMemoryKb("VmRSS:");
        try {
            parse();
            ADD_FAILURE() << "a malformed invoice was read";
        } catch (const EXmlParseError& e) {
            EXPECT_EQ(e.Line(), 5) << e.what();
            EXPECT_EQ(e.Reason(), QStringLiteral("Brak nazwy elementu lub atrybutu (znak < w tekście zapisuje się jako &lt;).")) << e.what();
        }
        // Compares the peak reached during the parse with the resident memory before it; up to 200
        // MiB more is accepted. A value of -1 for the starting point also skips the check.
        if (measured && before > 0) {
            EXPECT_LT(XmlTestMemoryKb("VmHWM:") - before, 200 * 1024) << "peak memory of refusing the invoice, kB";
        }
    }
}

// Every writer's escaping: the characters XML forbids go whatever the flags, the rest as each asks.
TEST(XmlEscape, ForbiddenCharactersGoAndTheFlagsChooseTheRest)
{
    // Two control characters, a high surrogate followed by a plain letter, a low surrogate without
    // a high one, and two noncharacters. Just a, b and the complete pair at the end may remain.
    const QString forbidden = QStringLiteral("a") + QChar(0x0001) + QChar(0x001F) + QChar(0xD800) + u'b' + QChar(0xDC00) + QChar(0xFFFE)
        + QChar(0xFFFF) + QString::fromUcs4(U"\U0001F600");
    // With no flags, "<", "&" and ">" are escaped and quotes are not. With breaks as spaces each
    // character is replaced by itself, so "\r\n" becomes two spaces. The canonical attribute form
    // leaves ">" and the apostrophe alone but writes tab, line feed and carriage return as
    // references.
    const struct {
        QString Text;
        unsigned Flags;
        QString Expected;
        const char* Case;
    } cases[] = {
        {forbidden, xefQuote | xefApostrophe, QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"), "forbidden dropped, a pair kept"},
        {QStringLiteral("<&>\"'"), xefQuote | xefApostrophe, QStringLiteral("&lt;&amp;&gt;&quot;&apos;"), "all five"},
        {QStringLiteral("<&>\"'"), 0, QStringLiteral("&lt;&amp;&gt;\"'"), "quotes kept"},
        {QStringLiteral("a\tb\r\nc"), 0, QStringLiteral("a\tb\r\nc"), "breaks kept"},
        {QStringLiteral("a\tb\r\nc"), xefBreaksAsSpaces, QStringLiteral("a b  c"), "breaks as spaces"},
        {QStringLiteral("a\r\nb"), xefCarriageReturn, QStringLiteral("a&#xD;\nb"), "carriage return as reference"},
        {QStringLiteral("<\"\t\n\r>'"), xefCanonicalAttribute, QStringLiteral("&lt;&quot;&#x9;&#xA;&#xD;>'"), "canonical attribute"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlEscaped(c.Text, c.Flags), c.Expected) << c.Case;

    // The DOM drops them too, so what it writes reads back.
    TXmlDocument doc = TXmlDocument::Create(QStringLiteral("a"));
    // AddElement returns the new node, so the same forbidden characters go into its text and into
    // an attribute.
    doc.Root().AddElement(QStringLiteral("b"), forbidden).SetAttribute(QStringLiteral("c"), forbidden);
    const TXmlDocument back = TXmlDocument::Parse(doc.ToBytes());
    EXPECT_EQ(back.Root().Children().front().Text(), QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"));
    EXPECT_EQ(back.Root().Children().front().Attribute(QStringLiteral("c")), QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"));
}

TEST(XmlXPath, PrefixBoundToTheNamespaceFindsElementsWhateverPrefixTheDocumentUses)
{
    // The two documents differ only in how the namespace is written, once as the default and once
    // with the prefix x, so the same expressions must find the same nodes.
    const QByteArray plain = "<Faktura xmlns=\"urn:fa\"><Fa><P_2>A</P_2><W><P>1</P></W><W><P>2</P></W></Fa></Faktura>";
    const QByteArray prefixed = "<x:Faktura xmlns:x=\"urn:fa\"><x:Fa><x:P_2>A</x:P_2><x:W><x:P>1</x:P></x:W>"
                                "<x:W><x:P>2</x:P></x:W></x:Fa></x:Faktura>";
    for (const QByteArray& xml : {plain, prefixed}) {
        const TXmlDocument doc = TXmlDocument::Parse(xml);
        TXmlXPath xpath(doc);
        // In XPath 1.0 a name without a prefix means an element in no namespace, so even a default
        // namespace has to be bound to a prefix for the query.
        xpath.RegisterNamespace("f", "urn:fa");
        const TXmlNode fa = xpath.SelectFirst(doc.Root(), "f:Fa");
        ASSERT_FALSE(fa.IsNull()) << xml.constData();
        EXPECT_EQ(xpath.SelectFirst(fa, "f:P_2").Text(), "A");
        std::vector<TXmlNode> lines = xpath.Select(fa, "f:W");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(xpath.SelectFirst(lines[1], "f:P").Text(), "2"); // relative to each context node
        // No match gives a null node, not an error.
        EXPECT_TRUE(xpath.SelectFirst(fa, "f:Brak").IsNull());
    }
    // Another namespace, or none, yields nothing.
    const TXmlDocument other = TXmlDocument::Parse("<Faktura><Fa><P_2>A</P_2></Fa></Faktura>");
    TXmlXPath xpath(other);
    xpath.RegisterNamespace("f", "urn:fa");
    EXPECT_TRUE(xpath.Select(other.Root(), "f:Fa").empty());
    // The expression is malformed because its bracket is never closed.
    EXPECT_THROW(xpath.Select(other.Root(), "f:Fa["), EXmlError);
    // This one is valid XPath, but its result is a number; Select accepts node sets only and
    // raises.
    EXPECT_THROW(xpath.Select(other.Root(), "count(Fa)"), EXmlError);
}

TEST_F(TTempDirTest, XmlDoctypeIsRefusedAndItsEntitiesAreNeverRequested)
{
    const QString secret = Temp.FilePath("sekret.txt");
    WriteXmlTestFile(secret, "SEKRET");
    // The entity points to a file that really exists, so a parser that followed it would have
    // something to read.
    const QByteArray xxe = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret.toUtf8()
                           + "\">]>\n<a>&x;</a>";
    // Entities that refer to each other need no external file; they are refused for the DOCTYPE
    // alone.
    const QByteArray laughs = "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;\">]><a>&l2;</a>";
    const QByteArray external = "<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a/>";
    for (const QByteArray& xml : {xxe, laughs, external}) {
        // The counter covers the whole process, so it is compared with its value before this parse
        // and not with zero.
        const quint64 before = XmlExternalLoadRequests();
        try {
            TXmlDocument::Parse(xml);
            ADD_FAILURE() << xml.constData();
        } catch (const EXmlParseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("Deklaracja DOCTYPE jest niedozwolona."));
        }
        // An unchanged count shows that the refusal came before any attempt to load, not after a
        // denied one.
        EXPECT_EQ(XmlExternalLoadRequests(), before) << xml.constData();
    }
}

TEST(XmlParse, EntityLoaderDeniesEverythingOutsideASchemaCompilation)
{
    // Empties the list that other tests may have left behind, so that the final check sees just
    // the load made here.
    XmlTakeDeniedLoads();
    TXmlDocument doc; // installs the loader
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    // Calls the library directly, as foreign code would. No schema is being compiled, so the
    // loader must return null and note the address.
    EXPECT_EQ(xmlLoadExternalEntity("/etc/hostname", nullptr, ctxt), nullptr);
    xmlFreeParserCtxt(ctxt);
    EXPECT_EQ(XmlTakeDeniedLoads(), QStringList{"/etc/hostname"});
}

// The loader is process-wide: a library that puts its own in place (xmlsec1 does when it starts) must not
// open the next parse to external entities.
TEST(XmlParse, ALoaderPutInPlaceByAnotherLibraryIsReplacedBeforeTheNextParse)
{
    // Installs the loader once, so that the test shows a single installation is not enough.
    TXmlDocument first;
    // This libxml2 loader blocks the network but opens local files, so /etc/hostname would be
    // handed out if it stayed in place.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    XmlTakeDeniedLoads();
    // Creating another document has to put the denying loader back; nothing else between the
    // replacement and the load would do it.
    TXmlDocument doc;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    EXPECT_EQ(xmlLoadExternalEntity("/etc/hostname", nullptr, ctxt), nullptr);
    xmlFreeParserCtxt(ctxt);
    EXPECT_EQ(XmlTakeDeniedLoads(), QStringList{"/etc/hostname"});
}

TEST_F(XmlSchemaTest, HttpImportResolvesThroughTheCatalogAndValidates)
{
    const TXmlCatalog catalog = TXmlCatalog::Load(Temp.FilePath("lib/catalog.xml"));
    EXPECT_EQ(catalog.Count(), 1); // both entries map the same address
    // The result is the canonical path of the local file: the relative uri is resolved against the
    // catalog's folder and the escape decoded.
    EXPECT_EQ(catalog.Resolve(XmlTestLibAddress), QFileInfo(Temp.FilePath("lib/TypyTestowe_v1.xsd")).canonicalFilePath());
    // The catalog is handed over by address and lets this compilation reach a file in lib, outside
    // the folder of main.xsd.
    const TXmlSchema schema = TXmlSchema::Compile(Temp.FilePath("set/main.xsd"), &catalog);

    const TXmlDocument ok = TXmlDocument::Parse(
        "<Dokument xmlns=\"urn:test:main\"><Kwota>1.50</Kwota><Kwota>0</Kwota><Data>2026-02-01</Data></Dokument>");
    // 1.50 uses both fraction digits allowed and 0 sits on the inclusive minimum, so the two
    // limits are tested from the valid side.
    EXPECT_TRUE(schema.Validate(ok).empty());

    // Three invalid elements: all three reported in order, with line, column and path.
    const TXmlDocument bad = TXmlDocument::Parse("<Dokument xmlns=\"urn:test:main\">\n<Kwota>1.555</Kwota>\n"
                                                 "<Kwota>-1</Kwota>\n<Data>2025-13-01</Data></Dokument>");
    // With true the validation goes on past the first error; with false, further down, it returns
    // that one alone.
    const std::vector<TXmlIssue> all = schema.Validate(bad, true);
    ASSERT_EQ(all.size(), 3u);
    const char* paths[] = {"/*/*[1]", "/*/*[2]", "/*/*[3]"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].Line, i + 2);
        EXPECT_EQ(all[i].Path, paths[i]);
        // Text() puts the node path in brackets at the end, while Message holds the reason without
        // it.
        EXPECT_TRUE(all[i].Text().endsWith(QStringLiteral(" (%1)").arg(paths[i]))) << all[i].Text().toStdString();
    }
    EXPECT_TRUE(all[2].Message.contains("2025-13-01"));
    const std::vector<TXmlIssue> first = schema.Validate(bad, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Message, all[0].Message);
}

TEST_F(XmlSchemaTest, ImportsOutsideTheFolderAndTheCatalogAreDenied)
{
    XmlTakeDeniedLoads();
    // No catalog: the http address is never fetched.
    EXPECT_THROW(TXmlSchema::Compile(Temp.FilePath("set/main.xsd")), EXmlSchemaLoadError);
    // The address is on the list of denied loads, which shows that the loader was asked for it and
    // refused.
    EXPECT_TRUE(XmlTakeDeniedLoads().contains(XmlTestLibAddress));

    // A relative path out of the folder, and a symlink in the folder that points out of it.
    WriteXmlTestFile(Temp.FilePath("set/up.xsd"), XmlTestMain("../lib/TypyTestowe_v1.xsd"));
    // The link lies in the allowed folder but its target does not, so comparing the path as
    // written would let it through.
    ASSERT_TRUE(QFile::link(Temp.FilePath("lib/TypyTestowe_v1.xsd"), Temp.FilePath("set/link.xsd")));
    WriteXmlTestFile(Temp.FilePath("set/linked.xsd"), XmlTestMain("link.xsd"));
    for (const char* name : {"set/up.xsd", "set/linked.xsd"}) {
        try {
            TXmlSchema::Compile(Temp.FilePath(name));
            ADD_FAILURE() << name;
        } catch (const EXmlSchemaLoadError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // Reading the list also empties it, so each schema is checked for exactly one denied load
        // of its own.
        EXPECT_EQ(XmlTakeDeniedLoads().size(), 1) << name;
    }

    // A sibling file in the folder is allowed.
    WriteXmlTestFile(Temp.FilePath("set/TypyTestowe_v1.xsd"), XmlTestLibrary);
    WriteXmlTestFile(Temp.FilePath("set/local.xsd"), XmlTestMain("TypyTestowe_v1.xsd"));
    // The content is the same library schema that was denied above; only its place next to the
    // main schema has changed.
    EXPECT_FALSE(TXmlSchema::Compile(Temp.FilePath("set/local.xsd")).IsNull());
    EXPECT_TRUE(XmlTakeDeniedLoads().isEmpty());
}

TEST_F(TTempDirTest, XmlBrokenSchemaGivesTheLibraryReason)
{
    WriteXmlTestFile(Temp.FilePath("zly.xsd"), R"(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:element name="a" type="nieznany"/></xsd:schema>)");
    // FAIL leaves the test at once if the broken schema compiles, as there would be no message to
    // check.
    try {
        TXmlSchema::Compile(Temp.FilePath("zly.xsd"));
        FAIL();
    } catch (const EXmlSchemaLoadError& e) {
        EXPECT_TRUE(e.Message().contains("nieznany")) << e.what();
    }
    // A schema file that does not exist raises the same exception type as a faulty one, so callers
    // need one handler for both.
    EXPECT_THROW(TXmlSchema::Compile(Temp.FilePath("brak.xsd")), EXmlSchemaLoadError);
}

TEST(XmlTest, ExclusiveCanonicalFormOfTheDocumentAndOfASubtree)
{
    const TXmlDocument doc = TXmlDocument::Parse(
        "<?xml version=\"1.0\"?>\r\n<r xmlns=\"urn:d\" xmlns:e=\"urn:e\" xmlns:x=\"urn:x\"  b='2' a=\"1\">"
        "<e:n x:nil=\"true\"/><t>&quot;&amp;</t><!-- c --></r>");
    // The declaration and the comment are gone, a stands before b, and the empty element has an
    // end tag. The prefixes e and x are declared on e:n, where they are used, and not on the root.
    // A quote in text is written plainly.
    EXPECT_EQ(XmlExclusiveC14n(doc), QByteArray("<r xmlns=\"urn:d\" a=\"1\" b=\"2\"><e:n xmlns:e=\"urn:e\" xmlns:x=\"urn:x\" x:nil=\"true\">"
                                                 "</e:n><t>\"&amp;</t></r>"));
    const TXmlNode t = doc.Root().Children()[1];
    // The subtree carries the default namespace it uses, though the declaration stands on its
    // parent; e and x are not used in it and stay out.
    EXPECT_EQ(XmlExclusiveC14n(doc, t), QByteArray("<t xmlns=\"urn:d\">\"&amp;</t>"));
}

// What the validator says reaches the user in Polish, naming the element without its namespace; the library's
// words stay for the log.
TEST_F(TTempDirTest, XmlSchemaReasonsAreInPolish)
{
    WriteXmlTestFile(Temp.FilePath("p.xsd"), R"(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"
  xmlns="urn:test:pl" targetNamespace="urn:test:pl" elementFormDefault="qualified">
  <xsd:element name="Plik"><xsd:complexType><xsd:sequence>
    <xsd:element name="Rodzaj"><xsd:simpleType><xsd:restriction base="xsd:string">
      <xsd:enumeration value="A"/><xsd:enumeration value="B"/></xsd:restriction></xsd:simpleType></xsd:element>
    <xsd:element name="Nazwa"><xsd:simpleType><xsd:restriction base="xsd:string">
      <xsd:maxLength value="5"/></xsd:restriction></xsd:simpleType></xsd:element>
    <xsd:element name="Nip"><xsd:simpleType><xsd:restriction base="xsd:string">
      <xsd:pattern value="[0-9]{10}"/></xsd:restriction></xsd:simpleType></xsd:element>
    <xsd:element name="Kwota"><xsd:simpleType><xsd:restriction base="xsd:decimal">
      <xsd:fractionDigits value="2"/></xsd:restriction></xsd:simpleType></xsd:element>
    <xsd:element name="Data" type="xsd:date"/>
    <xsd:element name="Uwagi" type="xsd:string" minOccurs="0"/>
  </xsd:sequence><xsd:attribute name="wersja" type="xsd:string" use="required"/></xsd:complexType></xsd:element>
</xsd:schema>)");
    const TXmlSchema schema = TXmlSchema::Compile(Temp.FilePath("p.xsd"));
    // Validates one Plik built from the given body and returns its first issue, or an issue with
    // an empty message if the document is valid. The default attributes contain the required
    // wersja.
    auto issueOf = [&](const QString& ABody, const QString& AAttributes = QStringLiteral(" wersja=\"1\"")) {
        const QString xml = QStringLiteral("<Plik xmlns=\"urn:test:pl\"%1>%2</Plik>").arg(AAttributes, ABody);
        const std::vector<TXmlIssue> issues = schema.Validate(TXmlDocument::Parse(xml.toUtf8()), false);
        return issues.empty() ? TXmlIssue() : issues.front();
    };
    const QString good = QStringLiteral("<Rodzaj>A</Rodzaj><Nazwa>abc</Nazwa><Nip>1234567890</Nip><Kwota>1.50</Kwota><Data>2026-01-31</Data>");
    // Shows that the starting document is valid, so each issue below comes from the one change
    // made to it.
    EXPECT_TRUE(issueOf(good).Message.isEmpty()) << issueOf(good).Message.toStdString();
    // A case replaces From by To in the valid body. An empty From leaves the body alone, and null
    // Attributes keep the default wersja.
    const struct {
        const char* Case;
        QString From, To, Attributes;
        const char* Polish;
    } cases[] = {
        {"enumeration", "<Rodzaj>A", "<Rodzaj>C", {}, "Element Rodzaj: wartość 'C' nie należy do wartości dozwolonych: 'A', 'B'."},
        {"max length", "<Nazwa>abc", "<Nazwa>abcdefgh", {}, "Element Nazwa: wartość ma długość 8, a dozwolona jest najwyżej 5."},
        {"pattern", "<Nip>1234567890", "<Nip>12-34", {}, "Element Nip: wartość '12-34' nie ma wymaganej postaci (wzorzec [0-9]{10})."},
        {"fraction digits", "<Kwota>1.50", "<Kwota>1.505", {}, "Element Kwota: wartość 1.505 ma więcej cyfr po przecinku, niż dozwolone (2)."},
        {"atomic type", "<Data>2026-01-31", "<Data>31.01.2026", {}, "Element Data: '31.01.2026' nie jest poprawną wartością typu xs:date."},
        {"missing child", "<Data>2026-01-31</Data>", "", {}, "Element Plik: brak wymaganego elementu Data."},
        {"not expected", "<Nazwa>abc</Nazwa>", "", {}, "Element Nip: element nie jest tu oczekiwany; oczekiwany: Nazwa."},
        {"required attribute", "", "", " ", "Element Plik: brak wymaganego atrybutu wersja."},
    };
    for (const auto& c : cases) {
        QString body = good;
        if (!c.From.isEmpty())
            body.replace(c.From, c.To);
        // The single space of the last case is not null, so it takes the place of the default
        // attributes and the root is left without wersja.
        const TXmlIssue issue = c.Attributes.isNull() ? issueOf(body) : issueOf(body, c.Attributes);
        EXPECT_EQ(issue.Message, QString::fromUtf8(c.Polish)) << c.Case << ": " << issue.Original.toStdString();
        EXPECT_FALSE(issue.Original.isEmpty()) << c.Case;
        // The original wording has to be the library's own and not a copy of the Polish message.
        EXPECT_NE(issue.Original, issue.Message) << c.Case;
    }
}

// A file with an error in most records: each error keeps its line, only the first hundred their node path
// (a walk to the root per error made such a check quadratic).
TEST_F(TTempDirTest, XmlSchemaErrorsKeepTheirLinesAndTheFirstHundredTheirPaths)
{
    // The schema has no target namespace, so the node paths below show element names where the
    // namespaced tests show "*".
    WriteXmlTestFile(Temp.FilePath("w.xsd"), R"(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:element name="Plik"><xsd:complexType><xsd:sequence>
    <xsd:element name="Nip" maxOccurs="unbounded"><xsd:simpleType><xsd:restriction base="xsd:string">
      <xsd:pattern value="[0-9]{10}"/></xsd:restriction></xsd:simpleType></xsd:element>
  </xsd:sequence></xsd:complexType></xsd:element>
</xsd:schema>)");
    const TXmlSchema schema = TXmlSchema::Compile(Temp.FilePath("w.xsd"));
    QByteArray xml("<Plik>\n");
    // Each third record, starting with record 0, is valid. Of 300 records 100 pass and 200 are
    // wrong, which is the number of issues expected.
    for (int i = 0; i < 300; ++i)
        xml += "<Nip>" + QByteArray(i % 3 == 0 ? "1234567890" : "x") + "</Nip>\n";
    xml += "</Plik>\n";
    const std::vector<TXmlIssue> issues = schema.Validate(TXmlDocument::Parse(xml), true);
    ASSERT_EQ(issues.size(), 200u);
    for (std::size_t i = 0; i < issues.size(); ++i) {
        // Records 1, 2, 4, 5, … (from 0) are wrong; record n lies on line n + 2.
        const int record = static_cast<int>(i / 2 * 3 + i % 2 + 1);
        EXPECT_EQ(issues[i].Line, record + 2) << i;
        // Issues 0 to 99 carry a path and issues 100 to 199 have an empty one, so code that shows
        // a path must allow for its absence.
        EXPECT_EQ(issues[i].Path.isEmpty(), i >= 100) << i;
    }
    // The second issue belongs to record 2, and positions in a path count from 1, which makes it
    // Nip[3].
    EXPECT_EQ(issues[1].Path, QStringLiteral("/Plik/Nip[3]"));
}

// Files of other programs: an attribute found by its local name, any prefix and letter case, entities resolved.
TEST(XmlTest, LocalAttributesIgnorePrefixAndCase)
{
    const TXmlDocument doc = TXmlDocument::Parse(
        "<sheets xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheet r:id=\"rId7\" NumFmtId=\"1&amp;2\"/></sheets>");
    const TXmlNode sheet = doc.Root().FirstChild("sheet");
    // The query names the attribute without its prefix r; the lower-case "numfmtid" next shows
    // that letter case does not matter either.
    EXPECT_EQ(sheet.LocalAttribute("id"), "rId7");
    EXPECT_EQ(sheet.LocalAttribute("numfmtid"), "1&2");
    // A missing attribute and a null node both give an empty string, so the result alone does not
    // tell absence from an empty value.
    EXPECT_EQ(sheet.LocalAttribute("brak"), "");
    EXPECT_EQ(TXmlNode().LocalAttribute("id"), "");
}
