#pragma once
// Where the program keeps its own data files (connection file, log, backups).
// An installed copy keeps them in "QEV Software/<program>" inside the common application-data folder,
// any other copy beside its executable. An empty executable name means the running program.
// None of these functions raises.

#include <QString>
#include <QStringList>

QString CommonDataRoot();
QString ExeFolder(const QString& AExeFileName = QString());
QString ExeBaseName(const QString& AExeFileName = QString());
QString ProgramDataFolder(const QString& AExeFileName = QString());
// Linux: True inside /usr or /opt, where the package manager puts installed programs.
bool IsUnderProgramFiles(const QString& AFolder);
bool IsFolderWritable(const QString& AFolder);
bool IsInstalledCopy(const QString& AExeFolder);
QString AppDataDirectory(const QString& AExeFileName = QString());
QString AppDataFilePath(const QString& AFileName, const QString& AExeFileName = QString());
QString FindAppDataFile(const QString& AFileName, const QString& AExeFileName = QString());
QString UninstallKeyOf(const QString& AAppId);
// Linux keeps no register of installers' folders: always an empty list.
QStringList InstallLocations(const QString& AAppId);

// Creates the folder and its missing parents readable by the owner only (0700); True when it exists afterwards.
bool ForcePrivateDirectories(const QString& AFolder);
// Copies ASource to ATarget, private to the owner (0600), never overwriting: the bytes go to a temporary file
// beside the target that is then linked under the target's name. False when the target exists or on error.
bool CopyFilePrivateNoOverwrite(const QString& ASource, const QString& ATarget);
// Restricts an existing file to its owner (0600).
bool MakeFilePrivate(const QString& AFileName);

// The common application-data folder ("QEV Software" is joined to it). Empty restores the user's data
// folder; tests point it at a temporary folder.
void SetCommonAppDataFolder(const QString& AFolder);
// The running program's data folder in place of the rule above (empty restores the rule); tests point it at
// a temporary folder.
void SetAppDataDirectory(const QString& AFolder);
