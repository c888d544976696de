#pragma once
// The shared store of exchange rates of every company: tables kurs_waluty (one rate per currency and day,
// NBP or manual) and kurs_waluty_pobranie (the day up to which every NBP publication day was asked for).

#include "platform/data/DbConnection.h"
#include "refdata/dated/uDatedValueStore.h"
#include "refdata/rates/uExchangeRate.h"

class TExchangeRateRepository {
public:
    // EArgumentNilException without a connection; EExchangeRateError for another provider.
    explicit TExchangeRateRepository(TDbConnection* AConnection);

    static bool IsSupportedProvider(const QString& AProvider);
    bool SchemaExists();
    void CreateSchema();

    bool FindById(qint32 AId, TExchangeRate& ARate);
    bool FindRate(const QString& ACurrency, TDateTime ADay, TExchangeRate& ARate);
    bool FindLatestBefore(const QString& ACurrency, TDateTime ADay, TExchangeRate& ARate);
    TExchangeRates GetRates(const QString& ACurrency, TDateTime AFrom, TDateTime ATo);
    TCurrencyCodes GetCurrencies(TDateTime AFrom, TDateTime ATo);
    std::vector<TDateTime> GetNbpDates(TDateTime AFrom, TDateTime ATo);
    int RateCount();
    void SaveManual(TExchangeRate& ARate);
    void Delete(qint32 AId);
    // Stores the rates not yet stored (of either source) in one transaction of its own; the number inserted.
    int SaveNbpTables(const TNbpTables& ATables);
    TDateTime GetCheckedUntil();
    void SetCheckedUntil(TDateTime ADay);

    TDbConnection& Connection() const { return *FConnection; }

private:
    TDbConnection* FConnection;
    TDatedStore<TExchangeRate> FStore;
    TDatedUpdateMark FCheckedUntil;
};

// Registers the "Kursy" migration steps with the program-wide migrator (idempotent).
bool RegisterExchangeRateMigrations();
