// A row reader finds each column once per statement and reads what TDbField reads, NULL included.

#include "SqliteTestSupport.h"
#include "platform/data/DbRow.h"

#include <cstring>

#include <gtest/gtest.h>

class DbRowTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        Db = OpenTestSQLite(Temp.FilePath(QStringLiteral("r.db")));
        Db->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa VARCHAR(20), kwota DECIMAL(18,2), data VARCHAR(23), "
                                   "flaga SMALLINT, kurs REAL)"));
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 'Łódź', 12.34, '2026-03-01 10:00:00.000', 1, 4.2512)"));
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL)"));
        Db->ExecSQL(QStringLiteral("INSERT INTO t VALUES (3, 'b', -0.01, '2026-12-31 00:00:00.000', 0, 1)"));
    }
    std::unique_ptr<TDbConnection> Db;
};

TEST_F(DbRowTest, ReadsEveryRowAsItsFieldsDo)
{
    TDbQuery q(*Db, QStringLiteral("SELECT * FROM t ORDER BY id"));
    TDbRow row(q);
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        ++rows;
        const QString at = QStringLiteral("row %1").arg(rows);
        EXPECT_EQ(row.Int("id"), q.FieldByName(QStringLiteral("id")).AsInteger()) << at.toStdString();
        EXPECT_EQ(row.Text("nazwa"), q.FieldByName(QStringLiteral("nazwa")).AsString()) << at.toStdString();
        EXPECT_EQ(row.Money("kwota"), q.FieldByName(QStringLiteral("kwota")).AsCurrency()) << at.toStdString();
        EXPECT_EQ(row.DateTime("data"), q.FieldByName(QStringLiteral("data")).AsDateTime()) << at.toStdString();
        EXPECT_EQ(row.Bool("flaga"), q.FieldByName(QStringLiteral("flaga")).AsBoolean()) << at.toStdString();
        EXPECT_EQ(row.Float("kurs"), q.FieldByName(QStringLiteral("kurs")).AsFloat()) << at.toStdString();
        EXPECT_EQ(row.IsNull("nazwa"), rows == 2) << at.toStdString();
        // A column read twice in a row (its null test, then its value) and the next one after it.
        EXPECT_EQ(row.IsNull("kwota") ? Currency() : row.Money("kwota"), q.FieldByName(QStringLiteral("kwota")).AsCurrency()) << at.toStdString();
        EXPECT_EQ(row.Text("data"), q.FieldByName(QStringLiteral("data")).AsString()) << at.toStdString();
        // Out of the usual order the right column still answers.
        EXPECT_EQ(row.Int64("id"), rows) << at.toStdString();
    }
    EXPECT_EQ(rows, 3);
    q.Close();
    q.Open();
    EXPECT_EQ(row.Text("nazwa"), QStringLiteral("Łódź"));
    EXPECT_EQ(row.Money("kwota"), Currency::FromString(QStringLiteral("12.34")));
    EXPECT_EQ(row.Text("data"), QStringLiteral("2026-03-01 10:00:00.000"));
}

TEST_F(DbRowTest, ANameBuiltInABufferIsReadByItsText)
{
    TDbQuery q(*Db, QStringLiteral("SELECT id, nazwa FROM t WHERE id = 1"));
    TDbRow row(q);
    q.Open();
    // One buffer holds one name after another, as a temporary's storage can.
    char name[16];
    for (int pass = 0; pass < 2; ++pass) {
        std::strcpy(name, "id");
        EXPECT_EQ(row.Int(name), 1);
        std::strcpy(name, "nazwa");
        EXPECT_EQ(row.Text(name), QStringLiteral("Łódź"));
    }
}

TEST_F(DbRowTest, AStatementOfOtherColumnsIsFoundAgainAndAMissingColumnRaises)
{
    TDbQuery q(*Db, QStringLiteral("SELECT id, nazwa FROM t WHERE id = 1"));
    TDbRow row(q);
    q.Open();
    EXPECT_EQ(row.Text("nazwa"), QStringLiteral("Łódź"));
    q.Close();
    q.SetSQL(QStringLiteral("SELECT kwota, nazwa, id FROM t WHERE id = 3"));
    q.Open();
    EXPECT_EQ(row.Text("nazwa"), QStringLiteral("b"));
    EXPECT_EQ(row.Int("id"), 3);
    // As many columns as before, in another order.
    q.Close();
    q.SetSQL(QStringLiteral("SELECT id, kwota, nazwa FROM t WHERE id = 1"));
    q.Open();
    EXPECT_EQ(row.Text("nazwa"), QStringLiteral("Łódź"));
    EXPECT_EQ(row.Int("id"), 1);
    EXPECT_THROW(row.Text("brak"), EDatabaseError);

    // A column the statement may lack: null, and the columns it has are still read, also once it is made anew.
    for (const char* sql : {"SELECT id, nazwa FROM t WHERE id = 3", "SELECT nazwa, kwota, id FROM t WHERE id = 3"}) {
        q.Close();
        q.SetSQL(QString::fromLatin1(sql));
        q.Open();
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(row.FindField("brak"), nullptr) << sql;
            ASSERT_NE(row.FindField("nazwa"), nullptr) << sql;
            EXPECT_EQ(row.FindField("nazwa")->AsString(), QStringLiteral("b")) << sql;
            EXPECT_EQ(row.Int("id"), 3) << sql;
            EXPECT_THROW(row.Text("brak"), EDatabaseError) << sql;
        }
    }
}
