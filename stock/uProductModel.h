#pragma once
// The catalogue of goods, services and sets as plain values: items with their alternative units and
// components, VAT and GTU codes, normalisation and validation with their messages, unit conversions, the
// module's rounding and number formats, and a user's rights in the catalogue and the stock. No storage.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextRules.h"
#include "invoices/model/uInvoiceTypes.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

// The module's errors; their messages are shown to the user unchanged.
ARDENO_DECLARE_EXCEPTION(EProductError, Exception);
// Somebody else changed the record since it was read.
ARDENO_DECLARE_EXCEPTION(EProductConflictError, EProductError);

// Stored as the ordinal plus one.
enum class TProductKind { pkGoods, pkService, pkSet };

class TProductKinds {
public:
    constexpr TProductKinds() = default;
    constexpr TProductKinds(std::initializer_list<TProductKind> AKinds)
    {
        for (TProductKind k : AKinds) Include(k);
    }
    constexpr bool Contains(TProductKind AKind) const { return (FBits & Bit(AKind)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TProductKind AKind) { FBits = static_cast<std::uint8_t>(FBits | Bit(AKind)); }
    constexpr void Exclude(TProductKind AKind) { FBits = static_cast<std::uint8_t>(FBits & ~Bit(AKind)); }
    friend constexpr bool operator==(TProductKinds A, TProductKinds B) = default;

private:
    static constexpr std::uint8_t Bit(TProductKind AKind) { return static_cast<std::uint8_t>(1u << static_cast<int>(AKind)); }
    std::uint8_t FBits = 0;
};

struct TProductUnit {
    int Id = 0;
    int ProductId = 0;
    int Position = 0;
    QString Name;
    Currency Factor; // base units in one such unit
    QString Gtin;
    int Version = 0;
};
using TProductUnits = QList<TProductUnit>;

// One line of a set or of a goods item's assembly recipe; the descriptive fields copy the component item.
struct TProductComponent {
    int Id = 0;
    int ProductId = 0;
    int ComponentId = 0;
    int Position = 0;
    Currency Quantity; // base units of the component per base unit of the owner
    int Version = 0;
    QString Code;
    QString Name;
    QString UnitName;
    TProductKind Kind = TProductKind::pkGoods;
    QString VatRate;
    Currency NetPrice;
    Currency PurchasePrice;
    Currency Stock;

    Currency NetValue() const;
    Currency PurchaseValue() const;
};
using TProductComponents = QList<TProductComponent>;

struct TProduct {
    int Id = 0;
    int CompanyId = 0;
    TProductKind Kind = TProductKind::pkGoods;
    QString Code;
    QString Name;
    QString UnitName;
    QString VatRate;
    Currency NetPrice;
    Currency GrossPrice;
    bool FromGross = false;
    Currency PurchasePrice;
    QString Pkwiu;
    QString Cn;
    QString Gtin;
    QString Gtu;
    QString Group;
    QString Description;
    Currency MinStock;
    bool Active = false;
    bool TrackBatches = false;
    int ComponentCount = 0;
    Currency Stock;
    Currency FifoValue;
    bool HasFifoValue = false;
    Currency Available;
    TProductComponents Components;
    TProductUnits Units;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    // The price not entered follows the one entered (FromGross: net from gross, else gross from net).
    void RecalculatePrices();
    QString Caption() const;
    bool CanAssemble() const;
    Currency StockValue() const;
    bool BelowMinimum() const;
    // 1 for the base unit (or an empty name), the unit's factor, 0 for an unknown unit.
    Currency UnitFactor(const QString& AUnitName) const;
    QString ResolveUnitName(const QString& AUnitName) const;
    QStringList UnitNames() const;
    // The purchase cost of one assembled unit by its recipe.
    Currency RecipeCost() const;
};
using TProducts = QList<TProduct>;

struct TProductFilter {
    TProductKinds Kinds; // empty: every kind
    bool IncludeInactive = false;

    bool Matches(const TProduct& AProduct) const;
};

enum class TProductField {
    pdfNone, pdfCode, pdfName, pdfUnit, pdfVatRate, pdfPrice, pdfPurchasePrice, pdfPkwiu, pdfCn, pdfGtin, pdfGtu,
    pdfGroup, pdfDescription, pdfMinStock
};

struct TProductValidationResult {
    TProductField Field = TProductField::pdfNone;
    QString Message;

    static TProductValidationResult Make(TProductField AField, const QString& AMessage) { return {AField, AMessage}; }
    bool IsValid() const { return Message.isEmpty(); }
};

struct TProductAccess {
    QString UserName;
    TUserPermissions Products; // of "PRODUCTS"
    TUserPermissions Stock;    // of "STOCK"

    bool CanAddProducts() const { return Products.Contains(TUserPermission::upAdd); }
    bool CanEditProducts() const { return Products.Contains(TUserPermission::upEdit); }
    bool CanDeleteProducts() const { return Products.Contains(TUserPermission::upDelete); }
    bool CanViewStock() const { return Stock.Contains(TUserPermission::upView); }
    bool CanAddStock() const { return Stock.Contains(TUserPermission::upAdd); }
    bool CanEditStock() const { return Stock.Contains(TUserPermission::upEdit); }
    // Also governs deleting orders.
    bool CanDeleteStock() const { return Stock.Contains(TUserPermission::upDelete); }
};

// Prices may not exceed 99 999 999.99; quantities, factors and minimum stock stay below 100 000 000.
inline constexpr Currency StockMaxPrice = Currency::FromRaw(999999999900);
inline constexpr Currency StockQuantityLimit = Currency::FromRaw(1000000000000);

inline const QString ProductsFunctionCode = QStringLiteral("PRODUCTS");
inline const QString StockFunctionCode = QStringLiteral("STOCK");

// The array helpers of the module's records share these.
namespace stockdetail {
template <class T>
int CountOf(const QList<T>& AItems)
{
    return static_cast<int>(AItems.size());
}
template <class T>
int AppendTo(QList<T>& AItems, const T& AItem)
{
    AItems.append(AItem);
    return static_cast<int>(AItems.size()) - 1;
}
// The first index whose AField equals AValue, else -1.
template <class T, class V>
int IndexWhere(const QList<T>& AItems, V T::*AField, const V& AValue)
{
    for (qsizetype i = 0; i < AItems.size(); ++i)
        if (AItems[i].*AField == AValue)
            return static_cast<int>(i);
    return -1;
}
// The sum of AValue over the items.
template <class T, class F>
Currency SumOf(const QList<T>& AItems, F AValue)
{
    Currency sum;
    for (const T& item : AItems)
        sum += AValue(item);
    return sum;
}
// Removes the item at AIndex; raises ERangeError outside the list.
template <class T>
void DeleteAt(QList<T>& AItems, int AIndex)
{
    const int last = static_cast<int>(AItems.size()) - 1;
    if (AIndex < 0 || AIndex > last)
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy (0..%2).").arg(AIndex).arg(last));
    AItems.removeAt(AIndex);
}
inline bool IsPositive(Currency AValue)
{
    return AValue > Currency();
}
// A line in an alternative unit: a unit named and a factor above 0; otherwise the base unit, factor 1.
inline bool HasLineUnit(const QString& AUnit, Currency AFactor)
{
    return !AUnit.isEmpty() && AFactor > Currency();
}
inline int YearOfDate(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}
} // namespace stockdetail

// Case ignored for the letters A to Z only; every other character must match exactly.
bool SameTextLatinCase(const QString& A, const QString& B);

// Kinds and codes.
int ProductKindCode(TProductKind AKind);
TProductKind ProductKindFromCode(int ACode);
QString ProductKindName(TProductKind AKind);
QString DefaultUnitName(TProductKind AKind);
QString ProductKindPrefix(TProductKind AKind);
bool IsGoodsKind(TProductKind AKind);
TProductKinds AllowedComponentKinds(TProductKind AKind);

QStringList ProductVatRates();
bool IsValidVatRate(const QString& ACode);
QString CanonicalVatRate(const QString& AText);
int VatRatePercent(const QString& ACode);
QString VatRateCaption(const QString& ACode);
bool IsValidGtu(const QString& ACode);

// Numbers: the module's names over the one rounding set of the amount type.
Currency RoundTo2Decimals(Currency AValue);
// The exact product to four places half to even; for 2 digits then to the grosz half away from zero.
Currency MultiplyRounded(Currency A, Currency B, int ADigits);
// Four places half away from zero; 0 for a zero divisor.
Currency DivideRounded(Currency A, Currency B);
Currency GrossFromNet(Currency ANet, const QString& AVatRate);
Currency NetFromGross(Currency AGross, const QString& AVatRate);
Currency ToBaseQuantity(Currency AQuantity, Currency AFactor);
Currency FromBaseQuantity(Currency AQuantity, Currency AFactor);
Currency ToBasePrice(Currency APrice, Currency AFactor);
Currency ToUnitPrice(Currency APrice, Currency AFactor);
QString FormatPrice(Currency AValue);
// The number of FormatPrice without its " zł", for texts that carry the currency themselves.
QString FormatPriceNumber(Currency AValue);
QString FormatQuantity(Currency AValue);

// Polish letters folded to plain ones and a-z upper-cased, for searching.
QString FoldSearchText(const QString& AText);

// Item records.
TProduct NewProduct(int ACompanyId, TProductKind AKind);
TProduct NormalizeProduct(const TProduct& AProduct);
Currency ComponentsNetValue(const TProductComponents& AComponents);
Currency ComponentsPurchaseCost(const TProductComponents& AComponents);
bool ComponentsHaveOtherVatRate(const TProductComponents& AComponents, const QString& AVatRate);
// Whole sets the goods components' stock allows.
Currency AvailableSets(const TProductComponents& AComponents);

// Arrays.
int ProductCount(const TProducts& AProducts);
int AppendProduct(TProducts& AProducts, const TProduct& AProduct);
int IndexOfProduct(const TProducts& AProducts, int AId);
int IndexOfProductCode(const TProducts& AProducts, const QString& ACode);
TProducts FilterProducts(const TProducts& AProducts, const QString& AText);
int ProductComponentCount(const TProductComponents& AComponents);
int AppendProductComponent(TProductComponents& AComponents, const TProductComponent& AComponent);
int IndexOfProductComponent(const TProductComponents& AComponents, int AId);
int IndexOfComponentProduct(const TProductComponents& AComponents, int AProductId);
int ProductUnitCount(const TProductUnits& AUnits);
int AppendProductUnit(TProductUnits& AUnits, const TProductUnit& AUnit);
int IndexOfProductUnit(const TProductUnits& AUnits, int AId);
int IndexOfUnitName(const TProductUnits& AUnits, const QString& AName);

TProductFilter MakeProductFilter(TProductKinds AKinds, bool AIncludeInactive);

// Validation: the first failing check, empty when valid.
TProductValidationResult ValidateProduct(const TProduct& AProduct);
QString ValidateUnit(const TProduct& AProduct, const TProductUnit& AUnit);
QString ValidateComponent(const TProduct& AOwner, const TProduct& AComponent, Currency AQuantity);

// Rights.
void RegisterStockFunctions(const QString& AGroup);
TProductAccess MakeProductAccess(const TUser& AUser);
