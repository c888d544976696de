#pragma once
// What the payroll records and the work schedules both need, kept apart so the two units do not include
// each other: the payroll exceptions and the working-time system.

#include "platform/rtl/Exception.h"

#include <QString>

// Base of every payroll error; FromDb conversions raise it for a code that belongs to no value.
ARDENO_DECLARE_EXCEPTION(EPayrollError, Exception);
// Another user changed or deleted the record in the meantime; the stores own its messages.
ARDENO_DECLARE_EXCEPTION(EPayrollConflictError, EPayrollError);

// Stored as ordinal + 1.
enum class TWorkTimeSystem { wtsBasic, wtsEquivalent };

int WorkTimeSystemToDb(TWorkTimeSystem AValue);
// EPayrollError "Nieznany system czasu pracy: %d." for any other code.
TWorkTimeSystem WorkTimeSystemFromDb(int ACode);
QString WorkTimeSystemText(TWorkTimeSystem AValue);
// The longest shift the system allows: 480 minutes, 720 for the equivalent system.
int WorkTimeSystemMaxShiftMinutes(TWorkTimeSystem AValue);
