/*
 * Checks the calculation of one payroll item from gross pay to net: social contributions, health,
 * tax, reliefs, PPK, benefits and deductions. TCaCase holds a complete default case; a test
 * changes a few inputs, calls Run and compares fields of the item returned. Amounts are written as
 * text and compared exactly, so the place and direction of each rounding are part of what is
 * tested. Smaller tests call the helpers directly: the free amount, the tax scale, the 2021 cap,
 * the insurance code and the relief of a person.
 */
#include "payroll/model/uPayrollCalc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using K = TPayComponentKind;

TDateTime CaD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts are parsed from text rather than from a double, so 685.50 is exact and EXPECT_EQ needs
// no tolerance.
Currency CaC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Rates are in percent, so 9.76 means 9.76 %, and the remaining fields are amounts in zloty.
// Nearly every expected value below is worked from these numbers; changing one here moves results
// across the tests.
TPayrollRates CaRates2025()
{
    TPayrollRates r;
    r.PensionPayer = CaC("9.76");
    r.PensionInsured = CaC("9.76");
    r.DisabilityPayer = CaC("6.5");
    r.DisabilityInsured = CaC("1.5");
    r.Sickness = CaC("2.45");
    r.Accident = CaC("1.67");
    r.LaborFund = CaC("2.45");
    r.Fgsp = CaC("0.1");
    r.Health = CaC("9");
    r.MinimumWage = CaC("4666");
    r.AnnualPensionLimit = CaC("260190");
    r.TaxRate = CaC("12");
    r.TaxRate2 = CaC("32");
    r.TaxThreshold = CaC("120000");
    r.AnnualReducingAmount = CaC("3600");
    r.StandardCosts = CaC("250");
    r.IncreasedCosts = CaC("300");
    r.CopyrightCostPercent = CaC("50");
    r.CopyrightCostLimit = CaC("120000");
    r.ReliefLimit = CaC("85528");
    r.BenefitFreeAlimony = CaC("500");
    r.BenefitFreeEnforcement = CaC("1000");
    r.Fep = CaC("1.5");
    return r;
}

// A contract paid 5 000,00 a month and its March 2025 item, paid on 31 March.
struct TCaCase {
    TEmploymentContract Contract = NewEmploymentContract(1, 5, CaD(2020, 1, 1));
    TContractPerson Person = NewContractPerson(1);
    TPersonStatement Statement;
    TPayrollCalcContext Context;
    // Two sets of rates go into the calculation. Contributions follow Month, while the standard
    // costs come from Payment, so a case that changes a rate has to change it in the right set.
    TPayrollRates Month = CaRates2025();
    TPayrollRates Payment = CaRates2025();
    TPayrollItem Item;

    // The item is built from the list and the contract, so changes a test makes to the contract
    // afterwards reach the calculation through Run and not through NewPayrollItem.
    TCaCase(int AYear = 2025, int AMonth = 3)
    {
        Contract.Id = 10;
        Contract.MonthlySalary = CaC("5000");
        Person.Id = 5;
        Person.BirthDate = CaD(1985, 6, 1);
        Statement.Pit2 = p2Twelfth;
        TPayroll list = NewPayroll(1, AYear, AMonth);
        list.Id = 3;
        Item = NewPayrollItem(list, Contract);
        // The first component created by NewPayrollItem is the base pay; tests reach it by index 0
        // and append others after it. Period hours equal to month hours mean the whole month is
        // worked.
        Item.Components[0].Amount = CaC("5000");
        Item.MonthHours = CaC("168");
        Item.PeriodHours = CaC("168");
    }
    void Add(K AKind, const char* AAmount) { Item.Components.append(NewPayComponent(AKind, CaC(AAmount))); }
    // The calculation writes its results into Item itself and Run returns a copy. A second Run on
    // the same case would therefore start from an already calculated item.
    TPayrollItem Run()
    {
        CalculatePayrollItem(Item, Contract, Person, Statement, Context, Month, Payment);
        return Item;
    }
};

} // namespace

// Social contributions are 488 + 75 + 122.50 = 685.50, and health is 9 % of 4314.50. The tax base
// 5000 - 250 - 685.50 = 4064.50 rounds to 4065; 12 % of it is 487.80, less 300 gives 187.80,
// rounded to 188. The net is 5000 - 685.50 - 388.31 - 188 = 3738.19.
TEST(PayrollCalcTest, WorkedItemOfFiveThousand)
{
    TCaCase c;
    const TPayrollItem i = c.Run();
    EXPECT_EQ(i.Gross, CaC("5000"));
    EXPECT_EQ(i.PensionBase, CaC("5000"));
    EXPECT_EQ(i.InsuredSocial(), CaC("685.50"));
    EXPECT_EQ(i.HealthBase, CaC("4314.50"));
    EXPECT_EQ(i.HealthFull, CaC("388.31"));
    EXPECT_EQ(i.Health, CaC("388.31"));
    EXPECT_EQ(i.Costs, CaC("250"));
    EXPECT_EQ(i.DeductedSocial, CaC("685.50"));
    EXPECT_EQ(i.TaxBase, CaC("4065"));
    EXPECT_EQ(i.TaxBaseHigh, Currency());
    EXPECT_EQ(i.Pit2Reduction, CaC("300"));
    EXPECT_EQ(i.Tax, CaC("188"));
    EXPECT_EQ(i.Net, CaC("3738.19"));
    EXPECT_EQ(i.LaborFund, CaC("122.50"));
    EXPECT_EQ(i.Fgsp, CaC("5"));
    EXPECT_EQ(i.Accident, CaC("83.50"));
    EXPECT_EQ(i.Fep, Currency());
    // The employer's cost is the gross plus 488 pension, 325 disability, 83.50 accident, 122.50
    // Labour Fund and 5 FGSP, 1024 in all.
    EXPECT_EQ(i.EmployerCost(), CaC("6024.00"));
    EXPECT_EQ(i.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(i.TaxRevenue, CaC("5000"));
    EXPECT_EQ(i.Relief, brNone);

    // Calculated again: the same item.
    TPayrollItem again = i;
    CalculatePayrollItem(again, c.Contract, c.Person, c.Statement, c.Context, c.Month, c.Payment);
    EXPECT_EQ(again.Net, i.Net);
    EXPECT_EQ(again.Tax, i.Tax);
    EXPECT_EQ(again.Components.size(), i.Components.size());

    // An item without components still gets its insurance code, and its amounts stay at zero:
    // neither the costs nor the PIT-2 reduction push the tax below it.
    TCaCase empty;
    empty.Item.Components.clear();
    const TPayrollItem none = empty.Run();
    EXPECT_EQ(none.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(none.Gross, Currency());
    EXPECT_EQ(none.Net, Currency());
    EXPECT_EQ(none.Tax, Currency());
    EXPECT_EQ(none.Health, Currency());
}

TEST(PayrollCalcTest, StepsOfTheCalculation)
{
    // Field is a label for the failure message; Get picks the value to compare and Value is its
    // expected amount as text.
    struct TExpect {
        const char* Field;
        std::function<Currency(const TPayrollItem&)> Get;
        const char* Value;
    };
    auto pensionBase = [](const TPayrollItem& i) { return i.PensionBase; };
    auto laborFund = [](const TPayrollItem& i) { return i.LaborFund; };
    auto fgsp = [](const TPayrollItem& i) { return i.Fgsp; };
    auto fep = [](const TPayrollItem& i) { return i.Fep; };
    auto taxBase = [](const TPayrollItem& i) { return i.TaxBase; };
    auto tax = [](const TPayrollItem& i) { return i.Tax; };
    // Each row changes the default case and names just the fields that matter to it. In the row
    // crossing 120 000 the year stands at 118 000, so 2000 of the 4065 is taxed at 12 % and 2065
    // at 32 %: 240 + 660.80 - 300 = 600.80, rounded to 601.
    const struct {
        const char* Name;
        std::function<void(TCaCase&)> Setup;
        std::vector<TExpect> Expect;
    } cases[] = {
        {"tax base 1 234,49 down",
         [](TCaCase& c) {
             // Empty month rates take away the contributions and zero costs the deduction, so the
             // pay reaches the rounding to whole zloty unchanged. The pair 1234.49 and 1234.50
             // pins it at half up.
             c.Month = TPayrollRates();
             c.Payment.StandardCosts = Currency();
             c.Item.Components[0].Amount = CaC("1234.49");
         },
         {{"TaxBase", taxBase, "1234"}}},
        {"tax base 1 234,50 up",
         [](TCaCase& c) {
             c.Month = TPayrollRates();
             c.Payment.StandardCosts = Currency();
             // The pension limit rows after this one use 260 190 a year. With 258 190 behind, 2000
             // is left and the payer's disability is 6.5 % of it, 130. Sickness, accident and the
             // funds keep the full 5000, and a limit of zero means no limit.
             c.Item.Components[0].Amount = CaC("1234.50");
         },
         {{"TaxBase", taxBase, "1235"}}},
        {"crossing 120 000 splits the tax", [](TCaCase& c) { c.Context.YearTaxBaseBefore = CaC("118000"); },
         {{"TaxBaseHigh", [](const TPayrollItem& i) { return i.TaxBaseHigh; }, "2065"}, {"Tax", tax, "601"}}},
        {"the pension limit used up", [](TCaCase& c) { c.Context.YearPensionBaseBefore = CaC("260190"); },
         {{"PensionBase", pensionBase, "0"},
          {"PensionInsured", [](const TPayrollItem& i) { return i.PensionInsured; }, "0"},
          {"SocialBase", [](const TPayrollItem& i) { return i.SocialBase; }, "5000"},
          {"Sickness", [](const TPayrollItem& i) { return i.Sickness; }, "122.50"},
          {"Accident", [](const TPayrollItem& i) { return i.Accident; }, "83.50"},
          {"Fgsp", fgsp, "5"},
          {"LaborFund", laborFund, "122.50"}}},
        {"the pension limit nearly used", [](TCaCase& c) { c.Context.YearPensionBaseBefore = CaC("258190"); },
         {{"PensionBase", pensionBase, "2000"}, {"DisabilityPayer", [](const TPayrollItem& i) { return i.DisabilityPayer; }, "130"}}},
        {"no pension limit", [](TCaCase& c) { c.Month.AnnualPensionLimit = Currency(); c.Context.YearPensionBaseBefore = CaC("900000"); },
         {{"PensionBase", pensionBase, "5000"}}},
        {"half a month on half the minimum wage pays the Labour Fund",
         [](TCaCase& c) {
             // The minimum wage is scaled to the period: 84 of 168 hours make 4666 into 2333,
             // which this pay just reaches, so 2.45 % or 57.16 is due. Over the whole month the
             // same pay is below 4666 and owes nothing to the Labour Fund, while FGSP is still
             // charged.
             c.Item.Components[0].Amount = CaC("2333");
             c.Item.PeriodFrom = CaD(2025, 3, 17);
             c.Item.PeriodHours = CaC("84");
         },
         {{"LaborFund", laborFund, "57.16"}}},
        {"the same pay over the whole month does not", [](TCaCase& c) { c.Item.Components[0].Amount = CaC("2333"); },
         {{"LaborFund", laborFund, "0"}, {"Fgsp", fgsp, "2.33"}}},
        {"other payouts of the month count in the test",
         [](TCaCase& c) {
             c.Item.Components[0].Amount = CaC("2333");
             // The other payout lifts the month to 4666 and so passes the test, yet the
             // contribution is charged on this item's 2333 alone.
             c.Context.MonthZusBaseOther = CaC("2333");
         },
         {{"LaborFund", laborFund, "57.16"}}},
        {"exempt from the funds", [](TCaCase& c) { c.Context.FundsExempt = true; },
         {{"LaborFund", laborFund, "0"}, {"Fgsp", fgsp, "0"}}},
        {"a woman 55 on 15 March: the March list still pays",
         [](TCaCase& c) { c.Person.Pesel = QStringLiteral("70031501247"); c.Person.BirthDate = CaD(1970, 3, 15); },
         {{"LaborFund", laborFund, "122.50"}, {"Fgsp", fgsp, "5"}}},
        {"a woman 55 on 15 March: nothing from the April list",
         [](TCaCase& c) {
             c.Person.Pesel = QStringLiteral("70031501247");
             c.Person.BirthDate = CaD(1970, 3, 15);
             // The FEP rows further down charge 1.5 % of 5000, which is 75, when the contract has
             // special conditions and the birth falls after 1948. An unknown birth date counts as
             // after it, so the contribution is not dropped for lack of data.
             c.Item.Month = 4;
         },
         {{"LaborFund", laborFund, "0"}, {"Fgsp", fgsp, "0"}}},
        {"a woman born on 1 March: nothing from the March list",
         [](TCaCase& c) { c.Person.Pesel = QStringLiteral("70030101240"); c.Person.BirthDate = CaD(1970, 3, 1); },
         {{"LaborFund", laborFund, "0"}, {"Fgsp", fgsp, "0"}}},
        {"FEP, born 31.12.1948", [](TCaCase& c) { c.Contract.SpecialConditions = true; c.Person.BirthDate = CaD(1948, 12, 31); },
         {{"Fep", fep, "0"}}},
        {"FEP, born 01.01.1949", [](TCaCase& c) { c.Contract.SpecialConditions = true; c.Person.BirthDate = CaD(1949, 1, 1); },
         {{"Fep", fep, "75"}}},
        {"FEP, no birth date", [](TCaCase& c) { c.Contract.SpecialConditions = true; c.Person.BirthDate = 0; },
         {{"Fep", fep, "75"}}},
        {"FEP only in special conditions", [](TCaCase& c) { c.Person.BirthDate = 0; }, {{"Fep", fep, "0"}}},
        {"PPK reduced 0,5 % up to 1.2 minimum wages",
         [](TCaCase& c) {
             // 1.2 x 4666 is 5599.20, and the limit itself still keeps the reduced rate: 0.5 % is
             // 27.996, rounded to 28.
             c.Context.Ppk = {true, 1, 1, CaC("0.5"), Currency(), CaC("1.5"), Currency(), false};
             c.Item.Components[0].Amount = CaC("5599.20");
         },
         {{"PpkEmployee", [](const TPayrollItem& i) { return i.PpkEmployee; }, "28"},
          {"PpkEmployer", [](const TPayrollItem& i) { return i.PpkEmployer; }, "83.99"}}},
        {"PPK reduced rate lost above it",
         [](TCaCase& c) {
             c.Context.Ppk = {true, 1, 1, CaC("0.5"), Currency(), CaC("1.5"), Currency(), false};
             // One grosz over the limit brings the employee back to 2 %: 111.9842, rounded to
             // 111.98.
             c.Item.Components[0].Amount = CaC("5599.21");
         },
         {{"PpkEmployee", [](const TPayrollItem& i) { return i.PpkEmployee; }, "111.98"}}},
        {"PPK employer income the same month",
         [](TCaCase& c) {
             c.Context.Ppk = {true, 1, 1, CaC("2"), Currency(), CaC("1.5"), Currency(), false};
             // The employer's 75 is income without being paid out. The tax base becomes 5075 - 250
             // - 685.50 = 4139.50, rounded to 4140, and the tax 197. The net is 5000 - 685.50 -
             // 388.31 - 197 - 100 of the employee's own PPK.
             c.Context.PpkIncomeSameMonth = true;
         },
         {{"PpkIncome", [](const TPayrollItem& i) { return i.PpkIncome; }, "75"},
          {"TaxRevenue", [](const TPayrollItem& i) { return i.TaxRevenue; }, "5075"},
          {"Net", [](const TPayrollItem& i) { return i.Net; }, "3629.19"}}},
        {"under 26 with the youth relief", [](TCaCase& c) { c.Person.BirthDate = CaD(2000, 6, 1); },
         {{"ExemptRevenue", [](const TPayrollItem& i) { return i.ExemptRevenue; }, "5000"}, {"Tax", tax, "0"},
          {"TaxBase", taxBase, "0"}, {"Costs", [](const TPayrollItem& i) { return i.Costs; }, "0"},
          {"Health", [](const TPayrollItem& i) { return i.Health; }, "388.31"}}},
        {"the relief limit crossed in the item",
         [](TCaCase& c) { c.Person.BirthDate = CaD(2000, 6, 1); c.Context.YearExemptBefore = CaC("83528"); },
         {{"ExemptRevenue", [](const TPayrollItem& i) { return i.ExemptRevenue; }, "2000"},
          {"DeductedSocial", [](const TPayrollItem& i) { return i.DeductedSocial; }, "411.30"},
          {"TaxBase", taxBase, "2339"}}},
        {"a second payout gets no standard costs", [](TCaCase& c) { c.Context.MonthCostsBefore = CaC("250"); },
         {{"Costs", [](const TPayrollItem& i) { return i.Costs; }, "0"}, {"TaxBase", taxBase, "4315"}}},
        {"a second payout gets what PIT-2 leaves", [](TCaCase& c) { c.Context.MonthPit2Before = CaC("250"); },
         {{"Pit2Reduction", [](const TPayrollItem& i) { return i.Pit2Reduction; }, "50"}, {"Tax", tax, "438"}}},
        {"half the pay for authors' rights",
         [](TCaCase& c) { c.Contract.CopyrightPercent = 50; },
         {{"CopyrightCosts", [](const TPayrollItem& i) { return i.CopyrightCosts; }, "1078.63"},
          {"Costs", [](const TPayrollItem& i) { return i.Costs; }, "1328.63"}}},
        {"authors' costs at the rest of the cap",
         [](TCaCase& c) { c.Contract.CopyrightPercent = 100; c.Context.YearCopyrightCostsBefore = CaC("119900"); },
         {{"CopyrightCosts", [](const TPayrollItem& i) { return i.CopyrightCosts; }, "100"}}},
        {"the 2021 cap lowers a small health",
         [](TCaCase& c) { c.Item.Components[0].Amount = CaC("450"); c.Payment.StandardCosts = Currency(); },
         {{"HealthFull", [](const TPayrollItem& i) { return i.HealthFull; }, "34.95"},
          {"Health", [](const TPayrollItem& i) { return i.Health; }, "22.20"},
          {"Tax", tax, "0"},
          {"Net", [](const TPayrollItem& i) { return i.Net; }, "366.10"}}},
        // The exact product rounded once: 5 220,33 x 1,5 % = 78,30495 and 13 852,04 x 2,45 % = 339,37498.
        {"disability contribution rounded once", [](TCaCase& c) { c.Item.Components[0].Amount = CaC("5220.33"); },
         {{"DisabilityInsured", [](const TPayrollItem& i) { return i.DisabilityInsured; }, "78.30"}}},
        {"sickness contribution rounded once", [](TCaCase& c) { c.Item.Components[0].Amount = CaC("13852.04"); },
         {{"Sickness", [](const TPayrollItem& i) { return i.Sickness; }, "339.37"}}},
        {"refunds outside the gross, added to the net",
         [](TCaCase& c) { c.Add(K::pckPpkRefund, "100"); c.Add(K::pckTripRefund, "50.5"); },
         {{"Gross", [](const TPayrollItem& i) { return i.Gross; }, "5000"},
          {"Net", [](const TPayrollItem& i) { return i.Net; }, "3888.69"}}},
        {"sick pay and rehabilitation in the health base, benefits not",
         [](TCaCase& c) {
             // Sick pay and rehabilitation add 800 to the health base of 4314.50. Rehabilitation
             // is also counted in Benefit, 300 + 200, so that field cannot be used to tell what is
             // free of health.
             c.Add(K::pckSickPay, "500");
             c.Add(K::pckRehabilitation, "300");
             c.Add(K::pckBenefit, "200");
         },
         {{"HealthBase", [](const TPayrollItem& i) { return i.HealthBase; }, "5114.50"},
          {"Benefit", [](const TPayrollItem& i) { return i.Benefit; }, "500"}}},
    };
    for (const auto& k : cases) {
        // A new case for every row, because both the setup and the calculation change it.
        TCaCase c;
        k.Setup(c);
        const TPayrollItem i = c.Run();
        for (const TExpect& e : k.Expect)
            EXPECT_EQ(e.Get(i), CaC(e.Value)) << k.Name << ": " << e.Field << " " << e.Get(i).ToPlainString(4).toStdString();
    }
}

// Health on revenue exempt under a relief is capped by the 2021-rules advance that revenue would bear if it
// were taxed: an exempt employee pays the health of a taxed one. The rates of 2026 (minimum wage 4 806,00), an
// employee born 10.05.2001 (under 26 all year) employed since 2021, PIT-2 of 1/12 filed, standard costs.
TEST(PayrollCalcTest, HealthOnExemptPayIsCappedByTheAdvanceAsIfTaxed)
{
    const auto quarterTime = [](TCaCase& c) {
        // A quarter of the minimum wage: 1 201,50 less 164,72 of social contributions gives a health base of
        // 1 036,78 and 93,31 at 9 %; taxed, 1 201,50 - 250 - 164,72 = 786,78, so 787 x 17 % - 43,76 = 90,03.
        c.Contract.WorkTimeNumerator = 1;
        c.Contract.WorkTimeDenominator = 4;
        c.Item.Components[0].Amount = CaC("1201.50");
    };
    // Rows state the exempt part and the tax base beside health, so that a wrong cap can be told
    // from a wrong split of the revenue.
    const struct {
        const char* Name;
        int Month;
        std::function<void(TCaCase&)> Setup;
        const char* ExemptRevenue;
        const char* TaxBase;
        const char* HealthFull;
        const char* Health;
    } cases[] = {
        {"under 26, quarter time, all exempt", 3, quarterTime, "1201.50", "0", "93.31", "90.03"},
        {"the same pay taxed, the relief waived", 3,
         [&](TCaCase& c) {
             // The pay is now taxed, yet health must come out as in the row above: the base of 787
             // is real here and assumed there.
             quarterTime(c);
             c.Statement.YouthReliefWaived = true;
         },
         "0", "787", "93.31", "90.03"},
        {"a parent of four, quarter time, all exempt", 3,
         [&](TCaCase& c) {
             quarterTime(c);
             // A birth in 1985 rules out the youth relief, so the exemption can come from the
             // family relief alone.
             c.Person.BirthDate = CaD(1985, 6, 1);
             c.Statement.Relief = trFamily;
         },
         "1201.50", "0", "93.31", "90.03"},
        // 9 000,00 a month, 81 000,00 exempt in January to September: October's 4 528,00 fills the limit of
        // 85 528,00 and 4 472,00 is taxed (base 3 609, whose own advance 569,77 would cap health). Untaxed the
        // whole month's base is 7 516, an advance of 1 233,96: the full 698,95 is due.
        {"the month that crosses the relief limit", 10,
         [](TCaCase& c) {
             c.Item.Components[0].Amount = CaC("9000");
             c.Context.YearExemptBefore = CaC("81000");
             c.Context.YearPensionBaseBefore = CaC("81000");
         },
         "4528", "3609", "698.95", "698.95"},
    };
    for (const auto& k : cases) {
        TCaCase c(2026, k.Month);
        c.Contract.StartDate = CaD(2021, 9, 1);
        c.Person.BirthDate = CaD(2001, 5, 10);
        c.Month.MinimumWage = c.Payment.MinimumWage = CaC("4806");
        c.Month.AnnualPensionLimit = c.Payment.AnnualPensionLimit = CaC("282600");
        // The setup runs after the defaults of this test, since a row may replace them, as the
        // parent's birth date does.
        k.Setup(c);
        const TPayrollItem i = c.Run();
        EXPECT_EQ(i.ExemptRevenue, CaC(k.ExemptRevenue)) << k.Name;
        EXPECT_EQ(i.TaxBase, CaC(k.TaxBase)) << k.Name;
        EXPECT_EQ(i.HealthFull, CaC(k.HealthFull)) << k.Name;
        EXPECT_EQ(i.Health, CaC(k.Health)) << k.Name << ": " << i.Health.ToPlainString().toStdString();
    }
}

TEST(PayrollCalcTest, BenefitTaxesAndTheParentalTopUp)
{
    TCaCase c;
    // The benefit carries no social or health contributions, so they are worked from the salary of
    // 4000: 548.40 social and a health base of 3451.60. It does enter the tax base, 5000 - 250 -
    // 548.40 = 4201.60.
    c.Add(K::pckBenefit, "1000");
    c.Item.Components[0].Amount = CaC("4000");
    const TPayrollItem i = c.Run();
    // The benefit's share of the rounded tax: 204 x 1000 / (1000 + 4000 - 250 - 548,40), in whole zloty.
    EXPECT_EQ(i.HealthBase, CaC("3451.60"));
    EXPECT_EQ(i.TaxBase, CaC("4202"));
    EXPECT_EQ(i.Tax, CaC("204"));
    EXPECT_EQ(i.BenefitTax, CaC("49"));
    EXPECT_EQ(i.MaternityTax, Currency());

    // A maternity benefit below the parental benefit is raised to it after the tax, once.
    TCaCase m;
    // With no PIT-2 and no salary the tax is a plain 12 % of 1000. That 120 would leave 880 in
    // hand, so a top-up of 120 restores the net to 1000 and raises the gross to 1120.
    m.Statement.Pit2 = p2None;
    m.Item.Components[0].Zus = false;
    m.Item.Components[0].Amount = Currency();
    m.Add(K::pckMaternity, "1000");
    m.Item.ParentalMinimum = CaC("1000");
    m.Item.ParentalMinimumBenefit = CaC("1000");
    TPayrollItem first = m.Run();
    EXPECT_EQ(first.Maternity, CaC("1000"));
    EXPECT_EQ(first.Tax, CaC("120"));
    EXPECT_EQ(first.MaternityTax, CaC("120"));
    EXPECT_EQ(first.ParentalTopUp, CaC("120"));
    EXPECT_EQ(first.Gross, CaC("1120"));
    EXPECT_EQ(first.Net, CaC("1000"));
    EXPECT_EQ(first.MaternityPensionBase, CaC("1120"));
    // Both contributions are worked from the benefit with its top-up: 19.52 % of 1120 is 218.62
    // and 8 % is 89.60.
    EXPECT_EQ(first.MaternityPension, CaC("218.62"));
    EXPECT_EQ(first.MaternityDisability, CaC("89.60"));
    // Counts the top-up lines and checks that each stays outside contributions and tax; a taxed
    // top-up would itself lower the net it has to restore.
    auto topUps = [](const TPayrollItem& AItem) {
        int n = 0;
        for (const TPayComponent& p : AItem.Components)
            if (p.Kind == K::pckParentalTopUp) {
                ++n;
                EXPECT_EQ(p.Name, QString::fromUtf8("Podwyższenie zasiłku macierzyńskiego do kwoty świadczenia rodzicielskiego"));
                EXPECT_FALSE(p.Zus || p.Pit);
            }
        return n;
    };
    EXPECT_EQ(topUps(first), 1);
    TPayrollItem second = first;
    // The item already holds a top-up line from the first run. It has to be replaced, not joined
    // by a second one, or the gross would grow by 120 with each calculation.
    CalculatePayrollItem(second, m.Contract, m.Person, m.Statement, m.Context, m.Month, m.Payment);
    EXPECT_EQ(topUps(second), 1);
    EXPECT_EQ(second.Gross, CaC("1120"));
    EXPECT_EQ(second.Net, CaC("1000"));
}

TEST(PayrollCalcTest, FreeAmountAndDeductionsFromTheNet)
{
    TCaCase c;
    const struct {
        int Numerator, Denominator;
        const char* Free;
    } fractions[] = {{1, 1, "3510.92"}, {1, 2, "1755.46"}, {0, 0, "3510.92"}, {3, 4, "2633.19"}};
    for (const auto& f : fractions)
        EXPECT_EQ(PayrollFreeAmount(c.Item, c.Contract, c.Person, c.Statement, c.Context, c.Payment, f.Numerator,
                                    f.Denominator),
                  CaC(f.Free))
            << f.Numerator << "/" << f.Denominator;
    TPayrollRates noWage = c.Payment;
    // Without a minimum wage there is nothing to protect and the free amount is zero.
    noWage.MinimumWage = Currency();
    EXPECT_EQ(PayrollFreeAmount(c.Item, c.Contract, c.Person, c.Statement, c.Context, noWage, 1, 1), Currency());

    // A monthly amount of 0 sets no ceiling of its own: the enforcement rows below still take as
    // much as the limits allow.
    auto request = [](qint32 AId, TDeductionKind AKind, const char* AMonthly) {
        TDeductionRequest r;
        r.Title = NewDeductionTitle(1, 5, CaD(2025, 1, 1));
        r.Title.Id = AId;
        r.Title.Kind = AKind;
        r.Title.MonthlyAmount = CaC(AMonthly);
        return r;
    };
    const struct {
        const char* Name;
        TDeductionRequests Requests;
        std::function<void(TCaCase&)> Setup;
        const char* Deducted;
        const char* Net;
    } cases[] = {
        {"alimony to three fifths", {request(1, TDeductionKind::dkAlimony, "4000")}, [](TCaCase&) {}, "2242.91", "1495.28"},
        {"an attachment above the free amount", {request(1, TDeductionKind::dkEnforcement, "0")}, [](TCaCase&) {},
         "227.27", "3510.92"},
        {"a trip refund is paid beside and never deducted", {request(1, TDeductionKind::dkAlimony, "4000")},
         [](TCaCase& k) { k.Add(K::pckTripRefund, "100"); }, "2242.91", "1595.28"},
        {"the holiday benefit is not deducted from",
         {request(1, TDeductionKind::dkAlimony, "9000")},
         [](TCaCase& k) { k.Add(K::pckHolidayBenefit, "1000"); }, "2170.91", "2447.28"},
        {"the benefit's net under the benefit rules", {request(1, TDeductionKind::dkEnforcement, "0")},
         [](TCaCase& k) {
             // The salary's own net, 4000 - 548.40 - 310.64 - 155 = 2985.96, lies below the free
             // amount and gives nothing. The 250 taken therefore comes from the benefit and equals
             // a quarter of its gross 1000.
             k.Item.Components[0].Amount = CaC("4000");
             k.Add(K::pckBenefit, "1000");
             k.Item.BenefitDays = 10;
         },
         "250", "3686.96"},
    };
    for (const auto& k : cases) {
        TCaCase item;
        item.Context.Deductions = k.Requests;
        k.Setup(item);
        const TPayrollItem i = item.Run();
        // The free amount depends on the minimum wage and not on the pay, so it is the same in
        // each row.
        EXPECT_EQ(i.FreeAmount, CaC("3510.92")) << k.Name;
        EXPECT_EQ(i.DeductionTotal, CaC(k.Deducted)) << k.Name;
        EXPECT_EQ(i.Net, CaC(k.Net)) << k.Name << " " << i.Net.ToPlainString().toStdString();
        // ASSERT protects the index on the next line from an empty list.
        ASSERT_EQ(i.Deductions.size(), 1) << k.Name;
        EXPECT_EQ(i.Deductions[0].TitleId, 1) << k.Name;
    }
}

TEST(PayrollCalcTest, RatesHelpersReliefAndThe2021Cap)
{
    TPayrollRates r = CaRates2025();
    // The yearly 3600 is divided by the PIT-2 fraction: 1/12 gives 300 and 1/36 gives 100.
    EXPECT_EQ(r.MonthlyReducingAmount(p2Twelfth), CaC("300"));
    EXPECT_EQ(r.MonthlyReducingAmount(p2ThirtySixth), CaC("100"));
    EXPECT_EQ(r.MonthlyReducingAmount(p2None), Currency());
    EXPECT_EQ(r.CostsFor(TEmploymentCostsKind::eckIncreased), CaC("300"));
    EXPECT_EQ(r.CostsFor(TEmploymentCostsKind::eckStandard), CaC("250"));
    EXPECT_EQ(r.EffectiveTaxScale().Count(), 2);
    EXPECT_EQ(r.EffectiveTaxScale().FirstThreshold(), CaC("120000"));
    // A threshold of zero turns the scale into a single rate, not into one where the second rate
    // starts at once.
    r.TaxThreshold = Currency();
    EXPECT_EQ(r.EffectiveTaxScale().Count(), 1);
    EXPECT_EQ(r.EffectiveTaxScale().TaxOn(Currency(), CaC("1000")), CaC("120"));
    // A scale given explicitly wins over the separate rates, even with the threshold still at zero
    // from above.
    r.TaxScale = TTaxScaleHelper::Make({CaC("10"), CaC("20"), CaC("30")}, {CaC("1000"), CaC("2000")});
    EXPECT_EQ(r.EffectiveTaxScale().Count(), 3);

    const QList<TPayrollRateIndicator> codes = PayrollRateIndicators();
    EXPECT_EQ(codes.size(), 27);
    TPayrollRates filled;
    // Each indicator pairs a code with a pointer to the field it fills. If the code were missing
    // or tied to another field, Fep would stay at zero and the check below would fail.
    for (const TPayrollRateIndicator& c : codes)
        if (QLatin1String(c.Code) == QLatin1String("ZUS_FEP"))
            filled.*c.Field = CaC("1.5");
    EXPECT_EQ(filled.Fep, CaC("1.5"));

    // The cap is 17 % less 43.76 for a PIT-2 of 1/12, and never below zero: 100 x 17 % is 17, so
    // the cap is 0. Past 85 528 in the year the rate is 32 %: after 85 000 before, 528 x 17 % +
    // 1472 x 32 % = 560.80.
    const struct {
        const char* Base;
        const char* Before;
        TPit2Fraction Fraction;
        const char* Cap;
    } caps[] = {
        {"4065", "0", p2Twelfth, "647.29"},
        {"388", "0", p2Twelfth, "22.20"},
        {"100", "0", p2Twelfth, "0"},
        {"4065", "0", p2None, "691.05"},
        {"2000", "85000", p2None, "560.80"},
    };
    for (const auto& k : caps)
        EXPECT_EQ(Tax2021Cap(CaC(k.Base), CaC(k.Before), k.Fraction), CaC(k.Cap)) << k.Base << " " << k.Before;

    TPersonStatement st;
    // Pension right and degree of disability fill the last two digits of the code, which are 00
    // for a person with neither.
    st.PensionRight = prRetirement;
    st.Disability = ddModerate;
    EXPECT_EQ(EmployeeInsuranceCode(st), QStringLiteral("011012"));
    TContractPerson young = NewContractPerson(1);
    young.BirthDate = CaD(1999, 3, 31);
    EXPECT_EQ(PersonTaxRelief(young, st, CaD(2025, 3, 31)), brYouth); // the 26th birthday still counts
    EXPECT_EQ(PersonTaxRelief(young, st, CaD(2025, 4, 1)), brNone);
    // Waiving the youth relief lets the relief named in the statement apply, although the person
    // is still young enough on that day.
    st.YouthReliefWaived = true;
    st.Relief = trFamily;
    EXPECT_EQ(PersonTaxRelief(young, st, CaD(2025, 3, 31)), brFamily);
}
