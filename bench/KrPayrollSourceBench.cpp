// The payroll-list source of the books: GetDocuments of a year of twelve approved lists of 1,000 items each,
// beside the sqlite3 shell reading the same lists, items and deductions. Runs alternate with the reference;
// medians are compared.
// Usage: bench_kr_payroll_source [employees=1000]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/PayrollBenchBook.h"
#include "ledger/links/uKrPayrollSource.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Builds a book of twelve approved lists, then times GetDocuments and the sqlite3 process in turn
// for five rounds, so that a change in the machine's load falls on both. A separate count at the
// end checks that the shell saw the whole book.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
    TPayrollBenchStore store;
    const QString& file = store.File;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;
    AddBenchEmployees(c, company, employees, [](int i) { return Currency::FromInt(4666 + 7 * (i % 1000)); },
                      [](int) { return EncodeDate(2024, 1, 1); });
    // Started after the employees are added, so the printed time covers the twelve lists alone.
    QElapsedTimer setup;
    setup.start();
    for (int month = 1; month <= 12; ++month) {
        TPayroll p = payroll.NewPayroll(company, 2025, month);
        payroll.SavePayroll(p, QStringLiteral("bench"));
        payroll.AddEmployees(p.Id, QStringLiteral("bench"));
        payroll.ApprovePayroll(p.Id, QStringLiteral("bench"));
    }
    std::printf("book: %d employees, 12 approved lists of 2025 (made in %.1f s)\n", employees, double(setup.elapsed()) / 1000);

    TKrPayrollSource source(&payroll, kpdMonthEnd);
    // The LEFT JOIN keeps an item without deductions as one row and gives an item with two
    // deductions two rows. The count is therefore at least 12 for each employee, 12,000 by
    // default, and is checked with >= and not for equality.
    const QString reference = QStringLiteral(
        "SELECT count(*) FROM lista_plac l JOIN lista_plac_pozycja p ON p.id_lista_plac = l.id "
        "LEFT JOIN lista_plac_potracenie d ON d.id_lista_plac_pozycja = p.id WHERE l.id_firma = %1 AND l.stan = 2;")
                                  .arg(company);
    std::vector<double> ours, shell;
    qsizetype lines = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const TKrSourceDocuments documents = source.GetDocuments(company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        // Set back in each round, so the printed figure is the lines of one read and not of five.
        lines = 0;
        for (const TKrSourceDocument& d : documents)
            lines += d.Lines.size();
        CheckBenchReference(documents.size() == 12, QStringLiteral("%1 documents, not 12").arg(documents.size()));
        QProcess p;
        t.restart();
        // The timer was restarted just before, so the shell's figure includes starting the process
        // and passing its rows as text through the pipe.
        p.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT * FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
                                                                 "LEFT JOIN lista_plac_potracenie d ON d.id_lista_plac_pozycja = p.id "
                                                                 "WHERE l.id_firma = %1 AND l.stan = 2;").arg(company)});
        p.closeWriteChannel();
        // Blocks without a time limit until output comes, and ends when there is no more. Dropping
        // each chunk at once keeps the whole result from piling up in the QProcess buffer.
        while (p.waitForReadyRead(-1))
            p.readAllStandardOutput();
        if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
            break;
        shell.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {file, reference});
    if (BenchProcessFinished(count, QStringLiteral("sqlite3")))
        CheckBenchReference(count.readAllStandardOutput().trimmed().toLongLong() >= 12LL * employees, QStringLiteral("the shell read fewer items"));
    std::printf("person lines: %lld\n", static_cast<long long>(lines));
    // Empty when the first sqlite3 run failed; there is then no median to divide by.
    if (!shell.empty())
        std::printf("GetDocuments %.1f ms, sqlite3 reading the items %.1f ms, ratio %.2f\n", BenchMedian(ours), BenchMedian(shell),
                    BenchMedian(ours) / BenchMedian(shell));
    return BenchExitCode();
}
