#pragma once
// The one repository of the stock module over the session's connection: the catalogue of goods, services and
// sets with their alternative units and components, and the company's warehouses. Every write asks the
// signed-in user for his right on "PRODUCTS" or "STOCK" before it touches anything.

#include "stock/uProductModel.h"
#include "stock/uStockDocumentModel.h"
#include "stock/uStockFifo.h"

#include "db/uCompany.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TCompanyRepository;
class TDbRow;

// Where another module uses an item: empty when it does not, else a short lower-case phrase that continues
// "Nie można usunąć pozycji %s: %s.".
using TProductUsageCheck = std::function<QString(TDbConnection& AConnection, int AProductId)>;
// Whether a receipt from a delivery without an invoice may be recorded in the warehouse.
using TDeliveryReceiptCheck = std::function<bool(TDbConnection& AConnection, int ACompanyId, int AWarehouseId)>;
using TStockClock = std::function<TDateTime()>;

// Sets the integer parameters ANames[i] to AValues[i].
void BindQueryInts(TDbQuery& AQuery, const QStringList& ANames, const QList<int>& AValues);

// NULL reads as 0; a sum the driver hands back as text is read with a decimal point whatever the settings.
Currency StockFieldAsCurrency(const TDbQuery& AQuery, const QString& AColumn);
Currency StockFieldAsCurrency(const TDbField& AField);
TDateTime StockFieldAsDateTime(const TDbQuery& AQuery, const QString& AColumn);
// The date without its time part; NULL reads as 0.
TDateTime StockFieldAsDay(const TDbField& AField);
// The stored columns of a document header and of a line (with the item's kod, nazwa and jednostka, and the
// line's own unit as jednostka_pozycji) as every reader of documents names them; joined names, audit,
// order and batch fields are the caller's.
TStockDocument ReadStockDocumentColumns(const TDbRow& ARow);
TStockLine ReadStockLineColumns(const TDbRow& ARow);
inline int StockBoolToInt(bool AValue) { return AValue ? 1 : 0; }
// A document line that is no longer stored.
inline const QString StockLineMissingMessage = QStringLiteral("Nie znaleziono pozycji dokumentu - mogła zostać usunięta.");

// The catalogue's item query up to its condition ("... FROM towar t WHERE "): the item's columns, the number
// of its components, its stock over all warehouses and the value of its FIFO layers.
const QString& ProductItemQuery();

// The average price of the item's items with a positive quantity (value over quantity, four places); False
// when there are none.
bool AverageItemPrice(const TStockSourceItems& AItems, int AProductId, Currency& APrice);

class TProductRepository {
public:
    struct TUsageEntry {
        QString Name;
        TProductUsageCheck Check;
    };

    // Raises EArgumentNilException without a connection, EProductError for a provider other than SQL Server
    // and SQLite.
    explicit TProductRepository(TDbConnection* AConnection);
    ~TProductRepository();
    TProductRepository(const TProductRepository&) = delete;
    TProductRepository& operator=(const TProductRepository&) = delete;

    static bool IsSupportedProvider(const QString& AProvider);

    // Program-wide: a key registered again replaces its check and moves to the end; keys ignore case.
    static void RegisterUsageCheck(const QString& AName, TProductUsageCheck ACheck);
    static void UnregisterUsageCheck(const QString& AName);
    static QList<TUsageEntry> UsageChecks();
    // At most one; a later one replaces it. Without one every delivery receipt without an invoice is refused.
    static void RegisterDeliveryCheck(TDeliveryReceiptCheck ACheck);
    static TDeliveryReceiptCheck DeliveryCheck();

    TDbConnection& Connection() const { return *FConnection; }
    bool IsSqlServer() const { return FIsSqlServer; }
    // Every time stamp the repository writes; the local time unless a test sets another clock.
    void SetClock(TStockClock AClock);
    TDateTime Now() const;

    bool SchemaExists();
    // "Firmy" first, then the pending steps of "Towary".
    void CreateSchema();
    // EProductError "Nie znaleziono firmy (id %d)." for a company not in the register.
    void RequireEditable(int ACompanyId);
    static TProductAccess AccessFor(TProductRepository* ARepository, const TUser& AUser, int ACompanyId);
    // The one check of every write of the module (orders and price lists too): the session user holds
    // ARight on the function now, else EProductError with the right's message. Nobody signed in holds nothing.
    void RequireRight(const QString& AFunctionCode, TUserPermission ARight) const;
    // One of ARights suffices; refused with AMessageRight's message.
    void RequireRight(const QString& AFunctionCode, TUserPermissions ARights, TUserPermission AMessageRight) const;
    // Queries on the connection with integer parameters, shared with the module's order and price-list
    // repositories.
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    int QueryInt(const QString& ASql, const QStringList& ANames = {}, const QList<int>& AValues = {});
    void ExecSql(const QString& ASql, const QStringList& ANames = {}, const QList<int>& AValues = {});
    void InTransaction(const std::function<void()>& ABody);

    // Warehouses (id 0 is the main warehouse, which has no row).
    bool UsesWarehouses(int ACompanyId);
    TWarehouses GetWarehouses(int ACompanyId, bool AIncludeInactive);
    bool FindWarehouse(int AId, TWarehouse& AWarehouse);
    // Empty for id 0 or a warehouse without a row.
    QString WarehouseName(int AId);
    void RequireWarehouse(int ACompanyId, int AWarehouseId, bool ARequireActive);
    void SaveWarehouse(TWarehouse& AWarehouse, const QString& AUserName);
    void DeleteWarehouse(int AId);

    // The catalogue.
    TProducts GetProducts(int ACompanyId, const TProductFilter& AFilter);
    // GetProducts without each item's stock and FIFO value (left 0), for callers that sum the stock themselves.
    TProducts GetCatalogue(int ACompanyId, const TProductFilter& AFilter);
    bool FindProduct(int AId, TProduct& AProduct);
    TProduct RequireProduct(int AId);
    bool FindByCode(int ACompanyId, const QString& ACode, TProduct& AProduct);
    bool FindByGtin(int ACompanyId, const QString& AGtin, TProduct& AProduct);
    // A scanned code: the item's own GTIN, a unit's GTIN, then the item code; active items only.
    bool FindByBarcode(int ACompanyId, const QString& ACode, TProduct& AProduct, QString& AUnitName);
    QStringList GetGroups(int ACompanyId);
    QString NextCode(int ACompanyId, TProductKind AKind);
    void SaveProduct(TProduct& AProduct, const QString& AUserName);
    QString ProductUsage(int AId);
    void DeleteProduct(int AId);
    TStockSourceItems BaseItems(const TStockSourceItems& AItems);

    // Alternative units and components.
    TProductUnits GetUnits(int AProductId);
    void SaveUnit(TProductUnit& AUnit);
    void DeleteUnit(int AId);
    TProductComponents GetComponents(int AProductId);
    void SaveComponent(TProductComponent& AComponent);
    void DeleteComponent(int AId);
    void MoveComponent(int AId, int ADelta);
    TProducts GetParents(int AProductId);

    // Stock documents: reading, and the writes of the documents windows (each write one transaction,
    // joining the caller's, with the FIFO rebuild of the items it touched inside it).
    TStockDocuments GetDocuments(int ACompanyId, int AYear, TStockDocumentKinds AKinds);
    QList<int> GetDocumentYears(int ACompanyId);
    bool FindDocument(int AId, TStockDocument& ADocument);
    bool FindSourceDocument(int ACompanyId, TStockSource ASource, int ASourceId, TStockDocument& ADocument);
    void SaveDocument(TStockDocument& ADocument, const QString& AUser);
    // ALine.Quantity as typed (positive); the document kind gives the sign.
    void SaveLine(int ADocumentId, TStockLine& ALine, const QString& AUser);
    void DeleteLine(int AId, const QString& AUser);
    void DeleteDocument(int AId);
    TStockDocument SaveAssembly(int ACompanyId, int AProductId, Currency AQuantity, TDateTime ADate, const QString& ADescription,
                                bool ADisassembly, const QString& AUser, int AWarehouseId);

    // Stock levels: a negative warehouse id is every warehouse, 0 the main one.
    Currency StockOf(int AProductId, int AExceptDocumentId, int AWarehouseId);
    TProducts GetStockAt(int ACompanyId, TDateTime ADate, int AWarehouseId);
    // GetStockAt's quantities alone, by item id, without the FIFO values: items without lines are missing.
    QHash<int, Currency> StockSumsAt(int ACompanyId, TDateTime ADate, int AWarehouseId);
    QList<TWarehouseStock> GetWarehouseStockAt(int ACompanyId, TDateTime ADate);
    TStockMovements GetMovements(int AProductId);
    TStockTurnoverMovements GetTurnoverMovements(int ACompanyId, TDateTime ADateTo, int AWarehouseId);

    // The one stock document a source document keeps (an invoice's WZ, a purchase invoice's PZ): created,
    // rewritten in place or removed to agree with the source's items. Shortages are returned, never raised.
    TStockSyncResult SyncSourceDocument(int ACompanyId, TStockDocumentKind AKind, TStockSource ASource, int ASourceId,
                                        const QString& ASourceNumber, TDateTime ADate, const TStockSourceItems& AItems, const QString& AUser);
    void RemoveSourceDocument(int ACompanyId, TStockSource ASource, int ASourceId);
    TStockDocuments GetSourceDocuments(int ACompanyId, TStockSource ASource, int ASourceId);

    // A stock count settled by one PW of the surpluses and one RW of the shortages, against the book stock at
    // the end of the count's day without the count's own earlier settlement.
    TStockCountPlan StockCountPlan(int ACompanyId, int ASourceId, TDateTime ADate, const TStockCountItems& AItems, TStockSource ASource,
                                   bool AOnlyCounted);
    TStockCountResult SyncStockCount(int ACompanyId, int ASourceId, const QString& ASourceNumber, TDateTime ADate, const TStockCountItems& AItems,
                                     const QString& AUser, TStockSource ASource, bool AOnlyCounted);
    void RemoveStockCount(int ACompanyId, int ASourceId, TStockSource ASource);

    // Issues WZ typed by hand (no source) and the sales invoice issued for them.
    TStockDocuments GetExternalIssues(int ACompanyId, bool AUninvoicedOnly, int APartyId);
    // ANumber as users write it ("WZ 12/2025"); nothing of the text but the two whole numbers reaches SQL.
    bool FindExternalIssue(int ACompanyId, const QString& ANumber, TStockDocument& ADocument);
    TStockDocuments GetInvoiceIssues(int ACompanyId, int AInvoiceId);
    // Links the named issues to the invoice and frees its issues no longer named; AWarnings lists the numbers
    // not found and the issues of other invoices, which stay as they are.
    TStockDocuments LinkInvoice(int ACompanyId, const QStringList& ANumbers, int AInvoiceId, const QString& AInvoiceNumber, QStringList& AWarnings);
    // The number of issues freed.
    int UnlinkInvoice(int ACompanyId, int AInvoiceId);

    // FIFO layers and batches. RebuildFifo starts no transaction: it runs inside the caller's.
    void RebuildFifo(const QList<int>& AProductIds);
    TStockBatches GetBatches(int ACompanyId, int AProductId, int AWarehouseId);
    TStockBatchUses GetLineBatches(int ADocumentId);
    void SetLineBatch(int ALineId, const QString& ABatch, TDateTime AExpiry, int ABatchLineId, const QString& AUser);
    void SplitLineBatches(int ALineId, const TStockLineBatchSplits& ASplits, const QString& AUser);

    // Delivery receipts (PZ without an invoice) and the purchase invoices attached to them later. With an
    // invoice id only its receipts are listed; otherwise all, or only those still waiting for an invoice.
    TStockDocuments GetDeliveryReceipts(int ACompanyId, bool AWithoutInvoiceOnly, int AInvoiceId);
    // Prices the receipt's lines by the invoice's items averaged per item, in one transaction with the
    // last purchase prices and the FIFO rebuild.
    void LinkPurchaseInvoice(int ADocumentId, int AInvoiceId, const QString& AInvoiceNumber, const TStockSourceItems& AItems,
                             const QString& AUser);
    // Detaches the invoice from the company's receipts; their prices stay. The number of receipts detached.
    int UnlinkPurchaseInvoice(int ACompanyId, int AInvoiceId);

private:
    // The stock tests reach the carry-over of batches, which only source documents use.
    friend class TStockRepositoryProbe;

    TCompany RequireCompany(int ACompanyId);

    static TWarehouse ReadWarehouse(const TDbRow& ARow);
    static TProduct ReadProduct(const TDbRow& ARow);
    static TProductUnit ReadUnit(const TDbRow& ARow);
    static TProductComponent ReadComponent(const TDbRow& ARow);
    TProducts QueryProducts(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues, bool AWithStock = true);
    // GetProducts; without stock each item's stock and FIFO value are left 0 (for callers that compute them).
    TProducts ListProducts(int ACompanyId, const TProductFilter& AFilter, bool AWithStock);
    // Id, code, name and kind of every item of the company, for the look-ups and the code rule.
    TProducts CatalogueCodes(int ACompanyId);
    void FillSetAvailability(TProducts& AProducts, int ACompanyId);
    void FillUnits(TProducts& AProducts, int ACompanyId);
    bool ReachesProduct(int AStartId, int ATargetId);
    void RenumberComponents(int AProductId);
    // The item that owns the unit or component row, checked for the right to edit it; AMissing when the row
    // is gone.
    TProduct EditableOwnerOf(const QString& ATable, int ARowId, const QString& AMissing);

    // Documents and lines as stored. The writing helpers start no transaction.
    static TStockDocument ReadDocument(const TDbRow& ARow);
    static TStockLine ReadLine(const TDbRow& ARow);
    static void BindLineUnit(TDbQuery& AQuery, const TStockLine& ALine);
    TStockDocument RequireDocument(int AId);
    int NextSequence(int ACompanyId, TStockDocumentKind AKind, int AYear);
    void InsertDocument(TStockDocument& ADocument, const QString& AUser);
    void InsertLines(int ADocumentId, const TStockLines& ALines);
    void TouchDocument(int ADocumentId, const QString& AUser);
    void RenumberLines(int ADocumentId);
    void RefreshPurchasePrice(int AProductId);

    // FIFO storage.
    int FifoBoundary();
    TFifoMoves LoadFifoMoves(int AProductId);
    QHash<int, Currency> LoadOpeningPrices();
    QList<int> RebuildProductFifo(int AProductId);
    int RepriceAssembly(int ADocumentId);
    QList<int> RepriceDismantling(int ADocumentId);
    QHash<int, Currency> FifoValuesAt(int ACompanyId, TDateTime ADate, int AWarehouseId, const TProducts& AProducts);
    void RestoreLineBatches(const TStockLines& AFormerLines, int ADocumentId);
    // The line of ALineId and its document, checked for the company; the line's message when it is gone.
    TStockDocument DocumentOfLine(int ALineId, int& AIndex);

    // Shortages of signed changes against the stored stock; runs inside the write's transaction so that
    // two workstations cannot both take the last unit.
    TStockShortages Shortages(const TStockLines& AChanges, int AExceptDocumentId);
    void RequireNoShortages(const TStockShortages& AShortages);
    // The ids of the company's documents by a condition on d, read whole in the given order.
    TStockDocuments DocumentsWhere(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues);
    void SyncIssueRealizations(int ADocumentId);

    TDbConnection* FConnection = nullptr;
    bool FIsSqlServer = false;
    std::unique_ptr<TCompanyRepository> FCompanies;
    TStockClock FClock;
    int FFifoBoundary = -1;
};
