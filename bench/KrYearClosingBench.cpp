// The year closing over big books: the whole closing of a year of 6,000 accounts and 500,000 approved postings
// (status, cost settlement, result transfer, income tax, tax transfer, close, next year, opening balance, each
// timed) beside the sqlite3 shell summing the postings per account over the year's approved documents in one
// SELECT, and the opening balance of the next year carrying 50,000 open items of one settlement account
// (GenerateOpeningBalance) beside the shell inserting the same rows in one transaction.
// Usage: bench_kr_year_closing [documents-of-ten-postings] [open-items]

#include "bench/BenchShell.h"
#include "bench/KrBenchSupport.h"
#include "db/uDbParams.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

double YcSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Prints one comparison line. Without a positive shell time there is nothing to divide by, so only
// the program's own time appears.
void YcRatio(const char* AWhat, double AOurs, double AShell)
{
    if (AShell > 0)
        std::printf("  %s: %.3f s, sqlite3 shell %.3f s, ratio %.1f\n", AWhat, AOurs, AShell, AOurs / AShell);
    else
        std::printf("  %s: %.3f s (no sqlite3 shell for the reference)\n", AWhat, AOurs);
}

// Fills a year, closes its months, times the shell on the untouched books and then runs the
// closing step by step. The shell must come first, since the closing adds documents that its
// SELECT would otherwise sum as well.
void YcClosingBench(int ADocuments)
{
    TKrBenchBook book(QStringLiteral("zamkniecie.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrYearClosingRepository closing(&journal);
    closing.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();
    // Costs by nature and by function, so that the cost settlement has work.
    connection.ExecSQL(QStringLiteral("UPDATE kr_rok SET wariant_kosztow = %1 WHERE id = %2").arg(KrCostVariantToDb(kcvBoth)).arg(year.Id));

    QElapsedTimer t;
    t.start();
    // 60 synthetic accounts of six kinds with 100 analytics each: 6,000 accounts that take postings, and the
    // closing's own accounts.
    TKrAccounts synthetic;
    // Ten consecutive numbers follow from each row, so the first one stands for 130 to 139.
    const struct {
        int First;
        TKrAccountKind Kind;
    } groups[] = {{130, kakAsset}, {200, kakAssetLiability}, {400, kakCost}, {500, kakCost}, {700, kakRevenue}, {800, kakLiability}};
    for (const auto& g : groups)
        for (int k = 0; k < 10; ++k) {
            TKrAccount a;
            InitKrAccount(a, firm.Id, year.Id);
            a.Number = QString::number(g.First + k);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = g.Kind;
            synthetic.append(a);
        }
    // Only these analytics receive the bulk postings. The closing's own accounts are added
    // separately below and are not in the list, so they start without any turnover.
    const QList<qint32> leaves = KrBenchAddAnalyticChart(core, synthetic, 100);
    TKrAccounts own;
    for (const auto& [number, kind] : {std::pair{"490", kakCost}, std::pair{"860", kakAssetLiability}, std::pair{"870", kakCost},
                                       std::pair{"220", kakLiability}, std::pair{"820", kakAssetLiability}}) {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QString::fromLatin1(number);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Kind = kind;
        own.append(a);
    }
    core.AddAccounts(own, QStringLiteral("bench"));
    KrBenchInsertApprovedDocuments(connection, core, firm, year, pk, ADocuments, leaves, 10);
    // Closes each month that is still open, after the documents are in; periods that are not
    // months are left as they are.
    for (const TKrPeriod& p : core.GetPeriods(year.Id))
        if (p.IsMonth() && !p.Closed)
            journal.ClosePeriod(p.Id, QStringLiteral("bench"));
    // These four steps are only confirmed, not carried out, so the measured closing covers the
    // steps that follow them.
    for (const TKrClosingStep s : {kcsDepreciation, kcsAccruals, kcsFxValuation, kcsInventory})
        closing.ConfirmStep(year.Id, s, {}, QStringLiteral("bench"));
    // Folds the preparation's write-ahead log into the database file, so that neither the shell
    // nor the closing has to read through it.
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("Prepared %lld accounts, %d approved documents with %d postings: %.1f s\n", static_cast<long long>(leaves.size()),
                ADocuments, ADocuments * 10, YcSeconds(t));

    // The reference first, on the books as they are before the closing adds to them.
    const double shell = ShellSeconds(book.File, QStringLiteral(".output /dev/null\nSELECT z.id_kr_konto, z.strona, SUM(z.kwota) FROM kr_zapis z "
                                                                "JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE d.id_kr_rok = %1 AND "
                                                                "d.stan = 2 GROUP BY z.id_kr_konto, z.strona;\n")
                                                     .arg(year.Id));
    double total = 0;
    // Runs one step, adds its time to the total and compares it with the same single shell time.
    // The individual ratios therefore share one denominator and add up to the ratio of the whole
    // closing.
    const auto timed = [&](const char* AWhat, const auto& AStep) {
        QElapsedTimer s;
        s.start();
        AStep();
        const double seconds = YcSeconds(s);
        total += seconds;
        YcRatio(AWhat, seconds, shell);
    };
    const QString user = QStringLiteral("bench");
    TKrClosingStatus status;
    timed("status (GetStatus)", [&] { status = closing.GetStatus(year.Id); });
    std::printf("    gross result %s, step 8 \"%s\"\n", qPrintable(status.GrossResult.ToPlainString(2)),
                qPrintable(status.StepState(kcsResultTransfer).Info));
    // Shared by the steps that return a document, each overwriting the last. After the final step
    // it holds the opening balance, which the check at the end depends on.
    TKrDocument d;
    // The lambda only assigns the document; its printing comes after the call and stays outside
    // the measured time.
    timed("cost settlement", [&] { d = closing.ExecuteCostSettlement(year.Id, user); });
    std::printf("    %s: %lld entries\n", qPrintable(d.Number), static_cast<long long>(d.Entries.size()));
    timed("result transfer", [&] { d = closing.ExecuteResultTransfer(year.Id, user); });
    std::printf("    %s: %lld entries\n", qPrintable(d.Number), static_cast<long long>(d.Entries.size()));
    // A fixed amount handed to the step, not worked out from the gross result.
    const Currency tax = Currency::FromString(QStringLiteral("12345.67"));
    timed("income tax", [&] { d = closing.ExecuteIncomeTax(year.Id, tax, user); });
    timed("tax transfer", [&] { d = closing.ExecuteTaxTransfer(year.Id, user); });
    timed("close", [&] { closing.CloseYear(year.Id, user); });
    // The next year has to exist before the opening balance can be written into it, so this call
    // stays ahead of that one.
    timed("next year", [&] { closing.OpenNextYear(year.Id, user, 12); });
    timed("opening balance", [&] { d = closing.GenerateOpeningBalance(year.Id, user); });
    std::printf("    %s: %lld entries, debit %s\n", qPrintable(d.Number), static_cast<long long>(d.Entries.size()),
                qPrintable(d.DebitTotal().ToPlainString(2)));
    YcRatio("the whole closing (goal: ratio <= 4)", total, shell);
    // The goal is tested only when a reference exists, because its message divides by the shell
    // time. With a shell time of 0.50 s the limit is 2.00 s; a closing of 2.10 s misses it and is
    // reported as 4.2 times.
    if (CheckBenchReference(shell > 0, QStringLiteral("no sqlite3 shell for the reference")))
        CheckBenchGoal(total <= 4 * shell, QStringLiteral("the closing takes %1 times the shell, over 4").arg(total / shell, 0, 'f', 1));
    // Read again, because the status above dates from before the closing.
    status = closing.GetStatus(year.Id);
    CheckBenchReference(status.Year.IsClosed() && d.Entries.size() > 0, QStringLiteral("the closing did not close the year"));
}

// Builds one settlement account whose balance consists of many open items, then times only the
// generation of the opening balance. The shell afterwards inserts the same rows, which sets the
// cost of the plain writing beside it.
void YcOpeningBalanceBench(int AItems)
{
    TKrBenchBook book(QStringLiteral("bilans.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrYearClosingRepository closing(&journal);
    closing.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();
    TKrAccounts chart;
    // Only 201 is a settlement account, and it must stay first, as the code below takes it by
    // position.
    for (const auto& [number, kind, settlement] : {std::tuple{"201", kakAssetLiability, true}, std::tuple{"802", kakLiability, false},
                                                  std::tuple{"820", kakAssetLiability, false}}) {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QString::fromLatin1(number);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Kind = kind;
        a.Settlement = settlement;
        chart.append(a);
    }
    core.AddAccounts(chart, QStringLiteral("bench"));
    // Read after AddAccounts, since the items and the posting refer to the stored account by this
    // Id.
    const qint32 receivables = chart.at(0).Id;

    TKrOpenItems items;
    items.reserve(AItems);
    Currency total;
    for (int i = 0; i < AItems; ++i) {
        // Item 905 gives 100 + 5 zlotys and 5 grosze, or 105.05.
        const Currency amount = Currency::FromString(QStringLiteral("%1.%2").arg(100 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0')));
        items.append({0, receivables, ksDebit, amount, {}, {}, QStringLiteral("FV/%1/2025").arg(i + 1)});
        // The sum becomes the one posting on the account, so that its balance agrees with the open
        // items.
        total += amount;
    }
    // A single approved document of two entries carries the whole balance. The many items exist
    // only in memory, so preparing them costs no postings. Save comes before Approve, which takes
    // the stored document's Id.
    core.InTransaction([&] {
        TKrDocument d;
        InitKrDocument(d, firm.Id, year.Id);
        d.JournalId = pk.Id;
        d.PostingDate = EncodeDate(2025, 6, 30);
        d.AddEntry(ksDebit, receivables, total, QStringLiteral("Sprzedaż"));
        d.AddEntry(ksCredit, chart.at(1).Id, total, QStringLiteral("Sprzedaż"));
        journal.Save(d, QStringLiteral("bench"));
        journal.Approve(d.Id, QStringLiteral("bench"));
    });
    closing.OpenNextYear(year.Id, QStringLiteral("bench"), 12);
    // Hands the prepared items to the closing for the settlement account and an empty list for
    // other accounts. The list is captured by reference, so it must stay alive and unchanged until
    // the opening balance is generated, and it needs at least one item for the comparison with the
    // first.
    closing.SetOpenItems([&items](qint32 AAccountId, TDateTime) { return AAccountId == items.at(0).AccountId ? items : TKrOpenItems(); });
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    // The highest row Ids before and after the call mark off the rows it wrote. Nothing else may
    // write to the book between the two readings, or the shell would insert those rows too.
    const QMap<QString, qint64> before = MaxRowIds(connection);
    QElapsedTimer t;
    t.start();
    const TKrDocument d = closing.GenerateOpeningBalance(year.Id, QStringLiteral("bench"));
    const double ours = YcSeconds(t);
    // Comes after the time is taken, so the checkpoint is not counted as part of the generation.
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QMap<QString, qint64> after = MaxRowIds(connection);
    std::printf("GenerateOpeningBalance of %d open items: document %s with %lld entries, debit %s\n", AItems, qPrintable(d.Number),
                static_cast<long long>(d.Entries.size()), qPrintable(d.DebitTotal().ToPlainString(2)));
    // Filled by ShellInsertSeconds, so it can be printed only after that call.
    int rows = 0;
    const double shell = ShellInsertSeconds(book.File, before, after, rows);
    std::printf("  the shell inserts the %d rows written in one transaction\n", rows);
    YcRatio("GenerateOpeningBalance", ours, shell);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int items = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50000;
    // Each benchmark opens a book of its own, so the first leaves nothing behind that the second
    // would read.
    YcClosingBench(documents);
    std::printf("\n");
    YcOpeningBalanceBench(items);
    return BenchExitCode();
}
