/*
 * Checks the window that adds or edits one component of a product's composition. The tests open it
 * on an owner and a row, replace the picker with a stub that returns a chosen item, then read the
 * info text, the status and the stored rows. Picking only fills the window; the rules on cycles,
 * repeats and kinds are applied by Save, which returns false and leaves its reason in the status.
 * The last test keeps the real picker and reaches both modal windows through timers.
 */
#include "stock/windows/uProductComponentForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/NumberEdit.h"
#include "platform/widgets/GridView.h"
#include "stock/windows/uProductPickForm.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace stockwin;

class ProductComponentFormTest : public TStockWindowTest {
protected:
    std::unique_ptr<TfrmProductComponent> Open(const TProduct& AParent, const TProductComponent& ARow, bool ACanEdit = true,
                                               bool AShowStock = true)
    {
        return std::make_unique<TfrmProductComponent>(nullptr, &Repo, CompanyRecord(), AParent, ARow, ACanEdit, AShowStock);
    }
    // Only the owner and a quantity of 1 are set. The component itself stays unchosen, which is
    // the state the window must refuse to save.
    static TProductComponent NewRow(const TProduct& AParent)
    {
        TProductComponent r;
        r.ProductId = AParent.Id;
        r.Quantity = Currency::FromInt(1);
        return r;
    }
    // The picker hands back the item and keeps the filter it was asked with.
    void PickWith(TfrmProductComponent& AForm, const TProduct& AItem, TProductFilter* AAsked = nullptr)
    {
        // The item is copied into the lambda, so a temporary may be passed. AAsked is kept as a
        // pointer and must outlive every pick made through this form.
        AForm.Picker = [AItem, AAsked](const TProductFilter& AFilter, TProduct& AProduct) {
            if (AAsked)
                *AAsked = AFilter;
            AProduct = AItem;
            return true;
        };
    }
    // AddProduct creates the record, a second save adds the rate and prices, and the result is
    // read again so that the caller holds what the repository stored.
    TProduct Priced(TProductKind AKind, const char* ACode, const char* AVat, const char* ANet, const char* APurchase)
    {
        TProduct p = AddProduct(AKind, S(ACode), S(ACode) + S(" pozycja"));
        p.VatRate = S(AVat);
        p.NetPrice = C(ANet);
        p.PurchasePrice = C(APurchase);
        Repo.SaveProduct(p, S("admin"));
        return Repo.RequireProduct(p.Id);
    }
};

TEST_F(ProductComponentFormTest, NewRowAsksForAnItemAndThePickFollowsTheOwnersKind)
{
    auto form = Open(Tray, NewRow(Tray));
    form->show();
    EXPECT_EQ(WindowPart<TNumberEdit>(form, "edtQuantity")->AsDouble(), 1.0);
    EXPECT_EQ(form->InfoText(), S("Wybierz składnik z kartoteki."));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Wybierz składnik z kartoteki."));
    // The refusal also moves the focus to the button that mends it.
    EXPECT_EQ(form->focusWidget(), WindowPart<QPushButton>(form.get(), "Wybierz..."));

    TProductFilter asked;
    PickWith(*form, Water, &asked);
    ASSERT_TRUE(form->PickProduct());
    // Tray is goods, so only goods may be offered; the set further down takes services as well.
    EXPECT_EQ(asked.Kinds, TProductKinds{TProductKind::pkGoods});
    EXPECT_FALSE(asked.IncludeInactive);
    EXPECT_EQ(form->focusWidget(), WindowPart<TNumberEdit>(form, "edtQuantity"));

    auto forSet = Open(GiftSet, NewRow(GiftSet));
    PickWith(*forSet, Glass, &asked);
    ASSERT_TRUE(forSet->PickProduct());
    EXPECT_EQ(asked.Kinds, (TProductKinds{TProductKind::pkGoods, TProductKind::pkService}));
}

TEST_F(ProductComponentFormTest, InfoGivesBothProductsToTheGroszStockOnlyWithTheRightAndTheVatWarningForSets)
{
    const TProduct item = Priced(TProductKind::pkGoods, "SKL-1", "8", "3.99", "2.10");
    AddStockLine(item.Id, C("7"));
    // Read again after the stock line was added, because the info text is expected to show its 7
    // units and the earlier copy predates them.
    const TProduct stocked = Repo.RequireProduct(item.Id);
    TProduct set = GiftSet;
    // Changed on the local copy only and not saved; the window gets its owner from this record.
    set.VatRate = S("23");
    auto form = Open(set, NewRow(set));
    PickWith(*form, stocked);
    ASSERT_TRUE(form->PickProduct());
    // 2.5 × 3.99 = 9.975, shown as 9.98, and 2.5 × 2.10 = 5.25. The fraction makes the rounding to
    // the grosz visible.
    WindowPart<TNumberEdit>(form, "edtQuantity")->SetValue(2.5);
    EXPECT_EQ(form->InfoText(),
              S("Towar, VAT 8%, cena netto ") + FormatPrice(C("3.99")) + S(", cena zakupu ") + FormatPrice(C("2.10")) +
                  S(". W składzie: wartość sprzedaży ") + FormatPrice(C("9.98")) + S(", koszt ") + FormatPrice(C("5.25")) +
                  S(". Stan: 7 ") + stocked.UnitName + S(". Uwaga: stawka VAT składnika (8%) jest inna niż zestawu (23%)."));

    // The last argument withholds the stock, so the quantity must vanish from the text. The owner
    // is goods this time, and the rate warning is expected for sets only.
    auto blind = Open(Tray, NewRow(Tray), true, false);
    PickWith(*blind, stocked);
    ASSERT_TRUE(blind->PickProduct());
    EXPECT_FALSE(blind->InfoText().contains(S(" Stan:")));
    EXPECT_FALSE(blind->InfoText().contains(S("Uwaga")));
}

TEST_F(ProductComponentFormTest, RefusalsOfTheModelAndOfTheRepositoryKeepTheWindowOpen)
{
    // Tray is made of Glass: Glass may not take Tray into its own recipe.
    auto cycle = Open(Glass, NewRow(Glass));
    PickWith(*cycle, Tray);
    ASSERT_TRUE(cycle->PickProduct());
    EXPECT_FALSE(cycle->Save());
    EXPECT_EQ(cycle->StatusText(),
              Format(S("Towar %s zawiera już (także pośrednio) %s - receptura nie może tworzyć cyklu."), Tray.Caption(), Glass.Caption()));

    // GiftSet already holds Water, so a second row for it is refused with advice to change the
    // quantity of the first.
    auto repeat = Open(GiftSet, NewRow(GiftSet));
    PickWith(*repeat, Water);
    ASSERT_TRUE(repeat->PickProduct());
    EXPECT_FALSE(repeat->Save());
    EXPECT_EQ(repeat->StatusText(), Format(S("Składnik %s jest już w składzie - zmień jego ilość."), Water.Caption()));
    EXPECT_FALSE(repeat->WasSaved());

    // The stub ignores the filter it is given and returns a service, which the goods-only filter
    // would not offer. Save therefore has to enforce the rule itself, and Tray keeps its single
    // component.
    auto service = Open(Tray, NewRow(Tray));
    PickWith(*service, Transport);
    ASSERT_TRUE(service->PickProduct());
    EXPECT_FALSE(service->Save());
    EXPECT_EQ(service->StatusText(), S("Recepturę kompletacji towaru tworzą tylko towary (bez usług i zestawów)."));
    EXPECT_EQ(Repo.GetComponents(Tray.Id).size(), 1);
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmProductComponent(nullptr, nullptr, CompanyRecord(), Tray, {}, true); }),
              S("Okno składnika wymaga repozytorium kartoteki."));
}

TEST_F(ProductComponentFormTest, EditingTheQuantityOfARowStoresItAndReadOnlyRefuses)
{
    TProductComponent row = Repo.GetComponents(GiftSet.Id).front();
    auto form = Open(GiftSet, row);
    EXPECT_EQ(form->windowTitle(), S("Składnik ") + row.Code);
    WindowPart<TNumberEdit>(form, "edtQuantity")->SetValue(3.0);
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(Repo.GetComponents(GiftSet.Id).front().Quantity, C("3"));
    // The row keeps its Id, so the edit changed the stored row and did not add another.
    EXPECT_EQ(form->Component().Id, row.Id);

    // A read-only window explains itself twice: with the missing right when it opens and with the
    // blocked change when Save is tried.
    auto viewer = Open(GiftSet, row, false);
    EXPECT_EQ(viewer->StatusText(), S("Tylko podgląd - brak uprawnienia do zmian kartoteki."));
    EXPECT_FALSE(WindowPart<TNumberEdit>(viewer, "edtQuantity")->isEnabled());
    EXPECT_FALSE(viewer->PickProduct());
    EXPECT_FALSE(viewer->Save());
    EXPECT_EQ(viewer->StatusText(), S("Tylko podgląd - zmiany składników są zablokowane."));
}

TEST_F(ProductComponentFormTest, TheDefaultPickOffersNeitherSetsNorTheOwner)
{
    TProductComponent row = NewRow(GiftSet);
    QList<int> offered;
    bool stockShown = true;
    // Execute blocks in its modal loop, so the first timer fires inside it. The second timer must
    // be set before PickProduct, which blocks in turn until that timer rejects the picker; only
    // then can the editor be rejected and Execute return.
    QTimer::singleShot(0, [&] {
        TfrmProductComponent* editor = Modal<TfrmProductComponent>();
        ASSERT_NE(editor, nullptr);
        QTimer::singleShot(0, [&] {
            TfrmProductPick* pick = Modal<TfrmProductPick>();
            ASSERT_NE(pick, nullptr);
            for (const TProduct& p : pick->Items())
                offered << p.Id;
            // The false passed to Execute as its last argument must reach the picker too, where it
            // hides the last column.
            stockShown = WindowPart<TGridTableView>(pick, "grdProducts")->Columns().back()->Visible();
            pick->reject();
        });
        editor->PickProduct();
        editor->reject();
    });
    EXPECT_FALSE(TfrmProductComponent::Execute(&Repo, CompanyRecord(), GiftSet, row, true, false));
    // Both lists are sorted, so the test depends on which items are offered and not on the
    // picker's order.
    std::sort(offered.begin(), offered.end());
    QList<int> expected{Water.Id, Glass.Id, Tray.Id, Transport.Id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
    EXPECT_FALSE(stockShown);
}
