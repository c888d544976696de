#pragma once
// Polish days: the tax calendar (business days, statutory deadlines) and the NBP publication calendar
// of average-rate table A. Plain functions without state; the time of day is ignored everywhere.

#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <vector>

TDateTime EasterSunday(uint16_t AYear);

// Tax calendar
bool IsStatutoryHoliday(TDateTime ADay);
bool IsBusinessDay(TDateTime ADay);
TDateTime NextBusinessDay(TDateTime ADay);
// Months above 12 roll into the following years; an impossible date raises EConvertError.
TDateTime TaxDeadline(uint16_t AYear, int32_t AMonth, int ADay);
int QuarterOfDate(TDateTime ADay);
TDateTime QuarterFirstDay(TDateTime ADay);
bool IsQuarterFirstDay(TDateTime ADay);
TDateTime MonthFirstDay(TDateTime ADay);

// NBP publication calendar
TDateTime NbpFirstTableDate();
bool IsNbpHoliday(TDateTime ADay);
bool IsNbpPublicationDay(TDateTime ADay);
TDateTime PreviousNbpPublicationDay(TDateTime ADay);   // strictly before the day
std::vector<TDateTime> NbpPublicationDays(TDateTime AFrom, TDateTime ATo);
