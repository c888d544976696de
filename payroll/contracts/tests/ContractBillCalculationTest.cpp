/*
 * Checks what Calculate puts into a bill: the amounts of a month, the annual limit of the pension
 * base, a gross of zero and the two hooks for deductions and other income. Calculate fills the
 * bill it is given, while Saved also stores it, so the tests read a bill back with Stored when a
 * later save may have changed it. The expected amounts are worked out by hand from the built-in
 * indicators of 2025.
 */
#include "payroll/contracts/tests/ContractBillsTestSupport.h"

#include <vector>

namespace {

// Returns the same single deduction of 100,00 whatever the bill, and counts the calls so that a
// test can also prove that it was not asked.
class TFixedDeductions : public IContractBillDeductions {
public:
    explicit TFixedDeductions(QString ADescription = QStringLiteral("Komornik")) : FDescription(std::move(ADescription)) {}
    TBillDeductions Allocate(const TContractBill&, const TCivilContract&, const TContractBills&) override
    {
        ++Calls;
        return {TBillDeduction{7, 1, Zl("100"), FDescription}};
    }
    int Calls = 0;

private:
    QString FDescription;
};

// Sets nothing but the employment flag, so a changed result can come from that flag alone.
class TEmployedHere : public IContractOtherIncome {
public:
    void AddTo(const TContractBill&, TContractCalcContext& AContext) override { AContext.EmployedByPayer = true; }
};

} // namespace

// 2 500,00 zł of a mandate in March 2025, no other titles: 9,76 % + 1,5 % of 2 500 from the insured, 1,67 %
// accident; with 5 000,00 zł in the month (at least 4 666,00) 2,45 % Labour Fund and 0,10 % FGŚP; health
// 9 % of 2 500 - 281,50 = 199,665 -> 199,67; tax base 2 218,50 - 20 % = 1 774,80 -> 1 775, tax 12 % = 213;
// net 2 500 - 281,50 - 199,67 - 213 = 1 805,83.
TEST_F(ContractBillsTest, BillsOfAMonthComputedByHand)
{
    // Not saved, so the month holds 2 500,00 in all, under the 4 666,00 needed for the Labour
    // Fund. FGŚP has no such threshold here: 0,10 % of 2 500,00 is 2,50.
    TContractBill alone = Draft(Day(2025, 3, 10));
    Store.Calculate(alone);
    EXPECT_EQ(alone.LaborFund, Currency()) << "2 500,00 alone is below the minimum wage";
    EXPECT_EQ(alone.Fgsp, Zl("2.50"));
    EXPECT_EQ(alone.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(alone.ContractNumber, QStringLiteral("UZ/1/2025"));

    // The first bill is stored without the Labour Fund. Saving the second brings the month to 5
    // 000,00 and recalculates the first, which is why both are read back from the database and
    // must show the same amounts.
    const int first = Saved(Day(2025, 3, 10)).Id;
    const int second = Saved(Day(2025, 3, 25)).Id;
    for (const int id : {first, second}) {
        const TContractBill b = Stored(id);
        struct TCase {
            const char* Name;
            Currency Value;
            const char* Expected;
        };
        // The payer's disability part is 6,5 % of 2 500,00 = 162,50, and the costs are 20 % of 2
        // 218,50 = 443,70.
        const std::vector<TCase> cases{
            {"PensionInsured", b.PensionInsured, "244"}, {"PensionPayer", b.PensionPayer, "244"},
            {"DisabilityInsured", b.DisabilityInsured, "37.50"}, {"DisabilityPayer", b.DisabilityPayer, "162.50"},
            {"Sickness", b.Sickness, "0"},              {"Accident", b.Accident, "41.75"},
            {"LaborFund", b.LaborFund, "61.25"},        {"Fgsp", b.Fgsp, "2.50"},
            {"HealthBase", b.HealthBase, "2218.50"},    {"Health", b.Health, "199.67"},
            {"DeductedSocial", b.DeductedSocial, "281.50"}, {"Costs", b.Costs, "443.70"},
            {"TaxBase", b.TaxBase, "1775"},             {"Tax", b.Tax, "213"},
            {"Net", b.Net, "1805.83"},
        };
        for (const TCase& c : cases)
            EXPECT_EQ(c.Value, Zl(c.Expected)) << b.Number.toStdString() << ' ' << c.Name << ": " << c.Value.ToShortString().toStdString();
        EXPECT_EQ(b.Insurance, ciObligatory);
        EXPECT_EQ(b.TaxMode, ctmAdvance);
    }
}

TEST_F(ContractBillsTest, TheYearCountsOnlyTheBillsBeforeThisOne)
{
    // Pension bases of 259 000,00 earlier in 2025 leave 1 190,00 of the annual limit of 260 190,00.
    const int other = AddContract(Person, QStringLiteral("UZ/2/2025"), Day(2025, 1, 2));
    for (const auto& [number, paid] : {std::pair{"R/100/2025", Day(2025, 1, 31)}, std::pair{"R/101/2025", Day(2025, 2, 28)}}) {
        const int id = AddBill(other, Person, QString::fromLatin1(number), paid);
        // The bases are written straight into the rows, 2 x 129 500,00 = 259 000,00, as approved
        // bills of earlier months.
        Exec(QStringLiteral("UPDATE umowa_rachunek SET podstawa_emerytalna = 129500, brutto = 129500, stan = 2 WHERE id = %1").arg(id));
    }
    // Paid on the last day of 2024 with a base above the whole limit: if it were counted, nothing
    // would be left for March.
    const int lastYear = AddBill(other, Person, QStringLiteral("R/9/2024"), Day(2024, 12, 31));
    Exec(QStringLiteral("UPDATE umowa_rachunek SET podstawa_emerytalna = 300000, stan = 2 WHERE id = %1").arg(lastYear));

    const TContractBill third = Saved(Day(2025, 3, 10));
    EXPECT_EQ(third.PensionBase, Zl("1190")) << "the bill of 2024 adds nothing";
    // 9,76 % of 1 190,00 is 116,144, rounded to 116,14.
    EXPECT_EQ(third.PensionInsured, Zl("116.14"));

    // 259 000,00 and the 1 190,00 of the stored bill use up the limit of 260 190,00, so the base
    // left for this one is 0.
    TContractBill sameDay = Draft(Day(2025, 3, 10));
    Store.Calculate(sameDay);
    EXPECT_EQ(sameDay.PensionBase, Currency()) << "a new bill counts after the stored draft of its day";
    EXPECT_EQ(Stored(third.Id).PensionBase, Zl("1190"));
}

TEST_F(ContractBillsTest, ZeroGrossAndTheHooks)
{
    auto deductions = std::make_shared<TFixedDeductions>();
    Store.SetBillDeductions(deductions);
    TContractBill zero = Draft(Day(2025, 3, 10), "0");
    // Leftovers of an earlier calculation: Calculate has to clear them, not merely leave the new
    // amounts out.
    zero.PensionBase = Zl("5");
    zero.Deductions = {TBillDeduction{1, 1, Zl("5"), QStringLiteral("stara")}};
    Store.Calculate(zero);
    EXPECT_EQ(zero.Insurance, ciNone);
    EXPECT_EQ(zero.InsuranceCode, QString());
    EXPECT_EQ(zero.TaxMode, ctmAdvance);
    EXPECT_EQ(zero.PensionBase, Currency());
    EXPECT_EQ(zero.ZusTotal(), Currency());
    EXPECT_EQ(zero.Net, Currency());
    EXPECT_TRUE(zero.Deductions.isEmpty());
    EXPECT_EQ(deductions->Calls, 0) << "no deductions without a positive net";

    TContractBill bill = Draft(Day(2025, 3, 10));
    Store.Calculate(bill);
    EXPECT_EQ(bill.DeductionTotal, Zl("100"));
    // 1 805,83 less the 100,00 of the hook.
    EXPECT_EQ(bill.Net, Zl("1705.83"));

    Store.SetOtherIncome(std::make_shared<TEmployedHere>());
    Store.Calculate(bill);
    EXPECT_EQ(bill.Insurance, ciObligatory);
    EXPECT_TRUE(bill.InsuranceCode.startsWith(QStringLiteral("0110"))) << bill.InsuranceCode.toStdString();

    Store.SetRates(nullptr);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.Calculate(bill); }),
              QStringLiteral("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć rachunku."));
    // The rates are still missing here, yet the message is about the contract: the contract is
    // looked up before the rates.
    bill.ContractId = Contract + 10;
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.Calculate(bill); }), QStringLiteral("Nie znaleziono umowy rachunku."));
}
