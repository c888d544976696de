/*
 * Turns a tax document or its UPO into HTML for display. For a document, ToHtml finds the form's
 * address in the XML namespace, has CacheStylesheet bring the stylesheet and what it refers to
 * into a local folder tree that mirrors the server, and runs the transformation on the local copy.
 * References inside cached sheets are rewritten to relative paths, so later views need no download
 * while the files remain. UpoToHtml needs neither network nor cache: it lists the children of the
 * confirmation element as table rows. Failures found here are reported as EXmlVisualizationError.
 */
#include "efiling/uXmlVisualization.h"
#include "platform/rtl/LibraryText.h"

#include "platform/net/HttpClient.h"
#include "platform/xml/Xml.h"
#include "platform/xml/Xslt.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>

namespace {

const QString XmlVisHost = QString::fromLatin1(TXmlVisualization::SchemaServerHost);

QString XmlVisStripBom(const QString& AText)
{
    return AText.startsWith(QChar(0xFEFF)) ? AText.mid(1) : AText;
}

// A text held in memory is already decoded, so an encoding named in its declaration no longer applies.
QByteArray XmlVisTextToUtf8(const QString& AText)
{
    QString text = XmlVisStripBom(AText);
    static const QRegularExpression declaration(
        QStringLiteral(R"(^(\s*<\?xml\b[^>]*?\bencoding\s*=\s*)(["'])[^"']*\2)"));
    // The quote character is captured and put back, so encoding='windows-1250' becomes
    // encoding='UTF-8'. A text without an encoding in its declaration stays as it is. If the old
    // name stayed, the parser would misread the UTF-8 bytes made below.
    text.replace(declaration, QStringLiteral("\\1\\2UTF-8\\2"));
    return text.toUtf8();
}

// The path of an address of the schema server, checked: the part the cache may use as folders.
QString XmlVisServerPath(const QString& AUrl)
{
    static const QRegularExpression address(QStringLiteral("^https?://([^/]+)/(.+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = address.match(AUrl);
    // The host is compared without regard to case, and another host is refused: the path is later
    // placed under the folder of this one server.
    if (!m.hasMatch() || m.captured(1).compare(XmlVisHost, Qt::CaseInsensitive) != 0)
        throw EXmlVisualizationError(QStringLiteral("Arkusz wizualizacji spoza serwera %1: %2").arg(XmlVisHost, AUrl));
    const QString path = m.captured(2);
    static const QRegularExpression safe(QStringLiteral(R"(^[A-Za-z0-9._()\-/]+$)"));
    // The path becomes a file name below HostFolder(), so ".." would lead out of that folder. The
    // character list also refuses "?", "%", ":" and backslashes, so an address with a query raises
    // the error.
    if (path.contains(QLatin1String("..")) || !safe.match(path).hasMatch())
        throw EXmlVisualizationError(QStringLiteral("Nieprawidłowy adres arkusza wizualizacji: %1").arg(AUrl));
    return path;
}

// Counts the folders between a cached file and the host folder: "wzor/a/b/styl.xsl" has three
// slashes and gives "../../../". Put before a server path, this makes a reference that works from
// that file's own folder.
QString XmlVisUpLevels(const QString& APathBelowHost)
{
    return QStringLiteral("../").repeated(APathBelowHost.count(QLatin1Char('/')));
}

QString XmlVisReadUtf8File(const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlVisualizationError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFile, DeviceErrorText(file)));
    return QString::fromUtf8(file.readAll());
}

// Writes through a ".tmp" file and a rename, so a failed write never leaves a file under the final name.
// With AKeepExisting a file that appeared meanwhile stays and the new one is dropped.
void XmlVisWriteFile(const QString& AFile, const QByteArray& AData, bool AKeepExisting)
{
    const QString temporary = AFile + QStringLiteral(".tmp");
    QFile out(temporary);
    // The rights given to open apply to a newly created file; setPermissions also covers a ".tmp"
    // left from an earlier run. A short write counts as a failure, and flush brings out errors of
    // buffered data before the rename.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || out.write(AData) != AData.size()
        || !out.flush()) {
        // The reason is taken before close, which clears the device's error text.
        const QString reason = DeviceErrorText(out);
        out.close();
        QFile::remove(temporary);
        throw EXmlVisualizationError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFile, reason));
    }
    out.close();
    if (AKeepExisting && QFileInfo::exists(AFile)) {
        QFile::remove(temporary);
        return;
    }
    // QFile::rename does not overwrite, so a file already under the final name has to go first.
    if (QFileInfo::exists(AFile))
        QFile::remove(AFile);
    if (!QFile::rename(temporary, AFile)) {
        QFile::remove(temporary);
        throw EXmlVisualizationError(QStringLiteral("Nie można zapisać pliku %1.").arg(AFile));
    }
}

// A time with a zone is converted to local time: "2024-07-01T10:00:00Z" shows as "2024-07-01
// 12:00:00" on a computer set to Polish time. A time without a zone is only reformatted. Text that
// fits neither form, or names an impossible date, comes back unchanged, so the reader still sees
// it.
QString XmlVisDateTimeText(const QString& AValue)
{
    static const QRegularExpression zoned(QStringLiteral(R"(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})$)"));
    if (zoned.match(AValue).hasMatch()) {
        QString iso = AValue;
        // Qt reads "+0200" only with a colon.
        static const QRegularExpression bareOffset(QStringLiteral(R"(([+-]\d{2})(\d{2})$)"));
        iso.replace(bareOffset, QStringLiteral("\\1:\\2"));
        const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (at.isValid())
            return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return AValue;
    }
    // The pattern is open at its end, so fractions of a second are dropped. Missing seconds count
    // as 0: "2024-01-15T10:20" gives "2024-01-15 10:20:00".
    static const QRegularExpression plain(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?)"));
    const QRegularExpressionMatch m = plain.match(AValue);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return AValue;
}

QString XmlVisUpoValue(const QString& AElement, const QString& AValue)
{
    if (AElement == QLatin1String("DataWplyniecia") || AElement == QLatin1String("DataWplynieciaDokumentu"))
        return XmlVisDateTimeText(AValue);
    if (AElement == QLatin1String("CelZlozenia"))
        return AValue == QLatin1String("2") ? QStringLiteral("2 - korekta") : QStringLiteral("1 - złożenie");
    if (AElement == QLatin1String("Przyjeto"))
        return AValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("tak") : QStringLiteral("nie");
    if (AElement == QLatin1String("StempelCzasu")) {
        // Decoding is strict, so a value that is not valid Base64 is shown as received instead of
        // being partly decoded.
        const auto decoded = QByteArray::fromBase64Encoding(AValue.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QString::fromUtf8(*decoded) : AValue;
    }
    return AValue;
}

struct TXmlVisUpoField {
    const char* Element;
    const char* Label;
};

// The order here is the order of rows in the table. Element names are matched exactly; labels hold
// Polish letters and must be read as UTF-8.
const TXmlVisUpoField XmlVisUpoFields[] = {
    {"NazwaPodmiotuPrzyjmujacego", "Podmiot przyjmujący dokument"},
    {"NumerReferencyjny", "Numer referencyjny"},
    {"KodFormularza", "Kod formularza"},
    {"NazwaStrukturyLogicznej", "Nazwa struktury logicznej"},
    {"DataWplyniecia", "Data wpłynięcia dokumentu"},
    {"DataWplynieciaDokumentu", "Data wpłynięcia dokumentu"},
    {"CelZlozenia", "Cel złożenia"},
    {"RokCD", "Rok - część deklaracyjna"},
    {"MiesiacCD", "Miesiąc - część deklaracyjna"},
    {"RokCE", "Rok - część ewidencyjna"},
    {"MiesiacCE", "Miesiąc - część ewidencyjna"},
    {"NIP1", "NIP podatnika"},
    {"KodUrzedu", "Kod urzędu skarbowego"},
    {"Przyjeto", "Dokument przyjęty"},
    {"SkrotDokumentu", "Skrót dokumentu"},
    {"SkrotZlozonejStruktury", "Skrót złożonej struktury"},
    {"StempelCzasu", "Stempel czasu"},
    {"Kwota", "Kwota"},
};

// Read with fromLatin1 when the page is built, so keep this text to plain ASCII.
const char* const XmlVisUpoStyle =
    "body { font-family: \"Segoe UI\", Arial, sans-serif; font-size: 10pt; margin: 24px; color: #000; background: #fff; }\n"
    "h1 { font-size: 14pt; margin: 0 0 4px 0; }\n"
    "p { color: #444; margin: 2px 0 12px 0; }\n"
    "table { border-collapse: collapse; width: 100%; }\n"
    "th, td { border: 1px solid #999; padding: 4px 8px; text-align: left; vertical-align: top; }\n"
    "th { width: 32%; background: #eee; font-weight: 600; }\n"
    "td { word-break: break-all; }\n"
    ".uwaga { font-size: 8.5pt; color: #444; margin-top: 12px; }\n";

} // namespace

QString HtmlEscape(const QString& AText)
{
    QString text = AText;
    // The ampersand must be replaced first; done later, it would turn the "&lt;" made for "<" into
    // "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

QByteArray DownloadVisualizationFile(const QString& AUrl)
{
    const QUrl url(AUrl);
    THttpRequest request;
    request.Url = url;
    request.ConnectTimeoutMs = 15000;
    request.ResponseTimeoutMs = 30000;
    QByteArray body;
    QBuffer target(&body);
    target.open(QIODevice::WriteOnly);
    bool tooLarge = false;
    try {
        // Returning false stops the transfer as soon as the limit is passed, so an oversized file
        // is not read to its end. A file of exactly the limit is still accepted.
        const THttpResponse response = THttpClient::GetToDevice(request, target, [&](qint64 ADone, qint64) {
            tooLarge = ADone > XmlVisualizationMaxDownloadBytes;
            return !tooLarge;
        });
        if (response.Status != 200)
            throw EXmlVisualizationError(
                QStringLiteral("Serwer %1 zwrócił kod %2 dla %3.").arg(url.host()).arg(response.Status).arg(AUrl));
    } catch (const ENetCancelled&) {
        // The stop surfaces as ENetCancelled in both cases; the flag tells a size stop, reported
        // as an error, from a real cancellation, which is passed on.
        if (!tooLarge)
            throw;
        throw EXmlVisualizationError(QStringLiteral("Serwer %1 zwrócił za duży plik dla %2.").arg(url.host(), AUrl));
    }
    return body;
}

// The default downloader. It refuses an address without https; Fetch has already changed the
// scheme before it calls here.
QByteArray DownloadBytes(const QString& AUrl)
{
    if (!AUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw EXmlVisualizationError(QStringLiteral("Nieprawidłowy adres arkusza wizualizacji: %1").arg(AUrl));
    return DownloadVisualizationFile(AUrl);
}

TXmlVisualization::TXmlVisualization(const QString& ACacheDir)
    : FCacheDir(ACacheDir.isEmpty() ? DefaultCacheDir() : ACacheDir), FDownloader(&DownloadBytes)
{
}

QString TXmlVisualization::DefaultCacheDir()
{
    // Never relative: without a data location the cache goes below the home folder, not the working one.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty or relative location would tie the cache to the folder the program was started
    // from.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/QEV Software/Wizualizacje"));
}

// Searches the raw text, so it works before the document is parsed. The first matching namespace,
// with or without a prefix, gives the folder: one ending in "wzor/2020/01/02/33/" leads to
// "wzor/2020/01/02/33/styl.xsl" on the schema server. Without a match the result is empty, which
// ToHtml reports as a document with no official form.
QString TXmlVisualization::StyleUrlOf(const QString& AXml)
{
    static const QRegularExpression form(
        QStringLiteral(R"(xmlns(?::\w+)?\s*=\s*"https?://crd\.gov\.pl/(wzor/\d{4}/\d{2}/\d{2}/\d+)/?")"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(AXml);
    if (!m.hasMatch())
        return QString();
    return QStringLiteral("https://%1/%2/%3").arg(XmlVisHost, m.captured(1), QStringLiteral("styl.xsl"));
}

// An absolute address is returned untouched. Otherwise the file name is cut from ABase and the
// rest joined with AHref: base path "a/b/styl.xsl" with "../c/x.xsl" gives the segments a, b, ..,
// c, x.xsl and ends as "a/c/x.xsl" under the same server.
QString TXmlVisualization::ResolveRelativeUrl(const QString& ABase, const QString& AHref)
{
    if (AHref.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || AHref.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return AHref;
    const QString base = ABase.left(ABase.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype schemeEnd = base.indexOf(QLatin1String("://"));
    const qsizetype rootEnd = schemeEnd >= 0 ? base.indexOf(QLatin1Char('/'), schemeEnd + 3) : -1;
    const QString root = rootEnd >= 0 ? base.left(rootEnd + 1) : base;
    const QString rest = rootEnd >= 0 ? base.mid(rootEnd + 1) : QString();
    const QStringList segments = (rest + AHref).split(QLatin1Char('/'));
    QStringList kept;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        if (segment == QLatin1String("."))
            continue;
        // Empty segments from doubled slashes are dropped, except the last one, which keeps a
        // closing slash.
        if (segment.isEmpty() && i + 1 < segments.size())
            continue;
        if (segment == QLatin1String("..")) {
            // Surplus ".." steps stop at the server root. The rewritten references in cached
            // sheets rely on this when they are resolved again to full addresses.
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return root + kept.join(QLatin1Char('/'));
}

// Lower case gives one folder name however the host is written, matching the comparison in
// XmlVisServerPath.
QString TXmlVisualization::HostFolder() const
{
    return QDir(FCacheDir).filePath(XmlVisHost.toLower());
}

QString TXmlVisualization::CacheFileOf(const QString& AUrl) const
{
    return HostFolder() + QLatin1Char('/') + XmlVisServerPath(AUrl);
}

QByteArray TXmlVisualization::Fetch(const QString& AUrl, const QString& AWhat) const
{
    const qsizetype scheme = AUrl.indexOf(QLatin1String("://"));
    // Form namespaces and sheets often use http; the scheme is replaced so that the download runs
    // over https. Text without a scheme gets one.
    const QString url = QStringLiteral("https://") + (scheme >= 0 ? AUrl.mid(scheme + 3) : AUrl);
    try {
        return FDownloader(url);
    } catch (const EXmlVisualizationError&) {
        // These errors already carry a message for the user. Other standard exceptions are wrapped
        // below with what was being fetched and a hint about the connection.
        throw;
    } catch (const std::exception& e) {
        throw EXmlVisualizationError(
            QStringLiteral("Nie można pobrać %1 z %2 (połączenie z internetem potrzebne przy pierwszym podglądzie wzoru): %3")
                .arg(AWhat, XmlVisHost, QString::fromUtf8(e.what())));
    }
}

void TXmlVisualization::MakeFolder(const QString& AFolder) const
{
    // The cache folder and everything below it belong to the user alone.
    const QString cache = QDir::cleanPath(FCacheDir);
    // AFolder must be the cache folder or lie below it, since the part after the cache path is cut
    // off by length.
    const QString target = QDir::cleanPath(AFolder);
    QDir().mkpath(QFileInfo(cache).path());
    QString current = cache;
    const QStringList below = target.mid(cache.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Index -1 stands for the cache folder itself: with cache "/c" and target "/c/h/w" the loop
    // visits "/c", "/c/h" and "/c/h/w". Going one level at a time lets each new folder get its own
    // rights; mkpath would create them all with default ones. Existing folders are left as they
    // are.
    for (qsizetype i = -1; i < below.size(); ++i) {
        if (i >= 0)
            current += QLatin1Char('/') + below[i];
        if (QFileInfo(current).isDir())
            continue;
        if (!QDir().mkdir(current))
            throw EXmlVisualizationError(QStringLiteral("Nie można utworzyć folderu %1.").arg(current));
        QFile::setPermissions(current, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

void TXmlVisualization::CacheResource(const QString& AUrl)
{
    const QString file = CacheFileOf(AUrl);
    // A dictionary already in the cache is used without asking the server again.
    if (QFileInfo::exists(file))
        return;
    const QByteArray data = Fetch(AUrl, QStringLiteral("słownika kodów do wizualizacji"));
    MakeFolder(QFileInfo(file).path());
    // If another run stored the file during the download, that copy is kept.
    XmlVisWriteFile(file, data, true);
}

// Works depth first: included sheets and dictionaries are cached before the sheet that refers to
// them is written. A failure on the way therefore leaves a new sheet unwritten, and the next call
// starts it again.
void TXmlVisualization::CacheStylesheet(const QString& AUrl, int ADepth)
{
    // Sheets that include each other would recurse without end, because neither is written until
    // its includes are done; the depth limit turns that into an error.
    if (ADepth > MaxIncludeDepth)
        throw EXmlVisualizationError(QStringLiteral("Zbyt głęboko zagnieżdżone arkusze wizualizacji: %1").arg(AUrl));
    const QString path = XmlVisServerPath(AUrl);
    const QString file = HostFolder() + QLatin1Char('/') + path;
    bool changed = false;
    QString text;
    // A cached sheet is still read and its includes followed, so an included file that has gone
    // missing is fetched again.
    if (QFileInfo::exists(file)) {
        text = XmlVisReadUtf8File(file);
    } else {
        text = QString::fromUtf8(Fetch(AUrl, QStringLiteral("arkusza wizualizacji")));
        changed = true;
    }
    text = XmlVisStripBom(text);
    const QString prefix = XmlVisUpLevels(path);

    static const QRegularExpression include(
        QStringLiteral(R"((<xsl:(?:include|import)\b[^>]*?\bhref\s*=\s*")([^"]+)("))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<QRegularExpressionMatch> includes;
    for (auto it = include.globalMatch(text); it.hasNext();)
        includes.push_back(it.next());
    // Replacing from the last match to the first keeps the stored positions of the earlier ones
    // valid, as each replacement may change the text's length.
    for (auto m = includes.rbegin(); m != includes.rend(); ++m) {
        const QString href = m->captured(2);
        const QString absolute = ResolveRelativeUrl(AUrl, href);
        CacheStylesheet(absolute, ADepth + 1);
        const QString local = prefix + XmlVisServerPath(absolute);
        // In a sheet already rewritten, the reference resolves to the same address and gives the
        // same local path. Nothing changes then, and the file is not written again.
        if (local != href) {
            text.replace(m->capturedStart(2), m->capturedLength(2), local);
            changed = true;
        }
    }

    // Finds quoted addresses of .xsd and .xml files, as used in XPath expressions. Once rewritten
    // to a relative path they no longer match, so a later pass leaves them alone.
    static const QRegularExpression dictionary(
        QStringLiteral(R"('(https?://crd\.gov\.pl/[^'"\s<>]*\.(?:xsd|xml))')"), QRegularExpression::CaseInsensitiveOption);
    std::vector<QRegularExpressionMatch> dictionaries;
    for (auto it = dictionary.globalMatch(text); it.hasNext();)
        dictionaries.push_back(it.next());
    for (auto m = dictionaries.rbegin(); m != dictionaries.rend(); ++m) {
        const QString address = m->captured(1);
        CacheResource(address);
        text.replace(m->capturedStart(1), m->capturedLength(1), prefix + XmlVisServerPath(address));
        changed = true;
    }

    if (changed) {
        MakeFolder(QFileInfo(file).path());
        // Here an existing file must be replaced, unlike in CacheResource, because the new text
        // holds the rewritten references.
        XmlVisWriteFile(file, text.toUtf8(), false);
    }
}

QString TXmlVisualization::StyleFile(const QString& AStyleUrl)
{
    CacheStylesheet(AStyleUrl, 0);
    return CacheFileOf(AStyleUrl);
}

QString TXmlVisualization::ToHtml(const QString& AXml)
{
    const QString styleUrl = StyleUrlOf(AXml);
    if (styleUrl.isEmpty())
        throw EXmlVisualizationError(QStringLiteral("Dokument nie ma wzoru Ministerstwa Finansów (") + XmlVisHost
                                     + QStringLiteral(") - brak wizualizacji urzędowej."));
    // The whole set of sheets must be in place before the transformation, which reads them from
    // disk.
    const QString styleFile = StyleFile(styleUrl);
    TXmlDocument document;
    try {
        document = TXmlDocument::Parse(XmlVisTextToUtf8(AXml));
    } catch (const EXmlParseError& e) {
        throw EXmlVisualizationError(QStringLiteral("Dokument nie jest poprawnym XML: %1").arg(e.Reason().trimmed()));
    }
    try {
        return XsltTransform(document, styleFile, HostFolder());
    } catch (const EXsltStylesheetUnreadable& e) {
        // A damaged copy would be found in the cache and fail each time; removing it makes the
        // next attempt download the sheet again.
        QFile::remove(styleFile);
        throw EXmlVisualizationError(
            QStringLiteral("Arkusz wizualizacji jest nieczytelny (%1) - spróbuj ponownie.").arg(e.Message().trimmed()));
    } catch (const EXsltError& e) {
        throw EXmlVisualizationError(QStringLiteral("Błąd wizualizacji dokumentu: %1").arg(e.Message()));
    }
}

QString TXmlVisualization::UpoToHtml(const QString& AUpoXml, const QString& ADocumentName)
{
    TXmlDocument document;
    try {
        document = TXmlDocument::Parse(XmlVisTextToUtf8(AUpoXml));
    } catch (const EXmlParseError& e) {
        throw EXmlVisualizationError(QStringLiteral("UPO nie jest poprawnym XML: %1").arg(e.Reason().trimmed()));
    }
    TXmlXPath xpath(document);
    // Matching by local name finds the confirmation whatever namespace or prefix the UPO uses.
    const TXmlNode confirmation = xpath.SelectFirst(document.Root(), QStringLiteral("//*[local-name()='Potwierdzenie']"));
    if (confirmation.IsNull())
        throw EXmlVisualizationError(QStringLiteral("UPO nie zawiera potwierdzenia (element Potwierdzenie)."));

    // Used marks the children already shown under a known label, so the last loop can add the rest
    // without repeating them.
    struct TChild {
        QString Name;
        QString Value;
        bool Used = false;
    };
    std::vector<TChild> children;
    for (const TXmlNode& child : confirmation.Children())
        children.push_back({child.Name(), child.Text().trimmed()});

    QString rows;
    auto addRow = [&rows](const QString& ALabel, const QString& AValue) {
        // Both values go into one arg call, so a "%1" or "%2" inside a value is not taken for a
        // placeholder.
        rows += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(HtmlEscape(ALabel), HtmlEscape(AValue));
    };
    // The outer loop runs over the labels, so rows follow the table's order and not the file's. An
    // element that occurs twice gives two rows.
    for (const TXmlVisUpoField& field : XmlVisUpoFields) {
        const QString element = QString::fromLatin1(field.Element);
        for (TChild& child : children) {
            if (child.Name != element)
                continue;
            child.Used = true;
            addRow(QString::fromUtf8(field.Label), XmlVisUpoValue(element, child.Value));
        }
    }
    // Elements without a label still appear, under their own names and with unconverted values, so
    // new fields of a later schema are not lost.
    for (const TChild& child : children)
        if (!child.Used)
            addRow(child.Name, child.Value);

    const QString version = confirmation.Attribute(QStringLiteral("wersjaSchemy")).trimmed();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Urzędowe Poświadczenie Odbioru</title>\n<style>\n");
    html += QString::fromLatin1(XmlVisUpoStyle);
    html += QStringLiteral("</style>\n</head>\n<body>\n<h1>Urzędowe Poświadczenie Odbioru dokumentu elektronicznego</h1>\n");
    if (!ADocumentName.isEmpty())
        html += QStringLiteral("<p>%1</p>\n").arg(HtmlEscape(ADocumentName));
    // The rows are joined with plus instead of arg, since their text may contain percent signs
    // followed by digits.
    html += QStringLiteral("<table>\n") + rows + QStringLiteral("</table>\n<div class=\"uwaga\">Podgląd danych UPO zapisanego w programie");
    if (!version.isEmpty())
        html += QStringLiteral(" (wersja schematu ") + HtmlEscape(version) + QLatin1Char(')');
    html += QStringLiteral(". Dokumentem potwierdzającym złożenie jest plik XML UPO podpisany przez Ministerstwo Finansów.</div>\n"
                           "</body>\n</html>\n");
    return html;
}
