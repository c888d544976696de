// Seniority by hand: calendar months cut to a month's end, runs of periods merged, the day a number of years
// is reached, the award of a percent, texts and the validations in their order.

#include "payroll/additions/uPayrollJubilee.h"

#include "payroll/additions/tests/BonusTestValues.h"

#include <gtest/gtest.h>

namespace bonustest {

// Plain figures as years/months/days, so a failed check shows the values without the Polish word
// forms that Text() adds.
QString SeniorityText(const TSeniority& A) { return QStringLiteral("%1/%2/%3").arg(A.Years).arg(A.Months).arg(A.Days); }

TEST(JubileeModelTest, SeniorityOfOnePeriod)
{
    // Both ends count, so a period is measured up to the day after its end. From 31 January to 29
    // February 2020 that day is 1 March: one month, cut to 29 February, and one day more. A
    // missing start or an end before the start gives zero.
    const struct {
        TDateTime From, To;
        const char* Expected;
    } cases[] = {
        {D(2015, 3, 1), D(2025, 2, 28), "10/0/0"}, {D(2020, 1, 31), D(2020, 2, 29), "0/1/1"}, {D(2020, 1, 31), D(2020, 3, 30), "0/2/0"},
        {D(2000, 2, 29), D(2001, 2, 27), "1/0/0"}, {D(2000, 2, 29), D(2001, 2, 28), "1/0/1"}, {D(2025, 5, 7), D(2025, 5, 7), "0/0/1"},
        {D(2025, 5, 7), D(2025, 5, 6), "0/0/0"},   {0, D(2025, 5, 6), "0/0/0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeniorityText(SeniorityOfPeriod(c.From, c.To)), QString::fromLatin1(c.Expected)) << ToQDate(c.From).toString(Qt::ISODate).toStdString() << " - " << ToQDate(c.To).toString(Qt::ISODate).toStdString();
}

TEST(JubileeModelTest, SeniorityOfPeriodsMergesRunsAndCountsThemApart)
{
    // Periods that touch or overlap are merged and then measured; the others are measured apart
    // and added. One day of gap turns 1/6/0 into 1/5/29, as 2 January to 30 June is 5 months and
    // 29 days. A missing end, or a list of ends that is too short, means the period runs up to
    // Day, and a later end is cut to it. The starts need not be in order.
    const struct {
        const char* Name;
        QList<TDateTime> Starts, Ends;
        TDateTime Day;
        const char* Expected;
    } cases[] = {
        {"adjacent", {D(2010, 1, 1), D(2011, 1, 1)}, {D(2010, 12, 31), D(2011, 6, 30)}, D(2020, 1, 1), "1/6/0"},
        {"a day apart", {D(2010, 1, 1), D(2011, 1, 2)}, {D(2010, 12, 31), D(2011, 6, 30)}, D(2020, 1, 1), "1/5/29"},
        {"inside another", {D(2015, 1, 1), D(2016, 6, 1)}, {D(2017, 12, 31), D(2016, 12, 31)}, D(2020, 1, 1), "3/0/0"},
        {"open and a gap", {D(2016, 1, 1), D(2010, 1, 1)}, {0, D(2014, 12, 31)}, D(2020, 6, 1), "9/5/1"},
        {"open by a short list", {D(2020, 1, 1)}, {}, D(2020, 1, 31), "0/1/0"},
        {"after the day, no start", {D(2021, 1, 1), 0}, {0, D(2020, 1, 1)}, D(2020, 12, 31), "0/0/0"},
        {"ends after the day", {D(2020, 1, 1)}, {D(2030, 1, 1)}, D(2020, 12, 31), "1/0/0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeniorityText(SeniorityOfPeriods(c.Starts, c.Ends, c.Day)), QString::fromLatin1(c.Expected)) << c.Name;
    // Carrying uses months of 30 days: 20 + 15 = 35 days give a month and 5 days, and 11 + 1
    // months make the second year.
    EXPECT_EQ(SeniorityText(TSeniority::Add({1, 11, 20}, {0, 0, 15})), QStringLiteral("2/0/5"));
    // The 45 days carry one month, which lifts -1 to 0 and leaves 15 days.
    EXPECT_EQ(SeniorityText(TSeniority{0, -1, 45}.Normalized()), QStringLiteral("0/0/15")) << "negative values stay";
}

TEST(JubileeModelTest, RightDates)
{
    // The result is the last day of the missing time, counted from Start. With 2 years 6 months
    // behind and 10 needed, 7 years 6 months are missing: 1 March 2015 leads to 1 September 2022,
    // less a day. When the prior time already suffices, the result is the day before Start. Prior
    // days are carried first, so 35 days count as 1 month and 5 days.
    const struct {
        TSeniority Prior;
        TDateTime Start;
        int Years;
        TDateTime Expected;
    } cases[] = {
        {{0, 0, 0}, D(2015, 3, 1), 10, D(2025, 2, 28)},   {{2, 6, 0}, D(2015, 3, 1), 10, D(2022, 8, 31)},
        {{5, 0, 0}, D(2016, 1, 1), 5, D(2015, 12, 31)},   {{5, 0, 0}, D(2016, 1, 1), 10, D(2020, 12, 31)},
        {{7, 0, 0}, D(2016, 1, 1), 5, D(2015, 12, 31)},   {{0, 11, 20}, D(2020, 1, 31), 1, D(2020, 2, 9)},
        {{0, 0, 35}, D(2020, 1, 1), 1, D(2020, 11, 25)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Prior.RightDate(c.Start, c.Years), c.Expected) << SeniorityText(c.Prior).toStdString() << " +" << c.Years;
}

TEST(JubileeModelTest, TextsAndAmounts)
{
    // The word for years depends on the number: 1 is "rok", 22 and 24 take "lata", but 12 takes
    // "lat", and 111 does too although it ends in 1.
    const struct {
        TSeniority S;
        const char* Expected;
    } texts[] = {
        {{1, 0, 1}, "1 rok 0 mies. 1 dzień"}, {{22, 3, 5}, "22 lata 3 mies. 5 dni"}, {{12, 0, 0}, "12 lat 0 mies. 0 dni"},
        {{0, 0, 0}, "0 lat 0 mies. 0 dni"},   {{111, 0, 2}, "111 lat 0 mies. 2 dni"}, {{24, 0, 0}, "24 lata 0 mies. 0 dni"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.S.Text(), QString::fromUtf8(t.Expected));

    EXPECT_EQ(JubileeAmount(M("6543.21"), M("75")), M("4907.41")) << "4 907,4075";
    EXPECT_EQ(JubileeAmount(M("0.33"), M("1.5")), M("0.01")) << "0,00495 kept as 0,0050 before the grosz";
    TJubileeAward a;
    a.Years = 25;
    a.PayYear = 2024;
    a.PayMonth = 6;
    EXPECT_EQ(a.Caption(), QStringLiteral("Nagroda jubileuszowa za 25 lat pracy"));
    EXPECT_EQ(a.PaymentText(), QStringLiteral("do wypłaty - lista za ") + MonthYearText(2024, 6));
    // The list number alone switches the text from waiting for a month's list to being on a list.
    a.PayrollNumber = QStringLiteral("LP/6/2024");
    EXPECT_EQ(a.PaymentText(), QStringLiteral("na liście LP/6/2024 (robocza)"));
}

TEST(JubileeModelTest, ValidationsInTheirOrder)
{
    // Puts the tested threshold beside a valid one of 20 years, so that passing 20 makes a
    // duplicate and the other values are judged by themselves.
    const auto thresholds = [](qint32 AYears, const char* APercent) { return TJubileeThresholds{{20, M("75")}, {AYears, M(APercent)}}; };
    // The limits themselves are valid: 1 and 70 years, 0,01 and 1000 percent. Percents are
    // compared unrounded, so 0,009 is not lifted to 0,01 and 1000,0001 is too much.
    const struct {
        TJubileeThresholds T;
        const char* Message; // empty: valid
    } thresholdCases[] = {
        {thresholds(1, "0.01"), ""},    {thresholds(70, "1000"), ""},
        {thresholds(0, "10"), "Lata stażu progu - od 1 do 70."}, {thresholds(71, "10"), "Lata stażu progu - od 1 do 70."},
        {thresholds(25, "0"), "Próg 25 lat: procent wynagrodzenia - od 0,01 do 1000."},
        {thresholds(25, "0.009"), "Próg 25 lat: procent wynagrodzenia - od 0,01 do 1000."},
        {thresholds(25, "1000.0001"), "Próg 25 lat: procent wynagrodzenia - od 0,01 do 1000."},
        {thresholds(20, "100"), "Próg 20 lat jest wpisany dwa razy."},
        {{}, ""},
    };
    for (const auto& c : thresholdCases)
        EXPECT_EQ(ValidateJubileeThresholds(c.T).Message, QString::fromUtf8(c.Message)) << c.Message;
    EXPECT_EQ(TJubileeThresholdArrayHelper::Sorted({{25, M("1")}, {5, M("2")}}).first().Years, 5);

    TSeniorityPeriod p;
    p.PersonId = 1;
    p.DateFrom = D(2010, 1, 1);
    p.DateTo = D(2009, 1, 1);
    EXPECT_EQ(ValidateSeniorityPeriod(p).Field, TPayrollField::pfDateTo);
    p.DateTo = D(2012, 1, 1);
    // Trailing spaces are cut before counting, which leaves exactly 200 characters. The x added
    // next stands behind those spaces, so they now count and the name is 203 long.
    p.Employer = QString(200, u'x') + QStringLiteral("  ");
    EXPECT_TRUE(ValidateSeniorityPeriod(p).Valid);
    p.Employer += u'x';
    EXPECT_EQ(ValidateSeniorityPeriod(p).Message, QStringLiteral("Pracodawca - najwyżej 200 znaków."));

    TJubileeAward a;
    a.PersonId = 1;
    a.Years = 20;
    a.RightDate = D(2025, 3, 1) + 0.5;
    // The amount is rounded to the grosz before it is compared with zero: 0,004 becomes 0,00 and
    // is refused, while 0,005 becomes 0,01 and passes.
    a.Amount = M("0.004");
    a.PayYear = 2025;
    a.PayMonth = 3;
    a.Notes = QStringLiteral(" ") + QString(500, u'n') + QStringLiteral(" ");
    EXPECT_EQ(ValidateJubileeAward(a).Message, QStringLiteral("Kwota nagrody musi być większa od zera.")) << "rounded to 0,00 first";
    a.Amount = M("0.005");
    EXPECT_TRUE(ValidateJubileeAward(a).Valid) << "notes trimmed first";
    a.PayMonth = 13;
    EXPECT_EQ(ValidateJubileeAward(a).Field, TPayrollField::pfMonth);
    // The month is still 13 here, yet the message is about the years, which shows that the years
    // are checked first.
    a.Years = 71;
    EXPECT_EQ(ValidateJubileeAward(a).Message, QStringLiteral("Podaj próg nagrody (lata stażu)."));
    // The half day added above is a time of noon; normalizing keeps the date alone.
    EXPECT_EQ(NormalizeJubileeAward(a).RightDate, D(2025, 3, 1));
}

} // namespace bonustest
