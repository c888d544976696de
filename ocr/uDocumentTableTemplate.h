#pragma once
// The line table learned from a supplier's confirmed document: the header row (folded text and place)
// and the span of every column in fractions of the page width, and the reading of a later document of
// the same supplier with those columns, shifted to where its header stands.

#include "ocr/uDocumentLayout.h"
#include "ocr/uDocumentLineRecords.h"
#include "ocr/uDocumentLineTable.h"

#include <QList>
#include <QString>
#include <array>

enum class TDocumentLineColumnKind { lckOther, lckIndex, lckName, lckQuantity, lckUnit, lckUnitPrice, lckNet, lckRate, lckVat, lckGross };

QString ColumnKindName(TDocumentLineColumnKind AKind);
bool TryColumnKindFromName(const QString& AName, TDocumentLineColumnKind& AKind);

struct TDocumentLineColumn {
    TDocumentLineColumnKind Kind = TDocumentLineColumnKind::lckOther;
    double Left = 0;  // fraction of the page width
    double Right = 0;
};

struct TDocumentTableTemplate {
    int32_t Page = 0;
    QString Header; // folded
    double HeaderLeft = 0;
    double HeaderTop = 0;
    QList<TDocumentLineColumn> Columns; // by Left

    void Clear() { *this = TDocumentTableTemplate(); }
    bool IsEmpty() const;
};

struct TColumnSpan {
    bool Found = false;
    int32_t Left = 0;
    int32_t Right = 0;
};
// One span per TColumnKind, by ordinal.
using TColumnSpans = std::array<TColumnSpan, 10>;

bool MatchLineToRow(const TDocumentLayoutRow& ARow, const TDocumentLineProposal& ALine, TColumnSpans& ASpans);
QList<TDocumentLineProposal> TemplateTableLines(const QList<TDocumentLayoutRow>& ARows, const QList<TDocumentLayoutPage>& APages,
                                                const QList<TDocumentLayoutWord>& AWords, const TDocumentTableTemplate& ATable);
double HeaderWordOverlap(const QString& AText, const QString& AHeader);
QStringList SplitHeaderWords(const QString& AText);
// Fractions of the page are kept to 5 decimals.
double RoundFraction5(double AValue);
