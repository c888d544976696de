/*
 * Checks the bill calculation for civil-law contracts: insurance title, contributions, costs, tax,
 * reliefs and net pay, plus the age rules and bill warnings around it. A case object holds a
 * contract, a person, the person's statement, the month and year context and the 2025 rates, and
 * starts as a plain mandate bill. A test changes the parts it is about, then runs the calculation,
 * which writes its results into the case's own bill. Expected amounts are written out as decimal
 * text, so a change in rates or rounding shows up as a failed comparison.
 */
#include "payroll/model/uCivilContractCalc.h"

#include <gtest/gtest.h>

namespace {

// Amounts are parsed from text with a decimal point, so a value such as 2.45 never passes through
// a binary floating-point literal.
Currency CcAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The rates of 2025.
TContractRates CcRates2025()
{
    // Rates are held as percentages, not fractions: 9 means 9 %, so health on a base of 887.40 is
    // 79.87. Nearly every expected amount below is derived from these values, so changing one
    // means recalculating the tests.
    TContractRates r;
    r.PensionPayer = CcAmount("9.76");
    r.PensionInsured = CcAmount("9.76");
    r.DisabilityPayer = CcAmount("6.5");
    r.DisabilityInsured = CcAmount("1.5");
    r.Sickness = CcAmount("2.45");
    r.Accident = CcAmount("1.67");
    r.LaborFund = CcAmount("2.45");
    r.Fgsp = CcAmount("0.1");
    r.Health = CcAmount("9");
    r.MinimumWage = CcAmount("4666");
    r.MinimumHourlyRate = CcAmount("30.50");
    r.AnnualPensionLimit = CcAmount("260190");
    r.TaxRate = CcAmount("12");
    r.AnnualReducingAmount = CcAmount("3600");
    r.StandardCostPercent = CcAmount("20");
    r.CopyrightCostPercent = CcAmount("50");
    r.CopyrightCostLimit = CcAmount("120000");
    r.ReliefLimit = CcAmount("85528");
    r.LumpSumRate = CcAmount("12");
    r.LumpSumThreshold = CcAmount("200");
    return r;
}

// The birth date is taken from the PESEL, so the age rules and the number agree. A test picks an
// age by picking a PESEL.
TContractPerson CcPerson(const char* APesel)
{
    TContractPerson p = NewContractPerson(1);
    p.Pesel = QString::fromLatin1(APesel);
    PeselBirthDate(p.Pesel, p.BirthDate);
    return p;
}

// The defaults describe a mandate with an empty statement and context. That is the baseline from
// which the tests depart one fact at a time.
struct TCcCase {
    TCivilContract Contract = NewCivilContract(1, 1, ckMandate, EncodeDate(2025, 1, 2));
    TContractPerson Person = CcPerson("80010100116"); // a man of 45
    TPersonStatement Statement;
    TContractCalcContext Context;
    TContractRates Rates = CcRates2025();
    TContractBill Bill;

    // The amount must be in the contract before the bill is made from it. The month's gross is
    // then copied from the bill once, so a later change of Bill.Gross does not reach
    // Context.MonthGross by itself.
    TCcCase(const char* AGross, TDateTime APaid = EncodeDate(2025, 3, 31))
    {
        Contract.Id = 1;
        Contract.Amount = CcAmount(AGross);
        Bill = NewContractBill(Contract, APaid);
        Context.MonthGross = Bill.Gross;
    }
    // Returns a reference to the case's own bill. A second run overwrites what an earlier
    // reference shows, so the first results have to be checked before running again.
    const TContractBill& Run()
    {
        CalculateContractBill(Bill, Contract, Person, Statement, Context, Rates);
        return Bill;
    }
};

} // namespace

TEST(CivilContractCalcTest, AnObligatoryMandateOfOneThousand)
{
    TCcCase c("1000");
    const TContractBill& b = c.Run();
    EXPECT_EQ(b.Insurance, ciObligatory);
    EXPECT_EQ(b.InsuranceCode, QStringLiteral("041100"));
    EXPECT_EQ(b.PensionInsured, CcAmount("97.60"));
    EXPECT_EQ(b.DisabilityInsured, CcAmount("15"));
    EXPECT_EQ(b.DisabilityPayer, CcAmount("65"));
    EXPECT_EQ(b.Sickness, Currency());
    EXPECT_EQ(b.Accident, CcAmount("16.70"));
    // The month's gross is below the minimum wage: FGŚP without the Labour Fund.
    EXPECT_EQ(b.Fgsp, CcAmount("1"));
    EXPECT_EQ(b.LaborFund, Currency());
    // Health is charged on the gross less the insured person's social contributions: 1000 - 97.60
    // - 15 = 887.40, and 9 % of that is 79.866, rounded to 79.87.
    EXPECT_EQ(b.HealthBase, CcAmount("887.40"));
    EXPECT_EQ(b.Health, CcAmount("79.87"));
    EXPECT_EQ(b.TaxMode, ctmAdvance);
    EXPECT_EQ(b.DeductedSocial, CcAmount("112.60"));
    // Costs are 20 % of the gross after social contributions: 887.40 x 20 % = 177.48. The
    // remaining 709.92 rounds to a base of 710, and 12 % of it, 85.20, to a tax of 85. Net is 1000
    // - 112.60 - 79.87 - 85 = 722.53.
    EXPECT_EQ(b.Costs, CcAmount("177.48"));
    EXPECT_EQ(b.TaxBase, CcAmount("710"));
    EXPECT_EQ(b.Tax, CcAmount("85"));
    EXPECT_EQ(b.Net, CcAmount("722.53"));

    // 5000 is above the minimum wage of 4666, so the Labour Fund falls due: 2.45 % of 5000 is
    // 122.50.
    TCcCase reached("5000");
    EXPECT_EQ(reached.Run().LaborFund, CcAmount("122.50"));
    TCcCase employee("1000");
    employee.Context.EmployedByPayer = true;
    // The threshold looks at the month as a whole: 4000 from employment and 1000 from the bill
    // pass 4666, so the Labour Fund is due on this bill of 1000. Sickness insurance is charged
    // here too, unlike in the baseline mandate.
    employee.Context.MonthEmploymentBase = CcAmount("4000");
    const TContractBill& e = employee.Run();
    EXPECT_EQ(e.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(e.Sickness, CcAmount("24.50"));
    EXPECT_EQ(e.LaborFund, CcAmount("24.50"));

    // A bill of zero gets no insurance title at all, even though the contract is a mandate.
    TCcCase none("0");
    EXPECT_EQ(none.Run().Net, Currency());
    EXPECT_EQ(none.Bill.Insurance, ciNone);
}

TEST(CivilContractCalcTest, InsuranceTitlesReliefsAndTaxModes)
{
    // Each row gives the gross and the change to the baseline, then the expected title, relief and
    // tax mode. The pairs around 200 and 4666 fix the limits: exactly 200 is still taxed at the
    // flat rate, and exactly 4666 already counts as reaching the minimum wage.
    const struct {
        const char* Name;
        const char* Gross;
        std::function<void(TCcCase&)> Setup;
        TContractInsurance Insurance;
        TBillRelief Relief;
        TContractTaxMode TaxMode;
    } cases[] = {
        {"specific work above the flat-rate threshold", "1000", [](TCcCase& c) { c.Contract.Kind = ckSpecificWork; }, ciNone, brNone, ctmAdvance},
        {"specific work at the threshold", "200", [](TCcCase& c) { c.Contract.Kind = ckSpecificWork; }, ciNone, brNone, ctmLumpSum},
        {"hourly mandate of a small bill", "150",
         [](TCcCase& c) {
             // Hourly pay keeps even a bill of 150 on the advance, while a mandate with a fixed
             // amount of 150 gets the flat rate in the next test.
             c.Contract.PayKind = cpkHourly;
             c.Contract.HourlyRate = CcAmount("31");
         },
         ciObligatory, brNone, ctmAdvance},
        {"student of 25", "3000",
         [](TCcCase& c) {
             // A PESEL writes months of the years 2000 to 2099 with 20 added, so 25 stands for May
             // 2000.
             c.Person = CcPerson("00251200356");
             c.Statement.Student = true;
         },
         ciNone, brYouth, ctmExempt},
        {"student on the 26th birthday", "3000",
         [](TCcCase& c) {
             c.Person = CcPerson("99031500353");
             c.Statement.Student = true;
             // The payment date is moved onto the birthday itself, where two limits part: the
             // student's freedom from insurance has ended, but the youth relief still covers that
             // day.
             c.Bill.PaymentDate = EncodeDate(2025, 3, 15);
         },
         ciObligatory, brYouth, ctmExempt},
        {"youth relief declined", "3000",
         [](TCcCase& c) {
             c.Person = CcPerson("00251200356");
             // Without student status the mandate is insured as usual, and waiving the relief
             // brings back the tax advance.
             c.Statement.YouthReliefWaived = true;
         },
         ciObligatory, brNone, ctmAdvance},
        {"employed elsewhere at the minimum wage", "1000", [](TCcCase& c) { c.Statement.EmployedMinWage = true; }, ciHealthOnly, brNone, ctmAdvance},
        {"another mandate, voluntary social", "1000",
         [](TCcCase& c) {
             c.Statement.OtherMandateMinWage = true;
             // Another mandate at the minimum wage lifts the social obligation; the voluntary
             // choice brings the contributions back under a title of their own.
             c.Statement.VoluntarySocial = true;
         },
         ciVoluntary, brNone, ctmAdvance},
        {"business below the minimum wage", "1000", [](TCcCase& c) { c.Statement.Business = pbStandard; }, ciHealthOnly, brNone, ctmAdvance},
        {"business reaching the minimum wage", "4666", [](TCcCase& c) { c.Statement.Business = pbStandard; }, ciObligatory, brNone, ctmAdvance},
        {"business with the start relief", "1000", [](TCcCase& c) { c.Statement.Business = pbStartRelief; }, ciObligatory, brNone, ctmAdvance},
        {"senior relief", "1000", [](TCcCase& c) { c.Statement.Relief = trSenior; }, ciObligatory, brSenior, ctmExempt},
    };
    for (const auto& k : cases) {
        TCcCase c(k.Gross);
        k.Setup(c);
        const TContractBill& b = c.Run();
        EXPECT_EQ(b.Insurance, k.Insurance) << k.Name;
        EXPECT_EQ(b.Relief, k.Relief) << k.Name;
        EXPECT_EQ(b.TaxMode, k.TaxMode) << k.Name;
    }

    // Specific work carries no contributions here, so costs come straight from the gross: 1000 -
    // 200 = 800, taxed at 12 % gives 96 and a net of 904. At the flat rate no costs are deducted,
    // so 200 is taxed whole, giving 24.
    TCcCase work("1000");
    work.Contract.Kind = ckSpecificWork;
    const TContractBill& w = work.Run();
    EXPECT_TRUE(w.InsuranceCode.isEmpty());
    EXPECT_EQ(w.Costs, CcAmount("200"));
    EXPECT_EQ(w.Tax, CcAmount("96"));
    EXPECT_EQ(w.Net, CcAmount("904"));
    TCcCase flat("200");
    flat.Contract.Kind = ckSpecificWork;
    const TContractBill& f = flat.Run();
    EXPECT_EQ(f.Costs, Currency());
    EXPECT_EQ(f.TaxBase, CcAmount("200"));
    EXPECT_EQ(f.Tax, CcAmount("24"));
    TCcCase student("3000");
    student.Person = CcPerson("00251200356");
    student.Statement.Student = true;
    EXPECT_EQ(student.Run().Net, CcAmount("3000"));
    EXPECT_EQ(student.Bill.ExemptRevenue, CcAmount("3000"));
    TCcCase health("1000");
    health.Statement.EmployedMinWage = true;
    // With health insurance alone there are no social contributions to subtract, so the health
    // base equals the gross.
    EXPECT_EQ(health.Run().HealthBase, CcAmount("1000"));
    EXPECT_EQ(health.Bill.Health, CcAmount("90"));
    // The relief limit nearly used: only the rest is exempt, the bill is taxed in part.
    TCcCase partly("3000");
    partly.Statement.Relief = trFamily;
    // 85528 - 84528 leaves 1000 of the limit. The other 2000 is taxed, and only the share of
    // social contributions that falls on it is deducted.
    partly.Context.YearExemptBefore = CcAmount("84528");
    const TContractBill& p = partly.Run();
    EXPECT_EQ(p.ExemptRevenue, CcAmount("1000"));
    EXPECT_EQ(p.TaxMode, ctmAdvance);
    EXPECT_EQ(p.DeductedSocial, CcAmount("225.20")); // 337.80 x 2000 / 3000
}

// The flat 12 % of a contract up to 200 zł is for someone who is not the payer's employee; the payer's own
// employee pays the advance: 150 - 20,57 of social contributions - 25,89 of costs (20 %) = 103,54, so 104 x 12 %.
TEST(CivilContractCalcTest, SmallBillsAreTaxedAtTheFlatRateOnlyOutsideThePayersStaff)
{
    const struct {
        const char* Name;
        TContractKind Kind;
        bool EmployedByPayer;
        TContractTaxMode TaxMode;
        const char* Costs;
        const char* TaxBase;
        const char* Tax;
    } cases[] = {
        {"a mandate of someone else", ckMandate, false, ctmLumpSum, "0", "150", "18"},
        {"a mandate of the payer's employee", ckMandate, true, ctmAdvance, "25.89", "104", "12"},
        {"specific work of someone else", ckSpecificWork, false, ctmLumpSum, "0", "150", "18"},
        {"specific work of the payer's employee", ckSpecificWork, true, ctmAdvance, "25.89", "104", "12"},
    };
    for (const auto& k : cases) {
        TCcCase c("150");
        // For the payer's own employee both kinds of contract give costs of 25.89. Costs on the
        // full 150 would be 30, so specific work has social contributions deducted here as well.
        c.Contract.Kind = k.Kind;
        c.Context.EmployedByPayer = k.EmployedByPayer;
        c.Context.MonthEmploymentBase = k.EmployedByPayer ? CcAmount("5000") : Currency();
        const TContractBill& b = c.Run();
        EXPECT_EQ(b.TaxMode, k.TaxMode) << k.Name;
        EXPECT_EQ(b.Costs, CcAmount(k.Costs)) << k.Name;
        EXPECT_EQ(b.TaxBase, CcAmount(k.TaxBase)) << k.Name;
        EXPECT_EQ(b.Tax, CcAmount(k.Tax)) << k.Name << ": " << b.Tax.ToPlainString().toStdString();
    }
}

TEST(CivilContractCalcTest, LabourFundEndsTheMonthAfterTheBirthdayAndBasesStopAtTheirCaps)
{
    // A woman turning 55 on 15 March 2025.
    for (const auto& [paid, due] : {std::pair{EncodeDate(2025, 3, 31), true}, std::pair{EncodeDate(2025, 4, 1), false}}) {
        // The gross has to be above the minimum wage. With a smaller bill the Labour Fund would be
        // zero on both dates and the age rule would not be tested.
        TCcCase c("5000", paid);
        c.Person = CcPerson("70031503621");
        const TContractBill& b = c.Run();
        EXPECT_EQ(b.Fgsp.IsZero(), !due) << DateTimeToDbText(paid).toStdString();
        EXPECT_EQ(b.LaborFund.IsZero(), !due) << DateTimeToDbText(paid).toStdString();
    }
    // A birthday on the first of the month exempts from that very day, while one on the 15th does
    // so only from the next month. The age is 55 for a woman and 60 for a man.
    EXPECT_TRUE(CcPerson("70030103624").LaborFundExemptOn(EncodeDate(2025, 3, 1)));
    EXPECT_FALSE(CcPerson("70030103624").LaborFundExemptOn(EncodeDate(2025, 2, 28)));
    EXPECT_FALSE(CcPerson("80010100116").LaborFundExemptOn(EncodeDate(2039, 12, 31)));
    EXPECT_TRUE(CcPerson("80010100116").LaborFundExemptOn(EncodeDate(2040, 1, 1)));

    TCcCase capped("1000");
    // 260190 - 259690 leaves 500 under the yearly limit, so pension is 9.76 % of 500 = 48.80. The
    // limit cuts only the pension base; the social base stays at 1000.
    capped.Context.YearPensionBaseBefore = CcAmount("259690");
    const TContractBill& b = capped.Run();
    EXPECT_EQ(b.PensionBase, CcAmount("500"));
    EXPECT_EQ(b.SocialBase, CcAmount("1000"));
    EXPECT_EQ(b.PensionInsured, CcAmount("48.80"));

    TCcCase author("10000");
    author.Contract.Kind = ckSpecificWork;
    author.Contract.CopyrightPercent = 100;
    author.Context.YearCopyrightCostsBefore = CcAmount("120000");
    const TContractBill& a = author.Run();
    EXPECT_EQ(a.CopyrightCosts, Currency());
    EXPECT_EQ(a.Costs, Currency());
    EXPECT_EQ(a.TaxBase, CcAmount("10000"));
    // Half of 10000 would be 5000, but only 1000 of the limit is left.
    author.Context.YearCopyrightCostsBefore = CcAmount("119000");
    EXPECT_EQ(author.Run().CopyrightCosts, CcAmount("1000"));
}

TEST(CivilContractCalcTest, Pit2ReductionIsSharedOverTheMonthsBills)
{
    const TContractRates rates = CcRates2025();
    // The monthly reduction is a share of the yearly 3600: a twelfth is 300, a twenty-fourth 150
    // and a thirty-sixth 100.
    EXPECT_EQ(rates.Pit2MonthlyReduction(p2Twelfth), CcAmount("300"));
    EXPECT_EQ(rates.Pit2MonthlyReduction(p2TwentyFourth), CcAmount("150"));
    EXPECT_EQ(rates.Pit2MonthlyReduction(p2ThirtySixth), CcAmount("100"));
    EXPECT_EQ(rates.Pit2MonthlyReduction(p2None), Currency());
    // The reduction is bounded by the unrounded tax and by what earlier bills of the month left of
    // the 300. For 1000 the tax is 85.20, so that much is used and the tax is 0; after 250 only 50
    // is left, and 35.20 rounds to 35. For 5000 it is 426 - 300 = 126.
    const struct {
        const char* Gross;
        const char* Before;
        const char* Reduction;
        const char* Tax;
    } cases[] = {{"1000", "0", "85.20", "0"}, {"1000", "250", "50", "35"}, {"1000", "300", "0", "85"}, {"5000", "0", "300", "126"}};
    for (const auto& k : cases) {
        TCcCase c(k.Gross);
        c.Statement.Pit2 = p2Twelfth;
        c.Context.MonthPit2Before = CcAmount(k.Before);
        const TContractBill& b = c.Run();
        EXPECT_EQ(b.Pit2Reduction, CcAmount(k.Reduction)) << k.Gross << " after " << k.Before;
        EXPECT_EQ(b.Tax, CcAmount(k.Tax)) << k.Gross << " after " << k.Before;
    }
}

TEST(CivilContractCalcTest, PpkJoinsObligatoryMandates)
{
    TCcCase c("1000");
    c.Context.PpkActive = true;
    c.Context.PpkEmployeeBasic = CcAmount("0.5");
    c.Context.PpkEmployerBasic = CcAmount("1.5");
    // The employer's contribution counts as income of the same bill, which is why PpkIncome equals
    // the employer's 15.
    c.Context.PpkIncomeSameMonth = true;
    const TContractBill& low = c.Run();
    // Under 1.2 minimum wage the lowered rate stays.
    EXPECT_EQ(low.PpkEmployee, CcAmount("5"));
    EXPECT_EQ(low.PpkEmployer, CcAmount("15"));
    EXPECT_EQ(low.PpkIncome, CcAmount("15"));
    // The limit is 1.2 x 4666 = 5599.20. With 5000 from elsewhere the month reaches 6000, so the
    // lowered 0.5 % no longer holds and the employee pays 2 % of 1000.
    c.Context.MonthPpkBaseOther = CcAmount("5000");
    EXPECT_EQ(c.Run().PpkEmployee, CcAmount("20"));
    // A statement of employment at the minimum wage takes away the obligatory social insurance,
    // and the PPK base goes with it.
    c.Statement.EmployedMinWage = true;
    EXPECT_EQ(c.Run().PpkBase, Currency());
}

TEST(CivilContractCalcTest, AgesAndWarnings)
{
    // 29 February moves to the 28th in a common year, and the time of day is dropped, so the
    // results compare as plain dates.
    EXPECT_EQ(AddYears(EncodeDate(2024, 2, 29), 1), EncodeDate(2025, 2, 28));
    EXPECT_EQ(AddYears(EncodeDateTime(2000, 5, 12, 13, 0, 0, 0), 26), EncodeDate(2026, 5, 12));
    const TDateTime born = EncodeDate(1999, 3, 15);
    // The two limits differ on one day only, the 26th birthday: it is no longer under 26 but still
    // at most 26.
    EXPECT_TRUE(IsUnder26(born, EncodeDate(2025, 3, 14)));
    EXPECT_FALSE(IsUnder26(born, EncodeDate(2025, 3, 15)));
    EXPECT_TRUE(IsAtMost26(born, EncodeDate(2025, 3, 15)));
    EXPECT_FALSE(IsAtMost26(born, EncodeDate(2025, 3, 16)));
    // A birth date of 0 does not count as young, so a missing date gives no age privilege.
    EXPECT_FALSE(IsUnder26(0, EncodeDate(2025, 3, 15)));

    const TContractRates rates = CcRates2025();
    const QString noHours = QStringLiteral("Nie podano liczby godzin - przy umowie zlecenia płatnik prowadzi ewidencję godzin (chyba że "
                                           "wykonawca sam decyduje o miejscu i czasie pracy i otrzymuje wyłącznie prowizję).");
    TCcCase amount("3000");
    // With a fixed amount the hourly pay is worked out from the bill: 3000 / 150 = 20, below
    // 30.50, while 90 hours give 33.33 and no warning. Zero hours count as not given and lead to
    // the reminder instead.
    amount.Bill.Hours = CcAmount("150");
    EXPECT_EQ(ContractBillWarnings(amount.Bill, amount.Contract, rates),
              QStringList{QStringLiteral("Wynagrodzenie za godzinę (20,00 zł) jest niższe niż minimalna stawka godzinowa (30,50 zł).")});
    amount.Bill.Hours = CcAmount("90");
    EXPECT_TRUE(ContractBillWarnings(amount.Bill, amount.Contract, rates).isEmpty());
    amount.Bill.Hours = Currency();
    EXPECT_EQ(ContractBillWarnings(amount.Bill, amount.Contract, rates), QStringList{noHours});
    TCcCase hourly("0");
    hourly.Contract.PayKind = cpkHourly;
    // With hourly pay the contract's own rate is compared, and the low rate is reported once even
    // though 2500 / 100 gives the same 25.
    hourly.Contract.HourlyRate = CcAmount("25");
    hourly.Bill.Gross = CcAmount("2500");
    hourly.Bill.Hours = CcAmount("100");
    EXPECT_EQ(ContractBillWarnings(hourly.Bill, hourly.Contract, rates),
              QStringList{QStringLiteral("Stawka 25,00 zł za godzinę jest niższa niż minimalna stawka godzinowa (30,50 zł).")});
    // Specific work has neither a minimum hourly rate nor a record of hours, so the same low rate
    // without hours gives no warning.
    hourly.Contract.Kind = ckSpecificWork;
    hourly.Bill.Hours = Currency();
    EXPECT_TRUE(ContractBillWarnings(hourly.Bill, hourly.Contract, rates).isEmpty());
}
