/*
 * Checks a column map, one description that ties the fields of a plain record to database columns
 * and is then used to name, bind, read and normalize them. The fixture creates a table in an
 * in-memory SQLite database, and its helpers insert a record through the map, show how a column
 * was stored, and read the record back. Reading back goes through two different row kinds and
 * compares them, so the tests that use it also check that both kinds decode alike. The map is
 * shared and constant; the database is new for each test.
 */
#include "db/uDbColumnMap.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"

#include <gtest/gtest.h>

namespace {

enum class TColumnMapColour { Red, Green };

struct TColumnMapRecord {
    qint32 Count = 0;
    qint32 RefId = 0;
    bool Active = false;
    Currency Amount;
    TDateTime Day = 0;
    QString Name;
    TColumnMapColour Colour = TColumnMapColour::Red;
};

// The order of these calls is the order of the column list. The two functions of the last column
// must mirror each other: Green goes out as 7 and Red as 3, and a code other than 7 comes back as
// Red.
const TDbColumnMap<TColumnMapRecord> RecordColumns =
    TDbColumnMap<TColumnMapRecord>()
        .Int("ile", &TColumnMapRecord::Count)
        .IntOrNull("id_ref", &TColumnMapRecord::RefId)
        .Flag("aktywny", &TColumnMapRecord::Active)
        .Money("kwota", &TColumnMapRecord::Amount)
        .Day("dzien", &TColumnMapRecord::Day)
        .Text("nazwa", &TColumnMapRecord::Name)
        .Coded("kolor", &TColumnMapRecord::Colour, [](TColumnMapColour C) { return C == TColumnMapColour::Green ? 7 : 3; },
               [](qint32 ACode) { return ACode == 7 ? TColumnMapColour::Green : TColumnMapColour::Red; });

class DbColumnMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An in-memory SQLite database belongs to its connection, so each test starts with an
        // empty table and everything has to go through Db.
        Db.SetDatabase(QStringLiteral(":memory:"));
        Db.Open();
        // The mapped columns have no declared type, so SQLite converts nothing and typeof shows
        // the type that the binding really sent.
        Db.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, ile, id_ref, aktywny, kwota, dzien, nazwa, kolor)"));
    }
    qint32 Insert(const TColumnMapRecord& ARecord)
    {
        return DbInsertReturningId(Db, QStringLiteral("t"), RecordColumns.Names(), [&](TDbQuery& Q) { RecordColumns.Bind(Q, ARecord); });
    }
    QString Stored(qint32 AId, const char* AColumn)
    {
        // A column name can't be a parameter, so it is put into the text. The coalesce is needed
        // because joining with NULL gives NULL: an empty column then shows as "null:", a stored 7
        // as "integer:7".
        TDbQuery q(Db, QStringLiteral("SELECT typeof(%1) || ':' || coalesce(%1, '') FROM t WHERE id = :id").arg(QLatin1String(AColumn)));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
        q.Open();
        return q.Fields(0).AsString();
    }
    // The row read back through both row kinds, which must agree.
    TColumnMapRecord ReadBack(qint32 AId)
    {
        const QString sql = QStringLiteral("SELECT * FROM t WHERE id = :id");
        TDbQuery q(Db, sql);
        q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
        // The row is made from the query before it is opened; values are read from it after Open.
        const TDbRow row(q);
        q.Open();
        TColumnMapRecord viaQuery;
        RecordColumns.Read(row, viaQuery);

        TSQLiteRows rows(Db, sql);
        rows.SetInt(QStringLiteral("id"), AId);
        const TSQLiteNamedRow named(rows);
        rows.Open();
        TColumnMapRecord viaRows;
        RecordColumns.Read(named, viaRows);
        EXPECT_EQ(viaRows.Count, viaQuery.Count);
        EXPECT_EQ(viaRows.RefId, viaQuery.RefId);
        EXPECT_EQ(viaRows.Active, viaQuery.Active);
        EXPECT_EQ(viaRows.Amount, viaQuery.Amount);
        EXPECT_EQ(viaRows.Day, viaQuery.Day);
        EXPECT_EQ(viaRows.Name, viaQuery.Name);
        EXPECT_EQ(viaRows.Colour, viaQuery.Colour);
        return viaQuery;
    }

    TDbConnection Db{QStringLiteral("SQLite")};
};

} // namespace

// The key column id is not part of the map, which leaves its value to the database on insert.
TEST_F(DbColumnMapTest, NamesTheColumnsInTheirOrder)
{
    EXPECT_EQ(RecordColumns.Names(), DbColumnList(QStringLiteral("ile, id_ref, aktywny, kwota, dzien, nazwa, kolor")));
}

TEST_F(DbColumnMapTest, StoresEachKindAndReadsTheRecordBack)
{
    TColumnMapRecord r;
    // Zero is chosen on purpose: a plain integer column must store it as 0, while the id_ref kind
    // turns zero into NULL.
    r.Count = 0;
    r.RefId = 12;
    r.Active = true;
    r.Amount = Currency::FromString(QStringLiteral("1234.56"));
    r.Day = EncodeDate(2026, 2, 28);
    r.Name = QStringLiteral("Łódź");
    r.Colour = TColumnMapColour::Green;
    const qint32 id = Insert(r);
    EXPECT_EQ(Stored(id, "ile"), QStringLiteral("integer:0"));
    EXPECT_EQ(Stored(id, "aktywny"), QStringLiteral("integer:1"));
    EXPECT_EQ(Stored(id, "kolor"), QStringLiteral("integer:7"));

    const TColumnMapRecord back = ReadBack(id);
    EXPECT_EQ(back.Count, 0);
    EXPECT_EQ(back.RefId, 12);
    EXPECT_TRUE(back.Active);
    EXPECT_EQ(back.Amount, r.Amount);
    EXPECT_EQ(back.Day, r.Day);
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.Colour, TColumnMapColour::Green);
}

TEST_F(DbColumnMapTest, EmptyValuesGoAsNullAndReadAsEmpty)
{
    const qint32 id = Insert(TColumnMapRecord{});
    for (const char* column : {"id_ref", "dzien", "nazwa"})
        EXPECT_EQ(Stored(id, column), QStringLiteral("null:")) << column;
    EXPECT_EQ(Stored(id, "aktywny"), QStringLiteral("integer:0"));

    TColumnMapRecord back;
    back.RefId = 5;
    back.Day = 1;
    back.Name = QStringLiteral("x");
    back = ReadBack(id);
    EXPECT_EQ(back.RefId, 0);
    EXPECT_EQ(back.Day, TDateTime(0));
    EXPECT_TRUE(back.Name.isEmpty());
    // The default Red was stored as 3, not as NULL, and decodes to Red again.
    EXPECT_EQ(back.Colour, TColumnMapColour::Red);
}

// A day keeps no time of day, and only a stored 1 is a yes.
TEST_F(DbColumnMapTest, ValuesWrittenByHandReadAsTheRecordKeepsThem)
{
    const qint32 id = Insert(TColumnMapRecord{});
    TDbQuery u(Db, QStringLiteral("UPDATE t SET aktywny = 2, dzien = :dzien WHERE id = :id"));
    // 0.75 of a day is 18:00, so the stored value carries a time that reading must drop.
    u.ParamByName(QStringLiteral("dzien")).SetAsDateTime(EncodeDate(2026, 3, 1) + 0.75);
    u.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    u.ExecSQL();
    const TColumnMapRecord back = ReadBack(id);
    EXPECT_FALSE(back.Active);
    EXPECT_EQ(back.Day, EncodeDate(2026, 3, 1));
}

// An update's text without some columns binds the others: the missing ones are passed over.
TEST_F(DbColumnMapTest, UpdateBindsOnlyTheColumnsItNames)
{
    TColumnMapRecord r;
    r.Name = QStringLiteral("przed");
    r.Count = 3;
    const qint32 id = Insert(r);
    r.Name = QStringLiteral("po");
    r.Count = 9;
    TDbQuery u(Db, QStringLiteral("UPDATE t SET nazwa = :nazwa WHERE id = :id"));
    // The map has no id, so Bind leaves that parameter to the next line.
    RecordColumns.Bind(u, r);
    u.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    u.ExecSQL();
    const TColumnMapRecord back = ReadBack(id);
    EXPECT_EQ(back.Name, QStringLiteral("po"));
    // The record says 9, but the text has no ile, so the 3 from the insert stays.
    EXPECT_EQ(back.Count, 3);
}

TEST_F(DbColumnMapTest, NormalizedPassesOnlyMoneyDaysAndTextsThroughTheirRules)
{
    TColumnMapRecord r;
    r.Count = 7;
    r.RefId = 8;
    r.Active = true;
    // Halfway between 10.55 and 10.56; rounding away from zero gives 10.56.
    r.Amount = Currency::FromString(QStringLiteral("10.555"));
    r.Day = EncodeDate(2026, 5, 4) + 0.5;
    r.Name = QStringLiteral("  Łódź ");
    r.Colour = TColumnMapColour::Green;
    // The three functions apply to money, days and texts in that order, and the result is a
    // separate record. Fields of the other kinds come through as they were.
    const TColumnMapRecord n = RecordColumns.Normalized(
        r, [](Currency A) { return A.Round(2, TRoundingMode::HalfAwayFromZero); }, [](TDateTime A) { return DateOf(A); },
        [](const QString& A) { return A.trimmed(); });
    EXPECT_EQ(n.Amount, Currency::FromString(QStringLiteral("10.56")));
    EXPECT_EQ(n.Day, EncodeDate(2026, 5, 4));
    EXPECT_EQ(n.Name, QStringLiteral("Łódź"));
    EXPECT_EQ(n.Count, 7);
    EXPECT_EQ(n.RefId, 8);
    EXPECT_TRUE(n.Active);
    EXPECT_EQ(n.Colour, TColumnMapColour::Green);
}
