// The journal over a year of 2,000 accounts, 100,000 documents and 500,000 postings: the document list,
// turnovers with the turnover sheet, the journal printout (time and peak memory) and the approval of a period
// of 10,000 buffer documents, each beside the equivalent statements run by the sqlite3 shell (.timer on) on a
// copy of the same file; and the query plan of the document list.
// Usage: bench_kr_journal [documents] [buffer-documents]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Reading the elapsed time neither stops nor resets the timer, so a caller that times several
// steps with one timer must call restart() before each and keep the earlier result in a variable.
double JrSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// On Linux ru_maxrss is in KiB, which is why the printouts below divide by 1024 to show MiB. The
// value covers the process since its start and never goes down, so only a difference between two
// readings says something about one step.
long JrPeakKb()
{
    // Zeroed first because the result of getrusage is not looked at: a failed call gives 0 rather
    // than a random number.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The shell's own timing of each statement of AScript, run on a copy of AFile so the benchmark's file stays as it is.
void JrShell(const QTemporaryDir& ADir, const QString& AFile, const QString& AName, const QString& AScript)
{
    // AName names both the copy and the script, so each comparison has its own pair of files in
    // ADir.
    const QString copy = ADir.filePath(AName + QStringLiteral(".db"));
    // QFile::copy does not overwrite, so a leftover of the same name has to go first.
    QFile::remove(copy);
    // Only the main database file is copied. Rows still in a write-ahead log would be absent from
    // the copy, so main runs a checkpoint before the files are compared.
    QFile::copy(AFile, copy);
    const QString scriptFile = ADir.filePath(AName + QStringLiteral(".sql"));
    QFile f(scriptFile);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // The dot commands must come first, each on a line of its own: the timer has to be on before
    // the first statement of AScript runs.
    f.write((QStringLiteral(".timer on\n.output /dev/null\n") + AScript).toUtf8());
    f.close();
    QProcess p;
    p.setStandardInputFile(scriptFile);
    // With -bail the shell stops at the first failing statement instead of running on and timing
    // the rest of a broken script.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy});
    if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
        return;
    // With the output sent away, only the timer lines ("Run Time: real 0.123 user ... sys ...") reach us.
    double real = 0;
    int statements = 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Run Time: real ")) {
            // The prefix "Run Time: real " is 15 characters long, so mid(15) starts at the number
            // and the first part before a space is the real time: "Run Time: real 0.123 user ..."
            // adds 0.123.
            real += line.mid(15).split(' ').value(0).toDouble();
            ++statements;
        }
    // The sum holds only what the shell timed for its statements. Copying the database and
    // starting the shell are not in it.
    std::printf("  sqlite3 shell (.timer on): real %.3f s over %d statements\n", real, statements);
    QFile::remove(copy);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 here, since toInt reports no error unless asked.
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // The buffer documents are the last ones of the run. With more of them than documents, the
    // count of approved ones below turns negative and every document goes to the buffer.
    const int buffered = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    // Tied to the amounts array below, which holds exactly five values that balance as two debits
    // and three credits. Changing this number means changing that array and the amounts of the
    // saved document too.
    const int perDocument = 5;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    const QTemporaryDir& dir = book.Dir;
    const QString& file = book.File;
    auto [connection, core, journal, firm, year] = book.Parts();
    const TKrJournal pk = book.DefaultJournals();

    // 50 synthetic accounts with 39 sub-accounts each: 2,000 accounts, 1,950 of them posting accounts.
    QElapsedTimer t;
    t.start();
    QList<qint32> leaves;
    core.InTransaction([&] {
        for (int s = 0; s < 50; ++s) {
            TKrAccount a;
            InitKrAccount(a, firm.Id, year.Id);
            a.Number = QString::number(100 + s);
            a.Name = QStringLiteral("Konto ") + a.Number;
            core.SaveAccountUnchecked(a, QStringLiteral("bench"));
            for (int k = 1; k <= 39; ++k) {
                TKrAccount sub;
                InitKrAccount(sub, firm.Id, year.Id);
                // Sub-account numbers are the parent's number, a dash and 1 to 39, so they run
                // from 100-1 to 149-39. The parent is saved before them.
                sub.Number = a.Number + u'-' + QString::number(k);
                sub.Name = QStringLiteral("Konto ") + sub.Number;
                core.SaveAccountUnchecked(sub, QStringLiteral("bench"));
                // Only sub-accounts are collected, so the generated postings never land on a
                // synthetic account.
                leaves.append(sub.Id);
            }
        }
    });
    const TKrPeriods periods = core.GetPeriods(year.Id);

    // The documents go in by plain inserts: the timed operations below read and approve them.
    core.InTransaction([&] {
        // The statement is built once and run again with new parameters for each document. The one
        // :data parameter fills four columns: the operation, document, posting and creation dates.
        TDbQuery doc(connection, QStringLiteral(
            "INSERT INTO kr_dokument (id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, numer, lp_dziennika, "
            "rodzaj_dowodu, numer_dowodu, data_operacji, data_dowodu, data_ksiegowania, opis, zrodlo, stan, edytowany, utworzyl, "
            "data_utworzenia, wersja) VALUES (:f, :r, :o, :j, :n, :numer, :lp, 'PK', :dowod, :data, :data, :data, :opis, 0, :stan, 0, "
            "'bench', :data, 1)"));
        TDbQuery entry(connection, QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                                  "VALUES (:d, :lp, :k, :s, :kwota, 0)"));
        // A fixed seed gives the same amounts and accounts in every run, so timings of different
        // runs are over the same data. The unsigned 32-bit arithmetic wraps around on overflow,
        // which the generator relies on.
        quint32 seed = 12345;
        const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        const int approved = documents - buffered;
        for (int i = 0; i < documents; ++i) {
            const bool isBuffer = i >= approved;
            // Approved documents are spread evenly over the year. With 90,000 of them, i = 7,499
            // gives 1 + 0 = month 1, i = 7,500 gives month 2 and i = 89,999 gives month 12. The
            // product is taken in 64 bits so that a large document count does not overflow.
            // December thus holds approved documents as well as the whole buffer.
            const int month = isBuffer ? 12 : 1 + static_cast<int>(static_cast<qint64>(i) * 12 / std::max(approved, 1));
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, month));
            SetParamInt(doc, QStringLiteral("f"), firm.Id);
            SetParamInt(doc, QStringLiteral("r"), year.Id);
            SetParamInt(doc, QStringLiteral("o"), period.Id);
            SetParamInt(doc, QStringLiteral("j"), pk.Id);
            SetParamInt(doc, QStringLiteral("n"), i + 1);
            SetParamText(doc, QStringLiteral("numer"), QStringLiteral("PK/%1/2025").arg(i + 1));
            // Approved documents take the positions 1, 2, 3 and so on without a gap; those in the
            // buffer have none yet and pass 0.
            SetParamInt(doc, QStringLiteral("lp"), isBuffer ? 0 : i + 1, true);
            SetParamText(doc, QStringLiteral("dowod"), QStringLiteral("FV/%1").arg(i));
            // The offset is 0 to 27 days, so the date stays within the month even in February.
            SetParamDate(doc, QStringLiteral("data"), period.DateFrom + (i % 28));
            SetParamText(doc, QStringLiteral("opis"), QStringLiteral("Dokument %1").arg(i));
            // State 1 is the buffer and 2 is approved, the same values the approval script further
            // down tests and sets.
            SetParamInt(doc, QStringLiteral("stan"), isBuffer ? 1 : 2);
            doc.ExecSQL();
            // Must be read before the postings go in, because their inserts change the
            // connection's last id.
            const qint32 docId = static_cast<qint32>(connection.LastInsertId());
            const Currency a = Currency::FromString(QStringLiteral("%1.37").arg(next() % 997));
            // The value lies between 10.11 and 98.11, so taking 5 off it in the next line still
            // leaves a positive amount.
            const Currency b = Currency::FromString(QStringLiteral("%1.11").arg(10 + next() % 89));
            // The first two are debits and the last three credits, and both sides come to a + b.
            // With a = 100.37 and b = 20.11 the debits are 120.48 and the credits 100.37 + 15.11 +
            // 5.00 = 120.48.
            const Currency amounts[] = {a, b, a, b - Currency::FromInt(5), Currency::FromInt(5)};
            for (int k = 0; k < perDocument; ++k) {
                SetParamInt(entry, QStringLiteral("d"), docId);
                SetParamInt(entry, QStringLiteral("lp"), k + 1);
                SetParamInt(entry, QStringLiteral("k"), leaves.at(static_cast<int>(next() % leaves.size())));
                SetParamInt(entry, QStringLiteral("s"), k < 2 ? 1 : 2);
                SetParamCurrency(entry, QStringLiteral("kwota"), amounts[k]);
                entry.ExecSQL();
            }
        }
    });
    std::printf("Prepared %d accounts, %d documents (%d in the buffer of 12/2025), %d postings: %.1f s\n\n",
                static_cast<int>(core.GetAccounts(year.Id).size()), documents, buffered, documents * perDocument, JrSeconds(t));
    // Moves everything from the write-ahead log into the main file, so that the plain file copies
    // made by JrShell hold all the generated rows. It has to run after the transaction has ended.
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString yearText = QString::number(year.Id);

    // One save reads the year's chart once for its posting checks.
    {
        TKrDocument d;
        InitKrDocument(d, firm.Id, year.Id);
        d.PostingDate = EncodeDate(2025, 12, 30);
        d.JournalId = pk.Id;
        for (int k = 0; k < perDocument; ++k) {
            TKrEntry e;
            // The indexes 0, 97, 194, 291 and 388 pick five different posting accounts.
            e.AccountId = leaves.at(k * 97);
            e.Side = k < 2 ? ksDebit : ksCredit;
            // Two debits of 30 and three credits of 20 make 60 on each side, so the document
            // balances.
            e.Amount = Currency::FromInt(k < 2 ? 30 : 20);
            d.Entries.append(e);
        }
        t.restart();
        // The chart is read here on its own only to measure it; the save that follows is timed
        // afresh, as a whole.
        const TKrAccounts chart = core.GetAccounts(year.Id);
        const double chartSeconds = JrSeconds(t);
        t.restart();
        journal.Save(d, QStringLiteral("bench"));
        std::printf("Save of one document of %d postings: %.3f s (of it the chart of %lld accounts read in %.3f s)\n", perDocument,
                    JrSeconds(t), static_cast<long long>(chart.size()), chartSeconds);
        // Removes the document again, so that the figures below cover only the generated ones.
        journal.Delete(d.Id, 0);
    }

    // The document list and its plan.
    TKrDocumentFilter filter = InitKrDocumentFilter(year.Id);
    t.restart();
    const TKrDocumentRows rows = journal.GetDocuments(firm.Id, filter);
    std::printf("GetDocuments of the whole year: %lld rows, %.3f s\n", static_cast<long long>(rows.size()), JrSeconds(t));
    // The LEFT JOIN with COALESCE keeps documents without postings in the list, with zero sums.
    // The first arg() fills both places of %1 with the year and the second fills %2 with the firm,
    // so their order matters.
    const QString listSql = QStringLiteral(
        "SELECT d.*, j.kod AS kod_dziennika, o.numer AS numer_okresu, o.data_od AS okres_od, COALESCE(s.suma_wn, 0) AS suma_wn, "
        "COALESCE(s.suma_ma, 0) AS suma_ma, COALESCE(s.liczba_zapisow, 0) AS liczba_zapisow FROM kr_dokument d "
        "JOIN kr_dziennik j ON j.id = d.id_kr_dziennik JOIN kr_okres o ON o.id = d.id_kr_okres "
        "LEFT JOIN (SELECT z.id_kr_dokument, SUM(CASE WHEN z.strona = 1 THEN z.kwota ELSE 0 END) AS suma_wn, "
        "SUM(CASE WHEN z.strona = 2 THEN z.kwota ELSE 0 END) AS suma_ma, COUNT(*) AS liczba_zapisow FROM kr_zapis z "
        "JOIN kr_dokument zd ON zd.id = z.id_kr_dokument WHERE zd.id_kr_rok = %1 GROUP BY z.id_kr_dokument) s "
        "ON s.id_kr_dokument = d.id WHERE d.id_firma = %2 AND d.id_kr_rok = %1 ORDER BY o.numer, d.data_ksiegowania, d.id")
                                .arg(yearText)
                                .arg(firm.Id);
    JrShell(dir, file, QStringLiteral("lista"), listSql + QStringLiteral(";\n"));
    std::printf("  query plan of the document list:\n");
    {
        // EXPLAIN QUERY PLAN only describes how the statement would run, so this costs next to
        // nothing. It uses the very text the shell has just timed.
        TDbQuery plan(connection, QStringLiteral("EXPLAIN QUERY PLAN ") + listSql);
        bool fullScan = false;
        for (plan.Open(); !plan.Eof(); plan.Next()) {
            const QString detail = plan.FieldByName(QStringLiteral("detail")).AsString();
            std::printf("    %s\n", detail.toUtf8().constData());
            if (detail.startsWith(QStringLiteral("SCAN z")) && !detail.contains(QStringLiteral("USING")))
                fullScan = true;
        }
        std::printf("  full scan of kr_zapis: %s\n\n", fullScan ? "YES" : "no");
    }

    // Turnovers and the turnover sheet.
    t.restart();
    const TKrTurnovers turnovers = journal.GetTurnovers(firm.Id, year.Id, 1, 12, false);
    // Kept before the timer restarts, as both calls share it and are printed together.
    const double turnoverSeconds = JrSeconds(t);
    t.restart();
    const TKrTurnovers sheet = journal.GetTurnoverSheet(year.Id, 1, 12, 0, false, false);
    std::printf("GetTurnovers: %lld accounts, %.3f s; GetTurnoverSheet of the posting accounts: %lld rows, %.3f s\n",
                static_cast<long long>(turnovers.size()), turnoverSeconds, static_cast<long long>(sheet.size()), JrSeconds(t));
    // One grouping by account, month and side stands beside both calls above.
    JrShell(dir, file, QStringLiteral("obroty"),
            QStringLiteral("SELECT z.id_kr_konto, o.numer, z.strona, (COALESCE(SUM(z.kwota), 0) + 0.0) AS suma FROM kr_zapis z "
                           "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_okres o ON o.id = d.id_kr_okres "
                           "WHERE d.id_kr_rok = %1 AND o.numer <= 12 GROUP BY z.id_kr_konto, o.numer, z.strona;\n")
                .arg(yearText));
    std::printf("\n");

    // The journal printout.
    // The streamed form first: the peak is a high-water mark, so the whole form would hide its memory.
    {
        const long streamBefore = JrPeakKb();
        t.restart();
        // The callback only counts the lines it is handed and keeps none, so the memory measured
        // is that of the reading itself.
        qsizetype lines = 0;
        const TKrJournalReport totals = journal.ReadJournalReport(
            year.Id, 1, 12, false, 0, [&lines](const TKrJournalReport&, const TKrJournalLines& ALines) { lines += ALines.size(); });
        const double streamSeconds = JrSeconds(t);
        std::printf("ReadJournalReport (a document at a time) of months 1-12: %lld lines of %d documents, %.3f s; peak memory grew "
                    "by %ld MiB\n",
                    static_cast<long long>(lines), totals.DocumentCount, streamSeconds, (JrPeakKb() - streamBefore) / 1024);
    }
    // Growth shows only what rises above every earlier peak, including that of the document list,
    // whose rows are still held. A growth of 0 means the step stayed under that mark, not that it
    // used no memory.
    const long peakBefore = JrPeakKb();
    t.restart();
    const TKrJournalReport report = journal.GetJournalReport(year.Id, 1, 12, false, 0);
    const double reportSeconds = JrSeconds(t);
    const long peakAfter = JrPeakKb();
    std::printf("GetJournalReport of months 1-12: %lld lines of %d documents, %.3f s; peak memory %ld MiB (grew by %ld MiB)\n",
                static_cast<long long>(report.Lines.size()), report.DocumentCount, reportSeconds, peakAfter / 1024,
                (peakAfter - peakBefore) / 1024);
    // SQLite sorts NULL before other values, so the CASE puts documents without a journal position
    // after the numbered ones.
    JrShell(dir, file, QStringLiteral("dziennik"),
            QStringLiteral("SELECT d.id, d.lp_dziennika, d.numer AS numer_dokumentu, j.kod, o.numer AS numer_okresu, d.data_ksiegowania, "
                           "d.data_operacji, d.rodzaj_dowodu, d.numer_dowodu, d.opis AS opis_dokumentu, z.lp, k.numer AS numer_konta, "
                           "k.nazwa AS nazwa_konta, z.strona, z.kwota, z.waluta, z.kwota_waluta, z.opis FROM kr_zapis z "
                           "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_konto k ON k.id = z.id_kr_konto "
                           "JOIN kr_dziennik j ON j.id = d.id_kr_dziennik JOIN kr_okres o ON o.id = d.id_kr_okres "
                           "WHERE d.id_kr_rok = %1 AND o.numer >= 1 AND o.numer <= 12 ORDER BY CASE WHEN d.lp_dziennika IS NULL "
                           "THEN 1 ELSE 0 END, d.lp_dziennika, o.numer, d.data_ksiegowania, d.id, z.lp;\n")
                .arg(yearText));
    std::printf("\n");

    // Approval of the buffer of December; the shell repeats the position reads and updates on a copy taken before.
    const TKrPeriod december = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 12));
    // One transaction around all the updates means a single commit instead of one for each
    // document.
    QString approveScript = QStringLiteral("BEGIN IMMEDIATE;\n");
    {
        // The script must be put together before ApprovePeriod runs, since it picks its documents
        // by state 1. The order by posting date and then id decides which document gets which
        // position.
        TDbQuery ids(connection, QStringLiteral("SELECT id FROM kr_dokument WHERE id_kr_okres = :o AND stan = 1 ORDER BY data_ksiegowania, id"));
        SetParamInt(ids, QStringLiteral("o"), december.Id);
        // Each update looks up the highest position again and so sees the one set just before it:
        // after 90,000 approved documents the first gets 90,001 and the next 90,002.
        for (ids.Open(); !ids.Eof(); ids.Next())
            approveScript += QStringLiteral("UPDATE kr_dokument SET stan = 2, lp_dziennika = (SELECT MAX(lp_dziennika) FROM kr_dokument "
                                            "WHERE id_kr_rok = %1 AND lp_dziennika IS NOT NULL) + 1, zatwierdzil = 'bench', "
                                            "data_zatwierdzenia = '2025-12-31 12:00:00.000', wersja = wersja + 1 WHERE id = %2 AND stan = 1;\n")
                                 .arg(yearText)
                                 .arg(ids.Fields(0).AsInteger());
    }
    approveScript += QStringLiteral("COMMIT;\n");
    // The same need as before the first comparisons: the copy made next has to be complete in its
    // main file.
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString beforeApproval = dir.filePath(QStringLiteral("przed.db"));
    // Taken while the documents are still in the buffer. On a copy made after the approval the
    // script's updates would match no row.
    QFile::copy(file, beforeApproval);
    t.restart();
    QList<qint32> skipped;
    const int approvedNow = journal.ApprovePeriod(december.Id, QStringLiteral("bench"), skipped);
    std::printf("ApprovePeriod of 12/2025: %d documents approved, %lld skipped, %.3f s\n", approvedNow,
                static_cast<long long>(skipped.size()), JrSeconds(t));
    std::printf("  the same %d position reads and updates in one transaction, without the checks and handlers:\n", approvedNow);
    // This timer covers the whole of JrShell, including the copying of the database and the
    // writing of the script, so it is larger than the sum of the statement times.
    QElapsedTimer shell;
    shell.start();
    JrShell(dir, beforeApproval, QStringLiteral("zatwierdzenie"), approveScript);
    std::printf("  sqlite3 shell wall time with its start-up: %.3f s\n", JrSeconds(shell));
    return BenchExitCode();
}
