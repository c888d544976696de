// The books' fiscal source over a year of a shop chain: 20 registers, a final report a day with five rate
// lines (about 7,300 reports), 12 of the registers assigned to cash desks. Times GetDocuments of the year
// beside the sqlite3 shell reading the same reports and rate lines; the goal is within 10 times of the shell.
// Usage: bench_kr_fiscal_source [registers] [runs]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/FiscalBenchBook.h"
#include "finance/cash/uCashDeskRepository.h"
#include "ledger/links/uKrFiscalSource.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Builds the fiscal book, assigns desks to the first registers, then lets GetDocuments and the
// shell read the same date range in turn. The result is checked twice at the end: the number of
// documents, and the time against the shell's.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int registers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fiscal.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const TDateTime start = EncodeDate(2025, 1, 1);
    RegisterCashDeskMigrations();
    const int companyId = OpenFiscalBenchBook(c, file, registers, start);
    TCashDeskRepository cash(&c, companyId);
    cash.CreateSchema();
    TKrFiscalCashDesks desks;
    // The number of desks is limited by the number of registers: a run with 5 registers gives 5
    // desks, the default 20 gives 12 and leaves 8 registers without one. Both cases of the source
    // are then exercised.
    for (int k = 0; k < std::min(12, registers); ++k) {
        TCashDesk desk = TCashDesk::NewDesk(companyId, start);
        desk.Symbol = QStringLiteral("K%1").arg(k + 1);
        cash.SaveDesk(desk, QStringLiteral("bench"));
        // The desk's id is taken only after SaveDesk, when the desk is stored in the book.
        desks.append(InitKrFiscalCashDesk(BenchDeviceNo(k), desk.Id));
    }
    // The returned count is the expected result for the check below; 20 registers over 365 days
    // make 7,300 reports.
    const int reports = FillFiscalReports(c, companyId, registers, start, 365);
    // ANALYZE gathers the statistics that SQLite's planner uses to choose indexes. They are stored
    // in the file, so the shell profits from them as well as our own queries.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d registers (%lld with a cash desk), %d final reports of 2025 with five rate lines each\n", registers,
                static_cast<long long>(desks.size()), reports);

    const TDateTime from = EncodeDate(2025, 1, 1), to = EncodeDate(2025, 12, 31);
    const QString script = FiscalReportsShellScript(c, companyId, from, to);
    TKrFiscalReportSource source(&c, QString());
    source.SetDesks(desks);
    std::vector<double> ours, shell;
    TKrSourceDocuments documents;
    for (int i = 0; i < runs; ++i) {
        // The result is assigned to a variable outside the lambda, so the documents of the last
        // run remain for the checks after the loop.
        ours.push_back(BenchTimedMs([&] { documents = source.GetDocuments(companyId, from, to); }));
        shell.push_back(ShellSeconds(file, script) * 1000);
    }
    qsizetype withDesk = 0;
    // A document counts as having a desk when its KASA reference holds a positive id.
    for (const TKrSourceDocument& d : documents)
        withDesk += TKrNamedIdArrayHelper::IdOf(d.Refs, QStringLiteral("KASA")) > 0 ? 1 : 0;
    // One report must give one document. Without this check a source that skipped reports would
    // merely look faster.
    CheckBenchReference(documents.size() == reports, QStringLiteral("the year gave %1 of %2 documents").arg(documents.size()).arg(reports));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("TKrFiscalReportSource::GetDocuments of 2025 (%1 documents, %2 with a desk)")
                                  .arg(documents.size())
                                  .arg(withDesk)),
                   BenchMedian(ours), BenchMedian(shell));
    // The goal is judged only when the shell gave a time: with a shell median of 40 ms ours may
    // take up to 400 ms. With no reference the check is left out and does not count as a failure.
    if (BenchMedian(shell) > 0)
        CheckBenchGoal(BenchMedian(ours) <= 10 * BenchMedian(shell), QStringLiteral("the fiscal source within 10 times of the shell"));
    return BenchExitCode();
}
