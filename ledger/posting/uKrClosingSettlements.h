#pragma once
// Two adapters of the ledger's stores: the open settlement items of an account for the year closing, and
// the NBP average rates of the program's exchange-rate service for the FX valuation.

#include "ledger/core/uKrFxValuation.h"
#include "ledger/core/uKrOpenItems.h"

#include <QString>
#include <memory>

class TKrSettlementRepository;
class TExchangeRateRepository;
class TExchangeRateService;

struct TKrClosingSettlements {
    // Raises EArgumentNilException without a repository, which must outlive the function.
    static TKrOpenItemsFunc OpenItems(TKrSettlementRepository* ASettlements);
};

class TKrNbpRateSource : public IKrRateSource {
public:
    // Raises EArgumentNilException without a service; with AOwnsService the source frees it.
    TKrNbpRateSource(TExchangeRateService* AService, bool AOwnsService);
    // A service of its own over the repository, without a download client.
    static std::shared_ptr<TKrNbpRateSource> CreateFromRepository(TExchangeRateRepository* ARepository);
    ~TKrNbpRateSource() override;
    TKrNbpRateSource(const TKrNbpRateSource&) = delete;
    TKrNbpRateSource& operator=(const TKrNbpRateSource&) = delete;

    const QString& LastError() const { return FLastError; }
    TExchangeRateService* Service() const { return FService; }

    // Never raises for a missing rate: answers false and leaves the reason in LastError.
    bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) override;

private:
    TExchangeRateService* FService;
    bool FOwnsService;
    QString FLastError;
};
