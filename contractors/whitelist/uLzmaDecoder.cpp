#include "contractors/whitelist/uLzmaDecoder.h"
#include "contractors/whitelist/uSpillFile.h"

#include <QDir>
#include <QFile>

#include <lzma.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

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

// ---- LZMA2 in parts ----

namespace {

constexpr std::int64_t Lzma2MinPart = 1 << 20;       // smaller stretches are not worth a thread
constexpr std::int64_t Lzma2Block = 64 << 10;        // the unit handed from a worker to the reader
constexpr std::int64_t Lzma2CurrentAhead = 512 << 10; // how far the part being read may run ahead
constexpr int Lzma2LaterNice = 10;           // how much a worker on a part not being read gives way

// One part's packed bytes, read from the shared source under its lock.
class TLzma2PartSource : public TStream {
public:
    TLzma2PartSource(TStream* ASource, std::mutex& ALock, std::int64_t AStart, std::int64_t ASize)
        : FSource(ASource), FLock(ALock), FStart(AStart), FSize(ASize)
    {
    }
    std::int64_t Read(void* ABuffer, std::int64_t ACount) override
    {
        ACount = std::min(ACount, FSize - FPosition);
        if (ACount < 1)
            return 0;
        std::int64_t n = 0;
        {
            const std::lock_guard<std::mutex> guard(FLock);
            FSource->Seek(FStart + FPosition, TSeekOrigin::soBeginning);
            n = FSource->Read(ABuffer, ACount);
        }
        if (n > 0)
            FPosition += n;
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override
    {
        throw ELzmaError(QStringLiteral("Strumień rozpakowywany jest tylko do odczytu."));
    }
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override
    {
        if (AOrigin == TSeekOrigin::soCurrent && AOffset == 0)
            return FPosition;
        throw ELzmaError(QStringLiteral("Strumień rozpakowywany obsługuje tylko odczyt sekwencyjny."));
    }
    std::int64_t GetSize() override { return FSize; }

private:
    TStream* FSource;
    std::mutex& FLock;
    std::int64_t FStart;
    std::int64_t FSize;
    std::int64_t FPosition = 0;
};

} // namespace

std::vector<TLzma2Part> FindLzma2Parts(TStream* ASource, std::int64_t AUnpackSize)
{
    std::vector<TLzma2Part> parts;
    if (!ASource || AUnpackSize < 0)
        return {};
    const std::int64_t size = ASource->GetSize();
    std::int64_t position = 0;
    std::int64_t unpacked = 0;
    // A part opened by an uncompressed chunk: its first compressed chunk must bring properties, as a
    // decoder of its own has none yet; if it does not, the part joins the one before.
    bool awaitProperties = false;
    while (unpacked < AUnpackSize) {
        std::uint8_t h[6] = {};
        ASource->SetPosition(position);
        const std::int64_t got = ASource->Read(h, 6);
        if (got < 1 || h[0] == 0)
            return {};
        const std::uint8_t control = h[0];
        std::int64_t header = 0, packed = 0, unpack = 0;
        bool dictReset = false, properties = false;
        if (control == 1 || control == 2) {
            header = 3;
            unpack = packed = ((std::int64_t{h[1]} << 8) | h[2]) + 1;
            dictReset = control == 1;
        } else if (control >= 0x80) {
            const int reset = (control >> 5) & 3;
            header = reset >= 2 ? 6 : 5;
            unpack = ((std::int64_t{control & 0x1F} << 16) | (std::int64_t{h[1]} << 8) | h[2]) + 1;
            packed = ((std::int64_t{h[3]} << 8) | h[4]) + 1;
            dictReset = reset == 3;
            properties = reset >= 2;
        } else {
            return {};
        }
        if (got < header)
            return {};
        if (dictReset && (parts.empty() || parts.back().UnpackSize >= Lzma2MinPart)) {
            parts.push_back(TLzma2Part{position, 0, 0});
            awaitProperties = control == 1 && parts.size() > 1;
        } else if (control >= 0x80 && awaitProperties) {
            if (!properties) {
                const TLzma2Part last = parts.back();
                parts.pop_back();
                parts.back().PackSize += last.PackSize;
                parts.back().UnpackSize += last.UnpackSize;
            }
            awaitProperties = false;
        }
        if (parts.empty())
            return {};
        parts.back().PackSize += header + packed;
        parts.back().UnpackSize += unpack;
        position += header + packed;
        unpacked += unpack;
        if ((size >= 0 && position > size) || unpacked > AUnpackSize)
            return {};
    }
    return parts;
}

struct TLzma2ParallelStream::TShared {
    // A decoded block: its buffer, always Lzma2Block bytes, comes back to Spare once read, so the memory of
    // the blocks stays what is in flight instead of every block made anew (and zeroed) and freed.
    struct TBlock {
        std::unique_ptr<std::uint8_t[]> Data;
        std::size_t Size = 0;
    };
    // A part's output in order: the blocks in memory first, then what went to its spill file past the
    // memory limit. Once something waits in the file, later blocks follow it there until it is read.
    struct TPartState {
        std::deque<TBlock> Blocks;
        std::int64_t Queued = 0;
        int SpillFd = -1;
        std::int64_t Spilled = 0;   // bytes written to the spill file
        std::int64_t SpillRead = 0; // of them, handed to the reader
        bool Done = false;
        std::exception_ptr Error;

        bool SpillWaiting() const { return SpillRead < Spilled; }
        void CloseSpill()
        {
            if (SpillFd >= 0)
                ::close(SpillFd);
            SpillFd = -1;
        }
    };
    TStream* Source = nullptr;
    QByteArray Properties;
    std::vector<TLzma2Part> Parts;
    std::int64_t Limit = 0;
    std::mutex SourceLock;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TPartState> States; // not moved once made: its deques hold move-only blocks
    std::vector<std::unique_ptr<std::uint8_t[]>> Spare; // read blocks' buffers, one for each worker at most
    std::size_t NextPart = 0;     // the next part a free worker takes
    std::size_t Current = 0;      // the part being read
    std::size_t FrontOffset = 0;  // bytes of the current part's first block already read
    std::int64_t Buffered = 0;    // queued in all parts
    bool Stop = false;
    std::vector<std::thread> Workers;

    // Under Lock: whether part AIndex may queue another block of ASize bytes.
    bool MayQueue(std::size_t AIndex, std::int64_t ASize) const
    {
        if (AIndex == Current)
            return States[AIndex].Queued < Lzma2CurrentAhead;
        return Buffered - States[Current].Queued + ASize <= Limit;
    }
};

TLzma2ParallelStream::TLzma2ParallelStream(TStream* ASource, const QByteArray& AProperties, std::vector<TLzma2Part> AParts, int AThreads,
                                           std::int64_t ABufferLimit)
    : FShared(std::make_unique<TShared>())
{
    if (!ASource)
        throw EArgumentNilException(QStringLiteral("Dekompresja wymaga strumienia danych spakowanych."));
    // The properties are checked here, on the reader's thread, by a decoder that is never used.
    { TLzmaDecoderStream check(ASource, TLzmaMethod::lmLzma2, AProperties, 0); }
    TShared& s = *FShared;
    s.Source = ASource;
    s.Properties = AProperties;
    s.Parts = std::move(AParts);
    s.Limit = std::max<std::int64_t>(ABufferLimit, Lzma2Block);
    s.States.resize(s.Parts.size());
    for (const TLzma2Part& part : s.Parts)
        FUnpackSize += part.UnpackSize;
    const int threads = std::clamp(AThreads, 1, std::max(1, static_cast<int>(s.Parts.size())));
    try {
        for (int i = 0; i < threads; ++i)
            s.Workers.emplace_back([this] { Work(); });
    } catch (...) {
        StopWorkers();
        throw;
    }
}

TLzma2ParallelStream::~TLzma2ParallelStream()
{
    StopWorkers();
    for (TShared::TPartState& state : FShared->States)
        state.CloseSpill();
}

void TLzma2ParallelStream::StopWorkers()
{
    {
        const std::lock_guard<std::mutex> guard(FShared->Lock);
        FShared->Stop = true;
    }
    FShared->Changed.notify_all();
    for (std::thread& t : FShared->Workers)
        if (t.joinable())
            t.join();
}

void TLzma2ParallelStream::Work()
{
    TShared& s = *FShared;
    bool yielding = false;
    for (;;) {
        std::size_t index = 0;
        bool later = false;
        {
            const std::lock_guard<std::mutex> guard(s.Lock);
            if (s.Stop || s.NextPart >= s.Parts.size())
                return;
            index = s.NextPart++;
            later = index != s.Current;
        }
        // A part not yet being read has time to spare: on a machine with as many cores as workers it gives way
        // to the decoder the reader waits for instead of taking turns with it. Only lowered, so this thread
        // keeps it to its end.
        if (later && !yielding) {
            yielding = true;
            errno = 0;
            const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            if (errno == 0)
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(nice + Lzma2LaterNice, 19));
        }
        std::exception_ptr error;
        try {
            DecodePart(index);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> guard(s.Lock);
            s.States[index].Done = true;
            s.States[index].Error = error;
            if (error)
                s.NextPart = s.Parts.size(); // the reader stops at this part: later ones are not needed
        }
        s.Changed.notify_all();
    }
}

void TLzma2ParallelStream::DecodePart(std::size_t AIndex)
{
    TShared& s = *FShared;
    const TLzma2Part part = s.Parts[AIndex];
    TLzma2PartSource source(s.Source, s.SourceLock, part.PackOffset, part.PackSize);
    TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, s.Properties, part.UnpackSize);
    std::int64_t left = part.UnpackSize;
    std::unique_ptr<std::uint8_t[]> block; // kept after a spill: the next block is decoded into it
    while (left > 0) {
        if (!block) {
            {
                const std::lock_guard<std::mutex> guard(s.Lock);
                if (!s.Spare.empty()) {
                    block = std::move(s.Spare.back());
                    s.Spare.pop_back();
                }
            }
            if (!block)
                block.reset(new std::uint8_t[static_cast<std::size_t>(Lzma2Block)]);
        }
        const auto size = std::min(left, Lzma2Block);
        for (std::int64_t filled = 0; filled < size;) {
            const std::int64_t n = decoder.Read(block.get() + filled, size - filled);
            if (n <= 0)
                throw ELzmaError(QStringLiteral("Dane spakowane są niekompletne (nieoczekiwany koniec archiwum)."));
            filled += n;
        }
        left -= size;
        TShared::TPartState& state = s.States[AIndex];
        std::int64_t spillAt = 0;
        {
            std::unique_lock<std::mutex> lock(s.Lock);
            // The part being read waits for its reader; a later one goes on into its file instead of
            // holding its output in memory.
            s.Changed.wait(lock, [&] { return s.Stop || AIndex != s.Current || state.SpillWaiting() || s.MayQueue(AIndex, size); });
            if (s.Stop)
                return;
            if (!state.SpillWaiting() && s.MayQueue(AIndex, size)) {
                state.Blocks.push_back(TShared::TBlock{std::move(block), static_cast<std::size_t>(size)});
                state.Queued += size;
                s.Buffered += size;
                lock.unlock();
                s.Changed.notify_all();
                continue;
            }
            spillAt = state.Spilled;
        }
        // Only this worker writes the part's file; the reader reads what is published below.
        if (state.SpillFd < 0 && (state.SpillFd = WhiteListSpillFile()) < 0)
            throw ELzmaError(QStringLiteral("Nie można utworzyć pliku tymczasowego na rozpakowywane dane."));
        for (std::int64_t written = 0; written < size;) {
            const ssize_t n = ::pwrite(state.SpillFd, block.get() + written, static_cast<std::size_t>(size - written), spillAt + written);
            if (n <= 0)
                throw ELzmaError(QStringLiteral("Brak miejsca na dysku na rozpakowywane dane."));
            written += n;
        }
        {
            const std::lock_guard<std::mutex> guard(s.Lock);
            state.Spilled += size;
        }
        s.Changed.notify_all();
    }
}

std::int64_t TLzma2ParallelStream::Read(void* ABuffer, std::int64_t ACount)
{
    TShared& s = *FShared;
    auto* out = static_cast<std::uint8_t*>(ABuffer);
    std::int64_t done = 0;
    std::unique_lock<std::mutex> lock(s.Lock);
    while (done < ACount && s.Current < s.Parts.size()) {
        TShared::TPartState& state = s.States[s.Current];
        if (state.Blocks.empty() && state.SpillWaiting()) {
            const std::int64_t n = std::min(ACount - done, state.Spilled - state.SpillRead);
            const ssize_t got = ::pread(state.SpillFd, out + done, static_cast<std::size_t>(n), state.SpillRead);
            if (got <= 0)
                throw ELzmaError(QStringLiteral("Nie można odczytać pliku tymczasowego z rozpakowanymi danymi."));
            done += got;
            state.SpillRead += got;
            if (!state.SpillWaiting())
                s.Changed.notify_all(); // the worker may keep its blocks in memory again
            continue;
        }
        if (state.Blocks.empty()) {
            if (!state.Done) {
                s.Changed.wait(lock);
                continue;
            }
            if (state.Error)
                std::rethrow_exception(state.Error);
            state.CloseSpill();
            ++s.Current;
            s.FrontOffset = 0;
            s.Changed.notify_all(); // the next part may now run ahead of the reader
            continue;
        }
        TShared::TBlock& block = state.Blocks.front();
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(ACount - done, static_cast<std::int64_t>(block.Size - s.FrontOffset)));
        std::memcpy(out + done, block.Data.get() + s.FrontOffset, n);
        done += static_cast<std::int64_t>(n);
        s.FrontOffset += n;
        if (s.FrontOffset == block.Size) {
            const auto size = static_cast<std::int64_t>(block.Size);
            if (s.Spare.size() < s.Workers.size())
                s.Spare.push_back(std::move(block.Data));
            state.Blocks.pop_front();
            state.Queued -= size;
            s.Buffered -= size;
            s.FrontOffset = 0;
            s.Changed.notify_all();
        }
    }
    FPosition += done;
    return done;
}

std::int64_t TLzma2ParallelStream::Write(const void*, std::int64_t)
{
    throw ELzmaError(QStringLiteral("Strumień rozpakowywany jest tylko do odczytu."));
}

std::int64_t TLzma2ParallelStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin)
{
    if ((AOrigin == TSeekOrigin::soCurrent && AOffset == 0) || (AOrigin == TSeekOrigin::soBeginning && AOffset == FPosition) ||
        (AOrigin == TSeekOrigin::soEnd && AOffset == 0 && FPosition == FUnpackSize))
        return FPosition;
    throw ELzmaError(QStringLiteral("Strumień rozpakowywany obsługuje tylko odczyt sekwencyjny."));
}
