// Holiday leave in the school holidays: the days of one holiday period classified and the free ones as runs,
// the year's balance with its supplementary leave and warnings, and the leave entered for the whole school.

#include "payroll/teachers/tests/TeacherTestSupport.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/storage/uPayrollRepository.h"
#include "platform/testing/MessageOf.h"

namespace {

// Runs while the program's static objects are set up, before a test body, so the teacher
// migrations are registered by the time the fixture's constructor calls CreateSchema. The comma
// expression only gives the call a value to initialise a constant with.
const bool GTeacherHolidaySteps = (RegisterTeacherMigrations(), true);

// An end date of 0 leaves the period open: the tests below expect days well after AFrom to count
// as eligible.
TTeacherHolidayInput EligibleFrom(TDateTime AFrom)
{
    TTeacherHolidayInput in;
    in.Eligible << TTeacherPeriod{AFrom, 0};
    return in;
}

TTeacherFreeDay HolidaysOf(TDateTime AFrom, TDateTime ATo)
{
    TTeacherFreeDay d = NewTeacherFreeDay(1, AFrom, ATo);
    d.Kind = TTeacherFreeDayKind::fdkHolidays;
    d.Description = U("Ferie zimowe");
    return d;
}

// Prints days of the month without the month, so an expected text is clear only beside the period
// asked for: "30-31" below means January because that period starts on 30 January.
QString RangesText(const TTeacherPeriods& ARanges)
{
    QStringList parts;
    for (const TTeacherPeriod& p : ARanges)
        parts << QStringLiteral("%1-%2").arg(ToQDate(p.DateFrom).day()).arg(ToQDate(p.DateTo).day());
    return parts.join(u' ');
}

} // namespace

TEST(TeacherHolidayRulesTest, ThePeriodsDaysClassifiedAndTheFreeOnesAsRuns)
{
    TTeacherHolidayInput in = EligibleFrom(Day(2025, 9, 1));
    in.Absences << TTeacherAbsenceDay{Day(2026, 2, 6), true, U("Zwolnienie lekarskie"), TAbsenceKind::akSickness}
                << TTeacherAbsenceDay{Day(2026, 2, 7), true, U("Zwolnienie lekarskie"), TAbsenceKind::akSickness};
    // Both ends count, so 1 to 12 February is 12 days. The sickness on the 6th and 7th takes out 2
    // and splits the remaining 10 into two runs of five.
    TTeacherHolidayPeriod p = TeacherHolidayPeriodOf(in, Day(2026, 2, 1), Day(2026, 2, 12));
    EXPECT_EQ(RangesText(p.Ranges), U("1-5 8-12"));
    EXPECT_EQ(p.Days, 12);
    EXPECT_EQ(p.SupplementaryDays, 2);
    EXPECT_EQ(TeacherHolidayPeriodRangeDays(p), 10);

    // Work and sickness on one day count as work; leave already entered, another absence, an approved month.
    in.WorkDays << Day(2026, 2, 6);
    in.Absences << TTeacherAbsenceDay{Day(2026, 2, 9), true, U("Urlop"), TAbsenceKind::akLeave}
                << TTeacherAbsenceDay{Day(2026, 2, 10), true, U("Opieka"), TAbsenceKind::akCare};
    // The key is year * 12 + month with January as 0, so the 1 here is February and January stays
    // free.
    in.ApprovedMonths << 2026 * 12 + 1;
    // The 14 days split without overlap: 1 of work, 1 of sickness, 1 of leave, 1 other, 8 blocked
    // and 2 free. The 6th, 7th, 9th and 10th keep their own class although February is approved;
    // the block takes just the days that would otherwise be free.
    p = TeacherHolidayPeriodOf(in, Day(2026, 1, 30), Day(2026, 2, 12));
    EXPECT_EQ(p.WorkDays, 1);
    EXPECT_EQ(p.SupplementaryDays, 1);
    EXPECT_EQ(p.LeaveDays, 1);
    EXPECT_EQ(p.OtherDays, 1);
    EXPECT_EQ(p.BlockedDays, 8); // 1-5, 8, 11 and 12 February
    EXPECT_EQ(RangesText(p.Ranges), U("30-31"));

    // Data starting in the middle of the holidays count from their start.
    p = TeacherHolidayPeriodOf(EligibleFrom(Day(2026, 2, 4)), Day(2026, 2, 1), Day(2026, 2, 12));
    EXPECT_EQ(p.Days, 9);
    EXPECT_EQ(RangesText(p.Ranges), U("4-12"));

    // Class 0 is counted as leave, class 1 is lost to the supplementary leave and class 2 goes to
    // the other days, as the sickness, leave and care days above show.
    const struct {
        TAbsenceKind Kind;
        int Class;
    } classes[] = {{TAbsenceKind::akLeave, 0}, {TAbsenceKind::akLeaveOnDemand, 0}, {TAbsenceKind::akSickness, 1}, {TAbsenceKind::akMaternity, 1},
                   {TAbsenceKind::akRehabilitation, 1}, {TAbsenceKind::akHealthLeave, 1}, {TAbsenceKind::akUnexcused, 2}, {TAbsenceKind::akCare, 2}};
    for (const auto& c : classes)
        EXPECT_EQ(TeacherAbsenceClass(c.Kind), c.Class) << int(c.Kind);
}

TEST(TeacherHolidayRulesTest, TheYearsBalance)
{
    // Sixty days of holidays: 20 lost to sickness and 40 of leave give 16 days of supplementary leave.
    TTeacherHolidayInput in = EligibleFrom(Day(2025, 9, 1));
    // Two periods of 30 days make the 60. The sickness falls wholly in the July one, which leaves
    // January untouched for the work days added later.
    in.Holidays << HolidaysOf(Day(2026, 1, 1), Day(2026, 1, 30)) << HolidaysOf(Day(2026, 7, 1), Day(2026, 7, 30));
    for (int d = 1; d <= 20; ++d)
        in.Absences << TTeacherAbsenceDay{Day(2026, 7, d), true, U("Zwolnienie lekarskie"), TAbsenceKind::akSickness};
    // Leave outside the holidays, ten days of it.
    for (int d = 1; d <= 10; ++d)
        in.Absences << TTeacherAbsenceDay{Day(2026, 3, d), true, U("Urlop"), TAbsenceKind::akLeave};
    TTeacherHolidayYear y = TeacherHolidayYearOf(in, 2026);
    EXPECT_EQ(y.HolidayDays, 60);
    EXPECT_EQ(y.LostDays, 20);
    EXPECT_EQ(y.LeaveDays, 40);
    // 56 days (eight weeks) less the 40 of leave in the holidays gives 16; the 10 March days use
    // part of it and leave 6.
    EXPECT_EQ(y.Supplementary, 16);
    EXPECT_EQ(y.SupplementaryUsed, 10);
    EXPECT_EQ(TeacherHolidayYearSupplementaryLeft(y), 6);
    EXPECT_TRUE(y.Warnings.isEmpty());

    // Eight days of work in the holidays.
    for (int d = 21; d <= 28; ++d)
        in.WorkDays << Day(2026, 1, d);
    for (int d = 11; d <= 30; ++d)
        in.Absences << TTeacherAbsenceDay{Day(2026, 3, d), true, U("Urlop"), TAbsenceKind::akLeave};
    // The eight work days lower the leave in the holidays from 40 to 32. 56 - 32 would be 24, but
    // the expected entitlement is 20, the number of sick days.
    y = TeacherHolidayYearOf(in, 2026);
    EXPECT_EQ(y.WorkDays, 8);
    // 32 days of leave in the holidays now, 20 of supplementary leave against 30 taken outside them.
    ASSERT_EQ(y.Warnings.size(), 3);
    EXPECT_EQ(y.Warnings[0], U("Praca w czasie ferii w 2026 r.: 8 dni - łącznie najwyżej 7 dni (art. 64 ust. 2 KN)."));
    EXPECT_TRUE(y.Warnings[1].startsWith(U("Urlop wypoczynkowy poza feriami w 2026 r.: 30 dni, a urlop uzupełniający przysługuje w wymiarze 20 dni")));
    // 32 + 30 = 62 days, above the 56 allowed. This sum is tested apart from the supplementary
    // limit, so both warnings appear.
    EXPECT_EQ(y.Warnings[2], U("Urlop w ferie (32 dni) i poza feriami (30 dni) w 2026 r. łącznie ponad 8 tygodni (56 dni - art. 66 ust. 1 KN)."));
    // A year beyond four digits is expected to give an empty balance, not an exception.
    EXPECT_EQ(TeacherHolidayYearOf(in, 10000).HolidayDays, 0);
}

namespace {

// Gives each test a fresh fixture with one teacher on one contract from 1 September 2025. The
// schema comes first, then person and contract, because the teacher record needs both ids.
class TeacherHolidayTest : public TPayrollRowsTest {
protected:
    TeacherHolidayTest()
    {
        Repo.CreateSchema();
        Anna = AddPerson(U("Nowak"), U("Anna"));
        AnnaContract = AddContract(Anna, {U("UP/1/2025"), U("2025-09-01")});
        TTeacherContract t = NewTeacherContract(Company, Anna, AnnaContract, Day(2025, 9, 1));
        Store.SaveTeacher(t, U("anna"));
    }
    // Stores 1 to 12 February 2026 under the given kind. The returned record carries the Id set by
    // saving, which the tests pass on to the preview and the entry of leave.
    TTeacherFreeDay Saved(TTeacherFreeDayKind AKind)
    {
        TTeacherFreeDay d = NewTeacherFreeDay(Company, Day(2026, 2, 1), Day(2026, 2, 12));
        d.Kind = AKind;
        d.Description = U("Ferie zimowe");
        Store.SaveFreeDay(d, U("anna"));
        return d;
    }

    qint32 Anna = 0;
    qint32 AnnaContract = 0;
    // Repo belongs to the base class, so it is constructed before Store takes its address and
    // outlives it.
    TTeacherRepository Store{&Repo};
};

} // namespace

TEST_F(TeacherHolidayTest, LeaveIsEnteredInTheFreeRangesOfTheHolidays)
{
    const TTeacherFreeDay winter = Saved(TTeacherFreeDayKind::fdkHolidays);
    TAbsence sick = NewAbsence(Company, Anna, TAbsenceKind::akSickness, Day(2026, 2, 6), Day(2026, 2, 7));
    Repo.SaveAbsence(sick, U("anna"));
    // A second contract of the same person adds its number once.
    const qint32 second = AddContract(Anna, {U("UP/2/2025"), U("2025-09-01")});
    TTeacherContract t = NewTeacherContract(Company, Anna, second, Day(2025, 9, 1));
    Store.SaveTeacher(t, U("anna"));
    // Rows are per person, not per contract: two contracts still give one row, so the leave is not
    // entered twice.
    const TTeacherHolidayRows rows = Store.HolidayPreview(Company, winter.Id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ContractNumbers, U("UP/1/2025, UP/2/2025"));
    EXPECT_EQ(RangesText(rows[0].Period.Ranges), U("1-5 8-12"));

    // One absence is saved per free run, 1-5 and 8-12 February, five days each.
    const TTeacherHolidayApply applied = Store.ApplyHolidayLeave(Company, winter.Id, U("anna"));
    EXPECT_EQ(applied.Persons, 1);
    EXPECT_EQ(applied.Absences, 2);
    EXPECT_EQ(applied.Days, 10);
    EXPECT_TRUE(applied.Errors.isEmpty()) << applied.Errors.join(u'\n').toStdString();
    int leaves = 0;
    // Counts the stored absences instead of relying on the returned totals; the sickness is in the
    // same list and is passed over by its kind.
    for (const TAbsence& a : Repo.GetAbsences(Company, Anna, 0, 0))
        if (a.Kind == TAbsenceKind::akLeave) {
            ++leaves;
            EXPECT_TRUE(a.Notes.startsWith(U("Urlop w czasie ferii (art. 64 ust. 1 KN): Ferie zimowe (01.02.2026 - 12.02.2026)"))) << a.Notes.toStdString();
        }
    EXPECT_EQ(leaves, 2);
    // Entered once: a second run finds nothing free.
    EXPECT_EQ(Store.ApplyHolidayLeave(Company, winter.Id, U("anna")).Absences, 0);
    EXPECT_EQ(Store.HolidayYear(Company, Anna, 2026).LeaveDays, 10);
}

TEST_F(TeacherHolidayTest, OnlyHolidaysTakeLeaveAndApprovedMonthsAreBlocked)
{
    const TTeacherFreeDay brk = Saved(TTeacherFreeDayKind::fdkBreak);
    EXPECT_TRUE(Store.HolidayPreview(Company, brk.Id).isEmpty());
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.ApplyHolidayLeave(Company, brk.Id, U("anna")); }),
              U("Urlop wpisuje się tylko w ferie (rodzaj dni bez zajęć „ferie”) - przerwy świąteczne i dni wolne od zajęć nie są feriami "
                "(art. 64 ust. 1 KN)."));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.ApplyHolidayLeave(Company, 987654, U("anna")); }),
              U("Nie znaleziono ferii - mogły zostać usunięte."));

    // The copy keeps the Id of the break, so saving it turns the same record into holidays and the
    // calls below find it under that Id.
    TTeacherFreeDay winter = brk;
    winter.Kind = TTeacherFreeDayKind::fdkHolidays;
    Store.SaveFreeDay(winter, U("anna"));
    const qint32 february = AddPayroll(U("LP/2/2026"), 2026, 2, U("2026-02-28"), 2);
    // With Anna's contract on the February list, all 12 days of the period are blocked and no run
    // is left to enter.
    ItemOn(february, AnnaContract);
    const TTeacherHolidayRows rows = Store.HolidayPreview(Company, winter.Id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Period.BlockedDays, 12);
    EXPECT_TRUE(rows[0].Period.Ranges.isEmpty());
    EXPECT_EQ(Store.ApplyHolidayLeave(Company, winter.Id, U("anna")).Absences, 0);

    // Work on eight days of the holidays warns; the add right is needed before anything.
    for (int d = 2; d <= 9; ++d) {
        // One entry of four hours per day from the 2nd to the 9th. The limit counts days, not
        // hours, so these make 8 against 7.
        TTeacherEntry e = NewTeacherEntry(Company, Anna, AnnaContract, Day(2026, 2, d), TTeacherEntryKind::tekHolidayWork);
        e.Hours = H("4");
        Store.SaveEntry(e, U("anna"));
    }
    EXPECT_EQ(Store.HolidayWorkWarning(Company, Anna, 2026), U("Praca w czasie ferii w 2026 r.: 8 dni - łącznie najwyżej 7 dni (art. 64 ust. 2 KN)."));
    EXPECT_EQ(Store.HolidayWorkWarning(Company, Anna, 2025), QString());
    // Signing in with viewing rights comes last, since the steps above have to save. The refusal
    // is expected although the blocked month leaves nothing to enter, so the right is checked
    // before the free days are.
    SignInWith({U("EMPLOYMENT_CONTRACTS:podglad")});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.ApplyHolidayLeave(Company, winter.Id, U("anna")); }), NoPermissionMessage(TUserPermission::upAdd));
}

TEST_F(TeacherHolidayTest, ARefusedRangeIsListedAndTheOthersStay)
{
    // Holidays of February and March around a sickness: the first range fits the year's 20 days of leave, the
    // second of eight weeks does not, and the payroll refuses it alone.
    TTeacherFreeDay winter = NewTeacherFreeDay(Company, Day(2026, 2, 2), Day(2026, 3, 31));
    winter.Kind = TTeacherFreeDayKind::fdkHolidays;
    winter.Description = U("Ferie zimowe");
    Store.SaveFreeDay(winter, U("anna"));
    // Splits the holidays into 2-6 February, five days, and 9 February to 31 March. The second run
    // has 37 weekdays, or 51 calendar days, against the 15 left of the year's 20.
    TAbsence sick = NewAbsence(Company, Anna, TAbsenceKind::akSickness, Day(2026, 2, 7), Day(2026, 2, 8));
    Repo.SaveAbsence(sick, U("anna"));
    const TTeacherHolidayApply applied = Store.ApplyHolidayLeave(Company, winter.Id, U("anna"));
    // The person still counts, and the first run stays saved: a refusal adds a message for its own
    // range and does not undo the others.
    EXPECT_EQ(applied.Persons, 1);
    EXPECT_EQ(applied.Absences, 1);
    EXPECT_EQ(applied.Days, 5);
    // Stops the test here if the list has another size, so the index below stays in range.
    ASSERT_EQ(applied.Errors.size(), 1);
    EXPECT_TRUE(applied.Errors[0].startsWith(U("Nowak Anna (09.02.2026 - 31.03.2026): Urlop wypoczynkowy w 2026 r. przekracza wymiar")))
        << applied.Errors[0].toStdString();
}
