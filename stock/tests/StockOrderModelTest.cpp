/*
 * Checks the order rules that need no database: code and text mappings, conversion between line
 * units and base units, status, validation, allocation and the reservation warning. Orders and
 * lines are built in memory, handed to the free functions or asked through their own methods, and
 * compared with exact amounts and Polish messages. Most tests run a table of cases, each starting
 * from a fresh order or a fresh copy of the lines, because several functions change what they are
 * given. Realised quantities are set by hand here and are counted in base units, while a line's
 * quantity is counted in its own unit.
 */
#include "stock/uStockOrderModel.h"

#include "stock/tests/StockTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using stocktest::C;
using stocktest::S;
using OK = TStockOrderKind;

// The price is fixed at 10, which the value sums further down depend on. Id and Realized are set
// afterwards because they are not arguments of MakeStockOrderLine. ARealized is in base units,
// AQuantity in AUnit.
TStockOrderLine Line(int AId, int AProduct, const char* AQuantity, const char* ARealized, const char* AUnit = "", const char* AFactor = "1")
{
    TStockOrderLine l = MakeStockOrderLine(AProduct, C(AQuantity), C("10"), S(AUnit), C(AFactor));
    l.Id = AId;
    l.Realized = C(ARealized);
    return l;
}

TEST(StockOrderModel, CodesNumbersAndTexts)
{
    // Only 2 of the codes tried here means a supplier order; 0, 3 and -7 fall back to a customer
    // order instead of raising an error.
    for (int code : {1, 0, 3, -7})
        EXPECT_EQ(StockOrderKindFromCode(code), OK::sokCustomer) << code;
    EXPECT_EQ(StockOrderKindFromCode(2), OK::sokSupplier);
    EXPECT_EQ(StockOrderKindCode(OK::sokSupplier), 2);
    EXPECT_EQ(StockOrderKindName(OK::sokSupplier), S("Zamówienie do dostawcy"));
    EXPECT_EQ(StockOrderPartyRole(OK::sokCustomer), S("Klient"));
    EXPECT_EQ(StockOrderSourceFromCode(4), TStockOrderSource::osrIssue);
    EXPECT_EQ(StockOrderSourceFromCode(3), TStockOrderSource::osrReceipt);
    EXPECT_EQ(StockOrderSourceCode(TStockOrderSource::osrInvoice), 2);
    EXPECT_EQ(StockOrderSourceName(TStockOrderSource::osrReceipt), S("Przyjęcie z zakupu (PZ)"));
    EXPECT_EQ(StockOrderStatusName(TStockOrderStatus::sosPartlyRealized), S("częściowo zrealizowane"));
    EXPECT_TRUE(StockOrderStatusName(static_cast<TStockOrderStatus>(4)).isEmpty());
    // The cast takes the enum's own value, not the stored code: code 3 is a receipt two checks
    // above, yet the enum value 3 has no name. Going from stored number to enum therefore has to
    // pass through StockOrderSourceFromCode.
    EXPECT_TRUE(StockOrderSourceName(static_cast<TStockOrderSource>(3)).isEmpty());

    // The time of day, 11:00, is cut off, so the order's date equals the plain day.
    TStockOrder zk = NewStockOrder(1, OK::sokCustomer, EncodeDateTime(2025, 6, 3, 11, 0, 0, 0));
    EXPECT_EQ(zk.Date, EncodeDate(2025, 6, 3));
    EXPECT_EQ(StockOrderNumber(zk), S("ZK (nowe)"));
    EXPECT_EQ(StockOrderNumber(NewStockOrder(1, OK::sokSupplier, EncodeDate(2026, 1, 1))), S("ZD (nowe)"));
    // Until a sequence is set the number reads "(nowe)" after the prefix of its kind; with 7 it
    // becomes prefix, sequence and the year of the order.
    zk.Sequence = 7;
    EXPECT_EQ(StockOrderNumber(zk), S("ZK 7/2025"));
}

TEST(StockOrderModel, LinesInPackagesAndTheOrderStatus)
{
    // 2 boxes of 12: 24 base units; 30 realised leaves 0, not -6.
    TStockOrderLine boxes = Line(1, 5, "2", "30", " pudło ", "12");
    // UnitName is the base unit of the item, LineUnit the package the line is written in. The
    // spaces around the package name are trimmed when the line is made.
    boxes.UnitName = S("szt.");
    EXPECT_EQ(boxes.LineUnit, S("pudło"));
    EXPECT_EQ(boxes.BaseQuantity(), C("24"));
    EXPECT_EQ(boxes.RemainingBase(), C("0"));
    EXPECT_TRUE(boxes.IsRealized());
    // 6 of 24 base units leave 18. Divided by the factor 12 that is 1.5 boxes left and 0.5 of a
    // box realised.
    boxes.Realized = C("6");
    EXPECT_EQ(boxes.RemainingLineQuantity(), C("1.5"));
    EXPECT_EQ(boxes.RealizedLineQuantity(), C("0.5"));
    EXPECT_EQ(boxes.EffectiveUnit(), S("pudło"));
    // A blank unit means the base unit, so the factor of 12 passed with it is dropped to 1.
    EXPECT_EQ(MakeStockOrderLine(5, C("2"), C("1"), S("  "), C("12")).Factor, C("1"));
    TStockOrderLine broken = boxes;
    // A factor of 0 cannot convert anything. It reads as 1, and the line then presents itself in
    // the base unit although LineUnit still holds a package name.
    broken.Factor = C("0");
    EXPECT_EQ(broken.UnitFactor(), C("1"));
    EXPECT_EQ(broken.EffectiveUnit(), S("szt."));

    struct Case { const char* what; bool cancelled; TStockOrderLines lines; TStockOrderStatus status; };
    // Cancelled outranks what the lines say. Otherwise one line with something realised is enough
    // for "partly", and "realised" needs nothing left on the lines, with 3 realised out of 1
    // counting as done.
    const Case cases[] = {
        {"no lines", false, {}, TStockOrderStatus::sosNew},
        {"nothing realised", false, {Line(1, 5, "2", "0")}, TStockOrderStatus::sosNew},
        {"one line partly", false, {Line(1, 5, "2", "1"), Line(2, 6, "1", "0")}, TStockOrderStatus::sosPartlyRealized},
        {"all realised", false, {Line(1, 5, "2", "2"), Line(2, 6, "1", "3")}, TStockOrderStatus::sosRealized},
        {"cancelled though realised", true, {Line(1, 5, "2", "2")}, TStockOrderStatus::sosCancelled},
    };
    for (const auto& c : cases) {
        TStockOrder o = NewStockOrder(1, OK::sokCustomer, EncodeDate(2025, 1, 1));
        o.Cancelled = c.cancelled;
        o.Lines = c.lines;
        EXPECT_EQ(o.Status(), c.status) << c.what;
        EXPECT_EQ(o.IsOpen(), c.status == TStockOrderStatus::sosNew || c.status == TStockOrderStatus::sosPartlyRealized) << c.what;
    }

    TStockOrderLines lines = {Line(1, 5, "2", "1"), Line(2, 6, "1.5", "0"), Line(3, 5, "4", "4")};
    lines[1].Price = C("3.333");
    // Each line is rounded to two decimals before it is added. Adding the raw 4.9995 would give
    // 64.9995 and miss 65.
    EXPECT_EQ(StockOrderLinesValue(lines), C("65"));  // 20 + 5.00 (4.9995) + 40
    // Item 5 stands on two lines: 1 is left on the first and 0 on the last. The line of item 6
    // does not count.
    EXPECT_EQ(StockOrderRemainingOfProduct(lines, 5), C("1"));
    EXPECT_EQ(OpenStockOrderLineCount(lines), 2);
    RenumberStockOrderLines(lines);
    EXPECT_EQ(lines[2].Position, 3);
    // The lookup goes by line Id and gives a zero-based index, while Position counts from 1: the
    // line with Id 3 has index 2 and position 3.
    EXPECT_EQ(IndexOfStockOrderLine(lines, 3), 2);
    DeleteStockOrderLine(lines, 0);
    EXPECT_EQ(StockOrderLineCount(lines), 2);
    try {
        // After the deletion two lines are left, so index 2 is the first one past the end. The
        // message names the bad index and the range still valid, 0..1.
        DeleteStockOrderLine(lines, 2);
        ADD_FAILURE() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), S("Indeks 2 poza zakresem tablicy (0..1)."));
    }
    TStockOrder o;
    EXPECT_FALSE(o.HasRealizations());
    // The first line was deleted above, so lines[0] is now the line of item 6 with nothing
    // realised.
    o.Lines = {lines[0]};
    EXPECT_FALSE(o.HasRealizations());
    o.Realizations = {TStockOrderRealization()};
    EXPECT_TRUE(o.HasRealizations());
    // With the list of realisations emptied, the realised quantity on a line alone must make the
    // answer true.
    o.Realizations.clear();
    o.Lines = lines;
    EXPECT_TRUE(o.HasRealizations()) << "a line realised in part";
}

TEST(StockOrderModel, ValidationTakesTheFirstFailingRule)
{
    using F = TStockOrderField;
    // Builds an order that passes all rules, so the one change made by a case is the sole cause of
    // its result. Position, Code and Name are filled because the messages quote them.
    auto valid = [] {
        TStockOrder o = NewStockOrder(1, OK::sokCustomer, EncodeDate(2025, 3, 10));
        o.Party = TStockParty::Make(0, S("Klient"), S("123"));
        TStockOrderLine l = Line(1, 5, "2", "0");
        l.Position = 1;
        l.Code = S("A1");
        l.Name = S("Śruba");
        o.Lines = {l};
        return o;
    };
    // The change is a function applied to a fresh valid order. A result of sofNone with an empty
    // message means the order passed.
    struct Case { const char* what; std::function<void(TStockOrder&)> change; F field; const char* message; };
    // Dates are compared by day: 9 March plus 0.9 is still the day before 10 March, while 10.1
    // against 10.8 March passes. Lengths are measured after trimming, and the name after inner
    // spaces collapse too: 2 + 256 + 3 + 255 + 1 characters shrink to 256 + 1 + 255 = 512. In the
    // case below the realised quantity, 2 boxes of 12 are 24 against 30 realised, and 30 / 12 is
    // the 2,5 shown.
    const Case cases[] = {
        {"valid", [](TStockOrder&) {}, F::sofNone, ""},
        {"no date", [](TStockOrder& o) { o.Date = 0; }, F::sofDate, "Podaj datę zamówienia."},
        {"1999", [](TStockOrder& o) { o.Date = EncodeDate(1999, 12, 31); }, F::sofDate, "Data zamówienia jest nieprawidłowa."},
        {"2100", [](TStockOrder& o) { o.Date = EncodeDate(2100, 1, 1); }, F::sofDate, "Data zamówienia jest nieprawidłowa."},
        {"due before", [](TStockOrder& o) { o.DueDate = EncodeDate(2025, 3, 9) + 0.9; }, F::sofDueDate, "Termin realizacji nie może być wcześniejszy niż data zamówienia."},
        {"due the same day", [](TStockOrder& o) { o.Date += 0.8; o.DueDate = EncodeDate(2025, 3, 10) + 0.1; }, F::sofNone, ""},
        {"no customer", [](TStockOrder& o) { o.Party.Name = S(" \t "); }, F::sofParty, "Podaj klienta zamówienia."},
        {"no supplier", [](TStockOrder& o) { o.Kind = OK::sokSupplier; o.Party.Name.clear(); }, F::sofParty, "Podaj dostawcę zamówienia."},
        {"512 after collapsing", [](TStockOrder& o) { o.Party.Name = S("  ") + QString(256, u'a') + S("   ") + QString(255, u'b') + S(" "); }, F::sofNone, ""},
        {"513", [](TStockOrder& o) { o.Party.Name = QString(513, u'a'); }, F::sofParty, "Nazwa kontrahenta może mieć najwyżej 512 znaków."},
        {"long tax id", [](TStockOrder& o) { o.Party.TaxId = QString(51, u'1'); }, F::sofParty, "Identyfikator kontrahenta może mieć najwyżej 50 znaków."},
        {"long reference", [](TStockOrder& o) { o.PartyReference = QString(101, u'r'); }, F::sofReference, "Numer zamówienia kontrahenta może mieć najwyżej 100 znaków."},
        {"long notes", [](TStockOrder& o) { o.Notes = QString(1001, u'n'); }, F::sofNotes, "Uwagi mogą mieć najwyżej 1000 znaków."},
        {"notes trimmed", [](TStockOrder& o) { o.Notes = S("\n\t ") + QString(1000, u'n') + S(" \r\n"); }, F::sofNone, ""},
        {"no lines", [](TStockOrder& o) { o.Lines.clear(); }, F::sofLines, "Dodaj pozycje zamówienia."},
        {"zero quantity", [](TStockOrder& o) { o.Lines[0].Quantity = C("0"); }, F::sofLines, "Pozycja 1: ilość musi być większa od zera."},
        {"below realised", [](TStockOrder& o) { o.Lines[0].LineUnit = S("pudło"); o.Lines[0].Factor = C("12"); o.Lines[0].Realized = C("30"); },
         F::sofLines, "Pozycja 1 (A1 Śruba): ilość nie może być mniejsza niż zrealizowana (2,5 pudło)."},
        {"bad price", [](TStockOrder& o) { o.Lines[0].Price = C("-1"); }, F::sofLines, "Pozycja 1: cena nie może być ujemna ani zbyt duża."},
        // Line by line: the first line's price fails before the second line's quantity.
        {"line by line", [](TStockOrder& o) { TStockOrderLine second = o.Lines[0]; second.Position = 2; second.Quantity = C("0"); o.Lines[0].Price = C("100000000"); o.Lines << second; },
         F::sofLines, "Pozycja 1: cena nie może być ujemna ani zbyt duża."},
    };
    for (const auto& c : cases) {
        TStockOrder o = valid();
        c.change(o);
        const TStockOrderValidationResult r = ValidateStockOrder(o);
        EXPECT_EQ(r.Field, c.field) << c.what;
        EXPECT_EQ(r.Message, S(c.message)) << c.what;
    }
}

TEST(StockOrderModel, LineValidationByKind)
{
    using F = TStockOrderField;
    auto item = [](int AId, TProductKind AKind) {
        // The id is what tells a chosen item from none: id 0 is answered with the request to pick
        // one.
        TProduct p = NewProduct(1, AKind);
        p.Id = AId;
        return p;
    };
    struct Case { const char* what; OK kind; TProduct product; const char* quantity; const char* price; F field; const char* message; };
    // A supplier order takes goods only; a customer order also takes services, but not sets. The
    // limits differ in decimals: a quantity may reach 99999999.9999, while a price stops at
    // 99999999.99, so 99999999.9901 is already too large.
    const Case cases[] = {
        {"no item", OK::sokCustomer, item(0, TProductKind::pkGoods), "1", "1", F::sofProduct, "Wybierz pozycję z kartoteki."},
        {"service to a supplier", OK::sokSupplier, item(1, TProductKind::pkService), "1", "1", F::sofProduct, "Do dostawcy zamawia się towary (bez usług i zestawów)."},
        {"set to a supplier", OK::sokSupplier, item(1, TProductKind::pkSet), "1", "1", F::sofProduct, "Do dostawcy zamawia się towary (bez usług i zestawów)."},
        {"set from a customer", OK::sokCustomer, item(1, TProductKind::pkSet), "1", "1", F::sofProduct, "Zestawu nie dodaje się do zamówienia - dodaj jego składniki albo sprzedaj zestaw na fakturze."},
        {"service from a customer", OK::sokCustomer, item(1, TProductKind::pkService), "1", "1", F::sofNone, ""},
        {"zero", OK::sokCustomer, item(1, TProductKind::pkGoods), "0", "1", F::sofQuantity, "Ilość musi być większa od zera."},
        {"largest quantity", OK::sokCustomer, item(1, TProductKind::pkGoods), "99999999.9999", "99999999.99", F::sofNone, ""},
        {"too large", OK::sokCustomer, item(1, TProductKind::pkGoods), "100000000", "1", F::sofQuantity, "Ilość jest zbyt duża."},
        {"price too large", OK::sokSupplier, item(1, TProductKind::pkGoods), "1", "99999999.9901", F::sofPrice, "Cena nie może być ujemna ani zbyt duża."},
        {"negative price", OK::sokSupplier, item(1, TProductKind::pkGoods), "1", "-0.01", F::sofPrice, "Cena nie może być ujemna ani zbyt duża."},
    };
    for (const auto& c : cases) {
        const TStockOrderValidationResult r = ValidateStockOrderLine(c.kind, c.product, C(c.quantity), C(c.price));
        EXPECT_EQ(r.Field, c.field) << c.what;
        EXPECT_EQ(r.Message, S(c.message)) << c.what;
    }
}

TEST(StockOrderModel, AllocationServesEarlierLinesFirst)
{
    // Remaining 4, 0 and 8 of item 5, with a line of another item between.
    const TStockOrderLines start = {Line(1, 5, "4", "0"), Line(2, 5, "3", "3"), Line(9, 6, "5", "0"), Line(3, 5, "10", "2")};
    // Each pair is the line id and the amount given to it; left is what item 5 still needs over
    // all its lines afterwards.
    struct Case { const char* quantity; std::vector<std::pair<int, const char*>> taken; const char* left; };
    const Case cases[] = {
        {"10", {{1, "4"}, {3, "6"}}, "2"},
        {"20", {{1, "4"}, {3, "8"}}, "0"},
        {"0", {}, "12"},
        {"-3", {}, "12"},
    };
    for (const auto& c : cases) {
        // A copy is needed because the allocation adds to Realized in the lines it is given.
        TStockOrderLines lines = start;
        const TStockOrderAllocation a = AllocateToOrderLines(lines, 5, C(c.quantity));
        // An assertion that stops the test, since the loop below indexes the result by the
        // expected size.
        ASSERT_EQ(a.size(), static_cast<qsizetype>(c.taken.size())) << c.quantity;
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            EXPECT_EQ(a[static_cast<qsizetype>(i)].LineId, c.taken[i].first) << c.quantity;
            EXPECT_EQ(a[static_cast<qsizetype>(i)].Quantity, C(c.taken[i].second)) << c.quantity;
        }
        EXPECT_EQ(StockOrderRemainingOfProduct(lines, 5), C(c.left)) << c.quantity;
        EXPECT_EQ(lines[2].Realized, C("0")) << "another item is untouched";
    }
    TStockOrderLines lines = start;
    AllocateToOrderLines(lines, 5, C("3"));
    EXPECT_EQ(AllocateToOrderLines(lines, 5, C("3"))[0].Quantity, C("1")) << "a second call sees the line fuller";
}

TEST(StockOrderModel, ReservationWarning)
{
    TProduct p = NewProduct(1, TProductKind::pkGoods);
    p.Code = S("A1");
    p.Name = S("Śruba");
    // The amounts are stock, reserved for others and issued now. 10 - 3 leaves 7 available, and
    // issuing exactly 7 gives no warning.
    EXPECT_TRUE(ReservationWarning(p, C("10"), C("3"), C("7")).isEmpty());
    // With nothing reserved there is no warning, even though 70 is far above the stock; this
    // function speaks only of reservations.
    EXPECT_TRUE(ReservationWarning(p, C("10"), C("0"), C("70")).isEmpty());
    EXPECT_TRUE(ReservationWarning(p, C("10"), C("3"), C("0")).isEmpty());
    EXPECT_EQ(ReservationWarning(p, C("10"), C("3"), C("8")),
              S("A1 Śruba: na stanie 10, zarezerwowane dla zamówień innych klientów 3, dostępne 7 - wydanie 8 sięga po towar zarezerwowany."));
    // 2 - 3.5 is below zero, and the text shows it as 0 available. Amounts are printed with a
    // decimal comma.
    EXPECT_EQ(ReservationWarning(p, C("2"), C("3.5"), C("1")),
              S("A1 Śruba: na stanie 2, zarezerwowane dla zamówień innych klientów 3,5, dostępne 0 - wydanie 1 sięga po towar zarezerwowany."));
}

} // namespace
