#pragma once
// A sales invoice's goods out of stock: what its own WZ holds after the issues it names and the retail issues
// of its receipts, kept in step with the invoice by the invoice repository's state hook; the line editor's
// catalogue look-up at the contractor's price; and the usage check of items on sales invoices.

#include "stock/uPriceLists.h"
#include "stock/uProductRepository.h"

#include "db/uCompany.h"
#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceWindowServices.h"

#include <QStringList>
#include <functional>
#include <memory>

class TDbConnection;

using TProductRepositoryFunc = std::function<TProductRepository*()>;

class TInvoiceStock {
public:
    static std::shared_ptr<TInvoiceStateHook> MakeHook(TProductRepositoryFunc AProducts);
    static TInvoiceProductLookupFunc MakeLookup(TProductRepository* AProducts, const TCompany& ACompany, bool AShowStock,
                                                int ABuyerId);
};

// One unit of work: its own transaction, or a savepoint inside the caller's, so a failure changes no stock.
TStockSyncResult SyncInvoiceStock(TProductRepository* AProducts, int ACompanyId, const TInvoice& AInvoice, bool ARemoved,
                                  const QString& AUser);

bool InvoiceAffectsStock(const TInvoice& AInvoice);
TStockSourceItems InvoiceStockItems(const TInvoice& AInvoice);
QStringList InvoiceDeliveryNoteNumbers(const TInvoice& AInvoice);
QStringList InvoiceOrderNumbers(const TInvoice& AInvoice);
TDateTime InvoiceStockDate(const TInvoice& AInvoice);
TStockDocuments InvoiceRetailIssues(TProductRepository* AProducts, int ACompanyId, const TInvoice& AInvoice);
// Both sides in base units (TProductRepository::BaseItems).
TStockSourceItems SubtractIssuedItems(const TStockSourceItems& AItems, const TStockDocuments& AIssues);

void FillInvoiceLineFromProduct(const TProduct& AProduct, TInvoiceLine& ALine);
void FillInvoiceLineInUnit(const TProduct& AProduct, TInvoiceLine& ALine, const QString& AUnitName, const TProductPrice& APrice);

QString InvoiceUsageText(TDbConnection& AConnection, int AProductId);
// The usage check under "Faktury": registered at program start, removed at shutdown.
void RegisterInvoiceUsageCheck();
void UnregisterInvoiceUsageCheck();
