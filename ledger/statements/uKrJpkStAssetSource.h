#pragma once
// The fixed-asset register as the rows of a JPK_ST_KR file: one card with its balance-sheet plan, its value
// changes and the period's write-offs becomes one row.

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uKstCatalog.h"
#include "ledger/statements/uKrJpkSt.h"

#include <QList>

class TKrJpkStFixedAssetSource : public IKrJpkAssetSource {
public:
    // ABalance is not owned and outlives the source; the register and its catalogue are reached through it.
    explicit TKrJpkStFixedAssetSource(TFixedAssetBalanceRepository* ABalance);

    // One row per card the register holds for the period, in the register's order.
    TKrJpkStAssets Assets(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    static TKrJpkStAsset Map(const TFixedAssetPeriodValues& AValues, const QList<TFixedAssetChange>& AChanges, const TKstCatalog* ACatalog,
                             TDateTime ADateFrom, TDateTime ADateTo);

private:
    TFixedAssetBalanceRepository* FBalance;
};
