// The stock as the JPK_MAG file and the books read it: the documents of the main warehouse's first quarter
// (100,000 lines) beside the sqlite3 shell running the same two selects, and the ledger source's documents of
// the year (20,000 documents, 200,000 lines, each loaded whole) beside the shell reading them with their
// lines in one query.
// Usage: bench_stock_sources [documents=20000] [lines per document=10]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "ledger/links/uKrStockSource.h"
#include "stock/jpk/uStockJpkMagSource.h"
#include "stock/uProductRepository.h"
#include "stock/uStockSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Times two readers of the same stock documents, the JPK_MAG records of a quarter and the ledger
// source's documents of a year, each against selects run by the shell. SourcesBenchRows decides
// how many lines fall into each period, and main works out the expected counts from the same
// arguments, so each reading is checked for completeness before its time is held against a goal.
// Both readers share one repository and connection, while the shell reads the database file. The
// rows are written once, so each round meets the same data.
constexpr int SourcesBenchItems = 1000;

// Half the documents in the first quarter, the other half over the rest of 2025; receipts and issues in turn.
void SourcesBenchRows(TDbConnection& C, int ACompany, int ADocuments, int APerDocument)
{
    C.StartTransaction();
    // The %06d of printf survives arg(), because the two calls fill the lowest markers, %1 and %2;
    // a third arg() would write into it.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, cena_zakupu, "
                             "aktywny, utworzyl, data_utworzenia, wersja) SELECT %2, 1, printf('TOW-%06d', i), printf('Towar %d', i), 'szt.', "
                             "'23', 10, 12.3, 7.5, 1, 'bench', '2025-01-01 00:00:00.000', 0 FROM n")
                  .arg(SourcesBenchItems)
                  .arg(ACompany));
    // The same halving gives the expected line count in main. With at least 20 documents it is 10
    // or more, so the divisions by it in the statement below never meet zero.
    const int half = ADocuments / 2;
    // Integer division spreads each half evenly over its days. With 20,000 documents, number
    // 10,000 gets 9999 * 90 / 10000 = 89 days after 1 January, which is 31 March, and number
    // 20,000 gets 274 days after 1 April, which is 31 December. The time is appended because
    // date() returns the day alone, while the selects compare with full timestamps.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, wersja) "
                             "SELECT %2, 1 + i % 2, 2025, i, CASE WHEN i <= %3 THEN date('2025-01-01', '+' || ((i - 1) * 90 / %3) || ' days') "
                             "ELSE date('2025-04-01', '+' || ((i - %3 - 1) * 275 / %3) || ' days') END || ' 00:00:00.000', 0 FROM n")
                  .arg(ADocuments)
                  .arg(ACompany)
                  .arg(half));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                             "SELECT i / %2 + 1, i % %2 + 1, (i * 7919) % %3 + 1, CASE WHEN (i / %2 + 1) % 2 = 0 THEN 3 ELSE -1 END, "
                             "7.5 + (i % 7) * 0.25, 1 FROM n")
                  .arg(ADocuments * APerDocument)
                  .arg(APerDocument)
                  .arg(SourcesBenchItems));
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(20, std::atoi(argv[1])) : 20000;
    const int perDocument = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterStockMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    TProductRepository products(&c);
    // The tables must exist before SourcesBenchRows inserts into them.
    products.CreateSchema();
    SourcesBenchRows(c, company, documents, perDocument);
    // The cast comes before the multiplication, so the product is formed in qsizetype and not in
    // int. The default gives 10,000 * 10 = 100,000 lines.
    const qsizetype quarterLines = static_cast<qsizetype>(documents / 2) * perDocument;

    // The JPK_MAG reading of the main warehouse's first quarter.
    const QString period = QStringLiteral("d.id_firma = %1 AND d.data >= '2025-01-01 00:00:00.000' AND d.data < '2025-04-01 00:00:00.000'").arg(company);
    // The one arg() puts the same period condition into both selects. The inserted lines name no
    // warehouse, and COALESCE counts a missing one as 0, so all lines of the quarter pass the
    // filter.
    const QString jpkScript =
        QStringLiteral(".output /dev/null\n"
                       "SELECT d.id, d.id_firma, d.rodzaj, d.rok, d.numer_kolejny, d.data, d.opis, d.zrodlo, d.id_zrodlo, d.numer_zrodla, "
                       "d.id_magazyn, d.id_magazyn_docelowy, d.id_kontrahent, d.kontrahent_nazwa, d.kontrahent_identyfikator, d.id_faktura_wz, "
                       "d.numer_faktury_wz, d.id_faktura_zakupu, d.numer_faktury_zakupu, m.kod, m.nazwa, md.kod, md.nazwa "
                       "FROM magazyn_dokument d LEFT JOIN magazyn m ON m.id = d.id_magazyn LEFT JOIN magazyn md ON md.id = d.id_magazyn_docelowy "
                       "WHERE %1 AND EXISTS (SELECT 1 FROM magazyn_pozycja p WHERE p.id_magazyn_dokument = d.id AND COALESCE(p.id_magazyn, 0) = 0) "
                       "ORDER BY d.data, d.rodzaj, d.rok, d.numer_kolejny, d.id;\n"
                       "SELECT p.id, p.id_magazyn_dokument, p.kolejnosc, p.id_towar, p.ilosc, p.cena, p.rola, p.id_magazyn, p.jednostka, "
                       "p.przelicznik, t.kod, t.nazwa, t.jednostka FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument "
                       "JOIN towar t ON t.id = p.id_towar WHERE %1 AND COALESCE(p.id_magazyn, 0) = 0 ORDER BY p.id_magazyn_dokument, p.kolejnosc, p.id;\n")
            .arg(period);
    std::vector<double> jpk, jpkShell;
    qsizetype jpkLines = 0;
    for (int round = 0; round < 3; ++round) {
        // Fresh in every round, so no round starts with the issues or documents of the one before.
        // They live outside the timed lambda, which leaves counting the lines out of the
        // measurement.
        TStockJpkMagIssues issues;
        TStockJpkMagDocuments records;
        jpk.push_back(BenchTimedMs([&] {
            records = JpkMagDocuments(&products, company, 0, EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31), TStockJpkMagVersion::jmv2, {}, issues);
        }));
        // Reset in each round: the check after the loop expects the lines of one reading, not the
        // sum of three.
        jpkLines = 0;
        for (const TStockJpkMagDocument& r : records)
            jpkLines += r.Lines.size();
        jpkShell.push_back(ShellSeconds(file, jpkScript) * 1000);
    }
    CheckBenchReference(jpkLines == quarterLines, QStringLiteral("the quarter gave %1 of %2 lines").arg(jpkLines).arg(quarterLines));

    // The books' stock source over the year, each document loaded whole.
    const QString yearScript =
        QStringLiteral(".output /dev/null\n"
                       "SELECT d.id, d.rodzaj, d.rok, d.numer_kolejny, d.data, d.opis, d.zrodlo, d.numer_zrodla, d.id_magazyn, d.id_magazyn_docelowy, "
                       "d.id_kontrahent, d.kontrahent_nazwa, p.id, p.kolejnosc, p.id_towar, p.ilosc, p.cena, p.rola, p.id_magazyn, t.kod, t.nazwa "
                       "FROM magazyn_dokument d JOIN magazyn_pozycja p ON p.id_magazyn_dokument = d.id JOIN towar t ON t.id = p.id_towar "
                       "WHERE d.id_firma = %1 AND d.data >= '2025-01-01 00:00:00.000' AND d.data < '2026-01-01 00:00:00.000' "
                       "ORDER BY d.data, d.id, p.kolejnosc, p.id;\n")
            .arg(company);
    TKrStockSource source(&products);
    std::vector<double> year, yearShell;
    // Declared outside the loop because the documents of the last round are counted after it.
    TKrSourceDocuments posted;
    for (int round = 0; round < 3; ++round) {
        year.push_back(BenchTimedMs([&] { posted = source.GetDocuments(company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)); }));
        yearShell.push_back(ShellSeconds(file, yearScript) * 1000);
    }
    qsizetype postedLines = 0;
    for (const TKrSourceDocument& d : posted)
        postedLines += d.Lines.size();
    // Both counts are needed: the number of documents alone would not show that some came without
    // their lines. The default expects 20,000 documents and 200,000 lines.
    CheckBenchReference(posted.size() == documents && postedLines == static_cast<qsizetype>(documents) * perDocument,
                        QStringLiteral("the year gave %1 documents with %2 lines").arg(posted.size()).arg(postedLines));

    const double j = BenchMedian(jpk), js = BenchMedian(jpkShell), y = BenchMedian(year), ys = BenchMedian(yearShell);
    std::printf("%d documents with %d lines each, %lld lines in the first quarter; median of 3 runs:\n", documents, perDocument,
                static_cast<long long>(quarterLines));
    PrintShellLine("JpkMagDocuments (main warehouse, quarter)", j, js);
    PrintShellLine("TKrStockSource::GetDocuments (year)", y, ys);
    // The goal is a multiple of the shell's time, so without a positive time there is nothing to
    // judge by and it is skipped. A shell median of 40 ms allows 120 ms.
    if (js > 0)
        CheckBenchGoal(j <= 3 * js, QStringLiteral("the quarter's JPK_MAG documents within 3 x the shell's two selects"));
    // Here the factor is 10, as the source loads document by document what the shell gets from a
    // single joined query: 50 ms in the shell allow 500 ms.
    if (ys > 0)
        CheckBenchGoal(y <= 10 * ys, QStringLiteral("the year's stock source within 10 x the shell's one query"));
    return BenchExitCode();
}
