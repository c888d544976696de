// Tax identifiers of a document list: DisplayTaxId over many rows while the VIES-active list holds
// many NIPs, on one thread and on four, beside a bare binary search of the same list as the reference.
// The four-thread figures are the batch check's case: each thread takes the list once (TViesNipSnapshot)
// and asks it for its rows; IsViesActiveNip, which takes the shared list at every call, is shown beside.
// Usage: bench_vies_nip [rows] [listed NIPs]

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

    t.restart();
    qint64 found = 0;
    for (const QString& id : taxIds)
        found += IsViesActiveNip(id);
    const double single = t.nsecsElapsed() / 1e9;

    // Each thread's count on a cache line of its own, so that the counting does not make the threads wait.
    struct alignas(64) TViesBenchCount {
        qint64 Found = 0;
    };
    const auto onFourThreads = [&](bool ASnapshot) {
        std::vector<TViesBenchCount> counts(4);
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([&, k] {
                qint64& found = counts[static_cast<std::size_t>(k)].Found;
                if (ASnapshot) {
                    const TViesNipSnapshot vies;
                    for (std::size_t i = static_cast<std::size_t>(k); i < taxIds.size(); i += 4)
                        found += vies.Contains(taxIds[i]);
                } else {
                    for (std::size_t i = static_cast<std::size_t>(k); i < taxIds.size(); i += 4)
                        found += IsViesActiveNip(taxIds[i]);
                }
            });
        for (auto& th : threads)
            th.join();
        return counts[0].Found + counts[1].Found + counts[2].Found + counts[3].Found;
    };

    t.restart();
    qint64 foundInSnapshot = 0;
    {
        const TViesNipSnapshot vies;
        for (const QString& id : taxIds)
            foundInSnapshot += vies.Contains(id);
    }
    const double singleSnapshot = t.nsecsElapsed() / 1e9;

    t.restart();
    const qint64 foundFour = onFourThreads(true);
    const double four = t.nsecsElapsed() / 1e9;

    t.restart();
    const qint64 foundFourShared = onFourThreads(false);
    const double fourShared = t.nsecsElapsed() / 1e9;

    t.restart();
    qint64 reference = 0;
    for (const QString& id : taxIds)
        reference += std::binary_search(sorted.begin(), sorted.end(), NormalizeNip(id));
    const double bare = t.nsecsElapsed() / 1e9;

    std::printf("Rows: %d, NIPs active in VIES: %d\n", rows, listed);
    std::printf("DisplayTaxId, one thread:          %.3f s  (%.0f rows/s), %lld with PL\n", one, rows / one,
                static_cast<long long>(prefixed));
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
