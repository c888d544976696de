/*
 * Builds the window that lists user accounts and runs the add, edit, delete and role actions on
 * them. LoadUsers refills the cached users and roles from the repository, FillGrid copies them to
 * the grid, and UpdateButtons derives button states from the signed-in user and the focused
 * record. Grid record i stands for FUsers[i], so a change to the cached list has to be followed by
 * FillGrid. Dialogs are reached through stored callbacks, which a caller can replace. Initialize
 * must follow construction: until it supplies a repository, CanManage is false and the actions
 * refuse.
 */
#include "users/windows/ufrmUsers.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "users/uUserRepository.h"
#include "users/windows/ufrmUser.h"
#include "users/windows/ufrmUserRoles.h"

#include <QApplication>
#include <QPushButton>

namespace {
// Column indexes for FillGrid. Their order must match the AddGridColumn calls in the constructor:
// ulcLastLogin is 5, so it has to be the sixth column added.
enum { ulcLogin, ulcFullName, ulcEmail, ulcAdmin, ulcActive, ulcLastLogin, ulcRoles, ulcCompanies, ulcTwoFactor };
} // namespace

TfrmUsers::TfrmUsers(QWidget* AOwner) : TUserCodeForm(AOwner, QStringLiteral("Użytkownicy programu"), QStringLiteral("Zalogowany: "))
{
    resize(860, 520);
    setMinimumSize(700, 400);
    FEditor = [this](TUser& AUser) { return DefaultEditor(AUser); };
    // The global function needs the :: prefix, because inside the class the name Confirm finds the
    // member accessor that returns FConfirm.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, QString(), false); };
    FRolesEditor = [this] { TfrmUserRoles::Execute(FRepository, FCurrentUser); };

    TLayoutGroup* list = AddGroup(Body(), QStringLiteral("Lista użytkowników"));
    Body()->SetItemStretch(list, 1);
    TLayoutGroup* buttons = AddPanel(list, TLayoutDirection::Horizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddUser(); }, 110);
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiSearch, [this] { EditUser(); }, 110);
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteUser(); }, 110);
    FRolesButton = AddButton(buttons, QStringLiteral("Role..."), TAppIcon::aiSettings, [this] { EditRoles(); }, 110);
    FRolesButton->setToolTip(QStringLiteral("Role - nazwane zestawy uprawnień przypisywane użytkownikom"));
    // Rights and callback are tested again at click time, because the button is created before
    // SetSessionsEditor can supply a callback.
    FSessionsButton = AddButton(buttons, QStringLiteral("Zalogowani..."), TAppIcon::aiUsers, [this] {
        if (CanManage() && FSessionsEditor)
            FSessionsEditor();
    }, 130);
    FSessionsButton->setToolTip(QStringLiteral("Kto pracuje w programie, na którym komputerze - z możliwością wylogowania"));
    // Stays hidden until SetSessionsEditor installs a non-empty callback.
    SetControlVisible(FSessionsButton, false);
    FView = AddGrid(list, 300);
    FGridSearch = new TAppGridSearch(this, buttons, {FView}, 200);
    FView->SetEmptyText(QStringLiteral("Brak użytkowników."));
    SetupFittedGrid(FView);
    AddGridColumn(FView, QStringLiteral("Login"), TGridValueType::String, 140);
    AddGridColumn(FView, QStringLiteral("Imię i nazwisko"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("E-mail"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Administrator"), TGridValueType::Boolean, 90);
    AddGridColumn(FView, QStringLiteral("Aktywny"), TGridValueType::Boolean, 70);
    AddGridColumn(FView, QStringLiteral("Ostatnie logowanie"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Role"), TGridValueType::String, 180);
    // The pointers of the last two columns are kept because SetCompanies and ReadTwoFactorTexts
    // switch their visibility later.
    FColCompanies = AddGridColumn(FView, QStringLiteral("Firmy"), TGridValueType::String, 180, true);
    FColTwoFactor = AddGridColumn(FView, QStringLiteral("Logowanie dwuetapowe"), TGridValueType::String, 150, true);
    SetGridStretchColumn(FView, ulcFullName);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // The grid action does not go through the Edit button, so EditUser repeats the rights and
    // selection checks itself.
    SetGridAction(FView, [this] { EditUser(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    // No repository is set yet, so CanManage is false and the five action buttons start disabled.
    UpdateButtons();
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::Execute(TUserRepository* ARepository, const TUser& ACurrentUser)
{
    EnsureAppTheme();
    // The form lives on the stack and exec blocks until it closes, so the repository has to stay
    // valid just for the length of this call.
    TfrmUsers form(QApplication::activeWindow());
    form.Initialize(ARepository, ACurrentUser);
    form.exec();
}

// The pair of flags is tested first, since Enabled alone would match it too. Required without
// Enabled gives its own text, telling the administrator that the user still has to switch it on.
QString TfrmUsers::TwoFactorText(const TTwoFactorState& AState)
{
    if (AState.Enabled && AState.Required)
        return QStringLiteral("włączone (wymagane)");
    if (AState.Enabled)
        return QStringLiteral("włączone");
    if (AState.Required)
        return QStringLiteral("wymagane - do włączenia");
    return QStringLiteral("wyłączone");
}

// Keeps the repository pointer without owning it, and a copy of the signed-in user. Later rights
// checks use that copy, so editing one's own account here does not change them while the window is
// open.
void TfrmUsers::Initialize(TUserRepository* ARepository, const TUser& ACurrentUser)
{
    FRepository = ARepository;
    FCurrentUser = ACurrentUser;
    SetTitle(QStringLiteral("Użytkownicy programu"), QStringLiteral("Zalogowany: ") + ACurrentUser.DisplayName());
    LoadUsers(0);
}

// The repository test comes first and doubles as the null guard for the methods that call
// FRepository after this check.
bool TfrmUsers::CanManage() const { return FRepository && FCurrentUser.IsAdmin && FCurrentUser.IsActive; }

// Refills the grid from the cached users without reading the repository, because the company names
// in it are worked out from FCompanies. An empty list hides the column.
void TfrmUsers::SetCompanies(const QList<TUserCompanyInfo>& ACompanies)
{
    FCompanies = ACompanies;
    FColCompanies->SetVisible(!FCompanies.isEmpty());
    FillGrid();
}

void TfrmUsers::SetSessionsEditor(std::function<void()> AEditor)
{
    FSessionsEditor = std::move(AEditor);
    // Tests the member, not the parameter, which has just been moved from. An empty callback hides
    // the button again.
    SetControlVisible(FSessionsButton, static_cast<bool>(FSessionsEditor));
    UpdateButtons();
}

// Rereads users, roles and two-factor states, then focuses ASelectId; 0 means no particular
// record. Without management rights the cached data is emptied, so the grid shows no accounts, and
// the status line gives the reason.
void TfrmUsers::LoadUsers(qint32 ASelectId)
{
    if (CanManage()) {
        FUsers = FRepository->GetUsers(false);
        FRoles = FRepository->GetRoles(false);
        // Has to run between GetUsers and FillGrid: it builds one text per entry of FUsers, and
        // FillGrid reads those texts by the same index.
        ReadTwoFactorTexts();
        FillGrid();
        if (ASelectId != 0)
            SelectUser(ASelectId);
        UpdateButtons();
        return;
    }
    FUsers.clear();
    FRoles.clear();
    FTwoFactorTexts.clear();
    FillGrid();
    ShowStatus(QStringLiteral("Zarządzanie użytkownikami jest dostępne tylko dla administratora."), TUserStatusKind::skError);
}

// Builds the texts parallel to FUsers. A missing schema just hides the column, and a read error is
// logged instead of passed on, so the account list still opens.
void TfrmUsers::ReadTwoFactorTexts()
{
    FTwoFactorTexts.clear();
    bool shown = false;
    try {
        TUserTwoFactor store(&FRepository->Connection());
        if (store.SchemaExists()) {
            for (const TUser& u : FUsers)
                FTwoFactorTexts << TwoFactorText(store.State(u.Id));
            shown = true;
        }
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie odczytano stanu logowania dwuetapowego użytkowników: ") + e.Message());
        // A failure at the third user would leave two texts behind; dropping them keeps the list
        // either complete or empty.
        FTwoFactorTexts.clear();
        shown = false;
    }
    FColTwoFactor->SetVisible(shown);
}

void TfrmUsers::FillGrid()
{
    FView->BeginUpdate();
    SetGridRowCount(FView, FUsers.size());
    for (int i = 0; i < FUsers.size(); ++i) {
        const TUser& u = FUsers[i];
        SetGridValue(FView, i, ulcLogin, u.Login);
        SetGridValue(FView, i, ulcFullName, u.FullName);
        SetGridValue(FView, i, ulcEmail, u.Email);
        SetGridValue(FView, i, ulcAdmin, u.IsAdmin);
        SetGridValue(FView, i, ulcActive, u.IsActive);
        // A zero timestamp means the user has not logged in yet.
        SetGridValue(FView, i, ulcLastLogin, u.LastLoginAt == 0 ? QStringLiteral("nigdy")
                                                                : DateTimeToText(u.LastLoginAt));
        SetGridValue(FView, i, ulcRoles, RoleNamesText(FRoles, u.RoleIds));
        // For an administrator the stored CompanyIds are ignored and the text says that all
        // companies apply.
        SetGridValue(FView, i, ulcCompanies, u.IsAdmin ? QStringLiteral("wszystkie (administrator)") : CompanyNamesText(FCompanies, u.CompanyIds));
        // The list is empty when the schema is absent or the read failed, hence the bounds test.
        SetGridValue(FView, i, ulcTwoFactor, i < FTwoFactorTexts.size() ? FTwoFactorTexts[i] : QString());
    }
    FView->EndUpdate();
    UpdateButtons();
}

// Returns false when the id is not among the cached users or the grid does not focus the record.
// Buttons are refreshed in both cases.
bool TfrmUsers::SelectUser(qint32 AId)
{
    const int index = IndexOfUser(FUsers, AId);
    const bool found = index >= 0 && FView->FocusRecord(index);
    UpdateButtons();
    return found;
}

// Returns 0 when nothing is focused or the index lies outside FUsers; callers treat 0 as no
// selection.
qint32 TfrmUsers::SelectedUserId() const
{
    const int record = FView->FocusedRecordIndex();
    return record >= 0 && record < FUsers.size() ? FUsers[record].Id : 0;
}

void TfrmUsers::UpdateButtons()
{
    const bool manage = CanManage();
    const qint32 selected = SelectedUserId();
    FAddButton->setEnabled(manage);
    FRolesButton->setEnabled(manage);
    FSessionsButton->setEnabled(manage);
    FEditButton->setEnabled(manage && selected != 0);
    // One's own account cannot be deleted. DeleteUser repeats this test, since it is public and
    // can be called without the button.
    FDeleteButton->setEnabled(manage && selected != 0 && selected != FCurrentUser.Id);
}

// The callback hands the edit form what AUser does not carry: the id of the signed-in user and the
// company list.
bool TfrmUsers::DefaultEditor(TUser& AUser)
{
    return TfrmUser::Execute(AUser, FRepository, [this](TfrmUser* AForm) {
        AForm->SetCurrentUserId(FCurrentUser.Id);
        AForm->SetCompanies(FCompanies);
    });
}

// Writes nothing to the repository itself; that is left to the editor callback. The user's id
// after the editor returns is used to focus the new record, and an id still at 0 leaves the
// selection alone.
bool TfrmUsers::AddUser()
{
    if (!CanManage())
        return false;
    TUser user;
    user.Clear();
    user.MustChangePassword = true;
    if (!FEditor || !FEditor(user))
        return false;
    LoadUsers(user.Id);
    ShowStatus(Format(QStringLiteral("Dodano użytkownika %s."), user.Login), TUserStatusKind::skSuccess);
    return true;
}

bool TfrmUsers::EditUser()
{
    const int index = IndexOfUser(FUsers, SelectedUserId());
    if (!CanManage() || index < 0)
        return false;
    // The editor works on a copy, so a cancelled edit leaves the cached entry and the grid as they
    // were.
    TUser user = FUsers[index];
    if (!FEditor || !FEditor(user))
        return false;
    LoadUsers(user.Id);
    ShowStatus(Format(QStringLiteral("Zapisano użytkownika %s."), user.Login), TUserStatusKind::skSuccess);
    return true;
}

bool TfrmUsers::DeleteUser()
{
    const int index = IndexOfUser(FUsers, SelectedUserId());
    if (!CanManage() || index < 0)
        return false;
    // Copied because LoadUsers replaces FUsers, while the closing message still needs the login.
    const TUser user = FUsers[index];
    if (user.Id == FCurrentUser.Id) {
        ShowStatus(QStringLiteral("Nie możesz usunąć własnego konta."), TUserStatusKind::skError);
        return false;
    }
    // An empty callback counts as a refusal, so nothing is deleted without a confirmation.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć użytkownika %s wraz z jego uprawnieniami?"), user.DisplayName())))
        return false;
    try {
        FRepository->Delete(user.Id);
    } catch (const Exception& e) {
        ShowStatus(e.Message(), TUserStatusKind::skError);
        return false;
    }
    LoadUsers(0);
    ShowStatus(Format(QStringLiteral("Usunięto użytkownika %s."), user.Login), TUserStatusKind::skSuccess);
    return true;
}

bool TfrmUsers::EditRoles()
{
    if (!CanManage())
        return false;
    // Read before the editor runs, so that the reload can focus the same user again. The reload
    // happens whatever the editor did, because the callback returns no result, and role names in
    // the grid may have changed.
    const qint32 id = SelectedUserId();
    if (FRolesEditor)
        FRolesEditor();
    LoadUsers(id);
    return true;
}
