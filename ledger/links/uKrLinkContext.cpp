#include "ledger/links/uKrLinkContext.h"

TKrBooksContext::TKrBooksContext(const TKrProgramData& AData)
{
    if (!AData.Connection)
        throw EArgumentNilException(QString::fromUtf8("Księgi rachunkowe wymagają połączenia z bazą danych programu."));
    if (!AData.Companies)
        throw EArgumentNilException(QString::fromUtf8("Księgi rachunkowe wymagają repozytorium firm programu."));
    FData = AData;
    FBooks = std::make_unique<TKrRepository>(FData.Connection, FData.Companies);
    FSchemes = std::make_unique<TKrSchemeRepository>(FBooks.get());
    FSettings = std::make_unique<TKrSourceSettingsRepository>(FBooks.get());
}

TKrBooksContext::~TKrBooksContext()
{
    // The registry's sources may read through the repositories: it goes first, the books last.
    FRegistry.reset();
    FSettings.reset();
    FSchemes.reset();
    FBooks.reset();
}

void TKrBooksContext::CreateSchema()
{
    FBooks->CreateSchema();
    FSchemes->CreateSchema();
    FSettings->CreateSchema();
}

void TKrBooksContext::SetCompany(const TCompany& ACompany)
{
    if (ACompany.Id != FCompany.Id)
        FRegistry.reset();
    FCompany = ACompany;
}

void TKrBooksContext::SetUser(const TUser& AUser) { FUser = AUser; }

TDateTime TKrBooksContext::Today() const { return DateOf(FData.Today ? FData.Today() : Date()); }

bool TKrBooksContext::IsConnected() const { return FData.Connection->Connected(); }

bool TKrBooksContext::CanReadBooks() { return HasCompany() && IsConnected() && FBooks->SchemaExists(); }

bool TKrBooksContext::HasBooksYear(TDateTime ADate)
{
    if (!CanReadBooks())
        return false;
    TKrYear year;
    return FBooks->FindYearForDate(FCompany.Id, ADate == 0 ? Today() : DateOf(ADate), year);
}

bool TKrBooksContext::CurrentYear(TKrYear& AYear, TDateTime ADate)
{
    AYear = TKrYear();
    if (!CanReadBooks())
        return false;
    if (FBooks->FindYearForDate(FCompany.Id, ADate == 0 ? Today() : DateOf(ADate), AYear))
        return true;
    return FBooks->LastYear(FCompany.Id, AYear);
}

bool TKrBooksContext::CheckAvailable(QString& AMessage) const
{
    AMessage.clear();
    if (!IsConnected())
        AMessage = QString::fromUtf8("Brak połączenia z bazą danych programu.");
    else if (!HasCompany())
        AMessage = QString::fromUtf8("Wybierz firmę - księgi rachunkowe dotyczą wybranej firmy.");
    return AMessage.isEmpty();
}

TKrAccess TKrBooksContext::BooksAccess() const { return FUser.Id == 0 ? TKrAccess() : KrAccessForUser(FUser); }

bool TKrBooksContext::HasPermission(const QString& AFunctionCode, TUserPermission APermission) const
{
    return FUser.Id != 0 && FUser.HasPermission(AFunctionCode, APermission);
}

TKrCompanySourceSettings TKrBooksContext::SourceSettings()
{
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
        auto registry = std::make_unique<TKrSourceRegistry>();
        if (FRegistryBuilder)
            FRegistryBuilder(*this, SourceSettings(), *registry);
        FRegistry = std::move(registry);
    }
    return *FRegistry;
}

TKrDocumentSources TKrBooksContext::DocumentSources() { return Registry().Sources(); }

std::shared_ptr<IKrDictionary> TKrBooksContext::Dictionary() { return Registry().Dictionary(); }

void TKrBooksContext::SourcesChanged() { FRegistry.reset(); }

void TKrBooksContext::SetSourceRegistryBuilder(TKrSourceRegistryBuilder ABuilder)
{
    FRegistryBuilder = std::move(ABuilder);
    FRegistry.reset();
}
