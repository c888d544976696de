// The receivables and payables window's LoadReport offscreen over 100,000 sales invoices and 100,000 purchases
// of 20,000 counterparties (both lists read, the report built, both grids, the balances and the white-list
// column filled), beside the sqlite3 shell reading the same two lists. Prints seconds per load and the ratio.
// Usage: bench_settlements_window [invoices=100000] [purchases=100000]

#include "bench/BenchShell.h"
#include "bench/InvoiceBenchSupport.h"
#include "contractors/whitelist/uWhiteListRepository.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "finance/settlements/uSettlementsForm.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds a throwaway SQLite book of made-up sales and purchase invoices, then times how long the
// settlements window takes to load it. SwbFill commits its rows before the window or the shell
// reads them, and both of its loops derive name and tax number from a party index in the same
// range, so one counterparty turns up in both lists. main sets the best of three loads against the
// sqlite3 shell reading the same file; without a shell it still prints the load time, but no
// ratio.
constexpr int SwbParties = 20000;

// Gives each party its own ten-digit number: party 0 has 5260000000 and party 19999 has
// 5260139993. No check digit is worked out.
QString SwbTaxId(int AParty) { return QStringLiteral("%1").arg(5260000000LL + AParty * 7); }

// Runs as one transaction with statements prepared once and rebound for each row. The parameter :f
// is the company in f and h, but the id of the new invoice in p, w and t.
void SwbFill(TDbConnection& C, int ACompany, int AInvoices, int APurchases)
{
    C.StartTransaction();
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, suma_netto, suma_vat, "
                                 "suma_brutto, kwota_naleznosci) VALUES (:f, 'VAT', 2, :n, :d, :g, 0, :g, :g)"));
    TDbQuery p(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa, kraj_identyfikatora, identyfikator_podatkowy) "
                                 "VALUES (:f, 2, 0, :n, 'PL', :t)"));
    TDbQuery w(C, QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (:f, :d, :k)"));
    TDbQuery t(C, QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (:f, 1, :d)"));
    for (int i = 0; i < AInvoices; ++i) {
        // Days wrap after 360, so the last issue date is 26 December 2025 and the latest sales
        // term, 14 days later, falls on 9 January 2026.
        const TDateTime day = EncodeDate(2025, 1, 1) + i % 360;
        const int party = i % SwbParties;
        const Currency gross = Currency::FromInt(100 + i % 30000);
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/2025").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        f.ParamByName(QStringLiteral("g")).SetAsCurrency(gross);
        f.ExecSQL();
        // Has to be read before the next insert: the party, payment and term rows go through the
        // same connection and would replace the last id.
        const int id = static_cast<int>(C.LastInsertId());
        p.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        p.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Kontrahent %1 sp. z o.o.").arg(party));
        p.ParamByName(QStringLiteral("t")).SetAsString(SwbTaxId(party));
        p.ExecSQL();
        // A third of the invoices get a payment. Invoice 0 is paid in full, invoice 3 of 103 gets
        // half, 51.50, and the pattern repeats every six, so four of six stay unpaid.
        if (i % 3 == 0) {
            w.ParamByName(QStringLiteral("f")).SetAsInteger(id);
            w.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 5);
            w.ParamByName(QStringLiteral("k")).SetAsCurrency(i % 6 == 0 ? gross : gross / 2);
            w.ExecSQL();
        }
        t.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        t.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 14);
        t.ExecSQL();
    }
    TDbQuery h(C, QStringLiteral("INSERT INTO faktura_zakupu (id_firma, stan, odrzucona, rodzaj_faktury, numer, dostawca_nazwa, dostawca_kraj, "
                                 "dostawca_nip, data_wystawienia, data_zakupu, data_wplywu, suma_netto, suma_vat, suma_brutto, suma_vat_pln, "
                                 "termin_platnosci, forma_platnosci, kolumna_kpir) VALUES (:f, 2, 0, 'VAT', :n, :s, 'PL', :t, :d, :d, :d, :g, 0, :g, 0, "
                                 ":td, 6, 13)"));
    TDbQuery a(C, QStringLiteral("INSERT INTO faktura_zakupu_kwota (id_faktura_zakupu, kolejnosc, stawka, netto, vat, vat_pln) "
                                 "VALUES (:id, 1, 'zw', :g, 0, 0)"));
    TDbQuery z(C, QStringLiteral("INSERT INTO faktura_zakupu_zaplata (id_faktura_zakupu, data_zaplaty, kwota, forma_platnosci, utworzyl, "
                                 "data_utworzenia) VALUES (:id, :d, 200, 6, 'bench', :d)"));
    for (int i = 0; i < APurchases; ++i) {
        const TDateTime day = EncodeDate(2025, 1, 1) + i % 360;
        // 7 and 20,000 share no factor, so any 20,000 purchases in a row reach each party once, in
        // another order than the sales do.
        const int party = (i * 7) % SwbParties;
        // Every tenth above the white-list threshold.
        const Currency gross = Currency::FromInt(i % 10 == 0 ? 16000 + i % 5000 : 300 + i % 9000);
        h.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        h.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FZ/%1/2025").arg(i + 1));
        h.ParamByName(QStringLiteral("s")).SetAsString(QStringLiteral("Kontrahent %1 sp. z o.o.").arg(party));
        h.ParamByName(QStringLiteral("t")).SetAsString(SwbTaxId(party));
        h.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        h.ParamByName(QStringLiteral("g")).SetAsCurrency(gross);
        h.ParamByName(QStringLiteral("td")).SetAsDateTime(day + 30);
        h.ExecSQL();
        const int id = static_cast<int>(C.LastInsertId());
        a.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        a.ParamByName(QStringLiteral("g")).SetAsCurrency(gross);
        a.ExecSQL();
        // Every fourth purchase has a payment of 200. The smallest gross among these is 304 (i =
        // 4), so each of them stays partly open.
        if (i % 4 == 0) {
            z.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            z.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 10);
            z.ExecSQL();
        }
    }
    // The shell is a separate process and sees only committed rows, so its reference depends on
    // this.
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so the variable must be set before
    // that. A platform or display already chosen is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which the lower bound turns into 10 invoices.
    const int invoices = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const int purchases = argc > 2 ? std::max(10, std::atoi(argv[2])) : 100000;
    // Declared before the connection, so it is destroyed after it and the folder is removed once
    // the connection object is gone.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rozrachunki.db"));
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    RegisterPurchaseMigrations();
    RegisterWhiteListMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenInvoiceBenchBook(c, file);
    TInvoiceRepository invoiceStore(&c, company);
    invoiceStore.CreateSchema();
    TPurchaseRepository purchaseStore(&c, company);
    purchaseStore.CreateSchema();
    TWhiteListRepository whiteListStore(&c);
    whiteListStore.CreateSchema();
    TWhiteListService whiteList(&whiteListStore, nullptr, dir.filePath(QStringLiteral("BialaLista")));
    QElapsedTimer fill;
    fill.start();
    SwbFill(c, company, invoices, purchases);
    std::printf("filled %d sales invoices and %d purchases of %d counterparties in %.1f s\n", invoices, purchases, SwbParties,
                fill.nsecsElapsed() / 1e9);

    TCompany record;
    record.Id = company;
    record.ShortName = QStringLiteral("Firma");
    // Lies above the highest generated number, 5260139993, so the company is not one of its own
    // counterparties.
    record.Nip = QStringLiteral("5260250274");
    // Declared after the repositories and the white-list service whose addresses it receives, so
    // it is destroyed before them.
    TfrmSettlements form;
    form.WhiteList() = &whiteList;
    // The date is later than every issue date, yet some terms lie beyond it: sales issued after 17
    // December and purchases issued after 1 December fall due in 2026.
    form.Initialize(&invoiceStore, &purchaseStore, record, EncodeDate(2025, 12, 31));
    form.show();
    // Handles the events of the first showing here, so that they are not counted in the first
    // timed load.
    QApplication::processEvents();
    const double load = BenchBestOfThree([&] {
        form.LoadReport();
        // Inside the timed part, so the repainting that a load sets off counts as part of it.
        QApplication::processEvents();
    });
    std::printf("LoadReport (two lists, the report, both grids, balances, white-list column): %.3f s per load, best of 3\n", load);
    std::printf("  %lld items, %d balances; status: %s\n", static_cast<long long>(form.Shown().size()), GridRowCount(form.BalancesView()),
                qPrintable(form.StatusText().left(120)));

    // Both selects run as one script. The buyer's conditions stand in the ON clause, so an invoice
    // without a buyer row would still be listed, and the single arg call fills both places of %1.
    const QString lists = QStringLiteral(
        "SELECT f.id, f.rodzaj_faktury, f.stan, f.numer, f.data_wystawienia, f.suma_netto, f.suma_vat, f.kwota_naleznosci, f.waluta, "
        "f.stan_zaplaty, p.nazwa, p.identyfikator_podatkowy, p.kraj_identyfikatora, (SELECT SUM(w.kwota) FROM faktura_wplata w WHERE "
        "w.id_faktura = f.id) AS wplaty, (SELECT MIN(t.termin) FROM faktura_termin_platnosci t WHERE t.id_faktura = f.id) AS termin FROM faktura f "
        "LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id AND p.rodzaj = 2 AND p.kolejnosc = 0 WHERE f.id_firma = %1 ORDER BY f.data_wystawienia "
        "DESC, f.id DESC;\n"
        "SELECT f.*, CAST(COALESCE((SELECT SUM(z.kwota) FROM faktura_zakupu_zaplata z WHERE z.id_faktura_zakupu = f.id), 0) AS REAL) AS zaplacono "
        "FROM faktura_zakupu f WHERE f.id_firma = %1 AND f.odrzucona = 0 ORDER BY f.data_wystawienia DESC, f.id DESC;\n");
    std::vector<double> shell;
    for (int run = 0; run < 3; ++run) {
        const double s = ShellSeconds(file, lists.arg(company));
        // A negative time means that the shell could not be run; the runs already measured are
        // kept.
        if (s < 0)
            break;
        shell.push_back(s);
    }
    if (shell.empty()) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    // The early return above guarantees at least one element here; on an empty vector this would
    // dereference the end iterator.
    const double reference = *std::min_element(shell.begin(), shell.end());
    std::printf("sqlite3 shell reading the same two lists: %.3f s (best of 3); ratio of LoadReport to it: %.1f\n", reference,
                reference > 0 ? load / reference : 0.0);
    return BenchExitCode();
}
