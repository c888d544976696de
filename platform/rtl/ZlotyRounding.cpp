#include "platform/rtl/ZlotyRounding.h"

#include <algorithm>

Currency RoundToZloty(Currency AAmount)
{
    return AAmount.Round(0, TRoundingMode::HalfAwayFromZero);
}

Currency PercentOf(Currency AAmount, Currency APercent, int ADecimals, TRoundingMode AMode)
{
    std::int64_t unit = 1;
    for (int places = std::clamp(ADecimals, 0, 4); places < 4; ++places)
        unit *= 10;
    // The percent's raw value carries four decimals and a hundredth: one division lands on the wanted place.
    return Currency::MulDiv(AAmount, APercent.Raw(), Currency::Scale * 100 * unit, AMode) * unit;
}

Currency PercentOf(Currency AAmount, Currency APercent)
{
    return PercentOf(AAmount, APercent, 2, TRoundingMode::HalfAwayFromZero);
}
