// FIFO valuation of one item with a long history: 1,000,000 stock lines over three years in 10 warehouses,
// half of them receipts, 5 % halves of transfers, the rest issues, once without and once with batches
// and expiry dates (some issues asking for a receipt first). The reference is std::sort of the same lines by
// the six keys of the replay order, which the valuation has to do anyway; the goal is within 3 times of it.
// Usage: bench_stock_fifo [lines] [runs]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "stock/uStockFifo.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

TFifoMoves History(int ALines, bool ABatches)
{
    std::mt19937 random(12345);
    auto pick = [&](int ALow, int AHigh) { return std::uniform_int_distribution<int>(ALow, AHigh)(random); };
    TFifoMoves moves;
    moves.reserve(static_cast<std::size_t>(ALines) + 1);
    const TDateTime start = EncodeDate(2024, 1, 1);
    const int days = 3 * 365;
    std::vector<int> receipts;
    int document = 0;
    while (static_cast<int>(moves.size()) < ALines) {
        ++document;
        TFifoMove m;
        m.LineId = static_cast<int>(moves.size()) + 1;
        m.DocumentId = document;
        m.Date = start + static_cast<double>(static_cast<long long>(moves.size()) * days / ALines);
        m.Position = 1;
        m.WarehouseId = pick(0, 9);
        m.Price = Currency::FromRaw(pick(10000, 990000));
        const int kind = pick(0, 99);
        if (kind < 50) {
            m.Kind = kind % 2 ? TStockDocumentKind::sdkPurchase : TStockDocumentKind::sdkReceipt;
            m.Quantity = Currency::FromRaw(pick(1, 100) * 10000);
            if (ABatches) {
                m.Batch = QStringLiteral("L%1").arg(document % 1000);
                m.Expiry = m.Date + pick(30, 400);
            }
            receipts.push_back(m.LineId);
            moves.push_back(m);
        } else if (kind < 53) {
            // An MM: the outgoing half and the incoming one share the position.
            m.Kind = TStockDocumentKind::sdkTransfer;
            m.Quantity = Currency::FromRaw(pick(1, 100) * 10000);
            TFifoMove out = m;
            out.LineId = m.LineId + 1;
            out.Quantity = -m.Quantity;
            out.Role = TStockLineRole::slrTransferOut;
            m.WarehouseId = (m.WarehouseId + pick(1, 9)) % 10;
            moves.push_back(m);
            moves.push_back(out);
        } else {
            m.Kind = kind % 2 ? TStockDocumentKind::sdkSale : TStockDocumentKind::sdkIssue;
            m.Quantity = -Currency::FromRaw(pick(1, 95) * 10000);
            if (ABatches && pick(0, 19) == 0 && !receipts.empty())
                m.RequestedLineId = receipts[receipts.size() - 1 - static_cast<std::size_t>(pick(0, std::min<int>(50, static_cast<int>(receipts.size()) - 1)))];
            moves.push_back(m);
        }
    }
    // The repository reads them in no particular order.
    std::shuffle(moves.begin(), moves.end(), random);
    return moves;
}

void Measure(const char* AName, const TFifoMoves& AMoves, bool ABatches, int ARuns, bool AFullSize)
{
    std::vector<double> runMs, sortMs;
    TFifoResult result;
    for (int r = 0; r < ARuns; ++r) {
        TFifoMoves copy = AMoves;
        sortMs.push_back(BenchTimedMs([&] { std::sort(copy.begin(), copy.end(), FifoMoveBefore); }));
        runMs.push_back(BenchTimedMs([&] { result = TStockFifo::Run(AMoves, ABatches, Currency::FromInt(5), Currency::FromInt(7), 0); }));
    }
    const double run = BenchMedian(runMs);
    const double sort = BenchMedian(sortMs);
    std::printf("%-16s %zu lines: Run %8.1f ms, std::sort %8.1f ms, ratio %.2f (goal <= 3); %zu layers left, %zu allocations, "
                "%zu costs, stock %s, value %s\n",
                AName, AMoves.size(), run, sort, run / sort, result.Slices.size(), result.Allocations.size(), result.Costs.size(),
                qPrintable(result.Quantity(-1).ToPlainString(4)), qPrintable(result.Value(-1).ToPlainString(2)));
    CheckBenchGoal(!AFullSize || run <= 3 * sort,
                   QStringLiteral("%1: Run takes %2 times the sort, over 3").arg(QString::fromUtf8(AName)).arg(run / sort, 0, 'f', 2));
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    Measure("without batches", History(lines, false), false, runs, lines == 1000000);
    Measure("with batches", History(lines, true), true, runs, lines == 1000000);
    return BenchExitCode();
}
