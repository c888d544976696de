/*
 * Drives the OCR settings window through its three jobs: checking and storing the settings, trying
 * an engine on a file, and downloading the Tesseract package. Each test redirects the registry and
 * the common data folder into its own temporary folder, and downloads come from loopback servers.
 * A download runs on after DownloadTesseract returns, so the tests turn the event loop with
 * WaitForDownload and judge the statuses it gathered. The last part registers a sample of the
 * window for the window catalog.
 */
#include "archive/windows/uOcrSettingsForm.h"

#include "ArchiveTestSupport.h"
#include "archive/windows/uOcrTesseractSetup.h"
#include "db/uAppDataDirectory.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <zip.h>

namespace {

class OcrSettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetCommonAppDataFolder(Temp.FilePath(QStringLiteral("wspolne")));
        // The package is shared by the whole process, so the one in force is kept here and put
        // back after the test.
        FSaved = TTesseractSetup::Package();
    }
    void TearDown() override
    {
        // Work left in the pool is finished first, since it could still use the package and the
        // folders that the next lines put back.
        QThreadPool::globalInstance()->waitForDone();
        TTesseractSetup::SetPackage(FSaved);
        SetCommonAppDataFolder(QString());
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
    bool Stored() const { return TUserRegistry::KeyExists(OcrSettingsKey); }
    // Runs the event loop until the window's download has ended (or 20 s passed), noting every status.
    QStringList WaitForDownload(TfrmOcrSettings& AWindow, const std::function<void(const QStringList&)>& AOnStatus = {})
    {
        QStringList seen;
        QElapsedTimer timer;
        timer.start();
        // Running out of time is not reported here: the loop just ends, so callers check the final
        // status themselves. Equal statuses in a row are noted once, but the closing one is added
        // after the loop in any case and may stand twice.
        while (AWindow.IsDownloading() && timer.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (seen.isEmpty() || seen.last() != AWindow.StatusText()) {
                seen << AWindow.StatusText();
                if (AOnStatus)
                    AOnStatus(seen);
            }
        }
        seen << AWindow.StatusText();
        return seen;
    }

    TTempDir Temp;

private:
    TTesseractPackage FSaved;
};

TEST_F(OcrSettingsFormTest, SettingsAreCheckedBeforeTheyAreStored)
{
    TfrmOcrSettings window;
    TOcrSettings s = DefaultOcrSettings();
    // A language that the list does not offer falls back to polski instead of leaving the combo
    // empty.
    s.Language = QStringLiteral("xx");
    s.Engine = TOcrEngineKind::oekTesseract;
    // A folder that exists but holds no Tesseract makes the engine unavailable. A folder that does
    // not exist, tried further below, has a message of its own.
    const QString unusable = Temp.FilePath(QStringLiteral("pusty"));
    QDir().mkpath(unusable);
    s.TesseractFolder = unusable;
    window.LoadSettings(s);
    EXPECT_EQ(window.LanguageCombo()->currentText(), QStringLiteral("polski"));
    EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("Silnik Tesseract jest niedostępny: "))) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusIsError());
    // Index 0 is Windows OCR and index 1 is Tesseract, in the statuses as well as in the engine
    // combo used below.
    ASSERT_EQ(window.Statuses().size(), 2);
    EXPECT_EQ(GetGridValue(window.StatusView(), 1, 2).toString(), QStringLiteral("Niedostępny"));
    const QString reason = window.Statuses()[1].Description;
    EXPECT_FALSE(window.Save());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Wybrany silnik Tesseract jest niedostępny: ") + reason);
    EXPECT_FALSE(Stored());

    window.FolderEdit()->setText(QStringLiteral("/nie/ma"));
    EXPECT_FALSE(window.Save());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Katalog Tesseract /nie/ma nie istnieje."));

    window.EngineCombo()->setCurrentIndex(0);
    window.FolderEdit()->clear();
    EXPECT_FALSE(window.Save()) << "Windows OCR does not exist here";
    EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("Wybrany silnik Windows OCR jest niedostępny: ")));

    window.SetFolderPicker([](const QString&) { return QString(); });
    // An empty path from the picker means that no folder was chosen, and PickFolder reports that
    // as false.
    EXPECT_FALSE(window.PickFolder());
    window.EngineCombo()->setCurrentIndex(1);
    window.LanguageCombo()->setCurrentIndex(0);
    window.RecognitionCombo()->setCurrentIndex(2);
    // The Tesseract folder is empty by now, so the engine has to be found without one; this save
    // works only where the machine running the test has a usable Tesseract.
    ASSERT_TRUE(window.Save()) << window.StatusText().toStdString();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano ustawienia: silnik Tesseract."));
    EXPECT_EQ(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("Silnik"), {}), QStringLiteral("tesseract"));
    EXPECT_EQ(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("Jezyk"), {}), QStringLiteral("pl"));
    // ReadString gives its default for a missing value. The existence check and the default x
    // together prove that the empty folder was stored as an empty value.
    EXPECT_TRUE(TUserRegistry::ValueExists(OcrSettingsKey, QStringLiteral("KatalogTesseract")));
    EXPECT_TRUE(TUserRegistry::ReadString(OcrSettingsKey, QStringLiteral("KatalogTesseract"), QStringLiteral("x")).isEmpty());
    EXPECT_EQ(LoadOcrSettings().Recognition, TOcrRecognitionMode::ormAutomatic);
}

TEST_F(OcrSettingsFormTest, TheTrialReadsAtMostFivePages)
{
    TfrmOcrSettings window;
    TOcrSettings s = DefaultOcrSettings();
    s.Engine = TOcrEngineKind::oekTesseract;
    window.LoadSettings(s);
    const QString pdf = Temp.FilePath(QStringLiteral("x.pdf"));
    // Six pages are one more than the trial reads, so the limit shows: the status and the last
    // grid row both end at 5.
    WriteArchiveTestPdf(pdf, 6);
    window.SetFilePicker([pdf] { return pdf; });
    QPushButton* recognize = nullptr;
    // The button is found by its caption, so a changed caption fails at the assertion below rather
    // than at the click.
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Rozpoznaj plik..."))
            recognize = b;
    ASSERT_TRUE(recognize);
    recognize->click();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Rozpoznano plik x.pdf (5 str.)."));
    EXPECT_TRUE(window.Summary()->text().startsWith(QStringLiteral("Tesseract: 5 str., "))) << window.Summary()->text().toStdString();
    EXPECT_GT(GridRowCount(window.ResultView()), 0);
    EXPECT_EQ(GetGridValue(window.ResultView(), GridRowCount(window.ResultView()) - 1, 2).toInt(), 5);

    // Both engines: Windows OCR is not here, so only Tesseract runs; an unreadable file keeps the grid.
    const int rows = GridRowCount(window.ResultView());
    EXPECT_FALSE(window.RecognizeFile(Temp.FilePath(QStringLiteral("brak.png")), true));
    EXPECT_TRUE(window.StatusIsError());
    EXPECT_EQ(GridRowCount(window.ResultView()), rows);
    EXPECT_FALSE(window.RecognizeFile(QStringLiteral("  "), false));
}

TEST_F(OcrSettingsFormTest, TheBuiltInPackageOffersNoDownload)
{
    TTesseractSetup::SetPackage(TTesseractSetup::DefaultPackage());
    TfrmOcrSettings window;
    EXPECT_FALSE(window.DownloadButton()->isEnabled());
    EXPECT_TRUE(window.DownloadButton()->toolTip().contains(QStringLiteral("częścią programu")));
}

TEST_F(OcrSettingsFormTest, ADownloadReportsEachPercentOnceAndHoldsTheWindowOpen)
{
    // With 300 bytes one percent is 3 bytes, so a body that trickles in passes through many
    // percent values before it is complete.
    const int bytes = 300;
    TLoopbackTrickleServer server(bytes, 4, "application/zip");
    TTesseractPackage p;
    p.Version = QStringLiteral("5.4.0");
    p.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(server.Port()).arg(QString::fromLatin1(TesseractPackagePath));
    p.Size = bytes;
    p.Sha256 = QString(64, u'0');
    TTesseractSetup::SetPackage(p);
    TfrmOcrSettings window;
    window.show();
    ASSERT_TRUE(window.DownloadButton()->isEnabled());
    ASSERT_TRUE(window.DownloadTesseract());
    EXPECT_EQ(window.DownloadButton()->text(), QStringLiteral("Przerwij pobieranie"));
    EXPECT_FALSE(window.DownloadTesseract()) << "one download at a time";

    bool refused = false;
    bool cancelled = false;
    const QStringList seen = WaitForDownload(window, [&](const QStringList& ASeen) {
        static const QRegularExpression percent(QStringLiteral("^Pobieranie Tesseract: (\\d+)% "));
        const auto m = percent.match(ASeen.last());
        // Closing is tried on a percent status, while the download surely runs: the window must
        // stay visible and say why.
        if (m.hasMatch() && !refused) {
            window.close();
            refused = window.isVisible() && window.StatusText() == QStringLiteral("Trwa pobieranie Tesseract - poczekaj na koniec albo przerwij pobieranie.");
        }
        // From 40 percent on, the same button cancels. The flag allows one click only, because
        // once the download has ended another click could start a new one.
        if (m.hasMatch() && m.captured(1).toInt() >= 40 && !cancelled) {
            cancelled = true;
            window.DownloadButton()->click();
        }
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(cancelled);
    // The total reads 0,0 MB because 300 bytes round down to nothing at one decimal place.
    static const QRegularExpression percent(QStringLiteral("^Pobieranie Tesseract: (\\d+)% \\(([0-9,]+) z 0,0 MB\\)\\.\\.\\.$"));
    int last = -1;
    bool afterCancel = false;
    for (const QString& status : seen) {
        const auto m = percent.match(status);
        if (status == QStringLiteral("Przerywanie pobierania Tesseract..."))
            afterCancel = true;
        else if (m.hasMatch()) {
            // No percent may follow the cancelling message. The values must also rise strictly, so
            // a repeated one fails; starting from -1 lets 0 percent pass as the first.
            EXPECT_FALSE(afterCancel) << status.toStdString();
            EXPECT_GT(m.captured(1).toInt(), last) << status.toStdString();
            last = m.captured(1).toInt();
        }
    }
    EXPECT_TRUE(afterCancel);
    EXPECT_EQ(seen.last(), QStringLiteral("Pobieranie Tesseract przerwane."));
    EXPECT_FALSE(window.IsDownloading());
    EXPECT_EQ(window.DownloadButton()->text(), QStringLiteral("Pobierz Tesseract..."));
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(OcrSettingsFormTest, AfterADownloadTesseractIsChosenButNotStored)
{
    // A package as the set-up expects it, served whole.
    const QString zipPath = Temp.FilePath(QStringLiteral("paczka.zip"));
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_TRUE(z);
        static const QByteArray data(1000, 'p');
        // libzip reads the buffer only when zip_close writes the archive, so the data must live
        // until then. The 0 passed to zip_source_buffer leaves the memory with the caller.
        zip_file_add(z, "tessdata/pol.traineddata", zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0), 0);
        zip_close(z);
    }
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray body = f.readAll();
    TLoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    TTesseractPackage p;
    p.Version = QStringLiteral("5.4.0");
    p.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(server.Port()).arg(QString::fromLatin1(TesseractPackagePath));
    // Size and digest are taken from the very bytes served, so the download passes both checks.
    p.Size = body.size();
    p.Sha256 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    TTesseractSetup::SetPackage(p);

    TfrmOcrSettings window;
    TOcrSettings s = DefaultOcrSettings();
    // Windows OCR is chosen beforehand, so finding index 1 afterwards proves that the download
    // itself switched the engine.
    s.Engine = TOcrEngineKind::oekWindows;
    window.LoadSettings(s);
    ASSERT_TRUE(window.DownloadTesseract());
    WaitForDownload(window);
    const QString target = Temp.FilePath(QStringLiteral("wspolne/QEV Software/Tesseract"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Pobrano Tesseract 5.4.0 do %1 - wybrany silnik Tesseract, zapisz ustawienia.").arg(target));
    EXPECT_EQ(window.EngineCombo()->currentIndex(), 1);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/tessdata/pol.traineddata")));
    // The switch changes only the window; nothing reaches the registry until the user saves.
    EXPECT_FALSE(Stored());
}

ARDENO_APP_WINDOW(OcrSettingsForm, [] {
    struct TContext {
        TTempDir Temp;
        TContext() { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
        ~TContext() { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
    };
    // The context is made before the window, so the registry already points into the temporary
    // folder when the window is built. Passing it along keeps the redirection until the sample is
    // released.
    auto c = std::make_shared<TContext>();
    return AppWindowSample(std::make_unique<TfrmOcrSettings>(), c);
});

} // namespace
