/*
 * Multiplies the raw amount by the decimal mantissa of each factor as an integer and keeps the
 * powers of ten apart as exponents. The exponents and the wanted number of places combine into one
 * shift, which is settled before the single rounding. The result is counted in units of the last
 * kept place and scaled back to raw, with the range checked by division before that
 * multiplication.
 */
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
    // Rejected here, whereas Currency::Round clamps the same argument.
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
    // 10.00 * 4.2567 to two places: product 100000 * 42567, exponent -4, dropped 2, shift -6. That
    // is 4256.7 units, rounded to 4257, times 100 gives raw 425700, or 42.57.
    const int shift = exponent - dropped;
    // No digits fall below the kept place, so nothing is rounded. The exponent test comes first
    // and keeps Pow10 small.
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

Currency CurrencyTimesRatio(Currency AAmount, double ANumerator, double ADenominator, int ADecimals, TRoundingMode AMode)
{
    if (ADecimals < 0 || ADecimals > 4)
        throw EConvertError(QStringLiteral("Nieprawidłowa liczba miejsc po przecinku: %1.").arg(ADecimals));
    if (ADenominator == 0)
        throw EZeroDivide(QStringLiteral("Dzielenie przez zero."));
    __int128 num = 0, den = 0;
    int numExp = 0, denExp = 0;
    ardeno::detail::ShortestDecimal(ANumerator, num, numExp);
    ardeno::detail::ShortestDecimal(ADenominator, den, denExp);
    __int128 product = static_cast<__int128>(AAmount.Raw()) * num;
    if (product == 0)
        return {};
    // raw * 10^-4 * num * 10^numExp / (den * 10^denExp), in units of 10^-ADecimals.
    int shift = numExp - denExp + ADecimals - 4;
    const __int128 limit = std::numeric_limits<__int128>::max() / 10;
    while (shift > 0) {
        if (product > limit || -product > limit)
            throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
        product *= 10;
        --shift;
    }
    // Growing the divisor rather than cutting the product keeps every digit for the one rounding.
    while (shift < 0) {
        if (den > limit || -den > limit) {
            // A divisor this large leaves far less than half a unit.
            product = 0;
            den = 1;
            break;
        }
        den *= 10;
        ++shift;
    }
    // Moves the sign to the product, so the division gets a positive divisor and the quotient
    // stays the same.
    if (den < 0) {
        den = -den;
        product = -product;
    }
    const __int128 units = RoundedDivide(product, den, AMode);
    const __int128 unit = ardeno::detail::Pow10(4 - ADecimals);
    if (units > std::numeric_limits<std::int64_t>::max() / unit || units < std::numeric_limits<std::int64_t>::min() / unit)
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return Currency::FromRaw(static_cast<std::int64_t>(units * unit));
}
