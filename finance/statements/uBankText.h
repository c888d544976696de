#pragma once
// A text of a bank operation. A QString given to it is kept as it is (shared, no copy); the MT940 reader's
// texts are UTF-8 slices of blocks its statement shares, a fraction of the memory of a QString each. Reads
// give a QString; the block lives as long as any text of it.

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

class TBankTextArena;

class TBankText {
public:
    TBankText() noexcept = default;
    TBankText(const QString& AText) { Assign(AText); }
    TBankText(const char16_t* AText) : TBankText(QString::fromUtf16(AText)) {}
    TBankText(const TBankText& AOther) noexcept : FPtr(AOther.FPtr), FOffset(AOther.FOffset), FSize(AOther.FSize), FMode(AOther.FMode) { Ref(); }
    TBankText(TBankText&& AOther) noexcept : FPtr(AOther.FPtr), FOffset(AOther.FOffset), FSize(AOther.FSize), FMode(AOther.FMode)
    {
        AOther.FPtr = nullptr;
        AOther.FSize = 0;
        AOther.FMode = mUtf8;
    }
    ~TBankText()
    {
        if (FPtr != nullptr) // most texts of an operation are empty, and a moved-from one always is
            Release();
    }

    TBankText& operator=(const TBankText& AOther) noexcept
    {
        TBankText copy(AOther);
        Swap(copy);
        return *this;
    }
    TBankText& operator=(TBankText&& AOther) noexcept
    {
        TBankText moved(std::move(AOther));
        Swap(moved);
        return *this;
    }
    TBankText& operator=(const QString& AText)
    {
        TBankText made(AText);
        Swap(made);
        return *this;
    }
    TBankText& operator=(const char16_t* AText) { return *this = QString::fromUtf16(AText); }
    TBankText& operator+=(const QString& AText) { return *this = toString() + AText; }
    TBankText& operator+=(QChar AChar) { return *this = toString() + AChar; }

    QString toString() const;
    operator QString() const { return toString(); }

    bool isEmpty() const noexcept { return FSize == 0; }
    bool isNull() const noexcept { return FPtr == nullptr; }
    qsizetype size() const;
    qsizetype length() const { return size(); }
    // Bytes of UTF-8 of a text of the MT940 reader; -1 for any other.
    qsizetype Utf8Size() const noexcept { return FMode == mUtf8 ? static_cast<qsizetype>(FSize) : -1; }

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
    // copy): the offsets are UTF-8 ones, of whole characters.
    TBankText Utf8Slice(qsizetype AOffset, qsizetype ASize) const;

    // UTF-8 slice ASize bytes long at AOffset of a block made by TBankTextArena, which gains a reference.
    static TBankText OfBlock(void* ABlock, quint32 AOffset, quint32 ASize, bool AHex = false) noexcept;

private:
    enum TMode : quint32 {
        mUtf8,    // FPtr: a TBankTextArena block (a reference held), FOffset/FSize: the bytes in it; none: a null text
        mQString, // FPtr: a QString's data header (a reference held), FOffset: where its text starts from it
        mRaw,     // FPtr: the static text of a literal or raw-data QString
        mHex,     // as mUtf8, bytes that read as their lower-case hex digits (a digest kept in half the room)
    };
    bool InBlock() const noexcept { return FPtr != nullptr && (FMode == mUtf8 || FMode == mHex); }

    void Assign(const QString& AText);
    void Ref() const noexcept;
    void Release() noexcept;
    void Swap(TBankText& AOther) noexcept
    {
        std::swap(FPtr, AOther.FPtr);
        std::swap(FOffset, AOther.FOffset);
        const quint32 size = FSize, mode = FMode;
        FSize = AOther.FSize;
        FMode = AOther.FMode;
        AOther.FSize = size;
        AOther.FMode = mode;
    }

public:
    // The longest text kept: the size shares a word with the kind of storage.
    static constexpr quint32 MaxSize = (1u << 30) - 1;

private:
    void* FPtr = nullptr;
    quint32 FOffset = 0;
    quint32 FSize : 30 = 0; // UTF-16 code units, bytes in a block
    quint32 FMode : 2 = mUtf8;
};
static_assert(sizeof(TBankText) == 16);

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

// Blocks of UTF-8 the texts of one statement are written to; each text keeps its block alive.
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
    std::size_t FUsed = 0;
    std::size_t FBlocks = 0; // made so far
};
