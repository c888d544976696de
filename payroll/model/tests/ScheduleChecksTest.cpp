/*
 * Feeds hand-made schedules for months of 2025 to CheckSchedule and compares the severity, date
 * and Polish text of the problems it returns. A test usually builds a clean month with ScMonth,
 * breaks it with ScSet, runs ScCheck and narrows the result with ScWith, so that side effects on
 * other rules do not disturb it. The expected counts depend on the real calendar of the chosen
 * month. Times are minutes from midnight and lengths are minutes, so 420 and 480 mean 7:00-15:00.
 */
#include "payroll/model/uScheduleChecks.h"

#include "payroll/model/uPayrollCalendar.h"

#include "db/uAppDateText.h"

#include <gtest/gtest.h>

namespace {

using Sev = TScheduleProblemSeverity;

TDateTime ScD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
QString ScU(const char* AText) { return QString::fromUtf8(AText); }

// A month planned 7:00-15:00 on working days, free days otherwise.
TScheduleDays ScMonth(int AYear, int AMonth)
{
    TScheduleDays days;
    const TSettlementPeriod p = TSettlementPeriod::Containing(ScD(AYear, AMonth, 1), 1);
    for (TDateTime d = p.DateFrom; d <= p.DateTo; d += 1)
        days << (IsWorkingDay(d) ? NewWorkDay(7, d, 420, 480) : NewFreeDay(7, d, FreeDayKindFor(d)));
    return days;
}

// Replaces the first entry with the same date, so a month keeps its order and one entry per day. A
// date that is not found goes to the end of the list, even if it is earlier than the last entry.
void ScSet(TScheduleDays& ADays, const TScheduleDay& ADay)
{
    for (TScheduleDay& d : ADays)
        if (d.Date == ADay.Date) {
            d = ADay;
            return;
        }
    ADays << ADay;
}

// The period comes from the first entry, so ADays must not be empty and must start inside the
// period meant. ABefore carries earlier shifts that affect rest and runs of Sundays. The two zeros
// set no employment dates.
TScheduleProblems ScCheck(const TScheduleDays& ADays, const TScheduleDays& ABefore = {},
                          const TScheduleSettings& ASettings = DefaultScheduleSettings())
{
    const TSettlementPeriod p = TSettlementPeriod::Containing(ADays.first().Date, ASettings.PeriodMonths);
    return CheckSchedule(ASettings, p, ADays, ABefore, 0, 0);
}

// The problems whose text starts with APrefix.
TScheduleProblems ScWith(const TScheduleProblems& AProblems, const QString& APrefix)
{
    // Order is kept, so index 0 in the tests is the first matching problem that the check
    // returned.
    TScheduleProblems r;
    for (const TScheduleProblem& p : AProblems)
        if (p.Text.startsWith(APrefix))
            r << p;
    return r;
}

TEST(ScheduleChecksTest, AValidMonthHasNoProblems)
{
    const TScheduleDays june = ScMonth(2025, 6);
    const TScheduleDays copy = june;
    EXPECT_TRUE(ScCheck(june).isEmpty());
    EXPECT_EQ(june.size(), copy.size());
    EXPECT_EQ(june[1].StartMinute, copy[1].StartMinute);
}

TEST(ScheduleChecksTest, ShiftsAndDailyRest)
{
    TScheduleSettings equivalent = DefaultScheduleSettings();
    equivalent.System = TWorkTimeSystem::wtsEquivalent;
    TScheduleSettings medical = DefaultScheduleSettings();
    medical.DailyNormMinutes = 455;
    struct Case {
        const char* Name;
        QList<TScheduleDay> Changes;
        TScheduleSettings Settings;
        const char* Prefix;
        // A date of 0 makes the loop expect no problem with this prefix. A null Text next to a
        // real date leaves just the wording unchecked, as in the overlapping case.
        TDateTime Date;
        const char* Text; // nullptr: no such problem
    };
    const QString june2 = DateToText(ScD(2025, 6, 2));
    // In the first case 840 + 480 = 1320 ends at 22:00 and the next shift starts at 6:00, which
    // gives 8 hours. A free day in between makes it 32 hours. In the overlapping case 420 + 1440
    // runs to 7:00 on 3 June, an hour past the next start. A start of 1440 is one minute beyond
    // the last valid one.
    const Case cases[] = {
        {"rest of 8 hours", {NewWorkDay(7, ScD(2025, 6, 2), 840, 480), NewWorkDay(7, ScD(2025, 6, 3), 360, 480)},
         DefaultScheduleSettings(), "Odpoczynek dobowy", ScD(2025, 6, 3),
         "Odpoczynek dobowy 8 godz. - krótszy niż 11 godz. (art. 132 § 1)."},
        {"two days later", {NewWorkDay(7, ScD(2025, 6, 2), 840, 480), NewFreeDay(7, ScD(2025, 6, 3), TScheduleDayKind::sdkFree),
                            NewWorkDay(7, ScD(2025, 6, 4), 360, 480)},
         DefaultScheduleSettings(), "Odpoczynek dobowy", 0, nullptr},
        {"twice in one working day", {NewWorkDay(7, ScD(2025, 6, 3), 360, 480)}, DefaultScheduleSettings(),
         "Praca dwukrotnie", ScD(2025, 6, 3), nullptr},
        {"13 hours, equivalent", {NewWorkDay(7, ScD(2025, 6, 2), 420, 780)}, equivalent, "Zmiana", ScD(2025, 6, 2),
         "Zmiana 13 godz. - dłuższa niż 12 godz. w systemie równoważnym (art. 135 § 1)."},
        {"8 hours at a 455 norm", {NewWorkDay(7, ScD(2025, 6, 2), 420, 480)}, medical, "Zmiana", ScD(2025, 6, 2),
         "Zmiana 8 godz. - dłuższa niż norma dobowa 7 godz. 35 min (art. 93 ust. 1 ustawy o działalności leczniczej)."},
        {"9 hours, basic", {NewWorkDay(7, ScD(2025, 6, 2), 420, 540)}, DefaultScheduleSettings(), "Zmiana",
         ScD(2025, 6, 2), "Zmiana 9 godz. - dłuższa niż 8 godz. w systemie podstawowym (art. 129 § 1)."},
        {"overlapping", {NewWorkDay(7, ScD(2025, 6, 2), 420, 1440), NewWorkDay(7, ScD(2025, 6, 3), 360, 480)},
         equivalent, "Zmiana zaczyna", ScD(2025, 6, 3), nullptr},
        {"invalid hours", {NewWorkDay(7, ScD(2025, 6, 2), 1440, 480)}, DefaultScheduleSettings(), "Nieprawidłowe",
         ScD(2025, 6, 2),
         "Nieprawidłowe godziny pracy (początek 0:00-23:59, czas pracy od 1 minuty do 24 godz.)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScheduleDays june = ScMonth(2025, 6);
        for (const TScheduleDay& d : c.Changes)
            ScSet(june, d);
        const TScheduleProblems found = ScWith(ScCheck(june, {}, c.Settings), ScU(c.Prefix));
        if (c.Date == 0) {
            EXPECT_TRUE(found.isEmpty());
            continue;
        }
        // At a 455-minute norm every 8-hour day of the month is too long.
        ASSERT_EQ(found.size(), c.Settings.DailyNormMinutes == 455 ? 20 : 1);
        EXPECT_EQ(found[0].Severity, Sev::spsError);
        EXPECT_EQ(found[0].Date, c.Date);
        if (c.Text) {
            EXPECT_EQ(found[0].Text, ScU(c.Text));
        }
    }

    // The working day opened at 7:00 on 2 June lasts until 7:00 on 3 June, so a 6:00 start falls
    // inside it. The text names 2 June, while the problem itself is dated 3 June.
    TScheduleDays june = ScMonth(2025, 6);
    ScSet(june, NewWorkDay(7, ScD(2025, 6, 3), 360, 480));
    EXPECT_EQ(ScWith(ScCheck(june), ScU("Praca dwukrotnie"))[0].Text,
              ScU("Praca dwukrotnie w tej samej dobie pracowniczej (doba od %1 7:00) - nadgodziny (art. 128 § 3 pkt 1, "
                  "art. 151 § 1).")
                  .arg(june2));
    EXPECT_TRUE(ScWith(ScCheck(june), ScU("Odpoczynek dobowy")).isEmpty()); // 15 hours of rest

    // A night shift the day before the period takes part in the rest checks.
    TScheduleDays july = ScMonth(2025, 7);
    // 1320 + 480 ends at 6:00 on 1 July, one hour before the 7:00 shift. The problem is dated on
    // the shift after the short rest, which is the one inside the period.
    const TScheduleProblems night = ScCheck(july, {NewWorkDay(7, ScD(2025, 6, 30), 1320, 480)});
    ASSERT_EQ(ScWith(night, ScU("Odpoczynek dobowy")).size(), 1);
    EXPECT_EQ(ScWith(night, ScU("Odpoczynek dobowy"))[0].Date, ScD(2025, 7, 1));

    // An invalid day is reported once and left out of the planned minutes, but counts as a work day.
    TScheduleDays invalid = ScMonth(2025, 6);
    ScSet(invalid, NewWorkDay(7, ScD(2025, 6, 2), 420, 0));
    const TScheduleProblems p = ScCheck(invalid);
    EXPECT_EQ(ScWith(p, ScU("Nieprawidłowe")).size(), 1);
    // The shift of 0 minutes leaves 19 x 480 = 9120 minutes against a norm of 9600. Planning too
    // little is a warning, not an error.
    EXPECT_EQ(ScWith(p, ScU("Zaplanowano"))[0].Severity, Sev::spsWarning);
}

TEST(ScheduleChecksTest, CoverageNormAndFreeDays)
{
    TScheduleDays june = ScMonth(2025, 6);
    // Appending directly, without ScSet, gives 2 June three entries in total. The two extra ones
    // are reported.
    june << NewWorkDay(7, ScD(2025, 6, 2), 420, 480) << NewWorkDay(7, ScD(2025, 6, 2), 420, 480);
    // Monday 30 June would be a second shift after the employment end of 26 June. Without 28-30
    // June, Friday 27 June is the one shift left between that end and the end of the period.
    june.removeIf([](const TScheduleDay& D) { return D.Date >= ScD(2025, 6, 28); });
    june << NewWorkDay(7, ScD(2025, 7, 1), 420, 480);
    const TSettlementPeriod period = TSettlementPeriod::Containing(ScD(2025, 6, 1), 1);
    const TScheduleProblems p = CheckSchedule(DefaultScheduleSettings(), period, june, {}, 0, ScD(2025, 6, 26));
    EXPECT_EQ(ScWith(p, ScU("Dwa wpisy")).size(), 2);
    const TScheduleProblems outside = ScWith(p, ScU("Praca poza"));
    ASSERT_EQ(outside.size(), 2);
    EXPECT_EQ(outside[0].Text, ScU("Praca poza okresem zatrudnienia."));
    EXPECT_EQ(outside[0].Date, ScD(2025, 6, 27));
    // 1 July lies after the employment end as well, but it gives one problem, and that one names
    // the settlement period.
    EXPECT_EQ(outside[1].Text, ScU("Praca poza okresem rozliczeniowym %1.").arg(period.Text()));
    EXPECT_TRUE(ScWith(p, ScU("Brak harmonogramu")).isEmpty()); // the range ends on 26 June

    TScheduleDays gaps = ScMonth(2025, 6);
    gaps.removeIf([](const TScheduleDay& D) { return D.Date == ScD(2025, 6, 10) || D.Date == ScD(2025, 6, 20); });
    const TScheduleProblems missing = ScWith(ScCheck(gaps), ScU("Brak harmonogramu"));
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].Severity, Sev::spsWarning);
    EXPECT_EQ(missing[0].Date, ScD(2025, 6, 10));
    EXPECT_EQ(missing[0].Text,
              ScU("Brak harmonogramu na 2 dni okresu (pierwszy %1).").arg(DateToText(ScD(2025, 6, 10))));
    // This entry lands after 30 June in the list, so the coverage check must not rely on date
    // order. With one day still missing, the text changes to a form without a count.
    gaps << NewFreeDay(7, ScD(2025, 6, 20), TScheduleDayKind::sdkFree);
    EXPECT_EQ(ScWith(ScCheck(gaps), ScU("Brak harmonogramu"))[0].Text, ScU("Brak harmonogramu na ten dzień."));

    // A Saturday worked: over the norm and one free day short, both without a date.
    TScheduleDays saturday = ScMonth(2025, 6);
    ScSet(saturday, NewWorkDay(7, ScD(2025, 6, 7), 420, 480));
    const TScheduleProblems over = ScCheck(saturday);
    // June 2025 has 20 norm days, so the norm is 9600 minutes, with 0 standing for the default
    // daily norm of 480. The extra Saturday plans 10080, 8 hours over, and leaves 9 free days
    // where 30 - 20 = 10 are required.
    const int norm = NormMinutesForDailyNorm(ScD(2025, 6, 1), ScD(2025, 6, 30), 1, 1, 0);
    const TScheduleProblems normProblems = ScWith(over, ScU("Zaplanowano"));
    ASSERT_EQ(normProblems.size(), 1);
    EXPECT_EQ(normProblems[0].Date, 0);
    EXPECT_EQ(normProblems[0].Text,
              ScU("Zaplanowano %1 - o 8 godz. ponad wymiar okresu %2; nadgodzin nie planuje się (art. 130, art. 151 § 1).")
                  .arg(DurationText(norm + 480), DurationText(norm)));
    const TScheduleProblems free = ScWith(over, ScU("Za mało dni wolnych"));
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free[0].Date, 0);
    EXPECT_EQ(free[0].Text, ScU("Za mało dni wolnych od pracy: %1, wymagane co najmniej %2 - przeciętnie pięciodniowy "
                                "tydzień pracy (art. 129 § 1, art. 147).")
                                .arg(30 - norm / 480 - 1)
                                .arg(30 - norm / 480));
    EXPECT_TRUE(HasScheduleErrors(over));
    EXPECT_FALSE(HasScheduleErrors(missing));
}

TEST(ScheduleChecksTest, WeeklyRest)
{
    // Week 8-14 June: 19:00 shifts to 1:00, then 30 hours to a 7:00 shift.
    TScheduleDays change = ScMonth(2025, 6);
    // 1140 + 360 = 1500 ends at 1:00 the next day, so the break runs from 1:00 on 11 June to 7:00
    // on 12 June. Working from 7 June through 15 June keeps the long weekend breaks away from this
    // week; its other breaks last 18 or 16 hours.
    for (int day = 7; day <= 10; ++day)
        ScSet(change, NewWorkDay(7, ScD(2025, 6, day), 1140, 360));
    ScSet(change, NewFreeDay(7, ScD(2025, 6, 11), TScheduleDayKind::sdkFree));
    for (int day = 12; day <= 15; ++day)
        ScSet(change, NewWorkDay(7, ScD(2025, 6, day), 420, 480));
    const QString week = DateToText(ScD(2025, 6, 8)) + QStringLiteral(" - ") + DateToText(ScD(2025, 6, 14));
    const TScheduleProblems warning = ScWith(ScCheck(change), ScU("Tydzień"));
    ASSERT_GE(warning.size(), 1);
    EXPECT_EQ(warning[0].Severity, Sev::spsWarning);
    EXPECT_EQ(warning[0].Date, ScD(2025, 6, 8));
    EXPECT_EQ(warning[0].Text, ScU("Tydzień %1: odpoczynek tygodniowy 30 godz. - krótszy niż 35 godz., dopuszczalny "
                                   "tylko przy przejściu na inną zmianę (art. 133 § 2).")
                                   .arg(week));

    // The same 30 hours between two 7:00 shifts.
    TScheduleDays same = change;
    for (int day = 7; day <= 9; ++day)
        ScSet(same, NewWorkDay(7, ScD(2025, 6, day), 420, 480));
    // 420 + 1080 also ends at 1:00 on 11 June, so the break is still 30 hours. Both shifts around
    // it now start at 7:00, so no shift change excuses it and the warning becomes an error.
    ScSet(same, NewWorkDay(7, ScD(2025, 6, 10), 420, 1080));
    const TScheduleProblems error = ScWith(ScCheck(same), ScU("Tydzień"));
    ASSERT_GE(error.size(), 1);
    EXPECT_EQ(error[0].Severity, Sev::spsError);
    EXPECT_EQ(error[0].Date, ScD(2025, 6, 8));
    EXPECT_EQ(error[0].Text, ScU("Tydzień %1: brak 35 godz. nieprzerwanego odpoczynku (najdłuższa niezaliczona innemu "
                                 "tygodniowi przerwa 30 godz.; art. 133 § 1).")
                                 .arg(week));

    // With no shifts there is still one gap, open at its end, so callers do not get an empty list.
    TRestGaps none = RestGaps({});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].Finish, ScheduleOpenGapEnd);
    EXPECT_FALSE(none[0].ShiftChange());
}

TEST(ScheduleChecksTest, SundaysAndDaysOff)
{
    // Three Sundays worked before the period and the fourth inside it.
    TScheduleDays june = ScMonth(2025, 6);
    ScSet(june, NewWorkDay(7, ScD(2025, 6, 1), 420, 480));
    ScSet(june, NewFreeDay(7, ScD(2025, 6, 3), TScheduleDayKind::sdkCompensation));
    // Together with 1 June these make four Sundays in a row. The problem is dated on the last of
    // them, and the text gives both ends of the run. Leaving out 18 May below breaks it.
    const TScheduleDays before = {NewWorkDay(7, ScD(2025, 5, 11), 420, 480), NewWorkDay(7, ScD(2025, 5, 18), 420, 480),
                                  NewWorkDay(7, ScD(2025, 5, 25), 420, 480)};
    const TScheduleProblems four = ScWith(ScCheck(june, before), ScU("Praca w 4"));
    ASSERT_EQ(four.size(), 1);
    EXPECT_EQ(four[0].Date, ScD(2025, 6, 1));
    EXPECT_EQ(four[0].Text, ScU("Praca w 4 kolejne niedziele (%1 - %2) - niedziela wolna od pracy co najmniej raz na 4 "
                                "tygodnie (art. 151¹²).")
                                .arg(DateToText(ScD(2025, 5, 11)), DateToText(ScD(2025, 6, 1))));
    const TScheduleDays withHole = {before[0], before[2]};
    EXPECT_TRUE(ScWith(ScCheck(june, withHole), ScU("Praca w 4")).isEmpty());

    // A Saturday night shift to 7:00 works one hour of Sunday time.
    TScheduleDays saturday = ScMonth(2025, 6);
    // 1320 + 540 = 1860 is 7:00 on Sunday, and Sunday time starts at 6:00. The problem carries the
    // date of the Sunday, 15 June, not that of the shift.
    ScSet(saturday, NewWorkDay(7, ScD(2025, 6, 14), 1320, 540));
    const TScheduleProblems sunday = ScWith(ScCheck(saturday), ScU("Praca w niedzielę bez dnia"));
    ASSERT_EQ(sunday.size(), 1);
    EXPECT_EQ(sunday[0].Date, ScD(2025, 6, 15));
    EXPECT_EQ(sunday[0].Severity, Sev::spsWarning);

    // Easter Monday with a day off in the period, and without one.
    TScheduleDays april = ScMonth(2025, 4);
    ScSet(april, NewWorkDay(7, ScD(2025, 4, 21), 420, 480));
    // 25 April is an ordinary Friday, so as a day off it answers the work on the 21st, and neither
    // rule reports anything. Planned as a shift again below, it leaves the holiday uncompensated.
    ScSet(april, NewFreeDay(7, ScD(2025, 4, 25), TScheduleDayKind::sdkCompensation));
    const TScheduleProblems easter = ScCheck(april);
    EXPECT_TRUE(ScWith(easter, ScU("Praca w święto")).isEmpty());
    EXPECT_TRUE(ScWith(easter, ScU("Dzień wolny w zamian")).isEmpty());
    ScSet(april, NewWorkDay(7, ScD(2025, 4, 25), 420, 480));
    const TScheduleProblems holiday = ScWith(ScCheck(april), ScU("Praca w święto"));
    ASSERT_EQ(holiday.size(), 1);
    EXPECT_EQ(holiday[0].Date, ScD(2025, 4, 21));
    EXPECT_EQ(holiday[0].Text, ScU("Praca w święto bez dnia wolnego w zamian (WS) w okresie rozliczeniowym - dodatek "
                                   "100% za każdą godzinę pracy w święto (art. 151¹¹ § 3)."));

    // A day off nobody needs.
    TScheduleDays unused = ScMonth(2025, 6);
    ScSet(unused, NewFreeDay(7, ScD(2025, 6, 4), TScheduleDayKind::sdkCompensation));
    const TScheduleProblems ws = ScWith(ScCheck(unused), ScU("Dzień wolny w zamian"));
    ASSERT_EQ(ws.size(), 1);
    EXPECT_EQ(ws[0].Date, ScD(2025, 6, 4));
    EXPECT_EQ(ws[0].Text, ScU("Dzień wolny w zamian (WS) bez pracy w niedzielę lub święto, za którą przysługuje (art. "
                              "151¹¹ § 1)."));
}

TEST(ScheduleChecksTest, DayCheckOfTheCaller)
{
    TScheduleDays june = ScMonth(2025, 6);
    ScSet(june, NewWorkDay(7, ScD(2025, 6, 2), 1440, 480)); // invalid: not passed to the day check
    const TSettlementPeriod period = TSettlementPeriod::Containing(ScD(2025, 6, 1), 1);
    QList<TDateTime> seen;
    // The callback sees valid shifts within the employment range in date order: 2 June is dropped
    // for its hours, 7 and 8 June are free, and 10 June is the last day employed.
    const TScheduleProblems p = CheckScheduleWithDayCheck(
        DefaultScheduleSettings(), period, june, {}, 0, ScD(2025, 6, 10), [&](const TScheduleDay& ADay) {
            seen << ADay.Date;
            return TScheduleProblems{{Sev::spsWarning, ADay.Date, QStringLiteral("x")}};
        });
    EXPECT_EQ(seen, (QList<TDateTime>{ScD(2025, 6, 3), ScD(2025, 6, 4), ScD(2025, 6, 5), ScD(2025, 6, 6),
                                      ScD(2025, 6, 9), ScD(2025, 6, 10)}));
    EXPECT_EQ(p.last().Text, QStringLiteral("x"));
    // An empty callback must be accepted and add nothing to the problems of the plain check.
    EXPECT_EQ(CheckScheduleWithDayCheck(DefaultScheduleSettings(), period, june, {}, 0, 0, {}).size(),
              CheckSchedule(DefaultScheduleSettings(), period, june, {}, 0, 0).size());
}

} // namespace
