/*
 * Checks the helpers for the white list file: database codes, NIP and account checks, the iterated
 * hash, virtual account masks and the Polish sentences shown to the user. The hash tests follow
 * the lookup key from date, NIP and optional account through a given number of SHA-512 rounds. The
 * masks turn a real account into the form in which virtual accounts are listed. Expected sentences
 * are written out in full, so a changed text fails here.
 */
#include "contractors/uWhiteList.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

// Result codes start at 1 and download states at 0, so 0 is an error for the first and a valid
// state for the second.
TEST(WhiteList, CodesAndTextsOfTheEnumerations)
{
    EXPECT_EQ(WhiteListResultCode(TWhiteListResult::wlrActive), 1);
    EXPECT_EQ(WhiteListResultCode(TWhiteListResult::wlrNotFound), 3);
    EXPECT_EQ(WhiteListResultFromCode(2), TWhiteListResult::wlrExempt);
    EXPECT_EQ(WhiteListDownloadStateCode(TWhiteListDownloadState::wdsNotPublished), 4);
    EXPECT_EQ(WhiteListDownloadStateFromCode(0), TWhiteListDownloadState::wdsRunning);
    EXPECT_EQ(WhiteListResultText(TWhiteListResult::wlrExempt), QStringLiteral("podatnik VAT zwolniony"));
    try {
        WhiteListResultFromCode(0);
        // Reached only when no exception came; without it a converter that accepted the bad code
        // would pass unnoticed.
        FAIL();
    } catch (const EArgumentOutOfRange& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieznany wynik sprawdzenia białej listy: 0."));
    }
    try {
        WhiteListDownloadStateFromCode(5);
        FAIL();
    } catch (const EArgumentOutOfRange& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieznany stan pobierania białej listy: 5."));
    }
    EXPECT_EQ(EWhiteListCancelled(WhiteListCancelledMessage()).Message(), QStringLiteral("Pobieranie wykazu przerwane."));
}

// The normaliser accepts typed forms, while the checksum functions want bare digits of the exact
// length and refuse spaces or a PL prefix.
TEST(WhiteList, NipNrbAndDateHelpers)
{
    EXPECT_EQ(NormalizeWhiteListNip(QStringLiteral("  PL 123-456-32-18 ")), QStringLiteral("1234563218"));
    EXPECT_EQ(NormalizeWhiteListNip(QStringLiteral("pl1234563218")), QStringLiteral("1234563218"));
    EXPECT_EQ(NormalizeWhiteListNip(QStringLiteral("brak")), QString());
    EXPECT_TRUE(IsValidNipChecksum(QStringLiteral("1234563218")));
    EXPECT_FALSE(IsValidNipChecksum(QStringLiteral("1234563219")));
    EXPECT_FALSE(IsValidNipChecksum(QStringLiteral("1000000160"))); // weighted sum mod 11 is 10
    EXPECT_FALSE(IsValidNipChecksum(QStringLiteral("123456321")));
    EXPECT_TRUE(IsValidNrbChecksum(QStringLiteral("61109010140000071219812874")));
    EXPECT_FALSE(IsValidNrbChecksum(QStringLiteral("61109010140000071219812875")));
    EXPECT_FALSE(IsValidNrbChecksum(QStringLiteral("61 1090 1014 0000 0712 1981 2874")));
    EXPECT_FALSE(IsValidNrbChecksum(QStringLiteral("PL61109010140000071219812874")));
    // Empty text passes because no character breaks the rule, so a caller that needs digits must
    // also check the length.
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a")));

    const TDateTime day = EncodeDate(2019, 10, 18);
    EXPECT_EQ(WhiteListDateText(day), QStringLiteral("20191018"));
    EXPECT_EQ(WhiteListDateFromText(QStringLiteral(" 20191018 ")), day);
    // Eight digits are not enough: 30 February does not exist, and 0 reports it just like a wrong
    // form or length.
    EXPECT_EQ(WhiteListDateFromText(QStringLiteral("20240230")), 0);
    EXPECT_EQ(WhiteListDateFromText(QStringLiteral("2024-01-02")), 0);
    EXPECT_EQ(WhiteListDateFromText(QStringLiteral("2024010")), 0);
}

TEST(WhiteList, HashIsIteratedSha512OverLowerCaseHex)
{
    // As sha512sum computes it: round 1 over the text, round 2 over the 128 hex digits of round 1.
    const QString one = WhiteListHashText(QStringLiteral("201910181234563218"), 1);
    EXPECT_TRUE(one.startsWith(QStringLiteral("7289ef6454a103d8371b1c4dc3eb055b"))) << one.toStdString();
    EXPECT_EQ(one.size(), 128);
    EXPECT_TRUE(WhiteListHashText(QStringLiteral("201910181234563218"), 2).startsWith(QStringLiteral("ebaa08c9aa65acb5c2ca2ec8d206ad93")));
    // This fixes what a round works on: the lower-case hex text of the previous digest, not its 64
    // raw bytes. One more round over the first result must equal two rounds from the start.
    EXPECT_EQ(WhiteListHashText(one, 1), WhiteListHashText(QStringLiteral("201910181234563218"), 2));
    // With no account the hashed text is just the date as yyyymmdd followed by the NIP.
    EXPECT_EQ(WhiteListHash(EncodeDate(2019, 10, 18), QStringLiteral("1234563218"), QString(), 3),
              WhiteListHashText(QStringLiteral("201910181234563218"), 3));
    EXPECT_EQ(WhiteListHashText(QString(), 1).left(16), QStringLiteral("cf83e1357eefb8bd"));
    try {
        WhiteListHashText(QStringLiteral("x"), 0);
        FAIL();
    } catch (const EWhiteListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieprawidłowa liczba transformacji skrótu: 0."));
    }
    // Validation accepts upper-case digits although hashing produces lower-case ones. The second
    // text has the right length of 128 and fails only for its last character.
    EXPECT_TRUE(IsValidWhiteListHash(one.toUpper()));
    EXPECT_FALSE(IsValidWhiteListHash(one.left(127) + u'g'));
}

// In a mask a digit must equal the account's digit, Y takes the account's digit over, and X stays
// X. Here ten digits, four X and twelve Y make up the 26 positions.
TEST(WhiteList, VirtualAccountMasks)
{
    const QString account = QStringLiteral("61109010140000071219812874");
    const QString mask = account.left(10) + QStringLiteral("XXXX") + QString(12, u'Y');
    EXPECT_TRUE(IsValidWhiteListMask(mask));
    EXPECT_EQ(ApplyWhiteListMask(account, mask), account.left(10) + QStringLiteral("XXXX") + account.right(12));
    QString other = mask;
    // The account has 0 at this position, so a fixed digit differs and the mask gives an empty
    // result.
    other[3] = u'9';
    EXPECT_EQ(ApplyWhiteListMask(account, other), QString());
    EXPECT_EQ(ApplyWhiteListMask(account.left(25), mask), QString());
    EXPECT_FALSE(IsValidWhiteListMask(QStringLiteral("XX7212337XXXXXXXXYYYXXXXXX"))); // bank part must be digits
    EXPECT_FALSE(IsValidWhiteListMask(QStringLiteral("XX72123370XXXXXXXYYYXXXXXZ")));
    // The bank identifier is the eight characters after the two check digits, which may themselves
    // be masked.
    EXPECT_EQ(WhiteListBankId(QStringLiteral("XX72123370XXXXXXXYYYXXXXXX")), QStringLiteral("72123370"));
}

// Percentages that fall on a half go to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3
// of 8 is 37.5 and gives 38. A total of 0 means unknown and gives -1, and 12 of 10 is held at 100.
TEST(WhiteList, ProgressAndResultSentences)
{
    const struct {
        std::int64_t Done, Total;
        int Percent;
    } cases[] = {{5, 0, -1}, {1, 8, 12}, {3, 8, 38}, {1, 200, 0}, {3, 200, 2}, {5, 200, 2}, {12, 10, 100}};
    for (const auto& c : cases)
        EXPECT_EQ((TWhiteListProgress{TWhiteListStage::wlsDownload, c.Done, c.Total}.Percent()), c.Percent) << c.Done << "/" << c.Total;
    // The total is unknown, so the sentence shows the amount instead: 1572864 bytes are 1.5 MB,
    // written with a decimal comma.
    EXPECT_EQ((TWhiteListProgress{TWhiteListStage::wlsDownload, 3 * 1048576 / 2, 0}.Describe()),
              QStringLiteral("Pobieranie wykazu z serwera MF: 1,5 MB"));
    EXPECT_EQ((TWhiteListProgress{TWhiteListStage::wlsExtract, 1, 4}.Describe()), QStringLiteral("Rozpakowywanie i odczyt wykazu: 25%"));
    EXPECT_EQ((TWhiteListProgress{TWhiteListStage::wlsSave, 0, 0}.Describe()), QStringLiteral("Zapisywanie wykazu"));

    TWhiteListCheck check;
    check.Nip = QStringLiteral("1234563218");
    check.FileDate = EncodeDate(2019, 10, 18);
    check.AccountNumber = QStringLiteral("61109010140000071219812874");
    check.Outcome = TWhiteListResult::wlrActive;
    check.Mask = QStringLiteral("61109010XXXXXXXXXXXXXXXXXX");
    EXPECT_EQ(check.Describe(), QStringLiteral("NIP 1234563218, rachunek 61 1090 1014 0000 0712 1981 2874: czynny podatnik VAT, rachunek "
                                               "na wykazie z dnia 2019-10-18 (rachunek wirtualny, maska 61109010XXXXXXXXXXXXXXXXXX)."));
    check.Outcome = TWhiteListResult::wlrNotFound;
    EXPECT_TRUE(check.Describe().startsWith(QStringLiteral("NIP 1234563218, rachunek 61 1090 1014 0000 0712 1981 2874: brak pary NIP - rachunek na wykazie z dnia 2019-10-18 (")));
    // Without an account the sentence speaks of a taxpayer with no accounts instead of a NIP and
    // account pair. The mask is cleared as well, since it belongs to the account.
    check.AccountNumber.clear();
    check.Mask.clear();
    EXPECT_TRUE(check.Describe().startsWith(QStringLiteral("NIP 1234563218: brak podatnika bez rachunków na wykazie z dnia 2019-10-18 - ")));
    check.Outcome = TWhiteListResult::wlrExempt;
    EXPECT_EQ(check.Describe(), QStringLiteral("NIP 1234563218: podatnik VAT zwolniony bez rachunków na wykazie z dnia 2019-10-18."));

    TWhiteListFileInfo info;
    info.FileDate = check.FileDate;
    info.ActiveCount = 1;
    info.ExemptCount = 2;
    info.MaskCount = 8;
    EXPECT_EQ(info.Describe(), QStringLiteral("Wykaz z dnia 2019-10-18: podatnicy czynni - skrótów 1, zwolnieni - 2, maski rachunków wirtualnych - 8."));
    // User and workstation are left unset, so both placeholders appear; the start is shown as
    // hours and minutes only.
    TWhiteListDownloadSession session;
    session.StartedAt = EncodeDateTime(2019, 10, 18, 7, 5, 0, 0);
    EXPECT_EQ(session.Describe(), QStringLiteral("użytkownik (nieznany) na stanowisku (nieznane) od 07:05"));
}
