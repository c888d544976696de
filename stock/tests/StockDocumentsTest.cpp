// Stock documents through the repository: signed lines and transfer twins, numbers, renumbering, the stored
// FIFO layers and costs (computed by hand), assembly and dismantling, refusals, levels at the end of a day,
// batches, rights, and two workstations issuing the last unit at once.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <gmock/gmock.h>
#include <thread>

using namespace stocktest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using K = TStockDocumentKind;

namespace {

const QString DocUser = QStringLiteral("jan");

} // namespace

// Forwards to RestoreLineBatches so that the last test can run the batch restore by itself, on
// lines that were rewritten with plain SQL.
class TStockRepositoryProbe {
public:
    static void RestoreLineBatches(TProductRepository& ARepo, const TStockLines& AFormer, int ADocumentId)
    {
        ARepo.RestoreLineBatches(AFormer, ADocumentId);
    }
};

// Adds short forms for writing and reading documents through Repo. Doc and Line return what the
// repository wrote back into its argument, so ids, numbers, signs and prices can be checked
// without another read. Other lines changed by the same save are seen only through Reread or SQL.
class TStockDocumentsTest : public TStockStoreTest {
protected:
    // Saves a header without lines and returns it with its id and sequence. A WZ gets a recipient
    // because validation refuses one without it. Warehouse 0 is the main one, so an MM needs a
    // target other than AWarehouse.
    TStockDocument Doc(K AKind, int AWarehouse = 0, int ATarget = 0, TDateTime ADate = Day(10))
    {
        TStockDocument d = NewStockDocument(Company, AKind, ADate);
        d.WarehouseId = AWarehouse;
        d.TargetWarehouseId = ATarget;
        if (AKind == K::sdkSale)
            d.Party = TStockParty::Make(0, S("Odbiorca Sp. z o.o."), QString());
        Repo.SaveDocument(d, DocUser);
        return d;
    }
    // Saves a line with the quantity as a user types it, without a sign. AId 0 adds a new line,
    // and another id rewrites that stored line. The result carries what the repository set: id,
    // position, signed quantity, role and, for an issue, the cost found.
    TStockLine Line(const TStockDocument& ADoc, int AProduct, const char* AQuantity, const char* APrice = "0", int AId = 0)
    {
        TStockLine l;
        l.Id = AId;
        l.ProductId = AProduct;
        l.Quantity = C(AQuantity);
        l.Price = C(APrice);
        Repo.SaveLine(ADoc.Id, l, DocUser);
        return l;
    }
    TStockDocument Reread(int AId)
    {
        TStockDocument d;
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion can be used only in a
        // function returning void. If the document is missing, the test is marked failed and goes
        // on with an empty document.
        EXPECT_TRUE(Repo.FindDocument(AId, d));
        return d;
    }
    // An empty scalar becomes zero, which covers a SUM over no rows, where SQL gives NULL.
    Currency Amount(const QString& ASql) { return Scalar(ASql).isEmpty() ? Currency() : C(Scalar(ASql).toUtf8().constData()); }
    // Moves the whole document of the given line with plain SQL, past the repository, so neither
    // the version nor the FIFO layers follow. Lines that need different dates must sit on
    // different documents.
    void Redate(int ALineId, TDateTime AMoment)
    {
        TDbQuery q(Db.Connection(), S("UPDATE magazyn_dokument SET data = :data WHERE id = (SELECT id_magazyn_dokument FROM magazyn_pozycja WHERE id = :id)"));
        SetParamDateTime(q, S("data"), AMoment);
        SetParamInt(q, S("id"), ALineId);
        q.ExecSQL();
    }
};

TEST_F(TStockDocumentsTest, LinesAreSignedByKindAndTransfersHaveTwins)
{
    // Stock has to be there first, because the issue and the outgoing half of the transfer would
    // otherwise be refused as a shortage.
    AddStockLine(Water.Id, C("20"), 0, C("2"));
    struct {
        K Kind;
        const char* Stored;
    } const cases[] = {{K::sdkIssue, "-5"}, {K::sdkReceipt, "5"}};
    for (const auto& c : cases) {
        // Both kinds get the same typed 5. The sign comes from the kind when the line is saved,
        // and the returned line already has it.
        const TStockLine l = Line(Doc(c.Kind), Water.Id, "5", "2");
        EXPECT_EQ(l.Quantity, C(c.Stored)) << StockDocumentKindSymbol(c.Kind).toStdString();
        EXPECT_EQ(l.Role, TStockLineRole::slrItem);
    }
    const TStockDocument mm = Doc(K::sdkTransfer, 0, Shop.Id);
    Line(mm, Water.Id, "5", "2");
    const TStockDocument read = Reread(mm.Id);
    ASSERT_EQ(read.Lines.size(), 2);
    for (const TStockLine& l : read.Lines) {
        EXPECT_EQ(l.Position, 1);
        // The two halves share position 1 and differ in role, sign and warehouse. The outgoing
        // half belongs to the source warehouse 0 and the incoming one to the shop.
        const bool out = l.Role == TStockLineRole::slrTransferOut;
        EXPECT_EQ(l.Quantity, out ? C("-5") : C("5"));
        EXPECT_EQ(l.WarehouseId, out ? 0 : Shop.Id);
    }
    const TStockDocuments listed = Repo.GetDocuments(Company, 2026, {K::sdkTransfer});
    ASSERT_EQ(listed.size(), 1);
    // The pair counts as one line in the list, while both values are filled: 5 × 2.00 in and the
    // same out.
    EXPECT_EQ(listed[0].LineCount, 1);
    EXPECT_EQ(listed[0].IncomeValue, C("10.00"));
    EXPECT_EQ(listed[0].OutcomeValue, C("10.00"));
    EXPECT_EQ(listed[0].TargetWarehouseName, Shop.Name);
    EXPECT_EQ(Repo.GetDocumentYears(Company), QList<int>{2026});
}

TEST_F(TStockDocumentsTest, NumbersRunPerKindAndYearAndTheHighestIsGivenAgain)
{
    QList<int> numbers;
    for (int i = 0; i < 3; ++i)
        numbers << Doc(K::sdkReceipt, 0, 0, Day(5, 2, 2027)).Sequence;
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    // An empty set of kinds means no filter by kind, whereas the transfer test above passes one
    // kind to narrow the list.
    const TStockDocuments year = Repo.GetDocuments(Company, 2027, {});
    ASSERT_EQ(year.size(), 3);
    Repo.DeleteDocument(year[0].Id); // newest first: PW 3/2027
    // The next number is one above the highest left for this kind and year: with 3 deleted, 1 and
    // 2 remain and 3 is given again. RW starts at 1 in the same year because it has a count of its
    // own.
    EXPECT_EQ(Doc(K::sdkReceipt, 0, 0, Day(6, 2, 2027)).Sequence, 3);
    EXPECT_EQ(Doc(K::sdkIssue, 0, 0, Day(6, 2, 2027)).Sequence, 1);
    // The document numbered 2 was not deleted and keeps its number. Only the top of the sequence
    // is used again, and existing documents are not renumbered.
    EXPECT_EQ(StockDocumentNumber(Reread(year[1].Id)), S("PW 2/2027"));
}

TEST_F(TStockDocumentsTest, DeletingATransferLineRenumbersTheRestWithTheirTwins)
{
    AddStockLine(Water.Id, C("100"));
    AddStockLine(Glass.Id, C("100"));
    const TStockDocument mm = Doc(K::sdkTransfer, 0, Wholesale.Id);
    Line(mm, Water.Id, "1");
    Line(mm, Glass.Id, "2");
    Line(mm, Water.Id, "3");
    Line(mm, Glass.Id, "4");
    // Deleting one half takes its twin along, so four pairs become three and six rows remain.
    Repo.DeleteLine(Reread(mm.Id).Lines[0].Id, DocUser); // incoming positions 2, 3, 4 remain
    const TStockDocument d = Reread(mm.Id);
    ASSERT_EQ(d.Lines.size(), 6);
    const char* expected[] = {"2", "3", "4"};
    // Positions have to close up to 1, 2, 3 with the quantities 2, 3, 4 in the old order. Counting
    // the halves catches a renumbering that treats the rows singly: the six rows would then get
    // six positions, and the pairs would fall apart.
    for (int position = 1; position <= 3; ++position) {
        int halves = 0;
        for (const TStockLine& l : d.Lines)
            if (l.Position == position) {
                ++halves;
                EXPECT_EQ(l.Quantity.Abs(), C(expected[position - 1])) << position;
            }
        EXPECT_EQ(halves, 2) << position;
    }
    // A new line comes after the three visible ones.
    EXPECT_EQ(Line(mm, Water.Id, "1").Position, 4);
}

TEST_F(TStockDocumentsTest, IssuesAreCostedFirstInFirstOut)
{
    Line(Doc(K::sdkReceipt, 0, 0, Day(10)), Glass.Id, "10", "2.00");
    Line(Doc(K::sdkReceipt, 0, 0, Day(11)), Glass.Id, "10", "3.00");
    const TStockLine wz = Line(Doc(K::sdkSale, 0, 0, Day(12)), Glass.Id, "15");
    // 10 × 2.00 + 5 × 3.00 = 35.00 over 15 = 2.3333
    EXPECT_EQ(wz.Price, C("2.3333"));
    // The issue of 15 uses up the first layer, whose row disappears, and takes 5 of the second.
    // What stays is one row with 5 pieces at 3.00, still with its own order number 2.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_partia WHERE id_towar = %1").arg(Glass.Id)), S("1"));
    EXPECT_EQ(Amount(S("SELECT ilosc FROM magazyn_partia WHERE id_towar = %1").arg(Glass.Id)), C("5"));
    EXPECT_EQ(Amount(S("SELECT cena FROM magazyn_partia WHERE id_towar = %1").arg(Glass.Id)), C("3.00"));
    EXPECT_EQ(Scalar(S("SELECT kolejnosc FROM magazyn_partia WHERE id_towar = %1").arg(Glass.Id)), S("2"));
    // The uses keep exact quantities and prices for each layer, in the order taken. The line's
    // price is only their rounded average: 2.3333 × 15 gives 34.9995, not the true cost of 35.00.
    const TStockBatchUses uses = Repo.GetLineBatches(wz.DocumentId);
    ASSERT_EQ(uses.size(), 2);
    EXPECT_EQ(uses[0].Quantity, C("10"));
    EXPECT_EQ(uses[0].Price, C("2.00"));
    EXPECT_EQ(uses[1].Quantity, C("5"));
    EXPECT_EQ(uses[1].Price, C("3.00"));
    // The receipt's price is the catalogue's last purchase price.
    EXPECT_EQ(Repo.RequireProduct(Glass.Id).PurchasePrice, C("3.00"));
}

// Correcting the price on a receipt has to run through the whole chain: the component lines that
// used it, the assembled item's line, and the item's purchase price in the catalogue.
TEST_F(TStockDocumentsTest, AssemblyCostFollowsItsComponentsReceipts)
{
    const TStockLine receipt = Line(Doc(K::sdkReceipt, 0, 0, Day(10)), Glass.Id, "10", "1.50");
    const TStockDocument kpl = Repo.SaveAssembly(Company, Tray.Id, C("3"), Day(12), QString(), false, DocUser, 0);
    // Reads the document again on each call, because the second step changes the prices of lines
    // that are already stored. An item that is not found gives an empty line, and the comparisons
    // then fail.
    auto lineOf = [&](int AProduct) {
        for (const TStockLine& l : Reread(kpl.Id).Lines)
            if (l.ProductId == AProduct)
                return l;
        return TStockLine();
    };
    struct {
        const char* Receipt;
        const char* Component;
        const char* Item;
    } const steps[] = {{"1.50", "1.5000", "3.0000"}, {"2.00", "2.0000", "4.0000"}}; // 2 × price per tray
    for (const auto& s : steps) {
        // The first step only checks the state made above. The second passes the receipt's id, so
        // the stored line is rewritten at 2.00 and no second layer appears.
        if (C(s.Receipt) != receipt.Price)
            Line(Reread(receipt.DocumentId), Glass.Id, "10", s.Receipt, receipt.Id);
        EXPECT_EQ(lineOf(Glass.Id).Quantity, C("-6"));
        EXPECT_EQ(lineOf(Glass.Id).Price, C(s.Component)) << s.Receipt;
        EXPECT_EQ(lineOf(Tray.Id).Quantity, C("3"));
        EXPECT_EQ(lineOf(Tray.Id).Price, C(s.Item)) << s.Receipt;
        EXPECT_EQ(Repo.RequireProduct(Tray.Id).PurchasePrice, C(s.Item)) << s.Receipt;
    }
}

TEST_F(TStockDocumentsTest, DismantlingSplitsTheSetsCostByValueElseByQuantity)
{
    // Components priced 0 and 0 in the catalogue split by quantity; priced 1.00 and 2.00 by value.
    struct {
        const char* PriceA;
        const char* PriceB;
        const char* UnitA; // 10.00 × weight of A / weights, per piece
        const char* UnitB;
    } const cases[] = {{"0", "0", "2.5000", "2.5000"},       // 10.00 × 1/4, 10.00 × 3/4 / 3
                       {"1.00", "2.00", "1.4286", "2.8571"}}; // 10.00 × 1/7 = 1.4286; 10.00 × 6/7 = 8.5714, / 3
    int n = 0;
    // Both cases run in one database, so n goes into codes and names and gives each case its own
    // three items. Layers and prices of the first case cannot reach the second.
    for (const auto& c : cases) {
        ++n;
        const TProduct set = AddProduct(TProductKind::pkGoods, S("TOW-01%1").arg(n), S("Komplet %1").arg(n));
        const TProduct a = AddProduct(TProductKind::pkGoods, S("TOW-02%1").arg(n), S("Część A%1").arg(n));
        const TProduct b = AddProduct(TProductKind::pkGoods, S("TOW-03%1").arg(n), S("Część B%1").arg(n));
        AddComponent(set.Id, a.Id, C("1"));
        // The recipe is 1 of A and 3 of B. With prices of 1.00 and 2.00 the weights are 1 × 1.00 =
        // 1 and 3 × 2.00 = 6, so A takes 1/7 of the set's cost. With no prices the weights are the
        // bare quantities 1 and 3.
        AddComponent(set.Id, b.Id, C("3"));
        // Catalogue prices are written with SQL, since a receipt for A or B would also create
        // stock layers. They serve only as weights; the amount that is split comes from the set's
        // receipt at 10.00.
        Exec(S("UPDATE towar SET cena_zakupu = %1 WHERE id = %2").arg(S(c.PriceA)).arg(a.Id));
        Exec(S("UPDATE towar SET cena_zakupu = %1 WHERE id = %2").arg(S(c.PriceB)).arg(b.Id));
        Line(Doc(K::sdkReceipt, 0, 0, Day(10)), set.Id, "4", "10.00");
        const TStockDocument dkp = Repo.SaveAssembly(Company, set.Id, C("1"), Day(12), QString(), true, DocUser, 0);
        struct {
            int Product;
            const char* Quantity;
            const char* Price;
        } const expected[] = {{set.Id, "-1", "10.0000"}, {a.Id, "1", c.UnitA}, {b.Id, "3", c.UnitB}};
        const TStockDocument d = Reread(dkp.Id);
        ASSERT_EQ(d.Lines.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.Lines[i].ProductId, expected[i].Product);
            EXPECT_EQ(d.Lines[i].Quantity, C(expected[i].Quantity));
            EXPECT_EQ(d.Lines[i].Price, C(expected[i].Price)) << n << " " << i;
        }
    }
}

TEST_F(TStockDocumentsTest, RefusalsHaveOneMessageEach)
{
    AddStockLine(Water.Id, C("2"));
    const TStockDocument rw = Doc(K::sdkIssue);
    const QString shortage = ErrorOf([&] { Line(rw, Water.Id, "3"); });
    EXPECT_THAT(shortage.toStdString(), StartsWith("Za mało towaru na stanie (stan nie może spaść poniżej zera): "));
    EXPECT_THAT(shortage.toStdString(), HasSubstr("potrzeba 3 szt., na stanie 2 szt."));
    // The refused line must leave no row behind, so the document is still empty and can take the
    // next line.
    EXPECT_TRUE(Reread(rw.Id).Lines.isEmpty());
    // The stored line's quantity is given back before the check.
    AddStockLine(Water.Id, C("4"));
    const TStockLine five = Line(rw, Water.Id, "5");
    // Stock is 2 + 4 = 6 and the stored line holds 5 of it, leaving 1. Changing the line to 6
    // passes only because its own 5 are returned first, which makes 6 available.
    EXPECT_EQ(Line(rw, Water.Id, "6", "0", five.Id).Quantity, C("-6"));
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("0"));

    TStockDocument stale = Reread(rw.Id);
    // Both copies carry the same version. Saving the first raises the stored one, so the second
    // save arrives with an old version and is refused, and the message names the user who saved
    // last.
    TStockDocument fresh = stale;
    fresh.Description = S("pierwszy");
    Repo.SaveDocument(fresh, S("anna"));
    stale.Description = S("drugi");
    EXPECT_EQ(ErrorOf<EProductConflictError>([&] { Repo.SaveDocument(stale, DocUser); }),
              Format(S("Dokument %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz go ponownie."), StockDocumentNumber(fresh), S("anna")));

    EXPECT_EQ(ErrorOf([&] { Doc(K::sdkAssembly); }),
              Format(S("Dokument „%s” tworzy się z receptury towaru (kompletacja)."), StockDocumentKindName(K::sdkAssembly)));

    TStockDocument pz = NewStockDocument(Company, K::sdkPurchase, Day(10));
    pz.Source = TStockSource::ssDelivery;
    pz.Party = TStockParty::Make(0, S("Dostawca"), QString());
    const QString wms = S("Przyjęcie z dostawy bez faktury (PZ z dostawy) jest tylko w magazynie z włączonym WMS - poza WMS towar bez faktury "
                          "przyjmuje się przyjęciem wewnętrznym (PW).");
    // Each attempt works on a copy, because SaveDocument writes into its argument and pz is needed
    // again for the later attempts.
    EXPECT_EQ(ErrorOf([&] { TStockDocument d = pz; Repo.SaveDocument(d, DocUser); }), wms);
    // The check is registered on the class, not on Repo, and its lambda holds this fixture's
    // pointer. It allows deliveries for the shop only, so the attempt right below still fails with
    // the main warehouse.
    TProductRepository::RegisterDeliveryCheck([this](TDbConnection&, int ACompany, int AWarehouse) { return ACompany == Company && AWarehouse == Shop.Id; });
    EXPECT_EQ(ErrorOf([&] { TStockDocument d = pz; Repo.SaveDocument(d, DocUser); }), wms);
    pz.WarehouseId = Shop.Id;
    Repo.SaveDocument(pz, DocUser);
    // Takes the check off again before the fixture goes away. Left registered, it would be called
    // by a later test's save with a pointer to a destroyed object.
    TProductRepository::RegisterDeliveryCheck({});
    EXPECT_NE(pz.Id, 0);
}

TEST_F(TStockDocumentsTest, OfTwoWorkstationsIssuingTheLastUnitOneGetsTheShortage)
{
    AddStockLine(Water.Id, C("1"));
    const TStockDocument first = Doc(K::sdkIssue);
    const TStockDocument second = Doc(K::sdkIssue);
    std::unique_ptr<TDbConnection> other = Db.OpenConnection();
    TProductRepository otherRepo(other.get());
    QString otherError;
    // The thread starts inside the transaction but has to be joined outside it, so the pointer is
    // declared out here where both places can reach it.
    std::thread* racer = nullptr;
    // The first workstation holds its write open while the second starts the same issue.
    RunInTransaction(Db.Connection(), [&] {
        Line(first, Water.Id, "1");
        racer = new std::thread([&] {
            // The new thread gets a session user of its own with the right to add stock documents,
            // so the save is refused for the shortage and not for missing rights.
            TThreadSessionUserScope user(std::make_shared<TFixedSessionUser>(S("ewa"), QStringList{S("STOCK:dodawanie")}));
            TStockLine l;
            l.ProductId = Water.Id;
            l.Quantity = C("1");
            // An exception leaving a thread function would end the whole program, so the expected
            // one is caught and only its text kept. The main thread reads otherError after the
            // join, so both threads do not touch it at once.
            try {
                otherRepo.SaveLine(second.Id, l, S("ewa"));
            } catch (const EProductError& e) {
                otherError = e.Message();
            }
        });
        // The pause gives the second save time to run into the open transaction. The expected
        // result does not hang on it: the first line is written before the thread starts, so a
        // late second save finds no stock either.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // The join comes after the transaction has ended. Inside it the two could wait for each other,
    // the thread for the open write and the transaction for the thread.
    racer->join();
    delete racer;
    EXPECT_THAT(otherError.toStdString(), StartsWith("Za mało towaru na stanie"));
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("0"));
}

TEST_F(TStockDocumentsTest, StockAtTheEndOfADay)
{
    const int late = AddStockLine(Water.Id, C("5"), 0, C("2"));
    // 23:59 on the 20th still belongs to that day, while midnight of the 21st, set just below,
    // does not. The two moments sit on either side of the boundary.
    Redate(late, Day(20) + EncodeTime(23, 59, 0, 0));
    const int next = AddStockLine(Water.Id, C("7"), 0, C("2"));
    Redate(next, Day(21));
    const int zeroIn = AddStockLine(Glass.Id, C("3"));
    const int zeroOut = AddStockLine(Glass.Id, C("-3"));
    const int negative = AddStockLine(Tray.Id, C("-2"), Shop.Id);
    for (int id : {zeroIn, zeroOut, negative})
        Redate(id, Day(19));
    Exec(S("UPDATE towar SET cena_zakupu = 1.25 WHERE id = %1").arg(Tray.Id));

    // Warehouse -1 takes all warehouses together. The shop's shortage of Tray is therefore listed
    // too: negative stock is shown and only a sum of zero is left out.
    const TProducts all = Repo.GetStockAt(Company, Day(20), -1);
    ASSERT_EQ(all.size(), 2); // Glass sums to 0
    for (const TProduct& p : all) {
        EXPECT_TRUE(p.HasFifoValue);
        if (p.Id == Water.Id) {
            EXPECT_EQ(p.Stock, C("5"));
            // Water's value comes from its layers, 5 × 2.00, and its price is that value over the
            // quantity. Tray has no layer to take a cost from, so its price is the catalogue's
            // 1.25 set above.
            EXPECT_EQ(p.FifoValue, C("10.00"));
            EXPECT_EQ(p.PurchasePrice, C("2.0000"));
        } else {
            EXPECT_EQ(p.Id, Tray.Id);
            EXPECT_EQ(p.Stock, C("-2"));
            EXPECT_EQ(p.PurchasePrice, C("1.25"));
        }
    }
    // One day later the second receipt counts as well, 5 + 7. Warehouse 0 leaves Tray out, since
    // its line is in the shop.
    EXPECT_EQ(Repo.GetStockAt(Company, Day(21), 0)[0].Stock, C("12"));

    const QList<TWarehouseStock> byWarehouse = Repo.GetWarehouseStockAt(Company, Day(20));
    ASSERT_EQ(byWarehouse.size(), 2);
    EXPECT_EQ(byWarehouse[0].WarehouseName, MainWarehouseName);
    EXPECT_EQ(byWarehouse[1].WarehouseName, Shop.Name);

    const TStockMovements moves = Repo.GetMovements(Water.Id);
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves.last().Balance, Repo.StockOf(Water.Id, 0, -1));
    EXPECT_EQ(Repo.StockOf(Tray.Id, 0, 0), C("0"));
    // All five lines are returned whatever their date, including the two of Glass that cancel out.
    // Turnover lists movements and not balances.
    EXPECT_EQ(Repo.GetTurnoverMovements(Company, 0, -1).size(), 5);
}

TEST_F(TStockDocumentsTest, BatchesAreSplitSetAndListed)
{
    const TStockDocument pw = Doc(K::sdkReceipt);
    const TStockLine ten = Line(pw, Glass.Id, "10", "2");
    Line(pw, Water.Id, "1", "2");
    // The parts must add up to the line exactly, and 4 + 5 falls short of 10. The split below
    // starts again from the whole line of 10.
    EXPECT_EQ(ErrorOf([&] {
                  Repo.SplitLineBatches(ten.Id, {TStockLineBatchSplit::Make(C("4"), S("A"), 0), TStockLineBatchSplit::Make(C("5"), S("B"), 0)}, DocUser);
              }),
              S("Suma ilości partii (9) musi być równa ilości pozycji (10)."));
    Repo.SplitLineBatches(ten.Id, {TStockLineBatchSplit::Make(C("4"), S(" A1 "), 0), TStockLineBatchSplit::Make(C("6"), S("B2"), Day(1, 6))}, DocUser);
    const TStockDocument split = Reread(pw.Id);
    // The first part stays at position 1, the second goes in right behind it, and Water moves from
    // 2 to 3. The batch name is stored trimmed, and a line that was not split keeps an empty one.
    ASSERT_EQ(split.Lines.size(), 3);
    struct {
        int Position;
        const char* Quantity;
        const char* Batch;
    } const expected[] = {{1, "4", "A1"}, {2, "6", "B2"}, {3, "1", ""}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(split.Lines[i].Position, expected[i].Position);
        EXPECT_EQ(split.Lines[i].Quantity, C(expected[i].Quantity));
        EXPECT_EQ(split.Lines[i].Batch, S(expected[i].Batch));
    }
    EXPECT_EQ(split.Lines[1].Expiry, Day(1, 6));

    // On a transfer the request goes to the outgoing half.
    const TStockDocument mm = Doc(K::sdkTransfer, 0, Shop.Id);
    const TStockLine in = Line(mm, Glass.Id, "2");
    Repo.SetLineBatch(in.Id, QString(), 0, split.Lines[1].Id, DocUser);
    for (const TStockLine& l : Reread(mm.Id).Lines)
        EXPECT_EQ(l.BatchLineId, l.Role == TStockLineRole::slrTransferOut ? split.Lines[1].Id : 0);
    // The layer that reaches the shop keeps the batch and the document number of the original
    // receipt, not those of the transfer, so goods can be traced back after a move.
    const TStockBatches shop = Repo.GetBatches(Company, Glass.Id, Shop.Id);
    ASSERT_EQ(shop.size(), 1);
    EXPECT_EQ(shop[0].Batch, S("B2"));
    EXPECT_EQ(shop[0].DocumentNumber, StockDocumentNumber(pw));

    Exec(S("INSERT INTO magazyn_partia (id_towar, id_magazyn, id_pozycja_przychodu, id_dokument, cena, ilosc, kolejnosc) VALUES (%1, 0, 0, 0, 1, 3, 1)")
             .arg(Transport.Id));
    const TStockBatches opening = Repo.GetBatches(Company, Transport.Id, -1);
    ASSERT_EQ(opening.size(), 1);
    EXPECT_TRUE(opening[0].DocumentNumber.isEmpty());
    EXPECT_EQ(opening[0].WarehouseName, MainWarehouseName);
}

TEST_F(TStockDocumentsTest, ViewRightAloneWritesNothing)
{
    // The document is saved before the rights are cut, so adding a line and deleting have
    // something to act on and fail for the missing right only.
    const TStockDocument pw = Doc(K::sdkReceipt);
    const QString documents = Scalar(S("SELECT COUNT(*) FROM magazyn_dokument"));
    SignInWith({S("STOCK:podglad")});
    TStockDocument d = NewStockDocument(Company, K::sdkReceipt, Day(10));
    EXPECT_FALSE(ErrorOf([&] { Repo.SaveDocument(d, DocUser); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { Line(pw, Water.Id, "1"); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { Repo.DeleteDocument(pw.Id); }).isEmpty());
    // An error alone would not prove that nothing was written, so the row counts are compared too.
    // The document count also shows that the delete had no effect.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument")), documents);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_pozycja")), S("0"));
}

TEST_F(TStockDocumentsTest, AnOrderIssueRealisesNoMoreThanTheOrderLeft)
{
    Exec(S("INSERT INTO zamowienie (id_firma, rodzaj, rok, numer_kolejny, data, kontrahent_nazwa, anulowane, utworzyl, data_utworzenia, wersja) "
           "VALUES (%1, 1, 2026, 7, '2026-01-05 00:00:00.000', 'Odbiorca', 0, 'jan', '2026-01-05 00:00:00.000', 0)")
             .arg(Company));
    const int order = Scalar(S("SELECT MAX(id) FROM zamowienie")).toInt();
    Exec(S("INSERT INTO zamowienie_pozycja (id_zamowienie, kolejnosc, id_towar, ilosc, cena) VALUES (%1, 1, %2, 8, 2)").arg(order).arg(Water.Id));
    const int orderLine = Scalar(S("SELECT MAX(id) FROM zamowienie_pozycja")).toInt();
    // 2 of the 8 were already taken by an earlier issue.
    Exec(S("INSERT INTO zamowienie_realizacja (id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc) "
           "VALUES (%1, 2, 999, 'FV 1/2026', '2026-01-06 00:00:00.000', 2)")
             .arg(orderLine));
    AddStockLine(Water.Id, C("20"), 0, C("1.50"));
    TStockDocument wz = NewStockDocument(Company, K::sdkSale, Day(10));
    wz.Party = TStockParty::Make(0, S("Odbiorca"), QString());
    wz.OrderId = order;
    Repo.SaveDocument(wz, DocUser);
    EXPECT_EQ(wz.OrderNumber, S("ZK 7/2026"));
    // The issue may be larger than the order: all 10 leave the stock, but only 8 - 2 = 6 count as
    // realised.
    const TStockLine line = Line(wz, Water.Id, "10");
    EXPECT_EQ(line.Price, C("1.50"));
    // A lambda, because the sum is needed again after each change. The filter on zrodlo and
    // document id leaves out the earlier issue's row, which has zrodlo 2.
    auto realised = [&] { return Amount(S("SELECT SUM(ilosc) FROM zamowienie_realizacja WHERE zrodlo = 1 AND id_dokument = %1").arg(wz.Id)); };
    EXPECT_EQ(realised(), C("6"));
    Line(wz, Water.Id, "4", "0", line.Id);
    // The issue's own realisation is replaced, not added to: with 4 pieces now on the line the sum
    // falls from 6 to 4.
    EXPECT_EQ(realised(), C("4"));
    Repo.DeleteDocument(wz.Id);
    // Deleting the issue removes its own realisation row and leaves the earlier one, and the goods
    // return to stock.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM zamowienie_realizacja")), S("1"));
    EXPECT_EQ(Repo.StockOf(Water.Id, 0, -1), C("20"));
}

TEST_F(TStockDocumentsTest, ADateChangeRevaluesAndADeleteMayNotLeaveStockBelowZero)
{
    const TStockDocument early = Doc(K::sdkReceipt, Shop.Id, 0, Day(10));
    Line(early, Glass.Id, "10", "2.00");
    TStockDocument late = Doc(K::sdkReceipt, Shop.Id, 0, Day(12));
    Line(late, Glass.Id, "10", "4.00");
    const TStockLine rw = Line(Doc(K::sdkIssue, Shop.Id, 0, Day(13)), Glass.Id, "16");
    EXPECT_EQ(rw.Price, C("2.7500")); // (10 × 2.00 + 6 × 4.00) / 16
    // Deleting the first receipt would leave 20 - 16 - 10 below zero in the shop.
    const QString shortage = ErrorOf([&] { Repo.DeleteDocument(early.Id); });
    EXPECT_THAT(shortage.toStdString(), HasSubstr("potrzeba 10 szt., na stanie 4 szt. (Sklep firmowy)"));
    EXPECT_EQ(Reread(early.Id).Lines.size(), 1);
    // The later receipt moved before the first: the issue takes its layer first.
    late.Date = Day(9);
    // This copy was made before its line was added and holds no lines, yet the stored line
    // survives: saving a document writes the header and does not replace lines.
    Repo.SaveDocument(late, DocUser);
    EXPECT_EQ(late.Version, 1);
    EXPECT_EQ(Reread(rw.DocumentId).Lines[0].Price, C("3.2500")); // (10 × 4.00 + 6 × 2.00) / 16
    EXPECT_EQ(Repo.RequireProduct(Glass.Id).PurchasePrice, C("2.00")); // the latest receipt by date
}

TEST_F(TStockDocumentsTest, ARequestForADeletedReceiptIsLetGoAtTheNextRebuild)
{
    const TStockDocument pw = Doc(K::sdkReceipt);
    const TStockLine receipt = Line(pw, Glass.Id, "5", "2");
    Repo.SetLineBatch(receipt.Id, S("  L  7 "), Day(1, 9), 0, DocUser);
    const TStockLine issue = Line(Doc(K::sdkIssue), Glass.Id, "1");
    Repo.SetLineBatch(issue.Id, QString(), 0, receipt.Id, DocUser);
    const TStockDocument read = Reread(pw.Id);
    EXPECT_EQ(read.Lines[0].Batch, S("L 7"));
    EXPECT_EQ(read.Lines[0].Expiry, Day(1, 9));
    EXPECT_EQ(Reread(issue.DocumentId).Lines[0].BatchLineId, receipt.Id);
    // A requested batch must be a receipt of the same item. The issue's own line takes goods out,
    // so it cannot serve as one.
    EXPECT_EQ(ErrorOf([&] { Repo.SetLineBatch(issue.Id, QString(), 0, issue.Id, DocUser); }),
              S("Wskazana partia nie jest przychodem tego towaru - wybierz partię z listy."));
    // A source rewrites the receipt: its line comes back with a new id.
    Exec(S("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = %1").arg(pw.Id));
    Exec(S("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) VALUES (%1, 1, %2, 5, 2, 1)").arg(pw.Id).arg(Glass.Id));
    RunInTransaction(Db.Connection(), [&] { Repo.RebuildFifo({0, Glass.Id, Glass.Id}); });
    // The rebuild clears the dead request instead of failing on it. The issue is still costed,
    // from the layer of the new line, which leaves one use.
    EXPECT_EQ(Reread(issue.DocumentId).Lines[0].BatchLineId, 0);
    EXPECT_EQ(Repo.GetLineBatches(issue.DocumentId).size(), 1);
}

TEST_F(TStockDocumentsTest, ANewPurchasePriceRevaluesWhatWasTakenWithoutStock)
{
    // Nothing was in stock, so there is no layer to cost from and the line is valued at the
    // catalogue price. A new purchase price therefore has to reach lines that are already stored.
    const int taken = AddStockLine(Glass.Id, C("-3"));
    TProduct glass = Repo.RequireProduct(Glass.Id);
    glass.PurchasePrice = C("5.00");
    Repo.SaveProduct(glass, DocUser);
    EXPECT_EQ(Amount(S("SELECT cena FROM magazyn_pozycja WHERE id = %1").arg(taken)), C("5.0000"));
    EXPECT_EQ(Scalar(S("SELECT brak FROM magazyn_rozchod_partii WHERE id_pozycja = %1").arg(taken)), S("1"));
    // A change of the name alone leaves the layers as they are.
    Exec(S("DELETE FROM magazyn_rozchod_partii"));
    glass = Repo.RequireProduct(Glass.Id);
    glass.Name = S("Szklanka 300 ml");
    Repo.SaveProduct(glass, DocUser);
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_rozchod_partii")), S("0"));
}

TEST_F(TStockDocumentsTest, RewrittenLinesTakeTheirFormerBatchesAndRequests)
{
    const TStockDocument pw = Doc(K::sdkReceipt);
    const TStockLine first = Line(pw, Glass.Id, "5", "2");
    const TStockLine second = Line(pw, Glass.Id, "3", "2");
    Repo.SetLineBatch(first.Id, S("L1"), Day(1, 9), 0, DocUser);
    Repo.SetLineBatch(second.Id, S("L2"), 0, 0, DocUser);
    const TStockLine issue = Line(Doc(K::sdkIssue), Glass.Id, "1");
    Repo.SetLineBatch(issue.Id, QString(), 0, second.Id, DocUser);
    // The former lines have to be read before the delete, since their batches, expiry dates and
    // ids are found nowhere else afterwards.
    const TStockLines former = Reread(pw.Id).Lines;
    // A source rewrites the receipt with new lines of the same item.
    Exec(S("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = %1").arg(pw.Id));
    // The new lines have 4 pieces each instead of 5 and 3, so quantities cannot pair them with the
    // former ones. The same item in the same order does: the first takes L1 and the second L2.
    for (int position : {1, 2})
        Exec(S("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) VALUES (%1, %2, %3, 4, 2, 1)")
                 .arg(pw.Id)
                 .arg(position)
                 .arg(Glass.Id));
    TStockRepositoryProbe::RestoreLineBatches(Repo, former, pw.Id);
    const TStockLines lines = Reread(pw.Id).Lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Batch, S("L1"));
    EXPECT_EQ(lines[0].Expiry, Day(1, 9));
    EXPECT_EQ(lines[1].Batch, S("L2"));
    EXPECT_EQ(lines[1].Expiry, 0);
    // The issue's request follows its receipt to the new line.
    EXPECT_EQ(Reread(issue.DocumentId).Lines[0].BatchLineId, lines[1].Id);
    // No row may keep a negative id_partia once the restore is done; a request ends as 0 or as the
    // id of a stored line.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_pozycja WHERE id_partia < 0")), S("0"));
}
