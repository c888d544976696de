/*
 * Checks how KSeF numbers and verification links are read from a document's text and QR codes,
 * then validated, repaired and described in Polish. The helpers build the inputs: a number with a
 * fitting check pair, an invoice link for a chosen host, and a damaged number with a known count
 * of one-character repairs. The tests pass these to the functions that validate, correct, find and
 * parse, and to DetectKsefCode, which joins the text and the QR texts into one result. Check pairs
 * come from KsefChecksum itself, so its arithmetic is taken as given here.
 */
#include "ocr/uOcrKsefCode.h"

#include "ksef/uKsefWinCrypt.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// A valid number: the NIP, the date, the hexadecimal part and its CRC-8 check pair.
QString KsefNumberOf(const QString& ANip, const QString& ADate, const QString& AHex)
{
    // The checksum covers the hyphens too: 10 + 1 + 8 + 1 + 12 = 32 characters in the usual form,
    // 35 with the last hyphen and the check pair. Nothing is validated here, so a test can get an
    // impossible date with a fitting check pair.
    const QString body = ANip + u'-' + ADate + u'-' + AHex;
    return body + u'-' + KsefChecksum(body);
}

// 43 characters is the length of 32 bytes in Base64 without padding. Both '-' and '_' occur, so
// the change to the standard alphabet shows in HashBase64.
const QString Hash43 = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde");

QString InvoiceLink(const QString& AHost, const QString& ANip = QStringLiteral("1234563218"))
{
    // The link writes the date as day-month-year, unlike the year-month-day inside a KSeF number.
    return QStringLiteral("https://") + AHost + QStringLiteral("/invoice/") + ANip + QStringLiteral("/15-12-2026/") + Hash43;
}

// A candidate whose printed check pair fails but exactly AValid of its single 0/D or 8/B swaps (in the
// hexadecimal part or the check pair) give a valid number.
QString CandidateWithSwaps(int AValid)
{
    const QString base = QStringLiteral("1234563218-20261215-");
    // A tail is 12 hexadecimal digits, a hyphen and the check pair: left(12) goes into the
    // checksum after the base, and mid(13) is the printed pair it must equal.
    const auto valid = [&](const QString& ATail) { return KsefChecksum(base + ATail.left(12)) == ATail.mid(13); };
    for (int n = 0; n < 4096; ++n) {
        // The product wraps at 64 bits and the shift drops 16 of them, which leaves 48 bits, or 12
        // digits with leading zeros. It depends on n alone, so each run finds the same candidate.
        // Upper case is needed because the swaps below look for capital B and D.
        QString hex = QStringLiteral("%1").arg((quint64(n + 1) * 0x9E3779B97F4A7C15ULL) >> 16, 12, 16, QLatin1Char('0')).toUpper();
        // These replacements give the part more characters that have a swap, so candidates with
        // two valid swaps are easier to find.
        hex.replace(u'1', u'0').replace(u'9', u'8');
        for (int check = 0; check < 256; ++check) {
            const QString tail = hex + u'-' + QStringLiteral("%1").arg(check, 2, 16, QLatin1Char('0')).toUpper();
            if (valid(tail))
                continue;
            int swaps = 0;
            for (int i = 0; i < tail.size(); ++i) {
                const QChar c = tail[i];
                // The hyphen and characters without a look-alike get a null QChar and are skipped.
                const QChar alternative = c == u'0' ? u'D' : c == u'D' ? u'0' : c == u'8' ? u'B' : c == u'B' ? u'8' : QChar();
                if (alternative.isNull())
                    continue;
                QString swapped = tail;
                swapped[i] = alternative;
                // Each swap starts from a fresh copy, so one character differs at a time. In the
                // hexadecimal part it changes the computed checksum, in the check pair the value
                // compared with it.
                swaps += valid(swapped) ? 1 : 0;
            }
            if (swaps == AValid)
                return base + tail;
        }
    }
    // Empty means that none of the 4096 hexadecimal parts gave a candidate, so callers assert on
    // it before use.
    return QString();
}

} // namespace

TEST(OcrKsefCodeTest, NumbersFoundRepairedAndValidated)
{
    const QString number = KsefNumberOf(QStringLiteral("1234567890"), QStringLiteral("20261215"), QStringLiteral("0A1B2C3D4E5F"));
    ASSERT_TRUE(IsValidKsefNumber(number));

    // Spaces inside the groups and long dashes as separators: found as printed, not repaired.
    QString spaced = number;
    // The extra space splits the NIP after its third digit: 1234567890 is printed as 123 4567890.
    spaced.replace(u'-', QStringLiteral(" \u2013 ")).insert(3, u' ');
    QList<TOcrKsefNumber> found = FindKsefNumbers(QStringLiteral("Numer KSeF: ") + spaced);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Number, number);
    EXPECT_FALSE(found[0].Corrected);
    // Positions count from 1: the prefix "Numer KSeF: " has 12 characters, so the number begins at
    // 13.
    EXPECT_EQ(found[0].Position, 13);

    QString misread = number;
    misread[0] = u'l';
    misread[9] = u'O';
    // Two digits of the NIP are now letters, and toLower also changes the hexadecimal part, so
    // detection has to undo both to return the original number.
    const TOcrKsefCode code = DetectKsefCode(QStringLiteral("Nr KSeF ") + misread.toLower(), {});
    EXPECT_EQ(code.KsefNumber, number);
    EXPECT_TRUE(code.NumberCorrected);
    EXPECT_EQ(code.Description, QStringLiteral("Numer KSeF: %1 (z tekstu dokumentu, po poprawieniu znaków odczytanych błędnie - sprawdź).").arg(number));

    const QString one = CandidateWithSwaps(1);
    const QString two = CandidateWithSwaps(2);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    bool corrected = false;
    const QString repaired = CorrectKsefNumber(one, corrected);
    EXPECT_TRUE(IsValidKsefNumber(repaired)) << one.toStdString();
    EXPECT_TRUE(corrected);
    EXPECT_EQ(CorrectKsefNumber(two, corrected), QString()) << "two valid single swaps: no number";
    EXPECT_TRUE(FindKsefNumbers(two).isEmpty());

    // The 36-character form checks its own 33 characters, the extra hyphen included.
    const QString split = KsefNumberOf(QStringLiteral("1234567890"), QStringLiteral("20261215"), QStringLiteral("0A1B2C-3D4E5F"));
    EXPECT_TRUE(IsValidKsefNumber(split));
    QString moved = split;
    // The hyphen at index 26 moves one place to the right, giving 0A1B2C3-D4E5F. The length is
    // still 36, but the check pair belongs to the old position.
    moved.remove(26, 1).insert(27, u'-');
    EXPECT_FALSE(IsValidKsefNumber(moved));
    // The NIP, the hexadecimal part and the fitting check pair are as good as in the valid number,
    // so only the date can cause the rejection: the year 2020 in one, month 13 in the other.
    for (const QString& wrong : {KsefNumberOf("1234567890", "20201215", "0A1B2C3D4E5F"), KsefNumberOf("1234567890", "20261315", "0A1B2C3D4E5F")})
        EXPECT_FALSE(IsValidKsefNumber(wrong)) << wrong.toStdString();
}

TEST(OcrKsefCodeTest, LinksFromQrCodesAndText)
{
    TOcrKsefInvoiceLink link;
    // One input combines what the parser must tolerate: outer spaces, http, a padded hash, a
    // closing slash, a query and a fragment. HashUrl keeps none of it.
    ASSERT_TRUE(TryParseKsefInvoiceLink(QStringLiteral(" http://qr-test.ksef.mf.gov.pl/invoice/1234563218/15-12-2026/") + Hash43 +
                                            QStringLiteral("=/?x=1#y "),
                                        link));
    EXPECT_EQ(link.Environment, TKsefEnvironment::keTest);
    EXPECT_EQ(link.SellerNip, QStringLiteral("1234563218"));
    EXPECT_EQ(link.IssueDate, DateTimeFromQDate(QDate(2026, 12, 15)));
    EXPECT_EQ(link.HashUrl, Hash43);
    EXPECT_EQ(link.HashBase64(), QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcde="));
    EXPECT_EQ(link.HashBase64().size(), 44);
    // Each link has a single fault: a NIP of nine digits, 31 February, and a foreign host.
    for (const QString& bad : {QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/123456321/15-12-2026/") + Hash43,
                               QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/1234563218/31-02-2026/") + Hash43,
                               QStringLiteral("https://example.com/invoice/1234563218/15-12-2026/") + Hash43})
        EXPECT_FALSE(TryParseKsefInvoiceLink(bad, link)) << bad.toStdString();

    const QString number = KsefNumberOf(QStringLiteral("1234563218"), QStringLiteral("20261215"), QStringLiteral("ABCDEF012345"));
    const QString text = QStringLiteral("Faktura %1\nSprawdź: %2).").arg(number, InvoiceLink(QStringLiteral("qr.ksef.mf.gov.pl")));
    // The printed link and the QR code name different environments, so the environment in the
    // result shows which link was kept.
    TOcrKsefCode code = DetectKsefCode(text, {InvoiceLink(QStringLiteral("qr-test.ksef.mf.gov.pl"))});
    ASSERT_TRUE(code.HasInvoiceLink);
    EXPECT_EQ(code.InvoiceLink.Source, TOcrKsefSource::oksQrCode) << "the QR code's link wins over the printed one";
    EXPECT_EQ(code.InvoiceLink.Environment, TKsefEnvironment::keTest);
    EXPECT_EQ(code.KsefNumber, number);
    EXPECT_EQ(code.Description.split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("Numer KSeF: %1 (z tekstu dokumentu).").arg(number),
                           QStringLiteral("Kod weryfikacji faktury KSeF (KOD I, kod QR): NIP sprzedawcy 1234563218, data wystawienia "
                                          "15.12.2026, środowisko KSeF: %1.")
                               .arg(KsefEnvironmentName(TKsefEnvironment::keTest)),
                           QStringLiteral("Faktura ze środowiska testowego KSeF - bez mocy prawnej.")}));

    // The full stop that ends the sentence must not become part of the link, which is why Url is
    // compared with the bare one.
    code = DetectKsefCode(QStringLiteral("Zobacz %1.").arg(InvoiceLink(QStringLiteral("qr.ksef.mf.gov.pl"))), {});
    EXPECT_EQ(code.InvoiceLink.Source, TOcrKsefSource::oksText);
    EXPECT_EQ(code.InvoiceLink.Url, InvoiceLink(QStringLiteral("qr.ksef.mf.gov.pl")));
    EXPECT_TRUE(code.Description.endsWith(
        QStringLiteral("Numeru KSeF nie odczytano - fakturę można znaleźć w programie po kodzie QR, ale nie można jej pobrać z KSeF.")));
    EXPECT_FALSE(code.Description.contains(QStringLiteral("testowego")));

    const QString certificate = QStringLiteral("https://qr.ksef.mf.gov.pl/certificate/Nip/1234563218/1234563218/01F2A3/") + Hash43 +
                                QStringLiteral("/c2lnbmF0dXJh==");
    // The text mentions offline mode as well, yet the exact description below holds only the
    // certificate sentence: it replaces both the general remark about offline mode and the
    // "nothing found" line.
    code = DetectKsefCode(QStringLiteral("Tryb offline"), {certificate});
    ASSERT_TRUE(code.HasCertificateLink);
    EXPECT_TRUE(code.Offline);
    EXPECT_EQ(code.CertificateLink.CertificateSerial, QStringLiteral("01F2A3"));
    EXPECT_EQ(code.Description, QStringLiteral("Kod certyfikatu KSeF (KOD II, kod QR) - faktura wystawiona w trybie offline (certyfikat "
                                               "01F2A3); to nie jest numer faktury."));
    code = DetectKsefCode(QStringLiteral("Wystawiono w trybie OFFLINE."), {});
    EXPECT_EQ(code.Description, QStringLiteral("Dokument wspomina o trybie offline KSeF - faktura mogła nie mieć jeszcze numeru KSeF.\r\n"
                                               "Na dokumencie nie znaleziono numeru KSeF ani kodu QR KSeF."));
    // An invoice number, an amount and a QR code with a foreign link must not pass for KSeF data.
    code = DetectKsefCode(QStringLiteral("Faktura VAT 12/2026, do zapłaty 1 230,00 zł"), {QStringLiteral("https://example.com/x")});
    EXPECT_TRUE(code.IsEmpty());
    EXPECT_EQ(code.Description, QStringLiteral("Na dokumencie nie znaleziono numeru KSeF ani kodu QR KSeF."));
}

TEST(OcrKsefCodeTest, TheDocumentsOwnNumberIsChosen)
{
    const QString corrected = KsefNumberOf(QStringLiteral("1234563218"), QStringLiteral("20261101"), QStringLiteral("111111111111"));
    const QString own = KsefNumberOf(QStringLiteral("1234563218"), QStringLiteral("20261215"), QStringLiteral("222222222222"));
    const QString other = KsefNumberOf(QStringLiteral("7680002466"), QStringLiteral("20261215"), QStringLiteral("333333333333"));
    // The corrected invoice's number stands first, so taking the first number found would give the
    // wrong one.
    TOcrKsefCode code = DetectKsefCode(QStringLiteral("Faktura korygowana nr KSeF %1\nNumer KSeF %2").arg(corrected, own), {});
    EXPECT_EQ(code.KsefNumber, own) << "a number quoted after a correction hint is the corrected invoice's";
    EXPECT_EQ(code.OtherNumbers, QStringList{corrected});
    EXPECT_TRUE(code.Description.contains(QStringLiteral("Inne numery KSeF w tekście: %1.").arg(corrected)));

    // Here too the wrong number comes first; the NIP 1234563218 in the QR link decides for the
    // second.
    code = DetectKsefCode(QStringLiteral("%1 %2").arg(other, own), {InvoiceLink(QStringLiteral("qr.ksef.mf.gov.pl"))});
    EXPECT_EQ(code.KsefNumber, own) << "the number of the QR code's seller";
    // With no number of the QR code's seller in the text, the description warns and names both
    // NIPs.
    code = DetectKsefCode(other, {InvoiceLink(QStringLiteral("qr.ksef.mf.gov.pl"))});
    EXPECT_TRUE(code.Description.contains(QStringLiteral("Uwaga: numer KSeF ma inny NIP sprzedawcy (7680002466) niż kod QR (1234563218).")));
}
