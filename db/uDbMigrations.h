#pragma once
// The schema of the database: numbered steps per module key, recorded in table wersja_bazy, plus what
// every repository needs for portable DDL (engine predicates, column type texts, TableExists with its
// per-connection cache).

#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EDbMigration, Exception);

using TSqlStatements = QStringList;
using TDbMigrationProc = std::function<void(TDbConnection&)>;

struct TDbMigration {
    QString Module;
    int Version = 0;
    QString Description;
    TSqlStatements SqlServer;
    TSqlStatements SQLite;
    TSqlStatements SqlServerCompact;
    TSqlStatements Common;
    TDbMigrationProc Proc;
    // SQLite: the step rebuilds tables (RebuildSQLiteTable), so foreign keys are off around its transaction
    // and PRAGMA foreign_key_check must come back empty before it commits.
    bool SQLiteRebuild = false;

    QString Caption() const; // "Firmy v2 - REGON firmy"
};

class TDbMigrator {
public:
    // The program-wide migrator. Its module order is the program's fixed order of modules, so that the
    // order of migration does not depend on which unit happens to register first.
    static TDbMigrator& Global();

    TDbMigrator();
    ~TDbMigrator();
    TDbMigrator(const TDbMigrator&) = delete;
    TDbMigrator& operator=(const TDbMigrator&) = delete;

    void Add(const QString& AModule, int AVersion, const QString& ADescription, const TSqlStatements& ASqlServer,
             const TSqlStatements& ASQLite);
    void Add(const QString& AModule, int AVersion, const QString& ADescription, const TSqlStatements& ASqlServer,
             const TSqlStatements& ASQLite, const TSqlStatements& ASqlServerCompact);
    void AddCommon(const QString& AModule, int AVersion, const QString& ADescription, const TSqlStatements& AStatements);
    void AddProc(const QString& AModule, int AVersion, const QString& ADescription, TDbMigrationProc AProc);
    // A step that changes existing SQLite tables through RebuildSQLiteTable (on SQL Server a plain step).
    void AddRebuildProc(const QString& AModule, int AVersion, const QString& ADescription, TDbMigrationProc AProc);

    void DeferModule(const QString& AModule);
    bool IsDeferred(const QString& AModule) const;
    bool HasModule(const QString& AModule) const;
    int Count() const { return static_cast<int>(FMigrations.size()); }

    // Highest recorded version of the module (keys compared without regard to case); creates wersja_bazy.
    int CurrentVersion(TDbConnection& AConnection, const QString& AModule);
    void GetPending(TDbConnection& AConnection, QStringList& AList);
    bool Migrate(TDbConnection& AConnection, QString& AError);
    bool MigrateModule(TDbConnection& AConnection, const QString& AModule, QString& AError);

private:
    void Register(TDbMigration AStep);
    std::vector<const TDbMigration*> Ordered() const;
    bool Run(TDbConnection& AConnection, const QString& AModule, QString& AError);
    void Apply(TDbConnection& AConnection, const TDbMigration& AStep);
    QString Marker(const QString& AModuleUpper) const;

    std::vector<TDbMigration> FMigrations;
    QStringList FModuleOrder; // upper case
    QStringList FDeferred;    // upper case
};

bool IsSqlServer(const TDbConnection& AConnection);
bool IsSqlServerCompact(const TDbConnection& AConnection);
// The table hint of a read that must hold its rows until the transaction ends (" WITH (UPDLOCK, HOLDLOCK)"
// on SQL Server, placed after the table or its alias); empty elsewhere, where the write transaction already
// serialises such reads (SQLite's BEGIN IMMEDIATE).
QString DbUpdateLockHint(const TDbConnection& AConnection);
bool IsSQLite(const TDbConnection& AConnection);
QString DbEngineName(const TDbConnection& AConnection);

// A table or view of that name exists ([dbo].[firma], "firma" and FIRMA are the same name).
bool TableExists(TDbConnection& AConnection, const QString& ATableName);

QString DbVarCharType(const TDbConnection& AConnection, int ALength);
QString DbTextType(const TDbConnection& AConnection);
QString DbDateTimeType(const TDbConnection& AConnection);
QString DbSmallIntType(const TDbConnection& AConnection);
QString DbIntegerType(const TDbConnection& AConnection);
QString DbIdentityKeyType(const TDbConnection& AConnection, bool ABigInt = false);
// DDL pieces of a table, once the ledger's own pair (Kr…). One column: "name type NOT
// NULL, ", "name type DEFAULT v NOT NULL, " or "name type, ". A table: the identity id, the columns, with
// AAudit the audit columns (utworzyl, data_utworzenia, zmienil, data_modyfikacji) and wersja, then the
// constraints.
QString DbColumn(const QString& AName, const QString& AType, bool ANotNull, const QString& ADefault = {});
QString DbCreateTable(const TDbConnection& AConnection, const QString& ATable, const QString& AColumns, bool AAudit,
                      const QStringList& AConstraints);

// The per-connection cache of existing tables and of modules found up to date.
class TDbTableCache {
public:
    // Empties the cache of the connection (a migration step ran, the connection reconnected).
    static void Forget(TDbConnection& AConnection);
};

// SQLite's documented table rebuild, for a step registered with AddRebuildProc: creates the new form of
// ATable from AColumnsAndConstraints, copies ACopyColumns, drops the old table, renames the new one and
// recreates the table's indexes and triggers. With foreign keys on this would delete the rows of child
// tables, so it refuses to run unless they are off.
void RebuildSQLiteTable(TDbConnection& AConnection, const QString& ATable, const QString& AColumnsAndConstraints,
                        const QString& ACopyColumns);

// Who applies a step: USERDOMAIN\USERNAME (on Linux the host name and USER where those are not set).
QString MigrationAuthor();
