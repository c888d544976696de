#pragma once
// The statutory values a trip is settled with, read from the program's indicators and NBP rates, with the
// built-in values for whatever those cannot give.

#include "trips/uTripSettlement.h"

#include "refdata/rates/uExchangeRateService.h"

#include <functional>

class TIndicatorService;

// The runner of the download of a missing NBP table of the currency (off the window's thread).
using TTripRateFetchRunner = std::function<TNbpFetchRunner(const QString& ACurrency)>;

class TTripServiceRateProvider : public ITripRateProvider {
public:
    // Either service may be absent; neither is owned.
    TTripServiceRateProvider(TIndicatorService* AIndicators, TExchangeRateService* AExchangeRates);

    Currency DomesticDiet(TDateTime ADate) override;
    Currency MileageMax(TTripVehicleKind AKind, TDateTime ADate) override;
    bool TryExchangeRate(const QString& ACurrency, TDateTime ADate, bool ABefore, double& ARate, TDateTime& ARateDate, QString& ATable,
                         QString& AError) override;

    const TTripRateFetchRunner& FetchRunner() const { return FFetchRunner; }
    void SetFetchRunner(TTripRateFetchRunner ARunner) { FFetchRunner = std::move(ARunner); }

private:
    // The indicator's value of the day when it is above 0.
    bool TryIndicator(const QString& ACode, TDateTime ADate, Currency& AValue);

    TIndicatorService* FIndicators;
    TExchangeRateService* FExchangeRates;
    ITripRateProviderPtr FDefaults;
    TTripRateFetchRunner FFetchRunner;
};
