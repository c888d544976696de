/*
 * Checks how image and PDF files become the 32-bit pixel images handed to text recognition. The
 * test files are made on the spot: a TIFF is assembled byte by byte, PNG files are saved by Qt and
 * PDF pages are drawn with a countable number of squares. The tests then look at size, resolution,
 * pixel values and page order, and at the messages given for files that are unsupported, absent,
 * damaged or too large.
 */
#include "ocr/tests/OcrTestSupport.h"
#include "ocr/uOcrImageFile.h"

#include "platform/rtl/WorkCancel.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// An uncompressed 8-bit gray TIFF with one directory per frame; frame i is filled with gray 40 * (i + 1)
// and is 10 + i pixels wide. ImageMagick and libtiff tools are not at hand, and Qt writes single frames only.
QByteArray MultiFrameTiff(int AFrames, int ADpi)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("II", 2);
    // The byte order mark is followed by the TIFF number 42 and the offset of the first directory,
    // which starts right after this 8-byte header.
    out << quint16(42) << quint32(8);
    for (int frame = 0; frame < AFrames; ++frame) {
        const quint32 width = 10 + frame, height = 6;
        const quint16 entries = 11;
        // Every offset is absolute in the file, so it is computed from what has been written so
        // far. For frame 0 the directory starts at 8 and takes 2 + 11 * 12 + 4 = 138 bytes, the
        // resolution lies at 146, the pixels at 154, and after 10 * 6 = 60 pixels the next
        // directory starts at 214.
        const quint32 ifdStart = static_cast<quint32>(data.size());
        const quint32 ifdSize = 2 + entries * 12 + 4;
        const quint32 resolutionAt = ifdStart + ifdSize;
        const quint32 pixelsAt = resolutionAt + 8;
        // An offset of 0 ends the chain of directories.
        const quint32 next = frame + 1 < AFrames ? pixelsAt + width * height : 0;
        out << entries;
        // An entry takes 12 bytes: tag, type, count and a 4-byte value field. A single 16-bit
        // value fills the first half of that field, so two zero bytes pad it.
        const auto entry = [&out](quint16 ATag, quint16 AType, quint32 ACount, quint32 AValue) {
            out << ATag << AType << ACount;
            if (AType == 3 && ACount == 1)
                out << quint16(AValue) << quint16(0);
            else
                out << AValue;
        };
        // Entries go in ascending order of tags, as TIFF requires. Their number must agree with
        // the constant above, because the directory size and all later offsets depend on it.
        entry(256, 4, 1, width);
        entry(257, 4, 1, height);
        entry(258, 3, 1, 8);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 1);
        entry(273, 4, 1, pixelsAt);
        entry(277, 3, 1, 1);
        entry(278, 4, 1, height);
        entry(279, 4, 1, width * height);
        entry(282, 5, 1, resolutionAt);
        entry(296, 3, 1, 2);
        out << next;
        // The resolution is a fraction, too long for the value field of its entry, so the entry
        // holds the offset of these 8 bytes: the dpi over 1.
        out << quint32(ADpi) << quint32(1);
        // The gray value has to fit in a byte, which holds for up to six frames: 40 * 6 = 240.
        const QByteArray pixels(static_cast<qsizetype>(width * height), char(40 * (frame + 1)));
        out.writeRawData(pixels.constData(), static_cast<int>(pixels.size()));
    }
    return data;
}

// A failed assertion leaves just this helper, and the calling test goes on. The file is closed
// when the function ends, so it is complete before it is read.
void WriteOcrTestFile(const QString& AFileName, const QByteArray& AData)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AData);
}

// Page n of the PDF shows n filled squares in its top left corner, so a rendered page tells its number.
void PageWithSquares(QPainter& APainter, int ACount)
{
    for (int i = 0; i < ACount; ++i)
        APainter.fillRect(QRectF(20 + i * 30, 20, 20, 20), Qt::black);
}

int SquaresOn(const TOcrImage& AImage)
{
    // At 300 dpi the squares' centres lie at (30 + 30 i) points, a row 30 points from the top.
    const double scale = AImage.Dpi / 72.0;
    int count = 0;
    for (int i = 0; i < 10; ++i) {
        const int x = static_cast<int>((30 + 30 * i) * scale);
        const int y = static_cast<int>(30 * scale);
        // A pixel takes four bytes, and its first one is enough to tell black from white. The ten
        // samples reach 300 points across, so the page must be wider than that.
        if (uint8_t(AImage.Pixels.at((static_cast<qsizetype>(y) * AImage.Width + x) * 4)) < 128)
            ++count;
    }
    return count;
}

} // namespace

class OcrImageFileTest : public TTempDirTest {};

TEST_F(OcrImageFileTest, SupportedTypesByExtensionInAnyCase)
{
    const struct {
        const char* Name;
        bool Supported;
    } cases[] = {{"a.PNG", true}, {"skan.Pdf", true}, {"b.jpeg", true}, {"c.tif", true}, {"d.TIFF", true}, {"e.gif", true},
                 {"f.bmp", true}, {"x.docx", false}, {"bez_rozszerzenia", false}, {"g.pdf.txt", false}};
    // The last extension decides, so "g.pdf.txt" is refused although it contains ".pdf".
    for (const auto& c : cases)
        EXPECT_EQ(IsOcrFileSupported(QString::fromUtf8(c.Name)), c.Supported) << c.Name;
    // The type is judged before the file is looked for, so this message is about the type. The
    // messages name the file without its folder.
    EXPECT_EQ(MessageOf<EOcrError>([] { LoadOcrImages(QStringLiteral("/tmp/x.docx"), 0); }),
              QStringLiteral("Nie można odczytać pliku x.docx: nieobsługiwany rodzaj pliku (obsługiwane: PDF, PNG, JPEG, TIFF, BMP, GIF)."));
    EXPECT_EQ(MessageOf<EOcrError>([this] { LoadOcrImages(Temp.FilePath(QStringLiteral("x.png")), 0); }),
              QStringLiteral("Nie można odczytać pliku x.png: plik nie istnieje."));
    EXPECT_EQ(MessageOf<EOcrError>([this] { RenderPdf(Temp.FilePath(QStringLiteral("y.pdf")), 300, 0); }),
              QStringLiteral("Nie można odczytać pliku y.pdf: plik nie istnieje."));
    EXPECT_TRUE(OcrFileFilter().startsWith(QStringLiteral("Skany i dokumenty (*.pdf;")));
}

TEST_F(OcrImageFileTest, EveryTiffFrameIsAnImageUpToTheMaximum)
{
    const QString tiff = Temp.FilePath(QStringLiteral("skan.tif"));
    WriteOcrTestFile(tiff, MultiFrameTiff(3, 200));
    // A maximum of 0 means no limit, whereas the 2 used below stops after the second frame.
    const QList<TOcrImage> frames = LoadOcrImages(tiff, 0);
    ASSERT_EQ(frames.size(), 3);
    // Width and gray differ from frame to frame, so a repeated, skipped or swapped frame would
    // show. The fourth byte is the opacity, full in an image without transparency.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].Width, 10 + i) << i;
        EXPECT_EQ(frames[i].Dpi, 200) << i;
        EXPECT_EQ(uint8_t(frames[i].Pixels.at(0)), 40 * (i + 1)) << i;
        EXPECT_EQ(uint8_t(frames[i].Pixels.at(3)), 255) << i;
    }
    const QList<TOcrImage> two = LoadImageFileImages(tiff, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].Width, 11);
}

TEST_F(OcrImageFileTest, HalfTransparentPixelsAreDrawnOverWhite)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    pixel.setDotsPerMeterX(11811); // 300 dpi
    pixel.setDotsPerMeterY(11811);
    const QString png = Temp.FilePath(QStringLiteral("czerwony.png"));
    ASSERT_TRUE(pixel.save(png));
    const QList<TOcrImage> images = LoadOcrImages(png, 0);
    ASSERT_EQ(images.size(), 1);
    const QByteArray& bytes = images[0].Pixels;
    // The bytes are in the order blue, green, red, opacity. Half of the white shows through: 255 *
    // (255 - 128) / 255 = 127 for blue and green, while red is 255 in both layers.
    EXPECT_EQ((QList<int>{uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), uint8_t(bytes[3])}),
              (QList<int>{127, 127, 255, 255}));
    EXPECT_EQ(images[0].Dpi, 300);

    // A bitmap keeps its colours and only loses transparency; the reverse conversion gives the same bytes.
    QImage copy = pixel;
    // Unlike loading a file, this conversion does not blend with white: the pixel comes back as
    // pure red, not as the pink above.
    const TOcrImage fromBitmap = OcrImageFromBitmap(copy, 96);
    EXPECT_EQ(uint8_t(fromBitmap.Pixels[2]), 255);
    EXPECT_EQ(uint8_t(fromBitmap.Pixels[3]), 255);
    EXPECT_EQ(OcrImageToBitmap(fromBitmap).pixel(0, 0), qRgb(255, 0, 0));
    QImage empty;
    EXPECT_EQ(MessageOf<EOcrError>([&] { OcrImageFromBitmap(empty, 300); }), QStringLiteral("Pusty obraz do rozpoznania."));
}

TEST_F(OcrImageFileTest, DamagedAndHugeImagesAreRefusedBeforeDecoding)
{
    const QString garbage = Temp.FilePath(QStringLiteral("zly.png"));
    WriteOcrTestFile(garbage, QByteArray("to nie jest obraz"));
    // The extension passes the type check, so it is the decoding that fails. The end of the
    // message depends on the image reader, hence the comparison of its beginning.
    EXPECT_TRUE(MessageOf<EOcrError>([&] { LoadOcrImages(garbage, 0); }).startsWith(QStringLiteral("Nie można odczytać pliku zly.png: ")));

    // A valid header of a 60000 x 60000 gray image (14.4 GB as 32-bit pixels) with almost no data behind it.
    const QString tiff = Temp.FilePath(QStringLiteral("ogromny.tif"));
    QByteArray header = MultiFrameTiff(1, 300);
    // Width and height entries of the only directory: tags 256 and 257 hold their values at offsets 18 and 30.
    QDataStream patch(&header, QIODevice::ReadWrite);
    // The patch has to use the byte order announced by the header, or the reader would see other
    // dimensions.
    patch.setByteOrder(QDataStream::LittleEndian);
    patch.device()->seek(8 + 2 + 8);
    patch << quint32(60000);
    patch.device()->seek(8 + 2 + 12 + 8);
    patch << quint32(60000);
    WriteOcrTestFile(tiff, header);
    const QString message = MessageOf<EOcrError>([&] { LoadOcrImages(tiff, 0); });
    // The limit is asked for at run time, so the expected message follows the setting of the image
    // reader.
    EXPECT_EQ(message, QStringLiteral("Nie można odczytać pliku ogromny.tif: obraz 60000 x 60000 przekracza limit %1 MB pamięci czytnika obrazów.")
                           .arg(QImageReader::allocationLimit()));
}

TEST_F(OcrImageFileTest, PdfPagesAreRenderedAtTheRequestedResolutionInTheGivenOrder)
{
    const QString pdf = Temp.FilePath(QStringLiteral("piec.pdf"));
    WriteOcrTestPdf(pdf, {[](QPainter& P) { PageWithSquares(P, 1); }, [](QPainter& P) { PageWithSquares(P, 2); },
                          [](QPainter& P) { PageWithSquares(P, 3); }, [](QPainter& P) { PageWithSquares(P, 4); },
                          [](QPainter& P) { PageWithSquares(P, 5); }});
    const QList<TOcrImage> all = LoadOcrImages(pdf, 0);
    ASSERT_EQ(all.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(all[i].Dpi, 300) << i;
        // An A4 page is about 595 by 842 points; 595 * 300 / 72 is about 2479 and 842 * 300 / 72
        // about 3508. One pixel of tolerance covers the rounding.
        EXPECT_NEAR(all[i].Width, 2480, 1) << i;
        EXPECT_NEAR(all[i].Height, 3508, 1) << i;
        EXPECT_EQ(SquaresOn(all[i]), i + 1) << i;
    }
    {
        // The work asked to stop: no page is drawn.
        TWorkCancelToken stop;
        stop.Cancel();
        // The cancellation applies while the scope lives, so the block must end before the
        // renderings below.
        TWorkCancelScope scope(stop);
        EXPECT_THROW(LoadOcrImages(pdf, 0), EOcrCancelled);
    }
    // Page indexes count from zero and the result keeps the order of the list: index 2 is the page
    // with three squares, index 0 the one with a single square.
    const QList<TOcrImage> listed = RenderPdfPageList(pdf, {2, 0}, 0);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(SquaresOn(listed[0]), 3);
    EXPECT_EQ(SquaresOn(listed[1]), 1);
    EXPECT_EQ(RenderPdf(pdf, 72, 2).size(), 2);
    // At 72 dpi one point is one pixel, so the width in pixels equals the width in points.
    EXPECT_NEAR(RenderPdf(pdf, 72, 1).first().Width, 595, 1);
    // An empty list asks for no pages, so the absent file raises no error.
    EXPECT_TRUE(RenderPdfPageList(Temp.FilePath(QStringLiteral("brak.pdf")), {}, 300).isEmpty());
    // Messages count pages from one, so index 7 is reported as page 8 and index -1 as page 0. The
    // valid index 0 in the list does not save the call.
    EXPECT_EQ(MessageOf<EOcrError>([&] { RenderPdfPageList(pdf, {0, 7}, 300); }),
              QStringLiteral("Nie można odczytać pliku piec.pdf: brak strony 8."));
    EXPECT_EQ(MessageOf<EOcrError>([&] { RenderPdfPageList(pdf, {-1}, 300); }),
              QStringLiteral("Nie można odczytać pliku piec.pdf: brak strony 0."));

    const QString notPdf = Temp.FilePath(QStringLiteral("zly.pdf"));
    // The signature is right but the rest is cut off, so the file is refused when it is opened as
    // a PDF and not by its extension.
    WriteOcrTestFile(notPdf, QByteArray("%PDF-1.4 urwany"));
    EXPECT_TRUE(MessageOf<EOcrError>([&] { RenderPdf(notPdf, 300, 0); }).startsWith(QStringLiteral("Nie można odczytać pliku zly.pdf: ")));
}

TEST_F(OcrImageFileTest, AHugePdfPageIsRefusedWithoutDrawing)
{
    // 200 x 200 inches: 3.6 gigapixels at 300 dpi.
    const QString pdf = Temp.FilePath(QStringLiteral("plakat.pdf"));
    WriteOcrTestPdf(pdf, {[](QPainter& P) { PageWithSquares(P, 1); }}, QPageSize(QSizeF(14400, 14400), QPageSize::Point));
    EXPECT_EQ(MessageOf<EOcrError>([&] { RenderPdf(pdf, 300, 0); }),
              QStringLiteral("Nie można odczytać pliku plakat.pdf: nie można wyświetlić strony 1."));
    // The same page at 10 dpi needs 2000 by 2000 pixels and is drawn, so the refusal depends on
    // the size of the result and not on the size of the page.
    EXPECT_EQ(RenderPdf(pdf, 10, 0).size(), 1);
}
