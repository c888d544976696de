// The orders window on big data: LoadOrders of a company with 20,000 orders and 100,000 lines (both grids,
// every state shown), and the line window's info line (stock, reserved and ordered of its item over all those
// orders), each beside the sqlite3 shell reading the same rows. Figures only: the ratio shows what the window
// adds to reading the rows.
// Usage: bench_stock_order_windows [orders=20000] [lines=100000]

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/StockBenchBook.h"
#include "bench/StockOrderBenchRows.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uStockOrderLineForm.h"
#include "stock/windows/uStockOrdersForm.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int lines = argc > 2 ? std::max(orders, std::atoi(argv[2])) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const TCompany company = OpenStockBenchBook(c, file);
    TProductRepository products(&c);
    OrderBenchRows(c, company.Id, orders, lines, lines / 2);
    TStockOrderRepository repository(&products);

    TProductAccess access;
    access.UserName = QStringLiteral("bench");
    access.Stock = {upView, upAdd, upEdit, upDelete};
    TfrmStockOrders form(nullptr, &repository, company, access, EncodeDate(2026, 6, 30));
    // Every state, so that both grids hold everything the company has.
    form.findChild<QComboBox*>(QStringLiteral("cmbState"))->setCurrentIndex(1);

    const QString script = QStringLiteral(".output /dev/null\nSELECT * FROM zamowienie WHERE id_firma = %1 ORDER BY data DESC, id DESC;\n"
                                          "SELECT p.*, t.kod, t.nazwa, t.jednostka, t.rodzaj FROM zamowienie_pozycja p JOIN zamowienie z ON "
                                          "z.id = p.id_zamowienie JOIN towar t ON t.id = p.id_towar WHERE z.id_firma = %1;\n"
                                          "SELECT r.id_zamowienie_pozycja, SUM(r.ilosc) FROM zamowienie_realizacja r GROUP BY 1;\n")
                               .arg(company.Id);
    std::vector<double> load, shell;
    for (int round = 0; round < 3; ++round) {
        load.push_back(BenchTimedMs([&] { form.LoadOrders(0); }));
        shell.push_back(ShellSeconds(file, script) * 1000);
    }
    // The info line of the first order's first line (goods), with every other order open.
    TStockOrder first;
    CheckBenchReference(repository.FindOrder(1, first) && !first.Lines.isEmpty(), QStringLiteral("the first order has no lines"));
    TfrmStockOrderLine lineForm(nullptr, &repository, company, first.Kind, first.Id, first.Lines.front(), true);
    const QString infoScript =
        QStringLiteral(".output /dev/null\nSELECT o.rodzaj, p.id_towar, p.ilosc, p.przelicznik, COALESCE(SUM(r.ilosc), 0) FROM zamowienie_pozycja p "
                       "JOIN zamowienie o ON o.id = p.id_zamowienie JOIN towar t ON t.id = p.id_towar LEFT JOIN zamowienie_realizacja r ON "
                       "r.id_zamowienie_pozycja = p.id WHERE o.id_firma = %1 AND o.anulowane = 0 AND o.id <> %2 AND t.rodzaj = 1 "
                       "GROUP BY p.id, o.rodzaj, p.id_towar, p.ilosc, p.przelicznik;\n")
            .arg(company.Id)
            .arg(first.Id);
    std::vector<double> info, infoShell;
    for (int round = 0; round < 5; ++round) {
        info.push_back(BenchTimedMs([&] { lineForm.UpdateInfo(); }));
        infoShell.push_back(ShellSeconds(file, infoScript) * 1000);
    }
    CheckBenchReference(lineForm.InfoText().contains(QStringLiteral("zarezerwowane w innych zamówieniach")),
                        QStringLiteral("the info line does not show the reservations: %1").arg(lineForm.InfoText()));

    CheckBenchReference(form.Items().size() == orders, QStringLiteral("the window shows %1 of %2 orders").arg(form.Items().size()).arg(orders));
    std::printf("%d orders, %d lines; %d open lines shown; median of 3 runs:\n", orders, lines, GridRowCount(form.findChild<TGridTableView*>(QStringLiteral("grdOpenLines"))));
    PrintShellLine("LoadOrders (read, filter, both grids, summary)", BenchMedian(load), BenchMedian(shell));
    std::printf("order line window, median of 5 runs:\n");
    PrintShellLine("UpdateInfo (stock, reserved, ordered over all orders)", BenchMedian(info), BenchMedian(infoShell));
    return BenchExitCode();
}
