/*
 * Opens a 7z archive held in a stream, lists its entries and hands their decompressed data to a
 * callback in archive order. The constructor checks the 32-byte start block, loads the header it
 * points to, unpacks that header while it is itself compressed, then parses stream layout first
 * and files second, because files are matched to the layout by counting. Extraction stacks
 * streams: a window over the archive, a decoder over the window, and a per-entry stream that
 * limits the length and sums the CRC. These layers share the archive stream and its position, so
 * nothing else may read it during an extraction.
 */
#include "contractors/whitelist/uSevenZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

const std::uint8_t SevenZipSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
// Limits the header as stored and again after each unpacking, before a buffer of that size is
// allocated.
constexpr std::uint64_t SevenZipMaxHeader = 268435456;          // 256 MiB
// Also keeps folder sizes far below the signed 64-bit range, so the later casts to std::int64_t
// cannot turn negative.
constexpr std::uint64_t SevenZipMaxUnpacked = 16ull << 30;       // 16 GiB
constexpr std::int64_t SevenZipMaxFiles = 100000;                // files, and substreams
// Four compressed layers around the plain header are accepted, a fifth is refused; without a limit
// a header could keep unpacking into another compressed header.
constexpr int SevenZipMaxHeaderNesting = 4;
constexpr std::uint64_t SevenZipThreadedFrom = 8u << 20;      // smaller folders decode on the reader's thread
// Each decoder holds its dictionary: two of them, the part being read and the next, keep the memory bounded.
constexpr unsigned SevenZipDecodeThreads = 2;
constexpr std::int64_t SevenZipDecodeBuffer = 64 << 10;      // decoded bytes of a later part held in memory; more go to disk

// Raises every "invalid archive" error with the same prefix; ADetail completes the sentence and
// brings its own full stop.
[[noreturn]] void SevenZipInvalid(const QString& ADetail)
{
    throw ESevenZipError(QStringLiteral("Nieprawidłowe archiwum 7z: ") + ADetail);
}

[[noreturn]] void SevenZipTooLarge() { SevenZipInvalid(QStringLiteral("za duża liczba w nagłówku.")); }

// The CRC-32 of zip: zlib's braided one runs about twice as fast as liblzma's table here, and every byte of
// the day's file passes through it on the reader's thread. zlib is in the process anyway; a library of
// its own for the CRC would add its pages to the peak of the white list.
std::uint32_t SevenZipCrc(const void* AData, std::size_t ASize, std::uint32_t APrevious = 0)
{
    const auto* p = static_cast<const Bytef*>(AData);
    // zlib's crc32 starts from 0 and takes the finished value of the previous block, so a sum can
    // be continued over several calls: Crc(b, n, Crc(a, m)) equals the sum of a followed by b.
    // With ASize 0 the previous value comes back unchanged.
    uLong crc = APrevious;
    while (ASize > 0) {
        // crc32 takes a 32-bit length, so larger blocks go in steps of 1 GiB; a plain cast of 4
        // GiB would give 0.
        const auto n = static_cast<uInt>(std::min<std::size_t>(ASize, 1u << 30));
        crc = crc32(crc, p, n);
        p += n;
        ASize -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint32_t SevenZipLe32(const std::uint8_t* p)
{
    // Builds the value byte by byte, so neither the alignment of p nor the byte order of the
    // machine matters: 78 56 34 12 gives 0x12345678.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

std::uint64_t SevenZipLe64(const std::uint8_t* p)
{
    return std::uint64_t{SevenZipLe32(p)} | (std::uint64_t{SevenZipLe32(p + 4)} << 32);
}

// A window of another stream; several windows may share one source, since each read seeks first.
class TRangeStream : public TStream {
public:
    // Does not own ASource, which has to outlive the window. Range checks are left to the caller:
    // OpenFolder and IndependentParts compare start and size with the archive size first.
    TRangeStream(TStream* ASource, std::int64_t AStart, std::int64_t ASize) : FSource(ASource), FStart(AStart), FSize(ASize) {}
    std::int64_t Read(void* ABuffer, std::int64_t ACount) override
    {
        // Seek accepts any position, even a negative one or one past the end; such a position
        // simply reads as the end of the data here.
        if (ACount < 1 || FPosition < 0 || FPosition >= FSize)
            return 0;
        ACount = std::min(ACount, FSize - FPosition);
        // The source position belongs to whoever read last, so it is set again before each read.
        // Windows can be stacked: the one used for "Copy" starts at 0 of the folder's window,
        // which adds its own start in turn.
        FSource->Seek(FStart + FPosition, TSeekOrigin::soBeginning);
        const std::int64_t n = FSource->Read(ABuffer, ACount);
        if (n > 0)
            FPosition += n;
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override
    {
        throw ESevenZipError(QStringLiteral("Archiwum jest tylko do odczytu."));
    }
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override
    {
        FPosition = AOrigin == TSeekOrigin::soBeginning ? AOffset
                                                        : (AOrigin == TSeekOrigin::soCurrent ? FPosition + AOffset : FSize + AOffset);
        return FPosition;
    }
    std::int64_t GetSize() override { return FSize; }

private:
    TStream* FSource;
    std::int64_t FStart;
    std::int64_t FSize;
    std::int64_t FPosition = 0;
};

// The data of one entry over its folder's decoder, with the running CRC-32.
class TEntryStream : public TStream {
public:
    // Takes over the decoder at its current position, which must be the first byte of this entry;
    // entries of one folder follow each other in the decoder without any separator.
    TEntryStream(TStream* ASource, std::int64_t ASize) : FSource(ASource), FSize(ASize) {}
    std::int64_t Read(void* ABuffer, std::int64_t ACount) override
    {
        // Cuts the request at the end of the entry, otherwise the caller would receive the first
        // bytes of the next file of the same folder.
        ACount = std::min(ACount, FSize - FPosition);
        if (ACount < 1)
            return 0;
        auto* p = static_cast<std::uint8_t*>(ABuffer);
        std::int64_t done = 0;
        // A decoder may return less than asked, so the request is filled in a loop. A short result
        // therefore means the end of the entry, and a decoder that ends earlier is an error rather
        // than a silent truncation.
        while (done < ACount) {
            const std::int64_t n = FSource->Read(p + done, ACount - done);
            if (n <= 0)
                throw ESevenZipError(QStringLiteral("Dane pliku w archiwum 7z są niekompletne."));
            done += n;
        }
        // Summed over the caller's buffer once it is full, in reading order; sequential reading is
        // what makes the running value valid.
        FCrc = SevenZipCrc(p, static_cast<std::size_t>(done), FCrc);
        FPosition += done;
        return done;
    }
    // Reads what the callback left. If it took 10 of 100 bytes, the other 90 still have to pass,
    // both to bring the decoder to the next entry and to complete the CRC.
    void SkipRest()
    {
        std::vector<std::uint8_t> buffer(65536);
        while (FPosition < FSize)
            Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    }
    std::uint32_t Crc() const { return FCrc; }
    std::int64_t Write(const void*, std::int64_t) override
    {
        throw ESevenZipError(QStringLiteral("Plik z archiwum jest tylko do odczytu."));
    }
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override
    {
        // Seeks that stay in place are allowed, so callers can ask for the position. Seeking to
        // the end passes only once everything has been read.
        if ((AOrigin == TSeekOrigin::soCurrent && AOffset == 0) || (AOrigin == TSeekOrigin::soBeginning && AOffset == FPosition) ||
            (AOrigin == TSeekOrigin::soEnd && AOffset == 0 && FPosition == FSize))
            return FPosition;
        throw ESevenZipError(QStringLiteral("Plik z archiwum obsługuje tylko odczyt sekwencyjny."));
    }
    std::int64_t GetSize() override { return FSize; }

private:
    TStream* FSource;
    std::int64_t FSize;
    std::int64_t FPosition = 0;
    std::uint32_t FCrc = 0; // liblzma's CRC-32 takes and gives the finished value
};

bool SevenZipIsOwnMethod(const QByteArray& AId)
{
    // Decides by the name from MethodName, so a renamed entry in that table has to be renamed here
    // and in OpenFolder too.
    const QString name = TSevenZipReader::MethodName(AId);
    return name == QLatin1String("Copy") || name == QLatin1String("LZMA") || name == QLatin1String("LZMA2");
}

} // namespace

// A cursor over the header bytes reading the format's items.
class TSevenZipReader::THeaderReader {
public:
    explicit THeaderReader(const QByteArray& AData) : FData(AData) {}
    bool Eof() const { return FPos >= FData.size(); }
    std::int64_t Left() const { return FData.size() - FPos; }
    std::uint8_t ReadByte()
    {
        if (FPos >= FData.size())
            Incomplete();
        return static_cast<std::uint8_t>(FData[FPos++]);
    }
    // Reads a number of one to nine bytes. The leading one bits of the first byte tell how many
    // bytes follow, lowest first, and the bits after the first zero are the top of the value. 0x05
    // alone is 5; 0x81 0x02 has one following byte, so it is 2 + (1 << 8) = 258; after 0xFF come
    // eight full bytes.
    std::uint64_t ReadNumber()
    {
        const std::uint8_t first = ReadByte();
        std::uint8_t mask = 0x80;
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0)
                return value | (std::uint64_t{static_cast<std::uint8_t>(first & (mask - 1))} << (8 * i));
            value |= std::uint64_t{ReadByte()} << (8 * i);
            mask >>= 1;
        }
        return value;
    }
    int ReadInt()
    {
        const std::uint64_t v = ReadNumber();
        // Refuses what does not fit a signed int, so the cast cannot give a negative count.
        if (v >= (1ull << 31))
            SevenZipTooLarge();
        return static_cast<int>(v);
    }
    // A count of items that take at least one byte each of what is left.
    int ReadCount()
    {
        const int n = ReadInt();
        // Ties the count to the bytes really present before a caller sizes a vector with it; a
        // short header cannot ask for millions of items.
        if (n > Left())
            SevenZipTooLarge();
        return n;
    }
    std::uint32_t ReadUInt32() { return SevenZipLe32(Take(4)); }
    std::uint64_t ReadUInt64() { return SevenZipLe64(Take(8)); }
    QByteArray ReadBytes(std::uint64_t ACount)
    {
        const std::uint8_t* p = Take(ACount);
        return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(ACount));
    }
    void Skip(std::uint64_t ACount) { Take(ACount); }
    // Flags are packed eight to a byte, highest bit first: 0xA0 starts with true, false, true. Ten
    // flags take (10 + 7) / 8 = 2 bytes, and the unused low bits of the last byte are ignored.
    std::vector<bool> ReadBoolVector(int ACount)
    {
        // Checked before the vector is allocated, so its size stays in proportion to the header.
        if ((static_cast<std::int64_t>(ACount) + 7) / 8 > Left())
            Incomplete();
        std::vector<bool> v(static_cast<std::size_t>(ACount));
        std::uint8_t b = 0, mask = 0;
        for (int i = 0; i < ACount; ++i) {
            if (mask == 0) {
                b = ReadByte();
                mask = 0x80;
            }
            v[static_cast<std::size_t>(i)] = (b & mask) != 0;
            mask >>= 1;
        }
        return v;
    }
    std::vector<bool> ReadBoolVectorAll(int ACount)
    {
        // A nonzero first byte means "all set" and no bitmap follows. This form does not tie
        // ACount to the remaining bytes, so callers must have limited it already.
        if (ReadByte() != 0)
            return std::vector<bool>(static_cast<std::size_t>(ACount), true);
        return ReadBoolVector(ACount);
    }
    // Consumes the byte even when it matches, so the next read starts at the content of the
    // section.
    void Expect(std::uint8_t AId, const QString& ADescription)
    {
        if (ReadByte() != AId)
            SevenZipInvalid(QStringLiteral("oczekiwano ") + ADescription + u'.');
    }

private:
    [[noreturn]] static void Incomplete() { SevenZipInvalid(QStringLiteral("nagłówek jest niekompletny.")); }
    // Each read of more than one byte goes through here. The comparison is made on the unsigned
    // 64-bit count before it is narrowed, so a huge length is refused instead of wrapping. The
    // pointer is valid as long as this reader.
    const std::uint8_t* Take(std::uint64_t ACount)
    {
        if (ACount > static_cast<std::uint64_t>(Left()))
            Incomplete();
        const auto* p = reinterpret_cast<const std::uint8_t*>(FData.constData()) + FPos;
        FPos += static_cast<qsizetype>(ACount);
        return p;
    }
    // An implicitly shared copy, which keeps the bytes alive even when the reader was built from a
    // temporary such as header.mid(1).
    QByteArray FData;
    qsizetype FPos = 0;
};

// A folder ready for reading. Decoder points into Window, so Window must stay declared first:
// members are destroyed in reverse order, and the decoder, with any worker threads still reading,
// is gone before its source.
struct TSevenZipReader::TOpenFolder {
    std::unique_ptr<TRangeStream> Window;
    std::unique_ptr<TStream> Decoder;
};

QString TSevenZipEntry::FileName() const
{
    // Accepts both separators and cuts after the later one: "a\b/c.txt" gives "c.txt". Without a
    // separator both searches return -1 and the whole name is kept.
    const qsizetype slash = std::max(Name.lastIndexOf(u'\\'), Name.lastIndexOf(u'/'));
    return slash < 0 ? Name : Name.mid(slash + 1);
}

// Offset of a packed stream counted from the end of the 32-byte start block, which is why callers
// add 32. Streams lie one after another: with PackPos 10 and sizes 100 and 50, stream 2 begins at
// 160.
std::uint64_t TSevenZipReader::TStreamsInfo::PackStreamOffset(int AIndex) const
{
    std::uint64_t offset = PackPos;
    for (int i = 0; i < AIndex && i < static_cast<int>(PackSizes.size()); ++i)
        offset += PackSizes[static_cast<std::size_t>(i)];
    return offset;
}

bool TSevenZipReader::IsSevenZip(TStream* AStream)
{
    if (!AStream)
        return false;
    // The position is put back on success and on failure, so the caller can probe a stream and
    // then read it as if nothing had happened.
    const std::int64_t position = AStream->Position();
    std::uint8_t bytes[6] = {};
    bool result = false;
    try {
        result = AStream->Read(bytes, 6) == 6 && std::memcmp(bytes, SevenZipSignature, 6) == 0;
    } catch (...) {
        AStream->SetPosition(position);
        throw;
    }
    AStream->SetPosition(position);
    return result;
}

QString TSevenZipReader::MethodName(const QByteArray& AMethodId)
{
    // More than display text: OpenFolder picks the decoder by these names. Ids are compared as
    // upper-case hex, and an unknown id is returned in that form so that the error message can
    // still show it.
    static const struct {
        const char* Id;
        const char* Name;
    } names[] = {{"00", "Copy"},      {"21", "LZMA2"},     {"030101", "LZMA"},
                 {"030401", "PPMd"},  {"040108", "Deflate"}, {"040202", "BZip2"},
                 {"06F10701", "AES (szyfrowanie)"}, {"03030103", "BCJ"}};
    const QByteArray hex = AMethodId.toHex().toUpper();
    for (const auto& n : names)
        if (hex == n.Id)
            return QString::fromLatin1(n.Name);
    return QString::fromLatin1(hex);
}

TSevenZipReader::TSevenZipReader(TStream* AStream) : FStream(AStream)
{
    if (!AStream)
        throw EArgumentNilException(QStringLiteral("Odczyt archiwum 7z wymaga strumienia."));
    // Read once; the later range checks compare with this value, so the stream must not shrink
    // while the reader is in use.
    FArchiveSize = AStream->GetSize();
    std::uint8_t start[32];
    AStream->Seek(0, TSeekOrigin::soBeginning);
    if (AStream->Read(start, 32) < 32)
        SevenZipInvalid(QStringLiteral("plik jest za krótki."));
    // Tested before the checksum, so a file of another kind gets its own message instead of being
    // called a damaged archive.
    if (std::memcmp(start, SevenZipSignature, 6) != 0)
        throw ESevenZipError(QStringLiteral("Plik nie jest archiwum 7z."));
    // The sum stored at byte 8 covers bytes 12 to 31, the place, size and CRC of the header, so
    // those are verified before being used.
    if (SevenZipCrc(start + 12, 20) != SevenZipLe32(start + 8))
        SevenZipInvalid(QStringLiteral("błąd sumy kontrolnej nagłówka (plik uszkodzony lub niepełny)."));
    const std::uint64_t offset = SevenZipLe64(start + 12);
    const std::uint64_t size = SevenZipLe64(start + 20);
    const std::uint32_t crc = SevenZipLe32(start + 28);
    // The offset is compared on its own first; with both it and the size bounded, the sum on the
    // next line cannot wrap around. A header of size 0 is refused as well.
    if (size < 1 || size > SevenZipMaxHeader || offset > static_cast<std::uint64_t>(FArchiveSize) ||
        32 + offset + size > static_cast<std::uint64_t>(FArchiveSize))
        SevenZipInvalid(QStringLiteral("nagłówek poza końcem pliku (plik niepełny)."));
    QByteArray header(static_cast<qsizetype>(size), Qt::Uninitialized);
    AStream->Seek(static_cast<std::int64_t>(32 + offset), TSeekOrigin::soBeginning);
    AStream->ReadBuffer(header.data(), header.size());
    if (SevenZipCrc(header.constData(), static_cast<std::size_t>(header.size())) != crc)
        SevenZipInvalid(QStringLiteral("błąd sumy kontrolnej nagłówka końcowego."));

    int nesting = 0;
    // A first byte of 0x17 means that what follows describes where the real header lies
    // compressed. Each pass replaces the header by the unpacked one, which may again be of this
    // kind.
    while (!header.isEmpty() && static_cast<std::uint8_t>(header[0]) == 0x17) {
        if (++nesting > SevenZipMaxHeaderNesting)
            SevenZipTooLarge();
        THeaderReader reader(header.mid(1));
        // Local on purpose: the layout of the compressed header must not mix with FStreams, which
        // describes the files.
        TStreamsInfo info;
        ReadStreamsInfo(reader, info);
        if (info.Folders.empty())
            SevenZipInvalid(QStringLiteral("nagłówek kodowany bez danych."));
        try {
            header = UnpackHeaderFolder(info);
        } catch (const ELzmaError& e) {
            // Callers of the reader then have ESevenZipError to handle for a damaged header,
            // whichever layer noticed the damage.
            SevenZipInvalid(QStringLiteral("uszkodzony nagłówek kodowany (") + e.Message() + QStringLiteral(")."));
        }
    }
    THeaderReader reader(header);
    ReadHeader(reader);
}

TSevenZipReader::~TSevenZipReader() = default;

// Walks the sections in their fixed order, each optional; id holds the section waiting to be
// handled and must be 0 at the end. Streams have to be read before files, because ReadFilesInfo
// looks up sizes and checksums in FStreams.
void TSevenZipReader::ReadHeader(THeaderReader& AReader)
{
    AReader.Expect(0x01, QStringLiteral("nagłówka"));
    std::uint8_t id = AReader.ReadByte();
    if (id == 0x02) {
        // Properties of the archive itself are stepped over by their length.
        while (AReader.ReadByte() != 0)
            AReader.Skip(AReader.ReadNumber());
        id = AReader.ReadByte();
    }
    if (id == 0x03)
        SevenZipInvalid(QStringLiteral("dodatkowe strumienie nagłówka nie są obsługiwane."));
    if (id == 0x04) {
        ReadStreamsInfo(AReader, FStreams);
        id = AReader.ReadByte();
    }
    if (id == 0x05) {
        ReadFilesInfo(AReader);
        id = AReader.ReadByte();
    }
    if (id != 0)
        SevenZipInvalid(QStringLiteral("nieoczekiwana właściwość nagłówka."));
}

// Fills AInfo for a compressed header or for the files. The sections 0x06 (packed streams), 0x07
// (folders) and 0x08 (files within folders) are optional but ordered; after each one, id is the
// next unread section. On return the size and checksum lists of each folder have exactly
// SubstreamCount items, which ReadFilesInfo relies on when it indexes them.
void TSevenZipReader::ReadStreamsInfo(THeaderReader& AReader, TStreamsInfo& AInfo)
{
    std::uint8_t id = AReader.ReadByte();
    if (id == 0x06) {
        AInfo.PackPos = AReader.ReadNumber();
        if (AInfo.PackPos > static_cast<std::uint64_t>(FArchiveSize))
            SevenZipTooLarge();
        const int count = AReader.ReadCount();
        for (std::uint8_t t = AReader.ReadByte(); t != 0; t = AReader.ReadByte()) {
            if (t == 0x09) {
                for (int i = 0; i < count; ++i) {
                    const std::uint64_t size = AReader.ReadNumber();
                    if (size > static_cast<std::uint64_t>(FArchiveSize))
                        SevenZipTooLarge();
                    AInfo.PackSizes.push_back(size);
                }
            } else if (t == 0x0A) {
                // Checksums of the packed data are not kept, but have to be read to leave the
                // cursor at the next item. Only streams with their flag set have a value.
                const std::vector<bool> defined = AReader.ReadBoolVectorAll(count);
                for (bool d : defined)
                    if (d)
                        AReader.ReadUInt32();
            } else {
                AReader.Skip(AReader.ReadNumber());
            }
        }
        // Catches a missing size list as well as a repeated one, since the loop appends.
        if (static_cast<int>(AInfo.PackSizes.size()) != count)
            SevenZipInvalid(QStringLiteral("brak rozmiarów danych spakowanych."));
        id = AReader.ReadByte();
    }
    if (id == 0x07) {
        AReader.Expect(0x0B, QStringLiteral("listy folderów"));
        const int folderCount = AReader.ReadCount();
        if (AReader.ReadByte() != 0)
            SevenZipInvalid(QStringLiteral("foldery w osobnym strumieniu nie są obsługiwane."));
        AInfo.Folders.resize(static_cast<std::size_t>(folderCount));
        std::vector<int> outStreams(static_cast<std::size_t>(folderCount));
        int firstPack = 0;
        for (int f = 0; f < folderCount; ++f) {
            TFolder& folder = AInfo.Folders[static_cast<std::size_t>(f)];
            folder.CoderCount = AReader.ReadCount();
            std::int64_t totalIn = 0, totalOut = 0;
            for (int c = 0; c < folder.CoderCount; ++c) {
                // The low four bits give the length of the method id, 0x10 announces explicit
                // stream counts and 0x20 a block of properties. 0x21 thus means a one-byte id, one
                // input, one output, then properties.
                const std::uint8_t flag = AReader.ReadByte();
                if (flag & 0x80)
                    SevenZipInvalid(QStringLiteral("metody alternatywne nie są obsługiwane."));
                const QByteArray methodId = AReader.ReadBytes(flag & 0x0F);
                std::int64_t in = 1, out = 1;
                if (flag & 0x10) {
                    in = AReader.ReadCount();
                    out = AReader.ReadCount();
                    // Explicit counts make the folder unsupported even when both are 1. A folder
                    // that is not Complex has at most one coder with one input and one output.
                    folder.Complex = true;
                }
                QByteArray properties;
                if (flag & 0x20)
                    properties = AReader.ReadBytes(static_cast<std::uint64_t>(AReader.ReadInt()));
                if (c == 0) {
                    folder.MethodId = methodId;
                    folder.Properties = properties;
                    folder.ChainMethodId = methodId;
                }
                // 7-Zip may list a filter after its compressor (LZMA, then BCJ): a chain is named after the
                // coder that is not one of ours, so the user sees "BCJ" or "AES" rather than "LZMA".
                if (SevenZipIsOwnMethod(folder.ChainMethodId) && !SevenZipIsOwnMethod(methodId))
                    folder.ChainMethodId = methodId;
                totalIn += in;
                totalOut += out;
                // The loops below run once per stream and read from the header, so totals beyond
                // its remaining bytes are refused early. This also keeps the later narrowing to
                // int exact.
                if (totalIn > AReader.Left() + 1 || totalOut > AReader.Left() + 1)
                    SevenZipTooLarge();
            }
            if (folder.CoderCount > 1)
                folder.Complex = true;
            // All outputs but one feed an input of another coder, and the inputs left over come
            // from the archive. LZMA followed by BCJ has 2 inputs and 2 outputs: 1 pair, 1 packed
            // stream. The pairs are read only to move the cursor, as OpenFolder refuses such
            // chains.
            const std::int64_t bindPairs = totalOut > 0 ? totalOut - 1 : 0;
            for (std::int64_t b = 0; b < bindPairs; ++b) {
                AReader.ReadNumber();
                AReader.ReadNumber();
            }
            const std::int64_t packStreams = totalIn - bindPairs;
            // Stream numbers are written only when there are several; reading one for a single
            // stream would swallow a byte of the next item.
            if (packStreams > 1) {
                if (packStreams > AReader.Left())
                    SevenZipTooLarge();
                for (std::int64_t p = 0; p < packStreams; ++p)
                    AReader.ReadNumber();
            }
            folder.PackStreamCount = static_cast<int>(std::max<std::int64_t>(packStreams, 0));
            // Folders take packed streams in sequence: after a folder with 4 of them the next
            // begins at 4. Whether that index exists is checked when the folder is opened.
            folder.FirstPackStream = firstPack;
            firstPack += folder.PackStreamCount;
            outStreams[static_cast<std::size_t>(f)] = static_cast<int>(totalOut);
        }
        AReader.Expect(0x0C, QStringLiteral("rozmiarów danych rozpakowanych"));
        // Sizes come for all folders in a second round, one per output. The last one read stays in
        // UnpackSize; a folder that OpenFolder accepts has just one.
        for (int f = 0; f < folderCount; ++f) {
            TFolder& folder = AInfo.Folders[static_cast<std::size_t>(f)];
            for (int o = 0; o < outStreams[static_cast<std::size_t>(f)]; ++o)
                folder.UnpackSize = AReader.ReadNumber();
            if (folder.UnpackSize > SevenZipMaxUnpacked)
                SevenZipTooLarge();
        }
        for (std::uint8_t t = AReader.ReadByte(); t != 0; t = AReader.ReadByte()) {
            if (t == 0x0A) {
                const std::vector<bool> defined = AReader.ReadBoolVectorAll(folderCount);
                for (int f = 0; f < folderCount; ++f)
                    if (defined[static_cast<std::size_t>(f)]) {
                        AInfo.Folders[static_cast<std::size_t>(f)].HasCrc = true;
                        AInfo.Folders[static_cast<std::size_t>(f)].Crc = AReader.ReadUInt32();
                    }
            } else {
                AReader.Skip(AReader.ReadNumber());
            }
        }
        id = AReader.ReadByte();
    }
    // The default when section 0x08 or its counts are absent: each folder holds one file.
    for (TFolder& folder : AInfo.Folders)
        folder.SubstreamCount = 1;
    if (id == 0x08) {
        id = AReader.ReadByte();
        if (id == 0x0D) {
            std::int64_t total = 0;
            for (TFolder& folder : AInfo.Folders) {
                // Zero is allowed and gives a folder without files. The running total, not the
                // bytes left, limits these counts, because the last file of a folder has no size
                // of its own in the header.
                folder.SubstreamCount = AReader.ReadInt();
                total += folder.SubstreamCount;
                if (total > SevenZipMaxFiles)
                    SevenZipTooLarge();
            }
            id = AReader.ReadByte();
        }
        if (id == 0x09) {
            for (TFolder& folder : AInfo.Folders) {
                if (folder.SubstreamCount < 1)
                    continue;
                std::uint64_t sum = 0;
                // All sizes but the last are stored; the last is the remainder. A folder of 100
                // bytes with three files and stored sizes 30 and 50 gives 20 for the third.
                for (int s = 0; s + 1 < folder.SubstreamCount; ++s) {
                    const std::uint64_t size = AReader.ReadNumber();
                    // Compared with the remainder instead of adding first: sum never exceeds
                    // UnpackSize, so neither this subtraction nor the final one can wrap.
                    if (size > folder.UnpackSize - sum)
                        SevenZipInvalid(QStringLiteral("rozmiary plików przekraczają rozmiar danych folderu."));
                    sum += size;
                    folder.SubstreamSizes.push_back(size);
                }
                folder.SubstreamSizes.push_back(folder.UnpackSize - sum);
            }
            id = AReader.ReadByte();
        }
        // Number of checksums the section can hold. A folder with one file and its own CRC is left
        // out, since that CRC already is the file's. One such folder and another with three files
        // give 3.
        std::int64_t digests = 0;
        for (const TFolder& folder : AInfo.Folders)
            if (!(folder.SubstreamCount == 1 && folder.HasCrc))
                digests += folder.SubstreamCount;
        for (; id != 0; id = AReader.ReadByte()) {
            if (id != 0x0A) {
                AReader.Skip(AReader.ReadNumber());
                continue;
            }
            const std::vector<bool> defined = AReader.ReadBoolVectorAll(static_cast<int>(digests));
            std::size_t k = 0;
            for (TFolder& folder : AInfo.Folders) {
                // A repeated checksum item replaces the earlier lists instead of making them
                // longer than SubstreamCount.
                folder.SubstreamHasCrc.clear();
                folder.SubstreamCrcs.clear();
                // Must be the same test as in the count above; otherwise k would run out of step
                // with the flags and checksums would go to the wrong files.
                if (folder.SubstreamCount == 1 && folder.HasCrc) {
                    folder.SubstreamHasCrc.push_back(true);
                    folder.SubstreamCrcs.push_back(folder.Crc);
                    continue;
                }
                for (int s = 0; s < folder.SubstreamCount; ++s) {
                    const bool d = defined[k++];
                    folder.SubstreamHasCrc.push_back(d);
                    // Undefined checksums take no bytes, so nothing may be read for them; the 0
                    // only keeps the lists parallel.
                    folder.SubstreamCrcs.push_back(d ? AReader.ReadUInt32() : 0);
                }
            }
        }
        id = AReader.ReadByte();
    }
    // Completes what the header left out. One file takes the size of the folder and, if known, its
    // CRC; several files without sizes cannot be separated and are an error.
    for (TFolder& folder : AInfo.Folders) {
        if (folder.SubstreamSizes.empty()) {
            if (folder.SubstreamCount > 1)
                SevenZipInvalid(QStringLiteral("brak rozmiarów plików folderu z wieloma plikami."));
            if (folder.SubstreamCount == 1)
                folder.SubstreamSizes.push_back(folder.UnpackSize);
        }
        if (static_cast<int>(folder.SubstreamHasCrc.size()) < folder.SubstreamCount) {
            const bool single = folder.SubstreamCount == 1 && folder.HasCrc;
            folder.SubstreamHasCrc.assign(static_cast<std::size_t>(folder.SubstreamCount), single);
            folder.SubstreamCrcs.assign(static_cast<std::size_t>(folder.SubstreamCount), single ? folder.Crc : 0);
        }
    }
    if (id != 0)
        SevenZipInvalid(QStringLiteral("nieoczekiwana właściwość w opisie strumieni."));
}

// Collects the properties of the files into parallel lists first, as they come per property and
// not per file, then joins them with the folders in FStreams into entries.
void TSevenZipReader::ReadFilesInfo(THeaderReader& AReader)
{
    const int fileCount = AReader.ReadInt();
    // Checked before the vectors below are sized with it.
    if (fileCount > SevenZipMaxFiles)
        SevenZipTooLarge();
    std::vector<bool> emptyStream(static_cast<std::size_t>(fileCount), false);
    std::vector<bool> emptyFile;
    std::vector<bool> hasAttribute(static_cast<std::size_t>(fileCount), false);
    std::vector<std::uint32_t> attributes(static_cast<std::size_t>(fileCount), 0);
    QStringList names;
    for (std::uint8_t type = AReader.ReadByte(); type != 0; type = AReader.ReadByte()) {
        const std::uint64_t size = AReader.ReadNumber();
        if (size > static_cast<std::uint64_t>(AReader.Left()))
            SevenZipInvalid(QStringLiteral("nagłówek jest niekompletny."));
        // Each property is cut out by its length and parsed by a reader of its own, so an unknown
        // or partly read one cannot shift the position of the next.
        const QByteArray data = AReader.ReadBytes(size);
        THeaderReader property(data);
        switch (type) {
        case 0x0E:
            emptyStream = property.ReadBoolVector(fileCount);
            break;
        case 0x0F:
            // This bitmap has one flag per file without data, not per file: with 5 files of which
            // 2 have no data it holds 2 flags. It therefore depends on 0x0E having been read
            // before it.
            emptyFile = property.ReadBoolVector(static_cast<int>(std::count(emptyStream.begin(), emptyStream.end(), true)));
            break;
        case 0x11: {
            if (data.isEmpty() || data[0] != 0)
                SevenZipInvalid(QStringLiteral("nazwy plików w osobnym strumieniu nie są obsługiwane."));
            const auto* chars = reinterpret_cast<const std::uint8_t*>(data.constData()) + 1;
            // Names are UTF-16 little-endian, each closed by a zero unit, after one leading byte.
            // An odd last byte is ignored, a name without its closing zero is dropped, and files
            // beyond the list get an empty name from names.value.
            const qsizetype units = (data.size() - 1) / 2;
            QString name;
            for (qsizetype i = 0; i < units && names.size() < fileCount; ++i) {
                const char16_t c = static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
                if (c == 0) {
                    names.append(name);
                    name.clear();
                } else {
                    name.append(QChar(c));
                }
            }
            break;
        }
        case 0x15: {
            hasAttribute = property.ReadBoolVectorAll(fileCount);
            if (property.ReadByte() != 0)
                SevenZipInvalid(QStringLiteral("atrybuty w osobnym strumieniu nie są obsługiwane."));
            for (int i = 0; i < fileCount; ++i)
                if (hasAttribute[static_cast<std::size_t>(i)])
                    attributes[static_cast<std::size_t>(i)] = property.ReadUInt32();
            break;
        }
        default:
            break; // times, start positions, padding: not needed
        }
    }

    // A cursor over the files inside folders. Only entries with data move it, so their order in
    // the header alone ties them to their data.
    std::size_t folder = 0;
    int substream = 0;
    int emptyIndex = 0;
    for (int i = 0; i < fileCount; ++i) {
        const auto u = static_cast<std::size_t>(i);
        TSevenZipEntry entry;
        entry.Index = i;
        entry.Name = names.value(i);
        int folderIndex = -1;
        if (emptyStream[u]) {
            // emptyIndex counts the files without data seen so far, which is their place in
            // emptyFile. A bitmap that is missing or too short counts as "not an empty file".
            const bool isEmptyFile = static_cast<std::size_t>(emptyIndex) < emptyFile.size() && emptyFile[static_cast<std::size_t>(emptyIndex)];
            ++emptyIndex;
            // Attributes decide when present (16 is the Windows directory attribute); otherwise an
            // entry without data is a directory unless it is flagged as an empty file.
            entry.IsDirectory = hasAttribute[u] ? (attributes[u] & 16) != 0 : !isEmptyFile;
        } else {
            // A loop rather than an if, because folders may have no files: with counts 2, 0, 1 the
            // third entry with data skips folder 1 and lands in folder 2.
            while (folder < FStreams.Folders.size() && substream >= FStreams.Folders[folder].SubstreamCount) {
                ++folder;
                substream = 0;
            }
            if (folder >= FStreams.Folders.size())
                SevenZipInvalid(QStringLiteral("więcej plików niż danych w archiwum."));
            const TFolder& f = FStreams.Folders[folder];
            const auto s = static_cast<std::size_t>(substream++);
            entry.HasStream = true;
            entry.Size = static_cast<std::int64_t>(f.SubstreamSizes[s]);
            entry.HasCrc = f.SubstreamHasCrc[s];
            entry.Crc = f.SubstreamCrcs[s];
            folderIndex = static_cast<int>(folder);
        }
        FEntries.append(entry);
        // Kept parallel to FEntries, -1 for an entry without data. The folder numbers never
        // decrease along the list, which lets Extract open a folder once and read straight through
        // it.
        FEntryFolders.push_back(folderIndex);
    }
}

// Builds the window and the decoder for one folder, positioned at its first byte. AInfo may
// describe the files or a compressed header; AFolder must be a valid index. "Copy" reads the
// window directly, LZMA2 from 8 MiB of output on is decoded by worker threads, and LZMA of any
// size and smaller LZMA2 on the calling thread.
std::unique_ptr<TSevenZipReader::TOpenFolder> TSevenZipReader::OpenFolder(const TStreamsInfo& AInfo, int AFolder)
{
    const TFolder& folder = AInfo.Folders[static_cast<std::size_t>(AFolder)];
    // One coder with one packed stream is all that is decoded. A folder without coders has no
    // packed stream and is refused here too.
    if (folder.Complex || folder.PackStreamCount != 1)
        throw ESevenZipError(QStringLiteral("Nieobsługiwany sposób kompresji archiwum 7z (łańcuch metod lub filtr, ") +
                             MethodName(folder.ChainMethodId) + QStringLiteral(")."));
    if (folder.FirstPackStream >= static_cast<int>(AInfo.PackSizes.size()))
        SevenZipInvalid(QStringLiteral("brak danych spakowanych folderu."));
    const std::uint64_t offset = AInfo.PackStreamOffset(folder.FirstPackStream) + 32;
    const std::uint64_t packSize = AInfo.PackSizes[static_cast<std::size_t>(folder.FirstPackStream)];
    // The offset is tested first, so the subtraction cannot wrap; adding the two numbers instead
    // could.
    if (offset > static_cast<std::uint64_t>(FArchiveSize) || packSize > static_cast<std::uint64_t>(FArchiveSize) - offset)
        throw ESevenZipError(QStringLiteral("Archiwum 7z jest niepełne (dane poza końcem pliku)."));
    auto open = std::make_unique<TOpenFolder>();
    open->Window = std::make_unique<TRangeStream>(FStream, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(packSize));
    const QString method = MethodName(folder.MethodId);
    if (method == QLatin1String("Copy"))
        open->Decoder = std::make_unique<TRangeStream>(open->Window.get(), 0, static_cast<std::int64_t>(packSize));
    else if (method == QLatin1String("LZMA2") && folder.UnpackSize >= SevenZipThreadedFrom) {
        // Decoded on worker threads: the parts that reset the dictionary side by side, and in any case
        // apart from the reader. Damaged chunk headers leave one part, whose decoder names the damage.
        std::vector<TLzma2Part> parts = FindLzma2Parts(open->Window.get(), static_cast<std::int64_t>(folder.UnpackSize));
        // The scan for parts leaves the window at an unknown position, so it is rewound before the
        // decoder receives it.
        open->Window->SetPosition(0);
        if (parts.empty())
            parts.push_back(TLzma2Part{0, static_cast<std::int64_t>(packSize), static_cast<std::int64_t>(folder.UnpackSize)});
        // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of
        // 1; a machine with 8 cores gets 2.
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, SevenZipDecodeThreads));
        open->Decoder = std::make_unique<TLzma2ParallelStream>(open->Window.get(), folder.Properties, std::move(parts), threads,
                                                               SevenZipDecodeBuffer);
    } else if (method == QLatin1String("LZMA") || method == QLatin1String("LZMA2"))
        open->Decoder = std::make_unique<TLzmaDecoderStream>(open->Window.get(),
                                                             method == QLatin1String("LZMA") ? TLzmaMethod::lmLzma : TLzmaMethod::lmLzma2,
                                                             folder.Properties, static_cast<std::int64_t>(folder.UnpackSize));
    else
        throw ESevenZipError(QStringLiteral("Nieobsługiwana metoda kompresji archiwum 7z: ") + method + u'.');
    return open;
}

// Tells into how many separately decodable parts a folder falls, from the chunk headers and
// without decompressing. 0 means no such folder, 1 a folder that is decoded in one piece or not
// supported. It moves the archive stream, so it must not be called during Extract.
int TSevenZipReader::IndependentParts(int AFolder)
{
    if (AFolder < 0 || AFolder >= static_cast<int>(FStreams.Folders.size()))
        return 0;
    const TFolder& folder = FStreams.Folders[static_cast<std::size_t>(AFolder)];
    if (MethodName(folder.MethodId) != QLatin1String("LZMA2") || folder.Complex || folder.PackStreamCount != 1)
        return 1;
    if (folder.FirstPackStream >= static_cast<int>(FStreams.PackSizes.size()))
        SevenZipInvalid(QStringLiteral("brak danych spakowanych folderu."));
    const std::uint64_t offset = FStreams.PackStreamOffset(folder.FirstPackStream) + 32;
    const std::uint64_t packSize = FStreams.PackSizes[static_cast<std::size_t>(folder.FirstPackStream)];
    if (offset > static_cast<std::uint64_t>(FArchiveSize) || packSize > static_cast<std::uint64_t>(FArchiveSize) - offset)
        throw ESevenZipError(QStringLiteral("Archiwum 7z jest niepełne (dane poza końcem pliku)."));
    TRangeStream window(FStream, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(packSize));
    // No parts found means the chunk headers do not add up; OpenFolder then treats the folder as
    // one part, and so does this count.
    return std::max(1, static_cast<int>(FindLzma2Parts(&window, static_cast<std::int64_t>(folder.UnpackSize)).size()));
}

QByteArray TSevenZipReader::UnpackHeaderFolder(const TStreamsInfo& AInfo)
{
    // The first folder is taken as the header; the constructor has made sure there is one.
    const TFolder& folder = AInfo.Folders[0];
    if (folder.UnpackSize < 1 || folder.UnpackSize > SevenZipMaxHeader)
        SevenZipInvalid(QStringLiteral("nieprawidłowy rozmiar nagłówka kodowanego."));
    const std::unique_ptr<TOpenFolder> open = OpenFolder(AInfo, 0);
    QByteArray data(static_cast<qsizetype>(folder.UnpackSize), Qt::Uninitialized);
    qsizetype done = 0;
    // Reads may return less than asked, so the loop runs until the announced size is reached; a
    // decoder that stops earlier is an error.
    while (done < data.size()) {
        const std::int64_t n = open->Decoder->Read(data.data() + done, data.size() - done);
        if (n <= 0)
            SevenZipInvalid(QStringLiteral("nagłówek kodowany jest niekompletny."));
        done += static_cast<qsizetype>(n);
    }
    if (folder.HasCrc && SevenZipCrc(data.constData(), static_cast<std::size_t>(data.size())) != folder.Crc)
        SevenZipInvalid(QStringLiteral("błąd sumy kontrolnej nagłówka kodowanego."));
    return data;
}

// Passes the entries to AProc in archive order, including those without data, which get an empty
// stream. Without AProc the data is still decoded and checked, which makes it a test of the
// archive. AProc must neither keep the stream it is given nor touch the archive stream, which
// worker threads may be reading.
void TSevenZipReader::Extract(const TSevenZipEntryProc& AProc)
{
    std::unique_ptr<TOpenFolder> open;
    int openFolder = -1;
    TMemoryStream empty;
    try {
        for (qsizetype i = 0; i < FEntries.size(); ++i) {
            const TSevenZipEntry& entry = FEntries[i];
            const int folder = FEntryFolders[static_cast<std::size_t>(i)];
            if (!entry.HasStream || folder < 0) {
                // One empty stream serves all entries without data, so it is rewound in case an
                // earlier callback moved it.
                empty.SetPosition(0);
                if (AProc)
                    AProc(entry, empty);
                continue;
            }
            // Consecutive entries of a folder share one decoder, as each continues where the
            // previous ended. Reopening per entry would decode the folder from its start every
            // time.
            if (folder != openFolder) {
                // The old decoder is released before the next is created, so the dictionaries of
                // two folders are not in memory together.
                open.reset();
                openFolder = -1;
                open = OpenFolder(FStreams, folder);
                openFolder = folder;
            }
            TEntryStream data(open->Decoder.get(), entry.Size);
            if (AProc)
                AProc(entry, data);
            // Runs before the checksum comparison, because the sum is complete only when the whole
            // entry has passed.
            data.SkipRest();
            // A mismatch shows up after AProc has already received the bytes, so what it wrote
            // counts as good only when Extract returns without an exception.
            if (entry.HasCrc && data.Crc() != entry.Crc)
                throw ESevenZipError(QStringLiteral("Błąd sumy kontrolnej pliku \"%1\" w archiwum 7z (plik uszkodzony).").arg(entry.Name));
        }
    } catch (const ELzmaError& e) {
        // Decoder errors, also those of worker threads raised on reading, reach the caller as
        // ESevenZipError; other exceptions, such as those of AProc, pass through unchanged.
        throw ESevenZipError(QStringLiteral("Archiwum 7z jest uszkodzone: ") + e.Message());
    }
}
