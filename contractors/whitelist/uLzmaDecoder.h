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
