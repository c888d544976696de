#pragma once
// A read-only, forward-only stream that decompresses raw LZMA (five property bytes given apart, as in a 7z
// coder record) or LZMA2 (one dictionary byte) read from another stream. liblzma's raw decoder does the
// coding; this class keeps the window rule, the limits and the messages of the 7z reader.

#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

enum class TLzmaMethod : std::uint8_t { lmLzma, lmLzma2 };

ARDENO_DECLARE_EXCEPTION(ELzmaError, Exception);

class TLzmaDecoderStream : public TStream {
public:
    // ASource is not owned and must end where the compressed data ends; AUnpackSize -1 when unknown.
    // Raises EArgumentNilException without a source and ELzmaError for bad properties or a window too large.
    TLzmaDecoderStream(TStream* ASource, TLzmaMethod AMethod, const QByteArray& AProperties, std::int64_t AUnpackSize);
    ~TLzmaDecoderStream() override;

    // Stops exactly at a known size: an end marker or end byte after it is neither read nor required.
    std::int64_t Read(void* ABuffer, std::int64_t ACount) override;
    std::int64_t Write(const void* ABuffer, std::int64_t ACount) override; // always fails
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override; // only a seek that does not move
    std::int64_t GetSize() override { return FUnpackSize; }

    TLzmaMethod Method() const { return FMethod; }
    std::uint32_t DictionarySize() const { return FDictSize; } // the window in use, after capping
    static std::uint32_t Lzma2DictionarySize(std::uint8_t AValue);

private:
    struct TCoder;
    TStream* FSource;
    TLzmaMethod FMethod;
    std::int64_t FUnpackSize;
    std::int64_t FPosition = 0;
    bool FFinished = false;
    std::vector<std::uint8_t> FIn;
    std::uint32_t FDictSize = 0;
    std::unique_ptr<TCoder> FCoder;
};

// A stretch of an LZMA2 stream that decodes on its own: its first chunk resets the dictionary and the
// first compressed chunk brings its own properties.
struct TLzma2Part {
    std::int64_t PackOffset = 0; // from the start of the stream
    std::int64_t PackSize = 0;
    std::int64_t UnpackSize = 0;
};

// The parts of the LZMA2 stream that ASource holds from its position, read from the chunk headers alone;
// the source is left at an unknown position. Empty when the headers do not add up to AUnpackSize: such a
// stream is decoded in one piece and the decoder names the damage.
std::vector<TLzma2Part> FindLzma2Parts(TStream* ASource, std::int64_t AUnpackSize);

// Decodes LZMA2 on worker threads and hands the bytes out in order: the parts one worker each, ahead of the
// reader, with their decoded output held in memory up to ABufferLimit in all and the rest written to a
// nameless temporary file of each part, read back when the reader gets there; the part being read runs at
// most a few blocks ahead. One part still gains a thread: decoding overlaps whatever the reader does with
// the bytes. The source is read under a lock; an error of a part is raised when the reader reaches that part.
class TLzma2ParallelStream : public TStream {
public:
    TLzma2ParallelStream(TStream* ASource, const QByteArray& AProperties, std::vector<TLzma2Part> AParts, int AThreads,
                         std::int64_t ABufferLimit);
    ~TLzma2ParallelStream() override; // stops and waits for the workers
    TLzma2ParallelStream(const TLzma2ParallelStream&) = delete;
    TLzma2ParallelStream& operator=(const TLzma2ParallelStream&) = delete;

    std::int64_t Read(void* ABuffer, std::int64_t ACount) override;
    std::int64_t Write(const void* ABuffer, std::int64_t ACount) override; // always fails
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override; // only a seek that does not move
    std::int64_t GetSize() override { return FUnpackSize; }

private:
    struct TShared;
    void Work();
    void DecodePart(std::size_t AIndex);
    void StopWorkers();
    std::unique_ptr<TShared> FShared;
    std::int64_t FUnpackSize = 0;
    std::int64_t FPosition = 0;
};
