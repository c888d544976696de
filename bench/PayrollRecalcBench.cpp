// Payroll lists of 1,000 employees: January (AddEmployees, RecalculatePayroll, ApprovePayroll) and December
// after eleven approved months, in ms and SQL statements per employee, beside the same items prepared and
// calculated in memory by the payroll model, and beside the sqlite3 shell inserting the rows January's list
// wrote. Goals: January's RecalculatePayroll within 50 times the in-memory time; December's list within 1.2
// times January's; January's list within 4 times the shell. Each figure is the median of several years, each
// in a new book (a single run on a shared machine varies by a tenth).
// Usage: bench_payroll_recalc [employees=1000] [years=5]

#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/data/DbMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The time in milliseconds and the SQL statements of one piece of work.
struct TTimed {
    double Ms = 0;
    int Statements = 0;
};

// Runs AWork once and counts its statements through a monitor, taking Execute events alone so that
// other traced events do not add to the number. The monitor's callback writes to a local counter
// by reference, so it has to be removed before the function returns. Its cost while the work runs
// is in the time; adding and removing it is not.
template <typename F>
TTimed Timed(F AWork)
{
    int statements = 0;
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.Flag == TDbTraceFlag::Execute)
            ++statements;
    });
    QElapsedTimer t;
    t.start();
    AWork();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    RemoveSqlMonitor(monitor);
    return {ms, statements};
}

// Prints a total and its share for one employee, which lets lists of different sizes be compared.
void Print(const char* AWhat, const TTimed& ATimed, int AEmployees)
{
    std::printf("%-34s %9.0f ms  %7.3f ms/employee  %7.1f statements/employee\n", AWhat, ATimed.Ms, ATimed.Ms / AEmployees,
                double(ATimed.Statements) / AEmployees);
}

// One year's three operations in January and in December.
struct TYearFigures {
    // The number is the month: 1 for January, 12 for December.
    TTimed Add1, Recalc1, Approve1, Add12, Recalc12, Approve12;
};

// The median time of one operation over the years, with its statements.
TTimed Median(const std::vector<TYearFigures>& AYears, TTimed TYearFigures::*AWhich)
{
    // AWhich picks the operation, so one function serves all six. The whole TTimed is sorted by
    // its time, and the statements returned are those of the run with the median time, not a
    // median of their own. An even count takes the upper of the middle two: the third of four.
    // There must be at least one year, which main sees to.
    std::vector<TTimed> all;
    for (const TYearFigures& Y : AYears)
        all.push_back(Y.*AWhich);
    std::sort(all.begin(), all.end(), [](const TTimed& A, const TTimed& B) { return A.Ms < B.Ms; });
    return all[all.size() / 2];
}

} // namespace

// The lists run through the database first, year by year; the shell and the in-memory model then
// repeat January of the last book.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int years = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::unique_ptr<TPayrollBenchStore> book;
    TPayroll first;
    QMap<QString, qint64> beforeJanuary, afterJanuary;
    std::vector<TYearFigures> figures;
    for (int year = 0; year < years; ++year) {
        // The old book is let go before the next is made; assigning alone would build the new one
        // while the old was still open.
        book.reset();
        book = std::make_unique<TPayrollBenchStore>();
        TDbConnection& c = book->Connection;
        // Salaries run from 4,666 in steps of 7 up to 11,659 and then repeat. All are hired a year
        // before the first list, so each month has the same people.
        AddBenchEmployees(c, book->Company, employees, [](int i) { return Currency::FromInt(4666 + 7 * (i % 1000)); },
                          [](int) { return EncodeDate(2024, 1, 1); });
        // The reference holds until the next emplace_back, which comes in the next year's pass.
        TYearFigures& F = figures.emplace_back();
        // The months between are added, recalculated and approved too, as December needs eleven
        // approved lists behind it, but their times are dropped.
        for (int month = 1; month <= 12; ++month) {
            TPayroll p = book->Payroll.NewPayroll(book->Company, 2025, month);
            book->Payroll.SavePayroll(p, QStringLiteral("bench"));
            // Taken after SavePayroll, so the list's own row is not among those the shell inserts
            // later; the rows of the three timed operations are.
            if (month == 1)
                beforeJanuary = MaxRowIds(c);
            const TTimed add = Timed([&] { book->Payroll.AddEmployees(p.Id, QStringLiteral("bench")); });
            const TTimed recalc = Timed([&] { book->Payroll.RecalculatePayroll(p.Id); });
            const TTimed approve = Timed([&] { book->Payroll.ApprovePayroll(p.Id, QStringLiteral("bench")); });
            if (month == 1) {
                // The copy and the two snapshots are overwritten each year. After the loop they
                // belong to the last year's book, the one still open, and must stay together with
                // it.
                first = p;
                F.Add1 = add, F.Recalc1 = recalc, F.Approve1 = approve;
                afterJanuary = MaxRowIds(c);
            } else if (month == 12) {
                F.Add12 = add, F.Recalc12 = recalc, F.Approve12 = approve;
            }
        }
    }
    TPayrollBenchStore& store = *book;
    TDbConnection& c = store.Connection;
    TPayrollRepository& payroll = store.Payroll;
    const int company = store.Company;
    // Each operation gets its own median, so the three figures of a month may come from different
    // years.
    const TTimed add1 = Median(figures, &TYearFigures::Add1), recalc1 = Median(figures, &TYearFigures::Recalc1),
                 approve1 = Median(figures, &TYearFigures::Approve1), add12 = Median(figures, &TYearFigures::Add12),
                 recalc12 = Median(figures, &TYearFigures::Recalc12), approve12 = Median(figures, &TYearFigures::Approve12);
    // Moves what is still in the write-ahead log into the database file and empties the log, so
    // that the file handed to the shell holds the rows by itself.
    c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    int shellRows = 0;
    // The upper bound is the snapshot from January's end, as by now the book also holds the rows
    // of eleven more months.
    const double shell = ShellInsertSeconds(store.File, beforeJanuary, afterJanuary, shellRows) * 1000;

    // The same first month's items in memory: contracts, persons and statements read beforehand.
    const TEmploymentContracts contracts = payroll.GetContracts(company, 0);
    // Items, persons and statements are filled in the order of the contracts; the calculation
    // below pairs them by index.
    TPayrollItems items;
    std::vector<TContractPerson> persons;
    std::vector<TPersonStatement> statements;
    for (const TEmploymentContract& k : contracts) {
        items << NewPayrollItem(first, k);
        TContractPerson p;
        payroll.Persons().FindPerson(k.PersonId, p);
        persons.push_back(p);
        statements.push_back(payroll.Persons().StatementOn(k.PersonId, first.PaymentDate));
    }
    TBenchRates rates;
    // Only the rates are fetched within the measured time, once for the list. There are two sets,
    // one of the month worked and one of the payment day, and CalculatePayrollItem takes them in
    // that order.
    const TTimed memory = Timed([&] {
        const TPayrollRates month = rates.RatesOn(EncodeDate(2025, 1, 1));
        const TPayrollRates paid = rates.RatesOn(first.PaymentDate);
        for (int i = 0; i < items.size(); ++i) {
            TPayrollPrepareInput input;
            input.MinimumWage = month.MinimumWage;
            PreparePayrollItem(items[i], contracts[i], {}, input);
            // The default context brings in nothing from earlier lists, which suits January, the
            // first list in its book.
            CalculatePayrollItem(items[i], contracts[i], persons[size_t(i)], statements[size_t(i)], TPayrollCalcContext(), month, paid);
        }
    });
    // The figures for each employee are true only if the list holds one item for each of them.
    CheckBenchReference(first.Id != 0 && payroll.GetItems(first.Id).size() == employees,
                        QStringLiteral("the first list holds %1 items, not %2").arg(payroll.GetItems(first.Id).size()).arg(employees));

    std::printf("employees: %d, the median of %d years\n", employees, years);
    Print("January AddEmployees", add1, employees);
    Print("January RecalculatePayroll", recalc1, employees);
    Print("January ApprovePayroll", approve1, employees);
    Print("December AddEmployees", add12, employees);
    Print("December RecalculatePayroll", recalc12, employees);
    Print("December ApprovePayroll", approve12, employees);
    Print("in memory (model)", memory, employees);
    // A time of zero gives the ratio 0, which would look like a pass; the goal at the end
    // therefore also asks for a time above zero.
    const double ratio = memory.Ms > 0 ? recalc1.Ms / memory.Ms : 0;
    std::printf("January RecalculatePayroll / in memory: %.1fx (goal: within 50x)\n", ratio);
    // Sums of the medians of the three operations, not the median of whole lists.
    const double january = add1.Ms + recalc1.Ms + approve1.Ms, december = add12.Ms + recalc12.Ms + approve12.Ms;
    std::printf("the whole list (add, recalculate, approve): January %.0f ms, December %.0f ms, December / January %.2f (goal 1.2)\n",
                january, december, december / january);
    // Without a shell time the line is not printed and its goal below is not judged, which also
    // avoids dividing by zero.
    if (CheckBenchReference(shell > 0, QStringLiteral("no sqlite3 shell for the reference")))
        std::printf("sqlite3 shell inserting the %d rows January's list wrote: %.0f ms; January / shell %.1f (goal 4)\n", shellRows, shell,
                    january / shell);
    CheckBenchGoal(december <= 1.2 * january, QStringLiteral("December's list takes %1 times January's, over 1.2").arg(december / january, 0, 'f', 2));
    if (shell > 0)
        CheckBenchGoal(january <= 4 * shell, QStringLiteral("January's list takes %1 times the shell, over 4").arg(january / shell, 0, 'f', 1));
    CheckBenchGoal(memory.Ms > 0 && ratio <= 50, QStringLiteral("RecalculatePayroll takes %1 times the model in memory, over 50").arg(ratio, 0, 'f', 1));
    return BenchExitCode();
}
