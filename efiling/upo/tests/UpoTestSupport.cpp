/*
 * Stands in for the document stores and the sending service, so a status check can run without a
 * gateway, and builds the books it runs on. The fake stores hold the waiting sends in plain
 * vectors, record a call before they fail or answer it, and drop a send once it is accepted or
 * rejected. The fake service answers by reference and can hold a question open; its state sits
 * behind one mutex, because the question may come from a background thread while the test thread
 * changes the answers. The fixture ties these to a context with one current company and a second
 * one to switch to.
 */
#include "UpoTestSupport.h"

#include "db/testing/LogText.h"
#include "db/uLogger.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/WorkCancel.h"

#include <QFile>
#include <QTest>

// Gives 1 for a send still waiting, 2 for accepted and 3 for rejected, which each fake store turns
// into its own state type. On false AOrdinal is left as it was, so a caller must test the result
// first.
bool UpoFakeState(TKrSubmissionState AState, int& AOrdinal)
{
    switch (AState) {
    case kssSent:
    case kssInProgress:
        AOrdinal = 1;
        return true;
    case kssAccepted:
        AOrdinal = 2;
        return true;
    case kssRejected:
        AOrdinal = 3;
        return true;
    default:
        return false;
    }
}

std::vector<TKrCit8Return> TUpoFakeCitStore::GetPendingReturns(qint32 ACompanyId, bool AIncludeTestGateway)
{
    // Noted before the scripted failure, so a listing that throws still shows what it was asked.
    AskedIncludeTest << AIncludeTestGateway;
    if (!ListFailure.isEmpty())
        throw EKrError(ListFailure);
    // The list is cut down by company alone. A test-gateway send comes back even when the flag is
    // false, which leaves the monitor's own filter something to remove.
    std::vector<TKrCit8Return> result;
    for (const TKrCit8Return& r : Returns)
        if (r.CompanyId == ACompanyId) result.push_back(r);
    return result;
}

bool TUpoFakeCitStore::ApplyReturnStatus(qint32 AReturnId, const TKrSubmissionResult& AResult, const QString& AUserName,
                                         TKrCit8State& AState, QString& AText)
{
    // Recorded ahead of ApplyFailures, so a refused call counts too; the thread shows where the
    // monitor did its storing.
    Calls.push_back({AReturnId, AResult, AUserName, QThread::currentThread()});
    if (ApplyFailures.contains(AReturnId))
        throw EKrError(ApplyFailures.value(AReturnId));
    // Filled in before the state is judged, so the caller has a text to report even when false is
    // returned.
    AText = AResult.Text();
    int ordinal = 0;
    if (!UpoFakeState(AResult.State, ordinal))
        return false;
    AState = ordinal == 2 ? c8sAccepted : ordinal == 3 ? c8sRejected : c8sSent;
    // An accepted or rejected return waits no longer.
    if (ordinal != 1)
        std::erase_if(Returns, [AReturnId](const TKrCit8Return& R) { return R.Id == AReturnId; });
    return true;
}

std::vector<TKrJpkFile> TUpoFakeJpkStore::GetPendingFiles(qint32 ACompanyId, bool AIncludeTestGateway)
{
    AskedIncludeTest << AIncludeTestGateway;
    if (!ListFailure.isEmpty())
        throw EKrError(ListFailure);
    std::vector<TKrJpkFile> result;
    for (const TKrJpkFile& f : Files)
        if (f.CompanyId == ACompanyId) result.push_back(f);
    return result;
}

bool TUpoFakeJpkStore::ApplyFileStatus(qint32 AFileId, const TKrSubmissionResult& AResult, const QString& AUserName,
                                       TKrJpkState& AState, QString& AText)
{
    Calls.push_back({AFileId, AResult, AUserName, QThread::currentThread()});
    if (ApplyFailures.contains(AFileId))
        throw EKrError(ApplyFailures.value(AFileId));
    AText = AResult.Text();
    int ordinal = 0;
    if (!UpoFakeState(AResult.State, ordinal))
        return false;
    AState = ordinal == 2 ? kjsAccepted : ordinal == 3 ? kjsRejected : kjsSent;
    // Same rule as for the returns: ordinals 2 and 3 take the file off the waiting list, 1 leaves
    // it for the next check.
    if (ordinal != 1)
        std::erase_if(Files, [AFileId](const TKrJpkFile& F) { return F.Id == AFileId; });
    return true;
}

TKrSubmissionResult TUpoFakeSubmission::Send(const TKrSubmissionRequest&) { return KrSubmissionCancelled(); }

TKrSubmissionResult TUpoFakeSubmission::CheckStatus(const QString& AStructure, const QString& AReference, TKrGateway AGateway)
{
    // The lock is held through the whole question except inside wait_for, which gives it up while
    // waiting. That lets the test thread call Asked, Answer or Release during a held question.
    std::unique_lock<std::mutex> lock(FLock);
    // Noted before the hold, so a test can wait for Asked to grow and know that the question has
    // arrived but is not yet answered.
    FAsked << AStructure + u'|' + AReference + u'|' + KrGatewayCode(AGateway);
    FThreads << QThread::currentThread();
    while (FHeld) {
        if (FHeldAsTheNetwork && WorkCancelRequested()) {
            ++FStopped;
            throw EKrError(QStringLiteral("Przerwano."));
        }
        // A stop request does not signal FReleased, so the wait wakes every 20 ms to look for one;
        // Release ends it sooner.
        FReleased.wait_for(lock, std::chrono::milliseconds(20));
    }
    // Counts questions that got past the hold, including those that then throw a scripted failure,
    // but not the stopped ones.
    ++FAnswered;
    if (FFailures.contains(AReference))
        throw EKrError(FFailures.value(AReference));
    return FAnswers.value(AReference, KrSubmissionAnswer(kssInProgress, 300, QStringLiteral("Trwa weryfikacja")));
}

void TUpoFakeSubmission::Answer(const QString& AReference, const TKrSubmissionResult& AResult)
{
    std::lock_guard<std::mutex> lock(FLock);
    FAnswers.insert(AReference, AResult);
}

void TUpoFakeSubmission::Fail(const QString& AReference, const QString& AMessage)
{
    std::lock_guard<std::mutex> lock(FLock);
    FFailures.insert(AReference, AMessage);
}

void TUpoFakeSubmission::Hold(bool AAsTheNetwork)
{
    std::lock_guard<std::mutex> lock(FLock);
    FHeld = true;
    FHeldAsTheNetwork = AAsTheNetwork;
}

void TUpoFakeSubmission::Release()
{
    {
        // The inner block gives the mutex back before the notification, so a woken question can
        // take it at once.
        std::lock_guard<std::mutex> lock(FLock);
        FHeld = false;
    }
    FReleased.notify_all();
}

QStringList TUpoFakeSubmission::Asked() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAsked;
}

QList<QThread*> TUpoFakeSubmission::Threads() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FThreads;
}

int TUpoFakeSubmission::Answered() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAnswered;
}

int TUpoFakeSubmission::Stopped() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FStopped;
}


TUser UpoUser(TUserPermissions ACit, TUserPermissions AJpk, qint32 AId)
{
    RegisterKrFunctions(QString::fromUtf8("Księgi rachunkowe"));
    TUser u;
    u.Id = AId;
    u.Login = QStringLiteral("ewa");
    u.FullName = QStringLiteral("Ewa Nowak");
    SetFunctionPermissions(u.Permissions, KrFunctionCit, ACit);
    SetFunctionPermissions(u.Permissions, KrFunctionJpk, AJpk);
    return u;
}

UpoTest::UpoTest()
{
    // Points the log at the fixture's temporary directory, from which the tests read it back.
    qputenv("QEV_LOG_DIRECTORY", LogDir.Path().toUtf8());
    InitCompany(Firm, TCompanyKind::ckBusiness);
    Firm.ShortName = QStringLiteral("Alfa");
    Firm.Name = QStringLiteral("Alfa sp. z o.o.");
    Firm.Nip = QStringLiteral("5260250274");
    Companies.Save(Firm);
    InitCompany(OtherFirm, TCompanyKind::ckBusiness);
    OtherFirm.ShortName = QStringLiteral("Beta");
    OtherFirm.Name = QStringLiteral("Beta S.A.");
    OtherFirm.Nip = QStringLiteral("1234563218");
    Companies.Save(OtherFirm);
    Context.SetCompany(Firm);
    // Both rights to send are needed here: PendingOf leaves out the documents the user may not
    // send.
    Context.SetUser(UpoUser({upView, upSend}, {upView, upSend}));
    Context.SetCit(Cit);
    Context.SetJpk(Jpk);
    Context.SetJpkSt(JpkSt);
    InitKrYear(Year, Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    Context.Books().CreateYear(Year, QStringLiteral("test"));
    // The slots live outside the fixture and capture it by pointer, so the destructor has to clear
    // them before the fixture is gone.
    KrCit8RefreshOpenSlot() = [this](qint32 ACompanyId) { CitRefreshed << ACompanyId; return 1; };
    KrJpkRefreshOpenSlot() = [this](qint32 ACompanyId) { JpkRefreshed << ACompanyId; return 2; };
    KrJpkStRefreshOpenSlot() = [this](qint32 ACompanyId) { JpkStRefreshed << ACompanyId; return 0; };
}

UpoTest::~UpoTest()
{
    // Nothing may stay held past the test: a waiting thread would outlive the fixture.
    Submission->Release();
    KrCit8RefreshOpenSlot() = nullptr;
    KrJpkRefreshOpenSlot() = nullptr;
    KrJpkStRefreshOpenSlot() = nullptr;
    qunsetenv("QEV_LOG_DIRECTORY");
}

// The return goes into the fake store, not the database. Its status already equals the default
// answer, 300 with the same text, so a check without a set answer changes nothing.
TKrCit8Return UpoTest::AddReturn(qint32 AId, const QString& AReference, TDateTime ASentAt, TKrCit8Purpose APurpose)
{
    TKrCit8Return r;
    r.Id = AId;
    r.CompanyId = Firm.Id;
    r.YearId = Year.Id;
    r.FormName = QStringLiteral("CIT-8 (33)");
    r.Purpose = APurpose;
    r.Reference = AReference;
    r.SentAt = ASentAt;
    r.StatusCode = 300;
    r.StatusMessage = QStringLiteral("300 - Trwa weryfikacja");
    Cit->Returns.push_back(r);
    return r;
}

// Sets no status code or message, unlike AddReturn, so a first answer of 300 counts as a change
// here.
TKrJpkFile UpoTest::AddJpk(qint32 AId, const QString& AReference, TDateTime ASentAt, TKrJpkPurpose APurpose)
{
    TKrJpkFile f;
    f.Id = AId;
    f.CompanyId = Firm.Id;
    f.YearId = Year.Id;
    f.Structure = QStringLiteral("JPK_KR_PD");
    f.Purpose = APurpose;
    f.Reference = AReference;
    f.SentAt = ASentAt;
    Jpk->Files.push_back(f);
    return f;
}

TKrJpkFile UpoTest::AddJpkSt(qint32 AId, const QString& AReference, TDateTime ASentAt)
{
    TKrJpkFile f;
    f.Id = AId;
    f.CompanyId = Firm.Id;
    f.YearId = Year.Id;
    f.Structure = QStringLiteral("JPK_ST_KR");
    f.Reference = AReference;
    f.SentAt = ASentAt;
    JpkSt->Files.push_back(f);
    return f;
}

QString UpoTest::LogText() const
{
    return TestLogText();
}

// The limit is 1 because a living monitor keeps one reference itself, and the weak pointer passed
// in adds none. qWaitFor runs the event loop, which the queued completion needs in order to be
// handled on this thread. False means that five seconds were not enough.
bool UpoTest::WaitForRuns(const std::weak_ptr<TKrUpoGuard>& AGuard)
{
    // The thread object and the queued completion each hold the guard until the event loop is done with them.
    return QTest::qWaitFor([&] { return AGuard.use_count() <= 1; }, 5000);
}
