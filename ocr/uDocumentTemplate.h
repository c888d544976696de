#pragma once
// Supplier templates: where one supplier prints its number, issue date and amount to pay (with the label
// beside or above each), its usual kind, name and currency, its line table and the documents it was
// learned from; their stored JSON; the choice of a template for a document; the proposal of fields read
// at the remembered places; and the learning from a saved document. Pure functions on values.

#include "archive/store/uDocument.h"
#include "archive/store/uDocumentParser.h"
#include "ocr/uDocumentLines.h"

#include <QList>
#include <QString>

// --- format ------------------------------------------------------------------------------------------------

enum class TDocumentAnchorKind { dakNone, dakLeft, dakAbove };

struct TDocumentTemplateBox {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    bool operator==(const TDocumentTemplateBox&) const = default;
};

struct TDocumentTemplateField {
    TDocumentProposalField Field = TDocumentProposalField::dpfKind;
    QString Value;
    TDocumentAnchorKind AnchorKind = TDocumentAnchorKind::dakNone;
    QString Anchor; // folded label words
    TDocumentTemplateBox AnchorBox;
    int32_t Page = 0;
    TDocumentTemplateBox Box;
    int32_t WordCount = 0;
    int32_t Hits = 0;
};

using TDocumentIdArray = QList<int32_t>;

inline constexpr int DocumentTemplateMaxDocuments = 100;

struct TDocumentTemplate {
    int32_t Id = 0;
    int32_t CompanyId = 0;
    QString Nip; // normalised
    QString Name;
    QList<TDocumentTemplateField> Fields;
    TDocumentTableTemplate Table;
    TDocumentIdArray Documents; // oldest first
    int32_t UseCount = 0;
    int32_t HitCount = 0;
    TDateTime LastUsedAt = 0;
    TDateTime CreatedAt = 0;
    QString CreatedBy;
    TDateTime ModifiedAt = 0;
    QString ModifiedBy;

    TDocumentProposalFields FieldSet() const;
    QString FieldsText() const;
    bool HasDocument(int32_t AId) const;
    // Ids below 1 and ids already present change nothing; the oldest ids go beyond 100.
    void AddDocument(int32_t AId);
};

QString TemplateToJson(const TDocumentTemplate& ATemplate);
// False for a text that is not a JSON object. Raises EConvertError naming the member when an integer
// member holds a fraction or an exponent.
bool TemplateFromJson(TDocumentTemplate& ATemplate, const QString& AText);
TDocumentTemplateBox PageFractionBox(const TOcrRect& ARect, int32_t AWidth, int32_t AHeight);
QString NormalizeTaxId(const QString& AText);
QString TaxIdKindText(const QString& ATaxId);
QString TemplateCaption(const TDocumentTemplate& ATemplate);
bool FindTemplateByTaxId(const QList<TDocumentTemplate>& ATemplates, const QString& ATaxId, TDocumentTemplate& ATemplate);
bool FindTemplateForDocument(const QList<TDocumentTemplate>& ATemplates, const QString& AText, const QString& AOwnNip,
                             const QString& ADocumentNip, const TDocumentProposal& AProposal, TDocumentTemplate& ATemplate);

// --- field proposal ----------------------------------------------------------------------------------------

struct TLayoutData {
    QList<TDocumentLayoutWord> Words;
    QList<TDocumentLayoutRow> Rows;
    QList<TDocumentLayoutPage> Pages;
    TDocumentPageSize PageSize(int32_t APage) const { return LayoutPageSize(Pages, APage, Words); }
};

struct TWordSpan {
    int32_t Row = 0;
    int32_t First = 0;
    int32_t Last = 0;
    TOcrRect Bounds;
};

struct TFieldValue {
    QString Text;
    TDateTime Date = 0;
    Currency Amount;
};

TLayoutData LayoutDataFromText(const QString& ALayoutText);
TWordSpan MakeWordSpan(const TLayoutData& AData, int32_t ARow, int32_t AFirst, int32_t ALast);
// Runs of one to four consecutive words of a row, by first word and then by length.
QList<TWordSpan> CandidateSpans(const TLayoutData& AData, int32_t ARow);
QString NormalizeLayoutWord(const QString& AText);
QString SpanRawText(const TLayoutData& AData, const TWordSpan& ASpan);
QString SpanLabelText(const TLayoutData& AData, const TWordSpan& ASpan);
QString SpanValueText(const TLayoutData& AData, const TWordSpan& ASpan, const QString& ASeparator);
bool HasDigit(const QString& AText);
QString NumberKey(const QString& AText);
bool TryReadSpanDate(const TLayoutData& AData, const TWordSpan& ASpan, TDateTime& ADate);
bool TryReadSpanAmount(const TLayoutData& AData, const TWordSpan& ASpan, Currency& AAmount);
bool TryReadFieldValue(const TLayoutData& AData, const TDocumentTemplateField& AField, const TWordSpan& ASpan, TFieldValue& AValue);
QList<TWordSpan> FindAnchorSpans(const TLayoutData& AData, const QString& AAnchor);
bool FindValueNearAnchor(const TLayoutData& AData, const TDocumentTemplateField& AField, const TWordSpan& AAnchor, TWordSpan& ASpan,
                         TFieldValue& AValue);
bool FindValueByBox(const TLayoutData& AData, const TDocumentTemplateField& AField, TWordSpan& ASpan, TFieldValue& AValue);
bool FindTemplateFieldValue(const TLayoutData& AData, const TDocumentTemplateField& AField, TWordSpan& ASpan, TFieldValue& AValue);
TDocumentProposal ProposeFromTemplate(const TDocumentTemplate& ATemplate, const QString& ALayoutText);
TDocumentProposal ProposeWithTemplate(const TDocumentTemplate& ATemplate, const QString& ALayoutText, const TDocumentProposal& AGeneric);

// --- learning ----------------------------------------------------------------------------------------------

struct TDocumentTemplateLearnResult {
    bool Learned = false;
    bool Created = false;
    QString Nip;
    QString Name;
    TDocumentProposalFields Fields;
    bool HasTable = false;
    bool Counted = false;
    int32_t Compared = 0;
    int32_t Hits = 0;
    QString Reason;
    bool IsError = false;

    void Clear() { *this = TDocumentTemplateLearnResult(); }
    QString Message() const;
};

bool LearnSupplierTemplate(const TArchiveDocument& ADocument, const TDocumentRecognition& ARecognition,
                           const QList<TDocumentLineProposal>& ALines, const TDocumentTemplate& AExisting,
                           TDocumentTemplate& ATemplate, TDocumentTemplateLearnResult& AResult);
bool LearnTemplateField(const TLayoutData& AData, TDocumentProposalField AKind, const TArchiveDocument& ADocument,
                        TDocumentTemplateField& AField);
bool LearnAnchoredField(const TLayoutData& AData, TDocumentProposalField AKind, const TArchiveDocument& ADocument,
                        TDocumentTemplateField& AField);
QList<TWordSpan> FindValueSpans(const TLayoutData& AData, TDocumentProposalField AKind, const TArchiveDocument& ADocument);
bool FindLabelLeft(const TLayoutData& AData, const TWordSpan& AValue, TWordSpan& ALabel);
bool FindLabelAbove(const TLayoutData& AData, const TWordSpan& AValue, TWordSpan& ALabel);
int AnchorLabelScore(TDocumentProposalField AKind, bool AHasLabel, const QString& ALabel);
QString TemplateFieldValueText(TDocumentProposalField AKind, const TArchiveDocument& ADocument);
bool DocumentHasFieldValue(const TArchiveDocument& ADocument, TDocumentProposalField AKind);
bool ProposalFieldAgrees(const TDocumentProposal& AProposal, const TArchiveDocument& ADocument, TDocumentProposalField AKind);
bool ContractorNameInLayout(const TLayoutData& AData, const QString& AName);
bool CurrencyInLayout(const TLayoutData& AData, const QString& ACode);
QStringList NameTokens(const QString& AText, int AMinLength);
