// What open orders reserve and expect: Quantities of a company with 20,000 orders (a fifth of them supplier
// orders, every tenth cancelled), 100,000 lines over 5,000 goods (every fourth in cartons of 12) and 150,000
// realisations, beside the sqlite3 shell running the same grouped query on the same file.
// Usage: bench_stock_orders [orders=20000] [lines=100000] [realisations=150000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/StockOrderBenchRows.h"
#include "stock/uProductRepository.h"
#include "stock/uStockOrderRepository.h"
#include "stock/uStockSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int orders = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int lines = argc > 2 ? std::max(orders, std::atoi(argv[2])) : 100000;
    const int realizations = argc > 3 ? std::max(1, std::atoi(argv[3])) : 150000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterStockMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    TProductRepository products(&c);
    products.CreateSchema();
    OrderBenchRows(c, company, orders, lines, realizations);
    TStockOrderRepository repository(&products);

    QString shellQuery = StockOrderQuantitiesQuery();
    shellQuery.replace(QStringLiteral(":id_firma"), QString::number(company)).replace(QStringLiteral(":id_wyjatek"), QStringLiteral("0"));
    // The shell prints every row as the program reads every row; its output goes to a null file.
    const QString script = QStringLiteral(".output /dev/null\n") + shellQuery + QStringLiteral(";\n");

    qsizetype items = 0;
    Currency reserved, ordered;
    std::vector<double> ours, shell;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(BenchTimedMs([&] {
            const TStockOrderQuantities q = repository.Quantities(company, 0);
            items = q.size();
            reserved = {};
            ordered = {};
            for (const TStockOrderQuantity& e : q) {
                reserved = reserved + e.Reserved;
                ordered = ordered + e.Ordered;
            }
        }));
        shell.push_back(ShellSeconds(file, script) * 1000);
    }
    CheckBenchReference(items > 0 && items <= BenchGoods, QStringLiteral("Quantities gave %1 items of %2 goods").arg(items).arg(BenchGoods));

    const double mine = BenchMedian(ours), theirs = BenchMedian(shell);
    std::printf("%d orders, %d lines, %d realisations; %lld goods still bound: reserved %s, ordered %s; median of 3 runs:\n", orders, lines,
                realizations, static_cast<long long>(items), qPrintable(FormatQuantity(reserved)), qPrintable(FormatQuantity(ordered)));
    PrintShellLine("Quantities (one grouped query)", mine, theirs);
    if (theirs > 0)
        CheckBenchGoal(mine <= 3 * theirs, QStringLiteral("Quantities within 3 x the shell's grouped query"));
    return BenchExitCode();
}
