/*
 * Checks how much of a cash-method VAT invoice falls due in a period, with every expected figure
 * written out by hand. The functions form a chain: payments and the supply date give a cumulative
 * gross due on a day, and two such totals, before and now, give the period's share of the invoice
 * amounts. The remaining checks cover the inputs around that chain: which rate codes qualify, how
 * payments are ordered and summed, and which day counts as the reference. Tables carry a case name
 * so that a failure shows its row.
 */
#include "vat/register/uVatCashMethod.h"

#include <gtest/gtest.h>

namespace {

Currency Pln(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

TDateTime CmDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

TVatInvoicePayment Paid(TDateTime ADay, const char* AAmount, qint32 AId = 0)
{
    TVatInvoicePayment p;
    p.Id = AId;
    p.PaymentDate = ADay;
    p.Amount = Pln(AAmount);
    return p;
}

} // namespace

TEST(VatCashMethodTest, PeriodSharesAreExactAndAddUpToTheInvoice)
{
    TJpkAmounts invoice;
    invoice.SetValue(TJpkField::jf19, Pln("1000.00"));
    invoice.SetValue(TJpkField::jf20, Pln("230.00"));
    // Before and Now are running totals of gross due, not the period's own payment. In the first
    // row 1000.00 × 500 ÷ 1230 = 406.504, so 406.50; the second row goes from 500.00 to 1230.00
    // and gets the remaining 593.50. A total above the gross counts as the gross, and a zero gross
    // yields zeros rather than a division by zero.
    const struct {
        const char* Case;
        const char* Gross;
        const char* Before;
        const char* Now;
        const char* Net;
        const char* Vat;
    } cases[] = {
        {"first part", "1230.00", "0", "500.00", "406.50", "93.50"},
        {"the rest", "1230.00", "500.00", "1230.00", "593.50", "136.50"},
        {"paid beyond the gross", "1230.00", "0", "2000.00", "1000.00", "230.00"},
        {"nothing due yet", "1230.00", "0", "0", "0", "0"},
        {"no gross", "0", "0", "500.00", "0", "0"},
        {"a third of the gross", "1230.00", "0", "410.00", "333.33", "76.67"},
    };
    for (const auto& c : cases) {
        const TJpkAmounts r = CashMethodPeriodAmounts(invoice, Pln(c.Gross), Pln(c.Before), Pln(c.Now));
        EXPECT_EQ(r.GetValue(TJpkField::jf19), Pln(c.Net)) << c.Case;
        EXPECT_EQ(r.GetValue(TJpkField::jf20), Pln(c.Vat)) << c.Case;
        // A field the invoice never set must stay zero in the share.
        EXPECT_TRUE(r.GetValue(TJpkField::jf42).IsZero()) << c.Case;
    }

    // Three periods of a fully paid invoice: each share is rounded on its own, the total is the invoice.
    TJpkAmounts sum;
    // Four bounds make three periods. Three equal shares of 333.33 would total 999.99, and three
    // of 76.67 would total 230.01, so the later periods have to absorb the rounding difference.
    const char* steps[] = {"0", "410.00", "820.00", "1230.00"};
    for (int i = 0; i < 3; ++i)
        sum.Add(CashMethodPeriodAmounts(invoice, Pln("1230.00"), Pln(steps[i]), Pln(steps[i + 1])));
    EXPECT_EQ(sum, invoice);

    // A tie of half a grosz goes away from zero, with a quotient no binary fraction holds: 3.03 × 1 ÷ 6 = 0.505.
    TJpkAmounts tie;
    tie.SetValue(TJpkField::jf20, Pln("3.03"));
    tie.SetValue(TJpkField::jf19, Pln("-3.03"));
    const TJpkAmounts half = CashMethodPeriodAmounts(tie, Pln("6.00"), Pln("0"), Pln("1.00"));
    EXPECT_EQ(half.GetValue(TJpkField::jf20), Pln("0.51"));
    EXPECT_EQ(half.GetValue(TJpkField::jf19), Pln("-0.51"));
}

TEST(VatCashMethodTest, DueGrossFollowsPaymentsOrTheHundredAndEightiethDay)
{
    const TVatInvoicePayments payments = {Paid(CmDay(2025, 3, 10), "500.00"), Paid(CmDay(2025, 4, 15), "730.00"),
                                          Paid(CmDay(2025, 5, 5), "100.00")};
    const Currency gross = Pln("1230.00");
    // January 2 plus 180 days is July 1, 2025, so June 30 is day 179, the last day on which an
    // unpaid invoice of a non-active payer is still not due.
    const TDateTime supply = CmDay(2025, 1, 2);
    const struct {
        const char* Case;
        TVatInvoicePayments Payments;
        bool Active;
        TDateTime Day;
        const char* Due;
    } cases[] = {
        {"paid part by March", payments, true, CmDay(2025, 3, 31), "500.00"},
        {"paid in full by April", payments, true, CmDay(2025, 4, 30), "1230.00"},
        {"overpaid, never above the gross", payments, true, CmDay(2025, 5, 31), "1230.00"},
        {"before any payment", payments, true, CmDay(2025, 3, 9), "0"},
        {"not a payer, day 179", {}, false, CmDay(2025, 6, 30), "0"},
        {"not a payer, day 180", {}, false, CmDay(2025, 7, 1), "1230.00"},
        {"active payer, day 180 counts only payments", {}, true, CmDay(2025, 7, 1), "0"},
        {"refund below zero", {Paid(CmDay(2025, 2, 1), "-50.00")}, true, CmDay(2025, 3, 1), "0"},
    };
    // The payments add up to 1330.00 by May 31 but the result stops at 1230.00, and a lone refund
    // of -50.00 stops at zero.
    for (const auto& c : cases)
        EXPECT_EQ(CashMethodDueGross(c.Payments, gross, supply, c.Active, c.Day), Pln(c.Due)) << c.Case;
    // The fraction of a TDateTime is the time of day; a supply at 18:00 must not shift the
    // deadline.
    EXPECT_EQ(CashMethodDeadline(supply + 0.75), CmDay(2025, 7, 1));
    EXPECT_TRUE(CashMethodDueGross(payments, Currency(), supply, false, CmDay(2026, 1, 1)).IsZero());
    EXPECT_TRUE(CashMethodDueGross({}, gross, 0, false, CmDay(2026, 1, 1)).IsZero()) << "no supply date, no 180th day";
}

TEST(VatCashMethodTest, RateCategoriesPaymentsAndTheReferenceDay)
{
    const struct {
        QStringList Categories;
        bool Applies;
    } rates[] = {
        {{QStringLiteral("P_13_1"), QStringLiteral("P_13_6_2")}, false},
        {{QStringLiteral("P_13_6_2"), QStringLiteral("P_13_1")}, false},
        {{QStringLiteral(" p_13_7 ")}, true},
        {{QStringLiteral("4")}, false},
        {{QStringLiteral("2"), QStringLiteral("5")}, false},
        {{QStringLiteral("6_1"), QStringLiteral("4")}, true},
        {{}, false},
    };
    // Code "4" does not qualify alone, yet does not cancel "6_1" beside it. Case and surrounding
    // spaces are ignored, and an empty list does not qualify.
    for (const auto& r : rates)
        EXPECT_EQ(CashMethodAppliesToRateCodes(r.Categories), r.Applies) << r.Categories.join(u',').toStdString();

    TVatInvoicePayments list = {Paid(CmDay(2025, 4, 1), "1", 1), Paid(CmDay(2025, 3, 1), "2", 2), Paid(CmDay(2025, 4, 1), "3", 3),
                                Paid(CmDay(2025, 3, 1), "4", 4)};
    TVatInvoicePaymentArrayHelper::SortByDate(list);
    std::vector<qint32> order;
    for (const TVatInvoicePayment& p : list)
        order.push_back(p.Id);
    // Payments of the same day keep their incoming order, so 2 stays before 4 and 1 before 3.
    EXPECT_EQ(order, (std::vector<qint32>{2, 4, 1, 3}));
    EXPECT_EQ(TVatInvoicePaymentArrayHelper::Total(list), Pln("10"));

    // Zero stands for an absent date, and the result is a whole day. The first date is used only
    // when both others are absent.
    EXPECT_EQ(CashMethodReferenceDay(CmDay(2025, 4, 2), 0, CmDay(2025, 3, 31) + 0.5), CmDay(2025, 3, 31));
    EXPECT_EQ(CashMethodReferenceDay(CmDay(2025, 4, 2), CmDay(2025, 3, 28), CmDay(2025, 3, 31)), CmDay(2025, 3, 28));
    EXPECT_EQ(CashMethodReferenceDay(CmDay(2025, 4, 2) + 0.3, 0, 0), CmDay(2025, 4, 2));
}
