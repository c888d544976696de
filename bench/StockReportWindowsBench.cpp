// The stock report windows on big data. The batches report reading 100,000 batches and then re-showing them
// for another day (no read), and the turnover window building a period over 500,000 lines of 20,000 goods and
// saving it as CSV, beside the sqlite3 shell running the batches query and the same per-item sums over
// magazyn_pozycja. Figures only: the ratios show what the windows add.
// Usage: bench_stock_report_windows [batches=100000] [lines=500000] [goods=20000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "platform/widgets/DateEdit.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uStockBatchesForm.h"
#include "stock/windows/uStockTurnoverForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Measures two report windows, each over a database of its own, with TReportBook holding the
// database and ReportRows filling it by a few bulk statements. main registers the migrations and
// signs in once, then runs BatchesReport and TurnoverReport one after the other, and the first
// book is gone before the second is built. Within a report the order matters: rows first, then the
// window over the book's repository, then the timed rounds, and at last a check of the counts
// before the medians are printed.
struct TReportBook {
    // Declared first and so destroyed last: members go in reverse order, the repository before the
    // connection whose address it was given, and the connection before the directory with the
    // database file is removed.
    QTemporaryDir Dir;
    QString File;
    TDbConnection Connection{QStringLiteral("SQLite")};
    TCompany Company;
    std::unique_ptr<TProductRepository> Repository;

    // Leaves a book with its tables but without goods or documents. The repository is built on the
    // address of Connection, so a book has to stay where it was constructed.
    explicit TReportBook(const QString& AName)
    {
        File = Dir.filePath(AName);
        Company.Id = OpenBenchBook(Connection, File);
        Company.ShortName = QStringLiteral("Firma");
        Repository = std::make_unique<TProductRepository>(&Connection);
        Repository->CreateSchema();
    }
};

// AItems goods; ADocuments documents of 2026 with one line each, every third an issue.
void ReportRows(TDbConnection& C, int ACompany, int AItems, int ADocuments)
{
    // Numbers joined in, not through arg(): the statements' own printf formats hold "%0".
    const QString items = QString::number(AItems), documents = QString::number(ADocuments), company = QString::number(ACompany);
    C.StartTransaction();
    // The recursive select counts from 1 to AItems, so one statement inserts all the goods. The
    // names contain double quotes, a character that CSV text has to escape.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + items +
              QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, cena_zakupu, "
                             "grupa, aktywny, utworzyl, data_utworzenia, wersja) SELECT ") +
              company +
              QStringLiteral(", 1, printf('TOW-%06d', i), printf('Towar \"%d\"', i), 'szt.', '23', 10, 12.3, 7.5, printf('Grupa %d', i % 20), 1, "
                             "'bench', '2026-01-01 00:00:00.000', 0 FROM n"));
    // The month rises with i by integer division, and the + 1 in the divisor keeps it within 12:
    // the last of 500,000 documents gives 1 + 6000000 / 500001 = 12, where a divisor of 500000
    // would give 13. Days end at 28, so the date exists in February too.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + documents +
              QStringLiteral(") INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, opis, utworzyl, wersja) SELECT ") + company +
              QStringLiteral(", CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END, 2026, i, printf('2026-%02d-%02d 00:00:00.000', 1 + i * 12 / (") + documents +
              QStringLiteral(" + 1), 1 + i % 28), printf('Dokument %d', i), 'bench', 0 FROM n"));
    // The remainder spreads the documents over goods 1 to AItems, which relies on the goods' ids
    // starting at 1: with 20,000 goods, document 20,000 goes to good 1. Quantities are signed, and
    // the batch insert and the turnover query tell receipts from issues by that sign alone.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) SELECT d.id, 1, d.id % ") +
              items + QStringLiteral(" + 1, CASE WHEN d.rodzaj = 2 THEN -1 ELSE 2 END, 7.5, 1 FROM magazyn_dokument d"));
    C.Commit();
}

void BatchesReport(int ABatches)
{
    TReportBook book(QStringLiteral("batches.db"));
    // Receipts are two of every three documents: enough documents for ABatches receipts, one layer each.
    ReportRows(book.Connection, book.Company.Id, std::max(100, ABatches / 10), ABatches * 3 / 2 + 1);
    // LIMIT trims the receipts to the number asked for: 100,000 batches come from 150,001
    // documents, of which 50,000 are issues and 100,001 receipts. The expiry dates are spread over
    // 2026, so the days set in the timed rounds lie after some of them and before others.
    book.Connection.ExecSQL(
        QStringLiteral("INSERT INTO magazyn_partia (id_towar, id_magazyn, id_pozycja_przychodu, id_dokument, data, partia, data_waznosci, "
                       "cena, ilosc, kolejnosc) SELECT p.id_towar, 0, p.id, d.id, d.data, printf('P%d', p.id), "
                       "printf('2026-%02d-%02d 00:00:00.000', 1 + p.id % 12, 1 + p.id % 28), p.cena, p.ilosc, p.id "
                       "FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE p.ilosc > 0 LIMIT ") +
        QString::number(ABatches));
    TfrmStockBatches form(nullptr, book.Repository.get(), book.Company, EncodeDate(2026, 6, 30));
    // The batches are stored with id_magazyn 0, and the left joins keep a batch in the result even
    // if magazyn has no row for it; an inner join would drop it and leave the shell less to read.
    const QString script =
        QStringLiteral(".output /dev/null\nSELECT b.id_towar, t.kod, t.nazwa, t.jednostka, t.grupa, t.partie, b.id_magazyn, m.nazwa, "
                       "b.id_pozycja_przychodu, b.id_dokument, sp.id, sd.rodzaj, sd.rok, sd.numer_kolejny, b.data, b.partia, "
                       "b.data_waznosci, b.ilosc, b.cena FROM magazyn_partia b JOIN towar t ON t.id = b.id_towar "
                       "LEFT JOIN magazyn m ON m.id = b.id_magazyn LEFT JOIN magazyn_pozycja sp ON sp.id = b.id_pozycja_przychodu "
                       "LEFT JOIN magazyn_dokument sd ON sd.id = sp.id_magazyn_dokument WHERE t.id_firma = ") +
        QString::number(book.Company.Id) + QStringLiteral(" ORDER BY t.nazwa, b.id_towar, b.id_magazyn, b.kolejnosc;\n");
    // The report has one date editor, "Na dzień:".
    TDateEdit* day = form.findChild<TDateEdit*>();
    std::vector<double> load, show, shell;
    for (int round = 0; round < 3; ++round) {
        load.push_back(BenchTimedMs([&] { form.LoadBatches(); }));
        // Each round sets another day, 15 March, April and May, and none equals the window's
        // starting date, so every timed call is a real change. It follows LoadBatches, so the
        // batches are already in the window.
        show.push_back(BenchTimedMs([&] { day->SetDate(QDate(2026, 3 + round, 15)); }));
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    CheckBenchReference(form.Batches().size() == ABatches, QStringLiteral("the window read %1 batches").arg(form.Batches().size()));
    std::printf("Batches report of %d batches; median of 3 runs:\n", ABatches);
    PrintShellLine("LoadBatches (read, filter, grid)", BenchMedian(load), BenchMedian(shell));
    PrintShellLine("\"Na dzień:\" changed (no read)", BenchMedian(show), BenchMedian(shell));
}

void TurnoverReport(int ALines, int AGoods)
{
    TReportBook book(QStringLiteral("turnover.db"));
    ReportRows(book.Connection, book.Company.Id, AGoods, ALines);
    TfrmStockTurnover form(nullptr, book.Repository.get(), book.Company, EncodeDate(2026, 6, 30));
    const QString csv = book.Dir.filePath(QStringLiteral("obroty.csv"));
    // Hands the window its target path: the comma expression first assigns AName and then yields
    // true. The file lies in the book's directory and is removed with it.
    form.FileNameFunc = [&csv](QString& AName) { return AName = csv, true; };
    // The dates are compared as text. A stored '2026-03-01 00:00:00.000' is longer than
    // '2026-03-01' and so sorts after it, which puts 1 March into the period and not into the
    // opening sums; likewise 30 September is still in and 1 October is out. Issues are negated, so
    // a line of -1 at 7.5 adds 1 and 7.5 to the last two sums.
    const QString script = QStringLiteral(
                               ".output /dev/null\nSELECT p.id_towar, "
                               "SUM(CASE WHEN d.data < '2026-03-01' THEN p.ilosc ELSE 0 END), "
                               "SUM(CASE WHEN d.data < '2026-03-01' THEN ROUND(p.ilosc * p.cena, 2) ELSE 0 END), "
                               "SUM(CASE WHEN d.data >= '2026-03-01' AND p.ilosc > 0 THEN p.ilosc ELSE 0 END), "
                               "SUM(CASE WHEN d.data >= '2026-03-01' AND p.ilosc > 0 THEN ROUND(p.ilosc * p.cena, 2) ELSE 0 END), "
                               "SUM(CASE WHEN d.data >= '2026-03-01' AND p.ilosc <= 0 THEN -p.ilosc ELSE 0 END), "
                               "SUM(CASE WHEN d.data >= '2026-03-01' AND p.ilosc <= 0 THEN -ROUND(p.ilosc * p.cena, 2) ELSE 0 END) "
                               "FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument "
                               "WHERE d.id_firma = %1 AND d.data < '2026-10-01' GROUP BY p.id_towar;\n")
                               .arg(book.Company.Id);
    std::vector<double> load, save, shell;
    bool saved = true;
    for (int round = 0; round < 3; ++round) {
        load.push_back(BenchTimedMs([&] { form.SetPeriod(EncodeDate(2026, 3, 1), EncodeDate(2026, 9, 30)); }));
        // SaveCsv stands first so that it runs in every round; with saved in front, one failure
        // would skip the later calls and their times would measure nothing.
        save.push_back(BenchTimedMs([&] { saved = form.SaveCsv() && saved; }));
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    // By default each good has 500,000 / 20,000 = 25 lines, so the report should have a row for
    // each. QFileInfo gives size 0 for a file that does not exist, so the last condition covers a
    // missing CSV as well as an empty one.
    CheckBenchReference(saved && form.Report().Rows.size() == AGoods && QFileInfo(csv).size() > 0,
                        QStringLiteral("the report held %1 goods (%2)").arg(form.Report().Rows.size()).arg(form.StatusText()));
    std::printf("Turnover of %d goods over %d lines; median of 3 runs:\n", AGoods, ALines);
    PrintShellLine("LoadReport (movements, sums, grids)", BenchMedian(load), BenchMedian(shell));
    PrintShellLine("SaveCsv (text, whole-file write)", BenchMedian(save), BenchMedian(shell));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument ends up as the minimum.
    const int batches = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int lines = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 500000;
    const int goods = argc > 3 ? std::max(10, std::atoi(argv[3])) : 20000;
    // Done once for both reports, before either of them opens its database.
    RegisterStockMigrations();
    SignInBenchAdmin(QStringLiteral("bench"));
    BatchesReport(batches);
    TurnoverReport(lines, goods);
    return BenchExitCode();
}
