// Invoice storage on a large book: Save of one invoice with many lines (first insert, then a save that
// replaces every child row) beside the sqlite3 shell inserting the same line rows in one transaction, and
// List over many invoices beside the same SELECT timed by the shell, with the plan of its payment sub-select.
// Usage: bench_invoice_storage [lines=10000] [invoices=100000]

#include "bench/BenchReference.h"
#include "bench/InvoiceBenchSupport.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "finance/transfers/uTransferRepository.h"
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

// Times the invoice repository and the sqlite3 shell on one database file. A single long invoice
// is saved, saved again and loaded, and the shell then inserts the same lines; only after that is
// the book filled with many invoices for the List timing. Because both sides use the same file,
// what the connection writes must be committed before the shell runs. The last step looks in the
// query plan for the payment index.
TInvoice LongInvoice(int ACompanyId, int ALines)
{
    TInvoice inv = NewInvoice(ACompanyId, TInvoiceKind::ikVat, EncodeDate(2026, 3, 5));
    inv.SaleDate = inv.IssueDate;
    TInvoiceParty buyer;
    buyer.TaxId = QStringLiteral("7251801126");
    buyer.Name = QStringLiteral("Nabywca S.A.");
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyer, buyer));
    static const char* rates[] = {"23", "8", "5", "0 KR", "zw"};
    for (int i = 0; i < ALines; ++i) {
        TInvoiceLine l;
        l.LineNo = i + 1;
        l.Name = QStringLiteral("Towar numer %1").arg(i + 1);
        l.UnitName = QStringLiteral("szt.");
        l.Quantity = 1 + i % 7;
        l.NetPrice = 10.25 + i % 100;
        l.VatRate = QString::fromLatin1(rates[i % 5]);
        inv.Lines.append(l);
    }
    return inv;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int invoices = argc > 2 ? std::atoi(argv[2]) : 100000;
    // Directory before connection: locals are destroyed in reverse order, so the connection goes
    // before its file is deleted.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenInvoiceBenchBook(c, file);

    {
        TInvoiceRepository repo(&c, companyId);
        TInvoice inv = LongInvoice(companyId, lines);
        QElapsedTimer t;
        t.start();
        repo.Save(inv, QStringLiteral("bench"));
        const double first = t.nsecsElapsed() / 1e9;
        t.restart();
        // inv carries the id from the first Save, so this call meets an invoice that already
        // exists, and Load finds it by the same id.
        repo.Save(inv, QStringLiteral("bench"));
        const double again = t.nsecsElapsed() / 1e9;
        t.restart();
        const TInvoice back = repo.Load(inv.Id);
        const double load = t.nsecsElapsed() / 1e9;
        std::printf("Save of an invoice with %d lines: new %.3f s, saved again (children replaced) %.3f s; Load %.3f s (%lld lines)\n",
                    lines, first, again, load, static_cast<long long>(back.Lines.size()));

        QString script = QStringLiteral("BEGIN;\n");
        // One INSERT per line with the values pasted in as text; this relies on the names from
        // LongInvoice having no apostrophe. Each row is marked stan_przed = 1 for the clean-up.
        for (const TInvoiceLine& l : inv.Lines)
            script += QStringLiteral("INSERT INTO faktura_wiersz (id_faktura, nr_wiersza, stan_przed, nazwa, jednostka, ilosc, cena_netto, "
                                     "wartosc_netto, kwota_vat, stawka_vat) VALUES (%1, %2, 1, '%3', 'szt.', %4, %5, %6, NULL, '%7');\n")
                          .arg(inv.Id)
                          .arg(l.LineNo)
                          .arg(l.Name)
                          .arg(l.Quantity)
                          .arg(l.NetPrice)
                          .arg(l.NetValue.ToPlainString(2))
                          .arg(l.VatRate);
        // The DELETE follows the COMMIT, so it is not part of the insert transaction; it clears
        // the marked rows before the list stage.
        script += QStringLiteral("COMMIT;\nDELETE FROM faktura_wiersz WHERE stan_przed = 1;\n");
        std::printf("sqlite3 shell, the same %d line rows in one transaction: %.3f s\n", lines, ShellSeconds(file, script));
    }

    // Filled only now, so that the Save timings above run on a book without these invoices.
    FillBenchInvoices(c, companyId, invoices);
    {
        TInvoiceRepository repo(&c, companyId);
        double best = 1e9;
        qsizetype n = 0;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            n = repo.List(TInvoiceListFilter()).size();
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        std::printf("List of %lld invoices (best of 3): %.3f s\n", static_cast<long long>(n), best);
        // One row per invoice: the party join is held to rodzaj 2 at kolejnosc 0, and payments are
        // summed in sub-selects, because joining them would repeat an invoice that has two
        // payments. The LEFT JOINs keep invoices without a party or KSeF row.
        const QString select =
            QStringLiteral("SELECT f.id, f.rodzaj_faktury, f.stan, f.numer, f.data_wystawienia, f.suma_netto, f.suma_vat, f.kwota_naleznosci, "
                           "f.waluta, f.stan_zaplaty, p.nazwa, p.identyfikator_podatkowy, p.kraj_identyfikatora, p.rodzaj_identyfikatora, "
                           "k.stan AS stan_ksef, k.numer_ksef, k.tryb_offline, k.termin_wysylki, k.przyczyna_offline, f.spoza_programu, "
                           "f.numer_ksef_spoza_programu, f.id_kontrahent, f.kurs_waluty, f.faktura_do_paragonu, (SELECT COUNT(*) FROM "
                           "faktura_poza_ksef z WHERE z.id_faktura = f.id) AS poza_ksef, (SELECT SUM(w.kwota) FROM faktura_wplata w WHERE "
                           "w.id_faktura = f.id) AS wplaty, (SELECT SUM(z.kwota) FROM faktura_zaplata z WHERE z.id_faktura = f.id) AS "
                           "zaplaty FROM faktura f LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id AND p.rodzaj = 2 AND p.kolejnosc = 0 "
                           "LEFT JOIN faktura_ksef k ON k.id_faktura = f.id WHERE f.id_firma = %1 ORDER BY f.data_wystawienia DESC, f.id DESC")
                .arg(companyId);
        // Terms are read for the whole company in one query instead of once per invoice.
        const QString dues = QStringLiteral("SELECT t.id_faktura, t.termin FROM faktura_termin_platnosci t JOIN faktura f ON f.id = "
                                            "t.id_faktura WHERE f.id_firma = %1 AND t.termin IS NOT NULL")
                                 .arg(companyId);
        // Every row is produced (written to /dev/null), so the sub-selects are not optimised away.
        const double shell = ShellSeconds(file, QStringLiteral(".output /dev/null\n%1;\n%2;\n").arg(select, dues));
        std::printf("sqlite3 shell, the same two SELECTs: %.3f s\n", shell);
        QString plan;
        // EXPLAIN QUERY PLAN only describes the query; .timer off keeps timing lines out of the
        // captured text, and the returned seconds are not used.
        ShellSeconds(file, QStringLiteral(".timer off\nEXPLAIN QUERY PLAN ") + select + QStringLiteral(";\n"), &plan);
        std::printf("plan of the list:\n%s", qPrintable(plan));
        // Looks for the index name anywhere in the plan; a NO is printed but is not passed on to
        // BenchExitCode.
        std::printf("payment sub-select uses ix_faktura_wplata_faktura: %s\n",
                    plan.contains(QLatin1String("ix_faktura_wplata_faktura")) ? "yes" : "NO");
    }
    return BenchExitCode();
}
