#pragma once
// Purchases and the list "Korekty do zrobienia" in both directions: the four hooks of the purchases module
// ask the correction ledgers for the tasks an approval, a blocked or done un-approval or a change of an
// approved purchase needs and add them to the list; the run's source action of purchases reverts an approval
// once the ledgers opened their periods.

#include "corrections/uCorrectionTask.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseLinks.h"

#include <QString>
#include <QStringList>

class TDbConnection;

// Offered by correction ledgers that follow purchases.
class ICorrectionPurchaseLedger {
public:
    virtual ~ICorrectionPurchaseLedger() = default;
    // The new open tasks the event on the purchase needs. A task may leave CompanyId 0, LedgerKey empty,
    // SourceKind cskNone and SourceLabel empty: the caller fills them in from the purchase.
    virtual TCorrectionTasks PurchaseTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent) = 0;
};

class TCorrectionPurchases {
public:
    static void Install();
    static void Uninstall();

    // The hooks; each gives the lines the user is shown and never raises for a ledger's or the list's failure.
    static QStringList OnApproved(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser);
    static QStringList OnRevertBlocked(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& ABlocker,
                                       const QString& AUser);
    // Collects now, while the purchase's entries still exist; the commit stores once the un-approval is stored.
    static TPurchaseRevertCommit OnReverting(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser);
    static QStringList OnChanged(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser);

    // The run's action for purchases: reverts the approval of a purchase whose un-approval was blocked.
    static QString UndoApproval(TDbConnection* AConnection, qint32 ACompanyId, qint32 ASourceId, TCorrectionEvent AEvent,
                                const QString& AUser, const QString& AReason);

    static TCorrectionTasks CollectTasks(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent,
                                         QStringList& AErrors);
    static QStringList StoreTasks(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, TCorrectionTasks ATasks,
                                  const QStringList& AErrors, const QString& AUser, const QString& ANote);
    // Trimmed, trailing full stops dropped, blanks left out, joined by "; " with one final ".".
    static QString JoinTexts(const QStringList& ATexts);
    static QString TaskCaption(const TCorrectionTask& ATask);
    static QString DocumentCaption(const TPurchaseInvoice& AInvoice);

    // Above 0 while the run reverts a purchase: the hooks do nothing then.
    static int HookDepth();

private:
    static QStringList AddTasks(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent,
                                const QString& AUser, const QString& ANote);
};
