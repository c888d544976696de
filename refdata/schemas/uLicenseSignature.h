#pragma once
// Compact ES256 tokens (JSON Web Signature, ECDSA P-256 with SHA-256) signed by the maker: the program
// holds only the maker's 64-byte public key and takes a payload only when its signature verifies.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

ARDENO_DECLARE_EXCEPTION(ELicenseSignature, Exception);

class TLicenseSignature {
public:
    // True, with the payload, only for a well-formed ES256 token whose signature verifies. Raises only for
    // a key that is not 64 bytes or a failure of the cryptography other than a wrong signature.
    static bool VerifyToken(const QString& AToken, const QByteArray& APublicKey, QByteArray& APayload);
    static bool Verify(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKey);
    static bool TryBase64UrlDecode(const QString& AText, QByteArray& ABytes);
    static QByteArray Base64UrlDecode(const QString& AText);
    static QString Base64UrlEncode(const QByteArray& ABytes);
    static QString TokenKeyId(const QString& AToken);

    // The signing half (tests and the maker's tools).
    static void GenerateKeyPair(QByteArray& APrivateKey, QByteArray& APublicKey);
    static QByteArray PublicKeyOf(const QByteArray& APrivateKey);
    static QByteArray Sign(const QByteArray& AData, const QByteArray& APrivateKey);
    static QString CreateToken(const QByteArray& APayload, const QByteArray& APrivateKey, const QString& AKeyId = QString());
    // PEM forms the usual tools read: "PUBLIC KEY" (SubjectPublicKeyInfo) and "EC PRIVATE KEY" (SEC1).
    static QString PublicKeyToPem(const QByteArray& APublicKey);
    static QByteArray PublicKeyFromPem(const QString& APem);
    static QString PrivateKeyToPem(const QByteArray& APrivateKey);
    static QByteArray PrivateKeyFromPem(const QString& APem);
};
