/*
 * Checks the one-time-password helpers against RFC test values and against the untidy text people
 * type. A secret travels as Base32 text, a moment becomes a 30-second step number, and the code is
 * computed from both. Verification reports the matched step through an out parameter, so a caller
 * can pass it back next time as the last used step. The tests share only the constant key; random
 * secrets and recovery codes are checked by shape and spread, not by exact text.
 */
#include "users/uTotp.h"
#include "platform/rtl/DateTime.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kTotpRfcSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"); // "12345678901234567890"

// Second 0 maps to 25569.0, the Unix epoch counted in TDateTime days; 43200 s gives 25569.5.
TDateTime TotpTestUnix(qint64 ASeconds)
{
    return 25569.0 + static_cast<double>(ASeconds) / 86400.0;
}

} // namespace

TEST(TotpTest, CodesMatchTheRfc6238Sha1Vectors)
{
    EXPECT_EQ(TotpBase32Decode(kTotpRfcSecret), QByteArray("12345678901234567890"));
    EXPECT_EQ(TotpBase32Encode("12345678901234567890"), kTotpRfcSecret);
    const struct {
        qint64 Seconds;
        const char* Code6;
        const char* Code8;
    } vectors[] = {{59, "287082", "94287082"},
                   {1111111109, "081804", "07081804"},
                   {1234567890, "005924", "89005924"},
                   {2000000000, "279037", "69279037"}};
    for (const auto& v : vectors) {
        const std::int64_t step = TotpTimeStep(TotpTestUnix(v.Seconds));
        // Steps round down: 59 / 30 = 1 and 1111111109 / 30 = 37037036. Both moments are one
        // second short of the next step, so rounding to nearest would fail here.
        EXPECT_EQ(step, v.Seconds / 30);
        // Codes are compared as text because leading zeros count. The six-digit code is the tail
        // of the eight-digit one: 94287082 ends in 287082.
        EXPECT_EQ(TotpCode(kTotpRfcSecret, step), QLatin1String(v.Code6)) << v.Seconds;
        EXPECT_EQ(TotpCode(kTotpRfcSecret, step, 8), QLatin1String(v.Code8)) << v.Seconds;
    }
}

TEST(TotpTest, Base32ToleratesTypingAndRefusesForeignCharacters)
{
    const QByteArray plain = TotpBase32Decode(kTotpRfcSecret);
    for (const QString& typed : {QStringLiteral("gezd gnbv gy3t qojq gezd gnbv gy3t qojq"), QStringLiteral("GEZD-GNBV-GY3T-QOJQ-GEZD-GNBV-GY3T-QOJQ"),
                                 QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ===="), QStringLiteral("\tGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ")})
        EXPECT_EQ(TotpBase32Decode(typed), plain) << typed.toStdString();
    // RFC 4648 test values, padding dropped.
    EXPECT_EQ(TotpBase32Encode("f"), QStringLiteral("MY"));
    EXPECT_EQ(TotpBase32Encode("fooba"), QStringLiteral("MZXW6YTB"));
    EXPECT_EQ(TotpBase32Encode("foobar"), QStringLiteral("MZXW6YTBOI"));
    EXPECT_EQ(TotpBase32Decode(QStringLiteral("MZXW6YTBOI======")), QByteArray("foobar"));

    try {
        // The digit 1 is outside the Base32 alphabet. FAIL() is reached only when nothing was
        // thrown.
        TotpBase32Decode(QStringLiteral("GEZD1GNB"));
        FAIL();
    } catch (const ETotpError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Niepoprawny znak „1” w kluczu aplikacji uwierzytelniającej."));
    }
    EXPECT_FALSE(TotpIsValidSecret(QStringLiteral("GEZD1GNB")));
    // Fifteen characters of 5 bits make 75 bits, so 9 whole bytes; sixteen make exactly 80 bits,
    // or 10 bytes, the shortest length accepted here.
    EXPECT_FALSE(TotpIsValidSecret(QStringLiteral("GEZDGNBVGY3TQOJ"))); // 9 bytes
    EXPECT_TRUE(TotpIsValidSecret(QStringLiteral("GEZDGNBVGY3TQOJQ"))); // 10 bytes
    try {
        // Only separators were typed, so the error is a missing key, not a bad character.
        TotpCode(QStringLiteral("  --  "), 1);
        FAIL();
    } catch (const ETotpError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak klucza aplikacji uwierzytelniającej."));
    }

    const QString secret = TotpNewSecret();
    // 20 bytes are 160 bits, which is 32 Base32 characters with no padding.
    EXPECT_EQ(secret.size(), 32);
    EXPECT_EQ(TotpBase32Decode(secret).size(), 20);
    EXPECT_NE(secret, TotpNewSecret());
    const QString shown = TotpFormatSecret(secret.toLower());
    // Eight groups of four plus seven spaces: 32 + 7 = 39.
    EXPECT_EQ(shown.size(), 39);
    EXPECT_EQ(shown.split(QLatin1Char(' ')).size(), 8);
    EXPECT_EQ(QString(shown).remove(QLatin1Char(' ')), secret);
}

TEST(TotpTest, VerifyAcceptsNeighbourStepsOnceAndNeverAnOlderOne)
{
    // 1234567890 is exactly 41152263 * 30, the first second of step t, so a step rounded too low
    // would show in matched.
    const TDateTime now = TotpTestUnix(1234567890);
    const std::int64_t t = TotpTimeStep(now);
    const QString previous = TotpCode(kTotpRfcSecret, t - 1);
    const QString next = TotpCode(kTotpRfcSecret, t + 1);
    std::int64_t matched = 0;

    EXPECT_TRUE(TotpVerify(kTotpRfcSecret, QStringLiteral("005 924"), now, 0, matched));
    EXPECT_EQ(matched, t);
    EXPECT_TRUE(TotpVerify(kTotpRfcSecret, QStringLiteral("005-924"), now, 0, matched));
    // The fourth argument is the last step already used. With t passed, t and t - 1 are refused
    // and only t + 1 can still match.
    EXPECT_FALSE(TotpVerify(kTotpRfcSecret, QStringLiteral("005924"), now, t, matched)) << "a used step";
    EXPECT_TRUE(TotpVerify(kTotpRfcSecret, previous, now, t - 2, matched));
    EXPECT_EQ(matched, t - 1);
    EXPECT_FALSE(TotpVerify(kTotpRfcSecret, previous, now, t - 1, matched));
    EXPECT_TRUE(TotpVerify(kTotpRfcSecret, next, now, t, matched)) << "the next step while it is still t here";
    EXPECT_EQ(matched, t + 1);
    // The window reaches one step to either side, so t + 2 is outside it.
    EXPECT_FALSE(TotpVerify(kTotpRfcSecret, TotpCode(kTotpRfcSecret, t + 2), now, 0, matched));
    EXPECT_FALSE(TotpVerify(kTotpRfcSecret, QStringLiteral("005924a"), now, 0, matched));
    EXPECT_FALSE(TotpVerify(kTotpRfcSecret, QStringLiteral("0059241"), now, 0, matched));
    // A malformed secret gives false here, where decoding it directly throws.
    EXPECT_FALSE(TotpVerify(QStringLiteral("1NVALID!"), QStringLiteral("005924"), now, 0, matched));

    // A letter voids the whole input; the digits around it are not salvaged.
    EXPECT_EQ(TotpDigitsOnly(QStringLiteral("12a456")), QString());
    EXPECT_EQ(TotpDigitsOnly(QStringLiteral(" 123\t456 ")), QStringLiteral("123456"));
    EXPECT_TRUE(TotpSameText(QStringLiteral("123456"), QStringLiteral("123456")));
    EXPECT_FALSE(TotpSameText(QStringLiteral("123456"), QStringLiteral("123457")));
    EXPECT_FALSE(TotpSameText(QStringLiteral("123456"), QStringLiteral("12345")));
}

TEST(TotpTest, KeyUriHasTheAuthenticatorForm)
{
    EXPECT_EQ(TotpUri(QStringLiteral("QEV Software"), QStringLiteral("jan@baza"), QStringLiteral("gezd gnbv gy3t qojq gezd gnbv gy3t qojq")),
              QStringLiteral("otpauth://totp/QEV%20Software:jan%40baza?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
                             "&issuer=QEV%20Software&algorithm=SHA1&digits=6&period=30"));
    // A colon separates issuer from account in the label, so colons inside either name are
    // dropped.
    EXPECT_EQ(TotpUri(QStringLiteral(" A:B "), QStringLiteral("łoś:1"), QStringLiteral("AB")),
              QStringLiteral("otpauth://totp/AB:%C5%82o%C5%9B1?secret=AB&issuer=AB&algorithm=SHA1&digits=6&period=30"));
    EXPECT_EQ(TotpUrlEncode(QStringLiteral("a-b.c_d~e f/")), QStringLiteral("a-b.c_d~e%20f%2F"));
}

TEST(TotpTest, RecoveryCodesAreEightUniformDigitsHashedWithoutTheHyphen)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString code = NewRecoveryCode();
        ASSERT_EQ(code.size(), 9);
        EXPECT_EQ(code.at(4), QLatin1Char('-'));
        EXPECT_EQ(TotpDigitsOnly(code).size(), 8);
        seen.insert(code);
    }
    // Random codes may repeat, so up to four duplicates in 50 draws are tolerated.
    EXPECT_GT(seen.size(), 45);
    const QString hash = HashRecoveryCode(QStringLiteral("12345678"));
    EXPECT_EQ(hash, QStringLiteral("ef797c8118f02dfb649607dd5d3f8c7623048c9c063d532cc95c5ed7a898a64f"));
    EXPECT_EQ(HashRecoveryCode(QStringLiteral("1234-5678")), hash);
    EXPECT_EQ(HashRecoveryCode(QStringLiteral("1234 5678")), hash);
    // Anything but eight digits gives an empty string, not a hash.
    EXPECT_EQ(HashRecoveryCode(QStringLiteral("1234-567")), QString());
    EXPECT_EQ(HashRecoveryCode(QStringLiteral("1234-567x")), QString());
}
