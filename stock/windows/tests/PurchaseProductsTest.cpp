// The purchase side's catalogue over the stock store: records converted both ways, the company and the
// rights kept, the stock's refusals passed on as the purchase side's error, and the usage check "Zakupy".

#include "stock/windows/uPurchaseProducts.h"

#include "StockWindowsTestSupport.h"
#include "stock/testing/StockPurchaseInvoices.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

using namespace stockwin;

// Both hooks of the catalogue write into this fixture, so a test sees which filter a pick asked
// for and which product reached the editor, without a dialog.
class PurchaseProductsTest : public TStockWindowTest {
protected:
    // Only the product rights are cut down to viewing; the other fields keep what StockAccess()
    // grants, so a refusal can be put down to the missing right to add.
    TProductAccess WithoutAdd() const
    {
        TProductAccess a = StockAccess();
        a.Products = {upView};
        return a;
    }
    // Each call makes a new catalogue over the same Repo, which lets one test set full and
    // restricted rights against the same data. The hooks capture the fixture, so a catalogue must
    // not outlive the test.
    std::shared_ptr<TPurchaseProductCatalog> Catalog(const TProductAccess& AAccess = StockAccess())
    {
        auto c = std::make_shared<TPurchaseProductCatalog>(&Repo, CompanyRecord(), AAccess, true);
        // A Picked with Id 0 plays a dialog closed without a choice: the filter is still recorded,
        // but the pick returns false.
        c->Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
            Filters.append(AFilter);
            AProduct = Picked;
            return Picked.Id != 0;
        };
        // The product is recorded before it is saved, so Edited holds what the conversion
        // produced. The save matters too: the item's new Id comes from it, and Edit has to hand
        // that Id back.
        c->Editor = [this](TProduct& AProduct) {
            Edited.append(AProduct);
            Repo.SaveProduct(AProduct, S("admin"));
            return true;
        };
        return c;
    }
    QList<TProductFilter> Filters;
    QList<TProduct> Edited;
    TProduct Picked;
};

TEST_F(PurchaseProductsTest, ItemsAreTheCompanysAndConvertBothWays)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TPurchaseProductCatalog(nullptr, CompanyRecord(), StockAccess(), false); }),
              S("Kartoteka towarów i usług faktur zakupu wymaga repozytorium kartoteki."));
    TProduct inactive = AddProduct(TProductKind::pkGoods, S("OLD-1"), S("Wycofany"));
    inactive.Active = false;
    Repo.SaveProduct(inactive, S("admin"));
    const TProduct other = AddProduct(TProductKind::pkGoods, S("B-1"), S("Cudzy"), OtherCompany);

    auto catalog = Catalog();
    EXPECT_EQ(catalog->CompanyId(), Company);
    const QList<TPurchaseCatalogItem> items = catalog->Products();
    // A negative index means not found, so the inactive item must be in the list and the other
    // company's must not.
    EXPECT_GE(IndexOfCatalogItem(items, inactive.Id), 0) << "inactive items are listed";
    EXPECT_LT(IndexOfCatalogItem(items, other.Id), 0);
    const int service = IndexOfCatalogItem(items, Transport.Id);
    // The check has to stop the test here, because the index is used on the list in the next line.
    ASSERT_GE(service, 0);
    EXPECT_EQ(items[service].Kind, TPurchaseCatalogKind::pkService);
    EXPECT_EQ(items[IndexOfCatalogItem(items, GiftSet.Id)].Kind, TPurchaseCatalogKind::pkSet);

    TPurchaseCatalogItem found;
    // The stale 99 shows that a failed Find clears the caller's item; starting from a fresh item,
    // the 0 below would prove nothing.
    found.Id = 99;
    EXPECT_FALSE(catalog->Find(other.Id, found));
    EXPECT_EQ(found.Id, 0);
    EXPECT_FALSE(catalog->Find(0, found));
    ASSERT_TRUE(catalog->Find(Water.Id, found));
    EXPECT_EQ(found.Code, Water.Code);
    EXPECT_EQ(found.Gtin, Water.Gtin);
    EXPECT_EQ(found.UnitName, Water.UnitName);
    EXPECT_TRUE(found.Active);
    // The repository's own next code is the expected value, so the test checks that the kind and
    // company are passed on and does not depend on the numbering pattern.
    EXPECT_EQ(catalog->NextCode(TPurchaseCatalogKind::pkService), Repo.NextCode(Company, TProductKind::pkService));
}

TEST_F(PurchaseProductsTest, PickAndEditOpenOnlyWhatTheyMay)
{
    auto catalog = Catalog();
    TPurchaseCatalogItem item;
    item.Id = 5;
    EXPECT_FALSE(catalog->Pick({}, item));
    EXPECT_EQ(item.Id, 0);
    // Picked is still empty here, so the hook would also have answered false. Only the empty
    // Filters list proves that the refusal came before the picker was called.
    EXPECT_TRUE(Filters.isEmpty()) << "no kinds: no dialog";
    Picked = Transport;
    ASSERT_TRUE(catalog->Pick({TPurchaseCatalogKind::pkGoods, TPurchaseCatalogKind::pkService}, item));
    EXPECT_EQ(item.Id, Transport.Id);
    ASSERT_EQ(Filters.size(), 1);
    EXPECT_EQ(Filters[0].Kinds, TProductKinds({TProductKind::pkGoods, TProductKind::pkService}));
    // The picker leaves inactive items out, although Products() lists them.
    EXPECT_FALSE(Filters[0].IncludeInactive);

    TPurchaseCatalogItem fresh = NewPurchaseCatalogItem(Company, TPurchaseCatalogKind::pkGoods);
    fresh.Code = S("SOK-1");
    fresh.Name = S("Sok jabłkowy");
    fresh.PurchasePrice = C("2.5");
    // The item has not been stored yet, so editing it counts as adding. The empty Edited list
    // shows that the right is checked before the editor opens, and the same item then goes through
    // with full rights.
    EXPECT_FALSE(Catalog(WithoutAdd())->Edit(fresh));
    EXPECT_TRUE(Edited.isEmpty());
    ASSERT_TRUE(catalog->Edit(fresh));
    ASSERT_EQ(Edited.size(), 1);
    EXPECT_EQ(Edited[0].Name, S("Sok jabłkowy"));
    EXPECT_EQ(Edited[0].PurchasePrice, C("2.5"));
    // The Id given by the repository inside the hook must travel back into the purchase side's
    // item.
    EXPECT_NE(fresh.Id, 0);
    EXPECT_EQ(Repo.RequireProduct(fresh.Id).Code, S("SOK-1"));
}

TEST_F(PurchaseProductsTest, SaveRefusalsArriveAsThePurchaseSidesErrorAndARunGoesOn)
{
    TPurchaseCatalogItem item = NewPurchaseCatalogItem(Company, TPurchaseCatalogKind::pkGoods);
    item.Code = S("N-1");
    item.Name = S("Nowy");
    EXPECT_EQ(MessageOf<EPurchaseCatalogError>([&] { Catalog(WithoutAdd())->Save(item); }),
              S("Brak uprawnienia do dodawania pozycji do kartoteki towarów i usług."));
    // A refused save leaves the item without an Id, so it still counts as new.
    EXPECT_EQ(item.Id, 0);

    // The second line's code is taken by an item the run does not know of; the first and third are created.
    const TProduct hidden = AddProduct(TProductKind::pkGoods, S("KOD-2"), S("Ukryty"));
    TPurchaseInvoice invoice = NewPurchaseInvoice(Company, Day(12, 1, 2026));
    invoice.Lines = {StockTestPurchaseLine(1, "Pierwszy", "KOD-1", 1, 1, "1.00"), StockTestPurchaseLine(2, "Drugi", "KOD-2", 1, 1, "1.00"),
                     StockTestPurchaseLine(3, "Trzeci", "KOD-3", 1, 1, "1.00")};
    QList<TPurchaseInvoice> invoices{invoice};
    // Candidates are matched against this list, not against the repository. As it is empty, KOD-2
    // is proposed like the other two and clashes only when it is saved.
    QList<TPurchaseCatalogItem> products;
    const QList<TPurchaseProductCandidate> candidates = PurchaseProductCandidates(invoices, products);
    ASSERT_EQ(candidates.size(), 3);
    const TPurchaseProductsResult r = AddPurchaseLinesToProducts(Catalog(), invoices, candidates, products);
    ASSERT_EQ(r.Added.size(), 2);
    EXPECT_EQ(r.Added[0].Code, S("KOD-1"));
    EXPECT_EQ(r.Added[1].Code, S("KOD-3"));
    ASSERT_EQ(r.Errors.size(), 1);
    EXPECT_TRUE(r.Errors[0].startsWith(S("Drugi: "))) << r.Errors[0].toStdString();
    // The prefix "Drugi: " takes 7 characters, so a length above 8 needs at least two more of the
    // reason.
    EXPECT_GT(r.Errors[0].size(), 8) << "the stock's own reason follows";
    EXPECT_EQ(r.Linked, 2);
    EXPECT_EQ(invoices[0].Lines[1].ProductId, 0);
    EXPECT_NE(hidden.Id, 0);
}

TEST_F(PurchaseProductsTest, AnItemOnPurchaseLinesIsNotDeleted)
{
    EXPECT_EQ(PurchaseLinesUsageText(Db.Connection(), Glass.Id), QString()) << "no purchase tables: nothing to say";
    TPurchaseRepository(&Db.Connection(), Company).CreateSchema();
    TPurchaseLine first = StockTestPurchaseLine(1, "Szklanka", "", 1, 1, "1.00");
    first.ProductId = Glass.Id;
    // Two lines of one invoice carry the same item, so the expected 2 counts lines; a count of
    // invoices would give 1.
    TPurchaseLine second = StockTestPurchaseLine(2, "Szklanka", "", 2, 1, "2.00");
    second.ProductId = Glass.Id;
    SavedStockTestPurchase(Db.Connection(), Company, "FZ 1/2026", "5260250274", Day(12, 1, 2026), {first, second});
    EXPECT_EQ(PurchaseLinesUsageText(Db.Connection(), Glass.Id), S("jest na fakturach zakupu (pozycji: 2)"));
    EXPECT_EQ(PurchaseLinesUsageText(Db.Connection(), Water.Id), QString());

    RegisterPurchaseProductsUsage();
    const QString refusal = MessageOf<EProductError>([&] { Repo.DeleteProduct(Glass.Id); });
    // The registration takes no repository and is not tied to this fixture, so it is withdrawn
    // before the results are checked. The purchase lines still exist afterwards, yet ProductUsage
    // no longer mentions them.
    UnregisterPurchaseProductsUsage();
    EXPECT_NE(refusal.indexOf(S("jest na fakturach zakupu (pozycji: 2)")), -1) << refusal.toStdString();
    EXPECT_EQ(Repo.ProductUsage(Glass.Id).indexOf(S("zakupu")), -1) << "unregistered at the end";
}
