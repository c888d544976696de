// The catalogue windows on a big catalogue. One keystroke in "Szukaj:" of the goods catalogue with 20,000
// items and 5,000 open order lines (the items re-read, the order quantities once, the search, the grid), and
// the pick dialog's filter over the same 20,000 items, beside the sqlite3 shell reading the same item rows
// (the catalogue's own item query). Figures only: the ratios show what the windows add.
// Usage: bench_product_windows [items=20000] [order-lines=5000]

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/StockBenchBook.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uProductsForm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a catalogue with goods, one stock receipt and open orders, then types a growing search
// text into the goods window and the pick dialog. Each of the three texts gives one sample for
// either window and one for the shell, and the medians are compared. The access built here gives
// the goods window all four rights to both products and stock. The rows are committed before the
// windows are made, since the shell reads the same file through a connection of its own.
TProductAccess CatalogBenchAccess()
{
    TProductAccess a;
    a.UserName = QStringLiteral("bench");
    a.Products = {upView, upAdd, upEdit, upDelete};
    a.Stock = {upView, upAdd, upEdit, upDelete};
    return a;
}

// AItems goods (every 50th a set), one receipt line per goods item, and AOrderLines open order lines in
// orders of ten lines, customers' and suppliers'.
void CatalogBenchRows(TDbConnection& C, int ACompany, int AItems, int AOrderLines)
{
    // Numbers joined in, not through arg(): the statements' printf formats hold "%0".
    const QString company = QString::number(ACompany), items = QString::number(AItems);
    // Ten lines to an order: 5,000 lines make 500 orders. Fewer than ten lines would divide to
    // zero orders, and the lines' remainder below needs at least one.
    const QString orders = QString::number(std::max(1, AOrderLines / 10)), lines = QString::number(AOrderLines);
    C.StartTransaction();
    // Multiplying by 7919 scatters the names, so sorting by name is real work and not the order of
    // insertion: with 20,000 items the second is called Towar 15838. Every 50th item gets kind 3,
    // and the gtin is always 13 digits, 20 and eleven more.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + items +
              QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, cena_zakupu, "
                             "gtin, grupa, aktywny, utworzyl, data_utworzenia, wersja) SELECT ") +
              company +
              QStringLiteral(", CASE WHEN i % 50 = 0 THEN 3 ELSE 1 END, printf('TOW-%06d', i), printf('Towar %d', (i * 7919) % ") + items +
              QStringLiteral("), 'szt.', '23', 10, 12.3, 7.5, printf('20%011d', i), printf('Grupa %d', i % 40), 1, 'bench', "
                             "'2026-01-01 00:00:00.000', 0 FROM n"));
    // The one receipt must exist before its lines, which find it as the highest id in
    // magazyn_dokument.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, utworzyl, wersja) VALUES (") + company +
              QStringLiteral(", 1, 2026, 1, '2026-01-02 00:00:00.000', 'bench', 0)"));
    // Kind 1 items alone get a line, so of 20,000 items the 400 sets have none and 19,600 lines
    // are written. The item's id doubles as the line's order number, which keeps those distinct.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                             "SELECT (SELECT MAX(id) FROM magazyn_dokument), t.id, t.id, 20, 7.5, 1 FROM towar t WHERE t.rodzaj = 1"));
    // Every fifth order is of kind 2: 100 of the 500.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + orders +
              QStringLiteral(") INSERT INTO zamowienie (id_firma, rodzaj, rok, numer_kolejny, data, kontrahent_nazwa, anulowane, utworzyl, "
                             "data_utworzenia, wersja) SELECT ") +
              company +
              QStringLiteral(", CASE WHEN i % 5 = 0 THEN 2 ELSE 1 END, 2026, i, '2026-01-05 00:00:00.000', printf('Kontrahent %d', i), 0, "
                             "'bench', '2026-01-05 00:00:00.000', 0 FROM n"));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ") + lines +
              QStringLiteral(" - 1) INSERT INTO zamowienie_pozycja (id_zamowienie, kolejnosc, id_towar, ilosc, cena) "
                             "SELECT (SELECT MIN(id) FROM zamowienie) + i % ") +
              orders + QStringLiteral(", i / ") + orders + QStringLiteral(" + 1, (i * 7919) % ") + items +
              QStringLiteral(" + 1, 1 + i % 20, 2.5 FROM n"));
    C.Commit();
}

} // namespace

// Sets up the book and both windows once, outside the timing, so the samples hold the searches
// alone.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With at least 1,000 items, the codes and names that hold 123 exist, so the last search text
    // has something to find.
    const int items = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 20000;
    const int orderLines = argc > 2 ? std::max(10, std::atoi(argv[2])) : 5000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catalogue.db"));
    TDbConnection connection(QStringLiteral("SQLite"));
    const TCompany company = OpenStockBenchBook(connection, file);
    TProductRepository repository(&connection);
    CatalogBenchRows(connection, company.Id, items, orderLines);

    // arg() belongs to the last literal alone, so a percent sign in the item query is left as it
    // is. All the items are inserted as active, so the shell reads every one of them.
    const QString shellScript = QStringLiteral(".output /dev/null\n") + ProductItemQuery() +
                                QStringLiteral("t.id_firma = %1 AND t.aktywny = 1 ORDER BY t.nazwa, t.kod;\n").arg(company.Id);
    TfrmProducts catalogue(nullptr, &repository, company, CatalogBenchAccess(), TProductCatalogMode::pcmGoods, EncodeDate(2026, 6, 30));
    TfrmProductPick pick(nullptr, &repository, company, MakeProductFilter({TProductKind::pkGoods, TProductKind::pkSet}, false), true);
    // The text as it stands after each key of 123, so each step is a new search and not a repeat
    // of the last.
    const QStringList keys = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123")};
    std::vector<double> typed, filtered, shell;
    for (const QString& text : keys) {
        typed.push_back(BenchTimedMs([&] { catalogue.SetSearchText(text); }));
        // The dialog's filter is called directly after the text is set, so the sample holds the
        // filtering itself.
        filtered.push_back(BenchTimedMs([&] {
            pick.SetSearchText(text);
            pick.ApplyFilter();
        }));
        shell.push_back(ShellSeconds(file, shellScript) * 1000);
    }
    // Tested after the last text: the catalogue must hold all the items, and the search must still
    // show some of them. An empty grid would make the times too good.
    CheckBenchReference(catalogue.AllItems().size() == items && !catalogue.Items().isEmpty(),
                        QStringLiteral("the catalogue read %1 items and showed %2").arg(catalogue.AllItems().size()).arg(catalogue.Items().size()));
    std::printf("Goods catalogue of %d items with %d open order lines; median of %lld keystrokes:\n", items, orderLines,
                static_cast<long long>(keys.size()));
    PrintShellLine("Keystroke in Szukaj: (items, orders, grid)", BenchMedian(typed), BenchMedian(shell));
    PrintShellLine("Pick dialog ApplyFilter", BenchMedian(filtered), BenchMedian(shell));
    return BenchExitCode();
}
