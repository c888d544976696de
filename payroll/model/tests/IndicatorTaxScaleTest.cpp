/*
 * Checks a progressive income tax scale of up to four brackets, built either from named indicator
 * values or from lists of rates and thresholds. A map behind a lookup function plays the part of
 * the indicators, and the finished scale is turned into one line of text for comparison. The last
 * test then uses such scales to tax an amount that comes on top of an earlier base.
 */
#include "payroll/model/uIndicatorTaxScale.h"

#include "platform/testing/MessageOf.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

Currency TsAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The map is captured by value, so the lookup stays usable after the caller's map is gone. For an
// unknown code it returns false and leaves the output untouched.
TTaxScaleLookup TsLookup(const QMap<QString, Currency>& AValues)
{
    return [AValues](const QString& ACode, Currency& AValue) {
        if (!AValues.contains(ACode))
            return false;
        AValue = AValues.value(ACode);
        return true;
    };
}

// A bracket is written as lower-upper@rate. An upper limit of 0 marks the open last bracket, so
// 120000-0@32 reads as 32 % on everything above 120000.
QString TsText(const TTaxScale& AScale)
{
    QStringList parts;
    for (const TTaxScaleBracket& b : AScale.Brackets)
        parts << QStringLiteral("%1-%2@%3").arg(b.LowerLimit.ToShortString(), b.UpperLimit.ToShortString(), b.Rate.ToShortString());
    return parts.join(u' ');
}

TTaxScale TsStandard() { return TTaxScaleHelper::Make({TsAmount("12"), TsAmount("32")}, {TsAmount("120000")}); }

} // namespace

TEST(IndicatorTaxScaleTest, ScalesFromTheIndicatorsStopAtTheFirstMissingValue)
{
    const Currency r1 = TsAmount("12"), r2 = TsAmount("32"), r3 = TsAmount("40"), r4 = TsAmount("50");
    const Currency t1 = TsAmount("120000"), t2 = TsAmount("200000"), t3 = TsAmount("300000");
    const struct {
        const char* Name;
        // A threshold counts only together with the rate above it, so threshold 1 without rate 2
        // leaves a single open bracket. With both thresholds at 120000 the 32 % bracket has no
        // width and disappears, and 40 % follows 12 % directly. Values beyond a gap are ignored
        // even when present.
        QMap<QString, Currency> Values;
        const char* Scale;
    } cases[] = {
        {"nothing", {}, ""},
        {"rate 1 only", {{"PIT_SKALA_STAWKA_1", r1}}, "0-0@12"},
        {"threshold 1 without rate 2", {{"PIT_SKALA_STAWKA_1", r1}, {"PIT_SKALA_PROG", t1}}, "0-0@12"},
        {"two brackets", {{"PIT_SKALA_STAWKA_1", r1}, {"PIT_SKALA_PROG", t1}, {"PIT_SKALA_STAWKA_2", r2}}, "0-120000@12 120000-0@32"},
        {"threshold 2 equal to threshold 1",
         {{"PIT_SKALA_STAWKA_1", r1}, {"PIT_SKALA_PROG", t1}, {"PIT_SKALA_STAWKA_2", r2}, {"PIT_SKALA_PROG_2", t1},
          {"PIT_SKALA_STAWKA_3", r3}},
         "0-120000@12 120000-0@40"},
        {"missing threshold 2 ends the scale",
         {{"PIT_SKALA_STAWKA_1", r1}, {"PIT_SKALA_PROG", t1}, {"PIT_SKALA_STAWKA_2", r2}, {"PIT_SKALA_STAWKA_3", r3},
          {"PIT_SKALA_PROG_3", t3}, {"PIT_SKALA_STAWKA_4", r4}},
         "0-120000@12 120000-0@32"},
        {"four brackets",
         {{"PIT_SKALA_STAWKA_1", r1}, {"PIT_SKALA_PROG", t1}, {"PIT_SKALA_STAWKA_2", r2}, {"PIT_SKALA_PROG_2", t2},
          {"PIT_SKALA_STAWKA_3", r3}, {"PIT_SKALA_PROG_3", t3}, {"PIT_SKALA_STAWKA_4", r4}},
         "0-120000@12 120000-200000@32 200000-300000@40 300000-0@50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TsText(TTaxScaleHelper::FromIndicators(TsLookup(c.Values))), QString::fromLatin1(c.Scale)) << c.Name;
    EXPECT_TRUE(TTaxScaleHelper::FromIndicators(nullptr).IsEmpty());
    EXPECT_EQ(TsStandard().FirstThreshold(), t1);
    // A scale with one rate has no threshold and reports zero.
    EXPECT_EQ(TTaxScaleHelper::Make({r1}, {}).FirstThreshold(), Currency());
}

TEST(IndicatorTaxScaleTest, CodesAndCountsOutOfRangeAreRefused)
{
    // The first threshold code has no number at its end, while the others do.
    EXPECT_EQ(TaxScaleThresholdCode(1), QStringLiteral("PIT_SKALA_PROG"));
    EXPECT_EQ(TaxScaleThresholdCode(3), QStringLiteral("PIT_SKALA_PROG_3"));
    EXPECT_EQ(TaxScaleRateCode(4), QStringLiteral("PIT_SKALA_STAWKA_4"));
    // Four rates and three thresholds make seven codes; the required ones below are just those of
    // a scale with two brackets.
    EXPECT_EQ(TaxScaleCodes().size(), 7);
    EXPECT_EQ(TaxScaleRequiredCodes(),
              (QStringList{QStringLiteral("PIT_SKALA_STAWKA_1"), QStringLiteral("PIT_SKALA_PROG"), QStringLiteral("PIT_SKALA_STAWKA_2")}));
    EXPECT_EQ(MessageOf<ETaxScaleError>([] { TaxScaleRateCode(5); }), QStringLiteral("Skala podatkowa ma najwyżej 4 przedziały (przedział 5)."));
    EXPECT_EQ(MessageOf<ETaxScaleError>([] { TaxScaleThresholdCode(4); }), QStringLiteral("Próg skali podatkowej 4 poza zakresem (1 - 3)."));
    const Currency r = TsAmount("12");
    const struct {
        const char* Name;
        // There must be one more rate than thresholds. Five and four keep that difference but
        // exceed the limit of four rates, so both conditions need their own check.
        QList<Currency> Rates;
        QList<Currency> Thresholds;
        const char* Message;
    } cases[] = {
        {"no rates", {}, {}, "Skala podatkowa: stawek 0, progów 0 (stawek o jedną więcej niż progów, najwyżej 4)."},
        {"two and two", {r, r}, {r, r}, "Skala podatkowa: stawek 2, progów 2 (stawek o jedną więcej niż progów, najwyżej 4)."},
        {"five and four", {r, r, r, r, r}, {r, r, r, r}, "Skala podatkowa: stawek 5, progów 4 (stawek o jedną więcej niż progów, najwyżej 4)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<ETaxScaleError>([&] { TTaxScaleHelper::Make(c.Rates, c.Thresholds); }), QString::fromUtf8(c.Message)) << c.Name;
}

TEST(IndicatorTaxScaleTest, TaxOnAnAmountAndThePartAboveTheFirstThreshold)
{
    const TTaxScale scale = TsStandard();
    const struct {
        // Before is the base already used up, and the tax is due on Amount alone. For 100000 +
        // 30000 the first 20000 is taxed at 12 % (2400) and the remaining 10000 at 32 % (3200),
        // giving 5600. A negative base counts as zero: -500 + 1000 gives 120, not 60.
        const char* Before;
        const char* Amount;
        const char* Tax;
        const char* Above;
    } cases[] = {
        {"100000", "30000", "5600", "10000"}, {"130000", "1000", "320", "1000"}, {"-500", "1000", "120", "0"},
        {"100000", "0", "0", "0"},            {"100000", "-10", "0", "0"},       {"115000", "10000", "2200", "5000"},
        {"0", "10000", "1200", "0"},          {"125000", "10000", "3200", "10000"},
        // 0.0001 zł at 12 % is 0.000012 zł: rounded once, to four decimals.
        {"0", "0.0001", "0", "0"},            {"0", "0.0013", "0.0002", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale.TaxOn(TsAmount(c.Before), TsAmount(c.Amount)), TsAmount(c.Tax)) << c.Before << " + " << c.Amount;
        EXPECT_EQ(scale.AmountAboveFirstThreshold(TsAmount(c.Before), TsAmount(c.Amount)), TsAmount(c.Above)) << c.Before << " + " << c.Amount;
    }
    // Without a threshold no part of an amount can lie above it, however high the base.
    const TTaxScale flat = TTaxScaleHelper::Make({TsAmount("17")}, {});
    EXPECT_EQ(flat.AmountAboveFirstThreshold(TsAmount("500000"), TsAmount("1000")), Currency());
    EXPECT_EQ(flat.TaxOn(TsAmount("500000"), TsAmount("1000")), TsAmount("170"));
    // A scale without brackets gives zero tax instead of failing.
    EXPECT_EQ(TTaxScale().TaxOn(Currency(), TsAmount("1000")), Currency());
}
