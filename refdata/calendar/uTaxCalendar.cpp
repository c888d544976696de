/*
 * Works out holidays, business days and publication days from a date alone, with no stored table
 * or state. Two lists of holidays share one routine, and each kind of working day is a weekday
 * outside its list. Deadlines, the previous publication day and ranges step day by day through
 * those tests. Dates lose their time of day before any stepping or comparison.
 */
#include "refdata/calendar/uTaxCalendar.h"

#include <QDate>

namespace {

int CalendarDayOfWeek(TDateTime ADay)   // Monday = 1 … Sunday = 7
{
    return ToQDate(DateOf(ADay)).dayOfWeek();
}

bool IsWeekend(TDateTime ADay)
{
    return CalendarDayOfWeek(ADay) >= 6;
}

// Both holiday lists share the movable feasts' computation; they differ in Epiphany before 2011 and in
// the two feasts that always fall on a Sunday.
bool IsHolidayOfList(TDateTime ADay, bool ANbpList)
{
    int y, m, d;
    DecodeDate(ADay, y, m, d);
    // Month and day become one number, so 24 December is 1224. These fixed dates cannot meet a
    // movable feast, so their cases may return false without looking at Easter.
    const int md = m * 100 + d;
    switch (md) {
    case 101: case 501: case 503: case 815: case 1101: case 1111: case 1225: case 1226:
        return true;
    case 106:
        return !ANbpList || y > 2010;
    case 1224:
        return y > 2024;
    case 1112: // the one-off holiday of the centenary of independence
        return y == 2018;
    default:
        break;
    }
    // Days from Easter: 1 is Easter Monday, 60 Corpus Christi, 0 Easter itself and 49 Pentecost.
    // In 2025 Easter is 20 April, so 19 June gives 60.
    const int offset = static_cast<int>(DateOf(ADay) - EasterSunday(static_cast<uint16_t>(y)));
    if (offset == 1 || offset == 60)
        return true;
    return !ANbpList && (offset == 0 || offset == 49);
}

} // namespace

// The Gregorian Easter computation in integer arithmetic, so each division must truncate. For 2025
// h is 23, l is 6 and m is 0, so n is 143: 143 / 31 gives month 4 and 143 % 31 + 1 gives day 20.
TDateTime EasterSunday(uint16_t AYear)
{
    const int y = AYear;
    const int a = y % 19, b = y / 100, c = y % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    return EncodeDate(y, n / 31, n % 31 + 1);
}

bool IsStatutoryHoliday(TDateTime ADay)
{
    return IsHolidayOfList(ADay, false);
}

bool IsBusinessDay(TDateTime ADay)
{
    return !IsWeekend(ADay) && !IsStatutoryHoliday(ADay);
}

TDateTime NextBusinessDay(TDateTime ADay)
{
    TDateTime day = DateOf(ADay);
    while (!IsBusinessDay(day))
        day += 1;
    return day;
}

TDateTime TaxDeadline(uint16_t AYear, int32_t AMonth, int ADay)
{
    // Truncating div and mod, as C++ does: month 0 or below stays invalid and raises.
    const int year = AYear + (AMonth - 1) / 12;
    // Months past 12 run into later years: month 24 of 2025 gives 2025 + 23 / 12 = 2026 and 23 %
    // 12 + 1 = 12.
    const int month = (AMonth - 1) % 12 + 1;
    return NextBusinessDay(EncodeDate(year, month, ADay));
}

int QuarterOfDate(TDateTime ADay)
{
    int y, m, d;
    DecodeDate(ADay, y, m, d);
    return (m - 1) / 3 + 1;
}

TDateTime QuarterFirstDay(TDateTime ADay)
{
    int y, m, d;
    DecodeDate(ADay, y, m, d);
    // The first month of quarter 4 is 3 * 4 - 2 = 10.
    return EncodeDate(y, 3 * QuarterOfDate(ADay) - 2, 1);
}

bool IsQuarterFirstDay(TDateTime ADay)
{
    int y, m, d;
    DecodeDate(ADay, y, m, d);
    return d == 1 && (m - 1) % 3 == 0;
}

TDateTime MonthFirstDay(TDateTime ADay)
{
    int y, m, d;
    DecodeDate(ADay, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime NbpFirstTableDate()
{
    return EncodeDate(2002, 1, 2);
}

bool IsNbpHoliday(TDateTime ADay)
{
    return IsHolidayOfList(ADay, true);
}

bool IsNbpPublicationDay(TDateTime ADay)
{
    return !IsWeekend(ADay) && !IsNbpHoliday(ADay);
}

TDateTime PreviousNbpPublicationDay(TDateTime ADay)
{
    // Starts one day back, so the given day is not returned even when it is a publication day.
    TDateTime day = DateOf(ADay) - 1;
    while (!IsNbpPublicationDay(day))
        day -= 1;
    return day;
}

std::vector<TDateTime> NbpPublicationDays(TDateTime AFrom, TDateTime ATo)
{
    std::vector<TDateTime> days;
    // Both ends are included, and a start after the end gives an empty list.
    for (TDateTime day = DateOf(AFrom), last = DateOf(ATo); day <= last; day += 1)
        if (IsNbpPublicationDay(day))
            days.push_back(day);
    return days;
}
