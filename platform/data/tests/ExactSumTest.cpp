#include "platform/data/ExactSum.h"
#include "SqliteTestSupport.h"

#include <gtest/gtest.h>

TEST(ExactSum, ShortestDecimalOfDoubles)
{
    struct Case {
        double Value;
        std::int64_t Mantissa;
        int Exponent;
    };
    const Case cases[] = {{0.1, 1, -1}, {1234.56, 123456, -2}, {-0.07, -7, -2}, {100.0, 1, 2}, {0.0, 0, 0}, {1e-20, 1, -20}};
    for (const Case& c : cases) {
        std::int64_t m = -1;
        int e = 99;
        ASSERT_TRUE(ShortestDecimalOf(c.Value, m, e));
        EXPECT_EQ(m, c.Mantissa) << c.Value;
        if (m != 0) {
            EXPECT_EQ(e, c.Exponent) << c.Value;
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
    EXPECT_EQ(sums, (QList<double>{0.1, 0.3, 0.9, 0.7}));

    EXPECT_THROW(ScalarOf(*c, QStringLiteral("SELECT SUM(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1)")), EDatabaseError);
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("SELECT TOTAL(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1)")).toDouble(), 9223372036854775808.0);
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("SELECT SUM(x) FROM (SELECT 1e308 x UNION ALL SELECT 1e308)")).toDouble(), HUGE_VAL);
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("SELECT SUM(x) FROM (SELECT '2.5' x UNION ALL SELECT 1)")).toDouble(), 3.5);
}
