/*
 * Merges the ZIP copies of a folder with the server's own backup records, newest first; a failure
 * to read the ZIP copies ends the call before the server is asked.
 */
#include "db/backup/uDbZipBackup.h"

#include "db/backup/uDbFileBackup.h"

#include <algorithm>

bool TDbZipBackup::GetBackupHistory(const TDbConnectionParams& AParams, const QString& ADirectory,
                                    std::vector<TDbBackupInfo>& AList, QString& AError)
{
    AList.clear();
    AError.clear();
    const QString folder = TDbFileBackup::NormalizeBackupDirectory(ADirectory);
    try {
        AList = TDbFileBackup::GetBackupHistory(folder, AParams.Database);
    } catch (const Exception& e) {
        AList.clear();
        AError = QStringLiteral("Nie można odczytać listy kopii ZIP: ") + e.Message();
        return false;
    }
    std::vector<TDbBackupInfo> server;
    const bool ok = TDbMaintenance::GetBackupHistory(AParams, server, AError);
    const QString work = TDbFileBackup::BackupWorkFolder();
    for (const TDbBackupInfo& b : server) {
        // Either separator may occur, so the later one wins: "C:\bak\a.bak" gives cut 6 and the
        // folder "C:\bak"; a bare file name gives an empty folder.
        const qsizetype cut = std::max(b.FileName.lastIndexOf(QLatin1Char('/')), b.FileName.lastIndexOf(QLatin1Char('\\')));
        const QString fileFolder = cut < 0 ? QString() : b.FileName.left(cut);
        // The .bak files of these two folders are the transient ones behind ZIP copies and safety copies.
        if (TDbFileBackup::SameFolder(fileFolder, folder) || TDbFileBackup::SameFolder(fileFolder, work))
            continue;
        AList.push_back(b);
    }
    // Stable, so at equal times a ZIP copy stays ahead of a server record, which was appended
    // after it.
    std::stable_sort(AList.begin(), AList.end(),
                     [](const TDbBackupInfo& A, const TDbBackupInfo& B) { return A.FinishedAt > B.FinishedAt; });
    return ok;
}
