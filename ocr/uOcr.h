#pragma once
// Shared vocabulary of text recognition: page images, recognised words, lines and pages, the engine
// interface and the subsystem's exception. Geometry is in pixels of the page image, origin top left,
// y downwards; a box's right and bottom are one past its last pixel.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EOcrError, Exception);
// The work running recognition was asked to stop (WorkCancelRequested); nothing of the page is kept.
ARDENO_DECLARE_EXCEPTION(EOcrCancelled, EOcrError);
inline QString OcrCancelledText() { return QStringLiteral("Rozpoznawanie przerwano."); }

enum class TOcrEngineKind { oekWindows, oekTesseract };

QString OcrEngineKindCaption(TOcrEngineKind AKind);
QString OcrEngineKindCode(TOcrEngineKind AKind);
TOcrEngineKind OcrEngineKindFromCode(const QString& AText, TOcrEngineKind ADefault);

struct TOcrRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TOcrRect&) const = default;
};

// Pixels: Width x Height pixels of 4 bytes (blue, green, red, alpha), rows top to bottom without padding,
// colours not premultiplied.
struct TOcrImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Dpi = 0; // 0 or less: unknown
    QByteArray Pixels;
};

struct TOcrWord {
    QString Text;
    TOcrRect Bounds;
    double Confidence = -1; // 0..100; -1 when the source gives none
};

struct TOcrLine {
    QString Text;
    TOcrRect Bounds;
    double Confidence = -1;
    QList<TOcrWord> Words;
};

struct TOcrPage {
    TOcrEngineKind Engine = TOcrEngineKind::oekWindows;
    QString Language;
    int32_t Width = 0;
    int32_t Height = 0;
    double Angle = 0;
    QList<TOcrLine> Lines;
    bool FromPdfText = false;
};

class IOcrEngine {
public:
    virtual ~IOcrEngine() = default;
    virtual TOcrEngineKind Kind() const = 0;
    virtual QString Language() const = 0;
    // Raises EOcrError.
    virtual TOcrPage Recognize(const TOcrImage& AImage) = 0;
};
using IOcrEnginePtr = std::shared_ptr<IOcrEngine>;

TOcrImage CreateOcrImage(int32_t AWidth, int32_t AHeight, int32_t ADpi);
void CheckOcrImage(const TOcrImage& AImage);
int32_t OcrImageStride(const TOcrImage& AImage);
QByteArray OcrImageGray(const TOcrImage& AImage);

struct TOcrLimitedImage {
    TOcrImage Image;
    double Factor = 1;
};
TOcrLimitedImage LimitOcrImageSize(const TOcrImage& AImage, int32_t ALimit);

TOcrWord MakeOcrWord(const QString& AText, const TOcrRect& ABounds, double AConfidence);
TOcrLine MakeOcrLine(const QList<TOcrWord>& AWords);
// The union of two boxes by the line rule: a box with right before left or bottom above top is ignored;
// a union without area is the all-zero box.
TOcrRect UnionOcrRect(const TOcrRect& AUnion, const TOcrRect& ABox);
QString OcrPageText(const TOcrPage& APage);
int32_t OcrPageWordCount(const TOcrPage& APage);
double OcrPageConfidence(const TOcrPage& APage);
void ScaleOcrPage(TOcrPage& APage, double AFactor);
TOcrRect ScaleRect(const TOcrRect& ABox, double AFactor);

// Nearest integer, ties to the even neighbour.
int32_t OcrRound(double AValue);
// Spaces and control characters cut from both ends.
QString OcrTrimText(const QString& AText);
