/*
 * Table tests of NormalizeWhitespace, which makes one space of a run of whitespace or control
 * characters and none at the ends, and of IsValidGtin, which accepts an empty text or 8, 12, 13 or
 * 14 digits with a right check digit.
 */
#include "platform/rtl/TextRules.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRules, NormalizeWhitespaceLeavesOneSpaceBetweenWords)
{
    struct Case { QString text; QString expected; };
    const Case cases[] = {
        {QStringLiteral("  Śruba \t M6\n\r x 20  "), QStringLiteral("Śruba M6 x 20")},
        {QStringLiteral("a\u00a0\u2003b"), QStringLiteral("a b")},   // no-break and em spaces
        {QStringLiteral("a\u0001\u0002b"), QStringLiteral("a b")},   // control characters
        {QStringLiteral(" \t\n "), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeWhitespace(c.text), c.expected) << c.text.toStdString();
}

TEST(TextRules, GtinNeedsItsLengthDigitsAndCheckDigit)
{
    struct Case { const char* text; bool valid; };
    // Digits before the check digit weigh 3 and 1 in turn from the right. For 590123412345 the sum
    // is 83, so 7 is needed to reach 90.
    const Case cases[] = {
        {"", true},
        {"5901234123457", true},  // check digit 7 of the first twelve
        {"5901234123458", false}, // only the check digit changed
        {"96385074", true},       // 8 digits
        {"036000291452", true},   // 12 digits
        {"15901234123454", true}, // 14 digits
        {"123", false},
        {"590123412345", false},  // 12 digits, wrong check digit
        {"590123412345A", false},
        {"590 1234123457", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidGtin(QString::fromUtf8(c.text)), c.valid) << c.text;
}

} // namespace
