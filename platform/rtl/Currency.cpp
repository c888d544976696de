/*
 * Products, quotients, rounding and conversions from numbers share one path: widen to 128 bits,
 * round once, then narrow through a single range check that throws. Addition and subtraction
 * detect overflow with compiler builtins instead, and parsing reports a value out of range as
 * false. Text output rounds first and takes both sign and digits from the rounded value.
 */
#include "platform/rtl/Currency.h"
#include "platform/rtl/DecimalInternal.h"

#include <limits>

namespace {

const QString kOverflow = QStringLiteral("Przekroczenie zakresu kwoty.");

std::int64_t CheckedCurrencyRaw(__int128 AValue)
{
    // Tested while the value is still 128 bits wide, because the cast below would silently drop
    // the high bits.
    if (AValue > std::numeric_limits<std::int64_t>::max() || AValue < std::numeric_limits<std::int64_t>::min())
        throw EOverflow(kOverflow);
    return static_cast<std::int64_t>(AValue);
}

} // namespace

Currency Currency::FromInt(std::int64_t AValue)
{
    return FromRaw(CheckedCurrencyRaw(static_cast<__int128>(AValue) * Scale));
}

Currency Currency::FromDouble(double AValue)
{
    return FromDouble(AValue, TRoundingMode::HalfAwayFromZero);
}

Currency Currency::FromDouble(double AValue, TRoundingMode AMode)
{
    if (AValue == 0.0)
        return {};
    return FromRaw(CheckedCurrencyRaw(ardeno::detail::RoundDoubleToUnit(AValue, -4, AMode)));
}

// Collects whole and decimal digits apart and joins them at the end. "-1 234,56789" gives whole
// 1234, frac 5678 and roundDigit 9, so raw is 12345678 + 1, negated to -12345679. AResult is
// written only on success.
bool Currency::TryFromString(const QString& AText, Currency& AResult) noexcept
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        i = 1;
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    int roundDigit = -1; // the fifth decimal digit, for rounding
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            const int d = c.unicode() - '0';
            if (!seenSeparator) {
                whole = whole * 10 + d;
                // Stopping here keeps long digit strings from overflowing the 128-bit value, also
                // after the later multiplication by Scale.
                if (whole > static_cast<__int128>(std::numeric_limits<std::int64_t>::max()))
                    return false;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d; // half away from zero needs only the fifth decimal
            }
        } else if ((c == u'.' || c == u',') && !seenSeparator) {
            seenSeparator = true;
        } else if ((c == u' ' || c == QChar(0x00A0)) && !seenSeparator && seenDigit) {
            continue; // thousand groups
        } else {
            return false;
        }
    }
    if (!seenDigit)
        return false;
    // Pads to four places, so "1,5" has frac 5000 rather than 5.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = whole * Scale + frac;
    if (roundDigit >= 5)
        raw += 1; // half away from zero on the magnitude
    if (negative)
        raw = -raw;
    // Tested after the sign is applied, since the negative range reaches one raw unit further than
    // the positive.
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        return false;
    AResult = FromRaw(static_cast<std::int64_t>(raw));
    return true;
}

Currency Currency::FromString(const QString& AText)
{
    Currency c;
    if (!TryFromString(AText, c))
        throw EConvertError(QStringLiteral("„%1” nie jest prawidłową kwotą.").arg(AText));
    return c;
}

Currency Currency::Abs() const
{
    // Negation throws for the lowest raw value, so this does too.
    if (FValue < 0)
        return -*this;
    return *this;
}

QString Currency::ToPlainString(int ADecimals) const
{
    if (ADecimals < 0)
        ADecimals = 0;
    if (ADecimals > 4)
        ADecimals = 4;
    const Currency r = Round(ADecimals);
    // Taken after rounding: -0.004 at two places is "0.00", without a minus.
    const bool negative = r.FValue < 0;
    // Unsigned negation also gives the magnitude of the lowest raw value, which signed negation
    // cannot hold.
    const unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(r.FValue)
                                            : static_cast<unsigned long long>(r.FValue);
    QString s = QString::number(mag / Scale);
    if (ADecimals > 0) {
        const unsigned long long frac = mag % Scale;
        // The leading zeros matter: raw 120500 leaves 500, padded to "0500", and two places give
        // "12.05".
        const QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        s += u'.' + f.left(ADecimals);
    }
    return negative && r.FValue != 0 ? u'-' + s : s;
}

QString Currency::ToShortString() const
{
    // Four places always bring a point, which stops the loop before it reaches zeros of the whole
    // part: "100.0000" becomes "100." and then "100".
    QString text = ToPlainString(4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

Currency Currency::operator-() const
{
    if (FValue == std::numeric_limits<std::int64_t>::min())
        throw EOverflow(kOverflow);
    return FromRaw(-FValue);
}

Currency& Currency::operator+=(Currency AOther)
{
    std::int64_t r;
    // The sum goes to a local first, so the amount keeps its old value when this throws.
    if (__builtin_add_overflow(FValue, AOther.FValue, &r))
        throw EOverflow(kOverflow);
    FValue = r;
    return *this;
}

Currency& Currency::operator-=(Currency AOther)
{
    std::int64_t r;
    if (__builtin_sub_overflow(FValue, AOther.FValue, &r))
        throw EOverflow(kOverflow);
    FValue = r;
    return *this;
}

Currency operator*(Currency A, std::int64_t B)
{
    return Currency::FromRaw(CheckedCurrencyRaw(static_cast<__int128>(A.Raw()) * B));
}

Currency operator/(Currency A, std::int64_t B)
{
    // B is unscaled, so the raw quotient already has the right scale. A tie goes to even: 0.0001 /
    // 2 is half a raw unit and gives 0.
    return Currency::FromRaw(CheckedCurrencyRaw(RoundedDivide(A.Raw(), B, TRoundingMode::HalfEven)));
}

Currency Currency::Multiply(Currency A, Currency B, TRoundingMode AMode)
{
    // The raw product carries Scale twice, and one division takes it out: 1.5 * 2.5 is 15000 *
    // 25000 / 10000 = 37500.
    return FromRaw(CheckedCurrencyRaw(RoundedDivide(static_cast<__int128>(A.FValue) * B.FValue, Scale, AMode)));
}

Currency Currency::Divide(Currency A, Currency B, TRoundingMode AMode)
{
    // Dividing raw values cancels Scale, so it is multiplied in first: 1 / 4 is 10000 * 10000 /
    // 40000 = 2500.
    return FromRaw(CheckedCurrencyRaw(RoundedDivide(static_cast<__int128>(A.FValue) * Scale, B.FValue, AMode)));
}

Currency Currency::MulDiv(Currency A, std::int64_t ANumerator, std::int64_t ADenominator, TRoundingMode AMode)
{
    // Multiplying first keeps the precision: 100.00 * 2 / 3 gives 66.6667, while dividing first
    // would give 66.6666.
    return FromRaw(CheckedCurrencyRaw(RoundedDivide(static_cast<__int128>(A.FValue) * ANumerator, ADenominator, AMode)));
}

Currency Currency::Round(int ADecimals, TRoundingMode AMode) const
{
    if (ADecimals >= 4)
        return *this;
    if (ADecimals < 0)
        ADecimals = 0;
    // For two places the unit is 100: raw 12350 is 123.5 units, rounded to 124 and scaled back to
    // 12400. Rounding up near the limit can throw.
    const std::int64_t unit = static_cast<std::int64_t>(ardeno::detail::Pow10(4 - ADecimals));
    return FromRaw(CheckedCurrencyRaw(RoundedDivide(FValue, unit, AMode) * unit));
}

// 12.5000 is 125000 / 10000 = 12.5 and gives 13; -12.5000 gives -13.
std::int64_t TaxWholeZloty(Currency AAmount)
{
    // Sub-grosz digits never reach a tie: 0,4999 is 49 grosze, so dropped.
    return static_cast<std::int64_t>(RoundedDivide(AAmount.Raw(), Currency::Scale, TRoundingMode::HalfAwayFromZero));
}
