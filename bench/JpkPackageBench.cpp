// JPK upload package speed: BuildJpkPackage of a 60 MB JPK_V7M file (SHA-256 of the file, zip, AES-256-CBC
// of the part, MD5 of the part, RSA key wrap) and each of its steps, beside gzip -6, openssl enc -aes-256-cbc
// and sha256sum on the same file: MB/s of each, the compression ratios and our time against the tools' sum.
// Usage: bench_jpk_package

#include "bench/BenchReference.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/Certificates.h"
#include "platform/crypto/PrivateKey.h"
#include "vat/jpk/uJpkGateway.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Wall time of a reference tool in ms (process start and file reading included); its output to AOutput.
double JpkBenchRun(const QString& AProgram, const QStringList& AArgs, const QString& AOutput = QString())
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    // The file has to be set before start. The tool then writes straight into it, and its output
    // does not pass through the bench, where copying it would add to the measured time.
    if (!AOutput.isEmpty())
        p.setStandardOutputFile(AOutput);
    p.start(AProgram, AArgs);
    BenchProcessFinished(p, AProgram, 0, 600000);
    return t.nsecsElapsed() / 1e6;
}

// Register rows as a month of a busy company writes them: numbers, names and amounts that differ row by row.
QByteArray JpkBenchFile(qsizetype ASize)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tns:JPK xmlns:tns=\"http://crd.gov.pl/wzor/2025/12/19/14090/\">\n";
    // The loop stops only once ASize is reached, so the last row can overshoot it; the spare 1024
    // bytes hold that row without the buffer being reallocated and copied.
    xml.reserve(ASize + 1024);
    for (int i = 1; xml.size() < ASize; ++i) {
        // Multiplying by 7919 and taking the remainder scatters the amounts, so neighbouring rows
        // are not near copies that would compress too well. 7919 shares no factor with 1000000, so
        // no two of the first million rows have the same net.
        const long long net = (static_cast<long long>(i) * 7919) % 1000000;
        // Adding 10 to a remainder below 90 gives exactly two digits, so the decimals need no
        // padding: in row 1, net = 7919 gives K_19 = 79.99 and K_20 = 18.77. The two are plausible
        // text, not a net and its exact VAT. Similar offsets keep the day between 10 and 27 and
        // the tax number at ten digits.
        xml += "  <tns:SprzedazWiersz>\n    <tns:LpSprzedazy>" + QByteArray::number(i) + "</tns:LpSprzedazy>\n    <tns:NrKontrahenta>"
             + QByteArray::number(1000000000LL + (i * 104729LL) % 8999999999LL) + "</tns:NrKontrahenta>\n    <tns:NazwaKontrahenta>Kontrahent "
             + QByteArray::number(i % 5000) + " sp. z o.o.</tns:NazwaKontrahenta>\n    <tns:DowodSprzedazy>FV/" + QByteArray::number(i)
             + "/03/2026</tns:DowodSprzedazy>\n    <tns:DataWystawienia>2026-03-" + QByteArray::number(10 + i % 18)
             + "</tns:DataWystawienia>\n    <tns:K_19>" + QByteArray::number(net / 100) + "." + QByteArray::number(10 + net % 90)
             + "</tns:K_19>\n    <tns:K_20>" + QByteArray::number(net * 23 / 10000) + "." + QByteArray::number(10 + (net * 23) % 90)
             + "</tns:K_20>\n  </tns:SprzedazWiersz>\n";
    }
    return xml + "</tns:JPK>\n";
}

// Megabytes here are millions of bytes: 60000000 bytes in 500 ms give 120 MB/s.
double JpkBenchMbps(qsizetype ABytes, double AMs) { return ABytes / 1e6 / (AMs / 1000.0); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray xml = JpkBenchFile(60 * 1000 * 1000);
    const qsizetype size = xml.size();
    // The key pair and the certificate are made before the timer starts, since finding RSA primes
    // takes a varying time that is no part of packing.
    const TPrivateKey key = TPrivateKey::GenerateRsa(2048);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray cert = CreateSelfSignedCertificate(key, EncodeX500Name(QStringLiteral("CN=Ministerstwo Finansow (bench)")), now,
                                                        now.addDays(1));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("JPK_V7M_2026-03.xml"));
    {
        // The inner scope closes the file, and so flushes it, before the tools read it.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
    }
    std::printf("JPK file: %.1f MB\n", size / 1e6);

    QElapsedTimer t;
    t.start();
    const TJpkPackage package = BuildJpkPackage(xml, QStringLiteral("JPK_V7M_2026-03.xml"), QStringLiteral("JPK_V7M (3)"),
                                                QStringLiteral("1-0E"), cert, QByteArray(), QByteArray(), JpkVatPartSize);
    const double build = t.nsecsElapsed() / 1e6;
    qsizetype encrypted = 0;
    for (const TJpkPackagePart& part : package.Parts)
        encrypted += part.Data.size();
    std::printf("BuildJpkPackage:        %8.1f ms (%6.1f MB/s of the file), %lld part(s), %.2f MB encrypted\n", build,
                JpkBenchMbps(size, build), static_cast<long long>(package.Parts.size()), encrypted / 1e6);

    t.restart();
    // From here each step runs alone: the zip made from the file goes into AES, and the ciphertext
    // into MD5. The RSA key wrap has no timing of its own, so the steps need not add up to the
    // whole.
    const QByteArray sha = KsefSha256(xml);
    const double shaMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QByteArray zip = ZipJpkDocument(QStringLiteral("JPK_V7M_2026-03.xml"), xml);
    const double zipMs = t.nsecsElapsed() / 1e6;
    // 32 bytes make an AES-256 key and 16 an AES block. Both are drawn before the restart, so the
    // random generator stays out of the AES time, and both are kept for openssl below, which gets
    // the same pair.
    const QByteArray k = KsefRandomBytes(32);
    const QByteArray iv = KsefRandomBytes(16);
    t.restart();
    const QByteArray aes = KsefAesEncrypt(k, iv, zip);
    const double aesMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QString md5 = JpkMd5Base64(aes);
    const double md5Ms = t.nsecsElapsed() / 1e6;
    std::printf("  SHA-256 of the file:  %8.1f ms (%6.1f MB/s) %s\n", shaMs, JpkBenchMbps(size, shaMs), sha.toHex().left(16).constData());
    std::printf("  zip (deflate):        %8.1f ms (%6.1f MB/s) ratio %.3f\n", zipMs, JpkBenchMbps(size, zipMs),
                static_cast<double>(zip.size()) / size);
    // This rate is per byte of zip and the MD5 rate per byte of ciphertext, while the two above
    // are per byte of the file. Compare the steps by their milliseconds, not by MB/s.
    std::printf("  AES-256-CBC of zip:   %8.1f ms (%6.1f MB/s)\n", aesMs, JpkBenchMbps(zip.size(), aesMs));
    std::printf("  MD5 of the part:      %8.1f ms (%6.1f MB/s) %s\n", md5Ms, JpkBenchMbps(aes.size(), md5Ms), qPrintable(md5.left(12)));

    const QString gz = dir.filePath(QStringLiteral("jpk.gz"));
    // -c sends the result to stdout, which goes to gz, and leaves the input in place for sha256sum
    // below.
    const double gzipMs = JpkBenchRun(QStringLiteral("gzip"), {QStringLiteral("-6"), QStringLiteral("-c"), file}, gz);
    const qint64 gzSize = QFileInfo(gz).size();
    // The tool encrypts what we encrypt: the compressed file.
    const QString zipFile = dir.filePath(QStringLiteral("jpk.zip"));
    {
        QFile f(zipFile);
        f.open(QIODevice::WriteOnly);
        f.write(zip);
    }
    // -K and -iv take the raw key and vector in hex, so openssl derives nothing from a password
    // and writes no salt header. -out names the result, so no file is passed for stdout.
    const double encMs = JpkBenchRun(QStringLiteral("openssl"),
                                     {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), QString::fromLatin1(k.toHex()),
                                      QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()), QStringLiteral("-in"), zipFile, QStringLiteral("-out"),
                                      dir.filePath(QStringLiteral("jpk.zip.aes"))});
    const double sumMs = JpkBenchRun(QStringLiteral("sha256sum"), {file}, dir.filePath(QStringLiteral("sum.txt")));
    std::printf("gzip -6:                %8.1f ms (%6.1f MB/s) ratio %.3f\n", gzipMs, JpkBenchMbps(size, gzipMs),
                static_cast<double>(gzSize) / size);
    std::printf("openssl enc -aes-256-cbc of the zip: %8.1f ms (%6.1f MB/s)\n", encMs, JpkBenchMbps(zip.size(), encMs));
    std::printf("sha256sum:              %8.1f ms (%6.1f MB/s)\n", sumMs, JpkBenchMbps(size, sumMs));
    // The tools run one after another, so their times add up. Each includes starting a process and
    // reading its input from a file, while BuildJpkPackage has the document in memory but also
    // does the MD5 and the key wrap, which have no counterpart in this sum.
    const double reference = gzipMs + encMs + sumMs;
    std::printf("BuildJpkPackage / (gzip + openssl enc + sha256sum): %.1f / %.1f ms = %.2f\n", build, reference, build / reference);
    return BenchExitCode();
}
