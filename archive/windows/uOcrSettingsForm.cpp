/*
 * Shows a modal window where the user picks an OCR engine, its language, the Tesseract folder and
 * when documents are recognised, tries the choice on a file and can download Tesseract. The
 * controls hold the working state: CurrentSettings turns them into a settings value, which the
 * status check, the trial and Save all use, so unsaved choices can be tested. Nothing is stored
 * until Save has passed its checks. The download runs on a pool thread and reports back through
 * calls queued to the GUI thread; while it runs, the window refuses to close. FLoading keeps
 * changes made by code from triggering a status refresh for each combo.
 */
#include "archive/windows/uOcrSettingsForm.h"

#include "archive/windows/uOcrTesseractSetup.h"
#include "ocr/uOcrImageFile.h"
#include "ocr/uOcrTesseract.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

namespace {

// The position links each code to a caption in the language combo built by the constructor, so
// both lists must keep the same order and length. Index 2, for example, is "de" and the German
// caption.
const QStringList OsLanguageCodes = {QStringLiteral("pl"), QStringLiteral("en"), QStringLiteral("de")};

// The values are column indexes and must follow the order of the AddGridColumn calls in the
// constructor. A column inserted there needs its value at the same place here, or cells are
// written under the wrong heading.
enum TOsStatusColumn { oscId, oscEngine, oscState, oscDescription };
enum TOsResultColumn { orcNo, orcEngine, orcPage, orcLine, orcText, orcConfidence, orcWords };

// Ties the wait cursor to a scope, so that every early return and exception in RecognizeFile
// restores it. Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy
// would restore twice, hence the deleted copying.
class TOsWaitCursor {
public:
    TOsWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TOsWaitCursor() { QApplication::restoreOverrideCursor(); }
    TOsWaitCursor(const TOsWaitCursor&) = delete;
    TOsWaitCursor& operator=(const TOsWaitCursor&) = delete;
};

QString OsDownloadHint(const TTesseractPackage& APackage)
{
    // A package without an address cannot be downloaded; UpdateDownloadButton disables the button
    // by the same test, and this tooltip gives the reason.
    if (!APackage.HasAddress())
        return QStringLiteral("Na tym systemie Tesseract jest częścią programu (z danymi języka polskiego) - nie trzeba go pobierać.");
    return Format(QStringLiteral("Tesseract %s z serwera QEV Software (%s), bez instalatora"), APackage.Version, APackage.SizeText());
}

} // namespace

// Shared by the window and the download worker through a shared_ptr, so it outlives whichever of
// the two finishes first.
struct TfrmOcrSettings::TDownloadState {
    // Written on the GUI thread and read on the worker, hence atomic. It is only a request: the
    // worker notices it at its next progress call.
    std::atomic<bool> Cancel{false};
    // Set before the worker starts and only read afterwards, so it needs no lock. It stands in for
    // the total when a progress report brings none.
    qint64 ExpectedSize = 0;
};

TfrmOcrSettings::TfrmOcrSettings(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Rozpoznawanie tekstu (OCR)"), QStringLiteral("Silnik rozpoznawania skanów na tym komputerze"))
{
    setObjectName(QStringLiteral("frmOcrSettings"));
    resize(900, 520);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);

    TLayoutGroup* engine = AddGroup(tabs, QStringLiteral("Silnik"));
    TLayoutGroup* row = AddPanel(engine, TLayoutDirection::Horizontal);
    // The caption order must match the numeric values of TOcrEngineKind, because LoadSettings and
    // CurrentSettings cast between the index and the enum.
    FEngineCombo = AddCombo(row, QStringLiteral("Silnik OCR:"),
                            {QStringLiteral("Windows OCR (wbudowany w Windows)"), QStringLiteral("Tesseract")}, 280);
    FLanguageCombo = AddCombo(row, QStringLiteral("Język:"), {QStringLiteral("polski"), QStringLiteral("angielski"), QStringLiteral("niemiecki")}, 140);
    row = AddPanel(engine, TLayoutDirection::Horizontal);
    FFolderEdit = AddText(row, QStringLiteral("Katalog Tesseract:"), 260, 420);
    FFolderEdit->setToolTip(QStringLiteral("Pusty - wyszukanie automatyczne (katalog Tesseract obok programu albo katalog danych Tesseract systemu)"));
    FFolderButton = AddButton(row, QStringLiteral("Wybierz..."), TAppIcon::aiFolder, [this] { PickFolder(); });
    FCheckButton = AddButton(row, QStringLiteral("Sprawdź"), TAppIcon::aiRefresh, [this] { RefreshStatuses(); });
    FDownloadButton = AddButton(row, QStringLiteral("Pobierz Tesseract..."), TAppIcon::aiDownload, [this] { DownloadClicked(); }, 190);
    // The list must run in the order of the enum values 0 to 2, since the combo index is cast
    // straight to TOcrRecognitionMode when the settings are read back.
    QStringList modes;
    for (const TOcrRecognitionMode mode : {TOcrRecognitionMode::ormOnDemand, TOcrRecognitionMode::ormOnDemandAndScan, TOcrRecognitionMode::ormAutomatic})
        modes << OcrRecognitionModeCaption(mode);
    FRecognitionCombo = AddCombo(engine, QStringLiteral("Rozpoznawanie dokumentów:"), modes, 320);
    FRecognitionCombo->setToolTip(QStringLiteral("Kiedy rozpoznawać tekst dokumentów dodanych do archiwum dokumentów"));
    FStatusView = AddGrid(engine, 130);
    SetupReadOnlyGrid(FStatusView);
    AddGridColumn(FStatusView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FStatusView, QStringLiteral("Silnik"), TGridValueType::String, 130);
    AddGridColumn(FStatusView, QStringLiteral("Stan"), TGridValueType::String, 100);
    AddGridColumn(FStatusView, QStringLiteral("Opis"), TGridValueType::String, 560);
    SetGridStretchColumn(FStatusView, oscDescription);

    TLayoutGroup* trial = AddGroup(tabs, QStringLiteral("Próba rozpoznania"));
    row = AddPanel(trial, TLayoutDirection::Horizontal);
    // The picker is looked up at the click, not here, so it may be assigned later in the
    // constructor or replaced by a caller. A cancelled dialog gives an empty name, which
    // RecognizeFile turns down.
    FRecognizeButton = AddButton(row, QStringLiteral("Rozpoznaj plik..."), TAppIcon::aiSearch, [this] {
        if (FFilePicker)
            RecognizeFile(FFilePicker(), false);
    });
    FCompareButton = AddButton(row, QStringLiteral("Porównaj silniki..."), TAppIcon::aiVerify, [this] {
        if (FFilePicker)
            RecognizeFile(FFilePicker(), true);
    });
    FSummary = AddLabel(row, QString(), true);
    FResultView = AddGrid(trial, 220);
    SetupReadOnlyGrid(FResultView);
    AddGridColumn(FResultView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true);
    AddGridColumn(FResultView, QStringLiteral("Silnik"), TGridValueType::String, 100);
    AddGridColumn(FResultView, QStringLiteral("Strona"), TGridValueType::Integer, 60);
    AddGridColumn(FResultView, QStringLiteral("Wiersz"), TGridValueType::Integer, 60);
    AddGridColumn(FResultView, QStringLiteral("Tekst"), TGridValueType::String, 460);
    SetColumnDisplayFormat(AddGridColumn(FResultView, QStringLiteral("Pewność (%)"), TGridValueType::Float, 90), QStringLiteral(",0.0"));
    AddGridColumn(FResultView, QStringLiteral("Słowa"), TGridValueType::Integer, 60);
    SetGridStretchColumn(FResultView, orcText);

    // The window closes only after a successful save; otherwise it stays open with the reason in
    // the status line.
    AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    connect(FEngineCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            RefreshStatuses();
    });
    connect(FLanguageCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            RefreshStatuses();
    });

    FFilePicker = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Plik do próby rozpoznania tekstu"), QString(), OcrFileFilter());
    };
    FFolderPicker = [this](const QString& ACurrent) {
        // Starts in the folder already entered only when it exists; otherwise the dialog chooses
        // its own starting place.
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Katalog programu Tesseract"),
                                                 QFileInfo(ACurrent).isDir() ? ACurrent : QString());
    };
    // These two calls come last because they use the button, the combos and the status grid
    // created above.
    UpdateDownloadButton();
    LoadSettings(LoadOcrSettings());
}

TfrmOcrSettings::~TfrmOcrSettings()
{
    // A worker still running stops at its next progress report and finds no window.
    if (FDownload)
        FDownload->Cancel = true;
}

// Returns true only when the window was closed through a successful save. Changes made before a
// cancel are lost with the local window.
bool TfrmOcrSettings::Execute()
{
    TfrmOcrSettings window;
    return window.exec() == mrOk;
}

QWidget* TfrmOcrSettings::InitialFocus() { return FEngineCombo; }

// Fills the controls from the given settings and then checks the engines once. Without FLoading,
// the engine and language combos would each start a check while the other controls still held old
// values.
void TfrmOcrSettings::LoadSettings(const TOcrSettings& ASettings)
{
    FLoading = true;
    try {
        FEngineCombo->setCurrentIndex(static_cast<int>(ASettings.Engine));
        // Polish is set first as the fallback for an unknown or empty language code. A stored " DE
        // " is trimmed, matches "de" regardless of case and selects index 2.
        FLanguageCombo->setCurrentIndex(0);
        for (int i = 0; i < OsLanguageCodes.size(); ++i)
            if (OsLanguageCodes[i].compare(ASettings.Language.trimmed(), Qt::CaseInsensitive) == 0)
                FLanguageCombo->setCurrentIndex(i);
        FFolderEdit->setText(ASettings.TesseractFolder);
        FRecognitionCombo->setCurrentIndex(static_cast<int>(ASettings.Recognition));
    } catch (...) {
        // The flag is cleared on failure too; left set, it would silence the combo handlers for
        // the rest of the window's life.
        FLoading = false;
        throw;
    }
    FLoading = false;
    RefreshStatuses();
}

// Starts from the defaults and overwrites a value only when its combo has a valid index. An empty
// combo selection (-1) therefore keeps the default instead of being cast to an enum value that
// does not exist.
TOcrSettings TfrmOcrSettings::CurrentSettings() const
{
    TOcrSettings s = DefaultOcrSettings();
    const int engine = FEngineCombo->currentIndex();
    if (engine == 0 || engine == 1)
        s.Engine = static_cast<TOcrEngineKind>(engine);
    const int language = FLanguageCombo->currentIndex();
    if (language >= 0 && language < OsLanguageCodes.size())
        s.Language = OsLanguageCodes[language];
    s.TesseractFolder = FFolderEdit->text().trimmed();
    const int mode = FRecognitionCombo->currentIndex();
    if (mode >= 0 && mode <= 2)
        s.Recognition = static_cast<TOcrRecognitionMode>(mode);
    return s;
}

// Checks the engines against the values now in the controls, saved or not, and rebuilds the grid.
// The status line then reports only the engine selected in the combo, so a caller with a message
// of its own must set it after this call.
void TfrmOcrSettings::RefreshStatuses()
{
    const TOcrSettings settings = CurrentSettings();
    FStatuses = OcrEngineStatuses(settings);
    SetGridRowCount(FStatusView, static_cast<int>(FStatuses.size()));
    for (int i = 0; i < FStatuses.size(); ++i) {
        const TOcrEngineStatus& s = FStatuses[i];
        SetGridValue(FStatusView, i, oscId, static_cast<int>(s.Kind));
        SetGridValue(FStatusView, i, oscEngine, OcrEngineKindCaption(s.Kind));
        SetGridValue(FStatusView, i, oscState, s.Available ? QStringLiteral("Dostępny") : QStringLiteral("Niedostępny"));
        SetGridValue(FStatusView, i, oscDescription, s.Description);
    }
    for (const TOcrEngineStatus& s : FStatuses)
        if (s.Kind == settings.Engine) {
            if (s.Available)
                SetStatus(Format(QStringLiteral("Silnik %s jest dostępny."), OcrEngineKindCaption(s.Kind)));
            else
                SetStatus(Format(QStringLiteral("Silnik %s jest niedostępny: %s"), OcrEngineKindCaption(s.Kind), s.Description), true);
        }
}

// Returns false and leaves the folder as it was when there is no picker or the user cancels. A
// chosen folder is checked at once but not saved.
bool TfrmOcrSettings::PickFolder()
{
    const QString chosen = FFolderPicker ? FFolderPicker(FFolderEdit->text()) : QString();
    if (chosen.isEmpty())
        return false;
    FFolderEdit->setText(chosen);
    RefreshStatuses();
    return true;
}

// Runs one file through the selected engine, or through each available one when ACompare is set,
// and lists the recognised lines. Returns true when at least one engine succeeded, even if another
// failed.
bool TfrmOcrSettings::RecognizeFile(const QString& AFileName, bool ACompare)
{
    if (AFileName.trimmed().isEmpty())
        return false;
    const TOcrSettings settings = CurrentSettings();
    QList<TOcrEngineKind> engines;
    if (ACompare) {
        // A comparison leaves out unavailable engines rather than reporting them as failures. The
        // single trial below has no such test, so a problem with the selected engine shows up when
        // it is created or run.
        for (const TOcrEngineKind kind : {TOcrEngineKind::oekWindows, TOcrEngineKind::oekTesseract})
            if (OcrEngineStatusOf(kind, settings).Available)
                engines << kind;
        if (engines.isEmpty()) {
            SetStatus(QStringLiteral("Żaden silnik rozpoznawania tekstu nie jest dostępny na tym komputerze."), true);
            return false;
        }
    } else {
        engines << settings.Engine;
    }
    TOsWaitCursor wait;
    // The images are loaded once and shared by the engines, so a comparison works on identical
    // input and the times leave out file reading. A file that cannot be loaded returns before the
    // grid is cleared, which keeps the previous results visible.
    QList<TOcrImage> images;
    try {
        images = LoadOcrImages(AFileName, 5);
    } catch (const EOcrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    SetGridRowCount(FResultView, 0);
    QStringList summaries;
    QStringList failures;
    // Runs on across pages and engines, so that the second engine's lines are added below the
    // first one's instead of overwriting them.
    int row = 0;
    for (const TOcrEngineKind kind : engines) {
        const QString caption = OcrEngineKindCaption(kind);
        // The try block sits inside the loop so that a failing engine only adds its message to
        // failures and the next one still gets its turn.
        try {
            QElapsedTimer timer;
            // The measured time covers creating the engine as well as recognising all the images.
            timer.start();
            const IOcrEnginePtr engine = CreateOcrEngine(kind, settings);
            const QList<TOcrPage> pages = RecognizeImages(engine, images);
            const double seconds = timer.nsecsElapsed() / 1e9;
            int lines = 0, words = 0, weighted = 0;
            double confidenceSum = 0;
            for (int p = 0; p < pages.size(); ++p) {
                const TOcrPage& page = pages[p];
                for (int l = 0; l < page.Lines.size(); ++l) {
                    const TOcrLine& line = page.Lines[l];
                    SetGridRowCount(FResultView, row + 1);
                    SetGridValue(FResultView, row, orcNo, row + 1);
                    SetGridValue(FResultView, row, orcEngine, caption);
                    SetGridValue(FResultView, row, orcPage, p + 1);
                    SetGridValue(FResultView, row, orcLine, l + 1);
                    SetGridValue(FResultView, row, orcText, line.Text);
                    // A negative confidence means there is no value; an empty cell keeps it from
                    // being read as a real percentage.
                    SetGridValue(FResultView, row, orcConfidence, line.Confidence >= 0 ? QVariant(line.Confidence) : QVariant());
                    SetGridValue(FResultView, row, orcWords, static_cast<int>(line.Words.size()));
                    ++row;
                    ++lines;
                }
                const int count = OcrPageWordCount(page);
                words += count;
                const double confidence = OcrPageConfidence(page);
                // Pages are weighted by their word count, so a nearly empty page hardly moves the
                // result. With 100 words at 90 and 50 words at 60 the sum is 12000 over 150 words,
                // giving 80, while a plain mean of the pages would give 75. Pages without words or
                // without a confidence are left out of both sums.
                if (confidence >= 0 && count > 0) {
                    confidenceSum += confidence * count;
                    weighted += count;
                }
            }
            QString summary = Format(QStringLiteral("%s: %d str., %d wierszy, %d słów"), caption, static_cast<int>(pages.size()), lines, words);
            // Guards the division: when no page had a usable confidence, the summary simply omits
            // it.
            if (weighted > 0)
                summary += Format(QStringLiteral(", pewność %s%%"), FormatFloat(QStringLiteral("0"), confidenceSum / weighted));
            summary += Format(QStringLiteral(", %s s"), FormatFloat(QStringLiteral("0.0"), seconds));
            summaries << summary;
        } catch (const EOcrError& e) {
            failures << Format(QStringLiteral("%s: %s"), caption, e.Message());
        }
    }
    const QString text = (summaries + failures).join(QStringLiteral("; "));
    FSummary->setText(text);
    FSummary->setToolTip(text);
    if (failures.isEmpty())
        SetStatus(Format(QStringLiteral("Rozpoznano plik %s (%d str.)."), QFileInfo(AFileName).fileName(), static_cast<int>(images.size())));
    else
        SetStatus(failures.join(u' '), true);
    return !summaries.isEmpty();
}

// Stores the settings only if the folder, when given, exists and the selected engine is available.
// Each refusal puts its reason in the status line and returns false, which keeps the window open.
bool TfrmOcrSettings::Save()
{
    const TOcrSettings settings = CurrentSettings();
    // An empty folder is valid and stands for the automatic search, so only a non-empty one is
    // tested.
    if (!settings.TesseractFolder.isEmpty() && !QFileInfo(settings.TesseractFolder).isDir()) {
        SetStatus(Format(QStringLiteral("Katalog Tesseract %s nie istnieje."), settings.TesseractFolder), true);
        return false;
    }
    const TOcrEngineStatus status = OcrEngineStatusOf(settings.Engine, settings);
    if (!status.Available) {
        SetStatus(Format(QStringLiteral("Wybrany silnik %s jest niedostępny: %s"), OcrEngineKindCaption(settings.Engine), status.Description), true);
        return false;
    }
    try {
        SaveOcrSettings(settings);
    } catch (const EOcrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Zapisano ustawienia: silnik %s."), OcrEngineKindCaption(settings.Engine)));
    return true;
}

// One button both starts and cancels the download, so this must be called after each change of
// FDownloading. The button stays enabled during a download, as it is the way to cancel it.
void TfrmOcrSettings::UpdateDownloadButton()
{
    const TTesseractPackage package = TTesseractSetup::Package();
    FDownloadButton->setText(FDownloading ? QStringLiteral("Przerwij pobieranie") : QStringLiteral("Pobierz Tesseract..."));
    FDownloadButton->setToolTip(OsDownloadHint(package));
    FDownloadButton->setEnabled(FDownloading || package.HasAddress());
}

// A click during a download means cancel. Otherwise the target folder is worked out before the
// question, because the question names it and a failure there should end the action before the
// user agrees to anything.
void TfrmOcrSettings::DownloadClicked()
{
    if (FDownloading) {
        CancelDownload();
        return;
    }
    const TTesseractPackage package = TTesseractSetup::Package();
    QString target;
    try {
        target = TTesseractSetup::TargetFolder();
    } catch (const EOcrError& e) {
        SetStatus(e.Message(), true);
        return;
    }
    if (Confirm(Format(QStringLiteral("Pobrać Tesseract %s z serwera QEV Software (%s)? Pliki zostaną zapisane w %s - bez instalatora i bez uprawnień "
                                      "administratora."),
                       package.Version, package.SizeText(), target),
                QStringLiteral("Pobieranie Tesseract"), true, QStringLiteral("Pobierz")))
        DownloadTesseract();
}

// Starts the download without asking and returns at once; true means started, not finished. The
// result arrives later in DownloadEnded. A second call during a download returns false, so there
// is one worker at a time.
bool TfrmOcrSettings::DownloadTesseract()
{
    if (FDownloading)
        return false;
    const TTesseractPackage package = TTesseractSetup::Package();
    FDownloading = true;
    // No real percentage equals -1, so even the first report of 0% is shown.
    FLastPercent = -1;
    FDownload = std::make_shared<TDownloadState>();
    FDownload->ExpectedSize = package.Size;
    UpdateDownloadButton();
    SetStatus(Format(QStringLiteral("Pobieranie Tesseract %s (%s)..."), package.Version, package.SizeText()));
    const std::shared_ptr<TDownloadState> state = FDownload;
    // The worker must not hold a plain pointer to the window, which may be destroyed first. The
    // QPointer becomes null then, and it is tested only inside the calls queued to the GUI thread.
    const QPointer<TfrmOcrSettings> window(this);
    QThreadPool::globalInstance()->start([state, window] {
        int lastPercent = -1;
        // Captures lastPercent by reference from the worker's stack, so it may be called only
        // while this task is running.
        const TTesseractProgressFunc progress = [state, window, &lastPercent](qint64 AReceived, qint64 ATotal) {
            const qint64 total = ATotal < 1 ? state->ExpectedSize : ATotal;
            const int percent = total < 1 ? 0 : static_cast<int>(AReceived * 100 / total);
            // Posts a call only when the whole percentage changes, so frequent reports do not
            // flood the GUI event queue. With 12,400,000 of 50,000,000 bytes the integer division
            // gives 24, and nothing more is posted until 25.
            if (percent != lastPercent) {
                lastPercent = percent;
                // The receiver is qApp because the window may already be gone when the worker
                // posts. The call runs on the GUI thread, where the window cannot be destroyed
                // between the test and its use.
                QMetaObject::invokeMethod(
                    qApp, [window, AReceived, ATotal] {
                        if (window)
                            window->ShowProgress(AReceived, ATotal);
                    },
                    Qt::QueuedConnection);
            }
            // False tells the installer to stop; this is how a cancel from the window reaches the
            // worker.
            return !state->Cancel.load();
        };
        QString folder;
        QString message;
        // Failures become text so that the final call is still posted. Without that call
        // FDownloading would stay true and the window would go on refusing to close.
        try {
            folder = TTesseractSetup::Install(progress);
        } catch (const Exception& e) {
            message = e.Message();
        } catch (const std::exception& e) {
            message = QStringLiteral("Nie można zapisać Tesseract: ") + QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            qApp, [window, folder, message] {
                if (window)
                    window->DownloadEnded(folder, message);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Runs on the GUI thread. Reports still queued after a cancel are dropped, so they do not
// overwrite the message that the download is being stopped.
void TfrmOcrSettings::ShowProgress(qint64 AReceived, qint64 ATotal)
{
    if (!FDownloading || !FDownload || FDownload->Cancel.load())
        return;
    const qint64 total = ATotal < 1 ? FDownload->ExpectedSize : ATotal;
    const int percent = total < 1 ? 0 : static_cast<int>(AReceived * 100 / total);
    if (percent == FLastPercent)
        return;
    FLastPercent = percent;
    SetStatus(Format(QStringLiteral("Pobieranie Tesseract: %d%% (%s z %s MB)..."), percent,
                     FormatFloat(QStringLiteral("0.0"), static_cast<double>(AReceived) / 1048576.0),
                     FormatFloat(QStringLiteral("0.0"), static_cast<double>(total) / 1048576.0)));
}

// Ends the download on the GUI thread, after success or failure; an empty AMessage means success.
// It selects Tesseract in the controls but does not save, so the user still has to confirm with
// Save.
void TfrmOcrSettings::DownloadEnded(const QString& AFolder, const QString& AMessage)
{
    // Must be cleared before UpdateDownloadButton, which reads it to restore the caption.
    // Resetting the state drops only the window's share; the worker holds its own.
    FDownloading = false;
    FDownload.reset();
    UpdateDownloadButton();
    if (!AMessage.isEmpty()) {
        SetStatus(AMessage, true);
        return;
    }
    // A folder in which no library is found would stand in the way of the automatic search, so it
    // is emptied. A folder with a library is the user's own choice and stays.
    if (!FFolderEdit->text().trimmed().isEmpty() && TTesseractOcrEngine::FindLibrary(FFolderEdit->text()).isEmpty())
        FFolderEdit->clear();
    // Blocks the combo handler, because the refresh below is needed even when Tesseract was
    // already selected and no change signal comes.
    FLoading = true;
    FEngineCombo->setCurrentIndex(static_cast<int>(TOcrEngineKind::oekTesseract));
    FLoading = false;
    RefreshStatuses();
    // Set after RefreshStatuses, which writes its own text to the same status line.
    SetStatus(Format(QStringLiteral("Pobrano Tesseract %s do %s - wybrany silnik Tesseract, zapisz ustawienia."), TTesseractSetup::Package().Version,
                     AFolder));
}

// Only raises the flag. FDownloading stays true until the worker ends and DownloadEnded runs, so
// the window cannot be closed in between.
void TfrmOcrSettings::CancelDownload()
{
    if (!FDownloading || !FDownload)
        return;
    FDownload->Cancel = true;
    SetStatus(QStringLiteral("Przerywanie pobierania Tesseract..."));
}

// Returns true when closing must be refused, having told the user why.
bool TfrmOcrSettings::RefuseCloseWhileBusy()
{
    if (!FDownloading)
        return false;
    SetStatus(QStringLiteral("Trwa pobieranie Tesseract - poczekaj na koniec albo przerwij pobieranie."), true);
    return true;
}

// Both the save and the cancel path end here, so one test covers them. Returning without the base
// call leaves the dialog open and its exec loop running.
void TfrmOcrSettings::done(int AResult)
{
    if (RefuseCloseWhileBusy())
        return;
    TAppCodeForm::done(AResult);
}
