#pragma once
// XML signatures (XML-DSig, as XAdES carries them) checked over xmlsec1: the digest of every reference over
// what it names and the signature value over ds:SignedInfo, against the key of the certificate the signature
// itself carries (ds:KeyInfo/ds:X509Data). The certificate's chain is not judged here: the caller decides
// whose certificate it accepts. A document with a DOCTYPE is refused; nothing outside it is ever loaded.

#include <QByteArray>
#include <QString>

struct TXmlSignatureCheck {
    bool Signed = false;         // the document holds a ds:Signature
    bool Verified = false;       // its first ds:Signature verifies
    bool CoversDocument = false; // one of its references is the whole document (URI "")
    QByteArray CertificateDer;   // the first ds:X509Certificate of the signature; empty when none
    // Why it did not verify, in Polish ("skrót podpisanej treści nie zgadza się z dokumentem", ...).
    QString Reason;
};

// Checks the first ds:Signature of the document; "Id" attributes are registered as identifiers first.
TXmlSignatureCheck CheckXmlSignature(const QByteArray& AXml);
