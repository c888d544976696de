#pragma once
// Lines from the VAT rate summary of a document (one per rate), and the rounding of the line window.
// The sign corrections and the recalculation are members of the proposal records.

#include "ocr/uDocumentLineRecords.h"

#include <QStringList>

QList<TDocumentLineProposal> RateSummaryLines(const QStringList& ATextLines);
// Two decimals, halves away from zero: the rounding of the line window's recalculation.
Currency RoundAmount2(Currency AAmount);
