#include "shell/uVerbilSignIn.h"

#include "ShellTestSupport.h"
#include "shell/uVerbilApp.h"
#include "users/uUserSessionLock.h"
#include "users/windows/uAppStartupSignIn.h"
#include "users/windows/uLoginForm.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class VerbilSignInTest : public ShellTest {
protected:
    void TearDown() override
    {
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
    Session.ConfigFileName = WriteConfig(SqliteParams());
    QString loginCaption;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* login = qobject_cast<TfrmLogin*>(w);
            if (login && login->isVisible()) {
                loginCaption = login->windowTitle();
                login->reject();
            }
        }
    });
    poll.start();
    EXPECT_FALSE(StartProgram(Session));
    poll.stop();
    EXPECT_FALSE(loginCaption.isEmpty());
    EXPECT_TRUE(Session.UserLock != nullptr);
    EXPECT_FALSE(SessionSignedIn(Session));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Program zamknięty - logowanie anulowane.")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Logowanie nie jest dostępne")));
    CloseSession(Session);
    EXPECT_FALSE(Session.UserLock);
}

// The published user follows every sign-in; no main window is up yet for the takeover watch.
TEST_F(VerbilSignInTest, SignedInUserIsPublished)
{
    RegisterVerbilSignIn();
    TUser admin;
    admin.Login = QStringLiteral("Admin");
    admin.IsAdmin = true;
    TAppStartupSignIn::SignedInHook()(admin);
    EXPECT_EQ(AppUserLogin(), QStringLiteral("Admin"));
    EXPECT_TRUE(AppUserIsAdmin());
    TUser anna;
    anna.Login = QStringLiteral("anna");
    TAppStartupSignIn::SignedInHook()(anna);
    EXPECT_EQ(AppUserLogin(), QStringLiteral("anna"));
    EXPECT_FALSE(AppUserIsAdmin());
    EXPECT_FALSE(TStartupTakeoverWatch::MainWindowVisible()());
}

} // namespace
