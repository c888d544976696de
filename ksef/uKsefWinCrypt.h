#pragma once
// Cryptography of the KSeF client and the other official gateways: digests, Base64 and hexadecimal text,
// random bytes, AES-256-CBC of invoices and packages, CBC decryption of key files, PBKDF2, RSA-OAEP with
// the public key of a certificate, signature verification and the symmetric key of one KSeF session.
// Every failure raises EKsefCrypto with a Polish message naming the failed step and the library's code.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <openssl/types.h>

ARDENO_DECLARE_EXCEPTION(EKsefCrypto, Exception);

struct TKsefEncryptionData {
    QByteArray SymmetricKey;          // 32 random bytes: the AES-256 key of the session
    QByteArray InitializationVector;  // 16 random bytes
    QByteArray EncryptedSymmetricKey; // SymmetricKey under RSA-OAEP with KSeF's public key
    QString PublicKeyId;
    // Wipes the key bytes and empties every field.
    void Clear();
};

struct TKsefKeyDeleter {
    void operator()(EVP_PKEY* AKey) const;
};
using TKsefPublicKeyHandle = std::unique_ptr<EVP_PKEY, TKsefKeyDeleter>;

QByteArray KsefSha256(const QByteArray& AData);
QByteArray KsefSha1(const QByteArray& AData);
// "SHA1" 20, "SHA256" 32, "SHA384" 48, "SHA512" 64, "MD5" 16, any letter case.
int KsefHashLength(const QString& AAlgorithm);
QByteArray KsefHash(const QString& AAlgorithm, const QByteArray& AData);

QString KsefBase64Encode(const QByteArray& AData);
// Strict: blanks and line breaks are skipped, anything else outside the alphabet raises.
QByteArray KsefBase64Decode(const QString& AText);
QString KsefBase64UrlEncode(const QByteArray& AData);
QString KsefHexEncode(const QByteArray& AData);
// CRC-8/SMBUS (polynomial 0x07, initial 0, no reflection, no final XOR) over the low byte of every
// character, as two upper-case hexadecimal digits: the check of KSeF numbers and collective identifiers.
QString KsefChecksum(const QString& AText);
QByteArray KsefRandomBytes(int ACount);

// AES-256-CBC with PKCS#7 padding; the caller's IV is left unchanged.
QByteArray KsefAesEncrypt(const QByteArray& AKey, const QByteArray& AIv, const QByteArray& AData);
// "AES" 16, "3DES" 8.
int KsefCipherBlockLength(const QString& AAlgorithm);
QByteArray KsefCbcDecrypt(const QString& AAlgorithm, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& ACipher);
QByteArray KsefPbkdf2(const QString& AHashName, const QByteArray& APassword, const QByteArray& ASalt, std::uint32_t AIterations,
                      int AKeyLength);

QByteArray KsefRsaOaepEncrypt(const QByteArray& ACertificateDer, const QByteArray& AData);
// SHA-256 of the data signed with the certificate's key: PKCS#1 v1.5 for RSA, r‖s for elliptic curves.
bool KsefVerifySignature(const QByteArray& ACertificateDer, const QByteArray& AData, const QByteArray& ASignature);
TKsefEncryptionData KsefCreateEncryptionData(const QByteArray& ACertificateDer, const QString& APublicKeyId);
TKsefPublicKeyHandle KsefImportCertificatePublicKey(const QByteArray& ACertificateDer);
QString KsefCertificateKeyAlgorithmOid(const QByteArray& ACertificateDer);

// "Błąd kryptograficzny (step), kod 0x…" with the library's text for the code.
QString KsefCryptoErrorText(const QString& AStep, std::uint32_t ACode);
