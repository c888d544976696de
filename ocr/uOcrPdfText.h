#pragma once
// The text layer of PDF files as recognised pages, the choice of the pages that need OCR, and the
// recognition of a whole document file. Boxes are in pixels of the page rendered at the same dpi.

#include "ocr/uOcr.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class IPdfDocument;
struct TPdfWord;

using TOcrEngineProvider = std::function<IOcrEnginePtr()>;

QList<TOcrPage> RecognizeDocumentFile(const QString& AFileName, int32_t AMaxPages, const TOcrEngineProvider& AProvider);
QList<TOcrPage> PdfTextPages(const QString& AFileName, int32_t ADpi, int32_t AMaxPages);
TOcrPage PdfPageText(const IPdfDocument& ADocument, int32_t AIndex, double AScale);
// The word's box in pixels; false for a word without a box or whose characters do not run left to right
// along one line (rotated text).
bool PdfWordBounds(const TPdfWord& AWord, double AScale, TOcrRect& ABox);
bool IsHorizontalAngle(float AAngle);
QList<TOcrWord> MergeTouching(const QList<TOcrWord>& AWords);
bool LooksLikeText(const QString& AText);
QString RecognitionEngineCode(const QList<TOcrPage>& APages);
QString RecognitionEngineCaption(const QString& ACode);
