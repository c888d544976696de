// The update facility's two heavy paths: FileSha256 of a 256 MiB installer beside sha256sum of the same file,
// and a 64 MiB release downloaded from the loopback maker's server in 1 MiB chunks (written, hashed and
// checked as the program does). Medians of 3 runs; goal: FileSha256 within 1.5× sha256sum.

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"

#include "server/testing/uMakerServerFake.h"
#include "server/uAppUpdate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills the buffer in 32-bit words, so ASize has to be a multiple of 4: a remainder of one to
// three bytes would stay uninitialised. The seed fixes the content.
QByteArray UpdateBenchBytes(qint64 ASize, quint32 ASeed)
{
    QByteArray data(static_cast<qsizetype>(ASize), Qt::Uninitialized);
    QRandomGenerator random(ASeed);
    random.fillRange(reinterpret_cast<quint32*>(data.data()), static_cast<qsizetype>(ASize / 4));
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    const QString big = dir.filePath(QStringLiteral("instalator.exe"));
    {
        // The file lives in its own block so that it is closed, and its buffer written out, before
        // either program hashes it.
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Sixteen pieces of 16 MiB make the 256 MiB while only one piece is held in memory. Each
        // has its own seed, so no two repeat.
        for (int i = 0; i < 16; ++i)
            f.write(UpdateBenchBytes(16 * 1024 * 1024, static_cast<quint32>(i)));
    }
    std::vector<double> ours, theirs;
    QString digest, reference;
    for (int run = 0; run < 3; ++run) {
        ours.push_back(BenchTimedMs([&] { digest = TAppUpdater::FileSha256(big); }));
        // The reference time includes starting the process and collecting its output.
        theirs.push_back(BenchTimedMs([&] {
            QProcess p;
            p.start(QStringLiteral("sha256sum"), {big});
            // sha256sum prints 64 hex digits and then the file name. The digits are turned into
            // bytes and then into Base64, the form FileSha256 is compared in: 32 bytes become 44
            // characters.
            if (BenchProcessFinished(p, QStringLiteral("sha256sum")))
                reference = QString::fromLatin1(QByteArray::fromHex(p.readAllStandardOutput().left(64)).toBase64());
        }));
    }
    CheckBenchReference(reference == digest, QStringLiteral("sha256sum gave another digest"));
    const double sha = BenchMedian(ours), shell = BenchMedian(theirs);
    // The rate is size over seconds: 512 ms would print as 500 MB/s.
    std::printf("FileSha256 of 256 MiB, median of 3: %.0f ms (%.0f MB/s)\n", sha, 256.0 / (sha / 1000.0));
    std::printf("sha256sum of the same file:        %.0f ms\n", shell);
    std::printf("ratio FileSha256 / sha256sum: %.2f (goal: at most 1.5)\n", shell > 0 ? sha / shell : 0.0);
    CheckBenchGoal(sha <= 1.5 * shell, QStringLiteral("FileSha256 within 1.5x sha256sum"));

    TMakerServerFake fake;
    fake.SetRelease(UpdateBenchBytes(64 * 1024 * 1024, 99), QStringLiteral("2026.12"));
    fake.SetChunkSize(1024 * 1024);
    // Takes its address from the fake, which is declared first and therefore outlives it.
    TAppUpdateHttpServer server(fake.BaseUrl());
    const TAppRelease release =
        TAppUpdater::Check(&server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), TAppUpdater::Platform(), QStringLiteral("2026.1"));
    std::vector<double> download;
    for (int run = 0; run < 3; ++run) {
        // Each run writes under a new name and the file is removed afterwards, so no download
        // meets the result of an earlier one.
        const QString file = dir.filePath(QStringLiteral("pobrany-%1.exe").arg(run));
        download.push_back(BenchTimedMs([&] { TAppUpdater::Download(server, release, file, nullptr, {}); }));
        // Checked outside the timer, so this second verification doesn't count towards the
        // download.
        CheckBenchReference(TAppUpdater::IsInstallerValid(file, release), QStringLiteral("the downloaded installer does not verify"));
        QFile::remove(file);
    }
    const double ms = BenchMedian(download);
    std::printf("Download of a 64 MiB release in 1 MiB chunks from loopback, median of 3: %.0f ms (%.0f MB/s)\n", ms, 64.0 / (ms / 1000.0));
    return BenchExitCode();
}
