// What open orders reserve and expect: Quantities of a company with 20,000 orders (a fifth of them supplier
// orders, every tenth cancelled), 100,000 lines over 5,000 goods (every fourth in cartons of 12) and 150,000
// realisations, beside the sqlite3 shell running the same grouped query on the same file.
// Usage: bench_stock_orders [orders=20000] [lines=100000] [realisations=150000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "stock/uProductRepository.h"
#include "stock/uStockOrderRepository.h"
#include "stock/uStockSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int BenchGoods = 5000;

void OrderBenchRows(TDbConnection& C, int ACompany, int AOrders, int ALines, int ARealizations)
{
    const QString company = QString::number(ACompany);
    C.StartTransaction();
    // 5,000 goods and 100 services: the services' lines must not count.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(BenchGoods + 100)
              + QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, "
                               "aktywny, utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", CASE WHEN i > ") + QString::number(BenchGoods)
              + QStringLiteral(" THEN 2 ELSE 1 END, printf('TOW-%06d', i), printf('Towar %d', i), 'szt.', '23', 10, 12.3, 1, 'bench', "
                               "'2026-01-01 00:00:00.000', 0 FROM n"));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(AOrders)
              + QStringLiteral(") INSERT INTO zamowienie (id_firma, rodzaj, rok, numer_kolejny, data, kontrahent_nazwa, anulowane, "
                               "utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", CASE WHEN i % 5 = 0 THEN 2 ELSE 1 END, 2026, i, '2026-01-01 00:00:00.000', "
                                         "printf('Kontrahent %d', i % 700), CASE WHEN i % 10 = 3 THEN 1 ELSE 0 END, 'bench', "
                                         "'2026-01-01 00:00:00.000', 0 FROM n"));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO zamowienie_pozycja (id_zamowienie, kolejnosc, id_towar, ilosc, cena, jednostka, przelicznik) "
                             "SELECT i % %2 + 1, i / %2 + 1, (i * 7919) % %3 + 1, 1 + i % 20, 2.5, "
                             "CASE WHEN i % 4 = 0 THEN 'karton' END, CASE WHEN i % 4 = 0 THEN 12 END FROM n")
                  .arg(ALines)
                  .arg(AOrders)
                  .arg(BenchGoods + 100));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO zamowienie_realizacja (id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc) "
                             "SELECT (i * 3) % %2 + 1, 1 + i % 3, i + 1, printf('WZ %d/2026', i + 1), '2026-02-01 00:00:00.000', 1 + i % 7 FROM n")
                  .arg(ARealizations)
                  .arg(ALines));
    C.Commit();
}

} // namespace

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
