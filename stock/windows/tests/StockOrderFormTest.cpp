// One order in its window: contractors offered or typed, lines scanned by unit, a realised line kept, the
// checks of a save and printing only what is stored.

#include "stock/windows/uStockOrderForm.h"

#include "StockWindowsTestSupport.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QLineEdit>

#include <memory>

using namespace stockwin;

namespace {

// Opens order windows on the fixture's repository with their dialogs and printing replaced, so
// that a test runs without a user.
class StockOrderFormTest : public TStockWindowTest {
protected:
    std::unique_ptr<TfrmStockOrder> Window(const TStockOrder& AOrder, const TStockParties& AParties = {})
    {
        auto form = std::make_unique<TfrmStockOrder>(nullptr, &Orders, CompanyRecord(), AOrder, QStringLiteral("admin"), AParties);
        // Answers yes to each question of the form; a real dialog would stop the test.
        form->Confirm = [](const QString&) { return true; };
        // Swallows the document, so PrintOrder can succeed without a printer.
        form->PrintProc = [](const TPrintDocument&) {};
        return form;
    }
    // The fixed day puts the year 2026 into the order numbers that the tests expect.
    TStockOrder New(TStockOrderKind AKind) { return NewStockOrder(Company, AKind, Day(10, 3, 2026)); }
    TStockOrderRepository Orders{&Repo};
};

} // namespace

TEST_F(StockOrderFormTest, WithoutAListTheNameIsTypedAndRequired)
{
    auto form = Window(New(TStockOrderKind::sokCustomer));
    EXPECT_EQ(form->TitleText(), S("Nowe zamówienie od klienta"));
    QLineEdit* name = WindowPart<QLineEdit>(form.get(), "edtPartyName");
    // The line is added first, so that the missing customer is what Save complains about.
    ASSERT_TRUE(form->ScanCode(Water.Gtin));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Podaj klienta zamówienia."));
    // A hidden window can't hold the keyboard focus, so the focus is required only when the form
    // is visible.
    EXPECT_TRUE(name->hasFocus() || QApplication::focusWidget() == name || !form->isVisible());
    // Printing depends on a stored order: it is refused here and accepted after the save below.
    EXPECT_FALSE(form->PrintOrder());
    EXPECT_EQ(form->StatusText(), S("Zapisz zamówienie przed wydrukiem."));

    // Saving trims the ends and reduces each run of spaces to one.
    name->setText(S("  Klient   detaliczny "));
    ASSERT_TRUE(form->Save());
    EXPECT_TRUE(form->WasSaved());
    EXPECT_EQ(form->Order().Party.Name, S("Klient detaliczny"));
    EXPECT_EQ(form->TitleText(), S("ZK 1/2026"));
    EXPECT_EQ(form->StatusText(), S("Zapisano zamówienie ZK 1/2026."));
    EXPECT_TRUE(form->PrintOrder());
}

TEST_F(StockOrderFormTest, AContractorMissingFromTheListIsAppendedAndSelected)
{
    TStockOrder order = New(TStockOrderKind::sokCustomer);
    // The party has id 0 and a number that the offered list lacks, so the form adds it as a second
    // choice instead of losing it.
    order.Party = TStockParty::Make(0, S("Usunięty klient"), S("5260250274"));
    auto form = Window(order, {TStockParty::Make(3, S("Alfa"), S("7740001454"))});
    ASSERT_EQ(form->PartyChoices().size(), 2);
    EXPECT_EQ(form->EditedOrder().Party.Name, S("Usunięty klient"));
    // The same number written with dashes is a match although the name differs. The list keeps its
    // one entry, and the order takes that entry's id, 3.
    auto known = Window(order, {TStockParty::Make(3, S("Inna nazwa"), S("526-025-02-74"))});
    EXPECT_EQ(known->PartyChoices().size(), 1);
    EXPECT_EQ(known->EditedOrder().Party.Id, 3);
}

TEST_F(StockOrderFormTest, ScannedCodesGrowALineOfTheirUnit)
{
    auto form = Window(New(TStockOrderKind::sokCustomer));
    ASSERT_TRUE(form->ScanCode(Carton.Gtin));
    // The spaces around the code are ignored, so this is a second scan of the carton and raises
    // its line from 1 to 2.
    ASSERT_TRUE(form->ScanCode(S(" ") + Carton.Gtin + S(" ")));
    ASSERT_TRUE(form->ScanCode(Water.Gtin));
    const TStockOrder edited = form->EditedOrder();
    ASSERT_EQ(edited.Lines.size(), 2);
    // The quantity counts cartons, 2 and not 24; the 12 pieces are kept in Factor. The single
    // bottle, scanned by its own code, gets a separate line with an empty unit.
    EXPECT_EQ(edited.Lines[0].Quantity, C("2"));
    EXPECT_EQ(edited.Lines[0].Factor, C("12"));
    EXPECT_EQ(edited.Lines[1].Quantity, C("1"));
    EXPECT_TRUE(edited.Lines[1].LineUnit.isEmpty());

    auto supplier = Window(New(TStockOrderKind::sokSupplier));
    // A supplier order takes goods and no services, so the service's code is reported as unknown.
    EXPECT_FALSE(supplier->ScanCode(Transport.Code));
    EXPECT_EQ(supplier->StatusText(), S("Nieznany kod: ") + Transport.Code + S(" - nie ma towaru o tym GTIN ani kodzie."));
}

TEST_F(StockOrderFormTest, ARealisedLineCannotBeDeletedAndACancelledOrderIsOnlyShown)
{
    TStockOrder order = New(TStockOrderKind::sokCustomer);
    order.Party = TStockParty::Make(0, S("Klient"), {});
    order.Lines = {MakeStockOrderLine(Water.Id, C("5"), C("2.5"), {}, Currency::FromInt(1)),
                   MakeStockOrderLine(Glass.Id, C("1"), C("2.5"), {}, Currency::FromInt(1))};
    Orders.SaveOrder(order, QStringLiteral("admin"));
    // Records 2 of the 5 as realised directly in the table. The order is saved before this because
    // the row needs the id of its line.
    Exec(QStringLiteral("INSERT INTO zamowienie_realizacja (id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc) "
                        "VALUES (%1, 2, 900, 'FV 1/2026', '2026-03-12', 2)")
             .arg(order.Lines[0].Id));
    // The order is read again so that its lines carry the realisation just inserted.
    ASSERT_TRUE(Orders.FindOrder(order.Id, order));
    auto form = Window(order);
    EXPECT_FALSE(form->DeleteLine());
    EXPECT_EQ(form->StatusText(), S("Pozycja ") + order.Lines[0].ProductText() + S(" ma realizację - nie można jej usunąć."));
    // Only the first 32 characters are compared, enough to show the partly realised state.
    EXPECT_EQ(form->InfoText().left(32), S("Stan: częściowo zrealizowane. Za"));

    TStockOrder fresh = New(TStockOrderKind::sokCustomer);
    fresh.Party = TStockParty::Make(0, S("Klient"), {});
    fresh.Lines = {MakeStockOrderLine(Glass.Id, C("1"), C("2.5"), {}, Currency::FromInt(1))};
    Orders.SaveOrder(fresh, QStringLiteral("admin"));
    Orders.SetCancelled(fresh.Id, true, QStringLiteral("admin"));
    // Cancelling changes the stored order, so it is read again before the window opens. Being the
    // second order saved, it has number 2.
    ASSERT_TRUE(Orders.FindOrder(fresh.Id, fresh));
    auto shown = Window(fresh);
    EXPECT_FALSE(shown->CanEdit());
    EXPECT_EQ(shown->StatusText(), S("Zamówienie ZK 2/2026 jest anulowane - podgląd (przywrócenie - lista zamówień)."));
    EXPECT_FALSE(shown->Save());
    EXPECT_FALSE(shown->ScanCode(Water.Gtin));
}
