// The catalogue the product windows and the scanner read: GetProducts of a company with 50,000 items (10 %
// with two packaging units, 500 sets of three components) over 1,000,000 stock lines, and 1,000 scanned
// codes resolved by FindByBarcode, beside the sqlite3 shell running the same item query on the same file.
// Usage: bench_stock_catalog [items=50000] [lines=1000000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "stock/uProductRepository.h"
#include "stock/uStockSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Goods first, the last 500 items sets; every tenth goods item has a carton and a pallet with their GTINs;
// the lines spread over the goods in 10,000 documents of three warehouses.
void StockBenchRows(TDbConnection& C, int ACompany, int AItems, int ALines)
{
    const int sets = std::min(500, AItems / 10);
    const int goods = AItems - sets;
    C.StartTransaction();
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn (id_firma, kod, nazwa, aktywny, wersja) VALUES (%1, 'SKLEP', 'Sklep', 1, 0), "
                             "(%1, 'HURT', 'Hurt', 1, 0)")
                  .arg(ACompany));
    // Built by concatenation: the printf formats of the SQL would read as QString::arg's placeholders.
    const QString company = QString::number(ACompany);
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(AItems)
              + QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, "
                               "cena_zakupu, gtin, grupa, aktywny, utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", CASE WHEN i > ") + QString::number(goods)
              + QStringLiteral(" THEN 3 ELSE 1 END, printf('TOW-%06d', i), printf('Towar %d', (i * 7919) % ") + QString::number(AItems)
              + QStringLiteral("), 'szt.', '23', 10, 12.3, 7.5, printf('20%011d', i), printf('Grupa %d', i % 40), 1, 'bench', "
                               "'2026-01-01 00:00:00.000', 0 FROM n"));
    C.ExecSQL(QStringLiteral("INSERT INTO towar_skladnik (id_towar, id_towar_skladnik, kolejnosc, ilosc) "
                             "SELECT t.id, ((t.id * 3 + k.k) % %1) + 1, k.k + 1, k.k + 1 FROM towar t, "
                             "(SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) k WHERE t.rodzaj = 3")
                  .arg(goods));
    C.ExecSQL(QStringLiteral("INSERT INTO towar_jednostka (id_towar, kolejnosc, jednostka, przelicznik, gtin) "
                             "SELECT id, 1, 'karton', 12, printf('30%011d', id) FROM towar WHERE rodzaj = 1 AND id % 10 = 0 "
                             "UNION ALL SELECT id, 2, 'paleta', 480, printf('40%011d', id) FROM towar WHERE rodzaj = 1 AND id % 10 = 0"));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                             "INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, id_magazyn, wersja) "
                             "SELECT %1, 1 + i % 4, 2026, i, '2026-01-01 00:00:00.000', NULLIF(i % 3, 0), 0 FROM n")
                  .arg(ACompany));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola, id_magazyn) "
                             "SELECT i % 10000 + 1, i / 10000 + 1, i % %2 + 1, CASE WHEN i % 3 = 0 THEN -1 ELSE 2 END, 7.5, 1, "
                             "NULLIF((i % 10000 + 1) % 3, 0) FROM n")
                  .arg(ALines)
                  .arg(goods));
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_partia (id_towar, id_magazyn, cena, ilosc) SELECT id, 0, 7.5, 13 FROM towar WHERE rodzaj = 1"));
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 50000;
    const int lines = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterStockMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    TProductRepository repository(&c);
    repository.CreateSchema();
    StockBenchRows(c, company, items, lines);
    const int goods = items - std::min(500, items / 10);

    // The codes a scanner reads: every other one an item's own GTIN, the rest a carton's.
    QStringList codes;
    for (int i = 0; i < 1000; ++i) {
        const int id = i % 2 == 0 ? (i * 37) % goods + 1 : ((i * 10) % (goods - 10)) / 10 * 10 + 10;
        codes << QStringLiteral("%1%2").arg(i % 2 == 0 ? QStringLiteral("20") : QStringLiteral("30")).arg(id, 11, 10, QLatin1Char('0'));
    }

    const TProductFilter all{};
    qsizetype listed = 0;
    int found = 0;
    std::vector<double> ours, shell, scans, shellScans;
    const QString shellList = ProductItemQuery() + QStringLiteral("t.id_firma = %1;\n").arg(company);
    // The shell looks a code up as the scanner must: the items' own GTINs first, a unit's GTIN after a miss.
    QString shellScan;
    for (int i = 0; i < codes.size(); ++i) {
        shellScan += ProductItemQuery() + QStringLiteral("t.id_firma = %1 AND t.gtin = '%2';\n").arg(company).arg(codes[i]);
        if (i % 2 != 0)
            shellScan += ProductItemQuery()
                         + QStringLiteral("t.id_firma = %1 AND t.id IN (SELECT j.id_towar FROM towar_jednostka j WHERE j.gtin = '%2');\n")
                               .arg(company)
                               .arg(codes[i]);
    }
    for (int round = 0; round < 3; ++round) {
        ours.push_back(BenchTimedMs([&] { listed = repository.GetProducts(company, all).size(); }));
        shell.push_back(ShellSeconds(file, shellList) * 1000);
        scans.push_back(BenchTimedMs([&] {
            found = 0;
            TProduct p;
            QString unit;
            for (const QString& code : codes)
                found += repository.FindByBarcode(company, code, p, unit) ? 1 : 0;
        }));
        shellScans.push_back(ShellSeconds(file, shellScan) * 1000);
    }
    CheckBenchReference(listed == items, QStringLiteral("GetProducts listed %1 of %2 items").arg(listed).arg(items));
    CheckBenchReference(found == codes.size(), QStringLiteral("FindByBarcode found %1 of %2 codes").arg(found).arg(codes.size()));

    const double list = BenchMedian(ours), listShell = BenchMedian(shell);
    const double scan = BenchMedian(scans), scanShell = BenchMedian(shellScans);
    std::printf("%d items (%d sets), %d stock lines; median of 3 runs:\n", items, items - goods, lines);
    PrintShellLine("GetProducts (query, sets, units, sort)", list, listShell);
    PrintShellLine("1,000 x FindByBarcode", scan, scanShell);
    if (listShell > 0)
        CheckBenchGoal(list <= 3 * listShell, QStringLiteral("GetProducts within 3 x the shell's item query"));
    if (scanShell > 0)
        CheckBenchGoal(scan <= 3 * scanShell, QStringLiteral("FindByBarcode within 3 x the shell's look-ups"));
    return BenchExitCode();
}
