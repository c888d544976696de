#pragma once
// The page layout text: every recognised word with its box, page by page, in a small line format
// ("QEV-UKLAD 1", S lines for pages, W lines for words) stored beside the plain text of a recognition,
// and the rows that the readers of fields and lines work on. Pure functions.

#include "ocr/uOcr.h"

#include <QList>
#include <QString>

struct TDocumentLayoutWord {
    int32_t Page = 0; // 0 for a word written before any page line
    QString Text;
    TOcrRect Bounds;
};

struct TDocumentLayoutPage {
    int32_t Page = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

struct TDocumentLayoutRow {
    int32_t Page = 0;
    QList<TDocumentLayoutWord> Words; // by left edge
    int32_t Top = 0;
    int32_t Bottom = 0;

    QString Text() const;
    // Text folded for keyword tests.
    QString UpperText() const;
    int32_t Middle() const { return (Top + Bottom) / 2; }
};

struct TDocumentPageSize {
    int32_t Width = 1;
    int32_t Height = 1;
};

inline const QString DocumentLayoutHeader = QStringLiteral("QEV-UKLAD 1");

// Empty when no page holds a word.
QString LayoutTextFromPages(const QList<TOcrPage>& APages);
QList<TDocumentLayoutWord> LayoutWordsFromText(const QString& AText);
QList<TDocumentLayoutPage> LayoutPagesFromText(const QString& AText);
// Never below 1 by 1, so callers may divide by it.
TDocumentPageSize LayoutPageSize(const QList<TDocumentLayoutPage>& APages, int32_t APage,
                                 const QList<TDocumentLayoutWord>& AWords);
QList<TDocumentLayoutRow> BuildRows(const QList<TDocumentLayoutWord>& AWords);
// A text read off one row of the layout (a seller's name) without what lies beyond a wide gap of that row, where
// the page's next column begins (the buyer's name beside it); the text as it is when no row holds it whole.
QString TextWithinItsColumn(const QString& AText, const QString& ALayout);
