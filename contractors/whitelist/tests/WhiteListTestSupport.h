#pragma once
// Shared helpers of the white-list tests: the test data folder, whole files, and a 7z archive built by hand
// from packed data and header bytes (for headers that 7-Zip never writes).

#include "contractors/whitelist/WhiteListTestData.h"
#include "platform/testing/QtPrinters.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <lzma.h>
#include <ostream>

inline QString WhiteListTestPath(const QString& AName) { return QStringLiteral(ARDENO_WHITELIST_TEST_DATA "/") + AName; }

inline QByteArray WhiteListTestRead(const QString& AName)
{
    QFile f(WhiteListTestPath(AName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WhiteListTestPut32(QByteArray& AOut, std::uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut.append(static_cast<char>((AValue >> (8 * i)) & 0xFF));
}

inline void WhiteListTestPut64(QByteArray& AOut, std::uint64_t AValue)
{
    WhiteListTestPut32(AOut, static_cast<std::uint32_t>(AValue));
    WhiteListTestPut32(AOut, static_cast<std::uint32_t>(AValue >> 32));
}

inline std::uint32_t WhiteListTestCrc(const QByteArray& AData)
{
    return lzma_crc32(reinterpret_cast<const std::uint8_t*>(AData.constData()), static_cast<size_t>(AData.size()), 0);
}

// Signature, version 0.4, start-header CRC, then the packed data and the header after it.
inline QByteArray WhiteListTestArchive(const QByteArray& APacked, const QByteArray& AHeader)
{
    QByteArray tail;
    WhiteListTestPut64(tail, static_cast<std::uint64_t>(APacked.size()));
    WhiteListTestPut64(tail, static_cast<std::uint64_t>(AHeader.size()));
    WhiteListTestPut32(tail, WhiteListTestCrc(AHeader));
    QByteArray out = QByteArray::fromHex("377abcaf271c0004");
    WhiteListTestPut32(out, WhiteListTestCrc(tail));
    return out + tail + APacked + AHeader;
}

// A number of the 7z header in its five-byte form (values below 2^36).
inline QByteArray WhiteListTestNumber(std::uint64_t AValue)
{
    QByteArray out(1, static_cast<char>(0xF0 | ((AValue >> 32) & 0x0F)));
    WhiteListTestPut32(out, static_cast<std::uint32_t>(AValue));
    return out;
}

// A 7z archive of the files, each stored (Copy) in a folder of its own, with CRCs and names.
inline QByteArray WhiteListTestCopyArchive(const QList<QPair<QString, QByteArray>>& AFiles)
{
    const auto n = static_cast<std::uint64_t>(AFiles.size());
    QByteArray packed, sizes, crcs, names(1, '\0');
    for (const auto& f : AFiles) {
        packed += f.second;
        sizes += WhiteListTestNumber(static_cast<std::uint64_t>(f.second.size()));
        WhiteListTestPut32(crcs, WhiteListTestCrc(f.second));
        for (QChar c : f.first + QChar(0)) {
            names.append(static_cast<char>(c.unicode() & 0xFF));
            names.append(static_cast<char>(c.unicode() >> 8));
        }
    }
    QByteArray folders;
    for (std::uint64_t i = 0; i < n; ++i)
        folders += QByteArray::fromHex("010100");
    const QByteArray header = QByteArray::fromHex("010406") + WhiteListTestNumber(0) + WhiteListTestNumber(n) + QByteArray(1, 0x09) + sizes +
                              QByteArray::fromHex("00070b") + WhiteListTestNumber(n) + QByteArray(1, 0) + folders + QByteArray(1, 0x0C) + sizes +
                              QByteArray::fromHex("00080a01") + crcs + QByteArray::fromHex("0000") + QByteArray::fromHex("05") +
                              WhiteListTestNumber(n) + QByteArray(1, 0x11) + WhiteListTestNumber(static_cast<std::uint64_t>(names.size())) + names +
                              QByteArray::fromHex("0000");
    return WhiteListTestArchive(packed, header);
}

// The message of the exception of type E that AAction raises, or "(bez błędu)".
template <typename E>
QString WhiteListTestMessage(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("(bez błędu)");
}
