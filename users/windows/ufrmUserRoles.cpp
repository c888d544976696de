/*
 * Runs the role list and the editor of a single role. The list reads roles from the repository
 * into FRoles, whose order matches the grid rows, and reloads after each successful add, edit or
 * delete. The editor works on copies: rights collect in FPermissions, and Save builds a normalized
 * role, validates it, stores it and only then updates FRole. Execute passes that role back to the
 * list, which uses its id to select the row. Only an active administrator with a repository can
 * change anything.
 */
#include "users/windows/ufrmUserRoles.h"

#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "users/uUserRepository.h"
#include "users/windows/ufrmUserPermission.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// --- TfrmUserRoles ----------------------------------------------------------------------------------

namespace {
// Column indexes of the role list. They must follow the order of the AddGridColumn calls in the
// constructor, since values are written by index.
enum { rlcId, rlcName, rlcDescription, rlcActive, rlcFunctions, rlcUsers };
// Column indexes of the rights grid. The rights start at rpcFirstRight, which is 3, so the right
// with enum value 2 is in column 5.
enum { rpcKey, rpcGroup, rpcFunction, rpcFirstRight };
} // namespace

TfrmUserRoles::TfrmUserRoles(QWidget* AOwner, TUserRepository* ARepository, const TUser& ACurrentUser)
    : TUserCodeForm(AOwner, QStringLiteral("Role użytkowników")), FRepository(ARepository), FCurrentUser(ACurrentUser)
{
    // CanManage is asked when the editor opens, not when the window is built. Both callbacks can
    // be replaced through Editor() and Confirm().
    FEditor = [this](TUserRole& ARole) { return TfrmUserRole::Execute(FRepository, ARole, CanManage()); };
    FConfirm = [](const QString& AQuestion) {
        // The leading :: is required, because inside the class the plain name finds the member
        // Confirm(), which returns the callback.
        return ::Confirm(AQuestion, QStringLiteral("Role użytkowników"), false, QStringLiteral("Usuń"));
    };
    resize(900, 560);
    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddRole(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditRole(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteRole(); });
    FView = AddGrid(Body(), 320);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Aktywna"), TGridValueType::Boolean, 70);
    AddGridColumn(FView, QStringLiteral("Funkcje"), TGridValueType::Integer, 70);
    AddGridColumn(FView, QStringLiteral("Użytkownicy"), TGridValueType::String, 260);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    SetGridAction(FView, [this] { EditRole(); });
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Has to come last, as it fills the grid, writes FSummary and switches the buttons created
    // above.
    LoadRoles(0);
}

void TfrmUserRoles::Execute(TUserRepository* ARepository, const TUser& ACurrentUser)
{
    EnsureAppTheme();
    TfrmUserRoles form(QApplication::activeWindow(), ARepository, ACurrentUser);
    form.exec();
}

bool TfrmUserRoles::CanManage() const { return FRepository && FCurrentUser.IsAdmin && FCurrentUser.IsActive; }

QString TfrmUserRoles::SummaryText() const { return FSummary->text(); }

void TfrmUserRoles::LoadRoles(qint32 ASelectId)
{
    qint32 selectId = ASelectId;
    // An id of 0 means keep the current selection. The id is taken before FRoles is replaced,
    // because the focused row only makes sense against the old list.
    if (selectId == 0 && SelectedIndex() >= 0)
        selectId = FRoles[SelectedIndex()].Id;
    // Without the right to manage, the list is empty. That also keeps the loop below from using a
    // null repository, since CanManage checks the pointer.
    FRoles = CanManage() ? FRepository->GetRoles(false) : TUserRoles();
    FView->BeginUpdate();
    SetGridRowCount(FView, FRoles.size());
    for (int i = 0; i < FRoles.size(); ++i) {
        const TUserRole& r = FRoles[i];
        SetGridValue(FView, i, rlcId, r.Id);
        SetGridValue(FView, i, rlcName, r.Name);
        SetGridValue(FView, i, rlcDescription, r.Description);
        SetGridValue(FView, i, rlcActive, r.IsActive);
        SetGridValue(FView, i, rlcFunctions, FunctionPermissionCount(r.Permissions));
        // Asks the repository once per role, so the cost of a reload grows with the number of
        // roles.
        SetGridValue(FView, i, rlcUsers, FRepository->RoleUserNames(r.Id));
    }
    FView->EndUpdate();
    // Falls back to the first row when the wanted role is no longer in the list, for example after
    // it has been deleted.
    if (!SelectRole(selectId) && !FRoles.isEmpty())
        FView->FocusRecord(0);
    if (!CanManage())
        FSummary->setText(QStringLiteral("Role są dostępne tylko dla administratora."));
    else if (!FRoles.isEmpty())
        FSummary->setText(Format(QStringLiteral("Ról: %d. Uprawnienia z ról sumują się z uprawnieniami nadanymi użytkownikowi; "
                                                "nieaktywna rola nie daje uprawnień."),
                                 static_cast<int>(FRoles.size())));
    else
        FSummary->setText(QStringLiteral("Brak ról - dodaj rolę (np. Księgowa, Kierownik projektu) i przypisz ją użytkownikom "
                                         "w oknie użytkownika (zakładka „Role”)."));
    UpdateButtons();
}

int TfrmUserRoles::SelectedIndex() const
{
    const int record = FView->FocusedRecordIndex();
    // Checks the upper bound too, so a focused row beyond the current FRoles gives -1 and never an
    // index outside the list.
    return record >= 0 && record < FRoles.size() ? record : -1;
}

bool TfrmUserRoles::SelectRole(qint32 AId)
{
    // 0 marks a role that has not been stored yet, so it is never searched for.
    const int index = AId == 0 ? -1 : IndexOfRole(FRoles, AId);
    const bool found = index >= 0 && FView->FocusRecord(index);
    UpdateButtons();
    return found;
}

void TfrmUserRoles::UpdateButtons()
{
    FAddButton->setEnabled(CanManage());
    FEditButton->setEnabled(CanManage() && SelectedIndex() >= 0);
    FDeleteButton->setEnabled(CanManage() && SelectedIndex() >= 0);
}

bool TfrmUserRoles::AddRole()
{
    if (!CanManage())
        return false;
    TUserRole role;
    role.Clear();
    // The editor returns the saved role through the same variable. Its id then picks the row in
    // LoadRoles, and the name is used in the message.
    if (!FEditor || !FEditor(role))
        return false;
    LoadRoles(role.Id);
    ShowStatus(Format(QStringLiteral("Dodano rolę %s."), role.Name), TUserStatusKind::skSuccess);
    return true;
}

bool TfrmUserRoles::EditRole()
{
    if (!CanManage() || SelectedIndex() < 0)
        return false;
    // Edits a copy, so a cancelled editor leaves the entry in FRoles as it was.
    TUserRole role = FRoles[SelectedIndex()];
    if (!FEditor || !FEditor(role))
        return false;
    LoadRoles(role.Id);
    ShowStatus(Format(QStringLiteral("Zapisano rolę %s."), role.Name), TUserStatusKind::skSuccess);
    return true;
}

bool TfrmUserRoles::DeleteRole()
{
    if (!CanManage() || SelectedIndex() < 0)
        return false;
    // A copy and not a reference, because LoadRoles replaces FRoles before the name is needed for
    // the final message.
    const TUserRole role = FRoles[SelectedIndex()];
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć rolę %s wraz z jej uprawnieniami?"), role.Name)))
        return false;
    try {
        // If the repository throws, the message is shown and the list is not reloaded, so the role
        // stays selected and can be tried again.
        FRepository->DeleteRole(role.Id);
    } catch (const Exception& e) {
        ShowStatus(e.Message(), TUserStatusKind::skError);
        return false;
    }
    LoadRoles(0);
    ShowStatus(Format(QStringLiteral("Usunięto rolę %s."), role.Name), TUserStatusKind::skSuccess);
    return true;
}

// --- TfrmUserRole -----------------------------------------------------------------------------------

TfrmUserRole::TfrmUserRole(QWidget* AOwner, TUserRepository* ARepository, const TUserRole& ARole, bool ACanEdit)
    : TUserCodeForm(AOwner, QStringLiteral("Nowa rola")), FRepository(ARepository), FRole(ARole.Normalized()), FCanEdit(ACanEdit)
{
    // The working set of rights. FRole keeps the version it was opened with until Save succeeds.
    FPermissions = FRole.Permissions;
    FFunctions = GetAppFunctions();
    FPermissionEditor = [](const TAppFunction& AFunction, TUserPermissions& APermissions, const QString& AName) {
        // The final true makes the rights window name a role instead of a user in its texts.
        return TfrmUserPermission::Execute(AFunction, APermissions, AName, true);
    };
    if (FRole.Id != 0)
        SetTitle(QStringLiteral("Rola ") + FRole.Name);
    resize(780, 640);

    TLayoutGroup* roleGroup = AddGroup(Body(), QStringLiteral("Rola"));
    FName = AddText(roleGroup, QStringLiteral("Nazwa:"), 100);
    FDescription = AddMemo(roleGroup, QStringLiteral("Opis:"), 48);
    FDescription->setFixedHeight(48);
    FActive = AddCheck(roleGroup, QStringLiteral("Rola aktywna (nieaktywna nie daje uprawnień użytkownikom)"));

    TLayoutGroup* rights = AddGroup(Body(), QStringLiteral("Uprawnienia roli"));
    Body()->SetItemStretch(rights, 1);
    TLayoutGroup* buttons = AddPanel(rights, TLayoutDirection::Horizontal);
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPermission(); });
    FAllButton = AddButton(buttons, QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] { GrantAll(); });
    FViewOnlyButton = AddButton(buttons, QStringLiteral("Tylko podgląd"), TAppIcon::aiSearch, [this] { GrantViewOnly(); });
    FClearButton = AddButton(buttons, QStringLiteral("Wyczyść"), TAppIcon::aiDelete, [this] { ClearPermissions(); });
    FView = AddGrid(rights, 260);
    FView->SetEmptyText(QStringLiteral("Brak funkcji programu do nadania uprawnień."));
    AddGridColumn(FView, QStringLiteral("Klucz"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Funkcja"), TGridValueType::String, 220);
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        TGridColumn* column = AddGridColumn(FView, PermissionCaption(right), TGridValueType::Boolean, 75);
        // The column is hidden rather than left out, because FillRow finds the right's column by
        // adding its enum value to rpcFirstRight. A missing column would shift those after it.
        if ((right == upSend || right == upReceive) && !AnyFunctionOffers(FFunctions, right))
            column->SetVisible(false);
    }
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    SetGridAction(FView, [this] { EditPermission(); });
    QLabel* hint = AddLabel(rights, QStringLiteral("Podgląd udostępnia funkcję w menu. Uprawnienia roli sumują się z uprawnieniami "
                                                   "nadanymi użytkownikowi i z innymi jego rolami."), true);
    hint->setWordWrap(true);
    FUsers = AddLabel(Body(), QString(), true);
    FUsers->setWordWrap(true);
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        // The window closes only after a successful save. Otherwise it stays open with the error
        // in the status line and the input intact.
        if (Save())
            accept();
    });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FName->setText(FRole.Name);
    FDescription->setPlainText(FRole.Description);
    FActive->setChecked(FRole.IsActive);
    // The names can only be looked up for a stored role with a repository at hand. A stored role
    // without a repository leaves the label empty.
    if (FRole.Id != 0 && FRepository) {
        const QString names = FRepository->RoleUserNames(FRole.Id);
        FUsers->setText(names.isEmpty() ? QStringLiteral("Rola nie jest przypisana żadnemu użytkownikowi.")
                                        : QStringLiteral("Rolę mają: ") + names + QStringLiteral("."));
    } else if (FRole.Id == 0) {
        FUsers->setText(QStringLiteral("Rolę przypiszesz użytkownikom w oknie użytkownika (zakładka „Role”)."));
    }
    // In view-only mode the inputs are locked, but the grid can still be scrolled through.
    FName->setEnabled(FCanEdit);
    FDescription->setEnabled(FCanEdit);
    FActive->setEnabled(FCanEdit);
    FSaveButton->setEnabled(FCanEdit);
    if (!FCanEdit)
        ShowStatus(QStringLiteral("Tylko podgląd - role zmienia administrator."), TUserStatusKind::skNormal);
    FillGrid();
}

bool TfrmUserRole::Execute(TUserRepository* ARepository, TUserRole& ARole, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmUserRole form(QApplication::activeWindow(), ARepository, ARole, ACanEdit);
    form.exec();
    // Decided by WasSaved rather than by the result of exec, so a role that was stored is reported
    // as such however the window was closed. ARole stays unchanged if nothing was saved.
    if (!form.WasSaved())
        return false;
    ARole = form.Role();
    return true;
}

QWidget* TfrmUserRole::InitialFocus() { return FName; }

QString TfrmUserRole::UsersText() const { return FUsers->text(); }

TUserPermissions TfrmUserRole::GridPermissions(const QString& AFunctionCode) const
{
    const int index = IndexOfAppFunction(FFunctions, AFunctionCode);
    if (index < 0)
        return {};
    // Cuts the stored rights down to those offered. With view and delete stored and only view
    // offered, the result is view. An unknown code gives an empty set.
    return GetFunctionPermissions(FPermissions, FFunctions[index].Code) & FFunctions[index].Available;
}

QString TfrmUserRole::FocusedFunctionCode() const
{
    const int record = FView->FocusedRecordIndex();
    // Works because FillGrid writes the functions in list order, so a record index is also an
    // index into FFunctions.
    return record >= 0 && record < FFunctions.size() ? FFunctions[record].Code : QString();
}

void TfrmUserRole::FillRow(int ARow)
{
    const TAppFunction& f = FFunctions[ARow];
    const TUserPermissions granted = GridPermissions(f.Code);
    // The hidden key is the row number plus one, so row 0 has key 1.
    SetGridValue(FView, ARow, rpcKey, ARow + 1);
    SetGridValue(FView, ARow, rpcGroup, f.Group);
    SetGridValue(FView, ARow, rpcFunction, f.Caption);
    for (int i = 0; i < UserPermissionCount; ++i)
        SetGridValue(FView, ARow, rpcFirstRight + i, PermissionCell(f.Available, granted, static_cast<TUserPermission>(i)));
}

void TfrmUserRole::FillGrid()
{
    // Remembers the function by code so that the same one can be focused after the refill. On the
    // first fill nothing is focused yet and the first row is taken.
    const QString focused = FocusedFunctionCode();
    FView->BeginUpdate();
    SetGridRowCount(FView, FFunctions.size());
    for (int i = 0; i < FFunctions.size(); ++i)
        FillRow(i);
    FView->EndUpdate();
    const int index = IndexOfAppFunction(FFunctions, focused);
    if (!FFunctions.isEmpty())
        FView->FocusRecord(index >= 0 ? index : 0);
    UpdateButtons();
}

void TfrmUserRole::UpdateButtons()
{
    FEditButton->setEnabled(FCanEdit && FView->FocusedRecordIndex() >= 0);
    const bool any = FCanEdit && !FFunctions.isEmpty();
    FAllButton->setEnabled(any);
    FViewOnlyButton->setEnabled(any);
    FClearButton->setEnabled(any);
}

void TfrmUserRole::StorePermissions(const TAppFunction& AFunction, TUserPermissions APermissions)
{
    // Every change of rights in this window passes through here and is limited to what the
    // function offers. It changes memory only; the repository sees it when Save runs.
    SetFunctionPermissions(FPermissions, AFunction.Code, LimitPermissions(APermissions, AFunction.Available));
}

bool TfrmUserRole::EditPermission(const QString& AFunctionCode)
{
    if (!FCanEdit)
        return false;
    // An empty code means the focused row. The check that follows covers both no focus and an
    // unknown code, which give a negative row.
    const int row = AFunctionCode.isEmpty() ? FView->FocusedRecordIndex() : IndexOfAppFunction(FFunctions, AFunctionCode);
    if (row < 0 || row >= FFunctions.size() || !FPermissionEditor)
        return false;
    const TAppFunction f = FFunctions[row];
    TUserPermissions rights = GridPermissions(f.Code);
    // The dialog edits a local copy, so a cancelled edit stores nothing. It gets the name as typed
    // now, which may differ from the saved one.
    if (!FPermissionEditor(f, rights, FName->text().trimmed()))
        return false;
    StorePermissions(f, rights);
    // One function changed, so one row is redrawn. The bulk methods below refill the whole grid
    // instead.
    FillRow(row);
    FView->FocusRecord(row);
    UpdateButtons();
    return true;
}

void TfrmUserRole::GrantAll()
{
    if (!FCanEdit)
        return;
    for (const TAppFunction& f : FFunctions)
        StorePermissions(f, f.Available);
    FillGrid();
}

void TfrmUserRole::GrantViewOnly()
{
    if (!FCanEdit)
        return;
    // The limit in StorePermissions still applies, so a function that does not offer view ends up
    // with no rights. Rights granted before are replaced, not added to.
    for (const TAppFunction& f : FFunctions)
        StorePermissions(f, TUserPermissions{upView});
    FillGrid();
}

void TfrmUserRole::ClearPermissions()
{
    if (!FCanEdit)
        return;
    // Walks the listed functions only. An entry in FPermissions under a code that FFunctions does
    // not hold is left alone.
    for (const TAppFunction& f : FFunctions)
        StorePermissions(f, TUserPermissions());
    FillGrid();
}

TUserRole TfrmUserRole::EditedRole() const
{
    // Starts from FRole so that the id and whatever has no control here are carried over. The
    // result is normalized before anyone sees it.
    TUserRole role = FRole;
    role.Name = FName->text();
    role.Description = FDescription->toPlainText();
    role.IsActive = FActive->isChecked();
    role.Permissions = FPermissions;
    return role.Normalized();
}

bool TfrmUserRole::Save()
{
    // Checked again because Save is public and can be called without the button, which is merely
    // disabled.
    if (!FCanEdit) {
        ShowStatus(QStringLiteral("Tylko podgląd - role zmienia administrator."), TUserStatusKind::skError);
        return false;
    }
    TUserRole role = EditedRole();
    // Validates the normalized copy, so the text that is checked is the text that gets stored.
    const QString message = ValidateRole(role);
    if (!message.isEmpty()) {
        ShowStatus(message, TUserStatusKind::skError);
        FocusControl(FName);
        return false;
    }
    // Without a repository the save still counts as done, and the role reaches the caller through
    // Execute.
    if (FRepository) {
        try {
            FRepository->SaveRole(role);
        } catch (const Exception& e) {
            ShowStatus(e.Message(), TUserStatusKind::skError);
            return false;
        }
    }
    // Done after the repository call, so a failed save leaves FRole and FWasSaved as they were.
    // Taking the whole of role also keeps changes SaveRole may have made to it.
    FRole = role;
    FWasSaved = true;
    SetTitle(QStringLiteral("Rola ") + role.Name);
    ShowStatus(QStringLiteral("Zapisano rolę."), TUserStatusKind::skSuccess);
    return true;
}
