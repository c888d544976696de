#pragma once
// The checks every trip record passes before it is stored: each returns the first fault as a Polish
// message, empty when valid, and never raises; the callers raise a message as EBusinessTripError.

#include "trips/uBusinessTrip.h"

inline constexpr int TripMaxDays = 366;
inline constexpr int TripMaxNights = 366;
inline constexpr int TripMaxKilometres = 100000;

QString ValidateTrip(const TBusinessTrip& ATrip);
QString ValidateTripStage(const TBusinessTrip& ATrip, const TTripStage& AStage);
QString ValidateTripCost(const TTripCost& ACost);
QString ValidateTripAdvance(const TTripAdvance& AAdvance);
QString ValidateTripRate(const TTripCurrencyRate& ARate);
QString ValidateTripSettings(const TTripSettings& ASettings, Currency AStatutoryDiet);
QString ValidateTripPayout(const TBusinessTrip& ATrip, TTripPayoutMethod AMethod, int APayrollYear, int APayrollMonth, TDateTime APaidDate);
