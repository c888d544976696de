#pragma once
// Unsettled overpayments of customers and to suppliers, the helpers over them, and the slot of a surplus
// source. Nothing in the program fills that slot: every caller works as with an empty list.

#include "finance/settlements/uSettlementSource.h"

struct TSettlementSurplus {
    bool Receivable = false;
    int SourceId = 0;
    TDateTime Date = 0;
    QString Counterparty;
    QString TaxId;
    int ContractorId = 0;
    ::Currency Amount;
    QString CurrencyCode;
    QString Description;

    QString Currency() const { return SettlementCurrencyOf(CurrencyCode); }
};
using TSettlementSurpluses = QList<TSettlementSurplus>;

class ISettlementSurplusSource {
public:
    virtual ~ISettlementSurplusSource() = default;
    virtual TSettlementSurpluses GetSurpluses(int ACompanyId, TDateTime AAsOf) = 0;
};
using TSurplusSourceFactory = std::function<std::shared_ptr<ISettlementSurplusSource>(TDbConnection* AConnection)>;

// Comparison that folds the letters A to Z only; every other character, Polish letters included, must match.
int SettlementCompareText(const QString& A, const QString& B);
inline bool SettlementSameText(const QString& A, const QString& B) { return SettlementCompareText(A, B) == 0; }

void AddSurplus(TSettlementSurpluses& ASurpluses, const TSettlementSurplus& ASurplus);
// With a tax key (trimmed, without "-" and spaces), equal keys; without one, surpluses without a key whose
// trimmed name is the same ignoring case.
TSettlementSurpluses SurplusesOfParty(const TSettlementSurpluses& ASurpluses, const QString& ATaxId, const QString& AName);
Currency SurplusTotalIn(const TSettlementSurpluses& ASurpluses, const QString& ACurrency);
TSettlementSurpluses SurplusesOfSide(const TSettlementSurpluses& ASurpluses, bool AReceivable);
// "120,00 PLN, 50,00 EUR": per currency in the order first seen.
QString SurplusAmountsText(const TSettlementSurpluses& ASurpluses);
std::shared_ptr<ISettlementSurplusSource> SurplusSourceFor(TDbConnection* AConnection);
// For tests only: the program never fills the slot.
void SetSurplusSourceFactoryForTests(TSurplusSourceFactory AFactory);
