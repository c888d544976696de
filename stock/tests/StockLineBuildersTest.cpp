/*
 * Checks the functions that turn recipes, invoice items and counts into stock lines, and the one
 * that compares lines with the stock. No database is involved: cards are built in memory and stock
 * and warehouse names come from lambdas. Quantities are signed and in base units, negative for
 * goods going out, and ExpectLines compares them together with price, role and position. The role
 * keeps goods sold on their own apart from the parts of a set or recipe.
 */
#include "stock/uStockLineBuilders.h"

#include "stock/tests/StockTestSupport.h"

#include <gtest/gtest.h>

namespace {

using stocktest::C;
using stocktest::S;
using K = TStockDocumentKind;

// Ids are given by hand because lines and components refer to a product by id alone.
TProduct Goods(int AId, const char* ACode, const char* AName, const char* APurchasePrice)
{
    TProduct p = NewProduct(1, TProductKind::pkGoods);
    p.Id = AId;
    p.Code = S(ACode);
    p.Name = S(AName);
    p.PurchasePrice = C(APurchasePrice);
    return p;
}

// A component carries a copy of the card's code, name, unit and price. LinesFromSourceItems falls
// back on that copy when the product itself is not in its list.
TProductComponent ComponentOf(const TProduct& AItem, const char* AQuantity)
{
    TProductComponent c;
    c.ComponentId = AItem.Id;
    c.Kind = AItem.Kind;
    c.Quantity = C(AQuantity);
    c.Code = AItem.Code;
    c.Name = AItem.Name;
    c.UnitName = AItem.UnitName;
    c.PurchasePrice = AItem.PurchasePrice;
    return c;
}

struct TLineCase { int product; const char* quantity; const char* price; TStockLineRole role; };

// Order counts: the nth line must match the nth expectation and have position n. The ASSERT on the
// size leaves this helper only, so the calling test carries on after it fails.
void ExpectLines(const TStockLines& ALines, std::initializer_list<TLineCase> AExpected, const char* AWhat)
{
    ASSERT_EQ(ALines.size(), static_cast<qsizetype>(AExpected.size())) << AWhat;
    int i = 0;
    for (const TLineCase& e : AExpected) {
        // Raised before the checks, i is already the 1-based position that the messages and the
        // Position check use.
        const TStockLine& l = ALines[i++];
        EXPECT_EQ(l.ProductId, e.product) << AWhat << " #" << i;
        EXPECT_EQ(l.Quantity, C(e.quantity)) << AWhat << " #" << i;
        EXPECT_EQ(l.Price, C(e.price)) << AWhat << " #" << i;
        EXPECT_EQ(l.Role, e.role) << AWhat << " #" << i;
        EXPECT_EQ(l.Position, i) << AWhat << " #" << i;
    }
}

constexpr auto Item = TStockLineRole::slrItem;
constexpr auto Part = TStockLineRole::slrComponent;

// The finished product is priced from its recipe, whatever its own card says: here the card has 0.
TEST(StockLineBuilders, AssemblyTakesTheRecipe)
{
    const TProduct a = Goods(2, "A", "Deska", "1.5");
    // The service is in the recipe at 40, but it neither becomes a line nor enters the cost, which
    // stays 3.00.
    TProduct service = NewProduct(1, TProductKind::pkService);
    service.Id = 3;
    service.PurchasePrice = C("40");
    TProduct shelf = Goods(1, "R1", "Regał", "0");
    shelf.Components = {ComponentOf(a, "2"), ComponentOf(service, "1")};
    // Recipe cost 2 x 1.50 = 3.00; 3 units need 6 of A.
    ExpectLines(AssemblyLines(shelf, C("3"), false), {{1, "3", "3", Item}, {2, "-6", "1.5", Part}}, "KPL");
    // Taking apart is the same with the signs turned: the shelf goes out and its parts come in.
    ExpectLines(AssemblyLines(shelf, C("3"), true), {{1, "-3", "3", Item}, {2, "6", "1.5", Part}}, "DKP");
    EXPECT_EQ(AssemblyLines(shelf, C("3"), false)[1].Name, S("Deska"));
    // 0.3333 of 1.2345 units: 0.41145885 -> 0.4115.
    shelf.Components = {ComponentOf(a, "1.2345")};
    EXPECT_EQ(AssemblyLines(shelf, C("0.3333"), false)[1].Quantity, C("-0.4115"));
}

// An item's unit is looked up on the card. If found, quantity is multiplied and a purchase price
// divided by its factor; equal items then merge into one line.
TEST(StockLineBuilders, SourceItemsBecomeLinesInBaseUnits)
{
    TProduct screw = Goods(1, "A1", "Śruba", "4.2");
    screw.Units = {{1, 1, 1, S("karton"), C("12"), QString()}};
    const TProduct b = Goods(2, "B", "Nakrętka", "0.75");
    TProduct set = NewProduct(1, TProductKind::pkSet);
    set.Id = 5;
    set.Name = S("Komplet");
    // Product 9 is deliberately left out of the products below, so its line can come only from
    // this copy.
    TProductComponent absent;
    absent.ComponentId = 9;
    absent.Kind = TProductKind::pkGoods;
    absent.Quantity = C("0.5");
    absent.Name = S("Podkładka");
    absent.PurchasePrice = C("0.1");
    set.Components = {ComponentOf(screw, "2"), ComponentOf(b, "1"), absent};
    TProduct service = NewProduct(1, TProductKind::pkService);
    service.Id = 6;
    const TProducts products = {screw, b, set, service};

    // 2 cartons sold: -24 in base units, carton kept as the line unit, at the purchase price.
    const TStockLines sold = LinesFromSourceItems(K::sdkSale, {MakeStockSourceItem(1, C("2"), C("99"), S(" KARTON "))}, products);
    ExpectLines(sold, {{1, "-24", "4.2", Item}}, "WZ cartons");
    EXPECT_EQ(sold[0].LineUnit, S("karton"));
    EXPECT_EQ(sold[0].Factor, C("12"));
    EXPECT_EQ(sold[0].LineQuantity(), C("-2"));
    // 2 cartons bought at 60.00: +24 at 5.0000.
    ExpectLines(LinesFromSourceItems(K::sdkPurchase, {MakeStockSourceItem(1, C("2"), C("60"), S("karton"))}, products),
                {{1, "24", "5", Item}}, "PZ cartons");
    // An unknown unit is taken in base units.
    const TStockLines unknown = LinesFromSourceItems(K::sdkPurchase, {MakeStockSourceItem(1, C("2"), C("60"), S("paleta"))}, products);
    ExpectLines(unknown, {{1, "2", "60", Item}}, "unknown unit");
    EXPECT_TRUE(unknown[0].LineUnit.isEmpty());
    EXPECT_EQ(unknown[0].Factor, C("1"));
    // A set sold 3 times: 6 of A1 and 3 of B with the set's id and name; a missing component stands in by its copy.
    const TStockLines setLines = LinesFromSourceItems(K::sdkSale, {MakeStockSourceItem(5, C("3"), C("1"), S("kpl."))}, products);
    ExpectLines(setLines, {{1, "-6", "4.2", Part}, {2, "-3", "0.75", Part}, {9, "-1.5", "0.1", Part}}, "set on WZ");
    EXPECT_EQ(setLines[0].SetId, 5);
    EXPECT_EQ(setLines[0].SetName, S("Komplet"));
    EXPECT_EQ(setLines[2].Name, S("Podkładka"));
    EXPECT_TRUE(LinesFromSourceItems(K::sdkPurchase, {MakeStockSourceItem(5, C("3"), C("1"), {})}, products).isEmpty()) << "set on PZ";
    // A sale and its return in one unit cancel out; a service, an unknown item and a zero quantity give nothing;
    // the same item sold alone and in a set stays on two lines.
    const TStockLines netted = LinesFromSourceItems(
        K::sdkSale,
        {MakeStockSourceItem(2, C("5"), {}, {}), MakeStockSourceItem(6, C("1"), {}, {}), MakeStockSourceItem(77, C("1"), {}, {}),
         MakeStockSourceItem(1, C("0"), {}, {}), MakeStockSourceItem(1, C("1"), {}, S("Karton")), MakeStockSourceItem(2, C("-5"), {}, {}),
         MakeStockSourceItem(5, C("1"), {}, {}), MakeStockSourceItem(1, C("1"), {}, S("karton"))},
        products);
    // Product 2 sold alone nets to 5 - 5 = 0 and drops out, but its part in the set stays.
    // "Karton" and "karton" are one unit, so two single cartons make one line of -24.
    ExpectLines(netted, {{1, "-24", "4.2", Item}, {1, "-2", "4.2", Part}, {2, "-1", "0.75", Part}, {9, "-0.5", "0.1", Part}}, "netted");

    // Caught by hand so that the text can be compared. The item list is empty, so the kind alone
    // causes the refusal.
    try {
        LinesFromSourceItems(K::sdkAssembly, {}, products);
        ADD_FAILURE() << "no error for KPL";
    } catch (const EProductError& e) {
        EXPECT_EQ(e.Message(), S("Dokument „Kompletacja” nie powstaje z faktury."));
    }
    EXPECT_THROW(LinesFromSourceItems(K::sdkDisassembly, {}, products), EProductError);
}

// Lines are summed per product and warehouse before they are compared: -4 + 1 needs 3, with 2 in
// stock. The +5 lies in another warehouse and does not help.
TEST(StockLineBuilders, ShortagesCompareTheNetChangeWithTheStock)
{
    TStockLine out = MakeStockLine(1, C("-4"), {}, Item);
    out.Code = S("A1");
    out.Name = S("Śruba");
    out.UnitName = S("szt.");
    out.WarehouseId = 3;
    TStockLine back = out;
    back.Quantity = C("1");
    TStockLine elsewhere = out;
    elsewhere.WarehouseId = 0;
    elsewhere.Quantity = C("5");
    int asked = 0;
    const auto stockOf = [&](const char* AStock) {
        // AStock is captured by value because the returned lambda is called after stockOf has
        // ended, when a reference to its parameter would be dangling.
        return [&asked, AStock](int, int) {
            ++asked;
            return C(AStock);
        };
    };
    const auto names = [](int AWarehouse) { return AWarehouse == 3 ? S("Sklep") : QString(); };
    const TStockShortages shortages = FindStockShortages({out, elsewhere, back}, stockOf("2"), names);
    ASSERT_EQ(shortages.size(), 1);
    EXPECT_EQ(shortages[0].Required, C("3"));
    EXPECT_EQ(shortages[0].Stock, C("2"));
    EXPECT_EQ(shortages[0].WarehouseName, S("Sklep"));
    EXPECT_EQ(shortages[0].Text(), S("A1 Śruba: potrzeba 3 szt., na stanie 2 szt. (Sklep)"));
    EXPECT_EQ(asked, 1) << "a pair whose lines net to 0 or more is not looked up";
    // A stock of exactly 3 covers the need of 3; a shortage starts below it.
    EXPECT_TRUE(FindStockShortages({out, back}, stockOf("3"), names).isEmpty());
    // Without a function for names the text simply ends without the warehouse in brackets.
    const TStockShortages unnamed = FindStockShortages({out}, stockOf("0.5"), {});
    ASSERT_EQ(unnamed.size(), 1);
    EXPECT_EQ(unnamed[0].Text(), S("A1 Śruba: potrzeba 4 szt., na stanie 0,5 szt."));
    // With no code the text starts with the name, without a leading space.
    TStockShortage plain = unnamed[0];
    plain.Code.clear();
    EXPECT_EQ(ShortagesText({unnamed[0], plain}), S("A1 Śruba: potrzeba 4 szt., na stanie 0,5 szt.; Śruba: potrzeba 4 szt., na stanie 0,5 szt."));
}

// A plan splits its differences by sign: surpluses go to the PW lines, shortages to the RW lines.
TEST(StockLineBuilders, CountPlanCountsValuesAndSummarises)
{
    auto difference = [](int AProduct, const char* AStock, const char* ACounted, const char* APrice, bool AInCount) {
        TStockCountDifference d;
        d.ProductId = AProduct;
        d.Stock = C(AStock);
        d.Counted = C(ACounted);
        d.Price = C(APrice);
        d.InCount = AInCount;
        d.WarehouseId = 4;
        return d;
    };
    TStockCountPlan plan;
    EXPECT_EQ(plan.Summary(), S("stan zgodny ze spisem"));
    // Surpluses 1 x 3.333 = 3.33 and 2 x 3.335 = 6.67: 10.00; shortage 5 x 246.90 = 1 234.50.
    plan.Differences = {difference(1, "2", "3", "3.333", true), difference(2, "10", "5", "246.9", true), difference(3, "0", "2", "3.335", true)};
    EXPECT_EQ(plan.SurplusCount(), 2);
    EXPECT_EQ(plan.ShortageCount(), 1);
    EXPECT_EQ(plan.SurplusValue(), C("10"));
    EXPECT_EQ(plan.ShortageValue(), C("1234.5"));
    EXPECT_EQ(plan.Summary(), S("nadwyżki: 2 poz. (PW, 10,00 zł), niedobory: 1 poz. (RW, 1 234,50 zł)"));
    // Each list is numbered from 1 on its own, so product 3, third in the plan, has position 2 on
    // the PW.
    ExpectLines(plan.Lines(true), {{1, "1", "3.333", Item}, {3, "2", "3.335", Item}}, "PW");
    ExpectLines(plan.Lines(false), {{2, "-5", "246.9", Item}}, "RW");
    EXPECT_EQ(plan.Lines(false)[0].WarehouseId, 4);

    // Product 7 is in stock but was not in the count, so it is a shortage in full: 1.5 x 2 = 3.00,
    // and 1 234.50 + 3.00 = 1 237.50. It is included in the 2 shortages and named again at the end
    // of the summary.
    plan.Differences = {difference(2, "10", "5", "246.9", true), difference(7, "1.5", "0", "2", false)};
    EXPECT_EQ(plan.UncountedCount(), 1);
    EXPECT_EQ(plan.Summary(), S("niedobory: 2 poz. (RW, 1 237,50 zł), w tym towary na stanie spoza spisu: 1"));
}

} // namespace
