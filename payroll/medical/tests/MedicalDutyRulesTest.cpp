// The medical duty records: lengths and texts, the validations in their order, consents in effect, the
// typed clock, and the stored codes read leniently.

#include "payroll/medical/uMedicalDuty.h"

#include "payroll/medical/tests/MedicalTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A zero ADate stands for the default of 5 March 2025, a Wednesday, so a duty with no date can't
// be built here; the test that needs one clears Date afterwards.
TMedicalDuty RuleDuty(int AStart, int AEnd, TDateTime ADate = 0)
{
    TMedicalDuty d = TMedicalDuty::New(1, 7);
    d.StartMinute = AStart;
    d.EndMinute = AEnd;
    d.Date = ADate ? ADate : Day(3, 5);
    return d;
}

// Kept outside the test because several rows of the night window table expect it. It has to match
// the text returned by Validate character for character.
const QString NightRule = U("Pora nocna obejmuje 8 godzin między 21:00 a 7:00 (art. 151⁷ § 1 KP).");

} // namespace

// The rows cover the turns of the length rule: an end before the start wraps past midnight (480 -
// 935 + 1440 = 985), equal times mean a full 24 hours, and an end at exactly midnight still
// belongs to the starting day, so 0 to 0 carries no "+1 dzień".
TEST(MedicalDutyRecords, LengthEndAndTimeText)
{
    const struct {
        int Start, End, Minutes;
        bool NextDay;
        const char* Text;
    } cases[] = {
        {935, 480, 985, true, "15:35-08:00 (+1 dzień)"},
        {480, 480, 1440, true, "08:00-08:00 (+1 dzień)"},
        {0, 0, 1440, false, "00:00-00:00"},
        {480, 935, 455, false, "08:00-15:35"},
        {1439, 0, 1, false, "23:59-00:00"},
    };
    for (const auto& c : cases) {
        const TMedicalDuty d = RuleDuty(c.Start, c.End);
        EXPECT_EQ(d.Minutes(), c.Minutes) << c.Text;
        EXPECT_EQ(d.EndsNextDay(), c.NextDay) << c.Text;
        EXPECT_EQ(d.TimeText(), U(c.Text));
        // Start and end are fractions of a day, and minutes such as 935/1440 have no exact binary
        // form. Rounding the product brings the whole minute back; a plain cast could land one too
        // low.
        EXPECT_EQ(std::lround((d.EndsAt() - d.StartsAt()) * 1440), c.Minutes) << c.Text;
    }
    EXPECT_DOUBLE_EQ(RuleDuty(935, 480).EndsAt(), Day(3, 6) + 480 / 1440.0);
}

// A fresh settings record has to pass its own validation, since a company without saved settings
// would otherwise start from values that can't be stored. Changing a default in New or Default
// means changing the numbers here too.
TEST(MedicalDutyRecords, DefaultsOfNewRecords)
{
    const TMedicalDutySettings s = TMedicalDutySettings::Default(4);
    EXPECT_EQ(s.CompanyId, 4);
    EXPECT_EQ(s.Method, TMedicalDutyPayMethod::mdmSupplement);
    EXPECT_EQ(s.DayPercent, 50);
    EXPECT_EQ(s.HigherPercent, 100);
    EXPECT_EQ(s.NightText(), U("od 22:00 do 06:00"));
    EXPECT_EQ(s.HolidayStart, 360);
    EXPECT_EQ(s.StandbyPercent, 50);
    EXPECT_EQ(s.Validate(), QString());
    const TMedicalDuty d = TMedicalDuty::New(4, 9);
    EXPECT_EQ(d.TimeText(), U("15:35-08:00 (+1 dzień)"));
    EXPECT_TRUE(d.IsDuty());
    const TMedicalEmployee e = TMedicalEmployee::New(4, 9, 11);
    // The default norm is 455 minutes a day and five times that, 2275, a week: 7 × 60 + 35 and 37
    // × 60 + 55.
    EXPECT_EQ(e.NormText(), U("7 godz. 35 min na dobę, 37 godz. 55 min tygodniowo"));
}

// Validate reports just the first broken rule, so its order is part of what users see. A row that
// breaks two rules at once pins that order: 501 with 10 violates both the range and the statutory
// minimum, and the range message must win.
TEST(MedicalDutyRecords, SettingsRulesInTheirOrder)
{
    using S = TMedicalDutySettings;
    const QString minimum = U("Dodatek za dyżur nie może być niższy niż według ustawy: 50% w dzień powszedni i 100% w nocy, niedzielę i święto "
                              "(art. 95 ust. 5 ustawy o działalności leczniczej i art. 151¹ § 1 KP).");
    // Several rows sit right at a limit: 49 and 99 are one below the minimum percentages, 1440 is
    // one past the last minute of the day, and a cap of 2880 is refused while 2881 passes. Zero
    // percentages pass under mdmRate because the minimum is tied to the supplement method.
    const struct {
        const char* Name;
        std::function<void(S&)> Change;
        QString Message;
    } cases[] = {
        {"percent above 500 before the statutory minimum", [](S& s) { s.DayPercent = 501; s.HigherPercent = 10; }, U("Dodatek za dyżur - od 0 do 500%.")},
        {"day 49 with supplement", [](S& s) { s.DayPercent = 49; }, minimum},
        {"higher 99 with supplement", [](S& s) { s.HigherPercent = 99; }, minimum},
        {"0 and 0 with rates pass rules 1 and 2",
         [](S& s) { s.Method = TMedicalDutyPayMethod::mdmRate; s.DayPercent = 0; s.HigherPercent = 0; s.DayRate = Currency::FromInt(60); s.HigherRate = Currency::FromInt(90); },
         QString()},
        {"negative rate", [](S& s) { s.DayRate = Currency::FromInt(-1); }, U("Stawka za godzinę dyżuru nie może być ujemna.")},
        {"rate method without a higher rate", [](S& s) { s.Method = TMedicalDutyPayMethod::mdmRate; s.DayRate = Currency::FromInt(60); },
         U("Podaj stawki za godzinę dyżuru w dzień powszedni oraz w nocy, niedzielę i święto.")},
        {"equal night ends", [](S& s) { s.NightEnd = s.NightStart; }, U("Pora nocna - podaj godziny od i do (różne).")},
        {"night end 1440", [](S& s) { s.NightEnd = 1440; }, U("Pora nocna - podaj godziny od i do (różne).")},
        {"holiday start 1440", [](S& s) { s.HolidayStart = 1440; }, U("Początek doby niedzieli i święta - od 00:00 do 23:59.")},
        {"cap of exactly 48 hours", [](S& s) { s.OptOutWeeklyMinutes = 2880; },
         U("Limit przy zgodzie opt-out - więcej niż 48 godz. tygodniowo albo 0 (bez limitu firmy).")},
        {"cap 2881", [](S& s) { s.OptOutWeeklyMinutes = 2881; }, QString()},
        {"readiness 49%", [](S& s) { s.StandbyPercent = 49; },
         U("Wynagrodzenie za gotowość - od 50% do 500% stawki godzinowej (art. 98 ust. 2 ustawy o działalności leczniczej: 50%).")},
        {"negative readiness rate", [](S& s) { s.StandbyRate = Currency::FromInt(-5); }, U("Stawka za godzinę gotowości nie może być ujemna.")},
    };
    for (const auto& c : cases) {
        // Starting from fresh defaults keeps one row's change from leaking into the next, so the
        // message comes from that change alone.
        S s = S::Default(1);
        c.Change(s);
        EXPECT_EQ(s.Validate(), c.Message) << c.Name;
    }
}

// Valid windows last 480 minutes, start no earlier than 1260 and end no later than 420. The
// refused rows miss one condition or another: 1200 starts too early, 1410 to 450 and 0 to 480 end
// too late, and 1320 to 420 lasts nine hours.
TEST(MedicalDutyRecords, NightWindowsOfEightHoursBetween21And7)
{
    const struct {
        int Start, End;
        bool Valid;
    } cases[] = {
        {1260, 300, true}, {1320, 360, true}, {1380, 420, true},
        {1200, 240, false}, {1410, 450, false}, {0, 480, false}, {1320, 420, false},
    };
    for (const auto& c : cases) {
        TMedicalDutySettings s = TMedicalDutySettings::Default(1);
        s.NightStart = c.Start;
        s.NightEnd = c.End;
        EXPECT_EQ(s.Validate(), c.Valid ? QString() : NightRule) << s.NightText().toStdString();
    }
    // The default window crosses midnight and is half open: 1320 is the first night minute, 359
    // the last, and 360 is already day.
    const TMedicalDutySettings s = TMedicalDutySettings::Default(1);
    EXPECT_TRUE(s.IsNight(1320));
    EXPECT_TRUE(s.IsNight(0));
    EXPECT_TRUE(s.IsNight(359));
    EXPECT_FALSE(s.IsNight(360));
    EXPECT_FALSE(s.IsNight(1319));
}

// Faults are removed one at a time from the same duty, so each new message shows which rule comes
// next. The consent and norm tables then do the same with separate records.
TEST(MedicalDutyRecords, DutyConsentAndNormRulesInTheirOrder)
{
    TMedicalDuty d = RuleDuty(935, 480);
    // Person and date are both cleared, which makes the first message prove that the person is
    // checked before the date.
    d.PersonId = 0;
    d.Date = 0;
    EXPECT_EQ(d.Validate(), U("Wybierz pracownika."));
    d.PersonId = 7;
    EXPECT_EQ(d.Validate(), U("Podaj dzień rozpoczęcia dyżuru."));
    d.Date = Day(3, 5);
    // Midnight as an end is written as 0, so 1440 is out of range even though ParseMedicalClock
    // can return it.
    d.EndMinute = 1440;
    EXPECT_EQ(d.Validate(), U("Podaj godzinę rozpoczęcia i zakończenia dyżuru (00:00-23:59)."));
    d.EndMinute = 480;
    d.Place = QString(201, u'x');
    EXPECT_EQ(d.Validate(), U("Miejsce dyżuru - najwyżej 200 znaków."));
    // Cutting one of the 201 characters leaves exactly 200, the longest place accepted.
    d.Place.chop(1);
    EXPECT_EQ(d.Validate(), QString());

    const QString revokedBeforeSigned = U("Cofnięcie zgody nie może być wcześniejsze niż jej podpisanie.");
    // Revocation is compared with the signing date and not with the start of the consent. Revoking
    // on the day of signing passes, and with no signing date even 2 January passes for a consent
    // that starts on 1 March.
    const struct {
        TDateTime From, To, Signed, Revoked;
        QString Message;
    } consents[] = {
        {0, 0, 0, 0, U("Podaj początek obowiązywania zgody.")},
        {Day(3, 1), Day(2, 28), 0, 0, U("Koniec obowiązywania zgody nie może być wcześniejszy niż początek.")},
        {Day(3, 1), 0, Day(3, 10), Day(3, 5), revokedBeforeSigned},
        {Day(3, 1), 0, Day(3, 10), Day(2, 20), revokedBeforeSigned},
        {Day(3, 1), 0, Day(3, 10), Day(3, 10), QString()},
        {Day(3, 1), 0, 0, Day(1, 2), QString()},
    };
    for (const auto& c : consents) {
        TMedicalOptOut o = TMedicalOptOut::New(1, 7);
        o.DateFrom = c.From;
        o.DateTo = c.To;
        o.SignedOn = c.Signed;
        o.RevokedOn = c.Revoked;
        EXPECT_EQ(o.Validate(), c.Message) << c.Message.toStdString();
    }
    EXPECT_EQ(TMedicalOptOut::New(1, 0).Validate(), U("Wybierz pracownika."));

    const QString norm = U("Norma dobowa - do 8 godz., tygodniowa - do 40 godz.");
    // Both limits are inclusive: 480 and 2400 pass, 481 and 2401 fail, and zero daily minutes fail
    // as well. A period that starts and ends on the same day is valid.
    const struct {
        qint32 Contract;
        TDateTime From, To;
        int Daily, Weekly;
        QString Message;
    } periods[] = {
        {0, Day(1, 1), 0, 455, 2275, U("Wybierz umowę o pracę.")},
        {3, 0, 0, 455, 2275, U("Podaj początek stosowania normy.")},
        {3, Day(1, 2), Day(1, 1), 455, 2275, U("Koniec stosowania normy nie może być wcześniejszy niż początek.")},
        {3, Day(1, 1), 0, 481, 2275, norm},
        {3, Day(1, 1), 0, 0, 2275, norm},
        {3, Day(1, 1), 0, 480, 2401, norm},
        {3, Day(1, 1), Day(1, 1), 480, 2400, QString()},
    };
    for (const auto& p : periods) {
        TMedicalEmployee e = TMedicalEmployee::New(1, 7, p.Contract);
        e.DateFrom = p.From;
        e.DateTo = p.To;
        e.DailyMinutes = p.Daily;
        e.WeeklyMinutes = p.Weekly;
        EXPECT_EQ(e.Validate(), p.Message) << p.Message.toStdString();
    }
    EXPECT_EQ(TMedicalEmployee::New(1, 0, 3).Validate(), U("Wybierz pracownika."));
}

// A revoked consent ends one month later less a day, unless its own end comes first. From 15
// January that gives 14 February; from 31 January the month step lands on 28 February, so the last
// day is the 27th.
TEST(MedicalDutyRecords, RevokedConsentStaysInEffectForAMonth)
{
    const struct {
        TDateTime To, Revoked, End;
    } cases[] = {
        {0, Day(1, 15), Day(2, 14)},
        {Day(2, 10), Day(1, 15), Day(2, 10)},
        {0, Day(1, 31), Day(2, 27)},
        {Day(6, 30), Day(3, 15), Day(4, 14)},
        {Day(6, 30), 0, Day(6, 30)},
    };
    for (const auto& c : cases) {
        TMedicalOptOut o = TMedicalOptOut::New(1, 7);
        o.DateFrom = Day(1, 1);
        o.DateTo = c.To;
        o.RevokedOn = c.Revoked;
        EXPECT_EQ(o.EffectiveEnd(), c.End) << DateTimeToDbText(c.Revoked).toStdString();
        // The end date itself still counts as covered and the following day doesn't.
        EXPECT_TRUE(o.ActiveOn(c.End));
        EXPECT_FALSE(o.ActiveOn(c.End + 1));
    }

    TMedicalOptOut o = TMedicalOptOut::New(1, 7);
    o.DateFrom = Day(3, 1);
    o.DateTo = Day(6, 30);
    EXPECT_FALSE(o.ActiveOn(Day(2, 28)));
    EXPECT_EQ(o.StatusText(Day(2, 1)), U("od 01.03.2025"));
    EXPECT_EQ(o.StatusText(Day(4, 1)), U("obowiązuje"));
    EXPECT_EQ(o.StatusText(Day(7, 1)), U("wygasła"));
    // Once a revocation date is set, the status names it together with the last effective day, in
    // place of the plain "obowiązuje" expected for the same date above.
    o.RevokedOn = Day(3, 15);
    EXPECT_EQ(o.StatusText(Day(4, 1)), U("cofnięta 15.03.2025 - obowiązuje do 14.04.2025 (art. 96 ust. 6)"));
    // A record without a start date is in effect on no day, so an empty result from a search can't
    // pass as a consent.
    EXPECT_FALSE(TMedicalOptOut().ActiveOn(Day(1, 1)));
}

// The consent helper tests the first and last day against one record, while the norm helper looks
// up a single day for a contract and clears its output when nothing fits.
TEST(MedicalDutyRecords, ListHelpersLookAtBothEndsOnly)
{
    TMedicalOptOuts consents;
    TMedicalOptOut first = TMedicalOptOut::New(1, 7);
    first.DateFrom = Day(1, 1);
    first.RevokedOn = Day(1, 20); // in effect until 19 February
    consents << first;
    EXPECT_TRUE(HasMedicalOptOut(consents, 7, Day(1, 1), Day(2, 19)));
    // The consent covers the first day but ran out on 19 February, so the period up to 31 March
    // isn't covered.
    EXPECT_FALSE(HasMedicalOptOut(consents, 7, Day(1, 1), Day(3, 31)));
    EXPECT_FALSE(HasMedicalOptOut(consents, 8, Day(1, 1), Day(1, 2)));

    TMedicalEmployees periods;
    TMedicalEmployee other = TMedicalEmployee::New(1, 7, 4);
    other.Id = 1;
    other.DateFrom = Day(1, 1);
    TMedicalEmployee march = TMedicalEmployee::New(1, 7, 3);
    march.Id = 2;
    march.DateFrom = Day(3, 1);
    march.DateTo = Day(3, 31);
    march.DailyMinutes = 420;
    // The record of contract 4 comes first and is open on the same dates. Finding 420 minutes
    // therefore shows that the contract is compared and not just the date.
    periods << other << march;
    TMedicalEmployee found;
    EXPECT_TRUE(FindMedicalNorm(periods, 3, Day(3, 31), found));
    EXPECT_EQ(found.DailyMinutes, 420);
    EXPECT_FALSE(FindMedicalNorm(periods, 3, Day(4, 1), found));
    // The previous call left the March period in found, so an Id of 0 shows that a failed search
    // overwrites it.
    EXPECT_EQ(found.Id, 0);
    EXPECT_EQ(TMedicalEmployeeArrayHelper::IndexOf(periods, 2), 1);
    EXPECT_EQ(TMedicalEmployeeArrayHelper::IndexOf(periods, 5), -1);

    TMedicalDuties duties{RuleDuty(935, 480), RuleDuty(480, 1200)};
    duties[1].Kind = TMedicalDutyKind::mdkStandby;
    EXPECT_EQ(MedicalDutiesOfKind(duties, TMedicalDutyKind::mdkStandby).size(), 1);
    // The sum takes both kinds, 985 minutes of duty and 720 of standby; a caller who wants one
    // kind filters the list first.
    EXPECT_EQ(MedicalDutiesMinutes(duties), 985 + 720);
}

// Negative spans carry a single sign in front, so -90 reads as minus one hour thirty and not as
// two signed parts.
TEST(MedicalDutyRecords, TextsAndTheTypedClock)
{
    const struct {
        int Minutes;
        const char* Text;
    } minutes[] = {{455, "7 godz. 35 min"}, {480, "8 godz."}, {-90, "-1 godz. 30 min"}, {0, "0 godz."}, {5, "0 godz. 5 min"}};
    for (const auto& m : minutes)
        EXPECT_EQ(MedicalMinutesText(m.Minutes), U(m.Text));
    EXPECT_EQ(MedicalClockText(1440), U("24:00"));
    EXPECT_EQ(MedicalMoneyText(Currency::FromString(U("12345.6"))), U("12 345,60 zł"));

    // A dot works as a colon, so " 6.5 " is 6:05, or 365 minutes, and not half past six. The last
    // minute mark, 24:00, is accepted just where an end of day is allowed, and input that can't be
    // read gives -1.
    const struct {
        const char* Text;
        bool EndOfDay;
        int Value;
    } clocks[] = {
        {"7", false, 420}, {"7:05", false, 425}, {"7.05", false, 425}, {" 6.5 ", false, 365}, {"23:59", false, 1439},
        {"24:00", true, 1440}, {"24:00", false, -1}, {"24:01", true, -1}, {"", false, -1}, {"7:5:0", false, -1},
        {"7:60", false, -1}, {"-1", false, -1}, {"ab", false, -1}, {"7:", false, -1},
    };
    for (const auto& c : clocks)
        EXPECT_EQ(ParseMedicalClock(U(c.Text), c.EndOfDay), c.Value) << c.Text << " " << c.EndOfDay;

    TMedicalDutySettings s = TMedicalDutySettings::Default(1);
    EXPECT_EQ(s.PayText(), U("stawka godzinowa z dodatkiem 50% (dzień powszedni) / 100% (noc, niedziela, święto); gotowość 50% stawki godzinowej"));
    s.Method = TMedicalDutyPayMethod::mdmRate;
    s.DayRate = Currency::FromInt(70);
    s.HigherRate = Currency::FromString(U("1250.5"));
    // A positive standby rate replaces the percentage in the text, as it does when standby is
    // priced.
    s.StandbyRate = Currency::FromInt(25);
    EXPECT_EQ(s.PayText(), U("stawka 70,00 zł (dzień powszedni) / 1 250,50 zł (noc, niedziela, święto) za godzinę; gotowość 25,00 zł za godzinę"));

    // The total joins 505 and 60 into 565 minutes, and buckets with no minutes are left out of the
    // brackets.
    TMedicalDutyHours h;
    EXPECT_EQ(h.Text(), U("0 godz."));
    h.DayMinutes = 505;
    h.SundayMinutes = 60;
    EXPECT_EQ(h.Text(), U("9 godz. 25 min (dzień 8 godz. 25 min, niedziela 1 godz.)"));
}

// Codes outside the known pair, here 0 and 3, read as the first value, so a row with an unexpected
// code still loads. Writing gives 1 and 2.
TEST(MedicalDutyRecords, StoredCodesAreReadLeniently)
{
    const struct {
        int Code;
        TMedicalDutyPayMethod Method;
        TMedicalDutyKind Kind;
    } cases[] = {
        {0, TMedicalDutyPayMethod::mdmSupplement, TMedicalDutyKind::mdkDuty},
        {1, TMedicalDutyPayMethod::mdmSupplement, TMedicalDutyKind::mdkDuty},
        {2, TMedicalDutyPayMethod::mdmRate, TMedicalDutyKind::mdkStandby},
        {3, TMedicalDutyPayMethod::mdmSupplement, TMedicalDutyKind::mdkDuty},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MedicalPayMethodFromDb(c.Code), c.Method) << c.Code;
        EXPECT_EQ(MedicalDutyKindFromDb(c.Code), c.Kind) << c.Code;
    }
    EXPECT_EQ(MedicalPayMethodToDb(TMedicalDutyPayMethod::mdmRate), 2);
    EXPECT_EQ(MedicalDutyKindToDb(TMedicalDutyKind::mdkDuty), 1);
    EXPECT_EQ(MedicalDutyKindText(TMedicalDutyKind::mdkStandby), U("Gotowość do udzielania świadczeń"));
    EXPECT_EQ(MedicalPayMethodText(TMedicalDutyPayMethod::mdmRate), U("Stawka za godzinę dyżuru"));
}
