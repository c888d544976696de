#pragma once
// The statutory rates of payroll lists read from the indicators on the day, and the social fund's base wage
// of a year. The values are taken as the indicators store them; nothing is kept between calls.

#include "payroll/hub/uIndicatorRateValues.h"
#include "payroll/model/uPayrollCalc.h"

class TIndicatorPayrollRates : public IPayrollRatesProvider, public ISocialFundBaseWageProvider {
public:
    // EArgumentNilException without a function; the function is asked again on every request.
    explicit TIndicatorPayrollRates(TIndicatorServiceFunc AServiceFunc);

    // The 21 codes that must have a value on the day, in the order of the catalog's table.
    static QStringList Codes();
    // The scale's further codes, then the values that give 0 when missing (10 codes).
    static QStringList OptionalCodes();

    // EPayrollError without the indicators or when a required value is missing on the day.
    TPayrollRates RatesOn(TDateTime ADate) override;
    // ZFSS_PODSTAWA valid on 31 December of the year and announced in that year; 0 otherwise.
    Currency SocialFundBaseWage(int AYear) override;

private:
    TIndicatorServiceFunc FServiceFunc;
};
