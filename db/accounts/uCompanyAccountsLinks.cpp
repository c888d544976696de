#include "db/accounts/uCompanyAccountsLinks.h"

#include "db/accounts/uCompanyAccountsForm.h"
#include "db/uDatabase.h"
#include "finance/uTransferRepository.h"
#include "shell/uVerbilDocuments.h"

namespace {

void RunCompanyAccounts(TVerbilDocuments& AHub)
{
    // Nothing without the transfer store (a provider it does not support).
    TTransferRepository* repository = AHub.Session().TransferRepository.get();
    if (!repository) return;
    const bool canEdit = AHub.CanEdit(QStringLiteral("TRANSFERS")) || AHub.CanEdit(QStringLiteral("INVOICES"));
    TfrmCompanyAccounts::Execute(repository, AHub.Session().Company.Id, AHub.CompanyCaption(), canEdit);
}

} // namespace

void RegisterCompanyAccountsWindows()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterMigrations.push_back([] { RegisterTransferMigrations(); });
    hooks.PrepareTransfers = [earlier = hooks.PrepareTransfers](TVerbilSession& ASession) {
        if (earlier) earlier(ASession);
        if (!ASession.TransferRepository && SessionConnected(ASession)
            && TTransferRepository::IsSupportedProvider(ASession.Database->UniConnection().ProviderName()))
            ASession.TransferRepository = std::make_shared<TTransferRepository>(&ASession.Database->UniConnection());
    };
    TVerbilDocumentAction action;
    action.Name = QStringLiteral("ShowCompanyAccounts");
    action.Title = QStringLiteral("Rachunki firmy");
    action.CompanyMessage = QStringLiteral("Wybierz firmę - rachunki bankowe dotyczą wybranej firmy.");
    action.Run = RunCompanyAccounts;
    RegisterDocumentAction(action);
}
