#pragma once
// The calculation of a bill under a civil contract: the ZUS insurance and its title code, the bases and
// contributions, health, PPK, the revenue exempt under a relief, the taxation (advance, flat rate for small
// contracts, exemption), the costs with the author's-rights cap, the PIT-2 reduction, the tax and the net
// before deductions; with the age and exemption tests the payroll uses too and the bill's warnings.
// Pure functions of their inputs.

#include "payroll/model/uCivilContract.h"

#include <QStringList>
#include <memory>

// The statutory rates on a day that bills and payroll items both use: percentages as numbers of percent
// (9.76), amounts in zloty.
struct TPayoutRates {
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
    Currency AnnualReducingAmount;
    Currency CopyrightCostPercent;
    Currency CopyrightCostLimit; // 0: no cap
    Currency ReliefLimit;

    // The annual reducing amount over 12, 24 or 36 (exactly, ties to even), to the grosz; 0 without PIT-2.
    Currency MonthlyReducingAmount(TPit2Fraction AFraction) const;
};

struct TContractRates : TPayoutRates {
    Currency StandardCostPercent;
    Currency LumpSumRate;
    Currency LumpSumThreshold;

    Currency Pit2MonthlyReduction(TPit2Fraction AFraction) const { return MonthlyReducingAmount(AFraction); }
};

class IContractRatesProvider {
public:
    virtual ~IContractRatesProvider() = default;
    virtual TContractRates RatesOn(TDateTime ADate) = 0;
};
using IContractRatesProviderPtr = std::shared_ptr<IContractRatesProvider>;

// What the caller knows beyond the bill: the person's other bills, employment and PPK.
struct TContractCalcContext {
    Currency MonthGross;
    Currency YearPensionBaseBefore;
    Currency YearCopyrightCostsBefore;
    Currency YearExemptBefore;
    Currency MonthPit2Before;
    bool EmployedByPayer = false;
    Currency MonthEmploymentBase;
    bool PpkActive = false;
    Currency PpkEmployeeBasic;
    Currency PpkEmployeeExtra;
    Currency PpkEmployerBasic;
    Currency PpkEmployerExtra;
    bool PpkIncomeSameMonth = false;
    Currency PpkEmployerIncome;
    Currency MonthPpkBaseOther;
};

// Fills every calculated field of the bill; deductions are the caller's.
void CalculateContractBill(TContractBill& ABill, const TCivilContract& AContract, const TContractPerson& APerson,
                           const TPersonStatement& AStatement, const TContractCalcContext& AContext, const TContractRates& ARates);
TContractInsurance DetermineContractInsurance(TContractKind AKind, const TContractPerson& APerson, const TPersonStatement& AStatement,
                                              TDateTime ADate, Currency AMonthGross, const TContractRates& ARates);
TBillRelief DetermineBillRelief(TContractKind AKind, const TContractPerson& APerson, const TPersonStatement& AStatement, TDateTime ADate);
// "0411" (a mandate) or "0110" (an employee) followed by the pension-right and disability codes.
QString ContractInsuranceTitleCode(const TPersonStatement& AStatement);
QString EmployeeInsuranceTitleCode(const TPersonStatement& AStatement);
// The same calendar day AYears later (29 February gives 28 February), as a whole day.
TDateTime AddYears(TDateTime ADate, int AYears);
// The birth date is set and the 26th birthday is after the day.
bool IsUnder26(TDateTime ABirthDate, TDateTime ADate);
// The birth date is set and the 26th birthday is on or after the day.
bool IsAtMost26(TDateTime ABirthDate, TDateTime ADate);
QStringList ContractBillWarnings(const TContractBill& ABill, const TCivilContract& AContract, const TContractRates& ARates);
