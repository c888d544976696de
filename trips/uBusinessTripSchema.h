#pragma once
// The eight tables of module "Delegacje" on SQL Server and SQLite: two migration steps, registered once and
// deferred, run the first time a repository needs its tables on a connection. Step 1 seeds the foreign
// per-diem table with the built-in rates.

#include <QString>
#include <QStringList>

class TDbConnection;

QString BusinessTripModule(); // "Delegacje"
// In the order of creation: podroz_sluzbowa … delegacje_ustawienia.
QStringList BusinessTripTableNames();
// Modules migrated before "Delegacje": the company register whose table firma the keys reference.
QStringList BusinessTripSchemaDependencies();

// Adds steps 1 and 2 to the program-wide migrator once per process and defers the module.
bool RegisterBusinessTripMigrations();

// A SQL Server (not Compact) or SQLite connection.
bool IsBusinessTripProvider(const TDbConnection* AConnection);
bool BusinessTripSchemaExists(TDbConnection& AConnection);
// Migrates "Firmy", then "Delegacje"; EArgumentNilException without a connection, EBusinessTripError for
// another engine or with the migrator's text when a step fails.
void CreateBusinessTripSchema(TDbConnection* AConnection);

void CreateBusinessTripTablesV1(TDbConnection& AConnection);
void AddBusinessTripPayoutColumnsV2(TDbConnection& AConnection);
