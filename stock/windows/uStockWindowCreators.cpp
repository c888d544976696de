/*
 * Builds the stock windows behind the hub's window keys. Each creator makes its form without a
 * parent, so the caller owns the result, and passes on the company and the repository the window
 * works with. Where one form class serves two keys, the key is checked first and then picks the
 * form's mode; the other creators take no key. The last function wraps the product pick dialog in
 * a callable, so code that holds only the function type can open it.
 */
#include "stock/windows/uStockWindowCreators.h"

#include "stock/windows/uProductPickForm.h"

TfrmStockDocuments* CreateStockDocumentsWindow(const QString& AKey, TProductRepository* ARepository, const TCompany& ACompany,
                                               const TProductAccess& AAccess, TDateTime AToday)
{
    // The key is tested before anything is built, so a foreign key creates no window and the
    // caller must expect nullptr.
    if (AKey != StockDocumentsWindowKey && AKey != StockAssemblyWindowKey)
        return nullptr;
    return new TfrmStockDocuments(nullptr, ARepository, ACompany, AAccess, AToday, AKey == StockAssemblyWindowKey);
}

TfrmProducts* CreateProductsWindow(const QString& AKey, TProductRepository* ARepository, const TCompany& ACompany,
                                   const TProductAccess& AAccess, TDateTime AToday)
{
    if (AKey != ProductsWindowKey && AKey != ServicesWindowKey)
        return nullptr;
    // Past the check only two keys remain, so whatever isn't the goods key means services.
    return new TfrmProducts(nullptr, ARepository, ACompany, AAccess,
                            AKey == ProductsWindowKey ? TProductCatalogMode::pcmGoods : TProductCatalogMode::pcmServices, AToday);
}

TfrmStockInventories* CreateStockInventoriesWindow(TStockInventoryRepository* AInventories, const TCompany& ACompany,
                                                   const TProductAccess& AAccess, TDateTime AToday)
{
    return new TfrmStockInventories(nullptr, AInventories, ACompany, AAccess.UserName, AToday);
}

TfrmPriceLists* CreatePriceListsWindow(TPriceListRepository* APriceLists, const TCompany& ACompany, const TProductAccess& AAccess,
                                       const TStockPartiesFunc& AParties)
{
    auto* form = new TfrmPriceLists(nullptr, APriceLists, ACompany, AAccess.UserName);
    // Set once the constructor is done, so nothing in the constructor can rely on it.
    form->Parties = AParties;
    return form;
}

TfrmStockBatches* CreateStockBatchesWindow(TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday)
{
    return new TfrmStockBatches(nullptr, ARepository, ACompany, AToday);
}

TfrmStockOrders* CreateStockOrdersWindow(TStockOrderRepository* AOrders, const TCompany& ACompany, const TProductAccess& AAccess,
                                         TDateTime AToday)
{
    return new TfrmStockOrders(nullptr, AOrders, ACompany, AAccess, AToday);
}

TStockPickProductUnitFunc StockPickProductUnitWindow()
{
    // Captures nothing: repository, company and filter come with each call, so the callable
    // depends on no window's lifetime.
    return [](TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter, TProduct& AProduct, QString& AUnitName,
              bool AShowStock, const QString& ATitle) {
        return TfrmProductPick::ExecuteUnit(ARepository, ACompany, AFilter, AProduct, AUnitName, AShowStock, ATitle);
    };
}
