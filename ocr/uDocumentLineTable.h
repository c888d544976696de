#pragma once
// The line table of a document read by geometry: header titles cut into cells at wide gaps and given a
// column kind by their words, item rows read cell by cell under them, missing amounts completed.

#include "ocr/uDocumentLayout.h"
#include "ocr/uDocumentLineRecords.h"

#include <QList>
#include <QString>

enum class TColumnKind { ckOther, ckIndex, ckName, ckQuantity, ckUnit, ckUnitPrice, ckNet, ckRate, ckVat, ckGross };

struct THeaderCell {
    TColumnKind Kind = TColumnKind::ckOther;
    int32_t Left = 0;
    int32_t Right = 0;
    QString Text;
};

struct TTableLinesResult {
    QList<TDocumentLineProposal> Lines;
    int32_t EndRow = -1; // the first row after the table; -1 when no table gave lines
};

struct TTableRowsResult {
    QList<TDocumentLineProposal> Lines;
    int32_t StopRow = 0; // the first row not read
};

TTableLinesResult FindTableLines(const QList<TDocumentLayoutRow>& ARows);
TTableRowsResult ReadTableRows(const QList<TDocumentLayoutRow>& ARows, int32_t AHeaderRow, const QList<THeaderCell>& ACells);
QList<THeaderCell> HeaderCells(const TDocumentLayoutRow& ARow);
void ClassifyHeaderCells(QList<THeaderCell>& ACells);
TColumnKind HeaderColumnKind(const QString& AFoldedText);
bool IsLineTableHeader(const QList<THeaderCell>& ACells);
bool IsHeaderUnitRow(const TDocumentLayoutRow& ARow);
void MergeHeaderRow(QList<THeaderCell>& ACells, const TDocumentLayoutRow& ARow);
bool IsSummaryRow(const TDocumentLayoutRow& ARow);
bool IsTotalsRow(const TDocumentLayoutRow& ARow, const QList<THeaderCell>& ACells);
int32_t CellIndexAt(const QList<THeaderCell>& ACells, const TDocumentLayoutWord& AWord);
void CompleteLineAmounts(TDocumentLineProposal& ALine, bool ANetRead, bool AVatRead, bool AGrossRead);
QString RateFromAmounts(Currency ANet, Currency AVat);
bool IsIndexHeader(const QString& AText);
