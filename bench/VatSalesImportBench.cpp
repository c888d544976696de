// The sales side of a busy month: ImportSalesInvoices of 03.2026 over AInvoices issued invoices (a quarter of
// them under the cash method, with payments in March and April), first entering and then updating, beside
// the sqlite3 shell inserting the rows the entering run added (written out by the shell's insert mode) in one
// transaction, and the shell running the import's candidate SELECT on the same file. Prints invoices per
// second, the statements run per invoice and the ratios to the shell.
// Usage: bench_vat_sales_import [invoices=20000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The bench signs in as an administrator: the register's writes ask for the right.
void SalesBenchFill(TDbConnection& C, int ACompany, int AInvoices)
{
    // One transaction around the whole fill, so that SQLite commits once instead of after each of
    // the inserts an invoice takes.
    C.StartTransaction();
    // The four queries are made once and only their parameters change in the loop. The company and
    // stan = 2 are what the candidate SELECT in main filters on, so a change here must be matched
    // there.
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                 "suma_netto, suma_vat, suma_brutto, metoda_kasowa) VALUES (:f, 'VAT', 2, :n, :d, :d, :netto, :vat, :brutto, :mk)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (:i, '1', :netto, :vat)"));
    TDbQuery b(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, identyfikator_podatkowy) "
                                 "VALUES (:i, 2, 'Nabywca sp. z o.o.', 'PL', '5265877635')"));
    TDbQuery w(C, QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (:i, :d, :k)"));
    for (int i = 0; i < AInvoices; ++i) {
        const bool cash = i % 4 == 0;
        // Raw units are ten-thousandths, so the factor 100 turns grosze into them: i = 0 gives
        // 100.00 and i = 1 gives 100.37. The remainder keeps the net at 9,099.99 or less, and the
        // 64-bit cast keeps i * 37 from overflowing at large counts.
        const Currency net = Currency::FromRaw((10000 + static_cast<qint64>(i) * 37 % 900000) * 100);
        // Rounded to whole grosze before use, as the same figure goes into the invoice, its
        // summary row and the gross: 23% of 100.37 is 23.0851, stored as 23.09.
        const Currency vatRounded = Currency::MulDiv(net, 23, 100, TRoundingMode::HalfAwayFromZero).Round(2);
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/03/2026").arg(i + 1));
        // Days run from 1 to 28 and start again, so the invoices all fall in March 2026, the month
        // imported in main.
        f.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2026, 3, 1 + i % 28));
        f.ParamByName(QStringLiteral("netto")).SetAsCurrency(net);
        f.ParamByName(QStringLiteral("vat")).SetAsCurrency(vatRounded);
        f.ParamByName(QStringLiteral("brutto")).SetAsCurrency(net + vatRounded);
        f.ParamByName(QStringLiteral("mk")).SetAsInteger(cash ? 1 : 0);
        f.ExecSQL();
        // Read straight after the invoice's own insert: the summary, buyer and payment inserts
        // below move the connection's last id on.
        const int id = static_cast<int>(C.LastInsertId());
        s.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        s.ParamByName(QStringLiteral("netto")).SetAsCurrency(net);
        s.ParamByName(QStringLiteral("vat")).SetAsCurrency(vatRounded);
        s.ExecSQL();
        b.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        b.ExecSQL();
        if (cash) {
            // Half paid in March, the rest in April for every other one.
            const Currency half = ((net + vatRounded) / std::int64_t{2}).Round(2);
            for (int month : {3, 4}) {
                // Cash-method invoices have i divisible by 4, so i = 4 stops after March and stays
                // partly unpaid, while i = 8 gets its April payment too.
                if (month == 4 && i % 8 != 0)
                    break;
                w.ParamByName(QStringLiteral("i")).SetAsInteger(id);
                w.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2026, month, 1 + i % 28));
                // April takes what is left rather than a second half, so that the two payments add
                // up to the gross even when it is an odd number of grosze, such as 148.49 for i =
                // 56.
                w.ParamByName(QStringLiteral("k")).SetAsCurrency(month == 3 ? half : net + vatRounded - half);
                w.ExecSQL();
            }
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; the floor of 1 keeps the division by the invoice
    // count defined.
    const int invoices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sales.db"));
    RegisterVatRegisterMigrations();
    SignInBenchAdmin(QStringLiteral("bench"));
    // Declared after dir and so destroyed before it: the connection is gone by the time the
    // temporary directory is removed.
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);

    QElapsedTimer t;
    t.start();
    SalesBenchFill(c, companyId, invoices);
    std::printf("filled %d invoices of 03.2026 (a quarter under the cash method, with payments) in %.3f s\n", invoices,
                t.nsecsElapsed() / 1e9);

    TVatRegisterRepository reg(&c);
    double first = 0, again = 0;
    TVatRegisterImportResult r;
    // Taken after the fill and before the import, so that the rows between this mark and the one
    // in entered are those the entering run added, without the invoices themselves.
    const QMap<QString, qint64> before = MaxRowIds(c);
    QMap<QString, qint64> entered;
    // Nothing is reset between the rounds: the second import meets the entries of the first, which
    // is what makes it the updating run.
    for (int round = 0; round < 2; ++round) {
        qint64 statements = 0;
        // The callback holds a reference to this round's counter, so it has to be removed before
        // the round ends. It is added before the clock starts, but its calls during the import are
        // part of the measured time.
        const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
            if (AEvent.Flag == TDbTraceFlag::Execute || AEvent.Flag == TDbTraceFlag::Transaction)
                ++statements;
        });
        t.restart();
        r = reg.ImportSalesInvoices(companyId, 2026, 3);
        (round == 0 ? first : again) = t.nsecsElapsed() / 1e9;
        RemoveSqlMonitor(monitor);
        std::printf("statements of the %s run: %lld, %.1f an invoice\n", round == 0 ? "entering" : "updating",
                    static_cast<long long>(statements), static_cast<double>(statements) / invoices);
        // Only the entering run sets this mark; rows the second round might add stay out of the
        // shell's reference.
        if (round == 0)
            entered = MaxRowIds(c);
        std::printf("ImportSalesInvoices 03.2026, %s: %.3f s (%.0f invoices/s) - added %d, updated %d, skipped %d\n",
                    round == 0 ? "entering" : "updating", round == 0 ? first : again, invoices / std::max(1e-9, round == 0 ? first : again),
                    r.Added, r.Updated, static_cast<int>(r.Skipped.size()));
    }

    int rows = 0;
    // The call also sets rows, the number of rows the shell inserted, printed below beside the
    // time.
    const double inserts = ShellInsertSeconds(file, before, entered, rows);

    // The import's candidate statement with its values written in (no cash-method start: the flag decides).
    const double shell = ShellSeconds(
        file, QStringLiteral("SELECT COUNT(*) FROM (SELECT id FROM faktura WHERE id_firma = %1 AND stan = 2 AND spoza_programu IN (0, 2) AND "
                             "((data_wystawienia BETWEEN '2026-03-01 00:00:00.000' AND '2026-03-31 23:59:59.999') OR (data_sprzedazy "
                             "BETWEEN '2026-03-01 00:00:00.000' AND '2026-03-31 23:59:59.999') OR (okres_do BETWEEN '2026-03-01 "
                             "00:00:00.000' AND '2026-03-31 23:59:59.999') OR (rodzaj_faktury LIKE 'KOR%' AND data_wystawienia > "
                             "'2026-03-01 00:00:00.000') OR (metoda_kasowa = 1 AND data_wystawienia <= '2026-03-31 23:59:59.999')) "
                             "ORDER BY id);\n")
                  .arg(companyId));
    // A negative time means the shell did not run. The import's own figures are already printed,
    // so the bench ends without ratios.
    if (shell < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    std::printf("sqlite3 shell inserting the %d rows the entering run added, one transaction: %.3f s\n", rows, inserts);
    // Both runs are set against the same insert time: 2 s of entering over 0.5 s of inserts prints
    // 4.0. A printed 0.0 means there was no insert time to divide by.
    std::printf("ratio ImportSalesInvoices (entering) / shell inserts: %.1f; (updating) / shell inserts: %.1f\n",
                inserts > 0 ? first / inserts : 0.0, inserts > 0 ? again / inserts : 0.0);
    std::printf("sqlite3 shell, the candidate SELECT alone: %.3f s (%.0f invoices/s)\n", shell, invoices / std::max(1e-9, shell));
    std::printf("ratio ImportSalesInvoices (updating) / shell SELECT: %.1f\n", shell > 0 ? again / shell : 0.0);
    SetSessionUser(nullptr);
    return BenchExitCode();
}
