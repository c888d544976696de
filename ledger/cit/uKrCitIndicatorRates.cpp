/*
 * Turns three statutory indicators into the CIT rates of a day. Each rate is read on its own, so a
 * missing or unusable value leaves 0 in that rate and the others stand.
 */
#include "ledger/cit/uKrCitIndicatorRates.h"

#include "platform/data/DbTypes.h"
#include "platform/rtl/DateTime.h"
#include "refdata/indicators/uIndicatorService.h"

namespace {

qint32 CitIndicatorRate(TIndicatorService& AService, const QString& ACode, TDateTime ADay)
{
    TIndicatorValue value;
    QString error;
    try {
        if (!AService.TryGetValue(ACode, ADay, value, error))
            return 0;
    } catch (const EDatabaseError&) {
        return 0; // an unreadable indicator is a missing one; the CIT module falls back to its default
    }
    const Currency v = value.Value;
    // A remainder against Scale means a fraction: 19 passes, while 8.5, 0 and 100 give 0 instead
    // of being cut to a whole rate.
    if (v.Raw() % Currency::Scale != 0 || v < Currency::FromInt(1) || v > Currency::FromInt(99))
        return 0;
    return static_cast<qint32>(v.Trunc());
}

} // namespace

TKrCitIndicatorRates::TKrCitIndicatorRates(TIndicators AIndicators) : FIndicators(std::move(AIndicators)) {}

TKrCitRates TKrCitIndicatorRates::RatesAt(TDateTime ADate)
{
    TKrCitRates rates;
    // Asked for on each call and not stored, so a service that appears later is picked up.
    TIndicatorService* service = FIndicators ? FIndicators() : nullptr;
    if (!service)
        return rates;
    const TDateTime day = DateOf(ADate);
    rates.Standard = CitIndicatorRate(*service, KrCitIndicatorStandard, day);
    rates.Reduced = CitIndicatorRate(*service, KrCitIndicatorReduced, day);
    rates.Increased = CitIndicatorRate(*service, KrCitIndicatorIncreased, day);
    return rates;
}
