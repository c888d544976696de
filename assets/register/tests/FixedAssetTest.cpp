/*
 * Pins the observable behaviour of the fixed asset card: enumeration codes, money rounding, season
 * masks, clean-up by Normalized and the Polish texts shown to users. Cards come from
 * NewFixedAsset, get a few fields overwritten, and are then read through their derived methods,
 * either raw or after Normalized. The two helpers in the unnamed namespace hold no state, so the
 * tests do not depend on each other or on their order. Inside a test, however, a card is often
 * reused from block to block, and a later expectation can rest on fields set earlier.
 */
#include "assets/register/uFixedAsset.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as text so that the exact decimal reaches Currency, without a detour through
// binary floating point that could tip a half grosz the wrong way.
Currency FaAmount(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// Stores the mask unchecked and without Normalized, so a test can also feed in bits that do not
// stand for a month.
TFixedAsset FaSeasonCard(qint32 AMonths)
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, EncodeDate(2025, 3, 15));
    a.SeasonMonths = AMonths;
    return a;
}

} // namespace

TEST(FixedAsset, EnumerationCodesAndDecodeMessages)
{
    // Codes are compared with literal numbers, so reordering or renumbering an enumerator fails
    // here even if encoding and decoding still agree with each other.
    EXPECT_EQ(DepreciationMethodCode(dmLinear), 1);
    EXPECT_EQ(DepreciationMethodCode(dmNone), 7);
    EXPECT_EQ(DepreciationMethodFromCode(5), dmOneOffDeMinimis);
    EXPECT_EQ(DepreciationMethodName(dmOneOffLowValue), u"Jednorazowo (do 10 000 zł)");
    // The basis has a valid code 0 with an empty name. That is why its rejected value below is -1,
    // while 0 is rejected for the asset kind, the depreciation method and the change kind.
    EXPECT_EQ(IndividualBasisCode(ibNone), 0);
    EXPECT_EQ(IndividualBasisName(ibNone), QString());
    EXPECT_EQ(DisposalKindFromCode(7), dkReturn);
    EXPECT_EQ(DisposalKindName(dkReturn), u"Zwrot do sprzedawcy");
    EXPECT_EQ(FixedAssetChangeKindFromCode(4), fckVatUseChange);
    EXPECT_EQ(IntangibleKindMinMonths(ikDevelopment), 12);
    EXPECT_EQ(IntangibleKindMinMonths(ikOther), 60);

    // Each decode is wrapped in a function because it has to throw inside MessageOf, which hands
    // back the text of the exception.
    struct Case { std::function<void()> Decode; const char* Message; };
    // The codes sit just past the ends of the ranges: method 7 is dmNone and decodes, 8 does not.
    // Adding an enumerator at the end of a range means moving its case here.
    const Case cases[] = {
        {[] { FixedAssetKindFromCode(0); }, "Nieznany rodzaj składnika majątku: 0."},
        {[] { FixedAssetKindFromCode(3); }, "Nieznany rodzaj składnika majątku: 3."},
        {[] { IntangibleKindFromCode(5); }, "Nieznany rodzaj wartości niematerialnej i prawnej: 5."},
        {[] { AssetSourceFromCode(7); }, "Nieznane źródło nabycia: 7."},
        {[] { DepreciationMethodFromCode(8); }, "Nieznana metoda amortyzacji: 8."},
        {[] { DepreciationMethodFromCode(0); }, "Nieznana metoda amortyzacji: 0."},
        {[] { IndividualBasisFromCode(-1); }, "Nieznana podstawa stawki indywidualnej: -1."},
        {[] { DepreciationFrequencyFromCode(4); }, "Nieznana częstotliwość odpisów: 4."},
        {[] { DisposalKindFromCode(8); }, "Nieznany sposób wyksięgowania: 8."},
        {[] { FixedAssetChangeKindFromCode(0); }, "Nieznany rodzaj zmiany środka trwałego: 0."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EArgumentOutOfRange>(c.Decode), QString::fromUtf8(c.Message));
}

TEST(FixedAsset, AmountsToTheGrosz)
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, EncodeDate(2025, 3, 15));
    a.BusinessUsePercent = Currency::FromInt(50);
    struct Case { const char* Value; const char* Base; };
    // Half a grosz goes to the even neighbour: 50% of 1000.01 is 500.005 and gives 500.00, 1000.03
    // gives 500.015 and so 500.02, and 1000.05 gives 500.025 and again 500.02.
    for (const Case& c : {Case{"1000.01", "500.00"}, Case{"1000.03", "500.02"}, Case{"1000.05", "500.02"}}) {
        a.InitialValue = FaAmount(c.Value);
        EXPECT_EQ(a.DepreciationBase(), FaAmount(c.Base)) << c.Value;
    }
    a.BusinessUsePercent = Currency();
    a.InitialValue = FaAmount("1234.5678");
    EXPECT_EQ(a.DepreciationBase(), FaAmount("1234.57")); // 0 % counts as 100 %

    a.InitialValue = FaAmount("10000");
    a.BusinessUsePercent = Currency::FromInt(100);
    // A one-off amount of 0 stands for the whole base, the same result as entering the full 10
    // 000.
    for (const char* amount : {"0", "10000"}) {
        a.OneOffAmount = FaAmount(amount);
        EXPECT_EQ(a.OneOffValue(), FaAmount("10000")) << amount;
    }
    // An amount above the base is cut down to it, so the write-off cannot exceed 10 000 even by
    // one grosz; a smaller amount is taken as entered.
    a.OneOffAmount = FaAmount("10000.01");
    EXPECT_EQ(a.OneOffValue(), FaAmount("10000"));
    a.OneOffAmount = FaAmount("3000");
    EXPECT_EQ(a.OneOffValue(), FaAmount("3000"));

    // VAT rounds halves away from zero, unlike the depreciation base: 5% of 0.50 is 0.025 and
    // gives 0.03, where rounding to even would give 0.02. The other two are plain roundings,
    // 230.0115 to 230.01 and -0.0115 to -0.01.
    EXPECT_EQ(VatAmount(FaAmount("1000.05"), QStringLiteral("23")), FaAmount("230.01"));
    EXPECT_EQ(VatAmount(FaAmount("-0.05"), QStringLiteral("23")), FaAmount("-0.01"));
    EXPECT_EQ(VatAmount(FaAmount("0.5"), QStringLiteral("5")), FaAmount("0.03"));
    // Rates that are not plain numbers, such as the exempt "zw" or "0 KR", yield zero VAT instead
    // of failing.
    EXPECT_EQ(VatAmount(FaAmount("1000"), QStringLiteral("zw")), Currency());
    EXPECT_EQ(VatAmount(FaAmount("1000"), QStringLiteral("0 KR")), Currency());

    EXPECT_EQ(MoneyText(FaAmount("20000")), u"20 000,00 zł");
    EXPECT_EQ(MoneyText(FaAmount("-1234567.891")), u"-1 234 567,89 zł");
    // Percentages drop needless decimals, whereas money keeps two places.
    EXPECT_EQ(PercentText(FaAmount("20")), u"20%");
    EXPECT_EQ(PercentText(FaAmount("2.5")), u"2,5%");
    EXPECT_EQ(DisposalVatRateText(QStringLiteral("0 KR")), u"0%");
    EXPECT_EQ(DisposalVatRateText(QStringLiteral("8")), u"8%");
    EXPECT_EQ(DisposalVatRateText(QStringLiteral("zw")), u"zw");
}

TEST(FixedAsset, SeasonMasksAndTexts)
{
    // January is the lowest bit. A season may run over the year end: from 11 to 2 sets bits 10 and
    // 11 for November and December, then bits 0 and 1 for January and February.
    EXPECT_EQ(SeasonMask(11, 2), 0b110000000011);
    EXPECT_EQ(SeasonMask(4, 10), 0b001111111000);
    // A month outside 1 to 12 at either end gives the empty mask, which the card reads as no
    // season at all.
    EXPECT_EQ(SeasonMask(0, 3), 0);
    EXPECT_EQ(SeasonMask(3, 13), 0);

    struct Case { qint32 Months; const char* Text; bool Seasonal; int Count; };
    // An empty mask and a full one both mean depreciation all year: no text, not seasonal, 12
    // months. Adjoining months are shown as a range, also across December, while 0b10101 has gaps
    // and is listed month by month.
    const Case cases[] = {
        {SeasonMask(4, 10), "IV-X", true, 7},
        {SeasonMask(11, 3), "XI-III", true, 5},
        {SeasonMask(7, 7), "VII", true, 1},
        {0b10101, "I, III, V", true, 3},
        {0, "", false, 12},
        {0xFFF, "", false, 12},
        {0xFFF | 0x1000, "", false, 12},
        {0x1000 | 0b10, "II", true, 1}, // bits above December are ignored
    };
    for (const Case& c : cases) {
        const TFixedAsset a = FaSeasonCard(c.Months);
        EXPECT_EQ(a.SeasonText(), QString::fromLatin1(c.Text)) << c.Months;
        EXPECT_EQ(a.IsSeasonal(), c.Seasonal) << c.Months;
        EXPECT_EQ(a.SeasonMonthCount(), c.Count) << c.Months;
    }
    // Normalized reduces the two spellings of a whole year to 0 and strips bits above December, so
    // masks with the same meaning compare equal afterwards.
    EXPECT_EQ(FaSeasonCard(0xFFF).Normalized().SeasonMonths, 0);
    EXPECT_EQ(FaSeasonCard(0x1000 | 0b10).Normalized().SeasonMonths, 0b10);
    // With no season set, months 1 to 12 all count as season months, but 13 is still refused
    // because it is not a month.
    EXPECT_TRUE(FaSeasonCard(0).IsSeasonMonth(5));
    EXPECT_FALSE(FaSeasonCard(0).IsSeasonMonth(13));
    EXPECT_FALSE(FaSeasonCard(SeasonMask(4, 10)).IsSeasonMonth(3));
}

TEST(FixedAsset, NewCardNormalisationAndMonths)
{
    // The 13:00 time part must be dropped, otherwise the entry date would not equal a plain date
    // and day comparisons would go wrong.
    TFixedAsset a = NewFixedAsset(7, fakIntangible, EncodeDateTime(2025, 3, 15, 13, 0, 0, 0));
    EXPECT_EQ(a.EntryDate, EncodeDate(2025, 3, 15));
    EXPECT_EQ(a.Rate, Currency::FromInt(50));
    EXPECT_EQ(a.YearsUsedBefore, -1);
    // By default depreciation starts in the month after entry, so a March entry gives 1 April.
    EXPECT_EQ(a.FirstDepreciationMonth(), EncodeDate(2025, 4, 1));
    a.KstSymbol = QStringLiteral("487");
    EXPECT_TRUE(a.Normalized().KstSymbol.isEmpty());

    // Use in November and entry in December are kept apart so that each method shows which date it
    // starts from: low value from the month of use, one-off for new assets from the month of
    // entry, degressive from the month after entry, here in the next year.
    TFixedAsset b = NewFixedAsset(7, fakTangible, EncodeDate(2025, 12, 20));
    b.UseDate = EncodeDate(2025, 11, 3);
    b.Method = dmOneOffLowValue;
    EXPECT_EQ(b.FirstDepreciationMonth(), EncodeDate(2025, 11, 1));
    b.Method = dmOneOffNew;
    EXPECT_EQ(b.FirstDepreciationMonth(), EncodeDate(2025, 12, 1));
    b.Method = dmDegressive;
    EXPECT_EQ(b.FirstDepreciationMonth(), EncodeDate(2026, 1, 1));
    // Without an entry date there is no starting month, and 0 is returned instead of a month
    // computed from the zero date.
    b.EntryDate = 0;
    EXPECT_EQ(b.FirstDepreciationMonth(), 0);

    // The card is filled with values its method does not use. Normalized trims the texts, keeps
    // the 36 months, clears the rate and one-off amount, puts the coefficient back to 1 and turns
    // business use of 0 into 100.
    TFixedAsset c = NewFixedAsset(7, fakTangible, EncodeDate(2025, 3, 15));
    c.InventoryNumber = QStringLiteral("  ST/1 ");
    c.Name = QStringLiteral(" Koparka ");
    c.KstSymbol = QStringLiteral(" 581 ");
    c.Method = dmIndividual;
    c.Rate = Currency::FromInt(20);
    c.Coefficient = FaAmount("1.4");
    c.IndividualMonths = 36;
    c.OneOffAmount = FaAmount("5");
    c.BusinessUsePercent = Currency();
    TFixedAsset n = c.Normalized();
    EXPECT_EQ(n.Caption(), u"ST/1 Koparka (581)");
    EXPECT_TRUE(n.Rate.IsZero());
    EXPECT_EQ(n.Coefficient, Currency::FromInt(1));
    EXPECT_EQ(n.IndividualMonths, 36);
    EXPECT_TRUE(n.OneOffAmount.IsZero());
    EXPECT_EQ(n.BusinessUsePercent, Currency::FromInt(100));

    // Normalized returns a copy, so c still has its raw values and can be tried with another
    // method. De minimis keeps the rate, which applies to the remainder, and the one-off amount,
    // but loses the individual months.
    c.Method = dmOneOffDeMinimis;
    n = c.Normalized();
    EXPECT_EQ(n.Rate, Currency::FromInt(20));
    EXPECT_EQ(n.OneOffAmount, FaAmount("5"));
    EXPECT_EQ(n.Coefficient, Currency::FromInt(1));
    EXPECT_EQ(n.IndividualMonths, 0);

    // A disposal's VAT follows its kind.
    TFixedAsset d = NewFixedAsset(7, fakTangible, EncodeDate(2025, 3, 15));
    d.DisposalKind = dkSale;
    d.DisposalValue = FaAmount("1000.05");
    d.DisposalVatRate = QStringLiteral(" 23 ");
    d.DisposalInvoiceId = 4;
    d.DisposalVatEntryId = 5;
    // The disposal date decides whether there is a disposal; without it the kind, value, rate and
    // invoice link are wiped, even though all were filled in.
    n = d.Normalized();
    EXPECT_EQ(n.DisposalKind, dkNone); // no disposal date
    EXPECT_TRUE(n.DisposalValue.IsZero() && n.DisposalVatRate.isEmpty() && n.DisposalInvoiceId == 0);
    d.DisposalDate = EncodeDate(2026, 1, 10);
    n = d.Normalized();
    // For a sale the VAT is computed from the trimmed rate. The invoice link stays and the
    // separate VAT entry link is cleared.
    EXPECT_EQ(n.DisposalVat, FaAmount("230.01"));
    EXPECT_EQ(n.DisposalInvoiceId, 4);
    EXPECT_EQ(n.DisposalVatEntryId, 0);
    EXPECT_EQ(n.DisposalPriceText(), u"cena netto 1 000,05 zł, VAT 23% 230,01 zł");
    d.DisposalKind = dkWithdrawal;
    d.DisposalVatRate = QStringLiteral("zw");
    n = d.Normalized();
    // For a withdrawal the rate "zw" sets the exempt flag and leaves no VAT, and the price is
    // worded as a market value instead of a net price.
    EXPECT_TRUE(n.DisposalVatExempt);
    EXPECT_TRUE(n.DisposalVat.IsZero());
    EXPECT_EQ(n.DisposalPriceText(), u"wartość rynkowa 1 000,05 zł, VAT zw");
    d.DisposalVatRate.clear();
    EXPECT_EQ(d.Normalized().DisposalPriceText(), u"wartość rynkowa 1 000,05 zł, bez VAT");
    EXPECT_FALSE(d.Normalized().DisposalHasVat());
    // Liquidation brings in no price, so the value still held by d is dropped and the price text
    // is empty.
    d.DisposalKind = dkLiquidation;
    EXPECT_TRUE(d.Normalized().DisposalValue.IsZero());
    EXPECT_EQ(d.Normalized().DisposalPriceText(), QString());
    d.InventoryNumber = QStringLiteral(" 12 ");
    // Called on the raw card, so the document number has to trim the inventory number itself.
    EXPECT_EQ(d.InternalVatDocumentNumber(), u"WEW/12");
}

TEST(FixedAsset, MethodAndChangeTexts)
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, EncodeDate(2025, 3, 15));
    a.InitialValue = FaAmount("50000");
    struct Case { TDepreciationMethod Method; const char* Rate; const char* Coefficient; int Months; const char* OneOff; qint32 Season; const char* Text; };
    // A coefficient of 1 is left out of the text. The rest and its rate appear only if something
    // remains: 30 000 out of 50 000 leaves 20 000 at 20%, whereas a one-off of the full 50 000
    // leaves nothing.
    const Case cases[] = {
        {dmLinear, "10", "1", 0, "0", SeasonMask(4, 10), "Liniowa 10%, sezonowo IV-X"},
        {dmDegressive, "20", "2", 0, "0", 0, "Degresywna 20% × 2,0"},
        {dmLinear, "2.5", "1.4", 0, "0", 0, "Liniowa 2,5% × 1,4"},
        {dmIndividual, "0", "1", 36, "0", 0, "Stawka indywidualna - 36 mies."},
        {dmNone, "0", "1", 0, "0", 0, "Bez amortyzacji"},
        {dmOneOffDeMinimis, "20", "1", 0, "30000", 0, "Jednorazowo - de minimis (50 000 euro) 30 000,00 zł, reszta 20%"},
        {dmOneOffNew, "20", "1", 0, "50000", 0, "Jednorazowo - fabrycznie nowe (do 100 000 zł)"},
    };
    for (const Case& c : cases) {
        a.Method = c.Method;
        a.Rate = FaAmount(c.Rate);
        a.Coefficient = FaAmount(c.Coefficient);
        a.IndividualMonths = c.Months;
        a.OneOffAmount = FaAmount(c.OneOff);
        a.SeasonMonths = c.Season;
        EXPECT_EQ(a.MethodText(), QString::fromUtf8(c.Text));
    }

    TFixedAssetChange ch;
    ch.AssetId = 3;
    ch.Date = EncodeDate(2025, 3, 15);
    ch.Kind = fckRateChange;
    ch.Rate = FaAmount("2.5");
    // A rate change takes effect from the first day of its own month, an improvement only from the
    // month after it.
    EXPECT_EQ(ch.EffectiveMonth(), EncodeDate(2025, 3, 1));
    ch.Kind = fckImprovement;
    ch.Amount = FaAmount("1500");
    ch.Description = QStringLiteral("winda");
    EXPECT_EQ(ch.EffectiveMonth(), EncodeDate(2025, 4, 1));
    EXPECT_EQ(ch.Text(), u"Ulepszenie 15.03.2025: 1 500,00 zł - winda");
    // Rate carries the new deduction percentage for this kind. The 1 500 left in Amount from the
    // improvement must not show up in the text.
    ch.Kind = fckVatUseChange;
    ch.Rate = Currency::FromInt(40);
    ch.Description.clear();
    EXPECT_EQ(ch.Text(), u"Zmiana prawa do odliczenia VAT od 15.03.2025: odliczenie 40%");

    TFixedAssetChanges changes;
    auto add = [&](qint32 AAsset, TFixedAssetChangeKind AKind, TDateTime ADate, const char* AAmount) {
        TFixedAssetChange c;
        c.AssetId = AAsset;
        c.Kind = AKind;
        c.Date = ADate;
        c.Amount = FaAmount(AAmount);
        changes.append(c);
    };
    add(1, fckImprovement, EncodeDate(2025, 1, 31), "1000");
    add(2, fckImprovement, EncodeDate(2025, 1, 31), "7");
    add(1, fckValueCorrection, EncodeDate(2025, 2, 10), "-100");
    // The 999 is bait: a rate change does not alter the value, so its Amount must stay out of the
    // sums.
    add(1, fckRateChange, EncodeDate(2025, 2, 10), "999");
    add(1, fckImprovement, EncodeDate(2025, 3, 1), "50");
    const TFixedAssetChanges own = ChangesOfAsset(changes, 1);
    EXPECT_EQ(own.size(), 4);
    // Changes count from their effective month, not their date. The 1 000 of 31 January is absent
    // on that day and present on 1 February; by the end of March the correction makes it 900, and
    // the 50 dated 1 March joins on 1 April to give 950.
    EXPECT_EQ(ValueChangesUpTo(own, 0), Currency());
    EXPECT_EQ(ValueChangesUpTo(own, EncodeDate(2025, 1, 31)), Currency());
    EXPECT_EQ(ValueChangesUpTo(own, EncodeDate(2025, 2, 1)), FaAmount("1000"));
    EXPECT_EQ(ValueChangesUpTo(own, EncodeDate(2025, 3, 31)), FaAmount("900"));
    EXPECT_EQ(ValueChangesUpTo(own, EncodeDate(2025, 4, 1)), FaAmount("950"));
}
