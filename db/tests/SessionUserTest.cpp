/*
 * Checks who counts as the session's user and what that user may do, with rights written as
 * "FUNCTION:right". A test installs a user, then asks SessionHasRight, SessionIsAdmin and the
 * Require functions, which throw where the first two answer false. Scope objects change the
 * answers for a while, and each must give back the earlier state when it is destroyed. The
 * installed user outlives a test body, so the fixture clears it after each test.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/uSessionUser.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class SessionUserTest : public ::testing::Test {
protected:
    void TearDown() override { SetSessionUser(nullptr); }
};

} // namespace

TEST_F(SessionUserTest, EveryCheckRefusesWhenNobodyIsSignedIn)
{
    const QString message = QStringLiteral("Brak prawa.");
    // The check below asks for "dodawanie" or "edycja" on INVOICES. Holding one of them is enough,
    // but the function must match too: PURCHASES:edycja gives nothing.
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
        // An empty expected text stands for no exception; otherwise the exception must carry the
        // caller's message unchanged.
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
    // The inherited constructors let the template build ELocal from the message. Nobody is signed
    // in here, so the check is bound to throw.
    struct ELocal : Exception {
        using Exception::Exception;
    };
    EXPECT_THROW(RequireSessionRight<ELocal>(QStringLiteral("INVOICES"), {QStringLiteral("edycja")}, QStringLiteral("x")), ELocal);
}

TEST_F(SessionUserTest, TheSystemUserHoldsOnlyForItsScope)
{
    {
        // The scope is opened twice, over nobody and later over a signed-in user, because it must
        // restore what was there before and not simply clear the user.
        TSystemSessionScope system;
        EXPECT_EQ(SessionUser()->Login(), QStringLiteral("system"));
        EXPECT_EQ(SessionUser()->UserId(), 0);
        EXPECT_TRUE(SessionHasRight(QStringLiteral("KSEF_SETTINGS"), {QStringLiteral("edycja")}));
    }
    EXPECT_EQ(SessionUser(), nullptr) << "nobody again after the start-up work";

    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("INVOICES:podglad")});
    // The pointer is kept so that the comparison after the scope is by identity: an equal user
    // built anew would not pass.
    const auto ola = SessionUser();
    {
        TSystemSessionScope system;
        EXPECT_TRUE(SessionIsAdmin());
    }
    EXPECT_EQ(SessionUser(), ola) << "the signed-in user comes back, not nobody";
    EXPECT_FALSE(SessionIsAdmin());
}

TEST_F(SessionUserTest, ACausedWriteHoldsTheGrantedRightsOnlyOnItsThreadAndScope)
{
    const QString journalAdd = QStringLiteral("dodawanie");
    // Held by its concrete type so that SetGranted can change the rights while the same object is
    // installed as the session user.
    auto clerk = std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("KR_CLOSING:edycja")});
    const auto onOtherThread = [] {
        // Starts as true, so only a real answer from the other thread can make it false. The join
        // must come before the return, as the thread writes to this local by reference.
        bool held = true;
        std::thread other([&] { held = SessionHasRight(QStringLiteral("KR_JOURNAL"), {QStringLiteral("dodawanie")}); });
        other.join();
        return held;
    };
    {
        // A grant adds to a signed-in user's rights; with nobody to add to, it must neither give a
        // right nor create a user.
        TCausedWriteScope nobody({QStringLiteral("KR_JOURNAL:dodawanie")});
        EXPECT_FALSE(SessionHasRight(QStringLiteral("KR_JOURNAL"), {journalAdd})) << "nobody signed in gains nothing";
        EXPECT_EQ(SessionUser(), nullptr);
    }
    SetSessionUser(clerk);
    {
        TCausedWriteScope closing({QStringLiteral("KR_JOURNAL:dodawanie"), QStringLiteral("KR_APPROVE:edycja")});
        EXPECT_TRUE(SessionHasRight(QStringLiteral("KR_JOURNAL"), {journalAdd}));
        EXPECT_TRUE(SessionHasRight(QStringLiteral("KR_APPROVE"), {QStringLiteral("edycja")}));
        EXPECT_TRUE(SessionHasRight(QStringLiteral("KR_CLOSING"), {QStringLiteral("edycja")})) << "the user's own rights stay";
        EXPECT_FALSE(SessionHasRight(QStringLiteral("KR_JOURNAL"), {QStringLiteral("kasowanie")})) << "only what was granted";
        EXPECT_FALSE(SessionIsAdmin());
        EXPECT_EQ(SessionUser()->Login(), u"ola");
        EXPECT_FALSE(onOtherThread()) << "another thread works as the user alone";
        {
            // Scopes stack: inside, both grants hold; when this one ends only FIXED_ASSETS goes,
            // while the outer grant lasts until its own block closes.
            TCausedWriteScope nested({QStringLiteral("FIXED_ASSETS:edycja")});
            EXPECT_TRUE(SessionHasRight(QStringLiteral("FIXED_ASSETS"), {QStringLiteral("edycja")}));
            EXPECT_TRUE(SessionHasRight(QStringLiteral("KR_JOURNAL"), {journalAdd})) << "a nested write keeps the outer grant";
        }
        EXPECT_FALSE(SessionHasRight(QStringLiteral("FIXED_ASSETS"), {QStringLiteral("edycja")}));
        // The rights are emptied while the scope is open. KR_CLOSING came from the user and not
        // from the grant, so it must vanish at once; a copy taken when the scope opened would
        // still hold it.
        clerk->SetGranted({});
        EXPECT_FALSE(SessionHasRight(QStringLiteral("KR_CLOSING"), {QStringLiteral("edycja")})) << "the user's rights are read at the call";
    }
    EXPECT_FALSE(SessionHasRight(QStringLiteral("KR_JOURNAL"), {journalAdd})) << "the grant ends with its scope";
    EXPECT_EQ(SessionUser(), clerk);
}

TEST_F(SessionUserTest, SystemWorkRunsAsTheSystemOnItsThreadOnly)
{
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("FIXED_ASSETS:podglad")});
    const auto ola = SessionUser();
    {
        // Raises this thread alone to the system, although ola stays the user elsewhere. The other
        // thread is started and joined inside the scope, since after it a false answer would prove
        // nothing.
        TSystemWorkScope update;
        EXPECT_TRUE(SessionIsAdmin());
        EXPECT_EQ(SessionUser()->Login(), QStringLiteral("system"));
        bool otherAdmin = true;
        std::thread other([&] { otherAdmin = SessionIsAdmin(); });
        other.join();
        EXPECT_FALSE(otherAdmin) << "the signed-in user elsewhere is not raised to the system";
    }
    EXPECT_EQ(SessionUser(), ola);
    EXPECT_FALSE(SessionIsAdmin());
}
