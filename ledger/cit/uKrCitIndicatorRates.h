#pragma once
// The CIT rates of a day read from the statutory indicators; the program's one rate source while the
// modules are linked to the session.

#include "ledger/cit/uKrCit.h"

#include <functional>

class TIndicatorService;

inline const QString KrCitIndicatorStandard = QStringLiteral("CIT_STAWKA");
inline const QString KrCitIndicatorReduced = QStringLiteral("CIT_STAWKA_OBNIZONA");
inline const QString KrCitIndicatorIncreased = QStringLiteral("CIT_STAWKA_PODWYZSZONA");

class TKrCitIndicatorRates : public IKrCitRateSource {
public:
    // The session's indicator service, or nullptr before there is one.
    using TIndicators = std::function<TIndicatorService*()>;

    explicit TKrCitIndicatorRates(TIndicators AIndicators);

    // 0 for a rate without a whole value from 1 to 99 valid on the day.
    TKrCitRates RatesAt(TDateTime ADate) override;

private:
    TIndicators FIndicators;
};
