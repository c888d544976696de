/*
 * Reads files from outside the program under a size cap and reports failures as EOutsideFileError
 * with a Polish reason. OutsideFileOpen does the checks for both ways of reading: ReadOutsideFile
 * returns the whole content at once, TOutsideFileStream hands it out in pieces. The size found at
 * opening is only a first check, as a file can grow later, so both also count the bytes they
 * really read.
 */
#include "platform/rtl/OutsideFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 OutsideFileMiB = qint64(1024) * 1024;

[[noreturn]] void OutsideFileRefuse(const QString& AFileName, const QString& AReason)
{
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder. The message names the file without its folder, and the bare reason travels
    // separately in the exception.
    throw EOutsideFileError(QStringLiteral("Nie można odczytać pliku %1: %2.").arg(QFileInfo(AFileName).fileName(), AReason), AReason);
}

// Closes the descriptor on every way out, including the exceptions of OutsideFileRefuse; -1 means
// it owns nothing.
struct TOutsideFileHandle {
    int Fd = -1;
    ~TOutsideFileHandle()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

} // namespace

QString SystemErrorText(int AErrno)
{
    switch (AErrno) {
    case ENOENT: return QStringLiteral("plik albo folder nie istnieje");
    case EACCES:
    case EPERM: return QStringLiteral("brak dostępu");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("brak miejsca na dysku");
    case EROFS: return QStringLiteral("dysk jest tylko do odczytu");
    case EISDIR: return QStringLiteral("to jest folder, a nie plik");
    case ENOTDIR: return QStringLiteral("część ścieżki nie jest folderem");
    case EEXIST: return QStringLiteral("plik już istnieje");
    case EIO: return QStringLiteral("błąd wejścia-wyjścia dysku");
    case ENAMETOOLONG: return QStringLiteral("za długa nazwa pliku");
    case ELOOP: return QStringLiteral("ścieżka prowadzi przez zbyt wiele dowiązań");
    case EMFILE:
    case ENFILE: return QStringLiteral("otwarto zbyt wiele plików");
    case ENOMEM: return QStringLiteral("za mało pamięci");
    case EFBIG: return QStringLiteral("plik jest za duży");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("plik jest używany przez inny program");
    case EAGAIN: return QStringLiteral("zasób jest chwilowo niedostępny");
    case EXDEV: return QStringLiteral("nie można przenieść pliku na inny dysk");
    case ENOTEMPTY: return QStringLiteral("folder nie jest pusty");
    case ENXIO:
    case ENODEV: return QStringLiteral("urządzenie nie istnieje");
    case EINVAL: return QStringLiteral("nieprawidłowy argument");
    default: break;
    }
    return QStringLiteral("błąd systemu nr %1").arg(AErrno);
}

QString OutsideFileSizeText(qint64 ABytes)
{
    // Only whole mebibytes are shortened, so the text is exact: 2097152 gives "2 MiB", 1572864
    // stays "1572864 bajtów".
    if (ABytes >= OutsideFileMiB && ABytes % OutsideFileMiB == 0)
        return QStringLiteral("%1 MiB").arg(ABytes / OutsideFileMiB);
    return QStringLiteral("%1 bajtów").arg(ABytes);
}

namespace {

// Opens and checks a file from outside; its size goes to ASize. The caller closes the descriptor.
int OutsideFileOpen(const QString& AFileName, qint64 AMaxBytes, qint64& ASize)
{
    TOutsideFileHandle file;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the descriptor is checked before any read.
    file.Fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.Fd < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (error == ENOENT)
            OutsideFileRefuse(AFileName, QStringLiteral("plik nie istnieje"));
        if (error == EACCES || error == EPERM)
            OutsideFileRefuse(AFileName, QStringLiteral("brak dostępu do pliku"));
        OutsideFileRefuse(AFileName, SystemErrorText(error));
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file checked is the one that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(file.Fd, &st) != 0)
        OutsideFileRefuse(AFileName, SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        OutsideFileRefuse(AFileName, QStringLiteral("to nie jest zwykły plik"));
    if (st.st_size > AMaxBytes)
        OutsideFileRefuse(AFileName, QStringLiteral("plik ma więcej niż %1").arg(OutsideFileSizeText(AMaxBytes)));
    // The flag was needed only for the opening; reads go back to blocking mode.
    const int flags = ::fcntl(file.Fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK);
    ASize = st.st_size;
    const int fd = file.Fd;
    // Hands ownership to the caller; without this the destructor would close the descriptor being
    // returned.
    file.Fd = -1;
    return fd;
}

} // namespace

QByteArray ReadOutsideFile(const QString& AFileName, qint64 AMaxBytes)
{
    TOutsideFileHandle file;
    qint64 size = 0;
    file.Fd = OutsideFileOpen(AFileName, AMaxBytes, size);
    const QString tooLarge = QStringLiteral("plik ma więcej niż %1").arg(OutsideFileSizeText(AMaxBytes));

    // One byte past the cap tells a file that grew while read.
    QByteArray data;
    // With a cap of 10 and a file of 4 bytes the buffer gets 5: one read fills 4, the next returns
    // 0 and ends the loop without growing the buffer.
    data.resize(static_cast<qsizetype>(std::min<qint64>(size, AMaxBytes) + 1));
    qint64 done = 0;
    for (;;) {
        if (done == data.size()) {
            if (done > AMaxBytes)
                OutsideFileRefuse(AFileName, tooLarge);
            // Doubles up to one byte past the cap. Here done is at least 1 and not above the cap,
            // so the buffer really grows and read() is not asked for 0 bytes, which would look
            // like the end of the file.
            data.resize(static_cast<qsizetype>(std::min<qint64>(done * 2, AMaxBytes + 1)));
        }
        const ssize_t n = ::read(file.Fd, data.data() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            // A signal interrupted the call before any data came, so it is simply repeated.
            if (errno == EINTR)
                continue;
            OutsideFileRefuse(AFileName, QStringLiteral("błąd odczytu pliku (%1)").arg(SystemErrorText(errno)));
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > AMaxBytes)
        OutsideFileRefuse(AFileName, tooLarge);
    data.resize(static_cast<qsizetype>(done));
    return data;
}

TOutsideFileStream::TOutsideFileStream(const QString& AFileName, qint64 AMaxBytes) : FFileName(AFileName), FMaxBytes(AMaxBytes)
{
    // If this throws, the destructor does not run, but OutsideFileOpen has already closed its
    // descriptor.
    FFd = OutsideFileOpen(AFileName, AMaxBytes, FSize);
}

TOutsideFileStream::~TOutsideFileStream()
{
    if (FFd >= 0)
        ::close(FFd);
}

// Returns the number of bytes read, which may be less than ASize; 0 means the end of the file, so
// ASize should be above zero.
qint64 TOutsideFileStream::Read(char* ABuffer, qint64 ASize)
{
    for (;;) {
        const ssize_t n = ::read(FFd, ABuffer, static_cast<size_t>(ASize));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            OutsideFileRefuse(FFileName, QStringLiteral("błąd odczytu pliku (%1)").arg(SystemErrorText(errno)));
        }
        // The count runs over all calls, so the cap holds for the stream as a whole and not for
        // one piece. The piece that crosses it is already in ABuffer when the exception is thrown.
        FDone += n;
        if (FDone > FMaxBytes)
            OutsideFileRefuse(FFileName, QStringLiteral("plik ma więcej niż %1").arg(OutsideFileSizeText(FMaxBytes)));
        return n;
    }
}
