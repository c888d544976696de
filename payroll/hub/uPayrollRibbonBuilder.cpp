/*
 * Builds the ribbon's payroll buttons from the window catalog and opens the matching window on a
 * click. An entry's index in FEntries ties the parts together: it is the slot in FButtons and the
 * data stored in the action, from which Click gets back to the entry. Rights are bound when a
 * button is added, while the context is asked for anew at each opening.
 */
#include "payroll/hub/uPayrollRibbonBuilder.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/uAppIcons.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QToolBar>

namespace {

void RequirePayrollBar(QToolBar* ABar)
{
    if (!ABar) throw EArgumentNilException(QStringLiteral("Przyciski kadr i płac wymagają paska wstążki."));
}

} // namespace

TPayrollRibbonBuilder::TPayrollRibbonBuilder(QObject* ABarManager, TPayrollContextFunc AContextFunc)
    : QObject(ABarManager), FContextFunc(std::move(AContextFunc)), FEntries(TPayrollWindowCatalog::Entries())
{
    if (!ABarManager) throw EArgumentNilException(QStringLiteral("Przyciski kadr i płac wymagają menedżera pasków wstążki."));
    // One slot per entry, so any valid index into FEntries is also valid here.
    FButtons.resize(static_cast<size_t>(FEntries.size()));
}

QList<QAction*> TPayrollRibbonBuilder::AddButtons(QToolBar* ABar, TPayrollRibbonGroup AGroup, TMenuPermissions* APermissions,
                                                  bool AIncludeShared)
{
    RequirePayrollBar(ABar);
    QList<QAction*> result;
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Group == AGroup && (!FEntries[i].Shared || AIncludeShared)) result.append(AddButton(ABar, i, APermissions));
    return result;
}

QList<QAction*> TPayrollRibbonBuilder::AddButtons(QToolBar* ABar, const QStringList& AKeys, TMenuPermissions* APermissions)
{
    RequirePayrollBar(ABar);
    QList<QAction*> result;
    // Buttons follow the order of the keys, not of the catalog. An unknown key throws when it is
    // reached, after the buttons of earlier keys were added.
    for (const QString& key : AKeys) {
        const int index = TPayrollWindowCatalog::IndexOfKey(FEntries, key);
        if (index < 0) throw EArgumentException(Format(QStringLiteral("Nieznane okno kadr i płac: %s."), key));
        result.append(AddButton(ABar, index, APermissions));
    }
    return result;
}

QAction* TPayrollRibbonBuilder::AddButton(QToolBar* ABar, int AIndex, TMenuPermissions* APermissions)
{
    const TPayrollWindowEntry& entry = FEntries[AIndex];
    // The bar owns the action, so the button goes away with its bar.
    auto* button = new QAction(AppIcon(entry.Icon), entry.Caption, ABar);
    button->setToolTip(entry.Hint);
    button->setStatusTip(entry.Hint);
    button->setObjectName(entry.Key);
    button->setData(AIndex);
    connect(button, &QAction::triggered, this, [this, button] { Click(button); });
    ABar->addAction(button);
    // A second button of the entry replaces the first here; a freed one leaves the slot empty.
    FButtons[static_cast<size_t>(AIndex)] = button;
    // Without permissions, or for an entry that names no functions, the button stays unbound. One
    // function is bound directly; with several, the view right to any one of them is enough.
    if (APermissions && !entry.Functions.isEmpty()) {
        if (entry.Functions.size() == 1) {
            APermissions->Bind(button, entry.Functions.first(), upView);
        } else {
            // Asked anew at every check, so the answer follows the signed-in user.
            APermissions->BindCondition(button, [context = FContextFunc, codes = entry.Functions] {
                // The lambda holds its own copies of the function and the codes, so it does not
                // need the builder to be alive. Without a context function the answer is no.
                return context && context().HasAnyRight(codes, upView);
            });
        }
    }
    return button;
}

// Null for an unknown key, for an entry with no button yet and for a button already freed.
QAction* TPayrollRibbonBuilder::ButtonOf(const QString& AKey) const
{
    const int index = TPayrollWindowCatalog::IndexOfKey(FEntries, AKey);
    return index < 0 ? nullptr : FButtons[static_cast<size_t>(index)].data();
}

TPayrollWindowContext TPayrollRibbonBuilder::Context() const { return FContextFunc ? FContextFunc() : TPayrollWindowContext(); }

bool TPayrollRibbonBuilder::OpenWindow(const QString& AKey)
{
    const int index = TPayrollWindowCatalog::IndexOfKey(FEntries, AKey);
    if (index < 0) throw EArgumentException(Format(QStringLiteral("Nieznane okno kadr i płac: %s."), AKey));
    return TPayrollWindowCatalog::Open(Context(), FEntries[index]);
}

void TPayrollRibbonBuilder::Click(QObject* ASender)
{
    auto* button = qobject_cast<QAction*>(ASender);
    if (!button) return;
    bool ok = false;
    const int index = button->data().toInt(&ok);
    // The ok flag matters because toInt gives 0 for an action without data, which would otherwise
    // open the first entry.
    if (ok && index >= 0 && index < FEntries.size()) OpenWindow(FEntries[index].Key);
}
