#pragma once
// Work schedules: the kinds of a planned day.

#include "payroll/model/uPayrollTypes.h"

#include <QString>

// Stored as ordinal + 1.
enum class TScheduleDayKind { sdkWork, sdkFree, sdkSundayHoliday, sdkCompensation };

int ScheduleDayKindToDb(TScheduleDayKind AValue);
// EPayrollError "Nieznany rodzaj dnia harmonogramu: %d." for any other code.
TScheduleDayKind ScheduleDayKindFromDb(int ACode);
// "P", "W5", "WN", "WS".
QString ScheduleDayKindCode(TScheduleDayKind AValue);
QString ScheduleDayKindText(TScheduleDayKind AValue);
// Only a work day is one; the three others are kinds of free day.
bool ScheduleDayKindIsWork(TScheduleDayKind AValue);
