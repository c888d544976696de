#pragma once
// The balance-sheet FX valuation of a fiscal year: open currency items and currency-account balances valued
// at the NBP average rate, stored in kr_wycena with its buffer document of unrealised differences, the
// mirror document on the first day of the next year, and the FX differences of a year for the income tax.

#include "ledger/core/uKrFxValuation.h"
#include "ledger/core/uKrSettlementRepository.h"

#include <memory>

class TKrFxValuationRepository {
public:
    // Raises EArgumentNilException without a settlement repository, which is not owned.
    explicit TKrFxValuationRepository(TKrSettlementRepository* ASettlements);

    TKrSettlementRepository& Settlements() const { return *FSettlements; }

    // Nothing is written.
    TKrFxValuation Preview(qint32 AYearId, IKrRateSource* ARates);
    bool Find(qint32 AYearId, TKrFxValuation& AValuation);
    TKrFxValuation Execute(qint32 AYearId, IKrRateSource* ARates, const QString& AUser);
    TKrDocument Reverse(qint32 AYearId, const QString& AUser);
    TKrFxTaxReport GetTaxReport(qint32 AYearId);

private:
    TKrRepository& Core() const;
    TKrJournalRepository& Journals() const;
    TKrYear RequireYear(qint32 AId);
    void AccountBalance(qint32 AAccountId, Currency& ACurrency, Currency& AAmount);
    bool IsReversedByStorno(const TKrDocument& ADocument);
    TKrDocument BuildValuationDocument(const TKrYear& AYear, const TKrFxValuation& AValuation);
    void SaveLines(qint32 AValuationId, const TKrFxValuationLines& ALines);
    TKrFxValuationLines LoadLines(qint32 AValuationId);

    TKrSettlementRepository* FSettlements;
    TDbConnection* FConnection;
    bool FIsSqlServer;
};
