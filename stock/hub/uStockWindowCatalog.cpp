/*
 * Builds each stock window from what the registry holds at that moment and registers those
 * builders by window key. A creator reads the repository, company, rights and day from the
 * TStockWindows passed to it, so the session must be set before it runs. Some windows use the
 * product repository directly, while others get one of their own through CreateWithRepository.
 * BindStockWindowCatalog has to run before a TStockWindows is constructed, because the constructor
 * takes its list of entries from the creators registered by then.
 */
#include "stock/hub/uStockWindowCatalog.h"

#include "stock/hub/uStockWindows.h"
#include "stock/hub/uVerbilStock.h"
#include "stock/uStockWindowServices.h"
#include "stock/windows/uPurchaseProducts.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "stock/windows/uStockWindowCreators.h"

#include <QList>
#include <memory>
#include <utility>

namespace {

// The stock documents, all kinds or only assembly, with what the registry holds for them.
QWidget* MakeStockDocuments(TStockWindows& ARegistry, const QString& AKey)
{
    // Held by a unique_ptr while it is being set up, so an exception in any step below destroys
    // the half-prepared window; release() at the end hands it to the caller.
    std::unique_ptr<TfrmStockDocuments> form(
        CreateStockDocumentsWindow(AKey, ARegistry.Products(), ARegistry.Company(), ARegistry.Access(), ARegistry.Today()));
    if (!form) return nullptr;
    // An empty import means there is no purchase source or no receipt window, and the form then
    // keeps its own state. The optional callbacks below follow the same rule; only JpkMagCounts is
    // passed on unchecked.
    if (TStockImportFunc import = ARegistry.PurchaseImport()) form->SetPurchaseImport(std::move(import));
    if (ARegistry.JpkMagInvoices) form->JpkMagInvoices = ARegistry.JpkMagInvoices;
    if (ARegistry.JpkMagTaxOffice) form->JpkMagTaxOffice = ARegistry.JpkMagTaxOffice;
    form->JpkMagCounts = ARegistry.JpkMagCounts;
    if (ARegistry.Parties) form->Parties = ARegistry.Parties;
    if (ARegistry.Invoicing) form->SetInvoicing(ARegistry.Invoicing);
    return form.release();
}

// The catalogue of goods and sets, or of services; it takes today itself (the day goes only to an assembly).
QWidget* MakeProducts(TStockWindows& ARegistry, const QString& AKey)
{
    return CreateProductsWindow(AKey, ARegistry.Products(), ARegistry.Company(), ARegistry.Access(), 0);
}

// One row per window built, by the window's key; each window adds its row as it joins the program.
const QList<std::pair<QString, TStockWindowCreateFunc>>& BuiltStockWindows()
{
    // Built on the first call and shared afterwards. The lambdas hold no state and receive only
    // the registry, so the two windows that share a builder name their key again inside.
    static const QList<std::pair<QString, TStockWindowCreateFunc>> windows = {
        {StockDocumentsWindowKey, [](TStockWindows& ARegistry) { return MakeStockDocuments(ARegistry, StockDocumentsWindowKey); }},
        {StockAssemblyWindowKey, [](TStockWindows& ARegistry) { return MakeStockDocuments(ARegistry, StockAssemblyWindowKey); }},
        {StockBatchesWindowKey,
         [](TStockWindows& ARegistry) -> QWidget* { return CreateStockBatchesWindow(ARegistry.Products(), ARegistry.Company(), ARegistry.Today()); }},
        {ProductsWindowKey, [](TStockWindows& ARegistry) { return MakeProducts(ARegistry, ProductsWindowKey); }},
        {ServicesWindowKey, [](TStockWindows& ARegistry) { return MakeProducts(ARegistry, ServicesWindowKey); }},
        {StockInventoryWindowKey,
         [](TStockWindows& ARegistry) {
             // The callback hands on the address of the repository it is given, not a copy, so
             // that repository has to live as long as the window uses it.
             return ARegistry.CreateWithRepository<TStockInventoryRepository>([&ARegistry](TStockInventoryRepository& AInventories) -> QWidget* {
                 return CreateStockInventoriesWindow(&AInventories, ARegistry.Company(), ARegistry.Access(), ARegistry.Today());
             });
         }},
        {PriceListsWindowKey,
         [](TStockWindows& ARegistry) {
             return ARegistry.CreateWithRepository<TPriceListRepository>([&ARegistry](TPriceListRepository& APriceLists) -> QWidget* {
                 return CreatePriceListsWindow(&APriceLists, ARegistry.Company(), ARegistry.Access(), ARegistry.Parties);
             });
         }},
        {StockOrdersWindowKey,
         [](TStockWindows& ARegistry) {
             return ARegistry.CreateWithRepository<TStockOrderRepository>([&ARegistry](TStockOrderRepository& AOrders) -> QWidget* {
                 // The concrete type is kept until the end because Parties and the invoicing
                 // callback are set on the form itself. Orders take OrderInvoicing, while the
                 // stock documents take Invoicing.
                 TfrmStockOrders* form = CreateStockOrdersWindow(&AOrders, ARegistry.Company(), ARegistry.Access(), ARegistry.Today());
                 if (ARegistry.Parties) form->Parties = ARegistry.Parties;
                 if (ARegistry.OrderInvoicing) form->SetInvoicing(ARegistry.OrderInvoicing);
                 return form;
             });
         }},
    };
    return windows;
}

} // namespace

void BindStockWindowCatalog()
{
    QHash<QString, TStockWindowCreateFunc>& creators = StockWindowCreators();
    // insert replaces a creator already stored under the key, so binding twice leaves the same
    // registry as binding once.
    for (const auto& [key, create] : BuiltStockWindows()) creators.insert(key, create);
    // The invoice line's catalogue pick in a chosen unit.
    StockWindowServices().PickProductUnit = StockPickProductUnitWindow();
    StockPurchaseReceipt() = &TfrmStockPurchase::Execute;
    StockPurchaseCatalogFactory() = [](TProductRepository* AProducts, const TCompany& ACompany, const TProductAccess& AAccess,
                                       bool AShowStock) -> std::shared_ptr<IPurchaseProductCatalog> {
        // The session of an unsupported database engine has no product repository; the null result
        // tells the caller there is no catalogue.
        if (!AProducts) return nullptr;
        return std::make_shared<TPurchaseProductCatalog>(AProducts, ACompany, AAccess, AShowStock);
    };
}
