#pragma once
// Whether a date falls in a payroll month.

#include "platform/rtl/DateTime.h"

// False for a zero date.
inline bool DateInMonth(TDateTime ADate, int AYear, int AMonth)
{
    if (ADate == 0)
        return false;
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y == AYear && m == AMonth;
}
