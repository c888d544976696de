// The stock windows in the frame's catalog: each shown at every scale and walked by Tab on a store of its own.
#include "stock/windows/uProductPickForm.h"

#include "StockWindowsTestSupport.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// The store fixture outside a test, as the catalog's context.
struct TStockWindowCatalogStore : TStockWindowTest {
    void TestBody() override {}
    TProductRepository* Products() { return &Repo; }
    using TStockWindowTest::CompanyRecord;
};

} // namespace

ARDENO_APP_WINDOW(ProductPickForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProductPick>(nullptr, store->Products(), store->CompanyRecord(), TProductFilter(), true);
    form->SetAllowUnits(true);
    return AppWindowSample(std::move(form), store);
});
