// The art. 91 and art. 90b corrections computed from a card and its changes.

#include "assets/windows/uVatAdjustment91.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as text so that values such as 15000.01 or -5213.33 stay exact decimals and do
// not pass through a double.
Currency VaAmount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// The machine ST/2022/001: 100 000 zł net, 23 000 zł VAT deducted in full, in use from March 2022.
TFixedAsset Machine()
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, EncodeDate(2022, 3, 10));
    // The same Id is the default of UseChange, which is what ties the changes to this card.
    a.Id = 7;
    a.InventoryNumber = QStringLiteral("ST/2022/001");
    a.Name = QStringLiteral("Tokarka");
    a.KstSymbol = QStringLiteral("491");
    a.InitialValue = Currency::FromInt(100000);
    // The base of most expected amounts: over five years one year's share is 23 000 / 5 = 4 600
    // zł.
    a.InputVat = Currency::FromInt(23000);
    a.VatDeductionPercent = Currency::FromInt(100);
    return a;
}

// A change of use whose rate is the new deduction percentage, not a difference. The asset Id can
// be set to another card's to check that foreign changes are ignored.
TFixedAssetChange UseChange(TDateTime ADate, int APercent, qint32 AAssetId = 7)
{
    TFixedAssetChange c;
    c.AssetId = AAssetId;
    c.Date = ADate;
    c.Kind = fckVatUseChange;
    c.Rate = Currency::FromInt(APercent);
    return c;
}

// One line per correction: year, period, amount and document number. Kind, percentage, years and
// description are left out, so tests that care check them separately. Passing the three texts to
// one arg call keeps a percent sign in one of them from being taken as a placeholder.
QStringList Rows(const TVatAdjustments& AList)
{
    QStringList r;
    for (const TVatAdjustment& a : AList)
        r.append(QStringLiteral("%1 %2 %3 %4").arg(a.Year).arg(a.PeriodText(), a.Amount.ToPlainString(), a.DocumentNumber));
    return r;
}

} // namespace

TEST(VatAdjustment91Test, AChangeOfUseCorrectsEveryLaterYearOfThePeriod)
{
    // The second change belongs to card 8; if it were counted, the percentage for part of 2023
    // would be 10.
    const TFixedAssetChanges changes{UseChange(EncodeDate(2023, 7, 1), 40), UseChange(EncodeDate(2023, 1, 1), 10, 8)};
    const TVatAdjustments r = CalculateVatAdjustments(Machine(), changes, false, nullptr);
    // The percentage at the end of the year decides for the whole year, so the July change
    // corrects all of 2023: 4 600 × (40 % - 100 %) = -2 760. 2022 ended at 100 % and gives no row,
    // and 2026 is the last of the five years. Each yearly row is settled in January of the next
    // year.
    EXPECT_EQ(Rows(r), (QStringList{"2023 01.2024 -2760.00 KOR-91/ST/2022/001/2023", "2024 01.2025 -2760.00 KOR-91/ST/2022/001/2024",
                                    "2025 01.2026 -2760.00 KOR-91/ST/2022/001/2025", "2026 01.2027 -2760.00 KOR-91/ST/2022/001/2026"}));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.first().Kind, vakAnnual);
    EXPECT_EQ(r.first().Percent, Currency::FromInt(40));
    EXPECT_EQ(r.first().Description, QString::fromUtf8("Korekta art. 91 za 2023 r. (1/5 podatku ST/2022/001 Tokarka (491)): odliczenie 40% zamiast 100%"));
    // Four rows of -2 760 zł.
    EXPECT_EQ(VatAdjustmentTotal(r), VaAmount("-11040"));
}

TEST(VatAdjustment91Test, ASaleInThePeriodEndsTheYearlyRowsAndCorrectsTheRest)
{
    const TFixedAssetChanges changes{UseChange(EncodeDate(2023, 7, 1), 40)};
    TFixedAsset exempt = Machine();
    exempt.DisposalDate = EncodeDate(2025, 5, 20);
    exempt.DisposalKind = dkSale;
    exempt.DisposalValue = Currency::FromInt(50000);
    exempt.DisposalVatRate = QStringLiteral("zw");
    const TVatAdjustments r = CalculateVatAdjustments(exempt, changes, false, nullptr);
    // The exempt sale treats the rest of the period, 2025 and 2026, as giving no deduction: 23 000
    // × 2/5 × (0 % - 100 %) = -9 200. It is measured from the original 100 %, not from the later
    // 40 %, falls in the month of the sale and replaces the yearly row for 2025.
    EXPECT_EQ(Rows(r), (QStringList{"2023 01.2024 -2760.00 KOR-91/ST/2022/001/2023", "2024 01.2025 -2760.00 KOR-91/ST/2022/001/2024",
                                    "2025 05.2025 -9200.00 KOR-91/ST/2022/001/2025/S"}));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.last().Kind, vakSale);
    EXPECT_EQ(r.last().Years, 2);
    EXPECT_EQ(r.last().Description,
              QString::fromUtf8("Korekta art. 91 ust. 4-6 - sprzedaż zwolniona ST/2022/001 Tokarka (491) (2/5 podatku za lata 2025-2026)"));

    TFixedAsset taxed = exempt;
    // A taxed sale counts the rest of the period as fully deductible. The card was deducted at 100
    // %, so the difference is zero and no sale row appears; the yearly rows still stop before
    // 2025.
    taxed.DisposalVatRate = QStringLiteral("23");
    EXPECT_EQ(Rows(CalculateVatAdjustments(taxed, changes, false, nullptr)),
              (QStringList{"2023 01.2024 -2760.00 KOR-91/ST/2022/001/2023", "2024 01.2025 -2760.00 KOR-91/ST/2022/001/2024"}));

    // A taxed sale of a card deducted in part gives back the rest; a donation without VAT only ends the rows.
    TFixedAsset half = Machine();
    half.VatDeductionPercent = Currency::FromInt(50);
    half.DisposalDate = EncodeDate(2024, 2, 1);
    half.DisposalKind = dkSale;
    half.DisposalVatRate = QStringLiteral("23");
    // Three years are left, 2024 to 2026: 23 000 × 3/5 × (100 % - 50 %) = 6 900, this time in the
    // taxpayer's favour. There was no change of use, so 2023 has no row.
    EXPECT_EQ(Rows(CalculateVatAdjustments(half, {}, false, nullptr)), (QStringList{"2024 02.2024 6900.00 KOR-91/ST/2022/001/2024/S"}));
    TFixedAsset gift = Machine();
    gift.DisposalDate = EncodeDate(2024, 2, 1);
    gift.DisposalKind = dkDonation;
    gift.DisposalValue = Currency::FromInt(1000);
    // Without a VAT rate the donation makes no correction of its own, and its year, 2024, still
    // gets the ordinary yearly row. With the exempt rate below, that row gives way to one for
    // three years: 23 000 × 3/5 = 13 800.
    EXPECT_EQ(Rows(CalculateVatAdjustments(gift, changes, false, nullptr)),
              (QStringList{"2023 01.2024 -2760.00 KOR-91/ST/2022/001/2023", "2024 01.2025 -2760.00 KOR-91/ST/2022/001/2024"}));
    gift.DisposalVatRate = QStringLiteral("zw");
    const TVatAdjustments given = CalculateVatAdjustments(gift, changes, false, nullptr);
    EXPECT_EQ(Rows(given), (QStringList{"2023 01.2024 -2760.00 KOR-91/ST/2022/001/2023", "2024 02.2024 -13800.00 KOR-91/ST/2022/001/2024/S"}));
    ASSERT_EQ(given.size(), 2);
    EXPECT_EQ(given.last().Description, QString::fromUtf8("Korekta art. 91 ust. 4-6 - darowizna, nieodpłatne przekazanie ST/2022/001 Tokarka (491), "
                                                          "dostawa zwolniona (3/5 podatku za lata 2024-2026)"));
}

TEST(VatAdjustment91Test, ThePeriodFollowsTheValueAndTheKind)
{
    // Years is the length of the yearly correction and Months that of the vehicle one. The symbol
    // matters to Years alone, so buildings and land keep 60 months. The value limit of 15 000 zł
    // is inclusive and shortens both.
    const struct {
        const char* Case;
        TFixedAssetKind Kind;
        const char* Kst;
        const char* Value;
        int Vat;
        int Years;
        int Months;
    } cases[] = {
        {"15 000,00 zł: the year of use", fakTangible, "491", "15000", 100, 1, 12},
        {"15 000,01 zł: five years", fakTangible, "491", "15000.01", 100, 5, 60},
        {"a building: ten years", fakTangible, "101", "500000", 100, 10, 60},
        {"land: ten years", fakTangible, "011", "500000", 100, 10, 60},
        {"an intangible with a KŚT-like symbol: five", fakIntangible, "101", "500000", 100, 5, 60},
        {"no input VAT: none", fakTangible, "491", "500000", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TFixedAsset a = Machine();
        a.Kind = c.Kind;
        a.KstSymbol = QString::fromUtf8(c.Kst);
        a.InitialValue = VaAmount(c.Value);
        a.InputVat = Currency::FromInt(c.Vat);
        EXPECT_EQ(AdjustmentYears(a), c.Years) << c.Case;
        EXPECT_EQ(VehicleAdjustmentMonths(a), c.Months) << c.Case;
    }
    TFixedAsset unused = Machine();
    // The yearly period needs a date of use, while the vehicle period is counted from the
    // acquisition, so it takes the second blank date below to bring the months to 0 as well.
    unused.UseDate = 0;
    EXPECT_EQ(AdjustmentYears(unused), 0);
    unused.AcquisitionDate = 0;
    EXPECT_EQ(VehicleAdjustmentMonths(unused), 0);
    EXPECT_TRUE(CalculateVatAdjustments(unused, {UseChange(EncodeDate(2023, 7, 1), 40)}, true, nullptr).isEmpty());

    // A cheap machine is corrected only in its year of use.
    TFixedAsset cheap = Machine();
    // At exactly 15 000 zł the period is one year, so the tax is not split into fifths: 23 000 ×
    // (40 % - 100 %) = -13 800, settled in January 2023.
    cheap.InitialValue = Currency::FromInt(15000);
    EXPECT_EQ(Rows(CalculateVatAdjustments(cheap, {UseChange(EncodeDate(2022, 6, 1), 40)}, false, nullptr)),
              (QStringList{"2022 01.2023 -13800.00 KOR-91/ST/2022/001/2022"}));
}

TEST(VatAdjustment91Test, AProportionCardFollowsTheFinalProportionOfEachKnownYear)
{
    TFixedAsset a = Machine();
    a.VatProportion = true;
    a.VatDeductionPercent = Currency::FromInt(80);
    // A negative answer means that the proportion of that year is not known, so 2022 is skipped.
    // 2023 equals the 80 % deducted and gives no row; from 2024 on it is 4 600 × (60 % - 80 %) =
    // -920.
    const TFinalProportionFunc proportion = [](int AYear) { return AYear == 2022 ? -1 : AYear == 2023 ? 80 : 60; };
    const TVatAdjustments r = CalculateVatAdjustments(a, {}, false, proportion);
    EXPECT_EQ(Rows(r), (QStringList{"2024 01.2025 -920.00 KOR-91/ST/2022/001/2024", "2025 01.2026 -920.00 KOR-91/ST/2022/001/2025",
                                    "2026 01.2027 -920.00 KOR-91/ST/2022/001/2026"}));
    // With no function to ask, a card that follows the proportion has nothing to be compared with.
    EXPECT_TRUE(CalculateVatAdjustments(a, {}, false, nullptr).isEmpty());
}

TEST(VatAdjustment91Test, AVehicleIsCorrectedForTheMonthsLeftFromEachChangeOfUse)
{
    TFixedAsset car = Machine();
    car.KstSymbol = QStringLiteral("741");
    car.AcquisitionDate = EncodeDate(2022, 1, 15);
    car.VatDeductionPercent = Currency::FromInt(50);
    // The changes are out of date order on purpose: 20 March comes before 5 March, and the
    // calculation has to sort them to end March at 40 %. The last one falls on the first day after
    // the 60 months that began in January 2022.
    const TFixedAssetChanges changes{UseChange(EncodeDate(2024, 3, 20), 40), UseChange(EncodeDate(2024, 3, 5), 100),
                                     UseChange(EncodeDate(2021, 12, 1), 80), UseChange(EncodeDate(2027, 1, 1), 50)};
    const TVatAdjustments r = CalculateVatAdjustments(car, changes, true, nullptr);
    // Before the acquisition and after the 60 months nothing; two changes in March 2024 make one correction
    // from 80 % (the part the earlier change left) to 40 %, for the 34 months from March 2024 to December 2026.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().Kind, vakVehicle);
    EXPECT_EQ(r.first().DocumentNumber, QStringLiteral("KOR-90b/ST/2022/001/2024-03"));
    // For a vehicle correction this field holds months, not years.
    EXPECT_EQ(r.first().Years, 34);
    // 23 000 × 34/60 × (40 % - 80 %) = -5 213.33.
    EXPECT_EQ(r.first().Amount, VaAmount("-5213.33"));
    EXPECT_EQ(r.first().Description,
              QString::fromUtf8("Korekta art. 90b - zmiana wykorzystania pojazdu ST/2022/001 Tokarka (741): odliczenie 40% zamiast 80% (34/60 podatku)"));

    // A change after the disposal corrects nothing but is the part the next change starts from.
    TFixedAsset sold = car;
    sold.DisposalDate = EncodeDate(2023, 5, 31);
    sold.DisposalKind = dkLiquidation;
    // Again out of order. The last change in May falls on the day of disposal and still counts, so
    // the month goes from the card's 50 % to 75 %. 44 of the 60 months are left from May 2023: 23
    // 000 × 44/60 × 25 % = 4 216.67.
    const TVatAdjustments after = CalculateVehicleAdjustments(
        sold, {UseChange(EncodeDate(2023, 5, 10), 100), UseChange(EncodeDate(2023, 6, 1), 50), UseChange(EncodeDate(2023, 5, 31), 75)});
    EXPECT_EQ(Rows(after), (QStringList{"2023 05.2023 4216.67 KOR-90b/ST/2022/001/2023-05"}));
}

TEST(VatAdjustment91Test, VehiclesAndTheirLinkedRecords)
{
    TVehicle van;
    van.Id = 3;
    van.Kind = TVehicleKind::vkVan;
    TVehicle truck;
    truck.Id = 4;
    truck.Kind = TVehicleKind::vkTruck;
    const QList<TVehicle> vehicles{van, truck};
    TFixedAsset a = Machine();
    // The symbol 491 without a link is no vehicle. The cases after it change one thing at a time
    // on the same card, so each depends on what the previous ones left set.
    EXPECT_FALSE(IsVehicleAsset(a, vehicles));
    a.KstSymbol = QStringLiteral("741");
    EXPECT_TRUE(IsVehicleAsset(a, vehicles)) << "a passenger-car symbol without a link";
    a.VehicleId = 4;
    EXPECT_FALSE(IsVehicleAsset(a, vehicles)) << "the linked truck decides";
    a.KstSymbol = QStringLiteral("491");
    a.VehicleId = 3;
    // The link works the other way too: a linked van makes the card a vehicle although its symbol
    // does not.
    EXPECT_TRUE(IsVehicleAsset(a, vehicles));
    a.VehicleId = 99;
    EXPECT_FALSE(IsVehicleAsset(a, vehicles));
    a.Kind = fakIntangible;
    a.KstSymbol = QStringLiteral("741");
    // An intangible card is not a vehicle even with the passenger-car symbol.
    EXPECT_FALSE(IsVehicleAsset(a, vehicles));
}

TEST(VatAdjustment91Test, TheLatestChangeUpToTheDayAndRounding)
{
    const TFixedAsset a = Machine();
    // Two changes share 1 July, and the one later in the list, 60 %, has to win. The change of 1
    // March stands after them, so dates come first and list order settles ties.
    const TFixedAssetChanges changes{UseChange(EncodeDate(2023, 7, 1), 40), UseChange(EncodeDate(2023, 7, 1), 60),
                                     UseChange(EncodeDate(2023, 3, 1), 20), UseChange(EncodeDate(2024, 1, 1), 0)};
    // Before the first change the card's own percentage applies. A change counts from its own day,
    // as the last check shows with 1 January 2024.
    EXPECT_EQ(DeductionPercentAt(a, changes, EncodeDate(2023, 2, 28)), Currency::FromInt(100));
    EXPECT_EQ(DeductionPercentAt(a, changes, EncodeDate(2023, 6, 30)), Currency::FromInt(20));
    EXPECT_EQ(DeductionPercentAt(a, changes, EncodeDate(2023, 12, 31)), Currency::FromInt(60));
    EXPECT_EQ(DeductionPercentAt(a, changes, EncodeDate(2024, 1, 1)), Currency());

    // Halves are rounded away from zero on both sides, so a correction and its reverse have the
    // same size.
    EXPECT_EQ(RoundToGrosz(0.005), VaAmount("0.01"));
    EXPECT_EQ(RoundToGrosz(-0.005), VaAmount("-0.01"));
    EXPECT_EQ(RoundToGrosz(1.004), VaAmount("1"));
    EXPECT_EQ(AdjustmentPercentText(VaAmount("12.5")), QStringLiteral("12,5%"));
    EXPECT_EQ(VatAdjustmentKindName(vakSale), QString::fromUtf8("Sprzedaż"));

    // Kept exact until the one rounding: 1,15 zł × 50 % is -0,575, which binary floating point takes for -0,57499….
    TFixedAsset small = Machine();
    // A value under the 15 000 zł limit gives a one-year period, so the whole 1,15 zł is corrected
    // without a division by five, and -0,575 becomes -0,58.
    small.InitialValue = Currency::FromInt(10000);
    small.InputVat = VaAmount("1.15");
    const TVatAdjustments r = CalculateVatAdjustments(small, {UseChange(EncodeDate(2022, 5, 1), 50)}, false, nullptr);
    EXPECT_EQ(Rows(r), (QStringList{"2022 01.2023 -0.58 KOR-91/ST/2022/001/2022"}));
}
