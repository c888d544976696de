/*
 * Turns NIP and account numbers into the hashes by which the white list is searched, and words
 * results, files, sessions and progress in Polish for the user. Raw input goes through
 * normalisation first, then the checksum tests, then WhiteListHash, which joins its parts exactly
 * as given. For virtual accounts ApplyWhiteListMask builds the masked form of a number. Malformed
 * numbers and texts are answered with false, 0 or an empty string, while unknown codes and round
 * counts below 1 raise exceptions. Nothing is kept between calls.
 */
#include "contractors/uWhiteList.h"
#include "contractors/uOnlineRegistry.h"

#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

namespace {

// Accepts ASCII digits alone. QChar::isDigit would also pass digits of other scripts, which the
// arithmetic on u'0' in the NRB checksum cannot handle.
bool WhiteListIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool WhiteListIsHexDigit(QChar c)
{
    return WhiteListIsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString WhiteListDayText(TDateTime ADate) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate); }

} // namespace

// Gives 1 for active, 2 for exempt and 3 for not found, so 0 is not a valid result code.
// Reordering the enumerators would change the meaning of codes already handed out.
int WhiteListResultCode(TWhiteListResult AValue) { return static_cast<int>(AValue) + 1; }

TWhiteListResult WhiteListResultFromCode(int ACode)
{
    // Searching through the forward function keeps the two directions inverse to each other. A new
    // enumerator must be added to this list too, or its own code will be refused here.
    for (TWhiteListResult r : {TWhiteListResult::wlrActive, TWhiteListResult::wlrExempt, TWhiteListResult::wlrNotFound})
        if (WhiteListResultCode(r) == ACode)
            return r;
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany wynik sprawdzenia białej listy: %d."), ACode));
}

int WhiteListDownloadStateCode(TWhiteListDownloadState AValue) { return static_cast<int>(AValue); }

TWhiteListDownloadState WhiteListDownloadStateFromCode(int ACode)
{
    for (TWhiteListDownloadState s : {TWhiteListDownloadState::wdsRunning, TWhiteListDownloadState::wdsDownloaded,
                                      TWhiteListDownloadState::wdsError, TWhiteListDownloadState::wdsCancelled,
                                      TWhiteListDownloadState::wdsNotPublished})
        if (WhiteListDownloadStateCode(s) == ACode)
            return s;
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany stan pobierania białej listy: %d."), ACode));
}

QString WhiteListResultText(TWhiteListResult AValue)
{
    switch (AValue) {
    case TWhiteListResult::wlrActive: return QStringLiteral("czynny podatnik VAT");
    case TWhiteListResult::wlrExempt: return QStringLiteral("podatnik VAT zwolniony");
    case TWhiteListResult::wlrNotFound: return QStringLiteral("brak na wykazie");
    }
    // Reached when the value was cast from a number outside the enumeration. The message shows the
    // ordinal, which is one less than the code from WhiteListResultCode.
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany wynik sprawdzenia białej listy: %d."), static_cast<int>(AValue)));
}

QString WhiteListCancelledMessage() { return QStringLiteral("Pobieranie wykazu przerwane."); }

// Chooses among four wordings by whether an account was given and whether the outcome is on the
// list. A miss is worded with care: with an account it means that the pair is absent, and without
// one the taxpayer may still be listed with accounts, so the text advises checking both together.
QString TWhiteListCheck::Describe() const
{
    const QString day = WhiteListDayText(FileDate);
    if (!AccountNumber.isEmpty()) {
        if (IsOnList()) {
            QString s = Format(QStringLiteral("NIP %s, rachunek %s: %s, rachunek na wykazie z dnia %s"), Nip,
                               FormatNrb(AccountNumber), WhiteListResultText(Outcome), day);
            return HasMask() ? s + QStringLiteral(" (rachunek wirtualny, maska ") + Mask + QStringLiteral(").") : s + u'.';
        }
        return Format(QStringLiteral("NIP %s, rachunek %s: brak pary NIP - rachunek na wykazie z dnia %s (rachunek "
                                     "niezgłoszony lub podmiot nie jest czynnym ani zwolnionym podatnikiem VAT)."),
                      Nip, FormatNrb(AccountNumber), day);
    }
    if (IsOnList())
        return Format(QStringLiteral("NIP %s: %s bez rachunków na wykazie z dnia %s."), Nip, WhiteListResultText(Outcome), day);
    return Format(QStringLiteral("NIP %s: brak podatnika bez rachunków na wykazie z dnia %s - podatnik może mieć zgłoszone "
                                 "rachunki; sprawdź NIP razem z numerem rachunku."),
                  Nip, day);
}

QString TWhiteListFileInfo::Describe() const
{
    return Format(QStringLiteral("Wykaz z dnia %s: podatnicy czynni - skrótów %d, zwolnieni - %d, maski rachunków wirtualnych - %d."),
                  WhiteListDayText(FileDate), ActiveCount, ExemptCount, MaskCount);
}

QString TWhiteListDownloadSession::Describe() const
{
    return Format(QStringLiteral("użytkownik %s na stanowisku %s od %s"),
                  UserName.isEmpty() ? QStringLiteral("(nieznany)") : UserName,
                  Station.isEmpty() ? QStringLiteral("(nieznane)") : Station, FormatDateTime(QStringLiteral("hh:nn"), StartedAt));
}

// Rounds in integers, halves to the even neighbour. Done 1 of 200 is 0.5% and gives 0, because the
// quotient 0 is even; 3 of 200 is 1.5%, where the quotient 1 is odd and goes up to 2.
int TWhiteListProgress::Percent() const
{
    if (Total <= 0)
        return -1;
    // The product is taken in 128 bits because a large Done times 100 can overflow 64. A negative
    // Done counts as 0.
    const __int128 scaled = static_cast<__int128>(Done < 0 ? 0 : Done) * 100;
    __int128 q = scaled / Total;
    const __int128 twiceRest = 2 * (scaled % Total);
    if (twiceRest > Total || (twiceRest == Total && (q % 2) != 0))
        ++q; // to the nearest, halves to even
    // Done may run past an announced Total, so the result is capped at 100.
    return q > 100 ? 100 : static_cast<int>(q);
}

QString TWhiteListProgress::Describe() const
{
    QString s;
    switch (Stage) {
    case TWhiteListStage::wlsDownload: s = QStringLiteral("Pobieranie wykazu z serwera MF"); break;
    case TWhiteListStage::wlsExtract: s = QStringLiteral("Rozpakowywanie i odczyt wykazu"); break;
    case TWhiteListStage::wlsSave: s = QStringLiteral("Zapisywanie wykazu"); break;
    }
    const int percent = Percent();
    if (percent >= 0)
        return s + Format(QStringLiteral(": %d%%"), percent);
    // With no usable total the amount itself is shown, in units of 1048576 bytes: 1572864 gives
    // "1.5 MB". Before the first byte the stage name stands alone.
    if (Done > 0)
        return s + Format(QStringLiteral(": %.1f MB"), static_cast<double>(Done) / 1048576.0);
    return s;
}

QString NormalizeWhiteListAccount(const QString& AAccount)
{
    QString t = AAccount.trimmed().toUpper();
    if (t.startsWith(QLatin1String("PL")))
        t.remove(0, 2);
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        if (WhiteListIsDigit(c))
            r += c;
    return r;
}

QString NormalizeWhiteListNip(const QString& ANip) { return NormalizeWhiteListAccount(ANip); }

QString FormatNrb(const QString& AAccount)
{
    if (AAccount.size() != 26)
        return AAccount;
    QString r = AAccount.left(2);
    // Six groups of four start at positions 2, 6, 10, 14, 18 and 22 and cover the remaining 24
    // characters.
    for (int i = 2; i < 26; i += 4)
        r += u' ' + AAccount.mid(i, 4);
    return r;
}

bool IsValidNipChecksum(const QString& ANip) { return IsValidRegistryNip(ANip); }

bool IsValidNrbChecksum(const QString& ANrb)
{
    if (ANrb.size() != 26 || !IsAllDigits(ANrb))
        return false;
    // The IBAN rule: the two check digits move to the end behind the country code, with P written
    // as 25 and L as 21. A correct number then leaves remainder 1 when divided by 97.
    const QString text = ANrb.mid(2) + QStringLiteral("2521") + ANrb.left(2);
    int rest = 0;
    // The 30-digit number fits no built-in integer, so the remainder is carried digit by digit.
    // For a text starting 1090 it runs 1, 10, 109 - 97 = 12, then 120 - 97 = 23, and the
    // intermediate value never exceeds 969.
    for (QChar c : text)
        rest = (rest * 10 + (c.unicode() - u'0')) % 97;
    return rest == 1;
}

bool IsAllDigits(const QString& AText)
{
    for (QChar c : AText)
        if (!WhiteListIsDigit(c))
            return false;
    return true;
}

QString WhiteListDateText(TDateTime ADate) { return FormatDateTime(QStringLiteral("yyyymmdd"), ADate); }

TDateTime WhiteListDateFromText(const QString& AText)
{
    const QString t = AText.trimmed();
    if (t.size() != 8 || !IsAllDigits(t))
        return 0;
    // Eight digits need not be a day: "20240230" passes the test above, but QDate finds it invalid
    // and the result is 0.
    const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    return d.isValid() && d.year() >= 1 ? DateTimeFromQDate(d) : 0;
}

QString WhiteListHashText(const QString& AText, int ARounds)
{
    if (ARounds < 1)
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowa liczba transformacji skrótu: %d."), ARounds));
    const QByteArray utf8 = AText.toUtf8();
    TSha512 sha;
    unsigned char digest[TSha512::DigestSize];
    char hex[2 * TSha512::DigestSize];
    sha.Update(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    sha.Final(digest);
    BytesToHexChars(digest, sizeof digest, hex);
    for (int round = 2; round <= ARounds; ++round) {
        sha.Reset();
        // Later rounds hash the 128 hex characters and not the 64 raw digest bytes. The buffer has
        // no terminating zero, so its size is passed explicitly here and in the final conversion.
        sha.Update(hex, sizeof hex);
        sha.Final(digest);
        BytesToHexChars(digest, sizeof digest, hex);
    }
    return QString::fromLatin1(hex, sizeof hex);
}

// The parts are joined without separators, 8 + 10 + 26 = 44 characters for a full pair and 18 with
// an empty account. A stray space or dash would give a different hash, so normalise both numbers
// first.
QString WhiteListHash(TDateTime ADate, const QString& ANip, const QString& AAccount, int ARounds)
{
    return WhiteListHashText(WhiteListDateText(ADate) + ANip + AAccount, ARounds);
}

bool IsValidWhiteListHash(const QString& AText)
{
    if (AText.size() != 128)
        return false;
    for (QChar c : AText)
        if (!WhiteListIsHexDigit(c))
            return false;
    return true;
}

bool IsValidWhiteListMask(const QString& AText)
{
    if (AText.size() != 26)
        return false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // Positions 2 to 9 are the part WhiteListBankId cuts out. They must be digits, so that a
        // mask and an account can be compared by bank; X and Y, in upper case, may stand
        // elsewhere.
        const bool bankPart = i >= 2 && i < 10;
        if (!(WhiteListIsDigit(c) || (!bankPart && (c == u'X' || c == u'Y'))))
            return false;
    }
    return true;
}

QString WhiteListBankId(const QString& AAccountOrMask) { return AAccountOrMask.mid(2, 8); }

// Goes place by place. An account digit 7 under a mask digit 7 stays, under 8 the whole result is
// empty, under Y the 7 is copied in, and under X the letter X remains. The result is thus a masked
// text and not an account number.
QString ApplyWhiteListMask(const QString& AAccount, const QString& AMask)
{
    if (AAccount.size() != 26 || AMask.size() != 26)
        return {};
    QString r = AMask;
    for (qsizetype i = 0; i < 26; ++i) {
        const QChar m = AMask[i];
        if (WhiteListIsDigit(m)) {
            if (AAccount[i] != m)
                return {};
        } else if (m == u'Y') {
            r[i] = AAccount[i];
        } else if (m != u'X') {
            return {};
        }
    }
    return r;
}
