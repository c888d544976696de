/*
 * Checks the working calendar behind the payroll: holidays, working days, norm hours of months and
 * ranges, and their scaling to a shorter daily norm. Fixed dates with known answers come first.
 * Then the range functions are compared with a plain day-by-day count over chosen and
 * pseudo-random ranges, because their faster way of counting could go wrong at the edges of months
 * and years.
 */
#include "payroll/model/uPayrollCalendar.h"

#include <QDate>
#include <QList>

#include <gtest/gtest.h>

namespace {

TDateTime PcDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

} // namespace

TEST(PayrollCalendarTest, EasterAndTheHolidaysThatFollowIt)
{
    EXPECT_EQ(EasterSunday(2024), PcDay(2024, 3, 31));
    EXPECT_EQ(EasterSunday(2025), PcDay(2025, 4, 20));
    EXPECT_EQ(EasterSunday(2026), PcDay(2026, 4, 5));
    // With Easter on 20 April 2025, Easter Monday is 1 day later, Pentecost 49 and Corpus Christi
    // 60. Christmas Eve is a holiday from 2025 on, so the year matters as well as the day. The
    // added 0.75 is 18:00, which must not change the answer.
    const struct {
        TDateTime Day;
        bool Holiday;
        const char* Name;
    } cases[] = {
        {PcDay(2025, 4, 21), true, "Easter Monday 2025"},
        {PcDay(2025, 6, 8), true, "Pentecost 2025"},
        {PcDay(2025, 6, 19), true, "Corpus Christi 2025"},
        {PcDay(2025, 6, 20), false, "the day after Corpus Christi"},
        {PcDay(2024, 12, 24), false, "Christmas Eve 2024"},
        {PcDay(2025, 12, 24), true, "Christmas Eve 2025"},
        {PcDay(2025, 1, 6), true, "Epiphany"},
        {PcDay(2025, 8, 15), true, "Assumption"},
        {PcDay(2025, 11, 11) + 0.75, true, "Independence Day with a time of day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPublicHoliday(c.Day), c.Holiday) << c.Name;
    EXPECT_TRUE(IsWorkingDay(PcDay(2024, 12, 24)));
    EXPECT_FALSE(IsWorkingDay(PcDay(2025, 12, 24)));
    // An ordinary Saturday is no working day even without a holiday.
    EXPECT_FALSE(IsWorkingDay(PcDay(2025, 5, 10)));
}

TEST(PayrollCalendarTest, NormsOfMonthsAndRanges)
{
    // A holiday on a Saturday takes 8 hours off the norm. May 2025 has 21 working days, 168 hours,
    // and 3 May falls on a Saturday, which leaves 160.
    const struct {
        int Year;
        int Month;
        int Hours;
    } months[] = {{2025, 5, 160}, {2025, 11, 144}, {2024, 12, 160}, {2025, 12, 160}, {2026, 8, 160}, {2025, 2, 160}};
    for (const auto& m : months)
        EXPECT_EQ(MonthNormHours(m.Year, m.Month), m.Hours) << m.Year << "-" << m.Month;
    // A lone Saturday holiday takes nothing below 0; a reversed range counts nothing.
    EXPECT_EQ(NormHoursBetween(PcDay(2025, 5, 3), PcDay(2025, 5, 3)), 0);
    // The Monday adds 8 hours and the Saturday holiday takes them back; one more day gives 8.
    EXPECT_EQ(NormHoursBetween(PcDay(2025, 5, 3), PcDay(2025, 5, 5)), 0);
    EXPECT_EQ(NormHoursBetween(PcDay(2025, 5, 3), PcDay(2025, 5, 6)), 8);
    EXPECT_EQ(NormHoursBetween(PcDay(2025, 5, 9), PcDay(2025, 5, 2)), 0);
    EXPECT_EQ(WorkingDaysBetween(PcDay(2025, 5, 9), PcDay(2025, 5, 2)), 0);
    EXPECT_EQ(WorkingDaysBetween(PcDay(2025, 5, 1), PcDay(2025, 5, 31)), 21);
}

// The counts kept per month agree with a count day by day, for ranges inside a month, across months and years,
// from any time of day, and outside the years kept.
TEST(PayrollCalendarTest, RangesAgreeWithACountDayByDay)
{
    const auto byDays = [](TDateTime AFirst, TDateTime ALast, int& AHours) {
        int days = 0;
        AHours = 0;
        for (TDateTime d = DateOf(AFirst); d <= DateOf(ALast); d += 1) {
            const int dow = ToQDate(d).dayOfWeek();
            const bool holiday = IsStatutoryHoliday(d);
            if (dow <= 5 && !holiday) {
                ++days;
                AHours += 8;
            } else if (dow == 6 && holiday) {
                AHours -= 8;
            }
        }
        // The floor at zero is applied once, after the loop. Applied day by day it would lose a
        // Saturday holiday that comes before the working days it reduces.
        AHours = AHours > 0 ? AHours : 0;
        return days;
    };
    // A fixed seed gives the same ranges on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps around by definition, which the generator relies on.
    std::uint32_t seed = 12345;
    const auto next = [&seed](int AMax) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(AMax));
    };
    QList<std::pair<TDateTime, TDateTime>> ranges{{PcDay(2024, 12, 28), PcDay(2025, 1, 6)}, {PcDay(2018, 11, 1), PcDay(2018, 11, 30)},
                                                  {PcDay(1899, 12, 1), PcDay(1900, 1, 31)},   {PcDay(2200, 12, 20), PcDay(2201, 1, 10)},
                                                  {PcDay(2025, 5, 3) + 0.75, PcDay(2025, 5, 6) + 0.25}};
    for (int i = 0; i < 400; ++i) {
        const TDateTime first = PcDay(2015, 1, 1) + next(5000);
        // Every fourth range may span up to 799 days and so cross years; the others stay within 39
        // days.
        ranges.append({first, first + next(i % 4 == 0 ? 800 : 40)});
    }
    for (const auto& [first, last] : ranges) {
        int hours = 0;
        const int days = byDays(first, last, hours);
        ASSERT_EQ(WorkingDaysBetween(first, last), days) << first << ".." << last;
        ASSERT_EQ(NormHoursBetween(first, last), hours) << first << ".." << last;
        ASSERT_EQ(IsWorkingDay(first), byDays(first, first, hours) == 1) << first;
    }
}

TEST(PayrollCalendarTest, NormsScaleToAReducedDailyNormInHundredths)
{
    // The value is multiplied by minutes / 480 and rounded to hundredths: 100 x 470 / 480 =
    // 97.9167 gives 97.92. Zero minutes means no reduced norm and returns the value untouched,
    // with all four decimals.
    const struct {
        const char* Value;
        int Minutes;
        const char* Scaled;
    } cases[] = {{"160", 420, "140"}, {"168", 425, "148.75"}, {"160", 480, "160"}, {"160.1234", 0, "160.1234"},
                 {"100", 470, "97.92"}, {"1", 450, "0.94"}, {"0.12", 360, "0.09"}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleToDailyNorm(Currency::FromString(QString::fromLatin1(c.Value)), c.Minutes),
                  Currency::FromString(QString::fromLatin1(c.Scaled)))
            << c.Value << " at " << c.Minutes;
}
