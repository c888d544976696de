#pragma once
// Automatic database backup: settings kept as program parameters "kopia_...", when a backup is due and
// when to remind, one run with the retention of old automatic copies, and whether SQL Server backups
// of a connection go through ZIP files made on this computer.

#include "db/backup/uDbMaintenance.h"

#include <QString>
#include <QStringList>

class TProgramParameters;

enum class TDbBackupFrequency : int { bfEveryClose = 0, bfDaily = 1, bfWeekly = 2 };

QString BackupFrequencyText(TDbBackupFrequency AFrequency);

struct TDbAutoBackupSettings {
    bool Enabled = true;
    TDbBackupFrequency Frequency = TDbBackupFrequency::bfDaily;
    QString Directory;
    qint32 KeepCount = 14;
    qint32 ReminderDays = 7;
    bool Zip = false;

    bool Validate(QString& AError) const;
    // ALastBackup 0 (or less) means no backup was ever made.
    bool IsDue(TDateTime ALastBackup, TDateTime ANow) const;
    bool IsReminderDue(TDateTime ALastBackup, TDateTime ANow) const;
};

struct TDbAutoBackupResult {
    bool Success = false;
    QString FileName;
    qint32 DeletedCount = 0;
    QString Message;
    QString Warning;
};

struct TDbZipMode {
    bool Active = false;
    QString Directory;
    QString Warning;
};

TDbAutoBackupSettings DefaultAutoBackupSettings();
TDbAutoBackupSettings LoadAutoBackupSettings(TProgramParameters& AParameters);
// Raises EProgramParameterError with the validation message when the settings are invalid.
void SaveAutoBackupSettings(TProgramParameters& AParameters, const TDbAutoBackupSettings& ASettings);
bool ReadAutoBackupSettings(const TDbConnectionParams& AParams, TDbAutoBackupSettings& ASettings, QString& AError);
TDbZipMode ResolveZipMode(const TDbConnectionParams& AParams);
bool LastBackupTime(const TDbConnectionParams& AParams, const QString& ADirectory, TDateTime& ATime, QString& AError);
QString LastBackupText(TDateTime ALastBackup, TDateTime ANow);
bool IsBackupProvider(const QString& AProvider);
QString NetworkFolderWarning(const QString& AFolder, const QString& AServerComputer);

class TDbAutoBackup {
public:
    // The automatic copies of ABase among ANames beyond the AKeepCount newest (by the time in the name).
    static QStringList FilesToDelete(const QStringList& ANames, const QString& ABase, qint32 AKeepCount,
                                     const QString& AExtension);
    static TDbAutoBackupResult Run(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings,
                                   const TDbMaintenanceProgress& AProgress);
};
