#pragma once
// The contents of one ZUS Z-3 payer certificate for an absence of an employee: the records the builder fills
// and the printout reads, the unit's exception, the helpers on periods and months shared with the
// employment certificate, the texts of benefits, causes and absence days, and the two address splitters.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uWageHistory.h"

#include "db/uCompany.h"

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

class TPayrollRepository;

// Prepares Z-3 certificates for one employee: everything about the person is read once on creation, and
// every request computes a new certificate from that; nothing is stored.
class TZ3Builder {
public:
    // EZ3CertificateError when the person or the person's company does not exist.
    TZ3Builder(TPayrollRepository* ARepository, qint32 APersonId, TDateTime AToday);

    // EZ3CertificateError for an absence without a day paid by ZUS, and for an employee without contracts.
    TZ3Certificate ForAbsence(const TAbsence& AAbsence) const;
    // The absence with ZUS days that covers the day, else a blank claim of that day.
    TZ3Certificate ForDate(TDateTime ADate) const;

    // ---- the queries the fill steps share (days by their whole-day part) ----
    // The last contract active on the day; -1 when none.
    int ContractIndexOn(TDateTime ADay) const;
    bool EmployedOn(TDateTime ADay) const;
    bool TermsOn(TDateTime ADay, TEmploymentTerms& ATerms) const;
    bool AbsenceDayOn(TDateTime ADay, TAbsenceDay& ADayRecord) const;
    bool HasApprovedPayroll(int AYear, int AMonth) const;
    // Months of approved items, then the wage history's months without approved items.
    TSicknessBaseMonths BaseMonths() const;
    // The employee's pension, disability and sickness rates together on the first day of the day's month.
    Currency EmployeeSocialRate(TDateTime ADay) const;
    // The first day of the month 12 months before the month of ReferenceDate.
    static TDateTime TableStart(const TZ3Certificate& ACertificate);
    // From AStart back to ALowest, the first day with a contract; 0 when none.
    TDateTime LastEmployedDay(TDateTime AStart, TDateTime ALowest) const;
    // What the terms pay for the whole month of the day (by the month's norm hours when paid by the hour).
    static Currency ContractMonthPay(const TEmploymentTerms& ATerms, TDateTime ADay);
    // "choroba - okres wyczekiwania - 2 dni; wynagrodzenie chorobowe - 3 dni" of the missed working days.
    QString AbsenceSummary(TDateTime AFirst, TDateTime ALast) const;

    // ---- the fill steps, each completing the certificate in place ----
    void FillPayer(TZ3Certificate& C) const;
    void FillEmployment(TZ3Certificate& C, TDateTime AIncapacityStart) const;
    void FillReferenceDate(TZ3Certificate& C) const;
    void FillSickPay(TZ3Certificate& C) const;
    void FillInsured(TZ3Certificate& C) const;
    void FillMonths(TZ3Certificate& C) const;
    void FillPeriodicBonuses(TZ3Certificate& C) const;
    void FillOtherContracts(TZ3Certificate& C) const;
    void FillProgramInfo(TZ3Certificate& C) const;
    // The steps after who and what, in the order in which each reads what the earlier wrote.
    void Complete(TZ3Certificate& C) const;

private:
    TPayrollRepository* FRepository;
    TDateTime FToday = 0;
    TCompany FCompany;
    TContractPerson FPerson;
    TEmploymentContracts FContracts;
    QList<TEmploymentChanges> FChanges;
    TAbsences FAbsences;
    TAbsenceDays FDays;
    TPayrollItems FItems;
    TSicknessSettings FSettings;
    TWageHistoryMonths FHistory;
};

// The certificate of a stored absence, for the absences window (AToday 0: the current day).
// EArgumentNilException without a repository.
TZ3Certificate BuildZ3ForAbsence(TPayrollRepository* ARepository, qint32 AAbsenceId, TDateTime AToday);
