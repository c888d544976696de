/*
 * Checks invoice arithmetic from the rounding of one amount up to the totals of a whole invoice.
 * Expected values are decimal texts turned into Currency by Amount, so the comparisons are exact.
 * The tests climb the same path as the data: line values, the VAT summary per group, then
 * CalculateInvoice, which fills the totals from the lines, order lines or typed amount according
 * to the invoice kind. Its second argument is the summary of earlier advances, empty except in the
 * final invoice test.
 */
#include "invoices/model/uInvoiceCalculator.h"
#include "InvoiceTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(InvoiceCalculator, RoundInvoiceAmountOnTheDecimalValue)
{
    struct Case { double value; const char* expected; };
    // 2.675 and 1.005 lie just below the half in binary, so rounding the raw double would give
    // 2.67 and 1.00. The expected 2.68 and 1.01 hold the function to the decimal value, with
    // halves going away from zero on both sides: -0.005 becomes -0.01.
    const Case cases[] = {{2.675, "2.68"}, {-2.675, "-2.68"}, {1.005, "1.01"}, {0.004999, "0"},
                          {-0.005, "-0.01"}, {0.1 + 0.2, "0.3"}, {123456789.125, "123456789.13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundInvoiceAmount(c.value), Amount(c.expected));
    }
    EXPECT_EQ(RoundInvoiceAmount(Amount("2.675")), Amount("2.68"));
    EXPECT_EQ(RoundInvoiceAmount(Amount("-0.0049")), Amount("0"));
}

TEST(InvoiceCalculator, LineValues)
{
    TInvoiceLine line = NetLine("7.77", "23");
    line.ComputeValue(TInvoiceCalculation::icNet);   // no quantity and price: the typed value stays
    EXPECT_EQ(line.NetValue, Amount("7.77"));
    line.Quantity = 3;
    line.NetPrice = 0.1;    // 0.30000000000000004 in binary
    // The discount is an amount taken once off the whole line: 3 × 0.1 - 0.005 = 0.295. Taken off
    // each unit it would leave 0.285, hence 0.29.
    line.Discount = 0.005;
    line.ComputeValue(TInvoiceCalculation::icNet);
    EXPECT_EQ(line.NetValue, Amount("0.3"));   // 0.295 rounded half away from zero
    line.Quantity = 1.5;
    // The unit price must not be rounded before multiplying: 1.01 × 1.5 = 1.515 would end as 1.52
    // instead of 1.51.
    line.GrossPrice = 1.005;
    line.Discount = 0;
    line.ComputeValue(TInvoiceCalculation::icGross);
    EXPECT_EQ(line.GrossValue, Amount("1.51"));   // 1.5075
}

TEST(InvoiceCalculator, VatOncePerGroupAndLineVatForDisplay)
{
    // Each line alone has VAT of 0.0069, rounded to 0.01, so adding line VAT would give 0.03. The
    // summary adds the net first: 0.09 × 23% = 0.0207, which is 0.02.
    const TInvoiceLines lines{NetLine("0.03", "23"), NetLine("0.03", "23"), NetLine("0.03", "23")};
    const TInvoiceSummary summary = BuildVatSummary(lines, TInvoiceCalculation::icNet, false, 0);
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary[0].Net, Amount("0.09"));
    EXPECT_EQ(summary[0].Vat, Amount("0.02"));
    Currency net, vat, gross;
    lines[0].ComputeAmounts(TInvoiceCalculation::icNet, false, net, vat, gross);
    EXPECT_EQ(vat, Amount("0.01"));
    EXPECT_EQ(gross, Amount("0.04"));

    // A VAT amount typed on a line is shown but the summary computes from the sum.
    TInvoiceLine typed = NetLine("100", "23");
    typed.VatAmount = Amount("22.99");
    typed.ComputeAmounts(TInvoiceCalculation::icNet, false, net, vat, gross);
    EXPECT_EQ(vat, Amount("22.99"));
    EXPECT_EQ(BuildVatSummary({typed}, TInvoiceCalculation::icNet, false, 0)[0].Vat, Amount("23"));

    // Rates 23 and 22 share category 1, each group rounded on its own; an OSS rate is its own group.
    TInvoiceLine oss = NetLine("10.05", "23");
    // The OSS rate takes over from the line's own 23, which would give 2.31 on 10.05.
    oss.OssRate = 19.5;
    const TInvoiceSummary mixed =
        BuildVatSummary({NetLine("0.05", "23"), NetLine("0.05", "22"), oss}, TInvoiceCalculation::icNet, false, 0);
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_EQ(mixed[0].Vat, Amount("0.02"));   // 0.0115 → 0.01 and 0.011 → 0.01
    EXPECT_EQ(mixed[1].Category, TVatSummaryCategory::vsc5);
    EXPECT_EQ(mixed[1].Vat, Amount("1.96"));   // 1.95975
}

TEST(InvoiceCalculator, GrossLines)
{
    struct Case { const char* rate; const char* net; const char* vat; };
    // VAT is taken out of the gross: 123 × 23 / 123 = 23. With zw there is none, so the net equals
    // the gross.
    const Case cases[] = {{"23", "100", "23"}, {"zw", "123", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 1, 5));
        inv.Calculation = TInvoiceCalculation::icGross;
        TInvoiceLine line = NetLine("0", c.rate);
        line.GrossValue = Amount("123");
        inv.Lines << line;
        CalculateInvoice(inv, {});
        EXPECT_EQ(inv.TotalNet, Amount(c.net));
        EXPECT_EQ(inv.TotalVat, Amount(c.vat));
        EXPECT_EQ(inv.TotalGross, Amount("123"));
        EXPECT_EQ(inv.AmountDue, Amount("123"));
        Currency net, vat, gross;
        line.ComputeAmounts(TInvoiceCalculation::icGross, false, net, vat, gross);
        EXPECT_EQ(net, Amount(c.net));
    }
}

TEST(InvoiceCalculator, AdvanceSpreadOverTheOrder)
{
    TInvoice inv = NewInvoice(1, TInvoiceKind::ikAdvance, EncodeDate(2026, 1, 5));
    inv.OrderLines << NetLine("2000", "23") << NetLine("1000", "8");
    // For an advance the amount due is an input: the sum received, to be split over the order's
    // rates.
    inv.AmountDue = Amount("1000");
    CalculateInvoice(inv, {});
    // The order is worth 2000 × 1.23 + 1000 × 1.08 = 2460 + 1080 = 3540. The first group gets 1000
    // × 2460 / 3540 = 694.92 and the second 305.08, together exactly 1000. VAT is then taken out
    // of each share: 694.92 × 23 / 123 = 129.94 and 305.08 × 8 / 108 = 22.60.
    EXPECT_EQ(inv.OrderValue, Amount("3540"));
    ASSERT_EQ(inv.Summary.size(), 2);
    EXPECT_EQ(inv.Summary[0].Net + inv.Summary[0].Vat, Amount("694.92"));
    EXPECT_EQ(inv.Summary[0].Vat, Amount("129.94"));
    EXPECT_EQ(inv.Summary[1].Net + inv.Summary[1].Vat, Amount("305.08"));
    EXPECT_EQ(inv.Summary[1].Vat, Amount("22.60"));
    EXPECT_EQ(inv.TotalGross, Amount("1000"));
    EXPECT_EQ(inv.AmountDue, Amount("1000"));

    // Partial advances replace the typed amount; a correction takes the difference from the amount before.
    inv.Kind = TInvoiceKind::ikAdvanceCorrection;
    inv.AdvancePayments << TInvoiceAdvancePayment{0, Amount("1500"), 0};
    inv.AmountBeforeCorrection = Amount("1000");
    CalculateInvoice(inv, {});
    // The amount due holds the full new advance, while the total holds just the change: 1500 -
    // 1000 = 500.
    EXPECT_EQ(inv.AmountDue, Amount("1500"));
    EXPECT_EQ(inv.TotalGross, Amount("500"));
    // Nothing to distribute gives an empty summary, not groups with zero amounts.
    EXPECT_TRUE(DistributeOverSummary(Amount("0"), inv.Summary, 0).isEmpty());
}

TEST(InvoiceCalculator, VatInPlnOnlyInAForeignCurrency)
{
    struct Case { const char* currency; const char* vatPln; };
    const Case cases[] = {{"EUR", "98.90"}, {"PLN", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 1, 5));
        inv.CurrencyCode = QString::fromLatin1(c.currency);
        // The rate is set for PLN too, so the zero expected there shows that the currency code
        // decides, not a missing rate. For EUR the result is 23 × 4.30 = 98.90.
        inv.ExchangeRate = 4.30;
        inv.Lines << NetLine("100", "23");
        CalculateInvoice(inv, {});
        EXPECT_EQ(inv.TotalVat, Amount("23"));
        EXPECT_EQ(inv.TotalVatPln, Amount(c.vatPln));
    }
}

TEST(InvoiceCalculator, CorrectionsAndFinalInvoices)
{
    TInvoice kor = NewInvoice(1, TInvoiceKind::ikCorrection, EncodeDate(2026, 1, 5));
    TInvoiceLine before = NetLine("100", "23");
    before.Before = true;
    kor.Lines << before << NetLine("100", "23");
    CalculateInvoice(kor, {});
    // Lines marked Before count with a minus, so equal lines cancel out, and a group that comes to
    // zero leaves the summary.
    EXPECT_TRUE(kor.Summary.isEmpty());
    EXPECT_EQ(kor.TotalGross, Currency());
    // Lines[1] is the state after the correction: 80 - 100 = -20 net and -4.60 VAT.
    kor.Lines[1].NetValue = Amount("80");
    CalculateInvoice(kor, {});
    EXPECT_EQ(kor.TotalNet, Amount("-20"));
    EXPECT_EQ(kor.TotalVat, Amount("-4.6"));

    TInvoice final = NewInvoice(1, TInvoiceKind::ikSettlement, EncodeDate(2026, 1, 5));
    final.Lines << NetLine("1000", "23");
    TInvoiceSummary advances;
    // Earlier advances are subtracted from the final invoice: 1000 - 500 = 500 net and 230 - 115 =
    // 115 VAT, leaving 615 due.
    AddToVatSummary(advances, TVatSummaryCategory::vsc1, Amount("500"), Amount("115"), {});
    CalculateInvoice(final, advances);
    ASSERT_EQ(final.Summary.size(), 1);
    EXPECT_EQ(final.Summary[0].Net, Amount("500"));
    EXPECT_EQ(final.Summary[0].Vat, Amount("115"));
    EXPECT_EQ(final.AmountDue, Amount("615"));
}

TEST(InvoiceCalculator, ChargesAndDeductions)
{
    struct Case { const char* charges; const char* deductions; const char* toPay; const char* toSettle; };
    // The balance is the amount due plus charges minus deductions, and its sign picks the field:
    // 150 + 100 - 300 = -50 gives 50 to settle, 150 + 100 - 50 = 200 is to pay, and 150 - 150
    // leaves both at zero.
    const Case cases[] = {{"100", "300", "0", "50"}, {"100", "50", "200", "0"}, {"0", "150", "0", "0"}};
    for (const Case& c : cases) {
        TInvoice inv = NewInvoice(1, TInvoiceKind::ikAdvance, EncodeDate(2026, 1, 5));
        inv.AmountDue = Amount("150");
        inv.Settlements << TInvoiceSettlementItem{TSettlementEntryKind::sekCharge, Amount(c.charges), {}}
                        << TInvoiceSettlementItem{TSettlementEntryKind::sekDeduction, Amount(c.deductions), {}};
        CalculateInvoice(inv, {});
        EXPECT_EQ(inv.ToPay, Amount(c.toPay));
        EXPECT_EQ(inv.ToSettle, Amount(c.toSettle));
    }
    TInvoice none = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 1, 5));
    // Without settlement items a value left from an earlier calculation must be cleared.
    none.ToPay = Amount("5");
    CalculateInvoice(none, {});
    EXPECT_EQ(none.ToPay, Currency());
}

} // namespace
