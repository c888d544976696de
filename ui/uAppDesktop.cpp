/*
 * Keeps the program's desktop state in function-local statics: the main window, the test screen,
 * the clipboard functions and the label-copy object, each reached through an accessor that returns
 * a reference. Moving a window to the test screen looks the screen up by name, maps the frame
 * between the two work areas and moves it under a re-entry flag. Clipboard writes go through
 * replaceable functions and are retried within a time budget. A double click on a label uses that
 * same path from an application-wide event filter, then shows a short hint with the outcome.
 */
#include "ui/uAppDesktop.h"

#include "db/uProgramTitle.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

QString& DesktopTestMonitorName()
{
    static QString name;
    return name;
}

QPointer<QScreen>& DesktopTestMonitorScreen()
{
    static QPointer<QScreen> screen;
    return screen;
}

bool& DesktopMovingWindow()
{
    static bool moving = false;
    return moving;
}

QScreen* FindTestMonitor()
{
    const QString name = DesktopTestMonitorName();
    if (name.isEmpty())
        return nullptr;
    // The found screen is kept between calls. The QPointer turns null when the screen is
    // unplugged, and the name is compared again, so either change leads to a new search.
    QPointer<QScreen>& found = DesktopTestMonitorScreen();
    if (found && found->name().compare(name, Qt::CaseInsensitive) == 0)
        return found;
    found = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name().compare(name, Qt::CaseInsensitive) == 0) {
            found = screen;
            break;
        }
    return found;
}

TAppClipboard::TPlatform DefaultClipboardPlatform()
{
    // The clock is shared because copies of the returned functions must read the same running
    // timer and keep it alive.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return {
        // The desktop's clipboard is never held by another program: an attempt always succeeds.
        [](const QString& AText) {
            QGuiApplication::clipboard()->setText(AText);
            return true;
        },
        [](int AMs) { QThread::msleep(static_cast<unsigned long>(AMs)); },
        [timer] { return timer->elapsed(); },
    };
}

TAppClipboard::TPlatform& ClipboardPlatform()
{
    static TAppClipboard::TPlatform platform = DefaultClipboardPlatform();
    return platform;
}

// Returns a reference to the pointer itself, so that installing and removing can assign through
// it.
TAppLabelCopyEvents*& LabelCopyInstance()
{
    static TAppLabelCopyEvents* instance = nullptr;
    return instance;
}

QPointer<QWidget>& DesktopMainForm()
{
    static QPointer<QWidget> form;
    return form;
}

} // namespace

// Held in a QPointer, so this answers nullptr again once the main window is destroyed.
QWidget* AppMainForm() { return DesktopMainForm(); }
void SetAppMainForm(QWidget* AForm) { DesktopMainForm() = AForm; }

QString AppTitle()
{
    const QString title = ProgramTitle().trimmed();
    return title.isEmpty() ? QGuiApplication::applicationDisplayName().trimmed() : title;
}

bool GiveOwnTaskbarButton(QWidget*)
{
    return false;
}

void SetTestMonitor(const QString& AName)
{
    DesktopTestMonitorName() = AName.trimmed();
    DesktopTestMonitorScreen() = nullptr;
}

QString TestMonitorName()
{
    return DesktopTestMonitorName();
}

void InitTestMonitorFromEnvironment(bool AAutomatedRun)
{
    if (AAutomatedRun)
        SetTestMonitor(qEnvironmentVariable("QEV_TEST_MONITOR"));
}

// Scales the window's centre, not its corner. A 400x300 window at (760, 370) has its centre at
// (960, 520); from a 1920x1040 area at (0, 0) to a 1280x1000 area at (1920, 0) the centre becomes
// (2560, 500) and the window lands at (2360, 350). A source without width or height gives the
// target's centre on that axis.
QRect MapRectToMonitor(const QRect& AWindow, const QRect& ASource, const QRect& ATarget)
{
    const int w = AWindow.width(), h = AWindow.height();
    const qint64 cx = AWindow.left() + w / 2;
    const qint64 cy = AWindow.top() + h / 2;
    const qint64 tx = ASource.width() > 0
        ? (cx - ASource.left()) * ATarget.width() / ASource.width() + ATarget.left()
        : ATarget.left() + ATarget.width() / 2;
    const qint64 ty = ASource.height() > 0
        ? (cy - ASource.top()) * ATarget.height() / ASource.height() + ATarget.top()
        : ATarget.top() + ATarget.height() / 2;
    const int targetRight = ATarget.left() + ATarget.width();
    const int targetBottom = ATarget.top() + ATarget.height();
    int left = static_cast<int>(tx) - w / 2;
    // The right edge is limited first and the left edge last, so a window wider than the target
    // starts at its left side and sticks out on the right. The same order below keeps the top edge
    // inside.
    left = std::min(left, targetRight - w);
    left = std::max(left, ATarget.left());
    int top = static_cast<int>(ty) - h / 2;
    top = std::min(top, targetBottom - h);
    top = std::max(top, ATarget.top());
    return QRect(left, top, w, h);
}

bool MoveWindowToTestMonitor(QWidget* AWindow)
{
    // Moving a window can run event handlers that call this function again; the flag makes such a
    // nested call answer False.
    if (DesktopMovingWindow() || DesktopTestMonitorName().isEmpty() || !AWindow || !AWindow->isWindow())
        return false;
    if (AWindow->isVisible() && AWindow->isMaximized())
        return false;
    // The frame, not the client area, is mapped, because QWidget::move places the frame's top left
    // corner.
    const QRect frame = AWindow->frameGeometry();
    if (frame.isEmpty())
        return false;
    QScreen* target = FindTestMonitor();
    if (!target)
        return false;
    // The screen under the frame's centre decides where the window is now. When the centre lies on
    // no screen, the window's own screen is used instead.
    QScreen* current = QGuiApplication::screenAt(frame.center());
    if (!current)
        current = AWindow->screen();
    if (current == target)
        return false;
    DesktopMovingWindow() = true;
    const QRect source = current ? current->availableGeometry() : QRect();
    const QRect moved = MapRectToMonitor(frame, source, target->availableGeometry());
    AWindow->move(moved.topLeft());
    DesktopMovingWindow() = false;
    return true;
}

// Makes at least one attempt, then waits 10, 20, 40, 80 and from there 100 ms between attempts. If
// the attempts take no time, the 1000 ms budget ends with a wait cut to 50 ms and one last
// attempt.
bool TAppClipboard::TrySetText(const QString& AText)
{
    const TPlatform& p = ClipboardPlatform();
    const qint64 start = p.ElapsedMs();
    int wait = 10;
    for (;;) {
        if (p.TryPut(AText))
            return true;
        const qint64 left = BudgetMs() - (p.ElapsedMs() - start);
        if (left <= 0)
            return false;
        p.Sleep(std::max<int>(1, static_cast<int>(std::min<qint64>(wait, left))));
        wait = std::min(wait * 2, 100);
    }
}

void TAppClipboard::SetText(const QString& AText)
{
    if (!TrySetText(AText))
        throw EAppClipboardBusy(AppClipboardBusyMessage);
}

void TAppClipboard::SetPlatform(const TPlatform& APlatform) { ClipboardPlatform() = APlatform; }
void TAppClipboard::ResetPlatform() { ClipboardPlatform() = DefaultClipboardPlatform(); }

TAppLabelCopyEvents::TAppLabelCopyEvents() : FTimer(new QTimer(this))
{
    FTimer->setInterval(1500);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] {
        FTimer->stop();
        if (FHint)
            FHint->hide();
    });
    // The filter sits on the application object, so that object must exist before this one is
    // created.
    qApp->installEventFilter(this);
}

TAppLabelCopyEvents::~TAppLabelCopyEvents()
{
    // The hint has no parent widget that would delete it, so it is deleted here.
    delete FHint;
}

TAppLabelCopyEvents* TAppLabelCopyEvents::Instance() { return LabelCopyInstance(); }

void TAppLabelCopyEvents::ShowHint(const QPoint& APoint, const QString& AText)
{
    if (!FHint) {
        FHint = new QLabel(nullptr, Qt::ToolTip);
        FHint->setObjectName(QStringLiteral("AppLabelCopyHint"));
        FHint->setForegroundRole(QPalette::ToolTipText);
        FHint->setBackgroundRole(QPalette::ToolTipBase);
        FHint->setAutoFillBackground(true);
        FHint->setMargin(4);
    }
    FHint->setText(AText);
    QScreen* screen = QGuiApplication::screenAt(APoint);
    const int maxWidth = screen ? screen->geometry().width() : 1920;
    // The width limit must be set before adjustSize, which takes it into account.
    FHint->setMaximumWidth(maxWidth);
    FHint->adjustSize();
    FHint->move(APoint + QPoint(12, 16));
    FHint->show();
    // Starting a running timer restarts it, so a second copy gets the full 1500 ms again.
    FTimer->start();
}

QString TAppLabelCopyEvents::HintText() const { return FHint ? FHint->text() : QString(); }
bool TAppLabelCopyEvents::HintVisible() const { return FHint && FHint->isVisible(); }

// Answers False on every path, so the double click still reaches its widget after the text is
// copied.
bool TAppLabelCopyEvents::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    // The filter also sees objects that are not widgets; this test must come before the cast to
    // QWidget below.
    if (mouse->button() != Qt::LeftButton || !AWatched->isWidgetType())
        return false;
    // The widget under the point, disabled ones included (they receive no mouse events of their own).
    const QPoint global = mouse->globalPosition().toPoint();
    QWidget* watched = static_cast<QWidget*>(AWatched);
    QWidget* window = watched->window();
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    if (!under)
        under = watched;
    auto* label = qobject_cast<QLabel*>(under);
    if (!label || label->property("AppOwnDoubleClick").toBool())
        return false;
    const QString text = label->text().trimmed();
    if (text.isEmpty())
        return false;
    // The variant without an exception is used, since a busy clipboard is reported in the hint and
    // nothing may be thrown out of an event filter.
    const bool ok = TAppClipboard::TrySetText(text);
    ShowHint(global, ok ? QStringLiteral("Skopiowano do schowka") : AppClipboardBusyMessage);
    return false;
}

void InstallLabelCopy()
{
    if (!LabelCopyInstance())
        LabelCopyInstance() = new TAppLabelCopyEvents();
}

void RemoveLabelCopy()
{
    delete LabelCopyInstance();
    LabelCopyInstance() = nullptr;
}
