/*
 * Turns a whole document, or the subtree of one element, into exclusive canonical bytes: XPath
 * selects the nodes of a subtree, libxml2 serialises them, and the bytes are copied out before the
 * library's buffer is freed.
 */
#include "platform/xml/Xml.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

QByteArray XmlExclusiveC14n(const TXmlDocument& ADocument, const TXmlNode& AElement)
{
    auto* doc = static_cast<xmlDocPtr>(ADocument.Handle());
    if (!doc)
        throw EXmlError(QStringLiteral("Brak dokumentu XML do kanonizacji."));
    // Both holders last to the end of the function, because the node set given to the
    // canonicaliser belongs to the XPath result.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xpath(nullptr, &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> nodes(nullptr, &xmlXPathFreeObject);
    // A null set stands for the whole document to the library, so a null element needs no XPath.
    xmlNodeSetPtr set = nullptr;
    if (!AElement.IsNull()) {
        // The node set of the subtree: the element, its descendants, their attributes and namespace nodes.
        xpath.reset(xmlXPathNewContext(doc));
        if (!xpath)
            throw EXmlError(QStringLiteral("Kanonizacja XML nie powiodła się (XPath)."));
        xpath->node = static_cast<xmlNodePtr>(AElement.Handle());
        nodes.reset(xmlXPathEvalExpression(BAD_CAST "(.//. | .//@* | .//namespace::*)", xpath.get()));
        if (!nodes || !nodes->nodesetval)
            throw EXmlError(QStringLiteral("Kanonizacja XML nie powiodła się (XPath)."));
        set = nodes->nodesetval;
    }
    xmlChar* out = nullptr;
    const int n = xmlC14NDocDumpMemory(doc, set, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, &out);
    if (n < 0) {
        xmlFree(out);
        throw EXmlError(QStringLiteral("Kanonizacja XML nie powiodła się."));
    }
    QByteArray result(reinterpret_cast<const char*>(out), n);
    xmlFree(out);
    return result;
}
