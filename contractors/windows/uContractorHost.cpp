#include "contractors/windows/uContractorHost.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/windows/uContractorForm.h"
#include "contractors/windows/uContractorLinks.h"
#include "contractors/windows/ufrmContractors.h"
#include "db/uDatabase.h"
#include "shell/uVerbilDocuments.h"

#include <QPointer>

namespace {

const QString ContractorsKey = QStringLiteral("CONTRACTORS");

TVerbilWindowFactory PrepareContractorsList(TVerbilDocuments& ADocuments)
{
    return HubWindowFactory(ADocuments, [](TVerbilDocuments& documents, const TVerbilSession& session) -> QWidget* {
        // The list reads through a repository of its own; the cards it opens save through the hub's.
        auto repository = std::make_shared<TContractorRepository>(&session.Database->UniConnection(), session.Company.Id);
        repository->CreateSchema();
        const bool canEdit = documents.CanEdit(ContractorsKey);
        auto form = std::make_unique<TfrmContractors>(nullptr);
        form->KeepAlive(repository);
        form->Initialize(repository.get(), session.Company, canEdit, [hub = QPointer<TVerbilDocuments>(&documents), canEdit](TfrmContractor* ACard) {
            // On top of what the list gives the card (candidates, history, its refusal without the right).
            if (!hub)
                return;
            if (canEdit)
                ACard->OnSave() = [hub](QObject*, TContractor& AContractor, QString& AMessage, bool& ASaved) {
                    if (hub)
                        SaveHubContractor(*hub, AContractor, AMessage, ASaved);
                };
            SetContractorRegistryCommands(*hub, ACard);
        });
        if (documents.HasPermission(ContractorsKey, upEdit)) {
            TContractorRegistry* registry = documents.ContractorRegistry();
            if (registry && registry->Service()) {
                // The check runs on a worker: the registry service stays while the window has it.
                form->KeepAlive(session.OnlineRegistry);
                form->SetRegistry(registry);
            }
        }
        form->SetHistory(documents.CheckHistory());
        return form.release();
    });
}

} // namespace

void RegisterContractorWindows()
{
    RegisterDocumentList<TfrmContractors>(ContractorsKey, QStringLiteral("Kontrahenci"),
                                          QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."), PrepareContractorsList,
                                          &TfrmContractors::LoadContractors);
}
