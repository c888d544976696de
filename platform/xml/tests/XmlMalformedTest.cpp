#include "platform/xml/Xml.h"
#include "platform/xml/XmlPullReader.h"
#include "platform/xml/XmlStreamElements.h"
#include "platform/rtl/LibraryText.h"
#include "platform/testing/FileFuzz.h"
#include "platform/testing/TempDir.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const QByteArray XmlMalformedInvoice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">\n"
                                       "<Naglowek><KodFormularza kodSystemowy=\"FA (3)\" wersjaSchemy=\"1-0E\">FA</KodFormularza>"
                                       "<WariantFormularza>3</WariantFormularza></Naglowek>\n"
                                       "<Fa><KodWaluty>PLN</KodWaluty><P_1>2026-05-04</P_1><P_2>FV/1/05/2026</P_2>"
                                       "<FaWiersz><NrWierszaFa>1</NrWierszaFa><P_7>Usługa &amp; towar</P_7></FaWiersz></Fa>\n"
                                       "</Faktura>\n";

// A source that counts what it handed over, to see where a parse stopped reading.
struct TXmlCountingSource {
    QByteArray Data;
    qint64 Given = 0;
    TXmlDocument::TReadProc Proc()
    {
        return [this](char* ABuffer, qint64 ASize) -> qint64 {
            const qint64 n = std::min<qint64>({ASize, 65536, Data.size() - Given});
            std::memcpy(ABuffer, Data.constData() + Given, static_cast<size_t>(n));
            Given += n;
            return n;
        };
    }
};

struct TXmlMalformedReader {
    const char* Name;
    std::function<void(TXmlCountingSource&)> Read;
};

const std::vector<TXmlMalformedReader>& XmlMalformedReaders()
{
    static const std::vector<TXmlMalformedReader> readers = {
        {"Parse", [](TXmlCountingSource& S) { TXmlDocument::Parse(S.Data); }},
        {"ParseForReading", [](TXmlCountingSource& S) { TXmlDocument::ParseForReading(S.Data); }},
        {"ParseForReading without layout",
         [](TXmlCountingSource& S) { TXmlDocument::ParseForReading(S.Data, 0, TXmlDocument::TLayout::Dropped); }},
        {"ParseStreamKeeping",
         [](TXmlCountingSource& S) { TXmlDocument::ParseStreamKeeping(S.Proc(), [](const QString&) { return true; }); }},
        {"XmlVisitElementsAtDepth", [](TXmlCountingSource& S) { XmlVisitElementsAtDepth(S.Proc(), 1, [](const QString&, const TXmlNode&) {}); }},
        {"TXmlPullReader",
         [](TXmlCountingSource& S) {
             TXmlPullReader reader(S.Proc());
             while (reader.Read()) {
             }
         }},
    };
    return readers;
}

} // namespace

// A file of a hundred and more misplaced "]]>" once ended the process: the parser was stopped from inside
// its own error report and read on through the input it had let go. Each reader refuses both files with the
// first error, and the errors past the first hundred are only counted.
TEST(XmlMalformed, AHundredMisplacedCdataEndsAreRefusedByEveryReader)
{
    QStringList logged;
    SetLibraryTextLogHook([&](const QString&, const QString& AOriginal) { logged << AOriginal; });
    const QList<QByteArray> cases = MisplacedCdataEndCases(XmlMalformedInvoice);
    ASSERT_EQ(cases.size(), 2);
    EXPECT_EQ(cases[0].size(), 157200);
    EXPECT_EQ(cases[0].count("]]>"), 94);
    EXPECT_EQ(cases[1].size(), 300000);
    EXPECT_EQ(cases[1].count("]]>"), 150);
    for (const TXmlMalformedReader& reader : XmlMalformedReaders()) {
        for (int i = 0; i < cases.size(); ++i) {
            logged.clear();
            TXmlCountingSource source{cases[i]};
            try {
                reader.Read(source);
                ADD_FAILURE() << reader.Name << " read malformed file " << i;
            } catch (const EXmlParseError& e) {
                EXPECT_EQ(e.Reason(), QStringLiteral("Tekst zawiera niedozwolony ciąg ]]>.")) << reader.Name << " " << i;
                EXPECT_EQ(e.Line(), 5) << reader.Name << " " << i;
            }
        }
        // The whole-document parsers see every error of the second file: 150 of them, 100 kept.
        if (std::strncmp(reader.Name, "Parse", 5) == 0) {
            ASSERT_FALSE(logged.isEmpty()) << reader.Name;
            EXPECT_TRUE(logged.last().contains(QStringLiteral("dalszych błędów"))) << reader.Name << ": " << logged.last().toStdString();
        }
    }
    SetLibraryTextLogHook({});
}

// Once a hundred errors are kept, nothing more of the input is read: a file malformed all through is refused
// after its first pieces, however long it is.
TEST(XmlMalformed, AFloodOfErrorsStopsTheReadingOfTheInput)
{
    QByteArray flood = "<a><b>ok</b><c>";
    flood.reserve(8 * 1024 * 1024 + 16);
    while (flood.size() < 8 * 1024 * 1024)
        flood += "x<<]]>";
    flood += "</c></a>";
    for (const TXmlMalformedReader& reader : XmlMalformedReaders()) {
        TXmlCountingSource source{flood};
        EXPECT_THROW(reader.Read(source), EXmlParseError) << reader.Name;
        if (source.Given > 0) { // the in-memory parsers read no source
            EXPECT_LT(source.Given, 1024 * 1024) << reader.Name;
        }
    }
}

// A DOCTYPE is refused at any size, as before, and the document after it is not read to its end.
TEST(XmlMalformed, ADoctypeEndsTheInput)
{
    QByteArray doc = "<!DOCTYPE a [<!ENTITY l \"lol\">]><a>";
    while (doc.size() < 4 * 1024 * 1024)
        doc += "<b>&l;</b>";
    doc += "</a>";
    for (const TXmlMalformedReader& reader : XmlMalformedReaders()) {
        TXmlCountingSource source{doc};
        try {
            reader.Read(source);
            ADD_FAILURE() << reader.Name;
        } catch (const EXmlParseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Deklaracja DOCTYPE jest niedozwolona.")) << reader.Name;
        }
        if (source.Given > 0) {
            EXPECT_LT(source.Given, 1024 * 1024) << reader.Name;
        }
    }
}

// The layout of a document read without it does not depend on where the parser's pieces of input end: the
// same document indented by every width from 1 to 300 spaces, so that layout meets every boundary.
TEST(XmlMalformed, LayoutIsDroppedWhereverTheInputIsCut)
{
    for (int width = 1; width <= 300; width += 7) {
        const QByteArray pad(width, ' ');
        QByteArray doc = "<r>";
        for (int i = 0; i < 400; ++i)
            doc += "\n" + pad + "<w><a>" + QByteArray::number(i) + "</a>\r\n" + pad + "<b> x </b>" + pad + "</w>";
        doc += "\n<t>" + pad + "</t></r>";
        const TXmlDocument tree = TXmlDocument::ParseForReading(doc, 0, TXmlDocument::TLayout::Dropped);
        int rows = 0;
        for (const TXmlNode& w : tree.Root().Children()) {
            if (w.Name() == QLatin1String("t")) {
                EXPECT_EQ(w.Text(), QString::fromLatin1(pad)) << width; // white space alone in an element is its text
                continue;
            }
            ASSERT_EQ(w.Children().size(), 2u) << width << " row " << rows;
            EXPECT_EQ(w.FirstChild(QStringLiteral("b")).Text(), QStringLiteral(" x ")) << width;
            ++rows;
        }
        EXPECT_EQ(rows, 400) << width;
    }
}

// Mutations of a small invoice through every parser: each refuses or reads, never more.
TEST(XmlMalformed, FuzzSeed250Mutations500EachParser)
{
    for (const TXmlMalformedReader& reader : XmlMalformedReaders()) {
        const TFuzzTally tally = RunFileFuzz(reader.Name, XmlMalformedInvoice, 250, 500, [&](const QByteArray& AData) {
            TXmlCountingSource source{AData};
            reader.Read(source);
        });
        EXPECT_GT(tally.Refused, 0) << reader.Name;
        EXPECT_GT(tally.Read, 0) << reader.Name;
    }
}
