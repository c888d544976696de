// The catalogue by keys alone: a goods item with its code, name, price and an alternative unit (the card
// saved at the unit's question), then a set of two components picked from the catalogue.
#include "stock/windows/uProductComponentForm.h"
#include "stock/windows/uProductForm.h"
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uProductsForm.h"

#include "StockWindowsTestSupport.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/uAppDialogs.h"

#include <QApplication>

using namespace stockwin;

class ProductKeysTest : public TStockWindowTest {};

// The whole scenario runs as one key script. Each step waits for a window or a data state, then
// sends keys, which in turn open the window or produce the state that the next step waits for. The
// database is checked only after the script has finished, so a step that never comes true is
// reported by its name instead of as a wrong value.
TEST_F(ProductKeysTest, AGoodsItemWithAUnitAndASetOfTwoComponentsAreTypedByKeysOnly)
{
    TfrmProducts list(nullptr, &Repo, CompanyRecord(), StockAccess(), TProductCatalogMode::pcmGoods, StockTestClock());
    list.show();
    const auto listActive = [&list] { return WindowHasKeys(&list); };
    const auto card = [] { return Modal<TfrmProduct>(); };
    const auto component = [] { return Modal<TfrmProductComponent>(); };
    // Types into whatever has the focus, so it relies on the pick window opening with the caret in
    // its search; Enter then takes the found row.
    const auto pick = [](const QString& AText) {
        TypeText(AText);
        PressKey(Qt::Key_Return);
    };
    // Ctrl+A selects the quantity already in the field, so the typed text replaces it instead of
    // being appended.
    const auto quantity = [](const QString& AText) {
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(AText);
        AltFor(Modal<TfrmProductComponent>(), S("Zapisz"));
    };
    TKeyScript script;
    script.Then("the list", listActive, [&] { AltFor(&list, S("Dodaj towar")); });
    script.Then("the new goods item", [&] { return card() != nullptr; }, [&] {
        // The new card opens with a code already filled in, and selecting it first makes KUB-1 the
        // whole code.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("KUB-1"));
        AltFor(card(), S("Nazwa:"));
        TypeText(S("Kubek"));
        AltFor(card(), S("Ceny i VAT"));
        AltFor(card(), S("Netto:"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("10"));
        AltFor(card(), S("Jednostki"));
        AltFor(card(), S("Jednostka:"));
        TypeText(S("karton"));
        AltFor(card(), S("Przelicznik (jedn. podst.):"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("6"));
        AltFor(card(), S("Dodaj jednostkę"));
    });
    // Adding a unit to a card that is not stored yet brings up a question; Enter answers it with
    // the default button, and the item is saved before the unit.
    script.Then("the save question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    // Waiting for the unit count, not just for the card, keeps the final save from being sent
    // while the question is still being handled.
    script.Then("the unit stored", [&] { return card() && card()->Units().size() == 1; }, [&] { AltFor(card(), S("Zapisz")); });
    script.Then("the list again", listActive, [&] { AltFor(&list, S("Dodaj zestaw")); });
    script.Then("the new set", [&] { return card() != nullptr; }, [&] {
        AltFor(card(), S("Nazwa:"));
        TypeText(S("Zestaw kubków"));
        AltFor(card(), S("Skład zestawu"));
        AltFor(card(), S("Dodaj"));
    });
    script.Then("the set's save question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the first row", [&] { return component() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the first pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [&] { pick(S("kubek")); });
    // A non-zero Chosen().Id means the pick has come back to the row editor; until then the
    // quantity keys would go to the wrong window.
    script.Then("the first item", [&] { return component() && component()->Chosen().Id != 0; }, [&] { quantity(S("2")); });
    script.Then("the second row", [&] { return card() && card()->Components().size() == 1; }, [&] { AltFor(card(), S("Dodaj")); });
    script.Then("the second editor", [&] { return component() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the second pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [&] { pick(S("szklanka")); });
    script.Then("the second item", [&] { return component() && component()->Chosen().Id != 0; }, [&] { quantity(S("1")); });
    script.Then("the set complete", [&] { return card() && card()->Components().size() == 2; }, [&] { AltFor(card(), S("Zapisz")); });
    script.Then("back in the list", listActive, [] {});
    // An empty result means that the script reached its last step; otherwise the text tells where
    // it stopped.
    const QString stuck = script.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << list.StatusText().toStdString();

    TProduct mug;
    ASSERT_TRUE(Repo.FindByCode(Company, S("KUB-1"), mug));
    EXPECT_EQ(mug.Name, S("Kubek"));
    EXPECT_EQ(mug.NetPrice, C("10"));
    // The gross price was never typed: 10 net at 23% VAT gives 10 * 1.23 = 12.30.
    EXPECT_EQ(mug.GrossPrice, C("12.30"));
    EXPECT_EQ(mug.VatRate, S("23"));
    const TProductUnits units = Repo.GetUnits(mug.Id);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0].Name, S("karton"));
    EXPECT_EQ(units[0].Factor, C("6"));
    // The set is read through the list's selection, which also checks that the list stands on the
    // newly saved item.
    const TProduct set = list.Items()[list.SelectedIndex()];
    EXPECT_EQ(set.Kind, TProductKind::pkSet);
    const TProductComponents rows = Repo.GetComponents(set.Id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].ComponentId, mug.Id);
    EXPECT_EQ(rows[0].Quantity, C("2"));
    EXPECT_EQ(rows[1].ComponentId, Glass.Id);
}
