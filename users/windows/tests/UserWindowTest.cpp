/*
 * Drives the user editing window without a person and checks both what it shows and what the
 * repository then stores. Open prepares a form with the repository, the administrator as current
 * user and two companies; the test changes controls, calls Save and reads the user back. Save can
 * refuse for missing companies, passwords that differ, a login in use or a lack of rights, and
 * then leaves a status text and the stored record as it was. Rights come from three sources that
 * the window keeps apart: the user's own, those of active roles and the administrator flag. The
 * last test adds the two-factor state, kept in a store of its own.
 */
#include "UserWindowsTestSupport.h"

#include "users/uAppUser.h"
#include "users/uUserTwoFactor.h"
#include "users/windows/ufrmUser.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Columns of the rights grid: group is 0, function is 1, and the rights start at 2, one column for
// each. A right's column is uftFirstRight plus its enum value, and the text of rights from roles
// follows the last of them.
enum { uftGroup, uftFunction, uftFirstRight, uftFromRoles = uftFirstRight + UserPermissionCount };

// The grid lists the functions in the order of GetAppFunctions, so the index there is also the
// row.
int UftRow(const QString& ACode) { return IndexOfAppFunction(GetAppFunctions(), ACode); }

// The list position is the grid row and the first value is the id: company 1 is in row 0. The ids
// appear again in the tests, and 9 serves there as one that does not exist.
const QList<TUserCompanyInfo> kUftCompanies{{1, QStringLiteral("Alfa Sp. z o.o."), QStringLiteral("NIP 5260250274")},
                                            {2, QStringLiteral("Łąka Żółta"), QStringLiteral("biuro@laka.pl")}};
} // namespace

class UserWindowTest : public UserWindowsTest {
protected:
    // LoadUser comes last, once the repository, the current user and the companies are in place.
    // With the current user's id the form can recognise the own account and lock its switches.
    std::unique_ptr<TfrmUser> Open(const TUser& AUser)
    {
        auto form = std::make_unique<TfrmUser>();
        form->SetRepository(Repo.get());
        form->SetCurrentUserId(Admin.Id);
        form->SetCompanies(kUftCompanies);
        form->LoadUser(AUser);
        return form;
    }
    // A record that has not been stored yet. The flag set here is checked again after saving in
    // the password test.
    static TUser NewRecord()
    {
        TUser u;
        u.Clear();
        u.MustChangePassword = true;
        return u;
    }
};

TEST_F(UserWindowTest, SavingWithoutCompaniesIsRefusedOnTheCompaniesTab)
{
    auto form = Open(NewRecord());
    form->show();
    form->LoginEdit()->setText(QStringLiteral("jkowal"));
    // A new record starts with access to all companies, so one click turns this off and leaves no
    // company chosen, the state that Save has to refuse.
    form->AllCompaniesCheck()->click();
    EXPECT_FALSE(form->AllCompanies());
    EXPECT_EQ(form->CompaniesHint()->text(), QStringLiteral("Użytkownik wybiera tylko firmy z dostępem (przycisk „Dostęp tak / nie”, "
                                                            "dwuklik, Enter). Role w firmie z fokusem sumują się w niej z rolami z zakładki „Role”."));
    // Moves away from the companies tab first. The check after Save then proves that the refusal
    // itself brought that tab to the front.
    form->Tabs()->setCurrentWidget(form->UserTab());
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz firmy, do których użytkownik ma dostęp, albo „Dostęp do wszystkich firm” "
                                                 "(zakładka „Firmy”)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Tabs()->currentWidget(), form->CompaniesTab());
    // The one user is the administrator from the base set-up.
    EXPECT_EQ(Repo->GetUsers(false).size(), 1) << "nothing stored";
    Shot(form.get(), QStringLiteral("uzytkownik_firmy_blad"));

    // Choosing a company clears the error; the saved record limits the user to it.
    form->FocusCompany(2);
    EXPECT_TRUE(form->ToggleFocusedCompany());
    EXPECT_TRUE(form->StatusText().isEmpty());
    EXPECT_TRUE(form->HasCompanyAccess(2));
    EXPECT_FALSE(form->HasCompanyAccess(1));
    EXPECT_TRUE(form->Save());
    TUser stored;
    ASSERT_TRUE(Repo->FindByLogin(QStringLiteral("jkowal"), stored));
    // Access to all companies is off, so the stored list counts: it holds the toggled company 2
    // and not 1.
    EXPECT_EQ(stored.CompanyIds, TUserRoleIds{2});
}

TEST_F(UserWindowTest, CompaniesTabKeepsTheChoiceAndGivesRolesOnlyWithAccess)
{
    const TUserRole accountant = SaveRole(QStringLiteral("Księgowa"));
    auto form = Open(NewRecord());
    EXPECT_TRUE(form->Tabs()->isTabVisible(form->Tabs()->indexOf(form->CompaniesTab())));
    form->SetAllCompanies(false);
    form->SetCompanyAccess(1, true);
    // Switching to all companies hides the single choice but does not erase it: company 1, chosen
    // just before, is back when the switch is turned off below.
    form->SetAllCompanies(true);
    EXPECT_FALSE(form->CompanyAccessButton()->isEnabled());
    // With access to all companies there is nothing to toggle. The call changes nothing, returns
    // false and explains how to go on, as a hint and not as an error.
    EXPECT_FALSE(form->ToggleFocusedCompany());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Odznacz „Dostęp do wszystkich firm”, aby wybrać firmy użytkownika."));
    EXPECT_FALSE(form->StatusIsError());
    form->SetAllCompanies(false);
    EXPECT_EQ(form->CompanyIds(), TUserRoleIds{1}) << "the earlier choice is back";

    form->FocusCompany(2);
    EXPECT_FALSE(form->CompanyRolesView()->isEnabled()) << "no access, no roles";
    EXPECT_EQ(form->CompanyRolesLabel()->text(), QStringLiteral("Role w firmie Łąka Żółta (oprócz ról z zakładki „Role”):"));
    form->FocusCompany(1);
    EXPECT_TRUE(form->CompanyRolesView()->isEnabled());
    form->SetCompanyRole(1, accountant.Id, true);
    EXPECT_EQ(form->FocusedCompanyId(), 1);
    // Row 0 is company 1 and column 4 lists its roles by name, so the grid follows SetCompanyRole
    // at once.
    EXPECT_EQ(GetGridValue(form->CompaniesView(), 0, 4).toString(), QStringLiteral("Księgowa"));
    // Taking the access away leaves the role assignment in the list, so it is not lost if access
    // is given back.
    form->SetCompanyAccess(1, false);
    EXPECT_TRUE(ContainsCompanyRole(form->CompanyRoles(), 1, accountant.Id)) << "roles stay when the access is taken";
    form->SetCompanyRole(9, accountant.Id, true);
    EXPECT_EQ(form->CompanyRoles().size(), 1) << "an unknown company changes nothing";
    form->Tabs()->setCurrentWidget(form->CompaniesTab());
    Shot(form.get(), QStringLiteral("uzytkownik_firmy"));
}

TEST_F(UserWindowTest, RightsTabEditsOwnRightsAndShowsRoleRights)
{
    // The second argument makes the role active or not. The dormant role has rights to invoices on
    // purpose, so that its missing effect can be seen later.
    const TUserRole accountant = SaveRole(QStringLiteral("Księgowa"), true, {{kUwReport, TUserPermissions{upView}}});
    const TUserRole dormant = SaveRole(QStringLiteral("Stara rola"), false, {{kUwInvoices, TUserPermissions{upView, upDelete}}});
    TUser user = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    // Own rights are stored before the form opens, so the grid starts from a saved state with view
    // and edit.
    user.Permissions = {{kUwInvoices, TUserPermissions{upView, upEdit}}};
    Repo->Save(user);
    auto form = Open(user);

    const int invoices = UftRow(kUwInvoices);
    const int ksef = UftRow(kUwKsef);
    ASSERT_GE(invoices, 0);
    EXPECT_TRUE(GetGridValue(form->PermissionsView(), invoices, uftFirstRight + static_cast<int>(upEdit)).toBool());
    // A null cell means that the function has no such right at all, while false means offered but
    // not given. The next check uses this: sending is offered for the other function and not yet
    // granted.
    EXPECT_TRUE(GetGridValue(form->PermissionsView(), invoices, uftFirstRight + static_cast<int>(upSend)).isNull())
        << "a right the function does not offer is an inactive box";
    EXPECT_FALSE(GetGridValue(form->PermissionsView(), ksef, uftFirstRight + static_cast<int>(upSend)).isNull());

    // Replaces the rights dialog. It receives the set by reference and returns true for accepted.
    // It leaves print alone in the set, and the form adds view, because no right is of use without
    // it.
    form->PermissionEditor() = [](const TAppFunction& AFunction, TUserPermissions& APermissions, const QString& AName) {
        EXPECT_EQ(AFunction.Code, kUwInvoices);
        EXPECT_EQ(AName, QStringLiteral("jkowal"));
        APermissions = TUserPermissions{upPrint};
        return true;
    };
    EXPECT_TRUE(form->EditPermission(kUwInvoices));
    EXPECT_EQ(form->GridPermissions(kUwInvoices), (TUserPermissions{upView, upPrint})) << "a right brings view";
    // View carries the other rights: removing it from view and print empties the set instead of
    // leaving print behind.
    form->SetPermission(kUwInvoices, upView, false);
    EXPECT_TRUE(form->GridPermissions(kUwInvoices).IsEmpty());
    EXPECT_EQ(IndexOfFunctionPermission(form->Permissions(), kUwInvoices), -1) << "an empty set removes the entry";

    form->SetPermission(kUwInvoices, upEdit, true);
    // Edit had brought view along, so the set was view and edit; this call cuts it down to view.
    form->GrantViewOnly();
    EXPECT_EQ(form->GridPermissions(kUwInvoices), TUserPermissions{upView});
    // Grants what each function offers and no more: this one gets view, send and receive, but no
    // edit or delete.
    form->GrantAll();
    EXPECT_EQ(form->GridPermissions(kUwKsef), (TUserPermissions{upView, upSend, upReceive}));
    form->ClearPermissions();
    EXPECT_TRUE(form->Permissions().isEmpty());

    // Roles: an inactive role adds nothing to "Z ról".
    form->SetRoleAssigned(dormant.Id, true);
    // The role is assigned and has view and delete for invoices, yet the column stays empty
    // because the role is inactive.
    EXPECT_TRUE(GetGridValue(form->PermissionsView(), invoices, uftFromRoles).toString().isEmpty());
    form->SetRoleAssigned(accountant.Id, true);
    EXPECT_EQ(GetGridValue(form->PermissionsView(), UftRow(kUwReport), uftFromRoles).toString(), QStringLiteral("podgląd"));
    // Both assignments count, the inactive role included. Being inactive affects the rights, not
    // the list of roles.
    EXPECT_EQ(form->RoleIds().size(), 2);
    form->SetRoleAssigned(dormant.Id, false);
    EXPECT_EQ(form->RoleIds(), TUserRoleIds{accountant.Id});
    Shot(form.get(), QStringLiteral("uzytkownik_dane"));
    form->Tabs()->setCurrentWidget(form->PermissionsTab());
    Shot(form.get(), QStringLiteral("uzytkownik_uprawnienia"));
    form->Tabs()->setCurrentWidget(form->RolesTab());
    Shot(form.get(), QStringLiteral("uzytkownik_role"));

    // The administrator flag overrides the grid but keeps the own rights.
    form->SetPermission(kUwInvoices, upAdd, true);
    form->AdminCheck()->click();
    // Under the flag the grid shows the full set offered for the function, whatever was ticked
    // before. Permissions still returns the own rights, view and add, as the last check shows, so
    // clearing the flag later does not lose them.
    EXPECT_EQ(form->GridPermissions(kUwInvoices), (TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint}));
    EXPECT_FALSE(form->PermissionEditButton()->isEnabled());
    EXPECT_FALSE(form->GrantAllButton()->isEnabled());
    // As with the disabled buttons, the method itself refuses while the flag is set, so the editor
    // hook from above is not applied.
    EXPECT_FALSE(form->EditPermission(kUwInvoices));
    EXPECT_EQ(form->PermissionsHint()->text(), QStringLiteral("Administrator ma wszystkie uprawnienia do wszystkich funkcji programu i zarządza użytkownikami."));
    EXPECT_EQ(GetFunctionPermissions(form->Permissions(), kUwInvoices), (TUserPermissions{upView, upAdd}));
}

TEST_F(UserWindowTest, PasswordsAreHashedOnceAndChecked)
{
    // A new user with both boxes empty signs in with an empty password.
    auto form = Open(NewRecord());
    EXPECT_EQ(form->PasswordHint()->text(), QStringLiteral("Hasło nowego użytkownika (może być puste). Program zapisuje tylko jego skrót (PBKDF2 z solą)."));
    form->LoginEdit()->setText(QStringLiteral("pusty"));
    EXPECT_TRUE(form->Save());
    // The save succeeded; the text is a warning that this user has no rights yet, hence no error
    // state.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Użytkownik nie ma żadnych uprawnień - po zalogowaniu nie zobaczy funkcji programu."));
    EXPECT_FALSE(form->StatusIsError());
    TUser stored;
    ASSERT_TRUE(Repo->FindByLogin(QStringLiteral("pusty"), stored));
    // An empty password is hashed like any other, so it is checked through CheckPassword and not
    // by looking for an empty hash.
    EXPECT_TRUE(stored.CheckPassword(QString()));
    EXPECT_TRUE(stored.MustChangePassword);

    // An existing user keeps the hash with empty boxes; the repetition alone fails.
    TUser user = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    auto edit = Open(user);
    EXPECT_EQ(edit->PasswordHint()->text(), QStringLiteral("Pozostaw puste, aby nie zmieniać hasła."));
    // Just the repetition is filled in. An empty first box normally means keep the password, but
    // the mismatch is still reported, so a half-typed change is not dropped silently.
    edit->PasswordConfirmEdit()->setText(QStringLiteral("Inne123!"));
    EXPECT_FALSE(edit->Save());
    EXPECT_EQ(edit->StatusText(), QStringLiteral("Powtórzone hasło różni się od hasła."));

    // The same typed password pressed twice after a failed save is hashed once.
    edit->PasswordEdit()->setText(QStringLiteral("Nowe123!x"));
    edit->PasswordConfirmEdit()->setText(QStringLiteral("Nowe123!x"));
    // Logins are compared without regard to case: ADMIN clashes with the stored admin. This gives
    // a save that fails although the password is fine.
    edit->LoginEdit()->setText(QStringLiteral("ADMIN"));
    EXPECT_FALSE(edit->Save());
    EXPECT_EQ(edit->StatusText(), QStringLiteral("Login \"ADMIN\" ma już inny użytkownik."));
    EXPECT_EQ(edit->Tabs()->currentWidget(), edit->UserTab());
    // Taken after the failed save, which has already hashed the typed password. The next save has
    // to reuse that result and leave the count unchanged; hashing is slow by design.
    const int hashes = edit->HashCount();
    edit->LoginEdit()->setText(QStringLiteral("jkowal"));
    EXPECT_TRUE(edit->Save());
    EXPECT_EQ(edit->HashCount(), hashes);
    ASSERT_TRUE(Repo->FindByLogin(QStringLiteral("jkowal"), stored));
    EXPECT_TRUE(stored.CheckPassword(QStringLiteral("Nowe123!x")));
    // The boxes are emptied after a successful save, so a further save counts as no change of
    // password.
    EXPECT_TRUE(edit->PasswordEdit()->text().isEmpty());
}

TEST_F(UserWindowTest, OwnAccountCannotBeSwitchedOffAndTheLastAdministratorIsKept)
{
    // The loaded user is also the current user set in Open, and that match disables both switches.
    auto form = Open(Admin);
    EXPECT_FALSE(form->ActiveCheck()->isEnabled());
    EXPECT_FALSE(form->AdminCheck()->isEnabled());
    EXPECT_EQ(form->AdminCheck()->toolTip(), QStringLiteral("Nie możesz wyłączyć własnego konta ani odebrać sobie uprawnień administratora."));
    EXPECT_EQ(form->TitleText(), QStringLiteral("admin"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Anna Zając · administrator"));

    // Another window (no own-account lock) trying to take the flag: the repository refuses.
    TfrmUser other;
    other.SetRepository(Repo.get());
    other.LoadUser(Admin);
    // The form lets the flag be cleared here, so the rule is tested where it is kept: the
    // repository rejects the save and the form shows its text as an error.
    other.AdminCheck()->setChecked(false);
    EXPECT_FALSE(other.Save());
    EXPECT_TRUE(other.StatusIsError());
    EXPECT_EQ(other.StatusText(), QStringLiteral("To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora."));
}

TEST_F(UserWindowTest, AnAdministratorDemotedMeanwhileIsRefusedAtTheNextSave)
{
    const TUser second = SaveUser(QStringLiteral("szef"), QStringLiteral("Piotr Szef"), true);
    const TUser clerk = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    // From here the second administrator is the session user, and the form is opened while this
    // user still has the right.
    SetAppUser(&Base.Connection(), second);
    auto form = Open(clerk);
    form->FullNameEdit()->setText(QStringLiteral("Jan Nowak"));
    // Changes the table behind the open form. The session user was set with the flag still on, so
    // the refusal shows that the right is read again from the database at the save.
    Base.Connection().ExecSQL(QStringLiteral("UPDATE uzytkownik SET administrator = 0 WHERE login = 'szef'"));
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Użytkowników, role i ich uprawnienia może zmieniać tylko administrator."));
    TUser stored;
    ASSERT_TRUE(Repo->FindById(clerk.Id, stored));
    // The typed name did not reach the database: the refusal comes before anything of the record
    // is written.
    EXPECT_EQ(stored.FullName, QStringLiteral("Jan Kowalski"));
}

TEST_F(UserWindowTest, TwoFactorRequirementIsStoredWithTheSaveAndDisablingAsks)
{
    TUser user = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    user.Permissions = {{kUwReport, TUserPermissions{upView}}};
    Repo->Save(user);
    auto form = Open(user);
    ASSERT_TRUE(form->TwoFactorAvailable());
    EXPECT_TRUE(form->Tabs()->isTabVisible(form->Tabs()->indexOf(form->TwoFactorGroup())));
    EXPECT_EQ(form->TwoFactorStateLabel()->text(), QStringLiteral("Stan: Wyłączone."));
    EXPECT_FALSE(form->DisableTwoFactorButton()->isEnabled());
    // Ticking the box writes nothing yet; the requirement is stored together with the rest of the
    // user in Save.
    form->RequireTwoFactorCheck()->setChecked(true);
    EXPECT_TRUE(form->Save());
    // A second store on the same connection reads the state independently of the form, so the
    // check covers what was really written.
    TUserTwoFactor store(&Base.Connection());
    EXPECT_TRUE(store.State(user.Id).Required);
    form->Tabs()->setCurrentWidget(form->TwoFactorGroup());
    Shot(form.get(), QStringLiteral("uzytkownik_dwuetapowe"));

    // Enabled state: disabling asks, mentions the new QR code and keeps the box checked.
    store.BeginSetup(user.Id);
    store.SetRequired(user.Id, true);
    // Enabled as after a confirmed setup (the code exchange is the two-factor store's own test).
    TDbConnection& c = Base.Connection();
    // The statement changes an existing row, so the set-up has to be begun first; with no row it
    // would do nothing and the assertion on Enabled would stop the test.
    c.ExecSQL(QStringLiteral("UPDATE uzytkownik_totp SET wlaczone = 1 WHERE id_uzytkownik = ") + QString::number(user.Id));
    // The form took its two-factor state when it loaded the user, so it has to load again to see
    // the changes made through the store and by SQL.
    form->LoadUser(user);
    ASSERT_TRUE(form->TwoFactorState().Enabled);
    QString asked;
    // Answers yes in place of the question box and keeps the question, whose start and end are
    // then compared.
    form->TwoFactorConfirm() = [&](const QString& AQuestion) { asked = AQuestion; return true; };
    EXPECT_TRUE(form->DisableTwoFactor());
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Wyłączyć logowanie dwuetapowe użytkownika jkowal?\r\n\r\nNp. po utracie telefonu")));
    EXPECT_TRUE(asked.endsWith(QStringLiteral("przy następnym logowaniu użytkownik włączy je ponownie (nowy kod QR).")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wyłączono logowanie dwuetapowe użytkownika jkowal."));
    EXPECT_FALSE(store.State(user.Id).Enabled);
    // Disabling removes the factor but not the requirement. The two are separate, which is why the
    // user has to set up a new key at the next sign-in.
    EXPECT_TRUE(form->RequireTwoFactorCheck()->isChecked());
}
