// The white list and the registry service as the program's entry wires them into a session.

#include "AppTestSupport.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/whitelist/uCeidgSettings.h"
#include "contractors/whitelist/uWhiteListService.h"

namespace {

// The program's wiring installs the white list (AppTest wires as the entry does).
class WhiteListWiringTest : public AppTest {};

TEST_F(WhiteListWiringTest, SessionHasTheServiceItsUserAndTheStoredCeidgToken)
{
    ASSERT_TRUE(Session.WhiteList);
    ASSERT_TRUE(Session.WhiteListRepository);
    EXPECT_TRUE(Session.WhiteListRepository->SchemaExists());
    EXPECT_EQ(Session.WhiteList->Repository(), Session.WhiteListRepository.get());
    EXPECT_EQ(Session.WhiteList->DataDir(), TWhiteListService::DefaultDataDir());
    EXPECT_EQ(Session.WhiteList->CurrentUser(), QStringLiteral("Admin"));

    ASSERT_TRUE(Session.OnlineRegistry);
    const QByteArray savedToken = qgetenv("QEV_CEIDG_TOKEN");
    qunsetenv("QEV_CEIDG_TOKEN");
    EXPECT_FALSE(Session.OnlineRegistry->CanUseCeidg());
    SaveCeidgToken(Session.Parameters.get(), QStringLiteral("token-z-parametrow"));
    EXPECT_EQ(Session.OnlineRegistry->CeidgToken(), QStringLiteral("token-z-parametrow"));
    if (!savedToken.isEmpty())
        qputenv("QEV_CEIDG_TOKEN", savedToken);

    // The REGON key: the environment first, then the saved one.
    const QByteArray savedKey = qgetenv("QEV_GUS_USER_KEY");
    qunsetenv("QEV_GUS_USER_KEY");
    EXPECT_EQ(Session.OnlineRegistry->GusUserKey(), QString());
    SaveGusUserKey(Session.Parameters.get(), QStringLiteral(" klucz-z-parametrow "));
    EXPECT_EQ(Session.OnlineRegistry->GusUserKey(), QStringLiteral("klucz-z-parametrow"));
    qputenv("QEV_GUS_USER_KEY", "klucz-ze-zmiennej");
    EXPECT_EQ(Session.OnlineRegistry->GusUserKey(), QStringLiteral("klucz-ze-zmiennej"));
    if (savedKey.isEmpty())
        qunsetenv("QEV_GUS_USER_KEY");
    else
        qputenv("QEV_GUS_USER_KEY", savedKey);
}

} // namespace
