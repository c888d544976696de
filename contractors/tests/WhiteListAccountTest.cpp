/*
 * Checks that a typed account number is reduced to its digits and that a 26-digit number is
 * grouped for display.
 */
#include "contractors/uWhiteList.h"

#include <gtest/gtest.h>

TEST(WhiteListAccount, NormalizeAndFormat)
{
    const struct {
        const char* Typed;
        const char* Normalized;
    } cases[] = {
        {"PL61 1090 1014 0000 0712 1981 2874", "61109010140000071219812874"},
        {"  pl61-1090-1014-0000-0712-1981-2874 ", "61109010140000071219812874"},
        {"61 1090 1014 0000 0712 1981 2874", "61109010140000071219812874"},
        {"DE89 3704 0044 0532 0130 00", "89370400440532013000"},
        {"", ""},
        {"brak", ""},
    };
    // Letters are dropped wherever they come from, so the German number keeps 20 digits and "brak"
    // becomes empty; the length is not judged.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeWhiteListAccount(QString::fromLatin1(c.Typed)), QString::fromLatin1(c.Normalized)) << c.Typed;
    EXPECT_EQ(FormatNrb(QStringLiteral("61109010140000071219812874")), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    // With 25 digits the text comes back ungrouped.
    EXPECT_EQ(FormatNrb(QStringLiteral("6110901014000007121981287")), QStringLiteral("6110901014000007121981287"));
    EXPECT_EQ(FormatNrb(QString()), QString());
}
