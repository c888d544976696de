/*
 * Turns a tax number and a day into a TVatBuyerStatusCheck: the number is normalized, the service
 * is asked for the VAT registry alone, and the reply goes through MapStatus. A missing service, a
 * registry error and an unchecked reply all leave as EVatRegisterError, so callers handle one
 * exception type for them.
 */
#include "vat/register/uRegistryVatBuyerStatusChecker.h"

TRegistryVatBuyerStatusChecker::TRegistryVatBuyerStatusChecker(std::shared_ptr<TOnlineRegistryService> AService)
    : FService(std::move(AService))
{
}

TVatBuyerStatus TRegistryVatBuyerStatusChecker::MapStatus(const TVatWhiteListEntry& AEntry)
{
    // A number not found and a status other than active or exempt both end as not registered.
    if (!AEntry.Found)
        return TVatBuyerStatus::vbsNotRegistered;
    switch (AEntry.Status) {
    case TVatListStatus::vlsActive:
        return TVatBuyerStatus::vbsActive;
    case TVatListStatus::vlsExempt:
        return TVatBuyerStatus::vbsExempt;
    default:
        return TVatBuyerStatus::vbsNotRegistered;
    }
}

TVatBuyerStatusCheck TRegistryVatBuyerStatusChecker::Check(const QString& ANip, TDateTime ADate)
{
    if (!FService)
        throw EVatRegisterError(QStringLiteral("Usługa rejestrów online jest niedostępna."));
    const QString nip = NormalizeRegistryNip(ANip);
    TNipLookup lookup;
    try {
        lookup = FService->LookupNip(nip, {TNipRegistry::nrVat}, DateOf(ADate));
    } catch (const EOnlineRegistryError& e) {
        throw EVatRegisterError(e.Message());
    }
    // Has to precede MapStatus, or an unanswered lookup could pass for a buyer who is not
    // registered.
    if (!lookup.VatChecked)
        throw EVatRegisterError(lookup.VatError.isEmpty() ? QStringLiteral("Wykaz podatników VAT nie odpowiedział.") : lookup.VatError);
    TVatBuyerStatusCheck check;
    check.Nip = nip;
    check.Status = MapStatus(lookup.Vat);
    // A zero date means the reply gave none, so the requested day stands in.
    check.AsOfDate = lookup.Vat.CheckDate != 0 ? lookup.Vat.CheckDate : DateOf(ADate);
    check.Source = TVatBuyerStatusSource::vbssWhiteList;
    check.RequestId = lookup.Vat.RequestId;
    check.CheckedAt = lookup.Vat.RequestDateTime != 0 ? lookup.Vat.RequestDateTime : Now();
    return check;
}
