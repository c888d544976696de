// The purchase list's reload: one query of the company's documents (with their paid sums and file marks),
// the payment, date and state filters in memory and the grid filled in one update. Offscreen, over
// 50,000 purchases of one company, beside the sqlite3 shell running the same SELECT on the same file.
// Usage: bench_purchase_list [purchases=50000]

#include "bench/BenchShell.h"
#include "bench/InvoiceBenchSupport.h"
#include "bench/PurchaseBenchRows.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchasesForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Purchases over two years, every third paid in part, every tenth rejected.
void PurchaseListBenchRows(TDbConnection& C, int ACompany, int ACount)
{
    // One transaction for all rows, since TBenchPurchaseRows opens none and SQLite would otherwise
    // commit each insert.
    C.StartTransaction();
    TBenchPurchaseRows rows(C);
    TDbQuery z(C, QStringLiteral("INSERT INTO faktura_zakupu_zaplata (id_faktura_zakupu, data_zaplaty, kwota, forma_platnosci, utworzyl, "
                                 "data_utworzenia) VALUES (:id, :d, 200, 6, 'bench', :d)"));
    for (int i = 0; i < ACount; ++i) {
        // 2024 and 2025 have 731 days together, so the offsets 0 to 729 end on 30 December 2025.
        const TDateTime day = EncodeDate(2024, 1, 1) + i % 730;
        TBenchPurchase p;
        p.Number = QStringLiteral("FZ/%1/2024").arg(i + 1);
        p.Day = day;
        // The suppliers are numbered 0 to 699. The search for "dostawca 7" matches 7 and 70 to 79,
        // which is 11 of every 700 purchases.
        p.Supplier = QStringLiteral("Dostawca %1 sp. z o.o.").arg(i % 700);
        p.State = i % 2 == 0 ? 2 : 1;
        // Remainder 9 is always odd, so the rejected purchases are all in state 1. Of 50,000,
        // 5,000 are rejected and 45,000 can be listed.
        p.Rejected = i % 10 == 9;
        const int id = rows.Add(ACompany, p);
        // Pays 200 of the 615 due, ten days after the purchase, so the paid sums are neither all
        // zero nor complete.
        if (i % 3 == 0) {
            z.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            z.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 10);
            z.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks the platform plugin. A value already
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int purchases = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    RegisterPurchaseMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenInvoiceBenchBook(c, file);
    TPurchaseRepository repository(&c, company);
    repository.CreateSchema();
    PurchaseListBenchRows(c, company, purchases);

    TCompany record;
    record.Id = company;
    record.ShortName = QStringLiteral("Firma");
    TfrmPurchases form;
    form.Initialize(&repository, record, QStringLiteral("bench"), true, {}, {});
    const double reload = BenchBestOfThree([&] { form.LoadItems(0); });
    // Taken now, because the search below replaces the form's items.
    const qsizetype listed = form.Items().size();
    // With signals blocked, setting the text emits no textChanged, so nothing connected to it can
    // reload the list outside the timing.
    form.SearchEdit()->blockSignals(true);
    form.SearchEdit()->setText(QStringLiteral("dostawca 7"));
    form.SearchEdit()->blockSignals(false);
    const double search = BenchBestOfThree([&] { form.LoadItems(0); });
    const qsizetype found = form.Items().size();

    // %2 takes further conditions, or nothing for the full list. The sums are subqueries, so an
    // invoice with several payments still gives one row, and COALESCE turns a missing sum into 0.
    const QString select = QStringLiteral(
        "SELECT f.*, (SELECT COUNT(*) FROM faktura_zakupu_plik p WHERE p.id_faktura_zakupu = f.id) AS ma_plik, CAST(COALESCE((SELECT SUM(z.kwota) "
        "FROM faktura_zakupu_zaplata z WHERE z.id_faktura_zakupu = f.id), 0) AS REAL) AS zaplacono FROM faktura_zakupu f WHERE f.id_firma = %1 "
        "AND f.odrzucona = 0%2 ORDER BY f.data_wystawienia DESC, f.id DESC;\n");
    const double shell = ShellSeconds(file, select.arg(company).arg(QString()));
    // The search text is written in capitals to match UPPER. SQLite's own UPPER changes ASCII
    // letters only, which is enough for this text.
    const double shellSearch = ShellSeconds(
        file, select.arg(company).arg(QStringLiteral(" AND (UPPER(f.numer) LIKE '%DOSTAWCA 7%' ESCAPE '\\' OR UPPER(f.dostawca_nazwa) LIKE "
                                                     "'%DOSTAWCA 7%' ESCAPE '\\' OR UPPER(f.dostawca_nip) LIKE '%DOSTAWCA 7%' ESCAPE '\\')")));

    std::printf("%d purchases stored, %lld listed (rejected left out), best of 3:\n", purchases, static_cast<long long>(listed));
    // The ratio is printed as 0 when the shell gave no time, which avoids dividing by zero.
    std::printf("  LoadItems (query, filters, grid): %.3f s;  sqlite3 running the same SELECT: %.3f s (ratio %.1f)\n", reload, shell,
                shell > 0 ? reload / shell : 0.0);
    std::printf("  LoadItems with the search \"dostawca 7\" (%lld found): %.3f s;  sqlite3 (UPPER in place of PL_UPPER): %.3f s (ratio %.1f)\n",
                static_cast<long long>(found), search, shellSearch, shellSearch > 0 ? search / shellSearch : 0.0);
    return BenchExitCode();
}
