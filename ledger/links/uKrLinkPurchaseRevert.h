#pragma once
// The books' side of withdrawing a purchase approval: the purchase's current ledger documents may go
// only while they wait unapproved in the journal buffer, in an open year and period, edited by nobody.

#include "ledger/core/uKrJournalRepository.h"
#include "purchases/model/uPurchaseLinks.h"

#include <memory>

class TKrPurchaseRevertLedger : public IPurchaseRevertLedger {
public:
    // EArgumentNilException without the journal repository (not owned).
    explicit TKrPurchaseRevertLedger(TKrJournalRepository* AJournals);

    // The documents that neither correct another one nor are corrected by one of the list, in order.
    static TKrDocuments CurrentOf(const TKrDocuments& ADocuments);

    QString Blocker(const TPurchaseInvoice& AInvoice) override;
    // Checks every document before deleting any; a refusal is raised as EPurchaseLinkError. Deletes with
    // the journal's delete right on the journal's connection, inside the caller's transaction.
    QStringList Remove(const TPurchaseInvoice& AInvoice, const QString& AUser) override;

private:
    TKrDocuments CurrentDocuments(const TPurchaseInvoice& AInvoice);
    QString Check(const TKrDocument& ADocument);

    TKrJournalRepository* FJournals;
};

struct TKrPurchaseRevert {
    static std::shared_ptr<IPurchaseRevertLedger> Factory(TKrJournalRepository* AJournals);
    // Registers "VerbilDziennik" over the repository; EArgumentNilException without one.
    static void Register(TKrJournalRepository* AJournals);
    // Only for the repository registered (or null): another one leaves the registration alone.
    static void Unregister(TKrJournalRepository* AJournals);
};
