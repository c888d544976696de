/*
 * Gives the session its exchange-rate and indicator services. Each prepare function creates the
 * tables first, then a service over the repository, and stores both in the session. The background
 * download starts only for a session that has the rate service. The user setter is chained, so one
 * installed earlier keeps running.
 */
#include "app/uRefDataHooks.h"

#include "db/uDatabase.h"
#include "db/uProgramParameters.h"
#include "refdata/indicators/uIndicatorService.h"
#include "refdata/rates/uExchangeRateService.h"
#include "shell/uVerbilApp.h"

namespace {

void PrepareSessionExchangeRates(TVerbilSession& ASession)
{
    auto repository = std::make_shared<TExchangeRateRepository>(&ASession.Database->UniConnection());
    repository->CreateSchema();
    TProgramParameters params(&ASession.Database->UniConnection());
    auto client = std::make_shared<TNbpClient>(params.GetString(TNbpClient::NbpAddressParam));
    auto service = std::make_shared<TExchangeRateService>(repository.get(), client);
    // The service was given only a raw pointer to the repository, so the session has to keep both.
    ASession.ExchangeRateRepository = repository;
    ASession.ExchangeRates = service;
}

// The current year's missing tables: read and downloaded on a worker, stored here when they arrive.
void StartSessionExchangeRateSync(TVerbilSession& ASession)
{
    if (!ASession.ExchangeRates)
        return;
    // Copied, so the connection factory needs nothing from the session object when it is called
    // later.
    const TDbConnectionParams connection = ASession.ConnectionParams;
    ASession.ExchangeRates->StartBackgroundSyncCurrentYear([connection] { return TdmDatabase::NewConnection(connection); }, nullptr);
}

void PrepareSessionIndicators(TVerbilSession& ASession)
{
    auto repository = std::make_shared<TIndicatorRepository>(&ASession.Database->UniConnection());
    repository->CreateSchema();
    auto service = std::make_shared<TIndicatorService>(repository.get());
    // The schema store's pointer is taken now, so the store has to be in the session before the
    // indicators are prepared.
    service->ServerCatalog() = TIndicatorSchemaSource::Reader(ASession.Schemas.get());
    ASession.IndicatorRepository = repository;
    ASession.Indicators = service;
}

} // namespace

void InstallRefDataHooks()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterMigrations.push_back([] {
        RegisterExchangeRateMigrations();
        RegisterIndicatorMigrations();
    });
    hooks.PrepareExchangeRates = PrepareSessionExchangeRates;
    hooks.StartExchangeRateSync = StartSessionExchangeRateSync;
    hooks.PrepareIndicators = PrepareSessionIndicators;
    // The setter installed so far is captured and called first; plain replacement would leave its
    // services without the user.
    hooks.SetServicesUser = [earlier = hooks.SetServicesUser](TVerbilSession& ASession) {
        if (earlier)
            earlier(ASession);
        if (ASession.ExchangeRates)
            ASession.ExchangeRates->CurrentUser() = ASession.User.Login;
        if (ASession.Indicators)
            ASession.Indicators->CurrentUser() = ASession.User.Login;
    };
    hooks.UpdateIndicatorsFromCatalog = [](TVerbilSession& ASession) {
        ASession.Indicators->CurrentUser() = ASession.User.Login;
        ASession.Indicators->UpdateFromCatalog();
    };
}
