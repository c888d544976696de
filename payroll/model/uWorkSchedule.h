#pragma once
// Work schedules: the planned day, a person's working-time settings, settlement periods, the norm of a range
// and the measures of night and Sunday/holiday time in a shift. Times of day are minutes from midnight; a
// shift belongs to the date it starts on and may run past midnight. A stamp is day number x 1440 + minute.

#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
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

struct TScheduleLimits;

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
    void ApplyLimits(const TScheduleLimits& ALimits, int ANightStart);
};
using TScheduleDays = QList<TScheduleDay>;

struct TScheduleDayArrayHelper : TRecordArrayHelper<TScheduleDay> {
    // The first day of that date; an empty day and false when none.
    static bool Find(const TScheduleDays& ADays, TDateTime ADate, TScheduleDay& ADay);
    static TScheduleDays Between(const TScheduleDays& ADays, TDateTime AFirst, TDateTime ALast);
    static int WorkMinutes(const TScheduleDays& ADays);
    static void SortByDate(TScheduleDays& ADays);
};

struct TSchedulePatternStep {
    bool IsWork = false;
    qint32 StartMinute = 0;
    qint32 Minutes = 0;
};

struct TSchedulePattern {
    QString Name;
    bool Weekly = false; // steps Monday to Sunday; otherwise a rotation
    QList<TSchedulePatternStep> Steps;

    // AOffset lets a person enter a rotation on another step.
    TSchedulePatternStep StepFor(TDateTime AStartDate, TDateTime ADate, int AOffset) const;
};
QList<TSchedulePattern> StandardSchedulePatterns();

struct TCompensationNeed {
    qint32 Date = 0; // day number of the Sunday or holiday worked
    bool Sunday = false;
    bool Report = false;
    qint32 Compensation = 0; // day number of the day off; 0 while none
    bool InTerm = false;
};
using TCompensationNeeds = QList<TCompensationNeed>;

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
// Every Sunday or holiday (day numbers) whose 6:00-to-6:00 window the work day overlaps.
QList<qint32> SundayHolidayDatesWorked(const TScheduleDay& ADay);
// True when every working shift has at least 3 night hours, or a quarter of the working time is at night.
bool IsNightWorker(const TScheduleDays& ADays, int ANightStart);

TScheduleDays GenerateSchedule(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                               const TSchedulePattern& APattern, int AOffset, qint32 APersonId,
                               TDateTime AEmploymentFirst, TDateTime AEmploymentLast);
// Turns work days into free days spread over the range, then shortens one shift, down to ANorm minutes.
void FitScheduleToNorm(TScheduleDays& ADays, int ANorm);
TScheduleDays GenerateLimitedSchedule(const TScheduleSettings& ASettings, const TSettlementPeriod& APeriod,
                                      const TSchedulePattern& APattern, int AOffset, qint32 APersonId,
                                      TDateTime AEmploymentFirst, TDateTime AEmploymentLast,
                                      const TScheduleLimits& ALimits);

void AddCompensationNeeds(TCompensationNeeds& ANeeds, const TScheduleDay& ADay, bool AReport);
void SortNeeds(TCompensationNeeds& ANeeds);
// The index of the unused free date nearest to ATarget within ALowest..AHighest (never ATarget itself); a tie
// goes to the first, or to the later one with APreferLater; -1 when none.
int NearestFreeDay(const QList<qint32>& AFreeDates, const QList<bool>& AUsed, qint32 ATarget, qint32 ALowest,
                   qint32 AHighest, bool APreferLater);
// Mode 0: Sundays within six days; 1: holidays within the settlement period; 2: Sundays left, within the period
// and not in term.
void AssignCompensation(TCompensationNeeds& ANeeds, const QList<qint32>& AFreeDates, QList<bool>& AUsed,
                        const TSettlementPeriod& APeriod, int AMonths, bool AReport, int AMode);
void MarkCompensationDays(TScheduleDays& ADays, const TSettlementPeriod& APeriod, int AMonths);
