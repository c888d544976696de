/*
 * Checks how SQL text is scanned: which :name marks count as parameters, how they are rewritten to
 * numbered or positional marks, and which keyword a statement starts with.
 */
#include "platform/data/SqlText.h"

#include <gtest/gtest.h>

TEST(SqlText, FindsParametersOutsideLiteralsAndComments)
{
    struct Case {
        const char* Sql;
        QStringList Names;
        const char* Numbered;
    };
    // Names are matched without regard to case and keep their first spelling, so :id and :ID share
    // ?1. Colons in quotes, brackets, comments and the :: cast are left alone.
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :B", {"a", "B"}, "SELECT * FROM t WHERE a = ?1 AND b = ?2"},
        {"UPDATE t SET x = :id WHERE id = :ID", {"id"}, "UPDATE t SET x = ?1 WHERE id = ?1"},
        {"SELECT ':nie', \"a:b\", [c:d] FROM t WHERE x = :tak", {"tak"}, "SELECT ':nie', \"a:b\", [c:d] FROM t WHERE x = ?1"},
        {"SELECT 'it''s :x' -- :y\n, :z /* :w */", {"z"}, "SELECT 'it''s :x' -- :y\n, ?1 /* :w */"},
        {"SELECT x::int, '10:30'", {}, "SELECT x::int, '10:30'"},
        {"SELECT :data_od, :kwota_2", {"data_od", "kwota_2"}, "SELECT ?1, ?2"},
    };
    for (const Case& c : cases) {
        const TSqlParamLayout l = ParseSqlParams(QString::fromUtf8(c.Sql));
        EXPECT_EQ(l.Names, c.Names) << c.Sql;
        EXPECT_EQ(l.NumberedSql, QString::fromUtf8(c.Numbered)) << c.Sql;
    }
    const TSqlParamLayout rep = ParseSqlParams(QStringLiteral("SELECT :a, :b, :a"));
    EXPECT_EQ(rep.PositionalSql, QStringLiteral("SELECT ?, ?, ?"));
    // One entry for each "?", holding the index of its name: the third mark takes the value of
    // name 0, a, again.
    EXPECT_EQ(rep.Occurrences, (std::vector<int>{0, 1, 0}));
}

TEST(SqlText, FirstKeywordSkipsCommentsAndBlanks)
{
    EXPECT_EQ(SqlFirstKeyword(QStringLiteral("  -- c\n /* x */ insert into t")), QStringLiteral("INSERT"));
    EXPECT_EQ(SqlFirstKeyword(QStringLiteral("(select 1)")), QStringLiteral("SELECT"));
}
