// The payroll side of the payer's declarations in memory: the employees' ZUS month by the day of payment, the
// employment part of PIT-11 with its rows and reliefs, the costs code, and the payer's joined records.

#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/declarations/tests/CivilContractTestData.h"

#include <gtest/gtest.h>

using contract_test::Dc;

namespace {

// The default birth date makes the person 40 in 2025, past the youth relief; a test that needs the
// relief passes its own date.
TContractPerson Person(qint32 AId, const QString& ALast, TDateTime ABorn = EncodeDate(1985, 3, 15))
{
    TContractPerson p;
    p.Id = AId;
    p.LastName = ALast;
    p.FirstName = QStringLiteral("Anna");
    p.BirthDate = ABorn;
    return p;
}

TPayrollItem Item(qint32 APerson, int AYear, int AMonth, TDateTime APaid, const char* ACode, const char* ASocialBase,
                  TPayrollStatus AStatus = TPayrollStatus::prsApproved)
{
    // Both pension sides are 9.76% of the base, while health is a flat 10 whatever the base, so a
    // health total tells how many items were counted. TaxRevenue stays unset until a test gives
    // it.
    TPayrollItem i;
    i.PersonId = APerson;
    i.Year = AYear;
    i.Month = AMonth;
    i.PaymentDate = APaid;
    i.PayrollStatus = AStatus;
    i.InsuranceCode = QString::fromLatin1(ACode);
    i.PensionBase = i.SocialBase = Dc(ASocialBase);
    i.HealthBase = Dc(ASocialBase);
    i.PensionInsured = i.PensionPayer = PercentOf(i.PensionBase, Dc("9.76"));
    i.Health = Dc("10");
    i.WorkTimeNumerator = 1;
    i.WorkTimeDenominator = 2;
    return i;
}

TEST(PayrollDeclarationsTest, EmployeesZusMonthGoesByThePayDatePersonAndTitle)
{
    const TContractPersons persons{Person(1, QStringLiteral("Nowak")), Person(2, QStringLiteral("Adamska"))};
    TPayrollItems items{
        Item(1, 2025, 3, EncodeDate(2025, 4, 10), "011000", "5000"), // the March list paid in April: April's
        Item(1, 2025, 3, EncodeDate(2025, 3, 31), "011000", "1000"),
        Item(1, 2025, 3, EncodeDate(2025, 3, 20), "011000", "500"),  // same title: one report, count 2
        Item(1, 2025, 3, EncodeDate(2025, 3, 31), "041100", "800"),  // another title: its own report
        Item(2, 2025, 3, EncodeDate(2025, 3, 31), "011000", "3000", TPayrollStatus::prsDraft),
        Item(2, 2025, 4, 0, "011000", "3000", TPayrollStatus::prsDraft), // a draft without a pay date: its list's month
        Item(2, 2025, 3, EncodeDate(2025, 3, 31), "011000", "0"),    // only an employer PPK payment
        Item(2, 2025, 2, EncodeDate(2025, 3, 10), "011000", "4000"), // February's list paid in March
        Item(9, 2025, 3, EncodeDate(2025, 3, 31), "011000", "100"),  // outside the register
    };
    // Index 6 is the item with only the PPK payment; a row inserted above it would turn this edit
    // on another item.
    items[6].HealthBase = Currency();

    // Five of the nine items reach March: 1000, 500, 800, 4000 and 100, which make the 6400. The
    // item with zero bases gives neither a report nor its health of 10, so Totals.Health is 5 x 10
    // = 50.
    const TPayrollZusMonth m = BuildPayrollZusMonth(persons, items, 2025, 3);
    // Drafts are counted, not summed: the one dated 31 March here, the undated one under April
    // below.
    EXPECT_EQ(m.DraftCount, 1);
    ASSERT_EQ(m.Reports.size(), 4);
    // Reports do not go by surname: Nowak stands before Adamska, and Nowak's two titles stand next
    // to each other.
    EXPECT_EQ(m.Reports[0].Report.Person.LastName, QStringLiteral("Nowak"));
    EXPECT_EQ(m.Reports[0].Report.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(m.Reports[0].Report.BillCount, 2);
    EXPECT_EQ(m.Reports[0].Report.SocialBase, Dc("1500"));
    EXPECT_EQ(m.Reports[0].Report.PensionInsured, Dc("146.40")) << "97.60 + 48.80";
    EXPECT_EQ(m.Reports[0].Report.Insurance, TContractInsurance::ciObligatory);
    EXPECT_EQ(m.Reports[0].WorkTimeDenominator, 2);
    EXPECT_EQ(m.Reports[1].Report.InsuranceCode, QStringLiteral("041100"));
    EXPECT_EQ(m.Reports[2].Report.Person.LastName, QStringLiteral("Adamska"));
    EXPECT_EQ(m.Reports[2].Report.SocialBase, Dc("4000"));
    // A person missing from the register keeps the report with the id and an empty name, so the
    // amounts still enter the totals.
    EXPECT_EQ(m.Reports[3].Report.Person.Id, 9);
    EXPECT_TRUE(m.Reports[3].Report.Person.LastName.isEmpty());
    EXPECT_EQ(m.Totals.SocialBase, Dc("6400"));
    EXPECT_EQ(m.Totals.Health, Dc("50"));
    EXPECT_EQ(m.Totals.BillCount, 5);
    // The totals span several titles, so they carry no code of their own.
    EXPECT_TRUE(m.Totals.InsuranceCode.isEmpty());

    const TPayrollZusMonth april = BuildPayrollZusMonth(persons, items, 2025, 4);
    EXPECT_EQ(april.DraftCount, 1);
    ASSERT_EQ(april.Reports.size(), 1);
    EXPECT_EQ(april.Totals.SocialBase, Dc("5000"));
    EXPECT_TRUE(BuildPayrollZusMonth(persons, items, 2025, 2).Reports.isEmpty()) << "nothing paid in February";
}

TEST(PayrollDeclarationsTest, CostsCodeCountsOverlapsAndIncreasedCosts)
{
    // An end date of 0 stands for an open-ended contract.
    const auto contract = [](qint32 AId, TDateTime AStart, TDateTime AEnd, bool AIncreased = false) {
        TEmploymentContract c;
        c.Id = AId;
        c.StartDate = AStart;
        c.EndDate = AEnd;
        c.CostsKind = AIncreased ? TEmploymentCostsKind::eckIncreased : TEmploymentCostsKind::eckStandard;
        return c;
    };
    const TEmploymentContracts contracts{contract(1, EncodeDate(2025, 1, 1), EncodeDate(2025, 5, 31)),
                                         contract(2, EncodeDate(2025, 6, 1), 0), contract(3, EncodeDate(2024, 1, 1), 0),
                                         contract(4, EncodeDate(2025, 7, 1), EncodeDate(2025, 12, 31), true)};
    // Codes 1 and 2 tell one contract from overlapping ones, and increased costs turn these into 3
    // and 4. Contracts 1 and 2 share no day, 31 May against 1 June, so they count as one; contract
    // 3, open since 2024, overlaps contract 2 and gives 2.
    const struct {
        QList<qint32> Ids;
        int Code;
        const char* Case;
    } cases[] = {
        {{}, 0, "no contract"},
        {{7}, 0, "an unknown id"},
        {{1}, 1, "one"},
        {{1, 2}, 1, "ending 31 May, starting 1 June"},
        {{3, 2}, 2, "an open-ended one and a later one"},
        {{4}, 3, "one with increased costs"},
        {{3, 4}, 4, "overlapping, one increased"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmploymentCostsCode(contracts, c.Ids), c.Code) << c.Case;
}

TEST(PayrollDeclarationsTest, EmploymentPartOfPit11GoesByPaymentYearWithMaternityReliefAndOpening)
{
    // Born on 15 March 2000, the person is 24 or 25 throughout 2025, so both payments of that year
    // fall in the youth rows.
    const TContractPerson young = Person(1, QStringLiteral("Nowak"), EncodeDate(2000, 3, 15));
    TEmploymentContract contract;
    contract.Id = 5;
    contract.PersonId = 1;
    contract.StartDate = EncodeDate(2024, 1, 1);
    contract.CopyrightPercent = 50;

    TPayrollItem item = Item(1, 2025, 3, EncodeDate(2025, 3, 31), "011000", "8000");
    item.ContractId = 5;
    item.TaxRevenue = Dc("8000");
    // Of the 3000 maternity 1000 is exempt, which leaves 2000 taxable; of the 8000 revenue 8000 -
    // 1000 - 2000 = 5000 stays as employment. The advance of 500 splits the same way: 100 to
    // maternity, 400 to employment.
    item.Maternity = Dc("3000");
    item.MaternityExempt = Dc("1000");
    item.MaternityTax = Dc("100");
    item.ExemptRevenue = Dc("1000");
    item.Relief = brYouth;
    item.Tax = Dc("500");
    item.Costs = Dc("250");
    item.CopyrightCosts = Dc("120");
    item.DeductedSocial = Dc("300");
    item.Sickness = Dc("196");
    // The payment date decides the year: this December list paid on 5 January counts in 2025,
    // while the next item, paid on 30 December, does not.
    TPayrollItem decemberPaidInJanuary = Item(1, 2024, 12, EncodeDate(2025, 1, 5), "011000", "1000");
    decemberPaidInJanuary.ContractId = 5;
    decemberPaidInJanuary.TaxRevenue = Dc("1000");
    decemberPaidInJanuary.Tax = Dc("40");
    TPayrollItem paidIn2024 = Item(1, 2024, 12, EncodeDate(2024, 12, 30), "011000", "1000");
    paidIn2024.TaxRevenue = Dc("1000");
    TPayrollItem draft = Item(1, 2025, 4, EncodeDate(2025, 4, 30), "011000", "1000", TPayrollStatus::prsDraft);
    draft.TaxRevenue = Dc("1000");

    const TPayrollPit11 p = PayrollPit11(young, {item, decemberPaidInJanuary, paidIn2024, draft}, {contract}, {}, 2025);
    EXPECT_EQ(p.ItemCount, 2);
    EXPECT_EQ(p.ExemptYouthMaternity, Dc("1000"));
    EXPECT_EQ(p.ExemptYouth, Currency()) << "the item's exempt revenue is all maternity";
    // Pension 780.80, 9.76% of 8000, and sickness 196 make 976.80 of contributions; less the 300
    // deducted from the taxed part, 676.80 falls on the exempt revenue.
    EXPECT_EQ(p.SocialExempt, Dc("780.80") + Dc("196") - Dc("300"));
    EXPECT_EQ(p.MaternityYouth.Revenue, Dc("2000"));
    EXPECT_EQ(p.MaternityYouth.Advance, Dc("100"));
    EXPECT_EQ(p.EmploymentYouth.Revenue, Dc("6000")) << "8000 - 1000 - 2000, and 1000 of January";
    EXPECT_EQ(p.EmploymentYouth.Advance, Dc("440"));
    EXPECT_EQ(p.EmploymentYouth.CopyrightRevenue, Dc("2500")) << "half of March's 5000";
    EXPECT_EQ(p.EmploymentYouth.CopyrightCosts, Dc("120"));
    EXPECT_EQ(p.SocialYouthSenior, Dc("300"));
    EXPECT_TRUE(p.Employment.IsEmpty());
    EXPECT_EQ(p.Health, Dc("20"));
    EXPECT_EQ(p.CostsCode, 1);
    EXPECT_EQ(p.TotalAdvance(), Dc("540"));

    TPayrollOpening opening = TPayrollOpening::New(0, 2, 2025, EncodeDate(2025, 4, 1));
    opening.Revenue = Dc("12000");
    opening.Costs = Dc("750");
    opening.Advance = Dc("900");
    opening.SocialDeducted = Dc("1600");
    // The item belongs to person 1, so nothing but the opening speaks for person 2: its sums go to
    // the ordinary employment row and keep the result from being empty, though ItemCount is 0.
    // Asked for 2024, the 2025 opening does not count.
    const TPayrollPit11 only = PayrollPit11(Person(2, QStringLiteral("Kowal")), {item}, {}, {opening}, 2025);
    EXPECT_FALSE(only.IsEmpty());
    EXPECT_TRUE(only.Opening);
    EXPECT_EQ(only.ItemCount, 0);
    EXPECT_EQ(only.Employment.Revenue, Dc("12000"));
    EXPECT_EQ(only.SocialDeductible, Dc("1600"));
    EXPECT_EQ(only.CostsCode, 0);
    EXPECT_TRUE(PayrollPit11(Person(2, QStringLiteral("Kowal")), {item}, {}, {opening}, 2024).IsEmpty());
}

TEST(PayrollDeclarationsTest, MergedPit11HasTheBillsMandateRowsAndThePayrollsEmploymentRows)
{
    TPayerPit11 entry;
    entry.Person = contract_test::Payee();
    TContractBill bill = contract_test::Bill("1000", "70", EncodeDate(2025, 5, 10));
    bill.ContractKind = ckMandate;
    bill.Costs = Dc("200");
    entry.Civil = ContractPit11(entry.Person, {bill}, 2025);
    // The payroll part is filled by hand, so the test covers the joining and not PayrollPit11.
    entry.Payroll.Year = 2025;
    entry.Payroll.Person = entry.Person;
    entry.Payroll.ItemCount = 3;
    entry.Payroll.Employment.Add(Dc("15000"), Dc("750"), Dc("1100"));
    entry.Payroll.CostsCode = 2;
    entry.Payroll.Health = Dc("1200");
    entry.Payroll.ExemptOther = Dc("50");
    entry.Payroll.ExemptFamily = true;
    ASSERT_TRUE(entry.HasCivil());
    ASSERT_TRUE(entry.HasPayroll());

    const TContractPit11 m = entry.Merged();
    EXPECT_EQ(m.Year, 2025);
    EXPECT_EQ(m.MandateYouth.Revenue, Dc("1000")) << "the payee is 25";
    EXPECT_EQ(m.Employment.Revenue, Dc("15000"));
    EXPECT_EQ(m.EmploymentCostsCode, 2);
    EXPECT_EQ(m.EmploymentItemCount, 3);
    // The payroll's ExemptOther lands in the employment field, apart from the ExemptOther that the
    // bills fill.
    EXPECT_EQ(m.ExemptOtherEmployment, Dc("50"));
    EXPECT_TRUE(m.ExemptFamily);
    EXPECT_EQ(m.Health, entry.Civil.Health + Dc("1200"));
    // 1000 of the bill, 15000 of employment and 50 exempt make 16050; the advances are 70 + 1100 =
    // 1170.
    EXPECT_EQ(entry.RevenueTotal(), Dc("16050"));
    EXPECT_EQ(entry.AdvanceTotal(), Dc("1170"));

    const QString xml = TCivilContractDeclarations::Pit11Xml(contract_test::Payer(), m, false);
    EXPECT_TRUE(xml.contains(QStringLiteral("15000.00"))) << "employment revenue";
    EXPECT_TRUE(xml.contains(QStringLiteral("1000.00"))) << "mandate revenue";

    TPayerPit11 payrollOnly;
    payrollOnly.Payroll.Year = 2025;
    payrollOnly.Payroll.Opening = true;
    EXPECT_EQ(payrollOnly.Merged().Year, 2025) << "an empty civil part takes the payroll's year";
}

TEST(PayrollDeclarationsTest, RsaDaysJoinWhileConsecutiveAndReportsDescribeThemselves)
{
    const TContractPerson anna = Person(1, QStringLiteral("Nowak"));
    TPayerRsaEntries rsa;
    // The gap between Friday 7 and Monday 10 March splits the days into entries of 5 and 3. The
    // 13th follows the 12th without a gap, but its different code starts a third entry, and this
    // one, with no amount, is a break.
    for (int day : {3, 4, 5, 6, 7, 10, 11, 12})
        TPayerDeclarations::AddRsaDay(rsa, anna, QStringLiteral("011000"), QStringLiteral("331"), EncodeDate(2025, 3, day), Dc("100"));
    TPayerDeclarations::AddRsaDay(rsa, anna, QStringLiteral("011000"), QStringLiteral("151"), EncodeDate(2025, 3, 13), {});
    ASSERT_EQ(rsa.size(), 3);
    EXPECT_EQ(rsa[0].DateFrom, EncodeDate(2025, 3, 3));
    EXPECT_EQ(rsa[0].DateTo, EncodeDate(2025, 3, 7));
    EXPECT_EQ(rsa[0].Days, 5);
    EXPECT_EQ(rsa[0].Amount, Dc("500"));
    EXPECT_EQ(rsa[1].Days, 3);
    EXPECT_FALSE(rsa[1].IsBreak());
    EXPECT_TRUE(rsa[2].IsBreak());

    const auto report = [](const char* ACode, bool ABills, bool APayroll) {
        TPayerZusReport r;
        r.Report.InsuranceCode = QString::fromLatin1(ACode);
        r.Sources.Bills = ABills;
        r.Sources.Payroll = APayroll;
        return r;
    };
    // PpkOnly and MaternityNoPayment win over the text that the title or the sources would give.
    TPayerZusReport ppk = report("300010", false, true);
    ppk.PpkOnly = true;
    TPayerZusReport noPayment = report("124000", false, true);
    noPayment.MaternityNoPayment = true;
    const struct {
        TPayerZusReport Report;
        const char* Text;
    } cases[] = {
        {ppk, "tylko wpłata PPK pracodawcy"},
        {noPayment, "zasiłek macierzyński - bez wypłaty w miesiącu (zerowa podstawa)"},
        {report("124000", false, true), "zasiłek macierzyński (składki z budżetu państwa)"},
        {report("121100", false, true), "urlop wychowawczy (składki z budżetu państwa)"},
        {report("011000", true, true), "lista płac i rachunki"},
        {report("011000", false, true), "lista płac"},
        {report("041100", true, false), "rachunki"},
    };
    TPayerZusMonth month;
    month.Year = 2025;
    month.Month = 12;
    for (const auto& c : cases) {
        EXPECT_EQ(c.Report.Description(), QString::fromUtf8(c.Text)) << c.Text;
        month.Reports.append(c.Report);
    }
    // The other six reports share the default id, so they are one insured person; were the
    // PPK-only report counted, its id 7 would make two.
    month.Reports[0].Report.Person.Id = 7; // the PPK-only person counts nowhere
    EXPECT_EQ(month.InsuredCount(), 1);
    // The month after December rolls into the next year, so the 15th falls in January 2026.
    EXPECT_EQ(month.DueDate(), EncodeDate(2026, 1, 15));
    EXPECT_TRUE(month.Reports[3].IsBudgetFinanced());
    EXPECT_FALSE(month.Reports[4].IsBudgetFinanced());
}

} // namespace
