/*
 * Tests the yearly leave balance and the small formulas around it: hours in a leave day, pay for
 * unused leave, day rates and the start of the school year. CalcLeaveYear gets contracts, absence
 * days, adjustments, the year, the first year with data and the totals from before the program,
 * and returns the entitlement, the carry-over and the usage in hours. The carry-over depends on
 * the previous year's balance, so the first data year decides where that chain begins. The helpers
 * build contracts and absences with just the fields that the calculation needs here.
 */
#include "payroll/model/uPayrollLeave.h"

#include <gtest/gtest.h>

namespace {

TDateTime LtD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
Currency LtC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// An end date of 0 means an open contract. The defaults describe full time.
TLeaveContract LtContract(TDateTime AStart, TDateTime AEnd = 0, int ANum = 1, int ADen = 1)
{
    TLeaveContract c;
    c.StartDate = AStart;
    c.EndDate = AEnd;
    c.WorkTimeNumerator = ANum;
    c.WorkTimeDenominator = ADen;
    return c;
}

// The hours matter beyond their sum: a day with 0 hours counts neither as a day on demand nor as a
// carer's day.
TAbsenceDay LtDay(TDateTime ADate, TAbsenceKind AKind, const char* AHours)
{
    TAbsenceDay d;
    d.Date = ADate;
    d.Kind = AKind;
    d.Hours = LtC(AHours);
    return d;
}

TEST(PayrollLeaveTest, EntitlementOfTheYear)
{
    struct Case {
        const char* Name;
        TLeaveContract Contract;
        int Year;
        int BaseDays;
        const char* Hours;
        // Filled only in the year in which the ten years are reached; 0 in the years before and
        // after.
        TDateTime TenYears;
        const char* Rule;
    };
    // Ten years pass on 1 July 2025, and the whole of 2025 already gets 26 days, not a share from
    // July.
    TLeaveContract tenJuly = LtContract(LtD(2015, 7, 1));
    TLeaveContract half26 = tenJuly;
    // The fraction applies to days, then days become hours: 26 / 2 = 13 days, 104 hours.
    half26.WorkTimeDenominator = 2;
    TLeaveContract threeQuarters20 = LtContract(LtD(2024, 1, 1), 0, 3, 4);
    // 26 × 3/4 = 19.5 rounds up to 20 days, so 160 hours and not 156.
    TLeaveContract threeQuarters26 = LtContract(LtD(2010, 1, 1), 0, 3, 4);
    TLeaveContract march1 = LtContract(LtD(2025, 3, 1));
    // 120 earlier months are ten years, so the higher entitlement is reached on the day of hiring.
    march1.PriorMonths = 120;
    TLeaveContract march31 = march1;
    // A month begun counts as a full one: hired on the 1st or the 31st, the year has 10 months,
    // and 26 × 10/12 = 21.67 rounds up to 22 days, 176 hours.
    march31.StartDate = LtD(2025, 3, 31);
    TLeaveContract firstJob = LtContract(LtD(2025, 3, 15));
    // In a first job only full months count, so 15 March leaves 9: 20 × 9/12 = 15 days, 120 hours.
    firstJob.FirstJob = true;
    TLeaveContract norm420 = LtContract(LtD(2024, 1, 1));
    // A leave day is worth the daily norm, here 7 hours: 20 × 7 = 140.
    norm420.DailyNormMinutes = 420;
    TLeaveContract school = LtContract(LtD(2020, 10, 1));
    // The 8 years of schooling count towards the ten, so two years of work from 1 October 2020
    // complete them on 1 October 2022.
    school.EducationYears = 8;
    TLeaveContract special = LtContract(LtD(2000, 1, 1));
    // Special days replace the 20 or 26, whatever the length of service: 36 × 8 = 288.
    special.SpecialDays = 36;
    const Case cases[] = {
        {"ten years on 1 July", tenJuly, 2025, 26, "208", LtD(2025, 7, 1), "26 dni (staż co najmniej 10 lat)"},
        {"the year after", tenJuly, 2026, 26, "208", 0, "26 dni (staż co najmniej 10 lat)"},
        {"the year before", tenJuly, 2024, 20, "160", 0, "20 dni (staż poniżej 10 lat)"},
        {"26 at 1/2", half26, 2026, 26, "104", 0, "26 dni (staż co najmniej 10 lat); etat 1/2 - 13 dni"},
        {"20 at 3/4", threeQuarters20, 2025, 20, "120", 0, "20 dni (staż poniżej 10 lat); etat 3/4 - 15 dni"},
        {"26 at 3/4", threeQuarters26, 2025, 26, "160", 0, "26 dni (staż co najmniej 10 lat); etat 3/4 - 20 dni"},
        {"hired 1 March", march1, 2025, 26, "176", LtD(2025, 3, 1),
         "26 dni (staż co najmniej 10 lat); 10/12 roku - proporcjonalnie"},
        {"hired 31 March", march31, 2025, 26, "176", LtD(2025, 3, 31),
         "26 dni (staż co najmniej 10 lat); 10/12 roku - proporcjonalnie"},
        {"first job from 15 March", firstJob, 2025, 20, "120", 0,
         "20 dni (staż poniżej 10 lat); pierwsza praca - 9/12 (pełne miesiące pracy)"},
        {"norm of 420 minutes", norm420, 2025, 20, "140", 0,
         "20 dni (staż poniżej 10 lat); dzień urlopu 7 godz. 0 min (art. 154² § 4 KP)"},
        {"school years: two years of work", school, 2022, 26, "208", LtD(2022, 10, 1),
         "26 dni (staż co najmniej 10 lat)"},
        {"school years: before", school, 2021, 20, "160", 0, "20 dni (staż poniżej 10 lat)"},
        {"special days", special, 2025, 36, "288", 0, "36 dni roboczych (art. 64 ust. 3 KN)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first data year of 2000 is no earlier than any start here, and no absences are
        // passed, so only the entitlement is checked, not the carry-over.
        const TLeaveYear y = CalcLeaveYear({c.Contract}, {}, {}, c.Year, 2000, {});
        EXPECT_TRUE(y.Employed);
        EXPECT_EQ(y.BaseDays, c.BaseDays);
        EXPECT_EQ(y.EntitlementHours, LtC(c.Hours));
        EXPECT_EQ(y.TenYearsDate, c.TenYears);
        EXPECT_EQ(y.Rule, QString::fromUtf8(c.Rule));
    }
}

TEST(PayrollLeaveTest, CarryOverUsedAndAdjusted)
{
    const TLeaveContracts contracts = {LtContract(LtD(2024, 1, 1))};
    // Leave on demand is part of the annual leave and adds to the used hours. Child care, force
    // majeure and carer's leave have their own counters, and sickness touches none of them.
    const TAbsenceDays days = {
        LtDay(LtD(2024, 3, 4), TAbsenceKind::akLeave, "8"),
        LtDay(LtD(2024, 3, 5), TAbsenceKind::akLeaveOnDemand, "8"),
        LtDay(LtD(2024, 3, 6), TAbsenceKind::akLeaveOnDemand, "0"),
        LtDay(LtD(2024, 4, 1), TAbsenceKind::akChildCare, "4"),
        LtDay(LtD(2024, 4, 2), TAbsenceKind::akForceMajeure, "2"),
        LtDay(LtD(2024, 4, 3), TAbsenceKind::akCarerLeave, "8"),
        LtDay(LtD(2024, 4, 4), TAbsenceKind::akCarerLeave, "0"),
        LtDay(LtD(2024, 4, 5), TAbsenceKind::akSickness, "8"),
        LtDay(LtD(2025, 2, 3), TAbsenceKind::akLeave, "16"),
    };
    const TLeaveAdjustments adjustments = {{1, 1, 7, 2024, LtC("4"), {}, {}, 0, {}},
                                           {2, 1, 7, 2025, LtC("-2"), {}, {}, 0, {}}};
    // Usage from before the program: 24 hours of leave, 1 day on demand, and 1 each of child care,
    // force majeure and carer's leave.
    const TLeavePriors priors = {{2024, LtC("24"), 1, LtC("1"), LtC("1"), 1}};

    const TLeaveYear y24 = CalcLeaveYear(contracts, days, adjustments, 2024, 2024, priors);
    EXPECT_EQ(y24.CarryHours, Currency()); // the first data year carries nothing in
    EXPECT_EQ(y24.AdjustHours, LtC("4"));
    // 8 of leave, 8 on demand and 24 from the previous program.
    EXPECT_EQ(y24.UsedHours, LtC("40"));
    EXPECT_EQ(y24.PriorUsedHours, LtC("24"));
    EXPECT_TRUE(y24.HasPrior);
    EXPECT_EQ(y24.OnDemandDays, 2);
    EXPECT_EQ(y24.ChildCareHours, LtC("5"));
    EXPECT_EQ(y24.ForceMajeureHours, LtC("3"));
    EXPECT_EQ(y24.CarerDays, 2);
    // 160 of entitlement + 4 adjusted - 40 used = 124.
    EXPECT_EQ(y24.RemainingHours(), LtC("124"));
    EXPECT_EQ(y24.HoursToDays(y24.RemainingHours()), LtC("15.5"));

    const TLeaveYear y25 = CalcLeaveYear(contracts, days, adjustments, 2025, 2024, priors);
    EXPECT_EQ(y25.CarryHours, LtC("124"));
    // 124 carried + 160 - 2 adjusted = 282; the 16 hours used in 2025 then leave 266.
    EXPECT_EQ(y25.AvailableHours(), LtC("282"));
    EXPECT_EQ(y25.RemainingHours(), LtC("266"));
    EXPECT_FALSE(y25.HasPrior);

    // No data of the previous year in the program, or a break over New Year: nothing carries.
    EXPECT_EQ(CalcLeaveYear(contracts, days, adjustments, 2025, 2025, priors).CarryHours, Currency());
    // 31 December is the only day without a contract, and that is enough to stop the carry-over.
    const TLeaveContracts broken = {LtContract(LtD(2024, 1, 1), LtD(2024, 12, 30)), LtContract(LtD(2025, 1, 1))};
    EXPECT_EQ(CalcLeaveYear(broken, days, adjustments, 2025, 2024, priors).CarryHours, Currency());

    // A negative remainder carries as 0.
    const TAbsenceDays overused = {LtDay(LtD(2024, 5, 6), TAbsenceKind::akLeave, "200")};
    // The year itself shows the overuse, 160 - 200 = -40, but the next year does not start with
    // that debt.
    EXPECT_EQ(CalcLeaveYear(contracts, overused, {}, 2024, 2023, {}).RemainingHours(), LtC("-40"));
    EXPECT_EQ(CalcLeaveYear(contracts, overused, {}, 2025, 2023, {}).CarryHours, Currency());
}

TEST(PayrollLeaveTest, ContractOfTheYearAndEmployment)
{
    // Without a contract the result still carries the year that was asked for.
    EXPECT_FALSE(CalcLeaveYear({}, {}, {}, 2025, 2000, {}).Employed);
    EXPECT_EQ(CalcLeaveYear({}, {}, {}, 2025, 2000, {}).Year, 2025);

    // The contract ending latest in the year decides the fraction; both count for the months.
    const TLeaveContracts contracts = {LtContract(LtD(2025, 2, 1), LtD(2025, 4, 30)),
                                       LtContract(LtD(2025, 6, 10), 0, 1, 2)};
    const TLeaveYear y = CalcLeaveYear(contracts, {}, {}, 2025, 2000, {});
    EXPECT_EQ(y.WorkTimeNumerator, 1);
    EXPECT_EQ(y.WorkTimeDenominator, 2);
    EXPECT_EQ(y.Months, 10);
    EXPECT_EQ(LeaveMonthsEmployed(contracts, 2025), 10);
    EXPECT_EQ(y.EntitlementHours, LtC("72")); // 10 days at 1/2, 10/12 of them is 8.33 → 9 days
    EXPECT_TRUE(LeaveEmployedOn(contracts, LtD(2025, 4, 30)));
    EXPECT_FALSE(LeaveEmployedOn(contracts, LtD(2025, 5, 1)));
    // A year before the first contract is reported as not employed.
    EXPECT_FALSE(CalcLeaveYear(contracts, {}, {}, 2024, 2000, {}).Employed);

    // A fraction below 1 is taken as 1/1.
    EXPECT_EQ(CalcLeaveYear({LtContract(LtD(2025, 1, 1), 0, 0, 0)}, {}, {}, 2025, 2000, {}).EntitlementHours,
              LtC("160"));
}

TEST(PayrollLeaveTest, HolidayLeaveOfTeachers)
{
    TLeaveContract c = LtContract(LtD(2024, 9, 1));
    // The entitlement simply follows the hours used, so the remainder is 0 and nothing carries,
    // even though leave was taken in December of the year before.
    c.HolidayLeave = true;
    const TAbsenceDays days = {LtDay(LtD(2024, 12, 23), TAbsenceKind::akLeave, "8"),
                               LtDay(LtD(2025, 7, 1), TAbsenceKind::akLeave, "40")};
    const TLeaveYear y = CalcLeaveYear({c}, days, {}, 2025, 2024, {});
    EXPECT_TRUE(y.HolidayLeave);
    EXPECT_EQ(y.EntitlementHours, LtC("40"));
    EXPECT_EQ(y.CarryHours, Currency());
    EXPECT_EQ(y.RemainingHours(), Currency());
    EXPECT_EQ(y.Rule, QString::fromUtf8("urlop w czasie ferii szkolnych w wymiarze ich okresu (art. 64 ust. 1 KN); "
                                        "urlop uzupełniający do 8 tygodni (art. 66 ust. 1) - korekta urlopu"));
}

TEST(PayrollLeaveTest, DayHoursAndNorms)
{
    struct Case {
        int Minutes;
        int Num;
        int Den;
        const char* DayHours;
    };
    // A norm of 0 or above 480 minutes counts as 480, so 500 at 3/4 gives 6 hours and not 6.25. A
    // zero denominator counts as full time. Results of the full norm round to two places, 2.67,
    // those of a shorter one to four, 2.3333.
    const Case cases[] = {{480, 1, 1, "8"},  {420, 1, 1, "7"},      {0, 1, 2, "4"},     {500, 3, 4, "6"},
                          {480, 1, 3, "2.67"}, {420, 1, 3, "2.3333"}, {480, 1, 0, "8"}, {455, 1, 1, "7.5833"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Minutes * 100 + c.Num * 10 + c.Den);
        TLeaveYear y;
        y.DailyNormMinutes = c.Minutes;
        y.WorkTimeNumerator = c.Num;
        y.WorkTimeDenominator = c.Den;
        EXPECT_EQ(y.DayHours(), LtC(c.DayHours));
    }
    TLeaveContract c = LtContract(LtD(2024, 1, 1));
    c.DailyNormMinutes = 420;
    EXPECT_EQ(CalcLeaveYear({c}, {}, {}, 2025, 2000, {}).DayHours(), LtC("7.0000"));
    EXPECT_EQ(CalcLeaveYear({c}, {}, {}, 2025, 2000, {}).HoursToDays(LtC("140")), LtC("20"));
    // Leave days are days of the norm at any work time: a half-timer's 40 hours are 5 days, not 10 of 4 hours.
    TLeaveYear half;
    half.DailyNormMinutes = 480;
    half.WorkTimeNumerator = 1;
    half.WorkTimeDenominator = 2;
    EXPECT_EQ(half.DayHours(), LtC("4"));
    EXPECT_EQ(half.HoursToDays(LtC("40")), LtC("5"));
    TLeaveYear zero;
    zero.DailyNormMinutes = 480;
    zero.WorkTimeNumerator = 0;
    zero.WorkTimeDenominator = 1;
    // A zero fraction gives 0 days instead of dividing; the 1/1 fallback of CalcLeaveYear does not
    // apply to a year filled in by hand.
    EXPECT_EQ(zero.HoursToDays(LtC("8")), Currency());

    EXPECT_EQ(DailyNormHours(0), LtC("8"));
    EXPECT_EQ(DailyNormHours(480), LtC("8"));
    EXPECT_EQ(DailyNormHours(479), LtC("7.9833"));
    // The norm keeps four places: 1 / 60 = 0.0167, which two places would turn into 0.02.
    EXPECT_EQ(DailyNormHours(1), LtC("0.0167"));
}

TEST(PayrollLeaveTest, EquivalentAndTeachersHelpers)
{
    EXPECT_EQ(NormHoursBetween(LtD(2030, 1, 1), LtD(2030, 12, 31)), 2000); // 250 days, no Saturday holiday
    // 250 working days / 12 = 20.83, and half of it for half time. A denominator of 0 is taken as
    // full time.
    EXPECT_EQ(LeaveEquivalentCoefficient(2030, 1, 1), LtC("20.83"));
    EXPECT_EQ(LeaveEquivalentCoefficient(2030, 1, 2), LtC("10.42"));
    EXPECT_EQ(LeaveEquivalentCoefficient(2030, 1, 0), LtC("20.83"));

    // 6 000,00 / 20.83 = 288.05 a day, / 8 = 36.01 an hour, × 20 hours.
    EXPECT_EQ(LeaveEquivalent(LtC("6000"), 2030, 1, 1, LtC("20"), 480), LtC("720.2"));
    // A 420-minute norm: 288.05 / 7 = 41.15 an hour.
    EXPECT_EQ(LeaveEquivalent(LtC("6000"), 2030, 1, 1, LtC("14"), 420), LtC("576.1"));
    EXPECT_EQ(LeaveEquivalent(LtC("6000"), 2030, 1, 1, Currency(), 480), Currency());
    // No hours or a negative base gives 0, so the equivalent never becomes a charge.
    EXPECT_EQ(LeaveEquivalent(LtC("-1"), 2030, 1, 1, LtC("8"), 480), Currency());

    // The flag chooses between 30 and 21 days, so 1000 gives 33.33 or 47.62 a day.
    EXPECT_EQ(LeaveDayDivisor(true), 30);
    EXPECT_EQ(LeaveDayDivisor(false), 21);
    EXPECT_EQ(LeaveDayRate(LtC("1000"), false), LtC("47.62"));
    EXPECT_EQ(LeaveDayRate(LtC("1000"), true), LtC("33.33"));
    EXPECT_EQ(LeaveDayRate(Currency(), true), Currency());

    // The average, 150.005, is not rounded before it is multiplied: × 1.5 is 225.0075, so 225.01.
    // Rounded first to 150.01 it would give 225.02. An empty list gives 0 and no division.
    EXPECT_EQ(AverageTimes({LtC("100"), LtC("200.01")}, LtC("1.5")), LtC("225.01"));
    EXPECT_EQ(AverageTimes({}, LtC("1")), Currency());
    EXPECT_EQ(AverageTimes({LtC("100")}, Currency()), Currency());

    EXPECT_EQ(SchoolYearStart(LtD(2025, 9, 1)), LtD(2025, 9, 1));
    // The school year turns on 1 September, so 31 August still belongs to the one begun the year
    // before.
    EXPECT_EQ(SchoolYearStart(LtD(2025, 8, 31)), LtD(2024, 9, 1));
    EXPECT_EQ(SchoolYearStart(LtD(2026, 1, 15)), LtD(2025, 9, 1));
}

} // namespace
