// The bank file of an export: RenderTransferFileBytes of 10,000 transfers (a third of each kind) in the
// built-in "Elixir-O (PLI)" format, timed as text rendering and as the whole render with the code-page 1250
// encoding, beside `iconv -f UTF-8 -t CP1250` of the same text (the encoding alone, as a reference).
// Usage: bench_transfer_export [transfers]

#include "bench/BenchReference.h"
#include "finance/transfers/uTransferFormat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Repeats the first three sample transfers in turn until there are ACount, so the sample must hold
// at least three. The fourth is again a copy of the first, with the id 4 and " nr 4" added to its
// title, which keeps the transfers distinct.
TTransferExportData BenchExportData(int ACount)
{
    const TTransferExportData sample = SampleExportData();
    TTransferExportData data = sample;
    data.Transfers.clear();
    data.Transfers.reserve(static_cast<size_t>(ACount));
    for (int i = 0; i < ACount; ++i) {
        TTransfer t = sample.Transfers[static_cast<size_t>(i % 3)];
        t.Id = i + 1;
        t.Title += QStringLiteral(" nr %1").arg(i + 1);
        data.Transfers.push_back(t);
    }
    return data;
}

double BenchMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const TTransferFileFormats formats = BuiltInTransferFormats();
    // The name must be that of a built-in format, since its index goes straight into the
    // subscript.
    const TTransferFileFormat& elixir = formats[static_cast<size_t>(IndexOfFormatName(formats, QStringLiteral("Elixir-O (PLI)")))];
    const TTransferExportData data = BenchExportData(count);

    QElapsedTimer t;
    t.start();
    const QString text = RenderTransferFile(elixir, data);
    const double renderMs = BenchMs(t);
    t.restart();
    // Does the rendering again along with the encoding, so this time is to be set against the sum
    // of the text rendering above and the encoding below.
    const QByteArray bytes = RenderTransferFileBytes(elixir, data);
    const double bytesMs = BenchMs(t);
    t.restart();
    const QByteArray encoded = EncodeTransferText(text, TTransferEncoding::teWindows1250);
    const double encodeMs = BenchMs(t);

    std::printf("transfers: %d, file: %lld bytes\n", count, static_cast<long long>(bytes.size()));
    std::printf("RenderTransferFile (text):           %9.1f ms  (%.1f us per transfer)\n", renderMs, renderMs * 1000.0 / count);
    std::printf("RenderTransferFileBytes (CP1250):    %9.1f ms\n", bytesMs);
    std::printf("EncodeTransferText alone (CP1250):   %9.1f ms\n", encodeMs);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("przelewy.txt"));
    QFile f(input);
    // Opened without the Text flag, so the line ends reach iconv as they were rendered. Closing
    // the file flushes it before the process starts.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.close();
    }
    QProcess iconv;
    iconv.setStandardOutputFile(dir.filePath(QStringLiteral("przelewy.pli")));
    // This time takes in starting the process and its file access, which the encoding inside the
    // program does not have.
    t.restart();
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP1250"), input});
    if (BenchProcessFinished(iconv, QStringLiteral("iconv")))
        std::printf("iconv -f UTF-8 -t CP1250 (process):  %9.1f ms\n", BenchMs(t));
    else
        std::printf("iconv -f UTF-8 -t CP1250: not available\n");
    QFile out(dir.filePath(QStringLiteral("przelewy.pli")));
    // If iconv did not run, its output is missing or incomplete, so the comparison is false and
    // the check below reports it. The other side is the text encoded by EncodeTransferText; of
    // RenderTransferFileBytes just the size is printed.
    const bool same = out.open(QIODevice::ReadOnly) && out.readAll() == encoded;
    std::printf("same bytes as iconv: %s\n", same ? "yes" : "no");
    CheckBenchReference(same, QStringLiteral("the bytes differ from iconv's"));
    return BenchExitCode();
}
