#pragma once
// A user driving windows by keys alone: keys sent where the keyboard is, Alt with the underlined letter of a
// caption, and a script of steps run from timers so that a step may open a modal window whose own loop runs
// the steps after it.
//   TKeyScript script;
//   script.Then("the card", [] { return Modal<TfrmCard>() != nullptr; }, [] { AltFor(Modal<TfrmCard>(), "Zapisz"); });
//   EXPECT_EQ(script.Run(8000), QString());

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Where the keyboard's keys go: an open menu, else the focused control, else the active window.
QWidget* KeyTarget();
// Where the keyboard is, for a stuck step's message: the active window, the modal, the focused control, a popup.
QString KeyStateText();
// Fails the test when nothing takes the keys.
void PressKey(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
// QTest knows the keys of ASCII characters only; a Polish letter comes as its text alone.
void TypeText(const QString& AText);
// Alt with the underlined letter of a shown button, field caption or tab, as the user reads it in AWindow.
void AltFor(QWidget* AWindow, const QString& ACaption);

// AWindow is the modal window on top, shown, and has the keyboard. The offscreen platform has no window
// manager to activate a new window, so the test does that part.
bool ModalHasKeys(QWidget* AWindow);

// The modal window of a class once it shows and has the keyboard.
template <class T>
T* Modal()
{
    auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
    return form && ModalHasKeys(form) ? form : nullptr;
}

// A non-modal window's turn: no modal window is open and AWindow, made active, has the keyboard.
bool WindowHasKeys(QWidget* AWindow);

// Steps run one after another, each when the window it needs is there.
class TKeyScript {
public:
    void Then(const QString& AName, std::function<bool()> AReady, std::function<void()> ADo);

    std::function<void()> OnStuck;

    // The name of the step that did not become ready within ATimeoutMs of the step before it (of the start,
    // for the first), empty when all ran. On a stuck step every modal window and menu left open is closed,
    // the innermost first, so that the test ends.
    QString Run(int ATimeoutMs);

private:
    struct TStep {
        QString Name;
        std::function<bool()> Ready;
        std::function<void()> Do;
    };
    void Tick();

    std::vector<TStep> FSteps;
    size_t FNext = 0;
    bool FStuck = false;
    QElapsedTimer FDeadline;
    int FTimeout = 0;
    QTimer FCloser;
    // Timers still pending when the script goes are dropped with it.
    QObject FContext;
};
