// The fiscal window of a shop chain: 20 registers with a final report every day of 2025 (7,300 reports, five
// rate lines each) and 2,000 receipts. Times TfrmFiscal::LoadDocuments of the year (cards, gaps, reports with
// their lines, receipts, the three grids and the summary) beside the sqlite3 shell reading the same rows.
// Usage: bench_fiscal_window [registers] [receipts] [runs]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/FiscalBenchBook.h"
#include "bench/InvoiceBenchSupport.h"
#include "db/uCompanyRepository.h"
#include "fiscal/uFiscalSchema.h"
#include "fiscal/windows/uFiscalForm.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Adds ACount receipts through one prepared insert whose parameters are set anew for each row.
// Date, device and amount all follow from the index, so two runs with the same arguments store the
// same receipts.
void FillWindowBenchReceipts(TDbConnection& C, int ACompanyId, int ACount, TDateTime AStart)
{
    // Without the surrounding transaction SQLite would commit every insert on its own, which makes
    // a fill of thousands of rows very slow.
    C.StartTransaction();
    TDbQuery q(C, QStringLiteral("INSERT INTO paragon (id_firma, numer, data_sprzedazy, numer_unikatowy_kasy, kwota_brutto) "
                                 "VALUES (:f, :n, :d, :k, :b)"));
    for (int i = 0; i < ACount; ++i) {
        q.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("P/%1").arg(i + 1));
        // The remainder keeps dates between AStart and AStart + 364. From 1 January 2025 that ends
        // on 31 December, so every receipt falls in the year that is loaded and the count checked
        // in main can equal ACount.
        q.ParamByName(QStringLiteral("d")).SetAsDateTime(AStart + (i % 365));
        q.ParamByName(QStringLiteral("k")).SetAsString(BenchDeviceNo(i % 20));
        // Amounts run from 10 to 509 and then start over: index 499 gives 509, index 500 gives 10
        // again.
        q.ParamByName(QStringLiteral("b")).SetAsCurrency(Currency::FromInt(10 + i % 500));
        q.ExecSQL();
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin while it is constructed. A
    // platform already set in the environment is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi turns text that is not a number into 0, and max lifts that to 1, so none of the three
    // arguments can leave the bench with nothing to fill or time.
    const int registers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int receipts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fiscal.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const TDateTime start = EncodeDate(2025, 1, 1);
    const int companyId = OpenFiscalBenchBook(c, file, registers, start);
    TFiscalRepository repo(&c, companyId);
    const int reports = FillFiscalReports(c, companyId, registers, start, 365);
    FillWindowBenchReceipts(c, companyId, receipts, start);
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d registers, %d final reports of 2025 with five rate lines each, %d receipts\n", registers, reports, receipts);

    TCompany company;
    TCompanyRepository(&c).FindById(companyId, company);
    // The form works on a pointer to repo, which works on a pointer to c. Being declared last, the
    // form is destroyed first.
    TfrmFiscal form;
    form.SetToday(EncodeDate(2025, 6, 15));
    form.Initialize(&repo, company, QStringLiteral("bench"), true);
    // findChild returns null when no such child exists, so the form must already hold its date
    // filter here. The range is set outside the timed loop, and LoadDocuments then works on the
    // whole year.
    form.findChild<TAppDateRangeFilter*>()->SetRange(TAppDateRange::Make(start, EncodeDate(2025, 12, 31)));

    // The date bounds are half-open: from 1 January 2025 up to but not including 1 January 2026,
    // which takes in any time of day on 31 December. The join gives one row for each rate line, so
    // 7,300 reports with five lines come out as 36,500 rows. The first arg call fills every %1,
    // the second fills %2 and %3 together.
    const QString reference =
        QStringLiteral(".output /dev/null\nSELECT * FROM kasa_fiskalna WHERE id_firma = %1;\n"
                       "SELECT numer_unikatowy_kasy, numer_raportu FROM raport_dobowy WHERE id_firma = %1 "
                       "ORDER BY numer_unikatowy_kasy, numer_raportu;\n"
                       "SELECT r.*, s.stawka_vat, s.litera_ptu, s.brutto, s.podatek FROM raport_dobowy r JOIN raport_dobowy_stawka s "
                       "ON s.id_raport_dobowy = r.id WHERE r.id_firma = %1 AND r.data_sprzedazy >= '%2' AND r.data_sprzedazy < '%3' "
                       "ORDER BY r.data_sprzedazy, r.numer_unikatowy_kasy, r.numer_raportu, s.id;\n"
                       "SELECT * FROM paragon WHERE id_firma = %1 AND data_sprzedazy >= '%2' AND data_sprzedazy < '%3' "
                       "ORDER BY data_sprzedazy, numer_unikatowy_kasy, numer;\n")
            .arg(companyId)
            .arg(BenchStoredDate(c, start), BenchStoredDate(c, EncodeDate(2026, 1, 1)));
    std::vector<double> ours, shell;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(BenchTimedMs([&] { form.LoadDocuments(0, 0, 0); }));
        shell.push_back(ShellSeconds(file, reference) * 1000);
    }
    // Compares what the form holds after the last run with the counts that were filled in. A load
    // that missed rows would otherwise look fast.
    CheckBenchReference(form.Reports().size() == reports && form.Receipts().size() == receipts,
                        QStringLiteral("LoadDocuments gave %1 reports and %2 receipts").arg(form.Reports().size()).arg(form.Receipts().size()));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("LoadDocuments of 2025 (%1 reports, %2 receipts)").arg(reports).arg(receipts)),
                   BenchMedian(ours), BenchMedian(shell));
    return BenchExitCode();
}
