/*
 * Walks DER data element by element and turns the contents into integers, OID texts and raw bytes.
 * ReadHeader checks tag, length and bounds without moving; the reading methods call it and then
 * step past the whole element, so a header that fails the checks leaves the position as it was.
 * Nested structures are read by a second reader limited to the element's content, while the parent
 * already stands behind it. Bad input raises EKsefDer.
 */
#include "ksef/session/uKsefDerReader.h"

#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <cstring>

namespace {

[[noreturn]] void DerFail(const char* AText)
{
    throw EKsefDer(QStringLiteral("Nieprawidłowe dane ASN.1 (DER): ") + QString::fromUtf8(AText));
}

QString DerHexByte(quint8 AValue)
{
    return QStringLiteral("%1").arg(AValue, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TKsefDerReader::TKsefDerReader(const QByteArray& AData) : FData(AData), FPos(0), FLimit(static_cast<int>(AData.size())) {}

// Gives 0 at the end of the data, so a caller can compare tags without testing AtEnd first.
quint8 TKsefDerReader::PeekTag() const
{
    return AtEnd() ? 0 : static_cast<quint8>(FData[FPos]);
}

TKsefDerReader::THeader TKsefDerReader::ReadHeader() const
{
    THeader h;
    h.Start = FPos;
    if (FLimit - FPos < 2)
        DerFail("nieoczekiwany koniec danych.");
    h.Tag = static_cast<quint8>(FData[FPos]);
    // Low five bits all set announce a tag number that continues in further bytes.
    if ((h.Tag & 0x1F) == 0x1F)
        DerFail("nieobsługiwany znacznik wielobajtowy.");
    int at = FPos + 1;
    const auto first = static_cast<quint8>(FData[at++]);
    std::uint64_t length = first;
    if (first >= 0x80) {
        const int count = first & 0x7F;
        // A count of 0 (byte 0x80) is the indefinite form, which DER does not allow.
        if (count == 0 || count > 4)
            DerFail("nieobsługiwana długość elementu.");
        if (FLimit - at < count)
            DerFail("nieoczekiwany koniec danych.");
        length = 0;
        // The length bytes are big-endian: after 82 01 0A the count is 2 and the length 0x010A,
        // that is 266.
        for (int i = 0; i < count; ++i)
            length = (length << 8) | static_cast<quint8>(FData[at++]);
        // Keeps the cast to int below from overflowing.
        if (length > 2147483647u)
            DerFail("za długi element.");
    }
    // Compared with the window's limit rather than the end of the buffer, so a nested element
    // cannot reach past its parent.
    if (length > static_cast<std::uint64_t>(FLimit - at))
        DerFail("element dłuższy niż dane.");
    h.Content = at;
    h.Length = static_cast<int>(length);
    return h;
}

// Returns the whole element with its tag and length bytes, unlike ReadContent.
QByteArray TKsefDerReader::ReadRaw()
{
    const THeader h = ReadHeader();
    FPos = h.Content + h.Length;
    return FData.mid(h.Start, FPos - h.Start);
}

QByteArray TKsefDerReader::ReadContent(quint8 ATag)
{
    const THeader h = ReadHeader();
    if (h.Tag != ATag)
        throw EKsefDer(QStringLiteral("Nieprawidłowe dane ASN.1 (DER): oczekiwano znacznika %1, jest %2.")
                           .arg(DerHexByte(ATag), DerHexByte(h.Tag)));
    FPos = h.Content + h.Length;
    return FData.mid(h.Content, h.Length);
}

TKsefDerReader TKsefDerReader::ReadConstructed(quint8 ATag)
{
    const THeader h = ReadHeader();
    if (h.Tag != ATag)
        throw EKsefDer(QStringLiteral("Nieprawidłowe dane ASN.1 (DER): oczekiwano znacznika %1, jest %2.")
                           .arg(DerHexByte(ATag), DerHexByte(h.Tag)));
    // The parent moves past the element at once, whether or not the child reader is read to its
    // end.
    FPos = h.Content + h.Length;
    return TKsefDerReader(FData, h.Content, h.Content + h.Length);
}

QByteArray TKsefDerReader::ReadInteger()
{
    QByteArray content = ReadContent(0x02);
    if (content.isEmpty())
        DerFail("pusta liczba całkowita.");
    // A set top bit means a negative number in DER. A positive number with that bit set carries a
    // zero byte in front, which is removed below: 00 8F becomes 8F.
    if (static_cast<quint8>(content[0]) & 0x80)
        DerFail("oczekiwano liczby nieujemnej.");
    QByteArray value = StripLeadingZeros(content);
    // Integers of keys are secret: the copy with the leading zero goes wiped.
    if (value.size() != content.size())
        SecureWipe(content);
    return value;
}

qint64 TKsefDerReader::ReadSmallInteger()
{
    const QByteArray magnitude = ReadInteger();
    // Seven bytes are 56 bits, so the value cannot reach the sign bit of qint64. For example, 01
    // 00 01 gives 65537.
    if (magnitude.size() > 7)
        DerFail("za duża liczba całkowita.");
    qint64 value = 0;
    for (const char c : magnitude)
        value = (value << 8) | static_cast<quint8>(c);
    return value;
}

QString TKsefDerReader::ReadOid()
{
    return OidText(ReadContent(0x06));
}

QByteArray TKsefDerReader::ReadBitString()
{
    const QByteArray content = ReadContent(0x03);
    // The first content byte counts the unused bits at the end. Only 0 is accepted, and the byte
    // is not part of the result.
    if (content.isEmpty() || content[0] != 0)
        DerFail("ciąg bitów z nieużywanymi bitami.");
    return content.mid(1);
}

// For optional elements: another tag or the end of the data gives false and an empty AContent,
// without moving. An element with the right tag but a bad length still throws.
bool TKsefDerReader::TryRead(quint8 ATag, QByteArray& AContent)
{
    AContent.clear();
    if (AtEnd() || PeekTag() != ATag)
        return false;
    AContent = ReadContent(ATag);
    return true;
}

void TKsefDerReader::Skip()
{
    const THeader h = ReadHeader();
    FPos = h.Content + h.Length;
}

QByteArray StripLeadingZeros(const QByteArray& AValue)
{
    int at = 0;
    // The last byte always stays, so 00 00 gives 00; empty input also gives a single zero byte.
    while (at < AValue.size() - 1 && AValue[at] == 0)
        ++at;
    if (AValue.isEmpty())
        return QByteArray(1, '\0');
    return AValue.mid(at);
}

// Pads on the left: 01 02 at width 4 becomes 00 00 01 02. Leading zeros do not count towards the
// width, and a larger number throws instead of being cut.
QByteArray FixedWidthUnsigned(const QByteArray& AValue, int AWidth)
{
    QByteArray value = StripLeadingZeros(AValue);
    // Key parts pass through here: a stripped copy is wiped before it goes.
    const bool copied = value.size() != AValue.size();
    QByteArray out(AWidth, '\0');
    const bool zero = value.size() == 1 && value[0] == 0;
    const bool fits = value.size() <= AWidth;
    if (!zero && fits)
        std::memcpy(out.data() + (AWidth - value.size()), value.constData(), static_cast<size_t>(value.size()));
    if (copied)
        SecureWipe(value);
    // Thrown only after the wipe above, so the stripped copy does not survive the error.
    if (!zero && !fits)
        throw EKsefDer(Format(QStringLiteral("Liczba nie mieści się w %d bajtach."), AWidth));
    return out;
}

QString OidText(const QByteArray& AContent)
{
    if (AContent.isEmpty())
        DerFail("pusty identyfikator OID.");
    // The largest value that can still be shifted by 7 bits without losing any of its 64.
    constexpr std::uint64_t kMaxBeforeShift = (std::uint64_t(1) << 57) - 1;
    QStringList parts;
    std::uint64_t value = 0;
    bool inside = false;
    bool first = true;
    for (const char c : AContent) {
        const auto byte = static_cast<quint8>(c);
        if (value > kMaxBeforeShift)
            DerFail("za duży element identyfikatora OID.");
        value = (value << 7) | (byte & 0x7F);
        inside = (byte & 0x80) != 0;
        if (inside)
            continue;
        // The first number packs two parts as 40 times the first plus the second. Thus 2A is 42
        // and gives 1.2; the following 86 48 is 6 * 128 + 72 = 840, so the text becomes 1.2.840.
        if (first) {
            if (value <= 39)
                parts << QStringLiteral("0") << QString::number(value);
            else if (value <= 79)
                parts << QStringLiteral("1") << QString::number(value - 40);
            else
                parts << QStringLiteral("2") << QString::number(value - 80);
            first = false;
        } else {
            parts << QString::number(value);
        }
        value = 0;
    }
    if (inside)
        DerFail("niedokończony identyfikator OID.");
    return parts.join(QLatin1Char('.'));
}
