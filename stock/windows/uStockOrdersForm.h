#pragma once
// The orders of a company: customer orders that reserve goods until issued or invoiced, supplier orders that
// receipts realise; new and opened orders, realisation by an issue or an invoice, cancelling, deleting,
// printing, and supplier orders proposed for goods below their minimum stock. A second tab lists what the
// shown open orders still have to realise.

#include "stock/uInvoiceStockLinks.h"
#include "stock/uStockOrderRepository.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QComboBox;
class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;

enum class TStockOrderRealizeMode { ormIssue, ormInvoice };
using enum TStockOrderRealizeMode;

// Edits an order; True when it was saved, AOrder then holds the saved order.
using TStockOrderEditorFunc = std::function<bool(TStockOrder& AOrder)>;
// Chooses the lines and quantities to realise; True when the user confirmed.
using TStockOrderRealizeFunc =
    std::function<bool(const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockSourceItems& AItems, TDateTime& ADate)>;

class TfrmStockOrders : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockOrders(QWidget* AOwner, TStockOrderRepository* AOrders, const TCompany& ACompany, const TProductAccess& AAccess,
                    TDateTime AToday = 0);

    void LoadOrders(int ASelectId);
    int SelectedIndex() const;
    bool SelectOrder(int AId);
    bool MatchesFilter(const TStockOrder& AOrder) const;

    bool AddCustomerOrder();
    bool AddSupplierOrder();
    bool OpenOrder();
    bool IssueOrder();
    bool InvoiceOrder();
    bool ToggleCancelled();
    bool DeleteOrder();
    bool PrintOrder();
    int ProposeSupplierOrders();

    void SetInvoicing(TStockOrderInvoicingFunc AInvoicing);
    const TStockOrderInvoicingFunc& Invoicing() const { return FInvoicing; }

    const TStockOrders& Items() const { return FItems; }
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TStockOrderEditorFunc Editor;
    TStockOrderRealizeFunc Realizer;
    TStockPartiesFunc Parties;
    TProductConfirmFunc Confirm;
    TStockPrintProc PrintProc;

private:
    bool AddOrder(TStockOrderKind AKind);
    void RevealOrders(const TStockOrders& AOrders);
    // The focused order read again and checked as an open customer order; else AMessage as the error status.
    bool FocusedOpenCustomerOrder(const QString& AMessage, TStockOrder& AOrder);
    void UpdateButtons();

    TStockOrderRepository* FOrders;
    TCompany FCompany;
    TProductAccess FAccess;
    TDateTime FToday;
    TStockOrders FItems;
    TStockOrderInvoicingFunc FInvoicing;
    bool FFiltersDetached = false;
    TAppDateRangeFilter* FDates = nullptr;
    QComboBox* FKind = nullptr;
    QComboBox* FState = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FOpenLinesView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FCustomerButton = nullptr;
    QPushButton* FSupplierButton = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FIssueButton = nullptr;
    QPushButton* FInvoiceButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FProposeButton = nullptr;
};
