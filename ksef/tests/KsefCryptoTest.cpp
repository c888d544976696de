/*
 * Holds the secret container and the cryptographic functions to published test values, to
 * arithmetic on lengths, and to the openssl command-line tool as a second implementation. Data
 * flows both ways: openssl repeats or undoes what KsefAesEncrypt and KsefRsaOaepEncrypt produce,
 * and KsefCbcDecrypt opens what openssl encrypted. Refusals are compared through MessageOf as
 * Polish text, so rewording a message means changing the expectation here. Keys are random where a
 * round trip must succeed and fixed where a wrong key must be refused, because chance could
 * otherwise decide the result.
 */
#include "KsefApiTestSupport.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/uKsefSecret.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so a typing slip in a literal shows up as a
// wrong value or length in the comparison, not as an error here.
QByteArray Hex(const char* AText) { return QByteArray::fromHex(AText); }

} // namespace

TEST(KsefSecret, ProtectsRevealsAndCompares)
{
    const TKsefSecret empty = TKsefSecret::FromString(QString());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.RevealUtf8().isEmpty());
    EXPECT_TRUE(empty.SameAs(TKsefSecret()));

    const QString text = QStringLiteral("token-żółć-12345"); // 17 UTF-8 bytes + ...
    const TKsefSecret a = TKsefSecret::FromString(text);
    const TKsefSecret b = TKsefSecret::FromString(text);
    EXPECT_EQ(a.Utf8Length(), text.toUtf8().size());
    // Protection works on whole 16-byte blocks. The text has 12 one-byte characters and 4 two-byte
    // letters, 20 bytes in UTF-8, so (20 + 15) / 16 * 16 gives 32. The true length must therefore
    // be known apart from the buffer size, or Reveal could not tell text from filler.
    EXPECT_EQ(a.ProtectedData().size(), (text.toUtf8().size() + 15) / 16 * 16);
    EXPECT_FALSE(a.ProtectedData().contains(QByteArray("token"))) << "the bytes are not kept in plain form";
    EXPECT_EQ(a.Reveal(), text);
    EXPECT_TRUE(a.SameAs(b));
    // The two other texts take 21 and 18 bytes, which also round up to 32, so equality cannot be
    // judged from the size of the protected buffers.
    EXPECT_FALSE(a.SameAs(TKsefSecret::FromString(text + QLatin1Char('x'))));
    EXPECT_FALSE(a.SameAs(TKsefSecret::FromString(QStringLiteral("token-zolc-1234567"))));

    const QByteArray seventeen(17, 'k');
    const TKsefSecret s17 = TKsefSecret::FromUtf8(seventeen);
    EXPECT_EQ(s17.ProtectedData().size(), 32);
    EXPECT_EQ(s17.RevealUtf8(), seventeen);
    const TKsefSecret copy = s17; // copies share the protected buffer
    EXPECT_EQ(copy.RevealUtf8(), seventeen);

    QByteArray plain("plain key");
    TKsefSecret::Wipe(plain);
    EXPECT_TRUE(plain.isEmpty());
}

TEST(KsefWinCrypt, DigestsBase64AndHex)
{
    EXPECT_EQ(KsefSha256("abc"), Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(KsefSha1("abc"), Hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // Algorithm names are matched without regard to case: md5, Sha512 and sha384 are accepted here
    // as written.
    EXPECT_EQ(KsefHash(QStringLiteral("md5"), "abc"), Hex("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(KsefHash(QStringLiteral("Sha512"), "abc").size(), 64);
    EXPECT_EQ(KsefHashLength(QStringLiteral("sha384")), 48);
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefHashLength(QStringLiteral("SHA3")); }), QStringLiteral("Nieobsługiwana funkcja skrótu: SHA3."));

    // The bits 11111011 11111111 split into 62, 63 and 60, the last group filled up with two zero
    // bits. 62 and 63 are the two values whose characters differ between the alphabets, so these
    // two bytes cover + and / against - and _, as well as the dropped = of the URL form.
    EXPECT_EQ(KsefBase64Encode(Hex("fbff")), QStringLiteral("+/8="));
    EXPECT_EQ(KsefBase64UrlEncode(Hex("fbff")), QStringLiteral("-_8"));
    EXPECT_EQ(KsefBase64Encode({}), QString());
    EXPECT_EQ(KsefHexEncode(Hex("0aff")), QStringLiteral("0AFF"));
    // Line breaks inside the text are skipped before the length is judged: eight letters remain
    // and give six bytes.
    EXPECT_EQ(KsefBase64Decode(QStringLiteral("QUJD\r\nREVG")), QByteArray("ABCDEF"));
    EXPECT_EQ(KsefBase64Decode(QStringLiteral("QUI=")), QByteArray("AB"));
    EXPECT_EQ(KsefBase64Decode(QStringLiteral("QQ==")), QByteArray("A"));
    EXPECT_TRUE(KsefBase64Decode(QStringLiteral(" \t\n ")).isEmpty());
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefBase64Decode(QStringLiteral("QUJ")); }),
              QStringLiteral("Nieprawidłowe dane Base64 (długość nie jest wielokrotnością 4)."));
    // Padding may stand just at the end. In this text = is the second character of a group, and in
    // the next it is followed by another letter; both are reported as a wrong character. The last
    // case shows that the decoder does not take the URL alphabet.
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefBase64Decode(QStringLiteral("Q=UD")); }), QStringLiteral("Nieprawidłowy znak w danych Base64: \"=\"."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefBase64Decode(QStringLiteral("QU=D")); }), QStringLiteral("Nieprawidłowy znak w danych Base64: \"=\"."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefBase64Decode(QStringLiteral("QU-D")); }), QStringLiteral("Nieprawidłowy znak w danych Base64: \"-\"."));

    EXPECT_EQ(KsefRandomBytes(0).size(), 0);
    EXPECT_EQ(KsefRandomBytes(32).size(), 32);
    EXPECT_NE(KsefRandomBytes(16), KsefRandomBytes(16));
}

TEST(KsefWinCrypt, AesEncryptEqualsOpenSslByteForByte)
{
    TTempDir temp;
    const QByteArray key = KsefRandomBytes(32);
    const QByteArray iv = KsefRandomBytes(16);
    const QByteArray ivCopy = iv;
    // The sizes cover the edges of padding: nothing, one full block, 18 bytes with a partial
    // block, and a long input that again ends on a block boundary, 100000 = 6250 * 16.
    for (const QByteArray& data : {QByteArray(), QByteArray(16, 'x'), QByteArray("Faktura FA(3) ąę"), KsefRandomBytes(100000)}) {
        const QByteArray encrypted = KsefAesEncrypt(key, iv, data);
        // Padding is added even when the data already fills its last block, so the length grows by
        // 1 to 16 bytes: 0 becomes 16, 16 becomes 32 and 18 becomes 32. Without that, decryption
        // could not tell how much to cut off.
        EXPECT_EQ(encrypted.size(), (data.size() / 16 + 1) * 16);
        QFile file(temp.FilePath(QStringLiteral("plain.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();
        // With -K and -iv openssl uses the given bytes directly. A password would make it derive a
        // key and put a salt header before the output, and the byte-for-byte comparison would
        // fail.
        const QByteArray reference = RunOpenSsl({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                                                 QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()),
                                                 QStringLiteral("-in"), file.fileName()});
        EXPECT_EQ(encrypted, reference) << data.size();
        EXPECT_EQ(KsefCbcDecrypt(QStringLiteral("aes"), key, iv, encrypted), data);
    }
    EXPECT_EQ(iv, ivCopy) << "the caller's IV stays as it was";
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefAesEncrypt(QByteArray(16, 'k'), iv, "x"); }),
              QStringLiteral("Klucz AES-256 musi mieć 32 bajty (podano 16)."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefAesEncrypt(key, QByteArray(8, 'i'), "x"); }),
              QStringLiteral("Wektor inicjujący AES musi mieć 16 bajtów (podano 8)."));
}

TEST(KsefWinCrypt, CbcDecryptOfKeyFiles)
{
    // Triple DES against openssl's own encryption.
    const QByteArray key = KsefRandomBytes(24);
    const QByteArray iv = KsefRandomBytes(8);
    const QByteArray plain("klucz prywatny w pliku");
    const QByteArray encrypted = RunOpenSsl({QStringLiteral("enc"), QStringLiteral("-des-ede3-cbc"), QStringLiteral("-K"),
                                             QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())},
                                            plain);
    EXPECT_EQ(KsefCbcDecrypt(QStringLiteral("3DES"), key, iv, encrypted), plain);
    EXPECT_EQ(KsefCipherBlockLength(QStringLiteral("3des")), 8);

    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefCbcDecrypt(QStringLiteral("3DES"), key, iv, QByteArray(12, 'c')); }),
              QStringLiteral("Nieprawidłowa długość danych zaszyfrowanych 3DES (wymagana wielokrotność 8 bajtów)."));
    // Fixed keys: with a random wrong key about one try in 256 still ends in valid padding.
    const QByteArray fixedKey = QByteArray::fromHex("0123456789abcdeffedcba987654321089abcdef01234567");
    // These are the three 8-byte parts of fixedKey in another order, so the length is right and
    // the value is the single thing wrong.
    const QByteArray wrongKey = QByteArray::fromHex("89abcdef012345670123456789abcdeffedcba9876543210");
    const QByteArray fixedIv = QByteArray::fromHex("1122334455667788");
    const QByteArray fixedEncrypted = RunOpenSsl({QStringLiteral("enc"), QStringLiteral("-des-ede3-cbc"), QStringLiteral("-K"),
                                                  QString::fromLatin1(fixedKey.toHex()), QStringLiteral("-iv"),
                                                  QString::fromLatin1(fixedIv.toHex())},
                                                 plain);
    // The right key is tried first. This proves that the data is sound and that the failure below
    // comes from the key.
    EXPECT_EQ(KsefCbcDecrypt(QStringLiteral("3DES"), fixedKey, fixedIv, fixedEncrypted), plain);
    // A wrong key is noticed through the padding left after decryption, which is why the message
    // cannot say whether key, IV or data is at fault.
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefCbcDecrypt(QStringLiteral("3DES"), wrongKey, fixedIv, fixedEncrypted); }),
              QStringLiteral("Nie można odszyfrować danych 3DES: nieprawidłowy klucz, wektor inicjujący lub uszkodzone dane."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefCbcDecrypt(QStringLiteral("AES"), QByteArray(20, 'k'), QByteArray(16, 'i'), QByteArray(16, 'c')); }),
              QStringLiteral("Nieprawidłowa długość klucza AES (20 bajtów)."));
    // 16 bytes are a proper AES key length, so the 8-byte IV taken over from Triple DES is what
    // must be reported.
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefCbcDecrypt(QStringLiteral("AES"), QByteArray(16, 'k'), iv, QByteArray(16, 'c')); }),
              QStringLiteral("Wektor inicjujący AES musi mieć 16 bajtów (podano 8)."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefCbcDecrypt(QStringLiteral("RC4"), key, iv, encrypted); }),
              QStringLiteral("Nieobsługiwany algorytm szyfrowania: RC4."));
}

TEST(KsefWinCrypt, Pbkdf2)
{
    // RFC 6070, case 2, and an empty password.
    EXPECT_EQ(KsefPbkdf2(QStringLiteral("SHA1"), "password", "salt", 2, 20), Hex("ea600e44311f192490414fa62d3027f05da0c066"));
    EXPECT_EQ(KsefPbkdf2(QStringLiteral("sha256"), {}, "salt", 1, 32).size(), 32);
    // MD5 is accepted by KsefHash above but not for key derivation.
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefPbkdf2(QStringLiteral("md5"), "p", "s", 1, 16); }), QStringLiteral("PBKDF2 z MD5 nie jest obsługiwane."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([] { KsefPbkdf2(QStringLiteral("SHA256"), "p", "s", 0, 16); }),
              QStringLiteral("PBKDF2 wymaga co najmniej jednej iteracji i długości klucza."));
}

TEST(KsefWinCrypt, RsaOaepDecryptsWithOpenSsl)
{
    TTempDir temp;
    const TKsefTestKeyPair rsa = KsefTestMakeRsaCertificate(QStringLiteral("KSeF"));
    QFile keyFile(temp.FilePath(QStringLiteral("key.der")));
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write(rsa.PrivateKeyDer);
    keyFile.close();
    const QByteArray secret = KsefRandomBytes(32);
    const QByteArray encrypted = KsefRsaOaepEncrypt(rsa.CertificateDer, secret);
    // RSA output is as long as the modulus: 256 bytes mean a 2048-bit key, whatever the length of
    // the secret.
    EXPECT_EQ(encrypted.size(), 256);
    // OAEP works only if both sides use the same digests. openssl takes SHA-1 unless told
    // otherwise, so SHA-256 is named for the label hash and for the mask function.
    const QByteArray decrypted = RunOpenSsl({QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-keyform"),
                                             QStringLiteral("DER"), QStringLiteral("-inkey"), keyFile.fileName(), QStringLiteral("-pkeyopt"),
                                             QStringLiteral("rsa_padding_mode:oaep"), QStringLiteral("-pkeyopt"),
                                             QStringLiteral("rsa_oaep_md:sha256"), QStringLiteral("-pkeyopt"), QStringLiteral("rsa_mgf1_md:sha256")},
                                            encrypted);
    EXPECT_EQ(decrypted, secret);

    TKsefEncryptionData data = KsefCreateEncryptionData(rsa.CertificateDer, QStringLiteral("key-1"));
    EXPECT_EQ(data.SymmetricKey.size(), 32);
    EXPECT_EQ(data.InitializationVector.size(), 16);
    EXPECT_EQ(KsefTestRsaOaepDecrypt(rsa.PrivateKeyDer, data.EncryptedSymmetricKey), data.SymmetricKey);
    data.Clear();
    EXPECT_TRUE(data.SymmetricKey.isEmpty() && data.EncryptedSymmetricKey.isEmpty() && data.PublicKeyId.isEmpty());

    const TKsefTestKeyPair ec = KsefTestMakeEcCertificate(QStringLiteral("EC"));
    EXPECT_EQ(KsefCertificateKeyAlgorithmOid(ec.CertificateDer), QStringLiteral("1.2.840.10045.2.1"));
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefRsaOaepEncrypt(ec.CertificateDer, secret); }),
              QStringLiteral("Certyfikat nie zawiera klucza RSA - szyfrowanie RSA-OAEP jest niemożliwe."));
    EXPECT_EQ(MessageOf<EKsefCrypto>([&] { KsefRsaOaepEncrypt({}, secret); }), QStringLiteral("Brak certyfikatu klucza publicznego."));
    const QString bad = MessageOf<EKsefCrypto>([&] { KsefRsaOaepEncrypt(QByteArray("not a certificate"), secret); });
    EXPECT_TRUE(bad.startsWith(QStringLiteral("Błąd kryptograficzny (nieprawidłowy certyfikat X.509), kod 0x"))) << bad.toStdString();
    EXPECT_TRUE(KsefImportCertificatePublicKey(ec.CertificateDer) != nullptr);
}

TEST(KsefWinCrypt, VerifySignatureOfRsaAndEcKeys)
{
    const QByteArray data("dane do podpisu");
    for (const TKsefTestKeyPair& pair : {KsefTestMakeRsaCertificate(QStringLiteral("RSA")), KsefTestMakeEcCertificate(QStringLiteral("EC"))}) {
        const QByteArray signature = KsefTestSignSha256(pair.PrivateKeyDer, data);
        EXPECT_TRUE(KsefVerifySignature(pair.CertificateDer, data, signature));
        EXPECT_FALSE(KsefVerifySignature(pair.CertificateDer, data + "!", signature));
        QByteArray damaged = signature;
        // Flipping one bit keeps the length, so this tests the verification itself; the signature
        // cut to 10 bytes tests the length. Both must give false, because an exception would fail
        // the test.
        damaged[5] = static_cast<char>(damaged[5] ^ 1);
        EXPECT_FALSE(KsefVerifySignature(pair.CertificateDer, data, damaged));
        EXPECT_FALSE(KsefVerifySignature(pair.CertificateDer, data, signature.left(10)));
    }
    // An empty signature is false without looking at the certificate.
    EXPECT_FALSE(KsefVerifySignature(QByteArray("garbage"), data, {}));
}

TEST(KsefWinCrypt, ErrorTextShowsTheCodeAsUnsignedHex)
{
    EXPECT_EQ(KsefCryptoErrorText(QStringLiteral("krok"), 0), QStringLiteral("Błąd kryptograficzny (krok), kod 0x00000000."));
    // -1073741816 + 2^32 = 3221225480, which is 0xC0000008. Printed as a signed number it would
    // carry a minus sign, which the last check rules out.
    const QString negative = KsefCryptoErrorText(QStringLiteral("krok"), static_cast<std::uint32_t>(-1073741816));
    EXPECT_TRUE(negative.startsWith(QStringLiteral("Błąd kryptograficzny (krok), kod 0xC0000008"))) << negative.toStdString();
    EXPECT_FALSE(negative.contains(QLatin1Char('-')));
}

TEST(KsefWinCrypt, ChecksumIsCrc8SmbusOfTheLowBytes)
{
    const struct {
        QString Text;
        QString Sum;
    } cases[] = {
        {QStringLiteral("123456789"), QStringLiteral("F4")}, // the published check value
        {QString(), QStringLiteral("00")},
        {QStringLiteral("\u0141"), KsefChecksum(QStringLiteral("A"))}, // Ł is 0x141: its low byte is that of "A"
    };
    for (const auto& c : cases)
        EXPECT_EQ(KsefChecksum(c.Text), c.Sum) << c.Text.toStdString();
    // A KSeF number of the official example ends in its check.
    EXPECT_EQ(KsefChecksum(QStringLiteral("5265877635-20250916-0200A0D6723E")), QStringLiteral("C2"));
}
