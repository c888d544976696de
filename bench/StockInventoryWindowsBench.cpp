// The stocktaking and JPK_MAG windows on big data. A sheet of 20,000 lines: one scan, a save of the whole
// sheet and its closing into PW and RW, beside the sqlite3 shell reading the same lines; the JPK_MAG window
// loading and checking a warehouse-year of 20,000 documents, beside the shell reading their headers and
// lines. Figures only: the ratios show what the windows add.
// Usage: bench_stock_inventory_windows [lines=20000] [documents=20000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/StockBenchGoods.h"
#include "stock/jpk/uStockJpkMag.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uStockInventoryForm.h"
#include "stock/windows/uStockJpkMagForm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A throwaway book for one benchmark. The order of the fields matters: they are destroyed from the
// last to the first, so the repository goes before the connection it points to, and the connection
// goes before the directory that holds its file.
struct TInventoryBook {
    QTemporaryDir Dir;
    QString File;
    TDbConnection Connection{QStringLiteral("SQLite")};
    TCompany Company;
    std::unique_ptr<TProductRepository> Repository;

    explicit TInventoryBook(const QString& AName)
    {
        File = Dir.filePath(AName);
        Company.Id = OpenBenchBook(Connection, File);
        Company.ShortName = QStringLiteral("Firma");
        Repository = std::make_unique<TProductRepository>(&Connection);
        Repository->CreateSchema();
    }
};

// AItems goods with a GTIN each; ADocuments receipts and issues of 2026 in the main warehouse, one line each.
void InventoryRows(TDbConnection& C, int ACompany, int AItems, int ADocuments)
{
    // Numbers joined in, not through arg(): the statements' own printf formats hold "%0".
    const QString items = QString::number(AItems), documents = QString::number(ADocuments), company = QString::number(ACompany);
    // Goods, documents and lines go in within one transaction and in this order, as the lines are
    // selected from the documents just written.
    C.StartTransaction();
    InsertBenchGoods(C, ACompany, AItems);
    // The month is 1 + i * 12 / (documents + 1) in whole numbers, so it stays within 1 to 12, and
    // a day of at most 28 exists in every month. With 20,000 documents, number 10,000 falls in
    // month 1 + 120000 / 20001 = 6 and number 20,000 in month 12.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + documents +
              QStringLiteral(") INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, opis, utworzyl, wersja) SELECT ") +
              company +
              QStringLiteral(", CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END, 2026, i, printf('2026-%02d-%02d 00:00:00.000', 1 + i * 12 / (") +
              documents + QStringLiteral(" + 1), 1 + i % 28), printf('Dokument %d', i), 'bench', 0 FROM n"));
    // The goods number runs from 1 to AItems and starts again: with 1,000 goods, document 1,001
    // takes number 1. This counts on goods ids starting at 1. Receipts bring 3 pieces and issues
    // take 1, the sign telling the direction.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                             "SELECT d.id, 1, (d.id - 1) % ") +
              items + QStringLiteral(" + 1, CASE WHEN d.rodzaj = 2 THEN -1 ELSE 3 END, 7.5, 1 FROM magazyn_dokument d"));
    C.Commit();
}

// Runs the form's own methods with no user present: three rounds of scan and save on an open
// sheet, then one closing. The shell query needs v.Id, so it is put together after
// CreateInventory.
void Sheet(int ALines)
{
    TInventoryBook book(QStringLiteral("sheet.db"));
    InventoryRows(book.Connection, book.Company.Id, ALines, ALines);
    TStockInventoryRepository inventories(book.Repository.get());
    TStockInventory v;
    v.InitNew(book.Company.Id, EncodeDate(2026, 12, 31));
    inventories.CreateInventory(v, true, QStringLiteral("bench"));
    TfrmStockInventory form(nullptr, &inventories, book.Company, v, QStringLiteral("bench"));
    // Questions asked through Confirm are answered yes, as nobody is there to press a button.
    form.Confirm = [](const QString&) { return true; };
    // The output goes to /dev/null, so the shell's time covers reading the rows and not showing
    // them.
    const QString script = QStringLiteral(".output /dev/null\nSELECT p.id, p.id_inwentaryzacja, p.kolejnosc, p.id_towar, p.stan, p.spisano, "
                                          "p.cena, t.kod, t.nazwa, t.jednostka, t.grupa FROM inwentaryzacja_pozycja p JOIN towar t ON "
                                          "t.id = p.id_towar WHERE p.id_inwentaryzacja = %1 ORDER BY p.kolejnosc;\n")
                               .arg(v.Id);
    std::vector<double> scan, save, shell;
    bool scanned = true, saved = true;
    for (int round = 0; round < 3; ++round) {
        // Must match the GTINs that InsertBenchGoods gives. For 20,000 lines the first round scans
        // 59 and 10000 padded to 11 digits, 5900000010000; each round takes the next number, so no
        // good is scanned twice.
        const QString gtin = QStringLiteral("59%1").arg(ALines / 2 + round, 11, 10, QLatin1Char('0'));
        // The call stands left of &&, so it runs and is timed even after an earlier round failed.
        scan.push_back(BenchTimedMs([&] { scanned = form.ScanCode(gtin) && scanned; }));
        save.push_back(BenchTimedMs([&] { saved = form.Save() && saved; }));
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    CheckBenchReference(scanned && saved && form.Inventory().Lines.size() == ALines,
                        QStringLiteral("the sheet holds %1 lines (%2)").arg(form.Inventory().Lines.size()).arg(form.StatusText()));
    // The rounds scanned only three goods, so the rest of the sheet is filled before the closing
    // and outside its timing.
    form.FillUncounted(true);
    bool closed = false;
    // Closing ends the sheet's open state, so it cannot be repeated in the loop; this figure is
    // one sample, not a median.
    const double close = BenchTimedMs([&] { closed = form.CloseInventory(); });
    CheckBenchReference(closed, QStringLiteral("the sheet did not close: %1").arg(form.StatusText()));
    const double shellMs = BenchMedian(shell);
    std::printf("A stocktaking sheet of %d lines; scan and save median of 3 runs, close once:\n", ALines);
    PrintShellLine("ScanCode (find, new count, grid)", BenchMedian(scan), shellMs);
    PrintShellLine("Save (check, store, read back, grid)", BenchMedian(save), shellMs);
    PrintShellLine("CloseInventory (save, PW and RW, read back)", close, shellMs);
}

// Times the window's period change and its check on one year of documents. The 1,000 goods repeat
// over the documents, so with 20,000 of them each good has 20 lines.
void JpkMagYear(int ADocuments)
{
    TInventoryBook book(QStringLiteral("jpk.db"));
    InventoryRows(book.Connection, book.Company.Id, 1000, ADocuments);
    const TDateTime today = EncodeDate(2027, 1, 10);
    TfrmStockJpkMag form(nullptr, book.Repository.get(), book.Company, today, QStringLiteral("1471"));
    // The clock is held at the same day the form was opened with, so the result does not depend on
    // when the benchmark runs.
    form.Clock = [today] { return today; };
    TStockJpkMagSubject s;
    // The number passes the NIP check: the weighted sum of its first nine digits is 169, and 169
    // mod 11 = 4, its last digit.
    s.Nip = QStringLiteral("5260250274");
    s.FullName = QStringLiteral("Firma Sp. z o.o.");
    s.TaxOfficeCode = QStringLiteral("1471");
    s.CountryCode = QStringLiteral("PL");
    s.Province = QStringLiteral("mazowieckie");
    s.District = QStringLiteral("Warszawa");
    s.Commune = QStringLiteral("Warszawa");
    s.Street = QStringLiteral("Długa");
    s.HouseNumber = QStringLiteral("5");
    s.City = QStringLiteral("Warszawa");
    s.PostCode = QStringLiteral("00-950");
    form.SetSubject(s);
    // Dates are stored as text with a time, so the upper bound needs one too: '2026-12-31
    // 00:00:00.000' sorts after a bare '2026-12-31' and would be left out.
    const QString condition = QStringLiteral("d.id_firma = %1 AND d.data BETWEEN '2026-01-01' AND '2026-12-31 23:59:59.999'").arg(book.Company.Id);
    const QString script = QStringLiteral(".output /dev/null\nSELECT d.* FROM magazyn_dokument d WHERE ") + condition +
                           QStringLiteral(" ORDER BY d.data, d.id;\nSELECT p.*, t.kod, t.nazwa, t.jednostka FROM magazyn_pozycja p JOIN "
                                          "magazyn_dokument d ON d.id = p.id_magazyn_dokument JOIN towar t ON t.id = p.id_towar WHERE ") +
                           condition + QStringLiteral(";\n");
    std::vector<double> load, check, shell;
    bool valid = true;
    for (int round = 0; round < 3; ++round) {
        // This is the step printed as LoadDocuments. Its period has to cover the same days as the
        // shell's condition, or the two would read different rows.
        load.push_back(BenchTimedMs([&] { form.SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)); }));
        check.push_back(BenchTimedMs([&] { valid = form.CheckFile() && valid; }));
        shell.push_back(ShellSeconds(book.File, script) * 1000);
    }
    CheckBenchReference(form.Documents().size() == ADocuments,
                        QStringLiteral("the window read %1 documents (%2)").arg(form.Documents().size()).arg(form.StatusText()));
    // A failed check is only noted, and its time is still printed.
    if (!valid)
        std::printf("note: the check ended with: %s\n", qPrintable(form.StatusText()));
    std::printf("JPK_MAG (2) of a warehouse-year of %d documents; median of 3 runs:\n", ADocuments);
    PrintShellLine("LoadDocuments (read, sections, grids)", BenchMedian(load), BenchMedian(shell));
    PrintShellLine("CheckFile (load, checks, XML, XSD)", BenchMedian(check), BenchMedian(shell));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when it is created. A platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument, like any below 100, ends as
    // 100.
    const int lines = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int documents = argc > 2 ? std::max(100, std::atoi(argv[2])) : 20000;
    // Registered before Sheet and JpkMagYear open their books.
    RegisterStockMigrations();
    SignInBenchAdmin(QStringLiteral("bench"));
    Sheet(lines);
    JpkMagYear(documents);
    return BenchExitCode();
}
