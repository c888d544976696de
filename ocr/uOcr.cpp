/*
 * Supplies the arithmetic shared by the parts of text recognition: engine codes, pixel buffers,
 * boxes, and the text and confidence of lines and pages. CheckOcrImage guards the functions here
 * that walk raw pixels, since they trust width and height for their pointer steps. Words become a
 * line in MakeOcrLine, and the page functions then sum over lines and words. When
 * LimitOcrImageSize has shrunk an image, ScaleOcrPage with the inverse of the returned factor
 * brings the recognised boxes back to the original's pixels.
 */
#include "ocr/uOcr.h"

#include "platform/rtl/Format.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

QString OcrEngineKindCaption(TOcrEngineKind AKind)
{
    switch (AKind) {
    case TOcrEngineKind::oekWindows:
        return QStringLiteral("Windows OCR");
    case TOcrEngineKind::oekTesseract:
        return QStringLiteral("Tesseract");
    }
    // A value outside the enumeration gives an empty caption, whereas OcrEngineKindCode raises.
    return QString();
}

QString OcrEngineKindCode(TOcrEngineKind AKind)
{
    switch (AKind) {
    case TOcrEngineKind::oekWindows:
        return QStringLiteral("windows");
    case TOcrEngineKind::oekTesseract:
        return QStringLiteral("tesseract");
    }
    throw EArgumentOutOfRange(Format("Nieznany silnik rozpoznawania tekstu (kod %d).", static_cast<int>(AKind)));
}

// Compares with the codes OcrEngineKindCode produces, so both directions agree; " Tesseract "
// gives oekTesseract and unknown text gives ADefault. A new engine has to be added to the list in
// the loop as well.
TOcrEngineKind OcrEngineKindFromCode(const QString& AText, TOcrEngineKind ADefault)
{
    const QString text = AText.trimmed();
    for (const TOcrEngineKind kind : {TOcrEngineKind::oekWindows, TOcrEngineKind::oekTesseract})
        if (text.compare(OcrEngineKindCode(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return ADefault;
}

// 2.5 gives 2 and 3.5 gives 4, under the default rounding mode. The range is not checked: the
// result must fit 32 bits.
int32_t OcrRound(double AValue)
{
    return static_cast<int32_t>(std::nearbyint(AValue));
}

// Cuts code units up to 32, so a no-break space (160) stays. On text of three blanks first stops
// at 3 with last at 2, which makes the length 0.
QString OcrTrimText(const QString& AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size() - 1;
    while (first <= last && AText.at(first).unicode() <= 32)
        ++first;
    while (last >= first && AText.at(last).unicode() <= 32)
        --last;
    return AText.mid(first, last - first + 1);
}

TOcrImage CreateOcrImage(int32_t AWidth, int32_t AHeight, int32_t ADpi)
{
    if (AWidth < 1 || AHeight < 1)
        throw EOcrError(Format("Nieprawidłowy rozmiar obrazu %d x %d.", AWidth, AHeight));
    TOcrImage image;
    image.Width = AWidth;
    image.Height = AHeight;
    image.Dpi = ADpi;
    // Bytes of 255 make opaque white. The size is computed in 64 bits because 30000 x 30000 x 4 is
    // 3,600,000,000, more than int32_t holds.
    image.Pixels = QByteArray(static_cast<qsizetype>(static_cast<int64_t>(AWidth) * AHeight * 4), char(255));
    return image;
}

void CheckOcrImage(const TOcrImage& AImage)
{
    if (AImage.Width <= 0 || AImage.Height <= 0)
        throw EOcrError(Format("Nieprawidłowy rozmiar obrazu %d x %d.", AImage.Width, AImage.Height));
    const int64_t expected = static_cast<int64_t>(AImage.Width) * AImage.Height * 4;
    if (static_cast<int64_t>(AImage.Pixels.size()) != expected)
        throw EOcrError(Format("Obraz %d x %d ma %d bajtów pikseli zamiast %d.", AImage.Width, AImage.Height,
                               static_cast<int64_t>(AImage.Pixels.size()), expected));
}

int32_t OcrImageStride(const TOcrImage& AImage)
{
    return AImage.Width * 4;
}

QByteArray OcrImageGray(const TOcrImage& AImage)
{
    CheckOcrImage(AImage);
    const qsizetype count = static_cast<qsizetype>(AImage.Width) * AImage.Height;
    QByteArray gray(count, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uint8_t*>(AImage.Pixels.constData());
    auto* dst = reinterpret_cast<uint8_t*>(gray.data());
    // The weights add up to 256, so the shift by 8 keeps white at 255; pure red gives 255 * 77 >>
    // 8 = 76. Alpha is not considered.
    for (qsizetype i = 0; i < count; ++i, src += 4)
        dst[i] = static_cast<uint8_t>((src[2] * 77u + src[1] * 150u + src[0] * 29u) >> 8);
    return gray;
}

// Shrinks so that the longer side equals the limit, and does not enlarge: 4000 x 3000 at 300 dpi
// with limit 2000 gives factor 0.5, 2000 x 1500 and 150 dpi. A limit of 0 or less means none.
TOcrLimitedImage LimitOcrImageSize(const TOcrImage& AImage, int32_t ALimit)
{
    CheckOcrImage(AImage);
    const int32_t longer = std::max(AImage.Width, AImage.Height);
    if (ALimit <= 0 || longer <= ALimit)
        return {AImage, 1.0};
    const double factor = static_cast<double>(ALimit) / longer;
    // A very thin image keeps at least one pixel: 3 * 0.1 would otherwise be cut to 0, which
    // CreateOcrImage refuses.
    const int32_t width = std::max(1, static_cast<int32_t>(AImage.Width * factor));
    const int32_t height = std::max(1, static_cast<int32_t>(AImage.Height * factor));
    TOcrImage target = CreateOcrImage(width, height, OcrRound(AImage.Dpi * factor));
    const auto* src = reinterpret_cast<const uint32_t*>(AImage.Pixels.constData());
    auto* dst = reinterpret_cast<uint32_t*>(target.Pixels.data());
    // Source columns are worked out once for all rows. The centre of the target pixel picks the
    // source: at factor 0.5, x = 1 gives 1.5 / 0.5 = 3. The minimum keeps a rounding error from
    // stepping past the last column.
    QList<int32_t> columns(width);
    for (int32_t x = 0; x < width; ++x)
        columns[x] = std::min(AImage.Width - 1, static_cast<int32_t>((x + 0.5) / factor));
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = std::min(AImage.Height - 1, static_cast<int32_t>((y + 0.5) / factor));
        const uint32_t* row = src + static_cast<int64_t>(sy) * AImage.Width;
        uint32_t* out = dst + static_cast<int64_t>(y) * width;
        for (int32_t x = 0; x < width; ++x)
            out[x] = row[columns[x]];
    }
    return {target, factor};
}

TOcrWord MakeOcrWord(const QString& AText, const TOcrRect& ABounds, double AConfidence)
{
    return TOcrWord{AText, ABounds, AConfidence};
}

TOcrRect UnionOcrRect(const TOcrRect& AUnion, const TOcrRect& ABox)
{
    TOcrRect result = AUnion;
    // A box of zero width or height still takes part, so an all-zero ABox stretches {5, 5, 10, 10}
    // to {0, 0, 10, 10}.
    if (ABox.Right >= ABox.Left && ABox.Bottom >= ABox.Top) {
        result.Left = std::min(result.Left, ABox.Left);
        result.Top = std::min(result.Top, ABox.Top);
        result.Right = std::max(result.Right, ABox.Right);
        result.Bottom = std::max(result.Bottom, ABox.Bottom);
    }
    if (result.Right <= result.Left || result.Bottom <= result.Top)
        return TOcrRect{};
    return result;
}

namespace {

// Confidences are summed as amounts of four decimals, each addend rounded to 0.0001.
struct TOcrConfidenceMean {
    int64_t Sum = 0;
    int Count = 0;
    void Add(double AConfidence)
    {
        // Negative means the source gave no confidence; such words count neither in the sum nor in
        // the divisor.
        if (AConfidence < 0)
            return;
        // Whole numbers make the sum independent of the order of words; 91.23456 is added as
        // 912346.
        Sum += static_cast<int64_t>(std::nearbyint(AConfidence * 10000.0));
        ++Count;
    }
    // 90, 80 and -1 give 85; with nothing counted the answer is -1, the "none" of TOcrWord.
    double Mean() const { return Count == 0 ? -1.0 : (static_cast<double>(Sum) / 10000.0) / Count; }
};

} // namespace

// Joins the words in the order given, without sorting them by position.
TOcrLine MakeOcrLine(const QList<TOcrWord>& AWords)
{
    TOcrLine line;
    if (AWords.isEmpty())
        return line;
    QStringList texts;
    TOcrConfidenceMean mean;
    // Starts from the first word's box, because a default all-zero box would pull the union to the
    // page's corner.
    line.Bounds = AWords.first().Bounds;
    for (qsizetype i = 0; i < AWords.size(); ++i) {
        const TOcrWord& word = AWords.at(i);
        texts << word.Text;
        if (i > 0)
            line.Bounds = UnionOcrRect(line.Bounds, word.Bounds);
        mean.Add(word.Confidence);
    }
    line.Text = texts.join(QLatin1Char(' '));
    line.Confidence = mean.Mean();
    line.Words = AWords;
    return line;
}

QString OcrPageText(const TOcrPage& APage)
{
    QStringList lines;
    for (const TOcrLine& line : APage.Lines)
        lines << line.Text;
    return lines.join(QStringLiteral("\r\n"));
}

int32_t OcrPageWordCount(const TOcrPage& APage)
{
    int32_t count = 0;
    for (const TOcrLine& line : APage.Lines)
        count += static_cast<int32_t>(line.Words.size());
    return count;
}

// Averages over words, not over line means: three words of 90 on one line and one of 50 on another
// give 80, not 70.
double OcrPageConfidence(const TOcrPage& APage)
{
    TOcrConfidenceMean mean;
    for (const TOcrLine& line : APage.Lines)
        for (const TOcrWord& word : line.Words)
            mean.Add(word.Confidence);
    return mean.Mean();
}

// Edges are rounded separately, not as position and size, so two boxes sharing an edge still share
// it afterwards.
TOcrRect ScaleRect(const TOcrRect& ABox, double AFactor)
{
    return TOcrRect{OcrRound(ABox.Left * AFactor), OcrRound(ABox.Top * AFactor), OcrRound(ABox.Right * AFactor),
                    OcrRound(ABox.Bottom * AFactor)};
}

// Factors of 0 or less, or practically 1, leave the page untouched. Otherwise the page size, line
// boxes and word boxes change together so that they stay in one coordinate system.
void ScaleOcrPage(TOcrPage& APage, double AFactor)
{
    if (AFactor <= 0 || std::abs(AFactor - 1.0) <= 1e-12)
        return;
    APage.Width = OcrRound(APage.Width * AFactor);
    APage.Height = OcrRound(APage.Height * AFactor);
    for (TOcrLine& line : APage.Lines) {
        line.Bounds = ScaleRect(line.Bounds, AFactor);
        for (TOcrWord& word : line.Words)
            word.Bounds = ScaleRect(word.Bounds, AFactor);
    }
}
