// The receipt from purchase invoices on big data: LoadPurchases of a company with 2,000 approved invoices of
// 20,000 goods lines, 20,000 catalogue goods and 1,000 invoices already received by their PZ (the source's
// read, the matching of every line, the selection rebuilt from each stored PZ and the grids), beside the
// sqlite3 shell reading the same invoice lines, goods and receipt lines. Figures only.
// Usage: bench_stock_purchase_windows [invoices=2000] [items=20000] [received=1000] [suppliers=200]

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/PurchaseBenchRows.h"
#include "bench/StockBenchBook.h"
#include "bench/StockBenchGoods.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "stock/uPurchaseStockSource.h"
#include "stock/uStockSchema.h"
#include "stock/windows/uStockPurchaseForm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a temporary SQLite book with invoices, their lines and receipts, then times the receipt
// window loading them and the sqlite3 shell reading them. PurchaseWindowRows writes through the
// same connection that the repository and the purchase source read later, while the shell opens
// the database by its file path, so the rows must be committed before anything is timed. After the
// timed rounds main compares what the window holds with the counts it asked for, because a load
// that dropped invoices would make the printed figures worthless.
constexpr int LinesPerInvoice = 10;

// Goods "TOW-000001"...; invoices of 2026 from ASuppliers suppliers with ten goods lines each, every seventh
// line coded outside the catalogue; the first AReceived invoices received by a PZ of their catalogue lines.
void PurchaseWindowRows(TDbConnection& C, int ACompany, int AInvoices, int AItems, int AReceived, int ASuppliers)
{
    // One transaction holds all the inserts: SQLite would otherwise commit every statement by
    // itself, which is slow for tens of thousands of rows. The shell cannot see any of them before
    // the Commit at the end.
    C.StartTransaction();
    InsertBenchGoods(C, ACompany, AItems);
    TBenchPurchaseRows purchases(C);
    // The parameter :vat stands twice and fills both vat and vat_pln. Price and rate are fixed
    // here at 5 and '23', so the amounts bound per line have to be worked out from the same two
    // numbers.
    TDbQuery l(C, QStringLiteral("INSERT INTO faktura_zakupu_pozycja (id_faktura_zakupu, kolejnosc, nazwa, indeks, jednostka, ilosc, cena_netto, "
                                 "netto, stawka, vat, vat_pln, przeznaczenie) VALUES (:id, :k, :nazwa, :kod, 'szt.', :ilosc, 5, :netto, '23', "
                                 ":vat, :vat, 1)"));
    TDbQuery d(C, QStringLiteral("INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, opis, zrodlo, id_zrodlo, numer_zrodla, "
                                 "utworzyl, wersja) VALUES (:f, :rodzaj, 2026, :nr, :d, '', :zrodlo, :id, :n, 'bench', 0)"));
    TDbQuery p(C, QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola) "
                                 "VALUES (:dok, :k, :towar, :ilosc, 5, 1)"));
    for (int i = 0; i < AInvoices; ++i) {
        // The day cycles through 330 dates, 1 January to 26 November 2026, so all invoices fall in
        // the year the window is set to, however many there are.
        const TDateTime day = EncodeDate(2026, 1, 1) + i % 330;
        const QString number = QStringLiteral("FZ/%1/2026").arg(i + 1);
        TBenchPurchase invoice;
        invoice.Number = number;
        invoice.Day = day;
        invoice.Supplier = QStringLiteral("Dostawca %1 sp. z o.o.").arg(i % ASuppliers);
        // The supplier number is padded to five digits, so supplier 7 gets 5260200007. Name and
        // number come from the same remainder: with 200 suppliers, i = 7 and i = 207 give the same
        // supplier.
        invoice.Nip = QStringLiteral("52602%1").arg(i % ASuppliers, 5, 10, QLatin1Char('0'));
        const int id = purchases.Add(ACompany, invoice);
        // Stays 0 for an invoice without a receipt, and the line loop takes that as the sign to
        // write no stock lines.
        int document = 0;
        if (i < AReceived) {
            d.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
            d.ParamByName(QStringLiteral("rodzaj")).SetAsInteger(StockDocumentKindCode(TStockDocumentKind::sdkPurchase));
            d.ParamByName(QStringLiteral("nr")).SetAsInteger(i + 1);
            d.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
            d.ParamByName(QStringLiteral("zrodlo")).SetAsInteger(StockSourceCode(TStockSource::ssPurchaseInvoice));
            d.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            d.ParamByName(QStringLiteral("n")).SetAsString(number);
            d.ExecSQL();
            // Has to be read right after the document's insert, as the line inserts below change
            // the connection's last id.
            document = static_cast<int>(C.LastInsertId());
        }
        for (int k = 1; k <= LinesPerInvoice; ++k) {
            // Walks through the catalogue in a circle, within 1 to AItems. With 20,000 goods the
            // first invoice takes items 2 to 11, and the last line of invoice 2,000 gives 20000 %
            // 20000 + 1 = 1, so the default run uses each good once.
            const int item = (i * LinesPerInvoice + k) % AItems + 1;
            // Among the line numbers 1 to 10 only 7 fails this test, so an invoice has nine
            // catalogue lines, and 1,000 receipts hold 9,000 stock lines.
            const bool known = k % 7 != 0;
            const int quantity = 1 + k % 4;
            l.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            l.ParamByName(QStringLiteral("k")).SetAsInteger(k);
            l.ParamByName(QStringLiteral("nazwa")).SetAsString(known ? QStringLiteral("Pozycja %1").arg(item) : QStringLiteral("Inna %1").arg(item));
            l.ParamByName(QStringLiteral("kod")).SetAsString(known ? QStringLiteral("TOW-%1").arg(item, 6, 10, QLatin1Char('0'))
                                                                     : QStringLiteral("OBCY-%1").arg(item));
            l.ParamByName(QStringLiteral("ilosc")).SetAsInteger(quantity);
            l.ParamByName(QStringLiteral("netto")).SetAsInteger(quantity * 5);
            // Net times the fixed rate of the statement: 3 pieces give 15 net and 3.45 VAT.
            l.ParamByName(QStringLiteral("vat")).SetAsCurrency(Currency::FromInt(quantity * 5) * Currency::FromString(QStringLiteral("0.23")));
            l.ExecSQL();
            if (document != 0 && known) {
                p.ParamByName(QStringLiteral("dok")).SetAsInteger(document);
                p.ParamByName(QStringLiteral("k")).SetAsInteger(k);
                // The item number serves here as the row id of the good, while the invoice line
                // carries it inside its code. Both mean the same good only if the goods were
                // numbered from 1 in the order of their codes.
                p.ParamByName(QStringLiteral("towar")).SetAsInteger(item);
                p.ParamByName(QStringLiteral("ilosc")).SetAsInteger(quantity);
                p.ExecSQL();
            }
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is built, because Qt picks the platform plugin at that point.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int items = argc > 2 ? std::max(100, std::atoi(argv[2])) : 20000;
    // The receipts may not outnumber the invoices, or the check of withReceipt below could not
    // hold. The default follows a smaller run: 500 invoices give 500 receipts.
    const int received = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, invoices) : std::min(1000, invoices);
    // Every supplier's earlier lines are read once per invoice: one supplier for all is the worst case.
    const int suppliers = argc > 4 ? std::max(1, std::atoi(argv[4])) : 200;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("purchases.db"));
    RegisterPurchaseMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const TCompany company = OpenStockBenchBook(c, file);
    TProductRepository products(&c);
    // The temporary repository serves just to create the purchase tables, which must exist before
    // PurchaseWindowRows inserts into them.
    TPurchaseRepository(&c, company.Id).CreateSchema();
    PurchaseWindowRows(c, company.Id, invoices, items, received, suppliers);

    TProductAccess access;
    access.UserName = QStringLiteral("bench");
    access.Products = {upView, upAdd};
    access.Stock = {upView, upAdd, upEdit, upDelete};
    // Shared with the window, so that the read timed alone further down goes through the very
    // object the window uses.
    const auto source = std::make_shared<TPurchaseStockSource>(&c, company.Id, false);
    TfrmStockPurchase form(nullptr, &products, company, access, source, EncodeDate(2026, 12, 31));
    form.SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));

    const QString ids = QString::number(company.Id);
    const QString script =
        QStringLiteral(".output /dev/null\nSELECT f.*, p.* FROM faktura_zakupu f JOIN faktura_zakupu_pozycja p ON p.id_faktura_zakupu = f.id "
                       "WHERE f.id_firma = %1 AND f.stan = 2 AND p.przeznaczenie = 1 ORDER BY f.data_wplywu, f.id, p.kolejnosc;\n"
                       "SELECT * FROM towar WHERE id_firma = %1 AND rodzaj = 1 AND aktywny = 1 ORDER BY kod;\n"
                       "SELECT d.*, l.* FROM magazyn_dokument d JOIN magazyn_pozycja l ON l.id_magazyn_dokument = d.id "
                       "WHERE d.id_firma = %1 AND d.zrodlo = %2;\n")
            .arg(ids)
            .arg(StockSourceCode(TStockSource::ssPurchaseInvoice));
    std::vector<double> load, shell;
    // Window and shell take turns within a round, so a passing slowdown of the machine tends to
    // hit both series rather than one.
    for (int round = 0; round < 3; ++round) {
        load.push_back(BenchTimedMs([&] { form.LoadPurchases(); }));
        shell.push_back(ShellSeconds(file, script) * 1000);
    }
    std::vector<double> read;
    // Times the source without the window's matching and grids. The result is printed beside the
    // same shell median, which covers the goods and receipt lines as well as the invoices.
    for (int round = 0; round < 3; ++round) read.push_back(BenchTimedMs([&] { static_cast<void>(source->GetPurchases(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31))); }));
    int withReceipt = 0, lines = 0, selected = 0;
    for (const TStockPurchase& p : form.Purchases()) {
        withReceipt += p.DocumentId != 0 ? 1 : 0;
        lines += p.Lines.size();
        selected += TStockPurchaseLineArrayHelper::SelectedCount(p.Lines);
    }
    CheckBenchReference(form.Purchases().size() == invoices,
                        QStringLiteral("the window shows %1 of %2 invoices").arg(form.Purchases().size()).arg(invoices));
    CheckBenchReference(withReceipt == received, QStringLiteral("%1 of %2 invoices show their PZ").arg(withReceipt).arg(received));
    std::printf("%d invoices of %d suppliers, %d goods lines (%d to receive), %d goods, %d received; median of 3 runs:\n", invoices, suppliers,
                lines, selected, items, withReceipt);
    PrintShellLine("LoadPurchases (source, matching, stored PZ, grids)", BenchMedian(load), BenchMedian(shell));
    PrintShellLine("of it the purchase source's read alone", BenchMedian(read), BenchMedian(shell));
    return BenchExitCode();
}
