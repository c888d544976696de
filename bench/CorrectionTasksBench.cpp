// The list "Korekty do zrobienia" of a busy company: 20,000 tasks added (a quarter of them equal to tasks
// still open, so they refresh instead of inserting) and a tenth of the rows closed, in a book with a second
// company of as many tasks. Times Add, then List (open only and all) and OpenCount, beside the sqlite3 shell
// running the same SELECT and ORDER BY; the goal is List within 5 times of the shell.
// Usage: bench_correction_tasks [tasks] [runs]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "corrections/uCorrectionRepository.h"
#include "db/uDbTransaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Depends on nothing but its arguments, so the same company and index always give an equal task.
// The fill uses this to produce repeats on purpose. Index 7, for example, gives source 3,
// EwidencjaVAT, year 2021 and month 8.
TCorrectionTask BenchCorrectionTask(int ACompanyId, int AIndex)
{
    // Three neighbouring indexes share one source document. They still make different tasks,
    // because the year and month move with the index: 6 and 7 both have source 3 but fall in
    // 7/2020 and 8/2021.
    const int source = AIndex / 3 + 1;
    return NewCorrectionTask(ACompanyId, AIndex % 3 == 2 ? QStringLiteral("VAT-UE") : QStringLiteral("EwidencjaVAT"),
                             AIndex % 3 == 2 ? TCorrectionLedgerKind::clkVatUe : TCorrectionLedgerKind::clkJpkVat, 2020 + AIndex % 6,
                             1 + AIndex % 12, TCorrectionEvent::ceApprovedInClosedPeriod, TCorrectionSourceKind::cskPurchase, source,
                             QStringLiteral("FV/%1/2025").arg(source), QStringLiteral("Korekta JPK_VAT - dopisać zakup FV/%1").arg(source),
                             QStringLiteral("JPK_VAT przyjęty (UPO)"), Currency::FromString(QStringLiteral("230.00")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("korekty.db"));
    RegisterCorrectionMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    // Just the next id, used to put foreign rows in the same table, so the filter by company has
    // something to leave out.
    const int other = company + 1;
    SignInBenchAdmin();
    TCorrectionRepository repo(&c);

    // Three quarters new tasks, then one quarter again while they are open.
    const int distinct = count - count / 4;
    // Counts the calls where Add returned true; the rest are reported below as refreshed.
    int inserted = 0;
    const double addMs = BenchTimedMs([&] {
        // All the Adds share one transaction, and the measured time includes running it to its
        // end.
        RunInTransaction(c, [&] {
            for (int i = 0; i < count; ++i) {
                // From index distinct on, the numbering starts again at 0. With 20,000 tasks,
                // passes 15,000 to 19,999 repeat tasks 0 to 4,999.
                TCorrectionTask t = BenchCorrectionTask(company, i < distinct ? i : i - distinct);
                inserted += repo.Add(t, QStringLiteral("admin")) ? 1 : 0;
                // The other company never repeats an index. Adding its task in the same pass mixes
                // the rows of both companies in the table.
                TCorrectionTask o = BenchCorrectionTask(other, i);
                repo.Add(o, QStringLiteral("admin"));
            }
        });
    });
    // Closing waits until every Add is done, because the repeats above must find their tasks still
    // open. By default there are 15,000 + 20,000 rows, and a step of 10 closes 3,500 of them.
    RunInTransaction(c, [&] {
        for (int id = 1; id <= distinct + count; id += 10)
            repo.Close(id, TCorrectionState::cstDone, QStringLiteral("admin"), QStringLiteral("zrobione - ewidencja zgodna"));
    });
    c.ExecSQL(QStringLiteral("ANALYZE"));
    // Each pass makes two Adds, hence 2 * count: 400 ms for 20,000 passes is 10 µs per Add.
    std::printf("Book: %d tasks added for the company (%d new rows, %d refreshed) and %d for another, in %.1f ms (%.1f µs per Add)\n",
                count, inserted, count - inserted, count, addMs, addMs * 1000 / (2 * count));

    // Shared by both list queries, so the open and the full list read the same columns and differ
    // only in the filter.
    const QString columns = QStringLiteral(
        "id, id_firma, klucz_ewidencji, rodzaj, rok, miesiac, zdarzenie, rodzaj_zrodla, id_zrodla, opis_zrodla, opis, szczegoly, kwota, stan, "
        "data_utworzenia, utworzyl, data_zamkniecia, zamknal, uwaga_zamkniecia");
    const QString openSql = QStringLiteral(".output /dev/null\nSELECT %1 FROM korekta_do_zrobienia WHERE id_firma = %2 AND stan = 1 "
                                           "ORDER BY rok, miesiac, rodzaj, id;\n")
                                .arg(columns)
                                .arg(company);
    const QString allSql = QStringLiteral(".output /dev/null\nSELECT %1 FROM korekta_do_zrobienia WHERE id_firma = %2 ORDER BY rok, miesiac, rodzaj, id;\n")
                               .arg(columns)
                               .arg(company);
    const QString countSql = QStringLiteral(".output /dev/null\nSELECT COUNT(*) FROM korekta_do_zrobienia WHERE id_firma = %1 AND stan = 1;\n").arg(company);

    std::vector<double> open, shellOpen, all, shellAll, counts, shellCounts;
    qsizetype openRows = 0, allRows = 0;
    int openCount = 0;
    for (int i = 0; i < runs; ++i) {
        // The returned list is a temporary inside the lambda, so the time covers building it and
        // freeing it as well.
        open.push_back(BenchTimedMs([&] { openRows = repo.List(company, true).size(); }));
        // The shell runs right after each call of ours, so a change in the machine's load affects
        // both sides alike.
        shellOpen.push_back(ShellSeconds(file, openSql) * 1000);
        all.push_back(BenchTimedMs([&] { allRows = repo.List(company, false).size(); }));
        shellAll.push_back(ShellSeconds(file, allSql) * 1000);
        counts.push_back(BenchTimedMs([&] { openCount = repo.OpenCount(company); }));
        shellCounts.push_back(ShellSeconds(file, countSql) * 1000);
    }
    // Checks the figures before they are printed: the full list must hold exactly the distinct
    // tasks (15,000 by default), the open list must agree with OpenCount, and it must be shorter
    // than the full one, which shows that the closing took effect.
    CheckBenchReference(allRows == distinct && openRows == openCount && openRows < allRows,
                        QStringLiteral("List gave %1 open and %2 rows, OpenCount %3").arg(openRows).arg(allRows).arg(openCount));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("List, open only (%1 tasks)").arg(openRows)), BenchMedian(open), BenchMedian(shellOpen));
    PrintShellLine(qPrintable(QStringLiteral("List, all (%1 tasks)").arg(allRows)), BenchMedian(all), BenchMedian(shellAll));
    PrintShellLine("OpenCount", BenchMedian(counts), BenchMedian(shellCounts));
    const double shell = BenchMedian(shellAll);
    // Without a positive shell time for the full list there is nothing to compare with, and the
    // goal is not judged. Otherwise both lists must meet it: against a shell median of 20 ms, List
    // may take up to 100 ms.
    if (shell > 0)
        CheckBenchGoal(BenchMedian(all) <= 5 * shell && BenchMedian(open) <= 5 * BenchMedian(shellOpen),
                       QStringLiteral("List within 5 times of the shell"));
    return BenchExitCode();
}
