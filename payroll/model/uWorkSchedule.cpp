/*
 * Expands a shift pattern into a person's dated plan for a settlement period and measures the
 * night, Sunday and holiday time in it. GenerateSchedule clips the period to the employment, turns
 * pattern steps into day records, lets FitScheduleToNorm cut surplus work, and then has
 * MarkCompensationDays turn ordinary free days into days off for Sundays and holidays worked. That
 * order matters, because the matching needs the final set of free days. Shift measurements work on
 * absolute minute stamps, so a shift crossing midnight needs no special case. Nothing is kept
 * between calls; state travels in the lists passed by reference.
 */
#include "payroll/model/uWorkSchedule.h"

#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QDate>

#include <algorithm>
#include <cmath>

#include <array>
#include <cstddef>

namespace {

struct TWsDayKindRow {
    const char* Code;
    const char* Text;
};

// Indexed by the enum's ordinal, so the rows must stand in the order of TScheduleDayKind. The at()
// in WsDayKindRow throws for an ordinal without a row.
const std::array<TWsDayKindRow, 4> WsDayKinds{{
    {"P", "Praca"},
    {"W5", "Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"},
    {"WN", "Niedziela lub święto - wolne"},
    {"WS", "Dzień wolny za pracę w niedzielę lub święto"},
}};

const TWsDayKindRow& WsDayKindRow(TScheduleDayKind AValue) { return WsDayKinds.at(std::size_t(AValue)); }

} // namespace

int ScheduleDayKindToDb(TScheduleDayKind AValue) { return int(AValue) + 1; }

TScheduleDayKind ScheduleDayKindFromDb(int ACode)
{
    // The highest accepted code is the number of table rows, so a new kind needs its row before
    // its stored code can be read back.
    return PayrollEnumFromCode<TScheduleDayKind>(ACode, 1, int(WsDayKinds.size()), "Nieznany rodzaj dnia harmonogramu: %d.");
}

QString ScheduleDayKindCode(TScheduleDayKind AValue) { return QString::fromUtf8(WsDayKindRow(AValue).Code); }
QString ScheduleDayKindText(TScheduleDayKind AValue) { return QString::fromUtf8(WsDayKindRow(AValue).Text); }
bool ScheduleDayKindIsWork(TScheduleDayKind AValue) { return AValue == TScheduleDayKind::sdkWork; }

namespace {

const char* const WsRomanMonths[12] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

TDateTime WsDateOfDay(std::int64_t ADayNumber) { return TDateTime(ADayNumber); }

bool WsIsSundayOrHolidayDay(std::int64_t ADayNumber) { return IsSundayOrHoliday(WsDateOfDay(ADayNumber)); }

} // namespace

// Floor rather than truncation keeps a value with a time of day on its own date, also below zero:
// -0.5 belongs to day -1, not day 0.
std::int64_t ScheduleDayNumber(TDateTime ADate) { return std::int64_t(std::floor(ADate)); }

std::int64_t TScheduleDay::StartStamp() const { return ScheduleDayNumber(Date) * 1440 + StartMinute; }

Currency TScheduleDay::Hours() const { return Currency::MulDiv(Currency::FromInt(Minutes), 1, 60, TRoundingMode::HalfEven); }

QString TScheduleDay::Text() const
{
    // The end wraps at midnight: start 1140 with 720 minutes gives 1860, shown as 420, so the text
    // reads "19:00-7:00 (12 godz.)".
    if (Kind == TScheduleDayKind::sdkWork)
        return QStringLiteral("%1-%2 (%3)").arg(TimeOfDayText(StartMinute), TimeOfDayText((StartMinute + Minutes) % 1440),
                                               DurationText(Minutes));
    return ScheduleDayKindCode(Kind) + QStringLiteral(" - ") + ScheduleDayKindText(Kind);
}

int TScheduleDay::SundayMinutesOn(std::int64_t ADayNumber) const
{
    if (Minutes < 1)
        return 0;
    // Does not check that the day really is a Sunday or holiday; callers test that first. A shift
    // from 19:00 on Saturday lasting 720 minutes ends at 7:00 and gives 60 minutes for the Sunday.
    return int(OverlapMinutes(StartStamp(), EndStamp(), ADayNumber * 1440 + 360, ADayNumber * 1440 + 1800));
}

TScheduleDay NewWorkDay(qint32 APersonId, TDateTime ADate, int AStartMinute, int AMinutes)
{
    TScheduleDay d;
    d.PersonId = APersonId;
    d.Date = ADate;
    d.Kind = TScheduleDayKind::sdkWork;
    d.StartMinute = AStartMinute;
    d.Minutes = AMinutes;
    return d;
}

TScheduleDay NewFreeDay(qint32 APersonId, TDateTime ADate, TScheduleDayKind AKind)
{
    // Start and length stay 0, so a free day adds nothing to sums of minutes.
    TScheduleDay d;
    d.PersonId = APersonId;
    d.Date = ADate;
    d.Kind = AKind;
    return d;
}

QString TimeOfDayText(int AMinute)
{
    // The C++ remainder keeps the sign of its left operand, so a negative minute has to be lifted
    // by a full day afterwards.
    int m = AMinute % 1440;
    if (m < 0)
        m += 1440;
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString DurationText(int AMinutes)
{
    if (AMinutes % 60 == 0)
        return QStringLiteral("%1 godz.").arg(AMinutes / 60);
    if (AMinutes < 60)
        return QStringLiteral("%1 min").arg(AMinutes);
    return QStringLiteral("%1 godz. %2 min").arg(AMinutes / 60).arg(AMinutes % 60);
}

TScheduleSettings DefaultScheduleSettings() { return {}; }

TSettlementPeriod TSettlementPeriod::Containing(TDateTime ADate, int AMonths)
{
    // Every length from 1 to 4 divides 12, so the periods fill the calendar year exactly and do
    // not cross into the next one.
    const int months = AMonths < 1 || AMonths > 4 ? 1 : AMonths;
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    // Integer division finds the block of months that holds the date: August with 3 months gives 3
    // * (7 / 3) + 1 = 7, so the period runs from July to September.
    const int first = months * ((month - 1) / months) + 1;
    const int last = std::min(first + months - 1, 12);
    TSettlementPeriod p;
    p.DateFrom = EncodeDate(year, first, 1);
    p.DateTo = EncodeDate(year, last, QDate(year, last, 1).daysInMonth());
    return p;
}

bool TSettlementPeriod::Contains(TDateTime ADate) const
{
    // Comparing day numbers keeps a moment such as 15:00 on the last day inside the period, where
    // a plain comparison with DateTo would put it outside.
    const std::int64_t d = ScheduleDayNumber(ADate);
    return ScheduleDayNumber(DateFrom) <= d && d <= ScheduleDayNumber(DateTo);
}

int TSettlementPeriod::Months() const
{
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(DateFrom, y1, m1, d1);
    DecodeDate(DateTo, y2, m2, d2);
    // Both end months count, and the year difference carries over: November to the next January
    // gives 12 + 1 - 11 + 1 = 3.
    return (y2 - y1) * 12 + m2 - m1 + 1;
}

QString TSettlementPeriod::Text() const
{
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(DateFrom, y1, m1, d1);
    DecodeDate(DateTo, y2, m2, d2);
    const QString from = QString::fromLatin1(WsRomanMonths[m1 - 1]);
    if (y1 == y2 && m1 == m2)
        return QStringLiteral("%1 %2").arg(from).arg(y1);
    // Prints the year of the first day alone, which is enough for periods from Containing because
    // they stay within one year.
    return QStringLiteral("%1-%2 %3").arg(from, QString::fromLatin1(WsRomanMonths[m2 - 1])).arg(y1);
}

TSettlementPeriod PeriodFor(const TSettlementPeriod& APeriod, int AMonths, TDateTime ADate)
{
    return APeriod.Contains(ADate) ? APeriod : TSettlementPeriod::Containing(ADate, AMonths);
}

bool ClipToEmployment(const TSettlementPeriod& APeriod, TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                      TDateTime& AFirst, TDateTime& ALast)
{
    // Both results are written even when the function returns false, so callers must check the
    // return value before using them. An employment that ended on 10 March, against a period
    // starting on 1 April, leaves first after last and gives false.
    AFirst = APeriod.DateFrom;
    if (AEmploymentFirst > 0 && AEmploymentFirst > AFirst)
        AFirst = AEmploymentFirst;
    ALast = APeriod.DateTo;
    if (AEmploymentLast > 0 && AEmploymentLast < ALast)
        ALast = AEmploymentLast;
    return ScheduleDayNumber(AFirst) <= ScheduleDayNumber(ALast);
}

QString TScheduleLimits::Text() const
{
    QStringList parts;
    if (NoNight)
        parts << QStringLiteral("bez pracy w porze nocnej");
    if (MaxDayMinutes > 0)
        parts << QStringLiteral("zmiany najwyżej ") + DurationText(MaxDayMinutes);
    return parts.join(QStringLiteral(", "));
}

int NormMinutes(TDateTime AFirst, TDateTime ALast, int ANumerator, int ADenominator)
{
    if (ANumerator <= 0 || ADenominator <= 0 || ScheduleDayNumber(ALast) < ScheduleDayNumber(AFirst))
        return 0;
    // Hours become minutes before the fraction is applied, so rounding happens once, at the end:
    // 168 hours at 3/4 give 7560 minutes.
    return int(RoundTo(double(NormHoursBetween(AFirst, ALast)) * 60.0 * ANumerator / ADenominator, 0));
}

int NormMinutesForDailyNorm(TDateTime AFirst, TDateTime ALast, int ANumerator, int ADenominator, int ADailyNormMinutes)
{
    if (ADailyNormMinutes < 1 || ADailyNormMinutes == 480)
        return NormMinutes(AFirst, ALast, ANumerator, ADenominator);
    if (ANumerator <= 0 || ADenominator <= 0 || ScheduleDayNumber(ALast) < ScheduleDayNumber(AFirst))
        return 0;
    // Dividing by 8 turns the norm hours into full-time days, which are then weighted with the
    // shorter day: 168 hours are 21 days, and at 420 minutes a day that makes 8820.
    return int(RoundTo(double(NormHoursBetween(AFirst, ALast)) / 8.0 * ADailyNormMinutes * ANumerator / ADenominator, 0));
}

std::int64_t OverlapMinutes(std::int64_t AStart1, std::int64_t AEnd1, std::int64_t AStart2, std::int64_t AEnd2)
{
    // Ranges that merely touch give 0 and separate ones a negative difference, which is cut to 0
    // so that callers can add results up freely.
    const std::int64_t overlap = std::min(AEnd1, AEnd2) - std::max(AStart1, AStart2);
    return overlap > 0 ? overlap : 0;
}

int NightMinutes(TDateTime ADate, int AStartMinute, int AMinutes, int ANightStart)
{
    if (AMinutes < 1)
        return 0;
    const std::int64_t s = ScheduleDayNumber(ADate) * 1440 + AStartMinute;
    const std::int64_t e = s + AMinutes;
    std::int64_t total = 0;
    // Starts with the night of the day before, since a shift beginning at 2:00 lies in that night.
    // For 19:00 with 720 minutes and a night from 22:00, the previous night adds 0, the night of
    // the same date adds 480, and the next one starts after the shift ends, which stops the loop.
    for (std::int64_t d = ScheduleDayNumber(ADate) - 1; d * 1440 + ANightStart < e; ++d)
        total += OverlapMinutes(s, e, d * 1440 + ANightStart, d * 1440 + ANightStart + 480);
    return int(total);
}

bool IsSundayOrHoliday(TDateTime ADate)
{
    return QDate(ToQDate(DateOf(ADate))).dayOfWeek() == Qt::Sunday || IsPublicHoliday(ADate);
}

int SundayHolidayMinutes(TDateTime ADate, int AStartMinute, int AMinutes)
{
    if (AMinutes < 1)
        return 0;
    const TScheduleDay shift = NewWorkDay(0, ADate, AStartMinute, AMinutes);
    const std::int64_t e = shift.EndStamp();
    int total = 0;
    // Time before 6:00 belongs to the window of the day before, hence the start one day back: a
    // Monday shift from 4:00 has 120 minutes in the Sunday window. Windows of neighbouring days
    // meet without overlapping, so no minute counts twice.
    for (std::int64_t c = ScheduleDayNumber(ADate) - 1; c * 1440 + 360 < e; ++c)
        if (WsIsSundayOrHolidayDay(c))
            total += shift.SundayMinutesOn(c);
    return total;
}

TScheduleDayKind FreeDayKindFor(TDateTime ADate)
{
    // A Saturday that is a public holiday becomes sdkSundayHoliday, and MarkCompensationDays
    // therefore does not use it as a day off in lieu.
    return IsSundayOrHoliday(ADate) ? TScheduleDayKind::sdkSundayHoliday : TScheduleDayKind::sdkFree;
}

bool TScheduleDayArrayHelper::Find(const TScheduleDays& ADays, TDateTime ADate, TScheduleDay& ADay)
{
    return FindRecordOfDay(ADays, ADate, ADay, ScheduleDayNumber);
}

TScheduleDays TScheduleDayArrayHelper::Between(const TScheduleDays& ADays, TDateTime AFirst, TDateTime ALast)
{
    const std::int64_t first = ScheduleDayNumber(AFirst), last = ScheduleDayNumber(ALast);
    TScheduleDays result;
    for (const auto& day : ADays) {
        const std::int64_t d = ScheduleDayNumber(day.Date);
        if (first <= d && d <= last)
            result.append(day);
    }
    return result;
}

int TScheduleDayArrayHelper::WorkMinutes(const TScheduleDays& ADays)
{
    int total = 0;
    for (const auto& day : ADays)
        if (ScheduleDayKindIsWork(day.Kind))
            total += day.Minutes;
    return total;
}

void TScheduleDayArrayHelper::SortByDate(TScheduleDays& ADays)
{
    // Stable sorting keeps records of the same date in their order, so Find goes on returning the
    // same one of them.
    std::stable_sort(ADays.begin(), ADays.end(), [](const TScheduleDay& A, const TScheduleDay& B) {
        return ScheduleDayNumber(A.Date) < ScheduleDayNumber(B.Date);
    });
}

// A weekly pattern looks at the weekday alone and ignores both AStartDate and AOffset. A rotation
// counts days from AStartDate, adds the offset and wraps around the number of steps. Without steps
// the default step comes back, which is not work.
TSchedulePatternStep TSchedulePattern::StepFor(TDateTime AStartDate, TDateTime ADate, int AOffset) const
{
    const std::int64_t count = Steps.size();
    if (count == 0)
        return {};
    std::int64_t index = 0;
    if (Weekly)
        index = (QDate(ToQDate(DateOf(ADate))).dayOfWeek() - 1) % count;
    else {
        index = (ScheduleDayNumber(ADate) - ScheduleDayNumber(AStartDate) + AOffset) % count;
        // A negative offset, or a date before the start, leaves a negative remainder: with 4
        // steps, -1 becomes 3, the last step.
        if (index < 0)
            index += count;
    }
    return Steps.at(qsizetype(index));
}

QList<TSchedulePattern> StandardSchedulePatterns()
{
    const TSchedulePatternStep free{};
    // Each step holds the work flag, the start minute and the length. night12 starts at 1140,
    // which is 19:00, and runs 720 minutes into the next morning.
    const TSchedulePatternStep day8{true, 420, 480}, day12{true, 420, 720}, night12{true, 1140, 720};
    return {
        {QStringLiteral("Pon.-pt. po 8 godz. (7:00-15:00)"), true, {day8, day8, day8, day8, day8, free, free}},
        {QStringLiteral("12 godz.: dzień, noc, 2 dni wolne (7:00-19:00, 19:00-7:00)"), false, {day12, night12, free, free}},
        {QStringLiteral("12 godz.: 2 dni, 2 dni wolne (7:00-19:00)"), false, {day12, day12, free, free}},
        {QStringLiteral("12 godz.: 2 noce, 2 dni wolne (19:00-7:00)"), false, {night12, night12, free, free}},
    };
}

QList<qint32> SundayHolidayDatesWorked(const TScheduleDay& ADay)
{
    QList<qint32> result;
    if (!ScheduleDayKindIsWork(ADay.Kind) || ADay.Minutes <= 0)
        return result;
    // A shift ending exactly at midnight makes this the following day, but the overlap test below
    // drops it because no minute falls into that day's window.
    const std::int64_t last = ADay.EndStamp() / 1440;
    for (std::int64_t c = ScheduleDayNumber(ADay.Date) - 1; c <= last; ++c)
        if (WsIsSundayOrHolidayDay(c) && ADay.SundayMinutesOn(c) > 0)
            result.append(qint32(c));
    return result;
}

bool IsNightWorker(const TScheduleDays& ADays, int ANightStart)
{
    std::int64_t work = 0, night = 0;
    bool everyShiftLong = true;
    for (const auto& day : ADays) {
        if (!ScheduleDayKindIsWork(day.Kind) || day.Minutes <= 0)
            continue;
        const int n = NightMinutes(day.Date, day.StartMinute, day.Minutes, ANightStart);
        work += day.Minutes;
        night += n;
        if (n < 180)
            everyShiftLong = false;
    }
    // With no shifts the flag for long nights is still true, so without this exit an empty list
    // would count as night work.
    if (work == 0)
        return false;
    // Multiplying instead of dividing keeps the quarter exact: 240 night minutes out of 960
    // qualify, 239 do not.
    return everyShiftLong || 4 * night >= work;
}

void TScheduleDay::ApplyLimits(const TScheduleLimits& ALimits, int ANightStart)
{
    if (!ScheduleDayKindIsWork(Kind))
        return;
    // The length is capped before the night test, as a shorter shift may no longer reach the
    // night. One from 14:00 with 720 minutes, capped at 480, ends at 22:00 and keeps its start
    // when the night begins then.
    if (ALimits.MaxDayMinutes > 0 && ALimits.MaxDayMinutes < Minutes)
        Minutes = ALimits.MaxDayMinutes;
    if (ALimits.NoNight && NightMinutes(Date, StartMinute, Minutes, ANightStart) > 0) {
        // Moves the shift to the end of the night: 1320 + 480 wraps to 360, which is 6:00. The 960
        // minutes allowed below are what a day holds outside its 8-hour night, so the shift ends
        // at the latest when the next night begins.
        StartMinute = (ANightStart + 480) % 1440;
        if (Minutes > 960)
            Minutes = 960;
    }
}

// Only ever removes work; a total at or below the norm is left alone. It first finds how many
// shifts are needed to reach the norm, drops the others evenly over the range, and then takes off
// the remaining excess. Choices are collected in a list of flags and written to ADays at the end,
// so positions and lengths stay valid meanwhile.
void FitScheduleToNorm(TScheduleDays& ADays, int ANorm)
{
    QList<qsizetype> work;
    std::int64_t total = 0;
    for (qsizetype i = 0; i < ADays.size(); ++i)
        if (ScheduleDayKindIsWork(ADays.at(i).Kind)) {
            work.append(i);
            total += ADays.at(i).Minutes;
        }
    if (total <= ANorm)
        return;
    const int n = int(work.size());
    QList<int> lengths;
    for (qsizetype i : work)
        lengths.append(ADays.at(i).Minutes);
    std::sort(lengths.begin(), lengths.end());
    int keep = 0;
    std::int64_t sum = 0;
    // Adding from the longest shift down gives the fewest shifts that can reach the norm. With 21
    // shifts of 720 and a norm of 10080 that is 14, leaving 7 to drop.
    for (int i = n - 1; i >= 0 && sum < ANorm; --i) {
        sum += lengths.at(i);
        ++keep;
    }
    const int drop = n - keep;
    QList<bool> dropped(n, false);
    for (int h = 0; h < drop; ++h) {
        // Aims at the middle of each of the equal stretches the shifts are divided into: 21 shifts
        // with 7 to drop give positions 1, 4, 7 and so on, every third shift.
        const int t = int((std::int64_t(2 * h + 1) * n) / (2 * std::int64_t(drop)));
        int found = -1;
        // Searches outward from the target, the earlier neighbour first, for a shift that can go
        // without taking the total below the norm. When none fits, dropping stops and the rest is
        // left to the shortening step.
        for (int l = 0; l < n && found < 0; ++l)
            for (int p : {t - l, t + l})
                if (p >= 0 && p < n && !dropped.at(p) && total - ADays.at(work.at(p)).Minutes >= ANorm) {
                    found = p;
                    break;
                }
        if (found < 0)
            break;
        dropped[found] = true;
        total -= ADays.at(work.at(found)).Minutes;
    }
    std::int64_t excess = total - ANorm;
    // The last day still kept whose minutes pass; -1 when none.
    const auto lastKept = [&](auto APasses) {
        for (int p = n - 1; p >= 0; --p)
            if (!dropped.at(p) && APasses(ADays.at(work.at(p)).Minutes))
                return p;
        return -1;
    };
    while (excess > 0) {
        // The comparison is strict so that a shortened shift keeps at least one minute; a shift
        // exactly as long as the excess is dropped whole. With 14 shifts of 720 and a norm of 9600
        // the excess is 480, and the last shift becomes 240.
        const int shorten = lastKept([&](int AMinutes) { return AMinutes > excess; });
        if (shorten >= 0) {
            ADays[work.at(shorten)].Minutes -= int(excess);
            break;
        }
        const int last = lastKept([](int) { return true; });
        if (last < 0)
            break;
        dropped[last] = true;
        // Reached when no kept shift is longer than the excess, so the subtraction cannot go below
        // 0 and the total does not fall under the norm.
        excess -= ADays.at(work.at(last)).Minutes;
    }
    for (int p = 0; p < n; ++p)
        if (dropped.at(p)) {
            const TScheduleDay& day = ADays.at(work.at(p));
            // The record is replaced, not edited: person and date carry over, while Id, notes and
            // the created and modified fields return to their defaults.
            ADays[work.at(p)] = NewFreeDay(day.PersonId, day.Date, FreeDayKindFor(day.Date));
        }
}

// Keeps one need per date however many shifts touch it, so a Saturday night shift and a Sunday
// shift together ask for one day off. AReport can raise the flag of an existing need but does not
// clear it.
void AddCompensationNeeds(TCompensationNeeds& ANeeds, const TScheduleDay& ADay, bool AReport)
{
    for (qint32 date : SundayHolidayDatesWorked(ADay)) {
        bool existing = false;
        for (auto& need : ANeeds)
            if (need.Date == date) {
                existing = true;
                if (AReport)
                    need.Report = true;
            }
        if (!existing) {
            TCompensationNeed need;
            need.Date = date;
            // A holiday falling on a Sunday is treated as a Sunday, which decides the modes that
            // handle it in AssignCompensation.
            need.Sunday = QDate(ToQDate(WsDateOfDay(date))).dayOfWeek() == Qt::Sunday;
            need.Report = AReport;
            ANeeds.append(need);
        }
    }
}

void SortNeeds(TCompensationNeeds& ANeeds)
{
    std::stable_sort(ANeeds.begin(), ANeeds.end(),
                     [](const TCompensationNeed& A, const TCompensationNeed& B) { return A.Date < B.Date; });
}

int NearestFreeDay(const QList<qint32>& AFreeDates, const QList<bool>& AUsed, qint32 ATarget, qint32 ALowest,
                   qint32 AHighest, bool APreferLater)
{
    int best = -1;
    std::int64_t bestDistance = 0;
    for (int i = 0; i < AFreeDates.size(); ++i) {
        const qint32 d = AFreeDates.at(i);
        // Entries beyond the end of AUsed count as unused, so a shorter list is accepted.
        if ((i < AUsed.size() && AUsed.at(i)) || d < ALowest || d > AHighest || d == ATarget)
            continue;
        const std::int64_t distance = std::abs(std::int64_t(d) - ATarget);
        // On equal distance the strict test keeps the first entry, while APreferLater lets a later
        // list entry replace it: for target 100 with 98 and 102 free, the result is 98 or 102. The
        // later entry is the later date when the list is ascending.
        if (best < 0 || distance < bestDistance || (APreferLater && distance == bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void AssignCompensation(TCompensationNeeds& ANeeds, const QList<qint32>& AFreeDates, QList<bool>& AUsed,
                        const TSettlementPeriod& APeriod, int AMonths, bool AReport, int AMode)
{
    while (AUsed.size() < AFreeDates.size())
        AUsed.append(false);
    for (auto& need : ANeeds) {
        if (need.Report != AReport || need.Compensation != 0)
            continue;
        // Mode 1 passes over Sundays, and the other modes pass over holidays that are not Sundays.
        if ((AMode == 1) == need.Sunday)
            continue;
        qint32 lowest = 0, highest = 0;
        if (AMode == 0) {
            lowest = need.Date - 6;
            highest = need.Date + 6;
        } else {
            // The need may lie outside APeriod: a shift starting before 6:00 on the first day
            // touches the window of the day before, which belongs to the previous period.
            const TSettlementPeriod p = PeriodFor(APeriod, AMonths, WsDateOfDay(need.Date));
            lowest = qint32(ScheduleDayNumber(p.DateFrom));
            highest = qint32(ScheduleDayNumber(p.DateTo));
        }
        const int found = NearestFreeDay(AFreeDates, AUsed, need.Date, lowest, highest, AMode == 2);
        if (found < 0)
            continue;
        AUsed[found] = true;
        need.Compensation = AFreeDates.at(found);
        need.InTerm = AMode != 2;
    }
}

// Expects days not yet marked, since existing sdkCompensation days are not matched against the
// needs. freeDates, freeIndex and used run in parallel: the same position means the same free day
// in all three.
void MarkCompensationDays(TScheduleDays& ADays, const TSettlementPeriod& APeriod, int AMonths)
{
    TCompensationNeeds needs;
    for (const auto& day : ADays)
        AddCompensationNeeds(needs, day, true);
    if (needs.isEmpty())
        return;
    // Needs are served in list order, so sorting gives earlier dates the first choice of free
    // days.
    SortNeeds(needs);
    QList<qint32> freeDates;
    QList<qsizetype> freeIndex;
    for (qsizetype i = 0; i < ADays.size(); ++i)
        if (ADays.at(i).Kind == TScheduleDayKind::sdkFree) {
            freeDates.append(qint32(ScheduleDayNumber(ADays.at(i).Date)));
            freeIndex.append(i);
        }
    QList<bool> used(freeDates.size(), false);
    // The modes share one list of used days, so their order sets the priority: Sundays with a free
    // day within six days, then holidays, then the Sundays still open.
    for (int mode : {0, 1, 2})
        AssignCompensation(needs, freeDates, used, APeriod, AMonths, true, mode);
    for (qsizetype k = 0; k < freeIndex.size(); ++k)
        if (used.at(k))
            ADays[freeIndex.at(k)].Kind = TScheduleDayKind::sdkCompensation;
}

TScheduleDays GenerateSchedule(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                               const TSchedulePattern& APattern, int AOffset, qint32 APersonId,
                               TDateTime AEmploymentFirst, TDateTime AEmploymentLast)
{
    TScheduleDays days;
    TDateTime first = 0, last = 0;
    if (!ClipToEmployment(APeriod, AEmploymentFirst, AEmploymentLast, first, last))
        return days;
    const int numerator = ASettings.WorkTimeNumerator, denominator = ASettings.WorkTimeDenominator;
    const bool byNorm = APattern.Weekly && ASettings.DailyNorm() < 480;
    const bool byFraction = APattern.Weekly && 0 < numerator && numerator < denominator;
    for (std::int64_t d = ScheduleDayNumber(first); d <= ScheduleDayNumber(last); ++d) {
        const TDateTime date = WsDateOfDay(d);
        // A rotation is counted from the start of the period, not of the employment, so a person
        // hired midway joins the same step as others with the same offset.
        const TSchedulePatternStep step = APattern.StepFor(APeriod.DateFrom, date, AOffset);
        // A weekly pattern rests on public holidays, whereas a rotation works through them and
        // creates needs for compensation.
        const bool worked = step.IsWork && step.Minutes > 0 && !(APattern.Weekly && IsPublicHoliday(date));
        if (!worked) {
            days.append(NewFreeDay(APersonId, date, FreeDayKindFor(date)));
            continue;
        }
        double m = step.Minutes;
        // The reduced daily norm scales the step first and the fraction follows, each rounded to
        // whole minutes: a step of 480 with a norm of 420 gives 420, and at 3/4 then 315.
        if (byNorm)
            m = RoundTo(ASettings.DailyNorm() * m / 480.0, 0);
        if (byFraction)
            m = RoundTo(m * numerator / denominator, 0);
        // At least one minute remains after scaling, so the work day still satisfies
        // HasValidHours.
        days.append(NewWorkDay(APersonId, date, step.StartMinute, std::max(int(m), 1)));
    }
    // The norm covers the clipped range, so a person employed for part of the period is measured
    // against that part.
    FitScheduleToNorm(days, NormMinutesForDailyNorm(first, last, numerator, denominator, ASettings.DailyNormMinutes));
    MarkCompensationDays(days, APeriod, ASettings.PeriodMonths);
    return days;
}

TScheduleDays GenerateLimitedSchedule(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                                      const TSchedulePattern& APattern, int AOffset, qint32 APersonId,
                                      TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                                      const TScheduleLimits& ALimits)
{
    TScheduleDays days = GenerateSchedule(ASettings, APeriod, APattern, AOffset, APersonId, AEmploymentFirst,
                                          AEmploymentLast);
    // Limits come after the fitting to the norm, and minutes they take away are not moved to other
    // days, so the total may end below the norm.
    if (!ALimits.IsEmpty())
        for (auto& day : days)
            day.ApplyLimits(ALimits, ASettings.NightStart());
    return days;
}
