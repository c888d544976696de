#pragma once
// Proposed purchase lines from the recognised text of a document: the one entry of the line parser.
// Its parts live in files named after what they hold; this header brings them all.

#include "ocr/uDocumentLayout.h"
#include "ocr/uDocumentLineRates.h"
#include "ocr/uDocumentLineRecords.h"
#include "ocr/uDocumentLineTable.h"
#include "ocr/uDocumentLineText.h"
#include "ocr/uDocumentPolicyLines.h"
#include "ocr/uDocumentTableTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDocumentLineParser {
public:
    // Never raises for bad input; without any source of lines the proposal's source stays dlsNone.
    static TDocumentLinesProposal ProposeLines(const QString& ALayoutText, const QString& APlainText, Currency AExpected,
                                               bool AHasExpected, const TDocumentTableTemplate& ATable);
    // True only for a complete lines JSON; otherwise false with no lines at all.
    static bool LinesFromText(const QString& AText, QList<TDocumentLineProposal>& ALines);
    // Learns where the confirmed lines stand; false with an empty table when they cannot be found.
    static bool LearnTable(const QString& ALayoutText, const QList<TDocumentLineProposal>& ALines, TDocumentTableTemplate& ATable);
};

bool LinesMatchExpected(const QList<TDocumentLineProposal>& ALines, Currency AExpected);
QList<TDocumentLineProposal> ShippingCostLines(const QList<TDocumentLayoutRow>& ARows, int32_t AFromRow, int32_t APage);
bool AddShippingLines(QList<TDocumentLineProposal>& ALines, const QList<TDocumentLineProposal>& AShipping, Currency AExpected);
bool ApplyDocumentRate(QList<TDocumentLineProposal>& ALines, const QStringList& ATextLines,
                       const QList<TDocumentLineProposal>& AShipping, Currency AExpected);
void ApplyReverseCharge(QList<TDocumentLineProposal>& ALines, const QStringList& ATextLines);
void NormalizeQuantities(QList<TDocumentLineProposal>& ALines);
