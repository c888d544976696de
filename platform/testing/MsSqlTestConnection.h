#pragma once
// A connection to the SQL Server named by QEV_TEST_MSSQL_DSN (an ODBC data source; user and password from
// QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD when the source lacks them). Null when the variable is not
// set, so a test skips itself on machines without a server.

#include "platform/data/DbConnection.h"

#include <memory>

std::unique_ptr<TDbConnection> OpenTestMsSqlConnection();
