#pragma once
// The correction tasks window the documents hub opens by key, registered by the program's wiring.

bool RegisterCorrectionWindows();
