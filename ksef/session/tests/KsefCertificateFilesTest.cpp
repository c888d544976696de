#include "ksef/session/uKsefCertificateFiles.h"

#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/testing/MessageOf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

const QString kKeyPassword = QStringLiteral("Hasło-KSeF1");

// Key and certificate files written by the openssl tool into one private folder, made once for the suite.
class KsefCertificateFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Dir = new QTemporaryDir();
        ASSERT_TRUE(Dir->isValid());
        const QString pass = QStringLiteral("pass:") + kKeyPassword;
        const QStringList authSubject = {QStringLiteral("-subj"), QStringLiteral("/CN=Firma Testowa uwierzytelnianie/organizationIdentifier=VATPL-5265877635")};
        Openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "rsa.key"});
        Openssl(QStringList{"req", "-new", "-x509", "-key", "rsa.key", "-days", "30", "-addext", "keyUsage=critical,digitalSignature", "-out",
                            "rsa.crt"} + authSubject);
        Openssl({"x509", "-in", "rsa.crt", "-outform", "DER", "-out", "rsa.der"});
        Openssl({"pkey", "-in", "rsa.key", "-outform", "DER", "-out", "rsa-key.der"});
        Openssl(QStringList{"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in", "rsa.key", "-passout", pass, "-out", "rsa-pkcs8-enc.key"});
        Openssl(QStringList{"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in", "rsa.key", "-passout", pass, "-outform", "DER", "-out",
                            "rsa-pkcs8-enc.der"});
        Openssl(QStringList{"pkcs8", "-topk8", "-v1", "PBE-SHA1-3DES", "-in", "rsa.key", "-passout", pass, "-out", "rsa-pkcs12-pbe.key"});
        Openssl({"rsa", "-in", "rsa.key", "-traditional", "-out", "rsa-pkcs1.key"});
        Openssl(QStringList{"rsa", "-in", "rsa.key", "-traditional", "-aes128", "-passout", pass, "-out", "rsa-legacy.key"});
        Openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "ec.key"});
        Openssl({"ec", "-in", "ec.key", "-no_public", "-out", "ec-nopublic.key"});
        Openssl({"req", "-new", "-x509", "-key", "ec.key", "-days", "30", "-addext", "keyUsage=critical,nonRepudiation", "-subj",
                 "/CN=Firma Testowa uwierzytelnianie/organizationIdentifier=VATPL-5265877635", "-out", "ec.crt"});
        Openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384", "-out", "p384.key"});
        Openssl(QStringList{"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-iter", "10000001", "-in", "ec.key", "-passout", pass, "-out",
                            "ec-iter.key"});
        Openssl(QStringList{"pkcs12", "-export", "-legacy", "-inkey", "ec.key", "-in", "ec.crt", "-passout", pass, "-out", "legacy.p12"});
        WriteFile("both.pem", ReadFile("rsa.crt") + ReadFile("rsa.key"));
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }
    static void Openssl(const QStringList& AArguments)
    {
        QProcess process;
        process.setWorkingDirectory(Dir->path());
        process.start(QStringLiteral("openssl"), AArguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << AArguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }
    static QString PathOf(const QString& AName) { return Dir->filePath(AName); }
    static QByteArray ReadFile(const QString& AName)
    {
        QFile f(PathOf(AName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteFile(const QString& AName, const QByteArray& AData)
    {
        QFile f(PathOf(AName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }

    static QTemporaryDir* Dir;
};
QTemporaryDir* KsefCertificateFilesTest::Dir = nullptr;

// A container of two certificates, each with its key under its own key id, in the given order.
QByteArray TwoCertificatePfx(const QList<TKsefTestKeyPair>& APairs, const char* APassword, int AMacIterations = 2048)
{
    STACK_OF(PKCS12_SAFEBAG)* certBags = nullptr;
    STACK_OF(PKCS12_SAFEBAG)* keyBags = nullptr;
    unsigned char id = 1;
    for (const TKsefTestKeyPair& pair : APairs) {
        const auto* c = reinterpret_cast<const unsigned char*>(pair.CertificateDer.constData());
        X509* x509 = d2i_X509(nullptr, &c, static_cast<long>(pair.CertificateDer.size()));
        const auto* k = reinterpret_cast<const unsigned char*>(pair.PrivateKeyDer.constData());
        EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &k, static_cast<long>(pair.PrivateKeyDer.size()));
        PKCS12_SAFEBAG* certBag = PKCS12_add_cert(&certBags, x509);
        PKCS12_add_localkeyid(certBag, &id, 1);
        PKCS12_SAFEBAG* keyBag = PKCS12_add_key(&keyBags, key, 0, 2048, NID_aes_256_cbc, APassword);
        PKCS12_add_localkeyid(keyBag, &id, 1);
        ++id;
        X509_free(x509);
        EVP_PKEY_free(key);
    }
    STACK_OF(PKCS7)* safes = nullptr;
    PKCS12_add_safe(&safes, certBags, -1, 0, nullptr);
    PKCS12_add_safe(&safes, keyBags, -1, 0, nullptr);
    PKCS12* pfx = PKCS12_add_safes(safes, 0);
    PKCS12_set_mac(pfx, APassword, -1, nullptr, 0, AMacIterations, nullptr);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(pfx, &der);
    QByteArray out(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    PKCS12_free(pfx);
    sk_PKCS7_pop_free(safes, PKCS7_free);
    sk_PKCS12_SAFEBAG_pop_free(certBags, PKCS12_SAFEBAG_free);
    sk_PKCS12_SAFEBAG_pop_free(keyBags, PKCS12_SAFEBAG_free);
    return out;
}

TKsefImportedCertificate CertFileImported(const TKsefTestCertificateRequest& ARequest)
{
    TKsefImportedCertificate imported;
    imported.Certificate = KsefCertificateInfoFromDer(KsefTestMakeCertificate(ARequest).CertificateDer);
    imported.Nip = KsefCertificateNip(imported.Certificate);
    imported.Pesel = KsefCertificatePesel(imported.Certificate);
    EXPECT_TRUE(CertificatePurposeOf(imported.Certificate, imported.Purpose));
    return imported;
}

} // namespace

TEST_F(KsefCertificateFilesTest, KeyFilesWrittenByOpensslImportAndMatchTheirCertificate)
{
    const struct {
        const char* Certificate;
        const char* Key;
        bool Password;
        TKsefKeyAlgorithm Algorithm;
    } cases[] = {
        {"rsa.crt", "rsa-pkcs8-enc.key", true, TKsefKeyAlgorithm::kkaRsa},
        {"rsa.der", "rsa-pkcs8-enc.der", true, TKsefKeyAlgorithm::kkaRsa},
        {"rsa.crt", "rsa-pkcs12-pbe.key", true, TKsefKeyAlgorithm::kkaRsa},
        {"rsa.crt", "rsa-pkcs1.key", false, TKsefKeyAlgorithm::kkaRsa},
        {"rsa.der", "rsa-key.der", false, TKsefKeyAlgorithm::kkaRsa},
        {"rsa.crt", "rsa-legacy.key", true, TKsefKeyAlgorithm::kkaRsa},
        {"ec.crt", "ec-nopublic.key", false, TKsefKeyAlgorithm::kkaEcdsa},
        {"ec.crt", "ec.key", false, TKsefKeyAlgorithm::kkaEcdsa},
        {"both.pem", "", false, TKsefKeyAlgorithm::kkaRsa},
        {"both.pem", "both.pem", false, TKsefKeyAlgorithm::kkaRsa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Certificate) + " + " + c.Key);
        const QString key = *c.Key ? PathOf(QString::fromLatin1(c.Key)) : QString();
        TKsefImportedCertificate imported =
            ImportCertificateFiles(PathOf(QString::fromLatin1(c.Certificate)), key, c.Password ? kKeyPassword : QString());
        EXPECT_EQ(imported.KeyAlgorithm, c.Algorithm);
        EXPECT_EQ(imported.Nip, QStringLiteral("5265877635"));
        const std::unique_ptr<TKsefOfflineKey> stored = TKsefOfflineKey::Import(imported.KeyBlob);
        EXPECT_TRUE(stored->PublicKeyMatches(imported.Certificate.Der));
        if (c.Algorithm == TKsefKeyAlgorithm::kkaRsa) {
            EXPECT_TRUE(imported.KeyBlob.startsWith("RSA3"));
            EXPECT_EQ(imported.Purpose, TKsefCertificateType::kctAuthentication);
        } else {
            EXPECT_TRUE(imported.KeyBlob.startsWith("ECS2"));
            EXPECT_EQ(imported.KeyBlob.size(), 104);
            EXPECT_EQ(imported.Purpose, TKsefCertificateType::kctOffline) << "non-repudiation alone wins over the name";
        }
        imported.Wipe();
        EXPECT_TRUE(imported.KeyBlob.isEmpty());
    }
}

TEST_F(KsefCertificateFilesTest, KeyFileFaultsGiveThePartsTexts)
{
    const QString kind = QStringLiteral("Klucz prywatny musi być typu RSA albo EC P-256 (dopuszczone w KSeF).");
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(PathOf("ec.crt"), PathOf("p384.key"), QString()); }), kind);
    EXPECT_TRUE(MessageOf([] { ImportCertificateFiles(PathOf("ec.crt"), PathOf("ec-iter.key"), kKeyPassword); })
                    .startsWith(QStringLiteral("Za duża liczba iteracji szyfrowania klucza prywatnego (PBKDF2): 10000001")));
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(PathOf("rsa.crt"), PathOf("ec.key"), QString()); }),
              QStringLiteral("Klucz prywatny nie pasuje do certyfikatu ") + KsefCertificateInfoFromDer(ReadFile("rsa.der")).SerialNumberHex +
                  QStringLiteral(" (Firma Testowa uwierzytelnianie) - wybierz plik .key pobrany razem z tym certyfikatem."));
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(PathOf("rsa.key"), PathOf("rsa.key"), QString()); }),
              QStringLiteral("Plik certyfikatu nie zawiera certyfikatu X.509 (oczekiwany plik .crt z Aplikacji Podatnika KSeF, w formacie PEM "
                             "albo DER)."));
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(PathOf("rsa.crt"), QString(), QString()); }),
              QStringLiteral("Plik nie zawiera klucza prywatnego (oczekiwany plik .key z Aplikacji Podatnika KSeF)."));
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(QStringLiteral("  "), QString(), QString()); }),
              QStringLiteral("Wybierz plik certyfikatu."));
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(PathOf("brak.crt"), QString(), QString()); }),
              QStringLiteral("Nie znaleziono pliku certyfikatu: ") + PathOf("brak.crt") + QStringLiteral("."));
    WriteFile("duzy.crt", QByteArray(1048577, 'A'));
    EXPECT_EQ(MessageOf([] { ImportCertificateFiles(PathOf("duzy.crt"), QString(), QString()); }),
              QStringLiteral("Plik certyfikatu jest za duży (") + PathOf("duzy.crt") +
                  QStringLiteral(") - to nie jest plik certyfikatu KSeF."));

    // The password: none for an encrypted key is asked for before anything is derived; a wrong one is told
    // apart from other faults, whether the padding or the structure gives it away.
    for (const char* file : {"rsa-pkcs8-enc.key", "rsa-legacy.key", "rsa-pkcs12-pbe.key"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(ImportCertificateFiles(PathOf("rsa.crt"), PathOf(QString::fromLatin1(file)), QString()), EKsefCertificatePassword);
        EXPECT_EQ(MessageOf([&] { ImportCertificateFiles(PathOf("rsa.crt"), PathOf(QString::fromLatin1(file)), QStringLiteral("zle")); }),
                  QStringLiteral("Nieprawidłowe hasło do klucza prywatnego (albo plik klucza jest uszkodzony)."));
    }
    EXPECT_THROW(ImportCertificateFiles(PathOf("ec.crt"), PathOf("ec-iter.key"), QString()), EKsefCertificatePassword);
}

QByteArray CertFileTlv(const char* ATagHex, const QByteArray& AContent)
{
    return QByteArray::fromHex(ATagHex) + char(AContent.size()) + AContent;
}

// An encrypted PKCS#8 key whose iteration count is set by hand, under PBES2 (PBKDF2, AES-256-CBC) or the
// PKCS#12 triple-DES scheme; the encrypted data is made up.
QByteArray CertFileEncryptedKey(bool APbes2, const QByteArray& AIterations)
{
    const QByteArray salt = CertFileTlv("04", QByteArray(8, 'S'));
    const QByteArray iterations = CertFileTlv("02", AIterations);
    QByteArray algorithm;
    if (APbes2) {
        const QByteArray kdf = CertFileTlv("30", QByteArray::fromHex("06092A864886F70D01050C") + CertFileTlv("30", salt + iterations));
        const QByteArray scheme = CertFileTlv("30", QByteArray::fromHex("060960864801650304012A") + CertFileTlv("04", QByteArray(16, 'I')));
        algorithm = QByteArray::fromHex("06092A864886F70D01050D") + CertFileTlv("30", kdf + scheme);
    } else {
        algorithm = QByteArray::fromHex("060A2A864886F70D010C0103") + CertFileTlv("30", salt + iterations);
    }
    return CertFileTlv("30", CertFileTlv("30", algorithm) + CertFileTlv("04", QByteArray(16, 'x')));
}

TEST_F(KsefCertificateFilesTest, IterationLimitsAreCheckedBeforeDerivation)
{
    const struct {
        bool Pbes2;
        const char* Iterations;
        const char* Error; // empty: derived, then refused as a wrong password
    } cases[] = {
        {false, "0F4241", "Za duża liczba iteracji szyfrowania klucza prywatnego (PKCS#12): 1000001, program przyjmuje najwyżej 1000000."},
        {false, "00", "Nieprawidłowa liczba iteracji klucza prywatnego."},
        {false, "0F4240", ""},
        {true, "00989681", "Za duża liczba iteracji szyfrowania klucza prywatnego (PBKDF2): 10000001, program przyjmuje najwyżej 10000000."},
        {true, "00", "Nieprawidłowa liczba iteracji PBKDF2 klucza prywatnego."},
        {true, "00989680", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Iterations);
        const QByteArray key = CertFileEncryptedKey(c.Pbes2, QByteArray::fromHex(c.Iterations));
        if (*c.Error)
            EXPECT_TRUE(MessageOf([&] { ParsePrivateKeyFile(key, QStringLiteral("a")); }).startsWith(QString::fromUtf8(c.Error)));
        else
            EXPECT_THROW(ParsePrivateKeyFile(key, QStringLiteral("a")), EKsefCertificatePassword);
    }
}

TEST_F(KsefCertificateFilesTest, CertificateAndKeyNamedApartByLetterCaseAreTwoFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile::copy(PathOf("rsa.crt"), folder.filePath("cert.pem"));
    QFile::copy(PathOf("rsa-pkcs1.key"), folder.filePath("Cert.pem"));
    const TKsefImportedCertificate imported = ImportCertificateFiles(folder.filePath("cert.pem"), folder.filePath("Cert.pem"), QString());
    EXPECT_TRUE(imported.KeyBlob.startsWith("RSA3"));
    // The same file named twice is read once.
    EXPECT_NO_THROW(ImportCertificateFiles(PathOf("both.pem"), QDir(Dir->path()).filePath("./both.pem"), QString()));
}

TEST_F(KsefCertificateFilesTest, PfxContainersPreferTheKsefCertificate)
{
    TKsefTestCertificateRequest foreignRequest;
    foreignRequest.Subject = QStringLiteral("CN=Pieczęć firmy,organizationIdentifier=VATPL-5265877635");
    foreignRequest.Issuer = QStringLiteral("CN=Inne CA");
    foreignRequest.KeyUsage = QStringLiteral("digitalSignature");
    TKsefTestCertificateRequest ksefRequest;
    ksefRequest.Subject = QStringLiteral("CN=Firma Testowa,organizationIdentifier=VATPL-5265877635");
    ksefRequest.Issuer = QStringLiteral("CN=CCK KSeF");
    ksefRequest.KeyUsage = QStringLiteral("digitalSignature");
    ksefRequest.Ec = true;
    const TKsefTestKeyPair foreign = KsefTestMakeCertificate(foreignRequest);
    const TKsefTestKeyPair ksef = KsefTestMakeCertificate(ksefRequest);

    for (const auto& order : {QList<TKsefTestKeyPair>{foreign, ksef}, QList<TKsefTestKeyPair>{ksef, foreign}}) {
        const TKsefImportedCertificate imported = ImportPfxData(TwoCertificatePfx(order, "tajne"), QStringLiteral("tajne"));
        EXPECT_EQ(imported.Certificate.Der, ksef.CertificateDer);
        EXPECT_TRUE(imported.KeyBlob.startsWith("ECS2"));
    }
    const QByteArray single = TwoCertificatePfx({foreign}, "tajne");
    EXPECT_EQ(ImportPfxData(single, QStringLiteral("tajne")).Certificate.Der, foreign.CertificateDer) << "a foreign one alone is taken";
    EXPECT_EQ(MessageOf([&] { ImportPfxData(single, QStringLiteral("inne")); }), QStringLiteral("Nieprawidłowe hasło do kontenera PFX."));
    EXPECT_THROW(ImportPfxData(single, QString()), EKsefCertificatePassword);
    // A container's own iteration count is refused before the password is derived, as a key file's is.
    EXPECT_TRUE(MessageOf([&] { ImportPfxData(TwoCertificatePfx({foreign}, "tajne", 1000001), QStringLiteral("inne")); })
                    .startsWith(QStringLiteral("Za duża liczba iteracji szyfrowania klucza prywatnego (PKCS#12): 1000001")));
    EXPECT_EQ(MessageOf([] { ImportPfxData(QByteArray("to nie jest PFX"), QString()); }),
              QStringLiteral("Plik nie jest kontenerem PFX / P12 z certyfikatem."));

    // An old container of the openssl tool (RC2 for its certificates).
    const TKsefImportedCertificate legacy = ImportPfxFile(PathOf("legacy.p12"), kKeyPassword);
    EXPECT_EQ(legacy.KeyAlgorithm, TKsefKeyAlgorithm::kkaEcdsa);
    EXPECT_EQ(legacy.Purpose, TKsefCertificateType::kctOffline);

    WriteFile("kontener.bin", single);
    EXPECT_TRUE(IsPfxFile(PathOf("kontener.bin")));
    EXPECT_TRUE(IsPfxFile(QStringLiteral("/brak/plik.P12")));
    EXPECT_FALSE(IsPfxFile(PathOf("rsa.crt")));
}

TEST(KsefCertificateChecksTest, CompanyEnvironmentAndValidityAreChecked)
{
    const TDateTime now = KsefUtcNow();
    TKsefTestCertificateRequest production;
    production.Subject = QStringLiteral("CN=Firma Testowa,organizationIdentifier=VATPL-5265877635");
    production.Issuer = QStringLiteral("CN=CCK KSeF");
    production.KeyUsage = QStringLiteral("digitalSignature");
    production.Ec = true;
    TKsefTestCertificateRequest test = production;
    test.Issuer = QStringLiteral("CN=TEST CCK KSeF");
    TKsefTestCertificateRequest person = production;
    person.Subject = QStringLiteral("CN=Jan Kowalski,serialNumber=PNOPL-85010112345");
    TKsefTestCertificateRequest foreign = production;
    foreign.Issuer = QStringLiteral("CN=Inne CA");

    const struct {
        TKsefTestCertificateRequest Request;
        const char* Nip;
        TKsefEnvironment Environment;
        QString Error;
    } cases[] = {
        {test, "526-587-76-35", TKsefEnvironment::keProduction,
         QStringLiteral("Certyfikat wydano w środowisku testowym KSeF (wystawca: TEST CCK KSeF) - w środowisku produkcyjnym potrzebny jest "
                        "certyfikat z produkcyjnej Aplikacji Podatnika KSeF.")},
        {production, "5265877635", TKsefEnvironment::keTest,
         QStringLiteral("Certyfikat wydano w środowisku produkcyjnym KSeF - firma ma wybrane środowisko Testowe, w którym potrzebny jest "
                        "certyfikat z tego środowiska.")},
        {production, "1234567890", TKsefEnvironment::keProduction,
         QStringLiteral("Certyfikat wydano dla NIP 5265877635, a firma ma NIP 1234567890 - wczytaj certyfikat tej firmy.")},
        {foreign, "5265877635", TKsefEnvironment::keProduction,
         QStringLiteral("Certyfikat nie został wydany przez KSeF (wystawca: Inne CA). Wczytaj certyfikat KSeF pobrany z Aplikacji Podatnika "
                        "KSeF - certyfikat kwalifikowany albo pieczęć wybierz w metodzie „Certyfikat (podpis XAdES)”.")},
        {production, "526-587-76-35", TKsefEnvironment::keProduction, QString()},
        {test, "5265877635", TKsefEnvironment::keTest, QString()},
    };
    for (const auto& c : cases) {
        TKsefImportedCertificate imported = CertFileImported(c.Request);
        const QString error = MessageOf([&] { CheckImportedCertificate(imported, QString::fromLatin1(c.Nip), c.Environment, now); });
        EXPECT_EQ(error, c.Error) << c.Nip;
    }

    TKsefImportedCertificate personal = CertFileImported(person);
    CheckImportedCertificate(personal, QStringLiteral("5265877635"), TKsefEnvironment::keProduction, now);
    EXPECT_EQ(personal.Notice, QStringLiteral("Certyfikat wydano dla osoby (PESEL *******2345). Uprawnienia tej osoby do działania w imieniu "
                                              "firmy (NIP 5265877635) KSeF sprawdzi przy pierwszym połączeniu."));
    EXPECT_TRUE(ImportedCertificateSummary(personal).contains(QStringLiteral("(PESEL *******2345)")));

    TKsefTestCertificateRequest ending = production;
    ending.ValidToSeconds = 3600L * 24 * 10;
    TKsefImportedCertificate soon = CertFileImported(ending);
    CheckImportedCertificate(soon, QStringLiteral("5265877635"), TKsefEnvironment::keProduction, now);
    EXPECT_TRUE(soon.Notice.startsWith(QStringLiteral("Certyfikat KSeF do uwierzytelniania jest ważny do "))) << soon.Notice.toStdString();
    TKsefImportedCertificate early = CertFileImported(production);
    EXPECT_TRUE(MessageOf([&] { CheckImportedCertificate(early, QStringLiteral("5265877635"), TKsefEnvironment::keProduction, now - 1); })
                    .startsWith(QStringLiteral("Certyfikat jest ważny dopiero od ")));
    EXPECT_TRUE(MessageOf([&] { CheckImportedCertificate(early, QStringLiteral("5265877635"), TKsefEnvironment::keProduction, now + 400); })
                    .startsWith(QStringLiteral("Certyfikat KSeF do uwierzytelniania wygasł ")));
}

TEST(KsefCertificateChecksTest, PurposeAndPeselMask)
{
    const struct {
        const char* Subject;
        const char* KeyUsage;
        bool Known;
        TKsefCertificateType Purpose;
    } cases[] = {
        {"CN=Certyfikat uwierzytelnianie", "nonRepudiation", true, TKsefCertificateType::kctOffline},
        {"CN=Certyfikat offline", "digitalSignature", true, TKsefCertificateType::kctAuthentication},
        {"CN=Certyfikat Offline", "", true, TKsefCertificateType::kctOffline},
        {"CN=KSeF authentication", "digitalSignature,nonRepudiation", true, TKsefCertificateType::kctAuthentication},
        {"CN=Firma", "", false, TKsefCertificateType::kctAuthentication},
    };
    for (const auto& c : cases) {
        TKsefTestCertificateRequest request;
        request.Subject = QString::fromUtf8(c.Subject);
        request.KeyUsage = QString::fromLatin1(c.KeyUsage);
        request.Ec = true;
        TKsefCertificateType purpose = TKsefCertificateType::kctAuthentication;
        const bool known = CertificatePurposeOf(KsefCertificateInfoFromDer(KsefTestMakeCertificate(request).CertificateDer), purpose);
        EXPECT_EQ(known, c.Known) << c.Subject;
        if (known) {
            EXPECT_EQ(purpose, c.Purpose) << c.Subject;
        }
    }
    EXPECT_EQ(MaskPesel(QStringLiteral(" 85010112345 ")), QStringLiteral("*******2345"));
    EXPECT_EQ(MaskPesel(QStringLiteral("1234")), QStringLiteral("****"));
    EXPECT_EQ(MaskPesel(QString()), QString());
}

TEST(KsefCertificateChecksTest, PemBlocksKeepTheirHeadersAndRefuseBrokenBase64)
{
    const QByteArray pem = "junk\r\n-----BEGIN RSA PRIVATE KEY-----\r\nProc-Type: 4,ENCRYPTED\r\nDEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\r\n"
                           "\r\n  AAEC\r\nAw==  \r\n-----END RSA PRIVATE KEY-----\r\n"
                           "-----BEGIN CERTIFICATE-----\nBAU=\n-----END X-----\n";
    const TKsefPemBlocks blocks = ParsePemBlocks(pem);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].Kind, QStringLiteral("RSA PRIVATE KEY"));
    EXPECT_TRUE(blocks[0].IsEncrypted());
    EXPECT_EQ(blocks[0].DekInfo, QStringLiteral("AES-128-CBC,00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(blocks[0].Data, QByteArray::fromHex("00010203"));
    EXPECT_EQ(blocks[1].Data, QByteArray::fromHex("0405"));
    EXPECT_EQ(MessageOf([] { ParsePemBlocks("-----BEGIN CERTIFICATE-----\nAB*D\n-----END CERTIFICATE-----\n"); }),
              QStringLiteral("Uszkodzony blok PEM „CERTIFICATE” (Base64)."));
    EXPECT_EQ(MessageOf([] { ParsePrivateKeyFile("-----BEGIN RSA PRIVATE KEY-----\nMAMCAQA=\n-----END RSA PRIVATE KEY-----\n", QString()); }),
              QStringLiteral("Nieprawidłowy klucz prywatny w pliku (RSA PRIVATE KEY)."));
}
