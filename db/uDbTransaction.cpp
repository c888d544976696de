/*
 * Runs a piece of work as a unit on a connection, undoing its writes and rethrowing when it fails.
 * RunInSavepoint falls back to RunInTransaction when no transaction is open, and
 * RunInTransactionTwice builds on it too. Whoever opened the transaction ends it: joined work
 * neither commits nor rolls back.
 */
#include "db/uDbTransaction.h"

#include "platform/data/DbConnection.h"
#include "platform/data/DbTypes.h"

#include <QString>

void RunInTransaction(TDbConnection& AConnection, const std::function<void()>& AWork)
{
    // Work joined to an open transaction leaves the commit, and the rollback on failure, to the
    // outer call.
    if (AConnection.InTransaction()) {
        AWork();
        return;
    }
    AConnection.StartTransaction();
    try {
        AWork();
        // Commit is inside the try, so a failing commit is rolled back as well.
        AConnection.Commit();
    } catch (...) {
        // The failure is what the caller must see; a failing rollback must not hide it.
        try {
            AConnection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

void RunInSavepoint(TDbConnection& AConnection, const std::function<void()>& AWork)
{
    if (!AConnection.InTransaction()) {
        RunInTransaction(AConnection, AWork);
        return;
    }
    // SQL Server names a savepoint its own way and releases it with the transaction.
    const bool sqlite = AConnection.IsSQLite();
    AConnection.ExecSQL(sqlite ? QStringLiteral("SAVEPOINT ardeno_item") : QStringLiteral("SAVE TRANSACTION ardeno_item"));
    try {
        AWork();
    } catch (...) {
        try {
            if (sqlite) {
                // ROLLBACK TO undoes the writes but leaves the savepoint in place; RELEASE then
                // removes it.
                AConnection.ExecSQL(QStringLiteral("ROLLBACK TO ardeno_item"));
                AConnection.ExecSQL(QStringLiteral("RELEASE ardeno_item"));
            } else {
                AConnection.ExecSQL(QStringLiteral("ROLLBACK TRANSACTION ardeno_item"));
            }
        } catch (...) {
        }
        throw;
    }
    if (sqlite)
        AConnection.ExecSQL(QStringLiteral("RELEASE ardeno_item"));
}

void RunInTransactionTwice(TDbConnection& AConnection, const std::function<void()>& AWork)
{
    try {
        RunInTransaction(AConnection, AWork);
    } catch (const EDatabaseError&) {
        RunInTransaction(AConnection, AWork);
    }
}
