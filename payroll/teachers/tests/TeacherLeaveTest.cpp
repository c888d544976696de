// The teachers' leave rules in the payroll, by hand: the entitlement kind, the leave pay of each day from the
// averages of the school year, and the equivalent; contracts without teacher data keep the payroll's values.
// Averages come from paid substitutions of September at 80,00 an hour (6 000,00 on a load of 18).

#include "payroll/teachers/tests/TeacherTestSupport.h"
#include "payroll/teachers/uTeacherLeaveRules.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/storage/uPayrollExtensions.h"
#include "payroll/storage/uPayrollRepository.h"

namespace {

const bool GTeacherLeaveSteps = (RegisterTeacherMigrations(), true);

class TeacherLeaveTest : public TPayrollRowsTest {
protected:
    TeacherLeaveTest()
    {
        Repo.CreateSchema();
        Anna = AddPerson(U("Nowak"), U("Anna"));
    }

    // A contract from 1 September 2025 with teacher data, and September's paid substitutions of AHours each.
    qint32 Teacher(TTeacherSchool ASchool, std::initializer_list<const char*> AHours, const QString& AEnd = {}, int ANumerator = 1,
                   int ADenominator = 1, TTeacherPensumChange AChange = TTeacherPensumChange::tpcNone)
    {
        const qint32 contract = AddContract(Anna, {QStringLiteral("UP/%1/2025").arg(++FContracts), U("2025-09-01"), AEnd, 1,
                                                   ANumerator == 1 && ADenominator == 1 ? U("6000") : U("3000"), ANumerator, ADenominator});
        TTeacherContract t = NewTeacherContract(Company, Anna, contract, Day(2025, 9, 1));
        t.School = ASchool;
        t.PensumChange = AChange;
        if (AChange == TTeacherPensumChange::tpcReduced) {
            t.Pensum = H("5");
            t.ChangeBasis = U("dyrektor");
        }
        Store.SaveTeacher(t, U("anna"));
        int day = 1;
        for (const char* hours : AHours) {
            TTeacherSubstitution s = NewTeacherSubstitution(Company, Anna, contract, Day(2025, 9, ++day));
            s.Hours = H(hours);
            Store.SaveSubstitution(s, U("anna"));
        }
        return contract;
    }
    static TAbsenceDays Leave(qint32 AAbsenceId, TDateTime AFrom, TDateTime ATo, const char* AHours = "8")
    {
        TAbsenceDays days;
        for (TDateTime d = AFrom; d <= ATo; d += 1) {
            TAbsenceDay day;
            day.Date = d;
            day.AbsenceId = AAbsenceId;
            day.Kind = TAbsenceKind::akLeave;
            day.Pay = TAbsencePay::apPaidLeave;
            day.Hours = H(AHours);
            day.DailyPay = H("1");
            days << day;
        }
        return days;
    }

    qint32 Anna = 0;
    TTeacherRepository Store{&Repo};

private:
    int FContracts = 10;
};

} // namespace

TEST_F(TeacherLeaveTest, TheEntitlementFollowsTheSchoolAndTheLoad)
{
    const struct {
        const char* Case;
        TTeacherSchool School;
        TTeacherPensumChange Change;
        bool HolidayLeave;
        int SpecialDays;
    } cases[] = {
        {"holidays", TTeacherSchool::tsHolidays, TTeacherPensumChange::tpcNone, true, 0},
        {"head post", TTeacherSchool::tsHolidays, TTeacherPensumChange::tpcReduced, false, 35},
        {"no holidays", TTeacherSchool::tsNoHolidays, TTeacherPensumChange::tpcNone, false, 35},
    };
    for (const auto& c : cases) {
        Exec(U("DELETE FROM nauczyciel_umowa"));
        const TEmploymentContract contract = Contract(Teacher(c.School, {}, {}, 1, 1, c.Change));
        TLeaveContract leave;
        leave.SpecialDays = 99;
        TeacherLeaveContract(Repo, contract, leave);
        EXPECT_EQ(leave.HolidayLeave, c.HolidayLeave) << c.Case;
        EXPECT_EQ(leave.SpecialDays, c.SpecialDays) << c.Case;
    }

    // An ended contract: the row of its last day, or the latest row when none is in force then.
    const qint32 ended = AddContract(Anna, {U("UP/2/2025"), U("2025-09-01"), U("2026-06-30")});
    TTeacherContract first = NewTeacherContract(Company, Anna, ended, Day(2025, 9, 1));
    first.DateTo = Day(2025, 12, 31);
    Store.SaveTeacher(first, U("anna"));
    TTeacherContract later = NewTeacherContract(Company, Anna, ended, Day(2026, 1, 1));
    later.DateTo = Day(2026, 5, 31);
    later.School = TTeacherSchool::tsNoHolidays;
    Store.SaveTeacher(later, U("anna"));
    TLeaveContract leave;
    TeacherLeaveContract(Repo, Contract(ended), leave);
    EXPECT_FALSE(leave.HolidayLeave);
    TTeacherContract row;
    EXPECT_TRUE(TeacherContractOn(Store.ContractTeachers(ended), ended, Day(2025, 10, 1), row));
    EXPECT_EQ(row.Id, first.Id);
    EXPECT_TRUE(TeacherContractOn(Store.ContractTeachers(ended), ended, Day(2026, 6, 30), row));
    EXPECT_EQ(row.Id, later.Id);
    EXPECT_FALSE(TeacherContractOn(Store.ContractTeachers(ended), ended + 1, Day(2026, 6, 30), row));
    EXPECT_EQ(row.Id, 0);

    // A contract without teacher data keeps the payroll's values.
    const TEmploymentContract plain = Contract(AddContract(AddPerson(U("Lis"), U("Jan")), {U("UP/3/2025"), U("2025-09-01"), U("2025-12-31")}));
    TLeaveContract own;
    own.HolidayLeave = true;
    own.SpecialDays = 7;
    TeacherLeaveContract(Repo, plain, own);
    EXPECT_TRUE(own.HolidayLeave);
    EXPECT_EQ(own.SpecialDays, 7);
    Currency amount = H("5");
    EXPECT_FALSE(TeacherLeaveEquivalent(Repo, plain, 2025, H("4000"), H("40"), amount));
    EXPECT_EQ(amount, Currency());
}

TEST_F(TeacherLeaveTest, AveragesOfTheSchoolYearBeforeTheLeavesMonth)
{
    const qint32 contract = Teacher(TTeacherSchool::tsHolidays, {"6.25", "6.25"});
    const TTeacherLeaveAverages october = Store.LeaveAverages(contract, Day(2025, 10, 10));
    EXPECT_EQ(october.Months, 1);
    EXPECT_EQ(october.Hours, H("12.5"));
    EXPECT_EQ(october.HourRate, H("80"));
    EXPECT_EQ(october.HoursPay, H("1000"));
    EXPECT_EQ(TeacherLeaveAveragesTotal(october), H("1000"));
    EXPECT_EQ(Store.LeaveVariablePay(contract, Day(2025, 10, 10)), H("1000"));
    const TTeacherLeaveAverages september = Store.LeaveAverages(contract, Day(2025, 9, 20));
    EXPECT_EQ(september.Months, 0);
    EXPECT_EQ(september.HoursPay + september.HourRate + september.Hours, Currency());
    EXPECT_EQ(Store.LeaveAverages(987654, Day(2025, 10, 10)).Months, 0);

    // Two months of 12,5 and 0 hours at 80,00 with 301,00 of other pay: 500,00 and 150,50.
    const TTeacherLeaveAverages two = MakeTeacherLeaveAverages({H("12.5"), Currency()}, H("80"), H("301"));
    EXPECT_EQ(two.HoursPay, H("500"));
    EXPECT_EQ(two.OtherPay, H("150.5"));
    EXPECT_EQ(TeacherLeaveAveragesTotal(two), H("650.5"));
    EXPECT_EQ(MakeTeacherLeaveAverages({}, H("80"), H("301")).OtherPay, Currency());
}

TEST_F(TeacherLeaveTest, LeavePayOfEachDay)
{
    // Holiday leave, A = 1 000,00: all 31 days of October give 32,26 and 32,20 on the last; ten days 33,33.
    const qint32 contract = Teacher(TTeacherSchool::tsHolidays, {"6.25", "6.25"});
    TAbsenceDays october = Leave(1, Day(2025, 10, 1), Day(2025, 10, 31));
    TeacherLeavePay(Repo, Anna, october);
    Currency total;
    for (const TAbsenceDay& d : october)
        total += d.DailyPay;
    EXPECT_EQ(october[0].DailyPay, H("32.26"));
    EXPECT_EQ(october[29].DailyPay, H("32.26"));
    EXPECT_EQ(october[30].DailyPay, H("32.2"));
    EXPECT_EQ(total, H("1000"));
    EXPECT_EQ(october[0].HourRate, H("4.03")); // 32,26 / 8

    // Into the next month: November's days keep October's A (averages of September only).
    TAbsenceDays across = Leave(2, Day(2025, 10, 27), Day(2025, 11, 5));
    TeacherLeavePay(Repo, Anna, across);
    EXPECT_EQ(across.first().DailyPay, H("33.33"));
    EXPECT_EQ(across.last().DailyPay, H("33.33"));
    EXPECT_EQ(TeacherLeaveAveragesTotal(Store.LeaveAverages(contract, Day(2025, 11, 1))),
              H("500"));

    // A day that is not paid leave keeps its values.
    TAbsenceDays sick = Leave(3, Day(2025, 10, 6), Day(2025, 10, 6));
    sick[0].Kind = TAbsenceKind::akSickness;
    sick[0].Pay = TAbsencePay::apEmployer;
    TeacherLeavePay(Repo, Anna, sick);
    EXPECT_EQ(sick[0].DailyPay, H("1"));
}

TEST_F(TeacherLeaveTest, LeavePayWithoutHolidayLeaveAndOfOtherPersons)
{
    // A = 2 100,00: 100,00 for an 8-hour day (12,50 an hour), 0 for a day of 0 hours.
    Teacher(TTeacherSchool::tsNoHolidays, {"8.75", "8.75", "8.75"});
    TAbsenceDays days = Leave(1, Day(2025, 10, 6), Day(2025, 10, 6));
    days << Leave(1, Day(2025, 10, 11), Day(2025, 10, 11), "0");
    TeacherLeavePay(Repo, Anna, days);
    EXPECT_EQ(days[0].DailyPay, H("100"));
    EXPECT_EQ(days[0].HourRate, H("12.5"));
    EXPECT_EQ(days[1].DailyPay, Currency());
    EXPECT_EQ(days[1].HourRate, Currency());

    const qint32 jan = AddPerson(U("Lis"), U("Jan"));
    TAbsenceDays his = Leave(4, Day(2025, 10, 6), Day(2025, 10, 7));
    TeacherLeavePay(Repo, jan, his);
    EXPECT_EQ(his[0].DailyPay, H("1"));
}

TEST_F(TeacherLeaveTest, TheEquivalentOfLeaveNotTaken)
{
    // Full time without holiday leave, averages 200,00 and salary 4 000,00: 4 200,00 / 21 = 200,00 a day.
    const TEmploymentContract full = Contract(Teacher(TTeacherSchool::tsNoHolidays, {"2.5"}, U("2025-10-31")));
    Currency amount;
    ASSERT_TRUE(TeacherLeaveEquivalent(Repo, full, 2025, H("4000"), H("40"), amount));
    EXPECT_EQ(amount, H("1000")); // 5 days
    ASSERT_TRUE(TeacherLeaveEquivalent(Repo, full, 2025, H("4000"), H("400"), amount));
    EXPECT_EQ(amount, H("7000")); // capped at 35 days

    // Half time: 4 hours a day, 20 hours are 5 days.
    Exec(U("DELETE FROM nauczyciel_zastepstwo"));
    Exec(U("DELETE FROM nauczyciel_umowa"));
    const TEmploymentContract half = Contract(Teacher(TTeacherSchool::tsNoHolidays, {"2.5"}, U("2025-10-31"), 1, 2));
    ASSERT_TRUE(TeacherLeaveEquivalent(Repo, half, 2025, H("4000"), H("20"), amount));
    EXPECT_EQ(amount, H("1000"));

    // With holiday leave the day is a thirtieth and the cap 56 days: (4 000,00 + 200,00) / 30 = 140,00.
    Exec(U("UPDATE nauczyciel_umowa SET szkola = 1"));
    ASSERT_TRUE(TeacherLeaveEquivalent(Repo, half, 2025, H("4000"), H("400"), amount));
    EXPECT_EQ(amount, H("7840")); // 56 × 140,00

    // No end date: the payroll's own equivalent.
    Exec(U("UPDATE umowa_o_prace SET data_zakonczenia = NULL"));
    EXPECT_FALSE(TeacherLeaveEquivalent(Repo, Contract(half.Id), 2025, H("4000"), H("20"), amount));
}

TEST_F(TeacherLeaveTest, TheModuleInstallsAndRemovesTheRules)
{
    const qint32 contract = Teacher(TTeacherSchool::tsNoHolidays, {});
    const TEmploymentContracts contracts{Contract(contract)};
    RegisterTeacherModule();
    EXPECT_TRUE(TPayrollExtensions::Global().LeaveContract && TPayrollExtensions::Global().LeavePay && TPayrollExtensions::Global().LeaveEquivalent);
    // The payroll's own leave data of the contract now carry the teacher's 35 days.
    EXPECT_EQ(Repo.LeaveContracts(contracts).value(0).SpecialDays, 35);
    UnregisterTeacherModule();
    EXPECT_EQ(Repo.LeaveContracts(contracts).value(0).SpecialDays, 0);
    EXPECT_FALSE(TPayrollExtensions::Global().LeaveContract || TPayrollExtensions::Global().LeavePay || TPayrollExtensions::Global().LeaveEquivalent);
}
