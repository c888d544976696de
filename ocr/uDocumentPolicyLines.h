#pragma once
// The premium list of an insurance policy: components under a "Składka" column, one exempt line each.

#include "ocr/uDocumentLayout.h"
#include "ocr/uDocumentLineRecords.h"

QList<TDocumentLineProposal> PolicyPremiumLines(const QList<TDocumentLayoutRow>& ARows);
