#pragma once
// Keys and certificates made on the spot for tests of the KSeF client and for its fake server: self-signed
// RSA and EC P-256 certificates with their private keys, RSA-OAEP decryption and signing as KSeF's
// counterparts do it.

#include <QByteArray>
#include <QString>

struct TKsefTestKeyPair {
    QByteArray CertificateDer;
    QByteArray PrivateKeyDer; // PKCS#8
};

TKsefTestKeyPair KsefTestMakeRsaCertificate(const QString& ACommonName, int ABits = 2048);
TKsefTestKeyPair KsefTestMakeEcCertificate(const QString& ACommonName);
// RSA-OAEP with SHA-256 and MGF1-SHA-256; raises std::runtime_error when the data does not decrypt.
QByteArray KsefTestRsaOaepDecrypt(const QByteArray& APrivateKeyDer, const QByteArray& AData);
// The SHA-256 signature of the data: PKCS#1 v1.5 for RSA, r‖s (64 bytes) for EC P-256.
QByteArray KsefTestSignSha256(const QByteArray& APrivateKeyDer, const QByteArray& AData);
// A certificate for the public key and subject of a PKCS#10 request, signed by the issuer's key, with the
// serial given in hexadecimal, valid from an hour ago for two years. Raises std::runtime_error for a request
// whose signature does not verify.
QByteArray KsefTestIssueCertificate(const QByteArray& ACsrDer, const QByteArray& AIssuerCertificateDer, const QByteArray& AIssuerKeyDer,
                                    const QString& ASerialHex);

// A certificate with chosen names and extensions, for tests of certificate reading and choice. AKeyUsage is
// OpenSSL's text of the key-usage extension ("digitalSignature,nonRepudiation"; empty: no extension);
// AQualified adds the qualified-certificate statement of compliance. Signed with its own key.
struct TKsefTestCertificateRequest {
    QString Subject = QStringLiteral("CN=Jan Testowy");  // OpenSSL's "/"-less text: "CN=...,O=..." in encoding order
    QString Issuer;                                      // empty: the subject
    QString SerialHex = QStringLiteral("1234");
    QString KeyUsage;
    bool Qualified = false;
    bool Ec = false;
    qint64 ValidFromSeconds = -3600; // from now
    qint64 ValidToSeconds = 3600L * 24 * 365;
};
TKsefTestKeyPair KsefTestMakeCertificate(const TKsefTestCertificateRequest& ARequest);
// A PKCS#12 file of the pair under the password.
QByteArray KsefTestPkcs12(const TKsefTestKeyPair& APair, const QString& APassword);
