/*
 * Runs the Tesseract engine against the library and the Polish data installed on the machine. The
 * early tests follow a setting on its way to the engine: the language becomes a three-letter code,
 * the folder is looked up among the defaults, and availability is judged by the data files found.
 * The later ones recognise painted pages, fail on broken data and stop a running recognition from
 * another thread. The common data folder is a process-wide setting, so the fixture moves it into
 * the temporary folder before each test and clears it afterwards.
 */
#include "ocr/tests/OcrTestSupport.h"
#include "platform/testing/TestEnvironment.h"
#include "ocr/uOcrTesseract.h"

#include "db/uAppDataDirectory.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString DebianTesseractFolder = QStringLiteral("/usr/share/tesseract-ocr/5");

class OcrTesseractTest : public TTempDirTest {
protected:
    // Download folders are searched before the packaged data, so a Tesseract downloaded on this
    // machine would otherwise change which folder is resolved. The new folder is not created here,
    // so it offers no data until a test makes some.
    void SetUp() override { SetCommonAppDataFolder(Temp.FilePath(QStringLiteral("common"))); }
    void TearDown() override { SetCommonAppDataFolder(QString()); }

    // A Tesseract folder whose "tessdata" holds empty data files of the languages (the list reads names only).
    QString DataFolder(const QString& AName, const QStringList& ALanguages)
    {
        const QString folder = Temp.FilePath(AName);
        QDir().mkpath(folder + QStringLiteral("/tessdata"));
        for (const QString& language : ALanguages) {
            QFile file(folder + QStringLiteral("/tessdata/") + language + QStringLiteral(".traineddata"));
            // ASSERT_TRUE would not compile here, because it returns without a value and this
            // method returns a string.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return folder;
    }
};

TOcrImage InvoicePage(int32_t ADpi)
{
    // The top of an A4 page: recognition time grows with the area, the rules do not.
    QImage page = OcrTestPageBitmap(2480, 900);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is in pixels, so the letters are the same for every ADpi; the resolution is merely
    // noted in the image, which lets a test compare 300 with 0.
    font.setPixelSize(60);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(250, 400), QStringLiteral("FAKTURA VAT 12/2026"));
    painter.drawText(QPointF(250, 600), QStringLiteral("Do zapłaty: 1 230,00 zł"));
    painter.end();
    return OcrTestImageOf(page, ADpi);
}

// A whole A4 page of text lines: recognition takes seconds.
TOcrImage DensePage()
{
    QImage page = OcrTestPageBitmap(2480, 3508);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The last baseline is 120 + 59 * 56 = 3424, still inside the 3508 rows.
    for (int line = 0; line < 60; ++line)
        painter.drawText(QPointF(150, 120 + line * 56),
                         QStringLiteral("Pozycja %1: usługa transportowa, netto 1 230,00 zł, VAT 23%, razem 1 512,90 zł").arg(line + 1));
    painter.end();
    return OcrTestImageOf(page, 300);
}

} // namespace

TEST_F(OcrTesseractTest, PackagedPolishDataIsAvailableByDefault)
{
    QString reason;
    // An empty folder means the default search. The reason is filled on success too, with the
    // version, language and folder compared below.
    ASSERT_TRUE(TTesseractOcrEngine::Availability(QString(), QStringLiteral("pl"), reason)) << reason.toStdString();
    const QString version = TTesseractLibrary::Load(TTesseractLibrary::LinkedPath()).Version();
    EXPECT_TRUE(version.startsWith(QLatin1String("5."))) << version.toStdString();
    EXPECT_EQ(reason, QStringLiteral("Tesseract %1, język pol (katalog /usr/share/tesseract-ocr/5).").arg(version));
    EXPECT_EQ(TTesseractOcrEngine::ResolveFolder(QString()), DebianTesseractFolder);
    EXPECT_EQ(TTesseractOcrEngine::LibraryVersion(DebianTesseractFolder), version);
}

TEST_F(OcrTesseractTest, LanguagesOfAFolderLeaveOutOrientationData)
{
    // The files are made in the order pol, osd, eng; the answer comes back sorted and without osd.
    EXPECT_EQ(TTesseractOcrEngine::DataLanguages(DataFolder(QStringLiteral("three"), {"pol", "osd", "eng"})),
              (QStringList{"eng", "pol"}));
    EXPECT_TRUE(TTesseractOcrEngine::DataLanguages(Temp.FilePath(QStringLiteral("missing"))).isEmpty());

    const QString polish = DataFolder(QStringLiteral("polish"), {"pol"});
    QString reason;
    EXPECT_FALSE(TTesseractOcrEngine::Availability(polish, QStringLiteral("en"), reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("nie ma danych języka eng (") + polish + QStringLiteral("/tessdata/eng.traineddata;")))
        << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(QStringLiteral("zainstalowane: pol)."))) << reason.toStdString();

    // The slash at the end of the name stays in the returned path, as if the user had typed it in
    // the setting.
    const QString empty = DataFolder(QStringLiteral("empty/"), {});
    EXPECT_FALSE(TTesseractOcrEngine::Availability(empty, QStringLiteral("pl"), reason));
    EXPECT_TRUE(reason.endsWith(QStringLiteral("zainstalowane: brak)."))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("empty//"))) << "a trailing slash of the setting is dropped";

    // This folder is never made. The spaces put round it in the call must be gone from the
    // message.
    const QString nowhere = Temp.FilePath(QStringLiteral("nowhere"));
    EXPECT_FALSE(TTesseractOcrEngine::Availability(QStringLiteral("  ") + nowhere + QStringLiteral(" "), QStringLiteral("pl"), reason));
    EXPECT_EQ(reason, QStringLiteral("Katalog %1 nie zawiera danych Tesseract (tessdata).").arg(nowhere));
}

TEST_F(OcrTesseractTest, DownloadFoldersComeBeforeThePackagedData)
{
    const QString download = Temp.FilePath(QStringLiteral("common/QEV Software/Tesseract"));
    const QStringList defaults = TTesseractOcrEngine::DefaultFolders();
    // Stops the test here if the list is too short, since first() and last() below need entries.
    ASSERT_GE(defaults.size(), 3);
    EXPECT_TRUE(defaults.first().endsWith(QLatin1String("/Tesseract")));
    EXPECT_EQ(TTesseractOcrEngine::DownloadFolders().first(), download);
    EXPECT_EQ(defaults.last(), DebianTesseractFolder);
    EXPECT_EQ(defaults.indexOf(download), 1);

    // An empty "tessdata" is enough for the folder to be chosen; its languages are not looked at
    // in this step. The library is still the linked one, although the folder holds no library
    // file.
    QDir().mkpath(download + QStringLiteral("/tessdata"));
    EXPECT_EQ(TTesseractOcrEngine::ResolveFolder(QString()), download);
    EXPECT_EQ(TTesseractOcrEngine::FindLibrary(download), TTesseractLibrary::LinkedPath());
    EXPECT_TRUE(TTesseractOcrEngine::FindLibrary(Temp.Path()).isEmpty());
}

TEST_F(OcrTesseractTest, LanguageCodes)
{
    // Two-letter codes become three-letter ones whatever their case, outer spaces or, for Polish,
    // region. A value without a mapping, such as "fr-CA", comes back unchanged with its case kept.
    const struct {
        const char* Setting;
        const char* Code;
    } cases[] = {{"pl", "pol"}, {"PL-pl", "pol"}, {"pl-PL", "pol"}, {" uk ", "ukr"}, {"pol", "pol"},
                 {"fr-CA", "fr-CA"}, {"de", "deu"}, {"cs", "ces"}, {"EN", "eng"}};
    for (const auto& c : cases)
        EXPECT_EQ(TTesseractOcrEngine::LanguageCode(QString::fromUtf8(c.Setting)), QString::fromUtf8(c.Code)) << c.Setting;
}

TEST_F(OcrTesseractTest, OnlyTheLinkedLibraryIsTaken)
{
    const QString linked = TTesseractLibrary::LinkedPath();
    ASSERT_FALSE(linked.isEmpty());
    // The addresses are compared: loading the same path twice has to give the same object, not a
    // second copy.
    EXPECT_EQ(&TTesseractLibrary::Load(linked), &TTesseractLibrary::Load(linked));

    const QString missing = Temp.FilePath(QStringLiteral("libtesseract.so"));
    try {
        TTesseractLibrary::Load(missing);
        ADD_FAILURE() << "a missing file was taken";
    } catch (const EOcrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak biblioteki Tesseract %1.").arg(missing));
    }
    // The same path now exists, so the call gets past the missing-file error and fails at loading.
    // This step must follow the one above, which needs the file to be absent. The end of the
    // message varies, so its beginning is compared.
    QFile planted(missing);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("not a library");
    planted.close();
    try {
        TTesseractLibrary::Load(missing);
        ADD_FAILURE() << "a file from a folder was taken as the library";
    } catch (const EOcrError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można wczytać biblioteki Tesseract %1: ").arg(missing)))
            << e.Message().toStdString();
    }
}

TEST_F(OcrTesseractTest, RecognisesAPaintedInvoicePage)
{
    TTesseractOcrEngine engine(QString(), QStringLiteral("pl"));
    EXPECT_EQ(engine.Folder(), DebianTesseractFolder);
    EXPECT_EQ(engine.Language(), QStringLiteral("pol"));
    const TOcrImage image = InvoicePage(300);
    const TOcrPage page = engine.Recognize(image);
    EXPECT_EQ(page.Engine, TOcrEngineKind::oekTesseract);
    EXPECT_EQ(page.Language, QStringLiteral("pol"));
    EXPECT_EQ(page.Width, 2480);
    EXPECT_EQ(page.Height, 900);
    const QString text = OcrPageText(page);
    EXPECT_TRUE(text.contains(QStringLiteral("FAKTURA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 230,00"))) << text.toStdString();
    ASSERT_GE(page.Lines.size(), 2);
    // Boxes must lie inside the image and have a width, and each word needs a real confidence from
    // 0 to 100; the -1 for unknown would fail.
    for (const TOcrLine& line : page.Lines)
        for (const TOcrWord& word : line.Words) {
            EXPECT_GE(word.Bounds.Left, 0);
            EXPECT_GE(word.Bounds.Top, 0);
            EXPECT_LE(word.Bounds.Right, page.Width);
            EXPECT_LE(word.Bounds.Bottom, page.Height);
            EXPECT_LT(word.Bounds.Left, word.Bounds.Right);
            EXPECT_GE(word.Confidence, 0);
            EXPECT_LE(word.Confidence, 100);
        }
    // The first line sits where it was painted (baseline 400, 60-pixel letters).
    EXPECT_NEAR(page.Lines.first().Bounds.Top, 355, 15);

    // Without a resolution the image is recognised as 300 dpi: the same words in the same places.
    const TOcrPage unknownDpi = engine.Recognize(InvoicePage(0));
    EXPECT_EQ(OcrPageText(unknownDpi), text);
    EXPECT_EQ(unknownDpi.Lines.first().Bounds, page.Lines.first().Bounds);

    // A bad image is refused before the engine sees it; the engine still works afterwards.
    TOcrImage bad = image;
    // 2480 x 900 x 4 = 8,928,000 bytes are needed, and one is now missing.
    bad.Pixels.chop(1);
    EXPECT_THROW(engine.Recognize(bad), EOcrError);
    EXPECT_EQ(OcrPageText(engine.Recognize(image)), text);
}

TEST_F(OcrTesseractTest, DataThatTesseractCannotReadFailsAtFirstRecognition)
{
    const QString folder = Temp.FilePath(QStringLiteral("broken"));
    QDir().mkpath(folder + QStringLiteral("/tessdata"));
    QFile data(folder + QStringLiteral("/tessdata/pol.traineddata"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(64, 'x'));
    data.close();
    // Making the engine succeeds, because a file of the right name is there; its contents are
    // first read by Recognize.
    TTesseractOcrEngine engine(folder, QStringLiteral("pl"));
    // The second attempt checks that a failed start is not taken for a finished one: it has to
    // report the same error again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            engine.Recognize(CreateOcrImage(10, 10, 300));
            ADD_FAILURE() << "broken data was taken";
        } catch (const EOcrError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Tesseract nie wczytał danych języka pol z katalogu %1/tessdata.").arg(folder));
        }
    }
}

// "Przerwij" of the work: recognition stops between words, long before the page would be read, keeps nothing,
// and the engine reads the next page whole.
TEST_F(OcrTesseractTest, AStopRequestEndsRecognitionBetweenWords)
{
    TTesseractOcrEngine engine(QString(), QStringLiteral("pl"));
    const TOcrImage small = InvoicePage(300);
    // The text to compare with after the stop. This run also gets the language data loaded before
    // the clock starts.
    const QString text = OcrPageText(engine.Recognize(small));
    const TOcrImage dense = DensePage();
    TWorkCancelToken token;
    // Written by the stopper thread and read by this one.
    std::atomic<qint64> cancelledAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread stopper([&] {
        // Half a second lets recognition get under way. The dense page has to take longer than
        // that, or it would finish and nothing would be thrown.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Noted before the request, so the whole reaction time is counted.
        cancelledAt = clock.elapsed();
        token.Cancel();
    });
    {
        // Recognize takes no token; it finds the one set by this scope. The token stays cancelled,
        // so the scope must close before the next pages are read, or they would be stopped too.
        TWorkCancelScope scope(token);
        EXPECT_THROW(engine.Recognize(dense), EOcrCancelled);
    }
    // Taken before the join, so waiting for the thread is not counted as recognition time.
    const qint64 ended = clock.elapsed();
    // A thread that is still joinable when destroyed ends the program, so nothing between its
    // start and this line may leave the test early; that is why EXPECT_THROW is used above and not
    // ASSERT_THROW.
    stopper.join();
    EXPECT_EQ(OcrPageText(engine.Recognize(small)), text);
    // Judged against the page read whole on the same machine at the same time, not against a wall time.
    QElapsedTimer whole;
    whole.start();
    engine.Recognize(dense);
    EXPECT_TRUE(EndedByTheStopRequest(cancelledAt.load(), ended, whole.elapsed()))
        << "recognition went on " << (ended - cancelledAt.load()) << " ms after the request, the whole page takes " << whole.elapsed() << " ms";
}
