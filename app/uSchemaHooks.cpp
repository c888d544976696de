#include "app/uSchemaHooks.h"

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaUpdate.h"
#include "server/uAppMessageServer.h"
#include "shell/uVerbilApp.h"
#include "stock/jpk/uStockJpkMagSchemas.h"
#include "vat/eu/uJpkFaSchemas.h"
#include "vat/register/uTaxOffices.h"

namespace {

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
    // Without an address no update starts; the key is only ever the public half.
    const TMakerServerSettings server = MakerServerSettings(ASession.Database->UniConnection());
    if (server.BaseUrl.isEmpty())
        return;
    if (server.PublicKey.isEmpty()) {
        LogWarning(QString::fromUtf8("Aktualizacja schematów XSD pominięta - nieprawidłowy klucz publiczny serwera QEV."));
        return;
    }
    ASession.SchemaUpdater = std::make_shared<TXmlSchemaUpdater>(
        ASession.Schemas.get(), std::make_shared<TXmlSchemaHttpServer>(server.BaseUrl), server.PublicKey, server.Product);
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
