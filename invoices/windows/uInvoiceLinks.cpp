#include "invoices/windows/uInvoiceLinks.h"

#include "contractors/windows/uContractorForm.h"
#include "db/uDatabase.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmProformas.h"
#include "ksef/uKsefContractorXml.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

namespace {

const QString InvoicesFunction = QStringLiteral("INVOICES");
const QString InvoicesTitle = QStringLiteral("Faktury sprzedaży");
const QString InvoicesCompanyMessage = QStringLiteral("Wybierz firmę - faktury dotyczą wybranej firmy.");

// The first steps of every invoice list: an open list comes to the front; otherwise its repository.
bool PrepareInvoiceList(TVerbilDocuments& AHub, const QString& AKey, std::shared_ptr<TInvoiceRepository>& ARepository)
{
    if (TAppMdi::FindWindow(AKey)) {
        TAppMdi::OpenWindow(AKey, nullptr);
        return false;
    }
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, true)) return false;
    ARepository = std::move(repository);
    return true;
}

bool InvoiceSendRight(const TVerbilDocuments& AHub)
{
    return SessionCanEditCompany(AHub.Session()) && AHub.HasPermission(InvoicesFunction, upSend);
}

TVerbilWindowFactory PrepareProformas(TVerbilDocuments& AHub)
{
    std::shared_ptr<TInvoiceRepository> repository;
    if (!PrepareInvoiceList(AHub, QStringLiteral("PROFORMAS"), repository)) return {};
    TContractorRepository* contractors = AHub.ContractorRepository();
    const TDocumentDraftOwner owner = AHub.DraftOwner();
    const TCompany company = AHub.Session().Company;
    const bool canEdit = AHub.CanEdit(InvoicesFunction);
    const bool canSend = InvoiceSendRight(AHub);
    TVerbilDocuments* hub = &AHub;
    return [hub, repository, contractors, owner, company, canEdit, canSend]() -> QWidget* {
        auto form = std::make_unique<TfrmProformas>(nullptr, repository.get(), contractors, owner, company, canEdit, canSend);
        TAppMdi::BindObject(form.get(), repository);
        form->LoadProformas(0);
        hub->EnableInvoicesEmail(form.get());
        return form.release();
    };
}

// The invoice window's suggested rate: the session's rate of the last table before the day.
void InstallInvoiceRateLookup(TVerbilDocuments& AHub)
{
    TVerbilDocuments* hub = &AHub;
    InvoiceRateLookup() = [hub](const QString& ACurrencyCode, TDateTime ADay) {
        TInvoiceRate rate;
        TVerbilRate found;
        QString error;
        if (!hub->PreviousDayRate(ACurrencyCode, ADay, found, error)) {
            rate.Warning = error;
            return rate;
        }
        rate.Rate = found.Rate;
        rate.RateDate = found.RateDate;
        rate.TableNo = found.TableNo;
        rate.Warning = found.Warning;
        return rate;
    };
}

} // namespace

bool CreateInvoiceRepository(TVerbilDocuments& AHub, std::unique_ptr<TInvoiceRepository>& ARepository, bool AShowErrors)
{
    ARepository.reset();
    const TVerbilSession& session = AHub.Session();
    if (!SessionConnected(session) || !SessionHasCompany(session)) {
        if (AShowErrors) ShowError(InvoicesCompanyMessage, InvoicesTitle);
        return false;
    }
    auto repository = std::make_unique<TInvoiceRepository>(&session.Database->UniConnection(), session.Company.Id);
    repository->CreateSchema();
    if (SessionCanEditCompany(session)) repository->EnsureDefaultSeries();
    ARepository = std::move(repository);
    return true;
}

void RegisterInvoiceWindows()
{
    TVerbilDocumentWindow proformas;
    proformas.Key = QStringLiteral("PROFORMAS");
    proformas.Title = InvoicesTitle;
    proformas.CompanyMessage = InvoicesCompanyMessage;
    proformas.Prepare = PrepareProformas;
    proformas.Reload = [](QWidget* AWindow, int ASelectId) {
        if (auto* list = qobject_cast<TfrmProformas*>(AWindow)) list->LoadProformas(ASelectId);
    };
    RegisterDocumentWindow(proformas);
    InstallInvoiceWindow();
    VerbilDocumentServices().InstallHooks.push_back(InstallInvoiceRateLookup);
    VerbilDocumentServices().RemoveHooks.push_back([] { InvoiceRateLookup() = nullptr; });
    ContractorInvoicePartiesXml() = [](const TContractor& AContractor) { return ContractorPartiesXml(AContractor); };
}
