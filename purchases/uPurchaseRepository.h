#pragma once
// The program-wide hook the purchase repository calls after a purchase was saved; the purchase record
// itself comes from purchases/model.

#include "purchases/model/uPurchaseInvoice.h"

#include <QString>
#include <functional>

// Called after a purchase was saved, with the saved purchase (its id filled) and whether it had no id
// before. Set and cleared on the main thread.
using TPurchaseSavedHook = std::function<void(const TPurchaseInvoice& AInvoice, bool AIsNew)>;
TPurchaseSavedHook& PurchaseSavedHook();
// What the repository's save does at its end: calls the hook when one is set and ignores its exceptions,
// since the purchase is stored by then.
void NotifyPurchaseSaved(const TPurchaseInvoice& AInvoice, bool AIsNew);
