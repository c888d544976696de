/*
 * Sums integers and doubles exactly in decimal, as a 128-bit mantissa times a power of ten, so 0.1
 * and 0.2 add up to 0.3. A double enters through its shortest decimal text, and AddDecimal brings
 * both sides to the smaller exponent before adding. When a value is not finite or the mantissa
 * would overflow, FallBack moves the total into a compensated double sum, and later values are
 * added there.
 */
#include "platform/data/ExactSum.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// 10^38 is the largest power of ten a signed 128-bit integer holds, so a longer shift overflows
// for any value but zero.
constexpr int kExactSumMaxShift = 38;

bool ExactSumScaleUp(__int128 AValue, int AShift, __int128& AResult)
{
    if (AShift > kExactSumMaxShift)
        return AValue == 0 ? (AResult = 0, true) : false;
    // Works on a copy: AResult is written only on success, so a failed scaling leaves the caller's
    // number as it was.
    __int128 r = AValue;
    for (int k = 0; k < AShift; ++k)
        if (__builtin_mul_overflow(r, static_cast<__int128>(10), &r))
            return false;
    AResult = r;
    return true;
}

} // namespace

namespace {

// Amounts of two or four decimals: when n / 10^k gives back the very double, n * 10^-k is the value's
// shortest decimal (below 10^11 the rounding interval of a double holds at most one such multiple).
bool ExactSumFastDecimal(double AValue, std::int64_t& AMantissa, int& AExponent)
{
    // The limit keeps the scaled value below 10^15, where a double still holds every integer
    // exactly; written negated, the test turns away NaN too.
    if (!(std::fabs(AValue) < 1e11))
        return false;
    // 12.5 passes at the first scale as 1250 and -2; 0.1234 fails there (12 / 100 is 0.12) and
    // passes at the second as 1234 and -4.
    for (const auto& [scale, exponent] : {std::pair{100.0, -2}, std::pair{10000.0, -4}}) {
        const double scaled = std::nearbyint(AValue * scale);
        if (scaled / scale == AValue) {
            AMantissa = static_cast<std::int64_t>(scaled);
            AExponent = exponent;
            return true;
        }
    }
    return false;
}

} // namespace

bool ShortestDecimalOf(double AValue, std::int64_t& AMantissa, int& AExponent)
{
    if (!std::isfinite(AValue))
        return false;
    if (ExactSumFastDecimal(AValue, AMantissa, AExponent)) {
        while (AMantissa != 0 && AMantissa % 10 == 0) {
            AMantissa /= 10;
            ++AExponent;
        }
        return true;
    }
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
    // "-d.ddddde+XX": at most 17 significant digits, which fit in 64 bits.
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // The digits are gathered as one integer and the exponent is corrected by those after the dot:
    // "1.23456712345e+06" gives 123456712345 with 11 fraction digits, so the exponent is 6 - 11 =
    // -5.
    std::int64_t m = 0;
    int fraction = 0;
    bool afterDot = false;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterDot = true;
            continue;
        }
        m = m * 10 + (*p - '0');
        if (afterDot)
            ++fraction;
    }
    int exp = 0;
    if (p < res.ptr && *p == 'e') {
        ++p;
        const bool expNegative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; p < res.ptr; ++p)
            exp = exp * 10 + (*p - '0');
        if (expNegative)
            exp = -exp;
    }
    AMantissa = negative ? -m : m;
    AExponent = exp - fraction;
    // Drop trailing zeros so whole amounts keep the sum's scale small.
    while (AMantissa != 0 && AMantissa % 10 == 0) {
        AMantissa /= 10;
        ++AExponent;
    }
    return true;
}

void TExactSum::AddInteger(std::int64_t AValue, int ASign)
{
    ++Count;
    // Widened before the sign is changed, because the smallest 64-bit integer has no positive
    // counterpart in 64 bits.
    AddDecimal(ASign < 0 ? -static_cast<__int128>(AValue) : static_cast<__int128>(AValue), 0);
}

void TExactSum::AddReal(double AValue, int ASign)
{
    ++Count;
    HasReal = true;
    std::int64_t m = 0;
    int e = 0;
    if (Inexact || !ShortestDecimalOf(AValue, m, e)) {
        FallBack();
        const double v = ASign < 0 ? -AValue : AValue;
        const double t = Approx + v;
        // Compensation gathers what rounding drops: 1e16 + 1 stays 1e16, and the lost 1 is kept
        // here. Once the total is infinite or NaN this is skipped, as infinity minus infinity
        // would make the correction NaN.
        if (std::isfinite(t)) {
            if (std::fabs(Approx) >= std::fabs(v))
                Compensation += (Approx - t) + v;
            else
                Compensation += (v - t) + Approx;
        }
        Approx = t;
        return;
    }
    AddDecimal(ASign < 0 ? -static_cast<__int128>(m) : static_cast<__int128>(m), e);
}

void TExactSum::AddDecimal(__int128 AMantissa, int AExponent)
{
    if (Inexact) {
        const double v = static_cast<double>(AMantissa) * std::pow(10.0, AExponent);
        const double t = Approx + v;
        Compensation += std::fabs(Approx) >= std::fabs(v) ? (Approx - t) + v : (v - t) + Approx;
        Approx = t;
        return;
    }
    // The work is done on locals, so when scaling or adding overflows the members still hold the
    // old total for FallBack to convert. The value is then added again by a second call, which
    // takes the Inexact branch and goes no deeper. For example, 5 at exponent 0 plus 125 at -1
    // becomes 50 + 125 = 175 at -1, or 17.5.
    __int128 sum = Mantissa;
    int exp = Exponent;
    __int128 add = AMantissa;
    if (AExponent < exp) {
        if (!ExactSumScaleUp(sum, exp - AExponent, sum)) {
            FallBack();
            AddDecimal(AMantissa, AExponent);
            return;
        }
        exp = AExponent;
    } else if (AExponent > exp) {
        if (!ExactSumScaleUp(add, AExponent - exp, add)) {
            FallBack();
            AddDecimal(AMantissa, AExponent);
            return;
        }
    }
    __int128 r;
    if (__builtin_add_overflow(sum, add, &r)) {
        FallBack();
        AddDecimal(AMantissa, AExponent);
        return;
    }
    Mantissa = r;
    Exponent = exp;
    // The flag stays set even if later values bring the sum back into the 64-bit range.
    if (!HasReal && (r > std::numeric_limits<std::int64_t>::max() || r < std::numeric_limits<std::int64_t>::min()))
        IntOverflow = true;
}

void TExactSum::FallBack()
{
    // A second conversion would overwrite Approx with the old exact total and lose everything
    // added since.
    if (Inexact)
        return;
    Approx = ExactToDouble();
    Compensation = 0;
    Inexact = true;
}

double TExactSum::ExactToDouble() const
{
    if (Mantissa == 0)
        return 0.0;
    // Decimal text of the exact value, read back by strtod: the correctly rounded double.
    char buf[64];
    // The text is built backwards from the buffer's end, exponent first: mantissa 175 and exponent
    // -1 give "175e-1", read as 17.5.
    char* p = buf + sizeof buf;
    *--p = '\0';
    int e = Exponent;
    char expText[16];
    auto er = std::to_chars(expText, expText + sizeof expText, e);
    const std::size_t expLen = static_cast<std::size_t>(er.ptr - expText);
    p -= expLen;
    for (std::size_t k = 0; k < expLen; ++k)
        p[k] = expText[k];
    *--p = 'e';
    // Adding 1 before the negation and again after it avoids overflow for the smallest 128-bit
    // value.
    unsigned __int128 u = Mantissa < 0 ? static_cast<unsigned __int128>(-(Mantissa + 1)) + 1
                                       : static_cast<unsigned __int128>(Mantissa);
    do {
        *--p = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u != 0);
    if (Mantissa < 0)
        *--p = '-';
    return std::strtod(p, nullptr);
}

double TExactSum::RealResult() const
{
    if (Inexact)
        return Approx + Compensation;
    return ExactToDouble();
}

bool TExactSum::IntegerResult(std::int64_t& AValue) const
{
    // On False AValue is left untouched. With these tests passed, the mantissa is the plain
    // integer sum and fits the cast.
    if (HasReal || Inexact || IntOverflow || Exponent != 0)
        return false;
    AValue = static_cast<std::int64_t>(Mantissa);
    return true;
}
