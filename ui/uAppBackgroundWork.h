#pragma once
// One job on a worker thread while the program stays responsive but modal: the other windows
// are disabled, the cursor is an hourglass and, after 400 ms, a small progress window with a moving bar
// and the reported step shows. The work's exception reaches the caller as if the work had run in place.
// A work that needs the database opens its own connection (TdmDatabase::NewConnection).
// A work run with ACanCancel gets a "Przerwij" button on its progress window: it asks the work to stop
// (WorkCancelRequested on the worker, which network transfers obey); the work then ends as it decides.

#include "platform/net/HttpClient.h"
#include "platform/rtl/WorkCancel.h"
#include "ui/uAppCodeForm.h"

#include <QPointer>
#include <QString>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class TfrmAppBackgroundWork;

using TAppWorkProgress = std::function<void(const QString& AStep)>;
using TAppWorkProc = std::function<void(const TAppWorkProgress& AProgress)>;

inline constexpr int AppProgressWindowDelayMs = 400;
inline constexpr int AppWorkWaitSliceMs = 50;

// Shared so that a step report queued just before the end still finds it (and is then ignored).
struct TAppWorkState {
    QString Step;
    QPointer<TfrmAppBackgroundWork> Window;
    bool Done = false;
    std::shared_ptr<TAppWorkState> Previous;
    void SetStep(const QString& AStep);
};

class TAppWorkThread : public QThread {
    Q_OBJECT
public:
    TAppWorkThread(TAppWorkProc AWork, TAppWorkProgress AProgress, TWorkCancelToken ACancel = {});
    ~TAppWorkThread() override;
    // The captured exception; the caller takes it over.
    std::exception_ptr TakeError();

protected:
    void run() override;

private:
    TAppWorkProc FWork;
    TAppWorkProgress FProgress;
    TWorkCancelToken FCancel;
    std::exception_ptr FError;
};

class TfrmAppBackgroundWork : public TAppCodeForm {
    Q_OBJECT
public:
    // With a token the footer holds "Przerwij", which cancels it (Esc does the same).
    TfrmAppBackgroundWork(const QString& ATitle, const QString& ASubtitle, const QString& AStep,
                          std::optional<TWorkCancelToken> ACancel = std::nullopt);
    void SetStep(const QString& AStep);
    QString StepText() const;
    QLabel* StepLabel() const { return FStep; }
    QProgressBar* ProgressBar() const { return FProgress; }
    QPushButton* CancelButton() const { return FCancelButton; }
    void RequestCancel();
    bool AllowClose() const { return FAllowClose; }
    void SetAllowClose(bool AValue) { FAllowClose = AValue; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    QLabel* FStep = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FCancelButton = nullptr;
    std::optional<TWorkCancelToken> FCancel;
    bool FAllowClose = false;
};

class TAppBackgroundWork {
public:
    static QString DefaultStepText();
    static void Run(const QString& ATitle, const TAppWorkProc& AWork, const QString& AStep = QString(),
                    const QString& ASubtitle = QString(), bool ACanCancel = false);
    static QString CancellingStepText();
    // Runs in progress on the main thread (nested runs count each); the window pool waits for them.
    static int RunningCount();
};

// While it lives, every network exchange the main thread starts runs on a worker through TAppBackgroundWork,
// with ATitle, the step and "Przerwij"; the action itself (its database work) stays on the main thread.
// After "Przerwij" the exchange ends with ENetCancelled, and so does every later one of the scope, at once.
class TAppNetworkScope {
public:
    TAppNetworkScope(const QString& ATitle, const QString& AStep, const QString& ASubtitle = QString());
    TAppNetworkScope(const TAppNetworkScope&) = delete;
    TAppNetworkScope& operator=(const TAppNetworkScope&) = delete;
    void SetStep(const QString& AStep) { FStep = AStep; }
    bool Cancelled() const { return FCancelled; }

private:
    void Perform(const std::function<void()>& APerform);
    QString FTitle;
    QString FStep;
    QString FSubtitle;
    bool FCancelled = false;
    THttpRunnerScope FRunner;
};
