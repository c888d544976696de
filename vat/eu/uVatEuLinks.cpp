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
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    return [hub]() -> QWidget* {
        const TVerbilSession& session = hub->Session();
        auto service = std::make_unique<TVatUeService>(&session.Database->UniConnection());
        service->CreateSchema();
        auto form = std::make_unique<TfrmVatUe>();
        TVatUeService* bound = TAppMdi::BindObject(form.get(), std::move(service));
        if (TContractorCheckHistory* history = hub->CheckHistory(); history && session.OnlineRegistry)
            form->SetVies(TAppMdi::BindObject(form.get(), TVatUeVies::ForRegistry(history, session.OnlineRegistry, session.Company.Nip,
                                                                                   session.User.Login)));
        form->Initialize(bound, session.Company, session.User.Login, hub->CanEdit(JpkVatFunctionCode), 0, 0);
        form->SetCanSend(hub->HasPermission(JpkVatFunctionCode, TUserPermission::upSend));
        return form.release();
    };
}

void RunJpkFa(TVerbilDocuments& AHub)
{
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, true))
        return;
    TfrmJpkFa::Execute(repository.get(), AHub.Session().Company, AHub.CompanyTaxOfficeCode());
}

} // namespace

bool RegisterVatEuWindows()
{
    TVerbilDocumentWindow window;
    window.Key = QStringLiteral("VAT_UE");
    window.Title = QStringLiteral("Informacja VAT-UE");
    window.CompanyMessage = QStringLiteral("Wybierz firmę - informacja VAT-UE dotyczy wybranej firmy.");
    window.Prepare = PrepareVatUe;
    window.Reload = [](QWidget* AWindow, int) {
        if (auto* form = qobject_cast<TfrmVatUe*>(AWindow))
            form->LoadPeriod();
    };
    RegisterDocumentWindow(window);

    TVerbilDocumentAction jpkFa;
    jpkFa.Name = QStringLiteral("ShowJpkFa");
    jpkFa.Title = QStringLiteral("Faktury sprzedaży");
    jpkFa.CompanyMessage = QStringLiteral("Wybierz firmę - plik JPK_FA dotyczy faktur wybranej firmy.");
    jpkFa.Run = RunJpkFa;
    RegisterDocumentAction(jpkFa);
    return true;
}
