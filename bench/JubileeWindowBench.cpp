// The jubilee awards window's full reload on a large company: LoadAll offscreen for 1,000 employees with
// 6 thresholds, 2,000 earlier employment periods and 500 awards (the next-award column asks the right day
// per employee and threshold), beside the sqlite3 shell reading the same rows.
// Usage: bench_jubilee_window [employees=1000]

#include "bench/AdditionsWindowBench.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/windows/uJubileeForm.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 2, so that half of it still leaves one employee with an award.
    const int employees = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000;
    const int awards = employees / 2;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;

    QElapsedTimer fill;
    fill.start();
    // Starts a week apart from 2000 on: some reach 25 years within the forecast's months.
    const QList<qint32> persons =
        AddBenchEmployees(c, store.Company, employees, [](int i) { return Currency::FromInt(4000 + i % 3000); },
                          [](int i) { return EncodeDate(2000, 1, 1) + 7 * i; });
    TPayrollBonusRepository bonuses(&store.Payroll);
    // Pairs of years and percent. The check after the reload expects these 6 thresholds, so the
    // count there has to change with this list.
    bonuses.SaveJubileeThresholds(store.Company,
                                  {{20, Currency::FromInt(75)}, {25, Currency::FromInt(100)}, {30, Currency::FromInt(150)},
                                   {35, Currency::FromInt(200)}, {40, Currency::FromInt(300)}, {45, Currency::FromInt(400)}},
                                  QStringLiteral("bench"));
    // The periods and awards go in under one transaction, which spares SQLite a commit for each
    // row.
    c.StartTransaction();
    TDbQuery period(c, QStringLiteral("INSERT INTO staz_okres (id_firma, id_umowa_wykonawca, data_od, data_do, pracodawca, zmienil, data_modyfikacji) "
                                      "VALUES (:f, :o, :od, :do, 'Huta', 'bench', '2025-01-02 00:00:00.000')"));
    // The fixed figures agree with the first threshold: 20 years at 75 percent of a base of 5000
    // make 3750.
    TDbQuery award(c, QStringLiteral("INSERT INTO nagroda_jubileuszowa (id_firma, id_umowa_wykonawca, lata, data_nabycia, procent, podstawa, kwota, "
                                     "rok_wyplaty, miesiac_wyplaty, id_lista_plac, utworzyl, data_utworzenia, wersja) "
                                     "VALUES (:f, :o, 20, :d, 75, 5000, 3750, 2024, 3, 0, 'bench', '2024-03-01 00:00:00.000', 0)"));
    for (int i = 0; i < employees; ++i) {
        // The two periods run from 1990-01-01 to 1992-06-30 and from 1994-01-01 to 1996-06-30.
        // They do not overlap and both end before the earliest start in 2000, so each employee
        // brings five earlier years that count no day twice.
        for (int p = 0; p < 2; ++p) {
            SetParamInt(period, QStringLiteral("f"), store.Company);
            SetParamInt(period, QStringLiteral("o"), persons[i]);
            SetParamDate(period, QStringLiteral("od"), EncodeDate(1990 + 4 * p, 1, 1));
            SetParamDate(period, QStringLiteral("do"), EncodeDate(1992 + 4 * p, 6, 30));
            period.ExecSQL();
        }
        // The first half of the employees, those with the earliest starts, get one award each.
        if (i < awards) {
            SetParamInt(award, QStringLiteral("f"), store.Company);
            SetParamInt(award, QStringLiteral("o"), persons[i]);
            SetParamDate(award, QStringLiteral("d"), EncodeDate(2024, 3, 1));
            award.ExecSQL();
        }
    }
    c.Commit();
    // Run after the commit, over the full tables, so that SQLite plans the window's queries and
    // the shell's with statistics of the real row counts.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d employees, 6 thresholds, %d earlier periods, %d awards; filled in %.1f s\n", employees, 2 * employees, awards,
                fill.nsecsElapsed() / 1e9);

    // The day is fixed, so the forecast does not depend on when the benchmark is run. With 1,000
    // employees the starts reach from 2000-01-01 to 2019-02-23, and on this day the first employee
    // has just passed 25 years without counting the earlier periods.
    TfrmJubilee form(nullptr, &store.Payroll, AdditionsBenchCompany(store), AdditionsBenchEditor(), EncodeDate(2025, 6, 16));

    // The output goes to /dev/null so that the shell is timed on reading rows and not on printing
    // them. A single arg() puts the company into all five queries, since they share %1.
    const QString sql =
        QStringLiteral(".output /dev/null\n"
                       "SELECT * FROM nagroda_jubileuszowa_prog WHERE id_firma = %1 ORDER BY lata;\n"
                       "SELECT a.*, w.nazwisko, w.imie FROM nagroda_jubileuszowa a JOIN umowa_wykonawca w ON w.id = a.id_umowa_wykonawca "
                       "WHERE a.id_firma = %1 ORDER BY a.data_nabycia, a.id;\n"
                       "SELECT u.*, w.nazwisko, w.imie FROM umowa_o_prace u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca "
                       "WHERE u.id_firma = %1 ORDER BY w.nazwisko, w.imie, u.id;\n"
                       "SELECT * FROM staz_okres WHERE id_firma = %1 ORDER BY id_umowa_wykonawca, data_od, id;\n"
                       "SELECT * FROM pracownik_staz WHERE id_firma = %1;\n")
            .arg(store.Company);
    // The lambda works on the form itself, so the lists checked below are the ones its LoadAll
    // left behind.
    PrintAdditionsReloads(store, QStringLiteral("LoadAll, %1 employees, %2 periods, %3 awards").arg(employees).arg(2 * employees).arg(awards),
                          sql, [&] { form.LoadAll(); });
    // Guards against a fast time from a reload that lost rows. Employees, awards and thresholds
    // have known counts; the forecast has none computed here, so it must merely not be empty.
    const bool right = form.Employees().size() == employees && form.Awards().size() == awards && form.Thresholds().size() == 6 &&
                       !form.Forecast().isEmpty();

    std::printf("  forecast rows: %d\n", static_cast<int>(form.Forecast().size()));
    if (!right)
        std::printf("  the window shows %d employees and %d awards, not the book's %d and %d\n", static_cast<int>(form.Employees().size()),
                    static_cast<int>(form.Awards().size()), employees, awards);
    return BenchExitCode(right ? 0 : 1);
}
