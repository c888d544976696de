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

class TStockOrderRepository {
public:
    explicit TStockOrderRepository(TProductRepository* AProducts);
    TStockOrderRepository(const TStockOrderRepository&) = delete;
    TStockOrderRepository& operator=(const TStockOrderRepository&) = delete;

    // The digits of the tax ids, else the ids, else the names.
    static bool SameParty(const TStockParty& A, const TStockParty& B);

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

private:
    TStockOrders ReadOrders(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues);
    TStockOrder RequireOrder(int AId);
    int NextSequence(int ACompanyId, TStockOrderKind AKind, int AYear);
    void InsertLine(int AOrderId, const TStockOrderLine& ALine);

    TProductRepository* FProducts = nullptr;
    TDbConnection* FConnection = nullptr;
    bool FIsSqlServer = false;
};
