/*
 * Gives each session its white-list service and its online registry service through the program's
 * module hooks. Installing stores the callbacks; the services are built later, when the hooks are
 * called with a session whose database is already there. The user's login reaches the white-list
 * service through a separate hook.
 */
#include "app/uWhiteListHooks.h"

#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/whitelist/uCeidgSettings.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/whitelist/uWhiteListSettings.h"
#include "db/uDatabase.h"
#include "db/uProgramParameters.h"
#include "shell/uVerbilApp.h"

namespace {

void PrepareSessionWhiteList(TVerbilSession& ASession)
{
    auto repository = std::make_shared<TWhiteListRepository>(&ASession.Database->UniConnection());
    repository->CreateSchema();
    TProgramParameters parameters(&ASession.Database->UniConnection());
    const TWhiteListSettings settings = LoadWhiteListSettings(&parameters);
    // The service gets a bare pointer, so the session must hold the repository as long as the
    // service. On a repeated call the old service is released first, while its repository still
    // exists.
    ASession.WhiteList =
        std::make_shared<TWhiteListService>(repository.get(), std::make_shared<TWhiteListHttpDownloader>(), settings.DataDirectory);
    ASession.WhiteListRepository = repository;
}

void PrepareSessionOnlineRegistry(TVerbilSession& ASession)
{
    ASession.OnlineRegistry = TOnlineRegistryService::CreateDefault(std::make_shared<TEnvironmentOnlineRegistryCredentials>());
    // The token may be asked for on a worker thread: each reading opens its own connection.
    const TDbConnectionParams connection = ASession.ConnectionParams;
    // Captures a copy of the parameters, so a worker thread never touches the session.
    ASession.OnlineRegistry->CeidgTokenFallback =
        CeidgTokenFromParameters([connection] { return TdmDatabase::NewConnection(connection); });
    ASession.OnlineRegistry->GusUserKeyFallback =
        GusUserKeyFromParameters([connection] { return TdmDatabase::NewConnection(connection); });
}

} // namespace

void InstallWhiteListHooks()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterMigrations.push_back([] { RegisterWhiteListMigrations(); });
    hooks.PrepareWhiteList = PrepareSessionWhiteList;
    hooks.PrepareOnlineRegistry = PrepareSessionOnlineRegistry;
    hooks.SetServicesUser = [earlier = hooks.SetServicesUser](TVerbilSession& ASession) {
        if (earlier)
            earlier(ASession);
        // Empty until the white list was prepared; the login is then skipped.
        if (ASession.WhiteList)
            ASession.WhiteList->SetCurrentUser(ASession.User.Login);
    };
}
