// The two heavy roads of the stock documents. SaveLine of one issue line on an item with 100,000 stored lines
// (its rebuild reads every line and writes all layers and allocations anew), beside the sqlite3 shell reading
// that item's lines and inserting as many layer and allocation rows; goal within 3 times. GetStockAt of a
// company with 10,000 items and 1,000,000 lines (the grouped stock and the FIFO value at the day), beside the
// shell's grouped stock query; goal within 5 times. SyncStockCount of a count of those 10,000 items (below).
// Usage: bench_stock_documents [item lines=100000] [company lines=1000000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchScalar.h"
#include "bench/BenchShell.h"
#include "stock/uProductRepository.h"
#include "stock/uStockSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const QString BenchUser = QStringLiteral("bench");

// AItems goods; ALines lines over 10,000 documents of the first days of 2026, two receipts of 2 for every
// issue of 1, spread over the items round the clock.
void StockRows(TDbConnection& C, int ACompany, int AItems, int ALines)
{
    C.StartTransaction();
    const QString company = QString::number(ACompany);
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(AItems)
              + QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, "
                               "cena_zakupu, aktywny, utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", 1, printf('TOW-%06d', i), printf('Towar %d', i), 'szt.', '23', 10, 12.3, 7.5, 1, 'bench', "
                                         "'2026-01-01 00:00:00.000', 0 FROM n"));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                             "INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, wersja) "
                             "SELECT %1, CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END, 2026, i, "
                             "printf('2026-01-%02d 00:00:00.000', 1 + i * 27 / 10000), 0 FROM n")
                  .arg(ACompany));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                             "SELECT i % 10000 + 1, i / 10000 + 1, i % %2 + 1, CASE WHEN (i % 10000 + 1) % 3 = 0 THEN -1 ELSE 2 END, "
                             "7.5 + (i % 7) * 0.25, 1 FROM n")
                  .arg(ALines)
                  .arg(AItems));
    C.Commit();
}

struct TBook {
    QTemporaryDir Dir;
    QString File;
    TDbConnection Connection{QStringLiteral("SQLite")};
    int Company = 0;
    std::unique_ptr<TProductRepository> Repository;

    explicit TBook(const QString& AName)
    {
        File = Dir.filePath(AName);
        Company = OpenBenchBook(Connection, File);
        Repository = std::make_unique<TProductRepository>(&Connection);
        Repository->CreateSchema();
    }
};

void SaveLineOfLongHistory(int ALines)
{
    TBook book(QStringLiteral("item.db"));
    TProductRepository& repo = *book.Repository;
    StockRows(book.Connection, book.Company, 1, ALines);
    book.Connection.StartTransaction();
    repo.RebuildFifo({1});
    book.Connection.Commit();
    std::vector<double> ours, shell;
    int layers = 0, allocations = 0;
    for (int round = 0; round < 3; ++round) {
        TStockDocument rw = NewStockDocument(book.Company, TStockDocumentKind::sdkIssue, EncodeDate(2026, 2, 1 + round));
        repo.SaveDocument(rw, BenchUser);
        TStockLine line;
        line.ProductId = 1;
        line.Quantity = Currency::FromInt(1);
        ours.push_back(BenchTimedMs([&] { repo.SaveLine(rw.Id, line, BenchUser); }));
        layers = BenchScalar(book.Connection, QStringLiteral("SELECT COUNT(*) FROM magazyn_partia"));
        allocations = BenchScalar(book.Connection, QStringLiteral("SELECT COUNT(*) FROM magazyn_rozchod_partii"));
        // The shell reads the item's lines as the rebuild does, replaces the item's rows with as many and commits, as
        // the save must; the next save replaces them again.
        const QString script = QStringLiteral(
                                   "BEGIN;\nCREATE TEMP TABLE m AS SELECT p.id, p.id_towar, p.id_magazyn_dokument, p.kolejnosc, p.ilosc, p.cena, "
                                   "p.rola, p.id_magazyn, p.partia, p.data_waznosci, p.id_partia, d.rodzaj, d.data FROM magazyn_pozycja p "
                                   "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE p.id_towar = 1;\n"
                                   "DELETE FROM magazyn_partia WHERE id_towar = 1;\nDELETE FROM magazyn_rozchod_partii WHERE id_towar = 1;\n"
                                   "INSERT INTO magazyn_partia (id_towar, id_magazyn, id_pozycja_przychodu, id_dokument, data, cena, ilosc, kolejnosc) "
                                   "SELECT 1, 0, id, id_magazyn_dokument, data, cena, ilosc, id FROM m WHERE ilosc > 0 LIMIT %1;\n"
                                   "INSERT INTO magazyn_rozchod_partii (id_towar, id_pozycja, id_pozycja_przychodu, id_magazyn, ilosc, cena, brak) "
                                   "SELECT 1, id, id - 1, 0, -ilosc, cena, 0 FROM m WHERE ilosc < 0 LIMIT %2;\nCOMMIT;\n")
                                   .arg(layers)
                                   .arg(allocations);
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    const double a = BenchMedian(ours), b = BenchMedian(shell);
    std::printf("SaveLine on an item with %d lines (%d layers, %d allocations written); median of 3 runs:\n", ALines, layers, allocations);
    PrintShellLine("SaveLine (check, line, rebuild)", a, b);
    if (b > 0)
        CheckBenchGoal(a <= 3 * b, QStringLiteral("SaveLine within 3 x the shell's read and writes"));
}

void StockAtOfCompany(int AItems, int ALines)
{
    TBook book(QStringLiteral("company.db"));
    StockRows(book.Connection, book.Company, AItems, ALines);
    const TDateTime day = EncodeDate(2026, 1, 20);
    const QString script = QStringLiteral("SELECT p.id_towar, (COALESCE(SUM(p.ilosc), 0) + 0.0) FROM magazyn_pozycja p "
                                          "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE d.id_firma = %1 "
                                          "AND d.data < '2026-01-21 00:00:00.000' GROUP BY p.id_towar;\n")
                               .arg(book.Company);
    std::vector<double> ours, shell;
    qsizetype listed = 0;
    QString output;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(BenchTimedMs([&] { listed = book.Repository->GetStockAt(book.Company, day, -1).size(); }));
        shell.push_back(ShellSeconds(book.File, script, &output) * 1000);
    }
    const qsizetype shellRows = output.count(QLatin1Char('\n')) - 1;
    CheckBenchReference(listed > 0 && listed <= AItems, QStringLiteral("GetStockAt listed %1 items").arg(listed));
    const double a = BenchMedian(ours), b = BenchMedian(shell);
    std::printf("GetStockAt of %d items over %d lines (%lld listed, shell %lld rows); median of 3 runs:\n", AItems, ALines,
                static_cast<long long>(listed), static_cast<long long>(shellRows));
    PrintShellLine("GetStockAt (stock and FIFO value)", a, b);
    if (b > 0)
        CheckBenchGoal(a <= 5 * b, QStringLiteral("GetStockAt within 5 x the shell's grouped stock query"));
}

// A stock count of every item of the company settled twice (the second time against the stock without the
// first settlement, rewriting its PW and RW in place), beside the shell's grouped stock query with the insert
// of as many document lines; goal within 30 times (the shell neither values the stock first-in first-out nor
// rebuilds the FIFO layers of the 10,000 items, which the settlement does inside its transaction).
void CountOfCompany(int AItems, int ALines)
{
    TBook book(QStringLiteral("count.db"));
    StockRows(book.Connection, book.Company, AItems, ALines);
    TStockCountItems sheet;
    for (int i = 1; i <= AItems; ++i)
        sheet.append(MakeStockCountItem(i, Currency::FromInt(i % 5 == 0 ? 1000 : i % 5 == 1 ? 0 : 100), Currency(), 0));
    const TDateTime day = EncodeDate(2026, 1, 20);
    std::vector<double> ours, shell;
    TStockCountResult result;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(BenchTimedMs([&] {
            result = book.Repository->SyncStockCount(book.Company, 1, QStringLiteral("SN 1/2026"), day, sheet, BenchUser, TStockSource::ssStockCount,
                                                     false);
        }));
        const QString script = QStringLiteral("BEGIN;\nCREATE TEMP TABLE s AS SELECT p.id_towar, (COALESCE(SUM(p.ilosc), 0) + 0.0) AS stan "
                                              "FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument "
                                              "WHERE d.id_firma = %1 AND d.data < '2026-01-21 00:00:00.000' GROUP BY p.id_towar;\n"
                                              "INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                                              "SELECT 1, 100000 + id_towar, id_towar, 1, 7.5, 1 FROM s LIMIT %2;\nROLLBACK;\n")
                                   .arg(book.Company)
                                   .arg(result.Plan.Differences.size());
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    CheckBenchReference(!result.Plan.Differences.isEmpty() && !result.ReceiptNumber.isEmpty() && !result.IssueNumber.isEmpty(),
                        QStringLiteral("SyncStockCount wrote %1 differences").arg(result.Plan.Differences.size()));
    const double a = BenchMedian(ours), b = BenchMedian(shell);
    std::printf("SyncStockCount of %d items over %d lines (%lld differences); median of 3 runs:\n", AItems, ALines,
                static_cast<long long>(result.Plan.Differences.size()));
    PrintShellLine("SyncStockCount (plan, PW and RW, rebuild)", a, b);
    if (b > 0)
        CheckBenchGoal(a <= 30 * b, QStringLiteral("SyncStockCount within 30 x the shell's stock query and line insert"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int itemLines = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int companyLines = argc > 2 ? std::max(10000, std::atoi(argv[2])) : 1000000;
    RegisterStockMigrations();
    SignInBenchAdmin();
    SaveLineOfLongHistory(itemLines);
    StockAtOfCompany(10000, companyLines);
    CountOfCompany(10000, companyLines);
    return BenchExitCode();
}
