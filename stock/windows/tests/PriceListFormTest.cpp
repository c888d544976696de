/*
 * Drives the price list editor and the window with all lists through their public methods and
 * named widgets, against a real repository, and checks messages, grid cells and stored data
 * together. Pickers, printing, confirmation and the nested editor are replaced by functions, so no
 * test waits for a user. The second fixture extends the first and reuses its product, contractors
 * and helpers. Most cases separate what the window holds in memory from what is stored, since
 * edits reach the repository on saving.
 */
#include "stock/windows/uPriceListForm.h"
#include "stock/windows/uPriceListsForm.h"

#include "stock/uStockPrints.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintDocument.h"
#include "ui/testing/uAppWindowParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace stockwin;

namespace {

// Column positions in grdItems. They must match the order in which the window builds the grid, or
// the cell checks read the wrong column.
enum { colCaption = 1, colRule = 4, colCatalog = 5, colListed = 6 };

// AValue is a net price when AHasPrice is true and a discount in percent otherwise. The item
// exists in memory alone; its product id 7 is not looked up by the price calculation.
TPriceListItem PricedItem(Currency ACatalog, bool AHasPrice, Currency AValue)
{
    TPriceListItem i = MakeProductPriceListItem(7, AHasPrice, AValue);
    i.CatalogPrice = ACatalog;
    return i;
}

} // namespace

// Water at 12.35 net in the group "Napoje"; two contractors to assign.
class PriceListFormTest : public TStockWindowTest {
protected:
    // Works on the fixture's own repository, so whatever a test stores through it is visible to
    // the window and to the direct checks alike.
    TPriceListRepository Lists{&Repo};
    // Contractors 41 and 42 are known to the window. Tests use 77 as an id that is missing from
    // this list.
    const TStockParties Parties{TStockParty::Make(41, S("Hurtownia Żuraw"), S("5260250274")), TStockParty::Make(42, S("Sklep Pod Lipą"), {})};
    void SetUp() override
    {
        // The base fixture must run first: it provides the repository and the product that are
        // changed here.
        TStockWindowTest::SetUp();
        Water.NetPrice = C("12.35");
        Water.Group = S("Napoje");
        Repo.SaveProduct(Water, S("admin"));
        // Reads the product back, so later comparisons and the picker use the record as it was
        // stored.
        Water = Repo.RequireProduct(Water.Id);
    }
    TPriceList NewList() const
    {
        TPriceList l;
        l.InitNew(Company);
        return l;
    }
    // Saves a list directly, without the window, and returns it with the id it received, which
    // callers use to find it again.
    TPriceList Stored(const QString& AName, const QList<int>& AContractors = {})
    {
        TPriceList l = NewList();
        l.Name = AName;
        l.ContractorIds = AContractors;
        Lists.SavePriceList(l, S("admin"));
        return l;
    }
    std::unique_ptr<TfrmPriceList> Open(const TPriceList& AList, const TStockParties& AParties)
    {
        auto form = std::make_unique<TfrmPriceList>(nullptr, &Lists, CompanyRecord(), AList, S("admin"), AParties);
        // Stands in for the catalogue window: it picks Water and reports that the user accepted.
        // Adding a product twice therefore tries the same product again.
        form->Picker = [this](const TProductFilter&, TProduct& AProduct) {
            AProduct = Water;
            return true;
        };
        return form;
    }
    // Fills the two editors without applying them; ApplyRule has to follow. Index 0 is a net price
    // and index 1 a discount.
    static void Rule(TfrmPriceList& AForm, int ARule, double AValue)
    {
        WindowPart<TFilterComboBox>(&AForm, "cmbRule")->setCurrentIndex(ARule);
        WindowPart<TNumberEdit>(&AForm, "edtValue")->SetValue(AValue);
    }
    // Returns formatted text, so the comparison covers the price as the user would read it.
    static QString Listed(const TfrmPriceList& AForm, int ARow)
    {
        return FormatPrice(GetGridValue(WindowPart<TGridTableView>(&AForm, "grdItems"), ARow, colListed).value<Currency>());
    }
};

// The expected figures are literals worked out by hand, so the test does not repeat the
// calculation that it checks. The first case is 12.35 x 0.9 = 11.115, shown as 11.12.
TEST_F(PriceListFormTest, ThePriceInTheListByHand)
{
    struct Case {
        const char* Catalog;
        bool HasPrice;
        const char* Value;
        const char* Factor;
        const char* Price;
    };
    // In the second case 0.015% gives a factor of 0.99985, which rounds to the even 0.9998 and a
    // price of 99.98. In the third, 0.99995 lies between 0.9999 and 1.0000 and goes to 1, so the
    // price stays at 100.00.
    const Case cases[] = {
        {"12.35", false, "10", "0.9", "11.12"},        // 11.115 halves away from zero
        {"100.00", false, "0.015", "0.9998", "99.98"}, // the factor halves to even
        {"100.00", false, "0.005", "1", "100.00"},
        {"100.00", false, "12.5", "0.875", "87.50"},
        {"12.35", false, "100", "0", "0.00"},
        {"12.35", true, "12.35", "1", "12.35"}, // a price rule shows the catalogue price unchanged
        {"12.35", true, "9.99", "1", "9.99"},
    };
    for (const Case& c : cases) {
        const TPriceListItem item = PricedItem(C(c.Catalog), c.HasPrice, C(c.Value));
        SCOPED_TRACE(c.Value);
        // An item with its own price has no discount to turn into a factor, so the Factor column
        // is not compared for those cases.
        if (!c.HasPrice) {
            EXPECT_EQ(PriceListDiscountFactor(item.Discount), C(c.Factor));
        }
        EXPECT_EQ(PriceListItemPrice(item), C(c.Price));
    }
    // A group covers goods with different catalogue prices, so its item has no price of its own
    // and returns zero.
    EXPECT_EQ(PriceListItemPrice(MakeGroupPriceListItem(S("Napoje"), C("10"))), Currency());

    // The printout shows the same price as the grid.
    TPriceList list = NewList();
    list.Name = S("Hurt");
    list.Items = {PricedItem(C("100.00"), false, C("0.015"))};
    // The list was not loaded from the database, so the name that the printout needs is set by
    // hand.
    list.Items[0].Name = S("Woda");
    TPrintDocument print;
    BuildPriceListPrint(print, CompanyRecord(), list);
    EXPECT_TRUE(print.Text().contains(FormatPriceNumber(C("99.98")))) << print.Text().toStdString();
}

// Follows one price from the editor through saving to the contractor: the 11.12 shown in the grid
// must be the price that the repository then hands out.
TEST_F(PriceListFormTest, ListedPriceIsWhatAnAssignedContractorGets)
{
    auto form = Open(NewList(), Parties);
    EXPECT_EQ(form->TitleText(), S("Nowy cennik"));
    WindowPart<QLineEdit>(form, "edtName")->setText(S("Hurt"));
    ASSERT_TRUE(form->AddProduct());
    // A newly added product starts with its catalogue price, so the list changes nothing until a
    // rule is applied.
    EXPECT_EQ(Listed(*form, 0), FormatPrice(C("12.35")));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "grdItems"), 0, colCatalog).value<Currency>(), C("12.35"));
    Rule(*form, 1, 10);
    ASSERT_TRUE(form->ApplyRule()) << form->StatusText().toStdString();
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "grdItems"), 0, colRule).toString(), S("rabat 10%"));
    EXPECT_EQ(Listed(*form, 0), FormatPrice(C("11.12")));
    ASSERT_TRUE(form->AssignParty(0));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), S("Zapisano cennik Hurt."));
    EXPECT_EQ(form->TitleText(), S("Cennik Hurt"));
    // After saving, the window's own copy carries the stored ids, so a second save can update the
    // items.
    EXPECT_NE(form->List().Items[0].Id, 0);
    // Asks the repository and not the window. FromPriceList shows that the price came from the
    // assigned list and not from the catalogue.
    const TProductPrice price = Lists.PriceFor(Company, 41, Water);
    EXPECT_TRUE(price.FromPriceList);
    EXPECT_EQ(price.NetPrice, C("11.12"));
}

TEST_F(PriceListFormTest, ItemsAndRules)
{
    auto form = Open(NewList(), Parties);
    // Kept for the end of the test, where the emptied list must show the same text as a new one.
    const QString empty = form->SummaryText();
    EXPECT_TRUE(empty.startsWith(S("Cennik jest pusty - dodaj towary z ceną albo grupy towarów z rabatem.")));
    ASSERT_TRUE(form->AddProduct());
    EXPECT_EQ(form->StatusText(), Format(S("Dodano %s z ceną z kartoteki - wpisz cenę albo rabat i zapisz cennik."), Water.Caption()));
    // The blanks around the name are trimmed, as the status below shows.
    ASSERT_TRUE(form->AddGroupItem(S(" Napoje ")));
    EXPECT_EQ(form->StatusText(), S("Dodano grupę Napoje - wpisz rabat (%) i zapisz cennik."));
    EXPECT_EQ(form->SelectedItemIndex(), 1);

    // The same item again focuses its row; the same group in other letters is refused the same way.
    form->SelectItem(1);
    // The group row was selected just before, so an index of 0 afterwards proves that the refusal
    // moved the selection to the existing product.
    EXPECT_FALSE(form->AddProduct());
    EXPECT_EQ(form->SelectedItemIndex(), 0);
    EXPECT_EQ(form->StatusText(), Format(S("%s jest już w cenniku - zmień regułę pozycji."), Water.Caption()));
    // The selection stood on the product, so index 1 shows the jump to the existing group row. The
    // message repeats the name as typed, not as stored.
    EXPECT_FALSE(form->AddGroupItem(S("NAPOJE")));
    EXPECT_EQ(form->SelectedItemIndex(), 1);
    EXPECT_EQ(form->StatusText(), S("Grupa NAPOJE jest już w cenniku - zmień jej rabat."));
    // A name of blanks alone is treated as no choice and reported as an error.
    EXPECT_FALSE(form->AddGroupItem(S("  ")));
    EXPECT_EQ(form->StatusText(), S("Wybierz grupę towarów z listy."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->SummaryText(), S("Pozycji: 2 (towarów: 1, grup: 1). Kontrahentów: 0. Cena towaru ma pierwszeństwo przed rabatem grupy."));

    // A group item never gets a price: "Cena netto" chosen still stores a discount.
    form->SelectItem(1);
    // The rule cannot be chosen for a group row. The helper still sets index 0 in code, which a
    // disabled widget allows, to check that the window itself insists on a discount.
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "cmbRule")->isEnabled());
    Rule(*form, 0, 7.5);
    ASSERT_TRUE(form->ApplyRule());
    EXPECT_FALSE(form->List().Items[1].HasPrice);
    EXPECT_EQ(form->List().Items[1].Discount, C("7.5"));
    // The cell is null and not zero, so the grid shows no price for a group instead of a price of
    // nothing.
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(form, "grdItems"), 1, colListed).isNull());
    form->SelectItem(0);
    EXPECT_TRUE(WindowPart<TFilterComboBox>(form, "cmbRule")->isEnabled());

    struct Case {
        int Rule;
        double Value;
        bool Accepted;
        const char* Message;
    };
    // The limits are tested on both sides: a discount of 100 is accepted and 100.0001 refused, a
    // price of 99999999.99 is accepted and 99999999.9901 refused. The order matters, since a
    // refused case is compared with the state left by the case before it.
    const Case cases[] = {
        {1, 100.0001, false, "rabat musi być od 0 do 100%."}, {1, -1, false, "rabat musi być od 0 do 100%."},
        {1, 100, true, ""},
        {0, 99999999.99, true, ""},
        {0, 99999999.9901, false, "cena nie może być ujemna ani zbyt duża."},
        {0, -0.01, false, "cena nie może być ujemna ani zbyt duża."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        form->SelectItem(0);
        // A copy and not a reference, so it still holds the old rule after ApplyRule has run.
        const TPriceListItem before = form->List().Items[0];
        Rule(*form, c.Rule, c.Value);
        EXPECT_EQ(form->ApplyRule(), c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(form->StatusText(), Format(S("%s: %s - zapisz cennik."), before.Caption(), form->List().Items[0].ValueText()));
        } else {
            EXPECT_EQ(form->StatusText(), Format(S("Pozycja %s: %s"), before.Caption(), S(c.Message)));
            // A refusal must leave the whole rule as it was: the kind, the price and the discount.
            EXPECT_EQ(form->List().Items[0].HasPrice, before.HasPrice);
            EXPECT_EQ(form->List().Items[0].NetPrice, before.NetPrice);
            EXPECT_EQ(form->List().Items[0].Discount, before.Discount);
        }
    }

    // Deleting the first item focuses the new first row; deleting the only one leaves the empty text.
    form->SelectItem(0);
    ASSERT_TRUE(form->DeleteItem());
    EXPECT_EQ(form->StatusText(), Format(S("Usunięto pozycję %s - zapisz cennik."), Water.Caption()));
    // The group item has moved up to the first row and is selected, so the next deletion needs no
    // new selection.
    EXPECT_EQ(form->SelectedItemIndex(), 0);
    ASSERT_TRUE(form->DeleteItem());
    EXPECT_EQ(form->SummaryText(), empty);
    EXPECT_EQ(form->SelectedItemIndex(), -1);
    // Without a selected row both actions report failure instead of touching a missing item.
    EXPECT_FALSE(form->DeleteItem());
    EXPECT_FALSE(form->ApplyRule());
}

// Contractor 77 is assigned but unknown to the opener. The window must neither drop nor hide such
// an id, whether or not it receives a list of contractors.
TEST_F(PriceListFormTest, ContractorsTabAndIdsKept)
{
    const TPriceList stored = Stored(S("Detal"), {41, 77});
    {
        // Without contractors from the opener the tab is hidden and the ids survive a save.
        auto form = Open(stored, {});
        auto* tabs = WindowPart<QTabWidget>(form, "tabPages");
        EXPECT_FALSE(tabs->isTabVisible(1));
        WindowPart<QLineEdit>(form, "edtDescription")->setText(S("dla sklepów"));
        ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
        // Read into a fresh object from the repository, so both assignments are checked in the
        // stored list and not in the window's copy.
        TPriceList back;
        ASSERT_TRUE(Lists.FindPriceList(stored.Id, back));
        EXPECT_EQ(back.ContractorIds.size(), 2);
        EXPECT_EQ(back.Description, S("dla sklepów"));
    }
    auto form = Open(stored, Parties);
    EXPECT_TRUE(WindowPart<QTabWidget>(form, "tabPages")->isTabVisible(1));
    EXPECT_EQ(form->PartyCaption(41), Parties[0].Caption());
    // An id without a known contractor gets a caption made from the id, so the row can still be
    // recognised and removed.
    EXPECT_EQ(form->PartyCaption(77), S("kontrahent (id 77)"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "grdParties"), 1, 1).toString(), S("kontrahent (id 77)"));
    EXPECT_FALSE(form->AssignParty(0));
    EXPECT_EQ(form->StatusText(), Format(S("%s ma już ten cennik."), Parties[0].Caption()));
    // Two contractors were given, so 5 lies past the end and -1 before the start; both are
    // refused.
    EXPECT_FALSE(form->AssignParty(5));
    EXPECT_FALSE(form->AssignParty(-1));
    ASSERT_TRUE(form->UnassignParty());  // the first row: 41
    EXPECT_EQ(form->StatusText(), Format(S("Usunięto przypisanie: %s - zapisz cennik."), Parties[0].Caption()));
    EXPECT_EQ(form->List().ContractorIds, QList<int>{77});
}

// A contractor has one price list at a time. Assigning it elsewhere takes effect on saving, so a
// cancelled or refused edit leaves the old list in force.
TEST_F(PriceListFormTest, ContractorMovesOnlyWhenSaved)
{
    const TPriceList retail = Stored(S("Detal"), {41});
    auto form = Open(NewList(), Parties);
    WindowPart<QLineEdit>(form, "edtName")->setText(S("Hurt"));
    ASSERT_TRUE(form->AssignParty(0));
    // The status warns about the move and names the list that the contractor would leave.
    EXPECT_EQ(form->StatusText(),
              Format(S("Przypisano %s - zapisz cennik."), Parties[0].Caption()) + S(" Ma teraz cennik Detal - po zapisie przejdzie do tego cennika."));
    TPriceList current;
    // Still the retail list in the database, although the window already shows the contractor as
    // assigned.
    ASSERT_TRUE(Lists.PriceListOf(Company, 41, current));
    EXPECT_EQ(current.Id, retail.Id);

    // A duplicate name (other letters) keeps the window open with every edit.
    WindowPart<QLineEdit>(form, "edtName")->setText(S("DETAL"));
    // The name differs from the stored "Detal" in letter case alone and is refused as a duplicate.
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().contains(S("już jest w firmie - wybierz inną nazwę."))) << form->StatusText().toStdString();
    EXPECT_EQ(form->List().ContractorIds, QList<int>{41});
    EXPECT_FALSE(form->WasSaved());
    // The refused save must not have moved the contractor halfway.
    ASSERT_TRUE(Lists.PriceListOf(Company, 41, current));
    EXPECT_EQ(current.Id, retail.Id);

    WindowPart<QLineEdit>(form, "edtName")->setText(S("Hurt"));
    ASSERT_TRUE(form->Save());
    // Now the assignment has moved, and it did so with the save that stored the list.
    ASSERT_TRUE(Lists.PriceListOf(Company, 41, current));
    EXPECT_EQ(current.Name, S("Hurt"));

    // An invalid list: the check's message and the focus on "Nazwa:".
    auto empty = Open(NewList(), {});
    EXPECT_FALSE(empty->Save());
    EXPECT_EQ(empty->StatusText(), S("Podaj nazwę cennika (np. Hurt, Detal)."));
}

// The rights concern writing: a user with view and edit rights may open a new list and fill it,
// but adding the list to the database is refused.
TEST_F(PriceListFormTest, SignedInUserRightsGuardTheWrites)
{
    SignInWith({S("STOCK:podglad"), S("STOCK:edycja")});
    auto form = Open(NewList(), {});
    WindowPart<QLineEdit>(form, "edtName")->setText(S("Hurt"));
    ASSERT_TRUE(form->AddProduct());
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    // The refusal keeps the edits in the window, while the check below shows that nothing was
    // stored.
    EXPECT_EQ(form->List().Items.size(), 1);
    EXPECT_TRUE(Lists.GetPriceLists(Company, true).isEmpty());

    SignInWith({});
    // Without any right the constructor itself throws. The test asks for a message without fixing
    // its wording.
    EXPECT_EQ(MessageOf<EProductError>([&] { Open(NewList(), {}); }).isEmpty(), false);
    // No rights are signed in here either, so getting this exception shows that the missing
    // repository is noticed before the rights are checked.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmPriceList(nullptr, nullptr, CompanyRecord(), NewList(), S("admin"), {}); }),
              S("Okno cennika wymaga repozytorium cenników."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmPriceLists(nullptr, nullptr, CompanyRecord(), S("admin")); }),
              S("Okno cenników wymaga repozytorium cenników."));
}

// The stored list has no items, so the product's name can reach the printout just through the
// unsaved edit.
TEST_F(PriceListFormTest, PrintShowsTheUnsavedEdits)
{
    auto form = Open(Stored(S("Hurt")), {});
    ASSERT_TRUE(form->AddProduct());
    QString shown;
    // Receives the finished document in place of a printer or preview; the text is copied because
    // the document is passed by reference.
    form->PrintProc = [&](const TPrintDocument& ADocument) { shown = ADocument.Text(); };
    ASSERT_TRUE(form->PrintPriceList());
    EXPECT_TRUE(shown.contains(Water.Name)) << shown.toStdString();
}

// The lists window.
class PriceListsFormTest : public PriceListFormTest {
protected:
    // No hooks are set here; each test installs those it needs before calling the action that uses
    // them.
    std::unique_ptr<TfrmPriceLists> OpenLists() { return std::make_unique<TfrmPriceLists>(nullptr, &Lists, CompanyRecord(), S("admin")); }
};

// Starts with no lists at all, where the window explains their purpose and disables its buttons,
// then checks how inactive lists are shown and filtered.
TEST_F(PriceListsFormTest, EmptyCompanyAndInactiveLists)
{
    auto form = OpenLists();
    EXPECT_EQ(form->SummaryText(), S("Brak cenników. Cennik (np. Hurt, Detal) ustala ceny albo rabaty dla towarów i grup towarów; kontrahent "
                                     "przypisany do cennika dostaje te ceny na fakturze i w zamówieniu."));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "btnOpen")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "btnDelete")->isEnabled());
    // Printing needs a selected list; with none the window answers with a message.
    EXPECT_FALSE(form->PrintPriceList());
    EXPECT_EQ(form->StatusText(), S("Zaznacz cennik na liście."));

    TPriceList hidden = NewList();
    hidden.Name = S("Stary");
    hidden.Active = false;
    Lists.SavePriceList(hidden, S("admin"));
    TPriceList wholesale = NewList();
    wholesale.Name = S("Hurt");
    // One product item, one group item and one contractor, which is what the counts in grid
    // columns 4 to 6 are checked against.
    wholesale.Items = {MakeProductPriceListItem(Water.Id, true, C("11")), MakeGroupPriceListItem(S("Napoje"), C("5"))};
    wholesale.ContractorIds = {41};
    Lists.SavePriceList(wholesale, S("admin"));
    // The window was opened before these lists were saved, so it has to load them; the id passed
    // is the list to be selected.
    form->LoadPriceLists(wholesale.Id);
    EXPECT_TRUE(WindowPart<QCheckBox>(form, "chkInactive")->isChecked());
    EXPECT_EQ(form->Items().size(), 2);
    EXPECT_EQ(form->SummaryText(), S("Cenników: 2."));
    // The expected row is looked up by id, so the test does not depend on how the lists are
    // sorted.
    EXPECT_EQ(form->SelectedIndex(), IndexOfPriceList(form->Items(), wholesale.Id));
    auto* grid = WindowPart<TGridTableView>(form, "grdPriceLists");
    const int row = form->SelectedIndex();
    EXPECT_EQ(GetGridValue(grid, row, 3).toString(), S("tak"));
    EXPECT_EQ(GetGridValue(grid, row, 4).toInt(), 1);
    EXPECT_EQ(GetGridValue(grid, row, 5).toInt(), 1);
    EXPECT_EQ(GetGridValue(grid, row, 6).toInt(), 1);
    // Clearing the box reloads the list at once, and the inactive one disappears without a further
    // call.
    WindowPart<QCheckBox>(form, "chkInactive")->setChecked(false);
    ASSERT_EQ(form->Items().size(), 1);
    EXPECT_EQ(form->Items()[0].Name, S("Hurt"));
}

// Takes one list through its whole life in the window: a cancelled and a completed creation, an
// edit, a printout, and a refused and a confirmed deletion.
TEST_F(PriceListsFormTest, AddOpenDeleteAndPrint)
{
    auto form = OpenLists();
    int partiesAsked = 0;
    // Counts the calls, to show that the contractors are fetched for each opening and not kept
    // from the first.
    form->Parties = [&] {
        ++partiesAsked;
        return Parties;
    };
    TStockParties given;
    bool save = false;
    // Stands in for the editor window. Returning false means that the user cancelled; otherwise
    // the list is changed and stored, as the real editor would do.
    form->Editor = [&](TPriceList& AList) {
        given = form->Parties ? form->Parties() : TStockParties();
        if (!save)
            return false;
        // Id 0 marks a new list, which is named "Hurt". Opening the stored one later appends " 2",
        // so the status and the printout can tell the two saves apart.
        AList.Name = AList.Id == 0 ? S("Hurt") : AList.Name + S(" 2");
        AList.ContractorIds = {41, 42};
        Lists.SavePriceList(AList, S("admin"));
        return true;
    };
    // Cancelling a new list adds nothing and shows no status.
    EXPECT_FALSE(form->AddPriceList());
    EXPECT_TRUE(form->Items().isEmpty());
    EXPECT_TRUE(form->StatusText().isEmpty());
    save = true;
    ASSERT_TRUE(form->AddPriceList());
    EXPECT_EQ(form->StatusText(), S("Dodano cennik Hurt."));
    ASSERT_EQ(form->SelectedIndex(), 0);
    ASSERT_TRUE(form->OpenPriceList());
    EXPECT_EQ(form->StatusText(), S("Zapisano cennik Hurt 2."));
    // The cancelled creation, the completed one and the opening make three calls.
    EXPECT_EQ(partiesAsked, 3);  // asked anew at every opening, the cancelled one too

    // The printout from the list is the stored state.
    QString shown;
    form->PrintProc = [&](const TPrintDocument& ADocument) { shown = ADocument.Text(); };
    ASSERT_TRUE(form->PrintPriceList());
    EXPECT_TRUE(shown.contains(S("Hurt 2")));

    QStringList asked;
    // Answers no the first time and yes the second: after the first question the list of questions
    // has one entry, which is not more than one.
    form->Confirm = [&](const QString& AQuestion) {
        asked << AQuestion;
        return asked.size() > 1;
    };
    EXPECT_FALSE(form->DeletePriceList());
    // The 2 in the question is the number of contractors that the editor assigned, 41 and 42.
    EXPECT_EQ(asked.value(0), S("Usunąć cennik Hurt 2? Kontrahenci z tym cennikiem (2) dostaną ceny z kartoteki."));
    ASSERT_TRUE(form->DeletePriceList());
    EXPECT_EQ(form->StatusText(), S("Usunięto cennik Hurt 2."));
    TPriceList none;
    // Deleting the list has also ended the contractor's assignment.
    EXPECT_FALSE(Lists.PriceListOf(Company, 41, none));

    // A list deleted meanwhile.
    const TPriceList other = Stored(S("Detal"));
    form->LoadPriceLists(other.Id);
    // Deletes behind the window's back, so its row now points to a list that no longer exists.
    Lists.DeletePriceList(other.Id);
    EXPECT_FALSE(form->OpenPriceList());
    EXPECT_EQ(form->StatusText(), S("Cennik został usunięty."));
    EXPECT_TRUE(form->StatusIsError());
    // The window has dropped the stale row by reloading, besides reporting the error.
    EXPECT_TRUE(form->Items().isEmpty());
}

// The signed-in user may view and edit but not delete. The window must show the repository's
// refusal and keep its row.
TEST_F(PriceListsFormTest, ARefusedDeletionKeepsTheListAndReloadsNothing)
{
    const TPriceList stored = Stored(S("Hurt"), {41});
    SignInWith({S("STOCK:podglad"), S("STOCK:edycja")});
    auto form = OpenLists();
    // The user agrees to the question, so the refusal that follows comes from the missing right
    // and not from the answer.
    form->Confirm = [](const QString&) { return true; };
    EXPECT_FALSE(form->DeletePriceList());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    TPriceList back;
    EXPECT_TRUE(Lists.FindPriceList(stored.Id, back));
    EXPECT_EQ(form->Items().size(), 1);
}
