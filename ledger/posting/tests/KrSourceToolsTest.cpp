/*
 * Pins down the pure helpers that document sources share (splitting and converting amounts,
 * cleaning texts, building codes and lines, comparing dates, hashing) and the lookup of stored NBP
 * rates. The small builders at the top turn literals into Currency and TDateTime, so the cases
 * read as plain tables. The helper tests need no database; the rate tests run once against a
 * migrated test database and once against a SQLite file without tables, where a lookup has to
 * answer false instead of raising.
 */
#include "KrSourceTestSupport.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbParams.h"
#include "ledger/posting/uKrSchemes.h"
#include "ledger/posting/uKrSourceTools.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

namespace {

Currency Amount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

QList<Currency> Amounts(std::initializer_list<const char*> ATexts)
{
    QList<Currency> r;
    for (const char* t : ATexts)
        r << Amount(t);
    return r;
}

TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

} // namespace

TEST(KrSourceTools, SplitAmountInWholeGrosze)
{
    // In each case where there are weights, the parts add up to the amount rounded to the grosz.
    // 100.00 over three equal weights gives 33.33 each and leaves 0.01, which goes to the first
    // line. With 0.3333, 0.3333 and 0.3334 the last has the largest share, so the spare grosz goes
    // there instead.
    struct Case {
        const char* amount;
        std::initializer_list<const char*> weights;
        std::initializer_list<const char*> parts;
    };
    const Case cases[] = {
        {"100.00", {"1", "1", "1"}, {"33.34", "33.33", "33.33"}},
        {"100.00", {"2", "-2"}, {"100.00", "0"}},
        {"100.00", {"1", "-3", "2"}, {"0", "100.00", "0"}},   // weights summing to zero: the first largest takes it all
        {"-0.01", {"1", "1"}, {"-0.01", "0"}},
        {"100.00", {}, {}},
        {"0.05", {"1", "1", "1", "1"}, {"0.02", "0.01", "0.01", "0.01"}},
        {"-100.00", {"1", "1", "1"}, {"-33.34", "-33.33", "-33.33"}},
        {"10.00", {"-1", "-2"}, {"3.33", "6.67"}},             // a negative sum keeps each part's sign of its share
        {"1.00", {"0.3333", "0.3333", "0.3334"}, {"0.33", "0.33", "0.34"}},
        {"100.005", {"1"}, {"100.00"}},                        // the amount to the grosz, half to even
        {"100.015", {"1", "0"}, {"100.02", "0"}},
        {"5.00", {"1", "-1", "1"}, {"5.00", "-5.00", "5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const QList<Currency> parts = TKrSourceTools::SplitAmount(Amount(c.amount), Amounts(c.weights));
        EXPECT_EQ(parts, Amounts(c.parts));
    }
}

// With 250 lines the rounding differences add up to far more than one grosz, so putting them all
// on a single line would keep the total but fail the check of each share. Both conditions hold
// only when the difference is spread a grosz at a time.
TEST(KrSourceTools, SplitAmountOfManyLinesAddsUpAndStaysWithinAGroszOfEachShare)
{
    QList<Currency> weights;
    // The multiplication and remainder give uneven but repeatable weights: the twelfth is 95028
    // raw and the thirteenth wraps round to 2944. None of the 250 comes out as zero.
    for (int i = 1; i <= 250; ++i)
        weights << Currency::FromRaw(static_cast<std::int64_t>(i) * 7919 % 100003);
    const Currency amount = Amount("12345.67");
    const QList<Currency> parts = TKrSourceTools::SplitAmount(amount, weights);
    Currency total;
    Currency weightSum;
    for (const Currency& w : weights)
        weightSum += w;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        total += parts.at(i);
        // The exact share is computed in floating point only to check closeness; the total is
        // compared exactly, as Currency.
        const double share = amount.ToDouble() * weights.at(i).ToDouble() / weightSum.ToDouble();
        EXPECT_LT(std::abs(parts.at(i).ToDouble() - share), 0.01) << i;
    }
    EXPECT_EQ(total, amount);
}

TEST(KrSourceTools, AmountsTextsAndCodes)
{
    // 10.00 at 4.30155 is 43.0155, hence 43.02, and a negative amount rounds to the mirror image.
    // A rate of zero means no conversion and leaves the amount as it was.
    EXPECT_EQ(TKrSourceTools::AmountAtRate(Amount("10.00"), 4.30155), Amount("43.02"));
    EXPECT_EQ(TKrSourceTools::AmountAtRate(Amount("10.00"), 0), Amount("10.00"));
    EXPECT_EQ(TKrSourceTools::AmountAtRate(Amount("-10.00"), 4.30155), Amount("-43.02"));
    // 0.5 × 0.00025 = 0.000125: to four places half to even gives 0.0001, which is 0.00 to the grosz.
    EXPECT_EQ(TKrSourceTools::AmountAtRate(Amount("0.50"), 0.00025), Amount("0"));
    EXPECT_EQ(TKrSourceTools::AmountAtRate(Amount("1234567.89"), 4.2817), Amount("5286049.33"));

    // Every run of white space, line breaks included, becomes one space and the ends are trimmed.
    // Polish letters lose their marks, while other characters such as the exclamation mark and the
    // capital Ü pass through untouched.
    EXPECT_EQ(TKrSourceTools::NormalizeText(QString::fromUtf8("  ŻÓŁW\tMa  Kota ")), QStringLiteral("zolw ma kota"));
    EXPECT_EQ(TKrSourceTools::NormalizeText(QString::fromUtf8("Zażółć\r\n gęślą JAŹŃ! Ü")), QString::fromUtf8("zazolc gesla jazn! Ü"));
    // An empty fragment is skipped, since otherwise it would match every text. The comparison is
    // case-sensitive, so fragments must be given in the form NormalizeText produces.
    EXPECT_TRUE(TKrSourceTools::ContainsAny(QStringLiteral("oplata za prowadzenie rachunku"), {QString(), QStringLiteral("prowadz")}));
    EXPECT_FALSE(TKrSourceTools::ContainsAny(QStringLiteral("oplata"), {QString(), QStringLiteral("OPLATA")}));

    // The home currency is represented by an empty code, so PLN in any case or padding must come
    // back empty.
    EXPECT_EQ(TKrSourceTools::CurrencyCode(QStringLiteral(" pln ")), QString());
    EXPECT_EQ(TKrSourceTools::CurrencyCode(QStringLiteral("eur")), QStringLiteral("EUR"));

    // A blank code is replaced by the id padded with zeros to the given width: 7 at width 3 is
    // 007, and 42 at width 5 is 00042. A code that is present is trimmed and put in capitals
    // instead.
    const TKrDictionaryItem padded = TKrSourceTools::DictionaryItem(kdkContractor, 7, QStringLiteral("  "), QStringLiteral(" Alfa "), 3);
    EXPECT_EQ(padded.Code, QStringLiteral("007"));
    EXPECT_EQ(padded.Name, QStringLiteral("Alfa"));
    EXPECT_EQ(padded.Kind, kdkContractor);
    EXPECT_EQ(padded.Id, 7);
    EXPECT_EQ(TKrSourceTools::DictionaryItem(kdkCash, 42, QStringLiteral(" kp1 "), {}, 5).Code, QStringLiteral("KP1"));
    EXPECT_EQ(TKrSourceTools::DictionaryItem(kdkCash, 42, {}, {}, 5).Code, QStringLiteral("00042"));

    // The description is trimmed before it is cut to 200 characters. Cutting first would count the
    // leading space and leave only 199.
    const TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral(" towary "), QStringLiteral(" ") + QString(250, u'x'));
    EXPECT_EQ(line.Category, QStringLiteral("TOWARY"));
    EXPECT_EQ(line.Description, QString(200, u'x'));
}

TEST(KrSourceTools, Dates)
{
    EXPECT_EQ(TKrSourceTools::DateText(0), QString());
    EXPECT_EQ(TKrSourceTools::DateText(D(2025, 3, 7) + 0.9), QStringLiteral("2025-03-07"));
    EXPECT_EQ(TKrSourceTools::MonthEnd(2024, 2), D(2024, 2, 29));
    EXPECT_EQ(TKrSourceTools::MonthEnd(2025, 12), D(2025, 12, 31));
    // Both bounds are compared as whole days: a time late on the last day is still inside, and a
    // start bound at noon does not shut out the morning of that day.
    EXPECT_TRUE(TKrSourceTools::DateInRange(D(2025, 3, 31) + 0.99, D(2025, 3, 1) + 0.5, D(2025, 3, 31)));
    EXPECT_TRUE(TKrSourceTools::DateInRange(D(2025, 3, 1), D(2025, 3, 1) + 0.5, D(2025, 3, 31)));
    EXPECT_FALSE(TKrSourceTools::DateInRange(D(2025, 4, 1), D(2025, 3, 1), D(2025, 3, 31) + 0.99));
}

TEST(KrSourceTools, UpdateHashIgnoresTheOldHash)
{
    TKrSourceDocument doc;
    doc.Kind = kskSalesInvoice;
    doc.Id = 12;
    doc.Number = QStringLiteral("FV/1/2025");
    // A leftover hash must not feed into the new one, or hashing an unchanged document twice would
    // make it look changed.
    doc.Hash = QStringLiteral("stary");
    TKrSourceTools::UpdateHash(doc);
    EXPECT_EQ(doc.Hash.size(), 64);
    const QString first = doc.Hash;
    TKrSourceTools::UpdateHash(doc);
    EXPECT_EQ(doc.Hash, first);
    doc.Hash.clear();
    EXPECT_EQ(TKrSourceHash::Compute(doc), first);
}

TEST(KrSourceToolsNbpRates, ReadsTheStoredRateStrictlyBeforeTheDay)
{
    EXPECT_FALSE(TKrSourceTools::NbpRates(nullptr));

    // The migrations are registered before the test database is constructed, because the inserts
    // below need the kurs_waluty table.
    RegisterExchangeRateMigrations();
    TTestDatabase db;
    auto store = [&](TDateTime ADay, double ARate) {
        TDbQuery q(db.Connection(), QStringLiteral("INSERT INTO kurs_waluty (waluta, data_kursu, kurs, numer_tabeli, zrodlo, "
                                                   "data_wprowadzenia) VALUES ('EUR', :data_kursu, :kurs, 'x', 1, :data_kursu)"));
        SetParamDateTime(q, QStringLiteral("data_kursu"), ADay);
        SetParamFloat(q, QStringLiteral("kurs"), ARate);
        q.ExecSQL();
    };
    store(D(2025, 3, 13), 4.1812);
    store(D(2025, 3, 14), 4.1937);
    const TKrRateLookup rates = TKrSourceTools::NbpRates(&db.Connection());
    double rate = -1;
    // The rate of the 14th exists but is not used for the 14th itself, whatever the hour; the 13th
    // answers. For the 17th the lookup reaches back over the gap to the 14th.
    ASSERT_TRUE(rates(QStringLiteral(" eur "), D(2025, 3, 14) + 0.7, rate));
    EXPECT_DOUBLE_EQ(rate, 4.1812);
    ASSERT_TRUE(rates(QStringLiteral("EUR"), D(2025, 3, 17), rate));
    EXPECT_DOUBLE_EQ(rate, 4.1937);
    // Nothing is stored before the 13th. The rate is reset to zero, so the value of the previous
    // successful call cannot be taken for an answer.
    EXPECT_FALSE(rates(QStringLiteral("EUR"), D(2025, 3, 13), rate));
    EXPECT_EQ(rate, 0);
    EXPECT_FALSE(rates(QStringLiteral("USD"), D(2025, 3, 17), rate));
}

TEST(KrSourceToolsNbpRates, ADatabaseWithoutRatesAnswersFalse)
{
    TTempDir dir;
    auto c = KrOpenEmptySqliteFile(dir);
    // Starting from -1 shows that the failed lookup really writes the zero.
    double rate = -1;
    EXPECT_FALSE(TKrSourceTools::NbpRates(c.get())(QStringLiteral("EUR"), D(2025, 3, 14), rate));
    EXPECT_EQ(rate, 0);
}
