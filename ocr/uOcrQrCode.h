#pragma once
// Finds every QR code on the page images of a document: the decoder runs at several scales, each found
// code is painted out so the next call finds another, and a page that gives nothing at a scale is also
// decoded in overlapping parts.

#include "ocr/uOcr.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

struct TOcrQrCode {
    QString Text;
    int32_t PageIndex = 0;
    TOcrRect Bounds;
};

struct TQrGray {
    int32_t Width = 0;
    int32_t Height = 0;
    QByteArray Pixels;
};

struct TQrPoint {
    float X = 0;
    float Y = 0;
};
// Top left, top right, bottom right, bottom left, as seen on an upright code.
using TQrQuad = std::array<TQrPoint, 4>;

struct TQrHit {
    QString Text;
    TQrQuad Corners;
    TQrQuad MaskCorners;
};

struct TQrCenter {
    float X = 0;
    float Y = 0;
    float Module = 0;
};

enum class TQrBinarizer { qbHybrid, qbGlobalHistogram };

inline constexpr int QrMaxCodesPerPage = 4;

QList<TOcrQrCode> DetectQrCodes(const QList<TOcrImage>& AImages);
QList<TOcrQrCode> ScanPageQrCodes(const TOcrImage& AImage, int32_t APageIndex);
QStringList QrCodeTexts(const QList<TOcrQrCode>& ACodes);
int IndexOfQrText(const QList<TOcrQrCode>& ACodes, const QString& AText);

// The hit of a decoded code from its outline; the mask is the outline widened by two modules on every side
// (a module is the shorter side / 21). Nothing for a degenerate outline (a side shorter than 1 pixel).
std::optional<TQrHit> BuildQrHit(const QString& AText, const TQrQuad& AOutline);
TQrGray ResampleQrGray(const TQrGray& AGray, double AFactor);
TQrGray CropQrGray(const TQrGray& AGray, const TOcrRect& ARect);
void FillQuad(TQrGray& AGray, const TQrQuad& AQuad);
QList<TOcrRect> QuadrantRects(int32_t AWidth, int32_t AHeight);
QList<double> QrScanScales(int32_t AWidth, int32_t AHeight);

class TQrPageScan {
public:
    explicit TQrPageScan(int32_t APageIndex) : FPageIndex(APageIndex) {}
    void Run(const TOcrImage& AImage);
    const QList<TOcrQrCode>& Codes() const { return FCodes; }

    // Splits between finder centres that cannot belong to one code (12 modules apart or more).
    static QList<TOcrRect> SplitRects(const QList<TQrCenter>& ACenters, int32_t AWidth, int32_t AHeight);

private:
    int DecodeLoop(TQrGray& AWork, TQrBinarizer ABinarizer, double AScale, int32_t AOffsetX, int32_t AOffsetY,
                   TQrGray* APage);
    std::optional<TQrHit> DecodeOnce(const TQrGray& AWork, TQrBinarizer ABinarizer) const;
    bool AddCode(const TQrHit& AHit, double AScale, int32_t AOffsetX, int32_t AOffsetY);
    void ScanRects(TQrGray& AWork, const QList<TOcrRect>& ARects, double AScale);

    int32_t FPageIndex = 0;
    int32_t FPageWidth = 0;
    int32_t FPageHeight = 0;
    QList<TOcrQrCode> FCodes;
    // The decoder reports no finder centres while searching, so this stays empty and splits give no parts.
    QList<TQrCenter> FCenters;
};
