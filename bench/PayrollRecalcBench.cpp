// Payroll lists of 1,000 employees: January (AddEmployees, RecalculatePayroll, ApprovePayroll) and December
// after eleven approved months, in ms and SQL statements per employee, beside the same items prepared and
// calculated in memory by the payroll model, and beside the sqlite3 shell inserting the rows January's list
// wrote. Goals: January's RecalculatePayroll within 50 times the in-memory time; December's list within 1.2
// times January's; January's list within 4 times the shell.
// Usage: bench_payroll_recalc [employees=1000]

#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/data/DbMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct TTimed {
    double Ms = 0;
    int Statements = 0;
};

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

void Print(const char* AWhat, const TTimed& ATimed, int AEmployees)
{
    std::printf("%-34s %9.0f ms  %7.3f ms/employee  %7.1f statements/employee\n", AWhat, ATimed.Ms, ATimed.Ms / AEmployees,
                double(ATimed.Statements) / AEmployees);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;

    AddBenchEmployees(c, company, employees, [](int i) { return Currency::FromInt(4666 + 7 * (i % 1000)); },
                      [](int) { return EncodeDate(2024, 1, 1); });

    TPayroll first;
    TTimed add1, recalc1, approve1, add12, recalc12, approve12;
    QMap<QString, qint64> beforeJanuary, afterJanuary;
    for (int month = 1; month <= 12; ++month) {
        TPayroll p = payroll.NewPayroll(company, 2025, month);
        payroll.SavePayroll(p, QStringLiteral("bench"));
        if (month == 1)
            beforeJanuary = MaxRowIds(c);
        const TTimed add = Timed([&] { payroll.AddEmployees(p.Id, QStringLiteral("bench")); });
        const TTimed recalc = Timed([&] { payroll.RecalculatePayroll(p.Id); });
        const TTimed approve = Timed([&] { payroll.ApprovePayroll(p.Id, QStringLiteral("bench")); });
        if (month == 1) {
            first = p;
            add1 = add, recalc1 = recalc, approve1 = approve;
            afterJanuary = MaxRowIds(c);
        } else if (month == 12) {
            add12 = add, recalc12 = recalc, approve12 = approve;
        }
        std::fflush(stdout);
    }
    c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    int shellRows = 0;
    const double shell = ShellInsertSeconds(store.File, beforeJanuary, afterJanuary, shellRows) * 1000;

    // The same first month's items in memory: contracts, persons and statements read beforehand.
    const TEmploymentContracts contracts = payroll.GetContracts(company, 0);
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
    const TTimed memory = Timed([&] {
        const TPayrollRates month = rates.RatesOn(EncodeDate(2025, 1, 1));
        const TPayrollRates paid = rates.RatesOn(first.PaymentDate);
        for (int i = 0; i < items.size(); ++i) {
            TPayrollPrepareInput input;
            input.MinimumWage = month.MinimumWage;
            PreparePayrollItem(items[i], contracts[i], {}, input);
            CalculatePayrollItem(items[i], contracts[i], persons[size_t(i)], statements[size_t(i)], TPayrollCalcContext(), month, paid);
        }
    });
    CheckBenchReference(first.Id != 0 && payroll.GetItems(first.Id).size() == employees,
                        QStringLiteral("the first list holds %1 items, not %2").arg(payroll.GetItems(first.Id).size()).arg(employees));

    std::printf("employees: %d\n", employees);
    Print("January AddEmployees", add1, employees);
    Print("January RecalculatePayroll", recalc1, employees);
    Print("January ApprovePayroll", approve1, employees);
    Print("December AddEmployees", add12, employees);
    Print("December RecalculatePayroll", recalc12, employees);
    Print("December ApprovePayroll", approve12, employees);
    Print("in memory (model)", memory, employees);
    const double ratio = memory.Ms > 0 ? recalc1.Ms / memory.Ms : 0;
    std::printf("January RecalculatePayroll / in memory: %.1fx (goal: within 50x)\n", ratio);
    const double january = add1.Ms + recalc1.Ms + approve1.Ms, december = add12.Ms + recalc12.Ms + approve12.Ms;
    std::printf("the whole list (add, recalculate, approve): January %.0f ms, December %.0f ms, December / January %.2f (goal 1.2)\n",
                january, december, december / january);
    if (CheckBenchReference(shell > 0, QStringLiteral("no sqlite3 shell for the reference")))
        std::printf("sqlite3 shell inserting the %d rows January's list wrote: %.0f ms; January / shell %.1f (goal 4)\n", shellRows, shell,
                    january / shell);
    CheckBenchGoal(december <= 1.2 * january, QStringLiteral("December's list takes %1 times January's, over 1.2").arg(december / january, 0, 'f', 2));
    if (shell > 0)
        CheckBenchGoal(january <= 4 * shell, QStringLiteral("January's list takes %1 times the shell, over 4").arg(january / shell, 0, 'f', 1));
    CheckBenchGoal(memory.Ms > 0 && ratio <= 50, QStringLiteral("RecalculatePayroll takes %1 times the model in memory, over 50").arg(ratio, 0, 'f', 1));
    return BenchExitCode();
}
