#include "invoices/windows/uInvoiceLinks.h"

#include "contractors/windows/uContractorForm.h"
#include "db/uDatabase.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmProformas.h"
#include "ksef/uKsefContractorXml.h"
#include "ledger/windows/uPendingDraftsForm.h"
#include "platform/rtl/Format.h"
#include "db/uLogger.h"
#include "ui/drafts/uDocumentDrafts.h"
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

const QString SalesInvoiceDraftType = QStringLiteral("FAKTURA_SPRZEDAZY");

bool IsSalesInvoiceDraft(const TDocumentDraftInfo& AInfo)
{
    return AInfo.DocumentType.compare(SalesInvoiceDraftType, Qt::CaseInsensitive) == 0;
}

// Until the invoice list is built, the unfinished drafts of sales invoices and pro formas open in the
// invoice window from here.
bool ResumeInvoiceDraft(TInvoiceRepository* ARepository, TContractorRepository* AContractors, const TDocumentDraftOwner& AOwner,
                        const TDocumentDraftInfo& AInfo)
{
    if (TfrmProformas::IsProformaDraft(AInfo)) return TfrmProformas::ResumeDraft(ARepository, AContractors, AOwner, AInfo);
    if (!IsSalesInvoiceDraft(AInfo)) return false;
    const TInvoiceExecuteDraftFunc editor = InvoiceWindowServices().ExecuteDraft;
    if (!editor) throw EDocumentDraftError(InvoiceWindowUnavailableText());
    TInvoiceDraftDefinition definition(ARepository, SalesInvoiceDraftType);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, AOwner);
    TDocumentDraftInfo info = drafts.Get(AInfo.Id);
    int savedId = 0;
    editor(&definition, &drafts, info, AContractors, AOwner.UserName, true, savedId, QString(), nullptr);
    return true;
}

void DiscardInvoiceDraft(TInvoiceRepository* ARepository, const TDocumentDraftOwner& AOwner, const TDocumentDraftInfo& AInfo)
{
    if (!IsSalesInvoiceDraft(AInfo)) {
        TfrmProformas::DiscardDraft(ARepository, AOwner, AInfo);
        return;
    }
    TInvoiceDraftDefinition definition(ARepository, SalesInvoiceDraftType);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, AOwner);
    drafts.Discard(AInfo.Id);
}

QString InvoiceDraftTypeName(const QString& ADocumentType)
{
    return ADocumentType.compare(SalesInvoiceDraftType, Qt::CaseInsensitive) == 0 ? QStringLiteral("Faktura sprzedaży")
                                                                                   : TfrmProformas::DraftTypeName(ADocumentType);
}

void RunPendingDrafts(TVerbilDocuments& AHub)
{
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, true)) return;
    TInvoiceRepository* invoices = repository.get();
    TContractorRepository* contractors = AHub.ContractorRepository();
    const TDocumentDraftOwner owner = AHub.DraftOwner();
    TfrmPendingDrafts::Execute(
        &invoices->Connection(), owner,
        [invoices, contractors, owner](const TDocumentDraftInfo& AInfo) { return ResumeInvoiceDraft(invoices, contractors, owner, AInfo); },
        [invoices, owner](const TDocumentDraftInfo& AInfo) { DiscardInvoiceDraft(invoices, owner, AInfo); }, InvoiceDraftTypeName);
    repository.reset();
    AHub.ReloadWindow(QStringLiteral("INVOICES"), 0);
    AHub.ReloadWindow(QStringLiteral("PROFORMAS"), 0);
}

// At start: the user's never-changed invoice drafts go; the list opens when unfinished ones are left.
void CheckPendingInvoiceDrafts(TVerbilDocuments& AHub)
{
    if (!AHub.HasPermission(InvoicesFunction, upView)) return;
    try {
        std::unique_ptr<TInvoiceRepository> repository;
        if (!CreateInvoiceRepository(AHub, repository, false)) return;
        const TDocumentDraftOwner owner = AHub.DraftOwner();
        {
            TInvoiceDraftDefinition definition(repository.get(), SalesInvoiceDraftType);
            TDocumentDrafts(&repository->Connection(), &definition, owner).DiscardUnchanged();
        }
        const bool pending = TfrmPendingDrafts::HasPending(&repository->Connection(), owner);
        repository.reset();
        if (pending) AHub.ShowPendingDrafts();
    } catch (const Exception& e) {
        LogError(QStringLiteral("Sprawdzenie niezakończonych dokumentów: ") + e.Message());
    }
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
    InstallInvoicePrintout();
    TVerbilDocumentAction drafts;
    drafts.Name = QStringLiteral("ShowPendingDrafts");
    drafts.Title = InvoicesTitle;
    drafts.Run = RunPendingDrafts;
    RegisterDocumentAction(drafts);
    VerbilDocumentServices().PendingDraftChecks.push_back(CheckPendingInvoiceDrafts);
    VerbilDocumentServices().InstallHooks.push_back(InstallInvoiceRateLookup);
    VerbilDocumentServices().RemoveHooks.push_back([] { InvoiceRateLookup() = nullptr; });
    ContractorInvoicePartiesXml() = [](const TContractor& AContractor) { return ContractorPartiesXml(AContractor); };
}
