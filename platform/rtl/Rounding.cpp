/*
 * Rounds doubles in decimal and quotients of 128-bit whole numbers. A double becomes its shortest
 * round-trip decimal, a whole mantissa with a power of ten, which is scaled to the wanted unit;
 * where digits must be dropped, RoundedDivide decides by the mode. RoundTo turns the resulting
 * count of units back into a double through text, while RoundToInt64 checks its range and narrows
 * it. No state is kept between calls.
 */
#include "platform/rtl/Rounding.h"
#include "platform/rtl/DecimalInternal.h"
#include "platform/rtl/Exception.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

__int128 RoundedDivide(__int128 ANumerator, __int128 ADenominator, TRoundingMode AMode)
{
    if (ADenominator == 0)
        throw EZeroDivide(QStringLiteral("Dzielenie przez zero."));
    if (ADenominator < 0) {
        ANumerator = -ANumerator;
        ADenominator = -ADenominator;
    }
    __int128 q = ANumerator / ADenominator; // toward zero
    __int128 r = ANumerator % ADenominator; // sign of the numerator
    if (r == 0)
        return q;
    // The sign comes from the numerator because q loses it when it truncates to zero: -1 / 1000
    // gives q = 0, yet Floor must return -1.
    const bool negative = ANumerator < 0;
    const __int128 absR = negative ? -r : r;
    // Doubling the remainder compares it with one half without fractions. For -25 / 10, q = -2 and
    // twice = 10, a tie: HalfAwayFromZero gives -3, HalfUp and HalfEven give -2.
    const __int128 twice = absR * 2;
    auto away = [&] { return negative ? q - 1 : q + 1; };
    switch (AMode) {
    case TRoundingMode::TowardZero:
        return q;
    case TRoundingMode::AwayFromZero:
        return away();
    case TRoundingMode::Floor:
        return negative ? q - 1 : q;
    case TRoundingMode::Ceiling:
        return negative ? q : q + 1;
    case TRoundingMode::HalfAwayFromZero:
        return twice >= ADenominator ? away() : q;
    case TRoundingMode::HalfUp:
        if (twice > ADenominator)
            return away();
        if (twice == ADenominator)
            return negative ? q : q + 1;
        return q;
    case TRoundingMode::HalfEven:
        if (twice > ADenominator)
            return away();
        if (twice == ADenominator)
            return (q % 2 == 0) ? q : away();
        return q;
    }
    return q;
}

namespace ardeno::detail {

__int128 Pow10(int AExponent)
{
    __int128 r = 1;
    for (int i = 0; i < AExponent; ++i)
        r *= 10;
    return r;
}

void ShortestDecimal(double AValue, __int128& AMantissa, int& AExponent)
{
    if (!std::isfinite(AValue))
        throw EConvertError(QStringLiteral("Nieprawidłowa wartość liczbowa."));
    char buf[64];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double, at most 17, so the mantissa fits in 128 bits.
    auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    // s looks like "-1.2345e+02"
    const auto ePos = s.find('e');
    std::string mant = s.substr(0, ePos);
    int exp = std::atoi(s.c_str() + ePos + 1);
    bool negative = false;
    if (!mant.empty() && mant[0] == '-') {
        negative = true;
        mant.erase(0, 1);
    }
    const auto dot = mant.find('.');
    int fractionDigits = 0;
    if (dot != std::string::npos) {
        fractionDigits = static_cast<int>(mant.size() - dot - 1);
        mant.erase(dot, 1);
    }
    __int128 m = 0;
    for (char c : mant)
        m = m * 10 + (c - '0');
    AMantissa = negative ? -m : m;
    // Removing the point scaled the mantissa up, so the exponent drops to match: -1.2345e+02
    // becomes -12345 with exponent 2 - 4 = -2.
    AExponent = exp - fractionDigits;
}

__int128 RoundDoubleToUnit(double AValue, int AUnitExponent, TRoundingMode AMode)
{
    __int128 m;
    int e;
    ShortestDecimal(AValue, m, e);
    if (m == 0)
        return 0;
    if (e >= AUnitExponent) {
        const int up = e - AUnitExponent;
        if (up > 36)
            throw EOverflow(QStringLiteral("Przekroczenie zakresu liczby."));
        return m * Pow10(up);
    }
    // 1.005 with unit -2 arrives as m = 1005, e = -3, so shift is 1 and 1005 / 10 is an exact tie:
    // 101 under HalfAwayFromZero, 100 under HalfEven.
    const int shift = AUnitExponent - e;
    if (shift > 30) {
        // |value| < 10^(unit-13): far below half a unit, only directed modes move it.
        return RoundedDivide(m > 0 ? 1 : -1, 1000, AMode);
    }
    return RoundedDivide(m, Pow10(shift), AMode);
}

} // namespace ardeno::detail

double RoundTo(double AValue, int ADigits, TRoundingMode AMode)
{
    if (!std::isfinite(AValue) || AValue == 0.0)
        return AValue;
    const __int128 q = ardeno::detail::RoundDoubleToUnit(AValue, ADigits, AMode);
    const bool negative = q < 0;
    unsigned __int128 u = negative ? static_cast<unsigned __int128>(-q) : static_cast<unsigned __int128>(q);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u != 0);
    std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(ADigits);
    // The text has no decimal point, so the locale cannot change how it is read: 101 units of -2
    // are parsed from "101e-2" as 1.01.
    return std::strtod(text.c_str(), nullptr);
}

std::int64_t RoundToInt64(double AValue, TRoundingMode AMode)
{
    const __int128 q = ardeno::detail::RoundDoubleToUnit(AValue, 0, AMode);
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        throw EOverflow(QStringLiteral("Przekroczenie zakresu liczby."));
    return static_cast<std::int64_t>(q);
}
