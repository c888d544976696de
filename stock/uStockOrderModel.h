#pragma once
// Customer orders (ZK: goods reserved for a customer until issued or invoiced) and supplier orders (ZD:
// goods expected from a supplier) as plain values: lines in a unit of the item, realisations by the
// documents that fulfilled them, the number, the computed status, validation with its messages, the
// allocation of a delivered quantity over order lines and the warning when an issue reaches into goods
// reserved for other customers. No storage.

#include "stock/uStockDocumentModel.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <initializer_list>

// Stored as the ordinal plus one; a stored 2 reads as a supplier order, anything else as a customer order.
enum class TStockOrderKind { sokCustomer, sokSupplier };

class TStockOrderKinds {
public:
    constexpr TStockOrderKinds() = default;
    constexpr TStockOrderKinds(std::initializer_list<TStockOrderKind> AKinds)
    {
        for (TStockOrderKind k : AKinds) FBits = static_cast<std::uint8_t>(FBits | Bit(k));
    }
    constexpr bool Contains(TStockOrderKind AKind) const { return (FBits & Bit(AKind)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    friend constexpr bool operator==(TStockOrderKinds A, TStockOrderKinds B) = default;

private:
    static constexpr std::uint8_t Bit(TStockOrderKind AKind) { return static_cast<std::uint8_t>(1u << static_cast<int>(AKind)); }
    std::uint8_t FBits = 0;
};

// What realised an order line; stored as the ordinal plus one.
enum class TStockOrderSource { osrIssue, osrInvoice, osrReceipt };

enum class TStockOrderField { sofNone, sofDate, sofDueDate, sofParty, sofReference, sofNotes, sofLines, sofProduct, sofQuantity, sofPrice };

// Computed, never stored.
enum class TStockOrderStatus { sosNew, sosPartlyRealized, sosRealized, sosCancelled };

// Quantity and Price per line unit; Realized in base units.
struct TStockOrderLine {
    int Id = 0;
    int OrderId = 0;
    int Position = 0;
    int ProductId = 0;
    Currency Quantity;
    Currency Price;
    QString LineUnit;
    Currency Factor;
    Currency Realized;
    QString Code;
    QString Name;
    QString UnitName;
    TProductKind ProductKind = TProductKind::pkGoods;

    Currency UnitFactor() const;
    QString EffectiveUnit() const;
    Currency BaseQuantity() const;
    Currency RemainingBase() const;
    Currency RemainingLineQuantity() const;
    Currency RealizedLineQuantity() const;
    bool IsRealized() const;
    Currency Value() const;
    QString ProductText() const;
};
using TStockOrderLines = QList<TStockOrderLine>;

struct TStockOrderRealization {
    int Id = 0;
    int LineId = 0;
    TStockOrderSource Source = TStockOrderSource::osrIssue;
    int DocumentId = 0;
    QString DocumentNumber;
    TDateTime Date = 0;
    Currency Quantity; // base units
    int ProductId = 0;
    QString ProductText;
};
using TStockOrderRealizations = QList<TStockOrderRealization>;

struct TStockOrder {
    int Id = 0;
    int CompanyId = 0;
    TStockOrderKind Kind = TStockOrderKind::sokCustomer;
    int Year = 0;
    int Sequence = 0;
    TDateTime Date = 0;
    TDateTime DueDate = 0;
    TStockParty Party;
    QString PartyReference;
    QString Notes;
    bool Cancelled = false;
    TStockOrderLines Lines;
    TStockOrderRealizations Realizations;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    TStockOrderStatus Status() const;
    bool IsOpen() const;
    Currency Value() const;
    bool HasRealizations() const;
};
using TStockOrders = QList<TStockOrder>;

// What open orders still bind of an item, in base units.
struct TStockOrderQuantity {
    int ProductId = 0;
    Currency Reserved;
    Currency Ordered;
};

struct TStockOrderAllocationItem {
    int LineId = 0;
    Currency Quantity; // base units
};
using TStockOrderAllocation = QList<TStockOrderAllocationItem>;

struct TStockOrderValidationResult {
    TStockOrderField Field = TStockOrderField::sofNone;
    QString Message;

    static TStockOrderValidationResult Make(TStockOrderField AField, const QString& AMessage) { return {AField, AMessage}; }
    bool IsValid() const { return Message.isEmpty(); }
};

int StockOrderKindCode(TStockOrderKind AKind);
TStockOrderKind StockOrderKindFromCode(int ACode);
QString StockOrderKindSymbol(TStockOrderKind AKind);
QString StockOrderKindName(TStockOrderKind AKind);
QString StockOrderPartyRole(TStockOrderKind AKind);
QString StockOrderStatusName(TStockOrderStatus AStatus);
int StockOrderSourceCode(TStockOrderSource ASource);
TStockOrderSource StockOrderSourceFromCode(int ACode);
QString StockOrderSourceName(TStockOrderSource ASource);

TStockOrderLine MakeStockOrderLine(int AProductId, Currency AQuantity, Currency APrice, const QString& AUnit, Currency AFactor);
int StockOrderLineCount(const TStockOrderLines& ALines);
int AppendStockOrderLine(TStockOrderLines& ALines, const TStockOrderLine& ALine);
int IndexOfStockOrderLine(const TStockOrderLines& ALines, int AId);
// Raises ERangeError for an index outside the lines.
void DeleteStockOrderLine(TStockOrderLines& ALines, int AIndex);
void RenumberStockOrderLines(TStockOrderLines& ALines);
Currency StockOrderLinesValue(const TStockOrderLines& ALines);
Currency StockOrderRemainingOfProduct(const TStockOrderLines& ALines, int AProductId);
int OpenStockOrderLineCount(const TStockOrderLines& ALines);
int StockOrderRealizationCount(const TStockOrderRealizations& ARealizations);
int AppendStockOrderRealization(TStockOrderRealizations& ARealizations, const TStockOrderRealization& ARealization);
int StockOrderCount(const TStockOrders& AOrders);
int AppendStockOrder(TStockOrders& AOrders, const TStockOrder& AOrder);
int IndexOfStockOrder(const TStockOrders& AOrders, int AId);

TStockOrder NewStockOrder(int ACompanyId, TStockOrderKind AKind, TDateTime ADate);
QString StockOrderNumber(const TStockOrder& AOrder);
TStockOrder NormalizeStockOrder(const TStockOrder& AOrder);
TStockOrderValidationResult ValidateStockOrder(const TStockOrder& AOrder);
TStockOrderValidationResult ValidateStockOrderLine(TStockOrderKind AKind, const TProduct& AProduct, Currency AQuantity, Currency APrice);
// Serves the lines of the item in array order up to ABaseQuantity, raising their Realized.
TStockOrderAllocation AllocateToOrderLines(TStockOrderLines& ALines, int AProductId, Currency ABaseQuantity);
// Empty when the issue leaves the goods reserved for other customers alone.
QString ReservationWarning(const TProduct& AProduct, Currency AStock, Currency AReserved, Currency AQuantity);
