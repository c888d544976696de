#include "finance/statements/uBankText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

namespace {

// A block starts on this boundary, and so does each of its parts a text of the block may start in.
constexpr std::size_t BankTextSegment = std::size_t(64) << 10;
constexpr std::size_t BankTextPage = 4096;

std::uintptr_t BankTextSegmentOf(const void* AAt)
{
    return reinterpret_cast<std::uintptr_t>(AAt) & ~(BankTextSegment - 1);
}

bool BankTextAddressFits(const void* AAt)
{
    return (reinterpret_cast<std::uintptr_t>(AAt) >> 48) == 0;
}

// ABytes (whole pages) mapped on an AAlign boundary (a power of two, whole pages); the rest of the mapping
// is given back.
void* BankTextMapAligned(std::size_t ABytes, std::size_t AAlign)
{
    const std::size_t mapped = ABytes + AAlign - BankTextPage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    char* const base = static_cast<char*>(at);
    char* const aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + AAlign - 1) & ~(AAlign - 1));
    if (aligned > base)
        munmap(base, static_cast<std::size_t>(aligned - base));
    if (base + mapped > aligned + ABytes)
        munmap(aligned + ABytes, static_cast<std::size_t>(base + mapped - (aligned + ABytes)));
    return aligned;
}

} // namespace

struct TBankTextArena::TBlock {
    TBlock* Owner = this; // also the first word of each later 64 KiB of a huge block
    std::atomic<int> Ref{1};
    std::size_t Mapped = 0; // bytes of its mapping
    quint32 Spare = 0;
    quint32 LongSize = 0; // a text of its own block: its size, in the four bytes right before it

    char* Bytes() { return reinterpret_cast<char*>(this + 1); }

    static TBlock* Of(const void* AText) noexcept { return *reinterpret_cast<TBlock* const*>(BankTextSegmentOf(AText)); }

    static TBlock* Make(std::size_t ACapacity)
    {
        const std::size_t mapped = (sizeof(TBlock) + ACapacity + BankTextPage - 1) & ~(BankTextPage - 1);
        void* memory = BankTextMapAligned(mapped, BankTextSegment);
        if (!BankTextAddressFits(static_cast<char*>(memory) + mapped)) {
            munmap(memory, mapped);
            throw std::bad_alloc();
        }
        auto* block = new (memory) TBlock;
        block->Mapped = mapped;
        return block;
    }

    // A block of one huge page: a large file's texts, 64 KiB at a time.
    static TBlock* MakeHuge()
    {
        void* memory = MapBankHugePages(BankHugePage);
        if (!BankTextAddressFits(static_cast<char*>(memory) + BankHugePage)) {
            UnmapBankHugePages(memory, BankHugePage);
            throw std::bad_alloc();
        }
        auto* block = new (memory) TBlock;
        block->Mapped = BankHugePage;
        return block;
    }

    static void Unref(TBlock* ABlock) noexcept
    {
        if (ABlock->Ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::size_t mapped = ABlock->Mapped;
            ABlock->~TBlock();
            munmap(ABlock, mapped);
        }
    }
};

namespace {

using TBankTextData = QTypedArrayData<char16_t>;

// Where the text of a QString made fresh starts in its data.
char16_t* BankTextHeaderChars(TBankTextData* AHeader)
{
    return TBankTextData::dataStart(AHeader, alignof(TBankTextData::AlignmentDummy));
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

quint32 TBankText::BlockSize() const noexcept
{
    const quint32 size = ShortSize();
    if (size != LongSize)
        return size;
    quint32 n;
    std::memcpy(&n, Bytes() - sizeof n, sizeof n);
    return n;
}

TBankText TBankText::InBlock(const char* ABytes, quint32 ASize, bool AHex) noexcept
{
    TBankText t;
    if (ASize > 0)
        t.FWord = Word(ABytes, AHex ? mHex : mUtf8, ASize <= ShortMax ? ASize : LongSize);
    return t;
}

void TBankText::Assign(const QString& AText)
{
    if (AText.isNull())
        return;
    const QString::DataPointer& data = AText.data_ptr();
    TBankTextData* header = const_cast<QString&>(AText).data_ptr().d_ptr();
    if (static_cast<quint64>(data.size) > MaxSize)
        throw std::length_error("bank text too long");
    if (header != nullptr && data.data() == BankTextHeaderChars(header) && data.size <= ShortMax && BankTextAddressFits(header)) {
        header->ref();
        FWord = Word(header, mHeader, static_cast<quint32>(data.size));
        return;
    }
    // A literal or raw data (no header), a text that starts inside its data or a long one: held by a QString of
    // its own, which shares it.
    static TShared* const emptyText = [] { // never freed: texts of statics may outlive any other
        auto* empty = new TShared;
        empty->Text = QString(QLatin1String(""));
        return empty;
    }();
    TShared* shared = emptyText;
    if (header != nullptr || data.size > 0) {
        shared = new TShared;
        shared->Text = AText;
        if (!BankTextAddressFits(shared)) {
            delete shared;
            throw std::bad_alloc();
        }
    } else {
        emptyText->Ref.fetch_add(1, std::memory_order_relaxed);
    }
    FWord = Word(shared, mShared, 0);
}

QString TBankText::toString() const
{
    switch (Mode()) {
    case mHeader: {
        auto* header = static_cast<TBankTextData*>(Address());
        header->ref();
        return QString(QString::DataPointer(header, BankTextHeaderChars(header), ShortSize()));
    }
    case mShared: return static_cast<const TShared*>(Address())->Text;
    case mHex: {
        const quint32 bytes = BlockSize();
        QString hex(static_cast<qsizetype>(bytes) * 2, Qt::Uninitialized);
        BankTextHex(Bytes(), bytes, reinterpret_cast<char16_t*>(hex.data()));
        return hex;
    }
    default:
        if (FWord == 0)
            return QString();
        return QString::fromUtf8(Bytes(), BlockSize());
    }
}

qsizetype TBankText::size() const
{
    switch (Mode()) {
    case mHeader: return ShortSize();
    case mShared: return static_cast<const TShared*>(Address())->Text.size();
    case mHex: return static_cast<qsizetype>(BlockSize()) * 2;
    default: return FWord == 0 ? 0 : toString().size();
    }
}

void TBankText::AppendUtf8(QByteArray& AOut) const
{
    if (Mode() == mHex) {
        const quint32 bytes = BlockSize();
        const qsizetype at = AOut.size();
        AOut.resize(at + static_cast<qsizetype>(bytes) * 2);
        BankTextHex(Bytes(), bytes, AOut.data() + at);
        return;
    }
    if (Mode() == mUtf8) {
        // An empty text has no block.
        if (FWord != 0)
            AOut.append(Bytes(), BlockSize());
        return;
    }
    if (isEmpty())
        return;
    const QString text = toString();
    const qsizetype at = AOut.size();
    AOut.resize(at + text.size() * 3);
    AOut.truncate(at + static_cast<qsizetype>(BankTextEncode(text, AOut.data() + at)));
}

TBankText TBankText::Utf8Slice(qsizetype AOffset, qsizetype ASize) const
{
    if (Mode() != mUtf8 || FWord == 0 || AOffset < 0 || ASize < 0 || AOffset + ASize > BlockSize())
        throw std::out_of_range("bank text slice outside the text");
    if (ASize == 0)
        return {};
    const char* at = Bytes() + AOffset;
    const auto size = static_cast<quint32>(ASize);
    if (size <= ShortMax && BankTextSegmentOf(at) == BankTextSegmentOf(Bytes())) {
        TBankText t = InBlock(at, size, false);
        t.Ref();
        return t;
    }
    // A part of a long text, far in its own block or long itself: the word could tell neither its block nor
    // its size, so it gets a block of its own.
    auto* own = TBankTextArena::TBlock::Make(size);
    std::memcpy(own->Bytes(), at, size);
    own->LongSize = size;
    return InBlock(own->Bytes(), size, false); // the block's first reference
}

QByteArray TBankText::toUtf8() const
{
    if (Mode() == mUtf8 && FWord != 0)
        return QByteArray(Bytes(), BlockSize());
    return toString().toUtf8();
}

TBankText TBankText::OfBlock(void* ABlock, quint32 AOffset, quint32 ASize, bool AHex) noexcept
{
    TBankText t = InBlock(static_cast<TBankTextArena::TBlock*>(ABlock)->Bytes() + AOffset, ASize, AHex);
    t.Ref();
    return t;
}

void TBankText::Ref() const noexcept
{
    if (FWord == 0)
        return;
    switch (Mode()) {
    case mHeader: static_cast<TBankTextData*>(Address())->ref(); break;
    case mShared: static_cast<TShared*>(Address())->Ref.fetch_add(1, std::memory_order_relaxed); break;
    default: TBankTextArena::TBlock::Of(Address())->Ref.fetch_add(1, std::memory_order_relaxed);
    }
}

void TBankText::Release() noexcept
{
    switch (Mode()) {
    case mHeader: {
        // Adopted back by a QString, which frees the data with the last reference as Qt does.
        auto* header = static_cast<TBankTextData*>(Address());
        QString::DataPointer adopted(header, BankTextHeaderChars(header), ShortSize());
        break;
    }
    case mShared: {
        auto* shared = static_cast<TShared*>(Address());
        if (shared->Ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete shared;
        break;
    }
    default: TBankTextArena::TBlock::Unref(TBankTextArena::TBlock::Of(Address()));
    }
    FWord = 0;
}

namespace {

std::size_t BankHugePagesBytes(std::size_t ABytes)
{
    return (ABytes + BankHugePage - 1) & ~(BankHugePage - 1);
}

} // namespace

void* MapBankHugePages(std::size_t ABytes)
{
    const std::size_t bytes = BankHugePagesBytes(ABytes);
    void* const aligned = BankTextMapAligned(bytes, BankHugePage);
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
    // Texts share 64 KiB at a time; one too big for a quarter of that gets a block of its own (its size kept
    // before it). Past the first megabyte (a large file) the blocks are huge pages.
    constexpr std::size_t sharedMost = (BankTextSegment - sizeof(TBlock)) / 4;
    static_assert(sharedMost <= TBankText::ShortMax);
    static_assert(sizeof(TBlock) % alignof(TBlock) == 0 && offsetof(TBlock, LongSize) + sizeof(quint32) == sizeof(TBlock));
    constexpr std::size_t smallBlocks = 16;
    if (AMost > TBankText::MaxSize)
        throw std::length_error("bank text too long");
    AOwn = nullptr;
    if (AMost > sharedMost) {
        AOwn = TBlock::Make(AMost);
        return AOwn->Bytes();
    }
    if (FBlock == nullptr || FUsed + AMost > BankTextSegment) {
        char* const next = FSegment + BankTextSegment;
        if (FBlock != nullptr && next < reinterpret_cast<char*>(FBlock) + FBlock->Mapped) {
            // The next 64 KiB of a huge block, which starts with the block's address.
            TBlock* const owner = FBlock;
            std::memcpy(next, &owner, sizeof owner);
            FSegment = next;
            FUsed = sizeof owner;
        } else {
            if (FBlock != nullptr)
                TBlock::Unref(FBlock);
            FBlock = nullptr;
            FBlock = FBlocks < smallBlocks ? TBlock::Make(BankTextSegment - sizeof(TBlock)) : TBlock::MakeHuge();
            ++FBlocks;
            FSegment = reinterpret_cast<char*>(FBlock);
            FUsed = sizeof(TBlock);
        }
    }
    return FSegment + FUsed;
}

TBankText TBankTextArena::Made(TBlock* AOwn, char* AAt, std::size_t AWritten, bool AHex)
{
    const auto size = static_cast<quint32>(AWritten);
    if (AOwn != nullptr) {
        if (size == 0) {
            TBlock::Unref(AOwn);
            return {};
        }
        AOwn->LongSize = size;
        return TBankText::InBlock(AAt, size, AHex); // the block's first reference
    }
    TBankText t = TBankText::InBlock(AAt, size, AHex);
    if (size > 0)
        FBlock->Ref.fetch_add(1, std::memory_order_relaxed);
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
