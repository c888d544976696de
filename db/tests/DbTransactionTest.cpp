/*
 * Exercises the transaction helpers with callbacks that insert rows and then fail on purpose, and
 * counts the rows left afterwards. A helper commits when its callback returns and rolls back when
 * it throws, passing the exception on, except that RunInTransactionTwice first repeats the
 * callback after a database error. Savepoints nest inside an open transaction and undo their own
 * part of it.
 */
#include "db/testing/TestDatabase.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

int Rows(TDbConnection& C)
{
    TDbQuery q(C, QStringLiteral("SELECT COUNT(*) FROM t"));
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace

// A batch commits once, yet a failing item takes back only its own rows.
TEST(DbTransaction, ASavepointUndoesOnlyTheFailingItem)
{
    TTestDatabase db;
    TDbConnection& c = db.Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    int failures = 0;
    RunInTransaction(c, [&] {
        for (int item = 1; item <= 3; ++item) {
            try {
                // The exception leaves RunInSavepoint after its rollback and is caught inside the
                // batch. If it got out of the outer callback, the whole transaction would be
                // rolled back.
                RunInSavepoint(c, [&] {
                    c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (%1)").arg(item));
                    c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (%1)").arg(item * 10));
                    if (item == 2)
                        throw Exception(QStringLiteral("zła pozycja"));
                });
            } catch (const Exception&) {
                ++failures;
            }
            EXPECT_TRUE(c.InTransaction());
        }
    });
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(c.InTransaction());
    // Items 1 and 3 leave 1, 10, 3 and 30; item 2 had inserted both 2 and 20 before it threw, and
    // both are gone.
    EXPECT_EQ(Rows(c), 4);

    // Outside a transaction it is a transaction of its own.
    EXPECT_THROW(RunInSavepoint(c, [&] {
        c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (7)"));
        throw Exception(QStringLiteral("zła pozycja"));
    }), Exception);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Rows(c), 4);
}

// A database failure gets one more attempt, its rows rolled back first; any other failure gets none.
TEST(DbTransaction, TwiceRetriesOnlyADatabaseFailure)
{
    TTestDatabase db;
    TDbConnection& c = db.Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE t (v INTEGER UNIQUE)"));
    int attempts = 0;
    RunInTransactionTwice(c, [&] {
        ++attempts;
        // The second attempt can insert 1 again just because the first one was rolled back. The
        // rollback does not restore variables such as attempts, so a callback must bear being run
        // twice.
        c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
        if (attempts == 1)
            c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)")); // the unique key fails
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(Rows(c), 1);

    attempts = 0;
    EXPECT_THROW(RunInTransactionTwice(c, [&] {
        ++attempts;
        c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
        // The 1 committed above makes both attempts fail here, and the second failure reaches the
        // caller. The 2 inserted just before is rolled back each time.
        c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    }), EDatabaseError);
    EXPECT_EQ(attempts, 2);
    attempts = 0;
    EXPECT_THROW(RunInTransactionTwice(c, [&] {
        ++attempts;
        c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (3)"));
        throw Exception(QStringLiteral("inny błąd"));
    }), Exception);
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Rows(c), 1);
}
