// Payroll lists of 1,000 employees: the first month (AddEmployees, RecalculatePayroll, ApprovePayroll) and
// the seventh after six approved months, in ms and SQL statements per employee, beside the same items
// prepared and calculated in memory by the payroll model. Goal: the first month's RecalculatePayroll
// within 50 times the in-memory time.
// Usage: bench_payroll_recalc [employees=1000]

#include "bench/BenchReference.h"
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
    TTimed add1, recalc1, approve1, add7, recalc7;
    for (int month = 1; month <= 7; ++month) {
        TPayroll p = payroll.NewPayroll(company, 2025, month);
        payroll.SavePayroll(p, QStringLiteral("bench"));
        const TTimed add = Timed([&] { payroll.AddEmployees(p.Id, QStringLiteral("bench")); });
        const TTimed recalc = Timed([&] { payroll.RecalculatePayroll(p.Id); });
        const TTimed approve = Timed([&] { payroll.ApprovePayroll(p.Id, QStringLiteral("bench")); });
        if (month == 1) {
            first = p;
            add1 = add, recalc1 = recalc, approve1 = approve;
        } else if (month == 7) {
            add7 = add, recalc7 = recalc;
        }
        std::fflush(stdout);
    }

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
    Print("month 1 AddEmployees", add1, employees);
    Print("month 1 RecalculatePayroll", recalc1, employees);
    Print("month 1 ApprovePayroll", approve1, employees);
    Print("month 7 AddEmployees", add7, employees);
    Print("month 7 RecalculatePayroll", recalc7, employees);
    Print("in memory (model)", memory, employees);
    const double ratio = memory.Ms > 0 ? recalc1.Ms / memory.Ms : 0;
    std::printf("month 1 RecalculatePayroll / in memory: %.1fx (goal: within 50x)\n", ratio);
    CheckBenchGoal(memory.Ms > 0 && ratio <= 50, QStringLiteral("RecalculatePayroll takes %1 times the model in memory, over 50").arg(ratio, 0, 'f', 1));
    return BenchExitCode();
}
