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
