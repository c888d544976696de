/*
 * Remembers where windows stood and how their splitters were set, and places windows that have
 * nothing stored. Initialize chains a handler into FormScaledHook; it runs Restore, and on the
 * first show centres dialogs or keeps the window on the screen. Restore attaches a marker object
 * to the window, and the marker's event filter calls Save when the window is hidden. The marker
 * also carries the key and the Restored flag, without which Save stores nothing. Splitter sizes
 * are stored at 100% scale and converted on the way in and out.
 */
#include "ui/uAppWindowState.h"

#include "ui/uAppDesktop.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppFormState.h"
#include "ui/uAppScale.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

namespace {

struct TWindowStateGlobals {
    bool Initialized = false;
    bool Enabled = IsWindowedProcess();
};

TWindowStateGlobals& WindowStateGlobals()
{
    static TWindowStateGlobals state;
    return state;
}

// The position in this list numbers the stored values, so adding or reordering splitters in a
// window changes which value each one gets. The window() test leaves out splitters of child
// windows, and one with fewer than two panes has nothing to divide.
std::vector<QSplitter*> WindowSplitters(QWidget* AForm)
{
    std::vector<QSplitter*> result;
    for (QSplitter* s : AForm->findChildren<QSplitter*>())
        if (s->window() == AForm && s->count() >= 2)
            result.push_back(s);
    return result;
}

// The pane a splitter sizes: the first, unless the first is the one that stretches.
int SplitterResizedIndex(const QSplitter* ASplitter)
{
    const QSizePolicy policy = ASplitter->widget(0)->sizePolicy();
    const int stretch = ASplitter->orientation() == Qt::Horizontal ? policy.horizontalStretch() : policy.verticalStretch();
    return stretch > 0 ? ASplitter->count() - 1 : 0;
}

} // namespace

// The window is the parent, so the marker is destroyed with it. The object name is what Find looks
// for.
TAppWindowStateMarker::TAppWindowStateMarker(QWidget* AForm) : QObject(AForm), FForm(AForm)
{
    setObjectName(QStringLiteral("AppWindowStateMarker"));
    AForm->installEventFilter(this);
}

TAppWindowStateMarker* TAppWindowStateMarker::Find(const QWidget* AForm)
{
    return AForm ? AForm->findChild<TAppWindowStateMarker*>(QStringLiteral("AppWindowStateMarker"), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppWindowStateMarker* TAppWindowStateMarker::Ensure(QWidget* AForm)
{
    TAppWindowStateMarker* marker = Find(AForm);
    return marker ? marker : new TAppWindowStateMarker(AForm);
}

bool TAppWindowStateMarker::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Hidden on request (a window closing or being destroyed is hidden first).
    if (AWatched == FForm && AEvent->type() == QEvent::Hide && !AEvent->spontaneous()) {
        // An exception must not leave a Qt event handler, so even an unexpected one ends here and
        // the window still hides.
        try {
            TAppWindowState::Save(FForm);
        } catch (...) {
            // Nothing is reported when the state cannot be stored.
        }
    }
    return false;
}

void TAppWindowState::Initialize()
{
    TWindowStateGlobals& g = WindowStateGlobals();
    // Both conditions matter: with the hook in place a second pass would wrap this handler in
    // itself, and when the hook has been emptied it is installed again.
    if (g.Initialized && FormScaledHook())
        return;
    g.Initialized = true;
    TAppFormFit::Initialize();
    // The handler already in the hook is kept and runs before Restore, which relies on the
    // window's scale and on its fitted height and minimum size.
    TAppFormHook previous = FormScaledHook();
    FormScaledHook() = [previous](QWidget* AForm) {
        // Taken before the fitting moves the window: did its own code place it?
        const bool placedByCode = AForm->testAttribute(Qt::WA_Moved);
        const bool firstShow = !AForm->property("AppPlaced").toBool();
        if (previous)
            previous(AForm);
        const bool restored = Restore(AForm);
        // The hook can run again for the same window; the property limits centring and the later
        // correction to the first time.
        if (!firstShow)
            return;
        AForm->setProperty("AppPlaced", true);
        // Dialogs open over the window they belong to.
        const bool centre = !restored && !placedByCode && qobject_cast<QDialog*>(AForm) && AForm != AppMainForm();
        if (centre)
            CentreOnOwner(AForm);
        // Once more when the layout has settled: it may still grow the window from its top edge, and
        // no window opens with its buttons below the screen.
        QPointer<QWidget> form = AForm;
        QTimer::singleShot(0, AForm, [form, centre] {
            if (!form || !form->isVisible())
                return;
            if (centre)
                CentreOnOwner(form);
            else
                KeepOnScreen(form);
        });
    };
}

QString TAppWindowState::StateKey(const QWidget* AForm)
{
    return QStringLiteral("Okna\\") + AppProgramName() + QLatin1Char('\\') + FormClassName(AForm);
}

bool TAppWindowState::ResetKeysHeld()
{
    // Asks for the keys held at this moment; the modifiers of the last processed event could be
    // out of date while a window opens.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ControlModifier) && (m & Qt::ShiftModifier);
}

bool TAppWindowState::Enabled() { return WindowStateGlobals().Enabled; }
void TAppWindowState::SetEnabled(bool AEnabled) { WindowStateGlobals().Enabled = AEnabled; }

bool TAppWindowState::TakesPart(const QWidget* AForm)
{
    return Enabled() && AForm && IsScalableForm(AForm) && !TAppFormFit::IsAppDialog(AForm) && TAppFormFit::IsSizeable(AForm);
}

QWidget* TAppWindowState::Owner(const QWidget* AForm)
{
    if (!AForm)
        return nullptr;
    // A window with a parent belongs to the parent's top-level window, visible or not. One without
    // falls back to the main window, but only while that is visible and is not the window itself.
    if (QWidget* parent = AForm->parentWidget())
        return parent->window();
    QWidget* main = AppMainForm();
    return main && main != AForm && main->isVisible() ? main : nullptr;
}

void TAppWindowState::CentreOnOwner(QWidget* AForm)
{
    if (!AForm || AForm->isMaximized() || AForm->isFullScreen())
        return;
    QWidget* owner = Owner(AForm);
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : AForm->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const QPoint centre = owner ? TAppFormFit::OuterFrame(owner).center() : work.center();
    const QSize size = TAppFormFit::OuterFrame(AForm).size();
    // On a work area from 0 to 1920, an 800-wide window over an owner centred at 1800 would start
    // at 1400 and is pulled back to 1120. One 2000 wide gets -80 from the right limit and then 0
    // from the left, which is applied last.
    int left = centre.x() - size.width() / 2;
    int top = centre.y() - size.height() / 2;
    // The top left corner stays on the screen when the window is larger than the work area.
    left = std::max(std::min(left, work.left() + work.width() - size.width()), work.left());
    top = std::max(std::min(top, work.top() + work.height() - size.height()), work.top());
    AForm->move(left, top);
}

void TAppWindowState::KeepOnScreen(QWidget* AForm)
{
    if (!AForm || AForm->isMaximized() || AForm->isFullScreen() || AForm->isMinimized())
        return;
    const QRect frame = TAppFormFit::OuterFrame(AForm);
    // The screen under the middle of the frame decides, so a window lying across two screens is
    // pushed fully onto the one holding its centre.
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = AForm->screen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const int left = std::max(std::min(frame.left(), work.left() + work.width() - frame.width()), work.left());
    const int top = std::max(std::min(frame.top(), work.top() + work.height() - frame.height()), work.top());
    if (left != frame.left() || top != frame.top())
        AForm->move(left, top);
}

bool TAppWindowState::Restore(QWidget* AForm)
{
    if (!TakesPart(AForm))
        return false;
    TAppWindowStateMarker* marker = TAppWindowStateMarker::Ensure(AForm);
    if (marker->Restored)
        return false;
    // Set before the reset keys are looked at: a window opened with Ctrl+Shift ignores its stored
    // state but is still saved when hidden, which replaces the old state. The false result lets
    // the caller centre a dialog.
    marker->Restored = true;
    marker->Key = StateKey(AForm);
    if (ResetKeysHeld())
        return false;
    const QString key = marker->Key;
    QRect bounds;
    bool maximized = false;
    const bool placed = TAppFormState::LoadPlacement(AForm, key, bounds, maximized);
    if (placed) {
        QScreen* screen = QGuiApplication::screenAt(bounds.center());
        // Stored on a screen that is gone: the window opens over its owner instead.
        const bool offScreen = !screen;
        QWidget* owner = Owner(AForm);
        if (!screen)
            screen = owner ? owner->screen() : AForm->screen();
        const QRect work = screen ? screen->availableGeometry() : bounds;
        const TAppFormFitMarker* fit = TAppFormFitMarker::Find(AForm);
        const QSize minimum = fit ? QSize(fit->MinClientWidth, fit->MinClientHeight) : QSize(0, 0);
        const QSize border = TAppFormFit::FrameBorder(AForm);
        // The upper limit is applied last and wins over the minimum. With a 1920-wide work area
        // and a 16-wide border, a stored width of 2500 becomes 1904.
        const int width = std::min(std::max(minimum.width(), bounds.width()), work.width() - border.width());
        // A plain data-entry window keeps its fitted height; lists take the stored one.
        const int height = TAppFormFit::HasStretchingContent(AForm) || !AForm->layout()
            ? std::min(std::max(minimum.height(), bounds.height()), work.height() - border.height())
            : AForm->height();
        QPoint centre = bounds.center();
        if (offScreen)
            centre = owner && owner->isVisible() ? TAppFormFit::OuterFrame(owner).center() : work.center();
        int left = centre.x() - width / 2;
        int top = centre.y() - height / 2;
        left = std::max(std::min(left, work.left() + work.width() - width - border.width()), work.left());
        top = std::max(std::min(top, work.top() + work.height() - height - border.height()), work.top());
        // Placed by its frame, so the title bar stays on the screen.
        AForm->resize(width, height);
        AForm->move(left, top);
        if (maximized)
            TAppFormState::PostMaximize(AForm);
    }
    const int scale = AppliedScale(AForm);
    const std::vector<QSplitter*> splitters = WindowSplitters(AForm);
    for (size_t i = 0; i < splitters.size(); ++i) {
        QSplitter* splitter = splitters[i];
        const int value = TAppFormState::ReadInteger(key, QStringLiteral("Rozdzielacz%1").arg(i + 1), 0);
        if (value <= 0)
            continue;
        QList<int> sizes = splitter->sizes();
        const int resized = SplitterResizedIndex(splitter);
        // The neighbour that gives or takes the space: pane 1 when the first pane is sized,
        // otherwise the one before the last.
        const int other = resized == 0 ? 1 : resized - 1;
        const bool horizontal = splitter->orientation() == Qt::Horizontal;
        const int total = horizontal ? AForm->width() : AForm->height();
        const QSize otherMin = splitter->widget(other)->minimumSizeHint();
        // Leaves the neighbour its minimum plus 60 scaled pixels. With a total of 1000, a minimum
        // of 200 and a scale of 150 the limit is 710, so a stored 500, scaled to 750, is cut to
        // 710.
        const int limit = total - (horizontal ? otherMin.width() : otherMin.height()) - 60 * scale / 100;
        const int size = std::min(value * scale / 100, limit);
        if (size <= 0)
            continue;
        int sum = 0;
        for (int s : sizes)
            sum += s;
        sizes[resized] = size;
        // The sum of the two panes is kept when there are only these: 300 and 700 with a new size
        // of 400 become 400 and 600.
        sizes[other] = std::max(0, sum - size);
        splitter->setSizes(sizes);
    }
    // Only the placement counts: a window with stored splitters but no stored position is still
    // centred by the caller.
    return placed;
}

void TAppWindowState::Save(QWidget* AForm)
{
    if (!Enabled() || !AForm || AForm->isMinimized() || !AForm->isWindow())
        return;
    TAppWindowStateMarker* marker = TAppWindowStateMarker::Find(AForm);
    // A window that did not go through Restore has nothing stored, so its state cannot overwrite
    // an earlier one.
    if (!marker || !marker->Restored)
        return;
    const QString key = marker->Key.isEmpty() ? StateKey(AForm) : marker->Key;
    TAppFormState::SavePlacement(AForm, key);
    // The scale is a divisor below, hence at least 1.
    const int scale = std::max(1, AppliedScale(AForm));
    const std::vector<QSplitter*> splitters = WindowSplitters(AForm);
    for (size_t i = 0; i < splitters.size(); ++i) {
        const int size = splitters[i]->sizes().value(SplitterResizedIndex(splitters[i]));
        // 750 pixels at 150% are stored as 500. A pane of 1 pixel would round down to 0 and is
        // stored as 1, because 0 is kept for a closed pane and makes Restore leave the splitter
        // alone.
        TAppFormState::WriteInteger(key, QStringLiteral("Rozdzielacz%1").arg(i + 1), size < 1 ? 0 : std::max(1, size * 100 / scale));
    }
}
