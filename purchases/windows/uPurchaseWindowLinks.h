#pragma once
// The purchase windows in the program: the documents hub's keyed window "PURCHASES" (the purchase list of
// the session's company with its repository).

// Registers the window with the hub; called once by the program's wiring.
bool RegisterPurchaseWindows();
