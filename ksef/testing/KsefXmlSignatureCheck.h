#pragma once
// Checks of signed XML for tests and for the KSeF fake: the signature verified with the key of its own
// X509Certificate (platform/crypto, over xmlsec1; the chain is not checked, as KSeF's test environment does
// not), and the exclusive canonical form (1.0, without comments) of a document or element over libxml2.

#include <QByteArray>
#include <QString>

// True when the first ds:Signature verifies and, with AWholeDocument, one of its references covers the whole
// document (URI ""; an enveloping signature names its object instead). "Id" attributes are registered as
// identifiers first. AError receives the reason of a refusal.
bool KsefXmlSignatureVerifies(const QByteArray& AXml, QString* AError = nullptr, bool AWholeDocument = true);

// Exclusive C14N 1.0 of the document with its ds:Signature elements removed (what the enveloped reference
// digests); with AElement the subtree of the first element of that local name instead.
QByteArray KsefXmlExclusiveC14n(const QByteArray& AXml, const QString& AElement = QString());
