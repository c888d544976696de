// The cash windows on a large book, offscreen: the documents list reloading a month of 20,000 KP and KW
// (every third settling an invoice), and the invoice picker filled with the 50,000 open invoices among 75,000
// issued ones (the bench book pays a third of them). Each beside the sqlite3 shell reading the same rows;
// medians of five alternated runs.
// Usage: bench_cash_windows [documents=20000] [invoices=75000]

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/InvoiceBenchSupport.h"
#include "db/uDbParams.h"
#include "finance/cash/uCashDeskDocumentForm.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "finance/cash/uCashDeskRepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// ACount documents of ADesk over March 2025, every third a KW; every third KP settles one of the invoices.
void FillMonthOfDocuments(TDbConnection& C, int ACompanyId, int ADeskId, int ACount, const QList<int>& AInvoices)
{
    C.StartTransaction();
    TDbQuery q(C, QStringLiteral("INSERT INTO kasa_dokument (id_firma, id_kasa, rodzaj, numer, numer_kolejny, klucz_numeracji, data, kwota, "
                                 "waluta, kategoria, kontrahent, tytul, utworzyl, wersja) VALUES (:f, :k, :r, :n, :s, 202500, :d, :a, 'PLN', "
                                 ":c, :p, :t, 'bench', 1)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO kasa_dokument_rozliczenie (id_kasa_dokument, rodzaj_dokumentu, id_dokumentu, numer_dokumentu, kwota) "
                                 "VALUES (:d, 1, :i, :n, 10)"));
    const TDateTime first = EncodeDate(2025, 3, 1);
    // KP and KW are numbered separately, seq[0] for KP and seq[1] for KW: documents 0, 1, 2, 3
    // become KP 1, KP 2, KW 1, KP 3.
    int seq[2] = {0, 0};
    for (int i = 0; i < ACount; ++i) {
        const bool payment = i % 3 == 2;
        // In each group of three documents the first settles an invoice, the second is a plain KP
        // and the third a KW, so about half of the KP carry a settlement. Without invoices none
        // does, which also keeps the modulo by the list's size below from dividing by zero.
        const bool settles = !payment && i % 3 == 0 && !AInvoices.isEmpty();
        const int kind = payment ? 2 : 1;
        const int no = ++seq[kind - 1];
        q.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        q.ParamByName(QStringLiteral("k")).SetAsInteger(ADeskId);
        q.ParamByName(QStringLiteral("r")).SetAsInteger(kind);
        q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("%1/KG/%2/2025").arg(payment ? QStringLiteral("KW") : QStringLiteral("KP")).arg(no));
        q.ParamByName(QStringLiteral("s")).SetAsInteger(no);
        // Spreads the documents evenly over day offsets 0 to 30: with ACount 20000 the last one
        // gives 19999 * 31 / 20000 = 30, so 31 March and never April.
        SetParamDate(q, QStringLiteral("d"), first + (i * 31) / ACount);
        // Three documents bring in 25 + 25 and pay out 10, so the balance climbs by 40 a group and
        // no KW overdraws the desk. The settlement of 10 also fits within its KP of 25.
        SetParamCurrency(q, QStringLiteral("a"), Currency::FromInt(payment ? 10 : 25));
        q.ParamByName(QStringLiteral("c")).SetAsString(settles ? QStringLiteral("NALEZNOSC") : QStringLiteral("PRZELEW_WLASNY"));
        q.ParamByName(QStringLiteral("p")).SetAsString(QStringLiteral("Kontrahent %1").arg(i % 997));
        q.ParamByName(QStringLiteral("t")).SetAsString(QStringLiteral("Tytuł dowodu %1").arg(i));
        q.ExecSQL();
        if (settles) {
            // Settling documents take the invoices one after another and start over when the list
            // runs out: with 3 invoices, i = 6 takes index 2 and i = 9 index 0 again.
            const int invoice = AInvoices.at((i / 3) % AInvoices.size());
            // The id must be read before s.ExecSQL() inserts its own row on this connection, as
            // the last inserted id would then be the settlement's and not the document's.
            s.ParamByName(QStringLiteral("d")).SetAsInteger(static_cast<int>(C.LastInsertId()));
            s.ParamByName(QStringLiteral("i")).SetAsInteger(invoice);
            s.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1").arg(invoice));
            s.ExecSQL();
        }
    }
    C.Commit();
}

// Uses the same stan = 2 condition as the shell's picker query; the order by id pairs documents
// and invoices the same way on every fill.
QList<int> IssuedInvoiceIds(TDbConnection& C, int ACompanyId)
{
    QList<int> ids;
    TDbQuery q(C, QStringLiteral("SELECT id FROM faktura WHERE id_firma = %1 AND stan = 2 ORDER BY id").arg(ACompanyId));
    for (q.Open(); !q.Eof(); q.Next())
        ids << q.Fields(0).AsInteger();
    return ids;
}

double ElapsedMs(const QElapsedTimer& ATimer)
{
    return static_cast<double>(ATimer.nsecsElapsed()) / 1e6;
}

// A shell time of zero or below is reported as not found, which also keeps it out of the division.
// 30 ms against 12 ms prints a ratio of 2.5.
void PrintCashWindowLine(const char* AWhat, double AOurs, double AShell)
{
    if (AShell > 0)
        std::printf("  %-52s %9.1f ms   sqlite3 %8.1f ms   ratio %5.1f\n", AWhat, AOurs, AShell, AOurs / AShell);
    else
        std::printf("  %-52s %9.1f ms   sqlite3 (not found)\n", AWhat, AOurs);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int invoices = argc > 2 ? std::atoi(argv[2]) : 75000;
    // Declared before the connection and so destroyed after it: the connection object is gone by
    // the time the directory and the file in it are removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cash.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterCashDeskMigrations();
    const int companyId = OpenInvoiceBenchBook(c, file);
    TCashDeskRepository store(&c, companyId);
    store.CreateSchema();
    TCashDesk desk = TCashDesk::NewDesk(companyId, EncodeDate(2025, 1, 1));
    store.SaveDesk(desk, QStringLiteral("bench"));

    QElapsedTimer fill;
    fill.start();
    FillBenchInvoices(c, companyId, invoices);
    // Has to follow FillBenchInvoices: with no invoices in the book yet, the id list would be
    // empty and no KP would settle anything.
    FillMonthOfDocuments(c, companyId, desk.Id, documents, IssuedInvoiceIds(c, companyId));
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d documents of desk KG in March 2025 (every third KP settling an invoice), %d issued invoices (filled in %.1f s)\n",
                documents, invoices, static_cast<double>(fill.nsecsElapsed()) / 1e9);

    TCashDeskAccess access;
    access.UserName = QStringLiteral("bench");
    access.Permissions = {upView, upAdd, upEdit, upDelete, upPrint};
    TCompany company;
    company.Id = companyId;
    company.ShortName = QStringLiteral("Firma");

    // The list's reload: the month's documents of the desk with their settlements, the grid and the totals.
    TfrmCashDocuments list(nullptr, &store, nullptr, company, access, desk.Id, EncodeDate(2025, 3, 15));
    list.show();
    // Two SELECTs, the documents and then their settlements. The first two arg calls replace %1
    // and %2 in both statements, the last one fills %3 and %4 together. The bound of 1 April is
    // exclusive, so all of 31 March is read.
    const QString read = QStringLiteral(".output /dev/null\n"
                                        "SELECT d.*, k.symbol, k.nazwa FROM kasa_dokument d JOIN kasa k ON k.id = d.id_kasa WHERE d.id_firma = %1 "
                                        "AND d.id_kasa = %2 AND d.data >= '%3' AND d.data < '%4' ORDER BY d.data, d.id_kasa, d.rodzaj, "
                                        "d.klucz_numeracji, d.numer_kolejny, d.id;\n"
                                        "SELECT r.* FROM kasa_dokument_rozliczenie r JOIN kasa_dokument d ON d.id = r.id_kasa_dokument "
                                        "WHERE d.id_firma = %1 AND d.id_kasa = %2 AND d.data >= '%3' AND d.data < '%4' ORDER BY r.id_kasa_dokument, r.id;\n")
                             .arg(companyId)
                             .arg(desk.Id)
                             .arg(DateTimeToDbText(EncodeDate(2025, 3, 1)), DateTimeToDbText(EncodeDate(2025, 4, 1)));
    std::vector<double> loads, reads;
    // Both sides run in every round, so a slow spell of the machine falls on both rather than on
    // one side of the ratio.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        list.LoadData(0);
        loads.push_back(ElapsedMs(t));
        reads.push_back(ShellSeconds(file, read) * 1000);
    }
    std::printf("%lld documents listed; %s\n", static_cast<long long>(list.Rows().size()), qPrintable(list.SummaryLabel()->text()));
    PrintCashWindowLine("TfrmCashDocuments::LoadData (month of the desk)", BenchMedian(loads), BenchMedian(reads));

    // The picker: the open invoices a KP of a receivable offers, filled into its grid.
    TCashDocument receivable = TCashDocument::NewDocument(desk, cdkReceipt, EncodeDate(2025, 3, 31));
    receivable.Category = ccReceivable;
    // Read once, outside the timed rounds: the picker's time covers building, filling and showing
    // the window, while the shell's covers reading the rows, so their ratio does not compare equal
    // work.
    const TCashOpenInvoices open = store.OpenInvoices(receivable);
    // TOTAL yields 0 for an invoice without payments, where SUM would yield NULL. The shell reads
    // paid invoices as well as open ones, and the faktura_termin_platnosci rows of all the
    // company's invoices whatever their stan.
    const QString openRead = QStringLiteral(".output /dev/null\nSELECT f.id, f.numer, f.data_wystawienia, f.kwota_naleznosci, "
                                            "(SELECT TOTAL(w.kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id) FROM faktura f "
                                            "WHERE f.id_firma = %1 AND f.stan = 2 ORDER BY f.data_wystawienia, f.id;\n"
                                            "SELECT t.id_faktura, t.termin FROM faktura_termin_platnosci t JOIN faktura f ON f.id = t.id_faktura "
                                            "WHERE f.id_firma = %1;\n")
                                 .arg(companyId);
    std::vector<double> pickers, openReads;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        // A new window every round, so construction is part of each time. It is destroyed at the
        // end of the round, after its time was taken, so tearing it down is not measured.
        TfrmCashSettlement picker(nullptr, open, Currency(), QStringLiteral("PLN"));
        picker.show();
        pickers.push_back(ElapsedMs(t));
        openReads.push_back(ShellSeconds(file, openRead) * 1000);
    }
    std::printf("%lld open invoices offered\n", static_cast<long long>(open.size()));
    PrintCashWindowLine("TfrmCashSettlement (built, filled and shown)", BenchMedian(pickers), BenchMedian(openReads));
    return BenchExitCode();
}
