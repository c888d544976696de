/*
 * Wraps OpenSSL operations as plain functions over byte arrays, keeping no state between calls.
 * The certificate functions share one path: parse the DER, reach the public key, then read its
 * algorithm or build a key context, set it up and encrypt or verify. Two outcomes are kept apart:
 * a library call that cannot do its work raises ECryptoError, while wrong CBC padding or a
 * signature that does not match comes back as false. OpenSSL queues errors per thread, so the
 * operations clear that queue before working and again after a failure they turn into false;
 * otherwise a later exception could carry a stale code.
 */
#include "platform/crypto/Pki.h"

#include "platform/crypto/OpenSslSupport.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace {

using TPkiCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using TPkiX509 = std::unique_ptr<X509, decltype(&X509_free)>;
using TPkiKeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using TPkiMd = std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)>;

// Also validates the key and IV lengths: EVP_EncryptInit_ex and EVP_DecryptInit_ex take bare
// pointers without lengths, so a short array would be read past its end. Both CBC functions call
// this before they create a context. The returned cipher is a static object of the library and
// must not be freed.
const EVP_CIPHER* PkiCbcCipher(TCbcAlgorithm AAlgorithm, const QByteArray& AKey, const QByteArray& AIv)
{
    const EVP_CIPHER* cipher = nullptr;
    // A 24-byte key fits both triple DES and AES-192, so the algorithm has to be asked before the
    // length.
    if (AAlgorithm == TCbcAlgorithm::TripleDes)
        cipher = AKey.size() == 24 ? EVP_des_ede3_cbc() : nullptr;
    else if (AKey.size() == 16)
        cipher = EVP_aes_128_cbc();
    else if (AKey.size() == 24)
        cipher = EVP_aes_192_cbc();
    else if (AKey.size() == 32)
        cipher = EVP_aes_256_cbc();
    if (!cipher)
        throw ECryptoError(QStringLiteral("Nieprawidłowa długość klucza szyfru CBC: %1 bajtów.").arg(AKey.size()));
    // The IV must be exactly one block: 16 bytes for AES, 8 for triple DES.
    if (AIv.size() != EVP_CIPHER_get_iv_length(cipher))
        throw ECryptoError(QStringLiteral("Nieprawidłowa długość wektora inicjującego szyfru CBC: %1 bajtów.").arg(AIv.size()));
    return cipher;
}

// The queue is cleared first because OpenSslFail reports the last queued error, which could
// otherwise belong to an earlier call. Empty input skips d2i_X509 and so fails with code 0.
TPkiX509 PkiParseCertificate(const QByteArray& ADer)
{
    ERR_clear_error();
    // d2i_X509 advances the pointer it is given past the bytes it has read, so it gets a local
    // one.
    const unsigned char* p = OpenSslBytes(ADer);
    TPkiX509 cert(ADer.isEmpty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(ADer.size())), &X509_free);
    if (!cert)
        OpenSslFail(X509InvalidStep);
    return cert;
}

// X509_get0_pubkey only lends the key: it belongs to the certificate and is not freed here.
TPkiKeyCtx PkiPublicKeyContext(X509* ACert)
{
    EVP_PKEY* key = X509_get0_pubkey(ACert);
    if (!key)
        OpenSslFail("X509_get0_pubkey");
    TPkiKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx)
        OpenSslFail("EVP_PKEY_CTX_new_from_pkey");
    return ctx;
}

bool PkiVerify(EVP_PKEY_CTX* ACtx, const QByteArray& ASignature, const QByteArray& ADigest)
{
    const int rc = EVP_PKEY_verify(ACtx, OpenSslBytes(ASignature), static_cast<size_t>(ASignature.size()), OpenSslBytes(ADigest),
                                   static_cast<size_t>(ADigest.size()));
    // A signature that does not match or is malformed is an answer, not a failure of the library.
    ERR_clear_error();
    // EVP_PKEY_verify returns 1 for a match, 0 for a mismatch and possibly a negative value for
    // other errors. A test for non-zero would accept those errors as valid signatures.
    return rc == 1;
}

} // namespace

QString CryptoErrorText(const QString& AStep, std::uint32_t ACode)
{
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the step name
    // would stay as it is. Only the digits are upper-cased, not the "0x".
    QString text = QStringLiteral("Błąd kryptograficzny (%1), kod 0x%2")
                       .arg(AStep, QString::number(ACode, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    // Code 0 means no error was queued; the text then ends with a full stop after 00000000.
    const char* reason = ACode ? ERR_reason_error_string(ACode) : nullptr;
    const QString reasonText = reason ? QString::fromUtf8(reason).trimmed() : QString();
    return reasonText.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + reasonText;
}

// Padding is added even when the plaintext is a whole number of blocks. With AES, 5 bytes become
// 16 and 16 bytes become 32; empty input gives one block of padding.
QByteArray CbcEncrypt(TCbcAlgorithm AAlgorithm, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& APlain)
{
    const EVP_CIPHER* cipher = PkiCbcCipher(AAlgorithm, AKey, AIv);
    ERR_clear_error();
    TPkiCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        OpenSslFail("EVP_CIPHER_CTX_new");
    OpenSslCheck(EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, OpenSslBytes(AKey), OpenSslBytes(AIv)), "EVP_EncryptInit_ex");
    const int block = EVP_CIPHER_get_block_size(cipher);
    // Padding adds at most one block, so this size is enough; the buffer is cut to the bytes
    // really written at the end.
    QByteArray out(APlain.size() + block, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    int total = 0;
    // EVP_EncryptUpdate takes an int length: feed big inputs in slices.
    constexpr qsizetype kSlice = 1 << 30;
    for (qsizetype at = 0; at < APlain.size(); at += kSlice) {
        const int len = static_cast<int>(std::min(kSlice, APlain.size() - at));
        OpenSslCheck(EVP_EncryptUpdate(ctx.get(), o + total, &n, OpenSslBytes(APlain) + at, len), "EVP_EncryptUpdate");
        total += n;
    }
    // Writes the last, padded block. For a 16-byte AES plaintext the update has written 16 bytes
    // and this call adds another 16.
    OpenSslCheck(EVP_EncryptFinal_ex(ctx.get(), o + total, &n), "EVP_EncryptFinal_ex");
    total += n;
    out.truncate(total);
    return out;
}

bool CbcDecrypt(TCbcAlgorithm AAlgorithm, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& ACipher,
                QByteArray& APlain)
{
    // Cleared before anything can fail, so neither an exception nor a false result leaves the
    // caller with old content.
    SecureWipe(APlain);
    const EVP_CIPHER* cipher = PkiCbcCipher(AAlgorithm, AKey, AIv);
    ERR_clear_error();
    TPkiCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        OpenSslFail("EVP_CIPHER_CTX_new");
    OpenSslCheck(EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, OpenSslBytes(AKey), OpenSslBytes(AIv)), "EVP_DecryptInit_ex");
    // EVP_DecryptUpdate may need room for one block more than its input.
    QByteArray out(ACipher.size() + EVP_CIPHER_get_block_size(cipher), '\0');
    // Declared after the buffer, so it is destroyed first, while the buffer still exists, on every
    // way out of the function.
    TWipeGuard guard(out);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    int total = 0;
    constexpr qsizetype kSlice = 1 << 30;
    for (qsizetype at = 0; at < ACipher.size(); at += kSlice) {
        const int len = static_cast<int>(std::min(kSlice, ACipher.size() - at));
        if (EVP_DecryptUpdate(ctx.get(), o + total, &n, OpenSslBytes(ACipher) + at, len) != 1) {
            ERR_clear_error();
            return false;
        }
        total += n;
    }
    // With padding on, the update holds back the last block until its padding can be checked here.
    // A 16-byte AES ciphertext of 5 bytes gives 0 from the update and 5 from this call. Empty
    // input, or a length that is not a multiple of the block, also fails here and returns false.
    if (EVP_DecryptFinal_ex(ctx.get(), o + total, &n) != 1) {
        ERR_clear_error(); // bad padding: the caller says what it means
        return false;
    }
    total += n;
    // Makes a deep copy. Plain assignment would share the buffer with out, which the guard still
    // refers to.
    APlain = QByteArray(out.constData(), total);
    return true;
}

// An unknown name makes EVP_MD_fetch return null and raises ECryptoError. A fetched digest is
// counted by reference, unlike the static EVP_sha256(), so its owner has to free it.
QByteArray DigestByName(const QByteArray& AName, const QByteArray& AData)
{
    ERR_clear_error();
    TPkiMd md(EVP_MD_fetch(nullptr, AName.constData(), nullptr), &EVP_MD_free);
    if (!md)
        OpenSslFail("EVP_MD_fetch");
    QByteArray out(EVP_MD_get_size(md.get()), Qt::Uninitialized);
    unsigned int n = 0;
    OpenSslCheck(EVP_Digest(OpenSslBytes(AData), static_cast<size_t>(AData.size()), reinterpret_cast<unsigned char*>(out.data()), &n,
                        md.get(), nullptr),
             "EVP_Digest");
    out.truncate(static_cast<qsizetype>(n));
    return out;
}

QByteArray Pbkdf2HmacByName(const QByteArray& ADigestName, const QByteArray& APassword, const QByteArray& ASalt,
                            std::uint32_t AIterations, int AKeyLength)
{
    // Checked before the key length is used as the size of the output array.
    if (AIterations < 1 || AKeyLength < 1)
        throw ECryptoError(QStringLiteral("PBKDF2 wymaga co najmniej jednej iteracji i długości klucza."));
    ERR_clear_error();
    TPkiMd md(EVP_MD_fetch(nullptr, ADigestName.constData(), nullptr), &EVP_MD_free);
    if (!md)
        OpenSslFail("EVP_MD_fetch");
    QByteArray out(AKeyLength, Qt::Uninitialized);
    // OpenSslBytes turns an empty password or salt into a valid pointer, passed with length 0.
    OpenSslCheck(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(OpenSslBytes(APassword)), static_cast<int>(APassword.size()),
                               OpenSslBytes(ASalt), static_cast<int>(ASalt.size()), static_cast<int>(AIterations), md.get(),
                               AKeyLength, reinterpret_cast<unsigned char*>(out.data())),
             "PKCS5_PBKDF2_HMAC");
    return out;
}

// The result can be compared with OidRsaEncryption to tell RSA certificates from others.
QString CertificateKeyAlgorithmOid(const QByteArray& ACertificateDer)
{
    TPkiX509 cert = PkiParseCertificate(ACertificateDer);
    // Points into the certificate, so cert has to stay alive until the text is written.
    ASN1_OBJECT* algorithm = nullptr;
    if (X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, X509_get_X509_PUBKEY(cert.get())) != 1 || !algorithm)
        OpenSslFail("X509_PUBKEY_get0_param");
    char buffer[128] = {};
    // The last argument, 1, forces the dotted number even where OpenSSL knows a name. The return
    // value is the full length needed, so a value of 128 or more means the text was cut.
    const int n = OBJ_obj2txt(buffer, sizeof buffer, algorithm, 1);
    if (n <= 0 || n >= static_cast<int>(sizeof buffer))
        OpenSslFail("OBJ_obj2txt");
    return QString::fromLatin1(buffer, n);
}

// OAEP with SHA-256 takes 66 bytes of the modulus (2 * 32 + 2): a 2048-bit key accepts at most 256
// - 66 = 190 bytes, and longer data raises ECryptoError.
QByteArray RsaOaepSha256Encrypt(const QByteArray& ACertificateDer, const QByteArray& AData)
{
    TPkiX509 cert = PkiParseCertificate(ACertificateDer);
    TPkiKeyCtx ctx = PkiPublicKeyContext(cert.get());
    OpenSslCheck(EVP_PKEY_encrypt_init(ctx.get()), "EVP_PKEY_encrypt_init");
    // The padding mode comes before the two hashes because they are settings of that mode.
    // RsaOaepSha256Decrypt must use the same pair, or decryption fails.
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING), "EVP_PKEY_CTX_set_rsa_padding");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_rsa_oaep_md");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_rsa_mgf1_md");
    size_t length = 0;
    OpenSslCheck(EVP_PKEY_encrypt(ctx.get(), nullptr, &length, OpenSslBytes(AData), static_cast<size_t>(AData.size())), "EVP_PKEY_encrypt");
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    OpenSslCheck(EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, OpenSslBytes(AData),
                              static_cast<size_t>(AData.size())),
             "EVP_PKEY_encrypt");
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

QByteArray RsaPkcs1v15Encrypt(const QByteArray& ACertificateDer, const QByteArray& AData)
{
    TPkiX509 cert = PkiParseCertificate(ACertificateDer);
    EVP_PKEY* key = X509_get0_pubkey(cert.get());
    if (!key)
        OpenSslFail("X509_get0_pubkey");
    // Tells a certificate with another kind of key apart by its own message, before a context is
    // built.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        throw ECryptoError(QStringLiteral("Certyfikat nie zawiera klucza RSA."), QStringLiteral("EVP_PKEY_get_base_id"));
    TPkiKeyCtx ctx = PkiPublicKeyContext(cert.get());
    OpenSslCheck(EVP_PKEY_encrypt_init(ctx.get()), "EVP_PKEY_encrypt_init");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), "EVP_PKEY_CTX_set_rsa_padding");
    // This padding takes at least 11 bytes, so a 2048-bit key accepts at most 245 bytes of data.
    return OpenSslSizedOutput(
        [&](unsigned char* AOut, size_t* ALength) {
            return EVP_PKEY_encrypt(ctx.get(), AOut, ALength, OpenSslBytes(AData), static_cast<size_t>(AData.size()));
        },
        "EVP_PKEY_encrypt");
}

bool RsaPkcs1Sha256VerifyDigest(const QByteArray& ACertificateDer, const QByteArray& ADigest, const QByteArray& ASignature)
{
    TPkiX509 cert = PkiParseCertificate(ACertificateDer);
    TPkiKeyCtx ctx = PkiPublicKeyContext(cert.get());
    OpenSslCheck(EVP_PKEY_verify_init(ctx.get()), "EVP_PKEY_verify_init");
    OpenSslCheck(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), "EVP_PKEY_CTX_set_rsa_padding");
    // Tells OpenSSL which hash identifier to expect inside the signature; ADigest must already be
    // the 32-byte SHA-256 value, as nothing is hashed here.
    OpenSslCheck(EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()), "EVP_PKEY_CTX_set_signature_md");
    return PkiVerify(ctx.get(), ASignature, ADigest);
}

// OpenSSL verifies ECDSA signatures in DER form, so the raw r and s are first rebuilt as an
// ECDSA_SIG and encoded. A key that is not EC or a signature of the wrong length gives false, not
// an exception.
bool EcdsaRawVerifyDigest(const QByteArray& ACertificateDer, const QByteArray& ADigest, const QByteArray& ASignature)
{
    TPkiX509 cert = PkiParseCertificate(ACertificateDer);
    EVP_PKEY* key = X509_get0_pubkey(cert.get());
    if (!key)
        OpenSslFail("X509_get0_pubkey");
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC)
        return false;
    // Rounded up to whole bytes: 32 for P-256, 48 for P-384 and 66 for P-521 (521 bits), which
    // makes a P-521 signature 132 bytes. The length test keeps the two reads below inside the
    // array.
    const int half = (EVP_PKEY_get_bits(key) + 7) / 8;
    if (half <= 0 || ASignature.size() != 2 * half)
        return false;
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), &ECDSA_SIG_free);
    BIGNUM* r = BN_bin2bn(OpenSslBytes(ASignature), half, nullptr);
    BIGNUM* s = BN_bin2bn(OpenSslBytes(ASignature) + half, half, nullptr);
    // On success ECDSA_SIG_set0 hands r and s over to sig, which frees them. On failure they still
    // belong to this function; BN_free accepts null.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        OpenSslFail("ECDSA_SIG_set0");
    }
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLength <= 0)
        OpenSslFail("i2d_ECDSA_SIG");
    const QByteArray derSignature(reinterpret_cast<const char*>(der), derLength);
    OPENSSL_free(der);
    TPkiKeyCtx ctx = PkiPublicKeyContext(cert.get());
    OpenSslCheck(EVP_PKEY_verify_init(ctx.get()), "EVP_PKEY_verify_init");
    return PkiVerify(ctx.get(), derSignature, ADigest);
}
