// The order road by keys alone: a customer order of two lines (one through the line window and the pick,
// one scanned), saved, issued in part from the list and another order cancelled.
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uStockOrderForm.h"
#include "stock/windows/uStockOrderLineForm.h"
#include "stock/windows/uStockOrderRealizeForm.h"
#include "stock/windows/uStockOrdersForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QTableView>

using namespace stockwin;

// Gives the test an order repository on the fixture's database, shared by the list window and the
// final checks.
class StockOrderKeysTest : public TStockWindowTest {
protected:
    TStockOrderRepository Orders{&Repo};
};

TEST_F(StockOrderKeysTest, ACustomerOrderIsTypedSavedIssuedInPartAndAnotherCancelledByKeysOnly)
{
    AddStockLine(Glass.Id, C("10"));
    AddStockLine(Water.Id, C("10"));
    // This order reserves 3 of the 10 waters. The 7 left cover the one scanned later, so it can be
    // issued whole.
    TStockOrder other = NewStockOrder(Company, TStockOrderKind::sokCustomer, StockTestClock());
    other.Party = TStockParty::Make(0, S("Klient stały"), {});
    other.Lines = {MakeStockOrderLine(Water.Id, C("3"), C("2.5"), {}, Currency::FromInt(1))};
    Orders.SaveOrder(other, QStringLiteral("admin"));

    TfrmStockOrders list(nullptr, &Orders, CompanyRecord(), StockAccess(), StockTestClock());
    list.show();
    // Used by steps that must wait until the windows opened from the list are closed and the list
    // takes keys again.
    const auto listActive = [&list] { return WindowHasKeys(&list); };
    // Looked up anew at each use, because the order window exists during a part of the script
    // only; null means it isn't the current modal window.
    const auto order = [] { return Modal<TfrmStockOrder>(); };
    int created = 0;
    // Each step has a name, a condition to wait for and the keys to press once it holds. The
    // lambdas refer to locals of this test, which is fine because Run is called in the same scope.
    TKeyScript script;
    script.Then("the list", listActive, [&] { AltFor(&list, S("Nowe ZK")); });
    script.Then("the new order", [&] { return order() != nullptr; }, [&] {
        AltFor(order(), S("Klient:"));
        TypeText(S("Klient detaliczny"));
        AltFor(order(), S("Dodaj"));
    });
    // An empty line window starts on its pick button, so Return opens the pick.
    script.Then("the line", [] { return Modal<TfrmStockOrderLine>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [] {
        TypeText(S("szklanka"));
        PressKey(Qt::Key_Return);
    });
    // The line window is open before the pick too, but then its text asks for an item. Waiting for
    // "Stan:" makes sure that the choice has arrived.
    script.Then("the line with its item",
                [] { return Modal<TfrmStockOrderLine>() && Modal<TfrmStockOrderLine>()->InfoText().startsWith(S("Stan:")); }, [] {
                    // Selects the proposed quantity so that the 4 replaces it instead of being
                    // added to its digits.
                    PressKey(Qt::Key_A, Qt::ControlModifier);
                    TypeText(S("4"));
                    AltFor(Modal<TfrmStockOrderLine>(), S("Cena netto:"));
                    PressKey(Qt::Key_A, Qt::ControlModifier);
                    // Typed with a decimal comma, and expected in the stored line as 3.5.
                    TypeText(S("3,50"));
                    AltFor(Modal<TfrmStockOrderLine>(), S("OK"));
                });
    // One line in the edited order means that the line window was accepted and closed.
    script.Then("the picked line", [&] { return order() && order()->EditedOrder().Lines.size() == 1; }, [&] {
        AltFor(order(), S("Kod (czytnik):"));
        TypeText(Water.Gtin);
        PressKey(Qt::Key_Return);
    });
    script.Then("the scanned line", [&] { return order() && order()->EditedOrder().Lines.size() == 2; },
                [&] { AltFor(order(), S("Zapisz")); });
    script.Then("the saved order in the list", [&] { return listActive() && list.Items().size() == 2; }, [&] {
        // The list has the new order selected after the save. Its id is kept because the selection
        // moves on before the checks at the end.
        created = list.Items()[list.SelectedIndex()].Id;
        AltFor(&list, S("Wydanie (WZ)..."));
    });
    script.Then("the issue", [] { return Modal<TfrmStockOrderRealize>() != nullptr; }, [] {
        // The first row (the glasses) issues 2 of its 4; the water goes whole.
        AltFor(Modal<TfrmStockOrderRealize>(), S("Ilość do wydania (zaznaczona pozycja):"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("2"));
        AltFor(Modal<TfrmStockOrderRealize>(), S("Wydaj (WZ)"));
    });
    script.Then("the issue stored", [&] { return listActive() && list.StatusText().startsWith(S("Zapisano wydanie")); }, [&] {
        QTableView* grid = WindowPart<TGridTableView>(&list, "grdOrders")->Table();
        // Reaches the grid with Tab, as a user without a mouse would. The limit of 30 ends the
        // loop if the grid can't be reached.
        for (int i = 0; i < 30 && QApplication::focusWidget() != grid; ++i)
            PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Down);
    });
    // Compares ids before cancelling, so that a wrong move of the selection stops the script here
    // and doesn't cancel the order just issued.
    script.Then("the other order focused", [&] { return list.SelectedIndex() >= 0 && list.Items()[list.SelectedIndex()].Id == other.Id; },
                [&] { AltFor(&list, S("Anuluj / przywróć")); });
    // Has nothing to press; it makes the script wait for the cancellation to be reported.
    script.Then("the other order cancelled", [&] { return list.StatusText().startsWith(S("Anulowano")); }, [] {});
    // Run returns the name of the step that didn't come about, or an empty string when the script
    // reached its end.
    const QString stuck = script.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << list.StatusText().toStdString();

    TStockOrder saved;
    // The results are read from the repository and not from the windows, so they prove what was
    // stored.
    ASSERT_TRUE(Orders.FindOrder(created, saved));
    EXPECT_EQ(saved.Party.Name, S("Klient detaliczny"));
    ASSERT_EQ(saved.Lines.size(), 2);
    EXPECT_EQ(saved.Lines[0].ProductId, Glass.Id);
    EXPECT_EQ(saved.Lines[0].Quantity, C("4"));
    EXPECT_EQ(saved.Lines[0].Price, C("3.5"));
    // 2 of the 4 glasses were issued, while the single water below was issued whole.
    EXPECT_EQ(saved.Lines[0].Realized, C("2"));
    EXPECT_EQ(saved.Lines[1].ProductId, Water.Id);
    EXPECT_EQ(saved.Lines[1].Realized, C("1"));
    EXPECT_FALSE(saved.Cancelled);
    EXPECT_EQ(list.StatusText(), Format(S("Anulowano zamówienie %s - bez rezerwacji i realizacji."), StockOrderNumber(other)));
    // Reads over the local copy, which was made before the cancellation.
    ASSERT_TRUE(Orders.FindOrder(other.Id, other));
    EXPECT_TRUE(other.Cancelled);
}
