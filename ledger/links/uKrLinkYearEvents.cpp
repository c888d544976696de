#include "ledger/links/uKrLinkYearEvents.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"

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
    if (AEvent != kyeCreated && AEvent != kyeDeleted)
        return;
    TFixedAssetRepository assets(&ABooks.Connection());
    TFixedAssetBalanceRepository balance(&assets);
    if (!balance.SchemaExists())
        return;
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
    balance.Enable(AYear.CompanyId, AYear.DateFrom, AYear.DateTo, AUser);
    return true;
}
