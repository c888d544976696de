#pragma once
// SQL Server Compact 4.0 database files (".sdf"). The engine exists only on Windows: here nothing
// can open or create such a file, and every request ends with a message saying why.

#include <QString>
#include <QStringList>

// Always False: there is no registration of the Compact provider on Linux.
bool IsCompactProviderRegistered();
// The folder with the private Compact libraries ("QEV.SqlCompact40.manifest" and "sqlceoledb40.dll"):
// "SQLCompact/amd64" in the program's folder, or "Base/SQLCompact/amd64" in it or one of its
// seven nearest ancestors; an empty text when none. An empty argument means the running program's folder.
QString CompactLibraryFolder(const QString& AProgramFolder = QString());
// Always False: the Compact libraries are Windows libraries and cannot be loaded here.
bool IsSqlServerCompactAvailable();
// False with the reason in AMessage.
bool EnableSqlServerCompact(QString& AMessage);
// False with the reason in AMessage; an existing file is never touched.
bool CreateCompactDatabase(const QString& AFileName, QString& AMessage, int ALocaleId);
// True when "SQL Server.Provider" or else "Provider" is "prCompact" (any case, blanks around ignored).
bool IsCompactOptions(const QStringList& AOptions);
