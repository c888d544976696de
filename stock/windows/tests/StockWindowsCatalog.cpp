// The stock windows in the frame's catalog: each shown at every scale and walked by Tab on a store of its own.
#include "stock/windows/uPriceListForm.h"
#include "stock/windows/uPriceListsForm.h"
#include "stock/windows/uProductComponentForm.h"
#include "stock/windows/uProductForm.h"
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uProductsForm.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockAssemblyForm.h"
#include "stock/windows/uStockBatchesForm.h"
#include "stock/windows/uStockLineBatchForm.h"
#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockInventoryForm.h"
#include "stock/windows/uStockJpkMagForm.h"
#include "stock/windows/uStockLineForm.h"
#include "stock/windows/uStockTurnoverForm.h"
#include "stock/windows/uStockOrderForm.h"
#include "stock/windows/uStockOrderLineForm.h"
#include "stock/windows/uStockOrderRealizeForm.h"
#include "stock/windows/uStockOrdersForm.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "stock/windows/uWarehousesForm.h"

#include "StockWindowsTestSupport.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// The store fixture outside a test, as the catalog's context.
struct TStockWindowCatalogStore : TStockWindowTest {
    // TestBody is pure virtual in gtest, so this empty override is what lets the factories below
    // create the fixture with make_shared. gtest does not run SetUp on such an object, so what
    // they use has to be ready once the constructor returns.
    void TestBody() override {}
    // The pointer leads into this object, so it is valid only as long as the store. Each factory
    // therefore hands its shared_ptr over together with the form.
    TProductRepository* Products() { return &Repo; }
    using TStockWindowTest::CompanyRecord;
    // Goods, Set and Service open up members of the fixture to the factories, which stand outside
    // the class. They return copies, so a window that edits its product leaves the fixture's own
    // record as it was.
    TProduct Goods() const { return Water; }
    TProduct Set() const { return GiftSet; }
    TProduct Service() const { return Transport; }
    TStockInventoryRepository* Inventories() { return &FInventories; }
    // The stock line of 10 goes in before the sheet is created, so the sheet starts over a store
    // that holds a quantity of Water. Blind is set before CreateInventory, which makes it part of
    // the stored sheet. Each call adds another 10 and another sheet, so a factory calls this once.
    TStockInventory Sheet(bool ABlind)
    {
        AddStockLine(Water.Id, Currency::FromInt(10));
        TStockInventory v;
        v.InitNew(Company, StockTestClock());
        v.Blind = ABlind;
        FInventories.CreateInventory(v, true, QStringLiteral("admin"));
        return v;
    }
    // Built from the address of Repo, which is a base class member and so exists before the
    // members of this struct are initialised.
    TStockInventoryRepository FInventories{&Repo};
    // Saves through Orders() and reads the result back under the fixed id 1, which holds for the
    // first order of a new store. A second call would save one more order and still return the
    // first.
    TStockOrder SavedOrder()
    {
        Orders();
        TStockOrder o;
        FOrders.FindOrder(1, o);
        return o;
    }
    // More than a getter: each call saves one more customer order with a single line of Water.
    // Factories that want the repository without that order take the address of FOrders instead.
    TStockOrderRepository* Orders()
    {
        TStockOrder o = NewStockOrder(Company, TStockOrderKind::sokCustomer, StockTestClock());
        o.Party = TStockParty::Make(0, QStringLiteral("Klient Sp. z o.o."), {});
        o.Lines = {MakeStockOrderLine(Water.Id, Currency::FromInt(3), Currency::FromInt(2), {}, Currency::FromInt(1))};
        FOrders.SaveOrder(o, QStringLiteral("admin"));
        return &FOrders;
    }
    // Left public so that a factory can pass its address without the write that Orders() makes.
    TStockOrderRepository FOrders{&Repo};
    // Stores the header of an issue with no lines. The document is returned after the save,
    // because SaveDocument puts into it the Id by which lines and windows refer to it.
    TStockDocument Issue()
    {
        TStockDocument d = NewStockDocument(Company, TStockDocumentKind::sdkIssue, StockTestClock());
        Repo.SaveDocument(d, QStringLiteral("admin"));
        return d;
    }
};

} // namespace

// This shape repeats in the factories below: a fresh store, a form with no owner built on it, and
// both handed to AppWindowSample. Without the store in that call it would be destroyed when the
// lambda returns, and the form's repository pointer would dangle.
ARDENO_APP_WINDOW(ProductPickForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProductPick>(nullptr, store->Products(), store->CompanyRecord(), TProductFilter(), true);
    form->SetAllowUnits(true);
    return AppWindowSample(std::move(form), store);
});

// The issue is saved, but the line exists only in memory: 2 of Water with an empty price.
ARDENO_APP_WINDOW(StockLineForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockLine line = MakeStockLine(store->Goods().Id, Currency::FromInt(2), {}, TStockLineRole::slrItem);
    auto form = std::make_unique<TfrmStockLine>(nullptr, store->Products(), store->CompanyRecord(), store->Issue(), line, true,
                                                QStringLiteral("admin"));
    return AppWindowSample(std::move(form), store);
});

// Opens on a document that is already stored, while the next factory covers the same window on one
// that is not.
ARDENO_APP_WINDOW(StockDocumentForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockDocument issue = store->Issue();
    auto form = std::make_unique<TfrmStockDocument>(nullptr, store->Products(), store->CompanyRecord(), issue, stockwin::StockAccess());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockDocumentFormNewIssue, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // Made but not saved, so the window opens on a new document of the sdkSale kind and the store
    // holds no document from this factory.
    const TStockDocument wz = NewStockDocument(store->CompanyRecord().Id, TStockDocumentKind::sdkSale, StockTestClock());
    // The one party offered for choice has a long name with Polish letters, a wide text that the
    // layout has to hold at each scale.
    const TStockParties parties{TStockParty::Make(5, QStringLiteral("Przedsiębiorstwo Handlowe Żuraw"), QStringLiteral("5260250274"))};
    auto form =
        std::make_unique<TfrmStockDocument>(nullptr, store->Products(), store->CompanyRecord(), wz, stockwin::StockAccess(), parties);
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockDocumentsForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // Called for its save alone: it gives the list a document to show, and the returned copy is
    // dropped.
    store->Issue();
    auto form = std::make_unique<TfrmStockDocuments>(nullptr, store->Products(), store->CompanyRecord(), stockwin::StockAccess(),
                                                     StockTestClock());
    // Both callbacks are stubs that answer false and touch nothing, so a press on what they serve
    // neither imports a purchase nor makes an invoice.
    form->SetPurchaseImport([](TStockDocument&) { return false; });
    form->SetInvoicing([](const TStockDocuments&, QString&) { return false; });
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockOrdersForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // Orders() fits here because the list needs a stored row as well as the repository, and one
    // call gives both.
    auto form = std::make_unique<TfrmStockOrders>(nullptr, store->Orders(), store->CompanyRecord(), stockwin::StockAccess(), StockTestClock());
    form->SetInvoicing([](const TStockOrder&, const TStockSourceItems&, QString&) { return false; });
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockOrderFormCustomer, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // The order is saved and read back first, so the window gets a record with its Id and its line
    // as the repository returns them.
    const TStockOrder order = store->SavedOrder();
    const TStockParties parties{TStockParty::Make(5, QStringLiteral("Przedsiębiorstwo Handlowe Żuraw"), QStringLiteral("5260250274"))};
    auto form = std::make_unique<TfrmStockOrder>(nullptr, &store->FOrders, store->CompanyRecord(), order, QStringLiteral("admin"), parties);
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockOrderFormSupplierNew, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // The order is not saved and Orders() is not called, so the window starts from a new supplier
    // order in a store without orders.
    const TStockOrder order = NewStockOrder(store->CompanyRecord().Id, TStockOrderKind::sokSupplier, StockTestClock());
    auto form = std::make_unique<TfrmStockOrder>(nullptr, &store->FOrders, store->CompanyRecord(), order, QStringLiteral("admin"));
    return AppWindowSample(std::move(form), store);
});

// This sample and the next open the same window on the same kind of saved order, and only the mode
// differs: ormIssue here, ormInvoice there.
ARDENO_APP_WINDOW(StockOrderRealizeIssue, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockOrder order = store->SavedOrder();
    auto form = std::make_unique<TfrmStockOrderRealize>(nullptr, order, ormIssue, &store->FOrders, StockTestClock());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockOrderRealizeInvoice, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockOrder order = store->SavedOrder();
    auto form = std::make_unique<TfrmStockOrderRealize>(nullptr, order, ormInvoice, &store->FOrders, StockTestClock());
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockOrderLineCustomer, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockOrder order = store->SavedOrder();
    // The line comes from the order read back, so it belongs to order.Id. Taking front() needs at
    // least one line, which Orders() provides.
    auto form = std::make_unique<TfrmStockOrderLine>(nullptr, &store->FOrders, store->CompanyRecord(), TStockOrderKind::sokCustomer, order.Id,
                                                     order.Lines.front(), true);
    return AppWindowSample(std::move(form), store);
});
// The counterpart for a new line: 0 stands where the order's Id would be, and the line is a
// default one, because nothing has been saved.
ARDENO_APP_WINDOW(StockOrderLineSupplierNew, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmStockOrderLine>(nullptr, &store->FOrders, store->CompanyRecord(), TStockOrderKind::sokSupplier, 0,
                                                     TStockOrderLine(), true);
    return AppWindowSample(std::move(form), store);
});

// The rows come from the products the fixture holds, as the factory adds none. The pcmGoods mode
// here and pcmServices below open the same window in its two variants.
ARDENO_APP_WINDOW(ProductsForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProducts>(nullptr, store->Products(), store->CompanyRecord(), stockwin::StockAccess(),
                                               TProductCatalogMode::pcmGoods, StockTestClock());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(ProductsFormServices, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProducts>(nullptr, store->Products(), store->CompanyRecord(), stockwin::StockAccess(),
                                               TProductCatalogMode::pcmServices, StockTestClock());
    return AppWindowSample(std::move(form), store);
});

// The three product samples differ only in the record: Water here, then Transport as a service and
// GiftSet as a set. A change to the product window should be looked at in all three.
ARDENO_APP_WINDOW(ProductFormGoods, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProduct>(nullptr, store->Products(), store->CompanyRecord(), store->Goods(), stockwin::StockAccess());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(ProductFormService, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProduct>(nullptr, store->Products(), store->CompanyRecord(), store->Service(), stockwin::StockAccess());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(ProductFormSet, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmProduct>(nullptr, store->Products(), store->CompanyRecord(), store->Set(), stockwin::StockAccess());
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(ProductComponentForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // Describes 2 of Water inside GiftSet. The row is not saved, so its other fields keep their
    // defaults.
    TProductComponent row;
    row.ProductId = store->Set().Id;
    row.ComponentId = store->Goods().Id;
    row.Quantity = Currency::FromInt(2);
    auto form = std::make_unique<TfrmProductComponent>(nullptr, store->Products(), store->CompanyRecord(), store->Set(), row, true);
    return AppWindowSample(std::move(form), store);
});

// No warehouse is added here, so the list shows those the fixture brings.
ARDENO_APP_WINDOW(WarehousesForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmWarehouses>(nullptr, store->Products(), store->CompanyRecord(), stockwin::StockAccess());
    return AppWindowSample(std::move(form), store);
});
// NewWarehouse gives an unsaved record for the company, so this is the editor as it looks when a
// warehouse is being added.
ARDENO_APP_WINDOW(WarehouseForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmWarehouse>(nullptr, store->Products(), store->CompanyRecord(), NewWarehouse(store->CompanyRecord().Id),
                                                QStringLiteral("admin"), true);
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockLineBatchForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockDocument issue = store->Issue();
    // Only the issue is in the store. The line is built in memory and passed beside it, without
    // being saved to that document.
    const TStockLine line = MakeStockLine(store->Goods().Id, Currency::FromInt(-2), {}, TStockLineRole::slrItem);
    auto form = std::make_unique<TfrmStockLineBatch>(nullptr, store->Products(), store->CompanyRecord(), issue, line, QStringLiteral("admin"));
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockInventoryForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // The sheet is stored before the window opens, and the window gets the copy that
    // CreateInventory worked on. The blind sample below differs in the flag alone.
    const TStockInventory sheet = store->Sheet(false);
    auto form = std::make_unique<TfrmStockInventory>(nullptr, store->Inventories(), store->CompanyRecord(), sheet, QStringLiteral("admin"));
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockInventoryFormBlind, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    const TStockInventory sheet = store->Sheet(true);
    auto form = std::make_unique<TfrmStockInventory>(nullptr, store->Inventories(), store->CompanyRecord(), sheet, QStringLiteral("admin"));
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockInventoriesForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // The list reads its rows from the repository, so the sheet only has to be stored and its copy
    // is not needed.
    store->Sheet(false);
    auto form = std::make_unique<TfrmStockInventories>(nullptr, store->Inventories(), store->CompanyRecord(), QStringLiteral("admin"),
                                                       StockTestClock());
    return AppWindowSample(std::move(form), store);
});

ARDENO_APP_WINDOW(StockJpkMagForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    // Leaves a quantity of Water and an inventory in the store before the window opens.
    store->Sheet(false);
    // EncodeDate takes year, month and day, so this is 10 January 2027. A fixed date keeps the
    // sample the same on any day it runs.
    auto form = std::make_unique<TfrmStockJpkMag>(nullptr, store->Products(), store->CompanyRecord(), EncodeDate(2027, 1, 10),
                                                  QStringLiteral("1471"));
    return AppWindowSample(std::move(form), store);
});
// This sample and the next two save nothing of their own, so they show their windows on the
// fixture's initial data. The clock passed is the test one, which keeps the real date out of them.
ARDENO_APP_WINDOW(StockBatchesForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmStockBatches>(nullptr, store->Products(), store->CompanyRecord(), StockTestClock());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockTurnoverForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmStockTurnover>(nullptr, store->Products(), store->CompanyRecord(), StockTestClock());
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(StockAssemblyForm, [] {
    auto store = std::make_shared<TStockWindowCatalogStore>();
    auto form = std::make_unique<TfrmStockAssembly>(nullptr, store->Products(), store->CompanyRecord(), stockwin::StockAccess(), false,
                                                    StockTestClock());
    return AppWindowSample(std::move(form), store);
});

namespace {
// A stored list with an item, a group and two contractors, over the catalog's store.
struct TPriceListCatalogStore : TStockWindowCatalogStore {
    // Shares Repo with the base store, so the price lists refer to the same products that
    // CompanyRecord and Products serve.
    TPriceListRepository Lists{&Repo};
    TPriceList Wholesale()
    {
        TPriceList l;
        l.InitNew(Company);
        l.Name = QStringLiteral("Hurt");
        // The false marks the product's value as a discount and not a price, so Water gets 10
        // percent off and the group Napoje 5 percent. Both kinds of row are therefore in the grid.
        l.Items = {MakeProductPriceListItem(Water.Id, false, Currency::FromInt(10)), MakeGroupPriceListItem(QStringLiteral("Napoje"), Currency::FromInt(5))};
        // The window below is given party 41 only. Its row shows the full name, while 42 has no
        // match and falls back to "kontrahent (id 42)".
        l.ContractorIds = {41, 42};
        Lists.SavePriceList(l, QStringLiteral("admin"));
        return l;
    }
};
} // namespace

ARDENO_APP_WINDOW(PriceListForm, [] {
    auto store = std::make_shared<TPriceListCatalogStore>();
    // The list of parties must not be empty here, since the price list window hides its
    // Kontrahenci tab when it is.
    const TStockParties parties{TStockParty::Make(41, QStringLiteral("Przedsiębiorstwo Handlowe Żuraw"), QStringLiteral("5260250274"))};
    auto form = std::make_unique<TfrmPriceList>(nullptr, &store->Lists, store->CompanyRecord(), store->Wholesale(), QStringLiteral("admin"), parties);
    return AppWindowSample(std::move(form), store);
});
ARDENO_APP_WINDOW(PriceListsForm, [] {
    auto store = std::make_shared<TPriceListCatalogStore>();
    // Saved only so that the list of price lists has a row.
    store->Wholesale();
    auto form = std::make_unique<TfrmPriceLists>(nullptr, &store->Lists, store->CompanyRecord(), QStringLiteral("admin"));
    return AppWindowSample(std::move(form), store);
});

namespace {
// Two invoices of a supplier with a waiting delivery receipt, so that every button of the window shows.
struct TStockPurchaseCatalogStore : TStockWindowCatalogStore, IStockPurchaseSource {
    TStockPurchaseCatalogStore()
    {
        // The check is registered on the class and not on one repository, so it is shared until
        // the destructor clears it. Two of these stores should not overlap, because the first to
        // go would clear it for the other. This stub answers true for any delivery.
        TProductRepository::RegisterDeliveryCheck([](TDbConnection&, int, int) { return true; });
        TStockDocument d = NewStockDocument(Company, TStockDocumentKind::sdkPurchase, StockTestClock());
        d.Source = TStockSource::ssDelivery;
        // The name and tax number are the same as those of the invoices in GetPurchases, which
        // ties the waiting receipt to their supplier.
        d.Party = TStockParty::Make(0, QStringLiteral("Hurtownia Gamma sp. z o.o."), QStringLiteral("5260250274"));
        Repo.SaveDocument(d, QStringLiteral("admin"));
        // The receipt has 10 of Glass at 1, while the invoice line for the same product has 12 at
        // 2, so the two differ in both quantity and price.
        TStockLine l = MakeStockLine(Glass.Id, Currency::FromInt(10), Currency::FromInt(1), TStockLineRole::slrItem);
        Repo.SaveLine(d.Id, l, QStringLiteral("admin"));
    }
    // Registering an empty function removes the stub, so it does not leak into what runs next in
    // the same process.
    ~TStockPurchaseCatalogStore() override { TProductRepository::RegisterDeliveryCheck({}); }
    // The period is ignored: both invoices come back whatever dates the window asks for, so the
    // sample does not depend on its default range.
    TStockPurchases GetPurchases(TDateTime, TDateTime) override
    {
        TStockPurchases r;
        // The ids also make the numbers, giving FZ 1/2026 and FZ 2/2026. In all else the two
        // invoices are equal.
        for (int id : {1, 2}) {
            TStockPurchase p;
            p.Id = id;
            p.Number = QStringLiteral("FZ %1/2026").arg(id);
            p.Date = StockTestClock();
            p.Supplier = QStringLiteral("Hurtownia Gamma sp. z o.o.");
            p.SupplierTaxId = QStringLiteral("5260250274");
            TStockPurchaseLine known;
            known.Position = 1;
            known.Name = QStringLiteral("Szklanka 250 ml");
            // Taken from the fixture's product, so this line can be matched by code.
            known.Code = Glass.Code;
            known.UnitName = QStringLiteral("szt.");
            known.Quantity = Currency::FromInt(12);
            known.NetPrice = Currency::FromInt(2);
            // Copied from the first line, so it keeps the quantity of 12, the price of 2 and the
            // unit. Only position, name and code change, and the code SER-77 is not taken from a
            // fixture product.
            TStockPurchaseLine unknown = known;
            unknown.Position = 2;
            unknown.Name = QStringLiteral("Serwetki papierowe z nadrukiem");
            unknown.Code = QStringLiteral("SER-77");
            p.Lines = {known, unknown};
            r.append(p);
        }
        return r;
    }
};
} // namespace

ARDENO_APP_WINDOW(StockPurchaseForm, [] {
    auto store = std::make_shared<TStockPurchaseCatalogStore>();
    // Shares ownership with store but points at its IStockPurchaseSource part. The source thus
    // keeps the whole store alive for as long as the form holds it, and no second owner of the
    // object arises.
    const IStockPurchaseSourcePtr source(store, store.get());
    auto form = std::make_unique<TfrmStockPurchase>(nullptr, store->Products(), store->CompanyRecord(), stockwin::StockAccess(), source,
                                                    StockTestClock());
    return AppWindowSample(std::move(form), store);
});
