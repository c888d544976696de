#pragma once
// What the user-administration windows share: a code-built window whose status line is coloured as a
// normal, success, warning or error text and re-coloured when the appearance changes, and the grid
// actions started by Enter, Space or a double-click.

#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <functional>

class QTabWidget;

enum class TUserStatusKind { skNormal, skSuccess, skWarning, skError };

class TUserCodeForm : public TAppCodeForm {
    Q_OBJECT
public:
    TUserCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle = QString());
    // An empty text is always shown in the normal colour.
    void ShowStatus(const QString& AText, TUserStatusKind AKind);
    void ShowStatus(const QString& AText, bool AIsError) { ShowStatus(AText, AIsError ? TUserStatusKind::skError : TUserStatusKind::skSuccess); }
    void ClearErrorStatus();
    TUserStatusKind StatusKind() const { return FStatusKind; }
    void ApplyTheme() override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TUserStatusKind FStatusKind = TUserStatusKind::skNormal;
};

// Enter (no Shift, Ctrl or Alt) and a double-click on a grid run AAction; ASpace adds the Space key.
// The keys are taken by the grid and never reach the dialog's default button.
void SetGridAction(TGridTableView* AView, std::function<void()> AAction, bool ASpace = false);

// The tab widget of a tabbed layout group.
QTabWidget* LayoutTabs(TLayoutGroup* AGroup);

// One user right per grid column: value NULL when the function does not offer it.
QVariant PermissionCell(TUserPermissions AAvailable, TUserPermissions AGranted, TUserPermission ARight);

// Rights limited to what the function offers, any right bringing view.
TUserPermissions LimitPermissions(TUserPermissions APermissions, TUserPermissions AAvailable);
// The result of ticking or unticking one right (unticking view takes everything).
TUserPermissions ChangePermission(TUserPermissions ACurrent, TUserPermission ARight, bool AChecked, TUserPermissions AAvailable);
// Whether any registered function offers the right.
bool AnyFunctionOffers(const QList<TAppFunction>& AFunctions, TUserPermission ARight);
