#pragma once
// The calculation of a payroll item: social insurance with the annual pension cap, the Labour Fund test, FGŚP,
// FEP, health, PPK, the exempt revenue of a relief, costs, the PIT advance on the scale with the PIT-2 amount,
// the tax shares of benefits, the parental top-up of the maternity benefit, the net pay and the deductions
// within the Labour Code's limits. Pure: the payroll store gathers the inputs and saves the item.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uCivilContractCalc.h"
#include "payroll/model/uIndicatorTaxScale.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollPpk.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The statutory values in force on one day: rates in percent (9.76), amounts in zloty.
struct TPayrollRates : TPayoutRates {
    Currency TaxRate2;
    Currency TaxThreshold;
    TTaxScale TaxScale; // may be empty
    Currency StandardCosts;
    Currency IncreasedCosts;
    bool HealthLimit2021 = true;
    Currency BenefitFreeAlimony;
    Currency BenefitFreeEnforcement;
    Currency Fep;
    Currency AnnualCostsLimit;
    Currency AnnualIncreasedCostsLimit;
    Currency ParentalLeaveHealthBase; // the fixed health base during parental leave

    Currency CostsFor(TEmploymentCostsKind AKind) const;
    // The scale given, else one built of the two rates and the threshold (one open bracket without it).
    TTaxScale EffectiveTaxScale() const;
};

// The indicator each amount of the rates is read from (the scale is read by TTaxScaleHelper::FromIndicators).
struct TPayrollRateIndicator {
    const char* Code;
    Currency TPayrollRates::*Field;
};
QList<TPayrollRateIndicator> PayrollRateIndicators();

class IPayrollRatesProvider {
public:
    virtual ~IPayrollRatesProvider() = default;
    virtual TPayrollRates RatesOn(TDateTime ADate) = 0;
};
using IPayrollRatesProviderPtr = std::shared_ptr<IPayrollRatesProvider>;

// The social fund's base wage of a year (the average monthly wage its write-off is computed from); 0 when
// the year's figure is not known.
class ISocialFundBaseWageProvider {
public:
    virtual ~ISocialFundBaseWageProvider() = default;
    virtual Currency SocialFundBaseWage(int AYear) = 0;
};
using ISocialFundBaseWageProviderPtr = std::shared_ptr<ISocialFundBaseWageProvider>;

// Fund benefits free of PIT in a tax year (art. 21 ust. 1 pkt 67 of the PIT act): a sum of the act, not an
// indicator; the item calculation and the fund's own checks use this one figure.
inline const Currency SocialFundYearlyExemptLimit = Currency::FromInt(1000);
// The same for former employees who are pensioners, granted outside the payroll (art. 21 ust. 1 pkt 38).
inline const Currency SocialFundPensionerExemptLimit = Currency::FromInt(4500);

// The person's other payouts, without the item being calculated.
struct TPayrollCalcContext {
    Currency YearPensionBaseBefore;
    Currency YearTaxBaseBefore;
    Currency YearCopyrightCostsBefore;
    Currency YearExemptBefore;
    Currency YearSocialExemptBefore;
    Currency MonthPit2Before;
    Currency MonthCostsBefore;
    Currency MonthZusBaseOther;
    TPpkRates Ppk;
    bool PpkIncomeSameMonth = false;
    Currency PpkEmployerIncome;
    Currency MonthPpkBaseOther;
    TDeductionRequests Deductions;
    TDeductionMonth DeductionMonth;
    bool FundsExempt = false;
    Currency YearCostsLimit; // 0: no cap
    Currency YearStandardCostsBefore;
};

// AMonthRates: on the first day of the payroll month; APaymentRates: on the payment day. Recomputes every
// result of the item from its prepared components; calculating twice gives the same item.
void CalculatePayrollItem(TPayrollItem& AItem, const TEmploymentContract& AContract, const TContractPerson& APerson,
                          const TPersonStatement& AStatement, const TPayrollCalcContext& AContext,
                          const TPayrollRates& AMonthRates, const TPayrollRates& APaymentRates);
// The net of a minimum wage at the work-time fraction (below 1 counts as full time): free from deductions.
Currency PayrollFreeAmount(const TPayrollItem& AItem, const TEmploymentContract& AContract, const TContractPerson& APerson,
                           const TPersonStatement& AStatement, const TPayrollCalcContext& AContext,
                           const TPayrollRates& APaymentRates, int AWorkTimeNumerator, int AWorkTimeDenominator);
// The advance under the rules of 2021 (17 % to 85 528, 32 % above, 525,12 a year reducing), which caps health.
Currency Tax2021Cap(Currency ATaxBase, Currency AYearTaxBaseBefore, TPit2Fraction AFraction);
// "0110" with the pension-right and disability digits.
QString EmployeeInsuranceCode(const TPersonStatement& AStatement);
// Youth relief up to the 26th birthday unless waived, else the statement's relief.
TBillRelief PersonTaxRelief(const TContractPerson& APerson, const TPersonStatement& AStatement, TDateTime ADate);

// ---- Preparing an item: the components rebuilt for the month from the contract, hours and absences ----

// Stored as the ordinal + 1.
enum class TPayComponentMethod { pcmAmount, pcmBasicPercent, pcmSeniority };

int PayComponentMethodToDb(TPayComponentMethod AValue);
// 2 and 3 the percentage methods, any other code an amount.
TPayComponentMethod PayComponentMethodFromDb(int ACode);
QString PayComponentMethodText(TPayComponentMethod AValue);
bool PayComponentMethodIsPercent(TPayComponentMethod AValue);

// A pay component of the contract in force in the month; Component.SourceId names it.
struct TPayrollContractComponent {
    TPayComponent Component; // Amount: the monthly amount of pcmAmount
    TDateTime ValidFrom = 0; // 0: no limit
    TDateTime ValidTo = 0;
    TPayComponentMethod Method = TPayComponentMethod::pcmAmount;
    Currency Percent; // for pcmSeniority already times the years
};
using TPayrollContractComponents = QList<TPayrollContractComponent>;

struct TPayrollContractComponentArrayHelper : TRecordArrayHelper<TPayrollContractComponent> {};
// -1 if none.
int IndexOfContractComponent(const TPayrollContractComponents& A, qint32 ASourceId);
// Years × percent per year, capped when the cap is above 0; 0 below one year, the minimum or without a percent.
Currency SeniorityPercent(int AYears, Currency APercentPerYear, int AMinimumYears, Currency ACap);
Currency ComponentPercentOf(Currency AAmount, Currency APercent);
// 0 for a month that does not exist.
TDateTime FirstOfMonth(int AYear, int AMonth);

// The payer answers whether it pays ZUS benefits in a year.
using TPayerPaysBenefitsCheck = std::function<bool(int AYear)>;

struct TPayrollPrepareInput {
    TAbsenceDays AbsenceDays; // classified and priced; only the item's period is used
    Currency EquivalentHours;
    Currency EquivalentAmount;
    Currency MinimumWage; // on the first day of the month
    bool HasSchedule = false;
    Currency ScheduleMonthHours;
    Currency SchedulePeriodHours;
    int ScheduleWorkDays = 0;
    Currency Overtime50;
    Currency Overtime100;
    Currency NightHours;
    bool PayerPaysBenefits = false;
    TPayComponents Granted; // from other modules, appended as they come
    int DailyNormMinutes = 480;
    Currency DutyNightHours;
    TPayrollContractComponents ContractComponents;
};

// Rebuilds the item's period, hours, days, deductions and components for its month; twice gives the same item.
void PreparePayrollItem(TPayrollItem& AItem, const TEmploymentContract& AContract, const TEmploymentChanges& AChanges,
                        const TPayrollPrepareInput& AInput);
// The basic salary of AFrom..ATo, in segments at the contract's changes; AHours below 0.0001 means the norm
// hours for a contract paid by the hour.
Currency BasicSalaryForPeriod(const TEmploymentContract& AContract, const TEmploymentChanges& AChanges, int AYear,
                              int AMonth, TDateTime AFrom, TDateTime ATo, Currency AHours, Currency& ANormHours,
                              int ADailyNormMinutes);
// Automatic components refreshed from the contract, those gone from it removed; hand-edited ones kept.
void MergeContractComponents(TPayComponents& AComponents, const TPayrollContractComponents& AContractComponents);
Currency AmountComponentForPeriod(const TPayrollContractComponent& AComponent, int AYear, int AMonth, TDateTime AFrom,
                                  TDateTime ATo, const TAbsenceDays& ADays, bool AScheduleUsed, Currency ARateHours,
                                  Currency APresentHours, int ADailyNormMinutes, Currency& AJustifiedReduction,
                                  Currency& AOtherReduction);
Currency PercentComponentForPeriod(const TPayrollContractComponent& AComponent, const TEmploymentContract& AContract,
                                   const TEmploymentChanges& AChanges, int AYear, int AMonth, TDateTime AFrom,
                                   TDateTime ATo, const TAbsenceDays& ADays, bool AScheduleUsed, Currency ARateHours,
                                   Currency APresentHours, Currency ABasicSalary, int ADailyNormMinutes,
                                   Currency& AJustifiedReduction, Currency& AOtherReduction);
// 1 000,00 for the whole month, else pro rata rounded up to ten grosze.
Currency ParentalMinimumAmount(int ADays, int ADaysInMonth);
// The 81,5 % maternity days to be made up to 100 % when no parental leave follows within a year.
TAbsenceDays MaternityTopUpDays(const TAbsenceDays& ADays, qint32 AAbsenceId,
                                const TPayerPaysBenefitsCheck& APayerCheck = {});
TPayComponents MaternityTopUpComponents(const TAbsenceDays& ADays, int AYear, int AMonth,
                                        const TPayerPaysBenefitsCheck& APayerCheck = {});
// AMonthRates: on the first day of the payroll month.
QStringList PayrollItemWarnings(const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                const TPayrollRates& AMonthRates);
