/*
 * Pins down the schedule model with tables of inputs and expected results: codes and texts,
 * settlement periods, norms, night and Sunday time, and the generation of whole schedules. The
 * later tests build on the earlier rules: a pattern is laid over a period, shifts are dropped or
 * shortened to the norm, and free days are then turned into days off for Sundays or holidays
 * worked. Expected numbers rest on the real calendar of 2024-2026, above all May and June 2025. A
 * date of 0 stands for an open employment limit.
 */
#include "payroll/model/uWorkSchedule.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

TEST(WorkScheduleTest, DayKindsAndWorkTimeSystemsWithTheirCodes)
{
    // The Db numbers are checked in both directions, so a renumbered kind fails here before stored
    // days are read back as another kind.
    const struct {
        TScheduleDayKind Kind;
        int Db;
        const char* Code;
        const char* Text;
    } kinds[] = {
        {TScheduleDayKind::sdkWork, 1, "P", "Praca"},
        {TScheduleDayKind::sdkFree, 2, "W5", "Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"},
        {TScheduleDayKind::sdkSundayHoliday, 3, "WN", "Niedziela lub święto - wolne"},
        {TScheduleDayKind::sdkCompensation, 4, "WS", "Dzień wolny za pracę w niedzielę lub święto"},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(ScheduleDayKindToDb(k.Kind), k.Db) << k.Code;
        EXPECT_EQ(ScheduleDayKindFromDb(k.Db), k.Kind) << k.Code;
        EXPECT_EQ(ScheduleDayKindCode(k.Kind), QString::fromUtf8(k.Code));
        EXPECT_EQ(ScheduleDayKindText(k.Kind), QString::fromUtf8(k.Text)) << k.Code;
        EXPECT_EQ(ScheduleDayKindIsWork(k.Kind), k.Kind == TScheduleDayKind::sdkWork) << k.Code;
    }

    const struct {
        TWorkTimeSystem System;
        int Db;
        const char* Text;
        int MaxShift;
    } systems[] = {
        {TWorkTimeSystem::wtsBasic, 1, "Podstawowy (8 godz. na dobę)", 480},
        {TWorkTimeSystem::wtsEquivalent, 2, "Równoważny (do 12 godz. na dobę)", 720},
    };
    for (const auto& s : systems) {
        EXPECT_EQ(WorkTimeSystemToDb(s.System), s.Db);
        EXPECT_EQ(WorkTimeSystemFromDb(s.Db), s.System);
        EXPECT_EQ(WorkTimeSystemText(s.System), QString::fromUtf8(s.Text));
        EXPECT_EQ(WorkTimeSystemMaxShiftMinutes(s.System), s.MaxShift);
    }

    // The codes lie just outside the known ranges, 1-4 for day kinds and 1-2 for systems. They
    // must raise EPayrollError and not fall back to a default kind or system.
    const struct {
        int Code;
        bool DayKind;
        const char* Message;
    } unknown[] = {
        {5, true, "Nieznany rodzaj dnia harmonogramu: 5."},
        {0, true, "Nieznany rodzaj dnia harmonogramu: 0."},
        {3, false, "Nieznany system czasu pracy: 3."},
        {0, false, "Nieznany system czasu pracy: 0."},
    };
    for (const auto& u : unknown) {
        const QString message = u.DayKind ? MessageOf<EPayrollError>([&] { ScheduleDayKindFromDb(u.Code); })
                                          : MessageOf<EPayrollError>([&] { WorkTimeSystemFromDb(u.Code); });
        EXPECT_EQ(message, QString::fromUtf8(u.Message));
    }
}

namespace {

TDateTime WsDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

} // namespace

TEST(WorkScheduleTest, TextsOfTimesDurationsDaysAndLimits)
{
    // Minutes outside one day wrap around: 1500 - 1440 = 60 gives 1:00, and -60 + 1440 = 1380
    // gives 23:00. Shift ends rely on this, because start plus length can pass midnight.
    const struct {
        int Minute;
        const char* Text;
    } times[] = {{420, "7:00"}, {1500, "1:00"}, {-60, "23:00"}, {0, "0:00"}, {1439, "23:59"}, {545, "9:05"}};
    for (const auto& t : times)
        EXPECT_EQ(TimeOfDayText(t.Minute), QString::fromLatin1(t.Text)) << t.Minute;
    // A part that is zero is left out, so 480 has no minutes and 45 has no hours. Zero itself
    // still needs a text and becomes "0 godz.".
    const struct {
        int Minutes;
        const char* Text;
    } durations[] = {{455, "7 godz. 35 min"}, {0, "0 godz."}, {480, "8 godz."}, {45, "45 min"}, {61, "1 godz. 1 min"}};
    for (const auto& d : durations)
        EXPECT_EQ(DurationText(d.Minutes), QString::fromLatin1(d.Text)) << d.Minutes;

    EXPECT_EQ(NewWorkDay(1, WsDay(2025, 5, 5), 420, 480).Text(), QStringLiteral("7:00-15:00 (8 godz.)"));
    EXPECT_EQ(NewWorkDay(1, WsDay(2025, 5, 5), 1140, 720).Text(), QStringLiteral("19:00-7:00 (12 godz.)"));
    EXPECT_EQ(NewFreeDay(1, WsDay(2025, 5, 10), TScheduleDayKind::sdkFree).Text(),
              QString::fromUtf8("W5 - Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"));

    // The first member bars night work and the second caps the shift length in minutes. A cap of 0
    // or below, such as -5, means no cap, so alone it leaves the limits empty.
    const struct {
        TScheduleLimits Limits;
        bool Empty;
        const char* Text;
    } limits[] = {
        {TScheduleLimits::None(), true, ""},
        {{true, 0}, false, "bez pracy w porze nocnej"},
        {{false, 420}, false, "zmiany najwyżej 7 godz."},
        {{true, 450}, false, "bez pracy w porze nocnej, zmiany najwyżej 7 godz. 30 min"},
        {{false, -5}, true, ""},
    };
    for (const auto& l : limits) {
        EXPECT_EQ(l.Limits.IsEmpty(), l.Empty) << l.Text;
        EXPECT_EQ(l.Limits.Text(), QString::fromUtf8(l.Text));
    }
}

TEST(WorkScheduleTest, DaysStampsAndSettings)
{
    const TScheduleDay night = NewWorkDay(7, WsDay(2025, 5, 5), 1140, 720);
    // A stamp counts minutes on one continuous scale, so a shift past midnight has an end larger
    // than its start, and the difference of two stamps is a length.
    EXPECT_EQ(night.StartStamp(), ScheduleDayNumber(WsDay(2025, 5, 5)) * 1440 + 1140);
    EXPECT_EQ(night.EndStamp() - night.StartStamp(), 720);
    EXPECT_EQ(NewWorkDay(7, WsDay(2025, 5, 5), 420, 455).Hours(), Currency::FromString(QStringLiteral("7.5833")));
    // 1/60 hour is 0.01666…: four decimals round up.
    EXPECT_EQ(NewWorkDay(7, WsDay(2025, 5, 5), 0, 1).Hours(), Currency::FromString(QStringLiteral("0.0167")));
    // A stamp is 64-bit: far dates times 1440 do not wrap.
    const TScheduleDay far = NewWorkDay(7, 3000000.0, 0, 60);
    // The product is 4,320,000,000, more than even an unsigned 32-bit integer can hold, so the
    // expected value must be computed in 64 bits too.
    EXPECT_EQ(far.StartStamp(), std::int64_t(3000000) * 1440);

    // A start must be 0-1439 and a length 1-1440. The two are judged separately: 1439 with 1440 is
    // valid although it ends late on the next day.
    const struct {
        int Start;
        int Minutes;
        bool Valid;
    } valid[] = {{0, 1, true}, {1439, 1440, true}, {0, 0, false}, {0, 1441, false}, {1440, 60, false}, {-1, 60, false}};
    for (const auto& v : valid)
        EXPECT_EQ(NewWorkDay(1, WsDay(2025, 5, 5), v.Start, v.Minutes).HasValidHours(), v.Valid) << v.Start << "+" << v.Minutes;
    EXPECT_EQ(NewFreeDay(1, WsDay(2025, 5, 4), TScheduleDayKind::sdkSundayHoliday).Minutes, 0);

    TScheduleSettings s = DefaultScheduleSettings();
    EXPECT_EQ(s.DailyNorm(), 480);
    EXPECT_EQ(s.NightStart(), 1320);
    EXPECT_EQ(s.MaxShiftMinutes(), 480);
    // Night may start from 21:00 to 23:00, that is 1260-1380, both ends included. Anything else,
    // such as 1381 or an unset 0, falls back to 1320, which is 22:00.
    const struct {
        int Start;
        int Used;
    } nights[] = {{1200, 1320}, {1260, 1260}, {1380, 1380}, {1381, 1320}, {0, 1320}};
    for (const auto& n : nights) {
        s.NightStartMinute = n.Start;
        EXPECT_EQ(s.NightStart(), n.Used) << n.Start;
    }
    s.System = TWorkTimeSystem::wtsEquivalent;
    s.DailyNormMinutes = 455;
    // The limit of 720 comes from the work time system alone; the shorter daily norm of 455 does
    // not lower it.
    EXPECT_EQ(s.MaxShiftMinutes(), 720);
    EXPECT_EQ(s.DailyNorm(), 455);
}

TEST(WorkScheduleTest, SettlementPeriodsAlignedToTheYear)
{
    // Periods are counted from January and not from the given date: with 4 months, August falls in
    // the second block, V-VIII. Lengths of 5 and 0 months fall back to a single month. February
    // 2024 checks the leap day.
    const struct {
        TDateTime Date;
        int Months;
        TDateTime From;
        TDateTime To;
        int Count;
        const char* Text;
    } cases[] = {
        {WsDay(2025, 11, 15), 3, WsDay(2025, 10, 1), WsDay(2025, 12, 31), 3, "X-XII 2025"},
        {WsDay(2025, 3, 31), 1, WsDay(2025, 3, 1), WsDay(2025, 3, 31), 1, "III 2025"},
        {WsDay(2024, 2, 10), 2, WsDay(2024, 1, 1), WsDay(2024, 2, 29), 2, "I-II 2024"},
        {WsDay(2025, 8, 1), 4, WsDay(2025, 5, 1), WsDay(2025, 8, 31), 4, "V-VIII 2025"},
        {WsDay(2025, 12, 1), 4, WsDay(2025, 9, 1), WsDay(2025, 12, 31), 4, "IX-XII 2025"},
        {WsDay(2025, 6, 15), 5, WsDay(2025, 6, 1), WsDay(2025, 6, 30), 1, "VI 2025"},
        {WsDay(2025, 6, 15), 0, WsDay(2025, 6, 1), WsDay(2025, 6, 30), 1, "VI 2025"},
    };
    for (const auto& c : cases) {
        const TSettlementPeriod p = TSettlementPeriod::Containing(c.Date, c.Months);
        EXPECT_EQ(p.DateFrom, c.From) << c.Text;
        EXPECT_EQ(p.DateTo, c.To) << c.Text;
        EXPECT_EQ(p.Months(), c.Count) << c.Text;
        EXPECT_EQ(p.Text(), QString::fromLatin1(c.Text));
        // The time of day must not matter. In the March case this is 18:00 on the last day of the
        // period, which still belongs to it.
        EXPECT_TRUE(p.Contains(c.Date + 0.75)) << c.Text;
        EXPECT_FALSE(p.Contains(c.To + 1)) << c.Text;
        EXPECT_FALSE(p.Contains(c.From - 1)) << c.Text;
    }

    const TSettlementPeriod q4 = TSettlementPeriod::Containing(WsDay(2025, 11, 15), 3);
    // A date inside the given period returns that period, although the length asked for is one
    // month; otherwise the result would start on 1 December. A date outside it gets a new period
    // of that length, here January 2026.
    EXPECT_EQ(PeriodFor(q4, 1, WsDay(2025, 12, 31)).DateFrom, WsDay(2025, 10, 1));
    EXPECT_EQ(PeriodFor(q4, 1, WsDay(2026, 1, 2)).DateTo, WsDay(2026, 1, 31));

    // The plan range is the overlap of the fourth quarter and the employment. Without an overlap
    // the result is false, yet both outputs are still written and come out reversed, such as 1
    // October to 30 September. A caller must therefore test the result before using them.
    const struct {
        TDateTime First;
        TDateTime Last;
        bool Any;
        TDateTime PlanFrom;
        TDateTime PlanTo;
        const char* Name;
    } clips[] = {
        {0, 0, true, WsDay(2025, 10, 1), WsDay(2025, 12, 31), "no employment dates"},
        {WsDay(2025, 11, 3), WsDay(2026, 3, 1), true, WsDay(2025, 11, 3), WsDay(2025, 12, 31), "starts within"},
        {WsDay(2025, 1, 1), WsDay(2025, 10, 20), true, WsDay(2025, 10, 1), WsDay(2025, 10, 20), "ends within"},
        {WsDay(2025, 1, 1), WsDay(2025, 9, 30), false, WsDay(2025, 10, 1), WsDay(2025, 9, 30), "ended before"},
        {WsDay(2026, 1, 1), 0, false, WsDay(2026, 1, 1), WsDay(2025, 12, 31), "starts after"},
    };
    for (const auto& c : clips) {
        // The value -1 differs from the expected dates, so an output left unwritten fails the
        // comparison.
        TDateTime from = -1, to = -1;
        EXPECT_EQ(ClipToEmployment(q4, c.First, c.Last, from, to), c.Any) << c.Name;
        EXPECT_EQ(from, c.PlanFrom) << c.Name;
        EXPECT_EQ(to, c.PlanTo) << c.Name;
    }
}

TEST(WorkScheduleTest, NormsAndTimeMeasuresOnRealDates)
{
    const TDateTime may1 = WsDay(2025, 5, 1), may31 = WsDay(2025, 5, 31);
    // May 2025 has 22 weekdays. The holiday on Thursday 1 May takes one off, and the one on
    // Saturday 3 May another, so 20 x 480 = 9600. The fraction scales that: 3/4 gives 7200. A
    // daily norm of 0 means 480, and a zero denominator gives 0 instead of a division.
    const struct {
        int Numerator;
        int Denominator;
        int DailyNorm;
        int Minutes;
    } norms[] = {
        {1, 1, 0, 9600}, {1, 2, 0, 4800}, {1, 3, 0, 3200}, {3, 4, 480, 7200}, {1, 1, 455, 9100}, {0, 1, 0, 0}, {1, 0, 455, 0},
    };
    for (const auto& n : norms)
        EXPECT_EQ(NormMinutesForDailyNorm(may1, may31, n.Numerator, n.Denominator, n.DailyNorm), n.Minutes)
            << n.Numerator << "/" << n.Denominator << " " << n.DailyNorm;
    // A reversed range has no days, so its norm is 0 and not negative.
    EXPECT_EQ(NormMinutes(may31, may1, 1, 1), 0);
    // One working day at 5/8 time.
    EXPECT_EQ(NormMinutes(WsDay(2025, 6, 2), WsDay(2025, 6, 2), 5, 8), 300);

    const TDateTime monday = WsDay(2025, 5, 5), sunday = WsDay(2025, 5, 4), saturday = WsDay(2025, 5, 3);
    // Sunday and holiday time runs from 6:00 to 6:00 the next day, and night lasts 8 hours from
    // its start. Sunday 19:00 plus 12 hours thus has 11 hours, 660 minutes, of Sunday time. The
    // shift from 3 May counts in full: 480 minutes in the holiday window and 120 in the Sunday
    // one. Shifts from midnight show that windows opened on the day before must be looked at as
    // well.
    const struct {
        TDateTime Date;
        int Start;
        int Minutes;
        int NightStart;
        int Night;
        int Sunday;
        const char* Name;
    } shifts[] = {
        {monday, 1140, 720, 1320, 480, 0, "19:00-7:00 on a weekday"},
        {monday, 1140, 180, 1320, 0, 0, "19:00-22:00"},
        {monday, 0, 480, 1320, 360, 360, "Monday 0:00-8:00: before 6:00 is still Sunday's time"},
        {monday, 1140, 720, 1260, 480, 0, "night from 21:00"},
        {sunday, 1140, 720, 1320, 480, 660, "Sunday from 19:00 for 12 hours"},
        {WsDay(2025, 5, 11), 0, 480, 1320, 360, 120, "Sunday 0:00-8:00: before 6:00 is an ordinary Saturday's"},
        {saturday, 1320, 600, 1320, 480, 600, "3 May holiday night into Sunday: both windows"},
        {WsDay(2025, 5, 10), 1320, 480, 1320, 480, 0, "ordinary Saturday 22:00 to Sunday 6:00"},
        {monday, 420, 0, 1320, 0, 0, "no minutes"},
    };
    for (const auto& s : shifts) {
        EXPECT_EQ(NightMinutes(s.Date, s.Start, s.Minutes, s.NightStart), s.Night) << s.Name;
        EXPECT_EQ(SundayHolidayMinutes(s.Date, s.Start, s.Minutes), s.Sunday) << s.Name;
    }
    EXPECT_EQ(FreeDayKindFor(WsDay(2025, 5, 3)), TScheduleDayKind::sdkSundayHoliday);
    EXPECT_EQ(FreeDayKindFor(WsDay(2025, 5, 4)), TScheduleDayKind::sdkSundayHoliday);
    EXPECT_EQ(FreeDayKindFor(WsDay(2025, 5, 10)), TScheduleDayKind::sdkFree);
    // Ranges that just touch share no minutes, so shifts that follow one another directly do not
    // overlap.
    EXPECT_EQ(OverlapMinutes(0, 10, 10, 20), 0);
    EXPECT_EQ(OverlapMinutes(0, 15, 10, 20), 5);
}

namespace {

// Joins the day codes into one string, so a whole month is compared at once and a failure shows
// which day differs.
QString WsCodes(const TScheduleDays& ADays)
{
    QStringList codes;
    for (const auto& d : ADays)
        codes << ScheduleDayKindCode(d.Kind);
    return codes.join(QLatin1Char(' '));
}

} // namespace

TEST(WorkScheduleTest, WeeklyPatternOverMay2025FittedToTheNorm)
{
    const QList<TSchedulePattern> patterns = StandardSchedulePatterns();
    ASSERT_EQ(patterns.size(), 4);
    EXPECT_EQ(patterns.at(0).Name, QStringLiteral("Pon.-pt. po 8 godz. (7:00-15:00)"));
    EXPECT_EQ(patterns.at(3).Name, QStringLiteral("12 godz.: 2 noce, 2 dni wolne (19:00-7:00)"));
    const TSettlementPeriod may = TSettlementPeriod::Containing(WsDay(2025, 5, 1), 1);

    // The pattern gives 21 weekday shifts, one more than the norm holds: 21 x 480 = 10080 against
    // 9600. At half time the shift shrinks to 240 and 5040 meets 4800, so again one shift is
    // dropped, and the day codes are the same in both cases.
    const struct {
        int Numerator;
        int Denominator;
        int Shift;
        int Planned;
    } cases[] = {{1, 1, 480, 9600}, {1, 2, 240, 4800}};
    for (const auto& c : cases) {
        TScheduleSettings s = DefaultScheduleSettings();
        s.WorkTimeNumerator = c.Numerator;
        s.WorkTimeDenominator = c.Denominator;
        const TScheduleDays days = GenerateSchedule(s, may, patterns.at(0), 0, 9, 0, 0);
        ASSERT_EQ(days.size(), 31);
        EXPECT_EQ(TScheduleDayArrayHelper::WorkMinutes(days), c.Planned) << c.Numerator << "/" << c.Denominator;
        // 1 and 3 May holidays, Sundays "WN"; the eleventh weekday worked (16 May) is dropped to "W5".
        EXPECT_EQ(WsCodes(days), QStringLiteral("WN P WN WN P P P P P W5 WN P P P P W5 W5 WN P P P P P W5 WN "
                                                "P P P P P W5"));
        for (const auto& d : days) {
            if (ScheduleDayKindIsWork(d.Kind)) {
                EXPECT_EQ(d.Minutes, c.Shift) << d.Text().toStdString();
            }
        }
        EXPECT_EQ(days.at(1).PersonId, 9);
    }

    // Employment from 12 May: only that part is planned and fitted to its own norm (15 days, 14 x 480).
    const TScheduleDays part = GenerateSchedule(DefaultScheduleSettings(), may, patterns.at(0), 0, 9, WsDay(2025, 5, 12), 0);
    ASSERT_EQ(part.size(), 20);
    EXPECT_EQ(part.first().Date, WsDay(2025, 5, 12));
    EXPECT_EQ(TScheduleDayArrayHelper::WorkMinutes(part), NormMinutes(WsDay(2025, 5, 12), WsDay(2025, 5, 31), 1, 1));
    // Employment that starts after the period leaves nothing to plan, so the result is an empty
    // list and not a month of free days.
    EXPECT_TRUE(GenerateSchedule(DefaultScheduleSettings(), may, patterns.at(0), 0, 9, WsDay(2025, 6, 1), 0).isEmpty());
}

TEST(WorkScheduleTest, FittingDropsSpreadDaysThenShortensOne)
{
    // Whole shifts are dropped while the excess covers them, and the last remaining shift is
    // shortened by the rest. For six shifts and a norm of 1200 the excess is 2880 - 1200 = 1680:
    // three drops take 1440, and the last 240 come off the fifth shift. An excess below one shift,
    // as with 1440 against 1200, drops no day.
    const struct {
        QList<int> Minutes;
        int Norm;
        QString Codes;
        QList<int> After;
        const char* Name;
    } cases[] = {
        {{480, 480, 480, 480}, 1920, "P P P P", {480, 480, 480, 480}, "at the norm"},
        {{480, 480, 480, 480}, 1440, "P P W5 P", {480, 480, 0, 480}, "one drop in the middle"},
        {{480, 480, 480, 480}, 1000, "P P W5 P", {480, 480, 0, 40}, "one drop, then the last shift shortened"},
        {{480, 480, 480, 480, 480, 480}, 1200, "P W5 P W5 P W5", {480, 0, 480, 0, 240, 0}, "three drops spread"},
        {{480, 480, 480}, 1200, "P P P", {480, 480, 240}, "only the last shift shortened"},
        {{480, 480}, 0, "W5 W5", {0, 0}, "norm of nothing"},
    };
    for (const auto& c : cases) {
        TScheduleDays days;
        for (int i = 0; i < c.Minutes.size(); ++i)
            days << NewWorkDay(1, WsDay(2025, 6, 2 + i), 420, c.Minutes.at(i));
        FitScheduleToNorm(days, c.Norm);
        EXPECT_EQ(WsCodes(days), c.Codes) << c.Name;
        QList<int> after;
        for (const auto& d : days)
            after << d.Minutes;
        EXPECT_EQ(after, c.After) << c.Name;
        EXPECT_LE(TScheduleDayArrayHelper::WorkMinutes(days), std::max(c.Norm, 0)) << c.Name;
    }
}

TEST(WorkScheduleTest, CompensationDaysForSundaysAndHolidaysWorked)
{
    const TSettlementPeriod june = TSettlementPeriod::Containing(WsDay(2025, 6, 1), 1);
    // Sunday 8 June worked, a "W5" three days later: that day in term.
    {
        // The list starts on 2 June, so an index is the day of the month less 2. One Sunday worked
        // uses up one free day: the 11th is 3 days away and wins over the 14th at 6.
        TScheduleDays days;
        for (int d = 2; d <= 14; ++d)
            days << NewWorkDay(1, WsDay(2025, 6, d), 420, 480);
        days[6] = NewWorkDay(1, WsDay(2025, 6, 8), 420, 480);
        days[9] = NewFreeDay(1, WsDay(2025, 6, 11), TScheduleDayKind::sdkFree);
        days[12] = NewFreeDay(1, WsDay(2025, 6, 14), TScheduleDayKind::sdkFree);
        MarkCompensationDays(days, june, 1);
        EXPECT_EQ(days.at(9).Kind, TScheduleDayKind::sdkCompensation);
        EXPECT_EQ(days.at(12).Kind, TScheduleDayKind::sdkFree);
    }
    // Its only "W5" days 8 days away: the nearest in the period, not in term.
    {
        TScheduleDays days{NewWorkDay(1, WsDay(2025, 6, 8), 420, 480),
                           NewFreeDay(1, WsDay(2025, 6, 16), TScheduleDayKind::sdkFree),
                           NewFreeDay(1, WsDay(2025, 6, 30), TScheduleDayKind::sdkFree)};
        TCompensationNeeds needs;
        AddCompensationNeeds(needs, days.at(0), true);
        ASSERT_EQ(needs.size(), 1);
        EXPECT_TRUE(needs.at(0).Sunday);
        const QList<qint32> free{qint32(ScheduleDayNumber(WsDay(2025, 6, 16))), qint32(ScheduleDayNumber(WsDay(2025, 6, 30)))};
        // The list starts empty and is filled by AssignCompensation, which marks the free days
        // already taken.
        QList<bool> used;
        // Pass 0 leaves a need alone when its free day is out of term, and a Compensation of 0
        // means none assigned. Pass 2 then accepts the nearest free day in the period, but InTerm
        // stays false so that the delay remains visible.
        AssignCompensation(needs, free, used, june, 1, true, 0);
        EXPECT_EQ(needs.at(0).Compensation, 0);
        AssignCompensation(needs, free, used, june, 1, true, 2);
        EXPECT_EQ(needs.at(0).Compensation, free.at(0));
        EXPECT_FALSE(needs.at(0).InTerm);
        MarkCompensationDays(days, june, 1);
        EXPECT_EQ(WsCodes(days), QStringLiteral("P WS W5"));
    }
    // A weekday holiday (19 June) is compensated within the period, in term; Sunday windows overlap.
    {
        TCompensationNeeds needs;
        // Both shifts start on the same holiday, so they share one need instead of claiming two
        // days off. Report is false for the first and true for the second, and the merged need
        // keeps true.
        AddCompensationNeeds(needs, NewWorkDay(1, WsDay(2025, 6, 19), 1140, 720), false);
        AddCompensationNeeds(needs, NewWorkDay(1, WsDay(2025, 6, 19), 420, 480), true);
        ASSERT_EQ(needs.size(), 1);
        EXPECT_FALSE(needs.at(0).Sunday);
        EXPECT_TRUE(needs.at(0).Report);
        const QList<qint32> free{qint32(ScheduleDayNumber(WsDay(2025, 6, 28)))};
        QList<bool> used;
        AssignCompensation(needs, free, used, june, 1, true, 1);
        EXPECT_EQ(needs.at(0).Compensation, free.at(0));
        // 28 June is 9 days after the holiday and still in term, unlike the Sunday above at 8
        // days, because the term for a weekday holiday is the whole period.
        EXPECT_TRUE(needs.at(0).InTerm);
        EXPECT_TRUE(used.at(0));
    }
    // Nearest: ties go to the first, or to the later with the preference; the target and used days never.
    const QList<qint32> free{10, 14, 12, 8};
    // The result is an index into the list, not a day number, and -1 means nothing fits. For
    // target 12 the day 12 itself is passed over, and 10 and 14 tie, so index 0 wins. For target
    // 11 the tie is between 10 and 12, and the preference for the later day picks index 2. The
    // range 11-13 leaves just day 12.
    EXPECT_EQ(NearestFreeDay(free, {false, false, false, false}, 12, 0, 100, false), 0);
    EXPECT_EQ(NearestFreeDay(free, {false, false, false, false}, 11, 0, 100, false), 0);
    EXPECT_EQ(NearestFreeDay(free, {false, false, false, false}, 11, 0, 100, true), 2);
    EXPECT_EQ(NearestFreeDay(free, {true, false, false, false}, 9, 0, 100, false), 3);
    EXPECT_EQ(NearestFreeDay(free, {false, false, false, false}, 9, 11, 13, false), 2);
    EXPECT_EQ(NearestFreeDay(free, {false, false, false, false}, 9, 15, 20, false), -1);
}

TEST(WorkScheduleTest, RotationsNightWorkersAndLimits)
{
    const QList<TSchedulePattern> patterns = StandardSchedulePatterns();
    TScheduleSettings s = DefaultScheduleSettings();
    s.System = TWorkTimeSystem::wtsEquivalent;
    // A rotation runs through 19 June (holiday); the weekly pattern does not.
    const TSettlementPeriod june = TSettlementPeriod::Containing(WsDay(2025, 6, 1), 1);
    const TSchedulePattern& days12 = patterns.at(2);
    int offset = 0;
    // Shifts the rotation until 19 June falls on a work step. The loop ends only if the pattern
    // has at least one such step.
    while (!days12.StepFor(june.DateFrom, WsDay(2025, 6, 19), offset).IsWork)
        ++offset;
    const TScheduleDays rotation = GenerateSchedule(s, june, days12, offset, 1, 0, 0);
    TScheduleDay holiday;
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(rotation, WsDay(2025, 6, 19), holiday));
    EXPECT_TRUE(ScheduleDayKindIsWork(holiday.Kind));
    EXPECT_EQ(holiday.Minutes, 720);
    EXPECT_EQ(TScheduleDayArrayHelper::Between(rotation, WsDay(2025, 6, 10), WsDay(2025, 6, 19)).size(), 10);
    // 30 May and 3 June lie 2 days before and 2 days after the start, four days apart, so in a
    // four-day cycle they fall on the same step.
    EXPECT_EQ(days12.StepFor(june.DateFrom, WsDay(2025, 5, 30), 0).IsWork,
              days12.StepFor(june.DateFrom, WsDay(2025, 6, 3), 0).IsWork); // negative offsets wrap
    const TScheduleDays weekly = GenerateSchedule(DefaultScheduleSettings(), june, patterns.at(0), 0, 1, 0, 0);
    TScheduleDay corpus;
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(weekly, WsDay(2025, 6, 19), corpus));
    EXPECT_EQ(corpus.Kind, TScheduleDayKind::sdkSundayHoliday);
    EXPECT_EQ(TScheduleDayArrayHelper::WorkMinutes(weekly), NormMinutes(june.DateFrom, june.DateTo, 1, 1));

    const TScheduleDays nights{NewWorkDay(1, WsDay(2025, 6, 2), 1140, 720), NewWorkDay(1, WsDay(2025, 6, 3), 1140, 720)};
    EXPECT_TRUE(IsNightWorker(nights, 1320));
    const TScheduleDays mixed{NewWorkDay(1, WsDay(2025, 6, 2), 1140, 720), NewWorkDay(1, WsDay(2025, 6, 3), 420, 480),
                              NewWorkDay(1, WsDay(2025, 6, 4), 420, 480)};
    // At least a quarter of the planned time must be night time. One night shift has 480 such
    // minutes, and the total is 720 + 2 x 480 = 1680. One more day shift raises the total to 2160
    // and tips the result.
    EXPECT_TRUE(IsNightWorker(mixed, 1320)); // 4 x 480 >= 1680
    TScheduleDays days = mixed;
    days << NewWorkDay(1, WsDay(2025, 6, 5), 420, 480);
    EXPECT_FALSE(IsNightWorker(days, 1320)); // 4 x 480 < 2160
    // With no work at all, 0 >= 0 would satisfy the same comparison, so a schedule of free days
    // has to be ruled out separately.
    EXPECT_FALSE(IsNightWorker({NewFreeDay(1, WsDay(2025, 6, 7), TScheduleDayKind::sdkFree)}, 1320));

    // A shift that touches the night moves to 6:00 and is cut to end by 22:00: 1200 minutes become
    // 960, since 360 + 960 = 1320. One that ends at 19:00 stays as it is. With both limits the
    // shift is moved and also capped, here at 480.
    const struct {
        int Start;
        int Minutes;
        TScheduleLimits Limits;
        int NewStart;
        int NewMinutes;
    } limits[] = {
        {1140, 720, {true, 0}, 360, 720},
        {1140, 1200, {true, 0}, 360, 960},
        {420, 720, {true, 0}, 420, 720},
        {420, 720, {false, 420}, 420, 420},
        {1140, 720, {true, 480}, 360, 480},
    };
    for (const auto& l : limits) {
        TScheduleDay d = NewWorkDay(1, WsDay(2025, 6, 2), l.Start, l.Minutes);
        d.ApplyLimits(l.Limits, 1320);
        EXPECT_EQ(d.StartMinute, l.NewStart) << l.Limits.Text().toStdString();
        EXPECT_EQ(d.Minutes, l.NewMinutes) << l.Limits.Text().toStdString();
    }
    TScheduleDay free = NewFreeDay(1, WsDay(2025, 6, 7), TScheduleDayKind::sdkFree);
    // A free day must stay at 0 minutes; limits apply to work days.
    free.ApplyLimits({true, 60}, 1320);
    EXPECT_EQ(free.Minutes, 0);
    // The pattern consists of 19:00-7:00 nights, so without the limit its shifts would have night
    // minutes. The limits must therefore reach the generated days.
    const TScheduleDays limited = GenerateLimitedSchedule(s, june, patterns.at(3), 0, 1, 0, 0, {true, 0});
    for (const auto& d : limited) {
        if (ScheduleDayKindIsWork(d.Kind)) {
            EXPECT_EQ(NightMinutes(d.Date, d.StartMinute, d.Minutes, 1320), 0) << d.Text().toStdString();
        }
    }
}
