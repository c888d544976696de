/*
 * Replays the stock moves of one item in a fixed order and works out which receipt each outgoing
 * quantity came from, at what cost, and what is left. TStockFifo::Run filters and sorts the moves,
 * then feeds them one by one to a TFifoRun: incoming stock becomes layers through AddLayer,
 * outgoing stock draws on them through Consume and leaves allocations. Layers and allocations
 * refer to each other by index, so both lists only grow until Finish compacts them and hands them
 * over. Stock taken below zero is queued as debt, which the next layers of that warehouse pay
 * first. The functions after Run answer questions about the result and build the texts shown for
 * batches.
 */
#include "stock/uStockFifo.h"

#include "platform/rtl/Format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

std::int64_t DayOf(TDateTime AValue)
{
    return static_cast<std::int64_t>(std::floor(AValue));
}

// The sign decides, not the document kind, except for transfers: both sides of a transfer share
// class 1 so that they stay together in the order. On one day incoming stock (0) thus precedes
// transfers (1), and these precede outgoing stock (2).
int MoveClass(const TFifoMove& AMove)
{
    if (AMove.Kind == TStockDocumentKind::sdkTransfer)
        return 1;
    return AMove.Quantity > Currency() ? 0 : 2;
}

// The going-out order of the layers of one warehouse, apart from a requested receipt: with batches the
// dated layers by expiry before the undated ones, then arrival. Packed so that a comparison is two integers.
struct TLayerKey {
    std::uint64_t Expiry = 0; // UINT64_MAX for no expiry; without batches always 0
    std::uint32_t Sequence = 0;
    // Index into FLayers. It takes no part in the comparison, since Sequence is already different
    // for each layer of a run.
    int Layer = 0;

    friend bool operator<(const TLayerKey& A, const TLayerKey& B)
    {
        return A.Expiry != B.Expiry ? A.Expiry < B.Expiry : A.Sequence < B.Sequence;
    }
};

std::int64_t PairKey(int A, int B)
{
    // The unsigned cast keeps a negative B from sign-extending into the upper half: for A = 1 and
    // B = -1 the key is 0x1FFFFFFFF, so the two numbers cannot disturb each other.
    return (static_cast<std::int64_t>(A) << 32) ^ static_cast<std::uint32_t>(B);
}

// State of one replay. A layer is known by its index in FLayers and a debt points to its
// allocation by index in Allocations, so nothing may be removed from either list before Finish.
class TFifoRun {
public:
    // FRequested takes its size from the member FRequestedSlots, as the parameter has been moved
    // from by then. This relies on FRequestedSlots being declared before FRequested.
    TFifoRun(bool ATrackBatches, Currency AShortagePrice, std::size_t AMoves, std::unordered_map<int, int> ARequestedSlots)
        : FTrackBatches(ATrackBatches), FShortagePrice(AShortagePrice), FRequestedSlots(std::move(ARequestedSlots)),
          FRequested(FRequestedSlots.size())
    {
        Allocations.reserve(AMoves / 2 + 16);
        FLayers.reserve(AMoves / 2 + 16);
    }

    void AddLayer(TFifoSlice ALayer);
    // Debts are paid in the order they were added. AAllocation must be the index of the shortage
    // allocation, or -1 when no allocation is to be repriced.
    void AddDebt(int AWarehouseId, int AAllocation, Currency AQuantity)
    {
        Warehouse(AWarehouseId).Debts.push_back({AWarehouseId, AAllocation, AQuantity});
    }
    // Appends the allocations of one outgoing quantity to the run's list; returns the index of the first.
    std::size_t Consume(int AWarehouseId, Currency AQuantity, int ARequestedLineId, int ALineId);
    TFifoResult Finish(std::vector<TFifoLineCost> ACosts);

    std::vector<TFifoAllocation> Allocations;

private:
    // The layers of a warehouse in going-out order: without batches arrival alone decides, so a queue
    // (Order from Head on); with batches a min-heap.
    struct TWarehouseState {
        std::vector<TLayerKey> Order;
        std::size_t Head = 0;
        std::deque<TFifoDebt> Debts;
    };

    // Remembers the last warehouse, as successive moves often concern the same one. The pointer
    // and the references returned stay valid while other warehouses are added, because
    // unordered_map does not move its elements on a rehash and none is erased.
    TWarehouseState& Warehouse(int AId)
    {
        if (AId == FLastWarehouseId && FLastWarehouse)
            return *FLastWarehouse;
        FLastWarehouseId = AId;
        FLastWarehouse = &FWarehouses[AId];
        return *FLastWarehouse;
    }
    // Serves both modes: with batches Head stays 0, so this is simply a test for an empty heap.
    bool Empty(const TWarehouseState& AState) const { return AState.Head >= AState.Order.size(); }
    const TLayerKey& Front(const TWarehouseState& AState) const { return FTrackBatches ? AState.Order.front() : AState.Order[AState.Head]; }
    void PopFront(TWarehouseState& AState);
    void Take(int ALayer, Currency& ARemaining, int AWarehouseId, int ALineId);
    void Settle(int AAllocation, const TFifoSlice& ALayer, Currency AQuantity);

    bool FTrackBatches;
    Currency FShortagePrice;
    std::vector<TFifoSlice> FLayers; // in arrival order; a layer used up keeps quantity 0
    // Parallel to FLayers: the same index gives the key of that layer, which Consume needs to sort
    // requested layers.
    std::vector<TLayerKey> FKeys;
    std::unordered_map<int, TWarehouseState> FWarehouses;
    int FLastWarehouseId = 0;
    TWarehouseState* FLastWarehouse = nullptr;
    // Receipt lines some issue asks for first -> slot; per slot the layers of that receipt line, any warehouse.
    std::unordered_map<int, int> FRequestedSlots;
    std::vector<std::vector<int>> FRequested;
    // Outgoing lines with a shortage that later stock has covered at least in part; Finish
    // recalculates the cost of these.
    std::unordered_set<int> FSettledLines;
};

// Moves part of a shortage to a real layer at that layer's price. A shortage of 5 met by a layer
// with 3 becomes a shortage of 2 at the old price plus a new allocation of 3. The new entry goes
// to the end of the list, so the allocations of a line are not necessarily adjacent.
void TFifoRun::Settle(int AAllocation, const TFifoSlice& ALayer, Currency AQuantity)
{
    Allocations[static_cast<std::size_t>(AAllocation)].Quantity -= AQuantity;
    // Copied out before push_back, which may reallocate the list.
    const int lineId = Allocations[static_cast<std::size_t>(AAllocation)].LineId;
    Allocations.push_back({lineId, ALayer.SourceLineId, ALayer.WarehouseId, ALayer.Batch, ALayer.Expiry, AQuantity, ALayer.Price, false});
    FSettledLines.insert(lineId);
}

void TFifoRun::AddLayer(TFifoSlice ALayer)
{
    TWarehouseState& w = Warehouse(ALayer.WarehouseId);
    // Debts are paid before the layer is stored, so quantity already taken can't be issued again.
    // With a debt of 3, a receipt of 10 leaves a layer of 7; a receipt of 2 leaves no layer and a
    // debt of 1.
    while (ALayer.Quantity > Currency() && !w.Debts.empty()) {
        TFifoDebt& debt = w.Debts.front();
        const Currency c = std::min(debt.Quantity, ALayer.Quantity);
        debt.Quantity -= c;
        ALayer.Quantity -= c;
        // A debt of -1 absorbs quantity only: no allocation is changed or made.
        if (debt.Allocation != -1)
            Settle(debt.Allocation, ALayer, c);
        if (debt.Quantity <= Currency())
            w.Debts.pop_front();
    }
    if (ALayer.Quantity <= Currency())
        return;
    const int index = static_cast<int>(FLayers.size());
    ALayer.Sequence = index + 1;
    TLayerKey key{0, static_cast<std::uint32_t>(ALayer.Sequence), index};
    // Flipping the top bit makes signed days compare correctly as unsigned numbers: day -1 becomes
    // 0x7FFFFFFFFFFFFFFF, just below day 0 at 0x8000000000000000. Layers without an expiry get the
    // maximum and so come last.
    if (FTrackBatches)
        key.Expiry = ALayer.Expiry == 0 ? UINT64_MAX : static_cast<std::uint64_t>(DayOf(ALayer.Expiry)) ^ (std::uint64_t(1) << 63);
    if (!FRequestedSlots.empty() && ALayer.SourceLineId != 0) {
        const auto slot = FRequestedSlots.find(ALayer.SourceLineId);
        if (slot != FRequestedSlots.end())
            FRequested[static_cast<std::size_t>(slot->second)].push_back(index);
    }
    FLayers.push_back(std::move(ALayer));
    FKeys.push_back(key);
    w.Order.push_back(key);
    // The standard heap puts the largest element in front, so the comparison is reversed to bring
    // the smallest key there. PopFront must use the same comparison.
    if (FTrackBatches)
        std::push_heap(w.Order.begin(), w.Order.end(), [](const TLayerKey& A, const TLayerKey& B) { return B < A; });
}

void TFifoRun::PopFront(TWarehouseState& AState)
{
    // The queue only advances Head, which avoids shifting the remaining keys; the vector is
    // cleared once all of them have been passed.
    if (!FTrackBatches) {
        ++AState.Head;
        if (AState.Head == AState.Order.size()) {
            AState.Order.clear();
            AState.Head = 0;
        }
        return;
    }
    std::pop_heap(AState.Order.begin(), AState.Order.end(), [](const TLayerKey& A, const TLayerKey& B) { return B < A; });
    AState.Order.pop_back();
}

// Takes as much as both the layer and ARemaining allow and lowers both. The layer keeps its place
// in the going-out order even at 0, so Consume has to pass over it later.
void TFifoRun::Take(int ALayer, Currency& ARemaining, int AWarehouseId, int ALineId)
{
    TFifoSlice& layer = FLayers[static_cast<std::size_t>(ALayer)];
    const Currency take = std::min(layer.Quantity, ARemaining);
    Allocations.push_back({ALineId, layer.SourceLineId, AWarehouseId, layer.Batch, layer.Expiry, take, layer.Price, false});
    layer.Quantity -= take;
    ARemaining -= take;
}

// With layers of 4 and 6 in that order, an issue of 7 takes 4 and 3. If it requests the receipt of
// the second layer, it takes 6 there and the last 1 from the first. What a request cannot cover
// falls through to the usual order, and what no layer covers becomes a single shortage allocation
// at the end.
std::size_t TFifoRun::Consume(int AWarehouseId, Currency AQuantity, int ARequestedLineId, int ALineId)
{
    const std::size_t first = Allocations.size();
    TWarehouseState& w = Warehouse(AWarehouseId);
    Currency remaining = AQuantity;
    if (ARequestedLineId != 0) {
        const auto slot = FRequestedSlots.find(ARequestedLineId);
        if (slot != FRequestedSlots.end()) {
            std::vector<int>& layers = FRequested[static_cast<std::size_t>(slot->second)];
            // Used-up layers are dropped for good, but layers in other warehouses must stay in the
            // list for later issues there.
            std::erase_if(layers, [this](int i) { return FLayers[static_cast<std::size_t>(i)].Quantity <= Currency(); });
            std::sort(layers.begin(), layers.end(),
                      [this](int A, int B) { return FKeys[static_cast<std::size_t>(A)] < FKeys[static_cast<std::size_t>(B)]; });
            for (int i : layers) {
                if (remaining <= Currency())
                    break;
                if (FLayers[static_cast<std::size_t>(i)].WarehouseId == AWarehouseId)
                    Take(i, remaining, AWarehouseId, ALineId);
            }
        }
    }
    // Used-up layers leave the going-out order when they reach its front.
    while (!Empty(w)) {
        const int top = Front(w).Layer;
        if (FLayers[static_cast<std::size_t>(top)].Quantity > Currency()) {
            // The front layer still has stock and must not be popped. The loop gets here with
            // nothing remaining when the request covered everything or the previous layer was used
            // up exactly.
            if (remaining <= Currency())
                break;
            Take(top, remaining, AWarehouseId, ALineId);
            // Stock left in the layer means the whole quantity has been covered.
            if (FLayers[static_cast<std::size_t>(top)].Quantity > Currency())
                break;
        }
        PopFront(w);
    }
    if (remaining > Currency())
        Allocations.push_back({ALineId, 0, AWarehouseId, QString(), 0, remaining, FShortagePrice, true});
    return first;
}

// Ends the run: compacting and moving the lists makes the stored indices meaningless, so no other
// method may be called afterwards.
TFifoResult TFifoRun::Finish(std::vector<TFifoLineCost> ACosts)
{
    TFifoResult result;
    std::erase_if(FLayers, [](const TFifoSlice& s) { return s.Quantity <= Currency(); });
    result.Slices = std::move(FLayers);
    std::erase_if(Allocations, [](const TFifoAllocation& a) { return a.Quantity <= Currency(); });
    // The costs of settled lines were computed with the shortage price and are averaged anew over
    // all their allocations. A line with 2 at 10 and a shortage of 3 at 9 first costs 9.4; once a
    // receipt at 12 covers the 3, it costs (20 + 36) / 5 = 11.2. A part still short keeps the
    // shortage price in the average.
    if (!FSettledLines.empty()) {
        std::unordered_map<int, std::pair<Currency, Currency>> repriced; // line -> (value, quantity)
        for (const TFifoAllocation& a : Allocations)
            if (FSettledLines.count(a.LineId) > 0) {
                auto& sums = repriced[a.LineId];
                sums.first += MultiplyRounded(a.Quantity, a.Price, 4);
                sums.second += a.Quantity;
            }
        for (TFifoLineCost& cost : ACosts) {
            const auto found = repriced.find(cost.LineId);
            if (found != repriced.end())
                cost.Price = DivideRounded(found->second.first, found->second.second);
        }
    }
    result.Allocations = std::move(Allocations);
    result.Costs = std::move(ACosts);
    return result;
}

} // namespace

// Has the same keys in the same order as the sort in Run; a change to one must be made to the
// other, or callers sorting with this see a different order from the one replayed.
bool FifoMoveBefore(const TFifoMove& A, const TFifoMove& B)
{
    const std::int64_t dayA = DayOf(A.Date);
    const std::int64_t dayB = DayOf(B.Date);
    if (dayA != dayB)
        return dayA < dayB;
    const int classA = MoveClass(A);
    const int classB = MoveClass(B);
    if (classA != classB)
        return classA < classB;
    if (A.DocumentId != B.DocumentId)
        return A.DocumentId < B.DocumentId;
    // Within a document the outgoing side goes first. Transfers depend on it: the incoming line
    // can only take over layers that the outgoing line has already released.
    const bool negativeA = A.Quantity < Currency();
    const bool negativeB = B.Quantity < Currency();
    if (negativeA != negativeB)
        return negativeA;
    if (A.Position != B.Position)
        return A.Position < B.Position;
    return A.LineId < B.LineId;
}

// The range is half-open. Taking 2 at 10 and 3 at 12 gives 56 / 5 = 11.2.
Currency FifoAverageCost(const TFifoAllocation* AFirst, const TFifoAllocation* ALast)
{
    Currency value;
    Currency quantity;
    for (const TFifoAllocation* a = AFirst; a != ALast; ++a) {
        value += MultiplyRounded(a->Quantity, a->Price, 4);
        quantity += a->Quantity;
    }
    return DivideRounded(value, quantity);
}

TFifoResult TStockFifo::Run(const TFifoMoves& AMoves, bool ATrackBatches, Currency AOpeningPrice, Currency AShortagePrice,
                            TDateTime ACutoffDay)
{
    const std::int64_t cutoff = DayOf(ACutoffDay);
    // An ordered map, so that opening layers get their sequence numbers by warehouse id and
    // repeated runs give equal results.
    std::map<int, Currency> opening;
    // The replay order is sorted over a compact key, the moves themselves stay where they are.
    struct TOrderKey {
        std::int64_t Day;
        int Class;
        int DocumentId;
        int Negative;
        int Position;
        int LineId;
        const TFifoMove* Move;
    };
    std::vector<TOrderKey> order;
    order.reserve(AMoves.size());
    std::unordered_map<int, int> requestedSlots;
    for (const TFifoMove& m : AMoves) {
        const std::int64_t day = DayOf(m.Date);
        // Compares whole days, so a move late on the cutoff day still counts. Opening moves are
        // subject to the cutoff too.
        if (ACutoffDay != 0 && day > cutoff)
            continue;
        // Opening moves are only summed by warehouse; their own price, batch and expiry are not
        // used.
        if (m.Opening) {
            opening[m.WarehouseId] += m.Quantity;
            continue;
        }
        if (m.Quantity.IsZero())
            continue;
        // The size is read before the insertion, which numbers the slots 0, 1, 2 without gaps; a
        // line requested again keeps its first slot.
        if (m.RequestedLineId != 0)
            requestedSlots.emplace(m.RequestedLineId, static_cast<int>(requestedSlots.size()));
        order.push_back({day, MoveClass(m), m.DocumentId, m.Quantity < Currency() ? 0 : 1, m.Position, m.LineId, &m});
    }
    // Line id is the last key because std::sort does not keep the order of equal elements.
    std::sort(order.begin(), order.end(), [](const TOrderKey& A, const TOrderKey& B) {
        if (A.Day != B.Day) return A.Day < B.Day;
        if (A.Class != B.Class) return A.Class < B.Class;
        if (A.DocumentId != B.DocumentId) return A.DocumentId < B.DocumentId;
        if (A.Negative != B.Negative) return A.Negative < B.Negative;
        if (A.Position != B.Position) return A.Position < B.Position;
        return A.LineId < B.LineId;
    });

    TFifoRun run(ATrackBatches, AShortagePrice, order.size(), std::move(requestedSlots));
    // Opening stock enters before all other moves and so goes out first, unless batches put dated
    // layers ahead. A negative total becomes a debt without an allocation, which only reduces
    // later stock.
    for (const auto& [warehouse, total] : opening) {
        if (total > Currency())
            run.AddLayer({0, 0, 0, warehouse, QString(), 0, AOpeningPrice, total, 0});
        else if (total < Currency())
            run.AddDebt(warehouse, -1, -total);
    }

    std::vector<TFifoLineCost> costs;
    costs.reserve(order.size() / 2 + 16);
    std::unordered_map<std::int64_t, std::vector<TFifoAllocation>> transfers;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const TOrderKey& key = order[k];
        // The moves are visited out of their memory order: fetch a few ahead so that the misses overlap.
        if (k + 8 < order.size()) {
            const char* ahead = reinterpret_cast<const char*>(order[k + 8].Move);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const TFifoMove& m = *key.Move;
        const bool transfer = m.Kind == TStockDocumentKind::sdkTransfer;
        if (m.Quantity < Currency()) {
            const std::size_t first = run.Consume(m.WarehouseId, -m.Quantity, m.RequestedLineId, m.LineId);
            // A shortage in a transfer is queued with -1: later stock pays back the quantity, but
            // the allocation and the layer carried to the other warehouse keep the shortage price.
            for (std::size_t i = first; i < run.Allocations.size(); ++i)
                if (run.Allocations[i].Shortage)
                    run.AddDebt(m.WarehouseId, transfer ? -1 : static_cast<int>(i), run.Allocations[i].Quantity);
            // These pointers hold only until the next allocation is added, so they are taken after
            // the debts are recorded and the transfer stores a copy.
            const TFifoAllocation* begin = run.Allocations.data() + first;
            const TFifoAllocation* end = run.Allocations.data() + run.Allocations.size();
            costs.push_back({m.LineId, FifoAverageCost(begin, end)});
            if (transfer)
                transfers[PairKey(m.DocumentId, m.Position)].assign(begin, end);
            continue;
        }
        // The incoming side gets one layer per allocation of the outgoing line with the same
        // document and position. Source line, batch, expiry and price carry over, while document
        // and date become those of the transfer, and the layer queues as a new arrival. Quantity
        // and price of the incoming move itself are not used. Without a matching outgoing line it
        // is treated as an ordinary receipt.
        if (transfer && m.Role == TStockLineRole::slrItem) {
            const auto found = transfers.find(PairKey(m.DocumentId, m.Position));
            if (found != transfers.end()) {
                const std::vector<TFifoAllocation>& kept = found->second;
                for (const TFifoAllocation& a : kept)
                    run.AddLayer({a.SourceLineId, m.DocumentId, static_cast<TDateTime>(key.Day), m.WarehouseId, a.Batch, a.Expiry, a.Price,
                                  a.Quantity, 0});
                costs.push_back({m.LineId, FifoAverageCost(kept.data(), kept.data() + kept.size())});
                continue;
            }
        }
        // Also reached by positive quantities of other document kinds. Such a line gets no cost
        // entry, so CostOf returns false for it.
        run.AddLayer({m.LineId, m.DocumentId, static_cast<TDateTime>(key.Day), m.WarehouseId, m.Batch.trimmed(),
                      m.Expiry == 0 ? 0 : static_cast<TDateTime>(DayOf(m.Expiry)), m.Price, m.Quantity, 0});
    }
    return run.Finish(std::move(costs));
}

Currency TFifoResult::Quantity(int AWarehouseId) const
{
    Currency sum;
    for (const TFifoSlice& s : Slices)
        if (AWarehouseId < 0 || s.WarehouseId == AWarehouseId)
            sum += s.Quantity;
    return sum;
}

// Layers are rounded to four places and only the total to two: three layers of 1 at 0.3333 give
// 1.00, where rounding each to two places would give 0.99.
Currency TFifoResult::Value(int AWarehouseId) const
{
    Currency sum;
    for (const TFifoSlice& s : Slices)
        if (AWarehouseId < 0 || s.WarehouseId == AWarehouseId)
            sum += MultiplyRounded(s.Quantity, s.Price, 4);
    return RoundTo2Decimals(sum);
}

bool TFifoResult::CostOf(int ALineId, Currency& APrice) const
{
    for (const TFifoLineCost& c : Costs)
        if (c.LineId == ALineId) {
            APrice = c.Price;
            return true;
        }
    APrice = Currency();
    return false;
}

// Rounded to two places for each batch, so a sum of these values can differ from
// TFifoResult::Value over the same layers.
Currency TStockBatch::Value() const
{
    return MultiplyRounded(Quantity, Price, 2);
}

QString TStockBatch::ProductText() const
{
    // Trimming removes the separating space when Code or Name is empty.
    return (Code + QLatin1Char(' ') + Name).trimmed();
}

int TStockBatch::DaysLeft(TDateTime AToday) const
{
    if (Expiry == 0)
        return INT_MAX;
    // Counts calendar days regardless of the time: expiry 10.25 and today 10.75 give 0, not a
    // negative number.
    return static_cast<int>(DayOf(Expiry) - DayOf(AToday));
}

bool TStockBatch::IsExpired(TDateTime AToday) const
{
    return Expiry != 0 && DayOf(Expiry) < DayOf(AToday);
}

QString TStockBatch::Caption() const
{
    QStringList parts;
    if (!Batch.isEmpty())
        parts << QStringLiteral("partia ") + Batch;
    if (Expiry != 0)
        parts << QStringLiteral("ważna do ") + DateToStr(Expiry);
    QString origin = QStringLiteral("stan sprzed wyceny FIFO");
    if (SourceLineId != 0)
        origin = (Date != 0 ? DocumentNumber + QStringLiteral(" z ") + DateToStr(Date) : DocumentNumber).trimmed();
    const QString head = parts.isEmpty() ? QString() : parts.join(QStringLiteral(", ")) + QLatin1Char(' ');
    return head + QLatin1Char('(') + origin + QStringLiteral(") - ") + FormatQuantity(Quantity) + QLatin1Char(' ') + UnitName;
}

int StockBatchCount(const TStockBatches& ABatches)
{
    return stockdetail::CountOf(ABatches);
}

int AppendStockBatch(TStockBatches& ABatches, const TStockBatch& ABatch)
{
    return stockdetail::AppendTo(ABatches, ABatch);
}

Currency StockBatchesValue(const TStockBatches& ABatches)
{
    return stockdetail::SumOf(ABatches, [](const TStockBatch& b) { return b.Value(); });
}

TStockBatchUses BatchUsesOfLine(const TStockBatchUses& AUses, int ALineId)
{
    TStockBatchUses result;
    for (const TStockBatchUse& u : AUses)
        if (u.LineId == ALineId)
            result.append(u);
    return result;
}

// Uses without a batch are left out, so the quantities shown need not add up to the whole line. A
// batch taken from two layers appears twice.
QString BatchUsesText(const TStockBatchUses& AUses)
{
    QStringList parts;
    for (const TStockBatchUse& u : AUses)
        if (!u.Batch.isEmpty())
            parts << Format(QStringLiteral("%s (%s)"), u.Batch, FormatQuantity(u.Quantity));
    return parts.join(QStringLiteral(", "));
}

TDateTime EarliestExpiry(const TStockBatchUses& AUses)
{
    TDateTime earliest = 0;
    // An expiry of 0 means none and is skipped; the test for earliest == 0 lets the first dated
    // use in. The result is 0 when no use has a date.
    for (const TStockBatchUse& u : AUses)
        if (u.Expiry != 0 && (earliest == 0 || u.Expiry < earliest))
            earliest = u.Expiry;
    return earliest;
}

// Returns the message to show, or an empty text when both values are acceptable. Spaces around the
// batch don't count towards the 50 characters, in line with the trimming in Run. A missing batch
// or expiry is accepted, and the years 2000 and 2099 are both allowed.
QString ValidateBatch(const QString& ABatch, TDateTime AExpiry)
{
    if (ABatch.trimmed().size() > 50)
        return Format(QStringLiteral("Numer partii może mieć najwyżej %d znaków."), 50);
    if (AExpiry != 0) {
        const int year = stockdetail::YearOfDate(AExpiry);
        if (year < 2000 || year > 2099)
            return QStringLiteral("Data ważności jest nieprawidłowa.");
    }
    return QString();
}
