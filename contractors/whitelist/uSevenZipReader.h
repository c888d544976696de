#pragma once
// Reader of 7z archives from a seekable stream: checks the start header, reads the header (also a compressed
// one), lists the entries and streams every entry's data in archive order to a callback, checking its CRC-32.
// Folders of one coder only, with Copy, LZMA or LZMA2; anything else is refused with a message naming it.
// Counts read from the header are bounded before anything is allocated for them.

#include "contractors/whitelist/uLzmaDecoder.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

ARDENO_DECLARE_EXCEPTION(ESevenZipError, Exception);

struct TSevenZipEntry {
    int Index = 0;
    QString Name;          // as stored, with any folder path
    std::int64_t Size = 0; // 0 for items without data
    bool IsDirectory = false;
    bool HasStream = false;
    bool HasCrc = false;
    std::uint32_t Crc = 0;
    QString FileName() const; // the part after the last "\" or "/"
};

// Receives an entry and a stream of its data, valid only during the call.
using TSevenZipEntryProc = std::function<void(const TSevenZipEntry& AEntry, TStream& AData)>;

class TSevenZipReader {
public:
    struct TFolder {
        int CoderCount = 0;
        QByteArray MethodId;   // of the first coder
        QByteArray Properties; // of the first coder
        QByteArray ChainMethodId; // the coder a chain is named after: the first that is not Copy, LZMA or LZMA2
        bool Complex = false;
        int PackStreamCount = 0;
        int FirstPackStream = 0;
        std::uint64_t UnpackSize = 0;
        bool HasCrc = false;
        std::uint32_t Crc = 0;
        int SubstreamCount = 1;
        std::vector<std::uint64_t> SubstreamSizes;
        std::vector<bool> SubstreamHasCrc;
        std::vector<std::uint32_t> SubstreamCrcs;
    };
    struct TStreamsInfo {
        std::uint64_t PackPos = 0;
        std::vector<std::uint64_t> PackSizes;
        std::vector<TFolder> Folders;
        std::uint64_t PackStreamOffset(int AIndex) const;
    };

    // Reads the whole header; raises EArgumentNilException without a stream and ESevenZipError for an archive
    // it cannot read. The stream stays the caller's and must outlive the reader.
    explicit TSevenZipReader(TStream* AStream);
    ~TSevenZipReader();
    TSevenZipReader(const TSevenZipReader&) = delete;
    TSevenZipReader& operator=(const TSevenZipReader&) = delete;

    const QList<TSevenZipEntry>& Entries() const { return FEntries; }
    // Every entry in archive order, each folder decoded once; the rest of an entry the callback leaves is
    // read and its CRC checked all the same.
    void Extract(const TSevenZipEntryProc& AProc);

    // How many parts of a folder's data decode on their own: LZMA2 that resets its dictionary at least 1 MiB
    // apart gives several, anything else 1.
    int IndependentParts(int AFolder);

    static bool IsSevenZip(TStream* AStream); // at the current position, which is kept
    static QString MethodName(const QByteArray& AMethodId);

private:
    class THeaderReader;
    struct TOpenFolder;
    void ReadHeader(THeaderReader& AReader);
    void ReadStreamsInfo(THeaderReader& AReader, TStreamsInfo& AInfo);
    void ReadFilesInfo(THeaderReader& AReader);
    std::unique_ptr<TOpenFolder> OpenFolder(const TStreamsInfo& AInfo, int AFolder);
    QByteArray UnpackHeaderFolder(const TStreamsInfo& AInfo);

    TStream* FStream;
    std::int64_t FArchiveSize = 0;
    QList<TSevenZipEntry> FEntries;
    TStreamsInfo FStreams;
    std::vector<int> FEntryFolders;
};
