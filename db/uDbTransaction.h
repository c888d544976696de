#pragma once
// One write transaction around AWork (BEGIN IMMEDIATE on SQLite): joins one the connection has open,
// otherwise commits after AWork, or rolls back and passes the failure on.

#include <functional>

class TDbConnection;

void RunInTransaction(TDbConnection& AConnection, const std::function<void()>& AWork);

// AWork inside an open transaction as one unit: on a failure only its own writes are undone (a savepoint),
// the transaction stays open and the failure is passed on. Lets a batch commit once yet fail per item.
void RunInSavepoint(TDbConnection& AConnection, const std::function<void()>& AWork);
// AWork in a write transaction, run once more when a database failure ended the first attempt (rows another
// workstation wrote meanwhile are then read again); a database failure of the second attempt is passed on.
void RunInTransactionTwice(TDbConnection& AConnection, const std::function<void()>& AWork);
