#pragma once
// The payroll catalog's windows as large ribbon buttons: one per entry of a group (or per key asked for),
// shown by the view right of the entry's functions, remembered by key, and opening their windows by key
// over a fresh window context each time.

#include "payroll/windows/uPayrollWindowCatalog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QToolBar;
class TMenuPermissions;

using TPayrollContextFunc = std::function<TPayrollWindowContext()>;

class TPayrollRibbonBuilder : public QObject {
    Q_OBJECT
public:
    // EArgumentNilException without an owner. The catalog's entries are taken now: later registrations are
    // not seen by this builder.
    TPayrollRibbonBuilder(QObject* ABarManager, TPayrollContextFunc AContextFunc);

    // The group's entries in catalog order, shared ones only when asked for. EArgumentNilException without a bar.
    QList<QAction*> AddButtons(QToolBar* ABar, TPayrollRibbonGroup AGroup, TMenuPermissions* APermissions, bool AIncludeShared);
    // The keys in the order given; EArgumentException for an unknown key, the buttons made before it kept.
    QList<QAction*> AddButtons(QToolBar* ABar, const QStringList& AKeys, TMenuPermissions* APermissions);
    // nullptr for a key not in the catalog, without a button or whose button was freed.
    QAction* ButtonOf(const QString& AKey) const;
    // The context function's answer, an empty context without one.
    TPayrollWindowContext Context() const;
    // EArgumentException "Nieznane okno kadr i płac: %s." for a key not in the catalog.
    bool OpenWindow(const QString& AKey);
    // A click: the window of the entry the button's tag names; any other sender opens nothing.
    void Click(QObject* ASender);
    const TPayrollWindowEntries& Entries() const { return FEntries; }

private:
    QAction* AddButton(QToolBar* ABar, int AIndex, TMenuPermissions* APermissions);

    TPayrollContextFunc FContextFunc;
    TPayrollWindowEntries FEntries;
    std::vector<QPointer<QAction>> FButtons;
};
