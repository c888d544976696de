#pragma once
// The creators the stock hub binds to its window keys; the hub installs the hooks that depend on the rest of
// the program right after creating a window.

#include "stock/uStockWindowServices.h"
#include "stock/windows/uPriceListsForm.h"
#include "stock/windows/uProductsForm.h"
#include "stock/windows/uStockBatchesForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockOrdersForm.h"

inline const QString StockDocumentsWindowKey = QStringLiteral("STOCK");
inline const QString StockAssemblyWindowKey = QStringLiteral("STOCK_ASSEMBLY");
inline const QString StockBatchesWindowKey = QStringLiteral("STOCK_BATCHES");
inline const QString ProductsWindowKey = QStringLiteral("PRODUCTS");
inline const QString ServicesWindowKey = QStringLiteral("PRODUCTS_SERVICES");
inline const QString StockInventoryWindowKey = QStringLiteral("STOCK_INVENTORY");
inline const QString PriceListsWindowKey = QStringLiteral("STOCK_PRICELISTS");
inline const QString StockOrdersWindowKey = QStringLiteral("STOCK_ORDERS");

// The documents window of "STOCK", or of "STOCK_ASSEMBLY" in assembly-only mode; nullptr for another key.
// Owned by the caller (the tabbed host).
TfrmStockDocuments* CreateStockDocumentsWindow(const QString& AKey, TProductRepository* ARepository, const TCompany& ACompany,
                                               const TProductAccess& AAccess, TDateTime AToday);
// The catalogue of goods and sets for "PRODUCTS", of services for "PRODUCTS_SERVICES"; nullptr for another key.
// Owned by the caller.
TfrmProducts* CreateProductsWindow(const QString& AKey, TProductRepository* ARepository, const TCompany& ACompany,
                                   const TProductAccess& AAccess, TDateTime AToday);
// The stocktakings of "STOCK_INVENTORY" over a repository the caller keeps alive as long as the window.
TfrmStockInventories* CreateStockInventoriesWindow(TStockInventoryRepository* AInventories, const TCompany& ACompany,
                                                   const TProductAccess& AAccess, TDateTime AToday);
// The price lists of "STOCK_PRICELISTS" over a repository the caller keeps alive as long as the window; the
// contractors offered for assignment come from AParties (unset: the list window opens without them).
TfrmPriceLists* CreatePriceListsWindow(TPriceListRepository* APriceLists, const TCompany& ACompany, const TProductAccess& AAccess,
                                       const TStockPartiesFunc& AParties);
// The batches report of "STOCK_BATCHES" for the day given (0: today). Owned by the caller.
TfrmStockBatches* CreateStockBatchesWindow(TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday);
// The orders of "STOCK_ORDERS" over a repository the caller keeps alive as long as the window.
TfrmStockOrders* CreateStockOrdersWindow(TStockOrderRepository* AOrders, const TCompany& ACompany, const TProductAccess& AAccess,
                                         TDateTime AToday);
// The catalogue pick in a chosen unit, for StockWindowServices().PickProductUnit.
TStockPickProductUnitFunc StockPickProductUnitWindow();
