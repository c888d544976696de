/*
 * Checks the users window against a real repository: who may use it, what its grid shows, and how
 * adding, deleting and refusals come out. The window's editor, roles, sessions and confirmation
 * steps are replaced by lambdas, so no other window opens and the tests can record what was asked
 * for. Outcomes are read from the status text, the list and the buttons. The fixture turns any
 * unexpected dialog into a failure, so a refusal has to reach the status line.
 */
#include "UserWindowsTestSupport.h"

#include "users/windows/ufrmUsers.h"

#include <QPushButton>

namespace {
// Grid column numbers from 0 (login) to 8 (two-factor). They must follow the column order of the
// window's grid; a column inserted there shifts those after it.
enum { uwtLogin, uwtFullName, uwtEmail, uwtAdmin, uwtActive, uwtLastLogin, uwtRoles, uwtCompanies, uwtTwoFactor };
}

// Covers both ways to lack access: an active account that is not an administrator, and an
// administrator whose account is inactive.
TEST_F(UserWindowsTest, UsersWindowIsEmptyForAUserWhoIsNotAnActiveAdministrator)
{
    const TUser clerk = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    TUser inactiveAdmin = SaveUser(QStringLiteral("zastepca"), QStringLiteral("Zastępca"), true, false);
    for (const TUser& who : {clerk, inactiveAdmin}) {
        TfrmUsers form;
        bool sessionsOpened = false;
        // Set on purpose, so that the disabled sessions button below comes from missing access and
        // not from a missing editor.
        form.SetSessionsEditor([&] { sessionsOpened = true; });
        form.Initialize(Repo.get(), who);
        EXPECT_TRUE(form.Users().isEmpty());
        EXPECT_EQ(GridRowCount(form.View()), 0);
        EXPECT_EQ(form.StatusText(), QStringLiteral("Zarządzanie użytkownikami jest dostępne tylko dla administratora."));
        EXPECT_TRUE(form.StatusIsError());
        for (QPushButton* b : {form.AddButtonControl(), form.EditButton(), form.DeleteButton(), form.RolesButton(), form.SessionsButton()})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(form.AddUser());
        // Qt ignores click() on a disabled button, so the editor must stay uncalled.
        form.SessionsButton()->click();
        EXPECT_FALSE(sessionsOpened);
        if (who.Id == clerk.Id)
            Shot(&form, QStringLiteral("uzytkownicy_brak_dostepu"));
    }
}

TEST_F(UserWindowsTest, UsersWindowListsAccountsWithRolesCompaniesAndTwoFactor)
{
    const TUserRole archive = SaveRole(QStringLiteral("Archiwum"), false);
    const TUserRole accountant = SaveRole(QStringLiteral("Księgowa"));
    TUser clerk = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    // The accountant's role is listed first, yet the cell checked below starts with Archiwum: the
    // expected text does not follow the order of these ids.
    clerk.RoleIds = {accountant.Id, archive.Id};
    clerk.CompanyIds = {2};
    // Saved without a scope of its own, so it runs as the administrator whom SetUp signed in.
    Repo->Save(clerk);
    SaveUser(QStringLiteral("zosia"), QStringLiteral("Zofia Żółć"));

    TfrmUsers form;
    form.Initialize(Repo.get(), Admin);
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Zalogowany: Anna Zając (admin)"));
    // The fixture's admin plus jkowal and zosia.
    ASSERT_EQ(form.Users().size(), 3);
    EXPECT_FALSE(form.SessionsButton()->isVisibleTo(&form)) << "no sessions editor set";
    EXPECT_FALSE(form.CompaniesColumn()->Visible());
    EXPECT_TRUE(form.TwoFactorColumn()->Visible()) << "the two-factor tables exist";
    // Grid rows and the list share their index, so a position found in Users() serves as the row
    // number.
    const int j = IndexOfUser(form.Users(), clerk.Id);
    EXPECT_EQ(GetGridValue(form.View(), j, uwtLastLogin).toString(), QStringLiteral("nigdy"));
    EXPECT_EQ(GetGridValue(form.View(), j, uwtRoles).toString(), QStringLiteral("Archiwum (nieaktywna), Księgowa"));
    EXPECT_EQ(GetGridValue(form.View(), j, uwtTwoFactor).toString(), QStringLiteral("wyłączone"));

    // Names arrive from outside the window. Until then the column is hidden; afterwards the
    // clerk's company id 2 is shown as Beta, while the administrator gets a fixed text instead of
    // a list.
    form.SetCompanies({{1, QStringLiteral("Alfa"), QStringLiteral("NIP 5260250274")}, {2, QStringLiteral("Beta"), QString()}});
    EXPECT_TRUE(form.CompaniesColumn()->Visible());
    EXPECT_EQ(GetGridValue(form.View(), j, uwtCompanies).toString(), QStringLiteral("Beta"));
    EXPECT_EQ(GetGridValue(form.View(), IndexOfUser(form.Users(), Admin.Id), uwtCompanies).toString(),
              QStringLiteral("wszystkie (administrator)"));
    form.SetSessionsEditor([] {});
    EXPECT_TRUE(form.SessionsButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.SessionsButton()->isEnabled());

    // The own row can be edited but not deleted.
    ASSERT_TRUE(form.SelectUser(Admin.Id));
    EXPECT_TRUE(form.EditButton()->isEnabled());
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    // DeleteUser is also called directly, because the rule must hold without the disabled button
    // in front of it.
    EXPECT_FALSE(form.DeleteUser());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie możesz usunąć własnego konta."));
    Shot(&form, QStringLiteral("uzytkownicy_lista"));

    QString asked;
    // Answers yes and keeps the question, so its wording can be checked.
    form.Confirm() = [&](const QString& AQuestion) { asked = AQuestion; return true; };
    ASSERT_TRUE(form.SelectUser(clerk.Id));
    EXPECT_TRUE(form.DeleteUser());
    EXPECT_EQ(asked, QStringLiteral("Usunąć użytkownika Jan Kowalski (jkowal) wraz z jego uprawnieniami?"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto użytkownika jkowal."));
    EXPECT_EQ(form.Users().size(), 2);
    EXPECT_FALSE(form.StatusIsError());
}

TEST_F(UserWindowsTest, UsersWindowAddsThroughTheEditorAndShowsRepositoryRefusals)
{
    TfrmUsers form;
    form.Initialize(Repo.get(), Admin);
    TUser seen;
    // Stands in for the editing window. It copies the user as the form handed it over, before
    // changing anything, so seen holds the defaults of a new account. It also does the saving
    // itself and reports success by returning true.
    form.Editor() = [&](TUser& AUser) {
        seen = AUser;
        AUser.Login = QStringLiteral("nowy");
        AUser.SetPassword(QString());
        Repo->Save(AUser);
        return true;
    };
    ASSERT_TRUE(form.AddUser());
    EXPECT_TRUE(seen.IsActive);
    EXPECT_TRUE(seen.MustChangePassword) << "a new account changes its password at the first sign-in";
    EXPECT_FALSE(seen.IsAdmin);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodano użytkownika nowy."));
    const qint32 newId = form.SelectedUserId();
    ASSERT_NE(newId, 0);
    EXPECT_EQ(form.Users()[IndexOfUser(form.Users(), newId)].Login, QStringLiteral("nowy"));

    // Roles window closed: the same user stays focused.
    bool rolesShown = false;
    form.RolesEditor() = [&] { rolesShown = true; };
    EXPECT_TRUE(form.EditRoles());
    EXPECT_TRUE(rolesShown);
    EXPECT_EQ(form.SelectedUserId(), newId);

    // A second administrator signed in deletes the only other active administrator: refused by the repository.
    const TUser second = SaveUser(QStringLiteral("szef"), QStringLiteral("Szef"), true);
    TfrmUsers other;
    other.Initialize(Repo.get(), second);
    other.Confirm() = [](const QString&) { return true; };
    // This save is accepted because szef is still an active administrator; the account signed in
    // here is the one being switched off.
    Admin.IsActive = false;
    Repo->Save(Admin);
    other.LoadUsers(0);
    // Now "szef" is the only active administrator; a signed-in copy of admin could not delete it.
    TUser stale = Admin;
    stale.IsActive = true;
    // The copy still claims to be active, so the window lets it in. The refusal must then come
    // from the repository, which goes by the stored accounts.
    TfrmUsers third;
    third.Initialize(Repo.get(), stale);
    third.Confirm() = [](const QString&) { return true; };
    // The row is someone else's, so the rule about the own account does not apply here.
    ASSERT_TRUE(third.SelectUser(second.Id));
    const int before = third.Users().size();
    EXPECT_FALSE(third.DeleteUser());
    EXPECT_TRUE(third.StatusIsError());
    EXPECT_FALSE(third.StatusText().isEmpty());
    EXPECT_EQ(third.Users().size(), before) << "the list keeps its content";
}
