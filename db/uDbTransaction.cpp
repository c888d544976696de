#include "db/uDbTransaction.h"

#include "platform/data/DbConnection.h"

void RunInTransaction(TDbConnection& AConnection, const std::function<void()>& AWork)
{
    if (AConnection.InTransaction()) {
        AWork();
        return;
    }
    AConnection.StartTransaction();
    try {
        AWork();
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
