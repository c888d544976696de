/*
 * Reopens the windows a user has pinned by clicking their ribbon items again after sign-in. All
 * methods share one static state, which Initialize fills and Finalize resets. A ribbon click
 * passes through ItemClicked, perhaps ModalShown, then WindowOpened or ClickEnded, and this leaves
 * a record of which item opened which window. PinState and SetPinned rely on that record, and
 * SetUser loads the user's list and queues RestorePinned. Initialize has to come before SetUser,
 * which does nothing while the product key is empty.
 */
#include "shell/uAppMdiPins.h"

#include "shell/uAppRibbonLayout.h"
#include "shell/uAppUserSettings.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppIcons.h"
#include "ui/uAppMdi.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString PinsSettingName = QStringLiteral("Przypiete okna");
const QString PinnedHint = QStringLiteral("Okno przypięte pinezką - otwiera się samo po zalogowaniu do programu. Kliknij, żeby je odpiąć.");
const QString UnpinnedHint = QStringLiteral("Przypnij okno pinezką - otworzy się samo po zalogowaniu do programu (dla zalogowanego użytkownika).");

// Watches the application for modal windows shown while a ribbon click runs.
class TAppMdiPinsLink : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees the events of every object but acts only on Show.
    // Child widgets of a dialog get Show too, hence the isWindow test. It passes the base class's
    // result on and so holds no event back.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(AWatched);
            if (w && w->isWindow() && w->isModal()) TAppMdiPins::ModalShown();
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// One instance for the whole process. The QPointer fields turn null when Qt destroys their
// objects, so they are tested before use.
struct TAppMdiPinsState {
    QPointer<TAppRibbon> Ribbon;
    QString ProductKey;
    QStringList Pinned;
    // Window key to the path of the item that opened it. An empty path means a modal window
    // appeared during the click, and a missing key means no ribbon click was recorded.
    QHash<QString, QString> OpenedBy;
    QHash<QString, QString> Aliases;
    QString User;
    QString RestoredUser;
    // TAppMdi::CloseAllCount() at the last restore. Together with RestoredUser it keeps SetUser
    // from restoring twice.
    int RestoredGeneration = 0;
    QPointer<QAction> ClickItem;
    bool ClickInProgress = false;
    bool ClickModal = false;
    // Number of the latest click, by which a late timer of an earlier click is recognised.
    int ClickSerial = 0;
    // Set by WindowOpened, so that RestorePinned can tell whether a click really opened something.
    QPointer<QWidget> LastOpened;
    QPointer<QToolButton> Button;
    QPointer<TAppMdiPinsLink> Link;
    QMetaObject::Connection ClickConnection;
    // While above zero, UpdatePinButton leaves the button alone.
    int Suppress = 0;
    bool ShownPinned = false;
};

TAppMdiPinsState& PinsState()
{
    static TAppMdiPinsState state;
    return state;
}

// Gives the first half of an item's path. The item's own bar is tried first, then the items of
// each group bar, then the quick access bar. An item found in none of them gets an empty caption.
QString PinsContainerCaption(QAction* AItem)
{
    TAppRibbon* ribbon = PinsState().Ribbon;
    if (!ribbon) return QString();
    if (QToolBar* bar = TAppRibbonLayout::BarOf(ribbon, AItem)) return bar->windowTitle();
    for (QToolBar* bar : ribbon->findChildren<QToolBar*>())
        if (TAppRibbonLayout::IsGroupBar(bar) && TAppRibbonLayout::ItemsOf(bar).contains(AItem)) return bar->windowTitle();
    if (ribbon->QuickAccessBar()->actions().contains(AItem)) return ribbon->QuickAccessBar()->windowTitle();
    return QString();
}

void ShowPinButtonState(bool APinned)
{
    auto& s = PinsState();
    if (!s.Button) return;
    // ShownPinned starts as false, so without the null icon test a first call for an unpinned
    // window would leave the button with no picture.
    if (s.Button->icon().isNull() || s.ShownPinned != APinned)
        s.Button->setIcon(AppIcon(APinned ? TAppIcon::aiPinned : TAppIcon::aiPin));
    s.ShownPinned = APinned;
    const QString hint = APinned ? PinnedHint : UnpinnedHint;
    if (s.Button->toolTip() != hint) s.Button->setToolTip(hint);
}

} // namespace

// The text is empty only when pinning is possible, so every refusal has an explanation to show.
QString PinStateText(TAppMdiPinState AState)
{
    switch (AState) {
    case psCanPin: return QString();
    case psNoWindow: return QStringLiteral("Brak otwartego okna do przypięcia.");
    case psNoUser: return QStringLiteral("Okna przypina zalogowany użytkownik - zaloguj się do programu.");
    case psNotFromRibbon:
        return QStringLiteral("To okno otwarto spoza wstążki (np. z innego okna). Otwórz je przyciskiem na wstążce - wtedy "
                              "jest możliwość przypięcia go pinezką.");
    case psAfterQuestion:
        return QStringLiteral("To okno otwiera się po pytaniu (np. wyborze albo ostrzeżeniu), więc nie ma możliwości "
                              "otwierania go samoczynnie po zalogowaniu. Jeżeli przy kolejnym otwarciu z wstążki pytania "
                              "nie będzie, jest możliwość przypięcia go pinezką.");
    }
    return QString();
}

void TAppMdiPins::Initialize(TAppRibbon* ARibbon, const QString& AProductKey)
{
    // A repeated Initialize starts clean, with no second filter or button. This also drops
    // aliases, so AddAlias has to be called after Initialize.
    Finalize();
    auto& s = PinsState();
    s.Ribbon = ARibbon;
    s.ProductKey = AProductKey;
    if (ARibbon) {
        // The ribbon owns the link. The click connection and the click timers use the link as
        // their context and end with it.
        s.Link = new TAppMdiPinsLink(ARibbon);
        qApp->installEventFilter(s.Link);
        s.ClickConnection = QObject::connect(ARibbon, &TAppRibbon::ItemClicking, s.Link, [](QAction* a) { ItemClicked(a); });
    }
    TAppMdi::OnWindowOpened() = [](const QString& AKey, QWidget* AWindow) { WindowOpened(AKey, AWindow); };
    if (QMainWindow* host = TAppMdi::Host(); host && TAppMdi::MdiArea()) {
        auto* button = new QToolButton(host);
        button->setObjectName(QStringLiteral("btnMdiPin"));
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        QObject::connect(button, &QToolButton::clicked, button, [] { PinButtonClick(); });
        // Beside the undock button of the tabbed-window host.
        if (QToolButton* undock = TAppMdi::UndockButton(); undock && qobject_cast<QStatusBar*>(undock->parentWidget()))
            static_cast<QStatusBar*>(undock->parentWidget())->addPermanentWidget(button);
        else if (QStatusBar* bar = host->statusBar())
            bar->addPermanentWidget(button);
        s.Button = button;
        // With the button as context, the connection goes when Finalize deletes the button.
        QObject::connect(TAppMdi::MdiArea(), &QMdiArea::subWindowActivated, button, [] { UpdatePinButton(); });
        UpdatePinButton();
    }
}

void TAppMdiPins::Finalize()
{
    auto& s = PinsState();
    if (s.Link) {
        qApp->removeEventFilter(s.Link);
        // Deleting the link also cancels a queued ClickEnded, which would otherwise run against
        // the reset state.
        delete s.Link.data();
    }
    delete s.Button.data();
    TAppMdi::OnWindowOpened() = nullptr;
    s = TAppMdiPinsState();
}

QString TAppMdiPins::SettingKey()
{
    return PinsState().ProductKey + QLatin1Char('\\') + PinsSettingName;
}

QStringList TAppMdiPins::Pinned()
{
    return PinsState().Pinned;
}

bool TAppMdiPins::SetUser(const QString& AUserKey)
{
    auto& s = PinsState();
    if (s.ProductKey.isEmpty()) return false;
    // The settings are switched to this user first, because Load reads from them just below.
    if (AppUserSettingsUserKey() != AUserKey) SetAppUserSettings(AUserKey, nullptr);
    if (AUserKey != s.User) {
        s.User = AUserKey;
        Load();
    }
    UpdatePinButton();
    if (AUserKey.isEmpty() || !s.Ribbon) return false;
    // The same user at the same count has been handled already. If the restore was at count 3,
    // another call at 3 does nothing, and one at 4 restores again.
    if (AUserKey == s.RestoredUser && TAppMdi::CloseAllCount() == s.RestoredGeneration) return false;
    // Noted before the empty list is checked, so a user without pins counts as handled too.
    s.RestoredUser = AUserKey;
    s.RestoredGeneration = TAppMdi::CloseAllCount();
    if (s.Pinned.isEmpty()) return false;
    // Runs once control is back in the event loop. The user may have changed by then, so the key
    // is compared again.
    QTimer::singleShot(0, s.Ribbon, [AUserKey] {
        if (PinsState().User == AUserKey && TAppMdi::IsTabbed()) RestorePinned();
    });
    return true;
}

void TAppMdiPins::AddAlias(const QString& AOldPath, const QString& ANewPath)
{
    // Trimmed in the same way as the stored paths in Load, otherwise the two would not match.
    const QString oldPath = AOldPath.trimmed();
    const QString newPath = ANewPath.trimmed();
    if (oldPath.isEmpty() || newPath.isEmpty() || oldPath == newPath) return;
    PinsState().Aliases.insert(oldPath, newPath);
    // Pins already loaded are read again, so that the new alias applies to them at once.
    if (!PinsState().User.isEmpty()) Load();
}

void TAppMdiPins::AddItemAlias(const QString& AOldPath, QAction* AItem)
{
    // An item without an object name must already be in its ribbon group, because the group's
    // caption becomes part of the path.
    if (AItem) AddAlias(AOldPath, ItemPath(AItem));
}

void TAppMdiPins::Load()
{
    auto& s = PinsState();
    s.Pinned.clear();
    if (s.User.isEmpty()) return;
    bool changed = false;
    const QString text = ReadAppUserSetting(SettingKey(), QString());
    // Save joins with CR LF. Splitting at LF and trimming removes the CR, so lists with either
    // line ending are read.
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        const QString path = part.trimmed();
        if (path.isEmpty()) continue;
        const QString resolved = ResolveAlias(path);
        if (resolved != path) changed = true;
        // Two old paths may lead to one item. With aliases A to C and B to C, where A and B are no
        // longer items, the list A, B becomes just C.
        if (!s.Pinned.contains(resolved)) s.Pinned.append(resolved);
    }
    // Only a translated path causes a write, so an ordinary load leaves the settings untouched.
    if (changed) Save();
    UpdatePinButton();
}

void TAppMdiPins::Save()
{
    auto& s = PinsState();
    // Signed out there is no owner for the list, so nothing is written.
    if (s.User.isEmpty()) return;
    WriteAppUserSetting(SettingKey(), s.Pinned.join(QStringLiteral("\r\n")));
    UpdatePinButton();
}

QString TAppMdiPins::ResolveAlias(const QString& APath)
{
    QString path = APath;
    const auto& aliases = PinsState().Aliases;
    // Stops at the first path that names an existing item, so an alias never overrides a live one.
    // The limit of ten steps ends a circle such as A to B to A.
    for (int i = 0; i < 10 && aliases.contains(path) && !FindItemByPath(path); ++i) path = aliases.value(path);
    return path;
}

QString TAppMdiPins::ItemPath(QAction* AItem)
{
    if (!AItem) return QString();
    // An object name survives a change of caption. Without one the path is "group|text", and
    // renaming either part needs an alias to keep old pins.
    if (!AItem->objectName().isEmpty()) return AItem->objectName();
    return PinsContainerCaption(AItem) + QLatin1Char('|') + AItem->text();
}

QAction* TAppMdiPins::FindItemByPath(const QString& APath)
{
    TAppRibbon* ribbon = PinsState().Ribbon;
    if (APath.isEmpty() || !ribbon) return nullptr;
    // If two items share a path, the first in the ribbon's order is taken.
    for (QAction* a : ribbon->Items())
        if (ItemPath(a) == APath) return a;
    return nullptr;
}

QAction* TAppMdiPins::FindItem(const QString& APath)
{
    if (QAction* a = FindItemByPath(APath)) return a;
    const QString resolved = ResolveAlias(APath);
    return resolved != APath ? FindItemByPath(resolved) : nullptr;
}

// True only if the item's button could be clicked by the user once its tab is chosen. The tests
// use isHidden rather than isVisible, since widgets on a tab that is not current are invisible
// without being hidden themselves.
bool TAppMdiPins::ItemUsable(QAction* AItem)
{
    TAppRibbon* ribbon = PinsState().Ribbon;
    if (!AItem || !ribbon || !AItem->isVisible() || !AItem->isEnabled()) return false;
    QToolBar* bar = TAppRibbonLayout::BarOf(ribbon, AItem);
    if (!bar || bar->isHidden()) return false;
    QWidget* tab = TAppRibbonLayout::TabOf(ribbon, bar);
    const int index = ribbon->indexOf(tab);
    if (index < 0 || !ribbon->isTabVisible(index)) return false;
    QToolButton* button = TAppRibbonLayout::ButtonOf(bar, AItem);
    return button && !button->isHidden();
}

int TAppMdiPins::RestorePinned()
{
    auto& s = PinsState();
    if (!s.Ribbon || s.User.isEmpty()) return 0;
    PruneMissing();
    // Each opened window may become active and update the button. Holding this back until the end
    // keeps the picture from flickering.
    ++s.Suppress;
    if (!ActiveWindow() && !s.Pinned.isEmpty()) ShowPinButtonState(true);
    int opened = 0;
    QPointer<QWidget> first;
    QString firstKey;
    // Goes over a copy, because a click runs other code that may change the list.
    for (const QString& path : QStringList(s.Pinned)) {
        QAction* item = FindItem(path);
        // An item hidden or disabled now is passed over but stays pinned. PruneMissing drops only
        // items that no longer exist.
        if (!ItemUsable(item)) continue;
        // Cleared before each click, or a click that opens nothing would be counted with the
        // previous window.
        s.LastOpened = nullptr;
        QToolBar* bar = TAppRibbonLayout::BarOf(s.Ribbon, item);
        if (QToolButton* button = TAppRibbonLayout::ButtonOf(bar, item)) button->click();
        if (s.LastOpened) {
            ++opened;
            if (!first) {
                first = s.LastOpened;
                firstKey = TAppMdi::KeyOf(first);
            }
        }
    }
    s.LastOpened = nullptr;
    // Asks for the first opened window again by its key, if that key still leads to it. The
    // factory returns null because no new window is to be made here.
    if (!firstKey.isEmpty() && TAppMdi::FindWindow(firstKey) == first)
        TAppMdi::OpenWindow(firstKey, [] { return static_cast<QWidget*>(nullptr); });
    --s.Suppress;
    UpdatePinButton();
    return opened;
}

void TAppMdiPins::PruneMissing()
{
    auto& s = PinsState();
    const qsizetype before = s.Pinned.size();
    // FindItem follows aliases, so a pin under an old path is kept as long as its alias leads to
    // an item.
    s.Pinned.removeIf([](const QString& APath) { return FindItem(APath) == nullptr; });
    if (s.Pinned.size() != before) {
        Save();
        UpdatePinButton();
    }
}

void TAppMdiPins::ItemClicked(QAction* AItem)
{
    auto& s = PinsState();
    s.ClickItem = AItem;
    s.ClickInProgress = AItem != nullptr;
    s.ClickModal = false;
    const int serial = ++s.ClickSerial;
    // The zero timer fires when the event loop next runs, which may be the nested loop of a dialog
    // this click opened.
    if (s.Link) QTimer::singleShot(0, s.Link, [serial] { ClickEnded(serial); });
}

void TAppMdiPins::ClickEnded(int ASerial)
{
    auto& s = PinsState();
    // A timer of click 5 that fires after click 6 has begun sees the serial differ and leaves
    // click 6 alone.
    if (!s.ClickInProgress || ASerial != s.ClickSerial) return;
    if (QApplication::activeModalWidget()) { // a dialog of the click is still open: ask again later
        // Ending the click here would lose the window that opens after the dialog is answered.
        if (s.Link) QTimer::singleShot(50, s.Link, [ASerial] { ClickEnded(ASerial); });
        return;
    }
    s.ClickInProgress = false;
    s.ClickItem = nullptr;
    UpdatePinButton();
}

void TAppMdiPins::ModalShown()
{
    if (PinsState().ClickInProgress) PinsState().ClickModal = true;
}

void TAppMdiPins::WindowOpened(const QString& AKey, QWidget* AWindow)
{
    auto& s = PinsState();
    // Windows opened outside a click get no entry, and PinState later reports them as
    // psNotFromRibbon.
    if (!s.ClickInProgress || !AWindow) return;
    // Replaces an earlier entry for the key, so a window first opened after a question can be
    // pinned once a click opens it without one.
    s.OpenedBy.insert(AKey, s.ClickModal ? QString() : ItemPath(s.ClickItem));
    // The first window ends the click, so a second one opened by the same click is not recorded.
    s.ClickInProgress = false;
    s.ClickItem = nullptr;
    s.LastOpened = AWindow;
    UpdatePinButton();
}

// A missing entry and an empty one both give an empty path here. PinState tells them apart.
QString TAppMdiPins::PinPathOf(QWidget* AWindow)
{
    const QString key = TAppMdi::KeyOf(AWindow);
    return key.isEmpty() ? QString() : PinsState().OpenedBy.value(key);
}

// The first obstacle found is the one reported, so a missing window comes before a missing user.
TAppMdiPinState TAppMdiPins::PinState(QWidget* AWindow)
{
    const QString key = AWindow ? TAppMdi::KeyOf(AWindow) : QString();
    if (key.isEmpty()) return psNoWindow;
    if (PinsState().User.isEmpty()) return psNoUser;
    const auto it = PinsState().OpenedBy.constFind(key);
    if (it == PinsState().OpenedBy.constEnd()) return psNotFromRibbon;
    if (it.value().isEmpty()) return psAfterQuestion;
    return psCanPin;
}

bool TAppMdiPins::IsPinned(QWidget* AWindow)
{
    const QString path = PinPathOf(AWindow);
    return !path.isEmpty() && !PinsState().User.isEmpty() && PinsState().Pinned.contains(path);
}

bool TAppMdiPins::IsPinnedOrPending(QWidget* AWindow)
{
    if (!AWindow) return false;
    const auto& s = PinsState();
    // A new window can become active before WindowOpened has recorded it. Its path is then
    // foretold from the running click by the same rule WindowOpened uses, so the button shows the
    // right state from the start.
    if (s.ClickInProgress && !s.OpenedBy.contains(TAppMdi::KeyOf(AWindow))) {
        const QString path = s.ClickModal ? QString() : ItemPath(s.ClickItem);
        return !path.isEmpty() && !s.User.isEmpty() && s.Pinned.contains(path);
    }
    return IsPinned(AWindow);
}

bool TAppMdiPins::SetPinned(QWidget* AWindow, bool APinned)
{
    // Refusing an unchanged state also keeps a path from entering the list twice.
    if (PinState(AWindow) != psCanPin || APinned == IsPinned(AWindow)) return false;
    const QString path = PinPathOf(AWindow);
    if (APinned) PinsState().Pinned.append(path);
    else PinsState().Pinned.removeAll(path);
    Save();
    UpdatePinButton();
    return true;
}

QWidget* TAppMdiPins::ActiveWindow()
{
    QMdiArea* area = TAppMdi::MdiArea();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    // Returns the widget inside the MDI frame, since the window keys are looked up by that widget.
    return sub ? sub->widget() : nullptr;
}

void TAppMdiPins::UpdatePinButton()
{
    if (PinsState().Button && PinsState().Suppress == 0) ShowPinButtonState(IsPinnedOrPending(ActiveWindow()));
}

void TAppMdiPins::PinButtonClick()
{
    QWidget* window = ActiveWindow();
    const TAppMdiPinState state = PinState(window);
    // The button stays enabled when pinning is impossible, so that a click can explain why.
    if (state != psCanPin) {
        ShowInformation(PinStateText(state), QStringLiteral("Pinezka"));
        return;
    }
    SetPinned(window, !IsPinned(window));
}

QToolButton* TAppMdiPins::PinButton()
{
    return PinsState().Button;
}
