#include "payroll/model/uPayrollCalendar.h"

#include "platform/rtl/Rounding.h"

#include <QDate>

namespace {

int PayrollDayOfWeek(TDateTime ADay) { return ToQDate(DateOf(ADay)).dayOfWeek(); }

} // namespace

bool IsPublicHoliday(TDateTime ADate) { return IsStatutoryHoliday(DateOf(ADate)); }

bool IsWorkingDay(TDateTime ADate) { return PayrollDayOfWeek(ADate) <= 5 && !IsPublicHoliday(ADate); }

int WorkingDaysBetween(TDateTime AFirst, TDateTime ALast)
{
    int count = 0;
    for (TDateTime day = DateOf(AFirst); day <= DateOf(ALast); day += 1)
        count += IsWorkingDay(day) ? 1 : 0;
    return count;
}

int NormHoursBetween(TDateTime AFirst, TDateTime ALast)
{
    int hours = 0;
    for (TDateTime day = DateOf(AFirst); day <= DateOf(ALast); day += 1) {
        if (IsWorkingDay(day))
            hours += 8;
        else if (PayrollDayOfWeek(day) == 6 && IsPublicHoliday(day))
            hours -= 8;
    }
    return hours > 0 ? hours : 0;
}

int MonthNormHours(int AYear, int AMonth)
{
    const QDate first(AYear, AMonth, 1);
    return NormHoursBetween(DateTimeFromQDate(first), DateTimeFromQDate(first.addMonths(1).addDays(-1)));
}

Currency ScaleToDailyNorm(Currency AValue, int ADailyNormMinutes)
{
    if (ADailyNormMinutes < 1 || ADailyNormMinutes == 480)
        return AValue;
    // value x minutes / 480 to hundredths, exact: the raw value has four decimals, so hundredths are raw / 100.
    const __int128 hundredths = RoundedDivide(static_cast<__int128>(AValue.Raw()) * ADailyNormMinutes, 480 * 100,
                                              TRoundingMode::HalfEven);
    return Currency::FromRaw(static_cast<std::int64_t>(hundredths * 100));
}
