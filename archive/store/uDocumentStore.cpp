/*
 * Keeps document files under one root folder and answers questions about them. A caller builds a
 * relative path with RelativePathFor, and the other operations turn such a path into a full one
 * through FullPath, which refuses anything that could leave the root. Put copies a file to a
 * temporary name beside its destination, hashes the copy, makes it read-only and only then moves
 * it to its final name. Check hashes a stored file again and compares it with the expected
 * SHA-256, while ExportZip packs the files with a CSV index. The only state is the root path, so
 * whatever is known about a file comes from the disk at the time of the call.
 */
#include "archive/store/uDocumentStore.h"

#include "db/uAppDataDirectory.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The store reads documents of any size it was given; the caps are the service's.
constexpr qint64 StoreNoCap = std::numeric_limits<qint64>::max();

// The POSIX calls below need the name as bytes. The returned array is a temporary that lives until
// the end of the full expression, so its constData() may be passed straight into a call but not
// kept in a variable.
QByteArray StorePath(const QString& APath) { return QFile::encodeName(APath); }

// The opening words of this message matter: Put looks for "Nieprawidłowa ścieżka" to tell a
// refused path from a failed write. MakeFolders uses the same wording for the same reason, so
// change all three together.
[[noreturn]] void StoreRefusePath(const QString& ARelativePath)
{
    throw EDocumentError(Format(QStringLiteral("Nieprawidłowa ścieżka pliku dokumentu: %s"), ARelativePath));
}

// lstat looks at the entry itself, where stat would follow the link and describe its target. A
// path that cannot be examined counts as no link.
bool StoreIsLink(const QString& APath)
{
    struct stat st {};
    return ::lstat(StorePath(APath).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Because lstat does not follow links, a link whose target is gone still counts as an existing
// entry. The name is taken, even though opening it would fail.
bool StoreEntryExists(const QString& APath)
{
    struct stat st {};
    return ::lstat(StorePath(APath).constData(), &st) == 0;
}

// Quotes a field only when it holds the separator, a quote or a line break, and doubles the quotes
// inside. For example a"b becomes "a""b", while plain text is returned unchanged.
QString StoreCsvField(const QString& AValue)
{
    if (!AValue.contains(QLatin1Char(';')) && !AValue.contains(QLatin1Char('"')) && !AValue.contains(QLatin1Char('\r'))
        && !AValue.contains(QLatin1Char('\n')))
        return AValue;
    QString quoted = AValue;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Typed or file-borne text that a spreadsheet would run as a formula gets a leading apostrophe.
QString StoreCsvText(const QString& AValue)
{
    // Only the first character decides: "=1+2" becomes "'=1+2", but "FV-7" stays as it is. The
    // apostrophe is added before the quoting, so it ends up inside the quotes when the field also
    // needs them.
    static const QString formulaStarts = QStringLiteral("=+-@");
    const QString safe = !AValue.isEmpty() && formulaStarts.contains(AValue.front()) ? QLatin1Char('\'') + AValue : AValue;
    return StoreCsvField(safe);
}

// Moves the verified copy to its name without ever replacing a file there; false when one is there.
bool StoreMoveNoReplace(const QString& AFrom, const QString& ATo)
{
    // RENAME_NOREPLACE makes the test for an existing name and the move one atomic step. Checking
    // first and renaming afterwards would leave a gap in which another workstation's file could be
    // overwritten.
    if (::renameat2(AT_FDCWD, StorePath(AFrom).constData(), AT_FDCWD, StorePath(ATo).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // These three codes mean that the kernel or the file system does not support the flag, so the
    // hard link below is tried. Any other error is a real failure and is raised.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw EDocumentError(SystemErrorText(errno));
    // File systems without the flag: a hard link fails on an existing name too.
    if (::link(StorePath(AFrom).constData(), StorePath(ATo).constData()) != 0) {
        if (errno == EEXIST)
            return false;
        throw EDocumentError(SystemErrorText(errno));
    }
    ::unlink(StorePath(AFrom).constData());
    // After the link call both names point at the same file, so removing the old name completes
    // the move without touching the content.
    return true;
}

} // namespace

QString DocumentStoredName(const QString& AName)
{
    QString name = AName;
    // The controls that reorder text ("faktura\u202Efdp.exe" shown as "fakturaexe.pdf") never reach a name.
    name.removeIf([](QChar c) {
        // The tested ranges are the Unicode embedding and override controls, the isolates and the
        // single direction marks. Ordinary letters of right-to-left scripts are outside them and
        // stay in the name.
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
    });
    return name;
}

QString DocumentFileCheckText(TDocumentFileCheck ACheck)
{
    switch (ACheck) {
    case TDocumentFileCheck::dfcOk:
        return QStringLiteral("w porządku");
    case TDocumentFileCheck::dfcMissing:
        return QStringLiteral("brak pliku");
    case TDocumentFileCheck::dfcChanged:
        // Leaves the switch for the return at the end, so a value outside the enumeration also
        // reads as changed and never as in order.
        break;
    }
    return QStringLiteral("plik zmieniony");
}

TDocumentStore::TDocumentStore(const QString& ARoot)
{
    QString root = ARoot.trimmed();
    // FullPath adds its own "/" after the root, so trailing separators go: "/srv/dok//" becomes
    // "/srv/dok". The size condition keeps a lone "/" from being cut down to an empty string,
    // which would be reported as a missing setting.
    while (root.size() > 1 && (root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\'))))
        root.chop(1);
    if (root.isEmpty())
        throw EDocumentError(QStringLiteral("Nie ustawiono folderu dokumentów."));
    FRoot = root;
}

// Reads the file block by block, so memory use stays at one block whatever the file size. The
// result is 64 lowercase hex digits; Put and Check compare it without regard to case, so a hash
// stored in capitals matches too.
QString TDocumentStore::FileSha256(const QString& APath)
{
    // Builds the exception without throwing it, so each place below throws it itself. The text
    // names the file without its folder.
    const auto fail = [&APath](const QString& AReason) {
        return EDocumentError(Format(QStringLiteral("Nie można odczytać pliku %s: %s"), QFileInfo(APath).fileName(), AReason));
    };
    // Only a regular file is read: a FIFO or a device put in a document's place never hangs the check.
    std::unique_ptr<TOutsideFileStream> file;
    try {
        file = std::make_unique<TOutsideFileStream>(APath, StoreNoCap);
    } catch (const EOutsideFileError& e) {
        throw fail(e.Reason());
    }
    // OpenSSL's digest uses the processor's SHA instructions; the scans are megabytes each.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw fail(QStringLiteral("SHA-256 niedostępny"));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        qint64 n = 0;
        try {
            n = file->Read(block.data(), block.size());
        } catch (const EOutsideFileError& e) {
            throw fail(e.Reason());
        }
        // A read of zero bytes marks the end of the file. An empty file therefore leaves at once
        // and gets the SHA-256 of no data, not an error.
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), block.constData(), static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

// The tests run from the simplest to the one that needs the folder to exist, so the user reads the
// first cause and not one of its consequences. The result is derived from AReason being empty,
// which is why success has to clear any text the caller left there.
bool TDocumentStore::CheckFolder(const QString& AFolder, QString& AReason)
{
    const QString folder = AFolder.trimmed();
    if (folder.isEmpty())
        AReason = QStringLiteral("Podaj folder dokumentów.");
    else if (!QDir::isAbsolutePath(folder))
        AReason = Format(QStringLiteral("Folder dokumentów %s musi być pełną ścieżką (dysk albo udział sieciowy)."), folder);
    else if (!QFileInfo(folder).isDir())
        AReason = Format(QStringLiteral("Folder dokumentów %s nie istnieje."), folder);
    else if (!IsFolderWritable(folder))
        AReason = Format(QStringLiteral("Brak prawa zapisu w folderze dokumentów %s."), folder);
    else
        AReason.clear();
    return AReason.isEmpty();
}

// Turns a name of unknown origin into a single path component of at most 100 characters that is
// never empty. RelativePathFor passes both the NIP and the file name through it, so neither can
// add a folder level.
QString TDocumentStore::SafeFileName(const QString& AFileName)
{
    QString name = AFileName.trimmed();
    // Cuts after the last separator of either kind or a colon, so "C:\skany\fv.pdf" becomes
    // "fv.pdf" on Linux too, where "\" is an ordinary character in a name.
    const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':'))});
    if (cut >= 0)
        name = name.mid(cut + 1);
    name = DocumentStoredName(name);
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar& c : name)
        if (c.unicode() <= 31 || forbidden.contains(c))
            c = QLatin1Char('_');
    // Trimmed a second time because removing the folder part or the direction controls can expose
    // new spaces at the ends. A name with nothing left gets a fixed replacement.
    name = name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("dokument");
    if (name.size() > 100) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // An extension counts only when it is at most 10 characters long with its dot. A
        // 120-character name ending in ".pdf" keeps its first 96 characters plus ".pdf", which
        // makes 100; with a longer tail the name is simply cut at 100.
        const QString extension = dot >= 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
        name = name.left(100 - extension.size()).trimmed() + extension;
    }
    return name;
}

void TDocumentStore::SetReadOnly(const QString& APath, bool AReadOnly)
{
    // Through a descriptor that refuses links, so a link cannot redirect the change.
    const int fd = ::open(StorePath(APath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not an error here, so callers need not check for it first. A symbolic
        // link makes open fail with a different code and is reported.
        if (errno == ENOENT)
            return;
        throw EDocumentError(Format(QStringLiteral("Nie można zmienić atrybutów pliku %s: %s"), QFileInfo(APath).fileName(), SystemErrorText(errno)));
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else {
        const mode_t mode = st.st_mode & 07777;
        // Read-only clears the write bits of the owner, group and others, so 0644 becomes 0444.
        // The way back gives the write bit to the owner alone, so 0600 survives a round trip but
        // 0664 would come back as 0644.
        const mode_t wanted = AReadOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
        if (wanted != mode && ::fchmod(fd, wanted) != 0)
            error = errno;
    }
    ::close(fd);
    if (error != 0)
        throw EDocumentError(Format(QStringLiteral("Nie można zmienić atrybutów pliku %s: %s"), QFileInfo(APath).fileName(), SystemErrorText(error)));
}

bool TDocumentStore::IsReadOnly(const QString& APath)
{
    struct stat st {};
    // Read-only means that nobody has a write bit, which is exactly what SetReadOnly leaves
    // behind. A file that cannot be examined is reported as not read-only.
    return ::stat(StorePath(APath).constData(), &st) == 0 && (st.st_mode & 0222) == 0;
}

// For an empty NIP, 2 March 2026, a hash starting ABCDEF12 and "faktura.pdf" the result is
// "bez-NIP/2026/03/2026-03-02_abcdef12_faktura.pdf". The piece of the hash keeps two different
// files of the same name and day apart.
QString TDocumentStore::RelativePathFor(const QString& ANip, TDateTime AAddedAt, const QString& ASha256, const QString& AFileName)
{
    const QString nip = ANip.trimmed();
    const QDate day = ToQDate(AAddedAt);
    return SafeFileName(nip.isEmpty() ? QStringLiteral("bez-NIP") : nip) + QLatin1Char('/') + day.toString(QStringLiteral("yyyy"))
        + QLatin1Char('/') + day.toString(QStringLiteral("MM")) + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd"))
        + QLatin1Char('_') + ASha256.left(8).toLower() + QLatin1Char('_') + SafeFileName(AFileName);
}

// Qt returns an empty string here when the root does not exist. FullPath then skips its walk over
// the links, and MakeFolders raises an error.
QString TDocumentStore::CanonicalRoot() const { return QFileInfo(FRoot).canonicalFilePath(); }

QString TDocumentStore::FullPath(const QString& ARelativePath) const
{
    QString relative = ARelativePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString trimmed = relative.trimmed();
    // Only a component ".." leads out; "faktura..pdf" is a name like any other.
    const QStringList parts = trimmed.split(QLatin1Char('/'));
    // Refuses an empty path, an absolute one, one with a drive letter such as "C:x", and any ".."
    // component. "2026/../x.pdf" is refused although it would stay below the root.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('/')) || (trimmed.size() >= 2 && trimmed.at(1) == QLatin1Char(':'))
        || std::any_of(parts.cbegin(), parts.cend(), [](const QString& APart) { return APart.trimmed() == QLatin1String(".."); }))
        StoreRefusePath(ARelativePath);
    // Every level that exists must be a real folder (the last a real file): a link could lead out of the root.
    const QString root = CanonicalRoot();
    if (!root.isEmpty()) {
        // The walk starts at the resolved root, so the root itself may be reached through a link;
        // only the levels below it may not be links.
        QString current = root;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            current += QLatin1Char('/') + part;
            if (StoreIsLink(current))
                StoreRefusePath(ARelativePath);
            // Below the first missing level nothing can exist, so no link can be hidden there and
            // the walk may stop. Put depends on this, as its folders may not exist yet.
            if (!StoreEntryExists(current))
                break;
        }
    }
    return FRoot + QLatin1Char('/') + relative;
}

void TDocumentStore::MakeFolders(const QString& AFolder) const
{
    const QString root = CanonicalRoot();
    if (root.isEmpty())
        throw EDocumentError(Format(QStringLiteral("Folder dokumentów %s nie istnieje."), FRoot));
    // Both paths are cleaned first, so the length of the root matches the start of the folder
    // path. With root "/srv/dok" and folder "/srv/dok/bez-NIP/2026/03" this leaves
    // "/bez-NIP/2026/03", which takes three steps below.
    const QString below = QDir::cleanPath(AFolder).mid(QDir::cleanPath(FRoot).size());
    QString current = root;
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        // An existing name is fine, since another workstation may be creating the same month's
        // folder at this moment. What stands under that name is checked next.
        if (::mkdir(StorePath(current).constData(), 0777) != 0 && errno != EEXIST)
            throw EDocumentError(SystemErrorText(errno));
        struct stat st {};
        // mkdir reports EEXIST for a file or a link as well, so each level has to prove itself a
        // real folder before the next one is created inside it.
        if (::lstat(StorePath(current).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw EDocumentError(Format(QStringLiteral("Nieprawidłowa ścieżka pliku dokumentu: %s"), current.mid(root.size() + 1)));
    }
}

bool TDocumentStore::Put(const QString& ASourceFile, const QString& ARelativePath, const QString& ASha256)
{
    const QString full = FullPath(ARelativePath);
    const QString sourceName = QFileInfo(ASourceFile).fileName();
    // Settles the case of a name already taken: the same content returns false as Put's result,
    // and different content raises an error. The existing file is only read.
    const auto sameContent = [&]() {
        if (FileSha256(full).compare(ASha256, Qt::CaseInsensitive) != 0)
            throw EDocumentError(Format(QStringLiteral("W folderze dokumentów jest już inny plik %s."), ARelativePath));
        return false;
    };
    if (StoreEntryExists(full))
        return sameContent();

    QString temporary;
    const auto dropTemporary = [&temporary]() {
        if (!temporary.isEmpty()) {
            ::unlink(StorePath(temporary).constData());
            temporary.clear();
        }
    };
    try {
        // Must come before the temporary file, which is created in the same folder as the final
        // name. A rename or a hard link works only within one file system, so a copy in the
        // system's temporary folder might not be movable.
        MakeFolders(QFileInfo(full).path());
        std::unique_ptr<TOutsideFileStream> source;
        try {
            source = std::make_unique<TOutsideFileStream>(ASourceFile, StoreNoCap);
        } catch (const EOutsideFileError& e) {
            throw EDocumentError(e.Reason());
        }
        {
            QTemporaryFile copy(QFileInfo(full).path() + QStringLiteral("/.kopia-XXXXXX.tmp"));
            // The copy must outlive this object, which is destroyed at the end of the block. From
            // here on dropTemporary is responsible for deleting it.
            copy.setAutoRemove(false);
            if (!copy.open())
                throw EDocumentError(DeviceErrorText(copy));
            // Recorded as soon as the file exists, so that a failure in any later step finds the
            // name and removes the copy.
            temporary = copy.fileName();
            // Private to the user, as every file the program writes, whatever the umask.
            if (::fchmod(copy.handle(), 0600) != 0)
                throw EDocumentError(SystemErrorText(errno));
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (;;) {
                qint64 n = 0;
                try {
                    n = source->Read(block.data(), block.size());
                } catch (const EOutsideFileError& e) {
                    throw EDocumentError(e.Reason());
                }
                if (n == 0)
                    break;
                if (copy.write(block.constData(), n) != n)
                    throw EDocumentError(DeviceErrorText(copy));
            }
            // flush empties Qt's buffer and fsync asks the system to put the data on the disk.
            // Both come before the copy is hashed and gets its final name.
            if (!copy.flush() || ::fsync(copy.handle()) != 0)
                throw EDocumentError(DeviceErrorText(copy));
        }
    } catch (const EDocumentError& e) {
        dropTemporary();
        // A refusal from MakeFolders is passed on as it is, because the problem is the path and
        // not the writing. Other errors are wrapped with the name of the source file.
        if (e.Message().startsWith(QLatin1String("Nieprawidłowa ścieżka")))
            throw;
        throw EDocumentError(Format(QStringLiteral("Nie można zapisać pliku %s w folderze dokumentów: %s"), sourceName, e.Message()));
    }
    try {
        // The hash is taken from the copy read back, and compared with the one the caller
        // supplied. This catches a faulty copy as well as a source that changed after the caller
        // hashed it.
        if (FileSha256(temporary).compare(ASha256, Qt::CaseInsensitive) != 0)
            throw EDocumentError(Format(QStringLiteral("Kopia pliku %s w folderze dokumentów różni się od oryginału - plik nie został dodany."), sourceName));
        // Done while the file still has its temporary name, so it never appears under its final
        // name in a writable state.
        SetReadOnly(temporary, true);
        bool moved = false;
        try {
            moved = StoreMoveNoReplace(temporary, full);
        } catch (const EDocumentError& e) {
            throw EDocumentError(Format(QStringLiteral("Nie można zapisać pliku %s w folderze dokumentów: %s"), sourceName, e.Message()));
        }
        if (!moved) {
            // Another workstation stored it meanwhile.
            dropTemporary();
            return sameContent();
        }
        // The temporary name no longer exists after the move, so there is nothing left to clean up
        // under it.
        temporary.clear();
    } catch (...) {
        dropTemporary();
        throw;
    }
    return true;
}

// A file that is already gone counts as removed, also when it vanishes between the test and the
// unlink. Deleting a name needs write permission on the folder and not on the file, so the
// read-only mode need not be lifted. The year and month folders stay even when they become empty.
void TDocumentStore::Remove(const QString& ARelativePath)
{
    const QString full = FullPath(ARelativePath);
    if (!StoreEntryExists(full))
        return;
    if (::unlink(StorePath(full).constData()) != 0 && errno != ENOENT)
        throw EDocumentError(Format(QStringLiteral("Nie można usunąć pliku %s z folderu dokumentów: %s"), ARelativePath, SystemErrorText(errno)));
}

TDocumentFileCheck TDocumentStore::Check(const QString& ARelativePath, const QString& ASha256) const
{
    // A row whose path was tampered with or whose file was replaced by a link is that row's fault: it reads as
    // changed, and the other rows are checked on.
    QString full;
    try {
        full = FullPath(ARelativePath);
    } catch (const EDocumentError&) {
        return TDocumentFileCheck::dfcChanged;
    }
    if (!StoreEntryExists(full))
        return TDocumentFileCheck::dfcMissing;
    try {
        return FileSha256(full).compare(ASha256, Qt::CaseInsensitive) == 0 ? TDocumentFileCheck::dfcOk : TDocumentFileCheck::dfcChanged;
    } catch (const EDocumentError&) {
        // A file that exists but cannot be read is reported as changed, so dfcMissing is left for
        // a name with nothing behind it.
        return TDocumentFileCheck::dfcChanged;
    }
}

int TDocumentStore::ExportZip(const TArchiveDocuments& ADocuments, const QString& AZipFile, int& AMissing) const
{
    AMissing = 0;
    int added = 0;
    try {
        const QString target = QFileInfo(AZipFile).absoluteFilePath();
        if (!QDir().mkpath(QFileInfo(target).path()))
            throw EDocumentError(Format(QStringLiteral("Nie można utworzyć folderu %s."), QFileInfo(target).path()));
        TZipWriter zip(target);
        QString csv = QStringLiteral("Id;Plik;Ścieżka;Skrót SHA-256;Rozmiar (B);Stan;Rodzaj;Numer;Data dokumentu;NIP kontrahenta;"
                                     "Kontrahent;Kwota brutto;Waluta;Dodano;Dodał;Uwagi;W kopii\r\n");
        for (const TArchiveDocument& d : ADocuments) {
            const QString full = FullPath(d.RelativePath);
            // Only a regular file is packed. A folder under that name counts as missing, yet its
            // document still gets a row in the index.
            const bool present = QFileInfo(full).isFile();
            if (present) {
                QString entry = d.RelativePath;
                entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
                zip.AddFile(entry, full);
                ++added;
            } else {
                ++AMissing;
            }
            // The order has to follow the header line above, 17 fields in both. Free text goes
            // through StoreCsvText, while the path is only quoted, so that it stays equal to the
            // entry name in the ZIP.
            const QStringList columns = {
                QString::number(d.Id),
                StoreCsvText(d.FileName),
                StoreCsvField(d.RelativePath),
                d.Sha256,
                QString::number(d.Size),
                DocumentStateText(d.State),
                DocumentKindText(d.Kind),
                StoreCsvText(d.Number),
                d.DocumentDate != 0 ? ToQDate(d.DocumentDate).toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                d.ContractorNip,
                StoreCsvText(d.ContractorName),
                d.HasAmount ? FormatCurr(QStringLiteral("0.00"), d.GrossAmount) : QString(),
                d.CurrencyCode,
                d.AddedAt != 0 ? ToQDateTime(d.AddedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(),
                StoreCsvText(d.AddedBy),
                StoreCsvText(d.Notes),
                present ? QStringLiteral("tak") : QStringLiteral("brak pliku"),
            };
            csv += columns.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
        // The three leading bytes are the UTF-8 byte order mark, by which spreadsheets recognise
        // the encoding of the Polish letters. The index goes in last because its rows are complete
        // only after the loop.
        zip.AddData(QStringLiteral("dokumenty.csv"), QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
        zip.Close();
    } catch (const std::exception& e) {
        throw EDocumentError(Format(QStringLiteral("Nie można zapisać kopii plików %s: %s"), QFileInfo(AZipFile).fileName(),
                                    QString::fromUtf8(e.what())));
    }
    return added;
}
