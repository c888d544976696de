// The day's white-list flat file: N synthetic hashes in a JSON packed by 7z with LZMA2 (-mx5, the default
// of 1,500,000 makes an archive of about 103 MB), turned into a store by ProcessArchiveFile (MB/s of JSON,
// in a process of its own so that its peak memory is its own) beside `7z t` of the same archive, the two
// alternating, and `sha512sum` of the JSON; then look-ups on the store (binary search on disk) beside a
// binary search of the same keys in memory.
// Usage: bench_whitelist_flat_file [hashes] [look-ups, 0 for none] [archive, made there when missing and kept]

#include "bench/BenchReference.h"
#include "contractors/whitelist/uLzmaDecoder.h"
#include "contractors/whitelist/uSevenZipReader.h"
#include "contractors/whitelist/uWhiteListFlatFile.h"
#include "platform/rtl/Stream.h"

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
    if (!BenchProcessFinished(p, AProgram))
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

// A line of /proc/self/status in kB: VmHWM is the peak resident memory since the program started.
long FlatBenchStatusKb(const char* AField)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray field(AField);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child's part: one ProcessArchiveFile, then "seconds peak-kB active exempt resident-before-kB" on the output.
int ProcessOnly(const QString& AArchive, const QString& AStore)
{
    const long before = FlatBenchStatusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const TWhiteListFileInfo info = TWhiteListFlatFile::ProcessArchiveFile(AArchive, AStore, EncodeDate(2024, 1, 2));
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    std::printf("%.6f %ld %d %d %ld\n", seconds, FlatBenchStatusKb("VmHWM:"), info.ActiveCount, info.ExemptCount, before);
    return 0;
}

struct TProcessRun {
    double Seconds = -1;
    long PeakKb = -1;
    long BeforeKb = -1;
    int Active = 0;
    int Exempt = 0;
};

TProcessRun RunProcessChild(const QString& AArchive, const QString& AStore)
{
    TProcessRun r;
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--process"), AArchive, AStore});
    if (!BenchProcessFinished(p, QStringLiteral("ProcessArchiveFile")))
        return r;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() == 5) {
        r.Seconds = parts[0].toDouble();
        r.PeakKb = parts[1].toLong();
        r.Active = parts[2].toInt();
        r.Exempt = parts[3].toInt();
        r.BeforeKb = parts[4].toLong();
    }
    return r;
}

double FlatBenchMedian(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? -1 : AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--process")
        return ProcessOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const int count = argc > 1 ? std::atoi(argv[1]) : 1500000;
    const int lookups = argc > 2 ? std::atoi(argv[2]) : 1000000;
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("20240102.json"));
    const QString archive = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("20240102.7z"));
    const QString store = dir.filePath(QStringLiteral("20240102.qevwl"));
    const bool reuse = QFileInfo::exists(archive);

    // The same seed makes the same hashes, so a kept archive still matches the look-ups.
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
    if (!reuse) {
        QProcess sum;
        sum.setStandardOutputFile(json + QStringLiteral(".sha512sum"));
        sum.setWorkingDirectory(dir.path());
        sum.start(QStringLiteral("sha512sum"), {QStringLiteral("20240102.json")});
        if (!BenchProcessFinished(sum, QStringLiteral("sha512sum")))
            return 1;
        if (RunTimed(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-m0=LZMA2"), QStringLiteral("-mx5"),
                                            archive, json, json + QStringLiteral(".sha512sum")})
            < 0) {
            std::printf("7z is not available: install p7zip-full (scripts/setup)\n");
            return 1;
        }
    }
    int blocks = 0;
    {
        TFileStream file(archive, TFileStream::TMode::fmOpenRead);
        TSevenZipReader reader(&file);
        blocks = reader.IndependentParts(0);
    }
    std::printf("%d hashes: JSON %.1f MB, archive %.1f MB%s, %d LZMA2 stream(s) that reset the dictionary\n", count, jsonMb,
                static_cast<double>(QFileInfo(archive).size()) / 1048576.0, reuse ? " (kept from an earlier run)" : "", blocks);

    // ProcessArchiveFile and 7z t alternate; the figures are medians.
    std::vector<double> ours, sevenZip, peaks;
    TProcessRun run;
    for (int i = 0; i < 3; ++i) {
        run = RunProcessChild(archive, store);
        if (run.Seconds < 0)
            return 1;
        ours.push_back(run.Seconds);
        peaks.push_back(static_cast<double>(run.PeakKb));
        sevenZip.push_back(RunTimed(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-bd"), archive}));
    }
    const double process = FlatBenchMedian(ours);
    const double test7z = FlatBenchMedian(sevenZip);
    const double sha = RunTimed(QStringLiteral("sha512sum"), {json});
    std::printf("ProcessArchiveFile  %7.3f s  %7.1f MB/s of JSON  (%d active, %d exempt, store %.1f MB), peak of its process %.1f MB "
                "(median; %.1f MB resident before it)\n",
                process, jsonMb / process, run.Active, run.Exempt, static_cast<double>(QFileInfo(store).size()) / 1048576.0,
                FlatBenchMedian(peaks) / 1024.0, run.BeforeKb / 1024.0);
    std::printf("7z t                %7.3f s  %7.1f MB/s of JSON; ProcessArchiveFile is %.2fx its wall time (medians of 3, alternating)\n",
                test7z, jsonMb / test7z, process / test7z);
    std::printf("sha512sum           %7.3f s  %7.1f MB/s\n", sha, jsonMb / sha);

    if (lookups < 1)
        return BenchExitCode();
    // Half the look-ups hit, half miss.
    std::vector<QString> probes;
    probes.reserve(static_cast<std::size_t>(lookups));
    for (int i = 0; i < lookups; ++i)
        probes.push_back(i % 2 ? hashes[static_cast<std::size_t>(random() % hashes.size())] : RandomHash(random));
    TWhiteListStore opened(store);
    QElapsedTimer t;
    t.start();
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
    return BenchExitCode();
}
