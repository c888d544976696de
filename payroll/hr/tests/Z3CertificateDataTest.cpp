// The records of a Z-3 certificate: periods built day by day, months found by year and month, the queries
// the printout asks, the texts of benefits, causes and absence days, and the two address splitters.

#include "payroll/hr/uZ3Certificate.h"

#include <gtest/gtest.h>

namespace {

// Cases name a bare day from 1 to 31; adding a fraction, as in March(1) + 0.75, gives a time later
// on that same day.
TDateTime March(int ADay) { return EncodeDate(2025, 3, ADay); }

TEST(Z3CertificateData, PeriodDaysCountWholeDaysAndZeroForUnsetOrReversed)
{
    // Both ends count: 5 to 5 March is 1 day and 1 to 31 March is 31. An unset end, stored as 0,
    // or a reversed range gives 0, never a negative number.
    struct Case {
        const char* Name;
        TDateTime From, To;
        int Days;
    } cases[] = {
        {"one day", March(5), March(5), 1},
        {"whole month", March(1), March(31), 31},
        {"times of day ignored", March(1) + 0.75, March(3) + 0.25, 3},
        {"unset start, any end", 0, March(31), 0},
        {"end before start", March(10), March(9), 0},
    };
    for (const Case& c : cases) {
        // The period is filled directly, so raw times of day reach Days(). From 1 March 18:00 to 3
        // March 06:00 only 1.5 days pass, yet 3 are expected, so the times must be dropped from
        // both ends before the count.
        EXPECT_EQ(TZ3Period({c.From, c.To, {}}).Days(), c.Days) << c.Name;
    }
    // The fractions lie on either side of noon on purpose: rounding to the nearest day instead of
    // cutting the time off would move the start to 2 March.
    const TZ3Period p = MakeZ3Period(March(1) + 0.6, March(2) + 0.4, QStringLiteral("ZA 123"));
    EXPECT_EQ(p.DateFrom, March(1));
    EXPECT_EQ(p.DateTo, March(2));
    EXPECT_EQ(p.Code, QStringLiteral("ZA 123"));
}

TEST(Z3CertificateData, AddDayExtendsOnlyTheLastPeriodOfTheSameCode)
{
    // Days 1 to 3 join into one period. Day 4 is missing, so day 5 cannot extend it and opens a
    // second one.
    TZ3Periods gap;
    for (int d : {1, 2, 3, 5})
        TZ3PeriodArrayHelper::AddDay(gap, March(d), QStringLiteral("A"));
    // This check stops the test on failure, because the lines below index both periods.
    ASSERT_EQ(TZ3PeriodArrayHelper::Count(gap), 2);
    EXPECT_EQ(gap[0].DateFrom, March(1));
    EXPECT_EQ(gap[0].DateTo, March(3));
    EXPECT_EQ(gap[1].DateFrom, March(5));
    EXPECT_EQ(gap[1].DateTo, March(5));
    // The total adds up the periods, 3 + 1 = 4, and leaves out the gap on 4 March that a
    // first-to-last span would include.
    EXPECT_EQ(TZ3PeriodArrayHelper::TotalDays(gap), 4);

    // These days follow one another without a gap, so only the change of code can split them.
    TZ3Periods codes;
    TZ3PeriodArrayHelper::AddDay(codes, March(1), QStringLiteral("B"));
    TZ3PeriodArrayHelper::AddDay(codes, March(2), QStringLiteral("b")); // case counts
    TZ3PeriodArrayHelper::AddDay(codes, March(3), QStringLiteral("B")); // the first period is never reopened
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(codes[0].Days() + codes[1].Days() + codes[2].Days(), 3);

    // The empty codes are equal, so the dates alone decide here. Only the day right after the last
    // end extends a period; to get merged periods, a caller has to pass days in ascending order,
    // each once.
    TZ3Periods repeated;
    TZ3PeriodArrayHelper::AddDay(repeated, March(4), QString());
    TZ3PeriodArrayHelper::AddDay(repeated, March(4), QString());
    TZ3PeriodArrayHelper::AddDay(repeated, March(3), QString());
    ASSERT_EQ(repeated.size(), 3) << "a day on or before the last end starts a new period";
    // Periods stay in the order they were added: 3 March comes last, although it is the earliest
    // day.
    EXPECT_EQ(repeated[2].DateFrom, March(3));
}

TEST(Z3CertificateData, MonthsAndQueries)
{
    TZ3Months months;
    EXPECT_EQ(TZ3MonthArrayHelper::IndexOfMonth(months, 2025, 3), -1);
    TZ3Month m;
    m.Year = 2025;
    m.Month = 2;
    m.Fixed = Currency::FromString(QStringLiteral("5000"));
    m.Proportional = Currency::FromString(QStringLiteral("600.5"));
    m.Actual = Currency::FromString(QStringLiteral("0.0001"));
    TZ3MonthArrayHelper::Add(months, m);
    // The same variable is changed and added again. The list must hold its own copies, or the
    // February entry would turn into March and the search below would return 0.
    m.Month = 3;
    TZ3MonthArrayHelper::Add(months, m);
    // March is now in the list twice; the search returns the first match, index 1.
    TZ3MonthArrayHelper::Add(months, m);
    EXPECT_EQ(TZ3MonthArrayHelper::IndexOfMonth(months, 2025, 3), 1);
    // The month number alone is not enough: March 2024 is not found, although March 2025 is there.
    EXPECT_EQ(TZ3MonthArrayHelper::IndexOfMonth(months, 2024, 3), -1);
    // 5000 + 600.5 + 0.0001: the fourth decimal place has to survive the sum.
    EXPECT_EQ(months[0].Total(), Currency::FromString(QStringLiteral("5600.5001")));

    TZ3Certificate c;
    EXPECT_FALSE(c.HasSickPay());
    EXPECT_FALSE(c.BaseNotRenewed()) << "reference day not set";
    c.IncapacityStart = March(10);
    // Noon on the day the incapacity starts still counts as the same day, so the comparison has to
    // ignore the time.
    c.ReferenceDate = March(10) + 0.5;
    EXPECT_FALSE(c.BaseNotRenewed()) << "same day";
    // A reference day that is set and falls on another day than the start of incapacity means the
    // base was not renewed.
    c.ReferenceDate = March(1);
    EXPECT_TRUE(c.BaseNotRenewed());
    c.SickPayPeriods.append(MakeZ3Period(March(1), March(3), {}));
    EXPECT_TRUE(c.HasSickPay());
}

TEST(Z3CertificateData, BenefitAndCauseTextsFallBackToTheFirstValue)
{
    EXPECT_EQ(Z3BenefitText(TZ3Benefit::zbMaternity), QStringLiteral("zasiłek macierzyński"));
    EXPECT_EQ(Z3BenefitText(TZ3Benefit::zbRehabilitation), QStringLiteral("świadczenie rehabilitacyjne"));
    // One value above the range and one below it, so that both bounds of the lookup are checked.
    EXPECT_EQ(Z3BenefitText(static_cast<TZ3Benefit>(7)), QStringLiteral("zasiłek chorobowy"));
    EXPECT_EQ(Z3BenefitText(static_cast<TZ3Benefit>(-1)), QStringLiteral("zasiłek chorobowy"));
    EXPECT_EQ(Z3CauseText(TZ3Cause::zcCommute), QStringLiteral("wypadek w drodze do pracy lub z pracy"));
    EXPECT_EQ(Z3CauseText(static_cast<TZ3Cause>(3)), QStringLiteral("NIE"));

    using K = TAbsenceKind;
    // Several kinds share one benefit. A work accident maps to zbSickness but has a longer text,
    // so the text must be chosen by the kind and not derived from the benefit.
    struct Case {
        K Kind;
        TZ3Benefit Benefit;
        const char* Text;
    } cases[] = {
        {K::akSickness, TZ3Benefit::zbSickness, "zasiłek chorobowy"},
        {K::akPregnancy, TZ3Benefit::zbSickness, "zasiłek chorobowy"},
        {K::akWorkAccident, TZ3Benefit::zbSickness, "zasiłek chorobowy (wypadek przy pracy)"},
        {K::akCare, TZ3Benefit::zbCare, "zasiłek opiekuńczy"},
        {K::akMaternity, TZ3Benefit::zbMaternity, "zasiłek macierzyński"},
        {K::akRehabilitation, TZ3Benefit::zbRehabilitation, "świadczenie rehabilitacyjne"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Z3BenefitOfKind(c.Kind), c.Benefit) << c.Text;
        EXPECT_EQ(AbsenceBenefitText(c.Kind), QString::fromUtf8(c.Text));
    }
}

TEST(Z3CertificateData, AbsenceDayTextByPayThenByKind)
{
    using K = TAbsenceKind;
    using P = TAbsencePay;
    // The pay decides first. Under apZus the text is the benefit's, and under apNone it depends on
    // the kind, where a kind without its own text, such as akSickness, gets the general unpaid
    // wording.
    struct Case {
        P Pay;
        K Kind;
        QString Text;
    } cases[] = {
        {P::apWaiting, K::akSickness, QStringLiteral("choroba - okres wyczekiwania")},
        {P::apEmployer, K::akSickness, QStringLiteral("wynagrodzenie chorobowe")},
        {P::apZus, K::akWorkAccident, QStringLiteral("zasiłek chorobowy (wypadek przy pracy)")},
        {P::apZus, K::akCare, QStringLiteral("zasiłek opiekuńczy")},
        {P::apExhausted, K::akSickness, QStringLiteral("choroba po okresie zasiłkowym")},
        {P::apPaidLeave, K::akLeave, AbsenceKindText(K::akLeave).toLower()},
        {P::apNone, K::akUnpaidLeave, QStringLiteral("urlop bezpłatny")},
        {P::apNone, K::akUnexcused, QStringLiteral("nieobecność nieusprawiedliwiona")},
        {P::apNone, K::akCarerLeave, QStringLiteral("urlop opiekuńczy (art. 173¹ KP)")},
        {P::apNone, K::akParentalLeave, QStringLiteral("urlop wychowawczy")},
        {P::apNone, K::akExcusedUnpaid, QStringLiteral("nieobecność usprawiedliwiona niepłatna")},
        {P::apNone, K::akSickness, QStringLiteral("nieobecność usprawiedliwiona niepłatna")},
    };
    for (const Case& c : cases) {
        // Only the pay and the kind are set; the other fields of the day keep their defaults.
        TAbsenceDay d;
        d.Pay = c.Pay;
        d.Kind = c.Kind;
        EXPECT_EQ(Z3AbsenceDayText(d), c.Text) << int(c.Pay) << " " << int(c.Kind);
    }
    // Guards the akLeave row above: if the kind's text had no capital letter, that row would pass
    // even without the conversion to lower case.
    EXPECT_NE(AbsenceKindText(K::akLeave), AbsenceKindText(K::akLeave).toLower()) << "the lower case is seen";
}

TEST(Z3CertificateData, StreetAddressSplitsIntoStreetHouseAndFlat)
{
    // The house is the last number, so "Aleja 3 Maja 10" keeps its 3 in the street. A flat follows
    // a slash, "m." or "lok.". A range such as "5-7" is not split and the whole line stays in the
    // street.
    struct Case {
        QString Line, Street, House, Flat;
    } cases[] = {
        {QStringLiteral("ul. Długa 5/12"), QStringLiteral("ul. Długa"), QStringLiteral("5"), QStringLiteral("12")},
        {QStringLiteral("Długa 5A m. 3"), QStringLiteral("Długa"), QStringLiteral("5A"), QStringLiteral("3")},
        {QStringLiteral("Długa 7 lok. 2"), QStringLiteral("Długa"), QStringLiteral("7"), QStringLiteral("2")},
        {QStringLiteral("Długa 5 /12"), QStringLiteral("Długa"), QStringLiteral("5"), QStringLiteral("12")},
        {QStringLiteral("  Aleja 3 Maja 10 "), QStringLiteral("Aleja 3 Maja"), QStringLiteral("10"), {}},
        {QStringLiteral(" Rynek "), QStringLiteral("Rynek"), {}, {}},
        {QStringLiteral("Długa 5-7"), QStringLiteral("Długa 5-7"), {}, {}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const TStreetAddressParts p = SplitStreetAddress(c.Line);
        EXPECT_EQ(p.Street, c.Street) << qPrintable(c.Line);
        EXPECT_EQ(p.House, c.House) << qPrintable(c.Line);
        EXPECT_EQ(p.Flat, c.Flat) << qPrintable(c.Line);
    }
}

TEST(Z3CertificateData, PostalCitySplitsOnlyAHyphenatedCode)
{
    // A code is taken only when it has the hyphen and a city follows it. Otherwise the whole line
    // goes to the city, even a lone "00-950", so no text is lost.
    struct Case {
        QString Line, Code, City;
    } cases[] = {
        {QStringLiteral("00-950 Warszawa"), QStringLiteral("00-950"), QStringLiteral("Warszawa")},
        {QStringLiteral(" 31-002   Kraków Nowa Huta "), QStringLiteral("31-002"), QStringLiteral("Kraków Nowa Huta")},
        {QStringLiteral("00950 Warszawa"), {}, QStringLiteral("00950 Warszawa")},
        {QStringLiteral("Warszawa"), {}, QStringLiteral("Warszawa")},
        {QStringLiteral("00-950"), {}, QStringLiteral("00-950")},
    };
    for (const Case& c : cases) {
        const TPostalCityParts p = SplitPostalCity(c.Line);
        EXPECT_EQ(p.PostalCode, c.Code) << qPrintable(c.Line);
        EXPECT_EQ(p.City, c.City) << qPrintable(c.Line);
    }
}

} // namespace
