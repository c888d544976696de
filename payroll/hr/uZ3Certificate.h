#pragma once
// The contents of one ZUS Z-3 payer certificate for an absence of an employee: the records the builder fills
// and the printout reads, the unit's exception, the helpers on periods and months shared with the
// employment certificate, the texts of benefits, causes and absence days, and the two address splitters.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EZ3CertificateError, EPayrollError);

enum class TZ3Benefit { zbSickness, zbCare, zbMaternity, zbRehabilitation };
enum class TZ3Cause { zcNone, zcWorkAccident, zcCommute };

struct TZ3Period {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // inclusive
    QString Code;

    // 0 when DateFrom is not set or lies after DateTo.
    int Days() const;
};
using TZ3Periods = QList<TZ3Period>;

// The whole-day parts of both dates.
TZ3Period MakeZ3Period(TDateTime AFrom, TDateTime ATo, const QString& ACode);

struct TZ3PeriodArrayHelper : TRecordArrayHelper<TZ3Period> {
    // For a list built day by day in ascending order: the last period grows by the day when it ends the day
    // before with exactly the same code, else a one-day period is appended.
    static void AddDay(TZ3Periods& A, TDateTime ADay, const QString& ACode);
    static int TotalDays(const TZ3Periods& A);
};

struct TZ3Month {
    qint32 Year = 0;
    qint32 Month = 0;
    qint32 WorkedDays = 0;
    qint32 RequiredDays = 0;
    QString Reason;
    Currency Fixed;
    Currency Proportional;
    Currency Actual;
    Currency SocialRate;
    Currency BaseWage;
    bool Counted = false;

    Currency Total() const;
};
using TZ3Months = QList<TZ3Month>;

struct TZ3MonthArrayHelper : TRecordArrayHelper<TZ3Month> {
    // -1 when no entry has that year and month.
    static int IndexOfMonth(const TZ3Months& A, int AYear, int AMonth);
};

struct TZ3PeriodicBonus {
    TBonusPeriod Period = TBonusPeriod::bnpQuarterly;
    qint32 Year = 0;
    qint32 Quarter = 0; // 0 for an annual bonus
    Currency Amount;
    qint32 WorkedDays = 0;
    qint32 RequiredDays = 0;
    QString Reason;
    Currency SocialRate;
};
using TZ3PeriodicBonuses = QList<TZ3PeriodicBonus>;

struct TZ3OtherIncome {
    qint32 Year = 0;
    qint32 Month = 0;
    Currency Amount;
};
using TZ3OtherIncomes = QList<TZ3OtherIncome>;

struct TZ3OtherIncomeArrayHelper : TRecordArrayHelper<TZ3OtherIncome> {};

struct TZ3Certificate {
    bool Continuation = false;
    QString PayerNip;
    QString PayerRegon;
    QString PayerPesel;
    QString PayerName;
    QString PayerStreet;
    QString PayerHouse;
    QString PayerFlat;
    QString PayerPostalCode;
    QString PayerCity;
    QString PayerPhone;
    TContractPerson Person;
    TZ3Benefit Benefit = TZ3Benefit::zbSickness;
    TZ3Periods BenefitPeriods;
    TDateTime EmploymentFrom = 0;
    TDateTime EmploymentTo = 0;
    TEmploymentKind ContractKind = TEmploymentKind::ekProbation;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TDateTime WorkTimeFrom = 0;
    bool TemporaryWork = false;
    bool WorkAbroad = false;
    bool CauseApplies = false;
    TZ3Cause Cause = TZ3Cause::zcNone;
    TZ3Periods LeavePeriods;
    TZ3Periods MaternityPeriods;
    TZ3Periods SickPayPeriods;
    bool PaidSicknessBenefit = false;
    bool PaidMaternityBenefit = false;
    qint32 InsuredCount = 0;
    bool Over20 = false;
    TZ3Months Months;
    TZ3PeriodicBonuses PeriodicBonuses;
    bool OtherContract = false;
    QString OtherContractText;
    TZ3OtherIncomes OtherIncome;
    QStringList Remarks;
    TDateTime FillDate = 0;
    qint32 AbsenceId = 0;
    TAbsenceKind AbsenceKind = TAbsenceKind::akSickness;
    TDateTime AbsenceFrom = 0;
    TDateTime AbsenceTo = 0;
    QString Certificate;
    TDateTime IncapacityStart = 0;
    TDateTime ReferenceDate = 0;
    TDateTime ZusFrom = 0;
    qint32 SickPayDays = 0;
    qint32 PreviousSickDays = 0;
    qint32 SickPayLimit = 0;
    qint32 BenefitDay = 0;
    qint32 BenefitLimit = 0;
    QString InsuranceCode;
    TDateTime SicknessInsuredFrom = 0;
    Currency ProgramBase;
    QString ProgramBaseRule;
    bool AfterEmployment = false;
    TZ3Periods Breaks;
    QStringList SkippedMonths;
    QStringList Warnings;

    bool HasSickPay() const;
    // The base of an earlier benefit is carried on (art. 43), so the pay table is that benefit's.
    bool BaseNotRenewed() const;
};

// A value outside the enumeration gives the text of its first value.
QString Z3BenefitText(TZ3Benefit AValue);
QString Z3CauseText(TZ3Cause AValue);
TZ3Benefit Z3BenefitOfKind(TAbsenceKind AKind);
QString AbsenceBenefitText(TAbsenceKind AKind);
// How one absence day is paid, and for an unpaid day what it is.
QString Z3AbsenceDayText(const TAbsenceDay& ADay);

struct TStreetAddressParts {
    QString Street;
    QString House;
    QString Flat;
};
struct TPostalCityParts {
    QString PostalCode;
    QString City;
};
// "ul. Długa 5/12" → "ul. Długa", "5", "12"; a line without a house number stays whole as the street.
TStreetAddressParts SplitStreetAddress(const QString& ALine);
// "00-950 Warszawa" → "00-950", "Warszawa"; without a code the whole line is the city.
TPostalCityParts SplitPostalCity(const QString& ALine);
