/*
 * Links purchase events to the list of corrections to do. Install hands four hooks to the
 * purchases module. Each hook asks the registered ledgers for tasks through CollectTasks, and
 * StoreTasks writes them to the list and turns the outcome into lines for the user. In the other
 * direction, the correction run calls UndoApproval to take back an approval that had been blocked.
 * A shared depth counter silences the hooks during that call, so the run's own un-approval does
 * not feed the list again.
 */
#include "corrections/uCorrectionPurchases.h"

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionRepository.h"
#include "corrections/uCorrectionRunner.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uCaughtError.h"
#include "purchases/windows/uPurchaseApproval.h"

namespace {

// Kept as a count, so nested scopes end one by one: from 2 it falls to 1, and the hooks stay
// silent until the outermost scope is gone.
int PurchaseHookDepth = 0;

// Raises the depth for its life, so that the un-approval the run makes adds no tasks of its own.
class TPurchaseHookDepthScope {
public:
    TPurchaseHookDepthScope() { ++PurchaseHookDepth; }
    ~TPurchaseHookDepthScope() { --PurchaseHookDepth; }
    // A copied scope would lower the count twice for one raise, taking it from 1 to -1; the next
    // scope would then reach only 0 and leave the hooks active.
    TPurchaseHookDepthScope(const TPurchaseHookDepthScope&) = delete;
    TPurchaseHookDepthScope& operator=(const TPurchaseHookDepthScope&) = delete;
};

} // namespace

void TCorrectionPurchases::Install()
{
    // The hooks are passed by position: approved, revert blocked, reverting, changed.
    SetPurchaseCorrectionHooks(&OnApproved, &OnRevertBlocked, &OnReverting, &OnChanged);
    TCorrectionRunner::RegisterSourceAction(TCorrectionSourceKind::cskPurchase, &UndoApproval);
}

void TCorrectionPurchases::Uninstall()
{
    ClearPurchaseCorrectionHooks();
    TCorrectionRunner::UnregisterSourceAction(TCorrectionSourceKind::cskPurchase);
}

int TCorrectionPurchases::HookDepth()
{
    return PurchaseHookDepth;
}

QStringList TCorrectionPurchases::OnApproved(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    if (PurchaseHookDepth > 0 || AInvoice.State != TPurchaseState::pstApproved)
        return {};
    return AddTasks(AConnection, AInvoice, TCorrectionEvent::ceApprovedInClosedPeriod, AUser, QString());
}

// ABlocker travels as the note, which StoreTasks puts into the details of tasks that bring none of
// their own. Unlike OnApproved and OnChanged, this hook does not look at the invoice's state.
QStringList TCorrectionPurchases::OnRevertBlocked(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& ABlocker,
                                                  const QString& AUser)
{
    if (PurchaseHookDepth > 0)
        return {};
    return AddTasks(AConnection, AInvoice, TCorrectionEvent::ceRevertBlocked, AUser, ABlocker);
}

// Works in two phases: the ledgers are asked at once, and the returned function writes the tasks
// when the caller runs it. Nothing reaches the list if the caller drops that function.
TPurchaseRevertCommit TCorrectionPurchases::OnReverting(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    if (PurchaseHookDepth > 0)
        return {};
    QStringList errors;
    TCorrectionTasks tasks;
    try {
        tasks = CollectTasks(AConnection, AInvoice, TCorrectionEvent::ceReverted, errors);
    } catch (...) {
        errors << CaughtErrorText(std::current_exception());
    }
    // With errors but no tasks a commit is still returned, because StoreTasks is what logs the
    // errors and shows them to the user.
    if (tasks.isEmpty() && errors.isEmpty())
        return {};
    // Invoice, user, tasks and errors are captured by value, so the caller's objects may change or
    // go before the commit runs. The connection is captured as a bare pointer and must still be
    // alive then.
    return [AConnection, invoice = AInvoice, AUser, tasks, errors] { return StoreTasks(AConnection, invoice, tasks, errors, AUser, QString()); };
}

QStringList TCorrectionPurchases::OnChanged(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    if (PurchaseHookDepth > 0 || AInvoice.State != TPurchaseState::pstApproved)
        return {};
    return AddTasks(AConnection, AInvoice, TCorrectionEvent::ceChangedInClosedPeriod, AUser, QString());
}

QStringList TCorrectionPurchases::AddTasks(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent,
                                           const QString& AUser, const QString& ANote)
{
    QStringList errors;
    TCorrectionTasks tasks;
    try {
        tasks = CollectTasks(AConnection, AInvoice, AEvent, errors);
    } catch (...) {
        errors << CaughtErrorText(std::current_exception());
    }
    return StoreTasks(AConnection, AInvoice, tasks, errors, AUser, ANote);
}

// Asks the ledgers one key at a time, so a failing ledger adds one text to AErrors while the tasks
// of the others are kept.
TCorrectionTasks TCorrectionPurchases::CollectTasks(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent,
                                                    QStringList& AErrors)
{
    TCorrectionTasks result;
    for (const QString& key : TCorrectionLinks::RegisteredKeys()) {
        try {
            const std::shared_ptr<ICorrectionLedger> ledger = TCorrectionLinks::Ledger(AConnection, key);
            // The cast gives null both for a ledger that could not be made and for one that does
            // not follow purchases; either is passed over without an error.
            const auto purchaseLedger = std::dynamic_pointer_cast<ICorrectionPurchaseLedger>(ledger);
            if (!purchaseLedger)
                continue;
            for (TCorrectionTask task : purchaseLedger->PurchaseTasks(AInvoice, AEvent)) {
                if (task.CompanyId == 0)
                    task.CompanyId = AInvoice.CompanyId;
                if (task.LedgerKey.trimmed().isEmpty())
                    task.LedgerKey = ledger->Key();
                // Kind and id are filled in together, so a task that names its own source keeps
                // both. An id without a kind would be refused by the repository's validation.
                if (task.SourceKind == TCorrectionSourceKind::cskNone) {
                    task.SourceKind = TCorrectionSourceKind::cskPurchase;
                    task.SourceId = AInvoice.Id;
                }
                if (task.SourceLabel.trimmed().isEmpty())
                    task.SourceLabel = AInvoice.Number;
                result << task;
            }
        } catch (...) {
            AErrors << Format(QStringLiteral("%s: %s"), key, CaughtErrorText(std::current_exception()));
        }
    }
    return result;
}

// Never throws for a failed write: each failure becomes a text in the error line. ATasks is a copy
// because the loop fills in details and Add replaces each task with its stored row.
QStringList TCorrectionPurchases::StoreTasks(TDbConnection* AConnection, const TPurchaseInvoice& AInvoice, TCorrectionTasks ATasks,
                                             const QStringList& AErrors, const QString& AUser, const QString& ANote)
{
    QStringList added, listed, errors = AErrors;
    if (!ATasks.isEmpty()) {
        try {
            // The constructor throws on a null connection or an unsupported database; the outer
            // catch turns that into one error for the whole batch.
            TCorrectionRepository repository(AConnection);
            for (TCorrectionTask& task : ATasks) {
                if (task.Details.trimmed().isEmpty() && !ANote.trimmed().isEmpty())
                    task.Details = ANote.trimmed();
                const QString caption = TaskCaption(task);
                // Caught per task, so one refused task does not keep the rest off the list.
                try {
                    (repository.Add(task, AUser) ? added : listed) << caption;
                } catch (...) {
                    errors << Format(QStringLiteral("%s: %s"), caption, CaughtErrorText(std::current_exception()));
                }
            }
        } catch (...) {
            errors << CaughtErrorText(std::current_exception());
        }
    }
    QStringList lines;
    if (!added.isEmpty())
        lines << Format(QStringLiteral("Dodano do listy »Korekty do zrobienia«: %s"), JoinTexts(added));
    if (!listed.isEmpty())
        lines << Format(QStringLiteral("Już na liście »Korekty do zrobienia«: %s"), JoinTexts(listed));
    if (!errors.isEmpty()) {
        for (const QString& e : errors)
            LogErrorFmt(QStringLiteral("Korekty do zrobienia - dokument zakupu %s: %s"), DocumentCaption(AInvoice), e);
        lines << Format(QStringLiteral("Lista »Korekty do zrobienia« - błąd: %s"), JoinTexts(errors));
    }
    return lines;
}

// For example, "Korekta VAT.", a blank and "KPiR .." give "Korekta VAT; KPiR.". The loop trims
// again after each dropped stop, so stops separated by spaces go too, and a text of stops alone
// vanishes.
QString TCorrectionPurchases::JoinTexts(const QStringList& ATexts)
{
    QStringList parts;
    for (const QString& t : ATexts) {
        QString s = t.trimmed();
        while (s.endsWith(u'.'))
            s = s.chopped(1).trimmed();
        if (!s.isEmpty())
            parts << s;
    }
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral("; ")) + u'.';
}

QString TCorrectionPurchases::TaskCaption(const TCorrectionTask& ATask)
{
    const QString description = ATask.Description.trimmed();
    if (!description.isEmpty())
        return description;
    return (CorrectionTaskKindText(ATask) + u' ' + CorrectionTaskPeriodText(ATask)).trimmed();
}

QString TCorrectionPurchases::DocumentCaption(const TPurchaseInvoice& AInvoice)
{
    const QString number = AInvoice.Number.trimmed();
    return number.isEmpty() ? Format(QStringLiteral("id %d"), AInvoice.Id) : number;
}

// Only a blocked un-approval calls for action here; for other events the empty text means nothing
// was done. Errors from loading or reverting are not caught and reach the caller.
QString TCorrectionPurchases::UndoApproval(TDbConnection* AConnection, qint32 ACompanyId, qint32 ASourceId, TCorrectionEvent AEvent,
                                           const QString& AUser, const QString& AReason)
{
    if (AEvent != TCorrectionEvent::ceRevertBlocked)
        return QString();
    TPurchaseRepository repository(AConnection, ACompanyId);
    // The purchase is read afresh, as it may have changed since the task was listed; the checks
    // below then answer with a text and leave it untouched.
    TPurchaseInvoice purchase = repository.Load(ASourceId);
    const QString caption = PurchaseDocumentCaption(purchase);
    if (purchase.Rejected || purchase.PreviousProgram)
        return Format(QStringLiteral("dokument zakupu %s jest odrzucony albo z poprzedniego programu - zatwierdzenia nie cofnięto."), caption);
    if (purchase.State != TPurchaseState::pstApproved)
        return Format(QStringLiteral("dokument zakupu %s jest już do sprawdzenia - bez zmian."), caption);
    // RevertApproval is given the purchase already in its target state.
    purchase.State = TPurchaseState::pstToCheck;
    QStringList removed;
    {
        // The block ends the scope right after the revert, and the destructor lowers the depth
        // even if the revert throws.
        const TPurchaseHookDepthScope depth;
        removed = TPurchaseApproval::RevertApproval(&repository, purchase, AUser);
    }
    QString result = Format(QStringLiteral("cofnięto zatwierdzenie dokumentu zakupu %s"), caption);
    if (!removed.isEmpty())
        result += QStringLiteral(" - usunięto wpisy: ") + removed.join(QStringLiteral("; "));
    result += u'.';
    LogInfoFmt(QStringLiteral("Wykonaj korekty - cofnięto zatwierdzenie dokumentu zakupu %s (id %d), użytkownik %s, powód: %s"), caption,
               ASourceId, AUser, AReason);
    return result;
}
