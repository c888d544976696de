/*
 * Drives the invoice line window through its own boxes and buttons and checks the status text, the
 * value preview and the line it gives back. A test that uses the window directly constructs it,
 * hands it a line with LoadLine, shows it and only then types or clicks. The arithmetic behind the
 * preview is also checked without a window, through the static PreviewValues. The last test goes
 * through Execute and a form pool, where one window serves two calls with different calculations.
 * A sample window for the window catalog is registered at the end.
 */
#include "invoices/windows/ufrmInvoiceLine.h"

#include "invoices/windows/tests/InvoiceWindowsFixture.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFormPool.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Puts the price into the field that the calculation starts from, leaves the other price at its
// default, and joins the three results as net/vat/gross. The flag returned by PreviewValues is
// dropped here and has its own checks below.
QString Preview(TInvoiceCalculation ACalculation, double AQuantity, double APrice, const char* ARate, double ADiscount = 0)
{
    TInvoiceLine line;
    line.Quantity = AQuantity;
    (ACalculation == TInvoiceCalculation::icGross ? line.GrossPrice : line.NetPrice) = APrice;
    // The discount is an amount taken off the whole line, not a percentage or a cut per unit: 2 x
    // 10.00 with 0.5 gives 19.50 net.
    line.Discount = ADiscount;
    line.VatRate = QString::fromUtf8(ARate);
    Currency net, vat, gross;
    TfrmInvoiceLine::PreviewValues(line, ACalculation, net, vat, gross);
    return net.ToPlainString() + u'/' + vat.ToPlainString() + u'/' + gross.ToPlainString();
}

} // namespace

TEST(InvoiceLineFormTest, ANewLineOpensWithItsDefaultsAndPreviewsItsValues)
{
    TfrmInvoiceLine form(nullptr, TInvoiceCalculation::icGross, true);
    form.LoadLine(TInvoiceLine());
    // The window has to be shown before the product button is checked: isVisible is false for any
    // child of a hidden window, so the check would otherwise prove nothing.
    form.show();
    EXPECT_EQ(form.UnitEdit()->text(), QStringLiteral("szt."));
    EXPECT_EQ(form.QuantityEdit()->AsDouble(), 1.0);
    EXPECT_EQ(form.VatRateCombo()->currentText(), QStringLiteral("23"));
    EXPECT_EQ(form.PriceCaption(), QStringLiteral("Cena brutto"));
    EXPECT_EQ(form.GtuCombo()->count(), 14);
    EXPECT_EQ(form.VatRateCombo()->count(), 14);
    EXPECT_FALSE(form.ProductButton()->isVisible()) << "no product lookup installed";

    TypeInto(form.PriceEdit(), QStringLiteral("123"));
    emit form.PriceEdit()->editingFinished(); // the typed price counts once the box is left
    // The default quantity 1 at 123 gross with rate 23 gives 123 / 1.23 = 100 net, which leaves 23
    // as VAT.
    EXPECT_EQ(form.PreviewLabel()->text(), Utf8("Wartość netto: 100,00   VAT: 23,00   brutto: 123,00"));

    // An existing line keeps an empty unit and its quantity.
    TInvoiceLine stored;
    stored.Name = QStringLiteral("Usługa");
    stored.Quantity = 2;
    stored.VatRate = QStringLiteral("zw");
    stored.GrossPrice = 50;
    // The same open window takes a second line. 2 x 50 is 100 gross, and "zw" carries no VAT, so
    // net equals gross.
    form.LoadLine(stored);
    EXPECT_EQ(form.UnitEdit()->text(), QString());
    EXPECT_EQ(form.QuantityEdit()->AsDouble(), 2.0);
    EXPECT_EQ(form.PreviewLabel()->text(), Utf8("Wartość netto: 100,00   VAT: 0,00   brutto: 100,00"));
}

TEST(InvoiceLineFormTest, PreviewIsExactToTheGrosz)
{
    // Halves must round away from zero on the decimal value: 3 x 0.335 = 1.005 becomes 1.01, and
    // VAT is then counted from the rounded net, 1.01 x 0.08 = 0.08. With the discount, 19.50 x
    // 0.23 = 4.485 becomes 4.49. A negative quantity turns the sign of all three values.
    const std::vector<std::pair<QString, QString>> cases{
        {Preview(TInvoiceCalculation::icNet, 0.5, 2.01, "23"), QStringLiteral("1.01/0.23/1.24")},   // 1.005 in binary is 1.00499...
        {Preview(TInvoiceCalculation::icGross, 1, 123.00, "23"), QStringLiteral("100.00/23.00/123.00")},
        {Preview(TInvoiceCalculation::icNet, 3, 0.335, "8"), QStringLiteral("1.01/0.08/1.09")},
        {Preview(TInvoiceCalculation::icNet, -1, 10.00, "23"), QStringLiteral("-10.00/-2.30/-12.30")},
        {Preview(TInvoiceCalculation::icNet, 2, 10.00, "23", 0.5), QStringLiteral("19.50/4.49/23.99")},
        {Preview(TInvoiceCalculation::icGross, 1, 10.00, "np I"), QStringLiteral("10.00/0.00/10.00")},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    // Both calls pass the same line except for its rate, so the returned flag follows the rate:
    // false for "zw", true for the numeric "5".
    TInvoiceLine line;
    line.VatRate = QStringLiteral("zw");
    Currency n, v, g;
    EXPECT_FALSE(TfrmInvoiceLine::PreviewValues(line, TInvoiceCalculation::icNet, n, v, g));
    line.VatRate = QStringLiteral("5");
    EXPECT_TRUE(TfrmInvoiceLine::PreviewValues(line, TInvoiceCalculation::icNet, n, v, g));
}

TEST(InvoiceLineFormTest, TheStatusLineTellsWhatIsMissingAndTheWindowStaysOpen)
{
    TfrmInvoiceLine form(nullptr, TInvoiceCalculation::icNet, true);
    form.LoadLine(TInvoiceLine());
    form.show();
    TypeInto(form.PriceEdit(), QStringLiteral("2.01"));
    emit form.PriceEdit()->editingFinished();
    TypeInto(form.QuantityEdit(), QStringLiteral("0.5"));
    emit form.QuantityEdit()->editingFinished();
    EXPECT_EQ(form.PreviewLabel()->text(), Utf8("Wartość netto: 1,01   VAT: 0,23   brutto: 1,24"));

    // The name is still empty, so saving is refused although the values are complete.
    QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(form.StatusText(), Utf8("Podaj nazwę towaru lub usługi."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.isVisible());
    TypeInto(form.NameEdit(), QStringLiteral("Doradztwo"));
    EXPECT_EQ(form.StatusText(), QString()) << "the next change clears the message";
    // No editingFinished is emitted this time: the click on Save alone must bring the typed 0 into
    // the check.
    TypeInto(form.QuantityEdit(), QStringLiteral("0"));
    QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(form.StatusText(), Utf8("Podaj ilość różną od zera."));
    EXPECT_TRUE(form.isVisible());

    // The order matters, as each step starts from what the previous one left. The first replaces
    // the zero quantity with -1, so that the price is the only fault; the second repairs the price
    // and leaves just the discount wrong.
    const std::vector<std::pair<std::function<void()>, const char*>> refusals{
        {[&] { TypeInto(form.QuantityEdit(), QStringLiteral("-1")); TypeInto(form.PriceEdit(), QStringLiteral("-2")); },
         "Cena nie może być ujemna (zmniejszenie wartości - ujemna ilość albo opust)."},
        {[&] { TypeInto(form.PriceEdit(), QStringLiteral("2")); TypeInto(form.DiscountEdit(), QStringLiteral("-1")); }, "Opust nie może być ujemny."},
    };
    for (const auto& [change, message] : refusals) {
        change();
        QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
        EXPECT_EQ(form.StatusText(), Utf8(message));
    }
    TypeInto(form.DiscountEdit(), QStringLiteral("0"));
    QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible()) << "quantity -1 lowers the value and is accepted";
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The line is read after the window has closed. Its unit was never typed, so "szt." shows that
    // the default is saved too.
    EXPECT_EQ(form.Line().Name, QStringLiteral("Doradztwo"));
    EXPECT_EQ(form.Line().Quantity, -1.0);
    EXPECT_EQ(form.Line().NetPrice, 2.0);
    EXPECT_EQ(form.Line().UnitName, QStringLiteral("szt."));
}

TEST(InvoiceLineFormTest, ReadOnlyLinesAndTheProductLookup)
{
    int lookups = 0;
    // Stands in for a product list: it fills the line and returns true, meaning that a product was
    // chosen. The counter shows whether the window really called it.
    const TInvoiceProductLookupFunc lookup = [&](TInvoiceLine& ALine, TInvoiceCalculation) {
        ++lookups;
        ALine.Index = QStringLiteral("T-7");
        ALine.Name = QStringLiteral("Kabel");
        ALine.NetPrice = 12.5;
        ALine.VatRate = QStringLiteral("8");
        return true;
    };
    // With false the line is read-only. The lookup is installed all the same, so the disabled
    // product button comes from that mode and not from a missing lookup.
    TfrmInvoiceLine form(nullptr, TInvoiceCalculation::icNet, false);
    form.SetProductLookup(lookup);
    TInvoiceLine line;
    line.Name = QStringLiteral("Przed korektą");
    line.Quantity = 1;
    form.LoadLine(line);
    form.show();
    EXPECT_EQ(form.StatusText(), Utf8("Podgląd - pozycji nie można zmieniać."));
    EXPECT_FALSE(form.StatusIsError());
    // The element type is spelled out because the accessors return pointers to different widget
    // classes, from which no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{form.NameEdit(), form.QuantityEdit(), form.PriceEdit(), form.VatRateCombo(),
                                                       form.SaveButton(), form.ProductButton()})
        EXPECT_FALSE(w->isEnabled());
    // Called directly, past the disabled buttons, both methods must refuse by themselves. The
    // count of 1 further down also proves that the lookup was not run here.
    EXPECT_FALSE(form.Save());
    EXPECT_FALSE(form.LookupProduct());

    // Reuse throws while the window is open, so it is hidden first, then switched to editing and
    // given its lookup and line again.
    form.hide();
    form.Reuse(TInvoiceCalculation::icNet, true);
    form.SetProductLookup(lookup);
    form.LoadLine(TInvoiceLine());
    form.show();
    EXPECT_TRUE(form.ProductButton()->isEnabled());
    QTest::mouseClick(form.ProductButton(), Qt::LeftButton);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(form.StatusText(), Utf8("Pozycja z kartoteki: T-7 Kabel."));
    EXPECT_EQ(form.NameEdit()->text(), QStringLiteral("Kabel"));
    EXPECT_EQ(form.VatRateCombo()->currentText(), QStringLiteral("8"));
    // After a product is picked the quantity is the next thing to enter, so the focus must land
    // there.
    EXPECT_EQ(form.focusWidget(), form.QuantityEdit());
    EXPECT_THROW(form.Reuse(TInvoiceCalculation::icNet, true), EInvalidOperation) << "an open window is not reused";
}

TEST(InvoiceLineFormTest, ThePooledWindowFollowsTheCalculationOfEachInvoice)
{
    TAppFormPool pool(nullptr, 1);
    TInvoiceLine line;
    line.Name = QStringLiteral("Abonament");
    line.Quantity = 1;
    line.NetPrice = 100;
    line.GrossPrice = 123;
    line.VatRate = QStringLiteral("23");
    QString caption, price;
    // Execute blocks in its modal loop, so the steps are queued beforehand and run once that loop
    // is turning. Closing the window from here is what lets Execute return.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmInvoiceLine*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        caption = form->PriceCaption();
        price = form->PriceEdit()->text();
        form->reject();
    });
    EXPECT_FALSE(TfrmInvoiceLine::Execute(line, TInvoiceCalculation::icNet, true, nullptr, &pool));
    EXPECT_EQ(caption, QStringLiteral("Cena netto"));
    // The rejected window went back to the pool instead of being destroyed, ready for the next
    // call.
    EXPECT_EQ(pool.IdleCount(), 1);

    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmInvoiceLine*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        caption = form->PriceCaption();
        price = form->PriceEdit()->text();
        form->NameEdit()->setText(QStringLiteral("Abonament roczny"));
        form->Save();
    });
    // The same window now works from gross: it must show the 123 of GrossPrice, not the 100 left
    // from the net call, and write the new name back into the caller's line.
    EXPECT_TRUE(TfrmInvoiceLine::Execute(line, TInvoiceCalculation::icGross, true, nullptr, &pool));
    EXPECT_EQ(caption, QStringLiteral("Cena brutto"));
    EXPECT_EQ(price, QStringLiteral("123,00"));
    EXPECT_EQ(line.Name, QStringLiteral("Abonament roczny"));
    EXPECT_EQ(pool.ReuseCount(), 1);
}

// The sample has a lookup because the product button stays hidden without one; returning false
// means that nothing was picked.
ARDENO_APP_WINDOW(InvoiceLineForm, [] {
    auto form = std::make_unique<TfrmInvoiceLine>(nullptr, TInvoiceCalculation::icNet, true);
    form->SetProductLookup([](TInvoiceLine&, TInvoiceCalculation) { return false; });
    form->LoadLine(TInvoiceLine());
    return AppWindowSample(std::move(form));
});
