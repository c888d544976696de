#include "ledger/statements/uKrJpkStAssetSource.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency SrcAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

TKrJpkStAssetPeriod SrcCard()
{
    TKrJpkStAssetPeriod p;
    TFixedAsset& a = p.Asset;
    a.Id = 7;
    a.InventoryNumber = QStringLiteral("ST/7");
    a.Name = QStringLiteral("Tokarka");
    a.KstSymbol = QStringLiteral("491");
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
    const struct {
        const char* Case;
        std::function<void(TKrJpkStAssetPeriod&)> Change;
        std::function<void(const TKrJpkStAsset&)> Expect;
    } cases[] = {
        {"individual over 18 months",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Method = dmIndividual;
             P.Asset.IndividualMonths = 18;
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxRateApplied, SrcAmount("66.67"));
             EXPECT_EQ(R.BalanceRate, SrcAmount("66.67"));
             EXPECT_EQ(R.TaxMethods, QStringList{QStringLiteral("L")});
         }},
        {"individual over 6 months is held to 100",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Method = dmIndividual;
             P.Asset.IndividualMonths = 6;
         },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.TaxRateApplied, SrcAmount("100")); }},
        {"degressive twice the rate",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Method = dmDegressive;
             P.Asset.Coefficient = SrcAmount("2");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxMethods, QStringList{QStringLiteral("D")});
             EXPECT_EQ(R.TaxRateListed, SrcAmount("20"));
             EXPECT_EQ(R.TaxRateApplied, SrcAmount("40"));
         }},
        {"linear at the listed rate writes no applied rate",
         [](TKrJpkStAssetPeriod&) {}, [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxRateApplied, Currency());
             EXPECT_EQ(R.Frequency, QStringLiteral("M"));
             EXPECT_EQ(R.AcquisitionKind, QStringLiteral("S"));
             EXPECT_EQ(R.EntryDocument, QStringLiteral("OT ST/7"));
             EXPECT_EQ(R.KstSymbol, QStringLiteral("491"));
         }},
        {"de minimis whole",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Method = dmOneOffDeMinimis;
             P.Asset.OneOffAmount = SrcAmount("12000");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.TaxMethods, QStringList{QStringLiteral("J")});
             EXPECT_EQ(R.Frequency, QStringLiteral("J"));
             EXPECT_EQ(R.TaxOneOffAmount, SrcAmount("12000"));
             EXPECT_EQ(R.TaxRateApplied, Currency());
         }},
        {"de minimis partial",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Method = dmOneOffDeMinimis;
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
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Method = dmOneOffLowValue;
             P.Asset.UseDate = EncodeDate(2024, 12, 30);
         },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.TaxOneOffAmount, Currency()); }},
        {"purchase with an invoice", [](TKrJpkStAssetPeriod& P) { P.Asset.PurchaseInvoiceId = 3; },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.AcquisitionKind, QStringLiteral("F")); }},
        {"purchase document Fa 12", [](TKrJpkStAssetPeriod& P) { P.Asset.Document = QStringLiteral("Fa 12"); },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.AcquisitionKind, QStringLiteral("F")); }},
        {"intangible keeps its own rate",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.Kind = fakIntangible;
             P.Asset.Rate = SrcAmount("50");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_TRUE(R.Intangible);
             EXPECT_EQ(R.KstSymbol, QString());
             EXPECT_EQ(R.TaxRateListed, SrcAmount("50"));
         }},
        {"sold within the year",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.DisposalDate = EncodeDate(2025, 10, 5);
             P.Asset.DisposalKind = dkSale;
             P.Asset.DisposalReason = QStringLiteral(" FV/10/2025 ");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.RemovalDate, EncodeDate(2025, 10, 5));
             EXPECT_EQ(R.RemovalReason, QStringLiteral("S"));
             EXPECT_EQ(R.RemovalDocument, QStringLiteral("FV/10/2025"));
         }},
        {"liquidated",
         [](TKrJpkStAssetPeriod& P) {
             P.Asset.DisposalDate = EncodeDate(2025, 11, 5);
             P.Asset.DisposalKind = dkLiquidation;
             P.Asset.DisposalReason = QStringLiteral("zużycie");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.RemovalReason, QStringLiteral("I"));
             EXPECT_EQ(R.RemovalDocument, QStringLiteral("LT ST/7"));
         }},
        {"disposed after the year", [](TKrJpkStAssetPeriod& P) {
             P.Asset.DisposalDate = EncodeDate(2026, 1, 5);
             P.Asset.DisposalKind = dkSale;
         },
         [](const TKrJpkStAsset& R) { EXPECT_FALSE(R.IsRemoved()); }},
        {"a balance plan of its own",
         [](TKrJpkStAssetPeriod& P) {
             P.BalanceMethod = kbmOther;
             P.BalanceAnnualRate = SrcAmount("120");
         },
         [](const TKrJpkStAsset& R) { EXPECT_EQ(R.BalanceRate, SrcAmount("100")); }},
        {"one-off balance plan",
         [](TKrJpkStAssetPeriod& P) {
             P.BalanceMethod = kbmOneOff;
             P.ResidualValue = SrcAmount("1000");
         },
         [](const TKrJpkStAsset& R) {
             EXPECT_EQ(R.BalanceRate, SrcAmount("100"));
             EXPECT_EQ(R.BalanceOneOffAmount, SrcAmount("11000"));
         }},
    };
    for (const auto& c : cases) {
        TKrJpkStAssetPeriod p = SrcCard();
        c.Change(p);
        SCOPED_TRACE(c.Case);
        c.Expect(TKrJpkStFixedAssetSource::Map(p, {}, nullptr, from, to));
    }

    // An improvement before the year raises both initial values; one within it is the year's change.
    TKrJpkStAssetPeriod p = SrcCard();
    p.TaxValueChange = SrcAmount("300");
    p.BalanceValueChange = SrcAmount("300");
    TFixedAssetChange before;
    before.Date = EncodeDate(2024, 6, 1);
    before.Amount = SrcAmount("500");
    TFixedAssetChange within = before;
    within.Date = EncodeDate(2025, 6, 1);
    within.Amount = SrcAmount("300");
    TFixedAssetChange rate = before;
    rate.Kind = fckRateChange;
    const TKrJpkStAsset r = TKrJpkStFixedAssetSource::Map(p, {before, within, rate}, nullptr, from, to);
    EXPECT_EQ(r.TaxInitialValue, SrcAmount("12500"));
    EXPECT_EQ(r.BalanceInitialValue, SrcAmount("12500"));
    EXPECT_EQ(r.TaxValueChange, SrcAmount("300"));
    EXPECT_EQ(r.BalanceValueChange, SrcAmount("300"));
}
