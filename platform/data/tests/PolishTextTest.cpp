/*
 * Checks Polish text handling at two levels: the folding and comparison functions called directly,
 * then the collations and PL_ functions that a SQLite connection offers in SQL. The SQL test ends
 * with an indexed column, where the collation decides both the stored order and the sorted result.
 */
#include "platform/data/PolishText.h"
#include "SqliteTestSupport.h"

#include <gtest/gtest.h>

TEST(PolishText, FoldsOnlyThePolishLetters)
{
    // The é stays as it is, because it is not a Polish letter.
    EXPECT_EQ(PolishRemoveAccents(u"Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ é"), QStringLiteral("Zazolc gesla jazn ACELNOSZZ é"));
}

TEST(PolishText, ComparesByThePolishAlphabetAtEveryLevel)
{
    struct Case {
        const char16_t* A;
        const char16_t* B;
        bool IgnoreCase;
        bool IgnoreAccents;
        int Expected;
    };
    const Case cases[] = {
        {u"Łódź", u"lodz", true, true, 0},
        {u"Łódź", u"lodz", true, false, 1},   // ł is a letter of its own, after l
        {u"Łódź", u"ŁÓDŹ", true, false, 0},
        {u"Łódź", u"ŁÓDŹ", false, false, -1}, // lower case first
        {u"Lz", u"Ła", true, false, -1},      // every L word before every Ł word
        {u"Łz", u"Ma", true, false, -1},
        {u"ząb", u"źrebak", false, false, -1},
        {u"źle", u"żaba", false, false, -1},
        {u"abc", u"abcd", false, false, -1},
        {u"10", u"a", false, false, -1},      // digits before letters
        {u"café", u"cafe", false, false, 1},  // another accent: second level
        {u"café", u"cafe", true, true, 0},
        {u"", u"", false, false, 0},
    };
    for (const Case& c : cases) {
        const int r = PolishCompare(QStringView(c.A), QStringView(c.B), c.IgnoreCase, c.IgnoreAccents);
        // Only the sign of the result is compared, so its size is free to vary.
        EXPECT_EQ((r > 0) - (r < 0), c.Expected) << QString::fromUtf16(c.A).toStdString() << " / " << QString::fromUtf16(c.B).toStdString();
        // Swapping the arguments must turn the sign round; a sort or an index relies on such a
        // consistent order.
        const int back = PolishCompare(QStringView(c.B), QStringView(c.A), c.IgnoreCase, c.IgnoreAccents);
        EXPECT_EQ((back > 0) - (back < 0), -c.Expected);
    }
}

TEST(PolishText, SQLiteConnectionHasTheCollationsAndFunctions)
{
    TTempDir dir;
    auto c = OpenTestSQLite(dir.FilePath(QStringLiteral("p.db")));
    // Each comparison yields 1 or 0. POLISH tells case apart, POLISH_CI ignores case but keeps ł
    // and l distinct, and POLISH_CI_AI ignores both.
    TDbQuery q(*c, QStringLiteral("SELECT 'Łódź'='lodz' COLLATE POLISH_CI_AI, 'Łódź'='ŁÓDŹ' COLLATE POLISH, "
                                  "PL_UNACCENT('Żółć'), PL_UPPER('żółć'), PL_LOWER('ŻÓŁĆ'), PL_UNACCENT(NULL), "
                                  "'Łódź'='ŁÓDŹ' COLLATE POLISH_CI, 'Łódź'='lodz' COLLATE POLISH_CI"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_EQ(q.Fields(1).AsInteger(), 0);
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("Zolc"));
    EXPECT_EQ(q.Fields(3).AsString(), QStringLiteral("ŻÓŁĆ"));
    EXPECT_EQ(q.Fields(4).AsString(), QStringLiteral("żółć"));
    EXPECT_TRUE(q.Fields(5).IsNull());
    EXPECT_EQ(q.Fields(6).AsInteger(), 1);
    EXPECT_EQ(q.Fields(7).AsInteger(), 0);

    // With the collation declared on the column, the index and the plain ORDER BY below use it
    // without naming it.
    c->ExecSQL(QStringLiteral("CREATE TABLE m (n VARCHAR(20) COLLATE POLISH_CI)"));
    c->ExecSQL(QStringLiteral("CREATE INDEX ix_m ON m (n)"));
    for (const char* n : {"Mazur", "łoś", "Lis", "Łabędź", "lama", "Ósemka", "Orzeł"})
        c->ExecSQL(QStringLiteral("INSERT INTO m VALUES ('%1')").arg(QString::fromUtf8(n)));
    QStringList order;
    TDbQuery s(*c, QStringLiteral("SELECT n FROM m ORDER BY n"));
    for (s.Open(); !s.Eof(); s.Next())
        order << s.Fields(0).AsString();
    // Case does not matter, so "lama" precedes "Lis"; Ł follows every L word and Ó follows O.
    EXPECT_EQ(order, (QStringList{"lama", "Lis", "Łabędź", "łoś", "Mazur", "Orzeł", "Ósemka"}));
    // The rows went in after the index was made, so this also checks that each entry was placed in
    // collation order.
    EXPECT_EQ(ScalarOf(*c, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}
