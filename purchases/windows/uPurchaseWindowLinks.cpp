/*
 * Connects the purchase list to the documents hub under one key. Registration hands the hub a
 * prepare function; when the window is asked for, that function either brings the open window
 * forward or reads the session's data and rights and returns a factory that builds the list. The
 * factory wires the callbacks before it initializes the form.
 */
#include "purchases/windows/uPurchaseWindowLinks.h"

#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uDatabase.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchasesForm.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppMdi.h"

namespace {

const QString PurchasesKey = QStringLiteral("PURCHASES");

// An empty factory tells the hub that there is nothing to build, because the window was already
// open.
TVerbilWindowFactory PreparePurchases(TVerbilDocuments& AHub)
{
    if (TAppMdi::FindWindow(PurchasesKey)) {
        TAppMdi::OpenWindow(PurchasesKey, nullptr);
        return {};
    }
    const TVerbilSession& session = AHub.Session();
    TDbConnection* connection = &session.Database->UniConnection();
    auto repository = std::make_shared<TPurchaseRepository>(connection, session.Company.Id);
    repository->CreateSchema();
    const TCompany company = session.Company;
    const QString login = session.User.Login;
    const bool canEdit = AHub.CanEdit(PurchasesKey);
    // Each separate right also needs a company that the session may edit.
    const bool editable = SessionCanEditCompany(session);
    const bool canAdd = editable && AHub.HasPermission(PurchasesKey, upAdd);
    const bool canChange = editable && AHub.HasPermission(PurchasesKey, upEdit);
    const bool canDelete = editable && AHub.HasPermission(PurchasesKey, upDelete);
    TContractorRepository* contractors = AHub.ContractorRepository();
    const QList<TContractor> active = contractors ? contractors->GetContractors(true) : QList<TContractor>();
    const QList<TVehicle> vehicles = TVehicleRepository(connection).GetVehicles(company.Id);
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    // Runs after this function has returned, so everything is captured by value.
    return [hub, repository, company, login, canEdit, canAdd, canChange, canDelete, active, vehicles]() -> QWidget* {
        auto form = std::make_unique<TfrmPurchases>();
        // Initialize receives a bare pointer; this binding keeps the repository alive with the
        // form.
        TAppMdi::BindObject(form.get(), repository);
        if (const auto wiring = PurchaseListWiring())
            wiring(*hub, *form);
        form->Initialize(repository.get(), company, login, canEdit, active, vehicles);
        // Must follow Initialize, which sets all the rights from canEdit.
        form->SetRights(canAdd, canChange, canDelete);
        return form.release();
    };
}

} // namespace

std::function<void(TVerbilDocuments&, TfrmPurchases&)>& PurchaseListWiring()
{
    static std::function<void(TVerbilDocuments&, TfrmPurchases&)> wiring;
    return wiring;
}

bool RegisterPurchaseWindows()
{
    RegisterDocumentList<TfrmPurchases>(PurchasesKey, QStringLiteral("Dokumenty zakupu"),
                                        QStringLiteral("Wybierz firmę - dokumenty zakupu dotyczą wybranej firmy."), PreparePurchases,
                                        &TfrmPurchases::LoadItems);
    return true;
}
