/*
 * Checks the Polish corporate income tax (CIT) advances from the bottom up: due dates and periods,
 * then one advance worked out from a filled input, loss deduction and the summing of account
 * turnovers, and last the calculator that joins them. The first groups call free or static
 * functions and need no database. The fixture tests run the calculator on a test database, with
 * fakes supplying the turnovers and automatic adjustments. A fake holds cumulative figures, so an
 * advance comes out as the tax for the year so far less the earlier advances.
 */
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitRepository.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

TKrTurnover Turnover(const char* ANumber, TKrTaxCategory ACategory, const char* ADebit, const char* ACredit,
                     TKrIncomeSource ASource = kisOperating)
{
    TKrTurnover t;
    t.AccountNumber = QString::fromLatin1(ANumber);
    t.TaxCategory = ACategory;
    t.IncomeSource = ASource;
    t.CumulativeDebit = Zl(ADebit);
    t.CumulativeCredit = Zl(ACredit);
    return t;
}

// The books as the ledger would answer: cumulative turnovers up to the asked period.
class TFakeTurnovers : public IKrTurnoverSource {
public:
    // Keyed by the period from which the figures hold; an entry stays in force until the next key.
    std::map<int, TKrTurnovers> UpTo;
    int Calls = 0;
    TKrTurnovers GetTurnovers(qint32, qint32, int APeriodFrom, int APeriodTo, bool) override
    {
        // Counted so that a test can prove which periods were not asked for.
        ++Calls;
        // The figures are cumulative from the start of the year, so a request starting at a later
        // period would be a mistake in the caller.
        EXPECT_EQ(APeriodFrom, 1);
        // Finds the first key past the asked period and steps one back. With keys 1, 2 and 3,
        // period 12 gets the entry of 3; a period before the first key gets an empty list.
        auto it = UpTo.upper_bound(APeriodTo);
        return it == UpTo.begin() ? TKrTurnovers{} : std::prev(it)->second;
    }
    // Revenue and costs of the year so far, from the given period on.
    void Set(int APeriod, const char* ARevenue, const char* ACosts)
    {
        // Revenue sits on the credit side and costs on the debit side, the sides from which the
        // summing takes them as positive. A second call for the same period replaces the first.
        UpTo[APeriod] = {Turnover("700", ktcTaxableRevenue, "0", ARevenue), Turnover("401", ktcDeductibleCost, ACosts, "0")};
    }
};

class TFakeProvider : public IKrCitAdjustmentProvider {
public:
    // Handed over untouched, so a test can put in malformed items and see what the calculator
    // makes of them.
    TKrCitAdjustments Items;
    // When not empty, it is thrown as an EKrError instead of returning the items.
    QString Failure;
    QString Code() const override { return QStringLiteral("FAKE"); }
    QString Name() const override { return QStringLiteral("Noty odsetkowe"); }
    TKrCitAdjustmentOrigin Origin() const override { return kaoInterest; }
    QString Description() const override { return QString(); }
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext&) override
    {
        if (!Failure.isEmpty())
            throw EKrError(Failure);
        return Items;
    }
};

TKrCitLoss Loss(int AYear, const char* AAmount, bool AOneTimeUsed = false, TKrIncomeSource ASource = kisOperating)
{
    TKrCitLoss l;
    InitKrCitLoss(l, 1);
    l.LossYear = AYear;
    l.Amount = Zl(AAmount);
    l.OneTimeUsed = AOneTimeUsed;
    l.IncomeSource = ASource;
    return l;
}

TEST(KrCitDueDateTest, TheTwentiethAfterThePeriodMovedPastDaysOff)
{
    const struct {
        TDateTime PeriodEnd, Due;
    } cases[] = {
        {D(2025, 3, 31), D(2025, 4, 22)},  // 20 April Easter Sunday, 21 Easter Monday
        {D(2025, 4, 30), D(2025, 5, 20)},  // a Tuesday
        {D(2025, 8, 31), D(2025, 9, 22)},  // 20 September a Saturday
        {D(2025, 12, 31), D(2026, 1, 20)}, // the December advance in the next year
        {D(2025, 12, 15), D(2026, 1, 20)}, // any day of the month
    };
    for (const auto& c : cases)
        EXPECT_EQ(KrCitAdvanceDueDate(c.PeriodEnd), c.Due) << c.PeriodEnd;
    // The calendar depends on the year: 24 December is a day off in 2025 but was a working Tuesday
    // in 2024.
    EXPECT_TRUE(KrCitIsNonWorkingDay(D(2025, 12, 24)));
    EXPECT_FALSE(KrCitIsNonWorkingDay(D(2024, 12, 24)));
    EXPECT_TRUE(KrCitIsNonWorkingDay(D(2025, 6, 19))); // Corpus Christi
    EXPECT_EQ(KrCitEasterSunday(2025), D(2025, 4, 20));
}

TEST(KrCitPeriodsTest, MonthsAndQuartersOfAYear)
{
    TKrYear year;
    // A tax year that differs from the calendar year: quarters are counted from February, so the
    // first ends in April. A quarter carries the number of its last month within the tax year,
    // hence 3 and 12.
    InitKrYear(year, 1, D(2025, 2, 1), D(2026, 1, 31));
    const TKrCitAdvances quarters = TKrCitCalculator::Periods(year, kamQuarterly);
    ASSERT_EQ(quarters.size(), 4);
    EXPECT_EQ(quarters[0].PeriodNumber, 3);
    EXPECT_EQ(quarters[0].DateFrom, D(2025, 2, 1));
    EXPECT_EQ(quarters[0].DateTo, D(2025, 4, 30));
    EXPECT_EQ(quarters[0].PeriodKind, kpkQuarter);
    EXPECT_EQ(quarters[3].PeriodNumber, 12);
    EXPECT_EQ(quarters[3].DateFrom, D(2025, 11, 1));
    EXPECT_EQ(quarters[3].DueDate, D(2026, 2, 20));

    // A year of 14 months leaves two months after the fourth quarter; they form a shorter fifth
    // period that ends with month 14.
    InitKrYear(year, 1, D(2025, 1, 1), D(2026, 2, 28));
    QList<int> ends;
    for (const TKrCitAdvance& a : TKrCitCalculator::Periods(year, kamQuarterly))
        ends.append(a.PeriodNumber);
    EXPECT_EQ(ends, (QList<int>{3, 6, 9, 12, 14}));

    InitKrYear(year, 1, D(2025, 1, 1), D(2025, 12, 31));
    // The simplified mode goes by months, as the twelve periods show.
    const TKrCitAdvances months = TKrCitCalculator::Periods(year, kamSimplified);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months[11].PeriodKind, kpkMonth);
    EXPECT_EQ(months[11].DateTo, D(2025, 12, 31));
    EXPECT_EQ(months[11].DueDate, D(2026, 1, 20));
}

TKrCitInput Input(const char* ARevenue, const char* ACosts)
{
    TKrCitInput i;
    InitKrCitSettings(i.Settings, 1, 1);
    i.TaxYear = 2025;
    i.RevenueOperating = Zl(ARevenue);
    i.CostsOperating = Zl(ACosts);
    return i;
}

TEST(KrCitAdvanceTest, BasesRatesAndWhatIsToPay)
{
    // The base is rounded to whole złoty before the rate is applied: 100000.49 becomes 100000, and
    // 19 % of that is 19000. The income itself keeps its grosze.
    TKrCitInput i = Input("100000.49", "0");
    TKrCitAdvance a = CalculateKrCitAdvance(i);
    EXPECT_EQ(a.IncomeOperating, Zl("100000.49"));
    EXPECT_EQ(a.BaseOperating, Zl("100000"));
    EXPECT_EQ(a.RateOperating, 19);
    EXPECT_EQ(a.Tax, Zl("19000"));
    EXPECT_EQ(a.ToPay, Zl("19000"));
    EXPECT_EQ(a.State, kasCalculated);
    // 19000 of tax less 20000 already advanced would be -1000; the amount to pay stops at zero.
    i.PreviousAdvances = Zl("20000");
    EXPECT_EQ(CalculateKrCitAdvance(i).ToPay, Currency()); // never negative

    // Half a złoty of tax rounds up: 50 zł at 19 % is 9,50, so 10.
    EXPECT_EQ(CalculateKrCitAdvance(Input("50", "0")).Tax, Zl("10"));

    // A loss: no tax, the loss shown; the capital gains keep the standard rate under code 9.
    i = Input("1000", "3000");
    i.Settings.Rate = KrCitRateReduced;
    i.Settings.SmallTaxpayer = true;
    i.Settings.RevenueLimit = Zl("9000000");
    i.RevenueCapital = Zl("10000");
    a = CalculateKrCitAdvance(i);
    EXPECT_EQ(a.LossOperating, Zl("2000"));
    EXPECT_EQ(a.IncomeOperating, Currency());
    EXPECT_EQ(a.RateOperating, 9);
    EXPECT_EQ(a.TaxCapital, Zl("1900"));
    // Code 9 without the small-taxpayer flag is the standard rate.
    i.Settings.SmallTaxpayer = false;
    EXPECT_EQ(CalculateKrCitAdvance(i).RateOperating, 19);

    // Adjustments and a deduction larger than what is left after losses.
    i = Input("100000", "60000");
    TKrCitAdjustment adj;
    InitKrCitAdjustment(adj, 1, 1, 1);
    // The amount is positive and the kind gives the direction; the result shows it as -10000 on
    // the cost side.
    adj.Kind = kcaCostDecrease;
    adj.Amount = Zl("10000");
    i.Adjustments.append(adj);
    // The same variable is reused for the second item; the list already holds its own copy of the
    // first.
    adj.Kind = kcaDeduction;
    adj.Amount = Zl("50000");
    i.Adjustments.append(adj);
    i.Losses.append(Loss(2023, "40000", true)); // half, 20 000
    a = CalculateKrCitAdvance(i);
    EXPECT_EQ(a.AdjCostsOperating, Zl("-10000"));
    EXPECT_EQ(a.IncomeOperating, Zl("50000"));
    EXPECT_EQ(a.LossDeductedOperating, Zl("20000"));
    EXPECT_EQ(a.DeductionsOperating, Zl("30000"));
    EXPECT_EQ(a.BaseOperating, Currency());
    i.Settings.DeductLosses = false;
    EXPECT_EQ(CalculateKrCitAdvance(i).LossDeductedOperating, Currency());

    // The simplified advance is the settings' amount, also in a loss.
    i = Input("0", "500");
    // The fixed amount replaces the calculation from the books and is still rounded to whole
    // złoty, 1234.50 to 1235.
    i.Settings.AdvanceMode = kamSimplified;
    i.Settings.SimplifiedAmount = Zl("1234.50");
    EXPECT_EQ(CalculateKrCitAdvance(i).ToPay, Zl("1235"));

    i = Input("1000", "0");
    // The increased rate has no built-in fallback: without it in the rates the calculation throws,
    // and with 22 supplied the tax on 1000 is 220.
    i.Settings.Rate = KrCitRateIncreased;
    EXPECT_EQ(MessageOf<EKrCitError>([&] { CalculateKrCitAdvance(i); }), KrCitIncreasedRateMissingText());
    i.Rates = TKrCitRates::Create(19, 9, 22);
    EXPECT_EQ(CalculateKrCitAdvance(i).Tax, Zl("220"));
}

TEST(KrCitAdvanceTest, LossesOldestFirstWithinTheirYearlyLimits)
{
    // Given out of order on purpose. The 2019 loss yields nothing, as the five years for deducting
    // it ended with 2024. The 2021 loss then goes in whole, and 2023 gets the remaining 200000 of
    // the million of income.
    const TKrCitLosses open{Loss(2023, "400000"), Loss(2021, "800000"), Loss(2019, "100000")};
    TKrCitLossUses uses = AllocateKrCitLosses(open, kisOperating, 2025, Zl("1000000"));
    ASSERT_EQ(uses.size(), 2);
    EXPECT_EQ(uses[0].Loss.LossYear, 2021);
    EXPECT_EQ(uses[0].Amount, Zl("800000"));
    EXPECT_EQ(uses[1].Loss.LossYear, 2023);
    EXPECT_EQ(uses[1].Amount, Zl("200000"));

    // With the one-time deduction used up, a year may take half of the original loss: 400000 and
    // 200000. These limits, not the income, now bind, and 400000 of income stays uncovered.
    const TKrCitLosses used{Loss(2021, "800000", true), Loss(2023, "400000", true)};
    uses = AllocateKrCitLosses(used, kisOperating, 2025, Zl("1000000"));
    ASSERT_EQ(uses.size(), 2);
    EXPECT_EQ(uses[0].Amount, Zl("400000"));
    EXPECT_EQ(uses[1].Amount, Zl("200000"));

    // Losses serve the source they arose in, so operating losses give nothing against capital
    // gains. No income gives no uses either, and a smaller income caps the total.
    EXPECT_TRUE(AllocateKrCitLosses(open, kisCapitalGains, 2025, Zl("1000000")).isEmpty());
    EXPECT_TRUE(AllocateKrCitLosses(open, kisOperating, 2025, Currency()).isEmpty());
    EXPECT_EQ(KrCitLossUsesTotal(AllocateKrCitLosses(open, kisOperating, 2025, Zl("300000"))), Zl("300000"));
}

// The rule the sorted walk stands in for: a turnover counts unless another account lies under it.
void PairwiseSums(const TKrTurnovers& AItems, Currency (&ASums)[4])
{
    for (Currency& s : ASums)
        s = Currency();
    for (const TKrTurnover& t : AItems) {
        if (t.TaxCategory != ktcTaxableRevenue && t.TaxCategory != ktcDeductibleCost)
            continue;
        bool below = false;
        // Accounts of every category are looked at here, so a child that does not itself count
        // still hides its parent. Two rows with the same number do not hide each other; both are
        // added.
        for (const TKrTurnover& o : AItems)
            below = below || (o.AccountNumber != t.AccountNumber && AccountIsUnder(o.AccountNumber, t.AccountNumber));
        if (below)
            continue;
        // Anything but capital gains, a missing source included, falls under operating.
        const bool capital = t.IncomeSource == kisCapitalGains;
        if (t.TaxCategory == ktcTaxableRevenue)
            ASums[capital ? 2 : 0] += t.CumulativeCredit - t.CumulativeDebit;
        else
            ASums[capital ? 3 : 1] += t.CumulativeDebit - t.CumulativeCredit;
    }
}

TEST(KrCitSumTurnoversTest, OnlyTheLowestAccountsOfTheTaxCategoriesCount)
{
    const TKrTurnovers items{
        Turnover("700", ktcTaxableRevenue, "0", "1500"),   // holds 700-1: left out
        Turnover("700-1", ktcTaxableRevenue, "100", "1500"),
        Turnover("7000", ktcTaxableRevenue, "0", "30"),    // not under 700
        Turnover("750", ktcTaxableRevenue, "0", "200", kisCapitalGains),
        Turnover("401", ktcDeductibleCost, "800", "50"),
        Turnover("409", ktcNonDeductibleCost, "999", "0"),
        Turnover("760", ktcNonTaxableRevenue, "0", "999"),
        Turnover("751", ktcDeductibleCost, "70", "0", kisCapitalGains),
        Turnover("402", ktcDeductibleCost, "5", "0", kisNone), // no source: operating
    };
    // Operating revenue is 1500 - 100 from 700-1 plus 30 from 7000, so 1430; operating costs are
    // 800 - 50 plus 5, so 755.
    Currency ro, co, rc, cc;
    TKrCitCalculator::SumTurnovers(items, ro, co, rc, cc);
    EXPECT_EQ(ro, Zl("1430"));
    EXPECT_EQ(co, Zl("755"));
    EXPECT_EQ(rc, Zl("200"));
    EXPECT_EQ(cc, Zl("70"));
}

TEST(KrCitSumTurnoversTest, TheSortedWalkAgreesWithThePairwiseRuleOnRandomCharts)
{
    // The seed is fixed, so a failing round comes back with the same chart on the next run.
    std::mt19937 random(20251231);
    // Parts that begin with one another (7, 70, 700) make numbers that share a prefix without
    // being parent and child. The letter and the leading space stir the sort order.
    const char* parts[] = {"7", "70", "700", "701", "4", "40", "401", "1", "2", "10", "a", " 70"};
    for (int round = 0; round < 300; ++round) {
        TKrTurnovers items;
        const int n = 1 + static_cast<int>(random() % 25);
        for (int i = 0; i < n; ++i) {
            QString number = QString::fromLatin1(parts[random() % std::size(parts)]);
            // Adds up to three further segments. With so few parts to draw from, parents and
            // repeated numbers turn up often.
            for (int depth = static_cast<int>(random() % 4); depth > 0; --depth)
                number += u'-' + QString::fromLatin1(parts[random() % std::size(parts)]).trimmed();
            TKrTurnover t;
            t.AccountNumber = number;
            t.TaxCategory = static_cast<TKrTaxCategory>(random() % 5);
            t.IncomeSource = static_cast<TKrIncomeSource>(random() % 3);
            t.CumulativeDebit = Currency::FromInt(random() % 1000);
            t.CumulativeCredit = Currency::FromInt(random() % 1000);
            items.append(t);
        }
        Currency expected[4];
        PairwiseSums(items, expected);
        Currency got[4];
        TKrCitCalculator::SumTurnovers(items, got[0], got[1], got[2], got[3]);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(got[k], expected[k]) << "round " << round << ", sum " << k;
    }
}

class KrCitCalculatorTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The repositories and the
    // calculator take pointers to members above them, so moving one up would hand out the address
    // of an object not yet built.
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrCitRepository Cit{&Books};
    // Shared with the calculator, so figures set during a test reach it without building it again.
    std::shared_ptr<TFakeTurnovers> Books2025 = std::make_shared<TFakeTurnovers>();
    std::shared_ptr<TFakeProvider> Provider = std::make_shared<TFakeProvider>();
    TKrCitCalculator Calculator{&Books, &Cit, Books2025};
    qint32 Firm = 0;
    TKrYear Year;

    void SetUp() override
    {
        // The CIT tables must exist before settings, advances or adjustments are stored, and the
        // company before the year that refers to it.
        Cit.CreateSchema();
        Firm = Db.AddCompany(QStringLiteral("Alfa"));
        InitKrYear(Year, Firm, D(2025, 1, 1), D(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
        // Starts with no providers, so automatic adjustments come in only when a test registers
        // its fake.
        Calculator.SetProviders({});
        // A fixed date keeps the results independent of the day the tests run.
        Calculator.SetClock([] { return D(2026, 1, 15); });
    }

    void Settings(const std::function<void(TKrCitSettings&)>& AChange)
    {
        // Reads the stored settings first, so values the test does not touch keep what they had.
        TKrCitSettings s = Cit.GetSettings(Year.Id);
        AChange(s);
        Cit.SaveSettings(s, QStringLiteral("ania"));
    }
};

TEST_F(KrCitCalculatorTest, TheReducedRateEndsForTheYearOnceTheLimitIsPassed)
{
    Settings([](TKrCitSettings& s) {
        s.Rate = KrCitRateReduced;
        s.SmallTaxpayer = true;
        s.RevenueLimit = Zl("1000");
    });
    Books2025->Set(1, "1000", "0");    // equal to the limit: reduced
    Books2025->Set(2, "1000.01", "0"); // a grosz more: standard
    Books2025->Set(3, "900", "0");     // below again (a correction): the year stays standard
    // January pays 9 % of 1000, so 90. February has a base of 1000 at 19 %, so 190 less 90. March
    // shows why the year must be walked in order: its 900 alone would fit the reduced rate.
    const TKrCitAdvances year = Calculator.CalculateYear(Year.Id, false);
    ASSERT_EQ(year.size(), 12);
    EXPECT_EQ(year[0].RateOperating, 9);
    EXPECT_EQ(year[0].ToPay, Zl("90"));
    EXPECT_EQ(year[1].RateOperating, 19);
    EXPECT_EQ(year[1].PreviousAdvances, Zl("90"));
    EXPECT_EQ(year[1].ToPay, Zl("100")); // 190 - 90
    EXPECT_EQ(year[2].RateOperating, 19);
    EXPECT_EQ(year[11].RateOperating, 19);
    EXPECT_EQ(year[0].DueDate, D(2025, 2, 20));
}

TEST_F(KrCitCalculatorTest, ASavedAdvanceStandsAndCountsForTheLaterPeriods)
{
    Books2025->Set(1, "10000", "0");
    // Tax for the year to March is 1900, all of it already due for January, so even a single
    // period needs the earlier ones worked out first.
    TKrCitAdvance march = Calculator.Calculate(Year.Id, 3, false);
    EXPECT_EQ(march.ToPay, Zl("0")); // January already held it all
    TKrCitAdvance january = Calculator.Calculate(Year.Id, 1, false);
    january.ToPay = Zl("1500"); // saved as the user paid it
    Cit.SaveAdvance(january, QStringLiteral("ania"));
    // The two calculations above have already raised the counter, so only the difference is
    // compared.
    const int callsBefore = Books2025->Calls;
    const TKrCitAdvances year = Calculator.CalculateYear(Year.Id, false);
    EXPECT_EQ(Books2025->Calls - callsBefore, 11); // the saved month is not asked again
    EXPECT_TRUE(year[0].IsSaved());
    EXPECT_EQ(year[0].ToPay, Zl("1500"));
    // The saved 1500 replaces the calculated 1900 for what follows, and February picks up the
    // missing 400.
    EXPECT_EQ(year[1].PreviousAdvances, Zl("1500"));
    EXPECT_EQ(year[1].ToPay, Zl("400"));
}

TEST_F(KrCitCalculatorTest, ProviderAdjustmentsAreCleanedAndAFailureStopsTheYear)
{
    Books2025->Set(1, "10000", "0");
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, 99, 99, 0);
    a.Kind = kcaCostIncrease;
    // A negative increase is turned into a decrease of 500. The foreign company, year, period and
    // id are overwritten, the missing source becomes operating, and the blank description gives
    // way to the provider's name.
    a.Amount = Zl("-500");
    a.IncomeSource = kisNone;
    a.Id = 7;
    a.Description = QStringLiteral("  ");
    Provider->Items.append(a);
    a.Amount = Zl("0.004"); // rounds to nothing
    Provider->Items.append(a);
    a.Amount = Zl("10");
    a.PeriodNumber = 5;
    // Cut to 500 characters with the dots included, so 497 of the x remain.
    a.Description = QString(600, u'x');
    Provider->Items.append(a);
    Calculator.SetProviders({Provider});

    const TKrCitAdjustments got = Calculator.AutomaticAdjustments(Year.Id, 3, false);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].Kind, kcaCostDecrease);
    EXPECT_EQ(got[0].Amount, Zl("500"));
    EXPECT_EQ(got[0].Id, 0);
    EXPECT_EQ(got[0].CompanyId, Firm);
    EXPECT_EQ(got[0].YearId, Year.Id);
    EXPECT_EQ(got[0].PeriodNumber, 3);
    EXPECT_EQ(got[0].IncomeSource, kisOperating);
    EXPECT_EQ(got[0].Origin, kaoInterest);
    EXPECT_EQ(got[0].ProviderCode, QStringLiteral("FAKE"));
    EXPECT_EQ(got[0].Description, QStringLiteral("Noty odsetkowe"));
    EXPECT_EQ(got[1].PeriodNumber, 3);
    EXPECT_EQ(got[1].Description.size(), 500);
    EXPECT_TRUE(got[1].Description.endsWith(QStringLiteral("x...")));

    const TKrCitAdvance march = Calculator.Calculate(Year.Id, 3, false);
    EXPECT_EQ(march.AutoAdjustments.size(), 2);
    // The decrease of 500 and the increase of 10 add up to -490; the item rounded to nothing takes
    // no part.
    EXPECT_EQ(march.AdjCostsOperating, Zl("-490"));

    // The code is stored in lower case while the provider reports FAKE, so switching it off must
    // ignore case.
    Cit.SetProviderEnabled(Year.Id, QStringLiteral("fake"), false, QStringLiteral("ania"));
    EXPECT_TRUE(Calculator.AutomaticAdjustments(Year.Id, 3, false).isEmpty());
    Cit.SetProviderEnabled(Year.Id, QStringLiteral("fake"), true, QStringLiteral("ania"));
    Provider->Failure = QStringLiteral("boom");
    // The provider's EKrError comes out as an EKrCitError with the provider's name in front, and
    // no partial year is returned.
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Calculator.CalculateYear(Year.Id, false); }),
              QStringLiteral("Korekty automatyczne „Noty odsetkowe”: boom"));
}

TEST_F(KrCitCalculatorTest, YearInputRevenueAndRefusals)
{
    Books2025->Set(12, "50000", "20000");
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, Firm, Year.Id, 12);
    a.Kind = kcaRevenueDecrease;
    a.Amount = Zl("1000");
    a.Description = QStringLiteral("Korekta");
    Cit.SaveAdjustment(a, QStringLiteral("ania"));
    const TKrCitInput input = Calculator.YearInput(Year.Id, true);
    EXPECT_EQ(input.TaxYear, 2025);
    // The input keeps revenue as booked, with the correction listed beside it; YearRevenue applies
    // it, 50000 - 1000.
    EXPECT_EQ(input.RevenueOperating, Zl("50000"));
    EXPECT_EQ(input.Adjustments.size(), 1);
    EXPECT_EQ(Calculator.YearRevenue(Year.Id, true), Zl("49000"));

    Settings([](TKrCitSettings& s) {
        s.AdvanceMode = kamQuarterly;
        s.SmallTaxpayer = true;
    });
    // In quarterly mode month 2 closes no quarter, so it is refused rather than moved to period 3.
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Calculator.Calculate(Year.Id, 2, false); }),
              QStringLiteral("Okres 2 nie kończy okresu zaliczki w tym roku."));
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Calculator.CalculateYear(4711, false); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 4711)."));

    // A missing turnover source is accepted at construction and refused once figures are needed,
    // while missing books are refused by the constructor itself.
    TKrCitCalculator blind(&Books, &Cit, nullptr);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { blind.CalculateYear(Year.Id, false); }),
              QStringLiteral("Program nie przekazał obrotów kont - wyliczenie zaliczek CIT nie jest możliwe."));
    EXPECT_EQ(MessageOf<EKrCitError>([&] { blind.YearInput(Year.Id, false); }),
              QStringLiteral("Program nie przekazał obrotów kont - wyliczenie CIT nie jest możliwe."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TKrCitCalculator(nullptr, &Cit, Books2025); }),
              QStringLiteral("Wyliczenie CIT wymaga repozytoriów ksiąg i CIT."));
}

} // namespace
