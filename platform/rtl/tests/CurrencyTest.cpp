/*
 * Checks money held as a 64-bit count of ten-thousandths, from making it out of doubles and text,
 * through arithmetic and products with double factors, to rounding, printing and percentages;
 * rounding of plain doubles comes last. Many expected values sit on or beside a tie, so a detour
 * through binary fractions or a second rounding changes the result. Operands are mostly built from
 * text by C, which keeps the arithmetic tests independent of the conversion from double. Results
 * that do not fit must raise, not wrap.
 */
#include "platform/rtl/Currency.h"
#include "platform/rtl/CurrencyFactor.h"
#include "platform/rtl/ZlotyRounding.h"
#include "platform/rtl/Rounding.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Digits past the fourth decimal are rounded while parsing, so an operand written with five
// decimals is already a rounded one.
Currency C(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

TEST(Currency, FromDoubleTakesShortestDecimalAndRoundsHalfAwayFromZero)
{
    struct Case { double value; std::int64_t raw; };
    // In raw units 1.00005 is 10000.5 and goes to 10001, while 1.00004999 is 10000.4999 and stays
    // at 10000. The raw value of the last row needs more bits than the 53 of a double, so scaling
    // by 10000 in double would miss it.
    const Case cases[] = {
        {0.1 + 0.2, 3000},           // 0.30000000000000004
        {1.00005, 10001},            // tie at the fifth decimal, stored below in binary
        {-1.00005, -10001},
        {1.00004999, 10000},
        {1234567.891, 12345678910},
        {0.0, 0},
        {-0.00005, -1},
        {922337203685477.0, 9223372036854770000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
    // 1e16 would need a raw value of 1e20, beyond the 64-bit limit of about 9.22e18.
    EXPECT_THROW(Currency::FromDouble(1e16), EOverflow);
}

TEST(Currency, FromDoubleWithAModeRoundsTheFifthDecimalThatWay)
{
    struct Case { double value; TRoundingMode mode; std::int64_t raw; };
    // The tie is judged on the raw count: 1.00005 is 10000.5 and falls to the even 10000, 1.00015
    // is 10001.5 and rises to 10002. 1.000051 is 10000.51, no tie, so HalfEven rounds it up.
    const Case cases[] = {
        {1.00005, TRoundingMode::HalfEven, 10000},   // tie, even neighbour below
        {1.00015, TRoundingMode::HalfEven, 10002},   // tie, even neighbour above
        {-1.00005, TRoundingMode::HalfEven, -10000},
        {1.000051, TRoundingMode::HalfEven, 10001},  // past the tie
        {2.5, TRoundingMode::HalfEven, 25000},
        {1.00005, TRoundingMode::HalfAwayFromZero, 10001},
        {1.00009, TRoundingMode::TowardZero, 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value, c.mode).Raw(), c.raw) << c.value;
}

TEST(Currency, ParsesTypedAmounts)
{
    struct Case { const char* text; std::int64_t raw; };
    // Comma and point both serve as the decimal mark, and blanks, the no-break space included, are
    // skipped as grouping. Half a unit, 0,00005, rounds away from zero to 1; -0,00004 rounds to 0.
    const Case cases[] = {
        {"1234.56", 12345600}, {"-1 234,56", -12345600}, {"1,5", 15000}, {"0,00005", 1},
        {"+7", 70000}, {" 12 ", 120000}, {"1\u00a0000,01", 10000100}, {"-0,00004", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C(c.text).Raw(), c.raw) << c.text;
    // Refused are texts without digits, a second decimal mark, a doubled sign and an exponent.
    // Blanks inside a number are skipped, but the letter in the last one still spoils it.
    for (const char* bad : {"", "abc", "1.2.3", "1,2,3", "--1", "1e5", ",", " 1 2a"}) {
        Currency r;
        EXPECT_FALSE(Currency::TryFromString(QString::fromUtf8(bad), r)) << bad;
    }
    // Text too large for the range counts as a failed conversion, so it raises EConvertError where
    // arithmetic raises EOverflow.
    EXPECT_THROW(C("99999999999999999999"), EConvertError);
}

TEST(Currency, ArithmeticIsExactAndOverflowRaises)
{
    Currency sum;
    // Adding 0.01 a thousand times in double would drift off 10; the raw count adds 100 each time
    // and ends at exactly 100000.
    for (int i = 0; i < 1000; ++i)
        sum += C("0.01");
    EXPECT_EQ(sum, C("10"));
    EXPECT_EQ(C("100.00") * C("0.23"), C("23"));
    EXPECT_EQ(C("0.0001") * C("0.5"), C("0")); // 0.00005 tie -> even (0)
    EXPECT_EQ(C("0.0003") * C("0.5"), C("0.0002")); // 1.5 units -> even
    EXPECT_EQ(C("0.0005") * C("0.5"), C("0.0002")); // 2.5 units -> even
    // The operator rounds half to even, Multiply by the mode given: the same half unit that became
    // 0 above becomes 1 here.
    EXPECT_EQ(Currency::Multiply(C("0.0001"), C("0.5"), TRoundingMode::HalfAwayFromZero), C("0.0001"));
    EXPECT_EQ(C("10") / C("3"), C("3.3333"));
    // The product is formed before the division: 10000000 × 1 / 3 is 3333333.33, cut to 333.3333.
    // Dividing 1 by 3 first would lose the amount.
    EXPECT_EQ(Currency::MulDiv(C("1000"), 1, 3, TRoundingMode::HalfAwayFromZero), C("333.3333"));
    EXPECT_THROW(C("1") / C("0"), EZeroDivide);

    const Currency max = Currency::FromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(max + C("0.0001"), EOverflow);
    // The lowest 64-bit value has no positive counterpart, so negating it must raise.
    EXPECT_THROW(-Currency::FromRaw(std::numeric_limits<std::int64_t>::min()), EOverflow);
    EXPECT_THROW(max * C("2"), EOverflow);
    // A product whose intermediate passes 64 bits but whose result fits.
    EXPECT_EQ(C("900000000000") * C("0.01"), C("9000000000"));
}

TEST(CurrencyFactor, ExactProductWithADoubleFactor)
{
    constexpr auto even = TRoundingMode::HalfEven;
    // 4.30155 is no binary fraction: taken as its shortest decimal the product is 43.0155 exactly.
    EXPECT_EQ(CurrencyTimesFactor(C("10"), 4.30155, even), C("43.0155"));
    EXPECT_EQ(CurrencyTimesFactor(C("0.5"), 0.00025, even), C("0.0001"));   // 0.000125: tie to even
    EXPECT_EQ(CurrencyTimesFactor(C("0.5"), 0.00035, even), C("0.0002"));
    EXPECT_EQ(CurrencyTimesFactor(C("-0.5"), 0.00025, TRoundingMode::HalfAwayFromZero), C("-0.0001"));
    // A product far below one unit is a plain zero, not an error.
    EXPECT_EQ(CurrencyTimesFactor(C("12.34"), 1e-40, even), C("0"));
    EXPECT_EQ(CurrencyTimesFactor(C("2"), 1e10, even), C("20000000000"));
    EXPECT_THROW(CurrencyTimesFactor(C("2"), 1e15, even), EOverflow);
    // A zero amount gives zero however large the factor, so 1e300 must not raise here, although
    // 1e20 does for an amount of 1.
    EXPECT_EQ(CurrencyTimesFactor(C("0"), 1e300, even), C("0"));
    EXPECT_THROW(CurrencyTimesFactor(C("1"), 1e20, even), EOverflow);
    // NaN has no decimal form to multiply by, so it is reported as a failed conversion and not as
    // an overflow.
    EXPECT_THROW(CurrencyTimesFactor(C("1"), std::numeric_limits<double>::quiet_NaN(), even), EConvertError);

    // Straight to the grosz: one rounding of the exact product, never a rounded rate.
    EXPECT_EQ(CurrencyTimesFactor(C("1000000"), 0.026104, 2, even), C("26104"));
    EXPECT_EQ(CurrencyTimesFactor(C("0.5"), 0.05, 2, even), C("0.02"));        // 0.025: tie to even
    EXPECT_EQ(CurrencyTimesFactor(C("0.5"), 0.05, 2, TRoundingMode::HalfAwayFromZero), C("0.03"));
    EXPECT_EQ(CurrencyTimesFactor(C("-0.5"), 0.05, 2, TRoundingMode::HalfAwayFromZero), C("-0.03"));
    EXPECT_EQ(CurrencyTimesFactor(C("3"), 1e10, 2, even), C("30000000000"));
    // The limit is about 922 337 203 685 477, and rounding to two places does not widen it. This
    // product is 9e17 and the next 9.045e16, one with a whole factor and one with a fractional
    // one.
    EXPECT_THROW(CurrencyTimesFactor(C("900000000000000"), 1e3, 2, even), EOverflow);
    EXPECT_THROW(CurrencyTimesFactor(C("900000000000000"), 100.5, 2, even), EOverflow);
}

TEST(CurrencyFactor, ExactRatioOfTwoDoubleFactors)
{
    constexpr auto away = TRoundingMode::HalfAwayFromZero;
    // 140 EUR at 4.3 into USD at 3.9: 154.358974... once, never through a rounded cross rate.
    EXPECT_EQ(CurrencyTimesRatio(C("140"), 4.3, 3.9, 2, away), C("154.36"));
    EXPECT_EQ(CurrencyTimesRatio(C("1000"), 0.1, 0.3, 2, away), C("333.33"));
    // 0.125 exactly: a tie that binary 0.1 / 0.8 would miss.
    EXPECT_EQ(CurrencyTimesRatio(C("0.01"), 0.1, 0.8, 4, TRoundingMode::HalfEven), C("0.0012"));
    // The product is -0.025, a tie, and away from zero means -0.03, not -0.02.
    EXPECT_EQ(CurrencyTimesRatio(C("-0.05"), 0.5, 1, 2, away), C("-0.03"));
    EXPECT_EQ(CurrencyTimesRatio(C("7"), 1, 1, 2, away), C("7"));
    // A negative divisor is allowed and turns the sign: 7 × 2.5 / -1.
    EXPECT_EQ(CurrencyTimesRatio(C("7"), 2.5, -1, 2, away), C("-17.5"));
    // The ratio is 1e-60; factors this far apart must still end in zero without raising.
    EXPECT_EQ(CurrencyTimesRatio(C("7"), 1e-30, 1e30, 2, away), C("0"));
    EXPECT_THROW(CurrencyTimesRatio(C("1"), 1, 0, 2, away), EZeroDivide);
    EXPECT_THROW(CurrencyTimesRatio(C("900000000000000"), 100, 1, 2, away), EOverflow);
}

TEST(Currency, RoundsToPlacesAndPrints)
{
    struct Case { const char* value; int decimals; TRoundingMode mode; const char* expected; };
    // Floor and Ceiling follow the number line, not the size: Floor takes -2.341 to -2.35. HalfUp
    // sends ties towards plus infinity, so 2.5 gives 3 but -2.5 gives -2, where HalfAwayFromZero
    // would give -3.
    const Case cases[] = {
        {"2.345", 2, TRoundingMode::HalfAwayFromZero, "2.35"},
        {"-2.345", 2, TRoundingMode::HalfAwayFromZero, "-2.35"},
        {"2.345", 2, TRoundingMode::HalfEven, "2.34"},
        {"2.355", 2, TRoundingMode::HalfEven, "2.36"},
        {"2.349", 2, TRoundingMode::TowardZero, "2.34"},
        {"-2.341", 2, TRoundingMode::Floor, "-2.35"},
        {"2.341", 2, TRoundingMode::Ceiling, "2.35"},
        {"2.5", 0, TRoundingMode::HalfUp, "3"},
        {"-2.5", 0, TRoundingMode::HalfUp, "-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C(c.value).Round(c.decimals, c.mode), C(c.expected)) << c.value;
    EXPECT_EQ(C("-1234.5").ToPlainString(2), QStringLiteral("-1234.50"));
    EXPECT_EQ(C("0.005").ToPlainString(2), QStringLiteral("0.01"));
    // A negative amount that rounds to zero is printed without its minus.
    EXPECT_EQ(C("-0.004").ToPlainString(2), QStringLiteral("0.00"));
    // The fifth decimal is gone before printing, since parsing has already made 3.1416 of it.
    EXPECT_EQ(C("3.14159").ToPlainString(4), QStringLiteral("3.1416"));
    for (const auto& [value, text] : {std::pair("12.50", "12.5"), std::pair("100.00", "100"), std::pair("-3.10", "-3.1"),
                                      std::pair("12.3456", "12.3456"), std::pair("0", "0"), std::pair("-0.0001", "-0.0001")})
        EXPECT_EQ(C(value).ToShortString(), QLatin1String(text)) << value;
}

TEST(ZlotyRounding, PercentOfRoundsTheExactProductOnce)
{
    struct Case { const char* amount; const char* percent; int decimals; TRoundingMode mode; const char* expected; };
    // In the first row the raw values are 52203300 and 15000; their product over 10000 × 100 × 100
    // is 7830.495, which rounds once to 7830 grosze. Going through four decimals first would give
    // 78.3050 and then 78.31. The 1.50 and 2.50 rows are true ties, 0.015 and 0.025, and both end
    // at 0.02 under HalfEven.
    const Case cases[] = {
        {"5220.33", "1.5", 2, TRoundingMode::HalfAwayFromZero, "78.30"},   // 78,30495: no tie made of 78,3050
        {"13852.04", "2.45", 2, TRoundingMode::HalfAwayFromZero, "339.37"}, // 339,37498
        {"100.10", "0.5", 2, TRoundingMode::HalfAwayFromZero, "0.50"},      // 0,5005
        {"-100.10", "0.5", 2, TRoundingMode::HalfAwayFromZero, "-0.50"},
        {"1.50", "1", 2, TRoundingMode::HalfAwayFromZero, "0.02"},          // 0,015: a true tie
        {"1.50", "1", 2, TRoundingMode::HalfEven, "0.02"},
        {"2.50", "1", 2, TRoundingMode::HalfEven, "0.02"},
        {"104", "12", 4, TRoundingMode::HalfEven, "12.48"},
        {"0.0001", "50", 4, TRoundingMode::HalfEven, "0"},
        {"1234.5678", "9.76", 0, TRoundingMode::HalfAwayFromZero, "120"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentOf(C(c.amount), C(c.percent), c.decimals, c.mode), C(c.expected)) << c.amount << " x " << c.percent;
    EXPECT_EQ(PercentOf(C("5220.33"), C("1.5")), C("78.30"));
    // 200 % of the amount is 1.8e15, about twice what Currency can hold.
    EXPECT_THROW(PercentOf(C("900000000000000"), C("200")), EOverflow);
}

TEST(Rounding, RoundToIsDecimalExact)
{
    struct Case { double value; int digits; TRoundingMode mode; double expected; };
    // The digits argument is a power of ten: -2 keeps hundredths, 2 keeps hundreds. So 1250 is
    // 12.5 hundreds and goes to the even 12, 1350 is 13.5 and goes to 14. Ceiling lifts even 1e-20
    // to 0.01.
    const Case cases[] = {
        {1.005, -2, TRoundingMode::HalfAwayFromZero, 1.01}, // binary 1.00499999...
        {2.675, -2, TRoundingMode::HalfAwayFromZero, 2.68},
        {-2.675, -2, TRoundingMode::HalfAwayFromZero, -2.68},
        {0.125, -2, TRoundingMode::HalfEven, 0.12},
        {0.135, -2, TRoundingMode::HalfEven, 0.14},
        {1250.0, 2, TRoundingMode::HalfEven, 1200.0},
        {1350.0, 2, TRoundingMode::HalfEven, 1400.0},
        {1e-20, -2, TRoundingMode::Ceiling, 0.01},
        {1e-20, -2, TRoundingMode::HalfAwayFromZero, 0.0},
        {123456789.125, -2, TRoundingMode::HalfAwayFromZero, 123456789.13},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.digits, c.mode), c.expected) << c.value;
    EXPECT_DOUBLE_EQ(SimpleRoundTo(0.285), 0.29);
    EXPECT_EQ(RoundToInt64(2.5, TRoundingMode::HalfEven), 2);
    EXPECT_EQ(RoundToInt64(-2.5, TRoundingMode::HalfAwayFromZero), -3);
    // 1e30 fits no 64-bit integer, and casting such a double is undefined in C++, so the range
    // must be checked before the cast.
    EXPECT_THROW(RoundToInt64(1e30, TRoundingMode::HalfEven), EOverflow);
}

} // namespace
