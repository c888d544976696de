/*
 * Serves the purchase side's catalogue interface from the stock repository, for one company and
 * one user's rights. Items cross the boundary through two mappings: ToCatalogItem() copies a stock
 * product out, and ProductOf() lays a purchase item over the stored product before it is edited or
 * saved. Ids of another company are treated as not found. Pick() and Edit() go through the
 * replaceable Picker and Editor functions and change the caller's item only from a product with an
 * id. The free functions at the end plug a count of purchase lines into the repository's usage
 * checks.
 */
#include "stock/windows/uPurchaseProducts.h"

#include "stock/windows/uProductForm.h"
#include "stock/windows/uProductPickForm.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Exception.h"

namespace {

// Registration and removal must use the same key, or the check would stay registered.
const QString PurchaseUsageKey = QStringLiteral("Zakupy");

TPurchaseCatalogKind ToCatalogKind(TProductKind AKind)
{
    switch (AKind) {
    case TProductKind::pkService: return TPurchaseCatalogKind::pkService;
    case TProductKind::pkSet: return TPurchaseCatalogKind::pkSet;
    case TProductKind::pkGoods: break;
    }
    return TPurchaseCatalogKind::pkGoods;
}

// Runs inside the constructor's initializer list, so a null repository throws before FRepository
// is set.
TProductRepository* RequirePurchaseCatalogRepository(TProductRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Kartoteka towarów i usług faktur zakupu wymaga repozytorium kartoteki."));
    return ARepository;
}

} // namespace

TPurchaseProductCatalog::TPurchaseProductCatalog(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                                                 bool AShowStock)
    : FRepository(RequirePurchaseCatalogRepository(ARepository)), FCompany(ACompany), FAccess(AAccess), FShowStock(AShowStock)
{
    // Both default dialogs capture this and read the members when called, so they are bound to
    // this object and must not outlive it.
    Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(FRepository, FCompany, AFilter, AProduct, FShowStock, {}, {},
                                        QStringLiteral("Pozycja faktury zakupu z kartoteki"));
    };
    Editor = [this](TProduct& AProduct) { return TfrmProduct::Execute(FRepository, FCompany, AProduct, FAccess); };
}

TProductKind TPurchaseProductCatalog::ToProductKind(TPurchaseCatalogKind AKind)
{
    switch (AKind) {
    case TPurchaseCatalogKind::pkService: return TProductKind::pkService;
    case TPurchaseCatalogKind::pkSet: return TProductKind::pkSet;
    // Goods share the final return with values outside the enum; leaving out a default label lets
    // the compiler warn about a new kind.
    case TPurchaseCatalogKind::pkGoods: break;
    }
    return TProductKind::pkGoods;
}

TProductKinds TPurchaseProductCatalog::ToProductKinds(const TPurchaseCatalogKinds& AKinds)
{
    TProductKinds r;
    for (TPurchaseCatalogKind k : AKinds) r.Include(ToProductKind(k));
    return r;
}

TPurchaseCatalogItem TPurchaseProductCatalog::ToCatalogItem(const TProduct& AProduct)
{
    TPurchaseCatalogItem r;
    r.Id = AProduct.Id;
    r.CompanyId = AProduct.CompanyId;
    r.Kind = ToCatalogKind(AProduct.Kind);
    r.Code = AProduct.Code;
    r.Name = AProduct.Name;
    r.UnitName = AProduct.UnitName;
    r.VatRate = AProduct.VatRate;
    r.PurchasePrice = AProduct.PurchasePrice;
    r.Gtin = AProduct.Gtin;
    r.Active = AProduct.Active;
    return r;
}

// An item without an id, or whose id is unknown or belongs to another company, starts from a new
// product. Otherwise the stored product is the base, so fields the purchase item does not carry
// keep their stored values.
TProduct TPurchaseProductCatalog::ProductOf(const TPurchaseCatalogItem& AItem)
{
    TProduct p;
    if (AItem.Id == 0 || !FRepository->FindProduct(AItem.Id, p) || p.CompanyId != FCompany.Id)
        p = NewProduct(FCompany.Id, ToProductKind(AItem.Kind));
    p.Kind = ToProductKind(AItem.Kind);
    p.Code = AItem.Code;
    p.Name = AItem.Name;
    // An empty unit or VAT rate keeps the value of the base product, while the other fields are
    // copied even when blank: an empty Gtin clears the stored one.
    if (!AItem.UnitName.isEmpty()) p.UnitName = AItem.UnitName;
    if (!AItem.VatRate.isEmpty()) p.VatRate = AItem.VatRate;
    p.PurchasePrice = AItem.PurchasePrice;
    p.Gtin = AItem.Gtin;
    p.Active = AItem.Active;
    return p;
}

int TPurchaseProductCatalog::CompanyId() { return FCompany.Id; }

QList<TPurchaseCatalogItem> TPurchaseProductCatalog::Products()
{
    QList<TPurchaseCatalogItem> r;
    for (const TProduct& p : FRepository->GetProducts(FCompany.Id, MakeProductFilter({}, true))) r.append(ToCatalogItem(p));
    return r;
}

bool TPurchaseProductCatalog::Find(int AId, TPurchaseCatalogItem& AProduct)
{
    // Cleared first, so a failed search leaves a blank item and not the caller's previous one.
    AProduct = TPurchaseCatalogItem();
    TProduct p;
    if (AId == 0 || !FRepository->FindProduct(AId, p) || p.CompanyId != FCompany.Id) return false;
    AProduct = ToCatalogItem(p);
    return true;
}

bool TPurchaseProductCatalog::Pick(const TPurchaseCatalogKinds& AKinds, TPurchaseCatalogItem& AProduct)
{
    AProduct = TPurchaseCatalogItem();
    // With no kinds allowed the picker is not opened at all.
    if (AKinds.empty()) return false;
    TProduct p;
    if (!Picker || !Picker(MakeProductFilter(ToProductKinds(AKinds), false), p) || p.Id == 0) return false;
    AProduct = ToCatalogItem(p);
    return true;
}

// Needs the right to add products even for an existing item. When the dialog is cancelled AProduct
// keeps what the caller passed in.
bool TPurchaseProductCatalog::Edit(TPurchaseCatalogItem& AProduct)
{
    if (!CanAdd() || !Editor) return false;
    TProduct p = ProductOf(AProduct);
    if (!Editor(p) || p.Id == 0) return false;
    AProduct = ToCatalogItem(p);
    return true;
}

void TPurchaseProductCatalog::Save(TPurchaseCatalogItem& AProduct)
{
    if (!CanAdd()) throw EPurchaseCatalogError(QStringLiteral("Brak uprawnienia do dodawania pozycji do kartoteki towarów i usług."));
    TProduct p = ProductOf(AProduct);
    try {
        FRepository->SaveProduct(p, FAccess.UserName);
    } catch (const EProductError& e) {
        throw EPurchaseCatalogError(e.Message());
    }
    AProduct = ToCatalogItem(p);
}

bool TPurchaseProductCatalog::CanAdd() { return FAccess.CanAddProducts(); }

QString TPurchaseProductCatalog::NextCode(TPurchaseCatalogKind AKind) { return FRepository->NextCode(FCompany.Id, ToProductKind(AKind)); }

QString PurchaseLinesUsageText(TDbConnection& AConnection, int AProductId)
{
    // A database without the purchase table has nothing to count, and the query below would fail
    // there.
    if (!TableExists(AConnection, QStringLiteral("faktura_zakupu_pozycja"))) return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_zakupu_pozycja WHERE id_towar = :id_towar"));
    q.ParamByName(QStringLiteral("id_towar")).SetAsInteger(AProductId);
    q.Open();
    const int count = q.Eof() ? 0 : q.Fields(0).AsInteger();
    // The count is of lines, not invoices: an item on two lines of one invoice gives "(pozycji:
    // 2)".
    return count > 0 ? QStringLiteral("jest na fakturach zakupu (pozycji: %1)").arg(count) : QString();
}

void RegisterPurchaseProductsUsage() { TProductRepository::RegisterUsageCheck(PurchaseUsageKey, &PurchaseLinesUsageText); }

void UnregisterPurchaseProductsUsage() { TProductRepository::UnregisterUsageCheck(PurchaseUsageKey); }
