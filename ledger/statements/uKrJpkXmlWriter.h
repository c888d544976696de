#pragma once
// The line writer the JPK_KR_PD and JPK_ST_KR files share: two spaces per level, CR LF after every line,
// contents escaped for XML; the text kept whole, or passed on to a device as UTF-8 in pieces.

#include "db/uCompany.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <algorithm>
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
        Indent(ALevel);
        FText += u'<';
        FText += AName;
        FText += u'>';
        FText += KrJpkXmlEscape(AValue);
        FText += QStringLiteral("</");
        FText += AName;
        FText += QStringLiteral(">\r\n");
        Spill();
    }
    void Optional(int ALevel, const QString& AName, const QString& AValue)
    {
        if (!AValue.isEmpty())
            Element(ALevel, AName, AValue);
    }
    void Amount(int ALevel, const QString& AName, Currency AValue) { Element(ALevel, AName, KrJpkAmountText(AValue)); }
    void Date(int ALevel, const QString& AName, TDateTime AValue)
    {
        Element(ALevel, AName, FormatDateTime(QStringLiteral("yyyy-mm-dd"), AValue));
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
        return QString::fromLatin1(FHash.result().toBase64());
    }
    qint64 WrittenBytes() const { return FWritten; }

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
        FHash.addData(bytes);
        if (FOut->write(bytes) != bytes.size())
            throw EStreamError(Format(QString::fromUtf8("Nie można zapisać pliku JPK: %s"), FOut->errorString()));
        FWritten += bytes.size();
    }
    void Indent(int ALevel)
    {
        for (int i = 0; i < ALevel; ++i)
            FText += QStringLiteral("  ");
    }
    QString FText;
    QIODevice* FOut = nullptr;
    QCryptographicHash FHash{QCryptographicHash::Sha256};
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
