// The holiday benefit window's full reload on a large company: LoadAll offscreen for 1,000 employees with a
// year of leave (two weeks in summer and single days through the year) and 600 benefits recorded, beside
// the sqlite3 shell reading the same rows.
// Usage: bench_holiday_benefit_window [employees=1000]

#include "bench/AdditionsWindowBench.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/windows/uHolidayBenefitForm.h"
#include "payroll/model/uPayrollAbsence.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Fills a payroll book with generated employees, leaves and benefits, then times the form's
// LoadAll beside an SQL script and checks what the form ended up with. The counts taken while
// filling serve twice, in the printed label and in the check. The fill has to be committed before
// the timing starts, and the check reads the state left by the last reload, so it comes after
// PrintAdditionsReloads.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 and is raised to 2, the smallest size that still yields a
    // benefit: 2 * 3 / 5 = 1, while 1 * 3 / 5 = 0.
    const int employees = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000;
    const int benefits = employees * 3 / 5;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;

    QElapsedTimer fill;
    fill.start();
    const QList<qint32> persons = AddBenchEmployees(c, store.Company, employees, [](int) { return Currency::FromInt(6000); },
                                                    [](int) { return EncodeDate(2020, 1, 1); });
    // One transaction for all rows: at 1000 employees that is 9000 leaves and 600 benefits, which
    // SQLite would otherwise commit one by one.
    c.StartTransaction();
    TDbQuery leave(c, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, "
                                     "inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (:f, :o, :r, :od, :do, 0, 0, 0, 0, 0, 0)"));
    TDbQuery benefit(c, QStringLiteral("INSERT INTO swiadczenie_urlopowe (id_firma, id_umowa_wykonawca, rok, urlop_od, kwota, rok_wyplaty, "
                                       "miesiac_wyplaty, id_lista_plac, utworzyl, data_utworzenia, wersja) "
                                       "VALUES (:f, :o, 2025, :u, 1500, 2025, 6, 0, 'bench', '2025-06-01 00:00:00.000', 0)"));
    int leaves = 0;
    for (int i = 0; i < employees; ++i) {
        // Two weeks from a Monday between June and August, then a day off every month.
        const TDateTime summer = EncodeDate(2025, 6, 2) + 7 * (i % 12);
        // From Monday to the Friday of the following week. For i = 11 the start is 77 days after 2
        // June, so the block runs from 18 to 29 August.
        QList<QPair<TDateTime, TDateTime>> days{{summer, summer + 11}};
        // June to September are left out, so no single day overlaps a summer block. Eight months
        // remain, which makes nine leaves per employee.
        for (int m = 1; m <= 12; ++m)
            if (m < 6 || m > 9)
                days << QPair<TDateTime, TDateTime>{EncodeDate(2025, m, 14), EncodeDate(2025, m, 14)};
        for (const auto& [from, to] : days) {
            SetParamInt(leave, QStringLiteral("f"), store.Company);
            SetParamInt(leave, QStringLiteral("o"), persons[i]);
            SetParamInt(leave, QStringLiteral("r"), AbsenceKindToDb(TAbsenceKind::akLeave));
            SetParamDate(leave, QStringLiteral("od"), from);
            SetParamDate(leave, QStringLiteral("do"), to);
            leave.ExecSQL();
            ++leaves;
        }
        // The first employees in persons get a benefit dated to the start of their own summer
        // leave.
        if (i < benefits) {
            SetParamInt(benefit, QStringLiteral("f"), store.Company);
            SetParamInt(benefit, QStringLiteral("o"), persons[i]);
            SetParamDate(benefit, QStringLiteral("u"), summer);
            benefit.ExecSQL();
        }
    }
    c.Commit();
    // Gathers statistics once the rows are in, so the query planner works from the real contents
    // of the tables.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d employees, %d leaves of 2025, %d benefits; filled in %.1f s\n", employees, leaves, benefits, fill.nsecsElapsed() / 1e9);

    TfrmHolidayBenefits form(nullptr, &store.Payroll, AdditionsBenchCompany(store), AdditionsBenchEditor(), EncodeDate(2025, 6, 16));
    form.Benefits().SetBasicWriteOffFunc([](qint32, int) { return Currency::FromInt(1700); });

    // The leave window is 2025 widened by 14 days before and 45 days after; the two comparisons
    // keep each leave that overlaps it. Output goes to /dev/null, so rows are produced without
    // being printed.
    const QString sql =
        QStringLiteral(".output /dev/null\n"
                       "SELECT * FROM swiadczenie_urlopowe_ustawienia WHERE id_firma = %1 AND rok = 2025;\n"
                       "SELECT u.*, w.nazwisko, w.imie FROM umowa_o_prace u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca "
                       "WHERE u.id_firma = %1 ORDER BY w.nazwisko, w.imie, u.id;\n"
                       "SELECT * FROM nieobecnosc WHERE id_firma = %1 AND data_do >= '2024-12-18' AND data_od <= '2026-02-14' "
                       "ORDER BY id_umowa_wykonawca, data_od;\n"
                       "SELECT b.*, w.nazwisko, w.imie FROM swiadczenie_urlopowe b JOIN umowa_wykonawca w ON w.id = b.id_umowa_wykonawca "
                       "WHERE b.id_firma = %1 AND b.rok = 2025 ORDER BY w.nazwisko, w.imie, b.id;\n"
                       "SELECT * FROM lista_plac WHERE id_firma = %1;\n")
            .arg(store.Company);
    PrintAdditionsReloads(store, QStringLiteral("LoadAll, %1 employees, %2 leaves, %3 benefits").arg(employees).arg(leaves).arg(benefits),
                          sql, [&] { form.LoadAll(); });
    int paid = 0;
    for (const THolidayCandidate& cand : form.Candidates())
        if (cand.BenefitId != 0)
            ++paid;
    // Every employee must be listed, and the benefits must agree both in the paid list and in the
    // candidates that carry a benefit id: 1000, 600 and 600 by default.
    const bool right = form.Candidates().size() == employees && form.Paid().size() == benefits && paid == benefits;

    if (!right)
        std::printf("  the window lists %d entitled and %d benefits (%d paid), not the book's %d and %d\n",
                    static_cast<int>(form.Candidates().size()), static_cast<int>(form.Paid().size()), paid, employees, benefits);
    return BenchExitCode(right ? 0 : 1);
}
