#pragma once
// The tables of the catalogue and the warehouse: migration module "Towary", eleven steps. The program start
// defers the module; the product repository runs it on first use, after "Firmy".

#include "platform/data/DbConnection.h"

#include <QString>

inline const QString StockMigrationModule = QStringLiteral("Towary");

// Registers the eleven steps with the global migrator, once per process.
bool RegisterStockMigrations();

void CreateProductTablesV1(TDbConnection& AConnection);
// The document kind may be 1..20 and the source 0..20 (the stock count settled by PW and RW). A table
// rebuild on SQLite, which cannot drop a check.
void AlterStockDocumentChecksV2(TDbConnection& AConnection);
// Line role 1..20 (rebuild on SQLite), then the warehouses and the warehouse of a document and a line.
void CreateWarehousesV3(TDbConnection& AConnection);
void AddIssuePartyV4(TDbConnection& AConnection);
void CreateOrdersV5(TDbConnection& AConnection);
void CreateUnitsAndPriceListsV6(TDbConnection& AConnection);
void CreateInventoryV7(TDbConnection& AConnection);
void AddBlindCountV8(TDbConnection& AConnection);
// Batches and FIFO layers, with the opening state: the line boundary, the opening prices of goods and one
// opening layer per item and warehouse whose stock is positive.
void AddFifoBatchesV9(TDbConnection& AConnection);
void AddPurchaseInvoiceLinkV10(TDbConnection& AConnection);
void AddCountPeriodV11(TDbConnection& AConnection);
// wersja on alternative units and components: a save from a stale copy is refused.
void AddUnitAndComponentVersionsV12(TDbConnection& AConnection);
