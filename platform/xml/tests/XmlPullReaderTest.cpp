/*
 * Walks short documents with the streaming reader and compares the nodes it reports with the
 * expected order, names, depths and texts. PullTrace flattens a whole document into a list of
 * strings; the refusal cases reuse it because it reads to the end, where an element left open
 * first shows. Read moves the reader forward, and Kind, LocalName, Depth, Value and Attribute
 * speak of the node it then stands on.
 */
#include "platform/xml/XmlPullReader.h"

#include <gtest/gtest.h>

namespace {

// Element, end and text nodes as "<name@depth", ">name@depth" and "'text'".
QStringList PullTrace(const QString& AText)
{
    QStringList trace;
    TXmlPullReader reader(TXmlPullReader::TextSource(AText));
    while (reader.Read()) {
        switch (reader.Kind()) {
        case TXmlPullReader::TNodeKind::xnkElement:
            // An element closed with "/>" gets a slash and no end entry of its own: E one level
            // down leaves just "<E@1/" in the expected trace.
            trace.append(QStringLiteral("<%1@%2%3").arg(reader.LocalName()).arg(reader.Depth()).arg(reader.IsEmptyElement() ? QStringLiteral("/") : QString()));
            break;
        case TXmlPullReader::TNodeKind::xnkEndElement:
            trace.append(QStringLiteral(">%1@%2").arg(reader.LocalName()).arg(reader.Depth()));
            break;
        case TXmlPullReader::TNodeKind::xnkText:
            trace.append(u'\'' + reader.Value() + u'\'');
            break;
        // Nodes of other kinds leave no entry, so the comment in the first test is absent from its
        // expected trace.
        case TXmlPullReader::TNodeKind::xnkOther:
            break;
        }
    }
    return trace;
}

} // namespace

TEST(XmlPullReaderTest, NodesComeInDocumentOrderWithLocalNamesAndDecodedText)
{
    const QString text = QChar(0xFEFF) + QStringLiteral("<?xml version=\"1.0\"?><a:R xmlns:a=\"urn:a\"><!-- c --><a:K x=\"1\">1 &amp; ż<![CDATA[<]]></a:K><E/></a:R>");
    EXPECT_EQ(PullTrace(text), (QStringList{QStringLiteral("<R@0"), QStringLiteral("<K@1"), QStringLiteral("'1 & ż'"), QStringLiteral("'<'"),
                                            QStringLiteral(">K@1"), QStringLiteral("<E@1/"), QStringLiteral(">R@0")}));

    // A text far longer than one piece of the source, with a character outside the basic plane across pieces.
    QString big = QStringLiteral("<R><T>");
    // The six characters of "<R><T>" and 65529 x make 65535 UTF-16 units, so the pair's high
    // surrogate is unit 65536 and its low surrogate comes just after it.
    big += QString(65535 - big.size(), u'x') + QString::fromUcs4(U"\U0001F600") + QString(70000, u'y');
    big += QStringLiteral("</T></R>");
    QString all;
    TXmlPullReader reader(TXmlPullReader::TextSource(big));
    // Value is added for each node, tags included, so the sum matches only if elements and end
    // tags give an empty value.
    while (reader.Read())
        all += reader.Value();
    EXPECT_EQ(all, QString(65535 - 6, u'x') + QString::fromUcs4(U"\U0001F600") + QString(70000, u'y'));
}

TEST(XmlPullReaderTest, UnsafeOrBrokenDocumentsAreRefused)
{
    const struct {
        const char* Case;
        QString Text;
    } cases[] = {
        {"doctype", QStringLiteral("<!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><R>&e;</R>")},
        {"unclosed", QStringLiteral("<R><K>1</K>")},
        {"crossed", QStringLiteral("<R><K></R></K>")},
        {"undeclared entity", QStringLiteral("<R>&e;</R>")},
        {"attribute flood", QStringLiteral("<R ") + [] {
             // 150 attributes on one element, above the limit of 100.
             QString a;
             for (int i = 0; i < 150; ++i)
                 a += QStringLiteral("a%1=\"1\" ").arg(i);
             return a;
         }() + QStringLiteral("/>")},
    };
    for (const auto& c : cases)
        EXPECT_THROW(PullTrace(c.Text), EXmlParseError) << c.Case;

    // What the source raises passes through.
    TXmlPullReader failing([](char*, qint64) -> qint64 { throw EXmlError(QStringLiteral("Błąd odczytu pliku.")); });
    EXPECT_THROW(failing.Read(), EXmlError);
}

TEST(XmlPullReaderTest, AttributesByLocalNameWithoutCase)
{
    TXmlPullReader reader(TXmlPullReader::TextSource(QStringLiteral("<R xmlns:r=\"urn:r\"><c R=\"XFD7\" r:id=\"rId1\" t=\"a &amp; b\"><v>1</v></c></R>")));
    ASSERT_TRUE(reader.Read());
    ASSERT_TRUE(reader.Read());
    // Matches the attribute R by its local name; the prefix of r:id does not count as a name.
    EXPECT_EQ(reader.Attribute(QLatin1StringView("r")), QStringLiteral("XFD7"));
    EXPECT_EQ(reader.Attribute(QLatin1StringView("ID")), QStringLiteral("rId1"));
    EXPECT_EQ(reader.Attribute(QLatin1StringView("t")), QStringLiteral("a & b"));
    // QString() equals any empty string, so this checks for an empty result, not for a null one.
    EXPECT_EQ(reader.Attribute(QLatin1StringView("s")), QString());
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.LocalName(), QStringLiteral("v")) << "the reader goes on from the element, not from its attributes";
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.Value(), QStringLiteral("1"));
    EXPECT_EQ(reader.Attribute(QLatin1StringView("r")), QString()) << "a text node has none";
}
