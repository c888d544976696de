// The working-time checks of medical staff (48 hours on average, rest after a duty, 24 hours together with a
// duty, parental protections) and the split and pricing of duty minutes, worked by hand.

#include "payroll/medical/uMedicalDuty.h"

#include "db/uAppDateText.h"
#include "payroll/medical/tests/MedicalTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Pins down, with hand-calculated figures, the rules for medical duties that need no database:
// breaches of working time, the split of minutes into day, night, Sunday and holiday, and the
// money due. The breach checks take a list of work intervals, into which ordinary work and duties
// are both converted; the parental check takes the duties themselves and a callback. Pricing takes
// minutes already split, or whole duties which it splits first. Duties built here belong to
// company 1 and person 7, and an end at or before the start falls on the next day, so 1200 to 480
// is 20:00 to 08:00.
TMedicalDuty CheckDuty(TDateTime ADate, int AStart, int AEnd, qint32 AId = 0)
{
    TMedicalDuty d = TMedicalDuty::New(1, 7);
    d.Id = AId;
    d.Date = ADate;
    d.StartMinute = AStart;
    d.EndMinute = AEnd;
    d.PersonName = U("Nowak Anna");
    return d;
}

// 200 hours in the four weeks from Monday 3 March: 25 days of 8 hours.
TMedicalWorkIntervals TwoHundredHours()
{
    // The days run without a break from 3 to 27 March, weekends included, so 200 hours fall inside
    // the 28 days and average 50 a week.
    TMedicalWorkIntervals work;
    for (int i = 0; i < 25; ++i)
        AddMedicalWorkInterval(work, TMedicalWorkInterval::Make(At(Day(3, 3) + i, 7), At(Day(3, 3) + i, 15), false, 0));
    return work;
}

} // namespace

// The same 50-hour average is judged under different consent settings. Caps are weekly minutes:
// 3120 is 52 hours and lets 50 pass, 2940 is 49 hours and does not.
TEST(MedicalDutyChecks, WeeklyAverageWithAndWithoutConsent)
{
    const TMedicalWorkIntervals work = TwoHundredHours();
    // Without consent the 48-hour limit gives a blocking breach. With consent that limit no longer
    // applies and a cap of 0 means no cap; going over a cap is reported under its own kind and
    // does not block.
    const struct {
        const char* Name;
        bool OptOut;
        int Cap;
        int Count;
        TMedicalViolationKind Kind;
        bool Blocking;
    } cases[] = {
        {"no consent", false, 0, 1, TMedicalViolationKind::mvkWeekly48, true},
        {"consent, no cap", true, 0, 0, {}, false},
        {"consent, cap 3120", true, 3120, 0, {}, false},
        {"consent, cap 2940", true, 2940, 1, TMedicalViolationKind::mvkOptOutLimit, false},
    };
    for (const auto& c : cases) {
        const TMedicalViolations found = CheckMedicalWeeklyAverage(work, Day(3, 3), Day(3, 30), c.OptOut, c.Cap);
        ASSERT_EQ(found.size(), c.Count) << c.Name;
        // The rows expecting nothing carry an empty kind, and there is no first element to read.
        if (c.Count == 0)
            continue;
        EXPECT_EQ(found[0].Kind, c.Kind) << c.Name;
        EXPECT_EQ(found[0].Blocking, c.Blocking) << c.Name;
        // An average belongs to a period and not to one duty, so the breach is dated on the
        // period's first day and its duty id stays 0.
        EXPECT_EQ(found[0].Date, Day(3, 3)) << c.Name;
        EXPECT_EQ(found[0].DutyId, 0) << c.Name;
    }
    EXPECT_EQ(CheckMedicalWeeklyAverage(work, Day(3, 3), Day(3, 30), false, 0)[0].FullText(),
              U("Przeciętnie 50 godz. tygodniowo w okresie 03.03.2025 - 30.03.2025 - ponad 48 godz. bez zgody pracownika na piśmie (opt-out) "
                "(art. 96 ust. 1 ustawy o działalności leczniczej)"));
    EXPECT_EQ(CheckMedicalWeeklyAverage(work, Day(3, 3), Day(3, 30), true, 2940)[0].Text,
              U("Przeciętnie 50 godz. tygodniowo w okresie 03.03.2025 - 30.03.2025 - ponad limit firmy przy zgodzie opt-out (49 godz.)"));
    // A missing start date or a period that ends before it starts gives an empty result, even with
    // 200 hours of work in the list.
    EXPECT_TRUE(CheckMedicalWeeklyAverage(work, 0, Day(3, 30), false, 0).isEmpty());
    EXPECT_TRUE(CheckMedicalWeeklyAverage(work, Day(3, 31), Day(3, 30), false, 0).isEmpty());
}

// Intervals are cut to the period before averaging. Both edges are tested with 192 ordinary hours,
// exactly at the limit, so the outcome depends on the duty's hours inside the period.
TEST(MedicalDutyChecks, WeeklyAverageCountsOnlyInsideThePeriod)
{
    // 192 hours (exactly 48 a week) in 24 days of 8 hours: nothing.
    TMedicalWorkIntervals work;
    for (int i = 0; i < 24; ++i)
        AddMedicalWorkInterval(work, TMedicalWorkInterval::Make(At(Day(3, 3) + i, 7), At(Day(3, 3) + i, 15), false, 0));
    // 192 / 4 = 48: the limit itself is allowed, and a breach needs more than that.
    EXPECT_TRUE(CheckMedicalWeeklyAverage(work, Day(3, 3), Day(3, 30), false, 0).isEmpty());
    // A duty reaching past the period counts up to midnight after its last day: 4 hours more make 49 a week.
    AddMedicalWorkInterval(work, TMedicalWorkInterval::OfDuty(CheckDuty(Day(3, 30), 1200, 480, 5)));
    const TMedicalViolations found = CheckMedicalWeeklyAverage(work, Day(3, 3), Day(3, 30), false, 0);
    // The duty runs from 20:00 on 30 March to 08:00. Counting all 12 hours would give 204 / 4 =
    // 51, so the 49 in the text shows that the part after midnight was left out.
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].Text.startsWith(U("Przeciętnie 49 godz. tygodniowo"))) << found[0].Text.toStdString();
    // A duty starting before the period counts from its first day's midnight only.
    TMedicalWorkIntervals before{TMedicalWorkInterval::OfDuty(CheckDuty(Day(3, 2), 1200, 480))};
    for (int i = 0; i < 24; ++i)
        AddMedicalWorkInterval(before, TMedicalWorkInterval::Make(At(Day(3, 4) + i, 7), At(Day(3, 4) + i, 15), false, 0));
    // From the duty of 2 March the eight hours after midnight fall inside: 192 + 8 = 200, or 50 a
    // week. Dropping the duty because it starts earlier would leave 48 and no breach.
    EXPECT_EQ(CheckMedicalWeeklyAverage(before, Day(3, 3), Day(3, 30), false, 0).size(), 1);
}

// The 11 hours of rest are measured from the end of the duty to the start of the next work. With
// the duty ending at 08:00 the first permitted start is 19:00, and 18:59 is still a breach.
TEST(MedicalDutyChecks, RestAfterADuty)
{
    const TMedicalDuty night = CheckDuty(Day(3, 5), 1200, 480, 41); // Wednesday 20:00 to Thursday 08:00
    // The row half a second after 08:00 guards the comparison of date-time fractions: a start that
    // is not exactly equal to the duty's end must still count as work following it.
    const struct {
        const char* Name;
        TDateTime NextStart;
        int Count;
    } cases[] = {
        {"work from 08:00", At(Day(3, 6), 8), 1},
        {"work within a second", At(Day(3, 6), 8) + 0.5 / 86400, 1},
        {"work from 18:59", At(Day(3, 6), 18, 59), 1},
        {"work from 19:00", At(Day(3, 6), 19), 0},
    };
    for (const auto& c : cases) {
        // The later work is put before the duty on purpose; the check must not rely on the order
        // of the list. A duty of 12 hours with 8 hours of work makes 20 at most, so the 24-hour
        // rule adds no second breach.
        const TMedicalWorkIntervals work{TMedicalWorkInterval::Make(c.NextStart, c.NextStart + 8 / 24.0, false, 0),
                                         TMedicalWorkInterval::OfDuty(night)};
        const TMedicalViolations found = CheckMedicalRest(work);
        ASSERT_EQ(found.size(), c.Count) << c.Name;
        if (c.Count) {
            EXPECT_EQ(found[0].Kind, TMedicalViolationKind::mvkRestAfterDuty) << c.Name;
            EXPECT_TRUE(found[0].Blocking);
            // The breach carries the id of the duty that required the rest, although it is the
            // later work that breaks it.
            EXPECT_EQ(found[0].DutyId, 41);
            EXPECT_EQ(found[0].Date, Day(3, 6));
            EXPECT_EQ(found[0].LegalBasis, U("art. 97 ust. 1-2 ustawy o działalności leczniczej"));
        }
    }
    const TMedicalWorkIntervals at8{TMedicalWorkInterval::OfDuty(night),
                                    TMedicalWorkInterval::Make(At(Day(3, 6), 8), At(Day(3, 6), 10), false, 0)};
    // The expected dates go through the same formatting function as the message, so this compares
    // the wording and the 0 hours of rest without fixing a date format here.
    EXPECT_EQ(CheckMedicalRest(at8)[0].Text,
              Format(U("Po dyżurze zakończonym %s praca od %s - odpoczynek 0 godz. zamiast co najmniej 11 godz. bezpośrednio po dyżurze"),
                     DateTimeToText(At(Day(3, 6), 8)), DateTimeToText(At(Day(3, 6), 8))));
    // Only the first work after the duty decides; work overlapping the duty is no breach of the rest.
    const TMedicalWorkIntervals overlap{TMedicalWorkInterval::OfDuty(night),
                                        TMedicalWorkInterval::Make(At(Day(3, 5), 21), At(Day(3, 5), 23), false, 0),
                                        TMedicalWorkInterval::Make(At(Day(3, 6), 20), At(Day(3, 6), 22), false, 0),
                                        TMedicalWorkInterval::Make(At(Day(3, 7), 1), At(Day(3, 7), 2), false, 0)};
    // The first work after 08:00 starts at 20:00, 12 hours later, which is enough. The start at
    // 01:00 comes three hours after other work, but that work is not a duty, so the gap is not
    // judged.
    EXPECT_TRUE(CheckMedicalRest(overlap).isEmpty());
}

// Work and a duty that touch are added up as one block, which may last 1440 minutes. The shift
// from 08:00 to 15:35 gives 455 and the duty from 15:35 to 08:00 gives 985, exactly the limit; one
// more minute breaks it.
TEST(MedicalDutyChecks, TwentyFourHoursTogetherWithADuty)
{
    const TMedicalWorkInterval shift = TMedicalWorkInterval::Make(At(Day(3, 5), 8), At(Day(3, 5), 15, 35), false, 0);
    const struct {
        const char* Name;
        int DutyEnd;
        int Count;
    } cases[] = {{"ending at 08:00: 1440 minutes", 480, 0}, {"ending at 08:01: 1441 minutes", 481, 1}};
    for (const auto& c : cases) {
        // The duty stands before the shift it follows, so the block has to be put together by time
        // and not by position in the list.
        const TMedicalWorkIntervals work{TMedicalWorkInterval::OfDuty(CheckDuty(Day(3, 5), 935, c.DutyEnd, 12)), shift};
        TMedicalViolations found;
        // The rest check and the 24-hour check share one result list, so the kind is filtered to
        // keep this count about the block alone.
        for (const TMedicalViolation& v : CheckMedicalRest(work))
            if (v.Kind == TMedicalViolationKind::mvkContinuous24)
                found << v;
        ASSERT_EQ(found.size(), c.Count) << c.Name;
        if (c.Count) {
            EXPECT_EQ(found[0].DutyId, 12);
            EXPECT_TRUE(found[0].Blocking);
            // The block is dated on the day it begins, not on the day the limit is passed.
            EXPECT_EQ(found[0].Date, Day(3, 5));
            EXPECT_TRUE(found[0].Text.contains(U("(24 godz. 1 min) - ponad 24 godz. razem z dyżurem"))) << found[0].Text.toStdString();
        }
    }
    // The next day's work right after the duty: the rest comes first, then the block.
    const TMedicalWorkIntervals chained{shift, TMedicalWorkInterval::OfDuty(CheckDuty(Day(3, 5), 935, 480, 12)),
                                        TMedicalWorkInterval::Make(At(Day(3, 6), 8), At(Day(3, 6), 9), false, 0)};
    const TMedicalViolations both = CheckMedicalRest(chained);
    // The hour from 08:00 breaks two rules at once: it leaves no rest after the duty, and it
    // stretches the block to 25 hours. Both are reported, in a fixed order.
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].Kind, TMedicalViolationKind::mvkRestAfterDuty);
    EXPECT_EQ(both[1].Kind, TMedicalViolationKind::mvkContinuous24);
    // Work alone, however long, is not reported.
    const TMedicalWorkIntervals workOnly{TMedicalWorkInterval::Make(At(Day(3, 5), 8), At(Day(3, 6), 20), false, 0)};
    // This interval lasts 36 hours, but the rule concerns work joined with a duty, and there is
    // none in the list.
    EXPECT_TRUE(CheckMedicalRest(workOnly).isEmpty());
    EXPECT_TRUE(CheckMedicalRest({}).isEmpty());
}

// The duties pass through a filter before the callback is asked: readiness is skipped, and so are
// other persons when one is named. Each finding of the callback becomes a violation tied to the
// duty's id.
TEST(MedicalDutyChecks, EveryDutyGoesToTheParentalCheck)
{
    TMedicalDuty standby = CheckDuty(Day(3, 6), 480, 960, 3);
    standby.Kind = TMedicalDutyKind::mdkStandby;
    TMedicalDuty otherPerson = CheckDuty(Day(3, 7), 935, 480, 4);
    otherPerson.PersonId = 8;
    const TMedicalDuties duties{CheckDuty(Day(3, 5), 935, 480, 2), standby, otherPerson};
    QList<TParentalWorkDay> asked;
    // The callback records what it is asked and answers with a warning every time, so the number
    // of violations equals the number of duties passed to it.
    const TMedicalParentalCheckFunc check = [&](qint32, const TParentalWorkDay& ADay) {
        asked << ADay;
        TParentalViolation v;
        v.Severity = TParentalSeverity::pvsWarning;
        v.Text = U("praca w nocy");
        v.LegalBasis = U("art. 178 § 1 KP");
        return TParentalViolations{v};
    };
    const TMedicalViolations found = CheckMedicalParental(7, duties, TMedicalDutySettings::Default(1), check);
    // Of the three duties one remains for person 7: the standby is no working time here and the
    // third duty belongs to person 8.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Date, Day(3, 5));
    EXPECT_EQ(asked[0].StartMinute, 935);
    // From 15:35 to midnight are 505 minutes and to 08:00 another 480, together 985. The whole
    // duty is passed as overtime too, with the 480 minutes from 22:00 to 06:00 as its night part.
    EXPECT_EQ(asked[0].Minutes, 985);
    EXPECT_EQ(asked[0].OvertimeMinutes, 985);
    EXPECT_EQ(asked[0].NightMinutes, 480);
    EXPECT_TRUE(asked[0].ExtendedNorm);
    EXPECT_FALSE(asked[0].Intermittent);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Kind, TMedicalViolationKind::mvkParental);
    // A warning from the callback becomes a violation that does not block.
    EXPECT_FALSE(found[0].Blocking);
    EXPECT_EQ(found[0].DutyId, 2);
    EXPECT_EQ(found[0].FullText(), U("Nowak Anna, dyżur 05.03.2025 15:35-08:00 (+1 dzień): praca w nocy (art. 178 § 1 KP)"));
    // Person 0 means everyone, so the duty of person 8 joins in; the standby is still left out,
    // hence 2 and not 3.
    EXPECT_EQ(CheckMedicalParental(0, duties, TMedicalDutySettings::Default(1), check).size(), 2);
    // With no callback there is nothing to ask, and the result is empty rather than an error.
    EXPECT_TRUE(CheckMedicalParental(7, duties, TMedicalDutySettings::Default(1), {}).isEmpty());
    // The texts are joined with one space and repeated ones are kept.
    EXPECT_EQ(MedicalViolationsText({found[0], found[0]}), found[0].FullText() + QStringLiteral(" ") + found[0].FullText());
}

// Each minute lands in exactly one of four groups, with holiday ahead of Sunday and both ahead of
// night. By default a Sunday or holiday runs from 06:00 to 06:00 the next day.
TEST(MedicalDutyPay, MinutesSplitByDayNightSundayAndHoliday)
{
    const TMedicalDutySettings s = TMedicalDutySettings::Default(1);
    const struct {
        const char* Name;
        TDateTime Date;
        int Start, End;
        // NightAll counts the minutes from 22:00 to 06:00 whatever group they were put in. In the
        // Sunday row NightMinutes is 0, because Sunday took them, while NightAll is 480.
        int DayM, NightM, SundayM, HolidayM, NightAll;
    } cases[] = {
        // 15:35-22:00 day 385, 22:00-06:00 night 480, 06:00-08:00 day 120
        {"Wednesday", Day(3, 5), 935, 480, 505, 480, 0, 0, 480},
        // Saturdays are ordinary; Sunday begins at 06:00
        {"Saturday", Day(3, 8), 935, 480, 385, 480, 120, 0, 480},
        // Sunday 15:35 until Monday 06:00, night included
        {"Sunday", Day(3, 9), 935, 480, 120, 0, 865, 0, 480},
        // the eve of 11 November: the holiday from Tuesday 06:00
        {"Monday before a holiday", Day(11, 10), 935, 480, 385, 480, 0, 120, 480},
        {"Sunday morning", Day(3, 9), 360, 420, 0, 0, 60, 0, 0},
        // a holiday on a Sunday counts as the holiday
        {"Easter Sunday", Day(4, 20), 360, 420, 0, 0, 0, 60, 0},
        {"Sunday before 06:00 is Saturday's", Day(3, 9), 0, 360, 0, 360, 0, 0, 360},
        {"no date", 0, 935, 480, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TMedicalDutyHours h = ClassifyMedicalDuty(CheckDuty(c.Date, c.Start, c.End), s);
        EXPECT_EQ(h.DayMinutes, c.DayM) << c.Name;
        EXPECT_EQ(h.NightMinutes, c.NightM) << c.Name;
        EXPECT_EQ(h.SundayMinutes, c.SundayM) << c.Name;
        EXPECT_EQ(h.HolidayMinutes, c.HolidayM) << c.Name;
        EXPECT_EQ(h.NightAll, c.NightAll) << c.Name;
    }
    // The holiday day counted from midnight instead.
    TMedicalDutySettings midnight = s;
    // With the day starting at midnight, Saturday's duty changes at 00:00: 385 day minutes up to
    // 22:00, 120 night minutes up to midnight, then 480 Sunday minutes up to 08:00.
    midnight.HolidayStart = 0;
    const TMedicalDutyHours sunday = ClassifyMedicalDuty(CheckDuty(Day(3, 8), 935, 480), midnight);
    EXPECT_EQ(sunday.DayMinutes, 385);
    EXPECT_EQ(sunday.NightMinutes, 120);
    EXPECT_EQ(sunday.SundayMinutes, 480);
    const TMedicalDutyHours sum = ClassifyMedicalDuties({CheckDuty(Day(3, 5), 935, 480), CheckDuty(Day(3, 8), 935, 480)}, s);
    // Two duties of 985 minutes make 1970. The higher group is everything but day time: 480 on the
    // first duty, and 480 + 120 on the second, 1080 in all.
    EXPECT_EQ(sum.Total(), 1970);
    EXPECT_EQ(sum.Higher(), 1080);
    EXPECT_EQ(sum.NightAll, 960);
}

// Covers both pay methods and readiness. Day minutes have one price; night, Sunday and holiday
// minutes share the higher one. Amounts are rounded to the grosz at the end of the calculation.
TEST(MedicalDutyPay, AmountsWorkedByHand)
{
    const Currency rate40 = Currency::FromInt(40);
    TMedicalDutySettings s = TMedicalDutySettings::Default(1);
    TMedicalDutyHours hours;
    hours.DayMinutes = 505;
    hours.NightMinutes = 480;
    // 505 / 60 × 40 × 150 / 100 = 505.00; 480 / 60 × 40 × 200 / 100 = 640.00
    TMedicalDutyPay pay = PriceMedicalDutyHours(hours, s, rate40);
    EXPECT_EQ(pay.DayAmount, Currency::FromInt(505));
    EXPECT_EQ(pay.HigherAmount, Currency::FromInt(640));
    EXPECT_EQ(pay.HourlyRate, rate40);
    EXPECT_EQ(pay.DutyAmount(), Currency::FromInt(1145));
    // 7 / 60 × 33.33 × 1.5 = 5.83275: the grosz half away from zero
    hours = {};
    hours.DayMinutes = 7;
    // Rounding the time to 0.12 hours first would give 6.00 instead of 5.83, so the fraction has
    // to be kept until the last step.
    EXPECT_EQ(PriceMedicalDutyHours(hours, s, Currency::FromString(U("33.33"))).DayAmount, Currency::FromString(U("5.83")));

    // Under this method the settings' own rates are the full price of an hour. The hourly rate of
    // the employee plays no part, which is why an empty one is passed below.
    s.Method = TMedicalDutyPayMethod::mdmRate;
    s.DayRate = Currency::FromInt(70);
    s.HigherRate = Currency::FromInt(90);
    // Cleared so that the seven day minutes of the previous case do not stay in the total.
    hours = {};
    hours.DayMinutes = 61; // 61 × 70 / 60 = 71.1666…
    hours.SundayMinutes = 30;
    pay = PriceMedicalDutyHours(hours, s, Currency());
    EXPECT_EQ(pay.DayAmount, Currency::FromString(U("71.17")));
    // Sunday minutes use the higher rate: 30 / 60 × 90 = 45.
    EXPECT_EQ(pay.HigherAmount, Currency::FromInt(45));

    // Readiness: 12 hours at 50 % of 40.00, or at 25.00 an hour.
    s = TMedicalDutySettings::Default(1);
    // The default settings hold no readiness rate, so the percentage of the hourly rate applies:
    // 12 × 40 × 50 / 100 = 240.
    EXPECT_EQ(MedicalStandbyAmount(720, s, rate40), Currency::FromInt(240));
    EXPECT_EQ(MedicalStandbyAmount(0, s, rate40), Currency());
    // A rate of its own takes the place of the percentage: 12 × 25 = 300, and the 40 an hour no
    // longer matters.
    s.StandbyRate = Currency::FromInt(25);
    EXPECT_EQ(MedicalStandbyAmount(720, s, rate40), Currency::FromInt(300));

    // Readiness minutes are counted whole, not split by the time of day.
    TMedicalDuty standby = CheckDuty(Day(3, 8), 1200, 480);
    standby.Kind = TMedicalDutyKind::mdkStandby;
    // The standby lasts from Saturday 20:00 to Sunday 08:00. Had it been split like a duty, night
    // and Sunday minutes would have raised the higher amount above 640.
    pay = PriceMedicalDuties({CheckDuty(Day(3, 5), 935, 480), standby}, TMedicalDutySettings::Default(1), rate40);
    EXPECT_EQ(pay.Hours.DayMinutes, 505);
    EXPECT_EQ(pay.StandbyMinutes, 720);
    EXPECT_EQ(pay.StandbyAmount, Currency::FromInt(240));
    EXPECT_EQ(pay.Total(), Currency::FromInt(505 + 640 + 240));
}

// The monthly salary is divided by the month's norm hours, scaled by the working-time fraction,
// and rounded to the grosz. The norm is passed as a Currency because it can have decimals, as in
// 159.25.
TEST(MedicalDutyPay, HourlyRateFromTheMonthsNorm)
{
    TEmploymentTerms terms;
    terms.MonthlySalary = Currency::FromInt(10000);
    terms.WorkTimeNumerator = 1;
    terms.WorkTimeDenominator = 1;
    // 168 norm hours scaled to 455 minutes a day are 159.25; 10 000 / 159.25 = 62.794…
    EXPECT_EQ(HourlyRateFromNorm(terms, Currency::FromString(U("159.25"))), Currency::FromString(U("62.79")));
    terms.WorkTimeNumerator = 1;
    terms.WorkTimeDenominator = 2; // 84 hours: 119.047…
    // The fraction shortens the hours and not the salary: 10 000 is already the pay for the
    // half-time post, so it is divided by 84.
    EXPECT_EQ(HourlyRateFromNorm(terms, Currency::FromInt(168)), Currency::FromString(U("119.05")));
    terms.WorkTimeDenominator = 0;
    // A zero denominator or a zero norm gives a rate of zero instead of a division by zero.
    EXPECT_EQ(HourlyRateFromNorm(terms, Currency::FromInt(168)), Currency());
    // Set back to a valid fraction, so that the next zero can come from the missing norm alone.
    terms.WorkTimeDenominator = 1;
    EXPECT_EQ(HourlyRateFromNorm(terms, Currency()), Currency());
    terms.PayKind = TEmploymentPayKind::epkHourly;
    terms.HourlyRate = Currency::FromString(U("41.5"));
    // An hourly contract states its rate directly, so the norm is not needed and may be zero.
    EXPECT_EQ(HourlyRateFromNorm(terms, Currency()), Currency::FromString(U("41.5")));
}
