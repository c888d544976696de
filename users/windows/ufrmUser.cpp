/*
 * Builds and runs the dialog that edits one program user: account data, rights per program
 * function, roles, company access and two-factor sign-in. LoadUser splits the record into working
 * copies (rights, role ids, company ids, company roles), the tabs change those copies, and GetUser
 * merges them with the editor texts back into one record. FUser keeps the last loaded or saved
 * state until Save has validated and stored the new one. FUpdating is the shared guard that stops
 * values set by code from being handled as user edits. Two-factor data lives in its own store: the
 * requirement is written after the user, while switching it off takes effect at once.
 */
#include "users/windows/ufrmUser.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"
#include "users/uUserRepository.h"
#include "users/windows/ufrmUserPermission.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {
// Column numbers of the rights grid, in the order the constructor adds the columns. Right number i
// sits in column upcFirstRight + i, so right 0 is column 2 and right 1 is column 3; the column
// with rights from roles comes straight after the last right. Adding a column in the constructor
// means changing this list too.
enum { upcGroup, upcFunction, upcFirstRight, upcFromRoles = upcFirstRight + UserPermissionCount };
// Column numbers of the companies grid; they must match the order of its AddGridColumn calls,
// because FillCompanies writes cells by these numbers.
enum { uccId, uccAccess, uccName, uccIdentity, uccRoles };

// A zero date means that nothing was recorded, so the caller gives the text for that case: "-" for
// the created and modified dates, "nigdy" for the last sign-in.
QString UfDateText(TDateTime AValue, const QString& AZero)
{
    return AValue == 0 ? AZero : FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), AValue);
}

// Role names for the company column: inactive roles marked.
QString UfRoleList(const TUserRoles& ARoles, const TUserRoleIds& AIds) { return RoleNamesText(ARoles, AIds); }
} // namespace

// Builds the tabs first and loads an empty record last, because LoadUser writes to widgets on all
// of them. Grid rows are tied to list positions: row n of the rights grid is FFunctions[n], of the
// role lists FRoles[n], of the companies grid FCompanies[n].
TfrmUser::TfrmUser(QWidget* AOwner) : TUserCodeForm(AOwner, QStringLiteral("(nowy użytkownik)"))
{
    FUser.Clear();
    setWindowTitle(QStringLiteral("Użytkownik programu"));
    resize(860, 600);
    setMinimumSize(780, 560);
    // While this is empty, EditPermission opens the TfrmUserPermission dialog; a callback put here
    // takes the dialog's place.
    FPermissionEditor = nullptr;
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FTabWidget = LayoutTabs(tabs);
    TLayoutGroup* userTab = AddGroup(tabs, QStringLiteral("Dane użytkownika"), TLayoutDirection::Horizontal);
    FUserTab = userTab;
    TLayoutGroup* permissionsTab = AddGroup(tabs, QStringLiteral("Uprawnienia"));
    FPermissionsTab = permissionsTab;
    TLayoutGroup* rolesTab = AddGroup(tabs, QStringLiteral("Role"));
    FRolesTab = rolesTab;
    TLayoutGroup* companiesTab = AddGroup(tabs, QStringLiteral("Firmy"));
    FCompaniesTab = companiesTab;
    TLayoutGroup* twoFactorTab = AddGroup(tabs, QStringLiteral("Logowanie dwuetapowe"));
    FTwoFactorGroup = twoFactorTab;

    // Account tab.
    TLayoutGroup* left = AddPanel(userTab);
    TLayoutGroup* right = AddPanel(userTab);
    // The editors need less room than the long captions of the account flags.
    left->setMaximumWidth(390);
    TLayoutGroup* login = AddGroup(left, QStringLiteral("Logowanie"));
    FLogin = AddText(login, QStringLiteral("Login:"), 50, 260);
    FPassword = AddText(login, QStringLiteral("Hasło:"), 50);
    FPassword->setEchoMode(QLineEdit::Password);
    FPasswordConfirm = AddText(login, QStringLiteral("Powtórz hasło:"), 50);
    FPasswordConfirm->setEchoMode(QLineEdit::Password);
    FPasswordHint = AddLabel(login, QString(), true);
    FPasswordHint->setWordWrap(true);
    TLayoutGroup* personal = AddGroup(left, QStringLiteral("Dane osobowe"));
    FFullName = AddText(personal, QStringLiteral("Imię i nazwisko:"), 100);
    FEmail = AddText(personal, QStringLiteral("E-mail:"), 100);
    TLayoutGroup* status = AddGroup(right, QStringLiteral("Status konta"));
    FActive = AddCheck(status, QStringLiteral("Konto aktywne"));
    FAdmin = AddCheck(status, QStringLiteral("Administrator (wszystkie uprawnienia, zarządzanie użytkownikami)"));
    FMustChangePassword = AddCheck(status, QStringLiteral("Zmiana hasła przy następnym logowaniu"));
    TLayoutGroup* info = AddGroup(right, QStringLiteral("Informacje"));
    FCreated = AddLabel(info, QString());
    FModified = AddLabel(info, QString());
    FLastLogin = AddLabel(info, QString());
    TLayoutGroup* notes = AddGroup(right, QStringLiteral("Uwagi"));
    FNotes = AddMemo(notes, QString(), 120);
    // The lambda captures the editor itself, so EditorChange can tell which one changed; the
    // administrator box needs more refreshing than the rest.
    for (QLineEdit* edit : {FLogin, FPassword, FPasswordConfirm, FFullName, FEmail})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditorChange(edit); });
    for (QCheckBox* box : {FActive, FAdmin, FMustChangePassword})
        connect(box, &QCheckBox::toggled, this, [this, box] { EditorChange(box); });
    connect(FNotes, &QPlainTextEdit::textChanged, this, [this] {
        // Same limit as the column: longer text is cut as it is typed or pasted.
        if (FNotes->toPlainText().size() > 1000) {
            // setPlainText emits textChanged again, so this handler runs a second time inside
            // itself. The text then has exactly 1000 characters, the size test fails and the
            // nesting stops there.
            FNotes->setPlainText(FNotes->toPlainText().left(1000));
            // setPlainText puts the cursor at the start; without this move, typing at the limit
            // would go on at the top of the note.
            FNotes->moveCursor(QTextCursor::End);
        }
        EditorChange(FNotes);
    });

    // Rights tab.
    TLayoutGroup* buttons = AddPanel(permissionsTab, TLayoutDirection::Horizontal);
    FPermissionEdit = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPermission(); }, 150);
    FGrantAll = AddButton(buttons, QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] { GrantAll(); }, 150);
    FGrantView = AddButton(buttons, QStringLiteral("Tylko podgląd"), TAppIcon::aiSearch, [this] { GrantViewOnly(); }, 150);
    FClearPermissions = AddButton(buttons, QStringLiteral("Wyczyść"), TAppIcon::aiDelete, [this] { ClearPermissions(); }, 150);
    FPermissionsView = AddGrid(permissionsTab, 300);
    SetupFittedGrid(FPermissionsView);
    FPermissionsView->SetEmptyText(QStringLiteral("Brak funkcji programu do nadania uprawnień."));
    AddGridColumn(FPermissionsView, QStringLiteral("Grupa"), TGridValueType::String, 140);
    AddGridColumn(FPermissionsView, QStringLiteral("Funkcja programu"), TGridValueType::String, 220);
    // Adds the right columns in the numeric order of TUserPermission, which is what makes
    // upcFirstRight + i point at the column of right i.
    for (int i = 0; i < UserPermissionCount; ++i) {
        TGridColumn* column = AddGridColumn(FPermissionsView, PermissionCaption(static_cast<TUserPermission>(i)), TGridValueType::Boolean, 80);
        column->SetAllowGrouping(false);
    }
    // The send and receive columns are kept as fields because FillPermissions hides them when no
    // registered function offers that right.
    FColSend = ColumnByCreationOrder(FPermissionsView, upcFirstRight + static_cast<int>(upSend));
    FColReceive = ColumnByCreationOrder(FPermissionsView, upcFirstRight + static_cast<int>(upReceive));
    AddGridColumn(FPermissionsView, QStringLiteral("Z ról"), TGridValueType::String, 200);
    // The edit button depends on a focused row, so its state is worked out again whenever the
    // focus moves.
    FPermissionsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdatePermissionButtons(); };
    SetGridAction(FPermissionsView, [this] { EditPermission(); });
    FPermissionsHint = AddLabel(permissionsTab, QString(), true);
    FPermissionsHint->setWordWrap(true);

    // Roles tab.
    FRolesView = AddGrid(rolesTab, 220);
    TAppCheckList::Configure(FRolesView, QStringLiteral("Rola"));
    // The row number serves as an index into FRoles, since FillRoles adds one item per role in
    // list order. The FUpdating test keeps ticks set by FillRoles and SetRoleAssigned from coming
    // back as new assignments.
    TAppCheckList::SetOnChange(FRolesView, [this](int ARow, bool AChecked) {
        if (!FUpdating && ARow >= 0 && ARow < FRoles.size())
            SetRoleAssigned(FRoles[ARow].Id, AChecked);
    });
    FRolesHint = AddLabel(rolesTab, QString(), true);
    FRolesHint->setWordWrap(true);

    // Companies tab.
    FAllCompaniesCheck = AddCheck(companiesTab, QStringLiteral("Dostęp do wszystkich firm (także dodanych później)"));
    // FillCompanies sets this box from FAllCompanies; without the guard that would call
    // SetAllCompanies, which calls FillCompanies again.
    connect(FAllCompaniesCheck, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (!FUpdating)
            SetAllCompanies(AChecked);
    });
    FCompaniesView = AddGrid(companiesTab, 150);
    AddGridColumn(FCompaniesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FCompaniesView, QStringLiteral("Dostęp"), TGridValueType::Boolean, 60);
    AddGridColumn(FCompaniesView, QStringLiteral("Firma"), TGridValueType::String, 180);
    AddGridColumn(FCompaniesView, QStringLiteral("NIP / e-mail"), TGridValueType::String, 140);
    AddGridColumn(FCompaniesView, QStringLiteral("Role w firmie"), TGridValueType::String, 220);
    // Ignored during a refill, when the focus may move over half-filled rows; FillCompanies and
    // FocusCompany call ShowCompanyRoles themselves once they are done.
    FCompaniesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FUpdating)
            ShowCompanyRoles();
    };
    SetGridAction(FCompaniesView, [this] { ToggleFocusedCompany(); }, true);
    FCompanyAccessButton = AddButton(companiesTab, QStringLiteral("Dostęp tak / nie"), TAppIcon::aiEdit, [this] { ToggleFocusedCompany(); }, 150);
    FCompanyRolesLabel = AddLabel(companiesTab, QString());
    FCompanyRolesView = AddGrid(companiesTab, 130);
    TAppCheckList::Configure(FCompanyRolesView, QStringLiteral("Rola w firmie"));
    // The tick applies to the company focused in the grid above, so the two grids have to stay in
    // step; ShowCompanyRoles refills this list when that focus changes.
    TAppCheckList::SetOnChange(FCompanyRolesView, [this](int ARow, bool AChecked) {
        if (!FUpdating && ARow >= 0 && ARow < FRoles.size())
            SetCompanyRole(FocusedCompanyId(), FRoles[ARow].Id, AChecked);
    });
    FCompaniesHint = AddLabel(companiesTab, QString(), true);
    FCompaniesHint->setWordWrap(true);

    // Two-factor tab.
    QLabel* about = AddLabel(twoFactorTab, Format(QStringLiteral(
        "Po haśle program prosi o kod z aplikacji Google Authenticator na telefonie - najwyżej raz na %d dni na komputerze. "
        "Użytkownik włącza logowanie dwuetapowe sam (przycisk „Logowanie dwuetapowe” za „Zmień hasło”); administrator może je "
        "wymagać dla tego konta i wyłączyć je, np. po utracie telefonu."), TwoFactorTrustDays), true);
    about->setWordWrap(true);
    FRequireTwoFactorCheck = AddCheck(twoFactorTab, QStringLiteral("Wymagaj logowania dwuetapowego"));
    FRequireTwoFactorCheck->setToolTip(Format(QStringLiteral(
        "Przy następnym logowaniu użytkownik włączy logowanie dwuetapowe (kod QR w aplikacji Google Authenticator), potem po "
        "haśle poda kod z aplikacji - najwyżej raz na %d dni na komputerze"), TwoFactorTrustDays));
    FTwoFactorStateLabel = AddLabel(twoFactorTab, QString());
    FTwoFactorStateLabel->setWordWrap(true);
    FDisableTwoFactorButton = AddButton(twoFactorTab, QStringLiteral("Wyłącz logowanie dwuetapowe"), TAppIcon::aiNo, [this] { DisableTwoFactor(); }, 230);
    FDisableTwoFactorButton->setToolTip(QStringLiteral("Np. po utracie telefonu: kod z aplikacji, kody zapasowe i zaufane komputery użytkownika zostaną usunięte od razu"));
    // Hidden until ReadTwoFactorState finds the two-factor schema in the database.
    FTabWidget->setTabVisible(FTabWidget->indexOf(FTwoFactorGroup), false);

    // The footer gets Save's result, which is false when validation, the user write or the
    // two-factor requirement failed.
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    // Loading the empty record gives hints, buttons and tab visibility a consistent state even
    // before a caller loads a real user.
    LoadUser(FUser);
}

TfrmUser::~TfrmUser() = default;

// Runs the dialog modally. The repository and the caller's settings come before LoadUser, because
// loading reads roles and the two-factor state through the repository and uses companies or the
// current user id set by then. AUser is overwritten only when the dialog is accepted, so a
// cancelled edit leaves the caller's record as it was.
bool TfrmUser::Execute(TUser& AUser, TUserRepository* ARepository, const TUserFormConfigure& AConfigure)
{
    EnsureAppTheme();
    TfrmUser form(QApplication::activeWindow());
    form.SetRepository(ARepository);
    if (AConfigure)
        AConfigure(&form);
    form.LoadUser(AUser);
    if (form.exec() != QDialog::Accepted)
        return false;
    AUser = form.User();
    return true;
}

// --- Loading and the account tab --------------------------------------------------------------------

void TfrmUser::LoadUser(const TUser& AUser)
{
    // The lists below are working copies for the tabs; FUser itself stays unchanged while the user
    // edits, and Save replaces it.
    FUser = AUser.Normalized();
    FPermissions = FUser.Permissions;
    FRoleIds = FUser.RoleIds;
    // An empty company list in the record means access to all companies. On the form this is a
    // separate flag, so "all companies" can be told from "none ticked yet", which Validate
    // refuses.
    FAllCompanies = FUser.CompanyIds.isEmpty();
    FCompanyIds = FUser.CompanyIds;
    FCompanyRoles = FUser.CompanyRoles;
    FFunctions = GetAppFunctions();
    // With a repository, its roles replace any set earlier through SetRoles; without one, those
    // given through SetRoles stay.
    if (FRepository)
        FRoles = FRepository->GetRoles(false);
    // Drops the hash made for the previous record, so that the same password typed for another
    // user is hashed afresh.
    FHashCached = false;
    // FillAccount must come before FillCompanies, whose hint depends on the administrator box that
    // FillAccount sets.
    FillRoles();
    FillAccount();
    FillCompanies();
    ReadTwoFactorState();
    ShowStatus(QString(), TUserStatusKind::skNormal);
}

// Copies FUser into the editors with EditorChange muted, then refreshes the rights, header, dates
// and account lock once. Without the guard, setting the fields one by one would rebuild the
// header, and perhaps the grids, from a mix of old and new values.
void TfrmUser::FillAccount()
{
    FUpdating = true;
    FLogin->setText(FUser.Login);
    FFullName->setText(FUser.FullName);
    FEmail->setText(FUser.Email);
    FActive->setChecked(FUser.IsActive);
    FAdmin->setChecked(FUser.IsAdmin);
    FMustChangePassword->setChecked(FUser.MustChangePassword);
    FNotes->setPlainText(FUser.Notes);
    FPassword->clear();
    FPasswordConfirm->clear();
    FUpdating = false;
    // The hint follows the rule in GetUser: an empty box keeps a password that exists, while a
    // user without one gets a hash of whatever the box holds, even empty text.
    FPasswordHint->setText(FUser.HasPassword() ? QStringLiteral("Pozostaw puste, aby nie zmieniać hasła.")
                                               : QStringLiteral("Hasło nowego użytkownika (może być puste). Program zapisuje tylko "
                                                                "jego skrót (PBKDF2 z solą)."));
    FillPermissions();
    UpdateHeader();
    UpdateInfoLabels();
    UpdateOwnAccountLock();
}

// Reads the editors and not FUser, so the title follows the typing before anything is saved. With
// a full name entered, the administrator box ticked and the active box cleared, the subtitle is
// the name, "administrator" and "konto nieaktywne", joined by dots.
void TfrmUser::UpdateHeader()
{
    const QString login = FLogin->text().trimmed();
    QStringList parts;
    if (!FFullName->text().trimmed().isEmpty())
        parts << FFullName->text().trimmed();
    if (FAdmin->isChecked())
        parts << QStringLiteral("administrator");
    if (!FActive->isChecked())
        parts << QStringLiteral("konto nieaktywne");
    SetTitle(login.isEmpty() ? QStringLiteral("(nowy użytkownik)") : login);
    // Sets the caption again after SetTitle, so the window keeps this fixed text whatever login is
    // typed.
    setWindowTitle(QStringLiteral("Użytkownik programu"));
    SubtitleLabel()->setText(parts.join(QStringLiteral(" · ")));
    SubtitleLabel()->setVisible(!parts.isEmpty());
}

// Takes the dates from FUser, so they show the loaded or last saved record; Save calls this again
// after storing.
void TfrmUser::UpdateInfoLabels()
{
    FCreated->setText(QStringLiteral("Utworzono: ") + UfDateText(FUser.CreatedAt, QStringLiteral("-")));
    FModified->setText(QStringLiteral("Zmieniono: ") + UfDateText(FUser.ModifiedAt, QStringLiteral("-")));
    FLastLogin->setText(QStringLiteral("Ostatnie logowanie: ") + UfDateText(FUser.LastLoginAt, QStringLiteral("nigdy")));
}

// May be called before or after LoadUser: both paths end in UpdateOwnAccountLock, so the lock is
// right in either order.
void TfrmUser::SetCurrentUserId(qint32 AId)
{
    FCurrentUserId = AId;
    UpdateOwnAccountLock();
}

// Keeps users from deactivating themselves or giving up their own administrator rights.
void TfrmUser::UpdateOwnAccountLock()
{
    // Zero stands for no known current user. Without the first test, 0 == 0 would match a new
    // record that has no id yet and lock its boxes.
    const bool own = FCurrentUserId != 0 && FCurrentUserId == FUser.Id;
    const QString hint = own ? QStringLiteral("Nie możesz wyłączyć własnego konta ani odebrać sobie uprawnień administratora.") : QString();
    for (QCheckBox* box : {FActive, FAdmin}) {
        box->setEnabled(!own);
        box->setToolTip(hint);
    }
}

void TfrmUser::EditorChange(QObject* ASender)
{
    if (FUpdating)
        return;
    // The administrator flag changes what the rights grid shows, which buttons work and which hint
    // the companies tab gives, so both tabs are filled again. Other editors affect just the header
    // and the status line.
    if (ASender == FAdmin) {
        FillPermissions();
        FillCompanies();
    }
    UpdateHeader();
    ClearErrorStatus();
}

// --- The record -------------------------------------------------------------------------------------

QString TfrmUser::PasswordHashOf(const QString& APassword)
{
    // Hashing is deliberately slow (PBKDF2) and salted, and GetUser runs in Validate and again in
    // Save. The cache spares the second computation and gives both calls the same hash for the
    // same text. FHashCached is needed besides the text comparison, because an empty password
    // equals the initial empty FHashedPassword and would otherwise return an empty hash.
    // FHashCount counts the hashes really computed.
    if (!FHashCached || APassword != FHashedPassword) {
        TUser hashed;
        hashed.SetPassword(APassword);
        FPasswordHash = hashed.PasswordHash;
        FHashedPassword = APassword;
        FHashCached = true;
        ++FHashCount;
    }
    return FPasswordHash;
}

// Builds the record from the form without changing FUser. It starts from a copy of FUser, so the
// id, the dates and other fields without an editor carry over.
TUser TfrmUser::GetUser()
{
    TUser user = FUser;
    user.Login = FLogin->text();
    user.FullName = FFullName->text();
    user.Email = FEmail->text();
    user.IsActive = FActive->isChecked();
    user.IsAdmin = FAdmin->isChecked();
    user.MustChangePassword = FMustChangePassword->isChecked();
    user.Notes = FNotes->toPlainText();
    user.Permissions = FPermissions;
    user.RoleIds = FRoleIds;
    // Works out the rights given by the ticked roles again from FRoles, so the record matches the
    // current ticks and not those it was loaded with.
    user.RolePermissions = RolePermissionsFor(FRoles, FRoleIds);
    // Turns the flag back into the stored form: an empty list for all companies. The ticked ids
    // stay in FCompanyIds, but are left out of the record while the flag is set.
    user.CompanyIds = FAllCompanies ? TUserRoleIds() : FCompanyIds;
    user.CompanyRoles = FCompanyRoles;
    // The hash is replaced when the user had no password before or when something was typed. An
    // existing user with an empty box keeps the hash copied from FUser.
    if (!FUser.HasPassword() || !FPassword->text().isEmpty())
        user.PasswordHash = PasswordHashOf(FPassword->text());
    return user.Normalized();
}

// Brings the field with the error into view. A field without a case here leads to the account tab,
// with no control to focus.
void TfrmUser::ShowField(TUserField AField)
{
    QWidget* tab = FUserTab;
    QWidget* control = nullptr;
    switch (AField) {
    case ufLogin: control = FLogin; break;
    case ufPassword: control = FPassword; break;
    case ufPasswordConfirm: control = FPasswordConfirm; break;
    case ufFullName: control = FFullName; break;
    case ufEmail: control = FEmail; break;
    case ufNotes: control = FNotes; break;
    case ufPermissions: tab = FPermissionsTab; control = FPermissionsView->Table(); break;
    case ufCompanies: tab = FCompaniesTab; control = FCompaniesView->Table(); break;
    default: break;
    }
    FTabWidget->setCurrentWidget(tab);
    // On a form that is not shown the tab still changes, but no focus is set.
    if (isVisible() && control)
        FocusControl(control);
}

// Checks run in a fixed order and stop at the first error, so there is one message and one field
// to show. Warnings do not stop the save: the result is false only for errors.
bool TfrmUser::Validate()
{
    const TUser user = GetUser();
    TUserValidationResult result = ValidateLogin(user.Login);
    // The user's id goes along with the login, so the repository can tell this record from another
    // one with the same login.
    if (!result.HasError() && FRepository && FRepository->LoginExists(user.Login, user.Id))
        result = TUserValidationResult::Create(ufLogin, Format(QStringLiteral("Login \"%s\" ma już inny użytkownik."), user.Login));
    // Two empty boxes with a hash in place mean that the password is not being changed, so there
    // is nothing to compare. Text in either box brings the comparison in, so filling just the
    // confirmation box is checked too.
    if (!result.HasError() && !(user.HasPassword() && FPassword->text().isEmpty() && FPasswordConfirm->text().isEmpty()))
        result = ValidatePasswordConfirmation(FPassword->text(), FPasswordConfirm->text());
    if (!result.HasError())
        result = ValidateUser(user);
    // This has to be refused here: GetUser would store the empty list, and LoadUser reads an empty
    // list as access to all companies, the opposite of what the form shows.
    if (!result.HasError() && !FAllCompanies && FCompanyIds.isEmpty())
        result = TUserValidationResult::Create(ufCompanies, QStringLiteral("Zaznacz firmy, do których użytkownik ma dostęp, albo „Dostęp do "
                                                                           "wszystkich firm” (zakładka „Firmy”)."));
    const bool hasRights = !user.Permissions.isEmpty() || !user.RolePermissions.isEmpty();
    // The warning is meant for an active, non-administrator account with neither direct rights nor
    // rights from roles. In the other cases the status shows the error, or drops back to normal
    // when there is none.
    if (result.HasError() || !user.IsActive || user.IsAdmin || hasRights)
        ShowStatus(result.Message, result.HasError() ? TUserStatusKind::skError : TUserStatusKind::skNormal);
    else
        ShowStatus(QStringLiteral("Użytkownik nie ma żadnych uprawnień - po zalogowaniu nie zobaczy funkcji programu."), TUserStatusKind::skWarning);
    if (result.HasError())
        ShowField(result.Field);
    return !result.HasError();
}

// Validates, stores the user, takes the stored record over as FUser, and finally writes the
// two-factor requirement. Without a repository the record is just kept in FUser, so the form also
// works with no database behind it.
bool TfrmUser::Save()
{
    if (!Validate())
        return false;
    // Remembered before the status line changes, because a "no rights" warning should stay
    // readable after a successful save; the success text is skipped in that case.
    const QString warning = StatusKind() == TUserStatusKind::skWarning ? StatusText() : QString();
    TUser user = GetUser();
    if (FRepository) {
        try {
            FRepository->Save(user);
        } catch (const Exception& e) {
            // The form keeps its edits and FUser stays as it was, so the user can correct the data
            // and save again.
            ShowStatus(e.Message(), TUserStatusKind::skError);
            return false;
        }
    }
    FUser = user;
    FPermissions = user.Permissions;
    // The typed password and its cached hash are dropped once they are stored. FUser now holds the
    // new hash, so empty boxes mean "unchanged" at the next save. The guard keeps clearing the
    // boxes from being handled as an edit.
    FUpdating = true;
    FPassword->clear();
    FPasswordConfirm->clear();
    FUpdating = false;
    FHashCached = false;
    FHashedPassword.clear();
    FPasswordHash.clear();
    UpdateInfoLabels();
    UpdateOwnAccountLock();
    if (warning.isEmpty())
        ShowStatus(QStringLiteral("Zapisano użytkownika."), TUserStatusKind::skSuccess);
    // Comes last because it works on FUser.Id. When it fails, Save returns false although the user
    // record itself has already been stored, and the message says so.
    return StoreTwoFactorRequirement();
}

// --- Two-factor sign-in -----------------------------------------------------------------------------

void TfrmUser::ReadTwoFactorState()
{
    // Starts from "not available", so a form without a repository, a database without the schema
    // and a failed read all end with the tab hidden and a default state.
    FTwoFactorAvailable = false;
    FTwoFactorState = TTwoFactorState();
    if (FRepository) {
        try {
            TUserTwoFactor store(&FRepository->Connection());
            const bool exists = store.SchemaExists();
            // A user without an id has no state to read; the tab still appears with the default
            // state, so the requirement can be ticked for a new user.
            if (exists && FUser.Id > 0)
                FTwoFactorState = store.State(FUser.Id);
            FTwoFactorAvailable = exists;
        } catch (const Exception& e) {
            // Logged and not shown, because the other tabs work without this data.
            LogWarning(QStringLiteral("Nie odczytano logowania dwuetapowego użytkownika: ") + e.Message());
            FTwoFactorAvailable = false;
            FTwoFactorState = TTwoFactorState();
        }
    }
    FTabWidget->setTabVisible(FTabWidget->indexOf(FTwoFactorGroup), FTwoFactorAvailable);
    FRequireTwoFactorCheck->setChecked(FTwoFactorState.Required);
    FTwoFactorStateLabel->setText(QStringLiteral("Stan: ") + FTwoFactorState.Text() + QStringLiteral("."));
    FDisableTwoFactorButton->setEnabled(FTwoFactorState.Enabled);
}

bool TfrmUser::StoreTwoFactorRequirement()
{
    // Nothing to write counts as success. Comparing the box with the state last read means that an
    // unchanged tick causes no database write and no log entry.
    if (!FTwoFactorAvailable || FUser.Id == 0 || FRequireTwoFactorCheck->isChecked() == FTwoFactorState.Required)
        return true;
    const bool required = FRequireTwoFactorCheck->isChecked();
    try {
        TUserTwoFactor store(&FRepository->Connection());
        store.SetRequired(FUser.Id, required);
    } catch (const Exception& e) {
        ShowStatus(QStringLiteral("Zapisano użytkownika, ale nie zapisano wymagania logowania dwuetapowego: ") + e.Message(),
                   TUserStatusKind::skError);
        return false;
    }
    LogInfo(Format(QStringLiteral("Logowanie dwuetapowe użytkownika %s: %s (zmiana w oknie użytkownika)."), FUser.Login,
                   required ? QStringLiteral("wymagane") : QStringLiteral("niewymagane")));
    // Reads the state back, so the next save compares the box with what is now stored.
    ReadTwoFactorState();
    return true;
}

// Works at once on the database and does not wait for Save, so cancelling the dialog later does
// not bring two-factor sign-in back. It returns true only when it was really switched off.
bool TfrmUser::DisableTwoFactor()
{
    if (!FTwoFactorAvailable || !FTwoFactorState.Enabled)
        return false;
    // A requirement that is stored, or ticked but not yet saved, means that the user will have to
    // set up two-factor sign-in again, so the question says this before the administrator agrees.
    const QString tail = FTwoFactorState.Required || FRequireTwoFactorCheck->isChecked()
        ? QStringLiteral(" Pole „Wymagaj logowania dwuetapowego” jest zaznaczone - przy następnym logowaniu użytkownik włączy je "
                         "ponownie (nowy kod QR).")
        : QStringLiteral(" Użytkownik zaloguje się samym hasłem.");
    const QString question = Format(QStringLiteral("Wyłączyć logowanie dwuetapowe użytkownika %s?%sNp. po utracie telefonu: kod z "
                                                   "aplikacji, kody zapasowe i zaufane komputery zostaną usunięte od razu.%s"),
                                    FUser.Login, QStringLiteral("\r\n\r\n"), tail);
    // A callback in FTwoFactorConfirm answers in place of the message box.
    const bool yes = FTwoFactorConfirm ? FTwoFactorConfirm(question)
                                       : ::Confirm(question, QStringLiteral("Logowanie dwuetapowe"), false, QStringLiteral("Wyłącz"));
    if (!yes)
        return false;
    try {
        TUserTwoFactor store(&FRepository->Connection());
        store.Disable(FUser.Id);
    } catch (const Exception& e) {
        ShowStatus(QStringLiteral("Nie wyłączono logowania dwuetapowego: ") + e.Message(), TUserStatusKind::skError);
        return false;
    }
    LogInfo(Format(QStringLiteral("Administrator wyłączył logowanie dwuetapowe użytkownika %s."), FUser.Login));
    // ReadTwoFactorState sets the box from the stored value, which would lose a tick not saved
    // yet. For example, with the requirement stored as off and the box ticked, the reading clears
    // the box and this value ticks it again, so that Save can still write it.
    const bool keep = FRequireTwoFactorCheck->isChecked();
    ReadTwoFactorState();
    FRequireTwoFactorCheck->setChecked(keep);
    ShowStatus(Format(QStringLiteral("Wyłączono logowanie dwuetapowe użytkownika %s."), FUser.Login), TUserStatusKind::skSuccess);
    return true;
}

// --- Rights -----------------------------------------------------------------------------------------

TUserPermissions TfrmUser::GridPermissions(const QString& AFunctionCode) const
{
    // Rights as the grid shows them. An unknown function code gives no rights. An administrator
    // gets whatever the function offers while FPermissions stays untouched, so clearing the
    // administrator box brings the user's own rights back.
    const int index = IndexOfAppFunction(FFunctions, AFunctionCode);
    if (index < 0)
        return {};
    const TAppFunction& f = FFunctions[index];
    if (FAdmin->isChecked())
        return f.Available;
    // Stored rights that the function does not offer are masked out: view and send stored, with
    // view and receive offered, leaves view.
    return GetFunctionPermissions(FPermissions, f.Code) & f.Available;
}

TUserPermissions TfrmUser::RolePermissions(const QString& AFunctionCode) const
{
    // Computed from the current role ticks at each call, so refilling the grid is enough to show a
    // changed role. The mask drops rights that the function does not offer.
    return GetFunctionPermissions(RolePermissionsFor(FRoles, FRoleIds), AFunctionCode) & AvailablePermissions(AFunctionCode);
}

QString TfrmUser::FocusedFunctionCode() const
{
    // The record number is used directly as an index into FFunctions; with no focused row the
    // result is an empty code.
    const int record = FPermissionsView->FocusedRecordIndex();
    return record >= 0 && record < FFunctions.size() ? FFunctions[record].Code : QString();
}

// Writes one row from the working copies. Direct rights and rights from roles are kept apart: the
// right columns show the first, the last column the second, so an empty right cell does not mean
// that the user lacks that right.
void TfrmUser::FillPermissionRow(int ARow)
{
    const TAppFunction& f = FFunctions[ARow];
    const TUserPermissions granted = GridPermissions(f.Code);
    SetGridValue(FPermissionsView, ARow, upcGroup, f.Group);
    SetGridValue(FPermissionsView, ARow, upcFunction, f.Caption);
    for (int i = 0; i < UserPermissionCount; ++i)
        SetGridValue(FPermissionsView, ARow, upcFirstRight + i, PermissionCell(f.Available, granted, static_cast<TUserPermission>(i)));
    const TUserPermissions fromRoles = RolePermissions(f.Code);
    SetGridValue(FPermissionsView, ARow, upcFromRoles, fromRoles.IsEmpty() ? QString() : PermissionsText(fromRoles));
}

// Rebuilds the whole rights grid, its buttons and its hint. Called after changes that touch many
// rows or come from elsewhere, such as the administrator box, a role or a bulk grant; a change to
// one function goes through FillPermissionRow.
void TfrmUser::FillPermissions()
{
    FColSend->SetVisible(AnyFunctionOffers(FFunctions, upSend));
    FColReceive->SetVisible(AnyFunctionOffers(FFunctions, upReceive));
    // The earlier value is put back at the end instead of false, so a call made inside another
    // refresh does not end that refresh's guard too soon.
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    FPermissionsView->BeginUpdate();
    SetGridRowCount(FPermissionsView, FFunctions.size());
    for (int i = 0; i < FFunctions.size(); ++i)
        FillPermissionRow(i);
    FPermissionsView->EndUpdate();
    FUpdating = wasUpdating;
    // Focuses the first row when none is focused, so that editing has a target. It comes before
    // UpdatePermissionButtons, which enables the edit button by that focus.
    if (!FFunctions.isEmpty() && FPermissionsView->FocusedRecordIndex() < 0)
        FPermissionsView->FocusRecord(0);
    UpdatePermissionButtons();
    if (FFunctions.isEmpty())
        FPermissionsHint->setText(QStringLiteral("Program nie zarejestrował funkcji, do których można nadawać uprawnienia."));
    else if (FAdmin->isChecked())
        FPermissionsHint->setText(QStringLiteral("Administrator ma wszystkie uprawnienia do wszystkich funkcji programu i zarządza użytkownikami."));
    else
        FPermissionsHint->setText(QStringLiteral("Podgląd udostępnia funkcję w menu. Uprawnienia funkcji zmienisz przyciskiem „Edytuj”, "
                                                 "dwuklikiem lub klawiszem Enter na wierszu."));
}

// An administrator's rights are not set per function, so all four buttons are off. Editing also
// needs a focused row, while the bulk buttons just need at least one function.
void TfrmUser::UpdatePermissionButtons()
{
    const bool admin = FAdmin->isChecked();
    FPermissionEdit->setEnabled(!admin && FPermissionsView->FocusedRecordIndex() >= 0);
    const bool any = !admin && !FFunctions.isEmpty();
    FGrantAll->setEnabled(any);
    FGrantView->setEnabled(any);
    FClearPermissions->setEnabled(any);
}

// Common path for writing direct rights, cut down to what the function offers. A row of -1 changes
// the data alone: the bulk methods use it in their loops and then call FillPermissions once,
// instead of redrawing and moving the focus for each function.
void TfrmUser::StorePermissions(const TAppFunction& AFunction, TUserPermissions APermissions, int ARow)
{
    SetFunctionPermissions(FPermissions, AFunction.Code, LimitPermissions(APermissions, AFunction.Available));
    if (ARow >= 0) {
        FillPermissionRow(ARow);
        FPermissionsView->FocusRecord(ARow);
        ClearErrorStatus();
    }
}

bool TfrmUser::EditPermission(const QString& AFunctionCode)
{
    // An empty code means the focused row, which is how the button and the grid action call this
    // method.
    const int row = AFunctionCode.isEmpty() ? FPermissionsView->FocusedRecordIndex() : IndexOfAppFunction(FFunctions, AFunctionCode);
    if (row < 0 || row >= FFunctions.size() || FAdmin->isChecked())
        return false;
    // A copy and not a reference, so it does not depend on the list while the dialog is open. The
    // rights are passed as a local value too, and a cancelled dialog leaves FPermissions as it
    // was.
    const TAppFunction f = FFunctions[row];
    TUserPermissions rights = GridPermissions(f.Code);
    const bool ok = FPermissionEditor ? FPermissionEditor(f, rights, FLogin->text().trimmed())
                                      : TfrmUserPermission::Execute(f, rights, FLogin->text().trimmed(), false);
    if (!ok)
        return false;
    StorePermissions(f, rights, row);
    return true;
}

// Changes one right without a dialog. The request is ignored for an unknown function, an
// administrator or a right that the function does not offer.
void TfrmUser::SetPermission(const QString& AFunctionCode, TUserPermission APermission, bool AChecked)
{
    const int row = IndexOfAppFunction(FFunctions, AFunctionCode);
    if (row < 0 || FAdmin->isChecked() || !FFunctions[row].Available.Contains(APermission))
        return;
    const TAppFunction f = FFunctions[row];
    const TUserPermissions current = GetFunctionPermissions(FPermissions, f.Code) & f.Available;
    StorePermissions(f, ChangePermission(current, APermission, AChecked, f.Available), row);
}

// Replaces the direct rights with everything each function offers; roles and their rights are not
// touched.
void TfrmUser::GrantAll()
{
    if (FAdmin->isChecked())
        return;
    for (const TAppFunction& f : FFunctions)
        StorePermissions(f, f.Available, -1);
    FillPermissions();
}

// Sets view as the whole set and does not add it to the present one: a function with view and send
// is left with view.
void TfrmUser::GrantViewOnly()
{
    if (FAdmin->isChecked())
        return;
    for (const TAppFunction& f : FFunctions)
        StorePermissions(f, TUserPermissions{upView}, -1);
    FillPermissions();
}

// Clears direct rights only. Ticked roles stay, so the column with rights from roles can still
// show entries afterwards.
void TfrmUser::ClearPermissions()
{
    if (FAdmin->isChecked())
        return;
    for (const TAppFunction& f : FFunctions)
        StorePermissions(f, TUserPermissions(), -1);
    FillPermissions();
}

// --- Roles ------------------------------------------------------------------------------------------

void TfrmUser::FillRoles()
{
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    QStringList texts;
    // Items are added in FRoles order without skipping any, inactive roles included, because the
    // tick handler turns the row number back into a role. An inactive role stays visible, so an
    // existing assignment can be seen and removed.
    for (const TUserRole& r : FRoles) {
        QString text = r.Name;
        if (!r.IsActive)
            text += QStringLiteral(" (nieaktywna - nie daje uprawnień)");
        if (!r.Description.isEmpty())
            text += QStringLiteral(" - ") + r.Description;
        texts << text;
    }
    FRolesView->BeginUpdate();
    TAppCheckList::SetItems(FRolesView, texts);
    for (int i = 0; i < FRoles.size(); ++i)
        TAppCheckList::SetChecked(FRolesView, i, ContainsRoleId(FRoleIds, FRoles[i].Id));
    FRolesView->EndUpdate();
    FUpdating = wasUpdating;
    FRolesHint->setText(FRoles.isEmpty()
        ? QStringLiteral("Brak ról. Role (nazwane zestawy uprawnień) utworzy administrator przyciskiem „Role...” na liście użytkowników.")
        : QStringLiteral("Uprawnienia z zaznaczonych ról sumują się z uprawnieniami z zakładki „Uprawnienia” (kolumna „Z ról”). Role "
                         "tworzy i zmienia administrator przyciskiem „Role...” na liście użytkowników."));
}

// Three places depend on the role list: the ticks, the rights that come from roles, and the role
// names on the companies tab. The assigned ids in FRoleIds are left as they are.
void TfrmUser::SetRoles(const TUserRoles& ARoles)
{
    FRoles = ARoles;
    FillRoles();
    FillPermissions();
    FillCompanies();
}

// Used by the tick handler and callable from code; an unknown role id is ignored. The contains
// test keeps an id from being listed twice.
void TfrmUser::SetRoleAssigned(qint32 ARoleId, bool AAssigned)
{
    const int index = IndexOfRole(FRoles, ARoleId);
    if (index < 0)
        return;
    if (AAssigned) {
        if (!FRoleIds.contains(ARoleId))
            FRoleIds.append(ARoleId);
    } else {
        FRoleIds.removeAll(ARoleId);
    }
    // After a click the box already has the right state and nothing is done. When called from code
    // the box is brought in line, with the guard on so that the tick handler does not call this
    // method again.
    if (TAppCheckList::IsChecked(FRolesView, index) != AAssigned) {
        FUpdating = true;
        TAppCheckList::SetChecked(FRolesView, index, AAssigned);
        FUpdating = false;
    }
    FillPermissions();
    ClearErrorStatus();
}

// --- Companies --------------------------------------------------------------------------------------

void TfrmUser::SetCompanies(const QList<TUserCompanyInfo>& ACompanies)
{
    // The refill also decides whether the companies tab is visible, as it is hidden while this
    // list is empty.
    FCompanies = ACompanies;
    FillCompanies();
}

// Gives the choice made on the form and ignores the administrator flag, so the grid shows what
// will count if administrator rights are taken away.
bool TfrmUser::HasCompanyAccess(qint32 ACompanyId) const { return FAllCompanies || FCompanyIds.contains(ACompanyId); }

// Returns 0 when no company is focused; callers treat 0 as "no company".
qint32 TfrmUser::FocusedCompanyId() const
{
    const int record = FCompaniesView->FocusedRecordIndex();
    return record >= 0 && record < FCompanies.size() ? FCompanies[record].Id : 0;
}

// Rebuilds the companies grid from the working copies, puts the focus back and refreshes the role
// list below. Access and role changes all end here, so the grid needs no updates of single cells.
void TfrmUser::FillCompanies()
{
    FTabWidget->setTabVisible(FTabWidget->indexOf(FCompaniesTab), !FCompanies.isEmpty());
    // The focus is remembered as a company id and not as a row, and read before the rows are
    // rebuilt.
    qint32 focused = FocusedCompanyId();
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    FAllCompaniesCheck->setChecked(FAllCompanies);
    FCompaniesView->BeginUpdate();
    SetGridRowCount(FCompaniesView, FCompanies.size());
    for (int i = 0; i < FCompanies.size(); ++i) {
        const TUserCompanyInfo& c = FCompanies[i];
        SetGridValue(FCompaniesView, i, uccId, c.Id);
        SetGridValue(FCompaniesView, i, uccAccess, HasCompanyAccess(c.Id));
        SetGridValue(FCompaniesView, i, uccName, c.Name);
        SetGridValue(FCompaniesView, i, uccIdentity, c.Identity);
        SetGridValue(FCompaniesView, i, uccRoles, UfRoleList(FRoles, CompanyRoleIds(FCompanyRoles, c.Id)));
    }
    FCompaniesView->EndUpdate();
    // If the remembered company is not in the list, or none was focused, the first one takes the
    // focus, so the role list below has a company to show.
    if (IndexOfCompanyInfo(FCompanies, focused) < 0 && !FCompanies.isEmpty())
        focused = FCompanies.first().Id;
    if (focused != 0)
        FCompaniesView->FocusRecord(IndexOfCompanyInfo(FCompanies, focused));
    FUpdating = wasUpdating;
    // Called directly because the focus handler was muted during the refill.
    ShowCompanyRoles();
    if (FAdmin->isChecked())
        FCompaniesHint->setText(QStringLiteral("Administrator ma dostęp do wszystkich firm i wszystkie uprawnienia - firmy i role w firmach "
                                               "mają znaczenie po odebraniu mu uprawnień administratora."));
    else if (FAllCompanies)
        FCompaniesHint->setText(QStringLiteral("Użytkownik wybiera dowolną firmę. Role w firmie z fokusem sumują się w niej z rolami z zakładki „Role”."));
    else
        FCompaniesHint->setText(QStringLiteral("Użytkownik wybiera tylko firmy z dostępem (przycisk „Dostęp tak / nie”, dwuklik, Enter). Role "
                                               "w firmie z fokusem sumują się w niej z rolami z zakładki „Role”."));
}

// Fills the lower list with the roles of the focused company. With no company focused the roles
// are still listed, but unticked and disabled.
void TfrmUser::ShowCompanyRoles()
{
    const qint32 company = FocusedCompanyId();
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    QStringList texts;
    for (const TUserRole& r : FRoles)
        texts << (r.IsActive ? r.Name : r.Name + QStringLiteral(" (nieaktywna - nie daje uprawnień)"));
    FCompanyRolesView->BeginUpdate();
    TAppCheckList::SetItems(FCompanyRolesView, texts);
    for (int i = 0; i < FRoles.size(); ++i)
        TAppCheckList::SetChecked(FCompanyRolesView, i, company != 0 && ContainsCompanyRole(FCompanyRoles, company, FRoles[i].Id));
    FCompanyRolesView->EndUpdate();
    FUpdating = wasUpdating;
    // Without access to the company the ticks stay visible but cannot be changed; the assignments
    // remain in FCompanyRoles and can be edited again once access is given back.
    TAppCheckList::SetEnabled(FCompanyRolesView, company != 0 && HasCompanyAccess(company));
    const int index = IndexOfCompanyInfo(FCompanies, company);
    FCompanyRolesLabel->setText(index < 0 ? QStringLiteral("Role w firmie:")
                                          : Format(QStringLiteral("Role w firmie %s (oprócz ról z zakładki „Role”):"), FCompanies[index].Name));
    // With access to all companies there is no single company to switch on or off.
    FCompanyAccessButton->setEnabled(company != 0 && !FAllCompanies);
}

// Moves the focus with the handler muted and then refreshes the role list once. An unknown id
// leaves the focus where it is.
void TfrmUser::FocusCompany(qint32 ACompanyId)
{
    const int index = IndexOfCompanyInfo(FCompanies, ACompanyId);
    if (index >= 0) {
        FUpdating = true;
        FCompaniesView->FocusRecord(index);
        FUpdating = false;
    }
    ShowCompanyRoles();
}

// FCompanyIds is left alone, so ticking and then clearing the box brings back the companies chosen
// before.
void TfrmUser::SetAllCompanies(bool AValue)
{
    FAllCompanies = AValue;
    FillCompanies();
    ClearErrorStatus();
}

// Ignored while all companies are allowed, since the list has no effect then, and for a company
// that is not in the grid.
void TfrmUser::SetCompanyAccess(qint32 ACompanyId, bool AAccess)
{
    if (FAllCompanies || IndexOfCompanyInfo(FCompanies, ACompanyId) < 0)
        return;
    if (AAccess) {
        if (!FCompanyIds.contains(ACompanyId))
            FCompanyIds.append(ACompanyId);
    } else {
        FCompanyIds.removeAll(ACompanyId);
    }
    FillCompanies();
    ClearErrorStatus();
}

bool TfrmUser::ToggleFocusedCompany()
{
    const qint32 company = FocusedCompanyId();
    if (company != 0 && !FAllCompanies) {
        SetCompanyAccess(company, !HasCompanyAccess(company));
        return true;
    }
    // Explains why nothing happened, as a double click or Enter on the row arrives here even when
    // the button is disabled.
    if (FAllCompanies)
        ShowStatus(QStringLiteral("Odznacz „Dostęp do wszystkich firm”, aby wybrać firmy użytkownika."), TUserStatusKind::skNormal);
    return false;
}

void TfrmUser::SetCompanyRole(qint32 ACompanyId, qint32 ARoleId, bool AAssigned)
{
    // Both ids must be known, which also stops a tick made with no company focused. The call below
    // needs the leading :: because the plain name would find this method and not the free function
    // that edits the list.
    if (IndexOfCompanyInfo(FCompanies, ACompanyId) < 0 || IndexOfRole(FRoles, ARoleId) < 0)
        return;
    ::SetCompanyRole(FCompanyRoles, ACompanyId, ARoleId, AAssigned);
    FillCompanies();
    // FillCompanies puts the focus back where it was; this moves it to the changed company, which
    // matters when the method is called for a company other than the focused one.
    FocusCompany(ACompanyId);
}
