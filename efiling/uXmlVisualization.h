#pragma once
// Official XML documents shown as HTML through the form's published stylesheet, and a receipt (UPO) shown
// as a table of our own. Stylesheets, what they include and the code dictionaries they read are downloaded
// from the schema server once and kept in a cache folder with their references made relative, so later
// previews need no connection. The stylesheets run sandboxed (platform/xml/Xslt.h): they may read the
// cached files of the schema server and nothing else, write nothing and reach no network.
//   TXmlVisualization visualization;
//   view->SetHtml(visualization.ToHtml(xmlText));

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <functional>

ARDENO_DECLARE_EXCEPTION(EXmlVisualizationError, Exception);

// Downloads one address; raises on failure (EXmlVisualizationError for an answer the server gave).
using TXmlVisualizationDownloader = std::function<QByteArray(const QString& AUrl)>;

// GET of an https address (15 s to connect, 30 s of silence at most, no redirects, TLS verified, at most
// XmlVisualizationMaxDownloadBytes). Any other scheme is refused.
QByteArray DownloadBytes(const QString& AUrl);
// The same exchange for any http(s) address; DownloadBytes adds the https rule to it.
QByteArray DownloadVisualizationFile(const QString& AUrl);
inline constexpr qint64 XmlVisualizationMaxDownloadBytes = qint64(16) * 1024 * 1024;

// "&", "<", ">" and the double quote as entities; the apostrophe stays.
QString HtmlEscape(const QString& AText);

class TXmlVisualization {
public:
    // The public server of the electronic forms; it names the cache's host folder.
    static constexpr const char* SchemaServerHost = "crd.gov.pl";
    static constexpr int MaxIncludeDepth = 10;

    // An empty folder means DefaultCacheDir(). The folder is created only when something is written.
    explicit TXmlVisualization(const QString& ACacheDir = QString());

    static QString DefaultCacheDir();
    // The address of the document's official stylesheet; empty when it uses no form of the schema server.
    static QString StyleUrlOf(const QString& AXml);
    static bool CanVisualize(const QString& AXml) { return !StyleUrlOf(AXml).isEmpty(); }
    // The receipt page; ADocumentName is a heading line and may be empty.
    static QString UpoToHtml(const QString& AUpoXml, const QString& ADocumentName);
    // AHref against the address of the file that names it.
    static QString ResolveRelativeUrl(const QString& ABase, const QString& AHref);

    const QString& CacheDir() const { return FCacheDir; }
    const TXmlVisualizationDownloader& Downloader() const { return FDownloader; }
    void SetDownloader(TXmlVisualizationDownloader ADownloader) { FDownloader = std::move(ADownloader); }

    // The cache file of an address of the schema server; raises for another host or an unsafe path.
    QString CacheFileOf(const QString& AUrl) const;
    // Caches the stylesheet with everything it needs and returns its cached file.
    QString StyleFile(const QString& AStyleUrl);
    // The official visualisation of a document.
    QString ToHtml(const QString& AXml);

private:
    QString HostFolder() const;
    QByteArray Fetch(const QString& AUrl, const QString& AWhat) const;
    void CacheStylesheet(const QString& AUrl, int ADepth);
    void CacheResource(const QString& AUrl);
    void MakeFolder(const QString& AFolder) const;

    QString FCacheDir;
    TXmlVisualizationDownloader FDownloader;
};
