// Daily fiscal reports of a shop chain: 20 registers, a final report every day for three years (about
// 21,900 reports) with five rate lines each. Times GetReports of one year, NumberingGaps of the company and
// NextReportNo of every register beside the sqlite3 shell reading the same reports and rate lines; the goal
// is GetReports within 10 times of the shell.
// Usage: bench_fiscal_reports [registers] [runs]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/FiscalBenchBook.h"
#include "bench/InvoiceBenchSupport.h"
#include "fiscal/uFiscalRepository.h"
#include "fiscal/uFiscalSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Builds the book, takes the three measurements in every run, each followed by its shell
// counterpart, and then prints medians. The row count of GetReports goes to CheckBenchReference
// and its speed to CheckBenchGoal, while the other two pairs are printed without a goal.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int registers = argc > 1 ? std::atoi(argv[1]) : 20;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // Declared before the connection, so it is destroyed after it: the database is closed by the
    // time the directory is deleted.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fiscal.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const TDateTime start = EncodeDate(2023, 1, 1);
    const int companyId = OpenFiscalBenchBook(c, file, registers, start);
    // 1,095 days from 1 January 2023 end on 30 December 2025, because 2024 is a leap year. With 20
    // registers that gives the 21,900 reports.
    const int days = 3 * 365;
    TFiscalRepository repo(&c, companyId);
    QElapsedTimer fill;
    fill.start();
    const int reports = FillFiscalReports(c, companyId, registers, start, days);
    // ANALYZE stores its planner statistics in the database file, so the shell's queries plan with
    // them as well.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d registers, %d final reports with five rate lines each over 2023-2025 (filled in %.1f s)\n", registers,
                reports, fill.nsecsElapsed() / 1e9);

    const TDateTime from = EncodeDate(2024, 1, 1);
    const TDateTime to = EncodeDate(2024, 12, 31);
    const QString year = FiscalReportsShellScript(c, companyId, from, to);
    // The output goes to /dev/null so that the shell still reads and formats each row, but no
    // terminal slows it down.
    const QString numbers = QStringLiteral(".output /dev/null\nSELECT numer_unikatowy_kasy, numer_raportu FROM raport_dobowy WHERE "
                                           "id_firma = %1 ORDER BY numer_unikatowy_kasy, numer_raportu;\n")
                                .arg(companyId);
    // One MAX query for each register, run by a single shell process, to match the loop over
    // NextReportNo below.
    QString maxima = QStringLiteral(".output /dev/null\n");
    for (int k = 0; k < registers; ++k)
        maxima += QStringLiteral("SELECT MAX(numer_raportu) FROM raport_dobowy WHERE id_firma = %1 AND numer_unikatowy_kasy = '%2';\n")
                      .arg(companyId)
                      .arg(BenchDeviceNo(k));

    std::vector<double> gets, shellGets, gapsMs, shellGaps, nexts, shellNexts;
    qsizetype got = 0, gapCount = 0;
    qint64 suggested = 0;
    // Each call and its shell script alternate within a run, so a slow spell of the machine tends
    // to touch both sides. ShellSeconds gives seconds, hence the factor of 1000 beside
    // BenchTimedMs.
    for (int i = 0; i < runs; ++i) {
        gets.push_back(BenchTimedMs([&] { got = repo.GetReports(from, to).size(); }));
        shellGets.push_back(ShellSeconds(file, year) * 1000);
        gapsMs.push_back(BenchTimedMs([&] { gapCount = repo.NumberingGaps().size(); }));
        shellGaps.push_back(ShellSeconds(file, numbers) * 1000);
        // One sample covers the whole round of registers, not a single call.
        nexts.push_back(BenchTimedMs([&] {
            suggested = 0;
            for (int k = 0; k < registers; ++k)
                suggested += repo.NextReportNo(BenchDeviceNo(k));
        }));
        shellNexts.push_back(ShellSeconds(file, maxima) * 1000);
    }
    // 2024 has 366 days, and the filled book is expected to be four reports short for each
    // register: 20 * 366 - 20 * 4 = 7,240.
    CheckBenchReference(got == qsizetype(registers) * 366 - qsizetype(registers) * 4, QStringLiteral("GetReports of 2024 gave %1 reports").arg(got));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("GetReports of 2024 (%1 reports)").arg(got)), BenchMedian(gets), BenchMedian(shellGets));
    PrintShellLine(qPrintable(QStringLiteral("NumberingGaps (%1 gaps)").arg(gapCount)), BenchMedian(gapsMs), BenchMedian(shellGaps));
    PrintShellLine(qPrintable(QStringLiteral("NextReportNo of %1 registers").arg(registers)), BenchMedian(nexts), BenchMedian(shellNexts));
    const double shell = BenchMedian(shellGets);
    // Without a positive shell time there is nothing to compare with: a zero or negative median
    // would make the limit one that no run could meet.
    if (shell > 0)
        CheckBenchGoal(BenchMedian(gets) <= 10 * shell, QStringLiteral("GetReports within 10 times of the shell"));
    return BenchExitCode();
}
