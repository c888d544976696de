#pragma once
// First-in, first-out valuation of one item: its stock lines in every warehouse replayed in a fixed order,
// receipts kept as layers per warehouse, issues consuming them (a requested receipt first, with batches the
// earliest expiry first), transfers carrying layers across warehouses, and stock taken that was not there
// kept as a debt that later stock of that warehouse pays back and reprices. Also the remaining batches and
// the batches an issue used as the windows show them.

#include "stock/uStockDocumentModel.h"

#include <QList>
#include <QString>
#include <vector>

// One stock line as the valuation sees it.
struct TFifoMove {
    int LineId = 0;
    int DocumentId = 0;
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    TDateTime Date = 0;
    int Position = 0;
    TStockLineRole Role = TStockLineRole::slrItem;
    int WarehouseId = 0;
    Currency Quantity;
    Currency Price;
    QString Batch;
    TDateTime Expiry = 0;
    int RequestedLineId = 0;
    bool Opening = false;
};
using TFifoMoves = std::vector<TFifoMove>;

// A layer of stock in one warehouse.
struct TFifoSlice {
    int SourceLineId = 0;
    int SourceDocumentId = 0;
    TDateTime SourceDate = 0;
    int WarehouseId = 0;
    QString Batch;
    TDateTime Expiry = 0;
    Currency Price;
    Currency Quantity;
    int Sequence = 0;

    bool operator==(const TFifoSlice&) const = default;
};

// What one outgoing line took from one layer, or a shortage no layer covered.
struct TFifoAllocation {
    int LineId = 0;
    int SourceLineId = 0;
    int WarehouseId = 0;
    QString Batch;
    TDateTime Expiry = 0;
    Currency Quantity;
    Currency Price;
    bool Shortage = false;

    bool operator==(const TFifoAllocation&) const = default;
};

// Stock an outgoing line took that was not there; Allocation is the shortage allocation to reprice, -1 for none.
struct TFifoDebt {
    int WarehouseId = 0;
    int Allocation = -1;
    Currency Quantity;
};

struct TFifoLineCost {
    int LineId = 0;
    Currency Price;

    bool operator==(const TFifoLineCost&) const = default;
};

struct TFifoResult {
    std::vector<TFifoSlice> Slices;           // layers left, in order of arrival
    std::vector<TFifoAllocation> Allocations; // those above 0, in the order made
    std::vector<TFifoLineCost> Costs;         // in replay order

    // Of one warehouse, or of all for a warehouse id below 0.
    Currency Quantity(int AWarehouseId) const;
    Currency Value(int AWarehouseId) const;
    // The first cost entry of the line; false and 0 when there is none.
    bool CostOf(int ALineId, Currency& APrice) const;
};

class TStockFifo {
public:
    // AMoves: every stock line of one item, in any order; ACutoffDay: moves of later days are ignored (0: none).
    static TFifoResult Run(const TFifoMoves& AMoves, bool ATrackBatches, Currency AOpeningPrice, Currency AShortagePrice,
                           TDateTime ACutoffDay);
};

// The replay order's keys of a move: day, class (receipt, transfer, issue), document, sign, position, line.
bool FifoMoveBefore(const TFifoMove& A, const TFifoMove& B);
// The quantity-weighted price of allocations to four places, 0 when their quantities sum to 0.
Currency FifoAverageCost(const TFifoAllocation* AFirst, const TFifoAllocation* ALast);

// A remaining layer as the batch list and stocktaking show it.
struct TStockBatch {
    int ProductId = 0;
    QString Code;
    QString Name;
    QString UnitName;
    QString Group;
    bool TrackBatches = false;
    int WarehouseId = 0;
    QString WarehouseName;
    int SourceLineId = 0;
    int DocumentId = 0;
    QString DocumentNumber;
    TDateTime Date = 0;
    QString Batch;
    TDateTime Expiry = 0;
    Currency Quantity;
    Currency Price;

    Currency Value() const;
    QString ProductText() const;
    // 2147483647 without an expiry; negative once expired.
    int DaysLeft(TDateTime AToday) const;
    // A batch that expires today is not yet expired.
    bool IsExpired(TDateTime AToday) const;
    QString Caption() const;
};
using TStockBatches = QList<TStockBatch>;

// One allocation of an outgoing line as read back.
struct TStockBatchUse {
    int LineId = 0;
    int SourceLineId = 0;
    QString Batch;
    TDateTime Expiry = 0;
    Currency Quantity;
    Currency Price;
    bool Shortage = false;
};
using TStockBatchUses = QList<TStockBatchUse>;

int StockBatchCount(const TStockBatches& ABatches);
int AppendStockBatch(TStockBatches& ABatches, const TStockBatch& ABatch);
Currency StockBatchesValue(const TStockBatches& ABatches);
TStockBatchUses BatchUsesOfLine(const TStockBatchUses& AUses, int ALineId);
QString BatchUsesText(const TStockBatchUses& AUses);
TDateTime EarliestExpiry(const TStockBatchUses& AUses);
QString ValidateBatch(const QString& ABatch, TDateTime AExpiry);
