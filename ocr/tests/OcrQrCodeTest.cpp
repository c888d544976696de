/*
 * Checks how QR codes are found on page images and what is reported about them. Most page tests
 * paint codes at known places on a bitmap, convert it to an OCR image and scan it, then compare
 * texts, page numbers and boxes with what was painted. DetectQrCodes works on a list of pages and
 * ScanPageQrCodes on one. The remaining tests call the steps below the scan directly with small
 * numbers: choosing scales, resampling, cropping, masking a found code and dividing the page into
 * parts.
 */
#include "ocr/tests/OcrTestSupport.h"
#include "ocr/uOcrQrCode.h"

#include <gtest/gtest.h>

namespace {

const QString KsefLinkText = QStringLiteral("https://ksef.mf.gov.pl/client-app/invoice/5265877635/12-05-2026/abcdefgh");
const QString SecondCodeText = QStringLiteral("https://example.com/weryfikacja/certyfikat/0123456789");

bool InsidePage(const TOcrRect& ABox, int AWidth, int AHeight)
{
    // Right and Bottom may equal the page size because they lie just past the last pixel. An empty
    // or reversed box is refused too.
    return ABox.Left >= 0 && ABox.Top >= 0 && ABox.Right <= AWidth && ABox.Bottom <= AHeight && ABox.Left < ABox.Right
        && ABox.Top < ABox.Bottom;
}

} // namespace

TEST(OcrQrCodeTest, TwoCodesSideBySideOnAnA4PageAreBothFound)
{
    QImage bitmap = OcrTestPageBitmap();
    PaintOcrTestQrCode(bitmap, KsefLinkText, 300, 2900, 8);
    PaintOcrTestQrCode(bitmap, SecondCodeText, 900, 2900, 8);
    const QList<TOcrQrCode> codes = ScanPageQrCodes(OcrTestImageOf(bitmap, 300), 3);
    ASSERT_EQ(codes.size(), 2);
    QStringList texts = QrCodeTexts(codes);
    texts.sort();
    EXPECT_EQ(texts, (QStringList{SecondCodeText, KsefLinkText}));
    for (const TOcrQrCode& code : codes) {
        EXPECT_EQ(code.PageIndex, 3);
        EXPECT_TRUE(InsidePage(code.Bounds, 2480, 3508)) << code.Text.toStdString();
        // Each box lies around its own code, not across both.
        const int left = code.Text == KsefLinkText ? 300 : 900;
        EXPECT_NEAR(code.Bounds.Left, left, 16) << code.Text.toStdString();
        EXPECT_NEAR(code.Bounds.Top, 2900, 16) << code.Text.toStdString();
        // For the left code the limit is 300 + 500 = 800, short of the second code at 900, so a
        // box across both would fail.
        EXPECT_LT(code.Bounds.Right, left + 500) << code.Text.toStdString();
    }
}

TEST(OcrQrCodeTest, ABlankPageHasNoCodesAndARepeatedCodeCountsOnce)
{
    const TOcrImage blank = OcrTestImageOf(OcrTestPageBitmap(), 300);
    EXPECT_TRUE(ScanPageQrCodes(blank, 0).isEmpty());

    QImage withCode = OcrTestPageBitmap(1240, 1754);
    PaintOcrTestQrCode(withCode, KsefLinkText, 100, 1200, 6);
    const TOcrImage page = OcrTestImageOf(withCode, 150);
    // The same page given twice must yield one code, and it keeps the index of the first page.
    const QList<TOcrQrCode> codes = DetectQrCodes({page, page});
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].PageIndex, 0);
    EXPECT_EQ(codes[0].Text, KsefLinkText);
    EXPECT_EQ(IndexOfQrText(codes, KsefLinkText), 0);
    EXPECT_EQ(IndexOfQrText(codes, KsefLinkText.toUpper()), -1);

    TOcrImage bad = page;
    // With fewer bytes than its size requires, the image must be refused before any scanning. The
    // copy leaves the page itself intact.
    bad.Pixels.chop(4);
    EXPECT_THROW(ScanPageQrCodes(bad, 0), EOcrError);
}

TEST(OcrQrCodeTest, AtMostFourCodesAreTakenFromAPage)
{
    QImage bitmap = OcrTestPageBitmap(1240, 1754);
    for (int i = 0; i < 5; ++i)
        PaintOcrTestQrCode(bitmap, QStringLiteral("kod-%1").arg(i + 1), 40 + i * 240, 200, 6);
    // Five different codes are on the page, at 40, 280, 520, 760 and 1000 pixels; which four are
    // returned is left open.
    const QList<TOcrQrCode> codes = ScanPageQrCodes(OcrTestImageOf(bitmap, 150), 0);
    EXPECT_EQ(codes.size(), 4);
    QStringList texts = QrCodeTexts(codes);
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 4) << "no code twice";
}

TEST(OcrQrCodeTest, ACodeAtTheEdgeGetsABoxClippedToThePage)
{
    QImage small = OcrTestPageBitmap(400, 300);
    // The code touches the corner, so any margin added around it would go below 0 without
    // clipping.
    PaintOcrTestQrCode(small, QStringLiteral("KSeF"), 0, 0, 6);
    const QList<TOcrQrCode> codes = ScanPageQrCodes(OcrTestImageOf(small, 0), 0);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].Bounds.Left, 0);
    EXPECT_EQ(codes[0].Bounds.Top, 0);
    EXPECT_TRUE(InsidePage(codes[0].Bounds, 400, 300));
}

TEST(OcrQrCodeTest, ScalesDependOnThePageSize)
{
    // The longer side decides. Above 3600 pixels the page is first reduced to that, so 7000 gives
    // 3600 / 7000 and half of it. A longer side of up to 1200 is also tried doubled, one of 1600
    // or more halved.
    const struct {
        int Width, Height;
        QList<double> Scales;
    } cases[] = {{2480, 3508, {1.0, 0.5}}, {5000, 7000, {3600.0 / 7000, 1800.0 / 7000}}, {600, 800, {1.0, 2.0}},
                 {1200, 1000, {1.0, 2.0}}, {1600, 1000, {1.0, 0.5}}};
    for (const auto& c : cases) {
        const QList<double> scales = QrScanScales(c.Width, c.Height);
        ASSERT_EQ(scales.size(), c.Scales.size()) << c.Width << "x" << c.Height;
        for (qsizetype i = 0; i < scales.size(); ++i)
            EXPECT_NEAR(scales[i], c.Scales[i], 1e-9) << c.Width << "x" << c.Height;
    }
}

TEST(OcrQrCodeTest, GrayImageHelpers)
{
    // Averaging down: 4 x 2 to 2 x 1 takes the mean of 2 x 2 blocks.
    TQrGray gray{4, 2, QByteArray("\x00\x0A\x14\x1E\x28\x32\x3C\x46", 8)};
    const TQrGray half = ResampleQrGray(gray, 0.5);
    ASSERT_EQ(half.Width, 2);
    ASSERT_EQ(half.Height, 1);
    EXPECT_EQ(uint8_t(half.Pixels[0]), (0 + 10 + 40 + 50) / 4);
    EXPECT_EQ(uint8_t(half.Pixels[1]), (20 + 30 + 60 + 70) / 4);
    // Enlarging repeats pixels.
    const TQrGray twice = ResampleQrGray(gray, 2);
    // Pixels 0 and 1 repeat the first source value, and pixel 2 begins the second.
    ASSERT_EQ(twice.Width, 8);
    EXPECT_EQ(uint8_t(twice.Pixels[1]), 0);
    EXPECT_EQ(uint8_t(twice.Pixels[2]), 10);

    // The right and bottom edges are excluded: columns 1 and 2 of row 1 remain, with the values 50
    // and 60.
    const TQrGray part = CropQrGray(gray, {1, 1, 3, 2});
    EXPECT_EQ(part.Width, 2);
    EXPECT_EQ(part.Pixels, QByteArray("\x32\x3C", 2));

    TQrGray canvas{6, 6, QByteArray(36, 0)};
    // Corners at 1 and 4 fill the pixels 1 to 3 in both directions, 3 x 3 = 9, so the pixel at (4,
    // 4) stays 0.
    FillQuad(canvas, {TQrPoint{1, 1}, TQrPoint{4, 1}, TQrPoint{4, 4}, TQrPoint{1, 4}});
    int filled = 0;
    for (const char c : canvas.Pixels)
        filled += uint8_t(c) == 255;
    EXPECT_EQ(filled, 9);
    EXPECT_EQ(uint8_t(canvas.Pixels[1 * 6 + 1]), 255);
    EXPECT_EQ(uint8_t(canvas.Pixels[4 * 6 + 4]), 0);
    // A quad reaching past the edges paints only what is inside the image.
    FillQuad(canvas, {TQrPoint{-10, -10}, TQrPoint{20, -10}, TQrPoint{20, 20}, TQrPoint{-10, 20}});
    EXPECT_EQ(canvas.Pixels, QByteArray(36, char(255)));
}

TEST(OcrQrCodeTest, HitsMasksAndParts)
{
    const std::optional<TQrHit> hit =
        BuildQrHit(QStringLiteral("x"), {TQrPoint{100, 100}, TQrPoint{205, 100}, TQrPoint{205, 205}, TQrPoint{100, 205}});
    ASSERT_TRUE(hit);
    // Module 105 / 21 = 5, so the mask reaches 10 pixels further on every side.
    EXPECT_FLOAT_EQ(hit->MaskCorners[0].X, 90);
    EXPECT_FLOAT_EQ(hit->MaskCorners[0].Y, 90);
    EXPECT_FLOAT_EQ(hit->MaskCorners[2].X, 215);
    EXPECT_FLOAT_EQ(hit->MaskCorners[2].Y, 215);
    // A quad only half a pixel wide cannot be a code, so no hit is built.
    EXPECT_FALSE(BuildQrHit(QStringLiteral("x"), {TQrPoint{5, 5}, TQrPoint{5.5f, 5}, TQrPoint{5.5f, 50}, TQrPoint{5, 50}}));

    const QList<TOcrRect> quadrants = QuadrantRects(1000, 2000);
    ASSERT_EQ(quadrants.size(), 8);
    // The halves overlap by a tenth of the page, 450 to 550 here, so that a code on the middle
    // line can still lie whole in one part.
    EXPECT_EQ(quadrants[0], (TOcrRect{0, 0, 550, 2000}));
    EXPECT_EQ(quadrants[1], (TOcrRect{450, 0, 1000, 2000}));
    EXPECT_EQ(quadrants[7], (TOcrRect{450, 900, 1000, 2000}));

    // Centres 12 modules apart or more split the page between them; closer ones do not.
    const QList<TOcrRect> splits =
        TQrPageScan::SplitRects({TQrCenter{100, 100, 5}, TQrCenter{400, 110, 5}, TQrCenter{130, 105, 5}}, 1000, 800);
    // The module size is 5, so 12 modules are 60 pixels. From left to right the centres are 100,
    // 130 and 400: the gap of 30 does not split, the gap of 270 does, halfway at (130 + 400) / 2 =
    // 265.
    EXPECT_EQ(splits, (QList<TOcrRect>{{0, 0, 265, 800}, {265, 0, 1000, 800}}));
    EXPECT_TRUE(TQrPageScan::SplitRects({TQrCenter{100, 100, 5}}, 1000, 800).isEmpty());
}
