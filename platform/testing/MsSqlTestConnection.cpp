/*
 * Configures and opens a connection from environment variables. Only a blank DSN gives null; an
 * exception from Open passes to the caller instead of looking like a missing server.
 */
#include "platform/testing/MsSqlTestConnection.h"

std::unique_ptr<TDbConnection> OpenTestMsSqlConnection()
{
    const QString dsn = qEnvironmentVariable("QEV_TEST_MSSQL_DSN").trimmed();
    if (dsn.isEmpty())
        return nullptr;
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQL Server"));
    c->SetSpecificOptions({QStringLiteral("SQL Server.DSN=") + dsn});
    c->SetUserName(qEnvironmentVariable("QEV_TEST_MSSQL_USER"));
    c->SetPassword(qEnvironmentVariable("QEV_TEST_MSSQL_PASSWORD"));
    c->Open();
    return c;
}
