// Delivery receipts without an invoice and the purchase invoice attached later: the invoice's items averaged
// per item (computed by hand), last purchase prices and FIFO costs following, the refusals before anything
// is written, the stored number, detaching and the lists of waiting and attached receipts.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

using namespace stocktest;
using K = TStockDocumentKind;

// Each test builds receipts through the repository, attaches invoices with LinkPurchaseInvoice or
// detaches them with UnlinkPurchaseInvoice, and checks what was stored by reading the documents
// back. Receipt makes the document and its three lines; Reread, Prices, IdsOf and Dump turn stored
// state into values that compare in one expectation. The product delivery check is shared beyond
// one fixture object, so the constructor installs it and the destructor clears it around every
// test.
class TStockDeliveryReceiptTest : public TStockStoreTest {
protected:
    TStockDeliveryReceiptTest()
    {
        // The lambda captures this to read Company, so it must not outlive the fixture. It accepts
        // whatever second id it is given, as long as the company matches.
        TProductRepository::RegisterDeliveryCheck([this](TDbConnection&, int ACompany, int) { return ACompany == Company; });
    }
    ~TStockDeliveryReceiptTest() override { TProductRepository::RegisterDeliveryCheck({}); }

    // A PZ from a delivery of Water (10 and 5 at 1.50) and Glass (3 at 4.00) into the shop.
    TStockDocument Receipt(TDateTime ADate = Day(10), K AKind = K::sdkPurchase)
    {
        // Only sdkPurchase gets the delivery source and the supplier. With another kind the
        // document keeps what NewStockDocument set, which gives the tests a receipt that linking
        // refuses and the delivery list leaves out.
        TStockDocument d = NewStockDocument(Company, AKind, ADate);
        if (AKind == K::sdkPurchase) {
            d.Source = TStockSource::ssDelivery;
            d.Party = TStockParty::Make(0, S("Hurtownia Gamma"), S("5260250274"));
        }
        d.WarehouseId = Shop.Id;
        // The header goes first because the lines are saved under its id. The local d never
        // receives those lines, hence the reread on return, which also gives callers the stored
        // Version to count from.
        Repo.SaveDocument(d, S("jan"));
        AddLine(d.Id, Water.Id, "10", "1.50");
        AddLine(d.Id, Water.Id, "5", "1.50");
        AddLine(d.Id, Glass.Id, "3", "4.00");
        return Reread(d.Id);
    }
    void AddLine(int ADocumentId, int AProduct, const char* AQuantity, const char* APrice)
    {
        TStockLine l;
        l.ProductId = AProduct;
        l.Quantity = C(AQuantity);
        l.Price = C(APrice);
        l.WarehouseId = Shop.Id;
        Repo.SaveLine(ADocumentId, l, S("jan"));
    }
    // A missing document is recorded as a failure but does not stop the test; the caller then gets
    // a default document.
    TStockDocument Reread(int AId)
    {
        TStockDocument d;
        EXPECT_TRUE(Repo.FindDocument(AId, d));
        return d;
    }
    // The prices of the receipt's lines in line order, "1.5000/1.5000/4.0000".
    QString Prices(int AId)
    {
        QStringList r;
        for (const TStockLine& l : Reread(AId).Lines)
            r << QString::number(l.Price.ToDouble(), 'f', 4);
        return r.join(u'/');
    }
    // COALESCE keeps unattached documents in the dump: in SQL, joining with NULL gives NULL, and
    // group_concat skips it. Versions are included so that a write leaving the other values equal
    // would still show.
    QString Dump() { return Scalar(S("SELECT group_concat(id || ':' || wersja || ':' || COALESCE(id_faktura_zakupu, '-') || ':' || COALESCE(numer_faktury_zakupu, '-')) FROM magazyn_dokument")) + Scalar(S("SELECT group_concat(cena) FROM magazyn_pozycja")); }
    static TStockSourceItem Item(int AProduct, const char* AQuantity, const char* APrice, const char* AUnit = "")
    {
        return MakeStockSourceItem(AProduct, C(AQuantity), C(APrice), S(AUnit));
    }
    // Keeps the order of the list, so comparing ids also checks the sorting.
    QList<int> IdsOf(const TStockDocuments& ADocuments)
    {
        QList<int> r;
        for (const TStockDocument& d : ADocuments)
            r << d.Id;
        return r;
    }
};

TEST_F(TStockDeliveryReceiptTest, TheInvoicesItemsAveragedPerItemPriceEveryLineOfTheItem)
{
    struct TCase {
        const char* Name;
        TStockSourceItems Items;
        const char* Prices; // Water, Water, Glass
    };
    // A price of 4.0000 for Glass means it was left alone. In the case with -4, counting the
    // correction would make the divisor 4 - 4 + 0 = 0. Rounding half up would turn the two small
    // products into 0.0001 + 0.0002 = 0.0003 instead of 0.0002. In the quotient cases the line
    // priced 0 still counts, because its quantity is positive, and makes the divisor 2.
    const TCase cases[] = {
        // (10 × 5.00 + 30 × 6.00) / 40 = 230 / 40
        {"10 at 5.00 and 30 at 6.00", {Item(Water.Id, "10", "5.00"), Item(Water.Id, "30", "6.00")}, "5.7500/5.7500/4.0000"},
        // 2 cartons of 12 at 24.00 = 24 at 2.00
        {"cartons", {Item(Water.Id, "2", "24.00", "karton")}, "2.0000/2.0000/4.0000"},
        // (24 × 2.00 + 6 × 3.00) / 30 = 66 / 30
        {"cartons and units", {Item(Water.Id, "2", "24.00", "karton"), Item(Water.Id, "6", "3.00")}, "2.2000/2.2000/4.0000"},
        // the correction line of -4 and the line of 0 do not count: 4 × 1.00 / 4
        {"quantities of 0 or below", {Item(Water.Id, "4", "1.00"), Item(Water.Id, "-4", "9.00"), Item(Water.Id, "0", "7.00")}, "1.0000/1.0000/4.0000"},
        {"an item priced only by a correction keeps its prices", {Item(Water.Id, "-2", "7.00"), Item(Glass.Id, "1", "3.10")}, "1.5000/1.5000/3.1000"},
        {"an item not on the receipt is ignored", {Item(Tray.Id, "5", "9.00")}, "1.5000/1.5000/4.0000"},
        // products 0.5 × 0.0001 = 0.00005 → 0.0000 and 0.5 × 0.0003 = 0.00015 → 0.0002 (halves to even); 0.0002 / 1
        {"each product halves to even", {Item(Water.Id, "0.5", "0.0001"), Item(Water.Id, "0.5", "0.0003")}, "0.0002/0.0002/4.0000"},
        // 0.0001 / 2 = 0.00005 → 0.0000; 0.0003 / 2 = 0.00015 → 0.0002
        {"the quotient halves to even, down", {Item(Water.Id, "1", "0.0001"), Item(Water.Id, "1", "0")}, "0.0000/0.0000/4.0000"},
        {"the quotient halves to even, up", {Item(Water.Id, "1", "0.0003"), Item(Water.Id, "1", "0")}, "0.0002/0.0002/4.0000"},
    };
    // Every case takes a new receipt and the next invoice id, starting at 501, so no case sees
    // prices or links left by an earlier one.
    int invoice = 500;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TStockDocument pz = Receipt();
        Repo.LinkPurchaseInvoice(pz.Id, ++invoice, S("FV 1"), c.Items, S("ewa"));
        EXPECT_EQ(Prices(pz.Id), S(c.Prices));
        const TStockDocument read = Reread(pz.Id);
        EXPECT_EQ(read.PurchaseInvoiceId, invoice);
        // One link raises the version once, however many lines it reprices.
        EXPECT_EQ(read.Version, pz.Version + 1);
        EXPECT_EQ(read.ModifiedBy, S("ewa"));
        EXPECT_EQ(read.ModifiedAt, StockTestClock());
        EXPECT_EQ(read.Lines[0].Quantity, C("10")) << "the quantities stay as received";
    }
}

TEST_F(TStockDeliveryReceiptTest, LinkingRefreshesThePurchasePriceAndRevaluesLaterIssues)
{
    const TStockDocument pz = Receipt(Day(10));
    // Dated two days after the receipt so that it draws on it. The 12 units span both Water lines,
    // 10 from the first and 2 from the second.
    TStockDocument rw = NewStockDocument(Company, K::sdkIssue, Day(12));
    rw.WarehouseId = Shop.Id;
    Repo.SaveDocument(rw, S("jan"));
    // The price passed is 0; the cost read back below comes from the repository.
    AddLine(rw.Id, Water.Id, "12", "0");
    // FIFO before: 12 × 1.50 out of the receipt.
    EXPECT_EQ(Reread(rw.Id).Lines[0].Price, C("1.5"));

    Repo.LinkPurchaseInvoice(pz.Id, 77, S("FV 77"), {Item(Water.Id, "10", "5.00"), Item(Water.Id, "30", "6.00")}, S("ewa"));
    EXPECT_EQ(Repo.RequireProduct(Water.Id).PurchasePrice, C("5.75"));
    EXPECT_EQ(Repo.RequireProduct(Glass.Id).PurchasePrice, C("4")) << "Glass keeps the receipt's own price";
    EXPECT_EQ(Reread(rw.Id).Lines[0].Price, C("5.75")) << "the issue is costed again first in, first out";

    // Attaching the same invoice again prices again.
    Repo.LinkPurchaseInvoice(pz.Id, 77, S("FV 77"), {Item(Water.Id, "1", "6.00")}, S("ewa"));
    // The new items replace the earlier average and are not added to it: pooling them would give
    // (230 + 6) / 41, about 5.7561.
    EXPECT_EQ(Prices(pz.Id), S("6.0000/6.0000/4.0000"));
    EXPECT_EQ(Reread(rw.Id).Lines[0].Price, C("6"));
}

TEST_F(TStockDeliveryReceiptTest, RefusalsComeBeforeAnythingIsWritten)
{
    const TStockDocument pz = Receipt();
    const TStockDocument pw = Receipt(Day(10), K::sdkReceipt);
    // Attaching with no items stores the link and leaves the prices as they were. It has to
    // precede the dump, which is the state the refused calls must preserve.
    Repo.LinkPurchaseInvoice(pz.Id, 70, S("FV 70/2026"), {}, S("ewa"));
    const QString before = Dump();
    // 9.00 differs from every price on the receipts, so a repricing by a refused call would show
    // in the dump.
    const TStockSourceItems items = {Item(Water.Id, "1", "9.00")};
    EXPECT_EQ(ErrorOf([&] { Repo.LinkPurchaseInvoice(pz.Id, 71, S("FV 71"), items, S("ewa")); }),
              Format(S("Do dokumentu %s dołączono już fakturę %s."), StockDocumentNumber(pz), S("FV 70/2026")));
    EXPECT_EQ(ErrorOf([&] { Repo.LinkPurchaseInvoice(pw.Id, 71, S("FV 71"), items, S("ewa")); }),
              Format(S("Dokument %s nie jest przyjęciem z dostawy (PZ bez faktury)."), StockDocumentNumber(pw)));
    EXPECT_EQ(ErrorOf([&] { Repo.LinkPurchaseInvoice(pz.Id, 0, S("FV 71"), items, S("ewa")); }), S("Wybierz fakturę zakupu."));
    EXPECT_EQ(ErrorOf([&] { Repo.LinkPurchaseInvoice(9999, 71, S("FV 71"), items, S("ewa")); }),
              S("Nie znaleziono dokumentu magazynowego (id 9999) - mógł zostać usunięty."));
    // Neither set holds STOCK:edycja. Invoice 70 is already attached to this receipt and could be
    // attached again, so the refusal comes from the missing right and not from a conflicting
    // invoice.
    for (const QStringList& granted : {QStringList{S("STOCK:podglad"), S("STOCK:dodawanie")}, QStringList{}}) {
        SCOPED_TRACE(granted.join(u',').toStdString());
        SignInWith(granted);
        EXPECT_FALSE(ErrorOf([&] { Repo.LinkPurchaseInvoice(pz.Id, 70, S("FV 70/2026"), items, S("ewa")); }).isEmpty());
        EXPECT_FALSE(ErrorOf([&] { Repo.UnlinkPurchaseInvoice(Company, 70); }).isEmpty());
    }
    SignInAdmin();
    EXPECT_EQ(Dump(), before);

    // The edit right alone is enough to link.
    SignInWith({S("STOCK:edycja")});
    Repo.LinkPurchaseInvoice(pz.Id, 70, QString(300, u'N'), items, S("ewa"));
    // A number longer than 256 characters is cut to its first 256, not refused.
    EXPECT_EQ(Reread(pz.Id).PurchaseInvoiceNumber, QString(256, u'N'));
    Repo.LinkPurchaseInvoice(pz.Id, 70, S("  FV\t 70 /  2026 "), items, S("ewa"));
    // Outer whitespace is dropped and each inner run, tabs included, becomes one space.
    EXPECT_EQ(Reread(pz.Id).PurchaseInvoiceNumber, S("FV 70 / 2026"));
    Repo.LinkPurchaseInvoice(pz.Id, 70, S("    "), items, S("ewa"));
    // A blank number is stored as NULL. The query reads the column directly because COALESCE tells
    // NULL from an empty string.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COALESCE(numer_faktury_zakupu, 'NULL') FROM magazyn_dokument WHERE id = %1").arg(pz.Id)), S("NULL"));
}

TEST_F(TStockDeliveryReceiptTest, DetachedReceiptsWaitAgainWithTheirPrices)
{
    // Created out of date order, so sorting by id would give later, first, other and fail the
    // check below.
    const TStockDocument later = Receipt(Day(14));
    const TStockDocument first = Receipt(Day(10));
    const TStockDocument other = Receipt(Day(12));
    // Dated before the others, so it would head the list if the kind were not filtered.
    Receipt(Day(9), K::sdkReceipt);
    EXPECT_EQ(IdsOf(Repo.GetDeliveryReceipts(Company, true, 0)), (QList<int>{first.Id, other.Id, later.Id})) << "oldest first, PZ from deliveries only";
    EXPECT_TRUE(Repo.GetDeliveryReceipts(OtherCompany, false, 0).isEmpty());

    const TStockSourceItems items = {Item(Water.Id, "2", "3.00")};
    Repo.LinkPurchaseInvoice(first.Id, 80, S("FV 80"), items, S("ewa"));
    Repo.LinkPurchaseInvoice(later.Id, 80, S("FV 80"), items, S("ewa"));
    Repo.LinkPurchaseInvoice(other.Id, 81, S("FV 81"), {}, S("ewa"));
    // The true flag asks for waiting receipts only; with false, attached ones are listed too.
    EXPECT_EQ(IdsOf(Repo.GetDeliveryReceipts(Company, true, 0)), QList<int>{});
    EXPECT_EQ(IdsOf(Repo.GetDeliveryReceipts(Company, false, 0)), (QList<int>{first.Id, other.Id, later.Id}));
    // Given an invoice id, the waiting flag no longer hides attached receipts.
    EXPECT_EQ(IdsOf(Repo.GetDeliveryReceipts(Company, true, 80)), (QList<int>{first.Id, later.Id})) << "an invoice id lists its own receipts";
    const TStockDocuments attached = Repo.GetDeliveryReceipts(Company, false, 81);
    // Stops the test here on a wrong size, since the next line indexes the first element.
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached[0].Lines.size(), 3) << "each read with its lines";

    // The result is the number of receipts detached. Id 0, an unknown invoice and another
    // company's id give 0 rather than an error.
    EXPECT_EQ(Repo.UnlinkPurchaseInvoice(Company, 0), 0);
    EXPECT_EQ(Repo.UnlinkPurchaseInvoice(Company, 82), 0);
    EXPECT_EQ(Repo.UnlinkPurchaseInvoice(OtherCompany, 80), 0) << "another company's receipts";
    // Both values are taken after linking and just before detaching, so the checks below measure
    // the detaching alone.
    const int version = Reread(first.Id).Version;
    const double purchasePrice = Repo.RequireProduct(Water.Id).PurchasePrice.ToDouble();
    EXPECT_EQ(Repo.UnlinkPurchaseInvoice(Company, 80), 2);
    // The receipt attached to invoice 81 is untouched and stays off the waiting list.
    EXPECT_EQ(IdsOf(Repo.GetDeliveryReceipts(Company, true, 0)), (QList<int>{first.Id, later.Id}));
    const TStockDocument back = Reread(first.Id);
    EXPECT_EQ(back.PurchaseInvoiceId, 0);
    EXPECT_TRUE(back.PurchaseInvoiceNumber.isEmpty());
    EXPECT_EQ(back.Version, version + 1);
    EXPECT_EQ(back.ModifiedBy, S("ewa")) << "detaching does not stamp the modifier";
    // Detaching does not bring back the received price of 1.50; the lines keep the invoice's 3.00.
    EXPECT_EQ(Prices(first.Id), S("3.0000/3.0000/4.0000"));
    EXPECT_EQ(Prices(later.Id), S("3.0000/3.0000/4.0000"));
    EXPECT_EQ(Repo.RequireProduct(Water.Id).PurchasePrice.ToDouble(), purchasePrice);
}
