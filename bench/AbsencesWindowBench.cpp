// The absences window on a large company, offscreen: LoadAbsences (the year's absences with their days, then
// the leave cards) and the leave cards of a year alone, for 500 employees with 5,000 absences in 2025, beside
// the sqlite3 shell reading the same rows; medians of the runs in ms, and the ratios. The repository's day
// pipeline of every employee alone shows how much of the list is the window's own work.
// Goals: at most 10 statements for the list, and the list within 2 times the shell.
// Usage: bench_absences_window [employees=500] [absences per employee=10] [runs=5]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/windows/uAbsencesForm.h"
#include "platform/data/DbMonitor.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each employee's absences of 2025, one every five weeks from Monday 6 January on: sickness of three days,
// annual leave of a week, unpaid leave of a day and care of two days in turn; in one transaction.
void AddYearAbsences(TDbConnection& C, int ACompany, const QList<qint32>& APersons, int APerPerson)
{
    static const struct {
        TAbsenceKind Kind;
        int Days;
    } kinds[] = {{TAbsenceKind::akSickness, 3}, {TAbsenceKind::akLeave, 7}, {TAbsenceKind::akUnpaidLeave, 1}, {TAbsenceKind::akCare, 2}};
    C.StartTransaction();
    TDbQuery absence(C, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, "
                                       "inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (:f, :o, :r, :od, :do, 0, 0, 0, 0, 0, 0)"));
    const TDateTime firstMonday = EncodeDate(2025, 1, 6);
    for (int p = 0; p < APersons.size(); ++p)
        for (int i = 0; i < APerPerson; ++i) {
            const auto& k = kinds[(p + i) % 4];
            const TDateTime day = firstMonday + 35 * (i % 10) + (i / 10) * 3 + p % 3;
            SetParamInt(absence, QStringLiteral("f"), ACompany);
            SetParamInt(absence, QStringLiteral("o"), APersons[p]);
            SetParamInt(absence, QStringLiteral("r"), AbsenceKindToDb(k.Kind));
            SetParamDate(absence, QStringLiteral("od"), day);
            SetParamDate(absence, QStringLiteral("do"), day + (k.Days - 1));
            absence.ExecSQL();
        }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int perPerson = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;

    QElapsedTimer fill;
    fill.start();
    const QList<qint32> persons = AddBenchEmployees(c, store.Company, employees, [](int i) { return Currency::FromInt(5000 + 10 * (i % 50)); },
                                                    [](int i) { return EncodeDate(2020, 1, 1) + (i % 1500); });
    AddYearAbsences(c, store.Company, persons, perPerson);
    c.ExecSQL(QStringLiteral("INSERT INTO urlop_korekta (id_firma, id_umowa_wykonawca, rok, godziny, opis, utworzyl, data_utworzenia) "
                             "SELECT id_firma, id, 2025, 16, 'Urlop zaległy', 'bench', '2025-01-02 00:00:00.000' FROM umowa_wykonawca "
                             "WHERE id_firma = %1 AND id % 5 = 0")
                  .arg(store.Company));
    c.ExecSQL(QStringLiteral("ANALYZE"));
    const int absences = employees * perPerson;
    std::printf("Book: %d employees, %d absences in 2025; filled in %.0f ms\n", employees, absences, BenchMs(fill));

    TCompany company;
    company.Id = store.Company;
    company.ShortName = QStringLiteral("Firma");
    company.Nip = QStringLiteral("5260250274");
    TPayrollAccess access;
    access.UserName = QStringLiteral("bench");
    access.Employment = {upView, upAdd, upEdit, upDelete};
    access.Payrolls = {upView, upPrint};
    QElapsedTimer built;
    built.start();
    TfrmAbsences form(nullptr, &store.Payroll, company, access, EncodeDate(2025, 6, 16));
    const double buildMs = BenchMs(built);

    // What the list and the cards read: the year's absences with their persons, then for the cards the
    // contracts, the employees, every absence of the company's persons with their payroll items and
    // contracts, and the adjustments of the year.
    const QString cardsSql = QStringLiteral(
                                 "SELECT * FROM umowa_o_prace WHERE id_firma = %1 ORDER BY data_rozpoczecia DESC, id DESC;\n"
                                 "SELECT * FROM umowa_wykonawca WHERE id_firma = %1 ORDER BY nazwisko, imie, id;\n"
                                 "SELECT n.*, w.nazwisko, w.imie FROM nieobecnosc n JOIN umowa_wykonawca w ON w.id = n.id_umowa_wykonawca "
                                 "WHERE w.id_firma = %1 ORDER BY n.id_umowa_wykonawca, n.data_od, n.id;\n"
                                 "SELECT p.* FROM lista_plac_pozycja p JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace WHERE u.id_firma = %1;\n"
                                 "SELECT k.*, w.nazwisko, w.imie FROM urlop_korekta k JOIN umowa_wykonawca w ON w.id = k.id_umowa_wykonawca "
                                 "WHERE k.id_firma = %1 AND k.rok = 2025 ORDER BY w.nazwisko, w.imie, k.id;\n")
                                 .arg(store.Company);
    const QString listSql = QStringLiteral(".output /dev/null\n"
                                           "SELECT n.*, w.nazwisko, w.imie FROM nieobecnosc n JOIN umowa_wykonawca w ON w.id = n.id_umowa_wykonawca "
                                           "WHERE n.id_firma = %1 AND n.data_od <= '2025-12-31 00:00:00.000' AND n.data_do >= '2025-01-01 00:00:00.000' "
                                           "ORDER BY n.data_od DESC, n.id DESC;\n")
                                .arg(store.Company) +
                            cardsSql;
    const QString leaveSql = QStringLiteral(".output /dev/null\n") + cardsSql;

    // The statements of one load of the list, and the commonest of them (ARDENO_BENCH_SQL=1 prints them).
    QHash<QString, int> seen;
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.Flag == TDbTraceFlag::Execute)
            ++seen[AEvent.SQL.left(160)];
    });
    form.LoadAbsences(0);
    RemoveSqlMonitor(monitor);
    int statements = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        statements += it.value();
        if (qEnvironmentVariableIsSet("ARDENO_BENCH_SQL"))
            std::printf("%6d  %s\n", it.value(), qPrintable(it.key()));
    }

    std::vector<double> listMs, listShell, leaveMs, leaveShell, daysMs;
    for (int run = 0; run < runs; ++run) {
        listMs.push_back(BenchTimedMs([&] { form.LoadAbsences(0); }));
        listShell.push_back(ShellSeconds(store.File, listSql) * 1000);
        leaveMs.push_back(BenchTimedMs([&] { form.LoadLeave(); }));
        leaveShell.push_back(ShellSeconds(store.File, leaveSql) * 1000);
        // The repository's share of the list: the day pipeline of every employee, without the window.
        daysMs.push_back(BenchTimedMs([&] {
            for (const qint32 person : persons)
                store.Payroll.AbsenceDays(person);
        }));
    }
    // Every absence is listed with its days, and every employee has a card with the year's entitlement.
    int withoutDays = 0;
    for (int i = 0; i < form.View()->RecordCount(); ++i)
        withoutDays += GetGridValue(form.View(), i, 5).toInt() > 0 ? 0 : 1;
    int withoutLeave = 0;
    for (const TLeaveCard& card : form.Cards())
        withoutLeave += card.Leave.EntitlementHours > Currency() ? 0 : 1;
    CheckBenchReference(form.Items().size() == absences && withoutDays == 0,
                        QStringLiteral("the list shows %1 absences (%2 without days), not %3").arg(form.Items().size()).arg(withoutDays).arg(absences));
    CheckBenchReference(form.Cards().size() == employees && withoutLeave == 0,
                        QStringLiteral("%1 leave cards (%2 without entitlement), not %3").arg(form.Cards().size()).arg(withoutLeave).arg(employees));
    CheckBenchReference(!form.StatusIsError(), QStringLiteral("the window reports: ") + form.StatusText());

    std::printf("Window built (first load) in %.1f ms. LoadAbsences runs %d statements for %d employees (goal <= 10).\n", buildMs,
                statements, employees);
    CheckBenchGoal(statements <= 10, QStringLiteral("LoadAbsences runs %1 statements, over 10").arg(statements));
    std::printf("Medians of %d (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("LoadAbsences, %1 absences + cards").arg(absences)), BenchMedian(listMs), BenchMedian(listShell));
    CheckBenchGoal(BenchMedian(listShell) > 0 && BenchMedian(listMs) <= 2 * BenchMedian(listShell),
                   QStringLiteral("LoadAbsences takes %1 times the shell, over 2").arg(BenchMedian(listMs) / std::max(BenchMedian(listShell), 1e-9), 0, 'f', 1));
    PrintShellLine(qPrintable(QStringLiteral("LoadLeave, %1 leave cards of 2025").arg(employees)), BenchMedian(leaveMs), BenchMedian(leaveShell));
    PrintShellLine(qPrintable(QStringLiteral("of the list: AbsenceDays of %1 employees").arg(employees)), BenchMedian(daysMs), BenchMedian(listShell));
    return BenchExitCode();
}
