/*
 * Checks the day card, the month card and their helper functions with Google Test, for one person
 * with Id 7 and dates in 2025. The small Wr builders make the plans, records and absences, and the
 * tests pass these to BuildWorkTimeCardDay and BuildWorkTimeCard and compare the minutes and
 * symbols that come back. Times are minutes from midnight of the day on which the work starts, so
 * a night shift runs past 1440. The tests share no mutable state and can run in any order.
 */
#include "payroll/model/uWorkTimeRecord.h"

#include "payroll/model/uPayrollCalendar.h"

#include <gtest/gtest.h>

namespace {

using DK = TScheduleDayKind;
using AK = TAbsenceKind;

TDateTime WrD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
QString WrU(const char* AText) { return QString::fromUtf8(AText); }

// The person is fixed at 7, the same number the tests pass to the card builders. ADay is the day
// the work starts, even when AStart + AMinutes goes past midnight.
TWorkRecordDay WrRecord(TDateTime ADay, int AStart, int AMinutes)
{
    TWorkRecordDay r;
    r.PersonId = 7;
    r.Date = ADay;
    r.StartMinute = AStart;
    r.Minutes = AMinutes;
    return r;
}

TAbsenceDay WrAbsence(TDateTime ADay, AK AKind)
{
    TAbsenceDay a;
    a.Date = ADay;
    a.Kind = AKind;
    return a;
}

// Starts from the default settings and changes the night start alone; 1320 is 22:00, since 22 * 60
// = 1320.
TScheduleSettings WrSettings(int ANightStart = 1320)
{
    TScheduleSettings s = DefaultScheduleSettings();
    s.NightStartMinute = ANightStart;
    return s;
}

TEST(WorkTimeRecordTest, DayOfTheCard)
{
    const TDateTime monday = WrD(2025, 6, 2);
    const TDateTime saturday = WrD(2025, 6, 7);
    const TDateTime sunday = WrD(2025, 6, 8);
    // One row is one day: the inputs first, then the expected worked minutes, overtime at 50 and
    // 100 percent, and the symbol printed on the card.
    struct Case {
        const char* Name;
        int NightStart;
        TScheduleDays Plan;
        TWorkRecordDays Records;
        TAbsenceDays Absences;
        TDateTime Day;
        int Worked;
        int O50;
        int O100;
        const char* Symbol;
    };
    // The plan decides where overtime begins, and the hour or the day decides its rate. In the
    // first row the plan ends at 840 + 480 = 1320 and the record at 1440, so 120 minutes fall into
    // the night and go to the 100 column. In the second row the night starts at 1380, exactly
    // where the record ends, so the 60 extra minutes go to the 50 column. The Saturday shift ends
    // its plan at 06:00 on Sunday, and its two extra hours get 100 only while that Sunday is not a
    // planned work day.
    const Case cases[] = {
        {"to 24:00, night from 22:00", 1320, {NewWorkDay(7, monday, 840, 480)}, {WrRecord(monday, 840, 600)}, {},
         monday, 600, 0, 120, "10"},
        {"to 23:00, night from 23:00", 1380, {NewWorkDay(7, monday, 840, 480)}, {WrRecord(monday, 840, 540)}, {},
         monday, 540, 60, 0, "9"},
        {"10 hours on a free day", 1320, {NewFreeDay(7, saturday, DK::sdkFree)}, {WrRecord(saturday, 480, 600)}, {},
         saturday, 600, 120, 0, "10"},
        {"10 hours on a Sunday", 1320, {}, {WrRecord(sunday, 480, 600)}, {}, sunday, 600, 0, 600, "10"},
        {"Saturday night shift into Sunday time", 1320, {NewWorkDay(7, saturday, 1320, 480)},
         {WrRecord(saturday, 1320, 600)}, {}, saturday, 600, 0, 120, "10"},
        {"into a planned Sunday", 1320, {NewWorkDay(7, saturday, 1320, 480), NewWorkDay(7, sunday, 600, 480)},
         {WrRecord(saturday, 1320, 600)}, {}, saturday, 600, 120, 0, "10"},
        {"into a compensation day", 1320,
         {NewWorkDay(7, monday, 1320, 480), NewFreeDay(7, WrD(2025, 6, 3), DK::sdkCompensation)},
         {WrRecord(monday, 1320, 600)}, {}, monday, 600, 0, 120, "10"},
        {"into an ordinary day", 1320, {NewWorkDay(7, monday, 1320, 480)}, {WrRecord(monday, 1320, 600)}, {}, monday,
         600, 120, 0, "10"},
        {"sickness on a free day", 1320, {}, {}, {WrAbsence(saturday, AK::akSickness)}, saturday, 0, 0, 0, "CH"},
        {"leave on a free day", 1320, {}, {}, {WrAbsence(saturday, AK::akLeave)}, saturday, 0, 0, 0, "W5"},
        {"leave on a work day", 1320, {}, {WrRecord(monday, 480, 480)}, {WrAbsence(monday, AK::akLeave)}, monday, 0, 0,
         0, "UW"},
        {"recorded 0 minutes", 1320, {NewWorkDay(7, monday, 480, 480)}, {WrRecord(monday, 480, 0)}, {}, monday, 0, 0,
         0, "W5"},
        {"recorded 0 on a holiday", 1320, {NewWorkDay(7, WrD(2025, 6, 19), 480, 480)},
         {WrRecord(WrD(2025, 6, 19), 480, -5)}, {}, WrD(2025, 6, 19), 0, 0, 0, "WN"},
        {"assumed day", 1320, {}, {}, {}, monday, 480, 0, 0, "8"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, as the expectations below are shared by all
        // rows.
        SCOPED_TRACE(c.Name);
        const TWorkTimeCardDay d =
            BuildWorkTimeCardDay(WrSettings(c.NightStart), 7, c.Day, c.Plan, c.Records, c.Absences, 0, 0);
        EXPECT_EQ(d.WorkedMinutes, c.Worked);
        EXPECT_EQ(d.Overtime50Minutes, c.O50);
        EXPECT_EQ(d.Overtime100Minutes, c.O100);
        EXPECT_EQ(d.Symbol, WrU(c.Symbol));
    }

    // Saturday has no working time to excuse, so the absence is flagged but takes 0 minutes.
    // HasSchedule stays false because the plan passed in is empty.
    const TWorkTimeCardDay sick =
        BuildWorkTimeCardDay(WrSettings(), 7, saturday, {}, {}, {WrAbsence(saturday, AK::akSickness)}, 0, 0);
    EXPECT_TRUE(sick.HasAbsence);
    EXPECT_EQ(sick.AbsenceMinutes, 0);
    EXPECT_FALSE(sick.HasSchedule);

    // The work runs from 14:00 to 24:00, and its part after 22:00 gives the 120 night minutes.
    const TWorkTimeCardDay night = BuildWorkTimeCardDay(WrSettings(), 7, monday, {NewWorkDay(7, monday, 840, 480)},
                                                        {WrRecord(monday, 840, 600)}, {}, 0, 0);
    EXPECT_EQ(night.NightMinutes, 120);
    EXPECT_TRUE(night.HasRecord);
    EXPECT_EQ(BuildWorkTimeCardDay(WrSettings(), 7, sunday, {}, {WrRecord(sunday, 480, 600)}, {}, 0, 0)
                  .SundayHolidayMinutes,
              600);

    // Breastfeeding: recorded breaks count as work; on an unrecorded day the breaks are within the plan.
    const TWorkTimeCardDay recorded =
        BuildWorkTimeCardDay(WrSettings(), 7, monday, {}, {WrRecord(monday, 480, 420)}, {}, 1, 60);
    // 420 recorded minutes plus the 60 of breaks give 480, hence the symbol "8".
    EXPECT_EQ(recorded.WorkedMinutes, 480);
    EXPECT_EQ(recorded.BreastfeedingMinutes, 60);
    EXPECT_EQ(recorded.Symbol, WrU("8"));
    // With no record the day is assumed to have 480 minutes. The 60 minutes of breaks lie inside
    // them, so the total must not grow to 540.
    const TWorkTimeCardDay planned = BuildWorkTimeCardDay(WrSettings(), 7, monday, {}, {}, {}, 1, 0);
    EXPECT_EQ(planned.WorkedMinutes, 480);
    EXPECT_EQ(planned.BreastfeedingMinutes, 60);
}

TEST(WorkTimeRecordTest, AssumedDaysSettingsAndTexts)
{
    // A denominator of 2 stands for half time: the daily 480 minutes become 240, while the start
    // stays at 480, that is 08:00.
    TScheduleSettings half = WrSettings();
    half.WorkTimeDenominator = 2;
    const TScheduleDay work = DefaultScheduleDay(half, 7, WrD(2025, 6, 2));
    EXPECT_EQ(work.Kind, DK::sdkWork);
    EXPECT_EQ(work.StartMinute, 480);
    EXPECT_EQ(work.Minutes, 240);
    EXPECT_EQ(DefaultScheduleDay(half, 7, WrD(2025, 6, 7)).Kind, DK::sdkFree);
    // Starts as true so that the later EXPECT_FALSE proves that ScheduledDayOn wrote to it. With
    // an empty plan the function still returns the default day.
    bool found = true;
    EXPECT_EQ(ScheduledDayOn(half, 7, {}, WrD(2025, 6, 2), found).Minutes, 240);
    EXPECT_FALSE(found);

    // Values that cannot be used are replaced: a night start of 1000 becomes 1320 and a numerator
    // of 0 becomes 1. A night start of 1260, that is 21:00, is accepted and kept.
    TScheduleSettings odd = WrSettings(1000);
    odd.WorkTimeNumerator = 0;
    const TScheduleSettings s = WorkTimeCardSettings(odd);
    EXPECT_EQ(s.NightStartMinute, 1320);
    EXPECT_EQ(s.WorkTimeNumerator, 1);
    EXPECT_EQ(s.WorkTimeDenominator, 1);
    EXPECT_EQ(WorkTimeCardSettings(WrSettings(1260)).NightStartMinute, 1260);

    // The window includes its start and excludes its end at 06:00 of the next day. 1440 + 359 is
    // 05:59 and still night, 1440 + 360 is not.
    EXPECT_TRUE(InNightWindow(1320, 1320));
    EXPECT_TRUE(InNightWindow(1440 + 359, 1320));
    EXPECT_FALSE(InNightWindow(1440 + 360, 1320));
    EXPECT_FALSE(InNightWindow(1319, 1320));

    // Hours are written with a decimal comma, rounded to two places and without trailing zeros:
    // 460 / 60 = 7.666... gives "7,67" and 450 / 60 gives "7,5". Both arrays must keep the 6
    // entries that the loop counts.
    const int minutes[] = {450, 460, 480, 0, 1, 485};
    const char* texts[] = {"7,5", "7,67", "8", "0", "0,02", "8,08"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(MinutesAsHoursText(minutes[i]), WrU(texts[i])) << minutes[i];

    EXPECT_EQ(AbsenceKindSymbol(AK::akLeaveOnDemand), WrU("UŻ"));
    EXPECT_EQ(AbsenceKindSymbol(AK::akRehabilitation), WrU("ŚR"));
    EXPECT_EQ(AbsenceKindSymbol(AK::akHealthLeave), WrU("UPZ"));
    // Kinds that cover free days put their own symbol on such a day too. The others leave the
    // symbol of the free day, as the leave on a Saturday in DayOfTheCard shows with "W5".
    EXPECT_TRUE(AbsenceKindCoversFreeDays(AK::akMaternity));
    EXPECT_TRUE(AbsenceKindCoversFreeDays(AK::akUnpaidLeave));
    EXPECT_TRUE(AbsenceKindCoversFreeDays(AK::akParentalLeave));
    EXPECT_FALSE(AbsenceKindCoversFreeDays(AK::akLeave));
    EXPECT_FALSE(AbsenceKindCoversFreeDays(AK::akOccasional));
}

// Every day of January to March 2025 planned, 8 hours on working days and one Saturday extra.
TScheduleDays WrQuarterPlan()
{
    TScheduleDays days;
    for (TDateTime d = WrD(2025, 1, 1); d <= WrD(2025, 3, 31); d += 1) {
        // 11 January 2025 is a Saturday, so the first condition is what makes it a work day. It
        // puts the plan 480 minutes over the norm of the quarter, the surplus that the balance
        // test looks for.
        if (d == WrD(2025, 1, 11) || IsWorkingDay(d))
            days << NewWorkDay(7, d, 480, 480);
        else
            days << NewFreeDay(7, d, FreeDayKindFor(d));
    }
    return days;
}

TEST(WorkTimeRecordTest, MonthCardAndThePeriodBalance)
{
    TScheduleSettings s = WrSettings();
    // A three-month period makes January, February and March share one balance, which is due on
    // the card of the last month.
    s.PeriodMonths = 3;
    const TScheduleDays plan = WrQuarterPlan();
    const TAbsenceDays absences = {WrAbsence(WrD(2025, 2, 3), AK::akSickness)};

    // There are no records, so the planned days count as worked. The extra Saturday makes January
    // 480 minutes longer than its norm, yet no overtime appears while the period is still open.
    const TWorkTimeCard jan = BuildWorkTimeCard(s, 7, 2025, 1, plan, {}, absences, 0, 0);
    EXPECT_EQ(jan.Period.DateFrom, WrD(2025, 1, 1));
    EXPECT_EQ(jan.Period.DateTo, WrD(2025, 3, 31));
    EXPECT_EQ(jan.Days.size(), 31);
    EXPECT_EQ(jan.NormMinutes, NormMinutesForDailyNorm(WrD(2025, 1, 1), WrD(2025, 1, 31), 1, 1, 0));
    EXPECT_EQ(jan.WorkedMinutes, jan.NormMinutes + 480);
    EXPECT_EQ(jan.ScheduledMinutes, jan.WorkedMinutes);
    EXPECT_EQ(jan.WorkDays, jan.WorkedMinutes / 480);
    EXPECT_EQ(jan.WeeklyOvertimeMinutes, 0);
    EXPECT_EQ(jan.Overtime100Minutes, 0);

    // 3 February is a planned Monday, so the sickness takes its full 480 minutes.
    const TWorkTimeCard feb = BuildWorkTimeCard(s, 7, 2025, 2, plan, {}, absences, 0, 0);
    EXPECT_EQ(feb.WeeklyOvertimeMinutes, 0);
    EXPECT_EQ(feb.AbsenceDays, 1);
    EXPECT_EQ(feb.AbsenceMinutes, 480);

    // The justified sickness counts as time of the period; the extra Saturday is over the period's norm.
    const TWorkTimeCard mar = BuildWorkTimeCard(s, 7, 2025, 3, plan, {}, absences, 0, 0);
    EXPECT_EQ(mar.WeeklyOvertimeMinutes, 480);
    EXPECT_EQ(mar.Overtime100Minutes, 480);

    // The employment ends in February: that card carries the balance, the days after it stay empty.
    const TWorkTimeCard ended = BuildWorkTimeCard(s, 7, 2025, 2, plan, {}, absences, 0, WrD(2025, 2, 15));
    EXPECT_EQ(ended.WeeklyOvertimeMinutes, 480);
    EXPECT_EQ(ended.Days.size(), 28);
    // The index counts from 0, so Days[20] is the 21st of the month, six days after the employment
    // ended.
    EXPECT_EQ(ended.Days[20].Date, WrD(2025, 2, 21));
    EXPECT_TRUE(ended.Days[20].Symbol.isEmpty());
    EXPECT_FALSE(ended.Days[20].HasSchedule);
    EXPECT_EQ(ended.NormMinutes, NormMinutesForDailyNorm(WrD(2025, 2, 1), WrD(2025, 2, 15), 1, 1, 0));
    EXPECT_EQ(ended.WorkedMinutes, ended.NormMinutes - 480); // the sick day is not work
    EXPECT_EQ(BuildWorkTimeCard(s, 7, 2025, 3, plan, {}, absences, 0, WrD(2025, 2, 15)).WorkedMinutes, 0);

    // Overtime of the days is not counted twice in the balance.
    const TWorkTimeCard extra =
        BuildWorkTimeCard(s, 7, 2025, 3, plan, {WrRecord(WrD(2025, 3, 3), 480, 600)}, absences, 0, 0);
    EXPECT_EQ(extra.Overtime50Minutes, 120);
    EXPECT_EQ(extra.WeeklyOvertimeMinutes, 480);

    // Duties and breastfeeding come from the day functions, within the employment only.
    const TWorkTimeCard withFunctions = BuildWorkTimeCard(
        s, 7, 2025, 2, plan, {}, absences, WrD(2025, 2, 10), 0,
        [](TDateTime) { return TBreastfeedingDayInfo{1, 0}; },
        [](TDateTime ADay) { return ADay == WrD(2025, 2, 4) || ADay == WrD(2025, 2, 11) ? 300 : -1; });
    EXPECT_EQ(withFunctions.DutyDays, 1);
    EXPECT_EQ(withFunctions.DutyMinutes, 300);
    EXPECT_EQ(withFunctions.BreastfeedingMinutes, 60 * (withFunctions.WorkedMinutes / 480));
    // Guards the line above, which would also hold if both sides were 0.
    EXPECT_GT(withFunctions.BreastfeedingMinutes, 0);
}

} // namespace
