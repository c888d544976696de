/*
 * Validates text against a schema while it is being read and checks that the outcome matches
 * validation of a parsed tree, message by message and line by line. The fixture compiles one
 * schema file for both validators, and Rows builds documents of any length whose line numbers can
 * be worked out. Further tests cover documents that the parser refuses, errors raised by the
 * source or by a visitor, and the visiting of elements at a chosen depth one subtree at a time.
 */
#include "platform/xml/XmlStreamElements.h"
#include "platform/xml/XmlStreamValidation.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

// Two limits are used to provoke errors: Nazwa takes at most 10 characters and Kwota must be a
// decimal number. Wiersz must occur at least once.
const QByteArray XmlStreamTestSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns="urn:test:stream" targetNamespace="urn:test:stream"
            elementFormDefault="qualified">
  <xsd:element name="Plik">
    <xsd:complexType><xsd:sequence>
      <xsd:element name="Wiersz" maxOccurs="unbounded">
        <xsd:complexType><xsd:sequence>
          <xsd:element name="Nazwa"><xsd:simpleType><xsd:restriction base="xsd:token">
            <xsd:maxLength value="10"/></xsd:restriction></xsd:simpleType></xsd:element>
          <xsd:element name="Kwota" type="xsd:decimal"/>
        </xsd:sequence></xsd:complexType>
      </xsd:element>
    </xsd:sequence></xsd:complexType>
  </xsd:element>
</xsd:schema>
)";

// Holds the same schema in two compiled forms: Schema validates text as it is read, Tree validates
// a parsed document and serves as the reference.
class XmlStreamValidationTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        QFile f(Temp.FilePath("s.xsd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(XmlStreamTestSchema);
        // The file is closed before it is compiled, so that the buffered bytes are on disk when
        // the schema is read from its path.
        f.close();
        Schema = TXmlStreamSchema::Compile(Temp.FilePath("s.xsd"));
        Tree = TXmlSchema::Compile(Temp.FilePath("s.xsd"));
    }

    static QString Rows(int ACount, const QString& AName = QStringLiteral("Łódź"))
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Plik xmlns=\"urn:test:stream\">");
        for (int i = 0; i < ACount; ++i)
            xml += QStringLiteral("<Wiersz><Nazwa>%1</Nazwa><Kwota>%2.50</Kwota></Wiersz>\r\n").arg(AName).arg(i);
        return xml + QStringLiteral("</Plik>");
    }

    TXmlStreamSchema Schema;
    TXmlSchema Tree;
};

} // namespace

TEST_F(XmlStreamValidationTest, AgreesWithTheTreeValidationAcrossPieces)
{
    // Many rows cross the reader's pieces; a national letter and a character outside the BMP are never cut.
    const QString emoji = QString::fromUtf8("A\xF0\x9F\x98\x80");
    // The long name has 14 characters against the allowed 10 and sits in the last of 4000 rows, so
    // the error appears only if validation goes on to the end. In Rows(3) the text "1.50" occurs
    // once, which makes one faulty row.
    const struct {
        const char* Name;
        QString Xml;
        bool Valid;
    } cases[] = {
        {"valid, many pieces", Rows(5000), true},
        {"surrogate pairs at every offset", Rows(3000, emoji), true},
        {"too long a name in the last row", Rows(4000).replace(QStringLiteral("<Nazwa>Łódź</Nazwa><Kwota>3999.50"),
                                                                QStringLiteral("<Nazwa>Łódź Łódź Łódź</Nazwa><Kwota>3999.50")),
         false},
        {"not a number", Rows(3).replace(QStringLiteral("1.50"), QStringLiteral("x")), false},
        {"byte-order mark", QChar(0xFEFF) + Rows(2), true},
    };
    for (const auto& c : cases) {
        const std::vector<TXmlIssue> stream = Schema.Validate(c.Xml, true);
        // The byte-order mark is cut off for the tree only; the streamed validation has to cope
        // with it by itself and still give the same issues.
        const std::vector<TXmlIssue> tree = Tree.Validate(TXmlDocument::Parse(c.Xml.mid(c.Xml.startsWith(QChar(0xFEFF)) ? 1 : 0).toUtf8()), true);
        EXPECT_EQ(stream.empty(), c.Valid) << c.Name;
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(stream.size(), tree.size()) << c.Name;
        for (size_t i = 0; i < stream.size(); ++i) {
            EXPECT_EQ(stream[i].Message, tree[i].Message) << c.Name;
            EXPECT_EQ(stream[i].Line, tree[i].Line) << c.Name;
            // The streamed validation reports no node path, so the line is what locates an error.
            EXPECT_TRUE(stream[i].Path.isEmpty()) << c.Name;
        }
    }
    const std::vector<TXmlIssue> named = Schema.Validate(Rows(4000).replace(QStringLiteral(">3999.50<"), QStringLiteral(">x<")), false);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(named.front().Message.contains("Kwota")) << named.front().Message.toStdString();
    EXPECT_EQ(named.front().Line, 4001);
}

TEST_F(XmlStreamValidationTest, RefusesWhatTheParserRefuses)
{
    QString flood = QStringLiteral("<Plik xmlns=\"urn:test:stream\"><Wiersz");
    // The condition is <=, so the element gets one attribute more than the limit.
    for (int i = 0; i <= TXmlDocument::MaxAttributesPerElement; ++i)
        flood += QStringLiteral(" a%1=\"1\"").arg(i);
    flood += QStringLiteral("/></Plik>");
    const struct {
        const char* Name;
        QString Xml;
        const char* Reason;
    } cases[] = {
        {"DOCTYPE with an entity", "<!DOCTYPE Plik [<!ENTITY x \"yyyy\">]><Plik xmlns=\"urn:test:stream\">&x;</Plik>", "DOCTYPE"},
        {"unclosed element", "<Plik xmlns=\"urn:test:stream\"><Wiersz></Plik>", "(wiersz 1, kolumna"},
        {"undeclared entity", "<Plik xmlns=\"urn:test:stream\">&nieznana;</Plik>", "nieznana"},
        {"attribute flood", flood, "atrybutów"},
    };
    // Taken before the refusals and compared after them: none of the four documents may lead to a
    // request for an external resource.
    const quint64 loads = XmlExternalLoadRequests();
    for (const auto& c : cases) {
        try {
            Schema.Validate(c.Xml);
            ADD_FAILURE() << c.Name;
        } catch (const EXmlParseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Reason))) << c.Name << ": " << e.what();
        }
    }
    EXPECT_EQ(XmlExternalLoadRequests(), loads);

    // What the reader raises reaches the caller unchanged.
    const TXmlDocument::TReadProc failing = [](char*, qint64) -> qint64 { throw EConvertError(QStringLiteral("dysk odłączony")); };
    // EConvertError is raised inside the source, so it must travel through the parser without
    // being turned into a parse error.
    EXPECT_THROW(Schema.Validate(failing), EConvertError);
    // A schema object that was never compiled refuses to validate instead of reporting the
    // document as valid.
    EXPECT_THROW(TXmlStreamSchema().Validate(Rows(1)), EXmlError);
}

TEST_F(XmlStreamValidationTest, ElementsAtADepthAreVisitedOneSubtreeAtATime)
{
    // The root A has depth 0, B and E depth 1, the three C elements depth 2. D is not visited by
    // itself; its text arrives as part of the first C.
    const QString xml = QStringLiteral("<A><B><C n=\"1\"><D>x</D></C><C n=\"2\"/></B><E><C n=\"3\">y</C></E></A>");
    QStringList seen;
    XmlVisitElementsAtDepth(XmlTextReadProc(xml), 2, [&](const QString& AParent, const TXmlNode& AElement) {
        seen << AParent + QLatin1Char('/') + AElement.Name() + AElement.Attribute("n") + AElement.Text();
    });
    EXPECT_EQ(seen, QStringList({"B/C1x", "B/C2", "E/C3y"}));

    // Twenty thousand rows pass through the visitor, each whole, crossing the reader's pieces.
    int rows = 0;
    XmlVisitElementsAtDepth(XmlTextReadProc(Rows(20000)), 1, [&](const QString& AParent, const TXmlNode& AElement) {
        EXPECT_EQ(AParent, "Plik");
        // The counter doubles as the expected row number, so a row lost, repeated or out of order
        // fails here.
        EXPECT_EQ(AElement.FirstChild("Kwota").Text(), QStringLiteral("%1.50").arg(rows));
        ++rows;
    });
    EXPECT_EQ(rows, 20000);

    const auto visitNothing = [](const QString&, const TXmlNode&) {};
    for (const char* bad : {"<A><B></A>", "<!DOCTYPE A><A/>", "<A>&x;</A>"})
        EXPECT_THROW(XmlVisitElementsAtDepth(XmlTextReadProc(QString::fromLatin1(bad)), 1, visitNothing), EXmlParseError) << bad;
    // An exception thrown by the visitor ends the walk and reaches the caller with its own type.
    EXPECT_THROW(XmlVisitElementsAtDepth(XmlTextReadProc(xml), 1, [](const QString&, const TXmlNode&) { throw EConvertError("x"); }),
                 EConvertError);
}
