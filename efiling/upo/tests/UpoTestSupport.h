#pragma once
// The books of one company on a temporary database with fake stores of CIT-8 returns and JPK files
// registered on the context, and a fake sending service whose status answers are set per reference
// and which can hold a question until the test lets it go.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "efiling/upo/uKrLinkUpoMonitor.h"
#include "ledger/core/testing/KrSubmissionAnswer.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/testing/FakeClock.h"

#include <QMap>
#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <mutex>

struct TUpoStoreCall {
    qint32 Id = 0;
    TKrSubmissionResult Result;
    QString UserName;
    QThread* Thread = nullptr;
};

// The state a real store gives a result: cancelled and failed answers store nothing.
bool UpoFakeState(TKrSubmissionState AState, int& AOrdinal);

class TUpoFakeCitStore : public IKrCitReturnStore {
public:
    std::vector<TKrCit8Return> Returns;
    std::vector<TUpoStoreCall> Calls;
    QString ListFailure;
    QMap<qint32, QString> ApplyFailures;
    QList<bool> AskedIncludeTest;

    std::vector<TKrCit8Return> GetPendingReturns(qint32 ACompanyId, bool AIncludeTestGateway) override;
    bool ApplyReturnStatus(qint32 AReturnId, const TKrSubmissionResult& AResult, const QString& AUserName, TKrCit8State& AState,
                           QString& AText) override;
};

class TUpoFakeJpkStore : public IKrJpkFileStore {
public:
    explicit TUpoFakeJpkStore(const QString& AStructure) : Structure(AStructure) {}
    QString Structure;
    std::vector<TKrJpkFile> Files;
    std::vector<TUpoStoreCall> Calls;
    QString ListFailure;
    QMap<qint32, QString> ApplyFailures;
    QList<bool> AskedIncludeTest;

    std::vector<TKrJpkFile> GetPendingFiles(qint32 ACompanyId, bool AIncludeTestGateway) override;
    bool ApplyFileStatus(qint32 AFileId, const TKrSubmissionResult& AResult, const QString& AUserName, TKrJpkState& AState,
                         QString& AText) override;
};

class TUpoFakeSubmission : public IKrSubmission {
public:
    TKrSubmissionResult Send(const TKrSubmissionRequest& ARequest) override;
    // The answer set for the reference; a reference without one is still in progress.
    TKrSubmissionResult CheckStatus(const QString& AStructure, const QString& AReference, TKrGateway AGateway) override;

    void Answer(const QString& AReference, const TKrSubmissionResult& AResult);
    // The question about the reference raises the program's exception with this message.
    void Fail(const QString& AReference, const QString& AMessage);
    // Questions wait until Release; with AAsTheNetwork also until their work is asked to stop, as an exchange
    // with a silent server does, and then fail unanswered.
    void Hold(bool AAsTheNetwork = false);
    void Release();
    // "structure|reference|TEST/PROD" of every question, in order.
    QStringList Asked() const;
    QList<QThread*> Threads() const;
    int Answered() const;
    // Questions ended by their work's stop request.
    int Stopped() const;

private:
    mutable std::mutex FLock;
    std::condition_variable FReleased;
    bool FHeld = false;
    bool FHeldAsTheNetwork = false;
    int FStopped = 0;
    QMap<QString, TKrSubmissionResult> FAnswers;
    QMap<QString, QString> FFailures;
    QStringList FAsked;
    QList<QThread*> FThreads;
    int FAnswered = 0;
};

// A user with the given rights to KR_CIT and KR_JPK.
TUser UpoUser(TUserPermissions ACit, TUserPermissions AJpk, qint32 AId = 7);

class UpoTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    UpoTest();
    ~UpoTest() override;

    TKrCit8Return AddReturn(qint32 AId, const QString& AReference, TDateTime ASentAt, TKrCit8Purpose APurpose = c8pFiling);
    TKrJpkFile AddJpk(qint32 AId, const QString& AReference, TDateTime ASentAt, TKrJpkPurpose APurpose = kjpFiling);
    TKrJpkFile AddJpkSt(qint32 AId, const QString& AReference, TDateTime ASentAt);
    QString LogText() const;
    // Waits until every background run of a living monitor has been handled on this thread.
    static bool WaitForRuns(const std::weak_ptr<TKrUpoGuard>& AGuard);

    TTempDir LogDir;
    TFakeClock Clock{QDateTime(QDate(2026, 3, 10), QTime(14, 5))};
    bool FRegistered = RegisterKrMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    std::shared_ptr<TUpoFakeSubmission> Submission = std::make_shared<TUpoFakeSubmission>();
    TKrBooksContext Context{TKrProgramData{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}, nullptr, {}, Submission}};
    std::shared_ptr<TUpoFakeCitStore> Cit = std::make_shared<TUpoFakeCitStore>();
    std::shared_ptr<TUpoFakeJpkStore> Jpk = std::make_shared<TUpoFakeJpkStore>(QStringLiteral("JPK_KR_PD"));
    std::shared_ptr<TUpoFakeJpkStore> JpkSt = std::make_shared<TUpoFakeJpkStore>(QStringLiteral("JPK_ST_KR"));
    TCompany Firm;
    TCompany OtherFirm;
    TKrYear Year;
    QList<qint32> CitRefreshed, JpkRefreshed, JpkStRefreshed;
};
