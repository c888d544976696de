// Lays out a table of about 2,000 pages, writes it to PDF and prints pages per second, the peak memory
// of the process (getrusage) and the PDF's bytes per page; beside it the same lines, in Latin-2, through
// enscript -X latin2 | ps2pdf when both are installed, run by a shell started before the bench grew so
// that the child's peak memory is its own.

#include "bench/BenchEnscript.h"
#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    TEarlyShell shell;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 101000;
    const long startKb = PeakKb(RUSAGE_SELF);

    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Dziennik księgowy"), QStringLiteral("Rok 2024"), false);
    doc.Footer = QStringLiteral("Firma Przykładowa sp. z o.o.");
    TPrintSection s = TPrintSection::Make(QStringLiteral("Zapisy"));
    s.AddColumn(QStringLiteral("Lp."), 1, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Data"), 2, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Opis"), 6, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Winien"), 2, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Ma"), 2, TPrintAlign::paRight);
    for (int i = 1; i <= rows; ++i)
        s.AddRow({PrintInteger(i), PrintDate(EncodeDate(2024, 1 + i % 12, 1 + i % 28)),
                  QStringLiteral("Faktura zakupu FZ/%1/2024 - materiały").arg(i), PrintAmount(Currency::FromInt(i)),
                  PrintAmount(Currency())},
                 i % 50 == 0);
    AddPrintSection(doc, s);
    const long documentKb = PeakKb(RUSAGE_SELF);

    QTemporaryDir dir;
    // A second argument keeps the PDF under that name.
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.pdf"));
    double layoutMs = 0;
    double exportMs = 0;
    int pages = 0;
    {
        TPrintReport report;
        QElapsedTimer t;
        t.start();
        report.Prepare(doc);
        layoutMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        t.restart();
        report.ExportToPdf(path);
        exportMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        pages = report.PageCount();
    }
    const long peakKb = PeakKb(RUSAGE_SELF);
    const qint64 bytes = QFileInfo(path).size();
    std::printf("rows %d, pages %d\n", rows, pages);
    std::printf("layout:     %8.0f ms  %8.1f pages/s\n", layoutMs, pages / layoutMs * 1000);
    std::printf("pdf export: %8.0f ms  %8.1f pages/s, %lld bytes (%.0f bytes/page)\n", exportMs, pages / exportMs * 1000,
                static_cast<long long>(bytes), double(bytes) / pages);
    std::printf("total:      %8.0f ms  %8.1f pages/s\n", layoutMs + exportMs, pages / (layoutMs + exportMs) * 1000);
    std::printf("peak memory: %ld kB in all; program before the document %ld kB, with the document %ld kB, "
                "printing added %ld kB\n",
                peakKb, startKb, documentKb, peakKb - documentKb);
    QStringList lines;
    for (const TPrintRow& r : s.Rows)
        lines << r.Cells.join(QStringLiteral(" | "));
    EnscriptReferenceRun(shell, lines, dir.path());
    return BenchExitCode();
}
