/*
 * Checks the interest calculation for late payments, the rate lookup behind it and the reader of
 * the bank's rate file. The calculation tests feed a rate list, a principal and dates through
 * CalculateInterest or its variant with payments, and compare the periods, days and amounts with
 * figures that can be worked out by hand. The reader tests pass XML text to ParseNbpRatesXml and
 * look at the sorted rates, then at its behaviour on damaged, very large and cancelled input. No
 * database or network is used.
 */
#include "platform/testing/FileFuzz.h"
#include "finance/settlements/uLatePaymentInterest.h"

#include "platform/net/NetError.h"
#include "platform/rtl/WorkCancel.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Amounts are written as text so that a value such as 5000.01 is exact and does not pass through a
// double.
Currency LpAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

TEST(LatePaymentInterest, StatutoryInterestAcrossARateChange)
{
    // The due day itself bears no interest, so the count starts on 17 March. The base rate falls
    // from 1.50 to 1.00 on the 18th, which splits the four days into two periods.
    const TInterestCalculation c = CalculateInterest(BuiltInReferenceRates(), TInterestKind::ikStatutory, LpAmount("1000.00"),
                                                     EncodeDate(2020, 3, 16), EncodeDate(2020, 3, 20));
    EXPECT_TRUE(c.Error.isEmpty());
    EXPECT_EQ(c.Days, 4);
    ASSERT_EQ(c.Periods.size(), 2);
    EXPECT_EQ(c.Periods[0].DateFrom, EncodeDate(2020, 3, 17));
    EXPECT_EQ(c.Periods[0].DateTo, EncodeDate(2020, 3, 17));
    EXPECT_EQ(c.Periods[0].Rate, LpAmount("7.00"));
    // 1000.00 x 7.00% x 1 / 365 = 0.1918, rounded to 0.19.
    EXPECT_EQ(c.Periods[0].Interest, LpAmount("0.19"));
    EXPECT_EQ(c.Periods[1].DateFrom, EncodeDate(2020, 3, 18));
    EXPECT_EQ(c.Periods[1].DateTo, EncodeDate(2020, 3, 20));
    EXPECT_EQ(c.Periods[1].Days, 3);
    EXPECT_EQ(c.Periods[1].Rate, LpAmount("6.50"));
    // 1000.00 x 6.50% x 3 / 365 = 0.5342, rounded to 0.53.
    EXPECT_EQ(c.Periods[1].Interest, LpAmount("0.53"));
    // The total adds the rounded periods: 0.19 + 0.53 = 0.72. Rounding once at the end would give
    // 0.73, from 0.7260, and the total would no longer match the lines above it.
    EXPECT_EQ(c.Interest, LpAmount("0.72"));
}

TEST(LatePaymentInterest, LimitsAndErrors)
{
    const TReferenceRates rates = BuiltInReferenceRates();
    EXPECT_EQ(rates.size(), 25);
    const TInterestCalculation old =
        CalculateInterest(rates, TInterestKind::ikStatutory, LpAmount("1000"), EncodeDate(2015, 12, 30), EncodeDate(2016, 2, 1));
    // A debt due on 30 December 2015 would bear interest from the 31st, one day too early, so the
    // whole calculation is refused rather than cut to start in 2016.
    EXPECT_EQ(old.Error, QStringLiteral("Odsetki za okres przed 01.01.2016 nie są obliczane (inne zasady)."));
    EXPECT_TRUE(old.Periods.isEmpty());
    // Due one day later, the first day of interest is 1 January 2016, which is just inside the
    // limit.
    EXPECT_TRUE(CalculateInterest(rates, TInterestKind::ikStatutory, LpAmount("1000"), EncodeDate(2015, 12, 31), EncodeDate(2016, 1, 1)).Error.isEmpty());
    // A principal of zero is a valid question with an empty answer, not an error.
    const TInterestCalculation none = CalculateInterest(rates, TInterestKind::ikStatutory, LpAmount("0"), EncodeDate(2020, 1, 1), EncodeDate(2020, 2, 1));
    EXPECT_TRUE(none.Periods.isEmpty());
    EXPECT_TRUE(none.Error.isEmpty());
    const TInterestCalculation noRates = CalculateInterest({}, TInterestKind::ikStatutory, LpAmount("10"), EncodeDate(2020, 1, 1), EncodeDate(2020, 2, 1));
    // Due on New Year's Day: the delay starts the day after Thursday 2.01.
    EXPECT_EQ(noRates.Error, QStringLiteral("Brak stopy referencyjnej NBP na dzień 03.01.2020 - pobierz stopy z NBP."));
    // A leap year is counted in 365-day years: 366 days at 7.00 on 36 500,00.
    const TInterestCalculation leap =
        CalculateInterest({{EncodeDate(2015, 1, 1), LpAmount("1.50")}}, TInterestKind::ikStatutory, LpAmount("36500"), EncodeDate(2019, 12, 31), EncodeDate(2020, 12, 31));
    // 36 500 at 7.00% is 7.00 a day, and 366 x 7.00 = 2562.00. Dividing by 366 days would give
    // 2555.00.
    EXPECT_EQ(leap.Interest, LpAmount("2562.00"));
}

TEST(LatePaymentInterest, CommercialRateFollowsTheHalfYear)
{
    struct Case { int Y, M, D; const char* Rate; };
    // The commercial base is fixed at the start of a half-year: the cut of 18 March 2020 does not
    // show on 30 June and is first felt on 1 July. The base is 1.50 in both May 2019 and January
    // 2020, so 9.50 and 11.50 also show the surcharge rising from 8 to 10 points.
    const Case cases[] = {{2020, 1, 1, "11.50"}, {2020, 6, 30, "11.50"}, {2020, 7, 1, "10.10"}, {2019, 5, 5, "9.50"}};
    for (const Case& c : cases) {
        Currency rate;
        EXPECT_TRUE(TryGetInterestRate(TInterestKind::ikCommercial, BuiltInReferenceRates(), EncodeDate(c.Y, c.M, c.D), rate));
        EXPECT_EQ(rate, LpAmount(c.Rate)) << c.Y << '-' << c.M;
    }
    Currency rate;
    // The statutory rate follows the reference rate day by day, so 17 March 2020 still has 1.50 +
    // 5.50, the day before the cut.
    EXPECT_TRUE(TryGetInterestRate(TInterestKind::ikStatutory, BuiltInReferenceRates(), EncodeDate(2020, 3, 17), rate));
    EXPECT_EQ(rate, LpAmount("7.00"));
    EXPECT_FALSE(TryGetInterestRate(TInterestKind::ikStatutory, BuiltInReferenceRates(), EncodeDate(2015, 12, 31), rate));
    // On failure the output is reset: rate held 7.00 from the call above and must not keep it.
    EXPECT_EQ(rate, Currency());
}

TEST(LatePaymentInterest, PaymentsLowerThePrincipalFromTheNextDay)
{
    const TReferenceRates rates{{EncodeDate(2015, 1, 1), LpAmount("1.50")}}; // 7.00 statutory throughout
    // The payments are added out of date order on purpose, so the calculation cannot rely on the
    // order of the calls.
    TInterestPayments payments;
    payments.Add({EncodeDate(2021, 1, 1), LpAmount("100")});   // on the due date: principal only
    payments.Add({EncodeDate(2021, 3, 1), LpAmount("5000")});  // after the last day: ignored
    payments.Add({EncodeDate(2021, 1, 11), LpAmount("400")});
    const TInterestCalculation c = CalculateInterestWithPayments(rates, TInterestKind::ikStatutory, LpAmount("1000"), EncodeDate(2021, 1, 1),
                                                                 EncodeDate(2021, 1, 31), payments);
    // The periods are 5 to 11 January on 900 (7 days) and 12 to 31 January on 500 (20 days), 27
    // days together. The day of a payment still bears interest on the old principal.
    ASSERT_EQ(c.Periods.size(), 2);
    EXPECT_EQ(c.Periods[0].Amount, LpAmount("900"));
    EXPECT_EQ(c.Periods[0].DateTo, EncodeDate(2021, 1, 11));
    EXPECT_EQ(c.Periods[1].Amount, LpAmount("500"));
    EXPECT_EQ(c.Periods[1].DateFrom, EncodeDate(2021, 1, 12));
    // Due on New Year's Day 2021, a Friday: interest runs after Monday 4.01.
    EXPECT_EQ(c.Days, 27);
    // The day asked about is included: 100 from 1 January plus 400 from the 11th.
    EXPECT_EQ(payments.PaidUpTo(EncodeDate(2021, 1, 11)), LpAmount("500"));
    // The payment of 1 March is later than the day asked about and is passed over.
    EXPECT_EQ(payments.LastPaymentUpTo(EncodeDate(2021, 2, 1)), EncodeDate(2021, 1, 11));

    TInterestPayments all;
    // Twice the debt. The overpayment must end the interest and not open a period with a negative
    // principal.
    all.Add({EncodeDate(2021, 1, 10), LpAmount("2000")});
    const TInterestCalculation paid = CalculateInterestWithPayments(rates, TInterestKind::ikStatutory, LpAmount("1000"), EncodeDate(2021, 1, 1),
                                                                    EncodeDate(2021, 1, 31), all);
    ASSERT_EQ(paid.Periods.size(), 1);
    // 5 to 10 January: the day of the final payment is still charged.
    EXPECT_EQ(paid.Days, 6);
}

TEST(LatePaymentInterest, ADueDateOnADayOffPassesToTheNextWorkingDay)
{
    const TReferenceRates rates = BuiltInReferenceRates();
    // ChargedUntil is the last day an earlier note has covered, and 0 means there is none. From is
    // the first day of interest expected, and the end of the calculation is 30 June 2025 for all
    // cases.
    struct Case { const char* Name; TDateTime Due; TDateTime ChargedUntil; TDateTime From; int Days; const char* Interest; };
    // Moving the due date and starting the interest are separate steps. Thursday 1 May moves to
    // Friday the 2nd, and interest then starts on Saturday the 3rd, although that is a day off
    // too. At 15.75% on 10 000, a day costs about 4.32, so 28 days come to 120.82.
    const Case cases[] = {
        {"Saturday 31.05.2025", EncodeDate(2025, 5, 31), 0, EncodeDate(2025, 6, 3), 28, "120.82"},
        {"Friday 30.05.2025, a working day", EncodeDate(2025, 5, 30), 0, EncodeDate(2025, 5, 31), 31, "133.77"},
        {"Easter Monday 21.04.2025", EncodeDate(2025, 4, 21), 0, EncodeDate(2025, 4, 23), 69, "297.74"},
        {"Thursday 1.05.2025, Saturday 3.05 a holiday too", EncodeDate(2025, 5, 1), 0, EncodeDate(2025, 5, 3), 59, "254.59"},
        // An earlier note charged up to a Saturday: the next one starts on Sunday, nothing is moved.
        {"charged until Saturday 14.06.2025", EncodeDate(2025, 5, 31), EncodeDate(2025, 6, 14), EncodeDate(2025, 6, 15), 16, "69.04"},
    };
    for (const Case& c : cases) {
        const TInterestCalculation r = CalculateInterest(rates, TInterestKind::ikCommercial, LpAmount("10000"), c.Due, EncodeDate(2025, 6, 30),
                                                         c.ChargedUntil);
        EXPECT_TRUE(r.Error.isEmpty()) << c.Name;
        // Stops here when there are no periods, because first() on an empty list is not allowed.
        ASSERT_FALSE(r.Periods.isEmpty()) << c.Name;
        EXPECT_EQ(r.Periods.first().DateFrom, c.From) << c.Name;
        EXPECT_EQ(r.Days, c.Days) << c.Name;
        EXPECT_EQ(r.Interest, LpAmount(c.Interest)) << c.Name;
    }
    // Until the moved day nothing is owed.
    EXPECT_TRUE(CalculateInterest(rates, TInterestKind::ikCommercial, LpAmount("10000"), EncodeDate(2025, 5, 31), EncodeDate(2025, 6, 2))
                    .Periods.isEmpty());

    // Paid on Monday 2.06.2025 for a debt due on Saturday: on time, the payment only lowers the principal;
    // a payment on a Saturday later starts the new principal on Sunday.
    TInterestPayments payments;
    payments.Add({EncodeDate(2025, 6, 2), LpAmount("4000")});
    payments.Add({EncodeDate(2025, 6, 14), LpAmount("1000")});
    const TInterestCalculation paid = CalculateInterestWithPayments(rates, TInterestKind::ikCommercial, LpAmount("10000"), EncodeDate(2025, 5, 31),
                                                                    EncodeDate(2025, 6, 30), payments);
    // The payment on the moved due day leaves 6000 for 3 to 14 June (12 days), and the later one
    // leaves 5000 for 15 to 30 June (16 days).
    ASSERT_EQ(paid.Periods.size(), 2);
    EXPECT_EQ(paid.Periods[0].Amount, LpAmount("6000"));
    EXPECT_EQ(paid.Periods[0].DateFrom, EncodeDate(2025, 6, 3));
    EXPECT_EQ(paid.Periods[0].DateTo, EncodeDate(2025, 6, 14));
    EXPECT_EQ(paid.Periods[1].Amount, LpAmount("5000"));
    EXPECT_EQ(paid.Periods[1].DateFrom, EncodeDate(2025, 6, 15));
    EXPECT_EQ(paid.Days, 28);
}

TEST(LatePaymentInterest, RoundingAndCompensation)
{
    struct Case { double Value; const char* Expected; };
    // Halves go away from zero on both sides. The doubles nearest to 2.675 and 1.005 lie slightly
    // below the written value, so plain rounding of the binary value would give 2.67 and 1.00. The
    // correction for this has to stay small: 0.12495 must still go down to 0.12.
    const Case cases[] = {{0.125, "0.13"}, {-0.125, "-0.13"}, {2.675, "2.68"}, {0.12495, "0.12"}, {1.005, "1.01"}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToCents(c.Value), LpAmount(c.Expected)) << c.Value;
    // The limits belong to different sides: exactly 5000.00 stays in the lowest band, while
    // exactly 50000.00 is already in the highest.
    EXPECT_EQ(CompensationAmountEur(LpAmount("5000.00")), 40);
    EXPECT_EQ(CompensationAmountEur(LpAmount("5000.01")), 70);
    EXPECT_EQ(CompensationAmountEur(LpAmount("49999.99")), 70);
    EXPECT_EQ(CompensationAmountEur(LpAmount("50000.00")), 100);
    // The month is that of the day after the given date. For 31 March that day is 1 April, so
    // April counts; for 30 March it is the 31st and March stays.
    EXPECT_EQ(CompensationRateMonthStart(EncodeDate(2026, 3, 31)), EncodeDate(2026, 4, 1));
    EXPECT_EQ(CompensationRateMonthStart(EncodeDate(2026, 3, 30)), EncodeDate(2026, 3, 1));
}

TEST(LatePaymentInterest, ReadsTheBanksRateFile)
{
    // Every group tests one rule. Tag names and ids match in any letter case, and a rate may use a
    // dot or a comma. A day that does not exist (30 February) and a negative rate drop their rows.
    // A date on the row overrides the date of its group. The group date in single quotes yields no
    // row, and its 9,99 must not slip in under the date of the group before.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><stopy_procentowe>"
        "<tabela id=\"stopy\"><pozycje obowiazuje_od=\"2024-01-10\">"
        "<POZYCJA id=\"REF\" oprocentowanie=\"5.75\"/><pozycja id=\"lom\" oprocentowanie=\"6,25\"/></pozycje>"
        "<pozycje obowiazuje_od=\"2024-02-30\"><pozycja id=\"ref\" oprocentowanie=\"5,00\"/></pozycje>"
        "<pozycje obowiazuje_od=\"2024-03-01\"><pozycja id=\"ref\" oprocentowanie=\"-1,00\"/>"
        "<pozycja id=\"ref\" obowiazuje_od=\"2024-04-02\" oprocentowanie=\"5,25\"/></pozycje>"
        "<pozycje obowiazuje_od='2024-05-01'><pozycja id=\"ref\" oprocentowanie=\"9,99\"/></pozycje>"
        "<pozycje obowiazuje_od=\"2024-01-10\"><pozycja id=\"ref\" oprocentowanie=\"5,80\"/></pozycje>"
        "</tabela></stopy_procentowe>");
    const TReferenceRates rates = ParseNbpRatesXml(xml);
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[0].EffectiveFrom, EncodeDate(2024, 1, 10));
    EXPECT_EQ(rates[0].Rate, LpAmount("5.80")); // named twice: the later row
    EXPECT_EQ(rates[1].EffectiveFrom, EncodeDate(2024, 4, 2));
    EXPECT_EQ(rates[1].Rate, LpAmount("5.25"));
    EXPECT_TRUE(ParseNbpRatesXml(QStringLiteral("<html><body>Przerwa techniczna</body></html>")).isEmpty());
    // An entity in the file is only text here: nothing is expanded or loaded.
    EXPECT_TRUE(ParseNbpRatesXml(QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><pozycja id=\"ref\" oprocentowanie=\"&e;\"/>"))
                    .isEmpty());

    // The second list wins for a day in both, and the result is sorted by day: four rows with 1
    // February 2024 shared make three, and the last one has rate 3.
    const TReferenceRates merged = MergeReferenceRates({{EncodeDate(2024, 1, 1), LpAmount("1")}, {EncodeDate(2024, 2, 1), LpAmount("2")}},
                                                       {{EncodeDate(2024, 2, 1), LpAmount("3")}, {EncodeDate(2023, 1, 1), LpAmount("4")}});
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].EffectiveFrom, EncodeDate(2023, 1, 1));
    EXPECT_EQ(merged[2].Rate, LpAmount("3"));
}

// The bank's rate file is outside input: mutations of a real one are read or give no rows, never a crash.
TEST(LatePaymentInterest, FuzzSeed17Mutations2000OfTheBanksRateFile)
{
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><stopy_procentowe><tabela id=\"stopy\">"
        "<pozycje obowiazuje_od=\"2023-10-05\"><pozycja id=\"ref\" oprocentowanie=\"5,75\"/><pozycja id=\"lom\" oprocentowanie=\"6,25\"/>"
        "</pozycje><pozycje obowiazuje_od=\"2025-05-08\"><pozycja id=\"ref\" oprocentowanie=\"5,25\"/></pozycje></tabela></stopy_procentowe>");
    // The untouched text must give its two reference rows first; otherwise the mutations would
    // start from a file that is already unreadable.
    ASSERT_EQ(ParseNbpRatesXml(xml).size(), 2);
    int withRows = 0;
    // Mutated bytes need not be valid UTF-8; fromUtf8 puts replacement characters in their place,
    // so the reader still gets a proper string.
    RunFileFuzz("stopy NBP", xml.toUtf8(), 17, 2000,
                [&](const QByteArray& AData) { withRows += ParseNbpRatesXml(QString::fromUtf8(AData)).isEmpty() ? 0 : 1; });
    // Guards against an empty success: if no mutation gave any rows, the run would have exercised
    // little beyond rejection.
    EXPECT_GT(withRows, 0);
}

namespace {

// Texts of about ABytes characters of the shapes a re-scanning reader spends time squared on.
QString NbpManyRows(qsizetype ABytes)
{
    // The rows carry their own dates, so the group date is just a frame around them.
    QString text = QStringLiteral("<stopy_procentowe><tabela id=\"stopy\"><pozycje obowiazuje_od=\"2000-01-01\">");
    const QDate first(2000, 1, 1);
    // A row has 68 characters, so 2 million of them hold about 29 000 rows, well below the 60 000
    // days after which dates would repeat. The distinct days make the reader keep every row.
    for (int i = 0; text.size() < ABytes; ++i)
        text += QStringLiteral("<pozycja id=\"ref\" obowiazuje_od=\"%1\" oprocentowanie=\"5,%2\"/>")
                    .arg(first.addDays(i % 60000).toString(Qt::ISODate))
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    return text + QStringLiteral("</pozycje></tabela></stopy_procentowe>");
}

// APiece must not be empty, or the loop would not end. The result may pass ABytes by less than one
// piece, and a prefix that is already long enough comes back alone.
QString NbpRepeated(const QString& APrefix, const QString& APiece, qsizetype ABytes)
{
    QString text = APrefix;
    // Room for the overshoot of the last piece, so the loop does not have to move the text as it
    // grows.
    text.reserve(ABytes + APiece.size());
    while (text.size() < ABytes)
        text += APiece;
    return text;
}

// Takes the fastest of five runs, since other work on the machine can only add time. The caller
// divides by the result, so it is kept at 1 or more.
qint64 NbpParseNanos(const QString& AText)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const TReferenceRates rates = ParseNbpRatesXml(AText);
        best = std::min(best, std::max<qint64>(timer.nsecsElapsed(), 1));
        // EXPECT_LE and not ASSERT_LE, because the fatal form needs a function that returns void.
        EXPECT_LE(rates.size(), 60000);
    }
    return best;
}

} // namespace

// The reader goes over a file once: twice the text takes about twice the time, whatever its shape.
TEST(LatePaymentInterest, TheRateFileIsReadInTimeLinearInItsSize)
{
    constexpr qsizetype mb = 1000 * 1000;
    const struct {
        const char* Name;
        std::function<QString(qsizetype)> Make;
    } shapes[] = {
        {"many rows of distinct days", NbpManyRows},
        {"tags that never end", [](qsizetype n) { return NbpRepeated(QString(), QStringLiteral("<pozycja id=\"ref\" "), n); }},
        {"one tag of values never closed",
         [](qsizetype n) { return NbpRepeated(QStringLiteral("<pozycja "), QStringLiteral("oprocentowanie=\"id=\" "), n) + u'>'; }},
    };
    for (const auto& shape : shapes) {
        // Both texts are built before the clock starts, so the cost of making them is not
        // measured.
        const QString small = shape.Make(mb), large = shape.Make(2 * mb);
        // A busy machine can slow one measurement; a reader that re-scans is about 4x every time.
        double ratio = 0;
        qint64 one = 0, two = 0;
        // ratio starts at 0, which forces a first attempt; after that the loop ends at the first
        // ratio below 2.5. Linear reading gives about 2 and re-scanning about 4, so 2.5 leaves
        // room for noise. If all four attempts are too slow, the last one fails the check below.
        for (int attempt = 0; attempt < 4 && !(ratio > 0 && ratio < 2.5); ++attempt) {
            one = NbpParseNanos(small);
            two = NbpParseNanos(large);
            ratio = double(two) / double(one);
        }
        EXPECT_LT(ratio, 2.5) << shape.Name << ": " << one / 1000 << " us for 1 MB, " << two / 1000 << " us for 2 MB";
    }
    // Speed alone would also suit a reader that returns nothing, so a smaller text is checked for
    // its content: one rate for each row tag, starting with "5,00" on 1 January 2000.
    const QString rows = NbpManyRows(200 * 1000);
    const TReferenceRates read = ParseNbpRatesXml(rows);
    ASSERT_EQ(read.size(), rows.count(QStringLiteral("<pozycja ")));
    EXPECT_EQ(read.front().EffectiveFrom, EncodeDate(2000, 1, 1));
    EXPECT_EQ(read.front().Rate, Currency::FromString(QStringLiteral("5")));
}

TEST(LatePaymentInterest, TheRateFileReaderHasACapAndStopsWhenAsked)
{
    // One character over the limit must throw even though the text is just spaces; an empty list
    // would look like a file without rates.
    EXPECT_ANY_THROW(ParseNbpRatesXml(QString(NbpRatesMaxChars + 1, u' ')));
    const QString rows = NbpManyRows(2 * 1000 * 1000);
    // The token is declared before the scope, so it is still alive when the scope ends. The reader
    // takes no token as a parameter and must find the one the scope has put in place, which is
    // already cancelled when reading starts.
    TWorkCancelToken token;
    token.Cancel();
    const TWorkCancelScope scope(token);
    EXPECT_THROW(ParseNbpRatesXml(rows), ENetCancelled);
}
