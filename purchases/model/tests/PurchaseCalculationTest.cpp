/*
 * Checks purchase arithmetic, from rounding helpers up to whole invoices, against literal amounts
 * worked out by hand. Invoices are built in memory in one of two ways: by rate in Amounts, from
 * which Recalculate derives lines, or by line through InsertLine, from which the amounts by rate
 * are gathered. Totals, JPK fields, cost values and asset values are then read from the same
 * object, so fields must be set before Recalculate and results read after it. The last test works
 * on dates instead, and changes one invoice step by step, so the order of its checks matters.
 */
#include "purchases/model/uPurchaseCalculation.h"

#include "db/uAppDateText.h"

#include <gtest/gtest.h>

namespace {

// Amounts enter as decimal text, so an expected value such as 14.03 is not first rounded to a
// binary fraction.
Currency PcAmt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

QList<Currency> PcAmts(std::initializer_list<const char*> ATexts)
{
    QList<Currency> r;
    for (const char* t : ATexts)
        r << PcAmt(t);
    return r;
}

// The code is deliberately lower case with a trailing space, so the tests using it also cover a
// currency typed untidily. VatPln is not filled in here; a test that wants an entered value sets
// it itself.
TPurchaseInvoice PcEurInvoice()
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.CurrencyCode = QStringLiteral("eur ");
    p.ExchangeRate = 4.2731;
    p.Amounts << MakePurchaseAmount(QStringLiteral("23"), PcAmt("100.00"), PcAmt("23.00"), false);
    return p;
}

} // namespace

TEST(PurchaseCalculationTest, PercentsConversionsAndSplits)
{
    // Results round to two decimals, halves away from zero: 23% of 123.45 is 28.3935, giving
    // 28.39, while 50% of 0.05 is 0.025, giving 0.03, and the negative mirrors it. The 100% case
    // shows that a third decimal is rounded off too.
    struct PercentCase { const char* Amount; int Percent; const char* Expected; };
    for (const auto& c : {PercentCase{"123.45", 23, "28.39"}, PercentCase{"0.05", 50, "0.03"},
                          PercentCase{"-0.05", 50, "-0.03"}, PercentCase{"100.005", 100, "100.01"}})
        EXPECT_EQ(PercentOfAmount(PcAmt(c.Amount), c.Percent), PcAmt(c.Expected)) << c.Amount;
    // A rate that is not a number, here "zw", yields zero VAT instead of an error.
    EXPECT_EQ(VatOfNet(PcAmt("100"), QStringLiteral("zw")), Currency());
    EXPECT_EQ(VatOfNet(PcAmt("100"), QStringLiteral("8")), PcAmt("8"));

    // An exact half of a grosz rounds away from zero, which floating-point multiplication misses.
    EXPECT_EQ(ConvertToPln(PcAmt("3.30"), 4.25), PcAmt("14.03"));
    EXPECT_EQ(ConvertToPln(PcAmt("-3.30"), 4.25), PcAmt("-14.03"));
    EXPECT_EQ(ConvertToPln(PcAmt("23.00"), 4.2731), PcAmt("98.28"));

    // The parts must add up to the total whenever there are weights. 10.00 over three equal
    // weights leaves one grosz after 3.33 each, and the first part takes it. For 0.01 over 1, 3, 3
    // the grosz goes to the first of the two larger weights, not to the first part. Weights that
    // are all zero share equally, and an empty list gives an empty result.
    struct SplitCase { const char* Total; QList<Currency> Weights; QList<Currency> Expected; };
    const SplitCase cases[] = {
        {"10.00", PcAmts({"1", "1", "1"}), PcAmts({"3.34", "3.33", "3.33"})},
        {"-10.00", PcAmts({"1", "1", "1"}), PcAmts({"-3.34", "-3.33", "-3.33"})},
        {"1.00", PcAmts({"0", "0"}), PcAmts({"0.50", "0.50"})},
        {"0.05", PcAmts({"1", "2", "2"}), PcAmts({"0.01", "0.02", "0.02"})},
        {"0.01", PcAmts({"1", "3", "3"}), PcAmts({"0", "0.01", "0"})},
        {"5.00", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAmountByWeights(PcAmt(c.Total), c.Weights), c.Expected) << c.Total;
}

TEST(PurchaseCalculationTest, EurLineNetAtAnExactHalf)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.CurrencyCode = QStringLiteral("EUR");
    p.ExchangeRate = 4.25;
    p.InsertLine(0, MakePurchaseLine(QStringLiteral("Kabel"), QStringLiteral("23"), PcAmt("3.30"), PcAmt("0.76"),
                                     TPurchaseLineUse::pluGoods));
    // Read straight after InsertLine, with no Recalculate call in the test: 3.30 * 4.25 = 14.025,
    // which becomes 14.03.
    EXPECT_EQ(p.LineNetPln(0), PcAmt("14.03"));
}

TEST(PurchaseCalculationTest, IntraEuAcquisitionSettlesVatOnTheBuyerSide)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
    // The supplier charges no VAT, so zero is passed in and Recalculate works out 23% of 1000.00
    // itself.
    p.Amounts << MakePurchaseAmount(QStringLiteral("23"), PcAmt("1000.00"), Currency(), false);
    p.Recalculate();
    EXPECT_EQ(p.Amounts[0].Vat, PcAmt("230.00"));
    EXPECT_EQ(p.TotalVat, PcAmt("230.00"));
    // The gross stays at the net 1000.00 although TotalVat is 230.00, because the buyer settles
    // this VAT and does not pay it to the supplier.
    EXPECT_EQ(p.TotalGross, PcAmt("1000.00"));
    ASSERT_EQ(p.Lines.size(), 1);
    // No line was inserted, so Recalculate made one from the amounts and marked it as derived.
    EXPECT_TRUE(p.Lines[0].FromAmounts);
    const TJpkAmounts out = p.JpkOutputAmounts();
    EXPECT_EQ(out.GetValue(TJpkField::jf23), PcAmt("1000.00"));
    EXPECT_EQ(out.GetValue(TJpkField::jf24), PcAmt("230.00"));
    // A new invoice with no amounts and the default transaction reports no output VAT.
    EXPECT_TRUE(NewPurchaseInvoice(1, 46000).JpkOutputAmounts().IsEmpty());

    TPurchaseInvoice imported = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    // Setting the flag alone is enough: Recalculate brings Transaction into line with it and
    // leaves the flag set.
    imported.Import = true;
    imported.Recalculate();
    EXPECT_EQ(imported.Transaction, TPurchaseTransaction::ptrGoodsImport);
    EXPECT_TRUE(imported.Import);
}

TEST(PurchaseCalculationTest, ForeignCurrencyAndPartialDeduction)
{
    TPurchaseInvoice p = PcEurInvoice();
    p.Recalculate();
    EXPECT_EQ(p.Amounts[0].VatPln, PcAmt("98.28"));
    EXPECT_EQ(p.TotalVatPln, PcAmt("98.28"));
    TJpkAmounts in = p.JpkInputAmounts();
    // Input fields are in PLN: 100.00 * 4.2731 = 427.31 net and 23.00 * 4.2731 = 98.2813, so 98.28
    // VAT.
    EXPECT_EQ(in.GetValue(TJpkField::jf42), PcAmt("427.31"));
    EXPECT_EQ(in.GetValue(TJpkField::jf43), PcAmt("98.28"));

    TPurchaseInvoice entered = PcEurInvoice();
    // A PLN VAT already entered wins over the computed 98.28, so Recalculate must not overwrite
    // it.
    entered.Amounts[0].VatPln = PcAmt("98.30");
    entered.Recalculate();
    EXPECT_EQ(entered.Amounts[0].VatPln, PcAmt("98.30"));

    TPurchaseInvoice half = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    half.VatDeductionPercent = 50;
    half.InsertLine(0, MakePurchaseLine(QStringLiteral("Paliwo"), QStringLiteral("23"), PcAmt("60.00"), PcAmt("13.80"),
                                        TPurchaseLineUse::pluCost));
    half.InsertLine(1, MakePurchaseLine(QStringLiteral("Olej"), QStringLiteral("23"), PcAmt("40.00"), PcAmt("9.20"),
                                        TPurchaseLineUse::pluCost));
    half.Recalculate();
    ASSERT_EQ(half.Amounts.size(), 1);
    in = half.JpkInputAmounts();
    // The 50% applies to the net as well as the VAT: 100.00 becomes 50.00 and 23.00 becomes 11.50.
    EXPECT_EQ(in.GetValue(TJpkField::jf42), PcAmt("50.00"));
    EXPECT_EQ(in.GetValue(TJpkField::jf43), PcAmt("11.50"));
    EXPECT_EQ(half.NonDeductibleVat(), PcAmt("11.50"));
    EXPECT_EQ(half.NonDeductibleVatByLine(), PcAmts({"6.90", "4.60"}));
    // With true, a line costs its net plus its non-deductible VAT, 60.00 + 6.90; with false, its
    // net plus the whole VAT, 60.00 + 13.80.
    EXPECT_EQ(half.LineCostValues(true), PcAmts({"66.90", "44.60"}));
    EXPECT_EQ(half.LineCostValues(false), PcAmts({"73.80", "49.20"}));
}

TEST(PurchaseCalculationTest, FixedAssetLinesAndInitialValue)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.InsertLine(0, MakePurchaseLine(QStringLiteral("Tokarka"), QStringLiteral("23"), PcAmt("3000.00"),
                                     PcAmt("690.00"), TPurchaseLineUse::pluFixedAsset));
    p.InsertLine(1, MakePurchaseLine(QStringLiteral("Frez"), QStringLiteral("23"), PcAmt("1000.00"), PcAmt("230.00"),
                                     TPurchaseLineUse::pluFixedAsset));
    TPurchaseLine shipping = MakePurchaseLine(QStringLiteral("Transport"), QStringLiteral("23"), PcAmt("100.00"),
                                              PcAmt("23.00"), TPurchaseLineUse::pluShipping);
    // Capitalised shipping counts towards the assets: its net joins their amount and is shared
    // into their initial values.
    shipping.Capitalize = true;
    p.InsertLine(2, shipping);
    p.InsertLine(3, MakePurchaseLine(QStringLiteral("Smar"), QStringLiteral("23"), PcAmt("10.00"), PcAmt("2.30"),
                                     TPurchaseLineUse::pluGoods));
    p.Recalculate();
    // All four lines carry rate 23, yet two amounts result, since fixed assets are kept apart from
    // other purchases: 3000 + 1000 + 100 against 10.
    ASSERT_EQ(p.Amounts.size(), 2);
    EXPECT_TRUE(p.Amounts[0].FixedAsset);
    EXPECT_EQ(p.Amounts[0].Net, PcAmt("4100.00"));
    EXPECT_FALSE(p.Amounts[1].FixedAsset);
    EXPECT_EQ(p.TotalGross, PcAmt("5055.30"));
    // Shipping of 100.00 is shared by net value, 3000 to 1000, so the assets gain 75.00 and 25.00.
    // A line that is not an asset has an initial value of zero.
    EXPECT_EQ(p.AssetInitialValue(0), PcAmt("3075.00"));
    EXPECT_EQ(p.AssetInitialValue(1), PcAmt("1025.00"));
    EXPECT_EQ(p.AssetInitialValue(3), Currency());
    // Assets and capitalised shipping are no direct cost; only the goods line remains.
    EXPECT_EQ(p.LineCostValues(true), PcAmts({"0", "0", "0", "10.00"}));
    const TJpkAmounts in = p.JpkInputAmounts();
    EXPECT_EQ(in.GetValue(TJpkField::jf40), PcAmt("4100.00"));
    EXPECT_EQ(in.GetValue(TJpkField::jf41), PcAmt("943.00"));
}

TEST(PurchaseCalculationTest, DeductionPeriodAndWindow)
{
    TPurchaseInvoice wnt = NewPurchaseInvoice(1, EncodeDate(2026, 4, 20));
    wnt.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
    wnt.PurchaseDate = EncodeDate(2026, 3, 10);
    // The tax date is the 15th of the month after the purchase, or the issue date if that comes
    // first. A purchase on 10 March issued on 20 April gives 15 April; issued on 2 April it gives
    // 2 April.
    EXPECT_EQ(wnt.OutputTaxDate(), EncodeDate(2026, 4, 15));
    wnt.IssueDate = EncodeDate(2026, 4, 2);
    EXPECT_EQ(wnt.OutputTaxDate(), EncodeDate(2026, 4, 2));
    EXPECT_EQ(wnt.DefaultVatPeriod(), std::make_pair(2026, 4));

    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 20));
    p.ReceiptDate = EncodeDate(2026, 5, 4);
    // The later receipt in May, not the issue in March, sets the default period.
    EXPECT_EQ(p.DefaultVatPeriod(), std::make_pair(2026, 5));
    p.VatYear = 2026;
    p.VatMonth = 7;
    EXPECT_EQ(p.VatPeriod(), std::make_pair(2026, 7));
    // Month 13 is out of range, so the entered period is ignored and the default of May returns.
    p.VatMonth = 13;
    EXPECT_EQ(p.VatPeriod(), std::make_pair(2026, 5));

    struct Case { bool Quarterly; bool Cash; TDateTime Paid; TInvoiceKind Kind; TDateTime First; TDateTime Last; };
    // Both ends are first days of months. A monthly payer gets the starting month and three more,
    // May to August; a quarterly one gets the rest of its quarter and two more quarters, so May
    // runs to December and July to March of the next year. Under cash accounting a payment later
    // than the receipt moves the start to July, but an earlier payment does not, nor does any
    // payment for a correction.
    const Case cases[] = {
        {true, false, 0, TInvoiceKind::ikVat, EncodeDate(2026, 5, 1), EncodeDate(2026, 12, 1)},
        {false, false, 0, TInvoiceKind::ikVat, EncodeDate(2026, 5, 1), EncodeDate(2026, 8, 1)},
        {false, true, EncodeDate(2026, 7, 3), TInvoiceKind::ikVat, EncodeDate(2026, 7, 1), EncodeDate(2026, 10, 1)},
        {true, true, EncodeDate(2026, 7, 3), TInvoiceKind::ikVat, EncodeDate(2026, 7, 1), EncodeDate(2027, 3, 1)},
        {false, true, EncodeDate(2026, 7, 3), TInvoiceKind::ikCorrection, EncodeDate(2026, 5, 1), EncodeDate(2026, 8, 1)},
        {false, true, EncodeDate(2026, 4, 3), TInvoiceKind::ikVat, EncodeDate(2026, 5, 1), EncodeDate(2026, 8, 1)},
    };
    for (const auto& c : cases) {
        p.Kind = c.Kind;
        const auto window = p.DeductionWindow(TPurchaseVatRules{c.Quarterly, c.Cash, c.Paid});
        EXPECT_EQ(window.first, c.First) << c.Quarterly << c.Cash << static_cast<int>(c.Kind);
        EXPECT_EQ(window.second, c.Last) << c.Quarterly << c.Cash << static_cast<int>(c.Kind);
    }

    p.Kind = TInvoiceKind::ikVat;
    // Cash accounting with no payment date: the text still gives August as the end, counted from
    // the receipt, and closes by asking for the payment to be entered.
    const QString text = p.VatPeriodText(TPurchaseVatRules{false, true, 0});
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Rozliczenie miesięczne:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(MonthYearToText(2026, 8))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("wpisz zapłatę faktury."))) << text.toStdString();
    const QString wntText = wnt.VatPeriodText(TPurchaseVatRules{true, false, 0});
    EXPECT_TRUE(wntText.startsWith(QString::fromUtf8("WNT - nabycie towarów z UE: VAT należny K_23 / K_24 za ")))
        << wntText.toStdString();
    EXPECT_TRUE(wntText.contains(QStringLiteral("art. 20 ust. 5"))) << wntText.toStdString();
}
