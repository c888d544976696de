#pragma once
// ZIP archives: a reader over libzip that streams entries to files with their real sizes and checks
// (free space, size cap, CRC, target folder), and a writer of our own that deflates big files on every
// core (independent blocks of one deflate stream, as pigz -i does; ISA-L's deflate) into a standard
// archive, and reads it back with zlib before it takes its name.
//   TZipReader r(path);
//   int i = r.FindEntry("firma.db");
//   if (i >= 0) r.ExtractToFile(i, target);
// An archive held in memory (packages downloaded or read whole) is read the same way, its entries
// decrypted with a password (WinZip AES or the traditional PKWARE scheme) by Extract.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EZipError, Exception);
// A password that is missing or wrong: the caller may ask for it and try again.
ARDENO_DECLARE_EXCEPTION(EZipPasswordError, EZipError);

struct TZipEntryInfo {
    int Index = -1;
    QString Name;                // as stored (folders separated by "/")
    quint64 Size = 0;            // uncompressed size (ZIP64 sizes included)
    quint64 CompressedSize = 0;
    quint32 Crc = 0;             // CRC-32 from the central directory
    int Method = 0;              // compression method (0 stored, 8 deflate)
    bool IsDirectory = false;    // the name ends with "/"
    bool IsSymlink = false;      // stored by a Unix zip as a symbolic link
    // Read from the central directory of an archive held in memory:
    bool Encrypted = false;      // flag bit 0
    quint16 Flags = 0;           // general-purpose flags as stored
    quint16 ModTime = 0;         // DOS time
    quint64 LocalOffset = 0;
    quint16 AesVendor = 0;       // WinZip AES: 1 = AE-1, 2 = AE-2; 0 without the 0x9901 block
    quint8 AesStrength = 0;      // 1, 2, 3 = 128, 192, 256 bits
    quint16 AesMethod = 0;       // the real compression method of an AES entry (Method is then 99)
};

// Block size of every copy to or from an archive, so no entry is ever held in memory whole.
constexpr qint64 ZipBlockSize = 1048576;

class TZipReader {
public:
    // Raises EZipError when the file is missing or not a ZIP archive.
    explicit TZipReader(const QString& AFileName);
    // An archive held in memory (a copy is kept, nothing touches the disk); AName names it in messages.
    // ZIP64 and multi-disk archives are refused, so is a directory that runs past the data.
    TZipReader(const QByteArray& AData, const QString& AName);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    const QString& FileName() const { return FFileName; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    const TZipEntryInfo& Entry(int AIndex) const { return FEntries.at(static_cast<size_t>(AIndex)); }
    const std::vector<TZipEntryInfo>& Entries() const { return FEntries; }
    // Exact name, without regard to case when ACaseSensitive is false; -1 when missing.
    int FindEntry(const QString& AName, bool ACaseSensitive = true) const;

    // Streams the entry into AFileName (created anew). Checks free space in the target's folder first,
    // reads exactly the recorded size and verifies the CRC-32; a failure removes the partial file.
    // An entry whose recorded size is above AMaxSize, or more than its compressed data can hold, is
    // refused before anything is written. The file is created private (0600).
    void ExtractToFile(int AIndex, const QString& AFileName, quint64 AMaxSize = ~quint64(0)) const;
    // Extracts into AFolder under the entry's own name; names that would leave the folder (absolute,
    // "..", drive letters) are refused. Returns the path written.
    QString ExtractToFolder(int AIndex, const QString& AFolder) const;
    // The entry's content in memory; refused above AMaxSize bytes.
    QByteArray ReadEntry(int AIndex, qint64 AMaxSize = 64 * 1024 * 1024) const;
    // Reads the whole entry and computes its CRC-32 (zlib's crc32 from 0). Raises when the entry is
    // shorter than its recorded size.
    quint32 ComputeCrc(int AIndex) const;
    // Reads every entry back and compares its CRC-32 with the central directory; raises on the first
    // difference.
    void VerifyAll() const;
    // "PK" and a local header or the end record of an empty archive.
    static bool IsZip(const QByteArray& AData);
    // Without regard to ASCII case; -1 when missing.
    int IndexOf(const QString& AName) const;
    bool HasEncrypted() const;
    // The entry of an archive held in memory, decrypted with APassword when it is encrypted, checked by
    // its size and CRC (AE-2 entries carry none; their authentication code is checked instead). A
    // directory gives nothing. Refused above AMaxSize or above what its data can hold. A missing or wrong
    // password raises EZipPasswordError; the entries stay, so Extract may be called again.
    QByteArray Extract(int AIndex, const QString& APassword, qint64 AMaxSize = 64 * 1024 * 1024) const;

    // The largest size the entry's compressed data can really unpack to (deflate reaches at most
    // about 1:1032); a recorded size above it is a forged header.
    static quint64 MaxPlausibleSize(const TZipEntryInfo& AEntry);

    // The path inside AFolder for an entry name, or empty when the name would leave the folder.
    static QString SafeTargetPath(const QString& AFolder, const QString& AEntryName);

private:
    template <typename Sink> void Stream(int AIndex, Sink&& ASink) const;

    void ReadDirectory();

    QString FFileName;
    QByteArray FData; // the archive's bytes when it is read from memory
    void* FArchive = nullptr;
    std::vector<TZipEntryInfo> FEntries;
};

class TZipWriter {
public:
    // Starts a new archive; an existing file of that name is replaced only when Close succeeds.
    explicit TZipWriter(const QString& AFileName);
    // Discards the archive when Close was not called.
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Deflated entries. The file is read when Close runs.
    void AddFile(const QString& AEntryName, const QString& ASourceFile);
    void AddData(const QString& AEntryName, const QByteArray& AData);
    // Threads that deflate; 0 (the default) means one per core.
    void SetThreadCount(int ACount) { FThreads = ACount; }
    // Writes the archive (0600) under a temporary name in the same folder, flushes it to the disk,
    // reads every entry back from the disk (each block inflated, its length and CRC-32 compared),
    // renames it and flushes the folder; raises EZipError on failure (nothing is left under the name then).
    void Close();
    // Writes the archive of the AddData entries in memory (an anonymous memory file, never the disk),
    // reads every block back as Close does and returns its bytes. The writer's file name is not used.
    QByteArray CloseToMemory();

private:
    struct TPending {
        QString Name;
        QString File;
        QByteArray Data;
        bool IsFile = false;
    };
    void CheckEntryName(const QString& AEntryName) const;

    QString FFileName;
    std::vector<TPending> FPending;
    bool FClosed = false;
    int FThreads = 0;
};
