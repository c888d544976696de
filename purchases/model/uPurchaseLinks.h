#pragma once
// Where the books plug into purchases: ledger accounts of purchase lines, the ledgers whose entries go
// when an approval is reverted, the revenue-and-expense ledger update (none is installed: its null
// object answers), the four correction hooks, and the fingerprint of what a purchase means to the books.
// The slots are process-wide: the supplying modules set them at start and clear them when they stop.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(EPurchaseLinkError, Exception);

struct TPurchaseAccount {
    QString Number;
    QString Name;

    QString Caption() const;
};

TPurchaseAccount MakePurchaseAccount(const QString& ANumber, const QString& AName);

// What an update of the revenue-and-expense ledger would do.
struct TPurchaseLedgerPreview {
    QString Message;
    QString EntryText;
    bool Changed = false;
    QString ChangesText;
    QString Notes;
};

class IPurchaseLedgerSync {
public:
    virtual ~IPurchaseLedgerSync() = default;
    virtual bool SchemaExists() = 0;
    virtual TPurchaseLedgerPreview Prepare(const TPurchaseInvoice& AInvoice) = 0;
    virtual void Apply(const QString& AUser) = 0;
};

class IPurchaseAccounts {
public:
    virtual ~IPurchaseAccounts() = default;
    virtual bool HasBooks(int ACompanyId, TDateTime ADay) = 0;
    // An empty text and the account filled when the account may be used on a purchase line, else why not.
    virtual QString CheckAccount(int ACompanyId, TDateTime ADay, const QString& ANumber, TPurchaseAccount& AAccount) = 0;
    // True when the user chose an account.
    virtual bool PickAccount(int ACompanyId, TDateTime ADay, TPurchaseAccount& AAccount) = 0;
};

class IPurchaseRevertLedger {
public:
    virtual ~IPurchaseRevertLedger() = default;
    // Empty when the ledger lets the approval be reverted, else why not.
    virtual QString Blocker(const TPurchaseInvoice& AInvoice) = 0;
    // Removes the purchase's entries; returns texts naming what went.
    virtual QStringList Remove(const TPurchaseInvoice& AInvoice, const QString& AUser) = 0;
};

// The one ledger sync of the program: there is no revenue-and-expense ledger to update.
class TNoPurchaseLedgerSync : public IPurchaseLedgerSync {
public:
    bool SchemaExists() override;
    TPurchaseLedgerPreview Prepare(const TPurchaseInvoice& AInvoice) override;
    void Apply(const QString& AUser) override;
};

using TPurchaseAccountsFactory = std::function<std::shared_ptr<IPurchaseAccounts>(TDbConnection* AConnection)>;
using TPurchaseRevertLedgerFactory = std::function<std::shared_ptr<IPurchaseRevertLedger>(TDbConnection* AConnection)>;
using TPurchaseLedgerSyncFactory = std::function<std::shared_ptr<IPurchaseLedgerSync>(TDbConnection* AConnection)>;

// Writes the corrections a revert hook prepared, once the revert is stored; returns their descriptions.
using TPurchaseRevertCommit = std::function<QStringList()>;

// Correction hooks; each returns notes about corrections to make, the revert hook the commit to run once
// the revert is stored (or none).
using TPurchaseApprovalHook =
    std::function<QStringList(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser)>;
using TPurchaseBlockedRevertHook = std::function<QStringList(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice,
                                                             const QString& ABlocker, const QString& AUser)>;
using TPurchaseRevertHook =
    std::function<TPurchaseRevertCommit(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser)>;
using TPurchaseChangeHook =
    std::function<QStringList(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser)>;

bool HasPurchaseLedgerSync();
// The installed sync, or the null object when there is none.
std::shared_ptr<IPurchaseLedgerSync> CreatePurchaseLedgerSync(TDbConnection* AConnection);

void SetPurchaseAccountsFactory(TPurchaseAccountsFactory AFactory);
void ClearPurchaseAccountsFactory();
// Null when no factory is installed.
std::shared_ptr<IPurchaseAccounts> CreatePurchaseAccounts(TDbConnection* AConnection);

// Names are compared trimmed and without regard to case; a name registered again gets the new factory.
void RegisterPurchaseRevertLedger(const QString& AName, TPurchaseRevertLedgerFactory AFactory);
void UnregisterPurchaseRevertLedger(const QString& AName);
bool IsPurchaseRevertLedgerRegistered(const QString& AName);
// In registration order; factories that give nothing are skipped.
QList<std::shared_ptr<IPurchaseRevertLedger>> CreatePurchaseRevertLedgers(TDbConnection* AConnection);

void SetPurchaseCorrectionHooks(TPurchaseApprovalHook AApproval, TPurchaseBlockedRevertHook ABlockedRevert,
                                TPurchaseRevertHook ARevert, TPurchaseChangeHook AChange);
void ClearPurchaseCorrectionHooks();
// Empty when none is set; the callers skip an empty hook.
TPurchaseApprovalHook PurchaseApprovalHook();
TPurchaseBlockedRevertHook PurchaseBlockedRevertHook();
TPurchaseRevertHook PurchaseRevertHook();
TPurchaseChangeHook PurchaseChangeHook();

// The day for account look-ups: the purchase date, else the issue date.
TDateTime PurchaseAccountDate(const TPurchaseInvoice& AInvoice);
// Everything of a recalculated copy that the books read; notes, state and stamps are left out.
QString PurchaseLedgerFingerprint(const TPurchaseInvoice& AInvoice);
bool PurchaseLedgerDataDiffers(const TPurchaseInvoice& AStored, const TPurchaseInvoice& ASaved);
