/*
 * Checks the fast stock valuation in two ways: small histories with results worked out by hand,
 * and a thousand random ones compared with the step-by-step run. The fixed cases build moves with
 * Move and Transfer and pass them through RunBoth, which runs both implementations and hands on
 * the fast result for the specific checks. RandomHistory draws its moves from a seeded generator,
 * and its test compares slices, allocations and costs in full. The last test stands apart and
 * covers batch records, their texts and their validation.
 */
#include "stock/uStockFifo.h"

#include "stock/tests/StockFifoLiteral.h"
#include "stock/tests/StockTestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using stocktest::C;
using stocktest::S;
using K = TStockDocumentKind;

// A line of document ADocument on day ADay; the line id is the document id times 10 plus the position.
TFifoMove Move(int ADocument, K AKind, int ADay, const char* AQuantity, const char* APrice = "0", int AWarehouse = 0, int APosition = 1)
{
    TFifoMove m;
    m.LineId = ADocument * 10 + APosition;
    m.DocumentId = ADocument;
    m.Kind = AKind;
    // ADay is added to 1 January, so day 2 is 3 January.
    m.Date = EncodeDate(2026, 1, 1) + ADay + 0.5;  // the time of day never counts
    m.Position = APosition;
    m.WarehouseId = AWarehouse;
    m.Quantity = C(AQuantity);
    m.Price = C(APrice);
    return m;
}

// The two halves of an MM line: out of AFrom, into ATo.
void Transfer(TFifoMoves& AMoves, int ADocument, int ADay, const char* AQuantity, int AFrom, int ATo)
{
    // Both halves share the document and position 1, the key by which the incoming half finds the
    // layers taken. Their line ids end in 1 (in) and 9 (out). The incoming half is pushed first,
    // so the run has to put the halves in order itself.
    TFifoMove in = Move(ADocument, K::sdkTransfer, ADay, AQuantity, "0", ATo);
    TFifoMove out = in;
    out.LineId = ADocument * 10 + 9;
    out.Quantity = -in.Quantity;
    out.WarehouseId = AFrom;
    out.Role = TStockLineRole::slrTransferOut;
    AMoves.push_back(in);
    AMoves.push_back(out);
}

// Opening stock is priced at 1.5 throughout, a shortage at 3 unless the caller says otherwise. The
// EXPECT checks do not stop the test, so a case still reaches its own numbers when the two runs
// differ.
TFifoResult RunBoth(const TFifoMoves& AMoves, bool ATrack = false, const char* AShortage = "3", TDateTime ACutoff = 0)
{
    const TFifoResult fast = TStockFifo::Run(AMoves, ATrack, C("1.5"), C(AShortage), ACutoff);
    const TFifoResult literal = stocktest::TLiteralFifo::Run(AMoves, ATrack, C("1.5"), C(AShortage), ACutoff);
    EXPECT_EQ(fast.Slices, literal.Slices);
    EXPECT_EQ(fast.Allocations, literal.Allocations);
    EXPECT_EQ(fast.Costs, literal.Costs);
    return fast;
}

// A source of 0 means no receipt line: a shortage, or goods from opening stock.
struct TAlloc { int line; int source; const char* quantity; const char* price; bool shortage; };

void ExpectAllocations(const TFifoResult& AResult, std::initializer_list<TAlloc> AExpected, const char* AWhat)
{
    // A wrong count ends this helper at once, which keeps the index below within bounds; the
    // calling test carries on.
    ASSERT_EQ(AResult.Allocations.size(), AExpected.size()) << AWhat;
    std::size_t i = 0;
    for (const TAlloc& e : AExpected) {
        // The index is raised here, so the messages number the rows from 1.
        const TFifoAllocation& a = AResult.Allocations[i++];
        EXPECT_EQ(a.LineId, e.line) << AWhat << " #" << i;
        EXPECT_EQ(a.SourceLineId, e.source) << AWhat << " #" << i;
        EXPECT_EQ(a.Quantity, C(e.quantity)) << AWhat << " #" << i;
        EXPECT_EQ(a.Price, C(e.price)) << AWhat << " #" << i;
        EXPECT_EQ(a.Shortage, e.shortage) << AWhat << " #" << i;
    }
}

Currency CostOf(const TFifoResult& AResult, int ALine)
{
    Currency price;
    EXPECT_TRUE(AResult.CostOf(ALine, price)) << ALine;
    return price;
}

TEST(StockFifo, IssuesTakeTheOldestLayersFirst)
{
    // PW 10 at 2.00, PW 10 at 3.00, WZ 15: 10 x 2 + 5 x 3 = 35 / 15 = 2.3333.
    const TFifoResult r = RunBoth({Move(3, K::sdkSale, 3, "-15"), Move(2, K::sdkReceipt, 2, "10", "3"), Move(1, K::sdkReceipt, 1, "10", "2")});
    // The moves go in newest first, so these rows also show that the run sorts by day.
    ExpectAllocations(r, {{31, 11, "10", "2", false}, {31, 21, "5", "3", false}}, "WZ 15");
    EXPECT_EQ(CostOf(r, 31), C("2.3333"));
    ASSERT_EQ(r.Slices.size(), 1u);
    EXPECT_EQ(r.Slices[0].Quantity, C("5"));
    EXPECT_EQ(r.Slices[0].Price, C("3"));
    // The second receipt keeps its number after the first layer is used up; layers are not
    // renumbered.
    EXPECT_EQ(r.Slices[0].Sequence, 2);
    EXPECT_EQ(r.Slices[0].SourceLineId, 21);
    EXPECT_EQ(r.Slices[0].SourceDate, EncodeDate(2026, 1, 3));
    // -1 asks for all warehouses together, 0 for warehouse 0 alone: 5 x 3 = 15.
    EXPECT_EQ(r.Quantity(-1), C("5"));
    EXPECT_EQ(r.Value(0), C("15"));
    Currency none;
    // A receipt has no cost entry: the call returns false and leaves the variable at zero.
    EXPECT_FALSE(r.CostOf(11, none));
    EXPECT_EQ(none, Currency());

    // A WZ and a PW on one day: the PW comes first whatever the document ids; a return becomes a layer at its price.
    const TFifoResult sameDay = RunBoth({Move(1, K::sdkSale, 1, "-4"), Move(2, K::sdkReceipt, 1, "4", "7"), Move(3, K::sdkSale, 2, "2", "6.5")});
    ExpectAllocations(sameDay, {{11, 21, "4", "7", false}}, "same day");
    ASSERT_EQ(sameDay.Slices.size(), 1u);
    EXPECT_EQ(sameDay.Slices[0].Price, C("6.5"));
    EXPECT_EQ(sameDay.Costs.size(), 1u) << "no cost for a return";
}

TEST(StockFifo, ShortagesAreRepricedByLaterStock)
{
    // The layer field is the quantity left in stock, or nullptr when no layer may remain.
    struct Case { const char* what; const char* receipt; std::initializer_list<TAlloc> allocations; const char* cost; const char* layer; };
    const Case cases[] = {
        // WZ 5 without stock at 3.00, then PW 8 at 4.00: the debt is paid, 3 remain, the WZ costs 4.
        {"PW of 8", "8", {{11, 21, "5", "4", false}}, "4", "3"},
        // PW of 2 only: 3 short at 3.00 and 2 at 4.00 = 17 / 5 = 3.4; a debt of 3 stays.
        {"PW of 2", "2", {{11, 0, "3", "3", true}, {11, 21, "2", "4", false}}, "3.4", nullptr},
    };
    for (const auto& c : cases) {
        const TFifoResult r = RunBoth({Move(1, K::sdkSale, 1, "-5"), Move(2, K::sdkReceipt, 2, c.receipt, "4")});
        ExpectAllocations(r, c.allocations, c.what);
        EXPECT_EQ(CostOf(r, 11), C(c.cost)) << c.what;
        if (c.layer) {
            ASSERT_EQ(r.Slices.size(), 1u) << c.what;
            EXPECT_EQ(r.Slices[0].Quantity, C(c.layer)) << c.what;
        } else {
            EXPECT_TRUE(r.Slices.empty()) << c.what;
        }
    }
    // The open debt of 3 swallows the next receipt too.
    const TFifoResult later = RunBoth({Move(1, K::sdkSale, 1, "-5"), Move(2, K::sdkReceipt, 2, "2", "4"), Move(3, K::sdkReceipt, 3, "4", "5")});
    // The debt goes 5, 3, 0: the first receipt pays 2 and the second pays 3, which leaves 1 of its
    // 4 as a layer.
    ExpectAllocations(later, {{11, 21, "2", "4", false}, {11, 31, "3", "5", false}}, "two receipts");
    EXPECT_EQ(CostOf(later, 11), C("4.6"));  // (8 + 15) / 5
    ASSERT_EQ(later.Slices.size(), 1u);
    EXPECT_EQ(later.Slices[0].Quantity, C("1"));
}

TEST(StockFifo, BatchesGoOutByExpiryAndRequestsFirst)
{
    // Each receipt is one piece at price 1, so the runs with and without batch tracking can differ
    // in the order of the rows but not in cost.
    auto receipt = [](int ADocument, int ADay, int AExpiryDay, const char* ABatch) {
        TFifoMove m = Move(ADocument, K::sdkReceipt, ADay, "1", "1");
        m.Batch = S(ABatch);
        m.Expiry = AExpiryDay == 0 ? 0 : EncodeDate(2026, 1, 1) + AExpiryDay;
        return m;
    };
    const TFifoMoves moves = {receipt(1, 1, 20, " P20 "), receipt(2, 2, 0, "P0"), receipt(3, 3, 10, "P10"), Move(4, K::sdkIssue, 4, "-3")};
    const TFifoResult tracked = RunBoth(moves, true);
    // The pieces expiring on days 10 and 20 go before the one without an expiry, although that one
    // arrived second.
    ExpectAllocations(tracked, {{41, 31, "1", "1", false}, {41, 11, "1", "1", false}, {41, 21, "1", "1", false}}, "expiry order");
    // The blanks around the batch number are trimmed when the layer is made.
    EXPECT_EQ(tracked.Allocations[1].Batch, S("P20"));
    const TFifoResult plain = RunBoth(moves, false);
    ExpectAllocations(plain, {{41, 11, "1", "1", false}, {41, 21, "1", "1", false}, {41, 31, "1", "1", false}}, "arrival order");

    // An issue asking for receipt 31 takes it first, then the usual order goes on.
    TFifoMoves requested = {Move(1, K::sdkReceipt, 1, "2", "1"), Move(2, K::sdkReceipt, 2, "2", "2"), Move(3, K::sdkReceipt, 3, "2", "3"),
                            Move(4, K::sdkSale, 4, "-3")};
    requested[3].RequestedLineId = 31;
    const TFifoResult r = RunBoth(requested, false);
    ExpectAllocations(r, {{41, 31, "2", "3", false}, {41, 11, "1", "1", false}}, "requested");
    EXPECT_EQ(CostOf(r, 41), C("2.3333"));  // 7 / 3
}

TEST(StockFifo, TransfersCarryLayersAcrossWarehouses)
{
    TFifoMoves moves = {Move(1, K::sdkReceipt, 1, "3", "2", 1), Move(2, K::sdkReceipt, 2, "5", "4", 1)};
    Transfer(moves, 3, 3, "4", 1, 2);
    const TFifoResult r = RunBoth(moves);
    // The oldest 4 of warehouse 1 (3 at 2.00 and 1 at 4.00) arrive in warehouse 2 from the MM, in a new sequence.
    ASSERT_EQ(r.Slices.size(), 3u);
    EXPECT_EQ(r.Slices[0].WarehouseId, 1);
    EXPECT_EQ(r.Slices[0].Quantity, C("4"));
    EXPECT_EQ(r.Slices[1].WarehouseId, 2);
    // A moved layer keeps the receipt line it came from but takes the document of the transfer.
    EXPECT_EQ(r.Slices[1].SourceLineId, 11);
    EXPECT_EQ(r.Slices[1].SourceDocumentId, 3);
    EXPECT_EQ(r.Slices[1].Sequence, 3);
    EXPECT_EQ(r.Slices[2].SourceLineId, 21);
    EXPECT_EQ(r.Slices[2].Quantity, C("1"));
    EXPECT_EQ(CostOf(r, 39), C("2.5"));  // (6 + 4) / 4
    EXPECT_EQ(CostOf(r, 31), C("2.5"));
    // 3 x 2 + 1 x 4 = 10 moved and 4 x 4 = 16 left behind, together the 26 received.
    EXPECT_EQ(r.Value(2), C("10"));
    EXPECT_EQ(r.Value(1), C("16"));

    // Moving 4 out of a warehouse holding 1: 1 at its price and 3 short arrive; the source's debt swallows
    // its next receipt without repricing the MM.
    TFifoMoves shortMoves = {Move(1, K::sdkReceipt, 1, "1", "2", 1), Move(4, K::sdkReceipt, 4, "5", "6", 1)};
    Transfer(shortMoves, 3, 3, "4", 1, 2);
    const TFifoResult s = RunBoth(shortMoves);
    ASSERT_EQ(s.Slices.size(), 3u);
    EXPECT_EQ(s.Slices[0].Quantity, C("1"));
    EXPECT_EQ(s.Slices[0].WarehouseId, 2);
    EXPECT_EQ(s.Slices[1].Quantity, C("3"));
    EXPECT_EQ(s.Slices[1].Price, C("3"));
    EXPECT_EQ(s.Slices[1].SourceLineId, 0);
    EXPECT_EQ(s.Slices[2].Quantity, C("2"));
    EXPECT_EQ(s.Slices[2].WarehouseId, 1);
    EXPECT_EQ(CostOf(s, 39), C("2.75"));  // (2 + 9) / 4
    EXPECT_EQ(CostOf(s, 31), C("2.75"));
}

TEST(StockFifo, OpeningStockAndCutoff)
{
    // The price of 9 on the opening lines must have no effect: openings are summed per warehouse
    // and a surplus is valued at the opening price of 1.5.
    TFifoMove a = Move(1, K::sdkReceipt, 1, "6", "9", 0);
    a.Opening = true;
    TFifoMove b = Move(2, K::sdkIssue, 1, "-2", "9", 5);
    b.Opening = true;
    const TFifoMoves moves = {a, b, Move(3, K::sdkReceipt, 2, "3", "2", 5), Move(4, K::sdkIssue, 3, "-1", "0", 0),
                              Move(5, K::sdkReceipt, 9, "10", "8", 0)};
    // The cutoff counts as the whole of day 3, so the issue of that day stays and the receipt of
    // day 9 is dropped.
    const TFifoResult r = RunBoth(moves, false, "3", EncodeDate(2026, 1, 1) + 3.9);
    ASSERT_EQ(r.Slices.size(), 2u);
    EXPECT_EQ(r.Slices[0].SourceLineId, 0);
    EXPECT_EQ(r.Slices[0].Price, C("1.5"));
    EXPECT_EQ(r.Slices[0].Quantity, C("5"));
    EXPECT_EQ(r.Slices[0].Sequence, 1);
    EXPECT_EQ(r.Slices[1].WarehouseId, 5);
    EXPECT_EQ(r.Slices[1].Quantity, C("1")) << "the opening debt of 2 took 2 of the 3";
    EXPECT_EQ(r.Value(-1), C("9.5"));  // 5 x 1.5 + 1 x 2
    // Paying the opening debt in warehouse 5 leaves no allocation, so the issue's row stands
    // alone; its source 0 is the opening layer.
    ExpectAllocations(r, {{41, 0, "1", "1.5", false}}, "opening");
    // The receipt of day 9 adds 10 x 8 = 80 to the 9.5.
    EXPECT_EQ(RunBoth(moves).Value(-1), C("89.5")) << "without the cutoff the receipt of day 9 counts";
}

// Random histories of one item: receipts, issues, returns, transfers, batches, requests, openings and cutoffs.
TFifoMoves RandomHistory(std::mt19937& ARandom, bool& ATrack, TDateTime& ACutoff)
{
    // The choices draw from one generator in turn, so adding or moving a pick changes the
    // histories that follow. The distribution and std::shuffle are implementation-defined, so the
    // same seed can give other histories with another standard library.
    auto pick = [&](int ALow, int AHigh) { return std::uniform_int_distribution<int>(ALow, AHigh)(ARandom); };
    ATrack = pick(0, 1) == 1;
    const int documents = pick(1, 30);
    TFifoMoves moves;
    std::vector<int> receiptLines;
    for (int d = 1; d <= documents; ++d) {
        const int day = pick(0, 12);
        const int kind = pick(0, 9);
        const int lines = pick(1, 3);
        for (int p = 1; p <= lines; ++p) {
            // Zero can come up too, which exercises the dropping of empty moves.
            const Currency quantity = Currency::FromRaw(pick(0, 80000));
            const Currency price = Currency::FromRaw(pick(0, 99999));
            const int warehouse = pick(0, 2);
            TFifoMove m;
            m.LineId = d * 10 + p;
            m.DocumentId = d;
            m.Date = EncodeDate(2026, 2, 1) + day + pick(0, 9) / 10.0;
            m.Position = p;
            m.WarehouseId = warehouse;
            m.Price = price;
            if (kind <= 3) {  // PW, PZ, with batches now and then
                m.Kind = kind % 2 ? K::sdkPurchase : K::sdkReceipt;
                m.Quantity = quantity;
                if (pick(0, 2) == 0)
                    m.Batch = QStringLiteral(" L%1 ").arg(pick(1, 5));
                if (pick(0, 2) != 0)
                    m.Expiry = EncodeDate(2026, 6, 1) + pick(0, 4) + 0.25;
                m.Opening = pick(0, 9) == 0;
                // The list also takes in lines that become opening stock, fall after the cutoff or
                // are dated after the issue. A request can therefore name a line that has no
                // layer, and the usual order must then apply.
                receiptLines.push_back(m.LineId);
            } else if (kind <= 6) {  // RW, WZ, a return now and then, a requested receipt now and then
                m.Kind = kind == 4 ? K::sdkIssue : K::sdkSale;
                m.Quantity = pick(0, 6) == 0 ? quantity : -quantity;
                if (!receiptLines.empty() && pick(0, 2) == 0)
                    m.RequestedLineId = receiptLines[static_cast<std::size_t>(pick(0, static_cast<int>(receiptLines.size()) - 1))];
                m.Opening = pick(0, 14) == 0;
            } else if (kind <= 8) {  // MM halves
                m.Kind = K::sdkTransfer;
                m.Quantity = quantity;
                // Adding 1 or 2 modulo 3 never gives the source warehouse back.
                m.WarehouseId = (warehouse + pick(1, 2)) % 3;
                TFifoMove out = m;
                // Positions run from 1 to 3, so outgoing ids end in 6 to 8 and cannot clash with
                // the incoming ones.
                out.LineId = d * 10 + 5 + p;
                out.Quantity = -quantity;
                out.WarehouseId = warehouse;
                out.Role = TStockLineRole::slrTransferOut;
                if (!receiptLines.empty() && pick(0, 3) == 0)
                    out.RequestedLineId = receiptLines.front();
                moves.push_back(out);
                if (pick(0, 9) == 0)
                    continue;  // an MM half without its twin
            } else {  // KPL: the item assembled or consumed
                m.Kind = K::sdkAssembly;
                m.Role = pick(0, 1) ? TStockLineRole::slrItem : TStockLineRole::slrComponent;
                m.Quantity = m.Role == TStockLineRole::slrItem ? quantity : -quantity;
            }
            moves.push_back(m);
        }
    }
    // Line ids are unique within a history, so the sort leaves no ties and the shuffle must not
    // affect the result.
    std::shuffle(moves.begin(), moves.end(), ARandom);
    ACutoff = pick(0, 2) == 0 ? EncodeDate(2026, 2, 1) + pick(0, 12) + 0.5 : 0;
    return moves;
}

TEST(StockFifo, RandomHistoriesAgreeWithTheRulesAsWritten)
{
    std::mt19937 random(20260102);
    int withShortage = 0, withRequests = 0;
    for (int history = 0; history < 1000; ++history) {
        bool track = false;
        TDateTime cutoff = 0;
        const TFifoMoves moves = RandomHistory(random, track, cutoff);
        const TFifoResult fast = TStockFifo::Run(moves, track, C("1.2345"), C("2.5"), cutoff);
        const TFifoResult literal = stocktest::TLiteralFifo::Run(moves, track, C("1.2345"), C("2.5"), cutoff);
        // ASSERT stops at the first history that differs, and the message gives its number.
        ASSERT_EQ(fast.Slices, literal.Slices) << "history " << history;
        ASSERT_EQ(fast.Allocations, literal.Allocations) << "history " << history;
        ASSERT_EQ(fast.Costs, literal.Costs) << "history " << history;
        for (const TFifoAllocation& a : fast.Allocations)
            withShortage += a.Shortage;
        // This counts moves that carry a request, whether or not the requested line had stock.
        for (const TFifoMove& m : moves)
            withRequests += m.RequestedLineId != 0;
    }
    // The histories reach the paths they are meant to compare.
    EXPECT_GT(withShortage, 100);
    EXPECT_GT(withRequests, 100);
}

TEST(StockFifo, BatchRecordsAndTheirTexts)
{
    TStockBatch b;
    b.Code = S("A1");
    b.Name = S("Mleko");
    b.UnitName = S("l");
    b.SourceLineId = 5;
    b.DocumentNumber = S("PZ 3/2026");
    b.Date = EncodeDate(2026, 2, 3);
    b.Batch = S("L7");
    b.Expiry = EncodeDate(2026, 3, 1);
    b.Quantity = C("1234.5");
    b.Price = C("2.0001");
    EXPECT_EQ(b.Caption(), S("partia L7, ważna do 01.03.2026 (PZ 3/2026 z 03.02.2026) - 1 234,5 l"));
    EXPECT_EQ(b.Value(), C("2469.12"));  // 2469.12345
    EXPECT_EQ(b.ProductText(), S("A1 Mleko"));
    // The time of day is ignored: late on the expiry day 0 days are left and the goods still count
    // as good; they are expired from the next day.
    EXPECT_EQ(b.DaysLeft(EncodeDate(2026, 3, 1) + 0.9), 0);
    EXPECT_FALSE(b.IsExpired(EncodeDate(2026, 3, 1) + 0.9));
    EXPECT_TRUE(b.IsExpired(EncodeDate(2026, 3, 2)));
    EXPECT_EQ(b.DaysLeft(EncodeDate(2026, 3, 4)), -3);
    TStockBatch opening = b;
    opening.SourceLineId = 0;
    opening.Batch.clear();
    opening.Expiry = 0;
    opening.Quantity = C("2");
    EXPECT_EQ(opening.Caption(), S("(stan sprzed wyceny FIFO) - 2 l"));
    // Goods without an expiry get the largest 32-bit int, so they never count as expired.
    EXPECT_EQ(opening.DaysLeft(EncodeDate(2026, 3, 4)), 2147483647);
    EXPECT_FALSE(opening.IsExpired(EncodeDate(2099, 3, 4)));
    EXPECT_EQ(StockBatchesValue({b, opening}), C("2473.12"));  // + 4.0002 -> 4.00

    const TStockBatchUses uses = {{7, 1, S("L1"), EncodeDate(2026, 5, 1), C("2"), C("1"), false},
                                  {8, 1, S("L1"), 0, C("1"), C("1"), false},
                                  {7, 0, QString(), 0, C("0.5"), C("3"), true},
                                  {7, 2, S("L2"), EncodeDate(2026, 4, 1), C("1.25"), C("1"), false}};
    EXPECT_EQ(BatchUsesOfLine(uses, 7).size(), 3);
    EXPECT_EQ(BatchUsesText(BatchUsesOfLine(uses, 7)), S("L1 (2), L2 (1,25)"));
    // Rows with expiry 0 are passed over, or 0 would win as the earliest; if no row has an expiry,
    // the result is 0.
    EXPECT_EQ(EarliestExpiry(uses), EncodeDate(2026, 4, 1));
    EXPECT_EQ(EarliestExpiry(BatchUsesOfLine(uses, 8)), 0);

    struct Case { QString batch; TDateTime expiry; const char* message; };
    const Case cases[] = {
        {QString(50, u'x') + S("  "), EncodeDate(2099, 12, 31), ""},
        {QString(51, u'x'), 0, "Numer partii może mieć najwyżej 50 znaków."},
        {S("L1"), EncodeDate(2100, 1, 1), "Data ważności jest nieprawidłowa."},
        {S("L1"), EncodeDate(1999, 12, 31), "Data ważności jest nieprawidłowa."},
        {S("L1"), EncodeDate(2000, 1, 1), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateBatch(c.batch, c.expiry), S(c.message)) << c.batch.toStdString();
}

} // namespace
