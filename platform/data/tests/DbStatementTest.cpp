// What a prepared statement works out once (slots, scales, columns) stays right across runs and schema
// changes; the exact SUM of many inserted amounts is the integer total.

#include "SqliteTestSupport.h"

#include <gtest/gtest.h>

// Runs TDbQuery statements again and again on a SQLite file, changing parameters or the table
// itself between runs, and compares what comes back. Values are bound by name before ExecSQL() or
// Open(), and results are read by position or by column name. Amounts travel as Currency and are
// expected back at the scale the column declares. Tests create the tables they need, so they share
// no data.
class DbStatementTest : public TTempDirTest {
protected:
    void SetUp() override { Db = OpenTestSQLite(Temp.FilePath(QStringLiteral("s.db"))); }
    std::unique_ptr<TDbConnection> Db;
};

TEST_F(DbStatementTest, ManyAmountsThroughOneStatementSumToTheIntegerTotal)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE kwota (id INTEGER PRIMARY KEY AUTOINCREMENT, kwota DECIMAL(18,2) NOT NULL, opis VARCHAR(20))"));
    // One transaction around all the rows; otherwise SQLite would commit each of the 20000 inserts
    // on its own, which is far slower.
    Db->StartTransaction();
    TDbQuery ins(*Db, QStringLiteral("INSERT INTO kwota (kwota, opis) VALUES (:kwota, :opis)"));
    qint64 total = 0;
    // A fixed seed gives the same amounts on each run, so a failure can be repeated.
    std::uint64_t state = 7;
    const int rows = 20000;
    for (int i = 0; i < rows; ++i) {
        // The multiplication is meant to overflow: unsigned arithmetic wraps modulo 2^64, which is
        // part of this generator.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the upper 31 bits, as the low bits of such a generator repeat quickly. The
        // remainder is 0 to 10000000, so the amounts run from -100000 to 9900000 grosze, that is
        // -1000.00 to 99000.00, and negative ones take part in the sum.
        const qint64 grosze = static_cast<qint64>((state >> 33) % 10000001ULL) - 100000;
        total += grosze;
        // One grosz is 100 raw units, so the amounts have no digits beyond the column's two
        // decimals and rounding cannot alter the total.
        ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromRaw(grosze * 100));
        ins.ParamByName(QStringLiteral("opis")).SetAsString(QStringLiteral("Łódź %1").arg(i % 7));
        ins.ExecSQL();
        ASSERT_EQ(ins.RowsAffected(), 1);
    }
    Db->Commit();
    TDbQuery sum(*Db, QStringLiteral("SELECT SUM(kwota), COUNT(*), MAX(opis) FROM kwota"));
    sum.Open();
    EXPECT_EQ(sum.Fields(0).AsCurrency(), Currency::FromRaw(total * 100));
    EXPECT_EQ(sum.Fields(1).AsInteger(), rows);
    // i % 7 runs from 0 to 6, so the greatest text ends in 6.
    EXPECT_EQ(sum.Fields(2).AsString(), QStringLiteral("Łódź 6"));
}

TEST_F(DbStatementTest, ParametersAreFoundByAnySpellingOfTheirName)
{
    // One name is the beginning of another, so :Kwota must not be taken for part of :kwota2.
    TDbQuery q(*Db, QStringLiteral("SELECT :Kwota + :kwota2 AS wynik, :Zolc AS tekst"));
    ASSERT_EQ(q.Params().Count(), 3);
    q.ParamByName(QStringLiteral("KWOTA")).SetAsInteger(2);
    q.ParamByName(QStringLiteral(":kwota2")).SetAsInteger(3);
    q.ParamByName(QStringLiteral("zolc")).SetAsString(QStringLiteral("żółć"));
    // Compares addresses: the lookup must return the parameter in the list itself, not a copy, or
    // values set through it would be lost.
    EXPECT_EQ(q.FindParam(QStringLiteral("Kwota")), &q.Params()[0]);
    EXPECT_EQ(q.FindParam(QStringLiteral("brak")), nullptr);
    // A missing name raises here, while FindParam() above answers null.
    EXPECT_THROW(q.ParamByName(QStringLiteral("kwota3")), EDatabaseError);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("WYNIK")).AsInteger(), 5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("tekst")).AsString(), QStringLiteral("żółć"));
}

TEST_F(DbStatementTest, ScalesAndColumnsFollowTheSchemaOfARunningStatement)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE kw (kwota DECIMAL(18,2))"));
    TDbQuery ins(*Db, QStringLiteral("INSERT INTO kw (kwota) VALUES (:kwota)"));
    TDbQuery sel(*Db, QStringLiteral("SELECT * FROM kw"));
    // 1.005 lies halfway between two grosze and becomes 1.01; rounding to the even digit would
    // give 1.00. The 2.5 below, which must become 3 and not 2, tests the same at scale 0.
    ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromString(QStringLiteral("1.005")));
    ins.ExecSQL();
    sel.Open();
    ASSERT_EQ(sel.FieldCount(), 1);
    EXPECT_EQ(sel.Fields(0).AsCurrency(), Currency::FromString(QStringLiteral("1.01")));
    EXPECT_EQ(sel.Fields(0).Scale(), 2);
    // The reading statement has to be finished first, because SQLite refuses to drop a table while
    // a SELECT is still active.
    sel.Close();

    // The same statements after the table changed: amounts go in at the new scale, the new columns are read.
    Db->ExecSQL(QStringLiteral("DROP TABLE kw"));
    // The INSERT does not mention nazwa, so the value read back later is this default.
    Db->ExecSQL(QStringLiteral("CREATE TABLE kw (kwota DECIMAL(18,0), nazwa VARCHAR(10) DEFAULT 'ąę')"));
    ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromString(QStringLiteral("2.5")));
    ins.ExecSQL();
    sel.Open();
    ASSERT_EQ(sel.FieldCount(), 2);
    EXPECT_EQ(sel.Fields(0).AsCurrency(), Currency::FromInt(3));
    EXPECT_EQ(sel.Fields(0).Scale(), 0);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("nazwa")).AsString(), QStringLiteral("ąę"));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("nazwa")).DataType(), TFieldType::WideString);
}

TEST_F(DbStatementTest, AmountsFromTenToTheThirteenthAreRefusedBelowItStoredExactly)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE kw (id INTEGER PRIMARY KEY, kwota DECIMAL(18,2))"));
    TDbQuery ins(*Db, QStringLiteral("INSERT INTO kw (id, kwota) VALUES (:id, :kwota)"));
    // Each has 15 significant digits, the most that a double is sure to give back unchanged.
    const char* stored[] = {"9999999999999.99", "-9999999999999.99", "1234567890123.45"};
    int id = 0;
    for (const char* text : stored) {
        ins.ParamByName(QStringLiteral("id")).SetAsInteger(++id);
        ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromString(QString::fromLatin1(text)));
        ins.ExecSQL();
        // The amount is also part of the condition, so the bound value must equal the stored one
        // inside SQLite and not merely look the same once read.
        TDbQuery q(*Db, QStringLiteral("SELECT kwota FROM kw WHERE id = :id AND kwota = :kwota"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromString(QString::fromLatin1(text)));
        q.Open();
        ASSERT_FALSE(q.Eof()) << text;
        EXPECT_EQ(q.Fields(0).AsCurrency(), Currency::FromString(QString::fromLatin1(text))) << text;
    }
    // The last one rounds up to 10^13 at the column's scale.
    const char* refused[] = {"10000000000000.00", "-10000000000000", "80000000000000.01", "9999999999999.995"};
    // The limit applies to the size of the amount whatever its sign. 9999999999999.995 is below it
    // as written, but becomes 10000000000000.00 at two decimals, so the check has to follow the
    // rounding.
    for (const char* text : refused) {
        // The numbering goes on from the stored rows, so a refusal cannot come from a repeated
        // primary key.
        ins.ParamByName(QStringLiteral("id")).SetAsInteger(++id);
        ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromString(QString::fromLatin1(text)));
        try {
            ins.ExecSQL();
            ADD_FAILURE() << "stored: " << text;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("jest za duża, aby ją zapisać w bazie danych"))) << e.Message().toStdString();
            // One amount is enough to check how the message writes it: thousands set apart and a
            // decimal comma.
            if (QLatin1String(text) == QLatin1String("80000000000000.01")) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Kwota 80 000 000 000 000,01 jest za duża"))) << e.Message().toStdString();
            }
        }
    }
    TDbQuery count(*Db, QStringLiteral("SELECT COUNT(*) FROM kw"));
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), 3);
}

TEST_F(DbStatementTest, AQueryOfAKnownTextReadsTheColumnsItsTableHasNow)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(5))"));
    Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 'x')"));
    const QString sql = QStringLiteral("SELECT * FROM t WHERE a = :a");
    // The second query of the text takes the statement, and its columns, that the first one left.
    for (int round = 0; round < 2; ++round) {
        // The query ends with each round, which is what leaves its statement for the next query of
        // the same text.
        TDbQuery q(*Db, sql);
        ASSERT_EQ(q.Params().Count(), 1);
        q.ParamByName(QStringLiteral("a")).SetAsInteger(1);
        q.Open();
        ASSERT_EQ(q.FieldCount(), 2) << round;
        EXPECT_EQ(q.FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("x"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("b")).DataType(), TFieldType::WideString);
    }
    // The text of the query stays the same while SELECT * now means three columns; columns
    // remembered from before would give two.
    Db->ExecSQL(QStringLiteral("ALTER TABLE t ADD COLUMN c DECIMAL(18,2) DEFAULT 1.5"));
    TDbQuery q(*Db, sql);
    q.ParamByName(QStringLiteral("a")).SetAsInteger(1);
    q.Open();
    ASSERT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("c")).Scale(), 2);
    // The row was inserted before the column existed, so its value can only come from the default.
    EXPECT_EQ(q.FieldByName(QStringLiteral("c")).AsCurrency(), Currency::FromString(QStringLiteral("1.50")));
}
