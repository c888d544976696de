#include "ksef/testing/KsefTestCrypto.h"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace {

using TKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

void KsefTestCheck(bool AOk, const char* AStep)
{
    if (!AOk) {
        ERR_clear_error();
        throw std::runtime_error(AStep);
    }
}

TKsefTestKeyPair KsefTestSelfSign(EVP_PKEY* AKey, const QString& ACommonName)
{
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    KsefTestCheck(cert != nullptr, "X509_new");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0x1234);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
    X509_set_pubkey(cert.get(), AKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = ACommonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    KsefTestCheck(X509_sign(cert.get(), AKey, EVP_sha256()) > 0, "X509_sign");
    TKsefTestKeyPair pair;
    unsigned char* der = nullptr;
    int n = i2d_X509(cert.get(), &der);
    KsefTestCheck(n > 0, "i2d_X509");
    pair.CertificateDer = QByteArray(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    der = nullptr;
    n = i2d_PrivateKey(AKey, &der);
    KsefTestCheck(n > 0, "i2d_PrivateKey");
    pair.PrivateKeyDer = QByteArray(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return pair;
}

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
    KsefTestCheck(ctx && EVP_PKEY_decrypt_init(ctx.get()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) == 1 &&
                      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) == 1,
                  "EVP_PKEY_decrypt_init");
    size_t n = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(AData.constData());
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
    KsefTestCheck(EVP_DigestSign(ctx.get(), nullptr, &n, in, static_cast<size_t>(AData.size())) == 1, "EVP_DigestSign");
    QByteArray sig(static_cast<qsizetype>(n), '\0');
    KsefTestCheck(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n, in, static_cast<size_t>(AData.size())) == 1,
                  "EVP_DigestSign");
    sig.truncate(static_cast<qsizetype>(n));
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC)
        return sig;
    // DER ECDSA-Sig-Value to r‖s.
    const auto* p = reinterpret_cast<const unsigned char*>(sig.constData());
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> ecdsa(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size())), &ECDSA_SIG_free);
    KsefTestCheck(ecdsa != nullptr, "d2i_ECDSA_SIG");
    QByteArray raw(64, '\0');
    BN_bn2binpad(ECDSA_SIG_get0_r(ecdsa.get()), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(ecdsa.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    return raw;
}
