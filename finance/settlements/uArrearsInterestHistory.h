#pragma once
// The statutory interest rates up to the end of 2024, derived from the central bank's reference and lombard
// rates since 2015 and the minimum wage since 2016; later values come from the statutory indicators.

#include "finance/settlements/uArrearsInterest.h"

TDateTime ArrearsHistoryFrom(); // 1 January 2016
TDateTime ArrearsHistoryTo();   // 31 December 2024
bool HistoricNbpRates(TDateTime ADate, Currency& AReference, Currency& ALombard);
// Adds the derived values dated before AUntil (at the latest 1 January 2025).
void AddArrearsRateHistory(TArrearsRateTimeline& ATimeline, TDateTime AUntil);
