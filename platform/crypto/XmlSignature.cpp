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

#include <memory>
#include <mutex>

namespace {

bool InitXmlSec()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // xmlsec1 puts an entity loader of its own in place of the process's one (the XML layer's, which
        // refuses every outside load and says so): the one before is put back.
        const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
        ok = xmlSecInit() == 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) == 0 && xmlSecCryptoInit() == 0;
        xmlSetExternalEntityLoader(previous);
        // A refused signature is an answer for the caller, not a line on the error output.
        xmlSecErrorsDefaultCallbackEnableOutput(0);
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
                    if (value && !xmlGetID(ADoc, value))
                        xmlAddID(nullptr, ADoc, value, attr);
                    xmlFree(value);
                }
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && !node->next)
            node = node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
        if (node)
            node = node->next;
    }
}

QByteArray FirstCertificate(xmlNodePtr ASignature)
{
    xmlNodePtr keyInfo = xmlSecFindChild(ASignature, xmlSecNodeKeyInfo, xmlSecDSigNs);
    xmlNodePtr data = keyInfo ? xmlSecFindChild(keyInfo, xmlSecNodeX509Data, xmlSecDSigNs) : nullptr;
    xmlNodePtr certificate = data ? xmlSecFindChild(data, xmlSecNodeX509Certificate, xmlSecDSigNs) : nullptr;
    if (!certificate)
        return {};
    xmlChar* text = xmlNodeGetContent(certificate);
    const QByteArray der = QByteArray::fromBase64(QByteArray(reinterpret_cast<const char*>(text)).simplified().replace(' ', ""));
    xmlFree(text);
    return der;
}

} // namespace

TXmlSignatureCheck CheckXmlSignature(const QByteArray& AXml)
{
    TXmlSignatureCheck r;
    if (!InitXmlSec()) {
        r.Reason = QStringLiteral("biblioteka podpisów XML (xmlsec1) nie działa");
        return r;
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(AXml.constData(), static_cast<int>(AXml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()) || doc->intSubset) {
        r.Reason = QStringLiteral("dokument nie jest poprawnym XML");
        return r;
    }
    RegisterIds(doc.get());
    xmlNodePtr signature = xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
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
    std::unique_ptr<xmlSecKeysMngr, decltype(&xmlSecKeysMngrDestroy)> manager(xmlSecKeysMngrCreate(), &xmlSecKeysMngrDestroy);
    if (!manager || xmlSecCryptoAppDefaultKeysMngrInit(manager.get()) < 0) {
        r.Reason = QStringLiteral("nie można przygotować sprawdzenia podpisu");
        return r;
    }
    std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(manager.get()), &xmlSecDSigCtxDestroy);
    if (!ctx) {
        r.Reason = QStringLiteral("nie można przygotować sprawdzenia podpisu");
        return r;
    }
    // The key is the one of the certificate in KeyInfo; whose certificate it is, the caller judges.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    if (xmlSecDSigCtxVerify(ctx.get(), signature) < 0) {
        r.Reason = QStringLiteral("podpisu nie da się sprawdzić (nieznany algorytm, brak klucza lub podpisanej treści)");
        return r;
    }
    bool digestsMatch = true;
    const xmlSecSize count = xmlSecPtrListGetSize(&ctx->signedInfoReferences);
    for (xmlSecSize i = 0; i < count; ++i) {
        auto* reference = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (!reference)
            continue;
        digestsMatch = digestsMatch && reference->status == xmlSecDSigStatusSucceeded;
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
