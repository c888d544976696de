/*
 * Asks the gateway about sent returns and files that still wait for a receipt, stores the answers
 * and reports what changed. Check lists the waiting sends, has CheckUpoItems put one question for
 * each, lets ApplyResults store the answers, and ends in Finish, which logs, refreshes open
 * windows and calls the done procedures. In a background run only the questions leave the caller's
 * thread; storing and reporting come back through the application's event loop. FBusy keeps a
 * second check from starting meanwhile, and the shared guard tells a late completion whether the
 * monitor still exists.
 */
#include "efiling/upo/uKrLinkUpoMonitor.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "ledger/core/uKr.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {

const QString UpoCrLf = QStringLiteral("\r\n");

// The program's own exceptions carry their message as a QString; for others the bytes of what()
// are read as UTF-8.
QString UpoExceptionText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

} // namespace

// Names the structure for the gateway's question, for item keys and for messages. Kinds other than
// the two JPK ones fall through to CIT-8.
QString UpoKindStructure(TKrUpoKind AKind)
{
    switch (AKind) {
    case kukJpkKr:
        return QStringLiteral("JPK_KR_PD");
    case kukJpkSt:
        return QStringLiteral("JPK_ST_KR");
    default:
        return QStringLiteral("CIT-8");
    }
}

// A send without a date, SentAt 0, is shown by its title alone.
QString UpoItemCaption(const TKrUpoItem& AItem)
{
    QString text = AItem.Title;
    if (AItem.SentAt != 0)
        text += QStringLiteral(" (wysyłka ") + DateTimeToText(AItem.SentAt) + QLatin1Char(')');
    return text;
}

// The parts together tell sends apart: ids come from separate stores and may coincide, and a new
// reference under the same id gives a new key. File 3 sent as REF-ST gives "JPK_ST_KR|3|REF-ST".
QString UpoItemKey(const TKrUpoItem& AItem)
{
    return Format(QStringLiteral("%s|%d|%s"), UpoKindStructure(AItem.Kind), AItem.Id, AItem.Reference);
}

// Late means strictly more than one day, as dates count in days: exactly 24 hours is not yet late,
// and a send without a date is not late at all.
bool UpoItemIsLate(const TKrUpoItem& AItem, TDateTime AMoment) { return AItem.SentAt != 0 && AMoment - AItem.SentAt > 1.0; }

bool UpoOutcomeHasNews(const TKrUpoOutcome& AOutcome) { return !AOutcome.Accepted.empty() || !AOutcome.Rejected.empty(); }

// Empty if nothing was checked and nothing failed. Failed questions are not in Checked but are in
// Pending, so one unanswered send gives "sprawdzono 0, przyjęte 0, odrzucone 0, w toku 1" and an
// error line.
QString UpoOutcomeSummary(const TKrUpoOutcome& AOutcome)
{
    if (AOutcome.Checked == 0 && AOutcome.Errors.isEmpty())
        return {};
    QString text = Format(QStringLiteral("UPO ksiąg: sprawdzono %d, przyjęte %d, odrzucone %d, w toku %d"), AOutcome.Checked,
                          static_cast<int>(AOutcome.Accepted.size()), static_cast<int>(AOutcome.Rejected.size()),
                          static_cast<int>(AOutcome.Pending.size()));
    for (const TKrUpoItem& item : AOutcome.Accepted)
        text += UpoCrLf + QStringLiteral("  przyjęte: ") + item.Title + QStringLiteral(" (") + item.Reference + QLatin1Char(')');
    for (const TKrUpoItem& item : AOutcome.Rejected)
        text += UpoCrLf + Format(QStringLiteral("  odrzucone: %s (%s) - %s"), item.Title, item.Reference, item.StatusMessage);
    for (const QString& line : AOutcome.Errors)
        text += UpoCrLf + QStringLiteral("  błąd: ") + line;
    return text;
}

// What a background run carries across the threads; counted, so it outlives the monitor if need be.
struct TKrUpoMonitor::TRun {
    // Shared, so the service stays alive while the thread is still asking, whatever its other
    // owners do.
    std::shared_ptr<IKrSubmission> Submission;
    TKrUpoDoneProc OnDone;
    std::vector<TKrUpoItem> Items;
    QString UserName;
    qint32 CompanyId = 0;
    // A plain pointer that does not keep the monitor alive; it may be followed only after
    // Guard->Alive has been found true.
    TKrUpoMonitor* Monitor = nullptr;
    std::shared_ptr<TKrUpoGuard> Guard;
    // Written by the thread before it queues the completion, read by the completion only.
    std::vector<TKrSubmissionResult> Results;
};

TKrUpoMonitor::TKrUpoMonitor(TKrUpoBooksFunc ABooksFunc)
    : FBooksFunc(std::move(ABooksFunc)), FGuard(std::make_shared<TKrUpoGuard>())
{
}

// Does not wait for a running thread. Clearing Alive makes a later completion drop its answers,
// and Cancel asks the current exchange to stop. Destroy the monitor on the application's thread:
// the completion tests Alive there, and elsewhere the monitor could vanish between that test and
// its use.
TKrUpoMonitor::~TKrUpoMonitor()
{
    FGuard->Alive = false;
    FGuard->Cancel.Cancel();
    FGuard.reset();
}

// A failed reading is logged and looks like an empty list, so a caller can't tell the two apart.
// Check reports the same failure as an outcome.
std::vector<TKrUpoItem> TKrUpoMonitor::Pending()
{
    TKrBooksContext* context = BooksContext();
    if (!context)
        return {};
    try {
        return PendingOf(*context);
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("UPO ksiąg: nie odczytano przesyłek w toku: ") + UpoExceptionText(e));
        return {};
    }
}

QString TKrUpoMonitor::ReminderText(const std::vector<TKrUpoItem>& AItems)
{
    if (AItems.empty())
        return {};
    QStringList captions;
    for (const TKrUpoItem& item : AItems)
        captions << UpoItemCaption(item);
    return QStringLiteral("Pobierz UPO: ") + captions.join(QStringLiteral(", "));
}

// Gives for example " - rok 2025", ready to append to a caption; an id of 0, an unknown year or a
// nameless one adds nothing.
QString TKrUpoMonitor::YearCaption(TKrBooksContext& AContext, qint32 AYearId)
{
    TKrYear year;
    if (AYearId == 0 || !AContext.Books().FindYear(AYearId, year))
        return {};
    const QString name = year.DisplayName();
    return name.isEmpty() ? QString() : QStringLiteral(" - rok ") + name;
}

// Lists the current company's waiting sends, and nothing without a connection, a company or the
// schema of the books. Exceptions from the stores pass through, since Pending and Check handle
// them differently.
std::vector<TKrUpoItem> TKrUpoMonitor::PendingOf(TKrBooksContext& AContext) const
{
    std::vector<TKrUpoItem> items;
    if (!AContext.IsConnected() || !AContext.HasCompany() || !AContext.Books().SchemaExists())
        return items;
    const qint32 company = AContext.Company().Id;
    const bool includeTest = ChecksTestGateway();
    // Returns and files carry the same send fields; only their caption differs.
    const auto add = [&](TKrUpoKind AKind, const auto& ASend, const QString& ACaption) {
        TKrUpoItem item;
        item.Kind = AKind;
        item.Id = ASend.Id;
        item.CompanyId = ASend.CompanyId;
        item.Title = ACaption + YearCaption(AContext, ASend.YearId);
        item.Reference = ASend.Reference;
        item.Gateway = ASend.Gateway;
        item.SentAt = ASend.SentAt;
        item.StatusCode = ASend.StatusCode;
        item.StatusMessage = ASend.StatusMessage;
        items.push_back(item);
    };
    // Sends are listed only for a user with the right to send them, judged separately for CIT-8
    // and for the files.
    if (AContext.CitAccess().Cit.Contains(upSend) && AContext.Cit()) {
        for (const TKrCit8Return& r : AContext.Cit()->GetPendingReturns(company, includeTest))
            add(kukCit8, r, r.Caption());
    }
    if (AContext.JpkAccess().CanSend()) {
        const auto addFiles = [&](IKrJpkFileStore* AStore, TKrUpoKind AKind) {
            if (!AStore)
                return;
            for (const TKrJpkFile& f : AStore->GetPendingFiles(company, includeTest))
                add(AKind, f, f.Caption());
        };
        addFiles(AContext.Jpk(), kukJpkKr);
        addFiles(AContext.JpkSt(), kukJpkSt);
    }
    // The stores promise never to list a test-gateway send unless asked; a store that does is not believed.
    if (!includeTest)
        std::erase_if(items, [](const TKrUpoItem& AItem) { return AItem.Gateway == kgwTest; });
    // Oldest first, then by kind, then by id, so sends of the same moment keep one order between
    // checks and the reminder text does not jump about.
    std::stable_sort(items.begin(), items.end(), [](const TKrUpoItem& A, const TKrUpoItem& B) {
        if (A.SentAt != B.SentAt)
            return A.SentAt < B.SentAt;
        if (A.Kind != B.Kind)
            return static_cast<int>(A.Kind) < static_cast<int>(B.Kind);
        return A.Id < B.Id;
    });
    return items;
}

// True means that an outcome was handed to Finish or that a background run was started. False
// means a run is under way, there is no context or nothing waits; AOnDone is not called then. In
// the foreground an exception from a done procedure reaches the caller.
bool TKrUpoMonitor::Check(const TKrUpoDoneProc& AOnDone)
{
    // A second run would ask about the same references again and store their answers twice.
    if (FBusy)
        return false;
    TKrBooksContext* context = BooksContext();
    if (!context)
        return false;
    const qint32 company = context->Company().Id;
    QString userName;
    std::vector<TKrUpoItem> items;
    std::shared_ptr<IKrSubmission> submission;
    try {
        items = PendingOf(*context);
        if (items.empty())
            return false;
        // Service and user name are taken from the context here, on the caller's thread, so the
        // background thread need not touch the context.
        submission = context->SharedSubmission();
        userName = context->BooksAccess().UserName;
    } catch (const std::exception& e) {
        // Finish gets this outcome like that of a completed run, so the failure is logged and the
        // done procedures learn of it.
        TKrUpoOutcome outcome;
        outcome.CompanyId = company;
        outcome.Errors << QStringLiteral("Nie odczytano przesyłek w toku: ") + UpoExceptionText(e);
        Finish(outcome, AOnDone);
        return true;
    }
    if (FRunInBackground) {
        StartBackground(std::move(submission), std::move(items), company, userName, AOnDone);
        return true;
    }
    const std::vector<TKrSubmissionResult> results = CheckUpoItems(submission.get(), items);
    Finish(ApplyResults(company, userName, std::move(items), results), AOnDone);
    return true;
}

// Returns exactly one result per item, in the same order, because ApplyResults pairs them by
// index. A missing service or a failed question therefore becomes an error result instead of being
// skipped. Catching here also keeps an exception from escaping the background thread, which would
// end the program.
std::vector<TKrSubmissionResult> TKrUpoMonitor::CheckUpoItems(IKrSubmission* ASubmission, const std::vector<TKrUpoItem>& AItems)
{
    std::vector<TKrSubmissionResult> results;
    results.reserve(AItems.size());
    for (const TKrUpoItem& item : AItems) {
        if (!ASubmission) {
            results.push_back(KrSubmissionError(QStringLiteral("Program nie ma bramki wysyłki."), 0));
            continue;
        }
        try {
            results.push_back(ASubmission->CheckStatus(UpoKindStructure(item.Kind), item.Reference, item.Gateway));
        } catch (const std::exception& e) {
            results.push_back(KrSubmissionError(UpoExceptionText(e), 0));
        }
    }
    return results;
}

// Hands the run to a new thread and returns at once. The thread and the queued completion share
// the run, so its data lasts until both are done with it.
void TKrUpoMonitor::StartBackground(std::shared_ptr<IKrSubmission> ASubmission, std::vector<TKrUpoItem> AItems, qint32 ACompanyId,
                                    const QString& AUserName, const TKrUpoDoneProc& AOnDone)
{
    auto run = std::make_shared<TRun>();
    run->Submission = std::move(ASubmission);
    run->OnDone = AOnDone;
    run->Items = std::move(AItems);
    run->UserName = AUserName;
    run->CompanyId = ACompanyId;
    run->Monitor = this;
    run->Guard = FGuard;
    // Set before the thread starts and cleared in the completion, both outside the worker thread.
    FBusy = true;
    QThread* thread = QThread::create([run] {
        {
            // Ties the guard's stop request to the work of this thread, so the destructor's Cancel
            // can end an exchange that is waiting.
            TWorkCancelScope cancel(run->Guard->Cancel);
            run->Results = CheckUpoItems(run->Submission.get(), run->Items);
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return; // the program is closing: nobody is left to store the answers
        // With the application object as receiver and a queued connection, the completion runs on
        // the application's thread. Results is complete by the time it is posted.
        QMetaObject::invokeMethod(
            app,
            [run] {
                if (!run->Guard || !run->Guard->Alive)
                    return; // the monitor is gone: its answers are dropped, nothing is stored
                TKrUpoMonitor* monitor = run->Monitor;
                // Cleared before Finish, so a done procedure may start the next check and one that
                // throws does not leave the monitor busy for good.
                monitor->FBusy = false;
                try {
                    monitor->Finish(monitor->ApplyResults(run->CompanyId, run->UserName, run->Items, run->Results), run->OnDone);
                } catch (const std::exception& e) {
                    // Nobody waits for a background run: a failing done procedure is logged, not raised into
                    // the event loop.
                    LogWarning(QStringLiteral("UPO ksiąg: ") + UpoExceptionText(e));
                }
            },
            Qt::QueuedConnection);
    });
    // The monitor keeps no pointer to the thread, so the thread object has to delete itself once
    // it has finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Stores one answer and turns the store's own state back into a common one. kssError means that
// the store took no status from the answer. A missing store raises an exception, which
// ApplyResults books against this item alone.
TKrSubmissionState TKrUpoMonitor::ApplyStatus(TKrBooksContext& AContext, const TKrUpoItem& AItem, const TKrSubmissionResult& AResult,
                                              const QString& AUserName, QString& AText)
{
    // A starting value: the store may put its own text in its place.
    AText = AResult.Text();
    if (AItem.Kind == kukCit8) {
        IKrCitReturnStore* store = AContext.Cit();
        if (!store)
            throw EKrError(QStringLiteral("Księgi nie mają rejestru zeznań CIT-8."));
        TKrCit8State state = c8sSent;
        if (!store->ApplyReturnStatus(AItem.Id, AResult, AUserName, state, AText))
            return kssError;
        // A state other than accepted or rejected means that the send goes on waiting.
        return state == c8sAccepted ? kssAccepted : state == c8sRejected ? kssRejected : kssInProgress;
    }
    IKrJpkFileStore* store = AItem.Kind == kukJpkSt ? AContext.JpkSt() : AContext.Jpk();
    if (!store)
        throw EKrError(QStringLiteral("Księgi nie mają rejestru plików ") + UpoKindStructure(AItem.Kind) + QLatin1Char('.'));
    TKrJpkState state = kjsSent;
    if (!store->ApplyFileStatus(AItem.Id, AResult, AUserName, state, AText))
        return kssError;
    return state == kjsAccepted ? kssAccepted : state == kjsRejected ? kssRejected : kssInProgress;
}

// Sorts the items into accepted, rejected and pending; a failure on one does not stop the rest.
// Take three sends, one accepted, one whose question failed and one whose store throws: Checked is
// 2, Accepted holds 1, Pending 2 and Errors 2.
TKrUpoOutcome TKrUpoMonitor::ApplyResults(qint32 ACompanyId, const QString& AUserName, std::vector<TKrUpoItem> AItems,
                                          const std::vector<TKrSubmissionResult>& AResults)
{
    TKrUpoOutcome outcome;
    outcome.CompanyId = ACompanyId;
    TKrBooksContext* context = BooksContext();
    for (std::size_t i = 0; i < AItems.size(); ++i) {
        TKrUpoItem& item = AItems[i];
        const TKrSubmissionResult& result = AResults[i];
        // Without an answer from the gateway the stored status is left alone, and the item stays
        // pending so that a later check asks again.
        if (result.State == kssCancelled || result.State == kssError) {
            outcome.Errors << item.Title + QStringLiteral(": ") + result.Text();
            outcome.Pending.push_back(item);
            continue;
        }
        try {
            // Counted before storing, so an answer that the store then refuses is still a checked
            // one.
            ++outcome.Checked;
            if (!context)
                throw EKrError(QStringLiteral("Brak kontekstu ksiąg programu."));
            QString text;
            const TKrSubmissionState state = ApplyStatus(*context, item, result, AUserName, text);
            // Compared before the item takes the new values. A send at 300 that gets 300 with the
            // same text is unchanged; a new code or text makes it changed.
            const bool changed = item.StatusCode != result.Code || item.StatusMessage != text;
            if (changed) {
                item.StatusCode = result.Code;
                item.StatusMessage = text;
            }
            switch (state) {
            case kssInProgress:
                outcome.Pending.push_back(item);
                // Updated counts changes among sends still in progress. Accepted and rejected ones
                // count as news by themselves, and Finish refreshes the windows for either.
                if (changed)
                    ++outcome.Updated;
                break;
            case kssAccepted:
                outcome.Accepted.push_back(item);
                break;
            case kssRejected:
                outcome.Rejected.push_back(item);
                break;
            default:
                // The store returned false, so the answer's text is reported as an error and the
                // send stays on the waiting list.
                outcome.Errors << item.Title + QStringLiteral(": ") + text;
                outcome.Pending.push_back(item);
                break;
            }
        } catch (const std::exception& e) {
            outcome.Errors << item.Title + QStringLiteral(": ") + UpoExceptionText(e);
            outcome.Pending.push_back(item);
        }
    }
    return outcome;
}

// Keeps the outcome before anything else, so a done procedure can already read it as the last one.
// Windows are refreshed before the procedures run, and an exception from AOnDone means that
// FOnDone is not called.
void TKrUpoMonitor::Finish(const TKrUpoOutcome& AOutcome, const TKrUpoDoneProc& AOnDone)
{
    FLastOutcome = AOutcome;
    const QString summary = UpoOutcomeSummary(AOutcome);
    // One error makes the whole summary a warning, receipts included. A run in which everything is
    // still in progress logs nothing, which keeps repeated checks out of the log.
    if (!AOutcome.Errors.isEmpty())
        LogWarning(summary);
    else if (UpoOutcomeHasNews(AOutcome))
        LogInfo(summary);
    // Stored statuses that did not change leave open windows as they are.
    if (FRefreshWindows && AOutcome.CompanyId != 0 && (UpoOutcomeHasNews(AOutcome) || AOutcome.Updated > 0))
        RefreshOpenWindows(AOutcome.CompanyId);
    if (AOnDone)
        AOnDone(AOutcome);
    if (FOnDone)
        FOnDone(AOutcome);
}

// Adds up what the three kinds of window report. A failure is logged and gives 0 instead of being
// raised, so Finish still gets to the done procedures.
int TKrUpoMonitor::RefreshOpenWindows(qint32 ACompanyId)
{
    try {
        int count = KrRefreshOpen(KrCit8RefreshOpenSlot(), ACompanyId);
        count += KrRefreshOpen(KrJpkRefreshOpenSlot(), ACompanyId);
        count += KrRefreshOpen(KrJpkStRefreshOpenSlot(), ACompanyId);
        return count;
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("UPO ksiąg: nie odświeżono otwartych okien: ") + UpoExceptionText(e));
        return 0;
    }
}
