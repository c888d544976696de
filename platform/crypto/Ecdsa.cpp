/*
 * Signs, verifies and generates keys for ECDSA on P-256 with SHA-256, translating between
 * fixed-width raw bytes at the interface and OpenSSL's key objects and DER signatures inside. A
 * public key is 64 bytes, X then Y; a private key is the same 64 bytes followed by the 32-byte
 * scalar; a signature is r then s, 32 bytes each. Signing and verifying rebuild the key object
 * from these bytes on each call through one helper, which also checks the point. No state is kept
 * between calls.
 */
#include "platform/crypto/Ecdsa.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace {

// Reports the newest queue entry, where the outermost library function usually adds its own, and
// then empties the queue.
[[noreturn]] void EcdsaFail(const char* AStep)
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    throw ECryptoError(QStringLiteral("Błąd operacji kryptograficznej (%1), kod 0x%2.")
                           .arg(QLatin1String(AStep))
                           .arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0')),
                       QString::fromLatin1(AStep), static_cast<std::uint32_t>(code));
}

struct EcdsaPkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct EcdsaCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct EcdsaMdFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
struct EcdsaSigFree { void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); } };
// Clears the number before freeing it, because these BIGNUMs hold the private scalar.
struct EcdsaBnFree { void operator()(BIGNUM* p) const { BN_clear_free(p); } };
struct EcdsaBldFree { void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); } };
struct EcdsaParamFree { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };
// OPENSSL_free is a macro and cannot be named as a deleter, so it needs this wrapper.
struct EcdsaOpensslFree { void operator()(unsigned char* p) const { OPENSSL_free(p); } };
using EcdsaPkey = std::unique_ptr<EVP_PKEY, EcdsaPkeyFree>;

void EcdsaCheckLength(const QByteArray& AKey, int ALength, const char* AWhat)
{
    if (AKey.size() != ALength)
        throw ECryptoError(QStringLiteral("Nieprawidłowa długość klucza %1: %2 (oczekiwano %3 bajtów).")
                               .arg(QString::fromUtf8(AWhat))
                               .arg(AKey.size())
                               .arg(ALength));
}

// Builds a public key when the scalar is empty and a key pair otherwise. The caller must have
// checked the lengths already.
EcdsaPkey EcdsaKeyFromRaw(const QByteArray& APublic, const QByteArray& APrivateScalar)
{
    // The byte 0x04 marks an uncompressed point, so the library gets 1 + 64 = 65 bytes.
    QByteArray point = QByteArray(1, '\x04') + APublic;
    std::unique_ptr<OSSL_PARAM_BLD, EcdsaBldFree> bld(OSSL_PARAM_BLD_new());
    // Declared outside the block that fills it because the builder keeps only pointers to the
    // values pushed; point and d must both live until OSSL_PARAM_BLD_to_param has copied them.
    std::unique_ptr<BIGNUM, EcdsaBnFree> d;
    if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0)
        || !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(), point.size()))
        EcdsaFail("OSSL_PARAM_BLD");
    if (!APrivateScalar.isEmpty()) {
        d.reset(BN_bin2bn(reinterpret_cast<const unsigned char*>(APrivateScalar.constData()), APrivateScalar.size(), nullptr));
        if (!d || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()))
            EcdsaFail("OSSL_PARAM_BLD_push_BN");
    }
    std::unique_ptr<OSSL_PARAM, EcdsaParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
    std::unique_ptr<EVP_PKEY_CTX, EcdsaCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1)
        EcdsaFail("EVP_PKEY_fromdata_init");
    EVP_PKEY* key = nullptr;
    const int selection = APrivateScalar.isEmpty() ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEYPAIR;
    if (EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1 || !key)
        EcdsaFail(EcdsaInvalidPointStep);
    // Ownership is taken before the check, so a refused key is freed when the exception leaves.
    EcdsaPkey result(key);
    // fromdata does not always decode the point; the public check does, and refuses a point off the curve.
    std::unique_ptr<EVP_PKEY_CTX, EcdsaCtxFree> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1)
        EcdsaFail(EcdsaInvalidPointStep);
    return result;
}

} // namespace

bool EcdsaP256Verify(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKey)
{
    EcdsaCheckLength(APublicKey, 64, "publicznego");
    // A signature of the wrong length is merely invalid and gives false, whereas a wrong key
    // length above is the caller's error and throws.
    if (ASignature.size() != 64)
        return false;
    EcdsaPkey key = EcdsaKeyFromRaw(APublicKey, QByteArray());
    std::unique_ptr<ECDSA_SIG, EcdsaSigFree> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(ASignature.constData()), 32, nullptr);
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(ASignature.constData()) + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes over r and s only when it succeeds. On this path they still belong to
    // this function and are freed by hand; afterwards sig frees them.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        EcdsaFail("ECDSA_SIG_set0");
    }
    // With a null pointer the library allocates the buffer itself, which is why it needs
    // OPENSSL_free. The DER form is required because EVP_DigestVerify does not take raw r and s.
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLength <= 0)
        EcdsaFail("i2d_ECDSA_SIG");
    std::unique_ptr<unsigned char, EcdsaOpensslFree> derGuard(der);
    std::unique_ptr<EVP_MD_CTX, EcdsaMdFree> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        EcdsaFail("EVP_DigestVerifyInit");
    const int rc = EVP_DigestVerify(md.get(), der, static_cast<size_t>(derLength),
                                    reinterpret_cast<const unsigned char*>(AData.constData()), static_cast<size_t>(AData.size()));
    // 0 is a wrong signature, a negative value a signature the library could not even use (r or s out of
    // range): neither is accepted.
    ERR_clear_error();
    return rc == 1;
}

QByteArray EcdsaP256Sign(const QByteArray& AData, const QByteArray& APrivateKey)
{
    EcdsaCheckLength(APrivateKey, 96, "prywatnego");
    // Bytes 0 to 63 are the public point and 64 to 95 the scalar.
    EcdsaPkey key = EcdsaKeyFromRaw(APrivateKey.left(64), APrivateKey.mid(64));
    std::unique_ptr<EVP_MD_CTX, EcdsaMdFree> md(EVP_MD_CTX_new());
    size_t length = 0;
    // The call with a null buffer only asks for the largest possible length; the second call signs
    // and sets length to the real one. DER drops leading zeros of r and s, so that can be shorter,
    // and the parsing below relies on length and not on der.size().
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(md.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(AData.constData()),
                          static_cast<size_t>(AData.size())) != 1)
        EcdsaFail("EVP_DigestSign");
    QByteArray der(static_cast<qsizetype>(length), '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(der.data()), &length,
                       reinterpret_cast<const unsigned char*>(AData.constData()), static_cast<size_t>(AData.size())) != 1)
        EcdsaFail("EVP_DigestSign");
    // d2i_ECDSA_SIG moves the pointer it is given past the parsed bytes, so it gets one of its
    // own.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<ECDSA_SIG, EcdsaSigFree> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length)));
    if (!sig)
        EcdsaFail("d2i_ECDSA_SIG");
    QByteArray raw(64, '\0');
    // The padded form keeps each number at exactly 32 bytes. An r that needs only 31 gets a
    // leading zero byte; without it the halves would not line up with the fixed split at byte 32
    // that verification uses.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(raw.data()), 32) != 32
        || BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32) != 32)
        throw ECryptoError(QStringLiteral("Nieoczekiwany rozmiar podpisu."));
    return raw;
}

void EcdsaP256GenerateKey(QByteArray& APrivateKey, QByteArray& APublicKey)
{
    EVP_PKEY* raw = EVP_EC_gen("prime256v1");
    if (!raw)
        EcdsaFail("EVP_EC_gen");
    EcdsaPkey key(raw);
    unsigned char point[65];
    size_t pointLength = 0;
    // Starts as null so that the library allocates the number; it then belongs to this function
    // and is handed to a guard that clears it.
    BIGNUM* dRaw = nullptr;
    if (EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &pointLength) != 1
        || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &dRaw) != 1)
        EcdsaFail("EVP_PKEY_get_param");
    std::unique_ptr<BIGNUM, EcdsaBnFree> d(dRaw);
    // Only the uncompressed form fits the raw layout: one prefix byte, dropped below, and 64 bytes
    // of coordinates.
    if (pointLength != 65 || point[0] != 0x04)
        throw ECryptoError(QStringLiteral("Nieoczekiwany rozmiar wygenerowanego klucza."));
    APublicKey = QByteArray(reinterpret_cast<const char*>(point) + 1, 64);
    // Reserves the last 32 bytes for the scalar, which is written at offset 64, padded on the left
    // with zeros, to give 96 bytes in all.
    APrivateKey = APublicKey + QByteArray(32, '\0');
    if (BN_bn2binpad(d.get(), reinterpret_cast<unsigned char*>(APrivateKey.data()) + 64, 32) != 32)
        throw ECryptoError(QStringLiteral("Nieoczekiwany rozmiar wygenerowanego klucza."));
}
