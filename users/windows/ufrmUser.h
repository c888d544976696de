/*
 * Declares the window for one user account and the callback types through which calling code can
 * supply the rights editor, the two-factor confirmation and a set-up step. A TUser enters through
 * LoadUser and is handed back by GetUser, while rights per function, role ids, company ids and
 * roles per company are held in fields of their own beside the controls. The accessors expose both
 * that state and the widgets, so other code can drive the window and read the result without a
 * person at the keyboard. The repository is a plain pointer that can be set separately from the
 * user.
 */
#pragma once
// One user account: login and password, personal data, account flags, notes, own rights per program
// function, global roles, companies with roles per company, and the administrator's side of two-factor
// sign-in. Validates the whole record, hashes a newly typed password and stores the record itself.

#include "users/uUserTwoFactor.h"
#include "users/windows/uUserWindowsCommon.h"

#include <functional>

// Forward declarations are enough here because the header only passes these types around as
// pointers. Code that calls into a returned widget has to include the matching Qt header itself.
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TUserRepository;
// Named ahead of its definition because TUserFormConfigure takes a pointer to it.
class TfrmUser;

using TUserPermissionEditor = std::function<bool(const TAppFunction&, TUserPermissions&, const QString&)>;
using TUserTwoFactorConfirm = std::function<bool(const QString&)>;
using TUserFormConfigure = std::function<void(TfrmUser*)>;

class TfrmUser : public TUserCodeForm {
    Q_OBJECT
public:
    explicit TfrmUser(QWidget* AOwner = nullptr);
    ~TfrmUser() override;

    // AUser is a non-const reference, so the caller's record can be changed by the call. The
    // default nullptr turns into an empty std::function, which has to be tested before it is
    // called, because calling an empty one throws std::bad_function_call.
    static bool Execute(TUser& AUser, TUserRepository* ARepository, const TUserFormConfigure& AConfigure = nullptr);

    void LoadUser(const TUser& AUser);
    // Not const, unlike the plain getters below, so it cannot be called through a const form and
    // should not be assumed to leave the fields as they were. User() is the const way to read
    // FUser as it stands.
    TUser GetUser();
    bool Validate();
    bool Save();
    bool DisableTwoFactor();
    void SetCurrentUserId(qint32 AId);

    // Rights, roles and companies.
    TUserPermissions GridPermissions(const QString& AFunctionCode) const;
    // Kept apart from GridPermissions so that rights coming from roles can be told from the
    // account's own rights for the same function code.
    TUserPermissions RolePermissions(const QString& AFunctionCode) const;
    QString FocusedFunctionCode() const;
    bool EditPermission(const QString& AFunctionCode = QString());
    void SetPermission(const QString& AFunctionCode, TUserPermission APermission, bool AChecked);
    void GrantAll();
    void GrantViewOnly();
    void ClearPermissions();
    void SetRoles(const TUserRoles& ARoles);
    void SetRoleAssigned(qint32 ARoleId, bool AAssigned);
    void SetCompanies(const QList<TUserCompanyInfo>& ACompanies);
    bool HasCompanyAccess(qint32 ACompanyId) const;
    qint32 FocusedCompanyId() const;
    void FocusCompany(qint32 ACompanyId);
    void SetAllCompanies(bool AValue);
    void SetCompanyAccess(qint32 ACompanyId, bool AAccess);
    bool ToggleFocusedCompany();
    // Company id and role id are both qint32, so swapped arguments compile without a warning. The
    // company comes first, as in SetCompanyAccess.
    void SetCompanyRole(qint32 ACompanyId, qint32 ARoleId, bool AAssigned);

    // This and the other reference getters return the live field, not a snapshot. Copy the value
    // before a call that edits the form if the old state is needed for comparison, and do not keep
    // the reference after the form is gone.
    const TUser& User() const { return FUser; }
    const QList<TUserCompanyInfo>& Companies() const { return FCompanies; }
    bool AllCompanies() const { return FAllCompanies; }
    // Shares the type TUserRoleIds with RoleIds(), so the compiler cannot tell a set of company
    // ids from a set of role ids.
    const TUserRoleIds& CompanyIds() const { return FCompanyIds; }
    const TUserCompanyRoles& CompanyRoles() const { return FCompanyRoles; }
    const TUserRoles& Roles() const { return FRoles; }
    const TUserRoleIds& RoleIds() const { return FRoleIds; }
    const TFunctionPermissions& Permissions() const { return FPermissions; }
    TUserRepository* Repository() const { return FRepository; }
    // Only replaces the pointer. Lists and two-factor state that were read earlier stay as they
    // are, so set the repository before loading whatever depends on it.
    void SetRepository(TUserRepository* ARepository) { FRepository = ARepository; }
    // Returned as a non-const reference so that a caller can assign its own function.
    // TwoFactorConfirm() works the same way.
    TUserPermissionEditor& PermissionEditor() { return FPermissionEditor; }
    TUserTwoFactorConfirm& TwoFactorConfirm() { return FTwoFactorConfirm; }
    qint32 CurrentUserId() const { return FCurrentUserId; }
    const TTwoFactorState& TwoFactorState() const { return FTwoFactorState; }
    bool TwoFactorAvailable() const { return FTwoFactorAvailable; }

    // The widget getters return the raw member pointers, which start as nullptr and are only as
    // good as the form that holds them. Use them while the form lives and do not delete them.
    QTabWidget* Tabs() const { return FTabWidget; }
    QWidget* UserTab() const { return FUserTab; }
    QWidget* PermissionsTab() const { return FPermissionsTab; }
    QWidget* RolesTab() const { return FRolesTab; }
    QWidget* CompaniesTab() const { return FCompaniesTab; }
    QWidget* TwoFactorGroup() const { return FTwoFactorGroup; }
    QLineEdit* LoginEdit() const { return FLogin; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLineEdit* PasswordConfirmEdit() const { return FPasswordConfirm; }
    QLineEdit* FullNameEdit() const { return FFullName; }
    QLineEdit* EmailEdit() const { return FEmail; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QCheckBox* AdminCheck() const { return FAdmin; }
    QCheckBox* MustChangePasswordCheck() const { return FMustChangePassword; }
    QPlainTextEdit* NotesEdit() const { return FNotes; }
    QLabel* PasswordHint() const { return FPasswordHint; }
    QLabel* CreatedLabel() const { return FCreated; }
    QLabel* LastLoginLabel() const { return FLastLogin; }
    TGridTableView* PermissionsView() const { return FPermissionsView; }
    QPushButton* PermissionEditButton() const { return FPermissionEdit; }
    QPushButton* GrantAllButton() const { return FGrantAll; }
    QLabel* PermissionsHint() const { return FPermissionsHint; }
    TGridTableView* RolesView() const { return FRolesView; }
    QLabel* RolesHint() const { return FRolesHint; }
    QCheckBox* AllCompaniesCheck() const { return FAllCompaniesCheck; }
    TGridTableView* CompaniesView() const { return FCompaniesView; }
    QPushButton* CompanyAccessButton() const { return FCompanyAccessButton; }
    QLabel* CompanyRolesLabel() const { return FCompanyRolesLabel; }
    TGridTableView* CompanyRolesView() const { return FCompanyRolesView; }
    QLabel* CompaniesHint() const { return FCompaniesHint; }
    QCheckBox* RequireTwoFactorCheck() const { return FRequireTwoFactorCheck; }
    QLabel* TwoFactorStateLabel() const { return FTwoFactorStateLabel; }
    QPushButton* DisableTwoFactorButton() const { return FDisableTwoFactorButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    // Counts the slow hashing of typed passwords (the cache keeps it to one per text).
    int HashCount() const { return FHashCount; }

private:
    void BuildAccountTab();
    void BuildPermissionsTab();
    void BuildRolesTab();
    void BuildCompaniesTab();
    void BuildTwoFactorTab();
    void FillAccount();
    void UpdateHeader();
    void UpdateInfoLabels();
    void UpdateOwnAccountLock();
    void EditorChange(QObject* ASender);
    void FillPermissions();
    void FillPermissionRow(int ARow);
    void UpdatePermissionButtons();
    // Takes the row next to the function, so the caller must pass the pair that belongs together.
    void StorePermissions(const TAppFunction& AFunction, TUserPermissions APermissions, int ARow);
    void FillRoles();
    void FillCompanies();
    void ShowCompanyRoles();
    void ReadTwoFactorState();
    bool StoreTwoFactorRequirement();
    QString PasswordHashOf(const QString& APassword);
    void ShowField(TUserField AField);

    TUser FUser;
    TFunctionPermissions FPermissions;
    QList<TAppFunction> FFunctions;
    TUserRepository* FRepository = nullptr;
    TUserPermissionEditor FPermissionEditor;
    // Starts at 0 and is separate from FUser: this is the person who is signed in, whereas FUser
    // is the account being edited. The two can be the same account.
    qint32 FCurrentUserId = 0;
    bool FUpdating = false;
    // The flag, the typed text and its hash make up one cache entry and have to change together.
    // The separate flag is needed because an empty text alone could not say whether anything has
    // been hashed yet.
    bool FHashCached = false;
    QString FHashedPassword;
    QString FPasswordHash;
    int FHashCount = 0;
    TUserRoles FRoles;
    TUserRoleIds FRoleIds;
    QList<TUserCompanyInfo> FCompanies;
    // Read this together with FCompanyIds. The initial values are true and an empty set, so an
    // empty set on its own does not say that the account has no companies.
    bool FAllCompanies = true;
    TUserRoleIds FCompanyIds;
    TUserCompanyRoles FCompanyRoles;
    bool FTwoFactorAvailable = false;
    TTwoFactorState FTwoFactorState;
    TUserTwoFactorConfirm FTwoFactorConfirm;

    QTabWidget* FTabWidget = nullptr;
    QWidget* FUserTab = nullptr;
    QWidget* FPermissionsTab = nullptr;
    QWidget* FRolesTab = nullptr;
    QWidget* FCompaniesTab = nullptr;
    QWidget* FTwoFactorGroup = nullptr;
    QLineEdit* FLogin = nullptr;
    QLineEdit* FPassword = nullptr;
    QLineEdit* FPasswordConfirm = nullptr;
    QLabel* FPasswordHint = nullptr;
    QLineEdit* FFullName = nullptr;
    QLineEdit* FEmail = nullptr;
    QCheckBox* FActive = nullptr;
    QCheckBox* FAdmin = nullptr;
    QCheckBox* FMustChangePassword = nullptr;
    QLabel* FCreated = nullptr;
    QLabel* FModified = nullptr;
    QLabel* FLastLogin = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TGridTableView* FPermissionsView = nullptr;
    QPushButton* FPermissionEdit = nullptr;
    QPushButton* FGrantAll = nullptr;
    QPushButton* FGrantView = nullptr;
    QPushButton* FClearPermissions = nullptr;
    QLabel* FPermissionsHint = nullptr;
    // The only two grid columns held as members, so they can still be reached after the grid has
    // been built.
    TGridColumn* FColSend = nullptr;
    TGridColumn* FColReceive = nullptr;
    TGridTableView* FRolesView = nullptr;
    QLabel* FRolesHint = nullptr;
    QCheckBox* FAllCompaniesCheck = nullptr;
    TGridTableView* FCompaniesView = nullptr;
    QPushButton* FCompanyAccessButton = nullptr;
    QLabel* FCompanyRolesLabel = nullptr;
    TGridTableView* FCompanyRolesView = nullptr;
    QLabel* FCompaniesHint = nullptr;
    QCheckBox* FRequireTwoFactorCheck = nullptr;
    QLabel* FTwoFactorStateLabel = nullptr;
    QPushButton* FDisableTwoFactorButton = nullptr;
    QPushButton* FSaveButton = nullptr;
};
