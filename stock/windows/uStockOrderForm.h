#pragma once
// One customer or supplier order: dates, the contractor, its own order number, notes and the lines edited in
// memory (typed, scanned or picked), with the realisations recorded so far; saved in one call and printed
// from the stored order.

#include "stock/uStockOrderRepository.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;

// Edits a line of the order as currently edited; True on OK.
using TStockOrderLineEditorFunc = std::function<bool(const TStockOrder& AOrder, TStockOrderLine& ALine)>;

class TfrmStockOrder : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockOrder(QWidget* AOwner, TStockOrderRepository* AOrders, const TCompany& ACompany, const TStockOrder& AOrder,
                   const QString& AUserName, const TStockParties& AParties = {});

    static bool Execute(TStockOrderRepository* AOrders, const TCompany& ACompany, TStockOrder& AOrder, const QString& AUserName,
                        const TStockParties& AParties = {});

    TStockOrder EditedOrder() const;
    int SelectedLineIndex() const;
    bool AddLine();
    bool EditLine();
    bool DeleteLine();
    bool Save();
    bool PrintOrder();
    bool ScanCode(const QString& ACode);

    const TStockOrder& Order() const { return FOrder; }
    bool WasSaved() const { return FWasSaved; }
    bool CanEdit() const { return FCanEdit; }
    const TStockParties& PartyChoices() const { return FPartyChoices; }
    QString InfoText() const;
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TStockOrderLineEditorFunc LineEditor;
    TProductConfirmFunc Confirm;
    TStockPrintProc PrintProc;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QString WindowTitle() const;
    void LoadLines(int ANumber);
    void UpdateLineButtons();
    Currency CustomerPrice(int APartyId, const TProduct& AProduct) const;

    TStockOrderRepository* FOrders;
    TCompany FCompany;
    TStockOrder FOrder;
    QString FUserName;
    bool FCanEdit;
    bool FWasSaved = false;
    TStockParties FPartyChoices;
    TDateEdit* FDate = nullptr;
    TDateEdit* FDueDate = nullptr;
    TFilterComboBox* FPartyCombo = nullptr;
    QLineEdit* FPartyName = nullptr;
    QLineEdit* FPartyTaxId = nullptr;
    QLineEdit* FReference = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QLineEdit* FScan = nullptr;
    TGridTableView* FLinesView = nullptr;
    TGridTableView* FRealizationsView = nullptr;
    QLabel* FSummary = nullptr;
};
