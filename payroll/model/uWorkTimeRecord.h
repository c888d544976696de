#pragma once
// Recorded working time (one record a day) and the monthly work-time card built from the plan, the
// records, the classified absence days, breastfeeding breaks and medical duties: hours, night, Sunday and
// holiday time, overtime at 50 % and 100 %, absences with their symbols, and the balance of the settlement
// period in the month where the employment within the period ends. Pure; durations in minutes.

#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uWorkSchedule.h"

#include <QList>
#include <QString>

#include <functional>

struct TWorkRecordDay {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime Date = 0;
    qint32 StartMinute = 0;
    qint32 Minutes = 0;
    qint32 BreastfeedingMinutes = 0;
    QString Notes;
    QString CreatedBy;
    QString ModifiedBy;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
};
using TWorkRecordDays = QList<TWorkRecordDay>;

struct TWorkTimeCardDay {
    TDateTime Date = 0;
    bool HasSchedule = false;
    TScheduleDay Scheduled;
    bool HasRecord = false;
    qint32 StartMinute = 0;
    qint32 WorkedMinutes = 0;
    qint32 NightMinutes = 0;
    qint32 SundayHolidayMinutes = 0;
    qint32 Overtime50Minutes = 0;
    qint32 Overtime100Minutes = 0;
    bool HasAbsence = false;
    TAbsenceKind AbsenceKind = TAbsenceKind::akSickness;
    qint32 AbsenceMinutes = 0;
    qint32 BreastfeedingMinutes = 0;
    qint32 DutyMinutes = 0;
    QString Symbol;
};
using TWorkTimeCardDays = QList<TWorkTimeCardDay>;

struct TWorkTimeCard {
    qint32 PersonId = 0;
    int Year = 0;
    int Month = 0;
    TSettlementPeriod Period;
    TWorkTimeCardDays Days;
    qint32 NormMinutes = 0;
    qint32 ScheduledMinutes = 0;
    qint32 WorkedMinutes = 0;
    qint32 NightMinutes = 0;
    qint32 SundayHolidayMinutes = 0;
    qint32 Overtime50Minutes = 0;
    qint32 Overtime100Minutes = 0; // includes WeeklyOvertimeMinutes
    qint32 WeeklyOvertimeMinutes = 0;
    qint32 AbsenceMinutes = 0;
    qint32 WorkDays = 0;
    qint32 AbsenceDays = 0;
    qint32 BreastfeedingMinutes = 0;
    qint32 DutyMinutes = 0;
    qint32 DutyDays = 0;
};

// The breastfeeding numbers of a day: children of the period covering it (0 when none) and the break
// minutes recorded for it.
struct TBreastfeedingDayInfo {
    int Children = 0;
    int RecordedMinutes = 0;
};
using TBreastfeedingDayFunc = std::function<TBreastfeedingDayInfo(TDateTime)>;
using TDutyDayFunc = std::function<int(TDateTime)>;

QString AbsenceKindSymbol(TAbsenceKind AValue);
// Absences that run over calendar days and so count on a day without planned work too.
bool AbsenceKindCoversFreeDays(TAbsenceKind AValue);
// "7,5", "7,67": minutes as hours with up to two decimals and a decimal comma.
QString MinutesAsHoursText(int AMinutes);

// The person's settings with a fraction below 1 read as 1/1 and the night start brought into 21:00-23:00.
TScheduleSettings WorkTimeCardSettings(const TScheduleSettings& ASettings);
TScheduleDay DefaultScheduleDay(const TScheduleSettings& ASettings, qint32 APersonId, TDateTime ADay);
TScheduleDay ScheduledDayOn(const TScheduleSettings& ASettings, qint32 APersonId, const TScheduleDays& ADays,
                            TDateTime ADay, bool& AFound);
TScheduleDayKind ScheduledDayKindOn(const TScheduleSettings& ASettings, qint32 APersonId, const TScheduleDays& ADays,
                                    TDateTime ADay);
bool TryFindWorkRecord(const TWorkRecordDays& ARecords, TDateTime ADay, TWorkRecordDay& ARecord);
bool InNightWindow(std::int64_t AMinute, int ANightStart);
// Adds the 50 % and 100 % minutes of AMinutes minutes from the absolute minute AFirstMinute.
void SplitOvertimeMinutes(const TScheduleSettings& ASettings, qint32 APersonId, const TScheduleDays& ADays,
                          std::int64_t AFirstMinute, int AMinutes, int& AOvertime50, int& AOvertime100);

TWorkTimeCardDay BuildWorkTimeCardDay(const TScheduleSettings& ASettings, qint32 APersonId, TDateTime ADay,
                                      const TScheduleDays& ADays, const TWorkRecordDays& ARecords,
                                      const TAbsenceDays& AAbsences, int ABreastfedChildren,
                                      int ARecordedBreastfeedingMinutes);
// AEmploymentFrom/ATo 0: not limited.
TWorkTimeCard BuildWorkTimeCard(const TScheduleSettings& ASettings, qint32 APersonId, int AYear, int AMonth,
                                const TScheduleDays& ADays, const TWorkRecordDays& ARecords,
                                const TAbsenceDays& AAbsences, TDateTime AEmploymentFrom, TDateTime AEmploymentTo,
                                const TBreastfeedingDayFunc& ABreastfeeding = {}, const TDutyDayFunc& ADuty = {});
