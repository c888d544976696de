#pragma once
// The payroll calendar: statutory public holidays (the program's one holiday list), working days and the
// working-time norm in hours of a range or a month, and the scaling of a norm to a reduced daily norm.
// Whole days only; the time of day is ignored.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "refdata/calendar/uTaxCalendar.h"

// The year and the month (1..12) of a day.
int YearOfDay(TDateTime ADay);
int MonthOfDay(TDateTime ADay);

bool IsPublicHoliday(TDateTime ADate);
// Monday to Friday that is not a public holiday.
bool IsWorkingDay(TDateTime ADate);
// Both ends included; 0 when the last day precedes the first.
int WorkingDaysBetween(TDateTime AFirst, TDateTime ALast);
// 8 hours per working day, 8 off for a public holiday on a Saturday; never below 0.
int NormHoursBetween(TDateTime AFirst, TDateTime ALast);
int MonthNormHours(int AYear, int AMonth);
// The value scaled from the 480-minute day to ADailyNormMinutes, to whole hundredths (ties to even); a
// norm below 1 minute or of exactly 480 leaves the value as it is.
Currency ScaleToDailyNorm(Currency AValue, int ADailyNormMinutes);
