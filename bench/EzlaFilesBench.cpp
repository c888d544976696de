// e-ZLA files: ReadEzlaFile of a WinZip AES-256 archive (made by 7-Zip) holding an eZUS list of 5,000
// certificates and 500 certificate documents, beside `7z x -so` unpacking the same archive. Runs alternate
// with the reference; medians are compared.
// Usage: bench_ezla_files [listed=5000] [documents=500]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "payroll/import/uEzlaFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Builds an encrypted archive of e-ZLA files and compares ReadEzlaFile with 7z unpacking it.
// ListText makes one CSV with many certificates and DocumentText one XML for each single
// certificate; WriteFile puts them in a source folder, which 7z packs once. Each round then reads
// the finished archive with both programs. The same password serves packing, our reader and the 7z
// reference, so a change here reaches all three.
const QString Password = QStringLiteral("Haslo-eZUS-1");

// A short write counts as a failure too, because the number of bytes written is compared with the
// size of the data.
bool WriteFile(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

QByteArray ListText(int ACount)
{
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: without the split, the "c" of "ci" or "ca" would become part of the escape.
    QByteArray out = "Seria;Numer;PESEL;Imi\xC4\x99 ubezpieczonego;Nazwisko ubezpieczonego;Data pocz\xC4\x85tku niezdolno\xC5\x9b" "ci;"
                     "Data ko\xC5\x84" "ca niezdolno\xC5\x9b" "ci;Kody literowe choroby;Status za\xC5\x9bwiadczenia\r\n";
    // Row 0 has number 1000000, the dates 2025-01-01 to 2025-01-10 and the code B; row 13 falls in
    // February with no code. Days 1 to 10 exist in every month, so the dates stay valid.
    for (int i = 0; i < ACount; ++i)
        out += QStringLiteral("ZA;%1;%2;Anna;Nowak;2025-%3-01;2025-%3-10;%4;Wystawione\r\n")
                   .arg(1000000 + i)
                   .arg(80000000000LL + i)
                   .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                   .arg(i % 3 == 0 ? QStringLiteral("B") : QString())
                   .toUtf8();
    return out;
}

QByteArray DocumentText(int AIndex)
{
    // Numbers start at 2000000, clear of the list's, which start at 1000000, as long as the list
    // has no more than a million rows.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Dokument><TrescDokumentu><I><p1><p1>ZB</p1><p2>%1</p2></p1></I>"
                          "<II><p1>%2</p1><p2>Jan</p2><p3>Kowalski</p3></II><IV><p1><p1>2025-03-03</p1><p2>2025-03-07</p2></p1><p4>A</p4></IV>"
                          "<VIII><p1>2025-03-03</p1></VIII></TrescDokumentu></Dokument>\n")
        .arg(2000000 + AIndex)
        .arg(81000000000LL + AIndex)
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int listed = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int documents = argc > 2 ? std::atoi(argv[2]) : 500;
    QTemporaryDir dir;
    QDir folder(dir.path());
    folder.mkdir(QStringLiteral("src"));
    if (!WriteFile(dir.filePath(QStringLiteral("src/lista.csv")), ListText(listed)))
        return 2;
    for (int i = 0; i < documents; ++i)
        if (!WriteFile(dir.filePath(QStringLiteral("src/zla-%1.xml").arg(i, 4, 10, QLatin1Char('0'))), DocumentText(i)))
            return 2;
    const QString archive = dir.filePath(QStringLiteral("ezla.zip"));
    QProcess make;
    // 7z packs "." from inside src, while the archive is created one level above, so it never
    // takes in itself.
    make.setWorkingDirectory(dir.filePath(QStringLiteral("src")));
    make.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"), QStringLiteral("-p") + Password, archive, QStringLiteral(".")});
    if (!BenchProcessFinished(make, QStringLiteral("7z a")))
        return BenchExitCode();

    std::vector<double> read, unpack;
    qsizetype found = 0;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        found = ReadEzlaFile(archive, Password).size();
        read.push_back(double(t.nsecsElapsed()) / 1e6);
        QProcess p;
        t.restart();
        p.start(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-p") + Password, archive});
        // With its input closed, 7z meets the end of input instead of waiting for an answer.
        p.closeWriteChannel();
        // The output has to be drained until the process ends, or the unpacked data would pile up;
        // this reading is part of the measured time.
        while (p.waitForReadyRead(-1))
            p.readAllStandardOutput();
        if (!BenchProcessFinished(p, QStringLiteral("7z x")))
            break;
        unpack.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Each CSV row and each XML file must come back as one document: 5,000 + 500 = 5,500 by
    // default.
    CheckBenchReference(found == listed + documents, QStringLiteral("the reader found %1 documents, not %2").arg(found).arg(listed + documents));
    std::printf("archive: %d listed certificates and %d documents, %.1f KiB (WinZip AES-256)\n", listed, documents,
                double(QFile(archive).size()) / 1024);
    if (!unpack.empty())
        std::printf("ReadEzlaFile %.1f ms, 7z x -so %.1f ms, ratio %.2f\n", BenchMedian(read), BenchMedian(unpack), BenchMedian(read) / BenchMedian(unpack));
    return BenchExitCode();
}
