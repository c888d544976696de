// The depreciation source of the books over a large register: GetDocuments of 2025 (twelve documents of
// 5 000 cards, half with own balance plans, 10 000 improvements, 2 000 write-downs, the balance plan enabled
// for the year), in ms per month, beside PeriodValues of the same twelve months alone, which the source reads.
// Usage: bench_kr_depreciation_source [cards=5000] [runs=3]

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/FixedAssetBenchBook.h"
#include "db/uSessionUser.h"
#include "ledger/links/uKrDepreciationSource.h"
#include "platform/data/DbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Times the whole GetDocuments call and then the twelve PeriodValues calls in the same round, so
// the ratio shows how much the source adds to the values it reads. The printed document and line
// counts let a reader see that the work was really done.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The directory is declared before the register, so it is destroyed after it: the connection
    // to books.db is gone by the time the folder is removed.
    QTemporaryDir dir;
    TFixedAssetBenchRegister book(dir.filePath(QStringLiteral("books.db")), cards);
    TDbConnection& c = book.Connection;
    const int companyId = book.CompanyId;
    TFixedAssetBalanceRepository& balance = *book.Balance;

    TKrDepreciationSource source(&c, kdpBook);
    std::vector<double> sourceMs, valuesMs;
    qsizetype documents = 0, lines = 0;
    Currency booked;
    QElapsedTimer t;
    for (int r = 0; r < runs; ++r) {
        t.start();
        const TKrSourceDocuments docs = source.GetDocuments(companyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        // Nanoseconds become milliseconds and are then shared over twelve months: a call of 3.6 s
        // counts as 300 ms a month.
        sourceMs.push_back(t.nsecsElapsed() / 1e6 / 12);
        documents = docs.size();
        // Lines and the booked sum start again in each run, so the report shows the totals of one
        // run and not their multiple.
        lines = 0;
        booked = Currency();
        for (const TKrSourceDocument& d : docs) {
            lines += d.Lines.size();
            booked += TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("AMORTYZACJA_ST"));
        }
        // The clock starts again only after the documents are tallied, which keeps that loop out
        // of both figures.
        t.restart();
        // The end of a month is the first day of the next one minus a day: February ends on 1
        // March - 1 = 28 February. December has to step into 2026 to reach 31 December 2025.
        for (int m = 1; m <= 12; ++m)
            balance.PeriodValues(companyId, EncodeDate(2025, m, 1), EncodeDate(m == 12 ? 2026 : 2025, m == 12 ? 1 : m + 1, 1) - 1);
        valuesMs.push_back(t.nsecsElapsed() / 1e6 / 12);
    }
    const double perMonth = BenchMedian(sourceMs), values = BenchMedian(valuesMs);
    std::printf("Register: %d cards, book plan, 2025; median of %d runs\n", cards, runs);
    std::printf("  GetDocuments of 2025: %lld documents, %lld lines, AMORTYZACJA_ST %s\n", static_cast<long long>(documents),
                static_cast<long long>(lines), qPrintable(booked.ToPlainString(2)));
    std::printf("  source, per month:        %8.1f ms\n", perMonth);
    std::printf("  PeriodValues, per month:  %8.1f ms   ratio %5.2f\n", values, values > 0 ? perMonth / values : 0.0);
    // The process succeeds only when the last run gave twelve documents, one for each month of the
    // year.
    return documents == 12 ? 0 : 1;
}
