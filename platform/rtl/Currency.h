#pragma once
// The program's amount: a 64-bit integer scaled by 10,000 (four decimal places).
// Arithmetic checks overflow and raises EOverflow; products and quotients use 128-bit intermediates.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Rounding.h"

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() noexcept = default;

    static constexpr Currency FromRaw(std::int64_t ARaw) noexcept { Currency c; c.FValue = ARaw; return c; }
    static Currency FromInt(std::int64_t AValue);
    // Rounds to four places half away from zero, taking the double as its shortest round-trip decimal,
    // so 0.1 + 0.2 stored as REAL comes back as 0.3000.
    static Currency FromDouble(double AValue);
    // The same with the named rounding of the fifth decimal, e.g. HalfEven for quantities and prices that
    // other modules hand over as floating point.
    static Currency FromDouble(double AValue, TRoundingMode AMode);
    // Parses "1234.56", "-1 234,56", "1,5": one decimal separator ('.' or ','), optional spaces as
    // thousand groups; more than four decimals are rounded half away from zero. Raises EConvertError.
    static Currency FromString(const QString& AText);
    static bool TryFromString(const QString& AText, Currency& AResult) noexcept;

    constexpr std::int64_t Raw() const noexcept { return FValue; }
    double ToDouble() const noexcept { return static_cast<double>(FValue) / Scale; }
    // Whole part toward zero.
    std::int64_t Trunc() const noexcept { return FValue / Scale; }
    constexpr bool IsZero() const noexcept { return FValue == 0; }
    Currency Abs() const;

    // Plain decimal text with '.' and exactly ADecimals digits (0..4), rounded half away from zero.
    QString ToPlainString(int ADecimals = 2) const;
    // Plain decimal text with '.', no grouping, trailing decimal zeros dropped ("12.5", "100", "-3.1").
    QString ToShortString() const;

    Currency operator-() const;
    Currency& operator+=(Currency AOther);
    Currency& operator-=(Currency AOther);
    friend Currency operator+(Currency A, Currency B) { return A += B; }
    friend Currency operator-(Currency A, Currency B) { return A -= B; }
    // Products and quotients round half to even, as the original platform's currency arithmetic does;
    // use Multiply/Divide to name another rounding.
    friend Currency operator*(Currency A, Currency B) { return Multiply(A, B, TRoundingMode::HalfEven); }
    friend Currency operator*(Currency A, std::int64_t B);
    friend Currency operator*(std::int64_t A, Currency B) { return B * A; }
    friend Currency operator/(Currency A, Currency B) { return Divide(A, B, TRoundingMode::HalfEven); }
    friend Currency operator/(Currency A, std::int64_t B);
    static Currency Multiply(Currency A, Currency B, TRoundingMode AMode);
    static Currency Divide(Currency A, Currency B, TRoundingMode AMode);
    // A * ANumerator / ADenominator in one step (shares, proportions), one rounding at the end.
    static Currency MulDiv(Currency A, std::int64_t ANumerator, std::int64_t ADenominator, TRoundingMode AMode);

    // Rounds to ADecimals places (0..4), e.g. 2 for the grosz.
    Currency Round(int ADecimals, TRoundingMode AMode = TRoundingMode::HalfAwayFromZero) const;

    friend constexpr bool operator==(Currency A, Currency B) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(Currency A, Currency B) noexcept { return A.FValue <=> B.FValue; }

private:
    std::int64_t FValue = 0;
};

// Whole złoty of a tax amount (art. 63 § 1 of the tax ordinance): under 50 grosze dropped, 50 grosze and
// more up to the next złoty, a negative amount alike away from zero. Every whole-złoty figure of a return
// goes through this one function, never through banker's rounding.
std::int64_t TaxWholeZloty(Currency AAmount);

Q_DECLARE_METATYPE(Currency)
