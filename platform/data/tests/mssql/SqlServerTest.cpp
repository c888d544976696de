// Runs against a real SQL Server only when QEV_TEST_MSSQL_DSN names an ODBC data source
// (user and password from QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD when the DSN lacks them).

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MsSqlTestConnection.h"

#include <gtest/gtest.h>
#include <memory>

// Sends text, money, time and integer values through bound parameters and reads most of them back,
// then checks that a rollback restores deleted rows.
TEST(SqlServer, RoundTripOfTypesIdentityAndTransactions)
{
    auto c = OpenTestMsSqlConnection();
    if (!c)
        GTEST_SKIP() << "QEV_TEST_MSSQL_DSN not set";
    // #t belongs to the session, so one left on a reused session is dropped first.
    c->ExecSQL(QStringLiteral("IF OBJECT_ID('tempdb..#t') IS NOT NULL DROP TABLE #t"));
    c->ExecSQL(QStringLiteral("CREATE TABLE #t (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, s NVARCHAR(50), "
                              "k DECIMAL(18,2), d DATETIME2, b SMALLINT)"));
    // OUTPUT makes the INSERT return the new identity as a row, which is why it is run with Open
    // and read like a query.
    TDbQuery ins(*c, QStringLiteral("INSERT INTO #t (s, k, d, b) OUTPUT INSERTED.id VALUES (:s, :k, :d, :b)"));
    ins.ParamByName("s").SetAsString(QStringLiteral("Żółć; '}"));
    // The column holds two decimals: 1.005 must be stored as 1.01, the value the query below
    // searches for.
    ins.ParamByName("k").SetAsCurrency(Currency::FromString(QStringLiteral("1.005")));
    ins.ParamByName("d").SetAsDateTime(EncodeDateTime(2025, 1, 2, 3, 4, 5, 600));
    ins.ParamByName("b").SetAsInteger(1);
    ins.Open();
    EXPECT_EQ(ins.Fields(0).AsInteger(), 1);
    ins.Close();
    TDbQuery q(*c, QStringLiteral("SELECT s, k, d, b FROM #t WHERE k = :k"));
    q.ParamByName("k").SetAsCurrency(Currency::FromString(QStringLiteral("1.01")));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Żółć; '}"));
    EXPECT_EQ(q.Fields(1).AsCurrency(), Currency::FromString(QStringLiteral("1.01")));
    EXPECT_EQ(DateTimeToDbText(q.Fields(2).AsDateTime()), QStringLiteral("2025-01-02 03:04:05.600"));
    q.Close();
    // The table was created before the transaction, so the rollback undoes only the DELETE and the
    // count is 1 again.
    c->StartTransaction();
    c->ExecSQL(QStringLiteral("DELETE FROM #t"));
    c->Rollback();
    TDbQuery n(*c, QStringLiteral("SELECT COUNT(*) FROM #t"));
    n.Open();
    EXPECT_EQ(n.Fields(0).AsInteger(), 1);
}
