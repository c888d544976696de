/*
 * Counts working days and norm hours by looking days up in per-year tables that are built on first
 * use and then shared by the whole process. A question about a day or a range first checks that it
 * lies within the cached years. If so, the year tables answer it, with whole months added from
 * their totals; otherwise the same rule is applied day by day. Both paths must follow the same
 * rule, so a change to one belongs in the other too.
 */
#include "payroll/model/uPayrollCalendar.h"

#include "platform/rtl/Rounding.h"

#include <QDate>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Qt numbers Monday 1 to Sunday 7, so up to 5 is a weekday and 6 is Saturday.
int PayrollDayOfWeek(TDateTime ADay) { return ToQDate(DateOf(ADay)).dayOfWeek(); }

// One year of the calendar, worked out once: each day's kind and each month's working days and norm.
// Payroll lists ask for the same months for every employee on every change.
struct TPayrollYear {
    enum : quint8 { Working = 1, SaturdayHoliday = 2 };
    qint64 First = 0; // the day number of 1 January
    std::array<quint8, 366> Days{};
    int DayCount = 0;
    std::array<int, 12> MonthFirst{}; // index of the month's first day
    std::array<int, 12> MonthWorkingDays{};
    std::array<int, 12> MonthNormHours{}; // before the floor at 0

    explicit TPayrollYear(int AYear)
    {
        const QDate jan1(AYear, 1, 1);
        First = static_cast<qint64>(DateTimeFromQDate(jan1));
        DayCount = jan1.daysInYear();
        QDate d = jan1;
        for (int i = 0; i < DayCount; ++i, d = d.addDays(1)) {
            const TDateTime day = static_cast<TDateTime>(First + i);
            const int dow = d.dayOfWeek();
            const bool holiday = IsStatutoryHoliday(day);
            // Kind 0 covers ordinary weekends, Sunday holidays and weekday holidays: none of them
            // adds a working day or changes the norm. Only a Saturday holiday takes 8 hours off.
            const quint8 kind = dow <= 5 && !holiday ? Working : dow == 6 && holiday ? SaturdayHoliday : 0;
            Days[static_cast<size_t>(i)] = kind;
            const size_t m = static_cast<size_t>(d.month() - 1);
            if (d.day() == 1)
                MonthFirst[m] = i;
            MonthWorkingDays[m] += kind == Working ? 1 : 0;
            MonthNormHours[m] += kind == Working ? 8 : kind == SaturdayHoliday ? -8 : 0;
        }
    }
};

// Years kept for the process; the range where the cache is used (other days are counted day by day).
constexpr int PayrollFirstCachedYear = 1900;
// Callers check the range before asking for a year, so at most 301 tables are ever kept.
constexpr int PayrollLastCachedYear = 2200;

// The lock covers the lookup and the building of a year, not the later reading. The reference
// stays valid after it is released because each table sits behind its own pointer, is const and is
// never erased, even when the map rehashes.
const TPayrollYear& PayrollYear(int AYear)
{
    static std::mutex lock;
    static std::unordered_map<int, std::unique_ptr<const TPayrollYear>> years;
    const std::lock_guard<std::mutex> guard(lock);
    auto& slot = years[AYear];
    if (!slot)
        slot = std::make_unique<const TPayrollYear>(AYear);
    return *slot;
}

bool PayrollCachedRange(qint64 AFirst, qint64 ALast)
{
    static const qint64 low = static_cast<qint64>(DateTimeFromQDate(QDate(PayrollFirstCachedYear, 1, 1)));
    static const qint64 high = static_cast<qint64>(DateTimeFromQDate(QDate(PayrollLastCachedYear, 12, 31)));
    return AFirst >= low && ALast <= high;
}

// Working days and norm hours (before the floor) of AFirst..ALast, whole months from their totals.
void PayrollCountRange(qint64 AFirst, qint64 ALast, int& AWorkingDays, int& ANormHours)
{
    // From 15 January to 10 March, for example, the days 15 to 31 January are read singly,
    // February is added from its totals, and 1 to 10 March are read singly again. The hours may
    // come out negative here; the caller applies the floor.
    AWorkingDays = 0;
    ANormHours = 0;
    int year = ToQDate(static_cast<TDateTime>(AFirst)).year();
    qint64 day = AFirst;
    while (day <= ALast) {
        const TPayrollYear& y = PayrollYear(year);
        const int end = static_cast<int>(std::min<qint64>(ALast - y.First, y.DayCount - 1));
        int i = static_cast<int>(day - y.First);
        while (i <= end) {
            // A whole month at once where the range covers it.
            const int m = ToQDate(static_cast<TDateTime>(y.First + i)).month() - 1;
            // December has no following month to look up, so its end is the year's last index.
            const int monthEnd = m == 11 ? y.DayCount - 1 : y.MonthFirst[static_cast<size_t>(m + 1)] - 1;
            if (i == y.MonthFirst[static_cast<size_t>(m)] && end >= monthEnd) {
                AWorkingDays += y.MonthWorkingDays[static_cast<size_t>(m)];
                ANormHours += y.MonthNormHours[static_cast<size_t>(m)];
                i = monthEnd + 1;
                continue;
            }
            const int stop = std::min(end, monthEnd);
            for (; i <= stop; ++i) {
                const quint8 kind = y.Days[static_cast<size_t>(i)];
                AWorkingDays += kind == TPayrollYear::Working ? 1 : 0;
                ANormHours += kind == TPayrollYear::Working ? 8 : kind == TPayrollYear::SaturdayHoliday ? -8 : 0;
            }
        }
        day = y.First + y.DayCount;
        ++year;
    }
}

} // namespace

bool IsPublicHoliday(TDateTime ADate) { return IsStatutoryHoliday(DateOf(ADate)); }

bool IsWorkingDay(TDateTime ADate)
{
    const qint64 day = static_cast<qint64>(DateOf(ADate));
    if (PayrollCachedRange(day, day)) {
        const TPayrollYear& y = PayrollYear(ToQDate(static_cast<TDateTime>(day)).year());
        return y.Days[static_cast<size_t>(day - y.First)] == TPayrollYear::Working;
    }
    return PayrollDayOfWeek(ADate) <= 5 && !IsPublicHoliday(ADate);
}

int WorkingDaysBetween(TDateTime AFirst, TDateTime ALast)
{
    const qint64 first = static_cast<qint64>(DateOf(AFirst));
    const qint64 last = static_cast<qint64>(DateOf(ALast));
    if (last < first)
        return 0;
    // Both ends must be in the cached years; a range only partly inside is counted day by day as a
    // whole.
    if (PayrollCachedRange(first, last)) {
        int days = 0, hours = 0;
        PayrollCountRange(first, last, days, hours);
        return days;
    }
    int count = 0;
    for (TDateTime day = DateOf(AFirst); day <= DateOf(ALast); day += 1)
        count += PayrollDayOfWeek(day) <= 5 && !IsPublicHoliday(day) ? 1 : 0;
    return count;
}

int NormHoursBetween(TDateTime AFirst, TDateTime ALast)
{
    const qint64 first = static_cast<qint64>(DateOf(AFirst));
    const qint64 last = static_cast<qint64>(DateOf(ALast));
    if (last < first)
        return 0;
    int hours = 0;
    if (PayrollCachedRange(first, last)) {
        int days = 0;
        PayrollCountRange(first, last, days, hours);
    } else {
        for (TDateTime day = DateOf(AFirst); day <= DateOf(ALast); day += 1) {
            const int dow = PayrollDayOfWeek(day);
            const bool holiday = IsPublicHoliday(day);
            if (dow <= 5 && !holiday)
                hours += 8;
            else if (dow == 6 && holiday)
                hours -= 8;
        }
    }
    // The floor applies to the whole range, not to each month or week. Monday to Saturday with a
    // holiday on the Saturday gives 40 - 8 = 32, but that Saturday alone gives 0, so the norms of
    // adjoining ranges need not add up to the norm of the joined range.
    return hours > 0 ? hours : 0;
}

int MonthNormHours(int AYear, int AMonth)
{
    const QDate first(AYear, AMonth, 1);
    return NormHoursBetween(DateTimeFromQDate(first), DateTimeFromQDate(first.addMonths(1).addDays(-1)));
}

Currency ScaleToDailyNorm(Currency AValue, int ADailyNormMinutes)
{
    // A value left as it is keeps all four decimals; only a scaled one is rounded. For example,
    // 168 hours at 420 minutes give 1 680 000 x 420 / 48 000 = 14 700 hundredths, which is 147,00.
    if (ADailyNormMinutes < 1 || ADailyNormMinutes == 480)
        return AValue;
    // value x minutes / 480 to hundredths, exact: the raw value has four decimals, so hundredths are raw / 100.
    const __int128 hundredths = RoundedDivide(static_cast<__int128>(AValue.Raw()) * ADailyNormMinutes, 480 * 100,
                                              TRoundingMode::HalfEven);
    return Currency::FromRaw(static_cast<std::int64_t>(hundredths * 100));
}

int YearOfDay(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

int MonthOfDay(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return m;
}
