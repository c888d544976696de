// The receivables and payables report of a day over 100,000 sales invoices and 100,000 purchases of 20,000
// counterparties: building, balances, summary and printout, beside one GROUP BY over the same rows run by the
// sqlite3 shell (.timer on).

#include "BenchMedian.h"
#include "BenchShell.h"

#include "finance/settlements/uSettlementReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int BenchInvoices = 100000;
// Each counterparty gets 100,000 / 20,000 = 5 invoices, and also 5 purchases, because the step of
// 7 used for suppliers shares no factor with 20,000 and so reaches every party.
constexpr int BenchPurchases = 100000;
constexpr int BenchParties = 20000;

// Buyers and suppliers with the same party number share this id, so receivables and payables meet
// in one counterparty. The step of 7 keeps ids distinct and ten digits long, up to 5260139993.
QString BenchTaxId(int AParty) { return QStringLiteral("%1").arg(5260000000LL + AParty * 7); }

} // namespace

// Makes the documents and, from the same values, the rows of a shell table. Five runs time the
// four report steps and the GROUP BY side by side, and at the end both totals are compared line by
// line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TDateTime day = EncodeDate(2026, 6, 30);
    // PLN is listed three times so that it takes three fifths of the documents, with EUR and USD
    // taking one fifth each.
    const QStringList currencies{QStringLiteral("PLN"), QStringLiteral("PLN"), QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD")};
    TInvoiceListItems invoices;
    invoices.reserve(BenchInvoices);
    QList<TPurchaseInvoice> purchases;
    purchases.reserve(BenchPurchases);
    QString rows;
    for (int i = 0; i < BenchInvoices; ++i) {
        TInvoiceListItem r;
        r.Id = i + 1;
        r.State = TInvoiceState::isIssued;
        r.Number = QStringLiteral("FV/%1/2026").arg(i + 1);
        const int party = i % BenchParties;
        r.BuyerName = QStringLiteral("Odbiorca %1 sp. z o.o.").arg(party);
        r.BuyerTaxId = BenchTaxId(party);
        // Issue dates go back up to 199 days with 14 days to pay, so items fall on both sides of
        // the report day: i = 0 is due 14 days after it, i = 14 on the day itself and i = 199 is
        // long overdue.
        r.IssueDate = day - (i % 200);
        r.DueDate = r.IssueDate + 14;
        r.AmountDue = Currency::FromRaw(1000000 + (i % 9973) * 100);
        // Every third invoice is half paid. Halves can need more than two decimals: i = 3 has
        // 100.03 due and 50.0150 left, which is why the rows are written with four.
        r.Paid = (i % 3 == 0) ? r.AmountDue / 2 : Currency();
        r.Outstanding = r.AmountDue - r.Paid;
        r.CurrencyCode = currencies.at(i % currencies.size());
        rows += QStringLiteral("(0,'%1','%2',%3);\n").arg(r.BuyerTaxId, r.CurrencyCode, r.Outstanding.ToPlainString(4));
        invoices.append(r);
    }
    for (int i = 0; i < BenchPurchases; ++i) {
        TPurchaseInvoice p;
        p.Id = i + 1;
        p.Number = QStringLiteral("Z/%1/2026").arg(i + 1);
        const int party = (i * 7) % BenchParties;
        p.SupplierName = QStringLiteral("Dostawca %1 S.A.").arg(party);
        p.SupplierTaxId = BenchTaxId(party);
        p.IssueDate = day - (i % 150);
        // Every tenth purchase has 0 in place of a due date, so the report also has to handle
        // items without one.
        p.DueDate = (i % 10 == 0) ? 0 : p.IssueDate + 30;
        p.TotalGross = Currency::FromRaw(500000 + (i % 7919) * 100);
        // The gross is at least 50.00, so a payment of 10 always leaves a positive amount open.
        p.PaidAmount = (i % 4 == 0) ? Currency::FromInt(10) : Currency();
        p.CurrencyCode = currencies.at((i + 1) % currencies.size());
        rows += QStringLiteral("(1,'%1','%2',%3);\n").arg(p.SupplierTaxId, p.CurrencyCode, (p.TotalGross - p.PaidAmount).ToPlainString(4));
        purchases.append(p);
    }

    std::vector<double> build, balances, summary, print, shell;
    TSettlementReport report;
    qsizetype balanceCount = 0, printRows = 0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rozrachunki.db"));
    QString load = QStringLiteral(".timer off\nCREATE TABLE pozycja (strona INTEGER, nip TEXT, waluta TEXT, pozostalo REAL);\nBEGIN;\n");
    // Turns the separate rows into one INSERT. Only a semicolon followed by another row becomes a
    // comma, so the last one stays and ends the statement. replace changes its string in place,
    // hence the copy.
    load += QStringLiteral("INSERT INTO pozycja VALUES ") + QString(rows).replace(QStringLiteral(";\n("), QStringLiteral(",\n("));
    load += QStringLiteral("COMMIT;\n");
    if (ShellSeconds(file, load) < 0)
        std::printf("sqlite3 shell not found: no reference\n");
    std::vector<double> ratios;
    // The shell query runs in the same round as the report steps, so a slow spell of the machine
    // affects both halves of a ratio.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        report = TSettlementReportBuilder::FromDocuments(invoices, purchases, day);
        build.push_back(BenchMs(t));
        t.restart();
        balanceCount = report.Balances().size();
        balances.push_back(BenchMs(t));
        t.restart();
        const QString text = report.Summary();
        summary.push_back(BenchMs(t));
        t.restart();
        const TPrintDocument doc = report.ToPrintDocument(QStringLiteral("Firma testowa"));
        printRows = 0;
        for (const TPrintSection& s : doc.Sections)
            printRows += s.Rows.size();
        print.push_back(BenchMs(t));
        const double s = ShellSeconds(file, QStringLiteral("SELECT strona, nip, waluta, SUM(pozostalo) FROM pozycja GROUP BY strona, nip, waluta "
                                                           "ORDER BY nip, waluta;\n"));
        shell.push_back(s * 1000.0);
        const double own = build.back() + balances.back() + summary.back() + print.back();
        // A missing shell gives a negative time; such a round adds no ratio, and its value in
        // shell keeps the reference below from counting as valid.
        if (s > 0)
            ratios.push_back(own / (s * 1000.0));
        (void)text;
    }
    // A sum of medians, while the ratio is the median of per-run sums, so dividing this total by
    // the shell's median need not give the printed ratio.
    const double total = BenchMedian(build) + BenchMedian(balances) + BenchMedian(summary) + BenchMedian(print);
    std::printf("Settlement report of %d sales invoices and %d purchases, %d counterparties, %lld items (median of 5 runs)\n", BenchInvoices,
                BenchPurchases, BenchParties, static_cast<long long>(report.Items.size()));
    std::printf("  FromDocuments:   %9.1f ms\n", BenchMedian(build));
    std::printf("  Balances:        %9.1f ms (%lld balances)\n", BenchMedian(balances), static_cast<long long>(balanceCount));
    std::printf("  Summary:         %9.1f ms\n", BenchMedian(summary));
    std::printf("  ToPrintDocument: %9.1f ms (%lld rows)\n", BenchMedian(print), static_cast<long long>(printRows));
    std::printf("  all four:        %9.1f ms\n", total);
    const double reference = BenchMedian(shell);
    // The goal is judged only when there is a reference, so a missing shell is reported as such
    // and not as a slow report.
    if (CheckBenchReference(reference > 0 && !ratios.empty(), QStringLiteral("no sqlite3 shell for the reference")))
        CheckBenchGoal(BenchMedian(ratios) <= 3, QStringLiteral("the report takes %1 times the shell's GROUP BY, over 3").arg(BenchMedian(ratios), 0, 'f', 1));
    if (reference > 0 && !ratios.empty())
        std::printf("sqlite3 shell, one GROUP BY over the same rows: %.1f ms; ratio of the four to it: %.1f (median of the runs' "
                    "ratios; goal 3)\n",
                    reference, BenchMedian(ratios));

    // The same totals both ways: per side and currency, and the number of counterparty balances.
    QString sums;
    // The mode and separator are set explicitly because the output is compared as text. Amounts
    // are stored as REAL, so each is rounded to whole ten-thousandths before summing, 50.015
    // becoming 500150, and no floating-point error builds up. The last query counts pairs of tax
    // id and currency: 8,000 parties have one currency and 12,000 have two, so 32,000.
    ShellSeconds(file, QStringLiteral(".timer off\n.mode list\n.separator |\nSELECT strona, waluta, SUM(CAST(ROUND(pozostalo * 10000) AS INTEGER)) FROM pozycja "
                                      "GROUP BY strona, waluta ORDER BY strona, waluta;\n"
                                      "SELECT COUNT(*) FROM (SELECT 1 FROM pozycja GROUP BY nip, waluta);\n"),
                 &sums);
    QStringList mine;
    // Receivables first and sorted currency codes give the same order as ORDER BY strona, waluta.
    // Each currency occurs on both sides, so the lists have six totals each, followed by the
    // balance count.
    for (const TSettlementSide side : {TSettlementSide::ssReceivable, TSettlementSide::ssPayable}) {
        QStringList codes = report.Currencies();
        codes.sort();
        for (const QString& code : codes)
            mine << QStringLiteral("%1|%2|%3").arg(side == TSettlementSide::ssPayable ? 1 : 0).arg(code).arg(report.Total(side, code).Raw());
    }
    mine << QString::number(balanceCount);
    CheckBenchReference(sums.trimmed().split(u'\n') == mine,
                        QStringLiteral("the shell's totals differ: %1 beside %2").arg(sums.trimmed().replace(u'\n', u' '), mine.join(u' ')));
    return BenchExitCode();
}
