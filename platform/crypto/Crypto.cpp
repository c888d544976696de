/*
 * Turns OpenSSL's C interface into functions and streaming objects that work on QByteArray and raw
 * buffers. Results are tested at once, and a failed call ends in an exception built from the
 * library's per-thread error queue; many functions clear that queue first, so that the code they
 * report comes from their own call. AES-GCM has one shared set-up for both directions, after which
 * the order is fixed: additional data, then text, then the final step with the tag. The streaming
 * classes own one library context from constructor to destructor, and Update may be called as
 * often as needed before Final.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <limits>
#include <memory>

namespace {

// Reports the oldest entry of the error queue, which is usually the root cause, and drops the rest
// so that they cannot surface in a later failure. An empty queue gives code 0, printed as
// 00000000; a code of 0x2a would print as 0000002a.
[[noreturn]] void CryptoFail(const char* AStep)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    throw ECryptoError(QStringLiteral("Błąd operacji kryptograficznej (%1), kod 0x%2.")
                           .arg(QLatin1String(AStep))
                           .arg(static_cast<std::uint32_t>(code), 8, 16, QLatin1Char('0')),
                       QLatin1String(AStep), static_cast<std::uint32_t>(code));
}

// Only 1 counts as success: several EVP calls return 0 for one kind of failure and a negative
// value for another. Do not pass it results that are pointers or lengths.
void CryptoCheck(int AResult, const char* AStep)
{
    if (AResult != 1)
        CryptoFail(AStep);
}

// Gives a non-null pointer even for an empty array, because some OpenSSL calls read a null pointer
// as "argument not given". The dummy byte is static, so its address outlives the call; the size
// passed beside it is 0, so it is not read. For other arrays the pointer is valid only while A
// lives unchanged.
const unsigned char* CryptoBytes(const QByteArray& A)
{
    static const unsigned char kEmpty = 0;
    return A.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(A.constData());
}

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key length alone picks the AES variant: 32 bytes are 256 bits, hence AES-256. The returned
// method objects belong to the library and are not freed.
const EVP_CIPHER* CryptoGcmCipher(const QByteArray& AKey)
{
    switch (AKey.size()) {
    case 16:
        return EVP_aes_128_gcm();
    case 24:
        return EVP_aes_192_gcm();
    case 32:
        return EVP_aes_256_gcm();
    default:
        throw ECryptoError(QStringLiteral("Nieprawidłowa długość klucza AES: %1 bajtów.").arg(AKey.size()));
    }
}

constexpr int kGcmTagSize = 16;

// Initialises in two passes because the nonce length must be set before the nonce is read. The
// first pass fixes only the cipher, the control call sets the length, and the second pass, with a
// null cipher meaning "keep the current one", loads key and nonce. If a step throws, the
// unique_ptr frees the context.
TCipherCtx CryptoGcmInit(const QByteArray& AKey, const QByteArray& ANonce, bool AEncrypt)
{
    const EVP_CIPHER* cipher = CryptoGcmCipher(AKey);
    if (ANonce.isEmpty())
        throw ECryptoError(QStringLiteral("Wektor jednorazowy AES-GCM nie może być pusty."));
    ERR_clear_error();
    TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        CryptoFail("EVP_CIPHER_CTX_new");
    // Both init functions have the same signature, so one pointer carries the direction through
    // both passes.
    auto init = AEncrypt ? &EVP_EncryptInit_ex : &EVP_DecryptInit_ex;
    CryptoCheck(init(ctx.get(), cipher, nullptr, nullptr, nullptr), AEncrypt ? "EVP_EncryptInit_ex" : "EVP_DecryptInit_ex");
    CryptoCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(ANonce.size()), nullptr),
                "EVP_CTRL_GCM_SET_IVLEN");
    CryptoCheck(init(ctx.get(), nullptr, nullptr, CryptoBytes(AKey), CryptoBytes(ANonce)),
                AEncrypt ? "EVP_EncryptInit_ex" : "EVP_DecryptInit_ex");
    return ctx;
}

} // namespace

QByteArray CryptoRandomBytes(int ACount)
{
    if (ACount < 1)
        return {};
    // The buffer starts with indeterminate bytes, so it may be returned only after RAND_bytes has
    // reported success.
    QByteArray r(ACount, Qt::Uninitialized);
    ERR_clear_error();
    CryptoCheck(RAND_bytes(reinterpret_cast<unsigned char*>(r.data()), ACount), "RAND_bytes");
    return r;
}

static QByteArray CryptoDigest(const EVP_MD* AMd, const QByteArray& AData, const char* AStep)
{
    // The buffer fits the longest digest the library has; len receives the real length, 20 for
    // SHA-1 or 32 for SHA-256, and only that many bytes are copied out.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ERR_clear_error();
    CryptoCheck(EVP_Digest(CryptoBytes(AData), static_cast<size_t>(AData.size()), out, &len, AMd, nullptr), AStep);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(len));
}

// Fetched once: OpenSSL 3 looks the algorithm up in its providers on every digest made from EVP_sha256(),
// which costs more than hashing a short text.
static const EVP_MD* CryptoFetchedMd(const char* AName, const EVP_MD* AFallback)
{
    // A failed fetch is not an error here: its queue entries are cleared and the built-in method
    // is used instead. A fetched method is never freed, since the callers keep it in a static for
    // the life of the process.
    const EVP_MD* md = EVP_MD_fetch(nullptr, AName, nullptr);
    ERR_clear_error();
    return md != nullptr ? md : AFallback;
}

QByteArray Sha1(const QByteArray& AData)
{
    static const EVP_MD* const md = CryptoFetchedMd("SHA1", EVP_sha1());
    return CryptoDigest(md, AData, "EVP_Digest SHA1");
}

static const EVP_MD* CryptoSha256Md()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // one-shot Sha256 and the streaming TSha256 share this method.
    static const EVP_MD* const md = CryptoFetchedMd("SHA256", EVP_sha256());
    return md;
}

QByteArray Sha256(const QByteArray& AData)
{
    return CryptoDigest(CryptoSha256Md(), AData, "EVP_Digest SHA256");
}

static QByteArray CryptoHmac(const EVP_MD* AMd, const QByteArray& AKey, const QByteArray& AData)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ERR_clear_error();
    // HMAC returns a pointer, null on failure, so it is tested directly and not through
    // CryptoCheck.
    if (!HMAC(AMd, CryptoBytes(AKey), static_cast<int>(AKey.size()), CryptoBytes(AData), static_cast<size_t>(AData.size()),
              out, &len))
        CryptoFail("HMAC");
    QByteArray r(reinterpret_cast<const char*>(out), static_cast<qsizetype>(len));
    // Clears the stack copy of the code; the returned array is the caller's to wipe if it is
    // secret.
    OPENSSL_cleanse(out, sizeof out);
    return r;
}

QByteArray HmacSha1(const QByteArray& AKey, const QByteArray& AData) { return CryptoHmac(EVP_sha1(), AKey, AData); }
QByteArray HmacSha256(const QByteArray& AKey, const QByteArray& AData) { return CryptoHmac(EVP_sha256(), AKey, AData); }

namespace {

// The size of the output buffer decides how much key is derived. With SHA-1, which gives 20 bytes
// per block, a 32-byte key takes two blocks, each costing the full iteration count, and the last 8
// bytes of the second are dropped.
QByteArray Pbkdf2Hmac(const EVP_MD* ADigest, const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations, int AKeySize)
{
    if (AIterations == 0)
        throw ECryptoError(QStringLiteral("Liczba iteracji PBKDF2 musi być większa od zera."));
    if (AKeySize < 1)
        throw ECryptoError(QStringLiteral("Długość klucza PBKDF2 musi być większa od zera."));
    // The library takes the count as int: 3,000,000,000 fits the unsigned parameter but would turn
    // negative in the cast below.
    if (AIterations > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw ECryptoError(QStringLiteral("Liczba iteracji PBKDF2 jest za duża."));
    QByteArray key(AKeySize, Qt::Uninitialized);
    ERR_clear_error();
    CryptoCheck(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(CryptoBytes(ASecret)), static_cast<int>(ASecret.size()),
                                  CryptoBytes(ASalt), static_cast<int>(ASalt.size()), static_cast<int>(AIterations),
                                  ADigest, AKeySize, reinterpret_cast<unsigned char*>(key.data())),
                "PKCS5_PBKDF2_HMAC");
    return key;
}

} // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations, int AKeySize)
{
    return Pbkdf2Hmac(EVP_sha256(), ASecret, ASalt, AIterations, AKeySize);
}

QByteArray Pbkdf2HmacSha1(const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations, int AKeySize)
{
    return Pbkdf2Hmac(EVP_sha1(), ASecret, ASalt, AIterations, AKeySize);
}

// The caller supplies the nonce and must never use the same one twice under one key: a repeat in
// GCM reveals relations between the plaintexts and lets tags be forged.
TAesGcmSealed AesGcmEncrypt(const QByteArray& AKey, const QByteArray& ANonce, const QByteArray& AAad,
                            const QByteArray& APlaintext)
{
    TCipherCtx ctx = CryptoGcmInit(AKey, ANonce, true);
    int len = 0;
    // A null output pointer tells the library that the bytes are additional data: authenticated,
    // but not encrypted. They have to go in before any text.
    if (!AAad.isEmpty())
        CryptoCheck(EVP_EncryptUpdate(ctx.get(), nullptr, &len, CryptoBytes(AAad), static_cast<int>(AAad.size())),
                    "EVP_EncryptUpdate");
    TAesGcmSealed r;
    r.Ciphertext = QByteArray(APlaintext.size(), Qt::Uninitialized);
    // Counts ciphertext bytes apart from len, which every call overwrites. With 20 bytes of
    // additional data and no plaintext, len is 20 here while written stays 0, and the final call
    // then sets len to 0.
    int written = 0;
    if (!APlaintext.isEmpty()) {
        CryptoCheck(EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(r.Ciphertext.data()), &len,
                                      CryptoBytes(APlaintext), static_cast<int>(APlaintext.size())),
                    "EVP_EncryptUpdate");
        written = len;
    }
    // GCM works as a stream without padding, so the final call adds no bytes and tail only gives
    // it somewhere to point. For 100 bytes of plaintext the check below compares 100 + 0 with 100.
    unsigned char tail[32];
    CryptoCheck(EVP_EncryptFinal_ex(ctx.get(), tail, &len), "EVP_EncryptFinal_ex");
    if (written + len != APlaintext.size())
        throw ECryptoError(QStringLiteral("Błąd operacji kryptograficznej (EVP_EncryptFinal_ex), kod 0x00000000."),
                           QStringLiteral("EVP_EncryptFinal_ex"));
    // The tag exists only after the final call, so it cannot be fetched earlier.
    r.Tag = QByteArray(kGcmTagSize, Qt::Uninitialized);
    CryptoCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, r.Tag.data()), "EVP_CTRL_GCM_GET_TAG");
    return r;
}

QByteArray AesGcmDecrypt(const QByteArray& AKey, const QByteArray& ANonce, const QByteArray& AAad,
                         const QByteArray& ACiphertext, const QByteArray& ATag)
{
    // GCM itself also permits shorter tags, which are easier to forge, so any length but 16 is
    // refused before the key is used.
    if (ATag.size() != kGcmTagSize)
        throw ECryptoError(QStringLiteral("Nieprawidłowa długość znacznika AES-GCM: %1 bajtów.").arg(ATag.size()));
    TCipherCtx ctx = CryptoGcmInit(AKey, ANonce, false);
    int len = 0;
    if (!AAad.isEmpty())
        CryptoCheck(EVP_DecryptUpdate(ctx.get(), nullptr, &len, CryptoBytes(AAad), static_cast<int>(AAad.size())),
                    "EVP_DecryptUpdate");
    // From the update on, this buffer holds decrypted bytes that are not yet authenticated; they
    // must not leave the function before the final call has accepted the tag.
    QByteArray plain(ACiphertext.size(), Qt::Uninitialized);
    if (!ACiphertext.isEmpty())
        CryptoCheck(EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                                      CryptoBytes(ACiphertext), static_cast<int>(ACiphertext.size())),
                    "EVP_DecryptUpdate");
    QByteArray tag = ATag; // the library wants a writable buffer
    // The expected tag has to be in the context before the final call, which does the comparison.
    CryptoCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()), "EVP_CTRL_GCM_SET_TAG");
    unsigned char tail[32];
    // A mismatch is raised as its own exception type, so callers can tell data that does not open
    // from a failed library call, which stays a plain ECryptoError.
    if (EVP_DecryptFinal_ex(ctx.get(), tail, &len) != 1) {
        ERR_clear_error();
        SecureWipe(plain);
        throw ECryptoAuthentication(QStringLiteral("Uwierzytelnienie danych AES-GCM nie powiodło się."),
                                    QStringLiteral("EVP_DecryptFinal_ex"));
    }
    return plain;
}

bool ConstantTimeEquals(const QByteArray& A, const QByteArray& B)
{
    // A difference in length returns at once, so the lengths themselves are not hidden by the
    // timing.
    if (A.size() != B.size())
        return false;
    return A.isEmpty() || CRYPTO_memcmp(A.constData(), B.constData(), static_cast<size_t>(A.size())) == 0;
}

void SecureZero(QByteArray& AData)
{
    // A shared buffer is left alone: data() would detach and zero a fresh copy only.
    if (!AData.isEmpty() && AData.isDetached())
        OPENSSL_cleanse(AData.data(), static_cast<size_t>(AData.size()));
}

// When the buffer is shared, nothing is overwritten and only this reference is dropped; the bytes
// live on in the other holder.
void SecureWipe(QByteArray& AData)
{
    SecureZero(AData);
    AData = QByteArray();
}

// Both checks come before the conversion because QByteArray::fromHex skips characters that are not
// hexadecimal and would return a shorter result without complaint. Only outer white space is
// accepted: " 0aFF " gives the bytes 0A FF, while "0a FF" is refused. Empty text gives an empty
// array.
QByteArray HexToBytes(const QString& AHex)
{
    const QString t = AHex.trimmed();
    if (t.size() % 2 != 0)
        throw ECryptoError(QStringLiteral("Tekst szesnastkowy ma nieparzystą liczbę znaków."));
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f')))
            throw ECryptoError(QStringLiteral("Tekst zawiera znaki spoza zapisu szesnastkowego."));
    return QByteArray::fromHex(t.toLatin1());
}

QString BytesToHex(const QByteArray& AData)
{
    return QString::fromLatin1(AData.toHex());
}

// The digest's own functions rather than EVP: the first EVP digest of a process loads the library's
// providers and configuration (about 2 MiB of it resident), which the white list's hash of a large file,
// run beside two decoders at the process's peak, does not need. The same code of the library hashes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

TSha512::TSha512() : FContext(new SHA512_CTX) { Reset(); }

// The context holds the hash state and the tail of the input that did not fill a block, so it is
// wiped before its memory is released.
TSha512::~TSha512()
{
    OPENSSL_cleanse(FContext, sizeof(SHA512_CTX));
    delete FContext;
}

// Also the first initialisation: the constructor allocates the context without setting its fields,
// so nothing may be hashed before this has run.
void TSha512::Reset() { CryptoCheck(SHA512_Init(FContext), "SHA512_Init"); }

void TSha512::Update(const void* AData, std::size_t ASize)
{
    // An empty piece does not change the digest, so a null pointer with size 0 is accepted.
    if (ASize > 0)
        CryptoCheck(SHA512_Update(FContext, AData, ASize), "SHA512_Update");
}

void TSha512::Final(unsigned char (&ADigest)[DigestSize]) { CryptoCheck(SHA512_Final(ADigest, FContext), "SHA512_Final"); }

#pragma GCC diagnostic pop

QByteArray TSha512::Final()
{
    unsigned char digest[DigestSize];
    Final(digest);
    return QByteArray(reinterpret_cast<const char*>(digest), DigestSize);
}

TSha256::TSha256() : FContext(EVP_MD_CTX_new())
{
    if (!FContext)
        CryptoFail("EVP_MD_CTX_new");
    Reset();
}

TSha256::~TSha256() { EVP_MD_CTX_free(FContext); }

// Starts over in the same context with the cached method, which spares both an allocation and a
// provider lookup per digest.
void TSha256::Reset() { CryptoCheck(EVP_DigestInit_ex2(FContext, CryptoSha256Md(), nullptr), "EVP_DigestInit_ex2 SHA256"); }

void TSha256::Update(const void* AData, std::size_t ASize)
{
    if (ASize > 0)
        CryptoCheck(EVP_DigestUpdate(FContext, AData, ASize), "EVP_DigestUpdate SHA256");
}

// Taking the array by reference fixes its size at compile time, so a buffer of another length does
// not compile.
void TSha256::Final(unsigned char (&ADigest)[DigestSize])
{
    unsigned int size = 0;
    CryptoCheck(EVP_DigestFinal_ex(FContext, ADigest, &size), "EVP_DigestFinal_ex SHA256");
}

THmacSha256::THmacSha256(const QByteArray& AKey) : FContext(nullptr)
{
    if (AKey.isEmpty())
        throw ECryptoError(QStringLiteral("Klucz HMAC nie może być pusty."));
    ERR_clear_error();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac)
        CryptoFail("EVP_MAC_fetch HMAC");
    FContext = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac); // the context keeps its own reference
    if (!FContext)
        CryptoFail("EVP_MAC_CTX_new");
    // The parameter list only points at this text, so both must live until EVP_MAC_init returns.
    // It is an array because the constructor function takes a non-const pointer; the length 0
    // makes it measure the string itself.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(FContext, CryptoBytes(AKey), static_cast<std::size_t>(AKey.size()), params) != 1) {
        // A constructor that throws never reaches its destructor, so the context is freed by hand
        // here.
        EVP_MAC_CTX_free(FContext);
        CryptoFail("EVP_MAC_init HMAC-SHA256");
    }
}

THmacSha256::~THmacSha256() { EVP_MAC_CTX_free(FContext); }

void THmacSha256::Update(const void* AData, std::size_t ASize)
{
    if (ASize > 0)
        CryptoCheck(EVP_MAC_update(FContext, static_cast<const unsigned char*>(AData), ASize), "EVP_MAC_update");
}

QByteArray THmacSha256::Final()
{
    QByteArray tag(DigestSize, Qt::Uninitialized);
    std::size_t size = 0;
    // The size of the buffer is passed as the limit and the library reports how much it wrote, to
    // which the array is then cut.
    CryptoCheck(EVP_MAC_final(FContext, reinterpret_cast<unsigned char*>(tag.data()), &size, DigestSize), "EVP_MAC_final");
    tag.resize(static_cast<qsizetype>(size));
    return tag;
}

// The high half of each byte comes first: 0xAF gives 'a' then 'f'. AOut must have room for 2 ×
// ASize characters.
void BytesToHexChars(const unsigned char* AData, std::size_t ASize, char* AOut)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < ASize; ++i) {
        AOut[2 * i] = digits[AData[i] >> 4];
        AOut[2 * i + 1] = digits[AData[i] & 15];
    }
}
