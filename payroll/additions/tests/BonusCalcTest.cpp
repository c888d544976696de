/*
 * Checks the bonus arithmetic on values built in memory, with no store behind it. Type, ThreeSteps
 * and Grant build small inputs that a test then adjusts, and ComputeBonus receives salary, sales,
 * absence days and period days as ready numbers. Counting absence days and sharing a sales entry
 * over a period are therefore tested separately, as are the component's name and its place in the
 * sickness base. The tables name each row, and the name is printed when its expectation fails.
 */
#include "payroll/additions/uPayrollBonusCalc.h"

#include "payroll/additions/tests/BonusTestValues.h"

#include <gtest/gtest.h>

namespace bonustest {

namespace {

// The absence kinds are emptied so that absence cannot change an amount until a test adds kinds.
// Settings not assigned here keep what New gives them.
TBonusType Type(TBonusMethod AMethod, const char* AValue = "0")
{
    TBonusType t = TBonusType::New(1);
    t.Name = QStringLiteral("Premia");
    t.Method = AMethod;
    t.Value = M(AValue);
    t.AbsenceKinds = {};
    return t;
}

// The thresholds are out of order on purpose: the expected results hold only if the calculation
// finds the right step whatever the order of the list.
TBonusType ThreeSteps(TBonusSalesMode AMode)
{
    TBonusType t = Type(TBonusMethod::bmSales);
    t.SalesMode = AMode;
    t.Thresholds = {{M("20000"), M("3")}, {M("0"), M("1")}, {M("10000"), M("2")}};
    return t;
}

// A zero amount leaves the type's value in force. A nonzero one replaces it, as money or as a
// percentage according to the method: 15 on a 10% type gives 900 from 6000.
TBonusGrant Grant(TDateTime AFrom, TDateTime ATo, const char* AAmount = "0")
{
    TBonusGrant g = TBonusGrant::New(1, 1, 1);
    g.ForFrom = AFrom;
    g.ForTo = ATo;
    g.Amount = M(AAmount);
    return g;
}

} // namespace

TEST(BonusCalcTest, BasesByMethod)
{
    const TBonusGrant january = Grant(D(2024, 1, 1), D(2024, 1, 31));
    const TBonusGrant quarter = Grant(D(2024, 1, 1), D(2024, 3, 31));
    // Without a period the percentage is taken once, 6000 × 10% = 600, even for a grant spanning
    // three months. The periodic type multiplies it by the months: 600 × 3 = 1800.
    TBonusType oneOff = Type(TBonusMethod::bmPercent, "10");
    oneOff.Period = TBonusPeriod::bnpNone;
    TBonusType tiny = Type(TBonusMethod::bmPercent, "0.005");
    // For sales of 25000, whole mode applies the highest step reached to the full sum, 25000 × 3%
    // = 750. Tiered mode rates each slice by its own step: 10000 × 1% + 10000 × 2% + 5000 × 3% =
    // 450. Sales equal to a threshold already reach it.
    const struct {
        const char* Name;
        TBonusType Type;
        TBonusGrant Grant;
        const char* Salary;
        const char* Sales;
        const char* Base;
    } cases[] = {
        {"amount of the type", Type(TBonusMethod::bmAmount, "300"), january, "0", "0", "300"},
        {"amount of the grant", Type(TBonusMethod::bmAmount, "300"), Grant(D(2024, 1, 1), D(2024, 1, 31), "250"), "0", "0", "250"},
        {"monthly 10% over a quarter", Type(TBonusMethod::bmPercent, "10"), quarter, "6000", "0", "1800"},
        {"one-off 10% over a quarter", oneOff, quarter, "6000", "0", "600"},
        {"grant percent replaces the type's", Type(TBonusMethod::bmPercent, "10"), Grant(D(2024, 1, 1), D(2024, 1, 31), "15"),
         "6000", "0", "900"},
        // 3 333,33 × 0,005 % = 0,1666665: four places first, then the grosz
        {"percent product rounded once", tiny, january, "3333.33", "0", "0.17"},
        {"whole 3% of 25 000", ThreeSteps(TBonusSalesMode::bsmWhole), january, "0", "25000", "750"},
        {"tiered 100 + 200 + 150", ThreeSteps(TBonusSalesMode::bsmTiered), january, "0", "25000", "450"},
        {"whole at the threshold", ThreeSteps(TBonusSalesMode::bsmWhole), january, "0", "10000", "200"},
    };
    for (const auto& c : cases) {
        // With no absence days nothing is deducted, so the final amount must equal the base, and
        // the 31 days passed for the quarter have no effect.
        const TBonusComputation r = ComputeBonus(c.Type, c.Grant, M(c.Salary), M(c.Sales), 0, 31);
        EXPECT_EQ(r.BaseAmount, M(c.Base)) << c.Name << ": " << r.BaseAmount.ToPlainString().toStdString();
        EXPECT_EQ(r.Amount, r.BaseAmount) << c.Name;
    }
}

TEST(BonusCalcTest, SalesThresholdsCapAndDetail)
{
    const TBonusGrant g = Grant(D(2024, 6, 1), D(2024, 6, 30));
    // One grosz under the lowest threshold pays nothing, and the index -1 tells "no step reached"
    // apart from step 0.
    TBonusType below = ThreeSteps(TBonusSalesMode::bsmWhole);
    below.Thresholds = {{M("1000"), M("5")}};
    auto r = ComputeBonus(below, g, {}, M("999.99"), 0, 30);
    EXPECT_EQ(r.Amount, Currency());
    EXPECT_EQ(r.Threshold, -1);
    EXPECT_EQ(r.Detail, QStringLiteral("sprzedaż 999,99 zł, poniżej progu"));

    TBonusType fixed = Type(TBonusMethod::bmSales);
    // The step values are now money, not percentages. Zero sales still reach the step starting at
    // 0, so 150 is paid.
    fixed.SalesValue = TBonusSalesValue::bsvAmount;
    fixed.Thresholds = {{M("0"), M("150")}, {M("5000"), M("400")}};
    r = ComputeBonus(fixed, g, {}, Currency(), 0, 30);
    EXPECT_EQ(r.Amount, M("150"));
    EXPECT_EQ(r.Detail, QStringLiteral("sprzedaż 0,00 zł, próg od 0,00 zł"));

    TBonusType capped = ThreeSteps(TBonusSalesMode::bsmWhole);
    capped.Thresholds = {{M("0"), M("3")}};
    // 40000 × 3% = 1200 is cut to 1000 and flagged as capped. A zero maximum, set further down,
    // means no limit and not a limit of nothing.
    capped.MaxAmount = M("1000");
    r = ComputeBonus(capped, g, {}, M("40000"), 0, 30);
    EXPECT_EQ(r.Amount, M("1000"));
    EXPECT_TRUE(r.Capped);
    EXPECT_EQ(r.Detail, QStringLiteral("sprzedaż 40 000,00 zł, 3%, limit"));
    capped.MaxAmount = Currency();
    EXPECT_EQ(ComputeBonus(capped, g, {}, M("40000"), 0, 30).Amount, M("1200"));

    r = ComputeBonus(ThreeSteps(TBonusSalesMode::bsmTiered), g, {}, M("25000"), 0, 30);
    // The index follows ascending thresholds: 2 is the step from 20000, although ThreeSteps lists
    // it first.
    EXPECT_EQ(r.Threshold, 2);
    EXPECT_EQ(r.Detail, QStringLiteral("sprzedaż 25 000,00 zł, schodkowo 1-3%"));
}

// Proportional mode pays for the days left, 3100 × 21 / 31 = 2100, and stops at zero when absence
// exceeds the period. Forfeit mode pays in full below its day limit and nothing from the limit on.
// The base amount stays 3100 in both, so the loss remains visible.
TEST(BonusCalcTest, AbsencesReduceOrForfeit)
{
    const TBonusGrant g = Grant(D(2024, 1, 1), D(2024, 1, 31));
    TBonusType proportional = Type(TBonusMethod::bmAmount, "3100");
    proportional.AbsenceKinds = DefaultBonusAbsenceKinds();
    TBonusType forfeit = proportional;
    forfeit.AbsenceMode = TBonusAbsenceMode::bamForfeit;
    forfeit.ForfeitDays = 3;
    TBonusType forfeitZero = forfeit;
    forfeitZero.ForfeitDays = 0;
    // With no absence kinds the ten days passed in are ignored, and the result reports 0 counted
    // days.
    const TBonusType none = Type(TBonusMethod::bmAmount, "3100");
    const struct {
        const char* Name;
        TBonusType Type;
        int Days;
        const char* Amount;
        bool Forfeited;
        int Counted;
    } cases[] = {
        {"10 of 31 days", proportional, 10, "2100", false, 10},
        {"31 of 31 days", proportional, 31, "0", false, 31},
        {"more days than the period", proportional, 40, "0", false, 40},
        {"forfeit below its days", forfeit, 2, "3100", false, 2},
        {"forfeit at its days", forfeit, 3, "0", true, 3},
        {"forfeit days 0 as 1", forfeitZero, 1, "0", true, 1},
        {"no absence kinds", none, 10, "3100", false, 0},
    };
    for (const auto& c : cases) {
        const auto r = ComputeBonus(c.Type, g, {}, {}, c.Days, 31);
        EXPECT_EQ(r.Amount, M(c.Amount)) << c.Name;
        EXPECT_EQ(r.BaseAmount, M("3100")) << c.Name;
        EXPECT_EQ(r.Forfeited, c.Forfeited) << c.Name;
        EXPECT_EQ(r.AbsenceDays, c.Counted) << c.Name;
    }
    // 1 000,00 × 30 / 31 = 967,7419… to the ten-thousandth, then the grosz
    TBonusType odd = proportional;
    odd.Value = M("1000");
    EXPECT_EQ(ComputeBonus(odd, g, {}, {}, 1, 31).Amount, M("967.74"));
}

TEST(BonusCalcTest, AbsenceDaysCountOnlyTheTypesKindsInThePeriod)
{
    // Sickness is the one kind included, so the leave day inside February must not count.
    TBonusType t = Type(TBonusMethod::bmAmount, "100");
    t.AbsenceKinds.Include(TAbsenceKind::akSickness);
    TAbsenceDays days;
    const auto day = [&](TDateTime ADate, TAbsenceKind AKind) {
        TAbsenceDay d;
        d.Date = ADate;
        d.Kind = AKind;
        days.append(d);
    };
    day(D(2024, 1, 31), TAbsenceKind::akSickness);
    // The noon time and the fractional end of the period below check that a time of day does not
    // push a date out. Both edge days count, 1 and 29 February, while 31 January and 1 March fall
    // outside.
    day(D(2024, 2, 1) + 0.5, TAbsenceKind::akSickness);
    day(D(2024, 2, 29), TAbsenceKind::akSickness);
    day(D(2024, 3, 1), TAbsenceKind::akSickness);
    day(D(2024, 2, 10), TAbsenceKind::akLeave);
    EXPECT_EQ(BonusAbsenceDays(t, days, D(2024, 2, 1), D(2024, 2, 29) + 0.25), 2);
    EXPECT_EQ(BonusAbsenceDays(Type(TBonusMethod::bmAmount), days, D(2024, 1, 1), D(2024, 12, 31)), 0);
}

// The share is by calendar days, both ends included: 15 of June's 30 days give 1500 of 3000, one
// day gives 100. A longer period cannot give more than the entry's amount, and one that misses the
// entry or runs backwards gives zero.
TEST(BonusCalcTest, SalesEntryCountsItsShareOfThePeriod)
{
    TBonusSales s = TBonusSales::New(1, 1);
    s.DateFrom = D(2024, 6, 1);
    s.DateTo = D(2024, 6, 30);
    s.Amount = M("3000");
    const struct {
        const char* Name;
        TDateTime From, To;
        const char* Amount;
    } cases[] = {
        {"second half of June", D(2024, 6, 16), D(2024, 6, 30), "1500"},
        {"June and July", D(2024, 6, 1), D(2024, 7, 31), "3000"},
        {"one day", D(2024, 6, 30), D(2024, 6, 30), "100"},
        {"July only", D(2024, 7, 1), D(2024, 7, 31), "0"},
        {"reversed period", D(2024, 6, 30), D(2024, 6, 1), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.AmountIn(c.From, c.To), M(c.Amount)) << c.Name;
    s.Amount = M("1000");
    EXPECT_EQ(s.AmountIn(D(2024, 6, 1), D(2024, 6, 7)), M("233.33")); // 7/30 of 1 000,00
}

TEST(BonusCalcTest, ComponentNameAndSicknessBase)
{
    TBonusType t = Type(TBonusMethod::bmSales);
    t.Name = QStringLiteral("Premia sprzedażowa");
    t.Period = TBonusPeriod::bnpQuarterly;
    const TBonusGrant g = Grant(D(2024, 4, 1), D(2024, 6, 30));
    EXPECT_EQ(BonusComponentName(t, g, {}), QStringLiteral("Premia sprzedażowa za II kwartał 2024"));
    EXPECT_EQ(BonusComponentName(t, g, QStringLiteral("sprzedaż 1,00 zł, 2%")),
              QStringLiteral("Premia sprzedażowa za II kwartał 2024 (sprzedaż 1,00 zł, 2%)"));
    // The period adds 19 characters to the name. The detail is dropped whole when it would not fit
    // in 100, but a name too long by itself is cut to that length.
    t.Name = QString(60, QLatin1Char('a'));
    const QString longDetail(20, QLatin1Char('d'));
    EXPECT_EQ(BonusComponentName(t, g, longDetail).size(), 60 + 19); // 99 + 3 would pass 100: no detail
    t.Name = QString(120, QLatin1Char('a'));
    EXPECT_EQ(BonusComponentName(t, g, {}).size(), 100);

    // The rows expect three conditions together: a periodic bonus, subject to ZUS, that is either
    // sales-based or reduced for sickness. Failing one of them keeps it out of the base.
    const struct {
        const char* Name;
        TBonusMethod Method;
        TBonusPeriod Period;
        bool Sick, Zus, In;
    } cases[] = {
        {"periodic sales", TBonusMethod::bmSales, TBonusPeriod::bnpMonthly, false, true, true},
        {"periodic reduced for sickness", TBonusMethod::bmAmount, TBonusPeriod::bnpQuarterly, true, true, true},
        {"periodic kept in sickness", TBonusMethod::bmAmount, TBonusPeriod::bnpMonthly, false, true, false},
        {"one-off", TBonusMethod::bmSales, TBonusPeriod::bnpNone, true, true, false},
        {"without ZUS", TBonusMethod::bmSales, TBonusPeriod::bnpMonthly, true, false, false},
    };
    for (const auto& c : cases) {
        TBonusType k = Type(c.Method);
        k.Period = c.Period;
        k.Zus = c.Zus;
        // Each row has some absence kind, so a set that is merely not empty cannot pass for one
        // that holds sickness.
        k.AbsenceKinds.Include(TAbsenceKind::akUnexcused);
        if (c.Sick)
            k.AbsenceKinds.Include(TAbsenceKind::akSickness);
        EXPECT_EQ(k.InSicknessBase(), c.In) << c.Name;
    }
}

} // namespace bonustest
