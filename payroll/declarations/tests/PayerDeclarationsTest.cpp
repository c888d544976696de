// The payer's ZUS month and tax year read from a store: payroll items and bills of one person under one
// title, drafts, sick days as RSA lines, parental leave financed by the budget, the month's accident rate,
// the year's withheld tax by month of payment and the PIT-11 list of employees and contractors.

#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/data/DbQuery.h"

#include <QDate>

namespace {

// Exercises the declaration reader against rows written into a test store. The fixture's helpers
// add lists, items, bills and absences, the static functions of TPayerDeclarations read them back,
// and the results are compared with figures worked out by hand. Item and Bill store finished
// amounts directly, so most tests need no payroll calculation; the last one runs the real
// calculation instead. A list starts as a draft and must be approved after its items are in place,
// while absences go in before the items. MonthDigest turns a whole month into text so that two
// ways of reading it can be compared.
Currency Dc(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The two counters at the end of the class make every generated list, contract and bill number
// different within one test, so several lists of the same month can stand side by side.
class PayerDeclarationsTest : public TPayrollRowsTest {
protected:
    // A list of the month, draft until Approve.
    qint32 List(int AYear, int AMonth, const QString& APaid)
    {
        // Only the number is made here: the counter is raised first, so the first list of a test
        // paid for 2025 is LP/1/2025. APaid is separate from the year and month because the
        // declarations go by the day of payment.
        return AddPayroll(QStringLiteral("LP/%1/%2").arg(++Lists).arg(AYear), AYear, AMonth, APaid);
    }
    // Sets the state straight in the table, without going through the repository. It touches one
    // list, so a test leaves a list as a draft simply by not calling this.
    void Approve(qint32 AList) { Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(AList)); }

    // An item as a calculation would have stored it: the title, an obligatory base and its contributions.
    qint32 Item(qint32 AList, qint32 AContract, const char* ABase, const char* ATax = "0", const char* ACode = "011000",
                const char* APpkEmployer = "0")
    {
        // A bare list object is enough here: it carries the id and the company that tie the new
        // item to the stored list.
        TPayroll list;
        list.Id = AList;
        list.CompanyId = Company;
        TPayrollItem item = NewPayrollItem(list, Contract(AContract));
        // The row has to exist first: the insert gives the id by which UpdateItemCalculation below
        // finds the row to fill.
        item.Id = Repo.InsertItem(item);
        item.InsuranceCode = QString::fromLatin1(ACode);
        // One base serves pension, other social and health insurance alike. The health base is not
        // reduced by the contributions, so it is not what a real calculation would give.
        item.PensionBase = item.SocialBase = item.HealthBase = Dc(ABase);
        // The insured and the payer each bear the same share: a base of 5000 gives 488.00 on
        // either side. The remaining contributions are not set here.
        item.PensionInsured = item.PensionPayer = PercentOf(item.PensionBase, Dc("9.76"));
        item.TaxRevenue = Dc(ABase);
        item.Tax = Dc(ATax);
        item.PpkEmployer = Dc(APpkEmployer);
        Repo.UpdateItemCalculation(item);
        return item.Id;
    }

    // An approved mandate bill of the person, insured under the title.
    void Bill(qint32 APerson, const QString& APaid, const char* AGross, const char* ACode = "011000")
    {
        // One number serves both the contract (UZ/1) and its bill (R/1), so repeated calls for one
        // person do not collide.
        ++Bills;
        // The contract is signed and begins on the day of payment. The last two values go in
        // through one arg call, which fills %4 and %5 in a single pass.
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                            "sposob_wynagrodzenia, kwota) VALUES (%1, %2, 1, 'UZ/%3', '%4 00:00:00.000', '%4 00:00:00.000', 'Prace', 1, %5)")
                 .arg(Company)
                 .arg(APerson)
                 .arg(Bills)
                 .arg(APaid, QString::fromLatin1(AGross)));
        // The bill needs the id of the contract just inserted, and the highest id is that one as
        // long as nothing else is inserted in between.
        const QString contract = Scalar(QStringLiteral("SELECT MAX(id) FROM umowa"));
        // The gross amount fills all three bases through the repeated %6. The tax is 70 whatever
        // the gross, a figure the yearly tax test relies on, and state 2 makes the bill approved
        // at once.
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, "
                            "tytul_ubezpieczenia, kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, podatek, stan) "
                            "VALUES (%1, %2, %3, 'R/%4', '%5 00:00:00.000', %6, 2, '%7', %6, %6, %6, 70, 2)")
                 .arg(Company)
                 .arg(contract)
                 .arg(APerson)
                 .arg(Bills)
                 .arg(APaid, QString::fromLatin1(AGross), QString::fromLatin1(ACode)));
    }

    void Absence(qint32 APerson, TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo)
    {
        // Saved through the repository, not by plain SQL, so saving has its usual effect on the
        // person's draft items. Calling this after Item could replace the amounts Item stored.
        TAbsence a = NewAbsence(Company, APerson, AKind, AFrom, ATo);
        Repo.SaveAbsence(a, QStringLiteral("anna"));
    }

    int Lists = 0;
    int Bills = 0;
};

// The first person has an approved item of 5000 and a bill of 2500 under the same title, the
// second only an item on a draft list. The draft must be counted as a warning but must not reach
// the reports or totals.
TEST_F(PayerDeclarationsTest, ZusMonthJoinsListAndBillUnderOneTitleCountsDraftsAndWritesSickDaysAsRsaLines)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 ewa = AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 annaContract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 ewaContract = AddContract(ewa, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01")});
    // The absences first: saving one recalculates the person's draft items.
    Absence(anna, TAbsenceKind::akSickness, EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 7));
    // A second sickness after a gap on 8 and 9 March: the two periods have to stay two RSA lines.
    Absence(anna, TAbsenceKind::akSickness, EncodeDate(2025, 3, 10), EncodeDate(2025, 3, 12));
    const qint32 march = List(2025, 3, QStringLiteral("2025-03-31"));
    Item(march, annaContract, "5000");
    const qint32 draft = List(2025, 3, QStringLiteral("2025-03-31"));
    Item(draft, ewaContract, "4000");
    Bill(anna, QStringLiteral("2025-03-20"), "2500");
    // Only the first list is approved; the second stays a draft on purpose.
    Approve(march);

    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 3);
    ASSERT_EQ(m.Reports.size(), 1);
    const TPayerZusReport& r = m.Reports[0];
    EXPECT_EQ(r.Report.Person.Id, anna);
    EXPECT_EQ(r.Description(), QStringLiteral("lista płac i rachunki"));
    // The list item and the bill count alike, which makes 2, and their bases add up: 5000 + 2500 =
    // 7500.
    EXPECT_EQ(r.Report.BillCount, 2);
    EXPECT_EQ(r.Report.SocialBase, Dc("7500"));
    EXPECT_EQ(m.Totals.SocialBase, Dc("7500"));
    // Drafts of lists and of bills are counted apart; either kind is meant to show in HasDrafts,
    // here the single list.
    EXPECT_EQ(m.PayrollDrafts, 1);
    EXPECT_EQ(m.BillDrafts, 0);
    EXPECT_TRUE(m.HasDrafts());
    EXPECT_EQ(m.InsuredCount(), 1);
    // The size is asserted because the lines below index both entries; on a failure the test stops
    // here.
    ASSERT_EQ(m.Rsa.size(), 2);
    for (const TPayerRsaEntry& e : m.Rsa) {
        EXPECT_EQ(e.Code, QStringLiteral("331"));
        EXPECT_EQ(e.InsuranceCode, QStringLiteral("011000"));
    }
    EXPECT_EQ(m.Rsa[0].DateFrom, EncodeDate(2025, 3, 3));
    // Both end days count: 3 to 7 March is 5 days, and 10 to 12 March is 3.
    EXPECT_EQ(m.Rsa[0].Days, 5);
    EXPECT_EQ(m.Rsa[1].DateFrom, EncodeDate(2025, 3, 10));
    EXPECT_EQ(m.Rsa[1].Days, 3);

    EXPECT_EQ(TPayerDeclarations::MonthAccidentRate(Repo, Company, 2025, 3), Dc("1.67"));
    EXPECT_EQ(TPayerDeclarations::MonthAccidentRate(Repo, Company, 2025, 5), Currency()) << "no list and no contract rates";
    // Without a list of the month the rate of the contract rates on the month's first day.
    struct TAccidentRates : IContractRatesProvider {
        // Gives 1.80 before 1 July 2025 and throws from that day on, so one provider covers both
        // an answer and a refusal.
        TContractRates RatesOn(TDateTime ADate) override
        {
            if (ADate >= EncodeDate(2025, 7, 1))
                throw ECivilContractError(QStringLiteral("Brak stawek."));
            TContractRates r;
            r.Accident = Dc("1.80");
            return r;
        }
    };
    // Set only now, after the check that May without a list and without rates gives zero.
    Repo.Persons().SetRates(std::make_shared<TAccidentRates>());
    // May has no list, so the provider is asked. 1 May lies before its July limit, hence 1.80.
    EXPECT_EQ(TPayerDeclarations::MonthAccidentRate(Repo, Company, 2025, 5), Dc("1.80"));
    EXPECT_EQ(TPayerDeclarations::MonthAccidentRate(Repo, Company, 2025, 3), Dc("1.67")) << "the list's rate first";
    // July's first day is exactly the day from which the provider throws; the exception must not
    // leave MonthAccidentRate.
    EXPECT_EQ(TPayerDeclarations::MonthAccidentRate(Repo, Company, 2025, 7), Currency()) << "the provider's refusal gives 0";
    // A month without payments or absences is empty even though a rate can now be found for it.
    EXPECT_TRUE(TPayerDeclarations::ZusMonth(Repo, Company, 2025, 5).IsEmpty());
}

// There is no payroll list in this test: the report comes from the absence and the contract alone.
// In April the leave covers 11 to 30 April, which is 20 days of 30.
TEST_F(PayerDeclarationsTest, ParentalLeaveFromThe11thIsFinancedByTheBudgetOnTwentyThirtiethsOfItsBase)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // The braces left empty stand where other tests give the contract's last day, so this contract
    // has no end. The 4000 is the salary from which the leave's base is taken.
    AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01"), {}, 1, QStringLiteral("4000")});
    Absence(anna, TAbsenceKind::akParentalLeave, EncodeDate(2025, 4, 11), EncodeDate(2025, 6, 30));

    QString rule;
    // Checked first, so that a wrong base is told apart from a wrong share of the month further
    // down.
    ASSERT_EQ(Repo.ParentalLeaveBase(anna, EncodeDate(2025, 4, 11), EncodeDate(2025, 4, 1), rule), Dc("4000"));
    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 4);
    ASSERT_EQ(m.Reports.size(), 1);
    const TPayerZusReport& r = m.Reports[0];
    EXPECT_EQ(r.Report.InsuranceCode, QStringLiteral("121100"));
    EXPECT_EQ(r.Description(), QStringLiteral("urlop wychowawczy (składki z budżetu państwa)"));
    // 4000 x 20 / 30 = 2666.666..., rounded to 2666.67. The budget's amounts are then taken from
    // the rounded base: 19.52 % gives 520.53 and 8 % gives 213.33.
    EXPECT_EQ(r.Report.PensionBase, Dc("2666.67")) << "4000 x 20 / 30";
    EXPECT_EQ(r.PensionBudget, Dc("520.53")) << "19.52 %";
    EXPECT_EQ(r.DisabilityBudget, Dc("213.33")) << "8 %";
    // The health base is not divided by days: it is 620 for the partial April and for the whole of
    // May. The contribution is 9 % of it, 55.80.
    EXPECT_EQ(r.Report.HealthBase, Dc("620"));
    EXPECT_EQ(r.HealthBudget, Dc("55.80"));
    // 520.53 + 213.33 + 55.80 = 789.66, the sum of the three amounts already rounded.
    EXPECT_EQ(m.BudgetTotal(), Dc("789.66"));

    const TPayerZusMonth may = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 5);
    ASSERT_EQ(may.Reports.size(), 1);
    EXPECT_EQ(may.Reports[0].Report.PensionBase, Dc("4000")) << "the whole month";
    EXPECT_EQ(may.Reports[0].Report.HealthBase, Dc("620"));
}

// The first person has three approved items, a draft and a bill, the second nothing but an opening
// balance, and the third no data at all, so the third must be missing from the PIT-11 list.
TEST_F(PayerDeclarationsTest, YearTaxCountsPaymentMonthsAndPit11ListJoinsBillsPayrollAndOpenings)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 ewa = AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 none = AddPerson(QStringLiteral("Bez"), QStringLiteral("Danych"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
    // A list for December 2024 paid on 5 January 2025: its tax belongs to January 2025 and its
    // revenue to the tax year 2025.
    const qint32 december = List(2024, 12, QStringLiteral("2025-01-05"));
    Item(december, contract, "5000", "300");
    const qint32 january = List(2025, 1, QStringLiteral("2025-01-31"));
    Item(january, contract, "5000", "310");
    const qint32 bonus = List(2025, 1, QStringLiteral("2025-01-31"));
    Item(bonus, contract, "1000", "80");
    const qint32 draft = List(2025, 2, QStringLiteral("2025-02-28"));
    // The tax of 999 is unlike the others, so it would stand out in the sums if the draft were
    // counted.
    Item(draft, contract, "5000", "999");
    // Approval follows the items. The draft is left out here, and the bill added next is stored
    // approved.
    for (const qint32 list : {december, january, bonus})
        Approve(list);
    Bill(anna, QStringLiteral("2025-03-20"), "1000");
    // The second person has no contract, list or bill; this opening of 2025 is the only reason for
    // an entry.
    TPayrollOpening opening = TPayrollOpening::New(Company, ewa, 2025, EncodeDate(2025, 4, 1));
    opening.Revenue = Dc("12000");
    Repo.SaveOpening(opening, QStringLiteral("anna"));

    const TContractYearTax tax = TPayerDeclarations::YearTax(Repo, Company, 2025);
    // Months are indexed from 0, so [0] is January: 300 + 310 + 80 = 690.
    EXPECT_EQ(tax.EmploymentAdvances[0], Dc("690")) << "December's list paid 5 January and January's two";
    EXPECT_EQ(tax.EmploymentTaxpayers[0], 1) << "one person paid three times";
    EXPECT_EQ(tax.EmploymentAdvances[1], Currency()) << "a draft counts nowhere";
    EXPECT_EQ(tax.EmploymentTaxpayers[1], 0);
    // March holds the bill's fixed tax of 70. Tax from civil contracts is kept in Advances, apart
    // from the employment advances.
    EXPECT_EQ(tax.Advances[2], Dc("70"));

    const TPayerPit11List list = TPayerDeclarations::Pit11List(Repo, Company, 2025);
    ASSERT_EQ(list.size(), 2);
    // The order of the list is not part of this test, so entries are looked up by the person's id.
    QList<qint32> ids;
    for (const TPayerPit11& p : list)
        ids << p.Person.Id;
    EXPECT_FALSE(ids.contains(none));
    const TPayerPit11& both = list[ids.indexOf(anna)];
    EXPECT_TRUE(both.HasCivil());
    EXPECT_TRUE(both.HasPayroll());
    // The items of December, January and the bonus; the draft of February is not among them.
    EXPECT_EQ(both.Payroll.ItemCount, 3);
    EXPECT_EQ(both.Payroll.CostsCode, 1);
    const TContractPit11 merged = both.Merged();
    // The three revenue groups are added together, so the check does not depend on which of them
    // the person falls into. 5000 + 5000 + 1000 = 11000.
    EXPECT_EQ(merged.Employment.Revenue + merged.EmploymentYouth.Revenue + merged.EmploymentSenior.Revenue, Dc("11000"));
    EXPECT_EQ(merged.Mandate.Revenue + merged.MandateYouth.Revenue + merged.MandateSenior.Revenue, Dc("1000"));
    const TPayerPit11& onlyOpening = list[ids.indexOf(ewa)];
    EXPECT_FALSE(onlyOpening.HasCivil());
    EXPECT_TRUE(onlyOpening.Payroll.Opening);
    // With an opening alone, and no bills to take it from, the merged form must still carry its
    // year.
    EXPECT_EQ(onlyOpening.Merged().Year, 2025);
}

// The employer's PPK contribution is reported one month after the list's payment. A person whose
// contract ended in December therefore still appears in January, with no insurance bases.
TEST_F(PayerDeclarationsTest, JanuaryTakesDecembersPpkTransferAsPpkOnlyReportAndSortsByPolishNames)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 ended = AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")});
    // Paid on 30 December, so the bases belong to December's declaration and only the 75 of PPK
    // moves on to January.
    const qint32 december = List(2024, 12, QStringLiteral("2024-12-30"));
    Item(december, ended, "5000", "0", "011000", "75");
    const qint32 january = List(2025, 1, QStringLiteral("2025-01-31"));
    int n = 1;
    // The names are given out of order on purpose. Polish sorting puts Ł between L and M, while a
    // comparison of character codes would put it after Z.
    for (const char* name : {"Mazur", "Łącka", "Lipińska", "Adamska"}) {
        const qint32 person = AddPerson(QString::fromUtf8(name), QStringLiteral("Ewa"));
        // The counter is raised before use, so these contracts are numbered from UP/2/2025.
        Item(january, AddContract(person, {QStringLiteral("UP/%1/2025").arg(++n), QStringLiteral("2025-01-01")}), "4000", "0", "011000",
             "60");
    }
    Approve(december);
    Approve(january);

    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 1);
    // The title code is joined to the name, so the comparison checks the order and the titles at
    // once.
    QStringList order;
    for (const TPayerZusReport& r : m.Reports)
        order << r.Report.Person.LastName + u' ' + r.Report.InsuranceCode;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Adamska 011000"), QStringLiteral("Lipińska 011000"), QStringLiteral("Łącka 011000"),
                                  QStringLiteral("Mazur 011000"), QStringLiteral("Nowak 300000")}));
    // Nowak sorts after the other four names, so the report with PPK alone is the last one.
    const TPayerZusReport& ppk = m.Reports.last();
    EXPECT_EQ(ppk.Report.Person.Id, anna);
    EXPECT_TRUE(ppk.PpkOnly);
    EXPECT_EQ(ppk.Description(), QStringLiteral("tylko wpłata PPK pracodawcy"));
    EXPECT_EQ(ppk.PpkEmployer, Dc("75")) << "December's contribution transferred in January";
    EXPECT_EQ(ppk.Report.SocialBase, Currency());
    EXPECT_EQ(m.Reports[0].PpkEmployer, Currency()) << "January's own transfers fall in February";
    // There are five reports but four insured people: the report with PPK alone is not counted.
    EXPECT_EQ(m.InsuredCount(), 4);
    EXPECT_EQ(m.PpkEmployerTotal(), Dc("75"));
    // February has no list of its own; January's four contributions of 60 arrive there, 4 x 60 =
    // 240.
    EXPECT_EQ(TPayerDeclarations::ZusMonth(Repo, Company, 2025, 2).PpkEmployerTotal(), Dc("240"));
}

// One sickness from 3 February to 20 March is read twice, first with ZUS and then with the
// employer as the payer of benefits. The split of the days stays the same; the second line's code
// and amount change.
TEST_F(PayerDeclarationsTest, WhenZusPaysTheBenefitsItsDaysAreBreaksWithoutAmounts)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
    Absence(anna, TAbsenceKind::akSickness, EncodeDate(2025, 2, 3), EncodeDate(2025, 3, 20));
    const qint32 march = List(2025, 3, QStringLiteral("2025-03-31"));
    Item(march, contract, "2000");
    Approve(march);
    // A precondition of the first half: with no setting made, the size of the company decides who
    // pays.
    ASSERT_FALSE(Repo.BenefitsPayer(Company, 2025).PayerPays) << "a company of one insured person";

    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 3);
    ASSERT_EQ(m.Rsa.size(), 2);
    // 3 to 28 February is 26 days, so 7 days of the 33 are left, 1 to 7 March. The month is cut at
    // this point into two lines.
    EXPECT_EQ(m.Rsa[0].Code, QStringLiteral("331")) << "the employer's 33 days end on 7 March";
    EXPECT_EQ(m.Rsa[0].DateTo, EncodeDate(2025, 3, 7));
    EXPECT_GT(m.Rsa[0].Amount, Currency());
    EXPECT_EQ(m.Rsa[1].DateFrom, EncodeDate(2025, 3, 8));
    EXPECT_EQ(m.Rsa[1].DateTo, EncodeDate(2025, 3, 20));
    // 8 to 20 March, both days included.
    EXPECT_EQ(m.Rsa[1].Days, 13);
    EXPECT_EQ(m.Rsa[1].Amount, Currency());
    EXPECT_EQ(m.SicknessBenefits, Currency()) << "ZUS pays them, not the payer";

    // The payer who pays the benefits reports the same days as benefit days with their amounts.
    TContractPayerSettings settings = Repo.Persons().GetPayerSettings(Company);
    // The explicit setting takes precedence over what follows from the number of insured people.
    settings.BenefitsPayer = bpPayer;
    Repo.Persons().SavePayerSettings(settings, QStringLiteral("anna"));
    // The list was approved before and is not touched; reading the month again is enough for the
    // new setting to show.
    const TPayerZusMonth paid = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 3);
    ASSERT_EQ(paid.Rsa.size(), 2);
    EXPECT_EQ(paid.Rsa[0].Code, QStringLiteral("331"));
    EXPECT_EQ(paid.Rsa[1].Code, QStringLiteral("313"));
    EXPECT_EQ(paid.Rsa[1].Days, 13);
    EXPECT_GT(paid.Rsa[1].Amount, Currency());
    // The benefit total takes the 313 line alone. The sick pay under 331 has an amount too, but it
    // is not a benefit.
    EXPECT_EQ(paid.SicknessBenefits, paid.Rsa[1].Amount);
    EXPECT_EQ(paid.AccidentBenefits, Currency());
}

// Three people cover three cases: maternity amounts stored on a list item, a maternity absence
// with no item in the month, and a rehabilitation benefit. The payer is set to pay the benefits
// before anything else is stored.
TEST_F(PayerDeclarationsTest, MaternityTitlesComeFromPaymentsAndFromBenefitDaysWithoutPayment)
{
    TContractPayerSettings settings = Repo.Persons().GetPayerSettings(Company);
    settings.BenefitsPayer = bpPayer;
    Repo.Persons().SavePayerSettings(settings, QStringLiteral("anna"));
    const qint32 paid = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 unpaid = AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 rehab = AddPerson(QStringLiteral("Zięba"), QStringLiteral("Olga"));
    const qint32 paidContract = AddContract(paid, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
    AddContract(unpaid, {QStringLiteral("UP/2/2024"), QStringLiteral("2024-01-01")});
    const qint32 rehabContract = AddContract(rehab, {QStringLiteral("UP/3/2024"), QStringLiteral("2024-01-01")});
    Absence(unpaid, TAbsenceKind::akMaternity, EncodeDate(2025, 2, 1), EncodeDate(2025, 6, 20));
    Absence(rehab, TAbsenceKind::akRehabilitation, EncodeDate(2025, 3, 10), EncodeDate(2025, 3, 19));
    const qint32 march = List(2025, 3, QStringLiteral("2025-03-31"));
    const qint32 item = Item(march, paidContract, "1000");
    Item(march, rehabContract, "2000");
    // Item does not set the maternity columns, so they are written directly. The contributions
    // match the base: 19.52 % of 3000 is 585.60 and 8 % is 240.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET macierzynski = 3000, macierzynski_podstawa = 3000, macierzynski_emerytalna = 585.60, "
                        "macierzynski_rentowa = 240, podwyzszenie = 100 WHERE id = %1")
             .arg(item));
    Approve(march);

    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(Repo, Company, 2025, 3);
    QStringList titles;
    for (const TPayerZusReport& r : m.Reports)
        titles << r.Report.Person.LastName + u' ' + r.Report.InsuranceCode;
    // A person with both pay and maternity benefit gets two reports, one for each title, ordered
    // by title after the name.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Adamska 124000"), QStringLiteral("Nowak 011000"), QStringLiteral("Nowak 124000"),
                                   QStringLiteral("Zięba 011000")}));
    ASSERT_EQ(m.Reports.size(), 4);
    // The absence covers the whole of March but there is no item, so the title is reported with a
    // zero base instead of being left out.
    EXPECT_TRUE(m.Reports[0].MaternityNoPayment);
    EXPECT_EQ(m.Reports[0].Report.PensionBase, Currency());
    EXPECT_EQ(m.Reports[0].Description(), QStringLiteral("zasiłek macierzyński - bez wypłaty w miesiącu (zerowa podstawa)"));
    const TPayerZusReport& maternity = m.Reports[2];
    EXPECT_FALSE(maternity.MaternityNoPayment);
    EXPECT_EQ(maternity.Report.PensionBase, Dc("3000"));
    EXPECT_EQ(maternity.PensionBudget, Dc("585.60"));
    EXPECT_EQ(maternity.DisabilityBudget, Dc("240"));
    EXPECT_EQ(m.ParentalTopUps, Dc("100"));
    // Four reports, but the person with two titles counts once.
    EXPECT_EQ(m.InsuredCount(), 3);
    // 585.60 + 240 = 825.60. The report without payment adds nothing, and the parental top-up of
    // 100 is kept apart.
    EXPECT_EQ(m.BudgetTotal(), Dc("825.60"));

    // Set when the line is found. Without it the test would pass with no rehabilitation line at
    // all, as the checks inside the loop would not run.
    bool rehabilitation = false;
    for (const TPayerRsaEntry& e : m.Rsa)
        if (e.Person.Id == rehab && e.Code == QLatin1String("321")) {
            rehabilitation = true;
            EXPECT_EQ(e.DateFrom, EncodeDate(2025, 3, 10));
            EXPECT_EQ(e.DateTo, EncodeDate(2025, 3, 19));
            EXPECT_GT(e.Amount, Currency());
            EXPECT_EQ(e.Days, 1) << "a rehabilitation benefit counts one day whatever its period";
        }
    EXPECT_TRUE(rehabilitation);
}

// Every field a month's declaration carries, in order, for comparing two ways of building it.
QString MonthDigest(const TPayerZusMonth& AMonth)
{
    // Used for the month's totals and for each report alike. Amounts are written as plain text in
    // a fixed order, so any difference in one of them changes the digest.
    const auto amounts = [](const TContractZusReport& r) {
        QStringList a;
        for (const Currency& c : {r.PensionBase, r.SocialBase, r.HealthBase, r.PensionInsured, r.PensionPayer, r.DisabilityInsured,
                                  r.DisabilityPayer, r.Sickness, r.Accident, r.LaborFund, r.Fgsp, r.Health})
            a << c.ToPlainString();
        return r.InsuranceCode + u' ' + QString::number(r.Person.Id) + u' ' + a.join(u' ') + u'/' + QString::number(r.BillCount);
    };
    QStringList d{QStringLiteral("%1-%2 drafts %3/%4 fep %5 %6/%7 benefits %8 %9 %10")
                      .arg(AMonth.Year)
                      .arg(AMonth.Month)
                      .arg(AMonth.BillDrafts)
                      .arg(AMonth.PayrollDrafts)
                      .arg(AMonth.Fep.ToPlainString())
                      .arg(AMonth.FepCount)
                      .arg(AMonth.FepPositions)
                      .arg(AMonth.SicknessBenefits.ToPlainString(), AMonth.AccidentBenefits.ToPlainString(),
                           AMonth.ParentalTopUps.ToPlainString()),
                  amounts(AMonth.Totals)};
    // The arg calls are applied to the literal before it is joined to the amounts, so the text of
    // the amounts is not searched for markers.
    for (const TPayerZusReport& r : AMonth.Reports)
        d << amounts(r.Report) +
                 QStringLiteral(" %1%2 %3/%4 budget %5 %6 %7 ppk %8 %9%10")
                     .arg(int(r.Sources.Bills))
                     .arg(int(r.Sources.Payroll))
                     .arg(r.WorkTimeNumerator)
                     .arg(r.WorkTimeDenominator)
                     .arg(r.PensionBudget.ToPlainString(), r.DisabilityBudget.ToPlainString(), r.HealthBudget.ToPlainString(),
                          r.PpkEmployer.ToPlainString())
                     .arg(int(r.PpkOnly))
                     .arg(int(r.MaternityNoPayment));
    // The lines follow the order of the list, so the same entries in another order give a
    // different digest.
    for (const TPayerRsaEntry& e : AMonth.Rsa)
        d << QStringLiteral("rsa %1 %2 %3 %4-%5 %6 %7")
                 .arg(e.Person.Id)
                 .arg(e.InsuranceCode, e.Code)
                 .arg(e.DateFrom)
                 .arg(e.DateTo)
                 .arg(e.Days)
                 .arg(e.Amount.ToPlainString());
    // One line for each part, so a failed comparison shows which report or RSA line differs.
    return d.join(u'\n');
}

// The months of a year read together are the months read one by one: December's PPK reported in January,
// lists, a draft, a bill and sick days in March, parental leave over the summer, months with nothing.
TEST_F(PayerDeclarationsTest, ZusMonthsOfAYearEqualTheMonthsOneByOne)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 ewa = AddPerson(QStringLiteral("Łącka"), QStringLiteral("Ewa"));
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const qint32 ended = AddContract(jan, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")});
    const qint32 annaContract = AddContract(anna, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01")});
    const qint32 ewaContract = AddContract(ewa, {QStringLiteral("UP/3/2024"), QStringLiteral("2024-01-01"), {}, 1, QStringLiteral("4000")});
    Absence(anna, TAbsenceKind::akSickness, EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 7));
    // Covers part of June and the whole of July and August, so both a partial and a full month are
    // compared.
    Absence(ewa, TAbsenceKind::akParentalLeave, EncodeDate(2025, 6, 11), EncodeDate(2025, 8, 31));
    const qint32 december = List(2024, 12, QStringLiteral("2024-12-30"));
    Item(december, ended, "5000", "0", "011000", "75");
    const qint32 january = List(2025, 1, QStringLiteral("2025-01-31"));
    Item(january, annaContract, "4000", "0", "011000", "60");
    Item(january, ewaContract, "4000");
    const qint32 march = List(2025, 3, QStringLiteral("2025-03-31"));
    Item(march, annaContract, "5000", "0", "011000", "60");
    const qint32 draft = List(2025, 3, QStringLiteral("2025-03-31"));
    Item(draft, ewaContract, "4000");
    Bill(anna, QStringLiteral("2025-03-20"), "2500");
    // Another title and another kind of income for the person whose employment has ended.
    Bill(jan, QStringLiteral("2025-10-10"), "1500", "041100");
    for (const qint32 list : {december, january, march})
        Approve(list);

    const QList<TPayerZusMonth> year = TPayerDeclarations::ZusMonths(Repo, Company, 2025, 1, 12);
    ASSERT_EQ(year.size(), 12);
    // The list starts at the first month asked for, so month 1 is at index 0.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(MonthDigest(year[month - 1]), MonthDigest(TPayerDeclarations::ZusMonth(Repo, Company, 2025, month))) << month;
    // December's 75 falls in January and January's 60 in February, so reading the year must also
    // look at the December before it.
    EXPECT_EQ(year[0].PpkEmployerTotal(), Dc("75"));
    EXPECT_EQ(year[1].PpkEmployerTotal(), Dc("60"));
    EXPECT_FALSE(year[2].Rsa.isEmpty());
    // Index 6 is July, a full month of parental leave; index 10 is November, with nothing to
    // report.
    EXPECT_GT(year[6].BudgetTotal(), Currency());
    EXPECT_TRUE(year[10].IsEmpty());

    // A range that starts in March must give the same March as the whole year did, so the result
    // does not depend on where reading begins.
    const QList<TPayerZusMonth> spring = TPayerDeclarations::ZusMonths(Repo, Company, 2025, 3, 4);
    ASSERT_EQ(spring.size(), 2);
    EXPECT_EQ(MonthDigest(spring[0]), MonthDigest(year[2]));
    // A range whose end comes before its start gives an empty list, not an error.
    EXPECT_TRUE(TPayerDeclarations::ZusMonths(Repo, Company, 2025, 5, 4).isEmpty());
}

// Lists of 25 000,00 paid on the 10th of the next month, calculated through the repository: the DRA of a month
// holds what was paid in it, and the December list paid on 8 January 2027 is capped under 2027's limit.
TEST_F(PayerDeclarationsTest, ZusMonthAndYearlyCapGoByTheDayOfPayment)
{
    // Each value holds from its day on. The two years need different limits so that the cap used
    // for December's list can be told apart.
    Rates->ValueFrom(QStringLiteral("ZUS_LIMIT_ROCZNY"), EncodeDate(2026, 1, 1), Dc("282600"));
    Rates->ValueFrom(QStringLiteral("ZUS_LIMIT_ROCZNY"), EncodeDate(2027, 1, 1), Dc("300990"));
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    TEmploymentContract c = NewEmploymentContract(Company, anna, EncodeDate(2026, 1, 1));
    c.Number = QStringLiteral("UP/1/2026");
    c.Position = QStringLiteral("Dyrektor");
    c.MonthlySalary = Dc("25000");
    Repo.SaveContract(c, QStringLiteral("anna"));
    QList<qint32> lists;
    for (int month = 1; month <= 12; ++month) {
        // December needs its own date: month + 1 would be 13, which is not a valid month for
        // QDate.
        const QDate paid = month == 12 ? QDate(2027, 1, 8) : QDate(2026, month + 1, 10);
        lists << List(2026, month, paid.toString(QStringLiteral("yyyy-MM-dd")));
        TPayroll list;
        list.Id = lists.last();
        list.CompanyId = Company;
        // The item goes in without amounts; the recalculation after the loop fills them.
        Repo.InsertItem(NewPayrollItem(list, c));
    }
    // Runs while the lists are still drafts, since it is draft items that are recalculated.
    // Approving comes after it.
    Repo.RecalculatePerson(anna, 0, true);
    for (const qint32 list : lists)
        Approve(list);

    // One month's contributions of 25 000,00: pension 9,76 % + 9,76 %, disability 1,5 % + 6,5 %, sickness 2,45 %,
    // accident 1,67 %, FP 2,45 %, FGŚP 0,1 %; health 9 % of 25 000,00 − 3 427,50 = 1 941,53.
    const struct {
        int Year, Month;
        const char *PensionBase, *Pension, *Disability, *Sickness, *Accident, *LaborFund, *Fgsp, *Health;
    } rows[] = {
        {2026, 1, "0", "0", "0", "0", "0", "0", "0", "0"},
        {2026, 2, "25000", "4880", "2000", "612.50", "417.50", "612.50", "25", "1941.53"},
        {2026, 12, "25000", "4880", "2000", "612.50", "417.50", "612.50", "25", "1941.53"}, // November's list: 275 000,00 in 2026
        {2027, 1, "25000", "4880", "2000", "612.50", "417.50", "612.50", "25", "1941.53"}, // December's: 2027's cap
    };
    for (const auto& r : rows) {
        const TPayerZusMonth m = TPayerDeclarations::ZusMonth(Repo, Company, r.Year, r.Month);
        const TContractZusReport& t = m.Totals;
        const QString at = QStringLiteral("%1-%2").arg(r.Year).arg(r.Month);
        // January 2026 has no report, because January's list is paid only on 10 February.
        EXPECT_EQ(m.Reports.size(), r.Year == 2026 && r.Month == 1 ? 0 : 1) << qPrintable(at);
        EXPECT_EQ(t.PensionBase, Dc(r.PensionBase)) << qPrintable(at);
        EXPECT_EQ(t.PensionInsured + t.PensionPayer, Dc(r.Pension)) << qPrintable(at);
        EXPECT_EQ(t.DisabilityInsured + t.DisabilityPayer, Dc(r.Disability)) << qPrintable(at);
        EXPECT_EQ(t.Sickness, Dc(r.Sickness)) << qPrintable(at);
        EXPECT_EQ(t.Accident, Dc(r.Accident)) << qPrintable(at);
        EXPECT_EQ(t.LaborFund, Dc(r.LaborFund)) << qPrintable(at);
        EXPECT_EQ(t.Fgsp, Dc(r.Fgsp)) << qPrintable(at);
        EXPECT_EQ(t.Health, Dc(r.Health)) << qPrintable(at);
    }
    // Eleven lists paid in 2026 use 11 x 25000 = 275000 of 282600. Counted by the month of the
    // list, December would have kept 7600; counted by payment it opens 2027 with its full base.
    const TPayrollItems items = Repo.GetItems(lists.last());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].PensionBase, Dc("25000")) << "not the 7 600,00 left of 2026's 282 600,00";
}

} // namespace
