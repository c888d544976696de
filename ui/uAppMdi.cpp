/*
 * Keeps a registry of keyed program windows and shows each as a tab of the main window or as a
 * window of its own. OpenWindow either brings the window already registered under a key to the
 * front or creates one, hangs a link object on it and puts it in a tab; Dock and Undock later move
 * the same form between tab and free window. The link's destructor removes the registry entry, so
 * deleting a form by whatever route keeps the registry right. Initialize must find a QMdiArea as
 * the host's central widget, otherwise OpenWindow runs each new window modally. The rest feeds the
 * active tab's status to the status bar and lays out that bar's panels.
 */
#include "ui/uAppMdi.h"

#include "ui/uAppFormFit.h"

#include "platform/widgets/ElidedLabel.h"

#include "platform/rtl/Exception.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/uAppBroughtBack.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppIcons.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

namespace {

// One shared state for the static methods below. Registry maps key to form with plain pointers,
// which stay valid because the form's link unregisters it on destruction. Order repeats the keys
// in the order of opening, which a QHash does not keep. The QPointer members turn null by
// themselves when the host window deletes its children.
struct TAppMdiGlobals {
    QHash<QString, QWidget*> Registry;
    QStringList Order;
    QPointer<QMainWindow> Host;
    QPointer<QMdiArea> Area;
    QPointer<TAppMdiHostLink> HostLink;
    QPointer<QToolButton> UndockButton;
    QPointer<QShortcut> CloseTabKey;
    std::function<void()> OnChanged;
    std::function<void(const QString&, QWidget*)> OnWindowOpened;
    int CloseAllCount = 0;
};

// Built on first use, so it does not depend on the initialization order of other static objects.
TAppMdiGlobals& MdiGlobals()
{
    static TAppMdiGlobals g;
    return g;
}

// A docked form is a direct child of its tab frame, so the parent alone tells a tab from a free
// window. Null means the form is null or not docked.
QMdiSubWindow* MdiSubWindowOf(const QWidget* AForm)
{
    return AForm ? qobject_cast<QMdiSubWindow*>(AForm->parentWidget()) : nullptr;
}

// Null before Initialize, and also while the area has not created its tab strip yet, so callers
// have to check the result.
QTabBar* MdiTabBar()
{
    return MdiGlobals().Area ? MdiGlobals().Area->findChild<QTabBar*>() : nullptr;
}

// Shows or hides a control through its layout item when it has one.
void MdiSetControlVisible(QWidget* AControl, bool AVisible)
{
    if (TLayoutItem* item = TLayoutItem::Of(AControl)) item->SetVisible(AVisible);
    else AControl->setVisible(AVisible);
}

} // namespace

// ---------------------------------------------------------------- TAppMdiLink

TAppMdiLink::TAppMdiLink(QWidget* AForm) : QObject(AForm), FForm(AForm)
{
    setObjectName(QStringLiteral("AppMdiLink"));
}

// Runs while the form is being destroyed, so the form pointer serves here only as an address to
// compare. Unregistering comes first: the change callback then runs while the bound objects still
// exist.
TAppMdiLink::~TAppMdiLink()
{
    // FRegistered is false for a link made only to hold bound objects; such a form has no registry
    // entry to remove.
    if (FRegistered) TAppMdi::UnregisterWindow(FKey, FForm);
    while (!FObjects.empty()) FObjects.pop_back(); // reverse order of binding
}

// Returns the form's link and creates it on first request, so the result is null only for a null
// form. The form owns the link. Only direct children are searched, so the link of a form nested
// deeper is not taken for this one's.
TAppMdiLink* TAppMdiLink::Find(QWidget* AForm)
{
    if (!AForm) return nullptr;
    if (auto* link = AForm->findChild<TAppMdiLink*>(QString(), Qt::FindDirectChildrenOnly)) return link;
    return new TAppMdiLink(AForm);
}

// Keeps the object alive as long as the form. Null is ignored, and so is an object already bound,
// which keeps its first place in the release order.
void TAppMdiLink::Add(std::shared_ptr<void> AObject)
{
    if (!AObject) return;
    for (const auto& o : FObjects)
        if (o.get() == AObject.get()) return;
    FObjects.push_back(std::move(AObject));
}

// Puts the form under the key and ties its lifetime to closing. A dialog that ends with accept or
// reject merely hides itself, so its finished signal is turned into a real close of the tab frame
// or, when undocked, of the form.
void TAppMdiLink::Attach(const QString& AKey)
{
    FKey = AKey;
    // Closing frees the window unless its own close handling refuses.
    FForm->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* dialog = qobject_cast<QDialog*>(FForm))
        connect(dialog, &QDialog::finished, this, [form = FForm] {
            // Finishing may free the window at once: the tab is closed from its own frame.
            if (QMdiSubWindow* sub = MdiSubWindowOf(form))
                QTimer::singleShot(0, sub, [sub] { sub->close(); });
            else
                QTimer::singleShot(0, form, [form] { form->close(); });
        });
    TAppMdi::RegisterWindow(AKey, FForm);
    FRegistered = true;
}

void TAppMdiLink::Undocked()
{
    // Linux window managers offer no system-menu commands to a program: the footer button docks back.
}

// Creates the button the first time it has to be shown; asking to hide one that was not made yet
// does nothing. Returns false when there is no button to act on, either for that reason or because
// the form has no footer.
bool TAppMdiLink::ShowDockButton(bool AVisible)
{
    if (!FDockButton) {
        if (!AVisible) return false;
        TLayoutGroup* footer = TAppMdi::FooterGroup(FForm);
        if (!footer) return false;
        FDockButton = new QPushButton(QStringLiteral("Przypnij do okna głównego"), FForm);
        FDockButton->setToolTip(QStringLiteral("Przypnij okno z powrotem jako zakładkę okna głównego"));
        LoadAppIcon(FDockButton, TAppIcon::aiDock, 16);
        // The scale is a percentage: at 150 the button is the text width plus 56 * 150 / 100 = 84
        // pixels wide and 32 * 150 / 100 = 48 high.
        const int p = AppliedScale(FForm);
        const int textWidth = QFontMetrics(FDockButton->font()).horizontalAdvance(FDockButton->text());
        FDockButton->setFixedSize(textWidth + static_cast<int>(std::lround(56.0 * p / 100)),
                                  static_cast<int>(std::lround(32.0 * p / 100)));
        QWidget* form = FForm;
        // Docking hides this very button and gives the form a new parent, so it waits until the
        // click has been fully handled. The form is the timer's context: if it is deleted first,
        // the call is dropped.
        connect(FDockButton, &QPushButton::clicked, this,
                [form] { QTimer::singleShot(0, form, [form] { TAppMdi::Dock(form); }); });
        footer->AddItem(FDockButton, QString(), TLayoutAlign::Right, Qt::AlignVCenter);
        // Tab reaches it after the footer's other buttons, wherever the window's order goes on from there.
        QWidget* last = nullptr;
        for (QPushButton* b : footer->findChildren<QPushButton*>())
            if (b != FDockButton)
                last = b;
        if (last)
            QWidget::setTabOrder(last, FDockButton);
        // Has to follow AddItem, so that the new button is already part of the form when the
        // accelerators are assigned.
        AssignAccelerators(FForm);
    }
    MdiSetControlVisible(FDockButton, AVisible);
    return true;
}

// ---------------------------------------------------------------- TAppMdiHostLink

TAppMdiHostLink::TAppMdiHostLink(QMainWindow* AHost) : QObject(AHost), FHost(AHost) {}

// Finds or makes the label for the active tab's status. The result is null when the host has no
// status bar as a direct child, and the next call then tries again.
QLabel* TAppMdiHostLink::StatusPanel()
{
    if (FStatusPanel) return FStatusPanel;
    auto* bar = FHost->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) return nullptr;
    FStatusPanel = new QLabel(bar);
    bar->addWidget(FStatusPanel, 1);
    SetPanelAuto(FStatusPanel, 240, 120);
    return FStatusPanel;
}

// Copies text and error state from the current tab into the panel. Without a tab, or with a form
// that is not a TAppCodeForm, the text stays empty and so clears what the previous tab left there.
void TAppMdiHostLink::ShowActiveStatus()
{
    QString text;
    bool error = false;
    // The current tab, also while another program or a message has the activation.
    QMdiSubWindow* active = TAppMdi::MdiArea() ? TAppMdi::MdiArea()->currentSubWindow() : nullptr;
    if (auto* form = qobject_cast<TAppCodeForm*>(active ? active->widget() : nullptr)) {
        text = form->StatusText();
        error = form->StatusIsError();
    }
    QLabel* panel = StatusPanel();
    if (!panel) return;
    SetPlainLabelText(panel, text);
    // Starts from the bar's palette rather than the panel's own, so the error color of an earlier
    // message does not stay on.
    QPalette p = panel->parentWidget()->palette();
    if (error) p.setColor(QPalette::WindowText, ErrorTextColor());
    panel->setPalette(p);
}

// A change in a background tab is ignored here; its status is read when the tab becomes active,
// through PageChanged.
void TAppMdiHostLink::StatusChanged(QWidget* AForm)
{
    QMdiSubWindow* active = TAppMdi::MdiArea() ? TAppMdi::MdiArea()->currentSubWindow() : nullptr;
    if (active && active->widget() == AForm) ShowActiveStatus();
}

void TAppMdiHostLink::PageChanged() { ShowActiveStatus(); }

// Uses the tab's index as an index into the area's windows in creation order. An index of -1,
// which tabAt gives for a point outside the tabs, yields an empty hint.
QString TAppMdiHostLink::TabHint(int ATabIndex) const
{
    if (!TAppMdi::MdiArea()) return QString();
    const QList<QMdiSubWindow*> subs = TAppMdi::MdiArea()->subWindowList(QMdiArea::CreationOrder);
    if (ATabIndex < 0 || ATabIndex >= subs.size()) return QString();
    return TAppMdi::WindowCaption(subs[ATabIndex]->widget());
}

void TAppMdiHostLink::UndockClick() { TAppMdi::UndockActive(); }

// Watches the tab strip for two things: it replaces the tool tip with the window's full caption,
// and it closes a tab on a middle click. Other events pass on to the strip.
bool TAppMdiHostLink::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    auto* bar = qobject_cast<QTabBar*>(AWatched);
    if (!bar) return false;
    if (AEvent->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(AEvent);
        const QString hint = TabHint(bar->tabAt(he->pos()));
        if (hint.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(he->globalPos(), hint, bar);
        // Consumed even when the hint is empty, so the strip does not put up a tip of its own.
        return true;
    }
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(AEvent);
        if (me->button() == Qt::MiddleButton) {
            const int index = bar->tabAt(me->position().toPoint());
            const QList<QMdiSubWindow*> subs = TAppMdi::MdiArea()->subWindowList(QMdiArea::CreationOrder);
            // Closes the frame rather than deleting it, so the form can still refuse. The release
            // is consumed even when it falls outside the tabs.
            if (index >= 0 && index < subs.size()) subs[index]->close();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- TAppMdi

std::function<void()>& TAppMdi::OnChanged() { return MdiGlobals().OnChanged; }
std::function<void(const QString&, QWidget*)>& TAppMdi::OnWindowOpened() { return MdiGlobals().OnWindowOpened; }
int TAppMdi::CloseAllCount() { return MdiGlobals().CloseAllCount; }
QMainWindow* TAppMdi::Host() { return MdiGlobals().Host; }
QMdiArea* TAppMdi::MdiArea() { return MdiGlobals().Area; }
TAppMdiHostLink* TAppMdi::HostLink() { return MdiGlobals().HostLink; }
QToolButton* TAppMdi::UndockButton() { return MdiGlobals().UndockButton; }

// Runs after windows are registered, removed, docked or undocked. Opening one tab calls it twice:
// once on registering, when the form is not a tab yet, and once when it is docked.
void TAppMdi::Changed()
{
    if (MdiGlobals().OnChanged) MdiGlobals().OnChanged();
}

namespace {

// After a change of scale the tabs were scaled with the main window: one whose content no longer fits the
// tabs' area scrolls its body inside the tab, as a window too large for its screen does.
void FitTabsToArea()
{
    QMdiArea* area = TAppMdi::MdiArea();
    if (!area)
        return;
    const QSize room = area->viewport()->size();
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* form = qobject_cast<TAppCodeForm*>(sub->widget());
        if (!form)
            continue;
        // Example: a form needing 900 x 700 in an area of 1000 x 600 fits in width but not in
        // height, so its body is made to scroll. A body that already scrolls is left alone.
        const QSize least = form->minimumSizeHint();
        if (!form->IsBodyScrolled() && (least.width() > room.width() || least.height() > room.height()))
            form->ScrollBody();
        // A tab that grew past the area while its content needed the room goes back to the area's size.
        if (sub->isMaximized() && sub->size() != room)
            sub->setGeometry(area->viewport()->rect());
    }
}

} // namespace

// Turns the host's QMdiArea into a strip of closable tabs and connects the undock button, Ctrl+F4,
// status updates and scale changes. With any other central widget it stops early: Area stays null
// and IsTabbed reports false.
void TAppMdi::Initialize(QMainWindow* AHost)
{
    TAppMdiGlobals& g = MdiGlobals();
    g.Host = AHost;
    g.Area = nullptr;
    auto* area = AHost ? qobject_cast<QMdiArea*>(AHost->centralWidget()) : nullptr;
    if (!area) return;
    area->setViewMode(QMdiArea::TabbedView);
    area->setTabsClosable(true);
    area->setTabsMovable(true);
    area->setDocumentMode(true);
    g.Area = area;
    // Made before the connections below, which use it as their context: they end when it is
    // destroyed together with the host.
    g.HostLink = new TAppMdiHostLink(AHost);
    if (QTabBar* bar = MdiTabBar()) bar->installEventFilter(g.HostLink);

    auto* undock = new QToolButton(AHost);
    undock->setObjectName(QStringLiteral("btnMdiUndock"));
    undock->setIcon(AppIcon(TAppIcon::aiUndock));
    undock->setIconSize(QSize(16, 16));
    undock->setAutoRaise(true);
    undock->setToolTip(QStringLiteral("Odepnij okno - pokaż je poza oknem głównym, np. na innym ekranie (powrót: menu "
                                      "okna, „Przypnij do okna głównego”)"));
    QObject::connect(undock, &QToolButton::clicked, g.HostLink, [] { TAppMdi::HostLink()->UndockClick(); });
    // Qt's tab strip takes no extra buttons: the button sits in the menu bar's corner, else the status bar.
    if (auto* menu = qobject_cast<QMenuBar*>(AHost->menuWidget())) menu->setCornerWidget(undock, Qt::TopRightCorner);
    else if (auto* bar = AHost->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->addPermanentWidget(undock);
    else undock->hide();
    g.UndockButton = undock;

    // Ctrl+F4 closes the current tab as its close button does (the window may still ask or refuse).
    auto* closeTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), AHost);
    closeTab->setContext(Qt::WindowShortcut);
    const auto closeCurrentTab = [] {
        if (QMdiArea* tabs = TAppMdi::MdiArea())
            if (QMdiSubWindow* sub = tabs->currentSubWindow())
                sub->close();
    };
    QObject::connect(closeTab, &QShortcut::activated, g.HostLink, closeCurrentTab);
    // A tab's own frame may know the same key: then the key is ambiguous and still closes the tab once.
    QObject::connect(closeTab, &QShortcut::activatedAmbiguously, g.HostLink, closeCurrentTab);
    g.CloseTabKey = closeTab;

    // The area also reports a null window when no tab is active. The notes are then skipped, but
    // the status is still refreshed and so emptied. Installing the same filter again is harmless,
    // since Qt keeps one entry per filter object.
    QObject::connect(area, &QMdiArea::subWindowActivated, g.HostLink, [area](QMdiSubWindow* AActive) {
        if (AActive) {
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub != AActive)
                    NoteLeftForAnother(sub->widget());
            NoteBroughtBack(AActive->widget());
        }
        if (TAppMdi::HostLink()) TAppMdi::HostLink()->PageChanged();
        if (QTabBar* bar = MdiTabBar()) bar->installEventFilter(TAppMdi::HostLink()); // the bar is made lazily
    });
    AppStatusHook() = [](TAppCodeForm* AForm) {
        if (TAppMdi::HostLink()) TAppMdi::HostLink()->StatusChanged(AForm);
    };
    // The new fonts are laid out first.
    AddScaleListener(&g, [] { QTimer::singleShot(0, [] { FitTabsToArea(); }); });
}

// Takes back the global hooks and forgets the host. Apart from the shortcut the host's objects are
// not deleted here, as the host owns them. The registry stays, so windows still open can
// unregister themselves later.
void TAppMdi::Finalize()
{
    AppStatusHook() = nullptr;
    TAppMdiGlobals& g = MdiGlobals();
    RemoveScaleListener(&g);
    g.Host = nullptr;
    g.Area = nullptr;
    g.HostLink = nullptr;
    g.UndockButton = nullptr;
    delete g.CloseTabKey.data();
}

bool TAppMdi::IsTabbed()
{
    const TAppMdiGlobals& g = MdiGlobals();
    return g.Host && g.Area;
}

QWidget* TAppMdi::FindWindow(const QString& AKey) { return MdiGlobals().Registry.value(AKey, nullptr); }

// Reverse lookup by walking the keys in order of opening; an empty string means the form is not
// registered. CanDock relies on that.
QString TAppMdi::KeyOf(const QWidget* AForm)
{
    const TAppMdiGlobals& g = MdiGlobals();
    for (const QString& key : g.Order)
        if (g.Registry.value(key) == AForm) return key;
    return QString();
}

int TAppMdi::WindowCount() { return MdiGlobals().Registry.size(); }
// Returns a copy, which lets CloseAll and FreeAll walk the keys while each deleted form removes
// its own from Order.
QStringList TAppMdi::Keys() { return MdiGlobals().Order; }

bool TAppMdi::IsTab(const QWidget* AForm) { return MdiSubWindowOf(AForm) != nullptr; }

// Without a tabbed host every registered window counts as docked; otherwise only those that sit in
// a tab frame do.
int TAppMdi::DockedCount()
{
    if (!IsTabbed()) return WindowCount();
    int n = 0;
    for (QWidget* w : std::as_const(MdiGlobals().Registry)) n += IsTab(w) ? 1 : 0;
    return n;
}

// Ties an object's life to the form. The form need not be registered: its link is created here if
// it has none.
void TAppMdi::BindObject(QWidget* AForm, std::shared_ptr<void> AObject)
{
    if (!AForm) throw EArgumentNilException(QStringLiteral("Obiekt można powiązać tylko z utworzonym oknem."));
    TAppMdiLink::Find(AForm)->Add(std::move(AObject));
}

// Registering a key again replaces the form but keeps the key's place in Order.
void TAppMdi::RegisterWindow(const QString& AKey, QWidget* AForm)
{
    TAppMdiGlobals& g = MdiGlobals();
    if (!g.Registry.contains(AKey)) g.Order.append(AKey);
    g.Registry.insert(AKey, AForm);
    Changed();
}

void TAppMdi::UnregisterWindow(const QString& AKey, QWidget* AForm)
{
    TAppMdiGlobals& g = MdiGlobals();
    // The key may by now belong to a newer form; the old one must not remove that entry when it is
    // destroyed.
    if (g.Registry.value(AKey) != AForm) return;
    g.Registry.remove(AKey);
    g.Order.removeAll(AKey);
    Changed();
}

// A tab is closed through its frame, which asks the form in turn; closing just the form would
// leave the frame out of it.
void TAppMdi::CloseWindow(QWidget* AForm)
{
    if (!AForm) return;
    if (QMdiSubWindow* sub = MdiSubWindowOf(AForm)) sub->close();
    else AForm->close();
}

// Keeps one window per key: if the key is registered, ACreate is not called and the existing
// window comes to the front. Null is returned when nothing was created, but also after a modal run
// without tabs, because the form is already deleted by then. Callers cannot take null as a
// failure.
QWidget* TAppMdi::OpenWindow(const QString& AKey, const std::function<QWidget*()>& ACreate)
{
    TAppMdiGlobals& g = MdiGlobals();
    if (QWidget* open = FindWindow(AKey)) {
        if (QMdiSubWindow* sub = MdiSubWindowOf(open)) {
            if (sub->isMinimized()) sub->showNormal();
            sub->show();
            g.Area->setActiveSubWindow(sub);
        } else {
            if (open->isMinimized()) open->showNormal();
            open->show();
            open->raise();
            open->activateWindow();
        }
        if (g.OnWindowOpened) g.OnWindowOpened(AKey, open);
        return open;
    }
    QWidget* form = ACreate ? ACreate() : nullptr;
    if (!form) return nullptr;
    if (!IsTabbed()) {
        if (auto* dialog = qobject_cast<QDialog*>(form)) dialog->exec();
        else {
            QPointer<QWidget> guard(form);
            QEventLoop loop;
            form->setWindowModality(Qt::ApplicationModal);
            // The form is deleted after the loop, so closing it must do no more than hide it.
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
            // A plain widget has no exec, so a local event loop stands in for it. Closing hides
            // the widget, and the Hide event ends the loop.
            struct THideWatch : QObject {
                QEventLoop* Loop;
                bool eventFilter(QObject*, QEvent* AEvent) override
                {
                    if (AEvent->type() == QEvent::Hide) Loop->quit();
                    return false;
                }
            } watch;
            watch.Loop = &loop;
            form->installEventFilter(&watch);
            form->show();
            loop.exec();
            if (guard) form->removeEventFilter(&watch);
        }
        delete form;
        return nullptr;
    }
    try {
        HideCloseButtons(form);
        // Registers the form before it is docked. If a later step throws, deleting the form in the
        // catch block also takes the entry out again through the link's destructor.
        TAppMdiLink::Find(form)->Attach(AKey);
        HideLogo(form);
        ShowHeader(form, false);
        QMdiSubWindow* sub = g.Area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        QPixmap blank(1, 1);
        blank.fill(Qt::transparent);
        sub->setWindowIcon(QIcon(blank)); // tabs carry no images
        sub->showMaximized();
        form->show();
        g.Area->setActiveSubWindow(sub);
        Changed();
    } catch (...) {
        // Once the form has a frame, the frame owns it and deleting the frame frees both; before
        // that the form has to be deleted itself.
        if (QMdiSubWindow* sub = MdiSubWindowOf(form)) delete sub;
        else delete form;
        throw;
    }
    // Outside the try block, so an exception from the callback does not delete a window that is
    // already open. The callback also runs when an existing window is brought back, above.
    if (g.OnWindowOpened) g.OnWindowOpened(AKey, form);
    return form;
}

// Only a registered form that is not a tab at the moment can be docked.
bool TAppMdi::CanDock(QWidget* AForm)
{
    return IsTabbed() && AForm && !KeyOf(AForm).isEmpty() && !IsTab(AForm);
}

// Reverses Undock on the same form, so its contents and its key survive. The dock button and
// header are hidden before the form goes into its new frame.
bool TAppMdi::Dock(QWidget* AForm)
{
    if (!CanDock(AForm)) return false;
    TAppMdiGlobals& g = MdiGlobals();
    TAppMdiLink::Find(AForm)->ShowDockButton(false);
    ShowHeader(AForm, false);
    QMdiSubWindow* sub = g.Area->addSubWindow(AForm);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    AForm->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(AForm->windowTitle());
    sub->showMaximized();
    AForm->show();
    g.Area->setActiveSubWindow(sub);
    Changed();
    return true;
}

// Takes the form out of its tab and makes it a top-level window, preferably on another screen.
// Returns false when the form is not a tab.
bool TAppMdi::Undock(QWidget* AForm)
{
    if (!IsTabbed() || !IsTab(AForm)) return false;
    TAppMdiGlobals& g = MdiGlobals();
    QMdiSubWindow* sub = MdiSubWindowOf(AForm);
    // The form must leave the frame before the frame is deleted, or it would be destroyed with it
    // as its child.
    g.Area->removeSubWindow(AForm);
    AForm->setParent(nullptr, Qt::Window);
    AForm->setAttribute(Qt::WA_DeleteOnClose);
    delete sub;
    AForm->showNormal();
    PlaceUndocked(AForm, g.Host);
    AForm->show();
    AForm->raise();
    AForm->activateWindow();
    TAppMdiLink::Find(AForm)->Undocked();
    ShowHeader(AForm, true);
    // The header and this button add to the content, so both are shown before the form is fitted
    // below.
    TAppMdiLink::Find(AForm)->ShowDockButton(true);
    // Fitted now that it is a window of its own: as a tab it never was, and its layout alone would make it
    // as wide as all of its content, beyond the screen.
    TAppFormFit::Fit(AForm);
    Changed();
    return true;
}

bool TAppMdi::UndockActive()
{
    QMdiSubWindow* active = MdiArea() ? MdiArea()->activeSubWindow() : nullptr;
    return active && Undock(active->widget());
}

// Centers the window on the first screen other than the host's, shrinking it to the available area
// if needed. With a single screen it uses that one and shifts the window. Without a host the
// primary screen counts as the host's.
void TAppMdi::PlaceUndocked(QWidget* AForm, QWidget* AHost)
{
    QScreen* hostScreen = AHost ? AHost->screen() : QGuiApplication::primaryScreen();
    QScreen* target = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s != hostScreen) {
            target = s;
            break;
        }
    const bool sameScreen = !target;
    if (!target) target = hostScreen;
    const QRect area = target->availableGeometry();
    const QSize size = AForm->size().boundedTo(area.size());
    AForm->resize(size);
    // Example: a window of 800 x 600 in an area of 1920 x 1040 starting at 0, 0 goes to 560, 220.
    // On the host's own screen the shift of 40 makes it 600, 260, so it does not sit exactly
    // centered there.
    QPoint topLeft(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    if (sameScreen) topLeft += QPoint(40, 40);
    AForm->move(topLeft);
    if (!TestMonitorName().isEmpty()) MoveWindowToTestMonitor(AForm);
}

// Asks each window in order of opening and deletes those that agree. A refusal does not stop the
// round: the others are still closed, but the result is false and the counter is not raised.
bool TAppMdi::CloseAll()
{
    bool all = true;
    for (const QString& key : Keys()) {
        QWidget* form = FindWindow(key);
        // A window closed earlier in the loop may have taken this one with it.
        if (!form) continue;
        QCloseEvent ask;
        // The event is sent by hand instead of calling close, so the form only answers; the
        // deletion below then happens at once, not on a later turn of the event loop.
        QApplication::sendEvent(form, &ask);
        if (!ask.isAccepted()) {
            all = false;
            continue;
        }
        if (QMdiSubWindow* sub = MdiSubWindowOf(form)) delete sub;
        else delete form;
    }
    if (all) ++MdiGlobals().CloseAllCount;
    return all;
}

// Deletes the windows without asking, so unlike CloseAll no form can refuse. CloseAllCount is not
// touched.
void TAppMdi::FreeAll()
{
    for (const QString& key : Keys()) {
        QWidget* form = FindWindow(key);
        if (!form) continue;
        if (QMdiSubWindow* sub = MdiSubWindowOf(form)) delete sub;
        else delete form;
    }
}

// Hides the buttons that merely cancel or close, as a tab has its own close button. One marked
// HasClickHandler does more than that and stays. A button without the ModalResult property reads
// as 0. Returns how many were hidden.
int TAppMdi::HideCloseButtons(QWidget* AForm)
{
    int hidden = 0;
    for (QAbstractButton* b : AForm->findChildren<QAbstractButton*>()) {
        const int result = b->property("ModalResult").toInt();
        if ((result == AppMdiCancelResult || result == AppMdiCloseResult) && !b->property("HasClickHandler").toBool()) {
            MdiSetControlVisible(b, false);
            ++hidden;
        }
    }
    return hidden;
}

// An item named liLogo wins; failing that, in a TAppCodeForm each header label that carries a
// picture is hidden. Returns whether anything was.
bool TAppMdi::HideLogo(QWidget* AForm)
{
    if (auto* item = AForm->findChild<QWidget*>(QStringLiteral("liLogo"))) {
        item->hide();
        return true;
    }
    auto* form = qobject_cast<TAppCodeForm*>(AForm);
    if (!form) return false;
    bool any = false;
    for (QLabel* image : form->Header()->findChildren<QLabel*>())
        if (!image->pixmap().isNull()) {
            MdiSetControlVisible(image, false);
            any = true;
        }
    return any;
}

QWidget* TAppMdi::HeaderItem(QWidget* AForm)
{
    if (auto* form = qobject_cast<TAppCodeForm*>(AForm)) return form->Header();
    return AForm ? AForm->findChild<QWidget*>(QStringLiteral("grpHeader")) : nullptr;
}

// A group named grpFooter takes precedence over the form's own footer, even in a TAppCodeForm.
// Null means there is no place for a dock button.
TLayoutGroup* TAppMdi::FooterGroup(QWidget* AForm)
{
    if (!AForm) return nullptr;
    if (auto* group = AForm->findChild<TLayoutGroup*>(QStringLiteral("grpFooter"))) return group;
    if (auto* form = qobject_cast<TAppCodeForm*>(AForm)) return form->Footer();
    return nullptr;
}

// The header is touched only if its state differs: isHidden equal to AVisible means hidden but
// wanted, or shown but unwanted. The footer is set on each call, compact while the header is
// hidden. The result speaks of the header alone.
bool TAppMdi::ShowHeader(QWidget* AForm, bool AVisible)
{
    bool changed = false;
    if (QWidget* header = HeaderItem(AForm); header && header->isHidden() == AVisible) {
        MdiSetControlVisible(header, AVisible);
        changed = true;
    }
    if (auto* form = qobject_cast<TAppCodeForm*>(AForm)) form->CompactFooter(!AVisible);
    return changed;
}

// Joins title and subtitle as "Title - Subtitle"; if one is empty the other stands alone, without
// the dash. Both empty gives an empty text, for which the tab strip shows no tip.
QString TAppMdi::WindowCaption(QWidget* AForm)
{
    QString title, subtitle;
    if (auto* form = qobject_cast<TAppCodeForm*>(AForm)) {
        title = form->TitleText();
        subtitle = form->SubtitleText();
    } else if (AForm) {
        if (auto* l = AForm->findChild<QLabel*>(QStringLiteral("lblTitle"))) title = l->text();
        if (auto* l = AForm->findChild<QLabel*>(QStringLiteral("lblSubtitle"))) subtitle = l->text();
    }
    if (subtitle.isEmpty()) return title;
    return title.isEmpty() ? subtitle : title + QStringLiteral(" - ") + subtitle;
}

// ---------------------------------------------------------------- status bar panels

QList<QLabel*> StatusPanels(QStatusBar* ABar)
{
    QList<QLabel*> result;
    if (!ABar) return result;
    // Only labels marked with the property count, so the label that StatusPanel adds for the
    // active tab is not among them.
    for (QLabel* l : ABar->findChildren<QLabel*>())
        if (l->property("AppStatusPanel").toBool()) result.append(l);
    return result;
}

void SetPanelHint(QLabel* APanel, const QString& AHint)
{
    // A panel without a hint of its own falls back to the bar's hint (Qt passes the tool-tip event up).
    if (APanel) APanel->setToolTip(AHint);
}

// Lets the panel grow without limit but not shrink below AMinWidth. AWidth is only recorded in a
// property; it does not limit the size here.
void SetPanelAuto(QLabel* APanel, int AWidth, int AMinWidth)
{
    if (!APanel) return;
    APanel->setMinimumWidth(AMinWidth);
    APanel->setMaximumWidth(QWIDGETSIZE_MAX);
    APanel->setProperty("AppPanelWidth", AWidth);
    APanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SetPanelFixed(QLabel* APanel, int AWidth)
{
    if (!APanel) return;
    // As wide as asked where there is room; on a narrow screen at a large scale it gives up to half of it
    // (its text then ends in "…") rather than being drawn over its neighbours.
    APanel->setMaximumWidth(AWidth);
    // Example: a width of 280 lets the panel range from 140 to 280 pixels.
    APanel->setMinimumWidth(AWidth / 2);
    APanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    APanel->setProperty("AppPanelWidth", AWidth);
}

// Fills the bar up to four marked panels and then sets their widths. Calling it again adds none,
// because the existing ones are counted, and just sets the widths anew.
void SetupMainStatusBar(QStatusBar* ABar)
{
    if (!ABar) return;
    while (StatusPanels(ABar).size() < 4) {
        // A text longer than its panel ends in "…" instead of widening the status bar.
        auto* panel = new TElidedLabel(ABar);
        // StatusPanels counts by this mark, so without it the loop would not end.
        panel->setProperty("AppStatusPanel", true);
        ABar->addWidget(panel, StatusPanels(ABar).size() % 2);
    }
    const QList<QLabel*> p = StatusPanels(ABar);
    SetPanelFixed(p[0], 280);
    SetPanelAuto(p[1], 200, 120);
    SetPanelFixed(p[2], 140);
    SetPanelAuto(p[3], 560, 240);
}
