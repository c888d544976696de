/*
 * Builds a person's monthly time card from the plan, the recorded work and the absences.
 * BuildWorkTimeCard walks the whole settlement period, has BuildWorkTimeCardDay settle each
 * employed day, and copies the days of the requested month into the card. For a single day an
 * absence outranks a record, and a record outranks the plan; days without a plan get a default
 * one. Overtime is split minute by minute on each day, and what exceeds the norm of the period is
 * added in the month where the period ends.
 */
#include "payroll/model/uWorkTimeRecord.h"

#include "payroll/model/uParentalRights.h"
#include "payroll/model/uPayrollCalendar.h"

#include <QDate>

namespace {

using WtAK = TAbsenceKind;
using WtDK = TScheduleDayKind;

// Keeps 0 as it is, because the card reads an employment date of 0 as not given.
TDateTime WtDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

// Indexed by the ordinal of TAbsenceKind, so the order must follow that enum. An ordinal past the
// end gives an empty symbol.
const char* const WtSymbols[] = {"CH", "CC", "WD", "DW", "WP", "OP", "UM", "UB", "NUN", "NN",
                                 "UW", "UŻ", "UO", "OD", "SW", "UOP", "ŚR", "UWY", "BC", "UPZ"};

} // namespace

QString AbsenceKindSymbol(TAbsenceKind AValue)
{
    const int i = int(AValue);
    return i >= 0 && i < int(std::size(WtSymbols)) ? QString::fromUtf8(WtSymbols[i]) : QString();
}

bool AbsenceKindCoversFreeDays(TAbsenceKind AValue)
{
    // These kinds also show on days off; others appear on the card only where work was planned.
    return AbsenceKindIsIncapacity(AValue) || AValue == WtAK::akCare || AValue == WtAK::akMaternity ||
           AValue == WtAK::akRehabilitation || AValue == WtAK::akUnpaidLeave || AValue == WtAK::akParentalLeave;
}

QString MinutesAsHoursText(int AMinutes)
{
    // Works in whole hundredths of an hour to avoid floating point: 455 minutes give 758 and read
    // "7,58", while 450 give 750 and read "7,5" once the trailing zero is cut.
    const std::int64_t hundredths =
        std::int64_t(RoundedDivide(__int128(AMinutes) * 100, 60, TRoundingMode::HalfAwayFromZero));
    const std::int64_t whole = hundredths / 100;
    std::int64_t part = std::abs(hundredths % 100);
    // The whole part loses its sign when it is 0, so the minus is added by hand: -30 minutes read
    // "-0,5".
    QString text = (hundredths < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (part == 0)
        return text;
    // Padding to two digits keeps small parts right: 3 minutes are 5 hundredths and read "0,05",
    // not "0,5".
    QString digits = QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
    if (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return text + QLatin1Char(',') + digits;
}

TScheduleSettings WorkTimeCardSettings(const TScheduleSettings& ASettings)
{
    TScheduleSettings s = ASettings;
    // If either part of the fraction is below 1, both are reset to full time, which also keeps the
    // division in DefaultScheduleDay away from zero.
    if (s.WorkTimeNumerator < 1 || s.WorkTimeDenominator < 1) {
        s.WorkTimeNumerator = 1;
        s.WorkTimeDenominator = 1;
    }
    // Stores the checked night start in the field, so code holding these settings may read
    // NightStartMinute directly. Applying the function again changes nothing.
    s.NightStartMinute = s.NightStart();
    return s;
}

TScheduleDay DefaultScheduleDay(const TScheduleSettings& ASettings, qint32 APersonId, TDateTime ADay)
{
    const TScheduleSettings s = WorkTimeCardSettings(ASettings);
    const TDateTime day = WtDay(ADay);
    if (!IsWorkingDay(day))
        return NewFreeDay(APersonId, day, FreeDayKindFor(day));
    // The default shift starts at 8:00 and lasts the daily norm at the person's fraction: 480 at
    // 3/4 gives 360 minutes.
    const int minutes = int(RoundedDivide(__int128(s.DailyNorm()) * s.WorkTimeNumerator, s.WorkTimeDenominator,
                                          TRoundingMode::HalfEven));
    return NewWorkDay(APersonId, day, 480, minutes);
}

TScheduleDay ScheduledDayOn(const TScheduleSettings& ASettings, qint32 APersonId, const TScheduleDays& ADays,
                            TDateTime ADay, bool& AFound)
{
    const TDateTime day = WtDay(ADay);
    // The first record of the date wins. When there is none, AFound tells the caller that the day
    // returned is a default and not a planned one.
    for (const TScheduleDay& d : ADays)
        if (WtDay(d.Date) == day) {
            AFound = true;
            return d;
        }
    AFound = false;
    return DefaultScheduleDay(ASettings, APersonId, day);
}

TScheduleDayKind ScheduledDayKindOn(const TScheduleSettings& ASettings, qint32 APersonId, const TScheduleDays& ADays,
                                    TDateTime ADay)
{
    bool found = false;
    return ScheduledDayOn(ASettings, APersonId, ADays, ADay, found).Kind;
}

bool TryFindWorkRecord(const TWorkRecordDays& ARecords, TDateTime ADay, TWorkRecordDay& ARecord)
{
    return FindRecordOfDay(ARecords, ADay, ARecord, WtDay);
}

bool InNightWindow(std::int64_t AMinute, int ANightStart)
{
    const std::int64_t ofDay = ((AMinute % 1440) + 1440) % 1440;
    // Measures the distance from the start of the night, wrapped at midnight, so one comparison
    // covers both sides of it. With a night from 1320, minute 359 is 479 away and inside, and
    // minute 360 is 480 away and outside.
    return ((ofDay - ANightStart + 1440) % 1440 + 1440) % 1440 < 480;
}

// AFirstMinute is a stamp, not a time of day. The rules are tried in order and the first that fits
// takes the minute, so each minute lands in exactly one counter. The counters are added to, not
// reset, so callers start them at 0.
void SplitOvertimeMinutes(const TScheduleSettings& ASettings, qint32 APersonId, const TScheduleDays& ADays,
                          std::int64_t AFirstMinute, int AMinutes, int& AOvertime50, int& AOvertime100)
{
    const TScheduleSettings s = WorkTimeCardSettings(ASettings);
    // Plain division rounds toward zero, which would put stamps before day 0 on the wrong day;
    // this one rounds down, so -1 / 1440 gives -1.
    const auto floorDiv = [](std::int64_t A, std::int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); };
    // The planned kinds asked for minute after minute come from a few days only.
    std::int64_t cachedDay = INT64_MIN;
    WtDK cachedKind = WtDK::sdkWork;
    const auto kindOf = [&](std::int64_t ADayNumber) {
        if (ADayNumber != cachedDay) {
            cachedDay = ADayNumber;
            cachedKind = ScheduledDayKindOn(s, APersonId, ADays, TDateTime(ADayNumber));
        }
        return cachedKind;
    };
    for (int i = 0; i < AMinutes; ++i) {
        const std::int64_t minute = AFirstMinute + i;
        if (InNightWindow(minute, s.NightStartMinute)) {
            ++AOvertime100;
            continue;
        }
        // Shifting by 360 finds the day whose 6:00-to-6:00 window holds the minute. With a night
        // ending at 5:00, Monday 5:30 still belongs to Sunday.
        const std::int64_t sundayDay = floorDiv(minute - 360, 1440);
        // A Sunday or holiday planned as work does not put its minutes in the 100 group by itself.
        if (IsSundayOrHoliday(TDateTime(sundayDay)) && kindOf(sundayDay) != WtDK::sdkWork) {
            ++AOvertime100;
            continue;
        }
        // Here the calendar day counts, from midnight, not the window from 6:00.
        if (kindOf(floorDiv(minute, 1440)) == WtDK::sdkCompensation) {
            ++AOvertime100;
            continue;
        }
        ++AOvertime50;
    }
}

TWorkTimeCardDay BuildWorkTimeCardDay(const TScheduleSettings& ASettings, qint32 APersonId, TDateTime ADay,
                                      const TScheduleDays& ADays, const TWorkRecordDays& ARecords,
                                      const TAbsenceDays& AAbsences, int ABreastfedChildren,
                                      int ARecordedBreastfeedingMinutes)
{
    const TScheduleSettings s = WorkTimeCardSettings(ASettings);
    const TDateTime day = WtDay(ADay);
    TWorkTimeCardDay r;
    r.Date = day;
    bool found = false;
    const TScheduleDay plan = ScheduledDayOn(s, APersonId, ADays, day, found);
    r.HasSchedule = found;
    r.Scheduled = plan;
    const bool planWork = plan.Kind == WtDK::sdkWork;
    const int planned = planWork ? plan.Minutes : 0;

    TAbsenceDay absence;
    // Returning from this branch leaves worked, night and overtime minutes at their initial values
    // even if a record exists. On a day off the absence has 0 minutes, as nothing was planned.
    if (TAbsenceDayArrayHelper::TryFind(AAbsences, day, absence) &&
        (planWork || AbsenceKindCoversFreeDays(absence.Kind))) {
        r.HasAbsence = true;
        r.AbsenceKind = absence.Kind;
        r.AbsenceMinutes = planned;
        r.StartMinute = plan.StartMinute;
        r.Symbol = AbsenceKindSymbol(absence.Kind);
        return r;
    }

    TWorkRecordDay record;
    // Without a record the planned shift is taken as worked. A record of 0 minutes still overrides
    // the plan, and a negative length is read as 0.
    if (TryFindWorkRecord(ARecords, day, record)) {
        r.HasRecord = true;
        r.StartMinute = record.StartMinute;
        r.WorkedMinutes = std::max(record.Minutes, 0);
    } else if (planWork) {
        r.StartMinute = plan.StartMinute;
        r.WorkedMinutes = plan.Minutes;
    }

    if (r.WorkedMinutes != 0) {
        r.NightMinutes = NightMinutes(day, r.StartMinute, r.WorkedMinutes, s.NightStartMinute);
        r.SundayHolidayMinutes = SundayHolidayMinutes(day, r.StartMinute, r.WorkedMinutes);
        const std::int64_t start = ScheduleDayNumber(day) * 1440 + r.StartMinute;
        int o50 = 0;
        int o100 = 0;
        switch (plan.Kind) {
        case WtDK::sdkWork:
            // Overtime begins where the planned length ends: 600 minutes worked from 7:00 against
            // 480 planned pass the two hours from 15:00 on to the split.
            if (r.WorkedMinutes > plan.Minutes)
                SplitOvertimeMinutes(s, APersonId, ADays, start + plan.Minutes, r.WorkedMinutes - plan.Minutes, o50,
                                     o100);
            break;
        case WtDK::sdkFree:
            // On an ordinary free day the first daily norm is not counted as overtime here; it
            // stays in the worked time and can surface as excess when the period is settled.
            if (r.WorkedMinutes > s.DailyNorm())
                SplitOvertimeMinutes(s, APersonId, ADays, start + s.DailyNorm(), r.WorkedMinutes - s.DailyNorm(), o50,
                                     o100);
            break;
        case WtDK::sdkSundayHoliday:
        case WtDK::sdkCompensation:
            o100 = r.WorkedMinutes;
            break;
        }
        r.Overtime50Minutes = o50;
        r.Overtime100Minutes = o100;
        // Comes after the night and overtime figures, so recorded breaks lengthen the worked time
        // without creating daily overtime. Without a record the planned minutes stay unchanged and
        // the break is shown for information.
        if (r.HasRecord) {
            r.BreastfeedingMinutes = std::max(ARecordedBreastfeedingMinutes, 0);
            r.WorkedMinutes += r.BreastfeedingMinutes;
        } else if (ABreastfedChildren > 0) {
            r.BreastfeedingMinutes = BreastfeedingBreakMinutes(r.WorkedMinutes, ABreastfedChildren);
        }
        r.Symbol = MinutesAsHoursText(r.WorkedMinutes);
    } else {
        // A planned work day with no minutes worked shows the free-day code of its date instead of
        // "P".
        r.Symbol = ScheduleDayKindCode(planWork ? FreeDayKindFor(day) : plan.Kind);
    }
    return r;
}

TWorkTimeCard BuildWorkTimeCard(const TScheduleSettings& ASettings, qint32 APersonId, int AYear, int AMonth,
                                const TScheduleDays& ADays, const TWorkRecordDays& ARecords,
                                const TAbsenceDays& AAbsences, TDateTime AEmploymentFrom, TDateTime AEmploymentTo,
                                const TBreastfeedingDayFunc& ABreastfeeding, const TDutyDayFunc& ADuty)
{
    TWorkTimeCard card;
    card.PersonId = APersonId;
    card.Year = AYear;
    card.Month = AMonth;
    const TScheduleSettings s = WorkTimeCardSettings(ASettings);
    const TDateTime monthFirst = EncodeDate(AYear, AMonth, 1);
    const TDateTime monthLast = DateTimeFromQDate(QDate(AYear, AMonth, 1).addMonths(1).addDays(-1));
    card.Period = TSettlementPeriod::Containing(monthFirst, s.PeriodMonths);
    const TDateTime empFrom = WtDay(AEmploymentFrom);
    const TDateTime empTo = WtDay(AEmploymentTo);
    // The period is narrowed to the employment, and days outside it add nothing to the sums below.
    const TDateTime periodFrom = empFrom != 0 ? std::max(card.Period.DateFrom, empFrom) : card.Period.DateFrom;
    const TDateTime periodTo = empTo != 0 ? std::min(card.Period.DateTo, empTo) : card.Period.DateTo;

    std::int64_t worked = 0;
    std::int64_t overtime = 0;
    std::int64_t justified = 0;
    std::int64_t planned = 0;
    bool fullyPlanned = true;
    // Runs over the full period and not just the month, because the excess at the end needs the
    // sums of the earlier months too.
    for (TDateTime d = card.Period.DateFrom; d <= card.Period.DateTo; d += 1) {
        const bool employed = d >= periodFrom && d <= periodTo;
        TWorkTimeCardDay day;
        day.Date = d;
        if (employed) {
            const TBreastfeedingDayInfo b = ABreastfeeding ? ABreastfeeding(d) : TBreastfeedingDayInfo();
            day = BuildWorkTimeCardDay(s, APersonId, d, ADays, ARecords, AAbsences, b.Children, b.RecordedMinutes);
            worked += day.WorkedMinutes;
            overtime += day.Overtime50Minutes + day.Overtime100Minutes;
            if (day.HasAbsence && AbsenceKindIsJustified(day.AbsenceKind))
                justified += day.AbsenceMinutes;
            if (day.Scheduled.Kind == WtDK::sdkWork)
                planned += day.Scheduled.Minutes;
            // One employed day without a plan of its own is enough to change how the norm is
            // chosen at the end.
            if (!day.HasSchedule)
                fullyPlanned = false;
        }
        // Must stay below the period sums: days of other months count there but do not enter the
        // card. Days of the month outside the employment are still appended, with just their date,
        // so the card lists the whole month.
        if (d < monthFirst || d > monthLast)
            continue;
        if (employed)
            day.DutyMinutes = ADuty ? std::max(ADuty(d), 0) : 0;
        card.Days.append(day);
        if (!employed)
            continue;
        card.DutyMinutes += day.DutyMinutes;
        if (day.DutyMinutes > 0)
            ++card.DutyDays;
        if (day.Scheduled.Kind == WtDK::sdkWork)
            card.ScheduledMinutes += day.Scheduled.Minutes;
        card.WorkedMinutes += day.WorkedMinutes;
        card.NightMinutes += day.NightMinutes;
        card.SundayHolidayMinutes += day.SundayHolidayMinutes;
        card.Overtime50Minutes += day.Overtime50Minutes;
        card.Overtime100Minutes += day.Overtime100Minutes;
        card.AbsenceMinutes += day.AbsenceMinutes;
        card.BreastfeedingMinutes += day.BreastfeedingMinutes;
        if (day.WorkedMinutes > 0)
            ++card.WorkDays;
        if (day.HasAbsence)
            ++card.AbsenceDays;
    }

    // When the employment misses the month entirely, the range is reversed and the norm comes out
    // as 0.
    card.NormMinutes = NormMinutesForDailyNorm(empFrom != 0 ? std::max(empFrom, monthFirst) : monthFirst,
                                               empTo != 0 ? std::min(monthLast, empTo) : monthLast,
                                               s.WorkTimeNumerator, s.WorkTimeDenominator, s.DailyNormMinutes);

    // The period is settled once, in the month holding its last employed day: March for January to
    // March, or February for a person leaving on 10 February.
    if (periodTo >= monthFirst && periodTo <= monthLast && periodTo >= periodFrom) {
        std::int64_t norm = NormMinutesForDailyNorm(periodFrom, periodTo, s.WorkTimeNumerator, s.WorkTimeDenominator,
                                                    s.DailyNormMinutes);
        // If some days had only a default plan, planned minutes above the norm raise the
        // threshold, so working just the plan gives no excess.
        if (!fullyPlanned && planned > norm)
            norm = planned;
        // Justified absence counts as if worked, and overtime already found on single days is
        // taken out so it is not counted twice: 10800 worked with 240 overtime and a norm of 10080
        // leaves 480.
        const std::int64_t excess = worked + justified - overtime - norm;
        if (excess > 0) {
            card.WeeklyOvertimeMinutes = qint32(excess);
            // The excess goes into both fields, so Overtime100Minutes already contains
            // WeeklyOvertimeMinutes and the two must not be added together.
            card.Overtime100Minutes += qint32(excess);
        }
    }
    return card;
}
