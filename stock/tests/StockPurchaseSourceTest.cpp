// Purchase invoices reaching the stock: the conversion to złoty goods lines (by hand, as a table), the
// approved purchases of a real purchase store with the supplier's remembered items, and the items written
// back into the invoices under the caller's linking flag and the user's right on purchases.

#include "stock/testing/StockPurchaseInvoices.h"
#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"
#include "stock/uPurchaseStockSource.h"

#include "platform/testing/MessageOf.h"
#include "purchases/model/uPurchaseProducts.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace stocktest;

namespace {

// Defaults the use to goods, so a test names the use only where it matters. There is no product
// parameter: callers that need a link set ProductId on the returned line.
TPurchaseLine GoodsLine(int APosition, const char* AName, const char* ACode, double AQuantity, double AUnitPrice, const char* ANet,
                        TPurchaseLineUse AUse = TPurchaseLineUse::pluGoods)
{
    return StockTestPurchaseLine(APosition, AName, ACode, AQuantity, AUnitPrice, ANet, AUse);
}

} // namespace

TEST(StockPurchaseFromInvoice, GoodsLinesBecomeFourPlacesInZlotyDatedByTheirDay)
{
    // The expected amounts are written with all four places, so each row also states the rounding
    // it wants and not merely a value close to it.
    struct TCase {
        const char* Name;
        const char* CurrencyCode;
        double Rate;
        double Quantity;
        double UnitPrice;
        const char* Net;
        const char* ExpectedQuantity;
        const char* ExpectedPrice;
    };
    // The rate is applied only when the code is neither empty nor PLN in any case and the rate is
    // not 0. A unit price of 0 is first derived as net divided by quantity, which is why quantity
    // 0 has a row of its own: the division must not happen. In the rows on halves the last kept
    // digit decides: 1.00005 stays at 1.0000 because 0 is even, 1.00015 goes up to 1.0002 because
    // 1 is odd.
    const TCase cases[] = {
        {"EUR at 4.3: 10 × 4.3", "EUR", 4.3, 2, 10, "20.00", "2.0000", "43.0000"},
        {"pln in small letters keeps the price", "pln", 4.3, 2, 10, "20.00", "2.0000", "10.0000"},
        {"no currency keeps the price", "", 4.3, 2, 10, "20.00", "2.0000", "10.0000"},
        {"a rate of 0 keeps the price", "EUR", 0, 2, 10, "20.00", "2.0000", "10.0000"},
        {"price from the net: 30 / 4", "", 0, 4, 0, "30.00", "4.0000", "7.5000"},
        {"price from the net in EUR: 30 / 4 × 4.3 = 32.25", "EUR", 4.3, 4, 0, "30.00", "4.0000", "32.2500"},
        {"quantity 0 keeps price 0", "", 0, 0, 0, "30.00", "0.0000", "0.0000"},
        {"halves to even, down: 1.00005 and 0.00005", "", 0, 1.00005, 0.00005, "0.00", "1.0000", "0.0000"},
        {"halves to even, up: 1.00015 and 0.00015", "", 0, 1.00015, 0.00015, "0.00", "1.0002", "0.0002"},
        {"a return stays negative", "", 0, -3, 2.5, "-7.50", "-3.0000", "2.5000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new invoice for each row, so no currency, rate or line carries over from the row
        // before.
        TPurchaseInvoice invoice;
        invoice.CurrencyCode = S(c.CurrencyCode);
        invoice.ExchangeRate = c.Rate;
        invoice.Lines = {GoodsLine(1, "Woda", "W-1", c.Quantity, c.UnitPrice, c.Net)};
        const TStockPurchase p = TPurchaseStockSource::FromInvoice(invoice);
        // An assertion that ends the test, because the checks after it index the first line.
        ASSERT_EQ(p.Lines.size(), 1);
        EXPECT_EQ(p.Lines[0].Quantity, C(c.ExpectedQuantity));
        EXPECT_EQ(p.Lines[0].NetPrice, C(c.ExpectedPrice));
    }

    // The second part fills the header and mixes uses, to show what is copied, what is left out
    // and what starts empty.
    TPurchaseInvoice invoice;
    invoice.Id = 17;
    invoice.Number = S("FV 7/2026");
    invoice.ContractorId = 3;
    invoice.SupplierName = S("Hurtownia Gamma");
    invoice.SupplierTaxId = S("5260250274");
    invoice.IssueDate = EncodeDate(2026, 3, 2);
    // The receipt is two days after the issue and carries a time of day, so the one date check
    // below shows both which date was taken and that 15:30 was cut off.
    invoice.ReceiptDate = EncodeDate(2026, 3, 4) + EncodeTime(15, 30, 0, 0);
    const TPurchaseLineUse others[] = {TPurchaseLineUse::pluFixedAsset, TPurchaseLineUse::pluIntangible, TPurchaseLineUse::pluShipping,
                                       TPurchaseLineUse::pluInsurance, TPurchaseLineUse::pluCost, TPurchaseLineUse::pluNotCost};
    // Six lines of other uses take positions 1 to 6 and the goods line gets 7. The conversion must
    // keep that 7 and not renumber the surviving line to 1, since RememberProducts finds the
    // invoice line again by its position.
    int position = 0;
    for (TPurchaseLineUse use : others)
        invoice.Lines.append(GoodsLine(++position, "Inne", "", 1, 1, "1.00", use));
    TPurchaseLine goods = GoodsLine(++position, "Szklanka", "S 1", 3, 2, "6.00");
    goods.ProductId = 44;
    invoice.Lines.append(goods);
    const TStockPurchase p = TPurchaseStockSource::FromInvoice(invoice);
    EXPECT_EQ(p.Id, 17);
    EXPECT_EQ(p.Number, S("FV 7/2026"));
    EXPECT_EQ(p.Date, EncodeDate(2026, 3, 4)) << "the receipt's day without its time";
    EXPECT_EQ(p.Supplier, S("Hurtownia Gamma"));
    EXPECT_EQ(p.SupplierId, 3);
    EXPECT_EQ(p.SupplierTaxId, S("5260250274"));
    // The conversion sees nothing but the invoice, so the link to a stock document and the
    // deliveries start empty.
    EXPECT_EQ(p.DocumentId, 0);
    EXPECT_FALSE(p.HasDeliveries());
    ASSERT_EQ(p.Lines.size(), 1) << "only goods";
    EXPECT_EQ(p.Lines[0].Position, position);
    EXPECT_EQ(p.Lines[0].Name, S("Szklanka"));
    EXPECT_EQ(p.Lines[0].Code, S("S 1"));
    EXPECT_EQ(p.Lines[0].UnitName, S("szt."));
    EXPECT_EQ(p.Lines[0].ProductId, 44);
    // An id without a name is the form in which MatchProducts receives a remembered link. The id
    // has not been compared with the catalogue yet, so the line is not marked either.
    EXPECT_TRUE(p.Lines[0].ProductName.isEmpty()) << "a remembered link still to be checked";
    EXPECT_FALSE(p.Lines[0].Selected);
    // A date of 0 stands for no receipt date.
    invoice.ReceiptDate = 0;
    EXPECT_EQ(TPurchaseStockSource::FromInvoice(invoice).Date, EncodeDate(2026, 3, 2)) << "no receipt date: the issue date";

    // The constructor itself refuses a null connection, before any read is tried. The whole
    // message is compared.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TPurchaseStockSource(nullptr, 1, true); }),
              S("Źródło faktur zakupu wymaga połączenia z bazą danych."));
}

// Adds the purchase tables to the stock fixture's database, so the source under test reads
// invoices written through the real repository on the same connection.
class TStockPurchaseSourceTest : public TStockStoreTest {
protected:
    // Runs before each test body, because the test framework builds a new fixture object for every
    // test. Without it the first saved purchase would find no tables.
    TStockPurchaseSourceTest() { TPurchaseRepository(&Db.Connection(), Company).CreateSchema(); }

    // Gives a new repository object on every call, so a test that reads back after a write does
    // not reuse the object that wrote.
    TPurchaseRepository Purchases() { return TPurchaseRepository(&Db.Connection(), Company); }

    // An approved domestic purchase of the supplier with the lines given, saved in the purchase store.
    TPurchaseInvoice SavedPurchase(const char* ANumber, const char* ATaxId, TDateTime AIssue, const QList<TPurchaseLine>& ALines)
    {
        return SavedStockTestPurchase(Db.Connection(), Company, ANumber, ATaxId, AIssue, ALines);
    }

    // The quantity of 1 at 10 is only filler: these lines exist for their link. An id of 0 gives a
    // line without an item.
    TPurchaseLine LineWithItem(int APosition, const char* AName, const char* ACode, int AProductId)
    {
        TPurchaseLine l = GoodsLine(APosition, AName, ACode, 1, 10, "10.00");
        l.ProductId = AProductId;
        return l;
    }

    // The version goes up by one with a write of the invoice, so comparing it before and after
    // tells how many writes took place, even one that left the lines as they were.
    int InvoiceVersion(int AId) { return Purchases().Load(AId).Version; }
    // Returns the ids in the order of the stored lines, with 0 for a line without an item, so one
    // comparison covers the changed line and its neighbours.
    QList<int> LineProducts(int AId)
    {
        QList<int> r;
        for (const TPurchaseLine& l : Purchases().Load(AId).Lines)
            r.append(l.ProductId);
        return r;
    }
};

TEST_F(TStockPurchaseSourceTest, ApprovedGoodsPurchasesAreOfferedWithTheSuppliersRememberedItems)
{
    const QString nip = S("5260250274");
    // The history the later invoice learns from: code AB-1 leads to Water and the name "Szklanka
    // 250" to Glass.
    SavedPurchase("FV 1", "5260250274", EncodeDate(2026, 1, 5),
                  {LineWithItem(1, "Woda mineralna", "AB-1", Water.Id), LineWithItem(2, "Szklanka 250", "SZ-9", Glass.Id)});
    // Another supplier's item for the same code must not leak in.
    SavedPurchase("FV 2", "7740001454", EncodeDate(2026, 1, 6), {LineWithItem(1, "Woda mineralna", "AB-1", Tray.Id)});
    // The invoice is approved and in the period, but none of its four lines is goods. Nothing is
    // left after the conversion, so it is dropped and not offered with an empty list.
    SavedPurchase("FV 3", "5260250274", EncodeDate(2026, 1, 7),
                  {GoodsLine(1, "Transport", "", 1, 10, "10.00", TPurchaseLineUse::pluShipping),
                   GoodsLine(2, "Ubezpieczenie", "", 1, 10, "10.00", TPurchaseLineUse::pluInsurance),
                   GoodsLine(3, "Usługa", "", 1, 10, "10.00", TPurchaseLineUse::pluCost),
                   GoodsLine(4, "Laptop", "", 1, 10, "10.00", TPurchaseLineUse::pluFixedAsset)});
    const TPurchaseInvoice fresh = SavedPurchase(
        "FV 4", "5260250274", EncodeDate(2026, 1, 8),
        {GoodsLine(1, "Woda inna nazwa", "a b-1", 6, 1.5, "9.00"), GoodsLine(2, "szklanka  250", "XX", 2, 3, "6.00"),
         GoodsLine(3, "Nieznany", "QQ", 1, 1, "1.00"), GoodsLine(4, "Koszt", "AB-1", 1, 1, "1.00", TPurchaseLineUse::pluCost)});
    TPurchaseInvoice toCheck = SavedPurchase("FV 5", "5260250274", EncodeDate(2026, 1, 9), {GoodsLine(1, "Woda", "AB-1", 1, 1, "1.00")});
    // Saved as approved first and then again in the other state, so the state alone keeps it out:
    // its date, supplier and goods line would all qualify.
    toCheck.State = TPurchaseState::pstToCheck;
    Purchases().Save(toCheck, S("jan"));

    // The linking flag is off on purpose: reading remembered items does not depend on it, only
    // writing them back does.
    TPurchaseStockSource source(&Db.Connection(), Company, false);
    const TStockPurchases got = source.GetPurchases(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31));
    QStringList numbers;
    for (const TStockPurchase& p : got)
        numbers << p.Number;
    // Comparing whole lists fixes the order of the offer as well as its content.
    EXPECT_EQ(numbers, (QStringList{S("FV 1"), S("FV 2"), S("FV 4")})) << "services only and unapproved invoices are not offered";
    const TStockPurchase& p = got[TStockPurchaseArrayHelper::IndexOf(got, fresh.Id)];
    ASSERT_EQ(p.Lines.size(), 3);
    EXPECT_EQ(p.Lines[0].ProductId, Water.Id) << "code without blanks in another case";
    EXPECT_EQ(p.Lines[0].NetPrice, C("1.5"));
    EXPECT_EQ(p.Lines[0].Quantity, C("6"));
    EXPECT_EQ(p.Lines[1].ProductId, Glass.Id) << "no code match: the equal name";
    EXPECT_EQ(p.Lines[2].ProductId, 0);
    EXPECT_EQ(p.Date, EncodeDate(2026, 1, 8));
    EXPECT_EQ(p.SupplierTaxId, nip);

    EXPECT_TRUE(source.GetPurchases(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)).isEmpty());
}

// The links are read once per supplier for the whole period: each invoice must still see only the other
// invoices' lines, newest first, exactly as a read for it alone.
TEST_F(TStockPurchaseSourceTest, ASuppliersLinksReadOnceMatchWhatEachInvoiceWouldReadAlone)
{
    // Tray is the oldest link for TC-1, and "Kubek" has no item here, so this invoice offers
    // nothing for KB-1 to the others.
    const TPurchaseInvoice first = SavedPurchase("FV 1", "5260250274", EncodeDate(2026, 1, 5),
                                                 {LineWithItem(1, "Taca", "TC-1", Tray.Id), GoodsLine(2, "Kubek", "KB-1", 1, 1, "1.00")});
    const TPurchaseInvoice second = SavedPurchase("FV 2", "5260250274", EncodeDate(2026, 1, 6),
                                                  {LineWithItem(1, "Kubek", "KB-1", Glass.Id), GoodsLine(2, "Kubek", "KB-1", 1, 1, "1.00"),
                                                   GoodsLine(3, "Taca", "TC-1", 1, 1, "1.00")});
    const TPurchaseInvoice third = SavedPurchase("FV 3", "5260250274", EncodeDate(2026, 1, 7),
                                                 {LineWithItem(1, "Taca", "TC-1", Water.Id), GoodsLine(2, "Taca", "TC-1", 1, 1, "1.00")});
    TPurchaseStockSource source(&Db.Connection(), Company, false);
    const TStockPurchases got = source.GetPurchases(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31));
    struct TCase {
        TPurchaseInvoice Invoice;
        int Position, Expected;
    } cases[] = {
        {first, 2, Glass.Id},   // only another invoice links "Kubek"
        {second, 2, 0},         // its own linked line does not count
        {second, 3, Water.Id},  // the newest other invoice wins
        {third, 2, Tray.Id},
    };
    for (const TCase& c : cases) {
        const TStockPurchase& p = got[TStockPurchaseArrayHelper::IndexOf(got, c.Invoice.Id)];
        // The line is found by its position, which identifies it within the invoice wherever it
        // stands in the list.
        const auto line = std::find_if(p.Lines.begin(), p.Lines.end(), [&](const TStockPurchaseLine& l) { return l.Position == c.Position; });
        ASSERT_NE(line, p.Lines.end()) << c.Invoice.Number.toStdString() << " " << c.Position;
        EXPECT_EQ(line->ProductId, c.Expected) << c.Invoice.Number.toStdString() << " " << c.Position;
        const TPurchaseInvoice stored = Purchases().Load(c.Invoice.Id);
        const auto own = std::find_if(stored.Lines.begin(), stored.Lines.end(), [&](const TPurchaseLine& l) { return l.Position == c.Position; });
        // The fixed ids in the table say what is right; this compares the shared read with the
        // purchase store's own answer for the single invoice, so the two ways cannot drift apart.
        EXPECT_EQ(line->ProductId, LinkedProductId(*own, Purchases().SupplierProductLinks(stored))) << "as a read for the invoice alone";
    }
}

TEST_F(TStockPurchaseSourceTest, RememberedItemsAreWrittenOnlyWhereTheyChangeAndOnlyWithTheLinkingFlag)
{
    const TPurchaseInvoice invoice = SavedPurchase(
        "FV 1", "5260250274", EncodeDate(2026, 1, 5),
        {LineWithItem(1, "Woda", "AB-1", Water.Id), LineWithItem(2, "Szklanka", "SZ-1", 0), LineWithItem(3, "Taca", "TC-1", Tray.Id)});
    // The starting version is read, not assumed, so the checks below count writes from here.
    const int version = InvoiceVersion(invoice.Id);
    // The edits below touch this converted copy only, so the stored invoice keeps its links until
    // RememberProducts writes.
    TStockPurchase p = TPurchaseStockSource::FromInvoice(invoice);
    p.Lines[0].ProductId = Water.Id;  // already there
    p.Lines[1].ProductId = Glass.Id;  // new
    p.Lines[2].ProductId = 0;         // never clears
    // The copy carries the Glass id as well, so a search by anything but the position could
    // wrongly find a line for it. It must be passed over without an error.
    TStockPurchaseLine missing = p.Lines[1];
    missing.Position = 9;             // the invoice has no such line
    p.Lines.append(missing);

    TPurchaseStockSource(&Db.Connection(), Company, false).RememberProducts(p, S("jan"));
    EXPECT_EQ(InvoiceVersion(invoice.Id), version) << "without the flag nothing is written";
    EXPECT_EQ(LineProducts(invoice.Id), (QList<int>{Water.Id, 0, Tray.Id}));

    // The same purchase and user as before, so the flag is the only difference between the two
    // calls.
    TPurchaseStockSource linking(&Db.Connection(), Company, true);
    linking.RememberProducts(p, S("jan"));
    EXPECT_EQ(InvoiceVersion(invoice.Id), version + 1) << "one write";
    EXPECT_EQ(LineProducts(invoice.Id), (QList<int>{Water.Id, Glass.Id, Tray.Id}));
    linking.RememberProducts(p, S("jan"));
    EXPECT_EQ(InvoiceVersion(invoice.Id), version + 1) << "nothing differs: nothing written";

    // The flag is the caller's; the purchase store asks the user's right itself.
    p.Lines[1].ProductId = Tray.Id;
    SignInWith({S("STOCK:edycja"), S("PURCHASES:podglad")});
    EXPECT_FALSE(MessageOf<Exception>([&] { linking.RememberProducts(p, S("magazynier")); }).isEmpty());
    // The administrator returns before the lines are read, so the check shows the refused write
    // left Glass in place, and the next call cannot fail for lack of rights.
    SignInAdmin();
    EXPECT_EQ(LineProducts(invoice.Id), (QList<int>{Water.Id, Glass.Id, Tray.Id}));
    // A missing line is ignored, but a missing invoice is an error naming its id.
    p.Id = 999;
    EXPECT_EQ(MessageOf<Exception>([&] { linking.RememberProducts(p, S("jan")); }), S("Faktura zakupu o identyfikatorze 999 nie istnieje."));
}
