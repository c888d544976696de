#pragma once
// Work schedules: the planned day, a person's working-time settings, settlement periods, the norm of a range
// and the measures of night and Sunday/holiday time in a shift. Times of day are minutes from midnight; a
// shift belongs to the date it starts on and may run past midnight. A stamp is day number x 1440 + minute.

#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

#include <cstdint>

// Stored as ordinal + 1.
enum class TScheduleDayKind { sdkWork, sdkFree, sdkSundayHoliday, sdkCompensation };

int ScheduleDayKindToDb(TScheduleDayKind AValue);
// EPayrollError "Nieznany rodzaj dnia harmonogramu: %d." for any other code.
TScheduleDayKind ScheduleDayKindFromDb(int ACode);
// "P", "W5", "WN", "WS".
QString ScheduleDayKindCode(TScheduleDayKind AValue);
QString ScheduleDayKindText(TScheduleDayKind AValue);
// Only a work day is one; the three others are kinds of free day.
bool ScheduleDayKindIsWork(TScheduleDayKind AValue);

struct TScheduleDay {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime Date = 0;
    TScheduleDayKind Kind = TScheduleDayKind::sdkWork;
    qint32 StartMinute = 0;
    qint32 Minutes = 0;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;

    std::int64_t StartStamp() const;
    std::int64_t EndStamp() const { return StartStamp() + Minutes; }
    // Minutes / 60 to four decimals, ties to even.
    Currency Hours() const;
    bool HasValidHours() const { return Minutes >= 1 && Minutes <= 1440 && StartMinute >= 0 && StartMinute <= 1439; }
    // "7:00-15:00 (8 godz.)" for work, "W5 - Dzień wolny (…)" for a free day.
    QString Text() const;
    // The overlap of the shift with the Sunday/holiday window of day ADayNumber (6:00 to 6:00 next day).
    int SundayMinutesOn(std::int64_t ADayNumber) const;
};

TScheduleDay NewWorkDay(qint32 APersonId, TDateTime ADate, int AStartMinute, int AMinutes);
TScheduleDay NewFreeDay(qint32 APersonId, TDateTime ADate, TScheduleDayKind AKind);

// The date without its time of day.
std::int64_t ScheduleDayNumber(TDateTime ADate);
// "7:00"; the minute is brought into 0..1439 first (1500 gives 1:00, -60 gives 23:00).
QString TimeOfDayText(int AMinute);
// "8 godz.", "45 min", "7 godz. 35 min"; 0 gives "0 godz.".
QString DurationText(int AMinutes);

struct TScheduleSettings {
    TWorkTimeSystem System = TWorkTimeSystem::wtsBasic;
    qint32 PeriodMonths = 1;
    qint32 WorkTimeNumerator = 1;
    qint32 WorkTimeDenominator = 1;
    bool LimitedNightWork = false;
    qint32 NightStartMinute = 1320;
    qint32 DailyNormMinutes = 0; // 0: 480

    int DailyNorm() const { return DailyNormMinutes < 1 ? 480 : DailyNormMinutes; }
    // The night may start from 21:00 to 23:00; anything else is read as 22:00.
    int NightStart() const { return NightStartMinute >= 1260 && NightStartMinute <= 1380 ? NightStartMinute : 1320; }
    int MaxShiftMinutes() const { return WorkTimeSystemMaxShiftMinutes(System); }
};
TScheduleSettings DefaultScheduleSettings();

// Both days included; periods are aligned to the calendar year.
struct TSettlementPeriod {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;

    // Months outside 1..4 are read as 1.
    static TSettlementPeriod Containing(TDateTime ADate, int AMonths);
    bool Contains(TDateTime ADate) const;
    int Months() const;
    // "III 2025", "I-III 2025".
    QString Text() const;
};
// APeriod when it holds ADate, else the period of AMonths containing it.
TSettlementPeriod PeriodFor(const TSettlementPeriod& APeriod, int AMonths, TDateTime ADate);
// The part of the period within the employment (a first or last day of 0 is not given); false when none.
bool ClipToEmployment(const TSettlementPeriod& APeriod, TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                      TDateTime& AFirst, TDateTime& ALast);

struct TScheduleLimits {
    bool NoNight = false;
    qint32 MaxDayMinutes = 0; // 0: no limit

    static TScheduleLimits None() { return {}; }
    bool IsEmpty() const { return !NoNight && MaxDayMinutes <= 0; }
    QString Text() const;
};

// The working-time norm of the range in whole minutes (ties to even) at the fraction; 0 for a fraction not
// above 0 or a range whose last day precedes the first.
int NormMinutes(TDateTime AFirst, TDateTime ALast, int ANumerator, int ADenominator);
// The same scaled to a reduced daily norm (below 1 or exactly 480: the plain norm).
int NormMinutesForDailyNorm(TDateTime AFirst, TDateTime ALast, int ANumerator, int ADenominator, int ADailyNormMinutes);

std::int64_t OverlapMinutes(std::int64_t AStart1, std::int64_t AEnd1, std::int64_t AStart2, std::int64_t AEnd2);
// Minutes of the shift inside the 8-hour nights starting at ANightStart, the night of the day before included.
int NightMinutes(TDateTime ADate, int AStartMinute, int AMinutes, int ANightStart);
bool IsSundayOrHoliday(TDateTime ADate);
// Minutes of the shift inside the Sunday/holiday windows (6:00 to 6:00) of the days it touches.
int SundayHolidayMinutes(TDateTime ADate, int AStartMinute, int AMinutes);
TScheduleDayKind FreeDayKindFor(TDateTime ADate);
