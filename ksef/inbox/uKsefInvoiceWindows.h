#pragma once
// KSeF in the sales-invoice windows of the documents hub: the company's outbox bound to the window, a
// gateway factory over the hub's KSeF service (after the sign-in step it needs) and the send right.

bool RegisterKsefInvoiceWindows();
