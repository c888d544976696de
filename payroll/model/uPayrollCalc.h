#pragma once
// The calculation of a payroll item: social insurance with the annual pension cap, the Labour Fund test, FGŚP,
// FEP, health, PPK, the exempt revenue of a relief, costs, the PIT advance on the scale with the PIT-2 amount,
// the tax shares of benefits, the parental top-up of the maternity benefit, the net pay and the deductions
// within the Labour Code's limits. Pure: the payroll store gathers the inputs and saves the item.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uIndicatorTaxScale.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollPpk.h"

#include <QList>
#include <QString>

#include <memory>

// The statutory values in force on one day: rates in percent (9.76), amounts in zloty.
struct TPayrollRates {
    TDateTime Date = 0;
    Currency PensionPayer;
    Currency PensionInsured;
    Currency DisabilityPayer;
    Currency DisabilityInsured;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
    Currency Fgsp;
    Currency Health;
    Currency MinimumWage;
    Currency MinimumHourlyRate;
    Currency AnnualPensionLimit; // 0: no cap
    Currency TaxRate;
    Currency TaxRate2;
    Currency TaxThreshold;
    TTaxScale TaxScale; // may be empty
    Currency AnnualReducingAmount;
    Currency StandardCosts;
    Currency IncreasedCosts;
    Currency CopyrightCostPercent;
    Currency CopyrightCostLimit; // 0: no cap
    Currency ReliefLimit;
    bool HealthLimit2021 = true;
    Currency BenefitFreeAlimony;
    Currency BenefitFreeEnforcement;
    Currency Fep;
    Currency AnnualCostsLimit;
    Currency AnnualIncreasedCostsLimit;

    // The annual reducing amount over 12, 24 or 36, to the grosz; 0 without PIT-2.
    Currency MonthlyReducingAmount(TPit2Fraction AFraction) const;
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
