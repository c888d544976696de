// Windows-1250 both ways: Polish letters as their single bytes, what the code page cannot hold.

#include "platform/rtl/CodePage1250.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage1250Test, PolishLettersRoundTripAsSingleBytes)
{
    // These letters take one byte apiece in Windows-1250, so the byte count must equal the UTF-16
    // length; UTF-8 output would be longer.
    const QString text = QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ zażółć gęślą jaźń");
    const QByteArray bytes = EncodeCp1250(text);
    EXPECT_EQ(bytes.size(), text.size());
    // Plain char may be signed, so without the cast 0xA3 could compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(EncodeCp1250(QStringLiteral("Ł"))[0]), 0xA3);
    EXPECT_EQ(static_cast<unsigned char>(EncodeCp1250(QStringLiteral("ś"))[0]), 0x9C);
    EXPECT_EQ(DecodeCp1250(bytes), text);
}

TEST(CodePage1250Test, WhatTheCodePageCannotHoldBecomesAQuestionMarkOrReplacement)
{
    // The byte literal is split after 0x80 because a hex escape swallows the hex digits that
    // follow, and b is one. The emoji is two UTF-16 units yet must give one question mark.
    EXPECT_EQ(EncodeCp1250(QStringLiteral("a€b✓c😀d")), QByteArray("a\x80" "b?c?d"));
    EXPECT_EQ(DecodeCp1250(QByteArray("x\x98y")), QStringLiteral("x\uFFFDy")) << "0x98 is undefined in Windows-1250";
    QByteArray out;
    EXPECT_FALSE(TryEncodeCodePage(QStringLiteral("a"), "NO-SUCH-CODE-PAGE", out));
    ASSERT_TRUE(TryEncodeCodePage(QStringLiteral("ą"), "CP852", out));
    // The same letter is 0xB9 in Windows-1250, so this fails if the code page name is ignored.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xA5);
}

} // namespace

TEST(CodePage1250Test, OtherPolishCodePagesAndTheUtf8Test)
{
    // One text in three code pages: ś is B6, 98 and 9C in turn, so a mixed-up table shows.
    const struct {
        const char* CodePage;
        QByteArray Bytes;
    } cases[] = {
        {"ISO-8859-2", QByteArray("\xB3\xF3\xBF\xB6\xE6 \xA3\xD3\xAF\xA6\xC6")},
        {"CP852", QByteArray("\x88\xA2\xBE\x98\x86 \x9D\xE0\xBD\x97\x8F")},
        {"CP1250", QByteArray("\xB3\xF3\xBF\x9C\xE6 \xA3\xD3\xAF\x8C\xC6")},
    };
    for (const auto& c : cases) {
        QString text;
        ASSERT_TRUE(TryDecodeCodePage(c.Bytes, c.CodePage, text)) << c.CodePage;
        EXPECT_EQ(text, QString::fromUtf8("łóżść ŁÓŻŚĆ")) << c.CodePage;
    }
    QString ignored;
    EXPECT_FALSE(TryDecodeCodePage("x", "NO-SUCH-CODE-PAGE", ignored));

    // F8 with four continuation bytes has the shape of a five-byte form and is refused, while the
    // four-byte musical sign passes. Empty input counts as well formed.
    const struct {
        QByteArray Bytes;
        bool Utf8;
    } utf8[] = {
        {QByteArray(), true},
        {QByteArray("plain ascii"), true},
        {QString::fromUtf8("zażółć 𝄞").toUtf8(), true},
        {QByteArray("\xC0\xAF"), true}, // an overlong form passes, as the test only looks at the byte shapes
        {QByteArray("\xB3\xF3"), false},
        {QByteArray("ab\xC5"), false},      // cut by the end
        {QByteArray("\xE2\x82x"), false},   // a continuation missing
        {QByteArray("\xF8\x88\x80\x80\x80"), false},
    };
    for (const auto& c : utf8)
        EXPECT_EQ(IsWellFormedUtf8(c.Bytes), c.Utf8) << c.Bytes.toHex().constData();
}
