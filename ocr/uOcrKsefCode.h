#pragma once
// KSeF numbers and KSeF QR verification links read from a recognised document and from its QR codes:
// numbers repaired where the OCR confused letters and digits, the invoice link (code I) and the offline
// certificate link (code II), the likeliest number of the document, and a short Polish description.

#include "ksef/uKsefEnvironment.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class TOcrKsefSource { oksQrCode, oksText };

QString KsefSourceText(TOcrKsefSource ASource);

struct TOcrKsefNumber {
    QString Number;
    bool Corrected = false;
    int32_t Position = 0; // 1-based
};

struct TOcrKsefInvoiceLink {
    QString Url;
    TKsefEnvironment Environment = TKsefEnvironment::keProduction;
    QString SellerNip;
    TDateTime IssueDate = 0;
    QString HashUrl; // 43 characters of URL-safe Base64
    TOcrKsefSource Source = TOcrKsefSource::oksText;

    QString HashBase64() const;
};

struct TOcrKsefCertificateLink {
    QString Url;
    TKsefEnvironment Environment = TKsefEnvironment::keProduction;
    QString ContextType;
    QString ContextId;
    QString SellerNip;
    QString CertificateSerial;
    QString HashUrl;
    TOcrKsefSource Source = TOcrKsefSource::oksText;
};

struct TOcrKsefCode {
    QString KsefNumber;
    bool NumberCorrected = false;
    QStringList OtherNumbers;
    bool HasInvoiceLink = false;
    TOcrKsefInvoiceLink InvoiceLink;
    bool HasCertificateLink = false;
    TOcrKsefCertificateLink CertificateLink;
    bool Offline = false;
    QString Description; // lines separated by CR LF

    bool IsEmpty() const { return KsefNumber.isEmpty() && !HasInvoiceLink && !HasCertificateLink; }
};

// The hosts of the KSeF verification links, one per environment, without a scheme.
QStringList KsefQrHosts();
TOcrKsefCode DetectKsefCode(const QString& AText, const QStringList& AQrTexts);
QList<TOcrKsefNumber> FindKsefNumbers(const QString& AText);
// The repaired number in upper case, or empty when none can be made valid.
QString CorrectKsefNumber(const QString& ACandidate, bool& ACorrected);
bool SplitKsefQrLink(const QString& AText, TKsefEnvironment& AEnvironment, QString& APath);
bool TryParseKsefInvoiceLink(const QString& AText, TOcrKsefInvoiceLink& ALink);
bool TryParseKsefCertificateLink(const QString& AText, TOcrKsefCertificateLink& ALink);
// Same length as the text: the no-break spaces and the dashes of all kinds made plain.
QString NormalizeKsefText(const QString& AText);
