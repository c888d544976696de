/*
 * Declares the account window together with the callback types through which its dialogs can be
 * swapped. A caller either uses the static Execute or constructs the form, calls Initialize and
 * then the setters it needs. The action methods return bool, which separates a finished action
 * from a refused or cancelled one.
 */
#pragma once
// The list of the program's user accounts: the administrators' entry to user management.

#include "users/uUserTwoFactor.h"
#include "users/windows/uUserWindowsCommon.h"

#include <functional>

class QPushButton;
class TAppGridSearch;
class TUserRepository;

using TUserEditorFunc = std::function<bool(TUser&)>;
using TConfirmFunc = std::function<bool(const QString&)>;

class TfrmUsers : public TUserCodeForm {
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget* AOwner = nullptr);
    ~TfrmUsers() override;

    static void Execute(TUserRepository* ARepository, const TUser& ACurrentUser);
    static QString TwoFactorText(const TTwoFactorState& AState);

    void Initialize(TUserRepository* ARepository, const TUser& ACurrentUser);
    bool CanManage() const;
    void LoadUsers(qint32 ASelectId);
    bool SelectUser(qint32 AId);
    qint32 SelectedUserId() const;
    bool AddUser();
    bool EditUser();
    bool DeleteUser();
    bool EditRoles();
    bool DefaultEditor(TUser& AUser);

    void SetCompanies(const QList<TUserCompanyInfo>& ACompanies);
    const QList<TUserCompanyInfo>& Companies() const { return FCompanies; }
    void SetSessionsEditor(std::function<void()> AEditor);
    const TUsers& Users() const { return FUsers; }
    // These three accessors return references, so assigning to them replaces a dialog: Confirm() =
    // [](const QString&) { return true; } makes DeleteUser go ahead without asking.
    TUserEditorFunc& Editor() { return FEditor; }
    TConfirmFunc& Confirm() { return FConfirm; }
    std::function<void()>& RolesEditor() { return FRolesEditor; }
    QPushButton* AddButtonControl() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* RolesButton() const { return FRolesButton; }
    QPushButton* SessionsButton() const { return FSessionsButton; }
    TGridTableView* View() const { return FView; }
    TGridColumn* CompaniesColumn() const { return FColCompanies; }
    TGridColumn* TwoFactorColumn() const { return FColTwoFactor; }

private:
    void FillGrid();
    void ReadTwoFactorTexts();
    void UpdateButtons();

    // Not owned, and null until Initialize. Code that dereferences it runs behind CanManage.
    TUserRepository* FRepository = nullptr;
    TUser FCurrentUser;
    TUsers FUsers;
    TUserRoles FRoles;
    TUserEditorFunc FEditor;
    TConfirmFunc FConfirm;
    std::function<void()> FRolesEditor;
    std::function<void()> FSessionsEditor;
    QList<TUserCompanyInfo> FCompanies;
    // Either empty or one text per entry of FUsers, in the same order.
    QStringList FTwoFactorTexts;
    // The grid, button and column pointers are set once in the constructor, and the destructor
    // does not delete them.
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FRolesButton = nullptr;
    QPushButton* FSessionsButton = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TGridColumn* FColCompanies = nullptr;
    TGridColumn* FColTwoFactor = nullptr;
};
