// The medical duty schedule of a month: TfrmMedicalDuties::LoadDuties offscreen over March 2025 with the
// duties of a few hundred doctors (20 entries each, every fifth a readiness) and their schedules and work
// records (every entry priced, the company check over the work time cards), and Check alone; each beside
// the sqlite3 shell reading the same duties and work records, with the ratios.
// Usage: bench_medical_duty [doctors=300]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/medical/windows/uMedicalDutyForm.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The fill and the expected size of the window's list both use this number, so they change
// together.
constexpr int MdbEntries = 20;

// Weekdays of March 2025 from 7:00 for 7 hours 35 minutes, as planned and as worked; in one transaction.
void AddWorkDays(TDbConnection& C, int ACompany, const QList<qint32>& APersons)
{
    C.StartTransaction();
    TDbQuery plan(C, DbInsertSql(C, QStringLiteral("harmonogram_dzien"),
                                 DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, utworzyl, data_utworzenia")), false));
    TDbQuery record(C, DbInsertSql(C, QStringLiteral("ewidencja_dzien"),
                                   DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, data, poczatek, minuty, utworzyl, data_utworzenia")), false));
    for (const qint32 person : APersons)
        for (TDateTime d = EncodeDate(2025, 3, 1); d <= EncodeDate(2025, 3, 31); d += 1) {
            // dayOfWeek counts Monday as 1 and Sunday as 7. March 2025 has 21 weekdays and 10
            // weekend days, so each doctor gets 31 schedule rows and 21 work records.
            const bool work = ToQDate(d).dayOfWeek() <= 5;
            // Minutes after midnight, then length: 420 is 7:00, and 455 minutes later is 14:35.
            const TScheduleDay day = work ? NewWorkDay(person, d, 420, 455) : NewFreeDay(person, d, FreeDayKindFor(d));
            // Both tables take the same values through the same parameter names. A free day is
            // written to the schedule only, as there is no work to record.
            for (TDbQuery* q : {&plan, &record}) {
                if (q == &record && !work)
                    continue;
                SetParamInt(*q, QStringLiteral("id_firma"), ACompany);
                SetParamInt(*q, QStringLiteral("id_umowa_wykonawca"), person);
                SetParamDate(*q, QStringLiteral("data"), d);
                SetParamInt(*q, QStringLiteral("poczatek"), day.StartMinute);
                SetParamInt(*q, QStringLiteral("minuty"), day.Minutes);
                SetParamText(*q, QStringLiteral("utworzyl"), QStringLiteral("bench"));
                SetParamDateTime(*q, QStringLiteral("data_utworzenia"), EncodeDate(2025, 2, 20));
                // Only the schedule's insert has a rodzaj column, so the other statement has no
                // such parameter to set.
                if (q == &plan)
                    SetParamInt(*q, QStringLiteral("rodzaj"), ScheduleDayKindToDb(day.Kind));
                q->ExecSQL();
            }
        }
    C.Commit();
}

// Every doctor's entries spread over the month, 15:35-08:00 duties and 16:00-02:00 readiness; in one
// transaction, as the store would write them.
void AddDuties(TDbConnection& C, int ACompany, const QList<qint32>& APersons)
{
    C.StartTransaction();
    TDbQuery q(C, DbInsertSql(C, QStringLiteral("dyzur_medyczny"),
                              DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, data, minuta_od, minuta_do, miejsce, rodzaj, utworzyl, "
                                                          "data_utworzenia, wersja")),
                              false));
    for (int p = 0; p < APersons.size(); ++p)
        for (int k = 0; k < MdbEntries; ++k) {
            // Entries 4, 9, 14 and 19 are readiness, which leaves 16 duties for each doctor.
            const bool standby = k % 5 == 4;
            SetParamInt(q, QStringLiteral("id_firma"), ACompany);
            SetParamInt(q, QStringLiteral("id_umowa_wykonawca"), APersons[p]);
            // Whole-number division spreads the entries over days 1 to 30: k = 0 gives day 1, k =
            // 10 gives 1 + 310 / 20 = 16 and k = 19 gives 30. Steps of 31 / 20 exceed one day, so
            // a doctor never has two entries starting on the same date. p % 3 moves some of them:
            // k = 9 is day 14 for the first doctor and 15 for the second.
            SetParamDate(q, QStringLiteral("data"), EncodeDate(2025, 3, 1 + (k * 31 + p % 3) / MdbEntries));
            // Minutes after midnight. An end smaller than the start lies on the next day: 935 to
            // 480 is 15:35 to 8:00, or 16 hours 25 minutes, and 960 to 120 is 16:00 to 2:00, or 10
            // hours.
            SetParamInt(q, QStringLiteral("minuta_od"), standby ? 960 : 935);
            SetParamInt(q, QStringLiteral("minuta_do"), standby ? 120 : 480);
            // Twelve places in turn, so doctors 0 and 12 share one.
            SetParamText(q, QStringLiteral("miejsce"), QStringLiteral("Oddział %1").arg(p % 12 + 1));
            SetParamInt(q, QStringLiteral("rodzaj"), MedicalDutyKindToDb(standby ? TMedicalDutyKind::mdkStandby : TMedicalDutyKind::mdkDuty));
            SetParamText(q, QStringLiteral("utworzyl"), QStringLiteral("bench"));
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), EncodeDate(2025, 2, 20));
            SetParamInt(q, QStringLiteral("wersja"), 0);
            q.ExecSQL();
        }
    C.Commit();
}

} // namespace

// The book is filled and analysed before the window is created. The shell scripts are put together
// outside the timed part, and the window's results are compared with Check only after the last
// run.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int doctors = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    RegisterMedicalDutyModule();
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    // Pay rises by 10 with the index, so the entries are not all priced from one salary. The start
    // date in 2024 lies well before the month on show.
    const QList<qint32> persons = AddBenchEmployees(c, company, doctors, [](int i) { return Currency::FromInt(9000 + 10 * i); },
                                                    [](int) { return EncodeDate(2024, 1, 1); });
    AddWorkDays(c, company, persons);
    AddDuties(c, company, persons);
    // Gathers index statistics for SQLite's query planner once the rows are in. They are kept in
    // the database file, so the shell plans its queries with them too.
    c.ExecSQL(QStringLiteral("ANALYZE"));

    TPayrollAccess access;
    access.UserName = QStringLiteral("admin");
    access.Employment = TUserPermissions{upView};
    TfrmMedicalDuties form(nullptr, &store.Payroll, store.Payroll.Persons().CompanyById(company), access, EncodeDate(2025, 3, 15));

    // What a load reads: the settings, the month's entries with their persons, each person's contracts and
    // changes of terms (the rate of every entry), and for the check each person's entries from the day
    // before, schedule, work records and absences of the month.
    const QString month = QStringLiteral("'2025-03-01 00:00:00.000' AND '2025-03-31 00:00:00.000'");
    // Four statements for each doctor, so the script grows with their number: 1,200 for 300
    // doctors. The duties start from 28 February because one begun that day can run past midnight
    // into March.
    QString checkSql = QStringLiteral(".output /dev/null\n");
    for (const qint32 p : persons)
        checkSql += QStringLiteral("SELECT * FROM dyzur_medyczny WHERE id_umowa_wykonawca = %1 AND data BETWEEN '2025-02-28 00:00:00.000' AND "
                                   "'2025-03-31 00:00:00.000' ORDER BY data, minuta_od;\n"
                                   "SELECT * FROM harmonogram_dzien WHERE id_umowa_wykonawca = %1 AND data BETWEEN %2 ORDER BY data;\n"
                                   "SELECT * FROM ewidencja_dzien WHERE id_umowa_wykonawca = %1 AND data BETWEEN %2 ORDER BY data;\n"
                                   "SELECT * FROM nieobecnosc WHERE id_umowa_wykonawca = %1;\n")
                        .arg(p)
                        .arg(month);
    QString loadSql = QStringLiteral(".output /dev/null\nSELECT * FROM dyzur_ustawienia WHERE id_firma = %1;\n"
                                     "SELECT t.*, w.nazwisko, w.imie FROM dyzur_medyczny t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca "
                                     "WHERE t.id_firma = %1 AND t.data BETWEEN %2 ORDER BY t.data, t.minuta_od, w.nazwisko, w.imie, t.id;\n")
                          .arg(company)
                          .arg(month);
    for (const qint32 p : persons)
        loadSql += QStringLiteral("SELECT * FROM umowa_o_prace WHERE id_umowa_wykonawca = %1;\n"
                                  "SELECT z.* FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE "
                                  "u.id_umowa_wykonawca = %1;\n")
                       .arg(p);
    // A load also runs the check, so its script takes in the check's reads. The first line is cut
    // off because loadSql already begins with the same .output command.
    loadSql += checkSql.mid(checkSql.indexOf(u'\n') + 1);

    std::vector<double> loads, loadShell, checks, checkShell;
    int violations = 0;
    // The window, the check and their shell scripts take turns in each round, so a slower spell of
    // the machine affects all four and not just one. With five runs the median is the third time
    // in order.
    for (int run = 0; run < 5; ++run) {
        loads.push_back(BenchTimedMs([&] { form.LoadDuties(); }));
        loadShell.push_back(ShellSeconds(store.File, loadSql) * 1000.0);
        checks.push_back(BenchTimedMs([&] {
            // Only the number of violations is kept, and it is that of the last run, for the
            // comparison with the window below.
            violations = static_cast<int>(form.Duties().Check(company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), 0).size());
        }));
        checkShell.push_back(ShellSeconds(store.File, checkSql) * 1000.0);
    }
    const int listed = static_cast<int>(form.DutyItems().size());
    // Every entry written must be listed: 300 doctors with 20 each make 6000. A load that dropped
    // rows would otherwise look fast.
    CheckBenchReference(listed == doctors * MdbEntries, QStringLiteral("the window listed %1 entries, not %2").arg(listed).arg(doctors * MdbEntries));
    // LoadDuties does its own check of the company, and it has to find as many violations as the
    // direct call for the same month.
    CheckBenchReference(static_cast<int>(form.Violations().size()) == violations, QStringLiteral("the window's check and Check disagree"));
    std::printf("Medical duties of March 2025: %d doctors with %d entries each and their schedules and work records; medians of 5 runs\n",
                doctors, MdbEntries);
    std::printf("  listed: %d entries, %d violations; %s\n", listed, violations, qPrintable(form.DutySummary()->text().left(120)));
    // A negative first shell time is treated as no measurement, and -1 is passed on in place of a
    // median.
    PrintShellLine("LoadDuties (priced, checked)", BenchMedian(loads), loadShell.front() < 0 ? -1 : BenchMedian(loadShell));
    PrintShellLine("Check", BenchMedian(checks), checkShell.front() < 0 ? -1 : BenchMedian(checkShell));
    UnregisterMedicalDutyModule();
    return BenchExitCode();
}
