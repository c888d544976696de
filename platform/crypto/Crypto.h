#pragma once
// Cryptographic building blocks over OpenSSL: random bytes, hashes, HMAC, PBKDF2 and AES-GCM,
// and wiping of key material. Every failure of the library raises ECryptoError naming the step.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class ECryptoError : public Exception {
public:
    ECryptoError(const QString& AMessage, const QString& AStep = QString(), std::uint32_t ACode = 0)
        : Exception(AMessage), FStep(AStep), FCode(ACode) {}
    // The library call that failed and its error code (0 when the library gave none).
    const QString& Step() const noexcept { return FStep; }
    std::uint32_t Code() const noexcept { return FCode; }

private:
    QString FStep;
    std::uint32_t FCode;
};

// The GCM tag did not match: wrong key, or the data, nonce, tag or additional data were changed.
ARDENO_DECLARE_EXCEPTION(ECryptoAuthentication, ECryptoError);

// ACount bytes from the system's cryptographic generator; empty when ACount < 1.
QByteArray CryptoRandomBytes(int ACount);

QByteArray Sha1(const QByteArray& AData);
QByteArray Sha256(const QByteArray& AData);
QByteArray HmacSha1(const QByteArray& AKey, const QByteArray& AData);
QByteArray HmacSha256(const QByteArray& AKey, const QByteArray& AData);

// PBKDF2 with HMAC-SHA256; AIterations >= 1, AKeySize >= 1 (ECryptoError otherwise).
QByteArray Pbkdf2HmacSha256(const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations, int AKeySize);
// The same with HMAC-SHA1, as WinZip AES derives its keys.
QByteArray Pbkdf2HmacSha1(const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations, int AKeySize);

struct TAesGcmSealed {
    QByteArray Ciphertext; // as long as the plaintext
    QByteArray Tag;
};

// AES-GCM with a 16-, 24- or 32-byte key (AES-128/192/256), a nonce of at least 1 byte (12 is the norm)
// and a 16-byte tag.
TAesGcmSealed AesGcmEncrypt(const QByteArray& AKey, const QByteArray& ANonce, const QByteArray& AAad,
                            const QByteArray& APlaintext);
// Raises ECryptoAuthentication when the tag does not match; no plaintext is returned then.
QByteArray AesGcmDecrypt(const QByteArray& AKey, const QByteArray& ANonce, const QByteArray& AAad,
                         const QByteArray& ACiphertext, const QByteArray& ATag);

// Equality in time independent of where the arrays differ.
bool ConstantTimeEquals(const QByteArray& A, const QByteArray& B);

// Overwrites the bytes with zeros in a way the compiler may not drop; the size stays.
// A copy that shares the buffer keeps its bytes: wipe the array that owns the secret.
void SecureZero(QByteArray& AData);
// SecureZero, then empties the array.
void SecureWipe(QByteArray& AData);

// Wipes the array it watches when the scope ends, also on an exception.
class TWipeGuard {
public:
    explicit TWipeGuard(QByteArray& AData) : FData(AData) {}
    ~TWipeGuard() { SecureWipe(FData); }
    TWipeGuard(const TWipeGuard&) = delete;
    TWipeGuard& operator=(const TWipeGuard&) = delete;

private:
    QByteArray& FData;
};

struct evp_md_ctx_st;
struct SHA512state_st;

// SHA-512 over data given in pieces. One object keeps one library context for all its rounds: Reset starts
// a new digest without allocating.
class TSha512 {
public:
    static constexpr int DigestSize = 64;
    TSha512();
    ~TSha512();
    TSha512(const TSha512&) = delete;
    TSha512& operator=(const TSha512&) = delete;
    void Reset();
    void Update(const void* AData, std::size_t ASize);
    // Finishes the digest; Reset before the next Update.
    void Final(unsigned char (&ADigest)[DigestSize]);
    QByteArray Final();

private:
    SHA512state_st* FContext;
};

// SHA-256 the same way, for many short digests in a row (the keys of a statement's operations): one
// context for all of them instead of one made and freed per digest.
class TSha256 {
public:
    static constexpr int DigestSize = 32;
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void Reset();
    void Update(const void* AData, std::size_t ASize);
    // Finishes the digest; Reset before the next Update.
    void Final(unsigned char (&ADigest)[DigestSize]);

private:
    evp_md_ctx_st* FContext;
};

struct evp_mac_ctx_st;

// HMAC-SHA256 over data given in pieces (a file too large to hold in memory).
class THmacSha256 {
public:
    static constexpr int DigestSize = 32;
    explicit THmacSha256(const QByteArray& AKey); // ECryptoError for an empty key
    ~THmacSha256();
    THmacSha256(const THmacSha256&) = delete;
    THmacSha256& operator=(const THmacSha256&) = delete;
    void Update(const void* AData, std::size_t ASize);
    QByteArray Final(); // once

private:
    evp_mac_ctx_st* FContext;
};

// Writes the 2 × ASize lower-case hexadecimal digits of the bytes to AOut, without a terminator.
void BytesToHexChars(const unsigned char* AData, std::size_t ASize, char* AOut);

QByteArray HexToBytes(const QString& AHex); // raises ECryptoError for text that is not hexadecimal
QString BytesToHex(const QByteArray& AData); // lower case
