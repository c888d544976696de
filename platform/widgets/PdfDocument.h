#pragma once
// PDF documents read through a module of the program (poppler behind it) that is opened when the first
// PDF is, not at the start: the library and what it pulls in (NSS, colour management, image codecs, cairo)
// are megabytes of mappings the sign-in does not need.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// A word of a page's text layer, in points.
struct TPdfWord {
    QString Text;
    QRectF Box;
    QVector<QRectF> Chars;
    // The next word of the list continues this one's line.
    bool NextOnLine = false;
};

class IPdfDocument {
public:
    virtual ~IPdfDocument() = default;
    virtual int PageCount() const = 0;
    virtual bool OkToCopy() const = 0;
    // In points; an empty size for a page that cannot be read.
    virtual QSizeF PageSize(int AIndex) const = 0;
    virtual bool IsPortrait(int AIndex) const = 0;
    // The page drawn at the resolution on white, smoothed; AArea in pixels, the whole page when empty.
    // ACancel, when given, is asked now and then while drawing; a null image when it cannot be drawn.
    virtual QImage Render(int AIndex, double ADpiX, double ADpiY, const QRect& AArea = QRect(),
                          const std::function<bool()>& ACancel = {}) const = 0;
    virtual std::vector<TPdfWord> Words(int AIndex) const = 0;
    // Rectangles (points) of the images drawn on the page.
    virtual QList<QRectF> ImageRects(int AIndex) const = 0;
};

// The document of the file, or null with a Polish reason (missing, damaged, locked, or the module cannot be
// opened).
std::unique_ptr<IPdfDocument> OpenPdfDocument(const QString& AFileName, QString& AError);

// What the module's entry point answers.
enum class TPdfOpenStatus : int { posOpened = 0, posDamaged = 1, posLocked = 2 };
using TPdfOpenFn = IPdfDocument* (*)(const QString& AFileName, int* AStatus);
inline constexpr const char* PdfOpenSymbol = "ArdenoOpenPdfDocument";
