// A school's month: CompanyMonth of March 2026 for a school of teachers with a school year of data (teacher
// data, a plan each, the winter holidays and a break, lost hours and substitutions every month), and the
// March payroll list of those teachers recalculated with the teachers' provider and leave rules registered
// beside the same list without them; milliseconds and the ratio.
// Usage: bench_teacher_payroll [teachers=300]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/TeacherBenchSchool.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/rtl/Format.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/teachers/uTeacherRepository.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The March list of every teacher, added and calculated.
double MarchList(TPayrollRepository& APayroll, int ACompany, Currency& AExtra)
{
    TPayroll p = APayroll.NewPayroll(ACompany, 2026, 3);
    APayroll.SavePayroll(p, QStringLiteral("bench"));
    const double ms = BenchTimedMs([&] {
        APayroll.AddEmployees(p.Id, QStringLiteral("bench"));
        APayroll.RecalculatePayroll(p.Id);
    });
    AExtra = Currency();
    for (const TPayrollItem& item : APayroll.GetItems(p.Id))
        for (const TPayComponent& c : item.Components)
            if (c.Kind == TPayComponentKind::pckTeacherExtraHours || c.Kind == TPayComponentKind::pckTeacherSubstitution)
                AExtra += c.Amount;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int teachers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    RegisterTeacherMigrations();
    TTeacherBenchSchool school(teachers);
    TTeacherBenchSchool plainSchool(teachers);
    const int company = school.Store.Company;

    TTeacherRepository repo(&school.Store.Payroll);
    std::vector<double> months;
    int settled = 0;
    Currency total;
    for (int run = 0; run < 5; ++run)
        months.push_back(BenchTimedMs([&] {
            const TTeacherMonths m = repo.CompanyMonth(company, 2026, 3);
            settled = int(m.size());
            total = Currency();
            for (const TTeacherMonth& month : m)
                total += TeacherMonthTotal(month);
        }));
    CheckBenchReference(settled == teachers, QStringLiteral("CompanyMonth settled %1 teachers, not %2").arg(settled).arg(teachers));

    Currency without, with;
    const double plain = MarchList(plainSchool.Store.Payroll, plainSchool.Store.Company, without);
    RegisterTeacherModule();
    const double hooked = MarchList(school.Store.Payroll, company, with);
    UnregisterTeacherModule();
    CheckBenchReference(without == Currency() && with > Currency(), QStringLiteral("the teachers' components are missing or paid without the module"));

    std::printf("Teachers of March 2026: %d teachers with a school year of teacher data, plans, days without classes, entries and "
                "substitutions\n",
                teachers);
    std::printf("  CompanyMonth (median of 5)        %9.1f ms  %d months, %s to pay\n", BenchMedian(months), settled, qPrintable(FormatAmount(total)));
    std::printf("  March list without the module     %9.1f ms\n", plain);
    std::printf("  March list with the module        %9.1f ms  %s of teachers' components\n", hooked, qPrintable(FormatAmount(with)));
    std::printf("  ratio with / without              %9.2f\n", plain > 0 ? hooked / plain : 0.0);
    return BenchExitCode();
}
