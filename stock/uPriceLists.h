#pragma once
// Sales price lists of a company: named lists whose entries fix the net price of an item or grant a
// discount on an item or a whole group, the price they give an item for a contractor, their storage with
// the contractors assigned to them, and the contractor card's choice of a contractor's list.

#include "stock/uProductModel.h"

#include "contractors/register/uContractorPriceLists.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TDbConnection;
class TDbQuery;
class TProductRepository;

struct TPriceListItem {
    int Id = 0;
    int PriceListId = 0;
    int ProductId = 0;   // 0 for a group entry
    QString Group;       // empty for an item entry
    bool HasPrice = false;
    Currency NetPrice;   // per base unit, with HasPrice
    Currency Discount;   // per cent, without HasPrice
    // Read from the catalogue for display, never stored.
    QString Code;
    QString Name;
    QString UnitName;
    Currency CatalogPrice;

    QString Caption() const;
    QString ValueText() const;
};
using TPriceListItems = QList<TPriceListItem>;

struct TPriceList {
    int Id = 0;
    int CompanyId = 0;
    QString Name;
    QString Description;
    bool Active = false;
    TPriceListItems Items;
    QList<int> ContractorIds;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    void InitNew(int ACompanyId);
    bool HasContractor(int AContractorId) const { return ContractorIds.contains(AContractorId); }
};
using TPriceLists = QList<TPriceList>;

struct TProductPrice {
    Currency NetPrice;
    Currency GrossPrice;
    bool FromPriceList = false;
    QString Description;
};

TPriceListItem MakeProductPriceListItem(int AProductId, bool AHasPrice, Currency AValue);
TPriceListItem MakeGroupPriceListItem(const QString& AGroup, Currency ADiscount);
inline int PriceListItemCount(const TPriceListItems& AItems) { return int(AItems.size()); }
inline void AppendPriceListItem(TPriceListItems& AItems, const TPriceListItem& AItem) { AItems.append(AItem); }
int IndexOfPriceListItem(const TPriceListItems& AItems, int AId);
int IndexOfPriceListProduct(const TPriceListItems& AItems, int AProductId);
int IndexOfPriceListGroup(const TPriceListItems& AItems, const QString& AGroup);
inline int PriceListCount(const TPriceLists& ALists) { return int(ALists.size()); }
inline void AppendPriceList(TPriceLists& ALists, const TPriceList& AList) { ALists.append(AList); }
int IndexOfPriceList(const TPriceLists& ALists, int AId);

QString ValidatePriceListItem(const TPriceListItem& AItem);
QString ValidatePriceList(const TPriceList& AList);
// (100 - discount) / 100 to four places, halves to even.
Currency PriceListDiscountFactor(Currency ADiscount);
// What a product entry sets per base unit: its own net price, else the catalogue net price less its
// discount, to the grosz. A group entry has no price of its own (zero).
Currency PriceListItemPrice(const TPriceListItem& AItem);
TProductPrice CatalogPrice(const TProduct& AProduct);
// The list's entry for the item, else for its group, replaces the catalogue price; an inactive or unsaved
// list prices nothing. Per base unit.
TProductPrice PriceFromList(const TProduct& AProduct, const TPriceList& AList);

class TPriceListRepository {
public:
    explicit TPriceListRepository(TProductRepository* AProducts);
    TPriceListRepository(const TPriceListRepository&) = delete;
    TPriceListRepository& operator=(const TPriceListRepository&) = delete;

    TProductRepository* Products() const { return FProducts; }

    TPriceLists GetPriceLists(int ACompanyId, bool AIncludeInactive);
    bool FindPriceList(int AId, TPriceList& AList);
    bool PriceListOf(int ACompanyId, int AContractorId, TPriceList& AList);
    TProductPrice PriceFor(int ACompanyId, int AContractorId, const TProduct& AProduct);
    // Stores the list with its entries and contractors and reads it back into AList; a refused save leaves
    // AList as it was.
    void SavePriceList(TPriceList& AList, const QString& AUser);
    // APriceListId 0 takes the contractor off any list.
    void AssignContractor(int ACompanyId, int AContractorId, int APriceListId);
    void DeletePriceList(int AId);

private:
    TPriceLists ReadLists(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues);
    void InsertItem(int APriceListId, const TPriceListItem& AItem);
    static void BindItem(TDbQuery& AQuery, const TPriceListItem& AItem);

    TProductRepository* FProducts = nullptr;
    TDbConnection* FConnection = nullptr;
    bool FIsSqlServer = false;
};

// The contractor card's price-list choice for one company.
class TContractorPriceLists : public IContractorPriceLists {
public:
    TContractorPriceLists(TProductRepository* AProducts, int ACompanyId);

    void Choices(int AContractorId, QList<int>& AIds, QStringList& ANames) override;
    int PriceListOf(int AContractorId) override;
    // The session user may edit stock ("STOCK", "edycja").
    bool CanEdit() override;
    void Assign(int AContractorId, int APriceListId) override;

private:
    std::unique_ptr<TPriceListRepository> FPriceLists;
    int FCompanyId = 0;
};
