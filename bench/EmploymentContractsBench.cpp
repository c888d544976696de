// The contracts list on a large company: LoadContracts of the employment contracts window, offscreen, for
// 5,000 contracts with two changes of terms each, beside the sqlite3 shell reading the same rows (the
// contracts with their persons and every change of the company's contracts).
// Usage: bench_employment_contracts [contracts=5000]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Fills a payroll book with one contract for each employee and two changes of terms for each
// contract, then times the contracts window's list against the sqlite3 shell. The book is filled
// and analysed before the window is built, and the window is built once, so the rounds time
// LoadContracts and not the setup. The grid left by the last round is then checked, and the result
// of that check goes into the exit code.
int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that line. A platform chosen by the caller or an existing display is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; the max turns that and negative counts into 1,
    // so the check at the end has a row 0 to read.
    const int contracts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;

    QElapsedTimer fill;
    fill.start();
    AddBenchEmployees(c, store.Company, contracts, [](int) { return Currency::FromInt(5200); }, [](int) { return EncodeDate(2024, 1, 1); });
    // Each pass is one INSERT from a SELECT over the company's contracts, so 5,000 contracts get
    // 10,000 changes in two statements. The pay is copied from the contract; the passes differ
    // only in day and position.
    for (const auto& [day, position] : {std::pair{"2024-07-01 00:00:00.000", "Starszy specjalista"}, std::pair{"2025-01-01 00:00:00.000", "Kierownik"}})
        c.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace_zmiana (id_umowa_o_prace, obowiazuje_od, stanowisko, etat_licznik, etat_mianownik, "
                                 "wynagrodzenie, stawka_godzinowa, utworzyl, data_utworzenia) SELECT id, '%1', '%2', 1, 1, wynagrodzenie, 0, "
                                 "'bench', '2023-12-20 00:00:00.000' FROM umowa_o_prace WHERE id_firma = %3")
                      .arg(QLatin1String(day), QString::fromUtf8(position))
                      .arg(store.Company));
    // ANALYZE keeps its statistics in the database file, so the query planner has them both here
    // and in the shell.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d contracts with %d changes of terms; filled in %.1f s\n", contracts, 2 * contracts, fill.nsecsElapsed() / 1e9);

    TCompany company;
    company.Id = store.Company;
    company.ShortName = QStringLiteral("Firma");
    TPayrollAccess access;
    access.UserName = QStringLiteral("bench");
    access.Employment = {upView, upAdd, upEdit, upDelete, upPrint};
    // 16 June 2025 is later than both changes, so the terms from 1 January 2025 apply and the
    // check can expect their position.
    TfrmEmploymentContracts form(nullptr, &store.Payroll, company, access, EncodeDate(2025, 6, 16), QStringList{});

    const QString sql = QStringLiteral(".output /dev/null\n"
                                       "SELECT u.*, w.nazwisko, w.imie FROM umowa_o_prace u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca "
                                       "WHERE u.id_firma = %1 ORDER BY u.data_rozpoczecia DESC, u.id DESC;\n"
                                       "SELECT z.* FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace "
                                       "WHERE u.id_firma = %1 ORDER BY z.id_umowa_o_prace, z.obowiazuje_od, z.id;\n")
                            .arg(store.Company);
    std::vector<double> ours, shell;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        form.LoadContracts(0);
        ours.push_back(BenchMs(t));
        // The shell's time comes in seconds and is scaled to the milliseconds of the other series.
        shell.push_back(ShellSeconds(store.File, sql) * 1000);
    }
    // Every contract is in force on the day, with the terms of the second change.
    const bool right = form.Items().size() == contracts && form.View()->RecordCount() == contracts &&
                       GetGridValue(form.View(), 0, 4).toString() == QStringLiteral("Kierownik");

    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("LoadContracts, %1 contracts, %2 changes").arg(contracts).arg(2 * contracts)), BenchMedian(ours),
                   BenchMedian(shell));
    if (!right)
        std::printf("  the list shows %d rows, not the book's %d with the second change's position\n", static_cast<int>(form.Items().size()),
                    contracts);
    return BenchExitCode(right ? 0 : 1);
}
