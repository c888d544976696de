/*
 * Tests how labor costs are gathered from payroll lists, contract bills and monthly payer
 * contributions, and how their due and paid dates are set. Payroll data comes from an in-memory
 * fixture whose callbacks also record what the source asked for, while bank transfers live in a
 * real test database. The source takes the callbacks, picks the costs of a month range and looks
 * up payments, either through a function set by the test or from the stored transfers. Some
 * results are then passed on through the payroll adapter. Date rules and the refusal of incomplete
 * callbacks have tests of their own.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "ledger/links/uKrContractBillSource.h"
#include "ledger/links/uKrLinkLaborCosts.h"
#include "ledger/links/uKrPayrollSource.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TDateTime Day(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
Currency Pln(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A payment date of 0 stands for a list with no payment date yet. Lists are approved unless the
// last argument says otherwise, and drafts must not become costs.
TPayroll List(qint32 AId, const char* ANumber, int AYear, int AMonth, TDateTime APaid, bool AApproved = true)
{
    TPayroll p;
    p.Id = AId;
    p.CompanyId = 1;
    p.Number = QString::fromLatin1(ANumber);
    p.Year = AYear;
    p.Month = AMonth;
    p.PaymentDate = APaid;
    p.Status = AApproved ? TPayrollStatus::prsApproved : TPayrollStatus::prsDraft;
    return p;
}

TPayrollItem Item(const char* AGross, const char* APpkEmployer = "0", const char* ABenefit = "0")
{
    TPayrollItem i;
    i.Gross = Pln(AGross);
    i.PpkEmployer = Pln(APpkEmployer);
    // A zero benefit adds no component at all, so a plain item has an empty component list.
    if (!Pln(ABenefit).IsZero()) {
        TPayComponent c;
        c.Kind = TPayComponentKind::pckBenefit;
        c.Amount = Pln(ABenefit);
        i.Components.append(c);
    }
    return i;
}

// An APeriodTo of 0 leaves the bill without a period end, and its month then comes from the
// payment date. PersonId is 40 plus the bill's id, so bill 1 belongs to person 41.
TContractBill Bill(qint32 AId, const char* ANumber, TDateTime APaid, TDateTime APeriodTo, const char* AGross, bool AApproved = true)
{
    TContractBill b;
    b.Id = AId;
    b.Number = QString::fromLatin1(ANumber);
    b.PaymentDate = APaid;
    b.PeriodTo = APeriodTo;
    b.Gross = Pln(AGross);
    b.Status = AApproved ? cbsApproved : cbsDraft;
    b.PersonId = 40 + AId;
    b.PersonName = QStringLiteral("Anna Kowal");
    b.ContractNumber = QStringLiteral("UZ/1/2025");
    return b;
}

// The payroll storage as fixtures: lists, items, bills by payment year, contributions by month.
struct TLaborFixture {
    TPayrolls Lists;
    std::map<qint32, TPayrollItems> Items;
    TContractBills Bills;
    std::map<int, TKrLaborZusTotals> Contributions; // year x 100 + month
    TContractPayerSettings Settings = NewContractPayerSettings(1);
    // The years and month ranges the source asked for, in call order, so that tests can check how
    // it reads and not just what it returns.
    QList<int> BillYears;
    QStringList ContributionRanges;

    TKrLaborCostReads Reads(TDbConnection& AConnection)
    {
        // The callbacks capture this and read the fields at the time of the call. The fixture must
        // therefore outlive the source, and a test may still change its data after the source is
        // built.
        TKrLaborCostReads r;
        // Both dates must arrive as 0: the source asks for the lists without date limits and picks
        // the months itself.
        r.Payrolls = [this](qint32, TDateTime AFrom, TDateTime ATo) {
            EXPECT_EQ(AFrom, 0);
            EXPECT_EQ(ATo, 0);
            return Lists;
        };
        // An id with no items set gives an empty list, because operator[] on a map inserts a
        // default entry.
        r.Items = [this](qint32 AId) { return Items[AId]; };
        r.BillsOfYear = [this](qint32, int AYear) {
            BillYears << AYear;
            TContractBills result;
            // Bills are handed out by the year of payment, not by the month they belong to. A
            // December bill paid in January is therefore found under the next year.
            for (const TContractBill& b : Bills)
                if (ToQDate(b.PaymentDate).year() == AYear)
                    result << b;
            return result;
        };
        r.PayerSettings = [this](qint32) { return Settings; };
        r.PayerContributions = [this](qint32, int AYear, int AFromMonth, int AToMonth) {
            ContributionRanges << QStringLiteral("%1 %2-%3").arg(AYear).arg(AFromMonth).arg(AToMonth);
            QList<TKrLaborZusTotals> result;
            // Gives one entry per month, in month order. Months without data come back as default
            // totals, so positions still match the range.
            for (int month = AFromMonth; month <= AToMonth; ++month)
                result << Contributions[AYear * 100 + month];
            return result;
        };
        r.Connection = &AConnection;
        return r;
    }
};

// Writes each cost as one line of text, so a whole result can be compared at once, order included.
// The kind is printed as its number: 0 for list wages, 1 for a bill, 2 for payer contributions and
// 3 for employer PPK. A paid date of 0 is shown as unpaid.
QString Listed(const TKrLaborCosts& ACosts)
{
    QStringList r;
    for (const TKrLaborCost& c : ACosts)
        r << QStringLiteral("%1 %2/%3 %4 due %5 %6 %7")
                 .arg(static_cast<int>(c.Kind))
                 .arg(c.Month)
                 .arg(c.Year)
                 .arg(c.Amount.ToPlainString())
                 .arg(ToQDate(c.DueDate).toString(Qt::ISODate))
                 .arg(c.PaymentKnown ? QStringLiteral("known") : QStringLiteral("unknown"))
                 .arg(c.PaidDate != 0 ? ToQDate(c.PaidDate).toString(Qt::ISODate) : QStringLiteral("unpaid"));
    return r.join(QStringLiteral("\n"));
}

} // namespace

TEST(KrPayrollDatesTest, WorkingDaysDeadlinesAndTheMonthOfABill)
{
    // A time of day is dropped, so Friday 14 March at 0.6 of the day stays that Friday.
    // Contributions fall due on the 15th of the next month, moved forward past days off, and
    // December's run into the next year. A bill belongs to the month of its period end, else to
    // that of its payment, and with neither date the result is 0.
    const struct {
        TDateTime Got, Expected;
    } days[] = {
        {KrPayrollNextWorkingDay(Day(2025, 3, 14) + 0.6), Day(2025, 3, 14)},
        {KrPayrollNextWorkingDay(Day(2025, 3, 15)), Day(2025, 3, 17)},  // Saturday
        {KrPayrollNextWorkingDay(Day(2025, 11, 11)), Day(2025, 11, 12)}, // Independence Day
        {KrPayrollZusDeadline(2025, 3), Day(2025, 4, 15)},
        {KrPayrollZusDeadline(2025, 7), Day(2025, 8, 18)},  // the 15th a holiday, then a weekend
        {KrPayrollZusDeadline(2025, 12), Day(2026, 1, 15)},
        {TKrContractBillSource::DueMonthOf(Bill(1, "R 1", Day(2025, 1, 5) + 0.5, Day(2024, 12, 31) + 0.5, "1")), Day(2024, 12, 31)},
        {TKrContractBillSource::DueMonthOf(Bill(1, "R 1", Day(2025, 1, 5) + 0.5, 0, "1")), Day(2025, 1, 5)},
        {TKrContractBillSource::DueMonthOf(Bill(1, "R 1", 0, 0, "1")), 0},
    };
    for (const auto& d : days)
        EXPECT_EQ(d.Got, d.Expected) << ToQDate(d.Expected).toString(Qt::ISODate).toStdString();

    TContractPayerSettings s = NewContractPayerSettings(1);
    // Pay day 0 means the last day of the month. A deadline on a day off moves back, unlike the
    // contribution deadline: Saturday 5 April becomes Friday the 4th. A pay day in the next month
    // is capped at the 10th, so 15 gives 10 April.
    const struct {
        int PayDay;
        bool NextMonth;
        TDateTime Deadline;
    } deadlines[] = {{28, false, Day(2025, 3, 28)}, {0, false, Day(2025, 3, 31)}, {5, true, Day(2025, 4, 4)} /* the 5th a Saturday */, {15, true, Day(2025, 4, 10)}};
    for (const auto& d : deadlines) {
        s.PayDay = d.PayDay;
        s.PayNextMonth = d.NextMonth;
        EXPECT_EQ(TKrPayrollSource::WagesDeadline(s, 2025, 3), d.Deadline) << d.PayDay;
    }

    // Wages are gross less benefits, never below zero: 6000 - 450.5 = 5549.5, while 300 - 450
    // gives 0.
    const struct {
        TPayrollItem Item;
        const char* Wages;
    } amounts[] = {{Item("6000", "0", "450.5"), "5549.5"}, {Item("300", "0", "450"), "0"}, {Item("5000"), "5000"}};
    for (const auto& a : amounts)
        EXPECT_EQ(TKrPayrollSource::PersonAmounts(a.Item).Wages, Pln(a.Wages));
    // The parental top-up counts as a benefit along with the maternity component: 250 + 1000 =
    // 1250, which leaves 4000 - 1250 = 2750 of wages.
    TPayrollItem parental = Item("4000");
    parental.ParentalTopUp = Pln("250");
    TPayComponent maternity;
    maternity.Kind = TPayComponentKind::pckMaternity;
    maternity.Amount = Pln("1000");
    parental.Components << maternity;
    EXPECT_EQ(TKrPayrollSource::PersonAmounts(parental).Benefits, Pln("1250"));
    EXPECT_EQ(TKrPayrollSource::PersonAmounts(parental).Wages, Pln("2750"));
}

// The database supplies a company and the transfers table, while lists, bills and contributions
// come from Fixture.
class KrLaborCostSourceTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        // The transfer migrations must be registered before Migrate runs, or the table
        // SaveTransfer needs would be missing.
        RegisterTransferMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        Company = Db.AddCompany();
        // Wages are due on the 10th of the following month in these tests, so March's fall due on
        // 10 April.
        Fixture.Settings.PayDay = 10;
        Fixture.Settings.PayNextMonth = true;
    }
    // Stores a transfer that differs between calls in notes, status and day. The amount is always
    // 100 and matches none of the expected costs, so a payment has to be recognised by its notes.
    void Transfer(const QString& ANotes, TTransferStatus AStatus, TDateTime ADay)
    {
        TTransfer t;
        InitTransfer(t, Company, ADay);
        t.Status = AStatus;
        t.PayerAccount = QStringLiteral("61109010140000071219812874");
        t.RecipientName = QStringLiteral("ZUS");
        t.RecipientAccount = QStringLiteral("10105000997603123456789123");
        t.Amount = Pln("100");
        t.Title = QStringLiteral("Składki");
        t.Notes = ANotes;
        Transfers.SaveTransfer(t);
    }
    TSignedInAdmin SignedIn;
    TTransferRepository Transfers{&Db.Connection()};
    TLaborFixture Fixture;
    int Company = 0;
};

TEST_F(KrLaborCostSourceTest, ListsBillsAndContributionsOfTheMonthRange)
{
    // List 4 is a draft and list 5 belongs to December, so neither gives a cost, although list 5
    // was paid inside the range. List 3 has no payment date: its wages are listed as unknown and
    // its 45 of PPK is left out. List 6 is all benefit, 200 - 200 = 0, so just its PPK of 12
    // remains.
    Fixture.Lists = {List(1, "LP 3/2025", 2025, 3, Day(2025, 4, 8) + 0.4), List(2, "LP 2/2025", 2025, 2, Day(2025, 3, 10)),
                     List(3, "LP 1/2025", 2025, 1, 0), List(4, "LP 3a/2025", 2025, 3, Day(2025, 4, 8), false),
                     List(5, "LP 12/2024", 2024, 12, Day(2025, 1, 10)), List(6, "lp 3b/2025", 2025, 3, Day(2025, 5, 30))};
    Fixture.Items[1] = {Item("5000", "75"), Item("4000", "60", "1000")};
    Fixture.Items[2] = {Item("5000")};
    Fixture.Items[3] = {Item("3000", "45")};
    Fixture.Items[4] = {Item("7000")};
    Fixture.Items[6] = {Item("200", "12", "200")};
    // Bill 1 is paid in February but counts for January by its period end. Bill 2 is listed even
    // with a gross of zero. Bill 3 is a draft and bill 4 falls in April, so both drop out.
    Fixture.Bills = {Bill(1, "R 1/2025", Day(2025, 2, 5), Day(2025, 1, 31), "1200"), Bill(2, "R 2/2025", Day(2025, 3, 20), 0, "0"),
                     Bill(3, "R 3/2025", Day(2025, 3, 21), 0, "900", false), Bill(4, "R 9/2025", Day(2025, 4, 3), 0, "700")};
    Fixture.Bills[0].PpkEmployer = Pln("18");
    Fixture.Contributions[202502].PensionPayer = Pln("500");
    Fixture.Contributions[202502].Fep = Pln("5.5");
    // March contributions that add up to zero must give no cost, unlike a bill of zero.
    Fixture.Contributions[202503].Accident = Pln("0");

    TKrLaborCostSource source(Fixture.Reads(Db.Connection()));
    // Stands in for the search through transfers. PPK is asked about under the month in which the
    // list was paid, so the March list paid in April finds 14 April. Returning true with a date of
    // 0 means known but unpaid.
    source.SetPaymentLookup([](qint32, TKrLaborCostKind AKind, int AYear, int AMonth, TDateTime& APaid) {
        APaid = AKind == klcPpkEmployer && AYear == 2025 && AMonth == 4 ? Day(2025, 4, 14) : 0;
        return AKind == klcPpkEmployer || AMonth == 2;
    });
    const TKrLaborCosts costs = source.GetLaborCosts(Company, Day(2025, 1, 1), Day(2025, 3, 31));
    // Costs go by month and then by kind. List 1 gives 5000 + 4000 - 1000 = 8000.00 of wages and
    // 75 + 60 = 135.00 of PPK. PPK falls due on the 15th of the month after payment: list 6, paid
    // on 30 May, would be due on Sunday 15 June and moves to the 16th.
    EXPECT_EQ(Listed(costs), QStringLiteral("0 1/2025 3000.00 due 2025-02-10 unknown unpaid\n"
                                            "1 1/2025 1200.00 due 2025-02-05 known 2025-02-05\n"
                                            "3 1/2025 18.00 due 2025-03-17 known unpaid\n"
                                            "0 2/2025 5000.00 due 2025-03-10 known 2025-03-10\n"
                                            "2 2/2025 505.50 due 2025-03-17 known unpaid\n"
                                            "0 3/2025 8000.00 due 2025-04-10 known 2025-04-08\n"
                                            "1 3/2025 0.00 due 2025-03-20 known 2025-03-20\n"
                                            "3 3/2025 135.00 due 2025-05-15 known 2025-04-14\n"
                                            "3 3/2025 12.00 due 2025-06-16 known unpaid"));
    ASSERT_EQ(costs.size(), 9);
    const TKrLaborCost& march = costs[5];
    EXPECT_EQ(march.Source, kskPayroll);
    EXPECT_EQ(march.SourceId, 1);
    EXPECT_EQ(march.PaidAmount, march.Amount);
    EXPECT_EQ(march.Description, QStringLiteral("Wynagrodzenia - lista płac LP 3/2025 za 03.2025"));
    EXPECT_EQ(costs[0].PaidAmount, Currency());
    EXPECT_EQ(costs[7].Description, QStringLiteral("Wpłaty PPK pracodawcy - lista płac LP 3/2025 za 03.2025"));
    EXPECT_EQ(costs[7].PaidAmount, Pln("135"));
    EXPECT_EQ(costs[1].Source, kskContractBill);
    EXPECT_EQ(costs[1].PersonId, 41);
    EXPECT_EQ(costs[1].Description, QStringLiteral("Wynagrodzenie - rachunek R 1/2025 do umowy UZ/1/2025 (Anna Kowal)"));
    EXPECT_EQ(costs[2].Description, QStringLiteral("Wpłaty PPK podmiotu zatrudniającego - rachunek R 1/2025 (Anna Kowal)"));
    EXPECT_EQ(costs[4].Source, kskZus);
    EXPECT_EQ(costs[4].SourceId, 202502);
    EXPECT_EQ(costs[4].Number, QStringLiteral("DRA 02/2025"));
    EXPECT_EQ(costs[4].Description, QStringLiteral("Składki płatnika (ZUS, FP, FS, FGŚP, FEP) - DRA za 02.2025"));
    // The years on either side of the range are read too, since a bill's payment year can differ
    // from the year it belongs to.
    EXPECT_EQ(Fixture.BillYears, (QList<int>{2024, 2025, 2026}));
    EXPECT_EQ(Fixture.ContributionRanges, QStringList{QStringLiteral("2025 1-3")}) << "the range's months asked together";

    // A missing start date or a range that ends before it starts gives an empty result, not an
    // error.
    EXPECT_TRUE(source.GetLaborCosts(Company, 0, Day(2025, 3, 31)).isEmpty());
    EXPECT_TRUE(source.GetLaborCosts(Company, Day(2025, 4, 1), Day(2025, 3, 31)).isEmpty());
}

TEST_F(KrLaborCostSourceTest, ADecemberBillPaidInJanuaryAndAListPaidInTheNextMonth)
{
    Fixture.Bills = {Bill(7, "R 12/2024", Day(2025, 1, 5), Day(2024, 12, 31), "2500")};
    Fixture.Lists = {List(1, "LP 3/2025", 2025, 3, Day(2025, 4, 8))};
    Fixture.Items[1] = {Item("5000")};
    auto source = std::make_shared<TKrLaborCostSource>(Fixture.Reads(Db.Connection()));
    // Paid on 5 January 2025, the bill is found for December 2024 because the following year's
    // bills are read as well.
    const TKrLaborCosts december = source->GetLaborCosts(Company, Day(2024, 12, 1), Day(2024, 12, 31));
    ASSERT_EQ(december.size(), 1);
    EXPECT_EQ(december[0].Month, 12);
    EXPECT_EQ(december[0].Year, 2024);
    EXPECT_EQ(december[0].PaidDate, Day(2025, 1, 5));

    // Over the turn of the year each year's months are asked together, and each month keeps its own.
    Fixture.Contributions[202412].PensionPayer = Pln("300");
    Fixture.Contributions[202501].PensionPayer = Pln("310");
    Fixture.Contributions[202502].PensionPayer = Pln("320");
    // Drops what the December call recorded, so the check below sees the next call's ranges alone.
    Fixture.ContributionRanges.clear();
    QStringList dra;
    // The range starts and ends in mid-month, yet whole months are asked for: 11-12 of 2024 and
    // 1-2 of 2025. November has no contributions and so no entry.
    for (const TKrLaborCost& c : source->GetLaborCosts(Company, Day(2024, 11, 15), Day(2025, 2, 10)))
        if (c.Kind == klcPayerContributions)
            dra << c.Number + u' ' + c.Amount.ToPlainString();
    EXPECT_EQ(dra, (QStringList{QStringLiteral("DRA 12/2024 300.00"), QStringLiteral("DRA 01/2025 310.00"),
                                QStringLiteral("DRA 02/2025 320.00")}));
    EXPECT_EQ(Fixture.ContributionRanges, (QStringList{QStringLiteral("2024 11-12"), QStringLiteral("2025 1-2")}));

    // Through the payroll adapter the March list paid in April counts as paid on time.
    TKrCitLaborCostPayrollSource adapter(source);
    const TKrCitPayrollItems items = adapter.GetPayrollItems(Company, Day(2025, 1, 1), Day(2025, 3, 31));
    // The December bill, paid in January, is included beside the March list. The contributions set
    // above, for which no transfer is stored, add no item. Accrual months are given as the month's
    // last day.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].AccrualMonth, Day(2024, 12, 31));
    EXPECT_EQ(items[1].AccrualMonth, Day(2025, 3, 31));
    EXPECT_EQ(items[1].PaidAt, Day(2025, 4, 8));
    EXPECT_EQ(items[1].DueDate, Day(2025, 4, 10));
}

TEST_F(KrLaborCostSourceTest, ContributionsArePaidOnlyWhenEveryTransferWasExported)
{
    Fixture.Contributions[202503].LaborFund = Pln("245");
    Fixture.Contributions[202504].Fgsp = Pln("10");
    Fixture.Lists = {List(1, "LP 3/2025", 2025, 3, Day(2025, 4, 8))};
    // A gross of 0 keeps wages out of the result and leaves the 30 of employer PPK.
    Fixture.Items[1] = {Item("0", "30")};
    TKrLaborCostSource source(Fixture.Reads(Db.Connection()));
    // Returns all costs of March and April, not just contributions. It asks the source anew on
    // each call, so transfers saved in between are taken into account.
    const auto contributions = [&] {
        TKrLaborCosts r;
        for (const TKrLaborCost& c : source.GetLaborCosts(Company, Day(2025, 3, 1), Day(2025, 4, 30)))
            r << c;
        return r;
    };

    // March: its contributions, then the list's PPK (the kinds in order); April's contributions last.
    TKrLaborCosts got = contributions();
    ASSERT_EQ(got.size(), 3); // no wages: only the list's PPK and two months of contributions
    EXPECT_EQ(got[0].Kind, klcPayerContributions);
    EXPECT_EQ(got[1].Kind, klcPpkEmployer);
    EXPECT_EQ(got[1].DueDate, Day(2025, 5, 15));
    EXPECT_EQ(got[2].Number, QStringLiteral("DRA 04/2025"));
    for (const TKrLaborCost& c : got)
        EXPECT_FALSE(c.PaymentKnown) << c.Number.toStdString();

    // The month's key in the notes must match whole: 2025-031 does not count for March, while
    // 2025-04/2, with a part number after a slash, counts for April. March has one exported and
    // one merely approved transfer, so it stays unpaid.
    Transfer(QStringLiteral("Pelvan/ZUS/2025-03"), TTransferStatus::tsExported, Day(2025, 4, 14));
    Transfer(QStringLiteral("Pelvan/ZUS/2025-03"), TTransferStatus::tsApproved, Day(2025, 4, 15));
    Transfer(QStringLiteral("Pelvan/ZUS/2025-031"), TTransferStatus::tsExported, Day(2025, 4, 15));
    Transfer(QStringLiteral("Pelvan/ZUS/2025-04/2"), TTransferStatus::tsExported, Day(2025, 5, 12));
    Transfer(QStringLiteral("Pelvan/PPK/2025-04"), TTransferStatus::tsExported, Day(2025, 5, 9));
    got = contributions();
    ASSERT_EQ(got.size(), 3);
    EXPECT_TRUE(got[0].PaymentKnown); // one exported, one only approved: known, but not paid
    EXPECT_EQ(got[0].PaidDate, 0);
    EXPECT_EQ(got[0].PaidAmount, Currency());
    EXPECT_TRUE(got[1].PaymentKnown); // the PPK of the list paid in April, from April's PPK transfers
    EXPECT_EQ(got[1].PaidDate, Day(2025, 5, 9));
    // The paid amount is the cost's own 30, not the transfer's 100.
    EXPECT_EQ(got[1].PaidAmount, Pln("30"));
    EXPECT_TRUE(got[2].PaymentKnown);
    EXPECT_EQ(got[2].PaidDate, Day(2025, 5, 12));
    EXPECT_EQ(got[2].PaidAmount, Pln("10"));

    // Through the payroll adapter the March contributions are an unpaid item.
    const TKrCitPayrollItems items = TKrCitLaborCostPayrollSource::ItemsOf(got[0]);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].PaidAt, 0);
    EXPECT_EQ(items[0].Kind, kpiContributions);

    // Starts at -1 to show that the call resets the date to 0 even when it finds no transfer and
    // returns false.
    TDateTime paid = -1;
    EXPECT_FALSE(source.TransferPayment(Company, klcPayerContributions, 2025, 5, paid));
    EXPECT_EQ(paid, 0);
}

TEST(KrLaborCostSourceRefusalTest, EveryReadIsRequired)
{
    TTestDatabase db;
    TLaborFixture fixture;
    // Each entry removes one member, and each must lead to the same message, the missing
    // connection included.
    const std::function<void(TKrLaborCostReads&)> gaps[] = {
        [](TKrLaborCostReads& r) { r.Payrolls = nullptr; },     [](TKrLaborCostReads& r) { r.Items = nullptr; },
        [](TKrLaborCostReads& r) { r.BillsOfYear = nullptr; },  [](TKrLaborCostReads& r) { r.PayerSettings = nullptr; },
        [](TKrLaborCostReads& r) { r.PayerContributions = nullptr; }, [](TKrLaborCostReads& r) { r.Connection = nullptr; }};
    for (const auto& gap : gaps) {
        // A fresh set for each gap, so exactly one member is missing at a time. The constructor
        // itself must throw, before any callback is used.
        TKrLaborCostReads reads = fixture.Reads(db.Connection());
        gap(reads);
        EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TKrLaborCostSource s(reads); }),
                  QStringLiteral("Koszty pracy wymagają repozytorium kadr."));
    }
}
