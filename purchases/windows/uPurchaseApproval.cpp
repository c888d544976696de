/*
 * Moves purchase documents into and out of the approved state. Approve and Revert take the ids one
 * by one: load, skip what cannot move, change State in memory, then store, so a refused document
 * leaves an entry in the result and the loop goes on. Approving checks the vehicles before the
 * save and asks the correction hook after it. Reverting looks for a blocker first, then saves and
 * clears the ledgers in one savepoint, and runs the hook's commit last. Failures of the hooks
 * become texts for the user.
 */
#include "purchases/windows/uPurchaseApproval.h"

#include "assets/vehicles/uVehicleMileageRepository.h"
#include "db/uCompany.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uCaughtError.h"
#include "users/uUsers.h"

#include <exception>
#include <functional>

namespace {

TPurchaseRepository& RequirePurchaseRepository(TPurchaseRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Zatwierdzanie dokumentów zakupu wymaga repozytorium faktur zakupu."));
    return *ARepository;
}

// Approve and Revert call this before their loops, outside DocumentStep, so a missing right raises
// to the caller instead of becoming one error entry per document.
void RequireApprovalRight()
{
    RequireSessionRight<EPurchaseError>(QStringLiteral("PURCHASES"), upEdit);
}

// Blank texts are dropped because the callers put a caption before each text or join them with
// blanks.
QStringList CleanHookTexts(const QStringList& ATexts)
{
    QStringList result;
    for (const QString& t : ATexts)
        if (!t.trimmed().isEmpty())
            result << t.trimmed();
    return result;
}

// Logs a hook's failure with ALogFormat (caption, message) and gives the one text the caller shows.
QStringList HookFailure(const QString& ALogFormat, const TPurchaseInvoice& AInvoice, std::exception_ptr AError)
{
    const QString message = CaughtErrorText(AError);
    LogErrorFmt(ALogFormat, PurchaseDocumentCaption(AInvoice), message);
    return {Format(QStringLiteral("Nie sprawdzono korekt do zrobienia: %s"), message)};
}

// Asked only after a ledger has blocked the revert, so the notes describe what to correct instead;
// the texts are appended to the blocking reason.
QStringList BlockedRevertCorrections(TPurchaseRepository& ARepository, const TPurchaseInvoice& AInvoice, const QString& AReason,
                                     const QString& AUser)
{
    const TPurchaseBlockedRevertHook hook = PurchaseBlockedRevertHook();
    if (!hook)
        return {};
    try {
        return CleanHookTexts(hook(&ARepository.Connection(), AInvoice, AReason, AUser));
    } catch (...) {
        return HookFailure(QStringLiteral("Cofnięcie zatwierdzenia dokumentu zakupu %s zablokowane - błąd haka korekt: %s"), AInvoice,
                           std::current_exception());
    }
}

// Called before the document is saved, so the hook still finds the data as it was while approved.
// What it returns is run by RunRevertCommit after the savepoint has succeeded.
TPurchaseRevertCommit RevertingCommit(TPurchaseRepository& ARepository, const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    const TPurchaseRevertHook hook = PurchaseRevertHook();
    if (!hook)
        return {};
    try {
        return hook(&ARepository.Connection(), AInvoice, AUser);
    } catch (...) {
        // The failure reaches the caller as a correction text once the revert is stored.
        const QStringList texts = HookFailure(QStringLiteral("Cofnięcie zatwierdzenia dokumentu zakupu %s - błąd haka korekt: %s"),
                                              AInvoice, std::current_exception());
        // The texts are captured by value, because the commit runs after this function has
        // returned.
        return [texts] { return texts; };
    }
}

// An empty commit means there is no hook or the hook has nothing to write.
QStringList RunRevertCommit(const TPurchaseRevertCommit& ACommit, const TPurchaseInvoice& AInvoice)
{
    if (!ACommit)
        return {};
    try {
        return CleanHookTexts(ACommit());
    } catch (...) {
        return HookFailure(QStringLiteral("Cofnięcie zatwierdzenia dokumentu zakupu %s - błąd zapisu korekt: %s"), AInvoice,
                           std::current_exception());
    }
}

// One document's step of Approve and Revert: its refusals become an error entry under ACaption and false;
// any other failure ends the loop.
bool DocumentStep(TPurchaseApprovalResult& AResult, const QString& ACaption, const std::function<void()>& AStep)
{
    // Only EPurchaseError and ECompanyError count as a refusal of this one document. Anything
    // else, such as a lost database connection, passes through and stops the caller's loop.
    try {
        AStep();
        return true;
    } catch (const EPurchaseError& e) {
        AResult.AddError(ACaption, e.Message());
    } catch (const ECompanyError& e) {
        AResult.AddError(ACaption, e.Message());
    }
    return false;
}

} // namespace

void TPurchaseApprovalResult::AddError(const QString& ACaption, const QString& AMessage)
{
    if (!AMessage.trimmed().isEmpty())
        Errors << ACaption + QStringLiteral(": ") + AMessage.trimmed();
}

void TPurchaseApprovalResult::AddWarning(const QString& ACaption, const QString& AMessage)
{
    if (!AMessage.trimmed().isEmpty())
        Warnings << ACaption + QStringLiteral(": ") + AMessage.trimmed();
}

QString PurchaseDocumentCaption(const TPurchaseInvoice& AInvoice)
{
    const QString number = AInvoice.Number.trimmed();
    return number.isEmpty() ? ApprovalIdCaption(AInvoice.Id) : number;
}

QString ApprovalIdCaption(int AId)
{
    return Format(QStringLiteral("id %d"), AId);
}

TPurchaseApprovalResult TPurchaseApproval::Approve(TPurchaseRepository* ARepository, const QList<int>& AIds,
                                                   const QList<TVehicle>& AVehicles, const QString& AUser)
{
    TPurchaseRepository& repo = RequirePurchaseRepository(ARepository);
    RequireApprovalRight();
    TPurchaseApprovalResult r;
    for (int id : AIds) {
        TPurchaseInvoice p;
        // The number is unknown until the load succeeds, so a failure here is reported under the
        // id.
        if (!DocumentStep(r, ApprovalIdCaption(id), [&] { p = repo.Load(id); }))
            continue;
        // An id given twice is changed the first time and counted as skipped the second, because
        // the fresh load then finds it approved.
        if (p.State == TPurchaseState::pstApproved || p.Rejected || p.PreviousProgram) {
            ++r.Skipped;
            continue;
        }
        // Set before the vehicle check, since CheckVehicles adds the mileage warning only for a
        // document whose State is approved.
        p.State = TPurchaseState::pstApproved;
        const QString caption = PurchaseDocumentCaption(p);
        const TPurchaseVehicleCheck check = CheckVehicles(&repo, p, AVehicles);
        // An error stops the document before anything is written; a warning waits until the save
        // has succeeded.
        if (!check.Error.trimmed().isEmpty()) {
            r.AddError(caption, check.Error);
            continue;
        }
        if (!DocumentStep(r, caption, [&] { repo.Save(p, AUser); }))
            continue;
        ++r.Changed;
        r.LastId = p.Id;
        r.AddWarning(caption, check.Warning);
        // Runs after the save, because the hook is told about a stored approval. It needs no
        // DocumentStep for the hook's own failures: ApprovalCorrections turns them into texts.
        for (const QString& t : ApprovalCorrections(&repo, p, AUser))
            r.AddWarning(caption, t);
    }
    return r;
}

TPurchaseApprovalResult TPurchaseApproval::Revert(TPurchaseRepository* ARepository, const QList<int>& AIds, const QString& AUser)
{
    TPurchaseRepository& repo = RequirePurchaseRepository(ARepository);
    RequireApprovalRight();
    TPurchaseApprovalResult r;
    for (int id : AIds) {
        TPurchaseInvoice p;
        if (!DocumentStep(r, ApprovalIdCaption(id), [&] { p = repo.Load(id); }))
            continue;
        if (p.State != TPurchaseState::pstApproved || p.Rejected || p.PreviousProgram) {
            ++r.Skipped;
            continue;
        }
        // RevertApproval stores the invoice as it receives it, so the new state has to be in place
        // before the call.
        p.State = TPurchaseState::pstToCheck;
        const QString caption = PurchaseDocumentCaption(p);
        QStringList removed, corrections;
        if (!DocumentStep(r, caption, [&] { removed = RevertApproval(&repo, p, AUser, corrections); }))
            continue;
        ++r.Changed;
        r.LastId = p.Id;
        if (!removed.isEmpty())
            r.Removed << caption + QStringLiteral(": ") + removed.join(QStringLiteral("; "));
        for (const QString& t : corrections)
            r.AddWarning(caption, t);
    }
    return r;
}

QStringList TPurchaseApproval::RevertApproval(TPurchaseRepository* ARepository, TPurchaseInvoice& AInvoice, const QString& AUser,
                                              QStringList& ACorrections)
{
    TPurchaseRepository& repo = RequirePurchaseRepository(ARepository);
    // Cleared before the first possible refusal, so a caller never reads corrections left from an
    // earlier document.
    ACorrections.clear();
    RequireApprovalRight();

    // What blocks the revert, the first that applies.
    QString blocker;
    bool ledgerBlock = false;
    QList<std::shared_ptr<IPurchaseRevertLedger>> ledgers;
    for (const TPurchaseLine& l : AInvoice.Lines)
        if (l.FixedAssetId != 0) {
            blocker = QStringLiteral("Z dokumentu utworzono kartę środka trwałego / WNiP - usuń najpierw kartę (albo odłącz ją od "
                                     "dokumentu), zanim cofniesz zatwierdzenie.");
            break;
        }
    // The register is queried here only while no ledger is registered under this name; once one
    // is, its own Blocker answers for the VAT entries.
    if (blocker.isEmpty() && !IsPurchaseRevertLedgerRegistered(QStringLiteral("EwidencjaVAT")) && repo.IsInVatRegister(AInvoice.Id))
        blocker = QStringLiteral("Dokument jest ujęty w ewidencji VAT - usuń jego wpisy w oknie JPK_VAT, zanim cofniesz zatwierdzenie.");
    if (blocker.isEmpty()) {
        // Created once and used twice: the same objects answer Blocker here and do Remove inside
        // the savepoint.
        ledgers = CreatePurchaseRevertLedgers(&repo.Connection());
        for (const std::shared_ptr<IPurchaseRevertLedger>& ledger : ledgers) {
            try {
                blocker = ledger->Blocker(AInvoice).trimmed();
                // Stays false when Blocker raises instead of answering, so the correction hook is
                // asked only about a reason a ledger really gave.
                ledgerBlock = !blocker.isEmpty();
            } catch (const EPurchaseLinkError& e) {
                blocker = e.Message();
            }
            if (!blocker.isEmpty())
                break;
        }
    }
    if (!blocker.isEmpty()) {
        if (ledgerBlock) {
            const QStringList notes = BlockedRevertCorrections(repo, AInvoice, blocker, AUser);
            if (!notes.isEmpty())
                blocker += QLatin1Char(' ') + notes.join(QLatin1Char(' '));
        }
        throw EPurchaseError(blocker);
    }

    // Must come before the save and the removals; afterwards the hook could no longer see the
    // entries that are about to go.
    const TPurchaseRevertCommit commit = RevertingCommit(repo, AInvoice, AUser);
    // The document and every ledger's removal as one unit; inside a caller's transaction a savepoint, so a
    // failing ledger undoes the others' removals without ending that transaction.
    TPurchaseInvoice saved = AInvoice;
    QStringList removed;
    try {
        RunInSavepoint(repo.Connection(), [&] {
            // Saved before the ledgers are cleared, so each Remove gets the document as stored.
            // The copy keeps the caller's invoice untouched if a later ledger raises.
            repo.Save(saved, AUser);
            for (const std::shared_ptr<IPurchaseRevertLedger>& ledger : ledgers)
                removed << ledger->Remove(saved, AUser);
        });
    } catch (const EPurchaseLinkError& e) {
        // Translated so that Revert's DocumentStep records it for this document and goes on with
        // the next id.
        throw EPurchaseError(e.Message());
    }
    // Reached only when the whole unit succeeded. The commit follows it, and its failure can no
    // longer undo the revert: it ends up as a correction text.
    AInvoice = saved;
    ACorrections = RunRevertCommit(commit, AInvoice);
    return removed;
}

QStringList TPurchaseApproval::RevertApproval(TPurchaseRepository* ARepository, TPurchaseInvoice& AInvoice, const QString& AUser)
{
    QStringList corrections;
    return RevertApproval(ARepository, AInvoice, AUser, corrections);
}

QStringList TPurchaseApproval::ApprovalCorrections(TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                                                   const QString& AUser)
{
    TPurchaseRepository& repo = RequirePurchaseRepository(ARepository);
    const TPurchaseApprovalHook hook = PurchaseApprovalHook();
    if (!hook || AInvoice.State != TPurchaseState::pstApproved)
        return {};
    try {
        return CleanHookTexts(hook(&repo.Connection(), AInvoice, AUser));
    } catch (...) {
        return HookFailure(QStringLiteral("Zatwierdzenie dokumentu zakupu %s - błąd haka korekt: %s"), AInvoice, std::current_exception());
    }
}

TPurchaseVehicleCheck TPurchaseApproval::CheckVehicles(TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                                                       const QList<TVehicle>& AVehicles)
{
    TPurchaseVehicleCheck check = CheckPurchaseVehicle(AInvoice, AVehicles);
    // The two warnings are joined with a blank and trimmed, so either of them may be empty.
    if (AInvoice.State == TPurchaseState::pstApproved)
        check.Warning = (check.Warning + QLatin1Char(' ') + MileageWarning(ARepository, AInvoice, AVehicles)).trimmed();
    return check;
}

QString TPurchaseApproval::MileageWarning(TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                                          const QList<TVehicle>& AVehicles)
{
    if (!ARepository)
        return QString();
    TDbConnection& connection = ARepository->Connection();
    // MileageLogWarning decides which vehicles and days to ask about; the function passed in
    // answers for one vehicle and the month of that day.
    return MileageLogWarning(AInvoice, AVehicles, [&connection](int AVehicleId, TDateTime ADay) {
        return TVehicleMileageRepository::MonthWarning(connection, AVehicleId, ADay);
    });
}
