/*
 * Two event filters work together here. One sits on the application, notes the time of user input,
 * attaches a guard to the main window and runs the idle check from a timer. The other is the guard
 * itself, which intercepts the main window's close event and asks the user unless the close was
 * forced or the session is ending. An idle close runs through CheckIdle and RunCountdown, then
 * marks the guard as forced and posts a private event that closes the window. Initialize must run
 * once the QApplication exists; both filters share the state held by ExitGuardState.
 */
#include "ui/uAppExitGuard.h"

#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

const QString ExitGuardKey = QStringLiteral("Zamykanie");
const QString ExitGuardValue = QStringLiteral("BezczynnoscMinuty");
// The posted close that needs no question (in place of the registered window message).
const QEvent::Type ExitGuardCloseEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Sees every input of the program for activity and runs the idle check every 15 seconds.
class TAppExitGuardEvents : public QObject {
public:
    // Starting from the current cursor position keeps the first move event from counting as
    // activity when the pointer has not moved.
    TAppExitGuardEvents() : FTimer(new QTimer(this)), FMousePos(QCursor::pos())
    {
        FTimer->setInterval(15000);
        connect(FTimer, &QTimer::timeout, this, [] {
            if (QWidget* main = AppMainForm())
                TAppExitGuard::CheckIdle(main);
        });
        FTimer->start();
        qApp->installEventFilter(this);
        // The desktop session ending closes the program without the question.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) {
            if (QWidget* main = AppMainForm())
                if (TAppExitGuard* guard = TAppExitGuard::GuardOf(main))
                    guard->SetEnding(true);
        });
    }

protected:
    // Only observes: it returns false for every event, so each one still reaches its receiver.
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
            // Keys and buttons count only when they come from the window system, so events the
            // program sends to itself do not postpone the idle close. Wheel events count either
            // way.
            if (AEvent->spontaneous() || AEvent->type() == QEvent::Wheel)
                TAppExitGuard::Activity();
            break;
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseMove: {
            const QPoint pos = static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint();
            // Move events can arrive while the pointer stands still, for example when a window
            // appears under it, so only a changed global position counts as activity.
            if (pos != FMousePos) {
                FMousePos = pos;
                TAppExitGuard::Activity();
            }
            break;
        }
        default:
            break;
        }
        // Attaching to the main window once it is visible and not modal.
        if (AEvent->type() == QEvent::Show)
            if (QWidget* main = AppMainForm(); main && main->isVisible() && !main->isModal() && !TAppExitGuard::GuardOf(main))
                TAppExitGuard::Install(main);
        return false;
    }

private:
    QTimer* FTimer;
    QPoint FMousePos;
};

// CheckRunning marks an idle check whose countdown is still open. Provider and Countdown do not
// depend on Events and keep their values through Finalize.
struct TExitGuardState {
    TAppExitGuardEvents* Events = nullptr;
    TDateTime LastActivity = 0;
    bool CheckRunning = false;
    TAppCloseOptionProvider Provider;
    TAppExitGuard::TCountdown Countdown;
};

// The state is created on first use, so the setters may be called before Initialize.
TExitGuardState& ExitGuardState()
{
    static TExitGuardState state;
    return state;
}

} // namespace

void TAppExitGuard::Initialize()
{
    TExitGuardState& s = ExitGuardState();
    // Without a QApplication there are no windows to guard, so a console program gets nothing
    // installed. A second call leaves the running filter alone.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || s.Events)
        return;
    // Idle time counts from here. With the initial 0 the first check would see decades without
    // input and start the countdown at once.
    s.LastActivity = Now();
    s.Events = new TAppExitGuardEvents();
}

void TAppExitGuard::Finalize()
{
    // Deleting the object also takes its timer and its application filter with it. Clearing the
    // pointer lets Initialize start again and makes a second Finalize harmless.
    delete ExitGuardState().Events;
    ExitGuardState().Events = nullptr;
}

bool TAppExitGuard::IsInitialized() { return ExitGuardState().Events != nullptr; }

// The form is the parent, so the guard dies with it, and GuardOf finds the guard again as a direct
// child.
TAppExitGuard::TAppExitGuard(QWidget* AForm) : QObject(AForm), FForm(AForm)
{
    setObjectName(QStringLiteral("AppExitGuard"));
    AForm->installEventFilter(this);
}

TAppExitGuard* TAppExitGuard::GuardOf(const QWidget* AForm)
{
    return AForm ? AForm->findChild<TAppExitGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppExitGuard* TAppExitGuard::Install(QWidget* AForm)
{
    if (!AForm)
        throw EArgumentNilException(QStringLiteral("Obsługa zamykania wymaga okna."));
    Activity();
    // A form keeps one guard at most; a second one would filter the same close event and ask the
    // question twice.
    if (TAppExitGuard* guard = GuardOf(AForm))
        return guard;
    return new TAppExitGuard(AForm);
}

void TAppExitGuard::CloseWithoutQuestion(QWidget* AForm)
{
    if (!AForm)
        return;
    if (TAppExitGuard* guard = GuardOf(AForm))
        guard->FForced = true;
    AForm->close();
}

// Gives 0 to 1440 minutes, where 0 switches the idle close off. A missing value reads as 0, and so
// does any error, so an unreadable setting never closes the program.
int TAppExitGuard::IdleMinutes()
{
    try {
        return std::clamp(TUserRegistry::ReadInteger(ExitGuardKey, ExitGuardValue, 0), 0, 1440);
    } catch (...) {
        return 0;
    }
}

void TAppExitGuard::SetIdleMinutes(int AMinutes)
{
    try {
        // Limited before writing, so 5000 is stored as 1440 and -5 as 0.
        TUserRegistry::WriteInteger(ExitGuardKey, ExitGuardValue, std::clamp(AMinutes, 0, 1440));
    } catch (const ERegistryError&) {
        throw ERegistryError(QStringLiteral("Nie można zapisać ustawień zamykania programu (HKCU\\%1).").arg(TUserRegistry::KeyPath(ExitGuardKey)));
    }
    // The new limit counts from this moment, not from input that came before the change.
    Activity();
}

void TAppExitGuard::Activity() { ExitGuardState().LastActivity = Now(); }
TDateTime TAppExitGuard::LastActivity() { return ExitGuardState().LastActivity; }

// A limit of 0 or less is never reached, and a clock set back behind the last activity counts as
// not idle.
bool TAppExitGuard::IsIdle(TDateTime ANow, int AMinutes)
{
    const TDateTime last = LastActivity();
    if (AMinutes <= 0 || ANow <= last)
        return false;
    // TDateTime counts days, so the difference is turned into whole seconds. The small addition
    // makes up for rounding: with a limit of 10 minutes, 599.9999999 seconds becomes 600 and is
    // idle, while 599.5 becomes 599 and is not.
    const double seconds = std::floor((ANow - last) * 86400.0 + 1e-6);
    return seconds >= AMinutes * 60.0;
}

void TAppExitGuard::SetCloseOptionProvider(TAppCloseOptionProvider AProvider) { ExitGuardState().Provider = std::move(AProvider); }
void TAppExitGuard::SetCountdown(TCountdown ACountdown) { ExitGuardState().Countdown = std::move(ACountdown); }

QString TAppExitGuard::QuestionText()
{
    QString name = AppTitle();
    if (name.isEmpty() && AppMainForm())
        name = AppMainForm()->windowTitle().trimmed();
    QString text = QStringLiteral("Zamknąć program %1?").arg(name);
    // One replacement only halves a run of blanks, four becoming two, so it repeats until single
    // blanks are left.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    // With no name at all the text ends in a blank and a question mark; this joins them, giving
    // "Zamknąć program?".
    text.replace(QStringLiteral(" ?"), QStringLiteral("?"));
    return text;
}

bool TAppExitGuard::AskToClose()
{
    const QString question = QuestionText();
    const auto option = ExitGuardState().Provider ? ExitGuardState().Provider() : std::nullopt;
    // With an extra choice on offer the buttons change their roles: Yes runs the offered action,
    // No closes the program and Cancel keeps it open.
    if (option) {
        TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation, question, QStringLiteral("Zamykanie programu"));
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
        o.DefaultButton = TAppDialogButton::dbNo;
        o.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = option->Caption;
        o.Captions[static_cast<size_t>(TAppDialogButton::dbNo)] = QStringLiteral("Zamknij");
        o.Captions[static_cast<size_t>(TAppDialogButton::dbCancel)] = QStringLiteral("Anuluj");
        const int result = ShowAppDialog(o);
        // The action has the last word: if it returns false, or there is none, the program stays
        // open.
        if (result == mrYes)
            return option->Action && option->Action();
        return result == mrNo;
    }
    return Confirm(question, QStringLiteral("Zamykanie programu"), true, QStringLiteral("Zamknij"));
}

bool TAppExitGuard::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched != FForm)
        return false;
    if (AEvent->type() == ExitGuardCloseEvent) {
        // Set before close, because close sends the Close event back through this same filter,
        // which would otherwise ask.
        FForced = true;
        FForm->close();
        return true;
    }
    if (AEvent->type() == QEvent::Close) {
        bool allowed = true;
        if (!FForced && !FEnding && !QCoreApplication::closingDown())
            allowed = AskToClose();
        if (!allowed) {
            FForced = false;
            // Ignoring the event makes close report failure, and returning true keeps it from the
            // window's own handler, so no clean-up runs for a window that stays open.
            AEvent->ignore();
            return true;
        }
        // The window's own close handling runs next and may still refuse.
        return false;
    }
    return false;
}

bool TAppExitGuard::RunCountdown(int AMinutes, int ASeconds)
{
    if (ExitGuardState().Countdown)
        return ExitGuardState().Countdown(AMinutes, ASeconds);
    // The window is built here rather than through ShowAppDialog because its message has to change
    // while it is open. The countdown and the timer are its children and go away with it.
    TfrmAppDialog dialog(AppMainForm());
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkWarning, TAppIdleCountdown::Text(AMinutes, ASeconds), QStringLiteral("Zamykanie programu"));
    o.Buttons = {TAppDialogButton::dbCancel};
    o.DefaultButton = TAppDialogButton::dbCancel;
    o.Captions[static_cast<size_t>(TAppDialogButton::dbCancel)] = QStringLiteral("Nie zamykaj");
    dialog.Prepare(o);
    auto* countdown = new TAppIdleCountdown(&dialog, AMinutes, ASeconds);
    auto* timer = new QTimer(&dialog);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, countdown, [countdown, timer] {
        countdown->Tick();
        // Stops the timer once the dialog has been ended, so no further tick can end it again.
        if (countdown->Left() <= 0)
            timer->stop();
    });
    timer->start();
    // The only button is Cancel, so mrOk comes from the countdown reaching zero; any other result
    // means the user stopped it.
    return dialog.exec() == mrOk;
}

bool TAppExitGuard::CheckIdle(QWidget* AForm)
{
    TExitGuardState& s = ExitGuardState();
    // The 15-second timer keeps firing inside the countdown's own event loop; without CheckRunning
    // a 60-second countdown would open further ones on top of itself.
    if (s.CheckRunning || !AForm || !AForm->isVisible())
        return false;
    if (!IsIdle(Now(), IdleMinutes()))
        return false;
    s.CheckRunning = true;
    const bool ended = RunCountdown(IdleMinutes(), 60);
    s.CheckRunning = false;
    if (!ended) {
        // Idle time starts anew, so the next countdown comes only after another full limit without
        // input.
        Activity();
        return false;
    }
    // Other modal windows end their loops; the main window then closes without the question.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != AForm && w->isVisible() && w->isModal())
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->done(QDialog::Rejected);
    // Install also creates the guard if the window has none yet, so the flag always has a place to
    // go.
    Install(AForm)->FForced = true;
    // Posted instead of closing here, so that the dialogs ended above can leave their loops first.
    // True therefore means the close is on its way, not that it is done. Qt deletes the event
    // after delivery.
    QCoreApplication::postEvent(AForm, new QEvent(ExitGuardCloseEvent));
    return true;
}

TAppIdleCountdown::TAppIdleCountdown(TfrmAppDialog* ADialog, int AMinutes, int ASeconds)
    : QObject(ADialog), FDialog(ADialog), FMinutes(AMinutes), FLeft(ASeconds)
{
}

QString TAppIdleCountdown::Text(int AMinutes, int ASeconds)
{
    return Format(QStringLiteral("Brak pracy w programie od %d min. Program zostanie zamknięty za %d s - niezapisane zmiany w otwartych oknach przepadną."),
                  AMinutes, ASeconds);
}

// Starting from 60, the first tick shows 59 and the sixtieth reaches 0 and ends the dialog. The
// qualified call skips the dialog's own done, since mrOk belongs to none of the buttons shown.
void TAppIdleCountdown::Tick()
{
    --FLeft;
    if (FLeft > 0)
        FDialog->MessageLabel()->setText(Text(FMinutes, FLeft));
    else
        FDialog->QDialog::done(mrOk);
}
