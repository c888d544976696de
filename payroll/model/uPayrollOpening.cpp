/*
 * Holds the rules for the figures a person brings from a previous payroll program when the change
 * happens during a year. New fills in the key and the transition day, and Validate then checks the
 * completed record, returning the message of the first rule that fails. The checks build on one
 * another: the year and the transition day come first, because the incapacity check relies on the
 * day before the transition. The array helper finds a record by person and year.
 */
#include "payroll/model/uPayrollOpening.h"

#include "platform/rtl/Format.h"

namespace {

// The Labour Code's and the sickness act's fixed limits, not yearly indicators.
constexpr int MaxSickPayDays = 33;
constexpr int MaxLeaveHours = 416;
constexpr int MaxOnDemandDays = 4;
// Shared by the child-care and force-majeure checks, so changing it moves both limits.
constexpr int MaxReleaseHours = 16;
constexpr int MaxCarerDays = 5;
constexpr int MaxBenefitDays = 270;

// Both limits are allowed: with a maximum of 16, 16.00 passes while 16.01 and any negative value
// fail.
bool Outside(Currency AValue, int AMax)
{
    return AValue < Currency() || AValue > Currency::FromInt(AMax);
}

bool Outside(int AValue, int AMin, int AMax)
{
    return AValue < AMin || AValue > AMax;
}

} // namespace

TPayrollOpening TPayrollOpening::New(qint32 ACompanyId, qint32 APersonId, qint32 AYear, TDateTime ATransitionDate)
{
    TPayrollOpening r;
    r.CompanyId = ACompanyId;
    r.PersonId = APersonId;
    r.Year = AYear;
    // Drops any time of day, so the transition is held as a whole date.
    r.TransitionDate = DateOf(ATransitionDate);
    return r;
}

TDateTime TPayrollOpening::LastPriorDay() const
{
    // Without the test, an unset transition would give the day before date zero, a non-zero value
    // that looks like a real date.
    return TransitionDate == 0 ? TDateTime(0) : DateOf(TransitionDate) - 1;
}

bool TPayrollOpening::HasPriorIncapacity() const
{
    // Both parts are required: a start date without benefit days, or days without a start date,
    // does not count.
    return IncapacityFrom != 0 && BenefitDays > 0;
}

bool TPayrollOpening::HasLeaveData() const
{
    // Zero and negative values do not count as data, so a blank record answers false.
    return LeaveHours > Currency() || OnDemandDays > 0 || ChildCareHours > Currency() || ForceMajeureHours > Currency() || CarerDays > 0;
}

QString TPayrollOpening::Validate(const TPayrollOpening& O)
{
    if (O.CompanyId == 0 || O.PersonId == 0)
        return QStringLiteral("Wybierz pracownika.");
    if (O.Year < 2000 || O.Year > 2100)
        return QStringLiteral("Podaj rok przejścia do programu.");
    // With an unset date the decoding is skipped and year stays 0; the next test catches that case
    // and a date outside O.Year with the same message.
    int year = 0, month = 0, day = 0;
    if (O.TransitionDate != 0)
        DecodeDate(O.TransitionDate, year, month, day);
    if (O.TransitionDate == 0 || year != O.Year)
        return Format(QStringLiteral("Dzień przejścia musi przypadać w roku %d."), O.Year);
    // From here on at least one day of the year lies before the transition.
    if (month == 1 && day == 1)
        return QStringLiteral("Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu nie wpisuje się.");
    // Runs before the comparisons below, so they work on amounts of zero or more. The leave hours
    // are missing from this list because their own range checks refuse negatives.
    for (const Currency v : {O.Revenue, O.Costs, O.CopyrightRevenue, O.CopyrightCosts, O.TaxBase, O.Advance, O.SocialDeducted, O.Health,
                             O.ExemptRevenue, O.SocialExempt, O.PensionBase, O.OvertimeHours})
        if (v < Currency())
            return QStringLiteral("Kwoty i godziny z poprzedniego programu nie mogą być ujemne.");
    // The 50% revenue is a part of the taxed revenue, so equal amounts pass; the costs below
    // follow the same rule.
    if (O.Revenue < O.CopyrightRevenue)
        return QStringLiteral("Przychód z kosztami 50% nie może przekraczać przychodu opodatkowanego.");
    if (O.Costs < O.CopyrightCosts)
        return QStringLiteral("Koszty 50% nie mogą przekraczać kosztów uzyskania przychodu.");
    // Works one way only: a relief chosen without any exempt revenue is accepted.
    if (O.ExemptRevenue > Currency() && O.Relief == TBillRelief::brNone)
        return QStringLiteral("Wybierz ulgę przychodu zwolnionego (dla młodych, na powrót, dla rodzin 4+, dla seniorów).");
    if (Outside(O.SickPayDays, 0, MaxSickPayDays))
        return Format(QStringLiteral("Dni wynagrodzenia chorobowego w roku: 0-%d."), MaxSickPayDays);
    if (Outside(O.LeaveHours, MaxLeaveHours))
        return Format(QStringLiteral("Urlop wypoczynkowy wykorzystany przed przejściem: 0-%d godz."), MaxLeaveHours);
    if (Outside(O.OnDemandDays, 0, MaxOnDemandDays))
        return Format(QStringLiteral("Urlop na żądanie przed przejściem: 0-%d dni (art. 167² KP)."), MaxOnDemandDays);
    // On-demand days are not added to the leave hours here; the user must enter hours that already
    // include them.
    if (O.OnDemandDays >= 1 && O.LeaveHours <= Currency())
        return QStringLiteral("Urlop na żądanie jest częścią urlopu wypoczynkowego - podaj też godziny wykorzystanego urlopu wypoczynkowego "
                              "(razem z urlopem na żądanie).");
    if (Outside(O.ChildCareHours, MaxReleaseHours))
        return Format(QStringLiteral("Opieka nad dzieckiem (art. 188 KP) przed przejściem: 0-%d godz."), MaxReleaseHours);
    if (Outside(O.ForceMajeureHours, MaxReleaseHours))
        return Format(QStringLiteral("Zwolnienie z powodu siły wyższej (art. 148¹ KP) przed przejściem: 0-%d godz."), MaxReleaseHours);
    if (Outside(O.CarerDays, 0, MaxCarerDays))
        return Format(QStringLiteral("Urlop opiekuńczy (art. 173¹ KP) przed przejściem: 0-%d dni."), MaxCarerDays);
    // For a transition on 15 June, an incapacity starting on 14 June is accepted and one starting
    // on the 15th is refused.
    if (O.IncapacityFrom != 0 && DateOf(O.IncapacityFrom) > O.LastPriorDay())
        return QStringLiteral("Niezdolność do pracy z poprzedniego programu musi zaczynać się przed dniem przejścia.");
    if (O.IncapacityFrom != 0 && Outside(O.BenefitDays, 1, MaxBenefitDays))
        return Format(QStringLiteral("Dni okresu zasiłkowego do dnia przed przejściem: 1-%d."), MaxBenefitDays);
    // Together with the check above, the start date and the benefit days are either both given or
    // both absent, so for a record that passes, HasPriorIncapacity depends on the start date
    // alone.
    if (O.IncapacityFrom == 0 && (O.BenefitDays != 0 || O.BenefitFromZus))
        return QStringLiteral("Okres zasiłkowy wpisuje się przy niezdolności do pracy trwającej w dniu przed przejściem - podaj jej pierwszy dzień.");
    // An empty string means that the record passed every rule.
    return {};
}

int TPayrollOpeningArrayHelper::IndexOf(const TPayrollOpenings& A, qint32 APersonId, qint32 AYear)
{
    // The first match wins if a person has two records for the same year; -1 means none was found.
    for (int i = 0; i < A.size(); ++i)
        if (A[i].PersonId == APersonId && A[i].Year == AYear)
            return i;
    return -1;
}
