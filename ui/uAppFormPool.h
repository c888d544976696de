#pragma once
// A pool of windows that are opened again and again: one window is prepared in four short steps on the
// main thread (a 50 ms timer, only while the user is idle and no new modal dialog is open), and windows
// given back are cleaned and kept for the next opening. The pool drops its windows whenever the
// appearance or the window scale changes.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

struct TAppPooledForm {
    QWidget* Form = nullptr;
    int Generation = 0;
};

// Lives on the stack of the timer handler while one step runs. FreeForm is guarded: once the pool is
// gone nobody else clears it when its window is freed by its owner.
struct TAppPrepareStepState {
    bool PoolFreed = false;
    QPointer<QWidget> FreeForm;
};

using TAppPrepareStepTimes = QList<double>;
using TAppFormFactory = std::function<QWidget*()>;
using TAppFormAccept = std::function<bool(QWidget*)>;

inline constexpr int AppPoolTimerMs = 50;
inline constexpr int AppPoolUserIdleMs = 400;

class TAppFormPool : public QObject {
    Q_OBJECT
public:
    TAppFormPool(QObject* AOwner, int ACapacity);
    ~TAppFormPool() override;

    void Prepare(TAppFormFactory ACreate, unsigned ADelayMs);
    void CancelPrepare();
    QWidget* Acquire(const TAppFormAccept& AAccept);
    void Adopt(QWidget* AForm);
    void Release(QWidget* AForm, bool AKeep);
    void Invalidate();
    bool Contains(QWidget* AForm);
    static void CleanUp(QWidget* AForm);

    int Capacity() const { return FCapacity; }
    int IdleCount();
    int ReuseCount() const { return FReuseCount; }
    int PreparedCount() const { return FPreparedCount; }
    bool Preparing() const { return FPrepareStep > 0; }
    const TAppPrepareStepTimes& PrepareSteps() const { return FPrepareSteps; }
    // One tick of the preparation timer (the timer calls it every 50 ms).
    void PrepareTick();

    // Milliseconds since the last keyboard or mouse input of the program (-1: none seen yet).
    static qint64 MillisecondsSinceInput();
    // Modal dialogs open now, and background runs in progress.
    static int ModalLevel();

private:
    void DropStale();
    void Watch(QWidget* AForm);
    void Unwatch(QWidget* AForm);
    void FormGone(QObject* AForm);
    void StopPrepare(bool AFree);
    bool StepCancelled(int ASession) const;
    void RunStep(const TAppPrepareStepState& AState, int AStep, int ASession);
    static bool IsFormUsable(QWidget* AForm);

    QList<TAppPooledForm> FIdle;
    QHash<QWidget*, int> FBusy;
    int FCapacity;
    int FGeneration = 0;
    int FReuseCount = 0;
    TAppFormFactory FPrepareCreate;
    QTimer* FPrepareTimer = nullptr;
    int FPrepareStep = 0;
    QWidget* FPrepareForm = nullptr;
    QElapsedTimer FPrepareStart;
    unsigned FPrepareDelay = 0;
    int FPrepareGeneration = 0;
    int FPrepareModalLevel = 0;
    TAppPrepareStepTimes FPrepareSteps;
    int FPreparedCount = 0;
    TAppPrepareStepState* FStep = nullptr;
    int FPrepareSession = 0;
    QList<QWidget*> FWatched;
};
