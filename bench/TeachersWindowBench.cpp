// The teachers window of March 2026 offscreen: LoadAll for a school of teachers with a school year of teacher
// data, plans, entries and substitutions, beside the teachers' store doing the same reads and CompanyMonth of
// the same month by itself (with the terms of the hour rates and the preview of the coming holidays, as the
// window does them); medians of 5 runs and the ratio, within 1.3.
// Usage: bench_teachers_window [teachers=300]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/TeacherBenchSchool.h"
#include "payroll/teachers/windows/uTeachersForm.h"
#include "platform/rtl/Format.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The most that LoadAll may take as a multiple of the store's time: reads of 100 ms allow it 130
// ms.
constexpr double TwbBudget = 1.3;

// What the window reads for one month, straight from the store; the number of month results.
int StoreReads(TTeacherRepository& ARepo, TPayrollRepository& APayroll, int ACompany, TDateTime AStatusDate, const TAppDateRange& AFreeDays,
               bool AWithRates = true)
{
    const TDateTime first = EncodeDate(2026, 3, 1), last = EncodeDate(2026, 3, 31);
    // Several of these results are not used further; the reads are made for the time they take.
    const TTeacherContracts teachers = ARepo.GetTeachers(ACompany, 0);
    const TTeacherPlans plans = ARepo.GetPlans(ACompany, 0);
    const TTeacherMonths months = ARepo.CompanyMonth(ACompany, 2026, 3);
    const TTeacherEntries entries = ARepo.GetEntries(ACompany, first, last, 0);
    const TTeacherSubstitutions substitutions = ARepo.GetSubstitutions(ACompany, first, last, 0);
    const TTeacherFreeDays freeDays = ARepo.GetFreeDays(ACompany, AFreeDays.DateFrom, AFreeDays.DateTo);
    const TTeacherFreeDays holidays = ARepo.GetHolidays(ACompany, 0, 0);
    // Stops after the plain reads and CompanyMonth. The gap between this time and that of the full
    // run is the cost of the terms and the preview.
    if (!AWithRates)
        return int(months.size());
    // The terms are worked out for each teacher row whose contract is found. The search is linear
    // and counts in the store's time: 300 teachers and 300 contracts make 90,000 comparisons.
    const TEmploymentContracts contracts = ARepo.Contracts(ACompany);
    for (const TTeacherContract& t : teachers)
        for (const TEmploymentContract& c : contracts)
            if (c.Id == t.ContractId)
                APayroll.TermsOn(c, AStatusDate);
    // Previews the first holiday that has not ended by the status date, then stops. On 15 March
    // 2026 the winter holidays are over since 1 February, so it is the summer ones, ending on 31
    // August.
    for (const TTeacherFreeDay& h : holidays)
        if (h.DateTo >= AStatusDate) {
            ARepo.HolidayPreview(ACompany, h.Id);
            break;
        }
    return int(months.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is built, as that loads the platform plugin. A platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int teachers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    RegisterTeacherMigrations();
    TTeacherBenchSchool school(teachers);
    TPayrollRepository& payroll = school.Store.Payroll;
    const int company = school.Store.Company;

    TPayrollAccess access;
    access.UserName = QStringLiteral("admin");
    access.Employment = TUserPermissions{upView};
    // A fixed date, given to both the form and StoreReads, so that the two do the same work on
    // whatever day the benchmark runs.
    const TDateTime today = EncodeDate(2026, 3, 15);
    TfrmTeachers form(nullptr, &payroll, payroll.Persons().CompanyById(company), access, today);
    TTeacherRepository repo(&payroll);

    std::vector<double> loads, reads, bare;
    int settled = 0;
    for (int run = 0; run < 5; ++run) {
        loads.push_back(BenchTimedMs([&] { form.LoadAll(); }));
        // The range is taken from the form's own filter, so the store reads the free days of the
        // same dates as the window.
        reads.push_back(BenchTimedMs([&] { settled = StoreReads(repo, payroll, company, today, form.FreeDates()->Range()); }));
        bare.push_back(BenchTimedMs([&] { StoreReads(repo, payroll, company, today, form.FreeDates()->Range(), false); }));
    }
    CheckBenchReference(int(form.Months().size()) == teachers && settled == teachers,
                        QStringLiteral("the window settled %1 teachers and the store %2, not %3").arg(form.Months().size()).arg(settled).arg(teachers));
    // AddMonths writes one entry and two substitutions per teacher and month, so 300 teachers must
    // show 300 and 600; other numbers would mean that the window loaded a different range.
    CheckBenchReference(int(form.Entries().size()) == teachers && int(form.Substitutions().size()) == 2 * teachers,
                        QStringLiteral("the window holds %1 entries and %2 substitutions").arg(form.Entries().size()).arg(form.Substitutions().size()));
    const double load = BenchMedian(loads), read = BenchMedian(reads), ratio = read > 0 ? load / read : 0.0;
    CheckBenchReference(ratio <= TwbBudget, QStringLiteral("LoadAll takes %1 times the store's reads, over %2").arg(ratio, 0, 'f', 2).arg(TwbBudget));

    std::printf("Teachers window of March 2026: %d teachers with a school year of teacher data, plans, entries and substitutions; "
                "medians of 5 runs\n",
                teachers);
    std::printf("  %s\n", qPrintable(form.Summary()->text()));
    std::printf("  LoadAll (offscreen)                %9.1f ms\n", load);
    std::printf("  the store doing the same           %9.1f ms\n", read);
    std::printf("  of it the reads and CompanyMonth   %9.1f ms  (without the terms and the holiday preview)\n", BenchMedian(bare));
    std::printf("  ratio window / store               %9.2f  (budget %.1f)\n", ratio, TwbBudget);
    return BenchExitCode();
}
