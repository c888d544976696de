// The orders list over a real store: the filters, the open-lines tab and the totals, the buttons by kind,
// state and rights, new orders revealed past the filters, issuing, invoicing, cancelling, deleting, printing
// and the supplier orders proposed from the goods below their minimum.

#include "stock/windows/uStockOrdersForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppListFilters.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>
#include <memory>

using namespace stockwin;

namespace {

// The fixture keeps its own order repository over the Repo that the base class supplies, and hands
// the same repository to the windows it opens. A test can therefore change an order directly
// through Orders and then see how an open window meets that change.
class StockOrdersFormTest : public TStockWindowTest {
protected:
    // Saves through the repository as admin and returns the same object afterwards, so its Id and
    // number are the stored ones. The tests use them to select the order and build expected texts.
    // The default party has id 0 and just a name, so it needs no contractor record.
    TStockOrder SavedOrder(TStockOrderKind AKind, TDateTime ADate, const TStockOrderLines& ALines,
                           const TStockParty& AParty = TStockParty::Make(0, QStringLiteral("Klient Sp. z o.o."), {}))
    {
        TStockOrder o = NewStockOrder(Company, AKind, ADate);
        o.Party = AParty;
        o.Lines = ALines;
        Orders.SaveOrder(o, QStringLiteral("admin"));
        return o;
    }
    // Quantities and prices come in as text, which lets a case such as 1.255 reach Currency as an
    // exact decimal instead of a rounded double.
    TStockOrderLine Line(const TProduct& AProduct, const char* AQuantity, const char* APrice = "2.50")
    {
        return MakeStockOrderLine(AProduct.Id, C(AQuantity), C(APrice), {}, Currency::FromInt(1));
    }
    // The day is fixed at 15 March 2026, so the default period and the date of a new order do not
    // depend on the clock. AStock sets the stock rights; leaving it out gives the full set.
    std::unique_ptr<TfrmStockOrders> Window(TUserPermissions AStock = {upView, upAdd, upEdit, upDelete, upPrint})
    {
        auto form = std::make_unique<TfrmStockOrders>(nullptr, &Orders, CompanyRecord(), StockAccess(AStock), Day(15, 3, 2026));
        // Each question is answered yes and its text kept in Asked, so no modal dialog stops the
        // test and the wording can be compared later.
        form->Confirm = [this](const QString& AQuestion) {
            Asked << AQuestion;
            return true;
        };
        return form;
    }
    static QPushButton* Button(TfrmStockOrders& AForm, const char* AName) { return WindowPart<QPushButton>(&AForm, AName); }
    static QComboBox* Combo(TfrmStockOrders& AForm, const char* AName) { return WindowPart<QComboBox>(&AForm, AName); }
    // A purchase receipt (PZ) of the item straight into the tables, with its supplier.
    void ReceivedFrom(const TProduct& AProduct, const char* AQuantity, const QString& ASupplier)
    {
        // AddStockLine gives back the id of the line, not of its document, so the header is looked
        // up from the line before it can be rewritten.
        const int line = AddStockLine(AProduct.Id, C(AQuantity));
        const int document = Scalar(QStringLiteral("SELECT id_magazyn_dokument FROM magazyn_pozycja WHERE id = %1").arg(line)).toInt();
        // The date falls before the window's day of 15 March 2026, and the supplier is stored by
        // name alone. That name is what the proposals are grouped by.
        Exec(QStringLiteral("UPDATE magazyn_dokument SET rodzaj = 3, data = '2026-03-05', kontrahent_nazwa = '%1' WHERE id = %2")
                 .arg(ASupplier)
                 .arg(document));
    }

    // Repo belongs to the base class, which is constructed first and destroyed last, so this
    // pointer stays valid for the repository's whole life.
    TStockOrderRepository Orders{&Repo};
    QStringList Asked;
};

} // namespace

TEST_F(StockOrdersFormTest, AnEmptyCompanyOffersOnlyNewOrdersAndProposals)
{
    auto form = Window();
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Numer kontrahenta")), 0);
    EXPECT_THAT(form->SummaryText().toStdString(), ::testing::StartsWith("Brak zamówień w wybranym okresie i stanie."));
    // These actions need no selected order, so an empty list leaves them enabled. The next group
    // acts on a selected order and has to be disabled.
    for (const char* enabled : {"btnCustomer", "btnSupplier", "btnPropose", "btnPrint", "btnRefresh"})
        EXPECT_TRUE(Button(*form, enabled)->isEnabled()) << enabled;
    for (const char* disabled : {"btnOpen", "btnIssue", "btnCancel", "btnDelete"})
        EXPECT_FALSE(Button(*form, disabled)->isEnabled()) << disabled;
    EXPECT_TRUE(Button(*form, "btnInvoice")->isHidden());  // no invoicing hook
    // Printing is called directly although nothing is selected: the method itself must return
    // false and say why.
    EXPECT_FALSE(form->PrintOrder());
    EXPECT_EQ(form->StatusText(), S("Zaznacz zamówienie na liście."));

    // With the view right alone, adding and proposing are blocked twice. The buttons are disabled,
    // and the methods refuse when called directly, which covers a call that does not come from a
    // button.
    auto viewer = Window({upView});
    for (const char* disabled : {"btnCustomer", "btnSupplier", "btnPropose"})
        EXPECT_FALSE(Button(*viewer, disabled)->isEnabled()) << disabled;
    EXPECT_FALSE(viewer->AddCustomerOrder());
    EXPECT_EQ(viewer->ProposeSupplierOrders(), 0);
}

TEST_F(StockOrdersFormTest, TheWindowRefusesAUserWithoutTheStockRight)
{
    // The signed-in user holds a right to products but none to stock, and the constructor throws
    // before any window exists.
    SignInWith({QStringLiteral("PRODUCTS:view")});
    EXPECT_THROW(Window(), EProductError);
    // Admin is signed in again so that the missing repository is the one remaining reason for the
    // next constructor to throw.
    SignInAdmin();
    EXPECT_THROW(TfrmStockOrders(nullptr, nullptr, CompanyRecord(), StockAccess()), EArgumentNilException);
}

TEST_F(StockOrdersFormTest, FiltersTotalsAndTheOpenLinesFollowKindAndState)
{
    // 3 × 2.50 + 2 × 1.255 = 7.50 + 2.51 (half a grosz away from zero)
    const TStockOrder customer = SavedOrder(TStockOrderKind::sokCustomer, Day(10, 3, 2026), {Line(Water, "3"), Line(Glass, "2", "1.255")});
    const TStockOrder supplier =
        SavedOrder(TStockOrderKind::sokSupplier, Day(11, 3, 2026), {Line(Glass, "5", "1")}, TStockParty::Make(0, S("Huta"), {}));
    TStockOrder cancelled = SavedOrder(TStockOrderKind::sokCustomer, Day(12, 3, 2026), {Line(Water, "1", "4")});
    // Cancelling goes through the repository, so the local object keeps its old state. Just its Id
    // is used below.
    Orders.SetCancelled(cancelled.Id, true, QStringLiteral("admin"));
    SavedOrder(TStockOrderKind::sokCustomer, Day(10, 3, 2025), {Line(Water, "1", "9")});  // last year

    auto form = Window();
    // Four orders are stored and two are listed: the default filters leave out the cancelled one
    // and the one dated 2025.
    ASSERT_EQ(form->Items().size(), 2);
    EXPECT_EQ(form->Items()[0].Id, supplier.Id);  // newest first
    // Row 1 is the customer order, because the supplier order is a day newer and takes row 0.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Numer kontrahenta"), 1, 8).value<Currency>(), C("10.01"));
    // 10.01 of the customer order and 5 × 1 of the supplier order make 15.01. The three open lines
    // are the customer's two and the supplier's one.
    EXPECT_EQ(form->SummaryText().toStdString(), "Zamówień: 2, wartość netto: 15,01 zł. Pozycji do realizacji: 3.");
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Zamówienie")), 3);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Zamówienie"), 0, 0).toString(), StockOrderNumber(supplier));
    // The last row is the customer's Glass line, with its 2 pieces still to realise.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Zamówienie"), 2, 9).value<Currency>(), C("2"));

    // A supplier order never offers an issue or an invoice.
    form->SetInvoicing([](const TStockOrder&, const TStockSourceItems&, QString&) { return true; });
    EXPECT_FALSE(Button(*form, "btnInvoice")->isHidden());
    ASSERT_TRUE(form->SelectOrder(supplier.Id));
    EXPECT_FALSE(Button(*form, "btnIssue")->isEnabled());
    EXPECT_FALSE(Button(*form, "btnInvoice")->isEnabled());
    // Deleting does not depend on the kind: the supplier order has no realisation yet, so it may
    // still be removed.
    EXPECT_TRUE(Button(*form, "btnDelete")->isEnabled());
    ASSERT_TRUE(form->SelectOrder(customer.Id));
    EXPECT_TRUE(Button(*form, "btnIssue")->isEnabled());
    EXPECT_TRUE(Button(*form, "btnInvoice")->isEnabled());

    // The numbers are positions in the two combo boxes. Kind 0 keeps both kinds, 1 the customers
    // and 2 the suppliers; state 1 also lets cancelled orders in, and 5 keeps just those.
    // Inserting an entry into either combo shifts these positions and the ones used in the other
    // tests.
    const struct {
        int Kind, State;
        QList<int> Ids;
    } cases[] = {
        {1, 0, {customer.Id}},
        {2, 0, {supplier.Id}},
        {0, 1, {cancelled.Id, supplier.Id, customer.Id}},
        {0, 5, {cancelled.Id}},
        {1, 2, {customer.Id}},
        {0, 4, {}},
    };
    for (const auto& c : cases) {
        // Both combos are set in each case, so nothing carries over from the previous one.
        // Changing an index is enough to refresh Items; no reload is called.
        Combo(*form, "cmbKind")->setCurrentIndex(c.Kind);
        Combo(*form, "cmbState")->setCurrentIndex(c.State);
        QList<int> ids;
        for (const TStockOrder& o : form->Items()) ids << o.Id;
        // The lists are compared with their order, so the case with three orders also checks
        // newest first: 12, 11 and 10 March.
        EXPECT_EQ(ids, c.Ids) << c.Kind << " " << c.State;
    }
    // Lines of cancelled orders are not left to realise.
    Combo(*form, "cmbState")->setCurrentIndex(5);
    // Kind is still 0 from the last case, so the cancelled order passes the filters, yet its line
    // must not appear among the open ones.
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Zamówienie")), 0);
}

TEST_F(StockOrdersFormTest, ANewOrderOutsideTheFiltersIsRevealedAndFocused)
{
    auto form = Window();
    // The order made below misses the filters twice: it is a customer order while suppliers are
    // chosen, and its date is moved to 2025.
    Combo(*form, "cmbKind")->setCurrentIndex(2);  // suppliers only
    // The editor hook receives the prepared order, saves it itself and returns true. The window
    // takes true as "stored" and then has to find the order in the list.
    form->Editor = [this](TStockOrder& AOrder) {
        EXPECT_EQ(AOrder.Kind, TStockOrderKind::sokCustomer);
        EXPECT_EQ(AOrder.Date, Day(15, 3, 2026));
        AOrder.Date = Day(2, 2, 2025);
        AOrder.Party = TStockParty::Make(0, S("Klient"), {});
        AOrder.Lines = {Line(Water, "1")};
        Orders.SaveOrder(AOrder, QStringLiteral("admin"));
        return true;
    };
    ASSERT_TRUE(form->AddCustomerOrder());
    // The period moves to the whole year of the order's date, while kind and state go to the
    // entries that let any order through.
    EXPECT_EQ(WindowObject<TAppDateRangeFilter>(form)->Range(), TAppDateRange::Make(Day(1, 1, 2025), Day(31, 12, 2025)));
    EXPECT_EQ(Combo(*form, "cmbKind")->currentIndex(), 0);
    EXPECT_EQ(Combo(*form, "cmbState")->currentIndex(), 1);
    // The index is used to read Items in the next line, so a negative one has to end the test
    // here.
    ASSERT_GE(form->SelectedIndex(), 0);
    // The number carries 2025, so it comes from the date set in the editor and not from the
    // window's day.
    EXPECT_EQ(StockOrderNumber(form->Items()[form->SelectedIndex()]), S("ZK 1/2025"));
    EXPECT_EQ(form->StatusText(), S("Zapisano zamówienie ZK 1/2025."));

    // A cancelled editor stores nothing and says nothing.
    form->Editor = [](TStockOrder&) { return false; };
    EXPECT_FALSE(form->AddSupplierOrder());
}

TEST_F(StockOrdersFormTest, AnIssueRealisesPartOfTheOrderAndRefusalsReachTheStatus)
{
    // Water has 10 pieces in stock and Glass has none, so the first issue can succeed and the
    // later one for Glass must fail.
    AddStockLine(Water.Id, C("10"));
    const TStockOrder order = SavedOrder(TStockOrderKind::sokCustomer, Day(10, 3, 2026), {Line(Water, "5"), Line(Glass, "2")});
    auto form = Window();
    ASSERT_TRUE(form->SelectOrder(order.Id));

    // The hook captures this list by reference, so changing it later alters what the next issue
    // asks for without a new hook.
    TStockSourceItems chosen{MakeStockSourceItem(Water.Id, C("3"), C("2.50"), {})};
    form->Realizer = [&](const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockSourceItems& AItems, TDateTime& ADate) {
        EXPECT_EQ(AOrder.Id, order.Id);
        EXPECT_EQ(AMode, ormIssue);
        AItems = chosen;
        ADate = Day(14, 3, 2026);
        return true;
    };
    ASSERT_TRUE(form->IssueOrder());
    // The WZ number is matched by a pattern, since its exact form is not the point here; the order
    // number and the count of lines are checked literally.
    EXPECT_THAT(form->StatusText().toStdString(), ::testing::MatchesRegex("Zapisano wydanie WZ .* do zamówienia ZK 1/2026 \\(pozycji: 1\\)\\."));
    // 3 of 5 Water and 0 of 2 Glass are issued, so the order is partly realised.
    EXPECT_EQ(form->Items()[form->SelectedIndex()].Status(), TStockOrderStatus::sosPartlyRealized);
    EXPECT_FALSE(Button(*form, "btnDelete")->isEnabled());  // it has a realisation now

    // More than the stock: the repository's refusal is the status, the list stays.
    chosen = {MakeStockSourceItem(Glass.Id, C("2"), C("2.50"), {})};
    EXPECT_FALSE(form->IssueOrder());
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_EQ(form->Items()[form->SelectedIndex()].Status(), TStockOrderStatus::sosPartlyRealized);
    // The confirmation would answer yes, so the refusal comes from the existing realisation and
    // not from the user.
    EXPECT_FALSE(form->DeleteOrder());
    EXPECT_THAT(form->StatusText().toStdString(), ::testing::HasSubstr("ma realizacje"));
}

TEST_F(StockOrdersFormTest, InvoicingReportsAnIssuedOrAWorkingInvoice)
{
    const TStockOrder order = SavedOrder(TStockOrderKind::sokCustomer, Day(10, 3, 2026), {Line(Water, "5")});
    auto form = Window();
    form->Realizer = [](const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockSourceItems& AItems, TDateTime&) {
        EXPECT_EQ(AMode, ormInvoice);
        AItems = {MakeStockSourceItem(AOrder.Lines[0].ProductId, C("5"), C("2.50"), {})};
        return true;
    };
    // The hook reads this variable at each call, so one hook plays both outcomes: a number means
    // an issued invoice, and an empty one a working invoice that has no number yet.
    QString number;
    form->SetInvoicing([&](const TStockOrder&, const TStockSourceItems& AItems, QString& ANumber) {
        EXPECT_EQ(AItems.size(), 1);
        ANumber = number;
        return true;
    });
    ASSERT_TRUE(form->SelectOrder(order.Id));
    number = S("FV 7/2026");
    ASSERT_TRUE(form->InvoiceOrder());
    EXPECT_EQ(form->StatusText(), S("Wystawiono fakturę FV 7/2026 do zamówienia ZK 1/2026."));
    number.clear();
    // The hook stores nothing, so the order is still unrealised and can be invoiced a second time.
    ASSERT_TRUE(form->InvoiceOrder());
    EXPECT_EQ(form->StatusText(),
              S("Zapisano fakturę roboczą do zamówienia ZK 1/2026 - realizację zamówienia program rozliczy przy wystawieniu faktury."));
}

TEST_F(StockOrdersFormTest, CancellingKeepsTheOrderInViewAndDeletingAsksFirst)
{
    const TStockOrder order = SavedOrder(TStockOrderKind::sokCustomer, Day(10, 3, 2026), {Line(Water, "5")});
    auto form = Window();
    ASSERT_TRUE(form->SelectOrder(order.Id));
    ASSERT_TRUE(form->ToggleCancelled());
    EXPECT_EQ(form->StatusText(), S("Anulowano zamówienie ZK 1/2026 - bez rezerwacji i realizacji."));
    // The default state filter hides cancelled orders, so the window switches to entry 1;
    // otherwise the order would vanish the moment it was cancelled.
    EXPECT_EQ(Combo(*form, "cmbState")->currentIndex(), 1);
    ASSERT_GE(form->SelectedIndex(), 0);
    EXPECT_TRUE(form->Items()[form->SelectedIndex()].Cancelled);
    EXPECT_FALSE(Button(*form, "btnIssue")->isEnabled());
    // The same call restores a cancelled order, which works because the order is still selected.
    ASSERT_TRUE(form->ToggleCancelled());
    EXPECT_EQ(form->StatusText(), S("Przywrócono zamówienie ZK 1/2026."));

    ASSERT_TRUE(form->DeleteOrder());
    // The list holds a single question, which shows that cancelling and restoring did not ask and
    // that deleting did.
    EXPECT_EQ(Asked, QStringList{S("Usunąć zamówienie ZK 1/2026 (Klient Sp. z o.o., pozycji: 1)?")});
    EXPECT_EQ(form->StatusText(), S("Usunięto zamówienie ZK 1/2026."));
    TStockOrder gone;
    EXPECT_FALSE(Orders.FindOrder(order.Id, gone));
}

TEST_F(StockOrdersFormTest, AnOrderDeletedMeanwhileIsReportedOnOpenAndPrint)
{
    const TStockOrder order = SavedOrder(TStockOrderKind::sokCustomer, Day(10, 3, 2026), {Line(Water, "5")});
    auto form = Window();
    int printed = 0;
    // The hook counts the documents and sends nothing to a printer.
    form->PrintProc = [&](const TPrintDocument&) { ++printed; };
    form->Editor = [](TStockOrder&) { return false; };
    ASSERT_TRUE(form->SelectOrder(order.Id));
    EXPECT_TRUE(form->PrintOrder());
    EXPECT_EQ(printed, 1);
    // The order is removed behind the window's back, so the window still has the list it read
    // earlier.
    Orders.DeleteOrder(order.Id);
    // Printing treats the vanished order as no selection. Opening, tried next, names the deletion
    // and leaves the list empty.
    EXPECT_FALSE(form->PrintOrder());
    EXPECT_EQ(form->StatusText(), S("Zaznacz zamówienie na liście."));
    EXPECT_FALSE(form->OpenOrder());
    EXPECT_EQ(form->StatusText(), S("Zamówienie zostało usunięte."));
    EXPECT_TRUE(form->Items().isEmpty());
}

TEST_F(StockOrdersFormTest, ProposalsOfTwoSuppliersAndOneUnknownAreOpenedInTurn)
{
    // Three items get a minimum of 5. Water and Glass each have 1 from a different supplier, while
    // Tray has no receipt to take a supplier from, so three proposals are due.
    Exec(QStringLiteral("UPDATE towar SET stan_minimalny = 5 WHERE id IN (%1, %2, %3)").arg(Water.Id).arg(Glass.Id).arg(Tray.Id));
    ReceivedFrom(Water, "1", S("Hurtownia Woda"));
    ReceivedFrom(Glass, "1", S("Huta"));
    auto form = Window();
    form->Editor = [](TStockOrder&) { return false; };
    // Cancelled proposals leave no order behind, so the same three shortages are still there for
    // the second run.
    EXPECT_EQ(form->ProposeSupplierOrders(), 0);  // the user cancelled every proposal
    int opened = 0;
    form->Editor = [&](TStockOrder& AOrder) {
        // Id 0 marks an order that is not stored yet; storing it is left to the editor.
        EXPECT_EQ(AOrder.Id, 0);
        EXPECT_EQ(AOrder.Kind, TStockOrderKind::sokSupplier);
        // Cancelling the second proposal must not end the run: the third is still opened, which
        // gives 3 opened and 2 saved.
        if (++opened == 2)
            return false;
        Orders.SaveOrder(AOrder, QStringLiteral("admin"));
        return true;
    };
    EXPECT_EQ(form->ProposeSupplierOrders(), 2);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(form->StatusText(), S("Zamówień do dostawców z braków: zapisano 2 z 3."));
    EXPECT_EQ(form->Items().size(), 2);
}

TEST_F(StockOrdersFormTest, NothingBelowTheMinimumSaysSo)
{
    auto form = Window();
    // No item is given a minimum in this test, so the call ends before any editor would open; that
    // is why no Editor is set.
    EXPECT_EQ(form->ProposeSupplierOrders(), 0);
    EXPECT_EQ(form->StatusText(), S("Brak towarów poniżej stanu minimalnego (stan - rezerwacje + zamówione u dostawców)."));
}
