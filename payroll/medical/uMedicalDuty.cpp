/*
 * Holds the rules of medical duty work: it validates records, splits duty time into day, night,
 * Sunday and holiday minutes, prices them and checks working-time limits. Clock times are minutes
 * from midnight, and a date of 0 means not set. For pay, PriceMedicalDuties parts duties from
 * standby, ClassifyMedicalDuty assigns the duty minutes to buckets, and MedicalMoney rounds the
 * products. The checks return lists of violations, empty when nothing is found, and each Validate
 * returns the message of the first broken rule or an empty string.
 */
#include "payroll/medical/uMedicalDuty.h"

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

QString MdText(const char* AText)
{
    return QString::fromUtf8(AText);
}

constexpr int MdDayMinutes = 1440;
constexpr int MdWeekLimit = 2880; // 48 hours
constexpr int MdRestMinutes = 660; // 11 hours
// Work that follows within a second counts as following immediately.
constexpr double MdTolerance = 1.0 / 86400.0;

// Whole minutes between two date-times, ties to even (the default rounding of nearbyint).
int SpanMinutes(TDateTime AFrom, TDateTime ATo)
{
    // Differences of day fractions come out slightly above or below a whole minute, so a plain
    // cast could turn 480 into 479 and shift a limit check.
    return static_cast<int>(std::nearbyint((ATo - AFrom) * MdDayMinutes));
}

// Shared by both findings of CheckMedicalRest, the short rest after a duty and the stretch of more
// than 24 hours.
const QString MdBasis97 = QStringLiteral("art. 97 ust. 1-2 ustawy o działalności leczniczej");

} // namespace

// ---- Codes -------------------------------------------------------------------------------------------------

int MedicalPayMethodToDb(TMedicalDutyPayMethod AValue)
{
    // The stored code is the enumerator's position plus one. Reordering or inserting enumerators
    // would change the meaning of saved rows.
    return static_cast<int>(AValue) + 1;
}

TMedicalDutyPayMethod MedicalPayMethodFromDb(int ACode)
{
    // Codes other than 2 fall back to the supplement method, so an unexpected value in a row
    // doesn't stop it from loading.
    return ACode == 2 ? TMedicalDutyPayMethod::mdmRate : TMedicalDutyPayMethod::mdmSupplement;
}

QString MedicalPayMethodText(TMedicalDutyPayMethod AValue)
{
    return AValue == TMedicalDutyPayMethod::mdmRate ? MdText("Stawka za godzinę dyżuru")
                                                    : MdText("Dodatek % do stawki godzinowej (wynagrodzenie normalne + dodatek)");
}

int MedicalDutyKindToDb(TMedicalDutyKind AValue)
{
    return static_cast<int>(AValue) + 1;
}

TMedicalDutyKind MedicalDutyKindFromDb(int ACode)
{
    // Reads as leniently as the pay method: 2 is standby and other codes are an ordinary duty.
    return ACode == 2 ? TMedicalDutyKind::mdkStandby : TMedicalDutyKind::mdkDuty;
}

QString MedicalDutyKindText(TMedicalDutyKind AValue)
{
    return AValue == TMedicalDutyKind::mdkStandby ? MdText("Gotowość do udzielania świadczeń") : MdText("Dyżur medyczny");
}

// The numerator is in raw currency units multiplied by minutes and percentages. It is divided
// once, half to even, and the result then goes through RoundMoney. The 128-bit type leaves room
// for the product before the division.
Currency MedicalMoney(__int128 ARawNumerator, __int128 ADenominator)
{
    const __int128 raw = RoundedDivide(ARawNumerator, ADenominator, TRoundingMode::HalfEven);
    // The range is tested before the narrowing cast, which would otherwise turn an oversized
    // amount into an unrelated number without notice.
    if (raw > INT64_MAX || raw < INT64_MIN)
        throw EOverflow(MdText("Przekroczenie zakresu kwoty."));
    return RoundMoney(Currency::FromRaw(static_cast<std::int64_t>(raw)));
}

// ---- Settings ----------------------------------------------------------------------------------------------

TMedicalDutySettings TMedicalDutySettings::Default(qint32 ACompanyId)
{
    TMedicalDutySettings s;
    s.CompanyId = ACompanyId;
    s.Method = TMedicalDutyPayMethod::mdmSupplement;
    s.DayPercent = 50;
    s.HigherPercent = 100;
    // Night runs from 22:00 (1320) to 06:00 (360), and the Sunday or holiday also starts at 06:00.
    // These values have to satisfy Validate.
    s.NightStart = 1320;
    s.NightEnd = 360;
    s.HolidayStart = 360;
    s.StandbyPercent = 50;
    return s;
}

bool TMedicalDutySettings::IsNight(int AMinuteOfDay) const
{
    // An end below the start means the window crosses midnight, so either side of it counts: with
    // 1320 and 360, minutes 1350 and 100 are night while 360 is not. The start is included and the
    // end is not.
    if (NightEnd < NightStart)
        return AMinuteOfDay >= NightStart || AMinuteOfDay < NightEnd;
    return AMinuteOfDay >= NightStart && AMinuteOfDay < NightEnd;
}

QString TMedicalDutySettings::NightText() const
{
    return Format(MdText("od %s do %s"), MedicalClockText(NightStart), MedicalClockText(NightEnd));
}

QString TMedicalDutySettings::PayText() const
{
    QString text = Method == TMedicalDutyPayMethod::mdmRate
                       ? Format(MdText("stawka %s (dzień powszedni) / %s (noc, niedziela, święto) za godzinę"), MedicalMoneyText(DayRate),
                                MedicalMoneyText(HigherRate))
                       : Format(MdText("stawka godzinowa z dodatkiem %d%% (dzień powszedni) / %d%% (noc, niedziela, święto)"), DayPercent,
                                HigherPercent);
    // Uses the same switch as MedicalStandbyAmount, where a rate above zero replaces the
    // percentage. If the two differed, the text would describe another pay than the one
    // calculated.
    if (StandbyRate.Raw() <= 0)
        text += Format(MdText("; gotowość %d%% stawki godzinowej"), StandbyPercent);
    else
        text += Format(MdText("; gotowość %s za godzinę"), MedicalMoneyText(StandbyRate));
    return text;
}

// The order of the tests decides which message the user sees when several fields are wrong, and
// some later tests count on earlier ones having passed.
QString TMedicalDutySettings::Validate() const
{
    const auto within = [](int AValue, int ALow, int AHigh) { return AValue >= ALow && AValue <= AHigh; };
    if (!within(DayPercent, 0, 500) || !within(HigherPercent, 0, 500))
        return MdText("Dodatek za dyżur - od 0 do 500%.");
    // The statutory minimum concerns the supplement method alone; with fixed rates the percentages
    // take no part in pricing, so zeros are accepted.
    if (Method == TMedicalDutyPayMethod::mdmSupplement && (DayPercent < 50 || HigherPercent < 100))
        return MdText("Dodatek za dyżur nie może być niższy niż według ustawy: 50% w dzień powszedni i 100% w nocy, niedzielę i święto "
                      "(art. 95 ust. 5 ustawy o działalności leczniczej i art. 151¹ § 1 KP).");
    if (DayRate.Raw() < 0 || HigherRate.Raw() < 0)
        return MdText("Stawka za godzinę dyżuru nie może być ujemna.");
    // Under the rate method both rates must be above zero. Under the supplement method they may
    // stay at zero, and the test above refuses negative ones in both cases.
    if (Method == TMedicalDutyPayMethod::mdmRate && (DayRate.Raw() <= 0 || HigherRate.Raw() <= 0))
        return MdText("Podaj stawki za godzinę dyżuru w dzień powszedni oraz w nocy, niedzielę i święto.");
    // Bounding both ends to 0-1439 first keeps the length formula below from working on a negative
    // number.
    if (!within(NightStart, 0, MdDayMinutes - 1) || !within(NightEnd, 0, MdDayMinutes - 1) || NightStart == NightEnd)
        return MdText("Pora nocna - podaj godziny od i do (różne).");
    // Adding a day before the modulo gives the length across midnight: for 1320 to 360 it is (360
    // - 1320 + 1440) % 1440 = 480. Length alone isn't enough, as 1410 to 450 also lasts eight
    // hours but ends after 07:00.
    if ((NightEnd - NightStart + MdDayMinutes) % MdDayMinutes != 480 || (NightStart != 0 && NightStart < 1260) || NightEnd > 420)
        return MdText("Pora nocna obejmuje 8 godzin między 21:00 a 7:00 (art. 151⁷ § 1 KP).");
    if (!within(HolidayStart, 0, MdDayMinutes - 1))
        return MdText("Początek doby niedzieli i święta - od 00:00 do 23:59.");
    // Zero switches the company cap off. Other values must exceed 2880 minutes, so 2880 itself and
    // negative numbers are refused.
    if (OptOutWeeklyMinutes != 0 && OptOutWeeklyMinutes <= MdWeekLimit)
        return MdText("Limit przy zgodzie opt-out - więcej niż 48 godz. tygodniowo albo 0 (bez limitu firmy).");
    // Checked even when a standby rate is set and the percentage isn't used for pay.
    if (!within(StandbyPercent, 50, 500))
        return MdText("Wynagrodzenie za gotowość - od 50% do 500% stawki godzinowej (art. 98 ust. 2 ustawy o działalności leczniczej: 50%).");
    if (StandbyRate.Raw() < 0)
        return MdText("Stawka za godzinę gotowości nie może być ujemna.");
    return {};
}

// ---- Duty --------------------------------------------------------------------------------------------------

TMedicalDuty TMedicalDuty::New(qint32 ACompanyId, qint32 APersonId)
{
    TMedicalDuty d;
    d.CompanyId = ACompanyId;
    d.PersonId = APersonId;
    d.Kind = TMedicalDutyKind::mdkDuty;
    // Proposes 15:35 to 08:00 on the next day, 985 minutes. The date isn't filled in here, so the
    // caller has to set it.
    d.StartMinute = 935;
    d.EndMinute = 480;
    return d;
}

int TMedicalDuty::Minutes() const
{
    // In C++ the remainder keeps the sign of the dividend: (480 - 935) % 1440 is -455. Adding a
    // day and taking the remainder again gives 985.
    const int m = ((EndMinute - StartMinute) % MdDayMinutes + MdDayMinutes) % MdDayMinutes;
    // Equal times mean a whole day, so the result lies between 1 and 1440 and a duty of no length
    // can't be expressed.
    return m == 0 ? MdDayMinutes : m;
}

bool TMedicalDuty::EndsNextDay() const
{
    // The comparison is strict because an end at 1440 is the midnight that closes the starting
    // day. A duty from 935 reaches 1920 and ends the next day; one from 0 to 0 reaches 1440 and
    // doesn't.
    return StartMinute + Minutes() > MdDayMinutes;
}

TDateTime TMedicalDuty::StartsAt() const
{
    // The conversion to double matters: integer division would give 0 for every minute of the day.
    return Date + double(StartMinute) / MdDayMinutes;
}

TDateTime TMedicalDuty::EndsAt() const
{
    // Counted from the start plus the length and not from EndMinute, which alone wouldn't show
    // that midnight was passed. For 935 and 480 this is 1920 minutes after Date, 08:00 on the next
    // day.
    return Date + double(StartMinute + Minutes()) / MdDayMinutes;
}

QString TMedicalDuty::TimeText() const
{
    QString text = MedicalClockText(StartMinute) + u'-' + MedicalClockText(EndMinute);
    if (EndsNextDay())
        text += MdText(" (+1 dzień)");
    return text;
}

QString TMedicalDuty::Validate() const
{
    if (PersonId == 0)
        return MdText("Wybierz pracownika.");
    if (Date == 0)
        return MdText("Podaj dzień rozpoczęcia dyżuru.");
    // A midnight end is entered as 0; 1440 is refused here although the clock text can show it.
    if (StartMinute < 0 || StartMinute >= MdDayMinutes || EndMinute < 0 || EndMinute >= MdDayMinutes)
        return MdText("Podaj godzinę rozpoczęcia i zakończenia dyżuru (00:00-23:59).");
    // QString counts UTF-16 units, so a character outside the basic plane takes two of the 200.
    if (Place.size() > 200)
        return MdText("Miejsce dyżuru - najwyżej 200 znaków.");
    return {};
}

// ---- Opt-out consent ---------------------------------------------------------------------------------------

TMedicalOptOut TMedicalOptOut::New(qint32 ACompanyId, qint32 APersonId)
{
    TMedicalOptOut c;
    c.CompanyId = ACompanyId;
    c.PersonId = APersonId;
    return c;
}

TDateTime TMedicalOptOut::EffectiveEnd() const
{
    // With no revocation the agreed end stands, and a zero end means the consent is open.
    if (RevokedOn == 0)
        return DateTo;
    // QDate::addMonths keeps to the target month's last day.
    const TDateTime end = DateTimeFromQDate(ToQDate(RevokedOn).addMonths(1).addDays(-1));
    // The earlier end wins. Revoked on 15 March, a consent agreed until 30 June ends on 14 April,
    // while one agreed until 20 March keeps that date.
    return DateTo == 0 || DateTo > end ? end : DateTo;
}

bool TMedicalOptOut::ActiveOn(TDateTime ADate) const
{
    const TDateTime end = EffectiveEnd();
    // First and last day are both included. ADate should be a plain date: a time of day on the
    // last day would compare as later than the end.
    return DateFrom != 0 && ADate >= DateFrom && (end == 0 || ADate <= end);
}

QString TMedicalOptOut::StatusText(TDateTime ADate) const
{
    const TDateTime end = EffectiveEnd();
    // Revocation is looked at before the dates, so this text is returned whatever ADate is, and it
    // states the last effective day.
    if (RevokedOn != 0)
        return Format(MdText("cofnięta %s - obowiązuje do %s (art. 96 ust. 6)"), DateToText(RevokedOn), DateToText(end));
    if (end != 0 && ADate > end)
        return MdText("wygasła");
    if (ADate < DateFrom)
        return MdText("od ") + DateToText(DateFrom);
    return MdText("obowiązuje");
}

QString TMedicalOptOut::Validate() const
{
    if (PersonId == 0)
        return MdText("Wybierz pracownika.");
    if (DateFrom == 0)
        return MdText("Podaj początek obowiązywania zgody.");
    if (DateTo != 0 && DateTo < DateFrom)
        return MdText("Koniec obowiązywania zgody nie może być wcześniejszy niż początek.");
    // Needs both dates; if either is not set there is nothing to compare. Revoking on the day of
    // signing is allowed.
    if (RevokedOn != 0 && SignedOn != 0 && RevokedOn < SignedOn)
        return MdText("Cofnięcie zgody nie może być wcześniejsze niż jej podpisanie.");
    return {};
}

// ---- Medical norm period -----------------------------------------------------------------------------------

TMedicalEmployee TMedicalEmployee::New(qint32 ACompanyId, qint32 APersonId, qint32 AContractId)
{
    TMedicalEmployee e;
    e.CompanyId = ACompanyId;
    e.PersonId = APersonId;
    e.ContractId = AContractId;
    e.DailyMinutes = 455;
    // Five days of 455 minutes, 37 hours 55 minutes. Both norms can be lowered or raised
    // afterwards within the limits in Validate.
    e.WeeklyMinutes = 2275;
    return e;
}

bool TMedicalEmployee::ActiveOn(TDateTime ADate) const
{
    // Both ends are included, a zero end leaves the period open, and a period without a start
    // covers no day.
    return DateFrom != 0 && ADate >= DateFrom && (DateTo == 0 || ADate <= DateTo);
}

QString TMedicalEmployee::NormText() const
{
    return Format(MdText("%s na dobę, %s tygodniowo"), MedicalMinutesText(DailyMinutes), MedicalMinutesText(WeeklyMinutes));
}

QString TMedicalEmployee::Validate() const
{
    if (PersonId == 0)
        return MdText("Wybierz pracownika.");
    if (ContractId == 0)
        return MdText("Wybierz umowę o pracę.");
    if (DateFrom == 0)
        return MdText("Podaj początek stosowania normy.");
    if (DateTo != 0 && DateTo < DateFrom)
        return MdText("Koniec stosowania normy nie może być wcześniejszy niż początek.");
    // Zero is refused as well as anything above 8 hours a day or 40 hours a week.
    if (DailyMinutes < 1 || DailyMinutes > 480 || WeeklyMinutes < 1 || WeeklyMinutes > 2400)
        return MdText("Norma dobowa - do 8 godz., tygodniowa - do 40 godz.");
    return {};
}

// ---- Hours, intervals, violations --------------------------------------------------------------------------

void TMedicalDutyHours::Add(const TMedicalDutyHours& AOther)
{
    DayMinutes += AOther.DayMinutes;
    NightMinutes += AOther.NightMinutes;
    SundayMinutes += AOther.SundayMinutes;
    HolidayMinutes += AOther.HolidayMinutes;
    // NightAll overlaps the four buckets above, because a night minute on a Sunday or holiday is
    // counted in that bucket and here too. Adding it to them would count time twice.
    NightAll += AOther.NightAll;
}

QString TMedicalDutyHours::Text() const
{
    QStringList parts;
    // Empty buckets are skipped, so a text with no minutes at all has no brackets.
    const auto part = [&](int AMinutes, const char* ACaption) {
        if (AMinutes > 0)
            parts << MdText(ACaption) + MedicalMinutesText(AMinutes);
    };
    part(DayMinutes, "dzień ");
    part(NightMinutes, "noc ");
    part(SundayMinutes, "niedziela ");
    part(HolidayMinutes, "święto ");
    QString text = MedicalMinutesText(Total());
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return text;
}

TMedicalWorkInterval TMedicalWorkInterval::Make(TDateTime AStart, TDateTime AEnd, bool AIsDuty, qint32 ADutyId)
{
    TMedicalWorkInterval i;
    i.StartsAt = AStart;
    i.EndsAt = AEnd;
    i.IsDuty = AIsDuty;
    i.DutyId = ADutyId;
    return i;
}

TMedicalWorkInterval TMedicalWorkInterval::OfDuty(const TMedicalDuty& ADuty)
{
    // Carries the duty's Id along, which lets a later violation point back to the duty that caused
    // it.
    return Make(ADuty.StartsAt(), ADuty.EndsAt(), true, ADuty.Id);
}

TMedicalViolation TMedicalViolation::Make(TMedicalViolationKind AKind, TDateTime ADate, const QString& AText, const QString& ALegalBasis,
                                          bool ABlocking, qint32 ADutyId)
{
    TMedicalViolation v;
    v.Kind = AKind;
    v.Date = ADate;
    v.Text = AText;
    v.LegalBasis = ALegalBasis;
    v.Blocking = ABlocking;
    v.DutyId = ADutyId;
    return v;
}

QString TMedicalViolation::FullText() const
{
    // Without a legal basis the text stands alone, so no empty brackets appear.
    return LegalBasis.isEmpty() ? Text : Format(QStringLiteral("%s (%s)"), Text, LegalBasis);
}

// ---- Lists -------------------------------------------------------------------------------------------------

TMedicalDuties MedicalDutiesOfKind(const TMedicalDuties& ADuties, TMedicalDutyKind AKind)
{
    return RecordsWhere(ADuties, [AKind](const TMedicalDuty& d) { return d.Kind == AKind; });
}

int MedicalDutiesMinutes(const TMedicalDuties& ADuties)
{
    // Adds duties and standby alike and counts each one's full length, even when it runs into the
    // next day.
    int minutes = 0;
    for (const TMedicalDuty& d : ADuties)
        minutes += d.Minutes();
    return minutes;
}

bool HasMedicalOptOut(const TMedicalOptOuts& AConsents, qint32 APersonId, TDateTime AFirst, TDateTime ALast)
{
    // One and the same consent must cover both ends; two consents that follow each other aren't
    // joined. As a consent is one unbroken span, covering both ends also covers the days between
    // them.
    return std::any_of(AConsents.begin(), AConsents.end(), [&](const TMedicalOptOut& C) {
        return C.PersonId == APersonId && C.ActiveOn(AFirst) && C.ActiveOn(ALast);
    });
}

bool FindMedicalNorm(const TMedicalEmployees& APeriods, qint32 AContractId, TDateTime ADate, TMedicalEmployee& APeriod)
{
    // The first match in list order is taken, so the order given by the caller decides when
    // periods of a contract overlap.
    for (const TMedicalEmployee& p : APeriods)
        if (p.ContractId == AContractId && p.ActiveOn(ADate)) {
            APeriod = p;
            return true;
        }
    // Clears whatever the caller's variable held, so that an old norm isn't used by mistake after
    // a failed search.
    APeriod = TMedicalEmployee();
    return false;
}

// ---- Texts -------------------------------------------------------------------------------------------------

QString MedicalMoneyText(Currency AAmount)
{
    return FormatCurr(QStringLiteral(",0.00"), AAmount) + MdText(" zł");
}

QString MedicalMinutesText(int AMinutes)
{
    // The sign is taken off before dividing and put back once at the front; otherwise -90 would
    // show a minus on both hours and minutes.
    const int value = std::abs(AMinutes);
    const QString text = value % 60 == 0 ? Format(MdText("%d godz."), value / 60) : Format(MdText("%d godz. %d min"), value / 60, value % 60);
    return AMinutes < 0 ? QStringLiteral("-") + text : text;
}

QString MedicalClockText(int AMinuteOfDay)
{
    // Hours aren't wrapped at 24, so 1440 gives 24:00, the form used for an end of day.
    return QStringLiteral("%1:%2").arg(AMinuteOfDay / 60, 2, 10, QLatin1Char('0')).arg(AMinuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

int ParseMedicalClock(const QString& AText, bool AAllowEndOfDay)
{
    // The dot is turned into a colon before splitting, so 7.05 and 7:05 read alike and the part
    // after a dot is minutes, not a decimal fraction.
    const QStringList parts = AText.trimmed().replace(u'.', u':').split(u':');
    if (parts.size() < 1 || parts.size() > 2)
        return -1;
    bool ok = false;
    const int hours = parts[0].toInt(&ok);
    if (!ok || hours < 0)
        return -1;
    // Hours alone are enough: "7" gives 420. "7:" fails, since its second part is empty and not a
    // number.
    int minutes = 0;
    if (parts.size() == 2) {
        minutes = parts[1].toInt(&ok);
        if (!ok || minutes < 0 || minutes > 59)
            return -1;
    }
    // Limiting the hours before the multiplication keeps a very large number from overflowing int.
    if (hours > MdDayMinutes / 60)
        return -1;
    const int value = hours * 60 + minutes;
    // 1440 passes just with AAllowEndOfDay, and 24:01 is refused either way because it gives 1441.
    return value < MdDayMinutes || (value == MdDayMinutes && AAllowEndOfDay) ? value : -1;
}

// ---- Working-time checks -----------------------------------------------------------------------------------

void AddMedicalWorkInterval(TMedicalWorkIntervals& AList, const TMedicalWorkInterval& AInterval)
{
    AList.append(AInterval);
}

TMedicalWorkIntervals TMedicalWorkIntervalArrayHelper::Sorted(const TMedicalWorkIntervals& A)
{
    TMedicalWorkIntervals sorted = A;
    // Works on a copy and leaves the caller's list as it was. Being stable, the sort keeps the
    // given order for intervals that start together, so results don't vary between runs.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMedicalWorkInterval& L, const TMedicalWorkInterval& R) { return L.StartsAt < R.StartsAt; });
    return sorted;
}

void AddMedicalViolations(TMedicalViolations& ATarget, const TMedicalViolations& ASource)
{
    ATarget.append(ASource);
}

QString MedicalViolationsText(const TMedicalViolations& AList)
{
    QStringList texts;
    for (const TMedicalViolation& v : AList)
        texts << v.FullText();
    return texts.join(u' ');
}

TMedicalViolations CheckMedicalWeeklyAverage(const TMedicalWorkIntervals& AIntervals, TDateTime AFirst, TDateTime ALast,
                                             bool AHasOptOut, int AOptOutWeeklyMinutes)
{
    TMedicalViolations result;
    const TDateTime first = DateOf(AFirst);
    const TDateTime last = DateOf(ALast);
    // An unset or reversed period gives no violations, and it also keeps the number of weeks below
    // from being zero or negative.
    if (first == 0 || first > last)
        return result;
    // Midnight after the last day, so that the whole of that day counts.
    const TDateTime periodEnd = last + 1;
    qint32 total = 0;
    for (const TMedicalWorkInterval& i : TMedicalWorkIntervalArrayHelper::Sorted(AIntervals)) {
        // Intervals are cut to the period. A duty from 15:35 on the last day to 08:00 adds 505
        // minutes, and its remaining 480 fall outside.
        const TDateTime from = std::max(i.StartsAt, first);
        const TDateTime to = std::min(i.EndsAt, periodEnd);
        if (to > from)
            total += SpanMinutes(from, to);
    }
    // Weeks may be fractional, as a calendar month rarely has whole ones. For 28 days and 12000
    // minutes the average is 12000 / 4 = 3000, or 50 hours, which is above 2880.
    const double weeks = (last - first + 1) / 7.0;
    const int average = static_cast<int>(std::nearbyint(total / weeks));
    // Without consent, exceeding 48 hours is a blocking violation. With consent the company cap is
    // compared instead, the finding doesn't block, and a cap of 0 means nothing is compared.
    if (!AHasOptOut) {
        if (average > MdWeekLimit)
            result << TMedicalViolation::Make(
                TMedicalViolationKind::mvkWeekly48, first,
                Format(MdText("Przeciętnie %s tygodniowo w okresie %s - %s - ponad 48 godz. bez zgody pracownika na piśmie (opt-out)"),
                       MedicalMinutesText(average), DateToText(first), DateToText(last)),
                MdText("art. 96 ust. 1 ustawy o działalności leczniczej"), true, 0);
    } else if (AOptOutWeeklyMinutes > 0 && average > AOptOutWeeklyMinutes) {
        result << TMedicalViolation::Make(
            TMedicalViolationKind::mvkOptOutLimit, first,
            Format(MdText("Przeciętnie %s tygodniowo w okresie %s - %s - ponad limit firmy przy zgodzie opt-out (%s)"), MedicalMinutesText(average),
                   DateToText(first), DateToText(last), MedicalMinutesText(AOptOutWeeklyMinutes)),
            MdText("regulamin pracy, art. 96 ust. 3 ustawy o działalności leczniczej"), false, 0);
    }
    return result;
}

TMedicalViolations CheckMedicalRest(const TMedicalWorkIntervals& AIntervals)
{
    TMedicalViolations result;
    // Both passes below depend on this order: the first takes the next start after a duty, the
    // second joins neighbours.
    const TMedicalWorkIntervals sorted = TMedicalWorkIntervalArrayHelper::Sorted(AIntervals);
    const int count = static_cast<int>(sorted.size());

    for (int d = 0; d < count; ++d) {
        const TMedicalWorkInterval& duty = sorted[d];
        if (!duty.IsDuty)
            continue;
        for (int n = 0; n < count; ++n) {
            // Skips work that starts before the duty ends. The tolerance lets in a start equal to
            // the end that came out a hair earlier through rounding of day fractions.
            if (n == d || sorted[n].StartsAt < duty.EndsAt - MdTolerance)
                continue;
            // Only the first work after the duty decides; a start within the tolerance is a rest of 0.
            const int rest = std::max(0, SpanMinutes(duty.EndsAt, sorted[n].StartsAt));
            // Exactly 11 hours is enough. After a duty that ends at 08:00, work at 19:00 passes,
            // while work at 15:00 leaves 420 minutes and is reported.
            if (rest < MdRestMinutes)
                result << TMedicalViolation::Make(
                    TMedicalViolationKind::mvkRestAfterDuty, DateOf(duty.EndsAt),
                    Format(MdText("Po dyżurze zakończonym %s praca od %s - odpoczynek %s zamiast co najmniej 11 godz. bezpośrednio po dyżurze"),
                           DateTimeToText(duty.EndsAt), DateTimeToText(sorted[n].StartsAt), MedicalMinutesText(rest)),
                    MdBasis97, true, duty.DutyId);
            // Stops at the nearest following work, whether or not it was reported, so a duty gives
            // at most one rest violation.
            break;
        }
    }

    // Joins intervals that touch or overlap into one stretch and measures it from its first start
    // to its latest end.
    for (int i = 0; i < count;) {
        const TDateTime start = sorted[i].StartsAt;
        TDateTime end = sorted[i].EndsAt;
        bool hasDuty = sorted[i].IsDuty;
        qint32 dutyId = sorted[i].IsDuty ? sorted[i].DutyId : 0;
        int next = i + 1;
        for (; next < count && sorted[next].StartsAt <= end + MdTolerance; ++next) {
            // A short interval may lie inside a longer one, so the end may only move forward.
            end = std::max(end, sorted[next].EndsAt);
            if (sorted[next].IsDuty) {
                // Keeps the Id of the first duty in the stretch, the one the violation will point
                // to.
                if (!hasDuty)
                    dutyId = sorted[next].DutyId;
                hasDuty = true;
            }
        }
        // Exactly 24 hours passes: work from 08:00 to 15:35 followed by a duty until 08:00 makes
        // 455 + 985 = 1440. Starting at 07:35 makes 1465 and is reported. Stretches without a duty
        // are left out.
        if (const int span = SpanMinutes(start, end); hasDuty && span > MdDayMinutes)
            result << TMedicalViolation::Make(TMedicalViolationKind::mvkContinuous24, DateOf(start),
                                              Format(MdText("Praca bez przerwy od %s do %s (%s) - ponad 24 godz. razem z dyżurem"),
                                                     DateTimeToText(start), DateTimeToText(end), MedicalMinutesText(span)),
                                              MdBasis97, true, dutyId);
        // Goes on behind the joined stretch, so an interval is measured in one stretch and the
        // loop moves forward.
        i = next;
    }
    return result;
}

TMedicalViolations CheckMedicalParental(qint32 APersonId, const TMedicalDuties& ADuties, const TMedicalDutySettings& ASettings,
                                        const TMedicalParentalCheckFunc& ACheck)
{
    TMedicalViolations result;
    // Without a check function there is nothing to ask, and calling an empty one would throw.
    if (!ACheck)
        return result;
    for (const TMedicalDuty& duty : ADuties) {
        // A zero APersonId takes the duties of all persons. Entries that aren't duties, such as
        // standby, are left out.
        if ((APersonId != 0 && duty.PersonId != APersonId) || !duty.IsDuty())
            continue;
        TParentalWorkDay day;
        day.Date = duty.Date;
        day.StartMinute = duty.StartMinute;
        day.Minutes = duty.Minutes();
        day.ExtendedNorm = true;
        day.Intermittent = false;
        // The whole duty is work beyond the norm.
        day.OvertimeMinutes = duty.Minutes();
        // NightAll is used because NightMinutes leaves out night work on Sundays and holidays,
        // which still has to reach the check.
        day.NightMinutes = ClassifyMedicalDuty(duty, ASettings).NightAll;
        for (const TParentalViolation& pv : ACheck(duty.PersonId, day))
            result << TMedicalViolation::Make(TMedicalViolationKind::mvkParental, duty.Date,
                                              Format(MdText("%s, dyżur %s %s: %s"), duty.PersonName, DateToText(duty.Date), duty.TimeText(), pv.Text),
                                              pv.LegalBasis, pv.Severity == TParentalSeverity::pvsBlock, duty.Id);
    }
    return result;
}

// ---- Split and pricing -------------------------------------------------------------------------------------

TMedicalDutyHours ClassifyMedicalDuty(const TMedicalDuty& ADuty, const TMedicalDutySettings& ASettings)
{
    TMedicalDutyHours hours;
    // Without a date the Sunday and holiday tests have no day to look at, so zero hours are
    // returned.
    if (ADuty.Date == 0)
        return hours;
    const TDateTime date = DateOf(ADuty.Date);
    const int minutes = ADuty.Minutes();
    // Forces the lookup on the first minute. An offset of 0 equals the initial dayOffset, and
    // without this flag the holiday and Sunday flags would stay false for that day.
    bool known = false;
    int dayOffset = 0;
    bool holiday = false;
    bool sunday = false;
    for (int k = 0; k < minutes; ++k) {
        // Passes 1440 after midnight. With HolidayStart at 360, minute 300 has offset -1 and
        // belongs to the previous day, which needs floor as a cast would give 0; minute 1800,
        // 06:00 next day, has offset 1.
        const int m = ADuty.StartMinute + k;
        // The Sunday or holiday of a minute runs for 24 hours from HolidayStart.
        const int offset = static_cast<int>(std::floor(double(m - ASettings.HolidayStart) / MdDayMinutes));
        // The calendar is asked again just when the offset changes and not for each of up to 1440
        // minutes.
        if (!known || offset != dayOffset) {
            known = true;
            dayOffset = offset;
            const TDateTime day = date + offset;
            holiday = IsPublicHoliday(day);
            sunday = ToQDate(day).dayOfWeek() == Qt::Sunday;
        }
        const bool night = ASettings.IsNight(m % MdDayMinutes);
        if (night)
            ++hours.NightAll;
        // The order sets the priority: a holiday that falls on a Sunday is a holiday, and night
        // counts as its own bucket just on other days. Each minute enters one bucket, so the four
        // add up to the duty's length. On plain weekdays 15:35-08:00 gives 505 day and 480 night
        // minutes.
        if (holiday)
            ++hours.HolidayMinutes;
        else if (sunday)
            ++hours.SundayMinutes;
        else if (night)
            ++hours.NightMinutes;
        else
            ++hours.DayMinutes;
    }
    return hours;
}

TMedicalDutyHours ClassifyMedicalDuties(const TMedicalDuties& ADuties, const TMedicalDutySettings& ASettings)
{
    TMedicalDutyHours hours;
    for (const TMedicalDuty& d : ADuties)
        hours.Add(ClassifyMedicalDuty(d, ASettings));
    return hours;
}

TMedicalDutyPay PriceMedicalDutyHours(const TMedicalDutyHours& AHours, const TMedicalDutySettings& ASettings, Currency AHourlyRate)
{
    TMedicalDutyPay pay;
    pay.Hours = AHours;
    pay.HourlyRate = AHourlyRate;
    // Widening to 128 bits here makes the products below 128-bit from the first multiplication.
    const __int128 day = AHours.DayMinutes;
    const __int128 higher = AHours.Higher();
    // With fixed rates the employee's hourly rate doesn't affect the amounts, though it is still
    // kept in the result. Dividing by 60 turns minutes into hours.
    if (ASettings.Method == TMedicalDutyPayMethod::mdmRate) {
        pay.DayAmount = MedicalMoney(day * ASettings.DayRate.Raw(), 60);
        pay.HigherAmount = MedicalMoney(higher * ASettings.HigherRate.Raw(), 60);
    } else {
        // minutes / 60 × rate × (100 + percent) / 100, in raw units
        pay.DayAmount = MedicalMoney(day * AHourlyRate.Raw() * (100 + ASettings.DayPercent), 6000);
        // One division at the end avoids rounding the hours first. For 480 minutes at 40.00 with
        // 100% it is 480 × 40 × 200 / 6000 = 640.00, eight hours at double rate.
        pay.HigherAmount = MedicalMoney(higher * AHourlyRate.Raw() * (100 + ASettings.HigherPercent), 6000);
    }
    return pay;
}

Currency MedicalStandbyAmount(int AMinutes, const TMedicalDutySettings& ASettings, Currency AHourlyRate)
{
    if (AMinutes <= 0)
        return {};
    const __int128 minutes = AMinutes;
    // A positive rate takes precedence over the percentage; zero means that the percentage
    // applies.
    if (ASettings.StandbyRate.Raw() > 0)
        return MedicalMoney(minutes * ASettings.StandbyRate.Raw(), 60);
    // The percentage is the whole pay here, not an addition to 100 as for duties: 600 minutes at
    // 40.00 and 50% give 600 × 40 × 50 / 6000 = 200.00.
    return MedicalMoney(minutes * AHourlyRate.Raw() * ASettings.StandbyPercent, 6000);
}

TMedicalDutyPay PriceMedicalDuties(const TMedicalDuties& AEntries, const TMedicalDutySettings& ASettings, Currency AHourlyRate)
{
    // Standby is filtered out before the split, so its minutes don't enter the day and night
    // buckets and are paid separately below.
    TMedicalDutyPay pay = PriceMedicalDutyHours(
        ClassifyMedicalDuties(MedicalDutiesOfKind(AEntries, TMedicalDutyKind::mdkDuty), ASettings), ASettings, AHourlyRate);
    pay.StandbyMinutes = MedicalDutiesMinutes(MedicalDutiesOfKind(AEntries, TMedicalDutyKind::mdkStandby));
    pay.StandbyAmount = MedicalStandbyAmount(pay.StandbyMinutes, ASettings, AHourlyRate);
    return pay;
}

Currency HourlyRateFromNorm(const TEmploymentTerms& ATerms, Currency ANormHours)
{
    // Hourly pay needs no conversion, so the norm and the working-time fraction aren't used.
    if (ATerms.PayKind == TEmploymentPayKind::epkHourly)
        return ATerms.HourlyRate;
    // A denominator below 1 can't be divided by; the result is a zero rate, not an exception.
    if (ATerms.WorkTimeDenominator < 1)
        return {};
    // Scales the norm to part-time work: 160 hours at 1/2 become 80.
    const Currency hours = Currency::MulDiv(ANormHours, ATerms.WorkTimeNumerator, ATerms.WorkTimeDenominator, TRoundingMode::HalfEven);
    if (hours.Raw() <= 0)
        return {};
    // Salary and hours are both raw values with the same scale, which cancels out in the division.
    // Multiplying by Scale first puts the result back into raw units: 8000.00 over 80 hours is
    // 100.00.
    return MedicalMoney(__int128(ATerms.MonthlySalary.Raw()) * Currency::Scale, hours.Raw());
}
