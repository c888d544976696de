/*
 * Registers the two vehicle windows with the documents hub, each with a title, a prompt to choose
 * a company, a factory and a reload call. A factory builds a repository on the session's
 * connection, creates its schema, ties it to a new form and initializes that form. Editing in both
 * windows hangs on the one right VEHICLES.
 */
#include "assets/windows/uVehicleWindowLinks.h"

#include "assets/windows/uVehicleMileageForm.h"
#include "assets/windows/uVehiclesForm.h"
#include "db/uDatabase.h"
#include "shell/uVerbilDocuments.h"

#include <QPointer>

namespace {

TVerbilWindowFactory PrepareVehicles(TVerbilDocuments& ADocuments)
{
    return HubWindowFactory(ADocuments, [](TVerbilDocuments& documents, const TVerbilSession& session) -> QWidget* {
        // The register serves every company; the window asks it for the chosen one's vehicles.
        auto repository = std::make_shared<TVehicleRepository>(&session.Database->UniConnection());
        // The schema must exist before Initialize, which reads the vehicles at once.
        repository->CreateSchema();
        auto form = std::make_unique<TfrmVehicles>(nullptr);
        // Initialize stores a bare pointer, so the form also holds the shared one; otherwise the
        // repository would be gone once this lambda returns.
        form->KeepAlive(repository);
        form->Initialize(repository.get(), session.Company, documents.CanEdit(QStringLiteral("VEHICLES")));
        // Until here the unique_ptr frees the form if Initialize throws.
        return form.release();
    });
}

TVerbilWindowFactory PrepareVehicleMileage(TVerbilDocuments& ADocuments)
{
    return HubWindowFactory(ADocuments, [](TVerbilDocuments& documents, const TVerbilSession& session) -> QWidget* {
        auto repository = std::make_shared<TVehicleMileageRepository>(&session.Database->UniConnection(), session.Company.Id);
        repository->CreateSchema();
        auto form = std::make_unique<TfrmVehicleMileage>(nullptr);
        form->KeepAlive(repository);
        form->CurrentUser() = session.User.Login;
        form->Initialize(repository.get(), session.Company, documents.CanEdit(QStringLiteral("VEHICLES")), 0);
        return form.release();
    });
}

} // namespace

void RegisterVehicleWindows()
{
    RegisterDocumentList<TfrmVehicles>(QStringLiteral("VEHICLES"), QStringLiteral("Pojazdy"),
                                       QString::fromUtf8("Wybierz firmę - kartoteka pojazdów dotyczy wybranej firmy."),
                                       PrepareVehicles, &TfrmVehicles::LoadVehicles);
    // LoadData takes no id, so the lambda drops the int.
    RegisterDocumentForm<TfrmVehicleMileage>(QStringLiteral("VEHICLE_MILEAGE"), QStringLiteral("Ewidencja przebiegu"),
                                             QString::fromUtf8("Wybierz firmę - ewidencja przebiegu dotyczy pojazdów wybranej firmy."),
                                             PrepareVehicleMileage, [](TfrmVehicleMileage& ALog, int) { ALog.LoadData(); });
}
