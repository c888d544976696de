/*
 * Searches a page for QR codes on an 8-bit gray copy of it. TQrPageScan::Run resamples the copy
 * and DecodeLoop calls the decoder on it, whitening each hit with FillQuad before the next call.
 * AddCode takes the corners back to page pixels and stores the code in FCodes, whose size also
 * tells Run and ScanRects when to stop. DetectQrCodes joins the pages and drops repeated texts.
 */
#include "ocr/uOcrQrCode.h"
#include "platform/widgets/QrCode.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

float QrLength(float AX, float AY)
{
    return std::sqrt(AX * AX + AY * AY);
}

TQrGray QrGrayOfImage(const TOcrImage& AImage)
{
    return TQrGray{AImage.Width, AImage.Height, OcrImageGray(AImage)};
}

} // namespace

// Moves each corner outwards along the directions of the top and left sides, so a rotated code
// gets a rotated mask. A square from (100,100) to (310,310) has a module of 10 and a margin of 20,
// which gives a mask from (80,80) to (330,330).
std::optional<TQrHit> BuildQrHit(const QString& AText, const TQrQuad& AOutline)
{
    const TQrPoint& tl = AOutline[0];
    const TQrPoint& tr = AOutline[1];
    const TQrPoint& br = AOutline[2];
    const TQrPoint& bl = AOutline[3];
    const float ux = tr.X - tl.X, uy = tr.Y - tl.Y;
    const float vx = bl.X - tl.X, vy = bl.Y - tl.Y;
    const float lu = QrLength(ux, uy), lv = QrLength(vx, vy);
    if (lu < 1 || lv < 1)
        return std::nullopt;
    // 21 modules is the side of the smallest standard QR code. A larger code has smaller modules
    // than this estimate, so its margin comes out wider.
    const float module = std::min(lu, lv) / 21.0f;
    const float d = 2 * module;
    const float hx = ux / lu, hy = uy / lu, wx = vx / lv, wy = vy / lv;
    TQrHit hit;
    hit.Text = AText;
    hit.Corners = AOutline;
    hit.MaskCorners = {TQrPoint{tl.X - d * hx - d * wx, tl.Y - d * hy - d * wy},
                       TQrPoint{tr.X + d * hx - d * wx, tr.Y + d * hy - d * wy},
                       TQrPoint{br.X + d * hx + d * wx, br.Y + d * hy + d * wy},
                       TQrPoint{bl.X - d * hx + d * wx, bl.Y - d * hy + d * wy}};
    return hit;
}

// Enlarging repeats source pixels and shrinking averages them. At 0.5 target column 3 averages
// source columns 6 and 7; at 2.0 target column 5 copies source column 2. The factor must be above
// zero because span divides by it.
TQrGray ResampleQrGray(const TQrGray& AGray, double AFactor)
{
    if (std::abs(AFactor - 1.0) <= 1e-12)
        return AGray;
    TQrGray target;
    target.Width = std::max(1, OcrRound(AGray.Width * AFactor));
    target.Height = std::max(1, OcrRound(AGray.Height * AFactor));
    target.Pixels = QByteArray(static_cast<qsizetype>(target.Width) * target.Height, Qt::Uninitialized);
    // Gives the half-open source range of one target index. It is clamped to the source and holds
    // at least one pixel, so the far edge is not overrun and the average never divides by zero.
    const auto span = [AFactor](int32_t AIndex, int32_t ASize, int32_t& AFrom, int32_t& ATo) {
        AFrom = std::min(ASize - 1, static_cast<int32_t>(AIndex / AFactor));
        ATo = std::max(AFrom + 1, std::min(ASize, static_cast<int32_t>((AIndex + 1) / AFactor)));
    };
    QList<int32_t> x0(target.Width), x1(target.Width);
    for (int32_t j = 0; j < target.Width; ++j)
        span(j, AGray.Width, x0[j], x1[j]);
    const auto* src = reinterpret_cast<const uint8_t*>(AGray.Pixels.constData());
    auto* dst = reinterpret_cast<uint8_t*>(target.Pixels.data());
    for (int32_t i = 0; i < target.Height; ++i) {
        int32_t y0 = 0, y1 = 0;
        span(i, AGray.Height, y0, y1);
        uint8_t* out = dst + static_cast<qsizetype>(i) * target.Width;
        for (int32_t j = 0; j < target.Width; ++j) {
            if (AFactor > 1) {
                out[j] = src[static_cast<qsizetype>(y0) * AGray.Width + x0[j]];
                continue;
            }
            uint64_t sum = 0;
            for (int32_t y = y0; y < y1; ++y) {
                const uint8_t* row = src + static_cast<qsizetype>(y) * AGray.Width;
                for (int32_t x = x0[j]; x < x1[j]; ++x)
                    sum += row[x];
            }
            out[j] = static_cast<uint8_t>(sum / (static_cast<uint64_t>(y1 - y0) * (x1[j] - x0[j])));
        }
    }
    return target;
}

// Right and Bottom are exclusive. The rectangle must lie inside the image, because nothing here
// clips it.
TQrGray CropQrGray(const TQrGray& AGray, const TOcrRect& ARect)
{
    TQrGray part;
    part.Width = ARect.Right - ARect.Left;
    part.Height = ARect.Bottom - ARect.Top;
    part.Pixels = QByteArray(static_cast<qsizetype>(part.Width) * part.Height, Qt::Uninitialized);
    for (int32_t y = 0; y < part.Height; ++y)
        std::copy_n(AGray.Pixels.constData() + static_cast<qsizetype>(ARect.Top + y) * AGray.Width + ARect.Left,
                    part.Width, part.Pixels.data() + static_cast<qsizetype>(y) * part.Width);
    return part;
}

// Whitens the pixels whose centre is on the same side of all four edges. This holds for a convex
// quad whichever way its corners run, and a centre exactly on an edge counts as inside.
void FillQuad(TQrGray& AGray, const TQrQuad& AQuad)
{
    float minX = AQuad[0].X, maxX = AQuad[0].X, minY = AQuad[0].Y, maxY = AQuad[0].Y;
    for (const TQrPoint& p : AQuad) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Cut to the image, so a mask reaching over the border paints just its visible part.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(minX)));
    const int32_t x1 = std::min(AGray.Width - 1, static_cast<int32_t>(std::ceil(maxX)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(minY)));
    const int32_t y1 = std::min(AGray.Height - 1, static_cast<int32_t>(std::ceil(maxY)));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            bool positive = true, negative = true;
            for (int k = 0; k < 4; ++k) {
                const TQrPoint& a = AQuad[k];
                const TQrPoint& b = AQuad[(k + 1) % 4];
                const float cross = (b.X - a.X) * (cy - a.Y) - (b.Y - a.Y) * (cx - a.X);
                positive = positive && cross >= 0;
                negative = negative && cross <= 0;
            }
            if (positive || negative)
                AGray.Pixels[static_cast<qsizetype>(y) * AGray.Width + x] = char(255);
        }
}

// Lists the left, right, top and bottom parts, then the four corners, cut at 55% of a side so that
// they overlap. With a width of 1000 the left part is 0 to 550 and the right one 450 to 1000, so a
// code up to 100 pixels wide on the middle line fits whole into one of them.
QList<TOcrRect> QuadrantRects(int32_t AWidth, int32_t AHeight)
{
    const int32_t c = OcrRound(AWidth * 0.55);
    const int32_t d = OcrRound(AHeight * 0.55);
    const int32_t w = AWidth, h = AHeight;
    return {TOcrRect{0, 0, c, h},         TOcrRect{w - c, 0, w, h},     TOcrRect{0, 0, w, d},
            TOcrRect{0, h - d, w, h},     TOcrRect{0, 0, c, d},         TOcrRect{w - c, 0, w, d},
            TOcrRect{0, h - d, c, h},     TOcrRect{w - c, h - d, w, h}};
}

// The base scale limits the longer side to 3600 pixels and stays first because Run takes it again
// for its last pass. A side of 3508 gives 1.0 and 0.5, one of 7200 gives 0.5 and 0.25, and one of
// 1000 gives 1.0 and 2.0.
QList<double> QrScanScales(int32_t AWidth, int32_t AHeight)
{
    const int32_t longer = std::max(AWidth, AHeight);
    const double base = std::min(1.0, 3600.0 / longer);
    QList<double> scales{base};
    if (longer * base * 0.5 >= 800)
        scales << base * 0.5;
    if (longer <= 1200)
        scales << 2.0;
    return scales;
}

// Sorts the centres along each axis and cuts the page halfway between neighbours that are far
// enough apart. Centres at x 100 and 400 with modules of 10 exceed the limit of 120, so the page
// is cut at x 250.
QList<TOcrRect> TQrPageScan::SplitRects(const QList<TQrCenter>& ACenters, int32_t AWidth, int32_t AHeight)
{
    QList<TOcrRect> rects;
    if (ACenters.size() < 2)
        return rects;
    for (const bool vertical : {true, false}) {
        QList<TQrCenter> sorted = ACenters;
        std::stable_sort(sorted.begin(), sorted.end(), [vertical](const TQrCenter& A, const TQrCenter& B) {
            return vertical ? A.X < B.X : A.Y < B.Y;
        });
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
            const TQrCenter& a = sorted.at(i);
            const TQrCenter& b = sorted.at(i + 1);
            const float ca = vertical ? a.X : a.Y;
            const float cb = vertical ? b.X : b.Y;
            const float mm = (a.Module + b.Module) / 2;
            if (cb - ca < 12 * mm)
                continue;
            const int32_t p = OcrRound((ca + cb) / 2.0);
            if (vertical)
                rects << TOcrRect{0, 0, p, AHeight} << TOcrRect{p, 0, AWidth, AHeight};
            else
                rects << TOcrRect{0, 0, AWidth, p} << TOcrRect{0, p, AWidth, AHeight};
        }
    }
    return rects;
}

std::optional<TQrHit> TQrPageScan::DecodeOnce(const TQrGray& AWork, TQrBinarizer ABinarizer) const
{
    TQrDecoded code;
    QString error;
    if (!DecodeQrCode(reinterpret_cast<const uchar*>(AWork.Pixels.constData()), AWork.Width, AWork.Height,
                      ABinarizer == TQrBinarizer::qbHybrid, code, error)) {
        // A filled error text means the decoder itself failed, which ends the whole scan; an empty
        // one means that no code was found.
        if (!error.isEmpty())
            throw EOcrError(QStringLiteral("Nie można odczytać kodów QR: ") + error);
        return std::nullopt;
    }
    if (code.Text.isEmpty())
        return std::nullopt;
    const auto point = [](const QPoint& P) { return TQrPoint{static_cast<float>(P.x()), static_cast<float>(P.y())}; };
    return BuildQrHit(code.Text, TQrQuad{point(code.Corners[0]), point(code.Corners[1]), point(code.Corners[2]), point(code.Corners[3])});
}

// The offset is in pixels of the scaled image, so it is added before the division: a corner at x
// 40 in a part that starts at 450, at scale 0.5, lands at page x 980. A text the page already has
// is not stored again.
bool TQrPageScan::AddCode(const TQrHit& AHit, double AScale, int32_t AOffsetX, int32_t AOffsetY)
{
    if (IndexOfQrText(FCodes, AHit.Text) >= 0)
        return false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < 4; ++k) {
        const double x = (AHit.Corners[k].X + AOffsetX) / AScale;
        const double y = (AHit.Corners[k].Y + AOffsetY) / AScale;
        if (k == 0) {
            minX = maxX = x;
            minY = maxY = y;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    TOcrQrCode code;
    code.Text = AHit.Text;
    code.PageIndex = FPageIndex;
    code.Bounds = TOcrRect{std::max(0, static_cast<int32_t>(std::floor(minX))), std::max(0, static_cast<int32_t>(std::floor(minY))),
                           std::min(FPageWidth, static_cast<int32_t>(std::ceil(maxX))),
                           std::min(FPageHeight, static_cast<int32_t>(std::ceil(maxY)))};
    FCodes << code;
    return true;
}

// Repeats until nothing is found, the page is full or four attempts are used. A repeated text is
// painted out too and uses up an attempt, though it is not counted in the result.
int TQrPageScan::DecodeLoop(TQrGray& AWork, TQrBinarizer ABinarizer, double AScale, int32_t AOffsetX, int32_t AOffsetY,
                            TQrGray* APage)
{
    int added = 0;
    for (int attempt = 0; attempt < 4 && FCodes.size() < QrMaxCodesPerPage; ++attempt) {
        const std::optional<TQrHit> hit = DecodeOnce(AWork, ABinarizer);
        if (!hit)
            break;
        FillQuad(AWork, hit->MaskCorners);
        // AWork is a part here, so the mask is also painted on the larger image; otherwise an
        // overlapping part would find the same code again. Both share one scale, so a shift is
        // enough.
        if (APage) {
            TQrQuad moved = hit->MaskCorners;
            for (TQrPoint& p : moved) {
                p.X += AOffsetX;
                p.Y += AOffsetY;
            }
            FillQuad(*APage, moved);
        }
        if (AddCode(*hit, AScale, AOffsetX, AOffsetY))
            ++added;
    }
    return added;
}

void TQrPageScan::ScanRects(TQrGray& AWork, const QList<TOcrRect>& ARects, double AScale)
{
    for (const TOcrRect& rect : ARects) {
        if (FCodes.size() >= QrMaxCodesPerPage)
            break;
        if (rect.Right - rect.Left <= 20 || rect.Bottom - rect.Top <= 20)
            continue;
        // Has to be cropped after the earlier parts were decoded, so that the codes they painted
        // out in AWork are missing here.
        TQrGray part = CropQrGray(AWork, rect);
        DecodeLoop(part, TQrBinarizer::qbHybrid, AScale, rect.Left, rect.Top, &AWork);
    }
}

// Tries the whole image at each scale, then its parts if that gave nothing, and stops at the first
// scale with a result. If every scale fails, the base scale is decoded once more with the other
// binarizer, without parts.
void TQrPageScan::Run(const TOcrImage& AImage)
{
    FCodes.clear();
    FPageWidth = AImage.Width;
    FPageHeight = AImage.Height;
    const TQrGray gray = QrGrayOfImage(AImage);
    const QList<double> scales = QrScanScales(AImage.Width, AImage.Height);
    for (const double scale : scales) {
        TQrGray work = ResampleQrGray(gray, scale);
        FCenters.clear();
        DecodeLoop(work, TQrBinarizer::qbHybrid, scale, 0, 0, nullptr);
        if (FCodes.isEmpty()) {
            ScanRects(work, SplitRects(FCenters, work.Width, work.Height), scale);
            if (FCodes.isEmpty())
                ScanRects(work, QuadrantRects(work.Width, work.Height), scale);
            // The parts painted their codes out of work, so another pass over the whole image can
            // find a code that they cut through.
            if (!FCodes.isEmpty())
                DecodeLoop(work, TQrBinarizer::qbHybrid, scale, 0, 0, nullptr);
        }
        if (!FCodes.isEmpty())
            return;
    }
    TQrGray work = ResampleQrGray(gray, scales.first());
    DecodeLoop(work, TQrBinarizer::qbGlobalHistogram, scales.first(), 0, 0, nullptr);
}

QList<TOcrQrCode> ScanPageQrCodes(const TOcrImage& AImage, int32_t APageIndex)
{
    CheckOcrImage(AImage);
    TQrPageScan scan(APageIndex);
    scan.Run(AImage);
    return scan.Codes();
}

// The position in the list becomes the page index. The same text on images 0 and 2 is listed once,
// with PageIndex 0.
QList<TOcrQrCode> DetectQrCodes(const QList<TOcrImage>& AImages)
{
    QList<TOcrQrCode> codes;
    for (qsizetype i = 0; i < AImages.size(); ++i)
        for (const TOcrQrCode& code : ScanPageQrCodes(AImages.at(i), static_cast<int32_t>(i)))
            if (IndexOfQrText(codes, code.Text) < 0)
                codes << code;
    return codes;
}

QStringList QrCodeTexts(const QList<TOcrQrCode>& ACodes)
{
    QStringList texts;
    for (const TOcrQrCode& code : ACodes)
        texts << code.Text;
    return texts;
}

int IndexOfQrText(const QList<TOcrQrCode>& ACodes, const QString& AText)
{
    for (qsizetype i = 0; i < ACodes.size(); ++i)
        if (ACodes.at(i).Text == AText)
            return static_cast<int>(i);
    return -1;
}
