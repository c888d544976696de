#pragma once
// The archive's place in the program: the keyed window DOCUMENTS, the scan and OCR settings actions, and
// the hub's services for the scans of purchase invoices and purchases made from scans.

struct TVerbilSession;

bool RegisterDocumentArchive();
// Puts the session's database on its archive folder's list of users (run as each session's modules are
// linked); false when there is no archive, no folder yet, or its list cannot be written.
bool JoinArchiveFolderUsers(const TVerbilSession& ASession);
