/*
 * Fills the rates of a civil-contract bill from one table of pairs, each an indicator code and a
 * pointer to the field it belongs to. Codes() and RatesOn() walk the same table, so the published
 * codes and the values read can't drift apart. The provider keeps just the function that finds the
 * indicator service, and a missing service or value ends the call with an error, so half-filled
 * rates are not returned.
 */
#include "payroll/hub/uCivilContractRates.h"

#include "platform/rtl/Exception.h"

#include <utility>

namespace {

using TContractRateField = Currency TContractRates::*;

// In reading order: the insurance and the minimum wage, then the tax, costs and the flat rate.
QList<std::pair<QString, TContractRateField>> ContractRateIndicators()
{
    using R = TContractRates;
    // Paired by position with InsuranceRateCodes(): codes[6], ZUS_FP_FS, goes to insurance[6],
    // LaborFund. Both lists have 12 entries and must change together.
    const QList<TContractRateField> insurance = {&R::PensionPayer, &R::PensionInsured, &R::DisabilityPayer, &R::DisabilityInsured,
                                                 &R::Sickness,     &R::Accident,       &R::LaborFund,       &R::Fgsp,
                                                 &R::Health,       &R::MinimumWage,    &R::MinimumHourlyRate, &R::AnnualPensionLimit};
    QList<std::pair<QString, TContractRateField>> fields;
    const QStringList codes = InsuranceRateCodes();
    for (int i = 0; i < codes.size(); ++i) fields.append({codes[i], insurance[i]});
    fields += {{QStringLiteral("PIT_SKALA_STAWKA_1"), &R::TaxRate},
               {QStringLiteral("PIT_KWOTA_ZMNIEJSZAJACA"), &R::AnnualReducingAmount},
               {QStringLiteral("KUP_ZLECENIE_DZIELO"), &R::StandardCostPercent},
               {QStringLiteral("KUP_PRAWA_AUTORSKIE"), &R::CopyrightCostPercent},
               {QStringLiteral("KUP_PRAWA_AUTORSKIE_LIMIT"), &R::CopyrightCostLimit},
               {QStringLiteral("PIT_ULGI_LIMIT"), &R::ReliefLimit},
               {QStringLiteral("PIT_RYCZALT_UMOWY"), &R::LumpSumRate},
               {QStringLiteral("PIT_RYCZALT_UMOWY_PROG"), &R::LumpSumThreshold}};
    return fields;
}

} // namespace

TIndicatorContractRates::TIndicatorContractRates(TIndicatorServiceFunc AServiceFunc) : FServiceFunc(std::move(AServiceFunc))
{
    if (!FServiceFunc) throw EArgumentNilException(QStringLiteral("Stawki umów wymagają modułu Wskaźniki."));
}

QStringList TIndicatorContractRates::Codes()
{
    QStringList codes;
    for (const auto& [code, field] : ContractRateIndicators()) codes.append(code);
    return codes;
}

TContractRates TIndicatorContractRates::RatesOn(TDateTime ADate)
{
    TIndicatorService* service = FServiceFunc();
    if (!service) throw ECivilContractError(QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i podatku rachunku."));
    TContractRates rates;
    // The time is cut off, so bills of one day read the same values.
    rates.Date = DateOf(ADate);
    // Stops at the first missing value in table order, so the error names that one.
    for (const auto& [code, field] : ContractRateIndicators())
        rates.*field = RequiredIndicatorValue<ECivilContractError>(*service, code, rates.Date);
    return rates;
}
