#pragma once
// Labour-law checks of a person's schedule for a settlement period, run before the schedule is accepted:
// coverage, shift lengths, night workers, daily and weekly rest, the norm and free days, free Sundays and
// days off for Sunday and holiday work. Errors break the law, warnings need attention; nothing is changed.

#include "payroll/model/uWorkSchedule.h"

#include <QList>
#include <QString>

#include <functional>

enum class TScheduleProblemSeverity { spsError, spsWarning };

struct TScheduleProblem {
    TScheduleProblemSeverity Severity = TScheduleProblemSeverity::spsError;
    TDateTime Date = 0; // 0: the whole range
    QString Text;
};
using TScheduleProblems = QList<TScheduleProblem>;

struct TCheckShift {
    TScheduleDay Day;
    bool Current = false; // of the checked schedule, not of the days before it
    bool InRange = false;
};
using TCheckShifts = QList<TCheckShift>;

// A stretch without work; the start minutes of the shifts around it, -1 when none.
struct TRestGap {
    std::int64_t Start = 0;
    std::int64_t Finish = 0;
    int BeforeStartMinute = -1;
    int AfterStartMinute = -1;
    int Credits = 0;

    std::int64_t Length() const { return Finish - Start; }
    bool ShiftChange() const
    {
        return BeforeStartMinute >= 0 && AfterStartMinute >= 0 && BeforeStartMinute != AfterStartMinute;
    }
};
using TRestGaps = QList<TRestGap>;

constexpr std::int64_t ScheduleOpenGapEnd = 4611686018427387903LL;

// AShifts sorted by start.
TRestGaps RestGaps(const TCheckShifts& AShifts);

using TScheduleDayCheck = std::function<TScheduleProblems(const TScheduleDay&)>;

TScheduleProblems CheckSchedule(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                                const TScheduleDays& ADays, const TScheduleDays& ADaysBefore,
                                TDateTime AEmploymentFirst, TDateTime AEmploymentLast);
TScheduleProblems CheckScheduleWithDayCheck(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                                            const TScheduleDays& ADays, const TScheduleDays& ADaysBefore,
                                            TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                                            const TScheduleDayCheck& ADayCheck);
bool HasScheduleErrors(const TScheduleProblems& AProblems);
