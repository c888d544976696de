// Choosing what an issue or an invoice realises of a customer order: quantities capped by what is available
// in the line's unit, marking, typed quantities in range, the issue date and orders with services only.

#include "stock/windows/uStockOrderRealizeForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowParts.h"

#include <QPushButton>
#include <QTest>

#include <memory>

using namespace stockwin;

namespace {

class StockOrderRealizeFormTest : public TStockWindowTest {
protected:
    TStockOrder Order(const TStockOrderLines& ALines)
    {
        TStockOrder o = NewStockOrder(Company, TStockOrderKind::sokCustomer, Day(10, 3, 2026));
        o.Party = TStockParty::Make(0, QStringLiteral("Klient"), {});
        o.Lines = ALines;
        Orders.SaveOrder(o, QStringLiteral("admin"));
        return o;
    }
    TStockOrderLine Line(const TProduct& AProduct, const char* AQuantity, const QString& AUnit = {}, int AFactor = 1)
    {
        return MakeStockOrderLine(AProduct.Id, C(AQuantity), C("2.50"), AUnit, Currency::FromInt(AFactor));
    }
    std::unique_ptr<TfrmStockOrderRealize> Window(const TStockOrder& AOrder, TStockOrderRealizeMode AMode)
    {
        return std::make_unique<TfrmStockOrderRealize>(nullptr, AOrder, AMode, &Orders, Day(15, 3, 2026));
    }
    TStockOrderRepository Orders{&Repo};
};

} // namespace

TEST_F(StockOrderRealizeFormTest, AnIssueOffersWhatIsAvailableAfterOtherReservations)
{
    AddStockLine(Water.Id, C("8"));
    Order({Line(Water, "5")});  // reserves 5 of the 8 elsewhere
    const TStockOrder order = Order({Line(Water, "10"), Line(Glass, "2"), Line(Transport, "1")});
    auto form = Window(order, ormIssue);
    ASSERT_EQ(form->Rows().size(), 2);  // the service is invoiced, never issued
    EXPECT_EQ(form->Rows()[0].Stock, C("8"));
    EXPECT_EQ(form->Rows()[0].Available, C("3"));
    EXPECT_EQ(form->Rows()[0].Quantity, C("3"));
    EXPECT_TRUE(form->Rows()[0].Selected);
    EXPECT_EQ(form->Rows()[1].Quantity, C("0"));
    EXPECT_FALSE(form->Rows()[1].Selected);
    EXPECT_EQ(form->InfoText(), S("Pozycji do realizacji: 2, zaznaczonych: 1."));

    // Marking a row of nothing takes the whole remaining quantity, beyond what is available.
    ASSERT_TRUE(form->SetSelected(1, true));
    EXPECT_EQ(form->Rows()[1].Quantity, C("2"));
    // More than remains is refused and the old quantity comes back; 0 unmarks.
    ASSERT_TRUE(form->SelectRow(0));
    EXPECT_FALSE(form->SetQuantity(0, C("11")));
    EXPECT_EQ(form->StatusText(), S("Ilość od 0 do 10 szt. (pozostało w zamówieniu)."));
    EXPECT_EQ(WindowPart<TNumberEdit>(form.get(), "edtQuantity")->AsCurrency(), C("3"));
    EXPECT_TRUE(form->SetQuantity(0, C("0")));
    EXPECT_FALSE(form->Rows()[0].Selected);
    const TStockSourceItems items = form->Items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].ProductId, Glass.Id);
    EXPECT_EQ(items[0].Quantity, C("2"));

    WindowPart<TDateEdit>(form.get(), "edtDate")->SetDate(QDate());
    EXPECT_FALSE(form->Accept());
    EXPECT_EQ(form->StatusText(), S("Podaj datę wydania."));
    form->SelectAll(false);
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "btnOk")->isEnabled());
    EXPECT_FALSE(form->Accept());
    EXPECT_EQ(form->StatusText(), S("Zaznacz pozycje do realizacji (ilość większa od zera)."));
}

TEST_F(StockOrderRealizeFormTest, QuantitiesAreOfferedInTheLineUnit)
{
    AddStockLine(Water.Id, C("18"));
    const TStockOrder order = Order({Line(Water, "3", Carton.Name, 12)});
    auto form = Window(order, ormIssue);
    ASSERT_EQ(form->Rows().size(), 1);
    EXPECT_EQ(form->Rows()[0].Available, C("1.5"));
    EXPECT_EQ(form->Rows()[0].Quantity, C("1.5"));
    const TStockSourceItems items = form->Items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].UnitName, Carton.Name);
    EXPECT_EQ(items[0].Quantity, C("1.5"));
}

TEST_F(StockOrderRealizeFormTest, AnOrderOfServicesHasNothingToIssueButEverythingToInvoice)
{
    const TStockOrder order = Order({Line(Transport, "2")});
    auto issue = Window(order, ormIssue);
    EXPECT_TRUE(issue->Rows().isEmpty());
    EXPECT_EQ(issue->InfoText(), S("Zamówienie nie ma towarów do wydania (wszystko wydane albo same usługi)."));
    EXPECT_FALSE(WindowPart<QPushButton>(issue.get(), "btnOk")->isEnabled());
    auto invoice = Window(order, ormInvoice);
    ASSERT_EQ(invoice->Rows().size(), 1);
    EXPECT_TRUE(invoice->Rows()[0].Selected);
    EXPECT_EQ(invoice->Rows()[0].Quantity, C("2"));
    EXPECT_TRUE(invoice->Accept());
}

TEST_F(StockOrderRealizeFormTest, SpaceTogglesTheFocusedRow)
{
    const TStockOrder order = Order({Line(Glass, "4")});
    auto form = Window(order, ormInvoice);
    form->show();
    ASSERT_TRUE(form->SelectRow(0));
    ASSERT_TRUE(form->Rows()[0].Selected);
    QTest::keyClick(WindowPart<TGridTableView>(form.get(), "grdRows")->Table(), Qt::Key_Space);
    EXPECT_FALSE(form->Rows()[0].Selected);
    QTest::keyClick(WindowPart<TGridTableView>(form.get(), "grdRows")->Table(), Qt::Key_Space);
    EXPECT_TRUE(form->Rows()[0].Selected);
}

TEST_F(StockOrderRealizeFormTest, AClickInTheChoiceColumnTogglesTheClickedRow)
{
    // Each step clicks (or double clicks) the "Wybrać" cell of a row; the choice of both rows after it.
    struct TStep {
        int Row;
        bool Double;
        bool First, Second;
    };
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
    } cases[] = {
        {"single clicks", {{1, false, true, false}, {1, false, true, true}, {0, false, false, true}}},
        // The release that ends a double click must not toggle back: it counts once, like in the purchase window.
        {"double click", {{1, true, true, false}, {1, true, true, true}, {0, false, false, true}, {0, true, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TStockOrder order = Order({Line(Glass, "4"), Line(Glass, "2")});
        auto form = Window(order, ormInvoice);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(form->Rows()[0].Selected);
        ASSERT_TRUE(form->Rows()[1].Selected);
        TGridTableView* view = WindowPart<TGridTableView>(form.get(), "grdRows");
        QTableView* table = view->Table();
        // The cell of "Wybrać" in the given row, wherever the view shows the column.
        auto clickChoice = [&](int ARow, bool ADouble) {
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                const QPoint at = table->visualRect(table->model()->index(ARow, column)).center();
                if (GridColumnAt(view, table->viewport()->mapTo(view, at)) == 1) {
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
                    if (ADouble) {
                        // What a real double click delivers: a click, then press, double click and release.
                        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
                        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
                    }
                    return;
                }
            }
            FAIL() << "no Wybrać cell";
        };
        for (const TStep& step : c.Steps) {
            clickChoice(step.Row, step.Double);
            EXPECT_EQ(form->Rows()[0].Selected, step.First) << "after row " << step.Row;
            EXPECT_EQ(form->Rows()[1].Selected, step.Second) << "after row " << step.Row;
        }
    }
}
