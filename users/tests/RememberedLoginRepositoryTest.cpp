/*
 * Runs the remembered login against the user repository on a test database, with a plain struct in
 * place of the login window. Configure installs three callbacks in that struct and shows the
 * stored login; the test then calls them as a window would. Remembering writes a token to the
 * database and a record to the registry, and signing in needs both to agree.
 */
#include "db/testing/TestDatabase.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"
#include "users/uRememberedLogin.h"
#include "users/uUserRepository.h"
#include "users/uUsers.h"
#include "platform/testing/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The login window's side of the remembered login, as the setup installs it.
struct TRlrLoginWindow {
    // Empty until Configure fills them; calling one earlier would throw std::bad_function_call.
    std::function<TLoginResult(TUser&)> Authenticate;
    std::function<void(const TUser&)> Remember;
    std::function<void()> Forget;
    QString ShownLogin, ShownName;
    void SetRememberedAuthenticateFunc(std::function<TLoginResult(TUser&)> AFunc) { Authenticate = std::move(AFunc); }
    void SetRememberUserProc(std::function<void(const TUser&)> AProc) { Remember = std::move(AProc); }
    void SetForgetUserProc(std::function<void()> AProc) { Forget = std::move(AProc); }
    void SetRemembered(const QString& ALogin, const QString& AName)
    {
        ShownLogin = ALogin;
        ShownName = AName;
    }
};

class RememberedLoginRepositoryTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    void SetUp() override
    {
        // Registry and key file go into this test's temporary folder, so no stored login carries
        // over between tests.
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("OchronaDanych.key")));
    }
    void TearDown() override
    {
        // Both paths are process-wide, so they must not keep pointing into the temporary folder
        // once the test is over.
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        SetUserDataKeyFilePath(QString());
    }
    TTempDir Temp;
};

} // namespace

TEST_F(RememberedLoginRepositoryTest, RemembersSignsInWithoutPasswordAndForgets)
{
    TUserRepository users(&Db.Connection());
    if (!users.SchemaExists())
        users.CreateSchema();
    TUser anna;
    anna.Login = QStringLiteral("anna");
    anna.FullName = QStringLiteral("Anna Nowak");
    anna.SetPassword(QStringLiteral("Haslo-123"));
    users.Save(anna);
    // The token is counted by user id, so Save must have assigned one before the test goes on.
    ASSERT_GT(anna.Id, 0);

    // All four windows share this store, as successive starts of one program on one database
    // would.
    const TRememberedLoginStore store =
        TRememberedLoginStore::Make(QStringLiteral("Verbil"), TRememberedLoginStore::ScopeOf(&Db.Connection()),
                                    QStringLiteral("Software\\QEV Software\\ZapamietaneLogowanie"));
    TRlrLoginWindow first;
    TRememberedLoginSetup::Configure(&first, &users, store, QStringLiteral("STACJA"));
    first.Remember(anna);
    first.Remember(anna);
    EXPECT_EQ(users.RememberTokenCount(anna.Id), 1) << "remembering again replaces the token";

    TRlrLoginWindow next;
    // The station is written in lower case here and must still match the token issued for
    // "STACJA".
    TRememberedLoginSetup::Configure(&next, &users, store, QStringLiteral("stacja"));
    EXPECT_EQ(next.ShownLogin, QStringLiteral("anna"));
    EXPECT_EQ(next.ShownName, anna.DisplayName());
    TUser signedIn;
    EXPECT_EQ(next.Authenticate(signedIn), lrSuccess);
    EXPECT_EQ(signedIn.Id, anna.Id);

    TRlrLoginWindow elsewhere;
    TRememberedLoginSetup::Configure(&elsewhere, &users, store, QStringLiteral("INNA-STACJA"));
    EXPECT_EQ(elsewhere.Authenticate(signedIn), lrRememberExpired) << "a token belongs to its station";

    TRlrLoginWindow last;
    TRememberedLoginSetup::Configure(&last, &users, store, QStringLiteral("STACJA"));
    // Forgetting has to clear both sides, the token in the database and the value in the registry.
    last.Forget();
    EXPECT_EQ(users.RememberTokenCount(anna.Id), 0);
    EXPECT_FALSE(store.FValue.Exists());
}
