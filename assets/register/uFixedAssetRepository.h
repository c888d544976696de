#pragma once
// The register of fixed and intangible assets kept in the program database (module "SrodkiTrwale"): asset
// cards, their value changes, the one-off write-off limits, and the monthly tax write-offs with their
// posting marks.

#include "assets/register/uBusinessSuspension.h"
#include "assets/register/uDepreciation.h"
#include "assets/register/uFixedAsset.h"
#include "assets/register/uFixedAssetLinks.h"
#include "assets/register/uFixedAssetWriteOffs.h"
#include "assets/vehicles/uVehicle.h"

#include <functional>
#include <memory>

class TDbConnection;
class TCompanyRepository;
class TExchangeRateRepository;
class TKstCatalog;
class TXmlSchemaRepository;
struct TCompany;

// Adds the module's steps (and those of the companies and the business suspensions) to the program's
// migrator once; returns true.
bool RegisterFixedAssetMigrations();

// The de minimis one-off limit of a year in złoty: 50 000 euro at the first NBP rate of 1–10 October of the
// year before, in whole thousands; 0 without a repository or a usable rate.
Currency DeMinimisOneOffLimit(TExchangeRateRepository* ARates, int AYear);

using TDeMinimisLimitFunc = std::function<Currency(int AYear)>;

class TFixedAssetRepository {
public:
    // ACompanyData may be null: the registered books implementation, else none.
    TFixedAssetRepository(TDbConnection* AConnection, IFixedAssetCompanyDataPtr ACompanyData = nullptr);
    ~TFixedAssetRepository();
    TFixedAssetRepository(const TFixedAssetRepository&) = delete;
    TFixedAssetRepository& operator=(const TFixedAssetRepository&) = delete;

    static bool IsSupportedProvider(const QString& AProvider);

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    IFixedAssetCompanyData& CompanyData() const { return *FCompanyData; }
    TXmlSchemaRepository* Schemas() const { return FSchemas; }
    void SetSchemas(TXmlSchemaRepository* AValue) { FSchemas = AValue; }
    TDateTime Today() const { return FToday; }
    void SetToday(TDateTime AValue) { FToday = AValue; }
    const TDeMinimisLimitFunc& DeMinimisLimitFunc() const { return FDeMinimisLimitFunc; }
    void SetDeMinimisLimitFunc(TDeMinimisLimitFunc AValue) { FDeMinimisLimitFunc = std::move(AValue); }

    bool SchemaExists();
    void CreateSchema();
    // Null while neither the store nor the program holds the rate list: the card then takes a typed rate
    // and the rate-list checks cannot run. Without the classification it holds the rate list alone.
    const TKstCatalog* Catalog();
    // What the windows choosing a symbol say once about missing classification data; empty with both tables.
    QString CatalogNotice();

    TFixedAssets GetAssets(qint32 ACompanyId);
    bool FindById(qint32 AId, TFixedAsset& AAsset);
    QString NextInventoryNumber(qint32 ACompanyId, TFixedAssetKind AKind, int AYear);
    TFixedAssetValidationResult Save(TFixedAsset& AAsset);
    void Delete(qint32 AId);

    TFixedAssetChanges GetChanges(qint32 AAssetId);
    TFixedAssetChanges GetCompanyChanges(qint32 ACompanyId);
    void SaveChange(TFixedAssetChange& AChange);
    void DeleteChange(qint32 AId);

    TDateTime TransitionDate(qint32 ACompanyId);
    TBusinessSuspensions GetSuspensions(qint32 ACompanyId);
    TDepreciationPlan Plan(const TFixedAsset& AAsset);
    Currency OneOffTotal(qint32 ACompanyId, int AYear, TDepreciationMethod AMethod, qint32 AExceptId);
    QList<TVehicle> GetVehicles(qint32 ACompanyId);
    TFixedAssetDisposals GetDisposals(qint32 ACompanyId, int AYear, int AMonth);
    bool FindBySaleInvoice(qint32 AInvoiceId, TFixedAsset& AAsset);
    QList<qint32> SaleInvoiceIds(qint32 ACompanyId, int AYear);

    // Write-offs.
    TDepreciationGeneration GenerateDepreciation(qint32 ACompanyId, int AYear, int AMonth);
    TDepreciationGeneration RefreshCompany(qint32 ACompanyId);
    TDepreciationRecords GetDepreciation(qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth);
    TDepreciationRecords GetPreviousDepreciation(qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth);
    TDepreciationRecords GetAssetPreviousDepreciation(qint32 AAssetId);
    int SavePreviousDepreciation(qint32 AAssetId, const TDepreciationRecords& ARecords, const QString& ASource);
    int MarkPosted(qint32 ACompanyId, int AYear, int AMonth, const QString& ALogin);
    // Only an administrator signed in now may undo a posting, whatever AUnlock claims; the reason is AUnlock's.
    int UnmarkPosted(qint32 ACompanyId, int AYear, int AMonth, const TFixedAssetUnlock& AUnlock);

private:
    struct TSyncStatements;

    TCompany RequireBusinessCompany(qint32 ACompanyId);
    TFixedAsset RequireStoredAsset(qint32 AAssetId);
    void CheckOneOffLimits(const TFixedAsset& AAsset);
    TFixedAssets SelectAssets(const QString& ACondition, qint32 AId);
    TDepreciationPlan PlanWith(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges);
    TDepreciationRecords SelectDepreciation(const QString& ACondition, const std::function<void(class TDbQuery&)>& ABind);
    TDepreciationRecords SelectPreviousDepreciation(const QString& ACondition, const std::function<void(class TDbQuery&)>& ABind);
    int LastDepreciationPeriod(qint32 ACompanyId);
    void CheckPostedDepreciation(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges);
    void SyncAsset(const TFixedAsset& AAsset, int ALastPeriod, TDepreciationGeneration& AGeneration,
                   TSyncStatements& AStatements);
    void RefreshAsset(qint32 AAssetId);
    TDepreciationGeneration SyncCompany(qint32 ACompanyId, int ALastPeriod);

    TDbConnection* FConnection;
    bool FIsSqlServer = false;
    std::unique_ptr<TCompanyRepository> FCompanies;
    IFixedAssetCompanyDataPtr FCompanyData;
    TXmlSchemaRepository* FSchemas = nullptr;
    std::unique_ptr<TKstCatalog> FCatalog;
    bool FCatalogTried = false;
    TDateTime FToday = 0;
    TDeMinimisLimitFunc FDeMinimisLimitFunc;
};
