/*
 * Creates the automatic-adjustment providers for the sources that are present and enters them in,
 * or removes them from, the program-wide registry. Registration goes through BuildCitProviders,
 * removal through CitProviderCodes, so a new provider has to be added to both.
 */
#include "ledger/cit/uKrCitProviderSet.h"

#include "ledger/cit/uKrCitBookTaxRules.h"
#include "ledger/cit/uKrCitPaymentRules.h"

QStringList CitProviderCodes()
{
    return {QStringLiteral("PLACE"),           QStringLiteral("ART15B"),    QStringLiteral("AMORTYZACJA"), QStringLiteral("RMK"),
            QStringLiteral("ROZNICE_KURSOWE"), QStringLiteral("SAMOCHODY"), QStringLiteral("ODSETKI")};
}

TKrCitAdjustmentProviders BuildCitProviders(const TKrCitProviderSources& ASources)
{
    // The sources are tested first because a provider's constructor raises on a null one; a module
    // that offers no source just has no provider.
    TKrCitAdjustmentProviders result;
    if (ASources.Payroll)
        result.push_back(std::make_shared<TKrCitPayrollProvider>(ASources.Payroll));
    if (ASources.UnpaidInvoices)
        result.push_back(std::make_shared<TKrCitBadDebtProvider>(ASources.UnpaidInvoices));
    if (ASources.Depreciation)
        result.push_back(std::make_shared<TKrCitDepreciationProvider>(ASources.Depreciation));
    if (ASources.Accruals)
        result.push_back(std::make_shared<TKrCitAccrualProvider>(ASources.Accruals));
    if (ASources.Fx)
        result.push_back(std::make_shared<TKrCitFxProvider>(ASources.Fx));
    if (ASources.Vehicles)
        result.push_back(std::make_shared<TKrCitVehicleProvider>(ASources.Vehicles));
    if (ASources.Interest)
        result.push_back(std::make_shared<TKrCitInterestProvider>(ASources.Interest));
    return result;
}

void RegisterCitProviders(const TKrCitProviderSources& ASources)
{
    for (const auto& provider : BuildCitProviders(ASources))
        RegisterCitAdjustmentProvider(provider);
}

void UnregisterCitProviders()
{
    // Works from codes alone, so no sources or provider objects have to be kept for removal.
    for (const QString& code : CitProviderCodes())
        UnregisterCitAdjustmentProvider(code);
}
