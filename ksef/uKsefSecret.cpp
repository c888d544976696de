/*
 * Keeps a secret as ciphertext and decrypts it into a short-lived copy on request. FromUtf8 pads
 * the bytes to whole cipher blocks, encrypts them and remembers the true length, which RevealUtf8
 * uses to cut the padding off again. Both go through KsefProtectInPlace and the single process
 * key, which is made on first use. Failures of either direction surface as EKsefSecretError.
 */
#include "ksef/uKsefSecret.h"

#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace {

// The key and IV of this process, in one locked page that never reaches a core dump or the swap.
class TKsefProcessKey {
public:
    // Sizes fixed by AES-256 in CBC mode: a 32-byte key and an IV of one 16-byte block.
    static constexpr int kKeySize = 32;
    static constexpr int kIvSize = 16;

    // 0 when ready, otherwise OpenSSL's error code (or 1 when memory could not be had).
    unsigned long Ensure()
    {
        // Threads that arrive together wait for one Make. Its result is kept, so a failure is
        // returned to later callers too and is not retried.
        std::call_once(FOnce, [this] { FError = Make(); });
        return FError;
    }
    // Valid only after Ensure has returned 0; before that the page may be null or unfilled.
    const unsigned char* Key() const { return FPage; }
    const unsigned char* Iv() const { return FPage + kKeySize; }

    ~TKsefProcessKey()
    {
        if (FPage) {
            // The wipe must come first: after munmap the address may no longer be touched.
            OPENSSL_cleanse(FPage, FSize);
            munlock(FPage, FSize);
            munmap(FPage, FSize);
            FPage = nullptr;
        }
    }

private:
    unsigned long Make()
    {
        const long pageSize = sysconf(_SC_PAGESIZE);
        FSize = static_cast<size_t>(pageSize > 0 ? pageSize : 4096);
        void* page = mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // FPage stays null here, so the destructor has nothing to release.
        if (page == MAP_FAILED)
            return 1;
        FPage = static_cast<unsigned char*>(page);
        // Locking can fail under a tight RLIMIT_MEMLOCK; the key still works, only swapping is not prevented.
        (void)mlock(FPage, FSize);
        (void)madvise(FPage, FSize, MADV_DONTDUMP);
        // Old entries are cleared so that the code read below belongs to this call.
        ERR_clear_error();
        if (RAND_priv_bytes(FPage, kKeySize + kIvSize) != 1) {
            const unsigned long code = ERR_peek_last_error();
            ERR_clear_error();
            // A failure without a code becomes 1, because 0 means success.
            return code ? code : 1;
        }
        return 0;
    }

    std::once_flag FOnce;
    unsigned long FError = 0;
    unsigned char* FPage = nullptr;
    size_t FSize = 0;
};

TKsefProcessKey KsefProcessKey;

// Encrypts or decrypts the buffer in place; 0 on success, otherwise the error code.
unsigned long KsefProtectInPlace(QByteArray& ABuffer, bool AEncrypt)
{
    if (const unsigned long error = KsefProcessKey.Ensure())
        return error;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    auto* data = reinterpret_cast<unsigned char*>(ABuffer.data());
    int n = 0;
    int tail = 0;
    // The chain stops at the first failing call. With padding off the output is as long as the
    // input, which allows work in place but requires a multiple of 16 bytes.
    const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, KsefProcessKey.Key(), KsefProcessKey.Iv(), AEncrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_CipherUpdate(ctx.get(), data, &n, data, static_cast<int>(ABuffer.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), data + n, &tail) == 1;
    if (ok)
        return 0;
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    return code ? code : 1;
}

} // namespace

void TKsefSecret::Wipe(QByteArray& ABytes)
{
    SecureWipe(ABytes);
}

TKsefSecret TKsefSecret::FromUtf8(const QByteArray& ABytes)
{
    TKsefSecret secret;
    if (ABytes.isEmpty())
        return secret;
    // Rounds up to whole blocks: 20 bytes give 35 / 16 * 16 = 32, while 16 bytes stay 16.
    const qsizetype rounded = (ABytes.size() + 15) / 16 * 16;
    QByteArray buffer(rounded, '\0');
    std::memcpy(buffer.data(), ABytes.constData(), static_cast<size_t>(ABytes.size()));
    if (const unsigned long error = KsefProtectInPlace(buffer, true)) {
        // After a failure the buffer may still hold plain text.
        Wipe(buffer);
        throw EKsefSecretError(
            Format(QStringLiteral("Nie można zabezpieczyć danych KSeF w pamięci (błąd Windows %d)."), static_cast<qint64>(error)));
    }
    secret.FData = buffer;
    secret.FLength = static_cast<int>(ABytes.size());
    return secret;
}

TKsefSecret TKsefSecret::FromString(const QString& AValue)
{
    QByteArray utf8 = AValue.toUtf8();
    // Covers the temporary also when FromUtf8 throws; the caller's own string is not touched.
    TWipeGuard guard(utf8);
    return FromUtf8(utf8);
}

QByteArray TKsefSecret::RevealUtf8() const
{
    if (FLength == 0)
        return {};
    QByteArray copy(FData.constData(), FData.size()); // a detached copy: the shared buffer stays protected
    TWipeGuard guard(copy);
    if (const unsigned long error = KsefProtectInPlace(copy, false))
        throw EKsefSecretError(
            Format(QStringLiteral("Nie można odczytać zabezpieczonych danych KSeF (błąd Windows %d)."), static_cast<qint64>(error)));
    // Builds a separate array without the zero padding, so wiping the copy does not affect the
    // result.
    return QByteArray(copy.constData(), FLength);
}

QString TKsefSecret::Reveal() const
{
    QByteArray plain = RevealUtf8();
    TWipeGuard guard(plain);
    return QString::fromUtf8(plain);
}

// Different lengths answer at once and two empty secrets are equal without decryption. Otherwise
// both are revealed, so the call can throw EKsefSecretError.
bool TKsefSecret::SameAs(const TKsefSecret& AOther) const
{
    if (FLength != AOther.FLength)
        return false;
    if (FLength == 0)
        return true;
    QByteArray a = RevealUtf8();
    TWipeGuard guardA(a);
    QByteArray b = AOther.RevealUtf8();
    TWipeGuard guardB(b);
    return ConstantTimeEquals(a, b);
}
