#pragma once
// Gives the JPK_V7 window the month's reconciliation with KSeF: the check it runs before a file is created and
// the reconciliation window of its command.

#include "vat/windows/uJpkVatForm.h"

class TDbConnection;

// The check as the JPK_V7 window asks for it: whether there are errors, and the summary.
TJpkKsefCheck CheckMonthWithKsef(TDbConnection& AConnection, qint32 ACompanyId, int AYear, int AMonth, bool ACashMethod);
void InstallKsefReconciliationHooks();
