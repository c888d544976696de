/*
 * Wraps libxml2 for parsing from memory, files and streams, reading and changing nodes, compiling
 * schemas and validating, XPath, pulling nodes one by one and escaping text. The bytes of a
 * document pass a scanner that counts attributes, the parser reports errors and DOCTYPE
 * declarations into a sink, and once the library has returned the sink becomes an exception or a
 * list of issues with Polish wording. External loads go through one process-wide loader, which
 * follows a thread-local scope that is set only while a schema compiles. Nothing is thrown through
 * the library: callbacks record, and their callers raise afterwards.
 */
#include "platform/xml/Xml.h"
#include "platform/xml/XmlPullReader.h"
#include "platform/xml/XmlStreamElements.h"
#include "platform/xml/XmlStreamValidation.h"
#include "platform/xml/Xslt.h"

#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// What the entity loader may open on this thread: nothing, unless a schema is compiling.
struct TXmlLoadScope {
    // The trailing slash keeps the prefix test exact: "/a/xsd-old/x.xsd" starts with "/a/xsd" but
    // not with "/a/xsd/".
    QString Folder;                  // canonical folder of the main schema, with a trailing "/"
    const TXmlCatalog* Catalog = nullptr;
};

// Points to a local variable of the compile that is running, or is null when nothing may be
// loaded. Code that changes it puts the former value back, so a parse started from within another
// operation leaves the outer scope as it was.
thread_local const TXmlLoadScope* XmlCurrentScope = nullptr;
// Grows with every refused address on this thread until XmlTakeDeniedLoads empties it.
thread_local QStringList XmlDeniedLoads;
// Counts the requests of all threads, those allowed as well as those refused, hence the atomic.
std::atomic<quint64> XmlLoadRequests{0};

// A null pointer gives a null QString and an empty text an empty one, so a missing value can still
// be told from an empty one by the caller.
QString XmlFromUtf8(const xmlChar* AText)
{
    return AText ? QString::fromUtf8(reinterpret_cast<const char*>(AText)) : QString();
}

QByteArray XmlToUtf8(const QString& AText) { return AText.toUtf8(); }

// The pointer is borrowed from the byte array. Callers therefore keep the array in a named local
// until the library call is over; a temporary made in an earlier statement would already be gone.
const xmlChar* XmlChars(const QByteArray& AUtf8) { return reinterpret_cast<const xmlChar*>(AUtf8.constData()); }

// A local path for a file: URL or a plain path; empty for any other scheme.
QString XmlLocalPath(const QString& AUrl)
{
    if (AUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(AUrl).toLocalFile();
    // An address with a scheme other than file: gives an empty path, and the loader refuses an
    // empty path.
    if (AUrl.contains(QLatin1String("://")))
        return QString();
    // libxml2 escapes the folder of a relative include ("QEV%20Software"), so a path that is not there
    // as written is tried unescaped.
    if (AUrl.contains(QLatin1Char('%')) && !QFileInfo::exists(AUrl))
        return QUrl::fromPercentEncoding(AUrl.toUtf8());
    return AUrl;
}

// Answers each load the library asks for. It is granted only when a scope is set and the address
// leads to an existing file that lies under the folder of the scope or is a target of its catalog.
// Everything else is noted under the address as it was asked for and answered with null, which the
// library takes as a failed load.
xmlParserInputPtr XmlDenyingEntityLoader(const char* AUrl, const char* /*AId*/, xmlParserCtxtPtr ACtxt)
{
    ++XmlLoadRequests;
    const QString url = QString::fromUtf8(AUrl ? AUrl : "");
    const TXmlLoadScope* scope = XmlCurrentScope;
    QString allowed;
    if (scope) {
        // The catalog is asked first, so a web address that has a local copy is replaced before
        // the plain path rules would turn it away.
        QString local = scope->Catalog ? scope->Catalog->Resolve(url) : QString();
        if (local.isEmpty())
            local = XmlLocalPath(url);
        if (!local.isEmpty()) {
            // Symlinks are followed before the check, so a link cannot lead out of the folder.
            const QString canonical = QFileInfo(local).canonicalFilePath();
            // A file that does not exist has no canonical path, so it ends among the refused ones.
            // The catalog is a second way in because its files may lie outside the folder of the
            // schema.
            if (!canonical.isEmpty()
                && (canonical.startsWith(scope->Folder)
                    || (scope->Catalog && scope->Catalog->IsMappedFile(canonical))))
                allowed = canonical;
        }
    }
    if (allowed.isEmpty()) {
        XmlDeniedLoads.append(url);
        return nullptr;
    }
    // Opens the canonical path that was checked and not the address as it came, so that both steps
    // speak of the same file name.
    return xmlNewInputFromFile(ACtxt, QFile::encodeName(allowed).constData());
}

// The loader is process-wide: another library of the process (xmlsec1 at its start, for one) may put its own
// in its place, so every parse puts ours back before it runs.
void XmlInstallLoader()
{
    // The library is initialised once for the process, while the check of the loader below runs on
    // every call and writes only when some other loader is in place.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    if (xmlGetExternalEntityLoader() != XmlDenyingEntityLoader)
        xmlSetExternalEntityLoader(XmlDenyingEntityLoader);
}

// A malformed document makes the parser report on and on (one error per stray "<" or "&"): the first errors
// are kept and the rest only counted, so a flood of them costs little memory.
//
// Every callback handed to libxml2 in this file (errors, DOCTYPE, the tree builder's filters, input reads) only
// records what it is told or passes the event on to the library's own tree builder: none stops, halts or resets
// the parser. The library goes on reading its input after a callback returns, and a parser stopped from inside
// one (xmlStopParser frees that input) read freed memory and crashed on a file of a hundred misplaced "]]>".
// A parse that reads its input piece by piece gets no more pieces once the sink is full; a reader is not asked
// for the next node; the parser itself is stopped only between library calls.
constexpr std::size_t XmlMaxParseIssues = 100;
// Walking to the root per error made a file with an error in every record quadratic; past these the line is enough.
constexpr std::size_t XmlMaxPathIssues = 100;

// What one parse or validation has reported. Only parser and namespace errors count towards
// ParseIssues; validity errors of a schema go into Issues without a cap and never make the sink
// full. Were 130 parser errors reported, Issues would hold the first 100 and DroppedIssues would
// be 30.
struct TXmlIssueSink {
    std::vector<TXmlIssue> Issues;
    std::size_t ParseIssues = 0;
    std::size_t DroppedIssues = 0; // parser errors past the first XmlMaxParseIssues
    bool DoctypeSeen = false;
    int DoctypeLine = 0;
    int DoctypeColumn = 0;
    // Nothing more is worth parsing: the document is refused whatever follows.
    bool Full() const { return DoctypeSeen || ParseIssues >= XmlMaxParseIssues; }
};

// Namespace errors go with those of the parser, because both concern the text of the document and
// not its agreement with a schema.
bool XmlIsParserIssue(const xmlError* AError)
{
    return AError->domain == XML_FROM_PARSER || AError->domain == XML_FROM_NAMESPACE;
}

// Trimmed and never null, so the callers can choose between the wording with a name and the one
// without by testing for an empty text.
QString XmlErrorName(const char* AText) { return QString::fromUtf8(AText ? AText : "").trimmed(); }

// The parser's reason in Polish; the library's own text goes to the log when the document is refused.
QString XmlPolishParseReason(const xmlError* AError)
{
    // The library puts the names an error speaks of, such as an element or a prefix, into these
    // two strings. Their meaning depends on the code, and either may be missing.
    const QString s1 = XmlErrorName(AError->str1), s2 = XmlErrorName(AError->str2);
    switch (AError->code) {
    case XML_ERR_NO_MEMORY:
        // The library reports a text over its limit as memory it will not take.
        if (std::strstr(AError->message ? AError->message : "", "huge") != nullptr)
            return QStringLiteral("Tekst w dokumencie XML jest dłuższy, niż pozwala analiza XML - dokument nie zostanie wczytany.");
        return QStringLiteral("Brak pamięci na analizę dokumentu XML.");
    case XML_ERR_DOCUMENT_START:
    case XML_ERR_DOCUMENT_EMPTY: return QStringLiteral("Dokument jest pusty albo nie zaczyna się od elementu XML.");
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT: return QStringLiteral("Po zamknięciu elementu głównego dokument ma dalszą treść.");
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF: return QStringLiteral("Nieprawidłowe odwołanie znakowe (&#...;) - wskazuje znak niedozwolony w XML.");
    case XML_ERR_INVALID_CHAR: return QStringLiteral("Dokument zawiera znak niedozwolony w XML.");
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return QStringLiteral("Znak & nie rozpoczyna prawidłowego odwołania (w tekście zapisuje się go jako &amp;).");
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return s1.isEmpty() ? QStringLiteral("Odwołanie do nieznanej encji.") : QStringLiteral("Odwołanie do nieznanej encji &%1;.").arg(s1);
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING: return QStringLiteral("Nieobsługiwane kodowanie znaków dokumentu%1.").arg(s1.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(s1));
    case XML_ERR_INVALID_ENCODING: return QStringLiteral("Tekst dokumentu nie jest zapisany w deklarowanym kodowaniu (zwykle UTF-8).");
    case XML_ERR_LT_IN_ATTRIBUTE: return QStringLiteral("Wartość atrybutu zawiera znak <.");
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_LITERAL_NOT_STARTED:
    case XML_ERR_LITERAL_NOT_FINISHED:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED: return QStringLiteral("Nieprawidłowy zapis atrybutu - brak wartości w cudzysłowie.");
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
        return s1.isEmpty() ? QStringLiteral("Atrybut występuje w elemencie więcej niż raz.")
                            : QStringLiteral("Atrybut %1 występuje w elemencie więcej niż raz.").arg(s1);
    case XML_ERR_COMMENT_NOT_FINISHED: return QStringLiteral("Komentarz nie został zamknięty (brak -->).");
    case XML_ERR_HYPHEN_IN_COMMENT: return QStringLiteral("Komentarz zawiera niedozwolony ciąg --.");
    case XML_ERR_PI_NOT_STARTED:
    case XML_ERR_PI_NOT_FINISHED: return QStringLiteral("Nieprawidłowa instrukcja przetwarzania (<? ... ?>).");
    case XML_ERR_CDATA_NOT_FINISHED: return QStringLiteral("Sekcja CDATA nie została zamknięta (brak ]]>).");
    case XML_ERR_MISPLACED_CDATA_END: return QStringLiteral("Tekst zawiera niedozwolony ciąg ]]>.");
    case XML_ERR_RESERVED_XML_NAME: return QStringLiteral("Deklaracja XML (<?xml ...?>) nie stoi na początku dokumentu.");
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING: return QStringLiteral("Nieprawidłowa deklaracja XML (<?xml version=\"1.0\" ...?>).");
    case XML_ERR_SPACE_REQUIRED: return QStringLiteral("Brak wymaganej spacji w znaczniku.");
    case XML_ERR_NAME_REQUIRED: return QStringLiteral("Brak nazwy elementu lub atrybutu (znak < w tekście zapisuje się jako &lt;).");
    case XML_ERR_NAME_TOO_LONG: return QStringLiteral("Nazwa w dokumencie jest za długa.");
    case XML_ERR_GT_REQUIRED: return QStringLiteral("Znacznik nie jest zamknięty znakiem >.");
    case XML_ERR_LTSLASH_REQUIRED: return QStringLiteral("Brak znacznika zamykającego </...>.");
    // The library names the open element first and the closing tag second, while the Polish
    // sentence has them the other way round, hence s2 before s1. When a is closed by b, the text
    // says that /b does not fit the open a.
    case XML_ERR_TAG_NAME_MISMATCH:
        return s1.isEmpty() || s2.isEmpty() ? QStringLiteral("Znacznik zamykający nie pasuje do otwartego elementu.")
                                            : QStringLiteral("Znacznik zamykający </%1> nie pasuje do otwartego elementu <%2>.").arg(s2, s1);
    case XML_ERR_TAG_NOT_FINISHED:
        return s1.isEmpty() ? QStringLiteral("Dokument kończy się przed zamknięciem elementu.")
                            : QStringLiteral("Dokument kończy się przed zamknięciem elementu <%1>.").arg(s1);
    case XML_ERR_NOT_WELL_BALANCED: return QStringLiteral("Znaczniki otwierające i zamykające nie tworzą poprawnej struktury.");
    // An unfinished DOCTYPE gets the same text as a finished one, since the declaration would be
    // refused either way.
    case XML_ERR_DOCTYPE_NOT_FINISHED: return XmlDoctypeRefusal();
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_BOUNDARY: return QStringLiteral("Nieprawidłowe użycie encji w dokumencie.");
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
        return s1.isEmpty() ? QStringLiteral("Prefiks przestrzeni nazw nie został zadeklarowany.")
                            : QStringLiteral("Prefiks przestrzeni nazw %1 nie został zadeklarowany.").arg(s1);
    case XML_NS_ERR_QNAME: return QStringLiteral("Nieprawidłowa nazwa z prefiksem przestrzeni nazw.");
    case XML_NS_ERR_EMPTY: return QStringLiteral("Pusty adres przestrzeni nazw.");
    case XML_NS_ERR_XML_NAMESPACE: return QStringLiteral("Nieprawidłowe użycie zastrzeżonej przestrzeni nazw xml.");
    default: break;
    }
    // A code without a sentence of its own is shown by its number, which can be looked up among
    // the error codes of libxml2.
    return AError->domain == XML_FROM_NAMESPACE ? QStringLiteral("Nieprawidłowe użycie przestrzeni nazw (błąd %1).").arg(AError->code)
                                                : QStringLiteral("Nieprawidłowa struktura XML (błąd %1).").arg(AError->code);
}

// A name as the validator gives it ("{urn:...}P_1"), without its namespace.
QString XmlSchemaLocalName(const QString& AName)
{
    // Asks for a scheme and a colon inside the braces, so "{urn:x}P_1" becomes "P_1" while a
    // quantifier such as "{2}" in a quoted pattern, or a set of allowed values in braces, stays as
    // it is.
    static const QRegularExpression ns(QStringLiteral("\\{[A-Za-z][A-Za-z0-9+.-]*:[^}]*\\}"));
    return QString(AName).remove(ns);
}

// The validator's reason in Polish: the element (and attribute) it names, then what is wrong. A reason the table
// does not know keeps the library's words after the Polish element name.
QString XmlPolishSchemaReason(const QString& AMessage)
{
    // Splits a message into the element, the attribute if one is named, and the reason after the
    // colon. The dot also has to match line breaks, because a quoted value may contain them.
    static const QRegularExpression place(QStringLiteral("^Element '([^']*)'(?:, attribute '([^']*)')?: (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString prefix;
    QString reason = AMessage;
    if (const QRegularExpressionMatch m = place.match(AMessage); m.hasMatch()) {
        prefix = m.captured(2).isEmpty()
                     ? QStringLiteral("Element %1: ").arg(XmlSchemaLocalName(m.captured(1)))
                     : QStringLiteral("Element %1, atrybut %2: ").arg(XmlSchemaLocalName(m.captured(1)), XmlSchemaLocalName(m.captured(2)));
        reason = m.captured(3);
    }
    struct TRule {
        const char* Pattern;
        const char* Polish; // %1, %2... the pattern's captures
    };
    // The first pattern that matches decides. The patterns are anchored at both ends, so a reason
    // worded differently matches none of them and falls through to the library's own words. A new
    // rule must number its placeholders by the capture groups of its own pattern.
    static const TRule rules[] = {
        {"^This element is not expected\\. Expected is one of \\( (.*) \\)\\.$", "element nie jest tu oczekiwany; oczekiwany jeden z: %1."},
        {"^This element is not expected\\. Expected is \\( (.*) \\)\\.$", "element nie jest tu oczekiwany; oczekiwany: %1."},
        {"^This element is not expected\\.$", "element nie jest tu oczekiwany."},
        {"^Missing child element\\(s\\)\\. Expected is one of \\( (.*) \\)\\.$", "brak wymaganego elementu; oczekiwany jeden z: %1."},
        {"^Missing child element\\(s\\)\\. Expected is \\( (.*) \\)\\.$", "brak wymaganego elementu %1."},
        {"^Missing child element\\(s\\)\\.$", "brak wymaganego elementu."},
        {"^\\[facet 'enumeration'\\] The value '(.*)' is not an element of the set \\{(.*)\\}\\.$",
         "wartość '%1' nie należy do wartości dozwolonych: %2."},
        {"^\\[facet 'pattern'\\] The value '(.*)' is not accepted by the pattern '(.*)'\\.$",
         "wartość '%1' nie ma wymaganej postaci (wzorzec %2)."},
        {"^\\[facet 'length'\\] The value (?:'.*' )?has a length of '(\\d+)'; this differs from the allowed length of '(\\d+)'\\.$",
         "wartość ma długość %1, a wymagana jest długość %2."},
        {"^\\[facet 'minLength'\\] The value (?:'.*' )?has a length of '(\\d+)'; this underruns the allowed minimum length of '(\\d+)'\\.$",
         "wartość ma długość %1, a wymagana jest co najmniej %2."},
        {"^\\[facet 'maxLength'\\] The value (?:'.*' )?has a length of '(\\d+)'; this exceeds the allowed maximum length of '(\\d+)'\\.$",
         "wartość ma długość %1, a dozwolona jest najwyżej %2."},
        {"^\\[facet 'minInclusive'\\] The value '(.*)' is less than the minimum value allowed \\('(.*)'\\)\\.$",
         "wartość %1 jest mniejsza od najmniejszej dozwolonej (%2)."},
        {"^\\[facet 'maxInclusive'\\] The value '(.*)' is greater than the maximum value allowed \\('(.*)'\\)\\.$",
         "wartość %1 jest większa od największej dozwolonej (%2)."},
        {"^\\[facet 'minExclusive'\\] The value '(.*)' must be greater than '(.*)'\\.$", "wartość %1 musi być większa od %2."},
        {"^\\[facet 'maxExclusive'\\] The value '(.*)' must be less than '(.*)'\\.$", "wartość %1 musi być mniejsza od %2."},
        {"^\\[facet 'totalDigits'\\] The value '(.*)' has more digits than are allowed \\('(.*)'\\)\\.$",
         "wartość %1 ma więcej cyfr, niż dozwolone (%2)."},
        {"^\\[facet 'fractionDigits'\\] The value '(.*)' has more fractional digits than are allowed \\('(.*)'\\)\\.$",
         "wartość %1 ma więcej cyfr po przecinku, niż dozwolone (%2)."},
        {"^\\[facet '(.*)'\\] The value '(.*)' is not facet-valid\\.$", "wartość '%2' nie spełnia ograniczenia %1 schematu."},
        {"^'(.*)' is not a valid value of the (?:atomic|list|union) type '(.*)'\\.$", "'%1' nie jest poprawną wartością typu %2."},
        {"^'(.*)' is not a valid value of the local (?:atomic|list|union) type\\.$", "'%1' nie jest poprawną wartością tego pola."},
        {"^The attribute '(.*)' is required but missing\\.$", "brak wymaganego atrybutu %1."},
        {"^The attribute '(.*)' is not allowed\\.$", "atrybut %1 nie jest tu dozwolony."},
        {"^No matching global declaration available for the validation root\\.$",
         "schemat nie przewiduje takiego elementu głównego (zły rodzaj pliku albo przestrzeń nazw)."},
        {"^No matching global element declaration available, but demanded by the strict wildcard\\.$",
         "schemat nie przewiduje takiego elementu."},
        {"^Character content other than whitespace is not allowed because the content type is 'element-only'\\.$",
         "element nie może zawierać tekstu, tylko elementy podrzędne."},
        {"^Character content is not allowed, because the content type is empty\\.$", "element musi być pusty."},
        {"^Element content is not allowed, because the content type is (?:a simple type definition|empty)\\.$",
         "element nie może zawierać elementów podrzędnych."},
        {"^Element content is not allowed, because the type definition is simple\\.$", "element nie może zawierać elementów podrzędnych."},
        {"^The value '(.*)' does not match the fixed value constraint '(.*)'\\.$", "wartość '%1' różni się od wymaganej wartości '%2'."},
        {"^Duplicate key-sequence \\[(.*)\\] in (?:unique|key) identity-constraint '(.*)'\\.$",
         "wartość %1 powtarza się, a musi być niepowtarzalna (%2)."},
        {"^The element is not 'nillable'\\.$", "element nie może być oznaczony jako pusty (nil)."},
    };
    // Compiled once, on first use, in the order of the rules, because the loop below uses one
    // index for both lists.
    static const std::vector<QRegularExpression> compiled = [] {
        std::vector<QRegularExpression> list;
        for (const TRule& r : rules)
            list.emplace_back(QString::fromUtf8(r.Pattern), QRegularExpression::DotMatchesEverythingOption);
        return list;
    }();
    for (size_t i = 0; i < compiled.size(); ++i) {
        const QRegularExpressionMatch m = compiled[i].match(reason);
        if (!m.hasMatch())
            continue;
        const QString pattern = QString::fromUtf8(rules[i].Polish);
        QString polish;
        // The placeholders are filled in one pass and not by chained arg() calls: a captured value
        // comes from the document and may itself contain "%2", which a second replacement would
        // then fill. One digit is read after the percent sign, so a rule can use captures up to 9.
        for (qsizetype k = 0; k < pattern.size(); ++k) {
            if (pattern[k] == QLatin1Char('%') && k + 1 < pattern.size() && pattern[k + 1].isDigit()) {
                // The increment also steps over the digit, so it is not copied as text on the next
                // turn.
                polish += XmlSchemaLocalName(m.captured(pattern[++k].digitValue()));
                continue;
            }
            polish += pattern[k];
        }
        // Without the element in front the reason begins the sentence and gets a capital letter;
        // after the prefix it stays in lower case.
        return prefix.isEmpty() ? polish.left(1).toUpper() + polish.mid(1) : prefix + polish;
    }
    return prefix.isEmpty() ? QStringLiteral("Niezgodność ze schematem: %1").arg(reason) : prefix + reason;
}

// Turns an error of the library into an issue. Parser and validity errors get a Polish message and
// keep the library's text in Original; errors of any other domain keep the library's text as the
// message and leave Original empty. The path is optional because finding it means walking up to
// the root.
TXmlIssue XmlIssueFrom(const xmlError* AError, bool AWithPath = true)
{
    TXmlIssue issue;
    issue.Message = QString::fromUtf8(AError->message ? AError->message : "").trimmed();
    if (XmlIsParserIssue(AError)) {
        issue.Original = issue.Message;
        issue.Message = XmlPolishParseReason(AError);
    } else if (AError->domain == XML_FROM_SCHEMASV) {
        issue.Original = issue.Message;
        issue.Message = XmlPolishSchemaReason(issue.Message);
    }
    issue.Line = AError->line;
    // The library has no field named for the column; it passes the column of a parser error in
    // int2.
    issue.Column = AError->int2;
    if (AWithPath && AError->node) {
        // The path is allocated by the library, so it is copied and then given back with xmlFree.
        xmlChar* path = xmlGetNodePath(static_cast<xmlNodePtr>(AError->node));
        issue.Path = XmlFromUtf8(path).trimmed();
        xmlFree(path);
    }
    return issue;
}

// The handler behind the sinks of this file. Warnings are ignored, parser errors past the cap are
// only counted, and the rest is converted at once, because the error structure belongs to the
// library and is reused for the next report.
void XmlCollectIssue(void* AData, xmlErrorPtr AError)
{
    if (!AError || AError->level == XML_ERR_WARNING)
        return;
    auto* sink = static_cast<TXmlIssueSink*>(AData);
    if (XmlIsParserIssue(AError)) {
        if (sink->ParseIssues >= XmlMaxParseIssues) {
            ++sink->DroppedIssues;
            return;
        }
        ++sink->ParseIssues;
    }
    // The size is read before the new issue is added, so exactly the first 100 issues may carry a
    // path.
    sink->Issues.push_back(XmlIssueFrom(AError, sink->Issues.size() < XmlMaxPathIssues));
}

QString XmlDroppedIssuesText(const TXmlIssueSink& ASink)
{
    return ASink.DroppedIssues == 0 ? QString() : QStringLiteral("… i %1 dalszych błędów").arg(ASink.DroppedIssues);
}

// The document is refused with its first error; the library's own text of it, and how many more there were,
// go to the log.
[[noreturn]] void XmlRaiseFirstIssue(const TXmlIssueSink& ASink)
{
    // The parser can fail without having reported anything, and the refusal still needs a message.
    if (ASink.Issues.empty())
        throw EXmlParseError(QStringLiteral("Nieprawidłowa struktura XML."));
    const TXmlIssue& first = ASink.Issues.front();
    const QString dropped = XmlDroppedIssuesText(ASink);
    LogLibraryText(first.Message, dropped.isEmpty() ? first.Original : first.Original + QLatin1Char(' ') + dropped);
    // The position goes into the text for the reader and, apart from it, into the exception
    // together with the bare reason, so a caller can word its own message.
    throw EXmlParseError(first.Message + QStringLiteral(" (wiersz %1, kolumna %2)").arg(first.Line).arg(first.Column), first.Line,
                         first.Column, first.Message);
}

// Zeros stand for an unknown position; the streaming validation, which only learns that there was
// a DOCTYPE, uses them.
[[noreturn]] void XmlRefuseDoctypeDeclaration(int ALine = 0, int AColumn = 0)
{
    throw EXmlParseError(XmlDoctypeRefusal(), ALine, AColumn);
}

// A DOCTYPE refuses the document. The parser is not stopped here (see XmlMaxParseIssues): with its events
// switched off it declares none of the subset's entities and builds nothing more, and a parse reading its input
// in pieces gets no further piece.
void XmlNoteDoctype(xmlParserCtxtPtr ACtxt, TXmlIssueSink& ASink)
{
    ASink.DoctypeSeen = true;
    // The position is where the parser stands when it reports the declaration, which is already
    // past its name. Without a current input the zeros of the sink stay.
    if (ACtxt->input) {
        ASink.DoctypeLine = ACtxt->input->line;
        ASink.DoctypeColumn = ACtxt->input->col;
    }
    ACtxt->disableSAX = 1;
}

// Used where all problems should be shown at once, as for a schema that does not compile. Equal
// messages appear once, in the order they first came, and the fallback is returned when there is
// none.
QString XmlJoinIssues(const TXmlIssueSink& ASink, const QString& AFallback)
{
    QStringList parts;
    for (const TXmlIssue& issue : ASink.Issues)
        if (!issue.Message.isEmpty() && !parts.contains(issue.Message))
            parts << issue.Message;
    if (parts.isEmpty())
        return AFallback;
    const QString dropped = XmlDroppedIssuesText(ASink);
    return dropped.isEmpty() ? parts.join(QLatin1String("; ")) : parts.join(QLatin1String("; ")) + QLatin1Char(' ') + dropped;
}

QString XmlPercentDecoded(const QString& AText)
{
    return QUrl::fromPercentEncoding(AText.toUtf8());
}

} // namespace

namespace {

// XML 1.0 allows only tab, line feed and carriage return among the characters below 0x20.
bool XmlForbiddenControl(char16_t AUnit) { return AUnit < 0x20 && AUnit != u'\t' && AUnit != u'\n' && AUnit != u'\r'; }

} // namespace

// Walks the UTF-16 units once, escaping what the flags ask for and leaving out what XML cannot
// hold, so the result may be shorter than the text. The three basic escapes do not depend on a
// flag, except that a canonical attribute keeps ">" as it is. With no flags a quote or an
// apostrophe is copied unchanged.
void XmlAppendEscaped(QString& AOut, QStringView AText, unsigned AFlags)
{
    const bool canonicalAttribute = (AFlags & xefCanonicalAttribute) != 0;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = AText[i].unicode();
        // A pair is copied as a whole and the index moves over both halves. Half a pair names no
        // character and is dropped, here for a first half and below for a second one.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(AText[i + 1].unicode())) {
                AOut += AText[i];
                AOut += AText[++i];
            }
            continue;
        }
        if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF || XmlForbiddenControl(u))
            continue;
        switch (u) {
        case u'&': AOut += QLatin1String("&amp;"); break;
        case u'<': AOut += QLatin1String("&lt;"); break;
        // Canonical XML writes ">" literally in attribute values and escapes it only in text.
        case u'>':
            if (canonicalAttribute)
                AOut += QLatin1Char('>');
            else
                AOut += QLatin1String("&gt;");
            break;
        case u'"':
            if (canonicalAttribute || (AFlags & xefQuote))
                AOut += QLatin1String("&quot;");
            else
                AOut += QLatin1Char('"');
            break;
        case u'\'':
            if (!canonicalAttribute && (AFlags & xefApostrophe))
                AOut += QLatin1String("&apos;");
            else
                AOut += QLatin1Char('\'');
            break;
        // The order of the tests sets the priority: turning breaks into spaces wins over the
        // canonical form. The canonical references are needed because a parser reading a literal
        // tab or line end in an attribute turns it into a space, and a literal carriage return in
        // text into a line feed.
        case u'\t':
        case u'\n':
        case u'\r':
            if (AFlags & xefBreaksAsSpaces)
                AOut += QLatin1Char(' ');
            else if (canonicalAttribute)
                AOut += u == u'\t' ? QLatin1String("&#x9;") : u == u'\n' ? QLatin1String("&#xA;") : QLatin1String("&#xD;");
            else if (u == u'\r' && (AFlags & xefCarriageReturn))
                AOut += QLatin1String("&#xD;");
            else
                AOut += QChar(u);
            break;
        default: AOut += QChar(u);
        }
    }
}

QString XmlEscaped(QStringView AText, unsigned AFlags)
{
    QString out;
    out.reserve(AText.size() + 8);
    XmlAppendEscaped(out, AText, AFlags);
    return out;
}

// Usually nothing is wrong and the text is returned without building a new one. The first test
// counts any surrogate as bad, so a text with an emoji takes the slow way, where the loop keeps
// complete pairs and drops single halves, forbidden control characters, 0xFFFE and 0xFFFF.
QString XmlAllowedText(const QString& AText)
{
    const auto bad = [](QChar c) {
        const char16_t u = c.unicode();
        return XmlForbiddenControl(u) || QChar::isSurrogate(u) || u == 0xFFFE || u == 0xFFFF;
    };
    if (std::none_of(AText.cbegin(), AText.cend(), bad))
        return AText;
    QString out;
    out.reserve(AText.size());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = AText[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(AText[i + 1].unicode())) {
            out += AText[i];
            out += AText[++i];
        } else if (!bad(AText[i])) {
            out += AText[i];
        }
    }
    return out;
}

QString XmlDoctypeRefusal()
{
    return QStringLiteral("Deklaracja DOCTYPE jest niedozwolona.");
}

QString TXmlIssue::Text() const
{
    return Path.trimmed().isEmpty() ? Message : Message + QLatin1String(" (") + Path.trimmed() + QLatin1Char(')');
}

// --- catalog ---------------------------------------------------------------------------------------

TXmlCatalog TXmlCatalog::Load(const QString& AFileName)
{
    TXmlDocument doc = TXmlDocument::LoadFile(AFileName);
    // Relative targets are taken from the folder of the catalog file, not from the working
    // directory of the process.
    const QDir base = QFileInfo(AFileName).absoluteDir();
    TXmlCatalog catalog;
    // Looks only at the direct children of the root and passes over elements other than system and
    // uri, so entries nested deeper have no effect.
    for (const TXmlNode& entry : doc.Root().Children()) {
        QString address;
        if (entry.Name() == QLatin1String("system"))
            address = entry.Attribute(QStringLiteral("systemId"));
        else if (entry.Name() == QLatin1String("uri"))
            address = entry.Attribute(QStringLiteral("name"));
        else
            continue;
        // The target is written as a URI, so "QEV%20Software" has to become a folder name with a
        // space before it is used as a path.
        const QString target = XmlPercentDecoded(entry.Attribute(QStringLiteral("uri")));
        // One incomplete entry fails the whole load; a catalog with a part of its addresses is not
        // returned.
        if (address.isEmpty() || target.isEmpty())
            throw EXmlError(QStringLiteral("Nieprawidłowy wpis katalogu XML %1.").arg(AFileName));
        catalog.Add(address, QDir::isAbsolutePath(target) ? target : base.filePath(target));
    }
    return catalog;
}

// Stores the canonical path because the loader compares canonical paths in IsMappedFile. A file
// that does not exist has none and is kept under its absolute path. Adding an address again
// replaces the file it leads to.
void TXmlCatalog::Add(const QString& AAddress, const QString& ALocalFile)
{
    const QString canonical = QFileInfo(ALocalFile).canonicalFilePath();
    const QString file = canonical.isEmpty() ? QFileInfo(ALocalFile).absoluteFilePath() : canonical;
    FMap.insert(AAddress, file);
    FFiles.insert(file);
}

// An unknown address gives an empty text, after which the loader goes on with its rules for plain
// paths.
QString TXmlCatalog::Resolve(const QString& AAddress) const { return FMap.value(AAddress); }

bool TXmlCatalog::IsMappedFile(const QString& ACanonicalPath) const { return FFiles.contains(ACanonicalPath); }

// --- nodes -----------------------------------------------------------------------------------------

namespace {
xmlNodePtr XmlNodeOf(void* ANode) { return static_cast<xmlNodePtr>(ANode); }
}

QString TXmlNode::Name() const { return FNode ? XmlFromUtf8(XmlNodeOf(FNode)->name) : QString(); }

QString TXmlNode::NamespaceUri() const
{
    const xmlNodePtr n = XmlNodeOf(FNode);
    return n && n->ns ? XmlFromUtf8(n->ns->href) : QString();
}

// Gives the name without a conversion to QString. The pointer belongs to the document and must not
// be kept longer than it; a null node gives an empty text and not a null pointer.
const char* TXmlNode::NameUtf8() const
{
    const xmlNodePtr n = XmlNodeOf(FNode);
    return n && n->name ? reinterpret_cast<const char*>(n->name) : "";
}

const char* TXmlNode::NamespaceUriUtf8() const
{
    const xmlNodePtr n = XmlNodeOf(FNode);
    return n && n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "";
}

// Succeeds only for an element whose single child is a piece of text or CDATA and gives a pointer
// into the tree, with no copy. Null means that this short way does not apply, which is also the
// answer for an element with no content at all; the text can then be had from Text().
const char* TXmlNode::SingleTextUtf8() const
{
    const xmlNodePtr n = XmlNodeOf(FNode);
    if (!n || n->type != XML_ELEMENT_NODE || !n->children || n->children->next
        || (n->children->type != XML_TEXT_NODE && n->children->type != XML_CDATA_SECTION_NODE) || !n->children->content)
        return nullptr;
    return reinterpret_cast<const char*>(n->children->content);
}

QString TXmlNode::Text() const
{
    if (!FNode)
        return QString();
    // Mostly an element holds one piece of text: it is taken as it is, not copied out first.
    const xmlNodePtr n = XmlNodeOf(FNode);
    if (n->type == XML_ELEMENT_NODE && n->children && !n->children->next
        && (n->children->type == XML_TEXT_NODE || n->children->type == XML_CDATA_SECTION_NODE))
        return XmlFromUtf8(n->children->content);
    // Otherwise the library joins the text of all descendants into a new buffer, which has to be
    // freed here.
    xmlChar* content = xmlNodeGetContent(XmlNodeOf(FNode));
    const QString text = XmlFromUtf8(content);
    xmlFree(content);
    return text;
}

// A missing attribute gives a null text, since the library then returns a null pointer that
// XmlFromUtf8 passes on.
QString TXmlNode::Attribute(const QString& AName) const
{
    if (!FNode)
        return QString();
    const QByteArray name = XmlToUtf8(AName);
    xmlChar* value = xmlGetProp(XmlNodeOf(FNode), XmlChars(name));
    const QString text = XmlFromUtf8(value);
    xmlFree(value);
    return text;
}

// Unlike Attribute, compares names without regard to the case of ASCII letters: asking for "id"
// also finds "ID". If several attributes match, the first in document order wins.
QString TXmlNode::LocalAttribute(const QString& ALocalName) const
{
    if (!FNode || XmlNodeOf(FNode)->type != XML_ELEMENT_NODE)
        return QString();
    const QByteArray name = XmlToUtf8(ALocalName);
    for (xmlAttrPtr a = XmlNodeOf(FNode)->properties; a; a = a->next) {
        if (!a->name || qstricmp(reinterpret_cast<const char*>(a->name), name.constData()) != 0)
            continue;
        xmlChar* value = xmlNodeListGetString(XmlNodeOf(FNode)->doc, a->children, 1);
        const QString text = XmlFromUtf8(value);
        xmlFree(value);
        return text;
    }
    return QString();
}

bool TXmlNode::HasAttribute(const QString& AName) const
{
    const QByteArray name = XmlToUtf8(AName);
    return FNode && xmlHasProp(XmlNodeOf(FNode), XmlChars(name)) != nullptr;
}

// Collects only elements, so text, comments and instructions between them do not show up. Each
// call builds a new list; FirstElementChild and NextElementSibling walk the same elements without
// one.
std::vector<TXmlNode> TXmlNode::Children() const
{
    std::vector<TXmlNode> list;
    if (!FNode)
        return list;
    for (xmlNodePtr c = XmlNodeOf(FNode)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            list.emplace_back(c);
    return list;
}

TXmlNode TXmlNode::FirstElementChild() const
{
    if (!FNode)
        return TXmlNode();
    for (xmlNodePtr c = XmlNodeOf(FNode)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return TXmlNode(c);
    return TXmlNode();
}

TXmlNode TXmlNode::NextElementSibling() const
{
    if (!FNode)
        return TXmlNode();
    for (xmlNodePtr c = XmlNodeOf(FNode)->next; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return TXmlNode(c);
    return TXmlNode();
}

// Returns a null node when there is no such child. The reading members accept a null node and give
// empty answers, so lookups can be chained without a test after each step.
TXmlNode TXmlNode::FirstChild(const QString& ALocalName) const
{
    for (const TXmlNode& c : Children())
        if (c.Name() == ALocalName)
            return c;
    return TXmlNode();
}

QString TXmlNode::Path() const
{
    if (!FNode)
        return QString();
    xmlChar* path = xmlGetNodePath(XmlNodeOf(FNode));
    const QString text = XmlFromUtf8(path);
    xmlFree(path);
    return text;
}

namespace {

// A tree parsed for reading was built with XML_PARSE_COMPACT, which stores short texts inside the
// node structures, and changing such a tree is not allowed. The writing members call this first
// and raise before the library touches anything.
void XmlRequireWritable(xmlNodePtr ANode)
{
    if (ANode && ANode->doc && (ANode->doc->parseFlags & XML_PARSE_COMPACT))
        throw EXmlError(QStringLiteral("Dokument XML wczytano tylko do odczytu - nie można go zmieniać."));
}

} // namespace

// The child takes over the namespace of its parent. A null text leaves it without content, while
// an empty but not null text still goes through SetText.
TXmlNode TXmlNode::AddElement(const QString& ALocalName, const QString& AText)
{
    if (!FNode)
        throw EXmlError(QStringLiteral("Brak elementu nadrzędnego dla %1.").arg(ALocalName));
    XmlRequireWritable(XmlNodeOf(FNode));
    const QByteArray name = XmlToUtf8(ALocalName);
    // Created without content on purpose: xmlNewChild would read an "&" in it as the start of an
    // entity reference, which SetText avoids.
    xmlNodePtr child = xmlNewChild(XmlNodeOf(FNode), XmlNodeOf(FNode)->ns, XmlChars(name), nullptr);
    TXmlNode node(child);
    if (!AText.isNull())
        node.SetText(AText);
    return node;
}

// Replaces the value if the attribute exists. Characters XML cannot hold are removed first,
// because the library would store them and the saved document could not be parsed again.
void TXmlNode::SetAttribute(const QString& AName, const QString& AValue)
{
    XmlRequireWritable(XmlNodeOf(FNode));
    const QByteArray name = XmlToUtf8(AName), value = XmlToUtf8(XmlAllowedText(AValue));
    xmlSetProp(XmlNodeOf(FNode), XmlChars(name), XmlChars(value));
}

// Replaces everything inside the node, child elements included.
void TXmlNode::SetText(const QString& AText)
{
    XmlRequireWritable(XmlNodeOf(FNode));
    // xmlNodeSetContent would read "&" as an entity reference; the escaped form stores the text as is.
    const QByteArray value = XmlToUtf8(XmlAllowedText(AText));
    xmlChar* escaped = xmlEncodeSpecialChars(XmlNodeOf(FNode)->doc, XmlChars(value));
    xmlNodeSetContent(XmlNodeOf(FNode), escaped);
    xmlFree(escaped);
}

// --- documents -------------------------------------------------------------------------------------

TXmlDocument::TXmlDocument() { XmlInstallLoader(); }

// Frees the whole tree. A TXmlNode is only a pointer into it, so nodes taken from this document
// must not be used afterwards.
TXmlDocument::~TXmlDocument()
{
    if (FDoc)
        xmlFreeDoc(static_cast<xmlDocPtr>(FDoc));
}

TXmlDocument::TXmlDocument(TXmlDocument&& AOther) noexcept : FDoc(AOther.FDoc) { AOther.FDoc = nullptr; }

// The trees change places, so the one held here before lives on in the other object and is freed
// by its destructor.
TXmlDocument& TXmlDocument::operator=(TXmlDocument&& AOther) noexcept
{
    std::swap(FDoc, AOther.FDoc);
    return *this;
}

namespace {

// The characters of a tag that the scanner below looks at.
constexpr auto XmlFloodTagStop = [] {
    // Indexed by the byte as an unsigned value. The line feed is among the stops although it never
    // ends anything, because the line number has to stay right.
    std::array<bool, 256> stop{};
    for (unsigned char c : {'"', '\'', '=', '>', '\n'})
        stop[c] = true;
    return stop;
}();

// Finds the first start tag with more than AMax attributes in bytes fed piece by piece. One pass over the
// bytes, so it stays linear however the attributes are spread and wherever the pieces end.
class TXmlFloodScanner {
public:
    explicit TXmlFloodScanner(int AMax) : FMax(AMax) {}
    // True when a flooded tag has been found; its position is then in Line and Column (1-based).
    bool Feed(const char* AData, size_t ASize)
    {
        // The pointer to the piece is valid only during this call; Newlines needs it to turn
        // addresses into offsets.
        FChunk = AData;
        for (size_t i = 0; i < ASize && !FFound;)
            i = Step(AData, ASize, i);
        // Moved on only after the loop, because the steps add their place within the piece to the
        // base. After a first piece of 100 bytes, byte 10 of the second has the offset 110.
        FBase += static_cast<qint64>(ASize);
        return FFound;
    }
    bool Found() const { return FFound; }
    qint64 Offset() const { return FTagOffset; }
    int Line() const { return FTagLine; }
    int Column() const { return FTagColumn; }

private:
    // All the scanner knows between two bytes lies in the state and the fields below, so a piece
    // may end in the middle of a tag, a quoted value or an opening sequence. sHead is the moment
    // after "<" when the kind of markup is not yet known; sDecl serves end tags and declarations,
    // which both end at the next ">".
    enum TState { sText, sHead, sTag, sComment, sCData, sPi, sDecl };

    // Jumps from one line feed to the next and remembers where the line after it begins, from
    // which the column of a tag is later worked out.
    void Newlines(const char* AFrom, const char* ATo)
    {
        for (const char* p = AFrom; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(ATo - p)))) != nullptr; ++p) {
            ++FLine;
            FLineStart = FBase + (p - FChunk) + 1;
        }
    }
    // The markup after "<" is known from its first characters; until then they wait in FHead.
    void Decide()
    {
        const std::string_view h = FHead;
        // True while the characters so far are a proper beginning of the given opening. "!-" could
        // still become a comment, so the decision waits; "!D" fits neither opening and is taken as
        // a declaration.
        const auto waits = [&h](std::string_view AOpening) { return h.size() < AOpening.size() && AOpening.starts_with(h); };
        if (h[0] == '?') {
            FState = sPi;
            FPrev1 = FPrev2 = 0;
            Replay(1);
        } else if (h[0] == '/') {
            FState = sDecl;
            Replay(1);
        } else if (h[0] == '!') {
            if (waits("!--") || waits("![CDATA["))
                return;
            // The closing sequence needs two characters of its own, so what stood before must not
            // count: in "<!-->" the hyphens belong to the opening and the comment goes on.
            FPrev1 = FPrev2 = 0;
            if (h == "!--") {
                FState = sComment;
            } else if (h == "![CDATA[") {
                FState = sCData;
            } else {
                FState = sDecl;
                Replay(1);
                return;
            }
            FHead.clear();
        } else {
            FState = sTag;
            FCount = 0;
            FQuote = 0;
            Replay(0);
        }
    }
    // Hands the characters collected after "<" to the new state, since a ">" among them may
    // already end the markup. The copy is taken before FHead is cleared, and the caller has to set
    // the state first, or the characters would only be collected again.
    void Replay(size_t AFrom)
    {
        const std::string rest = FHead.substr(AFrom);
        FHead.clear();
        for (char c : rest)
            Char(c);
    }
    // One character of markup (never of text).
    void Char(char c)
    {
        switch (FState) {
        // Counts the equals signs outside quotes, one for each attribute: a="1" b="x=y" counts
        // two, because the third sign lies inside a value. A ">" inside quotes does not end the
        // tag for the same reason.
        case sTag:
            if (FQuote) {
                if (c == FQuote)
                    FQuote = 0;
            } else if (c == '"' || c == '\'') {
                FQuote = c;
            } else if (c == '=') {
                // A tag with exactly FMax attributes passes; the sign of the next one marks it as
                // found.
                if (++FCount > FMax)
                    FFound = true;
            } else if (c == '>') {
                FState = sText;
            }
            break;
        case sComment:
        case sCData: {
            // Comments end with two hyphens and CDATA with two closing brackets before the ">", so
            // the last two characters are remembered and everything else in between is ignored,
            // "<" included.
            const char close = FState == sComment ? '-' : ']';
            if (c == '>' && FPrev1 == close && FPrev2 == close)
                FState = sText;
            FPrev2 = FPrev1;
            FPrev1 = c;
            break;
        }
        case sPi:
            if (c == '>' && FPrev1 == '?')
                FState = sText;
            FPrev1 = c;
            break;
        case sDecl:
            if (c == '>')
                FState = sText;
            break;
        case sHead:
            // Nearly all markup is known from its first character; only "<!" has to wait for more.
            if (FHead.empty() && c != '!') {
                if (c == '?') {
                    FState = sPi;
                    FPrev1 = FPrev2 = 0;
                } else if (c == '/') {
                    FState = sDecl;
                } else {
                    FState = sTag;
                    FCount = 0;
                    FQuote = 0;
                    // The first character of the name goes through the tag state as well, so that
                    // even a ">" straight after "<" is dealt with there.
                    Char(c);
                }
                break;
            }
            FHead += c;
            Decide();
            break;
        case sText:
            break;
        }
    }
    // Goes from the given index through text to the next "<" and on through that markup until it
    // ends, the piece ends or a tag is found, and returns where to go on. Feed calls it again
    // until the piece is used up.
    size_t Step(const char* AData, size_t ASize, size_t AFrom)
    {
        size_t i = AFrom;
        if (FState == sText) {
            const void* lt = std::memchr(AData + i, '<', ASize - i);
            const size_t at = lt ? static_cast<size_t>(static_cast<const char*>(lt) - AData) : ASize;
            Newlines(AData + i, AData + at);
            if (!lt)
                return ASize;
            // Noted at each "<", so when the count runs over, these fields already describe the
            // tag at fault. The column counts bytes from the start of the line, beginning with 1:
            // a "<" right after a line feed is in column 1.
            FTagOffset = FBase + static_cast<qint64>(at);
            FTagLine = FLine;
            FTagColumn = static_cast<int>(FTagOffset - FLineStart) + 1;
            FState = sHead;
            i = at + 1;
        }
        for (; i < ASize && FState != sText && !FFound; ++i) {
            // Inside a tag only quotes, "=", ">" and line ends matter, and inside a quoted value only its
            // closing quote: the characters between are passed over without the step for each.
            if (FState == sTag || FState == sDecl) {
                const char* p = AData + i;
                const char* end = AData + ASize;
                if (FQuote) {
                    // Inside a value only its own kind of quote matters. The line feeds that the
                    // jump passes over are counted at once; the character it stops on is left to
                    // the code below.
                    const void* q = std::memchr(p, FQuote, static_cast<size_t>(end - p));
                    const char* stop = q ? static_cast<const char*>(q) : end;
                    Newlines(p, stop);
                    p = stop;
                } else {
                    while (p < end && !XmlFloodTagStop[static_cast<unsigned char>(*p)])
                        ++p;
                }
                i = static_cast<size_t>(p - AData);
                if (i == ASize)
                    return ASize;
            }
            if (AData[i] == '\n') {
                ++FLine;
                FLineStart = FBase + static_cast<qint64>(i) + 1;
            }
            Char(AData[i]);
        }
        return i;
    }

    int FMax;
    TState FState = sText;
    std::string FHead;
    int FCount = 0;
    char FQuote = 0;
    char FPrev1 = 0;
    char FPrev2 = 0;
    bool FFound = false;
    const char* FChunk = nullptr;
    qint64 FBase = 0;      // offset of the current piece in all bytes fed
    int FLine = 1;
    qint64 FLineStart = 0; // offset where the current line begins
    qint64 FTagOffset = -1;
    int FTagLine = 0;
    int FTagColumn = 0;
};

[[noreturn]] void XmlRefuseFlood(const TXmlFloodScanner& AScanner, int AMax)
{
    const QString reason = QStringLiteral("Element ma więcej niż %1 atrybutów - dokument nie zostanie wczytany.").arg(AMax);
    throw EXmlParseError(reason + QStringLiteral(" (wiersz %1, kolumna %2)").arg(AScanner.Line()).arg(AScanner.Column()),
                         AScanner.Line(), AScanner.Column(), reason);
}

} // namespace

// Both checks run over the whole document before the parser sees a byte. A limit of zero or less
// means that the caller sets none, but INT_MAX / 2 still holds, as the library keeps many sizes
// and positions in an int. The size is tested first, so an oversized document is not scanned.
void TXmlDocument::CheckBeforeParse(const QByteArray& AData, qint64 AMaxBytes)
{
    if (AData.size() > INT_MAX / 2 || (AMaxBytes > 0 && AData.size() > AMaxBytes))
        throw EXmlParseError(QStringLiteral("Dokument XML jest za duży: ma więcej niż %1.")
                                 .arg(OutsideFileSizeText(AMaxBytes > 0 ? AMaxBytes : INT_MAX / 2)));
    TXmlFloodScanner flood(MaxAttributesPerElement);
    if (flood.Feed(AData.constData(), static_cast<size_t>(AData.size())))
        XmlRefuseFlood(flood, MaxAttributesPerElement);
}

TXmlDocument TXmlDocument::Parse(const QByteArray& AData, qint64 AMaxBytes)
{
    return ParseMemory(AData, AMaxBytes, false, TLayout::Kept);
}

// XML_PARSE_HUGE lifts the library's own limits on the length of a text, so a limit on the whole
// document is required in their place; without one the call raises.
TXmlDocument TXmlDocument::ParseBoundedLargeTexts(const QByteArray& AData, qint64 AMaxBytes)
{
    if (AMaxBytes <= 0)
        throw EXmlError(QStringLiteral("Brak limitu rozmiaru dokumentu XML."));
    return ParseMemory(AData, AMaxBytes, false, TLayout::Kept, true);
}

// The result is a read-only tree: AddElement, SetText and SetAttribute raise on its nodes.
TXmlDocument TXmlDocument::ParseForReading(const QByteArray& AData, qint64 AMaxBytes, TLayout ALayout)
{
    return ParseMemory(AData, AMaxBytes, true, ALayout);
}

namespace {

// One parse of a document in memory. The parser reads it piece by piece, so that a document refused early
// (a DOCTYPE, a flood of errors) is not read to its end: once the sink is full the input ends.
struct TXmlMemoryParse {
    TXmlIssueSink Sink;
    const QByteArray* Data = nullptr;
    qsizetype At = 0;
    // White space held back until the next event tells whether it is layout (see XmlLayoutCharacters).
    std::string Held;
    // Tells whether Held counts. Dropping layout only clears this flag; the old characters stay in
    // the buffer until the next held piece overwrites them.
    bool Holding = false;
};

// The library hands its parser context to the callbacks. Its _private field is set before the
// reading starts, so the reference holds for the whole parse.
TXmlMemoryParse& XmlMemoryParseOf(void* ACtxt) { return *static_cast<TXmlMemoryParse*>(static_cast<xmlParserCtxtPtr>(ACtxt)->_private); }

// Copies the next piece into the buffer of the library; 0 means the end of the input. A full sink
// ends it early, and the parser then sees a document cut short, which does no harm as the document
// is refused anyway.
int XmlMemoryRead(void* AContext, char* ABuffer, int ALength)
{
    auto* parse = static_cast<TXmlMemoryParse*>(AContext);
    if (parse->Sink.Full())
        return 0;
    const qsizetype n = std::min<qsizetype>(ALength, parse->Data->size() - parse->At);
    if (n <= 0)
        return 0;
    std::memcpy(ABuffer, parse->Data->constData() + parse->At, static_cast<size_t>(n));
    parse->At += n;
    return static_cast<int>(n);
}

// The bytes belong to the caller of the parse, so there is nothing to close.
int XmlMemoryClose(void*) { return 0; }

void XmlMemoryIssue(void* ACtxt, xmlErrorPtr AError)
{
    if (static_cast<xmlParserCtxtPtr>(ACtxt)->_private)
        XmlCollectIssue(&XmlMemoryParseOf(ACtxt).Sink, AError);
}

void XmlMemoryRefuseDoctype(void* ACtxt, const xmlChar*, const xmlChar*, const xmlChar*)
{
    XmlNoteDoctype(static_cast<xmlParserCtxtPtr>(ACtxt), XmlMemoryParseOf(ACtxt).Sink);
}

// The four white-space characters of XML; a no-break space, for one, is content. A piece of length
// zero counts as blank.
bool XmlIsBlank(const xmlChar* AText, int ALength)
{
    return std::all_of(AText, AText + ALength, [](xmlChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The held white space becomes text after all.
void XmlReleaseHeld(void* ACtxt, TXmlMemoryParse& AParse)
{
    if (!AParse.Holding)
        return;
    // Cleared first and then passed on. The callers release before they handle their own event, so
    // the white space stays in front of what follows it.
    AParse.Holding = false;
    xmlSAX2Characters(ACtxt, reinterpret_cast<const xmlChar*>(AParse.Held.data()), static_cast<int>(AParse.Held.size()));
}

// Text as the tree builder takes it, less the layout (see TXmlDocument::TLayout): a piece of nothing but
// white space, not continuing a text, followed by a start tag or, after a child element, by the end tag.
// What follows is told by the next event, not by the input, which may end where a piece of it ends.
void XmlLayoutCharacters(void* ACtxt, const xmlChar* AText, int ALength)
{
    TXmlMemoryParse& parse = XmlMemoryParseOf(ACtxt);
    const bool blank = XmlIsBlank(AText, ALength);
    // More white space only lengthens what is held, as the library may deliver one run in several
    // pieces. Anything else proves that the run was the start of a text: two spaces followed by
    // "a" are stored as those three characters.
    if (parse.Holding) {
        if (blank) {
            parse.Held.append(reinterpret_cast<const char*>(AText), static_cast<size_t>(ALength));
            return;
        }
        XmlReleaseHeld(ACtxt, parse);
    } else if (blank) {
        const xmlNodePtr parent = static_cast<xmlParserCtxtPtr>(ACtxt)->node;
        const xmlNodePtr last = parent ? parent->last : nullptr;
        // White space right after text or CDATA continues it and is not layout. Before the first
        // child, or after an element, a comment or an instruction, it may be layout, so it waits
        // for the next event.
        if (parent && (!last || (last->type != XML_TEXT_NODE && last->type != XML_CDATA_SECTION_NODE))) {
            parse.Holding = true;
            parse.Held.assign(reinterpret_cast<const char*>(AText), static_cast<size_t>(ALength));
            return;
        }
    }
    xmlSAX2Characters(ACtxt, AText, ALength);
}

void XmlLayoutStart(void* ACtxt, const xmlChar* ALocal, const xmlChar* APrefix, const xmlChar* AUri, int ANamespaces,
                    const xmlChar** ADeclarations, int AAttributes, int ADefaulted, const xmlChar** AValues)
{
    XmlMemoryParseOf(ACtxt).Holding = false; // layout before a start tag
    xmlSAX2StartElementNs(ACtxt, ALocal, APrefix, AUri, ANamespaces, ADeclarations, AAttributes, ADefaulted, AValues);
}

// An element that holds nothing but a space keeps it as its text, because no child element
// precedes the end tag. When the last child is an element, the space before the end tag is
// indentation and is dropped.
void XmlLayoutEnd(void* ACtxt, const xmlChar* ALocal, const xmlChar* APrefix, const xmlChar* AUri)
{
    TXmlMemoryParse& parse = XmlMemoryParseOf(ACtxt);
    if (parse.Holding) {
        const xmlNodePtr parent = static_cast<xmlParserCtxtPtr>(ACtxt)->node;
        if (parent && parent->last && parent->last->type == XML_ELEMENT_NODE)
            parse.Holding = false; // layout after the last child element
        else
            XmlReleaseHeld(ACtxt, parse);
    }
    xmlSAX2EndElementNs(ACtxt, ALocal, APrefix, AUri);
}

// CDATA, comments, instructions and references do not make the white space before them layout, so
// the four handlers from here on first put it into the tree and then pass on their own event.
void XmlLayoutCData(void* ACtxt, const xmlChar* AText, int ALength)
{
    XmlReleaseHeld(ACtxt, XmlMemoryParseOf(ACtxt));
    xmlSAX2CDataBlock(ACtxt, AText, ALength);
}

void XmlLayoutComment(void* ACtxt, const xmlChar* AText)
{
    XmlReleaseHeld(ACtxt, XmlMemoryParseOf(ACtxt));
    xmlSAX2Comment(ACtxt, AText);
}

void XmlLayoutPi(void* ACtxt, const xmlChar* ATarget, const xmlChar* AData)
{
    XmlReleaseHeld(ACtxt, XmlMemoryParseOf(ACtxt));
    xmlSAX2ProcessingInstruction(ACtxt, ATarget, AData);
}

void XmlLayoutReference(void* ACtxt, const xmlChar* AName)
{
    XmlReleaseHeld(ACtxt, XmlMemoryParseOf(ACtxt));
    xmlSAX2Reference(ACtxt, AName);
}

} // namespace

// The common way for parsing from memory: check the bytes, connect the callbacks to a local parse
// state, let the library read, and then either raise or hand the tree over. The flags choose a
// read-only tree, dropped layout and long texts. The tree is given out only when no DOCTYPE was
// seen and the document was well-formed.
TXmlDocument TXmlDocument::ParseMemory(const QByteArray& AData, qint64 AMaxBytes, bool AForReading, TLayout ALayout, bool ALargeTexts)
{
    XmlInstallLoader();
    CheckBeforeParse(AData, AMaxBytes);

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXmlError(QStringLiteral("Brak pamięci na analizę XML."));
    TXmlMemoryParse parse;
    parse.Data = &AData;
    // Has to come before the read, since the callbacks find their state through this field.
    ctxt->_private = &parse;
    ctxt->sax->serror = XmlMemoryIssue;
    ctxt->sax->internalSubset = XmlMemoryRefuseDoctype;
    if (ALayout == TLayout::Dropped) {
        // Both, so that the parser's own guess at ignorable white space never decides.
        ctxt->sax->characters = XmlLayoutCharacters;
        ctxt->sax->ignorableWhitespace = XmlLayoutCharacters;
        ctxt->sax->startElementNs = XmlLayoutStart;
        ctxt->sax->endElementNs = XmlLayoutEnd;
        ctxt->sax->cdataBlock = XmlLayoutCData;
        ctxt->sax->comment = XmlLayoutComment;
        ctxt->sax->processingInstruction = XmlLayoutPi;
        ctxt->sax->reference = XmlLayoutReference;
    }
    const TXmlLoadScope* outer = XmlCurrentScope;
    XmlCurrentScope = nullptr; // a document never loads anything
    // A tree only read keeps its small texts inside its nodes: fewer allocations, but such a tree must never
    // change, so the nodes' writing members refuse it.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | (AForReading ? XML_PARSE_COMPACT : 0)
                        | (ALargeTexts ? XML_PARSE_HUGE : 0);
    // The context has to exist on its own before this call so that its handlers can be replaced;
    // the reading callback gets the parse state directly and not through the context.
    xmlDocPtr doc = xmlCtxtReadIO(ctxt, XmlMemoryRead, XmlMemoryClose, &parse, nullptr, nullptr, options);
    XmlCurrentScope = outer;
    // A text node over the library's limit stops the parser without clearing the well-formed flag: the tree
    // would end there, silently short.
    const bool wellFormed = ctxt->wellFormed != 0 && ctxt->errNo != XML_ERR_NO_MEMORY;
    // The context does not own the finished tree, so freeing it leaves the document in place. Its
    // flags are read before this line for the same reason they could not be read after it.
    xmlFreeParserCtxt(ctxt);
    const TXmlIssueSink& sink = parse.Sink;
    // The DOCTYPE is named before any other error: with the input cut off after it, the parser
    // usually also complains that the document is incomplete, which would hide the real reason.
    if (sink.DoctypeSeen || !doc || !wellFormed) {
        if (doc)
            xmlFreeDoc(doc);
        if (sink.DoctypeSeen)
            XmlRefuseDoctypeDeclaration(sink.DoctypeLine, sink.DoctypeColumn);
        XmlRaiseFirstIssue(sink);
    }
    TXmlDocument result;
    result.FDoc = doc;
    return result;
}

namespace {

// Connects a reading function of the program with the callback of the library and keeps what went
// wrong on the way. Each user of it looks at Error and at the scanner after the library call,
// before looking at the parser's own errors.
struct TXmlStreamInput {
    const TXmlDocument::TReadProc* Read = nullptr;
    TXmlFloodScanner Flood{TXmlDocument::MaxAttributesPerElement};
    std::exception_ptr Error;
    const TXmlIssueSink* Sink = nullptr; // once full, the input ends: the rest would only add errors
};

// The reader's input: nothing may be thrown through the library, so a failure is kept for later.
int XmlStreamRead(void* AContext, char* ABuffer, int ALength)
{
    auto* input = static_cast<TXmlStreamInput*>(AContext);
    if (input->Sink && input->Sink->Full())
        return 0;
    try {
        // The source returns the number of bytes, 0 at the end or a negative number on failure,
        // and the library uses the same convention, so the result is passed on as it is.
        const qint64 n = (*input->Read)(ABuffer, ALength);
        // Each piece is scanned before the parser gets it. Minus one makes the read fail, and the
        // caller learns the real cause from the Found() of the scanner.
        if (n > 0 && input->Flood.Feed(ABuffer, static_cast<size_t>(n)))
            return -1;
        return static_cast<int>(n);
    } catch (...) {
        input->Error = std::current_exception();
        return -1;
    }
}

struct TXmlReaderHandle {
    xmlTextReaderPtr Reader = nullptr;
    xmlDocPtr Kept = nullptr;
    // Covers each way out of the function that holds the reader, including an exception thrown by
    // the caller's visitor.
    ~TXmlReaderHandle()
    {
        if (Reader)
            xmlFreeTextReader(Reader);
        if (Kept)
            xmlFreeDoc(Kept);
    }
};

} // namespace

namespace {

// A streaming parse that builds only the root and the kept children of the root: the library's own tree
// builder gets the events of those, and the events of every other subtree are dropped as they come, so a
// skipped part costs no nodes at all.
struct TXmlKeepState {
    TXmlIssueSink Sink;
    // Points to the function of the caller, which has to live as long as the parse.
    const std::function<bool(const QString&)>* Keep = nullptr;
    xmlSAXHandler Build{}; // the library's tree builder
    int Depth = 0;         // of the element being read: 1 is the root
    bool Skipping = false; // inside a child of the root that is not kept
    bool RootSeen = false;
    // Outside the root and between its children nothing is kept either, as the reader kept none of it.
    bool Building() const { return !Skipping && Depth >= 2; }
};

// Works as for a parse from memory: the state hangs on the _private field of the parser context.
TXmlKeepState& XmlKeepStateOf(void* ACtxt) { return *static_cast<TXmlKeepState*>(static_cast<xmlParserCtxtPtr>(ACtxt)->_private); }

// Counts the depth in skipped parts too, so that the matching end tags are recognised. The
// caller's function is asked once for each child of the root, by its local name, and the answer
// holds for the whole subtree. The root itself is built without asking.
void XmlKeepStart(void* ACtxt, const xmlChar* ALocal, const xmlChar* APrefix, const xmlChar* AUri, int ANamespaces,
                  const xmlChar** ADeclarations, int AAttributes, int ADefaulted, const xmlChar** AValues)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    ++st.Depth;
    if (st.Depth == 1) {
        st.RootSeen = true;
    } else if (st.Depth == 2) {
        st.Skipping = !(*st.Keep)(XmlFromUtf8(ALocal));
    }
    if (st.Skipping)
        return;
    st.Build.startElementNs(ACtxt, ALocal, APrefix, AUri, ANamespaces, ADeclarations, AAttributes, ADefaulted, AValues);
}

// The order matters. The end of a skipped child has to be dropped before Skipping is cleared, or
// the tree builder would close an element it never opened; the depth goes down last, because the
// test for 2 means the element that is ending.
void XmlKeepEnd(void* ACtxt, const xmlChar* ALocal, const xmlChar* APrefix, const xmlChar* AUri)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    if (!st.Skipping)
        st.Build.endElementNs(ACtxt, ALocal, APrefix, AUri);
    if (st.Depth == 2)
        st.Skipping = false;
    --st.Depth;
}

// Depth is that of the element around the text: directly under the root it is 1 and the text is
// dropped, inside a kept child it is 2 or more and the text is built. The other content handlers
// below follow the same rule.
void XmlKeepCharacters(void* ACtxt, const xmlChar* AText, int ALength)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    if (st.Building())
        st.Build.characters(ACtxt, AText, ALength);
}

void XmlKeepCData(void* ACtxt, const xmlChar* AText, int ALength)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    if (st.Building())
        st.Build.cdataBlock(ACtxt, AText, ALength);
}

void XmlKeepComment(void* ACtxt, const xmlChar* AText)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    if (st.Building())
        st.Build.comment(ACtxt, AText);
}

void XmlKeepPi(void* ACtxt, const xmlChar* ATarget, const xmlChar* AData)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    if (st.Building())
        st.Build.processingInstruction(ACtxt, ATarget, AData);
}

void XmlKeepReference(void* ACtxt, const xmlChar* AName)
{
    TXmlKeepState& st = XmlKeepStateOf(ACtxt);
    if (st.Building())
        st.Build.reference(ACtxt, AName);
}

// The state is attached only after the context has been created, so an error reported before that
// has no sink and is ignored.
void XmlKeepIssue(void* ACtxt, xmlErrorPtr AError)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ACtxt);
    if (ctxt && ctxt->_private)
        XmlCollectIssue(&XmlKeepStateOf(ACtxt).Sink, AError);
}

void XmlKeepRefuseDoctype(void* ACtxt, const xmlChar*, const xmlChar*, const xmlChar*)
{
    XmlNoteDoctype(static_cast<xmlParserCtxtPtr>(ACtxt), XmlKeepStateOf(ACtxt).Sink);
}

// The library's own parser (unlike its reader) takes a short read for the end of what is there, so the
// buffer is filled as far as the source goes.
int XmlStreamReadFull(void* AContext, char* ABuffer, int ALength)
{
    int filled = 0;
    while (filled < ALength) {
        // Asks for what is still missing only: with 4000 of 10000 bytes filled, the next call may
        // bring at most 6000.
        const int n = XmlStreamRead(AContext, ABuffer + filled, ALength - filled);
        // A failure counts more than the bytes already in the buffer, since the whole parse ends
        // with an exception in any case.
        if (n < 0)
            return n;
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

// The parser context does not free its document, so the handle does it first. Code that wants to
// keep the tree takes the pointer out of myDoc and sets it to null.
struct TXmlParserHandle {
    xmlParserCtxtPtr Ctxt = nullptr;
    ~TXmlParserHandle()
    {
        if (!Ctxt)
            return;
        if (Ctxt->myDoc)
            xmlFreeDoc(Ctxt->myDoc);
        Ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(Ctxt);
    }
};

} // namespace

// Parses a stream while building only the root with its attributes and the children that AKeep
// accepts by local name. The whole input is still read and checked, so an error in a skipped part
// refuses the document as well.
TXmlDocument TXmlDocument::ParseStreamKeeping(const TReadProc& ARead, const std::function<bool(const QString&)>& AKeep)
{
    XmlInstallLoader();
    // The input and the state are declared before the parser handle and so are destroyed after it;
    // the parser holds pointers to both.
    TXmlStreamInput input;
    input.Read = &ARead;
    TXmlKeepState st;
    st.Keep = &AKeep;
    input.Sink = &st.Sink;
    // Fills the structure with the library's own tree-building handlers. They stay untouched in
    // the state, while the copy that the parser gets has its content handlers replaced by filters
    // that call them.
    xmlSAXVersion(&st.Build, 2);
    xmlSAXHandler sax = st.Build;
    sax.startElementNs = XmlKeepStart;
    sax.endElementNs = XmlKeepEnd;
    sax.characters = XmlKeepCharacters;
    sax.ignorableWhitespace = XmlKeepCharacters;
    sax.cdataBlock = XmlKeepCData;
    sax.comment = XmlKeepComment;
    sax.processingInstruction = XmlKeepPi;
    sax.reference = XmlKeepReference;
    sax.internalSubset = XmlKeepRefuseDoctype;
    sax.serror = XmlKeepIssue;
    TXmlParserHandle h;
    h.Ctxt = xmlCreateIOParserCtxt(&sax, nullptr, XmlStreamReadFull, nullptr, &input, XML_CHAR_ENCODING_NONE);
    if (!h.Ctxt)
        throw EXmlError(QStringLiteral("Brak pamięci na analizę XML."));
    h.Ctxt->_private = &st;
    xmlCtxtUseOptions(h.Ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    {
        struct TScopeGuard {
            const TXmlLoadScope* Outer = XmlCurrentScope;
            TScopeGuard() { XmlCurrentScope = nullptr; } // a document never loads anything
            ~TScopeGuard() { XmlCurrentScope = Outer; }
        } guard;
        xmlParseDocument(h.Ctxt);
    }
    // The order goes from cause to effect: a source that threw or a tag with too many attributes
    // makes the read fail, and the parser then reports an error that says nothing of the reason.
    // The DOCTYPE comes before the parser errors on the same ground.
    if (input.Error)
        std::rethrow_exception(input.Error);
    if (input.Flood.Found())
        XmlRefuseFlood(input.Flood, MaxAttributesPerElement);
    const TXmlIssueSink& sink = st.Sink;
    if (sink.DoctypeSeen)
        XmlRefuseDoctypeDeclaration(sink.DoctypeLine, sink.DoctypeColumn);
    // As in Parse: a text over the limit stops the parser and leaves the flag set.
    if (!h.Ctxt->wellFormed || h.Ctxt->errNo == XML_ERR_NO_MEMORY || !st.RootSeen || !h.Ctxt->myDoc
        || !xmlDocGetRootElement(h.Ctxt->myDoc)) {
        XmlRaiseFirstIssue(sink);
    }
    TXmlDocument result;
    // The tree changes its owner here; were myDoc not cleared, the handle would free it as well.
    result.FDoc = h.Ctxt->myDoc;
    h.Ctxt->myDoc = nullptr;
    return result;
}

TXmlDocument::TReadProc XmlTextReadProc(const QString& AText)
{
    struct TState {
        // Held by value (a shared copy), so a source made from a temporary text outlives it.
        QString Text;
        qsizetype Position = 0;
        QByteArray Pending;
        qsizetype PendingAt = 0;
    };
    // The state is shared by the returned function and its copies, so copies go on from one common
    // position and do not start the text again.
    auto state = std::make_shared<TState>();
    state->Text = AText;
    // A byte order mark at the start of the text is skipped, not passed on as a character.
    state->Position = AText.startsWith(QChar(0xFEFF)) ? 1 : 0;
    return [state](char* ABuffer, qint64 ASize) -> qint64 {
        constexpr qsizetype pieceUnits = 16384;
        TState& st = *state;
        if (st.PendingAt == st.Pending.size()) {
            // Converts at most 16384 units at a time, so a long text does not exist a second time
            // as UTF-8. Giving up a trailing first half of a pair cannot empty the piece: one of a
            // single unit is the last of the text and is not shortened. A result of 0 therefore
            // means the end.
            qsizetype units = std::min(pieceUnits, st.Text.size() - st.Position);
            if (units <= 0)
                return 0;
            // A surrogate pair stays in one piece.
            if (st.Position + units < st.Text.size() && st.Text.at(st.Position + units - 1).isHighSurrogate())
                --units;
            st.Pending = QStringView(st.Text).mid(st.Position, units).toUtf8();
            st.PendingAt = 0;
            st.Position += units;
        }
        // The library may ask for less than one converted piece; the rest waits in Pending. With
        // 16384 bytes pending and a buffer of 4000, the next five calls take 4000 four times and
        // then 384.
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(ASize), st.Pending.size() - st.PendingAt);
        std::memcpy(ABuffer, st.Pending.constData() + st.PendingAt, static_cast<size_t>(n));
        st.PendingAt += n;
        return n;
    };
}

// Reads the document as a stream and calls AVisit for each element at the given depth, where 0 is
// the root and 1 its children, together with the local name of its parent. Only one such element
// is held as a tree at a time, so memory depends on the largest of them. The node is valid only
// during the call.
void XmlVisitElementsAtDepth(const TXmlDocument::TReadProc& ARead, int ADepth,
                             const std::function<void(const QString& AParent, const TXmlNode& AElement)>& AVisit)
{
    XmlInstallLoader();
    TXmlStreamInput input;
    input.Read = &ARead;
    TXmlIssueSink sink;
    input.Sink = &sink;
    TXmlReaderHandle h;
    h.Reader = xmlReaderForIO(XmlStreamRead, nullptr, &input, nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!h.Reader)
        throw EXmlError(QStringLiteral("Brak pamięci na analizę XML."));
    xmlTextReaderSetStructuredErrorHandler(h.Reader, XmlCollectIssue, &sink);
    struct TScopeGuard {
        const TXmlLoadScope* Outer = XmlCurrentScope;
        TScopeGuard() { XmlCurrentScope = nullptr; } // a document never loads anything
        ~TScopeGuard() { XmlCurrentScope = Outer; }
    } guard;
    // One name for each depth above the visited one. A new element overwrites the name at its
    // depth, so the last entry is the parent of the element being visited.
    std::vector<QString> ancestors(static_cast<size_t>(std::max(ADepth, 0)));
    int status = xmlTextReaderRead(h.Reader);
    while (status == 1) {
        const int type = xmlTextReaderNodeType(h.Reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
            sink.DoctypeSeen = true;
            sink.DoctypeLine = xmlTextReaderGetParserLineNumber(h.Reader);
            sink.DoctypeColumn = xmlTextReaderGetParserColumnNumber(h.Reader);
            break;
        }
        // The depth the reader gives counts from 0 for the root, the same way as ADepth.
        const int depth = xmlTextReaderDepth(h.Reader);
        if (type == XML_READER_TYPE_ELEMENT && depth < ADepth) {
            ancestors[static_cast<size_t>(depth)] = XmlFromUtf8(xmlTextReaderConstLocalName(h.Reader));
        } else if (type == XML_READER_TYPE_ELEMENT && depth == ADepth) {
            // Reads on to the end of the element and builds its subtree. Null means that this
            // failed, so the status is set to an error and the loop is left.
            xmlNodePtr whole = xmlTextReaderExpand(h.Reader);
            if (!whole) {
                status = -1;
                break;
            }
            AVisit(ADepth > 0 ? ancestors[static_cast<size_t>(ADepth - 1)] : QString(), TXmlNode(whole));
            // Steps over the subtree just visited. The plain read at the end of the loop would go
            // into it, hence the continue.
            status = xmlTextReaderNext(h.Reader);
            continue;
        }
        status = xmlTextReaderRead(h.Reader);
    }
    if (input.Error)
        std::rethrow_exception(input.Error);
    if (input.Flood.Found())
        XmlRefuseFlood(input.Flood, TXmlDocument::MaxAttributesPerElement);
    if (sink.DoctypeSeen)
        XmlRefuseDoctypeDeclaration(sink.DoctypeLine, sink.DoctypeColumn);
    // 0 is the regular end of the document, and a negative number means that the reader stopped at
    // an error.
    if (status != 0) {
        XmlRaiseFirstIssue(sink);
    }
}

// The limit is given to the reading of the file and again to the parse. A reading error is raised
// again as EXmlError with the file name, while errors in the content stay EXmlParseError.
TXmlDocument TXmlDocument::LoadFile(const QString& AFileName, qint64 AMaxBytes)
{
    QByteArray data;
    try {
        data = ReadOutsideFile(AFileName, AMaxBytes);
    } catch (const EOutsideFileError& e) {
        throw EXmlError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, e.Reason()));
    }
    return Parse(data, AMaxBytes);
}

// The namespace, if given, is declared on the root without a prefix, as the default one. Elements
// added with AddElement take it over from their parent.
TXmlDocument TXmlDocument::Create(const QString& ARootName, const QString& ANamespace)
{
    XmlInstallLoader();
    TXmlDocument result;
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    const QByteArray name = XmlToUtf8(ARootName);
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, XmlChars(name), nullptr);
    xmlDocSetRootElement(doc, root);
    if (!ANamespace.isEmpty()) {
        const QByteArray ns = XmlToUtf8(ANamespace);
        xmlSetNs(root, xmlNewNs(root, XmlChars(ns), nullptr));
    }
    result.FDoc = doc;
    return result;
}

TXmlNode TXmlDocument::Root() const
{
    return FDoc ? TXmlNode(xmlDocGetRootElement(static_cast<xmlDocPtr>(FDoc))) : TXmlNode();
}

// Always writes UTF-8, whatever encoding the document was read in, because the nodes hold UTF-8.
// The buffer comes from the library and is freed after the copy; a document without a tree gives
// no bytes.
QByteArray TXmlDocument::ToBytes(bool AIndent) const
{
    if (!FDoc)
        return QByteArray();
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(static_cast<xmlDocPtr>(FDoc), &buffer, &size, "UTF-8", AIndent ? 1 : 0);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return bytes;
}

void TXmlDocument::SaveToFile(const QString& AFileName, bool AIndent) const
{
    QFile f(AFileName);
    // Made before the file is opened, since opening cuts it to zero length. A write that stores
    // fewer bytes than asked counts as a failure too.
    const QByteArray bytes = ToBytes(AIndent);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EXmlError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, DeviceErrorText(f)));
}

// --- schemas ---------------------------------------------------------------------------------------

TXmlSchema::TXmlSchema() { XmlInstallLoader(); }

TXmlSchema::~TXmlSchema()
{
    if (FSchema)
        xmlSchemaFree(static_cast<xmlSchemaPtr>(FSchema));
}

// The other object is left without a schema, so its destructor frees nothing; a later Validate on
// it raises.
TXmlSchema::TXmlSchema(TXmlSchema&& AOther) noexcept : FSchema(AOther.FSchema) { AOther.FSchema = nullptr; }

TXmlSchema& TXmlSchema::operator=(TXmlSchema&& AOther) noexcept
{
    std::swap(FSchema, AOther.FSchema);
    return *this;
}

namespace {

// Compiles with the loader opened to the schema's folder and the catalog's files only.
xmlSchemaPtr XmlCompileSchemaFile(const QString& AMainFile, const TXmlCatalog* ACatalog)
{
    XmlInstallLoader();
    const QFileInfo info(AMainFile);
    // The loader compares canonical paths, so the main file has to be canonical as well. The path
    // is empty for a file that does not exist, which gives a message of its own before the library
    // is asked.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        throw EXmlSchemaLoadError(QStringLiteral("Brak pliku schematu %1.").arg(AMainFile));
    TXmlLoadScope scope;
    // The folder of the real file: for a main file reached through a link, includes are allowed
    // where the link leads and not where it lies.
    scope.Folder = QFileInfo(canonical).absolutePath() + QLatin1Char('/');
    scope.Catalog = ACatalog;

    const QByteArray path = QFile::encodeName(canonical);
    xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(path.constData());
    if (!ctxt)
        throw EXmlSchemaLoadError(QStringLiteral("Brak pamięci na schemat %1.").arg(AMainFile));
    TXmlIssueSink sink;
    xmlSchemaSetParserStructuredErrors(ctxt, XmlCollectIssue, &sink);
    const TXmlLoadScope* outer = XmlCurrentScope;
    // The loader may open files only during the next call. The former scope is put back straight
    // after it, since this one is a local variable of the function.
    XmlCurrentScope = &scope;
    xmlSchemaPtr schema = xmlSchemaParse(ctxt);
    XmlCurrentScope = outer;
    xmlSchemaFreeParserCtxt(ctxt);
    // Any collected error refuses the schema, even if the library still returned one, so a partly
    // understood schema is not used. Warnings do not reach the sink.
    if (!schema || !sink.Issues.empty()) {
        if (schema)
            xmlSchemaFree(schema);
        throw EXmlSchemaLoadError(XmlJoinIssues(sink, QStringLiteral("Nie można skompilować schematu.")));
    }
    return schema;
}

} // namespace

TXmlSchema TXmlSchema::Compile(const QString& AMainFile, const TXmlCatalog* ACatalog)
{
    TXmlSchema result;
    result.FSchema = XmlCompileSchemaFile(AMainFile, ACatalog);
    return result;
}

// An empty list means that the document is valid. Problems in the document are returned as issues,
// while a missing schema or document and a lack of memory raise.
std::vector<TXmlIssue> TXmlSchema::Validate(const TXmlDocument& ADocument, bool AAll) const
{
    if (!FSchema || ADocument.IsNull())
        throw EXmlError(QStringLiteral("Brak schematu lub dokumentu do sprawdzenia."));
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(FSchema));
    if (!ctxt)
        throw EXmlError(QStringLiteral("Brak pamięci na sprawdzenie schematem."));
    TXmlIssueSink sink;
    xmlSchemaSetValidStructuredErrors(ctxt, XmlCollectIssue, &sink);
    const TXmlLoadScope* outer = XmlCurrentScope;
    XmlCurrentScope = nullptr;
    const int rc = xmlSchemaValidateDoc(ctxt, static_cast<xmlDocPtr>(ADocument.Handle()));
    XmlCurrentScope = outer;
    xmlSchemaFreeValidCtxt(ctxt);
    // The library can report failure by its result alone. An issue is then added, so that a failed
    // check is not taken for a valid document; a negative result means an internal error, a
    // positive one an invalid document.
    if (rc != 0 && sink.Issues.empty()) {
        TXmlIssue issue;
        issue.Message = rc < 0 ? QStringLiteral("Wewnętrzny błąd sprawdzania schematem (%1).").arg(rc)
                               : QStringLiteral("Dokument niezgodny ze schematem.");
        sink.Issues.push_back(issue);
    }
    // The whole document has been checked by now; AAll decides only how much of the result is
    // returned.
    if (!AAll && sink.Issues.size() > 1)
        sink.Issues.resize(1);
    return std::move(sink.Issues);
}

// --- streaming validation ----------------------------------------------------------------------------

namespace {

// What one streaming validation gathers: parser errors apart from validity errors, so that a document that
// is not XML raises instead of being reported as invalid.
struct TXmlStreamValidationSink {
    TXmlIssueSink Parser;
    TXmlIssueSink Validity;
};

// The library passes the pointer given with the handlers, here the sink, and no parser context, so
// no position can be noted.
void XmlStreamValidationDoctype(void* AData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<TXmlStreamValidationSink*>(AData)->Parser.DoctypeSeen = true;
}

} // namespace

TXmlStreamSchema::~TXmlStreamSchema()
{
    if (FSchema)
        xmlSchemaFree(static_cast<xmlSchemaPtr>(FSchema));
}

TXmlStreamSchema::TXmlStreamSchema(TXmlStreamSchema&& AOther) noexcept : FSchema(AOther.FSchema) { AOther.FSchema = nullptr; }

TXmlStreamSchema& TXmlStreamSchema::operator=(TXmlStreamSchema&& AOther) noexcept
{
    std::swap(FSchema, AOther.FSchema);
    return *this;
}

TXmlStreamSchema TXmlStreamSchema::Compile(const QString& AMainFile, const TXmlCatalog* ACatalog)
{
    TXmlStreamSchema result;
    result.FSchema = XmlCompileSchemaFile(AMainFile, ACatalog);
    return result;
}

// Validates while reading, without building a tree. What the parser finds wrong raises, as in a
// normal parse; what the schema finds wrong is returned as issues, and an empty list means valid.
std::vector<TXmlIssue> TXmlStreamSchema::Validate(const TXmlDocument::TReadProc& ARead, bool AAll) const
{
    if (!FSchema)
        throw EXmlError(QStringLiteral("Brak schematu do sprawdzenia dokumentu."));
    XmlInstallLoader();
    TXmlStreamInput input;
    input.Read = &ARead;
    // The library owns the buffer from here on and frees it with the parser.
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(XmlStreamRead, nullptr, &input, XML_CHAR_ENCODING_NONE);
    if (!buffer)
        throw EXmlError(QStringLiteral("Brak pamięci na sprawdzenie schematem."));
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(FSchema));
    if (!ctxt) {
        // The validation that would have taken over the buffer has not started yet, so it has to
        // be freed here.
        xmlFreeParserInputBuffer(buffer);
        throw EXmlError(QStringLiteral("Brak pamięci na sprawdzenie schematem."));
    }
    TXmlStreamValidationSink sink;
    input.Sink = &sink.Parser;
    xmlSchemaSetValidStructuredErrors(ctxt, XmlCollectIssue, &sink.Validity);
    // No handler builds anything: the validator sees the events, nothing is kept, no entity is declared.
    xmlSAXHandler sax;
    // With every handler empty the parser would deliver events to nobody; the validator puts its
    // own in between. Only the DOCTYPE callback below is set.
    std::memset(&sax, 0, sizeof(sax));
    sax.initialized = XML_SAX2_MAGIC;
    sax.internalSubset = XmlStreamValidationDoctype;
    // Parser errors reach the thread's structured handler (the validator's SAX proxy has none of its own).
    const xmlStructuredErrorFunc oldHandler = xmlStructuredError;
    void* const oldContext = xmlStructuredErrorContext;
    // This handler serves every library call on the thread, so it is set just for the validation
    // and the old one is put back right after it, before anything can be raised.
    xmlSetStructuredErrorFunc(&sink.Parser, XmlCollectIssue);
    const TXmlLoadScope* outer = XmlCurrentScope;
    XmlCurrentScope = nullptr; // a document never loads anything
    const int rc = xmlSchemaValidateStream(ctxt, buffer, XML_CHAR_ENCODING_NONE, &sax, &sink);
    XmlCurrentScope = outer;
    xmlSetStructuredErrorFunc(oldContext, oldHandler);
    xmlSchemaFreeValidCtxt(ctxt);

    // Raised in the order of cause and effect: a failed source, too many attributes, a DOCTYPE, an
    // error of the parser. Only when none of them happened do the validity issues mean anything.
    if (input.Error)
        std::rethrow_exception(input.Error);
    if (input.Flood.Found())
        XmlRefuseFlood(input.Flood, TXmlDocument::MaxAttributesPerElement);
    if (sink.Parser.DoctypeSeen)
        XmlRefuseDoctypeDeclaration();
    if (!sink.Parser.Issues.empty())
        XmlRaiseFirstIssue(sink.Parser);
    std::vector<TXmlIssue> issues = std::move(sink.Validity.Issues);
    if (rc != 0 && issues.empty()) {
        TXmlIssue issue;
        issue.Message = rc < 0 ? QStringLiteral("Wewnętrzny błąd sprawdzania schematem (%1).").arg(rc)
                               : QStringLiteral("Dokument niezgodny ze schematem.");
        issues.push_back(issue);
    }
    if (!AAll && issues.size() > 1)
        issues.resize(1);
    return issues;
}

// Feeds a text in memory through the same streaming way, converted to UTF-8 piece by piece.
std::vector<TXmlIssue> TXmlStreamSchema::Validate(const QString& AText, bool AAll) const
{
    return Validate(XmlTextReadProc(AText), AAll);
}

// --- XPath -----------------------------------------------------------------------------------------

TXmlXPath::TXmlXPath(const TXmlDocument& ADocument)
{
    // The context points into the tree of the document, so the document has to live longer than
    // this object.
    if (ADocument.IsNull())
        throw EXmlError(QStringLiteral("Brak dokumentu dla wyrażenia XPath."));
    auto* ctxt = xmlXPathNewContext(static_cast<xmlDocPtr>(ADocument.Handle()));
    if (!ctxt)
        throw EXmlError(QStringLiteral("Brak pamięci na wyrażenie XPath."));
    // The library's own report goes nowhere: a bad expression raises EXmlError instead.
    ctxt->error = [](void*, xmlErrorPtr) {};
    FContext = ctxt;
}

// The compiled expressions are kept for the lifetime of the object and freed here together with
// the context.
TXmlXPath::~TXmlXPath()
{
    for (void* compiled : std::as_const(FCompiled))
        xmlXPathFreeCompExpr(static_cast<xmlXPathCompExprPtr>(compiled));
    xmlXPathFreeContext(static_cast<xmlXPathContextPtr>(FContext));
}

// Has to happen before an expression using the prefix is evaluated. An XPath expression does not
// see the prefixes declared in the document, only those registered here.
void TXmlXPath::RegisterNamespace(const QString& APrefix, const QString& AUri)
{
    const QByteArray prefix = XmlToUtf8(APrefix), uri = XmlToUtf8(AUri);
    if (xmlXPathRegisterNs(static_cast<xmlXPathContextPtr>(FContext), XmlChars(prefix), XmlChars(uri)) != 0)
        throw EXmlError(QStringLiteral("Nie można powiązać prefiksu %1 z przestrzenią nazw.").arg(APrefix));
}

// Compiles an expression on its first use and keeps it under its text, so repeating it costs only
// the evaluation. Although const, the method changes the cache and the shared context, so one
// object must not serve two threads at once. The caller has to free the returned object.
void* TXmlXPath::Evaluate(const TXmlNode& AContext, const QString& AExpression) const
{
    xmlXPathCompExprPtr compiled = static_cast<xmlXPathCompExprPtr>(FCompiled.value(AExpression));
    if (!compiled) {
        const QByteArray expression = XmlToUtf8(AExpression);
        compiled = xmlXPathCtxtCompile(static_cast<xmlXPathContextPtr>(FContext), XmlChars(expression));
        if (!compiled)
            throw EXmlError(QStringLiteral("Nieprawidłowe wyrażenie XPath: %1").arg(AExpression));
        FCompiled.insert(AExpression, compiled);
    }
    auto* ctxt = static_cast<xmlXPathContextPtr>(FContext);
    // Set on every call, because relative expressions start from this node and the context still
    // holds that of the call before.
    ctxt->node = XmlNodeOf(AContext.Handle());
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, ctxt);
    // Only node sets are accepted: an expression such as count(*) gives a number and raises, while
    // one that finds nothing gives an empty set and does not.
    if (!result || result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        throw EXmlError(QStringLiteral("Wyrażenie XPath nie wskazuje węzłów: %1").arg(AExpression));
    }
    return result;
}

// A null context gives an empty list without evaluating anything, so even a malformed expression
// goes unnoticed in that case.
std::vector<TXmlNode> TXmlXPath::Select(const TXmlNode& AContext, const QString& AExpression) const
{
    std::vector<TXmlNode> nodes;
    if (AContext.IsNull())
        return nodes;
    auto* result = static_cast<xmlXPathObjectPtr>(Evaluate(AContext, AExpression));
    // The set may be null when nothing was found. The nodes belong to the document, so freeing the
    // result below leaves them valid.
    if (const xmlNodeSetPtr set = result->nodesetval) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i)
            nodes.emplace_back(set->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    return nodes;
}

// Evaluates the whole expression and takes the first node of the set; the search does not stop at
// the first match.
TXmlNode TXmlXPath::SelectFirst(const TXmlNode& AContext, const QString& AExpression) const
{
    if (AContext.IsNull())
        return TXmlNode();
    auto* result = static_cast<xmlXPathObjectPtr>(Evaluate(AContext, AExpression));
    const xmlNodeSetPtr set = result->nodesetval;
    const TXmlNode first = set && set->nodeNr > 0 ? TXmlNode(set->nodeTab[0]) : TXmlNode();
    xmlXPathFreeObject(result);
    return first;
}

void XmlInstallSafeLoader() { XmlInstallLoader(); }

quint64 XmlExternalLoadRequests() { return XmlLoadRequests.load(); }

// Gives the refused addresses of the calling thread and empties its list, so it has to be called
// on the thread that did the loading.
QStringList XmlTakeDeniedLoads()
{
    QStringList list;
    list.swap(XmlDeniedLoads);
    return list;
}

// --- pull reader -------------------------------------------------------------------------------------

namespace {

// The input holds pointers to Read and Sink of this same structure, so it must not be moved after
// they are set; it is therefore created on the heap. The destructor frees the reader while the
// members it reads through still exist.
struct TXmlPullState {
    TXmlDocument::TReadProc Read;
    TXmlStreamInput Input;
    TXmlIssueSink Sink;
    xmlTextReaderPtr Reader = nullptr;
    bool Done = false;
    ~TXmlPullState()
    {
        if (Reader)
            xmlFreeTextReader(Reader);
    }
};

TXmlPullState& XmlPullStateOf(void* AState) { return *static_cast<TXmlPullState*>(AState); }

} // namespace

TXmlPullReader::TXmlPullReader(TXmlDocument::TReadProc ARead)
{
    XmlInstallLoader();
    // Held by the smart pointer until everything has succeeded, so that an exception in the
    // constructor, after which the destructor does not run, loses nothing.
    auto state = std::make_unique<TXmlPullState>();
    TXmlPullState* F = state.get();
    F->Read = std::move(ARead);
    F->Input.Read = &F->Read;
    F->Input.Sink = &F->Sink;
    F->Reader = xmlReaderForIO(XmlStreamRead, nullptr, &F->Input, nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!F->Reader)
        throw EXmlError(QStringLiteral("Brak pamięci na analizę XML."));
    xmlTextReaderSetStructuredErrorHandler(F->Reader, XmlCollectIssue, &F->Sink);
    FState = state.release();
}

TXmlPullReader::~TXmlPullReader()
{
    delete static_cast<TXmlPullState*>(FState);
}

TXmlDocument::TReadProc TXmlPullReader::TextSource(const QString& AText)
{
    return XmlTextReadProc(AText);
}

// Moves to the next node; false means the regular end. Once the end or an error has been reached,
// Done makes later calls return false without touching the reader, so an error is raised only
// once. Nodes already given out may belong to a document that is refused later on.
bool TXmlPullReader::Read()
{
    TXmlPullState* F = &XmlPullStateOf(FState);
    if (F->Done)
        return false;
    const TXmlLoadScope* outer = XmlCurrentScope;
    XmlCurrentScope = nullptr; // a document never loads anything
    const int status = xmlTextReaderRead(F->Reader);
    XmlCurrentScope = outer;
    // Checked before the status, because a failing source or too many attributes also show up as a
    // plain reading error.
    if (F->Input.Error) {
        F->Done = true;
        std::rethrow_exception(F->Input.Error);
    }
    if (F->Input.Flood.Found()) {
        F->Done = true;
        XmlRefuseFlood(F->Input.Flood, TXmlDocument::MaxAttributesPerElement);
    }
    if (status == 1 && xmlTextReaderNodeType(F->Reader) == XML_READER_TYPE_DOCUMENT_TYPE) {
        F->Done = true;
        XmlRefuseDoctypeDeclaration(xmlTextReaderGetParserLineNumber(F->Reader),
                             xmlTextReaderGetParserColumnNumber(F->Reader));
    }
    if (status == 1)
        return true;
    F->Done = true;
    // The reader goes on after some errors, such as an undeclared namespace prefix, and still
    // comes to the end. Errors collected on the way refuse the document here.
    if (status == 0 && F->Sink.Issues.empty())
        return false;
    XmlRaiseFirstIssue(F->Sink);
}

// CDATA and white space count as text, so one text may arrive as several nodes and indentation is
// reported too. Comments, instructions and whatever else there is fall under xnkOther.
TXmlPullReader::TNodeKind TXmlPullReader::Kind() const
{
    TXmlPullState* F = &XmlPullStateOf(FState);
    switch (xmlTextReaderNodeType(F->Reader)) {
    case XML_READER_TYPE_ELEMENT:
        return TNodeKind::xnkElement;
    case XML_READER_TYPE_END_ELEMENT:
        return TNodeKind::xnkEndElement;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA:
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        return TNodeKind::xnkText;
    default:
        return TNodeKind::xnkOther;
    }
}

QString TXmlPullReader::LocalName() const
{
    TXmlPullState* F = &XmlPullStateOf(FState);
    return XmlFromUtf8(xmlTextReaderConstLocalName(F->Reader));
}

int TXmlPullReader::Depth() const
{
    TXmlPullState* F = &XmlPullStateOf(FState);
    return xmlTextReaderDepth(F->Reader);
}

// For an element closed in its own start tag the reader reports no end element, so a caller that
// waits for one has to ask this first.
bool TXmlPullReader::IsEmptyElement() const
{
    TXmlPullState* F = &XmlPullStateOf(FState);
    return xmlTextReaderIsEmptyElement(F->Reader) == 1;
}

// Compares local names without regard to case and takes the first match; a null text means that
// there is no such attribute or that the current node is not an element.
QString TXmlPullReader::Attribute(QLatin1StringView ALocalName) const
{
    xmlTextReaderPtr reader = XmlPullStateOf(FState).Reader;
    if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
        return QString();
    QString value;
    for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1; more = xmlTextReaderMoveToNextAttribute(reader))
        if (QLatin1StringView(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader))).compare(ALocalName, Qt::CaseInsensitive) == 0) {
            value = XmlFromUtf8(xmlTextReaderConstValue(reader));
            break;
        }
    // The search moved the reader onto an attribute. Going back makes Kind, Depth and LocalName
    // describe the element again, and it is needed whether or not something was found.
    xmlTextReaderMoveToElement(reader);
    return value;
}

// The content of text nodes only; for an element it gives a null text and not the text inside it.
QString TXmlPullReader::Value() const
{
    return Kind() == TNodeKind::xnkText ? XmlFromUtf8(xmlTextReaderConstValue(XmlPullStateOf(FState).Reader)) : QString();
}
