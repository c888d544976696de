#pragma once
// Desktop helpers: taskbar buttons of early windows, the test monitor of automated runs, the clipboard
// with retries, and copying a caption label's text by a double click.

#include "platform/rtl/Exception.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

ARDENO_DECLARE_EXCEPTION(EAppClipboardBusy, Exception);

// The program's main window (set by the main window itself; nullptr before it exists).
QWidget* AppMainForm();
void SetAppMainForm(QWidget* AForm);
// The application's title as the program set it at start (falls back to the application display name,
// which the program itself leaves unset: the desktop would append it to every window title).
QString AppTitle();

// The desktop has no owner-window rule for taskbar buttons: every window without a parent already has
// its own. Nothing is applied and the answer is False.
bool GiveOwnTaskbarButton(QWidget* AForm);

// Test monitor: the screen (by its name) onto which every window is moved in automated runs.
void SetTestMonitor(const QString& AName);
QString TestMonitorName();
// Reads QEV_TEST_MONITOR, only in automated runs (AAutomatedRun); the program itself leaves it off.
void InitTestMonitorFromEnvironment(bool AAutomatedRun);
bool MoveWindowToTestMonitor(QWidget* AWindow);
// The window keeps its size; its centre takes the same relative place in the target work area.
QRect MapRectToMonitor(const QRect& AWindow, const QRect& ASource, const QRect& ATarget);

class TAppClipboard {
public:
    // Puts the text on the clipboard, retrying while it is busy; False when still busy after the budget.
    static bool TrySetText(const QString& AText);
    // TrySetText, raising EAppClipboardBusy when it gives False.
    static void SetText(const QString& AText);
    static int BudgetMs() { return 1000; }

    // What the retries stand on: one attempt (False = busy), a wait, and a clock in milliseconds.
    struct TPlatform {
        std::function<bool(const QString&)> TryPut;
        std::function<void(int)> Sleep;
        std::function<qint64()> ElapsedMs;
    };
    static void SetPlatform(const TPlatform& APlatform);
    static void ResetPlatform();
};

inline const QString AppClipboardBusyMessage =
    QStringLiteral("Schowek jest zajęty przez inny program - spróbuj ponownie za chwilę.");

// Program-wide double-click copy of caption labels. A label with its own double-click reaction sets the
// dynamic property "AppOwnDoubleClick" to true and is left alone.
class TAppLabelCopyEvents : public QObject {
    Q_OBJECT
public:
    TAppLabelCopyEvents();
    ~TAppLabelCopyEvents() override;
    static TAppLabelCopyEvents* Instance();
    void ShowHint(const QPoint& APoint, const QString& AText);
    QString HintText() const;
    bool HintVisible() const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QTimer* FTimer;
    QPointer<QLabel> FHint;
};

void InstallLabelCopy();
void RemoveLabelCopy();
