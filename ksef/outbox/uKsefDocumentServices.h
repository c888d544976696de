#pragma once
// The KSeF module's services of the documents hub: the session's KSeF connection service and the
// collective-identifier provider of the hub's company.

bool RegisterKsefDocumentServices();

class TVerbilDocuments;
// Before KSeF work for a window: a company that signs in by a document signed outside the program signs it now
// when no session can be restored; EKsefAuthError when the user does not (or when asked off the main thread).
void EnsureKsefSignIn(TVerbilDocuments& AHub);
