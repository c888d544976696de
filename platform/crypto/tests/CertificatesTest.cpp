/*
 * Tests X.500 names in text and DER form, private-key blobs, PKCS#12 files and certificate
 * requests. The key tests make a fresh key and a self-signed certificate for it, send the key
 * through a storage form and check the key read back against that certificate. MatchesCertificate
 * shows that the public half survived; signatures made with the restored key and verified with the
 * certificate show the same for the private half.
 */
#include "platform/crypto/Certificates.h"
#include "platform/crypto/Pki.h"
#include "platform/crypto/PrivateKey.h"

#include <gtest/gtest.h>

namespace {

QByteArray Digest() { return Sha256("dane do podpisu"); }

} // namespace

TEST(X500Names, WindowsStringFormOfNames)
{
    struct TCase {
        TNameAttributes Name;
        QString Text;
    };
    // The number in each attribute is the index of its relative name. The text lists the relative
    // names from last to first, so C at 0 ends up behind CN at 2, while attributes that share an
    // index keep their order and are joined by " + ".
    const TCase cases[] = {
        {{{"2.5.4.6", "PL", 0}, {"2.5.4.10", "Firma", 1}, {"2.5.4.3", "Jan Kowalski", 2}}, "CN=Jan Kowalski, O=Firma, C=PL"},
        // quoting: separators, quotation marks, blanks at the ends, an empty value
        {{{"2.5.4.10", "Firma, S.A.", 0}, {"2.5.4.3", "Biuro \"Alfa\"", 1}}, "CN=\"Biuro \"\"Alfa\"\"\", O=\"Firma, S.A.\""},
        {{{"2.5.4.3", " x", 0}, {"2.5.4.11", "", 1}, {"2.5.4.7", "a=b", 2}}, "L=\"a=b\", OU=\"\", CN=\" x\""},
        // types without a short name, and the short names of persons
        {{{"2.5.4.97", "VATPL-5265877635", 0}, {"2.5.4.42", "Jan", 1}, {"2.5.4.4", "Nowak", 2}, {"2.5.4.5", "PNOPL-1", 3}},
         "SERIALNUMBER=PNOPL-1, SN=Nowak, G=Jan, OID.2.5.4.97=VATPL-5265877635"},
        // several attributes of one relative name
        {{{"2.5.4.6", "PL", 0}, {"2.5.4.3", "A", 1}, {"2.5.4.5", "B", 1}}, "CN=A + SERIALNUMBER=B, C=PL"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(X500NameString(c.Name), c.Text);
    EXPECT_EQ(NameSimpleDisplay({{"2.5.4.6", "PL", 0}, {"2.5.4.10", "Firma", 1}}), QStringLiteral("Firma"));
    EXPECT_EQ(NameSimpleDisplay({{"2.5.4.6", "PL", 0}}), QStringLiteral("PL"));
}

TEST(X500Names, EncoderKeepsOrderQuotesAndStringTypes)
{
    const QByteArray der =
        EncodeX500Name(QStringLiteral("CN=\"Łódź, \"\"Biuro\"\"\", OID.2.5.4.97=\"VATPL-5265877635\", O=Firma Testowa, C=PL"));
    const TNameAttributes name = DecodeX500Name(der);
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(name.size(), 4);
    EXPECT_EQ(name[0].Oid, QStringLiteral("2.5.4.3"));
    EXPECT_EQ(name[0].Value, QStringLiteral("Łódź, \"Biuro\""));
    EXPECT_EQ(name[1].Oid, QStringLiteral("2.5.4.97"));
    EXPECT_EQ(name[3].Value, QStringLiteral("PL"));
    // The encoder keeps the order of the text and X500NameString reverses it, so the CN given
    // first comes out last. Quotes that the OID value did not need are gone.
    EXPECT_EQ(X500NameString(name), QStringLiteral("C=PL, O=Firma Testowa, OID.2.5.4.97=VATPL-5265877635, CN=\"Łódź, \"\"Biuro\"\"\""));
    // A value that needs Unicode is a UTF8String (tag 0x0C), a plain one a PrintableString (0x13).
    const QByteArray utf8 = QStringLiteral("Łódź, \"Biuro\"").toUtf8();
    // The single length byte holds for values under 128 bytes; this one has 13 characters, three
    // of them two bytes long in UTF-8, so 16.
    EXPECT_TRUE(der.contains(QByteArray("\x0C") + char(utf8.size()) + utf8));
    EXPECT_TRUE(der.contains(QByteArray("\x13\x02PL")));
    // In turn: a type without a value, an unknown type, an unclosed quote, a country that is not
    // two letters, and text after the closing quote.
    for (const char* bad : {"CN", "XX=1", "CN=\"open", "C=Polska", "CN=\"a\" b"})
        EXPECT_THROW(EncodeX500Name(QString::fromUtf8(bad)), ECryptoError) << bad;
}

TEST(PrivateKeys, CngBlobsRoundTripAndSign)
{
    for (const bool rsa : {true, false}) {
        TPrivateKey key = rsa ? TPrivateKey::GenerateRsa(2048) : TPrivateKey::GenerateEcP256();
        const QByteArray subject = EncodeX500Name(QStringLiteral("CN=Test"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray cert = CreateSelfSignedCertificate(key, subject, now.addSecs(-60), now.addDays(1));
        const QByteArray blob = key.ExportCngBlob();
        EXPECT_EQ(blob.left(4), rsa ? QByteArray("RSA3") : QByteArray("ECS2"));
        // RSA-2048: a 24-byte header, 3 bytes of exponent, 256 of modulus, five values of 128
        // bytes (two primes, two CRT exponents, the coefficient) and 256 of private exponent, 1179
        // in all. P-256: an 8-byte header, then x, y and the private value of 32 bytes each, 104
        // in all.
        EXPECT_EQ(blob.size(), rsa ? 24 + 3 + 256 + 128 * 5 + 256 : 8 + 96);
        const TPrivateKey back = TPrivateKey::ImportCngBlob(blob);
        EXPECT_TRUE(back.MatchesCertificate(cert));
        if (rsa) {
            EXPECT_TRUE(RsaPkcs1Sha256VerifyDigest(cert, Digest(), back.SignDigestPkcs1(Digest())));
            EXPECT_TRUE(RsaPssSha256VerifyDigest(cert, Digest(), back.SignDigestPss(Digest(), 32), 32));
            // The short blob ("RSA2": exponent, modulus, primes) gives the same key.
            QByteArray shortBlob = blob.left(24 + 3 + 256 + 128 * 2);
            shortBlob.replace(0, 4, "RSA2");
            EXPECT_TRUE(TPrivateKey::ImportCngBlob(shortBlob).MatchesCertificate(cert));
        } else {
            const QByteArray signature = back.SignDigestEcdsaRaw(Digest());
            EXPECT_EQ(signature.size(), 64);
            EXPECT_TRUE(EcdsaRawVerifyDigest(cert, Digest(), signature));
        }
        // A damaged blob never becomes a key.
        QByteArray damaged = blob;
        // The fifth byte from the end lies in the private exponent or the private EC value, so
        // length and public part stay right and the import has to notice that the private part no
        // longer fits them.
        damaged[damaged.size() - 5] = static_cast<char>(damaged[damaged.size() - 5] ^ 0x40);
        EXPECT_THROW(TPrivateKey::ImportCngBlob(damaged), ECryptoError);
        EXPECT_THROW(TPrivateKey::ImportCngBlob(blob.left(blob.size() - 1)), ECryptoError);
    }
    EXPECT_EQ(TPrivateKey::CngBlobKind("RSA2abc"), TPrivateKeyKind::Unknown);
    EXPECT_EQ(TPrivateKey::CngBlobKind(QByteArray("ECS4") + QByteArray(100, 'x')), TPrivateKeyKind::Unknown);
}

TEST(PrivateKeys, Pkcs12AndCertificateRequest)
{
    TPrivateKey key = TPrivateKey::GenerateEcP256();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray cert = CreateSelfSignedCertificate(key, EncodeX500Name(QStringLiteral("CN=Pieczęć")), now, now.addDays(1));
    const QByteArray pfx = WritePkcs12(cert, key, QStringLiteral("hasło"));
    QByteArray readCert;
    TPrivateKey readKey;
    // A wrong password is an ordinary answer, false with the key left empty, while data that is no
    // PKCS#12 file throws.
    EXPECT_FALSE(ReadPkcs12(pfx, QStringLiteral("inne"), readCert, readKey));
    EXPECT_TRUE(readKey.IsEmpty());
    ASSERT_TRUE(ReadPkcs12(pfx, QStringLiteral("hasło"), readCert, readKey));
    EXPECT_EQ(readCert, cert);
    EXPECT_TRUE(readKey.MatchesCertificate(cert));
    EXPECT_THROW(ReadPkcs12("not a pfx", QString(), readCert, readKey), ECryptoError);

    const TCertificateFields fields = ReadCertificateFields(cert);
    EXPECT_EQ(fields.SerialBytes.size(), 16);
    EXPECT_EQ(fields.KeyAlgorithmOid, QStringLiteral("1.2.840.10045.2.1"));
    EXPECT_EQ(NameSimpleDisplay(fields.Subject), QStringLiteral("Pieczęć"));
    // Compared in whole seconds, because the certificate's time does not keep the milliseconds of
    // now.
    EXPECT_EQ(fields.NotBefore.toSecsSinceEpoch(), now.toSecsSinceEpoch());
    EXPECT_FALSE(BuildCertificateRequest(key, EncodeX500Name(QStringLiteral("CN=A, C=PL"))).isEmpty());
}
