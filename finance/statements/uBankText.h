#pragma once
// A text of a bank operation, one word: most of an operation's texts are empty, and a large statement holds
// a dozen texts for each of its operations. A QString given to it is kept as it is (shared, no copy); the
// MT940 reader's texts are UTF-8 slices of blocks its statement shares, a fraction of the memory of a QString
// each. Reads give a QString; the block lives as long as any text of it.

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class TBankTextArena;

class TBankText {
public:
    TBankText() noexcept = default;
    TBankText(const QString& AText) { Assign(AText); }
    TBankText(const char16_t* AText) : TBankText(QString::fromUtf16(AText)) {}
    TBankText(const TBankText& AOther) noexcept : FWord(AOther.FWord) { Ref(); }
    TBankText(TBankText&& AOther) noexcept : FWord(std::exchange(AOther.FWord, 0)) {}
    ~TBankText()
    {
        if (FWord != 0) // most texts of an operation are empty, and a moved-from one always is
            Release();
    }

    TBankText& operator=(const TBankText& AOther) noexcept
    {
        TBankText copy(AOther);
        std::swap(FWord, copy.FWord);
        return *this;
    }
    TBankText& operator=(TBankText&& AOther) noexcept
    {
        TBankText moved(std::move(AOther));
        std::swap(FWord, moved.FWord);
        return *this;
    }
    TBankText& operator=(const QString& AText)
    {
        TBankText made(AText);
        std::swap(FWord, made.FWord);
        return *this;
    }
    TBankText& operator=(const char16_t* AText) { return *this = QString::fromUtf16(AText); }
    TBankText& operator+=(const QString& AText) { return *this = toString() + AText; }
    TBankText& operator+=(QChar AChar) { return *this = toString() + AChar; }

    QString toString() const;
    operator QString() const { return toString(); }

    bool isEmpty() const noexcept
    {
        switch (Mode()) {
        case mHeader: return ShortSize() == 0;
        case mShared: return static_cast<const TShared*>(Address())->Text.isEmpty();
        default: return FWord == 0; // a text in a block has at least one byte
        }
    }
    bool isNull() const noexcept { return FWord == 0; }
    qsizetype size() const;
    qsizetype length() const { return size(); }
    // Bytes of UTF-8 of a text of the MT940 reader; -1 for any other.
    qsizetype Utf8Size() const noexcept { return Mode() == mUtf8 ? static_cast<qsizetype>(BlockSize()) : -1; }

    // The reads callers make of a QString, on the text it stands for.
    template <typename... A> QString trimmed(A&&... AArgs) const { return toString().trimmed(std::forward<A>(AArgs)...); }
    template <typename... A> QString simplified(A&&... AArgs) const { return toString().simplified(std::forward<A>(AArgs)...); }
    template <typename... A> QString toUpper(A&&... AArgs) const { return toString().toUpper(std::forward<A>(AArgs)...); }
    template <typename... A> QString toLower(A&&... AArgs) const { return toString().toLower(std::forward<A>(AArgs)...); }
    template <typename... A> QString left(A&&... AArgs) const { return toString().left(std::forward<A>(AArgs)...); }
    template <typename... A> QString right(A&&... AArgs) const { return toString().right(std::forward<A>(AArgs)...); }
    template <typename... A> QString mid(A&&... AArgs) const { return toString().mid(std::forward<A>(AArgs)...); }
    template <typename... A> bool contains(A&&... AArgs) const { return toString().contains(std::forward<A>(AArgs)...); }
    template <typename... A> bool startsWith(A&&... AArgs) const { return toString().startsWith(std::forward<A>(AArgs)...); }
    template <typename... A> bool endsWith(A&&... AArgs) const { return toString().endsWith(std::forward<A>(AArgs)...); }
    template <typename... A> qsizetype indexOf(A&&... AArgs) const { return toString().indexOf(std::forward<A>(AArgs)...); }
    template <typename... A> int compare(A&&... AArgs) const { return toString().compare(std::forward<A>(AArgs)...); }
    QByteArray toUtf8() const;
    std::string toStdString() const { return toString().toStdString(); }

    friend bool operator==(const TBankText& A, const TBankText& B) { return A.toString() == B.toString(); }
    friend bool operator==(const TBankText& A, const QString& B) { return A.toString() == B; }
    friend bool operator==(const QString& A, const TBankText& B) { return A == B.toString(); }
    friend bool operator==(const TBankText& A, const char16_t* B) { return A.toString() == QStringView(B); }
    friend bool operator<(const TBankText& A, const TBankText& B) { return A.toString() < B.toString(); }

    // Its UTF-8 appended to AOut: the bytes as they are for a text of the MT940 reader.
    void AppendUtf8(QByteArray& AOut) const;
    // A text of ASize bytes at AOffset within this one, which came from TBankTextArena::Add (the same block, no
    // copy, where the word can tell it): the offsets are UTF-8 ones, of whole characters.
    TBankText Utf8Slice(qsizetype AOffset, qsizetype ASize) const;

    // UTF-8 slice ASize bytes long at AOffset of a block made by TBankTextArena, which gains a reference: a text
    // the arena wrote there, or a part of one that starts in the same 64 KiB of the block and has at most
    // ShortMax bytes. An empty one is a null text.
    static TBankText OfBlock(void* ABlock, quint32 AOffset, quint32 ASize, bool AHex = false) noexcept;

    // The longest text kept.
    static constexpr quint32 MaxSize = (1u << 30) - 1;
    // The longest size the word holds itself; a longer text has its size in the four bytes before it.
    static constexpr quint32 ShortMax = (1u << 14) - 2;

private:
    friend class TBankTextArena;
    // The word: the address in its low 48 bits (all a Linux process is given), the kind of storage in the next
    // two and the size in the top 14 (ShortMax + 1: kept before the bytes). 0 is the null text.
    enum TMode : unsigned {
        mUtf8,   // the bytes in a TBankTextArena block (a reference to the block held)
        mHex,    // as mUtf8, bytes that read as their lower-case hex digits (a digest kept in half the room)
        mHeader, // a QString's data header (a reference held), its text where a fresh QString's starts
        mShared, // a TShared (a reference held): any other QString, a literal or raw data included
    };
    struct TShared {
        std::atomic<int> Ref{1};
        QString Text;
    };
    static constexpr int AddressBits = 48;
    static constexpr int SizeShift = AddressBits + 2;
    static constexpr std::uint64_t AddressMask = (std::uint64_t(1) << AddressBits) - 1;
    static constexpr quint32 LongSize = ShortMax + 1;

    static std::uint64_t Word(const void* AAddress, TMode AMode, quint32 AShortSize) noexcept
    {
        return reinterpret_cast<std::uintptr_t>(AAddress) | (std::uint64_t(AMode) << AddressBits) | (std::uint64_t(AShortSize) << SizeShift);
    }
    void* Address() const noexcept { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(FWord & AddressMask)); }
    TMode Mode() const noexcept { return static_cast<TMode>((FWord >> AddressBits) & 3); }
    quint32 ShortSize() const noexcept { return static_cast<quint32>(FWord >> SizeShift); }
    const char* Bytes() const noexcept { return static_cast<const char*>(Address()); }
    // Bytes of a text in a block (0 for the null text).
    quint32 BlockSize() const noexcept;
    // A text of ASize bytes at ABytes of a block, without a reference.
    static TBankText InBlock(const char* ABytes, quint32 ASize, bool AHex) noexcept;

    void Assign(const QString& AText);
    void Ref() const noexcept;
    void Release() noexcept;

    std::uint64_t FWord = 0;
};
static_assert(sizeof(TBankText) == 8);

inline bool operator!=(const TBankText& A, const TBankText& B)
{
    return !(A == B);
}

// ABytes rounded up to whole huge pages (2 MiB), mapped on a huge page's boundary and asked for huge pages: a
// block of megabytes then faults a page each 2 MiB instead of each 4 KiB. Where the system gives none the
// pages are small ones. Zeroed; given back with UnmapBankHugePages of the same size.
void* MapBankHugePages(std::size_t ABytes);
void UnmapBankHugePages(void* AData, std::size_t ABytes) noexcept;
constexpr std::size_t BankHugePage = std::size_t(2) << 20;

// How many bytes AText takes in UTF-8, for text without a lone surrogate.
std::size_t BankTextUtf8Size(QStringView AText) noexcept;

// Blocks of UTF-8 the texts of one statement are written to; each text keeps its block alive. A block starts
// on a 64 KiB boundary and each 64 KiB of it with the block's address, so a text finds its block from its own.
class TBankTextArena {
public:
    TBankTextArena() = default;
    TBankTextArena(const TBankTextArena&) = delete;
    TBankTextArena& operator=(const TBankTextArena&) = delete;
    ~TBankTextArena();

    // AText as a slice of the current block; an empty text is a null one. ALone, when given, is set when
    // AText has a lone surrogate (written as Qt writes it).
    TBankText Add(QStringView AText, bool* ALone = nullptr);
    // ASize bytes kept as they are, read as their lower-case hex digits.
    TBankText AddHex(const unsigned char* ABytes, std::size_t ASize);

private:
    friend class TBankText;
    struct TBlock;
    char* Room(std::size_t AMost, TBlock*& AOwn);
    TBankText Made(TBlock* AOwn, char* AAt, std::size_t AWritten, bool AHex);

    TBlock* FBlock = nullptr;
    char* FSegment = nullptr; // the 64 KiB of FBlock written to
    std::size_t FUsed = 0;    // bytes of FSegment taken, its head included
    std::size_t FBlocks = 0;  // made so far
};
