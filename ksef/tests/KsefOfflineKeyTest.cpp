/*
 * Checks the key pair behind a KSeF certificate from creation to use: key blobs, certificate
 * requests, signatures, QR code II links and the enrollment exchange. Requests and link signatures
 * are also handed to the OpenSSL command line, so agreement does not rest on the program's own
 * verifier alone. The enrollment tests use a loopback fixture in which a client talks to a fake
 * server, reads the access token through a callback and records its waits instead of sleeping.
 * They turn switches on that server between calls, so the order of their steps matters.
 */
#include "KsefApiTestSupport.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/uKsefAuth.h"
#include "ksef/uKsefEnrollment.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The common name has outer spaces, inner quotes and Polish letters, so a single request exercises
// trimming, escaping and UTF-8 together.
TKsefEnrollmentData SubjectData()
{
    TKsefEnrollmentData data;
    data.CommonName = QStringLiteral(" Firma \"Łąka\" ");
    data.OrganizationName = QStringLiteral("Firma Łąka sp. z o.o.");
    data.OrganizationIdentifier = QStringLiteral("VATPL-5265877635");
    data.CountryName = QStringLiteral("PL");
    return data;
}

// The file is closed when the local QFile goes out of scope, so its bytes are on disk before the
// returned path reaches OpenSSL. A failed open is reported, but the path is still returned.
QString WriteFile(const TTempDir& ADir, const QString& AName, const QByteArray& AData)
{
    const QString path = ADir.FilePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AData);
    return path;
}

// Wraps the DER bytes as PEM text, because the x509 call below gives no -inform option.
QString Pem(const QByteArray& ADer)
{
    return QStringLiteral("-----BEGIN CERTIFICATE-----\n") + QString::fromLatin1(ADer.toBase64()) + QStringLiteral("\n-----END CERTIFICATE-----\n");
}

class KsefEnrollment : public KsefLoopbackTest {
protected:
    void SetUp() override
    {
        KsefLoopbackTest::SetUp();
        Access = Fake.IssueAccessToken();
    }
    // The returned enrollment points at the fixture's client and its callbacks capture the
    // fixture, so it must not outlive the test.
    TKsefCertificateEnrollment Make(TKsefCertificateType AType = TKsefCertificateType::kctOffline)
    {
        // The callback reads Access when it is called, so a test that replaces the token changes
        // what the next request sends.
        TKsefCertificateEnrollment enrollment(&Client, [this] { return Access; }, AType);
        // Waits are noted in milliseconds and not slept, which lets the test of a long pending
        // request finish at once.
        enrollment.Sleep = [this](int AMs) { Waits.append(AMs); };
        return enrollment;
    }

    // The server must stay declared before the client: members are built in this order and the
    // client's initializer asks the server for its address.
    TKsefFakeServer Fake;
    TKsefApiClient Client{Fake.BaseUrl()};
    QString Access;
    QList<int> Waits;
};

} // namespace

TEST(KsefOfflineKey, BlobsCsrAndSignatures)
{
    TTempDir temp;
    // One pass for each kind of key. The flag also goes into the file names, giving req-0.der for
    // ECDSA and req-1.der for RSA.
    for (const bool rsa : {false, true}) {
        const std::unique_ptr<TKsefOfflineKey> key = rsa ? TKsefOfflineKey::GenerateRsa(2048) : TKsefOfflineKey::Generate();
        const QByteArray blob = key->ExportBlob();
        EXPECT_EQ(TKsefOfflineKey::BlobAlgorithm(blob), rsa ? TKsefKeyAlgorithm::kkaRsa : TKsefKeyAlgorithm::kkaEcdsa);
        const QByteArray csr = key->BuildCsr(SubjectData());
        const QString csrFile = WriteFile(temp, QStringLiteral("req-%1.der").arg(rsa), csr);
        // The -verify option checks the request's signature with the public key inside the
        // request, which shows that it was signed by the matching private key.
        RunOpenSsl({QStringLiteral("req"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), csrFile,
                    QStringLiteral("-noout"), QStringLiteral("-verify")});
        // RFC2253 output lists the name parts in reverse, so C printed first is the last part in
        // the request. The -esc_msb option leaves Polish letters as UTF-8 instead of escaping
        // their bytes.
        const QString subject = QString::fromUtf8(RunOpenSsl({QStringLiteral("req"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
                                                              csrFile, QStringLiteral("-noout"), QStringLiteral("-subject"),
                                                              QStringLiteral("-nameopt"), QStringLiteral("RFC2253,-esc_msb")}));
        EXPECT_EQ(subject.trimmed(),
                  QStringLiteral("subject=C=PL,organizationIdentifier=VATPL-5265877635,O=Firma Łąka sp. z o.o.,CN=Firma \\\"Łąka\\\""))
            << subject.toStdString();

        // The imported blob signs verifiably with the certificate of the original key.
        const QByteArray certificate = key->SelfSignedCertificate(QStringLiteral("CN=Test, C=PL"));
        const std::unique_ptr<TKsefOfflineKey> back = TKsefOfflineKey::Import(blob);
        EXPECT_TRUE(back->PublicKeyMatches(certificate));
        EXPECT_TRUE(KsefVerifySignature(certificate, "dane", back->SignXadesSha256("dane")));
        // An RSA signature is as long as the modulus, 2048 / 8 = 256 bytes. The ECDSA one is two
        // 32-byte numbers, r and s, side by side.
        EXPECT_EQ(back->SignSha256("dane").size(), rsa ? 256 : 64);
        const auto signer = TKsefStoredKeySigner::Create(certificate, blob);
        EXPECT_TRUE(KsefVerifySignature(certificate, "xml", signer->SignSha256("xml")));
        EXPECT_TRUE(signer->Certificate().HasPrivateKey);

        // A key of another certificate: the signer is refused naming the certificate's serial.
        const std::unique_ptr<TKsefOfflineKey> other = TKsefOfflineKey::Generate();
        EXPECT_FALSE(other->PublicKeyMatches(certificate));
        EXPECT_EQ(MessageOf([&] { TKsefStoredKeySigner::Create(certificate, other->ExportBlob()); }),
                  QStringLiteral("Klucz zapisany w programie nie pasuje do certyfikatu KSeF %1 - wczytaj certyfikat ponownie albo zamów nowy.")
                      .arg(KsefCertificateSerialOf(KsefCertificateInfoFromDer(certificate))));
    }
    // The leading letters alone are not enough: with three bytes after them the blob is still of
    // unknown kind.
    EXPECT_EQ(TKsefOfflineKey::BlobAlgorithm("RSA2abc"), TKsefKeyAlgorithm::kkaUnknown);
    // This one has 4 + 100 = 104 bytes, so here it is not a short input that makes the kind
    // unknown.
    EXPECT_EQ(TKsefOfflineKey::BlobAlgorithm(QByteArray("ECS4") + QByteArray(100, '\1')), TKsefKeyAlgorithm::kkaUnknown);
    // One bit under the accepted minimum.
    EXPECT_EQ(MessageOf([] { TKsefOfflineKey::GenerateRsa(2047); }),
              QStringLiteral("Klucz RSA certyfikatu KSeF musi mieć co najmniej 2048 bitów."));
    EXPECT_EQ(MessageOf([] { TKsefOfflineKey::Import({}); }), QStringLiteral("Brak klucza certyfikatu KSeF."));
    EXPECT_EQ(MessageOf([] { TKsefOfflineKey::Import("RSA2abc"); }),
              QStringLiteral("Nieprawidłowy klucz certyfikatu KSeF - nieznany rodzaj klucza (wymagany RSA albo ECDSA P-256)."));
    // Just the shared beginning of the message is compared, so the test fixes the refusal but not
    // the detail that follows it.
    EXPECT_TRUE(MessageOf([] { TKsefOfflineKey::Import(QByteArray("ECS2") + QByteArray(4, '\0')); })
                    .startsWith(QStringLiteral("Nieprawidłowy klucz certyfikatu KSeF - ")));
    TKsefEnrollmentData noCountry = SubjectData();
    // A country made of spaces counts as missing.
    noCountry.CountryName = QStringLiteral(" ");
    EXPECT_EQ(MessageOf([&] { TKsefOfflineKey::Generate()->BuildCsr(noCountry); }),
              QStringLiteral("Brak danych podmiotu do wniosku o certyfikat KSeF (nazwa, kraj)."));
}

TEST(KsefOfflineKey, QrCodeTwoIsSignedAsOpenSslVerifies)
{
    TTempDir temp;
    const QString hash = QStringLiteral("UtQp9uXWW8Ynr-sYRRHUC9KyJmqOxaTXnHHe0y_V1SE");
    // The signed text has no scheme. Separators are dropped from both NIP numbers, the serial is
    // trimmed and upper-cased, and the hash loses its outer spaces but keeps its case.
    EXPECT_EQ(TKsefOfflineQr::SignedText(TKsefEnvironment::keTest, QStringLiteral("123-456-78-90"), QStringLiteral("123 456 78 90"),
                                         QStringLiteral(" 01a2 "), QStringLiteral(" H ")),
              QStringLiteral("qr-test.ksef.mf.gov.pl/certificate/Nip/1234567890/1234567890/01A2/H"));
    for (const bool rsa : {true, false}) {
        const std::unique_ptr<TKsefOfflineKey> key = rsa ? TKsefOfflineKey::GenerateRsa(2048) : TKsefOfflineKey::Generate();
        const QByteArray certificate = key->SelfSignedCertificate(QStringLiteral("CN=Offline"));
        const QString text = TKsefOfflineQr::SignedText(TKsefEnvironment::keTest, QStringLiteral("123-456-78-90"), QStringLiteral("123-456-78-90"),
                                                        QStringLiteral("01A2"), hash);
        const QString url = TKsefOfflineQr::Url(TKsefEnvironment::keTest, QStringLiteral("123-456-78-90"), QStringLiteral("123-456-78-90"),
                                                QStringLiteral("01A2"), hash, key.get());
        // The link is the scheme, the signed text, a slash and then the signature.
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://") + text + QLatin1Char('/')));
        EXPECT_TRUE(url.contains(QStringLiteral("/certificate/Nip/1234567890/1234567890/01A2/") + hash + QLatin1Char('/')));
        // Cutting at the last slash is sound because the Base64Url alphabet has no slash; with
        // plain Base64 a signature could be split in the middle.
        const QByteArray signature =
            QByteArray::fromBase64(url.mid(url.lastIndexOf(QLatin1Char('/')) + 1).toLatin1(), QByteArray::Base64UrlEncoding);
        EXPECT_EQ(signature.size(), rsa ? 256 : 64);
        // openssl dgst verifies it: RSA-PSS with salt 32, or ECDSA with r‖s rewritten as DER.
        QByteArray opensslSignature = signature;
        if (!rsa) {
            // A DER integer is signed and as short as possible. Zero bytes are stripped while the
            // next byte has a clear top bit, and one is added when the first byte has it set: 00
            // 00 7F becomes 7F, 00 80 stays, and 80 becomes 00 80.
            const auto derInteger = [](QByteArray AValue) {
                while (AValue.size() > 1 && AValue[0] == '\0' && !(static_cast<unsigned char>(AValue[1]) & 0x80))
                    AValue.remove(0, 1);
                if (static_cast<unsigned char>(AValue[0]) & 0x80)
                    AValue.prepend('\0');
                return QByteArray("\x02", 1) + char(AValue.size()) + AValue;
            };
            const QByteArray body = derInteger(signature.left(32)) + derInteger(signature.mid(32));
            // One length byte is enough: each integer takes at most 2 + 33 bytes, so the body is
            // at most 70, below the 128 at which DER needs a longer length form.
            opensslSignature = QByteArray("\x30", 1) + char(body.size()) + body;
        }
        const QString certFile = WriteFile(temp, QStringLiteral("cert-%1.pem").arg(rsa), Pem(certificate).toLatin1());
        const QString keyFile = temp.FilePath(QStringLiteral("pub-%1.pem").arg(rsa));
        // The dgst command verifies with a public key and not with a certificate, so the key is
        // extracted first.
        RunOpenSsl({QStringLiteral("x509"), QStringLiteral("-in"), certFile, QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                    QStringLiteral("-out"), keyFile});
        const QString sigFile = WriteFile(temp, QStringLiteral("sig-%1.bin").arg(rsa), opensslSignature);
        const QString dataFile = WriteFile(temp, QStringLiteral("data-%1.txt").arg(rsa), text.toUtf8());
        QStringList args{QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"), keyFile, QStringLiteral("-signature"), sigFile};
        // For RSA, dgst assumes PKCS #1 v1.5 padding unless told otherwise, so PSS and its salt
        // length must be named.
        if (rsa)
            args << QStringLiteral("-sigopt") << QStringLiteral("rsa_padding_mode:pss") << QStringLiteral("-sigopt")
                 << QStringLiteral("rsa_pss_saltlen:32");
        EXPECT_TRUE(RunOpenSsl(args << dataFile).startsWith("Verified OK"));
    }
    // The other arguments are empty too, yet the message is about the key, so the key is checked
    // before them.
    EXPECT_EQ(MessageOf([] { TKsefOfflineQr::Url(TKsefEnvironment::keTest, QString(), QString(), QString(), QString(), nullptr); }),
              QStringLiteral("Kod QR II wymaga klucza certyfikatu KSeF trybu offline."));
    // Each row spoils one value. The lone dash leaves no digits once separators are removed, and
    // the blank serial and hash count as missing.
    const struct {
        QString Context, Seller, Serial, Hash, Message;
    } bad[] = {{"-", "1", "01", "H", "Kod QR II wymaga NIP-u kontekstu i sprzedawcy."},
               {"1", "1", "  ", "H", "Kod QR II wymaga numeru seryjnego certyfikatu KSeF trybu offline."},
               {"1", "1", "01", " ", "Kod QR II wymaga skrótu pliku faktury."}};
    for (const auto& b : bad)
        EXPECT_EQ(MessageOf([&] { TKsefOfflineQr::SignedText(TKsefEnvironment::keTest, b.Context, b.Seller, b.Serial, b.Hash); }), b.Message);

    // A leading 00 is dropped when the next byte is 80 or more, where it is just the DER sign
    // byte: 008ABC12 becomes 8ABC12. In 0012AB it stays, as it does in 00A12, which has an odd
    // number of digits, and in a lone 00.
    const struct {
        QString In, Out;
    } serials[] = {{" 00 8a bc 12 ", "8ABC12"}, {"0012AB", "0012AB"}, {"00A1", "A1"}, {"00A12", "00A12"}, {"0080", "80"}, {"00", "00"}};
    for (const auto& s : serials)
        EXPECT_EQ(NormalizeKsefCertificateSerial(s.In), s.Out) << s.In.toStdString();
}

TEST(KsefOfflineKey, EnrollmentSubjectText)
{
    TKsefEnrollmentData data;
    data.CommonName = QStringLiteral("  Biuro \"Beta\" ");
    data.CountryName = QStringLiteral("PL");
    data.Surname = QStringLiteral("  ");
    // The name is trimmed, put in quotes and its inner quotes are doubled. The blank surname
    // yields no part at all.
    EXPECT_EQ(TKsefEnrollmentDataHelper::X500Name(data), QStringLiteral("CN=\"Biuro \"\"Beta\"\"\", C=\"PL\""));
    data.GivenName = QStringLiteral("Jan");
    data.SerialNumber = QStringLiteral("PNOPL-1");
    data.UniqueIdentifier = QStringLiteral("u1");
    // Given name, serial number and unique identifier are written by their X.520 object
    // identifiers. They go between the common name and the country, which stays last.
    EXPECT_EQ(TKsefEnrollmentDataHelper::X500Name(data),
              QStringLiteral("CN=\"Biuro \"\"Beta\"\"\", OID.2.5.4.42=\"Jan\", OID.2.5.4.5=\"PNOPL-1\", OID.2.5.4.45=\"u1\", C=\"PL\""));
}

TEST_F(KsefEnrollment, IssuesACertificateForTheNewKey)
{
    TKsefCertificateEnrollment enrollment = Make();
    const TKsefOfflineEnrollmentResult result = enrollment.Start(QStringLiteral("Offline"));
    ASSERT_TRUE(result.HasCertificate()) << result.Status.Description.toStdString();
    // The fake server issues the certificate at once, so the first status answer ends the exchange
    // without a wait.
    EXPECT_TRUE(Waits.isEmpty());
    EXPECT_EQ(result.Limits.EnrollmentLimit, 6);
    EXPECT_EQ(TKsefOfflineKey::BlobAlgorithm(result.KeyBlob), TKsefKeyAlgorithm::kkaEcdsa);
    EXPECT_EQ(KsefCertificateSerialOf(KsefCertificateInfoFromDer(result.CertificateDer)), result.SerialNumber);
    // Create refuses a key that does not belong to the certificate, so this also proves that the
    // returned blob and certificate are a pair.
    const auto signer = TKsefStoredKeySigner::Create(result.CertificateDer, result.KeyBlob);
    EXPECT_EQ(signer->Certificate().CommonName, QStringLiteral("Firma Testowa"));
    // Finishing the same request again gives the same certificate.
    EXPECT_EQ(enrollment.Complete(result.ReferenceNumber, result.KeyBlob).CertificateDer, result.CertificateDer);
    // A key that is not the request's is named.
    const QByteArray otherKey = TKsefOfflineKey::Generate()->ExportBlob();
    // The key is compared after the certificate has arrived, which is why the message can give its
    // serial number.
    EXPECT_EQ(MessageOf([&] { enrollment.Complete(result.ReferenceNumber, otherKey); }),
              QStringLiteral("Certyfikat %1 nie pasuje do klucza z wniosku (ECDSA P-256).").arg(result.SerialNumber));
}

TEST_F(KsefEnrollment, LimitsPendingRequestsAndRefusals)
{
    // The four numbers reappear in the message: 0 of 5 requests left and 1 of 2 active
    // certificates left.
    Fake.SetCertificateLimits(false, 0, 5, 1, 2);
    EXPECT_EQ(MessageOf([&] { Make().Start(QStringLiteral("X")); }),
              QStringLiteral("KSeF nie przyjmie teraz wniosku o certyfikat - wykorzystano limit (wnioski: pozostało 0 z 5, aktywne certyfikaty: "
                             "pozostało 1 z 2). Unieważnij niepotrzebny certyfikat."));
    // The limit is lifted again, otherwise the steps below would stop at the same refusal.
    Fake.SetCertificateLimits(true, 4, 5, 1, 2);

    // Still pending after the wait: the reference number and key come back without a certificate.
    Fake.SetEnrollmentPending(true);
    const TKsefOfflineEnrollmentResult pending = Make().Start(QStringLiteral("X"));
    EXPECT_FALSE(pending.HasCertificate());
    EXPECT_FALSE(pending.ReferenceNumber.isEmpty());
    EXPECT_FALSE(pending.KeyBlob.isEmpty());
    EXPECT_TRUE(pending.Status.IsPending());
    EXPECT_EQ(pending.Limits.EnrollmentRemaining, 4);
    // The wait doubles from one second and is capped at five: 1 + 2 + 4 + 11 × 5 = 62 seconds over
    // 14 waits. The list belongs to the fixture, so this equality also shows that the refused
    // request above did not wait.
    EXPECT_EQ(Waits, QList<int>({1000, 2000, 4000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000}));
    EXPECT_EQ(std::accumulate(Waits.begin(), Waits.end(), 0), 62000);

    // Issued but not handed out: Start still returns the number and key, with the message.
    Fake.SetEnrollmentPending(false);
    Fake.SetWithholdIssuedCertificates(true);
    const TKsefOfflineEnrollmentResult withheld = Make().Start(QStringLiteral("X"));
    EXPECT_FALSE(withheld.HasCertificate());
    EXPECT_FALSE(withheld.KeyBlob.isEmpty());
    EXPECT_TRUE(withheld.Status.Description.startsWith(QStringLiteral("KSeF nie zwrócił certyfikatu 01F2")));
    EXPECT_EQ(withheld.Status.Code, 0);
    Fake.SetWithholdIssuedCertificates(false);
    // The saved reference number and key are enough to finish later in a new enrollment object,
    // which is why Start hands them back even without a certificate.
    EXPECT_TRUE(Make().Complete(withheld.ReferenceNumber, withheld.KeyBlob).HasCertificate());

    // After a sign-in with a KSeF token KSeF refuses the request itself (25002): the user must sign in with a signature.
    TKsefAuthenticator auth(std::make_unique<TKsefApiClient>(Fake.BaseUrl()));
    // Replacing Access is enough to switch the sign-in, because the callback made by Make reads it
    // on the next request.
    Access = auth.AuthenticateWithToken(TKsefContextIdentifier::FromNip(TKsefFakeServer::ContextNip()), TKsefFakeServer::KsefToken())
                 .AccessToken.Token();
    // Caught by hand because the exception type matters here as well as its text; FAIL covers the
    // case where nothing is thrown.
    try {
        Make().Start(QStringLiteral("X"));
        FAIL();
    } catch (const EKsefEnrollmentNeedsSignature& e) {
        EXPECT_TRUE(e.Message().startsWith(TKsefCertificateEnrollment::SignatureRequiredText() + QStringLiteral(" Odpowiedź KSeF: ")));
    }
    // A missing client or token callback is refused in the constructor, before a request can be
    // started.
    EXPECT_EQ(MessageOf([] { TKsefCertificateEnrollment(nullptr, [] { return QString(); }, TKsefCertificateType::kctOffline); }),
              QStringLiteral("Wniosek o certyfikat KSeF wymaga klienta API."));
    EXPECT_EQ(MessageOf([&] { TKsefCertificateEnrollment(&Client, nullptr, TKsefCertificateType::kctOffline); }),
              QStringLiteral("Wniosek o certyfikat KSeF wymaga tokena dostępu."));
}
