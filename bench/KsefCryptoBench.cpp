// KSeF client speed: KsefAesEncrypt and KsefSha256 of 100 MB beside "openssl speed -evp aes-256-cbc",
// "openssl enc -aes-256-cbc" and sha256sum of the same bytes; ParseInvoiceMetadataPage of a page of 250
// invoices as KSeF lists them.
// Usage: bench_ksef_crypto

#include "bench/BenchReference.h"
#include "ksef/uKsefApi.h"
#include "ksef/uKsefWinCrypt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs a reference tool; gives its wall time in ms and its standard output.
double KsefBenchRun(const QString& AProgram, const QStringList& AArgs, QByteArray* AOutput = nullptr)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(AProgram, AArgs);
    BenchProcessFinished(p, AProgram, 0, 600000);
    // Output is read after BenchProcessFinished, once the tool has had its run; callers that need
    // only the time pass no AOutput.
    if (AOutput)
        *AOutput = p.readAllStandardOutput();
    return t.nsecsElapsed() / 1e6;
}

// Index 7 gives invoice FV/8/02/2026, net 107.45, gross 130.12 and VAT 30.67; %2 stands twice and
// one arg call fills both places. The three timestamps carry seven, no and one fractional digit,
// so the parser meets each form.
QString KsefBenchMetadataPage(int ACount)
{
    QStringList items;
    for (int i = 0; i < ACount; ++i)
        items.append(QStringLiteral(
                         R"j({"ksefNumber":"5265877635-20260201-%1-01","invoiceNumber":"FV/%2/02/2026","issueDate":"2026-02-01",)j"
                         R"j("invoicingDate":"2026-02-01T10:15:00.1234567+01:00","acquisitionDate":"2026-02-01T10:15:01+01:00",)j"
                         R"j("permanentStorageDate":"2026-02-01T10:15:05.5+01:00","seller":{"nip":"5265877635","name":"Firma Testowa sp. z o.o."},)j"
                         R"j("buyer":{"identifier":{"type":"Nip","value":"1234567890"},"name":"Nabywca %2"},"netAmount":%3.45,)j"
                         R"j("grossAmount":%4.12,"vatAmount":%5.67,"currency":"PLN","invoicingMode":"Online","invoiceType":"Vat",)j"
                         R"j("formCode":{"systemCode":"FA (3)","schemaVersion":"1-0E","value":"FA"},"isSelfInvoicing":false,)j"
                         R"j("hasAttachment":false,"invoiceHash":"mkht+3m5trnfxlTYhq3QFn74LkEO69MFNlsMAkCDSPA="})j")
                         .arg(i, 12, 16, QLatin1Char('0'))
                         .arg(i + 1)
                         .arg(100 + i)
                         .arg(123 + i)
                         .arg(23 + i));
    // Joining puts commas only between items, so a count of 0 gives an empty array. hasMore is
    // true, yet nothing follows it, as the page is only parsed.
    return QStringLiteral(R"({"hasMore":true,"isTruncated":false,"invoices":[)") + items.join(QLatin1Char(',')) + QStringLiteral("]}");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // 104,857,600 bytes fit in an int, so the cast on the next line loses nothing.
    const qsizetype size = 100 * 1024 * 1024;
    const QByteArray data = KsefRandomBytes(static_cast<int>(size));
    const QByteArray key = KsefRandomBytes(32);
    const QByteArray iv = KsefRandomBytes(16);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    {
        // The file is closed at the end of the block, so the tools that read it later find all the
        // bytes.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }

    QElapsedTimer t;
    t.start();
    const QByteArray encrypted = KsefAesEncrypt(key, iv, data);
    const double aes = t.nsecsElapsed() / 1e6;
    // Throughput is 100 MB over the time in seconds: 50 ms would print as 2000 MB/s.
    std::printf("KsefAesEncrypt 100 MB:          %8.1f ms (%7.1f MB/s)\n", aes, 100.0 / (aes / 1000.0));
    // The tool gets the same key, IV and bytes as KsefAesEncrypt, with key and IV in hex as its
    // options require. Its time also covers starting the process, reading the input and writing
    // data.enc.
    const double enc = KsefBenchRun(QStringLiteral("openssl"),
                                    {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                                     QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()), QStringLiteral("-in"), file, QStringLiteral("-out"),
                                     dir.filePath(QStringLiteral("data.enc"))});
    std::printf("openssl enc -aes-256-cbc 100 MB: %8.1f ms (process and file included)\n", enc);
    QByteArray speed;
    // Here the tool does its own measuring, so the returned wall time is dropped and only the
    // output is kept.
    KsefBenchRun(QStringLiteral("openssl"), {QStringLiteral("speed"), QStringLiteral("-evp"), QStringLiteral("aes-256-cbc"),
                                              QStringLiteral("-bytes"), QStringLiteral("1048576"), QStringLiteral("-seconds"), QStringLiteral("2")},
                 &speed);
    // Trimming removes the final newline; without it the last element would be empty instead of
    // the result row of the table.
    const QList<QByteArray> lines = speed.trimmed().split('\n');
    std::printf("openssl speed -evp aes-256-cbc (1 MB blocks, kB/s):\n  %s\n", lines.isEmpty() ? "" : lines.last().constData());

    t.restart();
    const QByteArray digest = KsefSha256(data);
    const double sha = t.nsecsElapsed() / 1e6;
    // The first 16 hex digits, 8 bytes of the digest, are printed here and again for sha256sum.
    // Both hash the same data, so the two lines should show the same digits.
    std::printf("KsefSha256 100 MB:              %8.1f ms (%7.1f MB/s) %s\n", sha, 100.0 / (sha / 1000.0), digest.toHex().left(16).constData());
    QByteArray sum;
    const double sha256sum = KsefBenchRun(QStringLiteral("sha256sum"), {file}, &sum);
    std::printf("sha256sum 100 MB:               %8.1f ms %s\n", sha256sum, sum.left(16).constData());
    // PKCS#7 padding adds a whole block when the input is already a multiple of 16, as 104,857,600
    // is, so 104,857,616 bytes are expected.
    if (encrypted.size() != size + 16)
        std::printf("  unexpected ciphertext size\n");

    // The page is built once, before the restart, so the figure holds parsing alone.
    const QString page = KsefBenchMetadataPage(250);
    const int runs = 200;
    t.restart();
    qsizetype total = 0;
    // Adding up the sizes uses each parse result and shows whether invoices were lost: 200 runs of
    // 250 should print 50000 read.
    for (int i = 0; i < runs; ++i)
        total += TKsefApiClient::ParseInvoiceMetadataPage(page).Invoices.size();
    // Divided by the runs, so the figure is the mean for one page.
    const double parse = t.nsecsElapsed() / 1e6 / runs;
    // The size is taken in UTF-8 because QString::size counts UTF-16 units, not bytes.
    std::printf("ParseInvoiceMetadataPage, 250 invoices (%lld bytes): %6.2f ms a page (%lld read)\n",
                static_cast<long long>(page.toUtf8().size()), parse, static_cast<long long>(total));
    return BenchExitCode();
}
