/*
 * Checks the cryptographic helpers against published vectors, their own inverse or OpenSSL called
 * directly. Bad data given to CbcDecrypt is reported by a false result and an emptied output,
 * while a wrong key length, certificate or input size raises ECryptoError. The RSA test makes its
 * own key and short-lived certificate, so it needs no stored files.
 */
#include "platform/crypto/Pki.h"

#include "platform/crypto/Certificates.h"
#include "platform/crypto/PrivateKey.h"

#include <QDateTime>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

TEST(Pki, CbcMatchesPublishedVectorsAndRefusesBadPadding)
{
    // NIST SP 800-38A, F.2.5 (AES-256-CBC), first block; the padding block follows it.
    const QByteArray key = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a");
    const QByteArray cipher = CbcEncrypt(TCbcAlgorithm::Aes, key, iv, plain);
    // The 16 plain bytes fill one block exactly, so padding adds a whole second block: 16 + 16 =
    // 32.
    ASSERT_EQ(cipher.size(), 32);
    EXPECT_EQ(cipher.left(16), QByteArray::fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    QByteArray back;
    ASSERT_TRUE(CbcDecrypt(TCbcAlgorithm::Aes, key, iv, cipher, back));
    EXPECT_EQ(back, plain);
    QByteArray damaged = cipher;
    // Byte 31 belongs to the second block, which holds only padding. Changing it scrambles that
    // block on decryption, so the padding check fails; all inputs are fixed, so the result is the
    // same on each run.
    damaged[31] = static_cast<char>(damaged[31] ^ 0x55);
    EXPECT_FALSE(CbcDecrypt(TCbcAlgorithm::Aes, key, iv, damaged, back));
    EXPECT_TRUE(back.isEmpty());

    const QByteArray desKey = QByteArray::fromHex("0123456789abcdef23456789abcdef01456789abcdef0123");
    const QByteArray desIv = QByteArray::fromHex("0001020304050607");
    // Three bytes are padded to one 8-byte block, and decryption must strip the five added bytes
    // again.
    ASSERT_TRUE(CbcDecrypt(TCbcAlgorithm::TripleDes, desKey, desIv, CbcEncrypt(TCbcAlgorithm::TripleDes, desKey, desIv, "abc"), back));
    EXPECT_EQ(back, QByteArray("abc"));
    // The AES key has 32 bytes where Triple DES takes 24, so the length is refused.
    EXPECT_THROW(CbcEncrypt(TCbcAlgorithm::TripleDes, key, desIv, "x"), ECryptoError);
}

TEST(Pki, DigestsPbkdf2AndCertificateErrors)
{
    EXPECT_EQ(DigestByName("SHA384", "abc").toHex(),
              QByteArray("cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"));
    // RFC 7914 section 11 (PBKDF2-HMAC-SHA256, 1 iteration).
    EXPECT_EQ(Pbkdf2HmacByName("SHA256", "passwd", "salt", 1, 16).toHex(), QByteArray("554dd37fe6a9693b2cee02541a3cf978"));
    try {
        CertificateKeyAlgorithmOid("not DER");
        // Reached only when no exception was raised.
        FAIL();
    } catch (const ECryptoError& e) {
        EXPECT_EQ(e.Step(), QString::fromUtf8(X509InvalidStep));
        // Only the start is compared, because the digits after 0x come from the library's error
        // code.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Błąd kryptograficzny (nieprawidłowy certyfikat X.509), kod 0x")));
        EXPECT_NE(e.Code(), 0u);
    }
    EXPECT_EQ(CryptoErrorText(QStringLiteral("krok"), 0), QStringLiteral("Błąd kryptograficzny (krok), kod 0x00000000."));
}

TEST(Pki, RsaPkcs1v15EncryptionOpensWithTheKeyAndRefusesOtherKeys)
{
    const TPrivateKey key = TPrivateKey::GenerateRsa(2048);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray cert = CreateSelfSignedCertificate(key, EncodeX500Name(QStringLiteral("CN=MF")), now, now.addDays(1));
    const QByteArray secret(32, '\x42');
    const QByteArray first = RsaPkcs1v15Encrypt(cert, secret);
    // An RSA ciphertext is as long as the modulus: 2048 bits are 256 bytes. With 11 bytes of
    // padding at least, 245 bytes are the longest input, so the 246 tried at the end is one too
    // many.
    ASSERT_EQ(first.size(), 256);
    // The padding is random: the same key twice gives two ciphertexts.
    EXPECT_NE(RsaPkcs1v15Encrypt(cert, secret), first);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.Handle(), nullptr), &EVP_PKEY_CTX_free);
    ASSERT_EQ(EVP_PKEY_decrypt_init(ctx.get()), 1);
    ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), 1);
    unsigned char out[256];
    // Passed in as the room in the buffer and handed back as the plain text's length, here 32.
    size_t length = sizeof out;
    ASSERT_EQ(EVP_PKEY_decrypt(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(first.constData()), first.size()), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length)), secret);

    const TPrivateKey ec = TPrivateKey::GenerateEcP256();
    const QByteArray ecCert = CreateSelfSignedCertificate(ec, EncodeX500Name(QStringLiteral("CN=EC")), now, now.addDays(1));
    EXPECT_THROW(RsaPkcs1v15Encrypt(ecCert, secret), ECryptoError);
    // More than the modulus less the 11 bytes of padding does not fit.
    EXPECT_THROW(RsaPkcs1v15Encrypt(cert, QByteArray(246, 'x')), ECryptoError);
}
