#pragma once
// Binding of menu, tool-bar and ribbon commands to program functions and rights: commands the signed-in
// user may not use disappear (or are disabled), containers left empty disappear too, and the ribbon
// keeps the tab the user chose. Items: QAction, QWidget (tool buttons, sub-menus as entries, any control).
// Containers: QMenu (a sub-menu), QToolBar, and a ribbon tab, i.e. a page of a QTabWidget (the ribbon)
// whose groups are tool bars.

#include "users/uUsers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QTabWidget;
class QWidget;

enum class TMenuPermissionMode { mpHide, mpDisable };
using enum TMenuPermissionMode;

using TMenuPermissionCondition = std::function<bool()>;

struct TMenuPermissionBinding {
    QObject* Item = nullptr;
    QString FunctionCode;
    TUserPermission Permission = upView;
    bool AdminOnly = false;
    TMenuPermissionCondition Condition;
};

struct TMenuPermissionRibbonTab {
    QTabWidget* Ribbon = nullptr;
    QWidget* Preferred = nullptr;
    QWidget* LastSet = nullptr;
};

class TMenuPermissions : public QObject {
    Q_OBJECT
public:
    explicit TMenuPermissions(QObject* AOwner = nullptr);

    void Bind(QObject* AItem, const QString& AFunctionCode, TUserPermission APermission);
    void Bind(QObject* AItem, const QString& AFunctionCode, TUserPermission APermission,
              TMenuPermissionCondition ACondition);
    void BindAdminOnly(QObject* AItem);
    void BindCondition(QObject* AItem, TMenuPermissionCondition ACondition);
    void Unbind(QObject* AItem);
    bool IsBound(QObject* AItem) const;
    void Clear();
    void AddContainer(QObject* AContainer);

    void Apply(const TUser& AUser);
    QList<QObject*> VisibleItems(const TUser& AUser);

    QWidget* ChosenTab(QTabWidget* ARibbon);
    void SetChosenTab(QTabWidget* ARibbon, QWidget* ATab);

    int BindingCount() const { return static_cast<int>(FBindings.size()); }
    // ERangeError for an index outside the bindings.
    const TMenuPermissionBinding& Binding(int AIndex) const;
    const QList<QObject*>& Containers() const { return FContainers; }
    TMenuPermissionMode Mode() const { return FMode; }
    void SetMode(TMenuPermissionMode AMode) { FMode = AMode; }

    static bool IsSupportedItem(QObject* AItem);
    static bool IsSupportedContainer(QObject* AContainer);
    static bool IsItemVisible(QObject* AItem);
    // The ribbon (tab widget) a ribbon tab page belongs to, or nullptr.
    static QTabWidget* RibbonOfTab(const QObject* ATab);

private:
    using TResolved = QHash<QObject*, bool>;
    void DoBind(TMenuPermissionBinding ABinding);
    void Watch(QObject* AObject);
    void Forget(QObject* AObject);
    int IndexOfBinding(const QObject* AItem) const;
    bool BindingVisible(const TMenuPermissionBinding& ABinding, const TUser& AUser) const;
    void ResolveAll(const TUser& AUser, TResolved& ABound, TResolved& AResolved);
    bool Resolve(QObject* AItem, const TResolved& ABound, TResolved& AResolved);
    QList<QObject*> ChildrenOf(QObject* AContainer, const TResolved& AResolved) const;
    TMenuPermissionRibbonTab& RibbonEntry(QTabWidget* ARibbon);

    std::vector<TMenuPermissionBinding> FBindings;
    QList<QObject*> FContainers;
    TMenuPermissionMode FMode = mpHide;
    std::vector<TMenuPermissionRibbonTab> FRibbonTabs;
    QList<QObject*> FWatched;
};
