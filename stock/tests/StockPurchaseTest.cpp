// Stock purchases in memory: matching invoice lines with catalogue goods (code, GTIN, name, remembered
// links), marking the lines a receipt already took, the items handed to the receipt and the array helpers.

#include "stock/tests/StockTestSupport.h"
#include "stock/uStockPurchase.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

using namespace stocktest;

namespace {

// Fills just what the matching and the caption look at. Most items have no GTIN, so an empty line
// code must not be taken as equal to an empty GTIN.
TProduct CatalogueItem(int AId, TProductKind AKind, bool AActive, const char* ACode, const char* AName, const char* AGtin = "")
{
    TProduct p;
    p.Id = AId;
    p.Kind = AKind;
    p.Active = AActive;
    p.Code = S(ACode);
    p.Name = S(AName);
    p.Gtin = S(AGtin);
    return p;
}

// A non-zero id also gets a name, which makes the line look already assigned and not merely
// remembered. The price is fixed at 1.50 because the subset choice does not depend on it.
TStockPurchaseLine PurchaseLine(int AProductId, const char* AQuantity, const char* AUnit = "", int APosition = 0)
{
    TStockPurchaseLine l;
    l.Position = APosition;
    l.ProductId = AProductId;
    l.ProductName = AProductId ? S("towar") : QString();
    l.Quantity = C(AQuantity);
    l.UnitName = S(AUnit);
    l.NetPrice = C("1.50");
    return l;
}

// Gives one character for each line in list order, so "xx." means the first two lines are marked
// and the third is not.
QString Marks(const TStockPurchase& APurchase)
{
    QString r;
    for (const TStockPurchaseLine& l : APurchase.Lines)
        r += l.Selected ? u'x' : u'.';
    return r;
}

} // namespace

TEST(StockPurchaseModel, LinesFindActiveGoodsByCodeGtinOrNameAndRememberedLinksAreChecked)
{
    // The ids start at 1 while the list starts at 0, so an index mistaken for an id gives a wrong
    // item. Items 2, 3 and 4 are each refused for one reason: inactive, a service and a set.
    const TProducts items = {
        CatalogueItem(1, TProductKind::pkGoods, true, "AB-12", "Śruba M6", "5901234123457"),
        CatalogueItem(2, TProductKind::pkGoods, false, "CD-1", "Nakrętka"),
        CatalogueItem(3, TProductKind::pkService, true, "US-1", "Montaż"),
        CatalogueItem(4, TProductKind::pkSet, true, "ZS-1", "Zestaw"),
        CatalogueItem(5, TProductKind::pkGoods, true, "XY", "Podkładka"),
    };
    struct TCase {
        const char* Name;
        const char* Code;
        const char* LineName;
        int Remembered;
        int Expected;
    };
    // A remembered id is tried first, then the code or GTIN, then the name. With id 2 remembered
    // and code "xy", the inactive item 2 is rejected and the code leads to 5. Names are compared
    // without case, outer blanks or repeated blanks, Polish letters included: "  ŚRUBA   m6 "
    // equals "Śruba M6". The GTIN has to be complete: twelve of its thirteen digits find nothing.
    const TCase cases[] = {
        {"code with inner blanks, other case", " a b-12 ", "", 0, 1},
        {"GTIN written exactly", "5901234123457", "", 0, 1},
        {"GTIN is not a prefix", "590123412345", "", 0, 0},
        {"code unknown, name decides", "QQ", "  ŚRUBA   m6 ", 0, 1},
        {"inactive by code", "cd-1", "", 0, 0},
        {"inactive by name", "", "nakrętka", 0, 0},
        {"service", "us-1", "Montaż", 0, 0},
        {"set", "zs-1", "Zestaw", 0, 0},
        {"nothing to go by", "", "", 0, 0},
        {"remembered active goods", "", "", 5, 5},
        {"remembered inactive falls back to code", "xy", "", 2, 5},
        {"remembered inactive falls back to name", "", "PODKŁADKA", 2, 5},
        {"remembered service is dropped", "", "", 3, 0},
        {"remembered id the list lacks", "ab-12", "", 99, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStockPurchase p;
        TStockPurchaseLine l;
        l.Code = S(c.Code);
        l.Name = S(c.LineName);
        // Set directly and not through AssignProduct, so the line has an id but no name, as after
        // a read from an invoice.
        l.ProductId = c.Remembered;
        p.Lines = {l};
        TStockPurchase::MatchProducts(p, items);
        EXPECT_EQ(p.Lines[0].ProductId, c.Expected);
        // Matching also sets the mark: a line that found its item is proposed for the receipt, one
        // without stays unmarked.
        EXPECT_EQ(p.Lines[0].Selected, c.Expected != 0);
        // Where no item is expected the index is -1 and the name must be empty, so a rejected
        // remembered id leaves no caption behind.
        const int i = c.Expected ? IndexOfProduct(items, c.Expected) : -1;
        EXPECT_EQ(p.Lines[0].ProductName, i >= 0 ? items[i].Caption() : QString());
    }

    // A line the user already gave an item keeps it, even one the matching would refuse.
    TStockPurchase p;
    TStockPurchaseLine chosen;
    chosen.Code = S("AB-12");
    // Item 2 is inactive and the code AB-12 points to item 1, so both the check of remembered
    // links and the code search would change this line. It must keep 2.
    TStockPurchaseLine::AssignProduct(chosen, items[1]);
    p.Lines = {chosen};
    TStockPurchase::MatchProducts(p, items);
    EXPECT_EQ(p.Lines[0].ProductId, 2);
    EXPECT_EQ(p.Lines[0].ProductName, S("CD-1 Nakrętka"));
    // A default product has id 0, and assigning it is the way to take an item off a line: id, name
    // and mark are cleared together.
    TStockPurchaseLine::AssignProduct(p.Lines[0], TProduct());
    EXPECT_EQ(p.Lines[0].ProductId, 0);
    EXPECT_TRUE(p.Lines[0].ProductName.isEmpty());
    EXPECT_FALSE(p.Lines[0].Selected);
}

TEST(StockPurchaseModel, TheLinesAReceiptTookAreTheLargestExactSubsetElseTheGreedyPass)
{
    const int water = 7;
    const int glass = 8;
    // The receipt line holds 24 base units entered as two cartons of 12. An invoice line in
    // cartons has to be multiplied by this factor before it is compared.
    TStockLine carton = MakeStockLine(water, C("24"), C("1"), TStockLineRole::slrItem);
    carton.LineUnit = S("Karton");
    carton.Factor = C("12");
    struct TCase {
        const char* Name;
        TStockPurchaseLines Lines;
        TStockLines Receipt;
        const char* Marks;
    };
    // Seventeen lines of 1 against a receipt of 5: the pass in order reaches 5 after five lines
    // and leaves the other twelve.
    TStockPurchaseLines many;
    for (int i = 0; i < 17; ++i)
        many.append(PurchaseLine(water, "1"));
    // More lines win among exact sums: 2 + 3 is preferred to the single 5. When no subset fits,
    // lines are taken in order while they stay within the quantity. For 2, -1, 5 against 6.5 the 2
    // leaves 4.5, the -1 has the opposite sign and is passed over, and 5 no longer fits. An item
    // absent from the receipt is compared with 0, so 5 and -5 are taken together but a lone 5 is
    // not.
    const TCase cases[] = {
        {"2, 3 and 5 against 5: the two lines", {PurchaseLine(water, "2"), PurchaseLine(water, "3"), PurchaseLine(water, "5")},
         {MakeStockLine(water, C("5"), C("1"), TStockLineRole::slrItem)}, "xx."},
        {"3 and 3 against 4: greedy takes the first", {PurchaseLine(water, "3"), PurchaseLine(water, "3")},
         {MakeStockLine(water, C("4"), C("1"), TStockLineRole::slrItem)}, "x."},
        {"3 and 3 against 3: the first of equals", {PurchaseLine(water, "3"), PurchaseLine(water, "3")},
         {MakeStockLine(water, C("3"), C("1"), TStockLineRole::slrItem)}, "x."},
        {"5 and -5 of an item the receipt lacks", {PurchaseLine(glass, "5"), PurchaseLine(glass, "-5")},
         {MakeStockLine(water, C("3"), C("1"), TStockLineRole::slrItem)}, "xx"},
        {"an item the receipt lacks otherwise stays out", {PurchaseLine(glass, "5")}, {}, "."},
        {"cartons by the receipt line's factor", {PurchaseLine(water, "2", " karton "), PurchaseLine(water, "24")}, {carton}, "x."},
        {"no receipt line of that unit: taken as it is", {PurchaseLine(water, "2", "paleta"), PurchaseLine(water, "24")}, {carton}, ".x"},
        {"lines without an item or quantity are skipped", {PurchaseLine(0, "5"), PurchaseLine(water, "0"), PurchaseLine(water, "5")},
         {MakeStockLine(water, C("5"), C("1"), TStockLineRole::slrItem)}, "..x"},
        {"two items, each against its own", {PurchaseLine(water, "4"), PurchaseLine(glass, "1"), PurchaseLine(water, "6"), PurchaseLine(glass, "2")},
         {MakeStockLine(water, C("6"), C("1"), TStockLineRole::slrItem), MakeStockLine(glass, C("3"), C("1"), TStockLineRole::slrItem)}, ".xxx"},
        {"greedy with a return: 4, -1, 2 against 3 has the exact 4 and -1", {PurchaseLine(water, "4"), PurchaseLine(water, "-1"), PurchaseLine(water, "2")},
         {MakeStockLine(water, C("3"), C("1"), TStockLineRole::slrItem)}, "xx."},
        {"greedy: 2, -1, 5 against 6.5", {PurchaseLine(water, "2"), PurchaseLine(water, "-1"), PurchaseLine(water, "5")},
         {MakeStockLine(water, C("6.5"), C("1"), TStockLineRole::slrItem)}, "x.."},
        {"greedy with returns: -2 and -3 against -4", {PurchaseLine(water, "-2"), PurchaseLine(water, "-3")},
         {MakeStockLine(water, C("-4"), C("1"), TStockLineRole::slrItem)}, "x."},
        {"17 candidates go greedily", many, {MakeStockLine(water, C("5"), C("1"), TStockLineRole::slrItem)}, "xxxxx............"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStockPurchase p;
        p.Lines = c.Lines;
        // Every line starts marked, so the result also shows that SelectReceived clears the marks
        // of lines it does not take, including those without an item or quantity.
        for (TStockPurchaseLine& l : p.Lines)
            l.Selected = true;
        TStockPurchase::SelectReceived(p, c.Receipt);
        EXPECT_EQ(Marks(p), S(c.Marks));
    }
}

TEST(StockPurchaseModel, ReceiptItemsComeFromMappedLinesWithAQuantityAndTheHelpersCheckTheirIndex)
{
    TStockPurchase p;
    p.SupplierId = 4;
    p.Supplier = S(" Hurtownia Gamma ");
    p.SupplierTaxId = S("5260250274");
    TStockPurchaseLineArrayHelper::Add(p.Lines, PurchaseLine(7, "2", "karton", 1));
    TStockPurchaseLineArrayHelper::Add(p.Lines, PurchaseLine(0, "3", "", 2));
    TStockPurchaseLineArrayHelper::Add(p.Lines, PurchaseLine(8, "0", "", 3));
    TStockPurchaseLineArrayHelper::Add(p.Lines, PurchaseLine(8, "-1", "szt.", 4));
    p.Lines[0].Selected = true;
    p.Lines[1].Selected = true;
    p.Lines[2].Selected = true;

    EXPECT_EQ(TStockPurchaseLineArrayHelper::Count(p.Lines), 4);
    // This count asks for an item only, so the line with quantity 0 is included and the result is
    // 3, while MappedItems leaves that line out and returns 2.
    EXPECT_EQ(TStockPurchaseLineArrayHelper::MappedCount(p.Lines), 3);
    EXPECT_EQ(TStockPurchaseLineArrayHelper::SelectedCount(p.Lines), 1) << "a selected line without an item or quantity does not count";
    const TStockSourceItems selected = p.SelectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].ProductId, 7);
    EXPECT_EQ(selected[0].Quantity, C("2"));
    EXPECT_EQ(selected[0].Price, C("1.50"));
    EXPECT_EQ(selected[0].UnitName, S("karton"));
    // Ignores the marks: the unmarked return of -1 is handed over with its sign.
    const TStockSourceItems mapped = p.MappedItems();
    ASSERT_EQ(mapped.size(), 2);
    EXPECT_EQ(mapped[1].ProductId, 8);
    EXPECT_EQ(mapped[1].Quantity, C("-1"));

    const TStockParty party = p.Party();
    EXPECT_EQ(party.Id, 4);
    // The supplier's name is trimmed on its way to the receipt's party.
    EXPECT_EQ(party.Name, S("Hurtownia Gamma"));
    EXPECT_EQ(party.TaxId, S("5260250274"));
    EXPECT_FALSE(p.HasDeliveries());
    p.DeliveryIds = {12};
    EXPECT_TRUE(p.HasDeliveries());

    TStockPurchaseLineArrayHelper::SetItem(p.Lines, 3, PurchaseLine(9, "1"));
    EXPECT_EQ(p.Lines[3].ProductId, 9);
    TStockPurchaseLines empty;
    // An empty list has the highest index -1, so even index 0 is refused.
    EXPECT_EQ(MessageOf<ERangeError>([&] { TStockPurchaseLineArrayHelper::SetItem(empty, 0, PurchaseLine(1, "1")); }),
              S("Indeks 0 poza zakresem tablicy (0..-1)."));
    EXPECT_EQ(MessageOf<ERangeError>([&] { TStockPurchaseLineArrayHelper::SetItem(p.Lines, 4, PurchaseLine(1, "1")); }),
              S("Indeks 4 poza zakresem tablicy (0..3)."));
    // The second argument is the highest valid index and not the count, hence 3 appears unchanged
    // in the message.
    EXPECT_EQ(MessageOf<ERangeError>([&] { CheckArrayIndex(-1, 3); }), S("Indeks -1 poza zakresem tablicy (0..3)."));

    TStockPurchases purchases;
    TStockPurchase a;
    a.Id = 30;
    TStockPurchase b;
    b.Id = 31;
    TStockPurchaseArrayHelper::Add(purchases, a);
    TStockPurchaseArrayHelper::Add(purchases, b);
    EXPECT_EQ(TStockPurchaseArrayHelper::Count(purchases), 2);
    // The search is by the purchase's id and returns its place in the list, or -1 when the id is
    // absent.
    EXPECT_EQ(TStockPurchaseArrayHelper::IndexOf(purchases, 31), 1);
    EXPECT_EQ(TStockPurchaseArrayHelper::IndexOf(purchases, 32), -1);
}
