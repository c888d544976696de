/*
 * Connects the VAT-UE window and the JPK_FA action to the documents hub. RegisterVatEuWindows only
 * stores the factory and the callback; the services and forms are built when the user opens one of
 * them.
 */
#include "vat/eu/uVatEuLinks.h"

#include "db/uDatabase.h"
#include "invoices/windows/uInvoiceLinks.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"
#include "vat/eu/uJpkFaForm.h"
#include "vat/eu/uVatUeForm.h"
#include "vat/jpk/uJpkVatRepository.h"

#include <memory>

namespace {

TVerbilWindowFactory PrepareVatUe(TVerbilDocuments& AHub)
{
    return HubWindowFactory(AHub, [](TVerbilDocuments& AOpening, const TVerbilSession& session) -> QWidget* {
        auto service = std::make_unique<TVatUeService>(&session.Database->UniConnection());
        // The tables must exist before Initialize hands the service to the form.
        service->CreateSchema();
        auto form = std::make_unique<TfrmVatUe>();
        // Ownership of the service moves to BindObject here, so from now on only the returned
        // pointer may be used.
        TVatUeService* bound = TAppMdi::BindObject(form.get(), std::move(service));
        // The VIES check is attached only when both the check history and an online registry are
        // present; otherwise the form runs without it.
        if (TContractorCheckHistory* history = AOpening.CheckHistory(); history && session.OnlineRegistry)
            form->SetVies(TAppMdi::BindObject(form.get(), TVatUeVies::ForRegistry(history, session.OnlineRegistry, session.Company.Nip,
                                                                                   session.User.Login)));
        form->Initialize(bound, session.Company, session.User.Login, AOpening.CanEdit(JpkVatFunctionCode), 0, 0);
        form->SetCanSend(AOpening.HasPermission(JpkVatFunctionCode, TUserPermission::upSend));
        return form.release();
    });
}

void RunJpkFa(TVerbilDocuments& AHub)
{
    // The modal window works on this repository through a bare pointer, so it stays alive here
    // until Execute returns.
    std::unique_ptr<TInvoiceRepository> repository;
    // Without a repository the action ends and no window opens.
    if (!CreateInvoiceRepository(AHub, repository, true))
        return;
    TfrmJpkFa::Execute(repository.get(), AHub.Session().Company, AHub.CompanyTaxOfficeCode());
}

} // namespace

bool RegisterVatEuWindows()
{
    RegisterDocumentForm<TfrmVatUe>(QStringLiteral("VAT_UE"), QStringLiteral("Informacja VAT-UE"),
                                    QStringLiteral("Wybierz firmę - informacja VAT-UE dotyczy wybranej firmy."), PrepareVatUe,
                                    [](TfrmVatUe& AForm, int) { AForm.LoadPeriod(); });

    TVerbilDocumentAction jpkFa;
    jpkFa.Name = QStringLiteral("ShowJpkFa");
    jpkFa.Title = QStringLiteral("Faktury sprzedaży");
    jpkFa.CompanyMessage = QStringLiteral("Wybierz firmę - plik JPK_FA dotyczy faktur wybranej firmy.");
    jpkFa.Run = RunJpkFa;
    RegisterDocumentAction(jpkFa);
    return true;
}
