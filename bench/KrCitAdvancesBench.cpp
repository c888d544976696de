// The CIT advances window's recalculation on the main thread: a 12-month year over a SQLite book of
// approved postings, with the registered automatic-adjustment providers over 5,000 fixed-asset cards (a
// write-off a month each) and 20,000 unpaid liabilities, beside CalculateYear alone with the same providers
// and CalculateYear without providers. Prints the median of five alternating runs.
// Usage: bench_kr_cit_advances [cards=5000] [liabilities=20000] [documents-of-ten-postings=20000]

#include "bench/BenchMedian.h"
#include "bench/KrBenchSupport.h"
#include "ledger/cit/uKrCitAdvancesForm.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitProviderSet.h"
#include "ledger/cit/uKrCitRepository.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// One object answers both interfaces from lists in memory, so the timings hold the work of the
// providers and the calculator rather than reads of assets and invoices from a database. The lists
// are filled before the timed runs. Each request goes through a whole list and copies out the
// matches, and the company id is ignored.
class TAdvancesBenchSources : public IKrCitDepreciationSource, public IKrCitUnpaidInvoiceSource {
public:
    TKrCitDepreciationItems Depreciation;
    TKrCitUnpaidInvoices Invoices;
    TKrCitDepreciationItems GetDepreciation(qint32, TDateTime ADateFrom, TDateTime ADateTo) override
    {
        TKrCitDepreciationItems result;
        // Both ends of the range count, so a write-off dated on the last day of a period belongs
        // to it. With 5,000 cards each request passes over 60,000 entries.
        for (const TKrCitDepreciationItem& i : Depreciation)
            if (i.Date >= ADateFrom && i.Date <= ADateTo)
                result.append(i);
        return result;
    }
    // The start date is ignored on purpose of the data: an invoice from January is still returned
    // for December, as its cost date is not later than the end. Payments are passed on with the
    // invoice and not judged here.
    TKrCitUnpaidInvoices GetUnpaidInvoices(qint32, TDateTime, TDateTime ADateTo) override
    {
        TKrCitUnpaidInvoices result;
        for (const TKrCitUnpaidInvoice& i : Invoices)
            if (i.CostDate <= ADateTo)
                result.append(i);
        return result;
    }
};

double AdvancesBenchMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Without a display or a chosen platform the window is drawn off screen, which lets the
    // benchmark run on a server. The variable must be set before QApplication is constructed,
    // because that is when it is read.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int liabilities = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const int documents = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20000;

    TKrBenchBook book(QStringLiteral("zaliczki.db"));
    // These names refer to members of book and are not copies, so book has to outlive their use.
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrCitRepository cit(&core);
    // The book creates only the journal's schema, so the CIT tables are added here before anything
    // uses them.
    cit.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();
    TKrAccounts synthetic;
    // Ten cost accounts from 400 to 409 and ten revenue accounts from 700 to 709; with 20 analytic
    // accounts under each, the postings spread over 400 accounts.
    for (const auto& [first, kind, category] : {std::tuple{400, kakCost, ktcDeductibleCost}, std::tuple{700, kakRevenue, ktcTaxableRevenue}})
        for (int k = 0; k < 10; ++k) {
            TKrAccount a;
            InitKrAccount(a, firm.Id, year.Id);
            a.Number = QString::number(first + k);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = kind;
            a.TaxCategory = category;
            a.IncomeSource = kisOperating;
            synthetic.append(a);
        }
    const QList<qint32> leaves = KrBenchAddAnalyticChart(core, synthetic, 20);
    KrBenchInsertApprovedDocuments(connection, core, firm, year, pk, documents, leaves, 10);

    // Shared ownership, because the same object is handed over below both as the depreciation
    // source and as the unpaid-invoice source.
    auto sources = std::make_shared<TAdvancesBenchSources>();
    for (int card = 1; card <= cards; ++card)
        for (int month = 1; month <= 12; ++month) {
            TKrCitDepreciationItem i;
            // The 28th exists in each month, February included.
            i.Date = EncodeDate(2025, month, 28);
            i.AssetId = card;
            i.AssetName = QStringLiteral("Środek trwały nr %1").arg(card);
            // The two remainders differ, so amounts vary from card to card, but the raw book
            // amount is at least 1,000,000 and the raw tax amount at most 999,000. Each write-off
            // therefore has a difference between book and tax; card 1 has 1,000,100 against
            // 900,100.
            i.BookAmount = Currency::FromRaw(1000000 + (card % 997) * 100);
            i.TaxAmount = Currency::FromRaw(900000 + (card % 991) * 100);
            sources->Depreciation.append(i);
        }
    for (int k = 0; k < liabilities; ++k) {
        TKrCitUnpaidInvoice i;
        i.InvoiceId = k + 1;
        i.Number = QStringLiteral("FZ/%1/2025").arg(k + 1);
        i.ContractorName = QStringLiteral("Dostawca %1").arg(k % 700);
        // Issue dates fall on days 1 to 25 of January to October, and the due date follows 14 to
        // 43 days later.
        i.IssueDate = EncodeDate(2025, 1 + k % 10, 1 + k % 25);
        i.DueDate = i.IssueDate + 14 + k % 30;
        i.CostDate = i.IssueDate;
        i.Gross = Currency::FromRaw(12300000 + (k % 1013) * 10000);
        i.CostAmount = Currency::FromRaw(10000000 + (k % 1013) * 8000);
        // Every third liability has one payment 100 days after its due date. It is smaller than
        // the lowest gross amount, 12,300,000 raw, so the liability is paid only in part.
        if (k % 3 == 0)
            i.Payments.append({i.DueDate + 100, Currency::FromRaw(5000000)});
        sources->Invoices.append(i);
    }
    TKrCitProviderSources set;
    set.Depreciation = sources;
    set.UnpaidInvoices = sources;
    // Registration comes before the window and the calculators are built, and before the provider
    // count is printed.
    RegisterCitProviders(set);
    std::printf("Year 2025 of 12 months: %d approved documents of 10 postings, providers %lld over %d cards (%lld write-offs) and %d "
                "liabilities\n",
                documents, static_cast<long long>(CitAdjustmentProviders().size()), cards,
                static_cast<long long>(sources->Depreciation.size()), liabilities);

    TKrCitAccess access;
    access.UserName = QStringLiteral("bench");
    access.Cit = {upView, upAdd, upEdit, upDelete};
    TfrmKrCitAdvances form(nullptr, &core, &cit, firm, access, journal.TurnoverSource(), year.Id);
    // The window and the calculator beside it get the same fixed date, so the result does not
    // depend on the day the benchmark is run.
    form.Clock() = [] { return EncodeDate(2026, 1, 15); };
    TKrCitCalculator alone(&core, &cit, journal.TurnoverSource());
    alone.SetClock([] { return EncodeDate(2026, 1, 15); });
    TKrCitCalculator bare(&core, &cit, journal.TurnoverSource());
    // The empty list leaves this calculator without adjustments, which shows how much of the time
    // is the turnover side alone.
    bare.SetProviders({});

    std::vector<double> window, calculate, withoutProviders;
    qsizetype automatic = 0;
    bool ok = true;
    // Each round runs all three variants, so a slow moment of the machine or a warming cache does
    // not fall on one of them only.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // Recalculate stands on the left of && so that it runs in each round, even after a
        // failure.
        ok = form.Recalculate() && ok;
        window.push_back(AdvancesBenchMs(t));
        t.restart();
        const TKrCitAdvances advances = alone.CalculateYear(year.Id, false);
        calculate.push_back(AdvancesBenchMs(t));
        // The last entry is December, the month with the most invoices in reach, as they are
        // selected by cost date up to the month's end.
        automatic = advances.constLast().AutoAdjustments.size();
        t.restart();
        bare.CalculateYear(year.Id, false);
        withoutProviders.push_back(AdvancesBenchMs(t));
    }
    if (!ok)
        std::printf("  the window's recalculation failed: %s\n", qPrintable(form.StatusText()));
    std::printf("  %lld automatic adjustments in December\n", static_cast<long long>(automatic));
    std::printf("  window Recalculate (grids, summary): %.1f ms\n", BenchMedian(window));
    std::printf("  CalculateYear with the providers:    %.1f ms (ratio %.2f)\n", BenchMedian(calculate),
                BenchMedian(calculate) > 0 ? BenchMedian(window) / BenchMedian(calculate) : 0.0);
    std::printf("  CalculateYear without providers:     %.1f ms\n", BenchMedian(withoutProviders));
    // The registry is shared by the whole process, so the providers are withdrawn while the book
    // and the sources still exist.
    UnregisterCitProviders();
    return 0;
}
