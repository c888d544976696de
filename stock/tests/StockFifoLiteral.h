/*
 * Replays stock moves against per-warehouse layers of goods and open debts. Run makes a fresh
 * instance and Go takes it through fixed phases: selection, opening stock, sorting, replay,
 * repricing, result. Receipts go through AddLayer, which pays debts before it stores a layer;
 * issues go through Consume, which empties layers and reports what is missing as a shortage. An
 * issue's shortage opens a debt that points into FAllocations by index, so that later stock can
 * reprice the issue through Settle. State builds up in the fields, so an instance serves a single
 * run.
 */
#pragma once
// The valuation's rules transcribed step by step, without regard to speed: the reference the fast run is
// compared with on random histories.

#include "stock/uStockFifo.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace stocktest {

class TLiteralFifo {
public:
    static TFifoResult Run(const TFifoMoves& AMoves, bool ATrackBatches, Currency AOpeningPrice, Currency AShortagePrice,
                           TDateTime ACutoffDay)
    {
        TLiteralFifo run;
        run.FTrack = ATrackBatches;
        run.FShortagePrice = AShortagePrice;
        return run.Go(AMoves, AOpeningPrice, ACutoffDay);
    }

private:
    static double Day(TDateTime A) { return std::floor(A); }

    TFifoResult Go(const TFifoMoves& AMoves, Currency AOpeningPrice, TDateTime ACutoffDay)
    {
        // 1. Selection.
        std::vector<TFifoMove> kept;
        // Opening lines are netted per warehouse, and their own prices and line ids are dropped.
        // The map's ascending keys also decide which warehouse gets the lower sequence number.
        std::map<int, Currency> openingTotals;
        for (const TFifoMove& m : AMoves) {
            if (ACutoffDay != 0 && Day(m.Date) > Day(ACutoffDay))
                continue;
            if (m.Opening)
                openingTotals[m.WarehouseId] += m.Quantity;
            else if (!m.Quantity.IsZero())
                kept.push_back(m);
        }
        // 2. Opening stock.
        for (const auto& [warehouse, total] : openingTotals) {
            if (total > Currency())
                AddLayer({0, 0, 0, warehouse, QString(), 0, AOpeningPrice, total, 0});
            else if (total < Currency())
                FDebts.push_back({warehouse, -1, -total});
        }
        // 3. Order.
        auto moveClass = [](const TFifoMove& m) {
            // Goods from outside come in first, then transfers, then issues, so a receipt can
            // cover an issue of the same day whatever their hours. Zero quantities are already
            // gone, so class 2 holds negative moves.
            if (m.Kind != TStockDocumentKind::sdkTransfer && m.Quantity > Currency()) return 0;
            if (m.Kind == TStockDocumentKind::sdkTransfer) return 1;
            return 2;
        };
        std::stable_sort(kept.begin(), kept.end(), [&](const TFifoMove& a, const TFifoMove& b) {
            if (Day(a.Date) != Day(b.Date)) return Day(a.Date) < Day(b.Date);
            if (moveClass(a) != moveClass(b)) return moveClass(a) < moveClass(b);
            if (a.DocumentId != b.DocumentId) return a.DocumentId < b.DocumentId;
            // Within a transfer the outgoing half must come first, since the incoming half looks
            // up what it took.
            const bool na = a.Quantity < Currency(), nb = b.Quantity < Currency();
            if (na != nb) return na;
            if (a.Position != b.Position) return a.Position < b.Position;
            return a.LineId < b.LineId;
        });
        // 4. Replay.
        std::map<std::pair<int, int>, std::vector<TFifoAllocation>> transfers;
        for (const TFifoMove& m : kept) {
            if (m.Quantity < Currency()) {
                std::vector<TFifoAllocation> allocations = Consume(m.WarehouseId, -m.Quantity, m.RequestedLineId);
                for (TFifoAllocation& a : allocations) {
                    a.LineId = m.LineId;
                    FAllocations.push_back(a);
                    // The index names the shortage row just pushed. A transfer gets -1, so its
                    // debt is paid later without changing a cost already carried to the other
                    // warehouse.
                    if (a.Shortage)
                        FDebts.push_back({m.WarehouseId,
                                          m.Kind == TStockDocumentKind::sdkTransfer ? -1 : static_cast<int>(FAllocations.size()) - 1,
                                          a.Quantity});
                }
                FCosts.push_back({m.LineId, AverageCost(allocations)});
                if (m.Kind == TStockDocumentKind::sdkTransfer)
                    transfers[{m.DocumentId, m.Position}] = allocations;
            } else if (m.Kind == TStockDocumentKind::sdkTransfer && m.Role == TStockLineRole::slrItem
                       && transfers.count({m.DocumentId, m.Position}) > 0) {
                const std::vector<TFifoAllocation> allocations = transfers[{m.DocumentId, m.Position}];
                // The layers arrive with the prices and source lines of the goods taken, the short
                // part included; the incoming line's own quantity and price are not used.
                for (const TFifoAllocation& a : allocations)
                    AddLayer({a.SourceLineId, m.DocumentId, Day(m.Date), m.WarehouseId, a.Batch, a.Expiry, a.Price, a.Quantity, 0});
                FCosts.push_back({m.LineId, AverageCost(allocations)});
            } else {
                // Receipts, returns and an incoming transfer half without its twin end here, at
                // their own price and without a cost entry.
                AddLayer({m.LineId, m.DocumentId, Day(m.Date), m.WarehouseId, m.Batch.trimmed(), Day(m.Expiry), m.Price, m.Quantity, 0});
            }
        }
        // 5. Repricing.
        for (TFifoLineCost& cost : FCosts)
            if (FSettled.count(cost.LineId) > 0) {
                std::vector<TFifoAllocation> own;
                for (const TFifoAllocation& a : FAllocations)
                    if (a.LineId == cost.LineId && a.Quantity > Currency())
                        own.push_back(a);
                cost.Price = AverageCost(own);
            }
        // 6. Result.
        TFifoResult result;
        result.Slices = FLayers;
        for (const TFifoAllocation& a : FAllocations)
            if (a.Quantity > Currency())
                result.Allocations.push_back(a);
        result.Costs = FCosts;
        return result;
    }

    // Debts of the same warehouse are paid in the order they arose. A layer of 8 meeting a debt of
    // 5 clears it and is stored with 3; a layer of 2 leaves a debt of 3 and is not stored.
    void AddLayer(TFifoSlice ALayer)
    {
        for (std::size_t i = 0; i < FDebts.size() && ALayer.Quantity > Currency();) {
            TFifoDebt& debt = FDebts[i];
            if (debt.WarehouseId != ALayer.WarehouseId) {
                ++i;
                continue;
            }
            const Currency c = std::min(debt.Quantity, ALayer.Quantity);
            debt.Quantity -= c;
            ALayer.Quantity -= c;
            if (debt.Allocation != -1)
                Settle(debt.Allocation, ALayer, c);
            if (FDebts[i].Quantity <= Currency())
                FDebts.erase(FDebts.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        if (ALayer.Quantity > Currency()) {
            // A delivery swallowed whole by debts uses up no number, and FLayers stays ascending
            // by Sequence.
            ALayer.Sequence = ++FCounter;
            FLayers.push_back(ALayer);
        }
    }

    void Settle(int AIndex, const TFifoSlice& ALayer, Currency AQuantity)
    {
        TFifoAllocation& shortage = FAllocations[static_cast<std::size_t>(AIndex)];
        shortage.Quantity -= AQuantity;
        // Copied out before the push_back, which may move the vector's storage and leave the
        // reference dangling.
        const int lineId = shortage.LineId;
        FAllocations.push_back({lineId, ALayer.SourceLineId, ALayer.WarehouseId, ALayer.Batch, ALayer.Expiry, AQuantity, ALayer.Price, false});
        FSettled.insert(lineId);
    }

    bool GoesBefore(const TFifoSlice& A, const TFifoSlice& B, int ARequested) const
    {
        if (ARequested != 0) {
            const bool a = A.SourceLineId == ARequested, b = B.SourceLineId == ARequested;
            if (a != b) return a;
        }
        // Goods without an expiry go last; equal days fall through to arrival order.
        if (FTrack && Day(A.Expiry) != Day(B.Expiry)) {
            if (A.Expiry == 0) return false;
            if (B.Expiry == 0) return true;
            return Day(A.Expiry) < Day(B.Expiry);
        }
        return A.Sequence < B.Sequence;
    }

    std::vector<TFifoAllocation> Consume(int AWarehouse, Currency AQuantity, int ARequested)
    {
        // An insertion sort of layer positions: a layer is placed behind the last one it does not
        // go before, or at the front if there is none.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < FLayers.size(); ++i) {
            if (FLayers[i].WarehouseId != AWarehouse)
                continue;
            std::size_t at = 0;
            for (std::size_t j = order.size(); j > 0; --j)
                if (!GoesBefore(FLayers[i], FLayers[order[j - 1]], ARequested)) {
                    at = j;
                    break;
                }
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), i);
        }
        std::vector<TFifoAllocation> result;
        Currency remaining = AQuantity;
        for (std::size_t i : order) {
            if (remaining <= Currency())
                break;
            TFifoSlice& layer = FLayers[i];
            const Currency take = std::min(layer.Quantity, remaining);
            result.push_back({0, layer.SourceLineId, AWarehouse, layer.Batch, layer.Expiry, take, layer.Price, false});
            layer.Quantity -= take;
            remaining -= take;
        }
        // Emptied layers are removed after the loop, because order holds positions in FLayers.
        std::erase_if(FLayers, [](const TFifoSlice& s) { return s.Quantity <= Currency(); });
        if (remaining > Currency())
            result.push_back({0, 0, AWarehouse, QString(), 0, remaining, FShortagePrice, true});
        return result;
    }

    // The callers pass rows with a positive total quantity, so the divisor is not zero.
    static Currency AverageCost(const std::vector<TFifoAllocation>& AAllocations)
    {
        Currency value, quantity;
        for (const TFifoAllocation& a : AAllocations) {
            value += MultiplyRounded(a.Quantity, a.Price, 4);
            quantity += a.Quantity;
        }
        return DivideRounded(value, quantity);
    }

    bool FTrack = false;
    Currency FShortagePrice;
    std::vector<TFifoSlice> FLayers;
    // Rows are appended and never removed during a run, as FDebts keeps indexes into them. A fully
    // paid shortage stays as a zero row until the result is built.
    std::vector<TFifoAllocation> FAllocations;
    std::vector<TFifoDebt> FDebts;
    std::vector<TFifoLineCost> FCosts;
    std::set<int> FSettled;
    int FCounter = 0;
};

} // namespace stocktest
