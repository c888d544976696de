/*
 * Checks the plain records that recognition works on, using small hand-made values and no engine.
 * Images take four bytes a pixel and are refused when the size and the byte count disagree. Words
 * are gathered into lines and lines into a page, which then gives its text, word count, mean
 * confidence and scaled boxes. The tests share no state, so their order does not matter.
 */
#include "ocr/uOcr.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// One pixel in the byte order blue, green, red; the fourth byte stays as CreateOcrImage filled it.
TOcrImage OneColourImage(uint8_t ABlue, uint8_t AGreen, uint8_t ARed)
{
    TOcrImage image = CreateOcrImage(1, 1, 0);
    image.Pixels[0] = char(ABlue);
    image.Pixels[1] = char(AGreen);
    image.Pixels[2] = char(ARed);
    return image;
}

} // namespace

TEST(OcrRecordsTest, InvalidImagesAreRefusedWithTheirSizes)
{
    // 2 x 2 pixels of four bytes need 16, so this image is one byte short.
    TOcrImage short15;
    short15.Width = 2;
    short15.Height = 2;
    short15.Pixels = QByteArray(15, 0);
    // The pixels stay empty too, yet the message expected below is about the size: a negative side
    // is reported before the bytes are counted.
    TOcrImage negative;
    negative.Width = -1;
    negative.Height = 5;
    const struct {
        const char* Name;
        std::function<void()> Call;
        QString Message;
    } cases[] = {
        {"create 0 x 10", [] { CreateOcrImage(0, 10, 300); }, QStringLiteral("Nieprawidłowy rozmiar obrazu 0 x 10.")},
        {"15 bytes for 2 x 2", [&] { CheckOcrImage(short15); }, QStringLiteral("Obraz 2 x 2 ma 15 bajtów pikseli zamiast 16.")},
        {"gray of a short image", [&] { OcrImageGray(short15); }, QStringLiteral("Obraz 2 x 2 ma 15 bajtów pikseli zamiast 16.")},
        {"negative width", [&] { LimitOcrImageSize(negative, 10); }, QStringLiteral("Nieprawidłowy rozmiar obrazu -1 x 5.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EOcrError>(c.Call), c.Message) << c.Name;

    const TOcrImage white = CreateOcrImage(2, 3, 300);
    EXPECT_EQ(white.Pixels, QByteArray(24, char(255)));
    EXPECT_NO_THROW(CheckOcrImage(white));
}

TEST(OcrRecordsTest, LuminanceWeighsRedGreenAndBlue)
{
    // The single colours give 76 + 149 + 28 = 253, yet white has to reach 255, so rounding each
    // channel before adding them would fail the first row.
    const struct {
        uint8_t B, G, R;
        uint8_t Gray;
    } cases[] = {{255, 255, 255, 255}, {0, 0, 255, 76}, {0, 255, 0, 149}, {255, 0, 0, 28}, {0, 0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(uint8_t(OcrImageGray(OneColourImage(c.B, c.G, c.R)).at(0)), c.Gray)
            << int(c.R) << "," << int(c.G) << "," << int(c.B);
}

TEST(OcrRecordsTest, LimitingTheSizeSamplesNearestPixelsAndScalesDpi)
{
    const TOcrImage big = CreateOcrImage(4000, 3000, 300);
    // The longer side sets the factor: 2000 / 4000 = 0.5, so 3000 rows become 1500 and 300 dpi
    // becomes 150.
    const TOcrLimitedImage half = LimitOcrImageSize(big, 2000);
    EXPECT_EQ(half.Image.Width, 2000);
    EXPECT_EQ(half.Image.Height, 1500);
    EXPECT_EQ(half.Image.Dpi, 150);
    EXPECT_DOUBLE_EQ(half.Factor, 0.5);
    // A limit equal to the longer side changes nothing, and 0 means no limit.
    for (const int limit : {4000, 0}) {
        const TOcrLimitedImage same = LimitOcrImageSize(big, limit);
        EXPECT_EQ(same.Image.Width, 4000) << limit;
        EXPECT_DOUBLE_EQ(same.Factor, 1.0) << limit;
    }

    // Four columns of different colours halved keep columns 1 and 3 (centres 0.5/0.5 -> 1, 1.5/0.5 -> 3).
    TOcrImage stripes = CreateOcrImage(4, 1, 0);
    for (int x = 0; x < 4; ++x)
        stripes.Pixels[x * 4] = char(x * 10);
    const TOcrLimitedImage sampled = LimitOcrImageSize(stripes, 2);
    ASSERT_EQ(sampled.Image.Width, 2);
    EXPECT_EQ(sampled.Image.Pixels.at(0), char(10));
    EXPECT_EQ(sampled.Image.Pixels.at(4), char(30));
}

TEST(OcrRecordsTest, LinesJoinWordsAndAverageKnownConfidences)
{
    // A confidence of -1 means unknown and is left out of the mean; counted in, it would give
    // (91.5 - 1) / 2 = 45.25. The box joins both words: left 10 comes from the first, top 18 from
    // the second.
    const TOcrLine line = MakeOcrLine({MakeOcrWord(QStringLiteral("Faktura"), {10, 20, 80, 40}, 91.5),
                                       MakeOcrWord(QStringLiteral("VAT"), {90, 18, 120, 42}, -1)});
    EXPECT_EQ(line.Text, QStringLiteral("Faktura VAT"));
    EXPECT_DOUBLE_EQ(line.Confidence, 91.5);
    EXPECT_EQ(line.Bounds, (TOcrRect{10, 18, 120, 42}));
    EXPECT_EQ(line.Words.size(), 2);

    const TOcrLine unknown = MakeOcrLine({MakeOcrWord(QStringLiteral("a"), {0, 0, 5, 5}, -1),
                                          MakeOcrWord(QStringLiteral("b"), {6, 0, 9, 5}, -1)});
    EXPECT_DOUBLE_EQ(unknown.Confidence, -1);
    const TOcrLine empty = MakeOcrLine({});
    EXPECT_TRUE(empty.Text.isEmpty());
    EXPECT_EQ(empty.Bounds, TOcrRect{});

    // An upside-down box is left out of the union.
    const TOcrLine skipped = MakeOcrLine({MakeOcrWord(QStringLiteral("x"), {10, 10, 20, 20}, 50),
                                          MakeOcrWord(QStringLiteral("y"), {100, 100, 90, 90}, 70)});
    EXPECT_EQ(skipped.Bounds, (TOcrRect{10, 10, 20, 20}));
    // The word whose box was left out still counts here: (50 + 70) / 2 = 60.
    EXPECT_DOUBLE_EQ(skipped.Confidence, 60);
}

TEST(OcrRecordsTest, PageTextCountsConfidenceAndScale)
{
    TOcrPage page;
    page.Width = 100;
    page.Height = 50;
    page.Lines << MakeOcrLine({MakeOcrWord(QStringLiteral("A"), {1, 2, 3, 4}, 80)})
               << MakeOcrLine({MakeOcrWord(QStringLiteral("B"), {5, 6, 7, 8}, 90),
                               MakeOcrWord(QStringLiteral("C"), {9, 6, 11, 8}, 40)});
    EXPECT_EQ(OcrPageText(page), QStringLiteral("A\r\nB C"));
    EXPECT_EQ(OcrPageText(TOcrPage{}), QString());
    EXPECT_EQ(OcrPageWordCount(page), 3);
    EXPECT_DOUBLE_EQ(OcrPageConfidence(page), 70); // over the words, not the line means (80 and 65)

    // Each factor gets a fresh copy of the page. Zero and negative factors are ignored, so the
    // boxes neither collapse nor turn over.
    for (const double unchanged : {1.0, -3.0, 0.0}) {
        TOcrPage same = page;
        ScaleOcrPage(same, unchanged);
        EXPECT_EQ(same.Width, 100) << unchanged;
        EXPECT_EQ(same.Lines[1].Words[1].Bounds, (TOcrRect{9, 6, 11, 8})) << unchanged;
    }
    ScaleOcrPage(page, 2);
    EXPECT_EQ(page.Width, 200);
    EXPECT_EQ(page.Height, 100);
    EXPECT_EQ(page.Lines[1].Bounds, (TOcrRect{10, 12, 22, 16}));
    EXPECT_EQ(page.Lines[1].Words[1].Bounds, (TOcrRect{18, 12, 22, 16}));
    // Rounding goes to the even neighbour.
    EXPECT_EQ(ScaleRect({1, 3, 5, 7}, 0.5), (TOcrRect{0, 2, 2, 4}));
}

TEST(OcrRecordsTest, EngineKindsByCode)
{
    // The fallback in the first two checks is the other engine, so they pass only if the code
    // itself was recognised. An unknown code returns the fallback.
    EXPECT_EQ(OcrEngineKindFromCode(QStringLiteral("  TesSeract "), TOcrEngineKind::oekWindows), TOcrEngineKind::oekTesseract);
    EXPECT_EQ(OcrEngineKindFromCode(QStringLiteral("WINDOWS"), TOcrEngineKind::oekTesseract), TOcrEngineKind::oekWindows);
    EXPECT_EQ(OcrEngineKindFromCode(QStringLiteral("abbyy"), TOcrEngineKind::oekTesseract), TOcrEngineKind::oekTesseract);
    EXPECT_EQ(OcrEngineKindCaption(TOcrEngineKind::oekTesseract), QStringLiteral("Tesseract"));
    // Outside the enum the caption is empty, while the code throws.
    EXPECT_EQ(OcrEngineKindCaption(static_cast<TOcrEngineKind>(7)), QString());
    EXPECT_THROW(OcrEngineKindCode(static_cast<TOcrEngineKind>(7)), EArgumentOutOfRange);
}
