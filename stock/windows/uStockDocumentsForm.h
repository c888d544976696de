#pragma once
// The stock documents of a company (PW, RW, PZ, WZ, KPL, DKP, MM) in a period, with the hub of the other
// stock windows: new documents, opening, deletion, the invoice of external issues and the printouts.
// The windows it opens are reached through hooks the stock hub fills after creating it.

#include "stock/jpk/uStockJpkMag.h"
#include "stock/uInvoiceStockLinks.h"
#include "stock/uProductRepository.h"
#include "stock/windows/uStockDocumentForm.h"

#include "ui/uAppCodeForm.h"

class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;

using TStockDocumentEditorFunc = std::function<bool(TStockDocument& ADocument)>;
using TStockAssemblyEditorFunc = std::function<bool(bool ADisassembly, TStockDocument& ADocument)>;
using TStockImportFunc = std::function<bool(TStockDocument& ADocument)>;
using TStockWindowProc = std::function<void()>;

// The first reason why the issues cannot get one invoice together; empty when they can.
QString CheckIssuesForInvoice(const TStockDocuments& AIssues);

class TfrmStockDocuments : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockDocuments(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                       TDateTime AToday = 0, bool AAssemblyOnly = false);

    void SetPurchaseImport(TStockImportFunc AValue);
    void SetInvoicing(TStockInvoicingFunc AValue);
    const TStockImportFunc& PurchaseImport() const { return FPurchaseImport; }
    const TStockInvoicingFunc& Invoicing() const { return FInvoicing; }
    // AYear below 1: every year; an empty set: every kind.
    void SetFilter(int AYear, TStockDocumentKinds AKinds);
    void LoadDocuments(int ASelectId);
    int SelectedIndex() const;
    QList<int> SelectedIndexes() const;
    bool SelectDocument(int AId);
    TStockDocumentKinds SelectedKinds() const;

    bool AddReceipt();
    bool AddIssue();
    bool AddExternalIssue();
    bool AddTransfer();
    bool Assemble(bool ADisassembly);
    bool ImportPurchase();
    bool OpenDocument();
    bool DeleteDocument();
    bool InvoiceIssues();
    bool PrintDocument();
    bool PrintStock(TDateTime ADate);
    bool OpenJpkMag();
    void EditWarehouses();

    const TStockDocuments& Items() const { return FItems; }
    QString SummaryText() const;
    TDateTime Today() const { return FToday; }
    QWidget* InitialFocus() override;

    TStockDocumentEditorFunc Editor;
    TStockAssemblyEditorFunc AssemblyEditor;
    TProductConfirmFunc Confirm;
    TStockPrintProc PrintProc;
    TStockWindowProc WarehousesEditor;
    TStockWindowProc TurnoverReport;
    TStockWindowProc JpkMagProc;
    TStockWindowProc InventoryProc;
    TStockWindowProc BatchesProc;
    TStockPartiesFunc Parties;
    TStockJpkMagInvoiceFunc JpkMagInvoices;
    std::function<QString()> JpkMagTaxOffice;
    IStockJpkMagCountsPtr JpkMagCounts;

private:
    bool AddNew(TStockDocumentKind AKind);
    void ShowSavedDocument(const TStockDocument& ADocument);
    void UpdateButtons();
    void UpdateSummary(Currency AIncome, Currency AOutcome);
    void SetDateRangeQuietly(TDateTime AFrom, TDateTime ATo);

    TProductRepository* FRepository;
    TCompany FCompany;
    TProductAccess FAccess;
    TDateTime FToday;
    bool FAssemblyOnly;
    TStockDocuments FItems;
    TAppDateRangeFilter* FDates = nullptr;
    TFilterComboBox* FKind = nullptr;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FReceiptButton = nullptr;
    QPushButton* FIssueButton = nullptr;
    QPushButton* FImportButton = nullptr;
    QPushButton* FAssemblyButton = nullptr;
    QPushButton* FDisassemblyButton = nullptr;
    QPushButton* FTransferButton = nullptr;
    QPushButton* FWarehousesButton = nullptr;
    QPushButton* FExternalIssueButton = nullptr;
    QPushButton* FInvoiceButton = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FJpkMagButton = nullptr;
    TStockImportFunc FPurchaseImport;
    TStockInvoicingFunc FInvoicing;
};
