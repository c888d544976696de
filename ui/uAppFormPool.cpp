/*
 * Keeps hidden windows for reuse and builds one ahead of time while the user is idle. A window is
 * either in preparation, idle in FIdle or busy in FBusy; Acquire moves it out to a caller and
 * Release brings it back or deletes it. FGeneration ties these together: windows are stamped with
 * it, and a stamp that no longer matches means the window must not be reused. Preparation advances
 * by timer ticks, and FStep points to stack state so that a step can outlive a cancelled
 * preparation or even the pool.
 */
#include "ui/uAppFormPool.h"

#include "platform/rtl/Exception.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppFormState.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace {

// Remembers when the user last typed or used the mouse anywhere in the program.
class TFormPoolInputWatch : public QObject {
public:
    QElapsedTimer Since;
    static TFormPoolInputWatch& Instance()
    {
        // Created on first use as a child of qApp, so the application object must already exist.
        static TFormPoolInputWatch* watch = [] {
            auto* w = new TFormPoolInputWatch;
            w->setParent(qApp);
            qApp->installEventFilter(w);
            return w;
        }();
        return *watch;
    }

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            Since.start();
            break;
        default:
            break;
        }
        // False lets the event travel on to its receiver; the watch only observes.
        return false;
    }
};

} // namespace

qint64 TAppFormPool::MillisecondsSinceInput()
{
    const QElapsedTimer& t = TFormPoolInputWatch::Instance().Since;
    return t.isValid() ? t.elapsed() : -1;
}

int TAppFormPool::ModalLevel()
{
    // Background runs count like modal windows: one run and two visible modal windows give 3.
    int level = TAppBackgroundWork::RunningCount();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) ++level;
    return level;
}

TAppFormPool::TAppFormPool(QObject* AOwner, int ACapacity) : QObject(AOwner), FCapacity(qMax(1, ACapacity))
{
    // Started here so that input arriving before the first tick is already counted.
    TFormPoolInputWatch::Instance();
    // The listeners only advance the generation. Idle windows are freed later by DropStale, and a
    // preparation in progress is dropped by the next tick.
    AddThemeListener(this, [this] { ++FGeneration; });
    AddScaleListener(this, [this] { ++FGeneration; });
}

TAppFormPool::~TAppFormPool()
{
    RemoveThemeListener(this);
    RemoveScaleListener(this);
    // Set before anything is freed: a step still on the stack reads this flag to learn that it may
    // not touch the pool's members again.
    if (FStep) FStep->PoolFreed = true;
    StopPrepare(true);
    // The list is emptied before the deletes, so code run by a window's destructor finds no
    // half-deleted entries in it.
    const QList<TAppPooledForm> idle = FIdle;
    FIdle.clear();
    for (const TAppPooledForm& p : idle) {
        Unwatch(p.Form);
        delete p.Form;
    }
    // Busy windows belong to their holders.
    for (QWidget* w : QList<QWidget*>(FWatched)) Unwatch(w);
    FBusy.clear();
}

void TAppFormPool::Watch(QWidget* AForm)
{
    // One connection per window, so FormGone runs once for it.
    if (!AForm || FWatched.contains(AForm)) return;
    FWatched.append(AForm);
    connect(AForm, &QObject::destroyed, this, &TAppFormPool::FormGone);
}

void TAppFormPool::Unwatch(QWidget* AForm)
{
    if (!AForm || !FWatched.contains(AForm)) return;
    FWatched.removeAll(AForm);
    disconnect(AForm, &QObject::destroyed, this, &TAppFormPool::FormGone);
}

void TAppFormPool::FormGone(QObject* AForm)
{
    // The widget part is already destroyed when this signal arrives. The pointer serves only as an
    // address to compare and must not be used to call the window.
    auto* form = static_cast<QWidget*>(AForm);
    FWatched.removeAll(form);
    if (FStep && FStep->FreeForm == form) FStep->FreeForm = nullptr;
    if (FPrepareForm == form) {
        FPrepareForm = nullptr;
        // There is nothing left to free, but the new session number tells a running step to stop.
        StopPrepare(false);
    }
    FBusy.remove(form);
    for (int i = FIdle.size() - 1; i >= 0; --i)
        if (FIdle[i].Form == form) FIdle.removeAt(i);
}

void TAppFormPool::DropStale()
{
    // Walks backwards so that removing an entry does not shift those still to be visited.
    for (int i = FIdle.size() - 1; i >= 0; --i)
        if (FIdle[i].Generation != FGeneration) {
            QWidget* form = FIdle.takeAt(i).Form;
            Unwatch(form);
            delete form;
        }
}

int TAppFormPool::IdleCount()
{
    DropStale();
    return FIdle.size();
}

bool TAppFormPool::Contains(QWidget* AForm)
{
    DropStale();
    for (const TAppPooledForm& p : FIdle)
        if (p.Form == AForm) return true;
    return false;
}

bool TAppFormPool::IsFormUsable(QWidget* AForm)
{
    return AForm && !AForm->isVisible();
}

QWidget* TAppFormPool::Acquire(const TAppFormAccept& AAccept)
{
    DropStale();
    // With the reset keys held nothing is reused: the pool is emptied and the caller gets null.
    if (TAppWindowState::ResetKeysHeld()) {
        Invalidate();
        return nullptr;
    }
    // The window returned last is tried first.
    for (int i = FIdle.size() - 1; i >= 0; --i) {
        QWidget* form = FIdle[i].Form;
        if (!IsFormUsable(form) || (AAccept && !AAccept(form))) continue;
        FIdle.removeAt(i);
        // The stamp lets Release see whether the theme or scale changed while the window was out.
        FBusy.insert(form, FGeneration);
        SetScaleExcluded(form, false);
        ++FReuseCount;
        return form;
    }
    // With no idle match, a window still in preparation can be handed out between two steps, even
    // if later steps have not run. While a step is on the stack it is left alone.
    if (FPrepareForm && !FStep && FPrepareGeneration == FGeneration && !FPrepareForm->isVisible() &&
        (!AAccept || AAccept(FPrepareForm))) {
        QWidget* form = FPrepareForm;
        StopPrepare(false);
        FBusy.insert(form, FGeneration);
        // StopPrepare has just ended the watch on this window, so it is taken up again.
        Watch(form);
        SetScaleExcluded(form, false);
        ++FPreparedCount;
        return form;
    }
    return nullptr;
}

void TAppFormPool::Adopt(QWidget* AForm)
{
    DropStale();
    if (!AForm) return;
    // Registers a window built elsewhere; without this entry Release would delete it instead of
    // keeping it.
    FBusy.insert(AForm, FGeneration);
    Watch(AForm);
}

void TAppFormPool::Release(QWidget* AForm, bool AKeep)
{
    if (!AForm) return;
    DropStale();
    const bool wasBusy = FBusy.contains(AForm);
    // take gives 0 for an unknown window, which can equal a real generation, so membership is read
    // separately beforehand.
    const int busyGeneration = FBusy.take(AForm);
    bool inIdle = false;
    for (const TAppPooledForm& p : FIdle) inIdle = inIdle || p.Form == AForm;
    // With capacity 2 and two idle windows, a third one given back is deleted.
    bool keep = AKeep && wasBusy && busyGeneration == FGeneration && FIdle.size() < FCapacity &&
                IsFormUsable(AForm) && !inIdle;
    if (keep) {
        try {
            CleanUp(AForm);
        } catch (...) {
            keep = false; // a window that cannot be cleaned is not reused
        }
    }
    if (keep) {
        FIdle.append({AForm, FGeneration});
        Watch(AForm);
        SetScaleExcluded(AForm, true);
        return;
    }
    // A window given back twice is still listed here; its entry must go before the delete or FIdle
    // would keep a dangling pointer.
    for (int i = FIdle.size() - 1; i >= 0; --i)
        if (FIdle[i].Form == AForm) FIdle.removeAt(i);
    Unwatch(AForm);
    delete AForm;
}

void TAppFormPool::Invalidate()
{
    // Advancing first makes each idle window stale, so DropStale frees them all. Busy ones are
    // deleted when released.
    ++FGeneration;
    DropStale();
    StopPrepare(true);
}

void TAppFormPool::CancelPrepare() { StopPrepare(true); }

void TAppFormPool::StopPrepare(bool AFree)
{
    ++FPrepareSession;
    FPrepareStep = 0;
    FPrepareCreate = nullptr;
    if (FPrepareTimer) FPrepareTimer->stop();
    QWidget* form = FPrepareForm;
    FPrepareForm = nullptr;
    if (!form) return;
    if (AFree && FStep && !FStep->FreeForm) {
        FStep->FreeForm = form; // freed after the step returns, never from inside it
        return;
    }
    Unwatch(form);
    if (AFree) delete form;
}

void TAppFormPool::Prepare(TAppFormFactory ACreate, unsigned ADelayMs)
{
    DropStale();
    // A request is ignored while another preparation runs or the pool is full.
    if (!ACreate || FPrepareStep > 0 || FIdle.size() >= FCapacity) return;
    ++FPrepareSession;
    FPrepareCreate = std::move(ACreate);
    FPrepareStep = 1;
    FPrepareStart.start();
    FPrepareDelay = ADelayMs;
    FPrepareGeneration = FGeneration;
    // Dialogs already open now do not hold the preparation up: with a level of 1 here, ticks run
    // at 1 and wait at 2.
    FPrepareModalLevel = ModalLevel();
    FPrepareSteps.clear();
    if (!FPrepareTimer) {
        FPrepareTimer = new QTimer(this);
        FPrepareTimer->setInterval(AppPoolTimerMs);
        connect(FPrepareTimer, &QTimer::timeout, this, &TAppFormPool::PrepareTick);
    }
    FPrepareTimer->start();
}

bool TAppFormPool::StepCancelled(int ASession) const
{
    // The session differs once StopPrepare or Prepare has run since the step began, even if a new
    // preparation is already pending.
    return (FStep && FStep->PoolFreed) || FPrepareSession != ASession;
}

// Window code run by a step may process messages and free the pool: after each call into it the
// stack state is read on its own, in a statement of its own, before any member of the pool.
void TAppFormPool::RunStep(const TAppPrepareStepState& AState, int AStep, int ASession)
{
    switch (AStep) {
    case 1: {
        const TAppFormFactory create = FPrepareCreate; // the pool's copy dies with the pool
        QWidget* form = create ? create() : nullptr;
        if (!form) throw Exception(QStringLiteral("Okno nie zostało utworzone."));
        // The window is not yet known to the pool, so on both early exits this step must delete it
        // itself.
        if (AState.PoolFreed) {
            delete form;
            return;
        }
        if (StepCancelled(ASession)) {
            delete form;
            return;
        }
        FPrepareForm = form;
        Watch(form);
        SetScaleExcluded(form, true);
        break;
    }
    case 2:
        if (FormShowingHook()) FormShowingHook()(FPrepareForm);
        if (AState.PoolFreed) return;
        // The hook may have cancelled the preparation, which clears FPrepareForm, so it is tested
        // again.
        if (!StepCancelled(ASession) && FPrepareForm) ApplyAppScale(FPrepareForm);
        break;
    case 3: {
        const QPointer<QWidget> form(FPrepareForm);
        // Asking for the id makes Qt create the native window now rather than at first showing.
        form->winId();
        if (AState.PoolFreed) return;
        if (StepCancelled(ASession) || !form) return;
        // Guarded pointers, because polishing one child may delete another or the window itself.
        QList<QPointer<QWidget>> children;
        for (QWidget* child : form->findChildren<QWidget*>()) children.append(child);
        for (const QPointer<QWidget>& child : children) {
            if (!child) continue;
            child->ensurePolished();
            if (child && child->layout()) child->layout()->activate();
            if (AState.PoolFreed) return;
            if (StepCancelled(ASession) || !form) return;
        }
        break;
    }
    case 4:
        ApplyFormHeader(FPrepareForm);
        if (AState.PoolFreed) return;
        if (!StepCancelled(ASession) && FPrepareForm) TAppFormFit::Fit(FPrepareForm);
        break;
    default:
        break;
    }
}

void TAppFormPool::PrepareTick()
{
    // A step that processes messages can let the timer fire again; steps must not nest.
    if (FStep) return;
    if (FPrepareStep == 0) {
        if (FPrepareTimer) FPrepareTimer->stop();
        return;
    }
    if (FPrepareGeneration != FGeneration) {
        StopPrepare(true);
        return;
    }
    if (FPrepareStep == 1 && FPrepareStart.elapsed() < static_cast<qint64>(FPrepareDelay)) return;
    // This and the idle test only postpone the step to a later tick. Input 399 ms ago waits; -1,
    // no input yet, passes.
    if (ModalLevel() > FPrepareModalLevel) return;
    const qint64 idle = MillisecondsSinceInput();
    if (idle >= 0 && idle < AppPoolUserIdleMs) return;

    TAppPrepareStepState state;
    FStep = &state;
    // The pool itself may be destroyed during the step: only the stack state is touched then.
    TAppFormPool* self = this;
    const int session = FPrepareSession;
    const int step = FPrepareStep;
    bool failed = false;
    QElapsedTimer watch;
    watch.start();
    try {
        RunStep(state, step, session);
    } catch (...) {
        failed = true; // a failed preparation is dropped silently; the caller builds the window as usual
    }
    const double ms = static_cast<double>(watch.nsecsElapsed()) / 1e6;
    // Frees the window that StopPrepare set aside during the step. The guard is null if it has
    // been destroyed meanwhile.
    if (QWidget* freeForm = state.FreeForm.data()) {
        if (!state.PoolFreed) self->Unwatch(freeForm);
        delete freeForm;
    }
    if (state.PoolFreed) return;
    FStep = nullptr;
    // Cancelled during the step: FPrepareStep may already belong to a new preparation and must not
    // be advanced.
    if (FPrepareSession != session) return;
    if (failed) {
        StopPrepare(true);
        return;
    }
    FPrepareSteps.append(ms);
    if (step < 4) {
        FPrepareStep = step + 1;
        return;
    }
    QWidget* form = FPrepareForm;
    // Detaches the finished window without freeing it, then passes it through Adopt and Release,
    // so it meets the same capacity and cleaning rules as a returned one.
    StopPrepare(false);
    Adopt(form);
    Release(form, true);
}

void TAppFormPool::CleanUp(QWidget* AForm)
{
    // A kept window's grids are not destroyed, so the save tied to their destruction does not
    // happen and is done here.
    SaveGridLayouts(AForm);
    for (TGridTableView* view : AForm->findChildren<TGridTableView*>())
        if (!view->FindText().isEmpty()) view->SetFindText(QString());
    if (QWidget* focused = AForm->focusWidget()) focused->clearFocus();
    for (QTabWidget* tabs : AForm->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                break;
            }
}
