#pragma once
// The KSeF module's services of the documents hub: the session's KSeF connection service and the
// collective-identifier provider of the hub's company.

bool RegisterKsefDocumentServices();
