#pragma once
// The XML files of the summary information (form VAT-UE, variant 5) and of its correction (VAT-UEK,
// variant 5): the checks a document must pass, the indented writer and the readers of the header, the items
// and the BYŁO/JEST lines of a file.

#include "db/uCompany.h"
#include "platform/rtl/Exception.h"
#include "vat/eu/uVatUe.h"

#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EVatUeXmlError, Exception);

// The shared e-declaration types of the forms.
inline const QString VatUeEtdNamespace = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2020/03/11/eD/DefinicjeTypy/");

struct TVatUeDocument {
    TVatUeKind Kind = TVatUeKind::vukInformation;
    qint32 Year = 0;
    qint32 Month = 0;
    QString TaxOfficeCode;
    TCompany Taxpayer;
    TVatUeItems Items;
    TVatUeCorrectionLines Corrections;

    bool IsNaturalPerson() const;
    // "03.2025"
    QString PeriodText() const;
};

struct TVatUeXmlHeader {
    TVatUeKind Kind = TVatUeKind::vukInformation;
    qint32 Year = 0;
    qint32 Month = 0;
    QString Nip;
    QString TaxOfficeCode;
};

// Indented text, two spaces a level, CR LF line ends; tags are not checked for balance.
class TVatUeWriter {
public:
    TVatUeWriter();
    void Open(const QString& AName, const QString& AAttributes = {});
    void Close(const QString& AName);
    void Element(const QString& AName, const QString& AValue, const QString& AAttributes = {});
    const QString& Text() const { return FText; }

private:
    QString Indent() const { return QString(FDepth * 2, u' '); }
    QString FText;
    int FDepth = 0;
};

// Element text: the markup characters escaped, the ampersand first; a character XML 1.0 forbids (below
// U+0020 other than tab, CR and LF) becomes a space, so the file stays readable.
QString EscapeXmlText(const QString& AText);
QString UnescapeXmlText(const QString& AText);

struct TVatUeXml {
    // Validates first and raises EVatUeXmlError with the message; nothing is written then.
    static QString Build(const TVatUeDocument& ADocument);
    static QString Validate(const TVatUeDocument& ADocument);
    static QString FormCode(TVatUeKind AKind) { return TVatUeKindHelper::Code(AKind); }
    static TDateTime PeriodStart(int AYear, int AMonth);
    static QStringList SchemaFiles(TVatUeKind AKind);
    static QString ElementValue(const QString& AText, const QString& AName);
    static TVatUeXmlHeader ReadHeader(const QString& AText);
    // False when the prefix's country and number are both empty.
    static bool ReadItem(const QString& ABody, TVatUeSection ASection, const QString& APrefix, TVatUeItem& AItem);
    static TVatUeItems ReadItems(const QString& AText);
    static TVatUeCorrectionLines ReadCorrections(const QString& AText);
};
