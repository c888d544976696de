#pragma once
// Readers the payroll store's units share over a TDbRow.

#include "platform/data/DbRow.h"
#include "platform/rtl/DateTime.h"

// A NULL date is 0; a stored date keeps no time of day.
inline TDateTime PayrollRowDay(const TDbRow& ARow, const char* AColumn)
{
    return ARow.IsNull(AColumn) ? TDateTime(0) : DateOf(ARow.DateTime(AColumn));
}

// Only a stored 1 is set: another value written by hand does not count as a yes.
inline bool PayrollRowFlag(const TDbRow& ARow, const char* AColumn)
{
    return ARow.Int(AColumn) == 1;
}

// EPayrollError unless the session user may add to or edit the payroll lists now; the message names the
// right a new record needs or the one an edit needs.
void RequirePayrollWrite(bool ANew);
