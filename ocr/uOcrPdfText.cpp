/*
 * Gets the text of a document as pages of words, from the text layer of a PDF where that is usable
 * and from an OCR engine otherwise. RecognizeDocumentFile first has PdfTextPages read every page
 * within the limit; pages left without FromPdfText are then rendered and recognised, and put back
 * at their own index. Both paths work at 300 dpi, so the coordinates of text pages and recognised
 * pages have the same scale. The last two functions turn the mixture of sources into a code and a
 * Polish caption.
 */
#include "ocr/uOcrPdfText.h"

#include "ocr/uOcrImageFile.h"
#include "platform/widgets/PdfDocument.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// At least one pixel, so that a tiny page does not round to a zero size.
int32_t PdfPixelSize(double APoints, double AScale)
{
    return std::max(1, OcrRound(APoints * AScale));
}

bool IsPdfDocumentFile(const QString& AFileName)
{
    return QFileInfo(AFileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// The provider may return no engine; that becomes an error only when an image is there to be
// recognised.
TOcrPage RecognizeWithEngine(const IOcrEnginePtr& AEngine, const TOcrImage& AImage)
{
    if (!AEngine)
        throw EOcrError(QStringLiteral("Brak silnika rozpoznawania tekstu."));
    return AEngine->Recognize(AImage);
}

} // namespace

// Angles run from 0 to 2π, so a slight clockwise tilt lies just below 2π and needs the second
// test. The tolerance of 0.02 radians is a little over one degree.
bool IsHorizontalAngle(float AAngle)
{
    return std::abs(AAngle) <= 0.02f || std::abs(AAngle - static_cast<float>(2 * std::numbers::pi)) <= 0.02f;
}

// Scales the word's box from points to pixels; false means that the word is to be skipped, with
// ABox untouched. A word of one character shows no direction and passes on its box alone.
bool PdfWordBounds(const TPdfWord& AWord, double AScale, TOcrRect& ABox)
{
    const QRectF box = AWord.Box;
    if (!box.isValid())
        return false;
    const qsizetype count = std::min(AWord.Text.size(), AWord.Chars.size());
    if (count > 1) {
        // The characters of a horizontal word advance left to right with their centres on one line.
        QPointF previous = AWord.Chars.at(0).center();
        const QPointF first = previous;
        for (qsizetype i = 1; i < count; ++i) {
            const QPointF centre = AWord.Chars.at(i).center();
            // Centres that stand still or move left mean vertical, upside-down or right-to-left
            // text.
            if (centre.x() <= previous.x())
                return false;
            previous = centre;
        }
        // y grows downwards here; the angle is measured as on the page, counter-clockwise.
        float angle = static_cast<float>(std::atan2(first.y() - previous.y(), previous.x() - first.x()));
        // atan2 gives a negative angle for a falling word. A drop of 1 over 100 gives -0.01, thus
        // about 6.273, and is accepted; a drop of 5 gives about 6.233 and is refused.
        if (angle < 0)
            angle += static_cast<float>(2 * std::numbers::pi);
        if (!IsHorizontalAngle(angle))
            return false;
    }
    ABox = TOcrRect{OcrRound(box.left() * AScale), OcrRound(box.top() * AScale), OcrRound(box.right() * AScale),
                    OcrRound(box.bottom() * AScale)};
    return true;
}

// Joins pieces of one line that lie so close that they form a single word, adding no space between
// them. Sorting by the left edge comes first because each piece is compared only with the last
// result.
QList<TOcrWord> MergeTouching(const QList<TOcrWord>& AWords)
{
    QList<TOcrWord> sorted = AWords;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TOcrWord& A, const TOcrWord& B) { return A.Bounds.Left < B.Bounds.Left; });
    QList<TOcrWord> result;
    for (const TOcrWord& word : sorted) {
        if (!result.isEmpty()) {
            TOcrWord& last = result.last();
            // The gap allowed grows with the height: 40 pixels allow 5, so a gap of 5 joins and
            // one of 6 separates. Overlapping pieces give a negative gap and join.
            const int32_t allowed = std::max(1, (last.Bounds.Bottom - last.Bounds.Top) / 8);
            if (word.Bounds.Left - last.Bounds.Right <= allowed) {
                last.Text += word.Text;
                last.Bounds = UnionOcrRect(last.Bounds, word.Bounds);
                continue;
            }
        }
        result << word;
    }
    return result;
}

bool LooksLikeText(const QString& AText)
{
    int n = 0, letters = 0, suspicious = 0;
    for (const QChar ch : AText) {
        if (ch.isSpace())
            continue;
        ++n;
        if (ch.isLetter() || ch.category() == QChar::Number_DecimalDigit)
            ++letters;
        else if (ch.unicode() == 0xFFFD || (ch.unicode() >= 0xE000 && ch.unicode() <= 0xF8FF) || ch.unicode() < 0x20)
            ++suspicious;
    }
    // At least half of the visible characters must be letters or digits and at most one in twenty
    // may be a replacement, private-use or control character, the signs of a font without a usable
    // mapping to text. Of 20 characters, 10 must be good and no more than 1 bad.
    return n > 0 && 2 * letters >= n && 20 * suspicious <= n;
}

// A page returned early has its size but no lines and no FromPdfText, which tells
// RecognizeDocumentFile to render it.
TOcrPage PdfPageText(const IPdfDocument& ADocument, int32_t AIndex, double AScale)
{
    TOcrPage page;
    const QSizeF size = ADocument.PageSize(AIndex);
    if (size.isEmpty())
        return page;
    page.Width = PdfPixelSize(size.width(), AScale);
    page.Height = PdfPixelSize(size.height(), AScale);
    if (!ADocument.OkToCopy() || !ADocument.IsPortrait(AIndex))
        return page;
    const std::vector<TPdfWord> boxes = ADocument.Words(AIndex);
    if (boxes.empty())
        return page;

    QList<TOcrLine> lines;
    QStringList texts;
    int wordCount = 0;
    QList<TOcrWord> lineWords;
    const auto closeLine = [&]() {
        if (!lineWords.isEmpty()) {
            wordCount += static_cast<int>(lineWords.size());
            lines << MakeOcrLine(MergeTouching(lineWords));
            lineWords.clear();
        }
    };
    const TPdfWord* previous = nullptr;
    for (const TPdfWord& box : boxes) {
        // A word that the previous one does not name as its next word starts a new line.
        if (previous && !previous->NextOnLine)
            closeLine();
        // Set before the word can be skipped, so a rejected word at the end of a line still ends
        // that line.
        previous = &box;
        const QString text = OcrTrimText(box.Text);
        TOcrRect bounds;
        if (text.isEmpty() || !PdfWordBounds(box, AScale, bounds))
            continue;
        lineWords << MakeOcrWord(text, bounds, -1);
        texts << text;
    }
    closeLine();

    // A handful of words is often just a stamp or a page number, so it does not count as the
    // page's text.
    if (wordCount < 5 || !LooksLikeText(texts.join(QLatin1Char(' '))))
        return page;
    if (wordCount < 40) {
        const double area = std::max(1.0, size.width() * size.height());
        // Each image is measured alone against half the page, in points; several smaller ones are
        // not added up.
        for (const QRectF& image : ADocument.ImageRects(AIndex))
            if (std::abs((image.right() - image.left()) * (image.bottom() - image.top())) >= area / 2)
                return page; // mostly an image: its text layer is likely a thin OCR result
    }
    page.Lines = lines;
    page.FromPdfText = true;
    return page;
}

QList<TOcrPage> PdfTextPages(const QString& AFileName, int32_t ADpi, int32_t AMaxPages)
{
    // The list has one entry per page in page order, whether text was found or not. A limit of 0
    // or less means all pages.
    if (!QFileInfo(AFileName).isFile())
        throw FileReadError(AFileName, QStringLiteral("plik nie istnieje."));
    const int32_t dpi = ADpi < 1 ? 300 : ADpi;
    QString error;
    const std::unique_ptr<IPdfDocument> document = OpenPdfDocument(AFileName, error);
    if (!document)
        throw FileReadError(AFileName, error);
    int32_t count = document->PageCount();
    if (AMaxPages > 0 && AMaxPages < count)
        count = AMaxPages;
    QList<TOcrPage> pages;
    // PDF sizes are in points, 72 to the inch: 300 dpi gives a scale of about 4.17, so 72 points
    // become 300 pixels.
    for (int32_t i = 0; i < count; ++i)
        pages << PdfPageText(*document, i, dpi / 72.0);
    return pages;
}

QList<TOcrPage> RecognizeDocumentFile(const QString& AFileName, int32_t AMaxPages, const TOcrEngineProvider& AProvider)
{
    QList<TOcrPage> pages;
    if (!IsPdfDocumentFile(AFileName)) {
        const IOcrEnginePtr engine = AProvider();
        ReadOcrFileImages(AFileName, AMaxPages,
                          [&](TOcrImage&& AImage) { pages << RecognizeWithEngine(engine, AImage); });
        return pages;
    }
    try {
        pages = PdfTextPages(AFileName, 300, AMaxPages);
    } catch (const EOcrError&) {
        pages.clear(); // the text layer cannot be read: every page is rendered and recognised below
    }
    // Reached after a failed read and also for a document with no pages.
    if (pages.isEmpty()) {
        const IOcrEnginePtr engine = AProvider();
        ReadOcrFileImages(AFileName, AMaxPages,
                          [&](TOcrImage&& AImage) { pages << RecognizeWithEngine(engine, AImage); });
        return pages;
    }
    QList<int32_t> needOcr;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (!pages.at(i).FromPdfText)
            needOcr << static_cast<int32_t>(i);
    // Returning before the provider is called means that no engine is created for a PDF whose
    // pages all have usable text.
    if (needOcr.isEmpty())
        return pages;
    const IOcrEnginePtr engine = AProvider();
    // One page at a time: rendered, recognised and freed before the next is drawn.
    qsizetype next = 0;
    // The page limit is 0 because needOcr holds only pages already within AMaxPages. Images must
    // arrive in the order of needOcr: for 1 and 4 the first replaces pages[1] and the second
    // pages[4].
    RenderPdfPagesEach(AFileName, 300, 0, needOcr, false,
                       [&](TOcrImage&& AImage) { pages[needOcr.at(next++)] = RecognizeWithEngine(engine, AImage); });
    return pages;
}

// Gives "pdf", an engine's code, or both joined as "pdf+" and the code. If pages used different
// engines, the last recognised page decides; an empty list gives an empty string.
QString RecognitionEngineCode(const QList<TOcrPage>& APages)
{
    int textPages = 0;
    QString ocrCode;
    bool hasOcr = false;
    for (const TOcrPage& page : APages) {
        if (page.FromPdfText) {
            ++textPages;
        } else {
            hasOcr = true;
            ocrCode = OcrEngineKindCode(page.Engine);
        }
    }
    if (textPages > 0)
        return hasOcr ? QStringLiteral("pdf+") + ocrCode : QStringLiteral("pdf");
    return ocrCode;
}

QString RecognitionEngineCaption(const QString& ACode)
{
    if (ACode.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tekst z pliku PDF");
    // Skips the four characters of "pdf+" to reach the engine's code. Plain "pdf" was handled
    // above, and a code without the prefix goes to the engine lookup whole.
    if (ACode.startsWith(QLatin1String("pdf+"), Qt::CaseInsensitive))
        return QStringLiteral("tekst z pliku PDF i ")
            + OcrEngineKindCaption(OcrEngineKindFromCode(ACode.mid(4), TOcrEngineKind::oekWindows));
    return OcrEngineKindCaption(OcrEngineKindFromCode(ACode, TOcrEngineKind::oekWindows));
}
