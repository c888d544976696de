/*
 * Fills in a SQLite connection record without opening it; a program title that is blank after
 * trimming gives way to a fixed Polish name, so Name is never empty.
 */
#include "db/backup/uDbSuggestedConnection.h"

#include "db/backup/uDbMaintenance.h"
#include "db/uAppDataDirectory.h"
#include "db/uProgramTitle.h"

#include <QDir>

TDbConnectionParams ProgramSuggestedConnection()
{
    TDbConnectionParams p;
    const QString title = ProgramTitle().trimmed();
    p.Name = title.isEmpty() ? QStringLiteral("Nowe połączenie") : title;
    p.Provider = QStringLiteral("SQLite");
    p.Database = QDir(AppDataDirectory()).filePath(TDbMaintenance::DefaultDatabaseName() + QStringLiteral(".db"));
    return p;
}
