/*
 * Opens the accounting books over the program's connection and wires them into hooks shared by the
 * whole process, then takes that wiring out again on destruction. The constructor builds the
 * repositories in order of dependence, LinkModules installs sources, schema stores, purchase hooks
 * and registered extensions, and UnlinkModules removes them while the repositories still exist.
 * The selected company decides which year, settings and source registry are served, and the
 * selected user which access rights. The registry is built on first use and dropped when the
 * company, the sources or the builder change, so a reference to it must not be kept across those
 * calls.
 */
#include "ledger/links/uKrLinkContext.h"
#include "refdata/schemas/uFormVersions.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "efiling/uKrLinkSubmission.h"
#include "ledger/cit/uKrCit8Xml.h"
#include "ledger/cit/uKrCitIncomeTaxSource.h"
#include "ledger/cit/uKrCitPosting.h"
#include "ledger/cit/uKrCitTransfer.h"
#include "ledger/cit/uKrCitStatementTaxSource.h"
#include "ledger/cit/uKrCitProviderSet.h"
#include "ledger/links/uKrLinkCit.h"
#include "ledger/links/uKrLinkPurchaseAccounts.h"
#include "ledger/links/uKrLinkPurchaseRevert.h"
#include "ledger/links/uKrLinkSources.h"
#include "ledger/links/uVerbilFixedAssetCompanyData.h"
#include "ledger/statements/uKrJpkStAssetSource.h"
#include "ledger/posting/uKrClosingSettlements.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "platform/rtl/Format.h"
#include "ledger/statements/uKrJpkStXml.h"
#include "ledger/statements/uKrJpkXml.h"
#include "ledger/statements/uKrStatementValidator.h"

#include <algorithm>

namespace {

QList<TKrBooksContext::TExtension>& KrContextExtensions()
{
    // A function-local static is built on first use, so code registering an extension during
    // static initialisation finds a ready list whatever the initialisation order.
    static QList<TKrBooksContext::TExtension> extensions;
    return extensions;
}

bool KrSameExtensionName(const QString& A, const QString& B)
{
    // Outer spaces and letter case don't count: " Fx " and "fx" name the same extension, so the
    // second registration replaces the first.
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void TKrBooksContext::RegisterExtension(const QString& AName, TKrContextExtensionProc ALink, TKrContextExtensionProc AUnlink)
{
    // The name is tested before the list is touched, so a refused call leaves the existing
    // registrations as they were.
    if (AName.trimmed().isEmpty())
        throw EArgumentException(QStringLiteral("Rozszerzenie kontekstu ksiąg wymaga nazwy."));
    // A repeated name moves to the end instead of keeping its place: with A and B listed,
    // registering A again gives B, A, and A then links last. Contexts that already exist are not
    // linked here; they ran their Link calls in the constructor.
    UnregisterExtension(AName);
    KrContextExtensions() << TExtension{AName.trimmed(), std::move(ALink), std::move(AUnlink)};
}

void TKrBooksContext::UnregisterExtension(const QString& AName)
{
    QList<TExtension>& list = KrContextExtensions();
    // Only the list entry goes. Its Unlink procedure is not called here, and an unknown name
    // changes nothing.
    list.removeIf([&](const TExtension& E) { return KrSameExtensionName(E.Name, AName); });
}

bool TKrBooksContext::HasExtension(const QString& AName)
{
    const QList<TExtension>& list = KrContextExtensions();
    return std::any_of(list.begin(), list.end(), [&](const TExtension& E) { return KrSameExtensionName(E.Name, AName); });
}

bool TKrBooksContext::IsSupportedConnection(const TDbConnection* AConnection)
{
    if (!AConnection)
        return false;
    const QString provider = AConnection->ProviderName();
    return provider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0 || provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
}

QString TKrBooksContext::UnsupportedText(const QString& AProgramTitle, const QString& AProvider)
{
    return Format(QStringLiteral("Księgi rachunkowe działają tylko na bazie MS SQL Server (baza programu %s: %s). Moduł ksiąg jest niedostępny - "
                                 "pozostałe funkcje programu działają bez zmian. Aby prowadzić księgi, przenieś dane do bazy MS SQL Server (okno "
                                 "„Połączenia z bazą”)."),
                  AProgramTitle, AProvider.trimmed().isEmpty() ? QStringLiteral("-") : AProvider);
}

std::shared_ptr<IKrPostingStore> TKrBooksContext::PostingStore() const
{
    // Each call makes a new store holding a raw pointer to the context's journals, so the caller
    // must let it go before the context is destroyed.
    return std::make_shared<TKrJournalPostingStore>(FJournals.get(), TKrReversalKind::krkRed);
}

TKrBooksContext::TKrBooksContext(const TKrProgramData& AData)
{
    // Both checks run before any repository or hook exists, so throwing here leaves nothing to
    // unlink.
    if (!AData.Connection)
        throw EArgumentNilException(QString::fromUtf8("Księgi rachunkowe wymagają połączenia z bazą danych programu."));
    if (!AData.Companies)
        throw EArgumentNilException(QString::fromUtf8("Księgi rachunkowe wymagają repozytorium firm programu."));
    FData = AData;
    // Each repository takes a raw pointer to one made above it: books, then journals, then
    // settlements, then valuations. Moving a line up past the one it depends on would hand over a
    // null pointer.
    FBooks = std::make_unique<TKrRepository>(FData.Connection, FData.Companies);
    FJournals = std::make_unique<TKrJournalRepository>(FBooks.get());
    FSettlements = std::make_unique<TKrSettlementRepository>(FJournals.get());
    FValuations = std::make_unique<TKrFxValuationRepository>(FSettlements.get());
    FSchemes = std::make_unique<TKrSchemeRepository>(FBooks.get());
    // FCitStore keeps the concrete type for schema creation and linking, while FCit shares the
    // same object. The two JPK pairs below work alike, and an object dies only when its last owner
    // lets go.
    FCitStore = std::make_shared<TKrCitRepository>(FBooks.get());
    FCit = FCitStore;
    // Has to exist before the statements, whose turnover source captures this raw pointer. For the
    // same reason the destructor drops FStatements before FClosing.
    FClosing = std::make_unique<TKrYearClosingRepository>(FJournals.get());
    FAccruals = std::make_unique<TKrAccrualRepository>(FJournals.get());
    // The statements read the closed year's tax and liability but not the closing's moves onto the result.
    FStatements = std::make_unique<TKrStatementRepository>(
        FBooks.get(), FJournals->TurnoverSource([closing = FClosing.get()](qint32 AYearId) { return closing->TransferDocumentIds(AYearId); }));
    FJpkStore = std::make_shared<TKrJpkRepository>(FBooks.get());
    FJpk = FJpkStore;
    FJpkStStore = std::make_shared<TKrJpkStRepository>(FBooks.get());
    FJpkSt = FJpkStStore;
    FPolicies = std::make_unique<TKrPolicyRepository>(FBooks.get());
    FFixedAssets = std::make_unique<TFixedAssetRepository>(
        FData.Connection, std::make_shared<TVerbilFixedAssetCompanyData>(FData.Connection, FBooks.get()));
    FFixedAssetBalance = std::make_unique<TFixedAssetBalanceRepository>(FFixedAssets.get());
    FSettings = std::make_unique<TKrSourceSettingsRepository>(FBooks.get());
    try {
        LinkModules();
    } catch (...) {
        // No destructor runs for a constructor that throws: nothing registered may point at this context.
        UnlinkModules();
        // The members built so far are then destroyed by the language in reverse order of
        // declaration, not by the resets in the destructor's body.
        throw;
    }
}

TKrBooksContext::~TKrBooksContext()
{
    // Comes before the resets because unlinking still uses the journals, and the extensions
    // receive a whole context.
    UnlinkModules();
    // The registry's sources and the modules' stores may read through the repositories: they go first,
    // the books last.
    FCit.reset();
    FJpk.reset();
    FJpkSt.reset();
    FRegistry.reset();
    FSettings.reset();
    // Holds a pointer to FFixedAssets, so it goes before it.
    FFixedAssetBalance.reset();
    FFixedAssets.reset();
    FJpkStStore.reset();
    FJpkStore.reset();
    FPolicies.reset();
    FStatements.reset();
    FAccruals.reset();
    FClosing.reset();
    FSchemes.reset();
    FCitStore.reset();
    FValuations.reset();
    FSettlements.reset();
    FJournals.reset();
    FBooks.reset();
}

// The yearly form-version check of the schema register for the ledger's files: the caller names the form
// (structure) and the one schema it supports.
static TKrFormCheck KrYearlyFormCheck(const QString& AFormCode, const QString& AFormName, const QString&, TDateTime APeriodStart, TDateTime)
{
    // Only the start of the period is checked, as a yearly form; the unnamed parameters just fit
    // the checker's signature.
    const TFormVersionCheck check = CheckFormVersion(AFormCode, APeriodStart, {AFormName}, TFormPeriodKind::fpkYear);
    TKrFormCheck r = InitKrFormCheck();
    switch (check.Status) {
    case TFormVersionStatus::fvsCurrent: r.State = kfsCurrent; break;
    case TFormVersionStatus::fvsNewerForm: r.State = kfsNewer; break;
    case TFormVersionStatus::fvsExpired: r.State = kfsExpired; break;
    // Statuses not listed above all end up as kfsNoForm, including one added to the enum later.
    default: r.State = kfsNoForm; break;
    }
    if (r.State != kfsCurrent)
        r.Text = check.Message();
    return r;
}

// The purchases ask the books for line accounts and take the purchase's buffered documents out of the
// journal when an approval is withdrawn, while this context exists.
void TKrBooksContext::LinkModules()
{
    // The closing carries the open settlement items into the next year's opening balance, and takes the
    // year's income tax from the CIT module over the journals' turnovers.
    if (FData.Schemas) {
        // These stores are global, so a later context with its own schemas replaces them; that is
        // why UnlinkModules compares before clearing. Without schemas, whatever was set before
        // stays.
        SetKrCit8SchemaRepository(FData.Schemas);
        SetKrJpkSchemaRepository(FData.Schemas);
        SetKrJpkStSchemaRepository(FData.Schemas);
        SetKrStatementSchemaRepository(FData.Schemas);
    }
    FClosing->SetOpenItems(TKrClosingSettlements::OpenItems(FSettlements.get()));
    FClosing->SetIncomeTaxSource(std::make_shared<TKrCitIncomeTaxSource>(FCitStore.get(), FJournals->TurnoverSource()));
    // The statement's tax reconciliation reads the same CIT store and turnovers.
    FStatements->SetTaxSource(std::make_shared<TKrCitStatementTaxSource>(FCitStore.get(), FJournals->TurnoverSource()));
    // The automatic CIT adjustments read the books through this context's repositories while it lives.
    RegisterCitProviders(TKrLinkCit::Sources(this));
    TKrPurchaseAccounts::Register();
    TKrPurchaseRevert::Register(FJournals.get());
    // An opening balance refused on a dictionary account names the analytic accounts of its items.
    FJournals->SetDictionaryFunction([this] { return Dictionary(); });
    SetKrFormChecker(&KrYearlyFormCheck);
    // On a copy: an extension may register or unregister others while it links.
    for (const TExtension& e : QList<TExtension>(KrContextExtensions()))
        if (e.Link)
            e.Link(*this);
}

void TKrBooksContext::UnlinkModules()
{
    // Again a copy, since an Unlink procedure may change the list.
    const QList<TExtension> extensions = KrContextExtensions();
    // Runs backwards, so extensions linked as A, B are unlinked as B, A and a later one can still
    // rely on an earlier one. After a failed LinkModules this also reaches extensions whose Link
    // never ran, so an Unlink procedure must cope with that.
    for (auto e = extensions.crbegin(); e != extensions.crend(); ++e)
        if (e->Unlink)
            e->Unlink(*this);
    SetKrFormChecker(nullptr);
    TKrPurchaseAccounts::Unregister();
    if (FJournals) {
        TKrPurchaseRevert::Unregister(FJournals.get());
        FJournals->SetDictionaryFunction(nullptr);
    }
    UnregisterCitProviders();
    if (FClosing) {
        // The source was built on raw pointers to the CIT store and the journals, so it has to go
        // before they do.
        FClosing->SetIncomeTaxSource(nullptr);
        FClosing->SetOpenItems(nullptr);
    }
    if (FStatements)
        FStatements->SetTaxSource(nullptr);
    // Another context may have set its own store since.
    if (FData.Schemas && KrCit8SchemaRepository() == FData.Schemas)
        SetKrCit8SchemaRepository(nullptr);
    if (FData.Schemas && KrJpkSchemaRepository() == FData.Schemas)
        SetKrJpkSchemaRepository(nullptr);
    if (FData.Schemas && KrJpkStSchemaRepository() == FData.Schemas)
        SetKrJpkStSchemaRepository(nullptr);
    if (FData.Schemas && KrStatementSchemaRepository() == FData.Schemas)
        SetKrStatementSchemaRepository(nullptr);
}

std::shared_ptr<IKrCitTaxPosting> TKrBooksContext::CitPosting() const
{
    return std::make_shared<TKrCitJournalPosting>(FJournals.get());
}

std::shared_ptr<IKrCitTransferTarget> TKrBooksContext::CitTransfer() const
{
    // Null means the program offers no transfers; callers must test for it.
    if (!FData.Transfers)
        return nullptr;
    return std::make_shared<TKrCitTransferServiceTarget>(FData.Transfers);
}

TKrPolicySystemInfo TKrBooksContext::PolicySystem() const { return FPolicies->DetectSystem(FData.ProgramTitle); }

void TKrBooksContext::CreateSchema()
{
    // The books and journals come first, as most of the others are built on them. An exception is
    // not caught, so the schemas after the failing one are not created.
    FBooks->CreateSchema();
    FJournals->CreateSchema();
    FSettlements->CreateSchema();
    FSchemes->CreateSchema();
    FCitStore->CreateSchema();
    FClosing->CreateSchema();
    FStatements->CreateSchema();
    FJpkStore->CreateSchema();
    FJpkStStore->CreateSchema();
    FPolicies->CreateSchema();
    FAccruals->CreateSchema();
    FFixedAssetBalance->CreateSchema();
    FSettings->CreateSchema();
}

void TKrBooksContext::SetCompany(const TCompany& ACompany)
{
    // The registry was built from the old company's settings. Going from company 5 to 7 drops it;
    // setting 5 again refreshes only the company data and keeps the registry.
    if (ACompany.Id != FCompany.Id)
        FRegistry.reset();
    FCompany = ACompany;
}

void TKrBooksContext::SetUser(const TUser& AUser) { FUser = AUser; }

IKrSubmission& TKrBooksContext::Submission() { return *SharedSubmission(); }

std::shared_ptr<IKrSubmission> TKrBooksContext::SharedSubmission()
{
    // A submission supplied by the program wins; otherwise one is made on first use and kept, so
    // repeated calls share it.
    if (FData.Submission)
        return FData.Submission;
    if (!FSubmission)
        FSubmission = std::make_shared<TKrGatewaySubmission>(FData.Companies);
    return FSubmission;
}

// The program may supply its own clock; the time of day is cut off so that year lookups work on
// whole days.
TDateTime TKrBooksContext::Today() const { return DateOf(FData.Today ? FData.Today() : Date()); }

bool TKrBooksContext::IsConnected() const { return FData.Connection->Connected(); }

// The order matters: the database is asked about the schema only once a company is chosen and the
// connection is up.
bool TKrBooksContext::CanReadBooks() { return HasCompany() && IsConnected() && FBooks->SchemaExists(); }

bool TKrBooksContext::HasBooksYear(TDateTime ADate)
{
    if (!CanReadBooks())
        return false;
    TKrYear year;
    // A zero date means today, here and in CurrentYear.
    return FBooks->FindYearForDate(FCompany.Id, ADate == 0 ? Today() : DateOf(ADate), year);
}

bool TKrBooksContext::CurrentYear(TKrYear& AYear, TDateTime ADate)
{
    // Cleared first, so the caller never sees an earlier year when the books can't be read.
    AYear = TKrYear();
    if (!CanReadBooks())
        return false;
    if (FBooks->FindYearForDate(FCompany.Id, ADate == 0 ? Today() : DateOf(ADate), AYear))
        return true;
    // With no year covering the date, LastYear answers instead, so a true result doesn't prove
    // that the date lies in AYear. HasBooksYear is the strict test.
    return FBooks->LastYear(FCompany.Id, AYear);
}

bool TKrBooksContext::CheckAvailable(QString& AMessage) const
{
    AMessage.clear();
    // Only the first obstacle is reported, the connection before the company. The books' schema is
    // not tested here, unlike in CanReadBooks.
    if (!IsConnected())
        AMessage = QString::fromUtf8("Brak połączenia z bazą danych programu.");
    else if (!HasCompany())
        AMessage = QString::fromUtf8("Wybierz firmę - księgi rachunkowe dotyczą wybranej firmy.");
    return AMessage.isEmpty();
}

// Id 0 stands for no user: the result is then the default-constructed access and the user's rights
// are not consulted. The four getters below follow the same rule.
TKrAccess TKrBooksContext::BooksAccess() const { return FUser.Id == 0 ? TKrAccess() : KrAccessForUser(FUser); }

TKrCitAccess TKrBooksContext::CitAccess() const { return FUser.Id == 0 ? TKrCitAccess() : TKrCitAccess::Create(FUser); }

TKrJpkAccess TKrBooksContext::JpkAccess() const { return FUser.Id == 0 ? TKrJpkAccess() : TKrJpkAccess::ForUser(FUser); }

TKrClosingAccess TKrBooksContext::ClosingAccess() const { return FUser.Id == 0 ? TKrClosingAccess() : KrClosingAccessOf(FUser); }

TKrAccrualAccess TKrBooksContext::AccrualAccess() const { return FUser.Id == 0 ? TKrAccrualAccess() : TKrAccrualAccess::ForUser(FUser); }

bool TKrBooksContext::HasPermission(const QString& AFunctionCode, TUserPermission APermission) const
{
    return FUser.Id != 0 && FUser.HasPermission(AFunctionCode, APermission);
}

TKrCompanySourceSettings TKrBooksContext::SourceSettings()
{
    // Defaults stand in when the settings can't be read, so building a registry needs neither a
    // company nor a connection at this point.
    if (!HasCompany() || !IsConnected() || !FSettings->SchemaExists()) {
        TKrCompanySourceSettings defaults;
        InitKrCompanySourceSettings(defaults);
        return defaults;
    }
    return FSettings->Load(FCompany.Id);
}

TKrSourceRegistry& TKrBooksContext::Registry()
{
    if (!FRegistry) {
        // Built aside: a builder that fails leaves nothing cached, so the next use tries again.
        std::unique_ptr<TKrSourceRegistry> registry;
        // With an own builder set, the standard sources are never added: an empty builder gives an
        // empty registry.
        if (FOwnBuilder) {
            registry = std::make_unique<TKrSourceRegistry>();
            if (FRegistryBuilder)
                FRegistryBuilder(*this, SourceSettings(), *registry);
        } else {
            registry = TKrLinkSources::BuildRegistry(FData, SourceSettings());
        }
        FRegistry = std::move(registry);
    }
    return *FRegistry;
}

TKrDocumentSources TKrBooksContext::DocumentSources() { return Registry().Sources(); }

std::shared_ptr<IKrDictionary> TKrBooksContext::Dictionary() { return Registry().Dictionary(); }

std::unique_ptr<TKrJournalRepository> TKrBooksContext::NewJournals()
{
    auto journals = std::make_unique<TKrJournalRepository>(FBooks.get());
    // The dictionary is fetched now and held by the function, so a later change of company doesn't
    // affect this repository. FJournals instead asks the context on each call. The caller owns the
    // result but must drop it before the context, whose books it uses.
    journals->SetDictionaryFunction([dictionary = Dictionary()] { return dictionary; });
    return journals;
}

// Has to be called after the source settings change, because a cached registry keeps the settings
// it was built with.
void TKrBooksContext::SourcesChanged() { FRegistry.reset(); }

std::shared_ptr<IKrJpkAssetSource> TKrBooksContext::JpkAssetSource() const
{
    // Null tells the caller that no asset register can be read, either for lack of a connection or
    // of its tables.
    if (!IsConnected() || !FFixedAssets->SchemaExists())
        return nullptr;
    return std::make_shared<TKrJpkStFixedAssetSource>(FFixedAssetBalance.get());
}

std::shared_ptr<IKrJpkParties> TKrBooksContext::JpkParties() const
{
    return std::make_shared<TKrContractorJpkParties>(FData.Connection);
}

void TKrBooksContext::SetSourceRegistryBuilder(TKrSourceRegistryBuilder ABuilder)
{
    // The flag is set even for an empty builder and is not cleared again in this class's code
    // here, so passing null doesn't bring the standard sources back.
    FOwnBuilder = true;
    FRegistryBuilder = std::move(ABuilder);
    FRegistry.reset();
}
