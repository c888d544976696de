// A payroll list of 10 000 monthly contracts, each item prepared for its month and calculated, as the lists
// do on every change, beside a plain loop of the same formulas over the same salaries (the month's working
// days counted once, contributions, health, costs, the advance with the PIT-2 amount, the net). Every item's
// days, hours and net must agree with the loop's; the goal is 0.12 s for the 10 000.
// Usage: bench_payroll_item [items=10000]

#include "BenchMedian.h"
#include "BenchReference.h"

#include "payroll/model/uPayrollCalc.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Amounts are given as decimal text, so that 9.76 does not pass through a binary double on its way
// to Currency.
Currency BpC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Percentages are held as percent, not as fractions: 9.76 has the raw value 97,600. The plain loop
// reads just the insured person's three contributions, health, the first tax rate, the standard
// costs and the annual reducing amount; the other rates are there for CalculatePayrollItem.
TPayrollRates BpRates()
{
    TPayrollRates r;
    r.PensionPayer = BpC("9.76");
    r.PensionInsured = BpC("9.76");
    r.DisabilityPayer = BpC("6.5");
    r.DisabilityInsured = BpC("1.5");
    r.Sickness = BpC("2.45");
    r.Accident = BpC("1.67");
    r.LaborFund = BpC("2.45");
    r.Fgsp = BpC("0.1");
    r.Health = BpC("9");
    r.MinimumWage = BpC("4666");
    r.AnnualPensionLimit = BpC("260190");
    r.TaxRate = BpC("12");
    r.TaxRate2 = BpC("32");
    r.TaxThreshold = BpC("120000");
    r.AnnualReducingAmount = BpC("3600");
    r.StandardCosts = BpC("250");
    r.IncreasedCosts = BpC("300");
    r.CopyrightCostPercent = BpC("50");
    r.CopyrightCostLimit = BpC("120000");
    r.ReliefLimit = BpC("85528");
    r.BenefitFreeAlimony = BpC("500");
    r.BenefitFreeEnforcement = BpC("1000");
    r.Fep = BpC("1.5");
    return r;
}

// A contract with its own person; main gives both the Id n + 1, n being the place in the list.
struct TBpEmployee {
    TEmploymentContract Contract;
    TContractPerson Person;
};

// What the loop and the program both give for an item.
struct TBpResult {
    // Hours and net are kept as raw four-decimal integers, so the two results are compared
    // exactly, without a tolerance.
    int RequiredDays = 0;
    std::int64_t MonthHours = 0;
    std::int64_t Net = 0;
};

// Half away from zero to grosze and to whole złoty, on the raw four-decimal value.
std::int64_t BpRound(std::int64_t ARaw, std::int64_t AStep)
{
    // Integer division cuts towards zero, so a negative value is mirrored, rounded and mirrored
    // back. With a step of 100, 12,350 (1.2350) becomes 12,400 and -12,350 becomes -12,400.
    const std::int64_t half = AStep / 2;
    return (ARaw >= 0 ? (ARaw + half) / AStep : -((-ARaw + half) / AStep)) * AStep;
}

// Both raw values carry a factor of 10,000 and the percent another 100, hence the division by
// 1,000,000 to get a raw amount again. 9.76% of 4,666.00 is 46,660,000 * 97,600 / 1,000,000 =
// 4,554,016, rounded to 4,554,000, that is 455.40. The 128-bit product keeps large amounts from
// overflowing before the division.
std::int64_t BpPercent(std::int64_t ARaw, std::int64_t APercentRaw)
{
    return BpRound(static_cast<std::int64_t>(static_cast<__int128>(ARaw) * APercentRaw / 1000000), 100);
}

// Monday to Friday without the public holidays, counted once for the month; a holiday on a Saturday takes
// a day's 8 hours from the norm.
int BpWorkingDays(int AYear, int AMonth, int& ANormHours)
{
    // Days and hours are counted apart, as a holiday on a Saturday lowers the hours but not the
    // days. May 2025 has 22 weekdays; with 1 May (a Thursday) and 3 May (a Saturday) as holidays
    // that leaves 21 days and 21 * 8 - 8 = 160 hours.
    int days = 0;
    ANormHours = 0;
    const QDate first(AYear, AMonth, 1);
    for (QDate d = first; d.month() == AMonth; d = d.addDays(1)) {
        const bool holiday = IsStatutoryHoliday(DateTimeFromQDate(d));
        if (d.dayOfWeek() <= 5 && !holiday) {
            ++days;
            ANormHours += 8;
        } else if (d.dayOfWeek() == 6 && holiday) {
            ANormHours -= 8;
        }
    }
    return days;
}

} // namespace

// Program and loop work on the same employees in each run, and the comparison of their results
// comes after the timing.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int year = 2025, month = 5;
    const TPayrollRates rates = BpRates();
    std::vector<TBpEmployee> employees;
    employees.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        TBpEmployee e{NewEmploymentContract(1, n + 1, EncodeDate(2020, 1 + n % 12, 1)), NewContractPerson(1)};
        e.Contract.Id = n + 1;
        e.Contract.WorkTimeNumerator = 1;
        e.Contract.WorkTimeDenominator = 1;
        // Raw value of whole złoty from 4,666 up plus n % 100 grosze: n = 1 gives 4,703.01.
        // Salaries stay under 13,666, so one month's pay is far below the pension limit and the
        // tax threshold; that is why the loop needs neither the limit nor the second rate.
        e.Contract.MonthlySalary = Currency::FromRaw((4666 + (n * 37) % 9000) * 10000 + (n % 100) * 100);
        e.Person.Id = n + 1;
        // Born from 1970 to 1994, the people are at least 30 in May 2025; the loop has no relief
        // for the young.
        e.Person.BirthDate = EncodeDate(1970 + n % 25, 1 + n % 12, 1);
        employees.push_back(e);
    }
    TPersonStatement statement;
    // Matches the loop's reduction of a twelfth of the annual amount, 3600 / 12 = 300 a month.
    statement.Pit2 = p2Twelfth;
    const TPayrollCalcContext context;
    const TEmploymentChanges changes;
    const TPayrollPrepareInput input;
    TPayroll list = NewPayroll(1, year, month);
    list.Id = 1;

    std::vector<double> program, loop;
    std::vector<TBpResult> got(static_cast<size_t>(count)), want(static_cast<size_t>(count));
    // Each run times the program and then the loop, so a slow spell of the machine tends to touch
    // both. The results are overwritten in each run, and those compared below are the last run's.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < count; ++n) {
            const TBpEmployee& e = employees[static_cast<size_t>(n)];
            // The order counts: the item is made from list and contract, prepared for the month,
            // and then calculated from what the preparation put in it. Making the item is part of
            // the measured time.
            TPayrollItem item = NewPayrollItem(list, e.Contract);
            PreparePayrollItem(item, e.Contract, changes, input);
            CalculatePayrollItem(item, e.Contract, e.Person, statement, context, rates, rates);
            got[static_cast<size_t>(n)] = {item.RequiredDays, item.MonthHours.Raw(), item.Net.Raw()};
        }
        program.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);

        t.restart();
        int norm = 0;
        // Counted inside the loop's measured time, but once for the list rather than for each
        // item.
        const int days = BpWorkingDays(year, month, norm);
        const std::int64_t hours = std::int64_t(std::max(norm, 0)) * 10000;
        for (int n = 0; n < count; ++n) {
            const std::int64_t gross = employees[static_cast<size_t>(n)].Contract.MonthlySalary.Raw();
            // Each contribution is rounded to grosze by itself before the sum, since one
            // percentage of the added rates could differ by a grosz. For 4,666.00 they are 455.40,
            // 69.99 and 114.32, together 639.71.
            const std::int64_t insured = BpPercent(gross, rates.PensionInsured.Raw()) + BpPercent(gross, rates.DisabilityInsured.Raw())
                                         + BpPercent(gross, rates.Sickness.Raw());
            // Continuing with 4,666.00: health is 9% of 4,026.29, or 362.37; the tax base is
            // 3,776.29, rounded to 3,776; 12% of it less 300 is 153.12, rounded to 153; the net is
            // 4,026.29 - 362.37 - 153 = 3,510.92. The tax is held at 0 where the reduction exceeds
            // it.
            const std::int64_t health = BpPercent(gross - insured, rates.Health.Raw());
            const std::int64_t base = BpRound(gross - insured - rates.StandardCosts.Raw(), 10000);
            const std::int64_t reduction = rates.AnnualReducingAmount.Raw() / 12;
            const std::int64_t tax = std::max<std::int64_t>(0, BpRound(BpPercent(base, rates.TaxRate.Raw()) - reduction, 10000));
            want[static_cast<size_t>(n)] = {days, hours, gross - insured - health - tax};
        }
        loop.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }

    int differing = 0;
    for (int n = 0; n < count; ++n) {
        const TBpResult& a = got[static_cast<size_t>(n)];
        const TBpResult& b = want[static_cast<size_t>(n)];
        if (a.RequiredDays != b.RequiredDays || a.MonthHours != b.MonthHours || a.Net != b.Net) {
            // Counts each differing item but prints the first three, with the program's value
            // before the loop's.
            if (differing++ < 3)
                std::fprintf(stderr, "item %d: days %d/%d, hours %lld/%lld, net %lld/%lld\n", n, a.RequiredDays, b.RequiredDays,
                             static_cast<long long>(a.MonthHours), static_cast<long long>(b.MonthHours), static_cast<long long>(a.Net),
                             static_cast<long long>(b.Net));
        }
    }
    CheckBenchReference(differing == 0, QStringLiteral("%1 of %2 items differ from the plain loop").arg(differing).arg(count));
    const double p = BenchMedian(program), l = BenchMedian(loop);
    std::printf("Payroll items of %02d.%d: %d monthly contracts prepared and calculated (median of 5 runs)\n", month, year, count);
    std::printf("  PreparePayrollItem + CalculatePayrollItem: %8.4f s (%.2f us an item; goal 0.12 s)\n", p, p * 1e6 / count);
    std::printf("  plain loop of the same formulas:           %8.4f s; ratio %.0f\n", l, l > 0 ? p / l : 0.0);
    // The goal is set for 10,000 items, so with another count the time is printed but not judged.
    CheckBenchGoal(count != 10000 || p <= 0.12, QStringLiteral("the 10 000 items take %1 s, over 0.12").arg(p, 0, 'f', 4));
    return BenchExitCode();
}
