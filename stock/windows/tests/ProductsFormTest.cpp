/*
 * Drives the product catalogue window in its goods and services modes and checks its columns,
 * summary, filters, rights and commands. Tests put data into the repository, open the window
 * through Open and read the grid through Cell and Shown. The Editor, Confirm and Assembly hooks
 * stand in for the dialogs, so adding, editing, deleting and assembling run without a modal
 * window. The window works on a loaded copy of the catalogue, which is why the order of repository
 * changes, loading and commands matters in these tests.
 */
#include "stock/windows/uProductsForm.h"

#include "stock/uStockOrderModel.h"
#include "stock/uStockOrderRepository.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace stockwin;

namespace {
// Positions in the grid's full column list, hidden columns included, so they do not shift with the
// mode or the rights. They must follow the order in which the window defines its columns.
enum { colId = 0, colKind = 3, colPurchase = 9, colStock = 10, colAvailable = 11, colReserved = 12, colOrdered = 13, colValue = 14,
       colMin = 15, colComponents = 16, colGtin = 17 };
}

class ProductsFormTest : public TStockWindowTest {
protected:
    // The fixed test clock keeps results independent of the day the tests run.
    std::unique_ptr<TfrmProducts> Open(TProductCatalogMode AMode = TProductCatalogMode::pcmGoods, const TProductAccess& AAccess = StockAccess())
    {
        return std::make_unique<TfrmProducts>(nullptr, &Repo, CompanyRecord(), AAccess, AMode, StockTestClock());
    }
    // Reads a cell by product id, so tests do not depend on sorting. An invalid QVariant comes
    // back for an empty cell and also for a product that is not in the list.
    static QVariant Cell(const TfrmProducts& AForm, int AId, int AColumn)
    {
        const int index = IndexOfProduct(AForm.Items(), AId);
        return index < 0 ? QVariant() : GetGridValue(WindowPart<TGridTableView>(&AForm, "Cena zakupu"), index, AColumn);
    }
    // Captions of the visible columns in grid order; comparing the whole list therefore checks
    // order as well as presence.
    static QStringList Shown(const TfrmProducts& AForm)
    {
        QStringList r;
        for (TGridColumn* c : WindowPart<TGridTableView>(&AForm, "Cena zakupu")->Columns())
            if (c->Visible())
                r << c->Caption();
        return r;
    }
    // Stores a one-line order straight through the order repository. A customer order shows up in
    // the list as a reservation, a supplier order as an ordered quantity; neither changes the
    // stock on hand.
    void Order(TStockOrderKind AKind, int AProductId, const char* AQuantity)
    {
        TStockOrderRepository orders(&Repo);
        TStockOrder order = NewStockOrder(Company, AKind, StockTestClock());
        order.Party = TStockParty::Make(0, S("Kontrahent"), {});
        order.Lines = {MakeStockOrderLine(AProductId, C(AQuantity), C("1.00"), QString(), Currency::FromInt(1))};
        orders.SaveOrder(order, S("admin"));
    }
};

TEST_F(ProductsFormTest, StockColumnsCarryReservationsOrdersAndValuesAndTheSummaryTotalsTheShownGoods)
{
    // Water gets 3 pieces at 1.80 and Glass 10 at 0.50, which are the numbers behind the values
    // checked below.
    AddStockLine(Water.Id, C("3"), 0, C("1.80"));
    AddStockLine(Glass.Id, C("10"), 0, C("0.50"));
    Order(TStockOrderKind::sokCustomer, Water.Id, "5");
    Order(TStockOrderKind::sokSupplier, Glass.Id, "4");
    // The rebuild comes after the stock lines and before the window opens, so that the list loads
    // with the recalculated figures.
    Repo.InTransaction([&] { Repo.RebuildFifo({Water.Id, Glass.Id}); });
    auto form = Open();
    EXPECT_EQ(Cell(*form, Water.Id, colStock).toDouble(), 3);
    // Available is stock less reservations, 3 - 5 = -2; it is allowed to go below zero and is
    // shown that way.
    EXPECT_EQ(Cell(*form, Water.Id, colAvailable).toDouble(), -2);
    EXPECT_EQ(Cell(*form, Water.Id, colReserved).toDouble(), 5);
    // A zero quantity is an empty cell, not a 0, which is why validity is tested here and not the
    // number.
    EXPECT_FALSE(Cell(*form, Water.Id, colOrdered).isValid());
    EXPECT_EQ(Cell(*form, Glass.Id, colOrdered).toDouble(), 4);
    EXPECT_FALSE(Cell(*form, Glass.Id, colReserved).isValid());
    EXPECT_FALSE(Cell(*form, Glass.Id, colMin).isValid());
    // A set shows no purchase price, stock or value, and its component count.
    EXPECT_FALSE(Cell(*form, GiftSet.Id, colPurchase).isValid());
    EXPECT_FALSE(Cell(*form, GiftSet.Id, colStock).isValid());
    EXPECT_FALSE(Cell(*form, GiftSet.Id, colValue).isValid());
    EXPECT_EQ(Cell(*form, GiftSet.Id, colComponents).toInt(), 3);
    EXPECT_FALSE(Cell(*form, Water.Id, colComponents).isValid());

    // The expected total is summed over goods alone, as sets have no stock of their own: 3 * 1.80
    // + 10 * 0.50 = 5.40 + 5.00 = 10.40.
    Currency value;
    for (const TProduct& p : form->Items())
        if (p.Kind == TProductKind::pkGoods)
            value += p.StockValue();
    EXPECT_EQ(value, C("10.40"));
    EXPECT_EQ(form->GetSummaryText(), Format(S("Pozycji: %d z %d. Wartość stanu (ceny zakupu): %s. Poniżej stanu minimalnego: 0."),
                                             int(form->Items().size()), int(form->AllItems().size()), FormatPrice(value)));
    // The total follows the search: two items stay visible and Glass alone brings in value, 10 *
    // 0.50 = 5.00. The second count in the text remains that of the whole loaded list.
    form->SetSearchText(S("szklanka"));
    EXPECT_EQ(form->GetSummaryText(), Format(S("Pozycji: 2 z %d. Wartość stanu (ceny zakupu): %s. Poniżej stanu minimalnego: 0."),
                                             int(form->AllItems().size()), FormatPrice(C("5.00"))));
}

// Rights are checked twice, on the buttons and on the methods behind them, because AddSet,
// AddProduct and DeleteProduct can be called without a button and must refuse by themselves.
TEST_F(ProductsFormTest, ModesAndRightsDecideColumnsButtonsAndSummary)
{
    auto services = Open(TProductCatalogMode::pcmServices);
    EXPECT_EQ(services->TitleText(), S("Kartoteka usług"));
    EXPECT_EQ(Shown(*services), (QStringList{S("Kod"), S("Nazwa"), S("Grupa"), S("J.m."), S("VAT"), S("Cena netto"), S("Cena brutto"),
                                             S("PKWiU"), S("GTU"), S("Aktywna")}));
    // The button still exists in services mode and is merely hidden; front() relies on it being
    // there.
    EXPECT_TRUE(WindowParts<QPushButton>(services.get(), S("Dodaj zestaw")).front()->isHidden());
    EXPECT_TRUE(WindowParts<QPushButton>(services.get(), S("Kompletuj...")).front()->isHidden());
    EXPECT_FALSE(services->AddSet());
    EXPECT_EQ(services->Items().size(), 1);

    // With an empty set of stock rights the quantity columns, the stock value in the summary and
    // the assembly button disappear, while the catalogue itself stays readable.
    auto blind = Open(TProductCatalogMode::pcmGoods, StockAccess({}));
    EXPECT_FALSE(Shown(*blind).contains(S("Zarezerwowane")));
    EXPECT_FALSE(Shown(*blind).contains(S("Stan")));
    EXPECT_TRUE(Shown(*blind).contains(S("Rodzaj")));
    EXPECT_EQ(blind->GetSummaryText(), Format(S("Pozycji: %d z %d."), int(blind->Items().size()), int(blind->AllItems().size())));
    EXPECT_TRUE(WindowParts<QPushButton>(blind.get(), S("Kompletuj...")).front()->isHidden());

    TProductAccess viewer = StockAccess();
    // The view right alone leaves the edit button enabled, as it is also the way to open a card
    // for reading.
    viewer.Products = {upView};
    auto readOnly = Open(TProductCatalogMode::pcmGoods, viewer);
    EXPECT_FALSE(WindowPart<QPushButton>(readOnly.get(), "Dodaj towar")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(readOnly.get(), "Usuń")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(readOnly.get(), "Edytuj")->isEnabled());
    EXPECT_FALSE(readOnly->AddProduct());
    EXPECT_FALSE(readOnly->DeleteProduct());
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmProducts(nullptr, nullptr, CompanyRecord(), StockAccess(), TProductCatalogMode::pcmGoods); }),
              S("Okno kartoteki wymaga repozytorium kartoteki."));
}

TEST_F(ProductsFormTest, FiltersSearchAndTheEmptyCatalogue)
{
    auto form = Open();
    const struct {
        TProductListFilter Filter;
        QList<int> Expected;
    } cases[] = {
        {TProductListFilter::plfSets, {GiftSet.Id}},
        {TProductListFilter::plfAssembled, {Tray.Id}},
        {TProductListFilter::plfGoods, {Tray.Id, Glass.Id, Water.Id}},
    };
    // Both lists are sorted by id before comparing, so the cases check which items pass the filter
    // and not their order. Tray belongs to two of them: an assembled item is still goods.
    for (const auto& c : cases) {
        form->SetFilter(c.Filter, false);
        QList<int> ids;
        for (const TProduct& p : form->Items())
            ids << p.Id;
        std::sort(ids.begin(), ids.end());
        QList<int> expected = c.Expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << int(c.Filter);
    }
    // Glass has no stock in this test, so a minimum of 2 puts it below the limit. The change is
    // saved after the window was opened, and SetFilter has to read the catalogue again to show it.
    TProduct below = Glass;
    below.MinStock = C("2");
    Repo.SaveProduct(below, S("admin"));
    form->SetFilter(TProductListFilter::plfBelowMinimum, false);
    ASSERT_EQ(form->Items().size(), 1);
    EXPECT_EQ(form->Items().front().Id, Glass.Id);

    Named(TProductKind::pkGoods, S("ZW-1"), S("Żółw pluszowy"));
    form->SetFilter(TProductListFilter::plfAll, false);
    form->SetSearchText(S("zolw"));
    ASSERT_EQ(form->Items().size(), 1);
    // A search of spaces alone counts as no search, so the full list returns.
    form->SetSearchText(S("   "));
    EXPECT_EQ(form->Items().size(), form->AllItems().size());

    // Deactivates all the company's items directly in the table, services included, which also
    // sets up the services check at the end. The window learns of it only through LoadProducts.
    Exec(S("UPDATE towar SET aktywny = 0 WHERE id_firma = %1").arg(Company));
    form->LoadProducts(0);
    EXPECT_EQ(form->GetSummaryText(), S("Kartoteka towarów jest pusta - dodaj towary i zestawy (zestaw sprzedaje się jako całość, a ze stanu "
                                        "schodzą jego składniki)."));
    // True as the second argument brings inactive items back into the list.
    form->SetFilter(TProductListFilter::plfAll, true);
    EXPECT_FALSE(form->AllItems().isEmpty());
    EXPECT_EQ(Open(TProductCatalogMode::pcmServices)->GetSummaryText(),
              S("Kartoteka usług jest pusta - dodaj usługi, które sprzedajesz (nazwa, jednostka, cena i stawka VAT trafią na fakturę)."));
}

// A new goods item would be invisible under the sets filter and the old search text, so after
// adding, the window drops both and selects the item.
TEST_F(ProductsFormTest, AddingUnderSetsOnlyGoesBackToAllClearsTheSearchAndFocusesTheNewItem)
{
    auto form = Open();
    form->SetFilter(TProductListFilter::plfSets, false);
    form->SetSearchText(S("zestaw"));
    QString proposed;
    // The hook plays the card: it receives the prepared product with its proposed code, unit and
    // VAT rate, saves it itself and returns true to report success. The window then looks for the
    // saved item when it reloads.
    form->Editor = [&](TProduct& AProduct) {
        proposed = AProduct.Code;
        EXPECT_EQ(AProduct.UnitName, S("szt."));
        EXPECT_EQ(AProduct.VatRate, S("23"));
        AProduct.Name = S("Kubek");
        Repo.SaveProduct(AProduct, S("admin"));
        return true;
    };
    ASSERT_TRUE(form->AddProduct());
    EXPECT_EQ(proposed, S("TOW-0004"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form.get(), "Pokaż")->currentIndex(), 0);
    EXPECT_TRUE(WindowPart<QLineEdit>(form.get(), "Szukaj")->text().isEmpty());
    const TProduct added = form->Items()[form->SelectedIndex()];
    EXPECT_EQ(added.Name, S("Kubek"));
    EXPECT_EQ(form->StatusText(), Format(S("Dodano: %s (towar)."), added.Caption()));

    // False from the editor means that the card was cancelled, and AddSet passes that on.
    form->Editor = [](TProduct&) { return false; };
    EXPECT_FALSE(form->AddSet());
}

TEST_F(ProductsFormTest, EditRereadsTheItemAndDeletionKeepsAUsedItemWithTheRepositorysReason)
{
    // One stock line is enough to make Glass a used item, which the repository refuses to delete.
    AddStockLine(Glass.Id, C("1"));
    auto form = Open();
    ASSERT_TRUE(form->SelectProduct(Glass.Id));
    // The question is answered yes, so the refusal that follows comes from the repository and not
    // from the user.
    form->Confirm = [](const QString&) { return true; };
    EXPECT_FALSE(form->DeleteProduct());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().startsWith(Format(S("Nie można usunąć pozycji %s: "), Glass.Caption()))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().contains(S("ma pozycje dokumentów magazynowych (1)")));
    EXPECT_GE(IndexOfProduct(form->Items(), Glass.Id), 0);

    const TProduct loose = Named(TProductKind::pkGoods, S("LUZ-1"), S("Luźny"));
    // Reloading with an id also selects that item, so the DeleteProduct below acts on it without a
    // separate SelectProduct.
    form->LoadProducts(loose.Id);
    QStringList asked;
    form->Confirm = [&](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(form->DeleteProduct());
    EXPECT_EQ(asked, QStringList{Format(S("Usunąć z kartoteki: %s (towar)? Pozycję używaną w dokumentach lub składach oznacza się jako "
                                          "nieaktywną zamiast usuwać."),
                                        loose.Caption())});
    // The deleted row cannot stay selected, so the selection moves to the first row.
    EXPECT_EQ(form->SelectedIndex(), 0);
    EXPECT_EQ(form->StatusText(), Format(S("Usunięto: %s."), loose.Caption()));

    // Edited elsewhere: the card gets the stored copy.
    ASSERT_TRUE(form->SelectProduct(Water.Id));
    // The list keeps the old name while the repository already has the new one; the editor must be
    // given the stored version, or saving the card would overwrite the other user's change.
    TProduct changed = Repo.RequireProduct(Water.Id);
    changed.Name = S("Woda źródlana");
    Repo.SaveProduct(changed, S("jan"));
    QString opened;
    form->Editor = [&](TProduct& AProduct) {
        opened = AProduct.Name;
        return true;
    };
    ASSERT_TRUE(form->EditProduct());
    EXPECT_EQ(opened, S("Woda źródlana"));
    // Tray is selected while it is still in the list and then removed behind the window's back,
    // component rows first. EditProduct finds no record, reports it and drops the stale row from
    // the list.
    ASSERT_TRUE(form->SelectProduct(Tray.Id));
    Exec(S("DELETE FROM towar_skladnik WHERE id_towar = %1").arg(Tray.Id));
    Exec(S("DELETE FROM towar WHERE id = %1").arg(Tray.Id));
    EXPECT_FALSE(form->EditProduct());
    EXPECT_EQ(form->StatusText(), S("Pozycja została usunięta z kartoteki."));
    EXPECT_LT(IndexOfProduct(form->Items(), Tray.Id), 0);
}

// Water is tried before the hook is set and again after it. The second refusal shows that the
// missing recipe is the reason, not the missing hook.
TEST_F(ProductsFormTest, AssemblyRunsThroughTheHookForARecipeItemOnly)
{
    auto form = Open();
    ASSERT_TRUE(form->SelectProduct(Water.Id));
    EXPECT_FALSE(form->AssembleProduct());
    int asked = 0;
    // The hook fills in the document that the window reports in its status. Nothing is stored, and
    // 77 is just an arbitrary id that makes the document look saved.
    form->Assembly = [&](int AId, TStockDocument& ADocument) {
        asked = AId;
        ADocument = NewStockDocument(Company, TStockDocumentKind::sdkAssembly, StockTestClock());
        ADocument.Id = 77;
        return true;
    };
    ASSERT_TRUE(form->SelectProduct(Tray.Id));
    ASSERT_TRUE(form->AssembleProduct());
    EXPECT_EQ(asked, Tray.Id);
    EXPECT_TRUE(form->StatusText().startsWith(S("Zapisano kompletację "))) << form->StatusText().toStdString();
    ASSERT_TRUE(form->SelectProduct(Water.Id));
    EXPECT_FALSE(form->AssembleProduct());
}

TEST_F(ProductsFormTest, EnterInTheListOpensTheFocusedItem)
{
    auto form = Open();
    form->show();
    ASSERT_TRUE(form->SelectProduct(Glass.Id));
    QList<int> opened;
    // Returning false acts as closing the card without saving, so only the recorded id shows that
    // it was opened.
    form->Editor = [&](TProduct& AProduct) {
        opened << AProduct.Id;
        return false;
    };
    WindowPart<TGridTableView>(form, "Cena zakupu")->Table()->setFocus();
    QTest::keyClick(WindowPart<TGridTableView>(form, "Cena zakupu")->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, QList<int>{Glass.Id});
    // Shift+Enter must not open the card: the count stays at 1 and the selection stays on Glass.
    QTest::keyClick(WindowPart<TGridTableView>(form, "Cena zakupu")->Table(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(form->Items()[form->SelectedIndex()].Id, Glass.Id);
}
