/*
 * Checks how payroll, unpaid invoices, interest notes, depreciation, accruals, exchange
 * differences and car costs turn into corporate tax adjustments. A test fills one fake source,
 * hands it to a provider and compares the result, flattened to text, with an expected line.
 * Results are cumulative from 1 January to the end of the asked period, so the same data gives
 * different lines for period 3 and period 4. The provider registry is shared by the whole process,
 * so the tests that use it clear it first and unregister at the end. The closing tests cover the
 * adapter that turns labour costs into payroll items.
 */
#include "ledger/cit/uKrCitBookTaxRules.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitLaborCosts.h"
#include "ledger/cit/uKrCitPaymentRules.h"
#include "ledger/cit/uKrCitProviderSet.h"
#include "ledger/cit/uKrCitRepository.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Builds the year in memory. Company 7 and year 31 are arbitrary, but the helper test expects
// exactly these two numbers on the adjustments.
TKrYear Year2025(TKrFxTaxMethod AMethod = kfmTax)
{
    TKrYear y;
    InitKrYear(y, 7, D(2025, 1, 1), D(2025, 12, 31));
    y.Id = 31;
    y.FxTaxMethod = AMethod;
    return y;
}

// APeriod is the last month of a range that starts in January. The default today lies after the
// end of 2025, so a deadline within that year has passed unless a test gives an earlier day.
TKrCitProviderContext Period(int APeriod, TDateTime AToday = D(2026, 1, 15), TKrFxTaxMethod AMethod = kfmTax)
{
    return TKrCitProviderContext::Create(Year2025(AMethod), APeriod, false, AToday);
}

// Every source in one: the items it returns, what it was asked, and an optional failure.
class TFakeSources : public IKrCitPayrollSource,
                     public IKrCitUnpaidInvoiceSource,
                     public IKrCitInterestSource,
                     public IKrCitDepreciationSource,
                     public IKrCitAccrualSource,
                     public IKrCitFxSource,
                     public IKrCitVehicleSource {
public:
    TKrCitPayrollItems Payroll;
    TKrCitUnpaidInvoices Invoices;
    TKrCitInterestItems Notes;
    TKrCitDepreciationItems Depreciation;
    TKrCitAccrualItems Accruals;
    TKrCitFxItems Fx;
    TKrCitVehicleCosts Vehicles;
    // When not empty, a query throws EKrError with this text instead of returning its items.
    QString Failure;
    // Lets a test prove that a provider did not query its source at all.
    int Calls = 0;
    qint32 AskedCompany = 0;
    TDateTime AskedFrom = 0, AskedTo = 0;

    TKrCitPayrollItems GetPayrollItems(qint32 C, TDateTime F, TDateTime T) override { return Asked(C, F, T, Payroll); }
    TKrCitUnpaidInvoices GetUnpaidInvoices(qint32 C, TDateTime F, TDateTime T) override { return Asked(C, F, T, Invoices); }
    TKrCitInterestItems GetInterestNotes(qint32 C, TDateTime F, TDateTime T) override { return Asked(C, F, T, Notes); }
    TKrCitDepreciationItems GetDepreciation(qint32 C, TDateTime F, TDateTime T) override { return Asked(C, F, T, Depreciation); }
    TKrCitAccrualItems GetAccruals(qint32 C, TDateTime F, TDateTime T, bool) override { return Asked(C, F, T, Accruals); }
    // This query has no start date, so AskedFrom is set to 0 and only AskedTo tells something. The
    // second number and the flag are not recorded.
    TKrCitFxItems GetFxDifferences(qint32 C, qint32, TDateTime T, bool) override { return Asked(C, 0, T, Fx); }
    TKrCitVehicleCosts GetVehicleCosts(qint32 C, TDateTime F, TDateTime T) override { return Asked(C, F, T, Vehicles); }

private:
    // Common body of the getters. It returns the whole list whatever range was asked, so items
    // outside the period reach the provider and the tests show that the provider itself leaves
    // them out.
    template <typename T>
    T Asked(qint32 ACompany, TDateTime AFrom, TDateTime ATo, const T& AItems)
    {
        // The call is recorded before the failure is thrown, so a test can still see which company
        // was asked for after an exception.
        ++Calls;
        AskedCompany = ACompany;
        AskedFrom = AFrom;
        AskedTo = ATo;
        if (!Failure.isEmpty())
            throw EKrError(Failure);
        return AItems;
    }
};

// Flattens a list to "kind:period:amount" joined by bars, so one comparison checks the number of
// lines, their order, month and amount. A cost decrease of 1000 in April reads "Zmniejszenie
// kosztów:4:1000.00", and an empty list gives an empty string, equal to QString().
QString Kinds(const TKrCitAdjustments& AItems)
{
    QStringList r;
    for (const TKrCitAdjustment& a : AItems)
        r << QStringLiteral("%1:%2:%3").arg(KrCitAdjustmentKindCaption(a.Kind)).arg(a.PeriodNumber).arg(a.Amount.ToPlainString());
    return r.join(QStringLiteral(" | "));
}

// Zero stands for a missing date: APaid 0 is an unpaid item, ADue 0 one without a deadline.
// BookedDate is left alone, so the accrual month decides the period.
TKrCitPayrollItem Wages(TDateTime AMonth, TDateTime ADue, TDateTime APaid, const char* AAmount = "5000")
{
    TKrCitPayrollItem i;
    i.Kind = kpiWages;
    i.AccrualMonth = AMonth;
    i.DueDate = ADue;
    i.PaidAt = APaid;
    i.Amount = Zl(AAmount);
    i.Description = QStringLiteral("LP 1/2025 Jan Nowak");
    return i;
}

} // namespace

// Amounts use a decimal comma, two places and groups of three, and a half grosz rounds away from
// zero: -1234567.005 becomes -1 234 567,01. A zero date prints as a dash, and the time of day is
// dropped.
TEST(KrCitProviderTextTest, FormatsOfTheDescriptions)
{
    const struct {
        QString Got, Expected;
    } cases[] = {
        {TKrCitProvider::MoneyText(Zl("1234567.891")), QStringLiteral("1 234 567,89")},
        {TKrCitProvider::MoneyText(Zl("1234.5")), QStringLiteral("1 234,50")},
        {TKrCitProvider::MoneyText(Zl("-0.5")), QStringLiteral("-0,50")},
        {TKrCitProvider::MoneyText(Currency()), QStringLiteral("0,00")},
        {TKrCitProvider::MoneyText(Zl("-1234567.005")), QStringLiteral("-1 234 567,01")},
        {TKrCitProvider::PercentText(0.6667), QStringLiteral("66,67%")},
        {TKrCitProvider::PercentText(1), QStringLiteral("100,00%")},
        {TKrCitProvider::PercentText(0.75), QStringLiteral("75,00%")},
        {TKrCitProvider::DateText(0), QStringLiteral("-")},
        {TKrCitProvider::DateText(D(2025, 3, 5) + 0.75), QStringLiteral("2025-03-05")},
        {TKrCitProvider::MonthText(D(2025, 3, 31)), QStringLiteral("03/2025")},
        {TKrCitProvider::MonthText(D(2025, 11, 1)), QStringLiteral("11/2025")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected);
    // The group separator is the plain space, never the no-break one of the locale.
    EXPECT_FALSE(TKrCitProvider::MoneyText(Zl("1234567")).contains(QChar(0x00A0)));
    // Position 1 of "1 234 567,00" is the first separator. Expected descriptions are compared
    // character by character, so another kind of space would break them.
    EXPECT_EQ(TKrCitProvider::MoneyText(Zl("1234567")).at(1), QChar(0x0020));
}

TEST(KrCitProviderHelpersTest, AdjustmentsPaymentsAndPeriods)
{
    const TKrCitProviderContext march = Period(3);
    // Amounts are rounded to the grosz before they are added, halves away from zero, and a result
    // of zero adds nothing: 0.0049 becomes 0.00 and leaves the list empty, while 0.005 gives a
    // line of 0.01. A negative amount keeps its sign and its kind.
    const struct {
        const char* Amount;
        QString Expected;
    } rounding[] = {{"0.0049", QString()}, {"0.005", QStringLiteral("0.01")}, {"-0.005", QStringLiteral("-0.01")}, {"12.345", QStringLiteral("12.35")}};
    for (const auto& r : rounding) {
        TKrCitAdjustments got;
        AddCitProviderAdjustment(got, march, D(2025, 2, 10), kcaCostIncrease, Zl(r.Amount), QStringLiteral("x"), kisOperating);
        if (r.Expected.isEmpty()) {
            EXPECT_TRUE(got.isEmpty()) << r.Amount;
            continue;
        }
        // Has to stop the test here, because the next line reads the first element.
        ASSERT_EQ(got.size(), 1) << r.Amount;
        EXPECT_EQ(got[0].Amount.ToPlainString(), r.Expected);
    }

    // An adjustment without an income source (kisNone) falls back to operating income, while an
    // explicit kisCapitalGains, checked below, is kept.
    const TKrCitAdjustment a = NewCitProviderAdjustment(march, D(2025, 2, 10), kcaRevenueDecrease, Zl("10"), QStringLiteral("opis"), kisNone);
    EXPECT_EQ(a.CompanyId, 7);
    EXPECT_EQ(a.YearId, 31);
    EXPECT_EQ(a.PeriodNumber, 2);
    EXPECT_EQ(a.IncomeSource, kisOperating);
    // The helper leaves the origin as manual and the provider code empty; it does not know which
    // provider called it.
    EXPECT_EQ(a.Origin, kaoManual);
    EXPECT_TRUE(a.ProviderCode.isEmpty());
    // A date outside the range is moved to its nearest edge: December 2024 goes to period 1, and
    // July, asked for in March, goes to period 3. The adjustment therefore cannot fall outside the
    // cumulated months.
    EXPECT_EQ(NewCitProviderAdjustment(march, D(2024, 12, 1), kcaCostIncrease, Zl("1"), {}, kisCapitalGains).PeriodNumber, 1);
    EXPECT_EQ(NewCitProviderAdjustment(march, D(2025, 7, 1), kcaCostIncrease, Zl("1"), {}, kisCapitalGains).PeriodNumber, 3);
    EXPECT_EQ(NewCitProviderAdjustment(march, D(2025, 7, 1), kcaCostIncrease, Zl("1"), {}, kisCapitalGains).IncomeSource, kisCapitalGains);

    TKrCitPayments payments;
    // The payments are added out of date order and with times of day, to show that the helpers
    // depend on neither.
    AddCitPayment(payments, D(2025, 3, 2), Zl("30"));
    AddCitPayment(payments, D(2025, 3, 1) + 0.99, Zl("10"));
    AddCitPayment(payments, D(2025, 3, 1) + 0.25, Zl("-4"));
    AddCitPayment(payments, D(2025, 2, 1), Zl("5"));
    // Whole days are compared, so the payment made at 0.99 of 1 March counts on that day: 5 + 10 -
    // 4 = 11. The negative entry lowers the paid sum. One day later the 30 joins and gives 41.
    EXPECT_EQ(CitPaidUpTo(payments, D(2025, 3, 1)), Zl("11"));
    EXPECT_EQ(CitPaidUpTo(payments, D(2025, 3, 2) + 0.1), Zl("41"));
    const TKrCitPayments sorted = SortedCitPayments(payments);
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted[0].Amount, Zl("5"));
    EXPECT_EQ(sorted[1].Amount, Zl("10")); // the same day keeps its order, whatever the time
    EXPECT_EQ(sorted[2].Amount, Zl("-4"));
    EXPECT_EQ(sorted[3].Amount, Zl("30"));
}

// Wages paid after their deadline are a cost of the month of payment. The provider takes them out
// of the accrual month and puts them back on payment; when both fall within the range, the
// cumulative effect is nil and no line appears.
TEST(KrCitPayrollProviderTest, LateAndUnpaidWagesMoveBetweenMonths)
{
    const struct {
        const char* Name;
        TKrCitPayrollItem Item;
        // The first two cases differ only here. January wages paid on 5 March are missing from the
        // costs up to February, so period 2 shows a decrease in month 1; by period 3 they are back
        // and nothing is left to adjust.
        int Period;
        // Decides whether an unpaid item is overdue. With a deadline of 10 February there is no
        // adjustment on that day, and on 11 February the cost is taken out.
        TDateTime Today;
        // Empty means no adjustment. Wages of December 2024 paid late in January 2025 give an
        // increase only, as their decrease belongs to the previous year; an item without a
        // deadline, month or amount is skipped.
        QString Expected;
        QString Text;
    } cases[] = {
        {"paid late after the period", Wages(D(2025, 1, 15), D(2025, 2, 10), D(2025, 3, 5)), 2, D(2026, 1, 1),
         QStringLiteral("Zmniejszenie kosztów:1:5000.00"), QStringLiteral("wypłacone 2025-03-05 po terminie 2025-02-10")},
        {"paid late within the range", Wages(D(2025, 1, 15), D(2025, 2, 10), D(2025, 3, 5)), 3, D(2026, 1, 1), QString(), QString()},
        {"last year's wages paid late", Wages(D(2024, 12, 1), D(2025, 1, 10), D(2025, 1, 20)), 1, D(2026, 1, 1),
         QStringLiteral("Zwiększenie kosztów:1:5000.00"), QStringLiteral("(wynagrodzenie za 12/2024) - wypłacone 2025-01-20 po terminie 2025-01-10")},
        {"paid on the due day", Wages(D(2024, 12, 1), D(2025, 1, 10), D(2025, 1, 10) + 0.7), 1, D(2026, 1, 1), QString(), QString()},
        {"unpaid, deadline today", Wages(D(2025, 1, 15), D(2025, 2, 10), 0), 2, D(2025, 2, 10), QString(), QString()},
        {"unpaid and overdue", Wages(D(2025, 1, 15), D(2025, 2, 10), 0), 2, D(2025, 2, 11),
         QStringLiteral("Zmniejszenie kosztów:1:5000.00"), QStringLiteral("niewypłacone w terminie 2025-02-10; koszt w miesiącu wypłaty (art. 15 ust. 4g)")},
        {"no due date", Wages(D(2025, 1, 15), 0, 0), 2, D(2026, 1, 1), QString(), QString()},
        {"no month", Wages(0, D(2025, 2, 10), 0), 2, D(2026, 1, 1), QString(), QString()},
        {"no amount", Wages(D(2025, 1, 15), D(2025, 2, 10), 0, "0"), 2, D(2026, 1, 1), QString(), QString()},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<TFakeSources>();
        source->Payroll = {c.Item};
        TKrCitPayrollProvider provider(source);
        const TKrCitAdjustments got = provider.GetAdjustments(Period(c.Period, c.Today));
        EXPECT_EQ(Kinds(got), c.Expected) << c.Name;
        // An empty result has already failed the comparison above; the second condition only keeps
        // the access to the first element valid.
        if (!c.Text.isEmpty() && !got.isEmpty()) {
            EXPECT_TRUE(got[0].Description.contains(c.Text)) << c.Name << ": " << got[0].Description.toStdString();
        }
        // The source is asked from the start of the year even for period 2 or 3, because the
        // result is cumulative.
        EXPECT_EQ(source->AskedFrom, D(2025, 1, 1)) << c.Name;
    }

    // Contributions carry their own words; a booked date in another month than the accrual decides the book month.
    auto source = std::make_shared<TFakeSources>();
    TKrCitPayrollItem zus = Wages(D(2025, 1, 1), D(2025, 2, 17), 0, "812.40");
    zus.Kind = kpiContributions;
    // Accrued in January but booked in February: the decrease lands in period 2, where the books
    // hold the cost, while the description still names 01/2025.
    zus.BookedDate = D(2025, 2, 3);
    zus.Description = QStringLiteral("DRA 01/2025");
    source->Payroll = {zus};
    // The deadline of 17 February has passed by 1 March, so the unpaid item counts as overdue.
    const TKrCitAdjustments got = TKrCitPayrollProvider(source).GetAdjustments(Period(2, D(2025, 3, 1)));
    ASSERT_EQ(Kinds(got), QStringLiteral("Zmniejszenie kosztów:2:812.40"));
    EXPECT_EQ(got[0].Description, QStringLiteral("DRA 01/2025 (składki płatnika za 01/2025) - niewypłacone w terminie 2025-02-17; koszt w "
                                                 "miesiącu wypłaty (art. 15 ust. 4h)"));
}

// Once an invoice is 90 days overdue, its cost is reduced in proportion to the unpaid part of the
// gross, and each later payment restores its share. The cost date decides whether costs fall or,
// for a cost of an earlier year, revenue rises.
TEST(KrCitBadDebtProviderTest, ReductionNinetyDaysAfterTheDueDateAndItsRestoring)
{
    TKrCitUnpaidInvoice invoice;
    invoice.Number = QStringLiteral("FZ 12/2025");
    invoice.ContractorName = QStringLiteral("Beta sp. z o.o.");
    invoice.DueDate = D(2025, 1, 10);
    invoice.CostDate = D(2025, 1, 5);
    invoice.Gross = Zl("1230");
    invoice.CostAmount = Zl("1000");
    // Builds a new source and provider on each run, so a result depends only on the invoice and
    // the period.
    const auto run = [](const TKrCitUnpaidInvoice& AInvoice, int APeriod) {
        auto source = std::make_shared<TFakeSources>();
        source->Invoices = {AInvoice};
        return TKrCitBadDebtProvider(source).GetAdjustments(Period(APeriod));
    };
    // 21 days are left in January, then come 28 in February, 31 in March and 10 in April: 90 days
    // after 10 January is 10 April.
    EXPECT_EQ(TKrCitBadDebtProvider::ReductionDate(invoice), D(2025, 4, 10));
    // March ends before the 90th day, so nothing is reduced yet.
    EXPECT_EQ(Kinds(run(invoice, 3)), QString());
    const TKrCitAdjustments april = run(invoice, 4);
    ASSERT_EQ(Kinds(april), QStringLiteral("Zmniejszenie kosztów:4:1000.00"));
    EXPECT_EQ(april[0].Description, QStringLiteral("Faktura FZ 12/2025 Beta sp. z o.o. (termin 2025-01-10): niezapłacone 1 230,00 zł 90 dni po "
                                                   "terminie - zmniejszenie kosztów 1 000,00 zł (art. 15b ust. 1)"));

    TKrCitUnpaidInvoice paidLater = invoice;
    // The June payment is added before the May one, yet the restoring lines must come out by date.
    // Each pays 615 of 1230, half of the gross, and so restores 500 of the 1000 cost. In period 5
    // the June payment is still left out.
    AddCitPayment(paidLater.Payments, D(2025, 6, 10), Zl("615"));
    AddCitPayment(paidLater.Payments, D(2025, 5, 20), Zl("615"));
    EXPECT_EQ(Kinds(run(paidLater, 5)), QStringLiteral("Zmniejszenie kosztów:4:1000.00 | Zwiększenie kosztów:5:500.00"));
    EXPECT_EQ(Kinds(run(paidLater, 6)),
              QStringLiteral("Zmniejszenie kosztów:4:1000.00 | Zwiększenie kosztów:5:500.00 | Zwiększenie kosztów:6:500.00"));

    // Thirds that do not divide evenly: the last payment restores exactly what is left.
    TKrCitUnpaidInvoice thirds = invoice;
    thirds.Gross = Zl("300");
    thirds.CostAmount = Zl("100");
    for (const TDateTime day : {D(2025, 5, 1), D(2025, 5, 2), D(2025, 5, 3)})
        AddCitPayment(thirds.Payments, day, Zl("100"));
    // Restoring follows the cumulative share, not each payment on its own: after two payments
    // 66.67 is due and 33.33 has been given, so the second line is 33.34. The third brings the sum
    // to exactly 100, where three separately rounded thirds would give 99.99.
    EXPECT_EQ(Kinds(run(thirds, 5)), QStringLiteral("Zmniejszenie kosztów:4:100.00 | Zwiększenie kosztów:5:33.33 | Zwiększenie kosztów:5:33.34 | "
                                                    "Zwiększenie kosztów:5:33.33"));

    TKrCitUnpaidInvoice onTheDay = invoice;
    // A payment on the 90th day itself is in time, whatever the hour. Nothing is unpaid at that
    // point, so there is no reduction and later nothing to restore, even over the whole year.
    AddCitPayment(onTheDay.Payments, D(2025, 4, 10) + 0.9, Zl("1230"));
    EXPECT_EQ(Kinds(run(onTheDay, 12)), QString());

    TKrCitUnpaidInvoice lastYear = invoice;
    // The cost belongs to 2024, so the reduction raises the revenue of 2025 instead of lowering
    // its costs. 90 days after 31 December is 31 March, hence period 3, and the payment in May
    // comes back as a cost.
    lastYear.CostDate = D(2024, 12, 20);
    lastYear.DueDate = D(2024, 12, 31);
    lastYear.CostAmount = Zl("5000"); // above the gross: the share is 1
    AddCitPayment(lastYear.Payments, D(2025, 5, 5), Zl("1230"));
    const TKrCitAdjustments prior = run(lastYear, 5);
    // The cost of 5000 is limited to the gross of 1230, and both the reduction and its restoring
    // use the limited amount.
    ASSERT_EQ(Kinds(prior), QStringLiteral("Zwiększenie przychodów:3:1230.00 | Zwiększenie kosztów:5:1230.00"));
    EXPECT_TRUE(prior[0].Description.contains(QStringLiteral("zwiększenie przychodów (koszt z lat ubiegłych)")));

    // A reduction of an earlier year is not repeated; a payment in the year still restores.
    TKrCitUnpaidInvoice older = invoice;
    // 90 days after 1 September 2024 is 30 November 2024, so the reduction fell in the previous
    // year. Only the full payment of February 2025 shows, restoring the whole 1000.
    older.DueDate = D(2024, 9, 1);
    older.CostDate = D(2024, 8, 1);
    AddCitPayment(older.Payments, D(2025, 2, 1), Zl("1230"));
    EXPECT_EQ(Kinds(run(older, 2)), QStringLiteral("Zwiększenie kosztów:2:1000.00"));

    // The unpaid share is measured against the gross, so an invoice with a zero or negative gross
    // gives no adjustment.
    for (const char* gross : {"0", "-10"}) {
        TKrCitUnpaidInvoice bad = invoice;
        bad.Gross = Zl(gross);
        EXPECT_TRUE(run(bad, 12).isEmpty()) << gross;
    }
}

// A cost that comes later (write-offs, accrual months): what was charged by the 90th day goes with it, each
// later charge goes in its month at the unpaid share, and a payment brings back its share of what went.
TEST(KrCitBadDebtProviderTest, LaterCostsGoWhileUnpaidAndComeBackWithThePayments)
{
    // CostAmount is not set here, so what can be reduced comes from the later charges alone.
    TKrCitUnpaidInvoice invoice;
    invoice.Number = QStringLiteral("FZ 7/2025");
    invoice.DueDate = D(2025, 1, 10);
    invoice.CostDate = D(2025, 1, 5);
    invoice.Gross = Zl("1230");
    // Twelve charges of 100, each on the last day of its month, so January to March are charged
    // before the 90th day, 10 April, and the other nine after it.
    for (int month = 1; month <= 12; ++month)
        invoice.LaterCosts.append({D(2025, month, QDate(2025, month, 1).daysInMonth()), Zl("100"),
                                   QStringLiteral("odpis amortyzacyjny ST/1 za %1/2025").arg(month, 2, 10, QLatin1Char('0'))});
    const auto run = [](const TKrCitUnpaidInvoice& AInvoice, int APeriod) {
        auto source = std::make_shared<TFakeSources>();
        source->Invoices = {AInvoice};
        return TKrCitBadDebtProvider(source).GetAdjustments(Period(APeriod));
    };
    // Three charges are already in the costs, but the 90th day has not come, so none is taken out.
    EXPECT_EQ(Kinds(run(invoice, 3)), QString());
    // April has two lines: 300 for the charges of January to March, taken out together on the 90th
    // day, and 100 for the charge of 30 April. The months that follow give 100 each, so by
    // December the whole 1200 is out of the costs.
    const TKrCitAdjustments unpaid = run(invoice, 12);
    EXPECT_EQ(Kinds(unpaid), QStringLiteral("Zmniejszenie kosztów:4:300.00 | Zmniejszenie kosztów:4:100.00 | Zmniejszenie kosztów:5:100.00 | "
                                            "Zmniejszenie kosztów:6:100.00 | Zmniejszenie kosztów:7:100.00 | Zmniejszenie kosztów:8:100.00 | "
                                            "Zmniejszenie kosztów:9:100.00 | Zmniejszenie kosztów:10:100.00 | Zmniejszenie kosztów:11:100.00 | "
                                            "Zmniejszenie kosztów:12:100.00"));
    EXPECT_EQ(unpaid[0].Description,
              QStringLiteral("Faktura FZ 7/2025 (termin 2025-01-10): niezapłacone 1 230,00 zł 90 dni po terminie - zmniejszenie kosztów "
                             "300,00 zł z odpisów amortyzacyjnych i rozliczeń międzyokresowych ujętych w kosztach do tego dnia "
                             "(art. 15b ust. 1)"));
    EXPECT_EQ(unpaid[1].Description, QStringLiteral("Faktura FZ 7/2025: odpis amortyzacyjny ST/1 za 04/2025 100,00 zł ujęte w kosztach przy "
                                                    "niezapłaconych 1 230,00 zł - zmniejszenie kosztów 100,00 zł (art. 15b ust. 1)"));

    // Half paid on 20 June: half of the 500 taken back returns, the later write-offs go at half; the rest paid
    // on 10 September brings back all that is left and nothing goes after it.
    TKrCitUnpaidInvoice paid = invoice;
    // Again added in reverse order. Taken as they stand, the unpaid share would be wrong for the
    // summer charges.
    AddCitPayment(paid.Payments, D(2025, 9, 10), Zl("615"));
    AddCitPayment(paid.Payments, D(2025, 6, 20), Zl("615"));
    const TKrCitAdjustments year = run(paid, 12);
    // By 20 June 300 + 100 + 100 = 500 has been taken out and half of it, 250, returns. The
    // charges at the end of June, July and August then go at half, 50 each. In September 250 + 150
    // = 400 is still out and returns in full, and the charges from September on stay in the costs
    // because nothing is unpaid.
    EXPECT_EQ(Kinds(year), QStringLiteral("Zmniejszenie kosztów:4:300.00 | Zmniejszenie kosztów:4:100.00 | Zmniejszenie kosztów:5:100.00 | "
                                          "Zwiększenie kosztów:6:250.00 | Zmniejszenie kosztów:6:50.00 | Zmniejszenie kosztów:7:50.00 | "
                                          "Zmniejszenie kosztów:8:50.00 | Zwiększenie kosztów:9:400.00"));
    EXPECT_TRUE(year[3].Description.contains(QStringLiteral("zapłata 615,00 zł 2025-06-20 - zwiększenie kosztów o 250,00 zł")));
    // Increases minus decreases: 250 + 400 against 300 + 100 + 100 + 50 + 50 + 50. Once the
    // invoice is fully paid, nothing may be left over from rounding or sharing.
    Currency net;
    for (const TKrCitAdjustment& a : year)
        net += a.Kind == kcaCostIncrease ? a.Amount : -a.Amount;
    EXPECT_EQ(net, Currency());

    // Bought last year with its own deductible cost: last year's write-offs raise the revenue, this year's
    // lower the costs, and the booked cost keeps its own line.
    TKrCitUnpaidInvoice lastYear = invoice;
    lastYear.CostDate = D(2024, 12, 20);
    lastYear.DueDate = D(2024, 12, 31);
    lastYear.CostAmount = Zl("30");
    // One charge dated last year, one before and one after the 90th day, 31 March, and a negative
    // one, which gives no line at all.
    lastYear.LaterCosts = {{D(2024, 12, 31), Zl("100"), QStringLiteral("RMK Polisa za 12/2024")},
                           {D(2025, 1, 31), Zl("100"), QStringLiteral("RMK Polisa za 01/2025")},
                           {D(2025, 4, 30), Zl("100"), QStringLiteral("RMK Polisa za 04/2025")},
                           {D(2025, 5, 31), Zl("-5"), QStringLiteral("RMK Polisa za 05/2025")}};
    // The January charge lowers the costs and the December one raises the revenue, both in period
    // 3; the April charge goes in its own month. The invoice's own cost of 30 is not merged with
    // the December charge although both raise revenue, and it comes after the later charges.
    EXPECT_EQ(Kinds(run(lastYear, 12)), QStringLiteral("Zmniejszenie kosztów:3:100.00 | Zwiększenie przychodów:3:100.00 | "
                                                       "Zmniejszenie kosztów:4:100.00 | Zwiększenie przychodów:3:30.00"));
}

// For a received note booked this year, the part still unpaid at the end of the period is taken
// out of the costs. For an issued note, money received in the year is revenue, up to the amount of
// the note.
TEST(KrCitInterestProviderTest, InterestCountsOnlyWhenSettled)
{
    TKrCitInterestItem received;
    received.Number = QStringLiteral("NO 4/2025");
    received.ContractorName = QStringLiteral("Gamma");
    received.Received = true;
    received.BookedDate = D(2025, 3, 15);
    received.Amount = Zl("200");
    // Falls after March but within April, so the unpaid part is 200 in period 3 and 150 in period
    // 4. The decrease stays in the booking month, 3.
    AddCitPayment(received.Payments, D(2025, 4, 1), Zl("50"));

    TKrCitInterestItem issued;
    issued.Number = QStringLiteral("NW 9/2024");
    issued.ContractorName = QStringLiteral("Delta");
    issued.BookedDate = D(2024, 11, 20);
    issued.Amount = Zl("300");
    AddCitPayment(issued.Payments, D(2025, 2, 1), Zl("250"));
    // Added second but paid first. Of the 300, 100 was settled in 2024, so only 200 of the 250
    // received in February 2025 is revenue of this year. Counting the payments in list order would
    // use up the note the wrong way round.
    AddCitPayment(issued.Payments, D(2024, 12, 5), Zl("100"));

    TKrCitInterestItem future = received;
    // Booked after both tested periods. The fake source returns it anyway, so the provider has to
    // leave it out.
    future.BookedDate = D(2025, 5, 2);

    const auto run = [&](int APeriod) {
        auto source = std::make_shared<TFakeSources>();
        source->Notes = {received, issued, future};
        return TKrCitInterestProvider(source).GetAdjustments(Period(APeriod));
    };
    const TKrCitAdjustments march = run(3);
    ASSERT_EQ(Kinds(march), QStringLiteral("Zmniejszenie kosztów:3:200.00 | Zwiększenie przychodów:2:200.00"));
    EXPECT_EQ(march[0].Description, QStringLiteral("Nota odsetkowa otrzymana NO 4/2025 Gamma: odsetki 200,00 zł, zapłacono 0,00 zł - "
                                                   "niezapłacone nie są kosztem (art. 16 ust. 1 pkt 11)"));
    EXPECT_EQ(march[1].Description, QStringLiteral("Nota odsetkowa wystawiona NW 9/2024 Delta (ujęta 2024-11-20): otrzymano 200,00 zł 2025-02-01"));
    EXPECT_EQ(Kinds(run(4)), QStringLiteral("Zmniejszenie kosztów:3:150.00 | Zwiększenie przychodów:2:200.00"));
    // The received note is booked in March and the issued one gets its payment in February, so
    // January has nothing to adjust.
    EXPECT_EQ(Kinds(run(1)), QString());
}

// Sums tax and book depreciation per asset from the start of the year and gives one line for the
// difference, in the month of the asset's last row in range. Write-downs and their reversals get
// lines of their own.
TEST(KrCitDepreciationProviderTest, TaxAgainstBookPerAssetCumulatively)
{
    const auto item = [](TDateTime ADate, qint32 AId, const char* AName, const char* ABook, const char* ATax) {
        TKrCitDepreciationItem i;
        i.Date = ADate;
        i.AssetId = AId;
        i.AssetName = QString::fromUtf8(AName);
        i.BookAmount = Zl(ABook);
        i.TaxAmount = Zl(ATax);
        return i;
    };
    auto source = std::make_shared<TFakeSources>();
    // Tax and book amounts are both zero, so this asset shows that a write-down is reported
    // without any depreciation difference.
    TKrCitDepreciationItem impaired = item(D(2025, 2, 28), 3, "Wiertarka", "0", "0");
    impaired.Impairment = Zl("700");
    impaired.ImpairmentReversal = Zl("120");
    // Rows of asset 2 carry three different names, which shows that the id groups them. The row of
    // December 2024 lies outside the year; counted in, it would move the difference of asset 1 by
    // 5000.
    source->Depreciation = {item(D(2025, 1, 31), 1, "Tokarka", "1000", "800"),
                            item(D(2025, 1, 31), 2, "Koparka", "100", "150"),
                            item(D(2025, 3, 31), 2, "KOPARKA", "100", "150"),
                            item(D(2025, 2, 28), 2, "Koparka nowa", "100", "100"),
                            item(D(2024, 12, 31), 1, "Tokarka", "5000", "0"),
                            item(D(2025, 2, 28), 1, "Tokarka", "0", "0"),
                            impaired};
    TKrCitDepreciationProvider provider(source);
    const TKrCitAdjustments got = provider.GetAdjustments(Period(3));
    // Asset 1 gives 800 - 1000 = -200, placed in period 2 because its last row, though empty, is
    // from February. Asset 2 gives 400 - 300 = 100 in period 3. The difference keeps its sign
    // under the kind "increase", and the write-down lines follow after all the differences.
    EXPECT_EQ(Kinds(got), QStringLiteral("Zwiększenie kosztów:2:-200.00 | Zwiększenie kosztów:3:100.00 | Zmniejszenie kosztów:2:700.00 | "
                                         "Zmniejszenie przychodów:2:120.00"));
    EXPECT_EQ(got[0].Description, QStringLiteral("Tokarka: amortyzacja podatkowa 800,00 zł, bilansowa 1 000,00 zł (narastająco)"));
    EXPECT_EQ(got[2].Description, QStringLiteral("Wiertarka: odpis aktualizujący wartość 700,00 zł - nie jest kosztem uzyskania przychodów"));
    EXPECT_EQ(got[3].Description, QStringLiteral("Wiertarka: rozwiązanie odpisu aktualizującego 120,00 zł - nie jest przychodem podatkowym"));

    // The calculation books the negative increase as a decrease.
    TKrCitAdjustment normalized = got[0];
    normalized.Normalize();
    EXPECT_EQ(normalized.Kind, kcaCostDecrease);
    EXPECT_EQ(normalized.Amount, Zl("200"));
}

// Accrual schedules compare tax with book amounts cumulatively, much like depreciation. Exchange
// differences from valuation are taken out of revenue and costs, but only under the tax method.
TEST(KrCitAccrualAndFxProvidersTest, DifferencesOfSchedulesAndValuations)
{
    auto source = std::make_shared<TFakeSources>();
    const auto accrual = [](TDateTime ADate, qint32 AId, TKrCitAccrualKind AKind, const char* ABook, const char* ATax) {
        TKrCitAccrualItem i;
        i.Date = ADate;
        i.AccrualId = AId;
        i.Name = QStringLiteral("Ubezpieczenie floty");
        i.Kind = AKind;
        i.BookAmount = Zl(ABook);
        i.TaxAmount = Zl(ATax);
        return i;
    };
    // The cost and the revenue schedule share id 1 and must still stay apart. Costs give 0 - 1200
    // = -1200 in period 2, revenue 500 - 100 = 400 in period 1, and the April row is beyond the
    // period.
    source->Accruals = {accrual(D(2025, 1, 31), 1, kraCosts, "600", "0"), accrual(D(2025, 2, 28), 1, kraCosts, "600", "0"),
                        accrual(D(2025, 1, 31), 1, kraRevenues, "100", "500"), accrual(D(2025, 4, 30), 1, kraCosts, "600", "0")};
    const TKrCitAdjustments accruals = TKrCitAccrualProvider(source).GetAdjustments(Period(3));
    ASSERT_EQ(Kinds(accruals), QStringLiteral("Zwiększenie kosztów:2:-1200.00 | Zwiększenie przychodów:1:400.00"));
    EXPECT_EQ(accruals[0].Description,
              QStringLiteral("RMK Ubezpieczenie floty: koszt podatkowy 0,00 zł, w księgach 1 200,00 zł (narastająco)"));
    EXPECT_EQ(accruals[1].Description,
              QStringLiteral("RMP Ubezpieczenie floty: przychód podatkowy 500,00 zł, w księgach 100,00 zł (narastająco)"));

    const auto fx = [](TKrCitFxItemKind AKind, TDateTime ADate, const char* AGain, const char* ALoss) {
        TKrCitFxItem i;
        i.Kind = AKind;
        i.Date = ADate;
        i.DocumentNumber = QStringLiteral("RK 3/2025");
        i.Gain = Zl(AGain);
        i.Loss = Zl(ALoss);
        return i;
    };
    // The realized difference stays in the tax result and gives no line. The March valuation gives
    // two, 10 off the revenue and 4 off the costs; the loss of the January reversal comes off the
    // costs in period 1, and the April valuation is too late.
    source->Fx = {fx(kfiRealized, D(2025, 3, 10), "55", "0"), fx(kfiValuation, D(2025, 3, 31), "10", "4"),
                  fx(kfiReversal, D(2025, 1, 1), "0", "7.5"), fx(kfiValuation, D(2025, 4, 30), "99", "0")};
    TKrCitFxProvider provider(source);
    const TKrCitAdjustments got = provider.GetAdjustments(Period(3));
    ASSERT_EQ(Kinds(got), QStringLiteral("Zmniejszenie przychodów:3:10.00 | Zmniejszenie kosztów:3:4.00 | Zmniejszenie kosztów:1:7.50"));
    EXPECT_EQ(got[0].Description,
              QStringLiteral("RK 3/2025 wycena bilansowa: dodatnie różnice kursowe 10,00 zł - nie są przychodem przy metodzie podatkowej (art. 15a)"));
    EXPECT_EQ(got[2].Description, QStringLiteral("RK 3/2025 odwrócenie wyceny roku poprzedniego: ujemne różnice kursowe 7,50 zł - nie są "
                                                 "kosztem przy metodzie podatkowej (art. 15a)"));
    // The query ends on the last day of the asked period, not at the end of the year.
    EXPECT_EQ(source->AskedTo, D(2025, 3, 31));

    // The source has already served the accrual provider and the first exchange query, so the
    // count is compared with this value and not with zero.
    const int calls = source->Calls;
    // Under the accounting method valuation differences count for tax, so there is nothing to take
    // out, and the provider returns before it queries the source.
    EXPECT_TRUE(provider.GetAdjustments(Period(3, D(2026, 1, 1), kfmAccounting)).isEmpty());
    EXPECT_EQ(source->Calls, calls);
}

// Two limits apply: 25% of the costs of a car in mixed use, and for costs tied to the value of the
// car the part above limit / value. NonDeductible works on one cost; GetAdjustments sums the costs
// by vehicle and kind.
TEST(KrCitVehicleProviderTest, TheNonDeductiblePartOfCarCosts)
{
    const auto cost = [](TKrCitVehicleCostKind AKind, const char* AAmount, bool AMixed, const char* AValue, const char* ALimit = "150000") {
        TKrCitVehicleCost c;
        c.Date = D(2025, 2, 14);
        c.VehicleId = 4;
        c.VehicleName = QStringLiteral("Skoda WE 12345");
        c.Kind = AKind;
        c.Amount = Zl(AAmount);
        c.MixedUse = AMixed;
        c.VehicleValue = Zl(AValue);
        c.CostLimit = Zl(ALimit);
        return c;
    };
    // Insurance of 3000 at 150000 / 300000 leaves 1500; mixed use cuts that to 75%, 1125, so 1875
    // is excluded. The limits are chained, not added. The 25% of 0.03 is 0.0075, rounded to 0.01.
    // A limit of 0 means that no limit applies, and lease interest is not reduced even for a car
    // of 900000 in mixed use.
    const struct {
        TKrCitVehicleCost Cost;
        const char* Excluded;
    } parts[] = {
        {cost(kvcOperating, "1000", true, "80000"), "250"},
        {cost(kvcOperating, "1000", false, "80000"), "0"},
        {cost(kvcOperating, "0.03", true, "80000"), "0.01"},
        {cost(kvcInsurance, "3000", false, "300000"), "1500"},
        {cost(kvcInsurance, "3000", true, "300000"), "1875"},
        {cost(kvcInsurance, "3000", false, "350000"), "1714.29"}, // exactly 3000 x 3/7, not a rounded share
        {cost(kvcLeaseCapital, "2000", false, "200000"), "500"},
        {cost(kvcDepreciation, "2000", false, "100000"), "0"},
        {cost(kvcDepreciation, "2000", false, "300000", "0"), "0"},
        {cost(kvcLeaseInterest, "400", true, "900000"), "0"},
    };
    for (const auto& p : parts)
        EXPECT_EQ(TKrCitVehicleProvider::NonDeductible(p.Cost), Zl(p.Excluded))
            << KrCitVehicleCostKindText(p.Cost.Kind).toStdString() << " " << p.Cost.Amount.ToPlainString().toStdString();
    EXPECT_DOUBLE_EQ(TKrCitVehicleProvider::LimitShare(Zl("150000"), Zl("300000")), 0.5);
    // The share is capped at 1, so a car cheaper than the limit does not make more than the whole
    // cost deductible.
    EXPECT_DOUBLE_EQ(TKrCitVehicleProvider::LimitShare(Zl("150000"), Zl("100000")), 1);

    auto source = std::make_shared<TFakeSources>();
    // Same vehicle id and kind as the first cost, but a later month and a name in other letter
    // case. It must join the same line, which keeps the first spelling and moves to period 3.
    TKrCitVehicleCost later = cost(kvcInsurance, "1000", true, "300000");
    later.Date = D(2025, 3, 2);
    later.VehicleName = QStringLiteral("skoda we 12345");
    TKrCitVehicleCost outside = cost(kvcInsurance, "1000", true, "300000");
    outside.Date = D(2024, 12, 30);
    source->Vehicles = {cost(kvcInsurance, "3000", true, "300000"), cost(kvcOperating, "1000", false, "300000"),
                        cost(kvcLeaseInterest, "500", true, "300000"), later, outside, cost(kvcOperating, "200", true, "300000")};
    const TKrCitAdjustments got = TKrCitVehicleProvider(source).GetAdjustments(Period(3));
    // Insurance sums to 4000, of which 4000 x 0.5 x 0.75 = 1500 is deductible and 2500 is not. For
    // operating costs only the mixed-use 200 counts: the 1000 without mixed use excludes nothing,
    // so it stays out of both the 50 and the total in the description.
    ASSERT_EQ(Kinds(got), QStringLiteral("Zmniejszenie kosztów:3:2500.00 | Zmniejszenie kosztów:2:50.00"));
    EXPECT_EQ(got[0].Description, QStringLiteral("Skoda WE 12345 - ubezpieczenie AC / GAP 4 000,00 zł: nie jest kosztem 2 500,00 zł - ponad "
                                                 "proporcję 150 000 zł / wartość (50,00%) i 25% przy użytku mieszanym (art. 16 ust. 1 pkt 49)"));
    EXPECT_EQ(got[1].Description, QStringLiteral("Skoda WE 12345 - wydatki na używanie 200,00 zł: nie jest kosztem 50,00 zł - 25% przy "
                                                 "użytku mieszanym (art. 16 ust. 1 pkt 51)"));
}

TEST(KrCitProviderSetTest, ProvidersOfTheAssignedSourcesAndTheirRegistration)
{
    // The registry may still hold providers of an earlier test in the same process.
    ClearCitAdjustmentProviders();
    auto source = std::make_shared<TFakeSources>();
    TKrCitProviderSources sources;
    // Set before the payroll source on purpose: the providers come out in their fixed order,
    // payroll first, and sources that are not set are skipped.
    sources.Fx = source;
    sources.Payroll = source;
    const TKrCitAdjustmentProviders two = BuildCitProviders(sources);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]->Code(), QStringLiteral("PLACE"));
    EXPECT_EQ(two[1]->Code(), QStringLiteral("ROZNICE_KURSOWE"));

    // One object implements each of the seven interfaces, so it fits all the fields whatever their
    // order.
    TKrCitProviderSources all{source, source, source, source, source, source, source};
    const TKrCitAdjustmentProviders seven = BuildCitProviders(all);
    QStringList codes;
    for (const auto& p : seven)
        codes << p->Code();
    // The built order must equal the list of codes; the indexes in the table below depend on it.
    EXPECT_EQ(codes, CitProviderCodes());
    const struct {
        int Index;
        TKrCitAdjustmentOrigin Origin;
        const char* Name;
    } named[] = {{0, kaoPayroll, "Wynagrodzenia i składki wypłacone po terminie"},
                 {1, kaoBadDebt, "Faktury niezapłacone 90 dni po terminie (art. 15b)"},
                 {2, kaoFixedAssets, "Amortyzacja bilansowa a podatkowa, odpisy aktualizujące"},
                 {3, kaoAccruals, "Rozliczenia międzyokresowe (RMK, RMP)"},
                 {4, kaoFx, "Różnice kursowe z wyceny (metoda podatkowa)"},
                 {5, kaoVehicles, "Samochody osobowe: 25% wydatków, limity wartości"},
                 {6, kaoInterest, "Odsetki naliczone, a nieotrzymane lub niezapłacone"}};
    for (const auto& n : named) {
        EXPECT_EQ(seven[n.Index]->Origin(), n.Origin) << n.Index;
        EXPECT_EQ(seven[n.Index]->Name(), QString::fromUtf8(n.Name));
        EXPECT_FALSE(seven[n.Index]->Description().isEmpty());
    }

    // Nothing is registered at this point, and unregistering must still be harmless.
    EXPECT_NO_THROW(UnregisterCitProviders());
    RegisterCitProviders(all);
    const TKrCitAdjustmentProviders first = CitAdjustmentProviders();
    // A second registration replaces the first one: still seven providers, not fourteen, one for
    // each code.
    RegisterCitProviders(all);
    const TKrCitAdjustmentProviders second = CitAdjustmentProviders();
    ASSERT_EQ(second.size(), 7u);
    for (const auto& p : second) {
        EXPECT_EQ(CitProviderCodes().count(p->Code()), 1);
        // The list taken after the first registration keeps the old providers alive, so a new one
        // cannot reuse an old address and an equal pointer would really mean the same object.
        for (const auto& old : first)
            EXPECT_NE(p.get(), old.get()) << p->Code().toStdString();
    }
    UnregisterCitProviders();
    EXPECT_TRUE(CitAdjustmentProviders().empty());
}

// The constructors check their source at once, so a missing one is reported with a readable
// message when the object is created and not at the first query.
TEST(KrCitProviderSetTest, AMissingSourceIsRefused)
{
    const struct {
        // The construction is wrapped in a function so that the exception arises inside MessageOf,
        // which returns its text for the comparison.
        std::function<void()> Create;
        const char* Message;
    } cases[] = {
        {[] { TKrCitPayrollProvider p(nullptr); }, "Korekty płac wymagają źródła danych płac."},
        {[] { TKrCitBadDebtProvider p(nullptr); }, "Korekty z art. 15b wymagają źródła zobowiązań z faktur."},
        {[] { TKrCitDepreciationProvider p(nullptr); }, "Korekty amortyzacji wymagają źródła planów amortyzacji."},
        {[] { TKrCitAccrualProvider p(nullptr); }, "Korekty RMK wymagają źródła rozliczeń międzyokresowych."},
        {[] { TKrCitFxProvider p(nullptr); }, "Korekty różnic kursowych wymagają źródła różnic kursowych."},
        {[] { TKrCitVehicleProvider p(nullptr); }, "Korekty wydatków na samochody wymagają źródła wydatków."},
        {[] { TKrCitInterestProvider p(nullptr); }, "Korekty odsetek wymagają źródła not odsetkowych."},
        {[] { TKrCitLaborCostPayrollSource p(nullptr); }, "Korekty płac wymagają źródła kosztów pracy."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EArgumentNilException>(c.Create), QString::fromUtf8(c.Message));
}

TEST(KrCitProviderSetTest, TheCalculationNamesAFailingRegisteredProvider)
{
    TSignedInAdmin signedIn;
    // Declared before the repositories that hold pointers to its connection, and so destroyed
    // after them.
    TTestDatabase db;
    TCompanyRepository companies{&db.Connection()};
    TKrRepository books{&db.Connection(), &companies};
    TKrCitRepository cit{&books};
    cit.CreateSchema();
    TKrYear year;
    InitKrYear(year, db.AddCompany(QStringLiteral("Alfa")), D(2025, 1, 1), D(2025, 12, 31));
    // The calculation gets only the id of the year, so the year has to be stored first.
    books.CreateYear(year, QStringLiteral("test"));

    // Supplies no turnovers, so the calculation gets past this source and meets the failing
    // provider.
    class TNoTurnovers : public IKrTurnoverSource {
    public:
        TKrTurnovers GetTurnovers(qint32, qint32, int, int, bool) override { return {}; }
    };
    auto source = std::make_shared<TFakeSources>();
    source->Failure = QStringLiteral("Brak tabeli list płac.");
    TKrCitProviderSources sources;
    sources.Payroll = source;
    ClearCitAdjustmentProviders();
    RegisterCitProviders(sources);
    TKrCitCalculator calculator{&books, &cit, std::make_shared<TNoTurnovers>()};
    // A fixed clock keeps the result independent of the day on which the test runs.
    calculator.SetClock([] { return D(2026, 1, 15); });
    // The source throws a plain EKrError; the calculation must turn it into EKrCitError and put
    // the provider's name before the original text, so that the user can tell which automatic
    // adjustment failed.
    EXPECT_EQ(MessageOf<EKrCitError>([&] { calculator.CalculateYear(year.Id, false); }),
              QStringLiteral("Korekty automatyczne „Wynagrodzenia i składki wypłacone po terminie”: Brak tabeli list płac."));
    // The fake records the company before it throws, which proves that the error came from a query
    // for the right company.
    EXPECT_EQ(source->AskedCompany, year.CompanyId);
    // Without this the failing source would stay registered and break later calculations in the
    // same process.
    UnregisterCitProviders();
}

namespace {

// Returns its costs whatever range is asked and keeps the range, so the test can check how far
// back the adapter looks.
class TFakeLaborCosts : public IKrLaborCostSource {
public:
    TKrLaborCosts Costs;
    TDateTime AskedFrom = 0, AskedTo = 0;
    TKrLaborCosts GetLaborCosts(qint32, TDateTime AFrom, TDateTime ATo) override
    {
        AskedFrom = AFrom;
        AskedTo = ATo;
        return Costs;
    }
};

TKrLaborCost Cost(const char* AAmount, const char* APaid, TDateTime APaidDate)
{
    TKrLaborCost c;
    c.Kind = klcWages;
    c.Number = QStringLiteral("LP 2/2025");
    c.Year = 2025;
    c.Month = 1;
    // Half a day is added on purpose: the adapter has to cut the time, or a payment made on the
    // due day could look early or late.
    c.DueDate = D(2025, 2, 10) + 0.5;
    // Needed for any result, since a cost whose payment is not known gives no payroll items.
    c.PaymentKnown = true;
    c.PaidDate = APaidDate;
    c.Amount = Zl(AAmount);
    c.PaidAmount = Zl(APaid);
    return c;
}

} // namespace

// The adapter splits a partly paid cost in two, because a payroll item is either paid on a date or
// unpaid. The provider can then judge each part against the deadline.
TEST(KrCitLaborCostPayrollSourceTest, CostsBecomePaidAndUnpaidItems)
{
    // Of 1000 due, 600 is paid on 12 February and 400 is not. Both dates lose their time of day,
    // the accrual date becomes the last day of January, and only the unpaid part gets the suffix
    // in its description.
    const TKrCitPayrollItems split = TKrCitLaborCostPayrollSource::ItemsOf(Cost("1000", "600", D(2025, 2, 12) + 0.3));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0].Amount, Zl("600"));
    EXPECT_EQ(split[0].PaidAt, D(2025, 2, 12));
    EXPECT_EQ(split[0].DueDate, D(2025, 2, 10));
    EXPECT_EQ(split[0].AccrualMonth, D(2025, 1, 31));
    EXPECT_EQ(split[0].Kind, kpiWages);
    EXPECT_EQ(split[0].Description, QStringLiteral("LP 2/2025 Wynagrodzenia (lista płac)"));
    EXPECT_EQ(split[1].Amount, Zl("400"));
    EXPECT_EQ(split[1].PaidAt, 0);
    EXPECT_TRUE(split[1].Description.endsWith(QStringLiteral(" - część niewypłacona")));

    // The paid amount is capped at the cost: 1200 against 1000 gives one item of 1000 and no
    // negative rest.
    const TKrCitPayrollItems over = TKrCitLaborCostPayrollSource::ItemsOf(Cost("1000", "1200", D(2025, 2, 12)));
    ASSERT_EQ(over.size(), 1);
    EXPECT_EQ(over[0].Amount, Zl("1000"));

    // Entirely unpaid, so there is one item without the suffix for a part. The employer's PPK
    // payment counts as a contribution, and a person's name takes the place of the kind in the
    // description.
    TKrLaborCost bill = Cost("800", "0", 0);
    bill.Kind = klcPpkEmployer;
    bill.PersonName = QStringLiteral("Anna Kowal");
    const TKrCitPayrollItems unpaid = TKrCitLaborCostPayrollSource::ItemsOf(bill);
    ASSERT_EQ(unpaid.size(), 1);
    EXPECT_EQ(unpaid[0].Kind, kpiContributions);
    EXPECT_EQ(unpaid[0].PaidAt, 0);
    EXPECT_EQ(unpaid[0].Description, QStringLiteral("LP 2/2025 Anna Kowal"));

    // Each change alone is enough to drop the cost: unknown payment, no deadline, no amount, or a
    // month or year that makes no valid date.
    const std::function<void(TKrLaborCost&)> none[] = {
        [](TKrLaborCost& c) { c.PaymentKnown = false; }, [](TKrLaborCost& c) { c.DueDate = 0; },
        [](TKrLaborCost& c) { c.Amount = Currency(); }, [](TKrLaborCost& c) { c.Month = 13; }, [](TKrLaborCost& c) { c.Year = 1899; }};
    for (const auto& change : none) {
        TKrLaborCost c = Cost("1000", "1000", D(2025, 2, 1));
        change(c);
        EXPECT_TRUE(TKrCitLaborCostPayrollSource::ItemsOf(c).isEmpty());
    }

    auto costs = std::make_shared<TFakeLaborCosts>();
    costs->Costs = {Cost("1000", "600", D(2025, 2, 12)), Cost("300", "300", D(2025, 3, 1))};
    TKrCitLaborCostPayrollSource adapter(costs);
    // The partly paid cost gives two items and the fully paid one a single item, three in all.
    EXPECT_EQ(adapter.GetPayrollItems(1, D(2025, 3, 15), D(2025, 3, 31)).size(), 3);
    // The start moves to the first day of the month and a year back, from 15 March 2025 to 1 March
    // 2024. Wages accrued before the asked range but paid late within it would otherwise be
    // missed; the end date is passed on unchanged.
    EXPECT_EQ(costs->AskedFrom, D(2024, 3, 1));
    EXPECT_EQ(costs->AskedTo, D(2025, 3, 31));
}

TEST(KrLaborCostTest, KindTextsAndMonthEnd)
{
    TKrLaborCost c;
    // Pay under a civil contract counts as wages like the payroll list; the payer's contributions
    // and PPK payments do not. The adapter's split into wages and contributions matches this.
    const struct {
        TKrLaborCostKind Kind;
        const char* Text;
        bool Wages;
    } kinds[] = {{klcWages, "Wynagrodzenia (lista płac)", true},
                 {klcContractWages, "Wynagrodzenie z umowy cywilnoprawnej", true},
                 {klcPayerContributions, "Składki płatnika (ZUS, FP, FS, FGŚP, FEP)", false},
                 {klcPpkEmployer, "Wpłaty PPK pracodawcy", false}};
    for (const auto& k : kinds) {
        c.Kind = k.Kind;
        EXPECT_EQ(c.KindText(), QString::fromUtf8(k.Text));
        EXPECT_EQ(c.IsWages(), k.Wages);
    }
    c.Year = 2024;
    c.Month = 2;
    // The month end follows the calendar, so February of the leap year 2024 has 29 days. An
    // invalid month gives 0, the value used for a missing date, and not an exception.
    EXPECT_EQ(c.MonthEnd(), D(2024, 2, 29));
    c.Month = 0;
    EXPECT_EQ(c.MonthEnd(), 0);
}
