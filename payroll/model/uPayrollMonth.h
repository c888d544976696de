#pragma once
// Whether a date falls in a payroll month; the day the payer's payments of a month are due.

#include "platform/rtl/DateTime.h"

// The ADay of the month after (AYear, AMonth), moved to the next working day when it falls on a Saturday, a
// Sunday or a public holiday (art. 12 § 5 of the tax ordinance): the PIT advance on the 20th, the ZUS
// contributions and the PPK transfer on the 15th. 0 for a month outside 1-12.
TDateTime PayerDueDate(int AYear, int AMonth, int ADay);
inline TDateTime ZusPaymentDueDate(int AYear, int AMonth) { return PayerDueDate(AYear, AMonth, 15); }
inline TDateTime PitPaymentDueDate(int AYear, int AMonth) { return PayerDueDate(AYear, AMonth, 20); }

// False for a zero date.
inline bool DateInMonth(TDateTime ADate, int AYear, int AMonth)
{
    if (ADate == 0)
        return false;
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y == AYear && m == AMonth;
}
