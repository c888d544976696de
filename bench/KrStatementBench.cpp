// The financial statement of a big year: Calculate of an other unit's statement with the direct cash flow
// and a previous year, over a SQLite book of 5,000 accounts per year and 1,000,000 approved postings over
// the two years, beside the sqlite3 shell running the per-account sums of both years and the cash-items
// query of both years.
// Usage: bench_kr_statement [documents-of-ten-postings-per-year]

#include "bench/BenchShell.h"
#include "bench/KrBenchSupport.h"
#include "ledger/statements/uKrStatementRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double StmSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Counts documents per year: 50,000 documents of ten postings in each of two years make the
    // million postings.
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    TKrBenchBook book(QStringLiteral("statement.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrStatementRepository statements(&core, journal.TurnoverSource());
    statements.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();

    QElapsedTimer t;
    t.start();
    // The year that the book starts with plays the previous one. It gets the same unit type as the
    // year created below, and is saved before accounts are added to it.
    TKrYear previous = year;
    previous.UnitType = kutOther;
    core.SaveYear(previous, QStringLiteral("bench"));
    // 50 synthetic accounts with 100 analytics each, marked for the balance sheet, the income statement and
    // the cash (130).
    struct Group {
        int First;
        TKrAccountKind Kind;
        const char* Marker;
    };
    // Each row stands for ten consecutive synthetic numbers and gives all of them one kind and one
    // marker; the first row yields 130 to 139. The analytics then multiply the 50 accounts by 100.
    const Group groups[] = {{130, kakAsset, "BABIII1c1_SPKR"}, {200, kakAssetLiability, "BABII1b"}, {300, kakAsset, "BABI1"},
                            {400, kakCost, "RPBII"},        {700, kakRevenue, "RPAII"}};
    TKrAccounts synthetic;
    for (const Group& g : groups)
        for (int k = 0; k < 10; ++k) {
            TKrAccount a;
            InitKrAccount(a, firm.Id, previous.Id);
            a.Number = QString::number(g.First + k);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = g.Kind;
            a.MarkerS12_1 = QLatin1String(g.Marker);
            synthetic.append(a);
        }
    // Returns the Ids of the analytic accounts, the ones the bulk postings of the previous year
    // are spread over.
    const QList<qint32> leaves = KrBenchAddAnalyticChart(core, synthetic, 100);
    TKrYear current;
    InitKrYear(current, firm.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    current.UnitType = kutOther;
    // The year has to be stored before the copy, which needs its Id, and the copy has to follow
    // the building of the chart, or there would be nothing to carry over.
    core.CreateYear(current, QStringLiteral("bench"));
    core.CopyAccounts(previous.Id, current.Id, QStringLiteral("bench"));
    // The copied accounts have Ids of their own, so the list for the previous year cannot be used
    // again. Analytics are told apart by the hyphen in their number, as the synthetic numbers
    // above are digits only.
    QList<qint32> currentLeaves;
    for (const TKrAccount& a : core.GetAccounts(current.Id))
        if (a.Number.contains(QLatin1Char('-')))
            currentLeaves.append(a.Id);
    // Both years get the same number of documents over equally built charts, so that the
    // comparison year costs as much to read as the current one.
    KrBenchInsertApprovedDocuments(connection, core, firm, previous, pk, documents, leaves, 10);
    KrBenchInsertApprovedDocuments(connection, core, firm, current, pk, documents, currentLeaves, 10);
    std::printf("Prepared %lld + %lld accounts, 2 x %d approved documents with %d postings: %.1f s\n", static_cast<long long>(leaves.size()),
                static_cast<long long>(currentLeaves.size()), documents, 2 * documents * 10, StmSeconds(t));

    TKrStatement s = statements.Ensure(current.Id, QStringLiteral("bench"));
    statements.SaveTexts(s.Id, {{QStringLiteral("BADANIE"), QStringLiteral("1")}, {QStringLiteral("RPP"), QStringLiteral("2")}},
                         QStringLiteral("bench"));
    // SaveTexts writes by Id and leaves the object in memory as it was, so the statement is read
    // again before Calculate gets it.
    s = statements.GetStatement(s.Id);
    // The timer restarts here so that only Calculate is measured; creating the statement, saving
    // its texts and reading it back stay outside.
    t.restart();
    const TKrStatementResult r = statements.Calculate(s);
    const double ours = StmSeconds(t);
    std::printf("Calculate of 2026 (%s, previous %s): %lld accounts, %lld balance, %lld income, %lld cash-flow, %lld equity lines, "
                "%lld issues, net result %s\n",
                qPrintable(KrStatementStructureCaption(s.Structure)), r.HasPrevious ? "yes" : "no", static_cast<long long>(r.Accounts.size()),
                static_cast<long long>(r.Balance.size()), static_cast<long long>(r.Income.size()), static_cast<long long>(r.CashFlow.size()),
                static_cast<long long>(r.Equity.size()), static_cast<long long>(r.Issues.size()), qPrintable(r.NetResult.ToPlainString(2)));

    // The shell throws its rows away, so that writing out results does not count towards its time.
    QString script = QStringLiteral(".output /dev/null\n");
    // One SELECT for each year; the two CASE expressions split side 1 and side 2 into separate
    // sums in a single pass over the postings. With the loop below the script holds four
    // statements.
    for (const qint32 id : {current.Id, previous.Id})
        script += QStringLiteral("SELECT z.id_kr_konto, SUM(CASE z.strona WHEN 1 THEN z.kwota ELSE 0 END), "
                                 "SUM(CASE z.strona WHEN 2 THEN z.kwota ELSE 0 END) FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument "
                                 "JOIN kr_okres o ON o.id = d.id_kr_okres WHERE d.id_kr_rok = %1 AND o.numer BETWEEN 0 AND 12 "
                                 "GROUP BY z.id_kr_konto;\n")
                      .arg(id);
    // This query returns single postings in document and line order instead of sums, and it starts
    // at period 1, while the sums above also take in period 0.
    for (const qint32 id : {current.Id, previous.Id})
        script += QStringLiteral("SELECT z.id_kr_dokument, z.id_kr_konto, z.strona, z.kwota FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument "
                                 "JOIN kr_okres o ON o.id = d.id_kr_okres WHERE d.id_kr_rok = %1 AND o.numer >= 1 AND o.numer <= 12 "
                                 "ORDER BY z.id_kr_dokument, z.lp;\n")
                      .arg(id);
    // A result that is not positive means there is no reference; the test also keeps the ratio
    // from dividing by zero.
    const double shell = ShellSeconds(book.File, script);
    if (shell > 0)
        std::printf("  Calculate: %.3f s, sqlite3 shell %.3f s (per-account sums of both years and the cash query twice), ratio %.1f\n", ours,
                    shell, ours / shell);
    else
        std::printf("  Calculate: %.3f s (no sqlite3 shell for the reference)\n", ours);
    return BenchExitCode();
}
