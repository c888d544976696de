// The sickness-insurance side of the absence days: the settings the classification needs, the pay history a
// benefit base comes from, the base of every benefit day (art. 43 chains, a typed base, the art. 45 minimum),
// who pays the benefits of a year, and the pension base during a maternity or parental leave.

#include "payroll/storage/uPayrollRepository.h"

#include "payroll/model/uPayrollPpk.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "payroll/storage/uWageHistory.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QDate>
#include <QSet>
#include <optional>

namespace {

// These texts are UTF-8 bytes and go through QString::fromUtf8 into the BaseRule of a benefit day,
// where the last rule applied replaces the earlier one.
const char* const Art43Rule = "podstawa poprzedniego okresu świadczeń (art. 43 - przerwa krótsza niż pełny miesiąc kalendarzowy)";
const char* const ManualBaseRule = "podstawa wpisana w nieobecności";
const char* const Art45Rule = "minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)";
// Art. 55 of the sickness-benefits act: the payer pays benefits above this many insured.
const int PayerInsuredLimit = 20;

Currency InsuredSocialRate(const TPayrollRates& ARates)
{
    return ARates.PensionInsured + ARates.DisabilityInsured + ARates.Sickness;
}

// March 2024 gives 202403. ApplyBenefitBases splits the key again with / 100 and % 100.
int YearMonthKey(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return d.year() * 100 + d.month();
}

// The fallback covers a day outside every contract, such as a gap between two of them. The list
// must not be empty, and it must outlive the returned reference.
const TEmploymentContract& ContractOfDayOrFirst(const TEmploymentContracts& AContracts, TDateTime ADay)
{
    const TEmploymentContract* c = PayrollContractOfDay(AContracts, ADay);
    return c ? *c : AContracts.first();
}

// CalcSicknessBase on the day from the day's contract (the first one when none is active), its terms and
// monthly pay; the contracts must not be empty.
Currency SicknessBaseOnDay(TPayrollRepository& R, TDateTime ADay, const TSicknessBaseMonths& AMonths, const TEmploymentContracts& AContracts,
                           Currency ASocialRate, QString& ARule)
{
    const TDateTime day = DateOf(ADay);
    const TEmploymentContract& contract = ContractOfDayOrFirst(AContracts, day);
    // Terms, daily norm and monthly pay are all taken for the same day, so the work-time fraction
    // passed on matches the pay.
    const TEmploymentTerms terms = R.TermsOn(contract, day);
    const QDate d = ToQDate(day);
    const Currency pay = PayrollMonthlyPay(contract, terms, d.year(), d.month(), R.DailyNormMinutes(contract.Id, day));
    TDateTime start = 0;
    const TDateTime insuredFrom = ThreeMonthsEmploymentDate(AContracts, contract.PersonId, day, start);
    return CalcSicknessBase(day, AMonths, pay, terms.WorkTimeNumerator, terms.WorkTimeDenominator, ASocialRate, ARule, insuredFrom);
}

} // namespace

QString TPayrollBenefitsPayer::Text() const
{
    const QString who = PayerPays ? QStringLiteral("płatnik") : QStringLiteral("ZUS");
    // With a fixed setting BenefitsPayer returns before counting, so there is no number or count
    // date to show.
    if (Setting != bpAuto)
        return Format(QStringLiteral("Zasiłki w %d r. wypłaca %s (ustawienie płatnika)."), Year, who);
    return Format(QStringLiteral("Zasiłki w %d r. wypłaca %s (zgłoszonych do ubezpieczenia chorobowego %d - stan na %s; płatnik wypłaca "
                                 "przy ponad %d)."),
                  Year, who, Insured, CountDate == 0 ? QString() : DateToStr(CountDate), PayerInsuredLimit);
}

TSicknessSettings TPayrollRepository::SicknessSettings(qint32 APersonId)
{
    // Checked before the absences are loaded; the overload checks again because it can also be
    // called directly.
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    return SicknessSettings(APersonId, PersonAbsences(APersonId));
}

// Collects insurance periods and earlier sick days from the contracts, then sick pay and an
// unfinished incapacity from the opening records. AAbsences only decides which opening records
// still count.
TSicknessSettings TPayrollRepository::SicknessSettings(qint32 APersonId, const TAbsences& AAbsences)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    TSicknessSettings s;
    TContractPerson person;
    if (FindPayrollPerson(APersonId, person))
        s.BirthDate = person.BirthDate;
    for (const TEmploymentContract& c : PersonContracts(APersonId)) {
        s.Periods << TInsurancePeriod{DateOf(c.StartDate), c.EndDate == 0 ? TDateTime(0) : DateOf(c.EndDate), c.NoWaitingPeriod};
        // Insurance that began before the contract becomes a period of its own, ending the day
        // before the start: insured from 1 January with a contract from 1 March 2024 adds 1
        // January to 29 February.
        if (c.SicknessInsuredFrom != 0 && DateOf(c.SicknessInsuredFrom) < DateOf(c.StartDate))
            s.Periods << TInsurancePeriod{DateOf(c.SicknessInsuredFrom), DateOf(c.StartDate) - 1, false};
        // These days are booked to the year the contract starts in; the last field is false here
        // and true for days from an opening record.
        if (c.PreviousSickDays > 0)
            s.Previous << TPreviousSickDays{ToQDate(c.StartDate).year(), c.PreviousSickDays, false};
    }
    for (const TPayrollOpening& o : PersonOpenings(APersonId)) {
        const TDateTime lastPrior = o.LastPriorDay();
        const TDateTime yearStart = EncodeDate(o.Year, 1, 1);
        // Incapacities entered as prior-program absences replace what the record handed over.
        const bool superseded = lastPrior != 0 && std::any_of(AAbsences.begin(), AAbsences.end(), [&](const TAbsence& a) {
            // Tests for overlap with 1 January up to the last prior day. With 31 May 2024 as that
            // day, an absence from 20 December 2023 to 5 January 2024 counts as overlapping.
            return a.PriorProgram && AbsenceKindIsIncapacity(a.Kind) && DateOf(a.DateTo) >= yearStart && DateOf(a.DateFrom) <= lastPrior;
        });
        // Skips the record's sick-pay days and its incapacity together; otherwise the same days
        // would count twice.
        if (superseded)
            continue;
        if (o.SickPayDays > 0)
            s.Previous << TPreviousSickDays{o.Year, o.SickPayDays, true};
        // Only one prior incapacity is kept, the one with the latest last prior day, so the order
        // of the records does not matter. Records without a start or without benefit days are
        // ignored.
        if (o.IncapacityFrom != 0 && o.BenefitDays > 0 && lastPrior > s.PriorIncapacityTo) {
            s.PriorIncapacityFrom = DateOf(o.IncapacityFrom);
            s.PriorIncapacityTo = lastPrior;
            s.PriorBenefitDays = o.BenefitDays;
            s.PriorBenefitZus = o.BenefitFromZus;
        }
    }
    return s;
}

TSicknessBaseMonths TPayrollRepository::SicknessBaseMonths(const TPayrollItems& AItems, const TEmploymentContracts& AContracts)
{
    // The leading :: is needed: without it the name would resolve to this method and call itself
    // without end.
    TSicknessBaseMonths months = ::SicknessBaseMonths(AItems, AContracts);
    QSet<int> taken;
    for (const TSicknessBaseMonth& m : months)
        taken.insert(m.Year * 100 + m.Month);
    // Both lists must belong to one person; the contracts are asked first, then the items.
    const qint32 person = !AContracts.isEmpty() ? AContracts.first().PersonId : !AItems.isEmpty() ? AItems.first().PersonId : 0;
    // A month already covered by payroll items wins over the same month in the wage history.
    // History months are appended at the end, so the result is not in date order.
    for (const TWageHistoryMonth& h : WageHistoryOf(person))
        if (!taken.contains(h.MonthKey()))
            months << h.SicknessBaseMonth();
    return months;
}

// Uses the contribution rates of the first day of ADay's month. Without contracts the result is
// zero and the rule stays empty.
Currency TPayrollRepository::ChainSicknessBase(TDateTime ADay, const TSicknessBaseMonths& AMonths, const TEmploymentContracts& AContracts,
                                               QString& ARule)
{
    ARule.clear();
    if (AContracts.isEmpty())
        return {};
    const QDate d = ToQDate(ADay);
    const TPayrollRates rates = RatesOnDay(EncodeDate(d.year(), d.month(), 1));
    return SicknessBaseOnDay(*this, ADay, AMonths, AContracts, InsuredSocialRate(rates), ARule);
}

// Sets Base, BaseRule and DailyPay of each benefit day in three stages: the chain's base, a base
// typed in the absence, then the statutory minimum. The days must come in date order, because the
// art. 43 link is followed from one benefit day to the next.
void TPayrollRepository::ApplyBenefitBases(TAbsenceDays& ADays, const TAbsences& AAbsences, const TPayrollItems& AItems,
                                           const TEmploymentContracts& AContracts)
{
    const TSicknessBaseMonths months = SicknessBaseMonths(AItems, AContracts);
    // The base of the last chain until a full calendar month without benefit breaks the art. 43 link.
    bool hasPrevious = false;
    Currency previous;
    TDateTime lastBenefit = 0;
    // Keyed by chain start, so every day of a chain begins from the same base and rule.
    QHash<qint64, QPair<Currency, QString>> chains;
    QHash<int, TPayrollRates> monthRates;
    QHash<qint32, Currency> manual;
    // A typed base of zero means none was entered.
    for (const TAbsence& a : AAbsences)
        if (a.ManualBase > Currency())
            manual.insert(a.Id, a.ManualBase);
    TPayrollTermsCache terms(*this);

    for (TAbsenceDay& d : ADays) {
        const bool benefit = d.Pay == TAbsencePay::apEmployer || d.Pay == TAbsencePay::apZus;
        if (!benefit)
            continue;
        const TDateTime day = DateOf(d.Date);
        // After a benefit day on 20 January the next one on 5 March breaks the link, as the whole
        // of February lies between; one on 10 February keeps it.
        if (lastBenefit != 0 && FullMonthsBetween(lastBenefit, day) >= 1)
            hasPrevious = false;
        // Must come before the Prior check: days from the prior program get no base here, but they
        // still count when the gap to the next benefit is measured.
        lastBenefit = day;
        if (d.Prior)
            continue;

        const qint64 key = static_cast<qint64>(DateOf(d.ChainStart));
        auto chain = chains.find(key);
        // The base is settled on the first day of the chain that gets this far. It is either
        // carried over from the previous chain or calculated for the chain's start, even when that
        // start lies on a prior day.
        if (chain == chains.end()) {
            QPair<Currency, QString> value;
            if (hasPrevious)
                value = {previous, QString::fromUtf8(Art43Rule)};
            else
                value.first = ChainSicknessBase(d.ChainStart, months, AContracts, value.second);
            chain = chains.insert(key, value);
        }
        Currency base = chain->first;
        QString rule = chain->second;
        // Replaces the base for this absence's days only; the cached chain value stays, so another
        // absence in the same chain without a typed base goes back to it.
        if (const auto typed = manual.constFind(d.AbsenceId); typed != manual.cend()) {
            base = *typed;
            rule = QString::fromUtf8(ManualBaseRule);
        }
        // Remembered before the minimum is applied, so the next chain inherits the unraised base
        // and is compared with the minimum of its own days. A typed base is inherited too.
        previous = base;
        hasPrevious = true;

        const int ym = YearMonthKey(day);
        auto rates = monthRates.find(ym);
        if (rates == monthRates.end())
            rates = monthRates.insert(ym, RatesOnDay(EncodeDate(ym / 100, ym % 100, 1)));
        TEmploymentTerms t;
        // On a day without a contract the default terms stay in place.
        if (const TEmploymentContract* c = PayrollContractOfDay(AContracts, day))
            t = terms.On(*c, day);
        // The minimum follows the rates of the day's month and the work time of the day, so it can
        // change within one chain. Full time with a wage of 4300.00 and contributions of 13.71%
        // gives 3710.47: a base of 3500.00 is raised to it, one of 4000.00 stays.
        const Currency minimum = SicknessMinimumBase(rates->MinimumWage, InsuredSocialRate(*rates), t.WorkTimeNumerator, t.WorkTimeDenominator);
        if (base < minimum) {
            base = minimum;
            rule = QString::fromUtf8(Art45Rule);
        }
        d.Base = base;
        d.BaseRule = rule;
        // Must follow the minimum check so that the daily pay uses the raised base; d.Rate has to
        // be set by the caller beforehand.
        d.DailyPay = SicknessDailyRate(base, d.Rate);
    }
}

// Counts persons, not contracts: the set keeps someone with two contracts, or with employment and
// a mandate, from counting twice. Without a rates provider only employees are counted.
int TPayrollRepository::SicknessInsuredOn(qint32 ACompanyId, TDateTime ADate)
{
    const TDateTime day = DateOf(ADate);
    QSet<qint32> persons;
    for (const TEmploymentContract& c : GetContracts(ACompanyId, 0))
        if (c.ActiveOn(day))
            persons.insert(c.PersonId);
    if (const IContractRatesProviderPtr provider = FPersons->Rates()) {
        std::optional<TContractRates> rates;
        try {
            rates = provider->RatesOn(day);
        } catch (const ECivilContractError&) {
            // Without the statutory values of the day the mandates cannot be judged: only employees count.
        }
        if (rates)
            for (const TCivilContract& c : FPersons->GetContracts(ACompanyId, 0, 0)) {
                // Leaves mandates that are not cancelled, cover the day and belong to someone not
                // yet counted; an end date of 0 means open-ended. This also spares the statement
                // and person lookups below for the rest.
                if (c.Kind != ckMandate || c.Status == cstCancelled || persons.contains(c.PersonId) || c.StartDate == 0 ||
                    DateOf(c.StartDate) > day || (c.EndDate != 0 && DateOf(c.EndDate) < day))
                    continue;
                const TPersonStatement statement = FPersons->StatementOn(c.PersonId, day);
                TContractPerson person;
                if (!statement.VoluntarySickness || !FPersons->FindPerson(c.PersonId, person))
                    continue;
                // For hourly pay the day's minimum wage is used instead of the contract's amount.
                const Currency amount = c.PayKind == TContractPayKind::cpkHourly ? rates->MinimumWage : c.Amount;
                // Voluntary sickness insurance is open only to people with obligatory pension and
                // disability insurance, so the statement alone is not enough.
                if (DetermineContractInsurance(ckMandate, person, statement, day, amount, *rates) == TContractInsurance::ciObligatory)
                    persons.insert(c.PersonId);
            }
    }
    return int(persons.size());
}

// A fixed payer setting decides at once; otherwise the number of insured on one count date decides
// for the whole year.
TPayrollBenefitsPayer TPayrollRepository::BenefitsPayer(qint32 ACompanyId, int AYear)
{
    TPayrollBenefitsPayer r;
    r.Year = AYear;
    r.Setting = FPersons->GetPayerSettings(ACompanyId).BenefitsPayer;
    if (r.Setting != bpAuto) {
        r.PayerPays = r.Setting == bpPayer;
        return r;
    }
    // For 2025 this is 30 November 2024.
    r.CountDate = EncodeDate(AYear - 1, 11, 30);
    r.Insured = SicknessInsuredOn(ACompanyId, r.CountDate);
    if (r.Insured == 0) {
        // A company that starts within the year counts on the day its first insured person starts.
        const TDateTime first = EncodeDate(AYear, 1, 1);
        const TDateTime last = EncodeDate(AYear, 12, 31);
        TDateTime earliest = 0;
        // Keeps the earliest start within the year; missing dates and starts in other years are
        // ignored.
        const auto consider = [&](TDateTime AStart) {
            const TDateTime s = DateOf(AStart);
            if (AStart != 0 && s >= first && s <= last && (earliest == 0 || s < earliest))
                earliest = s;
        };
        for (const TEmploymentContract& c : GetContracts(ACompanyId, 0))
            consider(c.StartDate);
        for (const TCivilContract& c : FPersons->GetContracts(ACompanyId, 0, 0))
            if (c.Kind == ckMandate && c.Status != cstCancelled)
                consider(c.StartDate);
        // If nobody starts within the year, the count stays 0 on 30 November and ZUS pays.
        if (earliest != 0) {
            r.CountDate = earliest;
            r.Insured = SicknessInsuredOn(ACompanyId, earliest);
        }
    }
    // Strictly more than the limit: with 20 insured ZUS pays, with 21 the payer does.
    r.PayerPays = r.Insured > PayerInsuredLimit;
    return r;
}

// The base is calculated for the day the leave starts, while its lower and upper limits come from
// the rates of AMonth, so the result can differ between months of one leave. Without rates or
// contracts it is zero with an empty rule.
Currency TPayrollRepository::ParentalLeaveBase(qint32 APersonId, TDateTime ALeaveStart, TDateTime AMonth, QString& ARule)
{
    ARule.clear();
    const TEmploymentContracts contracts = PersonContracts(APersonId);
    if (!FRates || contracts.isEmpty())
        return {};
    TSicknessBaseMonths months = SicknessBaseMonths(PersonItems(APersonId), contracts);
    // The pension base is gross, so no contributions may be deducted: the rate is cleared in every
    // month of the history here, and a zero rate is passed below for the contract's monthly pay.
    for (TSicknessBaseMonth& m : months)
        m.SocialRate = Currency();
    Currency base = SicknessBaseOnDay(*this, ALeaveStart, months, contracts, Currency(), ARule);

    const QDate month = ToQDate(AMonth);
    const TPayrollRates rates = RatesOnDay(EncodeDate(month.year(), month.month(), 1));
    // A minimum wage of 4300.00 gives 3225.00.
    const Currency lowest = PayrollGroszRatio(rates.MinimumWage, 75, 100);
    // The annual limit is 30 times the forecast average wage, so dividing by 30 gives one month's
    // average and 60/100 of it the cap: 234720.00 gives 7824.00 and then 4694.40.
    const Currency highest = PayrollGroszRatio(rates.AnnualPensionLimit, 60, 30 * 100);
    if (base < lowest) {
        base = lowest;
        // A limit that applies replaces the rule text of the calculation, so ARule names what set
        // the final amount.
        ARule = QStringLiteral("75% minimalnego wynagrodzenia (najniższa podstawa)");
    } else if (highest > Currency() && base > highest) {
        // A cap of zero means the annual limit is not known, and then no cap applies.
        base = highest;
        ARule = QStringLiteral("60% prognozowanego przeciętnego wynagrodzenia (najwyższa podstawa)");
    }
    return base;
}
