// The documents window over a year of 100,000 accounting documents: its LoadData (the list read, the edit
// locks and the grid filled) beside a plain fill of a grid of as many rows and columns; then the journal
// printout of a report just under the print model's page limit, built, laid out and written to PDF, beside
// a plain table of as many pages (the same figures as bench_print_report).
// Usage: bench_kr_documents [documents]

#include "bench/KrBenchSupport.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uKrLedgerPrint.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double KdMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

// Writes documents and entries straight into the tables with two prepared statements; only the
// accounts go through the repository. Each document gets stan 2 and two entries of equal amount on
// opposite sides, so it balances without any check being run.
void KdPrepareDocuments(TDbConnection& AConnection, TKrRepository& ACore, const TKrYear& AYear, qint32 ACompanyId,
                        qint32 AJournalId, int ADocuments)
{
    QList<qint32> leaves;
    for (int k = 0; k < 20; ++k) {
        TKrAccount a;
        InitKrAccount(a, ACompanyId, AYear.Id);
        a.Number = QString::number(100 + k);
        a.Name = QStringLiteral("Konto ") + a.Number;
        ACore.SaveAccountUnchecked(a, QStringLiteral("bench"));
        leaves << a.Id;
    }
    const TKrPeriods periods = ACore.GetPeriods(AYear.Id);
    // Both inserts run inside one transaction; 100,000 documents mean 300,000 rows, and a commit
    // for each of them would dominate the preparation.
    ACore.InTransaction([&] {
        TDbQuery doc(AConnection, QStringLiteral(
            "INSERT INTO kr_dokument (id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, numer, lp_dziennika, "
            "rodzaj_dowodu, numer_dowodu, data_operacji, data_dowodu, data_ksiegowania, opis, zrodlo, stan, edytowany, utworzyl, "
            "data_utworzenia, wersja) VALUES (:f, :r, :o, :j, :n, :numer, :lp, 'PK', :dowod, :data, :data, :data, :opis, 0, 2, 0, "
            "'bench', :data, 1)"));
        TDbQuery entry(AConnection, QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                                   "VALUES (:d, :lp, :k, :s, :kwota, 0)"));
        for (int i = 0; i < ADocuments; ++i) {
            // Spreads the documents evenly over the year in rising order: of 100,000, i = 8333 is
            // still month 1, i = 8334 is month 2 and the last one is month 12. The product is
            // taken in 64 bits because i * 12 would overflow an int from about 179 million
            // documents.
            const int month = 1 + static_cast<int>(static_cast<qint64>(i) * 12 / ADocuments);
            // at() needs a valid index, so the year must have periods numbered 1 to 12.
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, month));
            SetParamInt(doc, QStringLiteral("f"), ACompanyId);
            SetParamInt(doc, QStringLiteral("r"), AYear.Id);
            SetParamInt(doc, QStringLiteral("o"), period.Id);
            SetParamInt(doc, QStringLiteral("j"), AJournalId);
            SetParamInt(doc, QStringLiteral("n"), i + 1);
            SetParamText(doc, QStringLiteral("numer"), QStringLiteral("PK/%1/2025").arg(i + 1));
            SetParamInt(doc, QStringLiteral("lp"), i + 1, true);
            SetParamText(doc, QStringLiteral("dowod"), QStringLiteral("FV/%1").arg(i));
            // The offset is 0 to 27 days from the start of the period, so the date stays inside
            // the shortest month. The statement uses :data in four columns, which this one call
            // fills.
            SetParamDate(doc, QStringLiteral("data"), period.DateFrom + (i % 28));
            SetParamText(doc, QStringLiteral("opis"), QStringLiteral("Dokument %1").arg(i));
            doc.ExecSQL();
            // The id has to be read here, before the entries are inserted: those inserts would
            // replace the connection's last id with their own.
            const qint32 id = static_cast<qint32>(AConnection.LastInsertId());
            const Currency amount = Currency::FromInt(10 + i % 997);
            for (int k = 0; k < 2; ++k) {
                SetParamInt(entry, QStringLiteral("d"), id);
                SetParamInt(entry, QStringLiteral("lp"), k + 1);
                // The second entry takes the account seven places further, wrapping round at 20:
                // document 15 uses places 15 and 2. As 7 is no multiple of 20, the two entries
                // never share an account.
                SetParamInt(entry, QStringLiteral("k"), leaves.at((i + k * 7) % leaves.size()));
                SetParamInt(entry, QStringLiteral("s"), k + 1);
                SetParamCurrency(entry, QStringLiteral("kwota"), amount);
                entry.ExecSQL();
            }
        }
    });
}

// A journal of ADocuments documents of two entries each, made in memory.
TKrJournalReport KdJournal(int ADocuments)
{
    TKrJournalReport r;
    r.ApprovedOnly = true;
    r.DocumentCount = ADocuments;
    Currency cumulative;
    for (int i = 0; i < ADocuments; ++i) {
        const Currency amount = Currency::FromInt(10 + i % 997);
        // The running total grows once per document, not once per line, and both lines carry it as
        // their debit and credit totals. The first two documents, of 10 and 11, show 10 and then
        // 21. At the end it is also the total of both sides.
        cumulative = cumulative + amount;
        for (int k = 0; k < 2; ++k) {
            TKrJournalLine l;
            l.DocumentId = i + 1;
            l.JournalLp = i + 1;
            l.Number = QStringLiteral("PK/%1/2025").arg(i + 1);
            l.PostingDate = EncodeDate(2025, 1 + i % 12, 1 + i % 28);
            l.DocumentKind = QStringLiteral("PK");
            l.DocumentNumber = QStringLiteral("FV/%1").arg(i);
            l.DocumentDescription = QStringLiteral("Dokument %1").arg(i);
            l.AccountNumber = QString::number(100 + k);
            l.AccountName = QStringLiteral("Rozrachunki z odbiorcami");
            l.Side = k == 0 ? ksDebit : ksCredit;
            l.Amount = amount;
            l.CumulativeDebit = cumulative;
            l.CumulativeCredit = cumulative;
            r.Lines << l;
        }
    }
    r.TotalDebit = cumulative;
    r.TotalCredit = cumulative;
    return r;
}

// Measures layout and PDF writing separately. Prepare must come first, since the export and the
// page count use its result. The build time is passed in because the caller made the document.
// Speed is pages over milliseconds times 1000: 600 pages in 4000 ms are 150 pages/s.
void KdPrintFigures(const char* AName, const TPrintDocument& ADocument, double ABuildMs, const QString& APath)
{
    TPrintReport report;
    QElapsedTimer t;
    t.start();
    report.Prepare(ADocument);
    const double layout = KdMs(t);
    t.restart();
    report.ExportToPdf(APath);
    const double pdf = KdMs(t);
    const int pages = report.PageCount();
    std::printf("  %-22s pages %5d  build %8.0f ms  layout %8.0f ms (%7.1f pages/s)  pdf %8.0f ms (%7.1f pages/s), %lld bytes\n",
                AName, pages, ABuildMs, layout, pages / layout * 1000, pdf, pages / pdf * 1000,
                static_cast<long long>(QFileInfo(APath).size()));
}

} // namespace

int main(int argc, char** argv)
{
    // On a machine with no display Qt could not start its usual platform plugin, so the offscreen
    // one is chosen, unless the user has named a platform. This must precede the QApplication
    // constructor, which loads the plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    const QTemporaryDir& dir = book.Dir;
    auto [connection, core, journal, firm, year] = book.Parts();
    const TKrJournal pk = book.DefaultJournals();
    QElapsedTimer t;
    t.start();
    KdPrepareDocuments(connection, core, year, firm.Id, pk.Id, documents);
    std::printf("Prepared %d documents of two postings: %.1f s\n\n", documents, KdMs(t) / 1000);

    TKrJournalAccess access = KrJournalAccessForSessionUser();
    access.UserName = QStringLiteral("bench");
    t.restart();
    // The constructor already loads the list once, so its time holds the creation of the window
    // and one LoadData. The later call measures loading by itself, with the window in place.
    TfrmKrDocuments form(nullptr, &journal, firm, access, year.Id);
    const double open = KdMs(t);
    t.restart();
    // Uses the window's own filter, so this read returns the list that LoadData asks for and its
    // time can be set against the whole of LoadData. The rows are kept to size the plain grid.
    const TKrDocumentRows rows = journal.GetDocuments(firm.Id, form.Filter());
    const double read = KdMs(t);
    t.restart();
    form.LoadData(0);
    const double load = KdMs(t);

    // The reference: the same number of rows and columns put into a bare grid.
    TGridTableView plain;
    for (int c = 0; c < form.View()->ColumnCount(); ++c)
        AddGridColumn(&plain, QStringLiteral("K%1").arg(c), TGridValueType::String, 80);
    t.restart();
    plain.BeginUpdate();
    SetGridRowCount(&plain, static_cast<int>(rows.size()));
    // Each cell gets the same kind of short text, the document's number. The loop thus measures
    // the storing of rows times columns values, with no formatting of dates or amounts.
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < plain.ColumnCount(); ++c)
            SetGridValue(&plain, i, c, rows[i].Number);
    plain.EndUpdate();
    plain.DisplayRowCount();
    const double fill = KdMs(t);
    std::printf("Documents window, %lld rows\n", static_cast<long long>(form.Rows().size()));
    std::printf("  window opened (first LoadData included) %10.0f ms\n", open);
    std::printf("  LoadData                                %10.0f ms\n", load);
    std::printf("    of it GetDocuments alone              %10.0f ms\n", read);
    std::printf("  plain grid fill of as many cells        %10.0f ms   (the fill figure of bench_grid_view)\n\n", fill);

    // About 30 rows a landscape page: a journal just under the page limit, found from a first layout.
    int journalDocuments = 15000;
    {
        TPrintReport probe;
        // A trial journal of 2,000 documents is laid out only to learn how many rows fit on a
        // page; its time is not printed.
        probe.Prepare(KrJournalPrintDocument(KdJournal(2000), QString(), QStringLiteral("rok 2025")));
        // Counts four printed rows for a document and one more for the whole journal: 8001 rows.
        // If they filled 267 pages, that would be about 30 rows a page.
        const double rowsPerPage = (2000.0 * 4 + 1) / probe.PageCount();
        // Turns pages back into documents, at 30 rows a page 7.5 documents for each. Ten pages are
        // held back, because the estimate from the trial is not exact and the real journal must
        // stay under MaxPages.
        journalDocuments = static_cast<int>((TPrintReport::MaxPages - 10) * rowsPerPage / 4);
    }
    const TKrJournalReport report = KdJournal(journalDocuments);
    // The journal's data is made before the clock starts, so the build figure covers only its
    // conversion into a print document.
    t.restart();
    const TPrintDocument printed = KrJournalPrintDocument(report, QStringLiteral("Alfa (NIP 526-025-02-74) - rok obrotowy 2025"),
                                                          QStringLiteral("rok 2025"));
    const double build = KdMs(t);
    // The same rows and columns without the journal's pairs and totals.
    TPrintDocument table = TPrintDocument::Make(QStringLiteral("Tabela"), QString(), true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Zapisy"));
    s.Columns = printed.Sections[0].Columns;
    t.restart();
    // Only the cells and the bold mark are carried over, under the same columns. Both printouts
    // hold the same text in as many rows, and a difference in layout time comes from what else the
    // journal's rows carry.
    for (const TPrintRow& r : printed.Sections[0].Rows)
        s.AddRow(r.Cells, r.Bold);
    AddPrintSection(table, s);
    const double tableBuild = KdMs(t);
    std::printf("Journal printout of %d documents (%lld lines)\n", journalDocuments, static_cast<long long>(report.Lines.size()));
    KdPrintFigures("KrJournalPrintDocument", printed, build, dir.filePath(QStringLiteral("dziennik.pdf")));
    KdPrintFigures("plain table, same rows", table, tableBuild, dir.filePath(QStringLiteral("tabela.pdf")));
    return 0;
}
