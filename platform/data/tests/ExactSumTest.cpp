/*
 * Checks the decimal form of doubles and the SUM and TOTAL aggregates of a SQLite connection, with
 * exact comparisons instead of tolerances. The first two tests call ShortestDecimalOf directly, on
 * hand-picked values and on a repeatable stream of pseudo-random ones, with std::to_chars as the
 * reference. The last one goes through SQL, where the same decimals are bound, stored, added up
 * and read back, including empty input, overflow and a sliding window.
 */
#include "platform/data/ExactSum.h"
#include "SqliteTestSupport.h"

#include <charconv>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

TEST(ExactSum, ShortestDecimalOfDoubles)
{
    struct Case {
        double Value;
        std::int64_t Mantissa;
        int Exponent;
    };
    const Case cases[] = {{0.1, 1, -1}, {1234.56, 123456, -2}, {-0.07, -7, -2}, {100.0, 1, 2}, {0.0, 0, 0}, {1e-20, 1, -20}};
    for (const Case& c : cases) {
        // Start values that no case expects, so a call that left its outputs untouched would fail.
        std::int64_t m = -1;
        int e = 99;
        ASSERT_TRUE(ShortestDecimalOf(c.Value, m, e));
        EXPECT_EQ(m, c.Mantissa) << c.Value;
        // Zero times any power of ten is zero, so the exponent is compared only for a nonzero
        // mantissa.
        if (m != 0) {
            EXPECT_EQ(e, c.Exponent) << c.Value;
        }
    }
}

TEST(ExactSum, FastPathForAmountsAgreesWithTheShortestText)
{
    // Amounts of two and four decimals and arbitrary doubles: the decimal taken is the one std::to_chars prints.
    std::uint64_t state = 42;
    for (int i = 0; i < 50000; ++i) {
        // A fixed seed and unsigned wraparound give the same sequence on every run, so a failing
        // value can be reproduced.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 44 bits, and taking away 2^43 centres them: n runs from -2^43 to 2^43 -
        // 1, so both signs are covered.
        const std::int64_t n = static_cast<std::int64_t>(state >> 20) - (std::int64_t(1) << 43);
        double values[] = {static_cast<double>(n) / 100.0, static_cast<double>(n % 1000000000) / 10000.0,
                           static_cast<double>(n) / 3.0e9, static_cast<double>(state >> 11) * 0x1p-53};
        for (double v : values) {
            std::int64_t m = 0;
            int e = 0;
            ASSERT_TRUE(ShortestDecimalOf(v, m, e));
            char buf[64];
            // std::to_chars writes no terminator; the byte held back leaves room for the one added
            // next, which strtod needs.
            const auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
            *res.ptr = '\0';
            ASSERT_EQ(std::strtod(buf, nullptr), v);
            // Same value: m * 10^e printed back must parse to v and to the same decimal as to_chars gives.
            const std::string mine = std::to_string(m) + "e" + std::to_string(e);
            ASSERT_EQ(std::strtod(mine.c_str(), nullptr), v) << mine;
            std::int64_t m2 = 0;
            int e2 = 0;
            const std::string shortest(buf, res.ptr);
            const auto ePos = shortest.find('e');
            // Rebuilds mantissa and exponent from the printed text: "1.25e-07" gives digits "1.25"
            // and exp -7, the two decimals lower exp to -9, and dropping the dot leaves 125.
            // Without an 'e', substr takes the whole text.
            std::string digits = shortest.substr(0, ePos);
            int exp = ePos == std::string::npos ? 0 : std::atoi(shortest.c_str() + ePos + 1);
            const auto dot = digits.find('.');
            if (dot != std::string::npos) {
                exp -= static_cast<int>(digits.size() - dot - 1);
                digits.erase(dot, 1);
            }
            m2 = std::atoll(digits.c_str());
            e2 = exp;
            // Trailing zeros move to the exponent, so 1200 becomes 12 and 2. The test for zero
            // keeps the loop from running forever, as 0 % 10 is 0.
            while (m2 != 0 && m2 % 10 == 0) {
                m2 /= 10;
                ++e2;
            }
            ASSERT_EQ(m, m2) << shortest;
            if (m != 0) {
                ASSERT_EQ(e, e2) << shortest;
            }
        }
    }
}

TEST(ExactSum, SumAndTotalAreExactOnSQLite)
{
    TTempDir dir;
    auto c = OpenTestSQLite(dir.FilePath(QStringLiteral("s.db")));
    c->ExecSQL(QStringLiteral("CREATE TABLE k (grupa INTEGER, kwota DECIMAL(18,2), ile INTEGER)"));
    c->StartTransaction();
    TDbQuery ins(*c, QStringLiteral("INSERT INTO k (grupa, kwota, ile) VALUES (:g, :kwota, :ile)"));
    // 0.10 + 0.20 thousands of times drifts in binary; exactly it is 300.00 per thousand pairs.
    for (int i = 0; i < 1000; ++i) {
        for (double v : {0.1, 0.2}) {
            ins.ParamByName("g").SetAsInteger(1);
            ins.ParamByName("kwota").SetAsFloat(v);
            ins.ParamByName("ile").SetAsInteger(1);
            ins.ExecSQL();
        }
    }
    c->Commit();
    // 1000 pairs make 2000 rows and exactly 300, so even the difference taken inside SQL has to be
    // 0.
    TDbQuery q(*c, QStringLiteral("SELECT SUM(kwota), TOTAL(kwota), SUM(ile), sum(kwota) - 300 FROM k"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsFloat(), 300.0);
    EXPECT_EQ(q.Fields(0).AsCurrency(), Currency::FromInt(300));
    EXPECT_EQ(q.Fields(1).AsFloat(), 300.0);
    EXPECT_EQ(q.Fields(2).Value().typeId(), QMetaType::LongLong); // integers stay integers
    EXPECT_EQ(q.Fields(2).AsInt64(), 2000);
    EXPECT_EQ(q.Fields(3).AsFloat(), 0.0);

    // Empty input: SUM is NULL, TOTAL is 0.0; NULLs are skipped.
    TDbQuery e(*c, QStringLiteral("SELECT SUM(kwota), TOTAL(kwota), SUM(NULL) FROM k WHERE grupa = 2"));
    e.Open();
    EXPECT_TRUE(e.Fields(0).IsNull());
    EXPECT_FALSE(e.Fields(1).IsNull());
    EXPECT_EQ(e.Fields(1).AsFloat(), 0.0);
    EXPECT_TRUE(e.Fields(2).IsNull());

    // As a window function, the sliding frame removes addends exactly.
    TDbQuery w(*c, QStringLiteral("SELECT SUM(v) OVER (ORDER BY i ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM "
                                  "(SELECT 1 i, 0.1 v UNION ALL SELECT 2, 0.2 UNION ALL SELECT 3, 0.7 UNION ALL SELECT 4, NULL) ORDER BY i"));
    QList<double> sums;
    for (w.Open(); !w.Eof(); w.Next())
        sums << w.Fields(0).AsFloat();
    // Frames of two rows: 0.1, then 0.1 + 0.2, 0.2 + 0.7, and 0.7 with the NULL skipped. Plain
    // double addition would give 0.30000000000000004 for the second, and this comparison would
    // fail.
    EXPECT_EQ(sums, (QList<double>{0.1, 0.3, 0.9, 0.7}));

    // One more than the largest 64-bit integer: SUM has to raise an error, while TOTAL answers
    // with the double 2^63.
    EXPECT_THROW(ScalarOf(*c, QStringLiteral("SELECT SUM(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1)")), EDatabaseError);
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("SELECT TOTAL(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1)")).toDouble(), 9223372036854775808.0);
    // 2e308 is beyond the range of a double, so the sum is infinity and not an error.
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("SELECT SUM(x) FROM (SELECT 1e308 x UNION ALL SELECT 1e308)")).toDouble(), HUGE_VAL);
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("SELECT SUM(x) FROM (SELECT '2.5' x UNION ALL SELECT 1)")).toDouble(), 3.5);
}
