/*
 * Pins the stored form of a password hash: a scheme name, an iteration count, a Base64 salt and a
 * Base64 key joined by dollar signs. Keys are checked against fixed results first, then the text
 * is taken through formatting, parsing and verification, where the salt and the count come back
 * out of the stored text. Further tests cover what must be refused, the older MD5 form that still
 * verifies but asks for a rehash, and the limits on salt length and iterations.
 */
#include "users/uPasswordHash.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// Eight bytes is the shortest salt accepted; the seven-byte variants below must fail.
const QByteArray PwSalt8 = QByteArrayLiteral("12345678");

// Joins the four fields without checking them, so a test can build texts that FormatPasswordHash
// would refuse. The count is passed as text because forms such as "+1000" would not survive as a
// number.
QString PwText(const char* AScheme, const char* AIterations, const QByteArray& ASalt, const QByteArray& AKey)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QString::fromLatin1(AScheme), QString::fromLatin1(AIterations), QString::fromLatin1(ASalt.toBase64()),
             QString::fromLatin1(AKey.toBase64()));
}

} // namespace

// Reference keys computed with Python's hashlib.pbkdf2_hmac.
TEST(PasswordHash, MatchesReferencePbkdf2)
{
    // Bytes 0 to 15 include a zero byte, so a salt cut off at a terminator would give another key.
    QByteArray salt;
    for (int i = 0; i < 16; ++i) salt.append(static_cast<char>(i));
    EXPECT_EQ(FormatPasswordHash(QStringLiteral("tajne"), salt, 600000),
              QStringLiteral("pbkdf2-sha256$600000$AAECAwQFBgcICQoLDA0ODw==$epZAPqOmTkTBD/X9dzpDddt/IhfPkHYDgNom9uEDGXI="));
    // Letters outside ASCII make the key depend on how the text is turned into bytes.
    EXPECT_EQ(DerivePasswordKey(QString::fromUtf8("zażółć"), PwSalt8, 1000).toBase64(),
              QByteArrayLiteral("9DFu03/Po+VcC8F/JeKEPiCat2cTRtcFczziKLxZPq8="));
    // The empty password is derived as the single byte 0xFF.
    EXPECT_EQ(DerivePasswordKey(QString(), PwSalt8, 1000).toBase64(), QByteArrayLiteral("GveuK5Li8O3yCc8HfnN+eYQjrhlGP6qCO1S85oZEmTh="));
}

TEST(PasswordHash, HashPasswordHasCurrentFormAndFreshSalt)
{
    const QString a = HashPassword(QStringLiteral("tajne"));
    const QString b = HashPassword(QStringLiteral("tajne"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    // 13 for the scheme, 6 for the count, 24 for the 16-byte salt in Base64, 44 for the 32-byte
    // key and 3 separators make 90.
    EXPECT_EQ(a.size(), 90);
    EXPECT_NE(a, b);
    TPasswordHashParts parts;
    ASSERT_TRUE(ParsePasswordHash(a, parts));
    EXPECT_EQ(parts.Iterations, 600000);
    EXPECT_EQ(parts.Salt.size(), 16);
    EXPECT_EQ(parts.Key.size(), 32);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), a));
    // Both texts verify although they differ, because each carries the salt its key was derived
    // with.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), b));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("Tajne"), a));
    EXPECT_FALSE(PasswordNeedsRehash(a));
}

TEST(PasswordHash, EmptyPasswordAndSurroundingSpaces)
{
    const QString empty = FormatPasswordHash(QString(), PwSalt8, 1000);
    EXPECT_TRUE(VerifyPassword(QString(), empty));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), empty));
    const QString h = FormatPasswordHash(QStringLiteral("x"), PwSalt8, 1000);
    EXPECT_FALSE(VerifyPassword(QString(), h));
    // Whitespace around the whole stored text is tolerated, while a space inside the count field
    // is refused in the next test.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("x"), QStringLiteral("  ") + h + QStringLiteral("\r\n")));
    EXPECT_TRUE(IsPasswordHashValid(h + QStringLiteral("\n")));
}

TEST(PasswordHash, MalformedTextsAreRejected)
{
    // The key really belongs to "x", so a wrong password cannot be the reason for a refusal below.
    const QByteArray key = DerivePasswordKey(QStringLiteral("x"), PwSalt8, 1000);
    const QString valid = PwText("pbkdf2-sha256", "1000", PwSalt8, key);
    ASSERT_TRUE(VerifyPassword(QStringLiteral("x"), valid));
    // Covers scheme case, too few and too many fields, counts just outside 1000..10000000, a sign
    // or space before the count, undecodable Base64, a 7-byte salt, a 31-byte key and no text at
    // all.
    const QString bad[] = {
        PwText("PBKDF2-SHA256", "1000", PwSalt8, key),
        QStringLiteral("pbkdf2-sha256$1000$") + QString::fromLatin1(PwSalt8.toBase64()),
        valid + QStringLiteral("$x"),
        PwText("pbkdf2-sha256", "999", PwSalt8, key),
        PwText("pbkdf2-sha256", "10000001", PwSalt8, key),
        PwText("pbkdf2-sha256", "+1000", PwSalt8, key),
        PwText("pbkdf2-sha256", " 1000", PwSalt8, key),
        QStringLiteral("pbkdf2-sha256$1000$!!!!$") + QString::fromLatin1(key.toBase64()),
        QStringLiteral("pbkdf2-sha256$1000$") + QString::fromLatin1(PwSalt8.toBase64()) + QStringLiteral("$abc"),
        PwText("pbkdf2-sha256", "1000", QByteArrayLiteral("1234567"), key),
        PwText("pbkdf2-sha256", "1000", PwSalt8, key.left(31)),
        QString(),
    };
    for (const QString& text : bad) {
        EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), text)) << text.toStdString();
        EXPECT_FALSE(IsPasswordHashValid(text)) << text.toStdString();
        EXPECT_TRUE(PasswordNeedsRehash(text)) << text.toStdString();
    }
}

TEST(PasswordHash, LegacyMd5AndRehashThreshold)
{
    const QString md5Upper = QStringLiteral("884C73F2B5319AB2BBDA84AACB14EC68"); // MD5 of "zażółć"
    EXPECT_EQ(LegacyPasswordDigest(QString::fromUtf8("zażółć")), md5Upper.toLower());
    EXPECT_TRUE(IsLegacyPasswordHash(md5Upper));
    EXPECT_TRUE(VerifyPassword(QString::fromUtf8("zażółć"), QStringLiteral(" ") + md5Upper));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("zazolc"), md5Upper));
    EXPECT_TRUE(PasswordNeedsRehash(md5Upper));
    EXPECT_TRUE(IsPasswordHashValid(md5Upper));
    // The MD5 form digests an empty password as no bytes, unlike the 0xFF byte used for PBKDF2.
    EXPECT_TRUE(VerifyPassword(QString(), QStringLiteral("d47674ac2c7e54972b55dccb0338e717"))); // MD5 of empty input
    // The length is still 32, so only the non-hexadecimal last character can cause the refusal.
    EXPECT_FALSE(IsLegacyPasswordHash(md5Upper.left(31) + QLatin1Char('g')));

    // A valid hash can still be too weak: 1000 iterations ask for a rehash, 600000 do not.
    EXPECT_TRUE(PasswordNeedsRehash(FormatPasswordHash(QStringLiteral("x"), PwSalt8, 1000)));
}

TEST(PasswordHash, FormatLimits)
{
    // Caught by hand because the message text is checked too; FAIL ends the test if nothing is
    // thrown.
    try {
        FormatPasswordHash(QStringLiteral("x"), PwSalt8, 10000001);
        FAIL();
    } catch (const EArgumentOutOfRange& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Liczba iteracji PBKDF2 musi być w zakresie 1000..10000000."));
    }
    EXPECT_THROW(FormatPasswordHash(QStringLiteral("x"), PwSalt8, 999), EArgumentOutOfRange);
    try {
        FormatPasswordHash(QStringLiteral("x"), QByteArrayLiteral("1234567"), 1000);
        FAIL();
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Sól hasła musi mieć co najmniej 8 bajtów."));
    }
    // Starts non-empty to show that a successful check clears it.
    QString message = QStringLiteral("x");
    EXPECT_TRUE(ValidatePasswordRules(QString(), message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(SameBytes(QByteArrayLiteral("ab"), QByteArrayLiteral("ab")));
    EXPECT_FALSE(SameBytes(QByteArrayLiteral("ab"), QByteArrayLiteral("abc")));
    EXPECT_FALSE(SameBytes(QByteArrayLiteral("ab"), QByteArrayLiteral("ac")));
}

// 10,000,000 iterations take seconds; kept apart so a filter can skip it.
TEST(PasswordHash, MaximumIterationsWithShortestSalt)
{
    // The upper limit is inclusive: 10000000 is accepted here and 10000001 is refused above.
    const QString h = FormatPasswordHash(QStringLiteral("x"), PwSalt8, 10000000);
    EXPECT_TRUE(h.startsWith(QStringLiteral("pbkdf2-sha256$10000000$MTIzNDU2Nzg=$")));
}
