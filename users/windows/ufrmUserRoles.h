/*
 * Declares two windows that work as a pair: a list of roles and an editor for one of them. The
 * list opens the editor through a replaceable callback that receives a role by reference and
 * returns true once it was saved. It then reloads and selects that role by id. Both windows hold
 * the repository as a raw pointer they never delete, so it has to outlive them.
 */
#pragma once
// Roles: the list (add, edit, delete) and the editor of one role with its rights per program function.

#include "users/windows/uUserWindowsCommon.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TUserRepository;

using TUserRoleEditorFunc = std::function<bool(TUserRole&)>;
using TUserRoleConfirmFunc = std::function<bool(const QString&)>;
using TRolePermissionEditor = std::function<bool(const TAppFunction&, TUserPermissions&, const QString&)>;

class TfrmUserRoles : public TUserCodeForm {
    Q_OBJECT
public:
    TfrmUserRoles(QWidget* AOwner, TUserRepository* ARepository, const TUser& ACurrentUser);
    static void Execute(TUserRepository* ARepository, const TUser& ACurrentUser);

    bool CanManage() const;
    // Pass 0 to keep the current selection, or a role's id to select that role after reading.
    void LoadRoles(qint32 ASelectId);
    int SelectedIndex() const;
    // Returns false for id 0 and for a role that is not in the list, in which case the focus does
    // not move.
    bool SelectRole(qint32 AId);
    bool AddRole();
    bool EditRole();
    bool DeleteRole();

    const TUserRoles& Roles() const { return FRoles; }
    TGridTableView* View() const { return FView; }
    QString SummaryText() const;
    TUserRoleEditorFunc& Editor() { return FEditor; }
    TUserRoleConfirmFunc& Confirm() { return FConfirm; }
    QPushButton* AddButtonControl() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

private:
    void UpdateButtons();

    TUserRepository* FRepository;
    // A copy taken at construction, so later changes to the signed-in account do not affect
    // CanManage while the window is open.
    TUser FCurrentUser;
    TUserRoles FRoles;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QLabel* FSummary = nullptr;
    TUserRoleEditorFunc FEditor;
    TUserRoleConfirmFunc FConfirm;
};

class TfrmUserRole : public TUserCodeForm {
    Q_OBJECT
public:
    TfrmUserRole(QWidget* AOwner, TUserRepository* ARepository, const TUserRole& ARole, bool ACanEdit);
    static bool Execute(TUserRepository* ARepository, TUserRole& ARole, bool ACanEdit);

    TUserPermissions GridPermissions(const QString& AFunctionCode) const;
    QString FocusedFunctionCode() const;
    bool EditPermission(const QString& AFunctionCode = QString());
    void GrantAll();
    void GrantViewOnly();
    void ClearPermissions();
    // Builds the role from the controls without storing it or changing FRole, so it can be called
    // at any time during editing.
    TUserRole EditedRole() const;
    bool Save();

    QLineEdit* NameEdit() const { return FName; }
    QPlainTextEdit* DescriptionEdit() const { return FDescription; }
    QCheckBox* ActiveCheck() const { return FActive; }
    TGridTableView* View() const { return FView; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* AllButton() const { return FAllButton; }
    QPushButton* ViewOnlyButton() const { return FViewOnlyButton; }
    QPushButton* ClearButton() const { return FClearButton; }
    QString UsersText() const;
    TRolePermissionEditor& PermissionEditor() { return FPermissionEditor; }
    const TUserRole& Role() const { return FRole; }
    // Stays true after the first successful save, even if a later one fails.
    bool WasSaved() const { return FWasSaved; }
    QWidget* InitialFocus() override;

private:
    void FillGrid();
    void FillRow(int ARow);
    void UpdateButtons();
    void StorePermissions(const TAppFunction& AFunction, TUserPermissions APermissions);

    TUserRepository* FRepository;
    TUserRole FRole;
    bool FCanEdit;
    bool FWasSaved = false;
    QList<TAppFunction> FFunctions;
    // Edited apart from FRole.Permissions, and the two differ until the role is saved.
    TFunctionPermissions FPermissions;
    QLineEdit* FName = nullptr;
    QPlainTextEdit* FDescription = nullptr;
    QCheckBox* FActive = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FAllButton = nullptr;
    QPushButton* FViewOnlyButton = nullptr;
    QPushButton* FClearButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QLabel* FUsers = nullptr;
    TRolePermissionEditor FPermissionEditor;
};
