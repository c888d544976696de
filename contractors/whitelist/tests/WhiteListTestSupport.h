#pragma once
// Shared helpers of the white-list tests: the test data folder, whole files, and a 7z archive built by hand
// from packed data and header bytes (for headers that 7-Zip never writes).

#include "contractors/whitelist/WhiteListTestData.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <lzma.h>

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
