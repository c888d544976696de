#pragma once
// The purchase windows in the program: the documents hub's keyed window "PURCHASES" (the purchase list of
// the session's company with its repository).

#include <functional>

class TVerbilDocuments;
class TfrmPurchases;

// Registers the window with the hub; called once by the program's wiring.
bool RegisterPurchaseWindows();

// The list's callbacks that come from modules above this one (VAT proportion, supplier check, contractor
// creation, scans): filled by the program's wiring, run on the new list after its repository and before
// Initialize. Empty: the list goes without them.
std::function<void(TVerbilDocuments&, TfrmPurchases&)>& PurchaseListWiring();
