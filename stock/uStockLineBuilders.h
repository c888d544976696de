#pragma once
// The lines of stock documents that nobody types: an assembly or dismantling from the item's recipe, an
// issue or receipt from the items of a source document, the receipt and issue of a stock count; the
// shortages a set of lines would cause and their texts. The current stock comes from the caller.

#include "stock/uStockDocumentModel.h"

#include <functional>

// The current stock of an item in a warehouse.
using TStockOfFunc = std::function<Currency(int AProductId, int AWarehouseId)>;
// The name of a warehouse.
using TWarehouseNameFunc = std::function<QString(int AWarehouseId)>;

// The lines of a KPL (ADismantle false) or DKP of AQuantity base units of the assembled item.
TStockLines AssemblyLines(const TProduct& AProduct, Currency AQuantity, bool ADismantle);
// Adds AQuantity to the line of the same item, set and line unit, or appends a line.
void AddOrMergeStockLine(TStockLines& ALines, const TProduct& AProduct, Currency AQuantity, Currency APrice, int ASetId,
                         const QString& ASetName, const QString& ALineUnit, Currency AFactor);
// Raises EProductError for KPL and DKP, which no source document makes.
TStockLines LinesFromSourceItems(TStockDocumentKind AKind, const TStockSourceItems& AItems, const TProducts& AProducts);
// AWarehouseNameOf may be empty.
TStockShortages FindStockShortages(const TStockLines& ALines, const TStockOfFunc& AStockOf, const TWarehouseNameFunc& AWarehouseNameOf);
QString ShortagesText(const TStockShortages& AShortages);
