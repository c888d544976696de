// White-list checks of NIP and account pairs against a day's local store, as the batch check before a
// registry run does them on the main thread: each Check hashes the pair with 5,000 SHA-512 rounds, and an
// account that is not listed is hashed again through every virtual-account mask of its bank. Timed with no
// mask, each check alone and in a run of checks (one commit a chunk), and with 20 masks for the bank.
// References: the plain OpenSSL loop of 5,000 rounds in this process (digest fetched once, one context),
// alternated with batches of checks, and `openssl speed -evp sha512 -bytes 128` (every round after the first
// hashes the 128 hex digits of the previous digest).
// Usage: bench_whitelist_check [checks]

#include "bench/BenchReference.h"
#include "bench/BenchMedian.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "db/uDbMigrations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kRounds = 5000;

// A valid NRB of the bank 10901014 with the given 16-digit account part.
QString BenchAccount(int AIndex)
{
    const QString bban = QStringLiteral("10901014") + QStringLiteral("%1").arg(AIndex, 16, 10, QLatin1Char('0'));
    int rest = 0;
    for (const QChar c : bban + QStringLiteral("252100"))
        rest = (rest * 10 + c.digitValue()) % 97;
    return QStringLiteral("%1").arg(98 - rest, 2, 10, QLatin1Char('0')) + bban;
}

// SHA-512 blocks of 128 bytes per second by openssl, or -1 when it cannot run.
double OpenSslSha512PerSecond()
{
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("speed"), QStringLiteral("-seconds"), QStringLiteral("2"), QStringLiteral("-evp"),
                                        QStringLiteral("sha512"), QStringLiteral("-bytes"), QStringLiteral("128")});
    if (!BenchProcessFinished(p, QStringLiteral("openssl speed")))
        return -1;
    // The last line: "sha512   12345.67k" (thousands of bytes per second).
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("sha512\\s+([0-9.]+)k\\s*$"), QRegularExpression::MultilineOption).match(out);
    return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 / 128.0 : -1;
}

void WriteBenchStore(const QString& AFile, TDateTime ADay, int AMasks)
{
    TWhiteListStoreBuilder b;
    b.SetHeader(ADay, kRounds);
    // A listed pair that the checks never ask about, so that every check goes through all the masks.
    b.AddHash(TWhiteListSection::wssActive, WhiteListHash(ADay, QStringLiteral("5260250274"), BenchAccount(999999), kRounds));
    for (int i = 0; i < AMasks; ++i) {
        QString tail(16, u'X');
        for (int j = 0; j < 16; ++j)
            if (((i + 1) >> (j % 5)) & 1)
                tail[j] = u'Y';
        b.AddMask(QStringLiteral("XX10901014") + tail);
    }
    b.SaveToFile(AFile);
}

// Seconds for ACount chains of kRounds digests through the bare EVP calls: what the check cannot beat.
double PlainEvpRounds(const EVP_MD* AMd, int ACount)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned char text[128] = {};
    unsigned int size = 0;
    QElapsedTimer t;
    t.start();
    for (int c = 0; c < ACount; ++c) {
        text[0] = static_cast<unsigned char>(c);
        for (int r = 0; r < kRounds; ++r) {
            EVP_DigestInit_ex2(ctx, AMd, nullptr);
            EVP_DigestUpdate(ctx, text, sizeof text);
            EVP_DigestFinal_ex(ctx, digest, &size);
            std::copy(digest, digest + 64, text); // the next round hashes this one's digest
        }
    }
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    EVP_MD_CTX_free(ctx);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int checks = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.filePath(QStringLiteral("bench.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TWhiteListRepository repository(&c);
    repository.CreateSchema();
    const TDateTime day = EncodeDate(2024, 1, 2);

    std::printf("White-list checks with accounts (%d rounds of SHA-512 per hash), %d checks:\n", kRounds, checks);
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    double perHash = 0;
    double perBatched = 0;
    double perReference = 0;
    double perHashOnly = 0;
    qsizetype hashLength = 0;
    for (const int masks : {0, 20}) {
        const QString folder = dir.filePath(QStringLiteral("masks%1").arg(masks));
        QDir().mkpath(folder);
        TWhiteListService service(&repository, nullptr, folder);
        service.SetClock([day] { return day + 0.5; });
        WriteBenchStore(service.StoreFileName(day), day, masks);
        // Batches of checks alternate with batches of the plain loop, so both see the same machine.
        const int batches = masks == 0 ? 7 : 1;
        const int perBatch = std::max(1, checks / batches);
        std::vector<double> checkTimes, batchedTimes, referenceTimes, hashTimes;
        int hashes = 0;
        double seconds = 0;
        for (int b = 0; b < batches; ++b) {
            int batchHashes = 0;
            QElapsedTimer t;
            t.start();
            for (int i = b * perBatch; i < (b + 1) * perBatch; ++i) {
                const TWhiteListCheck r = service.Check(QStringLiteral("1234563218"), BenchAccount(i), day, QString());
                batchHashes += 1 + (r.Outcome == TWhiteListResult::wlrNotFound ? masks : 0);
            }
            const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
            seconds += s;
            hashes += batchHashes;
            checkTimes.push_back(s / batchHashes);
            if (masks == 0) {
                // The same checks as a run makes them: saved together, committed a chunk at a time.
                t.restart();
                {
                    TWhiteListCheckBatch batch(&service);
                    for (int i = b * perBatch; i < (b + 1) * perBatch; ++i)
                        service.Check(QStringLiteral("1234563218"), BenchAccount(i), day, QString());
                }
                batchedTimes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9 / perBatch);
            }
            if (masks == 0 && md) {
                referenceTimes.push_back(PlainEvpRounds(md, perBatch) / perBatch);
                t.restart();
                for (int i = b * perBatch; i < (b + 1) * perBatch; ++i)
                    hashLength += WhiteListHash(day, QStringLiteral("1234563218"), BenchAccount(i), kRounds).size();
                hashTimes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9 / perBatch);
            }
        }
        const int done = perBatch * batches;
        if (masks == 0) {
            perHash = BenchMedian(checkTimes);
            perBatched = BenchMedian(batchedTimes);
            perReference = referenceTimes.empty() ? 0 : BenchMedian(referenceTimes);
            perHashOnly = hashTimes.empty() ? 0 : BenchMedian(hashTimes);
        }
        std::printf("  %2d masks for the bank: %8.3f s, %7.1f checks/s, %d hashes, %.3f ms per check, %.0f SHA-512 rounds/s\n", masks,
                    seconds, done / seconds, hashes, 1000.0 * seconds / done, static_cast<double>(hashes) * kRounds / seconds);
    }
    // A check on its own also saves its result: one committed insert, which waits for the disk. In a run the
    // inserts of up to a chunk share one commit.
    if (perReference > 0)
        std::printf("  plain OpenSSL loop in this process: %.3f ms for %d rounds; a check with no mask: %.3f ms (%.2fx), in a run of "
                    "checks: %.3f ms (%.2fx), its hash alone (WhiteListHash): %.3f ms (%.2fx); medians of 7 alternating batches\n",
                    1000.0 * perReference, kRounds, 1000.0 * perHash, perHash / perReference, 1000.0 * perBatched,
                    perBatched / perReference, 1000.0 * perHashOnly, perHashOnly / perReference);
    EVP_MD_free(md);
    const double reference = OpenSslSha512PerSecond();
    if (reference > 0)
        std::printf("  openssl speed -evp sha512 -bytes 128: %.0f blocks/s, so %.3f ms for %d rounds; a check with no mask: %.3f ms "
                    "(%.2fx), in a run of checks: %.3f ms (%.2fx)\n",
                    reference, 1000.0 * kRounds / reference, kRounds, 1000.0 * perHash, perHash * reference / kRounds,
                    1000.0 * perBatched, perBatched * reference / kRounds);
    else
        std::printf("  openssl speed could not be run\n");
    return BenchExitCode(hashLength == 0 && perReference > 0 ? 1 : 0);
}
