#pragma once
// The line writer the JPK_KR_PD and JPK_ST_KR files share: one growing buffer, two spaces per level, CR LF
// after every line, contents escaped for XML.

#include "db/uCompany.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkXml.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <utility>

// The lines of the file in one growing buffer.
class TKrJpkXmlWriter {
public:
    explicit TKrJpkXmlWriter(qsizetype AReserve) { FText.reserve(AReserve); }

    void Line(int ALevel, const QString& AText)
    {
        Indent(ALevel);
        FText += AText;
        FText += QStringLiteral("\r\n");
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

private:
    void Indent(int ALevel)
    {
        for (int i = 0; i < ALevel; ++i)
            FText += QStringLiteral("  ");
    }
    QString FText;
};

// Podmiot1: the company's identifiers and the address of the subject data; with AEstonian also Znacznik_EST.
void KrJpkWriteSubject(TKrJpkXmlWriter& AWriter, const TCompany& ACompany, const TKrJpkValues& AValues, bool AEstonian);
