// The payer's registrations and payments: TPayerDeclarations::Registrations of a company with 1,000
// employees (1,500 employment contracts, 2,000 statements) and 500 mandates, and TPayerPayments::ForMonth
// of its December, beside the sqlite3 shell reading the same contracts, statements and items.
// Usage: bench_payer_registrations [employees=1000]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/declarations/uPayerPayments.h"
#include "payroll/declarations/uPayerRegistrations.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// Fills a payroll book with employees, second contracts, statements and mandates, then times the
// registrations and the December payments over five rounds. In each round the sqlite3 shell reads
// the stored rows, and its median is the divisor of both ratios. The rates provider answers every
// day with default-constructed rates and is set on the repository before the timed calls. A failed
// shell is reported as a negative time, which ends the rounds early.
struct TBenchContractRates : IContractRatesProvider {
    TContractRates RatesOn(TDateTime) override { return TContractRates(); }
};

// Runs ASql in the sqlite3 shell and returns the milliseconds from before the process start to its
// end, or -1 when the run failed. The rows are thrown away.
double ShellMs(const QString& AFile, const QString& ASql)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {AFile, ASql});
    // Nothing is sent to the shell's input, so it gets an end of file at once and cannot wait for
    // more.
    p.closeWriteChannel();
    // Draining the output as it comes keeps the rows from piling up in memory. The wait has no
    // time limit and turns false when the process ends or did not start.
    while (p.waitForReadyRead(-1))
        p.readAllStandardOutput();
    if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;
    payroll.Persons().SetRates(std::make_shared<TBenchContractRates>());
    // The second callback spreads the dates over the months of 2024: index 0 gives 1 January, 11
    // gives 1 December and 12 gives 1 January again.
    const QList<qint32> persons = AddBenchEmployees(c, company, employees, [](int) { return Currency::FromInt(6000); },
                                                    [](int i) { return EncodeDate(2024, 1 + i % 12, 1); });
    // One transaction for all the inserts spares SQLite a commit for each row.
    c.StartTransaction();
    // The first half of the employees get a second contract, so 1,000 employees have 1,500.
    for (int i = 0; i < employees / 2; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, stanowisko, "
                                 "etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, kod_zawodu, wersja) "
                                 "VALUES (%1, %2, 'UP/B/%3', 3, '2025-06-01 00:00:00.000', '2025-06-01 00:00:00.000', 'Kierownik', 1, 1, 1, 8000, 0, 1, "
                                 "'121901', 0)")
                      .arg(company)
                      .arg(persons[i])
                      .arg(i + 1));
    // Two statements per employee. day[3] is the last digit of the year, so the pension right is
    // set just in the 2025 statement of indexes 0, 10, 20 and so on: for them it changes from 0 to
    // 1 on 1 May 2025.
    for (int i = 0; i < employees; ++i)
        for (const char* day : {"2024-01-01", "2025-05-01"})
            c.ExecSQL(QStringLiteral("INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, prawo_do_emerytury) VALUES (%1, '%2 00:00:00.000', %3)")
                          .arg(persons[i])
                          .arg(QString::fromLatin1(day))
                          .arg(i % 10 == 0 && day[3] == '5' ? 1 : 0));
    for (int i = 0; i < employees / 2; ++i) {
        c.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (%1, 'Jan', 'Zleceniobiorca%2', "
                                 "'%3', 'PL', 1)")
                      .arg(company)
                      .arg(i + 1)
                      .arg(90010100000LL + i, 11, 10, QLatin1Char('0')));
        // MAX(id) finds the person inserted just before, so the two inserts must stay together and
        // in this order.
        c.ExecSQL(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, data_zakonczenia, przedmiot, "
                                 "sposob_wynagrodzenia, kwota) VALUES (%1, (SELECT MAX(id) FROM umowa_wykonawca), 1, 'UZ/%2', '2025-03-01 00:00:00.000', "
                                 "'2025-03-02 00:00:00.000', '2025-09-30 00:00:00.000', 'Prace', 1, 3000)")
                      .arg(company)
                      .arg(i + 1));
    }
    c.Commit();

    std::vector<double> registrations, payments, shell;
    qsizetype found = 0;
    for (int round = 0; round < 5; ++round) {
        // The count leaves the lambda through found, and the value of the last round is checked
        // after the loop.
        registrations.push_back(BenchTimedMs([&] { found = TPayerDeclarations::Registrations(payroll, company, EncodeDate(2025, 12, 31)).size(); }));
        TCompany firm;
        firm.Id = company;
        firm.Nip = QStringLiteral("5260250274");
        payments.push_back(BenchTimedMs([&] { TPayerPayments::ForMonth(payroll, firm, 2025, 12, {}); }));
        const double ms = ShellMs(store.File, QStringLiteral("SELECT * FROM umowa_o_prace WHERE id_firma = %1; SELECT * FROM umowa WHERE id_firma = %1; "
                                                            "SELECT s.* FROM umowa_oswiadczenie s JOIN umowa_wykonawca w ON w.id = s.id_umowa_wykonawca "
                                                            "WHERE w.id_firma = %1; SELECT * FROM lista_plac_pozycja;")
                                                 .arg(company));
        // The rounds stop at the first failed shell. The other two lists then hold one time more
        // than this one.
        if (ms < 0)
            break;
        shell.push_back(ms);
    }
    // Fewer registrations than employees would mean that the times were taken on incomplete data.
    CheckBenchReference(found >= employees, QStringLiteral("%1 registrations for %2 employees").arg(found).arg(employees));
    std::printf("company: %d employees (%d contracts, %d statements), %d mandates; %lld registrations\n", employees, employees + employees / 2,
                2 * employees, employees / 2, static_cast<long long>(found));
    // Without a single shell time there is no divisor, so the times and ratios are left out.
    if (!shell.empty()) {
        std::printf("Registrations %.1f ms, sqlite3 reading the contracts, statements and items %.1f ms, ratio %.2f\n", BenchMedian(registrations),
                    BenchMedian(shell), BenchMedian(registrations) / BenchMedian(shell));
        std::printf("ForMonth of December %.1f ms, ratio %.2f\n", BenchMedian(payments), BenchMedian(payments) / BenchMedian(shell));
    }
    return BenchExitCode();
}
