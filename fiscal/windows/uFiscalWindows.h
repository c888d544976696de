#pragma once
// The fiscal windows the documents hub opens by key, registered by the program's wiring.

bool RegisterFiscalWindows();
