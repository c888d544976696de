#pragma once
// The purchase invoice as the modules outside purchases read it, and the program-wide hook the purchase
// repository calls after a purchase was saved. Only what the contractor checks at document save use is
// here so far; the purchase module builds the rest of its records and the repository around it.

#include "contractors/uContractor.h"

#include <QString>
#include <functional>

struct TPurchaseInvoice {
    int Id = 0;
    int CompanyId = 0;
    bool Rejected = false;
    bool PreviousProgram = false;
    QString Number;
    int ContractorId = 0;
    QString SupplierName;
    QString SupplierCountry;
    QString SupplierTaxId;
    QString KsefNumber;
    bool HasXml = false; // the FA(3) file received from KSeF is stored with the purchase

    // The supplier as a new contractor of the register.
    TContractor SupplierContractor() const;
};

// Called after a purchase was saved, with the saved purchase (its id filled) and whether it had no id
// before. Set and cleared on the main thread.
using TPurchaseSavedHook = std::function<void(const TPurchaseInvoice& AInvoice, bool AIsNew)>;
TPurchaseSavedHook& PurchaseSavedHook();
// What the repository's save does at its end: calls the hook when one is set and ignores its exceptions,
// since the purchase is stored by then.
void NotifyPurchaseSaved(const TPurchaseInvoice& AInvoice, bool AIsNew);
