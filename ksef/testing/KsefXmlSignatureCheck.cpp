#include "ksef/testing/KsefXmlSignatureCheck.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using TCheckDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

void CheckInitXmlSec()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = xmlSecInit() == 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) == 0 && xmlSecCryptoInit() == 0;
        // A refused signature is an answer: the reason goes to the caller, not to the error output.
        xmlSecErrorsDefaultCallbackEnableOutput(0);
    });
    if (!ok)
        throw std::runtime_error("xmlsec1 could not be initialised");
}

TCheckDoc CheckParse(const QByteArray& AXml)
{
    TCheckDoc doc(xmlReadMemory(AXml.constData(), static_cast<int>(AXml.size()), "request.xml", nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw std::runtime_error("not well-formed XML");
    return doc;
}

void CheckRegisterIds(xmlDocPtr ADoc, xmlNodePtr ANode)
{
    for (xmlNodePtr node = ANode; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
            if (attr->ns == nullptr && xmlStrEqual(attr->name, BAD_CAST "Id")) {
                xmlChar* value = xmlNodeListGetString(ADoc, attr->children, 1);
                if (value && !xmlGetID(ADoc, value))
                    xmlAddID(nullptr, ADoc, value, attr);
                xmlFree(value);
            }
        }
        CheckRegisterIds(ADoc, node->children);
    }
}

xmlNodePtr CheckFind(xmlNodePtr ANode, const char* ALocalName)
{
    for (xmlNodePtr node = ANode; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(node->name, BAD_CAST ALocalName))
            return node;
        if (xmlNodePtr found = CheckFind(node->children, ALocalName))
            return found;
    }
    return nullptr;
}

QByteArray CheckC14n(xmlDocPtr ADoc, xmlNodeSetPtr ANodes)
{
    xmlChar* out = nullptr;
    const int n = xmlC14NDocDumpMemory(ADoc, ANodes, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, &out);
    if (n < 0)
        throw std::runtime_error("C14N failed");
    QByteArray result(reinterpret_cast<const char*>(out), n);
    xmlFree(out);
    return result;
}

} // namespace

bool KsefXmlSignatureVerifies(const QByteArray& AXml, QString* AError, bool AWholeDocument)
{
    const auto fail = [&](const QString& AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    CheckInitXmlSec();
    TCheckDoc doc(nullptr, &xmlFreeDoc);
    try {
        doc = CheckParse(AXml);
    } catch (const std::exception&) {
        return fail(QStringLiteral("dokument nie jest poprawnym XML"));
    }
    CheckRegisterIds(doc.get(), xmlDocGetRootElement(doc.get()));
    xmlNodePtr signature = xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (!signature)
        return fail(QStringLiteral("brak elementu ds:Signature"));
    std::unique_ptr<xmlSecKeysMngr, decltype(&xmlSecKeysMngrDestroy)> manager(xmlSecKeysMngrCreate(), &xmlSecKeysMngrDestroy);
    if (!manager || xmlSecCryptoAppDefaultKeysMngrInit(manager.get()) < 0)
        return fail(QStringLiteral("xmlSecKeysMngr"));
    std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(manager.get()), &xmlSecDSigCtxDestroy);
    if (!ctx)
        return fail(QStringLiteral("xmlSecDSigCtxCreate"));
    // The key comes from the certificate in KeyInfo; the test certificates have no chain to check.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    if (xmlSecDSigCtxVerify(ctx.get(), signature) < 0)
        return fail(QStringLiteral("xmlSecDSigCtxVerify nie przetworzył podpisu"));
    if (ctx->status != xmlSecDSigStatusSucceeded)
        return fail(QStringLiteral("podpis nie jest zgodny z dokumentem"));
    bool wholeDocument = false;
    const xmlSecSize count = xmlSecPtrListGetSize(&ctx->signedInfoReferences);
    for (xmlSecSize i = 0; i < count; ++i) {
        auto* reference = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        wholeDocument = wholeDocument || (reference && reference->uri && reference->uri[0] == 0);
    }
    if (AWholeDocument && !wholeDocument)
        return fail(QStringLiteral("podpis nie obejmuje całego dokumentu"));
    return true;
}

QByteArray KsefXmlExclusiveC14n(const QByteArray& AXml, const QString& AElement)
{
    TCheckDoc doc = CheckParse(AXml);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (AElement.isEmpty()) {
        while (xmlNodePtr signature = CheckFind(root, "Signature")) {
            xmlUnlinkNode(signature);
            xmlFreeNode(signature);
        }
        return CheckC14n(doc.get(), nullptr);
    }
    const QByteArray name = AElement.toUtf8();
    xmlNodePtr element = CheckFind(root, name.constData());
    if (!element)
        throw std::runtime_error("element not found");
    // The node set of the subtree: the element, its descendants, their attributes and namespace nodes.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xpath(xmlXPathNewContext(doc.get()), &xmlXPathFreeContext);
    xpath->node = element;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> nodes(
        xmlXPathEvalExpression(BAD_CAST "(.//. | .//@* | .//namespace::*)", xpath.get()), &xmlXPathFreeObject);
    if (!nodes || !nodes->nodesetval)
        throw std::runtime_error("XPath failed");
    return CheckC14n(doc.get(), nodes->nodesetval);
}
