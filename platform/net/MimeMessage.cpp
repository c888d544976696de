/*
 * Assembles a mail as one byte array: header lines first, then the text body, then any
 * attachments, both in base64. BuildMimeMessage drives the rest: addresses pass through
 * FormatMailAddress, which relies on MailAddressForEnvelope for the address and on
 * EncodeHeaderText for a name outside ASCII, while the subject goes straight to EncodeHeaderText.
 * Nothing is kept between calls. A refused field raises ENetError, and as the bytes built so far
 * are local, the caller never receives half a message.
 */
#include "platform/net/MimeMessage.h"
#include "platform/rtl/Exception.h"

#include <QLocale>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace {

// Accepts codes 32 to 126 only, so a tab or line break counts as not plain and sends a subject to
// the encoded form.
bool MimeIsPlainAscii(const QString& AText)
{
    for (QChar c : AText)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// Characters that need quoting in a display name (RFC 5322 "specials").
bool MimeNeedsQuoting(const QString& AText)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (QChar c : AText)
        if (specials.contains(c))
            return true;
    return false;
}

// AWhat opens the error text, which is how the user learns which field to correct.
void MimeCheckNoControls(const QString& AText, const QString& AWhat)
{
    if (HasControlCharacters(AText))
        throw ENetError(QStringLiteral("%1 zawiera znak nowego wiersza albo inny znak sterujący - wiadomość nie zostanie wysłana.").arg(AWhat));
}

// Cuts the base64 text into lines of 76 characters, each closed by CRLF, the last one too;
// BuildMimeMessage counts on that to start a boundary on a fresh line. 100 bytes give 136
// characters, so lines of 76 and 60. Empty data gives no line.
QByteArray MimeBase64Lines(const QByteArray& AData)
{
    const QByteArray b64 = AData.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out.append(b64.mid(i, 76));
        out.append("\r\n");
    }
    return out;
}

QByteArray MimeDateText(const QDateTime& ADate)
{
    // RFC 5322 date, English names whatever the user's locale.
    const QDateTime local = ADate.isValid() ? ADate : QDateTime::currentDateTime();
    // Minutes east of UTC. The sign is written apart and both parts use the absolute value: -210
    // gives "-0330".
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// The file name of an attachment as an RFC 2231 parameter (UTF-8, percent-encoded).
QByteArray MimeFileNameParameter(const QString& AName)
{
    QString name = AName;
    // Both kinds of slash become "_", so the name carries no folder: "a/b.pdf" is sent as
    // "a_b.pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("zalacznik");
    const QByteArray utf8 = name.toUtf8();
    QByteArray out = "filename*=UTF-8''";
    for (char ch : utf8) {
        // Unsigned, because a UTF-8 byte above 127 may be negative as a char and would give the
        // wrong hex digits. "ż" is the bytes C5 BC and becomes "%C5%BC".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')
            out.append(ch);
        else
            out.append('%').append(QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}

// Checks each entry before formatting it, so that the error names the list (AWhat) and not the
// general field of FormatMailAddress. Entries are parted by a comma, CRLF and a space; the space
// marks the next line as a continuation of the same header.
QByteArray MimeAddressList(const QList<TMailAddress>& AList, const QString& AWhat)
{
    QByteArray out;
    for (const TMailAddress& a : AList) {
        MimeCheckNoControls(a.Name, AWhat);
        MimeCheckNoControls(a.Address, AWhat);
        if (!out.isEmpty())
            out.append(",\r\n ");
        out.append(FormatMailAddress(a));
    }
    return out;
}

} // namespace

// Besides the codes below 32 (tab included) and 127, it catches the Unicode line breaks U+0085,
// U+2028 and U+2029.
bool HasControlCharacters(const QString& AText)
{
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        if (u < 32 || u == 127 || u == 0x2028 || u == 0x2029 || u == 0x85)
            return true;
    }
    return false;
}

namespace {

// Printable ASCII folded before spaces so that no line passes MimeHeaderLineLimit; false when a word is
// too long for any line (the caller encodes the text instead, since encoded words can be cut anywhere).
bool MimeFoldAscii(const QByteArray& AText, int AUsed, QByteArray& AOut)
{
    const QList<QByteArray> words = AText.split(' ');
    AOut = words.first();
    qsizetype line = AUsed + words.first().size();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QByteArray& word = words[i];
        // Two spaces in a row give an empty word. No fold happens before it, as that could leave a
        // line of spaces alone, nor while the line is still empty.
        if (!word.isEmpty() && line + 1 + word.size() > MimeHeaderLineLimit && line > 0) {
            AOut.append("\r\n");
            line = 0;
        }
        AOut.append(' ').append(word);
        line += 1 + word.size();
        // A word placed after a fold may have 77 characters, 78 with its space; a longer one, or a
        // run of spaces passing the limit, gives up.
        if (line > MimeHeaderLineLimit)
            return false;
    }
    return line <= MimeHeaderLineLimit;
}

} // namespace

QByteArray EncodeHeaderText(const QString& AText, int AUsed)
{
    QByteArray folded;
    // The folded text counts only when folding succeeded; otherwise the partial result is dropped
    // and the whole text is encoded.
    if (MimeIsPlainAscii(AText) && MimeFoldAscii(AText.toLatin1(), AUsed, folded))
        return folded;
    // Encoded words of at most 75 characters: "=?UTF-8?B?" + base64 + "?=" leaves room for 45 bytes of text;
    // the first one also fits beside what its line already holds. A word never splits a UTF-8 sequence (nor a
    // surrogate pair).
    const auto roomFor = [](int AUsedOnLine) { return std::min(45, std::max(3, (MimeHeaderLineLimit - AUsedOnLine - 12) / 4 * 3)); };
    // The division comes before the multiplication to keep whole base64 groups of 3 bytes. After
    // "Subject: " (9) the room is 57 / 4 * 3 = 42 bytes, that is 56 characters plus 12 of framing,
    // ending at column 77.
    QByteArray out;
    QByteArray chunk;
    int room = roomFor(AUsed);
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Readers drop the white space between neighbouring encoded words, so this fold does not
        // show in the text.
        if (!out.isEmpty())
            out.append("\r\n ");
        out.append("=?UTF-8?B?").append(chunk.toBase64()).append("?=");
        chunk.clear();
        // Later words have only the folding space before them: 65 / 4 * 3 = 48, cut to 45.
        room = roomFor(1);
    };
    for (qsizetype i = 0; i < AText.size(); ++i) {
        qsizetype len = 1;
        if (AText.at(i).isHighSurrogate() && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate())
            len = 2;
        const QByteArray piece = AText.mid(i, len).toUtf8();
        if (chunk.size() + piece.size() > room)
            flush();
        chunk.append(piece);
        // Steps over the low half of a surrogate pair already taken.
        i += len - 1;
    }
    flush();
    return out;
}

// The last "@" parts the address. Only the domain is converted to ASCII; a local part outside
// ASCII stays as UTF-8, which SmtpSend detects to require SMTPUTF8.
QByteArray MailAddressForEnvelope(const QString& AAddress)
{
    const QString address = AAddress.trimmed();
    MimeCheckNoControls(address, QStringLiteral("Adres e-mail"));
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // Covers a missing "@" (-1), an empty local part (0) and an empty domain.
    bool bad = at <= 0 || at == address.size() - 1;
    for (QChar c : address)
        bad = bad || c == QLatin1Char(' ') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')
            || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char('\\');
    if (bad)
        throw ENetError(QStringLiteral("Nieprawidłowy adres e-mail: „%1”.").arg(address));
    const QByteArray domain = QUrl::toAce(address.mid(at + 1));
    if (domain.isEmpty())
        throw ENetError(QStringLiteral("Nieprawidłowa domena adresu e-mail: „%1”.").arg(address));
    return address.left(at).toUtf8() + "@" + domain;
}

QByteArray FormatMailAddress(const TMailAddress& AAddress)
{
    MimeCheckNoControls(AAddress.Name, QStringLiteral("Nazwa nadawcy lub odbiorcy"));
    const QByteArray address = MailAddressForEnvelope(AAddress.Address);
    const QString name = AAddress.Name.trimmed();
    if (name.isEmpty())
        return address;
    QByteArray shown;
    // Encoded words must stand outside quotes, or readers show them undecoded. In a quoted name
    // backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // before a quote would itself be doubled and the quote would end the name early.
    if (!MimeIsPlainAscii(name))
        shown = EncodeHeaderText(name);
    else if (MimeNeedsQuoting(name))
        shown = "\"" + QString(name).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\"")).toLatin1() + "\"";
    else
        shown = name.toLatin1();
    return shown + " <" + address + ">";
}

QByteArray BuildMimeMessage(const TMailContent& AMail)
{
    // Checked here first so that the error speaks of the sender; FormatMailAddress would name the
    // field only in general.
    MimeCheckNoControls(AMail.From.Name, QStringLiteral("Nazwa nadawcy"));
    MimeCheckNoControls(AMail.From.Address, QStringLiteral("Adres nadawcy"));
    if (AMail.To.isEmpty())
        throw ENetError(QStringLiteral("Wiadomość nie ma odbiorcy."));

    const QByteArray from = FormatMailAddress(AMail.From);
    const QByteArray fromAddress = MailAddressForEnvelope(AMail.From.Address);
    // Taken from the converted address, so the Message-ID holds an ASCII domain.
    const QByteArray domain = fromAddress.mid(fromAddress.lastIndexOf('@') + 1);

    QByteArray m;
    m.append("Date: ").append(MimeDateText(AMail.Date)).append("\r\n");
    m.append("From: ").append(from).append("\r\n");
    m.append("To: ").append(MimeAddressList(AMail.To, QStringLiteral("Adres odbiorcy"))).append("\r\n");
    if (!AMail.Cc.isEmpty())
        m.append("Cc: ").append(MimeAddressList(AMail.Cc, QStringLiteral("Adres kopii"))).append("\r\n");
    // The subject is always one header: a line break typed into it is carried inside an encoded word.
    m.append("Subject: ").append(EncodeHeaderText(AMail.Subject, 9)).append("\r\n");
    m.append("Message-ID: <").append(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()).append("@").append(domain).append(">\r\n");
    m.append("MIME-Version: 1.0\r\n");

    QString body = AMail.TextBody;
    // CRLF is reduced before a lone CR, else one break would become two. "a\r\nb\rc" turns into
    // "a\nb\nc" and then gets CRLF throughout.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Carries its own headers and blank line, so it can either finish the mail's headers or serve
    // as the first part of a multipart.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + MimeBase64Lines(body.toUtf8());
    if (AMail.Attachments.isEmpty()) {
        m.append(textPart);
        return m;
    }
    // Base64 has no "_", so no encoded line can be mistaken for the boundary. The "=" is why the
    // header quotes it.
    const QByteArray boundary = "=_qev_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m.append("Content-Type: multipart/mixed; boundary=\"").append(boundary).append("\"\r\n\r\n");
    m.append("--").append(boundary).append("\r\n").append(textPart);
    for (const TMailAttachment& a : AMail.Attachments) {
        MimeCheckNoControls(a.FileName, QStringLiteral("Nazwa załącznika"));
        // A line break inside the type would start a new header. A type with parameters is
        // replaced as a whole: "text/plain; charset=x" goes out as application/octet-stream.
        QByteArray type = a.ContentType.trimmed();
        if (type.isEmpty() || type.contains('\r') || type.contains('\n') || type.contains(';'))
            type = "application/octet-stream";
        m.append("--").append(boundary).append("\r\n");
        m.append("Content-Type: ").append(type).append("\r\n");
        m.append("Content-Transfer-Encoding: base64\r\n");
        m.append("Content-Disposition: attachment; ").append(MimeFileNameParameter(a.FileName)).append("\r\n\r\n");
        m.append(MimeBase64Lines(a.Data));
    }
    // The trailing "--" marks the end of the last part.
    m.append("--").append(boundary).append("--\r\n");
    return m;
}
