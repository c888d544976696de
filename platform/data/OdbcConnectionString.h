#pragma once
// ODBC connection strings: every value is quoted as {value} with "}" doubled, so a ";" or "}" in a
// password or server name stays part of the value and cannot add keywords.
//
// SQL Server connections are encrypted with the server's certificate checked unless the connection's own
// options say otherwise ("SQL Server.Encrypt=False", "SQL Server.TrustServerCertificate=True"; the
// certificate authorities are the system's unless "SQL Server.CAFile" names a file). The FreeTDS driver
// checks a certificate only for a server described in its configuration file, so such a server gets a
// section in a configuration file private to this process.

#include <QString>
#include <QStringList>

struct TSqlServerTls {
    bool Encrypt = true;
    bool CheckCertificate = true;
    QString CaFile; // empty: the system's certificate authorities
};

// The choice of the options (lines "name=value"; names with or without the "SQL Server." prefix).
TSqlServerTls SqlServerTlsFromOptions(const QStringList& AOptions);
bool IsFreeTdsDriver(const QString& ADriver);

QString OdbcQuoteValue(const QString& AValue);
// "DRIVER={FreeTDS};SERVER={...};PORT=...;DATABASE={...};UID={...};PWD={...};..." for SQL Server. With
// AFreeTdsSection the server is named by that section of the FreeTDS configuration (SERVERNAME=).
QString BuildSqlServerOdbcConnectionString(const QString& ADriver, const QString& AServer, int APort,
                                           const QString& ADatabase, const QString& AUserName,
                                           const QString& APassword, const TSqlServerTls& ATls = TSqlServerTls(),
                                           const QString& AFreeTdsSection = QString());

// The FreeTDS configuration section of a server whose certificate is checked ("host\instance" and
// "host,port" as the driver reads them; "tcp:" allowed). Raises EDatabaseError for a name the file
// cannot hold.
QString FreeTdsServerSection(const QString& ASection, const QString& AServer, int APort, const TSqlServerTls& ATls);
// Puts the server's section into this process's private FreeTDS configuration file (created 0600 in a 0700
// folder; FREETDSCONF points the driver at it) and gives the section's name.
QString RegisterFreeTdsServer(const QString& AServer, int APort, const TSqlServerTls& ATls);
// That configuration file, empty before the first registration.
QString FreeTdsConfigFile();
// At the program's start, before any thread: creates the private configuration (holding the user's or the
// system's FreeTDS file, when there is one) and points FREETDSCONF at it. False when FREETDSCONF was
// already set by the user (checked connections are then refused with a message).
bool PrepareFreeTdsConfig();
