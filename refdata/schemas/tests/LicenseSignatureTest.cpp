#include "refdata/schemas/uLicenseSignature.h"

#include "platform/testing/TempDir.h"

#include <QFile>
#include <QProcess>

#include <openssl/bn.h>
#include <openssl/ecdsa.h>

namespace {

// RFC 7515, appendix A.3: the ES256 example token and its public key.
const char* LicenseRfcToken =
    "eyJhbGciOiJFUzI1NiJ9"
    ".eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ"
    ".DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q";

QByteArray LicenseRfcKey()
{
    return TLicenseSignature::Base64UrlDecode("f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU")
         + TLicenseSignature::Base64UrlDecode("x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0");
}

QByteArray LicenseRun(const QStringList& AArgs)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), AArgs);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

} // namespace

TEST(LicenseSignature, RfcExampleVerifiesAndMalformedTokensDoNot)
{
    QByteArray payload;
    ASSERT_TRUE(TLicenseSignature::VerifyToken(LicenseRfcToken, LicenseRfcKey(), payload));
    EXPECT_TRUE(payload.startsWith("{\"iss\":\"joe\""));

    const QString token = LicenseRfcToken;
    const QStringList parts = token.split('.');
    QByteArray signature = TLicenseSignature::Base64UrlDecode(parts[2]);
    QByteArray flipped = signature;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    auto header = [](const QByteArray& AJson) { return TLicenseSignature::Base64UrlEncode(AJson); };
    const QString bad[] = {
        token + ".x",
        token + "=",
        parts[0] + "." + parts[1],
        parts[0] + "." + parts[1] + "." + TLicenseSignature::Base64UrlEncode(signature.left(63)),
        parts[0] + "." + parts[1] + "." + TLicenseSignature::Base64UrlEncode(signature + "x"),
        parts[0] + "." + parts[1] + "." + TLicenseSignature::Base64UrlEncode(flipped),
        header("{\"alg\":\"none\"}") + "." + parts[1] + ".",
        header("{\"alg\":\"es256\"}") + "." + parts[1] + "." + parts[2],
        header("[\"ES256\"]") + "." + parts[1] + "." + parts[2],
        header("nie json") + "." + parts[1] + "." + parts[2],
        parts[0] + "." + parts[1] + "x." + parts[2],
    };
    for (const QString& t : bad) {
        EXPECT_FALSE(TLicenseSignature::VerifyToken(t, LicenseRfcKey(), payload)) << t.toStdString();
        EXPECT_TRUE(payload.isEmpty());
    }
    try {
        TLicenseSignature::VerifyToken(LicenseRfcToken, QByteArray(1, '\x04') + LicenseRfcKey(), payload);
        FAIL();
    } catch (const ELicenseSignature& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Nieprawidłowa długość klucza publicznego: 65 (oczekiwano 64 bajtów)."));
    }
    // A key that is not a point on the curve is an error, not a wrong signature.
    QByteArray offCurve = LicenseRfcKey();
    offCurve[63] = static_cast<char>(offCurve[63] ^ 1);
    try {
        TLicenseSignature::VerifyToken(LicenseRfcToken, offCurve, payload);
        FAIL();
    } catch (const ELicenseSignature& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Nieprawidłowy klucz podpisu (punkt spoza krzywej P-256), kod 0x")));
    }
}

TEST(LicenseSignature, Base64UrlAndKeyIds)
{
    QByteArray bytes;
    EXPECT_TRUE(TLicenseSignature::TryBase64UrlDecode("", bytes));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(TLicenseSignature::TryBase64UrlDecode("-_8", bytes));
    EXPECT_EQ(bytes, QByteArray("\xfb\xff", 2));
    for (const char* bad : {"a", "ab=", "a+b/", "ab cd", "abcde"})
        EXPECT_FALSE(TLicenseSignature::TryBase64UrlDecode(bad, bytes)) << bad;
    EXPECT_THROW(TLicenseSignature::Base64UrlDecode("a"), ELicenseSignature);
    EXPECT_EQ(TLicenseSignature::Base64UrlEncode(QByteArray("\xfb\xff", 2)), "-_8");

    QByteArray priv, pub;
    TLicenseSignature::GenerateKeyPair(priv, pub);
    ASSERT_EQ(priv.size(), 96);
    EXPECT_EQ(TLicenseSignature::PublicKeyOf(priv), pub);
    const QString token = TLicenseSignature::CreateToken(QByteArray(), priv, "k1");
    EXPECT_EQ(TLicenseSignature::TokenKeyId(token), "k1");
    EXPECT_EQ(TLicenseSignature::TokenKeyId("a.b"), "");
    QByteArray payload("x");
    EXPECT_TRUE(TLicenseSignature::VerifyToken(token, pub, payload));
    EXPECT_TRUE(payload.isEmpty());
    QByteArray other, otherPub;
    TLicenseSignature::GenerateKeyPair(other, otherPub);
    EXPECT_FALSE(TLicenseSignature::VerifyToken(token, otherPub, payload));
}

TEST_F(TTempDirTest, LicenseSignatureAcceptsAnOpensslSignature)
{
    const QString key = Temp.FilePath("k.pem"), data = Temp.FilePath("d.txt");
    LicenseRun({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", key});
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("eyJhbGciOiJFUzI1NiJ9.e30");
    f.close();
    const QByteArray der = LicenseRun({"dgst", "-sha256", "-sign", key, data});
    const QByteArray spki = LicenseRun({"ec", "-in", key, "-pubout", "-outform", "DER"});
    ASSERT_EQ(spki.size(), 91);
    const QByteArray pub = spki.right(64);

    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, der.size());
    ASSERT_NE(sig, nullptr);
    QByteArray rs(64, '\0');
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char*>(rs.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char*>(rs.data()) + 32, 32);
    ECDSA_SIG_free(sig);

    EXPECT_TRUE(TLicenseSignature::Verify("eyJhbGciOiJFUzI1NiJ9.e30", rs, pub));
    QByteArray payload;
    EXPECT_TRUE(TLicenseSignature::VerifyToken("eyJhbGciOiJFUzI1NiJ9.e30." + TLicenseSignature::Base64UrlEncode(rs), pub, payload));
    EXPECT_EQ(payload, "{}");
    EXPECT_FALSE(TLicenseSignature::Verify("inne dane", rs, pub));
}

TEST_F(TTempDirTest, LicensePemFormsMatchOpenssl)
{
    const QString key = Temp.FilePath("k.pem");
    LicenseRun({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", key});
    QFile f(key);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString opensslPem = QString::fromLatin1(f.readAll());
    f.close();

    const QByteArray priv = TLicenseSignature::PrivateKeyFromPem(opensslPem);
    ASSERT_EQ(priv.size(), 96);
    EXPECT_EQ(TLicenseSignature::PrivateKeyToPem(priv), opensslPem);
    const QByteArray spki = LicenseRun({"ec", "-in", key, "-pubout", "-outform", "DER"});
    EXPECT_EQ(TLicenseSignature::PublicKeyOf(priv), spki.right(64));
    const QString pubPem = QString::fromLatin1(LicenseRun({"ec", "-in", key, "-pubout"}));
    EXPECT_EQ(TLicenseSignature::PublicKeyToPem(TLicenseSignature::PublicKeyOf(priv)), pubPem);
    EXPECT_EQ(TLicenseSignature::PublicKeyFromPem(pubPem), spki.right(64));

    // A key read from its PEM signs what the public half verifies; blanks and CR LF inside are allowed.
    QString loose = opensslPem;
    loose.replace(QLatin1Char('\n'), QStringLiteral(" \r\n\t"));
    const QByteArray again = TLicenseSignature::PrivateKeyFromPem(QStringLiteral("przed\n") + loose);
    EXPECT_EQ(again, priv);
    QByteArray payload;
    EXPECT_TRUE(TLicenseSignature::VerifyToken(TLicenseSignature::CreateToken("{}", again), TLicenseSignature::PublicKeyFromPem(pubPem), payload));
}

TEST(LicenseSignature, PemFormsRefuseWhatTheyCannotRead)
{
    QByteArray priv, pub;
    TLicenseSignature::GenerateKeyPair(priv, pub);
    const QString pubPem = TLicenseSignature::PublicKeyToPem(pub);
    const QString privPem = TLicenseSignature::PrivateKeyToPem(priv);
    EXPECT_TRUE(pubPem.startsWith("-----BEGIN PUBLIC KEY-----\n"));
    EXPECT_TRUE(pubPem.endsWith("\n-----END PUBLIC KEY-----\n"));
    for (const QString& line : privPem.split('\n'))
        EXPECT_LE(line.size(), 64);

    auto wrapped = [](const QString& ALabel, const QByteArray& ADer) {
        return "-----BEGIN " + ALabel + "-----\n" + QString::fromLatin1(ADer.toBase64()) + "\n-----END " + ALabel + "-----\n";
    };
    const QByteArray p384Spki = QByteArray::fromHex("3076301006072a8648ce3d020106052b81040022036200") + QByteArray(97, '\x04');
    const QByteArray sec1NoPublic = QByteArray::fromHex("30310201010420") + QByteArray(32, '\x01') + QByteArray::fromHex("a00a06082a8648ce3d030107");
    const QString noPublicSection = QString::fromUtf8("Nieprawidłowy plik PEM - brak sekcji \"PUBLIC KEY\".");
    const QString noPrivateSection = QString::fromUtf8("Nieprawidłowy plik PEM - brak sekcji \"EC PRIVATE KEY\".");
    const QString badBase64 = QString::fromUtf8("Nieprawidłowy plik PEM - błędne kodowanie Base64.");
    const QString badPublic = QString::fromUtf8("Nieobsługiwany klucz publiczny - wymagany klucz EC P-256.");
    const QString badPrivate = QString::fromUtf8("Nieobsługiwany klucz prywatny - wymagany klucz EC P-256 (SEC1) z kluczem publicznym.");
    const struct {
        bool Public;
        QString Pem;
        QString Message;
    } cases[] = {
        {true, QString(), noPublicSection},
        {true, privPem, noPublicSection},
        {true, "-----END PUBLIC KEY-----\n-----BEGIN PUBLIC KEY-----\n", noPublicSection},
        {true, "-----BEGIN PUBLIC KEY-----\nAB*D\n-----END PUBLIC KEY-----\n", badBase64},
        {true, wrapped("PUBLIC KEY", p384Spki), badPublic},
        {true, wrapped("PUBLIC KEY", QByteArray::fromHex("3059301306072a8648ce3d020106082a8648ce3d030107034200") + QByteArray(65, '\x02')), badPublic},
        {false, pubPem, noPrivateSection},
        {false, "-----BEGIN EC PRIVATE KEY-----\nłódź\n-----END EC PRIVATE KEY-----\n", badBase64},
        {false, wrapped("EC PRIVATE KEY", sec1NoPublic), badPrivate},
        {false, wrapped("EC PRIVATE KEY", QByteArray(121, '\x30')), badPrivate},
    };
    for (const auto& c : cases) {
        try {
            if (c.Public)
                TLicenseSignature::PublicKeyFromPem(c.Pem);
            else
                TLicenseSignature::PrivateKeyFromPem(c.Pem);
            ADD_FAILURE() << "przyjęto: " << c.Pem.toStdString();
        } catch (const ELicenseSignature& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Pem.toStdString();
        }
    }
    try {
        TLicenseSignature::PrivateKeyToPem(priv.left(95));
        ADD_FAILURE();
    } catch (const ELicenseSignature& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Nieprawidłowa długość klucza prywatnego: 95 (oczekiwano 96 bajtów)."));
    }
}
