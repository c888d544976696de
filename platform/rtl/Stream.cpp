/*
 * Implements block transfers over a file descriptor and over a byte array in memory. The base
 * class builds its exact-length and size helpers on the virtual Read, Write and Seek. File
 * transfers go through one loop that hides short and interrupted system calls, and system errors
 * after opening are turned into exceptions by Fail. Both kinds of stream keep a single position
 * that reading, writing and seeking share; ReadAt alone works beside it.
 */
#include "platform/rtl/Stream.h"

#include "platform/rtl/OutsideFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::int64_t TStream::GetSize()
{
    // The position is saved first because measuring moves it to the end; the last Seek puts it
    // back.
    const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* ABuffer, std::int64_t ACount)
{
    auto* p = static_cast<char*>(ABuffer);
    while (ACount > 0) {
        const std::int64_t n = Read(p, ACount);
        // Zero means the data ended early. The bytes read so far stay in the buffer and the
        // position stays advanced.
        if (n <= 0)
            throw EStreamError(QStringLiteral("Błąd odczytu strumienia: dane kończą się przed oczekiwanym miejscem."));
        p += n;
        ACount -= n;
    }
}

void TStream::WriteBuffer(const void* ABuffer, std::int64_t ACount)
{
    // A short write counts as a failure, and a count below 1 never reaches Write.
    if (ACount > 0 && Write(ABuffer, ACount) != ACount)
        throw EStreamError(QStringLiteral("Błąd zapisu strumienia."));
}

TFileStream::TFileStream(const QString& AFileName, TMode AMode) : FFileName(AFileName)
{
    const QByteArray path = QFile::encodeName(AFileName);
    // A file read may come from outside: without blocking on a FIFO, and only a regular file.
    FHandle = AMode == TMode::fmOpenRead ? ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                         : ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (FHandle < 0) {
        // errno is turned into text at once, before another call can overwrite it.
        const QString reason = SystemErrorText(errno);
        throw EStreamOpenError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(AFileName, reason), reason);
    }
    if (AMode == TMode::fmOpenRead) {
        struct stat st {};
        // The check looks at the open descriptor, not the path, so replacing the file under that
        // name cannot change what was checked.
        if (::fstat(FHandle, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(FHandle);
            // A constructor that throws gets no destructor call, so the descriptor has to be
            // closed here.
            FHandle = -1;
            const QString reason = QStringLiteral("to nie jest zwykły plik");
            throw EStreamOpenError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(AFileName, reason), reason);
        }
        // Non-blocking mode was needed only for the open itself; the other status flags are kept.
        const int flags = ::fcntl(FHandle, F_GETFL);
        if (flags >= 0)
            ::fcntl(FHandle, F_SETFL, flags & ~O_NONBLOCK);
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

void TFileStream::Fail(const QString& AAction) const
{
    // Reads errno, so it must be called straight after the failed system call.
    throw EStreamError(QStringLiteral("Błąd %1 pliku %2: %3").arg(AAction, FFileName, SystemErrorText(errno)));
}

namespace {

// Repeats a system read or write until ACount bytes are moved, the data ends (0) or it fails (-1, errno set).
template <typename TCall>
std::int64_t StreamTransfer(std::int64_t ACount, TCall ACall)
{
    std::int64_t done = 0;
    while (done < ACount) {
        // One call asks for at most 1 GiB: a 2.5 GiB request takes at least three calls, each
        // continuing at offset done.
        const ssize_t n = ACall(done, static_cast<size_t>(std::min<std::int64_t>(ACount - done, 1 << 30)));
        if (n < 0) {
            // A signal arrived before any byte of this call moved, so the same piece is tried
            // again.
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

std::int64_t TFileStream::Read(void* ABuffer, std::int64_t ACount)
{
    auto* p = static_cast<char*>(ABuffer);
    const std::int64_t done = StreamTransfer(ACount, [&](std::int64_t ADone, size_t ASize) { return ::read(FHandle, p + ADone, ASize); });
    if (done < 0)
        Fail(QStringLiteral("odczytu"));
    return done;
}

std::int64_t TFileStream::ReadAt(std::int64_t AOffset, void* ABuffer, std::int64_t ACount)
{
    auto* p = static_cast<char*>(ABuffer);
    // pread takes its own offset and leaves the descriptor's position alone, so a ReadAt between
    // two Reads does not disturb them.
    const std::int64_t done = StreamTransfer(
        ACount, [&](std::int64_t ADone, size_t ASize) { return ::pread(FHandle, p + ADone, ASize, static_cast<off_t>(AOffset + ADone)); });
    if (done < 0)
        Fail(QStringLiteral("odczytu"));
    return done;
}

std::int64_t TFileStream::Write(const void* ABuffer, std::int64_t ACount)
{
    const auto* p = static_cast<const char*>(ABuffer);
    const std::int64_t done = StreamTransfer(ACount, [&](std::int64_t ADone, size_t ASize) { return ::write(FHandle, p + ADone, ASize); });
    if (done < 0)
        Fail(QStringLiteral("zapisu"));
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin)
{
    const int whence = AOrigin == TSeekOrigin::soBeginning ? SEEK_SET : (AOrigin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END);
    const off_t r = ::lseek(FHandle, static_cast<off_t>(AOffset), whence);
    if (r < 0)
        Fail(QStringLiteral("pozycjonowania"));
    return r;
}

std::int64_t TFileStream::GetSize()
{
    // Asks the system for the size, so unlike the base version it never moves the position.
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        Fail(QStringLiteral("odczytu"));
    return st.st_size;
}

void TFileStream::Flush()
{
    if (::fsync(FHandle) != 0)
        Fail(QStringLiteral("zapisu"));
}

std::int64_t TMemoryStream::Read(void* ABuffer, std::int64_t ACount)
{
    // Seek may leave the position past the end; reading there gives 0 like the plain end of data.
    if (ACount < 1 || FPosition >= FData.size())
        return 0;
    const std::int64_t n = std::min<std::int64_t>(ACount, FData.size() - FPosition);
    std::memcpy(ABuffer, FData.constData() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* ABuffer, std::int64_t ACount)
{
    if (ACount < 1)
        return 0;
    // A write past the end first fills the gap with zeros: with 4 bytes held and position 10,
    // bytes 4 to 9 become zero.
    if (FPosition > FData.size())
        FData.resize(FPosition, '\0');
    const std::int64_t end = FPosition + ACount;
    // The array only grows; a write inside it overwrites in place and keeps the tail.
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
    FPosition = end;
    return ACount;
}

std::int64_t TMemoryStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin)
{
    const std::int64_t base = AOrigin == TSeekOrigin::soBeginning ? 0 : (AOrigin == TSeekOrigin::soCurrent ? FPosition : FData.size());
    // Only a position before the start is refused, and the old position then stays.
    if (base + AOffset < 0)
        throw EStreamError(QStringLiteral("Nieprawidłowa pozycja w strumieniu."));
    FPosition = base + AOffset;
    return FPosition;
}
