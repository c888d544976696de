/*
 * Checks how certificates are read, listed, remembered and used for signing. Most cases make a
 * throwaway certificate from a TKsefTestCertificateRequest and parse its DER, or wrap it with its
 * key in a PKCS#12 file and import it into a private store. The store tests then look it up by
 * thumbprint, as the program does, and sign through TKsefStoreSigner. The store folder, the
 * registry file and the password prompt are global settings, so the fixture sets them before each
 * test and puts them back afterwards.
 */
#include "KsefApiTestSupport.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/CertificateStore.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The private key is dropped here, so the result describes a bare certificate.
TKsefCertificateInfo InfoOf(const TKsefTestCertificateRequest& ARequest)
{
    return KsefCertificateInfoFromDer(KsefTestMakeCertificate(ARequest).CertificateDer);
}

// A private personal store and registry for each test; the key password prompt is reset.
class KsefStore : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserCertificateStore::SetFolder(Temp.FilePath(QStringLiteral("Certyfikaty")));
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        KsefKeyPasswordPrompt = nullptr;
    }
    // These settings outlive the fixture object. Left in place they would point later tests at a
    // deleted folder, and a prompt could refer to local variables of a finished test.
    void TearDown() override
    {
        TUserCertificateStore::SetFolder(QString());
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        KsefKeyPasswordPrompt = nullptr;
    }
    // Puts a certificate with its key into the store under a password; gives its description.
    TKsefCertificateInfo Add(const TKsefTestCertificateRequest& ARequest, const QString& APassword = QStringLiteral("tajne"))
    {
        const TKsefTestKeyPair pair = KsefTestMakeCertificate(ARequest);
        // The counter gives every import its own file, so one test can add several certificates.
        const QString file = Temp.FilePath(QStringLiteral("import-%1.p12").arg(++FCount));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(KsefTestPkcs12(pair, APassword));
        // Closing writes out the buffered bytes; the import opens the file by name and would
        // otherwise read it incomplete.
        out.close();
        // The password of the file also opens the key later: the signer test answers the prompt
        // with the same default.
        return ImportStoreCertificate(file, APassword);
    }
    static TKsefTestCertificateRequest Qualified(const QString& ACommonName)
    {
        TKsefTestCertificateRequest request;
        request.Subject = QStringLiteral("CN=") + ACommonName;
        request.Issuer = QStringLiteral("CN=Centrum Kwalifikowane");
        request.Qualified = true;
        return request;
    }

private:
    int FCount = 0;
};

} // namespace

TEST(KsefCertificateInfo, ReadsNamesSerialUsageAndStatements)
{
    TKsefTestCertificateRequest request;
    // Two identifiers with different numbers and a quoted name, so that the order of precedence
    // and the quoting both show in the results.
    request.Subject = QStringLiteral("C=PL,2.5.4.97=VATPL-526-587-76-35,serialNumber=TINPL-123-456-78-90,CN=Firma \"Alfa\"");
    request.Issuer = QStringLiteral("C=PL,O=Ministerstwo,CN=TEST CCK KSeF");
    request.SerialHex = QStringLiteral("8ABC12");
    request.KeyUsage = QStringLiteral("critical,nonRepudiation");
    request.Qualified = true;
    request.Ec = true;
    const TKsefTestKeyPair pair = KsefTestMakeCertificate(request);
    const TKsefCertificateInfo info = KsefCertificateInfoFromDer(pair.CertificateDer);
    // The names come out in reverse order of the request, CN first and C last. A value with quotes
    // is put in quotes and its inner quotes are doubled, while DisplayName below keeps the plain
    // text.
    EXPECT_EQ(info.Subject, QStringLiteral("CN=\"Firma \"\"Alfa\"\"\", SERIALNUMBER=TINPL-123-456-78-90, OID.2.5.4.97=VATPL-526-587-76-35, C=PL"));
    EXPECT_EQ(info.Issuer, QStringLiteral("CN=TEST CCK KSeF, O=Ministerstwo, C=PL"));
    EXPECT_EQ(info.DisplayName, QStringLiteral("Firma \"Alfa\""));
    EXPECT_EQ(info.IssuerDisplayName, QStringLiteral("TEST CCK KSeF"));
    // 0x8ABC12 is stored with a leading zero byte.
    EXPECT_EQ(info.SerialNumberHex, QStringLiteral("008ABC12"));
    // The zero byte keeps the number positive, as the top bit of 0x8A is set. 0x8A is 138, 138 *
    // 65536 = 9043968, and 0xBC12 adds 48146, which gives 9092114.
    EXPECT_EQ(info.SerialNumber, QStringLiteral("9092114"));
    EXPECT_EQ(info.KeyAlgorithm, TKsefKeyAlgorithm::kkaEcdsa);
    EXPECT_EQ(info.Thumbprint, KsefHexEncode(KsefSha1(pair.CertificateDer)));
    // 32 bytes written as two hexadecimal digits each.
    EXPECT_EQ(info.Sha256Fingerprint.size(), 64);
    EXPECT_TRUE(info.Qualified);
    EXPECT_TRUE(info.HasKeyUsage);
    // The extension is present and names another use, so signing of data is not assumed.
    EXPECT_FALSE(info.DigitalSignature);
    EXPECT_TRUE(info.NonRepudiation);
    EXPECT_FALSE(info.HasPrivateKey);
    EXPECT_TRUE(info.IsKsefIssued());
    // The organization identifier wins over the subject's serial number, which holds 1234567890.
    // The prefix and the dashes are dropped.
    EXPECT_EQ(KsefCertificateNip(info), QStringLiteral("5265877635"));
    EXPECT_TRUE(KsefCertificatePesel(info).isEmpty());
    EXPECT_TRUE(info.IsValidAt(KsefUtcNow()));
    // One day after the end of validity.
    EXPECT_FALSE(info.IsValidAt(info.NotAfter + 1));

    request = TKsefTestCertificateRequest();
    const TKsefCertificateInfo plain = InfoOf(request);
    // Without a key usage extension the key is not restricted, so it counts as fit for digital
    // signatures. With an extension that names keyEncipherment alone, below, it does not.
    EXPECT_TRUE(plain.DigitalSignature);
    EXPECT_FALSE(plain.HasKeyUsage);
    EXPECT_FALSE(plain.Qualified);
    EXPECT_TRUE(plain.IsSelfSigned());
    EXPECT_EQ(plain.KeyAlgorithm, TKsefKeyAlgorithm::kkaRsa);
    request.KeyUsage = QStringLiteral("keyEncipherment");
    EXPECT_FALSE(InfoOf(request).DigitalSignature);

    // Empty input has its own message; bytes that cannot be parsed give the cryptographic error
    // with a code.
    EXPECT_EQ(MessageOf([] { KsefCertificateInfoFromDer({}); }), QStringLiteral("Brak danych certyfikatu."));
    EXPECT_TRUE(MessageOf([] { KsefCertificateInfoFromDer("nonsense"); })
                    .startsWith(QStringLiteral("Błąd kryptograficzny (nieprawidłowy certyfikat X.509), kod 0x")));
}

TEST(KsefCertificateInfo, IdentifiersThumbprintsAndCaption)
{
    struct TCase {
        QString OrganizationIdentifier, SubjectSerial, Nip, Pesel;
    };
    // A known Polish prefix and the dashes are removed, then the length decides: ten digits are a
    // NIP, eleven a PESEL. A bare number is sorted by length alone. "VATPL-12345" is too short to
    // be a NIP but does not stop the PESEL from being read, and a German VAT number gives neither.
    const TCase cases[] = {
        {"VATPL-1234567890", "", "1234567890", ""},
        {"NIP-123-456-78-90", "", "1234567890", ""},
        {"", "TINPL-123-456-78-90", "1234567890", ""},
        {"", "1234567890", "1234567890", ""},
        {"VATPL-12345", "PNOPL-85010112345", "", "85010112345"},
        {"", "85010112345", "", "85010112345"},
        {"VATDE-1234567890", "", "", ""},
    };
    for (const TCase& c : cases) {
        TKsefCertificateInfo info;
        info.OrganizationIdentifier = c.OrganizationIdentifier;
        info.SubjectSerialNumber = c.SubjectSerial;
        EXPECT_EQ(KsefCertificateNip(info), c.Nip) << c.OrganizationIdentifier.toStdString() << c.SubjectSerial.toStdString();
        EXPECT_EQ(KsefCertificatePesel(info), c.Pesel);
    }

    // Hexadecimal digits are kept and put in capitals; separators and other letters vanish, so
    // "xyz" adds nothing.
    EXPECT_EQ(NormalizeKsefThumbprint(QStringLiteral(" ab:cd ef-01 xyz")), QStringLiteral("ABCDEF01"));
    TKsefCertificateInfos list;
    TKsefCertificateInfo a, b;
    a.Thumbprint = QString(40, QLatin1Char('A'));
    b.Thumbprint = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    AddKsefCertificate(list, a);
    AddKsefCertificate(list, b);
    EXPECT_EQ(KsefCertificateCount(list), 2);
    // The searched thumbprint is normalized first, so spaces and small letters still find the
    // second entry.
    EXPECT_EQ(IndexOfKsefCertificate(list, QStringLiteral("01 23 45 67 89 ab cd ef 01 23 45 67 89 ab cd ef 01 23 45 67")), 1);
    // These are the first four digits of the second entry; a part of a thumbprint must not match.
    EXPECT_EQ(IndexOfKsefCertificate(list, QStringLiteral("0123")), -1);

    TKsefCertificateInfo caption;
    caption.DisplayName = QStringLiteral("Jan Nowak");
    caption.IssuerDisplayName = QStringLiteral("Centrum");
    // An unset end date leaves an empty place in the caption instead of a made-up day.
    EXPECT_EQ(KsefCertificateCaption(caption), QStringLiteral("Jan Nowak (wystawca: Centrum, ważny do )"));
    caption.NotAfter = EncodeDateTime(2027, 3, 20, 10, 0, 0, 0);
    EXPECT_EQ(KsefCertificateCaption(caption), QStringLiteral("Jan Nowak (wystawca: Centrum, ważny do 20.03.2027)"));
    // The texts name the program's own certificate folder, where the user finds and puts certificates.
    const QString folder = QDir::toNativeSeparators(TUserCertificateStore::Folder());
    // The number of certificates picks the text: none found, or a request to choose one.
    EXPECT_EQ(SigningCertificatesHint(0),
              QStringLiteral("Na tym komputerze nie ma ważnego certyfikatu kwalifikowanego (magazyn certyfikatów programu, folder „%1”).")
                  .arg(folder));
    EXPECT_EQ(SigningCertificatesHint(2),
              QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego (magazyn certyfikatów programu, folder „%1”).").arg(folder));
}

TEST_F(KsefStore, ListsSigningCertificatesAndRemembersTheChoice)
{
    const TKsefCertificateInfo qualified = Add(Qualified(QStringLiteral("Kwalifikowany")));
    TKsefTestCertificateRequest ksef;
    ksef.Subject = QStringLiteral("CN=Firma");
    ksef.Issuer = QStringLiteral("CN=TEST CCK KSeF");
    ksef.KeyUsage = QStringLiteral("digitalSignature");
    ksef.Ec = true;
    const TKsefCertificateInfo ksefIssued = Add(ksef);
    TKsefTestCertificateRequest expired = Qualified(QStringLiteral("Wygasły"));
    // Both ends are offsets in seconds from now: valid from two hours ago until one hour ago, so
    // it is already expired when imported.
    expired.ValidFromSeconds = -7200;
    expired.ValidToSeconds = -3600;
    Add(expired);
    Add(TKsefTestCertificateRequest()); // neither qualified nor issued by KSeF

    // The plain listing filters nothing; the four entries show that the shorter lists below come
    // from the selection and not from a failed import.
    EXPECT_EQ(ListStoreCertificates().size(), 4);
    // With true, certificates issued by KSeF are accepted beside the qualified ones; with false,
    // the qualified ones alone. The expired and the plain certificate are left out of both.
    const TKsefCertificateInfos forKsef = ListSigningCertificates(true);
    ASSERT_EQ(forKsef.size(), 2);
    EXPECT_GE(IndexOfKsefCertificate(forKsef, ksefIssued.Thumbprint), 0);
    EXPECT_GE(IndexOfKsefCertificate(forKsef, qualified.Thumbprint), 0);
    const TKsefCertificateInfos forJpk = ListSigningCertificates(false);
    ASSERT_EQ(forJpk.size(), 1);
    EXPECT_EQ(forJpk[0].Thumbprint, qualified.Thumbprint);
    EXPECT_TRUE(forJpk[0].HasPrivateKey);

    // Nothing remembered: the default when it is in range.
    EXPECT_EQ(LastCertificateIndex({}, 0), -1);
    EXPECT_EQ(LastCertificateIndex(forKsef, 1), 1);
    EXPECT_EQ(LastCertificateIndex(forKsef, 5), -1);
    // A thumbprint not in the store leaves the registry alone.
    RememberLastCertificate(QString(40, QLatin1Char('C')));
    EXPECT_TRUE(ReadLastCertificate().isEmpty());
    // Given in small letters, but read back in the normalized form with capitals.
    RememberLastCertificate(qualified.Thumbprint.toLower());
    EXPECT_EQ(ReadLastCertificate(), qualified.Thumbprint);
    EXPECT_EQ(TUserRegistry::ReadString(QStringLiteral("Podpis"), QStringLiteral("OstatniCertyfikat"), QString()), qualified.Thumbprint);
    // The remembered certificate takes precedence over the default, even though 5 is out of range.
    EXPECT_EQ(LastCertificateIndex(forKsef, 5), IndexOfKsefCertificate(forKsef, qualified.Thumbprint));
    // A list of three without the remembered certificate: one left over plus two blank entries.
    // The default applies again, so 5 gives -1 and 2, the last valid index, is kept.
    TKsefCertificateInfos three = forKsef;
    three.removeAt(IndexOfKsefCertificate(three, qualified.Thumbprint));
    AddKsefCertificate(three, TKsefCertificateInfo());
    AddKsefCertificate(three, TKsefCertificateInfo());
    EXPECT_EQ(LastCertificateIndex(three, 5), -1);
    EXPECT_EQ(LastCertificateIndex(three, 2), 2);

    // A wrong password of the file is refused and nothing is stored.
    const QString file = Temp.FilePath(QStringLiteral("obcy.p12"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(KsefTestPkcs12(KsefTestMakeCertificate(Qualified(QStringLiteral("Obcy"))), QStringLiteral("a")));
    out.close();
    EXPECT_THROW(ImportStoreCertificate(file, QStringLiteral("b")), EKsefCertificate);
    // Still the four from the start of the test: the refused file left no trace.
    EXPECT_EQ(ListStoreCertificates().size(), 4);
    // The folder holds private keys, so neither the group nor other users may read it.
    EXPECT_EQ(QFileInfo(TUserCertificateStore::Folder()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(KsefStore, StoreSignerAsksForThePasswordAndSigns)
{
    const TKsefCertificateInfo rsa = Add(Qualified(QStringLiteral("Jan RSA")));
    TKsefTestCertificateRequest ecRequest = Qualified(QStringLiteral("Jan EC"));
    ecRequest.Ec = true;
    const TKsefCertificateInfo ec = Add(ecRequest);

    // 39 digits fail the check of the format. The next case has 40 and passes it, so it fails
    // later, at the search in the store.
    EXPECT_EQ(MessageOf([] { TKsefStoreSigner::Create(QString(39, QLatin1Char('A'))); }),
              QStringLiteral("Nieprawidłowy odcisk certyfikatu (wymagane 40 znaków szesnastkowych SHA-1)."));
    EXPECT_EQ(MessageOf([] { TKsefStoreSigner::Create(QString(40, QLatin1Char('A'))); }),
              QStringLiteral("Nie znaleziono certyfikatu z kluczem prywatnym o odcisku %1 w magazynie certyfikatów programu (folder „%2”).")
                  .arg(QString(40, QLatin1Char('A')), QDir::toNativeSeparators(TUserCertificateStore::Folder())));

    int asked = 0;
    // Stands in for the user. The counter is captured by reference to show how often a password is
    // asked for.
    KsefKeyPasswordPrompt = [&](const TKsefCertificateInfo& ACertificate, QString& APassword) {
        ++asked;
        EXPECT_TRUE(ACertificate.DisplayName.startsWith(QStringLiteral("Jan")));
        APassword = QStringLiteral("tajne");
        return true;
    };
    // Builds the form "ab:cd:..." with a colon after the last pair too; Create has to normalize it
    // before the search.
    QString spaced;
    for (int i = 0; i < 40; i += 2)
        spaced += rsa.Thumbprint.mid(i, 2).toLower() + QLatin1Char(':');
    for (const TKsefCertificateInfo& info : {rsa, ec}) {
        const IKsefSignerPtr signer = TKsefStoreSigner::Create(info.Thumbprint == rsa.Thumbprint ? spaced : info.Thumbprint);
        const QByteArray first = signer->SignSha256("dokument");
        const QByteArray second = signer->SignSha256("dokument 2");
        // The ECDSA signature has a fixed length of 64 bytes, which a DER-encoded one, whose
        // length varies, would not keep.
        EXPECT_EQ(first.size(), info.KeyAlgorithm == TKsefKeyAlgorithm::kkaRsa ? 256 : 64);
        EXPECT_TRUE(KsefVerifySignature(info.Der, "dokument", first));
        EXPECT_TRUE(KsefVerifySignature(info.Der, "dokument 2", second));
    }
    EXPECT_EQ(asked, 2); // once per signer: the key stays open

    // A wrong password or a cancelled prompt is the key-access failure with the hint of the external signature.
    KsefKeyPasswordPrompt = [](const TKsefCertificateInfo&, QString& APassword) {
        APassword = QStringLiteral("złe");
        return true;
    };
    // A new signer is made here, since those above had their keys open and would not ask again.
    const QString wrong = MessageOf([&] { TKsefStoreSigner::Create(rsa.Thumbprint)->SignSha256("x"); });
    EXPECT_TRUE(wrong.startsWith(QStringLiteral("Błąd kryptograficzny (dostęp do klucza prywatnego certyfikatu), kod 0x00000000: ")));
    EXPECT_TRUE(wrong.endsWith(QStringLiteral(". Jeśli certyfikat jest na karcie obsługiwanej tylko przez program producenta, podpisz "
                                              "dokument uwierzytelnienia poza programem (podpis zewnętrzny).")));

    // The certificate deleted from the store after the signer was made.
    KsefKeyPasswordPrompt = nullptr;
    // Creating the signer works without a prompt, so the key is not opened until the first
    // signature. By then the certificate is gone, and the message must name that cause rather than
    // a failed access to the key.
    const IKsefSignerPtr orphan = TKsefStoreSigner::Create(ec.Thumbprint);
    ASSERT_TRUE(TUserCertificateStore::Remove(ec.Der));
    EXPECT_EQ(MessageOf([&] { orphan->SignSha256("x"); }),
              QStringLiteral("Certyfikat Jan EC został usunięty z magazynu certyfikatów programu (folder „%1”).")
                  .arg(QDir::toNativeSeparators(TUserCertificateStore::Folder())));
}

TEST(KsefStoreSigner, SignWithRetryReopensAStaleKeyOnce)
{
    struct TCase {
        bool OpenBefore;
        int Failures; // signatures that fail before one succeeds
        QString Log;
        bool Raises;
    };
    // The log lists the steps in order. A failed signature always closes the key, but a second try
    // follows just when the key was open beforehand, because then it may have gone stale in the
    // meantime. A key opened a moment ago gains nothing from being reopened.
    const TCase cases[] = {
        {false, 0, "open sign ", false},
        {false, 1, "open sign close ", true},                         // a fresh key is not tried twice
        {true, 0, "sign ", false},                                    // the key stays open
        {true, 1, "sign close open sign ", false},                    // a stale key: reopened once
        {true, 2, "sign close open sign close ", true},               // the second failure is raised
    };
    for (const TCase& c : cases) {
        bool open = c.OpenBefore;
        int failures = c.Failures;
        QString log;
        bool raised = false;
        try {
            // The four callables are, in order: is the key open, open it, close it, sign. They
            // share the flag and the log, so the retry logic runs without a store or a card.
            const QByteArray signature = TKsefStoreSigner::SignWithRetry(
                [&] { return open; }, [&] { log += QStringLiteral("open "); open = true; },
                [&] { log += QStringLiteral("close "); open = false; },
                [&] {
                    log += QStringLiteral("sign ");
                    // Counts down once per call: with 1 the first signature throws and the second
                    // succeeds, with 2 both throw.
                    if (failures-- > 0)
                        throw EKsefCertificate(QStringLiteral("karta"));
                    return QByteArray("sig");
                });
            EXPECT_EQ(signature, QByteArray("sig"));
        } catch (const EKsefCertificate&) {
            raised = true;
        }
        // Checked outside the try block, so the steps are compared for raised failures as well.
        EXPECT_EQ(log, c.Log);
        EXPECT_EQ(raised, c.Raises) << c.Log.toStdString();
    }
    // A failure to open is raised at once.
    QString log;
    EXPECT_THROW(TKsefStoreSigner::SignWithRetry([] { return false; }, [] { throw EKsefCertificate(QStringLiteral("brak")); },
                                                 [&] { log += QStringLiteral("close"); }, [] { return QByteArray(); }),
                 EKsefCertificate);
    // Nothing was opened, so nothing may be closed.
    EXPECT_TRUE(log.isEmpty());
}

TEST(KsefSelfSignedSigner, SealAndPersonCertificates)
{
    // The spaces around the name must be trimmed and the quotes kept; the name is used for both CN
    // and O.
    const auto seal = TKsefSelfSignedSigner::CreateSeal(QStringLiteral("5265877635"), QStringLiteral(" Firma \"Alfa\" "), TKsefKeyAlgorithm::kkaRsa);
    const TKsefCertificateInfo info = seal->Certificate();
    EXPECT_EQ(info.Subject, QStringLiteral("C=PL, CN=\"Firma \"\"Alfa\"\"\", OID.2.5.4.97=VATPL-5265877635, O=\"Firma \"\"Alfa\"\"\""));
    EXPECT_TRUE(info.IsSelfSigned());
    EXPECT_TRUE(info.HasPrivateKey);
    EXPECT_EQ(KsefCertificateNip(info), QStringLiteral("5265877635"));
    const TDateTime now = KsefUtcNow();
    // Validity starts one hour before now. The tolerance is two seconds, written as a part of a
    // day of 86400 seconds, for the time spent on making the key.
    EXPECT_NEAR(info.NotBefore, now - 1.0 / 24, 2.0 / 86400);
    EXPECT_GT(info.NotAfter, now + 700);
    EXPECT_TRUE(KsefVerifySignature(info.Der, "abc", seal->SignSha256("abc")));
    // A round trip: encrypted with the public key from the certificate, decrypted with the
    // signer's private key.
    EXPECT_EQ(seal->DecryptRsaOaep(KsefRsaOaepEncrypt(info.Der, "sekret")), QByteArray("sekret"));

    const auto person = TKsefSelfSignedSigner::CreatePerson(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("PNOPL-85010112345"),
                                                            TKsefKeyAlgorithm::kkaEcdsa);
    const TKsefCertificateInfo personInfo = person->Certificate();
    EXPECT_EQ(personInfo.Subject, QStringLiteral("C=PL, CN=Jan Kowalski, SERIALNUMBER=PNOPL-85010112345, SN=Kowalski, G=Jan"));
    // Read back from the serial number, whose PNOPL prefix marks a PESEL.
    EXPECT_EQ(KsefCertificatePesel(personInfo), QStringLiteral("85010112345"));
    EXPECT_EQ(person->SignSha256("abc").size(), 64);
    // This person's key is ECDSA, which cannot decrypt RSA-OAEP data; the call is refused whatever
    // the input.
    EXPECT_EQ(MessageOf([&] { person->DecryptRsaOaep("x"); }), QStringLiteral("Odszyfrowanie RSA-OAEP wymaga klucza RSA."));

    // A name of spaces alone counts as missing, like the empty surname in the next case.
    EXPECT_EQ(MessageOf([] { TKsefSelfSignedSigner::CreateSeal(QStringLiteral("1"), QStringLiteral("  "), TKsefKeyAlgorithm::kkaRsa); }),
              QStringLiteral("Podaj nazwę firmy do certyfikatu testowego."));
    EXPECT_EQ(MessageOf([] { TKsefSelfSignedSigner::CreatePerson(QStringLiteral("Jan"), QString(), QString(), TKsefKeyAlgorithm::kkaRsa); }),
              QStringLiteral("Podaj imię i nazwisko do certyfikatu testowego."));
    EXPECT_EQ(MessageOf([] { TKsefSelfSignedSigner::CreateSeal(QStringLiteral("1"), QStringLiteral("F"), TKsefKeyAlgorithm::kkaUnknown); }),
              QStringLiteral("Certyfikat testowy wymaga klucza RSA lub ECDSA."));
}
