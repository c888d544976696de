// The due list of recurring invoices on a large book: DueList and DueCount over many monthly templates,
// each with years of issue records, beside the sqlite3 shell reading the same issue records.
// Usage: bench_recurring_due [templates=2000] [years=10]

#include "bench/BenchReference.h"
#include "bench/InvoiceBenchSupport.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Gives each template one issue record per month from January of year 2026 - AYears to December
// 2025. By default that is 2,000 * 120 = 240,000 records, written in one transaction to avoid a
// commit per row.
void Fill(TDbConnection& C, int ACompanyId, int ATemplates, int AYears)
{
    C.StartTransaction();
    // One invoice serves as the model for all templates. The issue records do not point to it:
    // they leave id_faktura unset, and the shell query in main has to allow for that.
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, suma_netto, suma_vat, "
                                 "suma_brutto, kwota_naleznosci) VALUES (:f, 'VAT', 2, 'FV/1/12/2015', :d, 100, 23, 123, 123)"));
    f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
    f.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2015, 12, 10));
    f.ExecSQL();
    const int invoiceId = static_cast<int>(C.LastInsertId());
    TDbQuery t(C, QStringLiteral("INSERT INTO faktura_cykliczna (id_firma, nazwa, id_faktura, cykl, co_ile_miesiecy, dzien_wystawienia, "
                                 "okres_faktury, data_sprzedazy, termin_dni, data_pierwszego, data_ostatniego, wysylka_ksef, wysylka_email, "
                                 "aktywny, wersja) VALUES (:f, :n, :i, 1, 1, 10, 1, 2, 14, :d1, :d2, 0, 0, 1, 0)"));
    TDbQuery w(C, QStringLiteral("INSERT INTO faktura_cykliczna_wystawienie (id_faktura_cykliczna, okres_od, okres_do, data_planowana, "
                                 "data_wystawienia) VALUES (:t, :od, :do, :p, :p)"));
    for (int i = 0; i < ATemplates; ++i) {
        t.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        t.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Szablon %1").arg(i + 1));
        t.ParamByName(QStringLiteral("i")).SetAsInteger(invoiceId);
        // The first date falls on the 10th, in line with the day of issue 10 in the insert; ten
        // years give 2016-01-10. The end date is the schedule's own endless value, so no template
        // runs out.
        t.ParamByName(QStringLiteral("d1")).SetAsDateTime(EncodeDate(2026 - AYears, 1, 10));
        t.ParamByName(QStringLiteral("d2")).SetAsDateTime(TRecurringSchedule::EndlessDate());
        t.ExecSQL();
        const int templateId = static_cast<int>(C.LastInsertId());
        // The last record covers December 2025, so on 15 March 2026, the day main asks about,
        // January, February and March have no record.
        for (int m = 0; m < AYears * 12; ++m) {
            const TDateTime from = MonthStartAfter(EncodeDate(2026 - AYears, 1, 1), m);
            w.ParamByName(QStringLiteral("t")).SetAsInteger(templateId);
            w.ParamByName(QStringLiteral("od")).SetAsDateTime(from);
            w.ParamByName(QStringLiteral("do")).SetAsDateTime(MonthEnd(from));
            // Nine days after the first of the month is the 10th, the templates' day of issue. The
            // value serves as both planned and actual date.
            w.ParamByName(QStringLiteral("p")).SetAsDateTime(from + 9);
            w.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

// Fills the book, times the full list and then the count for the same day, closes the connection
// and lets the shell read the issue records. The list and the count check each other, while the
// shell gives only a time to compare with.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int templates = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int years = argc > 2 ? std::atoi(argv[2]) : 10;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenInvoiceBenchBook(c, file);
    Fill(c, companyId, templates, years);

    TInvoiceRepository invoices(&c, companyId);
    TRecurringInvoiceRepository recurring(&invoices);
    const TDateTime day = EncodeDate(2026, 3, 15);
    QElapsedTimer t;
    t.start();
    // Only the size is kept, but the whole list is built within the measured time.
    const int items = static_cast<int>(recurring.DueList(day).size());
    const double list = t.nsecsElapsed() / 1e9;
    t.restart();
    // Called on the class with just the connection and company, so it needs no repository. It runs
    // after DueList, when the pages of the book may already be cached.
    const int count = TRecurringInvoiceRepository::DueCount(&c, companyId, day);
    const double counted = t.nsecsElapsed() / 1e9;
    // Closed before the shell starts, so the other process reads a file this one no longer holds.
    c.Close();
    // The test for f.id IS NULL is needed because the filled records have no invoice: f.stan <> 3
    // alone would be NULL for them and drop each one. The query selects company 1 by number, so
    // companyId has to be 1 for it to read the filled rows.
    const double shell = ShellSeconds(file, QStringLiteral(
        "SELECT w.id_faktura_cykliczna, w.okres_od FROM faktura_cykliczna_wystawienie w JOIN faktura_cykliczna c ON c.id = "
        "w.id_faktura_cykliczna LEFT JOIN faktura f ON f.id = w.id_faktura WHERE c.id_firma = 1 AND (f.id IS NULL OR f.stan <> 3);\n"));
    std::printf("%d templates, %d issue records\n", templates, templates * years * 12);
    std::printf("DueList:  %8.3f s (%d items)\n", list, items);
    std::printf("DueCount: %8.3f s (%d)\n", counted, count);
    std::printf("sqlite3 shell reading the counting issue records (output included): %8.3f s\n", shell);
    // The exit code is 1 when the two methods disagree on how many items are due.
    return BenchExitCode(items == count ? 0 : 1);
}
