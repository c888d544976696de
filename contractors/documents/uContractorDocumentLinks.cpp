/*
 * Connects the contractor checks to the documents hub. Registration adds an install and a remove
 * callback to the shared document services; the install callback gives the check hooks a provider
 * that reads the hub's session anew at each call.
 */
#include "contractors/documents/uContractorDocumentLinks.h"

#include "contractors/documents/uContractorDocumentHooks.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppDialogs.h"

#include <QPointer>

namespace {

void InstallDocumentChecks(TVerbilDocuments& ADocuments)
{
    // The provider is kept beyond this call and may outlive the hub. The QPointer then becomes
    // null and the provider answers false.
    QPointer<TVerbilDocuments> hub(&ADocuments);
    TContractorDocumentHooks::Install(
        [hub](TContractorDocumentContext& AContext) {
            // Cleared first, so a false answer leaves no pointers from an earlier session behind.
            AContext = TContractorDocumentContext();
            if (!hub)
                return false;
            const TVerbilSession& session = hub->Session();
            if (!SessionConnected(session) || !SessionHasCompany(session) || !session.OnlineRegistry)
                return false;
            AContext.Registry = hub->ContractorRegistry();
            AContext.Contractors = hub->ContractorRepository();
            AContext.History = hub->CheckHistory();
            AContext.User = session.User.Login;
            AContext.CompanyId = session.Company.Id;
            // Shares ownership of the online registry, so closing the session does not destroy it
            // under a running look-up.
            AContext.Keep = session.OnlineRegistry;
            return true;
        },
        [](const QString& AText) { ShowWarning(AText, QStringLiteral("Sprawdzenie kontrahenta")); });
}

} // namespace

void RegisterContractorDocumentChecks()
{
    TVerbilDocumentServices& services = VerbilDocumentServices();
    services.InstallHooks.push_back(InstallDocumentChecks);
    services.RemoveHooks.push_back([] { TContractorDocumentHooks::Uninstall(); });
}
