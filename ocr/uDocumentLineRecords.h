#pragma once
// Proposed purchase lines of a recognised document: the line and proposal records, the VAT rate codes the
// lines use, the summary the document window shows, and the lines JSON the archive stores after review.

#include "platform/rtl/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TDocumentLineProposal {
    QString Name;
    double Quantity = 0; // 0 when the document gives none
    QString UnitName;
    Currency UnitNet;
    Currency Net;
    QString Rate; // a rate code; empty when not read
    Currency Vat;
    Currency Gross;
};

enum class TDocumentLineField { dlfName, dlfQuantity, dlfUnitName, dlfUnitNet, dlfNet, dlfRate, dlfVat, dlfGross };

struct TDocumentLineProposalHelper {
    // The fields that depend on the changed one, as the line window recomputes them.
    static void Recalculate(TDocumentLineProposal& ALine, TDocumentLineField AChanged);
};

enum class TDocumentLinesSource { dlsNone, dlsTable, dlsRates, dlsEdited };

struct TDocumentLinesProposal {
    TDocumentLinesSource Source = TDocumentLinesSource::dlsNone;
    QList<TDocumentLineProposal> Lines;
    bool HasExpected = false;
    Currency Expected; // the amount to pay
    int32_t NegatedLine = 0; // 1-based; 0 for none
    bool NegativeMerged = false;
    bool FromTemplate = false;

    void Clear() { *this = TDocumentLinesProposal(); }
    int32_t Count() const { return static_cast<int32_t>(Lines.size()); }
    Currency TotalGross() const;
    Currency Difference() const;
    bool MatchesExpected() const;
    QString Summary() const;

    bool HasNegativeAmounts() const;
    // A discount read without its minus: the one line worth half the excess over the amount to pay is
    // turned negative. Its 1-based number, or 0 when there is no single such line.
    int32_t FixNegatedLine();
    // Negative lines folded into the positive lines of their rate; false and nothing changed otherwise.
    bool MergeNegativeLines();
};

// The codes the line window offers, the empty code first.
const QStringList& DocumentLineRateCodes();
bool TryRatePercent(const QString& ACode, int& APercent);
QString VatRateText(const QString& ACode);
QString NormalizeVatRate(const QString& AText);
QString ParseVatRate(const QString& AText);
// "#,##0.00" with plain spaces between the groups.
QString FormatLineAmount(Currency AAmount);

// Compact JSON in plain ASCII: every character below 32 or above 127 as a \u escape.
QString LinesToJson(const QList<TDocumentLineProposal>& ALines);
