#pragma once
// The document archive's values: one archived scan or PDF with its state, kind and source, the list filter,
// the stored recognition of a document, their normalisation and validation, and the program function
// DOCUMENTS that guards the archive. Plain data and pure functions.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <set>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TUser;

ARDENO_DECLARE_EXCEPTION(EDocumentError, Exception);

enum class TDocumentState { dstNew, dstDescribed, dstLinked, dstRejected };
enum class TDocumentKind { dkUnknown, dkPurchaseInvoice, dkCorrectionInvoice, dkReceipt, dkInsurancePolicy, dkContract, dkOther };
enum class TDocumentSource { dsoFile, dsoFolder, dsoScanner, dsoEmail };
using TDocumentStates = std::set<TDocumentState>;

int DocumentStateCode(TDocumentState AState);
TDocumentState DocumentStateFromCode(int ACode);
QString DocumentStateText(TDocumentState AState);
int DocumentKindCode(TDocumentKind AKind);
TDocumentKind DocumentKindFromCode(int ACode);
QString DocumentKindText(TDocumentKind AKind);
int DocumentSourceCode(TDocumentSource ASource);
TDocumentSource DocumentSourceFromCode(int ACode);
QString DocumentSourceText(TDocumentSource ASource);

inline constexpr const char* DocumentsFunctionCode = "DOCUMENTS";

struct TArchiveDocument {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDocumentState State = TDocumentState::dstNew;
    TDocumentKind Kind = TDocumentKind::dkUnknown;
    TDocumentSource Source = TDocumentSource::dsoFile;
    QString FileName;
    qint64 Size = 0;
    QString Sha256;
    QString RelativePath;
    qint32 PageCount = 0;
    QString Number;
    TDateTime DocumentDate = 0;
    QString ContractorNip;
    QString ContractorName;
    Currency GrossAmount;
    bool HasAmount = false;
    QString CurrencyCode = QStringLiteral("PLN");
    QString Notes;
    QString KsefNumber;
    QString LinkKind;
    qint32 LinkId = 0;
    TDateTime AddedAt = 0;
    QString AddedBy;
    TDateTime ModifiedAt = 0;
    QString ModifiedBy;
    TDateTime RecognizedAt = 0;

    TArchiveDocument Normalized() const;
    // The messages of the normalised copy in a fixed order; empty when valid. Never raises.
    QStringList Validate() const;
    bool IsLinked() const { return State == TDocumentState::dstLinked; }
    bool IsBlank() const;
    // With its dot, lower case; empty without one.
    QString Extension() const;
};
using TArchiveDocuments = std::vector<TArchiveDocument>;

TArchiveDocument NewArchiveDocument(qint32 ACompanyId, TDocumentSource ASource);
int ArchiveDocumentCount(const TArchiveDocuments& ADocuments);
void AppendArchiveDocument(TArchiveDocuments& ADocuments, const TArchiveDocument& ADocument);

struct TDocumentFilter {
    qint32 CompanyId = 0;
    TDateTime DateFrom = 0; // the day of adding, 0 = open
    TDateTime DateTo = 0;
    TDocumentStates States;  // empty = all
    static TDocumentFilter ForCompany(qint32 ACompanyId);
};

struct TDocumentRecognition {
    qint32 DocumentId = 0;
    QString Text;
    QString Engine;
    QString Language;
    double Confidence = -1; // mean word confidence; -1 when none
    qint32 PageCount = 0;
    TDateTime RecognizedAt = 0;
    QString RecognizedBy;
    QString Layout;
    QString QrCodes; // one per line
    QStringList QrCodeList() const;
};
QString QrCodesText(const QStringList& ACodes);

// Asks the host program to create a program document (a purchase) from a described archive document.
using TDocumentCostFunc = std::function<bool(const TArchiveDocument& ADocument, QString& AMessage)>;

// ".pdf", ".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".gif", in that order.
const QStringList& SupportedDocumentExtensions();
bool IsSupportedDocumentFile(const QString& AFileName);
bool IsEuVatNumber(const QString& AText);
// A KSeF number in its 35- or 36-character form with a valid date and check digits.
bool IsValidKsefNumber(const QString& AText);

void RegisterDocumentFunctions(const QString& AGroup);
bool CanViewDocuments(const TUser& AUser);
bool CanEditDocuments(const TUser& AUser);
