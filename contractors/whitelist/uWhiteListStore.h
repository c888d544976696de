#pragma once
// The local store of one day's VAT white list: a compact binary file of the first 128 bits of every hash,
// sorted per section, and the virtual-account masks. The builder collects, sorts, de-duplicates and writes it
// atomically; the store opens it, validates it and answers look-ups by binary search on disk.
//
// File (little-endian, packed): "QEVWL01\0", version 2, day yyyymmdd, rounds, active, exempt and mask counts,
// key size 16 (all signed 32-bit), build time (double, OLE date) at 36, SHA-512 of the flat file at 44, the seal
// at 108, zeros to 160; then the active keys, the exempt keys (Hi, Lo: 8 bytes each, strictly ascending) and
// 26-byte masks.
//
// The folder may be shared by workstations, so anyone who can write there could plant answers: the seal is an
// HMAC-SHA256 of the whole file (the seal's own bytes as zeros) under a key derived from the installation key,
// which every workstation of the database shares. A store whose seal fails (or an unsealed one of version 1)
// is refused like a damaged one, and the day is downloaded again.

#include "contractors/uWhiteList.h"
#include "platform/rtl/Stream.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

enum class TWhiteListSection : std::uint8_t { wssActive, wssExempt };

struct TWhiteListHashKey {
    std::uint64_t Hi = 0;
    std::uint64_t Lo = 0;
    friend bool operator==(const TWhiteListHashKey&, const TWhiteListHashKey&) = default;
    friend bool operator<(const TWhiteListHashKey& A, const TWhiteListHashKey& B)
    {
        return A.Hi < B.Hi || (A.Hi == B.Hi && A.Lo < B.Lo);
    }
};

#pragma pack(push, 1)
struct TWhiteListStoreHeader {
    char Magic[8];
    std::int32_t Version;
    std::int32_t FileDate;
    std::int32_t Transformations;
    std::int32_t ActiveCount;
    std::int32_t ExemptCount;
    std::int32_t MaskCount;
    std::int32_t KeySize;
    double BuiltAt;
    std::uint8_t SourceHash[64];
    std::uint8_t Seal[32];
    std::uint8_t Reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(TWhiteListStoreHeader) == 160);

// The key of the first 32 hex digits of a hash (either case); false when there are fewer or one is not hex.
bool WhiteListKeyFromText(const char* AText, qsizetype ALength, TWhiteListHashKey& AKey);
bool WhiteListKeyFromText(const QString& AText, TWhiteListHashKey& AKey);

// The key of the seals: derived from the installation key (EFileEncryption when there is none).
QByteArray WhiteListStoreSealKey();

// The keys of a section are held in memory up to ARunKeys; each time that many have come, they go sorted
// to a nameless temporary file as a run, and SaveToFile merges the runs: a day of millions of hashes then
// takes a few MiB, whatever its size.
class TWhiteListStoreBuilder {
public:
    static constexpr std::int64_t MaxHashes = 40000000;
    static constexpr std::size_t DefaultRunKeys = 16384; // 256 KiB of keys

    explicit TWhiteListStoreBuilder(std::size_t ARunKeys = DefaultRunKeys);
    ~TWhiteListStoreBuilder();
    TWhiteListStoreBuilder(const TWhiteListStoreBuilder&) = delete;
    TWhiteListStoreBuilder& operator=(const TWhiteListStoreBuilder&) = delete;
    void SetHeader(TDateTime ADate, int ATransformations);
    // The hash must be 128 hex digits; raises EWhiteListError otherwise, and past MaxHashes in all.
    void AddHash(TWhiteListSection ASection, const QString& AHash);
    void AddHash(TWhiteListSection ASection, const char* AHash, qsizetype ALength); // ASCII bytes
    void AddMask(const QString& AMask); // a mask already present is ignored
    // The hashes added, duplicates included; after SaveToFile the distinct keys written.
    int GetCount(TWhiteListSection ASection) const;
    int RunCount(TWhiteListSection ASection) const; // runs in the temporary file
    // Sorts, drops duplicates and writes the sealed store through a temporary file renamed over AFileName.
    TWhiteListFileInfo SaveToFile(const QString& AFileName);
    TWhiteListFileInfo SaveToFile(const QString& AFileName, const QByteArray& ASealKey);

    TDateTime FileDate() const { return FFileDate; }
    int Transformations() const { return FTransformations; }
    const QString& SourceHash() const { return FSourceHash; }
    void SetSourceHash(const QString& AHash) { FSourceHash = AHash; }
    int MaskCount() const { return static_cast<int>(FMasks.size()); }

private:
    struct TRun {
        std::int64_t Offset = 0; // in the temporary file
        std::int64_t Count = 0;
    };
    class TMerge;
    void SpillRun(std::size_t ASection);
    TDateTime FFileDate = 0;
    int FTransformations = 0;
    QString FSourceHash;
    std::size_t FRunKeys;
    std::array<std::vector<TWhiteListHashKey>, 2> FKeys; // not yet in a run
    std::array<std::vector<TRun>, 2> FRuns;
    std::array<std::int64_t, 2> FCounts{};
    int FSpillFd = -1;
    std::int64_t FSpillSize = 0;
    std::set<QString> FMasks; // in character order, no duplicates
};

class TWhiteListStore {
public:
    // Opens and validates the file, its seal included, and loads the masks; raises EWhiteListError.
    explicit TWhiteListStore(const QString& AFileName);
    TWhiteListStore(const QString& AFileName, const QByteArray& ASealKey);
    ~TWhiteListStore();
    TWhiteListStore(const TWhiteListStore&) = delete;
    TWhiteListStore& operator=(const TWhiteListStore&) = delete;

    static QString FileNameFor(TDateTime ADate);           // "yyyymmdd.qevwl"
    static TDateTime DateFromFileName(const QString& APath); // 0 unless "<8 digits of a day>.qevwl"

    bool Contains(TWhiteListSection ASection, const QString& AHash);
    bool Find(const QString& AHash, TWhiteListSection& ASection);
    TWhiteListMaskArray MasksForBank(const QString& ABankId) const;
    TWhiteListFileInfo Info() const;

    const QString& FileName() const { return FFileName; }
    TDateTime FileDate() const { return FFileDate; }
    int Transformations() const { return FHeader.Transformations; }
    int ActiveCount() const { return FHeader.ActiveCount; }
    int ExemptCount() const { return FHeader.ExemptCount; }
    int MaskCount() const { return FHeader.MaskCount; }
    QString SourceHash() const;
    TDateTime BuiltAt() const { return FHeader.BuiltAt; }

private:
    void VerifySeal(const TWhiteListStoreHeader& ARaw, std::int64_t ASize, const QByteArray& ASealKey);
    bool ContainsKey(TWhiteListSection ASection, const TWhiteListHashKey& AKey);
    // The keys at the first 12 levels of the binary search of a section (64 KiB), kept as they are met.
    struct TSearchCache {
        std::vector<TWhiteListHashKey> Keys = std::vector<TWhiteListHashKey>(4096);
        std::vector<bool> Known = std::vector<bool>(4096, false);
    };
    std::array<TSearchCache, 2> FCache;
    QString FFileName;
    std::unique_ptr<TFileStream> FStream;
    TWhiteListStoreHeader FHeader{};
    TDateTime FFileDate = 0;
    QHash<QString, TWhiteListMaskArray> FMasks;
};
