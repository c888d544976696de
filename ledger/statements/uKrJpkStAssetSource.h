#pragma once
// The fixed-asset register as the rows of a JPK_ST_KR file: one card with its balance-sheet plan, its value
// changes and the period's write-offs becomes one row.

#include "assets/register/uFixedAsset.h"
#include "assets/register/uKstCatalog.h"
#include "ledger/statements/uKrJpkSt.h"

#include <QList>

enum class TKrJpkStBalanceMethod { kbmTax, kbmOneOff, kbmOther };
using enum TKrJpkStBalanceMethod;

// One card of the register for the period: the card, its balance-sheet plan (a card without one follows the
// tax plan) and the period's figures of both plans.
struct TKrJpkStAssetPeriod {
    TFixedAsset Asset;
    TKrJpkStBalanceMethod BalanceMethod = kbmTax;
    // The plan's annual rate for a method of its own, and its initial value (0: the card's tax base).
    Currency BalanceAnnualRate;
    Currency BalanceInitialBase;
    Currency ResidualValue;
    Currency TaxAmount;
    Currency TaxNonDeductible;
    Currency TaxValueChange;
    Currency TaxAccumulated;
    Currency BalanceAmount;
    Currency BalanceValueChange;
    Currency BalanceAccumulated;
};

class TKrJpkStFixedAssetSource {
public:
    static TKrJpkStAsset Map(const TKrJpkStAssetPeriod& AValues, const QList<TFixedAssetChange>& AChanges, const TKstCatalog* ACatalog,
                             TDateTime ADateFrom, TDateTime ADateTo);
};
