/*
 * Works out a person's leave balance for a year by replaying the years from the earliest contract
 * up to the one asked for, because what remains at the end of one year may open the next. For each
 * year one contract is chosen to set the entitlement, while absence days, adjustments and prior
 * figures are added up from their lists. The remaining functions turn unused hours into money and
 * provide day rates, averages and the school year's start. Ratios are computed on raw Currency
 * integers in 128 bits and mostly rounded to two decimals, so the order of the rounding steps is
 * part of the result.
 */
#include "payroll/model/uPayrollLeave.h"

#include "payroll/model/uPayrollCalendar.h"

#include "platform/rtl/Format.h"

#include <QDate>
#include <QStringList>

#include <vector>

namespace {

QString LvText(const char* AText) { return QString::fromUtf8(AText); }
TDateTime LvDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }
int LvYear(TDateTime ADate) { return ToQDate(ADate).year(); }
TDateTime LvAddMonths(TDateTime ADate, int AMonths) { return DateTimeFromQDate(ToQDate(ADate).addMonths(AMonths)); }

// ANumerator / ADenominator hours (or złoty) to the grosz, halves away from zero.
Currency LvGrosze(__int128 ANumerator, __int128 ADenominator)
{
    // The quotient is rounded in hundredths, then multiplied by 100 because a raw Currency unit is
    // a ten-thousandth. Callers that pass raw values must cancel the scale themselves, either by
    // dividing raw by raw or by putting Currency::Scale in the denominator.
    return Currency::FromRaw(
        static_cast<std::int64_t>(RoundedDivide(ANumerator * 100, ADenominator, TRoundingMode::HalfAwayFromZero) * 100));
}

// A whole number of days from a share: the ceiling of ANumerator / ADenominator less one millionth, so a
// share that is whole stays whole and any part day counts as a day.
int LvCeilDays(std::int64_t ANumerator, std::int64_t ADenominator)
{
    // 26 days at 3/4 give 19.5 and so 20; 26 at 1/2 give 12.999999 after the subtraction and so
    // 13.
    return static_cast<int>(RoundedDivide(__int128(ANumerator) * 1000000 - ADenominator,
                                          __int128(ADenominator) * 1000000, TRoundingMode::Ceiling));
}

// Both ends are inclusive and a single shared day is enough. An end of 0 is an open contract, so
// it must be tested before the comparison.
bool LvCovers(const TLeaveContract& AContract, TDateTime AFirst, TDateTime ALast)
{
    const TDateTime start = LvDay(AContract.StartDate);
    const TDateTime end = LvDay(AContract.EndDate);
    return start <= ALast && (end == 0 || end >= AFirst);
}

// An open contract, or one running past the year, is cut to the year's last day, so contracts can
// be compared by how far they reach within the year.
TDateTime LvEffectiveEnd(const TLeaveContract& AContract, TDateTime AYearEnd)
{
    const TDateTime end = LvDay(AContract.EndDate);
    return end != 0 && end < AYearEnd ? end : AYearEnd;
}

// Uses the same limits as DailyNormHours, but stays in whole minutes so the entitlement is rounded
// once, at the end.
int LvNorm(int AMinutes) { return AMinutes >= 1 && AMinutes <= 479 ? AMinutes : 480; }

} // namespace

TDateTime TLeaveContract::TenYearsDate() const
{
    // Prior work and education shorten the wait: 24 prior months and 4 years of education leave
    // 120 - 24 - 48 = 48 months from the start. With more than 120 months credited the result lies
    // before the start date, which CalcLeaveYear reads as already reached.
    return LvAddMonths(LvDay(StartDate), 120 - PriorMonths - 12 * EducationYears);
}

Currency TLeaveYear::DayHours() const
{
    const Currency h = DailyNormHours(DailyNormMinutes);
    // The full norm is rounded to two decimals (8 hours at 1/3 are 2.67), while a reduced norm
    // goes through MulDiv and keeps four (7 hours at 1/3 are 2.3333). A denominator below 1 gives
    // the unscaled norm in both branches.
    if (h == Currency::FromInt(8)) {
        if (WorkTimeDenominator < 1)
            return h;
        return LvGrosze(__int128(h.Raw()) * WorkTimeNumerator, __int128(WorkTimeDenominator) * Currency::Scale);
    }
    if (WorkTimeDenominator <= 0)
        return h;
    return Currency::MulDiv(h, WorkTimeNumerator, WorkTimeDenominator, TRoundingMode::HalfAwayFromZero);
}

Currency TLeaveYear::HoursToDays(Currency AHours) const
{
    // A day of leave is a day of the daily norm whatever the work time (art. 154² § 2 KP): a half-timer's
    // 40 hours are 5 days, not 10 of her 4-hour days.
    if (DayHours() <= Currency())
        return Currency();
    // Both raw values carry the same scale, so it cancels: 35 hours at a 7-hour norm are 5.00
    // days.
    return LvGrosze(AHours.Raw(), DailyNormHours(DailyNormMinutes).Raw());
}

// A month counts in full when a contract covers even one day of it. The break keeps two contracts
// in the same month from counting it twice.
int LeaveMonthsEmployed(const TLeaveContracts& AContracts, int AYear)
{
    int months = 0;
    for (int m = 1; m <= 12; ++m) {
        const TDateTime first = EncodeDate(AYear, m, 1);
        const TDateTime last = DateTimeFromQDate(QDate(AYear, m, 1).addMonths(1).addDays(-1));
        for (const TLeaveContract& c : AContracts) {
            if (LvCovers(c, first, last)) {
                ++months;
                break;
            }
        }
    }
    return months;
}

bool LeaveEmployedOn(const TLeaveContracts& AContracts, TDateTime ADay)
{
    const TDateTime day = LvDay(ADay);
    for (const TLeaveContract& c : AContracts)
        if (LvCovers(c, day, day))
            return true;
    return false;
}

Currency DailyNormHours(int AMinutes)
{
    if (AMinutes < 1 || AMinutes > 479)
        return Currency::FromInt(8);
    // Keeps four decimals: 425 minutes are 7.0833 hours.
    return Currency::MulDiv(Currency::FromInt(1), AMinutes, 60, TRoundingMode::HalfAwayFromZero);
}

TLeaveYear CalcLeaveYear(const TLeaveContracts& AContracts, const TAbsenceDays& ADays,
                         const TLeaveAdjustments& AAdjustments, int AYear, int AFirstDataYear,
                         const TLeavePriors& APriors)
{
    TLeaveYear result;
    result.Year = AYear;
    if (AContracts.isEmpty())
        return result;

    // Starting from AYear keeps the loop below running at least once, even when every contract
    // begins later; that year then comes out as not employed.
    int firstYear = AYear;
    for (const TLeaveContract& c : AContracts)
        firstYear = std::min(firstYear, LvYear(c.StartDate));

    // Each day's year once, not once per year of the contracts.
    std::vector<int> dayYears;
    dayYears.reserve(static_cast<size_t>(ADays.size()));
    for (const TAbsenceDay& d : ADays)
        dayYears.push_back(d.Date == 0 ? 0 : LvYear(d.Date));

    // Passes the balance from one year to the next, so the years must run in ascending order.
    Currency carry;
    for (int y = firstYear; y <= AYear; ++y) {
        TLeaveYear ly;
        ly.Year = y;
        const TDateTime yearStart = EncodeDate(y, 1, 1);
        const TDateTime yearEnd = EncodeDate(y, 12, 31);

        // The year's contract: the latest effective end, the later one in the input on a tie.
        int chosen = -1;
        TDateTime chosenEnd = 0;
        for (int i = 0; i < AContracts.size(); ++i) {
            if (!LvCovers(AContracts[i], yearStart, yearEnd))
                continue;
            const TDateTime end = LvEffectiveEnd(AContracts[i], yearEnd);
            // The >= gives a tie to the later entry: of two contracts that both reach 31 December,
            // the second in the list sets the work time, norm and seniority. chosenEnd also limits
            // the seniority and first-job tests below.
            if (chosen < 0 || end >= chosenEnd) {
                chosen = i;
                chosenEnd = end;
            }
        }
        ly.Employed = chosen >= 0;

        // The balance is carried over only when the person is employed on both 31 December and 1
        // January, so a gap over the turn of the year drops it. Years up to AFirstDataYear start
        // from zero, and an overdrawn balance is not passed on as a debt.
        if (ly.Employed && y > AFirstDataYear && LeaveEmployedOn(AContracts, yearStart) &&
            LeaveEmployedOn(AContracts, EncodeDate(y - 1, 12, 31)))
            ly.CarryHours = carry > Currency() ? carry : Currency();

        for (const TLeaveAdjustment& a : AAdjustments)
            if (a.Year == y)
                ly.AdjustHours += a.Hours;

        for (qsizetype i = 0; i < ADays.size(); ++i) {
            const TAbsenceDay& d = ADays[i];
            if (d.Date == 0 || dayYears[static_cast<size_t>(i)] != y)
                continue;
            switch (d.Kind) {
            case TAbsenceKind::akLeave:
                ly.UsedHours += d.Hours;
                break;
            // Leave on demand uses up the ordinary leave hours and is also counted in days; an
            // entry without hours adds no day.
            case TAbsenceKind::akLeaveOnDemand:
                ly.UsedHours += d.Hours;
                if (d.Hours > Currency())
                    ++ly.OnDemandDays;
                break;
            case TAbsenceKind::akChildCare:
                ly.ChildCareHours += d.Hours;
                break;
            case TAbsenceKind::akForceMajeure:
                ly.ForceMajeureHours += d.Hours;
                break;
            case TAbsenceKind::akCarerLeave:
                if (d.Hours > Currency())
                    ++ly.CarerDays;
                break;
            default:
                break;
            }
        }

        for (const TLeavePrior& p : APriors) {
            if (p.Year != y)
                continue;
            // Prior figures are added to those from the absence days, so leave present in both
            // would count twice. PriorUsedHours repeats a part already inside UsedHours and must
            // not be subtracted again.
            ly.HasPrior = true;
            ly.UsedHours += p.UsedHours;
            ly.PriorUsedHours += p.UsedHours;
            ly.OnDemandDays += p.OnDemandDays;
            ly.ChildCareHours += p.ChildCareHours;
            ly.ForceMajeureHours += p.ForceMajeureHours;
            ly.CarerDays += p.CarerDays;
        }

        bool holiday = false;
        if (ly.Employed) {
            const TLeaveContract& c = AContracts[chosen];
            // Raising both parts to at least 1 keeps the divisions below from a zero denominator.
            const int num = std::max(c.WorkTimeNumerator, 1);
            const int den = std::max(c.WorkTimeDenominator, 1);
            ly.WorkTimeNumerator = num;
            ly.WorkTimeDenominator = den;
            ly.DailyNormMinutes = c.DailyNormMinutes;
            ly.Months = LeaveMonthsEmployed(AContracts, y);

            if (c.HolidayLeave) {
                holiday = true;
                ly.HolidayLeave = true;
                ly.CarryHours = Currency();
                // Setting the entitlement equal to the hours used leaves only the adjustments in
                // RemainingHours. Nothing is carried into such a year or out of it.
                ly.EntitlementHours = ly.UsedHours;
                ly.Rule = LvText("urlop w czasie ferii szkolnych w wymiarze ich okresu (art. 64 ust. 1 KN); urlop "
                                 "uzupełniający do 8 tygodni (art. 66 ust. 1) - korekta urlopu");
            } else {
                const TDateTime ten = c.TenYearsDate();
                // Reaching ten years at any time up to the contract's effective end gives 26 days
                // for the whole year, with no split at the date itself.
                ly.BaseDays = ten <= chosenEnd ? 26 : 20;
                if (ten <= chosenEnd && LvYear(ten) == y)
                    ly.TenYearsDate = ten;
                // A special allowance replaces the seniority result, so the ten-year date is
                // cleared as well.
                if (c.SpecialDays > 0) {
                    ly.BaseDays = c.SpecialDays;
                    ly.TenYearsDate = 0;
                }
                // The work-time fraction is rounded up to whole days before any reduction for
                // months. Swapping the two steps could change the result.
                const int days = LvCeilDays(std::int64_t(ly.BaseDays) * num, den);
                const int norm = LvNorm(c.DailyNormMinutes);
                const bool firstJob = c.FirstJob && LvYear(c.StartDate) == y;
                int wholeMonths = 0;
                if (firstJob) {
                    const TDateTime start = LvDay(c.StartDate);
                    // Months run from the start day, not by the calendar: from 15 March to 31
                    // December there are 9, the last ending on 14 December. At 20 days and a
                    // 480-minute norm that gives 20 * 480 * 9 / 720 = 120 hours, with no rounding
                    // up to a full day.
                    while (wholeMonths < 12 && LvAddMonths(start, wholeMonths + 1) - 1 <= chosenEnd)
                        ++wholeMonths;
                    ly.EntitlementHours = LvGrosze(__int128(days) * norm * wholeMonths, 60 * 12);
                } else if (ly.Months == 12) {
                    ly.EntitlementHours = LvGrosze(__int128(days) * norm, 60);
                } else {
                    // Here the part is rounded up to whole days first: 20 days for 7 months are
                    // 11.67, so 12 days, or 96 hours at 480 minutes.
                    const int part = LvCeilDays(std::int64_t(days) * ly.Months, 12);
                    ly.EntitlementHours = LvGrosze(__int128(part) * norm, 60);
                }

                // Only the year asked for keeps its rule.
                if (y != AYear) {
                    // The continue skips the assignment at the end of the loop, so the balance
                    // must be stored here or the next year would open with an older one.
                    carry = ly.RemainingHours();
                    continue;
                }
                QStringList rule;
                if (c.SpecialDays > 0)
                    rule << Format(LvText("%d dni roboczych (art. 64 ust. 3 KN)"), ly.BaseDays);
                else
                    rule << Format(LvText("%d dni (staż %s 10 lat)"), ly.BaseDays,
                                   ly.BaseDays == 26 ? LvText("co najmniej") : LvText("poniżej"));
                if (!(num == 1 && den == 1))
                    rule << Format(LvText("etat %d/%d - %d dni"), num, den, days);
                if (norm != 480)
                    rule << Format(LvText("dzień urlopu %d godz. %d min (art. 154² § 4 KP)"), norm / 60, norm % 60);
                if (firstJob)
                    rule << Format(LvText("pierwsza praca - %d/12 (pełne miesiące pracy)"), wholeMonths);
                else if (ly.Months != 12)
                    rule << Format(LvText("%d/12 roku - proporcjonalnie"), ly.Months);
                ly.Rule = rule.join(QStringLiteral("; "));
            }
        }

        // The balance may be negative here; it is cut to zero only when the next year takes it
        // over.
        carry = holiday ? Currency() : ly.RemainingHours();
        result = ly;
    }
    return result;
}

Currency LeaveEquivalentCoefficient(int AYear, int ANumerator, int ADenominator)
{
    const int hours = NormHoursBetween(EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
    // The year's hours become 8-hour days and then a monthly average: 2000 hours give 2000 / 96 =
    // 20.83. This is rounded before the work-time fraction is applied, so a half-timer gets
    // 10.415, rounded to 10.42.
    const Currency full = LvGrosze(hours, 8 * 12);
    if (ADenominator < 1)
        return full;
    return LvGrosze(__int128(full.Raw()) * ANumerator, __int128(ADenominator) * Currency::Scale);
}

Currency LeaveEquivalent(Currency AMonthlyPay, int AYear, int ANumerator, int ADenominator, Currency AUnusedHours,
                         int ADailyNormMinutes)
{
    const Currency coefficient = LeaveEquivalentCoefficient(AYear, ANumerator, ADenominator);
    if (coefficient <= Currency() || AUnusedHours <= Currency() || AMonthlyPay <= Currency())
        return Currency();
    // Each step is rounded before the next one uses it. For 6000.00 a month, a coefficient of
    // 20.83 and 40 hours at an 8-hour norm: 288.05 a day, 36.01 an hour, 1440.40 in all. Merging
    // the divisions would change the amount.
    const Currency dayRate = LvGrosze(AMonthlyPay.Raw(), coefficient.Raw());
    const Currency hourRate = LvGrosze(dayRate.Raw(), DailyNormHours(ADailyNormMinutes).Raw());
    return LvGrosze(__int128(hourRate.Raw()) * AUnusedHours.Raw(), __int128(Currency::Scale) * Currency::Scale);
}

int LeaveDayDivisor(bool AThirty) { return AThirty ? 30 : 21; }

Currency LeaveDayRate(Currency AAmount, bool AThirty)
{
    if (AAmount <= Currency())
        return Currency();
    // The divisor is a plain integer, so it is multiplied by the scale to match the raw amount:
    // 4200.00 over 21 days is 200.00.
    return LvGrosze(AAmount.Raw(), __int128(LeaveDayDivisor(AThirty)) * Currency::Scale);
}

Currency AverageTimes(const QList<Currency>& AAmounts, Currency AFactor)
{
    if (AAmounts.isEmpty() || AFactor <= Currency())
        return Currency();
    __int128 sum = 0;
    for (const Currency& a : AAmounts)
        sum += a.Raw();
    // Rounds once, after the factor: 100.00 and 100.01 with a factor of 2 give 200.01, where
    // rounding the average first would give 200.02. Both the sum and the factor are raw, hence the
    // scale twice in the denominator.
    return LvGrosze(sum * AFactor.Raw(), __int128(AAmounts.size()) * Currency::Scale * Currency::Scale);
}

TDateTime SchoolYearStart(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    // January to August belong to the school year begun the previous September: 31 August 2025
    // gives 1 September 2024.
    return EncodeDate(d.month() >= 9 ? d.year() : d.year() - 1, 9, 1);
}
