// Tax identifiers of a document list: DisplayTaxId over many rows while the VIES-active list holds
// many NIPs, on one thread and on four, beside a bare binary search of the same list as the reference.
// The four-thread figures are the batch check's case: each thread takes the list once (TViesNipSnapshot)
// and asks it for its own contiguous quarter of the rows; IsViesActiveNip, which asks for the shared list
// at every call, is shown beside.
// Usage: bench_vies_nip [rows] [listed NIPs]

#include "bench/BenchMedian.h"
#include "contractors/uContractor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// A NIP with a correct check digit made from a number, so that lists and rows look real.
QString MakeNip(std::uint64_t ASeed)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (;; ++ASeed) {
        QString digits = QString::number(100000000 + ASeed % 899999999);
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += (digits[i].unicode() - u'0') * weights[i];
        if (sum % 11 != 10)
            return digits + QChar(u'0' + sum % 11);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int listed = argc > 2 ? std::atoi(argv[2]) : 100000;

    QStringList list;
    for (int i = 0; i < listed; ++i)
        list += MakeNip(static_cast<std::uint64_t>(i) * 7919u);
    SetViesActiveNips(list);
    std::vector<QString> sorted(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end());

    // Every other row is a listed NIP, typed with dashes as users do.
    std::vector<QString> taxIds;
    taxIds.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const QString nip = i % 2 ? list[i % listed] : MakeNip(static_cast<std::uint64_t>(i) * 104729u + 13u);
        taxIds.push_back(nip.left(3) + u'-' + nip.mid(3, 3) + u'-' + nip.mid(6, 2) + u'-' + nip.mid(8));
    }

    QElapsedTimer t;
    t.start();
    qint64 prefixed = 0;
    for (const QString& id : taxIds)
        prefixed += DisplayTaxId(QString(), id).startsWith(QLatin1String("PL"));
    const double one = t.nsecsElapsed() / 1e9;

    // Each thread's count on a cache line of its own, so that the counting does not make the threads wait;
    // each thread takes a contiguous quarter of the rows, so that no two read the same lines of them.
    struct alignas(64) TViesBenchCount {
        qint64 Found = 0;
    };
    const auto onThreads = [&](int AThreads, bool ASnapshot) {
        std::vector<TViesBenchCount> counts(static_cast<std::size_t>(AThreads));
        std::vector<std::thread> threads;
        const std::size_t share = (taxIds.size() + static_cast<std::size_t>(AThreads) - 1) / static_cast<std::size_t>(AThreads);
        const auto count = [&](std::size_t AThread) {
            qint64 found = 0;
            const std::size_t from = std::min(taxIds.size(), AThread * share), to = std::min(taxIds.size(), from + share);
            if (ASnapshot) {
                const TViesNipSnapshot vies; // once for the batch
                for (std::size_t i = from; i < to; ++i)
                    found += vies.Contains(taxIds[i]);
            } else {
                for (std::size_t i = from; i < to; ++i)
                    found += IsViesActiveNip(taxIds[i]);
            }
            counts[AThread].Found = found;
        };
        if (AThreads == 1)
            count(0);
        else
            for (std::size_t k = 0; k < counts.size(); ++k)
                threads.emplace_back(count, k);
        for (auto& th : threads)
            th.join();
        qint64 total = 0;
        for (const TViesBenchCount& c : counts)
            total += c.Found;
        return total;
    };
    const auto timed = [&t](auto ABody, qint64& AFound) {
        t.restart();
        AFound = ABody();
        return t.nsecsElapsed() / 1e9;
    };

    // Other work on the machine changes from run to run: the four ways alternate and the medians are compared.
    const int rounds = 7;
    std::vector<double> singles, fours, singlesShared, foursShared;
    qint64 foundInSnapshot = 0, foundFour = 0, found = 0, foundFourShared = 0;
    for (int r = 0; r < rounds; ++r) {
        singles.push_back(timed([&] { return onThreads(1, true); }, foundInSnapshot));
        fours.push_back(timed([&] { return onThreads(4, true); }, foundFour));
        singlesShared.push_back(timed([&] { return onThreads(1, false); }, found));
        foursShared.push_back(timed([&] { return onThreads(4, false); }, foundFourShared));
    }
    const double singleSnapshot = BenchMedian(singles), four = BenchMedian(fours), single = BenchMedian(singlesShared),
                 fourShared = BenchMedian(foursShared);

    t.restart();
    qint64 reference = 0;
    for (const QString& id : taxIds)
        reference += std::binary_search(sorted.begin(), sorted.end(), NormalizeNip(id));
    const double bare = t.nsecsElapsed() / 1e9;

    std::printf("Rows: %d, NIPs active in VIES: %d\n", rows, listed);
    std::printf("DisplayTaxId, one thread:          %.3f s  (%.0f rows/s), %lld with PL\n", one, rows / one,
                static_cast<long long>(prefixed));
    std::printf("Medians of %d alternating runs:\n", rounds);
    std::printf("IsViesActiveNip, one thread:       %.3f s  (%.0f rows/s), %lld found\n", single, rows / single,
                static_cast<long long>(found));
    std::printf("snapshot, one thread:              %.3f s  (%.0f rows/s), %lld found\n", singleSnapshot, rows / singleSnapshot,
                static_cast<long long>(foundInSnapshot));
    std::printf("snapshot per thread, four threads: %.3f s  (%.0f rows/s), %lld found, %.2fx one thread\n", four, rows / four,
                static_cast<long long>(foundFour), singleSnapshot / four);
    std::printf("IsViesActiveNip, four threads:     %.3f s  (%.0f rows/s), %lld found, %.2fx one thread\n", fourShared,
                rows / fourShared, static_cast<long long>(foundFourShared), single / fourShared);
    std::printf("Reference: normalise + bare search %.3f s  (%.0f rows/s), %lld found\n", bare, rows / bare,
                static_cast<long long>(reference));
    return prefixed == reference && found == reference && foundInSnapshot == reference && foundFour == reference
                   && foundFourShared == reference
               ? 0
               : 1;
}
