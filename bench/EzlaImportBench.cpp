// The e-ZLA import of a company with 1,000 employees and 50,000 stored absences: Plan of 2,000 certificates
// (one new sick leave of each employee, every tenth interrupting an annual leave, and one certificate loaded
// before), then Apply of 500 ticked rows; each in ms beside the sqlite3 shell reading the same absences, and
// the ratios.
// Usage: bench_ezla_import [employees=1000] [runs=3]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "payroll/import/uEzlaImport.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Stores a company's absences, builds certificates whose outcome is known beforehand, and times
// TEzlaImport planning and then applying them. Pesel gives certificate p of the list its person
// number, and the dates and certificate numbers written to the book decide whether a row should be
// added, interrupt a leave or be skipped. Plan runs several times on the unchanged book; Apply
// writes, so it runs once, after the last Plan and on its rows. The counts are checked at both
// stages, so a fast but wrong result does not pass unnoticed.
QString Pesel(int AIndex)
{
    return QStringLiteral("%1").arg(85031500000LL + AIndex, 11, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    constexpr int absencesEach = 50;
    constexpr int applied = 500;
    TPayrollBenchStore store;
    const QString& file = store.File;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;
    const QList<qint32> persons = AddBenchEmployees(c, company, employees, [](int) { return Currency::FromInt(6000); },
                                                    [](int) { return EncodeDate(2015, 1, 1); });

    // Fifty absences of each employee, one every 40 days from 2020: two-day sick leaves with their certificates
    // ("ZB <person × 100 + n>"), with an annual leave in March 2025 for every tenth employee as the fiftieth.
    c.StartTransaction();
    TDbQuery absence(c, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, zaswiadczenie, podstawa, "
                                       "urlop_rodzaj, inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) "
                                       "VALUES (:f, :o, :r, :od, :do, :z, 0, 0, 0, 0, 0, 0)"));
    for (int p = 0; p < persons.size(); ++p)
        for (int i = 0; i < absencesEach; ++i) {
            // The leave replaces the last sick leave of persons 0, 10, 20 and so on, so every
            // employee still has fifty absences.
            const bool leave = i == absencesEach - 1 && p % 10 == 0;
            // The sick leaves nearest to the new certificates of 10 to 14 March 2025 start on 28
            // February (i = 47) and 9 April (i = 48), and each lasts two days. So only the annual
            // leave, 3 to 21 March, overlaps them.
            const TDateTime from = leave ? EncodeDate(2025, 3, 3) : EncodeDate(2020, 1, 6) + 40 * i;
            SetParamInt(absence, QStringLiteral("f"), company);
            SetParamInt(absence, QStringLiteral("o"), persons[p]);
            SetParamInt(absence, QStringLiteral("r"), AbsenceKindToDb(leave ? TAbsenceKind::akLeave : TAbsenceKind::akSickness));
            SetParamDate(absence, QStringLiteral("od"), from);
            SetParamDate(absence, QStringLiteral("do"), from + (leave ? 18 : 1));
            // Since i stays below 100, numbers of different persons cannot meet: person 0 has ZB
            // 100 to ZB 149, person 1 starts at ZB 200.
            SetParamText(absence, QStringLiteral("z"), leave ? QString() : QStringLiteral("ZB %1").arg((p + 1) * 100 + i));
            absence.ExecSQL();
        }
    c.Commit();

    TEzlaDocuments documents;
    for (int p = 0; p < persons.size(); ++p) {
        TEzlaDocument d;
        d.Series = QStringLiteral("ZC");
        d.Number = QString::number(p + 1);
        d.Pesel = Pesel(p);
        d.FirstName = QStringLiteral("Anna");
        d.LastName = QStringLiteral("Nazwisko%1").arg(p + 1);
        d.DateFrom = EncodeDate(2025, 3, 10);
        d.DateTo = EncodeDate(2025, 3, 14);
        d.Status = esIssued;
        documents << d;
        // The copy keeps the person and status; series, number and dates are then set to those of
        // the stored absence i = 7. For person 0 that is ZB 107, 12 to 13 October 2020. Index 7 is
        // a sick leave for everyone, so each employee has one certificate loaded before.
        TEzlaDocument again = d;
        again.Series = QStringLiteral("ZB");
        again.Number = QString::number((p + 1) * 100 + 7);
        again.DateFrom = EncodeDate(2020, 1, 6) + 40 * 7;
        again.DateTo = again.DateFrom + 1;
        documents << again;
    }

    const QString readScript = QStringLiteral(
        "SELECT n.*, w.nazwisko, w.imie FROM nieobecnosc n JOIN umowa_wykonawca w ON w.id = n.id_umowa_wykonawca WHERE n.id_firma = %1 ORDER BY n.data_od, n.id;\n"
        "SELECT * FROM umowa_wykonawca WHERE id_firma = %1;\n"
        "SELECT * FROM umowa_o_prace WHERE id_firma = %1;\n").arg(company);

    TEzlaImport import(&payroll, payroll.RequireCompany(company));
    std::vector<double> planMs, shellMs;
    TEzlaImportRows rows;
    for (int run = 0; run < runs; ++run) {
        // Each run overwrites the rows, so the checks and Apply below work on the last plan.
        planMs.push_back(PayrollBenchMs([&] { rows = import.Plan(documents); }));
        shellMs.push_back(ShellSeconds(file, readScript) * 1000);
    }
    int adds = 0, interrupts = 0, skips = 0;
    for (const TEzlaImportRow& row : rows) {
        // A comparison adds 1 when true and 0 when false.
        adds += row.Action == eaAdd;
        interrupts += row.Action == eaInterruptLeave;
        skips += row.Action == eaSkip;
    }
    // Rounds up, because person 0 already has a leave: 1,000 employees give 100 leaves, and 15
    // give 2 (persons 0 and 10).
    const int leaves = (persons.size() + 9) / 10;
    // For 1,000 employees the plan must hold 2,000 rows: 900 added, 100 interrupting and 1,000
    // skipped.
    CheckBenchReference(rows.size() == 2 * persons.size() && adds == persons.size() - leaves && interrupts == leaves && skips == persons.size(),
                        QStringLiteral("the plan gives %1 added, %2 interrupting and %3 skipped rows").arg(adds).arg(interrupts).arg(skips));

    // The first rows that add absences, in the plan's order, ticked alone.
    int ticked = 0;
    for (TEzlaImportRow& row : rows) {
        // Selected is set on every row, so any tick left by Plan is cleared. Once 500 rows are
        // ticked, the rest stay unticked.
        row.Selected = row.CanApply() && row.Action != eaSkip && ticked < applied;
        ticked += row.Selected;
    }
    int saved = 0;
    const double applyMs = PayrollBenchMs([&] { saved = import.Apply(rows, QStringLiteral("bench")); });
    // With fewer than 500 employees there are fewer rows to apply than the limit, so the smaller
    // number is expected: 300 employees give 300 saved rows.
    CheckBenchReference(saved == std::min(applied, adds + interrupts), QStringLiteral("Apply saved %1 rows").arg(saved));

    std::printf("employees: %d, absences: %d, certificates: %d, runs: %d (medians)\n", int(persons.size()),
                int(persons.size()) * absencesEach, int(documents.size()), runs);
    const double shell = BenchMedian(shellMs);
    PrintPayrollBenchRow("Plan (2 certificates an employee)", BenchMedian(planMs), shell);
    PrintPayrollBenchRow("Apply (ticked rows)", applyMs, shell);
    std::printf("rows: %d added, %d interrupting a leave, %d loaded before; saved: %d\n", adds, interrupts, skips, saved);
    return BenchExitCode();
}
