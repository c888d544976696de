// The reader of archives held in memory: the central directory read by our own bounded parser (libzip
// hides the flags, the WinZip AES block and the raw names), the entries extracted and decrypted by libzip.

#include "platform/crypto/Crypto.h"
#include "platform/rtl/CodePage1250.h"
#include "platform/zip/Zip.h"
#include "platform/zip/ZipInternal.h"

#include <zip.h>

#include <algorithm>
#include <memory>

using namespace zip_internal;

namespace {

// Parses an archive's central directory from a byte buffer and unpacks single entries from it. The
// memory constructor fills FEntries through ReadDirectory, then opens libzip over the same bytes
// and requires both to count the same entries, because Extract passes an index from FEntries to
// libzip. Extract takes sizes, flags and methods from FEntries, applies its refusals before it
// allocates the output, and leaves inflating and decrypting to libzip. FData has to stay unchanged
// while the archive is open, since libzip reads that buffer in place. Calls to Extract on one
// reader share the libzip handle and its error state.
const QString Damaged = QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne.");

constexpr quint16 WinZipAesMethod = 99;
constexpr quint16 FlagEncrypted = 0x0001;
constexpr quint16 FlagStrongEncryption = 0x0040;
constexpr quint16 FlagUtf8Name = 0x0800;

// Little-endian reads that never pass the end of the data.
class TBytes {
public:
    explicit TBytes(const QByteArray& AData) : FData(AData) {}
    // The length is compared with what remains after the offset, because AOffset + ALength could
    // wrap around. With 100 bytes of data, offset 96 and length 4 fit, while offset 98 leaves 2
    // and fails.
    bool Has(quint64 AOffset, quint64 ALength) const
    {
        const auto size = static_cast<quint64>(FData.size());
        return AOffset <= size && ALength <= size - AOffset;
    }
    quint8 U8(quint64 AOffset) const
    {
        Need(AOffset, 1);
        return static_cast<quint8>(FData[static_cast<qsizetype>(AOffset)]);
    }
    // The low byte comes first, so the bytes 50 4B read as 0x4B50. U8 checks each byte, so a
    // number cut off by the end of the data raises instead of giving half a value.
    quint16 U16(quint64 AOffset) const { return static_cast<quint16>(U8(AOffset) | (U8(AOffset + 1) << 8)); }
    quint32 U32(quint64 AOffset) const { return U16(AOffset) | (static_cast<quint32>(U16(AOffset + 2)) << 16); }
    QByteArray Mid(quint64 AOffset, quint64 ALength) const
    {
        Need(AOffset, ALength);
        return FData.mid(static_cast<qsizetype>(AOffset), static_cast<qsizetype>(ALength));
    }
    void Need(quint64 AOffset, quint64 ALength) const
    {
        if (!Has(AOffset, ALength))
            throw EZipError(Damaged);
    }

private:
    // Held by reference: the byte array must outlive this object.
    const QByteArray& FData;
};

// A name stored without the UTF-8 flag is the DOS code page of Central Europe (what Polish archivers
// wrote); libzip's own guess, code page 437, garbles the Polish letters.
QString EntryName(const QByteArray& ARaw, quint16 AFlags)
{
    if (AFlags & FlagUtf8Name)
        return QString::fromUtf8(ARaw);
    QString name;
    // The local 8-bit encoding is only the fallback for when the code page 852 decoder reports
    // failure.
    if (TryDecodeCodePage(ARaw, "CP852", name))
        return name;
    return QString::fromLocal8Bit(ARaw);
}

// Frees the source on the paths where no archive has taken it over.
struct TZipSourceCloser {
    void operator()(zip_source_t* ASource) const
    {
        if (ASource)
            zip_source_free(ASource);
    }
};

// WinZip AES: salt, a 2-byte password check, the encrypted data and a 10-byte HMAC-SHA1 code over it, the
// keys derived by PBKDF2-HMAC-SHA1 (1000 rounds). The code is checked before anything is decrypted.
void CheckAesAuthentication(const TZipEntryInfo& AEntry, const QByteArray& AStored, const QByteArray& APassword)
{
    // Strengths 1, 2 and 3 give salts of 8, 12 and 16 bytes and keys of 16, 24 and 32 bytes.
    // Extract lets only these three strengths through.
    const int saltLength = 4 * AEntry.AesStrength + 4;
    const int keyLength = 8 * AEntry.AesStrength + 8;
    // The 12 bytes are the password check (2) and the code (10). Without this test the length of
    // the encrypted part, computed below, could be negative; it may be 0 for an empty entry.
    if (AStored.size() < saltLength + 12)
        throw EZipError(Damaged);
    QByteArray keys;
    QByteArray code;
    try {
        // One derivation yields the encryption key, the authentication key and the password check,
        // in that order. For strength 3 that is 32 + 32 + 2 = 66 bytes.
        keys = Pbkdf2HmacSha1(APassword, AStored.left(saltLength), 1000, 2 * keyLength + 2);
        // Two bytes let about one wrong password in 65,536 through; such a password then fails at
        // the authentication code and is told as damage.
        if (keys.right(2) != AStored.mid(saltLength, 2))
            throw EZipPasswordError(QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(AEntry.Name));
        // The code is keyed with the second key and covers just the encrypted bytes, without salt,
        // password check or the code itself. HMAC-SHA1 gives 20 bytes, of which the format stores
        // the first 10.
        code = HmacSha1(keys.mid(keyLength, keyLength), AStored.mid(saltLength + 2, AStored.size() - saltLength - 12)).left(10);
    } catch (const ECryptoError& error) {
        throw EZipError(QStringLiteral("Błąd odszyfrowania archiwum ZIP (%1), kod 0x%2.").arg(error.Message()).arg(0u, 8, 16, QLatin1Char('0')));
    }
    if (code != AStored.right(10))
        throw EZipError(QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony albo zmieniony (kod uwierzytelnienia AES).").arg(AEntry.Name));
}

} // namespace

TZipReader::TZipReader(const QByteArray& AData, const QString& AName) : FFileName(AName), FData(AData)
{
    // Runs before libzip opens the data, so that refusals such as ZIP64 or multi-disk raise their
    // own messages.
    ReadDirectory();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays owned by FData.
    std::unique_ptr<zip_source_t, TZipSourceCloser> source(zip_source_buffer_create(FData.constData(), static_cast<zip_uint64_t>(FData.size()), 0, &error));
    // A failed open leaves the source with the caller, so the unique_ptr still has to free it
    // then.
    zip_t* z = source ? zip_open_from_source(source.get(), ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!z)
        throw EZipError(Damaged);
    source.release(); // the archive owns its source now
    // The local headers' own copies of sizes and flags are not compared: the directory is what counts.
    FArchive = z;
    // Both read the same directory; a libzip that saw another one means the archive is not what it says.
    if (zip_get_num_entries(z, 0) != static_cast<zip_int64_t>(FEntries.size())) {
        // A constructor that throws gets no destructor call, so the archive must be released here.
        zip_discard(z);
        FArchive = nullptr;
        throw EZipError(Damaged);
    }
}

void TZipReader::ReadDirectory()
{
    const TBytes b(FData);
    const auto size = static_cast<qint64>(FData.size());
    // The search runs backwards, so the signature nearest the end wins. With 30 bytes of data it
    // tries offsets 8 down to 0; with fewer than 22 it tries none and end stays -1.
    qint64 end = -1;
    // The end record is 22 bytes, followed by a comment of at most 65 535.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (b.U32(static_cast<quint64>(at)) == 0x06054B50u) {
            end = at;
            break;
        }
    if (end < 0)
        throw EZipError(QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone."));
    const auto e = static_cast<quint64>(end);
    const quint16 total = b.U16(e + 10);
    const quint32 directorySize = b.U32(e + 12);
    const quint32 directoryOffset = b.U32(e + 16);
    // These all-ones values say that the real numbers are in ZIP64 records. The test precedes the
    // disk number, so an archive with both traits is told as ZIP64.
    if (total == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu)
        throw EZipError(QStringLiteral("Archiwa ZIP64 nie są obsługiwane."));
    if (b.U16(e + 4) != 0)
        throw EZipError(QStringLiteral("Archiwa ZIP wieloczęściowe nie są obsługiwane."));
    // The walk is bounded by the entry count and the checked reads; directorySize takes no part in
    // it.
    quint64 at = directoryOffset;
    for (int i = 0; i < total; ++i) {
        if (b.U32(at) != 0x02014B50u)
            throw EZipError(Damaged);
        const quint16 nameLength = b.U16(at + 28);
        const quint16 extraLength = b.U16(at + 30);
        const quint16 commentLength = b.U16(at + 32);
        // 46 is the fixed part of a directory record. Once this passes, the name and the extra
        // blocks read below lie inside the data.
        b.Need(at, 46ull + nameLength + extraLength + commentLength);
        TZipEntryInfo entry;
        entry.Index = i;
        entry.Flags = b.U16(at + 8);
        entry.Encrypted = entry.Flags & FlagEncrypted;
        entry.Method = b.U16(at + 10);
        entry.ModTime = b.U16(at + 12);
        entry.Crc = b.U32(at + 16);
        entry.CompressedSize = b.U32(at + 20);
        entry.Size = b.U32(at + 24);
        entry.LocalOffset = b.U32(at + 42);
        entry.Name = EntryName(b.Mid(at + 46, nameLength), entry.Flags);
        // A trailing backslash counts as a folder too, and Extract then returns nothing for the
        // entry.
        entry.IsDirectory = entry.Name.endsWith(u'/') || entry.Name.endsWith(u'\\');
        // Extra blocks: 2-byte id, 2-byte size, data; the WinZip AES block is 0x9901 (the last one counts).
        const quint64 extraEnd = at + 46 + nameLength + extraLength;
        // Needs room for a whole 4-byte block header. Even a block of length 0 moves x on by 4, so
        // the loop ends; one that overshoots extraEnd just ends it without raising.
        for (quint64 x = at + 46 + nameLength; x + 4 <= extraEnd;) {
            const quint16 id = b.U16(x);
            const quint16 length = b.U16(x + 2);
            // Seven data bytes are needed: version, a 2-byte vendor id that is skipped, strength
            // and method. For a block at x = 100 they are read from 104, 108 and 109, and the next
            // block starts at 111.
            if (id == 0x9901 && length >= 7 && x + 4 + length <= extraEnd) {
                entry.AesVendor = b.U16(x + 4);
                entry.AesStrength = b.U8(x + 8);
                entry.AesMethod = b.U16(x + 9);
            }
            x += 4ull + length;
        }
        FEntries.push_back(entry);
        at += 46ull + nameLength + extraLength + commentLength;
    }
}

bool TZipReader::IsZip(const QByteArray& AData)
{
    // Looks at the first four bytes only, so true does not mean that the constructor will accept
    // the archive.
    return AData.size() >= 4 && AData.startsWith("PK") &&
           ((AData[2] == 3 && AData[3] == 4) || (AData[2] == 5 && AData[3] == 6));
}

int TZipReader::IndexOf(const QString& AName) const
{
    const auto asciiLower = [](const QString& AText) {
        QString lower = AText;
        for (QChar& c : lower)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return lower;
    };
    const QString wanted = asciiLower(AName);
    // Of several entries with the same folded name the first is returned.
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (asciiLower(FEntries[i].Name) == wanted)
            return static_cast<int>(i);
    return -1;
}

bool TZipReader::HasEncrypted() const
{
    return std::any_of(FEntries.begin(), FEntries.end(), [](const TZipEntryInfo& AEntry) { return AEntry.Encrypted; });
}

QByteArray TZipReader::Extract(int AIndex, const QString& APassword, qint64 AMaxSize) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem archiwum ZIP (0..%2).").arg(AIndex).arg(Count() - 1));
    const TZipEntryInfo& e = FEntries[static_cast<size_t>(AIndex)];
    if (e.IsDirectory)
        return {};
    if (e.Flags & FlagStrongEncryption)
        throw EZipError(QStringLiteral("Plik %1 jest zaszyfrowany nieobsługiwaną metodą (PKWARE strong encryption).").arg(e.Name));
    const TBytes b(FData);
    if (b.U32(e.LocalOffset) != 0x04034B50u)
        throw EZipError(Damaged);
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so they are read here. A header at 0 with a 5-byte name and no extra puts the data at 35.
    const quint64 dataAt = e.LocalOffset + 30ull + b.U16(e.LocalOffset + 26) + b.U16(e.LocalOffset + 28);
    // Also keeps the plausibility test below honest: it relies on CompressedSize, which must
    // therefore really be present in the data.
    b.Need(dataAt, e.CompressedSize);
    const bool aes = e.Method == WinZipAesMethod;
    // Without the encryption flag an AES entry would slip past the password test below.
    if (aes && !e.Encrypted)
        throw EZipError(Damaged);
    if (aes && (e.AesStrength < 1 || e.AesStrength > 3))
        throw EZipError(QStringLiteral("Plik %1: nieznany rodzaj szyfrowania AES.").arg(e.Name));
    // For an AES entry with Method 99 and AesMethod 8 this gives 8, deflate.
    const int method = aes ? e.AesMethod : e.Method;
    if (method != ZIP_CM_STORE && method != ZIP_CM_DEFLATE)
        throw EZipError(QStringLiteral("Plik %1 jest spakowany nieobsługiwaną metodą kompresji (%2) - spakuj go metodą Deflate.").arg(e.Name).arg(method));
    if (e.Encrypted && APassword.isEmpty())
        throw EZipPasswordError(QStringLiteral("Plik %1 w archiwum ZIP jest zaszyfrowany - podaj hasło.").arg(e.Name));
    if (e.Size > static_cast<quint64>(AMaxSize))
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 jest za duży: po rozpakowaniu %3 MB, dopuszczalne %4 MB.")
                            .arg(e.Name, FFileName, MegabytesText(e.Size), MegabytesText(static_cast<quint64>(AMaxSize))));
    // At about 1:1032, 4 KB of compressed data holds some 4 MB, so a claim of 1 GiB is refused
    // even when AMaxSize would allow it.
    if (e.Size > MaxPlausibleSize(e))
        throw EZipError(QStringLiteral("Archiwum %1 jest uszkodzone: plik %2 ma zapisany rozmiar %3 MB, którego jego dane nie mogą zawierać.")
                            .arg(FFileName, e.Name, MegabytesText(e.Size)));

    const bool traditional = e.Encrypted && !aes;
    const QString wrongPassword = QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(e.Name);
    // Every path throws, so the code after a call may count on the read having succeeded. The
    // traditional case must come first, or a wrong password would be told as damage.
    const auto readFailure = [&](int ACode) {
        // A wrong password that passed the one-byte check of the traditional scheme shows as damage.
        if (traditional)
            throw EZipPasswordError(wrongPassword);
        if (ACode == ZIP_ER_CRC && aes)
            throw EZipError(QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony albo zmieniony (kod uwierzytelnienia AES).").arg(e.Name));
        if (ACode == ZIP_ER_CRC)
            throw EZipError(QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony (suma kontrolna).").arg(e.Name));
        if (ACode == ZIP_ER_ZLIB || ACode == ZIP_ER_COMPRESSED_DATA)
            throw EZipError(QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony (dane spakowane).").arg(e.Name));
        throw EZipError(Damaged);
    };

    zip_t* z = static_cast<zip_t*>(FArchive);
    const QByteArray password = APassword.toUtf8();
    // Done before libzip opens the entry, over the stored bytes and with the same UTF-8 password
    // that libzip gets.
    if (aes)
        CheckAesAuthentication(e, b.Mid(dataAt, e.CompressedSize), password);
    std::unique_ptr<zip_file_t, TZipFileCloser> f(
        zip_fopen_index_encrypted(z, static_cast<zip_uint64_t>(e.Index), 0, e.Encrypted ? password.constData() : nullptr));
    if (!f) {
        // The error belongs to the shared archive handle. Its code and text are copied out before
        // it is cleared, and clearing it keeps this failure out of a later Extract.
        zip_error_t* error = zip_get_error(z);
        const int code = zip_error_code_zip(error);
        const QString text = QString::fromUtf8(zip_error_strerror(error));
        zip_error_clear(z);
        if (code == ZIP_ER_NOPASSWD)
            throw EZipPasswordError(QStringLiteral("Plik %1 w archiwum ZIP jest zaszyfrowany - podaj hasło.").arg(e.Name));
        if (code == ZIP_ER_WRONGPASSWD)
            throw EZipPasswordError(wrongPassword);
        if (code == ZIP_ER_ENCRNOTSUPP)
            throw EZipError(QStringLiteral("Plik %1 jest zaszyfrowany nieobsługiwaną metodą (PKWARE strong encryption).").arg(e.Name));
        if (e.Encrypted)
            throw EZipError(QStringLiteral("Błąd odszyfrowania archiwum ZIP (%1), kod 0x%2.").arg(text).arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0')));
        throw EZipError(Damaged);
    }
    // Left uninitialized because it is returned only after the loop has filled all e.Size bytes; a
    // shorter read throws.
    QByteArray data(static_cast<qsizetype>(e.Size), Qt::Uninitialized);
    quint64 done = 0;
    while (done < e.Size) {
        // An entry of 2,500,000 bytes is read as 1,048,576, 1,048,576 and 402,848.
        const quint64 want = std::min<quint64>(static_cast<quint64>(ZipBlockSize), e.Size - done);
        const zip_int64_t got = zip_fread(f.get(), data.data() + done, want);
        if (got < 0)
            readFailure(zip_error_code_zip(zip_file_get_error(f.get())));
        // Without this an entry that ends early would keep the loop running forever.
        if (got == 0)
            readFailure(ZIP_ER_CRC); // shorter than recorded
        done += static_cast<quint64>(got);
    }
    // Reading past the end makes libzip check the CRC (or the AES authentication code); more data than
    // recorded means the directory lies about the entry.
    char extra = 0;
    // A result of 0 means the entry ended exactly at its recorded size. For an empty entry the
    // loop is skipped and this is the only read.
    const zip_int64_t tail = zip_fread(f.get(), &extra, 1);
    // This libzip checks a CRC even on AE-2 entries, which carry none: their authentication code was
    // checked above instead.
    if (tail < 0 && !(e.AesVendor == 2 && zip_error_code_zip(zip_file_get_error(f.get())) == ZIP_ER_CRC))
        readFailure(zip_error_code_zip(zip_file_get_error(f.get())));
    if (tail > 0)
        readFailure(ZIP_ER_CRC);
    return data;
}
