/*
 * Ties the asset register's balance plan to the ledger's year writes. Register hands OnYear to the
 * ledger repository under HandlerName; a created year then enables the plan and a deleted year
 * disables it. EnableFixedAssetBalance makes the same switch-on by a direct call. Both work on the
 * connection of the ledger repository they are given.
 */
#include "ledger/links/uKrLinkYearEvents.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"

namespace {

// The balance plan's years follow the ledger's: written under the fiscal-year write that causes them.
TCausedWriteScope KrLinkYearWrite() { return TCausedWriteScope(GrantedRights(FixedAssetsFunctionCode, {upEdit})); }

} // namespace

const QString TKrLinkYearEvents::HandlerName = QStringLiteral("VerbilPodpiecie.PlanBilansowySrodkowTrwalych");

void TKrLinkYearEvents::Register()
{
    TKrRepository::RegisterYearHandler(HandlerName, &TKrLinkYearEvents::OnYear);
}

void TKrLinkYearEvents::Unregister()
{
    TKrRepository::UnregisterYearHandler(HandlerName);
}

void TKrLinkYearEvents::OnYear(TKrRepository& ABooks, TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser)
{
    // Other year events leave the plan as it is.
    if (AEvent != kyeCreated && AEvent != kyeDeleted)
        return;
    TFixedAssetRepository assets(&ABooks.Connection());
    TFixedAssetBalanceRepository balance(&assets);
    if (!balance.SchemaExists())
        return;
    // Must stay a named local: the granted edit right has to last through the Enable or Disable
    // call below.
    const TCausedWriteScope yearWrite = KrLinkYearWrite();
    if (AEvent == kyeCreated)
        balance.Enable(AYear.CompanyId, AYear.DateFrom, AYear.DateTo, AUser);
    else
        balance.Disable(AYear.CompanyId, AYear.DateFrom, AYear.DateTo);
}

bool TKrLinkYearEvents::EnableFixedAssetBalance(TKrRepository& ABooks, const TKrYear& AYear, const QString& AUser)
{
    TFixedAssetRepository assets(&ABooks.Connection());
    TFixedAssetBalanceRepository balance(&assets);
    if (!balance.SchemaExists())
        return false;
    const TCausedWriteScope yearWrite = KrLinkYearWrite();
    balance.Enable(AYear.CompanyId, AYear.DateFrom, AYear.DateTo, AUser);
    return true;
}
