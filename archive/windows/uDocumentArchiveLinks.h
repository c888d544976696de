#pragma once
// The archive's place in the program: the keyed window DOCUMENTS, the scan and OCR settings actions, and
// the hub's services for the scans of purchase invoices and purchases made from scans.

bool RegisterDocumentArchive();
