/*
 * Checks how fixed-asset cards and their balance-sheet depreciation plans become the asset rows of
 * a JPK_ST_KR file. The first test needs no database: it alters one base card in memory, passes it
 * to the static Map with the bounds of 2025 and examines the resulting row. The fixture further
 * down stores cards, an improvement and a plan through the repositories, then reads the rows back
 * through Assets, so selection, ordering and depreciation totals are covered as well. Expected
 * figures are written as exact decimals and follow from the rates and dates set in the same test.
 */
#include "ledger/statements/uKrJpkStAssetSource.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency SrcAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The base card that the mapping cases start from: 12000 at 20 percent linear with coefficient 1,
// bought and put into use in February 2025, not disposed of and with no balance plan filled in.
// Many expectations depend on these defaults, for instance the "ST/7" inside the generated
// document numbers, so a changed value here must be followed through the table.
TFixedAssetPeriodValues SrcCard()
{
    TFixedAssetPeriodValues p;
    TFixedAsset& a = p.Asset;
    a.Id = 7;
    a.InventoryNumber = QStringLiteral("ST/7");
    a.Name = QStringLiteral("Tokarka");
    a.KstSymbol = QStringLiteral("580");
    a.AcquisitionDate = EncodeDate(2025, 2, 1);
    a.UseDate = EncodeDate(2025, 2, 3);
    a.Source = asPurchase;
    a.Document = QStringLiteral("umowa kupna");
    a.InitialValue = SrcAmount("12000");
    a.Method = dmLinear;
    a.Rate = SrcAmount("20");
    a.Coefficient = SrcAmount("1");
    return p;
}

} // namespace

TEST(KrJpkStAssetSourceTest, ACardBecomesTheRowOfTheYear)
{
    const TDateTime from = EncodeDate(2025, 1, 1);
    const TDateTime to = EncodeDate(2025, 12, 31);
    // Each case holds a label, a change to the base card and the checks for the row. The checks
    // name just the fields the change is meant to affect.
    const struct {
        const char* Case;
        std::function<void(TFixedAssetPeriodValues&)> Change;
        std::function<void(const TKrJpkStAsset&)> Expect;
    } cases[] = {
        {"individual over 18 months",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Method = dmIndividual;
             P.Asset.IndividualMonths = 18;
         },
         [](const TKrJpkStAsset& R) {
             // The rate comes from the months: 12 / 18 * 100 = 66.67 after rounding. The balance
             // rate is the same because the card has no balance plan and follows the tax plan.
             EXPECT_EQ(R.TaxRateApplied, SrcAmount("66.67"));
             EXPECT_EQ(R.BalanceRate, SrcAmount("66.67"));
             EXPECT_EQ(R.TaxMethods, QStringList{QStringLiteral("L")});
         }},
        {"individual over 6 months is held to 100",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Method = dmIndividual;
             P.Asset.IndividualMonths = 6;
         },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.TaxRateApplied, SrcAmount("100")); }},
        {"degressive twice the rate",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Method = dmDegressive;
             P.Asset.Coefficient = SrcAmount("2");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxMethods, QStringList{QStringLiteral("D")});
             EXPECT_EQ(R.TaxRateListed, SrcAmount("20"));
             // The applied rate is the listed rate times the coefficient, 20 * 2 = 40, while the
             // listed rate stays at 20.
             EXPECT_EQ(R.TaxRateApplied, SrcAmount("40"));
         }},
        {"linear at the listed rate writes no applied rate",
         [](TFixedAssetPeriodValues&) {}, [](const TKrJpkStAsset& R) {
             // A zero amount stands for "no applied rate": with coefficient 1 the applied rate
             // would merely repeat the listed 20.
             EXPECT_EQ(R.TaxRateApplied, Currency());
             EXPECT_EQ(R.Frequency, QStringLiteral("M"));
             // A purchase without an invoice id, whose document reads "umowa kupna", gets S. The
             // two invoice cases below change one of these fields each and get F instead.
             EXPECT_EQ(R.AcquisitionKind, QStringLiteral("S"));
             // The entry document is not a field of the card; it is built as "OT " plus the
             // inventory number.
             EXPECT_EQ(R.EntryDocument, QStringLiteral("OT ST/7"));
             EXPECT_EQ(R.KstSymbol, QStringLiteral("580"));
         }},
        {"de minimis whole",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Method = dmOneOffDeMinimis;
             // The one-off amount equals the initial value of 12000, so nothing is left to
             // depreciate by rate: J is the single method, and the frequency becomes J too.
             P.Asset.OneOffAmount = SrcAmount("12000");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxMethods, QStringList{QStringLiteral("J")});
             EXPECT_EQ(R.Frequency, QStringLiteral("J"));
             EXPECT_EQ(R.TaxOneOffAmount, SrcAmount("12000"));
             EXPECT_EQ(R.TaxRateApplied, Currency());
         }},
        {"de minimis partial",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Method = dmOneOffDeMinimis;
             // Here 5000 of 12000 is written off at once and 7000 remains for the linear plan,
             // hence two methods, J before L. The frequency then comes from the card, quarterly
             // giving K, instead of the J of a whole write-off.
             P.Asset.OneOffAmount = SrcAmount("5000");
             P.Asset.Rate = SrcAmount("14");
             P.Asset.Frequency = dfQuarterly;
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxMethods, (QStringList{QStringLiteral("J"), QStringLiteral("L")}));
             EXPECT_EQ(R.Frequency, QStringLiteral("K"));
             EXPECT_EQ(R.TaxOneOffAmount, SrcAmount("5000"));
             // The card's rate is the listed one without a catalogue, so no E_11; the book plan follows it.
             EXPECT_EQ(R.TaxRateApplied, Currency());
             EXPECT_EQ(R.BalanceRate, SrcAmount("14"));
             EXPECT_EQ(R.BalanceOneOffAmount, SrcAmount("5000"));
         }},
        {"one-off put into use the year before",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Method = dmOneOffLowValue;
             // The one-off belongs to the year the asset is put into use. With a use date of 30
             // December 2024, two days before the period starts, the row for 2025 carries zero.
             P.Asset.UseDate = EncodeDate(2024, 12, 30);
         },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.TaxOneOffAmount, Currency()); }},
        {"purchase with an invoice", [](TFixedAssetPeriodValues& P) { P.Asset.PurchaseInvoiceId = 3; },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.AcquisitionKind, QStringLiteral("F")); }},
        {"purchase document Fa 12", [](TFixedAssetPeriodValues& P) { P.Asset.Document = QStringLiteral("Fa 12"); },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.AcquisitionKind, QStringLiteral("F")); }},
        {"intangible keeps its own rate",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.Kind = fakIntangible;
             P.Asset.Rate = SrcAmount("50");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_TRUE(R.Intangible);
             // The base card still holds KST symbol 580 at this point, so the empty result shows
             // that the mapping drops the symbol for intangibles and does not just copy it.
             EXPECT_EQ(R.KstSymbol, QString());
             EXPECT_EQ(R.TaxRateListed, SrcAmount("50"));
         }},
        {"sold within the year",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.DisposalDate = EncodeDate(2025, 10, 5);
             P.Asset.DisposalKind = dkSale;
             // The spaces around the reason are deliberate: for a sale the reason text becomes the
             // removal document, and it must arrive trimmed.
             P.Asset.DisposalReason = QStringLiteral(" FV/10/2025 ");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.RemovalDate, EncodeDate(2025, 10, 5));
             EXPECT_EQ(R.RemovalReason, QStringLiteral("S"));
             EXPECT_EQ(R.RemovalDocument, QStringLiteral("FV/10/2025"));
         }},
        {"liquidated",
         [](TFixedAssetPeriodValues& P) {
             P.Asset.DisposalDate = EncodeDate(2025, 11, 5);
             P.Asset.DisposalKind = dkLiquidation;
             P.Asset.DisposalReason = QStringLiteral("zużycie");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.RemovalReason, QStringLiteral("I"));
             // For a liquidation the free-text reason is not used as the document. A number is
             // built from "LT " and the inventory number, much like the "OT " of the entry
             // document.
             EXPECT_EQ(R.RemovalDocument, QStringLiteral("LT ST/7"));
         }},
        {"disposed after the year", [](TFixedAssetPeriodValues& P) {
             // Five days into the next year is outside the period, so the asset still counts as
             // held in the row for 2025 even though the card already has a disposal date.
             P.Asset.DisposalDate = EncodeDate(2026, 1, 5);
             P.Asset.DisposalKind = dkSale;
         },
         [](const TKrJpkStAsset& R) { EXPECT_FALSE(R.IsRemoved()); }},
        {"a linear balance plan over 36 months from a value of its own",
         [](TFixedAssetPeriodValues& P) {
             P.BalancePlan.Method = bmLinear;
             P.BalancePlan.UsefulLifeMonths = 36;
             P.BalancePlan.InitialValue = SrcAmount("15000");
         },
         [](const TKrJpkStAsset& R) {
             // 12 / 36 * 100 = 33.33. The plan's own 15000 replaces the card's value on the
             // balance side, and the tax side keeps 12000.
             EXPECT_EQ(R.BalanceRate, SrcAmount("33.33"));
             EXPECT_EQ(R.BalanceInitialValue, SrcAmount("15000"));
             EXPECT_EQ(R.TaxInitialValue, SrcAmount("12000"));
             EXPECT_EQ(R.BalanceOneOffAmount, Currency());
         }},
        {"a balance plan over 10 months is held to 100",
         [](TFixedAssetPeriodValues& P) {
             P.BalancePlan.Method = bmLinear;
             P.BalancePlan.UsefulLifeMonths = 10;
         },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.BalanceRate, SrcAmount("100")); }},
        {"one-off balance plan",
         [](TFixedAssetPeriodValues& P) {
             P.BalancePlan.Method = bmOneOff;
             P.BalancePlan.ResidualValue = SrcAmount("1000");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.BalanceRate, SrcAmount("100"));
             // The residual value is left out of the one-off write-off: 12000 - 1000 = 11000.
             EXPECT_EQ(R.BalanceOneOffAmount, SrcAmount("11000"));
         }},
    };
    for (const auto& c : cases) {
        // A fresh card for each case keeps one case's change from leaking into the next.
        TFixedAssetPeriodValues p = SrcCard();
        c.Change(p);
        SCOPED_TRACE(c.Case);
        c.Expect(TKrJpkStFixedAssetSource::Map(p, {}, nullptr, from, to));
    }

    // An improvement before the year raises both initial values; one within it is the year's change.
    TFixedAssetPeriodValues p = SrcCard();
    // The year's change totals are handed in with the period values. The row must show 300, not
    // 600, so the improvement listed within the year is not added on top of them.
    p.TaxValueChange = SrcAmount("300");
    p.BalanceValueChange = SrcAmount("300");
    TFixedAssetChange before;
    before.Date = EncodeDate(2024, 6, 1);
    before.Amount = SrcAmount("500");
    TFixedAssetChange within = before;
    within.Date = EncodeDate(2025, 6, 1);
    within.Amount = SrcAmount("300");
    TFixedAssetChange rate = before;
    // The copy keeps the 2024 date and the 500 of the improvement, so the kind is the sole
    // difference. Counted by mistake, it would lift the initial values from 12500 to 13000.
    rate.Kind = fckRateChange;
    const TKrJpkStAsset r = TKrJpkStFixedAssetSource::Map(p, {before, within, rate}, nullptr, from, to);
    EXPECT_EQ(r.TaxInitialValue, SrcAmount("12500"));
    EXPECT_EQ(r.BalanceInitialValue, SrcAmount("12500"));
    EXPECT_EQ(r.TaxValueChange, SrcAmount("300"));
    EXPECT_EQ(r.BalanceValueChange, SrcAmount("300"));
}

namespace {

// Members are built in the order they are declared, and that order matters: the migrations are
// registered before the test database is constructed, and each repository takes a pointer to the
// object above it. Destruction runs in reverse, so those pointers stay valid.
class KrJpkStRegisterTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    bool FRegistered = RegisterFixedAssetMigrations();
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TFixedAssetRepository Register{&Db.Connection()};
    TFixedAssetBalanceRepository Balance{&Register};

    // Stores a tangible card at 20 percent and returns the copy after Save, because the tests go
    // on to use its Id for changes and plans.
    TFixedAsset Card(const char* ANumber, TDateTime AEntry, const char* AValue)
    {
        TFixedAsset a = NewFixedAsset(Company, fakTangible, AEntry);
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QStringLiteral("Maszyna");
        a.KstSymbol = QStringLiteral("580");
        a.InitialValue = SrcAmount(AValue);
        a.Rate = Currency::FromInt(20);
        Register.Save(a);
        return a;
    }

    // Works on the caller's copy as well as the stored card, so the two stay in step after the
    // save.
    void Dispose(TFixedAsset& AAsset, TDateTime ADate, TDisposalKind AKind, const char* AReason)
    {
        AAsset.DisposalDate = ADate;
        AAsset.DisposalKind = AKind;
        AAsset.DisposalReason = QString::fromUtf8(AReason);
        Register.Save(AAsset);
    }
};

} // namespace

TEST(KrJpkStAssetSourceCreate, NeedsTheBalancePlans)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrJpkStFixedAssetSource s(nullptr); }),
              u"Ewidencja JPK_ST_KR wymaga planu bilansowego środków trwałych.");
}

// Three stored cards of the year 2025: one with a balance plan of its own and an improvement of the year
// before, one sold in the year, one liquidated the year before, which is no row.
TEST_F(KrJpkStRegisterTest, TheRowsOfTheYearComeFromTheStoredCardsAndPlans)
{
    TFixedAsset planned = Card("ST/2024/001", EncodeDate(2024, 3, 15), "12000");
    TFixedAssetChange improvement;
    improvement.AssetId = planned.Id;
    improvement.Date = EncodeDate(2024, 9, 10);
    improvement.Kind = fckImprovement;
    improvement.Amount = SrcAmount("1200");
    Register.SaveChange(improvement);
    TFixedAssetBalancePlan plan = NewBalancePlan(planned.Id);
    plan.Method = bmLinear;
    // 120 months give a yearly balance rate of 12 / 120 * 100 = 10, half the tax rate, which makes
    // the two sets of totals easy to tell apart.
    plan.UsefulLifeMonths = 120;
    Balance.SavePlan(plan, QStringLiteral("admin"));

    TFixedAsset sold = Card("ST/2023/002", EncodeDate(2023, 5, 10), "6000");
    Dispose(sold, EncodeDate(2025, 6, 20), dkSale, "FV/6/2025");
    TFixedAsset gone = Card("ST/2022/003", EncodeDate(2022, 1, 10), "3000");
    Dispose(gone, EncodeDate(2024, 11, 30), dkLiquidation, "zużycie");

    TKrJpkStFixedAssetSource source(&Balance);
    const TDateTime from = EncodeDate(2025, 1, 1), to = EncodeDate(2025, 12, 31);
    const TKrJpkStAssets rows = source.Assets(Company, from, to);
    // An assertion that ends the test, since the rows.at calls below would be out of range on a
    // shorter list.
    ASSERT_EQ(rows.size(), 2);

    // The register's order (by inventory number); the improvement read from the store raises both initial values.
    EXPECT_EQ(rows.at(0).InventoryNumber, u"ST/2023/002");
    const TKrJpkStAsset& p = rows.at(1);
    EXPECT_EQ(p.InventoryNumber, u"ST/2024/001");
    EXPECT_EQ(p.AssetId, planned.Id);
    EXPECT_EQ(p.TaxInitialValue, SrcAmount("13200"));
    EXPECT_EQ(p.BalanceInitialValue, SrcAmount("13200"));
    EXPECT_EQ(p.TaxRateListed, SrcAmount("20"));
    EXPECT_EQ(p.BalanceRate, SrcAmount("10"));
    // 200,00 a month from April 2024, 220,00 from the month after the improvement; the book plan half of it.
    EXPECT_EQ(p.TaxYear, SrcAmount("2640"));
    // Tax for 2024 is 6 * 200 for April to September plus 3 * 220 for October to December, 1860 in
    // all; with 2640 for 2025 that makes 4500.
    EXPECT_EQ(p.TaxAccumulated, SrcAmount("4500"));
    EXPECT_EQ(p.BalanceYear, SrcAmount("1320"));
    EXPECT_EQ(p.BalanceAccumulated, SrcAmount("2250"));
    EXPECT_FALSE(p.IsRemoved());

    const TKrJpkStAsset& s = rows.at(0);
    EXPECT_EQ(s.RemovalDate, EncodeDate(2025, 6, 20));
    EXPECT_EQ(s.RemovalReason, u"S");
    EXPECT_EQ(s.RemovalDocument, u"FV/6/2025");
    EXPECT_EQ(s.BalanceRate, SrcAmount("20")) << "a card without a plan follows the tax plan";
    // 100,00 a month up to the month of the sale.
    EXPECT_EQ(s.TaxYear, SrcAmount("600"));
    // Seven months of 2023 from June, twelve of 2024 and six of 2025 make 25 * 100 = 2500.
    EXPECT_EQ(s.TaxAccumulated, SrcAmount("2500"));
    EXPECT_EQ(s.BalanceYear, SrcAmount("600"));

    // The register's own errors reach the caller.
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { source.Assets(Company, to, from); }),
              u"Podaj okres (data od nie późniejsza niż data do).");
}
