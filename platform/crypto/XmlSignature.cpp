/*
 * Verifies the first ds:Signature of an XML document with xmlsec1, which is opened by dlopen on
 * first use. CheckXmlSignature starts the library once per process, parses the bytes, registers
 * the Id attributes, finds the signature, takes out its certificate and then verifies.
 * Registration has to come before verification, because a reference such as "#x" is resolved
 * through libxml2's table of identifiers. The xmlsec functions and node names are reached through
 * a symbol table that is either complete or null.
 */
#include "platform/crypto/XmlSignature.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace {

// xmlsec1 is opened with the first signature checked, not at the program's start.
#define ARDENO_XMLSEC_SYMBOLS(X) \
    X(xmlSecInit) \
    X(xmlSecCheckVersionExt) \
    X(xmlSecCryptoAppInit) \
    X(xmlSecCryptoInit) \
    X(xmlSecErrorsDefaultCallbackEnableOutput) \
    X(xmlSecFindChild) \
    X(xmlSecFindNode) \
    X(xmlSecKeysMngrCreate) \
    X(xmlSecKeysMngrDestroy) \
    X(xmlSecCryptoAppDefaultKeysMngrInit) \
    X(xmlSecDSigCtxCreate) \
    X(xmlSecDSigCtxDestroy) \
    X(xmlSecDSigCtxVerify) \
    X(xmlSecPtrListGetSize) \
    X(xmlSecPtrListGetItem) \
    X(xmlSecNodeKeyInfo) \
    X(xmlSecDSigNs) \
    X(xmlSecNodeX509Data) \
    X(xmlSecNodeX509Certificate) \
    X(xmlSecNodeSignature) \

#define ARDENO_XMLSEC_TEXT2(name) #name
#define ARDENO_XMLSEC_TEXT(name) ARDENO_XMLSEC_TEXT2(name)

struct TXmlSecSymbols {
// X(xmlSecInit) becomes a member xmlSecInit of type decltype(&::xmlSecInit); the :: picks the
// header's declaration. For the node names, which are variables, the member points to the
// variable, hence the extra * at their uses.
#define ARDENO_XMLSEC_MEMBER(name) decltype(&::name) name = nullptr;
    ARDENO_XMLSEC_SYMBOLS(ARDENO_XMLSEC_MEMBER)
#undef ARDENO_XMLSEC_MEMBER
};

// The symbols of the opened library, or null when it cannot be opened; once per process.
const TXmlSecSymbols* XmlSecSymbols()
{
    static const TXmlSecSymbols* symbols = []() -> const TXmlSecSymbols* {
        // RTLD_NOW makes an unresolved dependency fail here and not at a later call. The handle
        // stays open because the table points into the library.
        void* handle = dlopen(ARDENO_XMLSEC_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static TXmlSecSymbols found;
// One missing symbol drops the whole table, so a table that is returned has no null member.
#define ARDENO_XMLSEC_LOOKUP(name) \
        found.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, ARDENO_XMLSEC_TEXT(name))); \
        if (!found.name) \
            return nullptr;
        ARDENO_XMLSEC_SYMBOLS(ARDENO_XMLSEC_LOOKUP)
#undef ARDENO_XMLSEC_LOOKUP
        return &found;
    }();
    return symbols;
}

// Only used once InitXmlSec() has succeeded, so the symbols are there.
const TXmlSecSymbols& XmlSec() { return *XmlSecSymbols(); }

bool InitXmlSec()
{
    // A failure is remembered too: ok stays false for the rest of the process and the start is not
    // tried again.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // xmlsec1 puts an entity loader of its own in place of the process's one (the XML layer's, which
        // refuses every outside load and says so): the one before is put back.
        const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
        // The order matters: XmlSec() dereferences the table, so the null check comes first, and
        // the crypto layer starts after the core. A version result of 1 means that the loaded
        // library fits the headers compiled against.
        ok = XmlSecSymbols() && XmlSec().xmlSecInit() == 0
            && XmlSec().xmlSecCheckVersionExt(XMLSEC_VERSION_MAJOR, XMLSEC_VERSION_MINOR, XMLSEC_VERSION_SUBMINOR,
                                              xmlSecCheckVersionABICompatible) == 1
            && XmlSec().xmlSecCryptoAppInit(nullptr) == 0 && XmlSec().xmlSecCryptoInit() == 0;
        // Runs after a failed start too, since the chain may have stopped when xmlSecInit had
        // already been called.
        xmlSetExternalEntityLoader(previous);
        // A refused signature is an answer for the caller, not a line on the error output.
        if (ok)
            XmlSec().xmlSecErrorsDefaultCallbackEnableOutput(0);
    });
    return ok;
}

// Iterative, so a deeply nested document cannot exhaust the stack.
void RegisterIds(xmlDocPtr ADoc)
{
    xmlNodePtr node = xmlDocGetRootElement(ADoc);
    while (node) {
        if (node->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
                if (attr->ns == nullptr && xmlStrEqual(attr->name, BAD_CAST "Id")) {
                    xmlChar* value = xmlNodeListGetString(ADoc, attr->children, 1);
                    // Without a DTD, libxml2 does not take a plain Id attribute for an identifier.
                    // When a value occurs twice, the first registration stands and the later
                    // attribute is left out.
                    if (value && !xmlGetID(ADoc, value))
                        xmlAddID(nullptr, ADoc, value, attr);
                    xmlFree(value);
                }
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. If a holds b and d, and b holds
        // c, then c climbs to b, which leads on to d; d climbs to a, whose parent is the document
        // and not an element, so node becomes null and the walk ends.
        while (node && !node->next)
            node = node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
        if (node)
            node = node->next;
    }
}

QByteArray FirstCertificate(xmlNodePtr ASignature)
{
    xmlNodePtr keyInfo = XmlSec().xmlSecFindChild(ASignature, *XmlSec().xmlSecNodeKeyInfo, *XmlSec().xmlSecDSigNs);
    xmlNodePtr data = keyInfo ? XmlSec().xmlSecFindChild(keyInfo, *XmlSec().xmlSecNodeX509Data, *XmlSec().xmlSecDSigNs) : nullptr;
    xmlNodePtr certificate = data ? XmlSec().xmlSecFindChild(data, *XmlSec().xmlSecNodeX509Certificate, *XmlSec().xmlSecDSigNs) : nullptr;
    if (!certificate)
        return {};
    xmlChar* text = xmlNodeGetContent(certificate);
    // Base64 in XML is often wrapped over lines: simplified() turns each run of white space into
    // one blank, and replace() drops the blanks.
    const QByteArray der = QByteArray::fromBase64(QByteArray(reinterpret_cast<const char*>(text)).simplified().replace(' ', ""));
    xmlFree(text);
    return der;
}

} // namespace

// Reason stays empty only when Verified is true. The other fields are filled as far as the check
// gets, so a failed result can still carry Signed and the certificate.
TXmlSignatureCheck CheckXmlSignature(const QByteArray& AXml)
{
    TXmlSignatureCheck r;
    if (!InitXmlSec()) {
        r.Reason = XmlSecSymbols() ? QStringLiteral("biblioteka podpisów XML (xmlsec1) nie działa")
                                   : QStringLiteral("nie można wczytać biblioteki podpisów XML (%1)").arg(QLatin1String(ARDENO_XMLSEC_SONAME));
        return r;
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(AXml.constData(), static_cast<int>(AXml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    // A DOCTYPE shows as a non-null intSubset and gets the same Reason as malformed XML.
    if (!doc || !xmlDocGetRootElement(doc.get()) || doc->intSubset) {
        r.Reason = QStringLiteral("dokument nie jest poprawnym XML");
        return r;
    }
    RegisterIds(doc.get());
    xmlNodePtr signature = XmlSec().xmlSecFindNode(xmlDocGetRootElement(doc.get()), *XmlSec().xmlSecNodeSignature, *XmlSec().xmlSecDSigNs);
    if (!signature) {
        r.Reason = QStringLiteral("dokument nie ma podpisu");
        return r;
    }
    r.Signed = true;
    r.CertificateDer = FirstCertificate(signature);
    if (r.CertificateDer.isEmpty()) {
        r.Reason = QStringLiteral("podpis nie zawiera certyfikatu podpisującego");
        return r;
    }
    std::unique_ptr<xmlSecKeysMngr, decltype(XmlSec().xmlSecKeysMngrDestroy)> manager(XmlSec().xmlSecKeysMngrCreate(), XmlSec().xmlSecKeysMngrDestroy);
    if (!manager || XmlSec().xmlSecCryptoAppDefaultKeysMngrInit(manager.get()) < 0) {
        r.Reason = QStringLiteral("nie można przygotować sprawdzenia podpisu");
        return r;
    }
    std::unique_ptr<xmlSecDSigCtx, decltype(XmlSec().xmlSecDSigCtxDestroy)> ctx(XmlSec().xmlSecDSigCtxCreate(manager.get()), XmlSec().xmlSecDSigCtxDestroy);
    if (!ctx) {
        r.Reason = QStringLiteral("nie można przygotować sprawdzenia podpisu");
        return r;
    }
    // The key is the one of the certificate in KeyInfo; whose certificate it is, the caller judges.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    // A negative result means that the check could not be carried out; a digest or signature value
    // that does not match shows in ctx->status instead.
    if (XmlSec().xmlSecDSigCtxVerify(ctx.get(), signature) < 0) {
        r.Reason = QStringLiteral("podpisu nie da się sprawdzić (nieznany algorytm, brak klucza lub podpisanej treści)");
        return r;
    }
    bool digestsMatch = true;
    const xmlSecSize count = XmlSec().xmlSecPtrListGetSize(&ctx->signedInfoReferences);
    for (xmlSecSize i = 0; i < count; ++i) {
        auto* reference = static_cast<xmlSecDSigReferenceCtxPtr>(XmlSec().xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (!reference)
            continue;
        digestsMatch = digestsMatch && reference->status == xmlSecDSigStatusSucceeded;
        // Only an empty URI counts as the whole document; a missing one or "#x" does not. The flag
        // is also set when the signature turns out bad, so read it together with Verified.
        r.CoversDocument = r.CoversDocument || (reference->uri && reference->uri[0] == 0);
    }
    if (ctx->status == xmlSecDSigStatusSucceeded) {
        r.Verified = true;
        return r;
    }
    r.Reason = digestsMatch ? QStringLiteral("wartość podpisu nie zgadza się z certyfikatem podpisującego")
                            : QStringLiteral("skrót podpisanej treści nie zgadza się z dokumentem");
    return r;
}
