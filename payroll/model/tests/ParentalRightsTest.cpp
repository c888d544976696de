/*
 * Pins down the parental-protection rules of payroll: age limits, pregnancy, breastfeeding and
 * consent periods, and the Polish texts shown when a plan breaks a rule. The small builders make
 * records for person 7 with everything valid, so a test changes just the field it is about. Those
 * records go into a TParentalData, which is asked for the status on a day or for the violations of
 * a work day, a business trip, a teacher's extra hours or a payroll month. Messages are compared
 * letter by letter in many places, so rewording one in the model means changing it here too.
 * Validation is tested last, on single records without a TParentalData.
 */
#include "payroll/model/uParentalRights.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using CK = TParentalConsentKind;
using PS = TParentalSeverity;

TDateTime PtD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// The expected texts hold Polish letters and signs such as § and ×, so they have to be decoded as
// UTF-8; a Latin-1 conversion would break the comparisons.
QString PtU(const char* AText) { return QString::fromUtf8(AText); }

// AOther marks a child for whom the other parent uses the rights. Such a child drops out of the
// counts that give this employee protection, but not out of the teacher's extra-hours rule.
TEmployeeChild PtChild(TDateTime ABirth, bool AOther = false)
{
    TEmployeeChild c = NewEmployeeChild(1, 7);
    c.FirstName = QStringLiteral("Ola");
    c.BirthDate = ABirth;
    c.OtherParentUses = AOther;
    return c;
}

// A zero ATo leaves the pregnancy open-ended and a zero AExpected means no due date. All records
// built here share Id 3, which matters to the overlap search, since it skips a record with the
// same Id.
TPregnancyPeriod PtPregnancy(TDateTime AFrom, TDateTime ATo = 0, TDateTime AExpected = 0)
{
    TPregnancyPeriod p = NewPregnancyPeriod(1, 7);
    p.Id = 3;
    p.DateFrom = AFrom;
    p.DateTo = ATo;
    p.ExpectedBirth = AExpected;
    // Filled in so that the note about a missing medical certificate stays away unless a test
    // clears this date.
    p.CertificateDate = AFrom;
    return p;
}

// Tests give each consent its own AId, because a violation reports the Id of the consent it relied
// on and the tests compare that number.
TParentalConsent PtConsent(qint32 AId, CK AKind, TDateTime AFrom, TDateTime ATo = 0)
{
    TParentalConsent c = NewParentalConsent(1, 7, AKind);
    c.Id = AId;
    c.DateFrom = AFrom;
    c.DateTo = ATo;
    return c;
}

TEST(ParentalRightsTest, ConsentKinds)
{
    // Starts at a kind other than the expected one, so the check below proves that the out
    // parameter was written.
    TParentalConsentKind k = CK::cnkNightWork;
    EXPECT_TRUE(ParentalConsentKindFromDb(5, k));
    EXPECT_EQ(k, CK::cnkOver8Hours);
    EXPECT_EQ(ParentalConsentKindToDb(k), 5);
    // Valid codes run from 1 to 6. A code outside them returns false and also resets k to
    // cnkOvertime; on the first pass k still holds cnkOver8Hours, so the reset is visible. Callers
    // must look at the result, because k alone looks like a valid kind.
    for (int code : {0, 7, -1}) {
        EXPECT_FALSE(ParentalConsentKindFromDb(code, k));
        EXPECT_EQ(k, CK::cnkOvertime);
    }
    EXPECT_EQ(ParentalConsentKindTexts().size(), 6);
    EXPECT_EQ(ParentalConsentKindTexts().at(5), PtU("Godziny ponadwymiarowe nauczyciela"));
    EXPECT_EQ(ParentalConsentKindShortText(CK::cnkOver8Hours), PtU("ponad 8 godz. na dobę"));
    EXPECT_EQ(ParentalConsentKindLegalBasis(CK::cnkBusinessTrip), PtU("art. 178 § 1 i 2 KP"));
    EXPECT_TRUE(ParentalConsentKindHint(CK::cnkIntermittent).startsWith(PtU("W systemie przerywanego")));
}

TEST(ParentalRightsTest, AgesPeriodsAndTexts)
{
    // The limit ends on the birthday itself: a child born on 10 May 2020 is under 4 up to 9 May
    // 2024. A day before the birth and an empty birth date both give false, so an unfilled record
    // brings no protection.
    const TDateTime born = PtD(2020, 5, 10);
    EXPECT_TRUE(IsUnderAge(born, 4, PtD(2024, 5, 9)));
    EXPECT_FALSE(IsUnderAge(born, 4, PtD(2024, 5, 10)));
    EXPECT_FALSE(IsUnderAge(born, 4, PtD(2020, 5, 9))); // not yet born
    EXPECT_FALSE(IsUnderAge(0, 4, PtD(2024, 5, 9)));

    struct AgeCase {
        TDateTime Birth;
        TDateTime Day;
        int Years;
        int Months;
        const char* Text;
    };
    // Only completed months count. From 31 January 2020 to 30 March 2022 there are two full years
    // and one month, as the second month would be complete on 31 March. One day short of the first
    // birthday gives 11 months and no years. A day before the birth gives zeros and an empty text,
    // not a negative age.
    const AgeCase ages[] = {
        {PtD(2020, 5, 10), PtD(2021, 5, 10), 1, 0, "1 rok"},
        {PtD(2020, 5, 10), PtD(2021, 5, 9), 0, 11, "11 mies."},
        {PtD(2020, 1, 31), PtD(2022, 3, 30), 2, 1, "2 lata 1 mies."},
        {PtD(2000, 6, 1), PtD(2025, 6, 1), 25, 0, "25 lat"},
        {PtD(2025, 6, 2), PtD(2025, 6, 1), 0, 0, ""},
    };
    for (const AgeCase& a : ages) {
        // Neither -1 can be a correct result, so a call that left one of them unset would fail.
        int y = -1;
        int m = -1;
        AgeYearsMonths(a.Birth, a.Day, y, m);
        EXPECT_EQ(y, a.Years);
        EXPECT_EQ(m, a.Months);
        EXPECT_EQ(AgeText(a.Birth, a.Day), PtU(a.Text));
    }

    // Polish plural forms: 1 takes "rok", endings 2 to 4 take "lata", the rest "lat", and 12 to 14
    // are exceptions. The last two digits decide, so 112 goes with 12 ("lat") while 22 and 104
    // take "lata".
    const int years[] = {1, 2, 5, 12, 22, 112, 104, 3};
    const char* words[] = {"rok", "lata", "lat", "lat", "lata", "lat", "lata", "lata"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(YearsWord(years[i]), PtU(words[i])) << years[i];

    // Zero still gets a text, but a zero part beside full hours is dropped: 120 is "2 godz." and
    // 90 is "1 godz. 30 min".
    EXPECT_EQ(MinutesText(0), PtU("0 min"));
    EXPECT_EQ(MinutesText(120), PtU("2 godz."));
    EXPECT_EQ(MinutesText(90), PtU("1 godz. 30 min"));
    EXPECT_EQ(ParentalDaysText(1), PtU("1 dzień"));
    EXPECT_EQ(ParentalDaysText(3), PtU("3 dni"));
    EXPECT_TRUE(ParentalDateText(0).isEmpty());

    // A zero end means open-ended, while a zero start covers no day at all. Both ends are
    // inclusive, so a period to 31 March no longer covers 1 April.
    EXPECT_TRUE(PeriodCoversDay(PtD(2025, 3, 1), 0, PtD(2030, 1, 1)));
    EXPECT_FALSE(PeriodCoversDay(0, 0, PtD(2025, 3, 1)));
    EXPECT_FALSE(PeriodCoversDay(PtD(2025, 3, 1), PtD(2025, 3, 31), PtD(2025, 4, 1)));
    // Sharing one day is enough to overlap: both periods hold 1 March. A period that ends on 28
    // February merely touches one that starts the next day, and that is allowed.
    EXPECT_TRUE(PeriodsOverlap(PtD(2025, 1, 1), PtD(2025, 3, 1), PtD(2025, 3, 1), 0));
    EXPECT_FALSE(PeriodsOverlap(PtD(2025, 1, 1), PtD(2025, 2, 28), PtD(2025, 3, 1), 0));
    EXPECT_TRUE(PeriodsOverlap(PtD(2025, 1, 1), 0, PtD(2099, 12, 31), 0));

    // The first period has no end, so it reaches June 2026 and is found at index 0; the second
    // ended in February 2025.
    const TPregnancyPeriods periods = {PtPregnancy(PtD(2024, 1, 1)), PtPregnancy(PtD(2025, 1, 1), PtD(2025, 2, 1))};
    TPregnancyPeriod later = PtPregnancy(PtD(2026, 6, 1));
    // Needs an Id of its own. With the builder's 3 it would count as the same record being edited
    // and no overlap would be reported.
    later.Id = 9;
    EXPECT_EQ(TPregnancyPeriodArrayHelper::FindOverlap(periods, later), 0);
    EXPECT_EQ(TPregnancyPeriodArrayHelper::FindOverlap({periods[0]}, periods[0]), -1); // keeps its Id
    // The dates still collide, but periods of different people are never compared, so the result
    // turns to -1.
    later.PersonId = 8;
    EXPECT_EQ(TPregnancyPeriodArrayHelper::FindOverlap(periods, later), -1);
}

// Notes, counts and consents all depend on the day passed in, so the same data is asked about
// neighbouring days to fix where each state begins and ends.
TEST(ParentalRightsTest, StatusOnADay)
{
    TParentalData d;
    // Open-ended with a due date of 1 October 2024. The reminder to enter the end of the pregnancy
    // waits 14 days: none on 15 October, the first on 16 October.
    TPregnancyPeriod p = PtPregnancy(PtD(2024, 3, 1), 0, PtD(2024, 10, 1));
    d.Pregnancies = {p};
    EXPECT_TRUE(d.StatusOn(PtD(2024, 10, 15)).Notes.isEmpty());
    EXPECT_EQ(d.StatusOn(PtD(2024, 10, 16)).Notes,
              QStringList{PtU("Termin porodu %1 minął - uzupełnij dzień zakończenia ciąży.")
                              .arg(ParentalDateText(PtD(2024, 10, 1)))});
    // The day asked about is before the due date, so the missing certificate is the one note left.
    // It does not get into SummaryText, which still gives just the pregnancy and its due date.
    d.Pregnancies[0].CertificateDate = 0;
    EXPECT_EQ(d.StatusOn(PtD(2024, 3, 1)).Notes,
              QStringList{PtU("Ciąża bez daty zaświadczenia lekarskiego (art. 185 § 1 KP).")});
    EXPECT_EQ(d.StatusOn(PtD(2024, 3, 1)).SummaryText(),
              PtU("ciąża (termin porodu %1)").arg(ParentalDateText(PtD(2024, 10, 1))));

    TParentalData c;
    // On 9 June 2025 these children are 4, 3, 6 and not yet born. The second is used by the other
    // parent, so it is left out of ChildrenUnder4 and ChildrenUnder8 but stays in
    // AllChildrenUnder4 and may be the youngest. That gives 0, 2 and 1.
    c.Children = {PtChild(PtD(2021, 1, 1)), PtChild(PtD(2022, 1, 1), true), PtChild(PtD(2019, 1, 1)),
                  PtChild(PtD(2026, 1, 1))};
    TBreastfeedingPeriod b = NewBreastfeedingPeriod(1, 7);
    b.Id = 4;
    b.DateFrom = PtD(2024, 1, 1);
    b.ChildrenCount = 2;
    b.Combined = true;
    c.Breastfeedings = {b};
    TParentalConsent revoked = PtConsent(5, CK::cnkNightWork, PtD(2025, 1, 1));
    // The day of revocation is already without consent: 9 June is the last day in force and 10
    // June the first without it.
    revoked.RevokedOn = PtD(2025, 6, 10);
    // The night consent is put in first on purpose. ConsentsText still names overtime first, so
    // its order does not come from the list.
    c.Consents = {revoked, PtConsent(6, CK::cnkOvertime, PtD(2025, 1, 1))};
    const TParentalStatus s = c.StatusOn(PtD(2025, 6, 9));
    EXPECT_FALSE(s.Pregnant);
    EXPECT_TRUE(s.Breastfeeding);
    EXPECT_EQ(s.BreastfeedingId, 4);
    EXPECT_EQ(s.BreastfedChildren, 2);
    EXPECT_TRUE(s.BreaksCombined);
    EXPECT_EQ(s.ChildrenUnder4, 0); // 2021 is 4 by now; 2022 is under 4 but the other parent uses the rights
    EXPECT_EQ(s.AllChildrenUnder4, 1);
    EXPECT_EQ(s.ChildrenUnder8, 2);
    EXPECT_EQ(s.YoungestBirthDate, PtD(2022, 1, 1)); // the child born later counts nowhere
    EXPECT_EQ(s.ConsentsText(), PtU("nadgodziny, praca w nocy"));
    EXPECT_EQ(s.SummaryText(), PtU("karmienie piersią (2 dzieci); dzieci do 8 lat: 2"));
    EXPECT_FALSE(c.StatusOn(PtD(2025, 6, 10)).HasConsent(CK::cnkNightWork));

    EXPECT_TRUE(revoked.ActiveOn(PtD(2025, 6, 9)));
    EXPECT_FALSE(revoked.ActiveOn(PtD(2025, 6, 10)));
    // The text names the last day in force, one day before RevokedOn, while the text after
    // revocation names RevokedOn itself.
    EXPECT_EQ(revoked.StateText(PtD(2025, 6, 9)), PtU("obowiązuje do ") + ParentalDateText(PtD(2025, 6, 9)));
    EXPECT_EQ(revoked.StateText(PtD(2025, 6, 10)), PtU("cofnięta ") + ParentalDateText(PtD(2025, 6, 10)));
    EXPECT_EQ(revoked.StateText(PtD(2024, 12, 31)), PtU("od ") + ParentalDateText(PtD(2025, 1, 1)));
    // Ended by its own DateTo and not by revocation, hence "wygasła" and not "cofnięta".
    EXPECT_EQ(PtConsent(1, CK::cnkOvertime, PtD(2025, 1, 1), PtD(2025, 2, 1)).StateText(PtD(2025, 3, 1)),
              PtU("wygasła"));
    EXPECT_EQ(b.StateText(PtD(2025, 1, 1)), PtU("do odwołania"));
    EXPECT_EQ(p.StateText(PtD(2024, 2, 1)), PtU("od ") + ParentalDateText(PtD(2024, 3, 1)));

    // With no records at all the summary is empty, so a caller can use that as "nothing to show".
    EXPECT_TRUE(TParentalData().StatusOn(PtD(2025, 1, 1)).SummaryText().isEmpty());
    // Filters by PersonId. The four children belong to person 7, so person 8 gets an empty set.
    EXPECT_EQ(c.OfPerson(8).Children.size(), 0);
    EXPECT_EQ(c.OfPerson(7).Children.size(), 4);
}

// Each person below stands for one branch of the rules: pregnant, a child under 4 with and without
// consent, and a child under 8. The same planned days are then run against them.
TEST(ParentalRightsTest, PlannedWorkDay)
{
    const TDateTime day = PtD(2025, 6, 2);
    TParentalData pregnant;
    pregnant.Pregnancies = {PtPregnancy(PtD(2025, 3, 1))};
    // A pregnant employee's overtime consent must change nothing; it is here to prove that the ban
    // stays a block and that the violation does not quote consent 11.
    pregnant.Consents = {PtConsent(11, CK::cnkOvertime, PtD(2025, 1, 1))};
    TParentalData parent5;
    // Aged 5 on the tested day, so under 8 but past the limit of 4. The children of parent3 and
    // parent6 are 3 and 6.
    parent5.Children = {PtChild(PtD(2020, 1, 1))};
    parent5.Consents = pregnant.Consents;
    TParentalData parent3;
    parent3.Children = {PtChild(PtD(2022, 1, 1))};
    TParentalData parent3Consent = parent3;
    parent3Consent.Consents = {PtConsent(12, CK::cnkOver8Hours, PtD(2025, 1, 1))};
    TParentalData parent6;
    parent6.Children = {PtChild(PtD(2019, 1, 1))};

    TParentalWorkDay overtime = NewParentalWorkDay(day, 420, 480);
    overtime.OvertimeMinutes = 30;
    TParentalWorkDay longDay = NewParentalWorkDay(day, 420, 600);
    // The 8-hour rule is checked on days with an extended norm. basicLong has the same 600 minutes
    // without this flag and must give no violation from that rule.
    longDay.ExtendedNorm = true;
    TParentalWorkDay basicLong = NewParentalWorkDay(day, 420, 600);

    // With Count 0 the fields after it are not compared and hold fillers. A null Text skips the
    // text check, and %1 in a text stands for the start of the consent, 1 January 2025 in these
    // rows.
    struct Case {
        const char* Name;
        const TParentalData* Data;
        TParentalWorkDay Day;
        int Count;
        PS Severity;
        CK Kind;
        qint32 ConsentId;
        const char* Text;
    };
    // Pregnancy blocks whatever the consents say and leaves ConsentId at 0. For a parent, a
    // consent does not remove the violation but lowers it from block to warning and puts its Id
    // in, 11 or 12 here. A child of 6 gives no 8-hour violation, because that rule ends at 4.
    const Case cases[] = {
        {"pregnant overtime with a consent", &pregnant, overtime, 1, PS::pvsBlock, CK::cnkOvertime, 0,
         "Pracownicy w ciąży nie wolno zatrudniać w godzinach nadliczbowych (30 min nadgodzin)."},
        {"parent of 5 with a consent", &parent5, overtime, 1, PS::pvsWarning, CK::cnkOvertime, 11,
         "Pracownika wychowującego dziecko do ukończenia 8 lat nie wolno bez jego zgody zatrudniać w godzinach "
         "nadliczbowych (30 min nadgodzin). Praca za zgodą pracownika (od %1; zgodę można cofnąć)."},
        {"pregnant 600 minutes", &pregnant, longDay, 1, PS::pvsBlock, CK::cnkOver8Hours, 0,
         "Czas pracy pracownicy w ciąży nie może przekraczać 8 godzin na dobę (zaplanowano 10 godz.)."},
        {"child under 4, no consent", &parent3, longDay, 1, PS::pvsBlock, CK::cnkOver8Hours, 0,
         "Czas pracy pracownika opiekującego się dzieckiem do ukończenia 4 lat nie może bez jego zgody przekraczać 8 "
         "godzin na dobę (zaplanowano 10 godz.). Brak zgody pracownika."},
        {"child under 4, consent", &parent3Consent, longDay, 1, PS::pvsWarning, CK::cnkOver8Hours, 12, nullptr},
        {"child of 6", &parent6, longDay, 0, PS::pvsBlock, CK::cnkOvertime, 0, nullptr},
        {"basic system", &pregnant, basicLong, 0, PS::pvsBlock, CK::cnkOvertime, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TParentalViolations v = c.Data->CheckWorkDay(c.Day);
        // Has to be an ASSERT: v[0] is read below and would be out of range if the list were
        // empty.
        ASSERT_EQ(v.size(), c.Count);
        if (c.Count == 0)
            continue;
        EXPECT_EQ(v[0].Severity, c.Severity);
        EXPECT_EQ(v[0].Kind, c.Kind);
        EXPECT_EQ(v[0].ConsentId, c.ConsentId);
        EXPECT_EQ(v[0].Date, day);
        if (c.Text) {
            // Uses replace and not arg, since rows without %1 pass through unchanged, while arg
            // would print a warning about the missing place marker.
            EXPECT_EQ(v[0].Text, PtU(c.Text).replace(QStringLiteral("%1"), ParentalDateText(PtD(2025, 1, 1))));
        }
    }

    // Everything at once for a pregnant employee, in order; the intermittent system depends on a consent.
    TParentalWorkDay all = longDay;
    // Added to the 600-minute day with the extended norm, so all four rules fire. They come out as
    // overtime, night, over 8 hours, intermittent, and the indexes below rely on that order.
    all.OvertimeMinutes = 60;
    all.NightMinutes = 90;
    all.Intermittent = true;
    const TParentalViolations v = pregnant.CheckWorkDay(all);
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[0].Kind, CK::cnkOvertime);
    EXPECT_EQ(v[1].Text, PtU("Pracownicy w ciąży nie wolno zatrudniać w porze nocnej (1 godz. 30 min w porze nocnej)."));
    EXPECT_EQ(v[2].Kind, CK::cnkOver8Hours);
    EXPECT_EQ(v[3].Kind, CK::cnkIntermittent);
    // Unlike the other three, this rule can be met by a consent even in pregnancy. The one consent
    // on file is for overtime, so it does not help.
    EXPECT_TRUE(v[3].Text.endsWith(PtU("Brak zgody pracownika.")));
    EXPECT_TRUE(v[3].Pregnancy);
    EXPECT_EQ(v[0].DisplayText(), v[0].Text + PtU(" (art. 178 § 1 KP)"));
    // All four violations are blocks, so asking for the warnings gives an empty text.
    EXPECT_EQ(ParentalViolationsText(v, PS::pvsWarning), QString());

    // From the schedule: the equivalent system allows long shifts, the night counts on work days only.
    TScheduleDay sd;
    sd.Date = day;
    // Minute 1200 is 20:00, and 600 minutes later it is 6:00, so the shift runs past midnight and
    // is sure to touch the night.
    sd.StartMinute = 1200;
    sd.Minutes = 600;
    TScheduleSettings settings = DefaultScheduleSettings();
    settings.System = TWorkTimeSystem::wtsEquivalent;
    const TParentalWorkDay w = ParentalWorkDayFromSchedule(sd, settings, 15);
    EXPECT_TRUE(w.ExtendedNorm);
    EXPECT_EQ(w.OvertimeMinutes, 15);
    // Compared with the schedule's own function and not with a number, so the two cannot drift
    // apart when the default start of the night changes.
    EXPECT_EQ(w.NightMinutes, NightMinutes(day, 1200, 600, settings.NightStartMinute));
    EXPECT_GT(w.NightMinutes, 0);
    // Start and length are left as they were; the kind of day alone has to bring the night minutes
    // to 0.
    sd.Kind = TScheduleDayKind::sdkFree;
    EXPECT_EQ(ParentalWorkDayFromSchedule(sd, settings, 0).NightMinutes, 0);
    EXPECT_FALSE(AllowsLongShifts(TWorkTimeSystem::wtsBasic));
}

TEST(ParentalRightsTest, BusinessTripExtraHoursAndPayroll)
{
    TParentalData parent;
    parent.Children = {PtChild(PtD(2020, 1, 1))};
    // Covers 1 to 3 June while the trip lasts from 2 to 6 June. Two days are therefore covered,
    // and 4, 5 and 6 June are the 3 days without consent.
    parent.Consents = {PtConsent(21, CK::cnkBusinessTrip, PtD(2025, 6, 1), PtD(2025, 6, 3))};
    const TParentalViolations trip = parent.CheckBusinessTrip(PtD(2025, 6, 2), PtD(2025, 6, 6));
    // One entry for each group of days, not for each day. The block comes first although the
    // warning has the earlier date, 2 June against 4 June.
    ASSERT_EQ(trip.size(), 2);
    EXPECT_EQ(trip[0].Severity, PS::pvsBlock);
    EXPECT_FALSE(trip[0].Pregnancy);
    EXPECT_EQ(trip[0].Date, PtD(2025, 6, 4));
    EXPECT_EQ(trip[0].Text, PtU("Pracownika wychowującego dziecko do ukończenia 8 lat nie wolno bez jego zgody "
                                "delegować poza stałe miejsce pracy - brak zgody na 3 dni (od %1).")
                                .arg(ParentalDateText(PtD(2025, 6, 4))));
    EXPECT_EQ(trip[1].Severity, PS::pvsWarning);
    EXPECT_EQ(trip[1].ConsentId, 21);
    EXPECT_EQ(trip[1].Date, PtD(2025, 6, 2));
    EXPECT_EQ(trip[1].LegalBasis, PtU("art. 178 § 1 i 2 KP"));
    // Returns the block alone; the part of the trip with a consent is not mentioned.
    EXPECT_EQ(parent.TripConsentWarning(PtD(2025, 6, 2), PtD(2025, 6, 6)), trip[0].DisplayText());
    // An end before the start covers the start day alone.
    const TParentalViolations one = parent.CheckBusinessTrip(PtD(2025, 6, 10), PtD(2025, 6, 1));
    // 10 June lies outside the consent, so the single day gives one block and no warning.
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].Text.contains(PtU("brak zgody na 1 dzień")));
    // A very long trip is cut after 3660 days.
    TParentalData longTrip;
    // Pregnant from the first day with no end, so every day counted belongs to one violation and
    // its number shows where the cut falls: the start day plus 3660 more, 3661 in all.
    longTrip.Pregnancies = {PtPregnancy(PtD(2000, 1, 1))};
    const TParentalViolations cut = longTrip.CheckBusinessTrip(PtD(2000, 1, 1), PtD(2030, 1, 1));
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].Text.contains(PtU("brak zgody na 3661 dni")));

    // Extra hours: every child under 4, whoever uses the rights.
    TParentalData teacher;
    // Two years old, with the rights used by the other parent. The 8-hour rule would skip this
    // child, but this one does not.
    teacher.Children = {PtChild(PtD(2023, 1, 1), true)};
    ASSERT_EQ(teacher.CheckTeacherExtraHours(PtD(2025, 6, 2)).size(), 1);
    EXPECT_EQ(teacher.ExtraHoursConsentWarning(PtD(2025, 6, 2)),
              PtU("Nauczycielowi wychowującemu dziecko do lat 4 nie przydziela się godzin ponadwymiarowych bez jego "
                  "zgody. Brak zgody pracownika. (art. 35 ust. 4 Karty Nauczyciela)"));
    // That child is already 5, past the limit of 4 for extra hours.
    EXPECT_TRUE(parent.CheckTeacherExtraHours(PtD(2025, 6, 2)).isEmpty());

    // Payroll warnings over a month: 10 days pregnant, the rest without a night consent.
    TParentalData mixed;
    // Days 1 to 10 March count as pregnancy and are taken out of the parent's days, which leaves
    // 31 - 10 = 21. The 90 overtime minutes give one line, as consent 31 covers those 21 days; the
    // 60 night minutes give two, as no night consent exists.
    mixed.Pregnancies = {PtPregnancy(PtD(2025, 3, 1), PtD(2025, 3, 10))};
    mixed.Children = {PtChild(PtD(2020, 1, 1))};
    mixed.Consents = {PtConsent(31, CK::cnkOvertime, PtD(2025, 1, 1))};
    const QStringList w = mixed.PayrollWarnings(PtD(2025, 3, 1), PtD(2025, 3, 31), 90, 60);
    EXPECT_EQ(w, (QStringList{
                     PtU("Nadgodziny (1 godz. 30 min) w okresie ciąży pracownicy (10 dni) - pracownicy w ciąży nie "
                         "wolno zatrudniać w godzinach nadliczbowych (art. 178 § 1 KP)."),
                     PtU("Praca w porze nocnej (1 godz.) w okresie ciąży pracownicy (10 dni) - pracownicy w ciąży nie "
                         "wolno zatrudniać w porze nocnej (art. 178 § 1 KP)."),
                     PtU("Praca w porze nocnej (1 godz.) pracownika wychowującego dziecko do 8 lat - brak zgody na 21 "
                         "dni okresu (art. 178 § 2 KP)."),
                 }));
    // No overtime and no night work means no warnings, even though the night consent is still
    // missing.
    EXPECT_TRUE(mixed.PayrollWarnings(PtD(2025, 3, 1), PtD(2025, 3, 31), 0, 0).isEmpty());
    TParentalData always;
    always.Children = {PtChild(PtD(2020, 1, 1))};
    // The count stops at the first day plus 366 more. The child stays under 8 until the end of
    // 2027, so without that limit the number would be far above 367.
    EXPECT_TRUE(always.PayrollWarnings(PtD(2021, 1, 1), PtD(2030, 1, 1), 10, 0)[0].contains(PtU("na 367 dni")));
}

TEST(ParentalRightsTest, BreaksAndDayMinutes)
{
    struct Case {
        int Minutes;
        int Children;
        bool Combined;
        int Breaks;
        const char* Text;
    };
    // Under 240 minutes there is no break, from 240 to 360 one, above 360 two. A break lasts 30
    // minutes for one child and 45 for more, so 420 minutes with 2 children give 2 × 45 = 90.
    // Combining changes the text but not the total, and has no effect on a single break. Zero work
    // reads as a day off, and zero children give no text.
    const Case cases[] = {
        {239, 1, false, 0, "nie przysługują (poniżej 4 godz. pracy)"},
        {240, 1, false, 30, "1 × 30 min"},
        {360, 1, true, 30, "1 × 30 min"},
        {361, 1, false, 60, "2 × 30 min"},
        {420, 2, true, 90, "90 min łącznie (2 × 45 min)"},
        {420, 2, false, 90, "2 × 45 min"},
        {0, 1, false, 0, "dzień wolny"},
        {480, 0, false, 0, ""},
    };
    for (const Case& c : cases) {
        // Minutes and children packed into one number: 420 minutes with 2 children are traced as
        // 4202.
        SCOPED_TRACE(c.Minutes * 10 + c.Children);
        EXPECT_EQ(BreastfeedingBreakMinutes(c.Minutes, c.Children), c.Breaks);
        EXPECT_EQ(BreastfeedingBreaksText(c.Minutes, c.Children, c.Combined), PtU(c.Text));
    }
    // A share of the full 480 minutes, rounded to whole minutes: 480 / 7 = 68.57 gives 69. A zero
    // in either place means a full day, which also keeps a zero denominator from being divided by.
    const int fractions[][3] = {{0, 1, 480}, {1, 0, 480}, {1, 3, 160}, {1, 2, 240}, {3, 4, 360}, {1, 7, 69}, {7, 8, 420}};
    for (const auto& f : fractions)
        EXPECT_EQ(WorkDayMinutes(f[0], f[1]), f[2]) << f[0] << "/" << f[1];
}

// The validators return the first fault as a text and an empty text when all is well, so each case
// starts from a valid record and spoils one thing.
TEST(ParentalRightsTest, Validation)
{
    const auto longText = [](int ALength) { return QString(ALength, QLatin1Char('x')); };
    TEmployeeChild child = PtChild(PtD(2020, 1, 1));
    // A fixed day passed in place of the clock, so the check for a future birth date gives the
    // same answer whenever the test runs.
    const TDateTime today = PtD(2025, 6, 1);
    EXPECT_TRUE(ValidateEmployeeChild(child, today).isEmpty());
    struct ChildCase {
        std::function<void(TEmployeeChild&)> Change;
        const char* Message;
    };
    // Values sit just past their limits: 101 and 501 characters, and a birth one day after today.
    // A name of two spaces counts as missing.
    const ChildCase childCases[] = {
        {[](TEmployeeChild& c) { c.PersonId = 0; }, "Wybierz pracownika."},
        {[](TEmployeeChild& c) { c.FirstName = QStringLiteral("  "); }, "Podaj imię dziecka."},
        {[&](TEmployeeChild& c) { c.FirstName = longText(101); }, "Imię dziecka może mieć najwyżej 100 znaków."},
        {[](TEmployeeChild& c) { c.BirthDate = 0; }, "Podaj datę urodzenia dziecka."},
        {[](TEmployeeChild& c) { c.BirthDate = PtD(1949, 12, 31); }, "Data urodzenia dziecka jest za wczesna."},
        {[](TEmployeeChild& c) { c.BirthDate = PtD(2025, 6, 2); },
         "Data urodzenia dziecka nie może być późniejsza niż dzisiaj."},
        {[&](TEmployeeChild& c) { c.Notes = longText(501); }, "Uwagi mogą mieć najwyżej 500 znaków."},
    };
    for (const ChildCase& c : childCases) {
        TEmployeeChild x = child;
        c.Change(x);
        EXPECT_EQ(ValidateEmployeeChild(x, today), PtU(c.Message));
    }
    TEmployeeChild future = child;
    future.BirthDate = PtD(2030, 1, 1);
    // A zero second argument switches off the comparison with today, so even a birth in 2030
    // passes.
    EXPECT_TRUE(ValidateEmployeeChild(future, 0).isEmpty());
    TEmployeeChild trimmed = child;
    // The text is trimmed before it is measured: 503 characters with 3 trailing spaces still fit
    // in 500.
    trimmed.Notes = longText(500) + QStringLiteral("   ");
    EXPECT_TRUE(ValidateEmployeeChild(trimmed, today).isEmpty());

    TPregnancyPeriod p = PtPregnancy(PtD(2025, 3, 1));
    EXPECT_TRUE(ValidatePregnancyPeriod(p).isEmpty());
    TPregnancyPeriod p2 = p;
    p2.DateTo = PtD(2025, 2, 28);
    EXPECT_EQ(ValidatePregnancyPeriod(p2), PtU("Koniec okresu ciąży nie może być wcześniejszy niż jego początek."));
    // Restored from the valid record, or the earlier fault would be reported in place of the next
    // one.
    p2 = p;
    p2.ExpectedBirth = PtD(2025, 2, 1);
    EXPECT_EQ(ValidatePregnancyPeriod(p2), PtU("Przewidywana data porodu nie może być wcześniejsza niż początek okresu."));
    p2 = p;
    p2.DateFrom = 0;
    EXPECT_TRUE(ValidatePregnancyPeriod(p2).startsWith(PtU("Podaj początek okresu ciąży")));

    TBreastfeedingPeriod b = NewBreastfeedingPeriod(1, 7);
    b.DateFrom = PtD(2025, 1, 1);
    // The number of children is not set here, so the default from NewBreastfeedingPeriod has to
    // lie within 1 to 10.
    EXPECT_TRUE(ValidateBreastfeedingPeriod(b).isEmpty());
    b.ChildrenCount = 11;
    EXPECT_EQ(ValidateBreastfeedingPeriod(b), PtU("Liczba karmionych dzieci: od 1 do 10."));
    // The count is still 11, so this also shows that the person is checked before it.
    b.PersonId = 0;
    EXPECT_EQ(ValidateBreastfeedingPeriod(b), PtU("Wybierz pracownicę."));

    TParentalConsent c = PtConsent(1, CK::cnkNightWork, PtD(2025, 1, 1));
    c.FiledOn = PtD(2025, 1, 5);
    // After the consent starts but before it was filed, so the comparison is with FiledOn and not
    // with DateFrom.
    c.RevokedOn = PtD(2025, 1, 4);
    EXPECT_EQ(ValidateParentalConsent(c), PtU("Zgody nie można cofnąć przed dniem jej złożenia."));
    // From here the faults pile up without being undone. The message moves from revocation to end
    // and then to start, which fixes the order of checks: start, end, revocation.
    c.DateTo = PtD(2024, 12, 31);
    EXPECT_EQ(ValidateParentalConsent(c),
              PtU("Koniec obowiązywania zgody nie może być wcześniejszy niż jej początek."));
    c.DateFrom = 0;
    EXPECT_EQ(ValidateParentalConsent(c), PtU("Podaj, od kiedy obowiązuje zgoda."));
}

} // namespace
