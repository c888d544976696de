/*
 * Puts the transfer store and service into the session and hooks them into the shell. The store
 * comes first, because the service works on its raw pointer; the formats and the user setter do
 * nothing when it or the service was not created. Two of the hooks are chained behind earlier
 * ones.
 */
#include "app/uTransferHooks.h"

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "finance/transfers/uTransferRepository.h"
#include "finance/transfers/uTransferService.h"
#include "shell/uVerbilApp.h"

namespace {

void PrepareSessionTransfers(TVerbilSession& ASession)
{
    // No store on a provider it does not support; the windows then offer nothing.
    if (!SessionConnected(ASession) || !TTransferRepository::IsSupportedProvider(ASession.Database->UniConnection().ProviderName()))
        return;
    // Created only into an empty slot, so a repeated call keeps the objects that others may
    // already point to.
    if (!ASession.TransferRepository)
        ASession.TransferRepository = std::make_shared<TTransferRepository>(&ASession.Database->UniConnection());
    if (!ASession.Transfers)
        ASession.Transfers = std::make_shared<TTransferService>(ASession.TransferRepository.get(), ASession.WhiteList.get());
}

void EnsureSessionTransferFormats(TVerbilSession& ASession)
{
    if (!ASession.TransferRepository)
        return;
    const int changed = ASession.TransferRepository->EnsureBuiltInFormats();
    if (changed > 0)
        LogInfoFmt(QStringLiteral("Zapisano w bazie formaty plików przelewów wbudowane w program: %d."), changed);
}

} // namespace

void InstallTransferHooks()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterMigrations.push_back([] { RegisterTransferMigrations(); });
    // The earlier hook runs first, and the new service receives whatever white list the session
    // holds by then.
    hooks.PrepareTransfers = [earlier = hooks.PrepareTransfers](TVerbilSession& ASession) {
        if (earlier)
            earlier(ASession);
        PrepareSessionTransfers(ASession);
    };
    hooks.EnsureBuiltInTransferFormats = EnsureSessionTransferFormats;
    hooks.SetServicesUser = [earlier = hooks.SetServicesUser](TVerbilSession& ASession) {
        if (earlier)
            earlier(ASession);
        if (ASession.Transfers)
            ASession.Transfers->SetCurrentUser(ASession.User.Login);
    };
}
