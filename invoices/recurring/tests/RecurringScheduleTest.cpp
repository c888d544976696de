/*
 * Checks the recurring schedule on plain template values, with no database: issue dates and billed
 * periods, the limits of a walk, period tokens in line names, validation messages and the template
 * proposed from an invoice. Most expectations are worked examples, compared as text so that a
 * failure shows the dates themselves. The Template helper supplies the schedule fields, and each
 * test changes only what it is about.
 */
#include "invoices/recurring/uRecurringSchedule.h"

#include "invoices/model/tests/InvoiceTestSupport.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Builds an endless template with just the schedule fields set. Name and source invoice stay
// unset, so a test that calls Validate has to fill them in first. AMonths matters only for the
// rcMonths cycle: the quarterly case below passes 7 and still moves by three months.
TRecurringTemplate Template(TRecurringCycle ACycle, TDateTime AFirst, int AIssueDay, TRecurringPeriodMode AMode, int AMonths = 1)
{
    TRecurringTemplate t;
    t.Id = 7;
    t.Cycle = ACycle;
    t.Months = AMonths;
    t.FirstDate = AFirst;
    t.IssueDay = AIssueDay;
    t.PeriodMode = AMode;
    t.LastDate = TRecurringSchedule::EndlessDate();
    return t;
}

// ISO text drops any time of day and makes a mismatch readable in the test output.
QString Iso(TDateTime ADate)
{
    return ToQDate(ADate).toString(Qt::ISODate);
}

} // namespace

// Day 31 falls back to the last day of a shorter month without sticking there: 31 January, 28
// February, 31 March. The first date is used as given even when it differs from the issue day, so
// 15 January is followed by 28 February for day 31. The previous mode bills one cycle back: a
// quarterly invoice of 10 November 2026 covers July to September.
TEST(RecurringScheduleTest, WorkedExamplesGiveTheirIssueDatesAndPeriods)
{
    using C = TRecurringCycle;
    const auto cur = TRecurringPeriodMode::rpmCurrent, prev = TRecurringPeriodMode::rpmPrevious;
    const struct {
        // Printed with a failed comparison, since all cases share one assertion.
        const char* Name;
        TRecurringTemplate T;
        QStringList Expected;   // "issue: from..to" for occurrences 0..3
    } cases[] = {
        {"monthly on the 31st", Template(C::rcMonth, EncodeDate(2026, 1, 31), 31, cur),
         {"2026-01-31: 2026-01-01..2026-01-31", "2026-02-28: 2026-02-01..2026-02-28", "2026-03-31: 2026-03-01..2026-03-31",
          "2026-04-30: 2026-04-01..2026-04-30"}},
        {"monthly, previous period", Template(C::rcMonth, EncodeDate(2026, 1, 15), 31, prev),
         {"2026-01-15: 2025-12-01..2025-12-31", "2026-02-28: 2026-01-01..2026-01-31", "2026-03-31: 2026-02-01..2026-02-28",
          "2026-04-30: 2026-03-01..2026-03-31"}},
        {"leap year", Template(C::rcMonth, EncodeDate(2024, 1, 29), 29, cur),
         {"2024-01-29: 2024-01-01..2024-01-31", "2024-02-29: 2024-02-01..2024-02-29", "2024-03-29: 2024-03-01..2024-03-31",
          "2024-04-29: 2024-04-01..2024-04-30"}},
        {"quarterly, current", Template(C::rcQuarter, EncodeDate(2026, 11, 10), 10, cur, 7),
         {"2026-11-10: 2026-10-01..2026-12-31", "2027-02-10: 2027-01-01..2027-03-31", "2027-05-10: 2027-04-01..2027-06-30",
          "2027-08-10: 2027-07-01..2027-09-30"}},
        {"quarterly, previous", Template(C::rcQuarter, EncodeDate(2026, 11, 10), 10, prev),
         {"2026-11-10: 2026-07-01..2026-09-30", "2027-02-10: 2026-10-01..2026-12-31", "2027-05-10: 2027-01-01..2027-03-31",
          "2027-08-10: 2027-04-01..2027-06-30"}},
        {"yearly, previous", Template(C::rcYear, EncodeDate(2027, 1, 5), 5, prev),
         {"2027-01-05: 2026-01-01..2026-12-31", "2028-01-05: 2027-01-01..2027-12-31", "2029-01-05: 2028-01-01..2028-12-31",
          "2030-01-05: 2029-01-01..2029-12-31"}},
        {"every two months", Template(C::rcMonths, EncodeDate(2026, 11, 10), 10, cur, 2),
         {"2026-11-10: 2026-11-01..2026-12-31", "2027-01-10: 2027-01-01..2027-02-28", "2027-03-10: 2027-03-01..2027-04-30",
          "2027-05-10: 2027-05-01..2027-06-30"}},
    };
    for (const auto& c : cases) {
        QStringList got;
        // Asks for as many occurrences as each Expected list holds; a walk that gave fewer would
        // fail on the list length.
        for (const TRecurringOccurrence& o : TRecurringSchedule::FirstOccurrences(c.T, 4))
            got << Iso(o.IssueDate) + QStringLiteral(": ") + Iso(o.PeriodFrom) + QStringLiteral("..") + Iso(o.PeriodTo);
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST(RecurringScheduleTest, WalksStopAtTheDayTheEndAndTheCap)
{
    TRecurringTemplate t = Template(TRecurringCycle::rcMonth, EncodeDate(2026, 1, 10), 10, TRecurringPeriodMode::rpmCurrent);
    // The first date is 10 January, so a walk up to the 9th is empty.
    EXPECT_TRUE(TRecurringSchedule::OccurrencesUntil(t, EncodeDate(2026, 1, 9)).isEmpty());
    EXPECT_EQ(TRecurringSchedule::OccurrencesUntil(t, EncodeDate(2026, 3, 15)).size(), 3);
    // The end date is inclusive: with an end of 10 February the walk gives January and February
    // but not March.
    t.LastDate = EncodeDate(2026, 2, 10);
    EXPECT_EQ(TRecurringSchedule::OccurrencesUntil(t, EncodeDate(2026, 3, 15)).size(), 2);
    t.LastDate = 0;
    EXPECT_FALSE(TRecurringSchedule::HasEnd(t));
    // January 2026 to December 2099 is 74 years of 12 months, hence 888. The request for 5000 is
    // larger, so the end date is what stops the walk.
    EXPECT_EQ(TRecurringSchedule::FirstOccurrences(t, 5000).size(), 888) << "a zero end counts as 2099-12-31";
    // From 1980 to the end of 2099 there are 1440 monthly dates, enough for the cap to decide the
    // result.
    t.FirstDate = EncodeDate(1980, 1, 10);
    EXPECT_EQ(TRecurringSchedule::FirstOccurrences(t, 5000).size(), TRecurringSchedule::MaxOccurrences);
    // Without a first date there is nothing to count from, and the answer is an empty list rather
    // than an error.
    t.FirstDate = 0;
    EXPECT_TRUE(TRecurringSchedule::FirstOccurrences(t, 5).isEmpty());
}

TEST(RecurringScheduleTest, LineNamesAreNormalisedAndFilled)
{
    // A month or quarter name with its year becomes the token, each time it occurs in the text. A
    // year alone is left as it is, as the last of these four lines shows.
    EXPECT_EQ(TRecurringSchedule::NormalizeLineName(Utf8("Abonament za listopad 2026")), QStringLiteral("Abonament za {okres}"));
    EXPECT_EQ(TRecurringSchedule::NormalizeLineName(Utf8("Usługi IV kwartał 2026")), Utf8("Usługi {okres}"));
    EXPECT_EQ(TRecurringSchedule::NormalizeLineName(Utf8("styczeń 2026 - marzec 2026")), QStringLiteral("{okres} - {okres}"));
    EXPECT_EQ(TRecurringSchedule::NormalizeLineName(Utf8("Usługi 2026")), Utf8("Usługi 2026"));

    const TRecurringTemplate t = Template(TRecurringCycle::rcMonth, EncodeDate(2026, 11, 10), 10, TRecurringPeriodMode::rpmCurrent);
    const TRecurringOccurrence o = TRecurringSchedule::Occurrence(t, 0);
    // Tokens are found whatever their letter case, and the next check adds that Polish letters in
    // them are optional: {Miesiąc} and {miesiac} give the same text.
    EXPECT_EQ(TRecurringSchedule::ExpandLineName(QStringLiteral("Abonament {OKRES}"), t, o), QStringLiteral("Abonament listopad 2026"));
    EXPECT_EQ(TRecurringSchedule::ExpandLineName(Utf8("{Miesiąc}/{miesiac} {kwartał} {rok} {od}-{do}"), t, o),
              QStringLiteral("listopad/listopad IV 2026 2026.11.01-2026.11.30"));
    // The same token and first date read as a quarter once the cycle is quarterly, so the text
    // follows the cycle and not just the dates.
    const TRecurringTemplate q = Template(TRecurringCycle::rcQuarter, EncodeDate(2026, 11, 10), 10, TRecurringPeriodMode::rpmCurrent);
    EXPECT_EQ(TRecurringSchedule::ExpandLineName(QStringLiteral("{okres}"), q, TRecurringSchedule::Occurrence(q, 0)), Utf8("IV kwartał 2026"));
}

TEST(RecurringScheduleTest, ValidationGivesTheFirstMessage)
{
    TRecurringTemplate t = Template(TRecurringCycle::rcMonth, EncodeDate(2026, 1, 10), 10, TRecurringPeriodMode::rpmCurrent);
    // Exactly 100 characters pass; the one added below makes 101 and fails.
    t.Name = QString(100, u'x');
    t.SourceInvoiceId = 1;
    EXPECT_EQ(TRecurringSchedule::Validate(t), QString());
    t.Name += u'x';
    EXPECT_EQ(TRecurringSchedule::Validate(t), Utf8("Nazwa szablonu może mieć najwyżej 100 znaków."));
    // Each fault is repaired before the next is made, because Validate reports a single message
    // and an earlier one would hide the rule under test.
    t.Name = QStringLiteral("Abonament");
    // One character over the limit of 512. The message names line number 3, although this is the
    // only entry in the list.
    t.LineNames = {{3, QString(513, u'a')}};
    EXPECT_EQ(TRecurringSchedule::Validate(t), Utf8("Nazwa pozycji 3 może mieć najwyżej 512 znaków."));
    t.LineNames.clear();
    t.LastDate = EncodeDate(2025, 1, 1);
    EXPECT_EQ(TRecurringSchedule::Validate(t), Utf8("Data ostatniego wystawienia jest wcześniejsza niż pierwszego."));
    EXPECT_EQ(TRecurringSchedule::Describe(Template(TRecurringCycle::rcMonths, EncodeDate(2026, 1, 10), 31, TRecurringPeriodMode::rpmPrevious, 2)),
              Utf8("co 2 mies., 31. dnia, poprzedni okres (z dołu)"));
    // An unknown cycle code raises an error instead of turning into some default cycle.
    EXPECT_THROW(RecurringCycleFromDb(5), ERecurringInvoiceError);
}

TEST(RecurringScheduleTest, AProposalFollowsTheInvoice)
{
    TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 10, 31));
    inv.Id = 5;
    // The sale date and the line name both point to September while the invoice is of October, and
    // the proposal is expected to bill the previous period, with the period end as sale date.
    inv.SaleDate = EncodeDate(2026, 9, 30);
    inv.PaymentTerms.append(TInvoicePaymentTerm{EncodeDate(2026, 11, 7), 0, {}, {}});
    TInvoiceParty buyer;
    buyer.Name = QStringLiteral(" Nabywca S.A. ");
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyer, buyer));
    inv.Lines.append(NetLine("100.00", "23", 1));
    inv.Lines[0].Name = Utf8("Abonament - wrzesień 2026");
    const TRecurringTemplate t = TRecurringSchedule::ProposeFromInvoice(inv);
    // The buyer's name is trimmed, and the line name loses its period together with the dash that
    // led to it.
    EXPECT_EQ(t.Name, QStringLiteral("Nabywca S.A. - Abonament"));
    EXPECT_EQ(t.PeriodMode, TRecurringPeriodMode::rpmPrevious);
    EXPECT_EQ(t.SaleDate, TRecurringSaleDate::rsdPeriodEnd);
    // From 31 October to 7 November is 7 days.
    EXPECT_EQ(t.PaymentDays, 7);
    // One month after 31 October is 30 November, the last day of the shorter month.
    EXPECT_EQ(t.FirstDate, EncodeDate(2026, 11, 30));
    ASSERT_EQ(t.LineNames.size(), 1);
    // In the line name itself the dash stays and only the period becomes a token.
    EXPECT_EQ(t.LineNames[0].Name, QStringLiteral("Abonament - {okres}"));
}
