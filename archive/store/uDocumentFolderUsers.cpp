/*
 * Keeps a text list, inside an archive folder, of the databases that store their documents there,
 * and answers whether a database other than the connected one still refers to a given file.
 * DatabaseName turns a connection into one line of the list, Register adds that line, and Users
 * reads the lines back. NamedElsewhere walks them and opens the other SQLite databases in turn.
 * Whatever cannot be examined counts as a reference. The list is read afresh on each call, with
 * nothing cached between calls.
 */
#include "archive/store/uDocumentFolderUsers.h"

#include "archive/store/uDocumentRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/OutsideFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Marks the entries NamedElsewhere can open itself; the rest of such an entry is the path of the
// database file.
const QString FolderUsersSqlitePrefix = QStringLiteral("SQLite|");

// The list is a few lines; a larger file is not ours.
constexpr qint64 FolderUsersMaxBytes = 1024 * 1024;

} // namespace

TDocumentFolderUsers::TDocumentFolderUsers(const QString& ARoot, TDbConnection& AConnection) : FRoot(ARoot), FConnection(AConnection) {}

QString TDocumentFolderUsers::DatabaseName(const TDbConnection& AConnection)
{
    if (AConnection.ProviderName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        const QFileInfo file(AConnection.Database().trimmed());
        // canonicalFilePath resolves links, so two routes to one file give one name. It is empty
        // for a file that does not exist, hence the absolute path as fallback.
        const QString canonical = file.canonicalFilePath();
        return FolderUsersSqlitePrefix + (canonical.isEmpty() ? file.absoluteFilePath() : canonical);
    }
    return AConnection.ProviderName() + u'|' + AConnection.Server().trimmed().toLower() + u'|' + AConnection.Database().trimmed();
}

QStringList TDocumentFolderUsers::Users() const
{
    const QString path = QDir(FRoot).filePath(ListFileName());
    if (!QFileInfo::exists(path))
        return {};
    QStringList users;
    try {
        for (const QString& line : QString::fromUtf8(ReadOutsideFile(path, FolderUsersMaxBytes)).split(u'\n'))
            if (!line.trimmed().isEmpty() && !users.contains(line.trimmed()))
                users << line.trimmed();
    } catch (const EOutsideFileError&) {
        // An unreadable list tells nothing; NamedElsewhere then keeps every file (see below).
        users << QString();
    }
    return users;
}

bool TDocumentFolderUsers::Register()
{
    const QString self = DatabaseName(FConnection);
    QStringList users = Users();
    if (users.contains(self))
        return true;
    users.removeAll(QString());
    users << self;
    // QSaveFile writes to a temporary file and replaces the list at commit, so a failed write
    // leaves the old list whole.
    QSaveFile file(QDir(FRoot).filePath(ListFileName()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((users.join(u'\n') + u'\n').toUtf8());
    return file.commit();
}

bool TDocumentFolderUsers::NamedElsewhere(const QString& ARelativePath) const
{
    const QString self = DatabaseName(FConnection);
    for (const QString& user : Users()) {
        if (user == self)
            continue;
        if (!user.startsWith(FolderUsersSqlitePrefix))
            return true; // an unreadable list, or another engine's database: not looked into, so kept
        const QString file = user.mid(FolderUsersSqlitePrefix.size());
        if (!QFileInfo(file).isFile())
            continue;
        try {
            TDbConnection other(QStringLiteral("SQLite"));
            other.SetDatabase(file);
            other.Open();
            // Asked of the file itself, not of a cache of tables kept by connection.
            TDbQuery archive(other, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'dokument'"));
            archive.Open();
            // Without the table there are no document rows, so this database names no file.
            if (archive.Fields(0).AsInteger() == 0)
                continue;
            TDocumentRepository documents(&other);
            if (documents.RelativePathInUse(ARelativePath, 0))
                return true;
        } catch (const std::exception&) {
            return true; // a database that cannot be read may name the file
        }
    }
    return false;
}
