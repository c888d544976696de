/*
 * Looks for the sibling program's connection file in a fixed order of folders and takes the
 * default connection from the first usable file. SolvikConnectionFiles builds the list through
 * AddSolvikCandidate and FindSolvikDefaultConnection walks it, so the order of the list decides
 * which connection wins. SolvikDefaultConnection is the same search for callers that do not need
 * the file name.
 */
#include "users/uAccountingConnection.h"

#include "db/uAppDataDirectory.h"
#include "db/uLogger.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSolvikExe = QStringLiteral("Solvik.exe");

// The first occurrence stays, so a file reached again through a later folder keeps its earlier
// rank.
void AddSolvikCandidate(QStringList& AList, const QString& AFileName)
{
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile())
        return;
    const QString full = QFileInfo(AFileName).absoluteFilePath();
    for (const QString& f : std::as_const(AList)) {
        if (f.compare(full, Qt::CaseInsensitive) == 0)
            return;
    }
    AList.append(full);
}

} // namespace

QStringList SolvikConnectionFiles(const QString& AFolder)
{
    const QString name = TDbConnectionConfig::FileNameOf(kSolvikExe);
    QStringList result;
    if (!AFolder.isEmpty()) {
        AddSolvikCandidate(result, QDir(AFolder).filePath(name));
        return result;
    }
    // The sibling installed beside this program, then its own data folder, then its installation folders.
    AddSolvikCandidate(result, FindAppDataFile(name, QDir(ExeFolder()).filePath(kSolvikExe)));
    AddSolvikCandidate(result, QDir(ProgramDataFolder(kSolvikExe)).filePath(name));
    for (const QString& folder : InstallLocations(SolvikInstallerId))
        AddSolvikCandidate(result, FindAppDataFile(name, QDir(folder).filePath(kSolvikExe)));
    return result;
}

bool FindSolvikDefaultConnection(TDbConnectionParams& AParams, QString& AFileName, const QString& AFolder)
{
    // Both outputs are reset first, so a false result leaves them empty whatever the caller passed
    // in.
    AParams = TDbConnectionParams();
    AFileName.clear();
    for (const QString& file : SolvikConnectionFiles(AFolder)) {
        TDbConnectionConfig config;
        try {
            config.LoadFromFile(file);
        } catch (const Exception& e) {
            LogWarningFmt(QStringLiteral("Nie można odczytać połączeń Solvik (%s): %s"), file, e.Message());
            continue;
        }
        TDbConnectionParams params;
        // A file that loads but has no default connection does not end the search.
        if (config.GetDefault(params)) {
            AParams = params;
            AFileName = file;
            return true;
        }
    }
    return false;
}

bool SolvikDefaultConnection(TDbConnectionParams& AParams, const QString& AFolder)
{
    QString file;
    return FindSolvikDefaultConnection(AParams, file, AFolder);
}
