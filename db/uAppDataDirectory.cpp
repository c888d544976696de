/*
 * Decides in which folder the program's data files live and moves them there with private
 * permissions. The path functions first look for a folder set for the running program, then ask
 * whether the copy is installed, and choose between the common data root and the executable's
 * folder. AppDataFilePath also brings an old file over from beside the executable on first use,
 * while FindAppDataFile only looks. The two settable folders share one mutex; the installed
 * decision for the running program is made once and cached.
 */
#include "db/uAppDataDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Function-local statics are built on first use, so the setters and getters also work during the
// start-up of other static objects. The two folder references below may be touched only while this
// lock is held.
QMutex& AppDataOverrideLock()
{
    static QMutex lock;
    return lock;
}

QString& AppDataOverrideFolder()
{
    static QString folder;
    return folder;
}

QString& AppDataRunningOverride()
{
    static QString folder;
    return folder;
}

// The data folder set for the running program (tests), or empty.
QString AppDataRunningFolder(const QString& AExeFileName)
{
    // A named executable ignores the override, which belongs to the running program alone.
    if (!AExeFileName.isEmpty())
        return QString();
    QMutexLocker locker(&AppDataOverrideLock());
    return AppDataRunningOverride();
}

// Installed-copy decision for the running program: 0 not yet known, 1 no, 2 yes.
std::atomic<int> GAppDataInstalledCache{0};

QString AppDataRunningExe()
{
    // Qt knows the path only once the application object exists; before that the link in /proc is
    // read directly.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString AppDataExePath(const QString& AExeFileName)
{
    return AExeFileName.isEmpty() ? AppDataRunningExe() : AExeFileName;
}

bool AppDataInstalledRule(const QString& AExeFileName)
{
    if (!AExeFileName.isEmpty())
        return IsInstalledCopy(ExeFolder(AExeFileName));
    // Two threads may both find 0 and work out the answer, which does no harm as they store the
    // same kind of result. The cache spares later calls the probe file of IsFolderWritable, but a
    // change of permissions while the program runs goes unnoticed.
    int state = GAppDataInstalledCache.load();
    if (state == 0) {
        state = IsInstalledCopy(ExeFolder()) ? 2 : 1;
        GAppDataInstalledCache.store(state);
    }
    return state == 2;
}

// Avoids a double slash when the folder already ends in one, as the root "/" does.
QString AppDataJoin(const QString& AFolder, const QString& AName)
{
    return AFolder.endsWith(QLatin1Char('/')) ? AFolder + AName : AFolder + QLatin1Char('/') + AName;
}

QByteArray AppDataNative(const QString& APath)
{
    return QFile::encodeName(APath);
}

} // namespace

bool CopyFilePrivateNoOverwrite(const QString& ASource, const QString& ATarget)
{
    QFile src(ASource);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    // The temporary file lies in the target's folder because a hard link cannot cross file
    // systems. The random name keeps two copies running at once apart.
    const QString tmp = ATarget + QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray tmpName = AppDataNative(tmp);
    // O_EXCL refuses a name that already exists, and mode 0600 applies from the first moment, so
    // the contents are never readable by others, even while copying.
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const qint64 n = src.read(buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        qint64 done = 0;
        // write may take fewer bytes than asked: if 65536 are read and 40000 written, the next
        // round sends the remaining 25536. An interrupted call is simply repeated.
        while (done < n) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // The data must reach the disk before the target name appears, or a crash could leave a
    // complete-looking but empty file. close is checked too, as some file systems report write
    // errors only there.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    // link fails when the target exists, where rename would replace it. The temporary name is
    // removed either way; after a success the data lives on under the target's name.
    if (ok && ::link(tmpName.constData(), AppDataNative(ATarget).constData()) != 0)
        ok = false;
    ::unlink(tmpName.constData());
    return ok;
}

void SetCommonAppDataFolder(const QString& AFolder)
{
    QMutexLocker locker(&AppDataOverrideLock());
    AppDataOverrideFolder() = AFolder;
}

void SetAppDataDirectory(const QString& AFolder)
{
    QMutexLocker locker(&AppDataOverrideLock());
    AppDataRunningOverride() = AFolder;
}

QString CommonDataRoot()
{
    QString base;
    {
        // The folder is copied out under the lock, which is released before Qt is asked for the
        // fallbacks: the user's data folder, then the temporary one.
        QMutexLocker locker(&AppDataOverrideLock());
        base = AppDataOverrideFolder();
    }
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return AppDataJoin(QDir::cleanPath(base), QStringLiteral("QEV Software"));
}

QString ExeFolder(const QString& AExeFileName)
{
    return QFileInfo(AppDataExePath(AExeFileName)).absolutePath();
}

QString ExeBaseName(const QString& AExeFileName)
{
    // Only the last extension is cut: "prog.1.exe" gives "prog.1".
    return QFileInfo(AppDataExePath(AExeFileName)).completeBaseName();
}

QString ProgramDataFolder(const QString& AExeFileName)
{
    return AppDataJoin(CommonDataRoot(), ExeBaseName(AExeFileName));
}

bool IsUnderProgramFiles(const QString& AFolder)
{
    if (AFolder.trimmed().isEmpty())
        return false;
    // Cleaning resolves ".." first, so "/usr/../home/a" is not taken for a folder in /usr. With
    // the added slash "/usr" itself matches "/usr/", while "/usrlocal" does not.
    QString folder = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const QLatin1String root : {QLatin1String("/usr/"), QLatin1String("/opt/")}) {
        if (folder.startsWith(root))
            return true;
    }
    return false;
}

bool IsFolderWritable(const QString& AFolder)
{
    if (AFolder.trimmed().isEmpty() || !QFileInfo(AFolder).isDir())
        return false;
    // Creating a real file also covers read-only mounts and access lists, which permission bits do
    // not show. The random name and O_EXCL keep existing files out of it.
    const QString probe = AppDataJoin(AFolder, QStringLiteral("~qev-zapis-")
                                                   + QUuid::createUuid().toString(QUuid::WithBraces)
                                                   + QStringLiteral(".tmp"));
    const QByteArray name = AppDataNative(probe);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.constData());
    return true;
}

bool IsInstalledCopy(const QString& AExeFolder)
{
    const QDir dir(AExeFolder);
    // An empty name must be excluded, since QDir would take it for the current directory and
    // search there.
    if (!AExeFolder.isEmpty()
        && !dir.entryList({QStringLiteral("unins*.exe")}, QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        return true;
    if (IsUnderProgramFiles(AExeFolder))
        return true;
    // An existing folder that cannot be written to counts as installed, because data could not be
    // kept beside the program. A folder that does not exist does not count.
    return QFileInfo(AExeFolder).isDir() && !IsFolderWritable(AExeFolder);
}

QString AppDataDirectory(const QString& AExeFileName)
{
    const QString set = AppDataRunningFolder(AExeFileName);
    if (!set.isEmpty())
        return set;
    return AppDataInstalledRule(AExeFileName) ? ProgramDataFolder(AExeFileName) : ExeFolder(AExeFileName);
}

QString AppDataFilePath(const QString& AFileName, const QString& AExeFileName)
{
    const QString set = AppDataRunningFolder(AExeFileName);
    if (!set.isEmpty())
        return AppDataJoin(set, AFileName);
    const QString oldPath = AppDataJoin(ExeFolder(AExeFileName), AFileName);
    if (!AppDataInstalledRule(AExeFileName))
        return oldPath;
    const QString newPath = AppDataJoin(ProgramDataFolder(AExeFileName), AFileName);
    // The old file is copied only while the new one is missing, so later changes in the new place
    // are never overwritten. If neither exists, the new path is returned without its folder being
    // created.
    if (!QFileInfo::exists(newPath) && QFileInfo(oldPath).isFile()) {
        const bool copied = ForcePrivateDirectories(QFileInfo(newPath).absolutePath())
                            && CopyFilePrivateNoOverwrite(oldPath, newPath);
        // A failed copy can mean that another process made the new file in the meantime, and then
        // that one is used. Otherwise the old path is returned, so the existing data stays
        // reachable.
        if (!copied && !QFileInfo::exists(newPath))
            return oldPath;
    }
    return newPath;
}

QString FindAppDataFile(const QString& AFileName, const QString& AExeFileName)
{
    const QString set = AppDataRunningFolder(AExeFileName);
    if (!set.isEmpty())
        return QFileInfo(AppDataJoin(set, AFileName)).isFile() ? AppDataJoin(set, AFileName) : QString();
    // The new place is looked at first, so a file already brought over wins over the old one
    // beside the executable. Nothing is copied or created, and an empty string means not found.
    if (AppDataInstalledRule(AExeFileName)) {
        const QString newPath = AppDataJoin(ProgramDataFolder(AExeFileName), AFileName);
        if (QFileInfo(newPath).isFile())
            return newPath;
    }
    const QString oldPath = AppDataJoin(ExeFolder(AExeFileName), AFileName);
    return QFileInfo(oldPath).isFile() ? oldPath : QString();
}

QString UninstallKeyOf(const QString& AAppId)
{
    QString id = AAppId.trimmed();
    // "abc" becomes "{abc}" and the key ends in "{abc}_is1"; an identifier that already starts
    // with a brace is used as it is.
    if (!id.startsWith(QLatin1Char('{')))
        id = QLatin1Char('{') + id + QLatin1Char('}');
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + id + QStringLiteral("_is1");
}

QStringList InstallLocations(const QString& AAppId)
{
    Q_UNUSED(AAppId);
    return {};
}

bool ForcePrivateDirectories(const QString& AFolder)
{
    if (AFolder.trimmed().isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
    // A folder that already exists keeps its permissions; only folders made below become private.
    if (QFileInfo(folder).isDir())
        return true;
    QStringList missing;
    QString current = folder;
    // Climbs to the nearest existing ancestor. With only /a present, /a/b/c gives the list /a/b,
    // /a/b/c, parents first, as mkdir needs them. The root is its own parent, which ends the
    // climb.
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& path : std::as_const(missing)) {
        const QByteArray name = AppDataNative(path);
        // EEXIST means that someone else created the path since the climb, which is accepted
        // without changing its mode. If it is a file and not a folder, the next mkdir or the final
        // isDir reports it.
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700); // whatever the umask says
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

bool MakeFilePrivate(const QString& AFileName)
{
    return ::chmod(AppDataNative(AFileName).constData(), 0600) == 0;
}
