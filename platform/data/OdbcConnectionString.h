#pragma once
// ODBC connection strings: every value is quoted as {value} with "}" doubled, so a ";" or "}" in a
// password or server name stays part of the value and cannot add keywords.

#include <QString>

QString OdbcQuoteValue(const QString& AValue);
// "DRIVER={FreeTDS};SERVER={...};PORT=...;DATABASE={...};UID={...};PWD={...};..." for SQL Server.
QString BuildSqlServerOdbcConnectionString(const QString& ADriver, const QString& AServer, int APort,
                                           const QString& ADatabase, const QString& AUserName,
                                           const QString& APassword);
