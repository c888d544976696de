/*
 * Computes length of service and jubilee awards from plain values, without touching the database.
 * Employment periods are clipped to the day asked about and merged into runs, each run is measured
 * in calendar years, months and days, and the runs are added with 30 days carried as a month.
 * RightDate works the other way: from the service already held and the start of the current
 * employment it finds the day a number of years is complete. The other functions price an award,
 * tidy its fields, look entries up and answer with the first validation error found.
 */
#include "payroll/additions/uPayrollJubilee.h"

#include "payroll/additions/uPayrollBonus.h"
#include "payroll/model/uCivilContract.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxJubileeYears = 70;
constexpr int MaxEmployer = 200;
constexpr int MaxJubileeNotes = 500;

QString JubileeText(const char* AText) { return QString::fromUtf8(AText); }

TDateTime JubileeDay(TDateTime AValue) { return std::floor(AValue); }

// Calendar months on, the day cut to the last of a shorter month.
TDateTime AddCalendarMonths(TDateTime ADay, int AMonths) { return DateTimeFromQDate(ToQDate(ADay).addMonths(AMonths)); }

// Polish plural of "year": 1 takes "rok", endings 2 to 4 take "lata" except 12 to 14, the rest
// "lat". So 22 gives "lata", while 12 and 21 give "lat".
QString YearsWord(int AYears)
{
    if (AYears == 1)
        return JubileeText("rok");
    const int last = std::abs(AYears) % 10, lastTwo = std::abs(AYears) % 100;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return JubileeText("lata");
    return JubileeText("lat");
}

} // namespace

TSeniority TSeniority::Normalized() const
{
    // Days carry before months, so a month made of days can still complete a year: 11 months 35
    // days becomes 12 months 5 days, then 1 year 0 months 5 days.
    TSeniority r = *this;
    if (r.Days >= 30) {
        r.Months += r.Days / 30;
        r.Days %= 30;
    }
    if (r.Months >= 12) {
        r.Years += r.Months / 12;
        r.Months %= 12;
    }
    return r;
}

TSeniority TSeniority::Add(const TSeniority& A, const TSeniority& B)
{
    return TSeniority{A.Years + B.Years, A.Months + B.Months, A.Days + B.Days}.Normalized();
}

QString TSeniority::Text() const
{
    return Format(JubileeText("%d %s %d mies. %d %s"), Years, YearsWord(Years), Months, Days, Days == 1 ? JubileeText("dzień") : JubileeText("dni"));
}

// Subtracts the prior service from AYears, borrowing 30 days per month and 12 months per year, and
// adds the rest to the start. With 22 years 3 months 5 days before 1 January 2020 and 25 years
// asked, 2 years 8 months 25 days remain: 1 January 2022, then 1 September 2022, then 25 September
// 2022 after the final minus one.
TDateTime TSeniority::RightDate(TDateTime AStart, int AYears) const
{
    const TSeniority prior = Normalized();
    int y = AYears - prior.Years, m = -prior.Months, d = -prior.Days;
    if (d < 0) {
        d += 30;
        --m;
    }
    if (m < 0) {
        m += 12;
        --y;
    }
    const TDateTime start = JubileeDay(AStart);
    if (y < 0 || (y == 0 && m == 0 && d == 0))
        return start - 1;
    // The start day itself counts as a day of service, hence the minus one. Years and months go
    // first as calendar steps, because adding the days earlier could land in another month.
    return AddCalendarMonths(AddCalendarMonths(start, y * 12), m) + d - 1;
}

TSeniority SeniorityOfPeriod(TDateTime AFirstDay, TDateTime ALastDay)
{
    const TDateTime a = JubileeDay(AFirstDay);
    if (AFirstDay == 0 || JubileeDay(ALastDay) < a)
        return {};
    // Measuring to the day after the last makes both ends count: 1 January to 31 December is
    // exactly one year.
    const TDateTime next = JubileeDay(ALastDay) + 1;
    TSeniority r;
    while (next >= AddCalendarMonths(a, (r.Years + 1) * 12))
        ++r.Years;
    // Months are stepped from the anniversary, not from the previous month, so a day cut in a
    // short month does not shift the later ones.
    const TDateTime y = AddCalendarMonths(a, r.Years * 12);
    while (next >= AddCalendarMonths(y, r.Months + 1))
        ++r.Months;
    r.Days = int(next - AddCalendarMonths(y, r.Months));
    // The rest can reach 30 days and must carry: 1 to 30 January leaves 30 days, which becomes one
    // month.
    return r.Normalized();
}

TSeniority SeniorityOfPeriods(const QList<TDateTime>& AStarts, const QList<TDateTime>& AEnds, TDateTime ADay)
{
    const TDateTime day = JubileeDay(ADay);
    QList<QPair<TDateTime, TDateTime>> periods;
    for (int i = 0; i < AStarts.size(); ++i) {
        const TDateTime start = JubileeDay(AStarts[i]);
        if (AStarts[i] == 0 || start > day)
            continue;
        // value(i) gives 0 when the list of ends is shorter than the starts, and only a nonzero
        // answer lets AEnds[i] be read. Ends after the day are cut to it, so future service is not
        // counted.
        const TDateTime end = AEnds.value(i) == 0 || JubileeDay(AEnds[i]) >= day ? day : JubileeDay(AEnds[i]);
        if (start > end)
            continue;
        // After those of the same start: the order of input decides among equal starts.
        const auto at = std::upper_bound(periods.begin(), periods.end(), start, [](TDateTime S, const auto& P) { return S < P.first; });
        periods.insert(at, {start, end});
    }
    TSeniority total;
    for (int i = 0; i < periods.size();) {
        const TDateTime runStart = periods[i].first;
        TDateTime runEnd = periods[i].second;
        // The plus one joins a period starting the day after the run ends. The maximum keeps a
        // long period from being shortened by one lying inside it. Overlapping jobs therefore
        // count once.
        for (++i; i < periods.size() && periods[i].first <= runEnd + 1; ++i)
            runEnd = std::max(runEnd, periods[i].second);
        total = TSeniority::Add(total, SeniorityOfPeriod(runStart, runEnd));
    }
    return total;
}

Currency JubileeAmount(Currency ABaseSalary, Currency APercent)
{
    return RoundMoney(PercentOf(ABaseSalary, APercent, 4, TRoundingMode::HalfEven));
}

QString TJubileeAward::Caption() const { return Format(JubileeText("Nagroda jubileuszowa za %d lat pracy"), Years); }

QString TJubileeAward::PaymentText() const { return PayrollAdditionPaymentText(PayrollNumber, Approved, PayYear, PayMonth); }

int TJubileeThresholdArrayHelper::IndexOfYears(const TJubileeThresholds& A, qint32 AYears)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Years == AYears)
            return i;
    return -1;
}

TJubileeThresholds TJubileeThresholdArrayHelper::Sorted(const TJubileeThresholds& A)
{
    TJubileeThresholds r = A;
    std::sort(r.begin(), r.end(), [](const TJubileeThreshold& L, const TJubileeThreshold& R) { return L.Years < R.Years; });
    return r;
}

int TJubileeAwardArrayHelper::IndexOfId(const TJubileeAwards& A, qint32 AId)
{
    return TRecordArrayHelper<TJubileeAward>::IndexOf(A, AId);
}

int TJubileeAwardArrayHelper::IndexOfPersonYears(const TJubileeAwards& A, qint32 APersonId, qint32 AYears)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].PersonId == APersonId && A[i].Years == AYears)
            return i;
    return -1;
}

TJubileeAward NormalizeJubileeAward(const TJubileeAward& AAward)
{
    TJubileeAward r = AAward;
    r.RightDate = JubileeDay(r.RightDate);
    r.Notes = r.Notes.trimmed();
    r.Amount = RoundMoney(r.Amount);
    r.BaseSalary = RoundMoney(r.BaseSalary);
    return r;
}

TPayrollValidationResult ValidateJubileeThresholds(const TJubileeThresholds& AThresholds)
{
    const Currency lowest = Currency::FromString(QStringLiteral("0.01")), highest = Currency::FromInt(1000);
    for (int i = 0; i < AThresholds.size(); ++i) {
        const TJubileeThreshold& t = AThresholds[i];
        if (t.Years < 1 || t.Years > MaxJubileeYears)
            return PayrollValidationError(TPayrollField::pfNone, JubileeText("Lata stażu progu - od 1 do 70."));
        if (t.Percent < lowest || t.Percent > highest)
            return PayrollValidationError(TPayrollField::pfNone, Format(JubileeText("Próg %d lat: procent wynagrodzenia - od 0,01 do 1000."), t.Years));
        // Only the entries before this one are searched, so a threshold never matches itself and
        // the second of a pair is reported.
        if (TJubileeThresholdArrayHelper::IndexOfYears(AThresholds.first(i), t.Years) >= 0)
            return PayrollValidationError(TPayrollField::pfNone, Format(JubileeText("Próg %d lat jest wpisany dwa razy."), t.Years));
    }
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateSeniorityPeriod(const TSeniorityPeriod& APeriod)
{
    if (const TPayrollValidationResult period =
            ValidatePersonPeriod(APeriod.PersonId, APeriod.DateFrom, APeriod.DateTo,
                                 JubileeText("Podaj pierwszy i ostatni dzień wcześniejszego zatrudnienia."),
                                 JubileeText("Koniec okresu zatrudnienia jest wcześniejszy niż początek."));
        !period.Valid)
        return period;
    if (APeriod.Employer.trimmed().size() > MaxEmployer)
        return PayrollValidationError(TPayrollField::pfNone, Format(JubileeText("Pracodawca - najwyżej %d znaków."), MaxEmployer));
    if (APeriod.Notes.trimmed().size() > MaxJubileeNotes)
        return PayrollValidationError(TPayrollField::pfNone, Format(JubileeText("Uwagi - najwyżej %d znaków."), MaxJubileeNotes));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateJubileeAward(const TJubileeAward& AAward)
{
    // Checks the rounded and trimmed copy, as it would be stored: an amount of 0.004 rounds to
    // zero and is refused.
    const TJubileeAward a = NormalizeJubileeAward(AAward);
    if (a.PersonId == 0)
        return PayrollValidationError(TPayrollField::pfPerson, JubileeText("Wybierz pracownika."));
    if (a.Years < 1 || a.Years > MaxJubileeYears)
        return PayrollValidationError(TPayrollField::pfNone, JubileeText("Podaj próg nagrody (lata stażu)."));
    if (a.RightDate == 0)
        return PayrollValidationError(TPayrollField::pfDateFrom, JubileeText("Podaj dzień nabycia prawa do nagrody."));
    if (a.Amount <= Currency())
        return PayrollValidationError(TPayrollField::pfComponentAmount, JubileeText("Kwota nagrody musi być większa od zera."));
    if (a.PayYear < 2000 || a.PayYear > 2099 || a.PayMonth < 1 || a.PayMonth > 12)
        return PayrollValidationError(TPayrollField::pfMonth, JubileeText("Podaj miesiąc listy płac, na której nagroda ma być wypłacona."));
    if (a.Notes.size() > MaxJubileeNotes)
        return PayrollValidationError(TPayrollField::pfNone, Format(JubileeText("Uwagi - najwyżej %d znaków."), MaxJubileeNotes));
    return PayrollValidationOk();
}
