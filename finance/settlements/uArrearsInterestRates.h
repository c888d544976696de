#pragma once
// The rate timeline of the interest calculator: the derived history up to 2024, then the statutory
// indicators (the session's service, or the catalog's built-in values without one).

#include "finance/settlements/uArrearsInterest.h"
#include "refdata/indicators/uIndicatorCatalog.h"

class TIndicatorService;

QStringList ArrearsRateCodes();
bool IsArrearsRateCode(const QString& ACode);
void AddArrearsIndicatorValues(TArrearsRateTimeline& ATimeline, const TIndicatorValues& AValues, TDateTime AFrom);
TArrearsRateTimeline BuiltInArrearsRateTimeline();
// Without a service, BuiltInArrearsRateTimeline.
TArrearsRateTimeline BuildArrearsRateTimeline(TIndicatorService* AIndicators);
