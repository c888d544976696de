#pragma once
// The texts of one column of TSQLiteRows that repeat from row to row, each made once and shared by every row
// holding it, so a long read neither decodes nor keeps a copy per row. The previous row's text is always
// remembered; with AMost above zero also up to AMost distinct texts seen before (past that a new one is only
// decoded). NULL and the empty text read as AsString reads them.

#include "platform/data/SQLiteRows.h"

#include <string>
#include <string_view>
#include <unordered_map>

class TSQLiteColumnTexts {
public:
    TSQLiteColumnTexts() = default;
    explicit TSQLiteColumnTexts(size_t AMost) : FMost(AMost) {}

    QString Get(const TSQLiteRows& ARows, int AColumn)
    {
        QByteArrayView bytes;
        if (!ARows.TextBytes(AColumn, bytes) || bytes.isEmpty())
            return ARows.AsString(AColumn);
        const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
        if (FHasLast && FLastKey == key)
            return FLast;
        FLastKey.assign(key);
        FHasLast = true;
        if (FMost == 0)
            return FLast = QString::fromUtf8(bytes);
        auto it = FTexts.find(key);
        if (it != FTexts.end())
            return FLast = it->second;
        FLast = QString::fromUtf8(bytes);
        if (FTexts.size() < FMost)
            FTexts.emplace(FLastKey, FLast);
        return FLast;
    }

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view AKey) const { return std::hash<std::string_view>{}(AKey); }
    };
    size_t FMost = 0;
    std::unordered_map<std::string, QString, THash, std::equal_to<>> FTexts;
    std::string FLastKey;
    QString FLast;
    bool FHasLast = false;
};
