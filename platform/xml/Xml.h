#pragma once
// Our layer over libxml2: a DOM that reads and writes documents, compiled XSD schemas and validation
// with every error's message, line, column and node path.
//
// Safety: documents are parsed with the network off, entities are never expanded, no DTD is loaded and a
// document that declares a DOCTYPE is refused. One process-wide entity loader denies every external
// resource except, while a schema compiles, files inside the schema's own folder and the local files that
// an XML catalog maps (so official schemas that import by http address compile offline).
//   TXmlCatalog catalog = TXmlCatalog::Load("refdata/schemas/official/catalog.xml");
//   TXmlSchema schema = TXmlSchema::Compile(folder + "/FA_3.xsd", &catalog);
//   TXmlDocument doc = TXmlDocument::Parse(bytes);
//   std::vector<TXmlIssue> issues = schema.Validate(doc, true);

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EXmlError, Exception);
// The text is not well-formed XML or declares a DOCTYPE. The message is the reason followed by the
// position when there is one; Reason, Line and Column give them apart (0 when unknown).
class EXmlParseError : public EXmlError {
public:
    explicit EXmlParseError(const QString& AMessage, int ALine = 0, int AColumn = 0, const QString& AReason = QString())
        : EXmlError(AMessage), FLine(ALine), FColumn(AColumn), FReason(AReason.isEmpty() ? AMessage : AReason) {}
    int Line() const noexcept { return FLine; }
    int Column() const noexcept { return FColumn; }
    const QString& Reason() const noexcept { return FReason; }

private:
    int FLine;
    int FColumn;
    QString FReason;
};
// A schema could not be read or compiled; the message is the reason alone.
ARDENO_DECLARE_EXCEPTION(EXmlSchemaLoadError, EXmlError);

// Text put into XML by every writer of the program. The characters XML 1.0 forbids are dropped (below U+0020
// other than TAB, CR and LF; a surrogate without its pair; U+FFFE and U+FFFF): a file holding one is not
// well-formed and every reader refuses it. "&", "<" and ">" are always escaped; the flags add the rest.
enum TXmlEscapeFlag : unsigned {
    xefQuote = 1,              // " as &quot;
    xefApostrophe = 2,         // ' as &apos;
    xefCarriageReturn = 4,     // CR as &#xD;, as canonical text writes it
    xefBreaksAsSpaces = 8,     // TAB, CR and LF as spaces
    xefCanonicalAttribute = 16 // an attribute value as canonicalisation writes it: " escaped, ">" kept, TAB/LF/CR as references
};
void XmlAppendEscaped(QString& AOut, QStringView AText, unsigned AFlags = xefQuote | xefApostrophe);
QString XmlEscaped(QStringView AText, unsigned AFlags = xefQuote | xefApostrophe);
// AText without the characters XML forbids (for text the XML layer escapes itself).
QString XmlAllowedText(const QString& AText);

// The message of a document refused for its DOCTYPE, for readers that check before parsing.
QString XmlDoctypeRefusal();

// One error of parsing or validation.
struct TXmlIssue {
    QString Message;   // the reason, trimmed: in Polish for a document that is not well-formed or not valid
    QString Original;  // the library's own reason of such a document, for the log
    int Line = 0;      // 0 when unknown
    int Column = 0;    // 0 when unknown
    QString Path;      // XPath of the failing node; empty when none
    // The reason followed by " (" + path + ")" when there is a path.
    QString Text() const;
};

// Official web addresses mapped to local files. Lookups are exact; relative "uri" values of a catalog file
// are taken against the catalog's folder and percent-decoded.
class TXmlCatalog {
public:
    // Reads an OASIS XML catalog (its "system" and "uri" entries). Raises EXmlError for a missing or
    // malformed file.
    static TXmlCatalog Load(const QString& AFileName);
    void Add(const QString& AAddress, const QString& ALocalFile);
    // The local file for the address; empty when the address is not mapped.
    QString Resolve(const QString& AAddress) const;
    // Whether the file (canonical path) is one the catalog maps to.
    bool IsMappedFile(const QString& ACanonicalPath) const;
    int Count() const { return static_cast<int>(FMap.size()); }

private:
    QHash<QString, QString> FMap;
    QSet<QString> FFiles;
};

class TXmlNode {
public:
    TXmlNode() = default;
    explicit TXmlNode(void* ANode) : FNode(ANode) {}
    bool IsNull() const { return FNode == nullptr; }
    QString Name() const;          // local name
    QString NamespaceUri() const;  // empty without a namespace
    // The same as the document holds them, in UTF-8 and never null ("" when none), valid while the document
    // lives: for readers that compare many names without making strings of them.
    const char* NameUtf8() const;
    const char* NamespaceUriUtf8() const;
    QString Text() const;          // all text content below the node
    // The text of an element holding a single piece of text (as most do) as the document holds it, in
    // UTF-8 and valid while the document lives; null for any other node, an empty element among them.
    const char* SingleTextUtf8() const;
    QString Attribute(const QString& AName) const; // empty when absent
    // By local name without its prefix and without regard to ASCII case (files of other programs); empty
    // when absent.
    QString LocalAttribute(const QString& ALocalName) const;
    bool HasAttribute(const QString& AName) const;
    std::vector<TXmlNode> Children() const;        // element children in order
    // The first element child and the next element sibling (null nodes when none), for walks that make
    // no list.
    TXmlNode FirstElementChild() const;
    TXmlNode NextElementSibling() const;
    TXmlNode FirstChild(const QString& ALocalName) const; // null node when none
    QString Path() const;          // XPath of the node

    // Writing: a new element child in the parent's namespace, with an optional text.
    TXmlNode AddElement(const QString& ALocalName, const QString& AText = QString());
    void SetAttribute(const QString& AName, const QString& AValue);
    void SetText(const QString& AText);
    void* Handle() const { return FNode; }

private:
    void* FNode = nullptr;
};

class TXmlDocument {
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(TXmlDocument&&) noexcept;
    TXmlDocument& operator=(TXmlDocument&&) noexcept;
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    // More attributes on one element than any document of ours needs: such a document is refused before
    // the library parses it (the library compares attributes pairwise, so 200,000 take minutes).
    static constexpr int MaxAttributesPerElement = 100;
    // The cap of LoadFile when its caller names none.
    static constexpr qint64 DefaultMaxFileBytes = qint64(256) * 1024 * 1024;

    // Parses safely (see the header note); a leading byte-order mark is allowed. A document larger than
    // AMaxBytes (when above 0) or with an element of more than MaxAttributesPerElement attributes is
    // refused before parsing. Raises EXmlParseError.
    static TXmlDocument Parse(const QByteArray& AData, qint64 AMaxBytes = 0);
    // Parse for a document already bounded by AMaxBytes (above 0), whose one text may pass the library's
    // 10,000,000-byte text limit (a receipt carried whole inside an answer): the size cap and the attribute
    // cap still hold, a document type is still refused.
    static TXmlDocument ParseBoundedLargeTexts(const QByteArray& AData, qint64 AMaxBytes);
    // What a tree only read keeps of the white space that lays the elements out: a text of nothing but white
    // space right before a child element, or between a child element and its parent's end, is dropped with
    // Dropped. Such text means nothing in element-only content (a schema ignores it, and a simple type with
    // an element child is invalid anyway), and a big indented document spends a third of its nodes on it.
    // Only for documents of schemas without mixed content.
    enum class TLayout { Kept, Dropped };
    // The same for a tree that is only read (faster, smaller); its nodes' writing members raise EXmlError.
    static TXmlDocument ParseForReading(const QByteArray& AData, qint64 AMaxBytes = 0, TLayout ALayout = TLayout::Kept);
    // Reads a regular file of at most AMaxBytes and parses it like Parse; raises EXmlError when the file
    // cannot be read.
    static TXmlDocument LoadFile(const QString& AFileName, qint64 AMaxBytes = DefaultMaxFileBytes);
    // Bytes read into ABuffer, at most ASize; 0 at the end.
    using TReadProc = std::function<qint64(char* ABuffer, qint64 ASize)>;
    // Reads a document handed over piece by piece by ARead, streaming, and keeps the root element with its
    // attributes and, of the root's children, only those whose local name AKeep accepts. The others are
    // read through (the whole document must be well-formed) but never held, so a file far larger than
    // memory is read in little of it. As safe as Parse, with its attribute cap; raises EXmlParseError, or
    // what ARead raised.
    static TXmlDocument ParseStreamKeeping(const TReadProc& ARead, const std::function<bool(const QString&)>& AKeep);
    // The checks Parse makes before parsing, for readers that parse with another library.
    static void CheckBeforeParse(const QByteArray& AData, qint64 AMaxBytes);
    // A new document with one root element, in ANamespace when it is not empty (default namespace).
    static TXmlDocument Create(const QString& ARootName, const QString& ANamespace = QString());

    bool IsNull() const { return FDoc == nullptr; }
    TXmlNode Root() const;
    // UTF-8 with an XML declaration; indented when asked.
    QByteArray ToBytes(bool AIndent = true) const;
    void SaveToFile(const QString& AFileName, bool AIndent = true) const;
    void* Handle() const { return FDoc; }

private:
    static TXmlDocument ParseMemory(const QByteArray& AData, qint64 AMaxBytes, bool AForReading, TLayout ALayout, bool ALargeTexts = false);

    void* FDoc = nullptr;
};

// A compiled XSD schema; immutable and usable from several threads at once.
class TXmlSchema {
public:
    TXmlSchema();
    ~TXmlSchema();
    TXmlSchema(TXmlSchema&&) noexcept;
    TXmlSchema& operator=(TXmlSchema&&) noexcept;

    // Compiles the main schema file. Imports and includes are read only from the main file's folder or,
    // for addresses the catalog maps, from the mapped local files; anything else is denied. Raises
    // EXmlSchemaLoadError with the library's reasons (joined by "; ").
    static TXmlSchema Compile(const QString& AMainFile, const TXmlCatalog* ACatalog = nullptr);

    bool IsNull() const { return FSchema == nullptr; }
    // The errors of the document, in the library's order; empty when it is valid. With AAll false only the
    // first error is returned.
    std::vector<TXmlIssue> Validate(const TXmlDocument& ADocument, bool AAll = true) const;

private:
    void* FSchema = nullptr;
};

// XPath 1.0 over one document with prefixes bound to namespaces. Compiled expressions are kept, so a
// path asked for many times is compiled once. Belongs to one thread, like its document.
//   TXmlXPath xpath(doc);
//   xpath.RegisterNamespace("f", "http://crd.gov.pl/wzor/2025/06/25/13775/");
//   for (const TXmlNode& line : xpath.Select(fa, "f:FaWiersz")) ...
class TXmlXPath {
public:
    explicit TXmlXPath(const TXmlDocument& ADocument);
    ~TXmlXPath();
    TXmlXPath(const TXmlXPath&) = delete;
    TXmlXPath& operator=(const TXmlXPath&) = delete;

    void RegisterNamespace(const QString& APrefix, const QString& AUri);
    // The nodes the expression selects from the context node, in document order; raises EXmlError for an
    // expression that is not valid XPath or does not give a node set.
    std::vector<TXmlNode> Select(const TXmlNode& AContext, const QString& AExpression) const;
    // The first node selected, or a null node.
    TXmlNode SelectFirst(const TXmlNode& AContext, const QString& AExpression) const;

private:
    void* Evaluate(const TXmlNode& AContext, const QString& AExpression) const;
    void* FContext = nullptr;
    mutable QHash<QString, void*> FCompiled;
};

// Exclusive XML canonicalisation 1.0 without comments, as libxml2 computes it: of the whole document when
// AElement is null, else of the element's subtree (with the namespaces in scope that it uses). Raises
// EXmlError when the library fails.
QByteArray XmlExclusiveC14n(const TXmlDocument& ADocument, const TXmlNode& AElement = TXmlNode());

// Counts calls of the process-wide entity loader, for tests that prove an entity was never asked for.
quint64 XmlExternalLoadRequests();
// The addresses the entity loader refused on this thread since the last call (then cleared).
QStringList XmlTakeDeniedLoads();
