// KSeF batch sending and listing: the package of 10,000 FA(3) files built in memory, encrypted and hashed
// beside "zip -q", "openssl enc -aes-256-cbc" and sha256sum of the same files; QueryAll over 100,000
// listed invoices (400 pages of 250, answered from memory, so the figure is the client's own work).
// Usage: bench_ksef_batch

#include "bench/BenchReference.h"
#include "ksef/inbox/uKsefInvoiceDownloader.h"
#include "ksef/outbox/uKsefInvoiceSend.h"
#include "ksef/uKsefWinCrypt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>

namespace {

// Gives the wall time in ms of one outside tool, its start included, because the timer runs before
// the QProcess exists. An empty AFolder leaves the tool in the bench's own working directory.
double KsefBatchBenchRun(const QString& AProgram, const QStringList& AArgs, const QString& AFolder = QString())
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    if (!AFolder.isEmpty())
        p.setWorkingDirectory(AFolder);
    p.start(AProgram, AArgs);
    BenchProcessFinished(p, AProgram, 0, 600000);
    return t.nsecsElapsed() / 1e6;
}

// Metadata pages as KSeF lists them, served without a network.
class TKsefBatchBenchListing : public IKsefTransport {
public:
    // ACount is the length of the whole listing; Execute cuts its pages from it and keeps no state
    // between requests.
    explicit TKsefBatchBenchListing(int ACount) : FCount(ACount) {}
    TKsefHttpResponse Execute(const TKsefHttpRequest& ARequest) override
    {
        // section from the first '?' on leaves the bare query string, which is what QUrlQuery
        // parses; given the whole address it would take the path as part of the first key. The
        // request has to carry pageSize, since an absent value reads as 0.
        const QUrlQuery query(ARequest.Url.section(QLatin1Char('?'), 1));
        // pageOffset counts pages, not invoices, so it is multiplied by the page size: offset 3
        // with size 250 covers invoices 750 to 999.
        const int offset = query.queryItemValue(QStringLiteral("pageOffset")).toInt();
        const int size = query.queryItemValue(QStringLiteral("pageSize")).toInt();
        // hasMore is true while invoices remain after this page. With 100,000 invoices in pages of
        // 250, offset 398 gives 99,750 < 100,000 and true; offset 399 gives 100,000 < 100,000 and
        // false, so the listing ends after 400 pages.
        QByteArray body = "{\"hasMore\":" + QByteArray((offset + 1) * size < FCount ? "true" : "false") + ",\"isTruncated\":false,\"invoices\":[";
        // The upper bound is clipped to FCount for a last page that is not full: 600 invoices in
        // pages of 250 leave 500 to 599 for offset 2.
        for (int i = offset * size; i < std::min(FCount, (offset + 1) * size); ++i) {
            // The comma goes before each invoice but the first of the page, so the array has no
            // trailing comma.
            if (i > offset * size)
                body += ',';
            // Only the two numbers vary with i: 255 gives 0000000000ff in ksefNumber and
            // FV/256/02/2026. The raw strings need the delimiter j because "FA (3)" holds a
            // bracket followed by a quote, which would end a plain raw string.
            body += QStringLiteral(R"j({"ksefNumber":"5265877635-20260201-%1-01","invoiceNumber":"FV/%2/02/2026","issueDate":"2026-02-01",)j"
                                   R"j("invoicingDate":"2026-02-01T10:15:00+01:00","acquisitionDate":"2026-02-01T10:15:01+01:00",)j"
                                   R"j("permanentStorageDate":"2026-02-01T10:15:05+01:00","seller":{"nip":"5265877635","name":"Firma"},)j"
                                   R"j("buyer":{"identifier":{"type":"Nip","value":"1234567890"},"name":"Nabywca"},"netAmount":100.45,)j"
                                   R"j("grossAmount":123.55,"vatAmount":23.10,"currency":"PLN","invoicingMode":"Online","invoiceType":"Vat",)j"
                                   R"j("formCode":{"systemCode":"FA (3)","schemaVersion":"1-0E","value":"FA"},"isSelfInvoicing":false,)j"
                                   R"j("hasAttachment":false,"invoiceHash":"mkht+3m5trnfxlTYhq3QFn74LkEO69MFNlsMAkCDSPA="})j")
                        .arg(i, 12, 16, QLatin1Char('0'))
                        .arg(i + 1)
                        .toUtf8();
        }
        body += "]}";
        TKsefHttpResponse response;
        response.StatusCode = 200;
        response.ContentType = QStringLiteral("application/json");
        response.Body = body;
        return response;
    }

private:
    int FCount;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // ARDENO_SOURCE_DIR must be defined by the build as a string literal, since it is joined to
    // the path at compile time.
    QFile sample(QStringLiteral(ARDENO_SOURCE_DIR "/ksef/testing/data/fa3-przyklad-1.xml"));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::printf("missing FA(3) example\n");
        return 1;
    }
    const QByteArray xml = sample.readAll();
    constexpr int kFiles = 10000;
    TKsefOutgoingInvoices invoices;
    QTemporaryDir dir;
    // The loose files get a folder of their own, so that zip, run inside it, does not pick up the
    // archives written beside it.
    QDir().mkpath(dir.filePath(QStringLiteral("pliki")));
    qint64 total = 0;
    for (int i = 0; i < kFiles; ++i) {
        TKsefOutgoingInvoice invoice;
        invoice.Key = i + 1;
        // The trailing comment makes the bytes of each file differ, and XML still allows a comment
        // after the root element.
        invoice.Xml = xml + "<!-- " + QByteArray::number(i + 1) + " -->";
        total += invoice.Xml.size();
        // The same bytes go to disk for the zip command; this happens before the timer starts.
        QFile f(dir.filePath(QStringLiteral("pliki/%1.xml").arg(i + 1)));
        f.open(QIODevice::WriteOnly);
        f.write(invoice.Xml);
        invoices.append(invoice);
    }
    std::printf("%d FA(3) files, %.1f MB\n", kFiles, total / 1048576.0);

    QElapsedTimer t;
    t.start();
    const QByteArray package = TKsefInvoiceSender::BatchPackage(invoices);
    const double zipMs = t.nsecsElapsed() / 1e6;
    // AES-256 takes a 32-byte key and CBC a 16-byte IV. Both are made before the restart, so their
    // cost stays out of the AES figure, and both are reused for openssl below.
    const QByteArray key = KsefRandomBytes(32);
    const QByteArray iv = KsefRandomBytes(16);
    t.restart();
    const QByteArray encrypted = KsefAesEncrypt(key, iv, package);
    const double aesMs = t.nsecsElapsed() / 1e6;
    t.restart();
    // Both digests go into the printed length, so the work has a visible result. A 32-byte digest
    // takes 44 characters in padded Base64, 88 for the two. The encoding is part of the time.
    const QString hash = KsefBase64Encode(KsefSha256(package)) + KsefBase64Encode(KsefSha256(encrypted));
    const double shaMs = t.nsecsElapsed() / 1e6;
    std::printf("package in memory:      %8.1f ms (%.1f MB zipped)\n", zipMs, package.size() / 1048576.0);
    std::printf("AES-256-CBC of it:      %8.1f ms\n", aesMs);
    std::printf("SHA-256 of both:        %8.1f ms (%d characters)\n", shaMs, static_cast<int>(hash.size()));
    {
        // The block closes the file, and so flushes it, before openssl and sha256sum read it.
        QFile f(dir.filePath(QStringLiteral("paczka.zip")));
        f.open(QIODevice::WriteOnly);
        f.write(package);
    }
    std::printf("zip -q of the files:    %8.1f ms (process and files included)\n",
                KsefBatchBenchRun(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), dir.filePath(QStringLiteral("ref.zip")),
                                                          QStringLiteral(".")},
                                  dir.filePath(QStringLiteral("pliki"))));
    // Encrypts the same package with the same key and IV, passed as hex because -K and -iv expect
    // that. It has to run before sha256sum, which reads the paczka.enc written here.
    std::printf("openssl enc of it:      %8.1f ms\n",
                KsefBatchBenchRun(QStringLiteral("openssl"),
                                  {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                                   QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()), QStringLiteral("-in"),
                                   dir.filePath(QStringLiteral("paczka.zip")), QStringLiteral("-out"), dir.filePath(QStringLiteral("paczka.enc"))}));
    std::printf("sha256sum of both:      %8.1f ms\n",
                KsefBatchBenchRun(QStringLiteral("sha256sum"),
                                  {dir.filePath(QStringLiteral("paczka.zip")), dir.filePath(QStringLiteral("paczka.enc"))}));

    constexpr int kListed = 100000;
    // The .invalid domain is reserved and never resolves; the answers come from the listing
    // object. The downloader gets a pointer to api, so api is declared first and destroyed last.
    TKsefApiClient api(QStringLiteral("https://ksef.invalid/v2"), std::make_shared<TKsefBatchBenchListing>(kListed));
    TKsefInvoiceDownloader downloader(&api, [] { return QStringLiteral("token"); });
    TDateTime hwm = 0;
    t.restart();
    // The dates enclose the 1 February 2026 that the invoices carry, but the listing reads only
    // pageOffset and pageSize, so subject and period do not change what it returns.
    const TKsefInvoiceMetadataList all = downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue,
                                                             EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), hwm);
    std::printf("QueryAll of %d:     %8.1f ms (%d invoices, %d pages)\n", kListed, t.nsecsElapsed() / 1e6, static_cast<int>(all.size()),
                downloader.Queries());
    return BenchExitCode();
}
