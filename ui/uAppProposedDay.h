#pragma once
// The day a new record proposes when it is added from a list showing some dates (a year, a month): today
// where the list shows it, else a day of the dates shown, so a record added to last year's list belongs there.

#include "ui/uAppListFilters.h"

// Today where ARange holds it (or has no bounds); else today's day and month in the year of the range's
// nearer end (the 28th of February for the 29th in another year), kept inside the range.
TDateTime ProposedDayIn(const TAppDateRange& ARange, TDateTime AToday);
// ProposedDayIn for the whole year AYear; AYear 0 (every year): today.
TDateTime ProposedDayOfYear(int AYear, TDateTime AToday);
