#pragma once
// The window in which a user chooses how scans are read on this computer: the engine, the language, the
// Tesseract folder and when added documents are recognised; whether each engine is usable; a recognition
// trial on a file with one engine or both; and the download of the Tesseract package on a worker task.

#include "ocr/uOcrSettings.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <atomic>
#include <functional>
#include <memory>

class QPushButton;
class TFilterComboBox;

using TOcrFilePickFunc = std::function<QString()>;
using TOcrFolderPickFunc = std::function<QString(const QString& ACurrent)>;

class TfrmOcrSettings : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmOcrSettings(QWidget* AOwner = nullptr);
    ~TfrmOcrSettings() override;

    // Modal; true when closed by a successful save.
    static bool Execute();

    void LoadSettings(const TOcrSettings& ASettings);
    TOcrSettings CurrentSettings() const;
    void RefreshStatuses();
    bool RecognizeFile(const QString& AFileName, bool ACompare);
    bool Save();
    bool PickFolder();
    bool DownloadTesseract();
    void CancelDownload();
    bool IsDownloading() const { return FDownloading; }

    TFilterComboBox* EngineCombo() const { return FEngineCombo; }
    TFilterComboBox* LanguageCombo() const { return FLanguageCombo; }
    TFilterComboBox* RecognitionCombo() const { return FRecognitionCombo; }
    QLineEdit* FolderEdit() const { return FFolderEdit; }
    TGridTableView* StatusView() const { return FStatusView; }
    TGridTableView* ResultView() const { return FResultView; }
    QLabel* Summary() const { return FSummary; }
    QPushButton* DownloadButton() const { return FDownloadButton; }
    const QList<TOcrEngineStatus>& Statuses() const { return FStatuses; }
    void SetFilePicker(TOcrFilePickFunc APicker) { FFilePicker = std::move(APicker); }
    void SetFolderPicker(TOcrFolderPickFunc APicker) { FFolderPicker = std::move(APicker); }

    void done(int AResult) override;

protected:
    QWidget* InitialFocus() override;
    bool RefuseCloseWhileBusy() override;

private:
    struct TDownloadState;
    void DownloadClicked();
    void ShowProgress(qint64 AReceived, qint64 ATotal);
    void DownloadEnded(const QString& AFolder, const QString& AMessage);
    void UpdateDownloadButton();

    TFilterComboBox* FEngineCombo = nullptr;
    TFilterComboBox* FLanguageCombo = nullptr;
    TFilterComboBox* FRecognitionCombo = nullptr;
    QLineEdit* FFolderEdit = nullptr;
    QPushButton* FFolderButton = nullptr;
    QPushButton* FCheckButton = nullptr;
    TGridTableView* FStatusView = nullptr;
    QPushButton* FRecognizeButton = nullptr;
    QPushButton* FCompareButton = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FResultView = nullptr;
    QList<TOcrEngineStatus> FStatuses;
    bool FLoading = false;
    TOcrFilePickFunc FFilePicker;
    TOcrFolderPickFunc FFolderPicker;
    QPushButton* FDownloadButton = nullptr;
    bool FDownloading = false;
    // Shared with the worker task; the flag is read there at every progress report.
    std::shared_ptr<TDownloadState> FDownload;
    int FLastPercent = -1;
};
