// The price list windows on big lists: the items grid of a list of 10,000 items and its printout, and the
// lists window reading 200 lists of 1,000 items each, beside the sqlite3 shell reading the same
// cennik_pozycja rows (the repository's own item query). Figures only: the ratios show what the windows add.
// Usage: bench_price_list_windows [items=10000] [lists=200] [items-per-list=1000]

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/StockBenchBook.h"
#include "stock/uStockPrints.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uPriceListForm.h"
#include "stock/windows/uPriceListsForm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// AItems goods; ALists lists of APerList entries each (every third a discount, every tenth a group), the
// first list holding ABig entries.
void PriceListBenchRows(TDbConnection& C, int ACompany, int AItems, int ALists, int APerList, int ABig)
{
    // Joined into the text rather than passed through arg(), which could take the %06 and %03 of
    // the SQL printf formats for its own place markers.
    const QString company = QString::number(ACompany), items = QString::number(AItems);
    C.StartTransaction();
    // SQLite counts from 1 to AItems itself, so one statement makes all the goods. The remainder
    // spreads them over 40 groups, Grupa 0 to Grupa 39.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + items +
              QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, cena_zakupu, "
                             "grupa, aktywny, utworzyl, data_utworzenia, wersja) SELECT ") +
              company +
              QStringLiteral(", 1, printf('TOW-%06d', i), printf('Towar %d', i), 'szt.', '23', 12.35, 15.19, 7.5, printf('Grupa %d', i % 40), "
                             "1, 'bench', '2026-01-01 00:00:00.000', 0 FROM n"));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(ALists) +
              QStringLiteral(") INSERT INTO cennik (id_firma, nazwa, aktywny, utworzyl, data_utworzenia, wersja) SELECT ") + company +
              QStringLiteral(", printf('Cennik %03d', i), 1, 'bench', '2026-01-01 00:00:00.000', 0 FROM n"));
    // AList is an SQL expression that yields the list's id. Each entry has either a price or a
    // discount, never both: i = 1 is a good at 11.5, i = 3 a good with 12.5 discount, i = 10 a
    // group with 12.5 discount and no good. Goods are taken in turn from the lowest id and start
    // again after AItems.
    const auto entries = [&](const QString& AList, int ACount) {
        C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(ACount) +
                  QStringLiteral(") INSERT INTO cennik_pozycja (id_cennik, id_towar, grupa, cena_netto, rabat) SELECT ") + AList +
                  QStringLiteral(", CASE WHEN i % 10 = 0 THEN NULL ELSE (SELECT MIN(id) FROM towar) + (i - 1) % ") + items +
                  QStringLiteral(" END, CASE WHEN i % 10 = 0 THEN printf('Grupa %d', i) END, "
                                 "CASE WHEN i % 10 <> 0 AND i % 3 <> 0 THEN 11.5 END, CASE WHEN i % 10 = 0 OR i % 3 = 0 THEN 12.5 END FROM n"));
    };
    entries(QStringLiteral("(SELECT MIN(id) FROM cennik)"), ABig);
    // Gives the big list a name of its own, by which main finds it among the lists read back.
    C.ExecSQL(QStringLiteral("UPDATE cennik SET nazwa = 'Duży' WHERE id = (SELECT MIN(id) FROM cennik)"));
    // Starts at 1 because the first list is already filled. Adding l to the lowest id relies on
    // the ids being consecutive, as one insert into an empty table leaves them.
    for (int l = 1; l < ALists; ++l)
        entries(QStringLiteral("(SELECT MIN(id) FROM cennik) + ") + QString::number(l), APerList);
    C.Commit();
}

// AWhere goes into the text unchanged, so it must be a complete condition on the aliases p, c or
// t. The LEFT JOIN keeps the group entries, which have no good; an inner join would lose every
// tenth row and make the shell's work smaller.
QString PriceListItemsSql(const QString& AWhere)
{
    return QStringLiteral("SELECT p.id, p.id_cennik, p.id_towar, p.grupa, p.cena_netto, p.rabat, t.kod, t.nazwa, t.jednostka, "
                          "t.cena_netto AS cena_kartoteki FROM cennik_pozycja p JOIN cennik c ON c.id = p.id_cennik "
                          "LEFT JOIN towar t ON t.id = p.id_towar WHERE ") +
           AWhere + QStringLiteral(" ORDER BY p.id;\n");
}

} // namespace

// Fills the book, reads all lists once to pick out the big one, then times the two windows and the
// printout in turn with the shell.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The lower limits also catch an argument that is not a number, which atoi turns into 0.
    const int big = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const int lists = argc > 2 ? std::max(2, std::atoi(argv[2])) : 200;
    const int perList = argc > 3 ? std::max(10, std::atoi(argv[3])) : 1000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pricelists.db"));
    TDbConnection connection(QStringLiteral("SQLite"));
    const TCompany company = OpenStockBenchBook(connection, file);
    TProductRepository repository(&connection);
    // As many goods as the longest list has entries, so no list comes round to the same good
    // twice: 100 big items with 1,000 per list still make 1,000 goods.
    PriceListBenchRows(connection, company.Id, std::max(big, perList), lists, perList, big);
    TPriceListRepository priceLists(&repository);

    TPriceLists all = priceLists.GetPriceLists(company.Id, true);
    // When the name is not found, the index equals the size of the list. The check below tests
    // that before it looks at the items, and value() then gives an empty list instead of reading
    // past the end.
    const int bigIndex = int(std::find_if(all.begin(), all.end(), [](const TPriceList& L) { return L.Name == QStringLiteral("Duży"); }) - all.begin());
    CheckBenchReference(bigIndex < all.size() && all[bigIndex].Items.size() == big,
                        QStringLiteral("the big list was not read with %1 items").arg(big));
    const TPriceList bigList = all.value(bigIndex);
    TfrmPriceList form(nullptr, &priceLists, company, bigList, QStringLiteral("bench"), {});
    TfrmPriceLists listsForm(nullptr, &priceLists, company, QStringLiteral("bench"));

    const QString bigShell = QStringLiteral(".output /dev/null\n") + PriceListItemsSql(QStringLiteral("c.id = %1").arg(bigList.Id));
    // By default this covers all the lists: 10,000 + 199 * 1,000 = 209,000 rows, against 10,000 in
    // the script for the big list.
    const QString allShell = QStringLiteral(".output /dev/null\n") + PriceListItemsSql(QStringLiteral("c.id_firma = %1").arg(company.Id));
    std::vector<double> load, print, listsLoad, bigRef, allRef;
    for (int run = 0; run < 3; ++run) {
        load.push_back(BenchTimedMs([&] { form.LoadItems(1); }));
        // A new document in each run, so the rows of one run do not add to the next. The list is
        // already in memory and the document is not laid out into pages here, so this is the cost
        // of building it.
        print.push_back(BenchTimedMs([&] {
            TPrintDocument document;
            BuildPriceListPrint(document, company, bigList);
        }));
        listsLoad.push_back(BenchTimedMs([&] { listsForm.LoadPriceLists(0); }));
        bigRef.push_back(ShellSeconds(file, bigShell) * 1000);
        allRef.push_back(ShellSeconds(file, allShell) * 1000);
    }
    CheckBenchReference(listsForm.Items().size() == lists, QStringLiteral("the lists window read %1 lists").arg(listsForm.Items().size()));
    std::printf("Price list of %d items; %d lists of %d items; median of 3 runs:\n", big, lists, perList);
    PrintShellLine("Price list window LoadItems", BenchMedian(load), BenchMedian(bigRef));
    PrintShellLine("Price list printout", BenchMedian(print), BenchMedian(bigRef));
    PrintShellLine("Price lists window LoadPriceLists", BenchMedian(listsLoad), BenchMedian(allRef));
    return BenchExitCode();
}
