/*
 * Judges signed XML and produces the canonical bytes that signature digests are computed over. The
 * verdict comes from CheckXmlSignature, with whole-document coverage added as an optional demand.
 * Canonicalisation parses the text anew on each call, so removing signatures from the tree never
 * touches the caller's data, and it reports its failures by throwing.
 */
#include "ksef/testing/KsefXmlSignatureCheck.h"
#include "platform/crypto/XmlSignature.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <stdexcept>

namespace {

using TCheckDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// XML_PARSE_NONET keeps the parser from fetching anything over the network.
TCheckDoc CheckParse(const QByteArray& AXml)
{
    TCheckDoc doc(xmlReadMemory(AXml.constData(), static_cast<int>(AXml.size()), "request.xml", nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw std::runtime_error("not well-formed XML");
    return doc;
}

// Searches depth first in document order, through the node, its descendants and its following
// siblings. Only the local name is compared, so the prefix and namespace do not matter.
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

// A null node set means the whole document. The output buffer belongs to libxml2 and is released
// with xmlFree once copied.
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
    const TXmlSignatureCheck check = CheckXmlSignature(AXml);
    QString reason = check.Reason;
    // Coverage is considered only after the signature verifies, so it does not overwrite an
    // earlier reason.
    if (check.Verified && AWholeDocument && !check.CoversDocument)
        reason = QStringLiteral("podpis nie obejmuje całego dokumentu");
    if (AError)
        *AError = reason;
    return reason.isEmpty();
}

QByteArray KsefXmlExclusiveC14n(const QByteArray& AXml, const QString& AElement)
{
    TCheckDoc doc = CheckParse(AXml);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (AElement.isEmpty()) {
        // The search restarts at the root each time, because the freed subtree can no longer be
        // walked.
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
    // The expression starts with ".", so the context node decides which subtree is selected.
    xpath->node = element;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> nodes(
        xmlXPathEvalExpression(BAD_CAST "(.//. | .//@* | .//namespace::*)", xpath.get()), &xmlXPathFreeObject);
    if (!nodes || !nodes->nodesetval)
        throw std::runtime_error("XPath failed");
    return CheckC14n(doc.get(), nodes->nodesetval);
}
