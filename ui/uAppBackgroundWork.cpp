/*
 * Runs one job on a worker thread while the main thread waits in its own event loop, so windows
 * keep painting but take no input. The worker reports steps by queued calls into a shared state,
 * which passes them to the progress window if one is showing. A cancel token links that window's
 * button to the worker. When the thread has ended, the windows, cursor and focus are restored
 * first and only then is the work's exception thrown again in the caller. The network scope sends
 * each exchange through the same run and remembers a cancel for the later ones.
 */
#include "ui/uAppBackgroundWork.h"

#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The innermost run's state; each state links to the one it was started inside.
std::shared_ptr<TAppWorkState> BackgroundWorkHead;
int BackgroundWorkRunning = 0;

} // namespace

void TAppWorkState::SetStep(const QString& AStep)
{
    // A report still queued when the run ended arrives here late and is dropped.
    if (Done) return;
    Step = AStep;
    if (Window) Window->SetStep(AStep);
}

TAppWorkThread::TAppWorkThread(TAppWorkProc AWork, TAppWorkProgress AProgress, TWorkCancelToken ACancel)
    : FWork(std::move(AWork)), FProgress(std::move(AProgress)), FCancel(std::move(ACancel))
{
}

// Qt aborts the program when a QThread is destroyed while running.
TAppWorkThread::~TAppWorkThread() { wait(); }

std::exception_ptr TAppWorkThread::TakeError()
{
    std::exception_ptr e = FError;
    FError = nullptr;
    return e;
}

void TAppWorkThread::run()
{
    if (isInterruptionRequested()) return;
    setObjectName(QStringLiteral("QEV - praca w tle"));
    // Makes FCancel the token that WorkCancelRequested looks at on this thread while the work
    // runs.
    TWorkCancelScope cancelScope(FCancel);
    try {
        FWork(FProgress);
    } catch (...) {
        // An exception leaving run would end the program, so it is kept for TakeError.
        FError = std::current_exception();
    }
}

TfrmAppBackgroundWork::TfrmAppBackgroundWork(const QString& ATitle, const QString& ASubtitle, const QString& AStep,
                                             std::optional<TWorkCancelToken> ACancel)
    : TAppCodeForm(nullptr, ATitle, ASubtitle), FCancel(std::move(ACancel))
{
    // No close box: the run ends the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FStep = AddLabel(Body(), QString(), true);
    FProgress = new QProgressBar(this);
    FProgress->setRange(0, 0); // marquee
    FProgress->setTextVisible(false);
    AddItem(Body(), FProgress, QString(), TLayoutAlign::Client);
    // The token's presence, not its state, decides whether the user may stop the work.
    if (FCancel) {
        FCancelButton = AddFooterButton(QStringLiteral("Przerwij"), TAppIcon::aiCancel, [this] { RequestCancel(); });
        FCancelButton->setDefault(true);
    } else {
        Footer()->setVisible(false);
    }
    SetStep(AStep);
    resize(480, 120);
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow")) main = w;
    const QRect area = main ? main->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
}

void TfrmAppBackgroundWork::SetStep(const QString& AStep)
{
    const QString text = AStep.isEmpty() ? TAppBackgroundWork::DefaultStepText() : AStep;
    SetPlainLabelText(FStep, text);
}

QString TfrmAppBackgroundWork::StepText() const { return FStep->text(); }

// Only asks: the window stays open until the work ends. A second request returns early, so the
// step text is set once.
void TfrmAppBackgroundWork::RequestCancel()
{
    if (!FCancel || FCancel->Cancelled()) return;
    FCancel->Cancel();
    SetStep(TAppBackgroundWork::CancellingStepText());
    if (FCancelButton) FCancelButton->setEnabled(false);
}

// Escape ends up here, and before SetAllowClose it counts as a cancel request.
void TfrmAppBackgroundWork::reject()
{
    if (FAllowClose) TAppCodeForm::reject();
    else RequestCancel();
}

void TfrmAppBackgroundWork::closeEvent(QCloseEvent* AEvent)
{
    if (FAllowClose) TAppCodeForm::closeEvent(AEvent);
    else AEvent->ignore();
}

QString TAppBackgroundWork::DefaultStepText() { return QStringLiteral("Trwa praca - poczekaj na jej zakończenie."); }

QString TAppBackgroundWork::CancellingStepText() { return QStringLiteral("Przerywanie - poczekaj na zakończenie bieżącego kroku."); }

int TAppBackgroundWork::RunningCount() { return BackgroundWorkRunning; }

// Returns only after the work has ended. The main thread processes events meanwhile, so a timer or
// queued call may start a nested run.
void TAppBackgroundWork::Run(const QString& ATitle, const TAppWorkProc& AWork, const QString& AStep,
                             const QString& ASubtitle, bool ACanCancel)
{
    if (!AWork) return;
    // Off the main thread, or without an application, the work runs in place: no window, no
    // cancel, and its steps go nowhere.
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        AWork([](const QString&) {});
        return;
    }

    auto state = std::make_shared<TAppWorkState>();
    state->Step = AStep.isEmpty() ? DefaultStepText() : AStep;
    state->Previous = BackgroundWorkHead;
    BackgroundWorkHead = state;

    // Owner of the progress window: the active window, or the main window for a tab or an inner window.
    QWidget* owner = QApplication::activeWindow();
    if (owner && (qobject_cast<QMdiSubWindow*>(owner->parentWidget()) || owner->parentWidget())) owner = owner->window();
    if (owner && !owner->isVisible()) owner = nullptr;
    QPointer<QWidget> previousActive = QApplication::activeWindow();
    QPointer<QWidget> previousFocus = QApplication::focusWidget();

    QList<QPointer<QWidget>> disabled;
    int cursors = 0;
    std::unique_ptr<TAppWorkThread> thread;
    std::unique_ptr<TfrmAppBackgroundWork> window;
    ++BackgroundWorkRunning;

    // Clean-up runs also when the waiting loop raises.
    struct TCleanUp {
        std::function<void()> Body;
        ~TCleanUp() { Body(); }
    } cleanUp{[&] {
        // The worker must have ended before anything it may still report to is taken apart.
        if (thread) thread->wait();
        state->Done = true;
        while (cursors > 0) {
            QApplication::restoreOverrideCursor();
            --cursors;
        }
        state->Window = nullptr;
        for (const QPointer<QWidget>& w : disabled)
            if (w) w->setEnabled(true);
        --BackgroundWorkRunning;
        // Focus goes back only if the progress window had it or no window of the program is
        // active, so a window the user moved to keeps it.
        const bool windowWasActive = window && QApplication::activeWindow() == window.get();
        if (previousActive && (!window || windowWasActive || !QApplication::activeWindow())) {
            previousActive->activateWindow();
            if (previousFocus && previousFocus->isVisible() && previousFocus->isEnabled() &&
                previousFocus->window() == previousActive)
                previousFocus->setFocus();
        }
        if (window) {
            window->SetAllowClose(true);
            window.reset();
        }
        // Unlinks this state only if it is still the innermost one.
        if (BackgroundWorkHead == state) BackgroundWorkHead = state->Previous;
        state->Previous.reset();
    }};

    const TWorkCancelToken cancel;
    thread = std::make_unique<TAppWorkThread>(AWork, [state](const QString& AText) {
        // Never delivered synchronously: the main thread runs it from its waiting loop.
        QMetaObject::invokeMethod(qApp, [state, AText] { state->SetStep(AText); }, Qt::QueuedConnection);
    }, cancel);
    // Only windows enabled now are listed, so a nested run does not enable those the outer run
    // disabled.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            disabled.append(w);
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++cursors;
    QElapsedTimer started;
    started.start();

    QEventLoop loop;
    // Queued, so a finish that comes just before exec still ends the loop once it starts.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        // Work that ends within the 400 ms shows no window at all. Otherwise the window takes over
        // from the hourglass.
        if (thread->isFinished() || window) return;
        while (cursors > 0) {
            QApplication::restoreOverrideCursor();
            --cursors;
        }
        window = std::make_unique<TfrmAppBackgroundWork>(ATitle, ASubtitle, state->Step,
                                                         ACanCancel ? std::optional<TWorkCancelToken>(cancel) : std::nullopt);
        if (owner && owner->windowHandle()) {
            // A popup parent, not a Qt parent: the owner is disabled and would disable the window too.
            window->winId();
            window->windowHandle()->setTransientParent(owner->windowHandle());
        }
        window->show();
        state->Window = window.get();
    });
    thread->start();
    showTimer.start(AppProgressWindowDelayMs);
    if (!thread->isFinished()) loop.exec();
    thread->wait();

    // The error is taken out first, since the clean-up runs before the throw. Body is then emptied
    // so that the destructor does not repeat it.
    std::exception_ptr error = thread->TakeError();
    cleanUp.Body();
    cleanUp.Body = [] {};
    if (error) std::rethrow_exception(error);
}

TAppNetworkScope::TAppNetworkScope(const QString& ATitle, const QString& AStep, const QString& ASubtitle)
    : FTitle(ATitle), FStep(AStep), FSubtitle(ASubtitle), FRunner([this](const std::function<void()>& APerform) { Perform(APerform); })
{
}

void TAppNetworkScope::Perform(const std::function<void()>& APerform)
{
    if (FCancelled) {
        // Stopped once: the exchange ends cancelled before it connects.
        const TWorkCancelToken stopped;
        stopped.Cancel();
        TWorkCancelScope scope(stopped);
        APerform();
        return;
    }
    // APerform may be captured by reference, as Run does not return before the worker has ended.
    // For the same reason FCancelled needs no lock.
    TAppBackgroundWork::Run(
        FTitle,
        [this, &APerform](const TAppWorkProgress&) {
            APerform();
            if (WorkCancelRequested())
                FCancelled = true;
        },
        FStep, FSubtitle, true);
}
