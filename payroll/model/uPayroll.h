#pragma once
// The records the whole payroll shares: employment contracts with their dated changes of terms, pay
// components, payroll lists and their items with every result of the pay calculation, and deductions; their
// stored codes and texts, constructors, the normalisation of a contract, date helpers and array helpers.
// Plain values and pure functions: the stores, calculations and windows live elsewhere.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

// Codes are the ordinal + 1, except TEducationLevel and TBonusPeriod, stored as the ordinal.
enum class TEmploymentKind { ekProbation, ekFixedTerm, ekIndefinite };
enum class TEmploymentPayKind { epkMonthly, epkHourly };
enum class TEmploymentCostsKind { eckStandard, eckIncreased };
enum class TEducationLevel { elNone, elVocational, elSecondaryVocational, elSecondaryGeneral, elPostSecondary, elHigher };
// Every kind after pckOther is produced by the program itself.
enum class TPayComponentKind {
    pckBasic, pckBonus, pckAllowance, pckAward, pckOther, pckSickPay, pckLeavePay, pckLeaveEquivalent, pckOvertime,
    pckNightWork, pckBenefit, pckMaternity, pckParentalTopUp, pckRehabilitation, pckBonusGrant, pckJubilee,
    pckSocialBenefit, pckHolidayBenefit, pckPpkRefund, pckTripTaxable, pckTripRefund, pckMedicalDuty,
    pckTeacherExtraHours, pckTeacherSubstitution
};
enum class TBonusPeriod { bnpNone, bnpMonthly, bnpQuarterly, bnpAnnual };
// An approved list is read-only until its approval is withdrawn.
enum class TPayrollStatus { prsDraft, prsApproved };
enum class TDeductionKind { dkAlimony, dkEnforcement, dkAdvance, dkPenalty, dkVoluntaryEmployer, dkVoluntaryOther };

// FromDb raises EPayrollError "Nieznany …: %d." for a code that belongs to no value.
ARDENO_PAYROLL_ENUM(TEmploymentKind, EmploymentKind)
ARDENO_PAYROLL_ENUM(TEmploymentPayKind, EmploymentPayKind)
ARDENO_PAYROLL_ENUM(TEmploymentCostsKind, EmploymentCostsKind)
ARDENO_PAYROLL_ENUM(TEducationLevel, EducationLevel)
ARDENO_PAYROLL_ENUM(TPayComponentKind, PayComponentKind)
ARDENO_PAYROLL_ENUM(TBonusPeriod, BonusPeriod)
ARDENO_PAYROLL_ENUM(TPayrollStatus, PayrollStatus)
ARDENO_PAYROLL_ENUM(TDeductionKind, DeductionKind)

bool EmploymentKindHasEndDate(TEmploymentKind AValue);
// Years the school adds to the seniority that sets the leave entitlement.
int EducationLevelYears(TEducationLevel AValue);
// Defaults of a new component of the kind.
bool PayComponentKindIsFixed(TPayComponentKind AValue);
bool PayComponentKindIsSicknessBase(TPayComponentKind AValue);
// Paid out but no part of the gross (the PPK refund, the refund of trip costs).
bool PayComponentKindIsOutsideGross(TPayComponentKind AValue);
int BonusPeriodMonths(TBonusPeriod AValue);
bool DeductionKindIsEnforcement(TDeductionKind AValue);
// The amount goes to a third party, not to the employer.
bool DeductionKindPaysCreditor(TDeductionKind AValue);
bool DeductionKindIsVoluntary(TDeductionKind AValue);
// What must stay free of the deduction, in percent of the minimum net wage (0: nothing).
int DeductionKindFreePercent(TDeductionKind AValue);
QString DeductionKindLimitText(TDeductionKind AValue);

// False only for pckOther outside the ZUS base.
bool LeaveBaseKindAllowed(TPayComponentKind AKind, bool ASubjectToZus);

// "styczeń" … "grudzień".
QStringList PayrollMonthNames();
// "luty 2024"; empty for a month outside 1..12.
QString MonthYearText(int AYear, int AMonth);
// "3/4".
QString WorkTimeText(int ANumerator, int ADenominator);

// ---- Records ----

struct TEmploymentTerms {
    TDateTime ValidFrom = 0;
    QString Position;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TEmploymentPayKind PayKind = TEmploymentPayKind::epkMonthly; // always the contract's own
    Currency MonthlySalary;
    Currency HourlyRate;

    // 0 when the denominator is below 1.
    double WorkTimeFraction() const;
    QString WorkTimeText() const;
    // "4 500,00 zł", or "32,50 zł/godz." when paid by the hour.
    QString PayText() const;
};

struct TEmploymentContract : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QString Number;
    TEmploymentKind Kind = TEmploymentKind::ekProbation;
    TDateTime ConclusionDate = 0;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0; // 0: none
    QString Position;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TEmploymentPayKind PayKind = TEmploymentPayKind::epkMonthly;
    Currency MonthlySalary;
    Currency HourlyRate;
    TEmploymentCostsKind CostsKind = TEmploymentCostsKind::eckStandard;
    qint32 CopyrightPercent = 0;
    TDateTime SicknessInsuredFrom = 0; // 0: since the start of work
    bool NoWaitingPeriod = false;
    qint32 PreviousSickDays = 0;
    qint32 PriorExperienceMonths = 0;
    TEducationLevel Education = TEducationLevel::elNone;
    bool FirstJob = false;
    TWorkTimeSystem WorkTimeSystem = TWorkTimeSystem::wtsBasic;
    qint32 SettlementMonths = 0;
    bool LimitedNightWork = false;
    QString OccupationCode;
    QString TerminationModeCode;
    QString TerminationLegalCode;
    QString TerminationLegalText; // only with the legal code "550"
    qint32 TerminationInitiatedBy = 0; // 0 none, 1 the employee, 2 the employer
    bool SpecialConditions = false;
    TDateTime FundsExemptTo = 0;
    QString WorkPlace;
    TDateTime SettledFrom = 0; // 0: settled here from the start
    QString Notes;
    QString PersonName; // filled when reading

    // The contract's own terms, valid from its start.
    TEmploymentTerms Terms() const;
    bool ActiveOn(TDateTime ADate) const;
    // The days of the month the contract covers; false with both days 0 when none (or no start date).
    bool MonthRange(int AYear, int AMonth, TDateTime& AFrom, TDateTime& ATo) const;
    // MonthRange from SettledFrom on.
    bool SettledMonthRange(int AYear, int AMonth, TDateTime& AFrom, TDateTime& ATo) const;
    QString DisplayText() const;
    bool HasTermination() const;
    bool IsSettledOn(TDateTime ADate) const;
    // Settled wholly by the previous program: it ended before SettledFrom.
    bool EndedBeforeProgram() const;
};
using TEmploymentContracts = QList<TEmploymentContract>;

// A change of the terms from a day after the start; never of the pay kind.
struct TEmploymentChange {
    qint32 Id = 0;
    qint32 ContractId = 0;
    TDateTime ValidFrom = 0;
    QString Position;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    Currency MonthlySalary;
    Currency HourlyRate;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};
using TEmploymentChanges = QList<TEmploymentChange>;

struct TPayComponent {
    qint32 Id = 0;
    qint32 ItemId = 0;
    TPayComponentKind Kind = TPayComponentKind::pckBasic;
    QString Name;
    Currency Amount;
    bool Fixed = false;
    bool Zus = false;
    bool Pit = false;
    bool SicknessBase = false;
    bool Auto = false; // worked out from the contract at each recalculation
    qint32 Order = 0;
    TBonusPeriod BonusPeriod = TBonusPeriod::bnpNone;
    TDateTime ForFrom = 0;
    TDateTime ForTo = 0;
    qint32 SourceId = 0;
    bool NoPayout = false;
    bool SocialExempt = false;

    // "stały; ZUS; PIT; chorobowe; z umowy".
    QString FlagsText() const;
    bool IsCalculated() const;
    // A fixed component of the contract other than the basic salary.
    bool IsContractComponent() const;
    // AExcludeAutoBasic for contracts paid by the hour, whose basic salary follows the hours.
    bool IsFixedPart(bool AExcludeAutoBasic) const;
    bool IsLongPeriodBonus() const;
    bool CountsInLeaveBase() const;

    friend bool operator==(const TPayComponent&, const TPayComponent&) = default;
};
using TPayComponents = QList<TPayComponent>;

struct TPayroll : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Number;
    qint32 Year = 0;
    qint32 Month = 0;
    TDateTime PaymentDate = 0; // decides the month of the PIT advance
    QString Description;
    Currency AccidentRate; // percent
    TPayrollStatus Status = TPayrollStatus::prsDraft;
    QString Notes;
    // Filled when listing.
    qint32 ItemCount = 0;
    Currency Gross;
    Currency Net;
    Currency Tax;
    Currency ZusTotal;

    // 0 for a month outside 1..12.
    TDateTime MonthStart() const;
    TDateTime MonthEnd() const;
    QString PeriodText() const;
    // The 15th of the next month.
    TDateTime ZusDueDate() const;
    // The 20th of the month after the payment; 0 without a payment date.
    TDateTime PitDueDate() const;
};
using TPayrolls = QList<TPayroll>;

struct TItemDeduction {
    qint32 Id = 0;
    qint32 ItemId = 0;
    qint32 TitleId = 0;
    TDeductionKind Kind = TDeductionKind::dkAlimony;
    Currency Amount;
    QString Description;

    friend bool operator==(const TItemDeduction&, const TItemDeduction&) = default;
};
using TItemDeductions = QList<TItemDeduction>;

struct TPayrollItem : TPayoutResults {
    qint32 Id = 0;
    qint32 PayrollId = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
    TDateTime PeriodFrom = 0;
    TDateTime PeriodTo = 0;
    Currency MonthHours;
    Currency PeriodHours;
    Currency WorkHours;
    bool ManualHours = false;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TPayComponents Components;
    qint32 RequiredDays = 0;
    qint32 WorkedDays = 0;
    qint32 JustifiedDays = 0;
    qint32 SickPayDays = 0;
    qint32 BenefitDays = 0;
    Currency JustifiedDeduction;
    Currency OtherDeduction;
    Currency Overtime50;
    Currency Overtime100;
    Currency NightHours;
    Currency Gross;
    // The results of the calculation from here, beside those every payout has.
    Currency Fep;
    Currency HealthFull;
    Currency TaxRevenue;
    Currency Income;
    Currency TaxBaseHigh;
    Currency Benefit;
    Currency BenefitTax;
    Currency Maternity;
    Currency MaternityExempt;
    Currency MaternityTax;
    Currency MaternityPensionBase;
    Currency MaternityPension;
    Currency MaternityDisability;
    Currency ParentalTopUp;
    // Inputs of the parental raise, kept by ClearResults.
    Currency ParentalMinimum;
    Currency ParentalMinimumBenefit;
    Currency ParentalOtherBenefit;
    Currency SocialBenefits;
    Currency SocialExempt;
    Currency NoPayout;
    Currency FreeAmount;
    TItemDeductions Deductions;
    QString Notes;
    // Copies from the list and the contract.
    QString PayrollNumber;
    qint32 Year = 0;
    qint32 Month = 0;
    TDateTime PaymentDate = 0;
    TPayrollStatus PayrollStatus = TPayrollStatus::prsDraft;
    Currency AccidentRate;
    qint32 CompanyId = 0;
    QString ContractNumber;
    QString PersonName;

    Currency ZusTotal() const { return InsuredSocial() + PayerSocial() + Health + LaborFund + Fgsp + Fep; }
    Currency PpkTotal() const { return PpkEmployeeTotal() + PpkEmployerTotal(); }
    // The social fund, not the employer, pays its benefits.
    Currency EmployerCost() const
    {
        return Gross + PayerSocial() + LaborFund + Fgsp + Fep + PpkEmployerTotal() - SocialBenefits;
    }
    // 202402, a sort key.
    int YearMonth() const { return Year * 100 + Month; }
    bool IsFullMonth() const;
    // Empties the results before a new calculation; the inputs, the gross, the parental inputs, the notes and
    // the copies stay.
    void ClearResults();

    friend bool operator==(const TPayrollItem&, const TPayrollItem&) = default;
};
using TPayrollItems = QList<TPayrollItem>;

// ---- Constructors ----

TEmploymentContract NewEmploymentContract(qint32 ACompanyId, qint32 APersonId, TDateTime ADate);
TEmploymentChange NewEmploymentChange(const TEmploymentContract& AContract, const TEmploymentTerms& ATerms,
                                      TDateTime ADate);
TPayComponent NewPayComponent(TPayComponentKind AKind, Currency AAmount);
TPayroll NewPayroll(qint32 ACompanyId, int AYear, int AMonth);
// With one automatic basic salary of 0 and the period the contract covers in the list's month.
TPayrollItem NewPayrollItem(const TPayroll& APayroll, const TEmploymentContract& AContract);

// The copy that is validated, stored and shown: spaces collapsed, dates cut to the day, codes trimmed, the
// termination mode in upper case, the legal text only with "550", the other pay kind's field cleared.
TEmploymentContract NormalizeEmploymentContract(const TEmploymentContract& AContract);

// The terms valid on the day: the latest change of the contract not after it (of one day the greater id).
TEmploymentTerms EmploymentTermsOn(const TEmploymentChanges& AChanges, const TEmploymentContract& AContract,
                                   TDateTime ADate);

// ---- Arrays ----
// Count, Add, Delete and IndexOf are those of TRecordArrayHelper; sums are plain, without rounding.

struct TEmploymentContractArrayHelper : TRecordArrayHelper<TEmploymentContract> {};

struct TEmploymentChangeArrayHelper : TRecordArrayHelper<TEmploymentChange> {
    static TEmploymentTerms EmploymentTermsOn(const TEmploymentChanges& A, const TEmploymentContract& AContract,
                                              TDateTime ADate)
    {
        return ::EmploymentTermsOn(A, AContract, ADate);
    }
};

struct TPayComponentArrayHelper : TRecordArrayHelper<TPayComponent> {
    // The first component that is Auto and pckBasic; -1 if none.
    static int AutoBasicIndex(const TPayComponents& A);
    static Currency Total(const TPayComponents& A);
    static Currency ZusTotal(const TPayComponents& A);
    static Currency PitTotal(const TPayComponents& A);
    // Sick pay outside the ZUS base.
    static Currency SickPayTotal(const TPayComponents& A);
    static Currency KindTotal(const TPayComponents& A, TPayComponentKind AKind);
    // Benefits and rehabilitation together.
    static Currency BenefitTotal(const TPayComponents& A);
    static Currency RehabilitationTotal(const TPayComponents& A);
    static Currency MaternityTotal(const TPayComponents& A);
    static Currency ParentalTopUpTotal(const TPayComponents& A);
    static Currency NoPayoutTotal(const TPayComponents& A);
    // Social-fund benefits that are taxable and exempt up to the yearly limit.
    static Currency SocialExemptTotal(const TPayComponents& A);
    // Taken out of the gross and added to the net pay.
    static Currency OutsideGrossTotal(const TPayComponents& A);
    static void RemoveCalculated(TPayComponents& A);
};

struct TItemDeductionArrayHelper : TRecordArrayHelper<TItemDeduction> {
    static Currency Total(const TItemDeductions& A);
    static Currency TitleTotal(const TItemDeductions& A, qint32 ATitleId);
};

struct TPayrollArrayHelper : TRecordArrayHelper<TPayroll> {};

struct TPayrollItemArrayHelper : TRecordArrayHelper<TPayrollItem> {
    static Currency GrossTotal(const TPayrollItems& A);
    static Currency NetTotal(const TPayrollItems& A);
    static Currency TaxTotal(const TPayrollItems& A);
    static Currency ZusTotal(const TPayrollItems& A);
    static Currency EmployerCostTotal(const TPayrollItems& A);
    static Currency PpkTotal(const TPayrollItems& A);
    static Currency DeductionTotal(const TPayrollItems& A);
};
