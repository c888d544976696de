// Unpaid liabilities of a year (art. 15b): GetUnpaidSince over 100,000 liabilities with 300,000 clearings and
// a deductible-cost posting each, beside the sqlite3 shell (.timer on) running on a copy of the file the
// settlement list and the three company-wide statements the reckoning reads.
// Usage: bench_kr_unpaid_liabilities [liabilities] [clearings-per-liability]

#include "bench/BenchShell.h"
#include "bench/KrBenchSupport.h"
#include "ledger/cit/uKrUnpaidLiabilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

double UlMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

// The statement with its named parameters written in, for the shell.
QString UlBound(QString ASql, qint32 AFirm)
{
    // ASql is a copy, so the replacements leave the caller's string alone. Each one writes a
    // literal over a named parameter and does nothing where the statement lacks it: for company 1,
    // :id_firma turns into 1. Side 2 is the side the liabilities are inserted with below.
    return ASql.replace(QStringLiteral(":id_firma"), QString::number(AFirm))
        .replace(QStringLiteral(":strona"), QStringLiteral("2"))
        .replace(QStringLiteral(":wycena"), QStringLiteral("0"))
        .replace(QStringLiteral(":kategoria"), QString::number(KrTaxCategoryToDb(ktcDeductibleCost)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int perItem = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    TKrBenchBook book(QStringLiteral("art15b.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrSettlementRepository settlements(&journal);
    settlements.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();
    // Read once, since the loop below looks up a period for every liability.
    const TKrPeriods periods = core.GetPeriods(year.Id);

    QElapsedTimer t;
    t.start();
    QList<qint32> suppliers;
    // Filled inside the transaction's lambda through the reference capture, and needed again by
    // the cost inserts.
    qint32 costAccount = 0;
    core.InTransaction([&] {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QStringLiteral("202");
        a.Name = QStringLiteral("Rozrachunki z dostawcami");
        a.Kind = kakLiability;
        a.Settlement = true;
        suppliers = KrBenchSaveSubAccounts(core, a, QStringLiteral("Dostawca "));
        TKrAccount cost;
        InitKrAccount(cost, firm.Id, year.Id);
        cost.Number = QStringLiteral("402");
        cost.Name = QStringLiteral("Usługi obce");
        cost.Kind = kakCost;
        // The same category that UlBound writes into the shell's statements, so both sides look
        // for these postings.
        cost.TaxCategory = ktcDeductibleCost;
        cost.IncomeSource = kisOperating;
        core.SaveAccountUnchecked(cost, QStringLiteral("bench"));
        costAccount = cost.Id;
    });

    // Plain inserts: the timed call only reads. Every liability carries a cost of 81.3 % of its amount; a
    // third is paid in time, a third late, a third stays partly open.
    core.InTransaction([&] {
        TKrBenchItemInserts inserts(connection);
        // Takes the document Id from the stored liability, so the cost lands as the second entry,
        // on side 1, of the same document. The liability must therefore be inserted before this
        // statement runs.
        TDbQuery cost(connection, QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                                 "SELECT id_kr_dokument, 2, :k, 1, :kwota, 0 FROM kr_rozrachunek WHERE id = :i"));
        // A fixed seed gives every run the same suppliers, dates and amounts, so that timings can
        // be compared.
        quint32 seed = 1515;
        const auto next = [&] {
            // Unsigned arithmetic wraps at 32 bits by definition. The low eight bits of such a
            // generator repeat after short cycles, so they are shifted away and 24 bits remain.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < count; ++i) {
            // Spreads the liabilities evenly and in ascending order over the months. For 100,000
            // of them, indexes 0 to 8333 fall in month 1, 8334 opens month 2 and 99999 falls in
            // month 12.
            const int month = 1 + i * 12 / count;
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, month));
            // Adds 0 to 27 days, which stays inside even the shortest month.
            const TDateTime day = period.DateFrom + (i % 28);
            // Payment falls due 14 to 43 days after the document date.
            const TDateTime due = day + 14 + static_cast<int>(next() % 30);
            // Amounts run from 100.00 to 9999.99; the grosze are padded to two digits, so 5 is
            // written as 05.
            const Currency amount =
                Currency::FromString(QStringLiteral("%1.%2").arg(100 + next() % 9900).arg(next() % 100, 2, 10, QLatin1Char('0')));
            const qint32 itemId = inserts.Item(firm, year, period, pk, i + 1, kskPurchaseInvoice, day, due,
                                               suppliers.at(static_cast<int>(next() % suppliers.size())), 1 + static_cast<int>(next() % 2000),
                                               2, amount);
            SetParamInt(cost, QStringLiteral("k"), costAccount);
            SetParamCurrency(cost, QStringLiteral("kwota"), RoundAmount(Currency::MulDiv(amount, 813, 1000, TRoundingMode::HalfEven)));
            SetParamInt(cost, QStringLiteral("i"), itemId);
            cost.ExecSQL();
            // Every third liability starts paying five days before it is due, the others 60 to 119
            // days after. Further clearings follow at steps of ten days.
            const TDateTime firstPayment = i % 3 == 0 ? due - 5 : due + 60 + static_cast<int>(next() % 60);
            // For index remainder 2 the amount is divided into one part more than is paid. With
            // three clearings, 90.00 gives parts of 22.50 and leaves 22.50 open; for the other
            // remainders the parts are 30.00.
            const Currency part = RoundAmount(Currency::MulDiv(amount, 1, perItem + (i % 3 == 2 ? 1 : 0), TRoundingMode::HalfEven));
            for (int c = 0; c < perItem; ++c)
                inserts.Clearing(itemId, part, firstPayment + 10 * c);
        }
    });
    // Moves the write-ahead log into the database file. The copy below takes that one file only,
    // so rows still in the log would be absent from the reference.
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("Prepared %d liabilities with %d clearings and %d cost postings: %.1f s\n\n", count, count * perItem, count,
                UlMs(t) / 1000);

    TKrUnpaidLiabilities unpaid(&settlements);
    double best = -1;
    qsizetype found = 0;
    Currency decrease;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        const TKrUnpaidLiabilityList list = unpaid.GetUnpaidSince(firm.Id, year.DateFrom, year.DateTo);
        const double ms = UlMs(t);
        best = best < 0 ? ms : std::min(best, ms);
        found = list.size();
        // Cleared in each run; otherwise the printed decrease would add up all three.
        decrease = Currency();
        for (const TKrUnpaidLiability& l : list)
            decrease += l.CostDecrease;
    }
    std::printf("GetUnpaidSince of 2025: %lld liabilities past their deadline, cost decrease %s, best of 3: %.1f ms\n",
                static_cast<long long>(found), qPrintable(decrease.ToPlainString()), best);

    // The reference: the same four statements in the shell, on a copy so the shell's cache starts cold alike.
    const QString copy = book.Dir.filePath(QStringLiteral("kopia.db"));
    QFile::copy(book.File, copy);
    const QString list = QStringLiteral(
        "SELECT r.*, k.numer AS numer_konta, k.nazwa AS nazwa_konta, (SELECT (COALESCE(SUM(c.kwota), 0) + 0.0) FROM kr_rozliczenie c "
        "WHERE c.id_kr_rozrachunek = r.id) AS rozliczono, (SELECT (COALESCE(SUM(c.kwota_waluta), 0) + 0.0) FROM kr_rozliczenie c "
        "WHERE c.id_kr_rozrachunek = r.id) AS rozliczono_waluta FROM kr_rozrachunek r JOIN kr_konto k ON k.id = r.id_kr_konto "
        "WHERE r.id_firma = %1 AND r.strona = 2 ORDER BY k.numer, r.data_dokumentu, r.id")
                             .arg(firm.Id);
    QString script = QStringLiteral(".output /dev/null\n") + list + QStringLiteral(";\n");
    // The texts come from the class itself, so the reference follows when its SQL changes.
    // Together with the settlement list the script holds four statements.
    for (const QString& sql : {TKrUnpaidLiabilities::ClearingsSql(), TKrUnpaidLiabilities::OriginsSql(), TKrUnpaidLiabilities::CostsSql()})
        script += UlBound(sql, firm.Id) + QStringLiteral(";\n");
    double shellBest = -1;
    for (int run = 0; run < 3; ++run) {
        // A negative time means the shell did not run. The loop then stops with shellBest still
        // negative, which leads to the message below.
        const double s = ShellSeconds(copy, script);
        if (s < 0)
            break;
        // The shell reports seconds; they are turned into milliseconds so that the ratio compares
        // like with like.
        shellBest = shellBest < 0 ? s * 1000 : std::min(shellBest, s * 1000);
    }
    if (shellBest < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    std::printf("sqlite3 shell, the settlement list and the three statements, best of 3: %.1f ms\n", shellBest);
    std::printf("ratio GetUnpaidSince / sqlite3 shell: %.2f\n", best / shellBest);
    return BenchExitCode();
}
