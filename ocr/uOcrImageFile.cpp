/*
 * Turns scans and PDF documents into TOcrImage pages and hands them to a sink one at a time.
 * ReadOcrFileImages chooses the path by extension: image files go through ReadImageFileFrames and
 * DecodeImageFrame, PDF files through RenderPdfPagesEach. The functions returning lists wrap these
 * with a collecting sink and so hold all their pages in memory at once. Problems with a file are
 * raised through FileReadError; as pages are delivered while reading goes on, a sink may already
 * have received some when a later page fails.
 */
#include "ocr/uOcrImageFile.h"
#include "platform/rtl/LibraryText.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/PdfDocument.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <cstring>

namespace {

// Lower case with the dot, compared without regard to case. OcrFileFilter and the message in
// ReadOcrFileImages list the formats separately and have to be changed along with this.
const QStringList OcrImageExtensions = {QStringLiteral(".bmp"), QStringLiteral(".png"),  QStringLiteral(".jpg"),
                                        QStringLiteral(".jpeg"), QStringLiteral(".tif"), QStringLiteral(".tiff"),
                                        QStringLiteral(".gif")};

// Takes the part after the last dot and puts the dot back to suit the list above: "skan.v2.PDF"
// gives ".PDF".
QString OcrFileExtension(const QString& AFileName)
{
    const QString suffix = QFileInfo(AFileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool IsPdfFileName(const QString& AFileName)
{
    return OcrFileExtension(AFileName).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0;
}

// Copies row by row, because QImage may place its rows at a different distance than the unpadded
// TOcrImage. The bitmap must already have 4 bytes per pixel and the same size as AImage, as
// nothing is checked here.
void CopyBitmapRows(const QImage& ABitmap, TOcrImage& AImage)
{
    const int32_t stride = OcrImageStride(AImage);
    for (int32_t row = 0; row < AImage.Height; ++row)
        std::memcpy(AImage.Pixels.data() + static_cast<qsizetype>(row) * stride, ABitmap.constScanLine(row),
                    static_cast<size_t>(stride));
}

} // namespace

// Judges by the name alone; the file is not opened and need not exist.
bool IsOcrFileSupported(const QString& AFileName)
{
    const QString extension = OcrFileExtension(AFileName);
    if (extension.isEmpty())
        return false;
    if (extension.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0)
        return true;
    return OcrImageExtensions.contains(extension, Qt::CaseInsensitive);
}

// Captions and their patterns alternate between the bars, so an extension has to be added to both
// halves of a pair.
QString OcrFileFilter()
{
    return QStringLiteral("Skany i dokumenty (*.pdf;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.gif)|"
                          "*.pdf;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.gif|PDF (*.pdf)|*.pdf|"
                          "Obrazy (*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.gif)|*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.gif");
}

// Builds the exception and leaves the throw to the caller. The message carries the bare file name,
// without its folder.
EOcrError FileReadError(const QString& AFileName, const QString& AReason)
{
    return EOcrError(Format("Nie można odczytać pliku %s: %s", QFileInfo(AFileName).fileName(), AReason));
}

// May convert ABitmap in place, so the caller's bitmap can come back in another format.
TOcrImage OcrImageFromBitmap(QImage& ABitmap, int32_t ADpi)
{
    if (ABitmap.isNull() || ABitmap.width() <= 0 || ABitmap.height() <= 0)
        throw EOcrError(QStringLiteral("Pusty obraz do rozpoznania."));
    // ARGB32 lies in memory as blue, green, red, alpha on little-endian machines, the order of TOcrImage.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "TOcrImage pixels are taken from ARGB32 in memory order");
    // RGB32 has the same layout as ARGB32 apart from an unused alpha byte, so it is copied without
    // conversion; the loop below gives that byte a value.
    if (ABitmap.format() != QImage::Format_ARGB32 && ABitmap.format() != QImage::Format_RGB32)
        ABitmap.convertTo(QImage::Format_ARGB32);
    TOcrImage image = CreateOcrImage(ABitmap.width(), ABitmap.height(), ADpi);
    CopyBitmapRows(ABitmap, image);
    auto* pixel = reinterpret_cast<uint8_t*>(image.Pixels.data());
    // Starts at 3, the alpha byte of the first pixel. Colours are left alone, so transparency is
    // dropped here, not blended as in FlattenAlphaOnWhite.
    for (qsizetype i = 3; i < image.Pixels.size(); i += 4)
        pixel[i] = 255;
    return image;
}

QImage OcrImageToBitmap(const TOcrImage& AImage)
{
    // The copy below takes its length from width and height, so a buffer that is too short has to
    // be refused first.
    CheckOcrImage(AImage);
    QImage bitmap(AImage.Width, AImage.Height, QImage::Format_ARGB32);
    // QImage comes out null when its memory cannot be allocated, and scanLine could not be used
    // then.
    if (bitmap.isNull())
        throw EOcrError(QStringLiteral("Pusty obraz do rozpoznania."));
    const int32_t stride = OcrImageStride(AImage);
    for (int32_t row = 0; row < AImage.Height; ++row)
        std::memcpy(bitmap.scanLine(row), AImage.Pixels.constData() + static_cast<qsizetype>(row) * stride,
                    static_cast<size_t>(stride));
    return bitmap;
}

// Blends the colours with a white background and makes the image opaque, so transparent areas
// become paper instead of whatever colour lies hidden beneath.
void FlattenAlphaOnWhite(TOcrImage& AImage)
{
    auto* pixel = reinterpret_cast<uint8_t*>(AImage.Pixels.data());
    // Cut to whole pixels, so i + 3 stays inside the buffer.
    const qsizetype size = AImage.Pixels.size() - AImage.Pixels.size() % 4;
    for (qsizetype i = 0; i < size; i += 4) {
        const unsigned alpha = pixel[i + 3];
        if (alpha < 255)
            for (int c = 0; c < 3; ++c)
                pixel[i + c] = static_cast<uint8_t>((pixel[i + c] * alpha + 255u * (255u - alpha)) / 255u);
        pixel[i + 3] = 255;
    }
}

namespace {

// Decodes the frame the reader stands on, checked against the reader's allocation limit before reading, so
// a small file claiming a huge size allocates nothing.
TOcrImage DecodeImageFrame(QImageReader& AReader, const QString& AFileName, bool AFirst)
{
    // The limit is in megabytes and 0 switches it off. At 256 MB, 10000 x 8000 x 4 = 320,000,000
    // bytes exceeds 268,435,456 and is refused.
    const int64_t limit = static_cast<int64_t>(QImageReader::allocationLimit()) * 1024 * 1024;
    const QSize size = AReader.size();
    if (limit > 0 && size.isValid() && static_cast<int64_t>(size.width()) * size.height() * 4 > limit)
        throw FileReadError(AFileName, Format("obraz %d x %d przekracza limit %d MB pamięci czytnika obrazów.",
                                              size.width(), size.height(), QImageReader::allocationLimit()));
    QImage bitmap = AReader.read();
    if (bitmap.isNull()) {
        // AFirst affects the wording alone: an unsupported format at the first frame means the
        // file holds no image at all.
        if (AFirst)
            throw FileReadError(AFileName, AReader.error() == QImageReader::UnsupportedFormatError
                                               ? QStringLiteral("plik nie zawiera obrazu.")
                                               : LibraryErrorText(AReader.errorString(), QStringLiteral("nie można odczytać obrazu z pliku")));
        throw FileReadError(AFileName, LibraryErrorText(AReader.errorString(), QStringLiteral("nie można odczytać obrazu z pliku")));
    }
    // Repeated on the decoded bitmap, since some formats do not tell their size beforehand. Four
    // bytes per pixel are counted whatever the bitmap's depth, because the conversion below needs
    // that much.
    if (static_cast<int64_t>(bitmap.width()) * bitmap.height() * 4 > limit && limit > 0)
        throw FileReadError(AFileName, Format("obraz %d x %d przekracza limit %d MB pamięci czytnika obrazów.",
                                              bitmap.width(), bitmap.height(), QImageReader::allocationLimit()));
    // Dots per metre times 0.0254 metres per inch: 11811 gives 299.9994, rounded to 300.
    const int32_t dpi = OcrRound(bitmap.dotsPerMeterX() * 0.0254);
    bitmap.convertTo(QImage::Format_ARGB32);
    TOcrImage image = CreateOcrImage(bitmap.width(), bitmap.height(), dpi);
    CopyBitmapRows(bitmap, image);
    // Frees the decoded bitmap as soon as its pixels are copied, so the frame is not kept twice.
    bitmap = QImage();
    FlattenAlphaOnWhite(image);
    return image;
}

} // namespace

// Passes on the frames from the first up to AMaxFrames; 0 or less means no limit.
void ReadImageFileFrames(const QString& AFileName, int32_t AMaxFrames, const TOcrImageSink& ASink)
{
    if (!QFileInfo(AFileName).isFile())
        throw FileReadError(AFileName, QStringLiteral("plik nie istnieje."));
    QImageReader reader(AFileName);
    // Keeps the pixels as stored, without applying the orientation noted in the file.
    reader.setAutoTransform(false);
    int count = reader.imageCount();
    // Formats that cannot tell their number of frames report 0; one frame is tried then.
    if (count < 1)
        count = 1;
    if (AMaxFrames > 0 && AMaxFrames < count)
        count = AMaxFrames;
    int read = 0;
    for (int frame = 0; frame < count; ++frame) {
        // A reader that cannot jump may still go on to the next frame in sequence. When neither
        // works, reading ends quietly with the frames so far, whereas a frame that fails to decode
        // raises.
        if (frame > 0 && !reader.jumpToImage(frame) && !reader.canRead())
            break;
        ASink(DecodeImageFrame(reader, AFileName, frame == 0));
        ++read;
    }
    if (read == 0)
        throw FileReadError(AFileName, QStringLiteral("plik nie zawiera obrazu."));
}

int32_t ImageFileFrameCount(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        throw FileReadError(AFileName, QStringLiteral("plik nie istnieje."));
    QImageReader reader(AFileName);
    // Tested before counting, because a count of 0 from an unreadable file would otherwise be
    // returned as 1.
    if (!reader.canRead())
        throw FileReadError(AFileName, reader.error() == QImageReader::UnsupportedFormatError ? QStringLiteral("plik nie zawiera obrazu.")
                                                                                               : LibraryErrorText(reader.errorString(), QStringLiteral("nie można odczytać obrazu z pliku")));
    const int count = reader.imageCount();
    return count < 1 ? 1 : count;
}

// AIndex counts from 0 while messages count from 1: a missing index 2 is reported as page 3.
TOcrImage ReadImageFileFrame(const QString& AFileName, int32_t AIndex)
{
    if (!QFileInfo(AFileName).isFile())
        throw FileReadError(AFileName, QStringLiteral("plik nie istnieje."));
    QImageReader reader(AFileName);
    reader.setAutoTransform(false);
    if (AIndex > 0 && !reader.jumpToImage(AIndex)) {
        // A format that cannot jump: earlier frames are decoded and dropped one by one.
        for (int frame = 0; frame < AIndex; ++frame)
            if (!reader.canRead() || reader.read().isNull())
                throw FileReadError(AFileName, Format("brak strony %d.", AIndex + 1));
    }
    return DecodeImageFrame(reader, AFileName, AIndex == 0);
}

// Opens the file anew for each index, so the list may be in any order and hold repeats. Where the
// format cannot jump, the earlier frames are decoded again for each entry.
void ReadImageFileFrameList(const QString& AFileName, const QList<int32_t>& AIndexes, const TOcrImageSink& ASink)
{
    for (const int32_t index : AIndexes)
        ASink(ReadImageFileFrame(AFileName, index));
}

QList<TOcrImage> LoadImageFileImages(const QString& AFileName, int32_t AMaxFrames)
{
    QList<TOcrImage> images;
    ReadImageFileFrames(AFileName, AMaxFrames, [&images](TOcrImage&& AImage) { images << std::move(AImage); });
    return images;
}

// With AAllPages set, renders from the first page up to AMaxPages and ignores AIndexes; otherwise
// it renders AIndexes in the given order and ignores AMaxPages. An index is checked when its turn
// comes, after the pages before it have reached the sink.
void RenderPdfPagesEach(const QString& AFileName, int32_t ADpi, int32_t AMaxPages, const QList<int32_t>& AIndexes,
                        bool AAllPages, const TOcrImageSink& ASink)
{
    if (!QFileInfo(AFileName).isFile())
        throw FileReadError(AFileName, QStringLiteral("plik nie istnieje."));
    const int32_t dpi = ADpi < 1 ? 300 : ADpi;
    QString error;
    const std::unique_ptr<IPdfDocument> document = OpenPdfDocument(AFileName, error);
    if (!document)
        throw FileReadError(AFileName, error);
    const int32_t pageCount = document->PageCount();
    QList<int32_t> indexes;
    if (AAllPages) {
        int32_t count = pageCount;
        if (AMaxPages > 0 && AMaxPages < count)
            count = AMaxPages;
        for (int32_t i = 0; i < count; ++i)
            indexes << i;
    } else {
        indexes = AIndexes;
    }
    for (const int32_t index : indexes) {
        // Asked before each page, so a stop request does not have to wait for the next page to be
        // drawn.
        if (WorkCancelRequested())
            throw EOcrCancelled(OcrCancelledText());
        if (index < 0 || index >= pageCount)
            throw FileReadError(AFileName, Format("brak strony %d.", index + 1));
        const QString notDrawn = Format("nie można wyświetlić strony %d.", index + 1);
        const QSizeF points = document->PageSize(index);
        if (points.isEmpty())
            throw FileReadError(AFileName, notDrawn);
        // The size of the page's text layer at this resolution, so OCR boxes and text boxes compare.
        const double width = std::max(1.0, std::nearbyint(points.width() * dpi / 72.0));
        // A point is 1/72 inch: 842 points at 300 dpi give 3508.33, rounded to 3508. At least one
        // pixel remains.
        const double height = std::max(1.0, std::nearbyint(points.height() * dpi / 72.0));
        // Worked out in double, so the product cannot overflow, and tested before the casts to int
        // below. The negated form also refuses a size that is not a number.
        if (!(width * height <= static_cast<double>(OcrMaxPagePixels)))
            throw FileReadError(AFileName, notDrawn);
        // Drawing a page asks now and then whether to stop (the same thread: the work's own request).
        QImage bitmap = document->Render(index, dpi, dpi, QRect(0, 0, static_cast<int>(width), static_cast<int>(height)),
                                         [] { return WorkCancelRequested(); });
        // Has to precede the null test: drawing that was stopped may leave no bitmap, and would
        // then be reported as a page that cannot be displayed.
        if (WorkCancelRequested())
            throw EOcrCancelled(OcrCancelledText());
        if (bitmap.isNull())
            throw FileReadError(AFileName, notDrawn);
        TOcrImage image = OcrImageFromBitmap(bitmap, dpi);
        // Released before the sink runs, so the page is not held twice while the sink works on it.
        bitmap = QImage();
        ASink(std::move(image));
    }
}

// An exception on a later page discards the pages collected so far, as the list is local.
QList<TOcrImage> RenderPdfPages(const QString& AFileName, int32_t ADpi, int32_t AMaxPages, const QList<int32_t>& AIndexes,
                                bool AAllPages)
{
    QList<TOcrImage> images;
    RenderPdfPagesEach(AFileName, ADpi, AMaxPages, AIndexes, AAllPages,
                       [&images](TOcrImage&& AImage) { images << std::move(AImage); });
    return images;
}

QList<TOcrImage> RenderPdf(const QString& AFileName, int32_t ADpi, int32_t AMaxPages)
{
    QList<TOcrImage> images = RenderPdfPages(AFileName, ADpi, AMaxPages, {}, true);
    // A document without pages passes through the rendering loop without error, so it is caught
    // here.
    if (images.isEmpty())
        throw FileReadError(AFileName, QStringLiteral("dokument PDF nie ma stron."));
    return images;
}

QList<TOcrImage> RenderPdfPageList(const QString& AFileName, const QList<int32_t>& AIndexes, int32_t ADpi)
{
    // Returns before the file is touched, so an empty list raises nothing even if the file is
    // missing.
    if (AIndexes.isEmpty())
        return {};
    return RenderPdfPages(AFileName, ADpi, 0, AIndexes, false);
}

void ReadOcrFileImages(const QString& AFileName, int32_t AMaxPages, const TOcrImageSink& ASink)
{
    if (!IsOcrFileSupported(AFileName))
        throw FileReadError(AFileName,
                            QStringLiteral("nieobsługiwany rodzaj pliku (obsługiwane: PDF, PNG, JPEG, TIFF, BMP, GIF)."));
    if (!IsPdfFileName(AFileName)) {
        ReadImageFileFrames(AFileName, AMaxPages, ASink);
        return;
    }
    int rendered = 0;
    // The rendering function does not report how many pages it delivered, so they are counted on
    // their way to the sink; zero means a document without pages.
    RenderPdfPagesEach(AFileName, 300, AMaxPages, {}, true, [&](TOcrImage&& AImage) {
        ++rendered;
        ASink(std::move(AImage));
    });
    if (rendered == 0)
        throw FileReadError(AFileName, QStringLiteral("dokument PDF nie ma stron."));
}

// Keeps all pages in memory; for long documents ReadOcrFileImages with a sink that drops each page
// after use needs far less.
QList<TOcrImage> LoadOcrImages(const QString& AFileName, int32_t AMaxPages)
{
    QList<TOcrImage> images;
    ReadOcrFileImages(AFileName, AMaxPages, [&images](TOcrImage&& AImage) { images << std::move(AImage); });
    return images;
}
