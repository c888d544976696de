// The re-enrolment letters of a company of 1,000 participants: ms of BuildPpkReenrolInfoPrint (the persons and
// the settings read from the store), of the layout and of the PDF, and pages per second; beside them the same
// text in Latin-2 through enscript -X latin2 | ps2pdf when both are installed.
// Usage: bench_ppk_letters [persons=1000]

#include "bench/BenchEnscript.h"
#include "bench/BenchMedian.h"
#include "bench/PayrollBenchBook.h"
#include "db/uCompanyRepository.h"
#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/additions/windows/uPpkDocumentsForm.h"
#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Stores the employees and one settings row in a bench store, then times three stages that feed
// each other: the document built from the store, its layout into pages, and the PDF written from
// those pages. The text of the same document goes to the enscript run at the end. The number of
// letters is checked against the number of persons, and the exit code comes from BenchExitCode.
int main(int argc, char** argv)
{
    TEarlyShell shell;
    // QApplication picks its platform plugin when it is constructed, so this has to be set before
    // it. A platform or display already given in the environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least one person, so that there is a letter to lay out and count.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    TPayrollBenchStore store;
    store.Connection.ExecSQL(QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, plik_format, "
                                            "pracodawca_dodatkowa, przychod_pracodawcy, wersja) VALUES (%1, '2021-01-01 00:00:00.000', "
                                            "'PFR TFI', 1, 0, 1, 0)")
                                 .arg(store.Company));
    // The two functions give the same pay and start date for every index, so the persons differ
    // little and the letters are alike.
    const QList<qint32> persons = AddBenchEmployees(
        store.Connection, store.Company, count, [](int) { return Currency::FromInt(5000); }, [](int) { return EncodeDate(2021, 10, 1); });
    TCompany company;
    store.Payroll.Companies().FindById(store.Company, company);
    TPpkDocumentRepository documents(&store.Payroll);

    TPrintDocument doc;
    const double buildMs = BenchTimedMs([&] { doc = BuildPpkReenrolInfoPrint(documents, company, persons, EncodeDate(2027, 4, 1), EncodeDate(2027, 2, 10)); });
    // Each letter is a section of its own, so the sections count the letters.
    CheckBenchReference(doc.Sections.size() == count, QStringLiteral("%1 letters, not %2").arg(doc.Sections.size()).arg(count));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letters.pdf"));
    double layoutMs = 0;
    double exportMs = 0;
    int pages = 0;
    {
        // The layout must be prepared before the export and the page count. The block ends the
        // report's life before the size of the PDF is read.
        TPrintReport report;
        layoutMs = BenchTimedMs([&] { report.Prepare(doc); });
        exportMs = BenchTimedMs([&] { report.ExportToPdf(path); });
        pages = report.PageCount();
    }
    const qint64 bytes = QFileInfo(path).size();
    std::printf("persons %d, letters %d, pages %d\n", count, int(doc.Sections.size()), pages);
    std::printf("build (store reads): %8.0f ms\n", buildMs);
    // Pages per millisecond times 1000: 1,000 pages in 500 ms are 2,000 pages/s.
    std::printf("layout:              %8.0f ms  %8.1f pages/s\n", layoutMs, pages / layoutMs * 1000);
    std::printf("pdf export:          %8.0f ms  %8.1f pages/s, %lld bytes (%.0f bytes/page)\n", exportMs, pages / exportMs * 1000,
                static_cast<long long>(bytes), pages > 0 ? double(bytes) / pages : 0.0);
    std::printf("total:               %8.0f ms  %8.1f pages/s\n", buildMs + layoutMs + exportMs,
                pages / (buildMs + layoutMs + exportMs) * 1000);
    // The text is split at CR LF into the lines to print. The temporary folder is still there, as
    // dir lives to the end of main.
    EnscriptReferenceRun(shell, doc.Text().split(QStringLiteral("\r\n")), dir.path());
    return BenchExitCode();
}
