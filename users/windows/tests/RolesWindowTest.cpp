/*
 * Checks the list of roles and the role editor against the fixture's repository. The list takes
 * the signed-in user and gives its content only to an active administrator. Its question before
 * deleting and its editor are replaceable functions, so the tests answer and fill them in without
 * a modal window. When a role is added, the editor saves it and passes it back through the
 * reference it was given; the list then shows it and selects it.
 */
#include "UserWindowsTestSupport.h"

#include "platform/testing/TestEnvironment.h"
#include "users/windows/ufrmUserRoles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TEST_F(UserWindowsTest, RolesListShowsHoldersAndRefusesToDeleteAHeldRole)
{
    // Holds three single rights spread over two functions, so the number in the grid tells which
    // of the two is being counted.
    const TUserRole accountant = SaveRole(QStringLiteral("Księgowa"), true,
                                          {{kUwInvoices, TUserPermissions{upView, upEdit}}, {kUwReport, TUserPermissions{upView}}});
    const TUserRole spare = SaveRole(QStringLiteral("Archiwum"), false);
    TUser user = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    user.RoleIds = {accountant.Id};
    Repo->Save(user);

    TfrmUserRoles form(nullptr, Repo.get(), Admin);
    ASSERT_EQ(form.Roles().size(), 2);
    EXPECT_EQ(form.Roles()[0].Name, QStringLiteral("Archiwum"));
    // The list is sorted by name: Archiwum is row 0 and Księgowa row 1, although Księgowa was
    // saved first.
    EXPECT_EQ(GetGridValue(form.View(), 1, 4).toInt(), 2) << "functions with a right, not single rights";
    EXPECT_EQ(GetGridValue(form.View(), 1, 5).toString(), QStringLiteral("Jan Kowalski (jkowal)"));
    EXPECT_EQ(form.SummaryText(), QStringLiteral("Ról: 2. Uprawnienia z ról sumują się z uprawnieniami nadanymi użytkownikowi; "
                                                 "nieaktywna rola nie daje uprawnień."));
    Shot(&form, QStringLiteral("role_lista"));

    QString asked;
    // Answers yes and keeps the question, so the refusal below is due to the user who holds the
    // role and not to the answer.
    form.Confirm() = [&](const QString& AQuestion) { asked = AQuestion; return true; };
    ASSERT_TRUE(form.SelectRole(accountant.Id));
    EXPECT_FALSE(form.DeleteRole());
    EXPECT_EQ(asked, QStringLiteral("Usunąć rolę Księgowa wraz z jej uprawnieniami?"));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().contains(QStringLiteral("Jan Kowalski"))) << form.StatusText().toStdString();
    EXPECT_EQ(form.Roles().size(), 2);

    ASSERT_TRUE(form.SelectRole(spare.Id));
    EXPECT_TRUE(form.DeleteRole());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto rolę Archiwum."));
    ASSERT_EQ(form.Roles().size(), 1);
    EXPECT_EQ(form.SelectedIndex(), 0) << "after a deletion the first role is focused";
}

TEST_F(UserWindowsTest, RolesListIsEmptyForAUserWhoIsNotAnActiveAdministrator)
{
    SaveRole(QStringLiteral("Księgowa"));
    const TUser clerk = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
    TfrmUserRoles form(nullptr, Repo.get(), clerk);
    EXPECT_TRUE(form.Roles().isEmpty());
    EXPECT_EQ(form.SummaryText(), QStringLiteral("Role są dostępne tylko dla administratora."));
    EXPECT_FALSE(form.AddButtonControl()->isEnabled());
    // Called past the disabled button, to show that the method refuses by itself.
    EXPECT_FALSE(form.AddRole());
}

TEST_F(UserWindowsTest, RoleEditorSavesRightsAndFocusesTheNewRoleInTheList)
{
    TfrmUserRoles list(nullptr, Repo.get(), Admin);
    // Stands in for opening the editor window: it builds the real editor, works it through its
    // controls and returns whether the role was saved.
    list.Editor() = [&](TUserRole& ARole) {
        TfrmUserRole editor(nullptr, Repo.get(), ARole, true);
        EXPECT_EQ(editor.TitleText(), QStringLiteral("Nowa rola"));
        EXPECT_EQ(editor.UsersText(), QStringLiteral("Rolę przypiszesz użytkownikom w oknie użytkownika (zakładka „Role”)."));
        editor.NameEdit()->setText(QStringLiteral("  Kierownik   projektu "));
        editor.PermissionEditor() = [](const TAppFunction&, TUserPermissions& APermissions, const QString& AName) {
            // The editor passes on the name trimmed at the ends but with its inner spaces kept.
            // They are reduced to one on saving, so the stored name is "Kierownik projektu".
            EXPECT_EQ(AName, QStringLiteral("Kierownik   projektu"));
            APermissions = TUserPermissions{upPrint};
            return true;
        };
        EXPECT_TRUE(editor.EditPermission(kUwInvoices));
        EXPECT_EQ(editor.GridPermissions(kUwInvoices), (TUserPermissions{upView, upPrint})) << "a right brings view";
        Shot(&editor, QStringLiteral("rola_edycja"));
        if (!editor.Save())
            return false;
        // Hands the saved role back to the list, which needs it to select the new row and name it
        // in the status.
        ARole = editor.Role();
        return true;
    };
    ASSERT_TRUE(list.AddRole());
    EXPECT_EQ(list.StatusText(), QStringLiteral("Dodano rolę Kierownik projektu."));
    ASSERT_GE(list.SelectedIndex(), 0);
    const TUserRole saved = list.Roles()[list.SelectedIndex()];
    EXPECT_EQ(saved.Name, QStringLiteral("Kierownik projektu"));
    EXPECT_EQ(GetFunctionPermissions(saved.Permissions, kUwInvoices), (TUserPermissions{upView, upPrint}));

    // The same name again is the repository's refusal; "Tylko podgląd" leaves only view.
    TUserRole other;
    other.Clear();
    TfrmUserRole editor(nullptr, Repo.get(), other, true);
    // Differs from the stored name only in the case of its first letter, which is enough alike to
    // be refused.
    editor.NameEdit()->setText(QStringLiteral("kierownik projektu"));
    editor.GrantAll();
    // Granting all gives a function what it offers and no more: here view, send and receive,
    // without the right to edit.
    EXPECT_EQ(editor.GridPermissions(kUwKsef), (TUserPermissions{upView, upSend, upReceive}));
    editor.GrantViewOnly();
    EXPECT_EQ(editor.GridPermissions(kUwInvoices), TUserPermissions{upView});
    EXPECT_FALSE(editor.Save());
    EXPECT_TRUE(editor.StatusIsError());
    EXPECT_FALSE(editor.WasSaved());
    editor.NameEdit()->clear();
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Podaj nazwę roli."));
}

TEST_F(UserWindowsTest, ReadOnlyRoleEditorChangesNothing)
{
    const TUserRole role = SaveRole(QStringLiteral("Księgowa"), true, {{kUwInvoices, TUserPermissions{upView}}});
    TfrmUserRole editor(nullptr, Repo.get(), role, false);
    EXPECT_EQ(editor.TitleText(), QStringLiteral("Rola Księgowa"));
    EXPECT_EQ(editor.UsersText(), QStringLiteral("Rola nie jest przypisana żadnemu użytkownikowi."));
    // The list's type is written out because the controls are of different classes and no common
    // pointer type could be deduced from them.
    for (QWidget* w : std::initializer_list<QWidget*>{editor.NameEdit(), editor.ActiveCheck(), editor.SaveButton(), editor.EditButton(),
                                                      editor.AllButton(), editor.ViewOnlyButton(), editor.ClearButton()})
        EXPECT_FALSE(w->isEnabled());
    // The button is disabled, so the method is called directly: in read-only mode it has to leave
    // the rights alone by itself, just as Save has to refuse.
    editor.GrantAll();
    EXPECT_EQ(editor.GridPermissions(kUwInvoices), TUserPermissions{upView});
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Tylko podgląd - role zmienia administrator."));
    EXPECT_TRUE(editor.StatusIsError());
}
