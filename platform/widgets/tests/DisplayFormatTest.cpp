/*
 * Checks the number, currency and date patterns against texts in Polish notation. Tables of
 * pattern, value and expected text cover the rounding, the optional digits, the choice of a
 * section by sign and the literal text in a pattern.
 */
#include "platform/widgets/DisplayFormat.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {
// An underscore in an expected text stands for the thousand separator of the current settings, so
// the tables do not depend on which character that is.
QString Nb(const char* s) { return QString::fromUtf8(s).replace(QLatin1Char('_'), DefaultFormatSettings().ThousandSeparator); }
}

TEST(DisplayFormatTest, NumberPatterns)
{
    struct Case { const char* Pattern; double Value; const char* Expected; };
    // The sign goes by the rounded value: -0.004 becomes 0,00 without a minus. A # digit appears
    // only if needed, so 2.0 loses its decimal comma too, and "#.##" shows 0.5 as ",5".
    const Case cases[] = {
        {",0.00", 1234567.891, "1_234_567,89"},
        {",0.00", -0.004, "0,00"},
        {",0.00", -1234.5, "-1_234,50"},
        {",0.####", 1234.5, "1_234,5"},
        {",0.####", 2.0, "2"},
        {",0.####", 0.12345, "0,1235"},
        {",0", 12345.6, "12_346"},
        {",0.;-,0.", -1234.4, "-1_234"},
        {",0.00;-,0.00", -1234.5, "-1_234,50"}, {",0.00;(,0.00)", -1234.5, "(1_234,50)"},
        {"0.00 zł", 5, "5,00 zł"},
        {"#.##", 0.5, ",5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFormat::FormatNumber(QString::fromUtf8(c.Pattern), c.Value), Nb(c.Expected)) << c.Pattern << " " << c.Value;
}

TEST(DisplayFormatTest, CurrencyIsExactAndRoundsHalfAwayFromZero)
{
    // As a double, 2.675 lies slightly below the half and would round to 2,67; the exact decimal
    // gives 2,68.
    EXPECT_EQ(DisplayFormat::FormatCurrency(QStringLiteral(",0.00"), Currency::FromString(QStringLiteral("0.005"))), QStringLiteral("0,01"));
    EXPECT_EQ(DisplayFormat::FormatCurrency(QStringLiteral(",0.00"), Currency::FromString(QStringLiteral("-2.675"))), QStringLiteral("-2,68"));
    // The largest 64-bit integer divided by 10 000; a double could not hold all its digits.
    EXPECT_EQ(DisplayFormat::FormatCurrency(QStringLiteral(",0.00"), Currency::FromString(QStringLiteral("922337203685477.5807"))),
              Nb("922_337_203_685_477,58"));
    EXPECT_EQ(DisplayFormat::PatternDecimals(QStringLiteral(",0.####")), 4);
}

// A balance with its side in words: the negative section drops the sign, the zero section has no side.
TEST(DisplayFormatTest, SectionsWithQuotedText)
{
    const QString balance = QStringLiteral(",0.00 \"Wn\";,0.00 \"Ma\";0.00");
    const struct {
        const char* Value;
        const char* Expected;
    } cases[] = {{"1234.5", "1_234,50 Wn"}, {"-1000", "1_000,00 Ma"}, {"0", "0,00"}, {"-0.004", "0,00"}, {"0.005", "0,01 Wn"}};
    // The section also follows the rounded value: -0.004 takes the zero section, while 0.005
    // becomes 0,01 and takes the positive one.
    for (const auto& c : cases)
        EXPECT_EQ(DisplayFormat::FormatCurrency(balance, Currency::FromString(QString::fromLatin1(c.Value))), Nb(c.Expected)) << c.Value;
    EXPECT_EQ(DisplayFormat::FormatNumber(balance, -2.5), QStringLiteral("2,50 Ma"));
    EXPECT_EQ(DisplayFormat::PatternDecimals(balance), 2);
}

TEST(DisplayFormatTest, DatePatterns)
{
    // Minute 5 differs from month 3, so mixing up mm (month) and nn (minutes) would show.
    const QDateTime t(QDate(2025, 3, 7), QTime(9, 5, 3));
    EXPECT_EQ(DisplayFormat::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), t), QStringLiteral("07.03.2025 09:05:03"));
    EXPECT_EQ(DisplayFormat::FormatDateTime(QStringLiteral("mmmm yyyy"), t), QStringLiteral("marzec 2025"));
}
