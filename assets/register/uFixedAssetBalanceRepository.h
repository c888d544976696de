#pragma once
// The stored balance-sheet plans of the asset cards, their impairment events and units of production, the
// date ranges in which a company books the balance plan, and the per-period values of every card that the
// ledger, the JPK_ST_KR file and the income-tax adjustments read.

#include "assets/register/uFixedAssetBalance.h"

class TDbConnection;

// The program function whose rights the fixed-asset register and its balance plans are written under.
inline const QString FixedAssetsFunctionCode = QStringLiteral("FIXED_ASSETS");
class TFixedAssetRepository;

struct TFixedAssetBalanceRange {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    // Who wrote the range first and when: kept when the company's ranges are written again.
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};
using TFixedAssetBalanceRanges = QList<TFixedAssetBalanceRange>;

struct TFixedAssetPeriodValues {
    TFixedAsset Asset;
    TFixedAssetBalancePlan BalancePlan;
    qint32 Months = 0;
    qint32 BalanceMonths = 0;
    Currency TaxAmount;
    Currency TaxNonDeductible;
    Currency TaxValueChange;
    Currency TaxBase;
    Currency TaxAccumulated;
    Currency TaxOpeningAccumulated;
    Currency BalanceAmount;
    Currency Impairment;
    Currency Reversal;
    Currency BalanceValueChange;
    Currency BalanceBase;
    Currency BalanceAccumulated;
    Currency ImpairmentTotal;
    Currency BalanceNetValue;
    Currency BookAmount;
    Currency BookNonDeductible;
    Currency BookImpairment;
    Currency BookReversal;
    Currency BookTaxDifference;
    bool Disposed = false;
    Currency TaxNetAtDisposal;
    Currency BalanceNetAtDisposal;
};
using TFixedAssetPeriodValuesList = QList<TFixedAssetPeriodValues>;

struct TFixedAssetTemporaryDifference {
    qint32 AssetId = 0;
    TFixedAssetKind Kind = fakTangible;
    QString InventoryNumber;
    QString Name;
    Currency BalanceNetValue;
    Currency TaxNetValue;
    Currency TaxNonDeductibleNet;
    Currency Difference;
};
using TFixedAssetTemporaryDifferences = QList<TFixedAssetTemporaryDifference>;

class TFixedAssetBalanceRepository {
public:
    // AAssets is not owned and outlives this repository.
    explicit TFixedAssetBalanceRepository(TFixedAssetRepository* AAssets);
    TFixedAssetBalanceRepository(const TFixedAssetBalanceRepository&) = delete;
    TFixedAssetBalanceRepository& operator=(const TFixedAssetBalanceRepository&) = delete;

    // The register the plans belong to.
    TFixedAssetRepository& Assets() const { return *FAssets; }

    bool SchemaExists();
    void CreateSchema();

    TFixedAssetBalanceRanges GetRanges(qint32 ACompanyId);
    bool HasBalance(qint32 ACompanyId);
    bool IsEnabledAt(qint32 ACompanyId, TDateTime ADay);
    // Need the register's edit right: the ledger's fiscal-year write that causes them grants it for its
    // transaction (TCausedWriteScope).
    void Enable(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, const QString& AUser);
    void Disable(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);

    TFixedAssetBalancePlan GetPlan(qint32 AAssetId);
    void SavePlan(TFixedAssetBalancePlan& APlan, const QString& AUser);
    TFixedAssetBalanceEvents GetEvents(qint32 AAssetId);
    void AddEvent(TFixedAssetBalanceEvent& AEvent, const QString& AUser);
    void DeleteEvent(qint32 AId);
    TFixedAssetUnitsList GetUnits(qint32 AAssetId);
    void SetUnits(qint32 AAssetId, int AYear, int AMonth, Currency AUnits);

    TBalancePlanResult CalculateWith(const TFixedAsset& AAsset, const TFixedAssetBalancePlan& APlan,
                                     const TFixedAssetChanges& AChanges, const TFixedAssetBalanceEvents& AEvents,
                                     const TFixedAssetUnitsList& AUnits);
    TBalancePlanResult Calculate(const TFixedAsset& AAsset);
    TFixedAssetPeriodValuesList PeriodValues(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);
    TFixedAssetTemporaryDifferences TemporaryDifferences(qint32 ACompanyId, TDateTime ADay);

private:
    bool SchemaReady();
    void RequireCompany(qint32 ACompanyId);
    TFixedAsset RequireCard(qint32 AAssetId);
    void WriteRanges(qint32 ACompanyId, const TFixedAssetBalanceRanges& ARanges);
    TFixedAssetBalancePlans SelectPlans(const QString& ACondition, qint32 AId);
    TFixedAssetBalanceEvents SelectEvents(const QString& ACondition, qint32 AId);
    TFixedAssetUnitsList SelectUnits(const QString& ACondition, qint32 AId);

    TFixedAssetRepository* FAssets;
    TDbConnection* FConnection;
    bool FIsSqlServer = false;
    bool FSchemaReady = false;
};
