/*
 * Supplies the diet, mileage and exchange rates of a trip from two optional services. Diet and
 * mileage go through TryIndicator and fall back to the default provider when the service is
 * absent, fails or gives nothing above zero. Exchange rates go to the default provider only when
 * their service is absent; a failed query is returned as a failure.
 */
#include "trips/uTripRateProvider.h"

#include "refdata/indicators/uIndicatorService.h"

TTripServiceRateProvider::TTripServiceRateProvider(TIndicatorService* AIndicators, TExchangeRateService* AExchangeRates)
    : FIndicators(AIndicators), FExchangeRates(AExchangeRates), FDefaults(std::make_shared<TTripDefaultRateProvider>())
{
}

bool TTripServiceRateProvider::TryIndicator(const QString& ACode, TDateTime ADate, Currency& AValue)
{
    if (!FIndicators)
        return false;
    TIndicatorValue value;
    QString error; // the built-in value serves instead, so the service's text is not shown
    if (!FIndicators->TryGetValue(ACode, ADate, value, error) || !(value.Value > Currency()))
        return false;
    AValue = value.Value;
    return true;
}

Currency TTripServiceRateProvider::DomesticDiet(TDateTime ADate)
{
    Currency value;
    return TryIndicator(QStringLiteral("DIETA_KRAJOWA"), ADate, value) ? value : FDefaults->DomesticDiet(ADate);
}

Currency TTripServiceRateProvider::MileageMax(TTripVehicleKind AKind, TDateTime ADate)
{
    Currency value;
    return TryIndicator(TripVehicleKindIndicator(AKind), ADate, value) ? value : FDefaults->MileageMax(AKind, ADate);
}

bool TTripServiceRateProvider::TryExchangeRate(const QString& ACurrency, TDateTime ADate, bool ABefore, double& ARate, TDateTime& ARateDate,
                                               QString& ATable, QString& AError)
{
    ATable.clear();
    AError.clear();
    if (!FExchangeRates)
        return FDefaults->TryExchangeRate(ACurrency, ADate, ABefore, ARate, ARateDate, ATable, AError);
    ARate = 0;
    ARateDate = 0;
    // The service answers the last table published before the day it is given.
    TDateTime day = DateOf(ADate);
    // To let the day itself count, the next one is asked for: for the 10th the service gets the
    // 11th and may answer with a table of the 10th.
    if (!ABefore)
        day += 1;
    TExchangeRate rate;
    const TNbpFetchRunner runner = FFetchRunner ? FFetchRunner(ACurrency) : TNbpFetchRunner();
    // On failure the rate and its date stay 0 and the table number empty, as set above.
    if (!FExchangeRates->TryGetPreviousDayRate(ACurrency, day, rate, AError, runner))
        return false;
    ARate = rate.Rate;
    ARateDate = rate.RateDate;
    ATable = rate.TableNo;
    return true;
}
