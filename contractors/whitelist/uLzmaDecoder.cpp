#include "contractors/whitelist/uLzmaDecoder.h"

#include <lzma.h>

namespace {

constexpr std::size_t LzmaInputBlock = 65536;
constexpr std::uint64_t LzmaMaxWindow = 2147483632u;

[[noreturn]] void LzmaCorrupt() { throw ELzmaError(QStringLiteral("Uszkodzone dane spakowane (LZMA).")); }
[[noreturn]] void LzmaBadLcLpPb() { throw ELzmaError(QStringLiteral("Nieprawidłowe właściwości kompresji LZMA (lc/lp/pb).")); }

[[noreturn]] void LzmaRaise(lzma_ret ACode)
{
    if (ACode == LZMA_MEM_ERROR || ACode == LZMA_MEMLIMIT_ERROR)
        throw ELzmaError(QStringLiteral("Brak pamięci na rozpakowanie danych (LZMA)."));
    LzmaCorrupt();
}

// The window: the declared size, no larger than a known output, at least 4 KiB, at most just under 2 GiB.
std::uint32_t LzmaWindow(std::uint64_t ADeclared, std::int64_t AUnpackSize)
{
    std::uint64_t size = ADeclared;
    if (AUnpackSize >= 0 && static_cast<std::uint64_t>(AUnpackSize) < size)
        size = static_cast<std::uint64_t>(AUnpackSize);
    if (size < 4096)
        size = 4096;
    if (size > LzmaMaxWindow)
        throw ELzmaError(QStringLiteral("Za duży słownik kompresji - archiwum nie jest obsługiwane."));
    return static_cast<std::uint32_t>(size);
}

} // namespace

struct TLzmaDecoderStream::TCoder {
    lzma_stream Stream = LZMA_STREAM_INIT;
    lzma_options_lzma Options{};
    ~TCoder() { lzma_end(&Stream); }
};

std::uint32_t TLzmaDecoderStream::Lzma2DictionarySize(std::uint8_t AValue)
{
    if (AValue >= 40)
        return 4294967295u;
    return static_cast<std::uint32_t>((2u | (AValue & 1u)) << (AValue / 2 + 11));
}

TLzmaDecoderStream::TLzmaDecoderStream(TStream* ASource, TLzmaMethod AMethod, const QByteArray& AProperties,
                                       std::int64_t AUnpackSize)
    : FSource(ASource), FMethod(AMethod), FUnpackSize(AUnpackSize < 0 ? -1 : AUnpackSize)
{
    if (!ASource)
        throw EArgumentNilException(QStringLiteral("Dekompresja wymaga strumienia danych spakowanych."));
    FIn.resize(LzmaInputBlock);
    FCoder = std::make_unique<TCoder>();
    lzma_options_lzma& o = FCoder->Options;
    lzma_filter filters[2] = {};
    if (AMethod == TLzmaMethod::lmLzma2) {
        if (AProperties.size() < 1)
            throw ELzmaError(QStringLiteral("Nieprawidłowe właściwości kompresji LZMA2 (oczekiwano 1 bajtu)."));
        const auto byte = static_cast<std::uint8_t>(AProperties[0]);
        if (byte > 40)
            throw ELzmaError(QStringLiteral("Nieprawidłowy rozmiar słownika LZMA2."));
        FDictSize = LzmaWindow(Lzma2DictionarySize(byte), FUnpackSize);
        // lc, lp and pb come with the first chunk; these are placeholders the decoder replaces.
        o.lc = LZMA_LC_DEFAULT;
        o.lp = LZMA_LP_DEFAULT;
        o.pb = LZMA_PB_DEFAULT;
        filters[0].id = LZMA_FILTER_LZMA2;
    } else {
        if (AProperties.size() < 5)
            throw ELzmaError(QStringLiteral("Nieprawidłowe właściwości kompresji LZMA (oczekiwano 5 bajtów)."));
        const auto* p = reinterpret_cast<const std::uint8_t*>(AProperties.constData());
        if (p[0] > 224)
            LzmaBadLcLpPb();
        o.lc = p[0] % 9;
        o.lp = (p[0] / 9) % 5;
        o.pb = p[0] / 45;
        // liblzma decodes raw LZMA only with lc + lp up to 4, which is all that 7-Zip and the Ministry write.
        if (o.lc + o.lp > LZMA_LCLP_MAX)
            LzmaBadLcLpPb();
        const std::uint64_t declared = std::uint64_t{p[1]} | (std::uint64_t{p[2]} << 8) | (std::uint64_t{p[3]} << 16) |
                                       (std::uint64_t{p[4]} << 24);
        FDictSize = LzmaWindow(declared, FUnpackSize);
        filters[0].id = LZMA_FILTER_LZMA1;
    }
    o.dict_size = FDictSize;
    filters[0].options = &o;
    filters[1].id = LZMA_VLI_UNKNOWN;
    const lzma_ret rc = lzma_raw_decoder(&FCoder->Stream, filters);
    if (rc == LZMA_OPTIONS_ERROR)
        LzmaBadLcLpPb();
    if (rc != LZMA_OK)
        LzmaRaise(rc);
}

TLzmaDecoderStream::~TLzmaDecoderStream() = default;

std::int64_t TLzmaDecoderStream::Read(void* ABuffer, std::int64_t ACount)
{
    if (ACount < 1 || FFinished)
        return 0;
    if (FUnpackSize >= 0) {
        ACount = std::min(ACount, FUnpackSize - FPosition);
        if (ACount <= 0)
            return 0;
    }
    lzma_stream& s = FCoder->Stream;
    s.next_out = static_cast<std::uint8_t*>(ABuffer);
    s.avail_out = static_cast<std::size_t>(ACount);
    while (s.avail_out > 0) {
        const lzma_ret rc = lzma_code(&s, LZMA_RUN);
        if (rc == LZMA_STREAM_END) {
            FFinished = true;
            break;
        }
        if (rc != LZMA_OK && rc != LZMA_BUF_ERROR)
            LzmaRaise(rc);
        if (s.avail_out == 0)
            break;
        // Room left in the output means the decoder has used up its input.
        const std::int64_t n = FSource->Read(FIn.data(), static_cast<std::int64_t>(FIn.size()));
        if (n <= 0)
            throw ELzmaError(QStringLiteral("Dane spakowane są niekompletne (nieoczekiwany koniec archiwum)."));
        s.next_in = FIn.data();
        s.avail_in = static_cast<std::size_t>(n);
    }
    const std::int64_t delivered = ACount - static_cast<std::int64_t>(s.avail_out);
    FPosition += delivered;
    s.next_out = nullptr;
    s.avail_out = 0;
    if (FFinished && FUnpackSize >= 0 && FPosition < FUnpackSize)
        throw ELzmaError(QStringLiteral("Dane spakowane są niekompletne (koniec strumienia przed końcem danych)."));
    return delivered;
}

std::int64_t TLzmaDecoderStream::Write(const void*, std::int64_t)
{
    throw ELzmaError(QStringLiteral("Strumień rozpakowywany jest tylko do odczytu."));
}

std::int64_t TLzmaDecoderStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin)
{
    if ((AOrigin == TSeekOrigin::soCurrent && AOffset == 0) || (AOrigin == TSeekOrigin::soBeginning && AOffset == FPosition) ||
        (AOrigin == TSeekOrigin::soEnd && AOffset == 0 && FUnpackSize >= 0 && FPosition == FUnpackSize))
        return FPosition;
    throw ELzmaError(QStringLiteral("Strumień rozpakowywany obsługuje tylko odczyt sekwencyjny."));
}
