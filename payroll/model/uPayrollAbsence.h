#pragma once
// Absences of an employee: kinds with their codes and texts, the maternity variants, the record with its
// normalisation and validation, the day-by-day classification of sickness-insurance law (waiting period,
// employer-paid sick days, ZUS benefit, exhausted benefit period, leave-like pay) and the benefit base of the
// sickness benefit and sick pay. Pure functions over values; the payroll store reads and prices the days.

#include "payroll/model/uPayroll.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <functional>

// Stored as the ordinal + 1.
enum class TAbsenceKind {
    akSickness, akPregnancy, akCommute, akDonor, akWorkAccident, akCare, akMaternity, akUnpaidLeave, akExcusedUnpaid,
    akUnexcused, akLeave, akLeaveOnDemand, akOccasional, akChildCare, akForceMajeure, akCarerLeave, akRehabilitation,
    akParentalLeave, akPrenatalExam, akHealthLeave
};
// Stored as the ordinal.
enum class TMaternityLeave { mlMaternity, mlMaternityAll, mlParental, mlParentalAll, mlPaternity };
enum class TMaternityOtherTitles { motNone, motThisPayer, motOtherPayer };
enum class TAbsenceField {
    afNone, afPerson, afKind, afDateFrom, afDateTo, afCertificate, afBase, afHospital, afOtherTitles, afCompensation,
    afNotes
};
enum class TAbsencePay { apNone, apWaiting, apEmployer, apZus, apExhausted, apPaidLeave };

int AbsenceKindToDb(TAbsenceKind AValue);
// EPayrollError "Nieznany rodzaj nieobecności: %d." outside 1..20.
TAbsenceKind AbsenceKindFromDb(int ACode);
QString AbsenceKindText(TAbsenceKind AValue);
bool AbsenceKindHasSickPay(TAbsenceKind AValue);
bool AbsenceKindIsIncapacity(TAbsenceKind AValue);
bool AbsenceKindHasBenefit(TAbsenceKind AValue);
bool AbsenceKindIsPaidLeave(TAbsenceKind AValue);
bool AbsenceKindIsJustified(TAbsenceKind AValue);
bool AbsenceKindIsAccident(TAbsenceKind AValue);
bool AbsenceKindIsExcused(TAbsenceKind AValue);
bool AbsenceKindUsesLeavePay(TAbsenceKind AValue);
bool AbsenceKindIsAnnualLeave(TAbsenceKind AValue);
Currency AbsenceKindPayPercent(TAbsenceKind AValue);
QString BenefitName(TAbsenceKind AValue);

int MaternityLeaveToDb(TMaternityLeave AValue);
TMaternityLeave MaternityLeaveFromDb(int ACode);
QString MaternityLeaveText(TMaternityLeave AValue);
Currency MaternityLeavePercent(TMaternityLeave AValue);
bool MaternityLeaveIsMaternal(TMaternityLeave AValue);
bool MaternityLeaveIsParental(TMaternityLeave AValue);

int MaternityOtherTitlesToDb(TMaternityOtherTitles AValue);
TMaternityOtherTitles MaternityOtherTitlesFromDb(int ACode);
QString MaternityOtherTitlesText(TMaternityOtherTitles AValue);

QString AbsencePayText(TAbsencePay AValue);
// "1 dzień", "5 dni".
QString DaysText(int ADays);
// Up to two decimals, no trailing zeros, the program's decimal separator: "81,5".
QString PercentNumberText(Currency AValue);

struct TAbsence : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TAbsenceKind Kind = TAbsenceKind::akSickness;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QString Certificate;
    Currency ManualBase; // 0: computed
    TMaternityLeave MaternityLeave = TMaternityLeave::mlMaternity;
    TDateTime HospitalFrom = 0; // 0: none
    TDateTime HospitalTo = 0;
    TMaternityOtherTitles OtherTitles = TMaternityOtherTitles::motNone;
    Currency OtherBenefit;
    TDateTime CompensationRequest = 0;
    bool PriorProgram = false;
    QString Notes;
    QString PersonName; // filled when reading

    // 0 without a first day or when it lies after the last.
    int Days() const;
    bool Overlaps(TDateTime AFrom, TDateTime ATo) const;
    bool InHospital(TDateTime ADate) const;
    // The hospital stay cut to AFrom..ATo and to the absence; cleared for a kind that is no incapacity.
    TAbsence WithHospital(TDateTime AFrom, TDateTime ATo) const;
};
using TAbsences = QList<TAbsence>;

struct TAbsenceValidationResult {
    bool Valid = true;
    TAbsenceField Field = TAbsenceField::afNone;
    QString Message;
};

TAbsence NewAbsence(qint32 ACompanyId, qint32 APersonId, TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo);
TAbsence NormalizeAbsence(const TAbsence& AAbsence);
// The first failed check of the normalised copy.
TAbsenceValidationResult ValidateAbsence(const TAbsence& AAbsence);

struct TAbsenceArrayHelper : TRecordArrayHelper<TAbsence> {};

struct TAbsenceDay {
    TDateTime Date = 0;
    qint32 AbsenceId = 0;
    TAbsenceKind Kind = TAbsenceKind::akSickness;
    TAbsencePay Pay = TAbsencePay::apNone;
    Currency Rate;
    TMaternityLeave MaternityLeave = TMaternityLeave::mlMaternity;
    TMaternityOtherTitles OtherTitles = TMaternityOtherTitles::motNone;
    Currency OtherBenefit;
    TDateTime CompensationRequest = 0;
    bool Hospital = false;
    bool Accident = false; // rehabilitation continuing a work accident
    TDateTime ChainStart = 0;
    qint32 EmployerDay = 0;
    qint32 BenefitDay = 0;
    // Priced by the store.
    Currency Base;
    QString BaseRule;
    Currency DailyPay;
    Currency Hours;
    Currency HourRate;
    bool Prior = false;

    // The benefit or break code of the payer's declarations.
    QString ZusCode() const;
    bool FromAccidentInsurance() const;
};
using TAbsenceDays = QList<TAbsenceDay>;

struct TAbsenceDayArrayHelper : TRecordArrayHelper<TAbsenceDay> {
    static TAbsenceDays OfAbsence(const TAbsenceDays& A, qint32 AAbsenceId);
    static TAbsenceDays Between(const TAbsenceDays& A, TDateTime AFrom, TDateTime ATo);
    static int CountPay(const TAbsenceDays& A, TAbsencePay APay);
    static Currency EmployerPayTotal(const TAbsenceDays& A);
    static bool TryFind(const TAbsenceDays& A, TDateTime ADate, TAbsenceDay& ADay);
};

// The ZUS-paid maternity days of the whole-leave variant in the chain of the absence's maternity day, in years
// the payer pays benefits; none when a parental-leave day of the chain falls within 12 months of its start.
TAbsenceDays MaternityBenefitDays(const TAbsenceDays& ADays, qint32 AAbsenceId, const std::function<bool(int AYear)>& APayerPays);

struct TInsurancePeriod {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: still insured
    bool NoWaiting = false;
};
using TInsurancePeriods = QList<TInsurancePeriod>;

struct TPreviousSickDays {
    int Year = 0;
    int Days = 0;
    bool SameEmployer = false;
};

struct TSicknessSettings {
    TDateTime BirthDate = 0;
    TInsurancePeriods Periods;
    QList<TPreviousSickDays> Previous;
    TDateTime PriorIncapacityFrom = 0;
    TDateTime PriorIncapacityTo = 0;
    int PriorBenefitDays = 0;
    bool PriorBenefitZus = false;
};

struct TAbsenceCalc {
    static TAbsenceDays Classify(const TAbsences& AAbsences, const TSicknessSettings& ASettings);
    // Uninterrupted insured days before ADate; gaps over 30 days cut the count.
    static int InsuredDaysBefore(const TInsurancePeriods& APeriods, TDateTime ADate);
    static bool WaitingPeriodServed(const TSicknessSettings& ASettings, TDateTime ADate);
    // 33, or 14 from the calendar year after the one of the 50th birthday.
    static int EmployerSickDaysLimit(TDateTime ABirthDate, int AYear);
};

// Base × rate / 100 / 30 to the grosz.
Currency SicknessDailyRate(Currency ABase, Currency ARate);

// ---- The benefit base ----

struct TSicknessPeriodicBonus {
    TBonusPeriod Period = TBonusPeriod::bnpNone;
    TDateTime ForFrom = 0;
    TDateTime ForTo = 0;
    Currency Amount;
    QString Name;
};

struct TSicknessBaseMonth {
    int Year = 0;
    int Month = 0;
    bool FullMonth = false;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    Currency FixedAmount;
    Currency FixedDeduction;
    Currency VariableAmount;
    // The part of VariableAmount that the month's absence reduced (pay for hours, a bonus cut for the days
    // away): only it is supplemented to the full month; the rest enters as paid.
    Currency VariableReduced;
    Currency SocialRate; // 0: not known
    int RequiredDays = 0;
    int WorkedDays = 0;
    int JustifiedDays = 0;
    QList<TSicknessPeriodicBonus> Bonuses;

    // The month's pay, its reduced parts supplemented for justified absence, less the employee's social contributions.
    Currency NetAmount(Currency ADefaultSocialRate) const;
};
using TSicknessBaseMonths = QList<TSicknessBaseMonth>;

// Whether a variable component shrinks with the days away (the pay for hours worked, a bonus of the bonus
// module cut for absence), so that the sickness base supplements it; one paid whatever the absence enters as paid.
bool VariableReducedForAbsence(const TPayComponent& AComponent);
// From the items of approved lists only.
TSicknessBaseMonths SicknessBaseMonths(const TPayrollItems& AItems, const TEmploymentContracts& AContracts);
Currency SicknessPayPart(TDateTime ADate, const TSicknessBaseMonths& AMonths, Currency AContractPay,
                         int AWorkTimeNumerator, int AWorkTimeDenominator, Currency ASocialRate, QString& ARule);
Currency SicknessBonusPart(TDateTime ADate, const TSicknessBaseMonths& AMonths, Currency ASocialRate, QString& ARule,
                           TDateTime AInsuredFrom);
Currency CalcSicknessBase(TDateTime ADate, const TSicknessBaseMonths& AMonths, Currency AContractPay,
                          int AWorkTimeNumerator, int AWorkTimeDenominator, Currency ASocialRate, QString& ARule,
                          TDateTime AInsuredFrom);
Currency SicknessMinimumBase(Currency AAmount, Currency ASocialRate, int ANumerator, int ADenominator);
// Whole calendar months lying between the two days.
int FullMonthsBetween(TDateTime A, TDateTime B);
