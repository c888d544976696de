#pragma once
// Tables of working copies: the registry dokument_roboczy, the locks dokument_blokada and the
// working tables "<document table>_rob" that module migrations create and extend.

#include <QString>
#include <QStringList>
#include <QVariant>

class TDbConnection;
class TDbMigrator;

// One row of INFORMATION_SCHEMA.COLUMNS as the type text needs it (NULLs as invalid variants).
struct TDraftCatalogColumn {
    QString ColumnName;
    QString DataType;
    QVariant CharacterMaximumLength;
    QVariant NumericPrecision;
    QVariant NumericScale;
    QVariant DateTimePrecision;
};

class TDocumentDraftSchema {
public:
    // Type text of a column on SQL Server (ACompact: SQL Server Compact), upper case: NVARCHAR(MAX),
    // DECIMAL(18,2), DATETIME2(7). A rowversion column is refused.
    static QString ColumnTypeText(const TDraftCatalogColumn& AColumn, bool ACompact);
    static constexpr const char* MigrationModule = "DokumentyRobocze";

    // Migration step 1 of "DokumentyRobocze".
    static void CreateRegistryTables(TDbConnection& AConnection);
    // Working table ADraftTable for ASourceTable; AParentDraftTable empty for the header.
    static void CreateDraftTable(TDbConnection& AConnection, const QString& ASourceTable, const QString& ADraftTable,
                                 const QString& AParentDraftTable);
    // Adds the document table's columns the working table lacks; how many were added.
    static int AddMissingColumns(TDbConnection& AConnection, const QString& ASourceTable, const QString& ADraftTable);
    // "name=type text" per column except id, in the catalog's order.
    static void ReadTableColumns(TDbConnection& AConnection, const QString& ATable, QStringList& AList);
    // Registers step 1 of "DokumentyRobocze" (once per migrator; the program-wide one at start-up).
    static void RegisterMigrations(TDbMigrator& AMigrator);
};

// Module steps that add a column to a document table call this for its working twin: the columns the
// working table lacks are added with the document table's type and default; how many were added.
int SyncDraftTable(TDbConnection& AConnection, const QString& ASourceTable, const QString& ADraftTable);
