#pragma once
// The batches in stock: the remaining FIFO layers of every item with batch number, expiry, receipt, quantity
// and value, filtered by expiry state on a chosen day and by warehouse, and printed as shown.

#include "stock/uProductRepository.h"
#include "stock/uStockFifo.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

using TStockBatchesPrintProc = std::function<void(const TPrintDocument& ADocument)>;

enum { sbsAll, sbsMarked, sbsExpired, sbsExpiring };

class TfrmStockBatches : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockBatches(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday = 0);
    static void Execute(TProductRepository* ARepository, const TCompany& ACompany);

    void LoadBatches();
    void ShowBatches();
    // AShow: sbsAll ... sbsExpiring.
    void SetFilter(int AShow, int ADays);
    bool PrintBatches();

    TDateTime FilterDay() const;
    bool BatchVisible(const TStockBatch& ABatch) const;
    QString StateText(const TStockBatch& ABatch) const;
    QString RangeText() const;
    // The rows the grid shows after its quick search, in its order.
    TStockBatches VisibleBatches() const;

    const TStockBatches& Batches() const { return FBatches; }
    const TStockBatches& Shown() const { return FShown; }
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TStockBatchesPrintProc PrintProc;

private:
    int Days() const;
    int WarehouseArgument() const;

    TProductRepository* FRepository;
    TCompany FCompany;
    TWarehouses FWarehouses;
    TStockBatches FBatches;
    TStockBatches FShown;
    TFilterComboBox* FShow = nullptr;
    TNumberEdit* FDays = nullptr;
    TDateEdit* FDay = nullptr;
    TFilterComboBox* FWarehouse = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
};
