#pragma once
// Open windows hear of every invoice issued in the program (from the invoice window, a pro forma or a
// recurring template), so a list shows it without being reopened. Listeners run on the main thread, after
// the issuing code has finished.

#include <functional>

// One listener per owner; a later one replaces the earlier.
void AddInvoiceIssuedListener(const void* AOwner, std::function<void(int AInvoiceId)> AListener);
void RemoveInvoiceIssuedListener(const void* AOwner);
// Called by the repository once the issued invoice is stored; safe from any thread.
void NotifyInvoiceIssued(int AInvoiceId);
