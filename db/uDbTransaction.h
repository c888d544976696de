#pragma once
// One write transaction around AWork (BEGIN IMMEDIATE on SQLite): joins one the connection has open,
// otherwise commits after AWork, or rolls back and passes the failure on.

#include <functional>

class TDbConnection;

void RunInTransaction(TDbConnection& AConnection, const std::function<void()>& AWork);
