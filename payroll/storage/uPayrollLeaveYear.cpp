// The annual leave of a person and year gathered for the model's calculation: the leave card, the limits
// checked when an absence is saved, and the cash equivalent for leave not taken when employment ends.

#include "payroll/storage/uPayrollRepository.h"

#include "payroll/model/uPayrollCalendar.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "payroll/storage/uWageHistory.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QSet>

namespace {

// The limits are the highest values allowed, since CheckLeaveLimits compares with a strict
// greater-than. HoursLimit188 serves both child care and force majeure, so changing it moves both
// checks.
const int OnDemandDaysLimit = 4;
const int HoursLimit188 = 16;
const int CarerDaysLimit = 5;

// Two optional decimals keep whole hours short in messages: 8 gives "8" and 7.50 gives "7.5".
QString LeaveHoursText(Currency AHours)
{
    return FormatFloat(QStringLiteral("0.##"), AHours.ToDouble());
}

// Bonuses with any other period are left out of the average made by PeriodicBonusMonthlyAverage.
bool IsLongBonus(TBonusPeriod APeriod)
{
    return APeriod == TBonusPeriod::bnpQuarterly || APeriod == TBonusPeriod::bnpAnnual;
}

} // namespace

TLeaveYear TPayrollRepository::LeaveYear(qint32 APersonId, int AYear)
{
    const TPayrollItems items = PersonItems(APersonId);
    const TAbsences absences = PersonAbsences(APersonId);
    return ComputeLeaveYear(APersonId, AYear, items, ComputeAbsenceDays(APersonId, items, absences));
}

// Computes the leave year as if the given absence were already stored, without saving anything. An
// absence with no person gives an empty result.
TLeaveYear TPayrollRepository::PreviewLeaveYear(const TAbsence& AAbsence, int AYear)
{
    const TAbsence a = NormalizeAbsence(AAbsence);
    if (a.PersonId == 0)
        return {};
    TAbsences list;
    // The stored version of the same absence is dropped by Id, and others that overlap the new
    // range give way to it, so no day is counted twice.
    for (const TAbsence& other : PersonAbsences(a.PersonId))
        if (other.Id != a.Id && !other.Overlaps(a.DateFrom, a.DateTo))
            list << other;
    // A draft with no start date or with reversed dates is not added, so the result then shows the
    // year without it.
    if (a.DateFrom != 0 && a.DateFrom <= a.DateTo)
        list << a;
    const TPayrollItems items = PersonItems(a.PersonId);
    return ComputeLeaveYear(a.PersonId, AYear, items, ComputeAbsenceDays(a.PersonId, items, list));
}

// Common path for the leave card, the preview, the limit checks and the cash equivalent. Callers
// pass the absence days in, so they decide which absences count, while adjustments, openings and
// contracts are read here.
TLeaveYear TPayrollRepository::ComputeLeaveYear(qint32 APersonId, int AYear, const TPayrollItems& AItems, const TAbsenceDays& ADays)
{
    const TLeaveAdjustments adjustments = PersonLeaveAdjustments(APersonId);
    // Days marked Prior are kept out of both the calculation and the search for the first year.
    // Totals from openings enter separately through priors.
    TAbsenceDays days;
    for (const TAbsenceDay& d : ADays)
        if (!d.Prior)
            days << d;
    // The earliest year found in items, days, adjustments or openings wins: items from 2023 with
    // an adjustment for 2022 give 2022. With no data at all, 9999 is passed on.
    int firstYear = 9999;
    // An item with no year would otherwise pull the minimum down to 0.
    for (const TPayrollItem& i : AItems)
        if (i.Year > 0)
            firstYear = std::min(firstYear, int(i.Year));
    for (const TAbsenceDay& d : days)
        firstYear = std::min(firstYear, ToQDate(d.Date).year());
    for (const TLeaveAdjustment& a : adjustments)
        firstYear = std::min(firstYear, a.Year);
    TLeavePriors priors;
    for (const TPayrollOpening& o : PersonOpenings(APersonId)) {
        // An opening moves the first year back even when it holds no leave data and so adds no
        // prior.
        firstYear = std::min(firstYear, int(o.Year));
        if (o.HasLeaveData())
            priors << TLeavePrior{o.Year, o.LeaveHours, o.OnDemandDays, o.ChildCareHours, o.ForceMajeureHours, o.CarerDays};
    }
    return CalcLeaveYear(LeaveContracts(PersonContracts(APersonId)), days, adjustments, AYear, firstYear, priors);
}

TLeaveContracts TPayrollRepository::LeaveContracts(const TEmploymentContracts& AContracts)
{
    TLeaveContracts result;
    // For a contract without an end date, terms are read as of this far date, whereas the daily
    // norm below is read as of today and so can depend on when the code runs.
    const TDateTime openEnd = EncodeDate(2099, 12, 31);
    for (const TEmploymentContract& c : AContracts) {
        TLeaveContract l;
        l.StartDate = c.StartDate;
        l.EndDate = c.EndDate;
        l.PriorMonths = c.PriorExperienceMonths;
        l.FirstJob = c.FirstJob;
        l.EducationYears = EducationLevelYears(c.Education);
        const TEmploymentTerms terms = TermsOn(c, c.EndDate != 0 ? c.EndDate : openEnd);
        l.WorkTimeNumerator = terms.WorkTimeNumerator;
        l.WorkTimeDenominator = terms.WorkTimeDenominator;
        l.DailyNormMinutes = DailyNormMinutes(c.Id, c.EndDate != 0 ? c.EndDate : DateOf(Now()));
        l.HolidayLeave = false;
        l.SpecialDays = 0;
        // The hook runs after every field is filled, so it sees the complete contract and nothing
        // here overwrites its changes.
        if (const TPayrollLeaveContractProc hook = TPayrollExtensions::Global().LeaveContract)
            hook(*this, c, l);
        result << l;
    }
    return result;
}

// Throws at the first exceeded limit and returns quietly for other kinds of absence. ADays must
// already include the absence being saved, because it is not added here.
void TPayrollRepository::CheckLeaveLimits(const TAbsence& AAbsence, const TPayrollItems& AItems, const TAbsenceDays& ADays)
{
    using K = TAbsenceKind;
    const K kind = AAbsence.Kind;
    if (kind != K::akLeave && kind != K::akLeaveOnDemand && kind != K::akChildCare && kind != K::akForceMajeure && kind != K::akCarerLeave)
        return;
    const int firstYear = ToQDate(AAbsence.DateFrom).year();
    const int lastYear = ToQDate(AAbsence.DateTo).year();
    const Currency hoursLimit = Currency::FromInt(HoursLimit188);
    // Each calendar year touched is checked on its own: an absence from 30 December 2024 to 3
    // January 2025 is tested against 2024 and 2025.
    for (int year = firstYear; year <= lastYear; ++year) {
        const TLeaveYear l = ComputeLeaveYear(AAbsence.PersonId, year, AItems, ADays);
        // Leave on demand also draws on the annual pool, so it must pass this check and the
        // separate day limit below. Exactly zero hours remaining is accepted.
        if ((kind == K::akLeave || kind == K::akLeaveOnDemand) && l.RemainingHours() < Currency())
            throw EPayrollError(Format(QStringLiteral("Urlop wypoczynkowy w %d r. przekracza wymiar: do wykorzystania %s godz. (wymiar %s, "
                                                      "zaległy %s, korekty %s), wykorzystano by %s godz. Urlop zaległy sprzed programu wpisz "
                                                      "jako korektę urlopu."),
                                       year, LeaveHoursText(l.AvailableHours()), LeaveHoursText(l.EntitlementHours), LeaveHoursText(l.CarryHours),
                                       LeaveHoursText(l.AdjustHours), LeaveHoursText(l.UsedHours)));
        if (kind == K::akLeaveOnDemand && l.OnDemandDays > OnDemandDaysLimit)
            throw EPayrollError(Format(QStringLiteral("Urlop na żądanie w %d r.: najwyżej %d dni (art. 167² KP)."), year, OnDemandDaysLimit));
        if (kind == K::akChildCare && l.ChildCareHours > hoursLimit)
            throw EPayrollError(
                Format(QStringLiteral("Opieka nad dzieckiem (art. 188 KP) w %d r.: najwyżej 2 dni albo %d godz."), year, HoursLimit188));
        if (kind == K::akForceMajeure && l.ForceMajeureHours > hoursLimit)
            throw EPayrollError(Format(QStringLiteral("Zwolnienie z powodu siły wyższej (art. 148¹ KP) w %d r.: najwyżej 2 dni albo %d godz."),
                                       year, HoursLimit188));
        if (kind == K::akCarerLeave && l.CarerDays > CarerDaysLimit)
            throw EPayrollError(Format(QStringLiteral("Urlop opiekuńczy (art. 173¹ KP) w %d r.: najwyżej %d dni."), year, CarerDaysLimit));
    }
}

// Sets the hours and amount of the equivalent in AInput. Every early return leaves both fields as
// they were. AInput.AbsenceDays must be filled beforehand, as the remaining leave is computed from
// it.
void TPayrollRepository::LeaveEquivalent(TPayrollPrepareInput& AInput, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                         const TPayrollItems& AItems)
{
    if (AContract.EndDate == 0 || AItem.Year == 0 || AItem.Month == 0)
        return;
    const TDateTime end = DateOf(AContract.EndDate);
    const TDateTime monthStart = EncodeDate(AItem.Year, AItem.Month, 1);
    // Only the payroll month containing the contract's end date passes, including the first and
    // last day of that month.
    if (end < monthStart || end > EncodeDate(AItem.Year, AItem.Month, QDate(AItem.Year, AItem.Month, 1).daysInMonth()))
        return;
    const TEmploymentContracts contracts = PersonContracts(AContract.PersonId);
    // For a contract ending 30 June, another one starting by 1 July and lasting beyond 30 June
    // stops the payment; one starting on 2 July does not. A contract without a start date is
    // ignored.
    for (const TEmploymentContract& other : contracts)
        if (other.Id != AContract.Id && other.StartDate != 0 && DateOf(other.StartDate) <= end + 1 &&
            (other.EndDate == 0 || DateOf(other.EndDate) > end))
            return; // the employment goes on
    const int year = ToQDate(end).year();
    // Overused leave gives a negative balance, which is raised to zero and so pays nothing.
    const Currency left = std::max(Currency(), ComputeLeaveYear(AContract.PersonId, year, AItems, AInput.AbsenceDays).RemainingHours());
    if (left <= Currency())
        return;

    const TEmploymentTerms terms = TermsOn(AContract, end);
    const bool hourly = AContract.PayKind == TEmploymentPayKind::epkHourly;
    // Hourly pay starts from zero here and enters the base further down, from variable pay or the
    // monthly estimate.
    const Currency salary = hourly ? Currency() : terms.MonthlySalary;
    Currency base = salary;
    const TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
    if (link.DayComponents) {
        std::optional<int> years;
        for (const TContractPayComponent& c : link.DayComponents(*FConnection, AContract.Id, end)) {
            // Components that are not fixed are skipped, and the Zus flag matters only for the
            // pckOther kind.
            if (!c.Fixed || (!c.Zus && c.Kind == TPayComponentKind::pckOther))
                continue;
            // Seniority is looked up at most once, when the first component needs it, as of the
            // first day of the end month. Without a lookup function it counts as 0 years.
            if (c.Method == TPayComponentMethod::pcmSeniority && !years) {
                const QDate e = ToQDate(end);
                years = link.SeniorityYears ? std::max(0, link.SeniorityYears(*this, AContract.PersonId, EncodeDate(e.year(), e.month(), 1))) : 0;
            }
            base += c.AmountFor(salary, years.value_or(0));
        }
    }
    const int norm = DailyNormMinutes(AContract.Id, end);
    const TPayrollLeavePayBase variable = LeavePayBase(AItems, contracts, monthStart);
    // Variable pay is averaged over the months found: 3000 over 3 months adds 1000. The estimate
    // from contract terms is used only for hourly pay with no such months, so it is never added on
    // top of the average.
    if (variable.Months > 0)
        base += PayrollGroszRatio(variable.VariablePay, 1, variable.Months);
    else if (hourly)
        base += PayrollMonthlyPay(AContract, terms, AItem.Year, AItem.Month, norm);
    base += PeriodicBonusMonthlyAverage(AItems, monthStart, AContract.PersonId);

    AInput.EquivalentHours = left;
    // The leading :: selects the free function; without it the name would resolve to this method.
    AInput.EquivalentAmount = ::LeaveEquivalent(base, year, terms.WorkTimeNumerator, terms.WorkTimeDenominator, left, norm);
    // The hook replaces the amount only when it returns true, and the hours stay unchanged. It
    // receives the bare salary, not the base built above.
    if (const TPayrollLeaveEquivalentFunc hook = TPayrollExtensions::Global().LeaveEquivalent) {
        Currency amount;
        if (hook(*this, AContract, year, salary, left, amount))
            AInput.EquivalentAmount = amount;
    }
}

// Averages quarterly and annual bonuses over the twelve months before AMonthStart. Items are not
// filtered by person, so AItems must belong to one person.
Currency TPayrollRepository::PeriodicBonusMonthlyAverage(const TPayrollItems& AItems, TDateTime AMonthStart, qint32 APersonId)
{
    const qint32 person = APersonId != 0 ? APersonId : !AItems.isEmpty() ? AItems.first().PersonId : 0;
    const QDate reference = ToQDate(AMonthStart);
    const QDate from = QDate(reference.year(), reference.month(), 1).addMonths(-12);
    // Year and month are joined into one number that sorts by date: for June 2025 the window runs
    // from 202406 to 202505, both included.
    const int first = from.year() * 100 + from.month();
    const int last = reference.addMonths(-1).year() * 100 + reference.addMonths(-1).month();
    // Where a month has an approved payroll, its wage history is ignored, so a bonus present in
    // both is not added twice.
    QSet<int> approved;
    for (const TPayrollItem& i : AItems)
        if (i.PayrollStatus == TPayrollStatus::prsApproved)
            approved.insert(i.YearMonth());
    Currency total;
    QSet<int> counted;
    for (const TWageHistoryMonth& h : WageHistoryOf(person)) {
        const int key = h.MonthKey();
        if (key < first || key > last || approved.contains(key))
            continue;
        // A month counts even without a long bonus, because the divisor is the number of months
        // with data: 1200 over 12 months gives 100, over 6 months 200.
        counted.insert(key);
        if (IsLongBonus(h.BonusPeriod))
            total += h.BonusAmount;
    }
    for (const TPayrollItem& i : AItems) {
        if (i.PayrollStatus != TPayrollStatus::prsApproved || i.YearMonth() < first || i.YearMonth() > last)
            continue;
        // Several approved items in one month add all their bonuses but count as a single month,
        // as the set keeps each key once.
        counted.insert(i.YearMonth());
        for (const TPayComponent& c : i.Components)
            if (c.Kind == TPayComponentKind::pckBonusGrant && IsLongBonus(c.BonusPeriod))
                total += c.Amount;
    }
    // The empty check also keeps the division below from having a zero divisor.
    if (total == Currency() || counted.isEmpty())
        return {};
    return PayrollGroszRatio(total, 1, counted.size());
}
