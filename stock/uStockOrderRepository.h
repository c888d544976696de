#pragma once
// Customer and supplier orders as stored: read back with what was realised, numbered, guarded against
// concurrent edits, cancelled, restored and deleted, and the quantities open orders still reserve or
// expect. Works on the connection and clock of the product repository.

#include "stock/uStockOrderModel.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDbConnection;
class TProductRepository;
using TStockOrderQuantities = QList<TStockOrderQuantity>;
// What the open orders of the quantities still bind of one item; 0 for an item not among them.
Currency StockOrderQuantityReserved(const TStockOrderQuantities& AQuantities, int AProductId);
Currency StockOrderQuantityOrdered(const TStockOrderQuantities& AQuantities, int AProductId);

// The one query of TStockOrderRepository::Quantities (parameters :id_firma and :id_wyjatek): per line of the
// open goods orders, the kind, item, quantity, unit factor and realised sum.
const QString& StockOrderQuantitiesQuery();

class TStockOrderRepository {
public:
    explicit TStockOrderRepository(TProductRepository* AProducts);
    TStockOrderRepository(const TStockOrderRepository&) = delete;
    TStockOrderRepository& operator=(const TStockOrderRepository&) = delete;

    // The digits of the tax ids, else the ids, else the names.
    static bool SameParty(const TStockParty& A, const TStockParty& B);
    TProductRepository* Products() const { return FProducts; }

    // Newest first, with lines, without realisations; an empty set keeps every kind.
    TStockOrders GetOrders(int ACompanyId, TStockOrderKinds AKinds);
    bool FindOrder(int AId, TStockOrder& AOrder);
    // "ZK 12/2025" with any case and blanks around its parts.
    bool FindByNumber(int ACompanyId, const QString& ANumber, TStockOrder& AOrder);
    // Stores the order and reads it back into AOrder; a refused save leaves AOrder as it was.
    void SaveOrder(TStockOrder& AOrder, const QString& AUser);
    void SetCancelled(int AId, bool ACancelled, const QString& AUser);
    void DeleteOrder(int AId);

    // Base quantities that open orders still reserve (customers) or bring (suppliers), per goods item.
    TStockOrderQuantities Quantities(int ACompanyId, int AExceptOrderId);
    Currency ReservedOf(int ACompanyId, int AProductId, int AExceptOrderId);
    // Oldest first (date, then id).
    TStockOrders OpenOrders(int ACompanyId, TStockOrderKind AKind);
    TStockOrders OpenSupplierOrders(int ACompanyId, const TStockParty& ASupplier);
    // The supplier of the newest purchase receipt of the item; empty when none.
    TStockParty LastSupplier(int ACompanyId, int AProductId);

    // An issue (WZ) of a customer order: quantities in the units the items name, checked against what the
    // order still has for the item; one transaction for the issue and all its lines.
    TStockDocument CreateIssue(int AOrderId, const TStockSourceItems& AItems, TDateTime ADate, const QString& AUser);
    // The same with base quantities and chosen receipt batches, from the given warehouse.
    TStockDocument CreateIssueWithBatches(int AOrderId, int AWarehouseId, const TStockIssueItems& AItems, TDateTime ADate, const QString& AUser);
    // Rewrites the invoice's realisations of the cited customer orders; the numbers of the orders realised.
    QStringList SyncInvoiceRealizations(int ACompanyId, int AInvoiceId, const QString& AInvoiceNumber, TDateTime ADate,
                                        const QStringList& AOrderNumbers, const TStockSourceItems& AItems);
    void RemoveInvoiceRealizations(int ACompanyId, int AInvoiceId);
    // Sets the receipt's supplier and rewrites its realisations of the supplier's open orders, oldest first.
    QStringList SyncReceiptRealizations(int ACompanyId, int AReceiptId, const TStockParty& ASupplier);
    // Unsaved supplier orders for the goods that fall below their minimum stock, one per supplier.
    TStockOrders ProposeSupplierOrders(int ACompanyId, TDateTime ADate);

private:
    QStringList RealizeAgainstOrders(TStockOrders& AOrders, const TStockSourceItems& AItems, TStockOrderSource ASource, int ADocumentId,
                                     const QString& ADocumentNumber, TDateTime ADate);
    // The checks and the writing shared by both issues; AItems in base units with the unit to show.
    TStockDocument WriteIssue(const TStockOrder& AOrder, int AWarehouseId, const TStockIssueItems& AItems, TDateTime ADate, const QString& AUser);
    static TStockOrder RequireIssuable(const TStockOrder& AOrder);
    static const TStockOrderLine& RequireIssueLine(const TStockOrder& AOrder, int AProductId);
    TStockOrders ReadOrders(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues);
    TStockOrder RequireOrder(int AId);
    int NextSequence(int ACompanyId, TStockOrderKind AKind, int AYear);
    void InsertLine(int AOrderId, const TStockOrderLine& ALine);

    TProductRepository* FProducts = nullptr;
    TDbConnection* FConnection = nullptr;
    bool FIsSqlServer = false;
};
