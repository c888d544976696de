#pragma once
// Suppliers of purchases into the contractor register: the contractor of a purchase's supplier (from its
// FA(3) file when it has one), purchases linked to contractors found by tax number, missing contractors
// created with their bank accounts. Plain functions over the repositories passed in, which must belong to
// one company; they keep no state.

#include "contractors/uContractor.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QString>
#include <QStringList>

class TContractorRepository;
class TPurchaseRepository;

struct TSupplierLinkResult {
    int Created = 0;
    int Linked = 0;
    int Skipped = 0;
    int Accounts = 0;
    // In the order of adding.
    QStringList CreatedNames;
    // Why purchases were skipped, and bank accounts that could not be stored.
    QStringList Messages;
    // Corrections of closed periods the links caused.
    QStringList Corrections;
};

// The seller of an FA(3) text with its bank accounts (factors' accounts left out, each number once).
// False and an empty contractor when the invoice has no seller or the seller no name; a text that cannot
// be read raises the reader's error.
bool SupplierFromInvoiceXml(const QString& AXml, TContractor& AContractor);

// The contractor of the purchase's supplier: from its stored FA(3) file when that reads, else from the
// header. Never fails.
TContractor SupplierContractorFromPurchase(TPurchaseRepository& ARepository, const TPurchaseInvoice& AInvoice);

// Stores the accounts whose numbers the contractor does not have yet; returns how many were stored.
// ECompanyError ends the call; any other failure of an account goes to AErrors and the rest are stored.
int AddSupplierBankAccounts(TContractorRepository& AContractors, int AContractorId, const TContractorBankAccounts& AAccounts,
                            QStringList& AErrors, const QString& ASource = QString());

// Links the purchases without a contractor to the contractors of their suppliers' tax numbers; creates
// none. ANotes gets the corrections the links caused. Returns the number linked.
int LinkSuppliersByTaxId(TPurchaseRepository& ARepository, TContractorRepository& AContractors, const QString& AUser,
                         QStringList& ANotes);

// Links every purchase without a contractor, oldest first, creating the contractors that are missing.
// ECompanyError and the purchase repository's errors end the pass; what was linked stays linked.
TSupplierLinkResult CreateAndLinkSuppliers(TPurchaseRepository& ARepository, TContractorRepository& AContractors,
                                           const QString& AUser);

QString SupplierLinkSummary(const TSupplierLinkResult& AResult);
