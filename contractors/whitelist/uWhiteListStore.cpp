/*
 * Builds and reads the store of one day: a 160-byte header, the sorted 16-byte keys of the active
 * section, those of the exempt section, then the 26-character masks. The builder collects keys in
 * memory, spills sorted runs to a temporary file when a section's buffer is full, and on saving
 * merges them into a new file, which it seals with an HMAC and renames into place. The reader
 * accepts a file only after checking its header, size and seal, then answers lookups by binary
 * search in the file itself. A key is the first 32 hex digits of a 128-digit hash, so a match
 * compares 128 of its 512 bits. The header data must be set before saving.
 */
#include "contractors/whitelist/uWhiteListStore.h"
#include "contractors/whitelist/uSpillFile.h"
#include "platform/rtl/OutsideFile.h"

#include "db/uFileEncryption.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char WhiteListMagic[8] = {'Q', 'E', 'V', 'W', 'L', '0', '1', '\0'};
constexpr std::int64_t WhiteListHeaderSize = 160;
// The reader accepts this number alone, so a change of the layout needs a new one.
constexpr std::int32_t WhiteListStoreVersion = 2;
// The offset is part of the file format, because the builder writes the finished seal at this
// position. The assertion stops the build if a change to the header moves it.
constexpr std::size_t WhiteListSealOffset = offsetof(TWhiteListStoreHeader, Seal);
static_assert(WhiteListSealOffset == 108);
constexpr int WhiteListMaskSize = 26;

// A hex digit's value, 0xFF for any other byte: a day's millions of hashes are checked a whole hash at a
// time, without a branch for each character.
constexpr std::array<std::uint8_t, 256> WhiteListHexDigits = [] {
    std::array<std::uint8_t, 256> t{};
    // Digits have values up to 15, so bit 7 is set only in 0xFF. ORing many values together
    // therefore shows at the end whether one of them was bad.
    t.fill(0xFF);
    for (int c = 0; c < 10; ++c)
        t[static_cast<std::size_t>('0' + c)] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
        t[static_cast<std::size_t>('a' + c)] = static_cast<std::uint8_t>(10 + c);
        t[static_cast<std::size_t>('A' + c)] = static_cast<std::uint8_t>(10 + c);
    }
    return t;
}();

std::uint8_t WhiteListHexDigit(char c) { return WhiteListHexDigits[static_cast<std::uint8_t>(c)]; }

bool WhiteListParseHex64(const char* AText, std::uint64_t& AValue)
{
    std::uint64_t v = 0;
    std::uint8_t bad = 0;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t d = WhiteListHexDigit(AText[i]);
        bad |= d;
        // The first character ends up in the highest bits: "1f" gives 1, then 1 * 16 + 15 = 31.
        v = (v << 4) | (d & 15u);
    }
    if (bad & 0x80)
        return false;
    // Reached only when all 16 characters were digits; otherwise AValue keeps what it held.
    AValue = v;
    return true;
}

// Whether AText[0, ALength) are all hex digits, ALength a multiple of 16. With SSE2 sixteen bytes are
// checked at once: the table's byte-by-byte loop got vectorised by the compiler through the stack, and the
// store-to-load stalls made it the costliest part of reading a hash.
bool WhiteListAllHex(const char* AText, qsizetype ALength)
{
#if defined(__SSE2__)
    // SSE2 has only strict signed comparisons for bytes, so each bound lies one outside the range
    // it limits.
    const __m128i belowDigits = _mm_set1_epi8('0' - 1);
    const __m128i aboveDigits = _mm_set1_epi8('9' + 1);
    const __m128i belowLetters = _mm_set1_epi8('a' - 1);
    const __m128i aboveLetters = _mm_set1_epi8('f' + 1);
    // Setting this bit turns 'A' (0x41) into 'a' (0x61). The only bytes it brings into the range a
    // to f are A to F, so no other character can pass as a letter.
    const __m128i lowerCase = _mm_set1_epi8(0x20);
    __m128i good = _mm_set1_epi8(-1);
    // Each step loads 16 whole bytes: 96 characters take six loads, while a length of 100 would
    // read 12 bytes past the end.
    for (qsizetype i = 0; i < ALength; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText + i));
        // Bytes from 0x80 compare as negative: neither a digit nor a letter.
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, belowDigits), _mm_cmplt_epi8(v, aboveDigits));
        const __m128i lower = _mm_or_si128(v, lowerCase);
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, belowLetters), _mm_cmplt_epi8(lower, aboveLetters));
        good = _mm_and_si128(good, _mm_or_si128(digit, letter));
    }
    // The mask takes the top bit of each of the 16 lanes. A bad byte clears its lane for the rest
    // of the loop, so 0xFFFF means that no block had one.
    return _mm_movemask_epi8(good) == 0xFFFF;
#else
    std::uint8_t bad = 0;
    for (qsizetype i = 0; i < ALength; ++i)
        bad |= WhiteListHexDigit(AText[i]);
    return (bad & 0x80) == 0;
#endif
}

// Both halves are stored little-endian, Hi first. The file is sorted by the numeric value of the
// keys, so comparing the stored bytes with memcmp would give another order.
void WhiteListPutKey(const TWhiteListHashKey& AKey, char* AOut)
{
    qToLittleEndian(AKey.Hi, AOut);
    qToLittleEndian(AKey.Lo, AOut + 8);
}

// Takes the reason from errno, so nothing that can change errno may run between the failed call
// and this one.
[[noreturn]] void WhiteListSystemFail(const QString& AAction, const QString& AFileName)
{
    throw EStreamError(QStringLiteral("Błąd %1 pliku %2: %3").arg(AAction, AFileName, SystemErrorText(errno)));
}

// The folder's entry of a renamed file reaches the disk only with an fsync of the folder itself.
void WhiteListSyncFolder(const QString& AFolder)
{
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        WhiteListSystemFail(QStringLiteral("otwarcia folderu"), AFolder);
    const int rc = ::fsync(fd);
    // close may overwrite errno, and the message below must give the reason of the fsync.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (rc != 0)
        WhiteListSystemFail(QStringLiteral("zapisu folderu"), AFolder);
}

} // namespace

// Reads the first 32 characters and ignores the rest, which the caller has to check if it matters.
// When only the second half is malformed, AKey.Hi has already been overwritten, so AKey must not
// be used after false.
bool WhiteListKeyFromText(const char* AText, qsizetype ALength, TWhiteListHashKey& AKey)
{
    return ALength >= 32 && WhiteListParseHex64(AText, AKey.Hi) && WhiteListParseHex64(AText + 16, AKey.Lo);
}

bool WhiteListKeyFromText(const QString& AText, TWhiteListHashKey& AKey)
{
    if (AText.size() < 32)
        return false;
    char ascii[32];
    for (int i = 0; i < 32; ++i) {
        const char16_t c = AText[i].unicode();
        // 'g' is no hex digit, so a non-ASCII character makes the parse fail. A plain cast would
        // cut U+0131 down to 0x31 and accept it as the digit 1.
        ascii[i] = c < 128 ? static_cast<char>(c) : 'g';
    }
    return WhiteListKeyFromText(ascii, 32, AKey);
}

TWhiteListStoreBuilder::TWhiteListStoreBuilder(std::size_t ARunKeys) : FRunKeys(std::max<std::size_t>(ARunKeys, 1)) {}

TWhiteListStoreBuilder::~TWhiteListStoreBuilder()
{
    if (FSpillFd >= 0)
        ::close(FSpillFd);
}

void TWhiteListStoreBuilder::SetHeader(TDateTime ADate, int ATransformations)
{
    if (ADate <= 0)
        throw EWhiteListError(QStringLiteral("Nieprawidłowa data pliku płaskiego."));
    if (ATransformations < 1)
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowa liczba transformacji skrótu: %d."), ATransformations));
    FFileDate = DateOf(ADate);
    FTransformations = ATransformations;
}

void TWhiteListStoreBuilder::AddHash(TWhiteListSection ASection, const QString& AHash)
{
    const QByteArray ascii = AHash.toLatin1();
    if (ascii.size() != AHash.size() || !IsValidWhiteListHash(AHash))
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"%s\"."), AHash.left(140)));
    AddHash(ASection, ascii.constData(), ascii.size());
}

void TWhiteListStoreBuilder::AddHash(TWhiteListSection ASection, const char* AHash, qsizetype ALength)
{
    TWhiteListHashKey key;
    // The length is tested first because the two other checks read 32 and 96 characters without
    // looking at it. The last 96 digits are checked but not kept.
    if (ALength != 128 || !WhiteListKeyFromText(AHash, ALength, key) || !WhiteListAllHex(AHash + 32, 96))
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"%s\"."),
                                     QString::fromUtf8(AHash, std::min<qsizetype>(ALength, 140)).left(140)));
    // The limit covers both sections together and counts repeated hashes, since duplicates are
    // dropped only later, when keys are sorted and merged.
    if (FCounts[0] + FCounts[1] >= MaxHashes)
        throw EWhiteListError(Format(QStringLiteral("Plik płaski zawiera za dużo skrótów (ponad %d)."), MaxHashes));
    const auto section = static_cast<std::size_t>(ASection);
    std::vector<TWhiteListHashKey>& keys = FKeys[section];
    if (keys.capacity() == 0)
        keys.reserve(std::min<std::size_t>(FRunKeys, 4096)); // a small day stays small
    keys.push_back(key);
    ++FCounts[section];
    if (keys.size() >= FRunKeys)
        SpillRun(section);
}

// Turns the section's buffer into one sorted run without duplicates at the end of the temporary
// file. The same key can still occur in another run; the merge drops it there.
void TWhiteListStoreBuilder::SpillRun(std::size_t ASection)
{
    std::vector<TWhiteListHashKey>& keys = FKeys[ASection];
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Both sections share one temporary file, created at the first spill; a day that fits in
    // memory never needs it. The destructor closes the descriptor.
    if (FSpillFd < 0 && (FSpillFd = WhiteListSpillFile()) < 0)
        throw EWhiteListError(QStringLiteral("Nie można utworzyć pliku tymczasowego na skróty pliku płaskiego."));
    const auto* bytes = reinterpret_cast<const char*>(keys.data());
    const auto size = static_cast<std::int64_t>(keys.size() * sizeof(TWhiteListHashKey));
    for (std::int64_t written = 0; written < size;) {
        // pwrite may store less than it was asked to, so the loop goes on from where it stopped.
        // FSpillSize does not move until the whole run is written.
        const ssize_t n = ::pwrite(FSpillFd, bytes + written, static_cast<std::size_t>(size - written), FSpillSize + written);
        if (n <= 0)
            throw EWhiteListError(QStringLiteral("Brak miejsca na dysku na skróty pliku płaskiego."));
        written += n;
    }
    // FSpillSize is still the start of this run here, so the run must be recorded before the size
    // is added. With 1,000 keys at offset 0, the next run starts at 16,000.
    FRuns[ASection].push_back(TRun{FSpillSize, static_cast<std::int64_t>(keys.size())});
    FSpillSize += size;
    keys.clear();
    if (keys.capacity() < FRunKeys)
        keys.reserve(FRunKeys); // grown once to its full size: no copy on the way
}

// The distinct keys of a section in order: its runs in the temporary file, read a block at a time, and the
// keys still in memory, sorted.
class TWhiteListStoreBuilder::TMerge {
public:
    // Sorts the builder's own vector in place and keeps a pointer to it, so that vector must
    // outlive the merge and stay unchanged during it. The descriptor is borrowed, and is -1 when
    // nothing was spilled; then there are no runs to read from it.
    TMerge(int AFd, const std::vector<TRun>& ARuns, std::vector<TWhiteListHashKey>& AMemory) : FFd(AFd)
    {
        std::sort(AMemory.begin(), AMemory.end());
        AMemory.erase(std::unique(AMemory.begin(), AMemory.end()), AMemory.end());
        // The blocks of all runs together stay near 512 KiB, in the core's own cache, and no smaller than 4 KiB each.
        const std::size_t block = std::clamp<std::size_t>(32768 / std::max<std::size_t>(ARuns.size(), 1), 256, 4096);
        FCursors.reserve(ARuns.size() + 1);
        // A key takes 16 bytes: 8 runs get blocks of 4,096 keys, 64 KiB each, while 200 runs would
        // get 163 keys and are raised to 256, or 4 KiB.
        for (const TRun& run : ARuns)
            FCursors.push_back(TCursor{run.Offset, run.Count, {}, 0, block});
        // This last cursor stands for the keys in memory. Take knows it by its position alone, so
        // no cursor may be added after it.
        FCursors.push_back(TCursor{0, 0, {}, 0, 0});
        FMemory = &AMemory;
        // A tree of losers over the cursors: a key costs one comparison per level of the tree, where a heap
        // took two on the way down and more on the way up.
        while (FLeaves < FCursors.size())
            FLeaves *= 2;
        FHead.resize(FLeaves);
        // All leaves start as finished, and only those with a first key are opened below. Five
        // runs and the memory make 6 cursors on 8 leaves, and the two spare leaves stay finished.
        FDone.assign(FLeaves, 1);
        for (std::size_t i = 0; i < FCursors.size(); ++i)
            FDone[i] = Take(i, FHead[i]) ? 0 : 1;
        FLoser.resize(FLeaves);
        // Leaf i sits at node FLeaves + i, and the children of node n are 2n and 2n + 1. The
        // matches are played from the bottom up, each inner node keeping its loser and passing on
        // its winner. With no runs there is a single leaf, the loop does not run, and winner[1] is
        // that leaf.
        std::vector<std::size_t> winner(2 * FLeaves);
        for (std::size_t i = 0; i < FLeaves; ++i)
            winner[FLeaves + i] = i;
        for (std::size_t n = FLeaves - 1; n >= 1; --n) {
            const std::size_t a = winner[2 * n], b = winner[2 * n + 1];
            const bool bFirst = Less(b, a);
            winner[n] = bFirst ? b : a;
            FLoser[n] = bFirst ? a : b;
        }
        FWinner = winner[1];
    }

    bool Next(TWhiteListHashKey& AKey)
    {
        for (;;) {
            const std::size_t cursor = FWinner;
            // Finished cursors sort after all others, so a finished winner means that no cursor
            // has a key left.
            if (FDone[cursor])
                return false;
            // Copied before Take, which puts the cursor's following key into the same slot.
            const TWhiteListHashKey key = FHead[cursor];
            if (!Take(cursor, FHead[cursor]))
                FDone[cursor] = 1;
            std::size_t candidate = cursor;
            // Only the matches on the path from this leaf to the root can have changed. With 8
            // leaves, cursor 5 meets the losers at nodes 6, 3 and 1. At each node the smaller key
            // goes on and the larger stays as the loser.
            for (std::size_t n = (cursor + FLeaves) / 2; n >= 1; n /= 2)
                if (Less(FLoser[n], candidate))
                    std::swap(FLoser[n], candidate);
            FWinner = candidate;
            // Keys come out in ascending order, so equal ones follow one another and comparing
            // with the last key returned is enough. The cursor has already moved on, so skipping
            // cannot loop forever.
            if (FHasLast && key == FLast)
                continue; // the same key in two runs
            FLast = key;
            FHasLast = true;
            AKey = key;
            return true;
        }
    }

private:
    struct TCursor {
        std::int64_t Offset; // of the next key not yet in Buffer
        std::int64_t Left;   // keys of the run not yet in Buffer
        std::vector<TWhiteListHashKey> Buffer;
        std::size_t At;
        std::size_t Block;
    };
    // Whether cursor A's key comes before B's; a cursor at its end comes after every key.
    bool Less(std::size_t A, std::size_t B) const
    {
        // The head of a finished cursor is stale, so FDone decides first and the keys count only
        // when both are equal in that. The order, Hi then Lo, must be the one the runs were sorted
        // by. The single & and | keep the comparison free of branches.
        const TWhiteListHashKey& a = FHead[A];
        const TWhiteListHashKey& b = FHead[B];
        const bool keyLess = (a.Hi < b.Hi) | ((a.Hi == b.Hi) & (a.Lo < b.Lo));
        return (FDone[A] < FDone[B]) | ((FDone[A] == FDone[B]) & keyLess);
    }

    // Puts the cursor's next key into AKey, reading a new block from the run when the buffer is
    // used up. Returns false at the end and leaves AKey as it was.
    bool Take(std::size_t AIndex, TWhiteListHashKey& AKey)
    {
        if (AIndex + 1 == FCursors.size()) {
            if (FMemoryAt >= FMemory->size())
                return false;
            AKey = (*FMemory)[FMemoryAt++];
            return true;
        }
        TCursor& c = FCursors[AIndex];
        if (c.At >= c.Buffer.size()) {
            if (c.Left <= 0) {
                // Swapping with an empty vector gives the memory back, which clear would not do.
                std::vector<TWhiteListHashKey>().swap(c.Buffer);
                return false;
            }
            // The last block of a run is shorter: 10,000 keys in blocks of 4,096 are read as
            // 4,096, 4,096 and 1,808.
            const auto count = static_cast<std::size_t>(std::min<std::int64_t>(c.Left, static_cast<std::int64_t>(c.Block)));
            c.Buffer.resize(count);
            auto* bytes = reinterpret_cast<char*>(c.Buffer.data());
            const std::size_t size = count * sizeof(TWhiteListHashKey);
            for (std::size_t done = 0; done < size;) {
                // pread takes its own offset, so the cursors can share one descriptor without
                // disturbing each other. The end of the file counts as an error here, because the
                // run was recorded only after it had been written in full.
                const ssize_t n = ::pread(FFd, bytes + done, size - done, c.Offset + static_cast<std::int64_t>(done));
                if (n <= 0)
                    throw EWhiteListError(QStringLiteral("Nie można odczytać pliku tymczasowego ze skrótami pliku płaskiego."));
                done += static_cast<std::size_t>(n);
            }
            c.Offset += static_cast<std::int64_t>(size);
            c.Left -= static_cast<std::int64_t>(count);
            c.At = 0;
        }
        AKey = c.Buffer[c.At++];
        return true;
    }

    int FFd;
    std::vector<TCursor> FCursors;
    std::vector<TWhiteListHashKey>* FMemory = nullptr;
    std::size_t FMemoryAt = 0;
    std::size_t FLeaves = 1; // the cursors, up to a power of two; the ones past them are at their end
    std::vector<TWhiteListHashKey> FHead; // each cursor's next key
    std::vector<std::uint8_t> FDone;
    std::vector<std::size_t> FLoser; // of the match at each inner node, 1 the root
    std::size_t FWinner = 0;
    TWhiteListHashKey FLast;
    // Needed because no key value is reserved: without it, a first key equal to the initial FLast
    // would be dropped as a repeat.
    bool FHasLast = false;
};

void TWhiteListStoreBuilder::AddMask(const QString& AMask)
{
    if (!IsValidWhiteListMask(AMask))
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowa maska rachunku wirtualnego w pliku płaskim: \"%s\"."), AMask.left(40)));
    FMasks.insert(AMask);
}

// Before saving this is the number of hashes added, repeats included; after a successful save it
// is the number of distinct keys in the file.
int TWhiteListStoreBuilder::GetCount(TWhiteListSection ASection) const
{
    return static_cast<int>(FCounts[static_cast<std::size_t>(ASection)]);
}

// Counts the runs already spilled; keys still in memory belong to none.
int TWhiteListStoreBuilder::RunCount(TWhiteListSection ASection) const
{
    return static_cast<int>(FRuns[static_cast<std::size_t>(ASection)].size());
}

// The builder and the reader both take their key from here, so changing the label would make the
// existing stores fail the seal check. Encryption errors are turned into EWhiteListError, so
// callers meet a single type for a missing or unusable key.
QByteArray WhiteListStoreSealKey()
{
    try {
        return TFileEncryption::DerivedKey(QByteArrayLiteral("white-list store seal"));
    } catch (const EFileEncryption& e) {
        throw EWhiteListError(QStringLiteral("Nie można zabezpieczyć pliku danych białej listy: ") + e.Message());
    }
}

TWhiteListFileInfo TWhiteListStoreBuilder::SaveToFile(const QString& AFileName)
{
    return SaveToFile(AFileName, WhiteListStoreSealKey());
}

// Writes to a temporary file and renames it at the end, so a file under the target name is always
// a complete one. The keys and runs stay in the builder.
TWhiteListFileInfo TWhiteListStoreBuilder::SaveToFile(const QString& AFileName, const QByteArray& ASealKey)
{
    if (FFileDate <= 0)
        throw EWhiteListError(QStringLiteral("Brak nagłówka pliku płaskiego (data generowania danych)."));

    // Zeroing matters twice: the seal is computed over a header whose Seal bytes are zero, and a
    // SourceHash left at zero tells the reader that no hash of the source was given.
    TWhiteListStoreHeader header{};
    std::memcpy(header.Magic, WhiteListMagic, sizeof WhiteListMagic);
    int year = 0, month = 0, day = 0;
    DecodeDate(FFileDate, year, month, day);
    header.Version = qToLittleEndian<std::int32_t>(WhiteListStoreVersion);
    // The date is stored as one decimal number: 5 March 2024 becomes 2024 * 10000 + 3 * 100 + 5 =
    // 20240305.
    header.FileDate = qToLittleEndian<std::int32_t>(year * 10000 + month * 100 + day);
    header.Transformations = qToLittleEndian<std::int32_t>(FTransformations);
    header.MaskCount = qToLittleEndian(static_cast<std::int32_t>(FMasks.size()));
    header.KeySize = qToLittleEndian<std::int32_t>(16);
    header.BuiltAt = qToLittleEndian(Now());
    if (IsValidWhiteListHash(FSourceHash)) {
        const QByteArray bytes = QByteArray::fromHex(FSourceHash.toLatin1());
        std::memcpy(header.SourceHash, bytes.constData(), 64);
    }

    const QFileInfo target(AFileName);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        throw EStreamError(QStringLiteral("Nie można utworzyć folderu %1.").arg(QDir::toNativeSeparators(folder)));
    // The temporary file lies in the target's folder because a rename cannot cross file systems.
    // The random part keeps two builds of the same day from writing to the same file.
    const QString temporary = target.absoluteFilePath() + u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    std::array<std::int64_t, 2> distinct{};
    try {
        {
            // The inner block ends before the rename, so both streams are closed by then.
            TFileStream out(temporary, TFileStream::TMode::fmCreate);
            // The counts are known once the keys are merged: the header goes first as zeros, then over them.
            out.WriteBuffer(&header, sizeof header);
            std::vector<char> block;
            block.reserve(1 << 20);
            const auto writeBlock = [&] {
                out.WriteBuffer(block.data(), static_cast<std::int64_t>(block.size()));
                block.clear();
            };
            // The active section comes first; ContainsKey finds the exempt keys by skipping
            // ActiveCount keys.
            for (std::size_t section = 0; section < 2; ++section) {
                TMerge merge(FSpillFd, FRuns[section], FKeys[section]);
                TWhiteListHashKey key;
                while (merge.Next(key)) {
                    block.resize(block.size() + 16);
                    WhiteListPutKey(key, block.data() + block.size() - 16);
                    ++distinct[section];
                    // A full block is 1 MiB, or 65,536 keys. It is reached exactly, since 16
                    // divides it, so the reserved memory does not grow here.
                    if (block.size() >= (1 << 20))
                        writeBlock();
                }
            }
            for (const QString& mask : FMasks) {
                const QByteArray ascii = mask.toLatin1();
                // Masks are written without separators or lengths, and the reader cuts them apart
                // every 26 bytes, so one of another length would shift all that follow.
                block.insert(block.end(), ascii.constData(), ascii.constData() + WhiteListMaskSize);
            }
            writeBlock();
            // The number of keys written, not FCounts, which still includes repeats; the reader
            // works out the expected file size from these values.
            header.ActiveCount = qToLittleEndian(static_cast<std::int32_t>(distinct[0]));
            header.ExemptCount = qToLittleEndian(static_cast<std::int32_t>(distinct[1]));
            out.SetPosition(0);
            out.WriteBuffer(&header, sizeof header);

            // The seal covers the file as written, its own bytes as zeros, and is written last over them.
            THmacSha256 seal(ASealKey);
            // The header is taken from memory, where Seal is still zero, and the loop below starts
            // behind it. VerifySeal repeats the same order, so a change here has to be made there
            // too.
            seal.Update(&header, sizeof header);
            const std::int64_t size = WhiteListHeaderSize + 16 * (distinct[0] + distinct[1]) +
                                      std::int64_t{WhiteListMaskSize} * static_cast<std::int64_t>(FMasks.size());
            TFileStream written(temporary, TFileStream::TMode::fmOpenRead);
            block.resize(1 << 20);
            for (std::int64_t at = WhiteListHeaderSize; at < size;) {
                const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), size - at);
                if (written.ReadAt(at, block.data(), n) != n)
                    throw EStreamError(QStringLiteral("Nie można odczytać zapisanego pliku %1.").arg(QDir::toNativeSeparators(temporary)));
                seal.Update(block.data(), static_cast<std::size_t>(n));
                at += n;
            }
            const QByteArray tag = seal.Final();
            out.SetPosition(static_cast<std::int64_t>(WhiteListSealOffset));
            out.WriteBuffer(tag.constData(), tag.size());
            out.Flush();
        }
        // rename replaces an existing store in one step, and a reader that has the old file open
        // goes on reading the old contents.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
            WhiteListSystemFail(QStringLiteral("zamiany"), target.absoluteFilePath());
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // Stands outside the try block: if it fails, the caller gets an error although the new store
    // is already in place under its final name.
    WhiteListSyncFolder(folder);
    // From here on GetCount agrees with the saved file.
    FCounts = distinct;

    TWhiteListFileInfo info;
    info.FileDate = FFileDate;
    info.Transformations = FTransformations;
    info.ActiveCount = static_cast<int>(distinct[0]);
    info.ExemptCount = static_cast<int>(distinct[1]);
    info.MaskCount = static_cast<int>(FMasks.size());
    info.SourceHash = FSourceHash.toLower();
    return info;
}

TWhiteListStore::TWhiteListStore(const QString& AFileName) : TWhiteListStore(AFileName, WhiteListStoreSealKey()) {}

// The checks run from cheap to costly: signature and version, date and exact size, then the seal
// over the whole file. The masks are loaded only after that. A failed check throws, so a store
// object exists only for a file that passed them all.
TWhiteListStore::TWhiteListStore(const QString& AFileName, const QByteArray& ASealKey) : FFileName(AFileName)
{
    try {
        FStream = std::make_unique<TFileStream>(AFileName, TFileStream::TMode::fmOpenRead);
    } catch (const EStreamOpenError& e) {
        throw EWhiteListError(Format(QStringLiteral("Nie można otworzyć pliku danych białej listy %s: %s"), AFileName, e.SystemMessage()));
    }
    TWhiteListStoreHeader raw{};
    // A file shorter than the header is treated as one full of zeros and fails the signature check
    // below.
    if (FStream->ReadAt(0, &raw, sizeof raw) < static_cast<std::int64_t>(sizeof raw))
        raw = TWhiteListStoreHeader{};
    // raw keeps the bytes as they are on disk, because the seal was computed over them; FHeader
    // holds the values in the machine's byte order.
    FHeader = raw;
    FHeader.Version = qFromLittleEndian(raw.Version);
    FHeader.FileDate = qFromLittleEndian(raw.FileDate);
    FHeader.Transformations = qFromLittleEndian(raw.Transformations);
    FHeader.ActiveCount = qFromLittleEndian(raw.ActiveCount);
    FHeader.ExemptCount = qFromLittleEndian(raw.ExemptCount);
    FHeader.MaskCount = qFromLittleEndian(raw.MaskCount);
    FHeader.KeySize = qFromLittleEndian(raw.KeySize);
    FHeader.BuiltAt = qFromLittleEndian(raw.BuiltAt);
    // Must come before the general check, which would report such a file as damaged.
    if (std::memcmp(FHeader.Magic, WhiteListMagic, 8) == 0 && FHeader.Version == 1)
        throw EWhiteListError(Format(QStringLiteral("Plik danych białej listy %s pochodzi z wcześniejszej wersji programu i nie ma "
                                                    "zabezpieczenia - wykaz z tego dnia zostanie pobrany ponownie."),
                                     AFileName));
    if (std::memcmp(FHeader.Magic, WhiteListMagic, 8) != 0 || FHeader.Version != WhiteListStoreVersion || FHeader.KeySize != 16 ||
        FHeader.ActiveCount < 0 || FHeader.ExemptCount < 0 || FHeader.MaskCount < 0 || FHeader.Transformations < 1)
        throw EWhiteListError(Format(QStringLiteral("Plik %s nie jest plikiem danych białej listy lub jest uszkodzony."), AFileName));
    FFileDate = WhiteListDateFromText(QString::number(FHeader.FileDate));
    // With 3 active keys, 1 exempt key and 2 masks the file must have 160 + 16 * 4 + 26 * 2 = 276
    // bytes. The sum is done in 64 bits, so large counts cannot overflow it, and negative counts
    // were refused above.
    const std::int64_t expected = WhiteListHeaderSize + 16 * (std::int64_t{FHeader.ActiveCount} + FHeader.ExemptCount) +
                                  std::int64_t{WhiteListMaskSize} * FHeader.MaskCount;
    // The size must match exactly, so both a truncated file and one with extra bytes at the end
    // are refused.
    if (FFileDate == 0 || FStream->GetSize() != expected)
        throw EWhiteListError(Format(QStringLiteral("Plik danych białej listy %s jest uszkodzony (nieprawidłowy rozmiar)."), AFileName));
    VerifySeal(raw, expected, ASealKey);
    if (FHeader.MaskCount > 0) {
        QByteArray masks(static_cast<qsizetype>(WhiteListMaskSize) * FHeader.MaskCount, Qt::Uninitialized);
        // The masks are the last part of the file, so their start is counted back from its end.
        const std::int64_t start = expected - masks.size();
        if (FStream->ReadAt(start, masks.data(), masks.size()) != masks.size())
            throw EWhiteListError(Format(QStringLiteral("Plik danych białej listy %s jest uszkodzony (nieprawidłowy rozmiar)."), AFileName));
        for (qsizetype i = 0; i < masks.size(); i += WhiteListMaskSize) {
            const QString mask = QString::fromLatin1(masks.constData() + i, WhiteListMaskSize);
            // Grouped by bank, so that a check of one account goes only through the masks of its
            // own bank.
            FMasks[WhiteListBankId(mask)].append(mask);
        }
    }
}

TWhiteListStore::~TWhiteListStore() = default;

// Reads the whole file, one block of 1 MiB at a time, so opening a store costs far more than a
// lookup. Keep a store open for a series of checks instead of opening it for each.
void TWhiteListStore::VerifySeal(const TWhiteListStoreHeader& ARaw, std::int64_t ASize, const QByteArray& ASealKey)
{
    // The builder computed the seal with these bytes as zeros. They are cleared in a copy, since
    // the stored seal is still needed for the comparison.
    TWhiteListStoreHeader zeroed = ARaw;
    std::memset(zeroed.Seal, 0, sizeof zeroed.Seal);
    THmacSha256 seal(ASealKey);
    seal.Update(&zeroed, sizeof zeroed);
    std::vector<char> block(1 << 20);
    for (std::int64_t at = WhiteListHeaderSize; at < ASize;) {
        const std::int64_t size = std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), ASize - at);
        if (FStream->ReadAt(at, block.data(), size) != size)
            throw EWhiteListError(Format(QStringLiteral("Plik danych białej listy %s jest uszkodzony (nieprawidłowy rozmiar)."), FFileName));
        seal.Update(block.data(), static_cast<std::size_t>(size));
        at += size;
    }
    const QByteArray stored(reinterpret_cast<const char*>(ARaw.Seal), sizeof ARaw.Seal);
    if (!ConstantTimeEquals(seal.Final(), stored))
        throw EWhiteListError(Format(QStringLiteral("Plik danych białej listy %s został zmieniony poza programem albo zapisany z innym "
                                                    "kluczem szyfrowania instalacji - program go nie użyje, a wykaz z tego dnia "
                                                    "zostanie pobrany ponownie."),
                                     FFileName));
}

QString TWhiteListStore::FileNameFor(TDateTime ADate) { return WhiteListDateText(ADate) + QStringLiteral(".qevwl"); }

// The reverse of FileNameFor: ignores the folder and the case of the extension, and gives 0 for
// names that are not a store's.
TDateTime TWhiteListStore::DateFromFileName(const QString& APath)
{
    const QFileInfo info(APath);
    const QString name = info.fileName();
    // Taking the last dot matters: the temporary file of an unfinished save has ".qevwl" in the
    // middle of its name but ends in ".tmp", so it is not taken for a day's store.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.mid(dot).compare(QLatin1String(".qevwl"), Qt::CaseInsensitive) != 0)
        return 0;
    return WhiteListDateFromText(name.left(dot));
}

// A malformed hash gives false, just like one that is not listed, so a caller that must tell them
// apart has to check the hash first.
bool TWhiteListStore::Contains(TWhiteListSection ASection, const QString& AHash)
{
    TWhiteListHashKey key;
    return WhiteListKeyFromText(AHash, key) && ContainsKey(ASection, key);
}

// A binary search over the section's sorted keys that reads the file only where needed and fills
// FCache on the way, which is why it is not const.
bool TWhiteListStore::ContainsKey(TWhiteListSection ASection, const TWhiteListHashKey& AKey)
{
    const bool active = ASection == TWhiteListSection::wssActive;
    // With 1,000 active keys the exempt section starts at byte 160 + 16 * 1,000 = 16,160.
    const std::int64_t start = WhiteListHeaderSize + (active ? 0 : 16 * std::int64_t{FHeader.ActiveCount});
    std::int64_t low = 0;
    // An empty section gives -1, so the loop does not run and the answer is false.
    std::int64_t high = std::int64_t{active ? FHeader.ActiveCount : FHeader.ExemptCount} - 1;
    // The last steps of the search fall within a few KiB: that range is read once, not key by key.
    constexpr std::int64_t blockKeys = 256;
    char block[16 * blockKeys];
    // The range of keys now held in block, both ends included; it starts out empty.
    std::int64_t blockLow = 0, blockHigh = -1;
    TSearchCache& cache = FCache[static_cast<std::size_t>(ASection)];
    // The counts are fixed while the store is open, so a node always stands for the same midpoint.
    // With 7 keys, node 1 is key 3, node 2 is key 1 and node 3 is key 5.
    std::size_t node = 1; // the search's place in the implicit tree of midpoints, root 1
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        const bool cached = node < cache.Keys.size();
        if (cached && cache.Known[node]) {
            // The first levels of every search probe the same few keys: they are read once.
        } else if (middle < blockLow || middle > blockHigh) {
            // Above 256 keys just the middle one is read; from there on the whole remaining range,
            // at most 4 KiB, is read, and the later midpoints fall inside it. A million keys
            // shrink to 244 after 12 halvings, so an uncached search takes about 12 small reads
            // and one block.
            const bool small = high - low + 1 <= blockKeys;
            blockLow = small ? low : middle;
            blockHigh = small ? high : middle;
            const std::int64_t size = 16 * (blockHigh - blockLow + 1);
            if (FStream->ReadAt(start + 16 * blockLow, block, size) != size)
                throw EWhiteListError(Format(QStringLiteral("Plik danych białej listy %s jest uszkodzony (nieprawidłowy rozmiar)."), FFileName));
        }
        TWhiteListHashKey stored;
        if (cached && cache.Known[node]) {
            stored = cache.Keys[node];
        } else {
            const char* bytes = block + 16 * (middle - blockLow);
            // Must mirror WhiteListPutKey: Hi in the first eight bytes, Lo in the next eight.
            stored = TWhiteListHashKey{qFromLittleEndian<std::uint64_t>(bytes), qFromLittleEndian<std::uint64_t>(bytes + 8)};
            if (cached) {
                cache.Keys[node] = stored;
                cache.Known[node] = true;
            }
        }
        if (stored == AKey)
            return true;
        if (stored < AKey) {
            low = middle + 1;
            // Low, high and node have to move together: a wrong node number would store a key in
            // the cache under another midpoint and mislead later searches.
            node = 2 * node + 1;
        } else {
            high = middle - 1;
            node = 2 * node;
        }
    }
    return false;
}

bool TWhiteListStore::Find(const QString& AHash, TWhiteListSection& ASection)
{
    // Also the value left behind on a miss, so ASection means something only when the result is
    // true.
    ASection = TWhiteListSection::wssActive;
    TWhiteListHashKey key;
    if (!WhiteListKeyFromText(AHash, key))
        return false;
    // The active section is searched first, so a key present in both is reported as active.
    for (TWhiteListSection s : {TWhiteListSection::wssActive, TWhiteListSection::wssExempt})
        if (ContainsKey(s, key)) {
            ASection = s;
            return true;
        }
    return false;
}

// A bank without masks gets an empty array.
TWhiteListMaskArray TWhiteListStore::MasksForBank(const QString& ABankId) const { return FMasks.value(ABankId); }

QString TWhiteListStore::SourceHash() const
{
    const QByteArray bytes(reinterpret_cast<const char*>(FHeader.SourceHash), 64);
    // Sixty-four zero bytes are what the builder leaves when it had no valid source hash;
    // otherwise the text is 128 lower-case digits.
    return bytes.count('\0') == 64 ? QString() : QString::fromLatin1(bytes.toHex());
}

TWhiteListFileInfo TWhiteListStore::Info() const
{
    TWhiteListFileInfo info;
    info.FileDate = FFileDate;
    info.Transformations = FHeader.Transformations;
    info.ActiveCount = FHeader.ActiveCount;
    info.ExemptCount = FHeader.ExemptCount;
    info.MaskCount = FHeader.MaskCount;
    info.SourceHash = SourceHash();
    return info;
}
