/*
 * Checks the tax calendar against fixed dates: Easter, the two holiday lists, deadlines, quarters
 * and the publication days. Many arguments carry a fraction of a day, which proves that the time
 * of day does not affect the result.
 */
#include "refdata/calendar/uTaxCalendar.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

TEST(TaxCalendar, EasterAndTheMovableFeasts)
{
    EXPECT_EQ(EasterSunday(2024), D(2024, 3, 31));
    EXPECT_EQ(EasterSunday(2025), D(2025, 4, 20));
    EXPECT_EQ(EasterSunday(2026), D(2026, 4, 5));
    EXPECT_EQ(EasterSunday(2038), D(2038, 4, 25));   // the latest possible date
    EXPECT_EQ(EasterSunday(2285), D(2285, 3, 22));   // the earliest possible date
}

TEST(TaxCalendar, BusinessAndPublicationDays)
{
    struct Case { TDateTime day; bool business; bool publication; };
    // The two flags differ in the row for 6 January 2010 alone; rows on both sides of a rule's
    // first year pin the year limits.
    const Case cases[] = {
        {D(2025, 6, 19), false, false},   // Corpus Christi, Thursday
        {D(2025, 4, 21), false, false},   // Easter Monday
        {D(2024, 12, 24), true, true},    // Christmas Eve before it became a holiday
        {D(2025, 12, 24), false, false},
        {D(2010, 1, 6), false, true},     // Epiphany: a publication day until 2010
        {D(2011, 1, 6), false, false},
        {D(2025, 6, 20), true, true},
        {D(2025, 6, 21), false, false},   // Saturday
        {D(2025, 11, 11), false, false},
        {D(2018, 11, 12), false, false},  // the one-off holiday of 2018, a Monday
        {D(2019, 11, 12), true, true},
    };
    for (const Case& c : cases) {
        // Names the date of the failing row, which the two expectations below would not show.
        SCOPED_TRACE(ToQDate(c.day).toString(Qt::ISODate).toStdString());
        EXPECT_EQ(IsBusinessDay(c.day + 0.75), c.business);
        EXPECT_EQ(IsNbpPublicationDay(c.day + 0.75), c.publication);
    }
    // Sunday feasts are holidays of the tax list only.
    EXPECT_TRUE(IsStatutoryHoliday(D(2025, 4, 20)));
    // Easter 2025 is 20 April, and 49 days later is 8 June.
    EXPECT_TRUE(IsStatutoryHoliday(D(2025, 6, 8)));
    EXPECT_FALSE(IsNbpHoliday(D(2025, 4, 20)));
    EXPECT_FALSE(IsNbpHoliday(D(2025, 6, 8)));
}

TEST(TaxCalendar, DeadlinesMoveToTheNextBusinessDay)
{
    // 3 May 2025 is a holiday on a Saturday, so the search passes Sunday as well and stops on
    // Monday.
    EXPECT_EQ(NextBusinessDay(D(2025, 5, 3)), D(2025, 5, 5));
    EXPECT_EQ(NextBusinessDay(D(2026, 8, 15)), D(2026, 8, 17));
    EXPECT_EQ(NextBusinessDay(D(2025, 6, 20) + 0.4), D(2025, 6, 20));
    // Month 13 of 2025 is January 2026; the 25th is a Sunday, so the deadline moves to the 26th.
    EXPECT_EQ(TaxDeadline(2025, 13, 25), D(2026, 1, 26));
    EXPECT_EQ(TaxDeadline(2025, 24, 24), D(2026, 12, 28));   // 24 December 2026 onwards are holidays and a weekend
    EXPECT_EQ(TaxDeadline(2025, 7, 25), D(2025, 7, 25));
    // Month 0 is not carried back to December, and 31 April is not rolled into May: both raise.
    EXPECT_THROW(TaxDeadline(2025, 0, 25), EConvertError);
    EXPECT_THROW(TaxDeadline(2025, 4, 31), EConvertError);
}

TEST(TaxCalendar, QuartersAndMonths)
{
    EXPECT_EQ(QuarterOfDate(D(2025, 3, 31)), 1);
    EXPECT_EQ(QuarterOfDate(D(2025, 4, 1)), 2);
    EXPECT_EQ(QuarterFirstDay(D(2025, 11, 30) + 0.5), D(2025, 10, 1));
    EXPECT_TRUE(IsQuarterFirstDay(D(2025, 10, 1) + 0.5));
    EXPECT_FALSE(IsQuarterFirstDay(D(2025, 2, 1)));
    EXPECT_EQ(MonthFirstDay(D(2024, 2, 29)), D(2024, 2, 1));
}

TEST(TaxCalendar, PreviousPublicationDayNeverTheEventDay)
{
    // The search from Tuesday passes Easter Monday and the weekend and stops on Good Friday, which
    // is a publication day.
    EXPECT_EQ(PreviousNbpPublicationDay(D(2025, 4, 22)), D(2025, 4, 18));
    EXPECT_EQ(PreviousNbpPublicationDay(D(2025, 5, 5)), D(2025, 5, 2));
    EXPECT_EQ(PreviousNbpPublicationDay(D(2018, 11, 13)), D(2018, 11, 9));
    // The 20th is itself a publication day but is not returned; the 19th is Corpus Christi, which
    // leaves the 18th.
    EXPECT_EQ(PreviousNbpPublicationDay(D(2025, 6, 20) + 0.9), D(2025, 6, 18));
    EXPECT_EQ(NbpFirstTableDate(), D(2002, 1, 2));
}

TEST(TaxCalendar, PublicationDaysOfARange)
{
    const std::vector<TDateTime> expected{D(2025, 4, 17), D(2025, 4, 18), D(2025, 4, 22)};
    EXPECT_EQ(NbpPublicationDays(D(2025, 4, 17) + 0.5, D(2025, 4, 22) + 0.1), expected);
    EXPECT_TRUE(NbpPublicationDays(D(2025, 4, 19), D(2025, 4, 20)).empty());
    // A reversed range gives an empty list, not an error.
    EXPECT_TRUE(NbpPublicationDays(D(2025, 4, 22), D(2025, 4, 17)).empty());
}

} // namespace
