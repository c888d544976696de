/*
 * Checks how a document file becomes recognised pages: PDF pages with a usable text layer keep
 * their own text, and the rest are rendered and sent to an OCR engine. The tests write small PDFs
 * and images to a temporary directory, then call PdfTextPages for the text layer alone or
 * RecognizeDocumentFile for the whole path. A recording engine and a counting provider show which
 * pages needed OCR and how often an engine was requested. The last group tests the rules
 * underneath without files: joining word pieces, judging text, naming engines and accepting
 * angles.
 */
#include "ocr/tests/OcrTestSupport.h"
#include "ocr/uOcrImageFile.h"
#include "ocr/uOcrPdfText.h"

#include "platform/testing/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Records what it was given; its pages say which engine made them.
class TRecordingOcrEngine : public IOcrEngine {
public:
    TOcrEngineKind Kind() const override { return TOcrEngineKind::oekTesseract; }
    QString Language() const override { return QStringLiteral("pol"); }
    TOcrPage Recognize(const TOcrImage& AImage) override
    {
        CheckOcrImage(AImage);
        // One entry is added per call, so the length of the list tells how many images reached the
        // engine.
        Sizes << QSize(AImage.Width, AImage.Height);
        TOcrPage page;
        page.Engine = TOcrEngineKind::oekTesseract;
        page.Language = QStringLiteral("pol");
        page.Width = AImage.Width;
        page.Height = AImage.Height;
        // The fixed word "ocr" lets a test tell a page made here from one read out of the PDF.
        page.Lines << MakeOcrLine({MakeOcrWord(QStringLiteral("ocr"), {1, 1, 5, 5}, 90)});
        return page;
    }
    QList<QSize> Sizes;
};

// A one-page PDF written by hand, for page properties QPdfWriter cannot set: the page dictionary gets
// APageExtra ("/Rotate 90"); the page shows ten words in a standard font.
QByteArray HandWrittenPdf(const QByteArray& APageExtra)
{
    // PDF coordinates start at the lower left, so 72 720 is near the top of a page 842 points
    // high. The stream must keep its ten words, because the rotation test counts them.
    const QByteArray content = "BT /F1 14 Tf 72 720 Td (Faktura VAT numer jeden dwa trzy cztery piec szesc siedem) Tj ET";
    // The order matters: the entry at index i is written as object i + 1, and references such as
    // "4 0 R" rely on it. The stream's Length is computed from the content, so the text can change
    // without editing a number.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] " + APageExtra
            + " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, since the cross-reference table must
        // point at its first byte.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table also counts the free entry 0, so five objects give "0 6", and the same sum is used
    // for Size in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes: ten digits padded with zeros, then ten more characters
    // including the space before the line end. Without that space readers would look for later
    // entries in the wrong place.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Each test gets a new fixture, so the counter starts at 0 and the engine has no recorded sizes.
class OcrPdfTextTest : public TTempDirTest {
protected:
    TOcrEngineProvider Provider()
    {
        // Each call is counted but returns the same engine, which the fixture also holds, so Sizes
        // can be read after recognition ends. The lambda captures this and must not outlive the
        // fixture.
        return [this]() -> IOcrEnginePtr {
            ++ProviderCalls;
            return Engine;
        };
    }
    std::shared_ptr<TRecordingOcrEngine> Engine = std::make_shared<TRecordingOcrEngine>();
    int ProviderCalls = 0;
};

// The words are painted as pixels, so a PDF page showing this image has no text to extract.
QImage ScanOfText()
{
    QImage scan(600, 300, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter painter(&scan);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.drawText(QPointF(20, 100), QStringLiteral("Skan bez warstwy tekstu"));
    return scan;
}

} // namespace

TEST_F(OcrPdfTextTest, OnlyPagesWithoutUsableTextGoToOcrWithOneEngine)
{
    const QString pdf = Temp.FilePath(QStringLiteral("mieszany.pdf"));
    // The page without text stands between two with text, so a mix-up in the order of the merged
    // pages would show.
    WriteOcrTestPdf(pdf, {[](QPainter& P) { PaintOcrTestWords(P, OcrTestWords(12)); },
                          [](QPainter& P) { P.drawImage(QRectF(0, 0, 595, 842), ScanOfText()); },
                          [](QPainter& P) { PaintOcrTestWords(P, QStringList{"Do", "zapłaty:", "1 230,00", "zł", "słownie"}, 5, 300); }});

    // 300 is the resolution in dots per inch; a limit of 0 pages means no limit, as the three
    // pages returned show.
    const QList<TOcrPage> layer = PdfTextPages(pdf, 300, 0);
    ASSERT_EQ(layer.size(), 3);
    EXPECT_TRUE(layer[0].FromPdfText);
    EXPECT_FALSE(layer[1].FromPdfText);
    EXPECT_TRUE(layer[1].Lines.isEmpty());
    EXPECT_TRUE(layer[2].FromPdfText);
    // A page without usable text still reports its size: 595 x 842 points at 300 dpi is about 2479
    // x 3508 pixels.
    EXPECT_NEAR(layer[1].Width, 2480, 1);
    EXPECT_NEAR(layer[1].Height, 3508, 1);
    EXPECT_EQ(OcrPageWordCount(layer[0]), 12);
    EXPECT_EQ(layer[0].Lines.size(), 2);
    EXPECT_TRUE(layer[0].Lines[0].Text.startsWith(QStringLiteral("Faktura1 sprzedaży2 numer3"))) << layer[0].Lines[0].Text.toStdString();
    // 72 points from the left at 300 dpi; the baseline of the first line 72 points from the top.
    const TOcrRect first = layer[0].Lines[0].Words[0].Bounds;
    EXPECT_NEAR(first.Left, 300, 3);
    // The baseline lies at 72 * 300 / 72 = 300 pixels, so the box has to start above it and reach
    // down to about that line.
    EXPECT_LT(first.Top, 300);
    EXPECT_GT(first.Bottom, 290);
    // Words from the text layer have no recognition score, and -1 marks that.
    EXPECT_DOUBLE_EQ(layer[0].Lines[0].Words[0].Confidence, -1);
    EXPECT_EQ(OcrPageText(layer[2]), QStringLiteral("Do zapłaty: 1 230,00 zł słownie"));

    const QList<TOcrPage> pages = RecognizeDocumentFile(pdf, 0, Provider());
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(ProviderCalls, 1);
    ASSERT_EQ(Engine->Sizes.size(), 1);
    // With equal sizes, coordinates from the text layer and from OCR are on the same scale.
    EXPECT_EQ(Engine->Sizes[0], QSize(layer[1].Width, layer[1].Height)) << "the OCR page has the text layer's pixel size";
    EXPECT_TRUE(pages[0].FromPdfText);
    EXPECT_FALSE(pages[1].FromPdfText);
    EXPECT_EQ(OcrPageText(pages[1]), QStringLiteral("ocr"));
    EXPECT_TRUE(pages[2].FromPdfText);
    EXPECT_EQ(RecognitionEngineCode(pages), QStringLiteral("pdf+tesseract"));
    EXPECT_EQ(RecognitionEngineCaption(RecognitionEngineCode(pages)), QStringLiteral("tekst z pliku PDF i Tesseract"));

    // With the maximum of one page nothing needs OCR and no engine is made.
    ProviderCalls = 0;
    EXPECT_EQ(RecognizeDocumentFile(pdf, 1, Provider()).size(), 1);
    EXPECT_EQ(ProviderCalls, 0);
}

TEST_F(OcrPdfTextTest, AFewWordsOrAMostlyImagePageAreNotTrusted)
{
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // 60 % of an A4 page: 595 x 506 points.
    const auto imagePage = [picture](int AWords) {
        return [picture, AWords](QPainter& P) {
            P.drawImage(QRectF(0, 336, 595, 506), picture);
            PaintOcrTestWords(P, OcrTestWords(AWords), 6, 60);
        };
    };
    const QString pdf = Temp.FilePath(QStringLiteral("progi.pdf"));
    // Two pairs, each with one page below and one above a limit: 4 and 5 words on a plain page, 30
    // and 40 when an image covers most of it.
    WriteOcrTestPdf(pdf, {[](QPainter& P) { PaintOcrTestWords(P, OcrTestWords(4)); },
                          [](QPainter& P) { PaintOcrTestWords(P, OcrTestWords(5)); }, imagePage(30), imagePage(40)});
    const QList<TOcrPage> pages = PdfTextPages(pdf, 300, 0);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_FALSE(pages[0].FromPdfText) << "4 words";
    EXPECT_TRUE(pages[1].FromPdfText) << "5 words";
    EXPECT_FALSE(pages[2].FromPdfText) << "30 words over a large image";
    EXPECT_TRUE(pages[3].FromPdfText) << "40 words over a large image";
    EXPECT_EQ(OcrPageWordCount(pages[3]), 40);
}

TEST_F(OcrPdfTextTest, RotatedWordsAreLeftOutOfTheTextLayer)
{
    const QString pdf = Temp.FilePath(QStringLiteral("obrot.pdf"));
    WriteOcrTestPdf(pdf, {[](QPainter& P) {
        PaintOcrTestWords(P, OcrTestWords(6));
        P.save();
        // Moving the origin before turning makes the word rotate about the point (400, 600). save
        // and restore keep the turn from affecting anything painted later.
        P.translate(400, 600);
        P.rotate(-90);
        P.drawText(QPointF(0, 0), QStringLiteral("PIONOWY"));
        P.restore();
    }});
    const QList<TOcrPage> pages = PdfTextPages(pdf, 300, 0);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].FromPdfText);
    // Only the turned word is dropped; the six level ones remain and are enough for the page to
    // count as text.
    EXPECT_EQ(OcrPageWordCount(pages[0]), 6);
    EXPECT_FALSE(OcrPageText(pages[0]).contains(QStringLiteral("PIONOWY")));
}

TEST_F(OcrPdfTextTest, ARotatedPageIsRecognisedEvenWithAGoodTextLayer)
{
    // An explicit rotation of 0 must behave like none at all, while each quarter turn sends the
    // page to OCR.
    const struct {
        const char* Extra;
        bool FromText;
    } cases[] = {{"", true}, {"/Rotate 0", true}, {"/Rotate 90", false}, {"/Rotate 180", false}, {"/Rotate 270", false}};
    for (const auto& c : cases) {
        const QString pdf = Temp.FilePath(QStringLiteral("obrot.pdf"));
        QFile file(pdf);
        // The same name serves each case, as WriteOnly empties the file first. It is closed before
        // reading so that the buffered bytes are on disk.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HandWrittenPdf(c.Extra));
        file.close();
        const QList<TOcrPage> pages = PdfTextPages(pdf, 300, 0);
        ASSERT_EQ(pages.size(), 1) << c.Extra;
        EXPECT_EQ(pages[0].FromPdfText, c.FromText) << c.Extra;
        // A rejected page returns no words at all, although its text layer holds the same ten.
        EXPECT_EQ(OcrPageWordCount(pages[0]), c.FromText ? 10 : 0) << c.Extra;
    }
}

TEST_F(OcrPdfTextTest, ADocumentThatForbidsCopyingIsRecognisedEntirelyByOcr)
{
    const QString open = Temp.FilePath(QStringLiteral("jawny.pdf"));
    WriteOcrTestPdf(open, {[](QPainter& P) { PaintOcrTestWords(P, OcrTestWords(12)); },
                           [](QPainter& P) { PaintOcrTestWords(P, OcrTestWords(8)); }});
    // Ghostscript (installed by scripts/setup) encrypts it with an owner password and copying forbidden.
    const QString locked = Temp.FilePath(QStringLiteral("zastrzezony.pdf"));
    // The test needs the gs program on the search path and fails without it.
    QProcess gs;
    gs.start(QStringLiteral("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOwnerPassword=wlasciciel",
                                    "-dEncryptionR=3", "-dKeyLength=128", "-dPermissions=-3904",
                                    "-sOutputFile=" + locked, open});
    // A program that did not start or ran longer than 60 seconds makes waitForFinished return
    // false, and exitCode is then not consulted. The error output goes into the failure message.
    ASSERT_TRUE(gs.waitForFinished(60000) && gs.exitCode() == 0) << gs.readAllStandardError().toStdString();

    // The unlocked original is accepted, so the refusal below comes from the locked copy and not
    // from its words.
    EXPECT_TRUE(PdfTextPages(open, 300, 0).first().FromPdfText);
    const QList<TOcrPage> layer = PdfTextPages(locked, 300, 0);
    ASSERT_EQ(layer.size(), 2);
    EXPECT_FALSE(layer[0].FromPdfText);
    EXPECT_FALSE(layer[1].FromPdfText);
    const QList<TOcrPage> pages = RecognizeDocumentFile(locked, 0, Provider());
    ASSERT_EQ(pages.size(), 2);
    // Both pages go through one engine: one request to the provider, two recorded images.
    EXPECT_EQ(ProviderCalls, 1);
    EXPECT_EQ(Engine->Sizes.size(), 2);
    EXPECT_EQ(RecognitionEngineCode(pages), QStringLiteral("tesseract"));
}

TEST_F(OcrPdfTextTest, ImageFilesAndUnreadablePdfsGoStraightToTheEngine)
{
    // The capital extension checks that the file type is recognised regardless of case.
    const QString jpeg = Temp.FilePath(QStringLiteral("skan.JPG"));
    ASSERT_TRUE(ScanOfText().save(jpeg, "JPG"));
    const QList<TOcrPage> pages = RecognizeDocumentFile(jpeg, 0, Provider());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(ProviderCalls, 1);
    // An image file reaches the engine at its own pixel size. value(0) gives an invalid QSize when
    // nothing was recorded, so the check fails without reading past the list.
    EXPECT_EQ(Engine->Sizes.value(0), QSize(600, 300));
    EXPECT_EQ(RecognitionEngineCode(pages), QStringLiteral("tesseract"));

    // A damaged PDF has no text layer; rendering it fails with the renderer's reason.
    const QString broken = Temp.FilePath(QStringLiteral("zly.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 urwany");
    file.close();
    try {
        // Reaching the next line would mean that no exception came, so it reports a failure
        // itself.
        RecognizeDocumentFile(broken, 0, Provider());
        ADD_FAILURE() << "a damaged PDF was recognised";
    } catch (const EOcrError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można odczytać pliku zly.pdf: "))) << e.Message().toStdString();
    }
    // One request came from the image and one from the damaged PDF: the engine was requested even
    // though rendering failed.
    EXPECT_EQ(ProviderCalls, 2);

    try {
        // A provider may return a null pointer, which has to end in a readable error.
        RecognizeDocumentFile(jpeg, 0, [] { return IOcrEnginePtr(); });
        ADD_FAILURE() << "no engine was accepted";
    } catch (const EOcrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak silnika rozpoznawania tekstu."));
    }
}

TEST(OcrPdfTextRulesTest, TouchingPiecesBecomeOneWord)
{
    const struct {
        const char* Name;
        int SecondLeft;
    } cases[] = {{"gap 4 of allowed 40 / 8", 104}, {"gap 5", 105}, {"gap 6", 106}, {"overlap", 95}};
    for (const auto& c : cases) {
        // The pieces are passed in the wrong order, so they must be sorted by their left edge
        // first. "Fak" is 40 pixels high and ends at 100: 40 / 8 allows a gap of 5, so a second
        // piece at 105 still joins and one at 106 does not.
        const QList<TOcrWord> merged =
            MergeTouching({MakeOcrWord(QStringLiteral("tura"), {c.SecondLeft, 12, c.SecondLeft + 50, 48}, -1),
                           MakeOcrWord(QStringLiteral("Fak"), {40, 10, 100, 50}, -1)});
        const bool joined = c.SecondLeft <= 105;
        ASSERT_EQ(merged.size(), joined ? 1 : 2) << c.Name;
        if (joined) {
            EXPECT_EQ(merged[0].Text, QStringLiteral("Faktura")) << c.Name;
            // The joined box encloses both pieces: with the second at 104 it runs from 40 to 154
            // and keeps the taller piece's top and bottom.
            EXPECT_EQ(merged[0].Bounds, (TOcrRect{40, 10, c.SecondLeft + 50, 50})) << c.Name;
        } else {
            EXPECT_EQ(merged[0].Text, QStringLiteral("Fak")) << c.Name;
            EXPECT_EQ(merged[1].Text, QStringLiteral("tura")) << c.Name;
        }
    }
    // A flat box still allows a gap of one pixel.
    EXPECT_EQ(MergeTouching({MakeOcrWord(QStringLiteral("a"), {0, 0, 10, 3}, -1), MakeOcrWord(QStringLiteral("b"), {11, 0, 20, 3}, -1)}).size(), 1);
    // 3 / 8 is 0 in whole numbers, so the minimum of 1 applies, and this gap of 2 keeps the words
    // apart.
    EXPECT_EQ(MergeTouching({MakeOcrWord(QStringLiteral("a"), {0, 0, 10, 3}, -1), MakeOcrWord(QStringLiteral("b"), {12, 0, 20, 3}, -1)}).size(), 2);
}

TEST(OcrPdfTextRulesTest, TextMustBeMostlyLettersWithFewStrangeCharacters)
{
    // Six private-use characters and four letters: too few letters and too many strange characters
    // at once.
    const QString privateUse = QString(QChar(0xE001)).repeated(6) + QStringLiteral("abcd");
    // Two strange characters in 21 are about 9.5 % and fail, while one in 20 is 5 % and passes, so
    // the limit lies between them.
    const QString twoReplacements = QStringLiteral("abcdefghijklmnopqrs") + QChar(0xFFFD) + QChar(0xFFFD);
    const QString oneReplacement = QStringLiteral("abcdefghijklmnopqrs") + QChar(0xFFFD);
    const struct {
        const char* Name;
        QString Text;
        // Half the characters being letters is enough: "ab.," has 2 of 4 and passes, while the
        // punctuation case has 2 of 11 apart from spaces.
        bool Passes;
    } cases[] = {{"words", QStringLiteral("Faktura VAT nr 12/2026"), true},
                 {"blank", QStringLiteral("  \t "), false},
                 {"punctuation", QStringLiteral("--- ... ,,, ab"), false},
                 {"half letters", QStringLiteral("ab.,"), true},
                 {"private use", privateUse, false},
                 {"one in twenty", oneReplacement, true},
                 {"two in twenty-one", twoReplacements, false},
                 {"Polish letters", QStringLiteral("zażółć gęślą jaźń"), true}};
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeText(c.Text), c.Passes) << c.Name;
}

TEST(OcrPdfTextRulesTest, EngineCodesAndCaptions)
{
    TOcrPage text;
    text.FromPdfText = true;
    // A page with default values counts as read by Windows OCR, so no engine is set here. For the
    // text page FromPdfText decides and its engine is ignored.
    TOcrPage windows;
    TOcrPage tesseract;
    tesseract.Engine = TOcrEngineKind::oekTesseract;
    EXPECT_EQ(RecognitionEngineCode({text, text}), QStringLiteral("pdf"));
    EXPECT_EQ(RecognitionEngineCode({text, windows}), QStringLiteral("pdf+windows"));
    // Pages of the same kind add their name once.
    EXPECT_EQ(RecognitionEngineCode({tesseract, tesseract}), QStringLiteral("tesseract"));
    EXPECT_EQ(RecognitionEngineCode({}), QString());

    // Codes are matched without regard to case, and an empty code gets the Windows OCR caption.
    const struct {
        const char* Code;
        const char* Caption;
    } cases[] = {{"pdf", "tekst z pliku PDF"},          {"PDF", "tekst z pliku PDF"},
                 {"pdf+tesseract", "tekst z pliku PDF i Tesseract"}, {"PDF+windows", "tekst z pliku PDF i Windows OCR"},
                 {"", "Windows OCR"},                   {"tesseract", "Tesseract"}};
    for (const auto& c : cases)
        EXPECT_EQ(RecognitionEngineCaption(QString::fromUtf8(c.Code)), QString::fromUtf8(c.Caption)) << c.Code;
    // Angles are in radians and wrap round: 6.27 is only about 0.013 short of a full turn, so it
    // counts as level. The limit lies between 0.019 and 0.03, and 1.5708 is a quarter turn.
    EXPECT_TRUE(IsHorizontalAngle(0.019f));
    EXPECT_TRUE(IsHorizontalAngle(6.27f));
    EXPECT_FALSE(IsHorizontalAngle(0.03f));
    EXPECT_FALSE(IsHorizontalAngle(1.5708f));
}
