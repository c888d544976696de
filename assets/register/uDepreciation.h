#pragma once
// The monthly tax depreciation plan of one asset card, from its first month of depreciation until it is fully
// depreciated or disposed of. Reads nothing from the database and keeps no state.

#include "assets/register/uBusinessSuspension.h"
#include "assets/register/uFixedAsset.h"

struct TDepreciationEntry {
    qint32 Year = 0;
    qint32 Month = 0;
    Currency Base;
    Currency Amount;
    Currency NonDeductible;
    Currency Accumulated;
    Currency NetValue;
    bool OneOff = false;

    Currency Deductible() const { return Amount - NonDeductible; }
    TDateTime MonthDate() const { return EncodeDate(Year, Month, 1); }
};
using TDepreciationEntries = QList<TDepreciationEntry>;

struct TDepreciationPlan {
    TDepreciationEntries Entries;
    Currency Base;
    TDateTime FirstMonth = 0;
    TDateTime LastMonth = 0;
    bool FullyDepreciated = false;
    Currency DisposalNetValue;
    Currency OpeningAccumulated;
    Currency OpeningNonDeductible;
    qint32 OpeningYear = 0;
    Currency OpeningYearAmount;
    QString Message;

    int Count() const { return int(Entries.size()); }
    int IndexOf(int AYear, int AMonth) const;
    Currency AmountFor(int AYear, int AMonth) const;
    Currency YearTotal(int AYear) const;
    Currency YearNonDeductible(int AYear) const;
    Currency AccumulatedAt(int AYear, int AMonth) const;
    Currency DeductibleTotal() const;
};

inline constexpr int DepreciationPlanMaxMonths = 1200;

void CalculateDepreciationPlan(TDepreciationPlan& APlan, const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges,
                               TDateTime ATransitionDate, const TBusinessSuspensions& ASuspensions);
