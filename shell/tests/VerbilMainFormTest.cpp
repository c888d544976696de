/*
 * Checks how the main window turns a TVerbilSession into status panels, caption, ribbon tabs and
 * log lines, and how it reacts when the user or the company changes. A test builds the form,
 * usually passes a session to Initialize, and reads the result back through the form's accessors,
 * LogText or Dialogs. Login, company choice, password change and program end are replaced by
 * callbacks on the form, so no real dialog has to be answered. Ribbon builders, main hooks and the
 * taskbar badge live outside the form, so the fixture resets them after each test.
 */
#include "shell/uVerbilMainForm.h"

#include "ShellTestSupport.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uAppRibbonSettings.h"
#include "shell/uAppTaskbarBadge.h"
#include "shell/uProgramSettingsForm.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Exception.h"
#include "ui/uAppScale.h"
#include "platform/testing/TestEnvironment.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class VerbilMainFormTest : public ShellTest {
protected:
    // The builders and hooks hold lambdas, some of which capture a test's local variables by
    // reference. They are dropped here so that a form built by a later test can't call into a
    // finished one. The base fixture is torn down last.
    void TearDown() override
    {
        VerbilRibbonBuilders().clear();
        VerbilMainHooks() = TVerbilMainHooks();
        TAppTaskbarBadge::Reset();
        ShellTest::TearDown();
    }

    // Gives a user without permissions or company ids. A test that needs either adds it
    // afterwards, so what such a user sees comes from IsAdmin alone.
    static TUser MainUser(int AId, bool AAdmin)
    {
        TUser u;
        u.Id = AId;
        u.Login = AAdmin ? QStringLiteral("admin") : QStringLiteral("anna");
        u.FullName = AAdmin ? QStringLiteral("Administrator") : QStringLiteral("Anna Nowak");
        u.IsAdmin = AAdmin;
        return u;
    }

    // Copies the texts as they are at the moment of the call, so it has to be called again after
    // the session changes. Index 0 is the user, 1 the database, 2 the version and 3 the company.
    static QStringList PanelTexts(const TfrmVerbilMain& AForm)
    {
        QStringList r;
        for (QLabel* l : AForm.StatusPanelLabels()) r << l->text();
        return r;
    }
};

TEST_F(VerbilMainFormTest, WithoutSessionThePanelsSayNothingIsThere)
{
    TfrmVerbilMain form;
    const QStringList panels = PanelTexts(form);
    // An assertion rather than an expectation, because the lines below index up to panels[3].
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(panels[0], QStringLiteral("Nie zalogowano"));
    EXPECT_EQ(panels[1], QStringLiteral("Brak połączenia z bazą danych"));
    EXPECT_TRUE(panels[2].startsWith(QStringLiteral("Wersja "))) << panels[2].toStdString();
    // "Wersja " is 7 characters long, so a longer text proves that something follows the prefix,
    // without tying the test to a version number.
    EXPECT_GT(panels[2].size(), 7);
    EXPECT_EQ(panels[3], QStringLiteral("Nie wybrano firmy"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ardeno"));
    EXPECT_EQ(form.WelcomeLabel()->text(), QStringLiteral("Witaj"));
    EXPECT_FALSE(form.LogoutTimer()->isActive());
}

TEST_F(VerbilMainFormTest, TabsOfBuiltModulesInOrderAndAdministrationForAdministratorsOnly)
{
    // A module fills its tab through the registration point; tabs of absent modules are not shown.
    VerbilRibbonBuilders().push_back([](TVerbilRibbonContext& AContext) {
        QToolBar* bar = AContext.Layout->AddBar(QStringLiteral("Kontrahenci"));
        auto* item = new QAction(QStringLiteral("Kontrahenci"), bar);
        AContext.Layout->SetItems(bar, {item}, {});
        AContext.Layout->SetGroups(AContext.Tab(QStringLiteral("Kartoteki")), {bar});
        // Ties the item to viewing rights on "CONTRACTORS". The same name is granted further down,
        // and that grant is what brings the tab back for an ordinary user.
        AContext.Permissions->Bind(item, QStringLiteral("CONTRACTORS"), upView);
        AContext.Permissions->AddContainer(bar);
    });
    TfrmVerbilMain form;
    TVerbilSession session;
    session.User = MainUser(1, true);
    session.Company.Id = 3;
    session.Company.ShortName = QStringLiteral("Alfa");
    session.Company.Nip = QStringLiteral("1234567890");
    form.Initialize(session);
    // The administrator has no entry in Permissions, yet the bound item's tab is shown: IsAdmin is
    // enough by itself.
    EXPECT_EQ(form.VisibleTabs(), (QStringList{"Kartoteki", "Administracja", "Pomoc"}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ardeno - Alfa - Administrator (admin)"));
    EXPECT_EQ(PanelTexts(form)[3], QStringLiteral("Firma: Alfa (NIP 123-456-78-90)"));
    // The panel puts "(administrator)" after the login, while the caption above ends with the
    // login.
    EXPECT_EQ(PanelTexts(form)[0], QStringLiteral("Użytkownik: Administrator (admin) (administrator)"));
    form.resize(1100, 680);
    form.show();
    form.grab().save(TestArtifactsDir() + QStringLiteral("/main-window-admin.png"));

    session.User = MainUser(2, false); // no rights at all: only "Pomoc" stays
    form.Initialize(session);
    EXPECT_EQ(form.VisibleTabs(), (QStringList{"Pomoc"}));
    // One view right brings back "Kartoteki" but not "Administracja". The new right is passed to
    // the form by another Initialize, on the same window.
    session.User.Permissions.append(TFunctionPermission{QStringLiteral("CONTRACTORS"), TUserPermissions{upView}});
    form.Initialize(session);
    EXPECT_EQ(form.VisibleTabs(), (QStringList{"Kartoteki", "Pomoc"}));
}

TEST_F(VerbilMainFormTest, CompanyTextAndCaption)
{
    struct Case { const char* nip; const char* email; const char* text; };
    // The rows cover a tax number, an e-mail used when there is no number, and neither. Ten plain
    // digits are grouped 3-3-2-2, while a number with the "PL" prefix is shown as it was entered.
    // No row fills both fields.
    const Case cases[] = {{"1234567890", "", "Firma: Beta (NIP 123-456-78-90)"},
                          {"", "biuro@beta.pl", "Firma: Beta (biuro@beta.pl)"},
                          {"", "", "Firma: Beta"},
                          {"PL1234567890", "", "Firma: Beta (NIP PL1234567890)"}};
    // One form serves all rows, so each row also proves that the previous text is replaced: the
    // third must lose the e-mail of the second.
    TfrmVerbilMain form;
    for (const Case& c : cases) {
        TVerbilSession s;
        s.Company.Id = 1;
        s.Company.ShortName = QStringLiteral("Beta");
        s.Company.Nip = QString::fromUtf8(c.nip);
        s.Company.Email = QString::fromUtf8(c.email);
        form.Initialize(s);
        EXPECT_EQ(form.CompanyText(), QString::fromUtf8(c.text));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Ardeno - Beta"));
    }
    // The badge count goes in front of the title (no taskbar overlay on Linux desktops).
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 11, QStringLiteral("Nowe wiadomości"));
    // A count of 11 is shown as "9+". The caption changes without another Initialize, so the form
    // follows the badge by itself.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("(9+) Ardeno - Beta"));
}

TEST_F(VerbilMainFormTest, SameCompanyAgainLogsNothing)
{
    TfrmVerbilMain form;
    TVerbilSession s;
    s.User = MainUser(1, true);
    s.Company.Id = 4;
    s.Company.ShortName = QStringLiteral("Gamma");
    form.Initialize(s);
    int asked = 0;
    // The choice is confirmed but company 4 stays in the session. ChangeCompany must compare the
    // result and not rely on the returned true: it gives false and logs no change.
    form.FExecuteSelectCompany = [&](TVerbilSession&) { ++asked; return true; };
    EXPECT_FALSE(form.ChangeCompany());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(LogText().contains(QStringLiteral("zmienił firmę")));
    // Here the id goes from 4 to 5, which counts as a change: the log line names the new company
    // and the panel text follows.
    form.FExecuteSelectCompany = [](TVerbilSession& ASession) {
        ASession.Company.Id = 5;
        ASession.Company.ShortName = QStringLiteral("Delta");
        return true;
    };
    EXPECT_TRUE(form.ChangeCompany());
    EXPECT_TRUE(LogText().contains(QStringLiteral("Użytkownik admin zmienił firmę na Delta.")));
    EXPECT_EQ(form.CompanyText(), QStringLiteral("Firma: Delta"));
}

TEST_F(VerbilMainFormTest, SwitchToUserWithoutCompanyAccessAndNoOtherChoiceEndsTheProgram)
{
    TfrmVerbilMain form;
    TVerbilSession s;
    s.User = MainUser(1, true);
    s.Company.Id = 4;
    s.Company.ShortName = QStringLiteral("Gamma");
    form.Initialize(s);
    int terminated = 0;
    // Counts the request instead of ending the process, so the test can go on and inspect the form
    // afterwards.
    form.FTerminateProgram = [&] { ++terminated; };
    form.FExecuteLogin = [](TVerbilSession& ASession) {
        TUser u = MainUser(7, false);
        // The new user may open company 9 only, while the session is still on company 4. This
        // forces the company choice, which the next callback refuses.
        u.CompanyIds = {9};
        ASession.User = u;
        return loSuccess;
    };
    form.FExecuteSelectCompany = [](TVerbilSession&) { return false; };
    form.SwitchUser();
    // Two "Program zamknięty" lines are expected in the log below, one for the refused company and
    // one for the cancelled login, but the end of the program must be requested just once.
    EXPECT_EQ(terminated, 1);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Wylogowano użytkownika admin.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Użytkownik anna nie ma dostępu do firmy Gamma - wybór innej firmy.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Program zamknięty - użytkownik anna nie wybrał firmy, do której ma dostęp.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Program zamknięty - logowanie anulowane.")));
    // The refused user must not stay signed in: the session is back to user id 0 and the panel to
    // its signed-out text.
    EXPECT_EQ(form.Session().User.Id, 0);
    EXPECT_EQ(PanelTexts(form)[0], QStringLiteral("Nie zalogowano"));
}

TEST_F(VerbilMainFormTest, LockedPasswordChangeEndsTheProgram)
{
    TfrmVerbilMain form;
    TVerbilSession s;
    s.User = MainUser(1, false);
    form.Initialize(s);
    int terminated = 0;
    form.FTerminateProgram = [&] { ++terminated; };
    // A cancelled password change leaves the program running. Only the loLocked result, tried next
    // on the same form, ends it.
    form.FExecuteChangePassword = [](TVerbilSession&, const TUser&) { return loCancelled; };
    form.ChangePassword();
    EXPECT_EQ(terminated, 0);
    form.FExecuteChangePassword = [](TVerbilSession&, const TUser&) { return loLocked; };
    form.ChangePassword();
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("przekroczono liczbę prób podania hasła przy zmianie hasła (anna).")));
}

TEST_F(VerbilMainFormTest, BackupWithoutConnectionIsRefused)
{
    TfrmVerbilMain form;
    form.ShowBackup();
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Brak połączenia z bazą danych."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Kopia bazy danych"));
}

TEST_F(VerbilMainFormTest, AppearanceButtonsFollowTheChoiceMadeAnywhere)
{
    // Settings go to a file in this test's temporary folder, so they don't mix with the registry
    // file the tests share. The last line of the test switches back to that file.
    TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
    TfrmVerbilMain form;
    TAppRibbonSettings* settings = form.RibbonSettings();
    ASSERT_NE(settings, nullptr);
    QStringList changes;
    settings->FOnChanged = [&](const QString& AText) { changes << AText; };
    const TAppThemeMode current = ThemeMode();
    EXPECT_TRUE(settings->ThemeButton(current)->isChecked());
    EXPECT_FALSE(settings->SelectTheme(static_cast<int>(current))); // the pressed button changes nothing
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(settings->ThemeButton(current)->isChecked());

    // A refused scale must not be announced either: the list checked below holds the 125% text
    // alone.
    EXPECT_FALSE(settings->SelectScale(110));
    EXPECT_TRUE(settings->SelectScale(125));
    EXPECT_EQ(changes, QStringList{QStringLiteral("Wielkość okien: 125%")});
    EXPECT_TRUE(settings->ScaleButton(1)->isChecked());
    // The scale is set past the settings object, yet button 2 becomes checked and button 1 is
    // released, so the ribbon follows the application's scale and not just its own clicks.
    SetAppScale(150, false); // e.g. from the settings window
    EXPECT_TRUE(settings->ScaleButton(2)->isChecked());
    EXPECT_FALSE(settings->ScaleButton(1)->isChecked());
    // The scale belongs to the whole application, so it is put back to 100 for the tests that
    // follow.
    SetAppScale(100, false);
    EXPECT_THROW(TAppRibbonSettings::Attach(nullptr, nullptr), EArgumentNilException);
    TUserRegistry::SetFilePath(TestRegistryFilePath());
}

TEST_F(VerbilMainFormTest, ModulesOfTheHelpGroupAndStatusBarAreToldOfTheSession)
{
    QStringList calls;
    // The hooks are set before the form is built, because "attach" is expected ahead of anything
    // Initialize causes.
    VerbilMainHooks().NotifiersAttach = [&](QToolBar* AHelpBar, QStatusBar* ABar, QWidget* AWelcome) {
        EXPECT_EQ(AHelpBar->windowTitle(), QStringLiteral("Pomoc"));
        EXPECT_NE(ABar, nullptr);
        EXPECT_NE(AWelcome, nullptr);
        calls << QStringLiteral("attach");
    };
    VerbilMainHooks().UpoSessionChanged = [&](const TVerbilSession& ASession) {
        calls << QStringLiteral("upo %1").arg(ASession.Company.Id);
    };
    VerbilMainHooks().UpoStop = [&] { calls << QStringLiteral("stop"); };
    TfrmVerbilMain form;
    TVerbilSession s;
    s.Company.Id = 8;
    form.Initialize(s);
    EXPECT_TRUE(form.ReleaseDatabase());
    // "upo 0" comes before "upo 8": the hook first hears of a session without a company, then of
    // company 8 from Initialize. ReleaseDatabase adds "stop".
    EXPECT_EQ(calls, (QStringList{"attach", "upo 0", "upo 8", "stop"}));
}

TEST_F(VerbilMainFormTest, ProgramSettingsInTheFileMenuForEveryoneAndOnTheRibbonForAdministrators)
{
    TfrmVerbilMain form;
    TVerbilSession session;
    session.User = MainUser(1, true);
    session.ConnectionParams.Provider = QStringLiteral("SQLite");
    form.Initialize(session);
    const QList<QAction*> fileMenu = form.Ribbon()->FileButton()->menu()->actions();
    EXPECT_TRUE(fileMenu.contains(form.SettingsButton()));
    // The two-factor item stands right after "Zmień hasło" and is usable by the signed-in user.
    const auto password = std::find_if(fileMenu.begin(), fileMenu.end(),
                                       [](QAction* a) { return a->text() == QStringLiteral("Zmień hasło"); });
    ASSERT_NE(password, fileMenu.end());
    // The item may be the last in the menu, so its successor is checked before it is dereferenced.
    ASSERT_NE(password + 1, fileMenu.end());
    EXPECT_EQ((*(password + 1))->text(), QStringLiteral("Logowanie dwuetapowe"));
    EXPECT_TRUE((*(password + 1))->isEnabled());
    QToolBar* bar = TAppRibbonLayout::BarOf(form.Ribbon(), form.ProgramSettingsButton());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Program"));
    // This asks the action's own visible flag, not a widget's, so it works although the window is
    // never shown.
    EXPECT_TRUE(form.ProgramSettingsButton()->isVisible());
    int calls = 0;
    TProgramSettingsOptions seen;
    form.FExecuteProgramSettings = [&](const TProgramSettingsOptions& AOptions) {
        ++calls;
        seen = AOptions;
        return true;
    };
    form.ProgramSettingsButton()->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.ConnectionParams.Provider, QStringLiteral("SQLite"));
    EXPECT_FALSE(seen.CanEditBackup); // nobody is signed in to a database here

    // For an ordinary user the ribbon action disappears while the file menu action stays usable.
    // Both lead to the same callback, so calls goes from 1 to 2.
    session.User = MainUser(2, false);
    form.Initialize(session);
    EXPECT_FALSE(form.ProgramSettingsButton()->isVisible());
    EXPECT_TRUE(form.SettingsButton()->isVisible());
    EXPECT_TRUE(form.SettingsButton()->isEnabled());
    form.SettingsButton()->trigger();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(seen.CanEditBackup);
}

} // namespace
