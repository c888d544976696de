/*
 * Seals and opens blocks of data with AES-GCM under a key that PBKDF2 derives from a 32-byte
 * secret and a salt stored in the block. The secret comes from the environment variable or,
 * failing that, from a key file that is created on first use. Encrypt and Decrypt without a secret
 * fetch it and call the overloads that take one; those write and read the block layout, so they
 * must change together. Crypto calls go through FeRun, whose separate exception for a mismatched
 * tag lets the decrypting methods try another key or explain the cause. The folder setting, key
 * file creation and derivation count are shared by the process and guarded by mutexes or an
 * atomic.
 */
#include "db/uFileEncryption.h"
#include "platform/rtl/OutsideFile.h"
#include "db/uAppDataDirectory.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SecretEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A block starts with these 4 bytes, followed by 1 version byte, 4 bytes of iteration count, the
// salt and the nonce: 4 + 1 + 4 + 16 + 12 = 37 bytes. The tag and the ciphertext come after them.
constexpr char kFeMagic[4] = {'Q', 'E', 'V', 'E'};
constexpr int kFeSaltSize = 16;
constexpr int kFeNonceSize = 12;
constexpr int kFeKeySize = 32;

// The built-in default secret is the byte-wise exclusive or of these two tables; it is never held whole
// except for the length of one operation.
constexpr unsigned char kFeTableA[kFeKeySize] = {
    0xD0, 0xA5, 0xB9, 0x31, 0x74, 0x58, 0x91, 0x5F, 0x12, 0x6C, 0x1F, 0x64, 0xB3, 0x88, 0x13, 0xCC,
    0x9E, 0xF0, 0x2F, 0xB4, 0x1A, 0x94, 0x96, 0x88, 0x0B, 0x46, 0x43, 0xC8, 0x8B, 0x34, 0xDB, 0xA1};
constexpr unsigned char kFeTableB[kFeKeySize] = {
    0xDB, 0x3E, 0x7C, 0xF9, 0x09, 0x86, 0xF7, 0x6D, 0x44, 0x1E, 0xBE, 0x2D, 0x72, 0xE7, 0xFB, 0xBE,
    0x87, 0x14, 0x4E, 0x81, 0xF1, 0xC8, 0x8C, 0x47, 0x9C, 0xC6, 0x02, 0x20, 0xE3, 0x3D, 0xE6, 0xC5};

QMutex gFeKeyFolderLock;
QString gFeKeyFolder;
QMutex gFeKeyFileLock; // one creator of the key file per process
std::atomic<std::uint64_t> gFeDerivations{0};

// A tag that does not match: a wrong key or changed bytes.
ARDENO_DECLARE_EXCEPTION(EFeAuthentication, EFileEncryption);

const QString& FeAuthMessage()
{
    static const QString m = QStringLiteral(
        "Nie można odszyfrować danych: plik jest uszkodzony, został zmodyfikowany lub klucz jest nieprawidłowy.");
    return m;
}

// Runs a step of the crypto layer and turns its failures into this unit's messages.
template <typename F>
auto FeRun(F&& AStep) -> decltype(AStep())
{
    try {
        return AStep();
    } catch (const ECryptoAuthentication&) {
        // Kept as a type of its own because callers react to it by trying another key or changing
        // the message, while other failures pass through them.
        throw EFeAuthentication(FeAuthMessage());
    } catch (const ECryptoError& e) {
        // Without a step name there is no step or code worth showing, so the message goes on
        // unchanged.
        if (e.Step().isEmpty())
            throw EFileEncryption(e.Message());
        throw EFileEncryption(Format(QStringLiteral("Błąd szyfrowania (%s), kod 0x%.8x."), e.Step(), e.Code()));
    }
}

// 64 hexadecimal digits, blanks around allowed; raises AError otherwise.
QByteArray FeParseKeyText(QByteArray AText, const QString& AError)
{
    QByteArray text = AText.trimmed();
    SecureWipe(AText);
    // The text is checked before fromHex, which skips characters that are not hexadecimal digits;
    // a typing error would otherwise give a shorter key instead of an error.
    bool ok = text.size() == kFeKeySize * 2;
    for (char c : text)
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!ok) {
        SecureWipe(text);
        throw EFileEncryption(AError);
    }
    QByteArray key = QByteArray::fromHex(text);
    SecureWipe(text);
    return key;
}

const QString& FeKeyFileFormatMessage()
{
    static const QString m = QStringLiteral("Plik klucza „%s” musi zawierać 32 bajty klucza albo 64 cyfry szesnastkowe.");
    return m;
}

[[noreturn]] void FeKeyFileFailed(const QString& APath, int AErrno)
{
    throw EFileEncryption(Format(QStringLiteral("Nie można odczytać pliku klucza „%s”: %s"), APath,
                                 SystemErrorText(AErrno)));
}

// Reads the installation key from its file; false when there is no file. The file must be a regular file of
// this user that nobody else may read, as the user's data-protection key.
bool FeReadKeyFile(const QString& APath, QByteArray& AKey)
{
    const QByteArray native = QFile::encodeName(APath);
    // O_NOFOLLOW refuses a symbolic link in the last part of the path, and O_NONBLOCK keeps the
    // open from waiting when the name belongs to a pipe.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a missing file counts as no key. Other errors raise, so the caller does not go on
        // to create a key when one exists but cannot be opened.
        if (errno == ENOENT)
            return false;
        FeKeyFileFailed(APath, errno);
    }
    struct stat st {};
    // The checks use the open descriptor rather than the path, so they apply to the very file that
    // is read below.
    if (::fstat(fd, &st) != 0) {
        // Saved first because close may change errno.
        const int e = errno;
        ::close(fd);
        FeKeyFileFailed(APath, e);
    }
    // The mask 077 covers the rights of group and others: 0600 gives 0 and passes, 0640 gives 040
    // and is refused.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        throw EFileEncryption(Format(QStringLiteral("Plik klucza „%s” musi być zwykłym plikiem użytkownika, który "
                                                    "uruchamia program, z prawami tylko dla niego (chmod 600)."),
                                     APath));
    }
    // Room for 64 digits with blanks around them; reading stops at the end of the file or when the
    // buffer is full.
    QByteArray data(4096, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
        // A read interrupted by a signal has delivered nothing and is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            SecureWipe(data);
            FeKeyFileFailed(APath, e);
        }
        got += n;
        if (n == 0 || got == data.size())
            break;
    }
    ::close(fd);
    data.truncate(got);
    // The length decides the form: exactly 32 bytes are taken as the raw key, whatever they
    // contain. 64 digits with a line end make 65 bytes and go to the text parser.
    if (data.size() == kFeKeySize) {
        AKey = data;
        SecureWipe(data);
        return true;
    }
    AKey = FeParseKeyText(data, Format(FeKeyFileFormatMessage(), APath));
    return true;
}

// Writes a new random key under a name of its own and links it to the key file's name: the key file
// appears only whole, and a program that made it first keeps its key.
void FeCreateKeyFile(const QString& APath)
{
    const QString folder = QFileInfo(APath).absolutePath();
    if (!ForcePrivateDirectories(folder))
        throw EFileEncryption(Format(QStringLiteral("Nie można utworzyć folderu pliku klucza „%s”."), folder));
    const QByteArray target = QFile::encodeName(APath);
    // The temporary file sits beside the target because a hard link cannot cross file systems; the
    // random part keeps programs starting together from choosing the same name.
    const QByteArray temp = target + '.' + CryptoRandomBytes(8).toHex() + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFileEncryption(Format(QStringLiteral("Nie można utworzyć pliku klucza „%s”: %s"), APath,
                                     SystemErrorText(errno)));
    QByteArray key = CryptoRandomBytes(kFeKeySize);
    TWipeGuard wipe(key);
    // fchmod sets the rights regardless of the process umask. A short write counts as a failure,
    // and fsync brings the bytes to disk before the file gets its final name.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.constData(), kFeKeySize) == kFeKeySize && ::fsync(fd) == 0;
    int e = errno;
    // close stands first so that the descriptor is closed even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    // link never replaces an existing name. EEXIST means another program made the key file first,
    // which counts as success: the caller then reads that key and this one is dropped with the
    // temporary file.
    if (ok && ::link(temp.constData(), target.constData()) != 0) {
        e = errno;
        ok = e == EEXIST;
    }
    ::unlink(temp.constData());
    if (!ok)
        throw EFileEncryption(Format(QStringLiteral("Nie można utworzyć pliku klucza „%s”: %s"), APath,
                                     SystemErrorText(e)));
    // Syncing the folder makes the new name itself last through a power failure. It is a best
    // effort, and a failure here is not reported.
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// The installation key; the caller wipes it. A start without a key writes one.
QByteArray FeInstallationSecret()
{
    const QByteArray env = SecretEnvironmentValue(TFileEncryption::KeyVariableName);
    // The variable wins over the file, and a blank one counts as not set. A malformed value raises
    // instead of falling back to the file, which could hold a different key.
    if (!env.trimmed().isEmpty())
        return FeParseKeyText(env, QStringLiteral("Zmienna środowiskowa QEV_FILE_KEY musi zawierać 64 cyfry "
                                                  "szesnastkowe (32 bajty klucza)."));
    // Held over both reading and creating, so two threads that find no file do not both write one.
    // Between processes the link in FeCreateKeyFile decides.
    QMutexLocker lock(&gFeKeyFileLock);
    const QString path = TFileEncryption::KeyFilePath();
    QByteArray key;
    if (FeReadKeyFile(path, key))
        return key;
    FeCreateKeyFile(path);
    // The key is read back from the file rather than taken from the creation step, since another
    // program's key may have won.
    if (!FeReadKeyFile(path, key))
        throw EFileEncryption(Format(QStringLiteral("Plik klucza „%s” zniknął zaraz po utworzeniu."), path));
    return key;
}

// The key of earlier versions; the caller wipes it.
QByteArray FeBuiltInSecret()
{
    QByteArray secret(kFeKeySize, Qt::Uninitialized);
    for (int i = 0; i < kFeKeySize; ++i)
        secret[i] = static_cast<char>(kFeTableA[i] ^ kFeTableB[i]);
    return secret;
}

// Neither key opens the block: most often a workstation of a shared database without the others' key.
QString FeWrongKeyMessage()
{
    // Follows the same order as FeInstallationSecret, so the message names the key source that was
    // really used.
    if (!SecretEnvironmentValue(TFileEncryption::KeyVariableName).trimmed().isEmpty())
        return QStringLiteral("Nie można odszyfrować danych: klucz ze zmiennej środowiskowej QEV_FILE_KEY jest inny niż "
                              "klucz, którym je zapisano, albo dane są uszkodzone. Na stanowiskach wspólnej bazy danych "
                              "ustaw ten sam klucz.");
    const QString path = TFileEncryption::KeyFilePath();
    return Format(QStringLiteral("Nie można odszyfrować danych: klucz szyfrowania tej instalacji („%s”) jest inny niż "
                                 "klucz, którym je zapisano, albo dane są uszkodzone. Jeśli baza danych jest wspólna z "
                                 "innym stanowiskiem, skopiuj z niego plik klucza „%s” do folderu „%s” (z prawami tylko "
                                 "dla właściciela) i uruchom program ponownie."),
                  path, TFileEncryption::KeyFileName(), QFileInfo(path).absolutePath());
}

void FePutUInt32(QByteArray& A, std::uint32_t AValue)
{
    // Lowest byte first: 600000, or 0x000927C0, is stored as C0 27 09 00.
    for (int i = 0; i < 4; ++i)
        A.append(static_cast<char>((AValue >> (8 * i)) & 0xFF));
}

std::uint32_t FeGetUInt32(const QByteArray& A, int AOffset)
{
    std::uint32_t v = 0;
    // Goes from the highest byte down, undoing FePutUInt32. The cast to unsigned char keeps bytes
    // of 0x80 and above from being sign-extended into the upper bits. AOffset + 3 must lie within
    // A.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(A[AOffset + i]);
    return v;
}

} // namespace

QByteArray TFileEncryption::RandomBytes(int ACount)
{
    return FeRun([&] { return CryptoRandomBytes(ACount); });
}

QByteArray TFileEncryption::Pbkdf2Sha256(const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations,
                                         int AKeySize)
{
    if (ASecret.isEmpty())
        throw EFileEncryption(QStringLiteral("Sekret szyfrowania nie może być pusty."));
    if (AIterations == 0)
        throw EFileEncryption(QStringLiteral("Liczba iteracji PBKDF2 musi być większa od zera."));
    if (AKeySize <= 0)
        throw EFileEncryption(QStringLiteral("Długość klucza PBKDF2 musi być większa od zera."));
    // Counted after the argument checks, so rejected calls do not show in DerivationCount.
    ++gFeDerivations;
    return FeRun([&] { return Pbkdf2HmacSha256(ASecret, ASalt, AIterations, AKeySize); });
}

bool TFileEncryption::IsEncrypted(const QByteArray& AData)
{
    // A block of exactly Overhead bytes is accepted, as it holds an empty text. The length is
    // tested first, so memcmp does not read beyond short data. Only the form is judged here, not
    // whether the block can be opened.
    return AData.size() > Overhead - 1 && std::memcmp(AData.constData(), kFeMagic, 4) == 0;
}

QByteArray TFileEncryption::DerivedKey(const QByteArray& APurpose)
{
    if (APurpose.isEmpty())
        throw EFileEncryption(QStringLiteral("Nie podano przeznaczenia klucza pochodnego."));
    QByteArray secret = FeInstallationSecret();
    TWipeGuard wipe(secret);
    // The same purpose under the same installation key gives the same result, and another purpose
    // gives an unrelated key. Changing the prefix text would change every derived key.
    return FeRun([&] { return HmacSha256(secret, QByteArray("QEV derived key: ") + APurpose); });
}

QByteArray TFileEncryption::Encrypt(const QByteArray& AData)
{
    QByteArray secret = FeInstallationSecret();
    TWipeGuard wipe(secret);
    return Encrypt(AData, secret);
}

QByteArray TFileEncryption::Decrypt(const QByteArray& AData)
{
    QByteArray secret = FeInstallationSecret();
    TWipeGuard wipe(secret);
    try {
        // Only a tag mismatch is caught; a wrong format, version or header leaves with its own
        // message.
        return Decrypt(AData, secret);
    } catch (const EFeAuthentication&) {
        // another key (or the built-in key of earlier versions, retired): said in words the user can act on
    }
    throw EFileEncryption(FeWrongKeyMessage());
}

QByteArray TFileEncryption::DecryptAllowingBuiltInKey(const QByteArray& AData, bool& ABuiltIn)
{
    ABuiltIn = false;
    {
        // The block limits the installation key to the first attempt, so it is gone before the
        // built-in one is put together.
        QByteArray secret = FeInstallationSecret();
        TWipeGuard wipe(secret);
        try {
            return Decrypt(AData, secret);
        } catch (const EFeAuthentication&) {
            // sealed by an earlier version under the built-in key, or under another key
        }
    }
    // Set before the second attempt, so it is also true when that attempt throws; it tells the
    // caller something only after a normal return. A block that neither key opens costs two full
    // derivations.
    ABuiltIn = true;
    QByteArray builtIn = FeBuiltInSecret();
    TWipeGuard wipe(builtIn);
    try {
        return Decrypt(AData, builtIn);
    } catch (const EFeAuthentication&) {
        // neither key: said below in words the user can act on
    }
    throw EFileEncryption(FeWrongKeyMessage());
}

QByteArray TFileEncryption::Encrypt(const QByteArray& AData, const QByteArray& ASecret)
{
    // Fresh for each call, so equal data gives different blocks. AES-GCM must not meet the same
    // nonce twice under one key, and the new salt also changes the key.
    const QByteArray salt = RandomBytes(kFeSaltSize);
    const QByteArray nonce = RandomBytes(kFeNonceSize);
    QByteArray header(kFeMagic, 4);
    // The format version. Decrypt reads the fields at fixed offsets: version at 4, iterations at
    // 5, salt at 9, nonce at 25.
    header.append(char(1));
    FePutUInt32(header, Iterations);
    header.append(salt);
    header.append(nonce);

    QByteArray key = Pbkdf2Sha256(ASecret, salt, Iterations, kFeKeySize);
    TWipeGuard wipe(key);
    // The header goes in as additional authenticated data: it stays readable, but a changed byte
    // in it makes the tag check fail on decryption.
    const TAesGcmSealed sealed = FeRun([&] { return AesGcmEncrypt(key, nonce, header, AData); });
    QByteArray r;
    r.reserve(Overhead + AData.size());
    r.append(header).append(sealed.Tag).append(sealed.Ciphertext);
    return r;
}

QByteArray TFileEncryption::Decrypt(const QByteArray& AData, const QByteArray& ASecret)
{
    if (!IsEncrypted(AData))
        throw EFileEncryption(QStringLiteral("Dane nie są zaszyfrowane lub mają nieprawidłowy format."));
    const int version = static_cast<unsigned char>(AData[4]);
    // Checked before the fields after it are read, since their layout holds for version 1 only.
    if (version != 1)
        throw EFileEncryption(Format(QStringLiteral("Nieobsługiwana wersja formatu szyfrowania: %d."), version));
    const std::uint32_t iterations = FeGetUInt32(AData, 5);
    // The count comes from the data and is used before the tag can be checked, so the limits bound
    // how long a damaged header can keep the derivation busy.
    if (iterations < MinIterations || iterations > MaxIterations)
        throw EFileEncryption(QStringLiteral("Nieprawidłowy nagłówek danych zaszyfrowanych."));
    // These bytes must be exactly the header that Encrypt authenticated, so they are cut from the
    // block and not rebuilt.
    const QByteArray header = AData.left(HeaderSize);
    const QByteArray salt = AData.mid(9, kFeSaltSize);
    const QByteArray nonce = AData.mid(25, kFeNonceSize);
    const QByteArray tag = AData.mid(HeaderSize, TagSize);
    const QByteArray ciphertext = AData.mid(Overhead);

    QByteArray key = Pbkdf2Sha256(ASecret, salt, iterations, kFeKeySize);
    TWipeGuard wipe(key);
    return FeRun([&] { return AesGcmDecrypt(key, nonce, header, ciphertext, tag); });
}

void TFileEncryption::SetKeyFolder(const QString& AFolder)
{
    QMutexLocker lock(&gFeKeyFolderLock);
    // Takes effect at the next KeyFilePath call, as the path is not cached. An empty folder brings
    // back the application data directory.
    gFeKeyFolder = AFolder;
}

QString TFileEncryption::KeyFilePath()
{
    QString folder;
    {
        QMutexLocker lock(&gFeKeyFolderLock);
        // Copied under the lock, which is released before AppDataDirectory is called.
        folder = gFeKeyFolder;
    }
    if (folder.isEmpty())
        folder = AppDataDirectory();
    return folder + u'/' + KeyFileName();
}

std::uint64_t TFileEncryption::DerivationCount()
{
    return gFeDerivations.load();
}
