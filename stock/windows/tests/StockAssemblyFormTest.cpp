/*
 * Checks the assembly window from recipe to stored document. The fixture stores two priced
 * components and a kit, then opens the window for assembling or taking apart. Setting the quantity
 * field makes the form work out its lines, shortages and info text again, and the tests read these
 * from the form and its grid. Save writes through the same repository, so stock levels and the
 * document list show whether it took effect. Rights, the warehouse choice and items without a
 * recipe are covered last.
 */
#include "stock/windows/uStockAssemblyForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppGrid.h"

#include <QPushButton>

using namespace stockwin;

// A baking kit of 0.5 kg of flour at 10.00 and 2 mugs at 1.50.
class StockAssemblyFormTest : public TStockDocumentWindowTest {
protected:
    // The base set-up comes first because the products are stored through the Repo it prepares.
    // The components are stored before the kit's recipe, which refers to them by Id.
    void SetUp() override
    {
        TStockDocumentWindowTest::SetUp();
        Flour = Priced(S("MAK-1"), S("Mąka"), S("kg"), C("10.00"));
        Mug = Priced(S("KUB-1"), S("Kubek"), S("szt."), C("1.50"));
        Kit = AddProduct(TProductKind::pkGoods, S("KPL-1"), S("Zestaw do pieczenia"));
        AddComponent(Kit.Id, Flour.Id, C("0.5"));
        AddComponent(Kit.Id, Mug.Id, C("2"));
        // AddComponent is given only the kit's Id, so the local copy knows nothing of the recipe
        // until it is read again.
        Kit = Repo.RequireProduct(Kit.Id);
    }
    // Unit and price are set in a second save after AddProduct, and the stored state is returned,
    // so the tests compare with what the repository holds.
    TProduct Priced(const QString& ACode, const QString& AName, const QString& AUnit, Currency APrice)
    {
        TProduct p = AddProduct(TProductKind::pkGoods, ACode, AName);
        p.UnitName = AUnit;
        p.PurchasePrice = APrice;
        Repo.SaveProduct(p, S("admin"));
        return Repo.RequireProduct(p.Id);
    }
    // A non-zero ACompany opens the window for that company with no product chosen, since the kit
    // belongs to the fixture's own company.
    std::unique_ptr<TfrmStockAssembly> Open(bool ADisassembly, const TProductAccess& AAccess = StockAccess(), int ACompany = 0)
    {
        TCompany c = CompanyRecord();
        if (ACompany)
            c.Id = ACompany;
        return std::make_unique<TfrmStockAssembly>(nullptr, &Repo, c, AAccess, ADisassembly, Day(10, 3, 2026), ACompany ? 0 : Kit.Id);
    }
    TProduct Flour, Mug, Kit;
};

TEST_F(StockAssemblyFormTest, PreviewOfAssemblyAndDisassemblyByTheRecipe)
{
    struct Case {
        bool Disassembly;
        const char* Item;
        const char* FlourQty;
        const char* MugQty;
    };
    // Three kits take 3 x 0.5 = 1.5 kg of flour and 3 x 2 = 6 mugs. Assembly adds the kit and
    // removes the components; taking apart turns every sign round.
    for (const Case& c : {Case{false, "3", "-1.5", "-6"}, Case{true, "-3", "1.5", "6"}}) {
        auto form = Open(c.Disassembly);
        WindowPart<TNumberEdit>(form, "Ilość")->SetValue(3);
        const TStockLines& lines = form->Lines();
        ASSERT_EQ(lines.size(), 3) << c.Disassembly;
        EXPECT_EQ(lines[0].ProductId, Kit.Id);
        EXPECT_EQ(lines[0].Quantity, C(c.Item));
        // The kit's price comes from its recipe: 0.5 x 10.00 + 2 x 1.50 = 8.00, the same in both
        // directions.
        EXPECT_EQ(lines[0].Price, C("8.00"));
        EXPECT_EQ(lines[1].Quantity, C(c.FlourQty));
        EXPECT_EQ(lines[1].Price, C("10.00"));
        EXPECT_EQ(lines[2].Quantity, C(c.MugQty));
        EXPECT_EQ(lines[2].Price, C("1.50"));
        const QString info = form->InfoText();
        // The document's value is that of the kit line, 3 x 8.00 = 24.00, and carries no minus
        // sign when kits are taken apart.
        EXPECT_TRUE(info.startsWith(Format(S("Koszt 1 %s: %s, wartość dokumentu: %s."), Kit.UnitName, FormatPrice(C("8")),
                                           FormatPrice(c.Disassembly ? C("24") : C("24")))))
            << info.toStdString();
        // What limits the quantity differs: the kit's own stock when taking apart, the components'
        // stock when assembling.
        EXPECT_EQ(info.contains(S(" Stan towaru: ")), c.Disassembly);
        EXPECT_EQ(info.contains(S(" Składników na stanie wystarczy na ")), !c.Disassembly);
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Rola"), 0, 3).toString(), S("towar"));
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Rola"), 1, 3).toString(), S("składnik"));
        EXPECT_EQ(form->TitleText(), c.Disassembly ? S("Dekompletacja") : S("Kompletacja"));
    }
}

TEST_F(StockAssemblyFormTest, ShortagePreviewAndRefusalThenTheSave)
{
    // With 1 kg of flour and 10 mugs, three kits need 1.5 kg and 6 mugs. Flour is 0.5 short, while
    // the mugs suffice and their shortage cell stays null, not 0.
    AddStockLine(Flour.Id, C("1"), 0, C("10.00"));
    AddStockLine(Mug.Id, C("10"), 0, C("1.50"));
    auto form = Open(false);
    WindowPart<TNumberEdit>(form, "Ilość")->SetValue(3);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Rola"), 1, 8).value<Currency>(), C("0.5"));
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(form, "Rola"), 2, 8).isNull());
    ASSERT_EQ(form->Shortages().size(), 1);
    // If the phrase is absent, indexOf gives -1 and mid returns the whole text, so the startsWith
    // check below fails as it should.
    const QString shortage = form->InfoText().mid(form->InfoText().indexOf(S(" Brakuje: ")));
    EXPECT_TRUE(shortage.startsWith(S(" Brakuje: ")) && shortage.endsWith(S("."))) << form->InfoText().toStdString();

    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusText().startsWith(S("Za mało towaru na stanie (stan nie może spaść poniżej zera): "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Lines().size(), 3);
    // The refusal is complete: no assembly document is left behind, while the window keeps its
    // three lines for another try.
    EXPECT_EQ(Repo.GetDocuments(Company, 0, {TStockDocumentKind::sdkAssembly}).size(), 0);

    // Two kits use exactly the 1 kg of flour there is. Reaching zero is allowed; only going below
    // it is refused.
    WindowPart<TNumberEdit>(form, "Ilość")->SetValue(2);
    EXPECT_TRUE(form->Shortages().isEmpty());
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->WasSaved());
    EXPECT_EQ(form->Document().Kind, TStockDocumentKind::sdkAssembly);
    EXPECT_EQ(Repo.StockOf(Kit.Id, 0, -1), C("2"));
    EXPECT_EQ(Repo.StockOf(Flour.Id, 0, -1), C("0"));
}

TEST_F(StockAssemblyFormTest, WarehouseChoiceRightsAndTheRecipeMessage)
{
    auto form = Open(false);
    // The form is never shown, so isVisible would be false for each control; isVisibleTo asks
    // whether it would appear together with the form.
    EXPECT_TRUE(WindowPart<TFilterComboBox>(form, "Magazyn")->isVisibleTo(form.get()));
    EXPECT_EQ(form->WarehouseChoices().front().Name, S("Magazyn główny"));
    auto other = Open(false, StockAccess(), OtherCompany);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(other, "Magazyn")->isVisibleTo(other.get()));
    EXPECT_EQ(other->SelectedWarehouseId(), 0);
    EXPECT_EQ(other->InfoText(), S("Wybierz towar z recepturą (składnikami) i podaj ilość."));
    EXPECT_FALSE(other->Save());
    EXPECT_EQ(other->StatusText(), S("Wybierz towar z recepturą."));

    auto viewer = Open(false, StockAccess({upView}));
    EXPECT_EQ(viewer->StatusText(), S("Tylko podgląd - brak uprawnienia do dokumentów magazynowych."));
    // A missing right is a notice on opening, not an error. Trying to save later replaces it with
    // a different message.
    EXPECT_FALSE(viewer->StatusIsError());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Kompletuj")->isEnabled());
    EXPECT_FALSE(viewer->PickProduct());
    EXPECT_FALSE(viewer->Save());
    EXPECT_EQ(viewer->StatusText(), S("Tylko podgląd - zapis dokumentów magazynowych jest zablokowany."));

    // An item without components: the recipe message in the info line and as the refusal.
    EXPECT_FALSE(form->SetProduct(Water.Id));
    EXPECT_EQ(form->InfoText(), ValidateAssembly(Water, C("1")));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), ValidateAssembly(Water, C("1")));
    // The hook takes the place of the product dialog and checks that only goods are offered; the
    // picked kit then replaces Water.
    form->Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        EXPECT_TRUE(AFilter.Kinds == TProductKinds{TProductKind::pkGoods});
        AProduct = Kit;
        return true;
    };
    EXPECT_TRUE(form->PickProduct());
    EXPECT_EQ(form->Product().Id, Kit.Id);
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmStockAssembly(nullptr, nullptr, TCompany(), TProductAccess(), false); }),
              S("Okno kompletacji wymaga repozytorium kartoteki."));
}
