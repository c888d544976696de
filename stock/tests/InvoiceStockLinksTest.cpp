// What the stock hub installs on the invoice side for a session, and the invoicing functions it hands the
// stock windows.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"
#include "stock/uInvoiceStockLinks.h"
#include "stock/uStockWindowServices.h"

#include "contractors/register/uContractorPriceLists.h"
#include "invoices/storage/uInvoiceRepository.h"

using namespace stocktest;

// Installs the stock hooks on the invoice side for differently entitled sessions and reads the
// process-wide accessors back to see which ones are set. Program describes a session, Apply sets
// or withdraws the look-ups and the price list provider from it, and InstallInvoiceHook handles
// the state hook separately. These settings outlive a test, so the destructor clears them. The
// second test follows a contractor's own price list into an invoice line.
class TInvoiceStockLinksTest : public TStockStoreTest {
protected:
    ~TInvoiceStockLinksTest() override
    {
        // The hook's lambda holds this fixture and the fake picks hold locals of a test body, so
        // neither may stay installed once the test is over.
        TInvoiceStockLinks::Clear();
        StockWindowServices().PickProductUnit = {};
    }
    TInvoiceStockProgram Program(TUserPermissions AProducts, bool ACanCreate = true)
    {
        TInvoiceStockProgram p;
        p.Products = &Repo;
        p.Company.Id = Company;
        p.User.Permissions = {{S("PRODUCTS"), AProducts}};
        p.CanCreateInvoices = ACanCreate;
        // Refuses to supply a repository and counts the request, so a test can tell when invoicing
        // asked for one.
        p.Invoices = [this](std::unique_ptr<TInvoiceRepository>&) {
            ++Asked;
            return false;
        };
        return p;
    }
    int Asked = 0;
};

TEST_F(TInvoiceStockLinksTest, WhatASessionInstalls)
{
    TInvoiceStockLinks::InstallInvoiceHook([this] { return &Repo; });
    EXPECT_NE(InvoiceStateHook(), nullptr);

    // Without a right on PRODUCTS both look-ups stay empty, but the price list provider is set and
    // the hook installed earlier survives.
    TInvoiceStockLinks::Apply(Program({}));
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_FALSE(InvoiceBuyerProductLookup());
    EXPECT_NE(ContractorPriceListProvider(), nullptr);
    EXPECT_NE(InvoiceStateHook(), nullptr);

    TInvoiceStockProgram viewer = Program({TUserPermission::upView});
    TInvoiceStockLinks::Apply(viewer);
    EXPECT_TRUE(InvoiceProductLookup());
    EXPECT_TRUE(InvoiceBuyerProductLookup());
    // Starts as true, so the false expected below can only come from the pick having been called.
    bool showStock = true;
    StockWindowServices().PickProductUnit = [&](TProductRepository*, const TCompany&, const TProductFilter&, TProduct&, QString&,
                                                bool AShowStock, const QString&) {
        showStock = AShowStock;
        return false;
    };
    TInvoiceLine line;
    EXPECT_FALSE(InvoiceProductLookup()(line, TInvoiceCalculation::icNet));
    EXPECT_FALSE(showStock); // no view right on "STOCK"
    EXPECT_TRUE(TInvoiceStockLinks::DocumentInvoicing(viewer));
    EXPECT_TRUE(TInvoiceStockLinks::OrderInvoicing(viewer));

    // The invoice repository cannot be had: False, an empty number, nothing opened.
    QString number = S("x");
    // The number goes in as x, so finding it empty shows that the failed call cleared it.
    EXPECT_FALSE(TInvoiceStockLinks::DocumentInvoicing(viewer)({TStockDocument()}, number));
    EXPECT_TRUE(number.isEmpty());
    // Building the invoicing functions above asked for nothing; only the call itself did.
    EXPECT_EQ(Asked, 1);

    EXPECT_FALSE(TInvoiceStockLinks::DocumentInvoicing(Program({TUserPermission::upView}, false)));
    EXPECT_FALSE(TInvoiceStockLinks::OrderInvoicing(Program({TUserPermission::upView}, false)));

    TInvoiceStockProgram noCompany = viewer;
    noCompany.Company.Id = 0;
    // Applying a session without a company also withdraws what the viewer's session had set, the
    // provider included.
    TInvoiceStockLinks::Apply(noCompany);
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_FALSE(InvoiceBuyerProductLookup());
    EXPECT_EQ(ContractorPriceListProvider(), nullptr);
    EXPECT_FALSE(TInvoiceStockLinks::DocumentInvoicing(noCompany));
    EXPECT_FALSE(TInvoiceStockLinks::OrderInvoicing(noCompany));

    TInvoiceStockLinks::Clear();
    EXPECT_EQ(InvoiceStateHook(), nullptr);
    TInvoiceStockLinks::InstallInvoiceHook(nullptr);
    EXPECT_EQ(InvoiceStateHook(), nullptr);
}

TEST_F(TInvoiceStockLinksTest, EachBuyerGetsItsOwnListsPrice)
{
    TPriceListRepository lists(&Repo);
    // Two lists price the same item differently, each for one contractor, so a mixed-up buyer
    // would show in the price.
    for (const auto& [contractor, price] : {std::pair{5, "2.10"}, {7, "1.90"}}) {
        TPriceList list;
        list.InitNew(Company);
        list.Name = S("Cennik %1").arg(contractor);
        list.Items = {MakeProductPriceListItem(Water.Id, true, C(price))};
        list.ContractorIds = {contractor};
        lists.SavePriceList(list, S("jan"));
    }
    StockWindowServices().PickProductUnit = [&](TProductRepository*, const TCompany&, const TProductFilter&, TProduct& AProduct,
                                                QString& AUnit, bool, const QString&) {
        AProduct = Repo.RequireProduct(Water.Id);
        AUnit.clear();
        return true;
    };
    TCompany company;
    company.Id = Company;
    const auto buyers = BuyerLookup(&Repo, company, true);
    TInvoiceLine five, seven;
    // One factory serves both buyers: the id passed to it binds the returned look-up to that
    // contractor's list.
    ASSERT_TRUE(buyers(5)(five, TInvoiceCalculation::icNet));
    ASSERT_TRUE(buyers(7)(seven, TInvoiceCalculation::icNet));
    EXPECT_EQ(five.NetPrice, 2.1);
    EXPECT_EQ(seven.NetPrice, 1.9);
}
