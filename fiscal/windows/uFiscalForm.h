/*
 * Declares a modal-capable window that is built in two steps: the constructor takes just an owner,
 * and Initialize then hands over the repository, the company, the user and the edit right. The
 * form keeps its own lists of reports, receipts, devices and numbering gaps, and the accessors
 * give read access to them. Editors and stock issues are plugged in as std::function values, so
 * the form needs no knowledge of the dialogs or of the stock module behind them.
 */
#pragma once
// The fiscal module of one company: the period's daily reports, receipts and the register card index on
// three tabs, the period's summary with the numbering gaps of all registers, the three editors, and, where
// the host supplies them, the stock issues (WZ) of reports and receipts.

#include "db/uCompany.h"
#include "fiscal/uFiscalRepository.h"
#include "fiscal/windows/uFiscalReportForm.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

// Forward declarations are enough here because the class holds plain pointers to these widgets.
class QPushButton;
class QTabWidget;
class TAppDateRangeFilter;
class TAppGridSearch;

using TFiscalReportEditorFunc = std::function<bool(TFiscalDailyReport&)>;
using TFiscalReceiptEditorFunc = std::function<bool(TFiscalReceipt&)>;
// AKind: 0 a daily report, 1 a receipt. The text for the status line; empty when no issue was made.
using TFiscalStockIssueFunc = std::function<QString(int AKind, int AId, const QString& ADescription, TDateTime ASaleDate)>;
// The number of the document's stock issue, empty without one.
using TFiscalStockIssueFindFunc = std::function<QString(int AKind, int AId)>;
using TFiscalStockIssueDeleteProc = std::function<void(int AKind, int AId)>;

// The register tab has no counterpart in the stock callbacks, whose AKind knows just 0 and 1, so a
// tab value must not be passed on as a kind unchecked.
enum class TFiscalTab { ftReports, ftReceipts, ftDevices };

class TfrmFiscal : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmFiscal(QWidget* AOwner = nullptr);
    ~TfrmFiscal() override;

    static void Execute(TFiscalRepository* ARepository, const TCompany& ACompany, const QString& AUser, bool ACanEdit);
    // The raw pointer carries no ownership. A caller that keeps the repository itself must let it
    // outlive the form; otherwise it goes to OwnRepository.
    void Initialize(TFiscalRepository* ARepository, const TCompany& ACompany, const QString& AUser, bool ACanEdit);
    // The window frees the repository with itself.
    void OwnRepository(std::unique_ptr<TFiscalRepository> ARepository);

    void SetPeriod(int AYear, int AMonth);
    void LoadDocuments(int AReportId, int AReceiptId, int ADeviceId);
    bool AddDocument();
    bool EditDocument();
    bool DeleteDocument();
    bool IssueStock();
    // The question, then DeleteDocument.
    void DeleteClicked();
    TDateTime DefaultDocumentDate() const;
    QString PeriodText() const;

    TDateTime Today() const { return FToday; }
    // DateOf drops the time of day, so 5 March 14:30 is kept as 5 March 0:00 and compares equal to
    // a plain date.
    void SetToday(TDateTime AValue) { FToday = DateOf(AValue); }
    int Month() const;
    int Year() const;
    TFiscalTab ActiveTab() const;
    void SetActiveTab(TFiscalTab AValue);
    // These accessors return references to the form's own members, so copy the list if it has to
    // outlive the form or a reload.
    const TFiscalDailyReports& Reports() const { return FReports; }
    const TFiscalReceipts& Receipts() const { return FReceipts; }
    const TFiscalDevices& Devices() const { return FDevices; }
    const TFiscalNumberGaps& NumberingGaps() const { return FGaps; }
    int SelectedReportIndex() const;
    int SelectedReceiptIndex() const;
    int SelectedDeviceIndex() const;
    QString SummaryText() const;
    bool CanEdit() const { return FCanEdit; }

    // An editor gets the document by non-const reference and may change it in place; its bool
    // result tells the form how the editing ended.
    void SetReportEditor(TFiscalReportEditorFunc AValue) { FReportEditor = std::move(AValue); }
    void SetReceiptEditor(TFiscalReceiptEditorFunc AValue) { FReceiptEditor = std::move(AValue); }
    void SetDeviceEditor(TFiscalDeviceEditorFunc AValue) { FDeviceEditor = std::move(AValue); }
    const TFiscalStockIssueFunc& StockIssue() const { return FStockIssue; }
    void SetStockIssue(TFiscalStockIssueFunc AValue);
    const TFiscalStockIssueFindFunc& StockIssueOf() const { return FStockIssueOf; }
    void SetStockIssueOf(TFiscalStockIssueFindFunc AValue) { FStockIssueOf = std::move(AValue); }
    const TFiscalStockIssueDeleteProc& StockIssueDelete() const { return FStockIssueDelete; }
    void SetStockIssueDelete(TFiscalStockIssueDeleteProc AValue) { FStockIssueDelete = std::move(AValue); }

    QWidget* InitialFocus() override;
    void ApplyTheme() override;

private:
    void FillReports();
    void FillReceipts();
    void FillDevices();
    void UpdateSummary();
    void UpdateButtons();
    QString ReceiptReportText(const TFiscalReceipt& AReceipt) const;
    QString StockIssueOfDocument(int AKind, int AId) const;
    // The deletion itself comes in as ADelete, so one routine can serve both kinds of document.
    QString DeleteWithStockIssue(int AKind, int AId, const std::function<void()>& ADelete);
    TGridTableView* ActiveGrid() const;
    bool RowChosen() const;
    TGridTableView* AddListGrid(TLayoutGroup* ATabs, const QString& ACaption, const char* AName, const QString& AEmpty);

    TFiscalRepository* FRepository = nullptr;
    // Members are destroyed before the QWidget base deletes the child widgets, so nothing that
    // runs while those widgets go may use the repository.
    std::unique_ptr<TFiscalRepository> FOwnedRepository;
    TCompany FCompany;
    QString FUser;
    bool FCanEdit = false;
    TFiscalDailyReports FReports;
    TFiscalReceipts FReceipts;
    TFiscalDevices FDevices;
    TFiscalNumberGaps FGaps;
    TDateTime FToday = 0;
    bool FUpdating = false;
    TFiscalReportEditorFunc FReportEditor;
    TFiscalReceiptEditorFunc FReceiptEditor;
    TFiscalDeviceEditorFunc FDeviceEditor;
    TFiscalStockIssueFunc FStockIssue;
    TFiscalStockIssueFindFunc FStockIssueOf;
    TFiscalStockIssueDeleteProc FStockIssueDelete;

    TAppDateRangeFilter* FDates = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QTabWidget* FTabs = nullptr;
    TGridTableView* FReportsView = nullptr;
    TGridTableView* FReceiptsView = nullptr;
    TGridTableView* FDevicesView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FStockButton = nullptr;
    QLabel* FSummary = nullptr;
};
