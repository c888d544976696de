/*
 * Turns one person's sorted days into a list of problems, working in minute stamps (day number
 * times 1440) so that shifts crossing midnight compare correctly. CheckSchedule clips the period
 * to the employment, merges the planned days with the earlier ones into one shift list, and then
 * runs each rule over it. The earlier days give context for rest, Sunday streaks and days off,
 * while their own shifts raise no shift-length or daily-rest problems. RestGaps supplies the
 * breaks that the weekly rest step then marks as used through Credits. CheckScheduleWithDayCheck
 * appends the findings of a caller's callback, and HasScheduleErrors tells errors from warnings in
 * the result.
 */
#include "payroll/model/uScheduleChecks.h"

#include "payroll/model/uPayrollCalendar.h"

#include "db/uAppDateText.h"

#include "platform/rtl/Format.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace {

using ScSev = TScheduleProblemSeverity;
using ScKind = TScheduleDayKind;

// The messages hold Polish letters and signs such as § in UTF-8 literals, so each one with such
// characters has to pass through here before it is formatted or stored.
QString ScText(const char* AText) { return QString::fromUtf8(AText); }
std::int64_t ScNum(TDateTime ADate) { return ScheduleDayNumber(ADate); }
QString ScDate(std::int64_t ADayNumber) { return DateToText(TDateTime(ADayNumber)); }

// Stable, so entries of the same date keep their given order. The duplicate test, which compares
// neighbours, and the first and last dates read in the Sunday step depend on this order.
void ScSortByDate(TScheduleDays& ADays)
{
    std::stable_sort(ADays.begin(), ADays.end(),
                     [](const TScheduleDay& A, const TScheduleDay& B) { return ScNum(A.Date) < ScNum(B.Date); });
}

} // namespace

// Sweeps the shifts once, keeping the latest end seen so far, and records a gap whenever the next
// shift starts after it. The result is in time order, which lets the weekly rest loops stop at the
// first gap beyond their week. There is always at least one gap, and each starts with no credits.
TRestGaps RestGaps(const TCheckShifts& AShifts)
{
    TRestGaps gaps;
    if (AShifts.isEmpty()) {
        TRestGap g;
        // Without shifts a single gap covers everything, from 400 days (576000 minutes) before day
        // 0 to the open end, so each week finds its rest in it.
        g.Start = -576000;
        g.Finish = ScheduleOpenGapEnd;
        gaps << g;
        return gaps;
    }
    // Opens the first gap 400 days before the first shift, so free time ahead of the schedule
    // counts as rest. The start minute of -1 keeps this gap from passing as a shift change.
    std::int64_t runningEnd = AShifts.first().Day.StartStamp() - 576000;
    int runningStart = -1;
    for (const TCheckShift& s : AShifts) {
        const std::int64_t start = s.Day.StartStamp();
        // Strictly less: shifts that touch or overlap leave no gap between them.
        if (runningEnd < start) {
            TRestGap g;
            g.Start = runningEnd;
            g.Finish = start;
            g.BeforeStartMinute = runningStart;
            g.AfterStartMinute = s.Day.StartMinute;
            gaps << g;
        }
        // The end moves only forward. With 8:00-20:00 followed by 10:00-14:00 it stays at 20:00,
        // so the shorter shift does not open a false gap at 14:00.
        if (s.Day.EndStamp() > runningEnd) {
            runningEnd = s.Day.EndStamp();
            runningStart = s.Day.StartMinute;
        }
    }
    TRestGap last;
    last.Start = runningEnd;
    // The free time after the last shift is also taken as 400 days long. AfterStartMinute stays
    // -1, so it cannot count as a shift change either.
    last.Finish = runningEnd + 576000;
    last.BeforeStartMinute = runningStart;
    gaps << last;
    return gaps;
}

// Works on copies of the day lists and returns problems in the order of the steps, not by date.
// The steps share the clipped range and the shift list, so both must be complete, and the shifts
// sorted, before the rest checks start.
TScheduleProblems CheckSchedule(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                                const TScheduleDays& ADays, const TScheduleDays& ADaysBefore,
                                TDateTime AEmploymentFirst, TDateTime AEmploymentLast)
{
    TScheduleProblems problems;
    const auto add = [&](ScSev ASeverity, std::int64_t ADay, const QString& AText) {
        problems << TScheduleProblem{ASeverity, ADay == 0 ? TDateTime(0) : TDateTime(ADay), AText};
    };

    // 1. The range, the current and the earlier days.
    TDateTime firstDate = 0;
    TDateTime lastDate = 0;
    const bool hasRange = ClipToEmployment(APeriod, AEmploymentFirst, AEmploymentLast, firstDate, lastDate);
    const std::int64_t first = ScNum(firstDate);
    const std::int64_t last = ScNum(lastDate);
    // Tests hasRange first, so without any employment in the period no day is in range and the
    // dates left by the clipping are not relied on.
    const auto inRange = [&](std::int64_t ADay) { return hasRange && ADay >= first && ADay <= last; };
    TScheduleDays current = ADays;
    ScSortByDate(current);
    QSet<std::int64_t> currentDates;
    for (const TScheduleDay& d : current)
        currentDates.insert(ScNum(d.Date));
    // A day in the checked schedule replaces an earlier entry of the same date, so the same work
    // is not counted twice.
    TScheduleDays earlier;
    for (const TScheduleDay& d : ADaysBefore)
        if (!currentDates.contains(ScNum(d.Date)))
            earlier << d;
    ScSortByDate(earlier);

    // 2. Coverage.
    for (int i = 1; i < current.size(); ++i)
        if (ScNum(current[i].Date) == ScNum(current[i - 1].Date))
            add(ScSev::spsError, ScNum(current[i].Date), ScText("Dwa wpisy harmonogramu w jednym dniu."));
    // Only work is an error outside the range; other kinds of days there pass without a message.
    // The text separates a day inside the period but outside the employment from one outside the
    // period itself.
    for (const TScheduleDay& d : current) {
        if (d.Kind != ScKind::sdkWork || inRange(ScNum(d.Date)))
            continue;
        add(ScSev::spsError, ScNum(d.Date),
            APeriod.Contains(d.Date) ? ScText("Praca poza okresem zatrudnienia.")
                                     : Format(ScText("Praca poza okresem rozliczeniowym %s."), APeriod.Text()));
    }
    if (hasRange) {
        int missing = 0;
        std::int64_t firstMissing = 0;
        // The counter goes up only for missing days, because the test on the left is evaluated
        // first. Its old value of 0 marks the first one, whose date carries the single warning for
        // all of them.
        for (std::int64_t d = first; d <= last; ++d)
            if (!currentDates.contains(d) && missing++ == 0)
                firstMissing = d;
        if (missing == 1)
            add(ScSev::spsWarning, firstMissing, ScText("Brak harmonogramu na ten dzień."));
        else if (missing > 1)
            add(ScSev::spsWarning, firstMissing,
                Format(ScText("Brak harmonogramu na %d dni okresu (pierwszy %s)."), missing, ScDate(firstMissing)));
    }

    // 3. Shifts.
    TCheckShifts shifts;
    // Earlier shifts go in as neither current nor in range. Those with invalid hours are dropped
    // without a message, since the checked schedule is not to blame for them.
    for (const TScheduleDay& d : earlier)
        if (d.Kind == ScKind::sdkWork && d.HasValidHours())
            shifts << TCheckShift{d, false, false};
    // The daily norm replaces the system's shift limit only in the basic system and only below 8
    // hours; a norm of exactly 480 keeps MaxShiftMinutes.
    const bool reducedNorm = ASettings.System == TWorkTimeSystem::wtsBasic && ASettings.DailyNorm() < 480;
    const int maxShift = reducedNorm ? ASettings.DailyNorm() : ASettings.MaxShiftMinutes();
    for (const TScheduleDay& d : current) {
        if (d.Kind != ScKind::sdkWork)
            continue;
        const std::int64_t day = ScNum(d.Date);
        // A shift with invalid hours is reported and left out of the shift list, so it takes no
        // part in the rest, planned time or Sunday checks. Its date still counts as a work day in
        // the free days step.
        if (!d.HasValidHours()) {
            add(ScSev::spsError, day,
                ScText("Nieprawidłowe godziny pracy (początek 0:00-23:59, czas pracy od 1 minuty do 24 godz.)."));
            continue;
        }
        if (d.Minutes > maxShift) {
            const char* text =
                ASettings.System == TWorkTimeSystem::wtsEquivalent
                    ? "Zmiana %s - dłuższa niż %s w systemie równoważnym (art. 135 § 1)."
                    : reducedNorm ? "Zmiana %s - dłuższa niż norma dobowa %s (art. 93 ust. 1 ustawy o działalności "
                                    "leczniczej)."
                                  : "Zmiana %s - dłuższa niż %s w systemie podstawowym (art. 129 § 1).";
            add(ScSev::spsError, day, Format(ScText(text), DurationText(d.Minutes), DurationText(maxShift)));
        }
        // A shift over the limit is still added, so its real length affects rest and planned time.
        // One outside the range is added too, with InRange false.
        shifts << TCheckShift{d, true, inRange(day)};
    }
    // Earlier and current shifts are now mixed. RestGaps and the daily rest step both need them in
    // order of start.
    std::stable_sort(shifts.begin(), shifts.end(), [](const TCheckShift& A, const TCheckShift& B) {
        return A.Day.StartStamp() < B.Day.StartStamp();
    });

    // 4. Night workers.
    if (ASettings.LimitedNightWork) {
        // Whether the person is a night worker is decided from all in-range shifts together; the
        // 8-hour limit then applies to each of those shifts, not only to the ones at night.
        TScheduleDays inRangeDays;
        for (const TCheckShift& s : shifts)
            if (s.InRange)
                inRangeDays << s.Day;
        if (!inRangeDays.isEmpty() && IsNightWorker(inRangeDays, ASettings.NightStart()))
            for (const TScheduleDay& d : inRangeDays)
                if (d.Minutes > 480)
                    add(ScSev::spsError, ScNum(d.Date),
                        Format(ScText("Zmiana %s - pracujący w nocy przy pracach szczególnie niebezpiecznych lub z "
                                      "dużym wysiłkiem najwyżej 8 godz. na dobę (art. 151⁷ § 3)."),
                               DurationText(d.Minutes)));
    }

    // 5. Daily rest.
    for (int i = 1; i < shifts.size(); ++i) {
        // Earlier shifts serve only as the predecessor. The first current shift is thus checked
        // against the last one before it, while pairs lying wholly in the past raise nothing.
        if (!shifts[i].Current)
            continue;
        const TScheduleDay& prev = shifts[i - 1].Day;
        const TScheduleDay& cur = shifts[i].Day;
        const std::int64_t day = ScNum(cur.Date);
        if (cur.StartStamp() < prev.EndStamp()) {
            add(ScSev::spsError, day,
                Format(ScText("Zmiana zaczyna się przed końcem poprzedniej (%s %s)."), ScDate(ScNum(prev.Date)),
                       prev.Text()));
            // With an overlap the rest would be negative, so the two checks below are skipped.
            continue;
        }
        const std::int64_t rest = cur.StartStamp() - prev.EndStamp();
        // 660 minutes are 11 hours, and exactly 11 hours pass.
        if (rest < 660)
            add(ScSev::spsError, day,
                Format(ScText("Odpoczynek dobowy %s - krótszy niż 11 godz. (art. 132 § 1)."), DurationText(int(rest))));
        // Measured from start to start, so it can fail when the rest is long enough. After
        // 8:00-16:00, a start at 6:00 the next day gives 14 hours of rest, but comes 1320 minutes
        // after the previous start, under 1440.
        if (cur.StartStamp() - prev.StartStamp() < 1440)
            add(ScSev::spsError, day,
                Format(ScText("Praca dwukrotnie w tej samej dobie pracowniczej (doba od %s %s) - nadgodziny (art. 128 "
                              "§ 3 pkt 1, art. 151 § 1)."),
                       ScDate(ScNum(prev.Date)), TimeOfDayText(prev.StartMinute)));
    }

    // 6. Weekly rest.
    if (hasRange) {
        TRestGaps gaps = RestGaps(shifts);
        const std::int64_t periodFirst = ScNum(APeriod.DateFrom);
        // Weeks are counted in sevens from the first day of the period, not from Monday or from
        // the employment date. Weeks cut by the start or end of the range are not checked.
        for (std::int64_t weekDay = periodFirst; weekDay + 6 <= last; weekDay += 7) {
            if (weekDay < first)
                continue;
            const std::int64_t w = weekDay * 1440;
            const std::int64_t wEnd = w + 10080;
            const QString week = Format(QStringLiteral("%s - %s"), ScDate(weekDay), ScDate(weekDay + 6));
            bool satisfied = false;
            for (TRestGap& g : gaps) {
                // First try to extend a gap that already served an earlier week, which leaves
                // unused gaps for later weeks.
                if (g.Credits < 1)
                    continue;
                const std::int64_t overlap = std::min(g.Finish, wEnd) - std::max(g.Start, w);
                // One gap may serve several weeks if it holds 35 hours (2100 minutes) for each.
                // For a week starting on Monday, a credited gap from Saturday 12:00 to Tuesday
                // 12:00 has 2160 minutes on both sides of the boundary, so it counts again. With
                // two credits it would have to start 4200 minutes before the week.
                if (overlap >= 2100 && g.Start <= w - std::int64_t(g.Credits) * 2100) {
                    ++g.Credits;
                    satisfied = true;
                    break;
                }
            }
            if (satisfied)
                continue;
            std::int64_t longest = 0;
            for (TRestGap& g : gaps) {
                if (g.Start >= wEnd)
                    break;
                if (g.Credits >= 1 || g.Finish <= w)
                    continue;
                // Kept for the error text: the longest gap touching this week that no other week
                // has used.
                longest = std::max(longest, g.Length());
                // The whole gap counts, not just the part inside the week. A 40-hour gap starting
                // two hours before the week ends satisfies it, but cannot serve the next week as
                // well, because it has no 35 hours before that week.
                if (g.Length() >= 2100) {
                    g.Credits = 1;
                    satisfied = true;
                    break;
                }
            }
            if (satisfied)
                continue;
            for (TRestGap& g : gaps) {
                if (g.Start >= wEnd)
                    break;
                if (g.Credits >= 1 || g.Finish <= w)
                    continue;
                // Last resort: a gap of at least 24 hours between shifts with different start
                // times. Gaps reaching this loop are shorter than 35 hours, so the week is
                // accepted with a warning, and the credit keeps the gap from being used again.
                if (g.ShiftChange() && g.Length() >= 1440) {
                    g.Credits = 1;
                    satisfied = true;
                    add(ScSev::spsWarning, weekDay,
                        Format(ScText("Tydzień %s: odpoczynek tygodniowy %s - krótszy niż 35 godz., dopuszczalny tylko "
                                      "przy przejściu na inną zmianę (art. 133 § 2)."),
                               week, DurationText(int(g.Length()))));
                    break;
                }
            }
            if (!satisfied)
                add(ScSev::spsError, weekDay,
                    Format(ScText("Tydzień %s: brak 35 godz. nieprzerwanego odpoczynku (najdłuższa niezaliczona innemu "
                                  "tygodniowi przerwa %s; art. 133 § 1)."),
                           week, DurationText(int(std::min<std::int64_t>(longest, INT32_MAX)))));
        }
    }

    // 7. Norm and free days.
    if (hasRange) {
        // Sums only in-range shifts with valid hours, and compares them with a norm for the
        // clipped range, so a person employed for part of the period gets a smaller norm. An exact
        // match gives no message.
        std::int64_t planned = 0;
        for (const TCheckShift& s : shifts)
            if (s.InRange)
                planned += s.Day.Minutes;
        const int norm = NormMinutesForDailyNorm(firstDate, lastDate, ASettings.WorkTimeNumerator,
                                                 ASettings.WorkTimeDenominator, ASettings.DailyNormMinutes);
        if (planned > norm)
            add(ScSev::spsError, 0,
                Format(ScText("Zaplanowano %s - o %s ponad wymiar okresu %s; nadgodzin nie planuje się (art. 130, art. "
                              "151 § 1)."),
                       DurationText(int(planned)), DurationText(int(planned - norm)), DurationText(norm)));
        else if (planned < norm)
            add(ScSev::spsWarning, 0,
                Format(ScText("Zaplanowano %s - o %s mniej niż wymiar okresu %s (art. 130)."), DurationText(int(planned)),
                       DurationText(int(norm - planned)), DurationText(norm)));
        // A set, so two work entries on one date take up one day.
        QSet<std::int64_t> workDates;
        for (const TScheduleDay& d : current)
            if (d.Kind == ScKind::sdkWork && inRange(ScNum(d.Date)))
                workDates.insert(ScNum(d.Date));
        const int days = int(last - first + 1);
        const int freeDays = days - int(workDates.size());
        // The required number comes from the dates alone, not from the person's work-time
        // fraction. In a 30-day range with 168 norm hours, 168 / 8 = 21 work days, so 9 days must
        // be free. Days without an entry count as free.
        const int required = days - NormHoursBetween(firstDate, lastDate) / 8;
        if (freeDays < required)
            add(ScSev::spsError, 0,
                Format(ScText("Za mało dni wolnych od pracy: %d, wymagane co najmniej %d - przeciętnie pięciodniowy "
                              "tydzień pracy (art. 129 § 1, art. 147)."),
                       freeDays, required));
    }

    // 8. Free Sundays.
    if (hasRange && (!current.isEmpty() || !earlier.isEmpty())) {
        // Holds dates with any kind of entry, so that a Sunday known to be free can be told from
        // one without data.
        QSet<std::int64_t> anyDates = currentDates;
        std::int64_t earliest = current.isEmpty() ? ScNum(earlier.first().Date) : ScNum(current.first().Date);
        std::int64_t latest = current.isEmpty() ? ScNum(earlier.last().Date) : ScNum(current.last().Date);
        for (const TScheduleDay& d : earlier) {
            anyDates.insert(ScNum(d.Date));
            earliest = std::min(earliest, ScNum(d.Date));
            latest = std::max(latest, ScNum(d.Date));
        }
        std::int64_t sunday = earliest;
        // QDate numbers Sunday as 7; at most six steps are needed.
        while (ToQDate(TDateTime(sunday)).dayOfWeek() != 7)
            ++sunday;
        int count = 0;
        bool reported = false;
        for (; sunday <= latest; sunday += 7) {
            // A Sunday without an entry breaks the streak, because nothing shows that it was
            // worked.
            if (!anyDates.contains(sunday)) {
                count = 0;
                reported = false;
                continue;
            }
            bool worked = false;
            // Asks each shift, whatever its date, for its minutes on this Sunday.
            for (const TCheckShift& s : shifts)
                if (s.Day.SundayMinutesOn(sunday) > 0) {
                    worked = true;
                    break;
                }
            if (!worked) {
                count = 0;
                reported = false;
                continue;
            }
            ++count;
            // Sundays before the range count towards the streak but are not reported. If the
            // fourth falls before the range, the fifth still triggers the error, which is why the
            // test is not for exactly 4. The flag limits a streak to one error, until a free or
            // unknown Sunday resets it.
            if (count >= 4 && !reported && inRange(sunday)) {
                add(ScSev::spsError, sunday,
                    Format(ScText("Praca w 4 kolejne niedziele (%s - %s) - niedziela wolna od pracy co najmniej raz na "
                                  "4 tygodnie (art. 151¹²)."),
                           ScDate(sunday - 21), ScDate(sunday)));
                reported = true;
            }
        }
    }

    // 9. Days off for Sunday and holiday work.
    TCompensationNeeds needs;
    // Earlier shifts add needs too, so days off owed for them are weighed along with the current
    // ones.
    for (const TCheckShift& s : shifts)
        AddCompensationNeeds(needs, s.Day, s.Current);
    for (TCompensationNeed& n : needs)
        if (inRange(n.Date))
            n.Report = true;
    SortNeeds(needs);
    QList<qint32> freeDates;
    for (const TScheduleDays* list : {&earlier, &current})
        for (const TScheduleDay& d : *list)
            if (d.Kind == ScKind::sdkCompensation)
                freeDates << qint32(ScNum(d.Date));
    // Must come before the assignment: used runs parallel to freeDates by index, so reordering the
    // dates later would mix up the marks.
    std::sort(freeDates.begin(), freeDates.end());
    QList<bool> used(freeDates.size(), false);
    const int months = ASettings.PeriodMonths;
    // The six passes share needs and used, so their order is part of the result. Keep it when
    // changing a pass.
    AssignCompensation(needs, freeDates, used, APeriod, months, true, 0);
    AssignCompensation(needs, freeDates, used, APeriod, months, true, 1);
    AssignCompensation(needs, freeDates, used, APeriod, months, false, 0);
    AssignCompensation(needs, freeDates, used, APeriod, months, false, 1);
    AssignCompensation(needs, freeDates, used, APeriod, months, false, 2);
    AssignCompensation(needs, freeDates, used, APeriod, months, true, 2);
    for (const TCompensationNeed& n : needs) {
        if (!n.Report)
            continue;
        // A Compensation of 0 means that no day off was found. A day found outside the term gives
        // the softer warning below.
        if (n.Compensation == 0)
            add(ScSev::spsWarning, n.Date,
                n.Sunday ? ScText("Praca w niedzielę bez dnia wolnego w zamian (WS) - dodatek 100% za każdą godzinę "
                                  "pracy w niedzielę (art. 151¹¹ § 3).")
                         : ScText("Praca w święto bez dnia wolnego w zamian (WS) w okresie rozliczeniowym - dodatek "
                                  "100% za każdą godzinę pracy w święto (art. 151¹¹ § 3)."));
        else if (!n.InTerm)
            add(ScSev::spsWarning, n.Date,
                Format(ScText("Dzień wolny za pracę w niedzielę wyznaczony na %s, poza 6 dniami przed lub po niedzieli "
                              "- dopuszczalne tylko, gdy wcześniej nie było to możliwe (art. 151¹¹ § 2)."),
                       ScDate(n.Compensation)));
    }
    // A day off left unassigned by all passes is surplus. Those outside the range, such as ones
    // from the earlier days, are not reported.
    for (int i = 0; i < freeDates.size(); ++i)
        if (!used[i] && inRange(freeDates[i]))
            add(ScSev::spsWarning, freeDates[i],
                ScText("Dzień wolny w zamian (WS) bez pracy w niedzielę lub święto, za którą przysługuje (art. 151¹¹ "
                       "§ 1)."));
    return problems;
}

// Runs the full check first and then the callback for in-range work days with valid hours, in date
// order. Its findings go after the others, so the list as a whole is not sorted by date.
TScheduleProblems CheckScheduleWithDayCheck(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                                            const TScheduleDays& ADays, const TScheduleDays& ADaysBefore,
                                            TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                                            const TScheduleDayCheck& ADayCheck)
{
    TScheduleProblems problems =
        CheckSchedule(ASettings, APeriod, ADays, ADaysBefore, AEmploymentFirst, AEmploymentLast);
    TDateTime first = 0;
    TDateTime last = 0;
    // An empty callback, or no employment in the period, returns the plain result; calling an
    // empty std::function would throw.
    if (!ADayCheck || !ClipToEmployment(APeriod, AEmploymentFirst, AEmploymentLast, first, last))
        return problems;
    TScheduleDays days = ADays;
    ScSortByDate(days);
    for (const TScheduleDay& d : days)
        if (d.Kind == ScKind::sdkWork && d.HasValidHours() && ScNum(d.Date) >= ScNum(first) &&
            ScNum(d.Date) <= ScNum(last))
            problems << ADayCheck(d);
    return problems;
}

// Warnings alone, or an empty list, give false.
bool HasScheduleErrors(const TScheduleProblems& AProblems)
{
    return std::any_of(AProblems.begin(), AProblems.end(),
                       [](const TScheduleProblem& P) { return P.Severity == TScheduleProblemSeverity::spsError; });
}
