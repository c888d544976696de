#pragma once
// A purchase invoice as the stock sees it: the goods lines in the invoice's units with net prices in złoty,
// the receipt already made from it, the matching of its lines with catalogue goods and the marking of the
// lines an existing receipt accounts for. The purchases module hands these records over through
// IStockPurchaseSource and takes the chosen items back through IStockPurchaseLinks.

#include "stock/uProductModel.h"
#include "stock/uStockDocumentModel.h"
#include "platform/rtl/ArrayIndex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

struct TStockPurchaseLine {
    int Position = 0;
    QString Name;
    QString Code;
    QString UnitName;
    Currency Quantity;  // in UnitName; may be negative
    Currency NetPrice;  // per UnitName, in złoty
    int ProductId = 0;
    // Empty while ProductId is only a remembered link not yet checked against the catalogue.
    QString ProductName;
    bool Selected = false;

    static void AssignProduct(TStockPurchaseLine& ALine, const TProduct& AProduct);
};
using TStockPurchaseLines = QList<TStockPurchaseLine>;

struct TStockPurchase {
    int Id = 0;
    QString Number;
    TDateTime Date = 0;
    QString Supplier;
    int SupplierId = 0;
    QString SupplierTaxId;
    TStockPurchaseLines Lines;
    int DocumentId = 0;
    QString DocumentNumber;
    QList<int> DeliveryIds;
    QString DeliveryNumbers;

    bool HasDeliveries() const { return !DeliveryIds.isEmpty(); }
    TStockParty Party() const;
    TStockSourceItems SelectedItems() const;
    TStockSourceItems MappedItems() const;

    static void MatchProducts(TStockPurchase& APurchase, const TProducts& AProducts);
    static void SelectReceived(TStockPurchase& APurchase, const TStockLines& AReceiptLines);
};
using TStockPurchases = QList<TStockPurchase>;


namespace TStockPurchaseLineArrayHelper {
int Count(const TStockPurchaseLines& ALines);
void Add(TStockPurchaseLines& ALines, const TStockPurchaseLine& ALine);
void SetItem(TStockPurchaseLines& ALines, int AIndex, const TStockPurchaseLine& ALine);
int MappedCount(const TStockPurchaseLines& ALines);
// Selected lines with an item and a quantity other than 0.
int SelectedCount(const TStockPurchaseLines& ALines);
} // namespace TStockPurchaseLineArrayHelper

namespace TStockPurchaseArrayHelper {
int Count(const TStockPurchases& APurchases);
void Add(TStockPurchases& APurchases, const TStockPurchase& APurchase);
int IndexOf(const TStockPurchases& APurchases, int AId);
} // namespace TStockPurchaseArrayHelper

// The index of the active goods item matching the line by code (or exact GTIN), then by name; -1 when none.
int FindPurchaseProduct(const TStockPurchaseLine& ALine, const TProducts& AProducts);

// The same matching over one list for many purchases: the list is indexed once (it must outlive the matcher).
class TStockPurchaseMatcher {
public:
    explicit TStockPurchaseMatcher(const TProducts& AProducts);
    int Find(const TStockPurchaseLine& ALine) const;
    // As TStockPurchase::MatchProducts.
    void Match(TStockPurchase& APurchase) const;

private:
    const TProducts& FProducts;
    // The first index of each key among the active goods.
    QHash<int, int> FById;
    QHash<QString, int> FByCode;
    QHash<QString, int> FByGtin;
    QHash<QString, int> FByName;
};

class IStockPurchaseSource {
public:
    virtual ~IStockPurchaseSource() = default;
    // The purchases of the period, each with at least one line.
    virtual TStockPurchases GetPurchases(TDateTime AFrom, TDateTime ATo) = 0;
};

class IStockPurchaseLinks {
public:
    virtual ~IStockPurchaseLinks() = default;
    // Stores the line-to-item choices of the purchase for its supplier.
    virtual void RememberProducts(const TStockPurchase& APurchase, const QString& AUser) = 0;
};

using IStockPurchaseSourcePtr = std::shared_ptr<IStockPurchaseSource>;
using IStockPurchaseLinksPtr = std::shared_ptr<IStockPurchaseLinks>;
