/*
 * Keeps one scale percentage for the process and brings windows to it. An application-wide event
 * filter catches a window's Show and runs the Showing hook, ApplyAppScale and the Scaled hook in
 * that order. A marker child on the window remembers the percentage its size matches, so a later
 * change starts from that value. SetAppScale repeats the scaling for windows that already carry a
 * marker, then calls the listeners. InitAppScale installs the filter and loads the stored or
 * automatic percentage, unless SetAppScale has already chosen one.
 */
#include "ui/uAppScale.h"

#include "platform/registry/UserRegistry.h"
#include "platform/widgets/WidgetScaling.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppFormFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <vector>

namespace {

const QString ScaleValueName = QStringLiteral("SkalaOkien");
// ScaleIndexOf loops over exactly three entries, so a change in their number must be made there
// too.
constexpr int AllowedScales[] = {100, 125, 150};

struct TScaleState {
    int Current = 100;
    bool Loaded = false;
    // True while HandleFormShowing runs; the filter then ignores widget events, even the Show of
    // another window that a hook opens.
    bool HandlingShow = false;
    TAppFormHook Showing;
    TAppFormHook Scaled;
    // The pointer is the owner's address, used only as a key for comparing and never dereferenced.
    std::vector<std::pair<const void*, std::function<void()>>> Listeners;
};

TScaleState& ScaleState()
{
    static TScaleState state;
    return state;
}

TAppScaleMarker* FindScaleMarker(const QObject* AForm)
{
    // Direct children only, so that the marker of a dialog owned by this window is not taken for
    // the window's own.
    return AForm ? AForm->findChild<TAppScaleMarker*>(QStringLiteral("AppScaleMarker"), Qt::FindDirectChildrenOnly) : nullptr;
}

void HandleFormShowing(QWidget* AForm);
void HandleFormHidden(QWidget* AForm);

// Menus open as windows of their own: their text follows the scale each time they open.
void ScaleMenuFont(QMenu* AMenu)
{
    bool known = false;
    qreal base = AMenu->property("AppScaleBasePoints").toReal(&known);
    // The unscaled size is kept on the menu, because after setFont the menu's own font already
    // includes the scale. From a base of 9 points, 150 percent gives 13.5, and a return to 100
    // gives 9 again.
    if (!known || base <= 0) {
        base = QApplication::font(AMenu).pointSizeF();
        // A font set in pixels has a point size of -1; such a menu is left as it is.
        if (base <= 0)
            return;
        AMenu->setProperty("AppScaleBasePoints", base);
    }
    const qreal wanted = base * CurrentScale() / 100;
    if (AMenu->font().pointSizeF() != wanted) {
        QFont font = AMenu->font();
        font.setPointSizeF(wanted);
        AMenu->setFont(font);
    }
}

// Sees every window being shown or hidden, in place of a hook on the window procedure.
class TAppScaleHook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (!AWatched->isWidgetType() || ScaleState().HandlingShow)
            return false;
        if (AEvent->type() == QEvent::Polish) {
            // The property also shows that the menu is already connected, so a second Polish does
            // not connect aboutToShow again.
            if (auto* menu = qobject_cast<QMenu*>(AWatched); menu && !menu->property("AppScaleBasePoints").isValid()) {
                ScaleMenuFont(menu);
                QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { ScaleMenuFont(menu); });
            }
            return false;
        }
        if (AEvent->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(AWatched);
            if (w->isWindow())
                HandleFormShowing(w);
        } else if (AEvent->type() == QEvent::Hide && !AEvent->spontaneous()) {
            // A spontaneous hide, such as minimising, does not get here: Shown stays set and
            // restoring the window does not run the hooks again.
            auto* w = static_cast<QWidget*>(AWatched);
            if (w->isWindow())
                HandleFormHidden(w);
        }
        return false;
    }
};

QPointer<TAppScaleHook>& ScaleHook()
{
    // The application object owns the hook; once it is deleted this pointer turns null and
    // InitAppScale can install a new one.
    static QPointer<TAppScaleHook> hook;
    return hook;
}

void HandleFormShowing(QWidget* AForm)
{
    if (!IsScalableForm(AForm))
        return;
    // Hiding clears Shown, so a window that is opened again runs the hooks again and picks up a
    // scale changed in the meantime.
    if (TAppScaleMarker* marker = FindScaleMarker(AForm); marker && marker->Shown)
        return;
    TScaleState& s = ScaleState();
    s.HandlingShow = true;
    // Errors of the helpers must not keep the window from opening.
    try {
        MoveWindowToTestMonitor(AForm);
        GiveOwnTaskbarButton(AForm);
        if (s.Showing)
            s.Showing(AForm);
        ApplyAppScale(AForm);
        if (s.Scaled)
            s.Scaled(AForm);
    } catch (...) {
    }
    // Reached after an exception too; if the flag stayed set, the filter would ignore every window
    // shown later.
    s.HandlingShow = false;
    // Looked up again, because on the first show it is ApplyAppScale that creates the marker.
    if (TAppScaleMarker* marker = FindScaleMarker(AForm))
        marker->Shown = true;
}

void HandleFormHidden(QWidget* AForm)
{
    if (TAppScaleMarker* marker = FindScaleMarker(AForm))
        marker->Shown = false;
}

} // namespace

TAppScaleMarker::TAppScaleMarker(QObject* AOwner) : QObject(AOwner) { setObjectName(QStringLiteral("AppScaleMarker")); }
TAppScaleExcludeMarker::TAppScaleExcludeMarker(QObject* AOwner) : QObject(AOwner) { setObjectName(QStringLiteral("AppScaleExcludeMarker")); }

TAppFormHook& FormShowingHook() { return ScaleState().Showing; }
TAppFormHook& FormScaledHook() { return ScaleState().Scaled; }

bool IsWindowedProcess()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void InitAppScale()
{
    if (!ScaleHook() && qApp) {
        ScaleHook() = new TAppScaleHook(qApp);
        qApp->installEventFilter(ScaleHook());
    }
    TScaleState& s = ScaleState();
    // SetAppScale sets Loaded as well, so a scale chosen before this call is not replaced by the
    // stored one.
    if (s.Loaded)
        return;
    s.Loaded = true;
    if (IsWindowedProcess())
        s.Current = HasStoredScale() ? ReadStoredScale() : AutoScale();
}

int CurrentScale() { return ScaleState().Current; }

void SetAppScale(int APercent, bool ASave)
{
    TScaleState& s = ScaleState();
    s.Loaded = true;
    s.Current = NormalizeScale(APercent);
    const QWidgetList forms = QApplication::topLevelWidgets();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        QWidget* form = *it;
        // A window without a marker gets the new scale when it is shown. ApplyAppScale itself does
        // not look at the exclusion, so showing an excluded window still scales it.
        if (!FindScaleMarker(form) || IsScaleExcluded(form))
            continue;
        ApplyAppScale(form);
        if (s.Scaled && form->isVisible())
            s.Scaled(form);
    }
    if (ASave)
        WriteStoredScale(s.Current);
    // Copied because a listener may add or remove listeners, which would invalidate the iterators
    // of the live list.
    const auto listeners = s.Listeners;
    for (const auto& l : listeners)
        l.second();
}

void ApplyAppScale(QWidget* AForm)
{
    if (!AForm)
        return;
    TAppScaleMarker* marker = FindScaleMarker(AForm);
    // A new marker starts at 100 percent: the window is taken to be still at its design size.
    if (!marker)
        marker = new TAppScaleMarker(AForm);
    const int target = CurrentScale();
    // Scaling stops a nested call that the resizing itself may set off.
    if (marker->Percent == target || marker->Scaling)
        return;
    const Qt::WindowStates states = AForm->windowState();
    const bool normal = AForm->isVisible() && !(states & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect before = AForm->frameGeometry();
    const QPoint centre(before.left() + before.width() / 2, before.top() + before.height() / 2);
    // A maximised window keeps the size its screen gives it: scaled, it would grow past the screen and keep
    // that size when it is restored; its content is laid out again at the new fonts.
    const bool filling = AForm->isVisible() && (states & (Qt::WindowMaximized | Qt::WindowFullScreen));
    marker->Scaling = true;
    try {
        // Gets the new and the present percentage, so a window at 125 goes to 150 from 125, not
        // from 100.
        ScaleWidgetBy(AForm, target, marker->Percent, !filling);
    } catch (...) {
        // Percent keeps its old value, so a later call can try again; with Scaling left set it
        // would return at once.
        marker->Scaling = false;
        throw;
    }
    marker->Scaling = false;
    marker->Percent = target;
    if (filling) {
        if (AForm->windowState() != states)
            AForm->setWindowState(states);
        if (QLayout* layout = AForm->layout())
            layout->activate();
        AForm->update();
    }
    // A window the window manager has not placed yet keeps no centre of its own.
    if (normal && AForm->testAttribute(Qt::WA_Moved)) {
        // Null when the centre lies on no monitor, as with a window dragged mostly off the edge.
        QScreen* screen = QGuiApplication::screenAt(centre);
        if (!screen)
            screen = AForm->screen();
        const QRect work = screen ? screen->availableGeometry() : QRect();
        const QSize size = AForm->frameGeometry().size();
        // The window grows around its old centre: with the centre at 960 and a new width of 1200,
        // left becomes 360.
        int left = centre.x() - size.width() / 2;
        int top = centre.y() - size.height() / 2;
        if (!work.isEmpty()) {
            // Pushed back by its whole frame, the title bar not framed yet included.
            const QSize outer = TAppFormFit::OuterFrame(AForm).size();
            // The left and top limits are applied last, so a window larger than the work area
            // starts at its corner. With a work area from 0 to 1920 and a frame 2000 wide, min
            // gives at most -80 and max brings it back to 0.
            left = std::max(std::min(left, work.left() + work.width() - outer.width()), work.left());
            top = std::max(std::min(top, work.top() + work.height() - outer.height()), work.top());
        }
        AForm->move(left, top);
    }
}

int AppliedScale(const QObject* AComponent)
{
    const TAppScaleMarker* marker = FindScaleMarker(AComponent);
    return marker ? marker->Percent : 100;
}

QString ScaleCaption(int APercent) { return QString::number(APercent) + QLatin1Char('%'); }

void FillScaleList(QStringList& AList)
{
    AList.clear();
    for (int p : AllowedScales)
        AList << ScaleCaption(p);
}

int ScaleIndexOf(int APercent)
{
    for (int i = 0; i < 3; ++i)
        if (AllowedScales[i] == APercent)
            return i;
    return -1;
}

bool IsValidScale(int APercent) { return ScaleIndexOf(APercent) != -1; }
int NormalizeScale(int APercent) { return IsValidScale(APercent) ? APercent : 100; }

void SetScaleExcluded(QObject* AOwner, bool AExcluded)
{
    if (!AOwner)
        return;
    auto* existing = AOwner->findChild<TAppScaleExcludeMarker*>(QStringLiteral("AppScaleExcludeMarker"), Qt::FindDirectChildrenOnly);
    if (AExcluded && !existing)
        new TAppScaleExcludeMarker(AOwner);
    else if (!AExcluded && existing)
        delete existing;
}

bool IsScaleExcluded(const QWidget* AForm)
{
    return AForm && AForm->findChild<TAppScaleExcludeMarker*>(QStringLiteral("AppScaleExcludeMarker"), Qt::FindDirectChildrenOnly);
}

void AddScaleListener(const void* AOwner, std::function<void()> AListener)
{
    if (!AListener)
        return;
    auto& list = ScaleState().Listeners;
    for (const auto& l : list)
        if (l.first == AOwner)
            return;
    // An owner already listed keeps its first listener; to replace it, call RemoveScaleListener
    // first.
    list.emplace_back(AOwner, std::move(AListener));
}

void RemoveScaleListener(const void* AOwner)
{
    // The list does not follow the owner's lifetime, so an owner whose listener uses it must be
    // removed before it is destroyed.
    auto& list = ScaleState().Listeners;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& l) { return l.first == AOwner; }), list.end());
}

bool IsAppScaleHooked() { return !ScaleHook().isNull(); }

bool IsScalableForm(const QWidget* AControl)
{
    if (!AControl || !AControl->isWindow())
        return false;
    // Popups, menus and tooltips have window types of their own and are turned away here; menus
    // get only their font scaled.
    const Qt::WindowType type = AControl->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

int AutoScaleFor(int AWidth, int AHeight, int ADpi)
{
    const int dpi = ADpi < 1 ? 96 : ADpi;
    // Sizes are compared as they would be at 96 dpi: 3840 x 2160 at 144 dpi counts as 2560 x 1440
    // and gives 150, while 1920 x 1080 at 96 dpi gives 125. Both sides must reach a limit, so 2560
    // x 1080 at 96 dpi also stays at 125.
    const long long w = std::llround(static_cast<double>(AWidth) * 96 / dpi);
    const long long h = std::llround(static_cast<double>(AHeight) * 96 / dpi);
    if (w >= 2400 && h >= 1350)
        return 150;
    if (w < 1800 || h < 1050)
        return 100;
    return 125;
}

int AutoScale()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 100;
    // Device pixels and the density the desktop scales them by (96 at 100 %).
    const qreal ratio = screen->devicePixelRatio();
    // Qt reports the geometry in logical units: 1280 x 720 at ratio 1.5 becomes 1920 x 1080, with
    // 144 dpi when the logical density is 96.
    const QSize pixels = screen->geometry().size() * ratio;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch() * ratio));
    return AutoScaleFor(pixels.width(), pixels.height(), dpi);
}

bool HasStoredScale()
{
    try {
        return TUserRegistry::ValueExists(QString(), ScaleValueName);
    } catch (...) {
        // An unreadable registry counts as no stored value, and InitAppScale falls back to
        // AutoScale.
        return false;
    }
}

int ReadStoredScale()
{
    try {
        // A stored value outside the list, such as 110, is read as 100; AutoScale is not asked,
        // since the value exists.
        return NormalizeScale(TUserRegistry::ReadInteger(QString(), ScaleValueName, 100));
    } catch (...) {
        return 100;
    }
}

void WriteStoredScale(int APercent)
{
    TUserRegistry::WriteInteger(QString(), ScaleValueName, NormalizeScale(APercent));
}

void ResetAppScaleForTesting()
{
    TScaleState& s = ScaleState();
    s.Current = 100;
    s.Loaded = false;
    s.Showing = nullptr;
    s.Scaled = nullptr;
    s.Listeners.clear();
    // Deleting the hook also removes it as an event filter and clears the QPointer, so the next
    // InitAppScale installs a new one. Markers already on windows stay.
    delete ScaleHook();
}
