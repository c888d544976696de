#pragma once
// The dated values of the indicators in table wskaznik_wartosc, shared by every company: one value per
// code and day; manual writes never touch a supplied value and supplied batches never displace a manual one.

#include "platform/data/DbConnection.h"
#include "refdata/dated/uDatedValueStore.h"
#include "refdata/indicators/uIndicatorCatalog.h"

#include <functional>

class TIndicatorRepository {
public:
    // EArgumentNilException without a connection; EIndicatorError for another provider.
    explicit TIndicatorRepository(TDbConnection* AConnection);

    static bool IsSupportedProvider(const QString& AProvider);
    bool SchemaExists();
    void CreateSchema();

    bool FindById(qint32 AId, TIndicatorValue& AValue);
    bool FindValue(const QString& ACode, TDateTime AValidFrom, TIndicatorValue& AValue);
    bool FindValidAt(const QString& ACode, TDateTime ADay, TIndicatorValue& AValue);
    TIndicatorValues GetValues(const QString& ACode = QString());
    int ValueCount();
    void SaveManual(TIndicatorValue& AValue);
    void Delete(qint32 AId);
    int SaveCatalogValues(const TIndicatorValues& AValues);
    int UpdateCatalogValues(const TIndicatorValues& AValues);

    TDbConnection& Connection() const { return *FConnection; }

private:
    int SaveCatalog(const TIndicatorValues& AValues, const TDatedImport<TIndicatorValue>& ARules);

    TDbConnection* FConnection;
    TDatedStore<TIndicatorValue> FStore;
};

// Registers the "Wskazniki" migration steps with the program-wide migrator (idempotent).
bool RegisterIndicatorMigrations();
