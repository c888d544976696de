#pragma once
// The stock printouts on the tabular print model: each builder fills the document it is given (cleared
// first) from the company and the record, and raises nothing of its own.

#include "stock/uPriceLists.h"
#include "stock/uStockDocumentModel.h"
#include "stock/uStockFifo.h"
#include "stock/uStockInventory.h"
#include "stock/uStockOrderModel.h"
#include "stock/uStockTurnover.h"

#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"

// "Short name (NIP ...)".
QString CompanyPrintCaption(const TCompany& ACompany);
// Two to four decimals, a space between thousands and a decimal comma.
QString PrintPrice(Currency AValue);

void AddInventoryPrintHeader(TPrintSection& ASection, const TCompany& ACompany, const TStockInventory& AInventory);

void BuildStockDocumentPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockDocument& AStockDocument);
void BuildStockStatePrint(TPrintDocument& ADocument, const TCompany& ACompany, TDateTime ADate, const TProducts& AProducts);
void BuildStockOrderPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockOrder& AOrder);
void BuildStockTurnoverPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockTurnoverReport& AReport, const QString& AWarehouseText);
void BuildInventorySheetPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockInventory& AInventory, bool AShowStock,
                              bool AShowCounted);
void BuildInventoryDifferencesPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockInventory& AInventory);
void BuildPriceListPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TPriceList& APriceList);
void BuildStockBatchesPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockBatches& ABatches, TDateTime ADate,
                            const QString& AScopeText);
