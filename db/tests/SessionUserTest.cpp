#include "db/testing/FixedSessionUser.h"
#include "db/uSessionUser.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

class SessionUserTest : public ::testing::Test {
protected:
    void TearDown() override { SetSessionUser(nullptr); }
};

} // namespace

TEST_F(SessionUserTest, EveryCheckRefusesWhenNobodyIsSignedIn)
{
    const QString message = QStringLiteral("Brak prawa.");
    const struct {
        const char* Case;
        std::shared_ptr<ISessionUser> User;
        bool Right, Admin;
    } cases[] = {
        {"nobody", nullptr, false, false},
        {"view only", std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:podglad")}), false, false},
        {"another function's right",
         std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("PURCHASES:edycja")}), false, false},
        {"one of the rights", std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:edycja")}), true,
         false},
        {"administrator", std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true), true, true},
        {"the program before sign-in", SystemSessionUser(), true, true},
    };
    for (const auto& c : cases) {
        SetSessionUser(c.User);
        const QStringList rights{QStringLiteral("dodawanie"), QStringLiteral("edycja")};
        EXPECT_EQ(SessionHasRight(QStringLiteral("INVOICES"), rights), c.Right) << c.Case;
        EXPECT_EQ(MessageOf<ESessionRights>([&] { RequireSessionRight(QStringLiteral("INVOICES"), rights, message); }), c.Right ? QString() : message)
            << c.Case;
        EXPECT_EQ(SessionIsAdmin(), c.Admin) << c.Case;
        EXPECT_EQ(MessageOf<ESessionRights>([&] { RequireSessionAdmin(message); }), c.Admin ? QString() : message) << c.Case;
    }
    SetSessionUser(nullptr);
    EXPECT_FALSE(SessionHasRight(QStringLiteral("INVOICES"), {})) << "no right asked is no right held";
}

TEST_F(SessionUserTest, AModuleKeepsItsOwnExceptionType)
{
    struct ELocal : Exception {
        using Exception::Exception;
    };
    EXPECT_THROW(RequireSessionRight<ELocal>(QStringLiteral("INVOICES"), {QStringLiteral("edycja")}, QStringLiteral("x")), ELocal);
}

TEST_F(SessionUserTest, TheSystemUserHoldsOnlyForItsScope)
{
    {
        TSystemSessionScope system;
        EXPECT_EQ(SessionUser()->Login(), QStringLiteral("system"));
        EXPECT_EQ(SessionUser()->UserId(), 0);
        EXPECT_TRUE(SessionHasRight(QStringLiteral("KSEF_SETTINGS"), {QStringLiteral("edycja")}));
    }
    EXPECT_EQ(SessionUser(), nullptr) << "nobody again after the start-up work";

    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("INVOICES:podglad")});
    const auto ola = SessionUser();
    {
        TSystemSessionScope system;
        EXPECT_TRUE(SessionIsAdmin());
    }
    EXPECT_EQ(SessionUser(), ola) << "the signed-in user comes back, not nobody";
    EXPECT_FALSE(SessionIsAdmin());
}
