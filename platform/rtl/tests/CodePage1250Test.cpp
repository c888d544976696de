// Windows-1250 both ways: Polish letters as their single bytes, what the code page cannot hold.

#include "platform/rtl/CodePage1250.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage1250Test, PolishLettersRoundTripAsSingleBytes)
{
    const QString text = QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ zażółć gęślą jaźń");
    const QByteArray bytes = EncodeCp1250(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(EncodeCp1250(QStringLiteral("Ł"))[0]), 0xA3);
    EXPECT_EQ(static_cast<unsigned char>(EncodeCp1250(QStringLiteral("ś"))[0]), 0x9C);
    EXPECT_EQ(DecodeCp1250(bytes), text);
}

TEST(CodePage1250Test, WhatTheCodePageCannotHoldBecomesAQuestionMarkOrReplacement)
{
    EXPECT_EQ(EncodeCp1250(QStringLiteral("a€b✓c😀d")), QByteArray("a\x80" "b?c?d"));
    EXPECT_EQ(DecodeCp1250(QByteArray("x\x98y")), QStringLiteral("x\uFFFDy")) << "0x98 is undefined in Windows-1250";
    QByteArray out;
    EXPECT_FALSE(TryEncodeCodePage(QStringLiteral("a"), "NO-SUCH-CODE-PAGE", out));
    ASSERT_TRUE(TryEncodeCodePage(QStringLiteral("ą"), "CP852", out));
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xA5);
}

} // namespace
