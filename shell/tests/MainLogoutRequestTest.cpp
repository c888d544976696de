/*
 * Takes an administrator's sign-out request from a second database connection to the signed-in
 * user's main form. The user holds a session lock on the first connection, the request is written
 * through the second, and the test calls CheckLogoutRequest itself instead of waiting for the
 * timer. The lock has to be acquired before the form receives the session, and both callbacks have
 * to be in place before the check that calls them.
 */
#include "shell/uVerbilMainForm.h"
#include "db/testing/FixedSessionUser.h"

#include "ShellTestSupport.h"
#include "db/testing/TestDatabase.h"
#include "users/uPasswordHash.h"
#include "users/uUserRepository.h"
#include "users/uUserSchema.h"
#include "users/uSessionLogoutCheck.h"
#include "users/uUserSessionLock.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct TMainLogoutStepsRegistered {
    TMainLogoutStepsRegistered()
    {
        RegisterUserMigrations();
        RegisterUserSessionMigrations();
    }
};

class MainLogoutRequestTest : public ShellTest {
protected:
    // Members are built in the order they are declared, so the migrations are registered before
    // Base is constructed.
    TMainLogoutStepsRegistered Steps;
    TTestDatabase Base;
};

TEST_F(MainLogoutRequestTest, AdministratorsRequestSignsTheUserOutAndAsksForALogin)
{
    // The iteration count is global. It is lowered to keep hashing quick and put back once the
    // user is saved.
    const qint32 saved = PasswordHashIterations;
    PasswordHashIterations = 1000;
    TUser anna;
    anna.Login = QStringLiteral("anna");
    anna.FullName = QStringLiteral("Anna Nowak");
    anna.SetPassword(QStringLiteral("Haslo-testowe-1"));
    {
        // The administrator is the session user only inside this block. Nothing in the test sets
        // anna.Id, so the id used for the lock below has to come from Save.
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
        TUserRepository(&Base.Connection()).Save(anna);
    }
    PasswordHashIterations = saved;

    auto lock = std::make_shared<TUserSessionLock>(&Base.Connection(), VerbilProgramKey, QStringLiteral("STACJA1"));
    TUserSessionInfo info;
    ASSERT_TRUE(lock->Acquire(anna.Id, info));

    TfrmVerbilMain form;
    TVerbilSession s;
    s.User = anna;
    s.UserLock = lock;
    form.Initialize(s);
    EXPECT_TRUE(form.LogoutTimer()->isActive());
    EXPECT_EQ(form.LogoutTimer()->interval(), SessionLogoutCheckIntervalMs);
    EXPECT_FALSE(form.CheckLogoutRequest()); // no request yet

    auto other = Base.OpenConnection();
    TUserSessionLock admin(other.get(), VerbilProgramKey, QStringLiteral("STACJA2"));
    {
        // The request is the administrator's, at the other workstation.
        TSessionUserScope signedIn(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
        ASSERT_TRUE(admin.RequestLogout(anna.Id, QStringLiteral("admin")));
    }
    int logins = 0;
    // A cancelled login leaves nobody signed in, so the check must go on to end the program, once.
    form.FExecuteLogin = [&](TVerbilSession&) { ++logins; return loCancelled; };
    int terminated = 0;
    form.FTerminateProgram = [&] { ++terminated; };
    EXPECT_TRUE(form.CheckLogoutRequest());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(lock->UserId(), 0); // released by the check
    ASSERT_FALSE(Dialogs.isEmpty());
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Sesja zakończona"));
    EXPECT_TRUE(Dialogs[0].Message.contains(QStringLiteral("Administrator admin wylogował użytkownika anna")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Wylogowano użytkownika anna.")));
    EXPECT_FALSE(form.LogoutTimer()->isActive());
}

} // namespace
