#pragma once
// Backups made with files on this computer: SQLite databases as ZIP copies of a consistent image taken
// through SQLite's online backup, restored through the same API into the locked database; SQL Server
// backups packed into verified ZIP files when the server runs here; the backup folders, the names of
// backup files and the reading of a folder of ZIP copies as a history.

#include "db/backup/uDbMaintenance.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(EDbFileBackup, Exception);

class TDbFileBackup {
public:
    static bool BackupSqliteFile(const TDbConnectionParams& AParams, const QString& AZipFile, QString& AError);
    static TDbRestoreResult RestoreSqliteFile(const TDbConnectionParams& AParams, const QString& ABackupFile,
                                              const QString& ASafetyDirectory, const TDbMaintenanceProgress& AProgress);
    static bool BackupToZip(const TDbConnectionParams& AParams, const QString& AZipFile, QString& AError);
    static TDbRestoreResult RestoreFromZip(const TDbConnectionParams& AParams, const QString& ABackupFile,
                                           const QString& ASafetyDirectory, const TDbMaintenanceProgress& AProgress);

    static std::vector<TDbBackupInfo> GetBackupHistory(const QString& ADirectory, const QString& ADatabaseFile);
    static TDateTime LastBackupTime(const QString& ADirectory, const QString& ADatabaseFile);

    static QString BackupRootFolder();
    static QString BackupWorkFolder();
    static QString DefaultSqliteBackupDirectory(const QString& ADatabaseFile);
    static QString SqliteBackupDirectory(const QString& ADirectory, const QString& ADatabaseFile);
    // The database file's name without folder and extension; a SQL Server database name stays as it is.
    static QString FileBaseName(const QString& ADatabase);
    static QString ZipBackupFileName(const QString& AFolder, const QString& ADatabase, TDateTime ATime,
                                     const QString& ASuffix);
    // True when AFileName (folder ignored) is a ZIP copy of ABase; ATime gets the time from the name.
    static bool ParseBackupFileName(const QString& AFileName, const QString& ABase, TDateTime& ATime);
    static QString NormalizeBackupDirectory(const QString& ADirectory);
    static bool IsNetworkPath(const QString& APath);
    static bool SameFolder(const QString& AFolder1, const QString& AFolder2);

    static void PrepareServerBackupFolder(const QString& ADirectory, const QString& AServiceAccount);
    static void EnsureBackupFolder(const QString& ADirectory, const QString& AAccount);
    static bool CheckZipServerLocal(const TDbConnectionParams& AParams, const QString& ACaption, TDbServerInfo& AInfo,
                                    QString& AError);
    static void ZipBakFile(const QString& AZipFile, const QString& ABakFile);
    static void VerifyZipEntry(const QString& AZipFile, const QString& AEntryName, qint64 AExpectedSize);
    static bool ExtractBakFromZip(const QString& AZipFile, const QString& ATargetFile, QString& AError);
    static void DeleteServerBakQuietly(const TDbConnectionParams& AParams, const QString& AFileName);

    static bool IsSqliteProvider(const QString& AProvider);
    static bool IsSqliteFile(const QString& AFileName);
    // True when another connection (any process) has the database open: an exclusive lock cannot be taken.
    static bool IsFileInUse(const QString& AFileName);
    // Rows of "PRAGMA quick_check" other than "ok", joined by "; "; empty when the database is sound.
    static QString QuickCheck(TDbConnection& AConnection);
    // A connection to an existing SQLite file (never creates one) with the provider options of AParams.
    static std::unique_ptr<TDbConnection> OpenSqliteFile(const TDbConnectionParams& AParams, const QString& AFileName);
    // Refuses (AError) an entry whose unpacked size is above AMaxSize.
    static bool ExtractSqliteFromZip(const QString& AZipFile, const QString& ADatabaseFile, const QString& ATargetFile,
                                     QString& AError, quint64 AMaxSize = ~quint64(0));
    // The database file and its existing companions "-wal" and "-shm" into a new ZIP; never a "-journal".
    static void ZipDatabaseFile(const QString& ADatabaseFile, const QString& AZipFile);
};
