#pragma once
#include "platform/rtl/DateTime.h"

#include <functional>

class TVerbilDocuments;
class TfrmKsefInbox;

// KSeF in the sales-invoice windows of the documents hub: the company's outbox bound to the window, a
// gateway factory over the hub's KSeF service (after the sign-in step it needs) and the send right.

bool RegisterKsefInvoiceWindows();

// The window "Faktury z KSeF" under the key KSEF_INBOX: the company's checks, its store bound to the window
// and a source factory over the hub's KSeF service after the sign-in step. Called by RegisterKsefInvoiceWindows.
bool RegisterKsefInboxWindow();
// The first day of the first download: the start of the company's books (0: none), else the first day of the
// previous month, never before 1 February 2026.
TDateTime KsefInboxDefaultFrom(TDateTime ABooksStart, TDateTime AToday);

// What the inbox needs of modules above this one, filled by the program's wiring: the start of the company's
// books (0 or empty: unknown), and the callbacks given to the new window after Initialize (the document
// opener, refreshing the lists after a transfer, registry checks, PLN values, contractors).
struct TKsefInboxWiring {
    std::function<TDateTime(TVerbilDocuments&)> BooksStart;
    std::function<void(TVerbilDocuments&, TfrmKsefInbox&)> Wire;
};
TKsefInboxWiring& KsefInboxWiring();
