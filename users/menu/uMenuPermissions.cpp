/*
 * Works out which bound commands and registered containers a user may see and writes the result to
 * the Qt objects. Bindings and containers are registered first; Apply then resolves everything
 * into a map before it touches a widget, writes items and containers, and finally picks the active
 * tab of each ribbon. Items are held as plain pointers, so Watch listens for their destruction and
 * Forget drops them from the lists. In mpDisable mode Apply takes a short path that only enables
 * or disables bound items.
 */
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// A widget placed on a tool bar is shown and hidden through its tool-bar action.
QAction* MenuPermToolBarAction(const QWidget* AWidget)
{
    // Only a direct child of the bar qualifies; a control nested deeper in another widget gives
    // nullptr.
    auto* bar = qobject_cast<QToolBar*>(AWidget ? AWidget->parentWidget() : nullptr);
    if (!bar) return nullptr;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == AWidget) return a;
    return nullptr;
}

// The order of the tests matters: QMenu and ribbon pages are widgets too and must be caught before
// the general widget case. A menu is handled through its entry, because showing the QMenu itself
// would open it as a popup.
void MenuPermSetVisible(QObject* AItem, bool AVisible)
{
    if (auto* menu = qobject_cast<QMenu*>(AItem)) {
        menu->menuAction()->setVisible(AVisible);
    } else if (auto* action = qobject_cast<QAction*>(AItem)) {
        action->setVisible(AVisible);
    } else if (auto* tab = qobject_cast<QWidget*>(AItem); tab && TMenuPermissions::RibbonOfTab(tab)) {
        QTabWidget* ribbon = TMenuPermissions::RibbonOfTab(tab);
        // The tab is switched, not the page, since the tab widget itself shows and hides its
        // pages.
        ribbon->setTabVisible(ribbon->indexOf(tab), AVisible);
    } else if (auto* widget = qobject_cast<QWidget*>(AItem)) {
        if (QAction* a = MenuPermToolBarAction(widget)) a->setVisible(AVisible);
        else widget->setVisible(AVisible);
    }
}

// Pages and controls take the state on the widget itself, and Qt passes a disabled state on to
// their children.
void MenuPermSetEnabled(QObject* AItem, bool AEnabled)
{
    if (auto* menu = qobject_cast<QMenu*>(AItem)) menu->menuAction()->setEnabled(AEnabled);
    else if (auto* action = qobject_cast<QAction*>(AItem)) action->setEnabled(AEnabled);
    else if (auto* widget = qobject_cast<QWidget*>(AItem)) widget->setEnabled(AEnabled);
}

QString MenuPermFill(QString AText, const QString& AName, const QString& AClass)
{
    const int first = AText.indexOf(QStringLiteral("%s"));
    if (first >= 0) AText.replace(first, 2, AName);
    // The search resumes behind the inserted name, so a "%s" inside the name is not taken for the
    // class placeholder. With "Pozycja \"%s\" (%s)" and the name "obj", the first hit is at 9 and
    // the search goes on from 12.
    const int second = AText.indexOf(QStringLiteral("%s"), first + static_cast<int>(AName.size()));
    if (second >= 0) AText.replace(second, 2, AClass);
    return AText;
}

QString MenuPermClassName(const QObject* AObject)
{
    return QString::fromLatin1(AObject->metaObject()->className());
}

} // namespace

TMenuPermissions::TMenuPermissions(QObject* AOwner) : QObject(AOwner) {}

QTabWidget* TMenuPermissions::RibbonOfTab(const QObject* ATab)
{
    auto* page = qobject_cast<const QWidget*>(ATab);
    if (!page) return nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so the ribbon is the page's
    // grandparent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* ribbon = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
    if (!ribbon || ribbon->indexOf(const_cast<QWidget*>(page)) < 0) return nullptr;
    return ribbon;
}

bool TMenuPermissions::IsSupportedItem(QObject* AItem)
{
    // Sub-menus pass as well, because QMenu is a QWidget.
    return qobject_cast<QAction*>(AItem) || qobject_cast<QWidget*>(AItem);
}

bool TMenuPermissions::IsSupportedContainer(QObject* AContainer)
{
    // A page counts only once it has been added to its tab widget, so build the ribbon before
    // registering its tabs.
    return qobject_cast<QMenu*>(AContainer) || qobject_cast<QToolBar*>(AContainer) || RibbonOfTab(AContainer);
}

// Reads the same property that MenuPermSetVisible writes for each kind of item; Apply compares the
// two, so both must change together.
bool TMenuPermissions::IsItemVisible(QObject* AItem)
{
    if (auto* menu = qobject_cast<QMenu*>(AItem)) return menu->menuAction()->isVisible();
    if (auto* action = qobject_cast<QAction*>(AItem)) return action->isVisible();
    if (QTabWidget* ribbon = RibbonOfTab(AItem))
        return ribbon->isTabVisible(ribbon->indexOf(static_cast<QWidget*>(AItem)));
    if (auto* widget = qobject_cast<QWidget*>(AItem)) {
        if (QAction* a = MenuPermToolBarAction(widget)) return a->isVisible();
        // Explicitly hidden, whatever the state of a window not shown yet.
        return !widget->isHidden();
    }
    return false;
}

void TMenuPermissions::Watch(QObject* AObject)
{
    // One connection for each object is enough, however often it is bound again. The entry stays
    // after Unbind and Clear and goes only when the object is destroyed.
    if (!AObject || FWatched.contains(AObject)) return;
    FWatched.append(AObject);
    connect(AObject, &QObject::destroyed, this, [this](QObject* AGone) { Forget(AGone); });
}

// Runs while the object is being destroyed, when its derived parts are already gone, so it only
// compares addresses and never casts or calls the object.
void TMenuPermissions::Forget(QObject* AObject)
{
    FWatched.removeAll(AObject);
    // A single lookup is enough because DoBind keeps at most one binding for an item.
    const int i = IndexOfBinding(AObject);
    if (i >= 0) FBindings.erase(FBindings.begin() + i);
    FContainers.removeAll(AObject);
    for (auto it = FRibbonTabs.begin(); it != FRibbonTabs.end();) {
        if (it->Ribbon == AObject) {
            it = FRibbonTabs.erase(it);
            continue;
        }
        // A dead page is cleared from the entry, otherwise a new page created at the same address
        // could pass for it.
        if (it->Preferred == AObject) it->Preferred = nullptr;
        if (it->LastSet == AObject) it->LastSet = nullptr;
        ++it;
    }
}

int TMenuPermissions::IndexOfBinding(const QObject* AItem) const
{
    for (size_t i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].Item == AItem) return static_cast<int>(i);
    return -1;
}

const TMenuPermissionBinding& TMenuPermissions::Binding(int AIndex) const
{
    if (AIndex < 0 || AIndex >= BindingCount())
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy powiązań menu (0..%2).")
                              .arg(AIndex)
                              .arg(BindingCount() - 1));
    return FBindings[static_cast<size_t>(AIndex)];
}

void TMenuPermissions::DoBind(TMenuPermissionBinding ABinding)
{
    // All checks come before the first change, so a refused binding leaves the list untouched.
    if (!ABinding.Item)
        throw EArgumentNilException(QStringLiteral("Nie podano pozycji menu do powiązania z uprawnieniem."));
    if (!IsSupportedItem(ABinding.Item))
        throw EArgumentException(MenuPermFill(
            QStringLiteral("Pozycja \"%s\" (%s) nie może być powiązana z uprawnieniem - obsługiwane są akcje, "
                           "pozycje menu, przyciski pasków narzędzi i kontrolki."),
            ABinding.Item->objectName(), MenuPermClassName(ABinding.Item)));
    const int i = IndexOfBinding(ABinding.Item);
    // Replacing keeps the position in the list, and with it the order in VisibleItems, but drops
    // the earlier code, administrator flag and condition.
    if (i >= 0) FBindings[static_cast<size_t>(i)] = std::move(ABinding);
    else {
        Watch(ABinding.Item);
        FBindings.push_back(std::move(ABinding));
    }
}

void TMenuPermissions::Bind(QObject* AItem, const QString& AFunctionCode, TUserPermission APermission)
{
    Bind(AItem, AFunctionCode, APermission, nullptr);
}

void TMenuPermissions::Bind(QObject* AItem, const QString& AFunctionCode, TUserPermission APermission,
                            TMenuPermissionCondition ACondition)
{
    const QString code = NormalizeFunctionCode(AFunctionCode);
    // An empty code must not get through, as BindingVisible reads it as "no right needed". The
    // check runs before DoBind, so with both a blank code and a null item the code is reported.
    if (code.isEmpty())
        throw EArgumentException(QStringLiteral("Nie podano kodu funkcji programu dla pozycji menu."));
    TMenuPermissionBinding b;
    b.Item = AItem;
    b.FunctionCode = code;
    b.Permission = APermission;
    b.Condition = std::move(ACondition);
    DoBind(std::move(b));
}

void TMenuPermissions::BindAdminOnly(QObject* AItem)
{
    TMenuPermissionBinding b;
    b.Item = AItem;
    b.AdminOnly = true;
    DoBind(std::move(b));
}

void TMenuPermissions::BindCondition(QObject* AItem, TMenuPermissionCondition ACondition)
{
    // Without this check the binding would carry no restriction beyond an active user.
    if (!ACondition)
        throw EArgumentNilException(QStringLiteral("Nie podano warunku widoczności pozycji menu."));
    TMenuPermissionBinding b;
    b.Item = AItem;
    b.Condition = std::move(ACondition);
    DoBind(std::move(b));
}

// The item keeps the state the last Apply gave it, and it stays a container if it was registered
// as one.
void TMenuPermissions::Unbind(QObject* AItem)
{
    const int i = IndexOfBinding(AItem);
    if (i >= 0) FBindings.erase(FBindings.begin() + i);
}

bool TMenuPermissions::IsBound(QObject* AItem) const { return AItem && IndexOfBinding(AItem) >= 0; }

// Ribbon entries and watched objects are kept: the chosen tabs survive, and their pointers still
// need the destruction signal.
void TMenuPermissions::Clear()
{
    FBindings.clear();
    FContainers.clear();
}

void TMenuPermissions::AddContainer(QObject* AContainer)
{
    if (!AContainer) throw EArgumentNilException(QStringLiteral("Nie podano kontenera menu."));
    if (!IsSupportedContainer(AContainer))
        throw EArgumentException(MenuPermFill(
            QStringLiteral("Komponent \"%s\" (%s) nie jest obsługiwanym kontenerem menu - obsługiwane są "
                           "podmenu, TdxBarSubItem, TdxBar i TdxRibbonTab."),
            AContainer->objectName(), MenuPermClassName(AContainer)));
    if (FContainers.contains(AContainer)) return;
    Watch(AContainer);
    FContainers.append(AContainer);
    // The entry starts without tabs, so the tab active at the first Apply counts as the chosen
    // one.
    if (QTabWidget* ribbon = RibbonOfTab(AContainer)) {
        Watch(ribbon);
        RibbonEntry(ribbon);
    }
}

// The administrator flag wins over a code, and a binding with neither needs just an active user.
bool TMenuPermissions::BindingVisible(const TMenuPermissionBinding& ABinding, const TUser& AUser) const
{
    bool visible;
    if (ABinding.AdminOnly) visible = AUser.IsAdmin && AUser.IsActive;
    else if (!ABinding.FunctionCode.isEmpty()) visible = AUser.HasPermission(ABinding.FunctionCode, ABinding.Permission);
    else visible = AUser.IsActive;
    // The condition can only take visibility away and is not called when the rights already hide
    // the item.
    if (visible && ABinding.Condition) visible = ABinding.Condition();
    return visible;
}

void TMenuPermissions::ResolveAll(const TUser& AUser, TResolved& ABound, TResolved& AResolved)
{
    for (const TMenuPermissionBinding& b : FBindings) {
        const bool v = BindingVisible(b, AUser);
        ABound.insert(b.Item, v);
        // A bound container is left out here, because Resolve would return the stored value and
        // skip the check of its content.
        if (!FContainers.contains(b.Item)) AResolved.insert(b.Item, v);
    }
    // Containers come last, since looking up their children needs the results of all bound items.
    for (QObject* c : FContainers) Resolve(c, ABound, AResolved);
}

QList<QObject*> TMenuPermissions::ChildrenOf(QObject* AContainer, const TResolved& AResolved) const
{
    QList<QObject*> result;
    // Known objects are those this class decides about; anything else is judged by its current
    // state.
    auto known = [&](QObject* AObject) {
        return AObject && (AResolved.contains(AObject) || FContainers.contains(AObject));
    };
    if (auto* menu = qobject_cast<QMenu*>(AContainer)) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            // A sub-menu stands for its entry only when it is known, otherwise the plain action is
            // used.
            result.append(known(a->menu()) ? static_cast<QObject*>(a->menu()) : a);
        }
    } else if (auto* bar = qobject_cast<QToolBar*>(AContainer)) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            // A widget standing for the bar's other items (a collapsed group's drop-down) is no item itself.
            if (QWidget* w = bar->widgetForAction(a); w && w->property("ardenoStandsForItems").toBool()) continue;
            // Tries the action, its menu, the placed widget and the button's default action in
            // turn, so that a binding on any of them is found. Without one the action counts as it
            // is.
            if (known(a)) result.append(a);
            else if (known(a->menu())) result.append(a->menu());
            else if (QWidget* w = bar->widgetForAction(a); known(w)) result.append(w);
            else if (auto* b = qobject_cast<QToolButton*>(w); b && known(b->defaultAction())) result.append(b);
            else result.append(a);
        }
    } else if (RibbonOfTab(AContainer)) {
        // The search goes through all levels below the page, so tool bars inside nested widgets
        // count too.
        for (QToolBar* group : AContainer->findChildren<QToolBar*>()) result.append(group);
    }
    return result;
}

bool TMenuPermissions::Resolve(QObject* AItem, const TResolved& ABound, TResolved& AResolved)
{
    if (auto it = AResolved.constFind(AItem); it != AResolved.constEnd()) return it.value();
    if (!FContainers.contains(AItem)) {
        // An unbound button follows the decision made for its default action.
        if (auto* button = qobject_cast<QToolButton*>(AItem); button && button->defaultAction()) {
            if (auto it = AResolved.constFind(button->defaultAction()); it != AResolved.constEnd()) return it.value();
        }
        // Anything not decided here counts as it is now, so a visible unbound command keeps its
        // container open.
        return IsItemVisible(AItem);
    }
    // A container met again while it is being resolved counts as hidden.
    AResolved.insert(AItem, false);
    bool content = false;
    for (QObject* child : ChildrenOf(AItem, AResolved))
        if (Resolve(child, ABound, AResolved)) {
            content = true;
            break;
        }
    // An unbound container needs only visible content, a bound one also its right: a sub-menu with
    // a visible entry but a refused right gives true && false, so it is hidden.
    const bool value = content && ABound.value(AItem, true);
    AResolved.insert(AItem, value);
    return value;
}

// The reference points into a vector and may become invalid when another ribbon is added, so fetch
// it anew instead of keeping it.
TMenuPermissionRibbonTab& TMenuPermissions::RibbonEntry(QTabWidget* ARibbon)
{
    for (TMenuPermissionRibbonTab& t : FRibbonTabs)
        if (t.Ribbon == ARibbon) return t;
    Watch(ARibbon);
    FRibbonTabs.push_back(TMenuPermissionRibbonTab{ARibbon, nullptr, nullptr});
    return FRibbonTabs.back();
}

// Changes no widget, but does call the conditions.
QList<QObject*> TMenuPermissions::VisibleItems(const TUser& AUser)
{
    TResolved bound, resolved;
    ResolveAll(AUser, bound, resolved);
    QList<QObject*> result;
    for (const TMenuPermissionBinding& b : FBindings)
        if (!FContainers.contains(b.Item) && resolved.value(b.Item)) result.append(b.Item);
    for (QObject* c : FContainers)
        if (resolved.value(c)) result.append(c);
    return result;
}

void TMenuPermissions::Apply(const TUser& AUser)
{
    if (FMode == mpDisable) {
        // Walks a copy, so a condition or slot that binds or unbinds does not shift the list under
        // the loop.
        for (const TMenuPermissionBinding& b : std::vector<TMenuPermissionBinding>(FBindings))
            MenuPermSetEnabled(b.Item, BindingVisible(b, AUser));
        return;
    }
    QList<QTabWidget*> ribbons;
    for (const TMenuPermissionBinding& b : FBindings)
        if (QTabWidget* r = RibbonOfTab(b.Item); r && !ribbons.contains(r)) ribbons.append(r);
    for (QObject* c : FContainers)
        if (QTabWidget* r = RibbonOfTab(c); r && !ribbons.contains(r)) ribbons.append(r);
    // Must run before any tab is hidden: Qt moves to another tab when the current one disappears,
    // and that would look like a choice.
    for (QTabWidget* r : ribbons) {
        TMenuPermissionRibbonTab& entry = RibbonEntry(r);
        QWidget* active = r->currentWidget();
        // A current tab other than the one set last time was picked since then. A fallback set by
        // Apply equals LastSet and leaves Preferred alone.
        if (active && r->isTabVisible(r->currentIndex()) && active != entry.LastSet) {
            Watch(active);
            entry.Preferred = active;
        }
    }

    TResolved bound, resolved;
    // Everything is decided before the first write, so a condition that throws leaves visibility
    // unchanged.
    ResolveAll(AUser, bound, resolved);

    // One repaint of each ribbon for the whole apply, also when a step raises.
    struct TRibbonUpdate {
        QList<QTabWidget*> Ribbons;
        ~TRibbonUpdate()
        {
            for (QTabWidget* r : Ribbons) r->setUpdatesEnabled(true);
        }
    } update{ribbons};
    for (QTabWidget* r : ribbons) r->setUpdatesEnabled(false);

    for (const TMenuPermissionBinding& b : FBindings) {
        // Containers wait for the next loop, where their value combines right and content.
        if (FContainers.contains(b.Item)) continue;
        const bool v = resolved.value(b.Item);
        if (IsItemVisible(b.Item) != v) MenuPermSetVisible(b.Item, v);
    }
    for (QObject* c : FContainers) {
        const bool v = resolved.value(c);
        if (IsItemVisible(c) != v) MenuPermSetVisible(c, v);
    }

    for (QTabWidget* r : ribbons) {
        TMenuPermissionRibbonTab& entry = RibbonEntry(r);
        int show = -1;
        if (entry.Preferred && r->indexOf(entry.Preferred) >= 0 && r->isTabVisible(r->indexOf(entry.Preferred)))
            show = r->indexOf(entry.Preferred);
        else
            for (int i = 0; i < r->count(); ++i)
                if (r->isTabVisible(i)) {
                    show = i;
                    break;
                }
        // With no visible tab show stays -1 and the current tab is left alone.
        if (show >= 0 && r->currentIndex() != show) r->setCurrentIndex(show);
        // Read back from the ribbon, so it holds the tab that is really current, also when nothing
        // was switched.
        entry.LastSet = r->currentWidget();
        Watch(entry.LastSet);
    }
}

QWidget* TMenuPermissions::ChosenTab(QTabWidget* ARibbon)
{
    if (!ARibbon) return nullptr;
    TMenuPermissionRibbonTab& entry = RibbonEntry(ARibbon);
    QWidget* active = ARibbon->currentWidget();
    // A tab picked since the last Apply is answered directly, without storing it. Otherwise the
    // remembered tab is returned, even if it is hidden at the moment.
    if (active && ARibbon->isTabVisible(ARibbon->currentIndex()) && active != entry.LastSet) return active;
    if (entry.Preferred) return entry.Preferred;
    return active;
}

void TMenuPermissions::SetChosenTab(QTabWidget* ARibbon, QWidget* ATab)
{
    if (!ARibbon || !ATab) return;
    TMenuPermissionRibbonTab& entry = RibbonEntry(ARibbon);
    // Remembered even while the tab is hidden; the next Apply that shows it also activates it.
    entry.Preferred = ATab;
    Watch(ATab);
    const int i = ARibbon->indexOf(ATab);
    if (i >= 0 && ARibbon->isTabVisible(i) && ARibbon->currentIndex() != i) ARibbon->setCurrentIndex(i);
    // Marks the current tab as set by the program, so the next Apply does not take it for a click
    // and overwrite Preferred.
    entry.LastSet = ARibbon->currentWidget();
}
