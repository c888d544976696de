/*
 * Checks the VAT relief for unpaid sales invoices in both directions. TBadDebtBuilder::Build turns
 * overdue invoices into candidates, with a status and a period taken from the 90th day after the
 * due date, and the report sums and prints them. BadDebtInvoiceOf prepares such an invoice from a
 * stored one, converting foreign amounts. BadDebtRecoveries goes the other way: from a register
 * entry that decreased the VAT and the later payments, it works out how much to restore in each
 * month.
 */
#include "finance/settlements/uBadDebt.h"
#include "finance/settlements/uBadDebtRecovery.h"

#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// By default the invoice is 1 000 net and 230 VAT at one rate, 1 230 gross. AOutstanding is
// separate from these, so an invoice can be partly paid, settled or overpaid.
TBadDebtInvoice Unpaid(const char* ANumber, TDateTime AIssue, TDateTime ADue, const char* AOutstanding, const char* ANet = "1000",
                       const char* AVat = "230")
{
    TBadDebtInvoice i;
    i.Number = QString::fromLatin1(ANumber);
    i.IssueDate = AIssue;
    i.DueDate = ADue;
    i.Gross = Money(ANet) + Money(AVat);
    i.Outstanding = Money(AOutstanding);
    i.CurrencyCode = QStringLiteral("PLN");
    i.Rates = {TBadDebtRate{TVatSummaryCategory::vsc1, Money(ANet), Money(AVat)}};
    return i;
}

TEST(BadDebtTest, TheNinetiethDayDecidesThePeriodAndTheStatus)
{
    // With a Count of 0 the fields after it are fillers that are not compared.
    struct TCase {
        const char* Name;
        TBadDebtInvoice Invoice;
        TDateTime AsOf;
        int Count;
        TBadDebtStatus Status;
        TDateTime Day90;
        int Year;
        int Month;
    };
    // Day90 is the due date plus 90 days: 31 January 2025 gives 1 May, so the period is May, and
    // the status changes on that very day. The expired invoice was due only months before the day
    // of the report, so its three years cannot run from the due date; it was issued in 2021.
    const TCase cases[] = {
        {"before the 90th day", Unpaid("FV/1", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 31), "1230"), EncodeDate(2025, 4, 30), 1,
         TBadDebtStatus::bdsWaiting, EncodeDate(2025, 5, 1), 2025, 5},
        {"on the 90th day", Unpaid("FV/1", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 31), "1230"), EncodeDate(2025, 5, 1), 1,
         TBadDebtStatus::bdsEligible, EncodeDate(2025, 5, 1), 2025, 5},
        {"past the three years", Unpaid("FV/2", EncodeDate(2021, 3, 15), EncodeDate(2024, 10, 15), "1230"), EncodeDate(2025, 6, 1), 1,
         TBadDebtStatus::bdsExpired, EncodeDate(2025, 1, 13), 2025, 1},
        {"due the day before", Unpaid("FV/3", EncodeDate(2025, 1, 2), EncodeDate(2025, 2, 9), "1230"), EncodeDate(2025, 2, 10), 1,
         TBadDebtStatus::bdsWaiting, EncodeDate(2025, 5, 10), 2025, 5},
        {"due on the day", Unpaid("FV/4", EncodeDate(2025, 1, 2), EncodeDate(2025, 2, 10), "1230"), EncodeDate(2025, 2, 10), 0, {}, 0, 0, 0},
        {"paid", Unpaid("FV/5", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 10), "0"), EncodeDate(2025, 6, 1), 0, {}, 0, 0, 0},
        {"overpaid", Unpaid("FV/6", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 10), "-5"), EncodeDate(2025, 6, 1), 0, {}, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBadDebtReport r = TBadDebtBuilder::Build({c.Invoice}, c.AsOf);
        // Stops the test on a wrong count, since Candidates[0] is read below.
        ASSERT_EQ(r.Candidates.size(), c.Count);
        if (c.Count == 0)
            continue;
        EXPECT_EQ(r.Candidates[0].Status, c.Status);
        EXPECT_EQ(r.Candidates[0].Day90, c.Day90);
        EXPECT_EQ(r.Candidates[0].PeriodYear, c.Year);
        EXPECT_EQ(r.Candidates[0].PeriodMonth, c.Month);
    }
    TBadDebtInvoice exempt = Unpaid("FV/7", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 10), "100");
    // Without taxed rates there is no VAT to correct, so the invoice is left out although it is
    // long overdue and unpaid.
    exempt.Rates.clear();
    EXPECT_TRUE(TBadDebtBuilder::Build({exempt}, EncodeDate(2025, 6, 1)).Candidates.isEmpty());
    EXPECT_EQ(TBadDebtBuilder::Build({}, EncodeDate(2025, 6, 1)).Summary(),
              QStringLiteral("Brak niezapłaconych faktur sprzedaży z VAT po terminie płatności."));
}

TEST(BadDebtTest, APartlyPaidInvoiceIsDecreasedByItsUnpaidShare)
{
    const TBadDebtReport r =
        TBadDebtBuilder::Build({Unpaid("fv/b", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 31), "615"),
                                Unpaid("FV/A", EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 31), "1230"),
                                Unpaid("FV/C", EncodeDate(2025, 1, 2), EncodeDate(2025, 4, 1), "1230")},
                               EncodeDate(2025, 6, 1));
    ASSERT_EQ(r.Candidates.size(), 3);
    // The report sorts its candidates: FV/A was passed second but comes first.
    EXPECT_EQ(r.Candidates[0].Invoice.Number, QStringLiteral("FV/A"));
    const TBadDebtCandidate& half = r.Candidates[1];
    EXPECT_EQ(half.Invoice.Number, QStringLiteral("fv/b"));
    // The share is the outstanding amount over the gross, 615 / 1 230 = 0.5, and it scales both
    // net and VAT.
    EXPECT_DOUBLE_EQ(half.Share, 0.5);
    EXPECT_EQ(half.NetCorrection, Money("500"));
    EXPECT_EQ(half.VatCorrection, Money("115"));
    EXPECT_EQ(r.CountOf(TBadDebtStatus::bdsEligible), 2);
    Currency net;
    Currency vat;
    // May takes in FV/A and fv/b: 1 000 + 500 of net and 230 + 115 of VAT. FV/C, due on 1 April,
    // reaches its 90th day on 30 June and belongs to another period.
    r.PeriodTotals(2025, 5, net, vat);
    EXPECT_EQ(net, Money("1500"));
    EXPECT_EQ(vat, Money("345"));
    EXPECT_EQ(r.Summary(), QStringLiteral("Do korekty: 2 (podstawa %1, VAT %2), przed upływem 90 dni: 1, po upływie 3 lat: 0.")
                               .arg(PrintAmount(Money("1500")), PrintAmount(Money("345"))));
    const TPrintDocument doc = r.ToPrintDocument(QStringLiteral("Firma"));
    EXPECT_TRUE(doc.Validate().isEmpty()) << doc.Validate().toStdString();
    ASSERT_EQ(doc.Sections.size(), 1);
    EXPECT_EQ(doc.Sections[0].Rows.size(), 3);
    // Bold marks the rows ready for correction; the last row is FV/C, which is still waiting.
    EXPECT_TRUE(doc.Sections[0].Rows.Bold(0));
    EXPECT_FALSE(doc.Sections[0].Rows.Bold(2));
}

TEST(BadDebtTest, AForeignInvoiceIsConvertedAtTheRateItsVatImplies)
{
    TInvoice invoice = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2025, 1, 2));
    invoice.Id = 4;
    invoice.Number = QStringLiteral("FV/EUR/1");
    invoice.CurrencyCode = QStringLiteral("EUR");
    // The last amount is the VAT in złoty. The rate it implies, 990 / 230, turns 1 000 EUR of net
    // into 4 304.35.
    AddToVatSummary(invoice.Summary, TVatSummaryCategory::vsc1, Money("1000"), Money("230"), Money("990"));
    AddToVatSummary(invoice.Summary, TVatSummaryCategory::vsc6_1, Money("100"), Money("0"), Money("0"));
    const TBadDebtInvoice i = BadDebtInvoiceOf(invoice, Money("1330"), EncodeDate(2025, 1, 31));
    // The gross stays in the invoice's currency and includes the untaxed 100, like the outstanding
    // amount, so the two can be divided for the share.
    EXPECT_EQ(i.Gross, Money("1330"));
    ASSERT_EQ(i.Rates.size(), 1) << "only the taxed categories become rates";
    EXPECT_EQ(i.Rates[0].Net, Money("4304.35"));
    EXPECT_EQ(i.Rates[0].Vat, Money("990"));
    EXPECT_EQ(i.DueDate, EncodeDate(2025, 1, 31));
}

TEST(BadDebtTest, PaymentsAfterTheDecreaseRestoreItMonthByMonth)
{
    TVatRegisterEntry decrease;
    decrease.Id = 11;
    decrease.Year = 2025;
    decrease.Month = 5;
    decrease.DocumentNumber = QStringLiteral("FV/1");
    decrease.Correction89a = true;
    decrease.Correction89aDueDate = EncodeDate(2025, 1, 31);
    decrease.Amounts.SetValue(TJpkField::jf19, Money("-1000"));
    decrease.Amounts.SetValue(TJpkField::jf20, Money("-230"));
    // The payments are out of order on purpose of the check: they must be grouped by month
    // whatever their order. The two of June make 615, dated by the later one, and August brings
    // another 615. That covers the whole 1 230, so the 50 of September restores nothing.
    const TInterestPayments payments = {{EncodeDate(2025, 8, 5), Money("615")},
                                        {EncodeDate(2025, 6, 20), Money("315")},
                                        {EncodeDate(2025, 6, 3), Money("300")},
                                        {EncodeDate(2025, 9, 1), Money("50")}};
    const TBadDebtRecoveries r = BadDebtRecoveries(decrease, 4, Money("1230"), payments);
    ASSERT_EQ(r.size(), 2) << "nothing more once the decrease is restored";
    EXPECT_EQ(r[0].PaymentMonth, 6);
    EXPECT_EQ(r[0].Paid, Money("615"));
    EXPECT_EQ(r[0].PaymentDate, EncodeDate(2025, 6, 20));
    EXPECT_DOUBLE_EQ(r[0].Fraction, 0.5);
    EXPECT_EQ(r[1].PaymentMonth, 8);
    EXPECT_DOUBLE_EQ(r[1].Fraction, 0.5);
    // The entry holds negative amounts and the recoveries positive ones; together they give back
    // exactly what was taken off, with no grosz lost to rounding.
    EXPECT_EQ(RecoveryBaseTotal(r[0]) + RecoveryBaseTotal(r[1]), Money("1000"));
    EXPECT_EQ(RecoveryVatTotal(r[0]) + RecoveryVatTotal(r[1]), Money("230"));
    EXPECT_EQ(r[0].UnpaidAtCorrection, Money("1230"));

    // A payment on or before the 90th day lowers what was unpaid and restores nothing.
    const TBadDebtRecoveries early = BadDebtRecoveries(decrease, 4, Money("1230"), {{EncodeDate(2025, 5, 1), Money("615")}, {EncodeDate(2025, 7, 1), Money("205")}});
    ASSERT_EQ(early.size(), 1);
    EXPECT_EQ(early[0].UnpaidAtCorrection, Money("615"));
    // The fraction is measured against the 615 still unpaid at the correction, not the gross: 205
    // / 615 is one third, and a third of 230 is 76.67.
    EXPECT_DOUBLE_EQ(early[0].Fraction, 205.0 / 615.0);
    EXPECT_EQ(RecoveryVatTotal(early[0]), Money("76.67"));

    // Without a due date there is no 90th day to measure payments against, so the result is empty.
    decrease.Correction89aDueDate = 0;
    EXPECT_TRUE(BadDebtRecoveries(decrease, 4, Money("1230"), payments).isEmpty());
}

} // namespace
