/*
 * Runs the real start of the program on a temporary SQLite configuration and plays the user in its
 * modal windows. Each test registers the sign-in steps first; StartProgram then goes through login
 * and company selection and leaves the result in Session. The windows are created inside that
 * call, so the tests reach them through a polling timer or through static hooks run before a
 * window is shown. Those hooks outlive a test and have to be cleared after it.
 */
#include "shell/uVerbilSignIn.h"

#include "ShellTestSupport.h"
#include "shell/uVerbilApp.h"
#include "users/uUserSessionLock.h"
#include "users/windows/uAppStartupSignIn.h"
#include "users/windows/uCompanySelectForm.h"
#include "users/windows/uLoginForm.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/uVerbilMainForm.h"
#include "users/uUserRepository.h"

#include <QLabel>
#include <QLineEdit>

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class VerbilSignInTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The hooks are static and their lambdas hold references to locals of the test body, which
        // are gone by now.
        TfrmLogin::BeforeShowHook() = nullptr;
        TfrmCompanySelect::BeforeShowHook() = nullptr;
        TStartupTakeoverWatch::MainWindowVisible() = nullptr;
        TAppStartupSignIn::SignedInHook() = nullptr;
        ShellTest::TearDown();
    }
    TVerbilSession Session;
};

// The whole start of a first run up to the login window: the program's own sign-in steps are in place,
// the user lock is open and cancelling the login ends the start with its log line.
TEST_F(VerbilSignInTest, FirstStartReachesTheLoginWindowAndCancelEndsIt)
{
    RegisterVerbilSignIn();
    ASSERT_TRUE(static_cast<bool>(VerbilStartupSteps().Login));
    ASSERT_TRUE(static_cast<bool>(VerbilStartupSteps().SelectCompany));
    int rateSyncs = 0;
    VerbilModules().StartExchangeRateSync = [&rateSyncs](TVerbilSession&) { ++rateSyncs; };
    Session.ConfigFileName = WriteConfig(SqliteParams());
    QString loginCaption;
    QTimer poll;
    // StartProgram blocks in the login window's own event loop, and the timer keeps firing inside
    // that loop. The 20 ms poll therefore finds the window once it is visible and cancels it.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* login = qobject_cast<TfrmLogin*>(w);
            if (login && login->isVisible()) {
                // Taken before the rejection; a caption that is not empty later proves that the
                // window really appeared.
                loginCaption = login->windowTitle();
                login->reject();
            }
        }
    });
    poll.start();
    EXPECT_FALSE(StartProgram(Session));
    poll.stop();
    EXPECT_FALSE(loginCaption.isEmpty());
    // The lock is opened before the login and survives its cancelling, so the caller still has to
    // release it through CloseSession.
    EXPECT_TRUE(Session.UserLock != nullptr);
    EXPECT_FALSE(SessionSignedIn(Session));
    EXPECT_EQ(rateSyncs, 0) << "nothing is downloaded for nobody signed in";
    EXPECT_TRUE(LogText().contains(QStringLiteral("Program zamknięty - logowanie anulowane.")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Logowanie nie jest dostępne")));
    CloseSession(Session);
    EXPECT_FALSE(Session.UserLock);
}

// Saves a picture of the widget for viewing; nothing is compared with it. Events are processed
// between showing and grabbing so that layout and pending updates are done. The widget stays shown
// afterwards.
void ShotOf(QWidget* AWidget, const QString& AName)
{
    AWidget->show();
    QApplication::processEvents();
    AWidget->grab().save(TestArtifactsDir() + u'/' + AName + QStringLiteral(".png"));
}

// A first run from nothing to the main window: the database is created, the administrator signs in with the
// initial password and must change it, adds the first company, and the main window shows him and the company.
TEST_F(VerbilSignInTest, FirstStartFromAnEmptyDatabaseToTheMainWindow)
{
    RegisterVerbilSignIn();
    Session.ConfigFileName = WriteConfig(SqliteParams());
    QStringList steps;
    TfrmLogin::BeforeShowHook() = [&steps](TfrmLogin* AForm) {
        ShotOf(AForm, QStringLiteral("first-start-1-login"));
        EXPECT_EQ(AForm->LoginEdit()->text(), QStringLiteral("Admin"));
        AForm->PasswordEdit()->setText(AdminInitialPassword());
        // The initial password does not finish the login: the form moves on to asking for a new
        // one, which the following lines fill in.
        AForm->TryLogin();
        ShotOf(AForm, QStringLiteral("first-start-2-new-password"));
        AForm->NewPasswordEdit()->setText(QStringLiteral("Nowe#Haslo2026"));
        AForm->ConfirmEdit()->setText(QStringLiteral("Nowe#Haslo2026"));
        EXPECT_TRUE(AForm->TryChangePassword());
        steps << QStringLiteral("login");
    };
    VerbilModules().StartExchangeRateSync = [&steps](TVerbilSession& ASession) {
        // The rate download may start only for a signed-in user, so the session must already hold
        // him at this point.
        EXPECT_TRUE(SessionSignedIn(ASession));
        steps << QStringLiteral("rates");
    };
    TfrmCompanySelect::BeforeShowHook() = [this, &steps](TfrmCompanySelect* AForm) {
        ShotOf(AForm, QStringLiteral("first-start-3-no-company"));
        EXPECT_TRUE(AForm->InfoLabel()->text().startsWith(QStringLiteral("Brak firm w bazie danych")))
            << AForm->InfoLabel()->text().toStdString();
        // Replaces the company editing window. The callback has to save the company itself and
        // return true, as the window would after a confirmed edit.
        AForm->SetEditCompany([this](TCompany& ACompany) {
            ACompany.ShortName = QStringLiteral("Żółta Łódź");
            ACompany.Name = QStringLiteral("Żółta Łódź sp. z o.o.");
            ACompany.Nip = QStringLiteral("5260250274");
            Session.Companies->Save(ACompany);
            return true;
        });
        EXPECT_TRUE(AForm->AddCompany());
        ShotOf(AForm, QStringLiteral("first-start-4-company"));
        EXPECT_TRUE(AForm->ConfirmSelection());
        // The selection window always runs modally after this hook: accept once it does.
        QTimer::singleShot(0, AForm, [AForm] { AForm->accept(); });
        steps << QStringLiteral("company");
    };
    ASSERT_TRUE(StartProgram(Session));
    // Fixes the order of the start: rates begin after the login but before a company is chosen, so
    // that step cannot count on Session.Company.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("login"), QStringLiteral("rates"), QStringLiteral("company")}));
    EXPECT_TRUE(SessionSignedIn(Session));
    EXPECT_EQ(Session.User.Login, QStringLiteral("Admin"));
    // The forced change of password must also reach the user held in the session, not only the
    // database.
    EXPECT_FALSE(Session.User.MustChangePassword);
    EXPECT_EQ(AppUserLogin(), QStringLiteral("Admin")) << "the signed-in user is the session user";
    EXPECT_TRUE(AppUserIsAdmin());
    EXPECT_EQ(Session.Company.ShortName, QStringLiteral("Żółta Łódź"));

    TfrmVerbilMain main;
    main.Initialize(Session);
    main.resize(1280, 800);
    ShotOf(&main, QStringLiteral("first-start-5-main-window"));
    QStringList panels;
    for (QLabel* l : main.StatusPanelLabels()) panels << l->text();
    EXPECT_TRUE(panels.join(u'|').contains(QStringLiteral("Admin"))) << panels.join(u'|').toStdString();
    // The number is stored as ten digits and shown in groups of 3, 3, 2 and 2: 5260250274 becomes
    // 526-025-02-74.
    EXPECT_EQ(main.CompanyText(), QStringLiteral("Firma: Żółta Łódź (NIP 526-025-02-74)"));
    EXPECT_TRUE(main.VisibleTabs().contains(QStringLiteral("Administracja")));
    // The form was initialized from this session, so it is closed before the session is.
    main.close();
    CloseSession(Session);
}

// No main window is up yet for the takeover watch.
TEST_F(VerbilSignInTest, TakeoverWatchSeesNoMainWindowBeforeSignIn)
{
    RegisterVerbilSignIn();
    // The first call returns the stored function and the second runs it. Registration alone must
    // have set it, and it must cope with no main form having been created.
    EXPECT_FALSE(TStartupTakeoverWatch::MainWindowVisible()());
}

} // namespace
