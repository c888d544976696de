#pragma once
// Block ciphers in CBC mode, digests and PBKDF2 chosen by name, and the public key of an X.509 certificate
// (RSA-OAEP encryption, RSA PKCS#1 v1.5 and raw ECDSA verification), over OpenSSL 3. A failure of the library
// raises ECryptoError whose message is CryptoErrorText of the step and OpenSSL's error code.

#include "platform/crypto/Crypto.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// "Błąd kryptograficzny (step), kod 0x0000ABCD" followed by ": " and OpenSSL's reason for the code, or by "."
// when OpenSSL has no text for it.
QString CryptoErrorText(const QString& AStep, std::uint32_t ACode);

enum class TCbcAlgorithm { Aes, TripleDes };

// CBC with PKCS#7 padding. AES takes a 16-, 24- or 32-byte key, triple DES a 24-byte key; the IV is one block.
QByteArray CbcEncrypt(TCbcAlgorithm AAlgorithm, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& APlain);
// False when the padding is wrong (wrong key or IV, damaged data); APlain is then empty and nothing of the
// attempt stays in memory.
bool CbcDecrypt(TCbcAlgorithm AAlgorithm, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& ACipher,
                QByteArray& APlain);

// Digest by OpenSSL's name ("SHA256", "SHA1", "SHA384", "SHA512", "MD5").
QByteArray DigestByName(const QByteArray& AName, const QByteArray& AData);
// PBKDF2 with HMAC over the named digest; an empty password is allowed.
QByteArray Pbkdf2HmacByName(const QByteArray& ADigestName, const QByteArray& APassword, const QByteArray& ASalt,
                            std::uint32_t AIterations, int AKeyLength);

inline constexpr const char* X509InvalidStep = "nieprawidłowy certyfikat X.509";
inline constexpr const char* OidRsaEncryption = "1.2.840.113549.1.1.1";

// The dotted object identifier of the certificate's public-key algorithm.
QString CertificateKeyAlgorithmOid(const QByteArray& ACertificateDer);
// RSA-OAEP with SHA-256 as the hash and in MGF1, empty label, under the certificate's RSA key.
QByteArray RsaOaepSha256Encrypt(const QByteArray& ACertificateDer, const QByteArray& AData);
// RSAES-PKCS1-v1_5 under the certificate's RSA key; the result is as long as the modulus. ECryptoError for a
// certificate without an RSA key or data too long for the padding.
QByteArray RsaPkcs1v15Encrypt(const QByteArray& ACertificateDer, const QByteArray& AData);
// PKCS#1 v1.5 signature over a SHA-256 digest with the certificate's RSA key.
bool RsaPkcs1Sha256VerifyDigest(const QByteArray& ACertificateDer, const QByteArray& ADigest, const QByteArray& ASignature);
// ECDSA signature given as r‖s (each half the curve's field size) over a digest with the certificate's EC key.
bool EcdsaRawVerifyDigest(const QByteArray& ACertificateDer, const QByteArray& ADigest, const QByteArray& ASignature);
