#pragma once
// Annual leave of an employee: the entitlement of a year in hours (20 or 26 days by seniority, the
// work-time fraction, the months of employment, the first job, a reduced daily norm, the teachers' rules),
// the carry-over, adjustments and the leave used; the cash equivalent and the teachers' small helpers.
// Pure functions; hours are Currency values, shown in days of the person's daily norm.

#include "payroll/model/uPayrollAbsence.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

struct TLeaveContract {
    TDateTime StartDate = 0;
    TDateTime EndDate = 0; // 0 = open
    int PriorMonths = 0;
    int EducationYears = 0;
    bool FirstJob = false;
    int WorkTimeNumerator = 1;
    int WorkTimeDenominator = 1;
    int DailyNormMinutes = 480; // 0 or out of range = 480
    bool HolidayLeave = false;
    int SpecialDays = 0; // 0 = none

    // The day ten years of leave seniority are reached.
    TDateTime TenYearsDate() const;
};
using TLeaveContracts = QList<TLeaveContract>;

struct TLeaveAdjustment {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    int Year = 0;
    Currency Hours;
    QString Description;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString PersonName;
};
using TLeaveAdjustments = QList<TLeaveAdjustment>;

struct TLeavePrior {
    int Year = 0;
    Currency UsedHours;
    int OnDemandDays = 0;
    Currency ChildCareHours;
    Currency ForceMajeureHours;
    int CarerDays = 0;
};
using TLeavePriors = QList<TLeavePrior>;

struct TLeaveYear {
    int Year = 0;
    bool Employed = false;
    int BaseDays = 0;
    TDateTime TenYearsDate = 0;
    int Months = 0;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    Currency EntitlementHours;
    Currency CarryHours;
    Currency AdjustHours;
    Currency UsedHours;
    int OnDemandDays = 0;
    Currency ChildCareHours;
    Currency ForceMajeureHours;
    int CarerDays = 0;
    Currency PriorUsedHours;
    bool HasPrior = false;
    QString Rule;
    int DailyNormMinutes = 0;
    bool HolidayLeave = false;

    Currency AvailableHours() const { return EntitlementHours + CarryHours + AdjustHours; }
    Currency RemainingHours() const { return AvailableHours() - UsedHours; }
    // The hours of one of the person's leave days (the daily norm times the work time).
    Currency DayHours() const;
    // Leave hours as days of the daily norm (8 hours, or a reduced norm), at any work time; 0 without one.
    Currency HoursToDays(Currency AHours) const;
};

// The leave of year AYear; AFirstDataYear is the first year the program has data for.
TLeaveYear CalcLeaveYear(const TLeaveContracts& AContracts, const TAbsenceDays& ADays,
                         const TLeaveAdjustments& AAdjustments, int AYear, int AFirstDataYear,
                         const TLeavePriors& APriors);

int LeaveMonthsEmployed(const TLeaveContracts& AContracts, int AYear);
bool LeaveEmployedOn(const TLeaveContracts& AContracts, TDateTime ADay);
// 8.0000 for minutes below 1 or above 479.
Currency DailyNormHours(int AMinutes);
Currency LeaveEquivalentCoefficient(int AYear, int ANumerator, int ADenominator);
Currency LeaveEquivalent(Currency AMonthlyPay, int AYear, int ANumerator, int ADenominator, Currency AUnusedHours,
                         int ADailyNormMinutes);
int LeaveDayDivisor(bool AThirty);
Currency LeaveDayRate(Currency AAmount, bool AThirty);
Currency AverageTimes(const QList<Currency>& AAmounts, Currency AFactor);
TDateTime SchoolYearStart(TDateTime ADay);
