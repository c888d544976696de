/*
 * Holds one private key behind a move-only owner of an EVP_PKEY and converts it between OpenSSL,
 * CNG-style key blobs and PKCS#12. Importing a blob checks its lengths, reads its numbers, passes
 * them to OpenSSL as parameters and accepts the key only after a pairwise check; exporting writes
 * the same layout back, so the two must change together. The signing methods go through one helper
 * that takes a finished SHA-256 digest. An empty key (null handle) is a valid state: it reports
 * kind Unknown and 0 bits, while signing, decrypting and exporting raise ECryptoError.
 */
#include "platform/crypto/PrivateKey.h"

#include "platform/crypto/OpenSslSupport.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <array>

namespace {

// Deleters as types let a unique_ptr be created empty, as ImportRsaBlob does for dp, dq, qinv and
// d; a function pointer would have to be passed each time. BN_clear_free wipes the number before
// freeing it, since it may be a private part of a key.
struct TKeyBnFree { void operator()(BIGNUM* p) const { BN_clear_free(p); } };
struct TKeyCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct TKeyBldFree { void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); } };
struct TKeyParamFree { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };
struct TKeyBnCtxFree { void operator()(BN_CTX* p) const { BN_CTX_free(p); } };
using TKeyBn = std::unique_ptr<BIGNUM, TKeyBnFree>;
using TKeyCtx = std::unique_ptr<EVP_PKEY_CTX, TKeyCtxFree>;

// Header followed by the exponent, modulus and two primes only; ImportRsaBlob works out the rest.
constexpr std::uint32_t kMagicRsa2 = 0x32415352; // "RSA2" little-endian
// The full form, which adds the CRT values and the private exponent. ExportCngBlob writes this one
// for RSA keys.
constexpr std::uint32_t kMagicRsa3 = 0x33415352; // "RSA3"
// A P-256 key: X, Y and the private scalar, 32 bytes each.
constexpr std::uint32_t kMagicEcs2 = 0x32534345; // "ECS2"

// Does not check bounds: the caller must know that AOffset + 4 bytes exist. The bytes are read as
// unsigned because a negative char would spread its sign bit over the higher bytes.
std::uint32_t BlobU32(const QByteArray& ABlob, int AOffset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ABlob.constData()) + AOffset;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The reverse of BlobU32: 2048 (0x800) is written as 00 08 00 00.
void BlobPutU32(QByteArray& ABlob, std::uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        ABlob.append(static_cast<char>((AValue >> (8 * i)) & 0xFF));
}

// With a null pointer passed in, OpenSSL allocates a new number, which the returned owner must
// free. A value the key does not have raises ECryptoError.
TKeyBn KeyBnParam(EVP_PKEY* AKey, const char* AName)
{
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(AKey, AName, &bn) != 1)
        OpenSslFail("EVP_PKEY_get_bn_param");
    return TKeyBn(bn);
}

// Big-endian with zeros in front up to the fixed length: 1 in 4 bytes is 00 00 00 01. A number
// that does not fit raises an exception instead of being cut, so fields of the blob cannot shift.
QByteArray BnBytes(const BIGNUM* ABn, int ALength)
{
    QByteArray out(ALength, '\0');
    if (BN_bn2binpad(ABn, reinterpret_cast<unsigned char*>(out.data()), ALength) != ALength)
        OpenSslFail("BN_bn2binpad");
    return out;
}

// No leading zeros: 65537 becomes 01 00 01. Used for the RSA exponent, whose length is stored in
// the header.
QByteArray BnMinimal(const BIGNUM* ABn)
{
    QByteArray out(BN_num_bytes(ABn), '\0');
    BN_bn2bin(ABn, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// Reads one big-endian number at AAt and moves AAt behind it, so the order of the calls is the
// layout of the blob. The bounds are checked before the pointer is formed, and AAt moves only
// after success.
TKeyBn BnFromBlob(const QByteArray& ABlob, int& AAt, int ALength)
{
    if (ALength < 0 || AAt + ALength > ABlob.size())
        throw ECryptoError(QStringLiteral("Uszkodzony klucz prywatny (za krótki zapis klucza)."));
    TKeyBn bn(BN_bin2bn(OpenSslBytes(ABlob) + AAt, ALength, nullptr));
    if (!bn)
        OpenSslFail("BN_bin2bn");
    AAt += ALength;
    return bn;
}

TPrivateKey KeyFromParams(const char* AType, OSSL_PARAM_BLD* ABld)
{
    // The builder stores the pushed numbers and strings by reference, and they are copied only
    // here. The caller must keep them alive until this call.
    std::unique_ptr<OSSL_PARAM, TKeyParamFree> params(OSSL_PARAM_BLD_to_param(ABld));
    TKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, AType, nullptr));
    if (!params || !ctx)
        OpenSslFail("EVP_PKEY_CTX_new_from_name");
    OpenSslCheck(EVP_PKEY_fromdata_init(ctx.get()), "EVP_PKEY_fromdata_init");
    EVP_PKEY* key = nullptr;
    OpenSslCheck(EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params.get()), "EVP_PKEY_fromdata");
    // Takes ownership at once, so the key is freed if the check below throws.
    TPrivateKey result(key);
    // A blob whose parts do not make one key must not sign: check the pair.
    TKeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!check || EVP_PKEY_pairwise_check(check.get()) != 1) {
        // The library's reason is dropped: the caller gets one message for a blob whose parts
        // disagree.
        ERR_clear_error();
        throw ECryptoError(QStringLiteral("Uszkodzony klucz prywatny (części klucza do siebie nie pasują)."));
    }
    return result;
}

// Expects a 24-byte header of six 32-bit fields (magic, bits, then the lengths of exponent,
// modulus, p and q), then the numbers without gaps. For a 2048-bit key with a 3-byte exponent and
// 128-byte primes the short form has 24 + 3 + 256 + 128 + 128 = 539 bytes; the full form adds 128
// + 128 + 128 + 256 and has 1179.
TPrivateKey ImportRsaBlob(const QByteArray& ABlob, bool AFull)
{
    if (ABlob.size() < 24)
        throw ECryptoError(QStringLiteral("Uszkodzony klucz prywatny (za krótki zapis klucza)."));
    const auto bits = BlobU32(ABlob, 4);
    // A length above the range of int turns negative in the cast and is then refused by the range
    // check.
    const auto cbExp = static_cast<int>(BlobU32(ABlob, 8));
    const auto cbMod = static_cast<int>(BlobU32(ABlob, 12));
    const auto cbP = static_cast<int>(BlobU32(ABlob, 16));
    const auto cbQ = static_cast<int>(BlobU32(ABlob, 20));
    // These limits also keep the sums in BnFromBlob small: no part is longer than 2048 bytes, the
    // modulus length for 16384 bits.
    if (bits < 512 || bits > 16384 || cbExp < 1 || cbExp > 8 || cbMod != static_cast<int>((bits + 7) / 8) || cbP < 1 ||
        cbQ < 1 || cbP > cbMod || cbQ > cbMod)
        throw ECryptoError(QStringLiteral("Uszkodzony klucz prywatny (nieprawidłowe długości części klucza RSA)."));
    int at = 24;
    TKeyBn e = BnFromBlob(ABlob, at, cbExp);
    TKeyBn n = BnFromBlob(ABlob, at, cbMod);
    TKeyBn p = BnFromBlob(ABlob, at, cbP);
    TKeyBn q = BnFromBlob(ABlob, at, cbQ);
    TKeyBn dp, dq, qinv, d;
    if (AFull) {
        dp = BnFromBlob(ABlob, at, cbP);
        dq = BnFromBlob(ABlob, at, cbQ);
        // The inverse of q is taken modulo p, so it has the length of p, not of q.
        qinv = BnFromBlob(ABlob, at, cbP);
        d = BnFromBlob(ABlob, at, cbMod);
    } else {
        // The short blob holds only the primes: the private exponent and CRT values are worked out.
        std::unique_ptr<BN_CTX, TKeyBnCtxFree> bctx(BN_CTX_new());
        // Copies, because BN_sub_word changes its number in place and the real p and q are still
        // needed for qinv and the key.
        TKeyBn p1(BN_dup(p.get())), q1(BN_dup(q.get())), phi(BN_new());
        d.reset(BN_new());
        dp.reset(BN_new());
        dq.reset(BN_new());
        qinv.reset(BN_new());
        // The || chain runs from left to right and stops at the first failure, so each step can
        // use the one before: p-1 and q-1, phi, d, then dp and dq. With p = 11, q = 3, e = 7: phi
        // = 20, d = 3 (21 mod 20 = 1), dp = 3, dq = 1 and qinv = 4 (12 mod 11 = 1). An exponent
        // that shares a factor with phi has no inverse and ends in the exception.
        if (!bctx || !p1 || !q1 || !phi || !d || !dp || !dq || !qinv || !BN_sub_word(p1.get(), 1) || !BN_sub_word(q1.get(), 1) ||
            !BN_mul(phi.get(), p1.get(), q1.get(), bctx.get()) || !BN_mod_inverse(d.get(), e.get(), phi.get(), bctx.get()) ||
            !BN_mod(dp.get(), d.get(), p1.get(), bctx.get()) || !BN_mod(dq.get(), d.get(), q1.get(), bctx.get()) ||
            !BN_mod_inverse(qinv.get(), q.get(), p.get(), bctx.get()))
            OpenSslFail("RSA CRT");
    }
    // The parts must end exactly where the blob ends, in both forms.
    if (at != ABlob.size())
        throw ECryptoError(QStringLiteral("Uszkodzony klucz prywatny (nadmiarowe bajty zapisu klucza)."));
    std::unique_ptr<OSSL_PARAM_BLD, TKeyBldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv.get()))
        OpenSslFail("OSSL_PARAM_BLD");
    return KeyFromParams("RSA", bld.get());
}

// The magic has been checked by CngBlobKind, which also guarantees the 8 bytes that BlobU32 reads
// before the size is compared. The only size accepted is 8 + 96 = 104 bytes.
TPrivateKey ImportEcBlob(const QByteArray& ABlob)
{
    if (BlobU32(ABlob, 4) != 32 || ABlob.size() != 8 + 3 * 32)
        throw ECryptoError(QStringLiteral("Uszkodzony klucz prywatny (nieprawidłowa długość klucza ECDSA P-256)."));
    // OpenSSL takes the public point in its uncompressed encoding: 0x04, then X and Y, 65 bytes.
    // The blob has no such prefix.
    const QByteArray point = QByteArray(1, '\x04') + ABlob.mid(8, 64);
    int at = 8 + 64;
    TKeyBn d = BnFromBlob(ABlob, at, 32);
    std::unique_ptr<OSSL_PARAM_BLD, TKeyBldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
        !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(), static_cast<size_t>(point.size())) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()))
        OpenSslFail("OSSL_PARAM_BLD");
    return KeyFromParams("EC", bld.get());
}

// ADigest must be a 32-byte SHA-256 value; it is signed as given, not hashed again. APadding 0
// means an EC key and skips the RSA settings, and ASalt matters only for PSS.
QByteArray KeySign(EVP_PKEY* AKey, const QByteArray& ADigest, int APadding, int ASalt)
{
    if (!AKey)
        throw ECryptoError(QStringLiteral("Brak klucza prywatnego."));
    TKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, AKey, nullptr));
    if (!ctx)
        OpenSslFail("EVP_PKEY_CTX_new_from_pkey");
    OpenSslCheck(EVP_PKEY_sign_init(ctx.get()), "EVP_PKEY_sign_init");
    if (APadding != 0) {
        OpenSslCheck(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), APadding), "EVP_PKEY_CTX_set_rsa_padding");
        if (APadding == RSA_PKCS1_PSS_PADDING) {
            OpenSslCheck(EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_rsa_mgf1_md");
            OpenSslCheck(EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx.get(), ASalt), "EVP_PKEY_CTX_set_rsa_pss_saltlen");
        }
    }
    OpenSslCheck(EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_signature_md");
    // For ECDSA the first call reports the largest possible DER size and the real signature may be
    // shorter; OpenSslSizedOutput cuts the array to the final length.
    return OpenSslSizedOutput(
        [&](unsigned char* AOut, size_t* ALength) {
            return EVP_PKEY_sign(ctx.get(), AOut, ALength, OpenSslBytes(ADigest), static_cast<size_t>(ADigest.size()));
        },
        "EVP_PKEY_sign");
}

using TKeyX509 = std::unique_ptr<X509, decltype(&X509_free)>;

// Raises ECryptoError with step X509InvalidStep for empty or unreadable data. It also clears the
// error queue, on which the functions that begin with it rely.
TKeyX509 KeyParseCertificate(const QByteArray& ADer)
{
    ERR_clear_error();
    const unsigned char* p = OpenSslBytes(ADer);
    TKeyX509 cert(ADer.isEmpty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(ADer.size())), &X509_free);
    if (!cert)
        OpenSslFail(X509InvalidStep);
    return cert;
}

} // namespace

// Takes over the caller's reference without adding one, so the caller must not free AKey
// afterwards.
TPrivateKey::TPrivateKey(EVP_PKEY* AKey) : FKey(AKey) {}

TPrivateKey::~TPrivateKey()
{
    EVP_PKEY_free(FKey);
}

TPrivateKey::TPrivateKey(TPrivateKey&& AOther) noexcept : FKey(AOther.FKey)
{
    // Without this both objects would free the same key.
    AOther.FKey = nullptr;
}

TPrivateKey& TPrivateKey::operator=(TPrivateKey&& AOther) noexcept
{
    // Moving an object onto itself would otherwise free the key and then lose it.
    if (this != &AOther) {
        EVP_PKEY_free(FKey);
        FKey = AOther.FKey;
        AOther.FKey = nullptr;
    }
    return *this;
}

TPrivateKey TPrivateKey::GenerateRsa(int ABits)
{
    ERR_clear_error();
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(ABits));
    if (!key)
        OpenSslFail("EVP_RSA_gen");
    return TPrivateKey(key);
}

TPrivateKey TPrivateKey::GenerateEcP256()
{
    ERR_clear_error();
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        OpenSslFail("EVP_EC_gen");
    return TPrivateKey(key);
}

// Anything but RSA and EC on P-256 is Unknown, including an empty key and EC keys on other curves.
TPrivateKeyKind TPrivateKey::Kind() const
{
    if (!FKey)
        return TPrivateKeyKind::Unknown;
    if (EVP_PKEY_is_a(FKey, "RSA"))
        return TPrivateKeyKind::Rsa;
    if (EVP_PKEY_is_a(FKey, "EC")) {
        char group[64] = {};
        size_t length = 0;
        // The curve goes by two names, "prime256v1" and "P-256"; this file itself uses the first
        // for import and the second for generation, so both are accepted.
        if (EVP_PKEY_get_utf8_string_param(FKey, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) == 1 &&
            (qstrcmp(group, "prime256v1") == 0 || qstrcmp(group, "P-256") == 0))
            return TPrivateKeyKind::EcP256;
        // A failed query leaves an error in the queue that a later OpenSslFail could report as its
        // own.
        ERR_clear_error();
    }
    return TPrivateKeyKind::Unknown;
}

int TPrivateKey::Bits() const
{
    return FKey ? EVP_PKEY_get_bits(FKey) : 0;
}

QByteArray TPrivateKey::SignDigestPkcs1(const QByteArray& ADigest) const
{
    return KeySign(FKey, ADigest, RSA_PKCS1_PADDING, 0);
}

// The salt length is not stored in the signature: RsaPssSha256VerifyDigest has to be given the
// same number. A 2048-bit key has room for at most 256 - 32 - 2 = 222 bytes of salt.
QByteArray TPrivateKey::SignDigestPss(const QByteArray& ADigest, int ASaltLength) const
{
    return KeySign(FKey, ADigest, RSA_PKCS1_PSS_PADDING, ASaltLength);
}

// OpenSSL returns r and s in DER, whose length varies because leading zeros are dropped (at most
// 72 bytes for P-256). They are written again as two halves of fixed length, 64 bytes together,
// the form EcdsaRawVerifyDigest takes.
QByteArray TPrivateKey::SignDigestEcdsaRaw(const QByteArray& ADigest) const
{
    // Also refuses an empty key, so FKey is not null in the lines below.
    const QByteArray der = KeySign(FKey, ADigest, 0, 0);
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size())),
                                                              &ECDSA_SIG_free);
    if (!sig)
        OpenSslFail("d2i_ECDSA_SIG");
    const int half = (EVP_PKEY_get_bits(FKey) + 7) / 8;
    // Both numbers still belong to sig and are only copied out here.
    return BnBytes(ECDSA_SIG_get0_r(sig.get()), half) + BnBytes(ECDSA_SIG_get0_s(sig.get()), half);
}

// The counterpart of RsaOaepSha256Encrypt, with the same padding and hashes. Data that does not
// decrypt raises ECryptoError; there is no false result as in CbcDecrypt.
QByteArray TPrivateKey::RsaOaepSha256Decrypt(const QByteArray& AData) const
{
    if (!FKey)
        throw ECryptoError(QStringLiteral("Brak klucza prywatnego."));
    TKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, FKey, nullptr));
    if (!ctx)
        OpenSslFail("EVP_PKEY_CTX_new_from_pkey");
    OpenSslCheck(EVP_PKEY_decrypt_init(ctx.get()), "EVP_PKEY_decrypt_init");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING), "EVP_PKEY_CTX_set_rsa_padding");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_rsa_oaep_md");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_rsa_mgf1_md");
    // The first call gives an upper limit for the plaintext, the second its true length.
    return OpenSslSizedOutput(
        [&](unsigned char* AOut, size_t* ALength) {
            return EVP_PKEY_decrypt(ctx.get(), AOut, ALength, OpenSslBytes(AData), static_cast<size_t>(AData.size()));
        },
        "EVP_PKEY_decrypt");
}

QByteArray TPrivateKey::PublicKeyInfoDer() const
{
    if (!FKey)
        throw ECryptoError(QStringLiteral("Brak klucza prywatnego."));
    return OpenSslDer(FKey, i2d_PUBKEY, "i2d_PUBKEY");
}

// An unreadable certificate raises ECryptoError; an empty key or a key of another type is just
// false.
bool TPrivateKey::MatchesCertificate(const QByteArray& ACertificateDer) const
{
    TKeyX509 cert = KeyParseCertificate(ACertificateDer);
    EVP_PKEY* pub = X509_get0_pubkey(cert.get());
    // EVP_PKEY_eq returns negative values for keys it cannot compare, so only 1 means equal.
    const bool same = pub && FKey && EVP_PKEY_eq(pub, FKey) == 1;
    ERR_clear_error();
    return same;
}

// RSA keys are written in the full form, so a key imported from a short blob comes out longer than
// it went in. A key without its primes or CRT values cannot be exported and raises ECryptoError.
QByteArray TPrivateKey::ExportCngBlob() const
{
    QByteArray blob;
    switch (Kind()) {
    case TPrivateKeyKind::Rsa: {
        TKeyBn n = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_N), e = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_E),
               d = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_D), p = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_FACTOR1),
               q = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_FACTOR2), dp = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_EXPONENT1),
               dq = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_EXPONENT2), qi = KeyBnParam(FKey, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
        const int bits = BN_num_bits(n.get());
        const int cbMod = (bits + 7) / 8;
        const QByteArray exp = BnMinimal(e.get());
        const int cbP = BN_num_bytes(p.get()), cbQ = BN_num_bytes(q.get());
        BlobPutU32(blob, kMagicRsa3);
        BlobPutU32(blob, static_cast<std::uint32_t>(bits));
        BlobPutU32(blob, static_cast<std::uint32_t>(exp.size()));
        BlobPutU32(blob, static_cast<std::uint32_t>(cbMod));
        BlobPutU32(blob, static_cast<std::uint32_t>(cbP));
        BlobPutU32(blob, static_cast<std::uint32_t>(cbQ));
        // The order and lengths here are the ones ImportRsaBlob reads; the header above must give
        // the same lengths.
        blob += exp + BnBytes(n.get(), cbMod) + BnBytes(p.get(), cbP) + BnBytes(q.get(), cbQ) + BnBytes(dp.get(), cbP) +
                BnBytes(dq.get(), cbQ) + BnBytes(qi.get(), cbP) + BnBytes(d.get(), cbMod);
        return blob;
    }
    case TPrivateKeyKind::EcP256: {
        TKeyBn x = KeyBnParam(FKey, OSSL_PKEY_PARAM_EC_PUB_X), y = KeyBnParam(FKey, OSSL_PKEY_PARAM_EC_PUB_Y),
               d = KeyBnParam(FKey, OSSL_PKEY_PARAM_PRIV_KEY);
        BlobPutU32(blob, kMagicEcs2);
        BlobPutU32(blob, 32);
        // Padding to 32 bytes matters when a number starts with a zero byte: ImportEcBlob finds
        // the parts by fixed offsets.
        blob += BnBytes(x.get(), 32) + BnBytes(y.get(), 32) + BnBytes(d.get(), 32);
        return blob;
    }
    case TPrivateKeyKind::Unknown: break;
    }
    throw ECryptoError(QStringLiteral("Nieobsługiwany rodzaj klucza prywatnego (wymagany RSA albo ECDSA P-256)."));
}

// Looks only at the magic and at the minimum of 8 bytes. A known kind does not mean that the blob
// will import.
TPrivateKeyKind TPrivateKey::CngBlobKind(const QByteArray& ABlob)
{
    if (ABlob.size() < 8)
        return TPrivateKeyKind::Unknown;
    switch (BlobU32(ABlob, 0)) {
    case kMagicRsa2:
    case kMagicRsa3: return TPrivateKeyKind::Rsa;
    case kMagicEcs2: return TPrivateKeyKind::EcP256;
    default: return TPrivateKeyKind::Unknown;
    }
}

TPrivateKey TPrivateKey::ImportCngBlob(const QByteArray& ABlob)
{
    ERR_clear_error();
    switch (CngBlobKind(ABlob)) {
    case TPrivateKeyKind::Rsa: return ImportRsaBlob(ABlob, BlobU32(ABlob, 0) == kMagicRsa3);
    case TPrivateKeyKind::EcP256: return ImportEcBlob(ABlob);
    case TPrivateKeyKind::Unknown: break;
    }
    throw ECryptoError(QStringLiteral("Nieznany rodzaj zapisu klucza prywatnego."));
}

// Returns false when the container is readable but no password attempt opens it. Data that is not
// PKCS#12, or a container without a key and its certificate, raises ECryptoError. Both output
// arguments are written only on success.
bool ReadPkcs12(const QByteArray& AData, const QString& APassword, QByteArray& ACertificateDer, TPrivateKey& AKey)
{
    ERR_clear_error();
    const unsigned char* p = OpenSslBytes(AData);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pfx(AData.isEmpty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(AData.size())),
                                                        &PKCS12_free);
    if (!pfx)
        OpenSslFail("PKCS#12");
    QByteArray password = APassword.toUtf8();
    TWipeGuard wipe(password);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // An empty password may be stored as no password at all: both are tried.
    bool opened = PKCS12_parse(pfx.get(), password.constData(), &key, &cert, nullptr) == 1;
    if (!opened && password.isEmpty())
        opened = PKCS12_parse(pfx.get(), nullptr, &key, &cert, nullptr) == 1;
    ERR_clear_error();
    if (!opened)
        return false;
    // Both results get owners before the check, so one found without the other is freed when the
    // exception leaves.
    TPrivateKey owned(key);
    TKeyX509 ownedCert(cert, &X509_free);
    if (!key || !cert)
        throw ECryptoError(QStringLiteral("Plik PKCS#12 nie zawiera certyfikatu z kluczem prywatnym."));
    // Encoded before AKey is replaced, so a failure here leaves the caller's key as it was.
    ACertificateDer = OpenSslDer(cert, i2d_X509, "i2d_X509");
    AKey = std::move(owned);
    return true;
}

// The password is encoded as UTF-8, as in ReadPkcs12. PKCS12_create refuses a certificate that
// does not belong to the key, which ends in the exception.
QByteArray WritePkcs12(const QByteArray& ACertificateDer, const TPrivateKey& AKey, const QString& APassword)
{
    TKeyX509 cert = KeyParseCertificate(ACertificateDer);
    QByteArray password = APassword.toUtf8();
    TWipeGuard wipe(password);
    // AES-256-CBC protects both the key and the certificate; the zeros leave the iteration counts
    // at the library's defaults.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pfx(
        PKCS12_create(password.constData(), nullptr, AKey.Handle(), cert.get(), nullptr, NID_aes_256_cbc, NID_aes_256_cbc, 0, 0, 0),
        &PKCS12_free);
    if (!pfx)
        OpenSslFail("PKCS12_create");
    return OpenSslDer(pfx.get(), i2d_PKCS12, "i2d_PKCS12");
}

// Uses the same settings as SignDigestPss. A signature made with a salt of another length gives
// false, even when key and digest are right.
bool RsaPssSha256VerifyDigest(const QByteArray& ACertificateDer, const QByteArray& ADigest, const QByteArray& ASignature,
                              int ASaltLength)
{
    TKeyX509 cert = KeyParseCertificate(ACertificateDer);
    EVP_PKEY* pub = X509_get0_pubkey(cert.get());
    if (!pub)
        OpenSslFail("X509_get0_pubkey");
    TKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pub, nullptr));
    if (!ctx)
        OpenSslFail("EVP_PKEY_CTX_new_from_pkey");
    OpenSslCheck(EVP_PKEY_verify_init(ctx.get()), "EVP_PKEY_verify_init");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PSS_PADDING), "EVP_PKEY_CTX_set_rsa_padding");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_rsa_mgf1_md");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx.get(), ASaltLength), "EVP_PKEY_CTX_set_rsa_pss_saltlen");
    OpenSslCheck(EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_signature_md");
    const int rc = EVP_PKEY_verify(ctx.get(), OpenSslBytes(ASignature), static_cast<size_t>(ASignature.size()), OpenSslBytes(ADigest),
                                   static_cast<size_t>(ADigest.size()));
    // A mismatch also queues errors; they are dropped because false already tells the caller.
    ERR_clear_error();
    return rc == 1;
}
