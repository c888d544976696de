// A teacher's month settled by hand-computed tables: days, weeks with their reductions, extra hours, the hourly
// rate and the two amounts, and the warnings; then the month as the payroll pays it through the store.

#include "payroll/teachers/tests/TeacherTestSupport.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/storage/uPayrollRepository.h"

#include <functional>

namespace {

const bool GTeacherMonthSteps = (RegisterTeacherMigrations(), true);

// One contract from 1 September 2025, load 18, paid in arrears, a plan of AWeek hours Monday to Friday.
TTeacherMonthInput MonthOf(int AYear, int AMonth, const std::array<const char*, 5>& AWeek = {"4", "4", "4", "3", "3"})
{
    TTeacherMonthInput in;
    in.Year = AYear;
    in.Month = AMonth;
    in.ContractId = 3;
    in.PersonId = 2;
    in.ContractFrom = Day(2025, 9, 1);
    TTeacherContract t = NewTeacherContract(1, 2, 3, Day(2025, 9, 1));
    t.Id = 11;
    t.BasicSalary = H("6000");
    in.Teachers << t;
    TTeacherPlan p = NewTeacherPlan(1, 2, 3, Day(2025, 9, 1));
    for (int d = 1; d <= 5; ++d)
        p.Hours[d] = H(AWeek[d - 1]);
    in.Plans << p;
    in.Salary = H("5000");
    in.WorkTimeFraction = 1;
    in.IndefiniteContract = true;
    return in;
}

const TTeacherWeek& WeekOf(const TTeacherMonth& AMonth, TDateTime AMonday)
{
    for (const TTeacherWeek& w : AMonth.Weeks)
        if (w.WeekStart == AMonday)
            return w;
    static const TTeacherWeek none;
    ADD_FAILURE() << "no week";
    return none;
}

TTeacherEntry Lost(TDateTime ADay, const char* AHours, TTeacherEntryKind AKind = TTeacherEntryKind::tekTeacherLost)
{
    TTeacherEntry e = NewTeacherEntry(1, 2, 3, ADay, AKind);
    e.Hours = H(AHours);
    return e;
}

} // namespace

TEST(TeacherMonthTest, WeeksAreReducedByDaysWithoutLessonsDue)
{
    // 1 October 2025 is a Wednesday: Monday and Tuesday of the first week lie in September.
    TTeacherMonth m = ComputeTeacherMonth(MonthOf(2025, 10));
    ASSERT_TRUE(m.HasTeacher);
    ASSERT_EQ(m.Days.size(), 31);
    const TTeacherWeek& first = m.Weeks.first();
    EXPECT_EQ(first.WeekStart, Day(2025, 9, 29));
    EXPECT_EQ(first.WeekEnd, Day(2025, 10, 5));
    EXPECT_EQ(first.ReductionDays, 2);
    EXPECT_EQ(first.ReductionText, U("pn inny miesiąc, wt inny miesiąc"));
    EXPECT_EQ(first.Base, H("10.8")); // 18 − 2 × 3,6
    EXPECT_EQ(first.Realized, H("10"));
    EXPECT_EQ(m.Weeks.size(), 5);

    // 11 November 2025, a Tuesday, is a public holiday: nothing realised, the day reduces the load.
    m = ComputeTeacherMonth(MonthOf(2025, 11));
    const TTeacherDay& holiday = m.Days[10];
    EXPECT_TRUE(holiday.Holiday);
    EXPECT_EQ(holiday.Realized, Currency());
    EXPECT_EQ(TeacherDayNote(holiday), U("święto"));
    const TTeacherWeek& week = WeekOf(m, Day(2025, 11, 10));
    EXPECT_EQ(week.ReductionText, U("wt święto"));
    EXPECT_EQ(week.Base, H("14.4"));
    EXPECT_TRUE(TeacherWeekReduced(week));

    // A four-day week: Friday is no working day and the divisor is 4.
    TTeacherMonthInput four = MonthOf(2025, 10, {"5", "5", "4", "4", "0"});
    four.Teachers[0].FourDayWeek = true;
    m = ComputeTeacherMonth(four);
    EXPECT_EQ(m.Weeks.first().Divisor, 4);
    EXPECT_EQ(m.Weeks.first().ReductionDays, 2);
    EXPECT_EQ(m.Weeks.first().Base, H("9")); // 18 − 2 × 4,5
    EXPECT_FALSE(TeacherWeekReduced(WeekOf(m, Day(2025, 10, 6))));

    // A justified absence and a day without classes reduce; an unexcused absence does not, and realises nothing.
    TTeacherMonthInput away = MonthOf(2025, 10);
    away.Absences << TTeacherAbsenceDay{Day(2025, 10, 6), true, U("Zwolnienie lekarskie"), TAbsenceKind::akSickness}
                  << TTeacherAbsenceDay{Day(2025, 10, 7), false, QString(), TAbsenceKind::akUnexcused};
    TTeacherFreeDay off = NewTeacherFreeDay(1, Day(2025, 10, 8), Day(2025, 10, 8));
    off.Description = U("Rekolekcje");
    away.FreeDays << off;
    m = ComputeTeacherMonth(away);
    const TTeacherWeek& second = WeekOf(m, Day(2025, 10, 6));
    EXPECT_EQ(second.ReductionText, U("pn Zwolnienie lekarskie, śr Rekolekcje"));
    EXPECT_EQ(second.Realized, H("6"));
    EXPECT_EQ(TeacherDayNote(m.Days[6]), U("nieobecność nieusprawiedliwiona"));
}

TEST(TeacherMonthTest, ExtraHoursByTheWeek)
{
    // Plan 22 on a load of 18, fully realised: 4 assigned, 4 extra; 3 hours lost for the teacher's reasons: 1.
    const std::array<const char*, 5> plan22{"5", "5", "4", "4", "4"};
    TTeacherMonth m = ComputeTeacherMonth(MonthOf(2025, 10, plan22));
    EXPECT_EQ(WeekOf(m, Day(2025, 10, 6)).Assigned, H("4"));
    EXPECT_EQ(WeekOf(m, Day(2025, 10, 6)).Extra, H("4"));
    EXPECT_EQ(m.WeeklyAssigned, H("4"));
    TTeacherMonthInput lost = MonthOf(2025, 10, plan22);
    lost.Entries << Lost(Day(2025, 10, 7), "3") << Lost(Day(2025, 10, 8), "2", TTeacherEntryKind::tekSchoolLost);
    m = ComputeTeacherMonth(lost);
    EXPECT_EQ(WeekOf(m, Day(2025, 10, 6)).Extra, H("1"));
    EXPECT_EQ(m.TeacherLost, H("3"));
    EXPECT_EQ(m.SchoolLost, H("2"));

    // A raised load assigns nothing; a correction still counts.
    TTeacherMonthInput raised = MonthOf(2025, 10, plan22);
    raised.Teachers[0].PensumChange = TTeacherPensumChange::tpcRaised;
    raised.Teachers[0].Pensum = H("20");
    TTeacherEntry correction = Lost(Day(2025, 10, 20), "2", TTeacherEntryKind::tekCorrection);
    raised.Entries << correction;
    m = ComputeTeacherMonth(raised);
    EXPECT_EQ(WeekOf(m, Day(2025, 10, 6)).Assigned, Currency());
    EXPECT_EQ(m.WeeklyAssigned, Currency());
    EXPECT_EQ(m.ExtraRaw, Currency());
    EXPECT_EQ(m.ExtraHours, H("2"));

    // February 2026 has four full weeks: 0,875 a week is 0,9, four give 3,6 and so 4 hours; with 0,1 hour lost
    // in one week that week gives 0,8 and the month 3,5, so 3 hours.
    const std::array<const char*, 5> plan18875{"4", "4", "4", "3.875", "3"};
    m = ComputeTeacherMonth(MonthOf(2026, 2, plan18875));
    EXPECT_EQ(m.ExtraRaw, H("3.6"));
    EXPECT_EQ(m.ExtraHours, H("4"));
    TTeacherMonthInput tenth = MonthOf(2026, 2, plan18875);
    tenth.Entries << Lost(Day(2026, 2, 10), "0.1");
    m = ComputeTeacherMonth(tenth);
    EXPECT_EQ(m.ExtraRaw, H("3.5"));
    EXPECT_EQ(m.ExtraHours, H("3"));
}

TEST(TeacherMonthTest, TheHourRateAndTheAmounts)
{
    // 6 000,00 on a load of 18: 75 hours, 80,00 an hour; four weeks of 0,75 are 3 hours, 240,00. A paid
    // substitution of 1 hour is 80,00; one within pay counts in the working time only.
    TTeacherMonthInput in = MonthOf(2026, 2, {"4", "4", "4", "3.75", "3"});
    TTeacherSubstitution paid = NewTeacherSubstitution(1, 2, 3, Day(2026, 2, 3));
    TTeacherSubstitution within = paid;
    within.Hours = H("2");
    within.WithinPay = true;
    in.Substitutions << paid << within;
    TTeacherMonth m = ComputeTeacherMonth(in);
    EXPECT_EQ(m.MonthlyHours, 75);
    EXPECT_EQ(m.HourRate, H("80"));
    EXPECT_EQ(m.ExtraHours, H("3"));
    EXPECT_EQ(m.ExtraAmount, H("240"));
    EXPECT_EQ(m.SubstitutionHours, H("1"));
    EXPECT_EQ(m.SubstitutionWithinPay, H("2"));
    EXPECT_EQ(m.SubstitutionAmount, H("80"));
    EXPECT_EQ(TeacherMonthTotal(m), H("320"));
    // (18,75 + 1 + 2) × 45 / 60 = 16,3125.
    EXPECT_EQ(WeekOf(m, Day(2026, 2, 2)).WorkHours, H("16.31"));
    EXPECT_EQ(WeekOf(m, Day(2026, 2, 2)).WorkLimit, H("40"));
    EXPECT_EQ(TeacherExtraHoursComponentText(m), U("Godziny ponadwymiarowe - luty 2026 (3 godz. × 80,00 zł)"));
    EXPECT_EQ(TeacherSubstitutionComponentText(m), U("Doraźne zastępstwa - luty 2026 (1 godz. × 80,00 zł)"));
    int year = 0, month = 0;
    TeacherMonthPayrollMonth(m, year, month);
    EXPECT_EQ(year * 100 + month, 202603);

    const struct {
        const char* Salary;
        const char* Allowance;
        int Hours;
        const char* Rate;
    } rates[] = {
        {"6000", "0", 75, "80"},
        {"5000", "0", 75, "66.67"},   // 66,6666…
        {"4999.99", "0.01", 104, "48.08"}, // 48,0769…
        {"100", "0", 0, "0"},
        {"0.05", "0", 2, "0.03"},     // 0,025 half away from zero
    };
    for (const auto& r : rates)
        EXPECT_EQ(TeacherHourRate(H(r.Salary), H(r.Allowance), r.Hours), H(r.Rate)) << r.Salary;

    // A reduced head post takes the rate's hours from the table load; the allowance enters when it is in the rate.
    TTeacherMonthInput head = MonthOf(2026, 2);
    head.Teachers[0].PensumChange = TTeacherPensumChange::tpcReduced;
    head.Teachers[0].Pensum = H("5");
    head.Teachers[0].ChangeBasis = U("dyrektor");
    head.Teachers[0].ConditionsAllowance = H("600");
    head.Teachers[0].AllowanceInRate = true;
    m = ComputeTeacherMonth(head);
    EXPECT_EQ(m.MonthlyHours, 75);
    EXPECT_EQ(m.Allowance, H("600"));
    EXPECT_EQ(m.HourRate, H("88"));

    // Without a salary of their own the teacher data take the contract's.
    TTeacherMonthInput contractSalary = MonthOf(2026, 2);
    contractSalary.Teachers[0].BasicSalary = Currency();
    EXPECT_EQ(ComputeTeacherMonth(contractSalary).HourRate, H("66.67"));
}

TEST(TeacherMonthTest, TheFullTimeSalaryOfMonthlyPay)
{
    // The salary ÷ (numerator / denominator) to the grosz, halves away from zero; nothing for hourly pay or
    // without a work time.
    const struct {
        TEmploymentPayKind Pay;
        const char* Salary;
        int Numerator, Denominator;
        const char* FullTime;
    } cases[] = {
        {TEmploymentPayKind::epkMonthly, "3000", 1, 2, "6000"},
        {TEmploymentPayKind::epkMonthly, "5000", 1, 1, "5000"},
        {TEmploymentPayKind::epkMonthly, "2000", 1, 3, "6000"},
        {TEmploymentPayKind::epkMonthly, "1000", 3, 4, "1333.33"}, // 1 333,333…
        {TEmploymentPayKind::epkMonthly, "0.01", 2, 3, "0.02"},    // 0,015
        {TEmploymentPayKind::epkMonthly, "3000", 1, 0, "0"},
        {TEmploymentPayKind::epkHourly, "3000", 1, 2, "0"},
    };
    for (const auto& c : cases) {
        TEmploymentTerms terms;
        terms.PayKind = c.Pay;
        terms.MonthlySalary = H(c.Salary);
        terms.WorkTimeNumerator = c.Numerator;
        terms.WorkTimeDenominator = c.Denominator;
        EXPECT_EQ(TeacherFullTimeSalary(terms), H(c.FullTime)) << c.Salary << " " << c.Numerator << "/" << c.Denominator;
    }
}

TEST(TeacherMonthTest, TheMonthsWarnings)
{
    // No salary at all, 2 extra hours: amounts 0 and the warning.
    TTeacherMonthInput unpaid = MonthOf(2026, 2, {"4", "4", "4", "3.5", "3"});
    unpaid.Teachers[0].BasicSalary = Currency();
    unpaid.Salary = Currency();
    TTeacherMonth m = ComputeTeacherMonth(unpaid);
    EXPECT_EQ(m.ExtraHours, H("2"));
    EXPECT_EQ(m.ExtraAmount, Currency());
    EXPECT_TRUE(m.Warnings.contains(
        U("Brak wynagrodzenia zasadniczego do stawki godzinowej (umowa godzinowa albo bez kwoty) - podaj je w danych nauczyciela.")));

    TTeacherMonthInput noPlan = MonthOf(2026, 2);
    noPlan.Plans.clear();
    m = ComputeTeacherMonth(noPlan);
    EXPECT_EQ(m.Warnings, QStringList{U("Brak planu zajęć nauczyciela w miesiącu - godziny ponadwymiarowe nie są wyliczane.")});
    EXPECT_EQ(m.ExtraHours, Currency());

    // The 1/4 check of the month's plan, the consent asked on the first day with extra work, a substitution in
    // the teacher's own lesson, and a health leave in the month.
    TTeacherMonthInput busy = MonthOf(2026, 2, {"6", "6", "4", "4", "3"});
    busy.Plans[0].Lessons = {NewTeacherLesson(2, 480, 525)};
    TTeacherSubstitution clash = NewTeacherSubstitution(1, 2, 3, Day(2026, 2, 10));
    clash.StartMinute = 500;
    clash.EndMinute = 545;
    busy.Substitutions << clash;
    QList<TDateTime> asked;
    busy.Consent = [&](TDateTime ADay) {
        asked << ADay;
        return ADay >= Day(2026, 2, 4) ? U("Brak zgody pracownika na pracę ponad normę") : QString();
    };
    busy.HealthLeaves << TTeacherHealthLeave{Day(2026, 2, 23), Day(2026, 3, 31)};
    busy.IndefiniteContract = false;
    m = ComputeTeacherMonth(busy);
    ASSERT_EQ(m.Warnings.size(), 4) << m.Warnings.join(u'\n').toStdString();
    EXPECT_EQ(m.Warnings[0], U("Przydzielono 5 godz. ponadwymiarowych tygodniowo - ponad 1/4 wymiaru (4,5 godz.) tylko za zgodą nauczyciela "
                               "(art. 35 ust. 1 KN)."));
    EXPECT_EQ(m.Warnings[1], U("Brak zgody pracownika na pracę ponad normę (od 04.02.2026; art. 35 ust. 4 KN)"));
    EXPECT_TRUE(m.Warnings[2].startsWith(U("Doraźne zastępstwo 10.02.2026 8:20-9:05 w czasie zaplanowanych zajęć nauczyciela")));
    EXPECT_TRUE(m.Warnings[3].startsWith(U("Urlop dla poratowania zdrowia przysługuje")));
    EXPECT_EQ(asked, (QList<TDateTime>{Day(2026, 2, 2), Day(2026, 2, 3), Day(2026, 2, 4)}));

    // A week over 40 hours of estimated work.
    TTeacherMonthInput long_ = MonthOf(2026, 2, {"8", "8", "8", "8", "8"});
    long_.Teachers[0].OtherWeeklyHours = H("20");
    long_.Teachers[0].ExtraConsent = true;
    long_.Teachers[0].Vocational = true;
    m = ComputeTeacherMonth(long_);
    const TTeacherWeek& w = WeekOf(m, Day(2026, 2, 2));
    EXPECT_EQ(w.WorkHours, H("50")); // 40 × 45 / 60 + 20
    EXPECT_TRUE(TeacherWeekOverLimit(w));
    EXPECT_TRUE(m.Warnings.contains(U("Tydzień 02.02.2026 - 08.02.2026: szacowany czas pracy 50 godz. przekracza 40 godz. (art. 42 ust. 1 KN) - "
                                      "praca ponad normę to godziny nadliczbowe w rozumieniu KP (uchwała SN z 26.02.2025, III PZP 3/24); "
                                      "rozlicz je na liście płac jako nadgodziny.")));
}

TEST(TeacherMonthTest, EmploymentBoundsTheDays)
{
    // The contract ends on the 10th: later days are not employed, and the teacher row is that of the 10th.
    TTeacherMonthInput ending = MonthOf(2026, 2);
    ending.ContractTo = Day(2026, 2, 10);
    TTeacherContract later = ending.Teachers[0];
    ending.Teachers[0].DateTo = Day(2026, 2, 5);
    later.Id = 12;
    later.DateFrom = Day(2026, 2, 6);
    ending.Teachers << later;
    TTeacherMonth m = ComputeTeacherMonth(ending);
    EXPECT_TRUE(m.Days[9].Employed);
    EXPECT_FALSE(m.Days[10].Employed);
    EXPECT_EQ(TeacherDayNote(m.Days[10]), U("bez umowy / danych nauczyciela"));
    EXPECT_EQ(m.Teacher.Id, 12);
    EXPECT_EQ(m.Weeks.size(), 3); // the week of 1 February and two more with employed days

    TTeacherMonthInput none = MonthOf(2025, 8);
    m = ComputeTeacherMonth(none);
    EXPECT_FALSE(m.HasTeacher);
    EXPECT_EQ(m.Days.size(), 31);
    EXPECT_TRUE(m.Weeks.isEmpty() && m.Warnings.isEmpty());
    none.Month = 13;
    EXPECT_TRUE(ComputeTeacherMonth(none).Days.isEmpty());
}

namespace {

class TeacherPayrollTest : public TPayrollRowsTest {
protected:
    TeacherPayrollTest()
    {
        Repo.CreateSchema();
        RegisterTeacherModule();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-09-01"), {}, 1, U("6000")});
    }
    ~TeacherPayrollTest() override { UnregisterTeacherModule(); }

    TTeacherContract SavedTeacher(TTeacherPayMonth APayMonth)
    {
        TTeacherContract t = NewTeacherContract(Company, Anna, AnnaContract, Day(2025, 9, 1));
        t.PayMonth = APayMonth;
        Store.SaveTeacher(t, U("anna"));
        TTeacherPlan p = NewTeacherPlan(Company, Anna, AnnaContract, Day(2025, 9, 1));
        for (int d = 1; d <= 5; ++d)
            p.Hours[d] = H(d == 4 ? "3.75" : d == 5 ? "3" : "4");
        Store.SavePlan(p, U("anna"));
        return t;
    }
    TPayrollItem Item(int AYear, int AMonth)
    {
        TPayrollItem item;
        item.Year = AYear;
        item.Month = AMonth;
        return item;
    }

    qint32 Anna = 0;
    qint32 AnnaContract = 0;
    TTeacherRepository Store{&Repo};
};

} // namespace

TEST_F(TeacherPayrollTest, AMonthsHoursArePaidOnThePayrollOfItsPayMonth)
{
    const TTeacherContract t = SavedTeacher(TTeacherPayMonth::tpmNext);
    const TEmploymentContract contract = Contract(AnnaContract);
    // February 2026: four weeks of 0,75 extra hours at 80,00; March has five Mondays, so its own hours differ.
    TPayComponents march = TTeacherRepository::PayrollComponentsProvider(Repo, Item(2026, 3), contract, true);
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].Kind, TPayComponentKind::pckTeacherExtraHours);
    EXPECT_EQ(march[0].Name, U("Godziny ponadwymiarowe - luty 2026 (3 godz. × 80,00 zł)"));
    EXPECT_EQ(march[0].Amount, H("240"));
    EXPECT_EQ(march[0].SourceId, t.Id);
    EXPECT_TRUE(TTeacherRepository::PayrollComponentsProvider(Repo, Item(2026, 3), contract, false).isEmpty());

    // The list itself: the registered provider puts the component on the main item.
    const qint32 list = AddPayroll(U("LP/3/2026"), 2026, 3, U("2026-03-31"));
    const TPayrollItem item = Repo.AddItem(list, AnnaContract, U("anna"));
    int found = 0;
    for (const TPayComponent& c : item.Components)
        if (c.Kind == TPayComponentKind::pckTeacherExtraHours) {
            ++found;
            EXPECT_EQ(c.Amount, H("240"));
        }
    EXPECT_EQ(found, 1);

    // Paid in the same month: March pays March.
    TTeacherContract same = t;
    Store.FindTeacher(t.Id, same);
    same.PayMonth = TTeacherPayMonth::tpmSame;
    Store.SaveTeacher(same, U("anna"));
    const TTeacherMonth own = Store.Month(AnnaContract, 2026, 3);
    march = TTeacherRepository::PayrollComponentsProvider(Repo, Item(2026, 3), contract, true);
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].Name, TeacherExtraHoursComponentText(own));
    EXPECT_EQ(march[0].Amount, own.ExtraAmount);
    EXPECT_TRUE(march[0].Name.contains(U("marzec 2026")));

    EXPECT_EQ(Store.CompanyMonth(Company, 2026, 2).size(), 1);
    EXPECT_EQ(Store.CompanyMonth(Company, 2025, 8).size(), 0);
    EXPECT_FALSE(Store.Month(987654, 2026, 2).HasTeacher);
}
