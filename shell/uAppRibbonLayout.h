#pragma once
// A ribbon of our own on Qt: a tab widget whose pages hold groups; a group is a tool bar with its caption
// under it; items are actions shown as buttons, main ones large with text under the icon, secondary ones
// small with text beside. TAppRibbonLayout moves and orders existing groups and items, so that one place
// decides the final look whatever order the modules created their items in. Nothing of it is stored.

#include <QList>
#include <QString>
#include <QTabWidget>

class QAction;
class QHBoxLayout;
class QToolBar;
class QToolButton;
class TAppRibbonKeys;

// The ribbon: tabs of groups; a quick access bar and the "Plik" button sit in its corners.
class TAppRibbon : public QTabWidget {
    Q_OBJECT
public:
    explicit TAppRibbon(QWidget* AParent = nullptr);
    QToolBar* QuickAccessBar() const { return FQuickAccess; }
    QToolButton* FileButton() const { return FFileButton; }
    // Where new groups wait until they are put on a tab (never shown).
    QWidget* Holder() const { return FHolder; }
    // Every item shown in a group or on the quick access bar, in the order of the ribbon's tabs.
    QList<QAction*> Items() const;
    // The ribbon by keyboard (F10 or Alt alone, key tips).
    TAppRibbonKeys* Keys() const { return FKeys; }

signals:
    // A user's click on an item, before the item's own handlers run.
    void ItemClicking(QAction* AItem);

private:
    QToolBar* FQuickAccess;
    QToolButton* FFileButton;
    QWidget* FHolder;
    TAppRibbonKeys* FKeys;
};

enum class TAppRibbonItemRole { rirNone, rirMain, rirSecondary };
using enum TAppRibbonItemRole;

// How much of a group the tab's width leaves: every button as built, small buttons (icons), or one
// drop-down with the group's items.
enum TAppRibbonStage { rsFull = 0, rsSmall = 1, rsCollapsed = 2 };

class TAppRibbonLayout {
public:
    // EArgumentNilException "Nie podano wstążki." without a ribbon.
    explicit TAppRibbonLayout(TAppRibbon* ARibbon);

    QWidget* AddTab(const QString& ACaption, int AIndex);
    QToolBar* AddBar(const QString& ACaption);
    void SetGroups(QWidget* ATab, const QList<QToolBar*>& ABars);
    void RemoveGroup(QToolBar* ABar);
    void SetItems(QToolBar* ABar, const QList<QAction*>& AMain, const QList<QAction*>& ASecondary);

    static QWidget* TabOf(QTabWidget* ARibbon, QToolBar* ABar);
    static QToolBar* BarOf(QTabWidget* ARibbon, QAction* AItem);
    static QList<QToolBar*> GroupBars(QWidget* ATab);
    static QList<QAction*> ItemsOf(QToolBar* ABar);
    static TAppRibbonItemRole RoleOf(QToolBar* ABar, QAction* AItem);
    static bool IsGroupBar(QToolBar* ABar);
    static QToolButton* ButtonOf(QToolBar* ABar, QAction* AItem);

    // Fits the groups of a tab into its width (also done by itself when the tab's width or font changes).
    static void FitTab(QWidget* ATab);
    static void SetStage(QToolBar* ABar, int AStage);
    static int StageOf(QToolBar* ABar);
    // The drop-down of a collapsed group (nullptr when the group shows its buttons) and its menu's entry for an item.
    static QToolButton* DropDownOf(QToolBar* ABar);
    static QAction* MenuEntryOf(QToolButton* ADropDown, QAction* AItem);

private:
    static QHBoxLayout* TabLayout(QWidget* ATab);
    void UnlinkFromGroupBars(QAction* AItem);

    TAppRibbon* FRibbon;
};
