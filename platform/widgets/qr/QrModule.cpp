// Makes and reads QR codes with ZXing and copies the results into the plain structures shared with
// the program. Each entry point returns 1 for success and 0 otherwise, and catches standard
// exceptions so that they do not reach the caller. The macro has to stand before the ZXing
// headers, because it decides the string type of a decoded text.
#define ZX_USE_UTF8 1
// The QR module: ZXing behind the entry points of QrCode.h; it links Qt Core and ZXing only.

#include "platform/widgets/QrCode.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <exception>

extern "C" Q_DECL_EXPORT int ArdenoEncodeQrCode(const QString& AText, const TQrEncodeOptions& AOptions, TQrMatrix& AMatrix)
{
    AMatrix = TQrMatrix();
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        if (AOptions.Utf8)
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        if (AOptions.EccLevel >= 0)
            writer.setEccLevel(AOptions.EccLevel);
        writer.setMargin(AOptions.Margin);
        // A requested size of 0 x 0 gives the smallest matrix, one cell a module with the margin
        // included: 21 modules with a margin of 4 make 21 + 2 * 4 = 29.
        const ZXing::BitMatrix matrix = writer.encode(AText.toStdWString(), 0, 0);
        if (matrix.width() <= 0 || matrix.height() <= 0)
            return 0;
        AMatrix.Width = matrix.width();
        AMatrix.Height = matrix.height();
        AMatrix.Modules.resize(qsizetype(AMatrix.Width) * AMatrix.Height);
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                AMatrix.Modules[qsizetype(y) * AMatrix.Width + x] = matrix.get(x, y) ? 1 : 0;
        return 1;
    } catch (const std::exception&) {
        return 0; // the encoder refuses texts it cannot hold
    }
}

extern "C" Q_DECL_EXPORT int ArdenoDecodeQrCode(const uchar* APixels, int AWidth, int AHeight, bool ALocalAverage, TQrDecoded& ACode)
{
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setMaxNumberOfSymbols(1);
        hints.setBinarizer(ALocalAverage ? ZXing::Binarizer::LocalAverage : ZXing::Binarizer::GlobalHistogram);
        // The view refers to APixels without copying, and with no stride given it expects rows
        // packed at exactly AWidth bytes, without padding.
        const ZXing::ImageView view(APixels, AWidth, AHeight, ZXing::ImageFormat::Lum);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            return 0;
        // With ZX_USE_UTF8 text() is a UTF-8 std::string, which is what fromStdString() expects.
        ACode.Text = QString::fromStdString(result.text());
        const ZXing::Position& position = result.position();
        const auto point = [](const ZXing::PointI& P) { return QPoint(P.x, P.y); };
        ACode.Corners = {point(position.topLeft()), point(position.topRight()), point(position.bottomRight()),
                         point(position.bottomLeft())};
        return 1;
    } catch (const std::exception&) {
        return 0; // a decoder failure of any kind counts as no code
    }
}
