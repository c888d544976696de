/*
 * Runs the product pick window against the fixture's repository and checks which items it offers
 * and which one it hands back. An item can be picked by search text, by a scanned code or by the
 * focused row, and the outcome is read from Selected, SelectedUnit and the window's result. The
 * window reads the catalogue when it is constructed, so items a test needs in the list must be
 * saved before that. Refusals are checked through the return value and the status line.
 */
#include "stock/windows/uProductPickForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/testing/MessageOf.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace stockwin;

class ProductPickFormTest : public TStockWindowTest {
protected:
    // Returns names in display order, so comparisons with it check the sorting as well as the
    // filter.
    QStringList VisibleNames(const TfrmProductPick& AForm)
    {
        QStringList names;
        for (const TProduct& p : AForm.Items())
            names << p.Name;
        return names;
    }
    TProductFilter Goods() const { return MakeProductFilter({TProductKind::pkGoods}, false); }
};

// Matching ignores case and Polish diacritics: "zolw" finds "Żółw" in a name and "ŻÓŁWIE" in the
// third text given to Named. Code and name are searched as one text in that order, so "ab c"
// matches "AB Cukierki" while "c ab" matches nothing.
TEST_F(ProductPickFormTest, SearchFoldsPolishLettersAndKeepsCodeAndNameTogether)
{
    Named(TProductKind::pkGoods, S("ZW-1"), S("Żółw pluszowy"));
    Named(TProductKind::pkGoods, S("ZW-2"), S("Figurka"), S("ŻÓŁWIE"));
    Named(TProductKind::pkGoods, S("AB"), S("Cukierki"));
    TfrmProductPick form(nullptr, &Repo, CompanyRecord(), MakeProductFilter({}, false), true);
    // The expected list for the blank search is taken while this table is built, before any search
    // is set, so it holds the unfiltered names.
    const struct {
        const char* Text;
        QStringList Expected;
    } cases[] = {
        {"zolw", {S("Figurka"), S("Żółw pluszowy")}},
        {"ab c", {S("Cukierki")}},
        {"c ab", {}},
        {"  ", VisibleNames(form)},
    };
    for (const auto& c : cases) {
        form.SetSearchText(S(c.Text));
        EXPECT_EQ(VisibleNames(form), c.Expected) << c.Text;
    }
    form.SetSearchText(S("zolw"));
    EXPECT_EQ(WindowParts<QLabel>(&form, QStringLiteral("Pozycji: 2 z %1. Enter albo dwuklik - wybór.").arg(form.AllItems().size())).size(), 1);
}

TEST_F(ProductPickFormTest, ExclusionsAndTheMatchLeaveItemsOutAndTheirCodesPickNothing)
{
    // Glass is left out by the list of excluded ids and Tray by the match function, which leaves
    // Water as the sole goods item.
    TfrmProductPick form(nullptr, &Repo, CompanyRecord(), Goods(), false, {Glass.Id},
                         [this](const TProduct& AProduct) { return AProduct.Id != Tray.Id; });
    EXPECT_EQ(VisibleNames(form), QStringList{Water.Name});
    // A code must not get round the exclusions: Glass exists in the repository, yet scanning its
    // code picks nothing and Selected keeps Id 0.
    EXPECT_FALSE(form.ScanCode(Glass.Code));
    EXPECT_FALSE(form.ScanCode(S("TOW-0003")));
    EXPECT_EQ(form.Selected().Id, 0);
    EXPECT_TRUE(WindowPart<TGridTableView>(&form, "grdProducts")->Columns().back()->Visible() == false);
}

TEST_F(ProductPickFormTest, CartonGtinPicksTheItemWithTheCartonInTheUnitVariantOnly)
{
    {
        TfrmProductPick form(nullptr, &Repo, CompanyRecord(), Goods(), true);
        form.SetAllowUnits(true);
        // The search text is for another item, to show that a scan looks beyond the rows the
        // search leaves visible.
        form.SetSearchText(S("szklanka"));
        EXPECT_TRUE(form.ScanCode(S("15901234123454")));
        EXPECT_EQ(form.Selected().Id, Water.Id);
        EXPECT_EQ(form.SelectedUnit(), S("karton"));
        EXPECT_EQ(form.result(), mrOk);
    }
    {
        // Without SetAllowUnits the same carton code still finds Water, but the unit returned is
        // the item's base unit.
        TfrmProductPick form(nullptr, &Repo, CompanyRecord(), Goods(), true);
        EXPECT_TRUE(form.ScanCode(S("15901234123454")));
        EXPECT_EQ(form.SelectedUnit(), Water.UnitName);
        // The window is never shown here, so isVisible would be false in any case; isVisibleTo
        // tells whether the combo would appear together with the form.
        EXPECT_FALSE(WindowPart<TFilterComboBox>(&form, "Jednostka")->isVisibleTo(&form));
    }
    {
        // An item without alternative units: no unit choice, the base unit comes back.
        TfrmProductPick form(nullptr, &Repo, CompanyRecord(), Goods(), true);
        form.SetAllowUnits(true);
        ASSERT_TRUE(form.SelectProduct(Glass.Id));
        EXPECT_FALSE(WindowPart<TFilterComboBox>(&form, "Jednostka")->isVisibleTo(&form));
        EXPECT_TRUE(form.Choose());
        EXPECT_EQ(form.SelectedUnit(), Glass.UnitName);
    }
}

// Enter in the search first tries the text as a code, and when that finds nothing it chooses the
// focused row. With no row to choose, the window stays open and asks for a selection.
TEST_F(ProductPickFormTest, EnterInTheSearchScansAndElseChoosesTheFocusedRow)
{
    TfrmProductPick form(nullptr, &Repo, CompanyRecord(), Goods(), true);
    form.show();
    auto* search = WindowPart<QLineEdit>(&form, "Szukaj");
    search->setFocus();
    form.SetSearchText(S("nic takiego"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(form.StatusText(), S("Zaznacz pozycję na liście."));
    EXPECT_TRUE(form.isVisible());
    form.SetSearchText(S("szkl"));
    QTest::keyClick(search, Qt::Key_Down);
    // focusWidget gives the form's own focus child, so the check does not depend on the test
    // window being active on the desktop.
    EXPECT_EQ(form.focusWidget(), WindowPart<TGridTableView>(&form, "Stan / dostępne")->Table()) << "Down goes from the search to the list";
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(form.Selected().Id, Glass.Id);
    EXPECT_FALSE(form.isVisible());
}

// The form is built before the deletion, so its list still holds the item and SelectProduct
// succeeds. Choose is the step that notices the missing record and refuses it with an error
// status.
TEST_F(ProductPickFormTest, AnItemDeletedMeanwhileCannotBeChosen)
{
    TProduct gone = Named(TProductKind::pkGoods, S("DEL-1"), S("Do usunięcia"));
    TfrmProductPick form(nullptr, &Repo, CompanyRecord(), Goods(), true);
    Repo.DeleteProduct(gone.Id);
    ASSERT_TRUE(form.SelectProduct(gone.Id));
    EXPECT_FALSE(form.Choose());
    EXPECT_EQ(form.StatusText(), S("Pozycja została usunięta z kartoteki."));
    EXPECT_TRUE(form.StatusIsError());
}

TEST_F(ProductPickFormTest, EmptyCatalogueSaysWhereToAddItemsAndWantsARepository)
{
    // The match function rejects every item, which gives an empty window although the fixture's
    // catalogue has products.
    TfrmProductPick form(nullptr, &Repo, CompanyRecord(), MakeProductFilter({}, false), true, {}, [](const TProduct&) { return false; });
    EXPECT_TRUE(form.Items().isEmpty());
    EXPECT_FALSE(WindowPart<QPushButton>(&form, "Wybierz")->isEnabled());
    EXPECT_EQ(WindowParts<QLabel>(&form, "Kartoteka nie ma pasujących aktywnych pozycji - dodaj je w kartotece towarów i usług.").size(), 1);
    EXPECT_EQ(MessageOf<EArgumentNilException>([this] { TfrmProductPick(nullptr, nullptr, CompanyRecord(), {}, true); }),
              S("Okno wyboru wymaga repozytorium kartoteki."));
}
