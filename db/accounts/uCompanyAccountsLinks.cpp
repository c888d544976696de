/*
 * Connects the window of company accounts to the places that open it: a named action of the
 * documents hub and the opener used by the transfers module. The hub action takes the company and
 * repository from the session, while the opener gets them from its caller.
 */
#include "db/accounts/uCompanyAccountsLinks.h"

#include "db/accounts/uCompanyAccountsForm.h"
#include "finance/transfers/uTransferRepository.h"
#include "finance/transfers/uTransfersForm.h"
#include "shell/uVerbilDocuments.h"

namespace {

void RunCompanyAccounts(TVerbilDocuments& AHub)
{
    // Nothing without the transfer store (a provider it does not support).
    TTransferRepository* repository = AHub.Session().TransferRepository.get();
    if (!repository) return;
    // Either right is enough to change accounts; without both the window opens for viewing.
    const bool canEdit = AHub.CanEdit(QStringLiteral("TRANSFERS")) || AHub.CanEdit(QStringLiteral("INVOICES"));
    TfrmCompanyAccounts::Execute(repository, AHub.Session().Company.Id, AHub.CompanyCaption(), canEdit);
}

} // namespace

void RegisterCompanyAccountsWindows()
{
    TVerbilDocumentAction action;
    action.Name = QStringLiteral("ShowCompanyAccounts");
    action.Title = QStringLiteral("Rachunki firmy");
    action.CompanyMessage = QStringLiteral("Wybierz firmę - rachunki bankowe dotyczą wybranej firmy.");
    action.Run = RunCompanyAccounts;
    RegisterDocumentAction(action);
    // Here the caller decides ACanEdit, so the rights checked in RunCompanyAccounts are not
    // applied again.
    TransferAccountsOpener() = [](TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName, bool ACanEdit) {
        TfrmCompanyAccounts::Execute(ARepository, ACompanyId, ACompanyName, ACanEdit);
    };
}
