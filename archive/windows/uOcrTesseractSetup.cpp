/*
 * Installs a Tesseract package so that the folder in use changes only after the new copy has
 * passed its checks. Control runs through Install: it picks a target folder, takes a copy of the
 * package description, downloads into a temporary folder, compares size and digest, unpacks into a
 * staging folder beside the target and swaps the two by renaming. The package description is the
 * one piece of shared state; it sits behind a mutex and is handed out by value. Once the download
 * has begun, a failure first removes the archive and the staging folder and then reaches the
 * caller as an EOcrError.
 */
#include "archive/windows/uOcrTesseractSetup.h"
#include "platform/rtl/LibraryText.h"

#include "db/uAppDataDirectory.h"
#include "ocr/uOcrTesseract.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"
#include "platform/zip/Zip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// A function-local static is built on first use, and C++ makes that thread-safe, so the lock works
// even when another source file's static initialiser asks for the package.
std::mutex& TsPackageLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a reference to the shared object, so a caller must hold TsPackageLock for as long as
// it reads or assigns through it.
TTesseractPackage& TsPackage()
{
    static TTesseractPackage package = TTesseractSetup::DefaultPackage();
    return package;
}

// TargetFolder takes everything before the last separator as the parent, so a trailing one must go
// first: "/opt/tess/" would otherwise give "/opt/tess" as its own parent. The length test keeps a
// lone "/" from becoming empty.
QString TsWithoutSeparator(const QString& APath)
{
    QString path = APath.trimmed();
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

// The first 8 of 32 hexadecimal digits; enough to keep the staging and aside folders of separate
// runs apart.
QString TsShortGuid() { return QUuid::createUuid().toString(QUuid::Id128).left(8); }

bool TsLoopbackHost(const QString& AHost)
{
    return AHost == QLatin1String("127.0.0.1") || AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || AHost == QLatin1String("::1");
}

// The hash reads from the open file itself, so a large archive is not loaded into memory whole.
// The digest comes back in lower-case hexadecimal.
QString TsFileSha256(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        throw EOcrError(Format(QStringLiteral("Nie można odczytać pobranego pliku Tesseract: %s"), DeviceErrorText(f)));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        throw EOcrError(Format(QStringLiteral("Nie można odczytać pobranego pliku Tesseract: %s"), DeviceErrorText(f)));
    return QString::fromLatin1(hash.result().toHex());
}

// Judges the raw name before any path is built from it. The test for ".." is broad and also
// refuses a harmless "a..b"; the colon rules out drive prefixes. A link entry is refused because
// later entries could be written through it to a place outside the folder.
bool TsNameAllowed(const TZipEntryInfo& AEntry)
{
    const QString& n = AEntry.Name;
    return !n.isEmpty() && !n.contains(QLatin1String("..")) && !n.startsWith(u'/') && !n.startsWith(u'\\') && !n.contains(u':')
        && !n.contains(u'\\') && !AEntry.IsSymlink;
}

} // namespace

// A megabyte here is 1048576 bytes, so 13107200 bytes read as 12.5.
QString TTesseractPackage::SizeText() const
{
    return FormatFloat(QStringLiteral("0.0"), static_cast<double>(Size) / 1048576.0) + QStringLiteral(" MB");
}

QString TTesseractSetup::DownloadHost() { return QString(); }

TTesseractPackage TTesseractSetup::DefaultPackage()
{
    TTesseractPackage p;
    p.Version = QStringLiteral("5.4.0");
    const QString host = DownloadHost().trimmed();
    // The published archive's size and digest are not known here, so without a host there is no address.
    if (!host.isEmpty())
        p.Url = QStringLiteral("https://") + host + QString::fromLatin1(TesseractPackagePath);
    return p;
}

// The copy is made while the lock is held, so a later SetPackage cannot change what the caller
// got.
TTesseractPackage TTesseractSetup::Package()
{
    std::lock_guard<std::mutex> guard(TsPackageLock());
    return TsPackage();
}

// An Install already under way keeps the copy it took at its start; the new package counts from
// the next call of Package().
void TTesseractSetup::SetPackage(const TTesseractPackage& APackage)
{
    std::lock_guard<std::mutex> guard(TsPackageLock());
    TsPackage() = APackage;
}

QStringList TTesseractSetup::CandidateFolders() { return TTesseractOcrEngine::DownloadFolders(); }

QString TTesseractSetup::TargetFolder() { return TargetFolder(CandidateFolders()); }

// Takes the first candidate that fits, in the order given. Parents are created along the way, so a
// candidate that is then passed over may leave an empty parent behind. With no candidate fitting,
// or an empty list, it throws and names those it tried.
QString TTesseractSetup::TargetFolder(const QStringList& ACandidates)
{
    for (const QString& c : ACandidates) {
        const QString candidate = TsWithoutSeparator(c);
        const int cut = std::max(candidate.lastIndexOf(u'/'), candidate.lastIndexOf(u'\\'));
        // No separator gives -1 and a folder directly under the root, such as "/tess", gives 0;
        // neither leaves a usable parent.
        if (cut <= 0)
            continue;
        const QString parent = candidate.left(cut);
        if (!QDir().mkpath(parent))
            continue;
        // The parent must be writable because Install creates the staging folder next to the
        // target and renames entries in that parent. A candidate that does not exist yet passes on
        // its parent alone.
        if (IsFolderWritable(parent) && (!QFileInfo::exists(candidate) || IsFolderWritable(candidate)))
            return candidate;
    }
    QStringList names;
    for (const QString& c : ACandidates)
        names << TsWithoutSeparator(c);
    throw EOcrError(QStringLiteral("Brak katalogu z prawem zapisu na Tesseract (sprawdzono: ") + names.join(QStringLiteral("; ")) + QStringLiteral(")."));
}

// On failure a partly written AFileName may remain; removing it is up to the caller, as Install
// does.
void TTesseractSetup::HttpDownload(const QString& AUrl, const QString& AFileName, const TTesseractProgressFunc& AProgress)
{
    const QUrl url(AUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    // The address is checked before the file is opened, so a refused one neither creates nor
    // truncates anything.
    if (!url.isValid() || url.host().isEmpty() || !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && TsLoopbackHost(url.host()))))
        throw EOcrError(Format(QStringLiteral("Nieprawidłowy adres pobierania Tesseract (wymagany https://): %s"), AUrl));
    // Set in the progress callback, because a stopped transfer may end in a normal return or in an
    // exception; both paths look here to report a cancellation rather than a network error.
    bool cancelled = false;
    try {
        QFile file(AFileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EOcrError(Format(QStringLiteral("Nie można zapisać pobieranego pliku Tesseract: %s"), DeviceErrorText(file)));
        // The permissions given to open() apply when the file is created; this call also narrows a
        // file that was already there.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        THttpRequest request;
        request.Url = url;
        request.ConnectTimeoutMs = 60000;
        request.ResponseTimeoutMs = 60000;
        // The whole transfer may take long on a slow line; silence for a minute ends it.
        request.DeadlineMs = 60 * 60 * 1000;
        const THttpResponse response = THttpClient::GetToDevice(request, file, [&](qint64 ADone, qint64 ATotal) {
            // Without a progress function the transfer cannot be cancelled.
            if (AProgress && !AProgress(ADone, ATotal)) {
                cancelled = true;
                return false;
            }
            return true;
        });
        // Closing writes out what is still buffered, so the size and digest taken afterwards see
        // the whole file.
        file.close();
        if (cancelled)
            throw EOcrError(QStringLiteral("Pobieranie Tesseract przerwane."));
        if (response.Status != 200)
            throw EOcrError(Format(QStringLiteral("Serwer QEV zwrócił błąd %d przy pobieraniu Tesseract (%s)."), response.Status, AUrl));
    } catch (const EOcrError&) {
        throw;
    } catch (const Exception& e) {
        if (cancelled)
            throw EOcrError(QStringLiteral("Pobieranie Tesseract przerwane."));
        throw EOcrError(Format(QStringLiteral("Nie można pobrać Tesseract z serwera QEV (%s): %s"), url.host(), e.Message()));
    }
}

// Works in two passes: names and declared sizes of all entries are checked before the folder is
// created, so a bad last entry leaves nothing on disk.
void TTesseractSetup::ExtractPackage(const QString& AZipFile, const QString& AFolder)
{
    const TZipReader reader(AZipFile);
    quint64 total = 0;
    for (const TZipEntryInfo& e : reader.Entries()) {
        if (!TsNameAllowed(e))
            throw EOcrError(Format(QStringLiteral("Paczka Tesseract zawiera niedozwoloną ścieżkę %s."), e.Name));
        total += e.Size;
        // Both limits are inclusive: four entries of 512 MiB reach 2048 MiB and pass, and any
        // further non-empty entry is refused. Checking within the loop stops the sum long before
        // it could overflow.
        if (e.Size > static_cast<quint64>(TesseractMaxEntrySize) || total > static_cast<quint64>(TesseractMaxUnpackedSize))
            throw EOcrError(Format(QStringLiteral("Paczka Tesseract zawiera za duży plik %s."), e.Name));
    }
    if (!QDir().mkpath(AFolder))
        throw EOcrError(Format(QStringLiteral("Nie można założyć katalogu %s."), AFolder));
    const QString root = QDir::cleanPath(AFolder);
    for (const TZipEntryInfo& e : reader.Entries()) {
        const QString target = QDir::cleanPath(root + u'/' + e.Name);
        // Compared with the separator added, because "/x/tess2" also starts with "/x/tess". An
        // entry that cleans to the root itself is refused too.
        if (!target.startsWith(root + u'/'))
            throw EOcrError(Format(QStringLiteral("Paczka Tesseract zawiera niedozwoloną ścieżkę %s."), e.Name));
        if (e.IsDirectory) {
            if (!QDir().mkpath(target))
                throw EOcrError(Format(QStringLiteral("Nie można założyć katalogu %s."), target));
            continue;
        }
        // An archive may list a file without an entry for its directory.
        if (!QDir().mkpath(QFileInfo(target).path()))
            throw EOcrError(Format(QStringLiteral("Nie można założyć katalogu %s."), QFileInfo(target).path()));
        // A new file of its own: never one that is already there, never through a link.
        const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Two entries that lead to the same path end here as well, since the second finds the
        // first one's file.
        if (fd < 0)
            throw EOcrError(Format(QStringLiteral("Nie można zapisać pliku %s: %s"), target, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        // The limit is passed on again because the sizes summed above are those the archive
        // declares about itself.
        reader.ExtractToFile(e.Index, target, static_cast<quint64>(TesseractMaxEntrySize));
    }
}

// Does nothing for a blank or missing folder; QDir takes an empty path as the current directory,
// so blank must be turned away first. The result of the removal is ignored, so files that cannot
// be deleted stay without an error.
void TTesseractSetup::DeleteFolderQuietly(const QString& AFolder)
{
    if (!AFolder.trimmed().isEmpty() && QFileInfo(AFolder).isDir())
        QDir(AFolder).removeRecursively();
}

QString TTesseractSetup::Install(const TTesseractProgressFunc& AProgress) { return Install(AProgress, CandidateFolders()); }

// The target is settled before the download, so a machine without a writable folder fails before
// anything is transferred.
QString TTesseractSetup::Install(const TTesseractProgressFunc& AProgress, const QStringList& ACandidates)
{
    const QString target = TargetFolder(ACandidates);
    const TTesseractPackage package = Package();
    if (!package.HasAddress())
        throw EOcrError(QStringLiteral("Na tym systemie Tesseract jest częścią programu - nie ma paczki do pobrania."));
    // The archive waits in a folder private to this user, removed with it.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("QEV-Tesseract-XXXXXX")));
    if (!work.isValid())
        throw EOcrError(Format(QStringLiteral("Nie można zapisać Tesseract: %s"), LibraryErrorText(work.errorString(), QStringLiteral("brak miejsca albo uprawnień w folderze tymczasowym"))));
    const QString archive = work.filePath(QStringLiteral("QEV-Tesseract-") + QUuid::createUuid().toString(QUuid::WithBraces) + QStringLiteral(".zip"));
    // Staging and aside are siblings of the target: rename() works only within one file system,
    // which the temporary folder need not share.
    const QString staging = target + QStringLiteral(".nowy-") + TsShortGuid();
    const QString aside = target + QStringLiteral(".stary-") + TsShortGuid();
    // The aside folder is left out on purpose, since after a failed swap it may hold the only
    // earlier copy.
    const auto cleanUp = [&] {
        QFile::remove(archive);
        DeleteFolderQuietly(staging);
    };
    try {
        HttpDownload(package.Url, archive, AProgress);
        const qint64 size = QFileInfo(archive).size();
        if (size != package.Size)
            throw EOcrError(Format(QStringLiteral("Pobrany plik Tesseract ma %d B zamiast %d B (przerwane pobieranie albo inna wersja na serwerze) - "
                                                  "plik odrzucony, spróbuj ponownie."),
                                   size, package.Size));
        // Ignoring case and outer spaces lets a digest written in capitals match the lower-case
        // one computed here.
        if (TsFileSha256(archive).compare(package.Sha256.trimmed(), Qt::CaseInsensitive) != 0)
            throw EOcrError(QStringLiteral("Skrót SHA-256 pobranego pliku Tesseract nie zgadza się z zapisanym w programie - plik odrzucony."));
        ExtractPackage(archive, staging);
        // These checks look at the staging folder, so a package without its library or language
        // data leaves the installed copy untouched.
        if (TTesseractOcrEngine::FindLibrary(staging).isEmpty())
            throw EOcrError(QStringLiteral("Paczka Tesseract nie zawiera biblioteki libtesseract*.dll."));
        if (!TTesseractOcrEngine::DataLanguages(staging).contains(QStringLiteral("pol"), Qt::CaseInsensitive))
            throw EOcrError(Format(QStringLiteral("Paczka Tesseract nie zawiera danych języka %s."), QStringLiteral("pol")));
        // rename() cannot replace a folder that has content, so an earlier copy must step aside
        // first. For a moment between the two renames nothing stands at the target.
        const bool hadCopy = QFileInfo::exists(target);
        if (hadCopy && ::rename(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()) != 0)
            throw EOcrError(Format(QStringLiteral("Nie można zastąpić Tesseract w %s (pliki są używane) - uruchom program ponownie i pobierz Tesseract "
                                                  "jeszcze raz."),
                                   target));
        if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0) {
            // Read before the next rename, which may overwrite errno.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            // The earlier copy goes back rather than leaving no Tesseract at all.
            if (hadCopy)
                ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(target).constData());
            throw EOcrError(Format(QStringLiteral("Nie można zapisać Tesseract w %s: %s"), target, reason));
        }
        // Deleted only once the new copy is in place; if files remain, the installation still
        // counts as done.
        if (hadCopy)
            DeleteFolderQuietly(aside);
    } catch (const EOcrError&) {
        cleanUp();
        throw;
    } catch (const Exception& e) {
        cleanUp();
        throw EOcrError(QStringLiteral("Nie można zapisać Tesseract: ") + e.Message());
    } catch (const std::exception& e) {
        cleanUp();
        throw EOcrError(QStringLiteral("Nie można zapisać Tesseract: ") + QString::fromLocal8Bit(e.what()));
    }
    cleanUp();
    return target;
}
