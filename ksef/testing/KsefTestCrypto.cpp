/*
 * Makes throwaway RSA and P-256 keys with OpenSSL, wraps them in X.509 certificates, and does the
 * decrypting, signing and issuing that a test peer needs. Keys and certificates pass between the
 * functions as DER bytes, so each operation parses its input afresh and no state is shared. A
 * failed step that goes through KsefTestCheck surfaces as std::runtime_error carrying the step's
 * name. Certificates are filled in completely before X509_sign runs, because the signature covers
 * the fields as they stand at that moment.
 */
#include "ksef/testing/KsefTestCrypto.h"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

using TKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Empties OpenSSL's per-thread error queue before throwing, so that a failure one test expects is
// not picked up by a later, unrelated OpenSSL call on the same thread.
void KsefTestCheck(bool AOk, const char* AStep)
{
    if (!AOk) {
        ERR_clear_error();
        throw std::runtime_error(AStep);
    }
}

// Works with any i2d function. Given a null output pointer, such a function allocates the buffer
// itself and returns its length, or a value of zero or less on failure. The bytes are copied into
// the result, and the buffer goes back through OPENSSL_free, the counterpart of OpenSSL's
// allocator.
template <typename T, typename F>
QByteArray KsefTestDer(T* AObject, F AI2d, const char* AStep)
{
    unsigned char* der = nullptr;
    const int n = AI2d(AObject, &der);
    KsefTestCheck(n > 0, AStep);
    QByteArray out(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return out;
}

// Signs the certificate with the key (SHA-256) and gives both in DER.
TKsefTestKeyPair KsefTestSignedPair(X509* ACert, EVP_PKEY* AKey)
{
    // X509_sign returns the size of the signature rather than 1, so success is tested as greater
    // than zero.
    KsefTestCheck(X509_sign(ACert, AKey, EVP_sha256()) > 0, "X509_sign");
    TKsefTestKeyPair pair;
    pair.CertificateDer = KsefTestDer(ACert, i2d_X509, "i2d_X509");
    pair.PrivateKeyDer = KsefTestDer(AKey, i2d_PrivateKey, "i2d_PrivateKey");
    return pair;
}

// The subject name is also set as the issuer name and the key signs its own certificate, which is
// what makes it self-signed. The serial number is the same each time, so do not tell two of these
// certificates apart by serial.
TKsefTestKeyPair KsefTestSelfSign(EVP_PKEY* AKey, const QString& ACommonName)
{
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    KsefTestCheck(cert != nullptr, "X509_new");
    // The version field counts from zero: 2 stands for X.509 v3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0x1234);
    // Starting an hour in the past keeps the certificate valid when the clocks of the two sides
    // differ a little.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
    X509_set_pubkey(cert.get(), AKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = ACommonName.toUtf8();
    // The first -1 lets OpenSSL measure the zero-terminated text, the second appends the entry at
    // the end, and 0 puts it in a name component of its own.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    return KsefTestSignedPair(cert.get(), AKey);
}

// The key type is worked out from the DER itself, so callers pass RSA and EC keys alike. The d2i
// call moves the pointer it is given, hence the local p rather than the array's own data pointer.
TKeyPtr KsefTestReadKey(const QByteArray& ADer)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ADer.constData());
    TKeyPtr key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(ADer.size())), &EVP_PKEY_free);
    KsefTestCheck(key != nullptr, "d2i_AutoPrivateKey");
    return key;
}

} // namespace

TKsefTestKeyPair KsefTestMakeRsaCertificate(const QString& ACommonName, int ABits)
{
    TKeyPtr key(EVP_RSA_gen(static_cast<unsigned int>(ABits)), &EVP_PKEY_free);
    KsefTestCheck(key != nullptr, "EVP_RSA_gen");
    return KsefTestSelfSign(key.get(), ACommonName);
}

TKsefTestKeyPair KsefTestMakeEcCertificate(const QString& ACommonName)
{
    TKeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    KsefTestCheck(key != nullptr, "EVP_EC_gen");
    return KsefTestSelfSign(key.get(), ACommonName);
}

QByteArray KsefTestRsaOaepDecrypt(const QByteArray& APrivateKeyDer, const QByteArray& AData)
{
    TKeyPtr key = KsefTestReadKey(APrivateKeyDer);
    TCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    // The order matters: the OAEP digest can be set only after the OAEP padding is chosen. Both
    // digests are named because OpenSSL otherwise falls back to SHA-1, and data encrypted with
    // SHA-256 would then fail to decrypt.
    KsefTestCheck(ctx && EVP_PKEY_decrypt_init(ctx.get()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) == 1 &&
                      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) == 1,
                  "EVP_PKEY_decrypt_init");
    size_t n = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(AData.constData());
    // With a null output the call only reports how large the buffer must be. That is an upper
    // bound set by the key, 256 bytes for a 2048-bit one. The second call stores the real length
    // in n, so a 32-byte message leaves n at 32 and truncate drops the rest.
    KsefTestCheck(EVP_PKEY_decrypt(ctx.get(), nullptr, &n, in, static_cast<size_t>(AData.size())) == 1, "EVP_PKEY_decrypt");
    QByteArray out(static_cast<qsizetype>(n), '\0');
    KsefTestCheck(EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, in, static_cast<size_t>(AData.size())) == 1,
                  "EVP_PKEY_decrypt");
    out.truncate(static_cast<qsizetype>(n));
    return out;
}

QByteArray KsefTestSignSha256(const QByteArray& APrivateKeyDer, const QByteArray& AData)
{
    TKeyPtr key = KsefTestReadKey(APrivateKeyDer);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    KsefTestCheck(ctx && EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1, "EVP_DigestSignInit");
    size_t n = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(AData.constData());
    // Sizing works in two calls here too. A DER-encoded ECDSA signature varies in length from one
    // signing to the next, so the first call gives the maximum and the second the length actually
    // used.
    KsefTestCheck(EVP_DigestSign(ctx.get(), nullptr, &n, in, static_cast<size_t>(AData.size())) == 1, "EVP_DigestSign");
    QByteArray sig(static_cast<qsizetype>(n), '\0');
    KsefTestCheck(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n, in, static_cast<size_t>(AData.size())) == 1,
                  "EVP_DigestSign");
    sig.truncate(static_cast<qsizetype>(n));
    // An RSA signature is already in its final form, with PKCS#1 v1.5 as OpenSSL's default
    // padding. Only EC keys go on to the conversion below.
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC)
        return sig;
    // DER ECDSA-Sig-Value to r‖s.
    const auto* p = reinterpret_cast<const unsigned char*>(sig.constData());
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> ecdsa(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size())), &ECDSA_SIG_free);
    KsefTestCheck(ecdsa != nullptr, "d2i_ECDSA_SIG");
    // Each half has a fixed 32 bytes, the size of a P-256 scalar. BN_bn2binpad fills with zeros on
    // the left, so an r that needs only 31 bytes is written as 00 followed by those bytes and s
    // still begins at offset 32. Another curve would need another width here.
    QByteArray raw(64, '\0');
    BN_bn2binpad(ECDSA_SIG_get0_r(ecdsa.get()), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(ecdsa.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    return raw;
}

// Verifies the request with the public key it contains, which proves that the requester holds the
// private key. Only then are that key and the request's subject copied into a new certificate,
// named after the issuer's subject and signed with the issuer's key. The issuer's key is not
// compared with the issuer's certificate, so the caller must pass a matching pair.
QByteArray KsefTestIssueCertificate(const QByteArray& ACsrDer, const QByteArray& AIssuerCertificateDer, const QByteArray& AIssuerKeyDer,
                                    const QString& ASerialHex)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ACsrDer.constData());
    std::unique_ptr<X509_REQ, decltype(&X509_REQ_free)> request(
        ACsrDer.isEmpty() ? nullptr : d2i_X509_REQ(nullptr, &p, static_cast<long>(ACsrDer.size())), &X509_REQ_free);
    KsefTestCheck(request != nullptr, "d2i_X509_REQ");
    // Borrowed from the request: it must not be freed, and it is valid only while request lives.
    EVP_PKEY* requestKey = X509_REQ_get0_pubkey(request.get());
    KsefTestCheck(requestKey != nullptr && X509_REQ_verify(request.get(), requestKey) == 1, "X509_REQ_verify");
    const auto* q = reinterpret_cast<const unsigned char*>(AIssuerCertificateDer.constData());
    std::unique_ptr<X509, decltype(&X509_free)> issuer(d2i_X509(nullptr, &q, static_cast<long>(AIssuerCertificateDer.size())), &X509_free);
    KsefTestCheck(issuer != nullptr, "d2i_X509");
    TKeyPtr issuerKey = KsefTestReadKey(AIssuerKeyDer);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    KsefTestCheck(cert != nullptr, "X509_new");
    X509_set_version(cert.get(), 2);
    // BN_hex2bn allocates the number because the pointer is null, and returns how many digits it
    // read, so text that does not begin with a hexadecimal digit fails the check. The value is
    // then written into the certificate's own serial field, after which the BIGNUM can be freed.
    BIGNUM* serial = nullptr;
    KsefTestCheck(BN_hex2bn(&serial, ASerialHex.toLatin1().constData()) > 0, "BN_hex2bn");
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 730);
    X509_set_subject_name(cert.get(), X509_REQ_get_subject_name(request.get()));
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer.get()));
    KsefTestCheck(X509_set_pubkey(cert.get(), requestKey) == 1, "X509_set_pubkey");
    KsefTestCheck(X509_sign(cert.get(), issuerKey.get(), EVP_sha256()) > 0, "X509_sign");
    return KsefTestDer(cert.get(), i2d_X509, "i2d_X509");
}

namespace {

// Adds one name component for each comma-separated part, in the order given: "CN=A,O=B" yields
// CN=A and then O=B. Only the first "=" splits a part, so a value may contain "=", but a comma
// starts a new part and cannot occur in a value.
void KsefTestAddNames(X509_NAME* AName, const QString& AText)
{
    for (const QString& part : AText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QByteArray key = part.left(eq).trimmed().toLatin1();
        const QByteArray value = part.mid(eq + 1).trimmed().toUtf8();
        ASN1_OBJECT* obj = OBJ_txt2obj(key.constData(), 0);
        KsefTestCheck(obj != nullptr, "OBJ_txt2obj");
        const int ok = X509_NAME_add_entry_by_OBJ(AName, obj, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.constData()),
                                                  static_cast<int>(value.size()), -1, 0);
        // Released before the check, so that a throw does not leak the object.
        ASN1_OBJECT_free(obj);
        KsefTestCheck(ok == 1, "X509_NAME_add_entry_by_OBJ");
    }
}

} // namespace

// Generates a new key on each call, so two certificates from an identical request still differ in
// key and signature. The validity offsets count from now and may both be negative, which gives a
// certificate that has already expired.
TKsefTestKeyPair KsefTestMakeCertificate(const TKsefTestCertificateRequest& ARequest)
{
    TKeyPtr key(ARequest.Ec ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048), &EVP_PKEY_free);
    KsefTestCheck(key != nullptr, "keygen");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    BIGNUM* serial = nullptr;
    KsefTestCheck(BN_hex2bn(&serial, ARequest.SerialHex.toLatin1().constData()) > 0, "BN_hex2bn");
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), static_cast<long>(ARequest.ValidFromSeconds));
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(ARequest.ValidToSeconds));
    X509_set_pubkey(cert.get(), key.get());
    KsefTestAddNames(X509_get_subject_name(cert.get()), ARequest.Subject);
    // A separate issuer changes the name only. The signature below is still made with the
    // certificate's own key, so it does not verify against a real certificate of that issuer.
    KsefTestAddNames(X509_get_issuer_name(cert.get()), ARequest.Issuer.isEmpty() ? ARequest.Subject : ARequest.Issuer);
    if (!ARequest.KeyUsage.isEmpty()) {
        // X509_add_ext stores a copy, which is why the extension is freed here as well.
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, NID_key_usage, ARequest.KeyUsage.toLatin1().constData());
        KsefTestCheck(ext != nullptr && X509_add_ext(cert.get(), ext, -1) == 1, "key usage");
        X509_EXTENSION_free(ext);
    }
    if (ARequest.Qualified) {
        // QCStatements: SEQUENCE { SEQUENCE { id-etsi-qcs-QcCompliance } }
        const QByteArray value = QByteArray::fromHex("300A3008060604008E460101");
        // The DER above becomes the extension's content by way of an octet string. The 0 passed
        // with it marks the extension as not critical. Each call copies what it receives, so the
        // three objects are freed at the end.
        ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(data, reinterpret_cast<const unsigned char*>(value.constData()), static_cast<int>(value.size()));
        ASN1_OBJECT* obj = OBJ_txt2obj("1.3.6.1.5.5.7.1.3", 1);
        X509_EXTENSION* ext = X509_EXTENSION_create_by_OBJ(nullptr, obj, 0, data);
        KsefTestCheck(ext != nullptr && X509_add_ext(cert.get(), ext, -1) == 1, "qc statements");
        X509_EXTENSION_free(ext);
        ASN1_OBJECT_free(obj);
        ASN1_OCTET_STRING_free(data);
    }
    return KsefTestSignedPair(cert.get(), key.get());
}

// Reads both halves of the pair back from DER and bundles them without a friendly name or further
// certificates. The zeros leave the encryption algorithms, iteration counts and key type to
// OpenSSL's defaults.
QByteArray KsefTestPkcs12(const TKsefTestKeyPair& APair, const QString& APassword)
{
    TKeyPtr key = KsefTestReadKey(APair.PrivateKeyDer);
    const auto* p = reinterpret_cast<const unsigned char*>(APair.CertificateDer.constData());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(APair.CertificateDer.size())), &X509_free);
    KsefTestCheck(cert != nullptr, "d2i_X509");
    const QByteArray password = APassword.toUtf8();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pfx(
        PKCS12_create(password.constData(), nullptr, key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0), &PKCS12_free);
    KsefTestCheck(pfx != nullptr, "PKCS12_create");
    return KsefTestDer(pfx.get(), i2d_PKCS12, "i2d_PKCS12");
}
