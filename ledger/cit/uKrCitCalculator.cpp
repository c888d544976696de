/*
 * Reckons the corporate income tax advances of a fiscal year and gathers the input for the
 * whole-year figure. Periods cuts the year into months or quarters, and CalculatePeriods walks
 * them in order, taking a saved advance where there is one and otherwise building a TKrCitInput
 * from account turnovers, manual and automatic adjustments and losses for CalculateKrCitAdvance.
 * The order matters, because the sum of earlier advances and the right to the reduced rate pass
 * from one period to the next. Amounts are cumulative from the first month of the year.
 */
#include "ledger/cit/uKrCitCalculator.h"

#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype CitDescriptionMax = 500;

// Applied to the last day of the fiscal year, so a year from July 2024 to June 2025 counts as
// 2025.
int CalendarYearOf(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

// Goes to the first of the month before adding months, so a late start day cannot be clipped by a
// shorter month. A start of 15 January 2024 with AMonths 1 gives 29 February 2024.
TDateTime MonthEndAfter(const QDate& AFirst, int AMonths)
{
    const QDate month = QDate(AFirst.year(), AFirst.month(), 1).addMonths(AMonths);
    return DateTimeFromQDate(month.addDays(month.daysInMonth() - 1));
}

} // namespace

// Both repositories are required at once. A missing turnover source is accepted here and refused
// when a period has to be reckoned, so a year whose advances are all saved can still be read
// without it.
TKrCitCalculator::TKrCitCalculator(TKrRepository* ABooks, TKrCitRepository* ACit, std::shared_ptr<IKrTurnoverSource> ATurnovers)
    : FBooks(ABooks), FCit(ACit), FTurnovers(std::move(ATurnovers)), FClock([] { return Date(); })
{
    if (!FBooks || !FCit)
        throw EArgumentNilException(QStringLiteral("Wyliczenie CIT wymaga repozytoriów ksiąg i CIT."));
}

TKrCitAdjustmentProviders TKrCitCalculator::Providers() const
{
    // A flag decides, not an empty list: assigning an empty list switches automatic adjustments
    // off instead of falling back to the common providers.
    return FProvidersAssigned ? FProviders : CitAdjustmentProviders();
}

void TKrCitCalculator::SetProviders(TKrCitAdjustmentProviders AProviders)
{
    FProviders = std::move(AProviders);
    FProvidersAssigned = true;
}

TKrYear TKrCitCalculator::RequireYear(qint32 AYearId) const
{
    TKrYear year;
    if (!FBooks->FindYear(AYearId, year))
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    return year;
}

// Numbers a period by its last month, counted from the start of the fiscal year. Twelve months in
// quarters give 3, 6, 9 and 12; eight months give 3, 6 and 8, the last period being shorter. A
// year without months gives an empty list.
TKrCitAdvances TKrCitCalculator::Periods(const TKrYear& AYear, TKrCitAdvanceMode AMode)
{
    TKrCitAdvances result;
    const int months = AYear.MonthCount();
    const int length = AMode == kamQuarterly ? 3 : 1;
    const QDate first = ToQDate(DateOf(AYear.DateFrom));
    for (int d = 1; d <= months;) {
        const int c = std::min(d + length - 1, months);
        TKrCitAdvance a;
        a.CompanyId = AYear.CompanyId;
        a.YearId = AYear.Id;
        a.PeriodNumber = c;
        a.PeriodKind = AMode == kamQuarterly ? kpkQuarter : kpkMonth;
        a.DateFrom = DateTimeFromQDate(first.addMonths(d - 1));
        // MonthEndAfter counts from the first month, hence c - 1: with a start in January and c =
        // 3 the period ends on 31 March.
        a.DateTo = MonthEndAfter(first, c - 1);
        a.DueDate = KrCitAdvanceDueDate(a.DateTo);
        result.append(a);
        d = c + 1;
    }
    return result;
}

// Marks, in the order of the input, the accounts that have no analytic account below them in the
// same list. Of 700, 700-01, 700-01-1 and 701 the last two are leaves.
std::vector<bool> TKrCitCalculator::LeafTurnovers(const TKrTurnovers& ATurnovers)
{
    // Sorted once, an account's analytic accounts ("700-…") follow the text "700-" at once: no pairwise walk.
    std::vector<std::pair<QString, qsizetype>> sorted;
    sorted.reserve(static_cast<size_t>(ATurnovers.size()));
    for (qsizetype i = 0; i < ATurnovers.size(); ++i)
        sorted.emplace_back(NormalizeAccountNumber(ATurnovers[i].AccountNumber), i);
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> leaves(static_cast<size_t>(ATurnovers.size()), true);
    for (const auto& [number, index] : sorted) {
        // A row without a number keeps the initial true and so counts as a leaf.
        if (number.isEmpty())
            continue;
        // The dash is needed: without it 7001 would pass for an analytic account of 700.
        const QString prefix = number + u'-';
        // Index -1 sorts before any real index, so the search lands on the first entry that is not
        // below the prefix text. If that one does not start with the prefix, none does.
        const auto below = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(prefix, qsizetype(-1)));
        bool leaf = !(below != sorted.end() && below->first.startsWith(prefix));
        // One account written two ways ("700" and "700 ") counts as under the other.
        for (auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(number, qsizetype(-1)));
             leaf && it != sorted.end() && it->first == number; ++it)
            if (ATurnovers[it->second].AccountNumber != ATurnovers[index].AccountNumber)
                leaf = false;
        leaves[static_cast<size_t>(index)] = leaf;
    }
    return leaves;
}

// Adds up leaves alone, since a parent account repeats the turnovers of its analytic accounts.
// With 700 at 1,000, 700-1 at 600 and 700-2 at 400 the revenue is 1,000, not 2,000.
void TKrCitCalculator::SumTurnovers(const TKrTurnovers& ATurnovers, Currency& ARevenueOperating, Currency& ACostsOperating,
                                    Currency& ARevenueCapital, Currency& ACostsCapital)
{
    // The outputs are cleared first, so values from an earlier call do not add up.
    ARevenueOperating = ACostsOperating = ARevenueCapital = ACostsCapital = Currency();
    const std::vector<bool> leaves = LeafTurnovers(ATurnovers);
    for (qsizetype i = 0; i < ATurnovers.size(); ++i) {
        const TKrTurnover& t = ATurnovers[i];
        if ((t.TaxCategory != ktcTaxableRevenue && t.TaxCategory != ktcDeductibleCost) || !leaves[static_cast<size_t>(i)])
            continue;
        // A source other than capital gains falls under operating income.
        const bool capital = t.IncomeSource == kisCapitalGains;
        // Revenue grows on the credit side and costs on the debit side. Credit 5,000 less debit
        // 200 is revenue of 4,800, so a correction on the opposite side lowers the sum.
        if (t.TaxCategory == ktcTaxableRevenue)
            (capital ? ARevenueCapital : ARevenueOperating) += t.CumulativeCredit - t.CumulativeDebit;
        else
            (capital ? ACostsCapital : ACostsOperating) += t.CumulativeDebit - t.CumulativeCredit;
    }
}

// Puts what a provider returns into a uniform shape, so later steps need not rely on its care:
// company, year, origin and code are overwritten whatever it had set.
TKrCitAdjustments TKrCitCalculator::ProviderAdjustments(const std::shared_ptr<IKrCitAdjustmentProvider>& AProvider,
                                                        const TKrCitProviderContext& AContext)
{
    TKrCitAdjustments result;
    if (!AProvider)
        return result;
    TKrCitAdjustments given;
    // A failing provider stops the calculation with its name in the message; an advance reckoned
    // without its adjustments would look complete and be wrong.
    try {
        given = AProvider->GetAdjustments(AContext);
    } catch (const Exception& e) {
        throw EKrCitError(Format(QStringLiteral("Korekty automatyczne „%s”: %s"), AProvider->Name(), e.Message()));
    } catch (const std::exception& e) {
        throw EKrCitError(Format(QStringLiteral("Korekty automatyczne „%s”: %s"), AProvider->Name(),
                                 QString::fromUtf8(e.what())));
    }
    for (TKrCitAdjustment a : given) {
        a.Id = 0;
        a.CompanyId = AContext.CompanyId;
        a.YearId = AContext.Year.Id;
        a.Version = 0;
        // Rounded before the test below, so 0.004 becomes 0 and is dropped instead of leaving an
        // empty line.
        a.Amount = RoundAmount(a.Amount);
        a.Normalize();
        if (a.Amount <= Currency())
            continue;
        // An adjustment cannot belong to a month after the one being reckoned; a number out of
        // range is moved to that month.
        if (a.PeriodNumber < 1 || a.PeriodNumber > AContext.PeriodNumber)
            a.PeriodNumber = AContext.PeriodNumber;
        if (a.IncomeSource != kisOperating && a.IncomeSource != kisCapitalGains)
            a.IncomeSource = kisOperating;
        a.Origin = AProvider->Origin();
        a.ProviderCode = AProvider->Code();
        a.Description = a.Description.trimmed();
        if (a.Description.isEmpty())
            a.Description = AProvider->Name();
        // A text of 600 characters keeps 497 and gets three dots, exactly 500.
        if (a.Description.size() > CitDescriptionMax)
            a.Description = a.Description.left(CitDescriptionMax - 3) + QStringLiteral("...");
        result.append(a);
    }
    return result;
}

TKrCitAdjustments TKrCitCalculator::AutomaticAdjustments(const TKrYear& AYear, qint32 APeriodNumber, bool AApprovedOnly,
                                                         const TKrCitProviderSettings& ASettings)
{
    TKrCitAdjustments result;
    const TKrCitAdjustmentProviders providers = Providers();
    if (providers.empty())
        return result;
    // One context serves all providers, so the clock is read once and they work with the same day.
    const TKrCitProviderContext context = TKrCitProviderContext::Create(AYear, APeriodNumber, AApprovedOnly, FClock());
    for (const auto& provider : providers)
        if (provider && CitProviderEnabled(ASettings, provider->Code()))
            result.append(ProviderAdjustments(provider, context));
    return result;
}

TKrCitAdjustments TKrCitCalculator::AutomaticAdjustments(qint32 AYearId, qint32 APeriodNumber, bool AApprovedOnly)
{
    const TKrYear year = RequireYear(AYearId);
    // CalculatePeriods uses the other overload with settings it has already read, so they are not
    // fetched again for each period.
    return AutomaticAdjustments(year, APeriodNumber, AApprovedOnly, FCit->GetProviderSettings(AYearId));
}

TKrCitAdvances TKrCitCalculator::CalculateYear(qint32 AYearId, bool AApprovedOnly)
{
    // Period numbers start at 1, so 0 matches none: saved advances are kept and the walk runs to
    // the end of the year.
    return CalculatePeriods(AYearId, AApprovedOnly, 0);
}

// Reckons the periods in order. For AAnewPeriod a saved advance is ignored and the walk ends
// there, while earlier saved ones still count. With periods 1 and 2 saved and 3 anew, period 3 is
// reckoned against the saved amounts of 1 and 2.
TKrCitAdvances TKrCitCalculator::CalculatePeriods(qint32 AYearId, bool AApprovedOnly, qint32 AAnewPeriod)
{
    const TKrYear year = RequireYear(AYearId);
    const TKrCitSettings settings = FCit->GetSettings(AYearId);
    const TKrCitAdvances saved = FCit->GetAdvances(AYearId);
    const TKrCitAdjustments manual = FCit->GetAdjustments(AYearId);
    const TKrCitLosses losses = FCit->GetLosses(year.CompanyId);
    const TKrCitProviderSettings providerSettings = FCit->GetProviderSettings(AYearId);
    const TKrCitRates rates = KrCitRatesForYear(year);

    TKrCitAdvances result;
    Currency previous;
    bool reducedAllowed = true;
    for (const TKrCitAdvance& period : Periods(year, settings.AdvanceMode)) {
        TKrCitAdvance advance;
        const int stored = IndexOfKrCitAdvance(saved, period.PeriodNumber);
        if (stored >= 0 && period.PeriodNumber != AAnewPeriod) {
            // Saved advances stand as saved: later periods are reckoned against what was saved.
            advance = saved[stored];
        } else {
            if (!FTurnovers)
                throw EKrCitError(
                    QStringLiteral("Program nie przekazał obrotów kont - wyliczenie zaliczek CIT nie jest możliwe."));
            TKrCitInput input;
            input.Settings = settings;
            input.TaxYear = CalendarYearOf(year.DateTo);
            // Turnovers run from month 1, not from the start of the period, because the tax is
            // cumulative and earlier advances are set off through PreviousAdvances.
            SumTurnovers(FTurnovers->GetTurnovers(year.CompanyId, year.Id, 1, period.PeriodNumber, AApprovedOnly),
                         input.RevenueOperating, input.CostsOperating, input.RevenueCapital, input.CostsCapital);
            // Manual adjustments are cumulative too: one entered for month 2 counts again in
            // months 3 to 12.
            for (const TKrCitAdjustment& a : manual)
                if (a.PeriodNumber <= period.PeriodNumber)
                    input.Adjustments.append(a);
            const TKrCitAdjustments automatic =
                AutomaticAdjustments(year, period.PeriodNumber, AApprovedOnly, providerSettings);
            input.Adjustments.append(automatic);
            input.Losses = losses;
            input.PreviousAdvances = previous;
            input.ReducedRateAllowed = reducedAllowed;
            input.Rates = rates;
            advance = CalculateKrCitAdvance(input);
            // The input carries no period, so its number, kind and dates are filled in after the
            // calculation.
            advance.PeriodNumber = period.PeriodNumber;
            advance.PeriodKind = period.PeriodKind;
            advance.DateFrom = period.DateFrom;
            advance.DateTo = period.DateTo;
            advance.DueDate = period.DueDate;
            advance.AutoAdjustments = automatic;
        }
        // Once taxed otherwise than at the reduced rate, the year does not return to it.
        if (settings.ReducedRateApplies() && advance.RateOperating != rates.Normalized().Reduced)
            reducedAllowed = false;
        // Saved and newly reckoned advances both count: 1,000 and 500 before make 1,500 for the
        // next period.
        previous += advance.ToPay;
        result.append(advance);
        if (period.PeriodNumber == AAnewPeriod)
            break;
    }
    return result;
}

TKrCitAdvance TKrCitCalculator::Calculate(qint32 AYearId, qint32 APeriodNumber, bool AApprovedOnly)
{
    // The whole year is reckoned even for one period, so an error in a later period also reaches
    // the caller. In quarterly mode period 3 is found and period 2 is refused.
    const TKrCitAdvances all = CalculateYear(AYearId, AApprovedOnly);
    const int i = IndexOfKrCitAdvance(all, APeriodNumber);
    if (i < 0)
        throw EKrCitError(Format(QStringLiteral("Okres %d nie kończy okresu zaliczki w tym roku."), APeriodNumber));
    return all[i];
}

TKrCitAdvance TKrCitCalculator::CalculateAnew(qint32 AYearId, qint32 APeriodNumber, bool AApprovedOnly)
{
    const TKrCitAdvances all = CalculatePeriods(AYearId, AApprovedOnly, APeriodNumber);
    // If the number ends no period, the walk never stops early and the last advance bears another
    // number, which is how the mistake is noticed.
    if (all.isEmpty() || all.last().PeriodNumber != APeriodNumber)
        throw EKrCitError(Format(QStringLiteral("Okres %d nie kończy okresu zaliczki w tym roku."), APeriodNumber));
    return all.last();
}

// Builds the input for the year as a whole, from the books and adjustments and without regard to
// saved advances.
TKrCitInput TKrCitCalculator::YearInput(qint32 AYearId, bool AApprovedOnly)
{
    const TKrYear year = RequireYear(AYearId);
    if (!FTurnovers)
        throw EKrCitError(QStringLiteral("Program nie przekazał obrotów kont - wyliczenie CIT nie jest możliwe."));
    const int months = year.MonthCount();
    TKrCitInput input;
    input.Settings = FCit->GetSettings(AYearId);
    input.TaxYear = CalendarYearOf(year.DateTo);
    SumTurnovers(FTurnovers->GetTurnovers(year.CompanyId, year.Id, 1, months, AApprovedOnly), input.RevenueOperating,
                 input.CostsOperating, input.RevenueCapital, input.CostsCapital);
    for (const TKrCitAdjustment& a : FCit->GetAdjustments(AYearId))
        if (a.PeriodNumber <= months)
            input.Adjustments.append(a);
    input.Adjustments.append(AutomaticAdjustments(year, months, AApprovedOnly, FCit->GetProviderSettings(AYearId)));
    input.Losses = FCit->GetLosses(year.CompanyId);
    // The year is taken as one period with nothing before it, hence no earlier advances and the
    // reduced rate still open.
    input.PreviousAdvances = Currency();
    input.ReducedRateAllowed = true;
    input.Rates = KrCitRatesForYear(year);
    return input;
}

// Revenue of both sources after revenue adjustments; cost adjustments and losses do not enter.
// 900,000 and 100,000 with an increase of 20,000 and a decrease of 5,000 give 1,015,000.
Currency TKrCitCalculator::YearRevenue(qint32 AYearId, bool AApprovedOnly)
{
    const TKrCitInput input = YearInput(AYearId, AApprovedOnly);
    return input.RevenueOperating + input.RevenueCapital + KrCitAdjustmentsSum(input.Adjustments, kcaRevenueIncrease) -
           KrCitAdjustmentsSum(input.Adjustments, kcaRevenueDecrease);
}
