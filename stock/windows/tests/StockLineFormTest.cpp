/*
 * Drives the window of one stock document line against the fixture's repository and checks both
 * what the window shows and what is stored. A test first saves a document, opens the form on it,
 * chooses an item by PickProduct or SetProduct, fills the number fields and then reads the info
 * label, the status text or the stored lines. The fixture finds the fields and the info label by
 * their Polish texts, so changing a caption breaks these tests. The document has to be saved
 * first, because lines are stored and read back by its id.
 */
#include "stock/windows/uStockLineForm.h"

#include "StockWindowsTestSupport.h"
#include "stock/uStockOrderRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QPushButton>

using namespace stockwin;

class StockLineFormTest : public TStockDocumentWindowTest {
protected:
    // The form keeps working on the fixture's repository through a pointer, so it must be
    // destroyed before the fixture; a local unique_ptr in the test body ensures that.
    std::unique_ptr<TfrmStockLine> Open(const TStockDocument& ADocument, const TStockLine& ALine, bool ACanEdit = true)
    {
        return std::make_unique<TfrmStockLine>(nullptr, &Repo, CompanyRecord(), ADocument, ALine, ACanEdit, QStringLiteral("jan"));
    }
    static TNumberEdit* Quantity(const std::unique_ptr<TfrmStockLine>& AForm)
    {
        // The caption depends on the kind of document: the received quantity is tried first, and
        // an empty result leads to the issued quantity.
        auto q = WindowParts<TNumberEdit>(AForm.get(), "Ilość przyjęta");
        return q.isEmpty() ? WindowPart<TNumberEdit>(AForm, "Ilość wydana") : q.front();
    }
    static TNumberEdit* Price(const std::unique_ptr<TfrmStockLine>& AForm)
    {
        // The price field is captioned differently from one document kind to another. The first
        // caption found wins, and null comes back when none of the three is in the window.
        for (const char* caption : {"Cena zakupu netto", "Wycena (FIFO)", "Cena (wycena)"})
            if (auto p = WindowParts<TNumberEdit>(AForm.get(), S(caption)); !p.isEmpty())
                return p.front();
        return nullptr;
    }
    static QString Info(const std::unique_ptr<TfrmStockLine>& AForm)
    {
        // The info label is recognised by how its text begins, with the stock or with the request
        // to choose an item. It is searched again at each call, so a test reads the current text
        // after changing a field.
        for (QLabel* l : AForm->findChildren<QLabel*>())
            if (l->text().startsWith(S("Stan")) || l->text().startsWith(S("Wybierz towar")))
                return l->text();
        return {};
    }
};

TEST_F(StockLineFormTest, NewLineTakesThePurchasePriceAndAUnitChangeConvertsThePriceOnly)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    auto form = Open(pw, MakeStockLine(0, {}, {}, TStockLineRole::slrItem));
    EXPECT_EQ(form->TitleText(), S("Nowa pozycja"));
    EXPECT_EQ(Info(form), S("Wybierz towar z kartoteki."));
    EXPECT_EQ(Quantity(form)->AsCurrency(), C("1"));
    // Stands in for the pick window: it checks that a receipt asks for goods alone, fills the
    // product by reference and returns true as if the user had chosen it.
    form->Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        EXPECT_TRUE(AFilter.Kinds == TProductKinds{TProductKind::pkGoods});
        AProduct = Water;
        return true;
    };
    ASSERT_TRUE(form->PickProduct());
    EXPECT_EQ(Price(form)->AsCurrency(), C("1.80"));
    // The typed price is per base unit. A carton holds 12, so SetUnit turns 2 into 2 x 12 = 24,
    // while the quantity stays 3 and from then on means cartons.
    Price(form)->SetValue(2.0);
    Quantity(form)->SetValue(3.0);
    ASSERT_TRUE(form->SetUnit(S("KARTON")));
    EXPECT_EQ(Price(form)->AsCurrency(), C("24"));
    EXPECT_EQ(Quantity(form)->AsCurrency(), C("3"));
    // The two dots are intended: one belongs to the unit "szt.", the other ends the sentence.
    EXPECT_TRUE(Info(form).endsWith(S(" 1 karton = 12 szt.."))) << Info(form).toStdString();
    // Another item keeps the typed price.
    ASSERT_TRUE(form->SetProduct(Glass.Id, QString()));
    EXPECT_EQ(Price(form)->AsCurrency(), C("24"));
    // The form is not shown in this test, so isVisible() would be false for any child;
    // isVisibleTo() tells whether the box itself is hidden within the form.
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Jednostka")->isVisibleTo(form.get()));
}

TEST_F(StockLineFormTest, SavedLinesAreStoredInBaseUnits)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    TProduct half = Water;
    TProductUnit pack;
    pack.ProductId = Glass.Id;
    pack.Name = S("półpak");
    pack.Factor = C("0.5");
    // The unit must be in the repository before SetProduct names it below.
    Repo.SaveUnit(pack);
    // Quantity is multiplied by the factor and price divided by it: 3 half packs at 1.00 become 3
    // x 0.5 = 1.5 at 1.00 / 0.5 = 2, worth 3.00 either way. The unit name stays on the line. An
    // empty unit is the base unit and changes nothing.
    const struct {
        const char* Unit;
        const char* Quantity;
        const char* Price;
        const char* StoredQuantity;
        const char* StoredPrice;
        const char* StoredUnit;
    } cases[] = {
        {"półpak", "3", "1.00", "1.5", "2", "półpak"},
        {"", "4", "1.25", "4", "1.25", ""},
    };
    for (const auto& c : cases) {
        auto form = Open(pw, MakeStockLine(0, {}, {}, TStockLineRole::slrItem));
        ASSERT_TRUE(form->SetProduct(Glass.Id, S(c.Unit)));
        Quantity(form)->SetValue(C(c.Quantity).ToDouble());
        Price(form)->SetValue(C(c.Price).ToDouble());
        ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
        // Both cases add to the same document, so the line just saved is the last one.
        const TStockLine stored = Stored(pw.Id).Lines.back();
        EXPECT_EQ(stored.Quantity, C(c.StoredQuantity)) << c.Unit;
        EXPECT_EQ(stored.Price, C(c.StoredPrice)) << c.Unit;
        EXPECT_EQ(stored.LineUnit, S(c.StoredUnit)) << c.Unit;
        EXPECT_EQ(form->Line().Id, stored.Id);
        EXPECT_TRUE(form->WasSaved());
    }
}

TEST_F(StockLineFormTest, AnEditedIssueLineCountsItsOwnQuantityBackIntoTheStock)
{
    // The stock is 15 and the saved issue takes 5, which leaves the 10 shown in the info text.
    AddStockLine(Water.Id, C("15"));
    const TStockDocument rw = SavedDocument(TStockDocumentKind::sdkIssue);
    SavedLine(rw, Water, C("5"));
    const TStockLine line = Stored(rw.Id).Lines.front();
    auto form = Open(rw, line);
    EXPECT_EQ(form->TitleText(), S("Pozycja 1"));
    EXPECT_EQ(Quantity(form)->AsCurrency(), C("5"));
    EXPECT_TRUE(Price(form)->isReadOnly());
    // The line's own 5 is given back before the new quantity is taken: 10 + 5 - 7 = 8. Without
    // that the form would announce 3.
    Quantity(form)->SetValue(7.0);
    EXPECT_TRUE(Info(form).startsWith(S("Stan: 10 szt., po zapisie: 8 szt."))) << Info(form).toStdString();
    // One more than the 15 that can be reached with the line's own quantity, so the stock would
    // fall to -1.
    Quantity(form)->SetValue(16.0);
    EXPECT_TRUE(Info(form).endsWith(S(" Za mało towaru na stanie - stan nie może spaść poniżej zera."))) << Info(form).toStdString();
}

TEST_F(StockLineFormTest, TransferShowsTheSourceWarehouseStock)
{
    // The two warehouses hold different quantities so that the text shows which one was read: 6 -
    // 2 = 4 can come from the shop alone, the source of the transfer.
    AddStockLine(Water.Id, C("6"), Shop.Id);
    AddStockLine(Water.Id, C("50"));
    const TStockDocument mm = SavedDocument(TStockDocumentKind::sdkTransfer, Shop.Id, Wholesale.Id);
    auto form = Open(mm, MakeStockLine(0, {}, {}, TStockLineRole::slrItem));
    ASSERT_TRUE(form->SetProduct(Water.Id, QString()));
    Quantity(form)->SetValue(2.0);
    EXPECT_TRUE(Info(form).startsWith(S("Stan w magazynie źródłowym: 6 szt., po zapisie: 4 szt."))) << Info(form).toStdString();
}

TEST_F(StockLineFormTest, ReservedGoodsWarnAndDecliningSavesNothing)
{
    AddStockLine(Water.Id, C("10"));
    TStockOrderRepository orders(&Repo);
    TStockOrder order = NewStockOrder(Company, TStockOrderKind::sokCustomer, StockTestClock());
    order.Party = TStockParty::Make(0, S("Klient"), {});
    order.Lines = {MakeStockOrderLine(Water.Id, C("8"), C("2.50"), QString(), Currency::FromInt(1))};
    // Saving the customer order is what reserves the goods: 8 of the 10 are taken, and 2 remain
    // for this sale.
    orders.SaveOrder(order, S("jan"));
    const TStockDocument wz = SavedDocument(TStockDocumentKind::sdkSale);
    auto form = Open(wz, MakeStockLine(0, {}, {}, TStockLineRole::slrItem));
    ASSERT_TRUE(form->SetProduct(Water.Id, QString()));
    Quantity(form)->SetValue(3.0);
    const QString warning = form->ReservationWarning();
    // The item is written out for readability and then replaced by the product's real caption, so
    // the test doesn't depend on how Caption() is composed.
    EXPECT_EQ(warning, S("TOW-0001 Woda mineralna 1,5 l: na stanie 10, zarezerwowane dla zamówień innych klientów 8, dostępne 2 - wydanie 3 "
                         "sięga po towar zarezerwowany.").replace(S("TOW-0001 Woda mineralna 1,5 l"), Water.Caption()));
    EXPECT_TRUE(Info(form).endsWith(S(" Uwaga - ") + warning));
    QStringList asked;
    // Answers no and records the question, which proves that Save asked exactly once and stored
    // nothing after the refusal.
    form->ConfirmReservation = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return false;
    };
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(asked, QStringList{warning + S(" Zapisać pozycję mimo to?")});
    EXPECT_EQ(form->StatusText(), S("Pozycja nie została zapisana - towar jest zarezerwowany dla innych zamówień."));
    EXPECT_TRUE(Stored(wz.Id).Lines.isEmpty());
    // The boundary: issuing exactly the 2 available touches no reserved goods, so the warning is
    // gone.
    Quantity(form)->SetValue(2.0);
    EXPECT_TRUE(form->ReservationWarning().isEmpty());
}

TEST_F(StockLineFormTest, RefusalsFocusTheirFieldAndReadOnlyRefusesEverything)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    auto form = Open(pw, MakeStockLine(0, {}, {}, TStockLineRole::slrItem));
    form->show();
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Wybierz towar z kartoteki."));
    // focusWidget() of a window gives the child that has or would get the focus, so the check
    // doesn't need the window to be active.
    EXPECT_EQ(form->focusWidget(), WindowPart<QPushButton>(form, "Wybierz..."));
    ASSERT_TRUE(form->SetProduct(Water.Id, QString()));
    // With an item chosen, the quantity is the next thing Save refuses, and the focus moves to its
    // field.
    Quantity(form)->SetValue(0.0);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Ilość musi być większa od zera."));
    EXPECT_EQ(form->focusWidget(), Quantity(form));
    EXPECT_TRUE(Stored(pw.Id).Lines.isEmpty());

    // The line is complete, with an item and a quantity, so the refusals below come from ACanEdit
    // being false and not from missing data.
    auto viewer = Open(pw, MakeStockLine(Water.Id, C("1"), {}, TStockLineRole::slrItem), false);
    EXPECT_EQ(viewer->StatusText(), S("Tylko podgląd - zmiany dokumentu są zablokowane."));
    EXPECT_FALSE(Quantity(viewer)->isEnabled());
    EXPECT_FALSE(viewer->PickProduct());
    EXPECT_FALSE(viewer->Save());
    EXPECT_TRUE(viewer->StatusIsError());
    // The constructor itself has to throw when the repository is null; the temporary is built
    // inside the lambda so that MessageOf can catch the exception.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmStockLine(nullptr, nullptr, CompanyRecord(), pw, {}, true, S("jan")); }),
              S("Okno pozycji wymaga repozytorium kartoteki."));
}

TEST_F(StockLineFormTest, TheLineValueIsRoundedToFourPlacesHalfToEvenThenToTheGroszHalfAway)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    auto form = Open(pw, MakeStockLine(0, {}, {}, TStockLineRole::slrItem));
    ASSERT_TRUE(form->SetProduct(Glass.Id, QString()));
    // The first row is a tie in both steps: 0.00495 lies midway between 0.0049 and 0.0050 and goes
    // to the even 0.0050, then 0.005 goes away from zero. 0.5 x 0.25 = 0.125 fixes the second
    // step, since half to even would give 0.12. 3 x 0.3333 = 0.9999 is no tie and simply rounds
    // up.
    const struct {
        double Quantity;
        double Price;
        const char* Value;
    } cases[] = {
        {0.5, 0.0099, "0.01"}, // 0.00495 -> 0.0050 -> 0.01; straight to the grosz it would be 0.00
        {0.5, 0.25, "0.13"},
        {3, 0.3333, "1.00"},
        {7, 2.5, "17.50"},
    };
    for (const auto& c : cases) {
        Quantity(form)->SetValue(c.Quantity);
        Price(form)->SetValue(c.Price);
        EXPECT_TRUE(Info(form).contains(S("Wartość pozycji: ") + FormatPrice(C(c.Value)) + S(".")))
            << c.Quantity << " x " << c.Price << ": " << Info(form).toStdString();
    }
}
