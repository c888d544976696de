#pragma once
// The Ministry of Finance's daily flat file of the VAT white list, from its 7z archive to the local store:
// the JSON is streamed through a small parser of its own straight into the store builder (no document tree),
// its SHA-512 is computed on the way and compared with the archive's *.sha512sum file, and the day is checked.

#include "contractors/uWhiteList.h"
#include "contractors/whitelist/uWhiteListStore.h"
#include "platform/rtl/Stream.h"

#include <functional>

// Receives the count of bytes read so far; true asks to stop.
using TWhiteListReadProgress = std::function<bool(std::int64_t ARead)>;

class TWhiteListFlatFileParser {
public:
    static constexpr qsizetype MaxValueSize = 65536;
    static constexpr int MaxDepth = 64;

    // Reads the JSON from the stream's position to its end into ABuilder, sets the builder's header and
    // SourceHash and returns the SHA-512 of every byte read (128 lower-case hex digits).
    static QString Parse(TStream* AStream, TWhiteListStoreBuilder* ABuilder, const TWhiteListReadProgress& AProgress = {});
};

class TWhiteListFlatFile {
public:
    // AExpectedDate 0 accepts any day. Returns the saved store's description; nothing is written on failure.
    static TWhiteListFileInfo ProcessArchiveStream(TStream* AArchive, const QString& AStoreFile, TDateTime AExpectedDate,
                                                   const TWhiteListProgressProc& AProgress = {});
    static TWhiteListFileInfo ProcessArchiveFile(const QString& AArchiveFile, const QString& AStoreFile, TDateTime AExpectedDate,
                                                 const TWhiteListProgressProc& AProgress = {});
};
