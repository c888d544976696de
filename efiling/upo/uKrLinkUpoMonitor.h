#pragma once
// Collects the official receipts (UPO) of the ledger's sends without the user's help: lists the CIT-8
// returns and JPK_KR_PD / JPK_ST_KR files of the current company still waiting for their final status,
// asks the gateway about each one, stores the answers through the document's store, refreshes the open
// windows of those documents and logs a summary. The questions run on a thread of their own; the
// database and the windows are touched on the main thread only.

#include "ledger/cit/uKrCit8.h"
#include "ledger/core/uKrPendingSends.h"
#include "ledger/core/uKrSubmission.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/WorkCancel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TKrBooksContext;

enum class TKrUpoKind { kukCit8, kukJpkKr, kukJpkSt };
using enum TKrUpoKind;

// "JPK_KR_PD", "JPK_ST_KR", else "CIT-8".
QString UpoKindStructure(TKrUpoKind AKind);

// One send waiting for its receipt.
struct TKrUpoItem {
    TKrUpoKind Kind = kukCit8;
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Title;
    QString Reference;
    TKrGateway Gateway = kgwProduction;
    TDateTime SentAt = 0;
    qint32 StatusCode = 0;
    QString StatusMessage;
};

// What one run found.
struct TKrUpoOutcome {
    qint32 CompanyId = 0;
    // Items the gateway answered.
    qint32 Checked = 0;
    // Items still in progress whose code or text changed.
    qint32 Updated = 0;
    std::vector<TKrUpoItem> Accepted;
    std::vector<TKrUpoItem> Rejected;
    // Also the items that could not be checked.
    std::vector<TKrUpoItem> Pending;
    QStringList Errors;
};

using TKrUpoDoneProc = std::function<void(const TKrUpoOutcome&)>;
using TKrUpoBooksFunc = std::function<TKrBooksContext*()>;

// The liveness token shared by a monitor and its background runs; read and written on the main thread.
struct TKrUpoGuard {
    bool Alive = true;
    // Asks a background run to stop when the monitor goes.
    TWorkCancelToken Cancel;
};

// The title, and " (wysyłka <date and time>)" when the send time is known.
QString UpoItemCaption(const TKrUpoItem& AItem);
// "structure|id|reference".
QString UpoItemKey(const TKrUpoItem& AItem);
// Sent more than a day before the moment.
bool UpoItemIsLate(const TKrUpoItem& AItem, TDateTime AMoment);
// At least one item accepted or rejected.
bool UpoOutcomeHasNews(const TKrUpoOutcome& AOutcome);
// The log entry of a run; empty when nothing was answered and nothing failed.
QString UpoOutcomeSummary(const TKrUpoOutcome& AOutcome);

class TKrUpoMonitor {
public:
    explicit TKrUpoMonitor(TKrUpoBooksFunc ABooksFunc);
    // A background run still under way keeps the guard and finds it dead: it stores nothing.
    ~TKrUpoMonitor();
    TKrUpoMonitor(const TKrUpoMonitor&) = delete;
    TKrUpoMonitor& operator=(const TKrUpoMonitor&) = delete;

    bool Busy() const { return FBusy; }
    bool RunInBackground() const { return FRunInBackground; }
    void SetRunInBackground(bool AValue) { FRunInBackground = AValue; }
    bool IncludeTestGateway() const { return FIncludeTestGateway; }
    void SetIncludeTestGateway(bool AValue) { FIncludeTestGateway = AValue; }
    bool RefreshWindows() const { return FRefreshWindows; }
    void SetRefreshWindows(bool AValue) { FRefreshWindows = AValue; }
    const TKrUpoDoneProc& OnDone() const { return FOnDone; }
    void SetOnDone(TKrUpoDoneProc AProc) { FOnDone = std::move(AProc); }
    const TKrUpoOutcome& LastOutcome() const { return FLastOutcome; }
    // The token a run holds until its completion has been handled.
    std::weak_ptr<TKrUpoGuard> Guard() const { return FGuard; }

    // The current company's pending sends; empty without books, and when reading fails (logged).
    std::vector<TKrUpoItem> Pending();
    // "Pobierz UPO: " and the items' captions joined by ", "; empty for no items.
    static QString ReminderText(const std::vector<TKrUpoItem>& AItems);
    // No status questions go to the test gateway.
    static bool TestGatewayAvailable() { return false; }
    // Starts (background) or performs one run. False while busy, without books and with nothing pending.
    bool Check(const TKrUpoDoneProc& AOnDone = {});
    // Refreshes the open CIT-8, JPK_KR_PD and JPK_ST_KR windows of the company; how many there were.
    static int RefreshOpenWindows(qint32 ACompanyId);

private:
    struct TRun;

    bool ChecksTestGateway() const { return FIncludeTestGateway && TestGatewayAvailable(); }
    std::vector<TKrUpoItem> PendingOf(TKrBooksContext& AContext) const;
    void StartBackground(std::shared_ptr<IKrSubmission> ASubmission, std::vector<TKrUpoItem> AItems, qint32 ACompanyId,
                         const QString& AUserName, const TKrUpoDoneProc& AOnDone);
    static std::vector<TKrSubmissionResult> CheckUpoItems(IKrSubmission* ASubmission, const std::vector<TKrUpoItem>& AItems);
    TKrUpoOutcome ApplyResults(qint32 ACompanyId, const QString& AUserName, std::vector<TKrUpoItem> AItems,
                               const std::vector<TKrSubmissionResult>& AResults);
    static TKrSubmissionState ApplyStatus(TKrBooksContext& AContext, const TKrUpoItem& AItem, const TKrSubmissionResult& AResult,
                                          const QString& AUserName, QString& AText);
    void Finish(const TKrUpoOutcome& AOutcome, const TKrUpoDoneProc& AOnDone);
    TKrBooksContext* BooksContext() const { return FBooksFunc ? FBooksFunc() : nullptr; }
    static QString YearCaption(TKrBooksContext& AContext, qint32 AYearId);

    TKrUpoBooksFunc FBooksFunc;
    bool FBusy = false;
    bool FRunInBackground = true;
    bool FIncludeTestGateway = false;
    bool FRefreshWindows = true;
    TKrUpoDoneProc FOnDone;
    TKrUpoOutcome FLastOutcome;
    std::shared_ptr<TKrUpoGuard> FGuard;
};
