// Working time on a large company: WorkTimeCard of March 2025 for 500 employees on four-month settlement
// periods with a year of schedules and records, beside the sqlite3 shell reading the same rows (each
// person's schedule and records of January to April); and SaveSchedule of the whole of 2025 for one employee
// of another company with twelve approved lists (the same days, new notes), beside the shell deleting and
// inserting the same rows in one transaction.
// Usage: bench_work_time_card [employees=500]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Weekdays from 7:00 for 8 hours, the other days free.
TScheduleDays YearSchedule(qint32 APerson, const QString& ANotes)
{
    // One entry per calendar day, both ends included, so 365 for 2025. Only the day of the week is
    // tested, so a public holiday that falls on a weekday is still a work day: 261 work days and
    // 104 free ones. The record rows and the expected minutes in main rest on this.
    TScheduleDays days;
    for (TDateTime d = EncodeDate(2025, 1, 1); d <= EncodeDate(2025, 12, 31); d += 1) {
        TScheduleDay day = ToQDate(d).dayOfWeek() <= 5 ? NewWorkDay(APerson, d, 420, 480) : NewFreeDay(APerson, d, FreeDayKindFor(d));
        day.Notes = ANotes;
        days << day;
    }
    return days;
}

// AEmployees persons of the company with a monthly contract from 2024 on four-month periods, a schedule of
// 2025 and a record of every weekday, an hour longer on Fridays.
QList<qint32> FillWorkTimeBook(TDbConnection& C, int ACompanyId, int AEmployees)
{
    // Both callbacks ignore the employee's index, so all persons get the same pay and start date.
    // This call comes first because the UPDATE below reaches only contracts that already exist.
    const QList<qint32> persons = AddBenchEmployees(C, ACompanyId, AEmployees, [](int) { return Currency::FromInt(5200); },
                                                    [](int) { return EncodeDate(2024, 1, 1); });
    // One transaction covers all the rows: 365 schedule days and 261 records a person, 313,000
    // rows for 500 employees. Without it SQLite would commit after each INSERT and the filling
    // would take far longer.
    C.StartTransaction();
    TDbQuery period(C, QStringLiteral("UPDATE umowa_o_prace SET okres_rozliczeniowy = 4 WHERE id_firma = :f"));
    SetParamInt(period, QStringLiteral("f"), ACompanyId);
    period.ExecSQL();
    // Both inserts are built once and run again for each day, with every parameter set anew before
    // ExecSQL. The notes are not among the columns, so the empty ones passed to YearSchedule are
    // not written.
    TDbQuery plan(C, DbInsertSql(C, QStringLiteral("harmonogram_dzien"),
                                 DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, utworzyl, data_utworzenia")), false));
    TDbQuery record(C, DbInsertSql(C, QStringLiteral("ewidencja_dzien"),
                                   DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, data, poczatek, minuty, utworzyl, data_utworzenia")), false));
    for (const qint32 id : persons) {
        for (const TScheduleDay& d : YearSchedule(id, {})) {
            SetParamInt(plan, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(plan, QStringLiteral("id_umowa_wykonawca"), id);
            SetParamDate(plan, QStringLiteral("data"), d.Date);
            SetParamInt(plan, QStringLiteral("rodzaj"), ScheduleDayKindToDb(d.Kind));
            SetParamInt(plan, QStringLiteral("poczatek"), d.StartMinute);
            SetParamInt(plan, QStringLiteral("minuty"), d.Minutes);
            SetParamText(plan, QStringLiteral("utworzyl"), QStringLiteral("bench"));
            SetParamDateTime(plan, QStringLiteral("data_utworzenia"), EncodeDate(2024, 12, 20));
            plan.ExecSQL();
            // A free day gets a schedule row but no record, so the records cover just the
            // weekdays.
            if (d.Kind != TScheduleDayKind::sdkWork)
                continue;
            SetParamInt(record, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(record, QStringLiteral("id_umowa_wykonawca"), id);
            SetParamDate(record, QStringLiteral("data"), d.Date);
            SetParamInt(record, QStringLiteral("poczatek"), d.StartMinute);
            // The plan says 480 minutes every weekday, the record 540 on Fridays. These 60 minutes
            // are the only difference between plan and record, and so the source of the overtime
            // that main checks.
            SetParamInt(record, QStringLiteral("minuty"), ToQDate(d.Date).dayOfWeek() == 5 ? 540 : 480);
            SetParamText(record, QStringLiteral("utworzyl"), QStringLiteral("bench"));
            SetParamDateTime(record, QStringLiteral("data_utworzenia"), EncodeDate(2024, 12, 20));
            record.ExecSQL();
        }
    }
    // The sqlite3 shell opens the same file as another process and sees committed rows only.
    C.Commit();
    return persons;
}

} // namespace

// Fills the book, times the cards, then times the saving, each time with our code and the shell in
// turn. Wrong card totals or a failed save do not stop the run: the figures are still printed and
// the exit code tells of it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 in atoi, and max raises it to 1, so the list of persons is
    // not empty.
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    TPayrollBenchStore store;
    const QString& file = store.File;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;

    QElapsedTimer fill;
    fill.start();
    const QList<qint32> persons = FillWorkTimeBook(c, company, employees);

    // The one employee of a second company, with the twelve lists of 2025 approved.
    TCompany second;
    // A company of its own keeps these approved lists away from the employees whose cards are
    // timed. Save has to come before FillWorkTimeBook, which takes second.Id.
    InitCompany(second, TCompanyKind::ckBusiness);
    second.ShortName = second.Name = QStringLiteral("Druga");
    second.Nip = QStringLiteral("7740001454");
    payroll.Companies().Save(second);
    const qint32 single = FillWorkTimeBook(c, second.Id, 1).first();
    // The order within a month matters: the list is saved first because the next two calls find it
    // by p.Id, and the employee is added before the approval.
    for (int month = 1; month <= 12; ++month) {
        TPayroll p = payroll.NewPayroll(second.Id, 2025, month);
        payroll.SavePayroll(p, QStringLiteral("bench"));
        payroll.AddEmployees(p.Id, QStringLiteral("bench"));
        payroll.ApprovePayroll(p.Id, QStringLiteral("bench"));
    }
    // Gathers the statistics of SQLite's query planner once the tables are full. They are stored
    // in the database file, so the shell has them as well.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d employees with 365 schedule days and a record of every weekday of 2025, one more with 12 approved lists; "
                "filled in %.1f s\n",
                employees, fill.nsecsElapsed() / 1e9);

    // The shell still reads and formats every row, but the time of writing them to a terminal
    // stays out of the figure.
    QString cardSql = QStringLiteral(".output /dev/null\n");
    // March lies in the period January to April, so four months are read: 120 schedule days and 86
    // records a person. Dates are compared as text, and a day is stored at midnight, so the upper
    // bound still takes in 30 April.
    for (const qint32 p : persons)
        cardSql += QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, uwagi, utworzyl, data_utworzenia, "
                                  "zmienil, data_modyfikacji FROM harmonogram_dzien WHERE id_umowa_wykonawca = %1 AND data >= '2025-01-01 00:00:00.000' "
                                  "AND data <= '2025-04-30 00:00:00.000' ORDER BY data;\n"
                                  "SELECT id, id_firma, id_umowa_wykonawca, data, poczatek, minuty, uwagi, utworzyl, data_utworzenia, zmienil, "
                                  "data_modyfikacji FROM ewidencja_dzien WHERE id_umowa_wykonawca = %1 AND data >= '2025-01-01 00:00:00.000' "
                                  "AND data <= '2025-04-30 00:00:00.000' ORDER BY data;\n")
                       .arg(p);
    std::vector<double> ours, shell;
    qint64 worked = 0, overtime = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        // Reset in each round, so the check after the loop sees the totals of the last round, not
        // of five. For 500 employees these should be 5,160,000 minutes worked, 10,320 each, and
        // 120,000 of overtime.
        worked = overtime = 0;
        for (const qint32 p : persons) {
            const TWorkTimeCard card = payroll.WorkTimeCard(p, 2025, 3);
            worked += card.WorkedMinutes;
            overtime += card.Overtime50Minutes + card.Overtime100Minutes;
        }
        ours.push_back(BenchMs(t));
        shell.push_back(ShellSeconds(file, cardSql) * 1000);
    }
    const double cardOurs = BenchMedian(ours), cardShell = BenchMedian(shell);

    // March 2025: 21 weekdays of which 4 Fridays an hour longer.
    const bool cardsRight = worked == qint64(employees) * (21 * 480 + 4 * 60) && overtime == qint64(employees) * 4 * 60;

    // The same vectors serve the second measurement; the card medians were taken above, before
    // this clearing.
    ours.clear();
    shell.clear();
    QString saveSql = QStringLiteral("BEGIN;\nDELETE FROM harmonogram_dzien WHERE id_umowa_wykonawca = %1 AND data >= '2025-01-01 00:00:00.000' "
                                     "AND data <= '2025-12-31 00:00:00.000';\n")
                          .arg(single);
    // Each arg fills the lowest marker still left, so the calls must follow the order of the
    // columns from %1 to %6.
    for (const TScheduleDay& d : YearSchedule(single, QStringLiteral("powłoka")))
        saveSql += QStringLiteral("INSERT INTO harmonogram_dzien (id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, uwagi, utworzyl, "
                                  "data_utworzenia, zmienil, data_modyfikacji) VALUES (%1, %2, '%3', %4, %5, %6, 'powłoka', 'bench', "
                                  "'2024-12-20 00:00:00.000', 'bench', '2025-01-02 10:00:00.000');\n")
                       .arg(second.Id)
                       .arg(single)
                       .arg(DateTimeToDbText(d.Date))
                       .arg(ScheduleDayKindToDb(d.Kind))
                       .arg(d.StartMinute)
                       .arg(d.Minutes);
    saveSql += QStringLiteral("COMMIT;\n");
    bool saved = true;
    for (int round = 0; round < 5; ++round) {
        // The days are built before the timer starts. The notes differ from the stored ones in
        // every round, since the shell has just written its own over them, so SaveSchedule is not
        // handed an unchanged schedule.
        const TScheduleDays days = YearSchedule(single, QStringLiteral("zmiana %1").arg(round));
        QElapsedTimer t;
        t.start();
        try {
            payroll.SaveSchedule(second.Id, single, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), days, QStringLiteral("bench"));
        } catch (const Exception& e) {
            std::fprintf(stderr, "SaveSchedule: %s\n", qPrintable(e.Message()));
            saved = false;
        }
        ours.push_back(BenchMs(t));
        // The script deletes the year before inserting it, so it can run in every round and leaves
        // 365 rows each time.
        shell.push_back(ShellSeconds(file, saveSql) * 1000);
    }

    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("WorkTimeCard of March, %1 employees").arg(employees)), cardOurs, cardShell);
    PrintShellLine("SaveSchedule of 2025, 12 approved lists", BenchMedian(ours), BenchMedian(shell));
    if (!cardsRight)
        std::printf("  the cards give %lld minutes worked and %lld of overtime, not the book's\n", static_cast<long long>(worked),
                    static_cast<long long>(overtime));
    return BenchExitCode(cardsRight && saved ? 0 : 1);
}
