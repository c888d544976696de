/*
 * Reads and writes ZIP archives. Reading uses libzip: the constructor lists the entries once, and
 * extraction, in-memory reads and CRC checks all pull their data through Stream, which feeds a
 * sink block by block. Writing builds the format directly: AddFile and AddData only queue entries,
 * then Close or CloseToMemory writes local headers and deflated blocks, adds the central
 * directory, and inflates the blocks again to compare them with their recorded lengths and CRCs. A
 * writer closes once and takes no entries afterwards. Close works in a temporary file, so an
 * existing target keeps its content until the final rename.
 */
#include "platform/zip/Zip.h"
#include "platform/zip/ZipInternal.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <QDateTime>

#include <isa-l/igzip_lib.h>
#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace zip_internal;

namespace {

zip_t* ZipHandleOf(void* AArchive) { return static_cast<zip_t*>(AArchive); }

QString ZipErrorText(zip_t* AZip)
{
    return AZip ? QString::fromUtf8(zip_strerror(AZip)) : QString();
}

// A failed zip_open leaves no handle to ask, so the text comes from the code alone. It is copied
// into a QString before zip_error_fini, which may free the memory the text lies in.
QString ZipOpenErrorText(int ACode)
{
    zip_error_t err;
    zip_error_init_with_code(&err, ACode);
    const QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}


} // namespace

TZipReader::TZipReader(const QString& AFileName) : FFileName(AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        throw EZipError(QStringLiteral("Nie znaleziono archiwum ZIP %1.").arg(AFileName));
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers and refuse
    // an archive where they disagree, before any entry is listed.
    zip_t* z = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        throw EZipError(QStringLiteral("Nie można otworzyć archiwum ZIP %1: %2").arg(AFileName, ZipOpenErrorText(code)));
    FArchive = z;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue; // a deleted slot of the central directory
        TZipEntryInfo e;
        // Index is libzip's own number for the entry. It runs ahead of the position in FEntries
        // once a slot has been skipped, so the two must not be mixed up.
        e.Index = static_cast<int>(i);
        e.Name = (st.valid & ZIP_STAT_NAME) && st.name ? QString::fromUtf8(st.name) : QString();
        // The valid bits say which fields libzip filled in. A field it could not supply becomes 0
        // here, so a missing size reads as an empty entry.
        e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.Crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.Method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
        e.IsDirectory = e.Name.endsWith(QLatin1Char('/'));
        // The mask keeps only the file type of the Unix mode: 0120777 gives 0120000, a link, while
        // 0100644 gives 0100000, a regular file. Entries made on another system leave IsSymlink
        // untouched, as their attributes carry no such mode.
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // A Unix file type in the high half of the external attributes; a link's content is its target.
        if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX)
            e.IsSymlink = ((attributes >> 16) & 0170000u) == 0120000u;
        FEntries.push_back(e);
    }
}

TZipReader::~TZipReader()
{
    if (FArchive)
        zip_discard(ZipHandleOf(FArchive));
}

// Compares whole names, path included, and gives the first match as a position in FEntries, or -1
// when there is none. Without case sensitivity two entries may match, and the earlier one wins.
int TZipReader::FindEntry(const QString& AName, bool ACaseSensitive) const
{
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Name.compare(AName, ACaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Unpacks one entry and passes it to ASink in order, in pieces of at most ZipBlockSize bytes, so
// memory use does not depend on the entry's size. The sink has seen data before the length is
// fully checked, so a caller must discard what it collected when this throws. An exception from
// the sink passes through, and the unique_ptr closes the entry.
template <typename Sink> void TZipReader::Stream(int AIndex, Sink&& ASink) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    zip_t* z = ZipHandleOf(FArchive);
    std::unique_ptr<zip_file_t, TZipFileCloser> f(zip_fopen_index(z, static_cast<zip_uint64_t>(e.Index), 0));
    if (!f)
        throw EZipError(QStringLiteral("Nie można odczytać pliku %1 z archiwum %2: %3")
                            .arg(e.Name, FFileName, ZipErrorText(z)));
    QByteArray block(static_cast<qsizetype>(ZipBlockSize), Qt::Uninitialized);
    quint64 done = 0;
    while (done < e.Size) {
        // Capped at what the recorded size still allows, so the sink receives at most e.Size bytes
        // in total, whatever the compressed data holds.
        const quint64 want = std::min<quint64>(static_cast<quint64>(ZipBlockSize), e.Size - done);
        const zip_int64_t got = zip_fread(f.get(), block.data(), want);
        if (got < 0)
            throw EZipError(QStringLiteral("Nie można odczytać pliku %1 z archiwum %2: %3")
                                .arg(e.Name, FFileName, QString::fromUtf8(zip_file_strerror(f.get()))));
        // End of data before the recorded size was reached. Without this check the loop would spin
        // forever, since done would stop growing.
        if (got == 0)
            throw EZipError(QStringLiteral("Archiwum %1 jest niepełne (plik %2).").arg(FFileName, e.Name));
        ASink(block.constData(), got);
        done += static_cast<quint64>(got);
    }
    // Anything beyond the recorded size means the header lies about the entry.
    char extra = 0;
    if (zip_fread(f.get(), &extra, 1) > 0)
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 jest dłuższy niż zapisany rozmiar.").arg(e.Name, FFileName));
}

// Upper bound for the unpacked size of an entry, judged from its compressed size. ExtractToFile
// uses it to refuse a recorded size that the data could not produce. For 1000 deflated bytes the
// bound is 1000 * 1040 + 4096 = 1044096 bytes; for a stored entry it is the compressed size
// itself.
quint64 TZipReader::MaxPlausibleSize(const TZipEntryInfo& AEntry)
{
    // With method 99 the entry is AES-encrypted and the compression used underneath is in
    // AesMethod, so the bound has to follow that one.
    const int method = AEntry.Method == 99 ? AEntry.AesMethod : AEntry.Method;
    if (method == ZIP_CM_STORE)
        return AEntry.CompressedSize;
    // Deflate codes at most 258 bytes in two bits; a little more for block headers.
    if (method == ZIP_CM_DEFLATE && AEntry.CompressedSize < (quint64(1) << 52))
        return AEntry.CompressedSize * 1040 + 4096;
    // No bound is known for other methods, nor for a deflate size of 2^52 or more, where the limit
    // keeps the multiplication within 64 bits. The largest value makes the caller's comparison
    // pass.
    return ~quint64(0);
}

// The size, disk space and plausibility checks come before the file is opened, because opening
// truncates it: an entry refused by them leaves an existing file as it was. Once the file is open,
// a failure removes it, so no partial or mismatched content stays under AFileName.
void TZipReader::ExtractToFile(int AIndex, const QString& AFileName, quint64 AMaxSize) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    if (e.IsDirectory)
        throw EZipError(QStringLiteral("%1 w archiwum %2 jest folderem, nie plikiem.").arg(e.Name, FFileName));
    if (e.Size > AMaxSize)
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 jest za duży: po rozpakowaniu %3 MB, dopuszczalne %4 MB.")
                            .arg(e.Name, FFileName, MegabytesText(e.Size), MegabytesText(AMaxSize)));
    const QString folder = QFileInfo(AFileName).absolutePath();
    QStorageInfo storage(folder);
    // A negative count means the free space is unknown. The check is then skipped, and a full disk
    // shows up as a failed write instead.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && static_cast<quint64>(storage.bytesAvailable()) < e.Size)
        throw EZipError(QStringLiteral("Za mało miejsca na dysku, aby rozpakować %1 (potrzeba %2 MB, wolne %3 MB).")
                            .arg(e.Name, MegabytesText(e.Size), MegabytesText(static_cast<quint64>(storage.bytesAvailable()))));
    if (e.Size > MaxPlausibleSize(e))
        throw EZipError(QStringLiteral("Archiwum %1 jest uszkodzone: plik %2 ma zapisany rozmiar %3 MB, którego jego dane "
                                       "nie mogą zawierać.")
                            .arg(FFileName, e.Name, MegabytesText(e.Size)));
    QFile out(AFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EZipError(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(AFileName, DeviceErrorText(out)));
    uLong crc = crc32(0L, Z_NULL, 0);
    try {
        // An existing file keeps its mode on open; the content of a backup stays private all the same.
        if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EZipError(QStringLiteral("Nie można ustawić praw pliku %1: %2").arg(AFileName, DeviceErrorText(out)));
        Stream(AIndex, [&](const char* AData, zip_int64_t ALen) {
            if (out.write(AData, ALen) != ALen)
                throw EZipError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, DeviceErrorText(out)));
            // The CRC is taken from the same pieces that were written, so the entry is unpacked
            // only once.
            crc = crc32(crc, reinterpret_cast<const Bytef*>(AData), static_cast<uInt>(ALen));
        });
        if (static_cast<quint32>(crc) != e.Crc)
            throw EZipError(QStringLiteral("Suma kontrolna pliku %1 w archiwum %2 się nie zgadza.").arg(e.Name, FFileName));
        // QFile buffers its writes, so a full disk may show only at this flush. It is done
        // explicitly because close returns no result.
        if (!out.flush())
            throw EZipError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, DeviceErrorText(out)));
        out.close();
    } catch (...) {
        out.close();
        QFile::remove(AFileName);
        throw;
    }
}

// Turns an entry name into an absolute path under AFolder, or gives an empty string when the name
// is not allowed. It works on the text alone and does not resolve links; ExtractToFolder adds
// that. With folder /x, "a\b.txt" gives /x/a/b.txt, while "../b.txt", "/b.txt" and "C:b.txt" give
// nothing.
QString TZipReader::SafeTargetPath(const QString& AFolder, const QString& AEntryName)
{
    QString name = AEntryName;
    // Backslashes are turned first, so that "..\b" is split into parts and caught by the check for
    // ".." below.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A leading slash would name an absolute path and a colon in second place a drive. A zero
    // character would cut the name short once it reaches the system as a C string.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    // Empty parts are dropped, so "a//b" and "a/b" lead to the same file, and a folder name such
    // as "a/" loses its final slash.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return {};
    if (parts.isEmpty())
        return {};
    const QString root = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // The slash belongs to the comparison: without it /x would also accept a path such as
    // /xy/file.
    if (!target.startsWith(root + QLatin1Char('/')))
        return {};
    return target;
}

QString TZipReader::ExtractToFolder(int AIndex, const QString& AFolder) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    const QString target = SafeTargetPath(AFolder, e.Name);
    if (target.isEmpty())
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 ma niedozwoloną nazwę (poza folderem docelowym).")
                            .arg(e.Name, FFileName));
    // A symbolic link already in the folder must not carry the file elsewhere.
    const QString root = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
    QString parent = QFileInfo(target).absolutePath();
    // The parent must exist before the next step, because canonicalFilePath gives an empty string
    // for a path that does not.
    if (!QDir().mkpath(parent))
        throw EZipError(QStringLiteral("Nie można utworzyć folderu %1.").arg(parent));
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realParent = QFileInfo(parent).canonicalFilePath();
    // Both sides have their links resolved, so a subfolder that is really a link to somewhere else
    // no longer starts with the root. Equality covers an entry placed directly in the folder.
    if (realParent != realRoot && !realParent.startsWith(realRoot + QLatin1Char('/')))
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 ma niedozwoloną nazwę (poza folderem docelowym).")
                            .arg(e.Name, FFileName));
    // Opening a link for writing would write to the file it points to. Removing it first makes
    // ExtractToFile create a regular file in its place.
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    ExtractToFile(AIndex, target);
    return target;
}

QByteArray TZipReader::ReadEntry(int AIndex, qint64 AMaxSize) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    // Checked before reserve, so a recorded size above the limit is refused without allocating
    // memory for it.
    if (e.Size > static_cast<quint64>(AMaxSize))
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 jest za duży (%3 MB).").arg(e.Name, FFileName, MegabytesText(e.Size)));
    QByteArray data;
    data.reserve(static_cast<qsizetype>(e.Size));
    Stream(AIndex, [&](const char* AData, zip_int64_t ALen) { data.append(AData, static_cast<qsizetype>(ALen)); });
    return data;
}

// Unpacks the entry and keeps nothing but the running CRC, so it also suits entries too large for
// memory. Comparing the result with the recorded value is left to the caller.
quint32 TZipReader::ComputeCrc(int AIndex) const
{
    uLong crc = crc32(0L, Z_NULL, 0);
    Stream(AIndex, [&](const char* AData, zip_int64_t ALen) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(AData), static_cast<uInt>(ALen));
    });
    return static_cast<quint32>(crc);
}

// Folders hold no content and are skipped. The first entry that cannot be read or whose CRC
// differs ends the check with an exception.
void TZipReader::VerifyAll() const
{
    for (const TZipEntryInfo& e : FEntries) {
        if (e.IsDirectory)
            continue;
        if (ComputeCrc(e.Index) != e.Crc)
            throw EZipError(QStringLiteral("Suma kontrolna pliku %1 w archiwum %2 się nie zgadza.").arg(e.Name, FFileName));
    }
}

// ---------------------------------------------------------------- writer

namespace {

// In a 32-bit size or offset field this value is a marker, meaning that the real number stands in
// a ZIP64 extra field. The code therefore compares with >=, and 0xFFFFFFFF itself already counts
// as too big.
constexpr quint64 ZipMax32 = 0xFFFFFFFFu;
// A source this big might pass 4 GiB once deflated (stored blocks add a little), so its local header
// reserves ZIP64 sizes from the start.
constexpr quint64 ZipLocalZip64From = 0xF0000000u;

QString ZipSysError(int AErr)
{
    return SystemErrorText(AErr);
}

// Little-endian header fields.
class TZipBytes {
public:
    // The wider writers are built on the narrower ones, lowest byte first, whatever the machine's
    // byte order: U32(0x04034b50) appends 50 4b 03 04.
    void U16(quint32 AValue) { Byte(AValue); Byte(AValue >> 8); }
    void U32(quint32 AValue) { U16(AValue & 0xFFFF); U16(AValue >> 16); }
    void U64(quint64 AValue) { U32(quint32(AValue & ZipMax32)); U32(quint32(AValue >> 32)); }
    void Append(const QByteArray& AData) { FData.append(AData); }
    const QByteArray& Data() const { return FData; }

private:
    void Byte(quint32 AValue) { FData.append(static_cast<char>(AValue & 0xFF)); }
    QByteArray FData;
};

// Writes the archive front to back through a descriptor it does not own, and counts the position
// itself. That count supplies the offsets stored in the headers, so appended data has to go
// through Write; bytes written to the descriptor elsewhere would shift them.
class TZipFileOut {
public:
    TZipFileOut(int AFd, const QString& AName) : FFd(AFd), FName(AName) {}
    quint64 Pos() const { return FPos; }
    void Write(const void* AData, size_t ALen)
    {
        const char* p = static_cast<const char*>(AData);
        while (ALen > 0) {
            const ssize_t n = ::write(FFd, p, ALen);
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes sets no errno, so it is reported as a full disk rather than
            // retried without end.
            if (n <= 0)
                Fail(n < 0 ? errno : ENOSPC);
            p += n;
            ALen -= static_cast<size_t>(n);
            FPos += static_cast<quint64>(n);
        }
    }
    void Write(const QByteArray& AData) { Write(AData.constData(), static_cast<size_t>(AData.size())); }
    // Overwrites bytes already written, for header fields known only later. pwrite leaves the
    // descriptor's own offset alone and FPos is not changed, so the next Write still appends at
    // the end.
    void WriteAt(quint64 AOffset, const QByteArray& AData)
    {
        const ssize_t n = ::pwrite(FFd, AData.constData(), static_cast<size_t>(AData.size()), static_cast<off_t>(AOffset));
        if (n != AData.size())
            Fail(n < 0 ? errno : ENOSPC);
    }
    [[noreturn]] void Fail(int AErr) const
    {
        if (AErr == ENOSPC || AErr == EDQUOT)
            throw EZipError(QStringLiteral("Za mało miejsca na dysku, aby zapisać archiwum ZIP %1.").arg(FName));
        throw EZipError(QStringLiteral("Nie można zapisać archiwum ZIP %1: %2").arg(FName, ZipSysError(AErr)));
    }

private:
    int FFd;
    QString FName;
    quint64 FPos = 0;
};

// One block of an entry, raw deflate out. Blocks are independent (no dictionary from the block
// before, as pigz -i): it costs a fraction of a per cent of size and lets the archive be read back
// on every core too.
struct TZipBlock {
    // In and Out belong to the worker from Post until Wait returns, and the posting thread must
    // not touch them in between. In pool use, Done and Failed are set under the pool's mutex.
    std::vector<unsigned char> In;
    std::vector<unsigned char> Out;
    uLong Crc = 0;
    bool Last = false;
    bool Done = false;
    bool Failed = false;
    size_t Length() const { return In.size(); }
};

// Where a block's deflate data lies in the archive, for reading it back.
struct TZipBlockPlace {
    // Offset counts from the start of the archive and points at the deflate data itself, past the
    // local header. Crc covers the unpacked bytes of this block alone.
    quint64 Offset = 0;
    quint32 CompressedSize = 0;
    quint32 Size = 0;
    quint32 Crc = 0;
    bool Last = false;
};

// Deflate of ISA-L: at its level 2 about twelve times the speed of zlib's level 6 (zip's) for
// archives some 8 % larger, so a backup costs a fraction of its old time even when other work leaves
// this program one core. Every block but the last ends with a sync flush (byte-aligned, not final),
// so the blocks joined in order are one valid deflate stream, whichever thread made each.
class TZipDeflater {
public:
    TZipDeflater() : FLevelBuffer(ISAL_DEF_LVL2_DEFAULT) { isal_deflate_init(&FStream); }
    TZipDeflater(const TZipDeflater&) = delete;
    TZipDeflater& operator=(const TZipDeflater&) = delete;

    // Deflates ABlock.In into ABlock.Out and sets the block's CRC; false means ISA-L failed or
    // stopped before taking all the input. Last must be set beforehand, as it decides whether the
    // stream gets its final block. The object can run any number of blocks, one at a time, so each
    // thread has its own.
    bool Run(TZipBlock& ABlock)
    {
        isal_deflate_reset(&FStream); // no history from the block before
        FStream.level = 2;
        FStream.level_buf = FLevelBuffer.data();
        FStream.level_buf_size = static_cast<uint32_t>(FLevelBuffer.size());
        FStream.gzip_flag = IGZIP_DEFLATE;
        FStream.flush = SYNC_FLUSH;
        FStream.end_of_stream = ABlock.Last ? 1 : 0;
        const size_t len = ABlock.Length();
        ABlock.Crc = crc32_z(crc32(0L, Z_NULL, 0), ABlock.In.data(), len);
        // A first guess with room to spare, so growth below is rare: 1048576 input bytes give
        // 1048576 + 131072 + 65536 = 1245184. The fixed part covers short and empty blocks.
        ABlock.Out.resize(len + len / 8 + 65536);
        FStream.next_in = ABlock.In.data();
        FStream.avail_in = static_cast<uint32_t>(len);
        FStream.next_out = ABlock.Out.data();
        FStream.avail_out = static_cast<uint32_t>(ABlock.Out.size());
        for (;;) {
            if (isal_deflate(&FStream) != COMP_OK)
                return false;
            // Room left over means ISA-L had nothing more to write. The last block must then have
            // reached the end state, and any other must have used up its input; otherwise the
            // result would be incomplete.
            if (FStream.avail_out > 0) {
                if (ABlock.Last ? FStream.internal_state.state == ZSTATE_END : FStream.avail_in == 0)
                    break;
                return false;
            }
            // The output filled up exactly, so more may be waiting. Resizing can move the buffer,
            // which is why next_out is worked out again from the number of bytes already used.
            const size_t used = ABlock.Out.size() - FStream.avail_out;
            ABlock.Out.resize(ABlock.Out.size() * 2);
            FStream.next_out = ABlock.Out.data() + used;
            FStream.avail_out = static_cast<uint32_t>(ABlock.Out.size() - used);
        }
        ABlock.Out.resize(ABlock.Out.size() - FStream.avail_out);
        return true;
    }

private:
    isal_zstream FStream{};
    std::vector<uint8_t> FLevelBuffer;
};

// Workers that deflate queued blocks; the destructor stops and joins them on every way out.
class TZipDeflatePool {
public:
    // One thread queues blocks and waits for them, the others deflate. The pool only borrows the
    // blocks, so a posted block must stay alive and in place until Wait returns for it or the pool
    // is destroyed.
    explicit TZipDeflatePool(int AThreads)
    {
        for (int i = 0; i < AThreads; ++i)
            FThreads.emplace_back([this] { Work(); });
    }
    ~TZipDeflatePool()
    {
        {
            // The flag is set under the mutex, so a worker cannot check it, miss the notification
            // and then sleep forever. Workers finish the block in hand, but blocks still queued
            // are dropped.
            std::lock_guard<std::mutex> l(FMutex);
            FQuit = true;
        }
        FWork.notify_all();
        for (std::thread& t : FThreads)
            t.join();
    }
    TZipDeflatePool(const TZipDeflatePool&) = delete;
    TZipDeflatePool& operator=(const TZipDeflatePool&) = delete;

    void Post(TZipBlock* ABlock)
    {
        {
            std::lock_guard<std::mutex> l(FMutex);
            // Reset here because blocks are reused: a Done left over from the round before would
            // let Wait return at once, with the old output.
            ABlock->Done = false;
            FQueue.push_back(ABlock);
        }
        FWork.notify_one();
    }
    // Returns once this particular block is finished, whatever the order in which the workers
    // complete the others. It would never return for a block that was not posted.
    void Wait(TZipBlock& ABlock)
    {
        std::unique_lock<std::mutex> l(FMutex);
        FDone.wait(l, [&] { return ABlock.Done; });
    }

private:
    void Work()
    {
        // One deflater per thread, kept for its whole life, so its level buffer is allocated once
        // and not for each block.
        TZipDeflater deflater;
        for (;;) {
            TZipBlock* b = nullptr;
            {
                std::unique_lock<std::mutex> l(FMutex);
                FWork.wait(l, [&] { return FQuit || !FQueue.empty(); });
                if (FQuit)
                    return;
                b = FQueue.front();
                FQueue.pop_front();
            }
            // Runs outside the lock, so the workers deflate side by side. The mutex taken
            // afterwards also makes the block's output visible to the thread in Wait.
            const bool ok = deflater.Run(*b);
            {
                std::lock_guard<std::mutex> l(FMutex);
                b->Failed = !ok;
                b->Done = true;
            }
            FDone.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::deque<TZipBlock*> FQueue;
    bool FQuit = false;
    std::vector<std::thread> FThreads;
};

// Totals for one entry, with Crc covering the whole unpacked content, plus the place of each block
// for the later check.
struct TZipDeflated {
    quint32 Crc = 0;
    quint64 Size = 0;
    quint64 CompressedSize = 0;
    std::vector<TZipBlockPlace> Blocks;
};

// Deflates ATotal bytes taken in order from ARead into AOut. The blocks are read and written on this
// thread and deflated on AThreads others (here alone when one thread or one block is enough), so
// memory stays at a few blocks per thread whatever the size.
TZipDeflated ZipDeflate(quint64 ATotal, const std::function<void(unsigned char*, size_t)>& ARead, TZipFileOut& AOut,
                        int AThreads, const QString& AEntryName)
{
    // Starts from the CRC of no data, to which write joins the block CRCs one after another.
    TZipDeflated r;
    r.Crc = static_cast<quint32>(crc32(0L, Z_NULL, 0));
    quint64 done = 0;
    auto read = [&](TZipBlock& ABlock) {
        // ATotal of two and a half blocks gives two full reads and one half. An exact multiple
        // marks its last full block as Last, with no empty one after it. ATotal of 0 gives a
        // single empty last block, which still yields a valid, finished deflate stream.
        const size_t len = static_cast<size_t>(std::min<quint64>(static_cast<quint64>(ZipBlockSize), ATotal - done));
        ABlock.In.resize(len);
        if (len > 0)
            ARead(ABlock.In.data(), len);
        done += len;
        ABlock.Last = done == ATotal;
    };
    auto write = [&](const TZipBlock& ABlock) {
        if (ABlock.Failed)
            throw EZipError(QStringLiteral("Nie można skompresować pliku %1.").arg(AEntryName));
        // The position is noted before the write below moves it, so it is the start of the block.
        r.Blocks.push_back({AOut.Pos(), static_cast<quint32>(ABlock.Out.size()), static_cast<quint32>(ABlock.Length()),
                            static_cast<quint32>(ABlock.Crc), ABlock.Last});
        AOut.Write(ABlock.Out.data(), ABlock.Out.size());
        // crc32_combine derives the CRC of the joined data from the two CRCs and the second
        // length, so nothing is read twice. It depends on order, as does the stream itself: blocks
        // must arrive here in the order they were read.
        r.Crc = static_cast<quint32>(crc32_combine(r.Crc, ABlock.Crc, static_cast<z_off_t>(ABlock.Length())));
        r.CompressedSize += ABlock.Out.size();
        r.Size += ABlock.Length();
    };
    if (AThreads <= 1 || ATotal <= static_cast<quint64>(ZipBlockSize)) {
        TZipDeflater deflater;
        TZipBlock b;
        do {
            read(b);
            b.Failed = !deflater.Run(b);
            write(b);
        } while (!b.Last);
        return r;
    }
    // Two blocks per thread in flight: one being deflated, one waiting, while this thread reads or writes.
    const size_t inFlightMax = static_cast<size_t>(AThreads) * 2;
    std::deque<std::unique_ptr<TZipBlock>> inFlight;
    std::vector<std::unique_ptr<TZipBlock>> spare;
    TZipDeflatePool pool(AThreads); // declared after the blocks: joined before they go
    bool more = true;
    // Each pass fills the line of blocks up to its limit, then waits for the oldest one and writes
    // it. A later block may be finished sooner but stays in the queue, which keeps the archive in
    // reading order.
    while (more || !inFlight.empty()) {
        while (more && inFlight.size() < inFlightMax) {
            std::unique_ptr<TZipBlock> b;
            if (spare.empty()) {
                b = std::make_unique<TZipBlock>();
            } else {
                b = std::move(spare.back());
                spare.pop_back();
            }
            read(*b);
            more = !b->Last;
            pool.Post(b.get());
            inFlight.push_back(std::move(b));
        }
        pool.Wait(*inFlight.front());
        write(*inFlight.front());
        // Written blocks go back for reuse, so their buffers keep their capacity and the number of
        // blocks allocated stays within the limit.
        spare.push_back(std::move(inFlight.front()));
        inFlight.pop_front();
    }
    return r;
}

// Packs a local time into the two 16-bit fields of a ZIP header. 2024-03-15 13:45:31 gives the
// date (44 << 9) | (3 << 5) | 15 = 22639 and the time (13 << 11) | (45 << 5) | 15 = 28079. Seconds
// are halved, so 31 reads back as 30.
void ZipDosTime(const QDateTime& ATime, quint16& ADosTime, quint16& ADosDate)
{
    QDateTime t = ATime.toLocalTime();
    // The year is stored as an offset from 1980 in seven bits, so 1980 to 2107 is all that fits.
    // Times outside are moved to the nearest end, and an invalid time becomes the start of 1980.
    if (!t.isValid() || t.date().year() < 1980)
        t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (t.date().year() > 2107)
        t = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    ADosDate = static_cast<quint16>(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
    ADosTime = static_cast<quint16>((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
}

// What ZipWriteEntry learned about one entry. ZipWriteDirectory turns it into a central directory
// record, and ZipVerifyBlocks uses its block list.
struct TZipCentralEntry {
    QByteArray Name;
    quint16 DosTime = 0;
    quint16 DosDate = 0;
    quint32 Crc = 0;
    quint64 Size = 0;
    quint64 CompressedSize = 0;
    quint64 Offset = 0;
    bool LocalZip64 = false;
    std::vector<TZipBlockPlace> Blocks;
};

// Owns a descriptor and closes it on every way out. Close can also be called early to see its
// result; it forgets the descriptor even on failure, so a second call does nothing and returns 0.
class TZipFd {
public:
    explicit TZipFd(int AFd = -1) : FFd(AFd) {}
    ~TZipFd() { Close(); }
    TZipFd(const TZipFd&) = delete;
    TZipFd& operator=(const TZipFd&) = delete;
    int Get() const { return FFd; }
    int Close()
    {
        const int rc = FFd >= 0 ? ::close(FFd) : 0;
        FFd = -1;
        return rc;
    }

private:
    int FFd;
};

// Local header, deflated data, then the sizes and CRC written back into the header.
TZipCentralEntry ZipWriteEntry(TZipFileOut& AOut, const QString& AName, quint64 ASize, const QDateTime& ATime,
                               const std::function<void(unsigned char*, size_t)>& ARead, int AThreads)
{
    TZipCentralEntry c;
    c.Name = AName.toUtf8();
    c.Offset = AOut.Pos();
    // Decided from the source size before anything is compressed, because the header's length
    // cannot change once data follows it.
    c.LocalZip64 = ASize >= ZipLocalZip64From;
    ZipDosTime(ATime, c.DosTime, c.DosDate);
    TZipBytes h;
    h.U32(0x04034b50);
    h.U16(c.LocalZip64 ? 45 : 20);
    h.U16(0x0800); // names in UTF-8
    h.U16(8);      // deflate
    h.U16(c.DosTime);
    h.U16(c.DosDate);
    // The CRC and the two sizes are not known yet. These fields only hold the place until they are
    // overwritten below; with ZIP64 the sizes keep the marker for good.
    h.U32(0);
    h.U32(c.LocalZip64 ? quint32(ZipMax32) : 0);
    h.U32(c.LocalZip64 ? quint32(ZipMax32) : 0);
    h.U16(static_cast<quint32>(c.Name.size()));
    // The ZIP64 extra field takes 2 + 2 + 8 + 8 = 20 bytes: its id, the length of its content and
    // the two sizes.
    h.U16(c.LocalZip64 ? 20 : 0);
    h.Append(c.Name);
    if (c.LocalZip64) {
        h.U16(0x0001);
        h.U16(16);
        h.U64(0);
        h.U64(0);
    }
    AOut.Write(h.Data());
    const TZipDeflated d = ZipDeflate(ASize, ARead, AOut, AThreads, AName);
    c.Crc = d.Crc;
    c.Size = d.Size;
    c.CompressedSize = d.CompressedSize;
    c.Blocks = d.Blocks;
    // The header has only 32-bit fields and no room was reserved for more, so a size that reaches
    // the marker value cannot be recorded.
    if (!c.LocalZip64 && (c.CompressedSize >= ZipMax32 || c.Size >= ZipMax32))
        throw EZipError(QStringLiteral("Plik %1 jest za duży dla archiwum ZIP.").arg(AName));
    TZipBytes crc;
    crc.U32(c.Crc);
    // The CRC stands after the signature (4 bytes) and five 16-bit fields (10 bytes), hence 14.
    // The sizes follow it at 18.
    AOut.WriteAt(c.Offset + 14, crc.Data());
    TZipBytes sizes;
    if (c.LocalZip64) {
        sizes.U64(c.Size);
        sizes.U64(c.CompressedSize);
        // Skips the 30 fixed bytes, the name, and the id and length of the extra field. For a name
        // of 5 bytes that is 39 bytes into the header. Here the unpacked size comes first; in the
        // 32-bit fields below the compressed size does.
        AOut.WriteAt(c.Offset + 30 + static_cast<quint64>(c.Name.size()) + 4, sizes.Data());
    } else {
        sizes.U32(static_cast<quint32>(c.CompressedSize));
        sizes.U32(static_cast<quint32>(c.Size));
        AOut.WriteAt(c.Offset + 18, sizes.Data());
    }
    return c;
}

void ZipWriteDirectory(TZipFileOut& AOut, const std::vector<TZipCentralEntry>& AEntries)
{
    // Must run after the last entry, since the directory starts at the current position and refers
    // back to the offsets noted by ZipWriteEntry. With no entries it writes only the 22-byte end
    // record.
    const quint64 start = AOut.Pos();
    TZipBytes cd;
    for (const TZipCentralEntry& c : AEntries) {
        const bool bigSize = c.Size >= ZipMax32;
        const bool bigComp = c.CompressedSize >= ZipMax32;
        const bool bigOffset = c.Offset >= ZipMax32;
        TZipBytes extra;
        if (bigSize || bigComp || bigOffset) {
            extra.U16(0x0001);
            // Only values that do not fit in 32 bits go into the extra field, in the fixed order
            // size, compressed size, offset. A small entry lying past 4 GiB has just its offset
            // here, so the length is 8.
            extra.U16((bigSize ? 8 : 0) + (bigComp ? 8 : 0) + (bigOffset ? 8 : 0));
            if (bigSize)
                extra.U64(c.Size);
            if (bigComp)
                extra.U64(c.CompressedSize);
            if (bigOffset)
                extra.U64(c.Offset);
        }
        // Never below the local header's version: readers compare the two.
        const quint32 version = (c.LocalZip64 || !extra.Data().isEmpty()) ? 45 : 20;
        cd.U32(0x02014b50);
        cd.U16(0x0300 | version); // made on Unix: the attributes below are a file mode
        cd.U16(version);
        cd.U16(0x0800);
        cd.U16(8);
        cd.U16(c.DosTime);
        cd.U16(c.DosDate);
        cd.U32(c.Crc);
        cd.U32(bigComp ? quint32(ZipMax32) : quint32(c.CompressedSize));
        cd.U32(bigSize ? quint32(ZipMax32) : quint32(c.Size));
        cd.U16(static_cast<quint32>(c.Name.size()));
        cd.U16(static_cast<quint32>(extra.Data().size()));
        cd.U16(0); // comment
        cd.U16(0); // disk
        cd.U16(0); // internal attributes
        // The file mode sits in the upper 16 bits, the same half in which TZipReader looks for a
        // link.
        cd.U32(quint32(0100600) << 16); // a private regular file once unpacked
        cd.U32(bigOffset ? quint32(ZipMax32) : quint32(c.Offset));
        cd.Append(c.Name);
        cd.Append(extra.Data());
    }
    AOut.Write(cd.Data());
    const quint64 size = AOut.Pos() - start;
    const quint64 count = AEntries.size();
    TZipBytes end;
    // The ZIP64 end records are needed as soon as one number reaches its marker value. For the
    // count that is 0xFFFF, so 65534 entries still do without them and 65535 do not.
    if (count >= 0xFFFF || size >= ZipMax32 || start >= ZipMax32) {
        const quint64 zip64End = AOut.Pos();
        end.U32(0x06064b50);
        // The size of this record without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 =
        // 44.
        end.U64(44);
        end.U16(45);
        end.U16(45);
        end.U32(0);
        end.U32(0);
        end.U64(count);
        end.U64(count);
        end.U64(size);
        end.U64(start);
        // The locator, which has to stand directly before the ordinary end record. Readers find
        // that one first and follow zip64End from here.
        end.U32(0x07064b50);
        end.U32(0);
        end.U64(zip64End);
        end.U32(1);
    }
    end.U32(0x06054b50);
    end.U16(0);
    end.U16(0);
    // Numbers that are too large are capped at the marker value, which sends the reader to the
    // ZIP64 record above.
    end.U16(static_cast<quint32>(std::min<quint64>(count, 0xFFFF)));
    end.U16(static_cast<quint32>(std::min<quint64>(count, 0xFFFF)));
    end.U32(static_cast<quint32>(std::min<quint64>(size, ZipMax32)));
    end.U32(static_cast<quint32>(std::min<quint64>(start, ZipMax32)));
    end.U16(0);
    AOut.Write(end.Data());
}

// Reads every block of every entry back from AFd and inflates it on AThreads threads with zlib, not the
// code that wrote it: each must give exactly its length and CRC-32, the last one must end the stream.
// Raises at the first difference.
void ZipVerifyBlocks(int AFd, const QString& AFileName, const std::vector<TZipCentralEntry>& AEntries, int AThreads)
{
    // The pointers refer into AEntries, which must stay unchanged until the threads have been
    // joined.
    std::vector<const TZipBlockPlace*> blocks;
    for (const TZipCentralEntry& e : AEntries)
        for (const TZipBlockPlace& b : e.Blocks)
            blocks.push_back(&b);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    QString error;
    // Runs on all threads at once. Each takes the next block number from the shared counter, so no
    // block is checked twice, and a failure anywhere ends the loops early.
    auto work = [&] {
        z_stream z{};
        // Negative window bits select raw deflate, without a zlib header, which is how the blocks
        // are stored.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            failed = true;
            return;
        }
        std::vector<unsigned char> in, out;
        for (size_t i = next++; i < blocks.size() && !failed; i = next++) {
            const TZipBlockPlace& b = *blocks[i];
            in.resize(b.CompressedSize);
            // One byte more than expected, so a block that unpacks to too much data shows up in
            // total_out instead of stopping exactly at the right length.
            out.resize(static_cast<size_t>(b.Size) + 1);
            ssize_t got = 0;
            for (size_t at = 0; at < in.size(); at += static_cast<size_t>(got)) {
                // pread takes its own offset, so the threads can share one descriptor without
                // disturbing one another.
                got = ::pread(AFd, in.data() + at, in.size() - at, static_cast<off_t>(b.Offset + at));
                if (got < 0 && errno == EINTR) {
                    // Zero makes the loop's step add nothing, so the same position is read again.
                    got = 0;
                    continue;
                }
                if (got <= 0)
                    break;
            }
            // A read that failed or met the end of the file too early leaves got at zero or below.
            bool ok = got > 0 || in.empty();
            if (ok) {
                // Each block is inflated from a fresh state. This works because blocks were
                // deflated without history from the one before.
                inflateReset(&z);
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(in.size());
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&z, Z_SYNC_FLUSH);
                // A block that is not the last ends in a sync flush and not in a final block, so
                // inflate reports Z_OK, or Z_BUF_ERROR when it could make no more progress. Only
                // the last one may report the end of the stream.
                ok = z.avail_in == 0 && z.total_out == b.Size && (b.Last ? rc == Z_STREAM_END : rc == Z_OK || rc == Z_BUF_ERROR)
                     && static_cast<quint32>(crc32_z(crc32(0L, Z_NULL, 0), out.data(), b.Size)) == b.Crc;
            }
            if (!ok) {
                std::lock_guard<std::mutex> l(errorMutex);
                // exchange lets just the first failing thread set the message, so later failures
                // do not replace it.
                if (!failed.exchange(true))
                    error = QStringLiteral("Archiwum ZIP %1 odczytane z dysku nie zgadza się z zapisanymi danymi.").arg(AFileName);
            }
        }
        inflateEnd(&z);
    };
    // No more threads than blocks. The calling thread is one of them, so the pool starts at 1;
    // with no blocks its own call finds nothing to do and returns.
    const int threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(AThreads, 1)), blocks.size()));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    // The threads are joined, so error can be read without the lock. It is empty when the failure
    // was in setting up inflate and not in a block.
    if (failed)
        throw EZipError(error.isEmpty() ? QStringLiteral("Nie można sprawdzić archiwum ZIP %1.").arg(AFileName) : error);
}

// The folder's entry of a renamed file reaches the disk only when the folder itself is flushed.
void ZipSyncFolder(const QString& AFolder)
{
    TZipFd dir(::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0 || ::fsync(dir.Get()) != 0)
        throw EZipError(QStringLiteral("Nie można zapisać na dysku folderu %1: %2").arg(AFolder, ZipSysError(errno)));
}

} // namespace

TZipWriter::TZipWriter(const QString& AFileName) : FFileName(AFileName) {}

TZipWriter::~TZipWriter() = default;

// Applies the reader's own naming rule, so a name that ExtractToFolder would refuse for its text
// never gets into an archive. The folder /x only serves as a root for the test, and nothing is
// created there.
void TZipWriter::CheckEntryName(const QString& AEntryName) const
{
    if (FClosed)
        throw EZipError(QStringLiteral("Archiwum ZIP %1 jest już zamknięte.").arg(FFileName));
    if (TZipReader::SafeTargetPath(QStringLiteral("/x"), AEntryName).isEmpty())
        throw EZipError(QStringLiteral("Niedozwolona nazwa pliku w archiwum ZIP: %1").arg(AEntryName));
}

// Only the path is kept. The file is opened in Close, so it must still exist then, and it is
// packed with the content it has at that moment.
void TZipWriter::AddFile(const QString& AEntryName, const QString& ASourceFile)
{
    CheckEntryName(AEntryName);
    if (!QFileInfo(ASourceFile).isFile())
        throw EZipError(QStringLiteral("Nie znaleziono pliku %1.").arg(ASourceFile));
    // Adding a name again replaces the earlier entry, whether that was a file or data, and moves
    // it to the end of the archive. Names are compared exactly, so "A" and "a" are two entries.
    std::erase_if(FPending, [&](const TPending& p) { return p.Name == AEntryName; });
    FPending.push_back({AEntryName, ASourceFile, {}, true});
}

void TZipWriter::AddData(const QString& AEntryName, const QByteArray& AData)
{
    CheckEntryName(AEntryName);
    std::erase_if(FPending, [&](const TPending& p) { return p.Name == AEntryName; });
    FPending.push_back({AEntryName, {}, AData, false});
}

void TZipWriter::Close()
{
    if (FClosed)
        return;
    // Set before the work starts, so a Close that failed is not repeated: the next call returns at
    // once, and no entries can be added after it.
    FClosed = true;
    // Past 16 threads the disk is the limit, not deflate; more would only hold more blocks in memory.
    const int threads = FThreads > 0 ? FThreads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    // The temporary name lies in the target's folder, hence on the same file system in ordinary
    // use, which rename requires. mkostemp replaces the six X in place, so temp holds the real
    // name afterwards.
    QByteArray temp = QFile::encodeName(FFileName) + ".XXXXXX";
    // mkostemp creates the file 0600 under a name nobody else holds.
    TZipFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        throw EZipError(QStringLiteral("Nie można utworzyć archiwum ZIP %1: %2").arg(FFileName, ZipSysError(errno)));
    try {
        TZipFileOut out(fd.Get(), FFileName);
        std::vector<TZipCentralEntry> central;
        for (const TPending& p : FPending) {
            if (!p.IsFile) {
                // Counts the bytes already handed out. This relies on ZipDeflate asking for data
                // in order and on the calling thread only.
                size_t at = 0;
                central.push_back(ZipWriteEntry(out, p.Name, static_cast<quint64>(p.Data.size()), QDateTime::currentDateTime(),
                                                [&](unsigned char* ABuf, size_t ALen) {
                                                    std::memcpy(ABuf, p.Data.constData() + at, ALen);
                                                    at += ALen;
                                                },
                                                threads));
                continue;
            }
            TZipFd in(::open(QFile::encodeName(p.File).constData(), O_RDONLY | O_CLOEXEC));
            struct stat st {};
            // The size comes from the open descriptor, so it belongs to the very file being read,
            // even if the path is replaced meanwhile.
            if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0)
                throw EZipError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(p.File, ZipSysError(errno)));
            ::posix_fadvise(in.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            auto read = [&](unsigned char* ABuf, size_t ALen) {
                while (ALen > 0) {
                    const ssize_t n = ::read(in.Get(), ABuf, ALen);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        throw EZipError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(p.File, ZipSysError(errno)));
                    // The headers and block limits were planned for the size seen by fstat, so a
                    // shorter file ends the whole archive instead of being padded.
                    if (n == 0)
                        throw EZipError(QStringLiteral("Plik %1 skrócił się w trakcie pakowania.").arg(p.File));
                    ABuf += n;
                    ALen -= static_cast<size_t>(n);
                }
            };
            central.push_back(ZipWriteEntry(out, p.Name, static_cast<quint64>(st.st_size),
                                            QFileInfo(p.File).lastModified(), read, threads));
            char extra = 0;
            // ZipWriteEntry read exactly the size seen at the start. One more byte means the file
            // has grown since, and the entry would hold only part of it.
            if (::read(in.Get(), &extra, 1) > 0)
                throw EZipError(QStringLiteral("Plik %1 zmienił się w trakcie pakowania.").arg(p.File));
        }
        ZipWriteDirectory(out, central);
        // Must come before the cache is dropped, because pages not yet written to the disk cannot
        // be discarded, and before the rename, so the final name does not point at data that was
        // never stored.
        if (::fsync(fd.Get()) != 0)
            out.Fail(errno);
        // The data is on the disk: drop it from the cache, so reading it back reads the disk.
        ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
        ZipVerifyBlocks(fd.Get(), FFileName, central, threads);
        // Closing can still report a write error, so its result is checked while the old archive
        // is in place.
        if (fd.Close() != 0)
            out.Fail(errno);
        if (::rename(temp.constData(), QFile::encodeName(FFileName).constData()) != 0)
            throw EZipError(QStringLiteral("Nie można zapisać archiwum ZIP %1: %2").arg(FFileName, ZipSysError(errno)));
    } catch (...) {
        // Does nothing if the descriptor was already closed above. The temporary file is then
        // removed, and whatever stood under the final name is left as it was.
        fd.Close();
        ::unlink(temp.constData());
        throw;
    }
    FPending.clear();
    // Stands outside the try block because the temporary name is gone by now. If this throws, the
    // new archive is already under its final name, but the rename may not yet be on the disk.
    ZipSyncFolder(QFileInfo(FFileName).absolutePath());
}

QByteArray TZipWriter::CloseToMemory()
{
    // Unlike Close, a second call is an error, as there are no bytes it could return.
    if (FClosed)
        throw EZipError(QStringLiteral("Archiwum ZIP zostało już zapisane."));
    FClosed = true;
    const QString name = QStringLiteral("(pamięć)");
    const int threads = FThreads > 0 ? FThreads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    // An anonymous file in memory, so the code that writes, patches and verifies through a
    // descriptor works unchanged. It disappears when fd closes it.
    TZipFd fd(::memfd_create("ardeno-zip", MFD_CLOEXEC));
    if (fd.Get() < 0)
        throw EZipError(QStringLiteral("Nie można utworzyć archiwum ZIP w pamięci: %1").arg(ZipSysError(errno)));
    TZipFileOut out(fd.Get(), name);
    std::vector<TZipCentralEntry> central;
    for (const TPending& p : FPending) {
        // Refused when its turn comes, so the archive begun so far is lost and the writer stays
        // closed.
        if (p.IsFile)
            throw EZipError(QStringLiteral("Archiwum ZIP w pamięci przyjmuje tylko dane, nie pliki (%1).").arg(p.File));
        size_t at = 0;
        central.push_back(ZipWriteEntry(out, p.Name, static_cast<quint64>(p.Data.size()), QDateTime::currentDateTime(),
                                        [&](unsigned char* ABuf, size_t ALen) {
                                            std::memcpy(ABuf, p.Data.constData() + at, ALen);
                                            at += ALen;
                                        },
                                        threads));
    }
    ZipWriteDirectory(out, central);
    ZipVerifyBlocks(fd.Get(), name, central, threads);
    // Pos is the full length of the archive, since the corrections made by WriteAt do not move it.
    QByteArray bytes(static_cast<qsizetype>(out.Pos()), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Reads from explicit offsets, because the writes have left the descriptor's own position
        // at the end.
        const ssize_t n = ::pread(fd.Get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EZipError(QStringLiteral("Nie można odczytać archiwum ZIP z pamięci: %1").arg(ZipSysError(n < 0 ? errno : EIO)));
        done += n;
    }
    FPending.clear();
    return bytes;
}
