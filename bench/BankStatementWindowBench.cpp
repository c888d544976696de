// The bank statement window's reload: it reads every operation the filters allow and every open document
// on each reload, matches and advises them all and fills the grid. Offscreen, over 50,000 stored operations
// and 30,000 open invoices and purchases, beside the sqlite3 shell running the same reads.
// Usage: bench_bank_statement_window [operations=50000] [invoices=30000] [purchases=10000]
//        (two thirds of the invoices stay open; every purchase is open)

#include "bench/BenchShell.h"
#include "bench/InvoiceBenchSupport.h"
#include "bench/PurchaseBenchRows.h"
#include "contractors/register/uContractorRepository.h"
#include "finance/statements/uBankStatementForm.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double WindowBenchThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Operations over 2024: incomes naming an invoice, expenses naming a purchase, the rest amounts alone.
TBankStatements WindowBenchOperations(int ACount)
{
    TBankStatement s;
    s.Account = QStringLiteral("61109010140000071219812874");
    s.CurrencyCode = QStringLiteral("PLN");
    for (int i = 0; i < ACount; ++i) {
        TBankOperation op;
        op.ValueDate = op.BookingDate = EncodeDate(2024, 1, 1) + (i * 365) / ACount;
        switch (i % 3) {
        case 0:
            op.Amount = Currency::FromInt(123);
            op.Title = QStringLiteral("Zapłata za FV/%1/2026").arg(i * 7 + 2);
            break;
        case 1:
            op.Amount = Currency::FromInt(-615);
            op.Title = QStringLiteral("Faktura FZ/%1").arg(i % 10000 + 1);
            break;
        default:
            op.Amount = Currency::FromInt(i % 2 == 0 ? 73 : -41);
            op.Title = QStringLiteral("Przelew %1").arg(i);
            break;
        }
        op.CounterpartyName = QStringLiteral("Kontrahent %1").arg(i % 5000);
        op.Key = BankOperationKey(op.Title, i);
        s.Operations.push_back(op);
    }
    return {s};
}

void WindowBenchPurchases(TDbConnection& C, int ACompany, int ACount)
{
    C.StartTransaction();
    TBenchPurchaseRows rows(C);
    for (int i = 0; i < ACount; ++i) {
        TBenchPurchase p;
        p.Number = QStringLiteral("FZ/%1").arg(i + 1);
        p.Day = EncodeDate(2024, 1, 1) + i % 365;
        rows.Add(ACompany, p);
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int operations = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int invoices = argc > 2 ? std::atoi(argv[2]) : 30000;
    const int purchases = argc > 3 ? std::atoi(argv[3]) : 10000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterPurchaseMigrations();
    RegisterContractorMigrations();
    RegisterBankStatementMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenInvoiceBenchBook(c, file);
    FillBenchInvoices(c, company, invoices);
    WindowBenchPurchases(c, company, purchases);

    TBankStatementRepository statements(&c, company);
    TInvoiceRepository sales(&c, company);
    TPurchaseRepository purchaseStore(&c, company);
    TContractorRepository contractors(&c, company);
    TBankStatementSettlement engine(&statements, &sales, &purchaseStore, &contractors);
    statements.Import(WindowBenchOperations(operations), QStringLiteral("bench.sta"), QStringLiteral("bench"));

    TfrmBankStatement form(nullptr);
    form.Initialize(&statements, &engine, QStringLiteral("bench"), true, nullptr);
    form.SelectOperation(form.Operations().empty() ? 0 : form.Operations().front().Id);
    const double reload = BenchBestOfThree([&] { form.Reload(0); });
    // Processor time as well: on a shared machine it tells the work apart from the waiting.
    double reloadCpu = 0;
    for (int i = 0; i < 3; ++i) {
        const double before = WindowBenchThreadCpu();
        form.Reload(0);
        const double spent = WindowBenchThreadCpu() - before;
        reloadCpu = i == 0 ? spent : std::min(reloadCpu, spent);
    }
    // Where a reload goes: the same steps outside the window.
    TStoredBankOperations toSettle;
    TBankDocuments documents;
    TBankMatches matches;
    const double readOps = BenchBestOfThree([&] { toSettle = statements.OperationsToSettle(); });
    const double readDocs = BenchBestOfThree([&] { documents = engine.Documents(); });
    const double suggest = BenchBestOfThree([&] { matches = engine.Suggest(toSettle, documents); });
    // The documents, matches and advice of a reload come from one reading of the registers.
    const double propose = BenchBestOfThree([&] { engine.Propose(toSettle); });

    // The reads of one reload: the operations to settle, the open invoices with their payments and buyers,
    // the purchases with their payments, and the links of collective settlements.
    QString shellOutput;
    const double shell = ShellSeconds(
        file,
        QStringLiteral("SELECT o.*, w.numer, w.data_od, w.data_do FROM wyciag_operacja o JOIN wyciag w ON w.id = o.id_wyciag "
                       "WHERE o.id_firma = %1 AND o.stan = 1 ORDER BY o.data_ksiegowania, o.id;\n"
                       "SELECT f.id, f.numer, f.data_wystawienia, f.kwota_naleznosci, p.nazwa, p.identyfikator_podatkowy, "
                       "(SELECT TOTAL(kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id) FROM faktura f LEFT JOIN faktura_podmiot p "
                       "ON p.id_faktura = f.id AND p.rodzaj = 2 WHERE f.id_firma = %1 AND f.stan = 2;\n"
                       "SELECT z.*, (SELECT TOTAL(kwota) FROM faktura_zakupu_zaplata p WHERE p.id_faktura_zakupu = z.id) FROM faktura_zakupu z "
                       "WHERE z.id_firma = %1;\n"
                       "SELECT d.* FROM wyciag_operacja_dokument d JOIN wyciag_operacja o ON o.id = d.id_wyciag_operacja WHERE o.id_firma = %1;\n")
            .arg(company),
        &shellOutput);
    double shellCpu = 0;
    static const QRegularExpression times(QStringLiteral("user ([0-9.]+) sys ([0-9.]+)"));
    for (auto it = times.globalMatch(shellOutput); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shellCpu += m.captured(1).toDouble() + m.captured(2).toDouble();
    }

    const qsizetype strong = form.StrongCount();
    std::printf("%zu operations listed, %zu open documents, %lld strong matches (best of 3):\n", form.Operations().size(), form.Documents().size(),
                static_cast<long long>(strong));
    std::printf("  Reload (read, match, advise, fill the grid): %.3f s per reload;  sqlite3 running the same reads: %.3f s (ratio %.1f)\n",
                reload, shell, shell > 0 ? reload / shell : 0.0);
    std::printf("  processor time: reload %.3f s, sqlite3 %.3f s (ratio %.1f)\n", reloadCpu, shellCpu, shellCpu > 0 ? reloadCpu / shellCpu : 0.0);
    std::printf("  of which: operations %.3f s, proposals %.3f s (documents read alone %.3f s, matching %.3f s), the grid and the rest %.3f s\n",
                readOps, propose, readDocs, suggest, reload - readOps - propose);
    return BenchExitCode();
}
