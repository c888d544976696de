// One order line: the item picked with its price proposed per unit, the unit change converting the price,
// the stock, reservations and supply in the info line, and the checks on OK.

#include "stock/windows/uStockOrderLineForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowParts.h"

#include <QPushButton>

#include <gmock/gmock.h>
#include <memory>

using namespace stockwin;

namespace {

// Opens line windows with a picker that answers at once with a product chosen by the test.
class StockOrderLineFormTest : public TStockWindowTest {
protected:
    // Gives all products the same two prices before each test. They differ, so a proposed price
    // shows whether it came from the sale price, 2.5, or the purchase price, 1.75.
    StockOrderLineFormTest() { Exec(QStringLiteral("UPDATE towar SET cena_netto = 2.5, cena_zakupu = 1.75")); }
    std::unique_ptr<TfrmStockOrderLine> Window(TStockOrderKind AKind, const TStockOrderLine& ALine = {}, bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmStockOrderLine>(nullptr, &Orders, CompanyRecord(), AKind, 0, ALine, ACanEdit);
        // Reads Picked when it is called and not when the form is made, so a test can change the
        // product between two picks in the same window.
        form->Picker = [this](const TProductFilter&, TProduct& AProduct) {
            AProduct = Repo.RequireProduct(Picked);
            return true;
        };
        return form;
    }
    static TNumberEdit* Number(TfrmStockOrderLine& AForm, const char* AName) { return WindowPart<TNumberEdit>(&AForm, AName); }

    TStockOrderRepository Orders{&Repo};
    // Id of the product that the picker returns; a test sets it before calling PickProduct.
    int Picked = 0;
};

} // namespace

TEST_F(StockOrderLineFormTest, APickedItemGetsItsPricePerUnitAndKeepsATypedOne)
{
    auto form = Window(TStockOrderKind::sokCustomer);
    EXPECT_EQ(Number(*form, "edtQuantity")->AsCurrency(), C("1"));
    EXPECT_EQ(form->InfoText(), S("Wybierz pozycję z kartoteki."));
    EXPECT_EQ(form->InitialFocus(), WindowPart<QPushButton>(form.get(), "btnPick"));

    Picked = Water.Id;
    ASSERT_TRUE(form->PickProduct());
    EXPECT_EQ(Number(*form, "edtPrice")->AsCurrency(), C("2.5"));
    // The price follows the unit: 2.5 x 12 = 30 for a carton, and back to 2.5 for the piece.
    ASSERT_TRUE(form->SetUnit(Carton.Name));
    EXPECT_EQ(Number(*form, "edtPrice")->AsCurrency(), C("30"));
    EXPECT_THAT(form->InfoText().toStdString(), ::testing::HasSubstr((S(". 1 ") + Carton.Name + S(" = 12 szt..")).toStdString()));
    ASSERT_TRUE(form->SetUnit(S("szt.")));
    EXPECT_EQ(Number(*form, "edtPrice")->AsCurrency(), C("2.5"));

    Number(*form, "edtPrice")->SetValue(2.2);
    ASSERT_TRUE(form->PickProduct());  // the same item keeps the typed price
    EXPECT_EQ(Number(*form, "edtPrice")->AsCurrency(), C("2.2"));
    // A different item replaces the typed 2.2 with its own price. The stock document line behaves
    // differently: there the typed price survives a change of item.
    Picked = Glass.Id;
    ASSERT_TRUE(form->PickProduct());
    EXPECT_EQ(Number(*form, "edtPrice")->AsCurrency(), C("2.5"));

    // A supplier order proposes the purchase price; a price function of the customer wins over the catalogue.
    auto supplier = Window(TStockOrderKind::sokSupplier);
    ASSERT_TRUE(supplier->SetProduct(Water.Id, {}));
    EXPECT_EQ(Number(*supplier, "edtPrice")->AsCurrency(), C("1.75"));
    auto priced = Window(TStockOrderKind::sokCustomer);
    // The function gives the price of a base unit, and the form converts it: 2.1 x 12 = 25.2 for a
    // carton. It is set before SetProduct, since that is when the price is proposed.
    priced->PriceFunc = [](const TProduct&) { return C("2.1"); };
    ASSERT_TRUE(priced->SetProduct(Water.Id, Carton.Name));
    EXPECT_EQ(Number(*priced, "edtPrice")->AsCurrency(), C("25.2"));
}

TEST_F(StockOrderLineFormTest, ACustomerLineBeyondWhatIsAvailableIsToldAndStillAccepted)
{
    // Of the 8 in stock the other order reserves 5, so 3 are available to this line.
    AddStockLine(Water.Id, C("8"));
    TStockOrder other = NewStockOrder(Company, TStockOrderKind::sokCustomer, Day(1, 3, 2026));
    other.Party = TStockParty::Make(0, S("Inny klient"), {});
    other.Lines = {MakeStockOrderLine(Water.Id, C("5"), C("2.5"), {}, Currency::FromInt(1))};
    Orders.SaveOrder(other, QStringLiteral("admin"));

    auto form = Window(TStockOrderKind::sokCustomer);
    ASSERT_TRUE(form->SetProduct(Water.Id, {}));
    // 10 is beyond both the 3 available and the 8 in stock. The line value is 10 x 2.5 = 25,00.
    Number(*form, "edtQuantity")->SetValue(10);
    EXPECT_THAT(form->InfoText().toStdString(), ::testing::StartsWith("Stan: 8 szt., zarezerwowane w innych zamówieniach: 5, dostępne: 3, "
                                                                      "zamówione u dostawców: 0. Wartość pozycji: 25,00"));
    EXPECT_THAT(form->InfoText().toStdString(),
                ::testing::EndsWith(" Dostępnego towaru jest mniej niż zamówiono - zamówienie zarezerwuje brakujący towar (uzupełnij stan albo "
                                    "zamów u dostawcy)."));
    // A shortage is only told: an order may ask for more than there is, so Accept must not refuse
    // it.
    ASSERT_TRUE(form->Accept());
    EXPECT_EQ(form->Line().ProductId, Water.Id);
    EXPECT_EQ(form->Line().Quantity, C("10"));
    // An empty unit together with a factor of 1 is how a line in the base unit is kept.
    EXPECT_TRUE(form->Line().LineUnit.isEmpty());
    EXPECT_EQ(form->Line().Factor, C("1"));
}

TEST_F(StockOrderLineFormTest, ARealisedLineKeepsItsItemAndRefusesLessThanRealised)
{
    // The line's own factor counts here, 2 pieces to the unit, and not the 12 used for the carton
    // elsewhere.
    TStockOrderLine line = MakeStockOrderLine(Water.Id, C("3"), C("5"), Carton.Name, Currency::FromInt(2));
    // Realised quantities are in base units: 4 pieces / 2 = the 2 units named in the message
    // below.
    line.Realized = C("4");
    line.Position = 1;
    auto form = Window(TStockOrderKind::sokCustomer, line);
    EXPECT_EQ(form->windowTitle().contains(S("Pozycja 1")), true);
    // The realisation belongs to this item, so the button is disabled and a direct call of
    // PickProduct is refused as well.
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "btnPick")->isEnabled());
    EXPECT_FALSE(form->PickProduct());
    // 1 unit is 2 pieces, fewer than the 4 already realised.
    Number(*form, "edtQuantity")->SetValue(1);
    EXPECT_FALSE(form->Accept());
    EXPECT_EQ(form->StatusText(), S("Ilość nie może być mniejsza niż zrealizowana (2 ") + Carton.Name + S(")."));

    auto readOnly = Window(TStockOrderKind::sokCustomer, line, false);
    EXPECT_EQ(readOnly->StatusText(), S("Tylko podgląd - zmiany zamówienia są zablokowane."));
    EXPECT_FALSE(readOnly->Accept());
}

TEST_F(StockOrderLineFormTest, OkChecksTheItemQuantityAndPrice)
{
    // Each case breaks one rule and keeps the other values valid, so the message can be tied to
    // that rule. Product 0 means that no item is chosen.
    const struct {
        TStockOrderKind Kind;
        int Product;
        double Quantity, Price;
        const char* Message;
    } cases[] = {
        {TStockOrderKind::sokCustomer, 0, 1, 1, "Wybierz pozycję z kartoteki."},
        {TStockOrderKind::sokSupplier, Transport.Id, 1, 1, "Do dostawcy zamawia się towary (bez usług i zestawów)."},
        {TStockOrderKind::sokCustomer, GiftSet.Id, 1, 1,
         "Zestawu nie dodaje się do zamówienia - dodaj jego składniki albo sprzedaj zestaw na fakturze."},
        {TStockOrderKind::sokCustomer, Water.Id, 0, 1, "Ilość musi być większa od zera."},
        {TStockOrderKind::sokCustomer, Water.Id, 1, -1, "Cena nie może być ujemna ani zbyt duża."},
    };
    for (const auto& c : cases) {
        auto form = Window(c.Kind);
        if (c.Product != 0) {
            // SetProduct accepts even the service and the gift set; their refusal comes from
            // Accept.
            ASSERT_TRUE(form->SetProduct(c.Product, {}));
        }
        // The fields are filled after the item, because choosing it proposes a price that would
        // replace the one from the case.
        Number(*form, "edtQuantity")->SetValue(c.Quantity);
        Number(*form, "edtPrice")->SetValue(c.Price);
        EXPECT_FALSE(form->Accept()) << c.Message;
        EXPECT_EQ(form->StatusText(), S(c.Message));
    }
    // The service refused on a supplier order is allowed for a customer; its info text speaks of
    // the invoice instead of stock and reservations.
    auto service = Window(TStockOrderKind::sokCustomer);
    ASSERT_TRUE(service->SetProduct(Transport.Id, {}));
    EXPECT_THAT(service->InfoText().toStdString(), ::testing::StartsWith("Usługa - bez rezerwacji i wydania; rozlicza ją faktura."));
}
