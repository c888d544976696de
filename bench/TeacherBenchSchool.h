/*
 * Builds a database with a school year of teacher data as soon as a TTeacherBenchSchool is
 * constructed. The constructor adds employees to its own Store, reads their contracts back to
 * learn the ids, and hands the same list to AddTeachers and then to AddMonths, which write
 * straight to the tables with prepared inserts. The nauczyciel tables must exist by then, so the
 * teacher migrations have to be registered before the object is created. Dates and hours are fixed
 * in the code and do not depend on the day of the run.
 */
#pragma once
// A school of teachers in its own book: an open-ended contract each, teacher data and a weekly plan from
// 1 September 2025, and for every month of the school year an hour lost and two substitutions of each
// teacher, with the winter and summer holidays and a Christmas break.

#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/teachers/uTeacherRepository.h"

#include <QDate>

// Teacher data and a plan of 18,75 hours a week for every contract, from 1 September 2025; in one transaction.
inline void AddTeachers(TDbConnection& C, int ACompany, const TEmploymentContracts& AContracts)
{
    C.StartTransaction();
    TDbQuery teacher(C, DbInsertSql(C, QStringLiteral("nauczyciel_umowa"),
                                    DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, id_umowa_o_prace, data_od, stanowisko, pensum_bazowe, "
                                                                "pensum, szkola, godzina_minut, wyplata, wersja")),
                                    false));
    TDbQuery plan(C, DbInsertSql(C, QStringLiteral("nauczyciel_plan"),
                                 DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, id_umowa_o_prace, data_od, godziny_pon, godziny_wt, "
                                                             "godziny_sr, godziny_czw, godziny_pt, wersja")),
                                 false));
    for (const TEmploymentContract& c : AContracts) {
        // Binds the five columns that both tables share, so a teacher's data and plan carry the
        // same contract and start on the same day.
        for (TDbQuery* q : {&teacher, &plan}) {
            SetParamInt(*q, QStringLiteral("id_firma"), ACompany);
            SetParamInt(*q, QStringLiteral("id_umowa_wykonawca"), c.PersonId);
            SetParamInt(*q, QStringLiteral("id_umowa_o_prace"), c.Id);
            SetParamDate(*q, QStringLiteral("data_od"), EncodeDate(2025, 9, 1));
            SetParamInt(*q, QStringLiteral("wersja"), 0);
        }
        SetParamInt(teacher, QStringLiteral("stanowisko"), TeacherPostToDb(TTeacherPost::tpSchool));
        // The plan below adds up to 4 + 4 + 4 + 3.75 + 3 = 18.75 hours against a pensum of 18,
        // which leaves 0.75 hours a week above it.
        SetParamCurrency(teacher, QStringLiteral("pensum_bazowe"), Currency::FromInt(18));
        SetParamCurrency(teacher, QStringLiteral("pensum"), Currency::FromInt(18));
        SetParamInt(teacher, QStringLiteral("szkola"), TeacherSchoolToDb(TTeacherSchool::tsHolidays));
        SetParamInt(teacher, QStringLiteral("godzina_minut"), 45);
        // Odd contract ids get tpmNext and even ones tpmSame, so a school with both kinds of id
        // covers both ways of payment.
        SetParamInt(teacher, QStringLiteral("wyplata"), TeacherPayMonthToDb(c.Id % 2 ? TTeacherPayMonth::tpmNext : TTeacherPayMonth::tpmSame));
        teacher.ExecSQL();
        const char* const days[] = {"godziny_pon", "godziny_wt", "godziny_sr", "godziny_czw", "godziny_pt"};
        const char* const hours[] = {"4", "4", "4", "3.75", "3"};
        // Names and hours are paired by position, so a change to one array needs the same change
        // in the other and in this limit.
        for (int d = 0; d < 5; ++d)
            SetParamCurrency(plan, QLatin1String(days[d]), Currency::FromString(QLatin1String(hours[d])));
        plan.ExecSQL();
    }
    C.Commit();
}

// Every month from September 2025 to August 2026: an hour lost and two substitutions of each teacher.
inline void AddMonths(TDbConnection& C, int ACompany, const TEmploymentContracts& AContracts)
{
    C.StartTransaction();
    TDbQuery entry(C, DbInsertSql(C, QStringLiteral("nauczyciel_realizacja"),
                                  DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, id_umowa_o_prace, data, rodzaj, przyczyna, godziny, wersja")),
                                  false));
    TDbQuery sub(C, DbInsertSql(C, QStringLiteral("nauczyciel_zastepstwo"),
                                DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, id_umowa_o_prace, data, godziny, w_ramach_wynagrodzenia, "
                                                            "zgoda_2cc, wersja")),
                                false));
    // Twelve months give a teacher 12 entries and 24 substitutions, or 3,600 and 7,200 rows for
    // 300 teachers.
    for (QDate month(2025, 9, 1); month <= QDate(2026, 8, 1); month = month.addMonths(1))
        for (int i = 0; i < AContracts.size(); ++i) {
            const TEmploymentContract& c = AContracts[i];
            for (TDbQuery* q : {&entry, &sub, &sub}) {
                SetParamInt(*q, QStringLiteral("id_firma"), ACompany);
                SetParamInt(*q, QStringLiteral("id_umowa_wykonawca"), c.PersonId);
                SetParamInt(*q, QStringLiteral("id_umowa_o_prace"), c.Id);
                SetParamInt(*q, QStringLiteral("wersja"), 0);
            }
            // Adds 3 to 22 days to the first of the month, giving the 4th to the 23rd, dates that
            // February has too. Weekends and the free days below are not left out.
            SetParamDate(entry, QStringLiteral("data"), DateTimeFromQDate(month.addDays(3 + i % 20)));
            SetParamInt(entry, QStringLiteral("rodzaj"), TeacherEntryKindToDb(TTeacherEntryKind::tekTeacherLost));
            SetParamInt(entry, QStringLiteral("przyczyna"), 0);
            SetParamCurrency(entry, QStringLiteral("godziny"), Currency::FromInt(1));
            entry.ExecSQL();
            for (int k = 0; k < 2; ++k) {
                // The 7 keeps a teacher's two substitutions on different days: i = 0 gives the 6th
                // and the 13th, i = 13 the 19th and, after the remainder wraps, the 6th. Neither
                // meets the day of the lost hour.
                SetParamDate(sub, QStringLiteral("data"), DateTimeFromQDate(month.addDays(5 + (i + 7 * k) % 20)));
                SetParamCurrency(sub, QStringLiteral("godziny"), Currency::FromInt(1));
                SetParamInt(sub, QStringLiteral("w_ramach_wynagrodzenia"), k);
                SetParamInt(sub, QStringLiteral("zgoda_2cc"), 0);
                sub.ExecSQL();
            }
        }
    C.Commit();
    // These rows belong to the company and not to a teacher, so they are written once. None of
    // them touches March 2026, the month the benchmarks calculate, and only the summer holidays
    // still lie ahead of it.
    const struct {
        int Kind;
        const char* Text;
        TDateTime From, To;
    } days[] = {{1, "Ferie zimowe", EncodeDate(2026, 1, 19), EncodeDate(2026, 2, 1)},
                {2, "Przerwa świąteczna", EncodeDate(2025, 12, 22), EncodeDate(2025, 12, 31)},
                {1, "Ferie letnie", EncodeDate(2026, 6, 27), EncodeDate(2026, 8, 31)}};
    for (const auto& d : days) {
        TDbQuery q(C, DbInsertSql(C, QStringLiteral("nauczyciel_dzien_bez_zajec"),
                                  DbColumnList(QStringLiteral("id_firma, data_od, data_do, rodzaj, opis, wersja")), false));
        SetParamInt(q, QStringLiteral("id_firma"), ACompany);
        SetParamDate(q, QStringLiteral("data_od"), d.From);
        SetParamDate(q, QStringLiteral("data_do"), d.To);
        SetParamInt(q, QStringLiteral("rodzaj"), d.Kind);
        SetParamText(q, QStringLiteral("opis"), QString::fromUtf8(d.Text));
        SetParamInt(q, QStringLiteral("wersja"), 0);
        q.ExecSQL();
    }
}

// A school of ATeachers with a year of data in its own book.
struct TTeacherBenchSchool {
    TPayrollBenchStore Store;
    explicit TTeacherBenchSchool(int ATeachers)
    {
        // The contracts start a year before the teacher data, so they already run when the school
        // year begins.
        AddBenchEmployees(Store.Connection, Store.Company, ATeachers, [](int) { return Currency::FromInt(6000); },
                          [](int) { return EncodeDate(2024, 9, 1); });
        const TEmploymentContracts contracts = Store.Payroll.GetContracts(Store.Company, 0);
        AddTeachers(Store.Connection, Store.Company, contracts);
        AddMonths(Store.Connection, Store.Company, contracts);
        // Comes after the last insert, so that SQLite's planner gets statistics of the filled
        // tables.
        Store.Connection.ExecSQL(QStringLiteral("ANALYZE"));
    }
};

