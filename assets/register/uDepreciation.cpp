/*
 * Builds the month-by-month write-off schedule of one fixed asset and answers sums over it.
 * CalculateDepreciationPlan fixes the starting month and opening amounts, then walks the calendar,
 * letting value and rate changes, suspensions and the disposal month shape each write-off. Amounts
 * may be gathered over several months before they become an entry, while the accumulated total
 * moves monthly. The query methods read only the finished entries and opening amounts, so the plan
 * has to be calculated first.
 */
#include "assets/register/uDepreciation.h"

namespace {

void DpDecode(TDateTime ADate, int& AYear, int& AMonth)
{
    int d;
    DecodeDate(ADate, AYear, AMonth, d);
}

TDateTime DpNextMonth(TDateTime AMonth)
{
    int y, m;
    DpDecode(AMonth, y, m);
    return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

// AMonth must be 1..12. The plan loop advances by adding this count to a first-of-month date, so a
// wrong length would shift every later month.
int DpDaysInMonth(int AYear, int AMonth)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
    return AMonth == 2 && leap ? 29 : days[AMonth - 1];
}

// ANumerator / ADenominator taken exactly and rounded half up to the grosz.
Currency DpGrosz(Currency ANumerator, std::int64_t ADenominator)
{
    // Raw holds four decimal places, so the extra 100 brings the result to whole grosze: 1000.00 /
    // 12 is 10000000 / 1200, rounded to 8333, that is 83.33.
    const __int128 grosze = RoundedDivide(ANumerator.Raw(), static_cast<__int128>(ADenominator) * 100, TRoundingMode::HalfUp);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

// A × B / C to the grosz, halves away from zero (a proportional share).
Currency DpShare(Currency A, Currency B, Currency C)
{
    // The product of two raw amounts can exceed 64 bits, as 1 000 000.00 squared does, so it is
    // formed in 128. C must not be zero; the callers pass a value above a positive cost limit.
    const __int128 grosze = RoundedDivide(static_cast<__int128>(A.Raw()) * B.Raw(), static_cast<__int128>(C.Raw()) * 100,
                                          TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

// Products of amounts to four places, halves to even.
Currency DpMul(Currency A, Currency B)
{
    return Currency::Multiply(A, B, TRoundingMode::HalfEven);
}

} // namespace

int TDepreciationPlan::IndexOf(int AYear, int AMonth) const
{
    for (int i = 0; i < Count(); ++i)
        if (Entries.at(i).Year == AYear && Entries.at(i).Month == AMonth)
            return i;
    return -1;
}

// Zero also comes back for a month whose write-off was gathered into a later entry, such as
// February in a quarterly plan.
Currency TDepreciationPlan::AmountFor(int AYear, int AMonth) const
{
    const int i = IndexOf(AYear, AMonth);
    return i < 0 ? Currency() : Entries.at(i).Amount;
}

// Sums entries only; what was written off in the opening year before the plan starts stays apart
// in OpeningYearAmount.
Currency TDepreciationPlan::YearTotal(int AYear) const
{
    Currency r;
    for (const TDepreciationEntry& e : Entries)
        if (e.Year == AYear)
            r += e.Amount;
    return r;
}

Currency TDepreciationPlan::YearNonDeductible(int AYear) const
{
    Currency r;
    for (const TDepreciationEntry& e : Entries)
        if (e.Year == AYear)
            r += e.NonDeductible;
    return r;
}

Currency TDepreciationPlan::AccumulatedAt(int AYear, int AMonth) const
{
    Currency r = OpeningAccumulated;
    // Year * 12 + month puts months in one order across years: December 2023 gives 24288 and
    // January 2024 gives 24289.
    for (const TDepreciationEntry& e : Entries)
        if (e.Year * 12 + e.Month <= AYear * 12 + AMonth)
            r += e.Amount;
    return r;
}

Currency TDepreciationPlan::DeductibleTotal() const
{
    Currency r = OpeningAccumulated - OpeningNonDeductible;
    for (const TDepreciationEntry& e : Entries)
        r += e.Deductible();
    return r;
}

void CalculateDepreciationPlan(TDepreciationPlan& APlan, const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges,
                               TDateTime ATransitionDate, const TBusinessSuspensions& ASuspensions)
{
    APlan = TDepreciationPlan();
    const TFixedAsset a = AAsset.Normalized();
    // An asset with Id 0 has nothing to filter by, so every change passed in is taken as its own.
    const TFixedAssetChanges changes = a.Id != 0 ? ChangesOfAsset(AChanges, a.Id) : AChanges;

    const Currency base = a.DepreciationBase();
    APlan.Base = base;
    if (a.Method == dmNone) {
        APlan.Message = QStringLiteral("Bez amortyzacji.");
        return;
    }
    const TDateTime first = a.FirstDepreciationMonth();
    if (first == 0) {
        APlan.Message = QStringLiteral("Brak daty wprowadzenia do ewidencji.");
        return;
    }
    const TDateTime end = a.DisposalDate == 0 ? 0 : FixedAssetMonthStart(a.DisposalDate);
    Currency accumulated;
    TDateTime month = first;
    Currency yearBase = base;
    Currency value = base;

    const TDateTime t = ATransitionDate == 0 ? 0 : FixedAssetMonthStart(ATransitionDate);
    // Opening amounts count only when the transition falls after the first depreciation month;
    // otherwise the plan runs from the beginning and ignores them.
    if (t != 0 && t > first) {
        accumulated = a.OpeningAccumulated;
        APlan.OpeningAccumulated = a.OpeningAccumulated;
        if (a.CostLimit > Currency() && a.CostLimit < base)
            APlan.OpeningNonDeductible = DpShare(a.OpeningAccumulated, base - a.CostLimit, base);
        int y, m;
        DpDecode(t, y, m);
        APlan.OpeningYear = y;
        APlan.OpeningYearAmount = a.OpeningYearDepreciation;
        month = t;
        // Restores the net value at the start of the year by adding back this year's write-offs:
        // base 10 000, accumulated 3 000 with 1 000 of it this year, gives 8 000.
        yearBase = ValueChangesUpTo(changes, t) + base + a.OpeningYearDepreciation - a.OpeningAccumulated;
    }

    APlan.FirstMonth = month;
    Currency rate = a.Rate;
    bool switched = false;
    Currency monthlyDegressive;
    int individualCount = 0;
    int firstYear, firstMonthNo;
    DpDecode(first, firstYear, firstMonthNo);
    if (a.Method == dmIndividual && month > first) {
        int y, m;
        DpDecode(month, y, m);
        // Months before the transition count as used: first month March 2020 and transition
        // January 2021 give 12 - 2 = 10.
        individualCount = 12 * (y - firstYear) + (m - firstMonthNo);
    }
    // A plan starting after the first month treats the one-off write-off as already taken and
    // within the opening amount.
    bool oneOffDone = month > first;
    const int seasonMonths = a.IsSeasonal() ? a.SeasonMonthCount() : 12;
    Currency pendingAmount, pendingNonDeductible;
    // The car's non-deductible part is taken cumulatively: the rounded share of all written off at one value
    // minus what was taken before, so that the deductible total over the car's life is its limit to the grosz.
    Currency limitedValue, limitedAccumulated, limitedNonDeductible;
    if (APlan.OpeningNonDeductible > Currency()) {
        limitedValue = base;
        limitedAccumulated = APlan.OpeningAccumulated;
        limitedNonDeductible = APlan.OpeningNonDeductible;
    }
    // The last month looked at, where amounts still gathered are entered when the plan stops early.
    TDateTime lastLooked = 0;
    Currency lastValue;

    // Enters gathered amounts in the last month looked at. The accumulated total already contains
    // them, so it is not increased here.
    auto flushPending = [&]() {
        if (pendingAmount <= Currency() || lastLooked == 0)
            return;
        int y, m;
        DpDecode(lastLooked, y, m);
        APlan.Entries.append(TDepreciationEntry{y, m, lastValue, pendingAmount, pendingNonDeductible, accumulated,
                                                lastValue - accumulated, false});
        APlan.LastMonth = lastLooked;
        pendingAmount = pendingNonDeductible = Currency();
    };

    bool stopped = false;
    // The month's year and number follow the month itself: a calendar conversion per month was most of a plan.
    int year, monthNo, day;
    DecodeDate(month, year, monthNo, day);
    for (int i = 0; i < DepreciationPlanMaxMonths; ++i) {
        if (end != 0 && month > end) {
            stopped = true;
            break;
        }
        value = ValueChangesUpTo(changes, month) + base;
        // The last matching change in list order wins, and the rate then stays in force for later
        // months.
        for (const TFixedAssetChange& c : changes)
            if (c.Kind == fckRateChange && c.EffectiveMonth() <= month)
                rate = c.Rate;
        const Currency remaining = value - accumulated;
        // A value decrease can bring the value to or below what is written off, which ends the
        // plan before this month gets an amount.
        if (remaining <= Currency()) {
            APlan.FullyDepreciated = true;
            flushPending();
            stopped = true;
            break;
        }
        if (monthNo == 1 && month != first)
            yearBase = value - accumulated;

        Currency amount;
        bool oneOff = false;
        const bool suspended = IsSuspended(ASuspensions, month);
        const bool active = !suspended && a.IsSeasonMonth(monthNo);
        switch (a.Method) {
        case dmLinear:
            // The yearly amount is divided by the season's months only, so it is still reached in
            // full: 10 000 at 20% is 166.67 a month over twelve months, 333.33 over six.
            if (active)
                amount = DpGrosz(DpMul(DpMul(value, rate), a.Coefficient), 100LL * seasonMonths);
            break;
        case dmDegressive:
            // The instalment is held until January, so a rate or value change during the year
            // waits until then. With 10 000, 20% and coefficient 2, the years start from about 4
            // 000 and 2 400; the third would give 1 440, below the linear 2 000, so it switches to
            // linear for good.
            if (monthNo == 1 || month == APlan.FirstMonth || monthlyDegressive.IsZero()) {
                const Currency linearYear = DpMul(value, rate) / Currency::FromInt(100);
                const Currency degressiveYear = DpMul(DpMul(yearBase, rate), a.Coefficient) / Currency::FromInt(100);
                if (switched || degressiveYear < linearYear) {
                    switched = true;
                    monthlyDegressive = DpGrosz(linearYear, seasonMonths);
                } else {
                    monthlyDegressive = DpGrosz(degressiveYear, seasonMonths);
                }
            }
            if (active)
                amount = monthlyDegressive;
            break;
        case dmIndividual:
            if (!suspended) {
                ++individualCount;
                // The last month takes all that remains, absorbing the rounding of earlier
                // instalments. Suspended months do not advance the count, so they push the end
                // later.
                if (a.IndividualMonths > 0 && individualCount < a.IndividualMonths)
                    amount = DpGrosz(value, a.IndividualMonths);
                else
                    amount = remaining;
            }
            break;
        case dmOneOffLowValue:
            if (!suspended) {
                amount = remaining;
                oneOff = true;
            }
            break;
        case dmOneOffDeMinimis:
        case dmOneOffNew:
            if (suspended)
                break;
            if (!oneOffDone) {
                amount = std::min(a.OneOffValue(), remaining);
                oneOff = true;
                oneOffDone = true;
            } else if (year > firstYear) {
                amount = DpGrosz(DpMul(value, rate), 1200);
            }
            break;
        case dmNone:
            break;
        }
        // Keeps the accumulated total from passing the value, so the final instalment may be
        // smaller.
        amount = std::min(amount, remaining);
        accumulated += amount;

        Currency nonDeductible;
        if (a.CostLimit > Currency() && value > a.CostLimit && amount > Currency()) {
            // A changed value changes the share, so the cumulative count restarts from this month
            // and earlier parts stay as they were.
            if (value != limitedValue) {
                limitedValue = value;
                limitedAccumulated = limitedNonDeductible = Currency();
            }
            limitedAccumulated += amount;
            // With value 200 000, limit 150 000 and 3 333.33 a month, the totals are 833.33 and
            // then 1 666.67, so the second month takes 833.34.
            const Currency total = DpShare(limitedAccumulated, value - a.CostLimit, value);
            nonDeductible = total - limitedNonDeductible;
            limitedNonDeductible = total;
        }

        // The month that finishes the value, or the disposal month, gets an entry whatever the
        // frequency, so gathered amounts are not left behind.
        const bool closing = accumulated >= value || (end != 0 && month == end);
        bool entryMonth = oneOff || a.Frequency == dfMonthly
            || (a.Frequency == dfQuarterly && monthNo % 3 == 0) || (a.Frequency == dfYearly && monthNo == 12);
        entryMonth = entryMonth || closing;
        if (entryMonth) {
            amount += pendingAmount;
            nonDeductible += pendingNonDeductible;
            pendingAmount = pendingNonDeductible = Currency();
        } else {
            pendingAmount += amount;
            pendingNonDeductible += nonDeductible;
            amount = nonDeductible = Currency();
        }
        if (amount > Currency()) {
            APlan.Entries.append(
                TDepreciationEntry{year, monthNo, value, amount, nonDeductible, accumulated, value - accumulated, oneOff});
            APlan.LastMonth = month;
        }
        lastLooked = month;
        lastValue = value;
        if (accumulated >= value) {
            APlan.FullyDepreciated = true;
            stopped = true;
            break;
        }
        // Only the first step can start on a day other than the 1st; it moves to the next month's
        // first day, after which adding the month's length is enough.
        if (day == 1) {
            month += DpDaysInMonth(year, monthNo);
        } else {
            month = DpNextMonth(month);
            day = 1;
        }
        if (++monthNo > 12) {
            monthNo = 1;
            ++year;
        }
    }
    if (!stopped)
        flushPending(); // the 1200-month cap

    // The base reported is the value in the last month calculated, with value changes included,
    // not the initial one.
    APlan.Base = value;
    if (a.IsDisposed() && value > accumulated)
        APlan.DisposalNetValue = value - accumulated;
    if (APlan.Entries.isEmpty())
        APlan.Message = QStringLiteral("Brak odpisów w planie.");
}
