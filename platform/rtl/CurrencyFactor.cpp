#include "platform/rtl/CurrencyFactor.h"

#include "platform/rtl/DecimalInternal.h"

#include <algorithm>
#include <limits>

namespace {

Currency CurrencyFromWideRaw(__int128 ARaw)
{
    if (ARaw > std::numeric_limits<std::int64_t>::max() || ARaw < std::numeric_limits<std::int64_t>::min())
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return Currency::FromRaw(static_cast<std::int64_t>(ARaw));
}

} // namespace

Currency CurrencyTimesFactor(Currency AAmount, double AFactor, TRoundingMode AMode)
{
    __int128 mantissa = 0;
    int exponent = 0;
    ardeno::detail::ShortestDecimal(AFactor, mantissa, exponent);
    // The mantissa has at most 17 digits, so the product fits in 128 bits.
    const __int128 product = static_cast<__int128>(AAmount.Raw()) * mantissa;
    if (product == 0)
        return {};
    if (exponent >= 0) {
        const __int128 bound = std::numeric_limits<std::int64_t>::max();
        if (exponent > 18 || product > bound / ardeno::detail::Pow10(exponent) || -product > bound / ardeno::detail::Pow10(exponent))
            throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
        return Currency::FromRaw(static_cast<std::int64_t>(product * ardeno::detail::Pow10(exponent)));
    }
    // A factor below 10^-36 leaves far less than half a unit of the last place.
    return CurrencyFromWideRaw(RoundedDivide(product, ardeno::detail::Pow10(std::min(-exponent, 37)), AMode));
}
