// The stock document windows on big data. The documents window loading a year of 100,000 documents (one line
// each), beside the sqlite3 shell running the same header and line queries the load runs; one scanned GTIN
// into a receipt of 2,000 lines (the line stored, the item re-valued, the lines read back into the grid),
// beside the shell reading that document's lines. Figures only: the ratios show what the windows add.
// Usage: bench_stock_document_windows [documents=100000] [lines=2000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/StockBenchGoods.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockDocumentsForm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A throwaway book for one bench, in its own temporary directory. The order of the fields matters:
// they are destroyed from the last up, so the repository goes before the connection it points to,
// and the directory is removed last, once the connection to the file in it is gone.
struct TWindowBook {
    QTemporaryDir Dir;
    QString File;
    TDbConnection Connection{QStringLiteral("SQLite")};
    TCompany Company;
    std::unique_ptr<TProductRepository> Repository;

    // The stock steps must be registered and the user signed in before this runs, which main does
    // first. The company's id comes from opening the book, so the rows and windows of a bench take
    // it from here.
    explicit TWindowBook(const QString& AName)
    {
        File = Dir.filePath(AName);
        Company.Id = OpenBenchBook(Connection, File);
        Company.ShortName = QStringLiteral("Firma");
        Repository = std::make_unique<TProductRepository>(&Connection);
        Repository->CreateSchema();
    }
};

// Full rights on products and stock, so that no missing right stands between the benches and the
// windows' work; the user is the one main signs in.
TProductAccess BenchAccess()
{
    TProductAccess a;
    a.UserName = QStringLiteral("bench");
    a.Products = {upView, upAdd, upEdit, upDelete};
    a.Stock = {upView, upAdd, upEdit, upDelete};
    return a;
}

// AItems goods with a GTIN each; ADocuments receipts and issues of 2026, one line each.
void WindowRows(TDbConnection& C, int ACompany, int AItems, int ADocuments)
{
    // Numbers joined in, not through arg(): the statements' own printf formats hold "%0".
    const QString items = QString::number(AItems), documents = QString::number(ADocuments), company = QString::number(ACompany);
    // One transaction around all the inserts spares SQLite a commit per statement.
    C.StartTransaction();
    InsertBenchGoods(C, ACompany, AItems);
    // A recursive query yields its first row before its limit is tested, so a count of 0 would
    // still insert one document. The scan bench passes 0 and relies on this guard.
    if (ADocuments > 0) {
        // The month runs evenly from 1 to 12: of 100,000 documents, number 8,333 gives 99,996 /
        // 100,001 = 0, January, and number 8,334 gives 1, February. The divisor is one more than
        // the count, so the last document stays in month 12. Days stop at 28 to be valid in
        // February too.
        C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + documents +
                  QStringLiteral(") INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, opis, utworzyl, wersja) SELECT ") +
                  company +
                  QStringLiteral(", CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END, 2026, i, printf('2026-%02d-%02d 00:00:00.000', 1 + i * 12 / (") +
                  documents + QStringLiteral(" + 1), 1 + i % 28), printf('Dokument %d', i), 'bench', 0 FROM n"));
        // Reads the documents just inserted, so it must follow them. The remainder plus one stays
        // within 1 to AItems: with 1,000 items, document 999 takes item 1,000 and document 1,000
        // takes item 1.
        C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                                 "SELECT d.id, 1, d.id % ") +
                  items + QStringLiteral(" + 1, CASE WHEN d.rodzaj = 2 THEN -1 ELSE 2 END, 7.5, 1 FROM magazyn_dokument d"));
    }
    // The shell reads the file through a connection of its own and sees only what is committed.
    C.Commit();
}

// The window is built once, outside the timing; each round times SetFilter alone.
void LoadYear(int ADocuments)
{
    TWindowBook book(QStringLiteral("documents.db"));
    WindowRows(book.Connection, book.Company.Id, 1000, ADocuments);
    TfrmStockDocuments form(nullptr, book.Repository.get(), book.Company, BenchAccess(), EncodeDate(2026, 6, 30));
    // Shared by both statements of the script, so each has to call the documents table d.
    const QString condition = QStringLiteral("d.id_firma = %1 AND d.rok = 2026").arg(book.Company.Id);
    // The joins to warehouses and orders are outer ones because the bench's documents carry
    // neither; inner joins would drop them all from the shell's result.
    const QString script =
        QStringLiteral("SELECT d.id, d.id_firma, d.rodzaj, d.rok, d.numer_kolejny, d.data, d.opis, d.zrodlo, d.id_zrodlo, d.numer_zrodla, "
                       "d.utworzyl, d.data_utworzenia, d.zmienil, d.data_modyfikacji, d.wersja, d.id_magazyn, d.id_magazyn_docelowy, "
                       "d.id_kontrahent, d.kontrahent_nazwa, d.kontrahent_identyfikator, d.id_faktura_wz, d.numer_faktury_wz, "
                       "m.nazwa AS magazyn_nazwa, md.nazwa AS magazyn_docelowy_nazwa, d.id_zamowienie, z.rok AS zamowienie_rok, "
                       "z.numer_kolejny AS zamowienie_numer, d.id_faktura_zakupu, d.numer_faktury_zakupu "
                       "FROM magazyn_dokument d LEFT JOIN magazyn m ON m.id = d.id_magazyn "
                       "LEFT JOIN magazyn md ON md.id = d.id_magazyn_docelowy LEFT JOIN zamowienie z ON z.id = d.id_zamowienie WHERE ") +
        condition + QStringLiteral(" ORDER BY d.data DESC, d.id DESC;\nSELECT p.id_magazyn_dokument, p.ilosc, p.cena, p.rola FROM magazyn_pozycja p "
                                   "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE ") +
        condition + QStringLiteral(";\n");
    std::vector<double> ours, shell;
    for (int round = 0; round < 3; ++round) {
        // The rows go to the null device, so the shell's time leaves out handing 100,000 of them
        // back to the bench.
        ours.push_back(BenchTimedMs([&] { form.SetFilter(2026, {}); }));
        shell.push_back(ShellSeconds(book.File, QStringLiteral(".output /dev/null\n") + script) * 1000);
    }
    CheckBenchReference(form.Items().size() == ADocuments, QStringLiteral("the window listed %1 documents").arg(form.Items().size()));
    std::printf("LoadDocuments of a year of %d documents (%lld listed); median of 3 runs:\n", ADocuments,
                static_cast<long long>(form.Items().size()));
    PrintShellLine("LoadDocuments (headers, sums, grid)", BenchMedian(ours), BenchMedian(shell));
}

// Every item already has its line in the receipt, so a scan has a line to grow and the number of
// lines must stay at ALines.
void ScanIntoLongReceipt(int ALines)
{
    TWindowBook book(QStringLiteral("scan.db"));
    WindowRows(book.Connection, book.Company.Id, ALines, 0);
    TStockDocument pw = NewStockDocument(book.Company.Id, TStockDocumentKind::sdkReceipt, EncodeDate(2026, 3, 1));
    book.Repository->SaveDocument(pw, QStringLiteral("bench"));
    // Sequence number and item id are both i, which needs the goods numbered from 1 without gaps,
    // as they are in a new table.
    book.Connection.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                           "INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                                           "SELECT %2, i, i, 5, 7.5, 1 FROM n")
                                .arg(ALines)
                                .arg(pw.Id));
    // The lines went in by plain SQL, behind pw's back, so it is read again before the window
    // takes it.
    book.Repository->FindDocument(pw.Id, pw);
    TfrmStockDocument form(nullptr, book.Repository.get(), book.Company, pw, BenchAccess());
    const QString script = QStringLiteral(
                               ".output /dev/null\nSELECT p.id, p.id_magazyn_dokument, p.kolejnosc, p.id_towar, p.ilosc, p.cena, p.rola, "
                               "p.id_towar_zestaw, p.id_magazyn, p.jednostka AS jednostka_pozycji, p.przelicznik, p.partia, p.data_waznosci, "
                               "p.id_partia, t.kod, t.nazwa, t.jednostka, z.nazwa AS zestaw_nazwa, m.nazwa AS magazyn_nazwa "
                               "FROM magazyn_pozycja p JOIN towar t ON t.id = p.id_towar LEFT JOIN towar z ON z.id = p.id_towar_zestaw "
                               "LEFT JOIN magazyn m ON m.id = p.id_magazyn WHERE p.id_magazyn_dokument = %1 ORDER BY p.kolejnosc, p.id;\n")
                               .arg(pw.Id);
    std::vector<double> ours, shell;
    bool scanned = true;
    for (int round = 0; round < 3; ++round) {
        // Built like the GTINs of InsertBenchGoods: "59" and the item's number in 11 digits. With
        // 2,000 lines the rounds scan items 1000, 1001 and 1002, the first as 5900000001000.
        const QString gtin = QStringLiteral("59%1").arg(ALines / 2 + round, 11, 10, QLatin1Char('0'));
        // ScanCode stands left of the && so that it runs even after a failed round; the other way
        // round, a failure would leave the later rounds timing nothing.
        ours.push_back(BenchTimedMs([&] { scanned = form.ScanCode(gtin) && scanned; }));
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    CheckBenchReference(scanned && form.Document().Lines.size() == ALines,
                        QStringLiteral("the scans grew lines of %1 (%2)").arg(form.Document().Lines.size()).arg(form.StatusText()));
    std::printf("ScanCode into a receipt of %d lines; median of 3 runs:\n", ALines);
    PrintShellLine("ScanCode (find, save, re-value, reload)", BenchMedian(ours), BenchMedian(shell));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and so gives the lower bound, not the default. The
    // bound of 10 lines below keeps the scanned items, 5 to 7 then, among the goods.
    const int documents = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int lines = argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000;
    RegisterStockMigrations();
    SignInBenchAdmin(QStringLiteral("bench"));
    LoadYear(documents);
    ScanIntoLongReceipt(lines);
    return BenchExitCode();
}
