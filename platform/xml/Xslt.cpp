/*
 * Runs an XSLT stylesheet over a parsed document and returns the result as text, with file reads
 * confined to one folder and writes and network use refused. XsltTransform keeps a TXsltSandbox on
 * its stack and makes it current for the thread; the process-wide callbacks of libxslt find it
 * there, test addresses against its root and record refusals and messages in it. A refusal
 * recorded there fails the transformation, even if the library went on without the resource.
 * XsltSandboxPrefs has to run before a stylesheet is compiled, since it installs those callbacks.
 */
#include "platform/xml/Xslt.h"
#include "platform/rtl/LibraryText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// What the transformation running on this thread may read, and what it was refused or told.
struct TXsltSandbox {
    QString Root;          // canonical, without a trailing "/"
    QStringList Refusals;  // addresses of refused reads, writes and network use
    QString Pending;       // an unfinished line of the processor's messages
    QStringList Messages;
};

// The loader and the security checks receive no pointer of ours, so they find the sandbox through
// the thread they run on. Null while no transformation runs.
thread_local TXsltSandbox* XsltCurrentSandbox = nullptr;

// The "/" is added before the prefix test so that a sibling folder with a longer name fails: with
// root /a/xsl, /a/xsl/b.xsl is inside and /a/xsl2/b.xsl is not. An empty root, which a folder that
// does not exist gives, admits nothing.
bool XsltInsideRoot(const QString& ACanonical, const QString& ARoot)
{
    return !ARoot.isEmpty() && (ACanonical == ARoot || ACanonical.startsWith(ARoot + QLatin1Char('/')));
}

// The canonical file a reference names when it is a local file inside the sandbox; empty otherwise.
QString XsltSandboxFile(const QString& AReference, const TXsltSandbox& ABox)
{
    QString path;
    if (AReference.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(AReference).toLocalFile();
    else if (!AReference.contains(QLatin1String("://")))
        path = AReference;
    if (path.isEmpty())
        return QString();
    // Resolves ".." and symbolic links, so the root is compared with the file's real location. A
    // missing file gives an empty path, which is never inside the root.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return XsltInsideRoot(canonical, ABox.Root) ? canonical : QString();
}

void XsltRefuse(const QString& AWhat)
{
    if (XsltCurrentSandbox)
        XsltCurrentSandbox->Refusals.append(AWhat);
}

// The processor may hand over a message in fragments, so only finished lines move to Messages.
// With "ab" pending, the text "c\nd" adds the message "abc" and leaves "d" pending.
void XsltAppendMessage(TXsltSandbox& ABox, const QString& AText)
{
    ABox.Pending += AText;
    qsizetype nl;
    while ((nl = ABox.Pending.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = ABox.Pending.left(nl).trimmed();
        ABox.Pending.remove(0, nl + 1);
        if (!line.isEmpty())
            ABox.Messages.append(line);
    }
}

void XsltMessageHandler(void* ASandbox, const char* AFormat, ...)
{
    // The handler set on a transformation context gets its box as ASandbox; the generic one, used
    // while a stylesheet compiles, is registered with null and falls back to the thread's box.
    auto* box = ASandbox ? static_cast<TXsltSandbox*>(ASandbox) : XsltCurrentSandbox;
    if (!box)
        return;
    char buffer[2048];
    va_list args;
    va_start(args, AFormat);
    std::vsnprintf(buffer, sizeof buffer, AFormat, args);
    va_end(args);
    XsltAppendMessage(*box, QString::fromUtf8(buffer));
}

// For libxslt 1 allows the access and 0 denies it. Without a current sandbox the read is denied
// too, though nothing is recorded.
int XsltCheckRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* APath)
{
    const QString path = QString::fromUtf8(APath ? APath : "");
    if (XsltCurrentSandbox && !XsltSandboxFile(path, *XsltCurrentSandbox).isEmpty())
        return 1;
    XsltRefuse(QStringLiteral("odczyt %1").arg(path));
    return 0;
}

int XsltDenyWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* APath)
{
    XsltRefuse(QStringLiteral("zapis %1").arg(QString::fromUtf8(APath ? APath : "")));
    return 0;
}

int XsltDenyNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* AUrl)
{
    XsltRefuse(QStringLiteral("sieć %1").arg(QString::fromUtf8(AUrl ? AUrl : "")));
    return 0;
}

// Stylesheet may carry a DOCTYPE, whose internal entities are substituted; Data with a DOCTYPE is
// refused.
enum class TXsltParseRule { Stylesheet, Data };

// Parses a file the sandbox allowed. Stylesheets get their internal entities substituted; nothing external
// is loaded for either kind, since the process-wide entity loader refuses it.
xmlDocPtr XsltParseFile(const QString& AFile, const QByteArray& ABaseUrl, xmlDictPtr ADict, TXsltParseRule ARule,
                        QString& AError)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = DeviceErrorText(file);
        return nullptr;
    }
    const QByteArray data = file.readAll();
    // The cap is 268,435,456 bytes; the INT_MAX test keeps the cast to int below valid should the
    // cap grow.
    if (data.size() > TXmlDocument::DefaultMaxFileBytes || data.size() > INT_MAX) {
        AError = QStringLiteral("plik %1 jest za duży").arg(AFile);
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        AError = QStringLiteral("brak pamięci");
        return nullptr;
    }
    if (ADict) {
        // Included stylesheets share the dictionary of the one that includes them, as the library expects.
        if (ctxt->dict)
            xmlDictFree(ctxt->dict);
        ctxt->dict = ADict;
        // xmlFreeParserCtxt releases one reference, so the context takes its own and the caller's
        // stays intact.
        xmlDictReference(ADict);
    }
    XmlInstallSafeLoader();
    // Clears what earlier parsing left on this thread, so the list taken after the parse names
    // only this file's denied addresses.
    XmlTakeDeniedLoads();
    int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (ARule == TXsltParseRule::Stylesheet)
        options |= XML_PARSE_NOENT;
    // Relative references inside the file are later resolved against ABaseUrl.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data.constData(), static_cast<int>(data.size()), ABaseUrl.constData(),
                                      nullptr, options);
    if (!doc || !ctxt->wellFormed) {
        // The error belongs to the parser context, so its text is copied into AError before the
        // context is freed.
        const xmlError* error = xmlCtxtGetLastError(ctxt);
        AError = QString::fromUtf8(error && error->message ? error->message : "niepoprawny XML").trimmed();
        if (error && error->line > 0)
            AError += QStringLiteral(" (wiersz %1)").arg(error->line);
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
    } else if (const QStringList denied = XmlTakeDeniedLoads(); !denied.isEmpty()) {
        // A refused external entity would otherwise just be left out of the text.
        AError = QStringLiteral("odmowa wczytania zasobu zewnętrznego (%1)").arg(denied.join(QLatin1String(", ")));
        xmlFreeDoc(doc);
        doc = nullptr;
    } else if (ARule == TXsltParseRule::Data && (doc->intSubset || doc->extSubset)) {
        AError = QStringLiteral("dokument %1 zawiera deklarację DOCTYPE").arg(AFile);
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// libxslt calls this for xsl:include, xsl:import and document(). The returned tree passes to the
// library; null reports a failed load, with the reason left in the sandbox.
xmlDocPtr XsltSandboxLoader(const xmlChar* AUri, xmlDictPtr ADict, int /*AOptions*/, void* /*ACtxt*/, xsltLoadType AType)
{
    TXsltSandbox* box = XsltCurrentSandbox;
    const QString uri = QString::fromUtf8(reinterpret_cast<const char*>(AUri ? AUri : BAD_CAST ""));
    const QString file = box ? XsltSandboxFile(uri, *box) : QString();
    if (file.isEmpty()) {
        XsltRefuse(QStringLiteral("odczyt %1").arg(uri));
        return nullptr;
    }
    QString error;
    xmlDocPtr doc = XsltParseFile(file, QFile::encodeName(file), ADict,
                                  AType == XSLT_LOAD_DOCUMENT ? TXsltParseRule::Data : TXsltParseRule::Stylesheet, error);
    // The box cannot be null here, since without one the file is empty and the function has
    // returned. The added line break completes the message, so the next one does not run into it.
    if (!doc)
        XsltAppendMessage(*box, error + QLatin1Char('\n'));
    return doc;
}

// Installs the callbacks once, with first callers on other threads waiting until that is done. The
// preferences are shared by all transformations and never freed.
xsltSecurityPrefsPtr XsltSandboxPrefs()
{
    static xsltSecurityPrefsPtr prefs = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        XmlInstallSafeLoader();
        exsltRegisterAll();
        xsltSetLoaderFunc(XsltSandboxLoader);
        xsltSetGenericErrorFunc(nullptr, XsltMessageHandler);
        prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, XsltCheckRead);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, XsltDenyWrite);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, XsltDenyWrite);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, XsltDenyNetwork);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, XsltDenyNetwork);
        // Includes and imports are checked against the default preferences, document() against the context's.
        xsltSetDefaultSecurityPrefs(prefs);
    });
    // Process-wide as the entity loader: put back should another part of the process have changed them.
    if (xsltGetDefaultSecurityPrefs() != prefs)
        xsltSetDefaultSecurityPrefs(prefs);
    xsltSetLoaderFunc(XsltSandboxLoader);
    return prefs;
}

// Makes a sandbox current for as long as the scope lives, then puts back the previous one, also
// when an exception leaves the block. A transformation nested on the same thread thus returns to
// the outer one's sandbox.
class TXsltSandboxScope {
public:
    explicit TXsltSandboxScope(TXsltSandbox& ABox) : FPrevious(XsltCurrentSandbox) { XsltCurrentSandbox = &ABox; }
    ~TXsltSandboxScope() { XsltCurrentSandbox = FPrevious; }
    TXsltSandboxScope(const TXsltSandboxScope&) = delete;
    TXsltSandboxScope& operator=(const TXsltSandboxScope&) = delete;

private:
    TXsltSandbox* FPrevious;
};

QString XsltFailureText(TXsltSandbox& ABox, const QString& AFallback)
{
    // Pushes out a last message that came without a line break.
    XsltAppendMessage(ABox, QStringLiteral("\n"));
    QStringList parts;
    for (const QString& refusal : std::as_const(ABox.Refusals))
        parts.append(QStringLiteral("odmowa dostępu (%1)").arg(refusal));
    parts.append(ABox.Messages);
    // Refusals come first, then messages, each text once: "odczyt a.xml" refused twice and the
    // message "m" give "odmowa dostępu (odczyt a.xml); m".
    parts.removeDuplicates();
    return parts.isEmpty() ? AFallback : parts.join(QLatin1String("; "));
}

// Without a named encoding, or with one Qt has no decoder for, the bytes are read as UTF-8.
QString XsltDecodeOutput(const xmlChar* AText, int ALength, const xmlChar* AEncoding)
{
    const QByteArray bytes(reinterpret_cast<const char*>(AText), ALength);
    if (AEncoding) {
        QStringDecoder decoder(reinterpret_cast<const char*>(AEncoding));
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

QString XsltTransform(const TXmlDocument& ADocument, const QString& AStylesheetFile, const QString& AReadRoot)
{
    xsltSecurityPrefsPtr prefs = XsltSandboxPrefs();
    if (ADocument.IsNull())
        throw EXsltError(QStringLiteral("brak dokumentu do przekształcenia"));

    TXsltSandbox box;
    box.Root = QFileInfo(AReadRoot).canonicalFilePath();
    // Must be in place before anything is compiled: with no current sandbox the loader refuses
    // every file and messages are lost.
    TXsltSandboxScope scope(box);

    const QString stylesheetFile = XsltSandboxFile(AStylesheetFile, box);
    // Empty both for a missing file and for one outside the folder; exists() only chooses the
    // message.
    if (stylesheetFile.isEmpty())
        throw EXsltStylesheetUnreadable(QFileInfo::exists(AStylesheetFile)
                                            ? QStringLiteral("arkusz %1 leży poza dozwolonym folderem").arg(AStylesheetFile)
                                            : QStringLiteral("brak pliku %1").arg(AStylesheetFile));
    QString parseError;
    xmlDocPtr styleDoc = XsltParseFile(stylesheetFile, QFile::encodeName(stylesheetFile), nullptr,
                                       TXsltParseRule::Stylesheet, parseError);
    if (!styleDoc)
        throw EXsltStylesheetUnreadable(parseError);

    // On success the stylesheet owns styleDoc and frees it with itself; on failure the tree is
    // still ours to free.
    xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc);
    if (!style) {
        xmlFreeDoc(styleDoc);
        throw EXsltError(XsltFailureText(box, QStringLiteral("arkusz nie jest poprawnym XSLT")));
    }
    // The library can return a stylesheet despite errors in it, so its error count is checked as
    // well.
    if (style->errors != 0 || !box.Refusals.isEmpty()) {
        xsltFreeStylesheet(style);
        throw EXsltError(XsltFailureText(box, QStringLiteral("arkusz nie jest poprawnym XSLT")));
    }

    auto* source = static_cast<xmlDocPtr>(ADocument.Handle());
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, source);
    if (!ctxt) {
        xsltFreeStylesheet(style);
        throw EXsltError(QStringLiteral("brak pamięci"));
    }
    xsltSetCtxtSecurityPrefs(prefs, ctxt);
    xsltSetTransformErrorFunc(ctxt, &box, XsltMessageHandler);
    xmlDocPtr result = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, ctxt);
    // A tree may come back from a run that was stopped, for instance by xsl:message with
    // terminate="yes", so the state decides too. It is read before the context is freed.
    const bool failed = !result || ctxt->state != XSLT_STATE_OK || !box.Refusals.isEmpty();
    xsltFreeTransformContext(ctxt);

    QString output;
    if (!failed) {
        xmlChar* text = nullptr;
        int length = 0;
        const bool saved = xsltSaveResultToString(&text, &length, result, style) == 0;
        if (saved) {
            const xmlChar* encoding = nullptr;
            // Looks through the stylesheet and its imports, as the encoding may be declared in an
            // imported one. The pointer belongs to the stylesheet, so decoding comes before that
            // is freed.
            XSLT_GET_IMPORT_PTR(encoding, style, encoding);
            // An empty result is saved successfully with a null text and becomes an empty string.
            output = XsltDecodeOutput(text ? text : BAD_CAST "", text ? length : 0, encoding);
        }
        xmlFree(text);
        if (!saved) {
            xmlFreeDoc(result);
            xsltFreeStylesheet(style);
            throw EXsltError(XsltFailureText(box, QStringLiteral("nie można zapisać wyniku przekształcenia")));
        }
    }
    if (result)
        xmlFreeDoc(result);
    xsltFreeStylesheet(style);
    // Thrown only now, after the result and the stylesheet are freed, since no holder would
    // release them.
    if (failed)
        throw EXsltError(XsltFailureText(box, QStringLiteral("przekształcenie przerwane")));
    return output;
}
