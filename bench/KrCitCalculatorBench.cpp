// CIT advances of a big year: CalculateYear of a 12-month year over a SQLite book of 20,000 accounts
// (half taxable revenue, half deductible costs) and 1,000,000 approved postings, through the journal's
// turnover source, beside the sqlite3 shell computing each period's four sums with one query.
// Usage: bench_kr_cit_calculator [documents-of-ten-postings]

#include "bench/BenchShell.h"
#include "bench/KrBenchSupport.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double CitSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

} // namespace

// Fills the book first, then times two readers of the same postings one after the other:
// CalculateYear through the journal's turnover source, then a shell script on the book's file. The
// preparation time is printed on its own line and is no part of either figure.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The argument counts documents, not postings: the default 100000, at ten postings each, gives
    // the 1,000,000 postings. Text that is no number becomes 0, as toInt returns 0 on failure.
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    TKrBenchBook book(QStringLiteral("cit.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrCitRepository cit(&core);
    cit.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();

    QElapsedTimer t;
    t.start();
    // 200 synthetic accounts with 100 analytics each: 20,000 accounts that take postings.
    TKrAccounts synthetic;
    // Each k gives one cost account and one revenue account, so k = 5 makes 405 and 705. With k
    // below 100 the numbers stay within 400-499 and 700-799 and cannot collide.
    for (int k = 0; k < 100; ++k)
        for (const auto& [first, kind, category] : {std::tuple{400, kakCost, ktcDeductibleCost}, std::tuple{700, kakRevenue, ktcTaxableRevenue}}) {
            TKrAccount a;
            InitKrAccount(a, firm.Id, year.Id);
            a.Number = QString::number(first + k);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = kind;
            a.TaxCategory = category;
            // One k in ten (9, 19 ... 99) gets the capital gains source, so both tax categories
            // are split between two sources. That makes the four category and source groups which
            // the shell's query has to return.
            a.IncomeSource = k % 10 == 9 ? kisCapitalGains : kisOperating;
            synthetic.append(a);
        }
    const QList<qint32> leaves = KrBenchAddAnalyticChart(core, synthetic, 100);
    KrBenchInsertApprovedDocuments(connection, core, firm, year, pk, documents, leaves, 10);
    std::printf("Prepared %lld accounts, %d approved documents with %d postings: %.1f s\n",
                static_cast<long long>(leaves.size()), documents, documents * 10, CitSeconds(t));

    TKrCitCalculator calculator(&core, &cit, journal.TurnoverSource());
    // An empty provider list keeps book-to-tax adjustments out of the run, so the time covers the
    // turnover of the accounts, which is what the shell's query sums too.
    calculator.SetProviders({});
    t.restart();
    const TKrCitAdvances advances = calculator.CalculateYear(year.Id, true);
    const double ours = CitSeconds(t);
    Currency toPay;
    for (const TKrCitAdvance& a : advances)
        toPay += a.ToPay;
    // constLast needs a non-empty list. The last advance is that of period 12, and its revenue,
    // costs and tax are printed as the year's figures, while the amounts due are added up over the
    // whole list.
    const TKrCitAdvance& december = advances.constLast();
    std::printf("CalculateYear of 2025: %lld advances, revenue %s, costs %s, tax %s, advances due %s\n",
                static_cast<long long>(advances.size()), qPrintable(december.RevenueTotal().ToPlainString(2)),
                qPrintable(december.CostsTotal().ToPlainString(2)), qPrintable(december.Tax.ToPlainString(2)),
                qPrintable(toPay.ToPlainString(2)));

    // The shell's reference: per period, the year's postings so far summed per tax category and source.
    QString script = QStringLiteral(".output /dev/null\n");
    // The periods are cumulative: query 1 reads month 1 only, query 12 reads months 1 to 12.
    // Together they cover 1 + 2 + ... + 12 = 78 month-reads, or 6.5 times the year's postings,
    // with nothing reused between queries.
    for (int period = 1; period <= 12; ++period)
        script += QStringLiteral("SELECT k.kategoria_podatkowa, k.zrodlo_przychodow, SUM(CASE z.strona WHEN 1 THEN z.kwota ELSE 0 END), "
                                 "SUM(CASE z.strona WHEN 2 THEN z.kwota ELSE 0 END) FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument "
                                 "JOIN kr_okres o ON o.id = d.id_kr_okres JOIN kr_konto k ON k.id = z.id_kr_konto WHERE d.id_kr_rok = %1 "
                                 "AND d.stan = 2 AND o.numer BETWEEN 1 AND %2 AND k.kategoria_podatkowa IN (1, 2) "
                                 "GROUP BY k.kategoria_podatkowa, k.zrodlo_przychodow;\n")
                      .arg(year.Id)
                      .arg(period);
    const double shell = ShellSeconds(book.File, script);
    // A result that is not positive means there is no reference time, and the same test keeps the
    // division for the ratio away from zero.
    if (shell > 0)
        std::printf("  CalculateYear: %.3f s, sqlite3 shell %.3f s (12 queries of the four sums), ratio %.1f\n", ours, shell,
                    ours / shell);
    else
        std::printf("  CalculateYear: %.3f s (no sqlite3 shell for the reference)\n", ours);
    return BenchExitCode();
}
