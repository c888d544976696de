#pragma once
// The VAT register as a revert ledger of purchases ("EwidencjaVAT"): an un-approval is blocked while the
// purchase has entries in a closed VAT month (JPK_VAT accepted, or sent and awaiting UPO); otherwise the
// un-approval removes all the purchase's entries inside its own transaction.

#include "purchases/model/uPurchaseLinks.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QString>
#include <QStringList>
#include <memory>

class TVatRegisterPurchaseRevert : public IPurchaseRevertLedger {
public:
    explicit TVatRegisterPurchaseRevert(TDbConnection* AConnection);

    // Register errors become EPurchaseLinkError with their message.
    QString Blocker(const TPurchaseInvoice& AInvoice) override;
    QStringList Remove(const TPurchaseInvoice& AInvoice, const QString& AUser) override;

    TVatRegisterRepository& Repository() { return FRepository; }

    static QString LockedText(int AYear, int AMonth, TVatPeriodLock ALock = TVatPeriodLock::vplAccepted);
    // "ewidencja VAT marzec 2026 (zakup)".
    static QString EntryText(const TVatRegisterEntry& AEntry);

private:
    bool HasRegister();

    TDbConnection* FConnection;
    TVatRegisterRepository FRepository;
};

// None without a connection or for a provider the register does not support.
std::shared_ptr<IPurchaseRevertLedger> VatRegisterRevertFactory(TDbConnection* AConnection);
