/*
 * Connects the contractor card and the public-registry look-ups to the documents hub. At start-up,
 * factories and hooks are placed in the shared document services; the factories build the
 * repository, check history and registry from a session, and the refresh function loads the
 * session's current state into the registry. The card is set up in one place, both for a new
 * contractor and for a stored one, and its handlers keep a plain pointer to the hub, so the hub
 * must outlive them. The two program-wide shortcuts hold the same pointer, which is why they are
 * cleared by a remove hook.
 */
#include "contractors/windows/uContractorLinks.h"

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/windows/uContractorForm.h"
#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppBackgroundWork.h"

namespace {

// Serves both as the function name in permission checks and as the key of the window to reload, so
// the two uses must stay the same text.
const QString ContractorsFunction = QStringLiteral("CONTRACTORS");

// Copies the session's state into the registry, so it has to run again after the user, company or
// connection changes. Without a connection and a company the registry gets no contractor
// repository, and without a company the requester's NIP is empty.
void RefreshRegistry(TVerbilDocuments& AHub, TContractorRegistry& ARegistry)
{
    const TVerbilSession& session = AHub.Session();
    const bool ready = SessionConnected(session) && SessionHasCompany(session);
    ARegistry.RequesterNip = SessionHasCompany(session) ? session.Company.Nip : QString();
    ARegistry.WhiteList = session.WhiteList.get();
    if (session.WhiteList) session.WhiteList->SetCurrentUser(session.User.Login);
    ARegistry.History = AHub.CheckHistory();
    ARegistry.UserName = session.User.Login;
    ARegistry.Contractors = ready ? AHub.ContractorRepository() : nullptr;
}

} // namespace

// Gives a card its candidates, save handler, history and registry commands. With contractors 1 and
// 3 without a relation, 2 with one, and AExcludeId 3, the links are 1 and 2 but the parents only
// 1.
void ConfigureContractorForm(TVerbilDocuments& AHub, TfrmContractor* AForm, int AExcludeId, bool ACanEdit)
{
    TContractorParents links, parents;
    for (const TContractor& c : AHub.ContractorRepository()->GetContractors(true)) {
        // A contractor must not be offered as its own parent or link; a new one passes 0 here.
        if (c.Id == AExcludeId) continue;
        links.append(ContractorToParent(c));
        if (c.Relation == TContractorRelation::crNone) parents.append(ContractorToParent(c));
    }
    AForm->SetParentCandidates(parents);
    AForm->SetLinkCandidates(links);
    // The handlers run after this function has returned, so they capture the hub's pointer by
    // value and not the reference parameter.
    TVerbilDocuments* hub = &AHub;
    if (ACanEdit) {
        AForm->SetRepository(AHub.ContractorRepository());
        AForm->OnSave() = [hub](QObject*, TContractor& AContractor, QString& AMessage, bool& ASaved) {
            SaveHubContractor(*hub, AContractor, AMessage, ASaved);
        };
    } else {
        // The refusal still sets both output values, so a read-only card that tries to save gets a
        // reason and a clear false.
        AForm->OnSave() = [](QObject*, TContractor&, QString& AMessage, bool& ASaved) {
            AMessage = QStringLiteral("Tylko podgląd - brak uprawnień do zmian kontrahentów.");
            ASaved = false;
        };
    }
    AForm->SetCheckHistory(AHub.CheckHistory());
    SetContractorRegistryCommands(AHub, AForm);
}

void SetContractorRegistryCommands(TVerbilDocuments& AHub, TfrmContractor* AForm)
{
    TVerbilDocuments* hub = &AHub;
    using TRegistryCommand = void (TContractorRegistry::*)(QObject*, TContractor&, QString&, TStatusKind&);
    // Turns a registry method into a card handler. The registry is asked of the hub at each call
    // and not when the card is set up; when there is none, the call does nothing and leaves the
    // message and kind as they were.
    const auto command = [hub](TRegistryCommand ACommand) {
        return [hub, ACommand](QObject* ASender, TContractor& AContractor, QString& AMessage, TStatusKind& AKind) {
            if (TContractorRegistry* registry = hub->ContractorRegistry()) (registry->*ACommand)(ASender, AContractor, AMessage, AKind);
        };
    };
    AForm->OnCheckVat() = command(&TContractorRegistry::CheckVat);
    AForm->OnFetchRegistry() = command(&TContractorRegistry::FetchRegon);
    AForm->OnFetchAllRegistries() = command(&TContractorRegistry::FetchAll);
    AForm->OnCheckVies() = command(&TContractorRegistry::CheckVies);
}

// Turns the repository's exception into a message and a false flag for the card. Only Exception
// and types derived from it are caught here; others go on to the caller.
void SaveHubContractor(TVerbilDocuments& AHub, TContractor& AContractor, QString& AMessage, bool& ASaved)
{
    try {
        AHub.ContractorRepository()->Save(AContractor, QString());
        ASaved = true;
        AMessage = QStringLiteral("Zapisano kontrahenta w bazie danych.");
        LogInfo(QStringLiteral("Użytkownik %1 zapisał kontrahenta %2.").arg(AHub.Session().User.Login, AContractor.ShortName));
    } catch (const Exception& e) {
        ASaved = false;
        AMessage = QStringLiteral("Nie udało się zapisać kontrahenta: ") + e.Message();
    }
}

// The bank accounts are taken off the contractor before the card opens and written one by one
// afterwards, because each is stored under the contractor's Id, which must be above 0 first.
bool CreateHubContractor(TVerbilDocuments& AHub, TContractor& AContractor)
{
    const TContractorBankAccounts accounts = AContractor.BankAccounts;
    AContractor.BankAccounts.clear();
    TVerbilDocuments* hub = &AHub;
    const bool saved =
        TfrmContractor::Execute(AContractor, [hub](TfrmContractor* AForm) { ConfigureContractorForm(*hub, AForm, 0, true); });
    if (saved && AContractor.Id > 0 && !accounts.isEmpty()) {
        TContractorRepository* repository = AHub.ContractorRepository();
        int added = 0;
        // Each account is a copy, so clearing its Id leaves the kept list as it came.
        for (TContractorBankAccount account : accounts) {
            // The try stands inside the loop so that one refused account doesn't stop the rest:
            // with three accounts and the second raising, two are stored, one warning is logged
            // and the final entry says 2.
            try {
                account.Id = 0;
                repository->SaveBankAccount(AContractor.Id, account, QString());
                ++added;
            } catch (const Exception& e) {
                LogWarning(QStringLiteral("Rachunek kontrahenta %1 nie został dodany: %2").arg(AContractor.ShortName, e.Message()));
            }
        }
        LogInfo(QStringLiteral("Użytkownik %1 dodał %2 rachunków kontrahenta %3 (z faktury).")
                    .arg(AHub.Session().User.Login)
                    .arg(added)
                    .arg(AContractor.ShortName));
        // The list is read back so that the caller sees the accounts as stored, without those that
        // were refused.
        AContractor.BankAccounts = repository->GetBankAccounts(AContractor.Id);
    }
    if (saved) AHub.ReloadWindow(ContractorsFunction, AContractor.Id);
    return saved;
}

// True means that the card was shown, whatever the user did in it. A missing connection, company,
// view right or contractor returns false before any window opens.
bool OpenHubContractor(TVerbilDocuments& AHub, int AContractorId)
{
    const TVerbilSession& session = AHub.Session();
    if (!SessionConnected(session) || !SessionHasCompany(session) || !AHub.HasPermission(ContractorsFunction, upView)) return false;
    TContractor contractor;
    if (!AHub.ContractorRepository()->FindById(AContractorId, contractor)) return false;
    // Editing needs both the session's leave to change the company and the edit right; with the
    // view right alone the card opens with the refusing save handler.
    const bool canEdit = SessionCanEditCompany(session) && AHub.HasPermission(ContractorsFunction, upEdit);
    TVerbilDocuments* hub = &AHub;
    TfrmContractor::Execute(contractor, [hub, AContractorId, canEdit](TfrmContractor* AForm) {
        ConfigureContractorForm(*hub, AForm, AContractorId, canEdit);
    });
    // The card's result isn't looked at, so the list is reloaded after every card opened for
    // editing, even if nothing was saved.
    if (canEdit) AHub.ReloadWindow(ContractorsFunction, AContractorId);
    return true;
}

// Clearing comes first, so an early return leaves both shortcuts empty instead of keeping those of
// an earlier user or company. The rights are tested one by one: a user who may view but not add
// gets only the opener.
void UpdateContractorShortcuts(TVerbilDocuments& AHub)
{
    ClearContractorShortcuts();
    const TVerbilSession& session = AHub.Session();
    if (!SessionConnected(session) || !SessionHasCompany(session) || session.User.Id == 0) return;
    TVerbilDocuments* hub = &AHub;
    if (SessionCanEditCompany(session) && AHub.HasPermission(ContractorsFunction, upAdd))
        ContractorCreator() = [hub](TContractor& AContractor) { return CreateHubContractor(*hub, AContractor); };
    if (AHub.HasPermission(ContractorsFunction, upView))
        ContractorPreviewOpener() = [hub](int AContractorId) { return OpenHubContractor(*hub, AContractorId); };
}

void RegisterContractorServices()
{
    TVerbilDocumentServices& services = VerbilDocumentServices();
    services.CreateContractorRepository = [](const TVerbilSession& ASession) {
        // The connection is tested before the company, so each missing condition gives its own
        // message, and the connection is not touched until both hold.
        if (!SessionConnected(ASession)) throw EContractorError(QStringLiteral("Brak połączenia z bazą danych."));
        if (!SessionHasCompany(ASession))
            throw EContractorError(QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."));
        return std::make_shared<TContractorRepository>(&ASession.Database->UniConnection(), ASession.Company.Id);
    };
    services.CreateCheckHistory = [](const TVerbilSession& ASession) {
        auto history = std::make_shared<TContractorCheckHistory>(&ASession.Database->UniConnection(), ASession.Company.Id);
        // The schema is prepared before the history is handed out, so its users needn't do it.
        history->CreateSchema();
        return history;
    };
    services.CreateContractorRegistry = [](const TVerbilSession& ASession) {
        // The registry receives a raw pointer to the session's online registry, so the session's
        // object must stay alive while the registry uses it.
        auto registry = std::make_shared<TContractorRegistry>(ASession.OnlineRegistry.get());
        // The card's look-ups wait on the network away from the window's thread, and the user can stop them.
        registry->QueryRunner = [](const QString& AStep, const std::function<void()>& AQuery) {
            // The query is captured by reference, which holds only as long as Run doesn't return
            // before the query has ended.
            TAppBackgroundWork::Run(QStringLiteral("Rejestry publiczne"), [&AQuery](const TAppWorkProgress&) { AQuery(); }, AStep,
                                    QString(), true);
        };
        return registry;
    };
    services.RefreshContractorRegistry = RefreshRegistry;
    services.InstallHooks.push_back(UpdateContractorShortcuts);
    services.RemoveHooks.push_back(ClearContractorShortcuts);
}
