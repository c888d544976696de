#include "ocr/uOcrSettings.h"
#include "ocr/uOcrWindows.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class OcrSettingsTest : public TTempDirTest {
protected:
    // Each test starts from a registry file of its own that does not exist yet, so nothing stored
    // by another test or by the user can change the defaults.
    void SetUp() override { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
    // Also undoes the second redirection made by the unwritable registry test.
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
};

// Hands the image width back in the page, so a test can tell which image a page came from and in
// what order they were read.
class TCountingOcrEngine : public IOcrEngine {
public:
    TOcrEngineKind Kind() const override { return TOcrEngineKind::oekTesseract; }
    QString Language() const override { return QStringLiteral("pol"); }
    TOcrPage Recognize(const TOcrImage& AImage) override
    {
        // Width 13 is the agreed failure. It throws before Calls is raised, so Calls counts
        // finished pages and not attempts.
        if (AImage.Width == 13)
            throw EOcrError(QStringLiteral("obraz 13"));
        TOcrPage page;
        page.Width = AImage.Width;
        ++Calls;
        return page;
    }
    int Calls = 0;
};

} // namespace

TEST_F(OcrSettingsTest, NoStoredSettingsGiveTesseractInPolishRecognisedAfterScans)
{
    const TOcrSettings settings = LoadOcrSettings();
    EXPECT_EQ(settings.Engine, TOcrEngineKind::oekTesseract);
    EXPECT_EQ(settings.Language, QStringLiteral("pl"));
    EXPECT_TRUE(settings.TesseractFolder.isEmpty());
    EXPECT_EQ(settings.Recognition, TOcrRecognitionMode::ormOnDemandAndScan);
}

TEST_F(OcrSettingsTest, StoredValuesAreReadLeniently)
{
    // Each row stores one value and checks the one field it feeds. Case and outer spaces do not
    // matter, and unknown values fall back: "fr" to "pl", "abbyy" to Tesseract, "zawsze" to on
    // demand and after scans. The folder loses its outer spaces but keeps the inner one and its
    // case.
    const struct {
        const char* Name;
        const char* Stored;
        std::function<bool(const TOcrSettings&)> Check;
    } cases[] = {
        {"Jezyk", " DE ", [](const TOcrSettings& S) { return S.Language == QLatin1String("de"); }},
        {"Jezyk", "fr", [](const TOcrSettings& S) { return S.Language == QLatin1String("pl"); }},
        {"Jezyk", "", [](const TOcrSettings& S) { return S.Language == QLatin1String("pl"); }},
        {"Silnik", "TESSERACT", [](const TOcrSettings& S) { return S.Engine == TOcrEngineKind::oekTesseract; }},
        {"Silnik", "windows", [](const TOcrSettings& S) { return S.Engine == TOcrEngineKind::oekWindows; }},
        {"Silnik", "abbyy", [](const TOcrSettings& S) { return S.Engine == TOcrEngineKind::oekTesseract; }},
        {"Rozpoznawanie", "automatycznie", [](const TOcrSettings& S) { return S.Recognition == TOcrRecognitionMode::ormAutomatic; }},
        {"Rozpoznawanie", "Na-Zadanie", [](const TOcrSettings& S) { return S.Recognition == TOcrRecognitionMode::ormOnDemand; }},
        {"Rozpoznawanie", "zawsze", [](const TOcrSettings& S) { return S.Recognition == TOcrRecognitionMode::ormOnDemandAndScan; }},
        {"KatalogTesseract", "  /opt/ocr dane  ", [](const TOcrSettings& S) { return S.TesseractFolder == QLatin1String("/opt/ocr dane"); }},
    };
    for (const auto& c : cases) {
        // Without this the value of an earlier row would stay beside the new one, and a row would
        // no longer be tested against defaults alone.
        TUserRegistry::DeleteKey(OcrSettingsKey);
        TUserRegistry::WriteString(OcrSettingsKey, QString::fromUtf8(c.Name), QString::fromUtf8(c.Stored));
        EXPECT_TRUE(c.Check(LoadOcrSettings())) << c.Name << " = \"" << c.Stored << "\"";
    }
}

TEST_F(OcrSettingsTest, SavedSettingsAreNormalisedAndReadBack)
{
    TOcrSettings settings;
    settings.Engine = TOcrEngineKind::oekWindows;
    // A language outside the supported ones, to be stored as "pl".
    settings.Language = QStringLiteral("fr");
    settings.TesseractFolder = QStringLiteral(" /opt/tess ");
    settings.Recognition = TOcrRecognitionMode::ormAutomatic;
    SaveOcrSettings(settings);
    // The raw values are read past LoadOcrSettings, whose own lenient reading would hide a value
    // that was saved without being normalised.
    EXPECT_EQ(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("Silnik"), {}), QStringLiteral("windows"));
    EXPECT_EQ(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("Jezyk"), {}), QStringLiteral("pl"));
    EXPECT_EQ(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("KatalogTesseract"), {}), QStringLiteral("/opt/tess"));
    EXPECT_EQ(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("Rozpoznawanie"), {}), QStringLiteral("automatycznie"));
    const TOcrSettings loaded = LoadOcrSettings();
    EXPECT_EQ(loaded.Engine, TOcrEngineKind::oekWindows);
    EXPECT_EQ(loaded.TesseractFolder, QStringLiteral("/opt/tess"));
    EXPECT_EQ(loaded.Recognition, TOcrRecognitionMode::ormAutomatic);
}

TEST_F(OcrSettingsTest, AnUnwritableRegistryRaisesThePolishMessage)
{
    // The registry file would have to live under a plain file, which no folder can be made in.
    QFile blocker(Temp.FilePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("plik/Rejestr.ini")));
    try {
        // The default settings are valid, so the write is the one thing that can fail here.
        SaveOcrSettings(DefaultOcrSettings());
        ADD_FAILURE() << "the settings were reported saved";
    } catch (const EOcrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie można zapisać ustawień rozpoznawania tekstu w rejestrze."));
    }
}

TEST_F(OcrSettingsTest, RecognitionOnAddingFollowsTheModeAndTheSource)
{
    // Scan is the answer expected for a scanned document (second argument true), File the one for
    // a document added from a file.
    const struct {
        TOcrRecognitionMode Mode;
        bool Scan, File;
    } cases[] = {{TOcrRecognitionMode::ormOnDemand, false, false},
                 {TOcrRecognitionMode::ormOnDemandAndScan, true, false},
                 {TOcrRecognitionMode::ormAutomatic, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(RecognizeOnAdd(c.Mode, true), c.Scan) << OcrRecognitionModeCode(c.Mode).toStdString();
        EXPECT_EQ(RecognizeOnAdd(c.Mode, false), c.File) << OcrRecognitionModeCode(c.Mode).toStdString();
    }
    EXPECT_EQ(OcrRecognitionModeCaption(TOcrRecognitionMode::ormOnDemand), QStringLiteral("Tylko na żądanie (przycisk „Rozpoznaj”)"));
}

TEST_F(OcrSettingsTest, WindowsOcrIsHonestlyUnavailable)
{
    // The list has a fixed order, Windows first and Tesseract second, and an engine that cannot be
    // used is still listed, with the reason as its description.
    const QList<TOcrEngineStatus> statuses = OcrEngineStatuses(DefaultOcrSettings());
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0].Kind, TOcrEngineKind::oekWindows);
    EXPECT_FALSE(statuses[0].Available);
    EXPECT_EQ(statuses[0].Description, QStringLiteral("Windows OCR wymaga systemu Windows 10 lub 11."));
    EXPECT_EQ(OcrEngineStatusCaption(statuses[0]), QStringLiteral("Niedostępny"));
    EXPECT_EQ(statuses[1].Kind, TOcrEngineKind::oekTesseract);
    EXPECT_TRUE(statuses[1].Available) << statuses[1].Description.toStdString();
    EXPECT_EQ(OcrEngineStatusCaption(statuses[1]), QStringLiteral("Dostępny"));
    EXPECT_TRUE(TWindowsOcrEngine::AvailableLanguages().isEmpty());

    try {
        CreateOcrEngine(TOcrEngineKind::oekWindows, DefaultOcrSettings());
        ADD_FAILURE() << "a Windows engine was made";
    } catch (const EOcrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Silnik Windows OCR jest niedostępny: Windows OCR wymaga systemu Windows 10 lub 11."));
    }
    // Made directly, the engine raises nothing until Recognize is called; CreateOcrEngine above
    // refuses it beforehand and puts its own words in front of the same reason.
    TWindowsOcrEngine direct(QStringLiteral(" pl "));
    EXPECT_EQ(direct.Language(), QStringLiteral("pl"));
    try {
        direct.Recognize(CreateOcrImage(5, 5, 300));
        ADD_FAILURE() << "Windows OCR pretended to recognise";
    } catch (const EOcrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Windows OCR wymaga systemu Windows 10 lub 11."));
    }
    // An empty image has to fail as well; just the type is checked, so either the image or the
    // system may be the reason given.
    EXPECT_THROW(direct.Recognize(TOcrImage{}), EOcrError);

    // Without a kind argument the engine comes from the settings, and the setting "pl" becomes the
    // Tesseract code "pol".
    const IOcrEnginePtr tesseract = CreateOcrEngine(DefaultOcrSettings());
    ASSERT_TRUE(tesseract);
    EXPECT_EQ(tesseract->Kind(), TOcrEngineKind::oekTesseract);
    EXPECT_EQ(tesseract->Language(), QStringLiteral("pol"));

    // A wrong folder is reported when the engine is made, not at the first page. The message goes
    // on with a path that differs from run to run, so its beginning is compared.
    TOcrSettings missingFolder;
    missingFolder.TesseractFolder = Temp.FilePath(QStringLiteral("brak"));
    try {
        CreateOcrEngine(missingFolder);
        ADD_FAILURE() << "an engine over a missing folder was made";
    } catch (const EOcrError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Silnik Tesseract jest niedostępny: Katalog "))) << e.Message().toStdString();
    }
}

TEST_F(OcrSettingsTest, WindowsLanguageTagsResolveExactFirstThenByRegion)
{
    // An exact match wins even when it comes later in the list: "pl" over "pl-PL", "pl" gives
    // "pl". Failing that, the part before the hyphen is compared whole, so "pl" finds "pl-PL" and
    // "pl-PL" finds "pl", but "p" finds nothing. The answer keeps the installed spelling
    // ("EN-US"), and no match gives an empty string.
    const struct {
        const char* Language;
        QStringList Installed;
        const char* Tag;
    } cases[] = {
        {"pl", {"en-US", "pl-PL"}, "pl-PL"}, {"PL", {"en-US", "pl-PL"}, "pl-PL"}, {"de", {"en-US", "pl-PL"}, ""},
        {"pl-PL", {"pl"}, "pl"},             {"pl", {"pl-PL", "pl"}, "pl"},       {"", {"pl"}, ""},
        {" en-us ", {"EN-US"}, "EN-US"},     {"p", {"pl-PL"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWindowsOcrEngine::ResolveLanguage(QString::fromUtf8(c.Language), c.Installed), QString::fromUtf8(c.Tag))
            << c.Language << " over " << c.Installed.join(QLatin1Char(',')).toStdString();
}

TEST_F(OcrSettingsTest, RecognisingImagesNeedsAnEngineAndStopsAtTheFirstFailure)
{
    try {
        RecognizeImages(nullptr, {CreateOcrImage(1, 1, 0)});
        ADD_FAILURE() << "no engine was accepted";
    } catch (const EOcrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak silnika rozpoznawania tekstu."));
    }
    auto engine = std::make_shared<TCountingOcrEngine>();
    // No images give no pages and no error, and leave Calls at 0.
    EXPECT_TRUE(RecognizeImages(engine, {}).isEmpty());
    const QList<TOcrPage> pages = RecognizeImages(engine, {CreateOcrImage(3, 1, 0), CreateOcrImage(5, 1, 0)});
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].Width, 3);
    EXPECT_EQ(pages[1].Width, 5);
    // The first image is read, the second throws and the third is not reached. Together with the
    // two pages above that makes Calls 3; going on after the failure would make it 4.
    EXPECT_THROW(RecognizeImages(engine, {CreateOcrImage(3, 1, 0), CreateOcrImage(13, 1, 0), CreateOcrImage(5, 1, 0)}),
                 EOcrError);
    EXPECT_EQ(engine->Calls, 3);
}
