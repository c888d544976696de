/*
 * Connects the document windows to the session's stores, checks and services. WireVerbilDocuments
 * only registers window factories, list wirings, actions, session hooks and reminders. When a
 * window is asked for, its Prepare function builds the stores and reads the rights, and the
 * factory it returns builds the form and binds the stores to it, so that they live as long as the
 * window. Payments of cash-method invoices from the invoice list, the settlements, the bank
 * statement and the cash desks go through one pair of callbacks that consult and refresh the VAT
 * register.
 */
#include "app/uVerbilDocumentWiring.h"

#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uAssetFromPurchase.h"
#include "assets/windows/uAssetWindowLinks.h"
#include "assets/windows/uFixedAssetForm.h"
#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/uContractorLinks.h"
#include "corrections/uCorrectionLinks.h"
#include "db/uCompanyRepository.h"
#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashDeskReportsForm.h"
#include "finance/cash/uCashDesksForm.h"
#include "finance/statements/uBankStatementForm.h"
#include "finance/statements/uBankStatementRepository.h"
#include "finance/settlements/uArrearsInterestForm.h"
#include "finance/settlements/uArrearsInterestRates.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "finance/settlements/uInterestRateRepository.h"
#include "finance/settlements/uPaymentRemindersForm.h"
#include "finance/settlements/uSettlementsForm.h"
#include "finance/transfers/uTransferForm.h"
#include "finance/transfers/uTransferRepository.h"
#include "refdata/rates/uExchangeRateService.h"
#include "refdata/windows/uRefDataLinks.h"
#include "finance/statements/uBankWhiteListCheck.h"
#include "finance/transfers/uTransferRecipientSelectForm.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransfersForm.h"
#include "finance/transfers/uWhiteListForm.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/windows/uInvoiceLinks.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmMailSettings.h"
#include "invoices/windows/ufrmRecurringDue.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefInvoiceWindows.h"
#include "ksef/inbox/uKsefSupplierCheck.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "ksef/outbox/uKsefCollectiveId.h"
#include "ledger/links/uCompanyBooksStart.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "refdata/indicators/uIndicatorService.h"
#include "purchases/storage/uPurchaseSupplier.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchaseWindowLinks.h"
#include "purchases/windows/uPurchasesForm.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"
#include "vat/register/uRegistryVatBuyerStatusChecker.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/windows/uVatExemption.h"
#include "vat/windows/uVatProportionRepository.h"

#include <QWidget>
#include <exception>

namespace {

// The first five strings serve both as codes in right checks and as window keys, so a change has
// to fit both uses. CORRECTIONS is used here only as a window key.
const QString PurchasesCode = QStringLiteral("PURCHASES");
const QString InvoicesCode = QStringLiteral("INVOICES");
const QString ContractorsCode = QStringLiteral("CONTRACTORS");
const QString FixedAssetsCode = QStringLiteral("FIXED_ASSETS");
const QString KsefInboxKey = QStringLiteral("KSEF_INBOX");
const QString CorrectionsKey = QStringLiteral("CORRECTIONS");
const QString FiscalTitle = QStringLiteral("Obowiązek kasy rejestrującej");

// A right on a function code also needs a company that may be changed.
bool HasCompanyRight(const TVerbilDocuments& AHub, const QString& ACode, TUserPermission APermission)
{
    return SessionCanEditCompany(AHub.Session()) && AHub.HasPermission(ACode, APermission);
}

TDbConnection& HubConnection(const TVerbilDocuments& AHub)
{
    // Needs a session with a database, since the pointer is dereferenced at once. The reference
    // must not be kept longer than that database lives.
    return AHub.Session().Database->UniConnection();
}

// Brings an open window back to the front when the scope ends, also after an exception.
class TBringBack {
public:
    explicit TBringBack(QString AKey) : FKey(std::move(AKey)) {}
    // A window closed in the meantime is not found and stays closed; the null factory is enough
    // because only an existing window is brought forward. The catch matters because a destructor
    // must not let an exception out, least of all while another one is unwinding the stack.
    ~TBringBack()
    {
        try {
            if (TAppMdi::FindWindow(FKey))
                TAppMdi::OpenWindow(FKey, nullptr);
        } catch (const Exception& e) {
            // A window that cannot come forward must not hide the answer of the opening.
            LogWarning(e.Message());
        }
    }
    // A copy would bring the window forward a second time.
    TBringBack(const TBringBack&) = delete;
    TBringBack& operator=(const TBringBack&) = delete;

private:
    QString FKey;
};

// Shows the purchase of the id in the purchase list; False when the list holds no such purchase.
bool EditPurchaseInList(TVerbilDocuments& AHub, int AId, bool AOtherWindow)
{
    // Opening the list may still leave no purchase list under the key, and then AOtherWindow is
    // the answer. Both callers here pass true, so a missing list counts as handled and only the
    // list itself can report that the purchase does not exist.
    AHub.ShowPurchases();
    if (auto* list = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(PurchasesCode)))
        return list->EditInvoiceById(AId);
    return AOtherWindow;
}

// ---- purchase list ----------------------------------------------------------------------------------------------

// The card of a purchase line, proposed and opened for completing; saved, it is selected in the open register.
bool CreateAssetCardFromPurchase(TVerbilDocuments& AHub, const TVerbilSession& ASession, const TPurchaseInvoice& AInvoice, int ALine,
                                 int& AAssetId)
{
    // Reset first, so that a cancelled card leaves 0 and not an id the caller had before.
    AAssetId = 0;
    std::unique_ptr<TFixedAssetRepository> repository = CreateHubFixedAssetRepository(ASession);
    // The card proposes the purchase's day for its use and entry, as the purchase's own year.
    TFixedAsset asset = AssetFromPurchaseLine(AInvoice, ALine, AInvoice.PurchaseOrIssueDate());
    // The number depends on the company, the kind and the year of the entry date, so it can only
    // be proposed after the line above has filled the card.
    asset.InventoryNumber = repository->NextInventoryNumber(asset.CompanyId, asset.Kind, FixedAssetYearOf(asset.EntryDate));
    if (!TfrmFixedAsset::Execute(repository.get(), asset, ASession.Company, ASession.User, true, nullptr, nullptr))
        return false;
    // The id is read after Execute because a new card has none until the editor has saved it.
    AAssetId = asset.Id;
    LogInfo(Format(QStringLiteral("Użytkownik %s utworzył kartę %s z faktury zakupu %s (pozycja %d)."), ASession.User.Login, asset.Caption(),
                   AInvoice.Number, AInvoice.Lines.at(ALine).Position));
    AHub.ReloadWindow(FixedAssetsCode, asset.Id);
    return true;
}

// Rights are read once, when the list is wired. Without the right to add contractors or fixed
// assets the matching callbacks stay unset, and a later change of rights does not reach a list
// that is already wired.
void WirePurchaseList(TVerbilDocuments& AHub, TfrmPurchases& AList)
{
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    AList.VatProportionFunc = [hub](int AYear) {
        TVatProportionRepository proportions(&HubConnection(*hub));
        return proportions.PreliminaryFor(hub->CompanyId(), AYear);
    };
    // Date() is evaluated at each check and not at wiring, so a list left open past midnight uses
    // the new day.
    AList.SupplierCheck = [hub](const TPurchaseInvoice& AInvoice) { return PurchaseSupplierCheckText(*hub, AInvoice, Date()); };
    if (HasCompanyRight(AHub, ContractorsCode, upAdd)) {
        AList.ContractorCreator = [hub](TContractor& AContractor) { return CreateHubContractor(*hub, AContractor); };
        AList.SetContractorRepository(AHub.ContractorRepository());
        AList.OnSuppliersLinked = [hub](const TSupplierLinkResult& AResult) {
            LogInfo(Format(QStringLiteral("Użytkownik %s dodał dostawców faktur zakupu do kartoteki: %s %s"), hub->Session().User.Login,
                           SupplierLinkSummary(AResult), AResult.CreatedNames.join(QStringLiteral(", "))));
            // Links to contractors already in the register add no row to it, so it is reloaded
            // only when some were created.
            if (AResult.Created > 0)
                hub->ReloadWindow(ContractorsCode, 0);
        };
    }
    // The session is captured as a copy, the hub as a pointer. The card is therefore created for
    // the user and company of the moment of wiring, and the copy's shared pointers keep the
    // services alive as long as the callback exists.
    if (HasCompanyRight(AHub, FixedAssetsCode, upAdd))
        AList.AssetCardCreator = [hub, session = AHub.Session()](const TPurchaseInvoice& AInvoice, int ALine, int& AAssetId) {
            return CreateAssetCardFromPurchase(*hub, session, AInvoice, ALine, AAssetId);
        };
    if (const auto& scans = VerbilDocumentServices().DocumentScans)
        AList.Scans = scans(AHub, 0);
}

// The supplier's status from the history: the checks of its KSeF entry, else the last check of its tax id.
QString SupplierHistoryText(TVerbilDocuments& AHub, TContractorCheckHistory& AHistory, const TPurchaseInvoice& AInvoice)
{
    TDbConnection& connection = HubConnection(AHub);
    // Only a saved purchase can be tied to a KSeF entry. An unsaved one, a database without the
    // table, a purchase with no entry and an entry without checks all fall through to the search
    // by tax id.
    if (AInvoice.Id > 0 && TableExists(connection, QStringLiteral("ksef_faktura"))) {
        TKsefInboxRepository inbox(&connection, AHub.CompanyId());
        TKsefInboxItem item;
        if (inbox.FindByPurchase(AInvoice.Id, item)) {
            const QString kind = QString::fromLatin1(KsefCheckDocumentKind);
            const TContractorChecks checks = ChecksForDocument(AHistory.ForDocuments(kind), kind, item.Id);
            if (!checks.isEmpty()) {
                const QString currency = item.Metadata.CurrencyCode.trimmed().toUpper();
                const Currency gross = item.Metadata.GrossAmount;
                bool warning = false;
                return TContractorCheckHistory::DocumentSummary(checks, gross, currency, warning,
                                                                SupplierCheckPlnGross(AHub, currency, item.Metadata.IssueDate, gross));
            }
        }
    }
    QString country = AInvoice.SupplierCountry.trimmed().toUpper();
    QString taxId;
    // Reduces the tax id to upper-case letters and digits, so that spaces and hyphens do not hide
    // a match. With an empty or PL country, "pl 525-000-11-22" becomes PL5250001122 and then
    // 5250001122, searched with an empty country. A supplier with country DE keeps the country and
    // the whole id.
    for (const QChar c : AInvoice.SupplierTaxId.toUpper())
        if (c.isLetterOrNumber())
            taxId += c;
    if (country.isEmpty() || country == QStringLiteral("PL")) {
        country.clear();
        if (taxId.startsWith(QStringLiteral("PL")))
            taxId.remove(0, 2);
    }
    // Without a tax id nothing can be looked up, so the text is empty and does not claim that the
    // status was never checked.
    if (taxId.isEmpty())
        return {};
    // Checks tied to a bank account are passed over, since the text is about the supplier's
    // status. The first remaining check is used, and the text says that it was not made for this
    // invoice.
    for (const TContractorCheck& check : AHistory.ForTaxId(taxId, country))
        if (!check.HasAccount())
            return Format(QStringLiteral("%s (sprawdzono %s, nie przy tej fakturze)"), check.StatusText(), DateToStr(check.CheckedAt));
    return QStringLiteral("status VAT nie był sprawdzany");
}

// ---- KSeF inbox ----------------------------------------------------------------------------------------------------

TDateTime InboxBooksStart(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    // The pointer stays null when the session has no books or may not read them; the start is then
    // determined without the ledger repository.
    TKrRepository* books = session.Books && session.Books->CanReadBooks() ? &session.Books->Books() : nullptr;
    return CompanyBooksStart(&HubConnection(AHub), books, AHub.CompanyId());
}

void WireKsefInbox(TVerbilDocuments& AHub, TfrmKsefInbox& AInbox)
{
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    AInbox.OnTransferred = [hub] { hub->RefreshDocumentTabs(); };
    AInbox.SetOnOpenDocument([hub](TKsefInboxKind AKind, int AId) { return OpenKsefInboxDocument(*hub, AKind, AId); });
    AInbox.CheckHistory = AHub.CheckHistory();
    // Either of two rights is enough for the online registry: editing the inbox, or adding
    // contractors. That is why the registry is assigned in both branches, while creating
    // contractors stays with the second.
    if (AHub.CanEdit(KsefInboxKey))
        AInbox.ContractorRegistry = AHub.ContractorRegistry();
    AInbox.PlnAmount = [hub](const QString& ACurrency, TDateTime ADay, Currency AGross) { return hub->PlnAmount(ACurrency, ADay, AGross); };
    if (HasCompanyRight(AHub, ContractorsCode, upAdd)) {
        AInbox.ContractorRegistry = AHub.ContractorRegistry();
        AInbox.SetContractorRepository(AHub.ContractorRepository());
        AInbox.OnContractorsAdded = [hub] { hub->ReloadWindow(ContractorsCode, 0); };
    }
}

// ---- sales invoices ------------------------------------------------------------------------------------------------

void WireInvoiceList(TVerbilDocuments& AHub, TfrmInvoices& AList)
{
    const TVerbilSession& session = AHub.Session();
    TDbConnection& connection = HubConnection(AHub);
    // On a provider the VAT register does not support, the list keeps its defaults and payments
    // are recorded without the register's callbacks.
    if (!TVatRegisterRepository::IsSupportedProvider(connection.ProviderName()))
        return;
    // Binding the register to the list keeps it alive as long as the window, which the callbacks
    // below rely on because they hold only its raw pointer.
    TVatRegisterRepository* vatRegister = TAppMdi::BindObject(&AList, std::make_unique<TVatRegisterRepository>(&connection));
    vatRegister->SetBuyerStatusChecker(std::make_shared<TRegistryVatBuyerStatusChecker>(session.OnlineRegistry));
    AList.PaymentCheck() = CashPaymentCheck(vatRegister);
    // The invoice list records payments under the invoices' edit right (add or edit).
    AList.OnPaymentsChanged() = CashPaymentsChanged(vatRegister, InvoicesCode, {upAdd, upEdit});
}

// ---- bank statement -----------------------------------------------------------------------------------------------

// The statement's matching asks KSeF which invoices an identifier covers: as every KSeF call of a window, each
// exchange runs on a worker with its deadline and "Przerwij", the matching itself on the main thread.
class TBankCollectiveIdsOverNetwork : public IKsefCollectiveIdProvider {
public:
    explicit TBankCollectiveIdsOverNetwork(IKsefCollectiveIdProviderPtr AProvider) : FProvider(std::move(AProvider)) {}
    QString Generate(const TKsefCollectiveInvoices& AInvoices) override
    {
        // The scope has to be a named object: the return expression is evaluated before locals are
        // destroyed, so the whole exchange runs inside it, and it ends also when the provider
        // throws.
        const TAppNetworkScope network(CollectiveIdTitle, QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF..."), KsefTitle);
        return FProvider->Generate(AInvoices);
    }
    QStringList InvoicesOf(const QString& AIdentifier) override
    {
        const TAppNetworkScope network(CollectiveIdTitle, QStringLiteral("Sprawdzanie faktur identyfikatora zbiorczego KSeF ") + AIdentifier
                                                              + QStringLiteral("..."),
                                       KsefTitle);
        return FProvider->InvoicesOf(AIdentifier);
    }

private:
    inline static const QString CollectiveIdTitle = QStringLiteral("Identyfikator zbiorczy KSeF");
    inline static const QString KsefTitle = QStringLiteral("Krajowy System e-Faktur");
    IKsefCollectiveIdProviderPtr FProvider;
};

// The stores, the settlement and the checker are locals passed on by address, so nothing given to
// the window may be used after Execute returns. The settlement and the checker are declared after
// the statement, invoice and purchase stores they point to, and are therefore destroyed before
// them.
void RunBankStatement(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    TDbConnection* connection = &HubConnection(AHub);
    const int companyId = AHub.CompanyId();
    const QString login = session.User.Login;
    const bool settle = HasCompanyRight(AHub, QStringLiteral("SETTLEMENTS"), upEdit);

    TBankStatementRepository statements(connection, companyId);
    statements.CreateSchema();
    TInvoiceRepository invoices(connection, companyId);
    invoices.CreateSchema();
    TPurchaseRepository purchases(connection, companyId);
    purchases.CreateSchema();
    TContractorRepository* contractors = AHub.ContractorRepository();
    TBankStatementSettlement settlement(&statements, &invoices, &purchases, contractors);
    if (IKsefCollectiveIdProviderPtr ids = AHub.KsefCollectiveIds())
        settlement.SetCollectiveIds(std::make_shared<TBankCollectiveIdsOverNetwork>(std::move(ids)));

    TBankPurchaseEditor editor;
    // Adding a purchase from the statement takes two rights, settling and adding purchases. If
    // either is absent, the editor stays empty and the settlement is not told that it may add one.
    if (settle && HasCompanyRight(AHub, PurchasesCode, upAdd)) {
        const QList<TVehicle> vehicles = TVehicleRepository(connection).GetVehicles(companyId);
        TPurchaseContractorFunc creator;
        TVerbilDocuments* hub = &AHub;
        if (HasCompanyRight(AHub, ContractorsCode, upAdd))
            creator = [hub](TContractor& AContractor) { return CreateHubContractor(*hub, AContractor); };
        TPurchaseRepository* store = &purchases;
        // Contractors are fetched at each opening, so one created in an earlier editor is offered
        // in the next. The vehicles were read once above and are captured as a copy.
        editor = [store, contractors, vehicles, login, creator](TPurchaseInvoice& AInvoice) {
            return TfrmPurchase::Execute(store, AInvoice, contractors ? contractors->GetContractors(true) : QList<TContractor>(), vehicles,
                                         login, true, creator, nullptr, nullptr, nullptr, nullptr, QString(), false);
        };
        settlement.SetCanAddPurchase(true);
    }
    // Declared outside the block because the settlement's callbacks use its raw pointer for as
    // long as the window is open.
    std::unique_ptr<TVatRegisterRepository> vatRegister;
    if (TVatRegisterRepository::IsSupportedProvider(connection->ProviderName())) {
        vatRegister = std::make_unique<TVatRegisterRepository>(connection);
        settlement.SetSalePaymentCheck(CashPaymentCheck(vatRegister.get()));
        // The register is refreshed under the same right that allows settling in this window, not
        // under the invoices' rights, which the user may lack.
        settlement.SetOnSalePaymentsChanged(CashPaymentsChanged(vatRegister.get(), QStringLiteral("SETTLEMENTS"), {upEdit}));
    }
    TBankWhiteListChecker checker(&statements, &purchases, contractors);
    // The service is shared across the session's windows, so the login is set again before this
    // window uses it.
    if (session.WhiteList)
        session.WhiteList->SetCurrentUser(login);
    checker.SetWhiteList(session.WhiteList.get());
    checker.SetRegistry(session.OnlineRegistry.get());
    checker.SetHistory(AHub.CheckHistory());
    TVerbilDocuments* hub = &AHub;
    checker.SetPlnAmount([hub](const QString& ACurrency, TDateTime ADay, Currency AAmount) { return hub->PlnAmount(ACurrency, ADay, AAmount); });
    const TBankZawNrPayer payer = LoadBankZawNrPayer(connection, session.Company, Date());
    if (TfrmBankStatement::Execute(&statements, &settlement, login, settle, &checker, payer, false, editor))
        AHub.RefreshDocumentTabs();
}

// ---- hooks ----------------------------------------------------------------------------------------------------------

void InstallVatDefaults(TVerbilDocuments& AHub)
{
    // Cleared first, so that the early return below leaves no lookup from an earlier session.
    InvoiceVatDefaultsLookup() = nullptr;
    const TVerbilSession& session = AHub.Session();
    if (!SessionConnected(session) || !SessionHasCompany(session))
        return;
    TVerbilDocuments* hub = &AHub; // the hook goes with the hub
    // Connection and company are tested again at each call, because the hub's session may change
    // after the hook is installed. Without either of them the answer is a default-constructed set
    // of values.
    InvoiceVatDefaultsLookup() = [hub](TDateTime ADay) {
        const TVerbilSession& s = hub->Session();
        if (!SessionConnected(s) || !SessionHasCompany(s))
            return TInvoiceVatDefaults();
        TVatExemptionReader reader(&s.Database->UniConnection(), s.Company);
        return reader.InvoiceDefaults(ADay);
    };
}

void InstallDocumentHooks(TVerbilDocuments& AHub)
{
    // The contractor checks install their own issue hook at every session; the hub's goes in front of it,
    // and never in front of an earlier one of its own.
    std::shared_ptr<TInvoiceStateHook> previous = InvoiceIssueHook();
    // If the head of the chain is already the hub's hook, its predecessor is taken instead. From
    // "hub, checks" only "checks" remains, and the new hook in front gives "hub, checks" again.
    // Without this step a further installation would add another link, and the cash-register check
    // would run once for each of them.
    if (const auto own = std::dynamic_pointer_cast<TVerbilIssuedInvoiceHook>(previous))
        previous = own->Previous();
    SetInvoiceIssueHook(std::make_shared<TVerbilIssuedInvoiceHook>(previous));
    // Takes the rate lookup the invoices have at this moment; one installed later does not reach
    // the purchases by itself.
    PurchaseRateHook() = InvoiceRateLookup();
    TVerbilDocuments* hub = &AHub;
    CorrectionDocumentOpener() = [hub](TCorrectionSourceKind AKind, qint32 AId) { OpenCorrectionSource(*hub, AKind, AId); };
    InstallVatDefaults(AHub);
}

void RemoveDocumentHooks()
{
    // The hub's hook is taken out only while it stands at the head. If another hook has been put
    // in front of it, the chain is left as it is.
    if (const auto own = std::dynamic_pointer_cast<TVerbilIssuedInvoiceHook>(InvoiceIssueHook()))
        SetInvoiceIssueHook(own->Previous());
    PurchaseRateHook() = nullptr;
    CorrectionDocumentOpener() = nullptr;
    InvoiceVatDefaultsLookup() = nullptr;
}

// ---- reminders ------------------------------------------------------------------------------------------------------

void RemindRecurringInvoices(TVerbilDocuments& AHub)
{
    if (!AHub.HasPermission(InvoicesCode, upView))
        return;
    const TVerbilSession& session = AHub.Session();
    // The due entries are counted before the invoice repository is created, so a company with
    // nothing due needs no store and sees no window.
    if (TRecurringInvoiceRepository::DueCount(&HubConnection(AHub), AHub.CompanyId(), Date()) == 0)
        return;
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, false))
        return;
    TVerbilDocuments* hub = &AHub;
    TfrmRecurringDue::Remind(repository.get(), session.Company, AHub.CanEdit(InvoicesCode), session.User.Login,
                             [hub](TfrmRecurringDue* AForm) {
                                 hub->EnableInvoicesKsef(AForm);
                                 hub->EnableInvoicesEmail(AForm);
                             });
    // The reminder's own store is released before the tabs load their data again.
    repository.reset();
    AHub.RefreshDocumentTabs();
}

void RemindPaymentReminders(TVerbilDocuments& AHub)
{
    // An empty slot means that no module offers the count, and the reminder then stays silent, as
    // it does without the view right.
    const auto& pending = DocumentWiringSlots().PendingPaymentReminders;
    if (!pending || !AHub.HasPermission(QStringLiteral("SETTLEMENTS"), upView))
        return;
    std::unique_ptr<TInvoiceRepository> repository;
    if (!CreateInvoiceRepository(AHub, repository, false))
        return;
    // Company, day and connection settings are local copies, so the worker does not read the
    // session. Its lambda captures them and the result by reference, which relies on Run returning
    // only once the work has ended.
    const TCompany company = AHub.Session().Company;
    const TDateTime today = Date();
    const TDbConnectionParams params = AHub.Session().ConnectionParams;
    int count = 0;
    if (TdmDatabase::IsSqlCompactProvider(params.Provider)) {
        // That database has no second connection for a worker.
        count = pending(*repository, company, today);
        repository.reset();
    } else {
        // The tables were made above; the count reads on its own connection while the window stays live.
        repository.reset();
        bool cancelled = false;
        TAppBackgroundWork::Run(
            QStringLiteral("Przypomnienia o płatnościach"),
            [&](const TAppWorkProgress&) {
                // A connection of its own keeps the worker off the session's connection, which the
                // main thread may be using meanwhile. The repository is declared after it and so
                // is destroyed before it.
                const std::unique_ptr<TDbConnection> connection = TdmDatabase::NewConnection(params);
                TInvoiceRepository invoices(connection.get(), company.Id);
                count = pending(invoices, company, today);
                // Read as the last step of the work, after the count. A cancelled count may be
                // incomplete, so no question is asked on the strength of it.
                cancelled = WorkCancelRequested();
            },
            QStringLiteral("Liczenie przypomnień o płatnościach do wysłania..."), QString(), true);
        if (cancelled)
            return;
    }
    if (count > 0
        && Confirm(Format(QStringLiteral("Przypomnienia o płatnościach do wysłania: %d. Otworzyć listę?"), count),
                   QStringLiteral("Przypomnienia o płatnościach"), true, QStringLiteral("Otwórz listę")))
        AHub.Show(QStringLiteral("PAYMENT_REMINDERS"));
}

void RemindFiscalObligation(TVerbilDocuments& AHub)
{
    const auto& reminder = DocumentWiringSlots().FiscalObligationReminder;
    if (!reminder || !AHub.HasPermission(QStringLiteral("FISCAL"), upView))
        return;
    // An empty text means there is nothing to report, and no message opens.
    const QString text = reminder(HubConnection(AHub), AHub.Session().Company, Date());
    if (!text.isEmpty())
        ShowInformation(text, FiscalTitle);
}

// One reminder failing leaves the others to run; the user sees nothing of it, the log has it.
std::function<void(TVerbilDocuments&)> GuardedReminder(const QString& APrefix, void (*AReminder)(TVerbilDocuments&))
{
    return [APrefix, AReminder](TVerbilDocuments& AHub) {
        // The two handlers differ in how they read the message: Message() is used as it is, while
        // what() returns bytes that are converted as UTF-8. An exception of another type is not
        // held back here.
        try {
            AReminder(AHub);
        } catch (const Exception& e) {
            LogError(APrefix + e.Message());
        } catch (const std::exception& e) {
            LogError(APrefix + QString::fromUtf8(e.what()));
        }
    };
}

} // namespace

// The slots are created at first use, so modules can fill them in whatever order they are
// installed. The code here tests a slot before calling it, which means that an unfilled one simply
// switches its feature off.
TDocumentWiringSlots& DocumentWiringSlots()
{
    static TDocumentWiringSlots services;
    return services;
}

void ConfigureFixedAssetRepository(const TVerbilSession& ASession, TFixedAssetRepository& ARepository)
{
    ARepository.SetSchemas(ASession.Schemas.get());
    // The limit function shares ownership of the rate repository, so the rates stay alive with it.
    // The schemas are passed as a raw pointer and have to be kept alive by the session.
    std::shared_ptr<TExchangeRateRepository> rates = ASession.ExchangeRateRepository;
    ARepository.SetDeMinimisLimitFunc([rates](int AYear) { return DeMinimisOneOffLimit(rates.get(), AYear); });
}

Currency SupplierCheckPlnGross(TVerbilDocuments& AHub, const QString& ACurrency, TDateTime AIssueDate, Currency AGross)
{
    // The answer -1 stands for "no converted amount": it is given for an empty currency, for PLN
    // and for a session without a rate service. " eur " is first normalized to EUR and, with a
    // service present, converted for the issue date.
    const QString currency = ACurrency.trimmed().toUpper();
    if (currency.isEmpty() || currency == QStringLiteral("PLN") || !AHub.Session().ExchangeRates)
        return Currency::FromInt(-1);
    return AHub.PlnAmount(currency, AIssueDate, AGross);
}

QString PurchaseSupplierCheckText(TVerbilDocuments& AHub, const TPurchaseInvoice& AInvoice, TDateTime AToday)
{
    QString text;
    if (TContractorCheckHistory* history = AHub.CheckHistory())
        text = SupplierHistoryText(AHub, *history, AInvoice);
    TDbConnection& connection = HubConnection(AHub);
    // A purchase that was never saved cannot have bank operations attached, and without the table
    // there are none at all, so the supplier's status is the whole answer.
    if (AInvoice.Id <= 0 || !TableExists(connection, QStringLiteral("wyciag_operacja")))
        return text;
    TBankStatementRepository statements(&connection, AHub.CompanyId());
    statements.CreateSchema();
    const auto accounts = CreatePurchaseAccounts(&connection);
    // The callback says whether the company kept books on a payment's day. Without an accounts
    // object it answers no for whatever day is asked.
    const QString note = BankPaymentsWhiteListText(statements.ForDocument(bdkPurchase, AInvoice.Id), AToday, [&](TDateTime ADay) {
        return accounts && accounts->HasBooks(AHub.CompanyId(), ADay);
    });
    if (note.isEmpty())
        return text;
    // A payment note that begins with UWAGA goes in front, so that the warning is read first and
    // the supplier's status follows after "Dostawca:". Another note is appended after the status.
    // If one of the two texts is empty, the other stands alone.
    if (note.startsWith(QStringLiteral("UWAGA")))
        return text.isEmpty() ? note : note + QStringLiteral(" Dostawca: ") + text;
    return text.isEmpty() ? note : text + QLatin1Char(' ') + note;
}

bool OpenKsefInboxDocument(TVerbilDocuments& AHub, TKsefInboxKind AKind, int ADocumentId)
{
    const bool purchase = AKind == TKsefInboxKind::kikPurchase;
    // A refusal returns true because the user has already been told. False is left for an id that
    // the opened list does not hold.
    if (!AHub.HasPermission(purchase ? PurchasesCode : InvoicesCode, upView)) {
        ShowInformation(Format(QStringLiteral("Brak uprawnienia do okna %s - dokumentu nie można otworzyć."),
                               purchase ? QStringLiteral("„Dokumenty zakupu”") : QStringLiteral("„Faktury sprzedaży”")),
                        QStringLiteral("Faktury z KSeF"));
        return true;
    }
    // Created only after the right check, so a refusal moves no window. As a named object it lasts
    // until the function returns, and the inbox comes forward after the document has been dealt
    // with, on each path below.
    const TBringBack inbox(KsefInboxKey);
    if (purchase)
        return EditPurchaseInList(AHub, ADocumentId, true);
    AHub.ShowInvoices();
    if (auto* list = qobject_cast<TfrmInvoices*>(TAppMdi::FindWindow(InvoicesCode)))
        return list->EditInvoiceById(ADocumentId);
    return true;
}

void OpenCorrectionSource(TVerbilDocuments& AHub, TCorrectionSourceKind AKind, int ASourceId)
{
    // Refusals are raised as ECorrectionError, unlike in OpenKsefInboxDocument, which shows a
    // message itself.
    if (AKind != TCorrectionSourceKind::cskPurchase)
        throw ECorrectionError(QStringLiteral("Otwieranie tego rodzaju dokumentu z listy korekt nie jest dostępne w programie."));
    if (!AHub.HasPermission(PurchasesCode, upView))
        throw ECorrectionError(QStringLiteral("Brak uprawnienia do okna „Dokumenty zakupu” - dokumentu nie można otworzyć."));
    // The guard also works when the exception below leaves the function, so the corrections list
    // is in front again by the time the caller handles the missing purchase.
    const TBringBack corrections(CorrectionsKey);
    if (!EditPurchaseInList(AHub, ASourceId, true))
        throw ECorrectionError(
            Format(QStringLiteral("Dokument zakupu o identyfikatorze %d nie istnieje - mógł zostać usunięty na innym stanowisku."), ASourceId));
}

void CheckIssuedInvoiceFiscal(TInvoiceRepository* ARepository, int AInvoiceId, const QString& ANumber)
{
    const auto& obligation = DocumentWiringSlots().FiscalObligationAfterInvoice;
    if (!ARepository || !obligation)
        return;
    try {
        // The company is read through the invoice repository's connection, because an issue hook
        // is handed a repository and no session. If the company is not found, the check is skipped
        // without a message.
        TCompanyRepository companies(&ARepository->Connection());
        TCompany company;
        if (!companies.FindById(ARepository->CompanyId(), company))
            return;
        const QString text = obligation(ARepository->Connection(), company, AInvoiceId, Date());
        if (!text.isEmpty())
            ShowWarning(text, FiscalTitle);
    } catch (const Exception& e) {
        // The invoice stays issued; the check is only advice.
        LogError(Format(QStringLiteral("Obowiązek kasy rejestrującej po wystawieniu faktury %s: %s"), ANumber, e.Message()));
    }
}

// Calls the earlier hook first, then runs the cash-register check, and only then raises the
// earlier hook's exception again. The caller therefore sees the same failure it would see without
// this link in the chain. A removed invoice is passed on to the earlier hook but gets no
// cash-register check.
void TVerbilIssuedInvoiceHook::InvoiceStateChanged(TInvoiceRepository& ARepository, const TInvoice& AInvoice, bool ARemoved,
                                                   const QString& AUser)
{
    std::exception_ptr failure;
    if (FPrevious) {
        try {
            FPrevious->InvoiceStateChanged(ARepository, AInvoice, ARemoved, AUser);
        } catch (...) {
            // The cash-register check still runs; the repository logs what the first hook raised.
            failure = std::current_exception();
        }
    }
    if (!ARemoved)
        CheckIssuedInvoiceFiscal(&ARepository, AInvoice.Id, AInvoice.Number);
    if (failure)
        std::rethrow_exception(failure);
}

// The returned text is a refusal, and an empty one lets the payment through. The callback keeps
// the raw register pointer, so the register has to outlive the window or store that holds the
// callback.
std::function<QString(const TInvoiceReceivedPayment&)> CashPaymentCheck(TVatRegisterRepository* ARegister)
{
    return [ARegister](const TInvoiceReceivedPayment& APayment) -> QString {
        if (!ARegister || !ARegister->SchemaExists())
            return {};
        TVatCashInvoice invoice;
        // Only an invoice known to the register as a cash-method one is subject to the period
        // lock; other payments pass.
        if (!ARegister->FindCashInvoice(APayment.InvoiceId, invoice))
            return {};
        int year = 0, month = 0, day = 0;
        // The period comes from the payment date, not from the invoice. A payment of 14 March 2025
        // for an invoice issued in February is tested against March 2025, and is refused unless
        // that month is open.
        DecodeDate(APayment.PaymentDate, year, month, day);
        const TVatPeriodLock lock = ARegister->PeriodLock(invoice.CompanyId, year, month);
        if (lock == TVatPeriodLock::vplOpen)
            return {};
        return QStringLiteral("Faktura z metodą kasową VAT - zapłaty z tego okresu nie można dodać ani usunąć. ")
               + TVatRegisterRepository::LockedMessage(lock, year, month);
    };
}

// The returned text tells the user that the register was recalculated, and it is empty when
// nothing had to be. The function code and the rights are parameters because each window records
// payments under its own: INVOICES, SETTLEMENTS or CASH.
std::function<QString(int)> CashPaymentsChanged(TVatRegisterRepository* ARegister, const QString& AFunction, TUserPermissions ARights)
{
    return [ARegister, AFunction, ARights](int AInvoiceId) -> QString {
        if (!ARegister || !ARegister->SchemaExists())
            return {};
        TVatCashInvoice invoice;
        if (!ARegister->FindCashInvoice(AInvoiceId, invoice))
            return {};
        // Part of the payment's write: its transaction, its right; a register error takes the payment back.
        const TVatRegisterImportResult result = ARegister->RefreshCashInvoiceFor(AInvoiceId, AFunction, ARights);
        QString text = QStringLiteral("Ewidencja VAT (metoda kasowa) przeliczona.");
        // Warnings do not stop the payment; they are joined with spaces and follow the
        // confirmation sentence.
        if (!result.Warnings.isEmpty())
            text += QLatin1Char(' ') + result.Warnings.join(QLatin1Char(' '));
        return text;
    };
}

// ---- interest calculator ---------------------------------------------------------------------------------------

namespace {

void InstallArrearsInterestViewer(TVerbilDocuments& AHub)
{
    TVerbilDocuments* hub = &AHub;
    // A fresh timeline at every opening: indicators changed meanwhile count.
    ArrearsInterestViewer() = [hub](const TArrearsInterestRequest& ARequest) {
        // The service is fetched from the hub at each opening, because it belongs to the session
        // and not to this callback. Without it the built-in rates are used, so the calculator
        // still opens.
        TIndicatorService* indicators = hub->Session().Indicators.get();
        TfrmArrearsInterest::Execute(ARequest, indicators ? BuildArrearsRateTimeline(indicators) : BuiltInArrearsRateTimeline());
    };
}

void RemoveArrearsInterestViewer() { ArrearsInterestViewer() = nullptr; }

// Without a viewer the hub shows the refusal of OpenArrearsInterest.
void RunArrearsInterest(TVerbilDocuments&)
{
    // Goes through the same global viewer that the install hook sets, and so opens the calculator
    // only while that hook is in place. The request starts with statutory interest and today's
    // date.
    OpenArrearsInterest(TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, Date()), nullptr);
}

// ---- payment reminders ------------------------------------------------------------------------------------------

// The euro rate of the debt letters: the central bank's rate of the last table before the day, a missing one
// downloaded off the window's thread.
TDebtEurRateFunc HubEurRate(TExchangeRateService* ARates)
{
    return [ARates](TDateTime ADay, double& ARate, TDateTime& ARateDate, QString& AError) {
        // The outputs are reset first, so that a failure leaves 0 and not the rate of an earlier
        // call. On failure the function returns false and the reason is in AError.
        ARate = 0;
        ARateDate = 0;
        if (!ARates) {
            AError = QStringLiteral("kursy walut niedostępne");
            return false;
        }
        TExchangeRate rate;
        if (!ARates->TryGetPreviousDayRate(QStringLiteral("EUR"), ADay, rate, AError, RefDataRateFetchRunner(QStringLiteral("EUR"))))
            return false;
        ARate = rate.Rate;
        ARateDate = rate.RateDate;
        return true;
    };
}

// The stores one reminders window works on, freed with it.
struct TReminderHubStores {
    std::unique_ptr<TInvoiceRepository> Invoices;
    std::unique_ptr<TInterestRateRepository> Rates;
    std::unique_ptr<TDebtLetterRepository> Letters;
    // Shared with the session and kept here because the window's euro-rate function holds only a
    // raw pointer to the service.
    std::shared_ptr<TExchangeRateService> ExchangeRates;
};

// The company's default account of a currency from the transfer settings, formatted; empty without one.
QString ReminderCreditorAccount(TDbConnection* AConnection, int ACompanyId, const QString& ACurrency)
{
    TTransferRepository transfers(AConnection);
    // Tests for the tables instead of creating them, as this is only a read. Missing tables and a
    // missing default account give the same empty text.
    if (!transfers.SchemaExists())
        return {};
    TCompanyBankAccount account;
    return transfers.DefaultAccount(ACompanyId, ACurrency, account) ? FormatBankAccount(account.AccountNumber) : QString();
}

// Works in two stages. The stores, the company and the rights are taken from the hub now; the
// returned function uses these captured values when it builds the form. An empty factory means
// that no window can be built.
TVerbilWindowFactory PreparePaymentReminders(TVerbilDocuments& AHub)
{
    auto stores = std::make_shared<TReminderHubStores>();
    if (!CreateInvoiceRepository(AHub, stores->Invoices, true))
        return {};
    TDbConnection* connection = &HubConnection(AHub);
    stores->Rates = std::make_unique<TInterestRateRepository>(connection);
    stores->Rates->CreateSchema();
    stores->Letters = std::make_unique<TDebtLetterRepository>(connection, AHub.CompanyId());
    stores->Letters->CreateSchema();
    const TVerbilSession& session = AHub.Session();
    stores->ExchangeRates = session.ExchangeRates;
    const TCompany company = session.Company;
    // This pointer is not part of the bound stores: the window relies on the session keeping its
    // parameters while it is open.
    TProgramParameters* parameters = session.Parameters.get();
    const QString login = session.User.Login;
    const bool canEdit = HasCompanyRight(AHub, QStringLiteral("SETTLEMENTS"), upEdit);
    return [stores, connection, company, parameters, login, canEdit]() -> QWidget* {
        auto form = std::make_unique<TfrmPaymentReminders>();
        TInvoiceRepository* invoices = stores->Invoices.get();
        // The invoice is read again by its id at each call, so the attachment shows its stored
        // state. A deleted invoice raises an error, and no file is written for it.
        form->PdfWriter() = [invoices](int AInvoiceId, const QString& AFileName) {
            TInvoice invoice;
            if (!invoices->FindById(AInvoiceId, invoice))
                throw EPaymentReminderError(Format(QStringLiteral("Faktura o identyfikatorze %d nie istnieje - nie ma czego dołączyć."), AInvoiceId));
            TInvoicePrintReport::SaveInvoicePdf(invoice, AFileName);
        };
        const int companyId = company.Id;
        form->CreditorAccount() = [connection, companyId](const QString& ACurrency) {
            return ReminderCreditorAccount(connection, companyId, ACurrency);
        };
        form->Parameters() = parameters;
        // Without the program parameters there is nothing to edit, so the mail settings editor
        // stays unset.
        if (parameters)
            form->MailSettingsEditor() = [parameters, company, canEdit] { TfrmMailSettings::Execute(parameters, company, canEdit); };
        form->InterestRates() = stores->Rates.get();
        form->DebtLetters() = stores->Letters.get();
        form->EurRate() = HubEurRate(stores->ExchangeRates.get());
        form->CurrentUser() = login;
        form->SetSettingsCanEdit(canEdit);
        // Called after the callbacks and stores have been set, so that whatever it loads can
        // already use them.
        form->Initialize(invoices, company, 0);
        // Binding adds a reference owned by the form, so the stores outlive this factory if it is
        // destroyed first. Until release() hands the form to the caller, the unique_ptr frees it
        // if a step above throws.
        TAppMdi::BindObject(form.get(), stores);
        return form.release();
    };
}

void RegisterPaymentReminderWindow()
{
    TVerbilDocumentWindow window;
    // RemindPaymentReminders opens the list under this same key, so the two have to change
    // together.
    window.Key = QStringLiteral("PAYMENT_REMINDERS");
    window.Title = QStringLiteral("Przypomnienia o płatnościach");
    window.CompanyMessage = QStringLiteral("Wybierz firmę - przypomnienia o płatnościach dotyczą wybranej firmy.");
    window.Prepare = PreparePaymentReminders;
    RegisterDocumentWindow(window);
    // Fills the slot that RemindPaymentReminders tests; the repository comes from the caller, so
    // the count can run on a worker's own connection.
    DocumentWiringSlots().PendingPaymentReminders = [](TInvoiceRepository& AInvoices, const TCompany& ACompany, TDateTime AToday) {
        return TPaymentReminderService::CountPending(&AInvoices, ACompany, AToday);
    };
}

// ---- cash desks -------------------------------------------------------------------------------------------------

// The company's cash store for one window, freed with it. A cash payment of a cash-method invoice meets the
// VAT register, as in the invoice payments window.
struct TCashHubStore {
    // The order of these two members matters. Members are destroyed in reverse order, so Store
    // goes first, and its payment callbacks hold a raw pointer to VatRegister.
    std::unique_ptr<TVatRegisterRepository> VatRegister;
    std::unique_ptr<TCashDeskRepository> Store;
};

// Each call makes a new holder, so closing one cash window frees no store that another still uses.
// On a provider the VAT register does not support, VatRegister stays null and the store gets no
// payment callbacks.
std::shared_ptr<TCashHubStore> MakeCashHubStore(TVerbilDocuments& AHub)
{
    TDbConnection& connection = HubConnection(AHub);
    auto holder = std::make_shared<TCashHubStore>();
    holder->Store = std::make_unique<TCashDeskRepository>(&connection, AHub.CompanyId());
    holder->Store->CreateSchema();
    if (TVatRegisterRepository::IsSupportedProvider(connection.ProviderName())) {
        holder->VatRegister = std::make_unique<TVatRegisterRepository>(&connection);
        holder->Store->SetSalePaymentCheck(CashPaymentCheck(holder->VatRegister.get()));
        // All three rights are named because cash documents can be added, changed or deleted, and
        // each of these can alter a payment.
        holder->Store->SetOnSalePaymentsChanged(CashPaymentsChanged(holder->VatRegister.get(), QStringLiteral("CASH"), {upAdd, upEdit, upDelete}));
    }
    return holder;
}

TVerbilWindowFactory PrepareCashDesks(TVerbilDocuments& AHub)
{
    auto holder = MakeCashHubStore(AHub);
    const TCompany company = AHub.Session().Company;
    // The access is computed when the window is prepared and captured as a copy, so an open window
    // keeps the rights it was opened with.
    const TCashDeskAccess access = TCashDeskAccess::FromUser(AHub.Session().User);
    return [holder, company, access]() -> QWidget* {
        auto form = std::make_unique<TfrmCashDesks>(nullptr, holder->Store.get(), company, access);
        TAppMdi::BindObject(form.get(), holder);
        return form.release();
    };
}

// The documents of every desk of the company (the only desk when there is one), with the hub's contractors.
TVerbilWindowFactory PrepareCashDocuments(TVerbilDocuments& AHub)
{
    auto holder = MakeCashHubStore(AHub);
    // The contractors belong to the hub and not to the holder, so this pointer relies on the hub
    // keeping its repository while the window is open.
    TContractorRepository* contractors = AHub.ContractorRepository();
    const TCompany company = AHub.Session().Company;
    const TCashDeskAccess access = TCashDeskAccess::FromUser(AHub.Session().User);
    return [holder, contractors, company, access]() -> QWidget* {
        auto form = std::make_unique<TfrmCashDocuments>(nullptr, holder->Store.get(), contractors, company, access, 0);
        TAppMdi::BindObject(form.get(), holder);
        return form.release();
    };
}

// The cash reports of the company, no desk chosen beforehand: the first one.
TVerbilWindowFactory PrepareCashReports(TVerbilDocuments& AHub)
{
    auto holder = MakeCashHubStore(AHub);
    const TCompany company = AHub.Session().Company;
    const TCashDeskAccess access = TCashDeskAccess::FromUser(AHub.Session().User);
    return [holder, company, access]() -> QWidget* {
        auto form = std::make_unique<TfrmCashReports>(nullptr, holder->Store.get(), company, access, 0);
        TAppMdi::BindObject(form.get(), holder);
        return form.release();
    };
}

void RegisterCashDeskWindows()
{
    const QString companyMessage = QStringLiteral("Wybierz firmę - kasa gotówkowa dotyczy wybranej firmy.");
    // The type in the angle brackets has to be the form that the Prepare function creates. The
    // factory returns a plain QWidget pointer, so the compiler cannot notice a mismatch with the
    // load method.
    RegisterDocumentList<TfrmCashDocuments>(QStringLiteral("CASH_DOCUMENTS"), QStringLiteral("Dowody kasowe"), companyMessage,
                                            PrepareCashDocuments, &TfrmCashDocuments::LoadData);
    RegisterDocumentList<TfrmCashReports>(QStringLiteral("CASH_REPORTS"), QStringLiteral("Raporty kasowe"), companyMessage, PrepareCashReports,
                                          &TfrmCashReports::LoadData);
    RegisterDocumentList<TfrmCashDesks>(QStringLiteral("CASH_DESKS"), QStringLiteral("Kasy gotówkowe"), companyMessage, PrepareCashDesks,
                                        &TfrmCashDesks::LoadData);
}

// ---- transfers and the white list ---------------------------------------------------------------------------

// The company's transfers over the session's transfer service, with the hub's active contractors as recipients.
TVerbilWindowFactory PrepareTransfers(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    std::shared_ptr<TTransferService> service = session.Transfers;
    // The session has no service when it is not connected or its provider does not support
    // transfers. The empty factory then opens no window.
    if (!service)
        return {};
    // The services are shared by the whole session, so the signed-in user's login is set again
    // before the window can write through them.
    service->SetCurrentUser(session.User.Login);
    if (session.WhiteList)
        session.WhiteList->SetCurrentUser(session.User.Login);
    TContractorRepository* contractors = AHub.ContractorRepository();
    const int company = AHub.CompanyId();
    const QString caption = AHub.CompanyCaption();
    // Adding or editing is enough on its own to make the window editable. With neither right the
    // factory is still returned, and the form is initialized for viewing only.
    const bool canEdit = AHub.HasPermission(QStringLiteral("TRANSFERS"), upAdd) || AHub.HasPermission(QStringLiteral("TRANSFERS"), upEdit);
    return [service, contractors, company, caption, canEdit]() -> QWidget* {
        auto form = std::make_unique<TfrmTransfers>();
        TTransferRecipientsFunc recipients;
        // The recipients are read from the repository at each call, so contractors changed while
        // the window is open are seen. Without a repository the function stays empty.
        if (contractors)
            recipients = [contractors] { return TransferRecipientsFromContractors(contractors->GetContractors(true)); };
        form->Initialize(service.get(), company, caption, canEdit, recipients);
        // The form shares ownership of the service, so it stays usable even if the session lets go
        // of its own reference first.
        TAppMdi::BindObject(form.get(), service);
        return form.release();
    };
}

TVerbilWindowFactory PrepareWhiteList(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    std::shared_ptr<TWhiteListService> service = session.WhiteList;
    if (!service) {
        ShowWarning(QStringLiteral("Biała lista nie jest dostępna - brak połączenia z bazą danych."), QStringLiteral("Biała lista"));
        return {};
    }
    service->SetCurrentUser(session.User.Login);
    // Without the add or edit right the window still opens, but it is told that checking is not
    // allowed.
    const bool canCheck = AHub.HasPermission(QStringLiteral("WHITE_LIST"), upAdd) || AHub.HasPermission(QStringLiteral("WHITE_LIST"), upEdit);
    return [service, canCheck]() -> QWidget* {
        auto form = std::make_unique<TfrmWhiteList>();
        form->Initialize(service.get(), canCheck);
        TAppMdi::BindObject(form.get(), service);
        return form.release();
    };
}

// ---- receivables and payables ---------------------------------------------------------------------------------

// The stores of one settlements window, freed with it.
struct TSettlementsHubStore {
    std::unique_ptr<TInvoiceRepository> Invoices;
    std::unique_ptr<TPurchaseRepository> Purchases;
    std::unique_ptr<TInterestRateRepository> Rates;
    std::unique_ptr<TDebtLetterRepository> Letters;
    // There are two registers because they depend on different conditions. VatRegister exists only
    // for a user with the edit right on JPK_VAT; PaymentRegister exists on a supported provider
    // whatever that right is, because a recorded payment has to reach the register even when the
    // user may not edit the VAT records.
    std::unique_ptr<TVatRegisterRepository> VatRegister;
    std::unique_ptr<TVatRegisterRepository> PaymentRegister;
    std::shared_ptr<TTransferService> Transfers;
    std::shared_ptr<TWhiteListService> WhiteList;
    std::shared_ptr<TExchangeRateService> ExchangeRates;
};

TVerbilWindowFactory PrepareDocumentSettlements(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    TDbConnection* connection = &HubConnection(AHub);
    const int companyId = AHub.CompanyId();
    auto holder = std::make_shared<TSettlementsHubStore>();
    if (!CreateInvoiceRepository(AHub, holder->Invoices, true))
        return {};
    holder->Purchases = std::make_unique<TPurchaseRepository>(connection, companyId);
    holder->Purchases->CreateSchema();
    holder->Rates = std::make_unique<TInterestRateRepository>(connection);
    holder->Rates->CreateSchema();
    holder->Letters = std::make_unique<TDebtLetterRepository>(connection, companyId);
    holder->Letters->CreateSchema();
    const bool supported = TVatRegisterRepository::IsSupportedProvider(connection->ProviderName());
    if (supported && HasCompanyRight(AHub, QStringLiteral("JPK_VAT"), upEdit)) {
        holder->VatRegister = std::make_unique<TVatRegisterRepository>(connection);
        // The tables are created only for a user who may edit the VAT records. The payment
        // callbacks test for the schema themselves and do nothing without it.
        holder->VatRegister->CreateSchema();
    }
    if (supported) {
        holder->PaymentRegister = std::make_unique<TVatRegisterRepository>(connection);
        holder->PaymentRegister->SetBuyerStatusChecker(std::make_shared<TRegistryVatBuyerStatusChecker>(session.OnlineRegistry));
    }
    holder->WhiteList = session.WhiteList;
    if (holder->WhiteList)
        holder->WhiteList->SetCurrentUser(session.User.Login);
    holder->ExchangeRates = session.ExchangeRates;
    holder->Transfers = session.Transfers;
    // Needs both the service and the right to add transfers. The flag then decides whether
    // collective identifiers are requested and whether the form gets its three transfer callbacks,
    // so the form has either all of them set here or none.
    const bool mayTransfer = holder->Transfers && AHub.HasPermission(QStringLiteral("TRANSFERS"), upAdd);
    if (mayTransfer)
        holder->Transfers->SetCurrentUser(session.User.Login);
    std::shared_ptr<IKsefCollectiveIdProvider> collectiveIds;
    // The window runs the request through the frame's network scope itself.
    if (mayTransfer)
        collectiveIds = AHub.KsefCollectiveIds();
    const TCompany company = session.Company;
    const QString login = session.User.Login;
    // Two separate flags: payments of sales invoices follow the invoices' rights, payments of
    // purchases follow the purchases' rights. Either add or edit is enough, but only in a company
    // that may be changed.
    const bool paymentsCanEdit = HasCompanyRight(AHub, InvoicesCode, upAdd) || HasCompanyRight(AHub, InvoicesCode, upEdit);
    const bool purchasePaymentsCanEdit = HasCompanyRight(AHub, PurchasesCode, upAdd) || HasCompanyRight(AHub, PurchasesCode, upEdit);
    return [holder, company, login, companyId, paymentsCanEdit, purchasePaymentsCanEdit, mayTransfer, collectiveIds]() -> QWidget* {
        auto form = std::make_unique<TfrmSettlements>();
        TAppMdi::BindObject(form.get(), holder);
        TExchangeRateService* rates = holder->ExchangeRates.get();
        form->EurRate() = HubEurRate(rates);
        TTransferService* transfers = holder->Transfers.get();
        // The default account comes from the transfer service's store, so without that service the
        // text is empty, just as it is for a currency that has no default account.
        form->CreditorAccount() = [transfers, companyId](const QString& ACurrency) -> QString {
            TCompanyBankAccount account;
            if (transfers && transfers->Repository()->DefaultAccount(companyId, ACurrency, account))
                return account.AccountNumber;
            return {};
        };
        form->InterestRates() = holder->Rates.get();
        form->DebtLetters() = holder->Letters.get();
        form->WhiteList() = holder->WhiteList.get();
        form->CurrentUser() = login;
        form->VatRegister() = holder->VatRegister.get();
        form->PaymentsCanEdit() = paymentsCanEdit;
        form->PurchasePaymentsCanEdit() = purchasePaymentsCanEdit;
        // Without a register for this provider both callbacks stay unset, and payments are
        // recorded without the period check and the recalculation.
        if (holder->PaymentRegister) {
            form->PaymentCheck() = CashPaymentCheck(holder->PaymentRegister.get());
            // Payments here are written under the invoices' rights (add or edit), as in the invoice list.
            form->OnPaymentsChanged() = CashPaymentsChanged(holder->PaymentRegister.get(), InvoicesCode, {upAdd, upEdit});
        }
        if (mayTransfer) {
            form->NewTransferFunc() = [transfers, companyId] { return transfers->NewTransfer(companyId); };
            form->TransferProc() = [transfers](TTransfer& ATransfer) { return TfrmTransfer::Execute(transfers, ATransfer, false, nullptr); };
            form->CollectiveIdProvider() = collectiveIds;
        }
        // Comes last, after the rights, stores and callbacks above, so that the first load already
        // works with them.
        form->Initialize(holder->Invoices.get(), holder->Purchases.get(), company, 0);
        return form.release();
    };
}

void RegisterSettlementsWindow()
{
    // The reload ignores the document id it is given, because LoadReport builds the whole report
    // anew.
    RegisterDocumentForm<TfrmSettlements>(QStringLiteral("DOCUMENT_SETTLEMENTS"), QStringLiteral("Należności i zobowiązania"),
                                          QStringLiteral("Wybierz firmę - należności i zobowiązania dotyczą wybranej firmy."),
                                          PrepareDocumentSettlements, [](TfrmSettlements& AForm, int) { AForm.LoadReport(); });
}

void RegisterTransferWindows()
{
    RegisterDocumentList<TfrmTransfers>(QStringLiteral("TRANSFERS"), QStringLiteral("Przelewy"),
                                        QStringLiteral("Wybierz firmę - przelewy dotyczą wybranej firmy."), PrepareTransfers,
                                        &TfrmTransfers::ReloadList);
    // No company message is set here, unlike for the transfers: the white list window takes no
    // company from the hub.
    TVerbilDocumentWindow whiteList;
    whiteList.Key = QStringLiteral("WHITE_LIST");
    whiteList.Title = QStringLiteral("Biała lista");
    whiteList.Prepare = PrepareWhiteList;
    RegisterDocumentWindow(whiteList);
}

} // namespace

// Needs no session, since it only fills registries and lists. It is meant to run once: the hooks
// and reminders are appended, so a second call would install each hook and show each reminder
// twice.
void WireVerbilDocuments()
{
    RegisterCashDeskWindows();
    RegisterTransferWindows();
    RegisterSettlementsWindow();
    RegisterPaymentReminderWindow();
    PurchaseListWiring() = WirePurchaseList;
    KsefInboxWiring().BooksStart = InboxBooksStart;
    KsefInboxWiring().Wire = WireKsefInbox;
    InvoiceListWiring() = WireInvoiceList;

    TVerbilDocumentAction bank;
    bank.Name = QStringLiteral("ShowBankStatement");
    bank.Title = QStringLiteral("Wyciąg bankowy");
    bank.CompanyMessage = QStringLiteral("Wybierz firmę - wyciąg bankowy dotyczy wybranej firmy.");
    bank.Run = RunBankStatement;
    RegisterDocumentAction(bank);

    // The calculator has no company message because its action does not use the hub or the chosen
    // company.
    TVerbilDocumentAction interest;
    interest.Name = QStringLiteral("ArrearsInterest");
    interest.Title = QStringLiteral("Kalkulator odsetek");
    interest.Run = RunArrearsInterest;
    RegisterDocumentAction(interest);

    TVerbilDocumentServices& services = VerbilDocumentServices();
    // Each install function is paired with a remove function that takes its callbacks away. An
    // install added without its counterpart would leave a callback holding a pointer to a hub that
    // may be gone.
    services.InstallHooks.push_back(InstallDocumentHooks);
    services.RemoveHooks.push_back(RemoveDocumentHooks);
    services.InstallHooks.push_back(InstallArrearsInterestViewer);
    services.RemoveHooks.push_back(RemoveArrearsInterestViewer);
    // Each reminder is wrapped on its own, so a failure ends only that one, and its prefix tells
    // in the log which of them failed.
    services.Reminders.push_back(GuardedReminder(QStringLiteral("Przypomnienie o fakturach cyklicznych: "), RemindRecurringInvoices));
    services.Reminders.push_back(GuardedReminder(QStringLiteral("Przypomnienie o płatnościach do wysłania: "), RemindPaymentReminders));
    services.Reminders.push_back(GuardedReminder(QStringLiteral("Przypomnienie o obowiązku kasy rejestrującej: "), RemindFiscalObligation));
}
