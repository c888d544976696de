#include "ledger/links/uKrLinkYearEvents.h"

bool TKrLinkYearEvents::EnableFixedAssetBalance(const TKrYear& AYear, const QString& AUser)
{
    Q_UNUSED(AYear);
    Q_UNUSED(AUser);
    return false;
}
