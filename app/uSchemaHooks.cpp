#include "app/uSchemaHooks.h"

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "refdata/schemas/uLicenseSignature.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaUpdate.h"
#include "shell/uVerbilApp.h"
#include "stock/jpk/uStockJpkMagSchemas.h"
#include "vat/eu/uJpkFaSchemas.h"
#include "vat/register/uTaxOffices.h"

namespace {

// Settings of the maker's schema server: without an address no update starts. The public key is the
// Base64url text of the 64-byte P-256 point; only the public half ever reaches the program.
const QString SchemaServerAddressParam = QStringLiteral("schematy.serwer_adres");
const QString SchemaServerKeyParam = QStringLiteral("schematy.klucz_publiczny");
const QString SchemaServerProductParam = QStringLiteral("schematy.produkt");

// Reads the tax offices from the newest dictionary in the schema store and names the list's source; on a
// failure the built-in list serves and the error is logged.
void LoadSessionTaxOffices(TVerbilSession& ASession)
{
    if (!ASession.Schemas)
        return;
    try {
        LoadTaxOffices(ASession.Schemas.get());
        LogInfo(QStringLiteral("Lista urzędów skarbowych: ") + TaxOfficeSource() + u'.');
    } catch (const Exception& e) {
        LogError(QStringLiteral("Nie można wczytać listy urzędów skarbowych z bazy (używana lista wbudowana): ") + e.Message());
    }
}

void StartSessionSchemaUpdate(TVerbilSession& ASession)
{
    TProgramParameters params(&ASession.Database->UniConnection());
    const QString address = params.GetString(SchemaServerAddressParam).trimmed();
    if (address.isEmpty())
        return;
    QByteArray key;
    if (!TLicenseSignature::TryBase64UrlDecode(params.GetString(SchemaServerKeyParam).trimmed(), key) || key.size() != 64) {
        LogWarning(QString::fromUtf8("Aktualizacja schematów XSD pominięta - nieprawidłowy klucz publiczny serwera QEV."));
        return;
    }
    const QString product = params.GetString(SchemaServerProductParam, QStringLiteral("VERBIL")).trimmed();
    ASession.SchemaUpdater = std::make_shared<TXmlSchemaUpdater>(
        ASession.Schemas.get(), std::make_shared<TXmlSchemaHttpServer>(address), key, product);
    TVerbilSession* session = &ASession;
    ASession.SchemaUpdater->StartUpdate([session](const TXmlSchemaUpdateResult& AResult) {
        if (AResult.Errors.isEmpty())
            LogInfo(AResult.Summary());
        else
            LogWarning(AResult.Summary() + QLatin1Char(' ') + AResult.Errors.join(QStringLiteral("; ")));
        if (AResult.Added > 0) {
            UpdateIndicatorsFromCatalog(*session);
            LoadSessionTaxOffices(*session);
        }
    });
}

} // namespace

void InstallSchemaHooks()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterMigrations.push_back([] { RegisterXmlSchemaMigrations(); });
    hooks.PrepareSchemas = [](TVerbilSession& ASession) -> int {
        auto repository = std::make_shared<TXmlSchemaRepository>(&ASession.Database->UniConnection());
        repository->CreateSchema();
        ASession.Schemas = repository;
        return repository->AddMissingBuiltIn();
    };
    hooks.LogTaxOfficeList = LoadSessionTaxOffices;
    // The JPK_MAG and JPK_FA checks validate against the session's store; at shutdown each gives it back only
    // while it still holds this session's store.
    hooks.SetJpkSchemaStores = [](TVerbilSession& ASession) {
        SetStockJpkMagSchemaStore(ASession.Schemas.get());
        SetJpkFaSchemaStore(ASession.Schemas.get());
    };
    hooks.ClearJpkSchemaStores = [](TVerbilSession& ASession) {
        TXmlSchemaRepository* store = ASession.Schemas.get();
        if (StockJpkMagSchemaStore() == store)
            SetStockJpkMagSchemaStore(nullptr);
        if (JpkFaSchemaStore() == store)
            SetJpkFaSchemaStore(nullptr);
    };
    hooks.StartSchemaUpdate = StartSessionSchemaUpdate;
}
