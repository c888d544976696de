/*
 * Seals and opens blobs under a key that is loaded from its file for each operation and wiped
 * afterwards. A missing key file is created and then read back, so the file is the source of the
 * key even for the process that has just made it. One mutex covers the path override and the whole
 * read-or-create sequence within the process; between processes, the file system's refusal to link
 * over an existing name decides whose key stays.
 */
#include "platform/crypto/DataProtection.h"
#include "platform/rtl/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kDpMagic[4] = {'Q', 'E', 'V', 'P'};
constexpr int kDpKeySize = 32;
constexpr int kDpNonceSize = 12;
// Has to equal the tag size that AesGcmDecrypt accepts, or every blob would raise an error instead
// of opening.
constexpr int kDpTagSize = 16;

QMutex gDpLock;
QString gDpKeyFileOverride;

// Call it with gDpLock held. The mutex is not recursive, so code that already holds it uses this
// function and not UserDataKeyFilePath, which would deadlock.
QString DpKeyFilePathUnlocked()
{
    if (!gDpKeyFileOverride.isEmpty())
        return gDpKeyFileOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/QEV Software/OchronaDanych.key");
}

QString DpSystemError(int AErrno)
{
    return SystemErrorText(AErrno);
}

[[noreturn]] void DpFail(const QString& APath, const QString& AWhat)
{
    throw EDataProtection(QStringLiteral("Klucz ochrony danych użytkownika „%1”: %2").arg(APath, AWhat));
}

// Reads the key from an existing file; false when there is no file yet.
bool DpReadKey(const QString& APath, QByteArray& AKey)
{
    const QByteArray native = QFile::encodeName(APath);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from hanging on a FIFO until the type check below can reject it.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        DpFail(APath, DpSystemError(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(fd);
        DpFail(APath, DpSystemError(e));
    }
    // Checks the open descriptor and not the path, so the file examined is the one that is read.
    // The mask 077 covers all group and other rights: 0600 & 077 is 0 and passes, 0640 & 077 is
    // 040 and is refused.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0 || st.st_size != kDpKeySize) {
        ::close(fd);
        DpFail(APath, QStringLiteral("plik nie jest prywatnym plikiem klucza tego użytkownika (wymagane: właściciel, "
                                     "prawa 0600, 32 bajty)."));
    }
    AKey.resize(kDpKeySize);
    qsizetype got = 0;
    // A read may return fewer bytes than asked, so it continues from where it stopped. An
    // interrupted read is retried; an early end of file sets no errno and is reported as EIO.
    while (got < kDpKeySize) {
        const ssize_t n = ::read(fd, AKey.data() + got, static_cast<size_t>(kDpKeySize - got));
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            if (n < 0 && e == EINTR)
                continue;
            ::close(fd);
            SecureWipe(AKey);
            DpFail(APath, DpSystemError(e));
        }
        got += n;
    }
    ::close(fd);
    return true;
}

// Writes a new key to a private temporary file and links it to its name: the name appears only whole,
// and only when no key exists yet.
void DpCreateKey(const QString& APath)
{
    const QString folder = QFileInfo(APath).absolutePath();
    if (!QDir().mkpath(folder))
        DpFail(APath, QStringLiteral("nie można utworzyć folderu."));
    // The temporary file lies in the key's own folder because a hard link cannot cross file
    // systems. mkostemp replaces the X's in this buffer, which then holds the real name for the
    // link and the unlink.
    QByteArray pattern = QFile::encodeName(APath) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        DpFail(APath, DpSystemError(errno));
    ::fchmod(fd, 0600);
    QByteArray key = CryptoRandomBytes(kDpKeySize);
    TWipeGuard wipe(key);
    // The key is flushed to disk before the link gives it its final name, so that name does not
    // stand for data still unwritten.
    bool ok = ::write(fd, key.constData(), kDpKeySize) == kDpKeySize && ::fsync(fd) == 0;
    int e = errno;
    ::close(fd);
    if (ok && ::link(pattern.constData(), QFile::encodeName(APath).constData()) != 0) {
        e = errno;
        ok = e == EEXIST; // another program made it first: its key is the one
    }
    ::unlink(pattern.constData());
    if (!ok)
        DpFail(APath, DpSystemError(e));
}

QByteArray DpUserKey()
{
    QMutexLocker lock(&gDpLock);
    const QString path = DpKeyFilePathUnlocked();
    QByteArray key;
    if (DpReadKey(path, key))
        return key;
    DpCreateKey(path);
    // Reads the file again instead of keeping the generated bytes: if another process won the
    // race, its key is the one both must use.
    if (!DpReadKey(path, key))
        DpFail(path, QStringLiteral("plik klucza zniknął zaraz po utworzeniu."));
    return key;
}

} // namespace

QString UserDataKeyFilePath()
{
    QMutexLocker lock(&gDpLock);
    return DpKeyFilePathUnlocked();
}

void SetUserDataKeyFilePath(const QString& APath)
{
    QMutexLocker lock(&gDpLock);
    gDpKeyFileOverride = APath;
}

QByteArray ProtectUserData(const QByteArray& APlain, const QByteArray& AEntropy, const QString& ADescription)
{
    QByteArray key = DpUserKey();
    TWipeGuard wipe(key);
    QByteArray header(kDpMagic, 4);
    header.append(char(1));
    // The length is stored in one byte, so the cut is at 255 bytes of UTF-8, not characters.
    const QByteArray description = ADescription.toUtf8().left(255);
    header.append(static_cast<char>(description.size()));
    header.append(description);
    const QByteArray nonce = CryptoRandomBytes(kDpNonceSize);
    // Header and entropy are authenticated but not encrypted. The description therefore stays
    // readable in the blob, while the entropy is not stored and must be supplied again to open it.
    const TAesGcmSealed sealed = AesGcmEncrypt(key, nonce, header + AEntropy, APlain);
    return header + nonce + sealed.Tag + sealed.Ciphertext;
}

bool UnprotectUserData(const QByteArray& ABlob, const QByteArray& AEntropy, QByteArray& APlain)
{
    APlain.clear();
    // The format is tested before the key is asked for, so foreign data neither reads nor creates
    // a key file.
    if (ABlob.size() < 6 || std::memcmp(ABlob.constData(), kDpMagic, 4) != 0 || ABlob.at(4) != char(1))
        return false;
    // Without the cast a length of 200 would be read as negative where char is signed.
    const int descriptionSize = static_cast<unsigned char>(ABlob.at(5));
    const qsizetype headerSize = 6 + descriptionSize;
    // The shortest valid blob has 6 + 12 + 16 = 34 bytes: no description and no plaintext. With a
    // 10-byte description the nonce starts at 16, the tag at 28 and the ciphertext at 44.
    if (ABlob.size() < headerSize + kDpNonceSize + kDpTagSize)
        return false;
    QByteArray key = DpUserKey();
    TWipeGuard wipe(key);
    try {
        APlain = AesGcmDecrypt(key, ABlob.mid(headerSize, kDpNonceSize), ABlob.left(headerSize) + AEntropy,
                               ABlob.mid(headerSize + kDpNonceSize + kDpTagSize), ABlob.mid(headerSize + kDpNonceSize, kDpTagSize));
        return true;
    } catch (const ECryptoAuthentication&) {
        return false; // another user's key, other entropy or changed bytes
    }
}
