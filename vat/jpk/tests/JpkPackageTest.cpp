/*
 * Checks how a JPK document is zipped, split, encrypted and described for upload, and how
 * authorising data or a signature is added to that description. A fixed XML, key and IV go through
 * BuildJpkPackage; openssl then decrypts the parts, a zip reader opens the joined result, and the
 * metadata functions turn the same package into XML that is compared as text. The endpoints set
 * through SetJpkGatewayEndpoints outlive a test, so a test that changes them saves the old value
 * first and puts it back last. The programs openssl, sh and base64 must be on the path.
 */
#include "vat/jpk/uJpkGateway.h"

#include "db/uLogger.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/testing/KsefXmlSignatureCheck.h"
#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/crypto/Pki.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "platform/zip/Zip.h"
#include "vat/jpk/testing/JpkFakeGateway.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

// 32 bytes, the size of an AES-256 key. Key and IV are fixed so that the tests can hand the same
// values to openssl and CbcDecrypt and compare exact bytes.
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kIv = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

// Not compressible, so the zip is longer than one AES block and its length is known only once written.
QByteArray JpkTestXml()
{
    // Each of the 40 elements carries the SHA-256 of its own index as 64 hex digits, so the
    // content varies from element to element and yet is the same in every run.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><JPK>";
    for (int i = 0; i < 40; ++i)
        xml += "<W n=\"" + KsefSha256(QByteArray::number(i)).toHex() + "\"/>";
    return xml + "</JPK>";
}

// Runs an outside program on AInput and returns its standard output. The bytes go to in.bin in the
// temp directory, and "{in}" in an argument becomes that path. Each call overwrites the same file,
// so an argument must not point to the input of an earlier call. Failures are reported with
// EXPECT, because ASSERT can't be used in a function that returns a value; the caller still gets
// whatever output there was.
QByteArray WriteAndRun(const TTempDir& ATemp, const QByteArray& AInput, const QString& AProgram, QStringList AArguments)
{
    const QString in = ATemp.FilePath(QStringLiteral("in.bin"));
    QFile f(in);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AInput);
    // Closed before the program starts, since buffered bytes might otherwise not be on disk when
    // it reads the file.
    f.close();
    // The replacement works inside a longer argument too, which the "sh -c" command line needs:
    // there the placeholder is in the middle of the text.
    for (QString& a : AArguments)
        a.replace(QStringLiteral("{in}"), in);
    QProcess p;
    p.start(AProgram, AArguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << AProgram.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The package used where the test is about metadata, authorising data or logging. The zip fits
// within JpkVatPartSize, so there is one part, and its name carries no ordinal number. The
// certificate is passed in directly, so the result does not depend on the certificate folder.
TJpkPackage SmallPackage()
{
    return BuildJpkPackage(JpkTestXml(), QStringLiteral("JPK_V7M_2026-03.xml"), QStringLiteral("JPK_V7M (3)"), QStringLiteral("1-0E"),
                           JpkFakeMinistryCertificate(), kKey, kIv, JpkVatPartSize);
}

class JpkPackageTest : public TTempDirTest {
protected:
    // Sends the log into the test's temp directory, so that the test which reads LogFilePath()
    // finds its lines there. TearDown removes the variable, or later tests would go on pointing to
    // a directory that belonged to a finished one.
    void SetUp() override { qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }
};

} // namespace

TEST_F(JpkPackageTest, PartsDecryptWithOpensslAndJoinToTheZipOfTheFile)
{
    const QByteArray xml = JpkTestXml();
    const QString name = QStringLiteral("JPK_V7M_2026-03.xml");
    // Zipping the same document separately gives the exact length, from which both sides of the
    // splitting limit are derived below: a part size equal to it gives one part, one byte less
    // gives two.
    const qsizetype zipLength = ZipJpkDocument(name, xml).size();
    const QByteArray& cert = JpkFakeMinistryCertificate();

    const TJpkPackage whole = BuildJpkPackage(xml, name, QStringLiteral("JPK_V7M (3)"), QStringLiteral("1-0E"), cert, kKey, kIv,
                                              static_cast<qint32>(zipLength));
    ASSERT_EQ(whole.Parts.size(), 1);
    EXPECT_EQ(whole.Parts[0].FileName, name + QStringLiteral(".zip.aes"));
    // A plain length that is a multiple of 16 still gains a whole block of padding.
    EXPECT_EQ(whole.Parts[0].Data.size(), (zipLength / 16 + 1) * 16);

    // One byte less than the zip, so the second part holds a single byte. Padding takes it to one
    // AES block, hence the 16 bytes expected for its data.
    const TJpkPackage split = BuildJpkPackage(xml, name, QStringLiteral("JPK_V7M (3)"), QStringLiteral("1-0E"), cert, kKey, kIv,
                                              static_cast<qint32>(zipLength - 1));
    ASSERT_EQ(split.Parts.size(), 2);
    EXPECT_EQ(split.Parts[0].FileName, name + QStringLiteral(".zip.001.aes"));
    EXPECT_EQ(split.Parts[1].FileName, name + QStringLiteral(".zip.002.aes"));
    EXPECT_EQ(split.Parts[0].OrdinalNumber, 1);
    EXPECT_EQ(split.Parts[1].OrdinalNumber, 2);
    EXPECT_EQ(split.Parts[1].Data.size(), 16);

    QByteArray joined;
    // The zip is cut first and each part is encrypted by itself, starting again from the same key
    // and IV. So each part decrypts alone, and the plain pieces joined in ordinal order give the
    // zip.
    for (const TJpkPackagePart& part : split.Parts) {
        joined += WriteAndRun(Temp, part.Data, QStringLiteral("openssl"),
                              {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                               QString::fromLatin1(kKey.toHex()), QStringLiteral("-iv"), QString::fromLatin1(kIv.toHex()),
                               QStringLiteral("-in"), QStringLiteral("{in}")});
        // The MD5 is taken over the encrypted bytes, not the plain ones, and written as Base64 of
        // the raw digest. base64 ends its output with a newline, which the comparison trims off.
        const QByteArray md5 = WriteAndRun(Temp, part.Data, QStringLiteral("sh"),
                                           {QStringLiteral("-c"), QStringLiteral("openssl dgst -md5 -binary {in} | base64")});
        EXPECT_EQ(part.Md5, QString::fromLatin1(md5.trimmed())) << part.FileName.toStdString();
    }
    const QString zipFile = Temp.FilePath(QStringLiteral("joined.zip"));
    QFile out(zipFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(joined);
    // The reader opens the file by its path, so the joined bytes have to be written out first.
    out.close();
    TZipReader zip(zipFile);
    ASSERT_EQ(zip.Count(), 1);
    EXPECT_EQ(zip.Entry(0).Name, name);
    EXPECT_EQ(zip.Entry(0).Method, 8);
    EXPECT_EQ(zip.ReadEntry(0), xml);

    const QString keyFile = Temp.FilePath(QStringLiteral("mf.key"));
    QFile k(keyFile);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.write(JpkFakeMinistryPrivateKey());
    k.close();
    // Unwraps the AES key with the private half of the test certificate's key. The key file is
    // passed by its own path, because {in} is taken by the wrapped key.
    const QByteArray unwrapped = WriteAndRun(Temp, KsefBase64Decode(split.EncryptedKey), QStringLiteral("openssl"),
                                             {QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-inkey"), keyFile,
                                              QStringLiteral("-keyform"), QStringLiteral("DER"), QStringLiteral("-pkeyopt"),
                                              QStringLiteral("rsa_padding_mode:pkcs1"), QStringLiteral("-in"), QStringLiteral("{in}")});
    EXPECT_EQ(unwrapped, kKey);
    // Length and SHA-256 describe the XML before zipping, unlike the MD5 and size of a part, which
    // describe encrypted data.
    EXPECT_EQ(split.ContentLength, xml.size());
    EXPECT_EQ(split.Sha256, QString::fromLatin1(KsefSha256(xml).toBase64()));
    // The package leaves an unset form code empty; JPK_VAT appears in its place when the metadata
    // XML is written.
    EXPECT_EQ(split.FormCode, QString());
    EXPECT_EQ(split.SystemCode, QStringLiteral("JPK_V7M (3)"));

    // Without a key or IV each package draws its own.
    const TJpkPackage a = BuildJpkPackage(xml, name, QString(), QString(), cert, {}, {}, JpkVatPartSize);
    const TJpkPackage b = BuildJpkPackage(xml, name, QString(), QString(), cert, {}, {}, JpkVatPartSize);
    EXPECT_EQ(a.Key().size(), 32);
    EXPECT_EQ(a.Iv().size(), 16);
    // The keys themselves are compared because different wrapped keys would prove nothing: PKCS#1
    // encryption padding is random, so even one key wrapped twice gives two texts.
    EXPECT_NE(a.Key(), b.Key());
    EXPECT_NE(a.Iv(), b.Iv());
    EXPECT_NE(a.EncryptedKey, b.EncryptedKey);
    EXPECT_NE(a.Parts[0].Data, b.Parts[0].Data);
}

TEST_F(JpkPackageTest, PreparationRefusesBadInput)
{
    const QByteArray xml = JpkTestXml();
    const QByteArray& cert = JpkFakeMinistryCertificate();
    // Builds with one name and one certificate and returns the error text. MessageOf gives an
    // empty string when nothing is thrown, so an empty result means that the input was accepted.
    const auto build = [&](const QString& AName, const QByteArray& ACert = JpkFakeMinistryCertificate()) {
        return MessageOf<EJpkGatewayError>([&] { BuildJpkPackage(xml, AName, QString(), QString(), ACert, kKey, kIv, JpkVatPartSize); });
    };
    // Five characters and 55 characters are both allowed, so the limits are inclusive. The 55
    // letters also show that no extension is required, and the last name that capitals pass.
    for (const QString& good : {QStringLiteral("a.xml"), QString(55, u'A'), QStringLiteral("Jpk-V7_M.2026.XML")})
        EXPECT_EQ(build(good), QString()) << good.toStdString();
    // Four and 56 characters fall just outside the limits. The other names have an allowed length
    // and fail on a character: a blank, Polish letters, which do not count as letters here, and a
    // path separator.
    for (const QString& bad : {QStringLiteral("a.xm"), QString(56, u'A'), QStringLiteral("a b.xml"), QStringLiteral("zażółć.xml"),
                               QStringLiteral("dir/a.xml")})
        EXPECT_EQ(build(bad), QStringLiteral("Nazwa pliku JPK \"%1\" jest niedozwolona (5-55 znaków: litery, cyfry, _ . -).").arg(bad));
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { BuildJpkPackage({}, QStringLiteral("a.xml"), {}, {}, cert, kKey, kIv, 10); }),
              QStringLiteral("Dokument JPK jest pusty."));
    // A part size of zero is a caller's mistake, not a fault of the document, and so it raises
    // EArgumentOutOfRange instead of the gateway's own error.
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([&] { BuildJpkPackage(xml, QStringLiteral("a.xml"), {}, {}, cert, kKey, kIv, 0); }),
              QStringLiteral("Rozmiar części pliku musi być dodatni."));
    EXPECT_EQ(build(QStringLiteral("a.xml"), QByteArray()), QStringLiteral("Brak certyfikatu klucza publicznego MF."));
    // The certificate must be raw DER. The same certificate as PEM or as plain Base64 is refused,
    // not converted.
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\n" + cert.toBase64() + "\n-----END CERTIFICATE-----\n";
    // Only the start of the message is compared, because it goes on with an error code whose value
    // the test leaves open.
    for (const QByteArray& text : {pem, cert.toBase64()})
        EXPECT_TRUE(build(QStringLiteral("a.xml"), text)
                        .startsWith(QStringLiteral("Błąd kryptograficzny (nieprawidłowy certyfikat klucza publicznego MF), kod 0x")))
            << build(QStringLiteral("a.xml"), text).toStdString();
    // This certificate is valid DER, so it gets past the parsing and is refused for its key: the
    // AES key is wrapped with RSA, which an EC key can't do.
    EXPECT_EQ(build(QStringLiteral("a.xml"), KsefTestMakeEcCertificate(QStringLiteral("EC")).CertificateDer),
              QStringLiteral("Certyfikat klucza publicznego MF nie zawiera klucza RSA."));
    // A key of the wrong length is the AES layer's refusal.
    EXPECT_THROW(BuildJpkPackage(xml, QStringLiteral("a.xml"), {}, {}, cert, QByteArray(16, 'k'), kIv, 100), EKsefCrypto);
}

TEST_F(JpkPackageTest, ReplacementCertificateFilesAreTrustedOnlyWhenSound)
{
    // The folder is read from these endpoints whenever a certificate is asked for, so pointing it
    // at the temp directory is enough to control which files are found. The last line of the test
    // restores the old value.
    TJpkGatewayEndpoints saved = JpkGatewayEndpoints();
    TJpkGatewayEndpoints e = saved;
    e.CertificateFolder = Temp.FilePath(QStringLiteral("Certyfikaty"));
    SetJpkGatewayEndpoints(e);
    QDir().mkpath(e.CertificateFolder);
    const QString prod = JpkCertificateFile(TJpkEnvironment::jgeProduction);
    EXPECT_EQ(prod, e.CertificateFolder + QStringLiteral("/JPK_PROD.cer"));
    EXPECT_EQ(JpkCertificateFile(TJpkEnvironment::jgeTest), e.CertificateFolder + QStringLiteral("/JPK_TEST.cer"));
    // Without a file an environment has its built-in certificate.
    const QByteArray builtInProduction = JpkMinistryCertificate(TJpkEnvironment::jgeProduction);
    // Kept to compare with after the production file appears.
    const QByteArray builtInTest = JpkMinistryCertificate(TJpkEnvironment::jgeTest);
    EXPECT_EQ(KsefCertificateInfoFromDer(builtInProduction).SerialNumberHex, QStringLiteral("3802D1E094E5D51C35E745F9A559EB5D"));

    QFile f(prod);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(JpkFakeMinistryCertificate());
    f.close();
    // Owner may write, everybody may read: the widest rights this test shows being accepted. They
    // are set explicitly so that the umask of the machine can't change the outcome.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The built-in certificate was returned by the same call a moment ago, so the file is looked
    // up at each call and not remembered from the first.
    EXPECT_EQ(JpkMinistryCertificate(TJpkEnvironment::jgeProduction), JpkFakeMinistryCertificate());
    EXPECT_EQ(JpkMinistryCertificate(TJpkEnvironment::jgeTest), builtInTest); // a file replaces only its environment's

    // A refused file raises this error with its path. There is no quiet return to the built-in
    // certificate, so a person who put a file there learns that it is not in use.
    const QString refused = QStringLiteral("Plik certyfikatu MF %1 pominięto: musi to być zwykły plik (nie dowiązanie), który może "
                                           "zmieniać tylko jego właściciel.");
    // Adds one bit to the rights accepted above, so the refusal can come from nothing but the
    // group's right to write.
    f.setPermissions(f.permissions() | QFileDevice::WriteGroup);
    EXPECT_EQ(MessageOf<EJpkGatewayError>([] { JpkMinistryCertificate(TJpkEnvironment::jgeProduction); }), refused.arg(prod));
    // Now the write right belongs to others and not to the group, which shows that the two bits
    // are checked separately.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    EXPECT_EQ(MessageOf<EJpkGatewayError>([] { JpkMinistryCertificate(TJpkEnvironment::jgeProduction); }), refused.arg(prod));
    const QString link = JpkCertificateFile(TJpkEnvironment::jgeTest);
    // The target gets acceptable rights back before it is linked. The refusal below is then owed
    // to the link alone, and the message names the link, not the file behind it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFile::link(prod, link));
    EXPECT_EQ(MessageOf<EJpkGatewayError>([] { JpkMinistryCertificate(TJpkEnvironment::jgeTest); }), refused.arg(link));

    // The package names the certificate it trusted with the key.
    SmallPackage();
    // Building the package is what writes the line looked for below. It holds the certificate's
    // subject and fingerprint, so the log shows later under which certificate a key was encrypted.
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const TKsefCertificateInfo info = KsefCertificateInfoFromDer(JpkFakeMinistryCertificate());
    EXPECT_TRUE(text.contains(QStringLiteral("Pakiet JPK JPK_V7M_2026-03.xml: klucz zaszyfrowany certyfikatem MF %1, SHA-256 %2.")
                                  .arg(info.Subject, info.Sha256Fingerprint)))
        << text.toStdString();
    // 32 bytes as hex digits with no separators between them.
    EXPECT_EQ(info.Sha256Fingerprint.size(), 64);
    SetJpkGatewayEndpoints(saved);
}

TEST_F(JpkPackageTest, TheBuiltInCertificatesAreTheMinistrysOwn)
{
    const TJpkGatewayEndpoints saved = JpkGatewayEndpoints();
    TJpkGatewayEndpoints e = saved;
    // This folder is never created, so no replacement file can be found and both environments fall
    // back on their built-in certificates.
    e.CertificateFolder = Temp.FilePath(QStringLiteral("puste"));
    SetJpkGatewayEndpoints(e);
    // The values expected of one built-in certificate. Replacing a certificate in the program
    // means changing its fingerprint, serial number and dates here as well.
    struct TCase {
        TJpkEnvironment Environment;
        const char* Sha256;
        const char* Serial;
        QDateTime From;
        QDateTime To;
    };
    for (const TCase& c : {TCase{TJpkEnvironment::jgeProduction, "048EBC26CF1BFCCB9E2FB57533CD317FB3BCBB6F2FE4457B811EFD46E8371C5D",
                                 "3802D1E094E5D51C35E745F9A559EB5D", QDateTime(QDate(2025, 7, 7), QTime(10, 34, 12), Qt::UTC),
                                 QDateTime(QDate(2027, 7, 7), QTime(10, 34, 11), Qt::UTC)},
                           TCase{TJpkEnvironment::jgeTest, "C8B14907445DFAA23897E01803E4533B7425E26A60933FD6974D44651F2F26B1",
                                 "23090B332D381C2E5D84EA33E8FCE7E7", QDateTime(QDate(2025, 7, 7), QTime(8, 51, 54), Qt::UTC),
                                 QDateTime(QDate(2027, 7, 7), QTime(8, 51, 53), Qt::UTC)}}) {
        const QString env = JpkEnvironmentCode(c.Environment);
        const TKsefCertificateInfo info = KsefCertificateInfoFromDer(JpkMinistryCertificate(c.Environment));
        EXPECT_EQ(info.Sha256Fingerprint, QLatin1String(c.Sha256)) << env.toStdString();
        EXPECT_EQ(info.SerialNumberHex, QLatin1String(c.Serial)) << env.toStdString();
        EXPECT_EQ(info.CommonName, QStringLiteral("jpk@mf.gov.pl")) << env.toStdString();
        EXPECT_EQ(info.OrganizationIdentifier, QStringLiteral("VATPL-5260250274")) << env.toStdString();
        EXPECT_EQ(info.KeyAlgorithm, TKsefKeyAlgorithm::kkaRsa) << env.toStdString();
        // Qt ends the ISO text of a UTC time with "Z", while the text of the converted certificate
        // date has no suffix. One character is therefore cut off: 2025-07-07T10:34:12Z becomes
        // 2025-07-07T10:34:12.
        EXPECT_EQ(ToQDateTime(info.NotBefore).toString(Qt::ISODate), c.From.toString(Qt::ISODate).chopped(1)) << env.toStdString();
        EXPECT_EQ(ToQDateTime(info.NotAfter).toString(Qt::ISODate), c.To.toString(Qt::ISODate).chopped(1)) << env.toStdString();
    }

    // Encrypted under the shipped test certificate: a 2048-bit key wraps the AES key in 256 bytes, fresh each time.
    TFakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    // The clock set above lies between July 2025 and July 2027, within the dates of this
    // certificate. On the system clock the encryption below would start to fail once the
    // certificate expires.
    const QByteArray shipped = JpkMinistryCertificate(TJpkEnvironment::jgeTest);
    const TJpkPackage p = BuildJpkPackage(JpkTestXml(), QStringLiteral("JPK_V7M_2026-03.xml"), QStringLiteral("JPK_V7M (3)"),
                                          QStringLiteral("1-0E"), shipped, kKey, kIv, JpkVatPartSize);
    EXPECT_EQ(KsefBase64Decode(p.EncryptedKey).size(), 256);
    // Wraps the same key under the same certificate a second time. The texts differ because of the
    // random padding, so a wrapped key can't be checked by comparing it with a stored value.
    EXPECT_NE(p.EncryptedKey, KsefBase64Encode(EncryptForMinistry(shipped, kKey)));
    EXPECT_TRUE(JpkInitUploadXml(p, QString()).contains(p.EncryptedKey));
    // The fake Ministry's key does not open what only the Ministry can.
    EXPECT_TRUE(JpkFakeMinistryDecrypt(KsefBase64Decode(p.EncryptedKey)) != kKey);
    SetJpkGatewayEndpoints(saved);
}

TEST_F(JpkPackageTest, ACertificateOutsideItsDatesIsRefusedWithTheDate)
{
    const QByteArray production = JpkMinistryCertificate(TJpkEnvironment::jgeProduction);
    // A certificate valid from 400 days ago until two days ago, given in seconds relative to now.
    // It must be judged by the system clock, so its case below sets no fake time.
    TKsefTestCertificateRequest old;
    old.ValidFromSeconds = -3600L * 24 * 400;
    old.ValidToSeconds = -3600L * 24 * 2;
    const TKsefTestKeyPair expired = KsefTestMakeCertificate(old);
    // The end date is converted to local time before it is formatted, since near midnight the
    // local day can differ from the UTC day.
    const QString expiredDate = QDateTime::currentDateTimeUtc().addDays(-2).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    const QString expiredText = QStringLiteral("Certyfikat klucza publicznego MF wygasł %1. Umieść aktualny certyfikat Ministerstwa Finansów "
                                               "(JPK_PROD.cer, JPK_TEST.cer) w folderze \"Certyfikaty\" obok programu.");
    // One certificate, the moment at which it is used and the error expected then.
    struct TCase {
        const char* Name;
        QByteArray Certificate;
        QDateTime Now; // invalid: the system clock
        QString Error; // empty: encrypted
    };
    // The end is inclusive to the second: 10:34:11 still encrypts and 10:34:12 does not. The start
    // is compared by time as well, so 10:00 on the first day is too early, although the message
    // names that same day. A year later the text still gives the certificate's end date, not the
    // current one.
    const QList<TCase> cases = {
        {"last second of the production certificate", production, QDateTime(QDate(2027, 7, 7), QTime(10, 34, 11), Qt::UTC), QString()},
        {"a second later", production, QDateTime(QDate(2027, 7, 7), QTime(10, 34, 12), Qt::UTC), expiredText.arg(QStringLiteral("07.07.2027"))},
        {"a year later", production, QDateTime(QDate(2028, 7, 1), QTime(9, 0), Qt::UTC), expiredText.arg(QStringLiteral("07.07.2027"))},
        {"before its first day", production, QDateTime(QDate(2025, 7, 7), QTime(10, 0), Qt::UTC),
         QStringLiteral("Certyfikat klucza publicznego MF jest ważny dopiero od 07.07.2025.")},
        {"a replacement that expired two days ago", expired.CertificateDer, QDateTime(), expiredText.arg(expiredDate)},
    };
    for (const TCase& c : cases) {
        // The fake clock lives for one pass of the loop. A case without a time leaves it empty and
        // so runs on the system clock, untouched by the case before.
        std::optional<TFakeClock> clock;
        if (c.Now.isValid())
            clock.emplace(c.Now);
        const QString error = MessageOf<EJpkGatewayError>([&] {
            BuildJpkPackage(JpkTestXml(), QStringLiteral("JPK_V7M_2026-03.xml"), QString(), QString(), c.Certificate, kKey, kIv, JpkVatPartSize);
        });
        EXPECT_EQ(error, c.Error) << c.Name;
    }
}

TEST(JpkAuthDataTest, RulesInOrderAndTheDocument)
{
    // Valid data that already sits on several limits: a first name with blanks around it, the
    // earliest birth date accepted, and an amount of zero. Each case below changes a copy of it.
    TJpkAuthData good;
    good.Nip = QStringLiteral("5260250274");
    good.FirstName = QStringLiteral("  Jan  ");
    good.LastName = QStringLiteral("Kowalski");
    good.BirthDate = EncodeDate(1900, 1, 1);
    good.Amount = Currency::FromString(QStringLiteral("0"));
    EXPECT_EQ(good.Validate(), QString());

    const QString nip = QStringLiteral("Dane autoryzujące: nieprawidłowy NIP.");
    const QString first = QStringLiteral("Dane autoryzujące: podaj pierwsze imię (najwyżej 30 znaków).");
    const QString last = QStringLiteral("Dane autoryzujące: podaj nazwisko (najwyżej 81 znaków).");
    const QString birth = QStringLiteral("Dane autoryzujące: podaj datę urodzenia.");
    // One change to valid data and the message it must give; an empty message means that the data
    // stays valid.
    struct TCase {
        const char* Name;
        std::function<void(TJpkAuthData&)> Change;
        QString Message;
    };
    // Names are trimmed before they are measured: 30 letters with a blank at each end make 32
    // characters and pass. Length counts characters, not bytes, as 81 times "ż" is 162 bytes in
    // UTF-8 and passes too. A NIP is not tidied in this way, so dashes or a trailing blank make it
    // invalid, and digits outside ASCII are refused. A birth date of 0 counts as missing.
    const QList<TCase> cases = {
        {"NIP with a leading 0", [](TJpkAuthData& A) { A.Nip = QStringLiteral("0123456789"); }, nip},
        {"NIP 1 0 0", [](TJpkAuthData& A) { A.Nip = QStringLiteral("1001234567"); }, nip},
        {"NIP with dashes", [](TJpkAuthData& A) { A.Nip = QStringLiteral("526-025-02-74"); }, nip},
        {"NIP with a blank", [](TJpkAuthData& A) { A.Nip = QStringLiteral("5260250274 "); }, nip},
        {"NIP of 9 digits", [](TJpkAuthData& A) { A.Nip = QStringLiteral("526025027"); }, nip},
        {"NIP of Arabic-Indic digits", [](TJpkAuthData& A) { A.Nip = QStringLiteral("٥٢٦٠٢٥٠٢٧٤"); }, nip},
        {"first name of 30", [](TJpkAuthData& A) { A.FirstName = QStringLiteral(" ") + QString(30, u'a') + QStringLiteral(" "); }, QString()},
        {"first name of 31", [](TJpkAuthData& A) { A.FirstName = QString(31, u'a'); }, first},
        {"blank first name", [](TJpkAuthData& A) { A.FirstName = QStringLiteral("   "); }, first},
        {"surname of 81", [](TJpkAuthData& A) { A.LastName = QString(81, u'ż'); }, QString()},
        {"surname of 82", [](TJpkAuthData& A) { A.LastName = QString(82, u'ż'); }, last},
        {"31.12.1899", [](TJpkAuthData& A) { A.BirthDate = EncodeDate(1899, 12, 31); }, birth},
        {"no birth date", [](TJpkAuthData& A) { A.BirthDate = 0; }, birth},
        {"negative revenue", [](TJpkAuthData& A) { A.Amount = Currency::FromString(QStringLiteral("-0.01")); },
         QStringLiteral("Dane autoryzujące: kwota przychodu nie może być ujemna.")},
        {"the first failing rule wins", [](TJpkAuthData& A) { A.LastName.clear(); A.BirthDate = 0; }, last},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that a change can't carry over and cause the next case's
        // message.
        TJpkAuthData d = good;
        c.Change(d);
        EXPECT_EQ(d.Validate(), c.Message) << c.Name;
    }

    TJpkAuthData doc = good;
    doc.FirstName = QStringLiteral(" Jan & <Syn> ");
    doc.BirthDate = EncodeDate(1980, 5, 7);
    doc.Amount = Currency::FromString(QStringLiteral("1234.5"));
    // The blanks around the first name are gone, & and < are escaped, the date is in ISO form and
    // the amount has two decimals, so 1234.5 is written as 1234.50.
    EXPECT_EQ(doc.Xml(), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><podp:DaneAutoryzujace "
                                        "xmlns:podp=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Podpis/\"><podp:NIP>5260250274"
                                        "</podp:NIP><podp:ImiePierwsze>Jan &amp; &lt;Syn&gt;</podp:ImiePierwsze><podp:Nazwisko>Kowalski"
                                        "</podp:Nazwisko><podp:DataUrodzenia>1980-05-07</podp:DataUrodzenia><podp:Kwota>1234.50</podp:Kwota>"
                                        "</podp:DaneAutoryzujace>"));

    // Encrypted under the package's key and IV; refused with the rule's message before anything is encrypted.
    const TJpkPackage p = SmallPackage();
    QByteArray plain;
    // The authorising data has no key of its own in the metadata. It must use the package's key
    // and IV, or the receiver, who unwraps just that one key, could not read it.
    ASSERT_TRUE(CbcDecrypt(TCbcAlgorithm::Aes, kKey, kIv, KsefBase64Decode(EncryptJpkAuthData(p, doc)), plain));
    EXPECT_EQ(plain, doc.Xml().toUtf8());
    doc.Nip = QStringLiteral("0123456789");
    // Validation runs again inside the encryption, so a caller that skipped Validate() gets the
    // same message.
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { EncryptJpkAuthData(p, doc); }), nip);
}

TEST(JpkMetadataTest, CompactIndentedAndAuthorisedForms)
{
    TJpkPackage p = SmallPackage();
    const QString compact = JpkInitUploadXml(p, QString());
    // The compact form has no line breaks and no blanks between tags, because whitespace there
    // would be part of the canonical text and so of the digest that is signed.
    EXPECT_FALSE(compact.contains(u'\n'));
    EXPECT_FALSE(compact.contains(QRegularExpression(QStringLiteral(">\\s+<"))));
    // Attributes stand in alphabetical order and there is no XML declaration, as canonical XML
    // demands. For the same reason the empty SplitZip below is written as a start and an end tag.
    EXPECT_TRUE(compact.startsWith(QStringLiteral("<InitUpload xmlns=\"http://e-dokumenty.mf.gov.pl\"><DocumentType>JPK</DocumentType>"
                                                  "<Version>01.02.01.20160617</Version><EncryptionKey algorithm=\"RSA\" encoding=\"Base64\" "
                                                  "mode=\"ECB\" padding=\"PKCS#1\">")));
    EXPECT_TRUE(compact.contains(QStringLiteral("<FormCode schemaVersion=\"1-0E\" systemCode=\"JPK_V7M (3)\">JPK_VAT</FormCode>")));
    EXPECT_TRUE(compact.contains(QStringLiteral("<FileSignatureList filesNumber=\"1\"><Packaging><SplitZip mode=\"zip\" type=\"split\">"
                                                "</SplitZip></Packaging><Encryption><AES block=\"16\" mode=\"CBC\" padding=\"PKCS#7\" "
                                                "size=\"256\"><IV bytes=\"16\" encoding=\"Base64\">")
                                 + QString::fromLatin1(kIv.toBase64())));
    // ContentLength here is the size of the encrypted part, and the name is that of the encrypted
    // file.
    EXPECT_TRUE(compact.contains(QStringLiteral("<FileSignature><OrdinalNumber>1</OrdinalNumber><FileName>JPK_V7M_2026-03.xml.zip.aes"
                                                "</FileName><ContentLength>%1</ContentLength><HashValue algorithm=\"MD5\" encoding=\"Base64\">%2"
                                                "</HashValue></FileSignature>")
                                     .arg(p.Parts[0].Data.size())
                                     .arg(p.Parts[0].Md5)));
    // The closing bracket in the search text matters: without it FileSignatureList would be
    // counted too.
    EXPECT_EQ(compact.count(QStringLiteral("<FileSignature>")), 1);
    EXPECT_FALSE(compact.contains(QStringLiteral("AuthData")));
    // Written directly in its canonical form.
    EXPECT_EQ(KsefXmlExclusiveC14n(compact.toUtf8()), compact.toUtf8());

    // The form for signing elsewhere carries the same data for a different reader: declaration,
    // two blanks per level, CRLF line ends, self-closed empty elements and attributes in another
    // order. It is not canonical, so its text can't be swapped for the compact one.
    const QString indented = JpkInitUploadForSigning(p);
    EXPECT_TRUE(indented.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<InitUpload xmlns:xsi=\"http://www.w3.org/"
                                                   "2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                                   "xmlns=\"http://e-dokumenty.mf.gov.pl\">\r\n  <DocumentType>JPK</DocumentType>\r\n")));
    EXPECT_TRUE(indented.contains(QStringLiteral("\r\n  <EncryptionKey algorithm=\"RSA\" mode=\"ECB\" padding=\"PKCS#1\" encoding=\"Base64\">")));
    EXPECT_TRUE(indented.contains(QStringLiteral("\r\n      <FormCode systemCode=\"JPK_V7M (3)\" schemaVersion=\"1-0E\">JPK_VAT</FormCode>\r\n")));
    EXPECT_TRUE(indented.contains(QStringLiteral("\r\n        <Packaging>\r\n          <SplitZip type=\"split\" mode=\"zip\" />\r\n"
                                                 "        </Packaging>\r\n")));
    EXPECT_TRUE(indented.contains(QStringLiteral("\r\n          <AES size=\"256\" block=\"16\" mode=\"CBC\" padding=\"PKCS#7\">\r\n"
                                                 "            <IV bytes=\"16\" encoding=\"Base64\">")));
    EXPECT_TRUE(indented.endsWith(QStringLiteral("\r\n</InitUpload>")));
    // Looks for a line feed without a carriage return before it, so a single bare line feed
    // anywhere fails the test.
    EXPECT_FALSE(indented.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    EXPECT_EQ(KsefXmlExclusiveC14n(indented.toUtf8()).isEmpty(), false); // well-formed

    TJpkAuthData auth;
    auth.Nip = QStringLiteral("5260250274");
    auth.FirstName = QStringLiteral("Jan");
    auth.LastName = QStringLiteral("Kowalski");
    auth.BirthDate = EncodeDate(1980, 5, 7);
    const QString authorised = JpkInitUploadWithAuthData(p, auth);
    EXPECT_TRUE(authorised.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><InitUpload xmlns=")));
    // Encrypting again gives the same text, since key, IV and data are the same and AES-CBC adds
    // nothing random. The AuthData element comes last, after the document list.
    EXPECT_TRUE(authorised.endsWith(QStringLiteral("</DocumentList><AuthData>") + EncryptJpkAuthData(p, auth)
                                    + QStringLiteral("</AuthData></InitUpload>")));

    // A caller's own form code, and markup characters of the identification.
    p.FormCode = QStringLiteral("JPK_KR_PD");
    // In an attribute &, < and the quotation mark are escaped but > stays as it is. That is the
    // canonical spelling; escaping > as well would make the comparison below fail.
    p.SystemCode = QStringLiteral("A&B \"<x>\"");
    const QString other = JpkInitUploadXml(p, QString());
    EXPECT_TRUE(other.contains(QStringLiteral("systemCode=\"A&amp;B &quot;&lt;x>&quot;\">JPK_KR_PD</FormCode>"))) << other.toStdString();
    EXPECT_EQ(KsefXmlExclusiveC14n(other.toUtf8()), other.toUtf8());

    // A package that was never built has no parts to describe. All four ways of writing the
    // metadata refuse it with one message, the signing one even though its signer is usable.
    const TJpkPackage empty;
    const QString none = QStringLiteral("Brak przygotowanego pliku JPK.");
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { JpkInitUploadXml(empty, QString()); }), none);
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { JpkInitUploadWithAuthData(empty, auth); }), none);
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { JpkInitUploadForSigning(empty); }), none);
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { SignJpkInitUpload(empty, TJpkTestSigner::Create(false), 0); }), none);
}

namespace {

// A signer whose certificate reads correctly but reports an unknown key algorithm. Calls shows
// whether a signature was asked for before the refusal.
class TUnknownKeySigner : public IKsefSigner {
public:
    int Calls = 0;
    TKsefCertificateInfo Certificate() override
    {
        TKsefCertificateInfo i = KsefCertificateInfoFromDer(JpkFakeMinistryCertificate());
        i.KeyAlgorithm = TKsefKeyAlgorithm::kkaUnknown;
        return i;
    }
    QByteArray SignSha256(const QByteArray&) override
    {
        ++Calls;
        // Filler bytes that are no real signature; the test expects this method not to be called.
        return QByteArray(64, 's');
    }
};

// Returns the digest of the first reference in the signature, which the test expects to be that of
// the document. Without a match the result is empty, and the comparison then fails.
QString FirstDigestValue(const QString& AXml)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<ds:DigestValue>([^<]*)</ds:DigestValue>")).match(AXml);
    return m.captured(1);
}

} // namespace

TEST(JpkMetadataTest, SignedFormVerifiesAndDigestsTheCompactForm)
{
    const TJpkPackage p = SmallPackage();
    // The 250 milliseconds are there to be dropped: the signing time comes out as 08:15:30Z. The
    // hour stays the same, so the value is taken as UTC and not converted.
    const TDateTime when = EncodeDateTime(2026, 4, 20, 8, 15, 30, 250);
    for (const bool ec : {false, true}) {
        // A new signer for each key type, so that its count of signatures starts from zero.
        const auto signer = TJpkTestSigner::Create(ec);
        const QString signedXml = SignJpkInitUpload(p, signer, when);
        const QByteArray compact = JpkInitUploadXml(p, QString()).toUtf8();
        EXPECT_TRUE(signedXml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><InitUpload ")));
        // The signed document reduces to the compact form, which means that the canonicalising
        // helper leaves out the ds:Signature element along with the declaration. Signing must
        // therefore add nothing else to the document.
        EXPECT_EQ(KsefXmlExclusiveC14n(signedXml.toUtf8()), compact) << ec;
        // The digest covers the document as it was before the signature was inserted. If
        // SignJpkInitUpload changed the text after digesting it, this would no longer match.
        EXPECT_EQ(FirstDigestValue(signedXml), QString::fromLatin1(KsefSha256(compact).toBase64())) << ec;
        QString why;
        EXPECT_TRUE(KsefXmlSignatureVerifies(signedXml.toUtf8(), &why)) << ec << ": " << why.toStdString();
        EXPECT_TRUE(signedXml.contains(QStringLiteral("<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#")
                                       + (ec ? QStringLiteral("ecdsa-sha256") : QStringLiteral("rsa-sha256"))))
            << ec;
        EXPECT_TRUE(signedXml.contains(QStringLiteral("<xades:SigningTime>2026-04-20T08:15:30Z</xades:SigningTime>")));
        EXPECT_FALSE(signedXml.contains(QStringLiteral("AuthData")));
        EXPECT_TRUE(signedXml.endsWith(QStringLiteral("</ds:Signature></InitUpload>")));
        // One call of the signer per document, which matters where each signature may ask the user
        // for a PIN.
        EXPECT_EQ(signer->Signatures(), 1);
    }
    const auto unknown = std::make_shared<TUnknownKeySigner>();
    EXPECT_EQ(MessageOf<EJpkGatewayError>([&] { SignJpkInitUpload(p, unknown, when); }), QStringLiteral("Certyfikat podpisu musi mieć klucz RSA lub ECDSA."));
    // The key type is checked before the signer is used, so a key that can't serve is never asked
    // to sign.
    EXPECT_EQ(unknown->Calls, 0);
    // A missing signer is reported as a nil argument and not as a gateway error, so code that
    // catches only EJpkGatewayError won't see it.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { SignJpkInitUpload(p, nullptr, when); }),
              QStringLiteral("Podpis metadanych JPK wymaga certyfikatu z kluczem prywatnym."));
}
