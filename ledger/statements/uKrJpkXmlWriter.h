#pragma once
// The line writer the JPK_KR_PD and JPK_ST_KR files share: two spaces per level, CR LF after every line,
// contents escaped for XML; the text kept whole, or passed on to a device as UTF-8 in pieces.

#include "db/uCompany.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkXml.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <utility>

// The lines of the file in one growing buffer, or streamed to a device with the SHA-256 of what was written.
class TKrJpkXmlWriter {
public:
    explicit TKrJpkXmlWriter(qsizetype AReserve) { FText.reserve(AReserve); }
    // Raises EStreamError when the device refuses a write.
    explicit TKrJpkXmlWriter(QIODevice& AOut) : FOut(&AOut) { FText.reserve(FlushChars + 4096); }

    void Line(int ALevel, const QString& AText)
    {
        Indent(ALevel);
        FText += AText;
        FText += QStringLiteral("\r\n");
        Spill();
    }
    void Open(int ALevel, const QString& AName) { Line(ALevel, u'<' + AName + u'>'); }
    void Close(int ALevel, const QString& AName) { Line(ALevel, QStringLiteral("</") + AName + u'>'); }
    void Element(int ALevel, const QString& AName, const QString& AValue)
    {
        Start(ALevel, AName);
        AppendEscaped(AValue);
        End(AName);
    }
    void Optional(int ALevel, const QString& AName, const QString& AValue)
    {
        if (!AValue.isEmpty())
            Element(ALevel, AName, AValue);
    }
    // As KrJpkAmountText writes it, without a text of its own: a year's file has millions of amounts.
    void Amount(int ALevel, const QString& AName, Currency AValue)
    {
        Start(ALevel, AName);
        const std::int64_t raw = AValue.Round(2, TRoundingMode::HalfAwayFromZero).Raw();
        std::uint64_t cents = (raw < 0 ? 0ULL - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw)) / 100;
        char16_t digits[32];
        int at = 32;
        digits[--at] = static_cast<char16_t>(u'0' + cents % 10);
        cents /= 10;
        digits[--at] = static_cast<char16_t>(u'0' + cents % 10);
        cents /= 10;
        digits[--at] = u'.';
        do {
            digits[--at] = static_cast<char16_t>(u'0' + cents % 10);
            cents /= 10;
        } while (cents != 0);
        if (raw < 0)
            digits[--at] = u'-';
        FText.append(reinterpret_cast<const QChar*>(digits + at), 32 - at);
        End(AName);
    }
    // yyyy-mm-dd; the general formatter only for a year it would not write in four digits.
    void Date(int ALevel, const QString& AName, TDateTime AValue)
    {
        int year = 0, month = 0, day = 0;
        if (AValue >= 0)
            DecodeDate(AValue, year, month, day);
        if (year < 1000 || year > 9999) {
            Element(ALevel, AName, FormatDateTime(QStringLiteral("yyyy-mm-dd"), AValue));
            return;
        }
        Start(ALevel, AName);
        const char16_t text[10] = {char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
                                   char16_t(u'0' + year % 10),   u'-',
                                   char16_t(u'0' + month / 10),  char16_t(u'0' + month % 10),
                                   u'-',                         char16_t(u'0' + day / 10),
                                   char16_t(u'0' + day % 10)};
        FText.append(reinterpret_cast<const QChar*>(text), 10);
        End(AName);
    }
    // A date outside 1900-01-01..2050-12-31 written as the nearer bound, as the structure's date type allows.
    void BoundedDate(int ALevel, const QString& AName, TDateTime AValue)
    {
        Date(ALevel, AName, std::clamp(DateOf(AValue), EncodeDate(1900, 1, 1), EncodeDate(2050, 12, 31)));
    }
    QString Take() { return std::move(FText); }
    // A streaming writer's rest written out; the Base64 SHA-256 of the whole text.
    QString Finish()
    {
        Write();
        unsigned char digest[TSha256::DigestSize];
        FHash.Final(digest);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), TSha256::DigestSize).toBase64());
    }
    qint64 WrittenBytes() const { return FWritten; }
    // A streaming writer's lines so far written out: the offset where the next line begins.
    qint64 Flush()
    {
        Write();
        return FWritten;
    }

private:
    static constexpr qsizetype FlushChars = 64 * 1024;
    void Spill()
    {
        if (FOut && FText.size() >= FlushChars)
            Write();
    }
    void Write()
    {
        if (!FOut)
            return;
        const QByteArray bytes = FText.toUtf8();
        FText.resize(0);
        FHash.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (FOut->write(bytes) != bytes.size())
            throw EStreamError(Format(QString::fromUtf8("Nie można zapisać pliku JPK: %s"), FOut->errorString()));
        FWritten += bytes.size();
    }
    void Start(int ALevel, const QString& AName)
    {
        Indent(ALevel);
        FText += u'<';
        FText += AName;
        FText += u'>';
    }
    void End(const QString& AName)
    {
        FText += QStringLiteral("</");
        FText += AName;
        FText += QStringLiteral(">\r\n");
        Spill();
    }
    // Most contents need no escaping: they are copied as they are, the rest goes through KrJpkXmlEscape.
    void AppendEscaped(const QString& AText)
    {
        for (const QChar c : AText)
            if (!KrJpkXmlPlain(c.unicode())) {
                FText += KrJpkXmlEscape(AText);
                return;
            }
        FText += AText;
    }
    void Indent(int ALevel)
    {
        for (int i = 0; i < ALevel; ++i)
            FText += QStringLiteral("  ");
    }
    QString FText;
    QIODevice* FOut = nullptr;
    TSha256 FHash; // OpenSSL's: the file's hash is a good share of its writing time
    qint64 FWritten = 0;
};

// Podmiot1: the company's identifiers and the address of the subject data; with AEstonian also Znacznik_EST.
void KrJpkWriteSubject(TKrJpkXmlWriter& AWriter, const TCompany& ACompany, const TKrJpkValues& AValues, bool AEstonian);

// The file's start: the declaration, the root in ANamespace and the header up to its dates, with the form's
// code line (AFormCode of the system code ASystemCode, schema AVersion), the purpose and the moment made.
void KrJpkWriteHeaderStart(TKrJpkXmlWriter& AWriter, const QString& ANamespace, const QString& ASystemCode, const QString& AVersion,
                           const QString& AFormCode, const TKrJpkFile& AFile, TDateTime ACreatedAt);
// The header's end (currency, tax office of the data) and the subject.
void KrJpkWriteHeaderEnd(TKrJpkXmlWriter& AWriter, const TCompany& ACompany, const TKrJpkValues& AValues, bool AEstonian);
