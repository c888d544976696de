#pragma once
// Private keys over OpenSSL 3: RSA and EC P-256 keys made, signed with, read from PKCS#12 files, and kept in
// the private-key blob layouts of the Windows key store ("RSA2", "RSA3", "ECS2"), written here by hand so
// that keys stored by the program keep that form. A failure of the library raises ECryptoError whose message
// is CryptoErrorText of the step.

#include "platform/crypto/Crypto.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/types.h>

enum class TPrivateKeyKind { Unknown, Rsa, EcP256 };

class TPrivateKey {
public:
    TPrivateKey() = default;
    explicit TPrivateKey(EVP_PKEY* AKey); // takes ownership
    ~TPrivateKey();
    TPrivateKey(TPrivateKey&& AOther) noexcept;
    TPrivateKey& operator=(TPrivateKey&& AOther) noexcept;
    TPrivateKey(const TPrivateKey&) = delete;
    TPrivateKey& operator=(const TPrivateKey&) = delete;

    static TPrivateKey GenerateRsa(int ABits);
    static TPrivateKey GenerateEcP256();

    bool IsEmpty() const { return FKey == nullptr; }
    EVP_PKEY* Handle() const { return FKey; }
    TPrivateKeyKind Kind() const;
    int Bits() const;

    // Signatures of a SHA-256 digest (32 bytes): PKCS#1 v1.5, RSA-PSS with MGF1-SHA-256 and the given salt,
    // and ECDSA as r‖s (each half as long as the curve's field).
    QByteArray SignDigestPkcs1(const QByteArray& ADigest) const;
    QByteArray SignDigestPss(const QByteArray& ADigest, int ASaltLength) const;
    QByteArray SignDigestEcdsaRaw(const QByteArray& ADigest) const;
    // RSA-OAEP with SHA-256 in hash and MGF1, empty label.
    QByteArray RsaOaepSha256Decrypt(const QByteArray& AData) const;
    // The DER SubjectPublicKeyInfo.
    QByteArray PublicKeyInfoDer() const;
    // True when the certificate's public key is this key's public half.
    bool MatchesCertificate(const QByteArray& ACertificateDer) const;

    // RSA keys as "RSA3" (full private blob), P-256 keys as "ECS2".
    QByteArray ExportCngBlob() const;
    // "RSA2", "RSA3" or "ECS2"; ECryptoError for anything else or a damaged blob.
    static TPrivateKey ImportCngBlob(const QByteArray& ABlob);
    // The kind a blob's magic names; Unknown for a blob shorter than 8 bytes or another magic.
    static TPrivateKeyKind CngBlobKind(const QByteArray& ABlob);

private:
    EVP_PKEY* FKey = nullptr;
};

// Reads a PKCS#12 file: the certificate that belongs to the key, and the key. False when the password does
// not open it (APassword may be empty); ECryptoError for a file that is no PKCS#12 or holds no key.
bool ReadPkcs12(const QByteArray& AData, const QString& APassword, QByteArray& ACertificateDer, TPrivateKey& AKey);
// A PKCS#12 file of a certificate and its key under a password (AES-256, for tests and exports).
QByteArray WritePkcs12(const QByteArray& ACertificateDer, const TPrivateKey& AKey, const QString& APassword);

// Verifies an RSA-PSS (SHA-256, MGF1-SHA-256, given salt) signature of a digest with a certificate's key.
bool RsaPssSha256VerifyDigest(const QByteArray& ACertificateDer, const QByteArray& ADigest, const QByteArray& ASignature,
                              int ASaltLength);
