/*
 * Checks the depreciation plan calculation, the rules of business suspensions, the company data
 * factory and unlock requests, all in memory and without a database. Small helpers build a card,
 * its changes and its suspensions, hand them to CalculateDepreciationPlan and turn the resulting
 * entries into text lines or a sum, so a test can compare a plan with amounts worked out by hand.
 * The plan tests share no state. The factory and unlock tests do: they replace a registered
 * factory or the session user, which outlive a test, and therefore clear them again at the end.
 */
#include "assets/register/uDepreciation.h"
#include "assets/register/uFixedAssetLinks.h"
#include "db/testing/FixedSessionUser.h"

#include <gtest/gtest.h>

namespace {

Currency DpAmount(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// Builds a card that is never saved. AValue and ARate are decimal text and the rate is a yearly
// percentage, so "12000" at "20" gives 12000 × 20 % / 12 = 200 a month. The id is 1 until a test
// sets another, which matters as soon as changes are passed, since they are matched by asset id.
TFixedAsset DpCard(const char* AValue, const char* ARate, TDateTime AEntry, TDepreciationMethod AMethod = dmLinear)
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, AEntry);
    a.InventoryNumber = QStringLiteral("1");
    a.Name = QStringLiteral("Maszyna");
    a.KstSymbol = QStringLiteral("491");
    a.InitialValue = DpAmount(AValue);
    a.Method = AMethod;
    a.Rate = DpAmount(ARate);
    return a;
}

// A transition of 0 means there is none, so the plan runs from the card's own dates and ignores
// its opening values.
TDepreciationPlan DpPlan(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges = {}, TDateTime ATransition = 0,
                         const TBusinessSuspensions& ASuspensions = {})
{
    TDepreciationPlan p;
    CalculateDepreciationPlan(p, AAsset, AChanges, ATransition, ASuspensions);
    return p;
}

// "mm.yyyy amount" of every entry, a trailing "*" for a one-off.
QStringList DpLines(const TDepreciationPlan& APlan)
{
    // The order of the entries is kept, so comparing the lists checks months, amounts and sequence
    // at once.
    QStringList r;
    for (const TDepreciationEntry& e : APlan.Entries)
        r << QStringLiteral("%1.%2 %3%4").arg(e.Month, 2, 10, QChar(u'0')).arg(e.Year).arg(e.Amount.ToPlainString(2))
                 .arg(e.OneOff ? QStringLiteral("*") : QString());
    return r;
}

// Adds the planned entries and nothing else. Amounts written off before a transition are not among
// them, so a test with opening values has to add OpeningAccumulated itself to reach the card's
// value.
Currency DpSum(const TDepreciationPlan& APlan)
{
    Currency r;
    for (const TDepreciationEntry& e : APlan.Entries)
        r += e.Amount;
    return r;
}

// An ATo of 0 leaves the period open. Nothing is validated here, so tests can build wrong periods
// as well.
TBusinessSuspension DpPeriod(qint32 AId, TDateTime AFrom, TDateTime ATo)
{
    TBusinessSuspension p;
    p.Id = AId;
    p.CompanyId = 1;
    p.SuspendedFrom = AFrom;
    p.ResumedOn = ATo;
    return p;
}

// ARate has a meaning for rate changes, which pass a zero amount; improvements and corrections use
// AAmount and leave the rate at zero.
TFixedAssetChange DpChange(qint32 AId, qint32 AAssetId, TDateTime ADate, TFixedAssetChangeKind AKind, Currency AAmount,
                           Currency ARate = Currency())
{
    TFixedAssetChange c;
    c.Id = AId;
    c.AssetId = AAssetId;
    c.Date = ADate;
    c.Kind = AKind;
    c.Amount = AAmount;
    c.Rate = ARate;
    return c;
}

} // namespace

// Write-offs start in the month after entry: a card entered on 15.03.2025 runs from April 2025 for
// 60 months of 200, up to March 2030. Frequency changes how months are grouped into entries, not
// their amounts. Yearly entries are therefore 9 × 200 = 1800 for 2025, four of 2400, and 3 × 200 =
// 600 in March 2030, when the plan ends before December.
TEST(DepreciationPlan, LinearByFrequency)
{
    TFixedAsset a = DpCard("12000", "20", EncodeDate(2025, 3, 15));
    struct Case { TDepreciationFrequency Frequency; int Count; const char* First; const char* Second; const char* Last; };
    const Case cases[] = {
        {dfMonthly, 60, "04.2025 200.00", "05.2025 200.00", "03.2030 200.00"},
        {dfQuarterly, 20, "06.2025 600.00", "09.2025 600.00", "03.2030 600.00"},
        {dfYearly, 6, "12.2025 1800.00", "12.2026 2400.00", "03.2030 600.00"},
    };
    for (const Case& c : cases) {
        a.Frequency = c.Frequency;
        const TDepreciationPlan p = DpPlan(a);
        const QStringList lines = DpLines(p);
        // A fatal check, because reading the first, second and last line below needs a list of the
        // right length.
        ASSERT_EQ(lines.size(), c.Count) << c.First;
        EXPECT_EQ(lines.at(0), QString::fromLatin1(c.First));
        EXPECT_EQ(lines.at(1), QString::fromLatin1(c.Second));
        EXPECT_EQ(lines.last(), QString::fromLatin1(c.Last));
        EXPECT_TRUE(p.FullyDepreciated);
        EXPECT_EQ(p.LastMonth, EncodeDate(2030, 3, 1));
        EXPECT_EQ(p.FirstMonth, EncodeDate(2025, 4, 1));
        EXPECT_EQ(p.Entries.last().Accumulated, DpAmount("12000"));
        EXPECT_EQ(p.Entries.last().NetValue, Currency());
        EXPECT_EQ(DpSum(p), DpAmount("12000"));
    }
    a.Frequency = dfMonthly;
    const TDepreciationPlan p = DpPlan(a);
    EXPECT_EQ(p.YearTotal(2025), DpAmount("1800"));
    // Nine months of 2025 make 1800, and January 2026 adds 200.
    EXPECT_EQ(p.AccumulatedAt(2026, 1), DpAmount("2000"));
    // The month of entry has no write-off, and asking for a month without an entry gives zero
    // rather than an error.
    EXPECT_EQ(p.AmountFor(2025, 3), Currency());
    EXPECT_EQ(p.IndexOf(2025, 4), 0);
    EXPECT_EQ(p.DeductibleTotal(), DpAmount("12000"));

    // The quotient is exact: 804,00 × 1,5 % / 12 is 1,005 and gives 1,01.
    const TDepreciationPlan small = DpPlan(DpCard("804", "1.5", EncodeDate(2025, 3, 15)));
    // Rounding the monthly amount up must not write off too much: 796 months of 1.01 make 803.96,
    // and the last month takes the remaining 0.04.
    EXPECT_EQ(small.Entries.at(0).Amount, DpAmount("1.01"));
    EXPECT_EQ(DpSum(small), DpAmount("804"));
    EXPECT_TRUE(small.FullyDepreciated);
}

// The yearly rate times the coefficient is applied to the net value at the start of each year, and
// the linear amount takes over once it is higher. For 2025 that is 10000 × 40 % / 12 = 333.33, for
// 2026 6000.04 × 40 % / 12 = 200.00. In 2027 the degressive amount would be 120.00, below the
// linear 166.67, so the plan stays linear; 21 such months leave 99.97 for the last one.
TEST(DepreciationPlan, DegressiveSwitchesToLinear)
{
    TFixedAsset a = DpCard("10000", "20", EncodeDate(2024, 12, 10), dmDegressive);
    a.Coefficient = Currency::FromInt(2);
    const TDepreciationPlan p = DpPlan(a);
    EXPECT_EQ(p.AmountFor(2025, 1), DpAmount("333.33"));
    EXPECT_EQ(p.AmountFor(2025, 12), DpAmount("333.33"));
    EXPECT_EQ(p.YearTotal(2025), DpAmount("3999.96"));
    EXPECT_EQ(p.AmountFor(2026, 1), DpAmount("200.00"));
    EXPECT_EQ(p.YearTotal(2026), DpAmount("2400.00"));
    EXPECT_EQ(p.AmountFor(2027, 1), DpAmount("166.67"));
    EXPECT_EQ(p.AmountFor(2028, 1), DpAmount("166.67"));
    EXPECT_EQ(DpSum(p), DpAmount("10000"));
    EXPECT_TRUE(p.FullyDepreciated);
    EXPECT_LT(p.Entries.last().Amount, DpAmount("166.67")); // the last month takes what is left
}

TEST(DepreciationPlan, OneOffAndIndividual)
{
    // The one-off falls in the month of entry, not the month after. What it leaves, 20000, is
    // written off from January of the next year at the linear amount of the whole value: 50000 ×
    // 20 % / 12 = 833.33.
    TFixedAsset a = DpCard("50000", "20", EncodeDate(2025, 6, 5), dmOneOffDeMinimis);
    a.OneOffAmount = DpAmount("30000");
    TDepreciationPlan p = DpPlan(a);
    ASSERT_GE(p.Count(), 2);
    EXPECT_EQ(DpLines(p).mid(0, 2), (QStringList{u"06.2025 30000.00*"_qs, u"01.2026 833.33"_qs}));
    EXPECT_EQ(p.YearTotal(2025), DpAmount("30000"));
    EXPECT_EQ(DpSum(p), DpAmount("50000"));
    EXPECT_EQ(p.Count(), 1 + 25); // 24 × 833,33 and the rest of 0,08
    EXPECT_EQ(p.Entries.last().Amount, DpAmount("0.08"));

    // With the acquisition and use dates in May and entry in June, the whole value is written off
    // in May. The zero rate plays no part.
    TFixedAsset low = DpCard("3000", "0", EncodeDate(2025, 6, 5), dmOneOffLowValue);
    low.UseDate = EncodeDate(2025, 5, 30);
    low.AcquisitionDate = low.UseDate;
    EXPECT_EQ(DpLines(DpPlan(low)), QStringList{u"05.2025 3000.00*"_qs});

    // The individual method divides the value by the number of months, 36000 / 24 = 1500, and
    // needs no rate. Without the suspension the plan would run from February 2025 to January 2027;
    // the free months of June, July and August move its end to April 2027 while the count of
    // entries stays 24.
    TFixedAsset ind = DpCard("36000", "0", EncodeDate(2025, 1, 20), dmIndividual);
    ind.IndividualBasis = ibUsed;
    ind.IndividualMonths = 24;
    const TBusinessSuspensions suspension = {DpPeriod(1, EncodeDate(2025, 5, 10), EncodeDate(2025, 8, 20))};
    p = DpPlan(ind, {}, 0, suspension);
    ASSERT_EQ(p.Count(), 24);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(p.Entries.at(i).Amount, DpAmount("1500")) << i;
    EXPECT_EQ(p.Entries.last().Amount, DpAmount("1500"));
    EXPECT_EQ(p.AmountFor(2025, 6), Currency()); // the period counts unsuspended months only
    EXPECT_EQ(p.LastMonth, EncodeDate(2027, 4, 1));

    // Rounding down leaves 0.05 over after 24 months. The last month of the period takes it,
    // 36000.05 − 23 × 1500 = 1500.05, instead of a 25th entry being added.
    ind.InitialValue = DpAmount("36000.05");
    p = DpPlan(ind);
    EXPECT_EQ(p.Entries.at(0).Amount, DpAmount("1500")); // 1 500,0021
    EXPECT_EQ(p.Entries.last().Amount, DpAmount("1500.05"));
}

TEST(DepreciationPlan, SuspensionsDisposalsAndEmptyPlans)
{
    const TFixedAsset a = DpCard("12000", "20", EncodeDate(2025, 3, 15));
    // May, in which the suspension begins, is still written off. June, July and August are free,
    // including the month of resumption, and September is charged again.
    const TBusinessSuspensions suspension = {DpPeriod(1, EncodeDate(2025, 5, 10), EncodeDate(2025, 8, 20))};
    TDepreciationPlan p = DpPlan(a, {}, 0, suspension);
    EXPECT_EQ(p.AmountFor(2025, 5), DpAmount("200"));
    EXPECT_EQ(p.AmountFor(2025, 6), Currency());
    EXPECT_EQ(p.AmountFor(2025, 8), Currency());
    EXPECT_EQ(p.AmountFor(2025, 9), DpAmount("200"));
    EXPECT_EQ(p.LastMonth, EncodeDate(2030, 6, 1)); // lengthened by the three free months

    // A plan without entries explains itself in Message. The texts are compared literally, so
    // rewording one in the calculation breaks these checks.
    TFixedAsset none = a;
    none.Method = dmNone;
    p = DpPlan(none);
    EXPECT_EQ(p.Message, u"Bez amortyzacji.");
    EXPECT_EQ(p.Count(), 0);

    TFixedAsset noEntry = a;
    noEntry.EntryDate = 0;
    EXPECT_EQ(DpPlan(noEntry).Message, u"Brak daty wprowadzenia do ewidencji.");

    // Disposal in the month of entry comes before the first write-off, due in April. The plan has
    // no entries, yet Base and DisposalNetValue must still be filled with the full 12000.
    TFixedAsset sold = a;
    sold.DisposalDate = EncodeDate(2025, 3, 31);
    sold.DisposalKind = dkSale;
    p = DpPlan(sold);
    EXPECT_EQ(p.Message, u"Brak odpisów w planie.");
    EXPECT_EQ(p.Base, DpAmount("12000"));
    EXPECT_EQ(p.DisposalNetValue, DpAmount("12000"));

    // Disposed mid-quarter: the gathered months are entered in the disposal month.
    sold.DisposalDate = EncodeDate(2025, 8, 10);
    sold.Frequency = dfQuarterly;
    p = DpPlan(sold);
    // The month of disposal is still charged, so July and August give 2 × 200 = 400 in August
    // instead of waiting for the quarter's end in September. Five months, 1000 in all, leave a net
    // value of 11000.
    EXPECT_EQ(DpLines(p), (QStringList{u"06.2025 600.00"_qs, u"08.2025 400.00"_qs}));
    EXPECT_EQ(p.DisposalNetValue, DpAmount("11000"));
    EXPECT_FALSE(p.FullyDepreciated);
}

TEST(DepreciationPlan, ChangesCarLimitAndTransition)
{
    TFixedAsset a = DpCard("12000", "20", EncodeDate(2025, 3, 15));
    // The id has to match the changes below. The improvement made for card 6 is there to be
    // ignored; if it were counted, the base would be far above 13200.
    a.Id = 5;
    const TFixedAssetChange improvement = DpChange(1, 5, EncodeDate(2025, 4, 20), fckImprovement, DpAmount("1200"));
    const TFixedAssetChange other = DpChange(2, 6, EncodeDate(2025, 4, 20), fckImprovement, DpAmount("99999"));
    // A rate change works from its own month, unlike an improvement, which works from the next:
    // 13200 × 10 % / 12 = 110 already in January 2026.
    const TFixedAssetChange rate = DpChange(3, 5, EncodeDate(2026, 1, 5), fckRateChange, Currency(), Currency::FromInt(10));
    TDepreciationPlan p = DpPlan(a, {improvement, other, rate});
    EXPECT_EQ(p.AmountFor(2025, 4), DpAmount("200"));
    EXPECT_EQ(p.AmountFor(2025, 5), DpAmount("220")); // 13 200 from the month after the improvement
    EXPECT_EQ(p.AmountFor(2026, 1), DpAmount("110"));
    EXPECT_EQ(p.Base, DpAmount("13200"));
    EXPECT_EQ(DpSum(p), DpAmount("13200"));

    // A negative correction inside a gathered quarter ends the plan: the gathered months go to the last month looked at.
    a.Frequency = dfQuarterly;
    // From May the base falls to 100 while April has already taken 200, so nothing is left to
    // write off. The amount already taken is not reversed: it stays at 200, above the new base.
    const TFixedAssetChange correction = DpChange(4, 5, EncodeDate(2025, 4, 10), fckValueCorrection, DpAmount("-11900"));
    p = DpPlan(a, {correction});
    EXPECT_EQ(DpLines(p), QStringList{u"04.2025 200.00"_qs});
    EXPECT_TRUE(p.FullyDepreciated);
    EXPECT_EQ(p.Entries.at(0).Accumulated, DpAmount("200"));

    TFixedAsset car = DpCard("200000", "20", EncodeDate(2025, 3, 15));
    // The share above the limit, 50000 / 200000 = 25 %, is not deductible. For a year it is taken
    // from the total, 29999.97 × 25 % = 7499.99; nine separately rounded months of 833.33 would
    // give 7499.97.
    car.CostLimit = DpAmount("150000");
    p = DpPlan(car);
    EXPECT_EQ(p.Entries.at(0).Amount, DpAmount("3333.33"));
    EXPECT_EQ(p.Entries.at(0).NonDeductible, DpAmount("833.33"));
    EXPECT_EQ(p.YearNonDeductible(2025), DpAmount("7499.99")); // a quarter of 29 999,97, rounded once

    TFixedAsset old = DpCard("12000", "20", EncodeDate(2020, 5, 10), dmDegressive);
    old.Coefficient = Currency::FromInt(2);
    old.KstSymbol = QStringLiteral("491");
    // The opening amount includes what was written off in the opening year, so the year's 1000 is
    // added back to find the net value on 1 January. Of the 5000 a quarter, 1250, is not
    // deductible, because the limit of 9000 covers three quarters of 12000.
    old.OpeningAccumulated = DpAmount("5000");
    old.OpeningYearDepreciation = DpAmount("1000");
    old.CostLimit = DpAmount("9000");
    p = DpPlan(old, {}, EncodeDate(2026, 7, 1));
    EXPECT_EQ(p.FirstMonth, EncodeDate(2026, 7, 1));
    EXPECT_EQ(p.OpeningAccumulated, DpAmount("5000"));
    EXPECT_EQ(p.OpeningYear, 2026);
    EXPECT_EQ(p.OpeningYearAmount, DpAmount("1000"));
    EXPECT_EQ(p.OpeningNonDeductible, DpAmount("1250"));
    // Degressive on the net value at the start of 2026 (12 000 − 5 000 + 1 000) × 40 % / 12 against linear 200.
    EXPECT_EQ(p.AmountFor(2026, 7), DpAmount("266.67"));
    EXPECT_EQ(DpSum(p) + p.OpeningAccumulated, DpAmount("12000"));

    // Without a transition the opening values play no part.
    p = DpPlan(old);
    EXPECT_EQ(p.FirstMonth, EncodeDate(2020, 6, 1));
    EXPECT_EQ(p.OpeningAccumulated, Currency());
}

TEST(DepreciationPlan, TooLowRateStopsAtTheCap)
{
    // 100000 × 0.5 % / 12 is 41.67 a month, so 1200 months write off 50004 and the calculation
    // stops with the card about half depreciated. Without a cap, a tiny rate would make the plan
    // grow for centuries.
    TFixedAsset a = DpCard("100000", "0.5", EncodeDate(2025, 3, 15));
    a.Frequency = dfYearly;
    const TDepreciationPlan p = DpPlan(a);
    EXPECT_FALSE(p.FullyDepreciated);
    EXPECT_EQ(p.Entries.last().MonthDate(), EncodeDate(2125, 3, 1)); // the 1 200th month takes what was gathered
    EXPECT_EQ(DpSum(p), p.Entries.last().Accumulated);
}

TEST(BusinessSuspension, RulesOfThePeriod)
{
    // Suspended months run from the month after the suspension starts up to and including the
    // month of resumption, whatever day of the month is asked about.
    const TBusinessSuspension summer = DpPeriod(0, EncodeDate(2025, 5, 10), EncodeDate(2025, 8, 20));
    struct Case { int Month; bool Suspended; };
    for (const Case& c : {Case{5, false}, Case{6, true}, Case{8, true}, Case{9, false}})
        EXPECT_EQ(summer.SuspendsDepreciation(EncodeDate(2025, c.Month, 15)), c.Suspended) << c.Month;
    // A period that begins and ends in the same month frees no month at all.
    const TBusinessSuspension may = DpPeriod(0, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 31));
    for (int m = 1; m <= 12; ++m)
        EXPECT_FALSE(may.SuspendsDepreciation(EncodeDate(2025, m, 1))) << m;
    const TBusinessSuspension open = DpPeriod(0, EncodeDate(2025, 3, 15), 0);
    EXPECT_FALSE(open.SuspendsDepreciation(EncodeDate(2025, 3, 1)));
    EXPECT_TRUE(open.SuspendsDepreciation(EncodeDate(2025, 4, 1)));
    EXPECT_TRUE(open.SuspendsDepreciation(EncodeDate(2090, 1, 1)));
    EXPECT_EQ(open.Text(), u"od 15.03.2025 (trwa)");
    EXPECT_EQ(summer.Text(), u"od 10.05.2025 do 20.08.2025");

    // Both end days belong to the period, so periods that share just 10 May overlap. An open
    // period overlaps anything that starts later.
    const TBusinessSuspension may10 = DpPeriod(1, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 10));
    const TBusinessSuspension june = DpPeriod(2, EncodeDate(2025, 6, 10), EncodeDate(2025, 6, 20));
    const TBusinessSuspension mid = DpPeriod(0, EncodeDate(2025, 5, 10), EncodeDate(2025, 5, 20));
    EXPECT_FALSE(may10.Overlaps(june));
    EXPECT_TRUE(may10.Overlaps(mid));
    EXPECT_TRUE(open.Overlaps(DpPeriod(0, EncodeDate(2099, 12, 31), 0)));
    TBusinessSuspension found;
    EXPECT_TRUE(FindOverlappingSuspension({june, may10}, mid, found));
    EXPECT_EQ(found.Id, 1);
    // The edited copy keeps id 1, so the stored original is skipped and saving a changed end date
    // is not refused. When nothing is found, the output is reset, which clears the id 1 left by
    // the previous search.
    TBusinessSuspension edited = may10;
    edited.ResumedOn = EncodeDate(2025, 5, 12);
    EXPECT_FALSE(FindOverlappingSuspension({may10, june}, edited, found)); // itself does not count
    EXPECT_EQ(found.Id, 0);
    EXPECT_TRUE(IsSuspended({may10, summer}, EncodeDate(2025, 7, 1)));

    struct VCase { TBusinessSuspension Item; const char* Message; };
    // Exactly 500 characters pass and 501 do not. An empty text from Validate means the period is
    // valid.
    TBusinessSuspension notes = DpPeriod(0, EncodeDate(2025, 5, 1), 0);
    notes.Notes = QString(500, u'x');
    TBusinessSuspension tooLong = notes;
    tooLong.Notes += u'x';
    const VCase cases[] = {
        {TBusinessSuspension{}, "Podaj dzień zawieszenia działalności."},
        {DpPeriod(0, EncodeDate(1999, 12, 31), 0), "Dzień zawieszenia działalności jest niepoprawny."},
        {DpPeriod(0, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 1)),
         "Dzień wznowienia musi być późniejszy niż dzień zawieszenia."},
        {notes, ""},
        {tooLong, "Uwagi mogą mieć najwyżej 500 znaków."},
    };
    for (const VCase& c : cases)
        EXPECT_EQ(c.Item.Validate(), QString::fromUtf8(c.Message));
}

TEST(FixedAssetLinks, FactoryAndUnlock)
{
    // The factory is registered for the whole process, so the test removes it first and again at
    // the end.
    UnregisterFixedAssetCompanyData();
    EXPECT_EQ(CreateFixedAssetCompanyData(nullptr)->TransitionDate(1), 0);
    struct TFixed : TNoFixedAssetCompanyData {
        TDateTime TransitionDate(qint32) override { return EncodeDate(2026, 7, 1); }
    };
    RegisterFixedAssetCompanyData([](TDbConnection*) { return std::make_shared<TFixed>(); });
    EXPECT_EQ(CreateFixedAssetCompanyData(nullptr)->TransitionDate(1), EncodeDate(2026, 7, 1));
    // A factory may return a null pointer. The result then falls back to the default data with
    // transition date 0, so callers can use it without checking for null.
    RegisterFixedAssetCompanyData([](TDbConnection*) { return IFixedAssetCompanyDataPtr(); });
    EXPECT_EQ(CreateFixedAssetCompanyData(nullptr)->TransitionDate(1), 0); // a factory giving nothing
    UnregisterFixedAssetCompanyData();
    // A reason made of spaces counts as none.
    EXPECT_FALSE(FixedAssetUnlock(QStringLiteral("   ")).HasReason());
    EXPECT_TRUE(FixedAssetUnlock(QStringLiteral(" błąd ")).HasReason());
}

TEST(FixedAssetUnlockTest, TheRequestIsTheSignedInUsersAsStored)
{
    // The request takes its user from the session at the time of each call, so replacing the
    // session user changes the next request. With nobody signed in, the login is empty and there
    // are no administrator rights.
    SetSessionUser(nullptr);
    TFixedAssetUnlock nobody = FixedAssetUnlock(QStringLiteral("błąd"));
    EXPECT_TRUE(nobody.UserLogin.isEmpty());
    EXPECT_FALSE(nobody.IsAdmin);
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    EXPECT_EQ(FixedAssetUnlock(QStringLiteral("błąd")).UserLogin, QStringLiteral("jan"));
    EXPECT_FALSE(FixedAssetUnlock(QStringLiteral("błąd")).IsAdmin);
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    EXPECT_TRUE(FixedAssetUnlock(QStringLiteral("błąd")).IsAdmin);
    SetSessionUser(nullptr);
}

// A car's deductible write-offs over its whole life come to its limit to the grosz: the non-deductible part
// is the rounded share of everything written off so far, less what was taken before.
TEST(DepreciationTest, ACarsDeductibleTotalIsItsLimitToTheGrosz)
{
    struct TCase {
        const char* Value;
        const char* Limit;
        const char* Rate;
        TDepreciationFrequency Frequency;
    };
    // The values are chosen so that monthly amounts or shares do not divide evenly. For 200000
    // with a limit of 150000 the first month gives 833.33, and the second 6666.66 × 25 % = 1666.67
    // less 833.33, which is 833.34. Rounding each month on its own would drift away from the
    // limit.
    const TCase cases[] = {
        {"200000", "150000", "20", dfMonthly},   {"200000", "150000", "20", dfQuarterly}, {"173456.78", "100000", "20", dfMonthly},
        {"310000.01", "225000", "20", dfYearly}, {"123457.11", "100000", "14", dfMonthly},
    };
    for (const TCase& c : cases) {
        TFixedAsset car = DpCard(c.Value, c.Rate, EncodeDate(2025, 3, 15));
        car.CostLimit = DpAmount(c.Limit);
        car.Frequency = c.Frequency;
        const TDepreciationPlan p = DpPlan(car);
        EXPECT_TRUE(p.FullyDepreciated) << c.Value;
        EXPECT_EQ(DpSum(p), DpAmount(c.Value)) << c.Value;
        EXPECT_EQ(p.DeductibleTotal(), DpAmount(c.Limit)) << c.Value << " " << c.Limit;
        for (const TDepreciationEntry& e : p.Entries)
            EXPECT_GE(e.NonDeductible, Currency()) << c.Value;
    }

    // From a transition the opening share is the start of the running total.
    TFixedAsset car = DpCard("200000", "20", EncodeDate(2023, 3, 15));
    car.CostLimit = DpAmount("150000");
    // The opening share is 66666.66 × 25 %, rounded to 16666.67. DeductibleTotal counts the
    // deductible part of the opening amount too, otherwise it could not reach the full 150000.
    car.OpeningAccumulated = DpAmount("66666.66");
    car.OpeningYearDepreciation = DpAmount("6666.66");
    const TDepreciationPlan p = DpPlan(car, {}, EncodeDate(2025, 3, 1));
    EXPECT_EQ(p.OpeningNonDeductible, DpAmount("16666.67"));
    EXPECT_EQ(p.DeductibleTotal(), DpAmount("150000"));
}
