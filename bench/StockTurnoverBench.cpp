// The turnover of a year and its export for 10,000 goods and 1,000,000 lines over 20,000 documents of six
// kinds, and a stocktaking sheet of all 10,000 goods, beside the sqlite3 shell summing the same lines per item
// and kind (and, for the sheet, per item with the insert of its lines).
// Usage: bench_stock_turnover [items=10000] [lines=1000000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"
#include "stock/uStockSchema.h"
#include "stock/uStockTurnover.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int TurnoverBenchDocuments = 20000;

// Fills an empty book with three recursive SELECTs that run inside SQLite. The goods and documents
// must get the ids 1, 2, 3 and so on, because the lines compute id_towar and id_magazyn_dokument
// from their own counter; rows already in either table would shift the ids and tie lines to the
// wrong goods or documents.
void TurnoverBenchRows(TDbConnection& C, int ACompany, int AItems, int ALines)
{
    C.StartTransaction();
    const QString company = QString::number(ACompany);
    // Joining with + leaves the %06d and %d of SQLite's printf alone, where QString::arg reads a
    // percent sign followed by digits as a place marker. The codes are unique, but the names
    // repeat after 1,000 goods: 1 and 1001 are both 'Towar 7'.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(AItems)
              + QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, "
                               "cena_zakupu, aktywny, utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", 1, printf('TOW-%06d', i), printf('Towar %d', (i * 7) % 1000), 'szt.', '23', 10, 12.3, 7.5, 1, "
                                         "'bench', '2025-01-01 00:00:00.000', 0 FROM n"));
    // Kinds 1..6 (PW, RW, PZ, WZ, KPL, DKP) round the year; receipts add 3, issues take 1.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, wersja) "
                             "SELECT %2, 1 + i % 6, 2025, i, date('2025-01-01', '+' || (i * 364 / %1) || ' days') || ' 00:00:00.000', 0 FROM n")
                  .arg(TurnoverBenchDocuments)
                  .arg(company));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                             "SELECT i % %2 + 1, i / %2 + 1, (i * 7919) % %3 + 1, CASE WHEN (i % %2 + 1) % 6 IN (0, 2) THEN 3 ELSE -1 END, "
                             "7.5 + (i % 7) * 0.25, 1 FROM n")
                  .arg(ALines)
                  .arg(TurnoverBenchDocuments)
                  .arg(AItems));
    // The sqlite3 shell reads the file in a process of its own and sees these rows only once they
    // are committed.
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    // At least as many lines as goods, because the checks below expect a turnover row and a sheet
    // line for every item.
    const int lines = argc > 2 ? std::max(items, std::atoi(argv[2])) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterStockMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    TProductRepository products(&c);
    products.CreateSchema();
    TurnoverBenchRows(c, company, items, lines);

    // The period starts on 1 April, so the shell's first sum covers the lines dated earlier. These
    // belong to documents 1 to 4945: 4945 * 364 / 20000 gives 89 days after 1 January, while 4946
    // gives 90, which is 1 April.
    const TStockTurnoverFilter filter = TStockTurnoverFilter::Make(EncodeDate(2025, 4, 1), EncodeDate(2025, 12, 31), -1, QString());
    // Dates are stored as text with a time, and '2025-04-01 00:00:00.000' sorts after the bare
    // '2025-04-01', so >= takes in the whole first day and < '2026-01-01' the whole of 31
    // December.
    const QString grouped = QStringLiteral(".output /dev/null\nSELECT p.id_towar, d.rodzaj, SUM(CASE WHEN d.data < '2025-04-01' THEN p.ilosc END), "
                                           "SUM(CASE WHEN d.data >= '2025-04-01' AND p.ilosc > 0 THEN p.ilosc END), "
                                           "SUM(CASE WHEN d.data >= '2025-04-01' AND p.ilosc <= 0 THEN p.ilosc END), SUM(ROUND(p.ilosc * p.cena, 2)) "
                                           "FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE d.id_firma = %1 "
                                           "AND d.data < '2026-01-01' GROUP BY p.id_towar, d.rodzaj;\n")
                                .arg(company);
    TStockTurnoverReport report;
    QString csv;
    std::vector<double> build, text, shell;
    for (int round = 0; round < 3; ++round) {
        build.push_back(BenchTimedMs([&] { report = TStockTurnover::BuildForCompany(products, company, filter); }));
        // Renders the report built just above; those of the last round are kept for the check and
        // the printed sizes.
        text.push_back(BenchTimedMs([&] { csv = TStockTurnover::Csv(report); }));
        shell.push_back(ShellSeconds(file, grouped) * 1000);
    }
    // The CSV must have a line end for each item and two more: 10,002 for 10,000 goods.
    CheckBenchReference(report.Rows.size() == items && csv.count(QStringLiteral("\r\n")) == items + 2,
                        QStringLiteral("the turnover gave %1 rows of %2 goods").arg(report.Rows.size()).arg(items));

    // The sheet: the shell sums the stock per item and inserts the lines (rolled back).
    const QString sheetScript = QStringLiteral(".output /dev/null\nBEGIN;\nINSERT INTO inwentaryzacja (id_firma, rok, numer_kolejny, data, zamknieta, "
                                               "slepa, wersja) VALUES (%1, 2026, 999999, '2026-01-31 00:00:00.000', 0, 0, 0);\n"
                                               "INSERT INTO inwentaryzacja_pozycja (id_inwentaryzacja, kolejnosc, id_towar, stan, cena) "
                                               "SELECT last_insert_rowid(), ROW_NUMBER() OVER (ORDER BY t.id), t.id, s.stan, t.cena_zakupu FROM towar t "
                                               "JOIN (SELECT p.id_towar, SUM(p.ilosc) AS stan FROM magazyn_pozycja p JOIN magazyn_dokument d ON "
                                               "d.id = p.id_magazyn_dokument WHERE d.id_firma = %1 AND d.data < '2026-02-01' AND COALESCE(p.id_magazyn, 0) = 0 "
                                               "GROUP BY p.id_towar) s ON s.id_towar = t.id WHERE t.id_firma = %1 AND t.rodzaj = 1;\nROLLBACK;\n")
                                    .arg(company);
    TStockInventoryRepository sheets(&products);
    std::vector<double> sheet, sheetShell;
    qsizetype sheetLines = 0;
    for (int round = 0; round < 3; ++round) {
        TStockInventory s;
        s.InitNew(company, EncodeDate(2026, 1, 31));
        sheet.push_back(BenchTimedMs([&] { sheets.CreateInventory(s, true, QStringLiteral("bench")); }));
        sheetLines = s.Lines.size();
        // Deleted outside the timing, so that the shell's script and the next round do not meet
        // this round's sheet. The script ends in ROLLBACK and leaves nothing to clear.
        sheets.DeleteInventory(s.Id);
        sheetShell.push_back(ShellSeconds(file, sheetScript) * 1000);
    }
    CheckBenchReference(sheetLines == items, QStringLiteral("the sheet has %1 lines of %2 goods").arg(sheetLines).arg(items));

    const double b = BenchMedian(build), t = BenchMedian(text), g = BenchMedian(shell), s = BenchMedian(sheet), r = BenchMedian(sheetShell);
    std::printf("%d goods, %d lines in %d documents; turnover rows %lld, CSV %lld characters; median of 3 runs:\n", items, lines,
                TurnoverBenchDocuments, static_cast<long long>(report.Rows.size()), static_cast<long long>(csv.size()));
    PrintShellLine("BuildForCompany", b, g);
    PrintShellLine("BuildForCompany + Csv", b + t, g);
    PrintShellLine("CreateInventory (all goods)", s, r);
    // A zero median from the shell would make the limit 0 ms, so the goal is judged only against a
    // measured time. The program's two steps are added because together they stand against the one
    // query.
    if (g > 0)
        CheckBenchGoal(b + t <= 3 * g, QStringLiteral("the turnover and its CSV within 3 x the shell's grouped query"));
    if (r > 0)
        CheckBenchGoal(s <= 3 * r, QStringLiteral("a sheet of every item within 3 x the shell's sums and insert"));
    return BenchExitCode();
}
