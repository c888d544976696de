#include "ksef/outbox/uKsefDocumentServices.h"

#include "db/uDatabase.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/session/uKsefService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"

namespace {

// The service and the settings repository it reads, kept together; the service goes first.
struct TKsefHubService {
    std::unique_ptr<TKsefSettingsRepository> Repository;
    std::unique_ptr<TKsefService> Service;
};

} // namespace

bool RegisterKsefDocumentServices()
{
    RegisterKsefCollectiveIdMigrations();
    TVerbilDocumentServices& services = VerbilDocumentServices();
    services.CreateKsefService = [](const TVerbilSession& ASession) {
        if (!SessionConnected(ASession) || !SessionHasCompany(ASession))
            throw EKsefSettingsError(QStringLiteral("Wybierz firmę - KSeF dotyczy wybranej firmy."));
        auto holder = std::make_shared<TKsefHubService>();
        holder->Repository = std::make_unique<TKsefSettingsRepository>(&ASession.Database->UniConnection());
        holder->Repository->CreateSchema();
        holder->Service = std::make_unique<TKsefService>(holder->Repository.get());
        return std::shared_ptr<TKsefService>(holder, holder->Service.get());
    };
    services.CreateKsefCollectiveIds = [](TVerbilDocuments& AHub) -> std::shared_ptr<IKsefCollectiveIdProvider> {
        TVerbilDocuments* hub = &AHub; // the hub outlives the windows that hold a provider
        return std::make_shared<TKsefCollectiveIdService>([hub] { return hub->KsefService(); },
                                                          &AHub.Session().Database->UniConnection(), AHub.CompanyId());
    };
    return true;
}
