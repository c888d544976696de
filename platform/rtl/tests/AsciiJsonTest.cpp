/*
 * Pins the exact literal AsciiJsonString returns, quotes included: non-ASCII characters become
 * escapes, and the second argument decides whether U+007F is escaped too.
 */
#include "platform/rtl/AsciiJson.h"

#include <gtest/gtest.h>

TEST(AsciiJson, EscapesAsStoredTextsExpect)
{
    struct TCase {
        QString Text;
        const char* Json;
    };
    // A character above U+FFFF leaves as two escapes, one per UTF-16 surrogate: U+1F600 gives D83D
    // and DE00. Hex digits are upper case, and a slash stays bare.
    const TCase cases[] = {
        {QString(), "\"\""},
        {QStringLiteral("a/b"), "\"a/b\""},
        {QStringLiteral("\"\\"), "\"\\\"\\\\\""},
        {QStringLiteral("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
        {QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F), "\"\\u0001\\u001F\x7F\""},
        {QString::fromUtf8("Łódź"), "\"\\u0141\\u00F3d\\u017A\""},
        {QString::fromUtf8("😀"), "\"\\uD83D\\uDE00\""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AsciiJsonString(c.Text), QString::fromLatin1(c.Json));
}

TEST(AsciiJson, PrintableOnlyEscapesDeleteToo)
{
    EXPECT_EQ(AsciiJsonString(QString(QChar(0x7F)) + QStringLiteral("~ó"), true), QStringLiteral("\"\\u007F~\\u00F3\""));
    EXPECT_EQ(AsciiJsonString(QStringLiteral("\"a\\\n"), true), QStringLiteral("\"\\\"a\\\\\\n\""));
}
