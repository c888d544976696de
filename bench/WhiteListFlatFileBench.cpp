// The day's white-list flat file: N synthetic hashes in a JSON packed by 7z with LZMA2 (-mx5), turned into a
// store by ProcessArchiveFile (MB/s of JSON) beside `7z t` of the same archive and `sha512sum` of the JSON;
// then look-ups on the store (binary search on disk) beside a binary search of the same keys in memory.
// Usage: bench_whitelist_flat_file [hashes] [look-ups]

#include "contractors/whitelist/uWhiteListFlatFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Seconds of an outside program, or -1 when it cannot run.
double RunTimed(const QString& AProgram, const QStringList& AArguments)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(AProgram, AArguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

QString RandomHash(std::mt19937_64& ARandom)
{
    static const char digits[] = "0123456789abcdef";
    QString s(128, u'0');
    for (int i = 0; i < 128; i += 16) {
        std::uint64_t v = ARandom();
        for (int j = 0; j < 16; ++j, v >>= 4)
            s[i + j] = QLatin1Char(digits[v & 15]);
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int lookups = argc > 2 ? std::atoi(argv[2]) : 1000000;
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("20240102.json"));
    const QString archive = dir.filePath(QStringLiteral("20240102.7z"));
    const QString store = dir.filePath(QStringLiteral("20240102.qevwl"));

    std::mt19937_64 random(2024);
    std::vector<QString> hashes;
    hashes.reserve(static_cast<std::size_t>(count));
    {
        QFile out(json);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write("{\n\"naglowek\":{\"dataGenerowaniaDanych\":\"20240102\",\"liczbaTransformacji\":\"5000\",\"schemat\":\"-\"},\n"
                  "\"skrotyPodatnikowCzynnych\":[\n");
        const int exempt = count / 10;
        for (int i = 0; i < count; ++i) {
            hashes.push_back(RandomHash(random));
            if (i == count - exempt)
                out.write("\n],\n\"skrotyPodatnikowZwolnionych\":[\n");
            const bool first = i == 0 || i == count - exempt;
            out.write((first ? "\"" : ",\n\"") + hashes.back().toLatin1() + "\"");
        }
        out.write("\n],\n\"maski\":[\"XX72123370XXXXXXXYYYXXXXXX\",\"XX10901014YYYYXXXXXXXXXXXX\"]\n}\n");
    }
    const double jsonMb = static_cast<double>(QFileInfo(json).size()) / 1048576.0;
    QProcess sum;
    sum.setStandardOutputFile(json + QStringLiteral(".sha512sum"));
    sum.setWorkingDirectory(dir.path());
    sum.start(QStringLiteral("sha512sum"), {QStringLiteral("20240102.json")});
    sum.waitForFinished(-1);
    if (RunTimed(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-m0=LZMA2"), QStringLiteral("-mx5"), archive, json,
                                        json + QStringLiteral(".sha512sum")}) < 0) {
        std::printf("7z is not available: install p7zip-full (scripts/setup)\n");
        return 1;
    }
    std::printf("%d hashes: JSON %.1f MB, archive %.1f MB\n", count, jsonMb, static_cast<double>(QFileInfo(archive).size()) / 1048576.0);

    QElapsedTimer t;
    t.start();
    const TWhiteListFileInfo info = TWhiteListFlatFile::ProcessArchiveFile(archive, store, EncodeDate(2024, 1, 2));
    const double process = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double test7z = RunTimed(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-bd"), archive});
    const double sha = RunTimed(QStringLiteral("sha512sum"), {json});
    std::printf("ProcessArchiveFile  %7.3f s  %7.1f MB/s of JSON  (%d active, %d exempt, store %.1f MB)\n", process, jsonMb / process,
                info.ActiveCount, info.ExemptCount, static_cast<double>(QFileInfo(store).size()) / 1048576.0);
    std::printf("7z t                %7.3f s  %7.1f MB/s of JSON\n", test7z, jsonMb / test7z);
    std::printf("sha512sum           %7.3f s  %7.1f MB/s\n", sha, jsonMb / sha);

    // Half the look-ups hit, half miss.
    std::vector<QString> probes;
    probes.reserve(static_cast<std::size_t>(lookups));
    for (int i = 0; i < lookups; ++i)
        probes.push_back(i % 2 ? hashes[static_cast<std::size_t>(random() % hashes.size())] : RandomHash(random));
    TWhiteListStore opened(store);
    t.restart();
    int found = 0;
    for (const QString& h : probes) {
        TWhiteListSection section;
        found += opened.Find(h, section);
    }
    const double onDisk = static_cast<double>(t.nsecsElapsed()) / 1e9;

    std::vector<TWhiteListHashKey> keys;
    keys.reserve(hashes.size());
    for (const QString& h : hashes) {
        TWhiteListHashKey k;
        WhiteListKeyFromText(h, k);
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    t.restart();
    int foundInMemory = 0;
    for (const QString& h : probes) {
        TWhiteListHashKey k;
        foundInMemory += WhiteListKeyFromText(h, k) && std::binary_search(keys.begin(), keys.end(), k);
    }
    const double inMemory = static_cast<double>(t.nsecsElapsed()) / 1e9;
    std::printf("%d look-ups: store on disk %.3f s (%.2f us each, %d found); in memory %.3f s (%.2f us each, %d found)\n", lookups, onDisk,
                onDisk * 1e6 / lookups, found, inMemory, inMemory * 1e6 / lookups, foundInMemory);
    return 0;
}
