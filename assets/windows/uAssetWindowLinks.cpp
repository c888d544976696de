/*
 * Connects the fixed asset windows to the document hub. Registration passes a factory for each
 * list, and the factory builds a repository for the session's company, creates the form on it and
 * binds the two together. The asset list also gets optional services, such as the VAT register and
 * sale invoicing, depending on the user's rights. Callbacks that may run later hold the hub
 * through a QPointer and test it before use.
 */
#include "assets/windows/uAssetWindowLinks.h"

#include "assets/register/uDeMinimisRepository.h"
#include "assets/windows/uAssetSaleInvoicing.h"
#include "assets/windows/uFixedAssetConstructionsForm.h"
#include "db/uDatabase.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoiceLinks.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppMdi.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QPointer>

namespace {

const QString FixedAssetsCode = QStringLiteral("FIXED_ASSETS");

// Both conditions are needed: a permission for the document code alone is not enough when the
// session cannot edit the company.
bool HubCompanyRight(const TVerbilDocuments& AHub, const QString& ACode, TUserPermission APermission)
{
    return SessionCanEditCompany(AHub.Session()) && AHub.HasPermission(ACode, APermission);
}

TVerbilWindowFactory PrepareFixedAssets(TVerbilDocuments& ADocuments)
{
    return HubWindowFactory(ADocuments, [](TVerbilDocuments& documents, const TVerbilSession& session) -> QWidget* {
        const bool canEdit = documents.CanEdit(FixedAssetsCode);
        std::shared_ptr<TFixedAssetRepository> repository = CreateHubFixedAssetRepository(session);
        auto form = std::make_unique<TfrmFixedAssets>(nullptr, repository.get(), session.Company, session.User, canEdit, 0);
        // The form holds only a raw pointer to the repository. Binding the shared pointer to the
        // form keeps the repository alive after this lambda returns.
        TAppMdi::BindObject(form.get(), repository);
        TDbConnection* connection = &session.Database->UniConnection();
        // Needs the right to edit the asset list as well as the one for the VAT register;
        // otherwise form->VatRegister() is left as the form set it up.
        if (canEdit && HubCompanyRight(documents, QStringLiteral("JPK_VAT"), upEdit)) {
            auto vatRegister = std::make_unique<TVatRegisterRepository>(connection);
            vatRegister->CreateSchema();
            // Ownership moves to the binding, and the form receives the plain pointer that comes
            // back.
            form->VatRegister() = TAppMdi::BindObject(form.get(), std::move(vatRegister));
        }
        if (canEdit && HubCompanyRight(documents, QStringLiteral("INVOICES"), upAdd))
            form->SaleInvoicing() = HubAssetSaleInvoicing(documents);
        // The form may call this long after opening, so the hub is held by a QPointer, which turns
        // null once the hub is destroyed. A result of 0 means no rate was found or the hub is
        // gone.
        form->EuroRate() = [hub = QPointer<TVerbilDocuments>(&documents)](TDateTime ADate) -> double {
            TVerbilRate rate;
            QString error;
            // The rate of the day after: the last table published on or before the date.
            if (!hub || !hub->PreviousDayRate(QStringLiteral("EUR"), DateOf(ADate) + 1, rate, error))
                return 0;
            return rate.Rate;
        };
        // The aids are valued at current rates: the stored table now, the official one refreshed once a day.
        QPointer<QWidget> alive(form.get());
        // The update is given a check, not the form itself: alive turns null when the window is
        // destroyed, so the answer stays correct even after the window is closed.
        TDeMinimisRepository::StartRatesUpdate(connection, [alive] { return !alive.isNull(); }, Date());
        // Until here the unique_ptr would free the form if a step threw; now the caller takes it
        // over.
        return form.release();
    });
}

// The investments of the chosen company on a register set up as for the list, changed with the list's right.
TVerbilWindowFactory PrepareFixedAssetConstructions(TVerbilDocuments& ADocuments)
{
    return HubWindowFactory(ADocuments, [](TVerbilDocuments& AOpening, const TVerbilSession& session) -> QWidget* {
        std::shared_ptr<TFixedAssetRepository> repository = CreateHubFixedAssetRepository(session);
        auto form = std::make_unique<TfrmFixedAssetConstructions>(nullptr, repository.get(), session.Company, session.User,
                                                                  AOpening.CanEdit(FixedAssetsCode));
        TAppMdi::BindObject(form.get(), repository);
        return form.release();
    });
}

} // namespace

TFixedAssetRepositorySetup& FixedAssetRepositorySetup()
{
    // One setup for the whole program, built on first use. It is returned by reference, so
    // assigning to it changes repositories created later, not those already made.
    static TFixedAssetRepositorySetup setup;
    return setup;
}

std::unique_ptr<TFixedAssetRepository> CreateHubFixedAssetRepository(const TVerbilSession& ASession)
{
    auto repository = std::make_unique<TFixedAssetRepository>(&ASession.Database->UniConnection());
    // The setup runs before CreateSchema, so whatever it configures is in place when the tables
    // are created. Both windows create their repository here and so get the same setup.
    if (const TFixedAssetRepositorySetup& setup = FixedAssetRepositorySetup())
        setup(ASession, *repository);
    repository->CreateSchema();
    return repository;
}

TFixedAssetSaleInvoiceFunc HubAssetSaleInvoicing(TVerbilDocuments& AHub)
{
    // The returned function is kept by the form, so it captures a guarded pointer and not the AHub
    // reference.
    QPointer<TVerbilDocuments> hub(&AHub);
    return [hub](const TFixedAsset& AAsset, int& AInvoiceId, QString& AInvoiceNumber) {
        // Reset before the first early return, so a false result never leaves the caller with an
        // id or number from an earlier call.
        AInvoiceId = 0;
        AInvoiceNumber.clear();
        if (!hub)
            return false;
        std::unique_ptr<TInvoiceRepository> invoices;
        if (!CreateInvoiceRepository(*hub, invoices, true))
            return false;
        TAssetSaleInvoicing invoicing(std::move(invoices), hub->ContractorRepository(), hub->DraftOwner());
        invoicing.OnInvoiceSaved() = [hub] {
            // Tested again because the invoice window has been open since the first check, and the
            // hub may have gone in the meantime.
            if (hub)
                hub->RefreshDocumentTabs();
        };
        // The disposal fields of the card become the sale: its date, net value and VAT rate.
        const TAssetSaleData sale = TAssetSaleData::Make(AAsset.Name, AAsset.InventoryNumber, AAsset.DisposalDate, AAsset.DisposalValue,
                                                         AAsset.DisposalVatRate);
        return invoicing.CreateInvoice(sale, AInvoiceId, AInvoiceNumber);
    };
}

void RegisterAssetWindows()
{
    // Each list is registered with its code, its title, the text asking for a company, the factory
    // that builds the window and the method that loads its rows.
    RegisterDocumentList<TfrmFixedAssets>(FixedAssetsCode, QString::fromUtf8("Środki trwałe"),
                                          QString::fromUtf8("Wybierz firmę - ewidencja środków trwałych dotyczy wybranej firmy."),
                                          PrepareFixedAssets, &TfrmFixedAssets::LoadAssets);
    RegisterDocumentList<TfrmFixedAssetConstructions>(QStringLiteral("FIXED_ASSET_CONSTRUCTIONS"), QString::fromUtf8("Środki trwałe w budowie"),
                                                      QString::fromUtf8("Wybierz firmę - środki trwałe w budowie dotyczą wybranej firmy."),
                                                      PrepareFixedAssetConstructions,
                                                      &TfrmFixedAssetConstructions::LoadConstructions);
}
