#pragma once
// What the JPK_MAG window reads of the stock: the documents of one warehouse and period with only that
// warehouse's lines, and the stocktakings of the period for section INW, handed to the file's builder.
// Nothing is written; only the argument errors below and database errors are raised.

#include "stock/jpk/uStockJpkMag.h"
#include "stock/uStockInventory.h"

class TDbConnection;
class TDbQuery;
class TProductRepository;

// A warehouse id of 0 is the main warehouse; a day of 0 leaves that end of the period open.
TStockJpkMagDocuments JpkMagDocuments(TProductRepository* AProducts, int ACompanyId, int AWarehouseId, TDateTime AFirstDay,
                                      TDateTime ALastDay, TStockJpkMagVersion AVersion, const TStockJpkMagInvoiceFunc& AInvoices,
                                      TStockJpkMagIssues& AIssues);
// The warehouse's sheets of the period, open and closed, oldest first.
TStockInventories JpkMagInventories(TProductRepository* AProducts, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay);
// The sheets and, when a provider is given, its counts, their lines without a code given their items' codes.
TStockJpkMagCounts JpkMagCounts(TProductRepository* AProducts, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay,
                                IStockJpkMagCounts* ACounts);

// The steps of the documents' reading, for the tests.
TStockDocuments ReadJpkMagStockDocuments(TDbConnection& AConnection, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay);
// Binds id_firma, id_magazyn, od_dnia and do_dnia where the query has them: od_dnia the first day (1900-01-01
// when open), do_dnia the day after the last (after 2099-12-31 when open), both as date-times.
void SetJpkMagPeriod(TDbQuery& AQuery, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay);
// "Magazyn główny" for 0, else the code, " - " and the name (the name alone without a code).
QString JpkMagWarehouseCaption(int AWarehouseId, const QString& ACode, const QString& AName);
