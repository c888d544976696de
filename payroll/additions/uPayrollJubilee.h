#pragma once
// Seniority and jubilee awards: the length of service of a set of employment periods (a month counting 30
// days), the day a number of years is reached, the award of a percent of the basis, the texts shown for
// them and their validations. Plain values and pure functions: the store lives beside.

#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

struct TSeniority {
    qint32 Years = 0;
    qint32 Months = 0;
    qint32 Days = 0;

    static TSeniority Create(qint32 AYears, qint32 AMonths, qint32 ADays) { return {AYears, AMonths, ADays}; }
    // 30 days and more carry into months, 12 months and more into years; smaller values stay.
    TSeniority Normalized() const;
    static TSeniority Add(const TSeniority& A, const TSeniority& B);
    // "22 lata 3 mies. 5 dni".
    QString Text() const;
    // The day AYears are reached with this seniority counted before AStart and no break from AStart on; the
    // day before AStart when they were reached already.
    TDateTime RightDate(TDateTime AStart, int AYears) const;
    friend bool operator==(const TSeniority&, const TSeniority&) = default;
};

struct TJubileeThreshold {
    qint32 Years = 0;
    Currency Percent;
};
using TJubileeThresholds = QList<TJubileeThreshold>;

struct TSeniorityPeriod {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QString Employer;
    QString Notes;
};
using TSeniorityPeriods = QList<TSeniorityPeriod>;

struct TJubileeAward : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 Years = 0;
    TDateTime RightDate = 0;
    Currency Percent;
    Currency BaseSalary;
    Currency Amount;
    qint32 PayYear = 0;
    qint32 PayMonth = 0;
    qint32 PayrollId = 0; // 0: the person's list of the pay month
    QString Notes;
    // Read with the award.
    QString PersonName;
    QString PayrollNumber;
    Currency PaidAmount;
    bool Approved = false;

    // "Nagroda jubileuszowa za 25 lat pracy".
    QString Caption() const;
    QString PaymentText() const;
};
using TJubileeAwards = QList<TJubileeAward>;

struct TJubileeForecast {
    qint32 PersonId = 0;
    QString PersonName;
    TSeniority Seniority;
    qint32 Years = 0;
    TDateTime RightDate = 0;
    Currency Percent;
    Currency BaseSalary;
    Currency Amount;
    Currency EmployerCost;
    bool Overdue = false;
};
using TJubileeForecasts = QList<TJubileeForecast>;

struct TJubileeThresholdArrayHelper {
    static int Count(const TJubileeThresholds& A) { return int(A.size()); }
    static void Add(TJubileeThresholds& A, const TJubileeThreshold& AValue) { A.append(AValue); }
    static int IndexOfYears(const TJubileeThresholds& A, qint32 AYears);
    static TJubileeThresholds Sorted(const TJubileeThresholds& A);
};
struct TSeniorityPeriodArrayHelper {
    static int Count(const TSeniorityPeriods& A) { return int(A.size()); }
    static void Add(TSeniorityPeriods& A, const TSeniorityPeriod& AValue) { A.append(AValue); }
};
struct TJubileeAwardArrayHelper {
    static int Count(const TJubileeAwards& A) { return int(A.size()); }
    static void Add(TJubileeAwards& A, const TJubileeAward& AValue) { A.append(AValue); }
    static int IndexOfId(const TJubileeAwards& A, qint32 AId);
    static int IndexOfPersonYears(const TJubileeAwards& A, qint32 APersonId, qint32 AYears);
};

// Calendar years and months from the first day to the day after the last, the rest in days.
TSeniority SeniorityOfPeriod(TDateTime AFirstDay, TDateTime ALastDay);
// The periods on the day: open ends (0, or no end given) run to the day, overlapping and adjacent ones make
// one run, the runs are counted apart and added.
TSeniority SeniorityOfPeriods(const QList<TDateTime>& AStarts, const QList<TDateTime>& AEnds, TDateTime ADay);
// The percent of the basis: to the ten-thousandth, then to the grosz.
Currency JubileeAmount(Currency ABaseSalary, Currency APercent);

TJubileeAward NormalizeJubileeAward(const TJubileeAward& AAward);
TPayrollValidationResult ValidateJubileeThresholds(const TJubileeThresholds& AThresholds);
TPayrollValidationResult ValidateSeniorityPeriod(const TSeniorityPeriod& APeriod);
TPayrollValidationResult ValidateJubileeAward(const TJubileeAward& AAward);
