#include "finance/statements/uBankText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

struct TBankTextArena::TBlock {
    std::atomic<int> Ref{1};
    std::size_t Capacity = 0;
    std::size_t Mapped = 0; // bytes of its own mapping; 0: from malloc

    char* Bytes() { return reinterpret_cast<char*>(this + 1); }

    static TBlock* Make(std::size_t ACapacity)
    {
        void* memory = std::malloc(sizeof(TBlock) + ACapacity);
        if (memory == nullptr)
            throw std::bad_alloc();
        auto* block = new (memory) TBlock;
        block->Capacity = ACapacity;
        return block;
    }

    // A block of one huge page: a large file's texts.
    static TBlock* MakeHuge()
    {
        auto* block = new (MapBankHugePages(BankHugePage)) TBlock;
        block->Capacity = BankHugePage - sizeof(TBlock);
        block->Mapped = BankHugePage;
        return block;
    }

    static void Unref(TBlock* ABlock) noexcept
    {
        if (ABlock->Ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::size_t mapped = ABlock->Mapped;
            ABlock->~TBlock();
            if (mapped > 0)
                UnmapBankHugePages(ABlock, mapped);
            else
                std::free(ABlock);
        }
    }
};

namespace {

using TBankTextData = QTypedArrayData<char16_t>;

const char16_t* BankTextChars(const void* AHeader, quint32 AOffset)
{
    return reinterpret_cast<const char16_t*>(static_cast<const char*>(AHeader) + AOffset);
}

// UTF-16 to UTF-8 onto AOut (room for three bytes a code unit); Qt's own encoder for a text with a lone
// surrogate, so that the bytes are always those of toUtf8() (the operation keys hash them).
std::size_t BankTextEncode(QStringView AText, char* AOut, bool* ALone = nullptr)
{
    const char16_t* in = AText.utf16();
    const qsizetype size = AText.size();
    char* out = AOut;
    for (qsizetype i = 0; i < size; ++i) {
        // Four ASCII code units at a time: bank texts are mostly ASCII.
        while (i + 4 <= size) {
            std::uint64_t four;
            std::memcpy(&four, in + i, 8);
            if ((four & 0xFF80FF80FF80FF80ull) != 0)
                break;
            out[0] = static_cast<char>(in[i]);
            out[1] = static_cast<char>(in[i + 1]);
            out[2] = static_cast<char>(in[i + 2]);
            out[3] = static_cast<char>(in[i + 3]);
            out += 4;
            i += 4;
        }
        if (i == size)
            break;
        char32_t u = in[i];
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
            continue;
        }
        if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && i + 1 < size && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
                *out++ = static_cast<char>(0xF0 | (u >> 18));
                *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (u & 0x3F));
                continue;
            }
            if (ALone != nullptr)
                *ALone = true;
            const QByteArray qt = AText.toUtf8();
            std::memcpy(AOut, qt.constData(), static_cast<std::size_t>(qt.size()));
            return static_cast<std::size_t>(qt.size());
        }
        *out++ = static_cast<char>(0xE0 | (u >> 12));
        *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    return static_cast<std::size_t>(out - AOut);
}

template <typename TChar> void BankTextHex(const char* ABytes, std::size_t ASize, TChar* AOut)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < ASize; ++i) {
        const auto b = static_cast<unsigned char>(ABytes[i]);
        AOut[2 * i] = static_cast<TChar>(digits[b >> 4]);
        AOut[2 * i + 1] = static_cast<TChar>(digits[b & 15]);
    }
}

} // namespace

void TBankText::Assign(const QString& AText)
{
    if (AText.isNull())
        return;
    const QString::DataPointer& data = AText.data_ptr();
    TBankTextData* header = const_cast<QString&>(AText).data_ptr().d_ptr();
    if (header == nullptr) {
        // A literal or raw data: QString shares it the same way, without a header.
        if (static_cast<quint64>(data.size) > MaxSize)
            throw std::length_error("bank text too long");
        FPtr = const_cast<char16_t*>(data.data());
        FSize = static_cast<quint32>(data.size);
        FMode = mRaw;
        return;
    }
    const auto offset = static_cast<quint64>(reinterpret_cast<const char*>(data.data()) - reinterpret_cast<const char*>(header));
    if (offset > std::numeric_limits<quint32>::max() || static_cast<quint64>(data.size) > MaxSize)
        throw std::length_error("bank text too long");
    header->ref();
    FPtr = header;
    FOffset = static_cast<quint32>(offset);
    FSize = static_cast<quint32>(data.size);
    FMode = mQString;
}

QString TBankText::toString() const
{
    switch (FMode) {
    case mRaw: return QString::fromRawData(reinterpret_cast<const QChar*>(FPtr), FSize);
    case mQString: {
        auto* header = static_cast<TBankTextData*>(FPtr);
        header->ref();
        return QString(QString::DataPointer(header, const_cast<char16_t*>(BankTextChars(header, FOffset)), FSize));
    }
    case mHex: {
        QString hex(static_cast<qsizetype>(FSize) * 2, Qt::Uninitialized);
        BankTextHex(static_cast<TBankTextArena::TBlock*>(FPtr)->Bytes() + FOffset, FSize, reinterpret_cast<char16_t*>(hex.data()));
        return hex;
    }
    default:
        if (FPtr == nullptr)
            return QString();
        return QString::fromUtf8(static_cast<TBankTextArena::TBlock*>(FPtr)->Bytes() + FOffset, FSize);
    }
}

qsizetype TBankText::size() const
{
    if (FMode == mHex)
        return static_cast<qsizetype>(FSize) * 2;
    return FMode == mUtf8 ? toString().size() : static_cast<qsizetype>(FSize);
}

void TBankText::AppendUtf8(QByteArray& AOut) const
{
    if (FMode == mHex) {
        const qsizetype at = AOut.size();
        AOut.resize(at + static_cast<qsizetype>(FSize) * 2);
        BankTextHex(static_cast<TBankTextArena::TBlock*>(FPtr)->Bytes() + FOffset, FSize, AOut.data() + at);
        return;
    }
    if (FMode == mUtf8) {
        // An empty text has no block.
        if (FPtr != nullptr)
            AOut.append(static_cast<TBankTextArena::TBlock*>(FPtr)->Bytes() + FOffset, FSize);
        return;
    }
    if (FSize == 0)
        return;
    const QString text = toString();
    const qsizetype at = AOut.size();
    AOut.resize(at + text.size() * 3);
    AOut.truncate(at + static_cast<qsizetype>(BankTextEncode(text, AOut.data() + at)));
}

TBankText TBankText::Utf8Slice(qsizetype AOffset, qsizetype ASize) const
{
    if (FMode != mUtf8 || FPtr == nullptr || AOffset < 0 || ASize < 0 || AOffset + ASize > FSize)
        throw std::out_of_range("bank text slice outside the text");
    if (ASize == 0)
        return {};
    return OfBlock(FPtr, FOffset + static_cast<quint32>(AOffset), static_cast<quint32>(ASize));
}

QByteArray TBankText::toUtf8() const
{
    if (FMode == mUtf8 && FPtr != nullptr)
        return QByteArray(static_cast<TBankTextArena::TBlock*>(FPtr)->Bytes() + FOffset, FSize);
    return toString().toUtf8();
}

TBankText TBankText::OfBlock(void* ABlock, quint32 AOffset, quint32 ASize, bool AHex) noexcept
{
    TBankText t;
    t.FPtr = ABlock;
    t.FOffset = AOffset;
    t.FSize = ASize;
    t.FMode = AHex ? mHex : mUtf8;
    t.Ref();
    return t;
}

void TBankText::Ref() const noexcept
{
    if (FMode == mQString)
        static_cast<TBankTextData*>(FPtr)->ref();
    else if (InBlock())
        static_cast<TBankTextArena::TBlock*>(FPtr)->Ref.fetch_add(1, std::memory_order_relaxed);
}

void TBankText::Release() noexcept
{
    if (FMode == mQString) {
        // Adopted back by a QString, which frees the data with the last reference as Qt does.
        auto* header = static_cast<TBankTextData*>(FPtr);
        QString::DataPointer adopted(header, const_cast<char16_t*>(BankTextChars(header, FOffset)), FSize);
    } else if (InBlock()) {
        TBankTextArena::TBlock::Unref(static_cast<TBankTextArena::TBlock*>(FPtr));
    }
    FPtr = nullptr;
    FMode = mUtf8;
    FSize = 0;
}

namespace {

std::size_t BankHugePagesBytes(std::size_t ABytes)
{
    return (ABytes + BankHugePage - 1) & ~(BankHugePage - 1);
}

} // namespace

void* MapBankHugePages(std::size_t ABytes)
{
    // Mapped with room to start on a boundary; the rest is given back.
    const std::size_t bytes = BankHugePagesBytes(ABytes);
    const std::size_t mapped = bytes + BankHugePage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    char* const base = static_cast<char*>(at);
    char* const aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + BankHugePage - 1) & ~(BankHugePage - 1));
    if (aligned > base)
        munmap(base, static_cast<std::size_t>(aligned - base));
    if (base + mapped > aligned + bytes)
        munmap(aligned + bytes, static_cast<std::size_t>(base + mapped - (aligned + bytes)));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

void UnmapBankHugePages(void* AData, std::size_t ABytes) noexcept
{
    munmap(AData, BankHugePagesBytes(ABytes));
}

TBankTextArena::~TBankTextArena()
{
    if (FBlock != nullptr)
        TBlock::Unref(FBlock);
}

char* TBankTextArena::Room(std::size_t AMost, TBlock*& AOwn)
{
    // 64 KiB blocks stay below malloc's mmap threshold; a text too big for a quarter of one gets its own. Past
    // the first megabyte (a large file) the blocks are huge pages.
    constexpr std::size_t blockSize = 64 * 1024 - sizeof(TBlock) - 32;
    constexpr std::size_t smallBlocks = 16;
    if (AMost > TBankText::MaxSize)
        throw std::length_error("bank text too long");
    AOwn = nullptr;
    if (AMost > blockSize / 4) {
        AOwn = TBlock::Make(AMost);
        return AOwn->Bytes();
    }
    if (FBlock == nullptr || FUsed + AMost > FBlock->Capacity) {
        if (FBlock != nullptr)
            TBlock::Unref(FBlock);
        FBlock = nullptr;
        FBlock = FBlocks < smallBlocks ? TBlock::Make(blockSize) : TBlock::MakeHuge();
        ++FBlocks;
        FUsed = 0;
    }
    return FBlock->Bytes() + FUsed;
}

TBankText TBankTextArena::Made(TBlock* AOwn, char* AAt, std::size_t AWritten, bool AHex)
{
    if (AOwn != nullptr) {
        TBankText t = TBankText::OfBlock(AOwn, 0, static_cast<quint32>(AWritten), AHex);
        TBlock::Unref(AOwn);
        return t;
    }
    TBankText t = TBankText::OfBlock(FBlock, static_cast<quint32>(AAt - FBlock->Bytes()), static_cast<quint32>(AWritten), AHex);
    FUsed += AWritten;
    return t;
}

TBankText TBankTextArena::Add(QStringView AText, bool* ALone)
{
    if (AText.isEmpty())
        return {};
    TBlock* own = nullptr;
    char* at = Room(static_cast<std::size_t>(AText.size()) * 3, own);
    return Made(own, at, BankTextEncode(AText, at, ALone), false);
}

TBankText TBankTextArena::AddHex(const unsigned char* ABytes, std::size_t ASize)
{
    if (ASize == 0)
        return {};
    TBlock* own = nullptr;
    char* at = Room(ASize, own);
    std::memcpy(at, ABytes, ASize);
    return Made(own, at, ASize, true);
}

std::size_t BankTextUtf8Size(QStringView AText) noexcept
{
    // A surrogate counts two, four for a pair; ASCII four code units at a time.
    std::size_t n = 0;
    const char16_t* in = AText.utf16();
    const auto size = static_cast<std::size_t>(AText.size());
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, in + i, 8);
        if ((four & 0xFF80FF80FF80FF80ull) == 0) {
            n += 4;
            continue;
        }
        for (std::size_t k = i; k < i + 4; ++k)
            n += 1u + (in[k] >= 0x80) + (in[k] >= 0x800) - ((in[k] & 0xF800) == 0xD800);
    }
    for (; i < size; ++i)
        n += 1u + (in[i] >= 0x80) + (in[i] >= 0x800) - ((in[i] & 0xF800) == 0xD800);
    return n;
}
