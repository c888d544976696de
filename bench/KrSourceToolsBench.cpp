// Splitting a document amount over its lines to the grosz: documents of 10, 1,000 and 100,000 lines with
// weights that leave the most grosze to hand out, in lines per second.
// Usage: bench_kr_source_tools [repeats]

#include "ledger/posting/uKrSourceTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    for (const int lines : {10, 1000, 100000}) {
        QList<Currency> weights;
        weights.reserve(lines);
        for (int i = 0; i < lines; ++i)
            weights << Currency::FromRaw(10000 + static_cast<std::int64_t>(i) * 7919 % 99991);
        const Currency amount = Currency::FromRaw(9876543210099);
        const int rounds = std::max(1, repeats * 100000 / lines);
        QElapsedTimer timer;
        timer.start();
        Currency check;
        for (int r = 0; r < rounds; ++r)
            check += TKrSourceTools::SplitAmount(amount, weights).constFirst();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("SplitAmount %6d lines: %8d splits in %.3f s, %.1f million lines/s (first part %s)\n", lines, rounds,
                    seconds, static_cast<double>(lines) * rounds / seconds / 1e6,
                    qPrintable((check / rounds).ToPlainString(2)));
    }
    return 0;
}
