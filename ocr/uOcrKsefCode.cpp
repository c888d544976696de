/*
 * Finds KSeF numbers and verification links in recognised text and QR contents and sums them up in
 * one result with a Polish description. DetectKsefCode drives the work: links from the QR texts
 * first, then links from the text, and then the numbers, because their scoring uses the seller NIP
 * of the invoice link. A number passes from a loose pattern that admits misread characters to
 * CorrectKsefNumber, which keeps it if IsValidKsefNumber accepts a repaired form. A link is tied
 * to an environment by SplitKsefQrLink and then matched by its path.
 */
#include "ocr/uOcrKsefCode.h"

#include "archive/store/uDocument.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

namespace {

// Up to three whitespace characters may stand between neighbouring characters of a group, so a
// number broken by stray spaces or a line end still matches. No gap is allowed for before the
// first character or after the last.
QString KcRepeated(const QString& AClass, int ACount)
{
    QStringList parts;
    for (int i = 0; i < ACount; ++i)
        parts << AClass;
    return parts.join(QStringLiteral("\\s{0,3}"));
}

// The groups are 10 and 8 digits, then 6-6 or 12 hexadecimal characters, then 2. Both classes also
// admit letters that KcMapDigit and KcMapHex turn back; a letter added here needs an entry there,
// or it reaches the validity check unrepaired.
const QRegularExpression& KcNumberPattern()
{
    static const QRegularExpression re = [] {
        const QString d = QStringLiteral("[0-9OoQDIl|iZzSsBGbTgq]");
        const QString h = QStringLiteral("[0-9A-Fa-fOoQIl|iZzSsGgTq]");
        const QString s = QStringLiteral("\\s{0,3}-\\s{0,3}");
        // The lookbehind keeps a match from starting inside a longer run of digits, and the
        // lookahead keeps it from ending in the middle of a longer word.
        QRegularExpression compiled(QStringLiteral("(?<![0-9])") + KcRepeated(d, 10) + s + KcRepeated(d, 8) + s + QStringLiteral("(?:") +
                                    KcRepeated(h, 6) + s + KcRepeated(h, 6) + u'|' + KcRepeated(h, 12) + QStringLiteral(")") + s +
                                    KcRepeated(h, 2) + QStringLiteral("(?![0-9A-Za-z])"));
        compiled.optimize();
        return compiled;
    }();
    return re;
}

// Both strings are read by the same index, so they must stay equally long and in step. Case
// matters: B gives 8 but b gives 6, and G gives 6 but g gives 9.
QChar KcMapDigit(QChar C)
{
    static const QString from = QStringLiteral("BDGIOQSTZbgiloqsz|");
    static const QString to = QStringLiteral("806100572691109521");
    const qsizetype i = from.indexOf(C);
    return i >= 0 ? to[i] : C;
}

// Unlike in KcMapDigit, B and D are real digits here and stay, and b becomes B. Other lower-case
// letters are raised, so "1oab" becomes "10AB".
QChar KcMapHex(QChar C)
{
    static const QString from = QStringLiteral("BDGIOQSTZbgiloqsz|");
    static const QString to = QStringLiteral("BD6100572B9110952" "1");
    const qsizetype i = from.indexOf(C);
    if (i >= 0)
        return to[i];
    return C >= u'a' && C <= u'z' ? C.toUpper() : C;
}

// Puts back the dashes that CorrectKsefNumber took out. Lengths 10, 8, 6, 6, 2 cut 32 characters
// into a number of 36 with its four dashes.
QString KcJoin(const QString& AChars, const QList<qsizetype>& ALengths)
{
    QStringList groups;
    qsizetype at = 0;
    for (qsizetype length : ALengths) {
        groups << AChars.mid(at, length);
        at += length;
    }
    return groups.join(u'-');
}

// The link pattern runs up to whitespace, a quote or an angle bracket, so it also takes in the
// punctuation that closes a sentence; a link followed by ")." loses both characters here.
QString KcSourceLinkText(const QString& AText)
{
    QString text = AText.trimmed();
    while (!text.isEmpty() && QStringLiteral(".,;)").contains(text.back()))
        text.chop(1);
    return text;
}

// ADate is written only for a date that exists: 31, 2, 2025 returns false and leaves it as it was.
bool KcValidDate(int ADay, int AMonth, int AYear, TDateTime& ADate)
{
    const QDate date(AYear, AMonth, ADay);
    if (!date.isValid())
        return false;
    ADate = DateTimeFromQDate(date);
    return true;
}

void KcAddLink(TOcrKsefCode& ACode, const QString& AText, TOcrKsefSource ASource)
{
    TOcrKsefInvoiceLink invoice;
    TOcrKsefCertificateLink certificate;
    // The first link of each kind wins, so the order of calls sets the priority. The source is set
    // after parsing because the link's text cannot tell where it was read.
    if (!ACode.HasInvoiceLink && TryParseKsefInvoiceLink(AText, invoice)) {
        invoice.Source = ASource;
        ACode.InvoiceLink = invoice;
        ACode.HasInvoiceLink = true;
    } else if (!ACode.HasCertificateLink && TryParseKsefCertificateLink(AText, certificate)) {
        certificate.Source = ASource;
        ACode.CertificateLink = certificate;
        ACode.HasCertificateLink = true;
    }
}

// Escaping makes the dots of a host match only dots. The alternatives come without a group, so the
// caller has to enclose them.
QString KcQrHostsPattern()
{
    QStringList hosts;
    for (const QString& host : KsefQrHosts())
        hosts << QRegularExpression::escape(host);
    return hosts.join(u'|');
}

} // namespace

QString KsefSourceText(TOcrKsefSource ASource)
{
    return ASource == TOcrKsefSource::oksQrCode ? QStringLiteral("kod QR") : QStringLiteral("tekst dokumentu");
}

// Turns the URL-safe alphabet into the standard one and pads to a multiple of four: 43 characters
// get one "=". Padding already present is dropped first, so it is not doubled.
QString TOcrKsefInvoiceLink::HashBase64() const
{
    QString hash = HashUrl.trimmed();
    hash.replace(u'-', u'+');
    hash.replace(u'_', u'/');
    while (hash.endsWith(u'='))
        hash.chop(1);
    while (hash.size() % 4 != 0)
        hash += u'=';
    return hash;
}

// Each replacement is one character for one, which lets positions found in the result be used in
// the source text as well.
QString NormalizeKsefText(const QString& AText)
{
    QString text = AText;
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == 0x00A0 || u == 0x202F)
            c = u' ';
        else if ((u >= 0x2010 && u <= 0x2014) || u == 0x2212 || u == 0xFE63 || u == 0xFF0D)
            c = u'-';
    }
    return text;
}

// Tries the plain letter-to-digit mapping first and, if that is not valid, a change of one more
// character in the hexadecimal part. ACorrected stays false whenever the result is empty.
QString CorrectKsefNumber(const QString& ACandidate, bool& ACorrected)
{
    ACorrected = false;
    const QStringList groups = ACandidate.split(u'-');
    if (groups.size() != 4 && groups.size() != 5)
        return QString();
    QList<qsizetype> lengths;
    QString original, mapped;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        lengths << groups[g].size();
        for (QChar c : groups[g]) {
            original += c;
            mapped += g < 2 ? KcMapDigit(c) : KcMapHex(c);
        }
    }
    const QString joined = KcJoin(mapped, lengths);
    if (IsValidKsefNumber(joined)) {
        // Case is ignored, so raising "ab" to "AB" does not count as a correction, while reading O
        // as 0 does.
        ACorrected = mapped.compare(original, Qt::CaseInsensitive) != 0;
        return joined.toUpper();
    }
    // The first two groups hold decimal digits and are not varied; with lengths 10 and 8 the
    // trials start at index 18. Mapping is one to one, so an index means the same character in
    // original and mapped.
    const qsizetype hexStart = lengths[0] + lengths[1];
    QString found;
    int valid = 0;
    for (qsizetype i = hexStart; i < mapped.size(); ++i) {
        QChar alternative;
        // This must come before the test for B: a read b was mapped to B, but it resembles 6
        // rather than 8.
        if (original[i] == u'b')
            alternative = u'6';
        else if (mapped[i] == u'0')
            alternative = u'D';
        else if (mapped[i] == u'D')
            alternative = u'0';
        else if (mapped[i] == u'8')
            alternative = u'B';
        else if (mapped[i] == u'B')
            alternative = u'8';
        else
            continue;
        QString attempt = mapped;
        attempt[i] = alternative;
        const QString candidate = KcJoin(attempt, lengths);
        if (IsValidKsefNumber(candidate)) {
            found = candidate.toUpper();
            ++valid;
        }
    }
    // With two or more valid variants there is no telling which one was printed, so none is
    // returned rather than a guess.
    if (valid != 1)
        return QString();
    ACorrected = true;
    return found;
}

QList<TOcrKsefNumber> FindKsefNumbers(const QString& AText)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    QList<TOcrKsefNumber> numbers;
    auto it = KcNumberPattern().globalMatch(NormalizeKsefText(AText));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString candidate = m.captured(0);
        candidate.remove(whitespace);
        bool corrected = false;
        const QString number = CorrectKsefNumber(candidate, corrected);
        // The comparison is made after the repair, so two readings of one number count as a
        // duplicate; the first one keeps its position and its Corrected flag.
        if (number.isEmpty() || std::any_of(numbers.cbegin(), numbers.cend(), [&](const TOcrKsefNumber& n) {
                return n.Number.compare(number, Qt::CaseInsensitive) == 0;
            }))
            continue;
        numbers << TOcrKsefNumber{number, corrected, static_cast<int32_t>(m.capturedStart(0) + 1)};
    }
    return numbers;
}

// AEnvironment and APath are set only on success. The path comes back without query, fragment or
// closing slashes, so the patterns of the two link parsers need not allow for them.
bool SplitKsefQrLink(const QString& AText, TKsefEnvironment& AEnvironment, QString& APath)
{
    QString text = AText.trimmed();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text = QStringLiteral("https://") + text.mid(7);
    for (TKsefEnvironment e : AllKsefEnvironments()) {
        // The slash is part of the compared prefix, so a longer host name that merely begins with
        // this address does not match.
        const QString base = KsefEnvironmentInfo(e).QrBaseUrl + u'/';
        if (!text.startsWith(base, Qt::CaseInsensitive))
            continue;
        QString path = text.mid(base.size());
        const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0)
            path.truncate(cut);
        while (path.endsWith(u'/'))
            path.chop(1);
        AEnvironment = e;
        APath = path;
        return true;
    }
    return false;
}

namespace {

// The link's path after its environment's QR address matched against APattern; nothing for another link.
std::optional<QRegularExpressionMatch> KcMatchLinkPath(const QString& AText, const QRegularExpression& APattern,
                                                       TKsefEnvironment& AEnvironment)
{
    // AEnvironment may already be set when the path then fails the pattern, so callers pass a
    // local and copy it only after a match.
    QString path;
    if (!SplitKsefQrLink(AText, AEnvironment, path))
        return std::nullopt;
    QRegularExpressionMatch m = APattern.match(path);
    return m.hasMatch() ? std::optional(m) : std::nullopt;
}

} // namespace

bool TryParseKsefInvoiceLink(const QString& AText, TOcrKsefInvoiceLink& ALink)
{
    static const QRegularExpression re(QStringLiteral(R"(^invoice/(\d{10})/(\d{2})-(\d{2})-(\d{4})/([A-Za-z0-9_-]{43})=?$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    TKsefEnvironment environment;
    const std::optional<QRegularExpressionMatch> m = KcMatchLinkPath(AText, re, environment);
    TDateTime date = 0;
    // The test of m comes first because the captures and the environment can be read only after a
    // match. The path holds day, month and year: 05-03-2026 is 5 March.
    if (!m || !KcValidDate(m->captured(2).toInt(), m->captured(3).toInt(), m->captured(4).toInt(), date))
        return false;
    // The new value is built before it is assigned, so ALink.Source carries over. The hash is
    // captured without its optional "=".
    ALink = TOcrKsefInvoiceLink{AText.trimmed(), environment, m->captured(1), date, m->captured(5), ALink.Source};
    return true;
}

bool TryParseKsefCertificateLink(const QString& AText, TOcrKsefCertificateLink& ALink)
{
    // The last segment has to be present but gets no field of its own; it remains only within Url.
    static const QRegularExpression re(
        QStringLiteral(R"(^certificate/([A-Za-z]+)/([^/]+)/(\d{10})/([^/]+)/([A-Za-z0-9_-]{43})=?/([A-Za-z0-9_-]+=*)$)"),
        QRegularExpression::CaseInsensitiveOption);
    TKsefEnvironment environment;
    const std::optional<QRegularExpressionMatch> m = KcMatchLinkPath(AText, re, environment);
    if (!m)
        return false;
    ALink = TOcrKsefCertificateLink{AText.trimmed(), environment, m->captured(1), m->captured(2), m->captured(3), m->captured(4),
                                    m->captured(5), ALink.Source};
    return true;
}

QStringList KsefQrHosts()
{
    QStringList hosts;
    for (TKsefEnvironment e : AllKsefEnvironments()) {
        QString host = KsefEnvironmentInfo(e).QrBaseUrl;
        // The scheme is removed because the link pattern accepts both http and https, and closing
        // slashes because that pattern adds its own.
        host.remove(QRegularExpression(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption));
        while (host.endsWith(u'/'))
            host.chop(1);
        hosts << host;
    }
    return hosts;
}

// Whatever is found, Description gets at least one line; the other fields are filled independently
// of each other.
TOcrKsefCode DetectKsefCode(const QString& AText, const QStringList& AQrTexts)
{
    static const QRegularExpression links(QStringLiteral("https?://(?:") + KcQrHostsPattern() +
                                              QStringLiteral(R"()/(?:invoice|certificate)/[^\s"<>]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression offline(QStringLiteral(R"(\boffline\b)"), QRegularExpression::CaseInsensitiveOption);
    TOcrKsefCode code;
    const QString text = NormalizeKsefText(AText);
    for (const QString& qr : AQrTexts)
        KcAddLink(code, qr, TOcrKsefSource::oksQrCode);
    auto it = links.globalMatch(text);
    while (it.hasNext())
        KcAddLink(code, KcSourceLinkText(it.next().captured(0)), TOcrKsefSource::oksText);

    // Positions returned from here index into text too, because normalising keeps the length.
    const QList<TOcrKsefNumber> numbers = FindKsefNumbers(AText);
    int best = -1, bestScore = -1;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // A number starts with the seller's 10-digit NIP; agreement with the invoice link weighs
        // more than the wording before the number. A matching number after "koryguje" scores 2 and
        // beats a stranger's number with 1.
        int score = code.HasInvoiceLink && numbers[i].Number.left(10) == code.InvoiceLink.SellerNip ? 2 : 0;
        const qsizetype start = numbers[i].Position - 1;
        // Looks back at most 60 characters for words about a correction, which suggest the number
        // of the corrected invoice. For start 25 it takes characters 0 to 24, for start 100
        // characters 40 to 99.
        const QString before = text.mid(std::max<qsizetype>(0, start - 60), std::min<qsizetype>(60, start)).toLower();
        if (!before.contains(QLatin1String("koryg")) && !before.contains(QLatin1String("korekt")))
            score += 1;
        // The strict comparison leaves a tie to the number that stands first in the text.
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    if (best >= 0) {
        code.KsefNumber = numbers[best].Number;
        code.NumberCorrected = numbers[best].Corrected;
        for (qsizetype i = 0; i < numbers.size(); ++i)
            if (i != best)
                code.OtherNumbers << numbers[i].Number;
    }
    code.Offline = code.HasCertificateLink || offline.match(AText).hasMatch();

    QStringList lines;
    if (!code.KsefNumber.isEmpty())
        lines << Format(QStringLiteral("Numer KSeF: %s (z tekstu dokumentu%s)."), code.KsefNumber,
                        code.NumberCorrected ? QStringLiteral(", po poprawieniu znaków odczytanych błędnie - sprawdź") : QString());
    if (!code.OtherNumbers.isEmpty())
        lines << QStringLiteral("Inne numery KSeF w tekście: ") + code.OtherNumbers.join(QStringLiteral(", ")) + u'.';
    if (code.HasInvoiceLink) {
        const TOcrKsefInvoiceLink& link = code.InvoiceLink;
        lines << Format(QStringLiteral("Kod weryfikacji faktury KSeF (KOD I, %s): NIP sprzedawcy %s, data wystawienia %s, środowisko KSeF: %s."),
                        KsefSourceText(link.Source), link.SellerNip, DateToStr(link.IssueDate), KsefEnvironmentName(link.Environment));
        if (!IsKsefProduction(link.Environment))
            lines << QStringLiteral("Faktura ze środowiska testowego KSeF - bez mocy prawnej.");
        // This can happen because a NIP mismatch only lowers the score: a lone number of another
        // seller is still chosen.
        if (!code.KsefNumber.isEmpty() && code.KsefNumber.left(10) != link.SellerNip)
            lines << Format(QStringLiteral("Uwaga: numer KSeF ma inny NIP sprzedawcy (%s) niż kod QR (%s)."), code.KsefNumber.left(10),
                            link.SellerNip);
    }
    if (code.HasCertificateLink)
        lines << Format(QStringLiteral("Kod certyfikatu KSeF (KOD II, %s) - faktura wystawiona w trybie offline (certyfikat %s); to nie jest "
                                       "numer faktury."),
                        KsefSourceText(code.CertificateLink.Source), code.CertificateLink.CertificateSerial);
    else if (code.Offline)
        lines << QStringLiteral("Dokument wspomina o trybie offline KSeF - faktura mogła nie mieć jeszcze numeru KSeF.");
    if (code.KsefNumber.isEmpty() && code.HasInvoiceLink)
        lines << QStringLiteral("Numeru KSeF nie odczytano - fakturę można znaleźć w programie po kodzie QR, ale nie można jej pobrać z KSeF.");
    // IsEmpty does not look at Offline, so this line can follow the one about the offline mode.
    if (code.IsEmpty())
        lines << QStringLiteral("Na dokumencie nie znaleziono numeru KSeF ani kodu QR KSeF.");
    code.Description = lines.join(QStringLiteral("\r\n"));
    return code;
}
