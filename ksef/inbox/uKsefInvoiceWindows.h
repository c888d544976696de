#pragma once
#include "platform/rtl/DateTime.h"

// KSeF in the sales-invoice windows of the documents hub: the company's outbox bound to the window, a
// gateway factory over the hub's KSeF service (after the sign-in step it needs) and the send right.

bool RegisterKsefInvoiceWindows();

// The window "Faktury z KSeF" under the key KSEF_INBOX: the company's checks, its store bound to the window
// and a source factory over the hub's KSeF service after the sign-in step. Called by RegisterKsefInvoiceWindows.
bool RegisterKsefInboxWindow();
// The first day of the first download: the books' transition date, else the first day of the previous month,
// never before 1 February 2026.
TDateTime KsefInboxDefaultFrom(class TDbConnection& AConnection, int ACompanyId, TDateTime AToday);
