#pragma once
// QR codes made and read through a module of the program (ZXing behind it), opened when the first code is
// needed rather than at the start.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <array>

struct TQrMatrix {
    int Width = 0;
    int Height = 0;
    QByteArray Modules; // row by row, 1 for a dark module
    bool Dark(int AX, int AY) const { return Modules.at(AY * Width + AX) != 0; }
};

struct TQrEncodeOptions {
    int Margin = 0;       // quiet zone in modules
    bool Utf8 = false;    // the text's encoding declared in the code
    int EccLevel = -1;    // the writer's error correction level (0-8), -1 for its default
};

struct TQrDecoded {
    QString Text;
    std::array<QPoint, 4> Corners; // top left, top right, bottom right, bottom left
};

// False when the text does not fit into a code, or with a Polish reason in AError when the module cannot
// be opened.
bool EncodeQrCode(const QString& AText, const TQrEncodeOptions& AOptions, TQrMatrix& AMatrix, QString& AError);
// One QR code of a gray (one byte a pixel) image, trying hard; false when none is found or the module
// cannot be opened (then AError says so).
bool DecodeQrCode(const uchar* APixels, int AWidth, int AHeight, bool ALocalAverage, TQrDecoded& ACode, QString& AError);

// The module's entry points.
using TQrEncodeFn = int (*)(const QString& AText, const TQrEncodeOptions& AOptions, TQrMatrix& AMatrix);
using TQrDecodeFn = int (*)(const uchar* APixels, int AWidth, int AHeight, bool ALocalAverage, TQrDecoded& ACode);
