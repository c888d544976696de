/*
 * Connects the invoice, pro forma and recurring lists to the documents hub. Registration hands the
 * hub window factories, service functions, draft handlers and hooks. Preparing a window first
 * looks for an open one, then creates a repository and returns a factory; the factory builds the
 * form, binds the repository to it, loads the list and then enables KSeF or e-mail.
 * CreateInvoiceRepository is the common gate: without a connected session and a company nothing
 * here gets a repository. Draft handling uses short-lived repositories of its own.
 */
#include "invoices/windows/uInvoiceLinks.h"

#include "contractors/windows/uContractorForm.h"
#include "db/uDatabase.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "db/uDbMigrations.h"
#include "invoices/windows/uInvoiceEmailService.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmInvoiceEmail.h"
#include "invoices/windows/ufrmMailSettings.h"
#include "ksef/uKsefSettingsRepository.h"
#include "invoices/windows/ufrmProformas.h"
#include "invoices/windows/ufrmRecurringInvoices.h"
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
    // False covers both an open list and a missing repository; callers answer either with an empty
    // factory. A null factory is enough for OpenWindow here, because a window with this key was
    // just found.
    if (TAppMdi::FindWindow(AKey)) {
        TAppMdi::OpenWindow(AKey, nullptr);
        return false;
    }
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, true)) return false;
    // Ownership becomes shared so that the factory's lambda and the window binding can both hold
    // the repository.
    ARepository = std::move(repository);
    return true;
}

bool InvoiceSendRight(const TVerbilDocuments& AHub)
{
    // Sending needs both the right to edit the company and the separate send permission; either
    // one alone gives false.
    return SessionCanEditCompany(AHub.Session()) && AHub.HasPermission(InvoicesFunction, upSend);
}

TVerbilWindowFactory PrepareInvoices(TVerbilDocuments& AHub)
{
    std::shared_ptr<TInvoiceRepository> repository;
    if (!PrepareInvoiceList(AHub, QStringLiteral("INVOICES"), repository)) return {};
    TContractorRepository* contractors = AHub.ContractorRepository();
    const TDocumentDraftOwner owner = AHub.DraftOwner();
    // The company, owner and edit right are copied into the factory, so it does not read the
    // session again when it runs. The hub and the contractor repository are captured as bare
    // pointers and must outlive it.
    const TCompany company = AHub.Session().Company;
    const bool canEdit = AHub.CanEdit(InvoicesFunction);
    TVerbilDocuments* hub = &AHub;
    return [hub, repository, contractors, owner, company, canEdit]() -> QWidget* {
        // The unique_ptr owns the form until release() at the end, so an exception while loading
        // or enabling services frees the half-prepared window.
        auto form = std::make_unique<TfrmInvoices>(nullptr, repository.get(), contractors, owner, company, canEdit);
        // The form receives only a bare repository pointer. The shared pointer goes to the window
        // binding because the factory's own copy may disappear while the window is still open.
        TAppMdi::BindObject(form.get(), repository);
        form->LoadInvoices(0);
        hub->EnableInvoicesKsef(form.get());
        hub->EnableInvoicesEmail(form.get());
        // An unfilled wiring is skipped, since calling an empty std::function throws.
        if (const auto wiring = InvoiceListWiring())
            wiring(*hub, *form);
        return form.release();
    };
}

// E-mail of the invoice lists: the KSeF state of the company for the texts, the editor of the message, the
// printout as PDF and the company's mail settings.
void EnableInvoiceListEmail(TVerbilDocuments& AHub, QWidget* AWindow)
{
    const TVerbilSession& session = AHub.Session();
    TDbConnection* connection = &session.Database->UniConnection();
    bool ksefActive = false;
    TDateTime obligation = 0;
    // The table is looked for before it is read, as a database may not have it. Without a NIP, the
    // table or a settings row for this company, ksefActive stays false and the obligation date
    // stays 0.
    if (!session.Company.Nip.trimmed().isEmpty() && TableExists(*connection, QStringLiteral("ksef_ustawienie"))) {
        TKsefSettingsRepository settings(connection);
        TKsefCompanySettings company;
        if (settings.FindSettings(session.Company.Id, company)) {
            ksefActive = true;
            obligation = KsefObligationFrom(company);
        }
    }
    auto service = std::make_shared<TInvoiceEmailService>(connection, session.Parameters.get(), session.Company, ksefActive,
                                                          obligation, session.User.Login, AHub.ContractorRepository());
    service->Composer() = [](TMailMessage& AMessage, const QString& AAttachment, const QString& AHistory) {
        return TfrmInvoiceEmail::Execute(AMessage, AAttachment, AHistory);
    };
    service->PdfWriter() = [](const TInvoice& AInvoice, const QString& AFileName) { TInvoicePrintReport::SaveInvoicePdf(AInvoice, AFileName); };
    // The settings callback runs after this function has returned, so it takes copies of the
    // company and the right. The parameters remain a bare pointer owned by the session and must
    // outlive the service.
    TProgramParameters* parameters = session.Parameters.get();
    const TCompany company = session.Company;
    const bool canEdit = SessionCanEditCompany(session) && AHub.HasPermission(InvoicesFunction, upEdit);
    service->SettingsEditor() = [parameters, company, canEdit] { TfrmMailSettings::Execute(parameters, company, canEdit); };
    // The run-time type of the window picks the EnableEmail to call. A window of another type gets
    // nothing, and the service is then freed on return.
    if (auto* invoices = qobject_cast<TfrmInvoices*>(AWindow)) invoices->EnableEmail(service);
    else if (auto* proformas = qobject_cast<TfrmProformas*>(AWindow)) proformas->EnableEmail(service);
    else if (auto* recurring = qobject_cast<TfrmRecurringInvoices*>(AWindow)) recurring->EnableEmail(service);
}

TVerbilWindowFactory PrepareProformas(TVerbilDocuments& AHub)
{
    std::shared_ptr<TInvoiceRepository> repository;
    if (!PrepareInvoiceList(AHub, QStringLiteral("PROFORMAS"), repository)) return {};
    TContractorRepository* contractors = AHub.ContractorRepository();
    const TDocumentDraftOwner owner = AHub.DraftOwner();
    const TCompany company = AHub.Session().Company;
    const bool canEdit = AHub.CanEdit(InvoicesFunction);
    // The send right is worked out once, while the window is being prepared, and travels into the
    // form as a plain value.
    const bool canSend = InvoiceSendRight(AHub);
    TVerbilDocuments* hub = &AHub;
    return [hub, repository, contractors, owner, company, canEdit, canSend]() -> QWidget* {
        auto form = std::make_unique<TfrmProformas>(nullptr, repository.get(), contractors, owner, company, canEdit, canSend);
        TAppMdi::BindObject(form.get(), repository);
        form->LoadProformas(0);
        // Pro formas get e-mail only; unlike the other two lists, there is no KSeF step here.
        hub->EnableInvoicesEmail(form.get());
        return form.release();
    };
}

// The recurring templates with their due list, which issues the invoices and sends them.
TVerbilWindowFactory PrepareRecurringInvoices(TVerbilDocuments& AHub)
{
    std::shared_ptr<TInvoiceRepository> repository;
    if (!PrepareInvoiceList(AHub, QStringLiteral("RECURRING_INVOICES"), repository)) return {};
    const TCompany company = AHub.Session().Company;
    const bool canEdit = AHub.CanEdit(InvoicesFunction);
    // The login is copied for the same reason as the company: the factory must not depend on the
    // session at the moment it runs.
    const QString user = AHub.Session().User.Login;
    TVerbilDocuments* hub = &AHub;
    return [hub, repository, company, canEdit, user]() -> QWidget* {
        auto form = std::make_unique<TfrmRecurringInvoices>(nullptr, repository.get(), company, canEdit, user);
        TAppMdi::BindObject(form.get(), repository);
        form->LoadTemplates(0);
        hub->EnableInvoicesKsef(form.get());
        hub->EnableInvoicesEmail(form.get());
        return form.release();
    };
}

// The invoice window's suggested rate: the session's rate of the last table before the day.
void InstallInvoiceRateLookup(TVerbilDocuments& AHub)
{
    TVerbilDocuments* hub = &AHub;
    // The lookup keeps a bare hub pointer, so it may be called only while that hub lives. The
    // remove hook added in RegisterInvoiceWindows clears it.
    InvoiceRateLookup() = [hub](const QString& ACurrencyCode, TDateTime ADay) {
        TInvoiceRate rate;
        TVerbilRate found;
        QString error;
        if (!hub->PreviousDayRate(ACurrencyCode, ADay, found, error)) {
            // On failure only Warning is filled, with the hub's error. On success Warning carries
            // the remark found with the rate, so a non-empty Warning alone does not mean that no
            // rate was found.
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

// The user's working copies of every kind: each opens, goes and is named through the module that made it.
void RunPendingDrafts(TVerbilDocuments& AHub)
{
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, true)) return;
    TfrmPendingDrafts::Execute(
        &repository->Connection(), AHub.DraftOwner(), [&AHub](const TDocumentDraftInfo& AInfo) { return AHub.OpenDraft(AInfo); },
        [&AHub](const TDocumentDraftInfo& AInfo) { AHub.DiscardDraft(AInfo); }, &TVerbilDocuments::DraftTypeName);
    repository.reset();
    // Drafts opened or discarded in the dialog can change what these two lists show, so both are
    // reloaded after it.
    AHub.ReloadWindow(QStringLiteral("INVOICES"), 0);
    AHub.ReloadWindow(QStringLiteral("PROFORMAS"), 0);
}

// Sales invoices and pro formas in the list of unfinished documents.
TVerbilDraftKind InvoiceDraftKind()
{
    TVerbilDraftKind kind;
    kind.Owns = &TfrmInvoices::HandlesDraftType;
    kind.Name = &TfrmInvoices::DocumentTypeName;
    kind.Open = [](TVerbilDocuments& AHub, const TDocumentDraftInfo& AInfo) {
        std::unique_ptr<TInvoiceRepository> repository;
        // The repository is created without a message box; the missing company is reported as an
        // exception instead, leaving the display to whoever asked for the draft. Discard does the
        // same.
        if (!CreateInvoiceRepository(AHub, repository, false)) throw EDocumentDraftError(InvoicesCompanyMessage);
        return TfrmInvoices::ResumeDraft(repository.get(), AHub.ContractorRepository(), AHub.DraftOwner(), AInfo);
    };
    kind.Discard = [](TVerbilDocuments& AHub, const TDocumentDraftInfo& AInfo) {
        std::unique_ptr<TInvoiceRepository> repository;
        if (!CreateInvoiceRepository(AHub, repository, false)) throw EDocumentDraftError(InvoicesCompanyMessage);
        TfrmInvoices::DiscardDraft(repository.get(), AHub.DraftOwner(), AInfo);
    };
    return kind;
}

// At start: the user's never-changed invoice drafts go; the list opens when unfinished ones are left.
void CheckPendingInvoiceDrafts(TVerbilDocuments& AHub)
{
    if (!AHub.HasPermission(InvoicesFunction, upView)) return;
    try {
        std::unique_ptr<TInvoiceRepository> repository;
        // A missing database or company is normal at start, so the check ends without a message.
        if (!CreateInvoiceRepository(AHub, repository, false)) return;
        const TDocumentDraftOwner owner = AHub.DraftOwner();
        {
            // The inner block destroys the definition, which points at the repository, before the
            // repository is reset below.
            TInvoiceDraftDefinition definition(repository.get(), QStringLiteral("FAKTURA_SPRZEDAZY"));
            // Unchanged drafts must go before HasPending is asked; otherwise a draft nobody edited
            // would be enough to open the list.
            TDocumentDrafts(&repository->Connection(), &definition, owner).DiscardUnchanged();
        }
        const bool pending = TfrmPendingDrafts::HasPending(&repository->Connection(), owner);
        // The repository is released first because the list of drafts works with a repository of
        // its own.
        repository.reset();
        if (pending) AHub.ShowPendingDrafts();
    } catch (const Exception& e) {
        // A failed check is only logged, so it does not stop the start of the program. The list is
        // shown inside the same try, so an Exception thrown from there ends up here too.
        LogError(QStringLiteral("Sprawdzenie niezakończonych dokumentów: ") + e.Message());
    }
}

} // namespace

std::function<void(TVerbilDocuments&, TfrmInvoices&)>& InvoiceListWiring()
{
    // The function-local static is created on first use, so the program's wiring can fill it
    // whatever the initialisation order of other globals. All callers get the same object by
    // reference.
    static std::function<void(TVerbilDocuments&, TfrmInvoices&)> wiring;
    return wiring;
}

bool CreateInvoiceRepository(TVerbilDocuments& AHub, std::unique_ptr<TInvoiceRepository>& ARepository, bool AShowErrors)
{
    // Clearing the output first means that a false result or an exception leaves the caller with
    // null, not with a repository of an earlier company.
    ARepository.reset();
    const TVerbilSession& session = AHub.Session();
    // This test must come before session.Database is dereferenced below.
    if (!SessionConnected(session) || !SessionHasCompany(session)) {
        if (AShowErrors) ShowError(InvoicesCompanyMessage, InvoicesTitle);
        return false;
    }
    // The new repository stays local until the schema and series are ready. If either step throws,
    // it is freed and the caller never sees a partly prepared one.
    auto repository = std::make_unique<TInvoiceRepository>(&session.Database->UniConnection(), session.Company.Id);
    repository->CreateSchema();
    // Default series are written only for a user who may edit the company; the schema is ensured
    // for the others too.
    if (SessionCanEditCompany(session)) repository->EnsureDefaultSeries();
    ARepository = std::move(repository);
    return true;
}

void RegisterInvoiceWindows()
{
    // The sales group's lists share the title and the company message of the invoice list.
    RegisterDocumentList<TfrmProformas>(QStringLiteral("PROFORMAS"), InvoicesTitle, InvoicesCompanyMessage, PrepareProformas,
                                        &TfrmProformas::LoadProformas);
    RegisterDocumentList<TfrmInvoices>(QStringLiteral("INVOICES"), InvoicesTitle, InvoicesCompanyMessage, PrepareInvoices,
                                       &TfrmInvoices::LoadInvoices);
    RegisterDocumentList<TfrmRecurringInvoices>(QStringLiteral("RECURRING_INVOICES"), InvoicesTitle, InvoicesCompanyMessage,
                                                PrepareRecurringInvoices, &TfrmRecurringInvoices::LoadTemplates);
    // This service is a single slot, so a later assignment would replace it, unlike the lists
    // extended below.
    VerbilDocumentServices().EnableInvoicesEmail = EnableInvoiceListEmail;
    InstallInvoiceWindow();
    InstallInvoicePrintout();
    TVerbilDocumentAction drafts;
    drafts.Name = QStringLiteral("ShowPendingDrafts");
    drafts.Title = InvoicesTitle;
    drafts.Run = RunPendingDrafts;
    RegisterDocumentAction(drafts);
    // The checks, draft kinds and hooks are appended without looking for duplicates, so a second
    // call of this function would register each of them twice.
    VerbilDocumentServices().PendingDraftChecks.push_back(CheckPendingInvoiceDrafts);
    VerbilDocumentServices().DraftKinds.push_back(InvoiceDraftKind());
    VerbilDocumentServices().InstallHooks.push_back(InstallInvoiceRateLookup);
    // Emptying the lookup drops the hub pointer captured by InstallInvoiceRateLookup, so nothing
    // can call into a hub that is gone.
    VerbilDocumentServices().RemoveHooks.push_back([] { InvoiceRateLookup() = nullptr; });
    ContractorInvoicePartiesXml() = [](const TContractor& AContractor) { return ContractorPartiesXml(AContractor); };
}
