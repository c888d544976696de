#pragma once
// The purchase side's catalogue served by the stock: the company's items for one user, the pick and the card
// of the stock windows, and the usage check that keeps an item on purchase lines from being deleted.

#include "stock/uProductRepository.h"

#include "db/uCompany.h"
#include "purchases/model/uPurchaseProducts.h"

class TPurchaseProductCatalog : public IPurchaseProductCatalog {
public:
    // EArgumentNilException without a repository (not owned; it must outlive the catalogue).
    TPurchaseProductCatalog(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess, bool AShowStock);

    int CompanyId() override;
    QList<TPurchaseCatalogItem> Products() override;
    bool Find(int AId, TPurchaseCatalogItem& AProduct) override;
    bool Pick(const TPurchaseCatalogKinds& AKinds, TPurchaseCatalogItem& AProduct) override;
    bool Edit(TPurchaseCatalogItem& AProduct) override;
    // The stock's refusals come back as EPurchaseCatalogError with their text unchanged.
    void Save(TPurchaseCatalogItem& AProduct) override;
    bool CanAdd() override;
    QString NextCode(TPurchaseCatalogKind AKind) override;

    static TPurchaseCatalogItem ToCatalogItem(const TProduct& AProduct);
    static TProductKinds ToProductKinds(const TPurchaseCatalogKinds& AKinds);
    static TProductKind ToProductKind(TPurchaseCatalogKind AKind);

    // The dialogs, replaceable before use (tests, callers without windows).
    std::function<bool(const TProductFilter& AFilter, TProduct& AProduct)> Picker;
    std::function<bool(TProduct& AProduct)> Editor;

private:
    // The stored item with the catalogue's fields over it; a new item of the kind when AItem has no id.
    TProduct ProductOf(const TPurchaseCatalogItem& AItem);

    TProductRepository* FRepository = nullptr;
    TCompany FCompany;
    TProductAccess FAccess;
    bool FShowStock = false;
};

// "jest na fakturach zakupu (pozycji: %d)", or empty when no purchase line holds the item (or there are no
// purchase tables).
QString PurchaseLinesUsageText(TDbConnection& AConnection, int AProductId);
void RegisterPurchaseProductsUsage();
void UnregisterPurchaseProductsUsage();
