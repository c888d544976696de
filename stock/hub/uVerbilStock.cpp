/*
 * Joins the stock module to the main window's session. RegisterStockHub fills the shell's hooks:
 * the session hooks make and drop the product repository, the ribbon builder creates a
 * TVerbilStock, and a changed session reaches it through SetSession. From there the tables are
 * ensured, the window registry gets the session, and UpdateLinks rebuilds what invoices and
 * purchases use. ReadyProductRepository ties these steps together: EnsureCatalog sets it once the
 * tables are made, and FinishSession clears it. The window hooks ask the hub at the moment of the
 * call and so follow its session, while an invoice program carries its own copy.
 */
#include "stock/hub/uVerbilStock.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "stock/hub/uStockWindowCatalog.h"
#include "stock/uPurchaseStockSource.h"
#include "ui/uAppDialogs.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <optional>
#include <tuple>

namespace {

const QString StockGroupCaption = QStringLiteral("Towary i magazyn");
const QString CatalogDialogTitle = QStringLiteral("Kartoteka towarów");

// The product repository whose tables were last ensured; the catalogue of a session is ready when the
// session's repository is this very object.
TProductRepository* ReadyProductRepository = nullptr;

// Rethrows the caught exception to reach the text of its type. The pointer must not be null, so
// callers pass std::current_exception() from inside a catch block.
QString StockErrorText(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// ---- the purchase catalogue ------------------------------------------------------------------------------

TVerbilPurchaseCatalog::TVerbilPurchaseCatalog(std::shared_ptr<IPurchaseProductCatalog> ACatalog, std::function<bool()> AReady,
                                               TVerbilCatalogPrepareFunc APrepare)
    : FCatalog(std::move(ACatalog)), FReady(std::move(AReady)), FPrepare(std::move(APrepare))
{
    if (!FCatalog || !FReady || !FPrepare)
        throw EArgumentNilException(QStringLiteral("Kartoteka faktur zakupu wymaga kartoteki i przygotowania tabel modułu."));
}

int TVerbilPurchaseCatalog::CompanyId() { return FCatalog->CompanyId(); }

// Before the tables are ready this is an empty list, without a message and without creating
// anything: merely listing products must not set up the module.
QList<TPurchaseCatalogItem> TVerbilPurchaseCatalog::Products() { return FReady() ? FCatalog->Products() : QList<TPurchaseCatalogItem>(); }

bool TVerbilPurchaseCatalog::Find(int AId, TPurchaseCatalogItem& AProduct)
{
    // Cleared before the readiness test, so a false result never leaves the caller with the
    // product of an earlier search.
    AProduct = TPurchaseCatalogItem();
    return FReady() && FCatalog->Find(AId, AProduct);
}

bool TVerbilPurchaseCatalog::Pick(const TPurchaseCatalogKinds& AKinds, TPurchaseCatalogItem& AProduct)
{
    AProduct = TPurchaseCatalogItem();
    // An empty set of kinds is turned away first, so a call that could pick nothing neither
    // creates tables nor shows an error.
    if (AKinds.empty() || !PrepareWithMessage()) return false;
    return FCatalog->Pick(AKinds, AProduct);
}

bool TVerbilPurchaseCatalog::Edit(TPurchaseCatalogItem& AProduct)
{
    // The right is tested before the preparation: a user who may not add gets a plain false, with
    // no tables made on the way.
    if (!FCatalog->CanAdd() || !PrepareWithMessage()) return false;
    return FCatalog->Edit(AProduct);
}

void TVerbilPurchaseCatalog::Save(TPurchaseCatalogItem& AProduct)
{
    // Without the right the inner catalogue gives its own refusal.
    if (FCatalog->CanAdd()) PrepareOrRaise();
    // Reached only when the preparation succeeded or the right is missing; a failed preparation
    // has already left with EPurchaseCatalogError, so nothing is written to tables that are not
    // there.
    FCatalog->Save(AProduct);
}

bool TVerbilPurchaseCatalog::CanAdd() { return FCatalog->CanAdd(); }

QString TVerbilPurchaseCatalog::NextCode(TPurchaseCatalogKind AKind)
{
    // A code can be worked out only from existing tables, and a QString result has no room for a
    // failure, hence the exception.
    PrepareOrRaise();
    return FCatalog->NextCode(AKind);
}

// The common gate of Pick, Edit, Save and NextCode: true when the tables are ready or could be
// made ready now. On false AError is never empty.
bool TVerbilPurchaseCatalog::Prepared(QString& AError)
{
    AError.clear();
    if (FReady() || FPrepare(AError)) return true;
    // A preparation may fail without a text, as the one given by UpdateLinks does once the hub is
    // gone; the user would otherwise see an empty error box.
    if (AError.isEmpty()) AError = QStringLiteral("Kartoteka towarów i usług jest niedostępna.");
    return false;
}

bool TVerbilPurchaseCatalog::PrepareWithMessage()
{
    QString error;
    if (Prepared(error)) return true;
    ShowError(error, CatalogDialogTitle);
    return false;
}

void TVerbilPurchaseCatalog::PrepareOrRaise()
{
    QString error;
    // The purchase side's own error type: its callers report it where the line is.
    if (!Prepared(error)) throw EPurchaseCatalogError(error);
}

TStockPurchaseCatalogFunc& StockPurchaseCatalogFactory()
{
    // Local to the function, so it exists at the first call, even one made while other units are
    // still being initialised.
    static TStockPurchaseCatalogFunc factory;
    return factory;
}

TInvoiceProductLookupFunc PreparedLookup(TInvoiceProductLookupFunc ALookup, std::function<bool()> APrepare)
{
    // The result always tests as set, even around an empty ALookup. Callers that treat an empty
    // look-up as "no catalogue" must therefore test before wrapping.
    return [ALookup = std::move(ALookup), APrepare = std::move(APrepare)](TInvoiceLine& ALine, TInvoiceCalculation ACalculation) {
        // An empty APrepare means no preparation is needed; a failed one ends here, before ALookup
        // can touch the line.
        if (APrepare && !APrepare()) return false;
        return ALookup && ALookup(ALine, ACalculation);
    };
}

TInvoiceBuyerProductLookupFunc PreparedBuyerLookup(TInvoiceBuyerProductLookupFunc ALookup, std::function<bool()> APrepare)
{
    return [ALookup = std::move(ALookup), APrepare = std::move(APrepare)](int AContractorId) {
        // The buyer's look-up is obtained at once, but the preparation waits inside the wrapper
        // until a line is really looked up. Without ALookup the wrapper simply answers false.
        return PreparedLookup(ALookup ? ALookup(AContractorId) : TInvoiceProductLookupFunc(), APrepare);
    };
}

// ---- class operations --------------------------------------------------------------------------------------

void TVerbilStock::RegisterFunctions()
{
    // The code PRODUCTS stands for the whole set: once it is registered, a repeated call adds
    // nothing.
    if (!IsAppFunctionRegistered(QStringLiteral("PRODUCTS"))) RegisterStockFunctions(QStringLiteral("Kartoteki"));
}

bool TVerbilStock::PrepareSession(TVerbilSession& ASession, QString& AError)
{
    AError.clear();
    // True does not promise a repository: it is also the answer for a session without a
    // connection, and a repository already made is kept. Users of the session must test Products.
    if (!SessionConnected(ASession) || ASession.Products) return true;
    TDbConnection& connection = ASession.Database->UniConnection();
    // Another engine runs without the catalogue.
    if (!TProductRepository::IsSupportedProvider(connection.ProviderName())) return true;
    try {
        ASession.Products = std::make_shared<TProductRepository>(&connection);
        return true;
    } catch (...) {
        AError = QStringLiteral("Nie można przygotować kartoteki towarów i magazynu: ") + StockErrorText(std::current_exception());
        return false;
    }
}

void TVerbilStock::FinishSession(TVerbilSession& ASession)
{
    // The mark is a bare address, so it goes before the repository does. Left behind, it could
    // match a new repository placed at the same address, whose tables would then pass as ready.
    if (ReadyProductRepository == ASession.Products.get()) ReadyProductRepository = nullptr;
    ASession.Products.reset();
}

// Says that the session has a company and a repository, not that the tables exist; that is the
// question of CatalogReady.
bool TVerbilStock::HasCatalog(const TVerbilSession& ASession) { return SessionHasCompany(ASession) && ASession.Products; }

bool TVerbilStock::CatalogReady(const TVerbilSession& ASession)
{
    // The null test matters: without it a session with no repository would equal an empty mark and
    // count as ready.
    return ASession.Products && ASession.Products.get() == ReadyProductRepository;
}

bool TVerbilStock::EnsureCatalog(const TVerbilSession& ASession, QString& AError)
{
    AError.clear();
    if (!SessionHasCompany(ASession)) {
        AError = QStringLiteral("Wybierz firmę - kartoteka towarów i magazyn dotyczą wybranej firmy.");
        return false;
    }
    if (!ASession.Products) {
        AError = QStringLiteral("Kartoteka towarów i magazyn są obsługiwane w bazach SQL Server i SQLite.");
        return false;
    }
    // From here on a repeated call costs one comparison, so windows and look-ups may ask before
    // every use.
    if (CatalogReady(ASession)) return true;
    try {
        // Read before CreateSchema, after which the answer would be true in any case; it decides
        // only whether the first use is logged.
        const bool existed = ASession.Products->SchemaExists();
        ASession.Products->CreateSchema();
        // Set only after CreateSchema has returned. If that throws, the mark stays as it was and
        // the next call tries again.
        ReadyProductRepository = ASession.Products.get();
        if (!existed)
            LogInfoFmt(QStringLiteral("Założono tabele modułu Towary (pierwsze użycie kartoteki towarów przez firmę %s)."),
                       ASession.Company.ShortName);
        return true;
    } catch (...) {
        AError = QStringLiteral("Nie można przygotować tabel kartoteki towarów i magazynu: ") + StockErrorText(std::current_exception());
        LogError(AError);
        return false;
    }
}

QStringList TVerbilStock::TabKeys()
{
    QStringList keys;
    // Entries() rather than AllEntries(): a window not built into the program gets no tab key.
    for (const TStockWindowEntry& entry : TStockWindows::Entries()) keys.append(entry.Key);
    return keys;
}

// ---- the instance ------------------------------------------------------------------------------------------

TVerbilStock::TVerbilStock(QObject* AOwner, TVerbilDocuments* ADocuments) : QObject(AOwner), FDocuments(ADocuments)
{
    if (!ADocuments) throw EArgumentNilException(QStringLiteral("Magazyn programu wymaga okien dokumentów."));
    // The session gets a defined empty state before any hook that reads it is handed out.
    ClearSession(FSession);
    // Hooks handed on to windows may outlive the hub: they ask it through a guarded pointer.
    const QPointer<TVerbilStock> self(this);
    FWindows = new TStockWindows(this);
    FWindows->HasInvoices = true;
    FWindows->Connected = [self] { return self && SessionConnected(self->FSession); };
    // The level is ignored here and in Prepare: catalogue, stock and trade windows share one
    // condition and one set of tables.
    FWindows->Visible = [self](TStockWindowLevel) { return self && HasCatalog(self->FSession); };
    FWindows->Prepare = [self](TStockWindowLevel, QString& AMessage) { return self && EnsureCatalog(self->FSession, AMessage); };
    FWindows->Parties = [self] { return self ? self->StockParties() : TStockParties(); };
    FWindows->PurchaseSource = [self] { return self ? self->PurchaseSource() : nullptr; };
    FWindows->JpkMagInvoices = [self](TStockSource ASource, int AId, TStockJpkMagInvoice& AInvoice) {
        if (self) return self->JpkMagInvoice(ASource, AId, AInvoice);
        // With the hub gone the output is still cleared, so the caller sees the same blank record
        // as after a failed search.
        AInvoice = TStockJpkMagInvoice();
        return false;
    };
    FWindows->JpkMagTaxOffice = [self] { return self && self->FDocuments ? self->FDocuments->CompanyTaxOfficeCode() : QString(); };
    // Answers with a repository only when the tables are already there and never creates them. The
    // session is read at each call, so the hook need not be installed again when the company
    // changes.
    TInvoiceStockLinks::InstallInvoiceHook([self]() -> TProductRepository* {
        if (!self || !HasStock(self->FSession) || !CatalogReady(self->FSession)) return nullptr;
        return self->FSession.Products.get();
    });
}

TVerbilStock::~TVerbilStock()
{
    // These registrations live outside the hub and would stay after it, so its end takes them
    // down.
    TInvoiceStockLinks::Clear();
    SetPurchaseProductCatalog(nullptr);
}

void TVerbilStock::BuildBar(TVerbilRibbonContext* ARibbon, TMenuPermissions* APermissions)
{
    if (!ARibbon || !ARibbon->Layout)
        throw EArgumentNilException(QStringLiteral("Grupa „Towary i magazyn” wymaga menedżera pasków wstążki."));
    // No window built yet: no group, rather than an empty one.
    if (FWindows->EntryList().isEmpty()) return;
    // The context's own Group function takes precedence; the bar is added straight to the layout
    // only when that function is unset.
    FBar = ARibbon->Group ? ARibbon->Group(StockGroupCaption) : ARibbon->Layout->AddBar(StockGroupCaption);
    for (QAction* button : FWindows->AddButtons(ARibbon->Layout, FBar, APermissions))
        if (ARibbon->AddItem) ARibbon->AddItem(button->objectName(), FBar, button);
    if (APermissions) APermissions->AddContainer(FBar);
}

void TVerbilStock::SetSession(const TVerbilSession& ASession)
{
    // Both belong to the previous company.
    FJpkInvoices.reset();
    FJpkPurchases.reset();
    // The two repositories above use the connection of the old session's database, so they must be
    // gone before this assignment can release it.
    FSession = ASession;
    // Done before UpdateLinks, which gives the document invoicing its repository only when the
    // tables are ready.
    if (HasCatalog(FSession) && !CatalogReady(FSession)) {
        // The failure is in the log; opening a window or picking an item tries again and shows it.
        QString error;
        EnsureCatalog(FSession, error);
    }
    // The registry must know the session first, because UpdateLinks asks it for Access().
    FWindows->SetSession(FSession.Products.get(), FSession.Company, FSession.User);
    UpdateLinks();
}

// Gathers what the invoice side needs. AProducts may be null, which yields a program without a
// catalogue; without a company the invoice and contractor functions stay unset as well.
TInvoiceStockProgram TVerbilStock::InvoiceProgram(TProductRepository* AProducts) const
{
    TInvoiceStockProgram program;
    program.Products = AProducts;
    program.Company = FSession.Company;
    program.User = FSession.User;
    program.CanCreateInvoices =
        SessionCanEditCompany(FSession) && FSession.User.HasPermission(QStringLiteral("INVOICES"), TUserPermission::upAdd);
    if (SessionHasCompany(FSession)) {
        // The documents hub knows no invoices: the repository of the session's connection and company is made here.
        program.Invoices = [session = FSession](std::unique_ptr<TInvoiceRepository>& ARepository) {
            // Tests the captured copy of the session, not the hub's present one: a program made
            // for company 3 keeps opening invoices of company 3 after the hub has moved on to
            // company 5.
            if (!SessionConnected(session) || !SessionHasCompany(session)) return false;
            ARepository = std::make_unique<TInvoiceRepository>(&session.Database->UniConnection(), session.Company.Id);
            return true;
        };
        // Guarded, since the functions of the program can be kept longer than the documents hub
        // lives.
        const QPointer<TVerbilDocuments> documents(FDocuments);
        program.Contractors = [documents]() -> TContractorRepository* { return documents ? documents->ContractorRepository() : nullptr; };
        program.DraftOwner = FDocuments->DraftOwner();
        program.OnInvoiceSaved = [documents] {
            if (documents) documents->RefreshDocumentTabs();
        };
    }
    return program;
}

bool TVerbilStock::PrepareWithMessage() const
{
    QString error;
    if (EnsureCatalog(FSession, error)) return true;
    ShowError(error, CatalogDialogTitle);
    return false;
}

// Builds two programs from one session. The first carries the repository as soon as there is one,
// because its look-ups prepare the tables themselves; the second, for invoicing from documents and
// orders, carries it only when the tables are ready.
void TVerbilStock::UpdateLinks()
{
    const QPointer<TVerbilStock> self(this);
    const TInvoiceStockProgram catalog = InvoiceProgram(HasCatalog(FSession) ? FSession.Products.get() : nullptr);
    TInvoiceStockLinks::Apply(catalog);
    const auto prepare = [self] { return self && self->PrepareWithMessage(); };
    // Read after Apply, so what Apply left is what gets wrapped. An empty look-up stays empty:
    // wrapped, it would test as set and pass the condition for the purchase catalogue below.
    if (InvoiceProductLookup()) InvoiceProductLookup() = PreparedLookup(InvoiceProductLookup(), prepare);
    if (InvoiceBuyerProductLookup()) InvoiceBuyerProductLookup() = PreparedBuyerLookup(InvoiceBuyerProductLookup(), prepare);

    // If creating the tables failed, catalog.Products is set while stock.Products is null.
    const TInvoiceStockProgram stock =
        InvoiceProgram(HasStock(FSession) && CatalogReady(FSession) ? FSession.Products.get() : nullptr);
    FWindows->Invoicing = TInvoiceStockLinks::DocumentInvoicing(stock);
    FWindows->OrderInvoicing = TInvoiceStockLinks::OrderInvoicing(stock);

    std::shared_ptr<IPurchaseProductCatalog> inner;
    if (InvoiceProductLookup() && StockPurchaseCatalogFactory())
        inner = StockPurchaseCatalogFactory()(catalog.Products, FSession.Company, FWindows->Access(),
                                              FSession.User.HasPermission(QStringLiteral("STOCK"), TUserPermission::upView));
    if (!inner) {
        // Also replaces the catalogue of the previous session, which must not go on serving
        // purchases of the new one.
        SetPurchaseProductCatalog(nullptr);
        return;
    }
    // Readiness is asked at each call, so this object starts to list products once the tables are
    // made, without being built again.
    SetPurchaseProductCatalog(std::make_shared<TVerbilPurchaseCatalog>(
        inner, [self] { return self && CatalogReady(self->FSession); },
        [self](QString& AError) {
            if (self) return EnsureCatalog(self->FSession, AError);
            AError.clear();
            return false;
        }));
}

TStockParties TVerbilStock::StockParties()
{
    TStockParties parties;
    TContractorRepository* contractors = FDocuments->ContractorRepository();
    // Without a contractor repository the list is empty, not an error.
    if (!contractors) return parties;
    for (const TContractor& contractor : contractors->GetContractors(true))
        parties.append(TStockParty::Make(contractor.Id, contractor.Name, contractor.TaxId));
    return parties;
}

// Null means that no import can be offered: no connection or company, no right to view purchases,
// or an engine the purchase repository does not support. Each call makes a new source with the
// edit right of that moment.
std::shared_ptr<IStockPurchaseSource> TVerbilStock::PurchaseSource() const
{
    if (!SessionConnected(FSession) || !SessionHasCompany(FSession)
        || !FSession.User.HasPermission(QStringLiteral("PURCHASES"), TUserPermission::upView))
        return nullptr;
    TDbConnection& connection = FSession.Database->UniConnection();
    if (!TPurchaseRepository::IsSupportedProvider(connection.ProviderName())) return nullptr;
    return std::make_shared<TPurchaseStockSource>(&connection, FSession.Company.Id,
                                                  FSession.User.HasPermission(QStringLiteral("PURCHASES"), TUserPermission::upEdit));
}

// True only when the invoice was found. AInvoice is blank after a failed search, an id of 0 or
// less, or a source other than a sales or purchase invoice.
bool TVerbilStock::JpkMagInvoice(TStockSource ASource, int ASourceId, TStockJpkMagInvoice& AInvoice)
{
    AInvoice = TStockJpkMagInvoice();
    if (!SessionConnected(FSession) || !SessionHasCompany(FSession) || ASourceId <= 0) return false;
    TDbConnection& connection = FSession.Database->UniConnection();
    if (ASource == TStockSource::ssSalesInvoice) {
        // Made at the first sales invoice and kept for the next ones, as below for purchases;
        // SetSession drops both, because the company id is fixed here.
        if (!FJpkInvoices) FJpkInvoices = std::make_unique<TInvoiceRepository>(&connection, FSession.Company.Id);
        TInvoice invoice;
        if (!FJpkInvoices->FindById(ASourceId, invoice)) return false;
        AInvoice.Number = invoice.Number;
        AInvoice.Date = invoice.IssueDate;
        AInvoice.KsefNumber = invoice.EffectiveKsefNumber();
        AInvoice.PartyName = invoice.Party(TInvoicePartyKind::ipkBuyer).Name;
        return true;
    }
    if (ASource == TStockSource::ssPurchaseInvoice) {
        if (!FJpkPurchases) FJpkPurchases = std::make_unique<TPurchaseRepository>(&connection, FSession.Company.Id);
        TPurchaseInvoice purchase;
        if (!FJpkPurchases->FindById(ASourceId, purchase)) return false;
        AInvoice.Number = purchase.Number;
        AInvoice.Date = purchase.IssueDate;
        // The number is passed on only when the marker says there is one; otherwise the field
        // stays blank from the reset above.
        if (purchase.KsefMarker == TJpkKsefMarker::jkmKsefNumber) AInvoice.KsefNumber = purchase.KsefNumber;
        AInvoice.PartyName = purchase.SupplierName;
        return true;
    }
    return false;
}

// ---- the running program -------------------------------------------------------------------------------------

namespace {

// What of a session the hub follows: the user, the company and the stores it is bound to.
using TStockSessionMark = std::tuple<qint32, qint32, const TdmDatabase*, bool, const TProductRepository*>;

// Shared by the three functions registered below. The pointer is guarded because the hub's owner
// may delete it before the release is called.
struct TStockHubWiring {
    QPointer<TVerbilStock> Hub;
    // The main window tells of its session far more often than the session changes.
    std::optional<TStockSessionMark> Told;
};

} // namespace

// Only fills hooks; a hub appears when the ribbon builder runs.
void RegisterStockHub()
{
    BindStockWindowCatalog();
    RegisterInvoiceUsageCheck();
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterStockFunctions = TVerbilStock::RegisterFunctions;
    hooks.StockPrepareSession = TVerbilStock::PrepareSession;
    hooks.StockFinishSession = TVerbilStock::FinishSession;
    auto wiring = std::make_shared<TStockHubWiring>();
    VerbilRibbonBuilders().push_back([wiring](TVerbilRibbonContext& AContext) {
        // The permissions object becomes the hub's owner, so the hub cannot outlive it.
        auto* hub = new TVerbilStock(AContext.Permissions, AContext.Documents);
        wiring->Hub = hub;
        // A new hub has received no session yet. With the old mark kept, an unchanged session
        // would be skipped and the hub would stay empty.
        wiring->Told.reset();
        hub->BuildBar(&AContext, AContext.Permissions);
    });
    VerbilMainHooks().StockSessionChanged = [wiring](const TVerbilSession& ASession) {
        const TStockSessionMark mark{ASession.User.Id, ASession.Company.Id, ASession.Database.get(), SessionConnected(ASession),
                                     ASession.Products.get()};
        // Told with user 7 and company 3, a second notice of the same is dropped, while company 5
        // goes through. An empty Told equals no mark, so the first notice always passes to an
        // existing hub.
        if (!wiring->Hub || wiring->Told == mark) return;
        // Noted before the call, so the same session told again while SetSession is running stops
        // at the test above.
        wiring->Told = mark;
        wiring->Hub->SetSession(ASession);
    };
    VerbilMainHooks().StockRelease = [wiring] {
        wiring->Told.reset();
        // Harmless when the owner has already deleted the hub, as the pointer is then null; a hub
        // deleted here also leaves its owner's list of children.
        delete wiring->Hub.data();
    };
}

// The functions put into the shell's hooks stay in place.
void UnregisterStockHub() { UnregisterInvoiceUsageCheck(); }

