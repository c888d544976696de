/*
 * Tests how a tax document becomes readable HTML. The document's namespace gives the address of
 * its stylesheet; that sheet and whatever it includes, imports or reads as a dictionary are
 * downloaded into a cache with links rewritten to local paths, and the transformation runs from
 * there. A table of addresses plays the server, so the tests can count downloads and tell a cached
 * preview from a fresh one. Receipts take another path, a fixed table of fields without a
 * stylesheet, and the real downloader is tried against a loopback server.
 */
#include "efiling/uXmlVisualization.h"

#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/MessageOf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// The namespace uses http and the stylesheet address https with a file name added. A document in
// this namespace is therefore looked up under StyleUrl, where the tests put their sheets.
const QString FormNs = QStringLiteral("http://crd.gov.pl/wzor/2025/06/25/13775/");
const QString StyleUrl = QStringLiteral("https://crd.gov.pl/wzor/2025/06/25/13775/styl.xsl");

// A file that cannot be opened reads as empty text, so a missing cache file shows up as a failed
// search for its expected content.
QString ReadText(const QString& AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Resource(const QString& AName) { return ReadText(QStringLiteral(":/testdata/") + AName); }

// The three values are filled in by a single arg() call, which does not look for placeholders
// inside the inserted text. The prefix f is needed because XPath 1.0 treats names without a prefix
// as having no namespace, and the document's elements do have one.
QString Stylesheet(const QString& ABody, const QString& AExtraNamespaces = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                          "xmlns:f=\"%1\" %2>\n%3\n</xsl:stylesheet>\n")
        .arg(FormNs, AExtraNamespaces, ABody);
}

// The default value is the office code that the dictionary in the caching test translates into a
// name.
QString FormDocument(const QString& AValue = QStringLiteral("1471"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Deklaracja xmlns=\"%1\"><KodUrzedu>%2</KodUrzedu>"
                          "</Deklaracja>")
        .arg(FormNs, AValue);
}

// The schema server as a table of addresses; it counts the requests it was asked.
class TFakeSchemaServer {
public:
    void Put(const QString& AUrl, const QString& AText) { FFiles.insert(AUrl, AText.toUtf8()); }
    // The returned function points back to this server, which must therefore outlive the
    // visualization using it. The address is recorded before the lookup, so a failed download
    // counts as a request too.
    TXmlVisualizationDownloader Downloader()
    {
        return [this](const QString& AUrl) {
            Requests.append(AUrl);
            const auto it = FFiles.constFind(AUrl);
            if (it == FFiles.constEnd())
                throw EXmlVisualizationError(QStringLiteral("Serwer crd.gov.pl zwrócił kod 404 dla %1.").arg(AUrl));
            return *it;
        };
    }
    QStringList Requests;

private:
    QHash<QString, QByteArray> FFiles;
};

// The order of members is needed: the constructor takes the cache path from Temp, and
// Visualization, declared last, is destroyed before the server that its downloader refers to.
class XmlVisualizationTest : public ::testing::Test {
protected:
    XmlVisualizationTest() : Visualization(Temp.FilePath(QStringLiteral("cache"))) { Visualization.SetDownloader(Server.Downloader()); }

    // An empty message means that nothing was thrown, which is reported as a failure here so that
    // callers can simply compare the text.
    QString ExpectError(const QString& AXml)
    {
        const QString message = MessageOf<EXmlVisualizationError>([&] { Visualization.ToHtml(AXml); });
        if (message.isEmpty())
            ADD_FAILURE() << "no error";
        return message;
    }

    QString CachedMain() const { return Visualization.CacheFileOf(StyleUrl); }

    TTempDir Temp;
    TFakeSchemaServer Server;
    TXmlVisualization Visualization;
};

TEST(XmlVisualizationAddress, StyleUrlOfDocuments)
{
    EXPECT_EQ(TXmlVisualization::StyleUrlOf(Resource(QStringLiteral("invoice-template-fa-3.xml"))), StyleUrl);
    // A namespace bound to a prefix counts as well, and the upper-case scheme and host lead to the
    // same lower-case https address.
    const QString upper = QStringLiteral("<Faktura xmlns:tns=\"HTTP://CRD.GOV.PL/wzor/2025/06/25/13775/\"/>");
    EXPECT_EQ(TXmlVisualization::StyleUrlOf(upper), StyleUrl);
    // Blanks around the equals sign are accepted, and the missing slash at the end is added before
    // the file name.
    EXPECT_EQ(TXmlVisualization::StyleUrlOf(QStringLiteral("<a xmlns = \"https://crd.gov.pl/wzor/2021/12/27/11148\"/>")),
              QStringLiteral("https://crd.gov.pl/wzor/2021/12/27/11148/styl.xsl"));
    // Three near misses: another host, the right host with a path that is not a form, and a form
    // address that is mere text instead of a namespace. CanVisualize() must agree with the empty
    // address.
    for (const QString& other : {QStringLiteral("<a xmlns=\"http://jpk.mf.gov.pl/wzor/2022/02/17/02171/\"/>"),
                                 QStringLiteral("<a xmlns=\"http://crd.gov.pl/xml/schematy/dziedzinowe/\"/>"),
                                 QStringLiteral("<a>http://crd.gov.pl/wzor/2025/06/25/13775/</a>")}) {
        EXPECT_TRUE(TXmlVisualization::StyleUrlOf(other).isEmpty()) << other.toStdString();
        EXPECT_FALSE(TXmlVisualization::CanVisualize(other)) << other.toStdString();
    }
}

TEST(XmlVisualizationAddress, ResolveRelativeUrl)
{
    const QString base = QStringLiteral("https://crd.gov.pl/wzor/2025/06/25/13775/styl.xsl");
    // Links are resolved against the folder of the base address, so ../x/inc.xsl drops 13775 and
    // ends in 25/x/inc.xsl. Surplus steps up stop at the root of the host, a double slash becomes
    // one, and an absolute address comes back unchanged, including the case of its scheme.
    const struct {
        const char* Href;
        const char* Expected;
    } cases[] = {
        {"inc.xsl", "https://crd.gov.pl/wzor/2025/06/25/13775/inc.xsl"},
        {"../x/inc.xsl", "https://crd.gov.pl/wzor/2025/06/25/x/inc.xsl"},
        {"./a//b.xsl", "https://crd.gov.pl/wzor/2025/06/25/13775/a/b.xsl"},
        {"../../../../../../../up.xsl", "https://crd.gov.pl/up.xsl"},
        {"HTTP://crd.gov.pl/abs.xsl", "HTTP://crd.gov.pl/abs.xsl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TXmlVisualization::ResolveRelativeUrl(base, QString::fromUtf8(c.Href)), QString::fromUtf8(c.Expected)) << c.Href;
}

TEST_F(XmlVisualizationTest, DocumentWithoutFormCannotBeShown)
{
    EXPECT_EQ(ExpectError(QStringLiteral("<a xmlns=\"urn:inne\"/>")),
              QStringLiteral("Dokument nie ma wzoru Ministerstwa Finansów (crd.gov.pl) - brak wizualizacji urzędowej."));
    // The refusal comes from the missing address alone, before a download is tried.
    EXPECT_TRUE(Server.Requests.isEmpty());
}

TEST_F(XmlVisualizationTest, CachesIncludesImportsAndDictionariesOnce)
{
    const QString dictionaryUrl = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/KodyUrzedow_v8-0E.xsd");
    // The main sheet imports by absolute address and includes by relative one, and the included
    // sheet reads a dictionary through document(), so three kinds of link are followed, one of
    // them on the second level. The import stands first because XSLT requires it before other
    // top-level elements.
    Server.Put(StyleUrl, Stylesheet(QStringLiteral(
                             "<xsl:import href=\"https://crd.gov.pl/xml/schematy/wspolne/Szablony.xsl\"/>\n"
                             "<xsl:include href=\"../x/inc.xsl\"/>\n"
                             "<xsl:template match=\"/\"><html><body><xsl:call-template name=\"naglowek\"/>"
                             "<xsl:call-template name=\"urzad\"/><p>&amp; gotowe</p></body></html></xsl:template>")));
    Server.Put(QStringLiteral("https://crd.gov.pl/wzor/2025/06/25/x/inc.xsl"),
               Stylesheet(QStringLiteral("<xsl:template name=\"urzad\"><xsl:variable name=\"kod\" select=\"//f:KodUrzedu\"/>"
                                         "<p>Urząd: <xsl:value-of select=\"document('%1')//*[@kod=$kod]/@nazwa\"/></p>"
                                         "</xsl:template>")
                              .arg(dictionaryUrl)));
    Server.Put(QStringLiteral("https://crd.gov.pl/xml/schematy/wspolne/Szablony.xsl"),
               Stylesheet(QStringLiteral("<xsl:template name=\"naglowek\"><h1>Deklaracja</h1></xsl:template>")));
    Server.Put(QStringLiteral("https://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/KodyUrzedow_v8-0E.xsd"),
               QStringLiteral("<kody><urzad kod=\"1471\" nazwa=\"Urząd Skarbowy Warszawa-Mokotów\"/></kody>"));

    const QString html = Visualization.ToHtml(FormDocument());
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Deklaracja</h1>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Urząd: Urząd Skarbowy Warszawa-Mokotów"))) << html.toStdString();
    // Main sheet, import, include and dictionary: one request for each.
    EXPECT_EQ(Server.Requests.size(), 4);
    // Fetched over https even when the stylesheet names the dictionary by http.
    for (const QString& request : Server.Requests)
        EXPECT_TRUE(request.startsWith(QLatin1String("https://crd.gov.pl/"))) << request.toStdString();

    const QString cachedMain = ReadText(CachedMain());
    // The cache mirrors host and path. From the folder of the main sheet, five steps up pass
    // 13775, 25, 06, 2025 and wzor and arrive at the folder of the host, where the rewritten links
    // start. They do not mention the cache folder itself, so they hold wherever it lies.
    EXPECT_TRUE(cachedMain.contains(QStringLiteral("href=\"../../../../../wzor/2025/06/25/x/inc.xsl\""))) << cachedMain.toStdString();
    EXPECT_TRUE(cachedMain.contains(QStringLiteral("href=\"../../../../../xml/schematy/wspolne/Szablony.xsl\""))) << cachedMain.toStdString();
    const QString cachedInclude = ReadText(Visualization.CacheFileOf(QStringLiteral("https://crd.gov.pl/wzor/2025/06/25/x/inc.xsl")));
    EXPECT_TRUE(cachedInclude.contains(QStringLiteral("document('../../../../../xml/schematy/dziedzinowe/mf/2022/01/05/eD/KodyUrzedow_v8-0E.xsd')")))
        << cachedInclude.toStdString();
    // No permission bit for group or others may be set: cached sheets are executed as
    // transformations, so other accounts must not be able to change them.
    EXPECT_EQ(QFileInfo(CachedMain()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QFile::Permissions folder = QFileInfo(QFileInfo(CachedMain()).path()).permissions();
    EXPECT_FALSE(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_FALSE(QFileInfo::exists(CachedMain() + QStringLiteral(".tmp")));

    // An unchanged time shows that the second preview did not even rewrite the file, which the
    // number of requests alone could not tell.
    const QDateTime written = QFileInfo(CachedMain()).lastModified();
    EXPECT_EQ(Visualization.ToHtml(FormDocument()), html);
    EXPECT_EQ(Server.Requests.size(), 4) << "the second preview must come from the cache";
    EXPECT_EQ(QFileInfo(CachedMain()).lastModified(), written);
}

TEST_F(XmlVisualizationTest, IncludeDepthAndForeignOrUnsafeAddresses)
{
    // Builds a main sheet and a row of ALevels sheets in which each includes the next and the last
    // includes nothing. The main sheet calls the template defined in the last one, so its text in
    // the result proves that the whole chain was loaded.
    const auto chain = [this](int ALevels) {
        const QString folder = QStringLiteral("https://crd.gov.pl/wzor/2025/06/25/13775/");
        Server.Put(StyleUrl, Stylesheet(QStringLiteral("<xsl:include href=\"l1.xsl\"/>"
                                                       "<xsl:template match=\"/\"><p><xsl:call-template name=\"t%1\"/></p></xsl:template>")
                                            .arg(ALevels)));
        for (int i = 1; i <= ALevels; ++i) {
            const QString next = i < ALevels ? QStringLiteral("<xsl:include href=\"l%1.xsl\"/>").arg(i + 1) : QString();
            Server.Put(folder + QStringLiteral("l%1.xsl").arg(i),
                       Stylesheet(next + QStringLiteral("<xsl:template name=\"t%1\">poziom %1</xsl:template>").arg(i)));
        }
    };
    // Ten levels below the main sheet are still accepted; the eleventh, tried next, is one too
    // many.
    chain(10);
    EXPECT_TRUE(Visualization.ToHtml(FormDocument()).contains(QStringLiteral("poziom 10")));

    TTempDir other;
    // A new cache folder is needed because the first one already holds the main sheet and its ten
    // includes, and would answer from disk instead of reading the longer chain.
    TXmlVisualization deeper(other.Path());
    deeper.SetDownloader(Server.Downloader());
    chain(11);
    try {
        deeper.ToHtml(FormDocument());
        ADD_FAILURE() << "eleven levels accepted";
    } catch (const EXmlVisualizationError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Zbyt głęboko zagnieżdżone arkusze wizualizacji: "))) << e.Message().toStdString();
    }

    TTempDir third;
    TXmlVisualization foreign(third.Path());
    foreign.SetDownloader(Server.Downloader());
    Server.Put(StyleUrl, Stylesheet(QStringLiteral("<xsl:include href=\"https://example.com/a.xsl\"/>")));
    // The inner handler checks the wording and throws again, so the outer check still notices if
    // no exception came at all.
    EXPECT_THROW(
        {
            try {
                foreign.ToHtml(FormDocument());
            } catch (const EXmlVisualizationError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Arkusz wizualizacji spoza serwera crd.gov.pl: https://example.com/a.xsl"));
                throw;
            }
        },
        EXmlVisualizationError);

    // The same cache folder is used again. The new text takes effect because the refused sheet was
    // not kept; otherwise the earlier message about the foreign server would come back.
    Server.Put(StyleUrl, Stylesheet(QStringLiteral("<xsl:include href=\"https://crd.gov.pl/wzor/../../etc/passwd.xsl\"/>")));
    try {
        foreign.ToHtml(FormDocument());
        ADD_FAILURE() << "path with .. accepted";
    } catch (const EXmlVisualizationError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nieprawidłowy adres arkusza wizualizacji: "))) << e.Message().toStdString();
    }
    // The address of a cache file is checked even when nothing is downloaded: a blank in the path
    // is refused. Upper case in scheme and host makes no difference, so one address does not end
    // up in two files.
    EXPECT_THROW(foreign.CacheFileOf(QStringLiteral("https://crd.gov.pl/wzor/a b.xsl")), EXmlVisualizationError);
    EXPECT_TRUE(foreign.CacheFileOf(QStringLiteral("HTTPS://CRD.GOV.PL/wzor/a.xsl")).endsWith(QStringLiteral("/crd.gov.pl/wzor/a.xsl")));
}

TEST_F(XmlVisualizationTest, CorruptedCacheIsReportedOnceAndFetchedAgain)
{
    Server.Put(StyleUrl, Stylesheet(QStringLiteral("<xsl:template match=\"/\"><p>ok</p></xsl:template>")));
    Visualization.ToHtml(FormDocument());
    ASSERT_EQ(Server.Requests.size(), 1);
    {
        QFile file(CachedMain());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text breaks off inside a tag, like a file whose writing was interrupted, so it
        // cannot be parsed.
        file.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:tem");
    }
    const QString message = ExpectError(FormDocument());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Arkusz wizualizacji jest nieczytelny ("))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(") - spróbuj ponownie."))) << message.toStdString();
    // The failing preview removes the unreadable file, and that is what lets the next attempt
    // recover by itself.
    EXPECT_FALSE(QFileInfo::exists(CachedMain()));
    EXPECT_TRUE(Visualization.ToHtml(FormDocument()).contains(QStringLiteral(">ok</p>")));
    // One request at the start and one after the file was removed: the failing preview in between
    // did not download anything.
    EXPECT_EQ(Server.Requests.size(), 2);
}

TEST_F(XmlVisualizationTest, FailedDownloadLeavesNoFile)
{
    const QString message = ExpectError(FormDocument());
    // The server table is empty. An error that already has the right type passes through with its
    // own text.
    EXPECT_EQ(message, QStringLiteral("Serwer crd.gov.pl zwrócił kod 404 dla %1.").arg(StyleUrl));
    EXPECT_FALSE(QFileInfo::exists(CachedMain()));
    EXPECT_FALSE(QFileInfo::exists(CachedMain() + QStringLiteral(".tmp")));

    // Other exceptions, such as a failed name lookup, are wrapped in a message that explains why a
    // connection is needed, with the original text kept at the end.
    Visualization.SetDownloader([](const QString&) -> QByteArray { throw std::runtime_error("Could not resolve host"); });
    EXPECT_EQ(ExpectError(FormDocument()),
              QStringLiteral("Nie można pobrać arkusza wizualizacji z crd.gov.pl (połączenie z internetem potrzebne przy "
                             "pierwszym podglądzie wzoru): Could not resolve host"));
}

// Official stylesheets are trusted only as far as the cache: whatever else they try must fail the preview.
TEST_F(XmlVisualizationTest, StylesheetsRunInASandbox)
{
    // Lies beside the caches used below, not inside one. It is well-formed XML, so if a stylesheet
    // could open it, its content would appear in the preview.
    const QString outside = Temp.FilePath(QStringLiteral("tajne.xml"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<tajne>hasło</tajne>");
    }
    // The server is running and would answer with valid XML, so the network attempt cannot fail
    // merely because nobody listens.
    TLoopbackHttpServer http(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<a>x</a>\n"));
    const QString written = Temp.FilePath(QStringLiteral("zapis.html"));
    // Five ways out of the cache: two spellings of a local path, a network address, an extension
    // element that writes a file, and an entity resolved while the sheet is parsed.
    const struct {
        const char* Name;
        QString Body;
        QString Namespaces;
    } attempts[] = {
        {"file outside the cache", QStringLiteral("<xsl:template match=\"/\"><p><xsl:value-of select=\"document('file://%1')\"/></p></xsl:template>").arg(outside), {}},
        {"plain path outside the cache", QStringLiteral("<xsl:template match=\"/\"><p><xsl:value-of select=\"document('%1')\"/></p></xsl:template>").arg(outside), {}},
        {"network", QStringLiteral("<xsl:template match=\"/\"><p><xsl:value-of select=\"document('http://127.0.0.1:%1/a.xml')\"/></p></xsl:template>").arg(http.Port()), {}},
        {"exsl:document", QStringLiteral("<xsl:template match=\"/\"><exsl:document href=\"%1\"><p>x</p></exsl:document><p>ok</p></xsl:template>").arg(written),
         QStringLiteral("xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"")},
        {"external entity", QStringLiteral("<xsl:template match=\"/\"><p>&tajne;</p></xsl:template>"), {}},
    };
    for (const auto& attempt : attempts) {
        // A new cache and server for each attempt, so a sheet stored by the previous one cannot be
        // used instead of the current text.
        TTempDir cache;
        TXmlVisualization visualization(cache.Path());
        TFakeSchemaServer server;
        QString text = Stylesheet(attempt.Body, attempt.Namespaces);
        // A DOCTYPE has to stand before the root element, outside the body that Stylesheet()
        // accepts, so it is inserted afterwards. The closing tag begins differently and is not
        // touched by the replacement.
        if (QString::fromUtf8(attempt.Name) == QLatin1String("external entity"))
            text.replace(QStringLiteral("<xsl:stylesheet"),
                         QStringLiteral("<!DOCTYPE xsl:stylesheet [<!ENTITY tajne SYSTEM \"file://%1\">]>\n<xsl:stylesheet").arg(outside));
        server.Put(StyleUrl, text);
        visualization.SetDownloader(server.Downloader());
        try {
            const QString html = visualization.ToHtml(FormDocument());
            ADD_FAILURE() << attempt.Name << " succeeded: " << html.toStdString();
        } catch (const EXmlVisualizationError& e) {
            // The content must not leak through the error text either, since parsers tend to quote
            // what they were reading.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("hasło"))) << attempt.Name;
            // The entity is met during parsing and the others during the transformation, so the
            // wording is fixed just for the latter.
            if (QString::fromUtf8(attempt.Name) != QLatin1String("external entity")) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Błąd wizualizacji dokumentu: "))) << attempt.Name << ": " << e.Message().toStdString();
            }
        }
        // One request, for the main sheet: an address used in document() was not passed on to the
        // downloader either.
        EXPECT_EQ(server.Requests.size(), 1) << attempt.Name;
    }
    // Checked after the loop because a failed preview alone does not prove that nothing was
    // written or contacted before the error.
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_TRUE(http.Requests().isEmpty());
}

TEST_F(XmlVisualizationTest, InternalEntitiesOfStylesheetsWorkDoctypeOfDataDoesNot)
{
    // An entity defined inside the sheet itself needs no outside file and stays allowed; character
    // 160 must arrive in the result as a no-break space.
    QString text = Stylesheet(QStringLiteral("<xsl:template match=\"/\"><p>A&nbsp;B</p></xsl:template>"));
    text.replace(QStringLiteral("<xsl:stylesheet"), QStringLiteral("<!DOCTYPE xsl:stylesheet [<!ENTITY nbsp \"&#160;\">]>\n<xsl:stylesheet"));
    Server.Put(StyleUrl, text);
    EXPECT_TRUE(Visualization.ToHtml(FormDocument()).contains(QStringLiteral("A\u00A0B")));

    // The entity here is just as harmless, yet a document to be shown may not have a DOCTYPE at
    // all. It is reported with the same opening words as the broken tags below.
    const QString withDoctype = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE Deklaracja [<!ENTITY x \"y\">]>\n"
                                               "<Deklaracja xmlns=\"%1\">&x;</Deklaracja>")
                                    .arg(FormNs);
    EXPECT_TRUE(ExpectError(withDoctype).startsWith(QStringLiteral("Dokument nie jest poprawnym XML: ")));
    EXPECT_TRUE(ExpectError(QStringLiteral("<Deklaracja xmlns=\"%1\"><a></Deklaracja>").arg(FormNs))
                    .startsWith(QStringLiteral("Dokument nie jest poprawnym XML: ")));
}

TEST(XmlVisualizationCache, DefaultFolderBelowTheUsersData)
{
    const QString folder = TXmlVisualization::DefaultCacheDir();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("QEV Software/Wizualizacje"))) << folder.toStdString();
    // A relative folder would depend on where the program was started, and each start elsewhere
    // would fill another cache.
    EXPECT_FALSE(QDir::isRelativePath(folder));
    EXPECT_EQ(TXmlVisualization().CacheDir(), folder);
}

TEST(XmlVisualizationUpo, OfficialReceipt)
{
    const QString html = TXmlVisualization::UpoToHtml(Resource(QStringLiteral("upo-sesja-kontekst-id-nip.xml")),
                                                      QStringLiteral("FA_1 <2026>.xml"));
    // Known fields appear under a readable label, while an element the table does not know, such
    // as NumerReferencyjnySesji, keeps its own name. The file name is shown escaped, since it may
    // contain characters that HTML would take for a tag.
    for (const char* part : {"<title>Urzędowe Poświadczenie Odbioru</title>",
                             "<h1>Urzędowe Poświadczenie Odbioru dokumentu elektronicznego</h1>",
                             "<p>FA_1 &lt;2026&gt;.xml</p>",
                             "<tr><th>Podmiot przyjmujący dokument</th><td>Ministerstwo Finansów - środowisko testowe (TE)</td></tr>",
                             "<tr><th>Kod formularza</th><td>FA (3)</td></tr>",
                             "<tr><th>NumerReferencyjnySesji</th><td>36950822-93-9D5A28BFDA-47C899773E-5C</td></tr>",
                             "Podgląd danych UPO zapisanego w programie. Dokumentem potwierdzającym złożenie jest plik XML UPO "
                             "podpisany przez Ministerstwo Finansów."})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
    // Table rows first, in the table's order, then the rest in document order.
    EXPECT_LT(html.indexOf(QStringLiteral("Kod formularza")), html.indexOf(QStringLiteral("NumerReferencyjnySesji")));
    EXPECT_LT(html.indexOf(QStringLiteral("Nazwa struktury logicznej")), html.indexOf(QStringLiteral("NumerReferencyjnySesji")));
}

TEST(XmlVisualizationUpo, FieldsAreFormattedAndEscaped)
{
    // The stamp is Base64 of UTF-8 text; the Polish letter shows that the decoded bytes are read
    // as UTF-8.
    const QString stamp = QString::fromLatin1(QByteArray("2025-03-01 10:15 ą").toBase64());
    // The receipt starts with a byte order mark and claims windows-1250, although the string is
    // already decoded. Both must be ignored, or the letters would be read wrongly. The values
    // probe one rule each: TRUE becomes tak, 1 gets its meaning added, the schema version loses
    // its blanks, and a text that is not Base64 stays as it is.
    const QString upo = QStringLiteral(
        "\uFEFF<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
        "<Potwierdzenie xmlns=\"urn:upo\" wersjaSchemy=\" 1-0E \">"
        "<Dodatkowe>a &lt; b &amp; \"c\" 'd'</Dodatkowe>"
        "<Przyjeto>TRUE</Przyjeto><CelZlozenia>1</CelZlozenia><DataWplyniecia>2025-03-01T10:15</DataWplyniecia>"
        "<DataWplynieciaDokumentu>2025-03-01T09:15:00Z</DataWplynieciaDokumentu><StempelCzasu>%1</StempelCzasu>"
        "<Kwota>nie-base64 *</Kwota><NIP1>5265877635</NIP1></Potwierdzenie>")
                            .arg(stamp);
    const QString html = TXmlVisualization::UpoToHtml(upo, QString());
    // A time marked Z is converted to local time, so 09:15 is shown as 10:15 one hour east of UTC.
    // The expected text is calculated to hold in whatever zone the test runs. The time without a
    // zone is shown unshifted, with seconds added.
    const QString local = QDateTime(QDate(2025, 3, 1), QTime(9, 15), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const QString& row : {QStringLiteral("<tr><th>Data wpłynięcia dokumentu</th><td>2025-03-01 10:15:00</td></tr>"),
                               QStringLiteral("<tr><th>Data wpłynięcia dokumentu</th><td>%1</td></tr>").arg(local),
                               QStringLiteral("<tr><th>Cel złożenia</th><td>1 - złożenie</td></tr>"),
                               QStringLiteral("<tr><th>Dokument przyjęty</th><td>tak</td></tr>"),
                               QStringLiteral("<tr><th>Stempel czasu</th><td>2025-03-01 10:15 ą</td></tr>"),
                               QStringLiteral("<tr><th>Kwota</th><td>nie-base64 *</td></tr>"),
                               QStringLiteral("<tr><th>Dodatkowe</th><td>a &lt; b &amp; &quot;c&quot; 'd'</td></tr>"),
                               QStringLiteral(" (wersja schematu 1-0E). Dokumentem")})
        EXPECT_TRUE(html.contains(row)) << row.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<p>"))) << "no document name line";
    // In the receipt NIP1 comes last and Dodatkowe first; the order is reversed because known
    // fields go before the rest.
    EXPECT_LT(html.indexOf(QStringLiteral("NIP podatnika")), html.indexOf(QStringLiteral("Dodatkowe")));

    const auto message = [](const QString& AXml) {
        return MessageOf<EXmlVisualizationError>([&] { TXmlVisualization::UpoToHtml(AXml, QString()); });
    };
    // Well-formed XML without the expected element has its own message, apart from the one for XML
    // that cannot be parsed.
    EXPECT_EQ(message(QStringLiteral("<Inne><Przyjeto>true</Przyjeto></Inne>")),
              QStringLiteral("UPO nie zawiera potwierdzenia (element Potwierdzenie)."));
    EXPECT_TRUE(message(QStringLiteral("<Potwierdzenie>")).startsWith(QStringLiteral("UPO nie jest poprawnym XML: ")));
    // Double quotes are escaped and apostrophes are not, so the result fits attributes written in
    // double quotes, not in single ones.
    EXPECT_EQ(HtmlEscape(QStringLiteral("<a href=\"x\">&'</a>")), QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"));
}

TEST(XmlVisualizationDownload, AnswersOfTheServer)
{
    TLoopbackHttpServer missing(QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    const QString missingUrl = QStringLiteral("http://127.0.0.1:%1/wzor/styl.xsl").arg(missing.Port());
    try {
        DownloadVisualizationFile(missingUrl);
        ADD_FAILURE() << "404 accepted";
    } catch (const EXmlVisualizationError& e) {
        // The host in the message is taken from the address asked, here the loopback one.
        EXPECT_EQ(e.Message(), QStringLiteral("Serwer 127.0.0.1 zwrócił kod 404 dla %1.").arg(missingUrl));
    }

    TLoopbackHttpServer ok(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n<a/>\n"));
    EXPECT_EQ(DownloadVisualizationFile(QStringLiteral("http://127.0.0.1:%1/x.xsl").arg(ok.Port())), QByteArray("<a/>\n"));

    // A body 1024 bytes over the limit, with a truthful length in the header. It must be refused
    // as too large, not cut: a shortened stylesheet would be broken XML in the cache.
    const QByteArray big(XmlVisualizationMaxDownloadBytes + 1024, 'x');
    TLoopbackHttpServer huge(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: ") + QByteArray::number(big.size()) + "\r\n\r\n" + big);
    const QString hugeUrl = QStringLiteral("http://127.0.0.1:%1/x.xsl").arg(huge.Port());
    try {
        DownloadVisualizationFile(hugeUrl);
        ADD_FAILURE() << "oversized body accepted";
    } catch (const EXmlVisualizationError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Serwer 127.0.0.1 zwrócił za duży plik dla %1.").arg(hugeUrl));
    }

    EXPECT_THROW(DownloadBytes(QStringLiteral("http://127.0.0.1:%1/x.xsl").arg(ok.Port())), EXmlVisualizationError);
}

} // namespace
