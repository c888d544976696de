#pragma once
// The window that brings a fiscal year's chart of accounts and opening balance from a file: the analysis
// of the chosen file with one row per account and the notes of the analysis, then the import.

#include "ledger/windows/uKrImport.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TKrRepository;

using TKrFileNameFunc = std::function<QString()>;
using TKrImportConfirmFunc = std::function<bool(const QString& AText)>;

class TfrmKrImport : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository and EKrError for a missing year.
    TfrmKrImport(QWidget* AOwner, TKrRepository* ARepository, qint32 AYearId, bool ACanEdit, const QString& AUserName,
                 const TKrDocumentWriter& AWriter);
    ~TfrmKrImport() override;
    static void Execute(TKrRepository* ARepository, qint32 AYearId, bool ACanEdit, const QString& AUserName,
                        const TKrDocumentWriter& AWriter);
    // The four choices of the file dialog, the first selected.
    static QString FileFilter();

    // False when no file was chosen, else whether the file was recognised.
    bool ChooseFile();
    bool AnalyzeFile(const QString& AFileName);
    // True when the import was carried out.
    bool Import();

    TKrImporter* Importer() const { return FImporter.get(); }
    const TKrYear& Year() const { return FYear; }
    const TKrImportAnalysis& Analysis() const { return FAnalysis; }
    const TKrImportReport& Report() const { return FReport; }
    bool Imported() const { return FImported; }
    bool CanEdit() const { return FCanEdit; }
    QPushButton* FileButton() const { return FFileButton; }
    QPushButton* ImportButton() const { return FImportButton; }
    QLabel* SummaryLabel() const { return FSummary; }
    TAppGridSearch* Search() const { return FSearch; }
    TLayoutGroup* Tabs() const { return FTabs; }
    TLayoutGroup* MessagesTab() const { return FMessagesTab; }
    // The caption of the tab "Uwagi" as shown.
    QString MessagesTabCaption() const;
    TGridTableView* RowsView() const { return FRowsView; }
    TGridTableView* MessagesView() const { return FMessagesView; }
    TKrFileNameFunc& FileNameFunc() { return FFileNameFunc; }
    TKrImportConfirmFunc& Confirm() { return FConfirm; }
    const TKrDocumentWriter& DocumentWriter() const { return FImporter->DocumentWriter(); }
    void SetDocumentWriter(TKrDocumentWriter AWriter) { FImporter->SetDocumentWriter(std::move(AWriter)); }
    QWidget* InitialFocus() override;

private:
    void RefreshView();
    void ShowMessages(const TKrImportMessages& AMessages);
    QTabWidget* TabWidget() const;

    TKrRepository* FRepository;
    std::unique_ptr<TKrImporter> FImporter;
    TKrYear FYear;
    bool FCanEdit = false;
    QString FUserName;
    TKrImportAnalysis FAnalysis;
    TKrImportReport FReport;
    bool FImported = false;
    QPushButton* FFileButton = nullptr;
    QPushButton* FImportButton = nullptr;
    QLabel* FSummary = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FMessagesTab = nullptr;
    TGridTableView* FRowsView = nullptr;
    TGridTableView* FMessagesView = nullptr;
    TKrFileNameFunc FFileNameFunc;
    TKrImportConfirmFunc FConfirm;
};
