#pragma once
// The archive window of one company: the list of its scans and PDF documents with filters and quick
// search, and every action on them: adding (picked files, dropped files, a folder, a scanner page),
// recognising, describing, turning into a purchase, rejecting, restoring, deleting, checking the files and
// a ZIP copy. Everything goes through the document service; the pickers and sub-windows are replaceable.

#include "archive/windows/uDocumentFilePreview.h"
#include "archive/windows/uDocumentFolderForm.h"
#include "archive/windows/uDocumentService.h"
#include "db/uCompany.h"
#include "ocr/uDocumentScanner.h"
#include "ocr/uOcrSettings.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TDbConnection;
class TAppCheckFilter;
class TAppDateRangeFilter;
class TAppGridSearch;

using TDocumentFilesPickFunc = std::function<QStringList()>;
using TDocumentZipPickFunc = std::function<QString(const QString& AProposed)>;
using TDocumentEditFunc = std::function<bool(const TArchiveDocument& ADocument)>;
using TDocumentFolderEditFunc = std::function<bool()>;
// A connection of its own to the program's database, opened on a worker thread; raises when it cannot.
using TDocumentConnectionFunc = std::function<std::unique_ptr<TDbConnection>()>;

class TfrmDocuments : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a service. ACanEdit gives the add, edit and delete rights.
    TfrmDocuments(QWidget* AOwner, TDocumentService* AService, const TCompany& ACompany, bool ACanEdit);
    ~TfrmDocuments() override;

    static void Execute(TDocumentService* AService, const TCompany& ACompany, bool ACanEdit);

    // The rights of DOCUMENTS one by one; re-applies the enabling rules.
    void SetRights(bool ACanAdd, bool ACanEdit, bool ACanDelete);
    bool CanAdd() const { return FCanAdd; }
    bool CanEdit() const { return FCanEdit; }
    bool CanDelete() const { return FCanDelete; }

    void LoadDocuments();
    bool SelectedDocument(TArchiveDocument& ADocument) const;
    bool AddFiles(const QStringList& AFiles);
    // A drop of files from the desktop: refused with a message without the add right.
    bool DropFiles(const QStringList& AFiles);
    bool AddFromFolder();
    bool ImportFolder(const QString& AFolder, bool ARecursive);
    bool ScanDocument();
    bool RecognizeSelected();
    int RecognizeDocuments(const QList<qint32>& AIds, const QString& APrefix);
    bool EditSelected();
    bool CreateCostSelected();
    bool OpenSelectedFile();
    bool RejectOrRestoreSelected();
    // Asks first; then DeleteSelected.
    bool DeleteAction();
    bool DeleteSelected();
    bool CheckFiles();
    QString ProposedZipName() const;
    bool ExportZipAction();
    bool ExportZip(const QString& AZipFile);
    bool ShowFolder();
    bool ShowOcrSettings();
    bool ShowTemplates();

    const TArchiveDocuments& Documents() const { return FDocuments; }
    TGridTableView* View() const { return FView; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppCheckFilter* StateFilter() const { return FStates; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* AddFilesButton() const { return FAddButton; }
    QPushButton* FolderButton() const { return FFolderButton; }
    QPushButton* ScanButton() const { return FScanButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* OpenButton() const { return FOpenButton; }
    QPushButton* RejectButton() const { return FRejectButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* ZipButton() const { return FZipButton; }
    QPushButton* SettingsButton() const { return FSettingsButton; }
    QPushButton* RecognizeButton() const { return FRecognizeButton; }
    QPushButton* OcrButton() const { return FOcrButton; }
    QPushButton* CostButton() const { return FCostButton; }
    QPushButton* TemplatesButton() const { return FTemplatesButton; }

    TDocumentFilesPickFunc FilesPicker;
    TDocumentFolderPickFunc FolderPicker;
    TDocumentZipPickFunc ZipPicker;
    TDocumentFileOpenProc FileOpener;
    IDocumentScannerPtr Scanner;
    TDocumentEditFunc DocumentEditor;
    TDocumentFolderEditFunc FolderEditor;
    TDocumentFolderEditFunc OcrSettingsEditor;
    TDocumentFolderEditFunc TemplatesEditor;
    // Asks a yes/no question: message, title, default answer, caption of Yes.
    std::function<bool(const QString&, const QString&, bool, const QString&)> Confirmer;
    // The engine of the user's settings; raises EOcrError when it is not available.
    std::function<IOcrEnginePtr(const TOcrSettings&)> EngineCreator;
    // With it, several documents are recognised on a worker behind a progress window, through a service
    // of their own on this connection; without it, here.
    TDocumentConnectionFunc WorkerConnection;
    // The day of the proposed ZIP name; 0 for today.
    TDateTime Today = 0;

    const TDocumentCostFunc& CostCreator() const { return FCostCreator; }
    void SetCostCreator(TDocumentCostFunc ACreator);

protected:
    QWidget* InitialFocus() override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    TDocumentFilter BuildFilter() const;
    QString FileCheckText(qint32 AId) const;
    void UpdateButtons();
    void ShowAddResults(const TDocumentAddResults& AResults);
    void RecognizeAdded(const TDocumentAddResults& AResults, bool AFromScanner);
    bool FinishAdding(const TDocumentAddResults& AResults, bool AFromScanner);
    void Reselect(qint32 AId);
    // Recognises the documents one by one; a failure of one is kept in AErrors and the rest go on.
    int RecognizeEach(TDocumentService& AService, const QList<qint32>& AIds, const IOcrEnginePtr& AEngine,
                      TDocumentRecognitionResult& ALast, QStringList& AErrors, const std::function<void(int)>& AStep);
    int RecognizeInWorker(const QList<qint32>& AIds, const IOcrEnginePtr& AEngine, TDocumentRecognitionResult& ALast,
                          QStringList& AErrors);

    TDocumentService* FService;
    TCompany FCompany;
    bool FCanAdd;
    bool FCanEdit;
    bool FCanDelete;
    TArchiveDocuments FDocuments;
    TDocumentFileStatuses FFileChecks;
    TGridTableView* FView = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TAppCheckFilter* FStates = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FFolderButton = nullptr;
    QPushButton* FScanButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FRejectButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FCheckButton = nullptr;
    QPushButton* FZipButton = nullptr;
    QPushButton* FSettingsButton = nullptr;
    QPushButton* FRecognizeButton = nullptr;
    QPushButton* FOcrButton = nullptr;
    QPushButton* FCostButton = nullptr;
    QPushButton* FTemplatesButton = nullptr;
    TDocumentCostFunc FCostCreator;
};
