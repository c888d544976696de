// Period values of a large register: 5 000 cards of 12 000 zł at 20 % entered 2020–2024, half of them with an
// own balance plan, 10 000 improvements and 2 000 impairment write-downs, the balance plan enabled for 2025.
// PeriodValues of June 2025 and of the whole of 2025, in ms per call (median of the runs), beside the sqlite3
// shell reading every row of the same five tables from the same file.
// Usage: bench_fixed_asset_period_values [cards=5000] [runs=5]

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/FixedAssetBenchBook.h"
#include "db/uDbParams.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Fills the register once and then times only reads, so every run sees the same rows. Each run
// measures the month, the year and the shell in turn.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 5000;
    // At least one run is needed, because the row counts and sums printed below are taken inside
    // the loop.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("assets.db"));
    // Declared after the temporary directory, so the book closes its connection before the
    // directory is removed.
    TFixedAssetBenchRegister book(file, cards);
    TDbConnection& c = book.Connection;
    const int companyId = book.CompanyId;
    TFixedAssetBalanceRepository& balance = *book.Balance;

    // A table name cannot be a bound parameter, so it is joined into the SQL text. Pass only fixed
    // names, as the calls below do.
    auto count = [&](const char* ATable) {
        TDbQuery q(c, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(ATable));
        q.Open();
        return q.Fields(0).AsInt64();
    };
    // With 5,000 cards the counts are 10,000 changes, 2,500 plans and 2,000 write-downs.
    const qint64 changes = count("srodek_trwaly_zmiana"), plans = count("srodek_trwaly_bilansowy"),
                 events = count("srodek_trwaly_odpis_aktualizujacy");

    // Only the first table is filtered by company. The others are read whole, which fits a file
    // that holds the register of one company.
    const QString script = QStringLiteral(
        ".output /dev/null\n"
        "SELECT * FROM srodek_trwaly WHERE id_firma = %1;\n"
        "SELECT * FROM srodek_trwaly_zmiana;\n"
        "SELECT * FROM srodek_trwaly_bilansowy;\n"
        "SELECT * FROM srodek_trwaly_odpis_aktualizujacy;\n"
        "SELECT * FROM srodek_trwaly_bilans_jednostki;\n").arg(companyId);

    std::vector<double> monthMs, yearMs, shellMs;
    Currency monthBook, yearBook;
    qsizetype monthRows = 0, yearRows = 0;
    QElapsedTimer t;
    for (int r = 0; r < runs; ++r) {
        // The timer is read straight after each PeriodValues call and restarted before the next,
        // so neither the shell nor the summing below enters a figure. Nanoseconds / 1e6 and
        // seconds * 1000 both give milliseconds.
        t.start();
        const TFixedAssetPeriodValuesList month = balance.PeriodValues(companyId, EncodeDate(2025, 6, 1), EncodeDate(2025, 6, 30));
        monthMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const TFixedAssetPeriodValuesList year = balance.PeriodValues(companyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        yearMs.push_back(t.nsecsElapsed() / 1e6);
        shellMs.push_back(ShellSeconds(file, script) * 1000);
        monthRows = month.size();
        yearRows = year.size();
        // Reset in each run, otherwise five runs would print five times the book amount.
        monthBook = yearBook = Currency();
        for (const TFixedAssetPeriodValues& v : month)
            monthBook += v.BookAmount;
        for (const TFixedAssetPeriodValues& v : year)
            yearBook += v.BookAmount;
    }
    // These are medians in milliseconds. The lists of the same names exist only inside the loop.
    const double month = BenchMedian(monthMs), year = BenchMedian(yearMs), shell = BenchMedian(shellMs);

    std::printf("Register: %d cards, %lld own balance plans, %lld value changes, %lld write-downs; median of %d runs\n", cards,
                static_cast<long long>(plans), static_cast<long long>(changes), static_cast<long long>(events), runs);
    std::printf("  PeriodValues 06.2025:    %8.1f ms  (%lld cards, books %s)\n", month, static_cast<long long>(monthRows),
                qPrintable(monthBook.ToPlainString(2)));
    std::printf("  PeriodValues 2025:       %8.1f ms  (%lld cards, books %s)\n", year, static_cast<long long>(yearRows),
                qPrintable(yearBook.ToPlainString(2)));
    // A negative median stands for a shell that was not found. Zero still prints the line, with
    // ratios of 0.0 in place of a division by zero.
    if (shell >= 0)
        std::printf("  sqlite3 shell, every row of the five tables: %8.1f ms   ratio month %5.1f, year %5.1f\n", shell,
                    shell > 0 ? month / shell : 0.0, shell > 0 ? year / shell : 0.0);
    else
        std::printf("  sqlite3 shell not found\n");
    // All cards are entered by December 2024, so the values of 2025 must have one row for each
    // card. Any other number passes 1 to BenchExitCode.
    return BenchExitCode(yearRows == cards ? 0 : 1);
}
