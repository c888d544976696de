#pragma once
// X.509 certificates and names over OpenSSL 3, in the forms the Windows crypto library gives them: the X.500
// string of a name (relative names most specific first, ", " between them, quoted values, "OID." for types
// without a short name), the simple display name, the subject encoder of "KEY=value" texts (comma the only
// separator, values needing Unicode as UTF8String), certificate requests and self-signed certificates.

#include "platform/crypto/PrivateKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct TNameAttribute {
    QString Oid;   // dotted
    QString Value; // decoded text
    int Set = 0;   // index of the relative name it belongs to, in encoded order
};
using TNameAttributes = QList<TNameAttribute>;

struct TCertificateExtension {
    QString Oid;
    QByteArray Value; // the extension's OCTET STRING content
};

struct TCertificateFields {
    TNameAttributes Subject;
    TNameAttributes Issuer;
    QByteArray SerialBytes; // big-endian content of the DER INTEGER, with its leading 00 when there is one
    QDateTime NotBefore;    // UTC; invalid when the time cannot be read
    QDateTime NotAfter;
    QString KeyAlgorithmOid;
    QList<TCertificateExtension> Extensions;
};

// Raises ECryptoError (step X509InvalidStep) for bytes that are no certificate.
TCertificateFields ReadCertificateFields(const QByteArray& ADer);

// "CN=Jan Kowalski, O=\"Firma, S.A.\", OID.2.5.4.97=VATPL-1234567890, C=PL" (reverse order of encoding).
QString X500NameString(const TNameAttributes& AName);
// Common name; else organisational unit, organisation, e-mail; else the first attribute.
QString NameSimpleDisplay(const TNameAttributes& AName);
// The first attribute of that type, or empty text.
QString NameAttributeValue(const TNameAttributes& AName, const QString& AOid);

// Encodes "KEY=value, KEY=\"quoted, value\"" in order (one attribute per relative name). Keys are the short
// names of X500NameString or "OID." with a dotted identifier. Raises ECryptoError (step "CertStrToName")
// for text that does not parse.
QByteArray EncodeX500Name(const QString& AText);
TNameAttributes DecodeX500Name(const QByteArray& ANameDer);

// A PKCS#10 request (version 0, no attributes) signed with the key: SHA-256 with RSA or ECDSA.
QByteArray BuildCertificateRequest(const TPrivateKey& AKey, const QByteArray& ASubjectDer);
// A v3 certificate without extensions, issuer = subject, a random 16-byte serial, signed with the key.
QByteArray CreateSelfSignedCertificate(const TPrivateKey& AKey, const QByteArray& ASubjectDer, const QDateTime& ANotBefore,
                                       const QDateTime& ANotAfter);
