#include "platform/rtl/CurrencyFactor.h"

#include "platform/rtl/DecimalInternal.h"

#include <algorithm>
#include <limits>

Currency CurrencyTimesFactor(Currency AAmount, double AFactor, TRoundingMode AMode)
{
    return CurrencyTimesFactor(AAmount, AFactor, 4, AMode);
}

Currency CurrencyTimesFactor(Currency AAmount, double AFactor, int ADecimals, TRoundingMode AMode)
{
    if (ADecimals < 0 || ADecimals > 4)
        throw EConvertError(QStringLiteral("Nieprawidłowa liczba miejsc po przecinku: %1.").arg(ADecimals));
    __int128 mantissa = 0;
    int exponent = 0;
    ardeno::detail::ShortestDecimal(AFactor, mantissa, exponent);
    // The mantissa has at most 17 digits, so the product fits in 128 bits.
    const __int128 product = static_cast<__int128>(AAmount.Raw()) * mantissa;
    if (product == 0)
        return {};
    const int dropped = 4 - ADecimals; // places of the raw amount the rounding clears
    const int shift = exponent - dropped;
    if (shift >= 0) {
        const __int128 bound = std::numeric_limits<std::int64_t>::max();
        if (exponent > 18 || product > bound / ardeno::detail::Pow10(exponent) || -product > bound / ardeno::detail::Pow10(exponent))
            throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
        return Currency::FromRaw(static_cast<std::int64_t>(product * ardeno::detail::Pow10(exponent)));
    }
    // A factor below 10^-36 leaves far less than half a unit of the last place.
    const __int128 units = RoundedDivide(product, ardeno::detail::Pow10(std::min(-shift, 37)), AMode);
    const __int128 unit = ardeno::detail::Pow10(dropped);
    if (units > std::numeric_limits<std::int64_t>::max() / unit || units < std::numeric_limits<std::int64_t>::min() / unit)
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return Currency::FromRaw(static_cast<std::int64_t>(units * unit));
}
