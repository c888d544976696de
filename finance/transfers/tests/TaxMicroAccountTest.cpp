/*
 * Checks how a tax micro-account number is built from a NIP and recognised again, together with
 * the helpers for NRB check digits and tax period codes. The first test sends each built account
 * back through the checksum and recognition functions, so the two directions must agree. The
 * second covers input that must be refused and the codes for months and quarters.
 */
#include "finance/transfers/uTaxMicroAccount.h"

#include "contractors/uWhiteList.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

TEST(TaxMicroAccountTest, AccountOfEachNipAndItsRecognition)
{
    // Each account is two check digits, then 101000712222, the ten NIP digits and 00. For
    // 5261040828 that gives 16 + 101000712222 + 5261040828 + 00, which is 26 digits. A PL prefix,
    // blanks and hyphens in the NIP are dropped first.
    const struct {
        const char* Nip;
        const char* Account;
    } cases[] = {
        {"5261040828", "16101000712222526104082800"},
        {"PL 123-456-32-18", "88101000712222123456321800"},
        {"774-000-14-54", "95101000712222774000145400"},
    };
    for (const auto& c : cases) {
        const QString account = TaxMicroAccount(QString::fromLatin1(c.Nip));
        EXPECT_EQ(account, QString::fromLatin1(c.Account)) << c.Nip;
        EXPECT_TRUE(IsValidNrbChecksum(account)) << c.Nip;
        EXPECT_EQ(NrbCheckDigits(account.mid(2)), account.left(2)) << c.Nip;
        EXPECT_TRUE(IsTaxMicroAccount(account)) << c.Nip;
        EXPECT_TRUE(IsTaxMicroAccount(QStringLiteral("PL") + account.left(2) + QLatin1Char(' ') + account.mid(2, 4) + QLatin1Char('-') + account.mid(6)))
            << c.Nip;
    }
    // A wrong check digit or a short NIP has no micro-account.
    EXPECT_EQ(TaxMicroAccount(QStringLiteral("1234563219")), QString());
    EXPECT_EQ(TaxMicroAccount(QStringLiteral("123456321")), QString());
    // ZUS, an ordinary bank account, a NBP account outside the tax offices' range, a short number.
    for (const char* other : {"83600000020260012345678901", "61109010140000071219812874", "16101000713332526104082800", "1610100071222252610408280"})
        EXPECT_FALSE(IsTaxMicroAccount(QString::fromLatin1(other))) << other;
}

TEST(TaxMicroAccountTest, CheckDigitsAndPeriodCodes)
{
    // The second text is 24 characters long but holds 23 digits and a blank, so checking the
    // length alone would let it through.
    for (const char* wrong : {"12345678901234567890123", "1234567890123 4567890123"})
        EXPECT_EQ(MessageOf<EArgumentException>([&] { NrbCheckDigits(QString::fromLatin1(wrong)); }),
                  QStringLiteral("Numer rachunku bez liczby kontrolnej musi mieć 24 cyfry."));
    EXPECT_FALSE(IsDigitText(QString()));
    // These are Arabic-Indic digits. Unicode classes them as digits, but only 0 to 9 may pass
    // here.
    EXPECT_FALSE(IsDigitText(QStringLiteral("١٢")));

    // The quarter is (month - 1) / 3 + 1, so March gives 1 and December 4. The year keeps its last
    // two digits, so 2100 becomes 00.
    const struct {
        int Year, Month;
        bool Quarterly;
        const char* Code;
    } codes[] = {{2025, 3, false, "25M03"}, {2025, 3, true, "25K01"}, {2025, 12, true, "25K04"}, {2100, 1, false, "00M01"}};
    for (const auto& c : codes)
        EXPECT_EQ(TaxPeriodCode(c.Year, c.Month, c.Quarterly), QString::fromLatin1(c.Code)) << c.Code;
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { TaxPeriodCode(2025, 13, false); }),
              QStringLiteral("Nieprawidłowy miesiąc okresu: 13."));
    // Month 0 has to be refused for quarters too: in integer division (0 - 1) / 3 + 1 gives 1,
    // which looks like a valid quarter.
    EXPECT_THROW(TaxPeriodCode(2025, 0, true), EArgumentOutOfRange);
}

} // namespace
