// Bank statement matching: Suggest of 2,000 operations over 20,000 open invoices, and KnownRecords of open
// operations spread over a year of payments, beside the sqlite3 shell reading the same documents and payments.
// Usage: bench_bank_match [operations=2000] [invoices=30000]  (two thirds of the invoices stay open)

#include "bench/BenchReference.h"
#include "bench/InvoiceBenchSupport.h"
#include "contractors/register/uContractorRepository.h"
#include "finance/statements/uBankStatementRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Operations over 2024: every second names an invoice in its title, the rest are amounts alone.
TBankStatements BankMatchOperations(int ACount)
{
    TBankStatement s;
    s.Account = QStringLiteral("61109010140000071219812874");
    s.CurrencyCode = QStringLiteral("PLN");
    for (int i = 0; i < ACount; ++i) {
        TBankOperation op;
        // Multiplied before dividing, as i / ACount alone would be 0 throughout. Of 2,000
        // operations number 1,000 gets 182 days, 1 July 2024, and the last gets 364, 30 December.
        // The product fits an int up to about 5.8 million operations.
        op.ValueDate = op.BookingDate = EncodeDate(2024, 1, 1) + (i * 365) / ACount;
        op.Amount = Currency::FromInt(i % 2 == 0 ? 123 : 73);
        // Even operations carry an invoice number in the title: operation 10 names FV/72/2026. At
        // the default size the highest is 13,988, well below the 30,000 invoices; many more
        // operations on the same book would name numbers beyond its count.
        op.Title = i % 2 == 0 ? QStringLiteral("Zapłata za FV/%1/2026").arg(i * 7 + 2) : QStringLiteral("Przelew %1").arg(i);
        op.CounterpartyName = QStringLiteral("Kontrahent %1").arg(i % 5000);
        op.Key = BankOperationKey(op.Title, i);
        s.Operations.push_back(op);
    }
    return {s};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0. The generator's loop then never runs, so its division
    // by the count is not reached.
    const int operations = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int invoices = argc > 2 ? std::atoi(argv[2]) : 30000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterPurchaseMigrations();
    RegisterContractorMigrations();
    RegisterBankStatementMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenInvoiceBenchBook(c, file);
    FillBenchInvoices(c, company, invoices);

    TBankStatementRepository statements(&c, company);
    TInvoiceRepository sales(&c, company);
    TPurchaseRepository purchases(&c, company);
    TContractorRepository contractors(&c, company);
    // Works through pointers to the four repositories, so they are declared first and outlive it.
    TBankStatementSettlement engine(&statements, &sales, &purchases, &contractors);
    statements.Import(BankMatchOperations(operations), QStringLiteral("bench.sta"), QStringLiteral("bench"));
    // Read back from the database, so Suggest and KnownRecords work on operations as the program
    // stores them, not on the generated ones.
    const TStoredBankOperations stored = statements.Operations(false);

    TBankDocuments documents;
    // The documents are read once here and handed to Suggest, so the next figure is matching
    // alone, without reading the database.
    const double read = BenchBestOfThree([&] { documents = engine.Documents(); });
    TBankMatches matches;
    const double suggest = BenchBestOfThree([&] { matches = engine.Suggest(stored, documents); });
    const qsizetype strong = std::count_if(matches.begin(), matches.end(), [](const TBankMatch& m) { return m.Level == bmlStrong; });
    TBankKnownRecords known;
    const double records = BenchBestOfThree([&] { known = engine.KnownRecords(stored); });

    // Not a single value but the end of a condition: it follows "w.data_zaplaty >=" and brings the
    // upper bound with it. It begins a week before the first operation and ends on 7 January 2025,
    // the last day before its open bound.
    const QString window = QStringLiteral("'2023-12-25' AND w.data_zaplaty < '2025-01-08'");
    // TOTAL gives 0 for an invoice without payments, where SUM would give NULL. The buyer's row is
    // joined on rodzaj = 2 within the join, so an invoice lacking one is still read.
    const double shellDocuments = ShellSeconds(
        file, QStringLiteral("SELECT f.id, f.numer, f.data_wystawienia, f.kwota_naleznosci, p.nazwa, p.identyfikator_podatkowy, "
                             "(SELECT TOTAL(kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id) FROM faktura f LEFT JOIN faktura_podmiot p "
                             "ON p.id_faktura = f.id AND p.rodzaj = 2 WHERE f.id_firma = %1 AND f.stan = 2;\n")
                  .arg(company));
    // The first arg replaces both company markers, the second puts in the payment window.
    const double shellPayments = ShellSeconds(
        file, QStringLiteral("SELECT f.id, f.numer, f.kwota_naleznosci FROM faktura f WHERE f.id_firma = %1;\n"
                             "SELECT w.id, w.id_faktura, w.data_zaplaty, w.kwota FROM faktura_wplata w JOIN faktura f ON f.id = w.id_faktura "
                             "WHERE f.id_firma = %1 AND w.data_zaplaty >= %2;\n")
                  .arg(company)
                  .arg(window));

    std::printf("%d operations, %zu open documents, %zu known records over a year (best of 3):\n", operations, documents.size(), known.size());
    // A ratio is printed as 0.0 when the shell gave no positive time, so a missing shell does not
    // stop the report.
    std::printf("  Documents (every contractor, invoice, purchase): %.3f s;  sqlite3 reading the invoices: %.3f s (ratio %.1f)\n", read,
                shellDocuments, shellDocuments > 0 ? read / shellDocuments : 0.0);
    // 0.2 s for 2,000 operations prints as 100 us each. The lower limit of 1 keeps an empty run
    // from dividing by zero.
    std::printf("  Suggest (%lld strong):                           %.3f s per call, %.1f us per operation (ratio to sqlite3 %.1f)\n",
                static_cast<long long>(strong), suggest, suggest * 1e6 / std::max(operations, 1),
                shellDocuments > 0 ? suggest / shellDocuments : 0.0);
    std::printf("  KnownRecords:                                    %.3f s;  sqlite3 reading the same invoices and payments: %.3f s (ratio %.1f)\n",
                records, shellPayments, shellPayments > 0 ? records / shellPayments : 0.0);
    return BenchExitCode();
}
