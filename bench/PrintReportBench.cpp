// Lays out a table of about 2,000 pages, writes it to PDF and prints pages per second
// for the layout and for the export.

#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 101000;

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

    TPrintReport report;
    QElapsedTimer t;
    t.start();
    report.Prepare(doc);
    const double layoutMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    t.restart();
    report.ExportToPdf(path);
    const double exportMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const int pages = report.PageCount();
    std::printf("rows %d, pages %d\n", rows, pages);
    std::printf("layout:     %8.0f ms  %8.1f pages/s\n", layoutMs, pages / layoutMs * 1000);
    std::printf("pdf export: %8.0f ms  %8.1f pages/s, %lld bytes\n", exportMs, pages / exportMs * 1000,
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("total:      %8.0f ms  %8.1f pages/s\n", layoutMs + exportMs, pages / (layoutMs + exportMs) * 1000);
    return 0;
}
