/*
 * Makes and restores database copies held in ZIP files, by one route for SQLite and another for
 * SQL Server. A SQLite backup copies the pages of an open database into a temporary image and
 * packs it; a restore unpacks an image beside the database, checks it, packs the current database
 * as a safety copy and only then changes the database. For SQL Server the server itself writes and
 * reads a .bak in a work folder on this computer, and the code here packs or unpacks that file.
 * The two routes share the helpers for free space, names and archive checks, which raise
 * EDbFileBackup; the backup and restore methods turn such failures into messages for the user. The
 * time written into a copy's name is what the history sorts by, so building and parsing names must
 * stay in step.
 */
#include "db/backup/uDbFileBackup.h"
#include "platform/rtl/OutsideFile.h"

#include "db/uAppDataDirectory.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/zip/Zip.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>

#include <sqlite3.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

ARDENO_DECLARE_EXCEPTION(EDbFolderAccess, Exception);

// Files SQLite may keep beside a database, named by adding the suffix to the full file name:
// "baza.db" has "baza.db-wal". One left from an earlier file of the same name could be applied to
// the new one, so temporary images are cleared of them before and after use.
const char* const FbCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// A raw SQLite handle for the backup API and the exclusive lock, closed on every way out.
class TFbSqlite {
public:
    // The object owns its handle, so copying is forbidden: two objects would close the same
    // connection twice.
    TFbSqlite() = default;
    ~TFbSqlite() { Close(); }
    TFbSqlite(const TFbSqlite&) = delete;
    TFbSqlite& operator=(const TFbSqlite&) = delete;

    // Any handle already held is closed first, so one object can be opened again.
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so a handle must not
    // be used by two threads at once. Opening does not read the file yet: a file that is no
    // database passes here and is found out by the first statement that reads it.
    void Open(const QString& AFileName, int AFlags)
    {
        Close();
        const int rc = sqlite3_open_v2(QFile::encodeName(AFileName).constData(), &FDb, AFlags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite normally hands back a handle even when opening fails, and the detailed
            // message lives in it, so the text is taken before Close. The handle is null only when
            // there was no memory for it; then the general text of the code has to do.
            const QString msg = FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString::fromUtf8(sqlite3_errstr(rc));
            Close();
            throw EDbFileBackup(QStringLiteral("Nie można otworzyć bazy danych %1: %2").arg(AFileName, msg));
        }
        // From here on, result codes carry details in their upper bits, which is why callers
        // compare only the low byte, or both forms, with SQLITE_BUSY and its like.
        sqlite3_extended_result_codes(FDb, 1);
    }
    // Result code of the statement; raises only when ARaise is set.
    int Exec(const char* ASql, bool ARaise = true)
    {
        // The message is allocated by SQLite and belongs to the caller, so it is copied and freed
        // before anything can be raised. It stays null on success, which sqlite3_free accepts.
        char* err = nullptr;
        const int rc = sqlite3_exec(FDb, ASql, nullptr, nullptr, &err);
        const QString msg = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        if (rc != SQLITE_OK && ARaise)
            throw EDbFileBackup(msg.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : msg);
        return rc;
    }
    // The first column of the first row as text.
    QString Text(const char* ASql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(FDb, ASql, -1, &st, nullptr) != SQLITE_OK)
            throw EDbFileBackup(QString::fromUtf8(sqlite3_errmsg(FDb)));
        // The text has to be copied before sqlite3_finalize, because the column's memory goes with
        // the statement. A statement without rows gives an empty string and no error, and so does
        // an SQL NULL.
        QString text;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw EDbFileBackup(QString::fromUtf8(sqlite3_errmsg(FDb)));
        return text;
    }
    // May be called again at no cost, since the handle is cleared. That lets a restore close its
    // lock early and leaves the destructor nothing to do.
    void Close()
    {
        if (FDb)
            sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
    sqlite3* Handle() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

// Copies every page of ASource into ADest in one consistent read of the source. Another connection
// writing the source (WAL) does not stop it; a lock held by a writer in rollback mode is waited for.
void FbCopyDatabase(sqlite3* ADest, sqlite3* ASource)
{
    // A failed start is recorded in the destination handle, even when the cause lies in the
    // source, so the message is read from ADest.
    sqlite3_backup* b = sqlite3_backup_init(ADest, "main", ASource, "main");
    if (!b)
        throw EDbFileBackup(QString::fromUtf8(sqlite3_errmsg(ADest)));
    int rc = SQLITE_OK;
    // A step of -1 asks for all remaining pages at once. Only a busy or locked result is tried
    // again: 600 attempts with 50 ms between them give up after about 30 seconds of waiting. The
    // result then still is not SQLITE_DONE and is raised below.
    for (int attempt = 0; attempt < 600; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED && (rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    // Finish has to run whatever the steps returned: it frees the backup object and rolls back an
    // unfinished write to the destination. Its result is looked at second, so that the failure of
    // the copying itself is the one reported.
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw EDbFileBackup(QString::fromUtf8(sqlite3_errstr(rc)));
    if (finish != SQLITE_OK)
        throw EDbFileBackup(QString::fromUtf8(sqlite3_errmsg(ADest)));
}

// For clean-up paths: a missing file, an empty name or a refused removal is passed over, so it
// can't hide the error being handled. A step that needs the name free must fail by itself when the
// file is still there, as FbCreatePrivateFile does.
void FbRemoveQuietly(const QString& AFileName)
{
    if (!AFileName.isEmpty() && QFileInfo::exists(AFileName))
        QFile::remove(AFileName);
}

void FbRemoveCompanions(const QString& AFileName)
{
    for (const char* s : FbCompanionSuffixes)
        FbRemoveQuietly(AFileName + QLatin1String(s));
}

// Takes the program's own exceptions as Unicode text through Message() and anything else through
// what(). Callers can therefore catch std::exception once and still show the proper message.
QString FbMessageOf(const std::exception& AError)
{
    const auto* ex = dynamic_cast<const Exception*>(&AError);
    return ex ? ex->Message() : QString::fromUtf8(AError.what());
}

// Cuts at the last separator of either kind, since a path may come from a Windows server while
// QFileInfo on this system splits only at "/". "D:\Dane\Baza.mdf" gives "Baza.mdf"; with no
// separator lastIndexOf gives -1 and the whole text is returned.
QString FbFileNameOf(const QString& APath)
{
    const qsizetype i = std::max(APath.lastIndexOf(QLatin1Char('/')), APath.lastIndexOf(QLatin1Char('\\')));
    return APath.mid(i + 1);
}

// The dot is looked for in the name alone, so a dot in a folder is left untouched. "/a/b.zip" with
// ".bak": the name is 5 characters with its dot at 1, so 8 - (5 - 1) = 4 characters are kept,
// giving "/a/b.bak". A name that starts with its only dot counts as having no extension.
QString FbChangeExtension(const QString& AFileName, const QString& AExtension)
{
    const QString name = FbFileNameOf(AFileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? AFileName.left(AFileName.size() - (name.size() - dot)) : AFileName;
    return base + AExtension;
}

// Raises when the volume of AFolder has fewer than ANeeded bytes free. When the volume or its free
// space can't be read the check passes, and a shortage then shows up as a write error.
void FbCheckFreeSpace(const QString& AFolder, qint64 ANeeded)
{
    QStorageInfo storage(AFolder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < ANeeded)
        throw EDbFileBackup(Format(QStringLiteral("za mało miejsca na dysku w %s (potrzeba %s MB, wolne %s MB)"), AFolder,
                                   QString::number(double(ANeeded) / 1048576.0, 'f', 1),
                                   QString::number(double(storage.bytesAvailable()) / 1048576.0, 'f', 1)));
}

// The lock that keeps every other connection away from the database during a restore.
enum class TFbLockOutcome { Locked, InUse, NotADatabase };

// Tries to get the database for this connection alone and tells a busy file from one that is no
// database. On Locked the hold lasts past this call, so ALock must stay open as long as it is
// needed. Failures of other kinds raise; IsFileInUse and RestoreSqliteFile both take that as "in
// use".
TFbLockOutcome FbLockExclusive(TFbSqlite& ALock, const QString& AFileName)
{
    ALock.Open(AFileName, SQLITE_OPEN_READWRITE);
    // With no waiting time a database in use is reported at once instead of blocking the user.
    sqlite3_busy_timeout(ALock.Handle(), 0);
    // Must come before the first read of the database: a WAL database entered in exclusive mode is
    // used without the shared-memory file, and so without other connections.
    ALock.Exec("PRAGMA locking_mode=EXCLUSIVE");
    // This is the first statement to touch the file, so here a wrong header comes out as
    // SQLITE_NOTADB. The mask drops the extended part: SQLITE_BUSY_RECOVERY is 261, and 261 & 0xFF
    // is 5, SQLITE_BUSY.
    const int rc = ALock.Exec("BEGIN EXCLUSIVE", false) & 0xFF;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return TFbLockOutcome::InUse;
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        return TFbLockOutcome::NotADatabase;
    if (rc != SQLITE_OK)
        throw EDbFileBackup(QString::fromUtf8(sqlite3_errmsg(ALock.Handle())));
    // Exclusive locking mode keeps the lock after the transaction ends; the backup API needs it ended.
    ALock.Exec("COMMIT");
    return TFbLockOutcome::Locked;
}

// The entry as the archive's directory records it: present, of the size packed. Its index.
int FbCheckZipEntry(const TZipReader& AReader, const QString& AEntryName, qint64 AExpectedSize)
{
    // Checks only what the archive's directory says, without unpacking. The entry's contents are
    // compared in VerifyZipEntry, which starts from the index returned here.
    const int i = AReader.FindEntry(AEntryName);
    if (i < 0)
        throw EDbFileBackup(QStringLiteral("w archiwum nie ma pliku kopii"));
    if (AReader.Entry(i).Size != static_cast<quint64>(AExpectedSize))
        throw EDbFileBackup(QStringLiteral("rozmiar kopii w archiwum jest inny niż rozmiar pliku kopii"));
    return i;
}

// An empty file only its owner may read, for SQLite to fill: its journals take the same mode.
void FbCreatePrivateFile(const QString& AFileName)
{
    // O_EXCL and O_NOFOLLOW make this fail if anything, even a symbolic link, already has the
    // name, so callers remove a leftover first. Creating the file before SQLite opens it means the
    // data is never in a file with wider permissions than 0600.
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EDbFileBackup(Format(QStringLiteral("nie można utworzyć pliku %s (%s)"), AFileName,
                                   SystemErrorText(errno)));
    ::close(fd);
}

void FbCopyFileChecked(const QString& ASource, const QString& ATarget)
{
    // QFile::copy refuses to overwrite, so an old target has to go first; its space is then also
    // counted as free by the next check.
    FbRemoveQuietly(ATarget);
    FbCheckFreeSpace(QFileInfo(ATarget).absolutePath(), QFileInfo(ASource).size());
    if (!QFile::copy(ASource, ATarget))
        throw EDbFileBackup(Format(QStringLiteral("nie można skopiować pliku %s do %s"), ASource, ATarget));
    // QFile::copy carries over the permissions of the source, which may let others read it. The
    // copy holds the whole database, so it is narrowed to its owner.
    QFile::setPermissions(ATarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (QFileInfo(ATarget).size() != QFileInfo(ASource).size())
        throw EDbFileBackup(QStringLiteral("kopia pliku ma inny rozmiar niż plik źródłowy"));
}

// The largest database a restore into AFolder may unpack: the image and, while it goes into the
// database, the journal of the replaced pages or the database's growth take twice its size, and a
// margin stays free for the program.
quint64 FbRestoreSizeCap(const QString& AFolder)
{
    // With 1064 MB free the cap is (1064 - 64) / 2 = 500 MB. With less than 64 MB free it becomes
    // 0, so no database fits. When the free space can't be read, the largest possible value means
    // no limit.
    constexpr qint64 margin = 64LL * 1048576;
    QStorageInfo storage(AFolder);
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return ~quint64(0);
    return static_cast<quint64>(std::max<qint64>(storage.bytesAvailable() - margin, 0) / 2);
}

QString FbRestoreTooBigMessage(quint64 ASize, quint64 ACap)
{
    return Format(QStringLiteral("Baza z kopii jest za duża, aby ją odtworzyć: po rozpakowaniu %s MB, a na dysku "
                                 "wystarczy miejsca na %s MB - odtworzenie przerwane, dane bez zmian."),
                  QString::number(double(ASize) / 1048576.0, 'f', 1), QString::number(double(ACap) / 1048576.0, 'f', 1));
}

// Ends a restore's hold on the database: the journal that exclusive locking mode keeps after its
// transactions is deleted (a switch from PERSIST to DELETE outside exclusive mode deletes it), and
// the database gets its own journal mode back, so nothing stale is left beside it.
void FbPutBackModes(TFbSqlite& ALock, const QString& AJournalMode)
{
    // The order matters: the return to normal locking comes first, because in exclusive mode
    // SQLite keeps the journal file instead of deleting it. The database must already be out of
    // WAL here, since a connection that entered WAL in exclusive mode can't leave that locking
    // mode until WAL is left.
    ALock.Exec("PRAGMA locking_mode=NORMAL");
    ALock.Exec("PRAGMA journal_mode=PERSIST");
    ALock.Exec("PRAGMA journal_mode=DELETE");
    // "delete" is not in the list because the database is in that mode already; an empty or other
    // text leaves it there too. Only a name from this fixed list goes into the statement, never
    // the text passed in.
    const QString mode = AJournalMode.toLower();
    static const char* const modes[] = {"wal", "truncate", "persist", "memory"};
    for (const char* m : modes)
        if (mode == QLatin1String(m))
            ALock.Exec((QByteArray("PRAGMA journal_mode=") + m).constData());
}

QString FbReplaceAll(QString AText, const QString& AFrom, const QString& ATo)
{
    // Replacing an empty text would make Qt insert ATo around every character of the message, so
    // an empty AFrom leaves it unchanged.
    if (!AFrom.isEmpty())
        AText.replace(AFrom, ATo);
    return AText;
}

} // namespace

// ---------------------------------------------------------------- names and folders

QString TDbFileBackup::BackupRootFolder()
{
    return QDir(CommonDataRoot()).filePath(QStringLiteral("Kopie"));
}

// Holds the .bak files that pass between the server and this program. They are short-lived, and
// keeping them out of the folder of finished copies means that folder gets only the packed
// results.
QString TDbFileBackup::BackupWorkFolder()
{
    return QDir(BackupRootFolder()).filePath(QStringLiteral("Robocze"));
}

QString TDbFileBackup::DefaultSqliteBackupDirectory(const QString& ADatabaseFile)
{
    return QDir(QFileInfo(ADatabaseFile.trimmed()).absolutePath()).filePath(QStringLiteral("Kopie"));
}

// A blank setting means the folder "Kopie" beside the database: "/dane/baza.db" gives
// "/dane/Kopie".
QString TDbFileBackup::SqliteBackupDirectory(const QString& ADirectory, const QString& ADatabaseFile)
{
    const QString dir = ADirectory.trimmed();
    return dir.isEmpty() ? DefaultSqliteBackupDirectory(ADatabaseFile) : dir;
}

// Gives the first part of a copy's name, and the same function gives the base the history searches
// for, so a change here would hide existing copies. "/dane/baza.db" gives "baza"; a name without a
// dot, or with only a leading one, is kept whole.
QString TDbFileBackup::FileBaseName(const QString& ADatabase)
{
    const QString name = FbFileNameOf(ADatabase.trimmed());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// For "/dane/baza.db" on 5 March 2024 at 14:07:09 with the suffix "przed_odtworzeniem" the name is
// "baza_20240305_140709_przed_odtworzeniem.zip". ParseBackupFileName accepts only letters A-Z,
// digits and underscores in a suffix, so another character would keep the copy out of the history.
QString TDbFileBackup::ZipBackupFileName(const QString& AFolder, const QString& ADatabase, TDateTime ATime,
                                         const QString& ASuffix)
{
    QString name = FileBaseName(ADatabase) + QLatin1Char('_') + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), ATime);
    if (!ASuffix.isEmpty())
        name += QLatin1Char('_') + ASuffix;
    return QDir(AFolder).filePath(name + QStringLiteral(".zip"));
}

// The whole name has to match, so copies of "baza_test" are not taken for copies of "baza": after
// "baza_" four digits must follow. ATime is 0 whenever the result is false.
bool TDbFileBackup::ParseBackupFileName(const QString& AFileName, const QString& ABase, TDateTime& ATime)
{
    ATime = 0;
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(ABase)
                                    + QStringLiteral("_(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})(_[A-Za-z0-9_]+)?")
                                    + QRegularExpression::escape(QStringLiteral(".zip")) + QLatin1Char('$'),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(FbFileNameOf(AFileName));
    if (!m.hasMatch())
        return false;
    auto n = [&](int i) { return m.captured(i).toInt(); };
    // The pattern checks only the number of digits, so "20240231" or hour 25 gets this far. Such
    // values are turned away here, before EncodeDateTime is given them.
    if (!QDate::isValid(n(1), n(2), n(3)) || n(4) > 23 || n(5) > 59 || n(6) > 59)
        return false;
    ATime = EncodeDateTime(n(1), n(2), n(3), n(4), n(5), n(6), 0);
    return true;
}

QString TDbFileBackup::NormalizeBackupDirectory(const QString& ADirectory)
{
    QString dir = ADirectory.trimmed();
    if (dir.isEmpty())
        return BackupRootFolder();
    // "C:\" must keep its separator, because "C:" alone means the current folder of that drive.
    // The size test in the loop keeps "/" for the same kind of reason, while "/dane/kopie//"
    // becomes "/dane/kopie".
    const bool driveRoot = dir.size() == 3 && dir.at(1) == QLatin1Char(':');
    while (!driveRoot && dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

// Judges Windows forms by their spelling and local paths by the file system they lie on.
// "\\server\share" and "\\?\UNC\server\share" are network paths, "\\?\C:\x" is cut to "C:\x" and
// is not, and neither is a relative path.
bool TDbFileBackup::IsNetworkPath(const QString& APath)
{
    QString p = APath.trimmed();
    if (p.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        return true;
    if (p.startsWith(QLatin1String("\\\\?\\")) || p.startsWith(QLatin1String("\\\\.\\")))
        p = p.mid(4);
    if (p.startsWith(QLatin1String("\\\\")))
        return true;
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':'))
        return false; // a drive letter of another system's folder: no drive of this computer
    if (!p.startsWith(QLatin1Char('/')))
        return false;
    // Here: a folder on a network file system mounted into this computer.
    QString existing = p;
    // The folder may not have been created yet, so the nearest existing parent is asked: for
    // "/mnt/nas/nowy/x" with only "/mnt/nas" present, that is "/mnt/nas". The root is its own
    // parent, and the comparison with itself ends the loop.
    while (!existing.isEmpty() && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath() == existing ? QString() : QFileInfo(existing).absolutePath();
    if (existing.isEmpty())
        return false;
    const QByteArray fs = QStorageInfo(existing).fileSystemType().toLower();
    static const char* const networkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "ncpfs", "afs", "9p"};
    return std::any_of(std::begin(networkTypes), std::end(networkTypes), [&](const char* t) { return fs == t; });
}

// Compares the paths as text after giving both a closing separator, so "/dane/Kopie" equals
// "/dane/Kopie/". Links and ".." are not resolved, so two spellings of one folder may still count
// as different.
bool TDbFileBackup::SameFolder(const QString& AFolder1, const QString& AFolder2)
{
    auto norm = [](QString f) {
        f = f.trimmed();
        if (!f.endsWith(QLatin1Char('/')) && !f.endsWith(QLatin1Char('\\')))
            f += f.contains(QLatin1Char('\\')) && !f.contains(QLatin1Char('/')) ? QLatin1Char('\\') : QLatin1Char('/');
        return f;
    };
    return norm(AFolder1).compare(norm(AFolder2), Qt::CaseInsensitive) == 0;
}

// An existing folder is accepted as it is, with its permissions untouched; only a missing one is
// created, and then as a private one.
void TDbFileBackup::EnsureBackupFolder(const QString& ADirectory, const QString& AAccount)
{
    if (!QFileInfo(ADirectory).isDir() && !ForcePrivateDirectories(ADirectory))
        throw EDbFileBackup(Format(QStringLiteral("nie można założyć katalogu (%s)"), SystemErrorText(errno)));
    // Windows grants the group of users (and the server's account) the Modify right here. This system
    // keeps backup folders private to their owner; a local server's account is given access by the
    // administrator (an ACL entry), so the grant is the operating-system failure the rule ignores.
    Q_UNUSED(AAccount);
}

void TDbFileBackup::PrepareServerBackupFolder(const QString& ADirectory, const QString& AServiceAccount)
{
    if (!IsNetworkPath(ADirectory)) {
        EnsureBackupFolder(ADirectory, QString());
    } else if (!QFileInfo(ADirectory).isDir() && !QDir().mkpath(ADirectory)) {
        throw EDbFileBackup(Format(QStringLiteral("nie można założyć katalogu (%s)"), SystemErrorText(errno)));
    }
    EnsureBackupFolder(BackupWorkFolder(), AServiceAccount);
}

// ---------------------------------------------------------------- SQLite

bool TDbFileBackup::IsSqliteProvider(const QString& AProvider)
{
    return AProvider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

// Compares the 16 bytes that open a SQLite database, the closing zero byte included, which is why
// the length is given explicitly. A shorter file, an empty one among them, is refused. It shows
// only the file type; damage further in is left to QuickCheck.
bool TDbFileBackup::IsSqliteFile(const QString& AFileName)
{
    // A stream opens regular files only and never waits on a FIFO the user may have picked.
    try {
        TFileStream f(AFileName, TFileStream::TMode::fmOpenRead);
        char header[16];
        return f.Read(header, sizeof header) == static_cast<std::int64_t>(sizeof header)
               && QByteArray(header, sizeof header) == QByteArray("SQLite format 3\0", 16);
    } catch (const EStreamError&) {
        return false; // unreadable or no regular file: not a database file
    }
}

// Finds out by taking the exclusive lock for a moment; the local object gives it up on return. A
// missing file and one that is no database both give false. The answer holds only for that moment,
// so a restore takes the lock itself instead of relying on this.
bool TDbFileBackup::IsFileInUse(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return false;
    try {
        TFbSqlite lock;
        return FbLockExclusive(lock, AFileName) == TFbLockOutcome::InUse;
    } catch (const Exception&) {
        return true; // a file we cannot even open for writing cannot be replaced either
    }
}

// Returns an empty string for a sound database, for which the check gives the single row "ok";
// other rows are joined into one text. It raises when the check itself can't run, which the
// restore treats as damage too.
QString TDbFileBackup::QuickCheck(TDbConnection& AConnection)
{
    QStringList problems;
    TDbQuery q(AConnection, QStringLiteral("PRAGMA quick_check"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString row = q.Fields(0).AsString();
        if (row.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            problems.append(row);
    }
    return problems.join(QStringLiteral("; "));
}

// Opens AFileName with the connection's options, but drops both spellings of the create option and
// adds it once as False. The result then doesn't depend on which of two conflicting lines would
// win. The restore uses it for the unpacked image as well, so the image is read with the same
// options as the database.
std::unique_ptr<TDbConnection> TDbFileBackup::OpenSqliteFile(const TDbConnectionParams& AParams, const QString& AFileName)
{
    QStringList options;
    for (const QString& line : TDbMaintenance::OptionLines(AParams.SpecificOptions)) {
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (name.compare(QLatin1String("SQLite.ForceCreateDatabase"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("ForceCreateDatabase"), Qt::CaseInsensitive) != 0)
            options.append(line);
    }
    options.append(QStringLiteral("SQLite.ForceCreateDatabase=False"));
    auto conn = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    conn->SetDatabase(AFileName);
    conn->SetSpecificOptions(options);
    conn->Open();
    return conn;
}

bool TDbFileBackup::BackupSqliteFile(const TDbConnectionParams& AParams, const QString& AZipFile, QString& AError)
{
    AError.clear();
    if (!IsSqliteProvider(AParams.Provider)) {
        AError = Format(QStringLiteral("Kopia pliku bazy: obsługiwana tylko dla bazy SQLite (wybrano: %s)."), AParams.Provider);
        return false;
    }
    const QString dbFile = AParams.Database.trimmed();
    if (dbFile.isEmpty() || !QFileInfo(dbFile).isFile()) {
        AError = Format(QStringLiteral("Nie znaleziono pliku bazy danych %s."), AParams.Database);
        return false;
    }
    if (AZipFile.trimmed().isEmpty()) {
        AError = QStringLiteral("Nie podano pliku kopii bazy danych.");
        return false;
    }
    const QString zip = AZipFile.trimmed();
    // The image is written beside the ZIP, so the free-space check for that folder covers it. The
    // name does not end in ".zip", so an image left behind by a broken run is not listed by
    // GetBackupHistory.
    const QString image = zip + QStringLiteral(".tmp");
    bool ok = false;
    try {
        const QString folder = QFileInfo(zip).absolutePath();
        if (!QFileInfo(folder).isDir() && !ForcePrivateDirectories(folder))
            throw EDbFileBackup(Format(QStringLiteral("nie można założyć katalogu %s"), folder));
        FbRemoveQuietly(image);
        FbRemoveCompanions(image);
        {
            // The inner block closes both connections before the image is packed, so the file is
            // complete and no longer in use when TZipWriter reads it.
            auto source = OpenSqliteFile(AParams, dbFile);
            auto* src = static_cast<sqlite3*>(source->NativeHandle());
            qint64 pages = 0, pageSize = 0;
            {
                TDbQuery q(*source, QStringLiteral("PRAGMA page_count"));
                q.Open();
                pages = q.Fields(0).AsInt64();
                TDbQuery s(*source, QStringLiteral("PRAGMA page_size"));
                s.Open();
                pageSize = s.Fields(0).AsInt64();
            }
            // The image is as large as all pages together: 25600 pages of 4096 bytes need
            // 104857600 bytes, or 100.0 MB. The size comes from the connection, not from the file,
            // because pages still in the "-wal" are not yet counted in the file's size.
            FbCheckFreeSpace(folder, pages * pageSize);
            FbCreatePrivateFile(image);
            TFbSqlite dest;
            dest.Open(image, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            FbCopyDatabase(dest.Handle(), src);
            // A plain single file: the copy must not need a "-wal" beside it.
            dest.Exec("PRAGMA journal_mode=DELETE");
        }
        if (!IsSqliteFile(image))
            throw EDbFileBackup(QStringLiteral("obraz bazy nie jest plikiem bazy SQLite"));
        TZipWriter w(zip);
        w.AddFile(QFileInfo(dbFile).fileName(), image);
        w.Close();
        // Close read every block back from the disk; here the headers a reader goes by.
        FbCheckZipEntry(TZipReader(zip), QFileInfo(dbFile).fileName(), QFileInfo(image).size());
        ok = true;
    } catch (const std::exception& e) {
        AError = QStringLiteral("Nie można wykonać kopii bazy danych: ") + FbMessageOf(e);
        // A partly written archive would pass for a real copy in the history, which goes by names
        // only, so it is removed.
        FbRemoveQuietly(zip);
    }
    // Reached after success and failure alike; the image is an unpacked copy of the whole database
    // and must not stay behind.
    FbRemoveQuietly(image);
    FbRemoveCompanions(image);
    return ok;
}

bool TDbFileBackup::ExtractSqliteFromZip(const QString& AZipFile, const QString& ADatabaseFile, const QString& ATargetFile,
                                         QString& AError, quint64 AMaxSize)
{
    std::unique_ptr<TZipReader> reader;
    try {
        reader = std::make_unique<TZipReader>(AZipFile);
    } catch (const Exception& e) {
        AError = QStringLiteral("Plik kopii nie jest poprawnym archiwum ZIP: ") + e.Message();
        return false;
    }
    const QString dbName = FbFileNameOf(ADatabaseFile);
    // Entries named like the database are tried first, whatever folder they are in, then the rest
    // in archive order. Each match goes to the very front, so the last one wins: with a.txt,
    // baza.db and sub/baza.db at 0, 1 and 2 the order is 2, 1, 0. The rest matter when the
    // database has been renamed since the copy.
    std::vector<int> front, rest;
    for (const TZipEntryInfo& e : reader->Entries()) {
        QString name = e.Name;
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        if (name.compare(dbName, Qt::CaseInsensitive) == 0)
            front.insert(front.begin(), e.Index);
        else if (!e.Name.endsWith(QLatin1Char('/')))
            rest.push_back(e.Index);
    }
    front.insert(front.end(), rest.begin(), rest.end());
    for (int index : front) {
        const TZipEntryInfo& e = reader->Entry(index);
        if (e.IsDirectory)
            continue;
        // The recorded size allows a refusal with a clear message before anything is written. The
        // limit is also handed to ExtractToFile, because that size is only what the archive says
        // of itself. An error raised while unpacking is not caught here; RestoreSqliteFile catches
        // it and removes the image.
        if (e.Size > AMaxSize) {
            AError = FbRestoreTooBigMessage(e.Size, AMaxSize);
            return false;
        }
        reader->ExtractToFile(index, ATargetFile, AMaxSize);
        if (IsSqliteFile(ATargetFile))
            return true;
        FbRemoveQuietly(ATargetFile);
    }
    AError = QStringLiteral("W archiwum kopii nie ma pliku bazy danych SQLite.");
    return false;
}

// Packs the files as they lie on the disk instead of going through the backup API, so that even a
// current file which is no readable database can be kept. That is why "-wal" and "-shm" are packed
// too when present: the "-wal" may hold committed pages.
void TDbFileBackup::ZipDatabaseFile(const QString& ADatabaseFile, const QString& AZipFile)
{
    const QString name = QFileInfo(ADatabaseFile).fileName();
    TZipWriter w(AZipFile);
    w.AddFile(name, ADatabaseFile);
    // A "-journal" here is never a live one (the database is locked and any hot journal already rolled
    // back), only what an earlier exclusive hold left: packing it would double the copy for nothing.
    for (const char* s : FbCompanionSuffixes)
        if (std::strcmp(s, "-journal") != 0 && QFileInfo(ADatabaseFile + QLatin1String(s)).isFile())
            w.AddFile(name + QLatin1String(s), ADatabaseFile + QLatin1String(s));
    w.Close();
}

// The order protects the data: the lock is tried, the copy unpacked and checked, the current
// database packed, and only after that is the database changed. Failures before the change leave
// it as it was, each with its own message. The result is returned, not raised, and Success is set
// only at the very end.
TDbRestoreResult TDbFileBackup::RestoreSqliteFile(const TDbConnectionParams& AParams, const QString& ABackupFile,
                                                  const QString& ASafetyDirectory, const TDbMaintenanceProgress& AProgress)
{
    TDbRestoreResult r;
    auto progress = [&](const QString& AText) {
        if (AProgress)
            AProgress(AText);
    };
    if (!IsSqliteProvider(AParams.Provider)) {
        r.Message = Format(QStringLiteral("Odtworzenie pliku bazy: obsługiwane tylko dla bazy SQLite (wybrano: %s)."), AParams.Provider);
        return r;
    }
    const QString dbFileRaw = AParams.Database.trimmed();
    if (dbFileRaw.isEmpty()) {
        r.Message = QStringLiteral("Nie podano pliku bazy danych do odtworzenia.");
        return r;
    }
    const QString backup = ABackupFile.trimmed();
    if (backup.isEmpty() || !QFileInfo(backup).isFile()) {
        r.Message = Format(QStringLiteral("Nie znaleziono pliku kopii %s."), ABackupFile);
        return r;
    }
    const QString dbFile = QFileInfo(dbFileRaw).absoluteFilePath();
    // The second comparison sees through symbolic links, which give one file two absolute paths.
    // It needs an existing database, because the canonical path of a missing file is empty.
    if (QFileInfo(backup).absoluteFilePath() == dbFile
        || (QFileInfo::exists(dbFile) && QFileInfo(backup).canonicalFilePath() == QFileInfo(dbFile).canonicalFilePath())) {
        r.Message = QStringLiteral("Wskazany plik kopii jest bieżącym plikiem bazy danych.");
        return r;
    }
    const bool exists = QFileInfo::exists(dbFile);
    const QString inUse = QStringLiteral("Nie można podmienić pliku bazy - baza jest otwarta (zamknij program i połączenia z "
                                         "bazą, a następnie spróbuj ponownie).");
    // On this system an open file is not protected from replacement, so SQLite's own exclusive lock is
    // taken and held until the restored pages are in: no other connection can read or write meanwhile.
    TFbSqlite lock;
    // Says something only when the database exists, so later tests ask for exists as well.
    // NotADatabase does not stop the restore: replacing a ruined file is one of its uses.
    TFbLockOutcome lockOutcome = TFbLockOutcome::Locked;
    if (exists) {
        try {
            lockOutcome = FbLockExclusive(lock, dbFile);
        } catch (const Exception&) {
            lockOutcome = TFbLockOutcome::InUse;
        }
        if (lockOutcome == TFbLockOutcome::InUse) {
            r.Message = inUse;
            return r;
        }
    }
    // Remembered now because the restore takes the database out of this mode; FbPutBackModes needs
    // it at the end and the safety copy needs to know about WAL.
    QString journalMode;
    if (exists && lockOutcome == TFbLockOutcome::Locked) {
        try {
            journalMode = lock.Text("PRAGMA journal_mode");
        } catch (const Exception& e) {
            r.Message = QStringLiteral("Nie można odtworzyć bazy danych: ") + e.Message();
            return r;
        }
    }
    // The image lies in the database's own folder because rename works only within one file
    // system, and because the free space that counts is that of this volume.
    const QString image = dbFile + QStringLiteral(".odtwarzana");
    try {
        const QString folder = QFileInfo(dbFile).absolutePath();
        if (!QFileInfo(folder).isDir() && !ForcePrivateDirectories(folder))
            throw EDbFileBackup(Format(QStringLiteral("nie można założyć katalogu %s"), folder));
        FbRemoveQuietly(image);
        FbRemoveCompanions(image);
        progress(QStringLiteral("Rozpakowanie kopii ") + backup + QStringLiteral("..."));
        const quint64 cap = FbRestoreSizeCap(folder);
        if (!backup.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            if (static_cast<quint64>(QFileInfo(backup).size()) > cap) {
                r.Message = FbRestoreTooBigMessage(static_cast<quint64>(QFileInfo(backup).size()), cap);
                return r;
            }
            FbCopyFileChecked(backup, image);
            if (!IsSqliteFile(image)) {
                FbRemoveQuietly(image);
                r.Message = QStringLiteral("Plik kopii nie zawiera bazy danych SQLite.");
                return r;
            }
        } else {
            QString err;
            if (!ExtractSqliteFromZip(backup, dbFile, image, err, cap)) {
                FbRemoveQuietly(image);
                r.Message = err;
                return r;
            }
        }
        progress(QStringLiteral("Sprawdzanie bazy z kopii..."));
        QString problems;
        // The check runs on the image, before the safety copy and long before the database is
        // touched, so a damaged copy costs nothing but time.
        try {
            auto check = OpenSqliteFile(AParams, image);
            problems = QuickCheck(*check);
        } catch (const Exception& e) {
            // A page so damaged that the check itself stops is as much a finding as a row of it.
            problems = e.Message();
        }
        // Opening an image that is in WAL mode can create files beside it; they go as soon as the
        // check's connection is closed.
        FbRemoveCompanions(image);
        if (!problems.isEmpty()) {
            FbRemoveQuietly(image);
            r.Message = QStringLiteral("Baza z kopii jest uszkodzona - odtworzenie przerwane: ") + problems;
            return r;
        }
        if (exists) {
            // The safety copy gets the usual name with a suffix, so GetBackupHistory lists it with
            // the ordinary copies and it can be restored the same way.
            const QString safetyFolder = SqliteBackupDirectory(ASafetyDirectory, dbFile);
            r.SafetyBackupFile = ZipBackupFileName(safetyFolder, dbFile, Now(), QStringLiteral("przed_odtworzeniem"));
            progress(QStringLiteral("Kopia bezpieczeństwa bieżącej bazy do pliku ") + r.SafetyBackupFile + QStringLiteral("..."));
            try {
                if (!QFileInfo(safetyFolder).isDir() && !ForcePrivateDirectories(safetyFolder))
                    throw EDbFileBackup(Format(QStringLiteral("nie można założyć katalogu %s"), safetyFolder));
                // Everything committed into the file itself first, so the copy's one file is the whole database.
                if (lockOutcome == TFbLockOutcome::Locked && journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
                    lock.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
                ZipDatabaseFile(dbFile, r.SafetyBackupFile);
                // The restore goes on only if the archive really has the database at its full
                // size, since after the next step this may be the only copy of the old data.
                FbCheckZipEntry(TZipReader(r.SafetyBackupFile), QFileInfo(dbFile).fileName(), QFileInfo(dbFile).size());
            } catch (const std::exception& e) {
                // The name is cleared along with the file, so the caller is never pointed to a
                // safety copy that doesn't exist.
                FbRemoveQuietly(r.SafetyBackupFile);
                r.SafetyBackupFile.clear();
                FbRemoveQuietly(image);
                r.Message = QStringLiteral("Nie wykonano kopii bieżącej bazy - odtworzenie przerwane. ") + FbMessageOf(e);
                return r;
            }
            progress(QStringLiteral("Podmiana pliku bazy danych..."));
        }
        if (exists && lockOutcome == TFbLockOutcome::Locked) {
            // Pages of the image go into the locked database in one transaction of the backup API; a
            // failure leaves the database as it was.
            TFbSqlite source;
            source.Open(image, SQLITE_OPEN_READWRITE);
            try {
                // The database has to leave WAL before the pages go in: SQLite can't change the
                // page size of a database in WAL mode, and the image may have another one. It is
                // also what later lets FbPutBackModes end the exclusive locking.
                lock.Exec("PRAGMA journal_mode=DELETE");
                FbCopyDatabase(lock.Handle(), source.Handle());
            } catch (const std::exception&) {
                // The copy rolled back; the database stays as it was, with its modes, and the failure
                // of the copy is what the user must hear, not one of putting the modes back.
                try {
                    FbPutBackModes(lock, journalMode);
                } catch (const std::exception&) {
                }
                throw;
            }
            // Closed before the image is removed below, so that SQLite can clear away its own
            // files beside the image first.
            source.Close();
            FbPutBackModes(lock, journalMode);
            lock.Close();
        } else if (exists) {
            // The current file is no database at all, so no SQLite connection can be working in it: the
            // image takes its place by an atomic rename; the old file is in the safety copy.
            lock.Close();
            // A "-wal" or "-journal" of the old file would be taken by SQLite as belonging to the
            // new one and could be applied to it, so they go before the rename.
            FbRemoveCompanions(dbFile);
            if (::rename(QFile::encodeName(image).constData(), QFile::encodeName(dbFile).constData()) != 0)
                throw EDbFileBackup(Format(QStringLiteral("nie można zastąpić pliku %s (%s)"), dbFile,
                                           SystemErrorText(errno)));
        } else {
            // No database was there, so there was nothing to lock and no safety copy to make.
            // FbCreatePrivateFile fails if the file has appeared in the meantime, so a database
            // just created by someone else is not overwritten.
            TFbSqlite source;
            source.Open(image, SQLITE_OPEN_READWRITE);
            FbCreatePrivateFile(dbFile);
            TFbSqlite dest;
            dest.Open(dbFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            FbCopyDatabase(dest.Handle(), source.Handle());
            dest.Exec("PRAGMA journal_mode=WAL");
        }
        FbRemoveQuietly(image);
        FbRemoveCompanions(image);
        r.Success = true;
        r.Message = Format(QStringLiteral("Odtworzono bazę danych z kopii %s."), backup);
        if (!r.SafetyBackupFile.isEmpty())
            r.Message += Format(QStringLiteral(" Kopia bezpieczeństwa poprzedniej bazy: %s."), r.SafetyBackupFile);
    } catch (const std::exception& e) {
        // SafetyBackupFile is left set here: if the failure came after the safety copy was made,
        // the caller still learns where it is.
        r.Success = false;
        r.Message = QStringLiteral("Nie można odtworzyć bazy danych: ") + FbMessageOf(e);
        FbRemoveQuietly(image);
        FbRemoveCompanions(image);
    }
    return r;
}

// The time comes from the name, not from the file's date, which copying between disks may change.
// A missing folder gives an empty list, and files with other names are passed over.
std::vector<TDbBackupInfo> TDbFileBackup::GetBackupHistory(const QString& ADirectory, const QString& ADatabaseFile)
{
    std::vector<TDbBackupInfo> list;
    const QString dir = ADirectory.trimmed();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return list;
    const QString base = FileBaseName(ADatabaseFile);
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden,
                                                        QDir::NoSort);
    for (const QFileInfo& fi : files) {
        TDateTime t = 0;
        if (!ParseBackupFileName(fi.fileName(), base, t))
            continue;
        TDbBackupInfo b;
        b.FileName = fi.absoluteFilePath();
        b.DatabaseName = base;
        b.FinishedAt = t;
        b.SizeBytes = fi.size();
        list.push_back(b);
    }
    // Newest first, which LastBackupTime relies on. Equal times are ordered by name, descending,
    // so the result doesn't depend on the order of the folder: "baza_20240305_140709_x.zip" comes
    // before "baza_20240305_140709.zip", because "_" sorts after ".".
    std::sort(list.begin(), list.end(), [](const TDbBackupInfo& A, const TDbBackupInfo& B) {
        if (A.FinishedAt != B.FinishedAt)
            return A.FinishedAt > B.FinishedAt;
        return QFileInfo(A.FileName).fileName().compare(QFileInfo(B.FileName).fileName(), Qt::CaseInsensitive) > 0;
    });
    return list;
}

// Returns 0 when there is no copy, the value the automatic backup settings read as "never". Safety
// copies made before a restore count too, since their names also match.
TDateTime TDbFileBackup::LastBackupTime(const QString& ADirectory, const QString& ADatabaseFile)
{
    const auto list = GetBackupHistory(ADirectory, ADatabaseFile);
    return list.empty() ? 0 : list.front().FinishedAt;
}

// ---------------------------------------------------------------- SQL Server through ZIP files

bool TDbFileBackup::CheckZipServerLocal(const TDbConnectionParams& AParams, const QString& ACaption, TDbServerInfo& AInfo,
                                        QString& AError)
{
    if (!TDbMaintenance::ReadServerInfo(AParams, AInfo, AError))
        return false;
    if (!TDbMaintenance::IsThisComputer(AInfo.ComputerName)) {
        AError = Format(QStringLiteral("%s: kopia w pliku ZIP wymaga SQL Server na tym komputerze (serwer działa na komputerze "
                                       "%s) - wykonaj ją na komputerze z serwerem albo wyłącz kopię ZIP w parametrach programu."),
                        ACaption, AInfo.ComputerName);
        return false;
    }
    return true;
}

// Unlike FbCheckZipEntry alone, this reads the whole packed entry back and compares its checksum
// with the recorded one. A ZIP error while reading is reported as an incomplete archive.
void TDbFileBackup::VerifyZipEntry(const QString& AZipFile, const QString& AEntryName, qint64 AExpectedSize)
{
    TZipReader r(AZipFile);
    const int i = FbCheckZipEntry(r, AEntryName, AExpectedSize);
    quint32 crc = 0;
    try {
        crc = r.ComputeCrc(i);
    } catch (const EZipError&) {
        throw EDbFileBackup(QStringLiteral("archiwum kopii jest niepełne"));
    }
    if (crc != r.Entry(i).Crc)
        throw EDbFileBackup(QStringLiteral("suma kontrolna kopii w archiwum się nie zgadza"));
}

// Returns only when the archive has been read back and matches, so the caller may delete ABakFile
// afterwards. On any failure the archive is removed and the error passed on, while the .bak is
// left alone.
void TDbFileBackup::ZipBakFile(const QString& AZipFile, const QString& ABakFile)
{
    FbRemoveQuietly(AZipFile);
    try {
        const QString entry = QFileInfo(ABakFile).fileName();
        TZipWriter w(AZipFile);
        w.AddFile(entry, ABakFile);
        w.Close();
        VerifyZipEntry(AZipFile, entry, QFileInfo(ABakFile).size());
    } catch (...) {
        FbRemoveQuietly(AZipFile);
        throw;
    }
}

bool TDbFileBackup::ExtractBakFromZip(const QString& AZipFile, const QString& ATargetFile, QString& AError)
{
    std::unique_ptr<TZipReader> reader;
    try {
        reader = std::make_unique<TZipReader>(AZipFile);
    } catch (const Exception& e) {
        AError = QStringLiteral("Plik kopii nie jest poprawnym archiwum ZIP: ") + e.Message();
        return false;
    }
    // The first ".bak" in the archive is taken. Without one, an archive with a single file is
    // accepted whatever its name, but several files are refused, because nothing tells which of
    // them is the backup.
    int chosen = -1;
    for (const TZipEntryInfo& e : reader->Entries())
        if (!e.IsDirectory && e.Name.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive)) {
            chosen = e.Index;
            break;
        }
    if (chosen < 0 && reader->Count() == 1 && !reader->Entry(0).IsDirectory)
        chosen = 0;
    if (chosen < 0) {
        AError = QStringLiteral("W archiwum nie ma pliku kopii bazy SQL Server (.bak).");
        return false;
    }
    // The server restores from the unpacked file onto the same computer: room for it twice, as for SQLite.
    const quint64 cap = FbRestoreSizeCap(QFileInfo(ATargetFile).absolutePath());
    if (reader->Entry(chosen).Size > cap) {
        AError = FbRestoreTooBigMessage(reader->Entry(chosen).Size, cap);
        return false;
    }
    try {
        // A failure may leave part of the target on the disk; RestoreFromZip removes it when this
        // returns false.
        reader->ExtractToFile(chosen, ATargetFile, cap);
    } catch (const Exception& e) {
        AError = e.Message();
        return false;
    }
    return true;
}

// The .bak is written by the server under its own account, so removing it from here can be
// refused; then the server is asked to do it. The outcome is not reported, because a leftover work
// file must not turn a finished backup into a failed one.
void TDbFileBackup::DeleteServerBakQuietly(const TDbConnectionParams& AParams, const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return;
    if (QFile::remove(AFileName))
        return;
    QString ignored; // the server's own attempt is the last resort; its outcome changes nothing
    TDbMaintenance::DeleteBackupFile(AParams, AFileName, ignored);
}

bool TDbFileBackup::BackupToZip(const TDbConnectionParams& AParams, const QString& AZipFile, QString& AError)
{
    if (AParams.Database.trimmed().isEmpty()) {
        AError = QStringLiteral("Kopia bazy danych: wybierz bazę.");
        return false;
    }
    if (AZipFile.trimmed().isEmpty()) {
        AError = QStringLiteral("Kopia bazy danych: podaj plik kopii.");
        return false;
    }
    const QString caption = QStringLiteral("Kopia bazy danych");
    TDbServerInfo info;
    if (!CheckZipServerLocal(AParams, caption, info, AError))
        return false;
    const QString zip = AZipFile.trimmed();
    try {
        PrepareServerBackupFolder(QFileInfo(zip).absolutePath(), info.ServiceAccount);
    } catch (const Exception& e) {
        AError = QStringLiteral("Kopia bazy danych: nie można przygotować katalogu kopii ") + e.Message();
        return false;
    }
    // Takes the ZIP's name, so "baza_20240305_140709.zip" goes through "baza_20240305_140709.bak"
    // in the work folder, and the time stays visible in the name of the packed file.
    const QString bak = QDir(BackupWorkFolder()).filePath(FbChangeExtension(QFileInfo(zip).fileName(), QStringLiteral(".bak")));
    bool ok = TDbMaintenance::Backup(AParams, bak, false, AError);
    if (ok) {
        try {
            ZipBakFile(zip, bak);
        } catch (const Exception& e) {
            AError = QStringLiteral("Kopia bazy danych: nie można spakować kopii do pliku ZIP: ") + e.Message();
            ok = false;
        }
    }
    // Runs after a failed backup as well, because the server may have written part of the file
    // before it stopped.
    DeleteServerBakQuietly(AParams, bak);
    return ok;
}

TDbRestoreResult TDbFileBackup::RestoreFromZip(const TDbConnectionParams& AParams, const QString& ABackupFile,
                                               const QString& ASafetyDirectory, const TDbMaintenanceProgress& AProgress)
{
    TDbRestoreResult r;
    // Put before the errors that come before TDbMaintenance::Restore is called, while the database
    // is still untouched. After that call the message is the one the restore itself gives.
    const QString notStarted = QStringLiteral("Odtworzenie nie zostało rozpoczęte - dane bez zmian. ");
    const QString backup = ABackupFile.trimmed();
    if (backup.isEmpty()) {
        r.Message = QStringLiteral("Odtworzenie bazy danych: wybierz plik kopii.");
        return r;
    }
    TDbServerInfo info;
    QString err;
    if (!CheckZipServerLocal(AParams, QStringLiteral("Odtworzenie bazy danych"), info, err)) {
        r.Message = notStarted + err;
        return r;
    }
    const QString safetyFolder = NormalizeBackupDirectory(ASafetyDirectory);
    try {
        PrepareServerBackupFolder(safetyFolder, info.ServiceAccount);
    } catch (const Exception& e) {
        r.Message = notStarted + QStringLiteral("Nie można przygotować katalogu kopii ") + e.Message();
        return r;
    }
    QString source = backup;
    QString workCopy;
    const bool isZip = backup.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    // The server is always given a file on this computer: a ZIP has to be unpacked and a file on a
    // network share is copied over first. A local file that is no ZIP goes to the server directly,
    // and workCopy stays empty, so the user's file is not deleted afterwards.
    if (isZip || IsNetworkPath(backup)) {
        if (AProgress)
            AProgress(isZip ? QStringLiteral("Rozpakowywanie kopii...") : QStringLiteral("Kopiowanie pliku kopii z dysku sieciowego..."));
        // "baza.zip" becomes "baza.odtwarzana.bak". The extra part keeps the work copy apart from
        // a "baza.bak" that a backup may be using in the same folder.
        workCopy = QDir(BackupWorkFolder()).filePath(FbChangeExtension(FbFileNameOf(backup), QString())
                                                     + QStringLiteral(".odtwarzana.bak"));
        try {
            if (isZip) {
                if (!ExtractBakFromZip(backup, workCopy, err)) {
                    FbRemoveQuietly(workCopy);
                    r.Message = notStarted + err;
                    return r;
                }
            } else {
                FbCopyFileChecked(backup, workCopy);
            }
        } catch (const std::exception& e) {
            FbRemoveQuietly(workCopy);
            r.Message = notStarted + QStringLiteral("Nie można ") + (isZip ? QStringLiteral("rozpakować") : QStringLiteral("skopiować"))
                        + QStringLiteral(" kopii: ") + FbMessageOf(e);
            return r;
        }
        source = workCopy;
    }
    // The safety copy is directed to the work folder as a .bak first; it is packed into the user's
    // folder below. The assignment replaces the whole result, so nothing put into r earlier
    // survives.
    r = TDbMaintenance::Restore(AParams, source, BackupWorkFolder(), AProgress);
    if (!workCopy.isEmpty()) {
        FbRemoveQuietly(workCopy);
        // The message may name the work copy, which no longer exists, so the user is shown the
        // file that was chosen.
        r.Message = FbReplaceAll(r.Message, workCopy, backup);
    }
    // Doesn't depend on r.Success: after a failed restore the safety copy is needed all the more.
    if (!r.SafetyBackupFile.isEmpty() && QFileInfo::exists(r.SafetyBackupFile)) {
        const QString bak = r.SafetyBackupFile;
        const QString zip = QDir(safetyFolder).filePath(FbChangeExtension(FbFileNameOf(bak), QStringLiteral(".zip")));
        try {
            // The .bak goes only after ZipBakFile has checked the archive. If packing fails, the
            // .bak stays, SafetyBackupFile still names it, and the restore keeps its own outcome
            // with just a note added to the message.
            ZipBakFile(zip, bak);
            DeleteServerBakQuietly(AParams, bak);
            r.Message = FbReplaceAll(r.Message, bak, zip);
            r.SafetyBackupFile = zip;
        } catch (const Exception& e) {
            r.Message += QStringLiteral(" Kopii bezpieczeństwa nie spakowano do ZIP: ") + e.Message();
        }
    }
    return r;
}
