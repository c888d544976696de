#pragma once
// Maintenance of SQL Server databases: existence, creation, server facts, verified full backups, the
// server's backup history, .bak files in a server folder and a restore that takes a safety copy first.
// Every server step opens its own connection to "master" and closes it, so it may run on any thread.
// Database names: the program's default name, the check of a typed name and backup file names.

#include "db/uDbConnectionConfig.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDbConnection;

struct TDbServerInfo {
    QString ComputerName;
    QString ServiceAccount;
    qint32 EngineEdition = 0;
    QString Edition;
    QString ProductVersion;
};

struct TDbBackupInfo {
    QString FileName;
    QString DatabaseName;
    TDateTime FinishedAt = 0;
    qint64 SizeBytes = 0;
    QString Description;
};

struct TDbRestoreResult {
    bool Success = false;
    QString SafetyBackupFile;
    QString Message;
};

using TDbMaintenanceProgress = std::function<void(const QString& AText)>;

class TDbMaintenance {
public:
    static bool DatabaseExists(const TDbConnectionParams& AParams, const QString& AName, bool& AExists, QString& AError);
    static bool CreateDatabase(const TDbConnectionParams& AParams, const QString& AName, QString& AError);
    static bool DefaultBackupDirectory(const TDbConnectionParams& AParams, QString& ADirectory, QString& AError);
    static bool ReadServerInfo(const TDbConnectionParams& AParams, TDbServerInfo& AInfo, QString& AError);
    static bool Backup(const TDbConnectionParams& AParams, const QString& AFileName, bool ACompress, QString& AError);
    static bool GetBackupHistory(const TDbConnectionParams& AParams, std::vector<TDbBackupInfo>& AList, QString& AError);
    static bool ListBackupFiles(const TDbConnectionParams& AParams, const QString& ADirectory, QStringList& AFiles,
                                QString& AError);
    static bool DeleteBackupFile(const TDbConnectionParams& AParams, const QString& AFileName, QString& AError);
    static TDbRestoreResult Restore(const TDbConnectionParams& AParams, const QString& AFileName,
                                    const QString& ASafetyDirectory, const TDbMaintenanceProgress& AProgress);

    static bool ValidateDatabaseName(const QString& AName, QString& AError);
    static QString DefaultDatabaseName(const QString& ABase = QString());
    static QString SanitizeDatabaseName(const QString& AText);
    static bool IsSqlServerProvider(const QString& AProvider);
    static bool IsThisComputer(const QString& AComputerName);
    static bool SupportsBackupCompression(const TDbServerInfo& AInfo);
    // The folder as the server sees it: a folder written with "\" gets "\" as its delimiter.
    static QString BackupFileName(const QString& AFolder, const QString& ADatabaseName, TDateTime ATime,
                                  const QString& ASuffix);
    static QString QuoteName(const QString& AName);
    // Provider options of a connection record as lines for TDbConnection.
    static QStringList OptionLines(const QString& AOptions);

    // A new, open connection of the "SQL Server" provider to ADatabase of the server of AParams.
    static std::unique_ptr<TDbConnection> OpenServerConnection(const TDbConnectionParams& AParams, const QString& ADatabase);
    // Runs AWork on a new connection to "master" of the server of AParams; False with the caption-prefixed
    // error when the provider is not SQL Server, no server is given, or anything raises.
    static bool RunOnServer(const TDbConnectionParams& AParams, const QString& ACaption,
                            const std::function<void(TDbConnection&)>& AWork, QString& AError);
};
