// Settlements of a year: 100,000 items with 300,000 clearings on 50 settlement accounts, read as of a date
// (GetSettlements), as the aging report (GetAging) and as one contractor's balance (GetContractorBalance),
// beside the same item query run by the sqlite3 shell (.timer on) on a copy of the file.
// Usage: bench_kr_settlements [items] [clearings-per-item]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double StSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Times ASql in the sqlite3 shell and prints the result instead of returning it, so when the shell
// cannot be run, only that line is left out. Just the main database file is copied: changes still
// in the write-ahead log would be missing from the copy, so main checkpoints before the first
// call.
void StShell(const QTemporaryDir& ADir, const QString& AFile, const QString& ASql)
{
    const QString copy = ADir.filePath(QStringLiteral("kopia.db"));
    // QFile::copy does not overwrite an existing file, so the copy of an earlier call has to go
    // first.
    QFile::remove(copy);
    QFile::copy(AFile, copy);
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy});
    // The rows go to /dev/null, so printing them costs little and the timer line is what remains
    // to be read.
    p.write((QStringLiteral(".timer on\n.output /dev/null\n") + ASql + QStringLiteral(";\n")).toUtf8());
    // The shell reads statements until its input ends; with the channel left open it would wait
    // for more and not exit.
    p.closeWriteChannel();
    if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
        return;
    // The prefix is 15 characters long, so from "Run Time: real 0.412 user 0.300" mid(15) leaves
    // "0.412 user 0.300" and the first word is the time.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Run Time: real "))
            std::printf("  sqlite3 shell (.timer on): real %s s\n", line.mid(15).split(' ').value(0).constData());
}

} // namespace

// Builds the whole book first, empties the log into the file, and only then times the three reads,
// so that the program and the shell see the same data.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int perItem = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    TKrBenchBook book(QStringLiteral("rozrachunki.db"));
    // dir and file refer to members of book, which therefore has to live until the last StShell
    // call.
    const QTemporaryDir& dir = book.Dir;
    const QString& file = book.File;
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrSettlementRepository settlements(&journal);
    settlements.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();
    const TKrPeriods periods = core.GetPeriods(year.Id);

    QElapsedTimer t;
    t.start();
    QList<qint32> leaves;
    qint32 parentId = 0;
    core.InTransaction([&] {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QStringLiteral("201");
        a.Name = QStringLiteral("Rozrachunki z odbiorcami");
        a.Settlement = true;
        leaves = KrBenchSaveSubAccounts(core, a, QStringLiteral("Odbiorca "));
        // Kept for GetAging, which is asked for 201 as a whole, while the items below are posted
        // to the sub-accounts in leaves.
        parentId = a.Id;
    });

    // Documents, postings, items and clearings go in by plain inserts: the timed operations below only read.
    core.InTransaction([&] {
        TKrBenchItemInserts inserts(connection);
        // The fixed seed gives the same sequence of accounts, sides and amounts on each run, so
        // timings of two runs can be compared. Adding or moving a call of next() changes the whole
        // book.
        quint32 seed = 4242;
        const auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8; // the low bits of this generator repeat quickly
        };
        for (int i = 0; i < items; ++i) {
            // Spreads the items evenly over the year in rising order: of 100,000, item 8,333 still
            // gives month 1, item 8,334 gives 1 + 100008 / 100000 = 2, and the last one gives 12.
            const int month = 1 + i * 12 / items;
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, month));
            // An offset of 0 to 27 days stays inside the period even in February.
            const TDateTime day = period.DateFrom + (i % 28);
            const int side = next() % 4 == 0 ? 2 : 1;
            const qint32 account = leaves.at(static_cast<int>(next() % leaves.size()));
            // Amounts run from 100.00 to 9999.99. The padding matters: a second draw of 5 has to
            // read as 100.05, not 100.5.
            const Currency amount = Currency::FromString(QStringLiteral("%1.%2").arg(100 + next() % 9900).arg(next() % 100, 2, 10, QLatin1Char('0')));
            const qint32 itemId = inserts.Item(firm, year, period, pk, i + 1, kskManual, day, i % 10 == 0 ? 0 : day + 14, account,
                                               1 + static_cast<int>(next() % 2000), side, amount);
            // Parts of a third each; every other item is settled in full by the year end.
            for (int c = 0; c < perItem; ++c)
                inserts.Clearing(itemId,
                                 c + 1 == perItem && i % 2 == 0 ? amount - Currency::MulDiv(amount, perItem - 1, perItem, TRoundingMode::HalfAwayFromZero).Round(2)
                                                                : Currency::MulDiv(amount, 1, perItem, TRoundingMode::HalfAwayFromZero).Round(2),
                                 day + 10 + 20 * c);
        }
    });
    // Moves what was committed to the write-ahead log into the main file, the only one StShell
    // copies.
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("Prepared %d items with %d clearings on %lld settlement accounts: %.1f s\n\n", items, items * perItem,
                static_cast<long long>(leaves.size()), StSeconds(t));

    const TDateTime asOf = EncodeDate(2025, 9, 30);
    TKrSettlementFilter filter = InitKrSettlementFilter(year.Id);
    filter.AsOfDate = asOf;
    // The shell's query below has no such condition: it returns open and settled items alike, with
    // their cleared sums.
    filter.OpenOnly = true;
    t.restart();
    const TKrSettlements open = settlements.GetSettlements(firm.Id, filter);
    std::printf("GetSettlements as of 30.09.2025, open only: %lld items, %.3f s\n", static_cast<long long>(open.size()), StSeconds(t));
    // The bound is the midnight after asOf, exclusive, so that all of 30 September counts. It is
    // typed into the text three times and has to be changed together with asOf.
    StShell(dir, file, QStringLiteral(
        "SELECT r.*, k.numer AS numer_konta, k.nazwa AS nazwa_konta, (SELECT (COALESCE(SUM(c.kwota), 0) + 0.0) FROM kr_rozliczenie c "
        "WHERE c.id_kr_rozrachunek = r.id AND c.data < '2025-10-01 00:00:00.000') AS rozliczono, (SELECT (COALESCE(SUM(c.kwota_waluta), 0) "
        "+ 0.0) FROM kr_rozliczenie c WHERE c.id_kr_rozrachunek = r.id AND c.data < '2025-10-01 00:00:00.000') AS rozliczono_waluta "
        "FROM kr_rozrachunek r JOIN kr_konto k ON k.id = r.id_kr_konto WHERE r.id_firma = %1 AND r.id_kr_rok = %2 AND "
        "r.data_ksiegowania < '2025-10-01 00:00:00.000' ORDER BY k.numer, r.data_dokumentu, r.id").arg(firm.Id).arg(year.Id));

    t.restart();
    const TKrAgingRows aging = settlements.GetAging(firm.Id, year.Id, asOf, parentId);
    Currency total;
    for (const TKrAgingRow& row : aging)
        total += row.Total();
    // The clock is read here, after the loop, so the time includes adding up the totals.
    std::printf("GetAging of 201 with its sub-accounts: %lld rows, open %s, %.3f s\n", static_cast<long long>(aging.size()),
                qPrintable(total.ToPlainString()), StSeconds(t));

    t.restart();
    // Contractor numbers were drawn from 1 to 2000, so with 100,000 items number 17 has about 50
    // of them; a very small book may give it none.
    const TKrContractorBalance balance = settlements.GetContractorBalance(firm.Id, 17, asOf, year.Id);
    std::printf("GetContractorBalance of one contractor: %d open items, balance %s, %.3f s\n", balance.OpenCount,
                qPrintable(balance.Balance().ToPlainString()), StSeconds(t));
    return BenchExitCode();
}
