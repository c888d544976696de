#pragma once
// The lines of an open customer order and how much of each is realised now, by an issue (WZ) or by a sales
// invoice; the window writes nothing, the orders window passes the chosen lines on.

#include "stock/uStockOrderRepository.h"
#include "stock/windows/uStockOrdersForm.h"

#include "ui/uAppCodeForm.h"

class QPushButton;
class TDateEdit;
class TNumberEdit;

class TfrmStockOrderRealize : public TAppCodeForm {
    Q_OBJECT
public:
    struct TRow {
        TStockOrderLine Line;
        bool Selected = false;
        Currency Quantity; // line unit
        Currency Stock;    // line unit, goods only
        Currency Available;
    };

    // AOrders may be null: then no stock is shown and no quantity is capped.
    TfrmStockOrderRealize(QWidget* AOwner, const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockOrderRepository* AOrders,
                          TDateTime AToday = 0);

    static bool Execute(const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockOrderRepository* AOrders, TStockSourceItems& AItems,
                        TDateTime& ADate);

    const QList<TRow>& Rows() const { return FRows; }
    int SelectedRow() const;
    bool SelectRow(int AIndex);
    bool SetSelected(int AIndex, bool AValue);
    bool SetQuantity(int AIndex, Currency AValue);
    void SelectAll(bool AValue);
    TStockSourceItems Items() const;
    TDateTime IssueDate() const;
    bool Accept();
    QString InfoText() const;
    QWidget* InitialFocus() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LoadRows(int ANumber);
    void UpdateQuantityEdit();

    TStockOrder FOrder;
    TStockOrderRealizeMode FMode;
    QList<TRow> FRows;
    TGridTableView* FView = nullptr;
    TNumberEdit* FQuantity = nullptr;
    TDateEdit* FDate = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FOkButton = nullptr;
    bool FLoadingQuantity = false;
    bool FSkipRelease = false;  // the release that ends a double click in the choice column
};
