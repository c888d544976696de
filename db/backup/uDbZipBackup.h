#pragma once
// One list of the backups of a SQL Server database whose backups go through ZIP files made on this
// computer: the ZIP copies in the backup folder and the backups the server recorded elsewhere.

#include "db/backup/uDbMaintenance.h"

#include <vector>

class TDbZipBackup {
public:
    // False with the server's error when its history cannot be read; the ZIP copies are listed anyway.
    static bool GetBackupHistory(const TDbConnectionParams& AParams, const QString& ADirectory,
                                 std::vector<TDbBackupInfo>& AList, QString& AError);
};
