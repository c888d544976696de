#pragma once
// The statutory rates of civil-contract bills read from the indicators on the day; every value must be
// there. Nothing is kept between calls.

#include "payroll/hub/uIndicatorRateValues.h"
#include "payroll/model/uCivilContractCalc.h"

class TIndicatorContractRates : public IContractRatesProvider {
public:
    // EArgumentNilException without a function; the function is asked again on every request.
    explicit TIndicatorContractRates(TIndicatorServiceFunc AServiceFunc);

    // The 20 codes, in reading order.
    static QStringList Codes();
    // ECivilContractError without the indicators or when a value is missing on the day.
    TContractRates RatesOn(TDateTime ADate) override;

private:
    TIndicatorServiceFunc FServiceFunc;
};
