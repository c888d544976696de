// The stock documents other documents own: an invoice's WZ or PZ kept in agreement with its items, the PW
// and RW of a stock count against the book stock (hand computations below), hand-made issues found by their
// number and linked to an invoice, and the rights of each write, also under the authority of a causing write.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include "db/uSessionUser.h"
#include "users/uUsers.h"

#include <gmock/gmock.h>

using namespace stocktest;
using K = TStockDocumentKind;
using Src = TStockSource;

// Fixture whose helpers fix the company, user and dates, so a test states only what it varies.
// Sync and Count write through Repo; Read and CountDocument load the stored result back, so the
// checks run on what was saved rather than on what was passed in.
class TStockSourceSyncTest : public TStockStoreTest {
protected:
    const QString User = QStringLiteral("kasia");

    // The source and its id name the document: a second call with the same pair rewrites the first
    // one's document, and a new id starts another. The number has stray spaces and the date a half
    // day, so reading the document back also shows that both are normalised, to "FV 7/2026" and
    // Day(12).
    TStockSyncResult Sync(K AKind, const TStockSourceItems& AItems, int ASourceId = 7, Src ASource = Src::ssSalesInvoice)
    {
        return Repo.SyncSourceDocument(Company, AKind, ASource, ASourceId, S("  FV   7/2026 "), Day(12) + 0.5, AItems, User);
    }
    // Amounts are given as decimal text and converted by C(). The defaults stand for an item
    // without a price, in its base unit.
    static TStockSourceItem Item(int AProduct, const char* AQuantity, const char* APrice = "0", const char* AUnit = "")
    {
        return MakeStockSourceItem(AProduct, C(AQuantity), C(APrice), S(AUnit));
    }
    // A missing document fails the test but does not stop it, since EXPECT_TRUE is not fatal.
    // Callers that index the lines should therefore assert their number first.
    TStockDocument Read(int AId)
    {
        TStockDocument d;
        EXPECT_TRUE(Repo.FindDocument(AId, d));
        return d;
    }
    // Goods of the company with this purchase price.
    TProduct Goods(const char* ACode, const char* APurchasePrice)
    {
        TProduct p = AddProduct(TProductKind::pkGoods, S(ACode), S(ACode));
        Exec(S("UPDATE towar SET cena_zakupu = %1 WHERE id = %2").arg(S(APurchasePrice)).arg(p.Id));
        // Reads the product again because p was filled before the UPDATE and does not have the new
        // price.
        return Repo.RequireProduct(p.Id);
    }
    // Settles a sheet on Day(20), after the test stock was taken in. By default only the items on
    // the sheet are compared; with AOnlyCounted false, stock missing from the sheet counts as
    // zero.
    TStockCountResult Count(int ASourceId, const TStockCountItems& AItems, Src ASource = Src::ssStockCount, bool AOnlyCounted = true)
    {
        return Repo.SyncStockCount(Company, ASourceId, S("SN 1/2026"), Day(20), AItems, User, ASource, AOnlyCounted);
    }
    // A count can own a receipt and an issue at once, so the kind picks between them. When the
    // count has no document of that kind an empty one comes back, which a test recognises by its
    // Id of 0.
    TStockDocument CountDocument(int ASourceId, K AKind, Src ASource = Src::ssStockCount)
    {
        for (const TStockDocument& d : Repo.GetSourceDocuments(Company, ASource, ASourceId))
            if (d.Kind == AKind)
                return d;
        return {};
    }
    // Saves an issue directly, without a sync. The year's numbers follow the order of the calls,
    // so the first is WZ 1/2026 and the next WZ 2/2026; tests rely on that order when they name
    // issues by text. SaveDocument fills in d, so the returned copy has its Id and Version.
    TStockDocument HandIssue(int AParty = 0, TStockSource ASource = Src::ssNone, int ASourceId = 0)
    {
        TStockDocument d = NewStockDocument(Company, K::sdkSale, Day(10));
        d.Party = TStockParty::Make(AParty, S("Odbiorca Sp. z o.o."), QString());
        d.Source = ASource;
        d.SourceId = ASourceId;
        d.SourceNumber = ASourceId ? S("PAR 5") : QString();
        Repo.SaveDocument(d, User);
        return d;
    }
};

TEST_F(TStockSourceSyncTest, InvoiceItemsBecomeTheLinesOfItsOneDocument)
{
    // An expected line as stored: the quantity is signed, negative on an issue, and both quantity
    // and price are per base unit even when the item was entered in cartons.
    struct TLine {
        int Product;
        const char* Quantity;
        const char* Price;
        int SetId;
        const char* Unit;
    };
    // An empty Lines means that no document may come into being, not that an empty one is saved.
    struct TCase {
        const char* What;
        K Kind;
        TStockSourceItems Items;
        std::vector<TLine> Lines;
    } cases[] = {
        {"services only", K::sdkSale, {Item(Transport.Id, "3", "50")}, {}},
        // Before any receipt below changes the purchase prices.
        // 3 sets of 2 × Water and 1 × Glass (and a service): Water 3 × 2 = 6, Glass 3 × 1 = 3, at purchase prices.
        {"set issued as its goods", K::sdkSale, {Item(GiftSet.Id, "3", "40")}, {{Water.Id, "-6", "1.8", GiftSet.Id, ""}, {Glass.Id, "-3", "0", GiftSet.Id, ""}}},
        {"one item and unit merged", K::sdkPurchase, {Item(Glass.Id, "2", "4"), Item(Glass.Id, "3", "4")}, {{Glass.Id, "5", "4", 0, ""}}},
        {"one item in two units", K::sdkPurchase, {Item(Water.Id, "1", "120", "karton"), Item(Water.Id, "2", "1.5")},
         {{Water.Id, "12", "10", 0, "karton"}, {Water.Id, "2", "1.5", 0, ""}}},
        // A carton of 12 at 120.00: 12 × 2 base units at 120.00 / 12 = 10.0000.
        {"carton priced per base unit", K::sdkPurchase, {Item(Water.Id, "2", "120", "karton")}, {{Water.Id, "24", "10", 0, "karton"}}},
        {"set on a receipt", K::sdkPurchase, {Item(GiftSet.Id, "3", "40")}, {}},
        {"unknown item and zero quantity", K::sdkPurchase, {Item(99999, "1", "5"), Item(Glass.Id, "0", "4")}, {}},
    };
    // Each case gets its own invoice, 101 onwards. With a shared id the cases would rewrite each
    // other's document, or be refused where the kind changes from issue to receipt.
    int source = 100;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TStockSyncResult r = Sync(c.Kind, c.Items, ++source);
        // Without a goods line the result is blank and nothing is stored under the source. That
        // covers services, sets on a receipt, unknown items and zero quantities, none of which
        // raises an error.
        if (c.Lines.empty()) {
            EXPECT_EQ(r.DocumentId, 0);
            EXPECT_TRUE(r.Number.isEmpty());
            EXPECT_TRUE(Repo.GetSourceDocuments(Company, Src::ssSalesInvoice, source).isEmpty());
            continue;
        }
        const TStockDocument d = Read(r.DocumentId);
        EXPECT_EQ(r.Number, StockDocumentNumber(d));
        EXPECT_EQ(d.Kind, c.Kind);
        // Sync passes "  FV   7/2026 ": the outer spaces are trimmed and the inner run becomes one
        // space.
        EXPECT_EQ(d.SourceNumber, S("FV 7/2026"));
        // The half day passed by Sync is dropped, so the document carries a plain date.
        EXPECT_EQ(d.Date, Day(12));
        // Fatal on purpose of the loop below, which indexes the stored lines by the expected ones.
        // The order of the lines is checked too, for example the carton line of Water before its
        // line in base units.
        ASSERT_EQ(d.Lines.size(), static_cast<qsizetype>(c.Lines.size()));
        for (size_t i = 0; i < c.Lines.size(); ++i) {
            const TStockLine& l = d.Lines[static_cast<qsizetype>(i)];
            EXPECT_EQ(l.ProductId, c.Lines[i].Product);
            EXPECT_EQ(l.Quantity, C(c.Lines[i].Quantity));
            EXPECT_EQ(l.Price, C(c.Lines[i].Price));
            EXPECT_EQ(l.SetId, c.Lines[i].SetId);
            EXPECT_EQ(l.LineUnit, S(c.Lines[i].Unit));
            EXPECT_EQ(l.WarehouseId, 0);
            // Only lines unpacked from a set carry the set's name; the other lines have SetId 0.
            if (l.SetId != 0) {
                EXPECT_EQ(l.SetName, GiftSet.Name);
            }
        }
    }
}

TEST_F(TStockSourceSyncTest, AResyncRewritesInPlaceAndTheLastGoodsLineGoneDeletesTheDocument)
{
    // Everything below is measured against this 10: an issue of 4 fits, one of 15 leaves -5, and
    // removing the issue brings 10 back.
    AddStockLine(Water.Id, C("10"), 0, C("1.80"));
    const TStockSyncResult first = Sync(K::sdkSale, {Item(Water.Id, "4", "2.5"), Item(Transport.Id, "1", "20")});
    ASSERT_NE(first.DocumentId, 0);
    EXPECT_TRUE(first.Shortages.isEmpty());
    const TStockDocument before = Read(first.DocumentId);
    // Two items were passed but the transport service gives no line, so only Water is stored.
    EXPECT_EQ(before.Lines.size(), 1);

    // More than on stock: saved anyway, the shortage returned (10 on stock, its own 4 left out).
    const TStockSyncResult second = Sync(K::sdkSale, {Item(Water.Id, "15", "2.5")});
    // A resync keeps the Id and the number, so whatever refers to the document stays valid.
    EXPECT_EQ(second.DocumentId, first.DocumentId);
    EXPECT_EQ(second.Number, first.Number);
    ASSERT_EQ(second.Shortages.size(), 1);
    EXPECT_EQ(second.Shortages[0].ProductId, Water.Id);
    // The stock compared is 10 and not 6. Were the document's own 4 counted as already gone, each
    // resync of an unchanged invoice could report a false shortage.
    EXPECT_EQ(second.Shortages[0].Stock, C("10"));
    EXPECT_EQ(second.Shortages[0].Required, C("15"));
    const TStockDocument after = Read(second.DocumentId);
    ASSERT_EQ(after.Lines.size(), 1);
    EXPECT_EQ(after.Lines[0].Quantity, C("-15"));
    // The lines are replaced, not updated, so a line Id must not be kept across a sync. The
    // document's version rises by one for the whole rewrite.
    EXPECT_NE(after.Lines[0].Id, before.Lines[0].Id);
    EXPECT_EQ(after.Version, before.Version + 1);
    // A shortage is a report and not a refusal: 10 - 15 is booked as -5.
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("-5"));

    // A correction leaving services only removes the issue.
    const TStockSyncResult third = Sync(K::sdkSale, {Item(Transport.Id, "1", "20")});
    EXPECT_EQ(third.DocumentId, 0);
    EXPECT_TRUE(third.Number.isEmpty());
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument WHERE zrodlo = 1")), S("0"));
    // The stock follows from the documents that exist, so deleting the issue gives its 15 back.
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("10"));
}

// A rewrite replaces the lines, yet the batch is not part of an invoice item and would be lost
// unless carried over from the old line. The test writes one between two syncs and looks for it on
// the new line.
TEST_F(TStockSourceSyncTest, ABatchSetOnASyncedReceiptSurvivesTheNextSyncAndRemovalTakesTheReceipt)
{
    const TStockSyncResult r = Sync(K::sdkPurchase, {Item(Glass.Id, "5", "4")}, 7, Src::ssPurchaseInvoice);
    const TStockDocument pz = Read(r.DocumentId);
    Exec(S("UPDATE magazyn_pozycja SET partia = 'P-2026/01' WHERE id = %1").arg(pz.Lines[0].Id));
    // Syncing a purchase also sets the product's purchase price to that of the line: 4 here, then
    // 5 after the second sync.
    EXPECT_EQ(Repo.RequireProduct(Glass.Id).PurchasePrice, C("4"));

    const TStockSyncResult again = Sync(K::sdkPurchase, {Item(Glass.Id, "6", "5")}, 7, Src::ssPurchaseInvoice);
    EXPECT_EQ(again.DocumentId, r.DocumentId);
    const TStockDocument rewritten = Read(again.DocumentId);
    ASSERT_EQ(rewritten.Lines.size(), 1);
    // The batch comes from the old line, while quantity and price come from the new items.
    EXPECT_EQ(rewritten.Lines[0].Batch, S("P-2026/01"));
    EXPECT_EQ(rewritten.Lines[0].Quantity, C("6"));
    EXPECT_EQ(Repo.RequireProduct(Glass.Id).PurchasePrice, C("5"));

    Repo.RemoveSourceDocument(Company, Src::ssPurchaseInvoice, 7);
    EXPECT_TRUE(Repo.GetSourceDocuments(Company, Src::ssPurchaseInvoice, 7).isEmpty());
    // The lines go together with their document; no orphans stay in the table.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_pozycja")), S("0"));
    // Nothing to remove: nothing raised.
    EXPECT_NO_THROW(Repo.RemoveSourceDocument(Company, Src::ssPurchaseInvoice, 7));
}

TEST_F(TStockSourceSyncTest, SyncRefusals)
{
    // Leaves a PZ under sales invoice 7, which the first refusal below runs into.
    Sync(K::sdkPurchase, {Item(Glass.Id, "5", "4")});
    const QString pz = StockDocumentNumber(Repo.GetSourceDocuments(Company, Src::ssSalesInvoice, 7).first());
    // Counts lines, despite the variable's name. The same count at the end shows that the refused
    // calls wrote nothing.
    const QString documents = Scalar(S("SELECT COUNT(*) FROM magazyn_pozycja"));
    const QString wrongSource = S("Z faktury powstaje tylko wydanie ze sprzedaży (WZ) albo przyjęcie z zakupu (PZ).");
    // A document of another kind is not converted or replaced: the call is refused and the
    // existing PZ named. The message quotes the invoice number as it was passed, with its spaces.
    EXPECT_EQ(ErrorOf([&] { Sync(K::sdkSale, {Item(Glass.Id, "1")}); }), S("Faktura %1 ma już dokument magazynowy innego rodzaju (%2).").arg(S("  FV   7/2026 "), pz));
    // One message covers three bad inputs: a source id of 0, a source that is not an invoice, and
    // a kind an invoice cannot make. The last two use the unused id 8, so the refusal above cannot
    // come first.
    EXPECT_EQ(ErrorOf([&] { Sync(K::sdkSale, {Item(Glass.Id, "1")}, 0); }), wrongSource);
    EXPECT_EQ(ErrorOf([&] { Sync(K::sdkSale, {Item(Glass.Id, "1")}, 8, Src::ssNone); }), wrongSource);
    EXPECT_EQ(ErrorOf([&] { Sync(K::sdkIssue, {Item(Glass.Id, "1")}, 8); }), wrongSource);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_pozycja")), documents);
}

TEST_F(TStockSourceSyncTest, ACausedSyncPassesWithoutStockRightsAndADirectOneIsRefused)
{
    AddStockLine(Water.Id, C("10"), 0, C("1.80"));
    // From here the user may add invoices but has no right to stock. The stock line above has to
    // be added before this.
    SignInWith({S("INVOICES:dodawanie")});
    EXPECT_FALSE(ErrorOf([&] { Sync(K::sdkSale, {Item(Water.Id, "2")}); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { Repo.RemoveSourceDocument(Company, Src::ssSalesInvoice, 7); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { Count(5, {MakeStockCountItem(Water.Id, C("8"), {}, 0)}); }).isEmpty());
    QStringList warnings;
    // An unknown issue number alone gives only a warning, as the linking test shows, so an error
    // here comes from the missing right.
    EXPECT_FALSE(ErrorOf([&] { Repo.LinkInvoice(Company, {S("WZ 1/2026")}, 100, S("FV 1"), warnings); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { Repo.UnlinkInvoice(Company, 100); }).isEmpty());
    // The condition leaves out the stock taken in by hand, which has no source, and counts only
    // what the refused calls might have left.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument WHERE zrodlo <> 0")), S("0"));
    {
        // The granted rights last as long as this object. The inner block ends them, and the same
        // Sync is refused again after it. Add, edit and delete are all granted because a sync may
        // create, rewrite or remove the document.
        const TCausedWriteScope invoiceIssued(GrantedRights(StockFunctionCode, {TUserPermission::upAdd, TUserPermission::upEdit, TUserPermission::upDelete}));
        const TStockSyncResult r = Sync(K::sdkSale, {Item(Water.Id, "2")});
        EXPECT_NE(r.DocumentId, 0);
        // The author is the name handed to the sync, also when the rights come from the causing
        // write.
        EXPECT_EQ(Read(r.DocumentId).CreatedBy, User);
        Repo.RemoveSourceDocument(Company, Src::ssSalesInvoice, 7);
    }
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument WHERE zrodlo <> 0")), S("0"));
    EXPECT_FALSE(ErrorOf([&] { Sync(K::sdkSale, {Item(Water.Id, "2")}); }).isEmpty());
}

// A shortage is valued at the purchase price whatever price was counted; a surplus takes the
// counted price and falls back to the purchase price when that is 0. Values are rounded to two
// places: 10.125 - 10 = 0.125, and 0.125 × 3.33 = 0.41625 gives 0.42.
TEST_F(TStockSourceSyncTest, ACountIsSettledAgainstTheBookStockAtItsPrices)
{
    // Book 10 at purchase price 1.80 each; the value of a line is its quantity × its price.
    struct TCase {
        const char* What;
        const char* Counted;
        const char* CountedPrice;
        K Kind;
        const char* Quantity;
        const char* Price;
        const char* Value;
    } cases[] = {
        {"shortage at the purchase price", "8", "0", K::sdkIssue, "-2", "1.80", "-3.60"},
        {"shortage ignores a counted price", "7", "5.00", K::sdkIssue, "-3", "1.80", "-5.40"},
        {"surplus at the counted price", "12", "5.00", K::sdkReceipt, "2", "5.00", "10.00"},
        {"surplus without a price", "12", "0", K::sdkReceipt, "2", "1.80", "3.60"},
        {"surplus of a fraction", "10.125", "3.33", K::sdkReceipt, "0.125", "3.33", "0.42"},
    };
    QList<int> items;
    // One product per case, so each starts from its own book stock of 10 and no settlement shifts
    // the stock of another.
    for (const TCase& c : cases) {
        const TProduct item = Goods(c.What, "1.80");
        AddStockLine(item.Id, C("10"), 0, C("1.80"));
        items << item.Id;
    }
    int source = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The increment serves two uses: the old value picks the product and the new one is the
        // count's id. The first case thus reads items[0] and settles count 1, as an id of 0 would
        // be refused.
        const TProduct item = Repo.RequireProduct(items[source++]);
        const TStockCountResult r = Count(source, {MakeStockCountItem(item.Id, C(c.Counted), C(c.CountedPrice), 0)});
        ASSERT_EQ(r.Plan.Differences.size(), 1);
        EXPECT_EQ(r.Plan.Differences[0].Stock, C("10"));
        // The plan gives the value without a sign, the document line with one: a shortage of 2 at
        // 1.80 is 3.60 in the plan and -3.60 on the RW.
        EXPECT_EQ(r.Plan.Differences[0].Value(), c.Kind == K::sdkIssue ? -C(c.Value) : C(c.Value));
        const TStockDocument d = CountDocument(source, c.Kind);
        ASSERT_NE(d.Id, 0);
        EXPECT_EQ(c.Kind == K::sdkReceipt ? r.ReceiptNumber : r.IssueNumber, StockDocumentNumber(d));
        // A count that differs in one direction only makes one document, and the number of the
        // other stays empty.
        EXPECT_TRUE((c.Kind == K::sdkReceipt ? r.IssueNumber : r.ReceiptNumber).isEmpty());
        ASSERT_EQ(d.Lines.size(), 1);
        EXPECT_EQ(d.Lines[0].Quantity, C(c.Quantity));
        EXPECT_EQ(d.Lines[0].Price, C(c.Price));
        EXPECT_EQ(d.Lines[0].Value(), C(c.Value));
        EXPECT_EQ(d.Date, Day(20));
        // Whichever document was made, the book stock ends at the counted quantity: 10 - 2 = 8, or
        // 10 + 2 = 12.
        EXPECT_EQ(Repo.StockOf(item.Id, 0, -1), C(c.Counted));
    }
}

TEST_F(TStockSourceSyncTest, SettlingAgainComparesWithoutTheCountsOwnDocumentsAndRewritesThemInPlace)
{
    AddStockLine(Water.Id, C("10"), 0, C("1.80"));
    AddStockLine(Glass.Id, C("4"), 0, C("2.00"));
    // One difference each way: Water 10 to 8 makes an RW of 2, Glass 4 to 6 a PW of 2 at 2.50.
    const TStockCountItems sheet{MakeStockCountItem(Water.Id, C("8"), {}, 0), MakeStockCountItem(Glass.Id, C("6"), C("2.50"), 0)};
    const TStockCountResult first = Count(5, sheet);
    const TStockDocument pw = CountDocument(5, K::sdkReceipt);
    const TStockDocument rw = CountDocument(5, K::sdkIssue);
    EXPECT_EQ(pw.Description, S("Nadwyżki ze spisu z natury"));
    EXPECT_EQ(rw.Description, S("Niedobory ze spisu z natury"));
    EXPECT_EQ(pw.SourceNumber, S("SN 1/2026"));

    // Against 10 and 4 again, not against the 8 and 6 the first settlement left.
    const TStockCountResult second = Count(5, sheet);
    EXPECT_EQ(second.ReceiptNumber, first.ReceiptNumber);
    EXPECT_EQ(second.IssueNumber, first.IssueNumber);
    // Both documents are written again even though the sheet did not change: the version rises and
    // the line Ids are new, while quantities and prices stay the same.
    for (const TStockDocument& before : {pw, rw}) {
        const TStockDocument after = Read(before.Id);
        EXPECT_EQ(after.Version, before.Version + 1);
        ASSERT_EQ(after.Lines.size(), before.Lines.size());
        EXPECT_EQ(after.Lines[0].Quantity, before.Lines[0].Quantity);
        EXPECT_EQ(after.Lines[0].Price, before.Lines[0].Price);
        EXPECT_NE(after.Lines[0].Id, before.Lines[0].Id);
    }
    // The RW of 2 was replaced and not added to; a second one beside it would have left 6.
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("8"));

    // Corrected: no shortage any more, the RW goes.
    const TStockCountResult corrected = Count(5, {MakeStockCountItem(Water.Id, C("10"), {}, 0), MakeStockCountItem(Glass.Id, C("6"), C("2.50"), 0)});
    EXPECT_TRUE(corrected.IssueNumber.isEmpty());
    // The two documents live independently: the RW is deleted while the PW keeps its number.
    EXPECT_EQ(corrected.ReceiptNumber, first.ReceiptNumber);
    TStockDocument gone;
    EXPECT_FALSE(Repo.FindDocument(rw.Id, gone));
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("10"));

    // Nothing differs: no document at all.
    const TStockCountResult even = Count(5, {MakeStockCountItem(Water.Id, C("10"), {}, 0), MakeStockCountItem(Glass.Id, C("4"), {}, 0)});
    EXPECT_TRUE(even.ReceiptNumber.isEmpty());
    EXPECT_TRUE(even.IssueNumber.isEmpty());
    EXPECT_TRUE(Repo.GetSourceDocuments(Company, Src::ssStockCount, 5).isEmpty());

    Count(5, sheet);
    // Removing the count takes both its documents, so the stock returns to what it was before the
    // sheet: Glass goes from 6 back to 4.
    Repo.RemoveStockCount(Company, 5, Src::ssStockCount);
    EXPECT_TRUE(Repo.GetSourceDocuments(Company, Src::ssStockCount, 5).isEmpty());
    EXPECT_EQ(Repo.StockOf(Glass.Id, 0, -1), C("4"));
    // An unsaved count has id 0, and documents made under it could not be told apart from those of
    // another unsaved one.
    EXPECT_EQ(ErrorOf([&] { Count(0, sheet); }), S("Zapisz spis z natury przed rozliczeniem z magazynem."));
}

TEST_F(TStockSourceSyncTest, ThePlanAddsUncountedStockAndNamesWarehouses)
{
    AddStockLine(Water.Id, C("10"), Shop.Id, C("1.80"));
    AddStockLine(Glass.Id, C("3"), Wholesale.Id);
    AddStockLine(Glass.Id, C("2"), 0);
    // An item of another company, placed on the sheet below beside a service. Neither may show up
    // among the differences.
    const TProduct foreign = AddProduct(TProductKind::pkGoods, S("OBCY"), S("Obcy"), OtherCompany);
    // Water is counted twice in the same warehouse, and such rows are added up before the
    // comparison: 4 + 5 = 9 against 10 is one difference, not two.
    const TStockCountItems sheet{MakeStockCountItem(Water.Id, C("4"), {}, Shop.Id), MakeStockCountItem(Water.Id, C("5"), {}, Shop.Id),
                                 MakeStockCountItem(Transport.Id, C("1"), {}, 0), MakeStockCountItem(foreign.Id, C("1"), {}, 0)};
    struct TCase {
        bool OnlyCounted;
        std::vector<std::tuple<int, int, const char*, const char*, bool, QString>> Differences; // item, warehouse, stock, counted, in count, name
    } cases[] = {
        {true, {{Water.Id, Shop.Id, "10", "9", true, Shop.Name}}},
        // Uncounted pairs after the counted ones, by warehouse then item: main (0) before the wholesale one.
        {false,
         {{Water.Id, Shop.Id, "10", "9", true, Shop.Name},
          {Glass.Id, 0, "2", "0", false, MainWarehouseName},
          {Glass.Id, Wholesale.Id, "3", "0", false, Wholesale.Name}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.OnlyCounted);
        const TStockCountPlan plan = Repo.StockCountPlan(Company, 9, Day(20), sheet, Src::ssStockCount, c.OnlyCounted);
        ASSERT_EQ(plan.Differences.size(), static_cast<qsizetype>(c.Differences.size()));
        for (size_t i = 0; i < c.Differences.size(); ++i) {
            const TStockCountDifference& d = plan.Differences[static_cast<qsizetype>(i)];
            const auto& [item, warehouse, stock, counted, inCount, name] = c.Differences[i];
            EXPECT_EQ(d.ProductId, item);
            EXPECT_EQ(d.WarehouseId, warehouse);
            EXPECT_EQ(d.Stock, C(stock));
            EXPECT_EQ(d.Counted, C(counted));
            EXPECT_EQ(d.InCount, inCount);
            EXPECT_EQ(d.WarehouseName, name);
        }
    }
    // Before the stock was taken in (the 15th) there was none.
    EXPECT_EQ(Repo.StockCountPlan(Company, 9, Day(14), sheet, Src::ssStockCount, true).Differences[0].Stock, Currency());
    // A company without warehouse rows names none.
    AddStockLine(foreign.Id, C("2"), 0, {}, OtherCompany);
    // The sheet is empty, so the only difference can come from uncounted stock, the 2 just added
    // for this company.
    const TStockCountPlan other = Repo.StockCountPlan(OtherCompany, 9, Day(20), {}, Src::ssStockCount, false);
    ASSERT_EQ(other.Differences.size(), 1);
    EXPECT_TRUE(other.Differences[0].WarehouseName.isEmpty());
}

TEST_F(TStockSourceSyncTest, CountDocumentsTakeTheWarehouseTheirLinesShareAndTheSheetsDescriptions)
{
    // This single Glass in the wholesale warehouse is the shortage of the second sheet further
    // down.
    AddStockLine(Glass.Id, C("1"), Wholesale.Id);
    const TStockCountResult oneWarehouse = Count(3, {MakeStockCountItem(Water.Id, C("2"), C("1"), Shop.Id), MakeStockCountItem(Glass.Id, C("2"), C("1"), Shop.Id)},
                                                 Src::ssInventory);
    const TStockDocument pw = CountDocument(3, K::sdkReceipt, Src::ssInventory);
    // Both surplus lines lie in the shop, so the document's header names the shop too.
    EXPECT_EQ(pw.WarehouseId, Shop.Id);
    EXPECT_EQ(pw.Description, S("Nadwyżki z inwentaryzacji"));
    EXPECT_TRUE(oneWarehouse.IssueNumber.isEmpty());

    // The shop now holds the 2 the first sheet found.
    Count(4, {MakeStockCountItem(Water.Id, C("5"), C("1"), Shop.Id), MakeStockCountItem(Water.Id, C("2"), C("1"), Wholesale.Id),
              MakeStockCountItem(Glass.Id, C("0"), {}, Wholesale.Id)},
          Src::ssInventory);
    // The surplus is 5 - 2 = 3 of Water in the shop and 2 - 0 = 2 in the wholesale warehouse. The
    // lines share no warehouse, so the header holds 0. The first sheet's 2 count as book stock
    // because they belong to another count.
    EXPECT_EQ(CountDocument(4, K::sdkReceipt, Src::ssInventory).WarehouseId, 0);
    const TStockDocument rw = CountDocument(4, K::sdkIssue, Src::ssInventory);
    EXPECT_EQ(rw.Description, S("Niedobory z inwentaryzacji"));
    // Only Glass is short, 1 against 0 counted, and its one line gives the RW its warehouse.
    EXPECT_EQ(rw.WarehouseId, Wholesale.Id);
}

TEST_F(TStockSourceSyncTest, UncountedStockIsIssuedUnlessOnlyCountedItemsCountAndACallersRollbackUndoesTheSettlement)
{
    AddStockLine(Water.Id, C("5"), 0, C("1.80"));
    AddStockLine(Glass.Id, C("3"), 0, C("2.00"));
    Exec(S("UPDATE towar SET cena_zakupu = 2.00 WHERE id = %1").arg(Glass.Id));
    // Water matches its book stock and Glass is not on the sheet, so what happens to Glass depends
    // on the last argument of Count alone.
    const TStockCountItems sheet{MakeStockCountItem(Water.Id, C("5"), {}, 0)};
    EXPECT_TRUE(Count(6, sheet, Src::ssStockCount, true).IssueNumber.isEmpty());
    // Settles the same count again, now taking Glass as counted zero: all 3 are issued at the
    // purchase price of 2.00, worth -6.00.
    const TStockCountResult r = Count(6, sheet, Src::ssStockCount, false);
    const TStockDocument rw = CountDocument(6, K::sdkIssue);
    EXPECT_EQ(r.IssueNumber, StockDocumentNumber(rw));
    ASSERT_EQ(rw.Lines.size(), 1);
    EXPECT_EQ(rw.Lines[0].ProductId, Glass.Id);
    EXPECT_EQ(rw.Lines[0].Quantity, C("-3"));
    EXPECT_EQ(rw.Lines[0].Value(), C("-6.00"));

    // Joined to the caller's transaction, the caller's rollback takes the removal back with its rebuild.
    Db.Connection().StartTransaction();
    Repo.RemoveStockCount(Company, 6, Src::ssStockCount);
    // A second write in the same transaction, so the rollback has to undo a removal and a new
    // document together.
    Repo.SyncSourceDocument(Company, K::sdkSale, Src::ssSalesInvoice, 8, S("FV 8"), Day(12), {Item(Water.Id, "1")}, User);
    Db.Connection().Rollback();
    EXPECT_EQ(Read(rw.Id).Lines.size(), 1);
    EXPECT_TRUE(Repo.GetSourceDocuments(Company, Src::ssSalesInvoice, 8).isEmpty());
    // Zero shows that the RW of 3 is in force again; had the removal stayed, the stock would be 3.
    EXPECT_EQ(Repo.StockOf(Glass.Id, 0, -1), Currency());
}

TEST_F(TStockSourceSyncTest, HandMadeIssuesAreFoundByTheNumberUsersWrite)
{
    // The order matters: this issue gets WZ 1/2026, and the one with a source after it gets WZ
    // 2/2026.
    const TStockDocument wz1 = HandIssue();
    HandIssue(0, Src::ssFiscalReceipt, 5); // WZ 2/2026, a retail issue
    TStockDocument pw = NewStockDocument(Company, K::sdkReceipt, Day(10));
    Repo.SaveDocument(pw, User);
    // Letter case and spaces do not matter, but prefix, number and year must all be there and
    // nothing may follow them. A receipt, an issue that has a source and a number of another year
    // are not found.
    struct TCase {
        const char* Typed;
        bool Found;
    } cases[] = {
        {"WZ 1/2026", true}, {"wz1/2026", true}, {"  WZ 1 / 2026 ", true}, {"WZ/2026", false}, {"WZ 1", false},
        {"PW 1/2026", false}, {"WZ 2/2026", false}, {"WZ x/2026", false}, {"WZ 1/2025", false}, {"WZ 1/2026' OR 1=1 --", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TStockDocument d;
        // A value no search can return: it shows that a failed search also resets the document,
        // leaving Id 0 and not what the caller had in it.
        d.Id = -1;
        EXPECT_EQ(Repo.FindExternalIssue(Company, S(c.Typed), d), c.Found);
        EXPECT_EQ(d.Id, c.Found ? wz1.Id : 0);
    }
    TStockDocument d;
    // Numbers are looked up within one company, so the same text finds nothing in another.
    EXPECT_FALSE(Repo.FindExternalIssue(OtherCompany, S("WZ 1/2026"), d));
}

TEST_F(TStockSourceSyncTest, IssuesAreLinkedToTheInvoiceThatNamesThem)
{
    // Parties 41, 42 and 41 get WZ 1, WZ 2 and WZ 3 in this order; the filters further down depend
    // on it.
    const TStockDocument wz1 = HandIssue(41);
    const TStockDocument wz2 = HandIssue(42);
    const TStockDocument wz3 = HandIssue(41);
    QStringList warnings;
    EXPECT_EQ(ErrorOf([&] { Repo.LinkInvoice(Company, {S("WZ 1/2026")}, 0, S("FV 1"), warnings); }), S("Wydanie łączy się tylko z zapisaną fakturą."));

    // Named twice: linked once.
    TStockDocuments linked = Repo.LinkInvoice(Company, {S("WZ 1/2026"), S("wz 1 / 2026"), S("  "), S("WZ 2/2026")}, 100, S(" FV  1/2026 "), warnings);
    // Four entries give two issues: the repeated number is recognised although written
    // differently, and the blank one is skipped without a warning.
    ASSERT_EQ(linked.size(), 2);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(linked[0].Id, wz1.Id);
    EXPECT_EQ(linked[0].InvoiceId, 100);
    EXPECT_EQ(linked[0].InvoiceNumber, S("FV 1/2026"));
    // One step only, although the issue was named twice.
    EXPECT_EQ(linked[0].Version, wz1.Version + 1);

    // Now only WZ 2: WZ 1 is freed, WZ 2 stays linked and its version grows again.
    linked = Repo.LinkInvoice(Company, {S("WZ 2/2026")}, 100, S("FV 1/2026"), warnings);
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked[0].Version, wz2.Version + 2);
    EXPECT_EQ(Read(wz1.Id).InvoiceId, 0);
    EXPECT_TRUE(Read(wz1.Id).InvoiceNumber.isEmpty());
    // One step for the linking and one for the release, which clears both the invoice's id and its
    // number.
    EXPECT_EQ(Read(wz1.Id).Version, wz1.Version + 2);

    // Another invoice: the issue of the first stays, an unknown number is reported, the free one is linked.
    linked = Repo.LinkInvoice(Company, {S("WZ 2/2026"), S(" WZ 9/2026 "), S("WZ 3/2026")}, 200, S("FV 2/2026"), warnings);
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked[0].Id, wz3.Id);
    // Issues that cannot be linked are warnings, in the order they were named, and do not stop the
    // others. An issue already invoiced is never taken over, and the unknown number is quoted
    // without its outer spaces.
    EXPECT_EQ(warnings, QStringList({S("do wydania WZ 2/2026 wystawiono już fakturę FV 1/2026"), S("nie znaleziono wydania zewnętrznego WZ 9/2026")}));
    EXPECT_EQ(Read(wz2.Id).InvoiceId, 100);

    // At this point WZ 1 is free, WZ 2 belongs to invoice 100 and WZ 3 to 200. Party 0 means no
    // filter by party; party 42 has only the invoiced WZ 2, so its uninvoiced list is empty.
    struct TCase {
        bool Uninvoiced;
        int Party;
        QList<int> Ids;
    } lists[] = {{false, 0, {wz1.Id, wz2.Id, wz3.Id}}, {true, 0, {wz1.Id}}, {false, 41, {wz1.Id, wz3.Id}}, {true, 42, {}}};
    for (const TCase& c : lists) {
        QList<int> ids;
        for (const TStockDocument& d : Repo.GetExternalIssues(Company, c.Uninvoiced, c.Party))
            ids << d.Id;
        EXPECT_EQ(ids, c.Ids) << c.Uninvoiced << " " << c.Party;
    }

    // Unlinking: an invoice without issues writes nothing.
    EXPECT_EQ(Repo.UnlinkInvoice(Company, 300), 0);
    // Still the two steps of its two linkings to invoice 100: neither the refused link to 200 nor
    // unlinking invoice 300 touched it.
    EXPECT_EQ(Read(wz2.Id).Version, wz2.Version + 2);
    // The result is the number of issues freed, here WZ 2 alone.
    EXPECT_EQ(Repo.UnlinkInvoice(Company, 100), 1);
    EXPECT_EQ(Read(wz2.Id).InvoiceId, 0);
    EXPECT_EQ(Read(wz2.Id).Version, wz2.Version + 3);
    EXPECT_TRUE(Repo.GetInvoiceIssues(Company, 100).isEmpty());
    // An empty list frees all issues of the invoice.
    EXPECT_TRUE(Repo.LinkInvoice(Company, {}, 200, S("FV 2/2026"), warnings).isEmpty());
    EXPECT_TRUE(Repo.GetInvoiceIssues(Company, 200).isEmpty());
}
