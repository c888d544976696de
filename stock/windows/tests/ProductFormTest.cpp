/*
 * Checks the product card: its prices, composition, units, stock movements, rights and field
 * checks. Most tests open the card on a stored or new item, find its controls by label or name,
 * act through its methods and compare the status text with the repository. A failed Save returns
 * false and shows the reason, in several cases moving to the tab and field at fault. Questions and
 * the component editor are callbacks on the card, which the tests replace to avoid modal windows;
 * the tests of Execute use a timer because that call blocks.
 */
#include "stock/windows/uProductForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppGrid.h"
#include "users/uUsers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace stockwin;

class ProductFormTest : public TStockDocumentWindowTest {
protected:
    std::unique_ptr<TfrmProduct> Open(const TProduct& AProduct, const TProductAccess& AAccess = StockAccess())
    {
        return std::make_unique<TfrmProduct>(nullptr, &Repo, CompanyRecord(), AProduct, AAccess);
    }
    // The item gets the next free code but is not saved, so its Id stays 0 until the card stores
    // it.
    TProduct NewItem(TProductKind AKind)
    {
        TProduct p = NewProduct(Company, AKind);
        p.Code = Repo.NextCode(Company, AKind);
        return p;
    }
    static TNumberEdit* Net(TfrmProduct& AForm) { return WindowPart<TNumberEdit>(&AForm, "Netto"); }
    static TNumberEdit* Gross(TfrmProduct& AForm) { return WindowPart<TNumberEdit>(&AForm, "Brutto"); }
    static TFilterComboBox* Vat(TfrmProduct& AForm) { return WindowPart<TFilterComboBox>(&AForm, "Stawka VAT"); }
    static QCheckBox* FixedGross(TfrmProduct& AForm)
    {
        return WindowPart<QCheckBox>(&AForm, "Stała cena brutto (netto wyliczane ze stawki VAT)");
    }
    // The combo shows captions such as "23%" while the tests use codes such as "23". The position
    // in ProductVatRates links the two, so the combo must list the rates in that same order.
    static void ChooseVat(TfrmProduct& AForm, const char* ACode) { Vat(AForm)->setCurrentIndex(ProductVatRates().indexOf(S(ACode))); }
    // Saves the new rate and returns the stored record, so a card opened later reads the changed
    // rate from the repository.
    TProduct WithVat(TProduct AProduct, const char* ACode)
    {
        AProduct.VatRate = S(ACode);
        Repo.SaveProduct(AProduct, S("admin"));
        return Repo.RequireProduct(AProduct.Id);
    }
};

TEST_F(ProductFormTest, PricesFollowTheLeadingEditorUnderTheGuard)
{
    auto form = Open(NewItem(TProductKind::pkGoods));
    EXPECT_EQ(Vat(*form)->count(), 14);
    EXPECT_EQ(Vat(*form)->itemText(0), S("23%"));
    EXPECT_EQ(Vat(*form)->itemText(3), S("0 KR"));
    // Typed goes into the leading editor and Expected is read from the other one. Net 10.00 at 23
    // gives 12.30; gross 100.00 at 8 gives 100 / 1.08 = 92.59. The rates "zw" and "0 WDT" leave
    // the price as it is in both directions.
    const struct {
        bool FromGross;
        const char* Vat;
        double Typed;
        double Expected;
    } cases[] = {
        {false, "23", 10.00, 12.30}, {false, "8", 10.00, 10.80}, {true, "8", 100.00, 92.59},
        {false, "zw", 10.00, 10.00}, {false, "0 WDT", 10.00, 10.00}, {true, "0 WDT", 7.77, 7.77},
    };
    for (const auto& c : cases) {
        // The leading side and the rate are set before the price, so the value typed last is the
        // one that drives the calculation under test.
        FixedGross(*form)->setChecked(c.FromGross);
        ChooseVat(*form, c.Vat);
        (c.FromGross ? Gross(*form) : Net(*form))->SetValue(c.Typed);
        EXPECT_DOUBLE_EQ((c.FromGross ? Net(*form) : Gross(*form))->AsDouble(), c.Expected) << c.Vat << " " << c.Typed;
    }
    // Switching the rate recomputes from the leading price; the box alone recomputes nothing.
    FixedGross(*form)->setChecked(false);
    ChooseVat(*form, "23");
    Net(*form)->SetValue(10.0);
    // Net still leads with 10.00, so the gross goes from 12.30 to 10.80 with no price typed again.
    ChooseVat(*form, "8");
    EXPECT_DOUBLE_EQ(Gross(*form)->AsDouble(), 10.80);
    FixedGross(*form)->setChecked(true);
    EXPECT_DOUBLE_EQ(Net(*form)->AsDouble(), 10.00);
    // Gross leads now, so a net set directly must not flow back: 50.00 net leaves the gross at
    // 10.80.
    Net(*form)->SetValue(50.0);
    EXPECT_DOUBLE_EQ(Gross(*form)->AsDouble(), 10.80);

    ChooseVat(*form, "zw");
    EXPECT_EQ(form->PriceInfoText(), S("Stawka bez podatku - cena brutto równa netto."));
    // Both rates add no tax, yet only "zw" brings up the note; the text must also clear when the
    // rate changes.
    ChooseVat(*form, "0 WDT");
    EXPECT_TRUE(form->PriceInfoText().isEmpty());
}

TEST_F(ProductFormTest, ASetNamesItsComponentsValueAndWarnsOfOtherRates)
{
    // Stored before the card opens, because the composition is read from the repository and one
    // component must differ from the 23 chosen for the set.
    WithVat(Glass, "8");
    auto form = Open(Repo.RequireProduct(GiftSet.Id));
    const QString value = FormatPrice(ComponentsNetValue(form->Components()));
    ChooseVat(*form, "23");
    EXPECT_EQ(form->PriceInfoText(), S("Wartość składników (ceny sprzedaży netto): ") + value +
                                         S(". Składniki mają inne stawki VAT niż zestaw - zestaw sprzedawany jako całość ma jedną stawkę; "
                                           "sprawdź, czy to świadczenie złożone (inaczej sprzedaj składniki osobno)."));
    // With no rate chosen there is nothing to compare the components with, so the warning goes and
    // the value stays.
    Vat(*form)->setCurrentIndex(-1);
    EXPECT_EQ(form->PriceInfoText(), S("Wartość składników (ceny sprzedaży netto): ") + value + S("."));
    ChooseVat(*form, "23");
    // Only fills the net editor; the status tells the user that the price is kept after a save.
    form->PriceFromComponents();
    EXPECT_DOUBLE_EQ(Net(*form)->AsDouble(), ComponentsNetValue(form->Components()).ToDouble());
    EXPECT_EQ(form->StatusText(), S("Cena netto zestawu = suma wartości składników: ") + value + S(". Zapisz, aby zachować cenę."));
    EXPECT_FALSE(form->IsTabShown(WindowPart<TLayoutGroup>(form, "tabUnits")));
    EXPECT_FALSE(form->IsTabShown(WindowPart<TLayoutGroup>(form, "tabStock")));
    EXPECT_TRUE(form->IsTabShown(WindowPart<TLayoutGroup>(form, "tabComponents")));
}

TEST_F(ProductFormTest, AStoredRateOutsideTheListOpensUnselectedAndFailsOnItsTabAndGtuSavesItsCode)
{
    // Written by SQL, past SaveProduct, to get a stored rate that the list does not offer. The
    // card must open with no rate selected and not fall back to some other one.
    Exec(S("UPDATE towar SET stawka_vat = '18' WHERE id = %1").arg(Water.Id));
    auto form = Open(Repo.RequireProduct(Water.Id));
    form->show();
    EXPECT_EQ(Vat(*form)->currentIndex(), -1);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Wybierz stawkę VAT z listy (23, 8, 5, 0 KR, 0 WDT, 0 EX, zw, oo, np I, np II)."));
    EXPECT_TRUE(form->StatusIsError());
    // The failed check brings its own tab forward and focuses the combo, so the user sees what to
    // mend.
    EXPECT_EQ(form->CurrentTab(), WindowPart<TLayoutGroup>(form, "tabPrices"));
    EXPECT_EQ(form->focusWidget(), Vat(*form));

    ChooseVat(*form, "23");
    TFilterComboBox* gtu = WindowPart<TFilterComboBox>(form.get(), "GTU");
    ASSERT_EQ(gtu->count(), 14);
    // Row 0 means no code, so row 7 is GTU_07. Going back to row 0 must clear the stored code.
    gtu->setCurrentIndex(7);
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(Repo.RequireProduct(Water.Id).Gtu, S("GTU_07"));
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano: %s."), Water.Caption()));
    gtu->setCurrentIndex(0);
    ASSERT_TRUE(form->Save());
    EXPECT_TRUE(Repo.RequireProduct(Water.Id).Gtu.isEmpty());
}

TEST_F(ProductFormTest, AnAddOnlyUserSavesANewItemOnceAndTheCardTurnsReadOnly)
{
    TProductAccess adder = StockAccess();
    // The user may add but not edit. The first Save adds the item; from then on any change would
    // be an edit, so the same card locks itself and refuses the second Save.
    adder.Products = {upView, upAdd};
    auto form = Open(NewItem(TProductKind::pkGoods), adder);
    EXPECT_EQ(form->windowTitle(), S("Nowy towar"));
    EXPECT_EQ(form->InitialFocus(), WindowPart<QLineEdit>(form.get(), "Kod (indeks)"));
    // The run of spaces is deliberate: the stored name has a single one.
    WindowPart<QLineEdit>(form.get(), "Nazwa")->setText(S("Kubek   ceramiczny"));
    Net(*form)->SetValue(10.0);
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    const TProduct saved = Repo.RequireProduct(form->Product().Id);
    EXPECT_EQ(saved.Name, S("Kubek ceramiczny"));
    // 10.00 net at the rate a new item starts with, 23 %, makes 12.30; the test chooses no rate
    // itself.
    EXPECT_EQ(saved.GrossPrice, C("12.30"));
    EXPECT_EQ(form->windowTitle(), S("Towar ") + saved.Code);
    EXPECT_FALSE(form->CanEdit());
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "Dodaj")->isEnabled());
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Tylko podgląd - zmiany kartoteki są zablokowane."));
    // Stays true after the refused second Save, since the item was stored by the first.
    EXPECT_TRUE(form->WasSaved());

    TProductAccess viewer = StockAccess();
    viewer.Products = {upView};
    auto readOnly = Open(Water, viewer);
    EXPECT_EQ(readOnly->StatusText(), S("Tylko podgląd - brak uprawnienia do zmian kartoteki."));
    EXPECT_FALSE(readOnly->StatusIsError());
    EXPECT_FALSE(Net(*readOnly)->isEnabled());
    EXPECT_EQ(readOnly->InitialFocus(), WindowPart<QLineEdit>(readOnly.get(), "Nazwa"));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmProduct(nullptr, nullptr, CompanyRecord(), Water, StockAccess()); }),
              S("Okno pozycji kartoteki wymaga repozytorium."));
}

TEST_F(ProductFormTest, ANewItemOffersToSaveBeforeItsFirstComponent)
{
    auto form = Open(NewItem(TProductKind::pkSet));
    EXPECT_EQ(form->ComponentsInfoText(), S("Składniki dodaje się do zapisanej pozycji - przy „Dodaj” program zaproponuje zapis."));
    QStringList asked;
    // The first answer is no: nothing may be saved and the editor must not open. The question is
    // kept so that its text and its being asked just once can be checked.
    form->ConfirmSave = [&](const QString& AQuestion) {
        asked << AQuestion;
        return false;
    };
    int edited = 0;
    // Counts the calls and would accept the row, so a wrongly opened editor shows up in the count.
    form->ComponentEditor = [&](TProductComponent&) { return ++edited > 0; };
    EXPECT_FALSE(form->AddComponent());
    EXPECT_EQ(asked, QStringList{S("Pozycja nie jest jeszcze zapisana, a składniki można dodać tylko do zapisanej pozycji. Zapisać ją teraz?")});
    EXPECT_EQ(form->StatusText(), S("Najpierw zapisz pozycję - składniki można dodać tylko do zapisanej pozycji."));
    EXPECT_EQ(edited, 0);
    EXPECT_EQ(form->Product().Id, 0);

    // The name has to be there now, because the yes below makes AddComponent save the item before
    // it opens the editor.
    WindowPart<QLineEdit>(form.get(), "Nazwa")->setText(S("Kosz świąteczny"));
    form->ConfirmSave = [](const QString&) { return true; };
    // The row must already carry the Id given by that save. The stub stores the row itself, as the
    // card only reloads the composition after the editor returns true.
    form->ComponentEditor = [&](TProductComponent& ARow) {
        EXPECT_EQ(ARow.ProductId, form->Product().Id);
        EXPECT_EQ(ARow.Quantity, C("1"));
        ARow.ComponentId = Water.Id;
        Repo.SaveComponent(ARow);
        return true;
    };
    ASSERT_TRUE(form->AddComponent());
    EXPECT_NE(form->Product().Id, 0);
    EXPECT_TRUE(form->WasSaved());
    EXPECT_EQ(form->Components().size(), 1);
    EXPECT_EQ(form->StatusText(), Format(S("Dodano składnik %s."), Water.Name));
}

TEST_F(ProductFormTest, CompositionInfoCostsAndMovesKeepTheRowFocused)
{
    // Three pieces at 0.3333 cost 0.9999. The grid cell keeps the four decimals, while the info
    // text rounds to the grosz and shows 1.00.
    TProduct cheap = Glass;
    cheap.PurchasePrice = C("0.3333");
    Repo.SaveProduct(cheap, S("admin"));
    const TProduct recipe = Named(TProductKind::pkGoods, S("REC-1"), S("Komplet"));
    AddComponent(recipe.Id, Glass.Id, C("3"));
    auto form = Open(Repo.RequireProduct(recipe.Id));
    TGridTableView* grid = WindowPart<TGridTableView>(form.get(), "grdComponents");
    EXPECT_EQ(GetGridValue(grid, 0, 10).value<Currency>(), C("0.9999"));
    EXPECT_EQ(form->ComponentsInfoText(), Format(S("Składników: 1. Koszt składników na 1 %s: %s - po kompletacji staje się ceną zakupu towaru."),
                                                 recipe.UnitName, FormatPrice(C("1.00"))));

    // Water 7 in stock, 2 a set; Glass has none, so only Water decides once Glass goes.
    AddStockLine(Water.Id, C("7"));
    auto set = Open(Repo.RequireProduct(GiftSet.Id));
    TGridTableView* rows = WindowPart<TGridTableView>(set.get(), "grdComponents");
    ASSERT_EQ(set->Components().size(), 3);
    set->Confirm = [](const QString&) { return true; };
    // Focuses the second row, which is the one DeleteComponent removes; Confirm above answers its
    // question.
    LocateGridRow(rows, set->Components()[1].Id, 0);
    ASSERT_TRUE(set->DeleteComponent());
    // 7 in stock at 2 a set gives 3 full sets, the odd one being dropped.
    EXPECT_TRUE(set->ComponentsInfoText().endsWith(S("Dostępne pełne zestawy (stany składników towarowych): 3."))) << set->ComponentsInfoText().toStdString();

    // After the delete the focus rests on the first of the two remaining rows, so it can move down
    // but not up.
    ASSERT_EQ(set->SelectedComponentIndex(), 0);
    EXPECT_FALSE(WindowPart<QPushButton>(set.get(), "W górę")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(set.get(), "W dół")->isEnabled());
    const int first = set->Components()[0].Id;
    // A step of 1 moves the row down. The focus must follow the row and not stay at its old place,
    // otherwise the next move would take the other component.
    set->MoveComponent(1);
    EXPECT_EQ(set->Components()[1].Id, first);
    EXPECT_EQ(set->SelectedComponentIndex(), 1);
    EXPECT_FALSE(WindowPart<QPushButton>(set.get(), "W dół")->isEnabled());
}

TEST_F(ProductFormTest, UnitsAreCheckedAgainstTheUnsavedBaseUnit)
{
    auto form = Open(Repo.RequireProduct(Glass.Id));
    form->show();
    // The base unit is only typed here, not saved. AddUnit must compare with this editor, and
    // without regard to case, since "Karton" is refused against "karton".
    WindowPart<QLineEdit>(form.get(), "Jednostka miary")->setText(S("karton"));
    WindowPart<QLineEdit>(form.get(), "Jednostka")->setText(S("Karton"));
    TNumberEdit* factor = WindowPart<TNumberEdit>(form.get(), "Przelicznik (jedn. podst.)");
    factor->SetValue(6.0);
    EXPECT_FALSE(form->AddUnit());
    EXPECT_EQ(form->StatusText(), S("Jednostka „Karton” jest jednostką podstawową pozycji."));
    // The stored base unit is put back, so the zero factor is now the only reason to refuse.
    WindowPart<QLineEdit>(form.get(), "Jednostka miary")->setText(Glass.UnitName);
    factor->SetValue(0.0);
    EXPECT_FALSE(form->AddUnit());
    EXPECT_EQ(form->StatusText(), S("Przelicznik musi być większy od zera (ile jednostek podstawowych w jednej jednostce)."));
    form->ShowTab(WindowPart<TLayoutGroup>(form, "tabUnits"));
    // Read from the repository: neither refused attempt may have left a unit behind.
    EXPECT_TRUE(Repo.GetUnits(Glass.Id).isEmpty());
    factor->SetValue(6.0);
    ASSERT_TRUE(form->AddUnit());
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano jednostkę Karton (1 Karton = 6 %s)."), Glass.UnitName));
    ASSERT_EQ(form->Units().size(), 1);
    EXPECT_EQ(form->SelectedUnitIndex(), 0);
}

TEST_F(ProductFormTest, MovementsRunTheBalanceAndTheStockLineNamesTheWarehouses)
{
    // Two receipts and an issue give running balances of 10, 15 and 12 over all warehouses. By
    // warehouse that is 10 - 3 = 7 in Shop and 5 in Wholesale, and the 12 left at 2.00 are worth
    // 24.00.
    const TStockDocument shopIn = SavedDocument(TStockDocumentKind::sdkReceipt, Shop.Id);
    SavedLine(shopIn, Glass, C("10"), C("2.00"));
    const TStockDocument hurtIn = SavedDocument(TStockDocumentKind::sdkReceipt, Wholesale.Id);
    SavedLine(hurtIn, Glass, C("5"), C("2.00"));
    const TStockDocument out = SavedDocument(TStockDocumentKind::sdkIssue, Shop.Id);
    SavedLine(out, Glass, C("3"));
    auto form = Open(Repo.RequireProduct(Glass.Id));
    QList<double> balances;
    for (const TStockMovement& m : form->Movements())
        balances << m.Balance.ToDouble();
    EXPECT_EQ(balances, (QList<double>{10, 15, 12}));
    TGridTableView* grid = WindowPart<TGridTableView>(form.get(), "grdMovements");
    // The grid opens on the newest of the three movements, at index 2.
    EXPECT_EQ(FocusedRecordIndex(grid), 2);
    // The running balance is no sum.
    EXPECT_NE(ColumnByCreationOrder(grid, 6)->findChild<TAppGridSummaryExcluded*>(), nullptr);
    // The counter-check: this column carries no exclusion mark.
    EXPECT_EQ(ColumnByCreationOrder(grid, 4)->findChild<TAppGridSummaryExcluded*>(), nullptr);
    EXPECT_EQ(form->StockInfoText(), Format(S("Stan: 12 %s, wartość (partie FIFO): %s. W magazynach - %s: 7, %s: 5."), Glass.UnitName,
                                            FormatPrice(C("24.00")), Shop.Name, Wholesale.Name));

    // Without the stock right the set loses its last composition column and the goods lose the
    // stock tab. The movements are empty as well, so the data is not merely hidden behind a
    // missing tab.
    TProductAccess blind = StockAccess({});
    auto noStock = Open(Repo.RequireProduct(GiftSet.Id), blind);
    EXPECT_FALSE(WindowPart<TGridTableView>(noStock.get(), "grdComponents")->Columns().back()->Visible());
    auto goods = Open(Repo.RequireProduct(Glass.Id), blind);
    EXPECT_FALSE(goods->IsTabShown(WindowPart<TLayoutGroup>(goods, "tabStock")));
    EXPECT_TRUE(goods->Movements().isEmpty());
}

TEST_F(ProductFormTest, EnterInTheCompositionEditsTheRowAndTheCardStaysOpen)
{
    auto form = Open(Repo.RequireProduct(GiftSet.Id));
    form->show();
    form->ShowTab(WindowPart<TLayoutGroup>(form, "tabComponents"));
    TGridTableView* grid = WindowPart<TGridTableView>(form.get(), "grdComponents");
    // The key goes to the table inside the grid. Enter there has to open the row's editor and must
    // not reach the dialog, which would close the card.
    grid->Table()->setFocus();
    QList<int> edited;
    form->ComponentEditor = [&](TProductComponent& ARow) {
        edited << ARow.Id;
        // Declines the edit, so the card must not count as saved afterwards.
        return false;
    };
    QTest::keyClick(grid->Table(), Qt::Key_Return);
    EXPECT_EQ(edited, QList<int>{form->Components()[0].Id});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->WasSaved());
}

TEST_F(ProductFormTest, TheRepositoryRefusesWhatTheSignedInUserMayNotDoAndADuplicateCode)
{
    auto form = Open(Repo.RequireProduct(Glass.Id));
    // Only the case differs from Water's code, which still counts as a duplicate. The message
    // quotes the code as it was typed.
    WindowPart<QLineEdit>(form.get(), "Kod (indeks)")->setText(Water.Code.toLower());
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(),
              Format(S("Kod %s ma już pozycja „%s” (towar) - kod musi być unikalny w kartotece firmy."), Water.Code.toLower(), Water.Name));
    EXPECT_TRUE(form->StatusIsError());

    // The card was opened with every right, but the user signed in now may only look.
    SignInWith({S("PRODUCTS:podglad"), S("STOCK:podglad")});
    // The own code is put back first; otherwise the duplicate would be refused and the missing
    // right would not be tested.
    WindowPart<QLineEdit>(form.get(), "Kod (indeks)")->setText(Glass.Code);
    WindowPart<QLineEdit>(form.get(), "Nazwa")->setText(S("Szklanka 300 ml"));
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    // The refusal comes from the rights of the signed-in user, not from the access the card was
    // opened with. The stored name stays unchanged.
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(upEdit));
    EXPECT_EQ(Repo.RequireProduct(Glass.Id).Name, Glass.Name);
    EXPECT_FALSE(form->WasSaved());
}

TEST_F(ProductFormTest, ExecuteHandsBackTheSavedItemAlsoWhenTheCardIsCancelledAfterASave)
{
    TProduct item = NewItem(TProductKind::pkService);
    // Set before Execute, which blocks until the card closes; the timer fires inside its modal
    // loop. The card is saved and then rejected, and Execute must still return true and fill the
    // item, as the record now exists.
    QTimer::singleShot(0, [this] {
        TfrmProduct* card = Modal<TfrmProduct>();
        ASSERT_NE(card, nullptr);
        WindowPart<QLineEdit>(card, "Nazwa")->setText(S("Montaż"));
        EXPECT_TRUE(card->Save());
        card->reject();
    });
    ASSERT_TRUE(TfrmProduct::Execute(&Repo, CompanyRecord(), item, StockAccess()));
    EXPECT_NE(item.Id, 0);
    EXPECT_EQ(item.Name, S("Montaż"));
    EXPECT_EQ(item.UnitName, S("usł."));

    TProduct untouched = Water;
    // Rejected with no save before it, so Execute reports that nothing changed.
    QTimer::singleShot(0, [] { Modal<TfrmProduct>()->reject(); });
    EXPECT_FALSE(TfrmProduct::Execute(&Repo, CompanyRecord(), untouched, StockAccess()));
}

TEST_F(ProductFormTest, AUnitIsChangedAndDeletedInPlace)
{
    auto form = Open(Repo.RequireProduct(Water.Id));
    ASSERT_EQ(form->Units().size(), 1);
    // Selecting a unit loads it into the editors, and UpdateUnit then writes them back to that
    // same unit.
    ASSERT_TRUE(form->SelectUnit(Carton.Id));
    EXPECT_EQ(WindowPart<QLineEdit>(form.get(), "Jednostka")->text(), Carton.Name);
    WindowPart<TNumberEdit>(form.get(), "Przelicznik (jedn. podst.)")->SetValue(24.0);
    ASSERT_TRUE(form->UpdateUnit()) << form->StatusText().toStdString();
    EXPECT_EQ(Repo.GetUnits(Water.Id).front().Factor, C("24"));
    QStringList asked;
    form->Confirm = [&](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(form->DeleteUnit());
    // The question quotes the factor 24 set a moment ago, so it is built from the reloaded unit
    // and not from the one the card opened with.
    EXPECT_EQ(asked, QStringList{Format(S("Usunąć jednostkę %s (1 %s = 24 %s)? Zapisane dokumenty zachowają swoją jednostkę."), Carton.Name,
                                        Carton.Name, Water.UnitName)});
    EXPECT_EQ(form->StatusText(), Format(S("Usunięto jednostkę %s."), Carton.Name));
    EXPECT_TRUE(Repo.GetUnits(Water.Id).isEmpty());
    // With the last unit gone there is none left to change, so the button turns off.
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "Zapisz zmiany")->isEnabled());
}

TEST_F(ProductFormTest, PagesAndInfoTextsFollowTheKind)
{
    const TProduct bareGoods = Named(TProductKind::pkGoods, S("GOL-1"), S("Goły towar"));
    const TProduct bareSet = Named(TProductKind::pkSet, S("GOL-2"), S("Pusty zestaw"));
    // Goods show components, units and stock; a set shows only components; a service shows only
    // units. The bare items have no components, so the hint for an empty composition is what
    // appears.
    const struct {
        TProduct Item;
        const char* Components; // empty: the page is hidden
        bool Units;
        bool Stock;
    } cases[] = {
        {bareGoods, "Towar bez receptury - dodaj składniki, aby kompletować go z innych towarów.", true, true},
        {bareSet, "Zestaw nie ma składników - dodaj towary i usługi, które go tworzą.", false, false},
        {Transport, "", true, false},
    };
    for (const auto& c : cases) {
        auto form = Open(c.Item);
        const bool components = *c.Components != 0;
        EXPECT_EQ(form->IsTabShown(WindowPart<TLayoutGroup>(form, "tabComponents")), components) << c.Item.Code.toStdString();
        EXPECT_EQ(form->IsTabShown(WindowPart<TLayoutGroup>(form, "tabUnits")), c.Units) << c.Item.Code.toStdString();
        EXPECT_EQ(form->IsTabShown(WindowPart<TLayoutGroup>(form, "tabStock")), c.Stock) << c.Item.Code.toStdString();
        if (components) {
            EXPECT_EQ(form->ComponentsInfoText(), S(c.Components));
        }
        EXPECT_EQ(form->windowTitle(), ProductKindName(c.Item.Kind) + S(" ") + c.Item.Code);
    }
    // An unsaved item is titled as new, with the adjective agreeing with the noun's gender, and
    // shows no code although it already has one.
    EXPECT_EQ(Open(NewItem(TProductKind::pkSet))->windowTitle(), S("Nowy zestaw"));
    EXPECT_EQ(Open(NewItem(TProductKind::pkService))->windowTitle(), S("Nowa usługa"));
}

TEST_F(ProductFormTest, AFailedCheckSelectsTheFieldsTabAndFocusesIt)
{
    auto form = Open(Repo.RequireProduct(Glass.Id));
    form->show();
    QLineEdit* name = WindowPart<QLineEdit>(form.get(), "Nazwa");
    QLineEdit* gtin = WindowPart<QLineEdit>(form.get(), "GTIN (EAN)");
    TNumberEdit* minimum = WindowPart<TNumberEdit>(form.get(), "Stan minimalny");
    // Each row spoils one field, names the message, tab and control expected from Save, and knows
    // how to restore the field.
    const struct {
        std::function<void()> Spoil;
        std::function<void()> Mend;
        const char* Message;
        TLayoutGroup* Tab;
        QWidget* Control;
    } cases[] = {
        {[&] { name->clear(); }, [&] { name->setText(Glass.Name); }, "Podaj nazwę (towar).", WindowPart<TLayoutGroup>(form, "tabData"), name},
        {[&] { gtin->setText(S("123")); }, [&] { gtin->clear(); },
         "GTIN (kod EAN) musi mieć 8, 12, 13 albo 14 cyfr z poprawną cyfrą kontrolną.", WindowPart<TLayoutGroup>(form, "tabPrices"), gtin},
        {[&] { minimum->SetValue(-1.0); }, [&] { minimum->SetValue(0.0); }, "Stan minimalny nie może być ujemny ani zbyt duży.",
         WindowPart<TLayoutGroup>(form, "tabStock"), minimum},
    };
    for (const auto& c : cases) {
        // Starts from a tab that holds none of the three fields, so landing on the expected tab
        // proves that Save switched to it.
        form->ShowTab(WindowPart<TLayoutGroup>(form, "tabUnits"));
        c.Spoil();
        EXPECT_FALSE(form->Save());
        EXPECT_EQ(form->StatusText(), S(c.Message));
        EXPECT_EQ(form->CurrentTab(), c.Tab) << c.Message;
        EXPECT_EQ(form->focusWidget(), c.Control) << c.Message;
        // Restored before the next row, so that its own field is the only one at fault; the Save
        // after the loop confirms that nothing spoiled remains.
        c.Mend();
    }
    EXPECT_TRUE(form->Save()) << form->StatusText().toStdString();
}
