// The rows read straight from SQLite's statement give what TDbField gives for the same statement, whatever
// SQLite keeps a value as, and their parameters are bound as TDbQuery binds them.

#include "SqliteTestSupport.h"
#include "platform/data/DbLargeValue.h"
#include "platform/data/SQLiteColumnTexts.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/DateTime.h"

#include <QBuffer>

#include <tuple>

#include <gtest/gtest.h>

class SQLiteRowsTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        Db = OpenTestSQLite(Temp.FilePath(QStringLiteral("rows.db")));
        Db->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, kwota DECIMAL(18,2), kurs REAL, nazwa VARCHAR(20), "
                                   "data TIMESTAMP, flaga SMALLINT)"));
        // A whole amount in a DECIMAL column is kept as an integer, a fraction as a real; text stays text.
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 615, 4, 'Łódź', '2026-03-01 10:00:00.000', 1)"));
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (2, 12.34, 4.2512, '17', '2026-12-31 00:00:00.000', 0)"));
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (3, NULL, NULL, NULL, NULL, NULL)"));
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (4, -0.01, -1, '', ' 2026-01-02 ', 2)"));
    }
    std::unique_ptr<TDbConnection> Db;
};

TEST_F(SQLiteRowsTest, EveryColumnReadsAsItsField)
{
    const QString sql = QStringLiteral("SELECT id, kwota, kurs, nazwa, data, flaga, typeof(kwota) FROM t ORDER BY id");
    TDbQuery q(*Db, sql);
    TSQLiteRows rows(*Db, sql);
    QStringList kinds;
    int n = 0;
    for (q.Open(), rows.Open(); !q.Eof(); q.Next(), rows.Next()) {
        ASSERT_FALSE(rows.Eof());
        ++n;
        kinds << rows.AsString(6);
        for (const int c : {0, 1, 2, 5}) {
            const TDbField& f = q.Fields(c);
            const std::string at = "row " + std::to_string(n) + ", column " + std::to_string(c);
            EXPECT_EQ(rows.IsNull(c), f.IsNull()) << at;
            EXPECT_EQ(rows.AsFloat(c), f.AsFloat()) << at;
            EXPECT_EQ(rows.AsCurrency(c), f.AsCurrency()) << at;
            EXPECT_EQ(rows.AsInteger(c), f.AsInteger()) << at;
            EXPECT_EQ(rows.AsString(c), f.AsString()) << at;
        }
        for (const int c : {3, 4}) {
            const TDbField& f = q.Fields(c);
            const std::string at = "row " + std::to_string(n) + ", column " + std::to_string(c);
            EXPECT_EQ(rows.IsNull(c), f.IsNull()) << at;
            EXPECT_EQ(rows.AsString(c), f.AsString()) << at;
        }
        EXPECT_EQ(rows.IsNull(4) ? 0 : rows.AsDateTime(4), q.Fields(4).AsDateTime()) << n;
    }
    EXPECT_TRUE(rows.Eof());
    EXPECT_EQ(n, 4);
    EXPECT_EQ(kinds, QStringList({QStringLiteral("integer"), QStringLiteral("real"), QStringLiteral("null"), QStringLiteral("real")}))
        << "the fixture keeps each kind of value";
}

TEST_F(SQLiteRowsTest, ParametersSelectTheRowsTheQuerySelects)
{
    const QString sql = QStringLiteral("SELECT id FROM t WHERE (data >= :od AND data < :do AND id > :id) OR nazwa = :tekst OR "
                                       "nazwa IS :pusty ORDER BY id");
    const struct {
        TDateTime From, To;
        int Id;
        const char* Text;
        const char* Empty;
    } cases[] = {
        {EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 2), 0, "-", "-"},
        {EncodeDate(2026, 3, 1) + 0.5, EncodeDate(2027, 1, 1), 1, "Łódź", ""},
        {EncodeDate(2026, 12, 31), EncodeDate(2027, 1, 1), 2, "17", "-"},
    };
    for (const auto& c : cases) {
        TDbQuery q(*Db, sql);
        q.ParamByName(QStringLiteral("od")).SetAsDateTime(c.From);
        q.ParamByName(QStringLiteral("do")).SetAsDateTime(c.To);
        q.ParamByName(QStringLiteral("id")).SetAsInteger(c.Id);
        q.ParamByName(QStringLiteral("tekst")).SetAsString(QString::fromUtf8(c.Text));
        if (QString::fromUtf8(c.Empty).isEmpty())
            q.ParamByName(QStringLiteral("pusty")).SetNull(TFieldType::WideString);
        else
            q.ParamByName(QStringLiteral("pusty")).SetAsString(QString::fromUtf8(c.Empty));
        QList<int> expected;
        for (q.Open(); !q.Eof(); q.Next())
            expected << q.Fields(0).AsInteger();

        TSQLiteRows rows(*Db, sql);
        rows.SetDateTime(QStringLiteral("od"), c.From);
        rows.SetDateTime(QStringLiteral("do"), c.To);
        rows.SetInt(QStringLiteral("id"), c.Id);
        rows.SetText(QStringLiteral("tekst"), QString::fromUtf8(c.Text));
        rows.SetText(QStringLiteral("pusty"), QString::fromUtf8(c.Empty)); // an empty text is bound as NULL
        rows.SetText(QStringLiteral("brak"), QStringLiteral("x"));          // a name the text lacks is passed over
        QList<int> read;
        for (rows.Open(); !rows.Eof(); rows.Next())
            read << rows.AsInteger(0);
        EXPECT_EQ(read, expected) << c.Text;
        EXPECT_FALSE(read.isEmpty()) << c.Text;
    }
}

TEST_F(SQLiteRowsTest, ColumnsAreFoundByTheNamesOfTheResult)
{
    TSQLiteRows rows(*Db, QStringLiteral("SELECT t.*, kwota * 2 AS podwojona FROM t"));
    const std::pair<const char*, int> cases[] = {
        {"id", 0}, {"nazwa", 3}, {"FLAGA", 5}, {"podwojona", 6}, {"kwota * 2", -1}, {"brak", -1}, {"", -1},
    };
    for (const auto& [name, column] : cases)
        EXPECT_EQ(rows.ColumnIndex(name), column) << name;
}

// A statement of a text read again is the one prepared before, its earlier bindings gone; the named row
// reads each column as its index does, a column asked twice in a row included.
TEST_F(SQLiteRowsTest, ARepeatedTextStartsAfreshAndANamedRowReadsByName)
{
    const QString sql = QStringLiteral("SELECT id, kwota, nazwa, data FROM t WHERE id = :id OR nazwa = :nazwa ORDER BY id");
    for (const auto& [id, name, expected] : {std::tuple{2, QStringLiteral("Łódź"), QList<int>{1, 2}}, std::tuple{4, QString(), QList<int>{4}},
                                             std::tuple{9, QString(), QList<int>{}}}) {
        TSQLiteRows rows(*Db, sql);
        rows.SetInt(QStringLiteral("id"), id);
        if (!name.isEmpty())
            rows.SetText(QStringLiteral("nazwa"), name);
        const TSQLiteNamedRow row(rows);
        QList<int> read;
        for (rows.Open(); !rows.Eof(); rows.Next()) {
            read << row.Int("id");
            EXPECT_EQ(row.IsNull("kwota") ? Currency() : row.Money("kwota"), rows.AsCurrency(1)) << id;
            EXPECT_EQ(row.Text("nazwa"), rows.AsString(2)) << id;
            EXPECT_EQ(row.DateTime("data"), rows.AsDateTime(3)) << id;
            EXPECT_EQ(row.Int("id"), read.back()) << "out of order";
        }
        EXPECT_EQ(read, expected) << id;
        EXPECT_THROW(row.Text("brak"), EDatabaseError);
    }
}

// A repeated text is one QString for every row holding it: the previous row's always, earlier ones only
// within the bound; NULL, the empty text and a number read as AsString reads them.
TEST_F(SQLiteRowsTest, ColumnTextsShareRepeatedTextsWithinTheirBound)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, v)"));
    const char* values[] = {"'a'", "'a'", "'b'", "'a'", "'c'", "NULL", "''", "17", "'d'", "'c'", "'b'", "NULL", "'b'"};
    for (int i = 0; i < 13; ++i)
        Db->ExecSQL(QStringLiteral("INSERT INTO r VALUES (%1, %2)").arg(i).arg(QLatin1String(values[i])));
    const struct {
        size_t Most;
        // the row whose QString each row shares, -1 for its own
        int Shares[13];
    } cases[] = {
        // a NULL between two equal texts does not part them (rows 10 and 12)
        {0, {-1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10}},
        {2, {-1, 0, -1, 0, -1, -1, -1, -1, -1, -1, 2, -1, 2}}, // "c" came past the bound: made again at row 9
        {50, {-1, 0, -1, 0, -1, -1, -1, -1, -1, 4, 2, -1, 2}},
    };
    for (const auto& c : cases) {
        TSQLiteColumnTexts texts(c.Most);
        TSQLiteRows rows(*Db, QStringLiteral("SELECT v FROM r ORDER BY id"));
        std::vector<QString> got;
        for (rows.Open(); !rows.Eof(); rows.Next()) {
            got.push_back(texts.Get(rows, 0));
            EXPECT_EQ(got.back(), rows.AsString(0)) << c.Most << " row " << got.size() - 1;
            EXPECT_EQ(got.back().isNull(), rows.AsString(0).isNull()) << c.Most << " row " << got.size() - 1;
        }
        ASSERT_EQ(got.size(), 13u);
        for (int i = 0; i < 13; ++i) {
            if (got[i].isEmpty())
                continue;
            const int s = c.Shares[i];
            if (s >= 0)
                EXPECT_EQ(got[i].constData(), got[s].constData()) << c.Most << " row " << i;
            else
                for (int j = 0; j < i; ++j)
                    EXPECT_NE(got[i].constData(), got[j].constData()) << c.Most << " row " << i << " against " << j;
        }
    }
}

// A value of megabytes goes in from a device and comes back in pieces, exactly, inside the caller's transaction.
TEST_F(SQLiteRowsTest, ALargeValueIsWrittenFromADeviceAndReadInPieces)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE plik (id_pliku INTEGER PRIMARY KEY, nazwa TEXT, xml BLOB)"));
    Db->ExecSQL(QStringLiteral("INSERT INTO plik VALUES (1, 'a', NULL), (2, 'b', 'krótki')"));
    const auto Cell = [](qint64 ARow) { return TDbLargeCell{QStringLiteral("plik"), QStringLiteral("xml"), QStringLiteral("id_pliku"), ARow}; };
    QByteArray text;
    for (int i = 0; text.size() < 3 * 1024 * 1024 + 17; ++i)
        text += QStringLiteral("<Wiersz nr=\"%1\">zażółć</Wiersz>\r\n").arg(i).toUtf8();
    QBuffer source(&text);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    Db->StartTransaction();
    DbWriteLargeValue(*Db, Cell(1), source);
    Db->Commit();

    EXPECT_EQ(DbLargeValueSize(*Db, Cell(1)), text.size());
    QByteArray back;
    for (qint64 at = 0;; at += 700001) {
        const QByteArray piece = DbReadLargeValue(*Db, Cell(1), at, 700001);
        if (piece.isEmpty())
            break;
        back += piece;
    }
    EXPECT_TRUE(back == text);
    EXPECT_EQ(DbReadLargeValue(*Db, Cell(1), text.size() - 3, 10), text.right(3));
    // A bound text reads the same way; a NULL or a missing row is no value.
    EXPECT_EQ(DbReadLargeValue(*Db, Cell(2), 0, 100), QStringLiteral("krótki").toUtf8());
    Db->ExecSQL(QStringLiteral("UPDATE plik SET xml = NULL WHERE id_pliku = 2"));
    EXPECT_EQ(DbLargeValueSize(*Db, Cell(2)), 0);
    EXPECT_EQ(DbLargeValueSize(*Db, Cell(9)), 0);
    EXPECT_TRUE(DbReadLargeValue(*Db, Cell(9), 0, 100).isEmpty());

    // A rolled-back write leaves the value as it was.
    QByteArray other("<inny/>");
    QBuffer second(&other);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    Db->StartTransaction();
    DbWriteLargeValue(*Db, Cell(1), second);
    Db->Rollback();
    EXPECT_EQ(DbLargeValueSize(*Db, Cell(1)), text.size());
}
