#pragma once
// Fixtures of the recognition tests: PDFs written with QPdfWriter (one painter callback per page, page
// coordinates in points) and page images painted with text or QR codes.

#include "ocr/uOcr.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <functional>
#include <vector>

using TOcrTestPagePainter = std::function<void(QPainter&)>;

inline void WriteOcrTestPdf(const QString& AFileName, const std::vector<TOcrTestPagePainter>& APages,
                            const QPageSize& APageSize = QPageSize(QPageSize::A4))
{
    QPdfWriter writer(AFileName);
    writer.setResolution(72);
    writer.setPageSize(APageSize);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (size_t i = 0; i < APages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        APages[i](painter);
    }
    painter.end();
}

// Words drawn one line after another, a few per line, in a 12-point font.
inline void PaintOcrTestWords(QPainter& APainter, const QStringList& AWords, int APerLine = 6, double ATop = 72)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    APainter.setFont(font);
    for (qsizetype i = 0; i < AWords.size(); i += APerLine)
        APainter.drawText(QPointF(72, ATop + 20 * (i / APerLine)), AWords.mid(i, APerLine).join(QLatin1Char(' ')));
}

inline QStringList OcrTestWords(int ACount)
{
    static const QStringList words = {QStringLiteral("Faktura"), QStringLiteral("sprzedaży"), QStringLiteral("numer"),
                                      QStringLiteral("towar"),   QStringLiteral("usługa"),     QStringLiteral("netto"),
                                      QStringLiteral("brutto"),  QStringLiteral("stawka"),     QStringLiteral("razem")};
    QStringList result;
    for (int i = 0; i < ACount; ++i)
        result << words.at(i % words.size()) + QString::number(i + 1);
    return result;
}

inline QImage OcrTestPageBitmap(int AWidth = 2480, int AHeight = 3508)
{
    QImage page(AWidth, AHeight, QImage::Format_ARGB32);
    page.fill(Qt::white);
    return page;
}

inline TOcrImage OcrTestImageOf(const QImage& ABitmap, int32_t ADpi)
{
    const QImage bitmap = ABitmap.convertToFormat(QImage::Format_ARGB32);
    TOcrImage image = CreateOcrImage(bitmap.width(), bitmap.height(), ADpi);
    for (int row = 0; row < bitmap.height(); ++row)
        std::memcpy(image.Pixels.data() + static_cast<qsizetype>(row) * bitmap.width() * 4, bitmap.constScanLine(row),
                    static_cast<size_t>(bitmap.width()) * 4);
    return image;
}

// Paints a QR code of the text with its top left corner at (AX, AY), AModule pixels per module.
inline void PaintOcrTestQrCode(QImage& APage, const QString& AText, int AX, int AY, int AModule)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(0);
    const ZXing::BitMatrix matrix = writer.encode(AText.toStdWString(), 0, 0);
    QPainter painter(&APage);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect(AX + x * AModule, AY + y * AModule, AModule, AModule, Qt::black);
}
