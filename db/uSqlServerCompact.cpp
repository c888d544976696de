/*
 * Answers questions about SQL Server Compact where the engine cannot run: the two state checks are
 * constantly false, and enabling or creating ends with false and a message. The folder search does
 * look at the disk, and EnableSqlServerCompact uses its result to choose between two messages.
 * CreateCompactDatabase checks the file name first and then takes its message from
 * EnableSqlServerCompact. IsCompactOptions reads option lines alone and does not depend on the
 * rest.
 */
#include "db/uSqlServerCompact.h"

#include "db/uAppDataDirectory.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString CompactRelativeFolder = QStringLiteral("SQLCompact/amd64");

bool CompactIsLibraryFolder(const QString& AFolder)
{
    // Both files must be there; a folder holding just one of them does not count.
    const QDir dir(AFolder);
    return QFileInfo(dir.filePath(QStringLiteral("QEV.SqlCompact40.manifest"))).isFile()
           && QFileInfo(dir.filePath(QStringLiteral("sqlceoledb40.dll"))).isFile();
}

// TStringList.Values: the first "name=value" line whose name matches regardless of case.
QString CompactOptionValue(const QStringList& AOptions, const QString& AName)
{
    for (const QString& line : AOptions) {
        // Cut at the first equals sign, so "Provider=a=b" gives "a=b". A missing name and an empty
        // value both come back as empty text.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(AName, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

} // namespace

bool IsCompactProviderRegistered()
{
    return false;
}

QString CompactLibraryFolder(const QString& AProgramFolder)
{
    // cleanPath drops a trailing slash; with one left, the first step up from "/opt/app/" would
    // give "/opt/app" again.
    const QString programFolder = AProgramFolder.isEmpty() ? ExeFolder() : QDir::cleanPath(AProgramFolder);
    const QString candidate = QDir(programFolder).filePath(CompactRelativeFolder);
    if (CompactIsLibraryFolder(candidate))
        return candidate;
    QString folder = programFolder;
    // Eight passes cover the folder itself and seven ancestors. From "/a/b" the search tries
    // "/a/b", "/a" and "/", then stops, because the root is its own parent.
    for (int i = 0; i < 8; ++i) {
        const QString base = QDir(folder).filePath(QStringLiteral("Base/") + CompactRelativeFolder);
        if (CompactIsLibraryFolder(base))
            return base;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent.isEmpty() || parent == folder)
            break;
        folder = parent;
    }
    return QString();
}

bool IsSqlServerCompactAvailable()
{
    return false;
}

bool EnableSqlServerCompact(QString& AMessage)
{
    const QString folder = CompactLibraryFolder();
    if (!folder.isEmpty()) {
        AMessage = Format(QStringLiteral("Nie można przygotować bibliotek SQL Server Compact (%s): %s"),
                          QDir(folder).filePath(QStringLiteral("QEV.SqlCompact40.manifest")),
                          QStringLiteral("biblioteki SQL Server Compact działają tylko w systemie Windows."));
        return false;
    }
    AMessage = Format(QStringLiteral("Brak bibliotek SQL Server Compact 4.0 (katalog %s obok programu) i SQL Server "
                                     "Compact nie jest zainstalowany."),
                      CompactRelativeFolder);
    return false;
}

bool CreateCompactDatabase(const QString& AFileName, QString& AMessage, int ALocaleId)
{
    Q_UNUSED(ALocaleId);
    if (AFileName.trimmed().isEmpty()) {
        AMessage = QStringLiteral("Podaj plik bazy danych SQL Server Compact.");
        return false;
    }
    // Checked before the engine, so the user hears about the existing file and not about missing
    // libraries.
    if (QFileInfo::exists(AFileName)) {
        AMessage = Format(QStringLiteral("Plik bazy danych %s już istnieje."), AFileName);
        return false;
    }
    if (!EnableSqlServerCompact(AMessage))
        return false;
    // Not reached: the engine cannot be enabled here, so no file is ever made.
    AMessage = Format(QStringLiteral("Dostawca SQL Server Compact nie utworzył pliku %s."), AFileName);
    return false;
}

bool IsCompactOptions(const QStringList& AOptions)
{
    const QString compact = QStringLiteral("prCompact");
    // Another value here does not settle the matter: with "SQL Server.Provider=x" and
    // "Provider=prCompact" the answer is still True.
    if (CompactOptionValue(AOptions, QStringLiteral("SQL Server.Provider")).trimmed().compare(compact, Qt::CaseInsensitive) == 0)
        return true;
    return CompactOptionValue(AOptions, QStringLiteral("Provider")).trimmed().compare(compact, Qt::CaseInsensitive) == 0;
}
